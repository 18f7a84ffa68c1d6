// Draws the default skin: window backgrounds, the skinned buttons with their
// light maps and pressed pictures, the view icons, the rating strips, the
// slider thumb and the empty-cover picture, and writes its skin.ini.
//
//   qlt_skingen <skin folder> [preview.png]
//
// The optional preview puts the pieces together where the main window shows
// them, with stand-in fields, to judge the look as a whole.
#include "picture_files.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

namespace {

using namespace skingen;

constexpr double kPi = std::numbers::pi;

// ---- palette ---------------------------------------------------------------

constexpr QRgb kBaseTop = 0xEDF0F3;
constexpr QRgb kBaseBottom = 0xDEE4EA;
constexpr QRgb kHeaderTop = 0x4E5F71;
constexpr QRgb kHeaderBottom = 0x3C4958;
constexpr QRgb kPanelTop = 0xF7F9FB;
constexpr QRgb kPanelBottom = 0xF0F3F6;
constexpr QRgb kPanelBorder = 0xC8D0D8;
constexpr QRgb kInsetFill = 0xE6EBF0;
constexpr QRgb kInsetBorder = 0xCDD5DD;
constexpr QRgb kBandFill = 0xD8DEE5;
constexpr QRgb kBandLine = 0xC3CBD3;
constexpr QRgb kSlateTop = 0x627790;
constexpr QRgb kSlateBottom = 0x4A5C70;
constexpr QRgb kSlateBorder = 0x33404E;
constexpr QRgb kGlyph = 0xF4F7F9;
constexpr QRgb kAccent = 0xE2AE48;
constexpr QRgb kOtherBase = 0xE8ECF0;

// QColor::fromRgb ignores the alpha byte of a QRgb, so the palette constants are plain 0xRRGGBB
// values and the opacity is set here, opaque unless asked.
QColor colour(QRgb rgb, int alpha = 255)
{
    QColor c = QColor::fromRgb(rgb);
    c.setAlpha(alpha);
    return c;
}

// ---- main window geometry (client area 661 x 470) ---------------------------

const QSize kMainSize(661, 470);
const QSize kOtherSize(640, 512);
// Main buttons sit 87 pixels apart, 81 wide with a 6-pixel gap: 8, 95, 182, 269 and 356 on the
// left, 484 and 571 on the right, the last ending at 652.
const QSize kButtonSize(81, 33);
constexpr int kButtonTop = 376;
// The rating strip runs from x 538 to 651, its 21-pixel height matching the strip pictures drawn
// by ratingPicture.
const QRect kRating(538, 56, 113, 21);
// The slider is 17 high, the same as the thumb, and mainBackground centres a 6-pixel groove in it
// (429.5 to 435.5, centre 432.5).
const QRect kSlider(8, 424, 417, 17);
const QSize kThumbSize(15, 17);
// With its centre at 559 and its top at 216, the empty-cover picture spans x 506 to 611 and y 216
// to 360, inside the side panel that mainBackground draws from 209.5 to 365.5.
const QSize kNoCoverSize(106, 145);
constexpr int kCoverCentre = 559;
constexpr int kCoverTop = 216;
// Icons are 21 pixels wide, so the column from 440 to 460 stays left of the divider line
// mainBackground draws at x 464.5.
constexpr int kIconLeft = 440;

// Each value is one shape in drawGlyph, shared by the buttons, the view icons and the empty-cover
// picture.
enum class Glyph { List, Find, Sort, Delete, New, Previous, Next, Cancel, Info, Cover, ListInfo, Auto };

// One button on the main window: the ini section name, the base file name for its three pictures,
// its glyph and its left edge; every main button shares kButtonTop and kButtonSize.
struct MainButton {
    const char *section; // component name up to its first "_"
    const char *file;
    Glyph glyph;
    int left;
};

// The order here must match the order of mainButtons in main, because preview pairs
// kMainButtons[i] with buttons[i].
const MainButton kMainButtons[] = {
    {"List", "button_list", Glyph::List, 8},
    {"find", "button_find", Glyph::Find, 95},
    {"sort", "button_sort", Glyph::Sort, 182},
    {"del", "button_delete", Glyph::Delete, 269},
    {"new", "button_new", Glyph::New, 356},
    {"prev", "button_previous", Glyph::Previous, 484},
    {"next", "button_next", Glyph::Next, 571},
};

// Buttons of the sort and search windows carry no position; they are drawn on the top-left corner
// of the other background and the ini gives them a file name only.
struct WindowButton {
    const char *file;
    Glyph glyph;
};

const WindowButton kSortOk{"sort_sort", Glyph::Sort};
const WindowButton kSortCancel{"sort_cancel", Glyph::Cancel};
const WindowButton kFindOk{"find_find", Glyph::Find};
const WindowButton kFindCancel{"find_cancel", Glyph::Cancel};

// A view icon: the ini key, the file name, its glyph, whether it is the variant with the accent
// dot, and the y at which it sits in the icon column.
struct Icon {
    const char *key;
    const char *file;
    Glyph glyph;
    bool available;
    int top;
};

// The five plain icons come first-to-last in the order of preview's iconTops (318, 293, 268, 242,
// 216); each available variant shares the top of its plain counterpart, so both read the same
// backdrop.
const Icon kIcons[] = {
    {"auto_icon", "icon_auto", Glyph::Auto, false, 318},
    {"cover_icon", "icon_cover", Glyph::Cover, false, 293},
    {"info_icon", "icon_info", Glyph::Info, false, 268},
    {"list_icon", "icon_list", Glyph::List, false, 242},
    {"cover_available_icon", "icon_cover_available", Glyph::Cover, true, 293},
    {"info_available_icon", "icon_info_available", Glyph::Info, true, 268},
    {"list&info_icon", "icon_list_info", Glyph::ListInfo, false, 216},
};

// Star centres on the 113-pixel strip: each star is split where a half
// rating ends, so odd ratings light half a star.
const double kStarCentres[] = {12.5, 34.5, 57.5, 78.5, 101.5};

// ---- small image tools ------------------------------------------------------

QImage blank(QSize size)
{
    // A new QImage holds uninitialised data, so the transparent fill is what lets painted shapes
    // and masks start from zero alpha.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Box blur of a premultiplied image, three passes each way (close to a Gaussian).
QImage blurred(const QImage &src, int radius)
{
    // Averaging premultiplied channels keeps every colour channel at or below its alpha, so the
    // result stays a valid premultiplied image.
    QImage img = src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = img.width(), h = img.height();
    // Each pass blurs rows first (horizontal = 1) and then columns, and three box passes in a row
    // approach a Gaussian of the same spread.
    for (int pass = 0; pass < 3; ++pass) {
        for (int horizontal = 1; horizontal >= 0; --horizontal) {
            const int lines = horizontal ? h : w;
            const int len = horizontal ? w : h;
            for (int line = 0; line < lines; ++line) {
                auto at = [&](int i) -> QRgb & {
                    return horizontal ? reinterpret_cast<QRgb *>(img.scanLine(line))[i]
                                      : reinterpret_cast<QRgb *>(img.scanLine(i))[line];
                };
                // The line is copied first because the loop writes each result back in place;
                // reading the neighbours straight from the image would mix already-blurred values
                // into later sums.
                std::vector<QRgb> copy(static_cast<size_t>(len));
                for (int i = 0; i < len; ++i)
                    copy[size_t(i)] = at(i);
                for (int i = 0; i < len; ++i) {
                    int s[4] = {0, 0, 0, 0};
                    int n = 0;
                    for (int k = i - radius; k <= i + radius; ++k) {
                        // Pixels beyond the edge count as transparent black and n always ends at
                        // 2·radius+1, so the edges fade out; with radius 0 the image comes back
                        // unchanged.
                        const QRgb c = (k >= 0 && k < len) ? copy[size_t(k)] : 0;
                        s[0] += qAlpha(c);
                        s[1] += qRed(c);
                        s[2] += qGreen(c);
                        s[3] += qBlue(c);
                        ++n;
                    }
                    // qRgba takes red, green, blue, alpha, while s[] holds alpha first, hence the
                    // reordering.
                    at(i) = qRgba(s[1] / n, s[2] / n, s[3] / n, s[0] / n);
                }
            }
        }
    }
    return img;
}

// Coverage (0..1) of a shape, from its alpha when painted in white.
std::vector<float> coverage(QSize size, const std::function<void(QPainter &)> &paint)
{
    // Painting white into a transparent image leaves the alpha equal to the fraction of each pixel
    // covered, antialiased edges included.
    QImage img = blank(size);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        paint(p);
    }
    std::vector<float> out(size_t(size.width()) * size.height());
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            out[size_t(y) * size.width() + x] = qAlpha(img.pixel(x, y)) / 255.0f;
    return out;
}

// Smooth noise in -1..1 that wraps around at the image's edges.
std::vector<float> periodicNoise(int w, int h, int cellsX, int cellsY, unsigned seed)
{
    // A fixed seed gives the same noise on every run, so the generated skin is reproducible.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> grid(size_t(cellsX) * cellsY);
    for (float &g : grid)
        g = dist(rng);
    // Cell indices wrap modulo the grid size, negatives included, so the cell after the last
    // column or row is the first one again and the noise tiles without a seam.
    auto cell = [&](int cx, int cy) { return grid[size_t(((cy % cellsY) + cellsY) % cellsY) * cellsX + ((cx % cellsX) + cellsX) % cellsX]; };
    // Smoothstep, 3t² − 2t³, makes the blend flat at each cell corner so no creases show along the
    // cell lines.
    auto smooth = [](float t) { return t * t * (3 - 2 * t); };
    std::vector<float> out(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        // Each cell covers h/cellsY pixels; for example with w 640 and cellsX 10, x 100 gives fx
        // 1.5625, so cx is 1 and the blend factor is the smoothstep of 0.5625.
        const float fy = float(y) * cellsY / h;
        const int cy = int(std::floor(fy));
        const float ty = smooth(fy - cy);
        for (int x = 0; x < w; ++x) {
            const float fx = float(x) * cellsX / w;
            const int cx = int(std::floor(fx));
            const float tx = smooth(fx - cx);
            // Bilinear blend of the four surrounding grid values, first across x on the two rows,
            // then across y.
            const float top = cell(cx, cy) * (1 - tx) + cell(cx + 1, cy) * tx;
            const float bottom = cell(cx, cy + 1) * (1 - tx) + cell(cx + 1, cy + 1) * tx;
            out[size_t(y) * w + x] = top * (1 - ty) + bottom * ty;
        }
    }
    return out;
}

// Adds a little grain so that soft gradients do not band in 24-bit files.
void addGrain(QImage &img, float amount, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
    for (int y = 0; y < img.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // The sum of two uniform values in −0.5..0.5 is triangular in −1..1, so small offsets
            // are more likely than large ones; amount scales the whole range.
            const float d = (dist(rng) + dist(rng)) * amount;
            auto add = [d](int c) { return std::clamp(int(std::lround(c + d)), 0, 255); };
            // The same offset goes to all three channels, so the grain changes lightness only, and
            // alpha is kept as it is.
            row[x] = qRgba(add(qRed(row[x])), add(qGreen(row[x])), add(qBlue(row[x])), qAlpha(row[x]));
        }
    }
}

