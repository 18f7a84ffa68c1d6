#include "tapes/tarrat_asettelu.h"

#include "core/database_code.h"
#include "core/main_form_text.h"
#include "tapes/tarra_fontit.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace {

const QString kNimikasvo = QStringLiteral("New Courier");
const QString kPaallyskasvo = QStringLiteral("Times new roman");

constexpr int kPaallysAlku = 1365;
constexpr int kPaallysLeveys = kPaallystarranLeveys - 135;

// Where a top label's line boxes may stand: below the templates' header band
// and clear of their bottom frame.
constexpr int kTekstiYla = 180;
constexpr int kTekstiAla = 1080;

// A side label's names stand between the rules along its top and bottom edge.
constexpr int kSivuYla = 10;
constexpr int kSivuAla = kSivutarranKorkeus - 10;
// ... and end as far short of its right edge, where the strip is cut.
constexpr int kNimienLeveys = kSivutarranLeveys - 10 - kNimienAlku;
// A name line is made smaller to fit the width down to a cell of 50 pixels,
// a 6-point line at 600 dpi and about the smallest print read without a
// glass; a line that does not fit even then is cut short with "…".
constexpr int kPieninNimirivi = 50;
const QString kErotin = QStringLiteral(", ");
const QString kKolmePistetta = QStringLiteral("\u2026");

// The largest x of [ala, yla) for which mahtuu holds, when it holds at ala
// and, once false, stays false for every larger x: found by halving.
template <class Mahtuu>
qint64 suurin_mahtuva(qint64 ala, qint64 yla, const Mahtuu &mahtuu)
{
    while (yla - ala > 1) {
        const qint64 keski = ala + (yla - ala) / 2;
        if (mahtuu(keski))
            ala = keski;
        else
            yla = keski;
    }
    return ala;
}

// The longest start of the name that, ended with "…", makes mahtuu true;
// "…" alone when none does.
QString lyhenna(const QString &nimi, const std::function<bool(const QString &)> &mahtuu)
{
    auto alku = [&](qsizetype k) {
        QString a = nimi.left(k);
        while (!a.isEmpty() && a.back().isSpace())
            a.chop(1);
        return a + kKolmePistetta;
    };
    return alku(suurin_mahtuva(0, nimi.size(), [&](qint64 k) { return mahtuu(alku(k)); }));
}

// The names of one line set at a cell height no larger than korkeus and no
// smaller than the least legible one (or korkeus, when that is smaller), the
// names of a pair sharing the width when they must be cut.
struct TNimirivi {
    QString teksti;
    int korkeus;
};
TNimirivi sovita_leveyteen(const QStringList &nimet, int korkeus, bool lihava, const TTekstinLeveys &leveys)
{
    auto leveys_h = [&](const QString &t, int h) { return leveys(t, kNimikasvo, h, lihava); };
    const QString rivi = nimet.join(kErotin);
    if (leveys_h(rivi, korkeus) <= kNimienLeveys)
        return {rivi, korkeus};
    const int pienin = std::min(korkeus, kPieninNimirivi);
    if (leveys_h(rivi, pienin) <= kNimienLeveys)
        return {rivi, int(suurin_mahtuva(pienin, korkeus, [&](qint64 h) { return leveys_h(rivi, int(h)) <= kNimienLeveys; }))};
    auto mahtuu = [&](const QString &t) { return leveys_h(t, pienin) <= kNimienLeveys; };
    if (nimet.size() == 1)
        return {lyhenna(nimet[0], mahtuu), pienin};
    // A pair: a name narrower than half the room keeps all of it, and the
    // other is cut to what is left; two wide names are cut to a half each.
    QString a = nimet[0];
    QString b = nimet[1];
    const int puolet = (kNimienLeveys - leveys_h(kErotin, pienin)) / 2;
    if (leveys_h(b, pienin) <= puolet) {
        a = lyhenna(a, [&](const QString &t) { return mahtuu(t + kErotin + b); });
    } else {
        if (leveys_h(a, pienin) > puolet)
            a = lyhenna(a, [&](const QString &t) { return leveys_h(t, pienin) <= puolet; });
        b = lyhenna(b, [&](const QString &t) { return mahtuu(a + kErotin + t); });
    }
    return {a + kErotin + b, pienin};
}

// The largest height, at most h, at which boxes centred on the places stay
// between yla and ala and do not overlap; 0 when none does.
int mahtuva_korkeus(const QList<int> &kesket, int h, int yla = kTekstiYla, int ala = kTekstiAla)
{
    for (qsizetype i = 1; i < kesket.size(); ++i)
        h = std::min(h, kesket[i] - kesket[i - 1]);
    // A box of height h stands from k - h div 2 to k + h - h div 2.
    for (int k : kesket)
        h = std::min({h, 2 * (k - yla) + 1, 2 * (ala - k)});
    return std::max(h, 0);
}

