/*
 * Tests the tape length dialog and the main form's call for it. The fixture loads three cards,
 * Alien and Aliens on tape 7 and Heat on tape 8 with length 120. It then builds the dialog over
 * the main form and shows it. nappaile sends each key to the combo box, where the focus sits.
 * Typing only edits and completes the text; Enter or OK writes it into each card of the shown tape
 * and marks the list changed, while Cancel or Escape writes nothing.
 */
#include "platform/posted_windows.h"
#include "tapes/nauhaikkunat.h"
#include "tapes/syota_kas_pit_code.h"
#include "tapes_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace qlt::test;

namespace {

class TapeLength : public TapesTest {
protected:
    void SetUp() override
    {
        TapesTest::SetUp();
        // The fifth field is the tape length, 120, which the store checks read back for card 3.
        elokuvat({{"Alien", "7"}, {"Aliens", "7"}, {"Heat", "8", "SP", "", "120"}});
        dialogi = std::make_unique<Tsyota_kas>(form.get());
        nayta(*dialogi);
    }
    void TearDown() override
    {
        // The dialog is released first, before the base class tears down the fixture it was built
        // on.
        dialogi.reset();
        TapesTest::TearDown();
    }

    // The combo's line edit, where the caret and the selected completion can be read.
    QLineEdit *kentta() const { return dialogi->pituus->lineEdit(); }

    // Keys go where the focus is: the combo box.
    // Keys: characters typed, '\b' Backspace, '\r' Enter.
    void nappaile(const QString &napit)
    {
        for (QChar c : napit) {
            if (c == u'\b')
                QTest::keyClick(dialogi->pituus, Qt::Key_Backspace);
            else if (c == u'\r')
                QTest::keyClick(dialogi->pituus, Qt::Key_Return);
            else
                QTest::keyClick(dialogi->pituus, char(c.unicode()));
        }
    }

    std::unique_ptr<Tsyota_kas> dialogi;
};

} // namespace

TEST_F(TapeLength, OpensWithItsTextsItemsAndTheLengthFieldFocused)
{
    EXPECT_EQ(dialogi->windowTitle(), kieli.hae("TapeLength.Caption"));
    EXPECT_EQ(dialogi->asetukset_button->text(), kieli.hae("Menu.Tools.Preferences"));
    EXPECT_EQ(dialogi->Label1->text(), "min");
    EXPECT_EQ(dialogi->pituus->currentText(), "180");
    ASSERT_EQ(dialogi->pituus->count(), 4);
    EXPECT_EQ(dialogi->pituus->itemText(0), "90");
    EXPECT_EQ(dialogi->pituus->itemText(3), "240");
    EXPECT_EQ(QApplication::focusWidget(), dialogi->pituus);
}

TEST_F(TapeLength, TypedTextCompletesToTheFirstMatchingItem)
{
    struct Case {
        const char *alku;
        int kursori; // caret in the starting text
        const char *napit;
        const char *teksti;
        const char *valittu;
    };
    // Items are 90, 120, 180 and 240. "1" completes to 120 with "20" selected, because 120 comes
    // before 180. "3" and "5a" match no item and stay as typed. After "1" completes, Backspace
    // empties the field instead of leaving "1". "180" with one Backspace goes back to "18", which
    // completes to 180 again.
    const Case cases[] = {
        {"", 0, "1", "120", "20"},
        {"", 0, "18", "180", "0"},
        {"", 0, "12", "120", "0"},
        {"", 0, "9", "90", "0"},
        {"", 0, "24", "240", "0"},
        {"", 0, "3", "3", ""},        // no item: typed as it is
        {"", 0, "1\b", "", ""},       // back over the completion clears the field
        {"2", 1, "\b", "", ""},       // caret after the first character
        {"180", 3, "\b", "180", "0"},  // back to "18": completed again
        {"", 0, "5a", "5a", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.alku) + " + " + c.napit);
        dialogi->pituus->setEditText(QString::fromUtf8(c.alku));
        kentta()->setCursorPosition(c.kursori);
        nappaile(QString::fromUtf8(c.napit));
        EXPECT_EQ(dialogi->pituus->currentText(), QString::fromUtf8(c.teksti));
        EXPECT_EQ(kentta()->selectedText(), QString::fromUtf8(c.valittu));
        EXPECT_TRUE(dialogi->isVisible());
    }
    // Typing alone never writes a length into the cards.
    EXPECT_TRUE(korttilista[1].nauhan_pituus.isEmpty());
}

