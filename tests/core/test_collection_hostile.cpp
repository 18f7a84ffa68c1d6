// Collection archives made to attack the reader: whatever one holds, opening,
// merging or loading it as the shared database changes no file of the program
// folder but the extracted covers, and an archive that is refused leaves the
// open collection as it was.
#include "collection_fixture.h"

#include "core/ZLIBArchive.h"

#include "support/hostile_archives.h"
#include "support/resource_limits.h"

#include <QRegularExpression>
#include <cstdio>
#include <functional>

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

    // Reads the archive on each path in a child process under the bound,
    // expecting what odotettu says, within cpu_ms and muistia(path) bytes.
    template <class Odotettu, class Muistia>
    void lue_rajoissa(const char *arkisto, const Odotettu &odotettu, qint64 cpu_ms, Muistia muistia);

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
    EXPECT_EQ(naytetyt(), (std::vector<QString>{rikkinainen + "\r\r" + viesti("Warning.IO.Read.SkippedFiles", poistava)}));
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

    // Line feeds spread over a line longer than the blocks it is read in.
    auto harva = [](qsizetype merkkeja) {
        QByteArray out;
        for (qsizetype i = 0; i < merkkeja; ++i)
            out += QByteArray(1 + i % 17, '\n') + char('a' + i % 26);
        return out;
    };
    scripted().reset();
    lue_tiedosto(kirjoita(QStringLiteral("harva.qlt"), otsake() + blokki({{7, harva(65535)}, {1, "Harva"}})), false, false,
                 korttilista);
    EXPECT_TRUE(naytetyt().empty());
    ASSERT_EQ(korttilista.count(), 2);
    EXPECT_EQ(korttilista[1].ohjaaja, QString::fromLatin1(harva(65535)).remove(u'\n'));
    const QString katkaistava = kirjoita(QStringLiteral("harva2.qlt"), otsake() + blokki({{7, harva(65536)}, {1, "Harva"}}));
    lue_tiedosto(katkaistava, false, false, korttilista);
    EXPECT_EQ(naytetyt(), std::vector<QString>{viesti("Warning.IO.Read.LongValues", katkaistava)});
    ASSERT_EQ(korttilista.count(), 2);
    EXPECT_EQ(korttilista[1].ohjaaja, QString::fromLatin1(harva(65535)).remove(u'\n'));
    EXPECT_EQ(korttilista[1].nimi, "Harva");

    const QString vanha = kirjoita(QStringLiteral("vanha.txt"), QByteArray(100000, 'z') + "\r\n" + QByteArray(17 * 3, 'a'));
    scripted().reset();
    lue_tietueet(vanha);
    EXPECT_EQ(naytetyt(), std::vector<QString>{viesti("Warning.IO.Read.LongValues", vanha)});
    EXPECT_EQ(korttilista[1].nimi.size(), 65535);
}

