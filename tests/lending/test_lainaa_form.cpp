// The loan center driven by keys and clicks: lending, returning, return all,
// the lent list, picking from the card list and the borrower completion.
#include "lending_fixture.h"
#include "support/fixed_header.h"

#include "lending/karhuemail_form_code.h"
#include "lending/lainaa_form_code.h"
#include "lending/lainaajaprofiilit_form_code.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace qlt::test;

namespace {

// Cells of the lent list that hold nothing, such as the one row shown when no card is lent, are
// compared against this one-character string instead of an empty one.
const QString kTyhja = QString(QChar(0xA0));

// Adds helpers that queue a scripted handler for the loan center, open it through the main
// window's hook, fill its two input boxes and read one row of its lent list.
class LoanCenter : public LendingTest {
protected:
    // Runs the loan center from the main window's hook; the handler drives it.
    void avaa(std::function<void(Tlainaa_form &)> tee)
    {
        // The handler waits for a modal dialog to be shown, so avaa must run before the action
        // that opens the loan center. When several are queued, each reopening takes the next one,
        // in order.
        scripted().answerModal([tee](QDialog &d) {
            // The cast holds only if the next modal dialog is the loan center, so a handler for
            // any other dialog must be queued in its own turn.
            auto &f = static_cast<Tlainaa_form &>(d);
            // Activation comes before the handler so that QApplication::focusWidget and key clicks
            // refer to this dialog. The wait fails the test if the window never becomes active.
            d.activateWindow();
            QApplication::setActiveWindow(&d);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            tee(f);
            // Whatever the handler did decides the modal result, whether it pressed Escape, the
            // close button or nothing.
            return d.result();
        });
    }
    void lainaa_form()
    {
        // Returns early from the helper with a failure if SetUp did not set the hook.
        ASSERT_TRUE(form->ikkunat.lainaa_form);
        form->ikkunat.lainaa_form();
    }

    // Both boxes are cleared first, so each call starts from empty fields, and an empty argument
    // leaves that box empty. Typing through kirjoita lets the widgets see real key input, which
    // the completion and the comma filter rely on.
    static void syota(Tlainaa_form &f, const char *lainaaja, const char *kasetit)
    {
        f.lainaaja_edit->setEditText(QString());
        f.kasetit_edit->clear();
        kirjoita(f.lainaaja_edit->lineEdit(), QString::fromUtf8(lainaaja));
        kirjoita(f.kasetit_edit, QString::fromUtf8(kasetit));
    }

    // Row 0 is the header row ("ID", "Borrower", "Date"), and lent cards start at row 1. solu
    // takes the column first and the row second.
    static QStringList rivi(const Tlainaa_form &f, int r) { return {f.solu(0, r), f.solu(1, r), f.solu(2, r)}; }
};

} // namespace

TEST_F(LoanCenter, LayoutTextsTabOrderAndEscape)
{
    elokuvat({{"Alien", "7"}});
    avaa([&](Tlainaa_form &f) {
        EXPECT_EQ(f.size(), QSize(403, 341));
        EXPECT_EQ(f.windowTitle(), kieli.hae("LoanCenter.Caption"));
        EXPECT_EQ(f.Lainaa_button->text(), kieli.hae("LoanCenter.Buttons.Loan"));
        EXPECT_EQ(f.sendEmail_button->toolTip(), QStringLiteral("Lähetä sähköpostia valitun elokuvan lainaajalle"));
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(f.lent_list->columnWidth(c), Tlainaa_form::kSarakkeet[c]);
        EXPECT_EQ(rivi(f, 0), QStringList({"ID", "Borrower", "Date"}));
        // Focus may rest on the combo box itself or on its inner line edit.
        EXPECT_TRUE(QApplication::focusWidget() == f.lainaaja_edit || QApplication::focusWidget() == f.lainaaja_edit->lineEdit());
        QWidget *odotettu[] = {f.kasetit_edit, f.Lainaa_button, f.palauta_button};
        for (QWidget *w : odotettu) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), w) << w->objectName().toStdString();
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible());
    });
    lainaa_form();
    // The main window is usable again once Escape has closed the loan center.
    EXPECT_TRUE(form->isEnabled());
}