TEST_F(TapeLength, EnterStoresTheTextForEveryCardOfTheShownTape)
{
    struct Case {
        const char *napit;
        const char *tallennettu;
    };
    // Enter stores the shown text: "18" completes to 180, "3" and "x" stay as typed, and an empty
    // field stores empty over "old".
    const Case cases[] = {{"18\r", "180"}, {"3\r", "3"}, {"\r", ""}, {"x\r", "x"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.napit);
        // "old" and a cleared changed flag show that this Enter did the store and set the flag.
        korttilista[1].nauhan_pituus = korttilista[2].nauhan_pituus = QStringLiteral("old");
        korttilista.muutettu = false;
        // Enter closed the dialog in the previous case, so it is shown again.
        nayta(*dialogi);
        dialogi->pituus->setEditText(QString());
        nappaile(QString::fromUtf8(c.napit));
        EXPECT_FALSE(dialogi->isVisible());
        EXPECT_EQ(dialogi->result(), qlt::mrOk);
        EXPECT_EQ(korttilista[1].nauhan_pituus, QString::fromUtf8(c.tallennettu));
        EXPECT_EQ(korttilista[2].nauhan_pituus, QString::fromUtf8(c.tallennettu));
        EXPECT_EQ(korttilista[3].nauhan_pituus, "120") << "another tape";
        EXPECT_TRUE(korttilista.muutettu);
    }
}

TEST_F(TapeLength, CancelAndEscapeStoreNothing)
{
    QTest::mouseClick(dialogi->peruuta_button, Qt::LeftButton);
    EXPECT_EQ(dialogi->result(), qlt::mrCancel);
    EXPECT_FALSE(dialogi->isVisible());

    nayta(*dialogi);
    nappaile("24");
    QTest::keyClick(dialogi->pituus, Qt::Key_Escape);
    EXPECT_EQ(dialogi->result(), qlt::mrCancel);
    EXPECT_FALSE(dialogi->isVisible());
    for (int i = 1; i <= 2; ++i)
        EXPECT_TRUE(korttilista[i].nauhan_pituus.isEmpty());
    EXPECT_FALSE(korttilista.muutettu);
}

TEST_F(TapeLength, OkStoresAndTheSettingsButtonOpensThePageBeforeTheLast)
{
    QTest::mouseClick(dialogi->asetukset_button, Qt::LeftButton);
    ASSERT_FALSE(effects.log.empty());
    // The settings are opened with the argument 8, and the dialog stays open behind them.
    EXPECT_EQ(effects.log.back(), "nayta_asetukset 8");
    EXPECT_TRUE(dialogi->isVisible());

    dialogi->pituus->setEditText("240");
    QTest::mouseClick(dialogi->ok_button, Qt::LeftButton);
    EXPECT_EQ(dialogi->result(), qlt::mrOk);
    EXPECT_EQ(korttilista[2].nauhan_pituus, "240");
}

TEST_F(TapesTest, LeavingTheTapeFieldWithANewIdAsksItsLengthOnce)
{
    kytke_nauhaikkunat(*form);
    asetukset_form().kysy_pituus.set(true);
    elokuvat({{"Alien", ""}, {"Heat", "8", "SP", "", "120"}});
    // Stands in for the user: waits until the dialog takes input, types 9, which completes to 90,
    // and returns the dialog's result.
    scripted().answerModal([](QDialog &d) {
        auto &dialogi = dynamic_cast<Tsyota_kas &>(d);
        EXPECT_TRUE(QTest::qWaitFor([&d] { return qlt::answersInput(&d); }));
        QTest::keyClicks(dialogi.pituus, "9");
        QTest::keyClick(dialogi.pituus, Qt::Key_Return);
        return dialogi.result();
    });
    kirjoita_ja_poistu(form->kasetilla_kentta, "5");
    // The dialog is posted rather than opened in place, so the test waits until one modal was
    // shown and no posted window is still waiting.
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return scripted().count(Shown::Modal) >= 1 && qlt::postedWindowsWaiting() == 0; }));

    int avattu = 0;
    for (const Shown &s : scripted().shown())
        avattu += s.kind == Shown::Modal && s.text == "syota_kas";
    EXPECT_EQ(avattu, 1);
    EXPECT_EQ(korttilista[1].kasetilla, "5");
    EXPECT_EQ(korttilista[1].nauhan_pituus, "90");
}
