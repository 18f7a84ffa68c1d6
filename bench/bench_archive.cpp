// The archive container against its floor: creating an archive of a 10 MB text
// and 500 incompressible 30 KB pictures against plain deflate (level 9) of the
// same bytes, and opening plus extracting it against plain inflate of the
// same blocks, measured in the same run. Prints the two ratios at the end.
#include "core/ZLIBArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <vector>
#include <unistd.h>
#include <zlib.h>

namespace {

constexpr int kPictures = 500;
// A picture is 30 KB and must be a multiple of 4. fillRange writes kPictureSize / 4 = 7680 whole
// 32-bit words, which covers every byte.
constexpr qsizetype kPictureSize = 30 * 1024;
constexpr qsizetype kTextSize = 10 * 1024 * 1024;

// Built once by fixture() on first use, so only the benchmarks that run pay for it. The temporary
// folder and everything in it go away when the program exits.
struct Fixture {
    QTemporaryDir dir;
    QStringList files; // relative to dir, as the archive stores them
    // Parallel to files by index. blocks and raw below are indexed by archive entry, and the
    // inflate benchmarks pair entry i with contents[i].
    std::vector<QByteArray> contents;
    QString archive;          // made once, read by the extraction benchmark
    std::vector<QByteArray> blocks; // its member blocks, as stored
    std::vector<bool> raw;

    Fixture()
    {
        // Making the temporary folder current lets files be written by the same relative names the
        // archive stores.
        QDir::setCurrent(dir.path());
        // The fixed seed gives the same bytes on every run, so results can be compared.
        QRandomGenerator gen(2024);
        // A catalogue-like text: lines of words from a small vocabulary.
        static const char *const words[] = {"Casablanca", "tape", "VHS", "DVD", "1942", "drama", "Bogart", "Bergman",
                                             "length", "120", "min", "loaned", "to", "Matti", "cover", "the", "and",
                                             "Helsinki", "director", "Curtiz", "notes", "seen", "twice", "\r\n"};
        QByteArray text;
        text.reserve(kTextSize + 64);
        // Whole words are appended until the text reaches at least 10 MB, and truncate then cuts
        // it to exactly 10485760 bytes. The 64 reserved bytes cover the overshoot of the last word
        // and number.
        while (text.size() < kTextSize) {
            text += words[gen.bounded(int(std::size(words)))];
            // On average one word in five is followed by a number from 0 to 99999. The
            // vocabulary's "\r\n" entry breaks the text into lines.
            text += gen.bounded(5) == 0 ? QByteArray::number(gen.bounded(100000)) + ' ' : QByteArray(" ");
        }
        text.truncate(kTextSize);
        add(QStringLiteral("avattu.$$$"), text);
        QDir().mkpath(QStringLiteral("data/temp"));
        for (int i = 0; i < kPictures; ++i) {
            QByteArray jpeg(kPictureSize, Qt::Uninitialized);
            // Random bytes keep the pictures incompressible. The first two bytes are set to the
            // JPEG start-of-image marker.
            gen.fillRange(reinterpret_cast<quint32 *>(jpeg.data()), kPictureSize / 4);
            jpeg[0] = char(0xFF);
            jpeg[1] = char(0xD8);
            // Names run from 10000000 to 10000499, so all have eight digits.
            add(QStringLiteral("data/temp/%1.jpg").arg(10000000 + i), jpeg);
        }

        archive = dir.filePath(QStringLiteral("bench.qlt"));
        TZLBArchive zip;
        zip.SavePaths = true;
        zip.CompressionLevel = fcMaximum;
        zip.CreateArchive(archive);
        // AddFiles is given a copy, so files keeps its contents whatever AddFiles does with its
        // argument.
        QStringList list = files;
        zip.AddFiles(list);
        QFile f(archive);
        f.open(QIODevice::ReadOnly);
        const QByteArray bytes = f.readAll();
        // Each member's stored bytes are cut from the whole file by its Offset and StoredSize. Raw
        // marks members that BM_PlainInflate copies rather than inflates.
        for (int i = 0; i < zip.GetFileCount(); ++i) {
            const TZLBFileEntry e = zip.GetFileEntry(i);
            blocks.push_back(bytes.mid(e.Offset, e.StoredSize));
            raw.push_back(e.Raw);
        }
    }

