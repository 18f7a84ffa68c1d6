#pragma once
// The movie list: the fixed-width line of one card, the printed list, the
// plain-text list file, the printer set-up and the statistics of the open
// collection.
#include <QFont>
#include <QString>
#include <QStringList>
#include <limits>
#include <vector>

class TKortti;
class TOmaList;

// The list line of a card: tape ID in columns 1-10, name, runtime and format
// up to column 53, the genre from column 56 to 80, then the audio track.
QString listarivi(const TKortti &kortti);
// The list line of the card at that index of korttilista.
QString listarivi(int kortti);
// The list line as printed, in a page's width of sarakkeita columns: each
// column's value stays in its column, a blank apart from the next, and a
// value too long for its column (or for the page) ends in "…".
QString tulosterivi(const TKortti &kortti, int sarakkeita);
// A text cut to a width of columns, its last one "…" when cut.
QString sovita_sarakkeisiin(const QString &teksti, int sarakkeita);

// One text of a printed page, at 300-dpi positions; y is the top of the text.
struct TTulosteTeksti {
    int x = 0;
    int y = 0;
    QString teksti;
    bool operator==(const TTulosteTeksti &) const = default;
};
using TTulosteSivu = std::vector<TTulosteTeksti>;

// The fixed texts of the printed list: the first header line (placeholders
// already replaced), the column header and the two footer lines.
struct TListanTekstit {
    QString otsikko1;
    QString otsikko2;
    QString alaviite1;
    QString alaviite2;
};

inline constexpr int kTulosteDpi = 300;
inline constexpr int kRivejaSivulla = 60;
// The list font's size: the lines stand 50 / 300 inch (12 pt) apart, and at
// 9 pt a line of 100 columns, the audio track's whole, fits across the
// printable width of A4 as well as of Letter.
inline constexpr int kTulostePisteet = 9;

// The list font: bold "Courier New" through the print font table, sized in
// kTulosteDpi pixels.
QFont listafontti();

// Lays the list lines out as pages: 60 lines a page from y 190 every 50, a
// header on each page and, when the last page holds fewer than 55 lines, the
// footer below its last line. Every text is cut to sarakkeita columns.
std::vector<TTulosteSivu> sivuta_lista(const QStringList &rivit, const TListanTekstit &tekstit,
                                       int sarakkeita = std::numeric_limits<int>::max());
// The columns of the list font that fit on a page from x 30 to the right
// edge of the printable area, given in device pixels at dpiX.
int listan_sarakkeet(int leveys, int dpiX);

// Counts of the statistics box.
struct TTilastot {
    int kortit = 0;
    int kannet = 0;
    int imdb_kortit = 0;
    int kansi_url = 0;
    int odottaa_kantta = 0;
    int voisi_saada_kannen = 0; // cards with a cover address or an IMDb code and no cover
};
TTilastot laske_tilastot(const TOmaList &lista);

// The commands.
void tulosta_lista();
void tallenna_lista_tekstina();
void printterin_asetukset();
void nayta_tilastot();
