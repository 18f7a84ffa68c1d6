// Writing collections: the text the writer produces, the sort before saving,
// and the failures that must leave the old file and the modified flag alone.
#include "collection_fixture.h"

#include "platform/io_error.h"
#include "support/resource_limits.h"

#include <QDir>
#include <optional>

using namespace collection_test;
using qlt::test::scripted;

namespace {

// Collection fixture plus a helper that builds the expected disk-full message.
class Writer : public CollectionTest {
protected:
    // Builds the disk-full text for a file name by filling %fname% in Error.IO.Write.DiskFull.
    // Variables are cleared first so that values left from earlier use cannot end up in the text.
    static QString taynna(const QString &fname)
    {
        kieli.tyhjenna_muuttujat();
        kieli.lisaa_muuttuja(QStringLiteral("%fname%"), fname);
        return kieli.hae_muuttujin(QStringLiteral("Error.IO.Write.DiskFull"));
    }
};

// Splits on '\n' and drops a trailing '\r' from each piece, so CRLF text compares line by line. A
// final CRLF leaves an empty last element.
QList<QByteArray> rivit(const QByteArray &teksti)
{
    QList<QByteArray> r = teksti.split('\n');
    for (QByteArray &x : r)
        if (x.endsWith('\r'))
            x.chop(1);
    return r;
}

} // namespace

TEST_F(Writer, HeaderAndCardBlocks)
{
    TOmaList l;
    l.add(luo_nollakortti());
    // A list holding only the zero card writes just the four header lines, with Kortteja=0, so the
    // zero card is not counted as a card.
    EXPECT_EQ(kokoelman_teksti(l), QByteArray("Tietokanta tallennettu ohjelman versiolla=1.38\r\n"
                                              "Kortteja=0\r\n"
                                              "Riveja=53\r\n"
                                              "## Tietokanta alkaa t\xe4st\xe4\r\n"));

    l.add(taysi_kortti(1));
    l.add(std::make_unique<TKortti>());
    const QByteArray teksti = kokoelman_teksti(l);
    const auto r = rivit(teksti);
    // Four header lines, then 57 lines for each of the two cards, then the empty element after the
    // last CRLF: 4 + 114 + 1 = 119.
    ASSERT_EQ(r.size(), 4 + 2 * 57 + 1);
    EXPECT_EQ(r[1], "Kortteja=2");
    EXPECT_EQ(r.last(), "");
    // Card 1 starts at line 5; line numbers below are within the block.
    auto kortin = [&](int kortti, int rivi) { return r[4 + (kortti - 1) * 57 + rivi - 1]; };
    EXPECT_EQ(kortin(1, 1), "Elokuva 1");
    // Non-ASCII characters are expected as single bytes in the written text.
    EXPECT_EQ(kortin(1, 5), "\xc4\xe4niraita Dolby");
    EXPECT_EQ(kortin(1, 8), "Juoni maksaa 5 \x80, \x93lainaukset\x94 ja \x89");
    EXPECT_EQ(kortin(1, 18), "Kentt\xe4 0");
    EXPECT_EQ(kortin(1, 33), "Arvo 8");
    EXPECT_EQ(kortin(1, 34), "Kentt\xe4 8");
    // The cover path is written with backslashes.
    EXPECT_EQ(kortin(1, 35), "data\\temp\\10000001.jpg");
    // Boolean extras are written as TRUE or FALSE.
    EXPECT_EQ(kortin(1, 39), "TRUE");
    EXPECT_EQ(kortin(1, 40), "FALSE");
    EXPECT_EQ(kortin(1, 49), "2");
    EXPECT_EQ(kortin(1, 50), "FALSE");
    EXPECT_EQ(kortin(1, 53), "Original 1");
    // Loan history is written as comma-separated items. An item with a comma or a quote is put in
    // quotes, and its inner quote is doubled.
    EXPECT_EQ(kortin(1, 56), "\"#LENTTO# Matti Meik\xe4l\xe4inen,1.2.2003\",,\"a\"\"b\"");
    EXPECT_EQ(kortin(1, 57), "## Seuraava kortti");
    // An empty card: empty texts, FALSE extras, cover search on, empty history.
    EXPECT_EQ(kortin(2, 1), "");
    EXPECT_EQ(kortin(2, 49), "0");
    EXPECT_EQ(kortin(2, 50), "TRUE");
    EXPECT_EQ(kortin(2, 56), "");
}

