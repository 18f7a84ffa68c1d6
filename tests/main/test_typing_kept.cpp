// What is typed into the shown card survives every command of the main window
// (menus, shortcuts, popups, keys and buttons) and the windows they open, and
// reaches the collection file.
#include "program_fixture.h"

#include "main/VelaButton.h"
#include "platform/delphi.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <map>
#include <set>

using namespace qlt::test;

namespace {

// Builds One, Two and Lent on tapes 1 to 3, and gives Lent a loan dated 100 days back for the
// overdue check. ensimmainen holds the tunniste of the card at index 1, so that card One can be
// found again after a command has moved it.
class TypingKeptTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        kaynnista([](TOmaList &l) {
            kortti(l, QStringLiteral("One")).kasetilla = QStringLiteral("1");
            kortti(l, QStringLiteral("Two")).kasetilla = QStringLiteral("2");
            TKortti &lainassa = kortti(l, QStringLiteral("Lent"));
            lainassa.kasetilla = QStringLiteral("3");
            lainassa.lainassa = QStringLiteral("Bob, lent on: ") + qlt::formatShortDate(QDate::currentDate().addDays(-100));
        });
        ASSERT_FALSE(HasFatalFailure());
        ensimmainen = korttilista[1].tunniste;
    }

    // Shows card "One" again with the typing of the last round gone, and
    // types onto the end of its name.
    void kirjoita_ykkoseen()
    {
        // A command may leave windows open; every visible top-level window except f and open menus
        // is hidden so that f can become active again.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != f && w->isVisible() && !qobject_cast<QMenu *>(w))
                w->hide();
        f->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        ASSERT_TRUE(f->isEnabled());
        int i = loyda_indeksi();
        // If no card has the stored tunniste, the card named OneTyped is adopted as One and its
        // tunniste stored.
        if (i < 1) {
            // Rebuilt by the last command: take the typed card as card One.
            for (qsizetype j = 1; j < korttilista.count() && i < 1; ++j)
                if (korttilista[j].nimi == QStringLiteral("OneTyped"))
                    i = int(j);
            ASSERT_GE(i, 1);
            ensimmainen = korttilista[i].tunniste;
        }
        // The name is set back to One before the fields are refreshed, so each round types onto
        // the same text and gets OneTyped again.
        korttilista[i].nimi = QStringLiteral("One");
        nykyinen_kortti = i;
        f->updatefields();
        kirjoita_loppuun(f->nimi_kentta, QStringLiteral("Typed"));
        ASSERT_EQ(f->nimi_kentta->text(), QStringLiteral("OneTyped"));
    }

    int loyda_indeksi() const
    {
        // A linear search from index 1 that gives -1 when no card matches.
        for (qsizetype i = 1; i < korttilista.count(); ++i)
            if (korttilista[i].tunniste == ensimmainen)
                return int(i);
        return -1;
    }
    TKortti *loyda() const
    {
        const int i = loyda_indeksi();
        // The pointer points into korttilista and is valid only until the list changes.
        return i < 0 ? nullptr : &korttilista[i];
    }

    // The typing is in card "One", or still in the fields that show it.
    std::string typing_dropped_by(const QString &komento)
    {
        // The event loop is turned twice so that events posted while the first turn runs are
        // handled too.
        QApplication::processEvents();
        QApplication::processEvents();
        TKortti *k = loyda();
        // Returns an empty string when the typing survived and a description otherwise, so
        // EXPECT_EQ prints the reason on failure.
        if (!k) {
            // A command that rebuilt the cards keeps the typed name.
            for (qsizetype i = 1; i < korttilista.count(); ++i)
                if (korttilista[i].nimi == QStringLiteral("OneTyped"))
                    return {};
            return komento.toStdString() + ": card One is gone";
        }
        // The typing may still sit only in the fields, which passes when card One is the card
        // shown and its name field holds OneTyped.
        if (nykyinen_kortti >= 1 && nykyinen_kortti < korttilista.count() && &korttilista[nykyinen_kortti] == k
            && f->nimi_kentta->text() == QStringLiteral("OneTyped"))
            return {};
        if (k->nimi == QStringLiteral("OneTyped"))
            return {};
        return komento.toStdString() + ": card holds \"" + k->nimi.toStdString() + "\", the field shows \""
            + f->nimi_kentta->text().toStdString() + "\"";
    }

    // Every dialog a command opens is closed by sulje, so the command returns and the next one can
    // run.
    void sulje_ikkunat() { scripted().answerEveryModal(sulje); }

    // Is 0 until SetUp reads it from the card at index 1.
    quint64 ensimmainen = 0;
};

