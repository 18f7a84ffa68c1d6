/*
 * Tests Tlang, the language table: loading CRLF "key=value" files read as Windows-1252, case-blind
 * look-up through hae, placeholder filling through lisaa_muuttuja and hae_muuttujin, the cut at
 * kPisinTeksti, the repeated-request warning and the order in which registered windows are
 * re-texted. Each test gets a fresh Tlang from the fixture, and the scripted interaction records
 * every message shown, so tests count the messages a look-up produces.
 */
#include "core/lang_code.h"

#include "platform/cp1252.h"
#include "platform/io_error.h"
#include "support/scripted_interaction.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

using qlt::test::scripted;
using qlt::test::Shown;

namespace {

class LangTest : public ::testing::Test {
protected:
    Tlang lang;

    // Writes the content under langtest/ in the test home, loads it into the fixture's table and
    // returns the relative path.
    QString load(const char *name, const QByteArray &content)
    {
        const QString rel = QStringLiteral("langtest/") + name;
        qlt::test::writeHomeFile(rel, content);
        lang.lataa(qlt::test::homeFile(rel));
        return rel;
    }
};

} // namespace

TEST_F(LangTest, KeysMatchIgnoringCaseAndBarsBecomeLineBreaks)
{
    // The blank line, the line starting with "#", the key with a trailing space and the one with a
    // leading space are all expected to be missing; a "#" inside a value stays, and only the first
    // "=" splits key from value.
    load("a.lang", "Main.MovieName=Movie name\r\n"
                   "Main.Lines=one|two|three\r\n"
                   "   \r\n"
                   "Main.Comment=Has # inside\r\n"
                   "# Main.Skipped=x\r\n"
                   "Main.Blank =x\r\n"
                   " Main.Lead=x\r\n"
                   "Main.Eq=a=b\r\n");
    EXPECT_EQ(lang.hae("main.moviename"), "Movie name");
    EXPECT_EQ(lang.hae("MAIN.MOVIENAME"), "Movie name");
    EXPECT_EQ(lang.hae("Main.Lines"), "one\rtwo\rthree");
    EXPECT_EQ(lang.hae("Main.Eq"), "a=b");
    EXPECT_TRUE(scripted().shown().empty());

    // A line that starts with "=" belongs to the empty key.
    load("a2.lang", "=no name\r\n");
    EXPECT_EQ(lang.hae(""), "no name");
    EXPECT_TRUE(scripted().shown().empty());

    // The record is reset for each key, so every failed look-up must show exactly one Error
    // message naming the key.
    for (const char *missing : {"Main.Comment", "Main.Skipped", "Main.Blank", "Main.Lead", "No.Such"}) {
        scripted().reset();
        EXPECT_EQ(lang.hae(missing), "<Missing key>") << missing;
        ASSERT_EQ(scripted().shown().size(), 1u);
        EXPECT_EQ(scripted().shown()[0].type, qlt::MsgType::Error);
        EXPECT_EQ(scripted().shown()[0].text, QString("Languagefile is missing key: ") + missing);
    }
}

TEST_F(LangTest, EmptyValueIsInvalidOncePerLookup)
{
    load("b.lang", "Main.Empty=\r\n");
    // Each look-up shows its own message, so two calls give two.
    EXPECT_EQ(lang.hae("Main.Empty"), "<Invalid key>");
    EXPECT_EQ(lang.hae_muuttujin("Main.Empty"), "<Invalid key>");
    ASSERT_EQ(scripted().shown().size(), 2u);
    EXPECT_EQ(scripted().shown()[0].text, "key: Main.Empty= is invalid!");
}

TEST_F(LangTest, FirstLoadedFileWins)
{
    load("first.lang", "Main.A=first\r\n");
    // The second file adds keys it alone holds but does not replace a key already loaded.
    load("second.lang", "Main.A=second\r\nMain.B=only second\r\n");
    EXPECT_EQ(lang.hae("Main.A"), "first");
    EXPECT_EQ(lang.hae("Main.B"), "only second");
}

TEST_F(LangTest, PlaceholdersInAnyCase)
{
    load("c.lang", "Error.File=File %FNAME% of %Count% not found|%fname%\r\n");
    lang.tyhjenna_muuttujat();
    lang.lisaa_muuttuja("%fname%", "x.qlt");
    lang.lisaa_muuttuja("%count%", "3");
    // %fname% and %count% match %FNAME% and %Count% regardless of case.
    EXPECT_EQ(lang.hae_muuttujin("Error.File"), "File x.qlt of 3 not found\rx.qlt");
    // The plain look-up leaves placeholders alone.
    EXPECT_EQ(lang.hae("Error.File"), "File %FNAME% of %Count% not found\r%fname%");
    // A name set again replaces its earlier value.
    lang.lisaa_muuttuja("%FNAME%", "y.qlt");
    EXPECT_EQ(lang.hae_muuttujin("Error.File"), "File y.qlt of 3 not found\ry.qlt");
    lang.tyhjenna_muuttujat();
    EXPECT_EQ(lang.hae_muuttujin("Error.File"), "File %FNAME% of %Count% not found\r%fname%");
}