TEST_F(Writer, LineBreaksInAnyFieldBecomeBlanks)
{
    TOmaList l;
    l.add(luo_nollakortti());
    TKortti &k = l.add(std::make_unique<TKortti>());
    // CRLF becomes two blanks, and a lone LF or CR becomes one blank. For example,
    // "eka\r\ntoka\nkolmas" becomes "eka  toka kolmas".
    k.nimi = "Nimi\r\nrivi";
    k.juoni = "eka\r\ntoka\nkolmas\rnelj\u00e4s";
    k.kommentit = "a\nb";
    k.lisatieto[8] = "x\ry";
    k.lainahistoria = QStringList{"rivi\r\nvaihto", "b"};
    const auto r = rivit(kokoelman_teksti(l));
    // One card gives 4 + 57 + 1 lines.
    ASSERT_EQ(r.size(), 4 + 57 + 1);
    EXPECT_EQ(r[4 + 0], "Nimi  rivi");
    EXPECT_EQ(r[4 + 7], "eka  toka kolmas nelj\xe4s");
    EXPECT_EQ(r[4 + 37], "a b");
    EXPECT_EQ(r[4 + 32], "x y");
    EXPECT_EQ(r[4 + 55], "\"rivi  vaihto\",b");
}

TEST_F(Writer, NoFieldValueReadsAsTheEndOfItsCard)
{
    // Every text field of one card holds the end marker, or a near miss that
    // must be written as it is.
    const QString marker = QStringLiteral("## Seuraava kortti");
    // Each case pairs a value with what reading it back gives. The exact marker gains a trailing
    // blank. Near misses, such as a trailing blank or different letter case, stay unchanged.
    // Marker plus CRLF turns into two blanks and so is no longer exact.
    const struct {
        QString value, stored;
    } cases[] = {
        {marker, marker + u' '},
        {marker + u' ', marker + u' '},
        {QStringLiteral("## seuraava kortti"), QStringLiteral("## seuraava kortti")},
        {marker + QStringLiteral("\r\n"), marker + QStringLiteral("  ")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        TOmaList l;
        l.add(luo_nollakortti());
        TKortti &k = l.add(std::make_unique<TKortti>());
        // Every text field of the card is filled, so a field that ended the card early would shift
        // all the fields read after it.
        for (QString *f : {&k.nimi, &k.luokitus, &k.maa, &k.kasetilla, &k.aani, &k.paanayttelijat, &k.ohjaaja,
                           &k.juoni, &k.kuvasuhde, &k.sijainti, &k.lainassa, &k.formaatti, &k.kesto, &k.vuosi,
                           &k.varit, &k.arvosana, &k.kansi_url, &k.imdb_koodi, &k.nauhan_pituus, &k.kommentit,
                           &k.extra_info, &k.imdb_arvosana, &k.alkup_nimi, &k.region, &k.dvd_tyyppi})
            *f = c.value;
        for (size_t i = 0; i < k.lisatieto.size(); ++i) {
            k.lisatieto[i] = c.value;
            k.lisatieto_nimi[i] = c.value;
        }
        k.lainahistoria = QStringList{c.value};
        // A numeric field that follows the text fields must still read as 2, which shows the block
        // was not cut short.
        k.muistionakyma = 2;
        // A following card named Next must come back as the third card, so the reader resumed at
        // the right line.
        l.add(std::make_unique<TKortti>()).nimi = QStringLiteral("Next");

        const QString file = qlt::test::homeFile(QStringLiteral("merkki.qlt"));
        qlt::test::writeHomeFile(QStringLiteral("merkki.qlt"), "Hae Quillo\r\n" + kokoelman_teksti(l));
        TOmaList luettu;
        ASSERT_TRUE(lue_kokoelma_hiljaa(file, luettu));
        // Three cards come back: the zero card, the card under test and Next.
        ASSERT_EQ(luettu.count(), 3);
        const TKortti &r = luettu[1];
        EXPECT_EQ(r.nimi, c.stored);
        EXPECT_EQ(r.kommentit, c.stored);
        EXPECT_EQ(r.dvd_tyyppi, c.stored);
        EXPECT_EQ(r.lisatieto[8], c.stored);
        EXPECT_EQ(r.lisatieto_nimi[8], c.stored);
        EXPECT_EQ(r.muistionakyma, 2);
        // History is compared after trimming, since its stored form may carry the trailing blank
        // that was added to the marker.
        EXPECT_EQ(r.lainahistoria.join(u'|').trimmed(), c.stored.trimmed());
        EXPECT_EQ(luettu[2].nimi, QStringLiteral("Next"));
        QFile::remove(file);
    }
}

TEST_F(Writer, SortsBeforeSavingByTheChosenKeyUpTo1500Cards)
{
    asetukset_form().tallenna_sortattuna.set(true);
    asetukset_form().asetukset.SaveSortBy = 3;
    std::vector<std::pair<qsizetype, int>> kutsut;
    // Each sort call records the card count then and the key used. count() - 1 leaves out the one
    // card the list already holds before the 1500 are added.
    tiedostohookit().jarjesta = [&](int avain) { kutsut.emplace_back(korttilista.count() - 1, avain); };
    int poistot = 0;
    // Counts how often nameless cards are removed, once for each save.
    tiedostohookit().poista_nimettomat = [&] { ++poistot; };

    for (int n = 0; n < 1500; ++n)
        korttilista.add(std::make_unique<TKortti>()).nimi = QString::number(n);
    // The first save, with 1500 cards, sorts by key 3. The second save, with 1501 cards, still
    // sorts, but with key 0. The third save, with sorting off, does not sort at all, yet it still
    // removes nameless cards.
    tallenna_tiedosto(qlt::test::homeFile(QStringLiteral("lajittelu.qlt")), korttilista, false);
    korttilista.add(std::make_unique<TKortti>()).nimi = QStringLiteral("1501");
    tallenna_tiedosto(qlt::test::homeFile(QStringLiteral("lajittelu.qlt")), korttilista, false);
    asetukset_form().tallenna_sortattuna.set(false);
    tallenna_tiedosto(qlt::test::homeFile(QStringLiteral("lajittelu.qlt")), korttilista, false);

    EXPECT_EQ(kutsut, (std::vector<std::pair<qsizetype, int>>{{1500, 3}, {1501, 0}}));
    EXPECT_EQ(poistot, 3);
}

TEST_F(Writer, AWorkingFileThatCannotBeMadeStopsTheSave)
{
    const QString kohde = kirjoita(QStringLiteral("vanha.qlt"), "Hae Quillo vanha sis\xe4lt\xf6");
    // A folder under the working file's name means the working file cannot be opened for writing.
    QDir().mkpath(qlt::test::homeFile(QStringLiteral("avattu.$$$")));
    int naytot = 0;
    tiedostohookit().nayta_progress = [&] { ++naytot; };
    korttilista.add(taysi_kortti(1));
    korttilista.muutettu = true;

    tallenna_tiedosto(kohde, korttilista, false);
    // The save stops before any progress is shown. It reports the message, keeps the modified flag
    // and leaves the old file's content as it was.
    EXPECT_EQ(naytetyt(), std::vector<QString>{"Cannot save the collection to vanha.qlt: the file is read-only, or "
                                               "the working file in the program folder cannot be written."});
    EXPECT_TRUE(korttilista.muutettu);
    EXPECT_EQ(naytot, 0);
    EXPECT_EQ(qlt::test::readHomeFile(kohde), "Hae Quillo vanha sis\xe4lt\xf6");
}

TEST_F(Writer, AFullDiskKeepsTheOldFileAndTheModifiedFlag)
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    const QString kohde = kirjoita(QStringLiteral("vanha.qlt"), "Hae Quillo vanha");
    // The working file links to /dev/full, so every write to it fails with a full disk.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), qlt::test::homeFile(QStringLiteral("avattu.$$$"))));
    std::vector<QString> kutsut;
    tiedostohookit().nayta_progress = [&] { kutsut.push_back("nayta"); };
    tiedostohookit().sulje_progress = [&] { kutsut.push_back("sulje"); };
    korttilista.add(taysi_kortti(1));
    korttilista.muutettu = true;
    // A different current file name checks that a failed save does not switch the current file to
    // kohde.
    tietokanta_tiedosto = QStringLiteral("edellinen.qlt");

    tallenna_tiedosto(kohde, korttilista, false);
    EXPECT_EQ(naytetyt(), std::vector<QString>{taynna(kohde)}) << "the cause is named, not an unknown I/O error";
    // Progress is shown and closed again, even though the write fails.
    EXPECT_EQ(kutsut, (std::vector<QString>{"nayta", "sulje"}));
    EXPECT_TRUE(korttilista.muutettu);
    EXPECT_EQ(tietokanta_tiedosto, "edellinen.qlt");
    EXPECT_EQ(qlt::test::readHomeFile(kohde), "Hae Quillo vanha");
    // After the failure the link is no longer there.
    EXPECT_FALSE(QFileInfo(qlt::test::homeFile(QStringLiteral("avattu.$$$"))).isSymLink());
}

