// What one card costs when a collection is opened: the CPU time per card
// (process CPU clock, so that other work on the machine counts little) and
// the heap bytes per card (mallinfo2 before and after), at 5,000 to 160,000
// cards, for ordinary movie cards and for cards with only a title.
//
//   bench_kortin_hinta [toistoja] [koko ...]
//
// Prints one line per size and kind with the median of the repeats. With
// QLT_BENCH_KANSIO set, the collections are kept in that folder and taken
// from there by later runs, so that a profile of a run holds the opening alone.
#include "core/database_code.h"
#include "core/lang_code.h"
#include "core/tiedostonkasittely.h"
#include "platform/interaction.h"
#include "platform/program_home.h"
#include "bench/bench_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <random>
#include <vector>

namespace {

QString tee_kokoelma(int n, bool vain_nimi)
{
    const QString kansio = qEnvironmentVariable("QLT_BENCH_KANSIO");
    const QString nimi = QStringLiteral("hinta_%1_%2.qlt").arg(n).arg(vain_nimi);
    const QString tiedosto = kansio.isEmpty() ? qlt::homePath(nimi) : kansio + u'/' + nimi;
    if (!kansio.isEmpty() && QFile::exists(tiedosto))
        return tiedosto;
    std::mt19937 rng(20261215u + unsigned(n));
    tyhjenna_lista();
    for (int i = 1; i <= n; ++i) {
        TKortti &k = korttilista.add(std::make_unique<TKortti>());
        if (vain_nimi)
            k.nimi = qlt::bench::lause(rng, 1 + int(rng() % 4));
        else
            qlt::bench::tavallinen_kortti(k, i, rng);
    }
    tallenna_tiedosto(tiedosto, korttilista, false);
    tyhjenna_lista();
    malloc_trim(0);
    return tiedosto;
}

double mediaani(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qlt::bench::SilentUi ui;
    qlt::setUi(&ui);
    QTemporaryDir koti;
    qlt::bench::valmistele_koti(koti);

    int toistoja = 5;
    std::vector<int> koot;
    if (argc > 1)
        toistoja = std::max(1, std::atoi(argv[1]));
    for (int i = 2; i < argc; ++i)
        koot.push_back(std::atoi(argv[i]));
    if (koot.empty())
        koot = {5000, 20000, 80000, 160000};

    std::printf("a card object takes %zu bytes\n", sizeof(TKortti));
    std::printf("%-10s %8s %14s %14s %12s\n", "cards", "kind", "CPU us/card", "heap B/card", "CPU ms");
    for (bool vain_nimi : {false, true})
        for (int n : koot) {
            const QString tiedosto = tee_kokoelma(n, vain_nimi);
            std::vector<double> cpu, muisti;
            for (int t = 0; t < toistoja; ++t) {
                tyhjenna_lista();
                malloc_trim(0);
                const size_t ennen = mallinfo2().uordblks;
                const double alku = qlt::bench::cpu_sekunnit();
                lue_tiedosto(tiedosto, false, false, korttilista);
                const double kesto = qlt::bench::cpu_sekunnit() - alku;
                const size_t jalkeen = mallinfo2().uordblks;
                cpu.push_back(kesto);
                muisti.push_back(double(jalkeen) - double(ennen));
            }
            const double c = mediaani(cpu);
            std::printf("%-10d %8s %14.2f %14.0f %12.1f\n", n, vain_nimi ? "title" : "ordinary", c / n * 1e6,
                        mediaani(muisti) / n, c * 1e3);
            std::fflush(stdout);
            tyhjenna_lista();
            if (qEnvironmentVariable("QLT_BENCH_KANSIO").isEmpty())
                QFile::remove(tiedosto);
        }
    return 0;
}
