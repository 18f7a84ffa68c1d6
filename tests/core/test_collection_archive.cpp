// Collections in their archive form: saving and opening with covers, update
// writes, and the failures that must keep the old file whole.
#include "collection_fixture.h"

#include "core/ZLIBArchive.h"
#include "core/debugger.h"

#include <QBuffer>
#include <QTemporaryDir>

using namespace collection_test;
using qlt::test::scripted;

namespace {

// Fixture helpers that build carded collections with real cover files and read a saved archive's
// registry and text member back.
class CollectionArchive : public CollectionTest {
protected:
    // A list of cards whose covers exist in data/temp.
    void kortit_kansineen(int n)
    {
        for (int i = 1; i <= n; ++i) {
            TKortti &k = korttilista.add(taysi_kortti(i));
            // The cover goes where the card's kansikuva points, with backslashes turned to
            // slashes. Card i's cover is "kansi i" followed by 300 copies of the letter 'a'+i, so
            // card 2's cover ends in 300 'c', as later checks expect.
            kirjoita(QString(k.kansikuva).replace(u'\\', u'/'), "kansi " + QByteArray::number(i) + QByteArray(300, char('a' + i)));
        }
    }

    struct Jasen {
        QString avain;
        quint32 crc;
        quint32 offset;
    };
    // Lists the members in registry order. SavePaths makes the key include the folder, for example
    // "data\\temp\\10000001.jpg".
    static std::vector<Jasen> jasenet(const QString &tiedosto)
    {
        TZLBArchive a;
        a.SavePaths = true;
        a.OpenArchive(tiedosto);
        std::vector<Jasen> out;
        for (int i = 0; i < a.GetFileCount(); ++i) {
            const TZLBFileEntry e = a.GetFileEntry(i);
            out.push_back({e.FilePath + e.FileName, e.CRC32, e.Offset});
        }
        return out;
    }
    static QByteArray tekstijasen(const QString &tiedosto)
    {
        TZLBArchive a;
        a.SavePaths = true;
        a.OpenArchive(tiedosto);
        // The collection text is stored as the member avattu.$$$. If it is missing, the
        // expectation fails and an empty array is returned.
        const int i = a.FindFile(QStringLiteral("avattu.$$$"));
        EXPECT_GE(i, 0);
        QByteArray tavut;
        QBuffer b(&tavut);
        b.open(QIODevice::ReadWrite);
        if (i >= 0)
            a.ExtractToStream(i, b);
        return tavut;
    }
    // Keeps only the keys, so whole member lists compare as plain string vectors.
    static std::vector<QString> avaimet(const std::vector<Jasen> &j)
    {
        std::vector<QString> out;
        for (const auto &x : j)
            out.push_back(x.avain);
        return out;
    }
    static QString koti(const char *rel) { return qlt::test::homeFile(QString::fromLatin1(rel)); }
};

} // namespace