// A save that fails, at the text or while packing, on a full disk or for any
// other reason, says why, keeps the file on the disk and the modified flag,
// and leaves no working text behind: the next read asks nothing about a crash.
TEST_F(Writer, AFailedSaveNamesAFullDiskAndLeavesNoWorkingText)
{
    // A cover that no packing shrinks, far bigger than the text.
    QByteArray kuva(300 * 1024, Qt::Uninitialized);
    // A fixed-seed linear congruential sequence fills the cover with pseudo-random top bytes.
    // Compression cannot shrink such data, and every run gets the same bytes.
    quint32 x = 7;
    for (char &c : kuva)
        c = char((x = x * 1103515245u + 12345u) >> 24);
    const QString avattu = qlt::test::homeFile(QStringLiteral("avattu.$$$"));
    const struct {
        const char *nimi;
        const char *kohde;
        bool paivitys;
        qint64 raja; // the largest file the disk takes; -1: no limit
        bool taynna;
    } tapaukset[] = {
        {"save, no room for the text", "vanha.qlt", true, 0, true},
        {"save, no room for the cover", "vanha.qlt", true, 150 * 1024, true},
        {"save as, no room for the cover", "uusi.qlt", false, 150 * 1024, true},
        {"save as into a folder that is not there", "puuttuva/uusi.qlt", false, -1, false},
    };
    for (const auto &t : tapaukset) {
        SCOPED_TRACE(t.nimi);
        // Each case first saves a fresh vanha.qlt with one card and no cover. Its bytes become the
        // expected unchanged content, and it becomes the current file.
        tyhjenna_lista();
        korttilista.add(taysi_kortti(1)).kansikuva.clear();
        const QString vanha = qlt::test::homeFile(QStringLiteral("vanha.qlt"));
        QFile::remove(vanha);
        QFile::remove(qlt::test::homeFile(QStringLiteral("uusi.qlt")));
        tallenna_tiedosto(vanha, korttilista, false);
        const QByteArray ennen = qlt::test::readHomeFile(QStringLiteral("vanha.qlt"));
        tietokanta_tiedosto = vanha;
        // The random cover is written under data/temp before card 2 is added, so the save has a
        // large cover to pack.
        kirjoita(QStringLiteral("data/temp/10000002.jpg"), kuva);
        korttilista.add(taysi_kortti(2));
        korttilista.muutettu = true;
        // Resetting clears the recorded messages, so naytetyt lists only the messages from this
        // save.
        scripted().reset();

        const QString kohde = qlt::test::homeFile(QString::fromLatin1(t.kohde));
        {
            // The size limit lives only in this block, so the checks and the read-back below run
            // without it. A raja of -1 sets no limit.
            std::optional<qlt::test::FileSizeLimit> raja;
            if (t.raja >= 0)
                raja.emplace(t.raja);
            tallenna_tiedosto(kohde, korttilista, t.paivitys);
        }
        // A missing target folder gives the general save error, not the disk-full one.
        EXPECT_EQ(naytetyt(), std::vector<QString>{t.taynna ? taynna(kohde) : QStringLiteral("Error while saving!")});
        EXPECT_TRUE(korttilista.muutettu);
        EXPECT_EQ(tietokanta_tiedosto, vanha);
        EXPECT_EQ(qlt::test::readHomeFile(QStringLiteral("vanha.qlt")), ennen);
        EXPECT_FALSE(QFile::exists(qlt::test::homeFile(QStringLiteral("uusi.qlt"))));
        EXPECT_FALSE(QFile::exists(qlt::test::homeFile(QStringLiteral("puuttuva/uusi.qlt"))));
        EXPECT_FALSE(QFileInfo::exists(avattu)) << "a reported failure takes its working text away";

        scripted().reset();
        TOmaList luettu;
        luettu.add(luo_nollakortti());
        // Reading the old file back shows no message, so no working text was left to be taken as a
        // crash. The result is the zero card plus the one saved card.
        lue_tiedosto(vanha, false, true, luettu);
        EXPECT_TRUE(naytetyt().empty()) << "no crash to recover from";
        EXPECT_EQ(luettu.count(), 2);
    }
}

