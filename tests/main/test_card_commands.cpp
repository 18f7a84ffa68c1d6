/*
 * Exercises the main card form through CardEditorTest: moving between cards with the buttons, the
 * slider, the wheel and the keys, new and delete, copying and pasting a card with its cover, undo,
 * keyboard shortcuts and the list, find and sort windows. Each test builds its cards with kortit;
 * index 0 holds the dummy card, and nykyinen_kortti counts the shown card from 1. Commands that
 * the form reaches through form->komennot are swapped for lambdas that count their calls or return
 * fixed answers, and scripted() counts beeps, records shown messages and supplies the answer to
 * each confirmation.
 */
#include "card_editor_fixture.h"

#include "core/asetukset_form_code.h"
#include "core/lang_code.h"
#include "main/TVelaScrollUnit.h"
#include "main/VelaButton.h"
#include "main/peruuta_muutokset.h"
#include "platform/program_home.h"
#include "platform/qt_interaction.h"
#include "support/test_home.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QWheelEvent>

using qlt::test::CardEditorTest;
using qlt::test::lisaa_kortti;
using qlt::test::scripted;

namespace {

// The wheel over the middle of w. Widgets that ignore the wheel pass it on to
// the client area, where it is sent here.
void vierita(QWidget *w, int delta)
{
    // A widget whose parent is a scroll area is a viewport and takes the wheel itself; any other
    // widget hands it to the window's asiakasalue child, at the point under w's centre mapped into
    // that child.
    QWidget *target = w;
    if (!qobject_cast<QAbstractScrollArea *>(w->parentWidget()))
        target = w->window()->findChild<QWidget *>("asiakasalue");
    const QPoint global = w->mapToGlobal(QPoint(w->width() / 2, w->height() / 2));
    const QPoint pos = target->mapFromGlobal(global);
    // An angle delta of 120 is one notch of a common wheel; a positive value turns away from the
    // user and a negative one towards the user.
    QWheelEvent e(pos, global, QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &e);
}

} // namespace

// ---------------------------------------------------------------- moving

TEST_F(CardEditorTest, PreviousAndNextStopWithABeepAtTheEnds)
{
    // The steps run in order from card 1, and the beep count adds up: Previous on card 1 beeps
    // (1), Next goes to 2 and then to 3, Next on 3 beeps (2), and Previous ends on 2.
    kortit({"A", "B", "C"});
    struct Step {
        TVelaButton *button;
        int card;
        int beeps;
    };
    const Step steps[] = {
        {form->prev_button, 1, 1}, {form->next_button, 2, 1}, {form->next_button, 3, 1},
        {form->next_button, 3, 2}, {form->prev_button, 2, 2},
    };
    for (const Step &s : steps) {
        QTest::mouseClick(s.button, Qt::LeftButton);
        EXPECT_EQ(nykyinen_kortti, s.card);
        EXPECT_EQ(scripted().beeps(), s.beeps);
    }
    EXPECT_EQ(form->nimi_kentta->text(), QStringLiteral("B"));

    // One real card: both stay on it.
    kortit({"Only"});
    // Clears the earlier beeps, so each of the two clicks on the single card must beep once.
    scripted().reset();
    QTest::mouseClick(form->next_button, Qt::LeftButton);
    QTest::mouseClick(form->prev_button, Qt::LeftButton);
    EXPECT_EQ(nykyinen_kortti, 1);
    EXPECT_EQ(scripted().beeps(), 2);
}

TEST_F(CardEditorTest, TheRightButtonJumpsByTape)
{
    kortit({"A", "B", "C", "D", "E"});
    const char *tapes[] = {"1", "1", "2", "2", "x2"};
    for (int i = 0; i < 5; ++i)
        korttilista[i + 1].kasetilla = QString::fromLatin1(tapes[i]);
    // Card 5's tape ends up as X2, so the tapes read 1, 1, 2, 2, X2.
    korttilista[5].kasetilla = "X2";
    form->updatefields();
    struct Step {
        TVelaButton *button;
        int card;
        int beeps;
    };
    // Right clicks from card 1: Next passes card 2 on tape 1 and lands on card 3, then passes card
    // 4 and lands on card 5; Previous from 5 lands on 4, the last card of tape 2, then on 2, the
    // last card of tape 1. The beeps add up across the steps.
    const Step steps[] = {
        {form->next_button, 3, 0}, // first card of the next tape
        {form->next_button, 5, 0}, // "X2" is not "2"
        {form->next_button, 5, 1}, // last tape
        {form->prev_button, 4, 1}, // last card of the tape before
        {form->prev_button, 2, 1},
        {form->prev_button, 2, 2}, // all earlier cards share its tape
    };
    for (const Step &s : steps) {
        QTest::mouseClick(s.button, Qt::RightButton);
        EXPECT_EQ(nykyinen_kortti, s.card);
        EXPECT_EQ(scripted().beeps(), s.beeps);
    }
}

TEST_F(CardEditorTest, AnEmptyNameStopsTheButtonsButNotTheSlider)
{
    kortit({"A", "B"});
    // With the name cleared, Next refuses to leave the card: it beeps once, the field gets the
    // GiveMovieName prompt selected so it can be typed over, and the stored name stays A.
    form->nimi_kentta->clear();
    QTest::mouseClick(form->next_button, Qt::LeftButton);
    EXPECT_EQ(nykyinen_kortti, 1);
    EXPECT_EQ(scripted().beeps(), 1);
    EXPECT_EQ(form->nimi_kentta->text(), kieli.hae("Main.GiveMovieName"));
    EXPECT_EQ(form->nimi_kentta->selectedText(), kieli.hae("Main.GiveMovieName"));
    EXPECT_EQ(korttilista[1].nimi, QStringLiteral("A")) << "nothing stored";

    form->nimi_kentta->clear();
    // The slider is moved by setting its position and emitting scrolled. Unlike the button, it
    // leaves the card, and it stores the prompt as card 1's name without a beep, even though the
    // field was emptied.
    form->VelaScroll->setPosition(2);
    emit form->VelaScroll->scrolled();
    EXPECT_EQ(nykyinen_kortti, 2);
    EXPECT_EQ(korttilista[1].nimi, kieli.hae("Main.GiveMovieName"));
    EXPECT_EQ(scripted().beeps(), 1);
}

