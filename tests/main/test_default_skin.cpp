// The default skin that ships with the program: every picture its skin.ini
// names is there, in the form and size the windows rely on.
#include "main/VelaButton.h"

#include "support/scripted_interaction.h"
#include "support/test_home.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using Ini = QMap<QString, QMap<QString, QString>>;

// Section and key names as written; the file holds each once.
Ini readIni(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray bytes = f.readAll();
    Ini ini;
    QString section;
    for (const QByteArray &raw : bytes.split('\n')) {
        EXPECT_TRUE(raw.isEmpty() || raw.endsWith('\r')) << "lines end in CR LF";
        const QString line = QString::fromLatin1(raw).trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']'))
            section = line.mid(1, line.size() - 2);
        else if (const qsizetype eq = line.indexOf(u'='); eq > 0)
            ini[section][line.left(eq)] = line.mid(eq + 1);
    }
    return ini;
}

const QString kSkin = QStringLiteral("skins/default/");

QImage picture(const QString &name)
{
    const QString path = qlt::test::homeFile(kSkin + name);
    EXPECT_TRUE(QFileInfo(path).isFile()) << name.toStdString();
    QImage image(path);
    EXPECT_FALSE(image.isNull()) << name.toStdString();
    return image;
}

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
    const Ini ini = readIni(qlt::test::homeFile(kSkin + "skin.ini"));
    EXPECT_EQ(ini["Provides"]["Buttons"], "YES");
    EXPECT_EQ(ini["Provides"]["Windows"], "YES");

    const QImage main = picture(ini["FormBackground"]["Main"]);
    EXPECT_GE(main.width(), 661);
    EXPECT_GE(main.height(), 470);
    const QImage other = picture(ini["FormBackground"]["Others"]);
    EXPECT_GE(other.width(), 465) << "covers the dialogs that draw it once, untiled";
    EXPECT_GE(other.height(), 365);

    struct Sized {
        QString section, key;
        QSize size;
    };
    const std::vector<Sized> sized = {
        {"MainForm", "Rating_empty", {113, 21}}, {"MainForm", "Rating_full", {113, 21}},
        {"MainForm", "auto_icon", {21, 21}},     {"MainForm", "cover_icon", {21, 21}},
        {"MainForm", "info_icon", {21, 21}},     {"MainForm", "list_icon", {21, 21}},
        {"MainForm", "cover_available_icon", {21, 21}}, {"MainForm", "info_available_icon", {21, 21}},
        {"MainForm", "list&info_icon", {21, 21}},
    };
    for (const Sized &s : sized) {
        const QString name = ini[s.section][s.key];
        ASSERT_FALSE(name.isEmpty()) << s.key.toStdString();
        EXPECT_EQ(picture(name).size(), s.size) << s.key.toStdString();
        EXPECT_EQ(bmpBits(name), 24) << s.key.toStdString();
    }
    EXPECT_EQ(picture(ini["MainForm"]["Scrollbar_thumb"]).height(), 17) << "as high as the slider";
    EXPECT_EQ(picture("no_cover.gif").height(), 145);
    EXPECT_LE(picture("no_cover.gif").width(), 185);

    // Colours are whole numbers, plain or "$" hexadecimal.
    for (const QString &section : {QStringLiteral("Texts"), QStringLiteral("Fields")})
        for (auto it = ini[section].cbegin(); it != ini[section].cend(); ++it) {
            bool ok = false;
            const QString v = it.value();
            if (v.startsWith(u'$'))
                v.mid(1).toUInt(&ok, 16);
            else
                v.toUInt(&ok);
            EXPECT_TRUE(ok) << it.key().toStdString() << "=" << v.toStdString();
        }
}

TEST(DefaultSkin, ButtonsCarryLightMapsAndPressedPictures)
{
    const Ini ini = readIni(qlt::test::homeFile(kSkin + "skin.ini"));
    QStringList buttons;
    for (const char *prefix : {"List", "find", "sort", "del", "new", "prev", "next"}) {
        const auto &section = ini[QStringLiteral("Button.") + prefix];
        ASSERT_FALSE(section["Normal"].isEmpty()) << prefix;
        EXPECT_EQ(section["top"], "376") << prefix;
        buttons << section["Normal"];
    }
    buttons << ini["SortForm"]["Sort"] << ini["SortForm"]["Cancel"] << ini["FindForm"]["Find"] << ini["FindForm"]["Cancel"];

    for (const QString &name : buttons) {
        TVelaButton button;
        button.setHilightAmount(40);
        button.LoadFromFile(qlt::test::homeFile(kSkin + name));
        EXPECT_EQ(bmpBits(name), 24) << name.toStdString();
        ASSERT_FALSE(button.LightMapPath().isEmpty()) << name.toStdString();
        ASSERT_FALSE(button.PressedImagePath().isEmpty()) << name.toStdString();
        const QString base = name.left(name.size() - 4);
        EXPECT_EQ(bmpBits(base + "_lm.bmp"), 8) << "light maps are 256-colour greyscale";
        EXPECT_EQ(picture(base + "_lm.bmp").size(), button.Bitmap().size()) << name.toStdString();
        EXPECT_EQ(picture(base + "2.bmp").size(), button.Bitmap().size()) << name.toStdString();
        EXPECT_EQ(button.size(), button.Bitmap().size());
        button.setEnabled(false); // computes the disabled look with the map
    }
    EXPECT_EQ(qlt::test::scripted().count(qlt::test::Shown::Plain), 0) << "no light map is rejected";
}

TEST(DefaultSkin, OtherBackgroundTilesWithoutSeams)
{
    const Ini ini = readIni(qlt::test::homeFile(kSkin + "skin.ini"));
    const QImage other = picture(ini["FormBackground"]["Others"]).convertToFormat(QImage::Format_RGB32);
    auto step = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    };
    const int w = other.width(), h = other.height();
    double inside = 0, acrossX = 0, acrossY = 0;
    for (int y = 0; y < h; ++y) {
        acrossX += step(other.pixel(w - 1, y), other.pixel(0, y));
        inside += step(other.pixel(w / 2, y), other.pixel(w / 2 + 1, y));
    }
    for (int x = 0; x < w; ++x)
        acrossY += step(other.pixel(x, h - 1), other.pixel(x, 0));
    // Where the picture meets its next copy, neighbours differ no more than inside it.
    EXPECT_LE(acrossX / h, inside / h * 1.5 + 1);
    EXPECT_LE(acrossY / w, inside / h * 1.5 + 1);
}
