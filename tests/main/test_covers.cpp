/*
 * Tests the main window's cover handling from end to end. The checks cover background decoding and
 * dropping it when the card is left or the window closes, decoding only the last card while
 * browsing fast, extracting packed covers from the open collection when a card needs them,
 * refusing corrupt and hostile pictures, holding back error boxes while the user types, quietly
 * ending a file wait whose card has gone, random cover names, dropped pictures and collections,
 * the cover popup commands, and the viewer. CoverTest supplies the form, the card helpers,
 * odota_kansi and tyhja_kansi. DropTest adds a temporary source folder and a helper that sends a
 * drag-enter and then a drop to the name field. The avaa_kannet_heti setting is shared state, so
 * each test that changes it sets it back at the end.
 */
#include "cover_fixture.h"

#include "core/tiedostonkasittely.h"
#include "core/ZLIBArchive.h"
#include "main/VelaButton.h"
#include "main/palvelut.h"
#include "main/peruuta_muutokset.h"
#include "platform/posted_windows.h"
#include "support/every_cover_name.h"
#include "support/hostile_archives.h"
#include "support/scan_bomb.h"

#include <QAction>
#include <QBuffer>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <sys/resource.h>

using qlt::test::CoverTest;
using qlt::test::homeFile;
using qlt::test::kansi;
using qlt::test::scripted;
using qlt::test::Shown;

namespace {

// Builds the expected text of a per-card message. It clears the language variables first, so that
// no earlier substitution leaks in, then fills %movie% and looks up the key with that substitution
// applied.
QString kortin_viesti(const char *key, const QString &movie)
{
    kieli.tyhjenna_muuttujat();
    kieli.lisaa_muuttuja("%movie%", movie);
    return kieli.hae_muuttujin(key);
}

// Processor time of the whole process, all threads, in seconds.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // The microseconds of both fields are summed before the division: user 1 s 600000 µs and
    // system 0 s 500000 µs give 1 + 1.1 = 2.1 s.
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

QByteArray arithmeticBomb()
{
    QFile f(QStringLiteral(QLT_SOURCE_DIR "/tools/fuzz/corpus/kuvatiedosto/arithbomb4.jpg"));
    // Returns an empty array when the corpus file cannot be opened.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The four-component arithmetic bomb costs seconds even refused; the cover
// worker is one thread, so without dropping that work the next card's cover
// would wait behind it, and the closing window would wait for it.
TEST_F(CoverTest, TheDecodeOfACardLeftOrOfAClosingWindowIsDropped)
{
    tyhjenna_lista();
    qlt::test::lisaa_kortti("Bomb").kansikuva = "data\\temp\\32323232.jpg";
    qlt::test::writeHomeFile("data/temp/32323232.jpg", arithmeticBomb());
    qlt::test::lisaa_kortti("Plain").kansikuva = kansi("2.jpg");
    nykyinen_kortti = 1;
    form->updatefields();
    // The click comes only once the decode is running, so that it is the cancelling of a running
    // decode that gets tested.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->kansi_kesken(); }, 3000));

    double before = cpuSeconds();
    QTest::mouseClick(form->next_button, Qt::LeftButton);
    ASSERT_EQ(nykyinen_kortti, 2);
    // Checked straight after the click, before any timer has fired, so the decode must have been
    // dropped by leaving the card itself.
    EXPECT_FALSE(form->kansi_kesken()) << "dropped as the card was left, not only when the next cover is asked for";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->kansikuva_ajastin->isActive() && !form->kansi_kesken() && !tyhja_kansi(); },
                                20000));
    // Decoding on costs 2 s or more; dropping it leaves room for a loaded machine.
    EXPECT_LT(cpuSeconds() - before, 1.4) << "the left card's picture was decoded on";
    // The cover path is kept, because a decode that was dropped reached no verdict on the picture.
    EXPECT_EQ(korttilista[1].kansikuva, QStringLiteral("data\\temp\\32323232.jpg")) << "a dropped decode judges nothing";
    EXPECT_TRUE(scripted().shown().empty());

    QTest::mouseClick(form->prev_button, Qt::LeftButton);
    ASSERT_EQ(nykyinen_kortti, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->kansi_kesken(); }, 3000));
    before = cpuSeconds();
    // Destroying the window while a decode runs must not take the decode's CPU time.
    form.reset();
    EXPECT_LT(cpuSeconds() - before, 1.4) << "the window waited for the decode";
}

TEST_F(CoverTest, BrowsingFasterThanTheTimerDecodesOnlyTheLastCard)
{
    tyhjenna_lista();
    // Eleven cards, each with its own cover file, give ten next clicks to browse through.
    for (int i = 1; i <= 11; ++i)
        qlt::test::lisaa_kortti(QStringLiteral("M%1").arg(i)).kansikuva = kansi(QStringLiteral("%1.jpg").arg(i));
    nykyinen_kortti = 1;
    form->updatefields();
    const int before = form->kansia_purettu;
    // Each click's events handled before the next, with no wait between
    // them that a loaded machine could stretch past the cover timer's.
    for (int i = 0; i < 10; ++i) {
        // Without this, the events of earlier clicks could pile up and be handled together later.
        QCoreApplication::processEvents();
        QTest::mouseClick(form->next_button, Qt::LeftButton);
        // The decode counter stays the same throughout, because each click restarts the cover
        // timer before it fires.
        EXPECT_EQ(form->kansia_purettu, before) << "step " << i;
    }
    ASSERT_EQ(nykyinen_kortti, 11);
    ASSERT_TRUE(odota_kansi());
    // After the wait, exactly one decode has run, and it was for card 11.
    EXPECT_EQ(form->kansia_purettu, before + 1);
    EXPECT_FALSE(tyhja_kansi());
    EXPECT_EQ(form->cover_image->geometry(), QRect(506, 216, 106, 145));
    // A shown cover carries the click hint, while the empty picture carries the drop hint, as the
    // corrupt-cover test checks.
    EXPECT_EQ(form->cover_image->toolTip(), kieli.hae("Cover.ClickHereHint"));
    EXPECT_TRUE(scripted().shown().empty());
}