TEST_F(CardEditorTest, DraggingTheSliderBrowsesAndFollowsInTheCardList)
{
    bool listShown = true, results = false;
    std::vector<int> selected;
    // The list hooks report the list as shown without search results, and they record each row the
    // form asks the list to select.
    auto &h = form->komennot;
    h.lista_nakyvissa = [&] { return listShown; };
    h.hakutulos_lista = [&] { return results; };
    h.valitse_listan_entry = [&](int row) { selected.push_back(row); };
    kortit({"A", "B", "C", "D", "E"});
    TVelaScroll *s = form->VelaScroll;
    const int y = s->height() / 2;

    // Pressing at the right edge jumps to the last card, and dragging to the left edge goes to the
    // first card; the list follows each move, which gives rows 5 and then 1.
    QTest::mousePress(s, Qt::LeftButton, {}, QPoint(s->width() - 1, y));
    EXPECT_EQ(nykyinen_kortti, 5);
    EXPECT_EQ(form->nimi_kentta->text(), QStringLiteral("E"));
    // A move event carries no button of its own; the held left button is passed in the buttons
    // argument.
    QMouseEvent move(QEvent::MouseMove, QPointF(0, y), s->mapToGlobal(QPointF(0, y)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(s, &move);
    EXPECT_EQ(nykyinen_kortti, 1);
    QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(0, y));
    EXPECT_EQ(selected, std::vector<int>({5, 1}));

    // A list of search results keeps its own selection; a hidden list too.
    for (auto [shown, withResults] : {std::pair{true, true}, std::pair{false, false}}) {
        listShown = shown;
        results = withResults;
        selected.clear();
        // Clicking at either end still changes the card, but the list is left unselected in both
        // cases.
        QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(s->width() - 1, y));
        EXPECT_EQ(nykyinen_kortti, 5);
        EXPECT_TRUE(selected.empty());
        QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(0, y));
        EXPECT_EQ(nykyinen_kortti, 1);
    }
    EXPECT_EQ(scripted().beeps(), 0);
}

TEST_F(CardEditorTest, TheWheelRatesBrowsesOrScrolls)
{
    kortit({"A", "B", "C"});
    // Starting from a rating that is not a number, one notch up gives 1, one notch down gives 0,
    // and a further notch down changes nothing and leaves the list unmodified.
    korttilista[1].arvosana = "nine";
    struct Rating {
        int delta;
        const char *expected;
        bool modified;
    };
    const Rating rating[] = {{120, "1", true}, {-120, "0", true}, {-120, "0", false}};
    for (const Rating &r : rating) {
        korttilista.muutettu = false;
        vierita(form->arvosana_kuva, r.delta);
        EXPECT_EQ(korttilista[1].arvosana, QString::fromLatin1(r.expected));
        EXPECT_EQ(korttilista.muutettu, r.modified) << r.expected;
    }
    // At 10 a notch up is refused, so 10 is the top of the scale.
    korttilista[1].arvosana = "10";
    korttilista.muutettu = false;
    vierita(form->arvosana_kuva, 120);
    EXPECT_EQ(korttilista[1].arvosana, QStringLiteral("10"));
    EXPECT_FALSE(korttilista.muutettu) << "already at the top";
    EXPECT_EQ(nykyinen_kortti, 1);

    // With the name field focused, the wheel over Tekija browses: a turn towards the user goes to
    // the next card, and a turn away goes back.
    form->nimi_kentta->setFocus();
    QApplication::processEvents();
    vierita(form->Tekija, -120);
    EXPECT_EQ(nykyinen_kortti, 2);
    vierita(form->Tekija, 120);
    EXPECT_EQ(nykyinen_kortti, 1);

    form->Vuosi_Kentta->setFocus();
    QApplication::processEvents();
    vierita(form->Tekija, -120);
    EXPECT_EQ(nykyinen_kortti, 1) << "only the name and cast fields browse";

    // The comment field's viewport takes the wheel itself, and afterwards the field has the focus.
    vierita(form->Kommentti_Kentta->viewport(), -120);
    EXPECT_TRUE(form->Kommentti_Kentta->hasFocus());
}