// Texts stop at what a window can show: a longer value is cut when loaded,
// and placeholders fill a text only up to that length. Each placeholder is
// replaced in the text its predecessors left, in the order they were added.
TEST_F(LangTest, TextsAreCutAtTheLongestAWindowShows)
{
    // If n were 12, Main.Many would hold four "%n%"; filled with "12345" that grows to 20
    // characters and is cut to 12, which "12345" repeated n / 5 + 1 = 3 times and cut to 12 also
    // gives.
    const qsizetype n = Tlang::kPisinTeksti;
    load("long.lang", "Main.Long=" + QByteArray(n + 10, 'v') + "\r\nMain.Exact=" + QByteArray(n, 'w')
                          + "\r\nMain.Many=" + QByteArray("%n%").repeated(n / 3) + "\r\nMain.Chain=%a%|%b%\r\n");
    EXPECT_EQ(lang.hae("Main.Long"), QString(n, u'v'));
    EXPECT_EQ(lang.hae("Main.Exact"), QString(n, u'w'));

    lang.lisaa_muuttuja("%n%", "12345");
    EXPECT_EQ(lang.hae_muuttujin("Main.Many"), QStringLiteral("12345").repeated(n / 5 + 1).left(n));
    lang.tyhjenna_muuttujat();
    // An empty value removes every placeholder, leaving an empty text.
    lang.lisaa_muuttuja("%n%", "");
    EXPECT_EQ(lang.hae_muuttujin("Main.Many"), "");

    lang.tyhjenna_muuttujat();
    // %a% is filled first and inserts "%B%", which the later %b% then fills because the match
    // ignores case: the first line becomes "<b>".
    lang.lisaa_muuttuja("%a%", "<%B%>");
    lang.lisaa_muuttuja("%b%", "b");
    EXPECT_EQ(lang.hae_muuttujin("Main.Chain"), "<b>\rb");
    EXPECT_TRUE(scripted().shown().empty());
}

TEST_F(LangTest, MissingFileRaisesAndKeepsEarlierLines)
{
    load("d.lang", "Main.A=a\r\n");
    // The failed load throws IoError and leaves the lines already loaded in place.
    EXPECT_THROW(lang.lataa(qlt::test::homeFile("langtest/none.lang")), qlt::IoError);
    EXPECT_EQ(lang.hae("Main.A"), "a");
}

TEST_F(LangTest, ReadsWindows1252)
{
    // Bytes above 0x7F are read as Windows-1252, as the expected text shows.
    load("e.lang", "Main.Colour=Kyll\xE4 \x80\r\n");
    EXPECT_EQ(lang.hae("Main.Colour"), QString::fromUtf16(u"Kyllä €"));
}

TEST_F(LangTest, LoopWarningFromTheTwelfthRequest)
{
    load("f.lang", "Main.A=a\r\nMain.B=b\r\n");
    // With the check on, eleven requests for the same key pass quietly and the twelfth shows one
    // Plain warning.
    lang.silmukka_tarkistus = true;
    for (int i = 0; i < 11; ++i)
        lang.hae("Main.A");
    EXPECT_EQ(scripted().count(Shown::Plain), 0);
    lang.hae("Main.A");
    ASSERT_EQ(scripted().count(Shown::Plain), 1);
    EXPECT_EQ(scripted().shown()[0].text, "WARNING: loop reguested key id: Main.A\rNotify developer!");
    lang.hae("Main.B");
    lang.hae("main.b"); // case matters for the loop check
    EXPECT_EQ(scripted().count(Shown::Plain), 1);
}

TEST_F(LangTest, ReTextsWindowsInTheirOrder)
{
    std::vector<int> calls;
    // The pushed numbers mark the expected order, Main, Asetukset, Etsi, whatever the order of
    // registration; removing Main drops only its callback.
    lang.rekisteroi_ikkuna(Tlang::Etsi, [&] { calls.push_back(4); });
    lang.rekisteroi_ikkuna(Tlang::Main, [&] { calls.push_back(0); });
    lang.rekisteroi_ikkuna(Tlang::Asetukset, [&] { calls.push_back(2); });
    lang.paivita_ikkunat();
    EXPECT_EQ(calls, (std::vector<int>{0, 2, 4}));
    lang.poista_ikkuna(Tlang::Main);
    calls.clear();
    lang.paivita_ikkunat();
    EXPECT_EQ(calls, (std::vector<int>{2, 4}));
}