// A text of end markers alone holds no card, and one of tiny one-letter cards
// would cost some fifty times its size in card objects: opening, merging,
// loading as the shared database and the update's check each stay within a
// bound far below what either would take card by card, and the second file is
// refused as no collection the program wrote.
TEST_F(Hostile, EndMarkersAndTinyCardsCostNoMoreThanTheirText)
{
    const QStringList hyvat = {QStringLiteral("Hostile one"), QStringLiteral("Hostile two")};
    auto nimet = [](const TOmaList &l, qsizetype alku) {
        QStringList out;
        for (qsizetype i = alku; i < l.count(); ++i)
            out << l[i].nimi;
        return out;
    };
    for (const char *arkisto : {"markers.qlt", "tinycards.qlt"}) {
        const bool merkit = QByteArrayView(arkisto) == "markers.qlt";
        const QString fname = hostileArchive(arkisto);
        const std::vector<QString> odotetut =
            merkit ? std::vector<QString>{} : std::vector<QString>{teksti("Error.IO.Read.Corrupted")};
        for (const Tapa tapa : {Tapa::Avaa, Tapa::Yhdista, Tapa::Tietokanta}) {
            SCOPED_TRACE(std::string(arkisto) + " " + std::to_string(int(tapa)));
            avaa_oma();
            {
                const qlt::test::AddressSpaceLimit raja(qint64(512) << 20);
                lue_tavalla(tapa, fname);
            }
            EXPECT_EQ(naytetyt(), odotetut);
            const QStringList oma = {QStringLiteral("Oma")};
            switch (tapa) {
            case Tapa::Avaa:
                EXPECT_EQ(nimet(korttilista, 1), merkit ? hyvat : oma);
                EXPECT_EQ(tietokanta_tiedosto, merkit ? fname : qlt::test::homeFile(QStringLiteral("default.qlt")));
                break;
            case Tapa::Yhdista:
                EXPECT_EQ(nimet(korttilista, 1), merkit ? oma + hyvat : oma);
                EXPECT_EQ(korttilista.muutettu, merkit);
                break;
            case Tapa::Tietokanta:
                EXPECT_EQ(nimet(tietokanta, 1), merkit ? hyvat : QStringList{});
                EXPECT_EQ(nimet(korttilista, 1), oma);
                break;
            }
            EXPECT_FALSE(QFile::exists(qlt::test::homeFile(QStringLiteral("avattu.$$$"))));
        }
        TOmaList kokeilu;
        {
            const qlt::test::AddressSpaceLimit raja(qint64(512) << 20);
            EXPECT_EQ(lue_kokoelma_hiljaa(fname, kokeilu), merkit);
        }
        if (merkit)
            EXPECT_EQ(nimet(kokeilu, 1), hyvat);
    }
    tietokanta.clear();
}

// An old collection whose covers take the names of the user's covers: the
// open collection's in data\temp, another collection's in data\kannet and a
// file of an old installation in gfx\kannet. Extraction and the conversion
// of the old folder never replace or move any of them; the stranger's covers
// get names of their own and its cards point there.
TEST_F(Hostile, AStrangersCoversNeverReplaceOrMoveTheUsersOwn)
{
    const QString fname = hostileArchive("oldcovers.qlt");
    const std::map<QString, QByteArray> omat = {
        {QStringLiteral("data/temp/20260001.jpg"), "the open collection's cover"},
        {QStringLiteral("gfx/kannet/20260002.jpg"), "a cover of an old installation"},
        {QStringLiteral("data/kannet/11112222.jpg"), "a cover of another collection"},
    };
    for (const Tapa tapa : {Tapa::Yhdista, Tapa::Tietokanta}) {
        for (bool kannet_heti : {false, true}) {
            SCOPED_TRACE(std::to_string(int(tapa)) + (kannet_heti ? ", covers at open" : ""));
            QDir(qlt::test::homeFile(QStringLiteral("gfx"))).removeRecursively();
            QDir(qlt::test::homeFile(QStringLiteral("data/kannet"))).removeRecursively();
            poista_tilapaiset_kannet();
            for (const auto &[polku, tavut] : omat)
                kirjoita(polku, tavut);
            // The user's files were there when the collection was opened.
            avaa_oma();
            siivoa_puretut_kannet();
            korttilista[1].kansikuva = QStringLiteral("data\\temp\\20260001.jpg");
            asetukset_form().avaa_kannet_heti.set(kannet_heti);

            lue_tavalla(tapa, fname);

            EXPECT_EQ(naytetyt(), std::vector<QString>{teksti("IO.OldDBConvert")});
            for (const auto &[polku, tavut] : omat)
                EXPECT_EQ(qlt::test::readHomeFile(polku), tavut) << polku.toStdString();
            EXPECT_EQ(korttilista[1].kansikuva, "data\\temp\\20260001.jpg");
            if (tapa != Tapa::Yhdista)
                continue;
            ASSERT_EQ(korttilista.count(), 5);
            const QByteArray vieraat[] = {"stranger one ", "stranger two ", "stranger three "};
            QSet<QString> polut;
            for (int i = 0; i < 3; ++i) {
                const QString &kansi = korttilista[2 + i].kansikuva;
                SCOPED_TRACE(kansi.toStdString());
                polut.insert(kansi);
                EXPECT_TRUE(kansi.startsWith(QStringLiteral("data\\temp\\")));
                EXPECT_TRUE(qlt::test::readHomeFile(QString(kansi).replace(u'\\', u'/')).startsWith(vieraat[i]));
            }
            EXPECT_EQ(polut.size(), 3);
            EXPECT_FALSE(polut.contains(QStringLiteral("data\\temp\\20260001.jpg")));
        }
    }
    tietokanta.clear();
    QDir(qlt::test::homeFile(QStringLiteral("gfx"))).removeRecursively();
    QDir(qlt::test::homeFile(QStringLiteral("data/kannet"))).removeRecursively();
}

