/*
 * Tests the scroll slider widget: its default range, the errors its setters throw, the mapping
 * between positions and pixels in both directions, mouse dragging and clicking, and what it
 * paints. Two helpers build sliders: `Slider` makes a bare widget of any width for the mapping
 * arithmetic, while `SliderForm` puts a 417-pixel slider on a shown, coloured window so mouse
 * events reach it and grabbed pictures show the parent behind it. The mapping cases fix the
 * rounding: an offset that lies exactly halfway between two whole values rounds to the even one.
 */
#include "main/TVelaScrollUnit.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

QImage thumbPicture(int w, int h)
{
    // A solid image of one colour, so the paint test can recognise thumb pixels by comparing them
    // with the same colour.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(20, 40, 200));
    return image;
}

// A slider of the given width whose thumb is thumbWidth wide (0: no thumb).
struct Slider {
    TVelaScroll s;
    Slider(int width, int thumbWidth, int min, int max)
    {
        // The slider is 17 pixels high, the same height as the thumb pictures.
        s.resize(width, 17);
        if (thumbWidth > 0)
            s.setThumb(thumbPicture(thumbWidth, 17));
        // A fresh slider has Min 0 and Max 1, and each setter throws if it would leave Max below
        // Min. Raising Max first to at least the current Min lets setMin reach any target, then
        // setMax sets the true upper end. For example, with range 5..5, Max goes to 5, then Min to
        // 5, then Max to 5 again; calling setMin(5) first would throw against Max 1.
        s.setMax(std::max(max, s.Min()));
        s.setMin(min);
        s.setMax(max);
        // The fresh Position is 1, which can lie outside the new range, so it is moved onto Min.
        s.setPosition(min);
    }
};

// The main window's slider on a plain coloured window.
struct SliderForm {
    QWidget form;
    TVelaScroll *slider;
    SliderForm(int min, int max, int thumbWidth = 17)
    {
        // This geometry is the size of the main window, and the slider's place below sits inside
        // it.
        form.resize(661, 470);
        form.setAutoFillBackground(true);
        QPalette p = form.palette();
        p.setColor(QPalette::Window, QColor(200, 210, 220));
        form.setPalette(p);
        slider = new TVelaScroll(&form);
        slider->setGeometry(8, 424, 417, 17);
        // A thumb width of 0 leaves the slider without a thumb, so it marks its position with a
        // vertical line instead.
        if (thumbWidth)
            slider->setThumb(thumbPicture(thumbWidth, 17));
        // setMin runs against the fresh Max of 1, so `min` must be at most 1 here. Every caller
        // passes 0 or 1.
        slider->setMin(min);
        slider->setMax(max);
        slider->setPosition(min);
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    // The picture is grabbed from the form over the slider's rectangle rather than from the slider
    // itself, so the parent's background shows wherever the slider paints nothing.
    QImage picture() { return form.grab(slider->geometry()).toImage().convertToFormat(QImage::Format_RGB32); }
};

} // namespace

