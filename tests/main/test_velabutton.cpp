/*
 * Tests for TVelaButton and its fade helper TFadeThread. They check the computed looks (lit,
 * disabled, pressed), fade frames and the fade thread, loading pictures with their side files,
 * reporting of bad light maps, and how the button answers the mouse and keys. Helpers build solid,
 * gradient and greyscale pictures and save them as BMP files under the test home for LoadFromFile.
 * ButtonForm puts one button in a shown, active window so QTest can drive it, and settle() waits
 * for a running fade to end. Message counts come from the scripted interaction recorder, which
 * tests reset before they count.
 */
#include "main/VelaButton.h"

#include "platform/io_error.h"
#include "support/scripted_interaction.h"
#include "support/test_home.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using qlt::test::scripted;

// Every pixel has the same colour, so any single pixel the tests read stands for the whole
// picture.
QImage solid(int w, int h, QRgb color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// A picture whose every pixel differs, so shifts and frames show.
QImage gradient(int w, int h)
{
    // Red rises by 10 per column and green by 10 per row, with blue fixed at 30, so (2,1) is
    // qRgb(120,110,30). A pixel's value therefore shows where it came from after a shift.
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(100 + 10 * x, 100 + 10 * y, 30));
    return image;
}

// An 8-bit greyscale light map as the skins ship it.
QImage greyMap(int w, int h, int value)
{
    // Each pixel holds an index into the colour table, and the table maps each index to that level
    // of grey.
    QImage map(w, h, QImage::Format_Indexed8);
    QList<QRgb> table;
    // Entry i is grey level i, so a map value of 40 both indexes and means grey 40.
    for (int i = 0; i < 256; ++i)
        table << qRgb(i, i, i);
    map.setColorTable(table);
    map.fill(value);
    return map;
}

// Resolves the path under the test home and saves the picture there as BMP. A failed save is a
// non-fatal failure that names the file. Returns the full path for LoadFromFile.
QString writePicture(const QString &relative, const QImage &image)
{
    const QString path = qlt::test::homeFile(relative);
    // The picture is saved into a folder that may not exist yet, so its parent folders are created
    // first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_TRUE(image.save(path, "BMP")) << relative.toStdString();
    return path;
}

QRgb rgb(const QImage &image, int x, int y)
{
    // Forces full alpha so the pixel compares equal to a qRgb value whatever alpha the image
    // format keeps.
    return image.pixel(x, y) | 0xFF000000u;
}

int plainMessages()
{
    // Counts only the Plain messages recorded since the recorder's last reset, so callers reset it
    // first.
    return scripted().count(qlt::test::Shown::Plain);
}

// A window with one button in it, shown and active, as the looks need.
struct ButtonForm {
    // The parent window, 200 by 100 pixels; the mouse helpers send their moves to it.
    QWidget form;
    // Created with the form as its parent, so the form deletes it.
    TVelaButton *button;

    // The button sits at (20,30) with zero size, so it takes its size from the 40x20 default
    // picture. A hilight amount of 40 and lighting on hover mean entering starts a fade. The
    // constructor waits for the window to become active because a button in an inactive window
    // lights nothing.
    explicit ButtonForm(const QImage &bitmap = solid(40, 20, qRgb(100, 120, 140)))
    {
        form.resize(200, 100);
        button = new TVelaButton(&form);
        button->setBitmap(bitmap);
        button->SetBounds(20, 30, 0, 0);
        button->setHilightAmount(40);
        button->setHilightOnMouseOver(true);
        form.show();
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    // The centre is given in form coordinates, which is what mouseMove on the form expects.
    QPoint inside() const { return button->geometry().center(); }
    void enter() { QTest::mouseMove(&form, inside()); }
    // The point (190,90) lies inside the form but outside the button, which spans x 20 to 59 and y
    // 30 to 49 with the default picture.
    void leave() { QTest::mouseMove(&form, QPoint(190, 90)); }
    // Lets queued frames arrive until the running fade has ended.
    bool settle(int ms = 3000)
    {
        // Keeps processing events until Fading() turns false. It returns false if ms milliseconds
        // pass first.
        return QTest::qWaitFor([&] { return !button->Fading(); }, ms);
    }
};

} // namespace

