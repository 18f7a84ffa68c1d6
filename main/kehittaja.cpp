/*
 * Developer-menu operations on card lists: emptying placeholder fields, merging duplicate cards,
 * reading a plain-text TV listing into new cards, splitting original titles out of names, and
 * renumbering tapes. The functions that edit a TOmaList write through aseta, which raises a shared
 * flag only when a value really differs, so each returns whether anything changed. Merging works
 * on the global korttilista, deletes through poista_kortti and resets nykyinen_kortti. The listing
 * reader walks the lines with one cursor that reads past the end as empty strings.
 */
#include "main/kehittaja.h"

#include "core/database_code.h"
#include "core/debugger.h"
#include "core/main_form_text.h"
#include "main/debugger_form.h"
#include "main/main_form_code.h"
#include "platform/ansi_case.h"
#include "platform/delphi.h"

#include <QApplication>

namespace {

// The 1-based position of the last ch from the second-to-last character
// back to the first; 0 when there is none.
qsizetype etsi_takaperin(const QString &s, QChar ch)
{
    // The loop starts at p = size - 1 and tests s[p - 1], so the last character is never tested:
    // in "ab,c" the comma gives 3, but in "a," the trailing comma is not found and the result is
    // 0.
    for (qsizetype p = s.size() - 1; p >= 1; --p) {
        if (s[p - 1] == ch)
            return p;
    }
    return 0;
}

// Assigns only when the value differs and never sets muuttui back to false, so one flag gathers
// the result of many calls.
void aseta(QString &kentta, const QString &arvo, bool &muuttui)
{
    if (kentta == arvo)
        return;
    kentta = arvo;
    muuttui = true;
}

// A lower-case word looked for in the lower-cased plot, and the genre put into luokitus when it is
// found.
struct TLajityyppi {
    const char *sana;
    const char *lajityyppi;
};

// Later rows win, so the longer words come after the words they contain.
const TLajityyppi kLajityypit[] = {
    {"toiminta", "Toiminta"},
    {"komedia", "Komedia"},
    {"kauhu", "Kauhu"},
    {"trilleri", "Trilleri"},
    {"jännitys", "Jännitys"},
    {"scifi", "Scifi"},
    {"sci-fi", "Scifi"},
    {"tieteiselok", "Scifi"},
    {"tieteisjännäri", "Scifi/Jännitys"},
    {"toimintajännäri", "Toiminta/Jännitys"},
    {"romanttinen komedia", "Romanttinen komedia"},
    {"scifi-draama", "Scifi-Draama"},
    {"kauhutrilleri", "Kauhu/Trilleri"},
};

} // namespace

// Returns the first debug window in the list of top-level widgets.
TDebug_Form *debug_ikkuna()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *d = qobject_cast<TDebug_Form *>(w))
            return d;
    }
    return nullptr;
}

bool siivoa_kortit(TOmaList &lista)
{
    bool muuttui = false;
    // Starts at 1, so entry 0 is left alone.
    for (qsizetype i = 1; i < lista.count(); ++i) {
        TKortti &k = lista[i];
        for (QString *kentta : {&k.nimi, &k.luokitus, &k.maa, &k.kesto, &k.vuosi}) {
            if (*kentta == u"-")
                aseta(*kentta, QString(), muuttui);
        }
        if (k.maa == u"USA")
            aseta(k.maa, QStringLiteral("Usa"), muuttui);
        // Tape ID and position are emptied on every card; this counts as a change only where they
        // held text.
        aseta(k.kasetilla, QString(), muuttui);
        aseta(k.sijainti, QString(), muuttui);
        // Years from 1970 through 1980 get no guess, and an audio value already present is never
        // replaced.
        const int vuosi = qlt::leadingValue(k.vuosi);
        if (vuosi > 1980 && k.aani.isEmpty())
            aseta(k.aani, QStringLiteral("Hifi Stereo"), muuttui);
        if (vuosi < 1970 && k.aani.isEmpty())
            aseta(k.aani, QStringLiteral("Ei Hifiraitaa (Mono)"), muuttui);
    }
    return muuttui;
}