TEST(VelaScrollRange, NewSliderAndSetterErrors)
{
    TVelaScroll fresh;
    EXPECT_EQ(fresh.Min(), 0);
    EXPECT_EQ(fresh.Max(), 1);
    EXPECT_EQ(fresh.Position(), 1);
    EXPECT_FALSE(fresh.DrawLine());
    EXPECT_TRUE(fresh.Thumb().isNull());

    struct Case {
        const char *setter;
        int value;
        const char *message; // nullptr: accepted
    };
    // Each case starts from Min 2, Max 8, Position 5.
    const std::vector<Case> cases = {
        {"max", 1, "VelaScrollBar: Max < Min"}, {"max", 2, nullptr}, {"max", 3, nullptr},
        {"min", 9, "VelaScrollBar: Min > Max"}, {"min", 8, nullptr}, {"min", -4, nullptr},
        {"position", 9, "VelaScrollBar: Position > Max"}, {"position", 1, "VelaScrollBar: Position < Min"},
        {"position", 8, nullptr}, {"position", 2, nullptr},
    };
    for (const Case &c : cases) {
        TVelaScroll s;
        s.setMax(8);
        s.setMin(2);
        s.setPosition(5);
        QSignalSpy scrolled(&s, &TVelaScroll::scrolled);
        const std::string setter = c.setter;
        auto set = [&] {
            if (setter == "max")
                s.setMax(c.value);
            else if (setter == "min")
                s.setMin(c.value);
            else
                s.setPosition(c.value);
        };
        // A rejected value must throw the exact message and leave Min, Max and Position as they
        // were.
        if (c.message) {
            try {
                set();
                ADD_FAILURE() << c.setter << " " << c.value << " was accepted";
            } catch (const std::runtime_error &e) {
                EXPECT_STREQ(e.what(), c.message);
            }
            EXPECT_EQ(s.Min(), 2) << c.setter << " " << c.value << ": nothing changes";
            EXPECT_EQ(s.Max(), 8) << c.setter << " " << c.value;
            EXPECT_EQ(s.Position(), 5) << c.setter << " " << c.value;
        } else {
            EXPECT_NO_THROW(set()) << c.setter << " " << c.value;
            // An accepted value is read back through the getter that matches the setter used.
            const int now = setter == "max" ? s.Max() : setter == "min" ? s.Min() : s.Position();
            EXPECT_EQ(now, c.value);
        }
        // Neither rejected nor accepted changes made from code emit `scrolled`; only the mouse
        // does.
        EXPECT_EQ(scrolled.count(), 0) << "setting from code is no scroll";
    }
}

TEST(VelaScrollMapping, PositionToPixel)
{
    struct Case {
        int width, thumb, min, max, value, pixel;
    };
    // The thumb can travel width minus thumb width pixels, and the pixel is that travel scaled by
    // (value - Min) / (Max - Min), rounded. For example, at 417/17 with range 1..10 and value 5,
    // 400 * 4 / 9 is 177.8, giving 178. When there is no travel, or Min equals Max, the result is
    // 0.
    const std::vector<Case> cases = {
        {417, 17, 1, 1, 1, 0},      // Min = Max: the thumb stays at the left
        {417, 17, 5, 5, 9, 0},
        {417, 17, 1, 10, 1, 0},
        {417, 17, 1, 10, 10, 400},
        {417, 17, 1, 10, 5, 178},   // 400 / 9 * 4 = 177.8
        {417, 17, 1, 10, 2, 44},    // 44.4
        {417, 0, 0, 417, 200, 200}, // no thumb: the whole width
        {14, 4, 0, 4, 1, 2},        // 2.5 rounds to even
        {14, 4, 0, 4, 3, 8},        // 7.5 rounds to even
        {10, 17, 1, 10, 5, 0},      // narrower than the thumb
        {17, 17, 1, 10, 10, 0},     // exactly as wide as the thumb
    };
    for (const Case &c : cases) {
        Slider sl(c.width, c.thumb, c.min, c.max);
        EXPECT_EQ(sl.s.PositionToPixel(c.value), c.pixel)
            << c.width << "/" << c.thumb << " " << c.min << ".." << c.max << " value " << c.value;
    }
}

TEST(VelaScrollMapping, PixelToPosition)
{
    struct Case {
        int width, thumb, min, max, x, position;
    };
    // This is the inverse of the pixel mapping: Min plus x * (Max - Min) / travel, rounded half to
    // even and clamped to the range. For example, at 14/4 the travel is 10, so x 4 gives 4 * 4 /
    // 10 = 1.6, which rounds to 2. At 417/17 with range 1..1000, x 200 gives 499.5, which rounds
    // to 500, giving position 501.
    const std::vector<Case> cases = {
        {14, 4, 0, 4, 0, 0},
        {14, 4, 0, 4, 5, 2},
        {14, 4, 0, 4, 4, 2},     // 1.6
        {14, 4, 0, 4, 10, 4},
        {14, 4, 0, 4, 50, 4},    // beyond the right end: Max
        {14, 4, 0, 4, -5, 0},    // beyond the left end: Min
        {12, 4, 0, 4, 1, 0},     // 0.5 rounds to even
        {12, 4, 0, 4, 3, 2},     // 1.5 rounds to even
        {417, 17, 1, 3, 0, 1},
        {417, 17, 1, 3, 100, 1}, // 1 + 0.5
        {417, 17, 1, 3, 300, 3}, // 1 + 1.5
        {417, 17, 1, 3, 400, 3},
        {417, 17, 1, 1000, 400, 1000},
        {417, 17, 1, 1000, 200, 501}, // 1 + 499.5, the offset rounds to even
        {10, 17, 1, 10, 5, 1},        // narrower than the thumb: no room, no division
        {17, 17, 1, 10, 9, 1},
        {0, 0, 1, 10, 0, 1},
    };
    for (const Case &c : cases) {
        Slider sl(c.width, c.thumb, c.min, c.max);
        EXPECT_EQ(sl.s.PixelToPosition(c.x), c.position)
            << c.width << "/" << c.thumb << " " << c.min << ".." << c.max << " x " << c.x;
    }
}