// Lit adds the amount to each byte and disabled subtracts it, each clamped to 0..255. For example,
// lit 220+40=260 gives 255, and disabled 41-40 gives 1.
TEST(VelaButtonLooks, ByteRulesOfLitAndDisabledLooks)
{
    struct Case {
        const char *what;
        bool lit;
        int byte;
        int amount;
        int expected;
    };
    const std::vector<Case> cases = {
        {"lit sum above 254 is 255", true, 220, 40, 255},
        {"lit sum of 254 stays", true, 214, 40, 254},
        {"lit from black", true, 0, 40, 40},
        {"lit white stays white", true, 255, 1, 255},
        {"lit negative amount floors at 0", true, 30, -50, 0},
        {"disabled below 1 is 0", false, 30, 40, 0},
        {"disabled to exactly 0", false, 40, 40, 0},
        {"disabled to 1", false, 41, 40, 1},
        {"disabled amount 0 keeps", false, 77, 0, 77},
        {"disabled negative amount caps at 255", false, 230, -40, 255},
    };
    for (const Case &c : cases) {
        // Each colour byte follows the rule on its own.
        const QImage in = solid(2, 1, qRgb(c.byte, 128, 255 - c.byte));
        const QImage out = c.lit ? TVelaButton::LitLook(in, c.amount) : TVelaButton::DisabledLook(in, c.amount);
        // Example: disabled, byte 230, amount -40: blue 25 minus -40 gives 65, and red 230+40=270
        // caps at 255.
        const auto expect = [&](int b) { return std::clamp(c.lit ? b + c.amount : b - c.amount, 0, 255); };
        EXPECT_EQ(qRed(out.pixel(1, 0)), c.expected) << c.what;
        EXPECT_EQ(qGreen(out.pixel(1, 0)), expect(128)) << c.what;
        EXPECT_EQ(qBlue(out.pixel(1, 0)), expect(255 - c.byte)) << c.what;
    }
}

// A map pixel's grey value is used instead of the amount 99. Value 0 leaves the pixel unchanged,
// 40 lifts (100,200,10) to (140,240,50), and 255 gives white. Disabled subtracts the same values,
// so blue 10-40 floors at 0.
TEST(VelaButtonLooks, LightMapValuesReplaceTheAmount)
{
    QImage map = greyMap(3, 1, 0);
    map.setPixel(1, 0, 40);
    map.setPixel(2, 0, 255);
    const QImage in = solid(3, 1, qRgb(100, 200, 10));
    const QImage lit = TVelaButton::LitLook(in, 99, map);
    EXPECT_EQ(rgb(lit, 0, 0), qRgb(100, 200, 10)) << "a map value of 0 leaves the pixel as it is";
    EXPECT_EQ(rgb(lit, 1, 0), qRgb(140, 240, 50));
    EXPECT_EQ(rgb(lit, 2, 0), qRgb(255, 255, 255));
    const QImage dim = TVelaButton::DisabledLook(in, 99, map);
    EXPECT_EQ(rgb(dim, 0, 0), qRgb(100, 200, 10));
    EXPECT_EQ(rgb(dim, 1, 0), qRgb(60, 160, 0));
    EXPECT_EQ(rgb(dim, 2, 0), qRgb(0, 0, 0));
}

// On a 6x5 gradient the pressed look darkens red and green by 40, moves the inner picture one
// pixel right and down, draws black along the top row and left column, and fills the bottom row
// and right column with the undarkened top-left colour.
TEST(VelaButtonLooks, PressedLookDarkensShiftsAndFrames)
{
    const int w = 6, h = 5;
    const QImage in = gradient(w, h);
    const QImage out = TVelaButton::PressedLook(in);
    const QRgb background = qRgb(100, 100, 30); // the top-left pixel before darkening
    // Blue is 0 because 30 minus 40 floors at 0.
    auto darkOriginal = [&](int x, int y) { return qRgb(100 + 10 * x - 40, 100 + 10 * y - 40, 0); };
    struct Check {
        int x, y;
        QRgb expected;
        const char *what;
    };
    // Row 1 and column 1 keep their own darkened pixels. From (2,2) on, each pixel holds the
    // darkened pixel one up and one to the left, ending at (4,3), which holds (3,2).
    const std::vector<Check> checks = {
        {0, 0, qRgb(0, 0, 0), "top-left is black"},
        {3, 0, qRgb(0, 0, 0), "top row is black"},
        {0, 2, qRgb(0, 0, 0), "left column is black"},
        {w - 1, 0, background, "top-right is background"},
        {0, h - 1, background, "bottom-left is background"},
        {w - 1, 2, background, "right column is background"},
        {2, h - 1, background, "bottom row is background"},
        {w - 1, h - 1, background, "bottom-right is background"},
        {1, 1, darkOriginal(1, 1), "row and column 1 keep their place"},
        {1, 3, darkOriginal(1, 3), "column 1 below the shift keeps its place"},
        {2, 2, darkOriginal(1, 1), "the face moved one pixel right and down"},
        {w - 2, h - 2, darkOriginal(w - 3, h - 3), "last shifted pixel"},
        {3, 2, darkOriginal(2, 1), "shifted pixel"},
    };
    for (const Check &c : checks)
        EXPECT_EQ(rgb(out, c.x, c.y), c.expected) << c.what << " at " << c.x << "," << c.y;

    // Tiny pictures neither crash nor read outside; on a single pixel the
    // background colour wins as it does in the corners.
    for (const QSize size : {QSize(1, 1), QSize(2, 3), QSize(3, 2), QSize(3, 3)}) {
        // Sizes of 3 pixels or fewer check that the frame and shift fit when there is almost no
        // inner area.
        const QImage small = TVelaButton::PressedLook(gradient(size.width(), size.height()));
        EXPECT_EQ(small.size(), size);
        // On every size but 1x1 the top-left pixel is frame black. On 2x3, for example, (0,0) is
        // black and (1,2) is the background colour.
        EXPECT_EQ(rgb(small, 0, 0), size == QSize(1, 1) ? background : qRgb(0, 0, 0));
        EXPECT_EQ(rgb(small, size.width() - 1, size.height() - 1), background);
    }
    // A null picture gives a null pressed look.
    EXPECT_TRUE(TVelaButton::PressedLook(QImage()).isNull());
}