void softShadow(QPainter &p, QSize canvas, const QPainterPath &shape, QPointF offset, int radius, int alpha)
{
    // The mask is the full canvas, so the painter p must paint on a device of the same size with
    // no transform for the shadow to land under the shape.
    QImage mask = blank(canvas);
    {
        QPainter m(&mask);
        m.setRenderHint(QPainter::Antialiasing);
        m.translate(offset);
        m.fillPath(shape, QColor(0, 0, 0, alpha));
    }
    // Blurring after the offset spreads the shadow around the shifted shape; alpha sets how dark
    // its core is before the blur thins it.
    p.drawImage(0, 0, blurred(mask, radius));
}

QPainterPath rounded(const QRectF &r, double radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

QLinearGradient vertical(const QRectF &r, QRgb top, QRgb bottom)
{
    // The gradient runs from the rect's top edge to its bottom edge in the painter's coordinates,
    // so the colour changes with y only.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, colour(top));
    g.setColorAt(1, colour(bottom));
    return g;
}

// ---- glyphs -----------------------------------------------------------------

// Draws a glyph designed on a 16 x 16 box centred on c, scaled by s.
void drawGlyph(QPainter &p, Glyph glyph, QPointF c, double s, const QColor &ink)
{
    // save and restore around the transform and pens keep the caller's painter state unchanged
    // after the glyph.
    p.save();
    p.translate(c);
    // Scaling also scales the pen widths, so a glyph drawn at s 2.3 has strokes 2.3 times as thick
    // as at s 1.
    p.scale(s, s);
    // Sets a stroking pen and clears the brush, so shapes drawn after it are outlines only.
    auto pen = [&](double width, Qt::PenCapStyle cap = Qt::RoundCap) {
        QPen q(ink, width, Qt::SolidLine, cap, Qt::RoundJoin);
        p.setPen(q);
        p.setBrush(Qt::NoBrush);
    };
    // Sets a fill brush and clears the pen; any stroke drawn after a dot therefore needs pen()
    // again, as the List loop does each time.
    auto dot = [&](QPointF at, double r) {
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(at, r, r);
    };
    switch (glyph) {
    case Glyph::List:
        for (double y : {-5.0, 0.0, 5.0}) {
            dot({-6.0, y}, 1.35);
            pen(2.0);
            p.drawLine(QPointF(-2.5, y), QPointF(7, y));
        }
        break;
    case Glyph::Find:
        pen(2.2);
        // The lens ends near (2.0, 2.0), so the thicker handle starts just outside its ring.
        p.drawEllipse(QPointF(-1.5, -1.5), 5.0, 5.0);
        pen(3.0);
        p.drawLine(QPointF(2.4, 2.4), QPointF(6.8, 6.8));
        break;
    case Glyph::Sort:
        pen(2.0);
        p.drawLine(QPointF(-3.5, 7), QPointF(-3.5, -6.5));
        // Two shafts with opposite arrow heads: up on the left, down on the right.
        p.drawPolyline(QPolygonF({QPointF(-7.2, -2.8), QPointF(-3.5, -6.8), QPointF(0.2, -2.8)}));
        p.drawLine(QPointF(3.5, -7), QPointF(3.5, 6.5));
        p.drawPolyline(QPolygonF({QPointF(-0.2, 2.8), QPointF(3.5, 6.8), QPointF(7.2, 2.8)}));
        break;
    case Glyph::Delete:
        pen(1.8);
        p.drawLine(QPointF(-7, -4.5), QPointF(7, -4.5));
        // The lid line and its handle, then the tapering can below and two ribs inside it.
        p.drawPolyline(QPolygonF({QPointF(-2.5, -4.5), QPointF(-2.5, -7), QPointF(2.5, -7), QPointF(2.5, -4.5)}));
        p.drawPolyline(QPolygonF({QPointF(-5.2, -2.2), QPointF(-4.3, 7), QPointF(4.3, 7), QPointF(5.2, -2.2)}));
        pen(1.5);
        p.drawLine(QPointF(-1.6, -0.5), QPointF(-1.4, 4.6));
        p.drawLine(QPointF(1.6, -0.5), QPointF(1.4, 4.6));
        break;
    case Glyph::New:
        pen(2.6);
        p.drawLine(QPointF(-6.5, 0), QPointF(6.5, 0));
        p.drawLine(QPointF(0, -6.5), QPointF(0, 6.5));
        break;
    case Glyph::Previous:
        pen(2.6);
        p.drawPolyline(QPolygonF({QPointF(3, -6.5), QPointF(-3.5, 0), QPointF(3, 6.5)}));
        break;
    case Glyph::Next:
        pen(2.6);
        p.drawPolyline(QPolygonF({QPointF(-3, -6.5), QPointF(3.5, 0), QPointF(-3, 6.5)}));
        break;
    case Glyph::Cancel:
        pen(2.4);
        p.drawLine(QPointF(-5, -5), QPointF(5, 5));
        p.drawLine(QPointF(-5, 5), QPointF(5, -5));
        break;
    case Glyph::Info:
        // The dot above, a thick flat-capped stem, a short serif at its top left and a foot line
        // at its bottom.
        dot({0, -5.2}, 1.9);
        pen(3.0, Qt::FlatCap);
        p.drawLine(QPointF(0, -1.8), QPointF(0, 7));
        pen(1.6, Qt::FlatCap);
        p.drawLine(QPointF(-2.6, -1.8), QPointF(0.5, -1.8));
        p.drawLine(QPointF(-2.6, 6.6), QPointF(2.6, 6.6));
        break;
    case Glyph::Cover:
        pen(1.7);
        // A picture frame outlined with no brush, then a filled sun and a filled hill polygon
        // inside it.
        p.drawRoundedRect(QRectF(-6.5, -6.5, 13, 13), 1.5, 1.5);
        dot({2.6, -2.6}, 1.6);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({QPointF(-5.6, 5.6), QPointF(-1.8, 0.2), QPointF(0.9, 3.3), QPointF(2.8, 1.5), QPointF(5.6, 5.6)}));
        break;
    case Glyph::ListInfo:
        pen(1.9);
        for (double y : {-4.5, 0.0, 4.5})
            p.drawLine(QPointF(-7, y), QPointF(-0.5, y));
        dot({4.5, -4.8}, 1.6);
        pen(2.6, Qt::FlatCap);
        p.drawLine(QPointF(4.5, -1.8), QPointF(4.5, 6.2));
        break;
    case Glyph::Auto:
        pen(2.2);
        // An open peak with a crossbar across its lower part.
        p.drawPolyline(QPolygonF({QPointF(-5.8, 6.5), QPointF(0, -6.8), QPointF(5.8, 6.5)}));
        p.drawLine(QPointF(-3.1, 2.2), QPointF(3.1, 2.2));
        break;
    }
    p.restore();
}