    void add(const QString &name, const QByteArray &bytes)
    {
        // The name is relative to the current folder. Name and bytes are recorded in the same
        // order, which keeps files and contents parallel.
        QFile f(name);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        files << name;
        contents.push_back(bytes);
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_CreateArchive(benchmark::State &state)
{
    Fixture &f = fixture();
    const QString name = f.dir.filePath(QStringLiteral("created.qlt"));
    for (auto _ : state) {
        // Removing the old archive and copying the list happen outside the timed part, so each
        // round creates the archive from nothing.
        state.PauseTiming();
        QFile::remove(name);
        QStringList list = f.files;
        state.ResumeTiming();
        TZLBArchive zip;
        zip.SavePaths = true;
        zip.CompressionLevel = fcMaximum;
        zip.CreateArchive(name);
        // A failed write stops this benchmark with an error instead of reporting a time.
        if (!zip.AddFiles(list))
            state.SkipWithError("write failed");
    }
}

void BM_PlainDeflate(benchmark::State &state)
{
    Fixture &f = fixture();
    QByteArray out;
    for (auto _ : state) {
        for (const QByteArray &bytes : f.contents) {
            z_stream zs{};
            // Window bits 15 and memory level 8 are zlib's defaults, giving zlib-wrapped output at
            // level 9. Sizing out with deflateBound lets one Z_FINISH call finish each member.
            deflateInit2(&zs, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
            out.resize(qsizetype(deflateBound(&zs, uLong(bytes.size()))));
            zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
            zs.avail_in = uInt(bytes.size());
            zs.next_out = reinterpret_cast<Bytef *>(out.data());
            zs.avail_out = uInt(out.size());
            deflate(&zs, Z_FINISH);
            deflateEnd(&zs);
            benchmark::DoNotOptimize(out.data());
        }
    }
}

void BM_OpenAndExtract(benchmark::State &state)
{
    Fixture &f = fixture();
    const QString target = f.dir.filePath(QStringLiteral("out/"));
    for (auto _ : state) {
        // Clearing the target outside the timing makes every extraction write new files.
        state.PauseTiming();
        QDir(target).removeRecursively();
        state.ResumeTiming();
        TZLBArchive zip;
        zip.ExtractWithPath = true;
        zip.OpenArchive(f.archive);
        zip.ExtractAll(target);
    }
}

void BM_PlainInflate(benchmark::State &state)
{
    Fixture &f = fixture();
    // Sized for the largest member, the 10 MB text; each 30 KB picture fits too.
    QByteArray out(kTextSize, Qt::Uninitialized);
    for (auto _ : state) {
        for (size_t i = 0; i < f.blocks.size(); ++i) {
            const QByteArray &block = f.blocks[i];
            const qsizetype size = f.contents[i].size();
            if (f.raw[i]) {
                std::memcpy(out.data(), block.constData(), size_t(size));
            } else {
                z_stream zs{};
                inflateInit(&zs);
                zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(block.constData()));
                zs.avail_in = uInt(block.size());
                zs.next_out = reinterpret_cast<Bytef *>(out.data());
                // The output limit is the member's original size taken from contents, so the block
                // order must match the add order.
                zs.avail_out = uInt(size);
                inflate(&zs, Z_FINISH);
                inflateEnd(&zs);
            }
            benchmark::DoNotOptimize(out.data());
        }
    }
}

// The same inflate, with every member written to its own new file as plain
// POSIX calls would: the floor once the disk is part of the work.
void BM_PlainInflateAndWrite(benchmark::State &state)
{
    Fixture &f = fixture();
    const QString target = f.dir.filePath(QStringLiteral("plain/"));
    QByteArray out(kTextSize, Qt::Uninitialized);
    for (auto _ : state) {
        state.PauseTiming();
        QDir(target).removeRecursively();
        state.ResumeTiming();
        // Creating the folder is timed, since the archive extraction has to create it as well.
        QDir().mkpath(target + QStringLiteral("data/temp"));
        for (size_t i = 0; i < f.blocks.size(); ++i) {
            const QByteArray &block = f.blocks[i];
            const qsizetype size = f.contents[i].size();
            const char *bytes = block.constData();
            if (!f.raw[i]) {
                uLongf n = uLongf(size);
                uncompress(reinterpret_cast<Bytef *>(out.data()), &n, reinterpret_cast<const Bytef *>(block.constData()),
                           uLong(block.size()));
                bytes = out.constData();
            }
            // O_CREAT and O_TRUNC write each member as a new file. Mode 0666 is further reduced by
            // the umask.
            const int fd = ::open(QFile::encodeName(target + f.files[int(i)]).constData(),
                                  O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            if (fd < 0 || ::write(fd, bytes, size_t(size)) != size)
                state.SkipWithError("write failed");
            ::close(fd);
        }
    }
}

// UseRealTime measures wall-clock time, so disk waits count. MinTime is in seconds: 3 for the
// creation pair and 2 for the extraction ones.
BENCHMARK(BM_CreateArchive)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_PlainDeflate)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_OpenAndExtract)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PlainInflate)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PlainInflateAndWrite)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Keeps the time per iteration of each benchmark for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Seconds per iteration, keyed by function name such as "BM_CreateArchive".
    std::map<std::string, double> perIteration;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                perIteration[run.run_name.function_name] = run.real_accumulated_time / double(run.iterations);
        // The console output itself is left as usual.
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Initialize takes its own flags, such as --benchmark_filter, out of argc and argv.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char *ours, const char *floor) {
        const auto a = reporter.perIteration.find(ours);
        const auto b = reporter.perIteration.find(floor);
        // No ratio is printed when either benchmark was filtered out or the floor time is not
        // positive. For example, 900 ms against 300 ms prints 3.00.
        if (a == reporter.perIteration.end() || b == reporter.perIteration.end() || b->second <= 0)
            return;
        std::printf("%s / %s = %.2f\n", ours, floor, a->second / b->second);
    };
    ratio("BM_OpenAndExtract", "BM_PlainInflate");
    ratio("BM_OpenAndExtract", "BM_PlainInflateAndWrite");
    ratio("BM_CreateArchive", "BM_PlainDeflate");
    benchmark::Shutdown();
    return 0;
}