TEST(VelaScrollMapping, ThumbPlaceMapsBackToItsValue)
{
    struct Case {
        int min, max;
    };
    // Every range here spans at most the 400-pixel travel, so each value gets a pixel of its own
    // and the round trip can return it exactly.
    for (const Case c : {Case{1, 2}, Case{1, 3}, Case{1, 57}, Case{1, 401}, Case{0, 400}, Case{-7, 93}}) {
        Slider sl(417, 17, c.min, c.max);
        for (int v = c.min; v <= c.max; ++v)
            ASSERT_EQ(sl.s.PixelToPosition(sl.s.PositionToPixel(v)), v) << c.min << ".." << c.max;
    }
}

TEST(VelaScrollMouse, DraggingMovesThePosition)
{
    SliderForm f(1, 50);
    TVelaScroll &s = *f.slider;
    QSignalSpy scrolled(&s, &TVelaScroll::scrolled);
    QSignalSpy clicked(&s, &TVelaScroll::clicked);
    s.setPosition(20);

    // A left press starts a drag and jumps at once to the value under the mouse. Moving from 20 to
    // Min is a change, so exactly one `scrolled` is emitted.
    QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(0, 8));
    EXPECT_TRUE(s.Dragging());
    EXPECT_EQ(s.Position(), 1) << "far left gives Min";
    EXPECT_EQ(scrolled.count(), 1);

    for (int x = 0; x <= 416; x += 8) {
        QTest::mouseMove(&s, QPoint(x, 8));
        // The thumb's left edge sits half a thumb (17 / 2 = 8) left of the mouse and is not
        // clamped, so x 0 gives a drag position of -8.
        EXPECT_EQ(s.DragPosition(), x - 8) << "the thumb is centred on the mouse";
    }
    QTest::mouseMove(&s, QPoint(416, 8));
    // At x 416 the thumb's left edge is 408, past the 400-pixel travel, so the position clamps to
    // Max.
    EXPECT_EQ(s.Position(), 50) << "right end gives Max";
    const int moves = scrolled.count();
    // The range 1..50 has 49 steps, and moves every 8 pixels cross most of them, each emitting one
    // `scrolled`.
    EXPECT_GT(moves, 40) << "the position follows in whole steps";
    QTest::mouseMove(&s, QPoint(460, 8));
    EXPECT_EQ(scrolled.count(), moves) << "no change, no scroll";

    QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(416, 8));
    EXPECT_FALSE(s.Dragging());
    // Releasing the button ends the drag and emits `clicked` once.
    EXPECT_EQ(clicked.count(), 1);

    // Moving without a press changes nothing.
    QTest::mouseMove(&s, QPoint(100, 8));
    EXPECT_EQ(s.Position(), 50);
    EXPECT_EQ(scrolled.count(), moves);

    // The right button does not drag.
    QTest::mouseClick(&s, Qt::RightButton, {}, QPoint(100, 8));
    EXPECT_EQ(s.Position(), 50);
    EXPECT_FALSE(s.Dragging());

    // Nor does a disabled slider.
    s.setEnabled(false);
    QTest::mouseClick(&s, Qt::LeftButton, {}, QPoint(100, 8));
    EXPECT_EQ(s.Position(), 50);
    EXPECT_EQ(scrolled.count(), moves);
}

