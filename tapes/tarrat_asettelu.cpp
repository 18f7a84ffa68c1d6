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
constexpr int kPaallysPienin = 50;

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
        y -= f.korkeus / 2;
        tarra.tekstit.append({rivi, kNimikasvo, f.korkeus, f.lihava, QPoint(kNimienAlku, y), Qt::black});
        if (n == 2)
            h = f.korkeus;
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

QStringList paallystarran_rivit(const QString &id, const TPaallystarranValinnat &valinnat)
{
    QStringList rivit;
    for (qsizetype i = 1; i < korttilista.count(); ++i) {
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
    int ala = kPaallysPienin, yla = kPaallysAlku; // the answer lies in [ala, yla)
    if (!mahtuu(ala))
        return kPaallysPienin;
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
    m = std::max(m, kPaallysPienin);

    TPaallystarra tarra;
    tarra.korkeus = m;
    for (int k = 1; k <= n; ++k) {
        const QString &rivi = rivit[k - 1];
        int y = pyorista_osamaara(777LL * k, n) + 35 * n;
        if (n == 1)
            y = 570;
        y -= m / 2;
        const int x = keskita ? kPaallystarranLeveys / 2 - leveys(rivi, kPaallyskasvo, m, true) / 2 : 67;
        tarra.tekstit.append({rivi, kPaallyskasvo, m, true, QPoint(x, y), Qt::black});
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
