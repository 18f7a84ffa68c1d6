#pragma once
// The rules of lending over a card list, without windows: the loan state and
// history texts, lending and returning by words, the rows of the lent list,
// the borrower box's completion, the overdue scan, the profile file and the
// reminder built from a template.
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

class TKortti;
class TOmaList;

// Today's date for all of lending; tests set their own clock (nullptr: the system's).
QDate lainauspaiva_tanaan();
void aseta_lainauskello(std::function<QDate()> kello);

// The borrower: the text before the last comma, or all of it.
QString lainaaja_osa(const QString &lainassa);
// The date: after the last ": " that starts at 1 .. length-2 (1-based).
QString lainauspaiva_osa(const QString &lainassa);
// The borrower as it is stored: trimmed, without commas (state and history are
// comma-separated).
QString siisti_lainaaja(const QString &lainaaja);
// "Borrower, <LoanCenter.Lent> date".
QString lainaustila(const QString &lainaaja, const QString &paiva);
QString lainausmerkinta(const QString &lainaaja, const QString &paiva);
QString palautusmerkinta(const QString &paiva);

// The non-empty words of a text split by the comma-text rule.
QStringList lainaussanat(const QString &teksti);
// Whether a card answers to a word: its tape ID ignoring case, or, for words
// of six or more characters, its name containing the word.
bool kortti_vastaa(const TKortti &kortti, const QString &sana);

// Lends the cards that the words match to the borrower (returns them when the
// borrower is empty) and gives the words that matched no card, in order.
QStringList lainaa_tai_palauta(TOmaList &lista, const QString &lainaaja, const QString &kasetit, const QDate &paiva);
// Whether lending the cards the words match to the borrower keeps each one's
// loan state and history within what a collection file gives back whole.
bool lainaus_mahtuu(const TOmaList &lista, const QString &lainaaja, const QString &kasetit, const QDate &paiva);
// Clears, without a history entry, the loans whose trimmed borrower equals
// lainaaja ignoring case; returns how many.
int palauta_lainaajalta(TOmaList &lista, const QString &lainaaja);
// Whether a card's loan belongs to the borrower by that same equality.
bool lainaajan_laina(const TKortti &kortti, const QString &lainaaja);

// One row of the lent list: the three cells and the word a double click adds.
struct TLainattuRivi {
    QString id;
    QString lainaaja;
    QString paiva;
    QString sana;
};
// One row per lent tape ID (the first lent card of that ID in list order) and
// one per lent card without an ID, showing its quoted name.
std::vector<TLainattuRivi> lainatut_rivit(const TOmaList &lista);

// What one key does to the borrower box. t: its text; s: the caret or the
// start of the selection; l: the selection's length; merkki: the key, '\b'
// for Backspace.
struct TLainaajaTaydennys {
    bool kasitelty = false; // consumed; otherwise the box handles the key
    bool tyhjenna = false;  // the box is emptied
    QString teksti;         // completed text when kohde >= 0
    int kursori = 0;        // the completion is selected from here to its end
    int kohde = -1;         // index of the completing item
};
TLainaajaTaydennys taydenna_lainaaja(const QString &t, int s, int l, QChar merkki, const QStringList &kohteet);

// Days between two dates as lending counts them: years × 365 + months × 30 + days.
int lainapaivat(const QDate &lainattu, const QDate &tanaan);
// The overdue borrowers, each once in the order first found, with the day
// count of their first overdue card. Unreadable dates count from 30.12.1899.
std::vector<std::pair<QString, int>> myohastyneet(const TOmaList &lista, int kynnys, const QDate &tanaan);

// ---------------------------------------------------------------- profiles

inline constexpr char16_t kProfiilinLoppu[] = u"## next profile";

struct TProfiili {
    QString nimi;
    QString puhelin;
    QString sahkoposti;
    bool operator==(const TProfiili &) const = default;
};

// The profiles of the file's lines, block by block.
std::vector<TProfiili> lue_profiilirivit(const QStringList &rivit);
// The file's bytes: four lines per profile, Windows-1252, CR LF.
QByteArray profiilitiedoston_sisalto(const std::vector<TProfiili> &profiilit);
// Whether a value can be written and read back as it is.
bool kelvollinen_profiilin_arvo(const QString &arvo);
// The address of the last profile whose name equals nimi in lower case, both
// taken as borrowers are stored (without commas, trimmed).
QString profiilin_sahkoposti(const std::vector<TProfiili> &profiilit, const QString &nimi);

// ---------------------------------------------------------------- reminder

// The cards of korttilista-like lists lent to the borrower, in list order.
std::vector<const TKortti *> lainaajan_kortit(const TOmaList &lista, const QString &lainaaja);
// %DATE%: the distinct non-empty loan dates, "d1, d2 and d3".
QString hae_lainauspaivat(const TOmaList &lista, const QString &lainaaja);
// %AMOUNT%: the count of distinct tape IDs among the borrower's loans.
QString laske_lainatut(const TOmaList &lista, const QString &lainaaja);

struct TMuistutus {
    QString otsikko;
    QStringList rivit;
};
struct TMuistutuksenTiedot {
    QString ohjelma; // %PROGRAM%
    QString oma_nimi; // %MY_NAME%
};
// The subject and message of a template's lines for the borrower.
TMuistutus rakenna_muistutus(const QStringList &pohja, const TOmaList &lista, const QString &lainaaja,
                             const TMuistutuksenTiedot &tiedot);
