#pragma once
// Side and top labels computed as data: every text with its face, cell
// height, style, place and colour, in the pixels of the 600 dpi label. The
// label window draws them over the template.
#include <QColor>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QImage;

struct TTarranTeksti {
    QString teksti;
    QString kasvo;
    int korkeus = 0;     // cell height
    bool lihava = false;
    QPoint paikka;       // top left of the cell
    QColor vari = Qt::black;
    bool operator==(const TTarranTeksti &) const = default;
};

// The width of a text in label pixels at a face, cell height and style.
using TTekstinLeveys = std::function<int(const QString &teksti, const QString &kasvo, int korkeus, bool lihava)>;

// Side label: 3378 x 450, the ID column at x 120, the names from x 560.
inline constexpr int kSivutarranLeveys = 3378;
inline constexpr int kSivutarranKorkeus = 450;
inline constexpr int kNimienAlku = 560;

struct TSivutarra {
    QList<TTarranTeksti> tekstit;
    bool liikaa_elokuvia = false; // more than 6 names
    bool id_ei_mahdu = false;     // an ID of 5 or more characters is not drawn
};

// nimet: the names of the tape's cards in collection order. A name line too
// wide for the label gets smaller down to a legible size and is then cut
// short with "…", so that every name keeps at least its start.
TSivutarra sivutarran_asettelu(const QString &id, const QStringList &nimet, const QColor &id_vari,
                               const TTekstinLeveys &leveys);

// The cell height and style of one name line (aseta_tarran_fontti).
struct TRivinFontti {
    int korkeus;
    bool lihava;
};
TRivinFontti aseta_tarran_fontti(const QString &rivi, int riveja, int korkeus);

// Top label: 1818 x 1110, lines of "Times new roman" bold at one common height.
inline constexpr int kPaallystarranLeveys = 1818;
inline constexpr int kPaallystarranKorkeus = 1110;

struct TPaallystarranValinnat {
    bool keskita = false;      // keskita_teksti
    bool lisaa_nopeus = false; // add the format after the name
    bool add_alkupNimi = false; // add the original title
};

// One line per card of the tape, in collection order or in the order of
// the collection's indices given.
QStringList paallystarran_rivit(const QString &id, const TPaallystarranValinnat &valinnat,
                                const std::vector<size_t> &jarjestys = {});
// The largest height from 1365 down at which the line fits in 1683 pixels; 1 at least.
int paallystarran_rivin_korkeus(const QString &rivi, const TTekstinLeveys &leveys);

struct TPaallystarra {
    QList<TTarranTeksti> tekstit;
    int korkeus = 0; // the common height
};
// Every line fits across the label and between the header band and the
// bottom frame without overlapping the next. Lines keep their usual places
// where they fit there at their height; elsewhere they take those places or
// an even spread over that area, whichever lets them stand taller.
// askel runs at each step of the work (n + 4 in all, n the number of lines).
TPaallystarra paallystarran_asettelu(const QStringList &rivit, bool keskita, const TTekstinLeveys &leveys,
                                     const std::function<void()> &askel = {});

// Draws the texts onto a label picture whose top left is at origin.
void piirra_tekstit(QImage &kuva, QPoint origin, const QList<TTarranTeksti> &tekstit);

// Round(a * b / c) in whole numbers, halves to even (c > 0).
int pyorista_osamaara(qint64 osoittaja, qint64 nimittaja);