TEST_F(CardEditorTest, TheWheelOverAComboWithoutFocusLeavesItsValue)
{
    kortit({"A", "B"});
    korttilista[1].luokitus = "Draama";
    form->updatefields();
    form->Vuosi_Kentta->setFocus();
    QApplication::processEvents();
    korttilista.muutettu = false;
    // The wheel goes to the combo under the mouse, as the system sends it.
    auto pyorita = [this](int delta) {
        QComboBox *c = form->luokitus_kentta;
        const QPoint pos(c->width() / 2, c->height() / 2);
        QWheelEvent e(pos, c->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(c, &e);
    };
    // With the year field focused, three notches in either direction leave Draama shown and
    // stored, the card unchanged and the list unmodified.
    for (int delta : {-120, 120, -120}) {
        pyorita(delta);
        EXPECT_EQ(form->luokitus_kentta->currentText(), QStringLiteral("Draama"));
    }
    EXPECT_EQ(nykyinen_kortti, 1);
    EXPECT_EQ(korttilista[1].luokitus, QStringLiteral("Draama"));
    EXPECT_FALSE(korttilista.muutettu);

    // The focused combo turns its items as usual.
    form->luokitus_kentta->setFocus();
    QApplication::processEvents();
    // Only the change is checked; which item comes next depends on the combo's items.
    pyorita(-120);
    EXPECT_NE(form->luokitus_kentta->currentText(), QStringLiteral("Draama"));

    // With the name field focused the wheel over the combo browses instead.
    form->nimi_kentta->setFocus();
    QApplication::processEvents();
    pyorita(-120);
    EXPECT_EQ(nykyinen_kortti, 2);
}

// ---------------------------------------------------------------- new and delete

TEST_F(CardEditorTest, ANewCardTakesTheDefaults)
{
    auto &a = asetukset_form();
    a.maa_kentta_oletus.set("Suomi");
    a.Nopeus_kentta_oletus.set("DVD");
    a.aani_kentta_oletus.set("DTS");
    a.custom1_default.set("Studio");
    kortit({"A"});
    // The new card is added after A, so the list holds the dummy, A and the new card; the new card
    // is shown with the name field focused.
    QTest::mouseClick(form->new_button, Qt::LeftButton);
    ASSERT_EQ(korttilista.count(), 3);
    EXPECT_EQ(nykyinen_kortti, 2);
    EXPECT_TRUE(korttilista.muutettu);
    const TKortti &k = korttilista[2];
    EXPECT_EQ(k.maa, QStringLiteral("Suomi"));
    EXPECT_EQ(k.formaatti, QStringLiteral("DVD"));
    EXPECT_EQ(k.aani, QStringLiteral("DTS"));
    EXPECT_EQ(k.sijainti, QStringLiteral("1")) << "the DVD rules ran";
    // The custom default lands in lisatieto_nimi at index 1.
    EXPECT_EQ(k.lisatieto_nimi[1], QStringLiteral("Studio"));
    EXPECT_EQ(k.nimi, QString());
    EXPECT_TRUE(form->nimi_kentta->hasFocus());
    EXPECT_FALSE(form->region_kentta->isHidden());
    // The defaults stay in the settings object after the test, so they are cleared here.
    for (TextAsetus *t : {&a.maa_kentta_oletus, &a.Nopeus_kentta_oletus, &a.aani_kentta_oletus, &a.custom1_default})
        t->set(QString());
}

TEST_F(CardEditorTest, DeletingKeepsAtLeastOneCard)
{
    struct Case {
        std::vector<const char *> names;
        int shown;
        int answer;
        std::vector<const char *> left;
        const char *shownAfter;
        bool modified;
    };
    // Each case gives the cards, the one shown, the answer to the confirmation, the names left
    // after card 0, the name shown afterwards, and whether the list counts as modified.
    const Case cases[] = {
        {{"A", "B", "C"}, 3, qlt::mrYes, {"A", "B"}, "B", true},   // the last: the new last card
        {{"A", "B", "C"}, 2, qlt::mrYes, {"A", "C"}, "C", true},   // the middle: the one after it
        {{"A"}, 1, qlt::mrYes, {""}, "", true},                    // the only card: an empty one
        {{"A", "B"}, 1, qlt::mrNo, {"A", "B"}, "A", false},        // No changes nothing
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.left.size());
        tyhjenna_lista();
        for (const char *n : c.names)
            lisaa_kortti(QString::fromLatin1(n));
        nykyinen_kortti = c.shown;
        form->updatefields();
        korttilista.muutettu = false;
        scripted().reset();
        scripted().answer(c.answer);
        QTest::mouseClick(form->del_button, Qt::LeftButton);
        ASSERT_EQ(scripted().count(qlt::test::Shown::Message), 1);
        EXPECT_EQ(scripted().shown()[0].text, kieli.hae("Confirm.DelCard"));
        // The count includes the dummy card, so two names left means three entries; deleting the
        // only card leaves one empty card rather than none.
        ASSERT_EQ(korttilista.count(), qsizetype(c.left.size() + 1));
        for (size_t i = 0; i < c.left.size(); ++i)
            EXPECT_EQ(korttilista[qsizetype(i + 1)].nimi, QString::fromLatin1(c.left[i]));
        EXPECT_EQ(korttilista[0].nimi, QString::fromUtf16(kNollakorttiNimi));
        EXPECT_EQ(form->nimi_kentta->text(), QString::fromLatin1(c.shownAfter));
        EXPECT_EQ(korttilista.muutettu, c.modified);
    }
}

// No at the delete question keeps the card, so Esc and the close box of the
// real box answer No: the box closes and every card stays.
TEST_F(CardEditorTest, EscAtTheDeleteQuestionKeepsTheCard)
{
    qlt::QtInteraction real;
    // The real interaction shows a real QMessageBox. The zero-time timer fires once the box's own
    // event loop runs, and it answers the box by Esc or by closing it. It clicks No only if that
    // did not close the box, so the test cannot hang, and answered still shows the failure.
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Esc");
        kortit({"A", "B"});
        nykyinen_kortti = 1;
        form->updatefields();
        korttilista.muutettu = false;
        bool answered = false;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            if (closeBox)
                box->close();
            else
                QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Escape);
            QApplication::processEvents();
            answered = !box->isVisible();
            if (!answered)
                box->button(QMessageBox::No)->click();
        });
        // The real interaction is installed only for the delete click, and scripted() is put back
        // at once, so later tests keep the scripted answers.
        qlt::setUi(&real);
        QTest::mouseClick(form->del_button, Qt::LeftButton);
        qlt::setUi(&scripted());
        EXPECT_TRUE(answered);
        ASSERT_EQ(korttilista.count(), 3);
        EXPECT_EQ(korttilista[1].nimi, QStringLiteral("A"));
        EXPECT_EQ(form->nimi_kentta->text(), QStringLiteral("A"));
        EXPECT_FALSE(korttilista.muutettu);
    }
}