TEST_F(CoverTest, APackedCoverIsTakenFromTheOpenCollection)
{
    tyhjenna_lista();
    qlt::test::lisaa_kortti("Packed").kansikuva = kansi("12345678.jpg");
    qlt::test::lisaa_kortti("Gone").kansikuva = "data\\temp\\87654321.jpg";
    const QString file = homeFile("packed.qlt");
    tallenna_tiedosto(file, korttilista, false);
    // Only the packed copy remains, so showing card 1 must extract it from the file named in
    // tietokanta_tiedosto.
    ASSERT_TRUE(QFile::remove(homeFile("data/temp/12345678.jpg")));
    scripted().reset();
    tietokanta_tiedosto = file;

    nykyinen_kortti = 1;
    form->updatefields();
    ASSERT_TRUE(odota_kansi());
    EXPECT_TRUE(QFile::exists(homeFile("data/temp/12345678.jpg")));
    EXPECT_EQ(form->cover_image->geometry(), QRect(506, 216, 106, 145));
    EXPECT_FALSE(tyhja_kansi());
    EXPECT_TRUE(scripted().shown().empty());

    // A member the archive lacks, and a file that is no archive.
    nykyinen_kortti = 2;
    form->updatefields();
    ASSERT_TRUE(odota_kansi());
    // Card 2's path was never packed, so the archive reports the missing member as its only text.
    EXPECT_EQ(scripted().texts(), std::vector<QString>{"Error #2255: File data\\temp\\87654321.jpg not found from database"});
    // A text file standing as the collection makes opening the archive fail, and pura_kansikuva
    // returns false.
    qlt::test::writeHomeFile("plain.qlt", "Hae Quillotheque 1.38\r\n");
    tietokanta_tiedosto = homeFile("plain.qlt");
    scripted().reset();
    EXPECT_FALSE(form->pura_kansikuva(2));
    EXPECT_EQ(scripted().texts(), std::vector<QString>{"Error #12232: Openarchive failed"});

    // With every cover taken out at open, nothing is done here.
    asetukset_form().avaa_kannet_heti.set(true);
    scripted().reset();
    // When every cover was taken out at open, pura_kansikuva reports success without touching the
    // archive and without showing anything.
    EXPECT_TRUE(form->pura_kansikuva(2));
    EXPECT_TRUE(scripted().shown().empty());
    asetukset_form().avaa_kannet_heti.set(false);
}

