// Opening an archive of many members: the text of a collection and 20,000
// incompressible 30 KB pictures (about 600 MB), as a collection with a cover
// on every card is stored. Opening checks the CRC of the whole file and reads
// the registry; the floor is zlib's CRC of the same bytes on one thread, from
// memory. Prints the CPU time of the whole process per open as well.
#include "core/ZLIBArchive.h"
#include "bench/bench_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <zlib.h>

namespace {

constexpr int kPictures = 20000;
constexpr qsizetype kPictureSize = 30 * 1024;
constexpr qsizetype kTextSize = 16 * 1024 * 1024;

struct Fixture {
    QTemporaryDir dir;
    QString archive;
    QByteArray bytes; // the whole archive file, for the floor

    Fixture()
    {
        QDir::setCurrent(dir.path());
        std::mt19937 rng(20261215u);
        QStringList files;
        auto add = [&](const QString &name, const QByteArray &content) {
            QFile f(name);
            f.open(QIODevice::WriteOnly);
            f.write(content);
            files << name;
        };
        QByteArray text;
        text.reserve(kTextSize + 64);
        while (text.size() < kTextSize)
            text += QByteArray::number(rng() % 100000) + (rng() % 8 ? " tape drama 120 min " : "\r\n");
        add(QStringLiteral("avattu.$$$"), text);
        QDir().mkpath(QStringLiteral("data/temp"));
        QByteArray picture(kPictureSize, Qt::Uninitialized);
        for (int i = 1; i <= kPictures; ++i) {
            for (char &c : picture)
                c = char(rng());
            add(QStringLiteral("data/temp/%1.jpg").arg(10000000 + i), picture);
        }
        archive = dir.filePath(QStringLiteral("bench.qlt"));
        TZLBArchive zip;
        zip.SavePaths = true;
        zip.CompressionLevel = fcFastest;
        zip.CreateArchive(archive);
        zip.AddFiles(files);
        for (const QString &name : QDir(QStringLiteral("data/temp")).entryList(QDir::Files))
            QFile::remove(QStringLiteral("data/temp/") + name);
        QFile f(archive);
        f.open(QIODevice::ReadOnly);
        bytes = f.readAll();
        // Touched once, so that the floor's first run does not fault its pages in.
        benchmark::DoNotOptimize(crc32_z(0, reinterpret_cast<const Bytef *>(bytes.constData()), z_size_t(bytes.size())));
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

std::map<std::string, double> g_ajat;
std::map<std::string, double> g_cpu;

void BM_OpenManyMembers(benchmark::State &state)
{
    Fixture &f = fixture();
    TZLBArchive zip;
    zip.OpenArchive(f.archive); // warms the page cache
    const double cpu = qlt::bench::cpu_sekunnit();
    int kerrat = 0;
    qlt::bench::mittaa(state, g_ajat, "open", [&] {
        zip.OpenArchive(f.archive);
        benchmark::DoNotOptimize(zip.GetFileCount());
        ++kerrat;
    });
    g_cpu["open"] = (qlt::bench::cpu_sekunnit() - cpu) / kerrat;
    state.counters["members"] = zip.GetFileCount();
}

void BM_OpenManyMembersFloor(benchmark::State &state)
{
    Fixture &f = fixture();
    const double cpu = qlt::bench::cpu_sekunnit();
    int kerrat = 0;
    qlt::bench::mittaa(state, g_ajat, "floor", [&] {
        const uLong crc = crc32_z(0, reinterpret_cast<const Bytef *>(f.bytes.constData()), z_size_t(f.bytes.size() - 36));
        benchmark::DoNotOptimize(crc);
        ++kerrat;
    });
    g_cpu["floor"] = (qlt::bench::cpu_sekunnit() - cpu) / kerrat;
}

BENCHMARK(BM_OpenManyMembersFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_OpenManyMembers)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nPer open of %d members (%.0f MB):\n", kPictures + 1, double(fixture().bytes.size()) / 1e6);
    for (const char *nimi : {"floor", "open"})
        if (g_ajat.count(nimi))
            std::printf("  %-6s wall %7.1f ms   CPU %7.1f ms\n", nimi, g_ajat[nimi] * 1e3, g_cpu[nimi] * 1e3);
    if (g_ajat.count("open") && g_ajat.count("floor") && g_ajat["floor"] > 0)
        std::printf("  open / floor = %.2f (wall)\n", g_ajat["open"] / g_ajat["floor"]);
    return 0;
}