TEST_F(CardEditorTest, DeletingACardDeletesItsCoverButNeverTheDummy)
{
    kortit({"A", "B"});
    // Cover paths are stored relative to the home with backslashes; deleting card 2 removes its
    // file.
    qlt::test::writeHomeFile("data/kannet/11112222.jpg", "jpeg");
    korttilista[2].kansikuva = "data\\kannet\\11112222.jpg";
    poista_kortti(2);
    EXPECT_FALSE(QFile::exists(qlt::test::homeFile("data/kannet/11112222.jpg")));
    // Index 0, the dummy, and index 5, beyond the list, are both ignored, so the dummy and A
    // remain.
    poista_kortti(0);
    poista_kortti(5);
    ASSERT_EQ(korttilista.count(), 2);
    EXPECT_EQ(korttilista[0].nimi, QString::fromUtf16(kNollakorttiNimi));
}

// ---------------------------------------------------------------- copy, paste, undo

TEST_F(CardEditorTest, CopyAndPasteACardWithItsCover)
{
    kortit({"With cover", "B"});
    qlt::test::writeHomeFile("data/kannet/12345678.jpeg", "cover bytes");
    korttilista[1].kansikuva = "data\\kannet\\12345678.jpeg";
    korttilista[1].juoni = "plot";
    form->updatefields();
    // Copying writes the cover into data as kopio with the cover's own extension, and it shows no
    // message.
    form->findChild<QAction *>("kopioi_kortti")->trigger();
    EXPECT_EQ(qlt::test::readHomeFile("data/kopio.jpeg"), QByteArray("cover bytes")) << "the real extension stays";
    EXPECT_EQ(scripted().count(qlt::test::Shown::Message), 0);

    // The paste action's enabled state is set when MuokkaaMenu is about to show, so the signal is
    // emitted before each check.
    emit form->MuokkaaMenu->aboutToShow();
    QAction *liita = form->findChild<QAction *>("Liita_kortti");
    ASSERT_TRUE(liita->isEnabled());
    korttilista.muutettu = false;
    liita->trigger();
    // Pasting adds the copy as card 3 and shows it. Its cover gets a new file name in data\kannet
    // with the same extension and the copied bytes, and kopio is removed.
    ASSERT_EQ(korttilista.count(), 4);
    EXPECT_EQ(nykyinen_kortti, 3);
    const TKortti &k = korttilista[3];
    EXPECT_EQ(k.nimi, QStringLiteral("With cover"));
    EXPECT_EQ(k.juoni, QStringLiteral("plot"));
    EXPECT_TRUE(korttilista.muutettu);
    EXPECT_TRUE(k.kansikuva.startsWith("data\\kannet\\"));
    EXPECT_TRUE(k.kansikuva.endsWith(".jpeg"));
    EXPECT_NE(k.kansikuva, korttilista[1].kansikuva);
    EXPECT_EQ(qlt::test::readHomeFile(QString(k.kansikuva).replace('\\', '/')), QByteArray("cover bytes"));
    EXPECT_FALSE(QFile::exists(qlt::test::homeFile("data/kopio.jpeg"))) << "the copy picture is used up";

    // One copy pastes once.
    emit form->MuokkaaMenu->aboutToShow();
    EXPECT_FALSE(liita->isEnabled());
    liita->trigger();
    EXPECT_EQ(korttilista.count(), 4);
}

TEST_F(CardEditorTest, CopyingExtractsACoverThatIsNotYetOnDisk)
{
    kortit({"A", "Packed"});
    nykyinen_kortti = 2;
    form->updatefields();
    korttilista[2].kansikuva = "data\\kannet\\55556666.gif";
    std::vector<int> extracted;
    // The hook handles a cover that is not yet on disk: it records the card index and writes the
    // file that the copy then reads.
    form->komennot.pura_kansikuva = [&](int kortti) {
        extracted.push_back(kortti);
        qlt::test::writeHomeFile("data/kannet/55556666.gif", "packed gif");
    };
    form->findChild<QAction *>("kopioi_kortti")->trigger();
    EXPECT_EQ(extracted, std::vector<int>{2});
    EXPECT_EQ(qlt::test::readHomeFile("data/kopio.gif"), QByteArray("packed gif"));
    EXPECT_EQ(scripted().count(qlt::test::Shown::Message), 0);

    // Already on disk: nothing is extracted again.
    extracted.clear();
    form->findChild<QAction *>("kopioi_kortti")->trigger();
    EXPECT_TRUE(extracted.empty());
    EXPECT_EQ(qlt::test::readHomeFile("data/kopio.gif"), QByteArray("packed gif"));
    // Both files are removed, so no later test finds them.
    QFile::remove(qlt::test::homeFile("data/kopio.gif"));
    QFile::remove(qlt::test::homeFile("data/kannet/55556666.gif"));
}

TEST_F(CardEditorTest, APasteWithoutItsPictureLosesOnlyTheCover)
{
    kortit({"A"});
    qlt::test::writeHomeFile("data/kannet/87654321.jpg", "x");
    korttilista[1].kansikuva = "data\\kannet\\87654321.jpg";
    form->findChild<QAction *>("kopioi_kortti")->trigger();
    // kopio is removed between the copy and the paste, so the paste finds no picture: the card is
    // still added, without a cover, and one message is shown.
    QFile::remove(qlt::test::homeFile("data/kopio.jpg"));
    emit form->MuokkaaMenu->aboutToShow();
    form->findChild<QAction *>("Liita_kortti")->trigger();
    ASSERT_EQ(korttilista.count(), 3);
    EXPECT_EQ(korttilista[2].kansikuva, QString());
    EXPECT_EQ(scripted().texts(), std::vector<QString>{QStringLiteral("error while copying cover images, cover lost")});
}

TEST_F(CardEditorTest, CtrlZUndoesTheEditsOfTheCard)
{
    kortit({"A", "B"});
    form->Vuosi_Kentta->setFocus();
    QApplication::processEvents();
    // Return stores the typed year into card 1 before the undo is tried.
    QTest::keyClicks(form->Vuosi_Kentta, "2001");
    QTest::keyClick(form->Vuosi_Kentta, Qt::Key_Return);
    EXPECT_EQ(korttilista[1].vuosi, QStringLiteral("2001"));
    // Ctrl+Z goes to whichever widget has focus, and it takes both the stored card and the field
    // back to the empty year.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(korttilista[1].vuosi, QString());
    EXPECT_EQ(form->Vuosi_Kentta->text(), QString());
}

