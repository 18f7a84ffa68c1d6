// Opening a collection and showing its card list (what F2 shows) at 5,000,
// 20,000, 80,000 and 160,000 cards of ordinary movie data, and at 20,000
// cards that hold only a name, each in a fresh child process of its own so
// that its peak memory is that size's alone.
//
// The child opens the collection with the program's own reader and builds
// the list window as F2 does (rebuild, big layout, shown and painted once),
// then builds the list once more as a later F2 does. It reports the CPU time
// of each step (the process CPU clock, not the wall clock: the machine may be
// busy with other work) and its peak RSS and heap in use before opening (the
// same window over an empty collection) and after. The floor, also in a
// fresh child, inflates the collection's text member into a new buffer and
// finds its line ends. Each size runs --runs times (3), the sizes
// interleaved, and the table shows medians with the machine's load.
#include "bench/bench_support.h"
#include "core/database_code.h"
#include "core/lang_code.h"
#include "core/tiedostonkasittely.h"
#include "main/lista.h"
#include "platform/interaction.h"
#include "platform/program_home.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <malloc.h>
#include <map>
#include <random>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>
#include <zlib.h>

namespace {

long huippu_kt()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_maxrss;
}

double prosessin_cpu()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) * 1e-6;
}

// Heap in use: small blocks and the ones malloc mapped apart.
double keko()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd);
}

QString kuorma()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(u' ', 0, 2);
}

// F2: the list rebuilt, the big layout, the window shown and painted.
void nayta_lista(TLista_Form &lista)
{
    lista.tee_lista();
    lista.iso_lista();
    lista.show();
    QApplication::processEvents();
    lista.ListaGrid->viewport()->repaint();
}

// Child: opens the collection and shows its list. Prints one line:
// cards open_s list_s relist_s rss_before_kb rss_after_kb heap_before heap_after process_cpu_s
int avaa(const QString &tiedosto)
{
    QTemporaryDir koti;
    qlt::bench::valmistele_koti(koti);
    TLista_Form lista;
    Lista_Form = &lista;
    nayta_lista(lista);
    lista.hide();
    QApplication::processEvents();

    const long rss0 = huippu_kt();
    const double keko0 = keko();
    const double t0 = qlt::bench::cpu_sekunnit();
    lue_tiedosto(tiedosto, false, false, korttilista);
    const double t1 = qlt::bench::cpu_sekunnit();
    nayta_lista(lista);
    const double t2 = qlt::bench::cpu_sekunnit();
    const long rss1 = huippu_kt();
    const double keko1 = keko();
    lista.hide();
    QApplication::processEvents();
    const double t3 = qlt::bench::cpu_sekunnit();
    nayta_lista(lista);
    const double t4 = qlt::bench::cpu_sekunnit();
    std::printf("%lld %.6f %.6f %.6f %ld %ld %.0f %.0f %.6f\n", static_cast<long long>(lista.RowCount() - 1), t1 - t0,
                t2 - t1, t4 - t3, rss0, rss1, keko0, keko1, prosessin_cpu());
    Lista_Form = nullptr;
    return 0;
}