// A frame at step s mixes 10*s percent of the lit byte with the rest from the normal byte,
// dividing by 100 with truncation. For example, from 200 to 50 at step 3 gives (200*70+50*30)/100
// = 155. Step 0 gives the normal byte and step 10 the lit byte.
TEST(VelaButtonFade, FrameBytesAndFirstStep)
{
    struct Case {
        int from, to, step, expected;
    };
    const std::vector<Case> cases = {
        {200, 50, 1, 185}, {200, 50, 3, 155}, {200, 50, 10, 50},
        {7, 250, 1, 31},   {7, 250, 5, 128},  {7, 250, 9, 225}, // truncating division
        {255, 0, 0, 255},  {0, 255, 10, 255},
    };
    for (const Case &c : cases) {
        // Red runs from c.from to c.to while blue runs the other way, so both directions of the
        // mix are checked on the same pixel.
        const QImage frame = TFadeThread::Frame(solid(3, 2, qRgb(c.from, c.from, c.to)), solid(3, 2, qRgb(c.to, c.to, c.from)), c.step);
        EXPECT_EQ(qRed(frame.pixel(2, 1)), c.expected) << c.from << "->" << c.to << " step " << c.step;
        EXPECT_EQ(qBlue(frame.pixel(2, 1)), (c.to * (100 - 10 * c.step) + c.from * 10 * c.step) / 100);
    }
    // A lit picture of another size is scaled onto the normal one's size.
    EXPECT_EQ(TFadeThread::Frame(solid(8, 4, 0), solid(16, 8, qRgb(255, 255, 255)), 10), solid(8, 4, qRgb(255, 255, 255)));

    // FirstStep raises any start below 1 to 1, keeps 1 through 10, and turns anything above 10
    // into 9.
    const std::vector<std::pair<int, int>> firstSteps = {{-5, 1}, {0, 1}, {1, 1}, {4, 4}, {10, 10}, {11, 9}, {40, 9}};
    for (auto [start, first] : firstSteps)
        EXPECT_EQ(TFadeThread::FirstStep(start), first) << start;
}