void yhdista_kaksoiskortti(int a, int b)
{
    TKortti &pois = korttilista[a];
    TKortti &jaa = korttilista[b];
    // Copies only a strictly longer text, so on equal lengths the kept card's text stays.
    const auto pidempi = [](QString &kohde, const QString &lahde) {
        if (kohde.size() < lahde.size())
            kohde = lahde;
    };
    pidempi(jaa.nimi, pois.nimi);
    pidempi(jaa.luokitus, pois.luokitus);
    pidempi(jaa.maa, pois.maa);
    pidempi(jaa.aani, pois.aani);
    pidempi(jaa.paanayttelijat, pois.paanayttelijat);
    pidempi(jaa.ohjaaja, pois.ohjaaja);
    pidempi(jaa.juoni, pois.juoni);
    pidempi(jaa.kesto, pois.kesto);
    pidempi(jaa.vuosi, pois.vuosi);
    // The first extra field and its caption move together, and only into an empty slot.
    if (jaa.lisatieto[0].isEmpty()) {
        jaa.lisatieto[0] = pois.lisatieto[0];
        jaa.lisatieto_nimi[0] = pois.lisatieto_nimi[0];
    }
    // The kept card without a cover takes the dropped card's cover file
    // rather than letting it be deleted with the card.
    if (jaa.kansikuva.isEmpty() && !pois.kansikuva.isEmpty()) {
        jaa.kansikuva = pois.kansikuva;
        pois.kansikuva.clear();
    }
    debuggaa_aina(QStringLiteral("Poistettu dupe leffa: ") + pois.nimi);
    // Card a is deleted only after everything has been copied from it.
    korttilista.muutettu = true;
    poista_kortti(a);
}

int yhdista_kaksoiskortit()
{
    int yhdistetty = 0;
    qsizetype i = 0;
    // i is raised at the top of the loop, so the first card tested is 1. The names and formats
    // must match exactly.
    while (i < korttilista.count() - 1) {
        ++i;
        for (qsizetype j = 1; j < korttilista.count(); ++j) {
            if (j == i || korttilista[i].nimi != korttilista[j].nimi
                || korttilista[i].formaatti != korttilista[j].formaatti)
                continue;
            if (TDebug_Form *d = debug_ikkuna())
                d->setWindowTitle(QStringLiteral("tietue ") + QString::number(i));
            // Lets the window repaint and the debug title show progress during a long run, while
            // user input waits.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            yhdista_kaksoiskortti(int(i), int(j));
            ++yhdistetty;
            // The current card is reset because the deletion shifts the indexes.
            nykyinen_kortti = 1;
            // Deleting card i shifts the later cards down, so the scan steps back ten places (not
            // below 0) and goes on: a merge at i = 25 makes the next pass test card 16.
            i = std::max<qsizetype>(0, i - 10);
            break;
        }
    }
    return yhdistetty;
}

QString poista_k_merkki(const QString &s)
{
    QString tulos = s;
    // Each match rebuilds the result from the unchanged s, so only the last match counts. For
    // "Nimi (K) 2", p = 6 keeps "Nimi " and goes on from position 10, giving "Nimi 2".
    for (qsizetype p = 1; p <= s.size() - 3; ++p) {
        if (qlt::copy(s, p, 3) == u"(K)")
            tulos = qlt::copy(s, 1, p - 1) + qlt::copy(s, p + 4, s.size());
    }
    return tulos;
}