// n places spread evenly from yla to ala: the middle of each n-th part.
QList<int> tasaiset_paikat(int n, int yla, int ala)
{
    QList<int> kesket;
    for (int k = 0; k < n; ++k)
        kesket << yla + pyorista_osamaara(qint64(ala - yla) * (2 * k + 1), 2LL * n);
    return kesket;
}

} // namespace

int pyorista_osamaara(qint64 osoittaja, qint64 nimittaja)
{
    qint64 q = osoittaja / nimittaja;
    qint64 r = osoittaja % nimittaja;
    if (r < 0) {
        r += nimittaja;
        --q;
    }
    if (2 * r > nimittaja || (2 * r == nimittaja && (q % 2 != 0)))
        ++q;
    return int(q);
}

TRivinFontti aseta_tarran_fontti(const QString &rivi, int riveja, int korkeus)
{
    TRivinFontti f{korkeus, true};
    if (riveja == 3)
        f.korkeus = 145;
    if (rivi.size() > 50)
        f.korkeus = 116;
    if (rivi.size() > 60) {
        f.korkeus = 97;
        f.lihava = false;
    }
    return f;
}

TSivutarra sivutarran_asettelu(const QString &id, const QStringList &nimet, const QColor &id_vari,
                               const TTekstinLeveys &leveys)
{
    TSivutarra tarra;
    // The names of each line, one or a pair.
    QList<QStringList> rivit;
    for (const QString &nimi : nimet)
        rivit.append({nimi});
    int n = int(rivit.size());

    int h = 155;
    if (n == 4 || n == 6)
        h = 115;
    else if (n > 6)
        h = 80;

    if (n == 5 || n == 6) {
        rivit = {{nimet[0], nimet[1]}, {nimet[2], nimet[3]}, n == 5 ? QStringList{nimet[4]} : QStringList{nimet[4], nimet[5]}};
        n = 3;
    }
    tarra.liikaa_elokuvia = n > 6;

    // The lines at their places and heights.
    struct Rivi {
        QStringList nimet;
        TRivinFontti f;
        int keski;
    };
    QList<Rivi> sijoitus;
    QList<int> kesket;
    int suurin = 0;
    for (int q = 1; q <= n; ++q) {
        QStringList rivin_nimet = rivit[q - 1];
        QString rivi = rivin_nimet.join(kErotin);
        TRivinFontti f = aseta_tarran_fontti(rivi, n, h);
        int y = pyorista_osamaara(360LL * q, n);
        if (n == 1)
            y = 225;
        if (n == 2)
            y -= 40;
        if (n == 3)
            y -= 20;
        if (leveys(rivi, kNimikasvo, f.korkeus, f.lihava) > kSivutarranLeveys - kNimienAlku) {
            // Each name of a pair loses its own parentheses: cutting the
            // line at its first "(" would drop the second name with them.
            for (QString &nimi : rivin_nimet)
                nimi = poista_sulkeet(nimi);
            rivi = rivin_nimet.join(kErotin);
            f = aseta_tarran_fontti(rivi, n, h);
        }
        sijoitus.append({rivin_nimet, f, y});
        kesket << y;
        suurin = std::max(suurin, f.korkeus);
        if (n == 2)
            h = f.korkeus;
    }

    // Lines whose boxes would stand over each other or past the rules along
    // the label's edges (three lines 120 apart at 145, more than six lines
    // at 80 but 360 / n apart) keep their places at a height that fits there,
    // or share the height between the rules evenly, whichever lets them stand
    // taller.
    bool mahtuu = true;
    for (qsizetype i = 0; i < sijoitus.size(); ++i) {
        const Rivi &r = sijoitus[i];
        const int yla = r.keski - r.f.korkeus / 2;
        const int ala = yla + r.f.korkeus;
        mahtuu = mahtuu && yla >= kSivuYla && ala <= kSivuAla;
        if (i > 0) {
            const Rivi &e = sijoitus[i - 1];
            mahtuu = mahtuu && e.keski - e.f.korkeus / 2 + e.f.korkeus <= yla;
        }
    }
    if (!mahtuu) {
        int raja = mahtuva_korkeus(kesket, suurin, kSivuYla, kSivuAla);
        const QList<int> tasan = tasaiset_paikat(n, kSivuYla, kSivuAla);
        const int raja_tasan = mahtuva_korkeus(tasan, suurin, kSivuYla, kSivuAla);
        if (raja_tasan > raja) {
            raja = raja_tasan;
            for (qsizetype i = 0; i < sijoitus.size(); ++i)
                sijoitus[i].keski = tasan[i];
        }
        for (Rivi &r : sijoitus)
            r.f.korkeus = std::max(1, std::min(r.f.korkeus, raja));
    }
    // A line wider than the label gets smaller where it stands, and cut short where that is not enough.
    for (const Rivi &r : sijoitus) {
        const TNimirivi sovitettu = sovita_leveyteen(r.nimet, r.f.korkeus, r.f.lihava, leveys);
        tarra.tekstit.append({sovitettu.teksti, kNimikasvo, sovitettu.korkeus, r.f.lihava,
                              QPoint(kNimienAlku, r.keski - sovitettu.korkeus / 2), Qt::black});
    }

    const qsizetype pituus = id.size();
    if (pituus >= 5) {
        tarra.id_ei_mahdu = true;
        return tarra;
    }
    for (qsizetype i = 1; i <= pituus; ++i) {
        int korkeus = 290;
        int y = 74;
        if (pituus == 2) {
            y = 168 - int(i - 1) * 155;
        } else if (pituus == 3) {
            korkeus = 210;
            y = 223 - int(i - 1) * 116;
        } else if (pituus == 4) {
            korkeus = 180;
            y = 270 - int(i - 1) * 93;
        }
        tarra.tekstit.append({id.mid(i - 1, 1), kPystyfontti, korkeus, false, QPoint(120, y), id_vari});
    }
    return tarra;
}