// Each case lists the steps a thread must pass to its callback, from FirstStep(start) up to 10. A
// start of 11 therefore gives only 9 and 10.
TEST(VelaButtonFade, ThreadDeliversItsFramesAndEnds)
{
    const QImage from = solid(4, 4, qRgb(0, 0, 0));
    const QImage to = solid(4, 4, qRgb(200, 100, 250));
    struct Case {
        int start;
        std::vector<int> steps;
    };
    const std::vector<Case> cases = {{1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, {11, {9, 10}}, {7, {7, 8, 9, 10}}, {-3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}};
    for (const Case &c : cases) {
        std::mutex lock;
        std::vector<int> steps;
        QImage last;
        // The arguments are the normal picture, the lit picture, the start step, the pause in
        // milliseconds and the per-frame callback. The callback runs on the fade thread, so the
        // mutex guards steps and last.
        TFadeThread fade(from, to, c.start, 1, [&](int step, const QImage &frame) {
            std::lock_guard<std::mutex> guard(lock);
            steps.push_back(step);
            last = frame;
        });
        fade.Start();
        // WaitFor blocks until the thread has ended, after which steps and last can be read on
        // this thread.
        fade.WaitFor();
        EXPECT_TRUE(fade.Finished());
        EXPECT_EQ(steps, c.steps) << "start " << c.start;
        EXPECT_EQ(last, TFadeThread::Frame(from, to, 10)) << "a fade ends on the exact target";
    }

    // Told to stop, a slow fade ends after the frame it is on instead of
    // sitting out its pauses.
    // Its pause is a minute: a thread that sat it out would not have ended
    // in the half of it that the wait allows.
    std::atomic<int> frames{0};
    TFadeThread slow(from, to, 1, 60000, [&](int, const QImage &) { ++frames; });
    slow.Start();
    // Terminate is called only after the first frame has arrived, so it lands during the
    // minute-long pause.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.load() > 0; }, 30000));
    slow.Terminate();
    EXPECT_TRUE(QTest::qWaitFor([&] { return slow.Finished(); }, 30000));
    slow.WaitFor();
    // Exactly one frame shows that no further step ran after Terminate.
    EXPECT_EQ(frames.load(), 1);

    // A thread that was never started, or is destroyed while pausing, ends cleanly.
    { TFadeThread idle(from, to, 1, 10, [](int, const QImage &) {}); }
    {
        // The scope ends while the thread is in its first 10-second pause, so the destructor meets
        // a running thread.
        TFadeThread dropped(from, to, 1, 10000, [](int, const QImage &) {});
        dropped.Start();
    }
}

// When a picture loads, the button looks for name_lm.bmp as its light map and name2.bmp as its
// pressed image next to it.
TEST(VelaButtonFile, LoadFromFileFindsSideFiles)
{
    const QImage picture = gradient(30, 12);
    const QString plain = writePicture("skins/t_load/plain.bmp", picture);
    const QString full = writePicture("skins/t_load/full.bmp", picture);
    writePicture("skins/t_load/full_lm.bmp", greyMap(30, 12, 10));
    writePicture("skins/t_load/FULL2.BMP", solid(30, 12, qRgb(1, 2, 3)));

    TVelaButton button;
    // The earlier size of 81x33 is replaced by the picture's 30x12, while the position (5,6)
    // stays.
    button.setGeometry(5, 6, 81, 33);
    button.LoadFromFile(full);
    EXPECT_EQ(button.geometry(), QRect(5, 6, 30, 12)) << "the size follows the picture";
    EXPECT_EQ(button.Bitmap().convertToFormat(QImage::Format_RGB32), picture);
    EXPECT_EQ(QFileInfo(button.LightMapPath()).fileName(), "full_lm.bmp");
    // The name on disk is FULL2.BMP, yet it is found for full.bmp.
    EXPECT_EQ(QFileInfo(button.PressedImagePath()).fileName(), "FULL2.BMP") << "side files are found ignoring case";

    // plain.bmp has no side files, so the paths from the previous load are cleared.
    button.LoadFromFile(plain);
    EXPECT_TRUE(button.LightMapPath().isEmpty());
    EXPECT_TRUE(button.PressedImagePath().isEmpty());

    const QString missing = qlt::test::homeFile("skins/t_load/none.bmp");
    try {
        button.LoadFromFile(missing);
        ADD_FAILURE() << "no error for a missing file";
    } catch (const qlt::IoError &e) {
        // The message carries the full path that was asked for.
        EXPECT_EQ(e.message(), "TVelabutton cannot find file " + missing);
    }
    EXPECT_EQ(button.Bitmap().convertToFormat(QImage::Format_RGB32), picture) << "a failed load keeps the picture";

    // The file starts with the BMP signature but cannot be read as a picture; this must still
    // raise IoError.
    qlt::test::writeHomeFile("skins/t_load/broken.bmp", "BM not a picture");
    EXPECT_THROW(button.LoadFromFile(qlt::test::homeFile("skins/t_load/broken.bmp")), qlt::IoError);
}

TEST(VelaButtonFile, BoundsFollowThePictureWhileAutoSized)
{
    TVelaButton button;
    // These are the defaults a fresh button must have.
    EXPECT_EQ(button.size(), QSize(50, 50)) << "a new button";
    EXPECT_FALSE(button.HilightOnMouseOver());
    EXPECT_EQ(button.HilightAmount(), 0);
    EXPECT_TRUE(button.UseFading());
    EXPECT_TRUE(button.AutoSize());
    EXPECT_EQ(button.State(), 0);
    EXPECT_EQ(button.FadeStep(), 0);
    EXPECT_TRUE(button.Bitmap().isNull());
    EXPECT_TRUE(button.HilightBitmap().isNull());
    // With no picture set, SetBounds takes the given size.
    button.SetBounds(3, 4, 81, 33);
    EXPECT_EQ(button.geometry(), QRect(3, 4, 81, 33)) << "no picture, no auto size";
    // While auto-size is on, a new picture resizes the button to 25x15 at the same position.
    button.setBitmap(solid(25, 15, 0));
    EXPECT_EQ(button.geometry(), QRect(3, 4, 25, 15));
    // Top and left move the button, but width and height are ignored while auto-size holds the
    // picture's size.
    button.setTop(376);
    button.setLeft(8);
    button.setWidth(81);
    button.setHeight(33);
    EXPECT_EQ(button.geometry(), QRect(8, 376, 25, 15));
    // Once auto-size is off, the width can be set freely; the height keeps its 15.
    button.setAutoSize(false);
    button.setWidth(81);
    EXPECT_EQ(button.geometry(), QRect(8, 376, 81, 15));

    // The picture streams as a complete BMP file.
    QBuffer buffer;
    // The buffer is opened for reading and writing so the same bytes can be read back after
    // seek(0).
    buffer.open(QIODevice::ReadWrite);
    button.WriteBitmapData(buffer);
    EXPECT_TRUE(buffer.data().startsWith("BM"));
    buffer.seek(0);
    TVelaButton copy;
    // Reading the stream back into another button restores the same 25x15 picture.
    copy.ReadBitmapData(buffer);
    EXPECT_EQ(copy.Bitmap().convertToFormat(QImage::Format_RGB32), solid(25, 15, 0));
}

// A light map that is not 8-bit greyscale, or whose size differs from the 10x6 picture, is
// dropped, and the button falls back to the fixed amount of 40. Building the looks again must not
// repeat the message.
TEST(VelaButtonFile, WrongLightMapIsReportedOncePerFile)
{
    const QImage picture = solid(10, 6, qRgb(50, 60, 70));
    struct Case {
        const char *name;
        QImage map;
        QString litMessage;
    };
    const std::vector<Case> cases = {
        {"colour", solid(10, 6, qRgb(9, 9, 9)), "Button hilight map is in wrong format, it should be 256 color greyscale"},
        {"size", greyMap(11, 6, 9), "Button hilight map size is not correct, disabling it"},
    };
    for (const Case &c : cases) {
        // The recorder counts from its last reset, so each case starts from zero.
        scripted().reset();
        const QString path = writePicture(QString("skins/t_map/%1.bmp").arg(c.name), picture);
        writePicture(QString("skins/t_map/%1_lm.bmp").arg(c.name), c.map);
        ButtonForm f;
        f.button->LoadFromFile(path);
        for (int i = 0; i < 3; ++i) {
            // Three builds of the lit look: 50,60,70 plus the fixed 40 gives 90,100,110 each time.
            ASSERT_TRUE(f.button->MakeHilightImage());
            EXPECT_EQ(rgb(f.button->WorkImage(), 0, 0), qRgb(90, 100, 110)) << c.name << ": the fixed amount is used";
        }
        f.button->setEnabled(false);
        f.button->setEnabled(true);
        f.button->setEnabled(false);
        // Disabled with the fixed amount: 50-40, 60-40 and 70-40 give 10, 20 and 30.
        EXPECT_EQ(rgb(f.button->ShownImage(), 0, 0), qRgb(10, 20, 30)) << c.name;
        ASSERT_EQ(plainMessages(), 1) << c.name << ": one message, not one per look";
        EXPECT_EQ(scripted().shown().front().text, c.litMessage);
    }

    // The disabled look names the problem in its own words.
    scripted().reset();
    const QString path = writePicture("skins/t_map/dim.bmp", picture);
    writePicture("skins/t_map/dim_lm.bmp", greyMap(3, 3, 9));
    // This button has no window, and no lit look is built, so the only message comes from building
    // the disabled look and uses its wording.
    TVelaButton button;
    button.LoadFromFile(path);
    button.setHilightAmount(40);
    button.setEnabled(false);
    ASSERT_EQ(plainMessages(), 1);
    EXPECT_EQ(scripted().shown().front().text, "Hilight map is wrong size, disabling it");

    // A good map is used and reports nothing.
    scripted().reset();
    const QString good = writePicture("skins/t_map/good.bmp", picture);
    // The map holds 20 everywhere except 0 at (0,0). So (0,0) stays 50,60,70 and (1,0) becomes
    // 70,80,90, rather than using the button's amount of 40.
    QImage map = greyMap(10, 6, 20);
    map.setPixel(0, 0, 0);
    writePicture("skins/t_map/good_lm.bmp", map);
    ButtonForm f;
    f.button->LoadFromFile(good);
    ASSERT_TRUE(f.button->MakeHilightImage());
    EXPECT_EQ(rgb(f.button->WorkImage(), 0, 0), qRgb(50, 60, 70));
    EXPECT_EQ(rgb(f.button->WorkImage(), 1, 0), qRgb(70, 80, 90));
    EXPECT_EQ(plainMessages(), 0);
}

TEST(VelaButtonMouse, HoverFadesInAndLeavingFadesOut)
{
    ButtonForm f;
    TVelaButton &b = *f.button;
    // This is the lit look the fade must reach: the button's picture with ButtonForm's amount of
    // 40.
    const QImage lit = TVelaButton::LitLook(b.Bitmap(), 40);

    f.enter();
    ASSERT_TRUE(b.MouseInside());
    ASSERT_TRUE(b.Fading()) << "hover starts a fade";
    // A fade-in starts at step 1 and pauses FadeInPauseMs between frames.
    EXPECT_EQ(b.FadeThread()->StartStep(), 1);
    EXPECT_EQ(b.FadeThread()->PauseMs(), TVelaButton::FadeInPauseMs);
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(b.FadeStep(), 10);
    EXPECT_EQ(b.ShownImage(), lit) << "a finished fade-in shows the lit look";

    f.leave();
    ASSERT_FALSE(b.MouseInside());
    ASSERT_TRUE(b.Fading());
    // A full fade-in ended at step 10, and the fade-out starts at 11 minus 10, which is 1.
    EXPECT_EQ(b.FadeThread()->StartStep(), 1) << "mirrors the fade-in's last step";
    EXPECT_EQ(b.FadeThread()->PauseMs(), TVelaButton::FadeOutPauseMs);
    ASSERT_TRUE(f.settle());
    // After fading out, the normal picture shows again in RGB32 form.
    EXPECT_EQ(b.ShownImage(), b.Bitmap().convertToFormat(QImage::Format_RGB32));
}

// A hilight picture set with setHilightBitmap is the target of the fade. Another size is scaled
// onto the 40x20 button, and with none the computed lit look at 40 is used.
TEST(VelaButtonMouse, ReadyMadeHilightImageIsWhatTheFadeReaches)
{
    const QImage normal = solid(40, 20, qRgb(100, 120, 140));
    const QImage ready = gradient(40, 20);
    struct Case {
        const char *what;
        QImage hilight;
        QImage expected;
    };
    const std::vector<Case> cases = {
        {"same size", ready, ready},
        {"another size is scaled onto the button", solid(80, 10, qRgb(7, 8, 9)), solid(40, 20, qRgb(7, 8, 9))},
        {"none: the computed lit look", QImage(), TVelaButton::LitLook(normal, 40)},
    };
    for (const Case &c : cases) {
        ButtonForm f(normal);
        f.button->setHilightBitmap(c.hilight);
        f.enter();
        ASSERT_TRUE(f.button->Fading()) << c.what;
        ASSERT_TRUE(f.settle()) << c.what;
        EXPECT_EQ(f.button->ShownImage(), c.expected.convertToFormat(QImage::Format_RGB32)) << c.what;
        f.leave();
        ASSERT_TRUE(f.settle()) << c.what;
        EXPECT_EQ(f.button->ShownImage(), normal) << c.what;
    }
}

// Leaving partway through a fade-in starts the fade-out at 11 minus the step reached. For example,
// leaving at step 4 starts at 7 and runs 7 through 10.
TEST(VelaButtonMouse, LeavingHalfwayFadesOutFromTheMirroredStep)
{
    ButtonForm f;
    TVelaButton &b = *f.button;
    f.enter();
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.FadeStep() >= 3; }, 3000));
    ASSERT_TRUE(b.Fading());
    f.leave();
    // The step is read right after leaving, while it still holds the point the fade-in had
    // reached.
    const int reached = b.FadeStep();
    ASSERT_GE(reached, 3);
    ASSERT_TRUE(b.Fading());
    EXPECT_EQ(b.FadeThread()->StartStep(), 11 - reached);
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(b.FadeStep(), 10);
}