// ---- backgrounds ------------------------------------------------------------

// A film reel, the program's emblem.
void drawEmblem(QPainter &p, QPointF c, double r, const QColor &ink)
{
    // The disc, five holes at 0.52 r with radius 0.2 r starting at the top, and a hub hole of 0.1
    // r; the holes reach 0.72 r and start at 0.32 r, so they overlap neither the rim nor the hub.
    QPainterPath reel;
    reel.addEllipse(c, r, r);
    for (int i = 0; i < 5; ++i) {
        const double a = -kPi / 2 + i * 2 * kPi / 5;
        reel.addEllipse(c + QPointF(std::cos(a), std::sin(a)) * r * 0.52, r * 0.2, r * 0.2);
    }
    reel.addEllipse(c, r * 0.1, r * 0.1);
    // Odd-even filling turns each hole into a cut-out; holes that overlapped one another would
    // fill in again where they met.
    reel.setFillRule(Qt::OddEvenFill);
    p.fillPath(reel, ink);
    // The film leaving the reel.
    QPainterPath film;
    // A straight band leaving tangent from the bottom of the reel to 1.9 r on its right; the wide
    // flat-capped pen gives it its thickness.
    film.moveTo(c + QPointF(0, r));
    film.lineTo(c + QPointF(r * 1.9, r));
    // The pen stays set on the caller's painter after this returns.
    p.setPen(QPen(ink, r * 0.34, Qt::SolidLine, Qt::FlatCap));
    p.drawPath(film);
}

