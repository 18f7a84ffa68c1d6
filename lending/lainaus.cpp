/*
 * Keeps the lending state of movie cards and the helpers that the loan center and the profile
 * window use. While a card is lent, its lainassa holds the borrower, a comma, the translated lent
 * word and the date; when the card is home, lainassa is empty. Lending or returning through
 * lainaa_tai_palauta also appends a marker to lainahistoria. The parsing helpers split lainassa
 * back at its last comma and its last ": ". Most loops over a TOmaList start at index 1, skipping
 * entry 0. Today's date comes from a replaceable clock. Profiles are stored as name, phone and
 * e-mail lines followed by an end marker line, and a reminder template's first line is its
 * subject.
 */
#include "lending/lainaus.h"

#include "core/database_code.h"
#include "core/debugger.h"
#include "core/lang_code.h"
#include "core/main_form_text.h"
#include "core/tiedostonkasittely.h"
#include "platform/ansi_case.h"
#include "platform/cp1252.h"
#include "platform/delphi.h"

#include <QSet>
#include <algorithm>

namespace {

// The function-local static exists before first use; it stays empty until aseta_lainauskello sets
// it.
std::function<QDate()> &kello()
{
    static std::function<QDate()> k;
    return k;
}

// Only a to z are uppercased, so the prefix test below ignores case for ASCII letters only.
QChar ascii_iso(QChar c)
{
    return c >= u'a' && c <= u'z' ? QChar(c.unicode() - 32) : c;
}

// Prefix test: "Matti" starts with "ma", but a prefix longer than the target never matches.
bool ascii_alku(const QString &kohde, const QString &alku)
{
    if (kohde.size() < alku.size())
        return false;
    for (qsizetype i = 0; i < alku.size(); ++i)
        if (ascii_iso(kohde[i]) != ascii_iso(alku[i]))
            return false;
    return true;
}

// Replaces every occurrence of an ASCII placeholder, ignoring case.
void korvaa(QString &rivi, const QString &paikka, const QString &arvo)
{
    const QString haettava = qlt::ansiUpperCase(paikka);
    qsizetype alku = 0;
    for (;;) {
        // Each pass uppercases the whole line again, because the previous replacement changed it.
        const qsizetype i = qlt::ansiUpperCase(rivi).indexOf(haettava, alku);
        if (i < 0)
            return;
        rivi.replace(i, paikka.size(), arvo);
        // The search resumes after the inserted value, so a value that itself contains the
        // placeholder is not expanded again.
        alku = i + arvo.size();
    }
}

} // namespace

QDate lainauspaiva_tanaan()
{
    // Falls back to the system date when no clock is set.
    return kello() ? kello()() : QDate::currentDate();
}

void aseta_lainauskello(std::function<QDate()> k)
{
    kello() = std::move(k);
}

QString lainaaja_osa(const QString &lainassa)
{
    // Everything before the last comma, so "Smith, Lent x" gives "Smith"; text without a comma is
    // returned whole.
    const qsizetype pilkku = lainassa.lastIndexOf(u',');
    return pilkku < 0 ? lainassa : lainassa.left(pilkku);
}

QString lainauspaiva_osa(const QString &lainassa)
{
    if (lainassa.size() < 3)
        return QString();
    // 0-based starts 0 .. length-3 are the 1-based 1 .. length-2.
    const qsizetype i = lainassa.lastIndexOf(QStringLiteral(": "), lainassa.size() - 3);
    // Returns what follows the last ": ", or an empty string when there is none or the text is
    // shorter than 3 characters.
    return i < 0 ? QString() : lainassa.mid(i + 2);
}

QString siisti_lainaaja(const QString &lainaaja)
{
    // Removes every comma, then trims, so " Smith, John " becomes "Smith John".
    return QString(lainaaja).remove(u',').trimmed();
}