// Child: the floor over the deflated text member. Prints its CPU seconds.
int lattia(const QString &pakattu_tiedosto, qsizetype koko)
{
    QFile f(pakattu_tiedosto);
    if (!f.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray pakattu = f.readAll();
    const double t0 = qlt::bench::cpu_sekunnit();
    const size_t rivit = qlt::bench::pura_ja_laske_rivit(pakattu, koko);
    const double t1 = qlt::bench::cpu_sekunnit();
    std::printf("%.6f %zu\n", t1 - t0, rivit);
    return 0;
}

struct Koko {
    QString nimi;      // shown in the table
    int kortteja = 0;
    bool vain_nimi = false;
    QString tiedosto;  // the saved collection
    QString pakattu;   // its text member deflated
    qsizetype tekstin_koko = 0;
};

struct Ajo {
    double avaus = 0, lista = 0, uusi_lista = 0, lattia = 0, prosessi = 0;
    double rss0 = 0, rss1 = 0, keko0 = 0, keko1 = 0;
    QString kuorma;
};

void kirjoita(Koko &koko)
{
    std::mt19937 rng(20261214u + unsigned(koko.kortteja));
    tyhjenna_lista();
    for (int i = 1; i <= koko.kortteja; ++i) {
        TKortti &k = korttilista.add(std::make_unique<TKortti>());
        if (koko.vain_nimi)
            k.nimi = qlt::bench::lause(rng, 1 + int(rng() % 4));
        else
            qlt::bench::tavallinen_kortti(k, i, rng);
    }
    tallenna_tiedosto(koko.tiedosto, korttilista, false);
    const QByteArray teksti = kokoelman_teksti(korttilista);
    koko.tekstin_koko = teksti.size();
    uLongf pituus = compressBound(uLong(teksti.size()));
    QByteArray pakattu(qsizetype(pituus), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef *>(pakattu.data()), &pituus, reinterpret_cast<const Bytef *>(teksti.constData()),
              uLong(teksti.size()), 9);
    pakattu.resize(qsizetype(pituus));
    QFile f(koko.pakattu);
    f.open(QIODevice::WriteOnly);
    f.write(pakattu);
    tyhjenna_lista();
    malloc_trim(0);
}

QStringList aja_lapsi(const QStringList &argumentit)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), argumentit);
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "child %s failed\n", qPrintable(argumentit.join(u' ')));
        return {};
    }
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed().split(u' ');
}