QImage mainBackground()
{
    const QSize size = kMainSize;
    // The image is not filled first; the full-size gradient fill on the next lines is what paints
    // every pixel.
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(img.rect(), vertical(img.rect(), kBaseTop, kBaseBottom));

    // Header with the emblem and the program's name.
    const QRectF header(0, 0, size.width(), 46);
    // The 46-pixel header, then a faint sheen over its upper half, a dark line at y 46 and a light
    // line at y 47 that separate it from the base.
    p.fillRect(header, vertical(header, kHeaderTop, kHeaderBottom));
    QLinearGradient sheen(0, 0, size.width(), 0);
    sheen.setColorAt(0, QColor(255, 255, 255, 0));
    sheen.setColorAt(0.35, QColor(255, 255, 255, 14));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(QRectF(0, 0, size.width(), 23), sheen);
    p.fillRect(QRectF(0, 46, size.width(), 1), colour(0x2E3946));
    p.fillRect(QRectF(0, 47, size.width(), 1), QColor(255, 255, 255, 150));
    drawEmblem(p, QPointF(24, 20), 10.5, colour(0xE9EEF2, 235));
    // If the named family is not installed, Qt picks a substitute, so the name's look depends on
    // the machine that runs this.
    QFont font(QStringLiteral("Lato"));
    font.setPixelSize(21);
    font.setWeight(QFont::Light);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    p.setFont(font);
    p.setPen(colour(0xEEF2F5));
    // The point is the text baseline, so the name sits low in the 46-pixel header, beside the
    // emblem centred at (24, 20).
    p.drawText(QPointF(50, 30), QStringLiteral("Quillotheque"));

    // The card: one raised sheet behind the fields.
    const QPainterPath card = rounded(QRectF(3.5, 51.5, 654, 317), 6);
    // Shadow first, then fill, then border, so the border lies on top of the card's own edge and
    // the shadow shows only outside it.
    softShadow(p, size, card, QPointF(0, 1.5), 3, 60);
    p.fillPath(card, vertical(card.boundingRect(), kPanelTop, kPanelBottom));
    p.setPen(QPen(colour(kPanelBorder), 1));
    p.drawPath(card);
    p.setPen(QPen(QColor(255, 255, 255, 200), 1));
    // A one-pixel light line just inside the card's top edge gives it a lit rim.
    p.drawLine(QPointF(9, 52.5), QPointF(652, 52.5));

    // The side panel: view icons and cover, sunk into the card.
    const QPainterPath side = rounded(QRectF(434.5, 209.5, 221, 156), 5);
    // The inset sits inside the card, 434.5 to 655.5 across, and holds the icon column and the
    // cover.
    p.fillPath(side, colour(kInsetFill));
    p.setPen(QPen(colour(kInsetBorder), 1));
    p.drawPath(side);
    p.setPen(QPen(QColor(0, 0, 0, 18), 1));
    // A faint dark line under the inset's top edge reads as a sunken lip.
    p.drawLine(QPointF(439, 210.5), QPointF(651, 210.5));
    p.setPen(QPen(colour(kInsetBorder), 1));
    // Divider between the icon column (440 to 460) and the cover area.
    p.drawLine(QPointF(464.5, 214), QPointF(464.5, 361));

    // Groove of the card slider, the whole width of the slider.
    const QRectF groove(kSlider.left() + 0.5, kSlider.top() + 5.5, kSlider.width() - 1, 6);
    // Groove ends are rounded by half its 6-pixel height, and the gradient is darker at the top to
    // look sunk.
    const QPainterPath grooveShape = rounded(groove, 3);
    p.fillPath(grooveShape, vertical(groove, 0xC3CCD5, 0xD3DAE1));
    p.setPen(QPen(colour(0xAEB9C4), 1));
    p.drawPath(grooveShape);
    p.setPen(QPen(QColor(255, 255, 255, 170), 1));
    p.drawLine(QPointF(groove.left() + 3, groove.bottom() + 1), QPointF(groove.right() - 3, groove.bottom() + 1));

    // Status band along the bottom.
    const QRectF band(0, 443, size.width(), size.height() - 443);
    // The band covers y 443 to 469, 27 pixels, under a dark line at 443 and a light one at 444.
    p.fillRect(band, vertical(band, kBandFill, 0xD2D9E0));
    p.fillRect(QRectF(0, 443, size.width(), 1), colour(kBandLine));
    p.fillRect(QRectF(0, 444, size.width(), 1), QColor(255, 255, 255, 120));
    // The painter must end before addGrain writes pixels through scanLine.
    p.end();
    addGrain(img, 1.4f, 7);
    // The image is opaque everywhere, so dropping to RGB32 loses nothing and matches the 24-bit
    // BMP that bmp24 writes.
    return img.convertToFormat(QImage::Format_RGB32);
}

