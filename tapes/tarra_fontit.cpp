/*
 * Builds label fonts and caches them by face, cell height and boldness. tarran_fontti searches for
 * the pixel size whose ascent plus descent comes closest to the asked cell height. Adding the
 * vertical font clears the cache, because font families resolve differently once it is present.
 */
#include "tapes/tarra_fontit.h"

#include "platform/font_files.h"
#include "platform/printer.h"
#include "platform/program_home.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>

namespace {

bool pystyfontti_lisatty = false;

struct Avain {
    QString kasvo;
    int korkeus;
    bool lihava;
    bool operator==(const Avain &) const = default;
};

// Hash for Avain, so that it can key the QHash.
size_t qHash(const Avain &a, size_t seed = 0)
{
    return qHashMulti(seed, a.kasvo, a.korkeus, a.lihava);
}

QHash<Avain, QFont> &fonttivarasto()
{
    static QHash<Avain, QFont> v;
    return v;
}

QFont perusfontti(const QString &kasvo, bool lihava, int pikselit)
{
    QFont f(qlt::printFontFamily(kasvo));
    f.setBold(lihava);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    // The pixel size is at least 1, whatever size is asked for.
    f.setPixelSize(std::max(1, pikselit));
    return f;
}

int solu(const QFont &f)
{
    const QFontMetrics m(f);
    return m.ascent() + m.descent();
}

} // namespace

QFont tarran_fontti(const QString &kasvo, int solun_korkeus, bool lihava)
{
    const Avain avain{kasvo, solun_korkeus, lihava};
    auto &varasto = fonttivarasto();
    if (auto it = varasto.constFind(avain); it != varasto.constEnd())
        return *it;

    // The cell grows with the pixel size; start from the proportion at a
    // large size and settle on the size whose cell is the height asked for.
    const QFontMetricsF suuri(perusfontti(kasvo, lihava, 1000));
    // Cell-to-pixel ratio measured at 1000 px. With a ratio of 1.15 and height 145, p =
    // round(126.1) = 126. The loop then tries 125, 127, 124, 128, 123 and 129, stops once a size
    // is exact, and keeps the first of equally close sizes.
    const double suhde = (suuri.ascent() + suuri.descent()) / 1000.0;
    int p = std::max(1, int(std::lround(solun_korkeus / (suhde > 0 ? suhde : 1.0))));
    int paras = p;
    int ero = std::abs(solu(perusfontti(kasvo, lihava, p)) - solun_korkeus);
    for (int d = 1; d <= 3 && ero > 0; ++d) {
        for (int q : {p - d, p + d}) {
            if (q < 1)
                continue;
            const int e = std::abs(solu(perusfontti(kasvo, lihava, q)) - solun_korkeus);
            if (e < ero) {
                ero = e;
                paras = q;
            }
        }
    }
    const QFont f = perusfontti(kasvo, lihava, paras);
    varasto.insert(avain, f);
    return f;
}

int tarran_tekstin_leveys(const QString &teksti, const QString &kasvo, int solun_korkeus, bool lihava)
{
    return QFontMetrics(tarran_fontti(kasvo, solun_korkeus, lihava)).horizontalAdvance(teksti);
}

bool lisaa_pystyfontti()
{
    if (!pystyfontti_lisatty) {
        // Only a successful add is remembered, so a failed add is tried again on the next call.
        pystyfontti_lisatty = qlt::fontFiles().addApplicationFont(qlt::homePath(QStringLiteral("data/VERTFONT.TTF"))) >= 0;
        // Until now its face stood in for another family.
        if (pystyfontti_lisatty)
            unohda_tarrafontit();
    }
    return pystyfontti_lisatty;
}

void unohda_tarrafontit()
{
    fonttivarasto().clear();
}

void unohda_pystyfontti()
{
    // The cache is cleared too, so no font built while the vertical font counted as added stays in
    // use.
    pystyfontti_lisatty = false;
    unohda_tarrafontit();
}
