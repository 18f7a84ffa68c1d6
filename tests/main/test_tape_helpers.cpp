/*
 * Tests the tape helper functions against small card lists. Each test fills korttilista through
 * collection with cards built from CardSpec, calls a helper with a tape value and checks the
 * returned string and what scripted() recorded as shown. SetUp loads the English language file so
 * that messages have text, and TearDown empties the list so no cards carry over into the next
 * test. Because collection clears the list first, a test can build several lists one after
 * another.
 */
#include "main/main_form_tapes.h"

#include "core/database_code.h"
#include "core/lang_code.h"
#include "support/scripted_interaction.h"

#include <gtest/gtest.h>

using qlt::test::scripted;

namespace {

// length and position default to empty, so most specs give only tape, format and runtime.
struct CardSpec {
    const char *tape;
    const char *format;
    const char *runtime;
    const char *length = "";
    const char *position = "";
};

class TapeHelpers : public ::testing::Test {
protected:
    void SetUp() override
    {
        kieli.nollaa();
        kieli.lataa(QStringLiteral(QLT_SOURCE_DIR "/data/home/data/lang/English.lang"));
    }
    void TearDown() override { tyhjenna_lista(); }

    void collection(std::initializer_list<CardSpec> cards)
    {
        tyhjenna_lista();
        korttilista.muutettu = false;
        for (const CardSpec &c : cards) {
            auto k = std::make_unique<TKortti>();
            k->nimi = "movie";
            k->kasetilla = c.tape;
            k->formaatti = c.format;
            k->kesto = c.runtime;
            k->nauhan_pituus = c.length;
            k->sijainti = c.position;
            korttilista.add(std::move(k));
        }
    }
};

} // namespace

TEST_F(TapeHelpers, UsedMinutesBySpeed)
{
    // The expected 135 equals 90 plus half of 90, and 33 is 100 divided by 3 with the fraction
    // dropped; a tape with no cards gives 0.
    collection({{"1", "SP", "90 min"}, {"1", "LP", "1h 30min"}, {"2", "EP", "100 min"}, {"3", "sp", ""}});
    EXPECT_EQ(kaytetty_nauha("1"), "135");
    EXPECT_EQ(kaytetty_nauha("2"), "33");
    EXPECT_EQ(kaytetty_nauha("3"), "-99999");
    EXPECT_EQ(kaytetty_nauha("none"), "0");

    // A tape holding a DVD card among SP cards must give a negative count, and no message may be
    // shown for it.
    collection({{"1", "SP", "90 min"}, {"1", "DVD", "90 min"}, {"1", "SP", "30 min"}});
    EXPECT_LT(kaytetty_nauha("1").toInt(), 0);
    EXPECT_TRUE(scripted().shown().empty());
}

TEST_F(TapeHelpers, RuntimeThatIsNotANumberIsReportedAndSkipped)
{
    collection({{"1", "SP", "90 min"}, {"1", "SP", "about 2 hours"}});
    EXPECT_EQ(kaytetty_nauha("1"), "90");
    ASSERT_EQ(scripted().shown().size(), 1u);
    // The check only asks that the text of the one message contains "2".
    EXPECT_TRUE(scripted().shown()[0].text.contains("2")) << scripted().shown()[0].text.toStdString();
}

TEST_F(TapeHelpers, TapeLengthAgreementAndDisagreement)
{
    // Tape 2's different length does not conflict with tape 1, and a tape with no cards gives an
    // empty length.
    collection({{"1", "SP", "", "180"}, {"2", "SP", "", "240"}, {"1", "SP", "", "180"}});
    EXPECT_EQ(get_kasetin_pituus("1"), "180");
    EXPECT_EQ(get_kasetin_pituus("3"), "");
    EXPECT_TRUE(scripted().shown().empty());

    // A disagreement found at the last card leaves the length unknown, with one message.
    collection({{"1", "SP", "", "180"}, {"1", "SP", "", "240"}});
    EXPECT_EQ(get_kasetin_pituus("1"), "");
    ASSERT_EQ(scripted().count(qlt::test::Shown::Plain), 1);

    // An empty length before a known one is no disagreement.
    scripted().reset();
    collection({{"1", "SP", "", ""}, {"1", "SP", "", "240"}});
    EXPECT_EQ(get_kasetin_pituus("1"), "240");
    EXPECT_TRUE(scripted().shown().empty());

    // Both cards of tape 1, at indices 1 and 2, take the new length, and the list is marked as
    // changed.
    aseta_kasetin_pituus("1", "120");
    EXPECT_TRUE(korttilista.muutettu);
    EXPECT_EQ(korttilista[1].nauhan_pituus, "120");
    EXPECT_EQ(korttilista[2].nauhan_pituus, "120");
}

TEST_F(TapeHelpers, NextFreePositionAndFormatMix)
{
    // Tape 1's positions 1 and 3b lead to 4; tape 2, whose only position is x, and tape 9, which
    // has no cards, both lead to 1. Tape 3 mixes LP with DVD and is the only mix the format check
    // rejects.
    collection({{"1", "SP", "", "", "1"}, {"1", "LP", "", "", "3b"}, {"2", "DVD", "", "", "x"}, {"3", "LP", "", "", ""},
                {"3", "DVD", "", "", ""}, {"4", "SVCD", "", "", ""}});
    EXPECT_EQ(seuraava_vapaa_paikka("1"), "4");
    EXPECT_EQ(seuraava_vapaa_paikka("2"), "1");
    EXPECT_EQ(seuraava_vapaa_paikka("9"), "1");
    EXPECT_TRUE(tarkista_formaatit("1"));
    EXPECT_TRUE(tarkista_formaatit("2"));
    EXPECT_FALSE(tarkista_formaatit("3"));
    EXPECT_TRUE(tarkista_formaatit("4"));
}
