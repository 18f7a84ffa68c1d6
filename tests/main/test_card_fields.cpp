/*
 * Tests for the card editor form, run through a fixture that owns the form and the shared globals:
 * the card list korttilista, the current card index, the name list nimilista, the settings form
 * and the language table kieli. Each test writes cards straight into korttilista, loads the
 * current one into the form with updatefields, then types into or leaves fields. It checks both
 * what the field shows and what was written back to the card. The rules covered are the ones that
 * run on leaving a field, on each key, and when focus, hints or layout change. Tests that switch a
 * setting on switch it off again before they end.
 */
#include "card_editor_fixture.h"

#include "core/asetukset_form_code.h"
#include "platform/posted_windows.h"
#include "core/lang_code.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTableWidget>
#include <QTextDocument>

#include <cmath>

using qlt::test::CardEditorTest;
using qlt::test::lisaa_kortti;
using qlt::test::scripted;

namespace {

// Sends a button-less mouse move at pos, with the global position mapped from the widget.
// sendEvent delivers it synchronously, so the widget's move handler has run by the time this
// returns.
void hiiri(QWidget *w, QPoint pos)
{
    QMouseEvent e(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Writes the tape ID, format and tape length of card kortti straight into the list. Empty defaults
// clear format and length. The form is not refreshed, so a test calls updatefields when the form
// must show these values.
void nauha(int kortti, const char *id, const char *formaatti = "", const char *pituus = "")
{
    korttilista[kortti].kasetilla = QString::fromUtf8(id);
    korttilista[kortti].formaatti = QString::fromUtf8(formaatti);
    korttilista[kortti].nauhan_pituus = QString::fromUtf8(pituus);
}

} // namespace

// ---------------------------------------------------------------- leaving fields

TEST_F(CardEditorTest, LeavingAnEmptyTapeFieldNumbersANewTape)
{
    // others holds the tape IDs of the cards after the current one; expected is the ID the empty
    // field must get.
    struct Case {
        std::vector<const char *> others;
        QString expected;
    };
    // By these expectations, only numeric IDs count toward the next number. For others "1", "2",
    // "7b", "##x" the result is 8, so "7b" counts as 7 and "##x" not at all. With only "", "abc"
    // and "0" the result is 1, and a lone "12" gives 13.
    const Case cases[] = {
        {{"1", "2", "7b", "##x"}, "8"},
        {{"", "abc", "0"}, "1"},
        {{"12"}, "13"},
    };
    for (const Case &c : cases) {
        tyhjenna_lista();
        // The current card's stored "99" would make the result 100 if it were counted.
        lisaa_kortti("me").kasetilla = "99"; // its own stored ID does not count
        for (const char *id : c.others)
            lisaa_kortti("other").kasetilla = QString::fromUtf8(id);
        // Makes the first card current; updatefields then loads it into the form before the field
        // is emptied.
        nykyinen_kortti = 1;
        form->updatefields();
        kirjoita_ja_poistu(form->kasetilla_kentta, "");
        EXPECT_EQ(form->kasetilla_kentta->text(), c.expected);
        EXPECT_EQ(korttilista[1].kasetilla, c.expected) << "the card takes the new ID at once";
    }
}

// Closing a window that still has a field focused moves the focus out of it
// while the window is being torn down; no handler of the window may run then.
TEST_F(CardEditorTest, DestroyingTheWindowWithAFieldFocusedIsNoEdit)
{
    // A non-empty format gives the focused field something a leave handler could act on.
    korttilista[1].formaatti = QStringLiteral("DVD");
    form->updatefields();
    form->formaatti_kentta->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    // Without real focus the destruction would move no focus, and the test would pass without
    // checking anything.
    ASSERT_TRUE(form->formaatti_kentta->hasFocus());
    // Cleared so that any handler running during destruction would show up as a change.
    korttilista.muutettu = false;
    form.reset();
    EXPECT_FALSE(korttilista.muutettu) << "closing the window is no edit";
}

TEST_F(CardEditorTest, JoiningATapeTakesItsLengthAndLendingSpreadsOverTheTape)
{
    // Cards 1 to 3 end up on tape 5 with length 180, and card 4 on tape 6 with length 240.
    kortit({"A", "B", "C", "D"});
    nauha(2, "5", "SP", "180");
    nauha(3, "5", "SP", "180");
    nauha(4, "6", "SP", "240");
    // Card 1 joins tape 5 and takes its stored length 180 from the other cards on that tape.
    kirjoita_ja_poistu(form->kasetilla_kentta, "5");
    EXPECT_EQ(korttilista[1].kasetilla, QStringLiteral("5"));
    EXPECT_EQ(korttilista[1].nauhan_pituus, QStringLiteral("180"));

    // Lending is copied to every card with the same tape ID (cards 1, 2 and 3) and to no card of
    // tape 6.
    kirjoita_ja_poistu(form->lainassa_kentta, "Bob");
    for (int i : {1, 2, 3})
        EXPECT_EQ(korttilista[i].lainassa, QStringLiteral("Bob")) << i;
    EXPECT_EQ(korttilista[4].lainassa, QString()) << "another tape";

    // Emptying the field is spread over the tape the same way.
    kirjoita_ja_poistu(form->lainassa_kentta, "");
    for (int i : {1, 2, 3})
        EXPECT_EQ(korttilista[i].lainassa, QString()) << i;

    // A card without a tape ID lends only itself, when stored.
    nykyinen_kortti = 4;
    // Cards 4 and 1 both get an empty tape ID, so an empty ID shared by two cards is also
    // exercised. Card 2, still on tape 5, must not receive the lending.
    korttilista[4].kasetilla.clear();
    form->updatefields();
    korttilista[1].kasetilla.clear();
    kirjoita_ja_poistu(form->lainassa_kentta, "Eve");
    // dosavefields writes the form into the current card, which is where card 4's lending is
    // checked.
    form->dosavefields();
    EXPECT_EQ(korttilista[4].lainassa, QStringLiteral("Eve"));
    EXPECT_EQ(korttilista[2].lainassa, QString());
}

TEST_F(CardEditorTest, ANewTapeAsksItsLengthUnlessAWordOfTheListSaysNot)
{
    int kysytty = 0;
    // Replaces the length prompt with a counter, so each prompt can be counted without a dialog.
    form->komennot.kysy_nauhan_pituus = [&] { ++kysytty; };
    auto &a = asetukset_form();
    a.kysy_pituus.set(true);
    a.ala_kysy_jos.set(true);
    // Word list matched against both the tape ID and the format.
    a.ala_kysy_jos_sisaltaa.set(QStringLiteral("DivX, VCD, SVCD, DVD, Laserdisc, AP"));
    struct Case {
        const char *id;
        const char *format;
        int asked;
    };
    // Worked cases, all on a new tape: "12" with format SP asks once. "DVD12" contains DVD and
    // "ap3" contains AP, so the match ignores case. Format DivX matches even with a plain ID. "5"
    // is card 2's tape, whose length 180 is already known, so it never asks.
    const Case cases[] = {
        {"12", "SP", 1}, {"DVD12", "SP", 0}, {"ap3", "SP", 0}, {"12", "DivX", 0}, {"5", "SP", 0} /* known length */,
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        kortit({"A", "B"});
        // Card 2 supplies the known tape 5 used by the last case.
        nauha(2, "5", "SP", "180");
        form->formaatti_kentta->setEditText(QString::fromUtf8(c.format));
        kysytty = 0;
        kirjoita_ja_poistu(form->kasetilla_kentta, QString::fromUtf8(c.id));
        // The prompt arrives as a posted window, so the test waits until none is pending.
        // Otherwise a count of 0 could be read before the prompt has run.
        ASSERT_TRUE(QTest::qWaitFor([] { return qlt::postedWindowsWaiting() == 0; }));
        EXPECT_EQ(kysytty, c.asked);
    }

    // Without the word list's box every new tape asks.
    a.ala_kysy_jos.set(false);
    // With the word list's box off, "DVD1" and format DVD would both match the list, yet the
    // prompt still comes. The test waits for the count itself.
    kortit({"A"});
    form->formaatti_kentta->setEditText("DVD");
    kysytty = 0;
    kirjoita_ja_poistu(form->kasetilla_kentta, "DVD1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return kysytty == 1; }));
    a.kysy_pituus.set(false);
}

TEST_F(CardEditorTest, ATapeMixingSpeedsAndDiscsIsReportedAfterLeaving)
{
    // Card 1 (LP) and card 2 (DVD) share tape 3, so the tape mixes a tape speed with a disc
    // format.
    kortit({"A", "B"});
    nauha(1, "3", "LP");
    nauha(2, "3", "DVD");
    form->updatefields();
    kirjoita_ja_poistu(form->kasetilla_kentta, "3");
    // The report comes through a posted message, so the test waits for exactly one shown message.
    ASSERT_TRUE(QTest::qWaitFor([] { return scripted().count(qlt::test::Shown::Message) == 1; }));
    EXPECT_EQ(scripted().shown()[0].text, kieli.hae("Main.FormatViolation"));
    EXPECT_EQ(scripted().shown()[0].type, qlt::MsgType::Information);
    // Only a report: the format typed on card 1 stays as it was.
    EXPECT_EQ(korttilista[1].formaatti, QStringLiteral("LP")) << "the card is kept as typed";

    scripted().reset();
    // LP and SP are both speeds, so the same tape raises no message.
    nauha(2, "3", "SP");
    kirjoita_ja_poistu(form->kasetilla_kentta, "3");
    // Waiting until no posted window is pending makes sure a late message would still be counted.
    ASSERT_TRUE(QTest::qWaitFor([] { return qlt::postedWindowsWaiting() == 0; }));
    EXPECT_EQ(scripted().count(qlt::test::Shown::Message), 0);
}

TEST_F(CardEditorTest, RuntimeAndCastAreCompletedOnLeaving)
{
    struct Case {
        QWidget *field;
        const char *typed;
        const char *expected;
    };
    // Runtime: a bare number up to 10 gets "h", and 11 gets " min". A recognised unit is kept.
    // Unrecognised text such as "n/a" still gets "h", and empty text stays empty. Cast: each comma
    // gets one following space, none is doubled, and a trailing comma is left alone.
    const Case cases[] = {
        {form->kesto_kentta, "2", "2h"},          {form->kesto_kentta, "10", "10h"},
        {form->kesto_kentta, "11", "11 min"},     {form->kesto_kentta, "90 min", "90 min"},
        {form->kesto_kentta, "1h", "1h"},         {form->kesto_kentta, "n/a", "n/ah"},
        {form->kesto_kentta, "", ""},             {form->paanayttelijat_kentta, "Ann,B", "Ann, B"},
        {form->paanayttelijat_kentta, "Ann,", "Ann,"}, {form->paanayttelijat_kentta, "A,B, C", "A, B, C"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        kirjoita_ja_poistu(c.field, QString::fromUtf8(c.typed));
        EXPECT_EQ(teksti(c.field), QString::fromUtf8(c.expected));
    }
}

TEST_F(CardEditorTest, ADvdFormatBringsItsDefaults)
{
    auto &a = asetukset_form();
    // Both DVD defaults are switched on, with the audio and picture texts the DVD format must
    // bring.
    a.jos_dvd_muuta_aani.set(true);
    a.aani_kentta_jos_dvd.set("Dolby Digital 5.1");
    a.jos_dvd_muuta_kuva.set(true);
    a.kuva_kentta_jos_dvd.set("2.35:1 Letterbox");
    // Leaving the format as DVD shows the region field, fills audio and aspect from the settings,
    // sets position 1, and stores the card.
    kirjoita_ja_poistu(form->formaatti_kentta, "DVD");
    EXPECT_FALSE(form->region_kentta->isHidden());
    EXPECT_EQ(form->aani_kentta->currentText(), QStringLiteral("Dolby Digital 5.1"));
    EXPECT_EQ(form->kuvasuhde_kentta->currentText(), QStringLiteral("2.35:1 Letterbox"));
    EXPECT_EQ(form->sijainti_kentta->currentText(), QStringLiteral("1"));
    EXPECT_EQ(korttilista[1].aani, QStringLiteral("Dolby Digital 5.1")) << "the card was stored";

    // A non-disc format hides the region field again.
    kirjoita_ja_poistu(form->formaatti_kentta, "SP");
    EXPECT_TRUE(form->region_kentta->isHidden());
    a.jos_dvd_muuta_aani.set(false);
    a.jos_dvd_muuta_kuva.set(false);
}

TEST_F(CardEditorTest, LeavingForAMessageBoxOrMenuRunsNoRule)
{
    form->kesto_kentta->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(form->kesto_kentta, "7");
    // Focus-out with popup, menu-bar and active-window reasons means a message box, menu or window
    // switch took the focus. None of them may run the runtime rule.
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    QCoreApplication::sendEvent(form->kesto_kentta, &popup);
    QFocusEvent menu(QEvent::FocusOut, Qt::MenuBarFocusReason);
    QCoreApplication::sendEvent(form->kesto_kentta, &menu);
    QFocusEvent window(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(form->kesto_kentta, &window);
    EXPECT_EQ(form->kesto_kentta->text(), QStringLiteral("7"));
    // An ordinary Tab focus-out runs the rule, turning "7" into "7h".
    QTest::keyClick(form->kesto_kentta, Qt::Key_Tab);
    EXPECT_EQ(form->kesto_kentta->text(), QStringLiteral("7h"));
}

TEST_F(CardEditorTest, TheNameFieldGrowsWithItsTextAndTheOriginalTitleTakesTheRest)
{
    // Short, medium and very long names cover the lower bound, the range between, and the upper
    // bound.
    for (const QString &name : {QString("Up"), QString(30, u'W'), QString(200, u'W')}) {
        form->nimi_kentta->setText(name);
        form->resizeNimiFields();
        const int w = form->nimi_kentta->width();
        // The name field is kept between 177 and 401 pixels wide.
        EXPECT_GE(w, 177);
        EXPECT_LE(w, 401);
        // The original title starts one pixel before the name field's right edge, and the two
        // widths add up to 434. For example, a width of 177 leaves 257 for the original title.
        EXPECT_EQ(form->AlkupNimi_kentta->x(), form->nimi_kentta->x() + w - 1);
        EXPECT_EQ(form->AlkupNimi_kentta->width(), 434 - w);
        // Resizing never touches the text.
        EXPECT_EQ(form->nimi_kentta->text(), name);
    }
    form->nimi_kentta->setText("Up");
    form->resizeNimiFields();
    EXPECT_EQ(form->nimi_kentta->width(), 177);
    form->nimi_kentta->setText(QString(200, u'W'));
    form->resizeNimiFields();
    EXPECT_EQ(form->nimi_kentta->width(), 401);
}

// ---------------------------------------------------------------- typing

TEST_F(CardEditorTest, EnterStoresAndMovesOnEscRestores)
{
    form->Vuosi_Kentta->setFocus();
    QApplication::processEvents();
    // keyClicks marks the list changed at once, before anything is stored.
    QTest::keyClicks(form->Vuosi_Kentta, "1999");
    EXPECT_TRUE(korttilista.muutettu);
    // Return stores the year and jumps to the next empty field, which here is the format box.
    QTest::keyClick(form->Vuosi_Kentta, Qt::Key_Return);
    EXPECT_EQ(korttilista[1].vuosi, QStringLiteral("1999"));
    EXPECT_EQ(QApplication::focusWidget(), form->formaatti_kentta) << "the next empty field";

    korttilista[1].ohjaaja = "Stored";
    form->updatefields();
    korttilista.muutettu = false;
    form->Ohjaaja_Kentta->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(form->Ohjaaja_Kentta, "xyz");
    // Esc puts the stored text back and leaves the card as it was. The key still marks the list
    // changed.
    QTest::keyClick(form->Ohjaaja_Kentta, Qt::Key_Escape);
    EXPECT_EQ(form->Ohjaaja_Kentta->text(), QStringLiteral("Stored"));
    EXPECT_EQ(korttilista[1].ohjaaja, QStringLiteral("Stored"));
    EXPECT_TRUE(korttilista.muutettu) << "Esc still counts as typing";
}

TEST_F(CardEditorTest, NamesGetCapitalInitialsAndThePositionRefusesHash)
{
    struct Case {
        QWidget *field;
        const char *typed;
        const char *expected;
    };
    // Every word after a space or comma gets a capital, including letters outside ASCII. The comma
    // gains a space. The position field drops each '#'.
    const Case cases[] = {
        {form->paanayttelijat_kentta, "ann, bob smith", "Ann, Bob Smith"},
        {form->paanayttelijat_kentta, "ärjä,öljy", "Ärjä, Öljy"},
        {form->Ohjaaja_Kentta, "äkä, ö å", "Äkä, Ö Å"},
        {form->Ohjaaja_Kentta, "x", "X"},
        {form->sijainti_kentta, "#2#", "2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        kirjoita_ja_poistu(c.field, QString::fromUtf8(c.typed));
        EXPECT_EQ(teksti(c.field), QString::fromUtf8(c.expected));
    }
}

TEST_F(CardEditorTest, CombosCompleteFromTheirItems)
{
    QComboBox *c = form->luokitus_kentta;
    c->clear();
    c->addItems({"Action", "Draama", "Dokumentti"});
    c->setEditText(QString());
    c->setFocus();
    QApplication::processEvents();
    // "dr" matches "Draama" without regard to case; the completed tail is left selected, so the
    // next key replaces it.
    QTest::keyClicks(c, "dr");
    EXPECT_EQ(c->currentText(), QStringLiteral("Draama"));
    EXPECT_EQ(c->lineEdit()->selectedText(), QStringLiteral("aama"));
    // No item begins with "drx", so the key simply replaces the selection.
    QTest::keyClicks(c, "x");
    EXPECT_EQ(c->currentText(), QStringLiteral("Drx")) << "no item: the key replaces the selection";

    // Backspace right after the first character removes that character only.
    c->setEditText("Action");
    // With the cursor after the first character, Backspace removes only that character and brings
    // no completion back.
    c->lineEdit()->setCursorPosition(1);
    QTest::keyClick(c, Qt::Key_Backspace);
    EXPECT_EQ(c->currentText(), QStringLiteral("ction"));
}

TEST_F(CardEditorTest, TheCastFieldCompletesTheLastName)
{
    // List order matters: the first name beginning with the typed letter wins.
    nimilista = QStringList{"Bob Hope", "Matt Damon", "Mary"};
    QLineEdit *e = form->paanayttelijat_kentta;
    e->setFocus();
    QApplication::processEvents();
    // Only the part after the last comma is completed. "m" matches the first name in the list that
    // begins with m, and its tail is selected.
    QTest::keyClicks(e, "Ann, m");
    EXPECT_EQ(e->text(), QStringLiteral("Ann, Matt Damon"));
    EXPECT_EQ(e->selectedText(), QStringLiteral("att Damon"));
    // Return accepts the completion and clears the selection, but keeps the focus in the field.
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(e->text(), QStringLiteral("Ann, Matt Damon"));
    EXPECT_FALSE(e->hasSelectedText());
    EXPECT_EQ(QApplication::focusWidget(), e);

    // Enter without a completion neither stores nor moves on.
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), e);
    EXPECT_EQ(korttilista[1].paanayttelijat, QString());

    // Backspace takes the letter and its completion together.
    e->setText("Ann, ");
    // "b" completes to the first name beginning with b; one Backspace then drops both the letter
    // and its completion.
    QTest::keyClicks(e, "b");
    EXPECT_EQ(e->text(), QStringLiteral("Ann, Bob Hope"));
    QTest::keyClick(e, Qt::Key_Backspace);
    EXPECT_EQ(e->text(), QStringLiteral("Ann, "));
    EXPECT_FALSE(e->hasSelectedText());

    // No name begins so: the key is typed as it is, with its capital.
    QTest::keyClicks(e, "x");
    EXPECT_EQ(e->text(), QStringLiteral("Ann, X"));

    // Backspace right after the first character removes that character only.
    e->setCursorPosition(1);
    QTest::keyClick(e, Qt::Key_Backspace);
    EXPECT_EQ(e->text(), QStringLiteral("nn, X"));
}

// The cards give the expected list by card, in order: the cast split on commas and trimmed, then
// the director, then the first extra field trimmed, with empty entries kept. Card 1 gives "Zed
// Zoo", "Yul", "", "", and card 2 gives "", "Quentin", "Writer".
TEST_F(CardEditorTest, TheNameListIsBuiltOnceFromTheCollection)
{
    kortit({"A", "B"});
    korttilista[1].paanayttelijat = "Zed Zoo, Yul";
    korttilista[2].ohjaaja = "Quentin";
    korttilista[2].lisatieto[0] = " Writer ";
    asetukset_form().BuildFromCurrent.set(true);
    form->paanayttelijat_kentta->setFocus();
    QApplication::processEvents();
    // The list is built on the first key, so the typed "q" already completes against it.
    QTest::keyClicks(form->paanayttelijat_kentta, "q");
    // Switched off right after the key; the list built by then is what is checked.
    asetukset_form().BuildFromCurrent.set(false);
    EXPECT_EQ(nimilista, QStringList({"Zed Zoo", "Yul", "", "", "", "Quentin", "Writer"}));
    EXPECT_EQ(form->paanayttelijat_kentta->text(), QStringLiteral("Quentin"));
}

TEST_F(CardEditorTest, EnterIsAKeyLikeAnyOtherForTheNameList)
{
    // One card with cast "Zed" and no director or extra field yields "Zed", "", "".
    kortit({"A"});
    korttilista[1].paanayttelijat = "Zed";
    form->updatefields();
    asetukset_form().BuildFromCurrent.set(true);
    form->paanayttelijat_kentta->setFocus();
    QApplication::processEvents();
    form->paanayttelijat_kentta->end(false);
    // Return, like a letter, builds the list. With no completion to accept, the text stays and the
    // focus does not move.
    QTest::keyClick(form->paanayttelijat_kentta, Qt::Key_Return);
    asetukset_form().BuildFromCurrent.set(false);
    EXPECT_EQ(nimilista, QStringList({"Zed", "", ""}));
    EXPECT_EQ(form->paanayttelijat_kentta->text(), QStringLiteral("Zed"));
    EXPECT_EQ(QApplication::focusWidget(), form->paanayttelijat_kentta);
}

TEST_F(CardEditorTest, TheMemoGrowsOverLongTextsOnly)
{
    // 135 characters stay in the small memo and 136 expand it. The mouse move over the memo's
    // viewport makes the form check the length.
    for (int length : {135, 136}) {
        SCOPED_TRACE(length);
        form->Kommentti_Kentta->setPlainText(QString(length, u'x'));
        hiiri(form->Kommentti_Kentta->viewport(), QPoint(20, 20));
        QApplication::processEvents();
        const bool laajennettu = length > 135;
        EXPECT_EQ(form->muistio_laajennettu, laajennettu);
        // Expanded, the memo moves up from y 280 to 248 and grows from 49 to 114 pixels high,
        // covering the lending label, which is hidden.
        EXPECT_EQ(form->Kommentti_Kentta->y(), laajennettu ? 248 : 280);
        EXPECT_EQ(form->Kommentti_Kentta->height(), laajennettu ? 114 : 49);
        EXPECT_EQ(form->Lainassa->isHidden(), laajennettu);
    }
    // Moving over the window outside the controls brings it back.
    hiiri(form->asiakasalue, QPoint(640, 460));
    QApplication::processEvents();
    EXPECT_FALSE(form->muistio_laajennettu);
    EXPECT_EQ(form->Kommentti_Kentta->y(), 280);
    EXPECT_EQ(form->Kommentti_Kentta->height(), 49);
    EXPECT_FALSE(form->Lainassa->isHidden());
}

TEST_F(CardEditorTest, EnteringThePositionOffersTheNextFreeOneWithAHint)
{
    // Cards 1 and 2 share tape 6, where card 2 holds position 3. Card 3 on tape 7 holds 5, which
    // must not count.
    kortit({"A", "B", "C"});
    nauha(1, "6");
    nauha(2, "6");
    korttilista[2].sijainti = "3";
    nauha(3, "7");
    korttilista[3].sijainti = "5";
    form->updatefields();
    form->sijainti_kentta->setFocus();
    QApplication::processEvents();
    // Entering the position field offers one past the highest position used on the same tape: 3
    // gives 4.
    EXPECT_EQ(form->sijainti_kentta->currentText(), QStringLiteral("4"));
    EXPECT_TRUE(form->hintmemo->isVisible());
    EXPECT_EQ(form->hintmemo->toPlainText(), kieli.hae("Main.Hint.Position"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_FALSE(form->hintmemo->isVisible()) << "leaving a field hides the hint";
}

TEST_F(CardEditorTest, AFieldsHintGoesWhileAnotherWindowHasTheKeysAndComesBackWithTheField)
{
    kortit({"A"});
    nauha(1, "6");
    form->updatefields();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->sijainti_kentta->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(form->hintmemo->isVisible());

    // A modal child dialog takes the active window and the keys away from the form.
    QDialog toinen(form.get());
    toinen.setModal(true);
    toinen.show();
    QApplication::setActiveWindow(&toinen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &toinen; }));
    EXPECT_FALSE(form->hintmemo->isVisible()) << "a hint does not stay up beside a dialog";

    toinen.close();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == form.get(); }));
    // The focus may land on the combo's child editor rather than on the combo itself, so both are
    // accepted.
    EXPECT_TRUE(form->sijainti_kentta->isAncestorOf(QApplication::focusWidget())
                || QApplication::focusWidget() == form->sijainti_kentta);
    EXPECT_TRUE(form->hintmemo->isVisible()) << "the field that has the keys again shows its hint";
}

TEST_F(CardEditorTest, TheFocusedFieldsLabelIsLit)
{
    // Distinct colours let the lit label be told apart from the normal ones.
    asetukset_form().asetukset.MainForm_hilighted = QColor(Qt::red);
    asetukset_form().asetukset.MainForm_normal = QColor(Qt::black);
    // Labels are paired with the field they stand for, not by name: the position field lights the
    // tape label and the DVD type box lights the format label.
    const std::pair<QWidget *, QLabel *> cases[] = {
        {form->Vuosi_Kentta, form->Vuosi},
        {form->sijainti_kentta, form->Kasetilla},
        {form->dvd_type_kentta, form->Formaatti},
        {form->kuvasuhde_kentta, form->kuvasuhde},
    };
    // The DVD format shows the disc fields, so the DVD type box can take focus.
    form->formaatti_kentta->setEditText("DVD");
    for (auto [field, label] : cases) {
        field->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::red)) << label->objectName().toStdString();
        // The name label, whose field is never focused here, keeps the normal colour.
        EXPECT_EQ(form->Nimi->palette().color(QPalette::WindowText), QColor(Qt::black));
    }
}