std::vector<std::unique_ptr<TKortti>> lue_tv_listaus(const QStringList &rivit, QStringList *epailyttavat)
{
    std::vector<std::unique_ptr<TKortti>> kortit;
    qsizetype seuraava = 0;
    // Past the end it returns an empty string but still moves the cursor, so the outer loop ends.
    const auto lue = [&]() -> QString { return seuraava < rivit.size() ? rivit[seuraava++] : (++seuraava, QString()); };

    while (seuraava < rivit.size()) {
        auto k = std::make_unique<TKortti>();
        k->nimi = poista_k_merkki(lue());
        // An empty line after the first line means the name is the line after it, and one more
        // line is passed over.
        if (lue().isEmpty()) {
            k->nimi = poista_k_merkki(lue());
            lue();
        }

        // The credits line: director, country, year and runtime from the end.
        QString s = lue();
        // Drops the first eight characters and the last one of the credits line.
        s = qlt::copy(s, 9, s.size() - 9);
        qsizetype p = etsi_takaperin(s, u',');
        // The runtime is the text after the last comma, less the final character, with " min"
        // added.
        k->kesto = qlt::copy(s, p + 1, s.size() - p - 1) + QStringLiteral(" min");
        s = qlt::copy(s, 1, p - 1);
        p = etsi_takaperin(s, u' ');
        k->vuosi = qlt::copy(s, p + 1, s.size());
        s = qlt::copy(s, 1, p - 1);
        if (qlt::strToIntDef(k->vuosi, 0) > 1980)
            k->aani = QStringLiteral("Hifi Stereo");
        p = etsi_takaperin(s, u',');
        // p + 2 skips the comma and the character after it.
        k->maa = qlt::copy(s, p + 2, s.size());
        s = qlt::copy(s, 1, p - 1);
        k->ohjaaja = qlt::copy(s, 2, s.size());
        // A year that does not parse as a number becomes part of the director text, with a
        // trailing period removed, and the year is left empty.
        if (!qlt::parseInt(k->vuosi)) {
            QString vuosi = k->vuosi;
            if (vuosi.endsWith(u'.'))
                vuosi.chop(1);
            k->ohjaaja += u' ' + vuosi;
            k->vuosi.clear();
        }

        const QString nayttelijat = lue();
        // Drops the first eleven characters and the last one of the cast line.
        k->paanayttelijat = qlt::copy(nayttelijat, 12, nayttelijat.size() - 13);
        if (k->paanayttelijat.size() > 90 && epailyttavat)
            epailyttavat->append(k->nimi);

        k->juoni = lue();
        k->luokitus.clear();
        const QString juoni = qlt::ansiLowerCase(k->juoni);
        // Every row is tested and the last matching row sets the genre, so "kauhutrilleri" wins
        // over "kauhu" and "trilleri".
        for (const TLajityyppi &l : kLajityypit) {
            if (juoni.contains(QString::fromUtf8(l.sana)))
                k->luokitus = QString::fromUtf8(l.lajityyppi);
        }

        // Reads up to and including the next empty line, so the next record starts after it.
        while (seuraava < rivit.size() && !lue().isEmpty()) {
        }
        kortit.push_back(std::move(k));
    }
    return kortit;
}

bool konvertoi_nimet(TOmaList &lista)
{
    bool muuttui = false;
    // Starts at 0, so the first entry is converted too.
    for (qsizetype i = 0; i < lista.count(); ++i) {
        TKortti &k = lista[i];
        // A name without parentheses keeps the original title it has.
        if (!k.nimi.contains(u'('))
            continue;
        const QString alkup = sulkeissa_oleva(k.nimi);
        const QString nimi = poista_sulkeet(k.nimi);
        // When the text in parentheses equals the name without them, the original title is
        // cleared.
        aseta(k.alkup_nimi, alkup == nimi ? QString() : alkup, muuttui);
        aseta(k.nimi, nimi, muuttui);
    }
    return muuttui;
}

bool numeroi_kasetit(TOmaList &lista, const QString &sanat)
{
    QStringList ohitettavat = qlt::commaTextSplit(sanat);
    // An empty text is matched as the single word "##ALL##".
    if (sanat.isEmpty())
        ohitettavat = {QStringLiteral("##ALL##")};
    bool muuttui = false;
    int laskuri = 0;
    for (qsizetype i = 1; i < lista.count(); ++i) {
        TKortti &k = lista[i];
        const bool ohita = std::any_of(ohitettavat.begin(), ohitettavat.end(), [&k](const QString &sana) {
            return sisaltaa(sana, k.formaatti) || sisaltaa(sana, k.kasetilla);
        });
        if (ohita)
            continue;
        // Only numbered cards raise the counter, so skipped cards leave no gaps in the numbers.
        ++laskuri;
        aseta(k.kasetilla, QString::number(laskuri), muuttui);
        aseta(k.sijainti, QStringLiteral("1"), muuttui);
    }
    return muuttui;
}