TEST_F(Writer, AnUpdateOfCollectionTextWritesAWholeArchive)
{
    // Collection text, as crash recovery leaves it, and a 34-byte file.
    const QByteArray teksti = collection_test::otsake() + blokki({{1, "Vanha"}});
    // The update runs over both kinds of old content: plain collection text and 34 bytes of junk.
    for (const QByteArray &vanha : {teksti, QByteArray(34, 'x')}) {
        SCOPED_TRACE(vanha.size());
        scripted().reset();
        const QString kohde = qlt::test::homeFile(QStringLiteral("teksti.qlt"));
        qlt::test::writeHomeFile(QStringLiteral("teksti.qlt"), vanha);
        tietokanta_tiedosto = kohde;
        tyhjenna_lista();
        korttilista.add(taysi_kortti(1)).kansikuva.clear();
        korttilista.muutettu = true;
        // The update must succeed silently, clear the modified flag and turn the file into an
        // archive.
        tallenna_tiedosto(kohde, korttilista, true);
        EXPECT_EQ(naytetyt(), std::vector<QString>());
        EXPECT_FALSE(korttilista.muutettu);
        EXPECT_TRUE(on_arkisto(kohde));
        TOmaList luettu;
        ASSERT_TRUE(lue_kokoelma_hiljaa(kohde, luettu));
        ASSERT_EQ(luettu.count(), 2);
        // The saved card is the second card read back.
        EXPECT_EQ(luettu[1].nimi, QStringLiteral("Elokuva 1"));
        QFile::remove(kohde);
    }
}
