// Sorting, listing and searching 20,000 generated cards, each against the
// floor measured in the same run:
// - the sort by each of the fifteen keys against std::stable_sort of keys
//   computed beforehand (text keys as Windows-1252 bytes, numbers as ints,
//   tape IDs as the ID's bytes and then the name's, which decide their ties);
// - rebuilding the card list and painting it once against filling a plain
//   QTableWidget with the same strings and painting it;
// - a search of all fields for one word against QStringView::contains,
//   ignoring case, over the same fields.
#include "bench/bench_support.h"
#include "core/database_code.h"
#include "core/lang_code.h"
#include "main/etsi_form_code.h"
#include "main/lista.h"
#include "main/main_form_code.h"
#include "main/sorttaus.h"
#include "platform/ansi_case.h"
#include "platform/cp1252.h"
#include "platform/delphi.h"
#include "platform/interaction.h"
#include "platform/program_home.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTableWidget>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>

namespace {

// Generated cards, not counting the zero card at index 0, so a list holds kKortteja + 1 cards.
constexpr int kKortteja = 20000;
// The fastest run of each operation in seconds: the machine may be busy with
// other work, and the minimum is what the code itself costs.
std::map<std::string, double> g_ajat;

using qlt::bench::sana;
constexpr std::u16string_view kKirjaimet = u"abcdefghijklmnopqrstuvwxyzäöåABCDEFGHIJKLMNOPRSTUVYÄÖ";

// Returns sanoja words of 3 to 9 letters each, joined with single spaces.
QString lause(std::mt19937 &rng, int sanoja)
{
    QStringList s;
    for (int i = 0; i < sanoja; ++i)
        s << sana(rng, 3 + int(rng() % 7), kKirjaimet);
    return s.join(u' ');
}

// The fixed seed gives the same cards on every run; index 0 always holds luo_nollakortti, and the
// generated cards follow it.
void tayta(TOmaList &l)
{
    std::mt19937 rng(11);
    l.clear();
    l.add(luo_nollakortti());
    for (int i = 0; i < kKortteja; ++i) {
        auto k = std::make_unique<TKortti>();
        k->nimi = lause(rng, 1 + int(rng() % 3));
        // One card in three has an original name.
        k->alkup_nimi = rng() % 3 ? QString() : lause(rng, 2);
        const int tapa = int(rng() % 3);
        // Tape IDs are split into thirds: plain numbers 0–899, "DVD" followed by 0–399, and empty,
        // so the tape sorts see mixed IDs and many ties.
        k->kasetilla = tapa == 0 ? QString::number(rng() % 900) : tapa == 1 ? QStringLiteral("DVD%1").arg(rng() % 400) : QString();
        k->sijainti = QString::number(1 + rng() % 6);
        k->luokitus = sana(rng, 6, kKirjaimet);
        // Two formats of duration, for example "95 min" and "1h 12min".
        k->kesto = rng() % 2 ? QStringLiteral("%1 min").arg(60 + rng() % 120) : QStringLiteral("1h %1min").arg(rng() % 60);
        k->paanayttelijat = lause(rng, 4);
        k->ohjaaja = lause(rng, 2);
        k->maa = sana(rng, 5, kKirjaimet);
        // One card in ten is lent.
        k->lainassa = rng() % 10 ? QString() : lause(rng, 2) + QStringLiteral(", Lent 1.1.2020");
        k->formaatti = QStringLiteral("DVD");
        k->vuosi = QString::number(1930 + rng() % 90);
        k->varit = sana(rng, 6, kKirjaimet);
        k->lisatieto[0] = lause(rng, 2);
        k->aani = sana(rng, 8, kKirjaimet);
        k->arvosana = QString::number(rng() % 11);
        k->region = QStringLiteral("R2");
        k->dvd_tyyppi = QStringLiteral("DVD-9");
        k->juoni = lause(rng, 30);
        l.add(std::move(k));
    }
}

// Built on first use and shared by all benchmarks; the benchmarks that swap it into korttilista
// swap it back at the end.
TOmaList &aineisto()
{
    static TOmaList l;
    if (l.count() == 0)
        tayta(l);
    return l;
}

// The list back in its generated order, outside the timing.
void palauta_jarjestys(TOmaList &l, const std::vector<const TKortti *> &alkuperainen)
{
    // Cards are taken from the end so that the indices still in the list stay valid, then added
    // back in the order recorded in alkuperainen; every pointer there must belong to l, or a null
    // card is added.
    std::map<const TKortti *, std::unique_ptr<TKortti>> kortit;
    for (qsizetype i = l.count() - 1; i >= 0; --i) {
        auto k = l.take(i);
        const TKortti *p = k.get();
        kortit[p] = std::move(k);
    }
    for (const TKortti *k : alkuperainen)
        l.add(std::move(kortit[k]));
}

void BM_Sort(benchmark::State &state)
{
    const int avain = int(state.range(0));
    TOmaList &l = aineisto();
    // The generated order is recorded before the first sort.
    std::vector<const TKortti *> alku;
    for (qsizetype i = 0; i < l.count(); ++i)
        alku.push_back(&l.at(i));
    // Keeps the fastest iteration, starting from a value that any real time beats.
    double aika = 1e9;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        jarjesta_lista(l, avain, false);
        aika = std::min(aika, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        // The order is restored outside the timing so that every iteration sorts the same unsorted
        // list and not the result of the previous one.
        state.PauseTiming();
        palauta_jarjestys(l, alku);
        state.ResumeTiming();
    }
    g_ajat["sort " + std::to_string(avain)] = aika;
}

// What each key compares, computed before the timing as the floor's input.
struct Lattia {
    QByteArray teksti;
    int luku = 0;
    QByteArray nimi; // tape IDs: equal IDs go by name
};

// Compares bytes as unsigned values, and a shorter prefix comes first: "AB" against "ABC" matches
// over 2 bytes, then 2 < 3 gives -1.
int vertaa_tavuja(const QByteArray &x, const QByteArray &y)
{
    const int c = std::memcmp(x.constData(), y.constData(), size_t(std::min(x.size(), y.size())));
    return c != 0 ? c : x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
}

void BM_SortFloor(benchmark::State &state)
{
    const int avain = int(state.range(0));
    // Keys 3, 7, 10 and 14 compare numbers; all the others compare bytes.
    const bool luku = avain == 3 || avain == 7 || avain == 10 || avain == 14;
    TOmaList &l = aineisto();
    std::vector<Lattia> avaimet;
    for (qsizetype i = 0; i < l.count(); ++i) {
        // Each card's key is computed once, outside the timing, by the same lajitteluavain the
        // sort uses.
        const TLajitteluavain a = lajitteluavain(avain, l.at(i));
        avaimet.push_back({a.teksti, a.luku, a.nimi});
    }
    double aika = 1e9;
    for (auto _ : state) {
        // The index is reset before t0, so only the sort itself is timed.
        std::vector<size_t> ind(avaimet.size());
        for (size_t i = 0; i < ind.size(); ++i)
            ind[i] = i;
        const auto t0 = std::chrono::steady_clock::now();
        // stable_sort keeps the generated order among equal keys.
        std::stable_sort(ind.begin(), ind.end(), [&](size_t a, size_t b) {
            if (luku)
                return avaimet[a].luku < avaimet[b].luku;
            const int c = vertaa_tavuja(avaimet[a].teksti, avaimet[b].teksti);
            // Equal texts go by nimi; for keys other than the tape IDs this is a second comparison
            // of whatever lajitteluavain put in nimi.
            return c < 0 || (c == 0 && vertaa_tavuja(avaimet[a].nimi, avaimet[b].nimi) < 0);
        });
        aika = std::min(aika, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        benchmark::DoNotOptimize(ind.data());
    }
    g_ajat["floor sort " + std::to_string(avain)] = aika;
}

void BM_ListaTeeJaPiirto(benchmark::State &state)
{
    TOmaList &l = aineisto();
    // The list form reads the global korttilista, so the generated cards are swapped in for the
    // run and swapped back after it.
    std::swap(korttilista, l);
    TLista_Form lista;
    // The first show and layout happen before the timing.
    lista.show();
    QApplication::processEvents();
    double aika = 1e9;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        lista.tee_lista();
        // repaint paints at once instead of queueing an update, so the painting falls inside the
        // timing.
        lista.ListaGrid->viewport()->repaint();
        aika = std::min(aika, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    std::swap(korttilista, l);
    g_ajat["list"] = aika;
}

void BM_ListaLattia(benchmark::State &state)
{
    TOmaList &l = aineisto();
    const QString lent = QStringLiteral("(Lent)");
    QTableWidget taulu(0, 4);
    taulu.resize(449, 451);
    taulu.show();
    QApplication::processEvents();
    double aika = 1e9;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        taulu.clearContents();
        // One row for each card except the zero card at index 0.
        taulu.setRowCount(int(l.count() - 1));
        for (qsizetype i = 1; i < l.count(); ++i) {
            const TKortti &k = l.at(i);
            const int r = int(i - 1);
            taulu.setItem(r, 0, new QTableWidgetItem(k.kasetilla));
            taulu.setItem(r, 1, new QTableWidgetItem(k.sijainti));
            // A lent card shows "(Lent)" after its name, the same text as in the list.
            taulu.setItem(r, 2, new QTableWidgetItem(k.lainassa.isEmpty() ? k.nimi : k.nimi + u' ' + lent));
            taulu.setItem(r, 3, new QTableWidgetItem(k.luokitus));
        }
        taulu.viewport()->repaint();
        aika = std::min(aika, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    g_ajat["floor list"] = aika;
}

const QString kHakusana = QStringLiteral("qzxv");

void BM_Haku(benchmark::State &state)
{
    TOmaList &l = aineisto();
    std::array<bool, kHakukenttia> kaikki;
    kaikki.fill(true);
    // The word is passed upper-cased, while the floor ignores case with Qt instead.
    const QStringList sanat = {qlt::ansiUpperCase(kHakusana)};
    double aika = 1e9;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        int osumia = 0;
        // The search starts at index 1, skipping the zero card, and each true match adds 1.
        for (qsizetype i = 1; i < l.count(); ++i)
            osumia += kortti_tasmaa_kaikkiin(sanat, l.at(i), kaikki);
        aika = std::min(aika, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        benchmark::DoNotOptimize(osumia);
    }
    g_ajat["search"] = aika;
}

// The whole list search of the search window, hits shown in the list.
void BM_HakuListaan(benchmark::State &state)
{
    TOmaList &l = aineisto();
    std::swap(korttilista, l);
    TLista_Form lista;
    // The search window finds the list and itself through these globals, which are cleared before
    // the local forms are destroyed.
    Lista_Form = &lista;
    Tetsi_form etsi;
    etsi_form = &etsi;
    etsi.lataa_kielitiedot();
    etsi.hakusanat_edit->setText(QStringLiteral("ab"));
    double aika = 1e9;
    for (auto _ : state) {
        // Every timed search starts from the same current card.
        nykyinen_kortti = 1;
        const auto t0 = std::chrono::steady_clock::now();
        etsi.aloita_haku();
        aika = std::min(aika, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        state.PauseTiming();
        // The list is hidden outside the timing, so each search shows it again.
        lista.hide();
        state.ResumeTiming();
    }
    // The row count minus one, as the number of hits.
    state.counters["hits"] = lista.RowCount() - 1;
    Lista_Form = nullptr;
    etsi_form = nullptr;
    std::swap(korttilista, l);
    g_ajat["search to list"] = aika;
}

void BM_HakuLattia(benchmark::State &state)
{
    TOmaList &l = aineisto();
    double aika = 1e9;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        int osumia = 0;
        for (qsizetype i = 1; i < l.count(); ++i) {
            const TKortti &k = l.at(i);
            // The fields searched, with lisatieto[0] as the only extra-information field; the
            // break after the first hit counts a card once.
            const QString *kentat[] = {&k.nimi,     &k.alkup_nimi, &k.paanayttelijat, &k.luokitus, &k.formaatti,
                                       &k.region,   &k.dvd_tyyppi, &k.kesto,          &k.aani,      &k.kasetilla,
                                       &k.sijainti, &k.varit,      &k.maa,            &k.vuosi,     &k.ohjaaja,
                                       &k.lisatieto[0], &k.juoni};
            for (const QString *f : kentat)
                if (QStringView(*f).contains(kHakusana, Qt::CaseInsensitive)) {
                    ++osumia;
                    break;
                }
        }
        aika = std::min(aika, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        benchmark::DoNotOptimize(osumia);
    }
    g_ajat["floor search"] = aika;
}

} // namespace

// These are registered at start-up, before main registers the sort pairs.
BENCHMARK(BM_ListaTeeJaPiirto)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ListaLattia)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Haku)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HakuListaan)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HakuLattia)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qlt::bench::SilentUi ui;
    qlt::setUi(&ui);
    // If no program home is found the run goes on without language texts, and a failed load is
    // ignored too.
    const QString koti = qlt::resolveProgramHome(QCoreApplication::applicationDirPath());
    if (!koti.isEmpty()) {
        qlt::setProgramHome(koti);
        try {
            kieli.lataa(qlt::homePath(QStringLiteral("data/lang/English.lang")));
        } catch (...) {
        }
    }
    // Each sort runs right before its floor, so both see the same state of
    // the machine and of the heap.
    for (int k = 0; k < kLajitteluavaimia; ++k) {
        benchmark::RegisterBenchmark("BM_Sort", BM_Sort)->Arg(k)->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark("BM_SortFloor", BM_SortFloor)->Arg(k)->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nRatios against the floor of the same run (20,000 cards):\n");
    // Prints a row only when both times exist and the floor is above zero; 12 ms against 4 ms
    // prints 3.00x.
    auto suhde = [](const std::string &a, const std::string &b) {
        if (g_ajat.count(a) && g_ajat.count(b) && g_ajat[b] > 0)
            std::printf("  %-22s %8.2f ms vs %8.2f ms  %.2fx\n", a.c_str(), g_ajat[a] * 1e3, g_ajat[b] * 1e3,
                        g_ajat[a] / g_ajat[b]);
    };
    for (int k = 0; k < kLajitteluavaimia; ++k)
        suhde("sort " + std::to_string(k), "floor sort " + std::to_string(k));
    suhde("list", "floor list");
    suhde("search", "floor search");
    // The search that shows its hits in the list is set against the same plain field scan.
    suhde("search to list", "floor search");
    // The UI pointer is cleared before the local ui it points to is destroyed.
    qlt::setUi(nullptr);
    return 0;
}