// Each case must leave entering without a fade and show the expected picture under the mouse at
// once.
TEST(VelaButtonMouse, WhenNoFadeRuns)
{
    const QImage normal = solid(40, 20, qRgb(100, 120, 140));
    struct Case {
        const char *what;
        int amount;
        bool onMouseOver;
        bool useFading;
        bool enabled;
        bool active;
        QImage expected; // shown under the mouse
    };
    const std::vector<Case> cases = {
        {"amount 0 has no lit look", 0, true, true, true, true, normal},
        {"no hilight on mouse-over", 40, false, true, true, true, normal},
        {"without fading the lit look shows at once", 40, true, false, true, true, TVelaButton::LitLook(normal, 40)},
        {"without fading even when not asked to light on hover", 40, false, false, true, true, TVelaButton::LitLook(normal, 40)},
        {"a disabled button shows the disabled look", 40, true, true, false, true, TVelaButton::DisabledLook(normal, 40)},
        {"an inactive window lights nothing", 40, true, true, true, false, normal},
    };
    for (const Case &c : cases) {
        ButtonForm f(normal);
        // Declared outside the if so the other window stays alive, and active, for the whole case.
        QWidget other;
        TVelaButton &b = *f.button;
        b.setHilightAmount(c.amount);
        b.setHilightOnMouseOver(c.onMouseOver);
        b.setUseFading(c.useFading);
        b.setEnabled(c.enabled);
        if (!c.active) {
            other.show();
            other.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        }
        f.enter();
        EXPECT_FALSE(b.Fading()) << c.what;
        EXPECT_EQ(b.ShownImage(), c.expected.convertToFormat(QImage::Format_RGB32)) << c.what;
        f.leave();
        // Leaving starts a fade-out whenever the button is enabled, its window is active and
        // fading is on, even when entering lit nothing.
        if (c.enabled && c.active && c.useFading) {
            EXPECT_TRUE(b.Fading()) << c.what << ": leaving always fades back";
            ASSERT_TRUE(f.settle());
        }
        EXPECT_FALSE(b.Fading()) << c.what;
        // Once the mouse has left, an enabled button shows its normal picture and a disabled one
        // its disabled look at 40.
        EXPECT_EQ(b.ShownImage(), (c.enabled ? normal : TVelaButton::DisabledLook(normal, 40)).convertToFormat(QImage::Format_RGB32)) << c.what;
    }
}