// A file that holds more covers than one opening extracts, each a small
// picture of its own: the covers left in the file are extracted when their
// card is shown, opened in the cover window or saved as a picture, and every
// save keeps all of them.
TEST_F(CoverTest, CoversAnOpeningLeftInTheFileComeWhenTheirCardNeedsThem)
{
    constexpr int kKortteja = 2500;
    tyhjenna_lista();
    QHash<int, QByteArray> kuvat;
    for (int i = 1; i <= kKortteja; ++i) {
        const QString nimi = QStringLiteral("%1.jpg").arg(20000000 + i);
        qlt::test::lisaa_kortti(QStringLiteral("Card %1").arg(i)).kansikuva =
            kansi(nimi, {8, 12}, QColor(i % 256, i / 256 * 20, 90));
        // The bytes of the last three cards, 2498 to 2500, are kept to compare with what is
        // extracted later.
        if (i >= kKortteja - 2)
            kuvat.insert(i, qlt::test::readHomeFile("data/temp/" + nimi));
    }
    const QString file = homeFile("many.qlt");
    tallenna_tiedosto(file, korttilista, false);
    ASSERT_TRUE(odota_kansi());
    // Removes the extracted copies, so that only the file holds the covers when it is opened.
    poista_tilapaiset_kannet();
    asetukset_form().avaa_kannet_heti.set(true);
    scripted().reset();

    // File > Open.
    scripted().answerFile(file);
    form->findChild<QAction *>("Avaa_Menu")->trigger();
    form->updatefields();
    ASSERT_TRUE(odota_kansi());
    // The open-file dialog is the only thing shown, so no cover was refused or lost during the
    // open.
    ASSERT_EQ(scripted().shown().size(), 1u) << "every cover is still the card's";
    EXPECT_EQ(scripted().shown()[0].kind, Shown::OpenFile);
    scripted().reset();
    // Cards are indexed from 1, so the count includes entry 0 as well as the 2500 cards.
    ASSERT_EQ(korttilista.count(), kKortteja + 1);
    const qsizetype purettu = QDir(homeFile("data/temp")).entryList(QDir::Files).size();
    // Fewer than 2300 files on disk shows that the opening left some covers in the file.
    EXPECT_LT(purettu, kKortteja - 200);
    for (int i = kKortteja - 2; i <= kKortteja; ++i) {
        EXPECT_EQ(korttilista[i].kansikuva, QStringLiteral("data\\temp\\%1.jpg").arg(20000000 + i));
        // The last three cards keep their paths, but their files are not on disk until a card
        // needs them.
        EXPECT_FALSE(QFile::exists(homeFile(QStringLiteral("data/temp/%1.jpg").arg(20000000 + i))));
    }
    auto levylla = [](int i) { return qlt::test::readHomeFile(QStringLiteral("data/temp/%1.jpg").arg(20000000 + i)); };

    // Shown, and saved as a picture file.
    nykyinen_kortti = kKortteja;
    form->updatefields();
    ASSERT_TRUE(odota_kansi());
    EXPECT_FALSE(tyhja_kansi());
    EXPECT_EQ(levylla(kKortteja), kuvat[kKortteja]);
    const QString tallennettu = homeFile("saved.jpg");
    scripted().answerFile(tallennettu);
    form->findChild<QAction *>("tallenna_kansikuva")->trigger();
    EXPECT_EQ(qlt::test::readHomeFile("saved.jpg"), kuvat[kKortteja]);

    // Opened in the cover window before its display came.
    nykyinen_kortti = kKortteja - 1;
    form->updatefields();
    scripted().reset();
    scripted().answerModal([](QDialog &) { return 1; });
    // The double-click comes before the display timer has fired, so the viewer itself must extract
    // the cover.
    form->kansi_iconDblClick();
    EXPECT_EQ(scripted().count(Shown::Modal), 1);
    EXPECT_EQ(levylla(kKortteja - 1), kuvat[kKortteja - 1]);

    // Saved in place and as a new file: every cover is in both.
    scripted().reset();
    // First a save in place and then a save to a new file. Both must carry every member, including
    // ones never extracted in this session.
    tallenna_tiedosto(file, korttilista, true);
    const QString kopio = homeFile("many copy.qlt");
    tallenna_tiedosto(kopio, korttilista, false);
    EXPECT_EQ(scripted().texts(), std::vector<QString>{});
    for (const QString &f : {file, kopio}) {
        SCOPED_TRACE(f.toStdString());
        TZLBArchive zip;
        zip.OpenArchive(f);
        for (int i = 1; i <= kKortteja; ++i)
            ASSERT_GE(zip.FindFile(korttilista[i].kansikuva), 0) << i;
        const int jasen = zip.FindFile(korttilista[kKortteja - 2].kansikuva);
        QBuffer puskuri;
        puskuri.open(QIODevice::ReadWrite);
        // Card 2498's cover was never shown, so its bytes can come only from the copied member.
        ASSERT_TRUE(zip.ExtractToStream(jasen, puskuri));
        EXPECT_EQ(puskuri.data(), kuvat[kKortteja - 2]);
    }
    asetukset_form().avaa_kannet_heti.set(false);
    QFile::remove(file);
    QFile::remove(kopio);
    QFile::remove(tallennettu);
}

TEST_F(CoverTest, ACorruptCoverShowsTheEmptyPictureAndLosesItsPath)
{
    kortit({"Broken", "Fine"});
    qlt::test::writeHomeFile("data/temp/11112222.jpg", "not a jpeg");
    korttilista[1].kansikuva = "data\\temp\\11112222.jpg";
    korttilista[2].kansikuva = kansi("22223333.jpg");
    form->updatefields();
    ASSERT_TRUE(odota_kansi());
    EXPECT_TRUE(tyhja_kansi());
    EXPECT_EQ(form->cover_image->toolTip(), kieli.hae("Cover.DropHereHint"));
    // The empty picture is centred horizontally on x 559.
    EXPECT_EQ(form->cover_image->x(), 559 - form->cover_image->width() / 2);
    // Only the broken card loses its path, and the fine card's path is untouched.
    EXPECT_EQ(korttilista[1].kansikuva, QString());
    EXPECT_EQ(korttilista[2].kansikuva, QStringLiteral("data\\temp\\22223333.jpg"));
    // The error box is posted and not shown at once, so the test waits until no posted window is
    // pending before reading the texts.
    ASSERT_TRUE(QTest::qWaitFor([] { return qlt::postedWindowsWaiting() == 0; }, 5000));
    EXPECT_EQ(scripted().texts(), std::vector<QString>{kortin_viesti("Error.InvalidCover", "Broken")});
}

