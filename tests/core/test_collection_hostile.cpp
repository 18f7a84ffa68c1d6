// Collection archives made to attack the reader: whatever one holds, opening,
// merging or loading it as the shared database changes no file of the program
// folder but the extracted covers, and an archive that is refused leaves the
// open collection as it was.
#include "collection_fixture.h"

#include "core/ZLIBArchive.h"

#include "support/hostile_archives.h"

#include <QRegularExpression>

using namespace collection_test;
using qlt::test::hostileArchive;
using qlt::test::scripted;

namespace {

class Hostile : public CollectionTest {
protected:
    void SetUp() override
    {
        CollectionTest::SetUp();
        // The user's own files, which the archives name or would plant beside.
        kirjoita(QStringLiteral("default.qlt"), "the user's collection");
        kirjoita(QStringLiteral("data/preferences.ini"), "[Asetukset]\r\n");
        kirjoita(QStringLiteral("quillotheque"), "\x7f" "ELF program");
        QFile::remove(qlt::test::homeFile(QStringLiteral("data/profiles.ini")));
        avaa_oma();
    }

    // The open collection: one card, from default.qlt.
    void avaa_oma()
    {
        tyhjenna_lista();
        korttilista.add(std::make_unique<TKortti>()).nimi = QStringLiteral("Oma");
        korttilista.muutettu = false;
        tietokanta_tiedosto = qlt::test::homeFile(QStringLiteral("default.qlt"));
        scripted().reset();
    }

    static QString viesti(const char *key, const QString &fname)
    {
        kieli.tyhjenna_muuttujat();
        kieli.lisaa_muuttuja(QStringLiteral("%fname%"), fname);
        kieli.lisaa_muuttuja(QStringLiteral("%length%"), QStringLiteral("65535"));
        return kieli.hae_muuttujin(QString::fromLatin1(key));
    }
};

enum class Tapa { Avaa, Yhdista, Tietokanta };

void lue_tavalla(Tapa tapa, const QString &fname)
{
    switch (tapa) {
    case Tapa::Avaa:
        lue_tiedosto(fname, false, false, korttilista);
        break;
    case Tapa::Yhdista:
        lue_tiedosto(fname, true, false, korttilista);
        break;
    case Tapa::Tietokanta:
        tietokanta.clear();
        tietokanta.add(luo_nollakortti());
        lue_tiedosto(fname, false, true, tietokanta);
        break;
    }
}

const char *const kArkistot[] = {"deletes.qlt", "plants.qlt", "overlap.qlt", "many.qlt", "inflated.qlt", "longfield.qlt"};

} // namespace

TEST_F(Hostile, NoProgramFileIsDeletedOrPlantedAndOnlyCoversAreExtracted)
{
    const std::pair<Tapa, const char *> tavat[] = {
        {Tapa::Avaa, "open"}, {Tapa::Yhdista, "merge"}, {Tapa::Tietokanta, "shared database"}};
    const QString ulkona = qlt::test::homeFile(QStringLiteral("../outside.txt"));
    for (const char *arkisto : kArkistot) {
        for (const auto &[tapa, nimi] : tavat) {
            for (bool kannet_heti : {false, true}) {
                SCOPED_TRACE(std::string(arkisto) + ", " + nimi + (kannet_heti ? ", covers at open" : ""));
                avaa_oma();
                asetukset_form().avaa_kannet_heti.set(kannet_heti);
                const auto ennen = qlt::test::programFolderPicture();

                lue_tavalla(tapa, hostileArchive(arkisto));
                // Every missing cover of the open cards, as a save or the cover window asks for it.
                pura_kaikki_kannet(false);

                EXPECT_EQ(qlt::test::pictureChanges(ennen, qlt::test::programFolderPicture()).join(u' ').toStdString(), "");
                EXPECT_EQ(qlt::test::extractedCovers().filter(QRegularExpression(QStringLiteral("^(?!11111111\\.jpg$)")))
                              .join(u' ').toStdString(), "");
                EXPECT_FALSE(QFileInfo::exists(ulkona));
                EXPECT_FALSE(Zip().IsOpen());
                poista_tilapaiset_kannet();
            }
        }
    }
}

TEST_F(Hostile, ArchivesThatWouldFillTheDiskAreRefusedAndTheOpenCollectionStays)
{
    for (const char *arkisto : {"overlap.qlt", "many.qlt", "inflated.qlt"}) {
        SCOPED_TRACE(arkisto);
        const QString fname = hostileArchive(arkisto);
        for (bool yhdista : {false, true}) {
            avaa_oma();
            lue_tiedosto(fname, yhdista, false, korttilista);
            EXPECT_EQ(naytetyt(), std::vector<QString>{teksti("Error.IO.Read.Corrupted")});
            ASSERT_EQ(korttilista.count(), 2);
            EXPECT_EQ(korttilista[1].nimi, "Oma");
            EXPECT_FALSE(korttilista.muutettu);
            EXPECT_EQ(tietokanta_tiedosto, qlt::test::homeFile(QStringLiteral("default.qlt")));
        }
        EXPECT_EQ(qlt::test::extractedCovers(), QStringList{});
        TOmaList kokeilu;
        EXPECT_FALSE(lue_kokoelma_hiljaa(fname, kokeilu));
    }
}

