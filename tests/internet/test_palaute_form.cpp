// The feedback window on its own: layout, texts, results and the e-mail check.
#include "internet/palaute_form_code.h"

#include "core/asetukset_form_code.h"
#include "core/lang_code.h"
#include "platform/program_home.h"
#include "support/scripted_interaction.h"

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qlt::test;

namespace {

// Records each settings page the feedback window asks for and then runs an optional hook.
struct Sivut : AsetusVaikutukset {
    QList<int> sivut;
    std::function<void()> kun_naytetty;
    void nayta_asetukset(int sivu) override
    {
        sivut << sivu;
        if (kun_naytetty)
            kun_naytetty();
    }
};

class PalauteFormTest : public ::testing::Test {
protected:
    // English texts are loaded, the recorder is hooked into the settings form, and full e-mail
    // settings are set, so the window starts as it would with them in place.
    void SetUp() override
    {
        kieli.nollaa();
        kieli.lataa(qlt::homePath(QStringLiteral("data/lang/English.lang")));
        asetukset_form().aseta_vaikutukset(&sivut);
        aseta(QStringLiteral("smtp.example.invalid"), QStringLiteral("Me"), QStringLiteral("me@example.invalid"));
    }
    void TearDown() override
    {
        // The settings form is reached through asetukset_form() and outlives this fixture. The
        // hook must be removed before the member sivut is destroyed, and the settings are cleared
        // so later tests start without them.
        asetukset_form().aseta_vaikutukset(nullptr);
        aseta({}, {}, {});
    }
    static void aseta(const QString &palvelin, const QString &nimi, const QString &osoite)
    {
        asetukset_form().smtp_palvelin.set(palvelin);
        asetukset_form().email_nimi.set(nimi);
        asetukset_form().email_addr.set(osoite);
    }
    // Runs the window as the program does and lets f act on it while shown.
    int aja(Tpalaute_form &f, const std::function<void(Tpalaute_form &)> &toimi)
    {
        // The scripted handler runs while the window is modal. Events are processed first so it is
        // laid out, toimi then acts, and the dialog's result is what execModal returns.
        scripted().answerModal([&](QDialog &d) {
            QApplication::processEvents();
            toimi(static_cast<Tpalaute_form &>(d));
            return d.result();
        });
        return qlt::ui().execModal(f);
    }

    Sivut sivut;
};

} // namespace

TEST_F(PalauteFormTest, LayoutAndTexts)
{
    Tpalaute_form f;
    // The window has a fixed size of 452 by 297.
    EXPECT_EQ(f.size(), QSize(452, 297));
    EXPECT_EQ(f.minimumSize(), f.maximumSize()); // a dialog border: no resizing
    // Every widget in the placement table must be found by its name, sit where the table says, and
    // lie inside the window.
    for (const Tpalaute_form::TPaikka &p : Tpalaute_form::geometria()) {
        QWidget *w = f.findChild<QWidget *>(QLatin1String(p.nimi));
        ASSERT_NE(w, nullptr) << p.nimi;
        EXPECT_EQ(w->geometry(), QRect(p.left, p.top, p.width, p.height)) << p.nimi;
        EXPECT_TRUE(QRect(0, 0, 452, 297).contains(w->geometry())) << p.nimi;
    }
    EXPECT_EQ(f.windowTitle(), kieli.hae("Email.Caption"));
    EXPECT_EQ(f.email_setup->text(), kieli.hae("Email.Buttons.EmailSettings"));
    EXPECT_EQ(f.email_cancel->text(), kieli.hae("Email.Buttons.Cancel"));
    EXPECT_EQ(f.email_send->text(), kieli.hae("Email.Buttons.Send"));
    EXPECT_EQ(f.no_reply->text(), kieli.hae("Email.Checkbox.NoReply"));
    EXPECT_FALSE(f.email_send->icon().isNull());
    EXPECT_EQ(f.email_send->layoutDirection(), Qt::RightToLeft); // the glyph right of the caption

    f.show();
    QApplication::processEvents();
    EXPECT_TRUE(f.palaute_memo->toPlainText().isEmpty());
    EXPECT_TRUE(f.no_reply->isVisible());
    EXPECT_FALSE(f.notify_updates->isVisible());
    f.hide();

    Tpalaute_form osoitteelle;
    // When a window is aimed at an address, its title gets the prefixed address and both check
    // boxes are hidden.
    osoitteelle.osoitteelle(QStringLiteral("friend@example.invalid"));
    osoitteelle.show();
    QApplication::processEvents();
    EXPECT_EQ(osoitteelle.windowTitle(), kieli.hae("EmailDB.EmailCaptionPrefix") + " friend@example.invalid");
    EXPECT_FALSE(osoitteelle.no_reply->isVisible());
    EXPECT_FALSE(osoitteelle.notify_updates->isVisible());
}

