// A picture dropped on a card replaces its cover; Ctrl+Z gives the old cover
// back until the card is left. The whole program on a collection file, the
// file read back after Ctrl+S.
#include "program_fixture.h"

#include "core/ZLIBArchive.h"

#include <QAction>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

using namespace qlt::test;

namespace {

// A one-colour JPEG at this absolute path.
void kuva(const QString &path, QColor colour)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(60, 90, QImage::Format_RGB888);
    image.fill(colour);
    ASSERT_TRUE(image.save(path, "JPG"));
}

class CoverUndoTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        kaynnista([](TOmaList &l) {
            kuva(homeFile("data/temp/alpha.jpg"), Qt::red);
            kortti(l, QStringLiteral("Alpha")).kansikuva = QStringLiteral("data\\temp\\alpha.jpg");
            kortti(l, QStringLiteral("Beta"));
        });
        ASSERT_FALSE(HasFatalFailure());
        // The cover view, so the cover box shows the card's cover.
        f->findChild<QAction *>(QStringLiteral("automode"))->setChecked(false);
        f->valitse_nakyma(3);
        f->aseta_nakyma(false);
        nayta(QStringLiteral("Alpha"));
    }
    void TearDown() override
    {
        ProgramTest::TearDown();
        QDir(homeFile("data/temp")).removeRecursively();
    }

    void nayta(const QString &nimi)
    {
        nykyinen_kortti = indeksi(nimi);
        ASSERT_GE(nykyinen_kortti, 1);
        f->updatefields();
        ASSERT_NO_FATAL_FAILURE(odota_kansi());
    }

    void odota_kansi()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !f->kansikuva_ajastin->isActive() && !f->kansi_kesken(); }, 3000));
        QApplication::processEvents();
    }

    // The colour in the middle of the shown cover; black for the empty-cover picture.
    QColor kannen_vari() const
    {
        if (f->cover_image->cursor().shape() == Qt::ArrowCursor)
            return Qt::black;
        const QImage image = f->cover_image->pixmap().toImage();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    }

    // A picture file dropped on the window as the desktop drops it.
    void pudota(const QString &path)
    {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f->nimi_kentta, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f->nimi_kentta, &drop);
        ASSERT_NO_FATAL_FAILURE(odota_kansi());
    }

    static bool punainen(QColor c) { return c.red() > 150 && c.green() < 100; }
    static bool vihrea(QColor c) { return c.green() > 150 && c.red() < 100; }

    QTemporaryDir dir;
};

TEST_F(CoverUndoTest, CtrlZAfterADropGivesTheOldCoverBack)
{
    ASSERT_TRUE(punainen(kannen_vari()));
    const QString uusi = dir.filePath(QStringLiteral("green.jpg"));
    kuva(uusi, Qt::green);
    pudota(uusi);
    ASSERT_EQ(korttilista[nykyinen_kortti].kansikuva, QStringLiteral("data\\temp\\green.jpg"));
    EXPECT_TRUE(vihrea(kannen_vari()));
    EXPECT_TRUE(QFile::exists(homeFile("data/temp/alpha.jpg"))) << "the replaced cover is kept for undo";

    nappain(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_NO_FATAL_FAILURE(odota_kansi());
    EXPECT_TRUE(scripted().texts().empty()) << scripted().texts().front().toStdString();
    EXPECT_EQ(korttilista[nykyinen_kortti].kansikuva, QStringLiteral("data\\temp\\alpha.jpg"));
    EXPECT_TRUE(punainen(kannen_vari()));
    // Nothing can give the dropped copy back now.
    EXPECT_FALSE(QFile::exists(homeFile("data/temp/green.jpg")));

    tallenna();
    const auto l = luettu();
    const TKortti *alpha = nimella(*l, QStringLiteral("Alpha"));
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->kansikuva, QStringLiteral("data\\temp\\alpha.jpg"));
    EXPECT_FALSE(korttilista.muutettu);
}

