/*
 * Tests the cover viewer dialog that opens from the main window's cover picture. The checks cover
 * where the dialog is placed against the main window and the screen, how arrow keys step between
 * cards that have covers, the beeps and messages at the ends and on missing pictures, the refusal
 * of a scan-bomb picture without stalling the event loop, and closing by a click. Each test builds
 * cards through the CoverTest fixture and waits for the main window's cover to load. It then opens
 * the viewer through katso, whose steps run while the scripted modal is up. scripted() counts
 * modals, beeps and message texts, and it is reset between phases so that each count covers only
 * the steps being checked.
 */
#include "cover_fixture.h"

#include "core/tiedostonkasittely.h"
#include "main/cover_form_code.h"
#include "support/scan_bomb.h"

#include <QDialog>
#include <QLabel>
#include <QScreen>

using qlt::test::CoverTest;
using qlt::test::homeFile;
using qlt::test::kansi;
using qlt::test::scripted;
using qlt::test::Shown;

namespace {

// Adds katso to the cover fixture, so that assertions can run inside the modal viewer rather than
// after it has closed.
class CoverWindowTest : public CoverTest {
protected:
    // Opens the viewer on the shown card and runs the steps while it is up.
    void katso(const std::function<void(Tcover_form &)> &steps)
    {
        // The callback runs while the dialog is modal, and its return value of 1 becomes the
        // dialog's result. The reference dynamic_cast throws std::bad_cast if the modal is
        // something other than a Tcover_form.
        scripted().answerModal([&](QDialog &d) {
            auto &w = dynamic_cast<Tcover_form &>(d);
            steps(w);
            return 1;
        });
        // katso returns only after this click has shown the modal and the steps have run inside
        // it.
        form->cover_imageClick();
    }
};

} // namespace

TEST_F(CoverWindowTest, TheWindowCoversTheMainWindowOrStandsCentredOnTheScreenWithTheWholePicture)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The window adds a 40-pixel margin around the picture, as the expected size c.shown + (40,
    // 40) below shows, so the picture gets the screen less that margin.
    const QSize room = screen.size() - QSize(40, 40);
    // This picture is 10 pixels wider than the main window's frame, so it cannot be shown over the
    // main window and forces the centred layout.
    const QSize wide(form->frameGeometry().width() + 10, 100);
    ASSERT_LE(wide.width(), room.width()) << "the screen holds a picture wider than the main window";
    const QSize huge(1200, 1600); // taller and wider than the test screen
    // On an available area of 1920x1080, room is 1880x1040, and 1200x1600 kept to its aspect ratio
    // becomes 780x1040.
    const QSize fitted = huge.scaled(room, Qt::KeepAspectRatio);
    struct Case {
        QSize picture;
        QSize shown;
        bool overMain;
    };
    // The small picture fits inside the main window, so the window takes the main window's frame.
    // The wide picture is shown at its own size in a centred window. The huge one is scaled down
    // to fit.
    for (const Case &c : {Case{{60, 90}, {60, 90}, true}, Case{wide, wide, false}, Case{huge, fitted, false}}) {
        SCOPED_TRACE(c.picture.width());
        kortit({"A"});
        // The file name includes the width, so each case writes its own cover file, for example
        // 505060.jpg for the 60-pixel picture.
        korttilista[1].kansikuva = kansi(QStringLiteral("5050%1.jpg").arg(c.picture.width()), c.picture);
        form->updatefields();
        ASSERT_TRUE(odota_kansi());
        QRect geometry, image;
        katso([&](Tcover_form &w) {
            geometry = w.geometry();
            image = w.cover_image->geometry();
        });
        ASSERT_EQ(scripted().count(Shown::Modal), 1);
        scripted().reset();
        EXPECT_EQ(image.size(), c.shown);
        if (c.overMain) {
            EXPECT_EQ(geometry, form->frameGeometry());
        } else {
            const QSize size = c.shown + QSize(40, 40);
            // Integer halves centre the window: with a screen 1920 wide and a window 820 wide, x
            // is the screen's left edge + 960 - 410 = 550.
            EXPECT_EQ(geometry, QRect(screen.topLeft() + QPoint(screen.width() / 2 - size.width() / 2, screen.height() / 2 - size.height() / 2), size));
            EXPECT_TRUE(screen.contains(geometry));
        }
        // The picture's position is in window coordinates and is centred the same way inside the
        // window's own size.
        EXPECT_EQ(image.topLeft(), QPoint(geometry.width() / 2 - c.shown.width() / 2, geometry.height() / 2 - c.shown.height() / 2));
    }
}