TEST_F(CollectionArchive, SaveAndOpenGiveTheSameCardsAndText)
{
    kortit_kansineen(3);
    // Marked as changed, so the save can be seen clearing the flag.
    korttilista.muutettu = true;
    std::vector<QString> kutsut;
    // The hooks record the progress calls in order. There are four numbered steps between opening
    // the progress display and closing it.
    tiedostohookit().nayta_progress = [&] { kutsut.push_back("nayta"); };
    tiedostohookit().progress_teksti = [&](const QString &t) { kutsut.push_back(t); };
    tiedostohookit().sulje_progress = [&] { kutsut.push_back("sulje"); };
    const QByteArray teksti = kokoelman_teksti(korttilista);
    std::vector<QByteArray> alkup;
    for (int i = 1; i <= 3; ++i)
        alkup.push_back(korttiteksti(korttilista[i]));

    tallenna_tiedosto(koti("oma.qlt"), korttilista, false);
    EXPECT_TRUE(naytetyt().empty());
    EXPECT_FALSE(korttilista.muutettu);
    EXPECT_EQ(tietokanta_tiedosto, koti("oma.qlt"));
    EXPECT_FALSE(QFile::exists(koti("avattu.$$$")));
    EXPECT_EQ(kutsut, (std::vector<QString>{"nayta", "Saving (1/4): writing the cards...", "Saving (2/4): listing the files...",
                                             "Saving (3/4): packing the collection...", "Saving (4/4): finishing...", "sulje"}));
    // The text member comes first, then one cover per card, in card order.
    EXPECT_EQ(avaimet(jasenet(koti("oma.qlt"))),
              (std::vector<QString>{"avattu.$$$", "data\\temp\\10000001.jpg", "data\\temp\\10000002.jpg", "data\\temp\\10000003.jpg"}));
    EXPECT_EQ(tekstijasen(koti("oma.qlt")), teksti);

    // Opening deletes the extracted covers and takes only the text.
    tiedostohookit() = {};
    // The hooks are cleared above so that this open appends nothing to kutsut. count() includes
    // the entry at index 0, so three cards give 4.
    lue_tiedosto(koti("oma.qlt"), false, false, korttilista);
    EXPECT_TRUE(naytetyt().empty());
    ASSERT_EQ(korttilista.count(), 4);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(korttiteksti(korttilista[i]), alkup[size_t(i - 1)]) << i;
    EXPECT_FALSE(QFile::exists(koti("data/temp/10000001.jpg")));
    EXPECT_FALSE(QFile::exists(koti("avattu.$$$")));

    // The covers come out on demand, each to where its card expects it.
    pura_kaikki_kannet(false);
    EXPECT_TRUE(naytetyt().empty());
    EXPECT_EQ(qlt::test::readHomeFile(QStringLiteral("data/temp/10000002.jpg")), "kansi 2" + QByteArray(300, 'c'));

    // An unchanged update save keeps the text member byte for byte.
    tallenna_tiedosto(koti("oma.qlt"), korttilista, true);
    EXPECT_TRUE(naytetyt().empty());
    EXPECT_EQ(tekstijasen(koti("oma.qlt")), teksti);
    EXPECT_EQ(jasenet(koti("oma.qlt")).size(), 4u);

    // With all covers extracted at open they are there at once.
    asetukset_form().avaa_kannet_heti.set(true);
    lue_tiedosto(koti("oma.qlt"), false, false, korttilista);
    EXPECT_EQ(qlt::test::readHomeFile(QStringLiteral("data/temp/10000003.jpg")), "kansi 3" + QByteArray(300, 'd'));
    EXPECT_EQ(korttilista[3].kansikuva, "data\\temp\\10000003.jpg");
}

TEST_F(CollectionArchive, AnUpdateAddsOnlyTheNewCoverAndReplacesTheText)
{
    kortit_kansineen(2);
    tallenna_tiedosto(koti("paivitys.qlt"), korttilista, false);
    const auto ennen = jasenet(koti("paivitys.qlt"));
    // Two covers plus the text member.
    ASSERT_EQ(ennen.size(), 3u);

    TKortti &uusi = korttilista.add(taysi_kortti(3));
    kirjoita(QStringLiteral("data/temp/10000003.jpg"), "uusi kansi");
    uusi.nimi = QStringLiteral("Lisätty");
    korttilista.muutettu = true;
    tallenna_tiedosto(koti("paivitys.qlt"), korttilista, true);
    EXPECT_TRUE(naytetyt().empty());
    EXPECT_FALSE(korttilista.muutettu);

    const auto jalkeen = jasenet(koti("paivitys.qlt"));
    EXPECT_EQ(avaimet(jalkeen),
              (std::vector<QString>{"avattu.$$$", "data\\temp\\10000001.jpg", "data\\temp\\10000002.jpg", "data\\temp\\10000003.jpg"}));
    // Only the text was replaced: its CRC changes, while both old covers keep theirs, and the one
    // new cover is added after them.
    EXPECT_NE(jalkeen[0].crc, ennen[0].crc);
    EXPECT_EQ(jalkeen[1].crc, ennen[1].crc);
    EXPECT_EQ(jalkeen[2].crc, ennen[2].crc);
    EXPECT_EQ(tekstijasen(koti("paivitys.qlt")), kokoelman_teksti(korttilista));
}