// Items that leave the program, act on the desktop outside the test home or
// throw the typing away on purpose are left out of the walk.
const std::set<QString> kOhitetut = {
    QStringLiteral("Lopeta_Menu"),        // ends the run; ask4save stores the card
    QStringLiteral("DevelRegisterFiletype"), QStringLiteral("Deregister1"),
    QStringLiteral("menu_undo"),          // undo discards the typing by design
};

// Answers that lead a command past its first question.
const std::map<QString, std::vector<int>> kVastaukset = {
    {QStringLiteral("remove_dupes"), {qlt::mrYes, qlt::mrYes}},
    {QStringLiteral("TarkistaLainatut"), {qlt::mrYes}},
};

TEST_F(TypingKeptTest, EveryCommandOfTheWindowRunsThroughTheCommandTable)
{
    std::set<const QAction *> taulussa;
    for (const TMain_form::TKomento &k : f->komentotaulu())
        taulussa.insert(k.toiminto);
    // Items with a caption and no command.
    const std::set<QString> vain_otsikko = {QStringLiteral("lisaa_tietokantaan"), QStringLiteral("Sekoitalistasorttest1"),
                                            QStringLiteral("aseta_def_nakymaksi")};
    int kohtia = 0;
    for (QAction *a : f->findChildren<QAction *>()) {
        // Only actions owned directly by f count; separators, submenu actions and items that have
        // only a caption are skipped.
        if (a->parent() != f || a->isSeparator() || a->menu() || vain_otsikko.count(a->objectName()))
            continue;
        ++kohtia;
        EXPECT_TRUE(taulussa.count(a)) << a->objectName().toStdString() << " bypasses the command table";
    }
    // The count guards against a loop that finds no actions and so passes without checking
    // anything.
    EXPECT_GT(kohtia, 60);
}

TEST_F(TypingKeptTest, NoCommandOfTheTableDropsWhatWasTyped)
{
    int ajettu = 0;
    for (const TMain_form::TKomento &k : f->komentotaulu()) {
        const QString nimi = k.toiminto->objectName();
        if (kOhitetut.count(nimi))
            continue;
        SCOPED_TRACE(nimi.toStdString());
        kirjoita_ykkoseen();
        ASSERT_FALSE(HasFatalFailure());
        // Answers queued for the previous command are cleared before this command's own answers
        // are queued.
        scripted().reset();
        if (auto v = kVastaukset.find(nimi); v != kVastaukset.end())
            for (int vastaus : v->second)
                scripted().answer(vastaus);
        sulje_ikkunat();
        // QAction::trigger does nothing on a disabled action, so each action is enabled first to
        // make sure it runs.
        k.toiminto->setEnabled(true);
        k.toiminto->trigger();
        EXPECT_EQ(typing_dropped_by(nimi), "");
        ++ajettu;
    }
    EXPECT_GT(ajettu, 60);
}

TEST_F(TypingKeptTest, NoKeyOrButtonDropsWhatWasTyped)
{
    struct Nappain {
        const char *nimi;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    };
    // Shortcuts sent to whichever widget has focus, which is the name field just typed into.
    const Nappain nappaimet[] = {
        {"F2", Qt::Key_F2, Qt::NoModifier},           {"F3", Qt::Key_F3, Qt::NoModifier},
        {"F4", Qt::Key_F4, Qt::NoModifier},           {"F5", Qt::Key_F5, Qt::NoModifier},
        {"F6", Qt::Key_F6, Qt::NoModifier},           {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier},
        {"Ctrl+End", Qt::Key_End, Qt::ControlModifier}, {"Ctrl+Alt+Right", Qt::Key_Right, Qt::ControlModifier | Qt::AltModifier},
        {"Ctrl+Alt+Left", Qt::Key_Left, Qt::ControlModifier | Qt::AltModifier},
    };
    for (const Nappain &n : nappaimet) {
        SCOPED_TRACE(n.nimi);
        kirjoita_ykkoseen();
        ASSERT_FALSE(HasFatalFailure());
        scripted().reset();
        sulje_ikkunat();
        QTest::keyClick(QApplication::focusWidget(), n.key, n.mods);
        EXPECT_EQ(typing_dropped_by(QString::fromLatin1(n.nimi)), "");
    }
    for (TVelaButton *b : f->napit()) {
        SCOPED_TRACE(b->objectName().toStdString());
        // Each button is clicked with both the left and the right mouse button, each time after
        // fresh typing.
        for (Qt::MouseButton hiiri : {Qt::LeftButton, Qt::RightButton}) {
            kirjoita_ykkoseen();
            ASSERT_FALSE(HasFatalFailure());
            scripted().reset();
            sulje_ikkunat();
            QTest::mouseClick(b, hiiri, {}, b->rect().center());
            EXPECT_EQ(typing_dropped_by(b->objectName()), "");
        }
    }
}