QString lainaustila(const QString &lainaaja, const QString &paiva)
{
    return lainaaja + QStringLiteral(", ") + kieli.hae(QStringLiteral("LoanCenter.Lent")) + u' ' + paiva;
}

QString lainausmerkinta(const QString &lainaaja, const QString &paiva)
{
    return QStringLiteral("#LENTTO# ") + lainaaja + u',' + paiva;
}

QString palautusmerkinta(const QString &paiva)
{
    return QStringLiteral("#RETURNED#,") + paiva;
}

QStringList lainaussanat(const QString &teksti)
{
    // The text is split as comma text, and empty words are dropped so that stray separators match
    // nothing.
    QStringList sanat = qlt::commaTextSplit(teksti);
    sanat.removeAll(QString());
    return sanat;
}

bool kortti_vastaa(const TKortti &kortti, const QString &sana)
{
    // A word matches a card's tape ID regardless of case. Words of six or more characters can also
    // match by sisaltaa against the card's name, so shorter words match IDs only.
    if (qlt::ansiUpperCase(kortti.kasetilla) == qlt::ansiUpperCase(sana))
        return true;
    return sana.size() >= 6 && sisaltaa(sana, kortti.nimi);
}

// With a borrower, every matching card is lent, overwriting any earlier loan, and gets a lend
// marker. With an empty borrower, matching lent cards are returned with a return marker, and cards
// already home are left untouched. One word may match several cards. The list is marked changed
// even when nothing matches; the words that matched no card are returned.
QStringList lainaa_tai_palauta(TOmaList &lista, const QString &lainaaja_teksti, const QString &kasetit, const QDate &paiva)
{
    lista.muutettu = true;
    const QString lainaaja = siisti_lainaaja(lainaaja_teksti);
    const QString pvm = qlt::formatShortDate(paiva);
    QStringList loytymatta;
    for (const QString &sana : lainaussanat(kasetit)) {
        bool loytyi = false;
        for (qsizetype i = 1; i < lista.count(); ++i) {
            TKortti &k = lista[i];
            if (!kortti_vastaa(k, sana))
                continue;
            loytyi = true;
            if (!lainaaja.isEmpty()) {
                k.lainassa = lainaustila(lainaaja, pvm);
                k.lainahistoria << lainausmerkinta(lainaaja, pvm);
            } else if (!k.lainassa.isEmpty()) {
                k.lainassa.clear();
                k.lainahistoria << palautusmerkinta(pvm);
            }
        }
        if (!loytyi)
            loytymatta << sana;
    }
    return loytymatta;
}

// A check made before lending: it refuses when the new state text, or any matching card's history
// joined with the new marker, would exceed kPisinArvo. A return, with an empty borrower, always
// fits.
bool lainaus_mahtuu(const TOmaList &lista, const QString &lainaaja_teksti, const QString &kasetit, const QDate &paiva)
{
    const QString lainaaja = siisti_lainaaja(lainaaja_teksti);
    const QString pvm = qlt::formatShortDate(paiva);
    if (lainaaja.isEmpty())
        return true;
    if (lainaustila(lainaaja, pvm).size() > kPisinArvo)
        return false;
    const QString merkinta = lainausmerkinta(lainaaja, pvm);
    for (const QString &sana : lainaussanat(kasetit))
        for (qsizetype i = 1; i < lista.count(); ++i)
            if (kortti_vastaa(lista[i], sana)
                && qlt::commaTextJoin(lista[i].lainahistoria + QStringList{merkinta}).size() > kPisinArvo)
                return false;
    return true;
}

bool lainaajan_laina(const TKortti &kortti, const QString &lainaaja)
{
    // The stored borrower is trimmed and compared without regard to case against the cleaned name,
    // so "Smith, John" finds cards lent to "Smith John".
    return !kortti.lainassa.isEmpty()
        && qlt::ansiSameText(lainaaja_osa(kortti.lainassa).trimmed(), siisti_lainaaja(lainaaja));
}