TEST_F(CollectionArchive, TheFileListIsLoggedAsTheCardsNameTheFiles)
{
    kortit_kansineen(2);
    std::vector<QString> rivit;
    debugLog().setDebugEnabled(true);
    // Debug logging is turned on and every logged line is collected. The connection is removed at
    // the end of the test.
    const auto yhteys = QObject::connect(&debugLog(), &TDebugLog::lineAdded, [&](const QString &r) { rivit.push_back(r); });
    auto lista = [&] {
        std::vector<QString> out;
        // Takes the lines between "TiedostoLista:" and "[EOL]" and clears rivit, so each call sees
        // only the latest save. If either marker is missing, the result is empty.
        auto alku = std::find(rivit.begin(), rivit.end(), QStringLiteral("TiedostoLista:"));
        auto loppu = std::find(alku, rivit.end(), QStringLiteral("[EOL]"));
        if (alku != rivit.end() && loppu != rivit.end())
            out.assign(alku + 1, loppu);
        rivit.clear();
        return out;
    };

    tallenna_tiedosto(koti("loki.qlt"), korttilista, false);
    EXPECT_EQ(lista(), (std::vector<QString>{"avattu.$$$", "data\\temp\\10000001.jpg", "data\\temp\\10000002.jpg"}));

    korttilista.add(taysi_kortti(3));
    kirjoita(QStringLiteral("data/temp/10000003.jpg"), "uusi");
    tallenna_tiedosto(koti("loki.qlt"), korttilista, true);
    // An update logs only the member it adds, not the members already in the archive.
    EXPECT_EQ(lista(), (std::vector<QString>{"data\\temp\\10000003.jpg"}));

    QObject::disconnect(yhteys);
    debugLog().setDebugEnabled(false);
    EXPECT_TRUE(naytetyt().empty());
}

TEST_F(CollectionArchive, AMergeBringsTheCoversOfTheMergedCards)
{
    // A collection of three cards with covers, saved and then closed.
    kortit_kansineen(3);
    tallenna_tiedosto(koti("liitettava.qlt"), korttilista, false);
    // The list and the temporary covers are cleared, so the merge must extract the covers itself.
    tyhjenna_lista();
    poista_tilapaiset_kannet();

    // The open collection: its own card uses the first cover's name.
    korttilista.add(taysi_kortti(1)).nimi = QStringLiteral("Oma");
    kirjoita(QStringLiteral("data/temp/10000001.jpg"), "oma kansi");
    // The open collection's name is set, so the merge can be seen keeping it.
    tietokanta_tiedosto = QStringLiteral("oma.qlt");

    lue_tiedosto(koti("liitettava.qlt"), true, false, korttilista);

    ASSERT_EQ(korttilista.count(), 5);
    // The first merged card's cover has the same name as the open card's, so that cover is dropped
    // and the user's file is kept. The other two merged cards keep theirs.
    EXPECT_EQ(korttilista[2].kansikuva, "");
    EXPECT_EQ(korttilista[3].kansikuva, "data\\temp\\10000002.jpg");
    EXPECT_EQ(korttilista[4].kansikuva, "data\\temp\\10000003.jpg");
    EXPECT_EQ(qlt::test::readHomeFile(QStringLiteral("data/temp/10000001.jpg")), "oma kansi");
    EXPECT_EQ(qlt::test::readHomeFile(QStringLiteral("data/temp/10000002.jpg")), "kansi 2" + QByteArray(300, 'c'));
    EXPECT_EQ(qlt::test::readHomeFile(QStringLiteral("data/temp/10000003.jpg")), "kansi 3" + QByteArray(300, 'd'));
    EXPECT_EQ(tietokanta_tiedosto, "oma.qlt");
    EXPECT_FALSE(QFile::exists(koti("avattu.$$$")));
    EXPECT_EQ(naytetyt(), std::vector<QString>{"Card 2 uses a cover picture that a card of the open collection already uses. "
                                               "The card was added without its cover."});

    // Saving the merged collection keeps every cover.
    tallenna_tiedosto(koti("yhdistetty.qlt"), korttilista, false);
    EXPECT_EQ(avaimet(jasenet(koti("yhdistetty.qlt"))),
              (std::vector<QString>{"avattu.$$$", "data\\temp\\10000001.jpg", "data\\temp\\10000002.jpg", "data\\temp\\10000003.jpg"}));
}

// An update asked for on a 34-byte file still ends in a complete archive.
TEST_F(CollectionArchive, ASmallTargetGetsAFullWrite)
{
    kortit_kansineen(1);
    kirjoita(QStringLiteral("pieni.qlt"), QByteArray(34, 'x'));
    tallenna_tiedosto(koti("pieni.qlt"), korttilista, true);
    EXPECT_TRUE(naytetyt().empty());
    EXPECT_EQ(avaimet(jasenet(koti("pieni.qlt"))), (std::vector<QString>{"avattu.$$$", "data\\temp\\10000001.jpg"}));

    // Any other file that is not an archive refuses an update and stays as it was.
    kirjoita(QStringLiteral("teksti.qlt"), QByteArray(35, 'x'));
    korttilista.muutettu = true;
    tallenna_tiedosto(koti("teksti.qlt"), korttilista, true);
    EXPECT_EQ(naytetyt(), std::vector<QString>{"Error while saving!"});
    EXPECT_EQ(qlt::test::readHomeFile(QStringLiteral("teksti.qlt")), QByteArray(35, 'x'));
    EXPECT_TRUE(korttilista.muutettu);
    EXPECT_FALSE(QFile::exists(koti("avattu.$$$"))) << "a reported failure leaves no working text";
    // The file name is still the one from the last successful save.
    EXPECT_EQ(tietokanta_tiedosto, koti("pieni.qlt"));
}

