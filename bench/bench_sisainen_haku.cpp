// Looking a name up in a generated shared movie database of 50,000 titles:
// - each kind of look-up through the name index against the floor, a plain
//   scan of the same upper-cased names with one containment test each;
// - building the index against reading "dbase.qlt" into tietokanta.
// Each figure is the fastest of several runs; the ratios come at the end.
#include "bench/bench_support.h"
#include "core/database_code.h"
#include "core/lang_code.h"
#include "core/sisainen_haku.h"
#include "core/tiedostonkasittely.h"
#include "platform/ansi_case.h"
#include "platform/program_home.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>

namespace {

constexpr int kNimia = 50000;
// Results go here so that the compiler keeps the work that makes them.
size_t g_nielu = 0;

double nopein(int kertoja, const std::function<void()> &f)
{
    double paras = 1e9;
    for (int i = 0; i < kertoja; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        paras = std::min(paras, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return paras;
}

QString sana(std::mt19937 &rng)
{
    QString s = qlt::bench::sana(rng, 3 + int(rng() % 7), u"abcdefghijklmnopqrstuvwxyzäö");
    s[0] = qlt::ansiUpper(s[0]);
    return s;
}

// Titles of one to five words from a vocabulary of 20,000, a common word
// now and then, and a year in parentheses for some.
TOmaList tee_tietokanta()
{
    std::mt19937 rng(18);
    QStringList sanasto;
    for (int i = 0; i < 20000; ++i)
        sanasto << sana(rng);
    TOmaList l;
    l.add(luo_nollakortti());
    for (int i = 0; i < kNimia; ++i) {
        QStringList sanat;
        if (rng() % 4 == 0)
            sanat << QStringLiteral("The");
        const int n = 1 + int(rng() % 4);
        for (int j = 0; j < n; ++j)
            sanat << sanasto.at(int(rng() % unsigned(sanasto.size())));
        if (rng() % 5 == 0)
            sanat << QStringLiteral("of the") << sanasto.at(int(rng() % unsigned(sanasto.size())));
        auto k = std::make_unique<TKortti>();
        k->nimi = sanat.join(u' ');
        if (rng() % 3 == 0)
            k->nimi += QStringLiteral(" (%1)").arg(1930 + int(rng() % 90));
        k->vuosi = QString::number(1930 + rng() % 90);
        k->ohjaaja = sanasto.at(int(rng() % 20000)) + u' ' + sanasto.at(int(rng() % 20000));
        k->kesto = QStringLiteral("%1 min").arg(70 + rng() % 90);
        l.add(std::move(k));
    }
    return l;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qlt::bench::SilentUi ui;
    qlt::setUi(&ui);
    QTemporaryDir koti;
    qlt::setProgramHome(koti.path());
    QDir::setCurrent(koti.path());

    {
        TOmaList l = tee_tietokanta();
        tallenna_tiedosto(QStringLiteral("dbase.qlt"), l, false);
    }
    const double lataus = nopein(3, [] {
        tietokanta.clear();
        lue_sisainen_tietokanta();
    });
    std::printf("tietokanta: %lld cards, dbase.qlt %lld bytes\n", static_cast<long long>(tietokanta.count() - 1),
                static_cast<long long>(QFile(QStringLiteral("dbase.qlt")).size()));
    const double rakennus = nopein(3, [] { g_nielu += size_t(TNimihakemisto(tietokanta).kortteja()); });
    const TNimihakemisto hakemisto(tietokanta);

    std::vector<QString> isot;
    for (qsizetype i = 1; i < tietokanta.count(); ++i)
        isot.push_back(qlt::ansiUpperCase(tietokanta[i].nimi));
    auto lattia = [&isot](const QString &nimi) {
        const QString iso = qlt::ansiUpperCase(nimi);
        size_t osumia = 0;
        for (const QString &n : isot)
            osumia += n.contains(iso) ? 1 : 0;
        g_nielu += osumia;
    };

    // A word that occurs in one title only.
    QString harvinainen;
    {
        const QStringList sanat = tietokanta[kNimia / 2].nimi.split(u' ');
        for (const QString &s : sanat) {
            size_t n = 0;
            for (const QString &i : isot)
                n += i.contains(qlt::ansiUpperCase(s)) ? 1 : 0;
            if (n == 1 && s.size() >= 5)
                harvinainen = s;
        }
        if (harvinainen.isEmpty())
            harvinainen = sanat.last();
    }
    const struct {
        const char *nimi;
        QString haku;
    } haut[] = {
        {"exact title", tietokanta[kNimia / 3].nimi},
        {"rare word", harvinainen},
        {"several words", tietokanta[kNimia / 4].nimi.section(u' ', 0, 1) + QStringLiteral(" x")},
        {"no match", QStringLiteral("Qxzwvj Kkqq")},
        {"common word", QStringLiteral("the")},
    };
    std::printf("\nLook-ups over %d titles (index / plain scan):\n", kNimia);
    for (const auto &h : haut) {
        const double indeksi = nopein(20, [&] {
            const THakutulos t = hakemisto.hae(h.haku);
            g_nielu += t.tarkat.size() + t.sanat.size();
        });
        const double skannaus = nopein(20, [&] { lattia(h.haku); });
        const THakutulos t = hakemisto.hae(h.haku);
        std::printf("  %-14s %-34s %6zu found  %8.3f ms vs %8.3f ms  %6.1fx faster\n", h.nimi,
                    ('"' + h.haku.toStdString() + '"').c_str(), t.sanat.size(), indeksi * 1e3, skannaus * 1e3,
                    skannaus / indeksi);
    }
    std::printf("\nIndex build %.1f ms vs reading dbase.qlt %.1f ms: %.1f%% more\n", rakennus * 1e3, lataus * 1e3,
                100.0 * rakennus / lataus);
    tietokanta.clear();
    qlt::setUi(nullptr);
    return g_nielu == 0 ? 1 : 0;
}
