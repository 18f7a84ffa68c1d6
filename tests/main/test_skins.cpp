/*
 * Tests how the main form loads its look from a skin directory. lataa_ulkoasu reads the skin's ini
 * and pictures into the settings (TAsetukset), widget palettes and style sheets, the buttons and
 * the taustakuva and taustakuva_muut images. Messages go through the scripted() stub, so any
 * answer must be queued before the load, and shown() records every message for checking. Each
 * SkinTest starts from a freshly written default skin that is named for both windows and buttons,
 * and each test changes only what it exercises. The free tests cover the byte rules for
 * brightening and dimming, plain-name checks, the list of offered skins, background dimming and
 * the reload triggers.
 */
#include "main_form_fixture.h"

#include "main/TVelaScrollUnit.h"
#include "main/VelaButton.h"
#include "main/ulkoasu.h"
#include "skin_fixture.h"
#include "support/test_home.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using qlt::test::MainFormTest;
using qlt::test::scripted;

using qlt::test::kirjoita_kuva;
using qlt::test::tee_skin;

namespace {

// The fixture gives every test a valid starting skin, so a missing picture or a bad name is always
// the one the test itself creates.
class SkinTest : public MainFormTest {
protected:
    void SetUp() override
    {
        // The base fixture must be set up first: it provides the form and the test home that
        // tee_skin writes into.
        MainFormTest::SetUp();
        tee_skin("default");
        asetukset_form().skin_dir.set("default");
        asetukset_form().button_dir.set("default");
        // Dimming is off, so the background stays exactly as loaded unless a test turns dimming
        // on.
        asetukset_form().himmenna_taustakuva.set(false);
    }
};

} // namespace

