// Opening and saving collections of 1,000 and 20,000 cards, with and without
// one 30 KB cover per card, against the floor measured in the same run:
// opening against inflating the text member and finding its line ends,
// saving (into a new file and over the opened file itself) against deflating
// the text at level 9 and copying the cover bytes.
#include "core/database_code.h"
#include "core/lang_code.h"
#include "core/tiedostonkasittely.h"
#include "platform/interaction.h"
#include "platform/program_home.h"
#include "bench/bench_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <malloc.h>
#include <map>
#include <random>
#include <sys/resource.h>
#include <thread>
#include <zlib.h>

namespace {

using qlt::bench::SilentUi;

constexpr int kKansiTavuja = 30 * 1024;

struct Aineisto {
    QString tiedosto;    // the saved collection
    QByteArray teksti;   // its text member
    QByteArray pakattu;  // the text deflated at level 9
    QStringList kannet;  // cover files, relative to the program folder
};

std::map<std::pair<int, bool>, Aineisto> g_aineistot;
std::map<std::string, double> g_ajat; // mean seconds per operation
std::map<std::string, double> g_ensimmaiset; // seconds of the first, untimed open
std::map<int, double> g_muisti;       // bytes the cards take per text byte

void rakenna_lista(int n, bool kansilla)
{
    std::mt19937 rng(20261214u + unsigned(n));
    tyhjenna_lista();
    QDir().mkpath(QStringLiteral("data/temp"));
    for (int i = 1; i <= n; ++i) {
        TKortti &k = korttilista.add(std::make_unique<TKortti>());
        qlt::bench::tavallinen_kortti(k, i, rng);
        if (kansilla) {
            k.kansikuva = QStringLiteral("data\\temp\\%1.jpg").arg(10000000 + i);
            QByteArray kansi(kKansiTavuja, Qt::Uninitialized);
            for (char &c : kansi)
                c = char(rng());
            QFile f(QStringLiteral("data/temp/%1.jpg").arg(10000000 + i));
            f.open(QIODevice::WriteOnly);
            f.write(kansi);
        }
    }
}

QByteArray deflate9(const QByteArray &in)
{
    uLongf koko = compressBound(uLong(in.size()));
    QByteArray out(qsizetype(koko), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef *>(out.data()), &koko, reinterpret_cast<const Bytef *>(in.constData()), uLong(in.size()), 9);
    out.resize(qsizetype(koko));
    return out;
}

Aineisto &aineisto(int n, bool kansilla)
{
    auto it = g_aineistot.find({n, kansilla});
    if (it != g_aineistot.end())
        return it->second;
    Aineisto a;
    rakenna_lista(n, kansilla);
    a.tiedosto = qlt::homePath(QStringLiteral("bench_%1_%2.qlt").arg(n).arg(kansilla));
    tallenna_tiedosto(a.tiedosto, korttilista, false);
    a.teksti = kokoelman_teksti(korttilista);
    a.pakattu = deflate9(a.teksti);
    for (qsizetype i = 1; i < korttilista.count(); ++i)
        if (!korttilista[i].kansikuva.isEmpty())
            a.kannet << QString(korttilista[i].kansikuva).replace(u'\\', u'/');
    // The cards and covers are in the file now. Left behind, the next open,
    // whichever benchmark made it, would be timed freeing the cards and
    // deleting thousands of cover files it never read.
    poista_tilapaiset_kannet();
    tyhjenna_lista();
    return g_aineistot.emplace(std::make_pair(n, kansilla), std::move(a)).first->second;
}

std::string avain(const char *op, int n, bool kansilla)
{
    return std::string(op) + "/" + std::to_string(n) + (kansilla ? "/covers" : "/plain");
}

template <class F>
void mittaa(benchmark::State &state, const std::string &nimi, F &&f)
{
    qlt::bench::mittaa(state, g_ajat, nimi, std::forward<F>(f));
}

void BM_Open(benchmark::State &state)
{
    const int n = int(state.range(0));
    const bool kansilla = state.range(1);
    Aineisto &a = aineisto(n, kansilla);
    // An untimed open first: the first one meets a cold page cache and whatever
    // covers an earlier benchmark extracted (an open removes them). The very
    // first is shown apart from the mean.
    const auto alku = std::chrono::steady_clock::now();
    lue_tiedosto(a.tiedosto, false, false, korttilista);
    g_ensimmaiset.try_emplace(avain("open", n, kansilla),
                              std::chrono::duration<double>(std::chrono::steady_clock::now() - alku).count());
    mittaa(state, avain("open", n, kansilla), [&] {
        lue_tiedosto(a.tiedosto, false, false, korttilista);
        benchmark::DoNotOptimize(korttilista.count());
    });
    if (!kansilla) {
        // What the cards of this collection take in memory, against the text.
        tyhjenna_lista();
        odota_vapautus();
        malloc_trim(0);
        const size_t ennen = mallinfo2().uordblks;
        lue_tiedosto(a.tiedosto, false, false, korttilista);
        const size_t jalkeen = mallinfo2().uordblks;
        g_muisti[n] = double(jalkeen - ennen) / double(a.teksti.size());
    }
    state.counters["cards"] = double(korttilista.count() - 1);
}

void BM_OpenFloor(benchmark::State &state)
{
    const int n = int(state.range(0));
    const bool kansilla = state.range(1);
    Aineisto &a = aineisto(n, kansilla);
    mittaa(state, avain("open-floor", n, kansilla), [&] {
        // Only the line ends are found in the bytes; nothing is kept or converted.
        const size_t rivit = qlt::bench::pura_ja_laske_rivit(a.pakattu, a.teksti.size());
        benchmark::DoNotOptimize(rivit);
    });
}

// A full save of the opened collection into a new file.
void BM_Save(benchmark::State &state)
{
    const int n = int(state.range(0));
    const bool kansilla = state.range(1);
    Aineisto &a = aineisto(n, kansilla);
    lue_tiedosto(a.tiedosto, false, false, korttilista);
    pura_kaikki_kannet(false);
    const QString kohde = qlt::homePath(QStringLiteral("tallennus.qlt"));
    mittaa(state, avain("save", n, kansilla), [&] {
        tietokanta_tiedosto = a.tiedosto;
        QFile::remove(kohde);
        tallenna_tiedosto(kohde, korttilista, false);
    });
}

// A full save of the opened collection over its own file.
void BM_SaveOver(benchmark::State &state)
{
    const int n = int(state.range(0));
    const bool kansilla = state.range(1);
    Aineisto &a = aineisto(n, kansilla);
    lue_tiedosto(a.tiedosto, false, false, korttilista);
    pura_kaikki_kannet(false);
    mittaa(state, avain("save-over", n, kansilla), [&] {
        tietokanta_tiedosto = a.tiedosto;
        tallenna_tiedosto(a.tiedosto, korttilista, false);
    });
}

void BM_SaveFloor(benchmark::State &state)
{
    const int n = int(state.range(0));
    const bool kansilla = state.range(1);
    Aineisto &a = aineisto(n, kansilla);
    // Opening a collection removes the covers of the one before; bring them back.
    lue_tiedosto(a.tiedosto, false, false, korttilista);
    pura_kaikki_kannet(false);
    const QString kohde = qlt::homePath(QStringLiteral("lattia.bin"));
    mittaa(state, avain("save-floor", n, kansilla), [&] {
        QFile out(kohde);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(deflate9(a.teksti));
        for (const QString &kansi : a.kannet) {
            QFile f(kansi);
            f.open(QIODevice::ReadOnly);
            out.write(f.readAll());
        }
    });
}

void argumentit(benchmark::internal::Benchmark *b)
{
    for (int n : {1000, 20000})
        for (int kansilla : {0, 1})
            b->Args({n, kansilla});
    b->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_OpenFloor)->Apply(argumentit)->MinTime(1.0);
BENCHMARK(BM_Open)->Apply(argumentit)->MinTime(1.0);
BENCHMARK(BM_SaveFloor)->Apply(argumentit)->MinTime(1.0);
BENCHMARK(BM_Save)->Apply(argumentit)->MinTime(1.0);
BENCHMARK(BM_SaveOver)->Apply(argumentit)->MinTime(1.0);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SilentUi ui;
    qlt::setUi(&ui);
    QTemporaryDir koti;
    QDir().mkpath(koti.path() + QStringLiteral("/data/temp"));
    qlt::setProgramHome(koti.path());
    QDir::setCurrent(koti.path());
    const QString kieli_tiedosto = QCoreApplication::applicationDirPath() + QStringLiteral("/../stage/data/lang/English.lang");
    try {
        kieli.lataa(kieli_tiedosto);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "no language texts (%s)\n", e.what());
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nRatios against the floor of the same run (%u cores):\n", std::thread::hardware_concurrency());
    for (int n : {1000, 20000})
        for (bool kansilla : {false, true}) {
            const auto suhde = [&](const char *op, const char *lattia) {
                const auto a = g_ajat.find(avain(op, n, kansilla));
                const auto b = g_ajat.find(avain(lattia, n, kansilla));
                return (a == g_ajat.end() || b == g_ajat.end() || b->second <= 0) ? 0.0 : a->second / b->second;
            };
            std::printf("  %6d cards %-12s open %6.2fx   save %6.2fx   save over itself %6.2fx\n", n,
                        kansilla ? "with covers" : "no covers", suhde("open", "open-floor"), suhde("save", "save-floor"),
                        suhde("save-over", "save-floor"));
            if (const auto e = g_ensimmaiset.find(avain("open", n, kansilla)); e != g_ensimmaiset.end())
                std::printf("  %6d cards %-12s first open %.1f ms (not in the mean)\n", n,
                            kansilla ? "with covers" : "no covers", e->second * 1e3);
        }
    for (const auto &[n, m] : g_muisti)
        std::printf("  %6d cards in memory: %.2f bytes per byte of the text member\n", n, m);
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    std::printf("  peak memory (max RSS): %.1f MB\n", double(r.ru_maxrss) / 1024.0);
    return 0;
}