TEST(VelaScrollMouse, ClickOnTheThumbKeepsThePosition)
{
    for (int max : {2, 10, 57, 400}) {
        SliderForm f(1, max);
        TVelaScroll &s = *f.slider;
        QSignalSpy scrolled(&s, &TVelaScroll::scrolled);
        // The step max / 23, but at least 1, samples about two dozen values whatever the range.
        for (int v = 1; v <= max; v += std::max(1, max / 23)) {
            s.setPosition(v);
            // The thumb's centre is its left pixel plus 8. The drag offset takes those 8 back off,
            // so the position round-trips to v and nothing is emitted.
            const QPoint centre(s.PositionToPixel(v) + 17 / 2, 8);
            QTest::mouseClick(&s, Qt::LeftButton, {}, centre);
            ASSERT_EQ(s.Position(), v) << "max " << max;
        }
        EXPECT_EQ(scrolled.count(), 0) << "max " << max;
    }
}

TEST(VelaScrollPaint, ThumbAndLinesOverTheParentBackground)
{
    const QRgb background = qRgb(200, 210, 220);
    const QRgb thumb = qRgb(20, 40, 200);
    const QRgb line = qRgb(0, 0, 0);
    {
        SliderForm f(1, 11);
        f.slider->setPosition(6);
        const int at = f.slider->PositionToPixel(6);
        // With range 1..11 at position 6, the offset is 5 / 10 of the 400-pixel travel, which is
        // 200.
        ASSERT_EQ(at, 200);
        const QImage shot = f.picture();
        // The thumb covers 17 columns, from `at` to `at + 16`, over the full height.
        EXPECT_EQ(shot.pixel(at, 0), thumb);
        EXPECT_EQ(shot.pixel(at + 16, 16), thumb);
        EXPECT_EQ(shot.pixel(at - 1, 8), background) << "the parent shows through";
        EXPECT_EQ(shot.pixel(at + 17, 8), background);
        EXPECT_EQ(shot.pixel(0, 8), background);

        // While dragging the thumb is where the mouse put it.
        QTest::mousePress(f.slider, Qt::LeftButton, {}, QPoint(58, 8));
        const QImage dragged = f.picture();
        EXPECT_EQ(dragged.pixel(50, 8), thumb);
        EXPECT_EQ(dragged.pixel(49, 8), background);
        QTest::mouseRelease(f.slider, Qt::LeftButton, {}, QPoint(58, 8));

        f.slider->setDrawLine(true);
        f.slider->setPosition(1);
        const QImage lined = f.picture();
        // With DrawLine on, a one-pixel black line runs along row 8, the middle of the 17-pixel
        // height, and the thumb at pixel 0 covers it where it stands.
        EXPECT_EQ(lined.pixel(100, 8), line) << "the middle line";
        EXPECT_EQ(lined.pixel(100, 7), background);
        EXPECT_EQ(lined.pixel(5, 8), thumb);
    }
    {
        // Without a thumb a vertical line marks the position; position 0 shows nothing.
        SliderForm f(0, 10, 0);
        f.slider->setPosition(5);
        const QImage marked = f.picture();
        const int x = f.slider->PositionToPixel(5);
        // With no thumb, the travel is the whole 417 pixels: 417 * 5 / 10 is 208.5, which rounds
        // to the even 208.
        ASSERT_EQ(x, 208); // 417 / 10 * 5 = 208.5
        EXPECT_EQ(marked.pixel(x, 0), line);
        EXPECT_EQ(marked.pixel(x, 16), line);
        EXPECT_EQ(marked.pixel(x + 1, 8), background);
        f.slider->setPosition(10);
        // Position 10 maps to pixel 417, one past the last column, yet the line is drawn in column
        // 416.
        EXPECT_EQ(f.picture().pixel(416, 8), line) << "the last place stays inside the slider";
        f.slider->setPosition(0);
        const QImage empty = f.picture();
        // Every column of the middle row shows the background, so neither a position mark nor a
        // middle line is drawn at position 0.
        for (int px = 0; px < empty.width(); ++px)
            ASSERT_EQ(empty.pixel(px, 8), background) << px;
    }
}