TEST_F(CoverUndoTest, TheReplacedCoverOutlivesASaveAndGoesWhenTheCardIsLeft)
{
    const QString uusi = dir.filePath(QStringLiteral("green.jpg"));
    kuva(uusi, Qt::green);
    pudota(uusi);
    tallenna();
    const auto l = luettu();
    const TKortti *alpha = nimella(*l, QStringLiteral("Alpha"));
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->kansikuva, QStringLiteral("data\\temp\\green.jpg"));
    EXPECT_TRUE(QFile::exists(homeFile("data/temp/alpha.jpg"))) << "an undo after the save still gives it back";

    nayta(QStringLiteral("Beta"));
    EXPECT_FALSE(QFile::exists(homeFile("data/temp/alpha.jpg")));
    EXPECT_TRUE(QFile::exists(homeFile("data/temp/green.jpg")));
    EXPECT_TRUE(scripted().texts().empty());
}

// A dropped cover saved and then undone: the save after the undo leaves no
// member in the file that no card names, and the old cover's member is
// the picture it was.
TEST_F(CoverUndoTest, ASavedDropThatIsUndoneLeavesNoMemberNoCardNames)
{
    const QString uusi = dir.filePath(QStringLiteral("green.jpg"));
    kuva(uusi, Qt::green);
    pudota(uusi);
    tallenna();
    nappain(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_NO_FATAL_FAILURE(odota_kansi());
    ASSERT_EQ(korttilista[nykyinen_kortti].kansikuva, QStringLiteral("data\\temp\\alpha.jpg"));
    tallenna();
    EXPECT_TRUE(scripted().texts().empty());
    EXPECT_FALSE(korttilista.muutettu);

    const QString tiedosto = homeFile(QString::fromLatin1(kKokoelma));
    TZLBArchive zip;
    zip.ExtractWithPath = true;
    zip.OpenArchive(tiedosto);
    QStringList jasenet;
    for (int i = 0; i < zip.GetFileCount(); ++i)
        jasenet << zip.GetFileEntry(i).FilePath + zip.GetFileEntry(i).FileName;
    jasenet.sort();
    EXPECT_EQ(jasenet, QStringList({QStringLiteral("avattu.$$$"), QStringLiteral("data\\temp\\alpha.jpg")}));
    QTemporaryDir purku;
    zip.ExtractFile(purku.path(), QStringLiteral("data\\temp\\alpha.jpg"));
    zip.CloseArchive();
    const QImage alpha(purku.filePath(QStringLiteral("data/temp/alpha.jpg")));
    ASSERT_FALSE(alpha.isNull());
    EXPECT_TRUE(punainen(alpha.pixelColor(alpha.width() / 2, alpha.height() / 2)));
    const auto l = luettu();
    const TKortti *k = nimella(*l, QStringLiteral("Alpha"));
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->kansikuva, QStringLiteral("data\\temp\\alpha.jpg"));
}

// Closing clears data\temp anyway; a replaced cover of the program's own in
// data\kannet goes at the close too.
TEST_F(CoverUndoTest, AReplacedCoverOutsideTheTempFolderGoesWhenTheProgramCloses)
{
    const QString oma = homeFile("data/kannet/55556666.jpg");
    kuva(oma, Qt::yellow);
    korttilista[indeksi(QStringLiteral("Beta"))].kansikuva = QStringLiteral("data\\kannet\\55556666.jpg");
    nayta(QStringLiteral("Beta"));
    ASSERT_FALSE(HasFatalFailure());
    const QString uusi = dir.filePath(QStringLiteral("blue.jpg"));
    kuva(uusi, Qt::blue);
    pudota(uusi);
    tallenna();
    ASSERT_FALSE(korttilista.muutettu);
    EXPECT_TRUE(QFile::exists(oma));

    f->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f->isVisible(); }, 3000));
    EXPECT_FALSE(QFile::exists(oma));
    EXPECT_TRUE(scripted().texts().empty());
}

} // namespace
