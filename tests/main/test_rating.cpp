/*
 * Checks how a card's rating is shown and edited as a strip built from two pictures.
 * arvosana_kohdasta turns a mouse x into a rating of 0 to 10. arvosanan_arvo and arvosanan_sarake
 * turn a card's text into the column where the strip switches pictures, and koosta_arvosana builds
 * the strip from both pictures and that column. RatingTest loads a skin whose two pictures are
 * plain yellow and blue bitmaps, so one pixel's colour shows its source. Its press and drag
 * helpers drive the strip widget, and the tests check the card text, the changed flag and the
 * drawn strip.
 */
#include "card_editor_fixture.h"
#include "skin_fixture.h"

#include "main/VelaButton.h"
#include "main/main_form_arvosana.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTest>

using qlt::test::CardEditorTest;
using qlt::test::kirjoita_kuva;
using qlt::test::scripted;
using qlt::test::tee_skin;

TEST(RatingRules, MousePositionGivesTheRatingOfItsBand)
{
    // Each pair is the first or last x of a band, so the cases pin every band edge, e.g. 5 gives 0
    // but 6 gives 1; x below 0 stays 0 and x past 103 stays 10.
    const std::pair<int, int> cases[] = {{-7, 0}, {0, 0},  {5, 0},  {6, 1},  {12, 1}, {13, 2},  {25, 2},
                                         {26, 3}, {34, 3}, {35, 4}, {47, 4}, {48, 5}, {57, 5},  {58, 6},
                                         {69, 6}, {70, 7}, {78, 7}, {79, 8}, {91, 8}, {92, 9},  {102, 9},
                                         {103, 10}, {112, 10}, {500, 10}};
    for (auto [x, rating] : cases)
        EXPECT_EQ(arvosana_kohdasta(x), rating) << "x " << x;
}

TEST(RatingRules, CardTextGivesTheColumnOfAClampedWholeNumber)
{
    // Each rating's column lies inside its own mouse band, e.g. 7 gives 78, the last x of band 7.
    // Negatives and text that is not a whole number ("abc", "", "7.5") give column 0. 15 and 300
    // clamp to rating 10's column 113, and a leading space as in " 8" is still read.
    const std::pair<const char *, int> cases[] = {{"0", 0},   {"1", 12},  {"5", 57},  {"7", 78},  {"9", 101},
                                                  {"10", 113}, {"15", 113}, {"300", 113}, {"-4", 0}, {"-3", 0},
                                                  {"abc", 0}, {"", 0},     {"7.5", 0},  {" 8", 91}};
    for (auto [text, column] : cases)
        EXPECT_EQ(arvosanan_sarake(arvosanan_arvo(QString::fromLatin1(text))), column) << '"' << text << '"';
}

namespace {

QImage kuva(QSize size, QColor colour)
{
    // A single-colour picture in an 8-bit-per-channel format, so pixelColor can be compared with
    // the fill colour directly.
    QImage image(size, QImage::Format_RGB888);
    image.fill(colour);
    return image;
}

} // namespace

TEST(RatingRules, TheStripSplitsPerPixelOverTheAreaBothPicturesHave)
{
    const QColor empty(10, 20, 30), full(200, 210, 220);
    struct Case {
        QSize emptySize, fullSize;
        int column;
    };
    const Case cases[] = {
        {{113, 21}, {113, 21}, 78}, // as large as the strip
        {{113, 21}, {113, 21}, 0},  // rating 0: all full
        {{113, 21}, {113, 21}, 113},
        {{60, 10}, {113, 21}, 34},  // the empty picture smaller
        {{113, 21}, {50, 8}, 78},   // the full picture smaller than the column
        {{150, 30}, {200, 25}, 101}, // both larger than the strip
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.column);
        const QImage strip = koosta_arvosana(kuva(c.emptySize, empty), kuva(c.fullSize, full), c.column);
        ASSERT_EQ(strip.size(), c.emptySize);
        // Only the area both pictures cover can take full pixels, e.g. empty 60×10 and full 113×21
        // overlap in 60×10; the strip always keeps the empty picture's size.
        const int w = std::min(c.emptySize.width(), c.fullSize.width());
        const int h = std::min(c.emptySize.height(), c.fullSize.height());
        // Samples the first row, the overlap's last row and the strip's last row; on each row it
        // samples both sides of the column and the right edges of the overlap and of the strip.
        for (int y : {0, h - 1, c.emptySize.height() - 1}) {
            for (int x : {0, c.column - 1, c.column, w - 1, c.emptySize.width() - 1}) {
                // With column 0, column-1 is negative, and column 113 lies past the last pixel, so
                // those samples are skipped.
                if (x < 0 || x >= strip.width())
                    continue;
                // A pixel comes from the full picture only at or right of the column and inside
                // the overlap; every other pixel keeps the empty picture.
                const bool fromFull = x >= c.column && x < w && y < h;
                EXPECT_EQ(strip.pixelColor(x, y), fromFull ? full : empty) << x << "," << y;
            }
        }
    }
}

