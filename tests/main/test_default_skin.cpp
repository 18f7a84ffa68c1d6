// The default skin that ships with the program: every picture its skin.ini
// names is there, in the form and size the windows rely on.
#include "core/ini_file.h"
#include "main/VelaButton.h"

#include "support/scripted_interaction.h"
#include "support/test_home.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Skin folder under the test home; every path read below is joined to it.
const QString kSkin = QStringLiteral("skins/default/");

TIniFile skinIni()
{
    return TIniFile(qlt::test::homeFile(kSkin + "skin.ini"));
}

// Records a failure naming the file when it is missing or cannot be decoded. The checks are
// EXPECTs, so the test goes on with a null image instead of stopping.
QImage picture(const QString &name)
{
    const QString path = qlt::test::homeFile(kSkin + name);
    EXPECT_TRUE(QFileInfo(path).isFile()) << name.toStdString();
    QImage image(path);
    EXPECT_FALSE(image.isNull()) << name.toStdString();
    return image;
}

// Reads the bits-per-pixel field of a BMP header, which is bytes 28 and 29 read little-endian. It
// returns 0 when the file won't open, is shorter than 30 bytes or doesn't start with BM, so a
// wrong format fails the comparisons rather than crashing.
int bmpBits(const QString &name)
{
    QFile f(qlt::test::homeFile(kSkin + name));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray head = f.read(30);
    return head.startsWith("BM") && head.size() == 30 ? uchar(head[28]) | (uchar(head[29]) << 8) : 0;
}

} // namespace

TEST(DefaultSkin, NamesEveryPictureInItsForm)
{
    const QByteArray bytes = qlt::test::readHomeFile(kSkin + "skin.ini");
    ASSERT_FALSE(bytes.isEmpty());
    // The two counts match only if no bare LF exists, since every LF would then belong to a CR LF
    // pair.
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n")) << "lines end in CR LF";
    const TIniFile ini = skinIni();
    EXPECT_EQ(ini.ReadString("Provides", "Buttons", "NO"), "YES");
    EXPECT_EQ(ini.ReadString("Provides", "Windows", "NO"), "YES");

    // The main background must cover at least 661 by 470, the same area the button places are
    // checked against in the next test.
    const QImage main = picture(ini.ReadString("FormBackground", "Main", ""));
    EXPECT_GE(main.width(), 661);
    EXPECT_GE(main.height(), 470);
    const QImage other = picture(ini.ReadString("FormBackground", "Others", ""));
    EXPECT_GE(other.width(), 465) << "covers the dialogs that draw it once, untiled";
    EXPECT_GE(other.height(), 365);

    struct Sized {
        QString section, key;
        QSize size;
    };
    // Each entry names an ini key and the exact size its picture must have; the loop also requires
    // each of them to be a 24-bit BMP.
    const std::vector<Sized> sized = {
        {"MainForm", "Rating_empty", {113, 21}}, {"MainForm", "Rating_full", {113, 21}},
        {"MainForm", "auto_icon", {21, 21}},     {"MainForm", "cover_icon", {21, 21}},
        {"MainForm", "info_icon", {21, 21}},     {"MainForm", "list_icon", {21, 21}},
        {"MainForm", "cover_available_icon", {21, 21}}, {"MainForm", "info_available_icon", {21, 21}},
        {"MainForm", "list&info_icon", {21, 21}},
    };
    for (const Sized &s : sized) {
        const QString name = ini.ReadString(s.section, s.key, "");
        ASSERT_FALSE(name.isEmpty()) << s.key.toStdString();
        EXPECT_EQ(picture(name).size(), s.size) << s.key.toStdString();
        EXPECT_EQ(bmpBits(name), 24) << s.key.toStdString();
    }
    // Read from the skin's own key, the thumb picture must be exactly 17 pixels high.
    EXPECT_EQ(picture(ini.ReadString("MainForm", "Scrollbar_thumb", "")).height(), 17) << "as high as the slider";
    EXPECT_EQ(picture("no_cover.gif").height(), 145);
    EXPECT_LE(picture("no_cover.gif").width(), 185);

    // Every colour is given, and the skin is not the built-in defaults.
    for (const char *key : {"MainForm_normal", "MainForm_hilighted", "MainForm_dimmed", "MainForm_Bottom", "Others_normal", "Others_hilighted"})
        EXPECT_NE(ini.ReadInteger("Texts", key, -1), -1) << key;
    for (const char *key : {"Fields_text", "Fields_background", "Extras", "Fields_border", "Fields_DownArrow"})
        EXPECT_NE(ini.ReadInteger("Fields", key, -1), -1) << key;
    // Normal and highlighted text must differ, or highlighting would not show.
    EXPECT_NE(ini.ReadInteger("Texts", "MainForm_normal", 0), ini.ReadInteger("Texts", "MainForm_hilighted", 0));
    // This 40 is the same amount the next test passes to setHilightAmount when it loads each
    // button.
    EXPECT_EQ(ini.ReadInteger("Buttons", "Hilight", 0), 40);
    EXPECT_EQ(ini.ReadInteger("MainForm", "icon_hilight", 0), 50);
}

