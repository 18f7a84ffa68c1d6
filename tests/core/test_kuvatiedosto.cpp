/*
 * Tests the picture loader: JPEG decoding through pura_jpeg and lue_kuvatiedosto, the choice of
 * reader by file extension, the QImageReader allocation limit, the caller's give-up callback, and
 * the in-place smoothing of pehmenna_kuva. The helper jpeg builds flat-colour JPEGs in memory with
 * libjpeg, so every expected colour is known in advance. refusedWithin decodes a bomb file in a
 * forked child under a processor-time limit and reads the child's peak memory from wait4, so a
 * runaway decode ends only the child. The PictureFiles fixture writes bytes under chosen names in
 * a temporary folder, because lue_kuvatiedosto picks its reader from the name.
 */
#include "core/kuvatiedosto.h"

#include "support/scan_bomb.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A JPEG of one flat colour, written by libjpeg with the given colour space.
QByteArray jpeg(int w, int h, J_COLOR_SPACE space, std::vector<JSAMPLE> pixel, bool progressive,
                const std::vector<jpeg_scan_info> &scans = {}, bool arithmetic = false)
{
    // libjpeg's order is fixed: create, choose the destination, describe the input, set defaults,
    // adjust, then start, write every scanline, finish and destroy.
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    // jpeg_mem_dest allocates and grows buf itself; the bytes are copied out before it is released
    // with std::free.
    unsigned char *buf = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buf, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    // The sample count of the pixel is the component count: 3 for RGB, 1 for grey and 4 for CMYK.
    c.input_components = int(pixel.size());
    c.in_color_space = space;
    // jpeg_set_defaults reads in_color_space and input_components, so both must be set before this
    // call.
    jpeg_set_defaults(&c);
    // Quality 100 keeps quantisation loss small, so decoded colours stay within expectNear's
    // tolerance of 3.
    jpeg_set_quality(&c, 100, TRUE);
    // This comes after jpeg_set_defaults, which would otherwise reset the choice back to Huffman
    // coding.
    c.arith_code = arithmetic ? TRUE : FALSE;
    if (progressive)
        jpeg_simple_progression(&c);
    // A given script replaces the simple progression; libjpeg keeps only the pointer, and the
    // caller's vector lives until compression ends.
    if (!scans.empty()) {
        c.scan_info = scans.data();
        c.num_scans = int(scans.size());
    }
    jpeg_start_compress(&c, TRUE);
    // One row serves every scanline because the picture is flat: 24 pixels of 3 samples make a row
    // of 72.
    std::vector<JSAMPLE> row;
    for (int x = 0; x < w; ++x)
        row.insert(row.end(), pixel.begin(), pixel.end());
    while (c.next_scanline < c.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    // The bytes are copied before destroy and free release the buffer.
    QByteArray out(reinterpret_cast<const char *>(buf), qsizetype(size));
    jpeg_destroy_compress(&c);
    std::free(buf);
    return out;
}

// Only the three colour channels are compared, each within 3, to allow for JPEG rounding and
// colour conversion.
void expectNear(QColor actual, QColor expected)
{
    EXPECT_NEAR(actual.red(), expected.red(), 3);
    EXPECT_NEAR(actual.green(), expected.green(), 3);
    EXPECT_NEAR(actual.blue(), expected.blue(), 3);
}

class PictureFiles : public ::testing::Test {
protected:
    // Creates or truncates the file inside the temporary folder and returns its full path, so the
    // reader sees exactly the extension given.
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    QTemporaryDir dir;
};

// A colour progression three times as long as libjpeg's own: the DC of all
// three components, then each component's AC coefficients in nine bands.
std::vector<jpeg_scan_info> longProgression()
{
    // One DC scan for all three components, then for each component AC bands starting at 1, 8, 15,
    // 22, 29, 36, 43, 50 and 57, the last ending at 63: 1 + 3 × 9 = 28 scans.
    std::vector<jpeg_scan_info> scans{{3, {0, 1, 2, 0}, 0, 0, 0, 0}};
    for (int component = 0; component < 3; ++component)
        for (int band = 1; band <= 63; band += 7)
            scans.push_back({1, {component, 0, 0, 0}, band, std::min(band + 6, 63), 0, 0});
    return scans;
}

// Decodes in a child process that may use `seconds` of processor time and
// `megabytes` of peak memory; true when the child finished within both and
// the picture was refused.
bool refusedWithin(const QByteArray &bytes, int seconds, long megabytes = 600)
{
    // The decode runs in the child, so a CPU-limit kill or a crash leaves the test process
    // running.
    const pid_t child = fork();
    if (child == 0) {
        // With equal soft and hard limits, SIGXCPU arrives once the seconds are used and ends the
        // child; the zero core limit keeps that death from writing a core file.
        const rlimit cpu{rlim_t(seconds), rlim_t(seconds)}, noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        setrlimit(RLIMIT_CPU, &cpu);
        // _exit skips exit handlers and the test framework's state inherited from the parent; exit
        // code 0 means the decode returned a null picture.
        _exit(pura_jpeg(bytes).isNull() ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    // A failed fork or wait counts as not refused.
    if (child < 0 || wait4(child, &status, 0, &usage) != child)
        return false;
    // ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives megabytes.
    EXPECT_LE(usage.ru_maxrss / 1024, megabytes) << "peak memory in megabytes";
    // True only when the child exited normally rather than by signal, reported a refusal, and
    // stayed within the memory bound.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && usage.ru_maxrss / 1024 <= megabytes;
}

// Returns an empty array when the corpus file cannot be opened; the callers' size assertions then
// fail.
QByteArray corpusFile(const char *name)
{
    QFile f(QStringLiteral(QLT_SOURCE_DIR "/tools/fuzz/corpus/kuvatiedosto/") + QString::fromLatin1(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(PictureFiles, AScanBombIsRefusedWithinABoundWhileLongHonestProgressionsDecode)
{
    const QByteArray bomb = qlt::test::scanBombFile();
    // Guards against a helper that built a small file, which would make the time bound
    // meaningless.
    ASSERT_GT(bomb.size(), 400'000);
    EXPECT_TRUE(refusedWithin(bomb, 10)) << "45,000 empty scans over a 5792 x 5792 picture";
    EXPECT_TRUE(refusedWithin(qlt::test::scanBomb(1500), 10)) << "1,500 of them";

    // The honest progression decodes in this process with no limit, so a bound strict enough to
    // refuse it would fail here.
    const QImage honest = pura_jpeg(jpeg(640, 480, JCS_RGB, {30, 160, 220}, false, longProgression()));
    ASSERT_FALSE(honest.isNull()) << "a 28-scan progression";
    EXPECT_EQ(honest.size(), QSize(640, 480));
    expectNear(honest.pixelColor(320, 240), QColor(30, 160, 220));
}

// Arithmetic coding decodes a decision for every coefficient of a refinement
// scan's band, however little data the scan holds: a few dozen repeated
// refinement scans of a big picture cost minutes, within any bound that only
// counts scans or block visits. Honest big pictures, of every coding, still
// decode.
TEST_F(PictureFiles, ArithmeticCodedRefinementBombsAreRefusedWithinABoundWhileBigHonestPicturesDecode)
{
    // Seconds of CPU: the grey one took 9 s before its bound, the one of four
    // components far more; refused, they take about 1 s and 3 s.
    const struct {
        const char *name;
        int seconds;
    } bombs[] = {{"arithbomb.jpg", 5}, {"arithbomb4.jpg", 10}};
    for (const auto &b : bombs) {
        SCOPED_TRACE(b.name);
        const QByteArray bomb = corpusFile(b.name);
        // A missing corpus file reads as empty and stops this case before the timing check.
        ASSERT_GT(bomb.size(), 500);
        EXPECT_TRUE(refusedWithin(bomb, b.seconds)) << "62 refinement rounds over 5792 x 5792 blocks";
    }

    struct Case {
        const char *name;
        bool progressive, arithmetic;
    };
    const Case cases[] = {
        {"baseline", false, false},
        {"progressive", true, false},
        {"arithmetic progressive", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // At 6000 × 4000, or 24 million pixels, each coding must still decode, so the bomb bounds
        // cannot simply refuse big pictures.
        const QImage big = pura_jpeg(jpeg(6000, 4000, JCS_RGB, {200, 40, 90}, c.progressive, {}, c.arithmetic));
        ASSERT_FALSE(big.isNull());
        EXPECT_EQ(big.size(), QSize(6000, 4000));
        expectNear(big.pixelColor(3000, 2000), QColor(200, 40, 90));
    }
}

// The caller's question is asked while the picture decodes, and a yes ends
// the work there and then.
TEST_F(PictureFiles, ADecodeTheCallerGivesUpStopsAtOnce)
{
    const QByteArray picture = jpeg(2000, 1500, JCS_RGB, {30, 160, 220}, true);
    int asked = 0;
    // The callback says yes on its fourth call, so the decode must return null with asked left at
    // 4.
    EXPECT_TRUE(pura_jpeg(picture, [&] { return ++asked > 3; }).isNull());
    EXPECT_EQ(asked, 4) << "no question after the first yes";
    int askedAll = 0;
    EXPECT_FALSE(pura_jpeg(picture, [&] { ++askedAll; return false; }).isNull());
    // A 1500-row picture must prompt more than 100 questions when the callback never says yes.
    EXPECT_GT(askedAll, 100) << "asked every row or so, in the reading of the scans and in the output";

    const QString file = write("given-up.jpg", picture);
    // lue_kuvatiedosto passes the callback to the decode, so a yes gives a null picture there as
    // well.
    EXPECT_TRUE(lue_kuvatiedosto(file, [] { return true; }).isNull());
    EXPECT_FALSE(lue_kuvatiedosto(file, [] { return false; }).isNull());
}

TEST_F(PictureFiles, JpegsOfEveryColourSpaceDecode)
{
    struct Case {
        const char *name;
        J_COLOR_SPACE space;
        std::vector<JSAMPLE> pixel;
        bool progressive;
        QColor expected;
    };
    const Case cases[] = {
        {"colour.jpg", JCS_RGB, {200, 40, 90}, false, QColor(200, 40, 90)},
        {"progressive.JPG", JCS_RGB, {30, 160, 220}, true, QColor(30, 160, 220)},
        {"grey.jpeg", JCS_GRAYSCALE, {77}, false, QColor(77, 77, 77)},
        // libjpeg marks CMYK as Adobe's, whose samples are stored inverted.
        {"cmyk.Jpg", JCS_CMYK, {255, 0, 0, 255}, false, QColor(255, 0, 0)},
        {"cmyk-white.jpg", JCS_CMYK, {255, 255, 255, 255}, true, QColor(255, 255, 255)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The 24 × 16 picture is sampled at its centre, 12, 8.
        const QImage image = lue_kuvatiedosto(write(c.name, jpeg(24, 16, c.space, c.pixel, c.progressive)));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(24, 16));
        expectNear(image.pixelColor(12, 8), c.expected);
    }
}

TEST_F(PictureFiles, OtherKindsGoByTheirExtension)
{
    QImage source(7, 5, QImage::Format_RGB888);
    source.fill(QColor(1, 2, 3));
    for (const char *format : {"PNG", "BMP", "GIF"}) {
        QByteArray bytes;
        // GIF bytes come from a shipped file because Qt's GIF support reads but does not write.
        if (QByteArray(format) == "GIF") {
            QFile gif(QStringLiteral(QLT_SOURCE_DIR "/data/home/skins/default/no_cover.gif"));
            ASSERT_TRUE(gif.open(QIODevice::ReadOnly));
            bytes = gif.readAll();
        } else {
            QFile f(dir.filePath("tmp"));
            ASSERT_TRUE(source.save(&f, format));
            f.close();
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            bytes = f.readAll();
        }
        SCOPED_TRACE(format);
        EXPECT_FALSE(lue_kuvatiedosto(write(QStringLiteral("a.") + QString::fromLatin1(format), bytes)).isNull());
        EXPECT_FALSE(lue_kuvatiedosto(write(QStringLiteral("b.") + QString::fromLatin1(format).toLower(), bytes)).isNull());
        // PNG, BMP or GIF bytes under a .jpg name fail, since the JPEG decoder is chosen by the
        // name, not the content.
        EXPECT_TRUE(lue_kuvatiedosto(write(QStringLiteral("c.jpg"), bytes)).isNull()) << "a JPEG name is read as JPEG";
        EXPECT_TRUE(lue_kuvatiedosto(write(QStringLiteral("d.txt"), bytes)).isNull()) << "an unknown extension";
    }
    EXPECT_TRUE(lue_kuvatiedosto(write("text.jpg", "not a picture")).isNull());
    EXPECT_TRUE(lue_kuvatiedosto(write("empty.gif", "")).isNull());
    EXPECT_TRUE(lue_kuvatiedosto(dir.filePath("missing.jpg")).isNull());
}

TEST_F(PictureFiles, PicturesBeyondTheAllocationLimitAreRefused)
{
    const int before = QImageReader::allocationLimit();
    // The limit is in megabytes; 1024 × 600 is 614,400 pixels and 400 × 400 is 160,000, so at two
    // or more bytes per pixel the first exceeds 1,048,576 bytes and the second stays below.
    QImageReader::setAllocationLimit(1); // one megabyte
    const QString big = write("big.jpg", jpeg(1024, 600, JCS_GRAYSCALE, {9}, false));
    const QString small = write("small.jpg", jpeg(400, 400, JCS_GRAYSCALE, {9}, false));
    EXPECT_TRUE(lue_kuvatiedosto(big).isNull());
    EXPECT_FALSE(lue_kuvatiedosto(small).isNull());
    // The limit is restored before the last check, so the same file is shown to decode again and
    // later tests see the usual limit.
    QImageReader::setAllocationLimit(before);
    EXPECT_FALSE(lue_kuvatiedosto(big).isNull());
}

TEST(CoverSmoothing, FiveRowsSmoothOnlyTheMiddleRowsInnerPixelsInPlace)
{
    // One colour byte per pixel matters here; the three are alike.
    const int values[5][5] = {{0, 0, 0, 0, 0}, {0, 50, 0, 0, 0}, {100, 0, 200, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 250}};
    // Format_RGB888 stores one byte per channel; each pixel's three channels are equal, so only
    // red is checked.
    QImage image(5, 5, QImage::Format_RGB888);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixelColor(x, y, QColor(values[y][x], values[y][x], values[y][x]));
    // The expected values show that each inner pixel of the middle row becomes the integer mean of
    // itself, its left and right neighbours and the pixels above and below, with the left
    // neighbour already smoothed; the 50 and the 250 off that row stay as they were.
    pehmenna_kuva(image);
    // Row 2: x1 = (100 + 0 + 200 + 50 + 0) / 5 = 70; x2 = (70 + 200 + 0 + 0 + 0) / 5 = 54;
    // x3 = (54 + 0 + 0 + 0 + 0) / 5 = 10.
    const int expected[5][5] = {{0, 0, 0, 0, 0}, {0, 50, 0, 0, 0}, {100, 70, 54, 10, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 250}};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(image.pixelColor(x, y).red(), expected[y][x]) << x << "," << y;
}

TEST(CoverSmoothing, FourRowsStayAsTheyAre)
{
    QImage image(6, 4, QImage::Format_RGB888);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            image.setPixelColor(x, y, QColor((x * 37 + y * 91) % 256, x * 10, y * 20));
    const QImage before = image.copy();
    pehmenna_kuva(image);
    EXPECT_EQ(image, before);
}
