// The rules of lending without windows: loan state parts, lending and
// returning by words, the lent list rows, the completion, the day count,
// the profile file and the reminder text.
#include "core/database_code.h"
#include "core/lang_code.h"
#include "lending/lainaus.h"
#include "main/main_form_fixture.h"
#include "platform/cp1252.h"
#include "platform/delphi.h"
#include "platform/text_lines.h"

#include <gtest/gtest.h>

using namespace qlt::test;

namespace {

// Turns a QString into std::string so that EXPECT_EQ can compare it with char literals and print
// readable text when a check fails.
std::string s(const QString &t)
{
    return t.toStdString();
}

// One card of a test collection, with its name, its tape ID and its loan state; an empty state
// means the card is not lent.
struct Kortti {
    const char *nimi;
    const char *nauha;
    const char *lainassa = "";
};

class Lainaus : public ::testing::Test {
protected:
    // paiva has to be the formatted form of the date that lainaa passes, 15.3.2024, because every
    // loan state and history entry the tests expect contains that text.
    void SetUp() override
    {
        lataa_englanti();
        paiva = qlt::formatShortDate(QDate(2024, 3, 15));
        lent = kieli.hae(QStringLiteral("LoanCenter.Lent"));
    }

    // Rebuilds l with luo_nollakortti's card at index 0, so the listed cards start at index 1, as
    // l[1] and lainatut's loop expect. It clears muutettu so that a test can see whether lending
    // set it.
    void kortit(std::initializer_list<Kortti> lista)
    {
        l.clear();
        l.add(luo_nollakortti());
        for (const Kortti &k : lista) {
            auto kortti = std::make_unique<TKortti>();
            kortti->nimi = QString::fromUtf8(k.nimi);
            kortti->kasetilla = QString::fromUtf8(k.nauha);
            kortti->lainassa = QString::fromUtf8(k.lainassa);
            l.add(std::move(kortti));
        }
        l.muutettu = false;
    }

    // Names of the lent cards, in list order.
    QStringList lainatut() const
    {
        QStringList n;
        // Starts at 1 to skip the card at index 0 that kortit puts first.
        for (qsizetype i = 1; i < l.count(); ++i)
            if (!l[i].lainassa.isEmpty())
                n << l[i].nimi;
        return n;
    }

    // Lends the cards that sanat matches to lainaaja on 15.3.2024, or returns them when lainaaja
    // is empty, and gives back the words that matched no card.
    QStringList lainaa(const char *lainaaja, const char *sanat)
    {
        return lainaa_tai_palauta(l, QString::fromUtf8(lainaaja), QString::fromUtf8(sanat), QDate(2024, 3, 15));
    }

    TOmaList l;
    QString paiva;
    QString lent;
};

// The IDs are picked so that words hit cards in different ways: "1" is the ID of two cards,
// "alien" is Aliens' ID while Alien has "2", "DVD 12" contains a blank, and Ronin has no ID.
const std::initializer_list<Kortti> kKokoelma = {
    {"The Matrix", "1"},    {"Matrix Reloaded", "10"}, {"Alien", "2"},
    {"Aliens", "alien"},    {"Heat", "1"},            {"The Animatrix", "12"},
    {"Ronin", ""},          {"Matrix Revolutions", "DVD 12"},
};

} // namespace