// 300 cards that share one damaged cover: extracting every missing cover, as
// a save or the cover window asks for it, tells of them in one box.
TEST_F(Hostile, ExtractingHundredsOfDamagedCoversShowsOneBox)
{
    asetukset_form().avaa_kannet_heti.set(false);
    lue_tiedosto(hostileArchive("oldshared.qlt"), false, false, korttilista);
    ASSERT_EQ(korttilista.count(), 301);
    for (qsizetype i = 1; i <= 300; ++i)
        korttilista[i].kansikuva = QStringLiteral("gfx\\kannet\\20260003.jpg");
    scripted().reset();

    pura_kaikki_kannet(false);

    kieli.tyhjenna_muuttujat();
    kieli.lisaa_muuttuja(QStringLiteral("%cardnum%"), QStringLiteral("1, 2, 3, 4, 5, 6, 7, 8, 9, 10"));
    kieli.lisaa_muuttuja(QStringLiteral("%count%"), QStringLiteral("290"));
    const QString numerot = kieli.hae_muuttujin(QStringLiteral("IO.Cards.AndMore"));
    EXPECT_EQ(numerot, "1, 2, 3, 4, 5, 6, 7, 8, 9, 10 and 290 more");
    kieli.tyhjenna_muuttujat();
    kieli.lisaa_muuttuja(QStringLiteral("%cardnum%"), numerot);
    kieli.lisaa_muuttuja(QStringLiteral("%count%"), QStringLiteral("300"));
    EXPECT_EQ(naytetyt(), std::vector<QString>{kieli.hae_muuttujin(QStringLiteral("Error.IO.ExtractAllCoversCards"))});
    EXPECT_EQ(qlt::test::extractedCovers(), QStringList{});
}

// The covers a collection extracts into data\kannet and gfx\kannet go when
// another collection takes its place; the user's files there stay.
TEST_F(Hostile, ExtractedCoversOutsideDataTempGoWithTheirCollection)
{
    const QString hyva = hostileArchive("good.qlt");
    for (bool kannet_heti : {false, true}) {
        SCOPED_TRACE(kannet_heti);
        QDir(qlt::test::homeFile(QStringLiteral("gfx"))).removeRecursively();
        QDir(qlt::test::homeFile(QStringLiteral("data/kannet"))).removeRecursively();
        kirjoita(QStringLiteral("data/kannet/12345678.jpg"), "the user's own");
        avaa_oma();
        siivoa_puretut_kannet();
        asetukset_form().avaa_kannet_heti.set(kannet_heti);

        lue_tiedosto(hyva, false, false, korttilista);
        pura_kaikki_kannet(false);
        ASSERT_EQ(korttilista.count(), 4);
        EXPECT_TRUE(QFile::exists(qlt::test::homeFile(QStringLiteral("data/kannet/66666666.jpg"))));
        EXPECT_TRUE(QFile::exists(qlt::test::homeFile(QStringLiteral("gfx/kannet/77777777.gif"))));

        lue_tiedosto(kirjoita(QStringLiteral("toinen.qlt"), otsake() + blokki({{1, "Toinen"}})), false, false, korttilista);
        EXPECT_TRUE(naytetyt().empty());
        EXPECT_FALSE(QFile::exists(qlt::test::homeFile(QStringLiteral("data/kannet/66666666.jpg"))));
        EXPECT_FALSE(QFileInfo::exists(qlt::test::homeFile(QStringLiteral("gfx"))));
        EXPECT_EQ(qlt::test::readHomeFile(QStringLiteral("data/kannet/12345678.jpg")), "the user's own");
    }
    QDir(qlt::test::homeFile(QStringLiteral("data/kannet"))).removeRecursively();
}