double mediaani(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

std::vector<Koko> koot(const QString &kansio)
{
    std::vector<Koko> v;
    const auto lisaa = [&](const QString &nimi, int kortteja, bool vain_nimi) {
        Koko k;
        k.nimi = nimi;
        k.kortteja = kortteja;
        k.vain_nimi = vain_nimi;
        const QString pohja = kansio + QStringLiteral("/%1_%2").arg(kortteja).arg(vain_nimi ? "name" : "full");
        k.tiedosto = pohja + QStringLiteral(".qlt");
        k.pakattu = pohja + QStringLiteral(".z");
        v.push_back(k);
    };
    for (int n : {5000, 20000, 80000, 160000})
        lisaa(QString::number(n), n, false);
    lisaa(QStringLiteral("20000 name only"), 20000, true);
    return v;
}

// Child: writes every collection and its deflated text into kansio and
// prints the text sizes. Apart from the parent, whose peak memory every child
// would otherwise inherit as its own ru_maxrss.
int kirjoita_kaikki(const QString &kansio)
{
    QTemporaryDir koti;
    qlt::bench::valmistele_koti(koti);
    for (Koko &k : koot(kansio)) {
        kirjoita(k);
        std::printf("%lld ", static_cast<long long>(k.tekstin_koko));
        std::fprintf(stderr, "wrote %s: %lld bytes of text\n", qPrintable(k.nimi),
                     static_cast<long long>(k.tekstin_koko));
    }
    std::printf("\n");
    return 0;
}

int vanhempi(int toistot)
{
    QTemporaryDir kansio;
    std::vector<Koko> koot = ::koot(kansio.path());
    const QStringList koot_teksti = aja_lapsi({QStringLiteral("--write"), kansio.path()});
    if (koot_teksti.size() != qsizetype(koot.size()))
        return 1;
    for (size_t i = 0; i < koot.size(); ++i)
        koot[i].tekstin_koko = koot_teksti[qsizetype(i)].toLongLong();

    std::map<QString, std::vector<Ajo>> ajot;
    for (int t = 0; t < toistot; ++t)
        for (const Koko &k : koot) {
            Ajo a;
            a.kuorma = kuorma();
            const QStringList r = aja_lapsi({QStringLiteral("--open"), k.tiedosto});
            const QStringList l =
                aja_lapsi({QStringLiteral("--floor"), k.pakattu, QString::number(k.tekstin_koko)});
            if (r.size() < 9 || l.size() < 1)
                return 1;
            if (r[0].toInt() != k.kortteja) {
                std::fprintf(stderr, "%s: the list showed %s rows\n", qPrintable(k.nimi), qPrintable(r[0]));
                return 1;
            }
            a.avaus = r[1].toDouble();
            a.lista = r[2].toDouble();
            a.uusi_lista = r[3].toDouble();
            a.rss0 = r[4].toDouble();
            a.rss1 = r[5].toDouble();
            a.keko0 = r[6].toDouble();
            a.keko1 = r[7].toDouble();
            a.prosessi = r[8].toDouble();
            a.lattia = l[0].toDouble();
            std::fprintf(stderr, "run %d %-16s open %.3f s list %.3f s floor %.3f s load %s\n", t + 1,
                         qPrintable(k.nimi), a.avaus, a.lista, a.lattia, qPrintable(a.kuorma));
            ajot[k.nimi].push_back(a);
        }

    std::printf("\nOpening a collection and showing its card list, medians of %d runs (%u cores), CPU time:\n", toistot,
                std::thread::hardware_concurrency());
    std::printf("%-16s %8s %8s %8s %8s %7s %8s %7s %7s %8s %8s %9s %9s  %s\n", "cards", "open s", "list s", "total s",
                "us/card", "growth", "floor s", "ratio", "relist", "proc s", "peak MB", "RSS B/c", "heap B/c",
                "load (1 5 15 min) per run");
    double us_5000 = 0;
    for (const Koko &k : koot) {
        const auto &v = ajot[k.nimi];
        auto m = [&](auto f) {
            std::vector<double> x;
            for (const Ajo &a : v)
                x.push_back(f(a));
            return mediaani(x);
        };
        const double avaus = m([](const Ajo &a) { return a.avaus; });
        const double lista = m([](const Ajo &a) { return a.lista; });
        const double yhteensa = m([](const Ajo &a) { return a.avaus + a.lista; });
        const double lattia = m([](const Ajo &a) { return a.lattia; });
        const double suhde = m([](const Ajo &a) { return a.lattia > 0 ? (a.avaus + a.lista) / a.lattia : 0.0; });
        const double uusi = m([](const Ajo &a) { return a.uusi_lista; });
        const double prosessi = m([](const Ajo &a) { return a.prosessi; });
        const double huippu = m([](const Ajo &a) { return a.rss1 / 1024.0; });
        const double rss_kortti = m([&](const Ajo &a) { return (a.rss1 - a.rss0) * 1024.0 / k.kortteja; });
        const double keko_kortti = m([&](const Ajo &a) { return (a.keko1 - a.keko0) / k.kortteja; });
        const double us = yhteensa * 1e6 / k.kortteja;
        if (k.kortteja == 5000 && !k.vain_nimi)
            us_5000 = us;
        QStringList kuormat;
        for (const Ajo &a : v)
            kuormat << a.kuorma;
        const QString kasvu = (us_5000 > 0 && !k.vain_nimi)
                                  ? QStringLiteral("%1%").arg((us / us_5000 - 1) * 100, 0, 'f', 0)
                                  : QStringLiteral("-");
        std::printf("%-16s %8.3f %8.3f %8.3f %8.2f %7s %8.3f %6.2fx %7.1f %8.3f %8.1f %9.0f %9.0f  %s\n",
                    qPrintable(k.nimi), avaus, lista, yhteensa, us, qPrintable(kasvu), lattia, suhde, uusi * 1e3,
                    prosessi, huippu, rss_kortti, keko_kortti, qPrintable(kuormat.join(QStringLiteral(" | "))));
    }
    std::printf("(open: reading the file; list: F2's list built, shown and painted; relist: a second F2, ms; growth: "
                "CPU per card against 5,000; ratio: open+list against the floor; RSS and heap per card: after the "
                "list against the same child before opening)\n");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::string tila = argc > 1 ? argv[1] : "";
    if (tila == "--floor" && argc > 3) {
        QCoreApplication app(argc, argv);
        return lattia(QString::fromLocal8Bit(argv[2]), qsizetype(std::atoll(argv[3])));
    }
    qlt::bench::SilentUi ui;
    qlt::setUi(&ui);
    if (tila == "--write" && argc > 2) {
        QCoreApplication app(argc, argv);
        return kirjoita_kaikki(QString::fromLocal8Bit(argv[2]));
    }
    if (tila == "--open" && argc > 2) {
        QApplication app(argc, argv);
        return avaa(QString::fromLocal8Bit(argv[2]));
    }
    int toistot = 3;
    if (tila == "--runs" && argc > 2)
        toistot = std::max(1, std::atoi(argv[2]));
    QCoreApplication app(argc, argv);
    return vanhempi(toistot);
}