QStringList paallystarran_rivit(const QString &id, const TPaallystarranValinnat &valinnat,
                                const std::vector<size_t> &jarjestys)
{
    QStringList rivit;
    const qsizetype n = jarjestys.empty() ? korttilista.count() : qsizetype(jarjestys.size());
    for (qsizetype j = 0; j < n; ++j) {
        const qsizetype i = jarjestys.empty() ? j : qsizetype(jarjestys[size_t(j)]);
        if (i < 1 || i >= korttilista.count())
            continue;
        const TKortti &k = korttilista[i];
        if (k.kasetilla != id)
            continue;
        QString rivi = k.nimi;
        if (valinnat.add_alkupNimi && !k.alkup_nimi.isEmpty())
            rivi += QStringLiteral(" (") + k.alkup_nimi + QStringLiteral(")");
        if (valinnat.lisaa_nopeus)
            rivi += pienet_kirjaimet(QStringLiteral(" (") + k.formaatti + QStringLiteral(")"));
        rivit << rivi;
    }
    return rivit;
}

int paallystarran_rivin_korkeus(const QString &rivi, const TTekstinLeveys &leveys)
{
    // The width grows with the height, so the largest height that fits is
    // found by halving instead of by stepping down one at a time.
    auto mahtuu = [&](int h) { return leveys(rivi, kPaallyskasvo, h, true) <= kPaallysLeveys; };
    if (mahtuu(kPaallysAlku))
        return kPaallysAlku;
    if (!mahtuu(1))
        return 1;
    return int(suurin_mahtuva(1, kPaallysAlku, [&](qint64 h) { return mahtuu(int(h)); }));
}

TPaallystarra paallystarran_asettelu(const QStringList &rivit, bool keskita, const TTekstinLeveys &leveys,
                                     const std::function<void()> &askel)
{
    auto seuraava = [&] {
        if (askel)
            askel();
    };
    const int n = int(rivit.size());
    seuraava();
    seuraava();
    int m = kPaallysAlku;
    for (const QString &rivi : rivit) {
        seuraava();
        m = std::min(m, paallystarran_rivin_korkeus(rivi, leveys));
    }
    seuraava();
    if (n == 4)
        m = std::min(m, 160);
    else if (n == 5)
        m = std::min(m, 140);
    else if (n == 6)
        m = std::min(m, 120);
    else if (n > 6)
        m = std::min(m, 90);

    // The usual places: line k of n centred on 777 k / n + 35 n, a single line on 570.
    QList<int> kesket;
    for (int k = 1; k <= n; ++k)
        kesket << (n == 1 ? 570 : pyorista_osamaara(777LL * k, n) + 35 * n);
    int h = mahtuva_korkeus(kesket, m);
    if (n > 0 && h < m) {
        // The lines do not fit there at their height: spread them evenly over
        // the text area when that lets them stand taller.
        const QList<int> tasan = tasaiset_paikat(n, kTekstiYla, kTekstiAla);
        const int h_tasan = mahtuva_korkeus(tasan, m);
        if (h_tasan > h) {
            kesket = tasan;
            h = h_tasan;
        }
    }
    h = std::max(h, 1);

    TPaallystarra tarra;
    tarra.korkeus = h;
    for (int k = 0; k < n; ++k) {
        const QString &rivi = rivit[k];
        const int x = keskita ? kPaallystarranLeveys / 2 - leveys(rivi, kPaallyskasvo, h, true) / 2 : 67;
        tarra.tekstit.append({rivi, kPaallyskasvo, h, true, QPoint(x, kesket[k] - h / 2)});
    }
    seuraava();
    return tarra;
}

void piirra_tekstit(QImage &kuva, QPoint origin, const QList<TTarranTeksti> &tekstit)
{
    QPainter p(&kuva);
    p.setRenderHint(QPainter::TextAntialiasing);
    for (const TTarranTeksti &t : tekstit) {
        const QFont f = tarran_fontti(t.kasvo, t.korkeus, t.lihava);
        p.setFont(f);
        p.setPen(t.vari);
        p.drawText(origin + t.paikka + QPoint(0, QFontMetrics(f).ascent()), t.teksti);
    }
}