QImage otherBackground()
{
    const int w = kOtherSize.width(), h = kOtherSize.height();
    // Broad clouds: 10 × 8 cells over 640 × 512, 64 pixels per cell; the fine fibre below uses
    // 4-pixel cells.
    const std::vector<float> broad = periodicNoise(w, h, 10, 8, 11);
    const std::vector<float> fine = periodicNoise(w, h, 160, 128, 12);
    QImage img(kOtherSize, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // A quiet woven paper: two diagonal threads, soft clouds, fine fibre.
            const double weave = 0.8 * std::sin(2 * kPi * (x + y) / 8.0) + 0.6 * std::sin(2 * kPi * (x - y) / 8.0);
            // Weave spans ±1.4, clouds ±3 and fibre ±1.6, so each channel moves by at most about 6
            // levels around kOtherBase; the 8-pixel weave period divides 640 and 512, so the paper
            // tiles like the noise.
            const double d = weave + 3.0 * broad[size_t(y) * w + x] + 1.6 * fine[size_t(y) * w + x];
            auto shade = [d](int c, double k) { return std::clamp(int(std::lround(c + d * k)), 0, 255); };
            // Blue moves by 0.9 of the offset, red and green by all of it, tinting the variations
            // slightly warm.
            row[x] = qRgb(shade(qRed(kOtherBase), 1.0), shade(qGreen(kOtherBase), 1.0), shade(qBlue(kOtherBase), 0.9));
        }
    }
    return img;
}

// ---- buttons ----------------------------------------------------------------

struct ButtonPictures {
    // All three pictures come from one backdrop and one face shape, so they line up pixel for
    // pixel; writeButton saves them as base.bmp, base_lm.bmp and base2.bmp.
    QImage normal;
    QImage lightMap; // greyscale
    QImage pressed;
};

// The backdrop is the patch of background the button covers, which sets the size and lets the
// rounded corners blend with what surrounds them.
ButtonPictures buttonPictures(Glyph glyph, const QImage &backdrop)
{
    const QSize size = backdrop.size();
    // For an 81 × 33 backdrop the face spans x 1 to 80 and y 0.5 to 31, leaving the bottom rows
    // for the 1.2-pixel shadow offset; the glyph centre is (40.5, 15.75).
    const QRectF faceRect(1, 0.5, size.width() - 2, size.height() - 2.5);
    const QPainterPath face = rounded(faceRect, 6);
    const QPointF centre(size.width() / 2.0, faceRect.center().y());

    ButtonPictures out;
    {
        QImage img = backdrop.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        softShadow(p, size, face, QPointF(0, 1.2), 1, 90);
        p.fillPath(face, vertical(faceRect, kSlateTop, kSlateBottom));
        p.save();
        // Clipping to the top half limits the inner light rim to the upper edge, like light from
        // above.
        p.setClipRect(QRectF(0, 0, size.width(), size.height() / 2.0));
        p.setPen(QPen(QColor(255, 255, 255, 55), 1));
        p.drawPath(rounded(faceRect.adjusted(1, 1, -1, -1), 5));
        p.restore();
        p.setPen(QPen(colour(kSlateBorder), 1));
        p.drawPath(face);
        // A translucent dark copy one pixel lower, then the light glyph on top, gives an embossed
        // look.
        drawGlyph(p, glyph, centre + QPointF(0, 1), 1.0, QColor(0, 0, 0, 70));
        drawGlyph(p, glyph, centre, 1.0, colour(kGlyph));
        p.end();
        out.normal = img.convertToFormat(QImage::Format_RGB32);
    }
    {
        // Lit and disabled looks: the face gains or loses a little, the glyph a lot.
        const std::vector<float> faceCover = coverage(size, [&](QPainter &p) { p.fillPath(face, Qt::white); });
        // The glyph coverage is taken at the same centre as the light glyph of the normal picture,
        // not the shadow copy, so the lit area matches the visible glyph.
        const std::vector<float> glyphCover = coverage(size, [&](QPainter &p) { drawGlyph(p, glyph, centre, 1.0, Qt::white); });
        QImage map(size, QImage::Format_Grayscale8);
        for (int y = 0; y < size.height(); ++y) {
            uchar *row = map.scanLine(y);
            // The face's share falls from 38 at the top row to about 28.3 at row 32 of 33; for
            // example row 16 gets 38 − 10·16/33 ≈ 33.2.
            const float faceAmount = 38.0f - 10.0f * float(y) / size.height();
            for (int x = 0; x < size.width(); ++x) {
                const size_t i = size_t(y) * size.width() + x;
                // Inside the glyph both coverages are 1, so v is faceAmount + (110 − faceAmount) =
                // 110 on every row; plain face gives faceAmount, outside the face 0, and the clamp
                // only guards rounding.
                const float v = faceCover[i] * faceAmount + glyphCover[i] * (110.0f - faceAmount);
                row[x] = uchar(std::clamp(int(std::lround(v)), 0, 255));
            }
        }
        out.lightMap = map;
    }
    {
        QImage img = backdrop.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // The pressed face reverses the gradient, darker at the top, and has no drop shadow or
        // light rim.
        p.fillPath(face, vertical(faceRect, 0x42526A, 0x4F6176));
        p.save();
        p.setClipPath(face);
        // Inner shadows along the top 5 pixels and left 4 pixels, clipped to the face, make it
        // look pushed in.
        QLinearGradient inner(faceRect.topLeft(), faceRect.topLeft() + QPointF(0, 5));
        inner.setColorAt(0, QColor(0, 0, 0, 90));
        inner.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(faceRect, inner);
        QLinearGradient innerLeft(faceRect.topLeft(), faceRect.topLeft() + QPointF(4, 0));
        innerLeft.setColorAt(0, QColor(0, 0, 0, 60));
        innerLeft.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(faceRect, innerLeft);
        p.restore();
        p.setPen(QPen(colour(0x2A3541), 1));
        p.drawPath(face);
        // The glyph moves one pixel right and down and is a little dimmer, following the face as
        // it sinks.
        drawGlyph(p, glyph, centre + QPointF(1, 1), 1.0, colour(0xDCE3E9));
        p.end();
        out.pressed = img.convertToFormat(QImage::Format_RGB32);
    }
    return out;
}

// ---- small pictures ---------------------------------------------------------