// What a file of up to 10 MB may cost on any path that reads it: the peak of
// the address space beyond what the test held before, and the CPU time.
constexpr qint64 kMuistiEnintaan = qint64(600) << 20;
constexpr qint64 kCpuEnintaanMs = 10000;

// Cards of one letter and lone-CR lines, and cards with a loan history of
// 32,768 entries, inflate from a few kilobytes into a gigabyte or two of card
// objects and strings. Each path refuses them within the bound; the open
// collection stays.
TEST_F(Hostile, TinyCardsAndLongLoanHistoriesAreRefusedWithinTheBound)
{
    for (const char *arkisto : {"crcards.qlt", "loans.qlt"}) {
        const QString fname = hostileArchive(arkisto);
        for (const Tapa tapa : {Tapa::Avaa, Tapa::Yhdista, Tapa::Tietokanta}) {
            SCOPED_TRACE(std::string(arkisto) + " " + std::to_string(int(tapa)));
            avaa_oma();
            const qint64 cpu = qlt::test::threadCpuMs();
            {
                const qlt::test::AddressSpaceLimit raja(kMuistiEnintaan);
                lue_tavalla(tapa, fname);
            }
            EXPECT_LE(qlt::test::threadCpuMs() - cpu, kCpuEnintaanMs);
            EXPECT_EQ(naytetyt(), std::vector<QString>{teksti("Error.IO.Read.Corrupted")});
            ASSERT_EQ(korttilista.count(), 2);
            EXPECT_EQ(korttilista[1].nimi, "Oma");
            EXPECT_FALSE(korttilista.muutettu);
            EXPECT_EQ(tietokanta_tiedosto, qlt::test::homeFile(QStringLiteral("default.qlt")));
            if (tapa == Tapa::Tietokanta) {
                EXPECT_EQ(tietokanta.count(), 1);
            }
            EXPECT_FALSE(QFile::exists(qlt::test::homeFile(QStringLiteral("avattu.$$$"))));
        }
        TOmaList kokeilu;
        const qint64 cpu = qlt::test::threadCpuMs();
        {
            const qlt::test::AddressSpaceLimit raja(kMuistiEnintaan);
            EXPECT_FALSE(lue_kokoelma_hiljaa(fname, kokeilu)) << arkisto;
        }
        EXPECT_LE(qlt::test::threadCpuMs() - cpu, kCpuEnintaanMs);
    }
    tietokanta.clear();
}

// The four paths that read a collection file from outside, each in a child
// process of its own, as the program would run it (the archive's check on
// worker threads): what it cost, and what it showed and read that it should
// not have.
enum class Polku { Avaa, Yhdista, Tietokanta, Tarkistus };

struct Odotettu {
    std::vector<QString> laatikot; // the boxes shown, in order
    QStringList nimet;             // the names of the cards read; empty when the file is refused
    // What is wrong with the cards read, or an empty text.
    std::function<QString(const TOmaList &)> kortit = [](const TOmaList &) { return QString(); };
};

QString nimet_listassa(const TOmaList &l, qsizetype alku)
{
    QStringList out;
    for (qsizetype i = alku; i < l.count(); ++i)
        out << l[i].nimi;
    return out.join(u'|');
}