TEST(VelaButtonMouse, FadeOutWithoutFadeInStartsAtStepNine)
{
    ButtonForm f;
    TVelaButton &b = *f.button;
    b.setHilightAmount(0); // nothing lights on entering
    f.enter();
    ASSERT_FALSE(b.Fading());
    ASSERT_EQ(b.FadeStep(), 0);
    f.leave();
    ASSERT_TRUE(b.Fading());
    // The start step is 11, which FirstStep turns into 9, so the fade-out runs only steps 9 and
    // 10.
    EXPECT_EQ(b.FadeThread()->StartStep(), 11); // the thread begins at step 9
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(b.FadeStep(), 10);
    EXPECT_EQ(b.ShownImage(), b.Bitmap().convertToFormat(QImage::Format_RGB32)) << "nothing to fade from but the normal look";
}

TEST(VelaButtonMouse, PressReleaseAndClick)
{
    const QImage normal = gradient(20, 10);
    ButtonForm f(normal);
    TVelaButton &b = *f.button;
    // With fading off, each state and picture change happens at once, so no waits are needed.
    b.setUseFading(false);
    QSignalSpy clicks(&b, &TVelaButton::clicked);
    QSignalSpy downs(&b, &TVelaButton::mouseDown);
    QSignalSpy ups(&b, &TVelaButton::mouseUp);
    const QPoint at(5, 5);

    QTest::mousePress(&b, Qt::LeftButton, {}, at);
    // State 2 is pressed; it shows the pressed look computed from the picture.
    EXPECT_EQ(b.State(), 2);
    EXPECT_EQ(b.ShownImage(), TVelaButton::PressedLook(normal));
    ASSERT_EQ(downs.count(), 1);
    EXPECT_EQ(downs.at(0).at(0).value<Qt::MouseButton>(), Qt::LeftButton);
    // The mouseDown arguments carry the button at index 0 and the point at index 2.
    EXPECT_EQ(downs.at(0).at(2).toPoint(), at);
    QTest::mouseRelease(&b, Qt::LeftButton, {}, at);
    EXPECT_EQ(b.State(), 0);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(ups.count(), 1);

    // The right button is reported but neither presses nor clicks.
    QTest::mousePress(&b, Qt::RightButton, {}, at);
    // The right button does not press; the state stays 0.
    EXPECT_EQ(b.State(), 0);
    QTest::mouseRelease(&b, Qt::RightButton, {}, at);
    EXPECT_EQ(downs.count(), 2);
    EXPECT_EQ(downs.at(1).at(0).value<Qt::MouseButton>(), Qt::RightButton);
    EXPECT_EQ(clicks.count(), 1);

    // Released outside the button: no click.
    QTest::mousePress(&b, Qt::LeftButton, {}, at);
    // x 60 lies outside the 20-pixel-wide button.
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(60, 5));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(b.State(), 0);

    // A double click (through the window, as the platform sends it) presses
    // twice but clicks once.
    const int downsBefore = int(downs.count());
    // The double click goes through the window handle with the point mapped into form coordinates,
    // as a real double click arrives.
    QTest::mouseDClick(f.form.windowHandle(), Qt::LeftButton, {}, b.mapTo(&f.form, at));
    EXPECT_EQ(clicks.count(), 2);
    // The press and the double-click press are both reported as mouseDown.
    EXPECT_EQ(downs.count(), downsBefore + 2);
    EXPECT_EQ(b.State(), 0);

    // A disabled button takes no clicks.
    b.setEnabled(false);
    // A click on a disabled button adds no click.
    QTest::mouseClick(&b, Qt::LeftButton, {}, at);
    EXPECT_EQ(clicks.count(), 2);
    b.setEnabled(true);

    // Leaving while pressed returns to the normal state.
    f.enter();
    QTest::mousePress(&b, Qt::LeftButton, {}, at);
    ASSERT_EQ(b.State(), 2);
    QEvent leave(QEvent::Leave);
    // A Leave event is sent straight to the button while it is pressed.
    QApplication::sendEvent(&b, &leave);
    EXPECT_EQ(b.State(), 0);
    EXPECT_EQ(b.ShownImage(), normal);
    // The release follows so the mouse button is not left held for later tests.
    QTest::mouseRelease(&b, Qt::LeftButton, {}, at);
}

