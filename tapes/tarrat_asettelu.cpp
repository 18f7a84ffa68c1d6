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
    QStringList rivit = nimet;
    int n = int(rivit.size());

    int h = 155;
    if (n == 4 || n == 6)
        h = 115;
    else if (n > 6)
        h = 80;

    if (n == 5 || n == 6) {
        rivit = {nimet[0] + QStringLiteral(", ") + nimet[1], nimet[2] + QStringLiteral(", ") + nimet[3],
                 n == 5 ? nimet[4] : nimet[4] + QStringLiteral(", ") + nimet[5]};
        n = 3;
    }
    tarra.liikaa_elokuvia = n > 6;

    // The lines at their places and heights.
    struct Rivi {
        QString teksti;
        TRivinFontti f;
        int keski;
    };
    QList<Rivi> sijoitus;
    QList<int> kesket;
    int suurin = 0;
    for (int q = 1; q <= n; ++q) {
        QString rivi = rivit[q - 1];
        TRivinFontti f = aseta_tarran_fontti(rivi, n, h);
        int y = pyorista_osamaara(360LL * q, n);
        if (n == 1)
            y = 225;
        if (n == 2)
            y -= 40;
        if (n == 3)
            y -= 20;
        if (leveys(rivi, kNimikasvo, f.korkeus, f.lihava) > kSivutarranLeveys - kNimienAlku) {
            rivi = poista_sulkeet(rivi);
            f = aseta_tarran_fontti(rivi, n, h);
        }
        sijoitus.append({rivi, f, y});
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
    for (const Rivi &r : sijoitus)
        tarra.tekstit.append({r.teksti, kNimikasvo, r.f.korkeus, r.f.lihava,
                              QPoint(kNimienAlku, r.keski - r.f.korkeus / 2), Qt::black});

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
    int ala = 1, yla = kPaallysAlku; // the answer lies in [ala, yla)
    if (!mahtuu(ala))
        return 1;
    while (yla - ala > 1) {
        const int keski = ala + (yla - ala) / 2;
        if (mahtuu(keski))
            ala = keski;
        else
            yla = keski;
    }
    return ala;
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