TEST_F(CardEditorTest, TheHintBoxPassesTheFocusOnToAnEmptyField)
{
    kortit({"A"});
    // Every field is filled, so that only the field a case empties is left empty.
    for (QLineEdit *e : form->asiakasalue->findChildren<QLineEdit *>())
        if (e->text().isEmpty())
            e->setText("x");
    for (QComboBox *c : form->asiakasalue->findChildren<QComboBox *>())
        if (c->currentText().isEmpty())
            c->setEditText("1");
    // Puts the focus on the hint box by way of the custom-field grid.
    auto vihjeeseen = [this] {
        form->custom_kentat_grid->setFocus();
        form->hintmemo->show();
        form->hintmemo->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), form->hintmemo);
    };
    form->Vuosi_Kentta->clear();
    vihjeeseen();
    // korosta_kentta with no field, called while the hint has the focus, sends the focus to the
    // one empty field.
    form->korosta_kentta(nullptr);
    EXPECT_EQ(QApplication::focusWidget(), form->Vuosi_Kentta);

    // With no empty field left the focus has nowhere to go, and stays.
    form->Vuosi_Kentta->setText("1999");
    vihjeeseen();
    form->korosta_kentta(nullptr);
    EXPECT_EQ(QApplication::focusWidget(), form->hintmemo);
    // The hint was shown by hand, so it is hidden again for the tests that follow.
    form->hintmemo->hide();
}