TEST_F(SkinTest, ColoursAndDefaultsOfTheWindowSkinAreApplied)
{
    // The ini uses CRLF lines, mixed-case keys, a padded value and a quoted decimal value, so that
    // one load exercises every parsing rule the expectations below name.
    tee_skin("t_window",
             "[Texts]\r\nMainForm_normal=$0000FF\r\nmainform_BOTTOM= 255 \r\n"
             "[Fields]\r\nFields_text=$00FF00\r\nFields_background=\"16777215\"\r\nExtras=$111111\r\nUse_bold_font=1\r\n");
    asetukset_form().skin_dir.set("t_window");
    form->lataa_ulkoasu();
    // An empty message list means every picture the skin needs was found.
    EXPECT_TRUE(scripted().shown().empty());

    const TAsetukset &a = asetukset_form().asetukset;
    EXPECT_EQ(a.MainForm_normal, QColor(255, 0, 0)) << "colours are stored blue-green-red";
    EXPECT_EQ(a.MainForm_Bottom, QColor(255, 0, 0)) << "keys ignore case and values are trimmed";
    // Keys the skin does not set keep their defaults, for example the highlighted and dimmed
    // main-form colours.
    EXPECT_EQ(a.MainForm_hilighted, QColor(255, 255, 0));
    EXPECT_EQ(a.MainForm_dimmed, QColor(0xEE, 0xEE, 0));
    EXPECT_EQ(a.Fields_text, QColor(0, 255, 0));
    EXPECT_EQ(a.Fields_background, QColor(255, 255, 255)) << "quotes are removed";
    // This default is given in packed form and converted by tcolor_vari, which is the same packed
    // form the skin values use.
    EXPECT_EQ(a.Fields_DownArrow, tcolor_vari(0xC5D6D9));
    // Non-colour defaults are checked too: a picture name, a highlight amount and an icon loaded
    // from the default pictures.
    EXPECT_EQ(a.Rating_empty, QStringLiteral("r0.bmp"));
    EXPECT_EQ(a.icon_hilight, 50);
    EXPECT_FALSE(a.list_info_icon.isNull());

    EXPECT_EQ(form->Nimi->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(form->tiedosto->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_TRUE(form->lihavoitu());
    EXPECT_TRUE(form->nimi_kentta->styleSheet().contains("#00ff00"));
    EXPECT_TRUE(form->nimi_kentta->styleSheet().contains("bold"));
    EXPECT_FALSE(form->Extra_info->styleSheet().contains("bold")) << "the extras info field is skinned apart";
    // Extras 0x111111: no pressed colour (0x111111 - 0x222222 <= 0), focus 0x333333.
    EXPECT_FALSE(form->Extra[0]->styleSheet().contains(":pressed"));
    EXPECT_TRUE(form->Extra[0]->styleSheet().contains("#333333"));
    // All skins written by the fixture share this background size, so this check shows that the
    // skin's background picture was loaded.
    EXPECT_EQ(taustakuva.size(), QSize(661, 470));
    EXPECT_FALSE(taustakuva_muut.isNull());
    // The scroll thumb takes its size from the skin's thumb picture.
    EXPECT_EQ(form->VelaScroll->Thumb().size(), QSize(20, 10));
}

// The order bold, plain, bold, default covers each transition: bold turned off, bold turned back
// on, and bold dropped again when moving to the default skin, which is expected to be plain.
TEST_F(SkinTest, FieldsAndCombosLeaveTheBoldFontWithTheSkinThatHadIt)
{
    tee_skin("t_bold", "[Fields]\r\nUse_bold_font=1\r\n");
    tee_skin("t_plain", "[Fields]\r\nUse_bold_font=0\r\n");
    // The form is shown so that style sheets and fonts are applied to visible widgets;
    // processEvents then lets the pending changes take effect before the fonts are read.
    form->show();
    for (const char *skin : {"t_bold", "t_plain", "t_bold", "default"}) {
        SCOPED_TRACE(skin);
        asetukset_form().skin_dir.set(skin);
        form->lataa_ulkoasu();
        QApplication::processEvents();
        const bool lihava = QByteArray(skin) == "t_bold";
        EXPECT_EQ(form->nimi_kentta->font().bold(), lihava);
        // Each combo's line edit is checked apart from the combo itself, because its font is
        // checked separately from the combo's.
        for (QComboBox *c : {form->formaatti_kentta, form->maa_kentta}) {
            EXPECT_EQ(c->font().bold(), lihava) << c->objectName().toStdString();
            EXPECT_EQ(c->lineEdit()->font().bold(), lihava) << c->objectName().toStdString();
        }
    }
}

TEST_F(SkinTest, ButtonsTakeImagesAndPlacesFromTheButtonSkin)
{
    // Hilight in the [Buttons] section sets the highlight amount for every button, which is
    // checked as 25 on each one.
    tee_skin("t_buttons", "[Buttons]\r\nHilight=25\r\n");
    kirjoita_kuva("skins/t_buttons/prev_lit.bmp", {20, 10}, Qt::white);
    // tee_skin writes one section per button; inserting a key right after a section header relies
    // on those headers ending in CRLF.
    QByteArray ini = qlt::test::readHomeFile("skins/t_buttons/skin.ini");
    ini.replace("[Button.prev]\r\n", "[Button.prev]\r\nHilight=prev_lit.bmp\r\n");
    // The List button names a lit image that does not exist; the load must ignore it without
    // showing a message.
    ini.replace("[Button.List]\r\n", "[Button.List]\r\nHilight=missing.bmp\r\n");
    qlt::test::writeHomeFile("skins/t_buttons/skin.ini", ini);
    // List.bmp is overwritten with a 30×12 picture of one colour, so both the picture and the
    // geometry can be traced back to this file.
    kirjoita_kuva("skins/t_buttons/List.bmp", {30, 12}, QColor(1, 2, 3));
    // With fading off, every button must report UseFading false.
    asetukset_form().Fade_buttons.set(false);
    asetukset_form().button_dir.set("t_buttons");
    form->lataa_ulkoasu();
    // If a message was shown, its text is printed to explain the failure.
    ASSERT_TRUE(scripted().shown().empty()) << scripted().shown()[0].text.toStdString();
    for (TVelaButton *b : form->napit()) {
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_FALSE(b->Bitmap().isNull());
        EXPECT_EQ(b->HilightBitmap().isNull(), b != form->prev_button) << "only an existing lit image is taken";
        EXPECT_EQ(b->HilightAmount(), 25);
        EXPECT_FALSE(b->UseFading());
    }
    EXPECT_EQ(QColor(form->List_button->Bitmap().pixel(0, 0)), QColor(1, 2, 3));
    // The size follows the image; the place comes from the section.
    EXPECT_EQ(form->List_button->geometry(), QRect(8, 380, 30, 12));
    EXPECT_EQ(form->next_button->geometry(), QRect(548, 376, 20, 10)) << "a section without top goes to 376";
}

TEST_F(SkinTest, AMissingOrUnsafeSkinFallsBackToTheDefault)
{
    // Each name is one way to be invalid: a directory that does not exist, an empty name, a
    // parent-relative path and a backslash separator.
    const QString names[] = {"no_such_skin", "", "../default", "def\\ault"};
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        // The stub is cleared on each pass, so exactly one error is expected per load.
        scripted().reset();
        asetukset_form().skin_dir.set(name);
        form->lataa_ulkoasu();
        ASSERT_EQ(scripted().shown().size(), 1u);
        EXPECT_EQ(scripted().shown()[0].text,
                  QStringLiteral("ERROR: Invalid skin setting, using default skin. Fix by going to preferences and saving!"));
        // Both the window skin and the button skin are reset, even though only the window skin
        // name was bad.
        EXPECT_EQ(asetukset_form().skin_dir.value(), QStringLiteral("default"));
        EXPECT_EQ(asetukset_form().button_dir.value(), QStringLiteral("default"));
        EXPECT_EQ(taustakuva.size(), QSize(661, 470));
    }
}

// A skin that lacks pictures, or has unreadable ones, as the first skin of
// the run: there is no earlier look to keep, and still every control gets a
// picture, from the default skin where this one has none. The pictures are
// named in one question, whose No keeps the skin.
TEST_F(SkinTest, PicturesASkinLacksComeFromTheDefaultSkinAndAreNamedOnce)
{
    // The default skin's del and thumb pictures are painted red, so a picture taken from the
    // default skin can be recognised by its pixel.
    kirjoita_kuva("skins/default/del.bmp", {20, 10}, Qt::red);
    kirjoita_kuva("skins/default/thumb.bmp", {20, 10}, Qt::red);
    // Four kinds of failure are set up: del.bmp is never written, i3.bmp is deleted, next.bmp is
    // not an image and thumb.bmp is empty. Each one must be named in the single message.
    tee_skin("t_broken", {}, "del.bmp");
    QFile::remove(qlt::test::homeFile("skins/t_broken/i3.bmp"));
    qlt::test::writeHomeFile("skins/t_broken/next.bmp", "not a picture");
    qlt::test::writeHomeFile("skins/t_broken/thumb.bmp", "");
    asetukset_form().skin_dir.set("t_broken");
    asetukset_form().button_dir.set("t_broken");
    // Before the first load no button has a picture, so there is no earlier look to keep.
    ASSERT_TRUE(form->del_button->Bitmap().isNull()) << "no look before this load";

    form->lataa_ulkoasu(); // the question gets No
    ASSERT_EQ(scripted().shown().size(), 1u);
    EXPECT_EQ(scripted().shown()[0].type, qlt::MsgType::Error);
    EXPECT_EQ(scripted().shown()[0].buttons, qlt::Buttons::YesNoKeep);
    EXPECT_EQ(scripted().shown()[0].text, QStringLiteral("ERROR: Skin files missing! Restore default skin?\n\n"
                                                         "skins/t_broken/del.bmp\nskins/t_broken/next.bmp\n"
                                                         "skins/t_broken/i3.bmp\nskins/t_broken/thumb.bmp"));
    // No keeps both directory settings unchanged.
    EXPECT_EQ(asetukset_form().skin_dir.value(), QStringLiteral("t_broken"));
    EXPECT_EQ(asetukset_form().button_dir.value(), QStringLiteral("t_broken"));

    for (TVelaButton *b : form->napit())
        EXPECT_FALSE(b->Bitmap().isNull()) << b->objectName().toStdString();
    EXPECT_EQ(QColor(form->del_button->Bitmap().pixel(0, 0)), QColor(Qt::red)) << "the default skin's picture";
    EXPECT_EQ(QColor(form->sort_button->Bitmap().pixel(0, 0)), QColor(100, 120, 140)) << "the skin's own picture";
    // The picture comes from the default skin, but the position is still read from the broken
    // skin's own ini.
    EXPECT_EQ(form->del_button->geometry().topLeft(), QPoint(278, 380)) << "the place is still the skin's";
    EXPECT_EQ(QColor(form->VelaScroll->Thumb().pixel(0, 0)), QColor(Qt::red));
    const TAsetukset &a = asetukset_form().asetukset;
    for (const QImage *icon : {&a.info_available_icon, &a.cover_available_icon, &a.cover_icon, &a.info_icon,
                               &a.list_icon, &a.list_info_icon, &a.auto_icon})
        EXPECT_FALSE(icon->isNull());
    EXPECT_FALSE(taustakuva.isNull());
    EXPECT_FALSE(taustakuva_muut.isNull());
}

TEST_F(SkinTest, AMissingBackgroundOffersTheDefaultSkinOnce)
{
    // The preferences file is removed so that the checks below show it was written again when Yes
    // was answered.
    QFile::remove(Tasetukset_store::ini_tiedosto());
    tee_skin("t_window", {}, "main_bg.bmp");
    asetukset_form().skin_dir.set("t_window");
    // The answer is queued before the load, because the question is asked inside lataa_ulkoasu.
    scripted().answer(qlt::mrYes);
    form->lataa_ulkoasu();
    ASSERT_EQ(scripted().shown().size(), 1u);
    EXPECT_EQ(scripted().shown()[0].text,
              QStringLiteral("ERROR: Skin files missing! Restore default skin?\n\nskins/t_window/main_bg.bmp"));
    EXPECT_EQ(scripted().shown()[0].buttons, qlt::Buttons::YesNoKeep);
    EXPECT_EQ(asetukset_form().skin_dir.value(), QStringLiteral("default"));
    // The settings were read again and written with the default skin.
    const QByteArray ini = qlt::test::readHomeFile("data/preferences.ini");
    // After Yes, the written settings name the default skin for both windows and buttons.
    EXPECT_TRUE(ini.contains("form_skin_dir=default")) << ini.constData();
    EXPECT_TRUE(ini.contains("button_skin_dir=default"));
    EXPECT_EQ(taustakuva.size(), QSize(661, 470));

    // No, and Esc, keep the skin, the default's background standing in.
    for (const bool esc : {false, true}) {
        SCOPED_TRACE(esc ? "Esc" : "No");
        scripted().reset();
        asetukset_form().skin_dir.set("t_window");
        // The background is cleared first, so the size check shows that a background was loaded
        // during this pass.
        taustakuva = QImage();
        if (esc)
            scripted().answerEscapeThenYes();
        EXPECT_NO_THROW(form->lataa_ulkoasu());
        if (esc) {
            // dropQueued counts answers left unused; 1 means the Yes queued after Esc was never
            // taken, so the question was not asked a second time.
            EXPECT_EQ(scripted().dropQueued(), 1) << "Esc left the question open";
        }
        EXPECT_EQ(asetukset_form().skin_dir.value(), QStringLiteral("t_window"));
        EXPECT_EQ(taustakuva.size(), QSize(661, 470));
    }

    // A broken default skin is offered once; what it lacks too is named, and
    // the rest of the look is still applied.
    scripted().reset();
    // The default skin is written again without thumb.bmp, so the fallback skin itself is
    // incomplete.
    tee_skin("default", {}, "thumb.bmp");
    asetukset_form().skin_dir.set("t_window");
    // Two answers are queued, but only the first message asks a question. The second message is a
    // plain error naming what the default lacks.
    scripted().answer(qlt::mrYes);
    scripted().answer(qlt::mrYes);
    EXPECT_NO_THROW(form->lataa_ulkoasu());
    ASSERT_EQ(scripted().shown().size(), 2u);
    EXPECT_EQ(scripted().shown()[1].type, qlt::MsgType::Error);
    EXPECT_EQ(scripted().shown()[1].text, QStringLiteral("ERROR: Skin files missing!\n\nskins/default/thumb.bmp"));
    // The skin is still switched to the default, and every button still gets a picture.
    EXPECT_EQ(asetukset_form().skin_dir.value(), QStringLiteral("default"));
    for (TVelaButton *b : form->napit())
        EXPECT_FALSE(b->Bitmap().isNull());
}

TEST_F(SkinTest, OnlyYesOffersASkin)
{
    struct Case {
        const char *name;
        QByteArray provides;
        bool windows;
        bool buttons;
    };
    // The cases show the rules: the section name ignores case, the value must be exactly YES in
    // capitals, and a Windows key in any other section does not count.
    const Case cases[] = {
        {"p_both", "[Provides]\r\nWindows=YES\r\nButtons=YES\r\n", true, true},
        {"p_windows", "[provides]\r\nwindows=YES\r\n", true, false},
        {"p_lower", "[Provides]\r\nWindows=yes\r\nButtons=Y\r\n", false, false},
        {"p_none", "[Other]\r\nWindows=YES\r\n", false, false},
    };
    for (const Case &c : cases)
        qlt::test::writeHomeFile(QStringLiteral("skins/") + c.name + "/skin.ini", c.provides);
    // tarjotut_skinit lists the skin directories whose ini provides the given kind.
    const QStringList windows = tarjotut_skinit("Windows");
    const QStringList buttons = tarjotut_skinit("Buttons");
    for (const Case &c : cases) {
        EXPECT_EQ(windows.contains(c.name), c.windows) << c.name;
        EXPECT_EQ(buttons.contains(c.name), c.buttons) << c.name;
    }
}

TEST(SkinBytes, BrightenAndDimFollowTheirByteRules)
{
    struct Case {
        int byte;
        int amount;
        int brightened;
        int dimmed;
    };
    // The rules read from the cases are these. Brightening adds the amount only if the result
    // stays at or below 254: 204+50=254 is applied, but 205+50=255 and 255+1 leave the byte
    // unchanged. Dimming subtracts only if the result stays above 0: 41−40=1 is applied, but
    // 40−40=0 and 1−40 leave the byte unchanged.
    const Case cases[] = {
        {204, 50, 254, 154}, {205, 50, 205, 155}, {0, 50, 0, 0},  {40, 40, 80, 40},
        {41, 40, 81, 1},     {255, 1, 255, 254},  {1, 40, 41, 1}, {214, 40, 254, 174},
    };
    for (const Case &c : cases) {
        // The image is two pixels wide and pixel 1 is the one read, so the check shows that the
        // pass goes past the first pixel.
        QImage image(2, 1, QImage::Format_RGB888);
        image.fill(QColor(c.byte, c.byte, c.byte));
        QImage dim = image;
        kirkasta_bitmap(image, c.amount);
        himmenna_bitmap(dim, c.amount);
        // The fill is grey, so red and blue are equal; reading a different channel for each result
        // still checks the same byte rule.
        EXPECT_EQ(QColor(image.pixel(1, 0)).red(), c.brightened) << c.byte << "+" << c.amount;
        EXPECT_EQ(QColor(dim.pixel(1, 0)).blue(), c.dimmed) << c.byte << "-" << c.amount;
    }
}

TEST(SkinNames, OnlyPlainNamesReachTheFileSystem)
{
    // A name is rejected if it is empty or blank, is a dot or a dot-dot, contains either slash,
    // contains a drive colon, or is an absolute path.
    for (const char *bad : {"", " ", "..", ".", "a/b", "a\\b", "c:x", "/etc"})
        EXPECT_FALSE(on_pelkka_nimi(QString::fromLatin1(bad))) << bad;
    // "a..b" passes, because dots are rejected only when they make up the whole name.
    for (const char *good : {"default", "my skin", "main_bg.bmp", "a..b"})
        EXPECT_TRUE(on_pelkka_nimi(QString::fromLatin1(good))) << good;
    // skin_polku returns an empty path when the file part is not a plain name.
    EXPECT_EQ(skin_polku("default", "../../x"), QString());
}

TEST_F(SkinTest, DimmingFollowsTheSettingAndRestores)
{
    form->lataa_ulkoasu();
    const QImage original = taustakuva.convertToFormat(QImage::Format_RGB888);
    form->himmenna_tausta(40);
    // With the setting off, himmenna_tausta changes nothing and saves no copy.
    EXPECT_EQ(taustakuva.convertToFormat(QImage::Format_RGB888), original) << "the setting is off";
    EXPECT_FALSE(taustakuva_tallessa.has_value());

    asetukset_form().himmenna_taustakuva.set(true);
    form->himmenna_tausta(40);
    // With the setting on, each channel of this pixel has lost 40 by the dimming rule, and the
    // original is kept in taustakuva_tallessa.
    EXPECT_EQ(QColor(taustakuva.pixel(5, 5)), QColor(60, 80, 100));
    // palauta_tausta puts the saved original back and clears the saved copy.
    form->palauta_tausta();
    EXPECT_EQ(taustakuva.convertToFormat(QImage::Format_RGB888), original);
    EXPECT_FALSE(taustakuva_tallessa.has_value());
    // The setting is put back so that a test run after this one starts with dimming off.
    asetukset_form().himmenna_taustakuva.set(false);
}

TEST_F(SkinTest, TheReloadRequestAndAltF5ReloadTheSkin)
{
    form->show();
    // Key clicks reach the form only once its window is exposed and active.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const int before = form->ulkoasun_latauksia();
    // The custom reload event is posted, and sendPostedEvents delivers it right away, so the load
    // count can be checked straight after.
    QCoreApplication::postEvent(form.get(), new QEvent(kSkinReloadEvent));
    QCoreApplication::sendPostedEvents(form.get());
    EXPECT_EQ(form->ulkoasun_latauksia(), before + 1);
    form->activateWindow();
    // Alt+F5 is the second trigger, so exactly one more load is expected.
    QTest::keyClick(form.get(), Qt::Key_F5, Qt::AltModifier);
    EXPECT_EQ(form->ulkoasun_latauksia(), before + 2);
    // The same number sent to another object reloads nothing.
    QObject other;
    QEvent reload(kSkinReloadEvent);
    // Only the form reacts to the reload event number; the same event sent to a plain QObject
    // changes nothing.
    QCoreApplication::sendEvent(&other, &reload);
    EXPECT_EQ(form->ulkoasun_latauksia(), before + 2);
}
