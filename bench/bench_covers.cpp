// Covers in the main window: decoding and smoothing a cover against a plain
// QImage::load of the same file, and the time from the cover timer to a
// packed cover on screen in a collection of 20,000 cards.
#include "core/asetukset_form_code.h"
#include "core/database_code.h"
#include "core/kuvatiedosto.h"
#include "core/lang_code.h"
#include "core/tiedostonkasittely.h"
#include "main/main_form_code.h"
#include "platform/interaction.h"
#include "platform/program_home.h"
#include "bench/bench_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>

namespace {

using qlt::bench::SilentUi;

// Seconds keyed by measurement name; main prints the "decode+smooth" to "qimage" ratio, and prints
// "packed-first" and "packed" as milliseconds.
std::map<std::string, double> g_ajat;

// A cover-like picture: a gradient with some grain, about 30 KB as JPEG.
QString tee_kansi(const QString &path)
{
    QImage image(300, 430, QImage::Format_RGB888);
    // The seed is fixed, so every call writes the same picture and both decode benchmarks read
    // identical bytes.
    std::mt19937 rng(7);
    // Noise of 0 to 23 is added before the modulo, so channels wrap: at x = 299 with noise 23 the
    // red value is 322 % 256 = 66.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor((x + int(rng() % 24)) % 256, (y / 2 + int(rng() % 24)) % 256, (x ^ y) % 256));
    image.save(path, "JPG", 70);
    return path;
}

template <class F>
void mittaa(benchmark::State &state, const std::string &nimi, F &&f)
{
    qlt::bench::mittaa(state, g_ajat, nimi, std::forward<F>(f));
}

void BM_QImageLoad(benchmark::State &state)
{
    const QString kansi = tee_kansi(qlt::homePath(QStringLiteral("kansi.jpg")));
    mittaa(state, "qimage", [&] {
        QImage image;
        image.load(kansi);
        // Using the pixel pointer keeps the decode from being optimised away.
        benchmark::DoNotOptimize(image.constBits());
    });
}

void BM_DecodeAndSmooth(benchmark::State &state)
{
    const QString kansi = tee_kansi(qlt::homePath(QStringLiteral("kansi.jpg")));
    mittaa(state, "decode+smooth", [&] {
        QImage image = lue_kuvatiedosto(kansi);
        pehmenna_kuva(image);
        benchmark::DoNotOptimize(image.constBits());
    });
}

// The cover timer's handler until the picture is in the box, for a card whose
// cover is only in the open collection's archive.
void BM_PackedCoverShown(benchmark::State &state)
{
    const int n = 20000;
    TMain_form form; // it starts with an empty card list
    tyhjenna_lista();
    // The folder must exist before the per-card covers are written into it.
    QDir().mkpath(qlt::homePath(QStringLiteral("data/temp")));
    const QString kansi = tee_kansi(qlt::homePath(QStringLiteral("kansi.jpg")));
    QFile lahde(kansi);
    lahde.open(QIODevice::ReadOnly);
    const QByteArray tavut = lahde.readAll();
    for (int i = 1; i <= n; ++i) {
        TKortti &k = korttilista.add(std::make_unique<TKortti>());
        k.nimi = QStringLiteral("Movie %1").arg(i);
        k.kasetilla = QString::number(i);
        // Names start at 10000001, so card 5 refers to data\temp\10000005.jpg, the same file
        // written under the home folder below.
        k.kansikuva = QStringLiteral("data\\temp\\%1.jpg").arg(10000000 + i);
        QByteArray oma = tavut;
        // char(i) keeps only the low byte of i; a JPEG ends with its two-byte end marker, so this
        // alters the byte just before it.
        oma[oma.size() - 3] = char(i); // every cover its own bytes
        QFile f(qlt::homePath(QStringLiteral("data/temp/%1.jpg").arg(10000000 + i)));
        f.open(QIODevice::WriteOnly);
        f.write(oma);
    }
    const QString tiedosto = qlt::homePath(QStringLiteral("kannet.qlt"));
    // The collection is saved while the covers are still in data/temp, before they are removed.
    tallenna_tiedosto(tiedosto, korttilista, false);
    tietokanta_tiedosto = tiedosto;
    poista_tilapaiset_kannet();

    form.valitse_nakyma(3);
    form.show();
    form.aseta_nakyma(false);
    asetukset_form().avaa_kannet_heti.set(false);
    asetukset_form().smoothen_cover.set(true);
    int kortti = 1;
    bool ensimmainen = true;
    double eka = 0;
    // This is the baseline, so the check after the loop counts only covers unpacked during the
    // loop.
    const int ennen = form.kansia_purettu;
    for (auto _ : state) {
        nykyinen_kortti = kortti;
        // nykyinen_kortti gets the value from before this step, so the first card shown is 1. With
        // n = 20000 the step adds 998: 1, 999, 1997, … 19961; then 20959 exceeds n and resets to
        // 1.
        kortti = kortti % n + 1 + 997 % n;
        if (kortti > n)
            kortti = 1;
        const auto alku = std::chrono::steady_clock::now();
        form.nayta_kansikuva();
        // The handler finishes through the event loop; each pass processes events for at most 1 ms
        // until the cover is no longer pending.
        while (form.kansi_kesken())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const std::chrono::duration<double> kesto = std::chrono::steady_clock::now() - alku;
        state.SetIterationTime(kesto.count());
        // The first show is kept apart because it opens and verifies the archive; later ones feed
        // the slowest time.
        if (ensimmainen)
            eka = kesto.count();
        else
            g_ajat["packed"] = std::max(g_ajat["packed"], kesto.count());
        ensimmainen = false;
    }
    g_ajat["packed-first"] = eka;
    // Each iteration must have raised the counter by exactly one.
    if (form.kansia_purettu - ennen != int(state.iterations()))
        state.SkipWithError("a cover was not shown");
}

BENCHMARK(BM_QImageLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DecodeAndSmooth)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PackedCoverShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char **argv)
{
    // This must be set before QApplication is built; the offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SilentUi ui;
    qlt::setUi(&ui);
    QTemporaryDir koti;
    qlt::bench::valmistele_koti(koti);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nCover decode + smoothing against QImage::load: %.2fx\n", g_ajat["decode+smooth"] / g_ajat["qimage"]);
    std::printf("Packed cover on 20,000 cards, timer to picture: first %.1f ms (opens and verifies the archive), "
                "slowest after it %.2f ms (one frame is 16.7 ms)\n",
                g_ajat["packed-first"] * 1000, g_ajat["packed"] * 1000);
    return 0;
}
