// Reading collection texts: plain-text detection, the header, every rule of
// the card block, merging, crash recovery and the conversion of old files.
#include "collection_fixture.h"

#include "core/debugger.h"
#include "platform/io_error.h"
#include "support/resource_limits.h"

#include <malloc.h>
#include <optional>

using namespace collection_test;
using qlt::test::scripted;

namespace {

// Adds two helpers to the shared fixture. `lue` reads a given text with one call.
// `palautuskysymys` builds the recovery question a test expects. Every test reads into
// `korttilista` through them or through `lue_tiedosto` directly.
class Reader : public CollectionTest {
protected:
    // Writes `sisalto` to luku.qlt and reads that file into `korttilista`. With `yhdista` true the
    // read adds to the open list instead of replacing it, as MergeAppendsAndRefusesAReusedCover
    // shows. Each call overwrites the same file, so a later `lue` replaces the text an earlier one
    // left.
    void lue(const QByteArray &sisalto, bool yhdista = false)
    {
        lue_tiedosto(kirjoita(QStringLiteral("luku.qlt"), sisalto), yhdista, false, korttilista);
    }
    // The recovery question, naming the file the recovered collection goes to.
    static QString palautuskysymys(const char *nimi = "resume.qlt")
    {
        kieli.tyhjenna_muuttujat();
        kieli.lisaa_muuttuja(QStringLiteral("%fname%"), QString::fromLatin1(nimi));
        // The expected wording comes from the language resource with `%fname%` set to `nimi`, so
        // tests compare against whatever that key holds rather than a fixed string.
        return kieli.hae_muuttujin(QStringLiteral("IO.Read.CrashRecovery"));
    }
};

} // namespace

// The cases fix the boundary. A 49-byte file is plain text whatever it holds. A 50-byte file is an
// archive unless it starts with the marker in exactly this case, so "Hae quillo" with a lower-case
// q is an archive. An empty file is not an archive, and a missing file throws `IoError` instead of
// returning false.
TEST_F(Reader, PlainTextIsShortOrMarked)
{
    struct Case {
        QByteArray bytes;
        bool arkisto;
    } cases[] = {
        {QByteArray(49, 'x'), false},
        {"Hae Quillo" + QByteArray(40, 'x'), false},
        {QByteArray(50, 'x'), true},
        {"Hae quillo" + QByteArray(40, 'x'), true},
        {QByteArray(), false},
    };
    for (const auto &c : cases) {
        kirjoita(QStringLiteral("raja.bin"), c.bytes);
        // Streaming the size names the failing case, since several cases share the same bytes at
        // the start.
        EXPECT_EQ(on_arkisto(QStringLiteral("raja.bin")), c.arkisto) << c.bytes.size();
    }
    EXPECT_THROW(on_arkisto(QStringLiteral("ei_ole.qlt")), qlt::IoError);
}

// Writes the index 0 card plus three full cards to text and reads them back. It then compares
// single fields, whole card texts and finally the whole text again. A field lost or re-encoded on
// either the write or the read side fails one of these.
TEST_F(Reader, RoundTripKeepsEveryFieldAndByte)
{
    TOmaList alkup;
    alkup.add(luo_nollakortti());
    for (int n = 1; n <= 3; ++n)
        alkup.add(taysi_kortti(n));
    const QByteArray teksti = kokoelman_teksti(alkup);
    lue("Hae Quillotheque\r\n" + teksti);

    // Index 0 is the card `luo_nollakortti` made; 1 to 3 are the full cards.
    ASSERT_EQ(korttilista.count(), 4);
    EXPECT_TRUE(naytetyt().empty());
    EXPECT_EQ(korttilista.tiedoston_versio, "1.38");
    EXPECT_EQ(tietokanta_tiedosto, "luku.qlt");
    EXPECT_FALSE(korttilista.muutettu);
    const TKortti &k = korttilista[2];
    EXPECT_EQ(k.aani, "Ääniraita Dolby");
    EXPECT_EQ(k.kasetilla, "Kyllä");
    EXPECT_EQ(k.juoni, "Juoni maksaa 5 €, “lainaukset” ja ‰");
    EXPECT_EQ(k.paanayttelijat, "Émile, Zoë");
    EXPECT_EQ(k.lisatieto_nimi[8], "Kenttä 8");
    EXPECT_EQ(k.lainahistoria, alkup[2].lainahistoria);
    EXPECT_EQ(k.muistionakyma, 2);
    EXPECT_FALSE(k.hae_kansi);
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(korttiteksti(korttilista[n]), korttiteksti(alkup[n])) << n;
    // Writing the read list again must give identical bytes, which also covers the index 0 card
    // and field order.
    EXPECT_EQ(kokoelman_teksti(korttilista), teksti);
}

