/*
 * Builds skin folders under the test home for tests that load skins. tee_skin writes a skin.ini
 * that names the backgrounds, the main form's bitmaps, the sort and find buttons and seven push
 * buttons, then writes each named file as a small solid BMP through kirjoita_kuva.
 * varmista_oletusskin calls tee_skin for "default" only when no skin.ini exists there yet, so a
 * folder already in place is left alone.
 */
#pragma once
// Skin folders made by the tests: every file a skin names, small bitmaps.
#include "support/test_home.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QStringList>
#include <gtest/gtest.h>

namespace qlt::test {

inline const char *const kButtons[] = {"List", "find", "sort", "del", "new", "prev", "next"};

inline void kirjoita_kuva(const QString &relative, QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB888);
    image.fill(colour);
    QDir().mkpath(QFileInfo(qlt::test::homeFile(relative)).absolutePath());
    ASSERT_TRUE(image.save(qlt::test::homeFile(relative), "BMP"));
}

// A complete skin folder; `extra` is appended to skin.ini, `skip` names a file not written.
inline void tee_skin(const QString &name, const QByteArray &extra = {}, const QString &skip = {})
{
    // Removes any earlier folder of that name, so no file of a previous skin survives into this
    // one.
    QDir(qlt::test::homeFile("skins/" + name)).removeRecursively();
    QByteArray ini = "[Provides]\r\nButtons=YES\r\nWindows=YES\r\n"
                     "[FormBackground]\r\nMain=main_bg.bmp\r\nOthers=others_bg.bmp\r\n"
                     "[MainForm]\r\nScrollbar_thumb=thumb.bmp\r\nRating_empty=r0.bmp\r\nRating_full=r1.bmp\r\n"
                     "auto_icon=i1.bmp\r\ncover_icon=i2.bmp\r\ninfo_icon=i3.bmp\r\nlist_icon=i4.bmp\r\n"
                     "cover_available_icon=i5.bmp\r\ninfo_available_icon=i6.bmp\r\nlist&info_icon=i7.bmp\r\n"
                     "[SortForm]\r\nSort=s1.bmp\r\nCancel=s2.bmp\r\n[FindForm]\r\nFind=f1.bmp\r\nCancel=f2.bmp\r\n";
    QStringList files = {"main_bg.bmp", "others_bg.bmp", "thumb.bmp", "r0.bmp", "r1.bmp", "s1.bmp", "s2.bmp", "f1.bmp", "f2.bmp"};
    for (int i = 1; i <= 7; ++i)
        files << QStringLiteral("i%1.bmp").arg(i);
    // left starts at 8 and grows by 90 for each button: List 8, find 98, sort 188, del 278, new
    // 368, prev 458, next 548; every button except next also gets top=380.
    int left = 8;
    for (const char *b : kButtons) {
        ini += QByteArray("[Button.") + b + "]\r\nNormal=" + b + ".bmp\r\nleft=" + QByteArray::number(left) + "\r\n";
        if (QByteArray(b) != "next")
            ini += "top=380\r\n";
        files << QString::fromLatin1(b) + ".bmp";
        left += 90;
    }
    ini += extra;
    qlt::test::writeHomeFile("skins/" + name + "/skin.ini", ini);
    // A file named by skip is not written, although skin.ini still names it; the main background
    // is 661 by 470, and every other bitmap is 20 by 10.
    for (const QString &f : files)
        if (f != skip)
            kirjoita_kuva("skins/" + name + "/" + f, f == "main_bg.bmp" ? QSize(661, 470) : QSize(20, 10), QColor(100, 120, 140));
}


// The default skin, unless the program folder ships a complete one.
inline void varmista_oletusskin()
{
    if (!QFileInfo::exists(homeFile("skins/default/skin.ini")))
        tee_skin("default");
}

} // namespace qlt::test