// The error of a cover that turns out broken while the user types on waits
// for the typing to pause: every key lands in the field, none answers the box.
TEST_F(CoverTest, ABrokenCoversErrorWaitsForTheTypingToPause)
{
    kortit({"Broken", "Fine"});
    qlt::test::writeHomeFile("data/temp/11112222.jpg", "not a jpeg");
    korttilista[1].kansikuva = "data\\temp\\11112222.jpg";
    form->updatefields();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // Typing goes into the director field while card 1's broken cover is still being decoded.
    form->Ohjaaja_Kentta->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->Ohjaaja_Kentta->hasFocus(); }));
    const QString teksti = QStringLiteral("Typed While The Cover Loads");
    // One key every 60 ms. After each key, no box may have appeared, because a box could take the
    // next key as its answer.
    for (const QChar c : teksti) {
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QTest::qWait(60);
        ASSERT_TRUE(scripted().shown().empty()) << "a box came while the user typed";
    }
    ASSERT_TRUE(odota_kansi());
    EXPECT_TRUE(scripted().shown().empty());
    ASSERT_TRUE(QTest::qWaitFor([] { return qlt::postedWindowsWaiting() == 0; }, 5000));
    EXPECT_EQ(scripted().texts(), std::vector<QString>{kortin_viesti("Error.InvalidCover", "Broken")});
    // Every typed character reached the field.
    EXPECT_EQ(form->Ohjaaja_Kentta->text(), teksti);
}

TEST_F(CoverTest, AClickOnAScanBombCoverKeepsTheWindowRunningAndEndsAtTheEmptyPicture)
{
    // A collection that packs a picture an unbounded decoder spends seconds on.
    tyhjenna_lista();
    qlt::test::lisaa_kortti("Scan bomb").kansikuva = "data\\temp\\31313131.jpg";
    qlt::test::writeHomeFile("data/temp/31313131.jpg", qlt::test::scanBomb(1500));
    const qint64 purku = qlt::test::decodingCpuMs(homeFile("data/temp/31313131.jpg"));
    const QString file = homeFile("bomb.qlt");
    tallenna_tiedosto(file, korttilista, false);
    // Only the packed copy remains, so the cover must be extracted from bomb.qlt before it is
    // decoded.
    ASSERT_TRUE(QFile::remove(homeFile("data/temp/31313131.jpg")));
    tietokanta_tiedosto = file;
    nykyinen_kortti = 1;
    scripted().reset();

    qlt::test::EventLoopWatch watch;
    form->updatefields();
    // At once, while the cover is still to come: the click waits for it.
    QTest::mouseClick(form->cover_image, Qt::LeftButton);
    ASSERT_TRUE(odota_kansi());
    EXPECT_LT(watch.longestStretchCpuMs(), purku / 2)
        << "ms of CPU without a turn of the event loop: the picture, which takes " << purku << " ms, was decoded in its place";
    EXPECT_TRUE(tyhja_kansi());
    EXPECT_EQ(korttilista[1].kansikuva, QString());
    // The picture is refused, so the click ends with the drop message instead of the viewer.
    EXPECT_EQ(scripted().count(Shown::Modal), 0) << "no cover window for a refused picture";
    ASSERT_TRUE(QTest::qWaitFor([] { return qlt::postedWindowsWaiting() == 0; }, 5000));
    // The click's own answer ends it. The refused picture's error waits for
    // the click to pause: it comes before that answer when the decoding took
    // longer than the pause, and is no longer news after it.
    auto tekstit = scripted().texts();
    ASSERT_FALSE(tekstit.empty());
    EXPECT_EQ(tekstit.back(), kieli.hae("Cover.DropHereMsg"));
    tekstit.pop_back();
    // The refusal message appears only when the decode outlasted the pause after the click, so it
    // is checked only when present.
    if (!tekstit.empty())
        EXPECT_EQ(tekstit, std::vector<QString>{kortin_viesti("Error.InvalidCover", "Scan bomb")});
}