// A text of a megabyte and more is read a piece at a time: wherever the
// pieces end, inside a long value or between CR and LF, every card reads back
// byte for byte, and a line longer than a piece is read whole.
TEST_F(Reader, ALargeTextReadsBackWhereverItsPiecesEnd)
{
    TOmaList alkup;
    alkup.add(luo_nollakortti());
    for (int n = 1; n <= 500; ++n) {
        TKortti &k = alkup.add(taysi_kortti(n));
        // Plot lengths vary from 1500 to 2499 so card boundaries never line up with a fixed piece
        // size. For example, n = 1 gives 1500 + 37 = 1537 letters 'b', and n = 27 gives 1500 + 999
        // = 2499 letters 'b'.
        k.juoni = QString(1500 + (n * 37) % 1000, QChar(u'a' + n % 26));
    }
    const QByteArray teksti = kokoelman_teksti(alkup);
    // Over one MiB (1 << 20 = 1048576 bytes), so the read needs several pieces.
    ASSERT_GT(teksti.size(), 1 << 20);
    // The header lines sit before this marker, so it is found past offset 0.
    const qsizetype alkaa = teksti.indexOf("## Tietokanta alkaa");
    ASSERT_GT(alkaa, 0);
    // Lines before the header are passed over; their length moves every
    // later byte of the text against the pieces.
    for (int siirto : {1, 2, 3, 4, 500, 1501}) {
        SCOPED_TRACE(siirto);
        // The line of x's lies after the plain-text marker and before the header, and is passed
        // over.
        lue("Hae Quillotheque\r\n" + QByteArray(siirto, 'x') + "\r\n" + teksti);
        ASSERT_EQ(korttilista.count(), alkup.count());
        EXPECT_EQ(kokoelman_teksti(korttilista), teksti);
    }

    // Ignored lines beyond the card layout, each longer than any piece.
    QByteArray pitka = otsake() + blokki({{1, "A"}}, false);
    for (int i = 0; i < 3; ++i)
        pitka += QByteArray(700 * 1024 + i, 'z') + "\r\n";
    pitka += "## Seuraava kortti\r\n" + blokki({{1, "B"}, {2, "Luokka"}}) + blokki({{1, "C"}}, false);
    // Drops the final CR LF, so the text ends inside C's block without a line break.
    pitka.chop(2);
    lue(pitka);
    // The index 0 card, A, B and C; the long lines set no field.
    ASSERT_EQ(korttilista.count(), 4);
    EXPECT_EQ(korttilista[2].nimi, "B");
    EXPECT_EQ(korttilista[2].luokitus, "Luokka");
    EXPECT_EQ(korttilista[3].nimi, "C");
    EXPECT_TRUE(naytetyt().empty());

    // A line of 40 MB is read a block at a time and never held whole.
    {
        // A line of 40 << 20 = 41943040 bytes of 'z' inside A's block, past its layout.
        QByteArray jattilainen = otsake() + blokki({{1, "A"}}, false) + QByteArray(40 << 20, 'z') + "\r\n"
                                 + "## Seuraava kortti\r\n" + blokki({{1, "B"}});
        kirjoita(QStringLiteral("luku.qlt"), jattilainen);
    }
    // Emptied before the limit is set, so the 16 MiB below applies to this read without the
    // earlier 500-card list.
    tyhjenna_lista();
    odota_vapautus();
    {
        // 16 << 20 bytes of address space, well under the 40 MiB line, so holding that line whole
        // would fail. The limit lifts when `raja` leaves scope at the closing brace, before the
        // checks run.
        const qlt::test::AddressSpaceLimit raja(qint64(16) << 20);
        lue_tiedosto(QStringLiteral("luku.qlt"), false, false, korttilista);
    }
    // The index 0 card, A and B. The giant line was read past and dropped.
    ASSERT_EQ(korttilista.count(), 3);
    EXPECT_EQ(korttilista[2].nimi, "B");
}

// Opening another collection frees the cards of the one before, however
// many, and leaves the new cards alone.
TEST_F(Reader, OpeningAnotherCollectionFreesTheCardsOfTheOneBefore)
{
    QByteArray suuri = otsake();
    for (int n = 1; n <= 5000; ++n)
        suuri += blokki({{1, "Elokuva " + QByteArray::number(n)}, {8, QByteArray(200, 'j')}});
    odota_vapautus();
    // Trims the heap first so `uordblks`, glibc's count of bytes in allocated chunks, starts from
    // a low baseline.
    malloc_trim(0);
    const size_t alussa = mallinfo2().uordblks;
    lue(suuri);
    ASSERT_EQ(korttilista.count(), 5001);
    const size_t suuren_kanssa = mallinfo2().uordblks;
    // At least 400 bytes more per card proves the cards are really held. 200 plot characters
    // already take 400 bytes as UTF-16.
    ASSERT_GT(suuren_kanssa, alussa + 5000 * 400);

    // A second `lue` without merging must replace the 5000 cards.
    lue(otsake() + blokki({{1, "Toinen"}, {8, "Juoni"}}));
    odota_vapautus();
    ASSERT_EQ(korttilista.count(), 2);
    EXPECT_EQ(korttilista[1].nimi, "Toinen");
    EXPECT_EQ(korttilista[1].juoni, "Juoni");
    // The current card points at the first real card, not at a position left over from the big
    // list.
    EXPECT_EQ(nykyinen_kortti, 1);
    // In-use memory must fall back to within a tenth of what the big list added. If it added 3 MB,
    // at most 300 KB may remain.
    EXPECT_LT(mallinfo2().uordblks, alussa + (suuren_kanssa - alussa) / 10);
}