// ---------------------------------------------------------------- windows that redisplay the card when they close

TEST_F(TypingKeptTest, TheSettingsWindowKeepsTheTypingWhateverClosesIt)
{
    struct Tapa {
        const char *nimi;
        std::function<void(QDialog &)> sulje;
    };
    // Three ways to close the dialog: change an option and cancel, save, and press Escape.
    const Tapa tavat[] = {
        {"tick an option, then Cancel",
         [](QDialog &d) {
             QCheckBox *arvosana = d.findChild<QCheckBox *>(QStringLiteral("smoothen_cover"));
             ASSERT_NE(arvosana, nullptr);
             QTest::mouseClick(arvosana, Qt::LeftButton, {}, QPoint(6, arvosana->height() / 2));
             QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("peruuta_button")), Qt::LeftButton);
         }},
        {"Save", [](QDialog &d) { QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("Tallenna_button")), Qt::LeftButton); }},
        {"Esc", [](QDialog &d) { QTest::keyClick(&d, Qt::Key_Escape); }},
    };
    for (const Tapa &t : tavat) {
        SCOPED_TRACE(t.nimi);
        kirjoita_ykkoseen();
        ASSERT_FALSE(HasFatalFailure());
        scripted().reset();
        scripted().answerModal([&t](QDialog &d) {
            t.sulje(d);
            return d.result();
        });
        f->findChild<QAction *>(QStringLiteral("Asetukset"))->trigger();
        // Exactly one dialog must have opened, which is the one the script closed.
        EXPECT_EQ(scripted().count(Shown::Modal), 1);
        EXPECT_EQ(f->nimi_kentta->text(), QStringLiteral("OneTyped"));
        tallenna();
        EXPECT_NE(nimella(*luettu(), QStringLiteral("OneTyped")), nullptr);
    }
}

TEST_F(TypingKeptTest, TheOverdueCheckAndTheLoanCenterItOpensKeepTheTyping)
{
    kirjoita_ykkoseen();
    ASSERT_FALSE(HasFatalFailure());
    scripted().reset();
    // This yes answers the first question; the scripts below are used in the order the dialogs
    // appear, the reminder first and then the dialog its button opens.
    scripted().answer(qlt::mrYes); // Bob's loan is overdue: remind him
    // The reminder: show and edit the loans, close the loan center, close the reminder.
    scripted().answerModal([](QDialog &muistutus) {
        QPushButton *lainat = muistutus.findChild<QPushButton *>(QStringLiteral("nayta_muokkaa_lainattuja"));
        EXPECT_NE(lainat, nullptr);
        if (lainat)
            QTest::mouseClick(lainat, Qt::LeftButton);
        return sulje(muistutus);
    });
    scripted().answerModal(sulje);
    f->findChild<QAction *>(QStringLiteral("TarkistaLainatut"))->trigger();
    // Two dialogs are expected, the reminder and the one opened from its button.
    EXPECT_EQ(scripted().count(Shown::Modal), 2);
    EXPECT_EQ(f->nimi_kentta->text(), QStringLiteral("OneTyped"));
    tallenna();
    EXPECT_NE(nimella(*luettu(), QStringLiteral("OneTyped")), nullptr);
}

TEST_F(TypingKeptTest, NameConversionWorksOnWhatWasTyped)
{
    kirjoita_ykkoseen();
    ASSERT_FALSE(HasFatalFailure());
    // The name becomes OneTyped (Original) before the conversion runs.
    QTest::keyClicks(f->nimi_kentta, QStringLiteral(" (Original)"));
    kirjoita_loppuun(f->Ohjaaja_Kentta, QStringLiteral("Director"));
    scripted().reset();
    // The conversion moves the part in parentheses into AlkupNimi_kentta and leaves OneTyped in
    // the name, while the director typed just before it stays in place.
    QTest::keyClick(f->Ohjaaja_Kentta, Qt::Key_F12, Qt::ControlModifier);
    EXPECT_EQ(scripted().texts(), std::vector<QString>{QStringLiteral("Cards converted!")});
    EXPECT_EQ(f->nimi_kentta->text(), QStringLiteral("OneTyped"));
    EXPECT_EQ(f->AlkupNimi_kentta->text(), QStringLiteral("Original"));
    EXPECT_EQ(f->Ohjaaja_Kentta->text(), QStringLiteral("Director"));
    tallenna();
    const auto l = luettu();
    const TKortti *k = nimella(*l, QStringLiteral("OneTyped"));
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->alkup_nimi, QStringLiteral("Original"));
    EXPECT_EQ(k->ohjaaja, QStringLiteral("Director"));
}

} // namespace