TEST_F(CardEditorTest, TheSharedDatabaseLendsItsNamesAndIsEmptiedAgain)
{
    auto &a = asetukset_form();
    // Names come from the shared database, because the internal database is switched off.
    a.BuildFromDB.set(true);
    a.enable_internal_db.set(false);
    tietokanta.clear();
    form->paanayttelijat_kentta->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(form->paanayttelijat_kentta, "a");
    a.BuildFromDB.set(false);
    EXPECT_FALSE(nimilista.isEmpty()) << "names of the shared database";
    EXPECT_EQ(tietokanta.count(), 0) << "emptied again";
    // After the load, the caption and the enabled state must be back as they were.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Quillotheque v1.38")) << "the caption comes back";
    EXPECT_TRUE(form->isEnabled());
}

TEST_F(CardEditorTest, ClickingTheRuntimeAndScriptLabels)
{
    korttilista[1].kesto = "90 min";
    // Minutes mode is on, so the stored "90 min" is shown unchanged.
    asetukset_form().minuutteina.set(true);
    asetukset_form().tunteina.set(false);
    form->updatefields();
    EXPECT_EQ(form->kesto_kentta->text(), QStringLiteral("90 min"));
    // Clicking the runtime label switches to hours, turning 90 minutes into "1h 30min" and saving
    // the setting. A second click switches back.
    QTest::mouseClick(form->Kesto, Qt::LeftButton);
    EXPECT_EQ(form->kesto_kentta->text(), QStringLiteral("1h 30min"));
    EXPECT_TRUE(asetukset_form().tunteina.value());
    QTest::mouseClick(form->Kesto, Qt::LeftButton);
    EXPECT_EQ(form->kesto_kentta->text(), QStringLiteral("90 min"));

    int renamed = 0;
    // Counts the calls to the rename hook instead of opening its dialog.
    form->komennot.muuta_kentan_nimi = [&] { ++renamed; };
    form->Kasikirjoitus_kentta->setText("Someone");
    // Clicking the script label first stores the field's text into the card's first extra field,
    // then calls the hook once.
    QTest::mouseClick(form->Kasikirjoitus, Qt::LeftButton);
    EXPECT_EQ(renamed, 1);
    EXPECT_EQ(korttilista[1].lisatieto[0], QStringLiteral("Someone")) << "stored first";
}