// Each case sets only the listed lines of one block, and `blokki` fills the rest. `tarkista` then
// checks the one card that results, at index 1.
TEST_F(Reader, CardLineRules)
{
    // Card text is raw bytes, so the translated "not defined" label is converted to Windows-1252
    // to match what a file would hold.
    const QByteArray scriptNotDefined = qlt::toCp1252(teksti("Main.ScriptNotDefined"));
    struct Case {
        const char *nimi;
        std::map<int, QByteArray> rivit;
        std::function<void(const TKortti &)> tarkista;
    } cases[] = {
        {"booleans are exactly TRUE", {{39, "TRUE "}, {40, "true"}, {41, "TRUE"}, {47, "True"}},
         [](const TKortti &k) {
             EXPECT_FALSE(k.extrat[0]);
             EXPECT_FALSE(k.extrat[1]);
             EXPECT_TRUE(k.extrat[2]);
             EXPECT_FALSE(k.extrat[8]);
         }},
        {"script label empty", {{18, ""}}, [](const TKortti &k) { EXPECT_EQ(k.lisatieto_nimi[0], "Script"); }},
        {"script label not defined", {{18, scriptNotDefined}},
         [](const TKortti &k) { EXPECT_EQ(k.lisatieto_nimi[0], "Script"); }},
        {"script label kept", {{18, "Tuottaja"}, {20, ""}},
         [](const TKortti &k) {
             EXPECT_EQ(k.lisatieto_nimi[0], "Tuottaja");
             EXPECT_EQ(k.lisatieto_nimi[1], "");
         }},
        {"cover search follows the IMDb code", {{36, "0123456"}, {50, ""}},
         [](const TKortti &k) { EXPECT_TRUE(k.hae_kansi); }},
        {"no cover search without a code", {{36, ""}, {50, ""}}, [](const TKortti &k) { EXPECT_FALSE(k.hae_kansi); }},
        {"old cover address dropped", {{51, "http://x/GFX\\Kannet/1.jpg"}},
         [](const TKortti &k) { EXPECT_EQ(k.kansi_url, ""); }},
        {"cover address kept", {{51, "http://x/gfx/kannet/1.jpg"}},
         [](const TKortti &k) { EXPECT_EQ(k.kansi_url, "http://x/gfx/kannet/1.jpg"); }},
        {"placeholders read empty",
         {{2, "Ei m\xe4\xe4ritelty!"}, {3, "Custom1:"}, {4, "Custom4:"}, {5, "Custom5:"}, {6, "Ei m\xe4\xe4ritelty"}},
         [](const TKortti &k) {
             EXPECT_EQ(k.luokitus, "");
             EXPECT_EQ(k.maa, "");
             EXPECT_EQ(k.kasetilla, "");
             EXPECT_EQ(k.aani, "Custom5:");
             EXPECT_EQ(k.paanayttelijat, "Ei määritelty");
         }},
        {"memo mode reads leading digits", {{49, "12abc"}}, [](const TKortti &k) { EXPECT_EQ(k.muistionakyma, 12); }},
        {"memo mode unreadable", {{49, "abc"}}, [](const TKortti &k) { EXPECT_EQ(k.muistionakyma, 0); }},
        {"line feeds removed", {{8, "yksi\nkaksi\n"}}, [](const TKortti &k) { EXPECT_EQ(k.juoni, "yksikaksi"); }},
        {"cover paths outside the program folder",
         {{35, "..\\..\\etc\\passwd"}},
         [](const TKortti &k) { EXPECT_EQ(k.kansikuva, ""); }},
        {"absolute cover path", {{35, "/etc/passwd"}}, [](const TKortti &k) { EXPECT_EQ(k.kansikuva, ""); }},
        {"cover path with a drive", {{35, "C:\\kuvat\\a.jpg"}}, [](const TKortti &k) { EXPECT_EQ(k.kansikuva, ""); }},
        {"relative cover path kept", {{35, "data\\temp\\a.jpg"}},
         [](const TKortti &k) { EXPECT_EQ(k.kansikuva, "data\\temp\\a.jpg"); }},
        {"history split at commas and blanks", {{56, "\"a b\",c d,\"\"\"q\"\"\""}},
         [](const TKortti &k) { EXPECT_EQ(k.lainahistoria, (QStringList{"a b", "c", "d", "\"q\""})); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nimi);
        // Each case is a fresh read, so cases cannot affect one another.
        lue(otsake() + blokki(c.rivit));
        // The index 0 card plus the case's one card.
        ASSERT_EQ(korttilista.count(), 2);
        c.tarkista(korttilista[1]);
    }
}

TEST_F(Reader, BlockStructure)
{
    struct Case {
        const char *nimi;
        QByteArray runko;
        QStringList nimet;
        const char *luokka = nullptr; // the first card's genre, where it tells
    } cases[] = {
        {"header only", {}, {}},
        {"end marker missing at the end", blokki({{1, "A"}}) + blokki({{1, "B"}}, false), {"A", "B"}},
        // A block that sets no field is no card: lines left empty, markers alone.
        {"empty lines after the last marker", blokki({{1, "A"}}) + "\r\n\r\n", {"A"}},
        {"markers alone", "## Seuraava kortti\r\n" + blokki({{1, "A"}}) + "## Seuraava kortti\r\n\r\n## Seuraava kortti\r\n",
         {"A"}},
        {"a nameless card that sets a field stays", blokki({{1, ""}, {2, "Luokka"}}), {""}},
        {"lines beyond the layout ignored", blokki({{1, "A"}}, false) + "ylim\xe4\xe4r\xe4inen\r\n## Seuraava kortti\r\n" + blokki({{1, "B"}}),
         {"A", "B"}},
        {"end markers on the same line of cards in a row", "A\r\n## Seuraava kortti\r\nB\r\n## Seuraava kortti\r\nC\r\n",
         {"A", "B", "C"}},
        {"lone CR ends a line", QByteArray("A\rLuokka\r\n"), {"A"}, "Luokka"},
        {"line feeds inside an end marker", "A\r\n\n## Seuraava\n kortti\n\r\nB\r\n", {"A", "B"}},
        {"a value that only starts like the marker", "C\r\n## Seuraava korttix\r\n## Seuraava kortti\r\nD\r\n",
         {"C", "D"}, "## Seuraava korttix"},
        {"a value that is the marker's start", "E\r\n## Seuraava\r\n## Seuraava kortti\r\n", {"E"}, "## Seuraava"},
    };
    // `runko` follows the header directly. Names are gathered from index 1 on, skipping the index
    // 0 card.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nimi);
        lue(otsake() + c.runko);
        QStringList nimet;
        for (qsizetype i = 1; i < korttilista.count(); ++i)
            nimet << korttilista[i].nimi;
        // Cases worth tracing: a lone CR ends a line, so "A\rLuokka" gives name A and genre
        // Luokka. Line feeds are removed before the end marker is matched, so "## Seuraava\n
        // kortti\n" still ends A's card. "## Seuraava korttix" and a bare "## Seuraava" match no
        // marker, so each stays as the genre value.
        EXPECT_EQ(nimet, c.nimet);
        // Checked only where the case sets `luokka`.
        if (c.luokka)
            EXPECT_EQ(korttilista[1].luokitus, QString::fromLatin1(c.luokka));
    }
}

// Values that recur on a line are read once and kept as one string, and read
// by the same rules as the first time, whether the card before held the same
// value or not. The additional fields 1..8 take room only on a card that sets one.
TEST_F(Reader, RecurringValuesAreSharedAndReadByTheSameRules)
{
    lue(otsake() + blokki({{1, "A"}, {2, "Drama"}, {3, "Custom1:"}, {12, "DVD"}})
        + blokki({{1, "B"}, {2, "Ei m\xe4\xe4ritelty!"}, {3, "USA"}, {12, "VHS"}, {19, "Joku"}, {20, "Tuottaja"}})
        + blokki({{1, "C"}, {2, "Ei m\xe4\xe4ritelty!"}, {3, "Custom1:"}, {12, "DVD"}})
        + blokki({{1, "D"}, {2, "Drama"}, {3, "Custom1:"}, {12, "DVD"}}));
    ASSERT_EQ(korttilista.count(), 5);
    const TKortti &a = korttilista[1], &b = korttilista[2], &c = korttilista[3], &d = korttilista[4];
    EXPECT_EQ(QStringList({a.luokitus, b.luokitus, c.luokitus, d.luokitus}), QStringList({"Drama", "", "", "Drama"}));
    EXPECT_EQ(QStringList({a.maa, b.maa, c.maa, d.maa}), QStringList({"", "USA", "", ""}));
    EXPECT_EQ(QStringList({a.formaatti, b.formaatti, c.formaatti, d.formaatti}), QStringList({"DVD", "VHS", "DVD", "DVD"}));
    // Equal `constData` pointers prove that C and D hold the very string read for A, not equal
    // copies. C comes two cards after A, with B's VHS between them.
    EXPECT_EQ(c.formaatti.constData(), a.formaatti.constData()) << "a card apart";
    EXPECT_EQ(d.formaatti.constData(), a.formaatti.constData()) << "the card before";
    EXPECT_EQ(d.luokitus.constData(), a.luokitus.constData());
    EXPECT_NE(a.nimi.constData(), b.nimi.constData());

    EXPECT_EQ(b.lisatieto_nimi[1], "Tuottaja");
    EXPECT_EQ(b.lisatieto[1], "Joku");
    EXPECT_TRUE(b.lisatieto_nimi.muut_varattu() && b.lisatieto.muut_varattu());
    // A, C and D set no additional field, so neither list of theirs has its further entries taken.
    for (const TKortti *k : {&a, &c, &d})
        EXPECT_FALSE(k->lisatieto_nimi.muut_varattu() || k->lisatieto.muut_varattu()) << k->nimi.toStdString();
}