TEST_F(CollectionArchive, AnUpdateThatCannotReplaceTheTextKeepsTheMembersAndTheModifiedFlag)
{
    // An archive that lacks the text member: the update cannot be completed.
    kirjoita(QStringLiteral("muu.txt"), QByteArray(200, 'm'));
    {
        // An archive holding only muu.txt, which is not the collection text that an update
        // replaces.
        TZLBArchive a;
        a.SavePaths = true;
        a.CreateArchive(koti("vieras.qlt"));
        ASSERT_TRUE(a.AddFile(QStringLiteral("muu.txt")));
        a.CloseArchive();
    }
    const auto kuvaus = [](const std::vector<Jasen> &j) {
        std::vector<std::pair<QString, quint32>> out;
        for (const auto &x : j)
            out.push_back({x.avain, x.crc});
        return out;
    };
    const auto ennen = kuvaus(jasenet(koti("vieras.qlt")));
    ASSERT_EQ(ennen.size(), 1u);
    // The card names no cover, so the update has no cover to add.
    korttilista.add(taysi_kortti(1)).kansikuva.clear();
    korttilista.muutettu = true;
    tietokanta_tiedosto = koti("vieras.qlt");

    tallenna_tiedosto(koti("vieras.qlt"), korttilista, true);

    EXPECT_EQ(naytetyt(), std::vector<QString>{"Error while saving!"});
    EXPECT_EQ(kuvaus(jasenet(koti("vieras.qlt"))), ennen) << "the members and their contents stay";
    EXPECT_TRUE(korttilista.muutettu);
    EXPECT_FALSE(QFile::exists(koti("avattu.$$$")));
    // The archive handle is closed even though the update failed.
    EXPECT_FALSE(Zip().IsOpen());
}

TEST_F(CollectionArchive, AFailedSaveKeepsTheOldFileAndOffersTheTextAtTheNextOpen)
{
    kortit_kansineen(2);
    tallenna_tiedosto(koti("turva.qlt"), korttilista, false);
    const QByteArray vanha = qlt::test::readHomeFile(QStringLiteral("turva.qlt"));

    // The new archive cannot be made beside the target.
    kirjoita(QStringLiteral("turva.qlt.uusi$$$/este"), "x");
    korttilista[1].nimi = QStringLiteral("Muutettu");
    korttilista.muutettu = true;
    tallenna_tiedosto(koti("turva.qlt"), korttilista, false);
    EXPECT_EQ(naytetyt(), std::vector<QString>{"Error while saving!"});
    EXPECT_TRUE(korttilista.muutettu);
    EXPECT_EQ(qlt::test::readHomeFile(QStringLiteral("turva.qlt")), vanha);
    // A failure that was reported takes its working text away: nothing crashed.
    EXPECT_FALSE(QFile::exists(koti("avattu.$$$")));
    // The blocking folder is removed, so the next open is not affected by it.
    QDir(koti("turva.qlt.uusi$$$")).removeRecursively();

    // Clears the recorded message boxes, so only the open's boxes are checked.
    scripted().reset();
    lue_tiedosto(koti("turva.qlt"), false, false, korttilista);
    EXPECT_TRUE(naytetyt().empty());
    // The two cards of the first save, plus the entry at index 0.
    ASSERT_EQ(korttilista.count(), 3);
}