// The original-title hint shows its whole text in either language, also when
// a long name has left the field beside it only a sliver; it stays inside the
// window.
TEST_F(CardEditorTest, TheOriginalTitleHintIsWideEnoughForItsText)
{
    const char *pitka = "The Extraordinary Adventures of a Very Long Movie Name That Fills the Field";
    const struct {
        const char *kieli, *nimi;
        bool kapea;
    } tapaukset[] = {{"English", "Up", false}, {"English", pitka, true}, {"Suomi", "Up", false}, {"Suomi", pitka, true}};
    for (const auto &t : tapaukset) {
        SCOPED_TRACE(std::string(t.kieli) + " " + t.nimi);
        // The language table is emptied before loading, so no text of the previous language is
        // left.
        kieli.nollaa();
        kieli.lataa(qlt::homePath(QStringLiteral("data/lang/%1.lang").arg(QLatin1String(t.kieli))));
        kortit({t.nimi});
        form->nimi_kentta->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        // Tab from the name field reaches the original title, and its hint appears.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->hintmemo->isVisible(); }, 2000));
        ASSERT_EQ(QApplication::focusWidget(), form->AlkupNimi_kentta);
        const QString teksti = kieli.hae(QStringLiteral("Main.Hint.MovieOriginalName"));
        ASSERT_EQ(form->hintmemo->toPlainText(), teksti);
        const int tarve = form->hintmemo->fontMetrics().horizontalAdvance(teksti);
        EXPECT_EQ(form->AlkupNimi_kentta->width() < tarve, t.kapea);
        // One line of text needs its pixel advance plus the document margin on both sides, rounded
        // up. It must fit the viewport, so the hint text is not cut.
        const int rivi = tarve + int(std::ceil(2 * form->hintmemo->document()->documentMargin()));
        EXPECT_LE(rivi, form->hintmemo->viewport()->width()) << "the hint's text is cut";
        EXPECT_GE(form->hintmemo->width(), form->AlkupNimi_kentta->width());
        // The hint must lie entirely inside the client area.
        EXPECT_TRUE(form->asiakasalue->rect().contains(form->hintmemo->geometry()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form->hintmemo->isVisible(); }, 2000));
    }
}