qlt::test::ChildCost lue_lapsessa(Polku polku, const QString &fname, const Odotettu &odotettu, qint64 muistia, int cpu_s)
{
    odota_vapautus();
    const auto ennen = qlt::test::programFolderPicture();
    return qlt::test::costInChild(muistia, cpu_s, [&]() -> QString {
        QStringList vikaa;
        auto vertaa = [&](const QString &mika, const QString &saatu, const QString &odotettu_arvo) {
            if (saatu != odotettu_arvo)
                vikaa << mika + QStringLiteral(": ") + saatu.left(200) + QStringLiteral(" instead of ") + odotettu_arvo;
        };
        const QString oma = QStringLiteral("Oma");
        const QString nimet = odotettu.nimet.join(u'|');
        const TOmaList *luettu = nullptr;
        TOmaList kokeilu;
        switch (polku) {
        case Polku::Avaa:
            lue_tiedosto(fname, false, false, korttilista);
            vertaa(QStringLiteral("open"), nimet_listassa(korttilista, 1), nimet.isEmpty() ? oma : nimet);
            luettu = &korttilista;
            break;
        case Polku::Yhdista:
            lue_tiedosto(fname, true, false, korttilista);
            vertaa(QStringLiteral("merge"), nimet_listassa(korttilista, 1), nimet.isEmpty() ? oma : oma + u'|' + nimet);
            luettu = &korttilista;
            break;
        case Polku::Tietokanta:
            tietokanta.clear();
            tietokanta.add(luo_nollakortti());
            lue_tiedosto(fname, false, true, tietokanta);
            vertaa(QStringLiteral("shared database"), nimet_listassa(tietokanta, 1), nimet);
            vertaa(QStringLiteral("open collection"), nimet_listassa(korttilista, 1), oma);
            luettu = &tietokanta;
            break;
        case Polku::Tarkistus:
            // A list that was refused is thrown away.
            if (lue_kokoelma_hiljaa(fname, kokeilu))
                vertaa(QStringLiteral("update's check"), nimet_listassa(kokeilu, 1), nimet);
            else
                vertaa(QStringLiteral("update's check"), QStringLiteral("refused"), nimet.isEmpty() ? QStringLiteral("refused") : nimet);
            luettu = &kokeilu;
            break;
        }
        const std::vector<QString> laatikot =
            polku == Polku::Tarkistus ? std::vector<QString>{} : odotettu.laatikot;
        if (scripted().texts() != laatikot)
            vikaa << QStringLiteral("boxes: ") + QStringList(scripted().texts().begin(), scripted().texts().end()).join(u'|');
        if (!nimet.isEmpty() && luettu->count() > odotettu.nimet.size()) {
            if (const QString k = odotettu.kortit(*luettu); !k.isEmpty())
                vikaa << k;
        }
        if (const QStringList muutokset = qlt::test::pictureChanges(ennen, qlt::test::programFolderPicture()); !muutokset.isEmpty())
            vikaa << QStringLiteral("program folder: ") + muutokset.join(u' ');
        return vikaa.join(QStringLiteral("; "));
    });
}

const char *polun_nimi(Polku polku)
{
    switch (polku) {
    case Polku::Avaa: return "open";
    case Polku::Yhdista: return "merge";
    case Polku::Tietokanta: return "shared database";
    case Polku::Tarkistus: return "update's check";
    }
    return "";
}

void ilmoita_hinta(const char *arkisto, Polku polku, const qlt::test::ChildCost &hinta)
{
    std::printf("[cost] %s, %s: %lld MB peak, %lld ms CPU\n", arkisto, polun_nimi(polku),
                static_cast<long long>(hinta.peakBytes >> 20), static_cast<long long>(hinta.cpuMs));
}

template <class Odotettu_, class Muistia>
void Hostile::lue_rajoissa(const char *arkisto, const Odotettu_ &odotettu, qint64 cpu_ms, Muistia muistia)
{
    for (const Polku polku : {Polku::Avaa, Polku::Yhdista, Polku::Tietokanta, Polku::Tarkistus}) {
        SCOPED_TRACE(std::string(arkisto) + ", " + polun_nimi(polku));
        avaa_oma();
        const auto hinta = lue_lapsessa(polku, hostileArchive(arkisto), odotettu, kMuistiEnintaan, 12);
        ilmoita_hinta(arkisto, polku, hinta);
        EXPECT_EQ(hinta.failure.toStdString(), "");
        EXPECT_LE(hinta.cpuMs, cpu_ms);
        EXPECT_LE(hinta.peakBytes, muistia(polku));
    }
}