QImage iconPicture(const Icon &icon, const QImage &backdrop)
{
    // A 21 × 21 backdrop with the tile drawn from 0.5 to 20.5, so its one-pixel border falls on
    // pixel centres.
    QImage img = backdrop.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF tile(0.5, 0.5, 20, 20);
    const QPainterPath shape = rounded(tile, 4);
    p.fillPath(shape, vertical(tile, 0x7A8DA1, 0x66788C));
    p.setPen(QPen(colour(0x52637A), 1));
    p.drawPath(shape);
    // At scale 0.74 the 16-pixel glyph box becomes about 12 pixels, leaving a margin inside the
    // tile.
    drawGlyph(p, icon.glyph, QPointF(10.5, 10.5), 0.74, colour(0xF2F5F8));
    // Available variants add an accent dot at the top right corner; otherwise they are identical
    // to the plain icon.
    if (icon.available) {
        p.setPen(QPen(colour(0x5A4620), 0.8));
        p.setBrush(colour(kAccent));
        p.drawEllipse(QPointF(16.2, 4.8), 2.6, 2.6);
    }
    p.end();
    return img.convertToFormat(QImage::Format_RGB32);
}

QPainterPath star(QPointF c, double outer, double inner)
{
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        // Ten points 36 degrees apart from the top, alternating outer and inner radius, give a
        // five-pointed star.
        const double a = -kPi / 2 + i * kPi / 5;
        const double r = i % 2 ? inner : outer;
        const QPointF pt = c + QPointF(std::cos(a), std::sin(a)) * r;
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

QImage ratingPicture(bool lit, const QImage &backdrop)
{
    QImage img = backdrop.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (double x : kStarCentres) {
        // Centred at y 10.8 with outer radius 9.2, each star spans y 1.6 to 20.0 of the 21-pixel
        // strip.
        const QPainterPath s = star(QPointF(x, 10.8), 9.2, 3.9);
        if (lit) {
            // The gradient is in strip coordinates, not per star, so all five lit stars share the
            // same shading.
            QLinearGradient g(0, 2, 0, 19);
            g.setColorAt(0, colour(0xF3C868));
            g.setColorAt(1, colour(0xD4952F));
            p.fillPath(s, g);
            p.setPen(QPen(colour(0xA7731F), 1));
        } else {
            p.fillPath(s, colour(0xE1E6EB));
            p.setPen(QPen(colour(0xA9B4BF), 1));
        }
        p.drawPath(s);
    }
    p.end();
    return img.convertToFormat(QImage::Format_RGB32);
}

QImage thumbPicture(const QImage &backdrop)
{
    // The backdrop comes from the groove, so the corners left outside the rounded body show groove
    // pixels.
    QImage img = backdrop.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(0, 0, kThumbSize.width(), kThumbSize.height());
    const QPainterPath shape = rounded(body, 4.5);
    p.fillPath(shape, vertical(body, 0x6B7F95, 0x4C5E72));
    p.setPen(QPen(colour(kSlateBorder), 1));
    // The border path is inset half a pixel with a smaller radius so its one-pixel stroke stays
    // inside the 15 × 17 canvas.
    p.drawPath(rounded(body.adjusted(0.5, 0.5, -0.5, -0.5), 4));
    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    p.drawLine(QPointF(4, 1.5), QPointF(11, 1.5));
    // Each grip is a light line with a dark one a pixel to its right: light at columns 5, 7 and 9,
    // dark at 6, 8 and 10.
    for (double x : {5.5, 7.5, 9.5}) {
        p.setPen(QPen(QColor(255, 255, 255, 120), 1));
        p.drawLine(QPointF(x, 5), QPointF(x, 12));
        p.setPen(QPen(QColor(0, 0, 0, 60), 1));
        p.drawLine(QPointF(x + 1, 5), QPointF(x + 1, 12));
    }
    p.end();
    return img.convertToFormat(QImage::Format_RGB32);
}

QImage noCoverPicture(const QImage &backdrop)
{
    QImage img = backdrop.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A 2.5-pixel margin keeps the dashed border and its antialiasing inside the 106 × 145
    // picture.
    const QRectF sheet(2.5, 2.5, kNoCoverSize.width() - 5, kNoCoverSize.height() - 5);
    const QPainterPath shape = rounded(sheet, 6);
    p.fillPath(shape, vertical(sheet, 0xF4F6F8, 0xE2E7EC));
    QPen dashed(colour(0xA6B2BE), 1.2);
    // QPen dash lengths are in units of the pen width, so at 1.2 this gives 4.8-pixel dashes and
    // 3.6-pixel gaps.
    dashed.setDashPattern({4, 3});
    p.setPen(dashed);
    p.drawPath(shape);
    // At scale 2.3 the cover glyph fills about 37 pixels, centred across the sheet at y 60.
    drawGlyph(p, Glyph::Cover, QPointF(sheet.center().x(), 60), 2.3, colour(0xAAB6C2));
    // A small tray with an arrow: drop a picture here.
    const QPointF tray(sheet.center().x(), 108);
    QPen ink(colour(0xB2BDC8), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(ink);
    p.setBrush(Qt::NoBrush);
    // An open tray from y 109 to 116 with an arrow from 99 down to 111 pointing into it.
    p.drawPolyline(QPolygonF({tray + QPointF(-11, 1), tray + QPointF(-11, 8), tray + QPointF(11, 8), tray + QPointF(11, 1)}));
    p.drawLine(tray + QPointF(0, -9), tray + QPointF(0, 3));
    p.drawPolyline(QPolygonF({tray + QPointF(-4.5, -1.5), tray + QPointF(0, 3), tray + QPointF(4.5, -1.5)}));
    p.end();
    return img.convertToFormat(QImage::Format_RGB32);
}

// ---- output -----------------------------------------------------------------

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // A failed open or a short write prints the path and returns false; the caller keeps going and
    // only the exit code reports it.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

QString tColor(QRgb rgb)
{
    // Colours are stored blue-green-red, blue in the high byte.
    const quint32 value = (quint32(qBlue(rgb)) << 16) | (quint32(qGreen(rgb)) << 8) | quint32(qRed(rgb));
    // For example 0x2E3A46 (red 2E, green 3A, blue 46) becomes $00463A2E: a dollar sign and eight
    // upper-case hex digits.
    return QLatin1Char('$') + QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

QByteArray skinIni()
{
    QString text;
    QTextStream s(&text);
    // Every line ends in CR LF, and blank lines between sections are written separately.
    auto section = [&](const char *name) { s << '[' << name << "]\r\n"; };
    auto key = [&](const QString &k, const QString &v) { s << k << '=' << v << "\r\n"; };
    section("Provides");
    key("Buttons", "YES");
    key("Windows", "YES");
    s << "\r\n";
    section("FormBackground");
    key("Main", "background_main.bmp");
    key("Others", "background_other.bmp");
    s << "\r\n";
    section("Texts");
    key("MainForm_normal", tColor(0x2E3A46));
    key("MainForm_hilighted", tColor(0x2A6A9C));
    key("MainForm_dimmed", tColor(0x95A1AD));
    key("MainForm_Bottom", tColor(0x4A5764));
    key("Others_normal", tColor(0x2E3A46));
    key("Others_hilighted", tColor(0x2A6A9C));
    s << "\r\n";
    section("MainForm");
    // The strip shows the Rating_empty picture up to the rating and the
    // Rating_full picture after it, so Rating_empty names the lit stars.
    key("Rating_empty", "rating_on.bmp");
    key("Rating_full", "rating_off.bmp");
    key("Scrollbar_thumb", "thumb.bmp");
    // One key per view icon, its value the file name that main writes for the same entry.
    for (const Icon &icon : kIcons)
        key(QString::fromLatin1(icon.key), QString::fromLatin1(icon.file) + ".bmp");
    key("icon_hilight", "50");
    s << "\r\n";
    section("Fields");
    key("Fields_text", tColor(0x1E2833));
    key("Fields_background", tColor(0xFBFCFD));
    key("Extras", tColor(0xF0F3F6));
    key("Fields_border", tColor(0x9AA8B6));
    key("Fields_DownArrow", tColor(0xDDE4EB));
    key("Use_bold_font", "0");
    s << "\r\n";
    section("SortForm");
    key("Sort", QString::fromLatin1(kSortOk.file) + ".bmp");
    key("Cancel", QString::fromLatin1(kSortCancel.file) + ".bmp");
    s << "\r\n";
    section("FindForm");
    key("Find", QString::fromLatin1(kFindOk.file) + ".bmp");
    key("Cancel", QString::fromLatin1(kFindCancel.file) + ".bmp");
    s << "\r\n";
    section("Buttons");
    key("Hilight", "40");
    // One section per main button with its own geometry; only the Normal picture is named, and
    // writeButton puts the light map and pressed picture beside it under the same base name.
    for (const MainButton &b : kMainButtons) {
        s << "\r\n";
        s << "[Button." << b.section << "]\r\n";
        key("Normal", QString::fromLatin1(b.file) + ".bmp");
        key("top", QString::number(kButtonTop));
        key("left", QString::number(b.left));
        key("width", QString::number(kButtonSize.width()));
        key("height", QString::number(kButtonSize.height()));
    }
    // The stream buffers its output, so it must flush before text is read.
    s.flush();
    // Every key and value written here is ASCII, so the Latin-1 conversion keeps the bytes as
    // written.
    return text.toLatin1();
}

bool writeButton(const QDir &dir, const char *file, const ButtonPictures &pictures)
{
    const QString base = dir.filePath(QString::fromLatin1(file));
    // && stops at the first failed write, so later pictures of the same button are then not
    // written.
    return writeFile(base + ".bmp", bmp24(pictures.normal)) && writeFile(base + "_lm.bmp", bmp8Grey(pictures.lightMap))
           && writeFile(base + "2.bmp", bmp24(pictures.pressed));
}

// The pieces where the main window shows them, with stand-in fields.
QImage preview(const QImage &background, const std::vector<ButtonPictures> &buttons, const std::vector<QImage> &icons,
               const QImage &ratingOn, const QImage &ratingOff, const QImage &thumb, const QImage &noCover)
{
    // Drawn on a copy of the main background with the pictures placed where the ini and the
    // geometry constants put them.
    QImage img = background.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    p.setFont(font);
    // A field is filled, then outlined on half-pixel coordinates so the one-pixel border is crisp,
    // in the Fields colours of the ini.
    auto field = [&](int x, int y, int w, int h = 21) {
        p.fillRect(QRect(x, y, w, h), colour(0xFBFCFD));
        p.setPen(colour(0x9AA8B6));
        p.drawRect(QRectF(x + 0.5, y + 0.5, w - 1, h - 1));
    };
    // y is the top of the row; the text baseline is 15 pixels lower, to sit inside a 21-pixel
    // field.
    auto label = [&](int x, int y, const char *text, QRgb ink = 0x2E3A46) {
        p.setPen(colour(ink));
        p.drawText(QPointF(x, y + 15), QString::fromLatin1(text));
    };
    label(8, 56, "Name:");
    field(96, 56, 177);
    field(320, 56, 209);
    label(8, 88, "Cast:");
    field(96, 88, 556);
    label(8, 120, "Country:");
    field(96, 120, 177);
    label(280, 120, "Year:");
    field(360, 120, 65);
    label(440, 120, "Format:");
    field(512, 120, 49);
    field(560, 120, 38);
    field(597, 120, 55);
    label(8, 152, "Genre:");
    field(96, 152, 177);
    label(280, 152, "Runtime:");
    field(360, 152, 65);
    label(440, 152, "Tape:", 0x2A6A9C);
    field(512, 152, 65);
    field(600, 152, 52);
    label(8, 184, "Audio:");
    field(96, 184, 177);
    label(280, 184, "Colour:");
    field(360, 184, 65);
    label(440, 184, "Ratio:");
    field(512, 184, 140);
    label(8, 216, "Director:");
    field(96, 216, 329);
    label(8, 248, "Script:");
    field(96, 248, 329);
    label(8, 280, "Plot");
    label(8, 296, "Comments", 0x95A1AD);
    label(8, 312, "Extras", 0x95A1AD);
    field(96, 280, 329, 49);
    label(8, 341, "Lent to:");
    field(96, 341, 329);
    // Rating 7: lit stars up to column 78.
    QImage strip = ratingOn.copy();
    // Columns 0 to 78 keep the lit stars and columns 79 onwards take the unlit ones, so the fourth
    // star, centred at 78.5, is lit on its left half only.
    for (int y = 0; y < strip.height(); ++y)
        for (int x = 79; x < strip.width(); ++x)
            strip.setPixel(x, y, ratingOff.pixel(x, y));
    p.drawImage(kRating.topLeft(), strip);
    // buttons holds only the main buttons, in kMainButtons order, so index i gives both the
    // position and the pictures.
    for (size_t i = 0; i < std::size(kMainButtons); ++i)
        p.drawImage(QPoint(kMainButtons[i].left, kButtonTop), buttons[i].normal);
    // previewIcons holds only the five plain icons in kIcons order, which is the order of these
    // tops.
    const int iconTops[] = {318, 293, 268, 242, 216};
    for (int i = 0; i < 5; ++i)
        p.drawImage(QPoint(kIconLeft, iconTops[i]), icons[size_t(i)]);
    p.drawImage(QPoint(kCoverCentre - kNoCoverSize.width() / 2, kCoverTop), noCover);
    // The thumb is shown 120 pixels into the slider, at its full height.
    p.drawImage(QPoint(kSlider.left() + 120, kSlider.top()), thumb);
    label(440, 424, "Card 12/40", 0x4A5764);
    label(8, 449, "/home/user/movies.qlt", 0x4A5764);
    label(440, 449, "Quillotheque 1.38", 0x4A5764);
    p.end();
    return img.convertToFormat(QImage::Format_RGB32);
}

} // namespace

int main(int argc, char **argv)
{
    // Uses the offscreen platform unless one is already chosen, so the tool can run without a
    // display while QPainter still draws text.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Exit code 2 means wrong arguments; 1 means a folder, GIF or write failure.
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: qlt_skingen <skin folder> [preview.png]\n");
        return 2;
    }
    QDir dir(args.at(1));
    // mkpath creates the folder and any missing parents, and succeeds if it already exists.
    if (!dir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(args.at(1)));
        return 1;
    }

    // Each write folds into ok, so one failure does not stop the others from being written.
    bool ok = true;
    const QImage main = mainBackground();
    const QImage other = otherBackground();
    ok &= writeFile(dir.filePath("background_main.bmp"), bmp24(main));
    ok &= writeFile(dir.filePath("background_other.bmp"), bmp24(other));

    std::vector<ButtonPictures> mainButtons;
    for (const MainButton &b : kMainButtons) {
        // Each button's backdrop is the background patch under its own position, so its corners
        // blend with the window around it.
        mainButtons.push_back(buttonPictures(b.glyph, main.copy(QRect(QPoint(b.left, kButtonTop), kButtonSize))));
        ok &= writeButton(dir, b.file, mainButtons.back());
    }
    // The sort and search windows draw the other background under their buttons.
    const QImage plain = other.copy(QRect(QPoint(0, 0), kButtonSize));
    // All four window buttons share one backdrop taken from the top-left corner of the other
    // background.
    for (const WindowButton &b : {kSortOk, kSortCancel, kFindOk, kFindCancel})
        ok &= writeButton(dir, b.file, buttonPictures(b.glyph, plain));

    std::vector<QImage> previewIcons;
    for (const Icon &icon : kIcons) {
        // The icon backdrop is the 21 × 21 patch at the icon's place in the column.
        const QImage picture = iconPicture(icon, main.copy(QRect(kIconLeft, icon.top, 21, 21)));
        // Only plain icons go to the preview, as it shows the column with no accent dots.
        if (!icon.available)
            previewIcons.push_back(picture);
        ok &= writeFile(dir.filePath(QString::fromLatin1(icon.file) + ".bmp"), bmp24(picture));
    }

    // Both strips read the same patch, so the two pictures agree on every pixel outside the stars.
    const QImage ratingOn = ratingPicture(true, main.copy(kRating));
    const QImage ratingOff = ratingPicture(false, main.copy(kRating));
    ok &= writeFile(dir.filePath("rating_on.bmp"), bmp24(ratingOn));
    ok &= writeFile(dir.filePath("rating_off.bmp"), bmp24(ratingOff));

    // The backdrop comes from 200 pixels into the slider, well clear of the groove's rounded ends.
    const QImage thumb = thumbPicture(main.copy(QRect(QPoint(kSlider.left() + 200, kSlider.top()), kThumbSize)));
    ok &= writeFile(dir.filePath("thumb.bmp"), bmp24(thumb));

    const QImage noCover = noCoverPicture(main.copy(QRect(QPoint(kCoverCentre - kNoCoverSize.width() / 2, kCoverTop), kNoCoverSize)));
    // The empty cover is reduced to at most 256 colours first, since the GIF holds one indexed
    // colour per pixel.
    const QImage indexed = quantize(noCover, medianCutPalette(noCover));
    const QByteArray gifBytes = gif(indexed);
    // Read the GIF back: it must give exactly the colours written.
    QImage check;
    // Comparing as RGB32 compares the colours themselves, not the palette order or image format.
    if (!check.loadFromData(gifBytes, "GIF")
        || check.convertToFormat(QImage::Format_RGB32) != indexed.convertToFormat(QImage::Format_RGB32)) {
        std::fprintf(stderr, "the GIF does not read back as written\n");
        // A failed check ends the run here, before no_cover.gif and skin.ini are written.
        return 1;
    }
    ok &= writeFile(dir.filePath("no_cover.gif"), gifBytes);

    ok &= writeFile(dir.filePath("skin.ini"), skinIni());

    // The preview uses the quantised cover, so it shows the colours the GIF actually holds.
    if (args.size() > 2) {
        const QImage shot = preview(main, mainButtons, previewIcons, ratingOn, ratingOff, thumb, indexed.convertToFormat(QImage::Format_RGB32));
        ok &= shot.save(args.at(2));
    }
    // Returns 0 only if every write, and the preview if asked for, succeeded.
    return ok ? 0 : 1;
}