TEST_F(PalauteFormTest, ShowsCentredOnItsOwner)
{
    QWidget paaikkuna;
    paaikkuna.setGeometry(150, 120, 661, 470);
    paaikkuna.show();
    Tpalaute_form f(&paaikkuna);
    aja(f, [&](Tpalaute_form &d) {
        // The window's centre must be within 2 pixels, by Manhattan distance, of its owner's
        // centre.
        EXPECT_LE((d.frameGeometry().center() - paaikkuna.frameGeometry().center()).manhattanLength(), 2);
        QTest::mouseClick(d.email_cancel, Qt::LeftButton);
    });
}

TEST_F(PalauteFormTest, SendAppendsTheMarkersThatAreTicked)
{
    struct Case {
        const char *nimi;
        bool ei_vastausta, paivitykset;
        QString teksti;
    } cases[] = {
        {"as typed", false, false, "Hello\nthere"},
        {"no reply", true, false, "Hello\nthere\n\n\n-- ÄLÄ VASTAA --"},
        {"updates", false, true, "Hello\nthere\n-- ILMOITA PÄIVITYKSISTÄ --"},
        {"both", true, true, "Hello\nthere\n\n\n-- ÄLÄ VASTAA --\n-- ILMOITA PÄIVITYKSISTÄ --"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nimi);
        Tpalaute_form f;
        const int tulos = aja(f, [&](Tpalaute_form &d) {
            QTest::keyClicks(d.palaute_memo, QStringLiteral("Hello"));
            QTest::keyClick(d.palaute_memo, Qt::Key_Return);
            QTest::keyClicks(d.palaute_memo, QStringLiteral("there"));
            // The no-reply box is clicked as a user would click it. The updates box is hidden in
            // this mode, so it is set directly. "ÄLÄ VASTAA" follows two empty lines, and the
            // updates marker follows a single line break.
            if (c.ei_vastausta)
                QTest::mouseClick(d.no_reply, Qt::LeftButton, {}, QPoint(6, 8));
            d.notify_updates->setChecked(c.paivitykset);
            QTest::mouseClick(d.email_send, Qt::LeftButton);
        });
        // Send closes the window with 1 and leaves the markers in the memo.
        EXPECT_EQ(tulos, 1);
        EXPECT_EQ(f.palaute_memo->toPlainText(), c.teksti);
    }
}

TEST_F(PalauteFormTest, CancelAndEscapeGiveTwo)
{
    for (const bool esc : {false, true}) {
        Tpalaute_form f;
        const int tulos = aja(f, [&](Tpalaute_form &d) {
            QTest::keyClicks(d.palaute_memo, QStringLiteral("never mind"));
            if (esc)
                QTest::keyClick(d.palaute_memo, Qt::Key_Escape);
            else
                QTest::mouseClick(d.email_cancel, Qt::LeftButton);
        });
        // Both the Cancel button and the Escape key close the window with 2.
        EXPECT_EQ(tulos, 2) << esc;
    }
}

TEST_F(PalauteFormTest, SettingsButtonOpensTheEmailPage)
{
    Tpalaute_form f;
    aja(f, [&](Tpalaute_form &d) {
        QTest::mouseClick(d.email_setup, Qt::LeftButton);
        QTest::mouseClick(d.email_cancel, Qt::LeftButton);
    });
    // The settings button asks for the e-mail page exactly once and leaves the window open.
    EXPECT_EQ(sivut.sivut, QList<int>({Tasetukset_store::email_sivu}));
}

TEST_F(PalauteFormTest, IncompleteSettingsCloseARealExecWithTwo)
{
    // With no SMTP server set, the settings count as incomplete.
    aseta({}, QStringLiteral("Me"), QStringLiteral("me@example.invalid"));
    Tpalaute_form f;
    // A safety net: a window left open would hang the test.
    QTimer::singleShot(5000, &f, [&] { f.done(99); });
    // A real exec shows the invalid-settings error and ends with 2 without waiting for the user.
    EXPECT_EQ(f.exec(), 2);
    const std::vector<QString> tekstit = scripted().texts();
    ASSERT_FALSE(tekstit.empty());
    EXPECT_EQ(tekstit.back(), kieli.hae("Email.Errors.InvalidSettings"));
    EXPECT_EQ(scripted().shown().back().type, qlt::MsgType::Error);
}

TEST_F(PalauteFormTest, AWindowShownTooOftenRefuses)
{
    Tpalaute_form f;
    // Each of the first kNaytot showings sends normally. The count belongs to this window.
    for (int i = 1; i <= Tpalaute_form::kNaytot; ++i)
        EXPECT_EQ(aja(f, [](Tpalaute_form &d) { QTest::mouseClick(d.email_send, Qt::LeftButton); }), 1) << i;
    EXPECT_EQ(scripted().count(Shown::Plain), 0);
    QTimer::singleShot(5000, &f, [&] { f.done(99); });
    // One more showing refuses at once with 2 and a spam message.
    EXPECT_EQ(f.exec(), 2);
    EXPECT_EQ(scripted().texts().back(), "Dont spam me!");
    // Another window starts counting afresh.
    Tpalaute_form toinen;
    EXPECT_EQ(aja(toinen, [](Tpalaute_form &d) { QTest::mouseClick(d.email_send, Qt::LeftButton); }), 1);
}