int palauta_lainaajalta(TOmaList &lista, const QString &lainaaja)
{
    // Clears the loans and returns how many there were, but, unlike lainaa_tai_palauta, appends no
    // return marker.
    lista.muutettu = true;
    int maara = 0;
    for (qsizetype i = 1; i < lista.count(); ++i) {
        if (lainaajan_laina(lista[i], lainaaja)) {
            lista[i].lainassa.clear();
            ++maara;
        }
    }
    return maara;
}

// Produces one row per distinct tape ID, keeping the first card found. Each card without an ID
// gets its own row, keyed by its name in double quotes with inner quotes doubled, so Say "Hi"
// becomes "Say ""Hi""". The sana field is the ID in the comma-text form that lainaussanat splits.
std::vector<TLainattuRivi> lainatut_rivit(const TOmaList &lista)
{
    std::vector<TLainattuRivi> rivit;
    QSet<QString> idt;
    for (qsizetype i = 0; i < lista.count(); ++i) {
        const TKortti &k = lista[i];
        if (k.lainassa.isEmpty())
            continue;
        TLainattuRivi r;
        if (k.kasetilla.isEmpty()) {
            r.id = u'"' + QString(k.nimi).replace(u'"', QStringLiteral("\"\"")) + u'"';
            r.sana = r.id;
        } else {
            if (idt.contains(k.kasetilla))
                continue;
            idt.insert(k.kasetilla);
            r.id = k.kasetilla;
            r.sana = qlt::commaTextJoin({k.kasetilla});
        }
        r.lainaaja = lainaaja_osa(k.lainassa);
        r.paiva = lainauspaiva_osa(k.lainassa);
        rivit.push_back(r);
    }
    return rivit;
}

// Autocomplete for the borrower box. Here t is the text, s and l are the selection start and
// length, and merkki is the key. A comma is always swallowed unchanged. Otherwise the code builds
// the text the key would produce, with only 255 characters kept after the caret. For example, t
// "Ma" with s 2, l 0 and key 't' gives "Mat" and caret 3; kohteet {"Matti"} then gives the text
// "Matti", cursor 3 and kohde 0. With no match, the key is left unhandled.
TLainaajaTaydennys taydenna_lainaaja(const QString &t, int s, int l, QChar merkki, const QStringList &kohteet)
{
    TLainaajaTaydennys tulos;
    if (merkki == u',') {
        tulos.kasitelty = true;
        return tulos;
    }
    const bool askelpalautin = merkki == u'\b';
    const QString loppu = t.mid(s + l, 255);
    QString u;
    if (askelpalautin)
        u = l > 0 ? t.left(s) + loppu : (s > 0 ? t.left(s - 1) + t.mid(s, 255) : t.left(s) + t.mid(s, 255));
    else
        u = t.left(s) + merkki + loppu;
    if (u.isEmpty())
        return tulos;

    const int p = askelpalautin ? std::max(0, s - 1) : s + 1;
    // A caret at 0, such as a backspace at the start, asks the caller to clear the box.
    if (p == 0) {
        tulos.kasitelty = true;
        tulos.tyhjenna = true;
        return tulos;
    }
    for (int i = 0; i < kohteet.size(); ++i) {
        if (ascii_alku(kohteet[i], u)) {
            tulos.kasitelty = true;
            tulos.teksti = kohteet[i];
            tulos.kursori = p;
            tulos.kohde = i;
            return tulos;
        }
    }
    return TLainaajaTaydennys{};
}

int lainapaivat(const QDate &lainattu, const QDate &tanaan)
{
    // An approximation that counts each year as 365 days and each month as 30. From the 31st of
    // one month to the 1st of the next gives 30 - 30 = 0 days, and from 31 December to 1 January
    // gives 365 - 330 - 30 = 5.
    return (tanaan.year() - lainattu.year()) * 365 + (tanaan.month() - lainattu.month()) * 30
         + (tanaan.day() - lainattu.day());
}