TEST_F(LoanCenter, LendReturnAndReportUnmatchedWords)
{
    elokuvat({{"Alien", "7"}, {"Aliens", "7"}, {"Heat", "8"}, {"Ronin", ""}});
    avaa([&](Tlainaa_form &f) {
        // With no loans there is still one row, and all of its cells hold the blank string.
        EXPECT_EQ(rivi(f, 1), QStringList({kTyhja, kTyhja, kTyhja})) << "one blank row when nothing is lent";

        // Tape 7 belongs to two cards but produces a single row: 2 rows means the header plus one.
        // The word zzz matches nothing, which raises a message while the lend of 7 still goes
        // through.
        syota(f, "Matti", "7, zzz");
        QTest::mouseClick(f.Lainaa_button, Qt::LeftButton);
        ASSERT_EQ(f.riveja(), 2);
        EXPECT_EQ(rivi(f, 1), QStringList({"7", "Matti", tanaan_teksti()}));
        kieli.tyhjenna_muuttujat();
        kieli.lisaa_muuttuja("%what%", "zzz");
        // Only that one message was shown, with %what% set to the word that matched nothing.
        EXPECT_EQ(viestit(), std::vector<QString>{kieli.hae_muuttujin("LoanCenter.LoanFailed")});

        syota(f, "Maija", "8");
        QTest::mouseClick(f.Lainaa_button, Qt::LeftButton);
        EXPECT_EQ(f.riveja(), 3);

        // Returning by ID: the borrower box must be empty.
        scripted().reset();
        syota(f, "", "7");
        QTest::mouseClick(f.palauta_button, Qt::LeftButton);
        // Returning tape 7 removes its row, and Maija's loan of tape 8 moves up to row 1.
        EXPECT_EQ(rivi(f, 1), QStringList({"8", "Maija", tanaan_teksti()}));
        EXPECT_TRUE(viestit().empty());

        // Returning by borrower clears only that borrower's loans.
        syota(f, "maija", "");
        QTest::mouseClick(f.palauta_button, Qt::LeftButton);
        EXPECT_EQ(f.solu(0, 1), kTyhja);
        syota(f, "Nobody", "");
        QTest::mouseClick(f.palauta_button, Qt::LeftButton);
        kieli.tyhjenna_muuttujat();
        kieli.lisaa_muuttuja("%what%", "Nobody");
        // An unknown borrower gets the same failure message, with %what% set to the borrower.
        EXPECT_EQ(viestit().back(), kieli.hae_muuttujin("LoanCenter.LoanFailed"));
        f.sulje_button->click();
    });
    lainaa_form();
    EXPECT_TRUE(korttilista.muutettu);
    // A lend adds "#LENTTO# name,date" to the card's history, and a return by ID adds
    // "#RETURNED#,date".
    EXPECT_EQ(korttilista[1].lainahistoria,
              QStringList({"#LENTTO# Matti," + tanaan_teksti(), "#RETURNED#," + tanaan_teksti()}));
    // Heat was returned by borrower, and that return added no history entry.
    EXPECT_EQ(korttilista[3].lainahistoria, QStringList({"#LENTTO# Maija," + tanaan_teksti()})) << "no entry by borrower";
    // Ronin has no tape, so "7, zzz" and "8" never reached it.
    EXPECT_TRUE(korttilista[4].lainahistoria.isEmpty());
}