// A text member of 256 MiB in one line, with no header, and one whose plot
// line is that long between sound cards, from archives of 10 MB: each path
// keeps no more of the line than a field holds and shows one box. The text
// stays on the disk while it is read, so that a read takes a fraction of
// what the line is long; the update's check holds the text once.
TEST_F(Hostile, ALineAsLongAsATextMayBeIsCutWhileItIsRead)
{
    Odotettu yksi_rivi;
    yksi_rivi.laatikot = {teksti("Error.IO.Read.Corrupted")};
    Odotettu juoni;
    juoni.nimet = {QStringLiteral("Hostile one"), QStringLiteral("Hostile two"), QStringLiteral("Long line"),
                   QStringLiteral("After the plot")};
    juoni.laatikot = {viesti("Warning.IO.Read.LongValues", hostileArchive("longplot.qlt"))};
    juoni.kortit = [](const TOmaList &l) {
        const TKortti &k = l[l.count() - 2];
        return k.juoni == QString(65535, u'X') && l[l.count() - 1].juoni.isEmpty()
                   ? QString()
                   : QStringLiteral("the long plot holds %1 characters").arg(k.juoni.size());
    };
    for (const auto &[arkisto, odotettu] : {std::pair{"longline.qlt", yksi_rivi}, std::pair{"longplot.qlt", juoni}})
        // The update's check holds the text it read, once.
        lue_rajoissa(arkisto, odotettu, kCpuEnintaanMs, [](Polku polku) {
            return (polku == Polku::Tarkistus ? qint64(256) << 20 : 0) + (qint64(64) << 20);
        });
}

// Loan histories of 43,700 empty entries a card, 461 cards from a file of
// 10 MB, each card's text long enough for what its entries cost (20 million
// strings), and 600 cards of 13,107 entries of four letters, are refused at
// their first history on each path. 1,000 cards of 6,553 entries of nine
// letters, each entry costing less than eight times its text, are refused as
// costing too much for their file, well within the bound: with the margin
// any machine needs.
TEST_F(Hostile, LoanHistoriesOfTinyEntriesAreRefusedWellWithinTheBound)
{
    Odotettu odotettu;
    odotettu.laatikot = {teksti("Error.IO.Read.Corrupted")};
    for (const char *arkisto : {"emptyloans.qlt", "shortloans.qlt", "nineloans.qlt"}) {
        const bool heti = QByteArrayView(arkisto) != "nineloans.qlt";
        lue_rajoissa(arkisto, odotettu, heti ? 2500 : 5000,
                     [heti](Polku) { return heti ? qint64(64) << 20 : qint64(400) << 20; });
    }
}

// The bound leaves room for real collections: 100,000 cards that hold little
// but a title and deflate to a few bytes each, and cards whose every field
// and loan history hold something, open and merge whole.
TEST_F(Hostile, LargeRealCollectionsStillOpenAndMergeWithinTheBound)
{
    tyhjenna_lista();
    for (int i = 1; i <= 100000; ++i) {
        TKortti &k = korttilista.add(std::make_unique<TKortti>());
        k.nimi = QStringLiteral("Movie %1").arg(i);
        k.vuosi = QString::number(1930 + i % 90);
        k.formaatti = QStringLiteral("DVD");
    }
    const QString lyhyet = qlt::test::homeFile(QStringLiteral("lyhyet.qlt"));
    tallenna_tiedosto(lyhyet, korttilista, false);
    tyhjenna_lista();
    for (int i = 1; i <= 20000; ++i) {
        TKortti &k = korttilista.add(taysi_kortti(i));
        k.kansikuva.clear();
        for (int j = 0; j < 20; ++j)
            k.lainahistoria << QStringLiteral("#LENTTO# Lender %1,%2.1.2004").arg(j).arg(1 + j % 28);
    }
    const QString taydet = qlt::test::homeFile(QStringLiteral("taydet.qlt"));
    tallenna_tiedosto(taydet, korttilista, false);

    for (const auto &[fname, kortteja] : {std::pair{lyhyet, 100000}, std::pair{taydet, 20000}}) {
        for (bool yhdista : {false, true}) {
            SCOPED_TRACE(fname.toStdString() + (yhdista ? " merged" : ""));
            avaa_oma();
            {
                const qlt::test::AddressSpaceLimit raja(kMuistiEnintaan);
                lue_tiedosto(fname, yhdista, false, korttilista);
            }
            EXPECT_EQ(naytetyt(), std::vector<QString>{});
            EXPECT_EQ(korttilista.count(), 1 + kortteja + (yhdista ? 1 : 0));
        }
        TOmaList kokeilu;
        EXPECT_TRUE(lue_kokoelma_hiljaa(fname, kokeilu));
        EXPECT_EQ(kokeilu.count(), 1 + kortteja);
    }
    avaa_oma();
}