TEST_F(CoverWindowTest, SteppingBetweenHugeAndSmallCoversKeepsEachWholeOnTheScreen)
{
    // The first card's huge cover sets the window's size, and later covers must fit inside that
    // same window.
    kortit({"Huge", "Small", "Wide"});
    korttilista[1].kansikuva = kansi("80808081.jpg", {1200, 1600});
    korttilista[2].kansikuva = kansi("80808082.jpg", {60, 90});
    korttilista[3].kansikuva = kansi("80808083.jpg", {2000, 400});
    nykyinen_kortti = 1;
    form->updatefields();
    ASSERT_TRUE(odota_kansi());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    katso([&](Tcover_form &w) {
        const QRect window = w.geometry();
        ASSERT_TRUE(screen.contains(window));
        const QSize inside = window.size() - QSize(40, 40);
        // The small cover stays at its natural 60x90 and is not enlarged. The wide one is scaled
        // down to the window's inside area.
        const QSize expected[] = {{60, 90}, QSize(2000, 400).scaled(inside, Qt::KeepAspectRatio), {60, 90}};
        // Right, Right, Left steps from Huge to Small to Wide and back to Small.
        const Qt::Key keys[] = {Qt::Key_Right, Qt::Key_Right, Qt::Key_Left};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            QTest::keyClick(&w, keys[i]);
            EXPECT_EQ(w.geometry(), window) << "the window keeps its size";
            EXPECT_EQ(w.cover_image->size(), expected[i]);
            // mapToGlobal puts the picture in screen coordinates, so it can be compared with the
            // window's geometry.
            const QRect onScreen(w.cover_image->mapToGlobal(QPoint(0, 0)), w.cover_image->size());
            EXPECT_TRUE(window.contains(onScreen)) << "the whole picture shows";
            EXPECT_EQ(onScreen.center(), window.center()) << "centred";
        }
    });
}

TEST_F(CoverWindowTest, ArrowsStepToTheCardsWithCoversAndBeepAtTheEnds)
{
    kortit({"One", "No cover", "Packed", "Lost"});
    korttilista[1].kansikuva = kansi("60606061.jpg", {60, 90});
    korttilista[3].kansikuva = kansi("60606063.jpg", {70, 80});
    korttilista[4].kansikuva = "data\\temp\\60606064.jpg";
    // Saving packs the covers into steps.qlt, and the next line deletes card 3's copy on disk, so
    // stepping onto card 3 must extract it again.
    tallenna_tiedosto(homeFile("steps.qlt"), korttilista, false);
    ASSERT_TRUE(QFile::remove(homeFile("data/temp/60606063.jpg")));
    nykyinen_kortti = 1;
    form->updatefields();
    ASSERT_TRUE(odota_kansi());
    // Resetting here makes the beep and text counts start from zero before the first step.
    scripted().reset();

    struct Step {
        Qt::Key key;
        int card;
        QSize picture; // empty: no picture
        int beeps;
        bool lostMessage;
    };
    // Left on the first card beeps and stays. Right skips card 2, which has no cover. Reaching
    // card 4 gives the two lost-picture texts and no beep. Right again beeps because card 4 is
    // last. The two Left steps come back to card 1, skipping card 2 again.
    const Step steps[] = {
        {Qt::Key_Left, 1, {60, 90}, 1, false},
        {Qt::Key_Right, 3, {70, 80}, 1, false}, // card 2 has no cover; card 3's comes out of the archive
        {Qt::Key_Right, 4, {}, 1, true},
        {Qt::Key_Right, 4, {}, 2, false},
        {Qt::Key_Left, 3, {70, 80}, 2, false},
        {Qt::Key_Left, 1, {60, 90}, 2, false},
    };
    QRect size;
    katso([&](Tcover_form &w) {
        size = w.geometry();
        for (const Step &s : steps) {
            SCOPED_TRACE(testing::Message() << "to card " << s.card);
            // Only the texts added by this one key are compared, through the count taken before
            // it.
            const auto before = scripted().texts().size();
            QTest::keyClick(&w, s.key);
            EXPECT_EQ(nykyinen_kortti, s.card);
            EXPECT_EQ(form->nimi_kentta->text(), korttilista[s.card].nimi) << "the main window shows it";
            EXPECT_EQ(scripted().beeps(), s.beeps);
            EXPECT_EQ(w.cover_image->pixmap().isNull(), s.picture.isEmpty());
            if (!s.picture.isEmpty()) {
                EXPECT_EQ(w.cover_image->size(), s.picture);
                EXPECT_EQ(w.cover_image->pos(), QPoint(w.width() / 2 - s.picture.width() / 2, w.height() / 2 - s.picture.height() / 2));
            }
            EXPECT_EQ(w.geometry(), size) << "the window keeps its size";
            const auto texts = scripted().texts();
            EXPECT_EQ(texts.size(), before + (s.lostMessage ? 2 : 0));
            if (s.lostMessage) {
                // The archive is asked first, then the window says the picture is missing.
                EXPECT_EQ(texts[before], QStringLiteral("Error #2255: File data\\temp\\60606064.jpg not found from database"));
                EXPECT_EQ(texts.back(), QStringLiteral("Virhe: kuvaa ei löydy, ei ladata!"));
            }
        }
    });
    // The cover extracted while stepping stays on disk after the viewer has closed.
    EXPECT_TRUE(QFile::exists(homeFile("data/temp/60606063.jpg")));
}