TEST_F(LoanCenter, MissingOrBothInputsWarnAndChangeNothing)
{
    elokuvat({{"Alien", "7"}, {"Ronin", ""}});
    const struct {
        const char *lainaaja, *kasetit;
        bool palauta;
        const char *avain;
    } cases[] = {
        {"Matti", "", false, "LoanCenter.Loan.Error.NoneEntered"},
        {"", "7", false, "LoanCenter.Loan.Error.NoneEntered"},
        {"Matti", ",, ,", false, "LoanCenter.Loan.Error.NoneEntered"}, // never every card without an ID
        {" , ", "7", false, "LoanCenter.Loan.Error.NoneEntered"},
        {"Matti", "7", true, "LoanCenter.Loan.Error.BothEntered"},
        {"", ",,", true, "LoanCenter.Loan.Error.NoneEntered"},
    };
    avaa([&](Tlainaa_form &f) {
        for (const auto &c : cases) {
            scripted().reset();
            syota(f, c.lainaaja, c.kasetit);
            QTest::mouseClick(c.palauta ? f.palauta_button : f.Lainaa_button, Qt::LeftButton);
            // Each case shows exactly one message, and it is a warning.
            ASSERT_EQ(scripted().shown().size(), 1u) << c.lainaaja << "|" << c.kasetit;
            EXPECT_EQ(scripted().shown()[0].type, qlt::MsgType::Warning);
            EXPECT_EQ(scripted().shown()[0].text, kieli.hae(QLatin1String(c.avain))) << c.lainaaja << "|" << c.kasetit;
        }
    });
    lainaa_form();
    EXPECT_TRUE(korttilista[2].lainassa.isEmpty());
    // None of the refused inputs marked the collection as changed.
    EXPECT_FALSE(korttilista.muutettu);
}

TEST_F(LoanCenter, ReturnAllAsksFirstAndWritesNoHistory)
{
    elokuvat({{"Alien", "7", "Matti, lent on: %d"}, {"Heat", "8", "Maija, lent on: %d"}});
    avaa([&](Tlainaa_form &f) {
        // Three rows: the header and the two loans.
        EXPECT_EQ(f.riveja(), 3);
        QTest::mouseClick(f.palauta_kaikki_button, Qt::LeftButton); // No
        EXPECT_EQ(f.riveja(), 3);
        // Queues an Escape answer followed by a Yes. The Escape acts as No, so the Yes stays
        // queued and is dropped below.
        scripted().answerEscapeThenYes();
        QTest::mouseClick(f.palauta_kaikki_button, Qt::LeftButton); // Esc is No here
        EXPECT_EQ(f.riveja(), 3);
        EXPECT_EQ(scripted().dropQueued(), 1) << "Esc left the question open";
        scripted().answer(qlt::mrYes);
        QTest::mouseClick(f.palauta_kaikki_button, Qt::LeftButton);
        EXPECT_EQ(f.solu(0, 1), kTyhja);
    });
    lainaa_form();
    // One confirmation was asked for each of the three presses.
    EXPECT_EQ(viestit(), std::vector<QString>(3, kieli.hae("LoanCenter.ReturnAllConfirm")));
    EXPECT_TRUE(korttilista[1].lainassa.isEmpty() && korttilista[2].lainassa.isEmpty());
    // Unlike a return by ID, return all leaves the lending history untouched.
    EXPECT_TRUE(korttilista[1].lainahistoria.isEmpty());
    EXPECT_TRUE(korttilista.muutettu);
}

