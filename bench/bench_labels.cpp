// Side and top labels of 200 and 2,000 tapes printed to a PDF file, against
// the floor measured in the same run: the same number of ready label pictures
// drawn into a PDF at the same places. Reports pages per second, the ratio to
// the floor and the peak memory of each run, which should not grow with the
// number of tapes.
#include "core/asetukset_form_code.h"
#include "core/database_code.h"
#include "core/lang_code.h"
#include "platform/interaction.h"
#include "platform/printer.h"
#include "platform/program_home.h"
#include "tapes/tarrat_form_code.h"
#include "bench/bench_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

namespace {

using qlt::bench::SilentUi;

// Every document goes to one PDF file.
class PdfPrinter final : public qlt::Printer {
public:
    // The output file, set in main before the printer is registered.
    QString path;
    bool present() override { return true; }
    QString currentName() override { return QStringLiteral("PDF"); }
    // The resolution is 300 by 300, as main sets the DPI settings and as every PDF sink here is
    // made.
    std::optional<qlt::PrinterDpi> currentPrinterDpi() override { return qlt::PrinterDpi{300, 300}; }
    bool setup(QWidget *, const QString &) override { return true; }
    // Each call makes a new sink writing the same path, so every print and every floor run
    // overwrites labels.pdf.
    std::unique_ptr<qlt::PageSink> pageSink() override { return qlt::pdfPageSink(path, 300); }
};

PdfPrinter g_tulostin;
// Both maps are keyed by avain, such as "side/200" or "top-floor/2000"; peak memory is recorded
// only for the real runs.
std::map<std::string, double> g_sivuja_sekunnissa;
std::map<std::string, double> g_huippu_mt;

void nollaa_huippu()
{
    // On Linux, writing 5 here resets the process's peak resident size, so the VmHWM read
    // afterwards covers only this iteration.
    std::ofstream("/proc/self/clear_refs") << "5";
}

double huippu_mt()
{
    std::ifstream status("/proc/self/status");
    std::string rivi;
    // VmHWM is in kB; stod skips the leading spaces and stops at the unit, and dividing by 1024
    // gives MB. Without that line the function returns 0.
    while (std::getline(status, rivi))
        if (rivi.rfind("VmHWM:", 0) == 0)
            return std::stod(rivi.substr(6)) / 1024.0;
    return 0;
}

void kokoelma(int nauhoja)
{
    tyhjenna_lista();
    // Each tape gets one label and three cards; with 2,000 tapes, i % 10000 never wraps.
    for (int i = 1; i <= nauhoja; ++i) {
        for (int j = 0; j < 3; ++j) {
            auto k = std::make_unique<TKortti>();
            k->nimi = QStringLiteral("Movie number %1 of tape %2").arg(j + 1).arg(i);
            k->kasetilla = QString::number(i % 10000);
            k->formaatti = QStringLiteral("LP");
            korttilista.add(std::move(k));
        }
    }
}

std::string avain(const char *mika, int64_t n)
{
    return std::string(mika) + "/" + std::to_string(n);
}

void ajo(benchmark::State &state, bool paallys)
{
    const int n = int(state.range(0));
    kokoelma(n);
    for (auto _ : state) {
        // The peak is reset before the window is built, so the window's own memory counts in it.
        nollaa_huippu();
        Ttarrat_form ikkuna;
        ikkuna.tauko_ms = 0;
        QListWidget *lista = paallys ? ikkuna.ptarra_lista : ikkuna.Tulosta_kasetit_lista;
        // Every entry of the chosen list is checked before timing starts.
        for (int i = 0; i < lista->count(); ++i)
            lista->item(i)->setCheckState(Qt::Checked);
        const auto alku = std::chrono::steady_clock::now();
        if (paallys)
            ikkuna.tulosta_paallystarrat();
        else
            ikkuna.tulosta_sivutarrat();
        const std::chrono::duration<double> kesto = std::chrono::steady_clock::now() - alku;
        state.SetIterationTime(kesto.count());
        // This is ceiling division at 12 top or 14 side labels a page: 200 tapes give 17 top or 15
        // side pages, and 2,000 give 167 or 143.
        const int sivuja = paallys ? (n + 11) / 12 : (n + 13) / 14;
        g_sivuja_sekunnissa[avain(paallys ? "top" : "side", n)] = sivuja / kesto.count();
        g_huippu_mt[avain(paallys ? "top" : "side", n)] = huippu_mt();
    }
}

// The same pictures, ready made, into the same places of a PDF.
void lattia(benchmark::State &state, bool paallys)
{
    const int n = int(state.range(0));
    const QSize koko = paallys ? QSize(1818, 1110) : QSize(3378, 450);
    QImage tarra(koko, tarran_muoto());
    {
        QImage pohja(qlt::homePath(paallys ? "labels/top/slate.bmp" : "labels/side/slate.bmp"));
        QPainter p(&tarra);
        p.drawImage(tarra.rect(), pohja);
        p.drawText(tarra.rect(), Qt::AlignCenter, QStringLiteral("Movie number 1"));
    }
    for (auto _ : state) {
        const auto alku = std::chrono::steady_clock::now();
        // Creating the sink and ending the document both fall inside the timed part.
        auto pdf = qlt::pdfPageSink(g_tulostin.path, 300);
        pdf->begin(QStringLiteral("floor"), paallys ? qlt::PageOrientation::Landscape : qlt::PageOrientation::Portrait);
        const TTulostinKangas kangas(*pdf, 300, 300);
        for (int i = 0; i < n; ++i) {
            const int k = paallys ? i % 12 : i % 14;
            // k is the label's slot on its page; a new page starts each time k wraps to 0 after
            // the first label.
            if (i > 0 && k == 0)
                pdf->newPage();
            // Top slots go to paallystarran_suorakulmio as k % 3 and k / 3, so 12 slots become 3
            // by 4; side slots are numbered from 1.
            const QRect r = paallys ? paallystarran_suorakulmio(k % 3, k / 3, 300, 300) : sivutarran_suorakulmio(k + 1, 300, 300);
            // A picture of its own each time, as every label is: the PDF writer keeps no copy to reuse.
            pdf->painter().drawImage(kangas.laitteelle(r), tarra.copy());
        }
        pdf->end();
        const std::chrono::duration<double> kesto = std::chrono::steady_clock::now() - alku;
        state.SetIterationTime(kesto.count());
        const int sivuja = paallys ? (n + 11) / 12 : (n + 13) / 14;
        g_sivuja_sekunnissa[avain(paallys ? "top-floor" : "side-floor", n)] = sivuja / kesto.count();
    }
}

void BM_SideLabels(benchmark::State &s) { ajo(s, false); }
void BM_SideFloor(benchmark::State &s) { lattia(s, false); }
void BM_TopLabels(benchmark::State &s) { ajo(s, true); }
void BM_TopFloor(benchmark::State &s) { lattia(s, true); }

} // namespace

