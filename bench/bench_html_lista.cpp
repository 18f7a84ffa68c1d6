// Writing the HTML list of 20,000 cards with the shipped default template,
// against the floor measured in the same run: writing the same bytes to a
// file with a plain QFile.
#include "bench/bench_support.h"
#include "core/asetukset_form_code.h"
#include "core/database_code.h"
#include "core/lang_code.h"
#include "internet/tallenna_html_lista.h"
#include "platform/interaction.h"
#include "platform/program_home.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <random>

namespace {

constexpr int kKortteja = 20000;
QString g_pohja;
QString g_kohde;
QByteArray g_tavut; // what the export writes, for the floor
// Mean seconds per iteration, written by ajasta when each benchmark ends.
double g_vienti = 0;
double g_lattia = 0;

using qlt::bench::sana;
// Besides ASCII letters it holds ä, ö, å, a space and the HTML-special & and <, so the generated
// fields contain characters that HTML treats specially.
constexpr std::u16string_view kKirjaimet = u"abcdefghijklmnopqrstuvwxyzäöå &<";

void tee_kokoelma()
{
    // The seed is fixed, so every run exports the same collection.
    std::mt19937 rng(19);
    tyhjenna_lista();
    for (int i = 0; i < kKortteja; ++i) {
        auto k = std::make_unique<TKortti>();
        // Three cards go on each tape: cards 0 to 2 are on tape 1 and 3 to 5 on tape 2, so 20,000
        // cards fill tapes 1 to 6667.
        k->kasetilla = QString::number(1 + i / 3);
        k->nimi = sana(rng, 8 + int(rng() % 20), kKirjaimet);
        k->alkup_nimi = sana(rng, int(rng() % 20), kKirjaimet);
        k->vuosi = QString::number(1930 + int(rng() % 90));
        k->maa = sana(rng, 3, kKirjaimet);
        k->luokitus = sana(rng, 6, kKirjaimet);
        k->kesto = QString::number(60 + int(rng() % 120)) + QStringLiteral(" min");
        k->formaatti = QStringLiteral("DVD");
        // The condition and the value each draw from rng, so about two thirds of the cards get a
        // grade and about half get an IMDb rating.
        k->arvosana = rng() % 3 ? QString::number(rng() % 10) : QString();
        k->imdb_arvosana = rng() % 2 ? QStringLiteral("7.5") : QString();
        // The code has seven digits, zero-padded, so 42 becomes tt0000042.
        k->imdb_koodi = rng() % 2 ? QStringLiteral("tt%1").arg(rng() % 9999999, 7, 10, QChar(u'0')) : QString();
        korttilista.add(std::move(k));
    }
}

template <typename F>
void ajasta(benchmark::State &state, double &kertyma, F f)
{
    int kierroksia = 0;
    double yhteensa = 0;
    for (auto _ : state) {
        const auto alku = std::chrono::steady_clock::now();
        f();
        const std::chrono::duration<double> kesto = std::chrono::steady_clock::now() - alku;
        state.SetIterationTime(kesto.count());
        yhteensa += kesto.count();
        ++kierroksia;
    }
    // max guards the division when the benchmark ran no iterations.
    kertyma = yhteensa / std::max(1, kierroksia);
}

void BM_HtmlExport(benchmark::State &state)
{
    ajasta(state, g_vienti, [] { Ttallenna_html_lista_form::generate_html(g_pohja, g_kohde); });
    // g_tavut holds the output of the untimed export that main runs first, so this is that
    // export's size.
    state.counters["MB"] = double(g_tavut.size()) / 1e6;
}

void BM_HtmlFloor(benchmark::State &state)
{
    ajasta(state, g_lattia, [] {
        QFile f(g_kohde + QStringLiteral(".floor"));
        // Any failed open or short write aborts the run, so the floor never times less than the
        // full output.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(g_tavut) != g_tavut.size())
            std::abort();
    });
}

// This is registered first, so the floor runs before the export.
BENCHMARK(BM_HtmlFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_HtmlExport)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qlt::bench::SilentUi ui;
    qlt::setUi(&ui);
    QTemporaryDir koti;
    qlt::setProgramHome(koti.path());
    // Home and the current folder both point at the temporary folder, so relative paths land there
    // too.
    QDir::setCurrent(koti.path());
    // The shipped template and language file come from the stage folder beside the executable's
    // folder.
    const QString stage = QCoreApplication::applicationDirPath() + QStringLiteral("/../stage");
    try {
        kieli.lataa(stage + QStringLiteral("/data/lang/English.lang"));
    } catch (const std::exception &e) {
        // Without the language file the run goes on.
        std::fprintf(stderr, "no language texts (%s)\n", e.what());
    }
    asetukset_form().asetukset.imdb_us_palvelin = QStringLiteral("www.imdb.com");
    g_pohja = stage + QStringLiteral("/data/templates/default.html");
    g_kohde = koti.path() + QStringLiteral("/list.html");
    tee_kokoelma();
    // One untimed export produces the bytes the floor writes; if that result can't be read, main
    // returns 1.
    Ttallenna_html_lista_form::generate_html(g_pohja, g_kohde);
    QFile f(g_kohde);
    if (!f.open(QIODevice::ReadOnly))
        return 1;
    g_tavut = f.readAll();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The ratio prints as 0 when no floor time was recorded.
    std::printf("\n%d cards, %.1f MB of HTML: export %.1f ms, plain QFile write %.1f ms, ratio %.2fx\n", kKortteja,
                double(g_tavut.size()) / 1e6, g_vienti * 1e3, g_lattia * 1e3, g_lattia > 0 ? g_vienti / g_lattia : 0.0);
    return 0;
}