// After the thousandth line a block ends even without the end marker, so the next line starts a
// new card.
TEST_F(Reader, TheThousandthLineEndsACard)
{
    QByteArray runko = blokki({{1, "A"}}, false);
    for (int r = 57; r < 1000; ++r)
        runko += "x\r\n";
    runko += "ei merkki\r\n"; // line 1000
    runko += blokki({{1, "B"}});
    lue(otsake() + runko);
    ASSERT_EQ(korttilista.count(), 3);
    EXPECT_EQ(korttilista[1].nimi, "A");
    EXPECT_EQ(korttilista[2].nimi, "B");
}

TEST_F(Reader, VersionNotices)
{
    // The notice joins its lines with CR, not CR LF.
    const QString vanha = QStringLiteral(
        "HUOM: Avaamasi tietokanta on tallennettu ohjelmaversiolla 1.17 tai 1.18\r"
        "Ohjelmointivirheen takia saatat saada kohta huomautuksen avaamastasi tiedostosta.\r"
        "Tallenna tietokantasi uudelleen niin pääset eroon siitä!");
    struct Case {
        QByteArray versio;
        QByteArray riveja;
        std::vector<QString> naytetaan;
    } cases[] = {
        {"1.38", "53", {}},
        {"1,38", "53", {}},
        {"1.17", "53", {vanha}},
        {"1.18", "53", {vanha}},
        {"1.39", "53", {teksti("Information.IO.Read.NewerDB")}},
        {"1.38", "54", {teksti("Warning.IO.Read.NewFields")}},
        {"1.38", "60 kentt\xe4\xe4", {teksti("Warning.IO.Read.NewFields")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.versio.toStdString() + " " + c.riveja.toStdString());
        // Clears the boxes shown in the previous case so `naytetyt` holds only this read's.
        scripted().reset();
        // The 1.17/1.18 files are also older than 1.37 and get converted.
        lue(otsake(c.versio, c.riveja) + blokki());
        // The conversion notice comes from the old-file conversion, not from the version check, so
        // it is left out of the comparison.
        std::vector<QString> ilman_muunnosta;
        for (const QString &t : naytetyt())
            if (t != teksti("IO.OldDBConvert"))
                ilman_muunnosta.push_back(t);
        EXPECT_EQ(ilman_muunnosta, c.naytetaan);
        // Whatever the notice, the read still yields the index 0 card and one card.
        EXPECT_EQ(korttilista.count(), 2);
    }
}

TEST_F(Reader, MissingShortAndBrokenFiles)
{
    korttilista.add(taysi_kortti(1));
    // An empty name shows the English error text and reads nothing.
    lue_tiedosto(QString(), false, false, korttilista);
    EXPECT_EQ(naytetyt(), std::vector<QString>{"Error, lue_tiedosto did not get fname parameter! Aborting..."});
    // The index 0 card and card 1 remain.
    EXPECT_EQ(korttilista.count(), 2);

    // A failed open leaves the open collection as it was.
    scripted().reset();
    tietokanta_tiedosto = QStringLiteral("auki.qlt");
    lue_tiedosto(QStringLiteral("puuttuu.qlt"), false, false, korttilista);
    EXPECT_EQ(naytetyt(), std::vector<QString>{"Cannot open the collection, the file does not exist:\rpuuttuu.qlt"});
    ASSERT_EQ(korttilista.count(), 2);
    EXPECT_EQ(korttilista[1].nimi, "Elokuva 1");
    EXPECT_EQ(tietokanta_tiedosto, "auki.qlt");

    // Under 35 bytes: one empty card and the name recorded, no message.
    scripted().reset();
    korttilista.add(taysi_kortti(2));
    // "Hae Quillo\r\n" is 12 bytes, under 35. The list becomes the index 0 card plus one empty
    // card, and the name is recorded.
    lue("Hae Quillo\r\n");
    EXPECT_TRUE(naytetyt().empty());
    ASSERT_EQ(korttilista.count(), 2);
    EXPECT_EQ(korttilista[1].nimi, "");
    EXPECT_EQ(tietokanta_tiedosto, "luku.qlt");

    // A text that never reaches the header's end is a damaged file.
    for (const QByteArray &rikki : {QByteArray("Hae Quillotheque\r\nei otsaketta ollenkaan\r\n\r\n\r\n"),
                                    QByteArray("Hae Quillotheque\r\nversiolla=1.38\r\nKortteja=1\r\nRiveja=53\r\n") + blokki()}) {
        scripted().reset();
        korttilista.add(taysi_kortti(3));
        // Marked changed so the check below proves a failed read leaves the flag alone.
        korttilista.muutettu = true;
        lue(rikki);
        EXPECT_EQ(naytetyt(), std::vector<QString>{teksti("Error.IO.Read.Corrupted")});
        ASSERT_EQ(korttilista.count(), 3);
        EXPECT_EQ(korttilista[2].nimi, "Elokuva 3");
        EXPECT_TRUE(korttilista.muutettu);
        EXPECT_EQ(tietokanta_tiedosto, "luku.qlt");
        // Removes card 3 again so the next pass starts from the same two cards.
        korttilista.remove(2);
    }
    // No working file is left behind after any of these reads.
    EXPECT_FALSE(QFile::exists(qlt::test::homeFile(QStringLiteral("avattu.$$$"))));
}

TEST_F(Reader, MergeAppendsAndRefusesAReusedCover)
{
    // Card 1 already uses a.jpg; card 2 has no cover.
    korttilista.add(taysi_kortti(1)).kansikuva = QStringLiteral("data\\temp\\a.jpg");
    korttilista.add(taysi_kortti(2)).kansikuva = QString();
    tietokanta_tiedosto = QStringLiteral("avoin.qlt");
    const QByteArray ennen = korttiteksti(korttilista[1]);

    // Uusi 1 reuses a.jpg and loses its cover. Uusi 2 takes b.jpg. Uusi 3 reuses b.jpg from Uusi
    // 2, merged in this same read, and loses it too, so the check covers cards added by the merge
    // itself.
    lue(otsake() + blokki({{1, "Uusi 1"}, {35, "data\\temp\\a.jpg"}}) + blokki({{1, "Uusi 2"}, {35, "data\\temp\\b.jpg"}})
            + blokki({{1, "Uusi 3"}, {35, "data\\temp\\b.jpg"}}),
        true);

    ASSERT_EQ(korttilista.count(), 6);
    EXPECT_EQ(korttiteksti(korttilista[1]), ennen);
    EXPECT_EQ(korttilista[3].nimi, "Uusi 1");
    EXPECT_EQ(korttilista[3].kansikuva, "");
    EXPECT_EQ(korttilista[4].kansikuva, "data\\temp\\b.jpg");
    EXPECT_EQ(korttilista[5].kansikuva, "");
    EXPECT_TRUE(korttilista.muutettu);
    // A merge keeps the open collection's file name.
    EXPECT_EQ(tietokanta_tiedosto, "avoin.qlt");
    // The numbers 3 and 5 are list positions after the merge, not positions in the merged file.
    EXPECT_EQ(naytetyt(), (std::vector<QString>{
                              "2 cards (3, 5) use cover pictures that cards of the open collection already use. They were added "
                              "without their covers."}));

    // A damaged file leaves the open collection as it was.
    scripted().reset();
    // A damaged merge text adds nothing; the six cards stay.
    lue("Hae Quillotheque\r\nroskaa\r\n" + QByteArray(60, 'x'), true);
    EXPECT_EQ(korttilista.count(), 6);
    EXPECT_EQ(naytetyt(), std::vector<QString>{teksti("Error.IO.Read.Corrupted")});
}

// The warning threshold is strict. One byte under twice the file size warns, exactly twice does
// not, and -1 (unknown) never warns. The read goes on in every case.
TEST_F(Reader, FreeSpaceBelowTwiceTheFileIsWarnedAboutAndTheReadGoesOn)
{
    const QByteArray sisalto = otsake() + blokki({{1, "Tilaa"}});
    const qint64 koko = sisalto.size();
    struct Case {
        const char *nimi;
        qint64 vapaana;
        bool varoitus;
    } cases[] = {
        {"just under twice the file", 2 * koko - 1, true},
        {"nothing free", 0, true},
        {"exactly twice the file", 2 * koko, false},
        {"plenty", 1000 * koko, false},
        {"unknown", -1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nimi);
        scripted().reset();
        // The hook reports free space for this read; `c` is captured by reference and lives
        // through the call.
        tiedostohookit().vapaa_tila = [&] { return c.vapaana; };
        lue(sisalto);
        const std::vector<QString> odotetut =
            c.varoitus ? std::vector<QString>{teksti("Warning.IO.Read.FreeSpace")} : std::vector<QString>{};
        EXPECT_EQ(naytetyt(), odotetut);
        ASSERT_EQ(korttilista.count(), 2);
        EXPECT_EQ(korttilista[1].nimi, "Tilaa");
    }
}

// Unpacking a collection needs room for its text (and its covers when they
// are extracted at once), which is many times the packed file. A disk too
// full for that is named as the cause, never a damaged file, and the open
// collection stays; room to unpack but not to save again is warned about.
TEST_F(Reader, TooLittleRoomToUnpackIsNamedAndTheOpenCollectionStays)
{
    for (int i = 1; i <= 300; ++i)
        korttilista.add(taysi_kortti(i)).kansikuva.clear();
    const QString fname = qlt::test::homeFile(QStringLiteral("iso.qlt"));
    // Saved packed; the covers were cleared above so the file holds only text.
    tallenna_tiedosto(fname, korttilista, false);
    const qint64 teksti = qint64(kokoelman_teksti(korttilista).size());
    const qint64 koko = QFileInfo(fname).size();
    // The unpacked text must be over eight times the packed file for the cases below to separate
    // the two sizes.
    ASSERT_GT(teksti, 8 * koko) << "the text packs well";

    kieli.tyhjenna_muuttujat();
    kieli.lisaa_muuttuja(QStringLiteral("%fname%"), fname);
    const QString taynna = kieli.hae_muuttujin(QStringLiteral("Error.IO.Read.DiskFull"));
    // Cases: first, 4 × packed size is reported free but files are capped at half the text.
    // Second, nothing is reported and the same cap makes the write fail. Both name a full disk and
    // keep "Oma". Third, text plus packed size is free, which opens with the free-space warning.
    // Fourth, three times the text opens silently.
    const struct {
        const char *nimi;
        qint64 vapaana;   // as the disk reports it; -1: unknown
        qint64 raja;      // the largest file the disk really takes
        std::vector<QString> viestit;
        bool avautuu;
    } tapaukset[] = {
        {"room for twice the packed file, not for the text", 4 * koko, teksti / 2, {taynna}, false},
        {"the disk says nothing, the write fails", -1, teksti / 2, {taynna}, false},
        {"room to unpack, not to save again", teksti + koko, -1, {CollectionTest::teksti("Warning.IO.Read.FreeSpace")}, true},
        {"room enough", 3 * teksti, -1, {}, true},
    };
    for (const auto &t : tapaukset) {
        SCOPED_TRACE(t.nimi);
        tyhjenna_lista();
        korttilista.add(std::make_unique<TKortti>()).nimi = QStringLiteral("Oma");
        tietokanta_tiedosto = QStringLiteral("oma.qlt");
        scripted().reset();
        tiedostohookit().vapaa_tila = [&] { return t.vapaana; };
        {
            // The size cap applies only where `raja` is set and lifts at the closing brace, before
            // the checks.
            std::optional<qlt::test::FileSizeLimit> raja;
            if (t.raja >= 0)
                raja.emplace(t.raja);
            lue_tiedosto(fname, false, false, korttilista);
        }
        EXPECT_EQ(naytetyt(), t.viestit);
        // Whether the read succeeds or fails, no working file is left.
        EXPECT_FALSE(QFile::exists(qlt::test::homeFile(QStringLiteral("avattu.$$$"))));
        if (t.avautuu) {
            EXPECT_EQ(korttilista.count(), 301);
            EXPECT_EQ(tietokanta_tiedosto, fname);
        } else {
            ASSERT_EQ(korttilista.count(), 2);
            EXPECT_EQ(korttilista[1].nimi, "Oma");
            EXPECT_EQ(tietokanta_tiedosto, "oma.qlt");
        }
    }
    QFile::remove(fname);
}

TEST_F(Reader, CrashRecoveryOffersTheWorkingFile)
{
    const QByteArray kesken = "Tietokanta tallennettu ohjelman versiolla=1.38\r\nKortteja=1\r\nRiveja=53\r\n"
                              "## Tietokanta alkaa t\xe4st\xe4\r\n"
                              + blokki({{1, "Pelastettu"}});
    const QByteArray toinen = otsake() + blokki({{1, "Avattava"}});

    // A resume.qlt from an earlier recovery may have been worked in since:
    // each recovery takes a name that is free.
    kirjoita(QStringLiteral("resume.qlt"), "vanha");
    for (const char *nimi : {"resume2.qlt", "resume3.qlt"}) {
        SCOPED_TRACE(nimi);
        scripted().reset();
        kirjoita(QStringLiteral("avattu.$$$"), kesken);
        // Answers Yes to the one question the existing working file raises when `toinen` is read.
        scripted().answer(qlt::mrYes);
        lue(toinen);
        ASSERT_EQ(scripted().shown().size(), 1u);
        EXPECT_EQ(scripted().shown()[0].text.toStdString(), palautuskysymys(nimi).toStdString());
        EXPECT_EQ(scripted().shown()[0].type, qlt::MsgType::Error);
        EXPECT_EQ(scripted().shown()[0].buttons, qlt::Buttons::YesNo);
        ASSERT_EQ(korttilista.count(), 2);
        EXPECT_EQ(korttilista[1].nimi, "Pelastettu");
        // The recovered file is a plain-text collection that later opens read like any other.
        EXPECT_EQ(qlt::test::readHomeFile(QString::fromLatin1(nimi)), "Hae Quillotheque\r\n" + kesken);
        // The earlier resume.qlt is never overwritten.
        EXPECT_EQ(qlt::test::readHomeFile(QStringLiteral("resume.qlt")), "vanha");
        EXPECT_FALSE(QFile::exists(qlt::test::homeFile(QStringLiteral("avattu.$$$"))));
        EXPECT_TRUE(tietokanta_tiedosto.endsWith(QString::fromLatin1(nimi)));
    }
    scripted().reset();
    // The recovered file opens like any collection, with no question and no notice.
    lue_tiedosto(QStringLiteral("resume2.qlt"), false, false, korttilista);
    EXPECT_TRUE(naytetyt().empty());
    ASSERT_EQ(korttilista.count(), 2);
    EXPECT_EQ(korttilista[1].nimi, "Pelastettu");

    // No: the working file goes and the chosen file is read.
    scripted().reset();
    kirjoita(QStringLiteral("avattu.$$$"), kesken);
    // No drops the working file, and `toinen` is read as asked.
    scripted().answer(qlt::mrNo);
    lue(toinen);
    ASSERT_EQ(korttilista.count(), 2);
    EXPECT_EQ(korttilista[1].nimi, "Avattava");
    EXPECT_FALSE(QFile::exists(qlt::test::homeFile(QStringLiteral("avattu.$$$"))));
    for (const char *nimi : {"resume2.qlt", "resume3.qlt"})
        QFile::remove(qlt::test::homeFile(QString::fromLatin1(nimi)));
}

// With covers extracted on demand, most covers of a collection are only in
// its file when the program is stopped. The kept text names that file, and
// the recovery takes from it the covers that are not in data\temp; a cover
// file that is there is the collection's latest and stays.
TEST_F(Reader, RecoveryTakesTheMissingCoversFromTheCollectionsOwnFile)
{
    const QString oma = qlt::test::homeFile(QStringLiteral("oma.qlt"));
    const QString toinen = qlt::test::homeFile(QStringLiteral("toinen.qlt"));
    // Builds two cards with cover files in data/temp and saves them to `polku`. Cover A's bytes
    // differ per file, so the cover recovered tells which file it came from.
    auto kokoelma = [](const QString &polku, const QByteArray &kansi_a) {
        tyhjenna_lista();
        for (const char *kansi : {"11111111", "22222222"}) {
            auto k = std::make_unique<TKortti>();
            k->nimi = QString::fromLatin1(kansi);
            k->kansikuva = QStringLiteral("data\\temp\\%1.jpg").arg(QLatin1String(kansi));
            korttilista.add(std::move(k));
        }
        qlt::test::writeHomeFile("data/temp/11111111.jpg", kansi_a);
        qlt::test::writeHomeFile("data/temp/22222222.jpg", "kansi B");
        tallenna_tiedosto(polku, korttilista, false);
    };
    struct Case {
        const char *mika;
        bool nimetty;      // the kept text names its collection
        bool oma_poistettu; // that file is gone by the next start
        QString avattava;
        QByteArray kansi_a; // what data\temp\11111111.jpg holds afterwards
    };
    const Case cases[] = {
        {"the named file, not the one opened", true, false, toinen, "kansi A"},
        {"an interrupted save names none: the file opened", false, false, oma, "kansi A"},
        {"the named file is gone: nothing is guessed", true, true, toinen, "<missing>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mika);
        // Called by hand so each case starts from a clean fixture.
        SetUp();
        // Saved first with a foreign cover A. If recovery took covers from the opened file instead
        // of the named one, A would read "vieras kansi".
        kokoelma(toinen, "vieras kansi");
        kokoelma(oma, "kansi A");
        ASSERT_EQ(tietokanta_tiedosto, oma);
        korttilista[1].nimi = QStringLiteral("Muokattu");
        if (c.nimetty) {
            // Writes a working text that names the open collection's file. The other branch writes
            // a bare text that names none.
            ASSERT_TRUE(kirjoita_palautustiedosto(korttilista));
        } else {
            kirjoita(QStringLiteral("avattu.$$$"), kokoelman_teksti(korttilista));
        }
        // The run stopped with one cover extracted, and changed since.
        QDir(qlt::test::homeFile(QStringLiteral("data/temp"))).removeRecursively();
        // Only cover B is back, rewritten after the save. It must stay as it is, since it is newer
        // than any copy in a file.
        qlt::test::writeHomeFile("data/temp/22222222.jpg", "uusi kansi B");
        if (c.oma_poistettu)
            ASSERT_TRUE(QFile::rename(oma, oma + QStringLiteral(".pois")));
        tyhjenna_lista();
        tietokanta_tiedosto.clear();

        scripted().answer(qlt::mrYes);
        // Opening a different file than the one the working text names.
        lue_tiedosto(c.avattava, false, false, korttilista);
        EXPECT_EQ(naytetyt(), std::vector<QString>{palautuskysymys()});
        ASSERT_EQ(korttilista.count(), 3);
        EXPECT_EQ(korttilista[1].nimi, "Muokattu");
        EXPECT_EQ(korttilista[1].kansikuva, "data\\temp\\11111111.jpg");
        EXPECT_EQ(korttilista[2].kansikuva, "data\\temp\\22222222.jpg");
        const QString a = qlt::test::homeFile(QStringLiteral("data/temp/11111111.jpg"));
        // Cover A comes from oma.qlt, by name or as the file opened. It is missing when the named
        // file is gone.
        EXPECT_EQ(QFileInfo::exists(a) ? qlt::test::readHomeFile(QStringLiteral("data/temp/11111111.jpg")) : QByteArray("<missing>"),
                  c.kansi_a);
        EXPECT_EQ(qlt::test::readHomeFile(QStringLiteral("data/temp/22222222.jpg")), "uusi kansi B");
        EXPECT_TRUE(tietokanta_tiedosto.endsWith(QStringLiteral("resume.qlt")));
        for (const QString &f : {oma, oma + QStringLiteral(".pois"), toinen, qlt::test::homeFile(QStringLiteral("resume.qlt"))})
            QFile::remove(f);
    }
}

TEST_F(Reader, FilesOlderThan137AreConverted)
{
    kirjoita(QStringLiteral("gfx/kannet/a.jpg"), "kuva");
    // Version 1.36 triggers conversion. The name is trimmed and split at the parenthesis, "dvd R2
    // PAL" becomes format DVD with region R2 PAL, and the gfx cover path moves under data\temp.
    lue(otsake("1.36") + blokki({{1, "  Elokuva (Movie)  "}, {12, "dvd R2 PAL"}, {35, "gfx\\kannet\\a.jpg"}})
        + blokki({{1, "Sama (Sama)"}, {12, "VHS"}}));
    EXPECT_EQ(naytetyt(), std::vector<QString>{teksti("IO.OldDBConvert")});
    ASSERT_EQ(korttilista.count(), 3);
    const TKortti &k = korttilista[1];
    EXPECT_EQ(k.nimi, "Elokuva");
    EXPECT_EQ(k.alkup_nimi, "Movie");
    EXPECT_EQ(k.formaatti, "DVD");
    EXPECT_EQ(k.region, "R2 PAL");
    EXPECT_EQ(k.kansikuva, "data\\temp\\a.jpg");
    EXPECT_EQ(qlt::test::readHomeFile(QStringLiteral("data/temp/a.jpg")), "kuva");
    // The file was there before the read, not extracted by it: it is copied, never moved.
    EXPECT_EQ(qlt::test::readHomeFile(QStringLiteral("gfx/kannet/a.jpg")), "kuva");
    // Removes the source folder the test created.
    QDir(qlt::test::homeFile(QStringLiteral("gfx"))).removeRecursively();
    EXPECT_EQ(korttilista[2].nimi, "Sama");
    // An original title equal to the name ("Sama (Sama)") is not kept.
    EXPECT_EQ(korttilista[2].alkup_nimi, "");
    EXPECT_EQ(korttilista[2].formaatti, "VHS");
}

TEST_F(Reader, DoubledLineBreaksAreRepaired)
{
    QByteArray tupla = otsake() + blokki({{1, "Korjattu"}, {2, "Luokka"}});
    // Every CR LF becomes CR CR LF, doubling each line break.
    tupla.replace("\r\n", "\r\r\n");
    lue(tupla);
    ASSERT_EQ(korttilista.count(), 2);
    EXPECT_EQ(korttilista[1].nimi, "Korjattu");
    EXPECT_EQ(korttilista[1].luokitus, "Luokka");
    // The read also rewrites luku.qlt on disk with single breaks.
    EXPECT_EQ(qlt::test::readHomeFile(QStringLiteral("luku.qlt")), otsake() + blokki({{1, "Korjattu"}, {2, "Luokka"}}));
}

TEST_F(Reader, CallsTheWindowsItNeeds)
{
    std::vector<QString> kutsut;
    auto &h = tiedostohookit();
    // Each hook records its name, so the order of calls can be compared as a list.
    h.nayta_progress = [&] { kutsut.push_back("nayta"); };
    h.sulje_progress = [&] { kutsut.push_back("sulje"); };
    h.tee_lista = [&] { kutsut.push_back("tee_lista"); };
    h.tarkista_myohastymiset = [&] { kutsut.push_back("myohassa"); };
    h.updatefields = [&] { kutsut.push_back("updatefields"); };

    lue(otsake() + blokki());
    // A plain read with default settings calls only `tee_lista`.
    EXPECT_EQ(kutsut, (std::vector<QString>{"tee_lista"}));

    kutsut.clear();
    // Extracting covers at open and the overdue check bring in the busy window around the read.
    // The overdue check comes before the list is built, and the window closes last.
    asetukset_form().avaa_kannet_heti.set(true);
    asetukset_form().notify_enabled.set(true);
    lue(otsake() + blokki({{35, "data\\temp\\puuttuu.jpg"}}));
    EXPECT_EQ(kutsut, (std::vector<QString>{"nayta", "myohassa", "tee_lista", "sulje"}));
    // With all covers extracted at open, a cover file that is not there is forgotten.
    EXPECT_EQ(korttilista[1].kansikuva, "");

    // The shared database is read without the busy window and without the overdue check.
    kutsut.clear();
    kirjoita(QStringLiteral("dbase.qlt"), otsake() + blokki({{1, "Tietokannasta"}}));
    // Reads dbase.qlt into `tietokanta`, not `korttilista`.
    lue_sisainen_tietokanta();
    EXPECT_EQ(kutsut, (std::vector<QString>{"tee_lista"}));
    ASSERT_EQ(tietokanta.count(), 2);
    // The database gets its own index 0 card, whose name is `kNollakorttiNimi`.
    EXPECT_EQ(tietokanta[0].nimi, QString::fromUtf16(kNollakorttiNimi));
    EXPECT_EQ(tietokanta[1].nimi, "Tietokannasta");
    // The open collection from the read above is untouched.
    EXPECT_EQ(korttilista.count(), 2);
}

TEST_F(Reader, RecoveryKeepsTheCoversTheWorkingTextUses)
{
    // The covers a save extracted are the only copies the recovered text can
    // reach: resume.qlt is plain text and holds none.
    for (const bool kannet_heti : {false, true}) {
        SCOPED_TRACE(kannet_heti);
        SetUp();
        asetukset_form().avaa_kannet_heti.set(kannet_heti);
        // The cover the working text points to, already on disk.
        kirjoita(QStringLiteral("data/temp/12345678.jpg"), "kansi");
        kirjoita(QStringLiteral("avattu.$$$"), otsake() + blokki({{1, "Pelastettu"}, {35, "data\\temp\\12345678.jpg"}}));
        scripted().answer(qlt::mrYes);
        lue(otsake() + blokki({{1, "Avattava"}}));
        ASSERT_EQ(korttilista.count(), 2);
        EXPECT_EQ(korttilista[1].nimi, "Pelastettu");
        EXPECT_EQ(korttilista[1].kansikuva, "data\\temp\\12345678.jpg");
        EXPECT_EQ(qlt::test::readHomeFile(QStringLiteral("data/temp/12345678.jpg")), "kansi");
    }

    // Declining goes on as an ordinary open, which clears the old covers.
    SetUp();
    kirjoita(QStringLiteral("data/temp/12345678.jpg"), "kansi");
    kirjoita(QStringLiteral("avattu.$$$"), otsake() + blokki());
    scripted().answer(qlt::mrNo);
    lue(otsake() + blokki({{1, "Avattava"}}));
    EXPECT_EQ(korttilista[1].nimi, "Avattava");
    // The ordinary open clears data/temp, so the file is gone.
    EXPECT_FALSE(QFile::exists(qlt::test::homeFile(QStringLiteral("data/temp/12345678.jpg"))));
}

// A working file found while the database loads is recovered to resume.qlt. The open collection,
// its changed flag, its file name and its covers stay, and the overdue check does not run.
TEST_F(Reader, RecoveryDuringTheDatabaseLoadLeavesTheOpenCollectionAlone)
{
    korttilista.add(taysi_kortti(1));
    // Marked changed so the check below proves the recovery leaves the flag alone.
    korttilista.muutettu = true;
    tietokanta_tiedosto = QStringLiteral("oma.qlt");
    // A cover of the open collection that must survive the recovery.
    kirjoita(QStringLiteral("data/temp/10000001.jpg"), "kansi");
    bool myohassa = false;
    tiedostohookit().tarkista_myohastymiset = [&] { myohassa = true; };
    asetukset_form().notify_enabled.set(true);
    const QByteArray kesken = otsake() + blokki({{1, "Pelastettu"}});
    kirjoita(QStringLiteral("avattu.$$$"), kesken);
    kirjoita(QStringLiteral("dbase.qlt"), otsake() + blokki({{1, "Tietokannasta"}}));
    // Yes is given, yet the recovered cards still do not replace `korttilista`.
    scripted().answer(qlt::mrYes);

    lue_sisainen_tietokanta();

    EXPECT_EQ(naytetyt(), std::vector<QString>{palautuskysymys()});
    ASSERT_EQ(korttilista.count(), 2);
    EXPECT_EQ(korttilista[1].nimi, "Elokuva 1");
    EXPECT_TRUE(korttilista.muutettu);
    EXPECT_EQ(tietokanta_tiedosto, "oma.qlt");
    EXPECT_FALSE(myohassa);
    EXPECT_EQ(qlt::test::readHomeFile(QStringLiteral("data/temp/10000001.jpg")), "kansi");
    // A text that already has the marker keeps it once.
    EXPECT_EQ(qlt::test::readHomeFile(QStringLiteral("resume.qlt")), kesken);
    ASSERT_GE(tietokanta.count(), 1);
    // The database still gets its index 0 card from its own read.
    EXPECT_EQ(tietokanta[0].nimi, QString::fromUtf16(kNollakorttiNimi));
    EXPECT_FALSE(QFile::exists(qlt::test::homeFile(QStringLiteral("avattu.$$$"))));
}

// For a damaged file, the error box is shown while the busy window is open, before the fields are
// refreshed and the window closes.
TEST_F(Reader, ADamagedFileIsReportedBeforeTheBusyWindowCloses)
{
    struct Case {
        const char *nimi;
        QByteArray sisalto;
    } cases[] = {
        {"not an archive", QByteArray(80, 'x')},
        {"text without a header", "Hae Quillotheque\r\nroskaa\r\n" + QByteArray(60, 'y')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nimi);
        SetUp();
        asetukset_form().avaa_kannet_heti.set(true);
        std::vector<QString> kutsut;
        auto &h = tiedostohookit();
        // Each call notes how many boxes had been shown by then.
        auto merkitse = [&](const char *mika) {
            // The count of boxes at each call shows where the error fell: 0 at `nayta`, then 1 at
            // `updatefields` and `sulje`.
            kutsut.push_back(QString::fromLatin1(mika) + u' ' + QString::number(scripted().shown().size()));
        };
        h.nayta_progress = [&] { merkitse("nayta"); };
        h.sulje_progress = [&] { merkitse("sulje"); };
        // The refresh sees the old collection because a failed read leaves it in place.
        h.updatefields = [&] {
            merkitse("updatefields");
            // The open collection is still there to show.
            ASSERT_EQ(korttilista.count(), 2);
            EXPECT_EQ(korttilista[1].nimi, "Elokuva 1");
        };
        // The collection that must still be there after the damaged read.
        korttilista.add(taysi_kortti(1));
        lue(c.sisalto);
        EXPECT_EQ(naytetyt(), std::vector<QString>{teksti("Error.IO.Read.Corrupted")});
        EXPECT_EQ(kutsut, (std::vector<QString>{"nayta 0", "updatefields 1", "sulje 1"}));
    }
}