TEST_F(CardEditorTest, UndoAfterABeepAtTheEndOrOnANewCard)
{
    // A move that only beeps keeps the snapshot of the card shown.
    struct End {
        const char *what;
        int shown;
        // A pointer to member picks the previous or the next button, and it is applied to the form
        // at the click.
        TVelaButton *TMain_form::*button;
    };
    const End ends[] = {{"previous on the first card", 1, &TMain_form::prev_button},
                        {"next on the last card", 2, &TMain_form::next_button}};
    for (const End &e : ends) {
        SCOPED_TRACE(e.what);
        kortit({"A", "B"});
        nykyinen_kortti = e.shown;
        form->updatefields();
        form->Vuosi_Kentta->setFocus();
        QApplication::processEvents();
        // The year is only typed, not confirmed; the move that beeps still stores it, and Ctrl+Z
        // then returns the card to what it was when shown.
        QTest::keyClicks(form->Vuosi_Kentta, "1999");
        scripted().reset();
        QTest::mouseClick((*form).*(e.button), Qt::LeftButton);
        ASSERT_EQ(scripted().beeps(), 1);
        EXPECT_EQ(korttilista[e.shown].vuosi, QStringLiteral("1999")) << "stored before the move";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(korttilista[e.shown].vuosi, QString());
        EXPECT_EQ(form->Vuosi_Kentta->text(), QString());
    }

    // A new card's snapshot is taken before the defaults are filled in.
    auto &a = asetukset_form();
    a.maa_kentta_oletus.set("Suomi");
    a.aani_kentta_oletus.set("DTS");
    kortit({"A"});
    QTest::mouseClick(form->new_button, Qt::LeftButton);
    ASSERT_EQ(nykyinen_kortti, 2);
    ASSERT_EQ(korttilista[2].maa, QStringLiteral("Suomi"));
    // Ctrl+Z empties both defaulted fields in the card, and maa_kentta shows nothing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(korttilista[2].maa, QString());
    EXPECT_EQ(korttilista[2].aani, QString());
    EXPECT_EQ(form->maa_kentta->currentText(), QString());
    a.maa_kentta_oletus.set(QString());
    a.aani_kentta_oletus.set(QString());
}

// ---------------------------------------------------------------- keys

