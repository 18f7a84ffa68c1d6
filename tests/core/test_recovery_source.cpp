// Crash recovery takes the covers it lacks from the collection that was open
// when the session ended, and from no file that a text read from a file names.
#include "collection_fixture.h"

#include "core/ZLIBArchive.h"

#include <QTemporaryDir>

using namespace collection_test;

namespace {

class RecoverySource : public CollectionTest {
protected:
    static QString koti(const QString &nimi) { return qlt::test::homeFile(nimi); }

    // A collection of one card whose cover, data\temp\11111111.jpg, holds kuva.
    static void kokoelma(const QString &polku, const QString &nimi, const QByteArray &kuva)
    {
        tyhjenna_lista();
        TKortti &k = korttilista.add(std::make_unique<TKortti>());
        k.nimi = nimi;
        if (!kuva.isEmpty()) {
            qlt::test::writeHomeFile(QStringLiteral("data/temp/11111111.jpg"), kuva);
            k.kansikuva = QStringLiteral("data\\temp\\11111111.jpg");
        }
        tallenna_tiedosto(polku, korttilista, false);
        ASSERT_FALSE(korttilista.muutettu);
        QFile::remove(koti(QStringLiteral("data/temp/11111111.jpg")));
    }

    static QByteArray kansi()
    {
        const QString p = koti(QStringLiteral("data/temp/11111111.jpg"));
        return QFileInfo::exists(p) ? qlt::test::readHomeFile(QStringLiteral("data/temp/11111111.jpg")) : QByteArray("<none>");
    }

    // The next start on oma.qlt, the recovery question answered Yes.
    void seuraava_kaynnistys()
    {
        tyhjenna_lista();
        tietokanta_tiedosto.clear();
        qlt::test::scripted().reset();
        qlt::test::scripted().answer(qlt::mrYes);
        lue_tiedosto(koti(QStringLiteral("oma.qlt")), false, false, korttilista);
    }
    void TearDown() override
    {
        for (const char *f : {"oma.qlt", "resume.qlt", "resume2.qlt", "vieras.qlt", "kansilahde.$$$"})
            QFile::remove(koti(QString::fromLatin1(f)));
        CollectionTest::TearDown();
    }
};

// A stranger's collection whose text starts with the line that once named the
// recovered text's collection, naming an archive elsewhere on the disk. The
// program is killed while that text is the working text of its open; the
// next start recovers the text but takes no cover from the named archive.
TEST_F(RecoverySource, AStrangersTextNamesNoArchiveToExtractFrom)
{
    QTemporaryDir muualla;
    ASSERT_TRUE(muualla.isValid());
    const QString kohde = muualla.filePath(QStringLiteral("elsewhere.qlt"));
    ASSERT_NO_FATAL_FAILURE(kokoelma(kohde, QStringLiteral("Muualla"), "the picture elsewhere"));
    ASSERT_NO_FATAL_FAILURE(kokoelma(koti(QStringLiteral("oma.qlt")), QStringLiteral("Oma"), QByteArray()));

    // The stranger's archive, and its text as the open extracts it.
    QByteArray teksti = "Kansilahde=" + QFileInfo(kohde).absoluteFilePath().toUtf8().toHex() + "\r\n" + otsake().mid(18)
                        + blokki({{1, "Vieras"}, {35, "data\\temp\\11111111.jpg"}});
    kirjoita(QStringLiteral("avattu.$$$"), teksti);
    QFile::remove(koti(QStringLiteral("vieras.qlt")));
    {
        TZLBArchive zip;
        zip.CreateArchive(koti(QStringLiteral("vieras.qlt")));
        QStringList jasenet{koti(QStringLiteral("avattu.$$$"))};
        ASSERT_TRUE(zip.AddFiles(jasenet));
        zip.CloseArchive();
    }
    QFile::remove(koti(QStringLiteral("avattu.$$$")));
    {
        TZLBArchive zip;
        zip.OpenArchive(koti(QStringLiteral("vieras.qlt")));
        zip.ExtractFile(qlt::test::home(), QStringLiteral("avattu.$$$"));
        zip.CloseArchive();
    }
    ASSERT_EQ(qlt::test::readHomeFile(QStringLiteral("avattu.$$$")), teksti);

    seuraava_kaynnistys();
    ASSERT_EQ(korttilista.count(), 2);
    EXPECT_EQ(korttilista[1].nimi, "Vieras");
    EXPECT_EQ(kansi(), "<none>");
    EXPECT_FALSE(QFile::exists(koti(QStringLiteral("avattu.$$$"))));
}

// The session's end names the open collection; a file put in its place by
// the next start is another collection, and gives no cover.
TEST_F(RecoverySource, TheSessionsEndNamesOnlyTheCollectionThatWasOpen)
{
    for (const bool korvattu : {false, true}) {
        SCOPED_TRACE(korvattu ? "replaced" : "the same file");
        QTemporaryDir muualla;
        ASSERT_TRUE(muualla.isValid());
        const QString auki = muualla.filePath(QStringLiteral("open.qlt"));
        ASSERT_NO_FATAL_FAILURE(kokoelma(koti(QStringLiteral("oma.qlt")), QStringLiteral("Oma"), QByteArray()));
        const QString toinen = muualla.filePath(QStringLiteral("another.qlt"));
        ASSERT_NO_FATAL_FAILURE(kokoelma(toinen, QStringLiteral("Toinen"), "another picture"));
        ASSERT_NO_FATAL_FAILURE(kokoelma(auki, QStringLiteral("Auki"), "the open collection's picture"));
        ASSERT_EQ(tietokanta_tiedosto, auki);
        korttilista[1].nimi = QStringLiteral("Muokattu");
        ASSERT_TRUE(kirjoita_palautustiedosto(korttilista));
        if (korvattu) {
            ASSERT_TRUE(QFile::remove(auki));
            ASSERT_TRUE(QFile::rename(toinen, auki));
        }

        seuraava_kaynnistys();
        ASSERT_EQ(korttilista.count(), 2);
        EXPECT_EQ(korttilista[1].nimi, "Muokattu");
        EXPECT_EQ(kansi(), korvattu ? QByteArray("<none>") : QByteArray("the open collection's picture"));
        EXPECT_FALSE(QFile::exists(koti(QStringLiteral("kansilahde.$$$"))));
        QFile::remove(koti(QStringLiteral("data/temp/11111111.jpg")));
        QFile::remove(koti(QStringLiteral("resume.qlt")));
    }
}

} // namespace