// Returns each borrower once, with the day count of their first card in list order that is over
// the threshold, which is not necessarily their longest loan. A card counts only when its days are
// strictly greater than kynnys.
std::vector<std::pair<QString, int>> myohastyneet(const TOmaList &lista, int kynnys, const QDate &tanaan)
{
    std::vector<std::pair<QString, int>> tulos;
    QSet<QString> loydetyt;
    for (qsizetype i = 1; i < lista.count(); ++i) {
        const TKortti &k = lista[i];
        const QString d = lainauspaiva_osa(k.lainassa);
        if (d.isEmpty())
            continue;
        QDate lainattu = qlt::parseShortDate(d);
        if (!lainattu.isValid()) {
            debuggaa_aina(QStringLiteral("tarkista_myohastymiset virhe, (syy: StrToDate FAILED)"));
            // An unreadable date is replaced by a fixed early date, so such a loan counts as long
            // overdue.
            lainattu = QDate(1899, 12, 30);
        }
        const int paivat = lainapaivat(lainattu, tanaan);
        if (paivat > kynnys) {
            QString lainaaja = lainaaja_osa(k.lainassa);
            if (!loydetyt.contains(lainaaja)) {
                loydetyt.insert(lainaaja);
                tulos.emplace_back(std::move(lainaaja), paivat);
            }
        }
        debuggaa(QStringLiteral("Current_date=") + qlt::formatShortDate(tanaan));
        debuggaa(QStringLiteral("Lainaus_date=") + qlt::formatShortDate(lainattu));
        debuggaa(QStringLiteral("Paivia_lainassa=") + QString::number(paivat));
    }
    return tulos;
}

// ---------------------------------------------------------------- profiles

std::vector<TProfiili> lue_profiilirivit(const QStringList &rivit)
{
    // Each record is a name, a phone line and an e-mail line, followed by lines up to the end
    // marker; any extra lines before the marker are skipped. Lines missing at the end of the file
    // give empty fields.
    const QString loppu = QString::fromUtf16(kProfiilinLoppu);
    std::vector<TProfiili> profiilit;
    qsizetype i = 0;
    const qsizetype n = rivit.size();
    auto seuraava = [&]() { return i < n ? rivit[i++] : QString(); };
    while (i < n) {
        TProfiili &p = profiilit.emplace_back();
        const QString eka = seuraava();
        if (eka == loppu)
            continue;
        p.nimi = eka;
        p.puhelin = seuraava();
        p.sahkoposti = seuraava();
        while (i < n && seuraava() != loppu) {
        }
    }
    return profiilit;
}

QByteArray profiilitiedoston_sisalto(const std::vector<TProfiili> &profiilit)
{
    QString teksti;
    // Writes four CRLF-terminated lines per profile, the layout lue_profiilirivit reads back,
    // encoded as Windows-1252.
    for (const TProfiili &p : profiilit)
        for (const QString &rivi : {p.nimi, p.puhelin, p.sahkoposti, QString::fromUtf16(kProfiilinLoppu)})
            teksti += rivi + QStringLiteral("\r\n");
    return qlt::toCp1252(teksti);
}

bool kelvollinen_profiilin_arvo(const QString &arvo)
{
    // The end marker and line breaks are refused because either one would split the four-line
    // record when the file is read back.
    return arvo != QString::fromUtf16(kProfiilinLoppu) && !arvo.contains(u'\r') && !arvo.contains(u'\n');
}

QString profiilin_sahkoposti(const std::vector<TProfiili> &profiilit, const QString &nimi)
{
    // A borrower is stored without commas; a profile named "Smith, John" in
    // an existing file still answers to the borrower "Smith John".
    const QString haettu = pienet_kirjaimet(siisti_lainaaja(nimi));
    QString osoite;
    // Names are compared in lowercase after removing commas. The last matching profile wins, and
    // no match gives an empty address.
    for (const TProfiili &p : profiilit)
        if (pienet_kirjaimet(siisti_lainaaja(p.nimi)) == haettu)
            osoite = p.sahkoposti;
    return osoite;
}