// The borrower is the text before the last comma, or the whole text when there is none. The date
// is the text after the last ": " pair, and only when that pair starts before length-2: "ab: "
// gives no date, while ":  x" gives " x".
TEST(LoanState, BorrowerAndDateParts)
{
    const struct {
        const char *tila, *lainaaja, *paiva;
    } cases[] = {
        {"Matti, lent on: 1.2.2003", "Matti", "1.2.2003"},
        {"Matti Meikäläinen, Jr, lent on: 1.2.2003", "Matti Meikäläinen, Jr", "1.2.2003"},
        {"Matti", "Matti", ""},               // edited by hand: all borrower
        {"Matti, sometime", "Matti", ""},     // no colon-blank
        {"", "", ""},
        {"a: ", "a: ", ""},                    // the pair starts past length-2
        {"x: y", "x: y", "y"},
        {"a: b: c", "a: b: c", "c"},           // the last pair
        {"ab: ", "ab: ", ""},
        {": ", ": ", ""},                      // shorter than 3
        {":  x", ":  x", " x"},
        {",", "", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(s(lainaaja_osa(QString::fromUtf8(c.tila))), c.lainaaja) << c.tila;
        EXPECT_EQ(s(lainauspaiva_osa(QString::fromUtf8(c.tila))), c.paiva) << c.tila;
    }
}

// "1" and "10" match IDs exactly: "1" hits The Matrix and Heat, and "10" hits Matrix Reloaded but
// not "DVD 12". "Matrix" has six letters, so it also matches the four names that contain it.
// "Alien" has five letters, so it only matches the ID "alien", whatever the case, which lends
// Aliens but not Alien.
TEST_F(Lainaus, WordsLendByIdInAnyCaseAndByNamesOfSixLetters)
{
    kortit(kKokoelma);
    const QStringList loytymatta = lainaa("Matti", "1, 10, Matrix, Alien");
    EXPECT_EQ(lainatut(), QStringList({"The Matrix", "Matrix Reloaded", "Aliens", "Heat", "The Animatrix", "Matrix Revolutions"}));
    EXPECT_TRUE(loytymatta.isEmpty());
    EXPECT_TRUE(l.muutettu);

    // No card has the ID "Alien", so the word is reported as not found even though a card carries
    // that name.
    kortit({{"Alien", "2"}, {"Heat", "1"}});
    EXPECT_EQ(lainaa("Matti", "1, Alien"), QStringList{"Alien"}) << "five letters only match an ID";
    EXPECT_EQ(lainatut(), QStringList{"Heat"});
}

// Outside quotes, a blank splits words. "Matrix Reloaded" becomes two words, and the six-letter
// "Matrix" lends four cards. Quoted, it is one word and lends one card. "Ronin" is five letters
// and no card has it as an ID, so it is reported and lends nothing.
TEST_F(Lainaus, QuotesKeepBlanksAndEmptyWordsAreSkipped)
{
    const struct {
        const char *sanat;
        QStringList lainatut;
        QStringList loytymatta;
    } cases[] = {
        {"Matrix Reloaded", {"The Matrix", "Matrix Reloaded", "The Animatrix", "Matrix Revolutions"}, {}},
        {"Matrix Ronin", {"The Matrix", "Matrix Reloaded", "The Animatrix", "Matrix Revolutions"}, {"Ronin"}},
        {"\"Matrix Reloaded\"", {"Matrix Reloaded"}, {}},
        {"\"DVD 12\"", {"Matrix Revolutions"}, {}},
        {"ALIEN", {"Aliens"}, {}},
        {",, ,", {}, {}},
        {"", {}, {}},
        {"Ronin", {}, {"Ronin"}},
        {"zzz, 2", {"Alien"}, {"zzz"}},
    };
    for (const auto &c : cases) {
        kortit(kKokoelma);
        EXPECT_EQ(lainaa("Matti", c.sanat), c.loytymatta) << c.sanat;
        EXPECT_EQ(lainatut(), c.lainatut) << c.sanat;
    }
    // Commas and blanks alone give no words at all, not empty ones.
    EXPECT_TRUE(lainaussanat(",, ,").isEmpty());
}

TEST_F(Lainaus, StateAndHistoryTexts)
{
    kortit({{"Heat", "1"}, {"Ronin", "2"}});
    lainaa("  Matti, Jr ", "1");
    // The borrower is trimmed and its comma removed, so "  Matti, Jr " is stored as "Matti Jr".
    // Otherwise lainaaja_osa, which cuts at the last comma, would read back only "Matti".
    EXPECT_EQ(s(l[1].lainassa), s("Matti Jr, " + lent + " " + paiva)) << "trimmed, comma removed";
    EXPECT_EQ(l[1].lainahistoria, QStringList{"#LENTTO# Matti Jr," + paiva});
    EXPECT_EQ(s(lainaaja_osa(l[1].lainassa)), "Matti Jr");
    EXPECT_EQ(s(lainauspaiva_osa(l[1].lainassa)), s(paiva));

    // Lending again replaces the state and adds a second entry, no return.
    lainaa("Maija", "1");
    EXPECT_EQ(s(l[1].lainassa), s("Maija, " + lent + " " + paiva));
    EXPECT_EQ(l[1].lainahistoria, QStringList({"#LENTTO# Matti Jr," + paiva, "#LENTTO# Maija," + paiva}));

    // Returning by ID writes an entry only for a lent card.
    l.muutettu = false;
    // An empty borrower means return. Card 2 was not lent, so it is not reported as missing, and
    // l[2] gets no entry.
    EXPECT_TRUE(lainaa("", "1, 2").isEmpty());
    EXPECT_TRUE(l[1].lainassa.isEmpty());
    EXPECT_EQ(l[1].lainahistoria.size(), 3);
    EXPECT_EQ(s(l[1].lainahistoria.last()), s("#RETURNED#," + paiva));
    EXPECT_TRUE(l[2].lainahistoria.isEmpty()) << "an unlent tape gets no entry";
    EXPECT_TRUE(l.muutettu);

    // A card matched by two words gets two entries.
    lainaa("Ann", "2, 2");
    EXPECT_EQ(l[2].lainahistoria.size(), 2);
}

TEST_F(Lainaus, ReturnByBorrowerTakesOnlyThatBorrower)
{
    kortit({{"A", "1", "Ann, lent on: 1.1.2024"},
            {"B", "2", "Anna, lent on: 1.1.2024"},
            {"C", "3", "Joanne, lent on: 1.1.2024"},
            {"D", "4", " ANN , lent on: 2.1.2024"},
            {"E", "5", "Ann"}});
    // The borrower part is compared trimmed, ignoring case, and as a whole. So "ann" takes A, D ("
    // ANN ") and E, whose state has no comma and is all borrower, which makes 3. Anna and Joanne
    // keep their loans, and returning this way writes no history entry.
    EXPECT_EQ(palauta_lainaajalta(l, QStringLiteral("ann")), 3);
    EXPECT_EQ(lainatut(), QStringList({"B", "C"}));
    EXPECT_TRUE(l[1].lainahistoria.isEmpty());
    EXPECT_EQ(palauta_lainaajalta(l, QStringLiteral("Bob")), 0);
}

TEST_F(Lainaus, LentListHasOneRowPerTapeAndEachNamelessCard)
{
    // Cards sharing a non-empty tape ID make one row, taken from the first card, so tape 7 shows
    // Matti. A card with no ID gets its own row keyed by its quoted name, with inner quotes
    // doubled. The unlent card D gives no row.
    kortit({{"A", "7", "Matti, lent on: 1.2.2003"},
            {"B", "7", "Maija, lent on: 2.2.2003"},
            {"C", "", "Ann, lent on: 3.2.2003"},
            {"Say \"hi\"", "", "Bob"},
            {"D", "8"},
            {"E", "DVD 12", "Ann, lent on: 4.2.2003"}});
    const std::vector<TLainattuRivi> r = lainatut_rivit(l);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(s(r[0].id + "|" + r[0].lainaaja + "|" + r[0].paiva + "|" + r[0].sana), "7|Matti|1.2.2003|7");
    EXPECT_EQ(s(r[1].id + "|" + r[1].lainaaja + "|" + r[1].sana), "\"C\"|Ann|\"C\"");
    EXPECT_EQ(s(r[2].id + "|" + r[2].lainaaja + "|" + r[2].paiva), "\"Say \"\"hi\"\"\"|Bob|");
    EXPECT_EQ(s(r[3].sana), "\"DVD 12\"");
    // What a double click adds reads back as the one word.
    for (const TLainattuRivi &rivi : r)
        EXPECT_EQ(qlt::commaTextSplit(rivi.sana).size(), 1) << s(rivi.sana);
    EXPECT_EQ(s(qlt::commaTextSplit(r[2].sana).first()), "Say \"hi\"");

    // With no card lent, the list is empty.
    kortit({{"A", "7"}});
    EXPECT_TRUE(lainatut_rivit(l).empty());
}

// Arguments: the text, the selection start and length, and the typed key. Typing 'm' on empty text
// gives "Matti" with the cursor at 1. With "Mat" selected at 2, 'i' makes the prefix "Mai", which
// gives "Maija". A backspace at the start of a completion clears the field. A comma is swallowed.
// Case folding is ASCII only, so 'ä' does not match "Äijä" while 'Ä' does.
TEST(BorrowerCompletion, TypingCompletesAndBackspaceUndoes)
{
    const QStringList kohteet = {"Matti", "Maija", "Äijä"};
    const struct {
        const char *t;
        int s, l;
        QChar merkki;
        bool kasitelty, tyhjenna;
        const char *teksti;
        int kursori;
    } cases[] = {
        {"", 0, 0, u'm', true, false, "Matti", 1},
        {"Matti", 1, 4, u'a', true, false, "Matti", 2},
        {"Matti", 2, 3, u'i', true, false, "Maija", 3},
        {"Matti", 1, 4, u'\b', true, true, "", 0},   // back over the completion of m
        {"Maija", 3, 2, u'\b', true, false, "Maija", 2},
        {"", 0, 0, u'x', false, false, "", 0},        // no item: typed as it is
        {"Matti", 5, 0, u'x', false, false, "", 0},
        {"Ma", 2, 0, u',', true, false, "", 0},       // a comma is swallowed
        {"", 0, 0, u'\b', false, false, "", 0},
        {"", 0, 0, QChar(0xE4), false, false, "", 0}, // ä is not Ä by ASCII rules
        {"", 0, 0, QChar(0xC4), true, false, "Äijä", 1},
    };
    for (const auto &c : cases) {
        const TLainaajaTaydennys t = taydenna_lainaaja(QString::fromUtf8(c.t), c.s, c.l, c.merkki, kohteet);
        const std::string nimi = std::string(c.t) + " +" + QString(c.merkki).toStdString();
        EXPECT_EQ(t.kasitelty, c.kasitelty) << nimi;
        EXPECT_EQ(t.tyhjenna, c.tyhjenna) << nimi;
        // Text and cursor are only checked when an item was chosen; for the other cases the
        // expected text must be empty.
        if (t.kohde >= 0) {
            EXPECT_EQ(s(t.teksti), c.teksti) << nimi;
            EXPECT_EQ(t.kursori, c.kursori) << nimi;
        } else {
            EXPECT_STREQ("", c.teksti) << nimi;
        }
    }
}

// Years count 365 days, months 30, and days by difference. For 20.12.2023 to 10.1.2024 that is 365
// - 11·30 - 10 = 25. For 31.1 to 1.3 it is 2·30 - 30 = 30. A later loan date gives a negative
// count.
TEST(OverdueDays, MonthsAreThirtyDaysAndYears365)
{
    const struct {
        QDate lainattu, tanaan;
        int paivat;
    } cases[] = {
        {{2024, 3, 1}, {2024, 3, 31}, 30},
        {{2024, 3, 1}, {2024, 4, 1}, 30},
        {{2024, 3, 1}, {2024, 4, 2}, 31},
        {{2024, 1, 31}, {2024, 3, 1}, 30},
        {{2023, 12, 20}, {2024, 1, 10}, 25},
        {{2024, 5, 1}, {2024, 4, 1}, -30},
    };
    for (const auto &c : cases)
        EXPECT_EQ(lainapaivat(c.lainattu, c.tanaan), c.paivat) << s(c.lainattu.toString());
}

// Blocks are separated by "## next profile" lines. The first three lines of a block are the name,
// phone and address; extra lines are dropped and missing ones stay empty. An empty line after the
// last separator makes an empty profile, but a trailing separator alone makes none. As the last
// case shows, a separator met where the phone or address is expected is read as that value.
TEST(ProfileFile, ReadsBlocksAsTheyStand)
{
    const struct {
        const char *tiedosto;
        std::vector<TProfiili> profiilit;
    } cases[] = {
        {"Matti\r\n040\r\nm@x.fi\r\n## next profile\r\nMaija\r\n050\r\nmaija@x.fi\r\n## next profile\r\n",
         {{"Matti", "040", "m@x.fi"}, {"Maija", "050", "maija@x.fi"}}},
        {"Matti\n040\nm@x.fi\n## next profile\nMaija\n050", {{"Matti", "040", "m@x.fi"}, {"Maija", "050", ""}}},
        {"Matti\r\n040\r\nm@x.fi\r\n## next profile\r\n\r\n", {{"Matti", "040", "m@x.fi"}, {}}},
        {"## next profile\r\n## next profile\r\nA\r\n\r\n\r\n## next profile\r\n", {{}, {}, {"A", "", ""}}},
        {"A\r\n1\r\n2\r\nextra\r\nmore\r\n## next profile\r\nB\r\n", {{"A", "1", "2"}, {"B", "", ""}}},
        // A name "## next profile" ends its block: what follows is misread.
        {"## next profile\r\n1\r\nx@y\r\n## next profile\r\n", {{}, {"1", "x@y", "## next profile"}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(lue_profiilirivit(qlt::splitTextLines(QString::fromUtf8(c.tiedosto))), c.profiilit) << c.tiedosto;
}

TEST(ProfileFile, WritesFourLinesEachInWindows1252)
{
    const std::vector<TProfiili> p = {{"Jörö Äijä", "+358 40 123", "jörö@example.org"}, {"", "", ""}};
    // Each profile is written as four CRLF-ended lines, the last being the separator, in
    // Windows-1252 bytes, and reading them back gives the same profiles, the all-empty one
    // included.
    const QByteArray tavut = profiilitiedoston_sisalto(p);
    EXPECT_EQ(tavut, QByteArray("J\xf6r\xf6 \xc4ij\xe4\r\n+358 40 123\r\nj\xf6r\xf6@example.org\r\n## next profile\r\n"
                                "\r\n\r\n\r\n## next profile\r\n"));
    EXPECT_EQ(lue_profiilirivit(qlt::splitTextLines(qlt::fromCp1252(tavut))), p);
    EXPECT_TRUE(profiilitiedoston_sisalto({}).isEmpty());

    // A value equal to the separator, or holding any line break, is refused because it would split
    // or end a block on reading. A trailing blank makes the value differ from the separator.
    for (const char *huono : {"## next profile", "a\r\nb", "a\nb", "a\rb"})
        EXPECT_FALSE(kelvollinen_profiilin_arvo(QString::fromUtf8(huono))) << huono;
    for (const char *hyva : {"", "## next profile ", "Anna; DROP"})
        EXPECT_TRUE(kelvollinen_profiilin_arvo(QString::fromUtf8(hyva))) << hyva;
}

TEST(ProfileFile, AddressOfTheLastProfileOfThatNameInLowerCase)
{
    // Names are matched whole, ignoring case, non-ASCII letters included, and the last matching
    // profile wins. "Matt" matches nothing, which gives an empty address.
    const std::vector<TProfiili> p = {{"Matti", "", "first@x"}, {"MATTI", "", "second@x"}, {"Äijä", "", "a@x"}};
    EXPECT_EQ(s(profiilin_sahkoposti(p, "matti")), "second@x");
    EXPECT_EQ(s(profiilin_sahkoposti(p, "Matti")), "second@x");
    EXPECT_EQ(s(profiilin_sahkoposti(p, QStringLiteral("äIJÄ"))), "a@x");
    EXPECT_EQ(s(profiilin_sahkoposti(p, "Matt")), "");
}

TEST_F(Lainaus, ReminderDatesCountAndList)
{
    const QString d1 = qlt::formatShortDate(QDate(2003, 2, 1));
    const QString d2 = qlt::formatShortDate(QDate(2003, 3, 5));
    const auto tila = [&](const char *kuka, const QString &d) { return QString::fromUtf8(kuka) + ", lent on: " + d; };
    // The borrowers differ only in case or length. Alien and Aliens share tape 7, Ronin has no ID,
    // and Odd's state has no date part.
    kortit({{"Alien", "7"}, {"Aliens", "7"}, {"Heat", "8"}, {"Ronin", ""}, {"Up", "9"}, {"Odd", "10"}});
    l[1].lainassa = tila("Ann", d1);
    l[2].lainassa = tila("ann", d1);
    l[3].lainassa = tila("Anna", d2);
    l[4].lainassa = tila("Ann", d2);
    l[5].lainassa = tila("Joanne", d2);
    l[6].lainassa = QStringLiteral("Ann");
    const QString and_word = kieli.hae(QStringLiteral("RemindMail.AndWord"));
    // The dates come from Ann and ann's cards (d1, d2), each date once and joined with the AndWord
    // text. Odd's state adds no empty date.
    EXPECT_EQ(s(hae_lainauspaivat(l, "Ann")), s(d1 + " " + and_word + " " + d2)) << "no empty date part";
    EXPECT_EQ(s(laske_lainatut(l, "Ann")), "3") << "tapes 7, 10 and Ronin's empty ID";
    EXPECT_EQ(s(hae_lainauspaivat(l, "Joanne")), s(d2));
    EXPECT_EQ(s(hae_lainauspaivat(l, "Nobody")), s(kieli.hae(QStringLiteral("RemindMail.UnknownLoanDate"))));
    EXPECT_EQ(s(laske_lainatut(l, "Nobody")), "0");

    // The first line is the subject and is kept as it is. A line that is exactly "%LIST%" becomes
    // one line per card lent to the borrower, in list order. A lowercase or indented form stays as
    // plain text. A line that is exactly "##--" is dropped, while "##-- " is kept.
    const QStringList pohja = {"Subject %PROGRAM% %DATE%", "Hi %my_name%, %Amount% tapes since %DATE%:", "%LIST%",
                               "%list%", " %LIST%", "##--", "##-- ", "End"};
    const TMuistutus m = rakenna_muistutus(pohja, l, QStringLiteral("Ann"), {QStringLiteral("Prog"), QStringLiteral("Me")});
    EXPECT_EQ(s(m.otsikko), "Subject %PROGRAM% %DATE%");
    const QString id = kieli.hae(QStringLiteral("RemindMail.MovieID"));
    EXPECT_EQ(m.rivit, QStringList({"Hi Me, 3 tapes since " + d1 + " " + and_word + " " + d2 + ":",
                                    "Alien, " + id + " 7", "Aliens, " + id + " 7", "Ronin, " + id + " ",
                                    "Odd, " + id + " 10", "%list%", " %LIST%", "##-- ", "End"}));
    // A template with only a subject gives no body lines.
    EXPECT_TRUE(rakenna_muistutus({"Only a subject"}, l, "Ann", {}).rivit.isEmpty());
}

// The test builds the short format with a two-digit year and checks that parsing maps "50" to 1950
// and "49" to 2049.
TEST(ShortDates, TwoDigitYearsFallIn1950To2049)
{
    const QString f = qlt::shortDateFormat();
    QString kaksi = f;
    kaksi.replace(QStringLiteral("yyyy"), QStringLiteral("yy"));
    for (int vuosi : {1950, 1975, 1999, 2000, 2049}) {
        const QString t = QLocale::c().toString(QDate(vuosi, 6, 7), kaksi);
        EXPECT_EQ(qlt::parseShortDate(t).year(), vuosi) << s(t);
    }
}