// Each benchmark runs one iteration, so the maps hold that single run; each floor is registered
// before its real run.
BENCHMARK(BM_SideFloor)->Arg(200)->Arg(2000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_SideLabels)->Arg(200)->Arg(2000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_TopFloor)->Arg(200)->Arg(2000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_TopLabels)->Arg(200)->Arg(2000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SilentUi ui;
    qlt::setUi(&ui);
    QTemporaryDir koti;
    const QString stage = QCoreApplication::applicationDirPath() + QStringLiteral("/../stage");
    // The label backgrounds, the TTF file and the language file are copied into the temporary
    // home, and each target folder is made first.
    for (const char *tiedosto : {"labels/side/slate.bmp", "labels/top/slate.bmp", "data/VERTFONT.TTF", "data/lang/English.lang"}) {
        QDir().mkpath(QFileInfo(koti.filePath(tiedosto)).path());
        QFile::copy(stage + u'/' + QLatin1String(tiedosto), koti.filePath(tiedosto));
    }
    // This is set after the copies, and the same folder then serves as the current folder for
    // relative paths.
    qlt::setProgramHome(koti.path());
    QDir::setCurrent(koti.path());
    try {
        kieli.lataa(koti.filePath("data/lang/English.lang"));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "no language texts (%s)\n", e.what());
    }
    Tasetukset_store &a = asetukset_form();
    // Tarroja is set to 14, the same number of side slots a page that ajo counts pages by and
    // lattia fills; both label kinds use slate.bmp, the file lattia draws.
    a.Tarroja.set(QStringLiteral("14"));
    a.print_24bit.set(true);
    a.DPI_X_EDIT.set(QStringLiteral("300"));
    a.DPI_Y_EDIT.set(QStringLiteral("300"));
    a.asetukset.starra_fn = a.asetukset.ptarra_fn = QStringLiteral("slate.bmp");
    g_tulostin.path = koti.filePath("labels.pdf");
    qlt::setPrinter(&g_tulostin);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The global printer is unregistered before main returns.
    qlt::setPrinter(nullptr);

    std::printf("\nPages per second, and the ratio of the time per page to the floor's:\n");
    for (const char *mika : {"side", "top"})
        for (int n : {200, 2000}) {
            const double sivut = g_sivuja_sekunnissa[avain(mika, n)];
            // The floor's key is the kind with "-floor" appended.
            const double pohja = g_sivuja_sekunnissa[avain((std::string(mika) + "-floor").c_str(), n)];
            // Floor pages per second over real pages per second equals real time per page over
            // floor time per page; the ratio is 0 when the real rate is 0.
            std::printf("  %-4s %5d tapes: %6.2f pages/s, floor %6.2f pages/s, ratio %5.2fx, peak memory %6.1f MB\n", mika, n,
                        sivut, pohja, sivut > 0 ? pohja / sivut : 0.0, g_huippu_mt[avain(mika, n)]);
        }
    return 0;
}