// ---------------------------------------------------------------- reminder

std::vector<const TKortti *> lainaajan_kortit(const TOmaList &lista, const QString &lainaaja)
{
    std::vector<const TKortti *> kortit;
    // Pointers into lista; they stay valid only while the list is not changed.
    for (qsizetype i = 1; i < lista.count(); ++i)
        if (lainaajan_laina(lista[i], lainaaja))
            kortit.push_back(&lista[i]);
    return kortit;
}

QString hae_lainauspaivat(const TOmaList &lista, const QString &lainaaja)
{
    QStringList paivat;
    for (const TKortti *k : lainaajan_kortit(lista, lainaaja)) {
        const QString d = lainauspaiva_osa(k->lainassa);
        // Keeps distinct dates in card order: one date stays alone, and several become "a, b" plus
        // the translated "and" before the last.
        if (!d.isEmpty() && !paivat.contains(d))
            paivat << d;
    }
    QString teksti;
    if (paivat.size() == 1)
        teksti = paivat.first();
    else if (paivat.size() > 1)
        teksti = paivat.mid(0, paivat.size() - 1).join(QStringLiteral(", ")) + u' '
               + kieli.hae(QStringLiteral("RemindMail.AndWord")) + u' ' + paivat.last();
    // A result under 7 characters, including no dates at all, is replaced by the unknown-date
    // text.
    if (teksti.size() < 7)
        teksti = kieli.hae(QStringLiteral("RemindMail.UnknownLoanDate"));
    return teksti;
}

QString laske_lainatut(const TOmaList &lista, const QString &lainaaja)
{
    QSet<QString> idt;
    for (const TKortti *k : lainaajan_kortit(lista, lainaaja))
        idt.insert(k->kasetilla);
    return QString::number(idt.size());
}

TMuistutus rakenna_muistutus(const QStringList &pohja, const TOmaList &lista, const QString &lainaaja,
                             const TMuistutuksenTiedot &tiedot)
{
    // An empty template gives an empty reminder. The first line is the subject, and placeholders
    // in the other lines are replaced regardless of case.
    TMuistutus m;
    if (pohja.isEmpty())
        return m;
    m.otsikko = pohja.first();
    const QString elokuva_id = kieli.hae(QStringLiteral("RemindMail.MovieID"));
    for (qsizetype r = 1; r < pohja.size(); ++r) {
        QString rivi = pohja[r];
        korvaa(rivi, QStringLiteral("%PROGRAM%"), tiedot.ohjelma);
        // The dates and the count are computed only for lines that contain their placeholder.
        if (rivi.contains(QStringLiteral("%DATE%"), Qt::CaseInsensitive))
            korvaa(rivi, QStringLiteral("%DATE%"), hae_lainauspaivat(lista, lainaaja));
        if (rivi.contains(QStringLiteral("%AMOUNT%"), Qt::CaseInsensitive))
            korvaa(rivi, QStringLiteral("%AMOUNT%"), laske_lainatut(lista, lainaaja));
        korvaa(rivi, QStringLiteral("%MY_NAME%"), tiedot.oma_nimi);
        // Only a line that is exactly "%LIST%" expands to one line per lent card, written as name,
        // the MovieID word and the ID; lines that are exactly "##--" are dropped.
        if (rivi == QStringLiteral("%LIST%")) {
            for (const TKortti *k : lainaajan_kortit(lista, lainaaja))
                m.rivit << k->nimi + QStringLiteral(", ") + elokuva_id + u' ' + k->kasetilla;
        } else if (rivi != QStringLiteral("##--")) {
            m.rivit << rivi;
        }
    }
    return m;
}