TEST_F(CardEditorTest, FunctionKeysRunTheirCommands)
{
    int sort = 0, search = 0, next = 0, list = 0, big = 0;
    bool words = false;
    // The hooks count their calls, and hakusanoja returns words, so F3 can be tried both ways.
    auto &h = form->komennot;
    h.sort_nayta = [&] { ++sort; };
    h.etsi_nayta = [&] { ++search; };
    h.hakusanoja = [&] { return words; };
    h.etsi_seuraava = [&] { ++next; };
    h.tee_lista = [&] { ++list; };
    h.iso_lista = [&] { ++big; };
    kortit({"A", "B", "C"});
    form->Vuosi_Kentta->setFocus();
    QApplication::processEvents();
    auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), k, m);
    };

    key(Qt::Key_F4, Qt::ShiftModifier);
    key(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(sort, 0) << "F4 only without modifiers";
    key(Qt::Key_F4);
    EXPECT_EQ(sort, 1);

    // F3 with hakusanoja false opens the search window; once it returns true, Shift+F3 searches on
    // and does not open the window.
    key(Qt::Key_F3);
    EXPECT_EQ(search, 1);
    words = true;
    key(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(next, 1);
    EXPECT_EQ(search, 1);

    // F2 both rebuilds the list and shows its big form, one call each.
    key(Qt::Key_F2);
    EXPECT_EQ(list, 1);
    EXPECT_EQ(big, 1);

    // Ctrl+End and Ctrl+Home jump to the last and the first card; Ctrl+Alt with an arrow steps one
    // card.
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(nykyinen_kortti, 3);
    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(nykyinen_kortti, 1);
    key(Qt::Key_Right, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(nykyinen_kortti, 2);
    key(Qt::Key_Left, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(nykyinen_kortti, 1);

    form->nimi_kentta->setFocus();
    QApplication::processEvents();
    // Shift+F6 adds a card: the dummy, three cards and the new one make five, and card 4 is shown.
    // Ctrl+F5 answered Yes deletes it, which leaves four entries and shows card 3.
    key(Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_EQ(korttilista.count(), 5);
    EXPECT_EQ(nykyinen_kortti, 4);
    form->nimi_kentta->setText("D");
    scripted().answer(qlt::mrYes);
    key(Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(korttilista.count(), 4);
    EXPECT_EQ(nykyinen_kortti, 3);
}

// Alt+Left/Right and Ctrl+Page Up/Down, which no desktop takes, change the
// card from every kind of control, store the shown card first and go no
// further: the control keeps its place and the new card's value.
TEST_F(CardEditorTest, CardKeysThatNoDesktopTakesStepThroughTheCards)
{
    kortit({"A", "B", "C"});
    QComboBox *formaatti = form->formaatti_kentta;
    // Each card gets a different one of the first three format items, so the combo's text shows
    // which card was loaded.
    ASSERT_GE(formaatti->count(), 3);
    for (int i = 1; i <= 3; ++i)
        korttilista[i].formaatti = formaatti->itemText(i - 1);
    form->updatefields();
    struct Tapaus {
        QWidget *kentta;
        Qt::Key nappain;
        Qt::KeyboardModifiers mods;
        int kortti;
    };
    // From card 1: Alt+Right goes to 2, Ctrl+Page Down to 3, Ctrl+Page Up to 2, Alt+Left to 1 and
    // Ctrl+Page Down to 2; with Shift added, neither key moves.
    const Tapaus tapaukset[] = {
        {form->Vuosi_Kentta, Qt::Key_Right, Qt::AltModifier, 2},
        {formaatti, Qt::Key_PageDown, Qt::ControlModifier, 3},
        {form->Kommentti_Kentta, Qt::Key_PageUp, Qt::ControlModifier, 2},
        {form->custom_kentat_grid, Qt::Key_Left, Qt::AltModifier, 1},
        {form->nimi_kentta, Qt::Key_PageDown, Qt::ControlModifier, 2},
        {form->nimi_kentta, Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier, 2},
        {form->nimi_kentta, Qt::Key_PageDown, Qt::ControlModifier | Qt::ShiftModifier, 2},
    };
    for (const Tapaus &t : tapaukset) {
        SCOPED_TRACE(t.kentta->objectName().toStdString() + " " + QKeySequence(t.nappain | t.mods).toString().toStdString());
        t.kentta->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        // The grid needs a current cell, so the test can check that the cell survives the change
        // of card.
        if (t.kentta == form->custom_kentat_grid)
            form->custom_kentat_grid->setCurrentCell(1, 1);
        const int ennen = nykyinen_kortti;
        if (t.kentta == form->Vuosi_Kentta)
            QTest::keyClicks(form->Vuosi_Kentta, "1950");
        // The key goes to the focused widget, which for a combo or the grid may be a child of the
        // listed control.
        QTest::keyClick(QApplication::focusWidget(), t.nappain, t.mods);
        EXPECT_EQ(nykyinen_kortti, t.kortti);
        if (t.kentta == form->Vuosi_Kentta)
            EXPECT_EQ(korttilista[ennen].vuosi, QStringLiteral("1950")) << "stored before the change";
        // After every key the format combo must show the new card's value, whatever control had
        // the focus.
        EXPECT_EQ(formaatti->currentText(), korttilista[nykyinen_kortti].formaatti);
        if (t.kentta == form->custom_kentat_grid)
            EXPECT_EQ(form->custom_kentat_grid->currentColumn(), 1) << "the grid kept its cell";
        QWidget *nyt = QApplication::focusWidget();
        EXPECT_TRUE(nyt == t.kentta || t.kentta->isAncestorOf(nyt)) << "the keyboard stays where it was";
    }
    // The stepping leaves the formats set at the start unchanged.
    EXPECT_EQ(korttilista[1].formaatti, formaatti->itemText(0));
    EXPECT_EQ(korttilista[2].formaatti, formaatti->itemText(1));
    EXPECT_EQ(korttilista[3].formaatti, formaatti->itemText(2));
}

TEST_F(CardEditorTest, F2F3F5AndF6ActWhateverModifiersAreHeld)
{
    int list = 0, next = 0;
    auto &h = form->komennot;
    h.tee_lista = [&] { ++list; };
    h.hakusanoja = [] { return true; };
    h.etsi_seuraava = [&] { ++next; };
    kortit({"A"});
    // Alt last: Alt+F5 belongs to the skin reload, so its new card stays.
    const Qt::KeyboardModifiers mods[] = {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier,
                                          Qt::ControlModifier | Qt::ShiftModifier, Qt::AltModifier};
    // round counts the passes, so the next-search count from F3 must equal it.
    int round = 0;
    for (const Qt::KeyboardModifiers m : mods) {
        SCOPED_TRACE(int(m));
        ++round;
        form->nimi_kentta->setFocus();
        QApplication::processEvents();
        const int listsBefore = list; // new and delete rebuild the list too
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2, m);
        EXPECT_EQ(list, listsBefore + 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3, m);
        EXPECT_EQ(next, round);

        // Each round F6 adds card 2, and F5 answered Yes removes it again, so every round starts
        // from the single card A.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, m);
        ASSERT_EQ(korttilista.count(), 3);
        EXPECT_EQ(nykyinen_kortti, 2);
        if (m == Qt::AltModifier)
            break;
        form->nimi_kentta->setText("New");
        scripted().answer(qlt::mrYes);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5, m);
        ASSERT_EQ(korttilista.count(), 2);
        EXPECT_EQ(nykyinen_kortti, 1);
    }

    // F3 stores the shown card before it searches.
    form->Vuosi_Kentta->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(form->Vuosi_Kentta, "1977");
    // F3 is pressed in the year field while the year is still only typed, not confirmed.
    QTest::keyClick(form->Vuosi_Kentta, Qt::Key_F3);
    EXPECT_EQ(korttilista[nykyinen_kortti].vuosi, QStringLiteral("1977"));
}

TEST_F(CardEditorTest, EveryKeyPressPutsOffTheCoverExtraction)
{
    int putOff = 0;
    form->komennot.viivasta_kansien_purku = [&] { ++putOff; };
    kortit({"A"});
    struct Case {
        QWidget *field;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    };
    // A letter, a shifted letter, an arrow in a combo and an unbound function key all count, each
    // pressed in a different field.
    const Case cases[] = {
        {form->nimi_kentta, Qt::Key_X, Qt::NoModifier},
        {form->Kommentti_Kentta, Qt::Key_Y, Qt::ShiftModifier},
        {form->maa_kentta, Qt::Key_Left, Qt::NoModifier},
        {form->Vuosi_Kentta, Qt::Key_F12, Qt::NoModifier},
    };
    int presses = 0;
    for (const Case &c : cases) {
        c.field->setFocus();
        QApplication::processEvents();
        QTest::keyClick(QApplication::focusWidget(), c.key, c.mods);
        presses += c.mods == Qt::ShiftModifier ? 2 : 1; // Shift is pressed as a key of its own
        EXPECT_EQ(putOff, presses) << c.field->objectName().toStdString();
    }
    form->komennot.viivasta_kansien_purku = nullptr;
}

TEST_F(CardEditorTest, TheSearchWindowOpensOverADimmedBackground)
{
    // Both ways to the search window: F3 before any search and the button.
    const QImage aiempi = taustakuva;
    // The background is replaced by a grey square and dimming is switched on; the earlier image
    // and the setting are put back at the end.
    asetukset_form().himmenna_taustakuva.set(true);
    taustakuva = QImage(20, 20, QImage::Format_RGB888);
    taustakuva.fill(QColor(200, 200, 200));
    std::vector<bool> dimmed;
    // The hook records whether taustakuva_tallessa holds a value when the search window opens;
    // afterwards it must be empty again and the grey pixels back.
    form->komennot.etsi_nayta = [&] { dimmed.push_back(taustakuva_tallessa.has_value()); };
    form->komennot.hakusanoja = [] { return false; };
    kortit({"A"});
    form->Vuosi_Kentta->setFocus();
    QApplication::processEvents();
    QTest::keyClick(form->Vuosi_Kentta, Qt::Key_F3);
    QTest::mouseClick(form->find_button, Qt::LeftButton);
    EXPECT_EQ(dimmed, std::vector<bool>({true, true}));
    EXPECT_FALSE(taustakuva_tallessa.has_value()) << "restored afterwards";
    EXPECT_EQ(QColor(taustakuva.pixel(3, 3)), QColor(200, 200, 200));
    asetukset_form().himmenna_taustakuva.set(false);
    taustakuva = aiempi;
}

TEST_F(CardEditorTest, CtrlEndAndHomeStoreTheShownCardFirst)
{
    kortit({"Only"});
    form->Vuosi_Kentta->setFocus();
    QApplication::processEvents();
    // With one card Ctrl+End cannot move, yet the typed year is stored.
    QTest::keyClicks(form->Vuosi_Kentta, "1950");
    QTest::keyClick(form->Vuosi_Kentta, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(nykyinen_kortti, 1);
    EXPECT_EQ(korttilista[1].vuosi, QStringLiteral("1950"));
}

TEST_F(CardEditorTest, FieldShortcutsFollowTheLabelsShownWhileCtrlIsHeld)
{
    kortit({"A"});
    form->nimi_kentta->setFocus();
    QApplication::processEvents();
    struct Case {
        Qt::Key key;
        QWidget *field;
    };
    const Case cases[] = {
        {Qt::Key_N, form->nimi_kentta},       {Qt::Key_P, form->paanayttelijat_kentta},
        {Qt::Key_I, form->maa_kentta},        {Qt::Key_T, form->Vuosi_Kentta},
        {Qt::Key_F, form->formaatti_kentta},  {Qt::Key_U, form->luokitus_kentta},
        {Qt::Key_K, form->kesto_kentta},      {Qt::Key_R, form->kasetilla_kentta},
        {Qt::Key_O, form->Ohjaaja_Kentta},    {Qt::Key_Q, form->kuvasuhde_kentta},
    };
    for (const Case &c : cases) {
        QWidget *from = QApplication::focusWidget();
        // Holding Ctrl alone switches the captions so that each shows its field's letter.
        QTest::keyPress(from, Qt::Key_Control, Qt::ControlModifier);
        EXPECT_EQ(form->Nimi->text(), QStringLiteral("<u>N</u>ame (Ctrl+N)"));
        EXPECT_EQ(form->Kesto->text(), QStringLiteral("Runtime (Ctrl+<u>K</u>)"));
        // Ctrl with the letter moves the focus to its field, and the captions return at once,
        // before Ctrl is released.
        QTest::keyClick(from, c.key, Qt::ControlModifier);
        EXPECT_EQ(QApplication::focusWidget(), c.field) << c.field->objectName().toStdString();
        EXPECT_EQ(form->Nimi->text(), kieli.hae("Main.MovieName")) << "releasing the letter restores the captions";
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Control);
        EXPECT_EQ(form->Nimi->text(), kieli.hae("Main.MovieName"));
    }

    // Ctrl+Ä for the audio track; Ctrl+M and Ctrl+J switch the memo.
    QTest::keyPress(QApplication::focusWidget(), Qt::Key_Control, Qt::ControlModifier);
    // Ä is sent through sendKeyEvent with its text ä given explicitly.
    QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_Adiaeresis, QStringLiteral("ä"),
                        Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), form->aani_kentta);
    // Ctrl+M sets the card's muistionakyma to 1, and Ctrl+J sets it back to 0.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(korttilista[1].muistionakyma, 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(korttilista[1].muistionakyma, 0);
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Control);
}