TEST_F(LoanCenter, DoubleClickAddsTheRowsWordAndThePlaceholderRowNothing)
{
    // "DVD 12" contains a space, and Ronin Redux has no tape, so both are added in quotes. Heat's
    // unlent tape 12 must not match "DVD 12".
    elokuvat({{"Alien", "DVD 12", "Matti, lent on: %d"}, {"Ronin Redux", "", "Ann, lent on: %d"}, {"Heat", "12"}});
    avaa([&](Tlainaa_form &f) {
        for (int r : {1, 2}) {
            const QRect rect = f.lent_list->visualItemRect(f.lent_list->item(r, 0));
            // A single click first makes the row current, then the double click adds its word.
            QTest::mouseClick(f.lent_list->viewport(), Qt::LeftButton, {}, rect.center());
            QTest::mouseDClick(f.lent_list->viewport(), Qt::LeftButton, {}, rect.center());
        }
        EXPECT_EQ(f.kasetit_edit->text(), QStringLiteral("\"DVD 12\", \"Ronin Redux\""));
        // Returning what was added takes exactly those two cards.
        QTest::mouseClick(f.palauta_button, Qt::LeftButton);
        // Returning the two quoted words empties the list down to the blank row.
        EXPECT_EQ(f.solu(0, 1), kTyhja);
        f.kasetit_edit->clear();
        const QRect rect = f.lent_list->visualItemRect(f.lent_list->item(1, 0));
        QTest::mouseClick(f.lent_list->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(f.lent_list->viewport(), Qt::LeftButton, {}, rect.center());
        // A double click on the blank row adds nothing.
        EXPECT_TRUE(f.kasetit_edit->text().isEmpty());
        QTest::mouseClick(f.sendEmail_button, Qt::LeftButton);
        // Email with only the blank row selected produces one beep and no dialog.
        EXPECT_EQ(scripted().beeps(), 1);
    });
    lainaa_form();
    EXPECT_TRUE(korttilista[3].lainahistoria.isEmpty()) << "tape 12 was never touched";
    // The only modal dialog was the loan center itself.
    EXPECT_EQ(scripted().count(Shown::Modal), 1) << "no reminder for the blank row";
}

TEST_F(LoanCenter, PickingFromTheCardListKeepsTheRunAndAppendsThePicks)
{
    elokuvat({{"Alien", "7"}, {"Nameless", ""}, {"Heat", "8"}});
    avaa([&](Tlainaa_form &f) {
        kirjoita(f.kasetit_edit, "8");
        // Picking from the list closes the loan center, so the card list can open as the next
        // modal dialog.
        QTest::mouseClick(f.select_from_list, Qt::LeftButton);
        EXPECT_FALSE(f.isVisible());
    });
    scripted().answerModal([&](QDialog &d) {
        // The card list is open in lending mode. Its rows are model rows 0 and 1, which are cards
        // 1 and 2.
        EXPECT_TRUE(lista->lainaustila);
        for (int r : {1, 2}) {
            const QPoint p = lista->ListaGrid->visualRect(lista->malli->index(r - 1, 0)).center();
            QTest::mouseClick(lista->ListaGrid->viewport(), Qt::LeftButton, {}, p);
            QTest::mouseDClick(lista->ListaGrid->viewport(), Qt::LeftButton, {}, p);
        }
        return d.result();
    });
    bool nahty = false;
    avaa([&](Tlainaa_form &f) {
        nahty = true;
        // The earlier text is kept, and each pick is appended after ", ": a card with a tape adds
        // the tape, and a card without one adds its quoted name.
        EXPECT_EQ(f.kasetit_edit->text(), QStringLiteral("8, 7, \"Nameless\""));
        // Picking nothing leaves the box as it was.
        QTest::mouseClick(f.select_from_list, Qt::LeftButton);
    });
    // The card list closes without any pick.
    scripted().answerModal([](QDialog &d) { return d.result(); });
    avaa([&](Tlainaa_form &f) {
        EXPECT_EQ(f.kasetit_edit->text(), QStringLiteral("8, 7, \"Nameless\""));
        syota(f, "Matti", "7, \"Nameless\"");
        QTest::mouseClick(f.Lainaa_button, Qt::LeftButton);
        // Both cards were lent: the header plus two rows.
        EXPECT_EQ(f.riveja(), 3);
    });
    lainaa_form();
    EXPECT_TRUE(nahty);
    // Lending mode ends when the picking ends.
    EXPECT_FALSE(lista->lainaustila);
    // Five modal dialogs were shown: three loan center runs and two card lists.
    EXPECT_EQ(scripted().count(Shown::Modal), 5);
    EXPECT_FALSE(korttilista[2].lainassa.isEmpty()) << "a picked nameless card lends by its quoted name";
}

// In the card list opened for picking, Enter picks the selected row as a
// double click does, and the list stays open for more; Esc ends the picking.
TEST_F(LoanCenter, EnterPicksFromTheCardListAndEscEndsThePicking)
{
    elokuvat({{"Alien", "7"}, {"Heat", "8"}, {"Nameless", ""}});
    avaa([&](Tlainaa_form &f) {
        kirjoita(f.kasetit_edit, "1");
        QTest::mouseClick(f.select_from_list, Qt::LeftButton);
    });
    QStringList poimitut;
    scripted().answerModal([&](QDialog &d) {
        d.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        QWidget *g = lista->ListaGrid;
        g->setFocus();
        // Ctrl+Home makes the first row current before the walk.
        QTest::keyClick(g, Qt::Key_Home, Qt::ControlModifier);
        for (int rivi = 1; rivi <= 3; ++rivi) {
            if (rivi > 1)
                QTest::keyClick(g, Qt::Key_Down);
            if (rivi == 2)
                continue; // passed over, not picked
            // Records the name column of the current row before Enter picks it, so the expected
            // text can be built below.
            poimitut << lista->solu(2, lista->Row());
            QTest::keyClick(g, Qt::Key_Return);
            EXPECT_TRUE(d.isVisible()) << "Enter picks and the list stays open";
        }
        QTest::keyClick(g, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
        return d.result();
    });
    QString kasetit;
    // This loan center run only reads what the picks produced.
    avaa([&](Tlainaa_form &f) { kasetit = f.kasetit_edit->text(); });
    lainaa_form();
    ASSERT_EQ(poimitut.size(), 2);
    QStringList odotetut{"1"};
    for (const QString &nimi : poimitut)
        odotetut << (nimi == "Alien" ? "7" : nimi == "Heat" ? "8" : "\"" + nimi + "\"");
    EXPECT_EQ(kasetit, odotetut.join(", "));
    EXPECT_FALSE(lista->lainaustila);
}

TEST_F(LoanCenter, BorrowerBoxCompletesFromTheProfiles)
{
    // Two profiles separated by "## next profile" lines, and each profile's first line is a
    // borrower name.
    profiilit_tiedostoon("Matti\r\n\r\nm@x\r\n## next profile\r\nMaija\r\n\r\n\r\n## next profile\r\n");
    elokuvat({{"Alien", "7"}});
    avaa([&](Tlainaa_form &f) {
        ASSERT_EQ(f.lainaaja_edit->count(), 2);
        QLineEdit *e = f.lainaaja_edit->lineEdit();
        QTest::keyClick(e, Qt::Key_M);
        EXPECT_EQ(e->text(), "Matti");
        // Completion fills in the rest of the name and selects it, so the next key replaces that
        // part.
        EXPECT_EQ(e->selectedText(), "atti");
        QTest::keyClick(e, Qt::Key_Backspace);
        EXPECT_EQ(e->text(), "");
        // Completion ignores case: "mai" completes to "Maija".
        QTest::keyClicks(e, "mai");
        EXPECT_EQ(e->text(), "Maija");
        EXPECT_EQ(e->selectedText(), "ja");
        QTest::keyClicks(e, ",");
        EXPECT_EQ(e->text(), "Maija") << "a comma is refused";
        e->clear();
        QTest::keyClicks(e, "Bo");
        // A name with no matching profile is kept exactly as typed.
        EXPECT_EQ(e->text(), "Bo");
    });
    lainaa_form();
}

TEST_F(LoanCenter, EnterOnAFocusedButtonPressesIt)
{
    elokuvat({{"Alien", "7"}});
    avaa([&](Tlainaa_form &f) {
        syota(f, "Matti", "7");
        f.kasetit_edit->setFocus();
        QTest::keyClick(f.kasetit_edit, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), f.Lainaa_button);
        // Return on the focused loan button lends, just as a click does.
        QTest::keyClick(f.Lainaa_button, Qt::Key_Return);
        EXPECT_EQ(rivi(f, 1), QStringList({"7", "Matti", tanaan_teksti()}));
        f.sulje_button->click();
    });
    lainaa_form();
}

TEST_F(LoanCenter, TheHeaderOfTheLentListStaysWhenTheRowsScroll)
{
    tyhjenna_lista();
    // Twenty loans are enough for the lent list to scroll. Each loan text uses the language's
    // "Lent" word and today's date.
    for (int i = 1; i <= 20; ++i) {
        TKortti &k = lisaa_kortti(QStringLiteral("Movie %1").arg(i));
        k.kasetilla = QString::number(i);
        k.lainassa = QStringLiteral("Maija, ") + kieli.hae("LoanCenter.Lent") + u' ' + tanaan_teksti();
    }
    nykyinen_kortti = 1;
    bool nahty = false;
    avaa([&](Tlainaa_form &f) {
        nahty = true;
        qlt::test::otsikko_pysyy_nakyvissa(*f.lent_list, rivi(f, 0));
        EXPECT_EQ(rivi(f, 0), QStringList({"ID", "Borrower", "Date"}));
    });
    lainaa_form();
    EXPECT_TRUE(nahty);
}

TEST_F(LoanCenter, TheLentListIsOneStopOfTheTabOrderAndArrowsMoveInsideIt)
{
    // Three loans make rows 1 to 3, so arrow moves can be checked within the list.
    elokuvat({{"Alien", "7", "Matti, lent on: %d"}, {"Heat", "8", "Ann, lent on: %d"}, {"Coma", "9", "Bo, lent on: %d"}});
    bool nahty = false;
    avaa([&](Tlainaa_form &f) {
        nahty = true;
        // The borrower box's own edit stands for the box.
        auto tab = [&f](bool taakse = false) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, taakse ? Qt::ShiftModifier : Qt::NoModifier);
            QWidget *w = QApplication::focusWidget();
            if (w == f.lainaaja_edit->lineEdit())
                w = f.lainaaja_edit;
            return w ? w->objectName() : QStringLiteral("(none)");
        };
        ASSERT_EQ(f.riveja(), 4);
        // Focus starts in the borrower box, and Shift+Tab from there reaches the lent list with
        // row 1 current.
        EXPECT_EQ(tab(true), "lent_list");
        EXPECT_EQ(f.lent_list->currentRow(), 1);
        QTest::keyClick(f.lent_list, Qt::Key_Down);
        QTest::keyClick(f.lent_list, Qt::Key_Down);
        QTest::keyClick(f.lent_list, Qt::Key_Right);
        QTest::keyClick(f.lent_list, Qt::Key_Up);
        // Down, Down goes from row 1 to row 3, Right leaves the row as it is, and Up lands on row
        // 2.
        EXPECT_EQ(f.lent_list->currentRow(), 2);

        // One Tab leaves the list wherever its current cell is; one Shift+Tab
        // comes back to the same row.
        EXPECT_EQ(tab(), "lainaaja_edit");
        EXPECT_EQ(tab(true), "lent_list");
        EXPECT_EQ(f.lent_list->currentRow(), 2);
        EXPECT_EQ(tab(true), "sulje_button");

        QStringList kierros;
        // Eleven Tabs go once around all ten stops and back to the lent list, and the list keeps
        // its current row.
        for (int i = 0; i < 11; ++i)
            kierros << tab();
        EXPECT_EQ(kierros, QStringList({"lent_list", "lainaaja_edit", "kasetit_edit", "Lainaa_button", "palauta_button",
                                        "palauta_kaikki_button", "select_from_list", "profiilit_button",
                                        "sendEmail_button", "sulje_button", "lent_list"}));
        EXPECT_EQ(f.lent_list->currentRow(), 2);
        f.sulje_button->click();
    });
    lainaa_form();
    EXPECT_TRUE(nahty);
}