TEST(DefaultSkin, ButtonsCarryLightMapsAndPressedPictures)
{
    const TIniFile ini = skinIni();
    QStringList buttons;
    QList<QRect> places;
    // Each main-form button's place is read with defaults of left 0, top 376, width 81 and height
    // 33. It must sit on row 376, lie inside the 661 by 470 background, and not overlap any button
    // read before it.
    for (const char *prefix : {"List", "find", "sort", "del", "new", "prev", "next"}) {
        const QString section = QStringLiteral("Button.") + prefix;
        const QString normal = ini.ReadString(section, "Normal", "");
        ASSERT_FALSE(normal.isEmpty()) << prefix;
        // A Hilight key here fails the test, because lit looks must come from the light map files.
        EXPECT_FALSE(ini.ValueExists(section, "Hilight")) << prefix << ": lit looks come from the light maps";
        const QRect place(ini.ReadInteger(section, "left", 0), ini.ReadInteger(section, "top", 376),
                          ini.ReadInteger(section, "width", 81), ini.ReadInteger(section, "height", 33));
        EXPECT_EQ(place.top(), 376) << prefix;
        EXPECT_TRUE(QRect(0, 0, 661, 470).contains(place)) << prefix;
        for (const QRect &other : places)
            EXPECT_FALSE(other.intersects(place)) << prefix << " overlaps another button";
        places << place;
        buttons << normal;
    }
    // The sort and find dialog buttons join only the picture checks below, not the place checks.
    buttons << ini.ReadString("SortForm", "Sort", "") << ini.ReadString("SortForm", "Cancel", "")
            << ini.ReadString("FindForm", "Find", "") << ini.ReadString("FindForm", "Cancel", "");

    // Each picture is loaded into a real button with the skin's highlight amount of 40. Loading
    // must find both a light map and a pressed picture for it.
    for (const QString &name : buttons) {
        TVelaButton button;
        button.setHilightAmount(40);
        button.LoadFromFile(qlt::test::homeFile(kSkin + name));
        EXPECT_EQ(bmpBits(name), 24) << name.toStdString();
        ASSERT_FALSE(button.LightMapPath().isEmpty()) << name.toStdString();
        ASSERT_FALSE(button.PressedImagePath().isEmpty()) << name.toStdString();
        // Drops a four-character extension, so "a.bmp" gives "a", whose light map is "a_lm.bmp"
        // and whose pressed picture is "a2.bmp".
        const QString base = name.left(name.size() - 4);
        EXPECT_EQ(bmpBits(base + "_lm.bmp"), 8) << "light maps are 256-colour greyscale";
        EXPECT_EQ(picture(base + "_lm.bmp").size(), button.Bitmap().size()) << name.toStdString();
        EXPECT_EQ(picture(base + "2.bmp").size(), button.Bitmap().size()) << name.toStdString();
        EXPECT_EQ(button.size(), button.Bitmap().size());
        button.setEnabled(false); // computes the disabled look with the map
    }
    // Counts the plain messages the scripted interaction saw across all the loads and disabled
    // looks; the test reads zero as no light map having been rejected.
    EXPECT_EQ(qlt::test::scripted().count(qlt::test::Shown::Plain), 0) << "no light map is rejected";
}

TEST(DefaultSkin, OtherBackgroundTilesWithoutSeams)
{
    // Converted to RGB32 so that pixel() gives directly comparable colours whatever the file's own
    // format.
    const QImage other = picture(skinIni().ReadString("FormBackground", "Others", "")).convertToFormat(QImage::Format_RGB32);
    // Sum of the absolute red, green and blue differences, from 0 for equal pixels up to 765.
    auto step = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    };
    const int w = other.width(), h = other.height();
    // inside sums steps between the two middle columns; acrossX sums steps from the right edge to
    // the left edge, where copies meet side by side; acrossY sums steps from the bottom row to the
    // top row.
    double inside = 0, acrossX = 0, acrossY = 0;
    for (int y = 0; y < h; ++y) {
        acrossX += step(other.pixel(w - 1, y), other.pixel(0, y));
        inside += step(other.pixel(w / 2, y), other.pixel(w / 2 + 1, y));
    }
    for (int x = 0; x < w; ++x)
        acrossY += step(other.pixel(x, h - 1), other.pixel(x, 0));
    // Where the picture meets its next copy, neighbours differ no more than inside it.
    EXPECT_LE(acrossX / h, inside / h * 1.5 + 1);
    // Both seams are held to the one inside average taken down the rows. For example, an inside
    // average of 10 lets a seam average up to 16.
    EXPECT_LE(acrossY / w, inside / h * 1.5 + 1);
}
