#pragma once
// Readers of the movie site's pages and of the version file. They are pure
// functions of the page's lines and the settings they need: they return the
// fields found and the messages to show, and the IMDb window applies them.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <stop_token>
#include <vector>

namespace imdb {

// A message the window shows: an error box or a plain message box. `avain` is a
// language key; when it is empty, `teksti` is shown as it stands.
struct TViesti {
    bool virhe = false;
    QString avain;
    QString teksti;
    bool operator==(const TViesti &) const = default;
};

// A downloaded page or version file as lines: Windows-1252, whatever the server
// declares, split at CR LF, CR or LF. Only the first kRivejaEnintaan lines are
// read, far more than any movie page has: lines cost their readers work
// however short they are. `kesken` tells whether lines were left unread.
inline constexpr qsizetype kRivejaEnintaan = 100000;
QStringList sivun_rivit(const QByteArray &bytes, bool *kesken = nullptr);
// Every LF that has no CR before it becomes CR LF.
QByteArray korjaa_rivinvaihdot(const QByteArray &bytes);

// The search word of an address: digits 1..9 removed, blanks to "+", then every
// Windows-1252 byte outside A-Z a-z 0-9 - . _ ~ : + percent-encoded.
QByteArray hakusana_osoitteeseen(const QString &hakusana);
// A title code as it goes into an address (percent-encoded the same way).
QByteArray koodi_osoitteeseen(const QString &koodi);

// Text rules shared by the readers.
QString poista_tagit(const QString &text);
QString pura_html_merkit(const QString &text);
QString poista_muotoilut(const QString &text);
// Every occurrence of `from` replaced by `to`, ignoring case by the ANSI rules.
QString korvaa_kaikki(const QString &text, const QString &from, const QString &to);

// Every reader of a page costs time in proportion to the page's size. The
// readers of whole pages stop at the next line once `stop` is requested; what
// they return then is incomplete and is thrown away.

// ---------------------------------------------------------------- search page
bool on_hakusivu(const QStringList &lines, std::stop_token stop = {});
QStringList siivoa_hakutulokset(const QStringList &lines, std::stop_token stop = {});

inline constexpr int kHakutuloksia = 601;

struct TOtsikot {
    QString suosituimmat; // "Imdb.ListSeparator.MostPopular"
    QString elokuvat;     // "Imdb.ListSeparator.Movies"
    QString tv_elokuvat;  // "Imdb.ListSeparator.TvMovies"
};

struct THakutulokset {
    QStringList rivit;
    std::array<QString, kHakutuloksia> koodit;
    std::array<QString, kHakutuloksia> akat;
    bool liikaa = false; // more than 600 items: nothing is selected
    int valinta = -1;    // the item to select
    std::vector<TViesti> viestit;
};

THakutulokset lue_hakutulokset(const QStringList &cleaned, const TOtsikot &otsikot, std::stop_token stop = {});
// The title of a result line; nullopt when the line has no closing tag.
std::optional<QString> eroita_nimi(const QString &line);
QString eroita_koodi(const QString &line);
QString eroita_aka(const QString &line);

// ---------------------------------------------------------------- title page
struct TImdbAsetukset {
    bool use_akas = false;
    QString akas_lang;
    bool translate_genres = false;
    QStringList imdb_palvelimet;    // both movie-site hosts
    QStringList kansikuvapalvelimet; // both cover hosts
};

struct TElokuvanTiedot {
    // A field that was found; nullopt leaves the control as it was.
    std::optional<QString> nimi, alkup_nimi, vuosi, ohjaaja, kasikirjoitus, luokitus, paanayttelijat, maa, vari, juoni;
    std::optional<QString> arvosana, imdb_arvosana;
    QStringList aaniraidat;
    QStringList kestot;
    int aani_valinta = 0;
    int kesto_valinta = 0; // -1 when the list is empty
    QString haettu_koodi;  // seven digits, or empty
    QString kansi_url;
    QString tagline;
    std::vector<TViesti> viestit;
    QStringList loki; // diagnostic lines
};

QStringList oletus_aaniraidat();
QStringList oletus_kestot();

// `juoni_nyt` is the plot the card holds now: a plot or tagline is only taken
// while it is empty.
TElokuvanTiedot lue_elokuvan_tiedot(const QStringList &lines, const TImdbAsetukset &asetukset, const QString &juoni_nyt,
                                    std::stop_token stop = {});

// Field rules of the title page.
QString eroita_teksti(const QString &line, std::vector<TViesti> *viestit);
QString eroita_alkup_nimi(const QString &title);
std::optional<QString> eroita_vuosi(const QString &title);
QString eroita_imdb_koodi(const QString &line);
QString eroita_luokitus(const QString &line, bool translate);
QString eroita_arvosana(const QString &line, bool rounded, std::vector<TViesti> *viestit);
QString eroita_maa(const QString &line);
QString eroita_aka_nimi(const QString &line, const QString &key, bool use_akas);
QStringList tee_aanilista(const QString &line);
// A runtime line gives one item per "/", at most kKestojaEnintaan: a real page
// has a handful, and the list is a choice the user reads.
inline constexpr int kKestojaEnintaan = 100;
QStringList tee_kestolista(const QString &line);
QString kesto_minuuteiksi(const QString &text);

// ---------------------------------------------------------------- covers
// The cover address of a line holding a cover link on one of the hosts, else empty.
QString etsi_kansi_url(const QString &line, const QStringList &kansikuvapalvelimet, QStringList *loki = nullptr);
QString eroita_kansi_url(const QString &line);
// True when the address is http(s) on one of the cover hosts (host or host:port).
bool kelvollinen_kansi_url(const QString &url, const QStringList &kansikuvapalvelimet);

enum class TKansityyppi { Gif, Jpeg, Muu };
TKansityyppi tunnista_kansi(const QByteArray &alku);

// ---------------------------------------------------------------- version file
struct TVersiotieto {
    double uusin = 0;
    QString viesti; // "There is newer version ..." and the notes of newer versions, each + CR
};
TVersiotieto lue_versiotiedosto(const QStringList &lines, double oma_versio);

// A host setting: a host name or host:port, nothing else.
bool kelvollinen_palvelin(const QString &host);

// The address of a file on the update server. The setting is the address of
// the server's folder, "http://host[:port]/path/"; "host[:port]" alone, a
// folder without its last "/" and https are taken too. nullopt when the
// setting is empty or no such address.
std::optional<QByteArray> paivitystiedoston_osoite(const QString &paivitysosoite, const QString &tiedosto);

} // namespace imdb