namespace {

class RatingTest : public CardEditorTest {
protected:
    void SetUp() override
    {
        CardEditorTest::SetUp();
        tee_skin("t_rating");
        // r0 is the empty picture and r1 the full one, both the strip's whole 113×21.
        kirjoita_kuva("skins/t_rating/r0.bmp", {113, 21}, QColor(255, 255, 0));
        kirjoita_kuva("skins/t_rating/r1.bmp", {113, 21}, QColor(0, 0, 255));
        asetukset_form().skin_dir.set("t_rating");
        asetukset_form().button_dir.set("t_rating");
        form->lataa_ulkoasu();
        // Reset after loading so that boxes shown while the skin loads do not count in the tests'
        // message counts.
        scripted().reset();
    }

    QImage strip() const { return form->arvosana_kuva->pixmap().toImage(); }

    void press(int x, Qt::KeyboardModifiers mods = {})
    {
        QTest::mousePress(form->arvosana_kuva, Qt::LeftButton, mods, QPoint(x, 10));
    }
    void drag(int x, Qt::KeyboardModifiers mods = {})
    {
        // A move with no button changing but the left button held is how a drag reaches the
        // widget; y 10 stays inside the 21-pixel-high strip.
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 10), form->arvosana_kuva->mapToGlobal(QPointF(x, 10)),
                         Qt::NoButton, Qt::LeftButton, mods);
        QApplication::sendEvent(form->arvosana_kuva, &move);
    }
};

} // namespace

TEST_F(RatingTest, ACardsRatingIsDrawnAtItsColumn)
{
    kortit({"A", "B"});
    // Cards are numbered from 1. Rating 7 on the first card puts the switch between pixels 77 and
    // 78.
    korttilista[1].arvosana = "7";
    korttilista[2].arvosana = "abc";
    form->updatefields();
    EXPECT_EQ(strip().pixelColor(77, 5), QColor(255, 255, 0));
    EXPECT_EQ(strip().pixelColor(78, 5), QColor(0, 0, 255));
    QTest::mouseClick(form->next_button, Qt::LeftButton);
    ASSERT_EQ(nykyinen_kortti, 2);
    EXPECT_EQ(strip().pixelColor(0, 5), QColor(0, 0, 255)) << "not a number: 0";
}

TEST_F(RatingTest, ALeftDragStepsTheRatingAndMarksTheCollection)
{
    kortit({"A"});
    korttilista[1].arvosana = "0";
    // 6 is the first x of band 1, and each drag goes to the first x of the next band, so every
    // step raises the rating by exactly one.
    press(6);
    EXPECT_EQ(korttilista[1].arvosana, QStringLiteral("1"));
    EXPECT_TRUE(korttilista.muutettu);
    QStringList seen;
    for (int x : {13, 26, 35, 48, 58, 70, 79, 92, 103}) {
        drag(x);
        seen << korttilista[1].arvosana;
    }
    EXPECT_EQ(seen, QStringList({"2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    EXPECT_EQ(strip().pixelColor(112, 5), QColor(255, 255, 0)) << "10 shows the whole empty picture";
    QTest::mouseRelease(form->arvosana_kuva, Qt::LeftButton, {}, QPoint(103, 10));

    // With the flag cleared, a press in band 10 while the rating is already 10 checks that writing
    // an unchanged value does not mark the collection.
    korttilista.muutettu = false;
    press(103);
    EXPECT_FALSE(korttilista.muutettu) << "the same value is no change";
}

TEST_F(RatingTest, CtrlOrAnotherButtonChangesNothing)
{
    kortit({"A"});
    korttilista[1].arvosana = "4";
    press(100, Qt::ControlModifier);
    drag(10, Qt::ControlModifier);
    QTest::mousePress(form->arvosana_kuva, Qt::RightButton, {}, QPoint(100, 10));
    EXPECT_EQ(korttilista[1].arvosana, QStringLiteral("4"));
    EXPECT_FALSE(korttilista.muutettu);
}

TEST_F(RatingTest, AMissingPictureLeavesTheStripAndIsReportedOnce)
{
    kortit({"A", "B"});
    korttilista[1].arvosana = "5";
    form->updatefields();
    const QImage before = strip();
    // Without the full picture the strip cannot be rebuilt. Drawing twice checks that the old
    // strip stays and that the missing file is reported only once.
    QFile::remove(qlt::test::homeFile("skins/t_rating/r1.bmp"));
    korttilista[1].arvosana = "9";
    form->piirra_arvosana();
    form->piirra_arvosana();
    EXPECT_EQ(strip(), before);
    ASSERT_EQ(scripted().count(qlt::test::Shown::Message), 1);
    EXPECT_TRUE(scripted().shown()[0].text.contains("r1.bmp"));
}