TEST_F(CoverWindowTest, SteppingOntoAScanBombShowsNoPictureAndTheWindowKeepsRunning)
{
    kortit({"Fine", "Scan bomb"});
    korttilista[1].kansikuva = kansi("90909091.jpg");
    qlt::test::writeHomeFile("data/temp/90909092.jpg", qlt::test::scanBomb(1500));
    korttilista[2].kansikuva = "data\\temp\\90909092.jpg";
    // The CPU time of a plain decode of this file is the yardstick for the event-loop check below.
    const qint64 purku = qlt::test::decodingCpuMs(homeFile("data/temp/90909092.jpg"));
    nykyinen_kortti = 1;
    form->updatefields();
    ASSERT_TRUE(odota_kansi());
    scripted().reset();
    katso([&](Tcover_form &w) {
        qlt::test::EventLoopWatch watch;
        QTest::keyClick(&w, Qt::Key_Right);
        EXPECT_EQ(nykyinen_kortti, 2);
        EXPECT_TRUE(w.cover_image->pixmap().isNull());
        ASSERT_TRUE(odota_kansi());
        // If the picture had been decoded in one run on the event loop, the longest stretch
        // without a turn would be near the whole decode time, not under half of it.
        EXPECT_LT(watch.longestStretchCpuMs(), purku / 2)
            << "ms of CPU without a turn of the event loop: the picture, which takes " << purku << " ms, was decoded in its place";
    });
    // The refusal reaches the card's data, so the main window clears its cover path as well.
    EXPECT_EQ(korttilista[2].kansikuva, QString()) << "the main window refused it too";
    EXPECT_TRUE(tyhja_kansi());
}

TEST_F(CoverWindowTest, SteppingKeepsWhatWasTypedAndAClickCloses)
{
    kortit({"One", "Two"});
    korttilista[1].kansikuva = kansi("70707071.jpg");
    korttilista[2].kansikuva = kansi("70707072.jpg");
    form->updatefields();
    ASSERT_TRUE(odota_kansi());
    // The typed director is only in the field so far. Stepping to the next card must store it in
    // card 1 before card 2 is shown.
    kirjoita_ja_poistu(form->Ohjaaja_Kentta, "Typed");
    bool closed = false;
    katso([&](Tcover_form &w) {
        QTest::keyClick(&w, Qt::Key_Right);
        // A click on the picture closes the viewer.
        QTest::mouseClick(w.cover_image, Qt::LeftButton);
        closed = !w.isVisible();
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(korttilista[1].ohjaaja, QStringLiteral("Typed"));
    EXPECT_EQ(nykyinen_kortti, 2);

    katso([&](Tcover_form &w) {
        // The point (2, 2) lies in the margin outside the picture, and a click there closes the
        // viewer as well.
        QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(2, 2));
        closed = !w.isVisible();
    });
    EXPECT_TRUE(closed) << "a click beside the picture closes too";
}
