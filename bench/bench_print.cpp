// The printed movie list of 20,000 cards written as PDF at 300 dpi, against
// the floor of painting the same lines on page images in the same run; and the
// statistics of the same collection.
//
//   bench_print                 runs the benchmarks and prints the ratio
//   bench_print --png FILE QLT  renders page 1 of a collection's printed list
//                               at 150 dpi to FILE and ends
#include "bench/bench_support.h"
#include "core/database_code.h"
#include "core/lang_code.h"
#include "core/tiedostonkasittely.h"
#include "main/tulostus.h"
#include "platform/interaction.h"
#include "platform/printer.h"
#include "platform/program_home.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>

namespace {

// Pages painted on one image each (kept or dropped).
class ImageSink final : public qlt::PageSink {
public:
    // When keep is null each finished page is dropped, so only the painting is paid for.
    ImageSink(int dpi, std::vector<QImage> *keep) : m_dpi(dpi), m_keep(keep) {}
    // The name and the orientation are ignored: every page is a portrait A4 sheet at m_dpi.
    bool begin(const QString &, qlt::PageOrientation) override { return start(); }
    bool newPage() override
    {
        // The current page is closed and stored before the next one opens, so the one painter is
        // never active on two images at once.
        finish();
        return start();
    }
    bool end() override
    {
        // The last page is stored here, and end reports success whatever begin or newPage
        // returned.
        finish();
        return true;
    }
    // The page in progress is left out of m_keep.
    void abort() override { m_painter.end(); }
    QPainter &painter() override { return m_painter; }
    qlt::PrinterDpi dpi() const override { return {m_dpi, m_dpi}; }

private:
    bool start()
    {
        // An A4 sheet of 8.27 by 11.69 inches; at 300 dpi this is 2481 by 3507 pixels.
        m_page = QImage(qRound(8.27 * m_dpi), qRound(11.69 * m_dpi), QImage::Format_RGB32);
        // A new QImage's pixels are not initialised, so the page is cleared to white before
        // anything is painted on it.
        m_page.fill(Qt::white);
        // A painter that cannot begin on the image makes begin or newPage return false.
        return m_painter.begin(&m_page);
    }
    void finish()
    {
        m_painter.end();
        if (m_keep)
            m_keep->push_back(m_page);
    }
    int m_dpi;
    std::vector<QImage> *m_keep;
    QImage m_page;
    QPainter m_painter;
};

// Printer stub for qlt::setPrinter: a non-empty pdf path selects the PDF sink, and otherwise pages
// go to ImageSink and are kept in images if that is set.
class BenchPrinter final : public qlt::Printer {
public:
    QString pdf;
    std::vector<QImage> *images = nullptr;
    int resolution = 300;
    bool present() override { return true; }
    QString currentName() override { return QStringLiteral("bench"); }
    std::optional<qlt::PrinterDpi> currentPrinterDpi() override { return qlt::PrinterDpi{resolution, resolution}; }
    bool setup(QWidget *, const QString &) override { return false; }
    std::unique_ptr<qlt::PageSink> pageSink() override
    {
        if (!pdf.isEmpty())
            return qlt::pdfPageSink(pdf, resolution);
        return std::make_unique<ImageSink>(resolution, images);
    }
};

// Mean seconds per call, filled by aika and read by the counters and by main.
std::map<std::string, double> g_ajat; // seconds per operation
// Only BM_PaintImagesFloor sets this, so the pages/s of BM_PrintPdf depends on the floor having
// run first.
int g_sivuja = 0;

using qlt::bench::sana;
constexpr std::u16string_view kKirjaimet = u"abcdefghijklmnopqrstuvwxyzäöå";

// The fixed seed gives the same collection on every run, built into the cleared global
// korttilista.
void tee_kokoelma(int kortteja)
{
    std::mt19937 rng(14);
    tyhjenna_lista();
    for (int i = 1; i <= kortteja; ++i) {
        auto k = std::make_unique<TKortti>();
        // Names of 6 to 35 letters.
        k->nimi = sana(rng, 6 + int(rng() % 30), kKirjaimet);
        // Integer division groups the cards by tape: i = 1 and 2 give tape 1, i = 3, 4 and 5 give
        // tape 2, and i = 6 gives tape 3.
        k->kasetilla = QString::number(1 + i / 3);
        k->kesto = QString::number(80 + rng() % 60) + QStringLiteral(" min");
        // Every fourth card (i = 4, 8, …) is a DVD, and the rest are LP.
        k->formaatti = i % 4 ? QStringLiteral("LP") : QStringLiteral("DVD");
        k->luokitus = sana(rng, 5 + int(rng() % 10), kKirjaimet);
        k->aani = QStringLiteral("Hifi Stereo");
        // Every third card gets an IMDb code, for example "tt9" for i = 9.
        if (i % 3 == 0)
            k->imdb_koodi = QStringLiteral("tt") + QString::number(i);
        // Every fifth card refers to a cover image under data\temp, the folder main creates in the
        // program home.
        if (i % 5 == 0)
            k->kansikuva = QStringLiteral("data\\temp\\%1.jpg").arg(i);
        korttilista.add(std::move(k));
    }
}

// Times each iteration with steady_clock and reports it through SetIterationTime, which needs
// UseManualTime, then stores the mean, not the minimum, under nimi.
template <class F>
void aika(benchmark::State &state, const std::string &nimi, F f)
{
    double yhteensa = 0;
    int kerrat = 0;
    for (auto _ : state) {
        const auto alku = std::chrono::steady_clock::now();
        f();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - alku).count();
        state.SetIterationTime(s);
        yhteensa += s;
        ++kerrat;
    }
    g_ajat[nimi] = yhteensa / kerrat;
}