// Loading b.bmp also finds b2.bmp, which is then shown as the pressed look in place of the
// computed one.
TEST(VelaButtonMouse, PressedImageFileReplacesTheComputedLook)
{
    const QImage pressed = solid(20, 10, qRgb(9, 8, 7));
    const QString path = writePicture("skins/t_press/b.bmp", gradient(20, 10));
    writePicture("skins/t_press/b2.bmp", pressed);
    ButtonForm f;
    f.button->LoadFromFile(path);
    f.enter();
    ASSERT_TRUE(f.button->Fading());
    // The press comes while the hover fade is still running.
    QTest::mousePress(f.button, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_FALSE(f.button->Fading()) << "pressing stops the fade";
    EXPECT_EQ(f.button->ShownImage().convertToFormat(QImage::Format_RGB32), pressed);
    QTest::mouseRelease(f.button, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(f.button->Fading()) << "back under the mouse, it lights again";
    // The fade started by the release is waited out before the test ends.
    ASSERT_TRUE(f.settle());
}

// Three hundred alternating enters and leaves start and replace fades. Every 7th step lets queued
// frames arrive. Every 50th step swaps the hilight picture: the ready one at steps 0, 100 and 200,
// and none at 50, 150 and 250. Every 60th step replaces the picture itself.
TEST(VelaButtonMouse, ManyFadesInARowEndCleanly)
{
    auto f = std::make_unique<ButtonForm>(gradient(60, 30));
    TVelaButton &b = *f->button;
    QImage ready = TVelaButton::LitLook(gradient(60, 30), 70);
    for (int i = 0; i < 300; ++i) {
        if (i % 2)
            f->leave();
        else
            f->enter();
        if (i % 7 == 0)
            QCoreApplication::processEvents();
        if (i % 50 == 0)
            b.setHilightBitmap(i % 100 ? QImage() : ready);
        if (i % 60 == 0)
            b.setBitmap(gradient(60, 30));
    }
    // The last step, 299, is odd and so a leave; the fade-out it starts must still reach step 10.
    ASSERT_TRUE(f->settle());
    EXPECT_EQ(b.FadeStep(), 10);
    // The button goes away in the middle of a fade.
    f->enter();
    ASSERT_TRUE(b.Fading());
    // Deleting the form destroys the button while its fade runs. processEvents then delivers any
    // frames still queued for it.
    f.reset();
    QCoreApplication::processEvents();
}

TEST(VelaButtonKeys, TabFocusesSpaceAndEnterClick)
{
    const QImage normal = gradient(40, 20);
    ButtonForm f(normal);
    TVelaButton &b = *f.button;
    b.setUseFading(false);
    // A second focusable widget gives the focus somewhere to go and come back from.
    auto *field = new QLineEdit(&f.form);
    field->setGeometry(100, 30, 60, 20);
    field->show();
    QSignalSpy clicks(&b, &TVelaButton::clicked);

    // A click leaves the keys where they were; Tab brings them to the button.
    field->setFocus(Qt::OtherFocusReason);
    // A mouse click must not take the keyboard focus from the field.
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(QApplication::focusWidget(), field);
    ASSERT_EQ(clicks.count(), 1);
    // This grab without focus is the reference for telling whether the focus mark is drawn.
    const QImage unfocused = b.grab().toImage();
    // Tab from the field moves the focus to the button.
    QTest::keyClick(field, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), &b);
    EXPECT_NE(b.grab().toImage(), unfocused) << "the focus shows on the button";

    // Space presses while held and clicks when let go.
    QTest::keyPress(&b, Qt::Key_Space);
    // Holding Space shows the pressed look without clicking yet.
    EXPECT_EQ(b.State(), 2);
    EXPECT_EQ(b.ShownImage(), TVelaButton::PressedLook(normal));
    EXPECT_EQ(clicks.count(), 1);
    QTest::keyRelease(&b, Qt::Key_Space);
    EXPECT_EQ(b.State(), 0);
    EXPECT_EQ(b.ShownImage(), normal);
    EXPECT_EQ(clicks.count(), 2);

    struct Case {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int clicks;
    };
    // Return and keypad Enter each click once. Return with Ctrl, or a letter, does not click.
    const Case cases[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier, 1},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, 1},
        {"Ctrl+Return is not the button's", Qt::Key_Return, Qt::ControlModifier, 0},
        {"a letter", Qt::Key_A, Qt::NoModifier, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int before = int(clicks.count());
        QTest::keyClick(&b, c.key, c.mods);
        EXPECT_EQ(clicks.count(), before + c.clicks);
        EXPECT_EQ(b.State(), 0);
    }

    // The focus leaving while Space is held presses nothing.
    const int before = int(clicks.count());
    QTest::keyPress(&b, Qt::Key_Space);
    ASSERT_EQ(b.State(), 2);
    // Taking the focus away while Space is held puts the state back to 0. The later release
    // therefore clicks nothing.
    field->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(b.State(), 0);
    QTest::keyRelease(&b, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), before);
    EXPECT_EQ(b.grab().toImage(), unfocused) << "the focus mark goes with the focus";

    // A disabled button is passed by.
    b.setEnabled(false);
    // Tab from the field must not land on a disabled button.
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), &b);
}