TEST_F(Hostile, TheCardsOpenWithoutTheFilesACollectionCannotHoldAndTheFileIsReportedOnce)
{
    asetukset_form().avaa_kannet_heti.set(true);

    const QString poistava = hostileArchive("deletes.qlt");
    lue_tiedosto(poistava, false, false, korttilista);
    kieli.tyhjenna_muuttujat();
    kieli.lisaa_muuttuja(QStringLiteral("%cardnum%"), QStringLiteral("3"));
    const QString rikkinainen = kieli.hae_muuttujin(QStringLiteral("Error.IO.ExtractAllCovers"));
    EXPECT_EQ(naytetyt(), (std::vector<QString>{rikkinainen, viesti("Warning.IO.Read.SkippedFiles", poistava)}));
    ASSERT_EQ(korttilista.count(), 4);
    EXPECT_EQ(korttilista[1].kansikuva, "data\\temp\\11111111.jpg");
    EXPECT_EQ(korttilista[3].kansikuva, "data\\temp\\22222222.jpg") << "a damaged cover keeps its member at the next save";
    EXPECT_EQ(qlt::test::extractedCovers(), QStringList{"11111111.jpg"}) << "nothing is left of the damaged cover";
    EXPECT_EQ(tietokanta_tiedosto, poistava);

    avaa_oma();
    asetukset_form().avaa_kannet_heti.set(false);
    const QString istuttava = hostileArchive("plants.qlt");
    lue_tiedosto(istuttava, false, false, korttilista);
    EXPECT_EQ(naytetyt(), std::vector<QString>{viesti("Warning.IO.Read.SkippedFiles", istuttava)});
    ASSERT_EQ(korttilista.count(), 4);
    EXPECT_EQ(korttilista[3].nimi, "Planted label");
    EXPECT_EQ(korttilista[3].kansikuva, "") << "a cover outside the cover folders";
    EXPECT_EQ(korttilista[1].kansikuva, "data\\temp\\11111111.jpg");

    // The update's check refuses both: nothing but a text and covers may
    // take the shared database's place.
    for (const QString &fname : {poistava, istuttava}) {
        TOmaList kokeilu;
        EXPECT_FALSE(lue_kokoelma_hiljaa(fname, kokeilu)) << fname.toStdString();
    }
}

TEST_F(Hostile, ValuesTooLongForAnyFieldAreCutWhenReadAndTheFileIsReportedOnce)
{
    const QString fname = hostileArchive("longfield.qlt");
    lue_tiedosto(fname, false, false, korttilista);
    EXPECT_EQ(naytetyt(), std::vector<QString>{viesti("Warning.IO.Read.LongValues", fname)});
    ASSERT_EQ(korttilista.count(), 3);
    EXPECT_EQ(korttilista[1].juoni, QString(65535, u'x'));
    EXPECT_EQ(korttilista[1].nimi, "Long plot");
    EXPECT_EQ(korttilista[2].nimi, "Hostile two");

    // The check of the update reads it the same way, without a word.
    scripted().reset();
    TOmaList kokeilu;
    ASSERT_TRUE(lue_kokoelma_hiljaa(fname, kokeilu));
    EXPECT_EQ(kokeilu[1].juoni.size(), 65535);
    EXPECT_TRUE(naytetyt().empty());

    // A value of exactly the longest length is kept whole and not reported;
    // line feeds inside a line do not count; so are the oldest card files.
    const QByteArray raja(65535, 'y');
    const QByteArray rivinvaihdoin = QByteArray(70000, '\n') + "Nimi";
    scripted().reset();
    lue_tiedosto(kirjoita(QStringLiteral("raja.qlt"), otsake() + blokki({{6, raja}, {1, rivinvaihdoin}})), false, false,
                 korttilista);
    EXPECT_TRUE(naytetyt().empty());
    ASSERT_EQ(korttilista.count(), 2);
    EXPECT_EQ(korttilista[1].paanayttelijat.size(), 65535);
    EXPECT_EQ(korttilista[1].nimi, "Nimi");

    const QString vanha = kirjoita(QStringLiteral("vanha.txt"), QByteArray(100000, 'z') + "\r\n" + QByteArray(17 * 3, 'a'));
    scripted().reset();
    lue_tietueet(vanha);
    EXPECT_EQ(naytetyt(), std::vector<QString>{viesti("Warning.IO.Read.LongValues", vanha)});
    EXPECT_EQ(korttilista[1].nimi.size(), 65535);
}