TEST_F(CollectionArchive, ACoverMissingFromTheArchiveIsReportedAndTheOthersStillComeOut)
{
    kortit_kansineen(3);
    tallenna_tiedosto(koti("osa.qlt"), korttilista, false);
    lue_tiedosto(koti("osa.qlt"), false, false, korttilista);
    ASSERT_TRUE(naytetyt().empty());
    // Card 2 now points to a cover that the archive does not hold.
    korttilista[2].kansikuva = QStringLiteral("data\\temp\\puuttuu.jpg");

    pura_kaikki_kannet(false);

    kieli.tyhjenna_muuttujat();
    kieli.lisaa_muuttuja(QStringLiteral("%cardnum%"), QStringLiteral("2"));
    // One box names card 2, and covers 1 and 3 are still extracted.
    EXPECT_EQ(naytetyt(), std::vector<QString>{kieli.hae_muuttujin(QStringLiteral("Error.IO.ExtractAllCovers"))});
    EXPECT_TRUE(QFile::exists(koti("data/temp/10000001.jpg")));
    EXPECT_TRUE(QFile::exists(koti("data/temp/10000003.jpg")));
    EXPECT_FALSE(QFile::exists(koti("data/temp/puuttuu.jpg")));
    EXPECT_FALSE(Zip().IsOpen());
}

// Wherever a byte is damaged (in the text, in a cover the text does not need,
// in the registry), nothing of the file is read and no working text stays.
TEST_F(CollectionArchive, ADamagedArchiveLeavesTheOpenCollection)
{
    kortit_kansineen(1);
    tallenna_tiedosto(koti("ehja.qlt"), korttilista, false);
    const QByteArray ehja = qlt::test::readHomeFile(QStringLiteral("ehja.qlt"));
    qsizetype kansi = -1;
    for (const Jasen &j : jasenet(koti("ehja.qlt")))
        if (j.avain.endsWith(u".jpg"))
            kansi = qsizetype(j.offset);
    ASSERT_GT(kansi, 0);
    const qsizetype rekisteri = qsizetype(ehja.size()) - 36 - 10;
    // Each pass starts from a fresh copy and flips one byte by XOR with 0x55, so every case
    // damages exactly one place.
    for (const qsizetype kohta : {qsizetype(10), kansi + 5, rekisteri}) {
        SCOPED_TRACE(kohta);
        QByteArray tavut = ehja;
        tavut[kohta] = char(tavut[kohta] ^ 0x55);
        kirjoita(QStringLiteral("rikki.qlt"), tavut);
        scripted().reset();
        // A different file name, which a refused open must not replace.
        tietokanta_tiedosto = koti("auki.qlt");
        lue_tiedosto(koti("rikki.qlt"), false, false, korttilista);
        EXPECT_EQ(naytetyt(), std::vector<QString>{teksti("Error.IO.Read.Corrupted")});
        // The card of the first save stays open: the list was not touched.
        ASSERT_EQ(korttilista.count(), 2);
        EXPECT_EQ(korttilista[1].nimi, "Elokuva 1");
        EXPECT_EQ(tietokanta_tiedosto, koti("auki.qlt"));
        EXPECT_FALSE(QFile::exists(koti("avattu.$$$")));
    }

    // A merge of it leaves the open collection alone.
    scripted().reset();
    korttilista.add(taysi_kortti(5));
    // The open list had three entries after card 5 was added, and the refused merge adds none.
    lue_tiedosto(koti("rikki.qlt"), true, false, korttilista);
    EXPECT_EQ(korttilista.count(), 3);

    // Covers of a collection that is not an archive cannot be extracted.
    scripted().reset();
    // kirjoita returns the path it wrote. The file is a plain collection text, not an archive, so
    // it has no covers to extract.
    tietokanta_tiedosto = kirjoita(QStringLiteral("tavallinen.qlt"), otsake() + blokki());
    korttilista[2].kansikuva = QStringLiteral("data\\temp\\puuttuu.jpg");
    pura_kaikki_kannet(false);
    EXPECT_EQ(naytetyt(), std::vector<QString>{teksti("Error.IO.Read.Corrupted2")});
}

TEST_F(CollectionArchive, TheShippedCollectionsOpen)
{
    // The shipped example: 13 entries, counting index 0. Every card's cover must exist after
    // extraction.
    lue_tiedosto(QStringLiteral("example.qlt"), false, false, korttilista);
    EXPECT_TRUE(naytetyt().empty());
    EXPECT_EQ(korttilista.count(), 13);
    pura_kaikki_kannet(false);
    EXPECT_TRUE(naytetyt().empty());
    for (qsizetype i = 1; i < korttilista.count(); ++i)
        EXPECT_TRUE(QFile::exists(qlt::test::homeFile(QString(korttilista[i].kansikuva).replace(u'\\', u'/')))) << i;

    lue_sisainen_tietokanta();
    EXPECT_TRUE(naytetyt().empty());
    // The built-in database must hold at least 201 entries.
    EXPECT_GE(tietokanta.count(), 201);
}