TEST_F(CardEditorTest, CtrlWithAMouseButtonHeldIsNotCtrlAlone)
{
    kortit({"A", "B"});
    form->Vuosi_Kentta->setFocus();
    QApplication::processEvents();
    // A mouse button held on Vuosi while Ctrl goes down leaves the captions alone and keeps
    // Ctrl+End from moving.
    QTest::mousePress(form->Vuosi, Qt::LeftButton);
    QTest::keyPress(form->Vuosi_Kentta, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(form->Nimi->text(), kieli.hae("Main.MovieName"));
    QTest::keyPress(form->Vuosi_Kentta, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(nykyinen_kortti, 1);
    QTest::keyRelease(form->Vuosi_Kentta, Qt::Key_End, Qt::ControlModifier);
    QTest::keyRelease(form->Vuosi_Kentta, Qt::Key_Control);
    QTest::mouseRelease(form->Vuosi, Qt::LeftButton);

    // Released, the same keys act.
    QTest::keyPress(form->Vuosi_Kentta, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_NE(form->Nimi->text(), kieli.hae("Main.MovieName"));
    QTest::keyClick(form->Vuosi_Kentta, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(nykyinen_kortti, 2);
    QTest::keyRelease(form->Vuosi_Kentta, Qt::Key_Control);
}

// Ctrl+A and Ctrl+S open a window that takes the release of Ctrl; back in the
// main window the captions are the normal ones.
TEST_F(CardEditorTest, AWindowThatTakesTheCtrlReleaseLeavesNormalCaptions)
{
    kortit({"A"});
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->nimi_kentta->setFocus();
    QApplication::processEvents();
    // Ctrl goes down in the main window, so the shortcut captions show.
    QTest::keyPress(form->nimi_kentta, Qt::Key_Control, Qt::ControlModifier);
    ASSERT_EQ(form->Nimi->text(), QStringLiteral("<u>N</u>ame (Ctrl+N)"));

    QDialog ikkuna;
    ikkuna.show();
    ikkuna.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ikkuna));
    // The release of Ctrl reaches the other dialog, not the main form.
    QTest::keyRelease(&ikkuna, Qt::Key_Control);
    ikkuna.hide();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // Once the main window is active again, it must show the normal captions, although it never
    // saw Ctrl released.
    EXPECT_EQ(form->Nimi->text(), kieli.hae("Main.MovieName"));
    EXPECT_EQ(form->Kesto->text(), kieli.hae("Main.Runtime"));
}

TEST_F(CardEditorTest, AShortKeyCaptionWithoutAmpersandGivesItsFirstLetter)
{
    form->nayta_pikanappaimet();
    // Every caption of the shipped files marks its letter, so compare with
    // what the rule gives for each.
    for (int i = 0; i < 13; ++i) {
        QAction *a = form->pikanappain(i);
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(a->shortcut().isEmpty()) << a->objectName().toStdString();
    }
    kieli.nollaa();
    // (Not Z: Ctrl+Z is the undo command's, which keeps it.)
    qlt::test::writeHomeFile("data/lang/Test.lang", "Main.ShortKey.MovieName=Gazelle\r\n");
    kieli.lataa(qlt::test::homeFile("data/lang/Test.lang"));
    form->nayta_pikanappaimet();
    EXPECT_EQ(form->pikanappain(0)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
    scripted().reset(); // the missing keys of this small file
    // English is loaded again for the tests that follow.
    qlt::test::lataa_englanti();
}

// ---------------------------------------------------------------- other windows

TEST_F(CardEditorTest, TheListFindAndSortButtonsOpenTheirWindows)
{
    // A plain widget serves as the list window, so its isVisible answers lista_nakyvissa.
    QWidget lista;
    lista.resize(200, 300);
    bool tulokset = false;
    int rivi = 1, valinta = 3, rebuilt = 0, big = 0, mini = 0, shown = 0, find = 0, sort = 0;
    auto &h = form->komennot;
    h.lista_ikkuna = [&]() -> QWidget * { return &lista; };
    h.lista_nakyvissa = [&] { return lista.isVisible(); };
    h.hakutulos_lista = [&] { return tulokset; };
    h.tee_lista = [&] { ++rebuilt; };
    h.iso_lista = [&] { ++big; };
    h.minilista = [&] { ++mini; };
    h.kumpi_lista = [&] { return valinta; };
    h.lista_rivi = [&] { return rivi; };
    // The rows are 0 to 2 with the results at 1 and 2, so stepping stops at those two rows.
    h.lista_riveja = [&] { return 3; }; // a title row and two results
    h.valitse_listan_entry = [&](int r) { rivi = r; };
    // Choosing from the list shows the card whose index equals the selected row.
    h.valitse_kortti_listasta = [&] { ++shown; nykyinen_kortti = rivi; form->updatefields(); };
    h.etsi_nayta = [&] { ++find; };
    h.sort_nayta = [&] { ++sort; };
    kortit({"A", "B", "C"});

    // A left click without search results shows the big list, rebuilds it, shows the window and
    // selects the row of card 1.
    QTest::mouseClick(form->List_button, Qt::LeftButton);
    EXPECT_EQ(big, 1);
    EXPECT_EQ(rebuilt, 1);
    EXPECT_TRUE(lista.isVisible());
    EXPECT_EQ(rivi, 1) << "the shown card's row";

    // With search results: the which-list answer decides; Cancel stops.
    tulokset = true;
    // With results, a right click shows the mini list without rebuilding it; with kumpi_lista
    // returning 2, a left click rebuilds it.
    QTest::mouseClick(form->List_button, Qt::RightButton);
    EXPECT_EQ(mini, 1);
    EXPECT_EQ(rebuilt, 1);
    valinta = 2;
    QTest::mouseClick(form->List_button, Qt::LeftButton);
    EXPECT_EQ(rebuilt, 2);

    // Stepping through the results beeps at either end.
    rivi = 1;
    // Next moves from row 1 to row 2 and shows card 2; at row 2 it beeps; two Previous clicks go
    // back to row 1 and beep once more.
    QTest::mouseClick(form->next_button, Qt::LeftButton);
    EXPECT_EQ(rivi, 2);
    EXPECT_EQ(nykyinen_kortti, 2);
    QTest::mouseClick(form->next_button, Qt::LeftButton);
    EXPECT_EQ(rivi, 2);
    EXPECT_EQ(scripted().beeps(), 1);
    QTest::mouseClick(form->prev_button, Qt::LeftButton);
    QTest::mouseClick(form->prev_button, Qt::LeftButton);
    EXPECT_EQ(rivi, 1);
    EXPECT_EQ(scripted().beeps(), 2);

    // A new card closes a list of search results.
    int closed = 0;
    // lista_sulje is a hook of koukut rather than komennot; new_button must call it once while the
    // list of results is visible.
    form->koukut.lista_sulje = [&] { ++closed; lista.hide(); };
    QTest::mouseClick(form->new_button, Qt::LeftButton);
    EXPECT_EQ(closed, 1);

    form->nimi_kentta->setText("N");
    QTest::mouseClick(form->find_button, Qt::LeftButton);
    QTest::mouseClick(form->sort_button, Qt::LeftButton);
    EXPECT_EQ(find, 1);
    EXPECT_EQ(sort, 1);
    form->nimi_kentta->clear();
    QTest::mouseClick(form->find_button, Qt::LeftButton);
    EXPECT_EQ(find, 1) << "the empty-name guard";
    lista.hide();
}