TEST_F(CoverTest, AWaitForAFileStopsQuietlyWhenItsCardGoes)
{
    asetukset_form().avaa_kannet_heti.set(true); // nothing is extracted: the wait runs
    // Lowered for these cases and set back to 800 at the end of the test.
    form->kansi_odotuksia = 40;
    struct Case {
        const char *name;
        std::function<void()> during;
        bool message;
    };
    const Case cases[] = {
        {"the card is deleted", [] { korttilista.remove(1); }, false},
        {"another list is opened", [] {
             tyhjenna_lista();
             qlt::test::lisaa_kortti("New 1").kansikuva = "data\\temp\\55555555.jpg";
             qlt::test::lisaa_kortti("New 2");
         }, false},
        {"nothing happens", [] {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        kortit({"Waiting", "Other"});
        korttilista[1].kansikuva = "data\\temp\\44444444.jpg";
        korttilista[2].kansikuva = "data\\temp\\33333333.jpg";
        scripted().reset();
        // The change happens 50 ms into nayta_kansikuva's wait for a file that is never extracted.
        QTimer::singleShot(50, c.during);
        form->nayta_kansikuva();
        ASSERT_TRUE(QTest::qWaitFor([] { return qlt::postedWindowsWaiting() == 0; }, 5000));
        if (c.message) {
            EXPECT_EQ(scripted().texts(), std::vector<QString>{kortin_viesti("Error.CoverLoadTimeOut", "Waiting")});
            continue;
        }
        EXPECT_TRUE(scripted().shown().empty());
        // name[4] is 'c' only for "the card is deleted". There, card 2's 33333333 path has moved
        // to index 1. Otherwise the new list's 55555555 is there. Either way, the wait left the
        // path as it was.
        EXPECT_EQ(korttilista[1].kansikuva, c.name[4] == 'c' ? QStringLiteral("data\\temp\\33333333.jpg")
                                                             : QStringLiteral("data\\temp\\55555555.jpg"));
    }
    asetukset_form().avaa_kannet_heti.set(false);
    form->kansi_odotuksia = 800;
}

TEST_F(CoverTest, RandomNamesAreEightDigitsOneToEightThatNoCardUses)
{
    tyhjenna_lista();
    korttilista[0].kansikuva = "data\\temp\\11111111.jpg";
    qlt::test::lisaa_kortti("A").kansikuva = "data\\kannet\\12345678.GIF";
    // Eight digits, each from 1 to 8.
    const QRegularExpression form_(QStringLiteral("^[1-8]{8}$"));
    for (int i = 0; i < 300; ++i) {
        const QString name = form->komennot.satunnainen_kansi_nimi();
        ASSERT_TRUE(form_.match(name).hasMatch()) << name.toStdString();
        // No name may appear, in any letter case, inside a path already in use, including entry
        // 0's 11111111 and card A's 12345678.
        for (qsizetype k = 0; k < korttilista.count(); ++k)
            ASSERT_FALSE(korttilista[k].kansikuva.contains(name, Qt::CaseInsensitive));
    }
}

// ---------------------------------------------------------------- dropped files

namespace {

class DropTest : public CoverTest {
protected:
    void SetUp() override
    {
        CoverTest::SetUp();
        kortit({"Target", "Other"});
    }

    // Writes a source file under the temporary folder. A .gif with no bytes given gets the skin's
    // no-cover GIF, other files with no bytes get a 30x40 green JPEG, and given bytes are written
    // as they are.
    QString lahde(const QString &relative, const QByteArray &bytes = {})
    {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The default {} is a null array, which tells "no bytes given" apart from explicit content
        // such as "hello".
        if (bytes.isNull() && relative.endsWith(".gif")) {
            QFile gif(QStringLiteral(QLT_SOURCE_DIR "/data/home/skins/default/no_cover.gif"));
            EXPECT_TRUE(gif.open(QIODevice::ReadOnly));
            f.write(gif.readAll());
        } else if (bytes.isNull()) {
            QImage image(30, 40, QImage::Format_RGB888);
            image.fill(Qt::green);
            image.save(&f, "JPG");
        } else {
            f.write(bytes);
        }
        return path;
    }

    void pudota(const QStringList &paths)
    {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString &p : paths)
            urls << QUrl::fromLocalFile(p);
        mime.setUrls(urls);
        QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form->nimi_kentta, &enter);
        // The drop is sent only after the enter event has been accepted, in the same order as a
        // real drag.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form->nimi_kentta, &drop);
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(DropTest, DroppedFilesBecomeTheCover)
{
    const QString unsupported = kieli.hae("Error.DragAndDropFormatNotSupported");
    // The cover is stored under a random eight-digit name, in digits 1 to 8, in data\temp.
    const QString random = QStringLiteral("^data\\\\temp\\\\[1-8]{8}\\.jpg$");
    struct Case {
        const char *name;
        std::function<QStringList()> files;
        std::vector<QString> messages;
        QString cover; // a pattern; empty: the card keeps no new cover
    };
    // Only lower-case .jpg and .gif pass. A taken name, a backslash, or characters outside
    // Windows-1252 get a random name instead, while a long source path keeps its file name.
    const Case cases[] = {
        {"one jpg", [&] { return QStringList{lahde("cover.jpg")}; }, {}, "^data\\\\temp\\\\cover\\.jpg$"},
        {"a gif", [&] { return QStringList{lahde("front.gif")}; }, {}, "^data\\\\temp\\\\front\\.gif$"},
        {"two files", [&] { return QStringList{lahde("a.jpg"), lahde("b.jpg")}; }, {kieli.hae("Error.MultipleDropped")}, {}},
        {"upper-case extension", [&] { return QStringList{lahde("COVER.JPG")}; }, {unsupported}, {}},
        {"jpeg", [&] { return QStringList{lahde("cover.jpeg")}; }, {unsupported}, {}},
        {"bmp", [&] { return QStringList{lahde("cover.bmp", "BM")}; }, {".bmp is not supported yet", unsupported}, {}},
        {"not a picture", [&] { return QStringList{lahde("x.jpg", "hello")}; }, {unsupported}, {}},
        {"a scan bomb", [&] { return QStringList{lahde("bomb.jpg", qlt::test::scanBomb(1500))}; }, {unsupported}, {}},
        {"the name exists", [&] {
             qlt::test::writeHomeFile("data/temp/taken.jpg", "old");
             return QStringList{lahde("taken.jpg")};
         }, {}, random},
        {"a backslash in the name", [&] { return QStringList{lahde("a\\b.jpg")}; }, {}, random},
        {"a name outside Windows-1252", [&] { return QStringList{lahde(QStringLiteral("中.jpg"))}; }, {}, random},
        {"a 300-character path", [&] { return QStringList{lahde(QString(60, 'd') + "/" + QString(60, 'e') + "/"
                                                                + QString(60, 'f') + "/" + QString(60, 'g') + "/long.jpg")}; },
         {}, "^data\\\\temp\\\\long\\.jpg$"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty data\temp and a clean card, so earlier copies cannot take
        // names or satisfy checks.
        QDir(homeFile("data/temp")).removeRecursively();
        korttilista[1].kansikuva.clear();
        korttilista.muutettu = false;
        scripted().reset();
        const QStringList files = c.files();
        pudota(files);
        EXPECT_EQ(scripted().texts(), c.messages);
        if (c.cover.isEmpty()) {
            EXPECT_EQ(korttilista[1].kansikuva, QString());
            EXPECT_FALSE(korttilista.muutettu);
            continue;
        }
        const QString stored = korttilista[1].kansikuva;
        EXPECT_TRUE(QRegularExpression(c.cover).match(stored).hasMatch()) << stored.toStdString();
        EXPECT_TRUE(korttilista.muutettu);
        // The stored path uses backslashes, which are turned into slashes to reach the copy on
        // disk. Its bytes must equal the source's.
        QFile copy(homeFile(QString(stored).replace('\\', '/')));
        QFile source(files.first());
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly) && source.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), source.readAll());
    }
}

// When cover paths hold every name a new cover could get, a dropped picture
// whose own name is taken is refused with the copy error at once.
TEST_F(DropTest, ADropGivesUpWhenEveryCoverNameIsTaken)
{
    qlt::test::writeHomeFile("data/temp/taken.jpg", "old");
    // With every possible cover name in use, no random name can be found for the taken one.
    qlt::test::add_every_cover_name(korttilista);
    // Waiting for a free name would never end: a watchdog ends the test process instead.
    std::atomic<bool> valmis{false};
    // Polls 600 times at 50 ms, about 30 s, then ends the whole process so that an endless search
    // cannot hang the run.
    std::thread vahti([&] {
        for (int i = 0; i < 600 && !valmis; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!valmis) {
            std::fprintf(stderr, "no cover name after 30 s\n");
            std::_Exit(1);
        }
    });
    scripted().reset();
    pudota({lahde("taken.jpg")});
    valmis = true;
    vahti.join();
    EXPECT_EQ(scripted().texts(), std::vector<QString>{"Error #325254: file copy failed"});
    EXPECT_EQ(korttilista[1].kansikuva, QString());
    // The existing taken.jpg is not overwritten.
    EXPECT_EQ(qlt::test::readHomeFile("data/temp/taken.jpg"), "old");
}

TEST_F(DropTest, TheOldCoverFileGoesAfterTheCardIsLeftOnlyWhenItIsTheCardsOwnCopy)
{
    struct Case {
        const char *name;
        QString oldCover;
        bool shared;
        bool removed;
    };
    const Case cases[] = {
        {"in data\\temp", "data\\temp\\11112222.jpg", false, true},
        {"a pasted cover in data\\kannet", "data\\kannet\\11113333.jpg", false, true},
        {"outside the cover folders", "covers\\mine.jpg", false, false},
        {"shared with another card", "data\\temp\\11114444.jpg", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString oldFile = homeFile(QString(c.oldCover).replace('\\', '/'));
        qlt::test::writeHomeFile(QString(c.oldCover).replace('\\', '/'), "old");
        korttilista[1].kansikuva = c.oldCover;
        korttilista[2].kansikuva = c.shared ? c.oldCover : QString();
        nykyinen_kortti = 1;
        form->updatefields();
        // Records the undo state before the drop replaces the cover.
        peruutus->tallenna();
        pudota({lahde(QStringLiteral("new%1.jpg").arg(c.removed))});
        EXPECT_NE(korttilista[1].kansikuva, c.oldCover);
        EXPECT_TRUE(QFile::exists(oldFile)) << "undo can give it back";
        // Leaving the card ends what its undo could give back.
        nykyinen_kortti = 2;
        form->updatefields();
        // Leaving the card deletes the old file only if it lies in data\temp or data\kannet and no
        // other card names it.
        EXPECT_EQ(QFile::exists(oldFile), !c.removed);
        QFile::remove(oldFile);
    }
}

TEST_F(DropTest, ACollectionIsOpenedAfterTheSaveQuestion)
{
    QStringList read;
    // Reading the dropped collection is stubbed through palvelut(), so the test only records which
    // file was opened and puts one card in place of the list.
    palvelut().lue_tiedosto = [&](const QString &f) {
        read << f;
        tyhjenna_lista();
        qlt::test::lisaa_kortti("From the drop");
    };
    kirjoita_ja_poistu(form->Ohjaaja_Kentta, "Typed");
    ASSERT_TRUE(korttilista.muutettu);
    const QString file = lahde("other.qlt", "Hae Quillotheque\r\n");
    // "No" to the save question discards the typed change, and the dropped file is opened next.
    scripted().answer(qlt::mrNo);
    pudota({file});
    EXPECT_EQ(scripted().texts(), std::vector<QString>{kieli.hae("Question.SaveChanges")});
    EXPECT_EQ(read, QStringList{file});
    EXPECT_EQ(form->nimi_kentta->text(), QStringLiteral("From the drop"));
}

// As at File > Open: when the edits cannot be saved, the dropped collection
// waits and the typing stays on screen and in the open collection.
TEST_F(DropTest, ACollectionDroppedAfterARefusedSaveIsNotOpened)
{
    struct Case {
        const char *what;
        std::function<void()> refuse;
    };
    const QString mine = homeFile("mine.qlt");
    const Case cases[] = {
        {"a read-only file", [&] {
             ASSERT_TRUE(QFile::setPermissions(mine, QFile::ReadOwner | QFile::ReadGroup));
             kirjoita_ja_poistu(form->Ohjaaja_Kentta, "Typed");
         }},
        {"a nameless card", [&] {
             kirjoita_ja_poistu(form->Ohjaaja_Kentta, "Typed");
             form->nimi_kentta->setFocus();
             form->nimi_kentta->clear();
         }},
    };
    tallenna_tiedosto(mine, korttilista, false);
    tyhjenna_lista();
    qlt::test::lisaa_kortti("From the drop");
    const QString dropped = dir.filePath("other.qlt");
    // The dropped collection holds only "From the drop". The loop reloads mine.qlt for each case.
    tallenna_tiedosto(dropped, korttilista, false);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Makes the file writable again, since the read-only case makes it read-only.
        QFile::setPermissions(mine, QFile::ReadOwner | QFile::WriteOwner);
        lue_tiedosto(mine, false, false, korttilista);
        nykyinen_kortti = 1;
        form->updatefields();
        c.refuse();
        ASSERT_TRUE(korttilista.muutettu || form->nimi_kentta->text().isEmpty());
        scripted().reset();
        // "Yes" asks for a save, which fails because of the read-only file or the nameless card,
        // so the drop must not open the other collection.
        scripted().answer(qlt::mrYes);
        pudota({dropped});
        ASSERT_FALSE(scripted().texts().empty());
        EXPECT_EQ(scripted().texts().front(), kieli.hae("Question.SaveChanges"));
        EXPECT_EQ(tietokanta_tiedosto, mine);
        // Still the original collection: entry 0 plus Target and Other.
        ASSERT_EQ(korttilista.count(), 3);
        EXPECT_EQ(korttilista[1].ohjaaja, QStringLiteral("Typed"));
        EXPECT_EQ(form->Ohjaaja_Kentta->text(), QStringLiteral("Typed"));
        EXPECT_TRUE(korttilista.muutettu);
        TOmaList saved;
        ASSERT_TRUE(lue_kokoelma_hiljaa(mine, saved));
        ASSERT_EQ(saved.count(), 3);
        EXPECT_EQ(saved[1].nimi, QStringLiteral("Target"));
        // The file on disk still has the director empty, so the failed save wrote nothing.
        EXPECT_EQ(saved[1].ohjaaja, QString());
    }
    QFile::setPermissions(mine, QFile::ReadOwner | QFile::WriteOwner);
    QFile::remove(mine);
}

TEST_F(DropTest, ADroppedHostileCollectionChangesNoProgramFile)
{
    qlt::test::writeHomeFile("default.qlt", "the user's collection");
    qlt::test::writeHomeFile("data/preferences.ini", "[Asetukset]\r\n");
    QFile::remove(homeFile("data/profiles.ini"));
    // With every cover extracted at open, and with each cover extracted when its card is shown.
    const std::pair<const char *, bool> cases[] = {{"deletes.qlt", true}, {"plants.qlt", false}, {"overlap.qlt", true}};
    for (const auto &[name, atOpen] : cases) {
        SCOPED_TRACE(name);
        asetukset_form().avaa_kannet_heti.set(atOpen);
        korttilista.muutettu = false;
        const auto before = qlt::test::programFolderPicture();
        pudota({qlt::test::hostileArchive(name)});
        // Each card with a cover shown, so that the window extracts it.
        for (int i = 1; i < korttilista.count(); ++i) {
            if (atOpen || korttilista[i].kansikuva.isEmpty())
                continue;
            nykyinen_kortti = i;
            form->updatefields();
            ASSERT_TRUE(odota_kansi());
        }
        // Compares pictures of the program folder taken before and after, and any changed file
        // appears in the joined string.
        EXPECT_EQ(qlt::test::pictureChanges(before, qlt::test::programFolderPicture()).join(u' ').toStdString(), "");
        // The negative lookahead drops only 11111111.jpg from the list, so any other extracted
        // cover name fails the check.
        EXPECT_EQ(qlt::test::extractedCovers().filter(QRegularExpression(QStringLiteral("^(?!11111111\\.jpg$)")))
                      .join(u' ').toStdString(), "");
    }
}

// ---------------------------------------------------------------- popup commands and the viewer

TEST_F(CoverTest, TheCoverItemsShowOnlyOverAShownCover)
{
    kortit({"With", "Without"});
    korttilista[1].kansikuva = kansi("10101010.jpg");
    form->updatefields();
    ASSERT_TRUE(odota_kansi());
    QAction *poista = form->findChild<QAction *>("poista_kansikuva");
    QAction *tallenna = form->findChild<QAction *>("tallenna_kansikuva");
    // Each case gives the card, the view mode to select, and whether the delete and save items
    // should be visible.
    const std::tuple<const char *, int, int, bool> cases[] = {
        {"cover view with a cover", 1, 3, true},
        {"list view", 1, 0, false},
        {"cover view, empty picture", 2, 3, false},
    };
    for (auto [name, card, mode, visible] : cases) {
        SCOPED_TRACE(name);
        nykyinen_kortti = card;
        form->valitse_nakyma(mode);
        form->aseta_nakyma(false);
        form->updatefields();
        ASSERT_TRUE(odota_kansi());
        // Emits the signal directly, so the popup builds its items without a real right-click.
        emit form->cover_image->customContextMenuRequested(QPoint(5, 5));
        EXPECT_EQ(poista->isVisible(), visible);
        EXPECT_EQ(tallenna->isVisible(), visible);
        form->NakymaPopUp->hide();
    }
}

TEST_F(CoverTest, DeletingTheCoverRemovesItsOwnFileOnly)
{
    kortit({"A", "B", "C"});
    for (auto [shared, removed] : {std::pair{false, true}, std::pair{true, false}}) {
        SCOPED_TRACE(shared);
        nykyinen_kortti = 1;
        korttilista[1].kansikuva = kansi("20202020.jpg");
        // In the shared case card 3 names the same file, so deleting card 1's cover must leave the
        // file on disk.
        korttilista[3].kansikuva = shared ? korttilista[1].kansikuva : QString();
        form->updatefields();
        // Cleared, so that the check afterwards shows the delete itself marked the list as
        // changed.
        korttilista.muutettu = false;
        form->findChild<QAction *>("poista_kansikuva")->trigger();
        EXPECT_EQ(korttilista[1].kansikuva, QString());
        EXPECT_TRUE(korttilista.muutettu);
        EXPECT_EQ(QFile::exists(homeFile("data/temp/20202020.jpg")), !removed);
    }
}

TEST_F(CoverTest, SavingTheCoverKeepsItsExtensionAndReplacesAFileTheDialogConfirmed)
{
    kortit({"A"});
    qlt::test::writeHomeFile("data/temp/30303030.jpeg", "jpeg bytes");
    korttilista[1].kansikuva = "data\\temp\\30303030.jpeg";
    const QString target = homeFile("saved.jpeg");
    QFile::remove(target);
    // A new file, then the same name again: the dialog asked about replacing
    // it, so the answer stands and nothing else is asked.
    for (bool exists : {false, true}) {
        SCOPED_TRACE(exists);
        if (exists)
            qlt::test::writeHomeFile("saved.jpeg", "an older picture, longer than the cover");
        scripted().reset();
        scripted().answerFile(target);
        form->findChild<QAction *>("tallenna_kansikuva")->trigger();
        ASSERT_EQ(scripted().shown().size(), 1u);
        EXPECT_EQ(scripted().shown()[0].kind, Shown::SaveFile);
        // The save dialog is asked to confirm overwriting and to use the cover's own jpeg suffix.
        EXPECT_TRUE(scripted().shown()[0].request.confirmOverwrite);
        EXPECT_EQ(scripted().shown()[0].request.defaultSuffix, "jpeg");
        EXPECT_EQ(qlt::test::readHomeFile("saved.jpeg"), QByteArray("jpeg bytes"));
    }

    // A place that cannot be written says so and leaves nothing behind.
    scripted().reset();
    scripted().answerFile(homeFile("no/such/folder/saved.jpeg"));
    form->findChild<QAction *>("tallenna_kansikuva")->trigger();
    EXPECT_EQ(scripted().texts().back(), QStringLiteral("Error #325254: file copy failed"));
    // A failed save creates none of the missing folders.
    EXPECT_FALSE(QFileInfo::exists(homeFile("no/such/folder")));
    QFile::remove(target);
}

TEST_F(CoverTest, TheViewerOpensOverAShownCoverOrWhenForced)
{
    kortit({"A", "B", "C"});
    korttilista[1].kansikuva = kansi("40404040.jpg");
    korttilista[3].kansikuva = "data\\temp\\40404041.jpg"; // neither on disk nor packed
    form->updatefields();
    ASSERT_TRUE(odota_kansi());
    QString loaded;
    auto record = [&](QDialog &d) {
        loaded = d.objectName();
        return 1;
    };
    scripted().answerModal(record);
    // A click on a shown cover opens the viewer dialog, which is recognised by its object name.
    QTest::mouseClick(form->cover_image, Qt::LeftButton);
    EXPECT_EQ(loaded, QStringLiteral("cover_form"));
    EXPECT_EQ(scripted().count(Shown::Modal), 1);

    nykyinen_kortti = 2;
    form->updatefields();
    scripted().reset();
    QTest::mouseClick(form->cover_image, Qt::LeftButton);
    // Card 2 has no cover, so the click gives the drop message and opens no viewer.
    EXPECT_EQ(scripted().texts(), std::vector<QString>{kieli.hae("Cover.DropHereMsg")});
    scripted().reset();
    scripted().answerModal(record);
    // This path opens the viewer even for a card without a cover.
    form->ElokuvankansikuvaClick();
    EXPECT_EQ(scripted().count(Shown::Modal), 1) << "forced";

    nykyinen_kortti = 3;
    form->updatefields();
    scripted().reset();
    // Card 3's file is neither on disk nor in this collection file, so the double-click reports it
    // missing, clears the path and opens no viewer.
    tietokanta_tiedosto = homeFile("nothing.qlt");
    form->kansi_iconDblClick();
    ASSERT_FALSE(scripted().texts().empty());
    EXPECT_EQ(scripted().texts().back(),
              QStringLiteral("VIRHE: Tiedostoa \"data\\temp\\40404041.jpg\" ei löydy, poistetaan kansikuva.."));
    EXPECT_EQ(korttilista[3].kansikuva, QString());
    EXPECT_EQ(scripted().count(Shown::Modal), 0);
}