TEST_F(LoanCenter, EnterOnARowOfTheLentListAddsItsWordAsADoubleClickDoes)
{
    elokuvat({{"Alien", "DVD 12", "Matti, lent on: %d"}, {"Ronin Redux", "", "Ann, lent on: %d"}, {"Heat", "12"}});
    bool nahty = false;
    avaa([&](Tlainaa_form &f) {
        nahty = true;
        f.lent_list->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), f.lent_list);
        ASSERT_EQ(f.lent_list->currentRow(), 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        // Keypad Enter adds the row's word just as Return does.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(f.kasetit_edit->text(), QStringLiteral("\"DVD 12\", \"Ronin Redux\""));
        // Enter in the list did not press a default button or close the window.
        EXPECT_TRUE(f.isVisible()) << "Enter closed the window";
        EXPECT_EQ(QApplication::focusWidget(), f.lent_list);

        // With nothing lent the blank row adds nothing.
        QTest::mouseClick(f.palauta_button, Qt::LeftButton);
        ASSERT_EQ(f.solu(0, 1), kTyhja);
        f.kasetit_edit->clear();
        f.lent_list->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // With only the blank row left, Enter adds nothing.
        EXPECT_TRUE(f.kasetit_edit->text().isEmpty());
    });
    lainaa_form();
    EXPECT_TRUE(nahty);
    // The only modal dialog was the loan center itself.
    EXPECT_EQ(scripted().count(Shown::Modal), 1);
}