void BM_PrintPdf(benchmark::State &state)
{
    // The PDF is written into a temporary folder that is removed when the benchmark ends; each
    // iteration overwrites the same file.
    QTemporaryDir dir;
    BenchPrinter p;
    p.pdf = dir.filePath(QStringLiteral("list.pdf"));
    // The printer is local, so it is installed only around the timed calls and cleared before it
    // goes out of scope.
    qlt::setPrinter(&p);
    aika(state, "pdf", [] { tulosta_lista(); });
    qlt::setPrinter(nullptr);
    state.counters["pages/s"] = benchmark::Counter(g_sivuja / g_ajat["pdf"]);
}

// The floor: the same texts at the same places in the same font, painted on
// one page image after another.
void BM_PaintImagesFloor(benchmark::State &state)
{
    // Rows are built and paginated outside the timing, from card index 1 up.
    QStringList rivit;
    for (qsizetype i = 1; i < korttilista.count(); ++i)
        rivit << listarivi(int(i));
    // The placeholder header, column and footer texts take space on each page like real ones, and
    // the number of pages they produce becomes g_sivuja.
    const auto sivut = sivuta_lista(rivit, {QStringLiteral("Header"), QStringLiteral("Columns"),
                                            QStringLiteral("Footer 1"), QStringLiteral("Footer 2")});
    g_sivuja = int(sivut.size());
    const QFont fontti = listafontti();
    // drawText places text by its baseline, so the font ascent is added to each y, which the line
    // is placed by its top.
    const double nousu = QFontMetricsF(fontti).ascent();
    aika(state, "floor", [&] {
        // A null keep drops the pages, so the floor does not pay for storing the images.
        ImageSink sink(300, nullptr);
        sink.begin({}, qlt::PageOrientation::Portrait);
        for (size_t s = 0; s < sivut.size(); ++s) {
            if (s > 0)
                sink.newPage();
            QPainter &p = sink.painter();
            p.setFont(fontti);
            for (const TTulosteTeksti &t : sivut[s])
                p.drawText(QPointF(t.x, t.y + nousu), t.teksti);
        }
        sink.end();
    });
    state.counters["pages/s"] = benchmark::Counter(g_sivuja / g_ajat["floor"]);
}

void BM_Statistics(benchmark::State &state)
{
    aika(state, "statistics", [] { benchmark::DoNotOptimize(laske_tilastot(korttilista)); });
}

// The floor is registered first so that g_sivuja is set before BM_PrintPdf computes its pages per
// second.
BENCHMARK(BM_PaintImagesFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PrintPdf)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Statistics)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(0.5);

int tallenna_png(const QString &png, const QString &kokoelma)
{
    // The given collection replaces the generated one, and its path becomes the current database
    // file.
    lue_tiedosto(kokoelma, false, false, korttilista);
    tietokanta_tiedosto = kokoelma;
    std::vector<QImage> sivut;
    BenchPrinter p;
    // Pages at 150 dpi are kept in sivut, not written to a PDF.
    p.resolution = 150;
    p.images = &sivut;
    qlt::setPrinter(&p);
    tulosta_lista();
    qlt::setPrinter(nullptr);
    // QImage::save picks the format from the file suffix, and an empty result or a failed save
    // ends with exit code 1.
    if (sivut.empty() || !sivut.front().save(png)) {
        std::fprintf(stderr, "could not render the list\n");
        return 1;
    }
    std::printf("%s: %d page(s), page 1 %dx%d\n", qPrintable(png), int(sivut.size()), sivut.front().width(),
                sivut.front().height());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // A platform set by the user wins; otherwise offscreen lets the run go ahead without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qlt::bench::SilentUi ui;
    qlt::setUi(&ui);
    // The program home is a temporary folder, removed when main returns, with data/temp made
    // inside it.
    QTemporaryDir koti;
    QDir().mkpath(koti.path() + QStringLiteral("/data/temp"));
    qlt::setProgramHome(koti.path());
    // The language file is looked up relative to the executable, and a failed load is only
    // reported before the run goes on.
    const QString kieli_tiedosto = QCoreApplication::applicationDirPath() + QStringLiteral("/../stage/data/lang/English.lang");
    try {
        kieli.lataa(kieli_tiedosto);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "no language texts (%s)\n", e.what());
    }
    if (argc == 4 && QByteArray(argv[1]) == "--png") {
        // Both paths are resolved against the starting folder before the working folder becomes
        // the temporary home.
        const QString png = QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[2]));
        const QString kokoelma = QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[3]));
        QDir::setCurrent(koti.path());
        return tallenna_png(png, kokoelma);
    }
    QDir::setCurrent(koti.path());
    tietokanta_tiedosto = QStringLiteral("bench.qlt");
    // The collection is built once, outside every timing, and is shared by all three benchmarks.
    tee_kokoelma(20000);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\n20,000 cards, %d pages:\n", g_sivuja);
    // The ratio needs both runs, for example when a filter skipped one of them; a 0.6 s PDF
    // against a 0.2 s floor prints 3.00x.
    if (g_ajat.count("pdf") && g_ajat.count("floor"))
        std::printf("  PDF %.1f pages/s, images %.1f pages/s: ratio %.2fx (target 3x)\n", g_sivuja / g_ajat["pdf"],
                    g_sivuja / g_ajat["floor"], g_ajat["pdf"] / g_ajat["floor"]);
    if (g_ajat.count("statistics"))
        std::printf("  statistics %.3f ms (target 10 ms)\n", g_ajat["statistics"] * 1000.0);
    return 0;
}