// Each drop-down list of the card opens, from the keyboard, as wide as its
// longest item, however narrow its box is, in either language.
TEST_F(CardEditorTest, EveryDropDownListShowsItsLongestItemWhole)
{
    kortit({"A"});
    // A disc format also shows the region and DVD type boxes, which are checked too.
    korttilista[1].formaatti = QStringLiteral("DVD"); // the disc fields show too
    form->updatefields();
    // Also in a larger bold font, which a skin's style gives the boxes after
    // their lists were filled.
    const struct {
        const char *kieli;
        int pikselit;
    } tapaukset[] = {{"English", 0}, {"Suomi", 0}, {"English", 17}};
    for (const auto &t : tapaukset) {
        kieli.nollaa();
        kieli.lataa(qlt::homePath(QStringLiteral("data/lang/%1.lang").arg(QLatin1String(t.kieli))));
        // Refills the boxes' item texts in the language just loaded.
        form->lataa_kielitiedot();
        for (QComboBox *c : {form->vari_kentta, form->kuvasuhde_kentta, form->aani_kentta, form->maa_kentta,
                             form->luokitus_kentta, form->formaatti_kentta, form->region_kentta, form->dvd_type_kentta}) {
            SCOPED_TRACE(std::string(t.kieli) + " " + std::to_string(t.pikselit) + " " + c->objectName().toStdString());
            // Applied before the list opens, so the list must still fit the larger font.
            c->setStyleSheet(t.pikselit > 0 ? QStringLiteral("QComboBox { font: bold %1px; }").arg(t.pikselit) : QString());
            ASSERT_GT(c->count(), 0);
            ASSERT_TRUE(c->isVisible());
            form->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
            c->setFocus(Qt::OtherFocusReason);
            ASSERT_TRUE(QTest::qWaitFor([&] { return c->hasFocus(); }, 2000));
            // Alt+Down opens the list from the keyboard, without a mouse click.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier);
            QAbstractItemView *lista = c->view();
            ASSERT_TRUE(QTest::qWaitFor([&] { return lista->isVisible(); }, 2000)) << "Alt+Down opens the list";
            // Each side of a row keeps the style's focus-frame margin plus one pixel.
            const int marginaali = lista->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lista) + 1;
            for (int i = 0; i < c->count(); ++i) {
                const QModelIndex ix = c->model()->index(i, 0);
                lista->scrollTo(ix);
                const QRect rivi = lista->visualRect(ix);
                // Each item needs its text advance plus both margins, and its row must end within
                // the viewport.
                const int tarve = lista->fontMetrics().horizontalAdvance(c->itemText(i)) + 2 * marginaali;
                EXPECT_LE(tarve, rivi.width()) << c->itemText(i).toStdString();
                EXPECT_LE(rivi.right(), lista->viewport()->rect().right()) << c->itemText(i).toStdString();
            }
            QTest::keyClick(lista, Qt::Key_Escape);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !lista->isVisible(); }, 2000));
            // The style sheet is removed before the next box and language are tested.
            c->setStyleSheet(QString());
        }
    }
}
