/*
 * Tests the free-tape window Ttyhjaa_nauhaa_form over ten cards on eight tapes. Grid row 0 is the
 * header, and each later row is one tape with its length, minutes used and minutes free. Selecting
 * a row by mouse or arrow key makes a card of that tape current in the main window. Searches keep
 * only the tapes with at least the given free minutes at SP or LP speed, and a minimum that is not
 * a whole number is refused. A double click or Enter on a row asks that tape's length in a
 * Tsyota_kas dialog and lists again.
 */
#include "tapes/syota_kas_pit_code.h"
#include "tapes/tyhjaa_nauhaa_code.h"
#include "tapes_fixture.h"
#include "support/fixed_header.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableWidget>

using namespace qlt::test;

namespace {

using Rivi = std::array<QString, 4>;

class FreeTape : public TapesTest {
protected:
    // With ala_kysy_jos on, tapes whose IDs hold words of this list, here AP3 and DVD1, are left
    // out of the grid.
    void SetUp() override
    {
        TapesTest::SetUp();
        asetukset_form().ala_kysy_jos.set(true);
        asetukset_form().ala_kysy_jos_sisaltaa.set(QStringLiteral("DivX, VCD, SVCD, DVD, Laserdisc, AP"));
        // Used minutes count SP fully, LP as half and EP as a third. Tape 1 uses 90 + 100 / 2 =
        // 140 of 180, and tape 8 uses 270 / 3 = 90 of 60. Gattaca's tape 5 is a DVD and is never
        // listed.
        elokuvat({
            {"Alien", "1", "SP", "90 min", "180"},
            {"Blade", "2", "SP", "", "120"},
            {"Heat", "1", "LP", "100 min", "180"},
            {"Coma", "3", "SP", "60 min"},
            {"Dune", "AP3", "SP", "30 min", "120"},
            {"Fargo", "DVD1", "SP", "30 min", "120"},
            {"Gattaca", "5", "DVD", "100 min"},
            {"Hook", "6", "LP", "120 min", "240"},
            {"Jaws", "7", "SP", "100 min", "120"},
            {"Kids", "8", "EP", "270 min", "60"},
        });
    }
    void TearDown() override
    {
        ikkuna.reset();
        TapesTest::TearDown();
    }

    void avaa()
    {
        ikkuna = std::make_unique<Ttyhjaa_nauhaa_form>(form.get());
        nayta(*ikkuna);
    }

    // Starts at row 1 to skip the header and gives four cell texts per row.
    std::vector<Rivi> rivit() const
    {
        std::vector<Rivi> r;
        for (int i = 1; i < ikkuna->riveja(); ++i)
            r.push_back({ikkuna->solu(0, i), ikkuna->solu(1, i), ikkuna->solu(2, i), ikkuna->solu(3, i)});
        return r;
    }
    QStringList idt() const
    {
        QStringList l;
        for (const Rivi &r : rivit())
            l << r[0];
        return l;
    }
    // Clicks the centre of the row's first cell in the viewport. With kahdesti, a double click
    // follows the single click, as with a real mouse.
    void napsauta(int rivi, bool kahdesti = false)
    {
        QTableWidget *g = ikkuna->ListaGrid;
        const QPoint p = g->visualItemRect(g->item(rivi, 0)).center();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, p);
        if (kahdesti)
            QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, p);
    }
    // Picks the speed, sets the minimum directly and presses the search button.
    void etsi(const QString &minimi, bool lp = false)
    {
        (lp ? ikkuna->LP : ikkuna->SP)->setChecked(true);
        ikkuna->vahintaan->setText(minimi);
        QTest::mouseClick(ikkuna->etsi_vapaata_button, Qt::LeftButton);
    }

    std::unique_ptr<Ttyhjaa_nauhaa_form> ikkuna;
};

} // namespace

TEST_F(FreeTape, ListsEveryVideoTapeWithItsLengthUsedAndFreeMinutes)
{
    avaa();
    // Tape 2 has no movie length, so used and free are "--". Tape 3 has no tape length, so only
    // its free is "--". Tape 8 uses 90 of 60, so its free is "--" too.
    const std::vector<Rivi> odotettu = {
        {"1", "180 min", "140 min", "40 min"},
        {"2", "120 min", "--", "--"},
        {"3", "", "60 min", "--"},
        {"6", "240 min", "60 min", "180 min"},
        {"7", "120 min", "100 min", "20 min"},
        {"8", "60 min", "90 min", "--"},
    };
    EXPECT_EQ(rivit(), odotettu);
    EXPECT_EQ(ikkuna->solu(3, 0), kieli.hae("FreeTape.List.Free(SP)"));
    EXPECT_EQ(ikkuna->windowTitle(), kieli.hae("FreeTape.Caption"));
    EXPECT_TRUE(ikkuna->SP->isChecked());
    EXPECT_FALSE(ikkuna->ei_kasetteja->isVisible());
    // Each column is at least its base width and may grow to fit its texts.
    for (int c = 0; c < 4; ++c)
        EXPECT_GE(ikkuna->ListaGrid->columnWidth(c), (std::array{41, 53, 53, 78}[c]));

    // Without the word list the tapes AP3 and DVD1 take part too.
    asetukset_form().ala_kysy_jos.set(false);
    QTest::mouseClick(ikkuna->nayta_kaikki, Qt::LeftButton);
    EXPECT_EQ(idt(), QStringList({"1", "2", "3", "AP3", "DVD1", "6", "7", "8"}));
}

TEST_F(FreeTape, AClickDescribesTheRowAndShowsTheTapeInTheMainWindow)
{
    avaa();
    struct Case {
        int rivi;
        const char *tila;
        int kortti;
    };
    // Row 2 is tape 2 (no movie length, card 2), row 3 is tape 3 (no tape length, card 4) and row
    // 6 is tape 8 (used over length, card 10). Row 1 clears the message and shows card 1.
    const Case cases[] = {
        {2, "FreeTape.Errors.UnknownMovieLength", 2},
        {3, "FreeTape.Errors.UnknownTapeLength", 4},
        {6, "FreeTape.Errors.InvalidInformation", 10},
        {1, nullptr, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rivi);
        napsauta(c.rivi);
        EXPECT_EQ(ikkuna->StatusBar->currentMessage(), c.tila ? kieli.hae(QString::fromLatin1(c.tila)) : QString());
        EXPECT_EQ(nykyinen_kortti, c.kortti);
        EXPECT_EQ(form->nimi_kentta->text(), korttilista[c.kortti].nimi);
    }
}

TEST_F(FreeTape, FindListsTheTapesWithRoomAtSpOrLpSpeed)
{
    avaa();
    // At SP, 40 keeps tape 1 with exactly 40 free and tape 6 with 180; tape 7 with 20 is out.
    etsi("40");
    EXPECT_EQ(idt(), QStringList({"1", "6"}));
    etsi("61", true); // half of it, rounded down: 30
    EXPECT_EQ(idt(), QStringList({"1", "6"}));
    etsi("20");
    EXPECT_EQ(idt(), QStringList({"1", "6", "7"}));
    EXPECT_TRUE(scripted().shown().empty());
    asetukset_form().ala_kysy_jos.set(false);
    // With the list off, AP3 and DVD1 have 120 - 30 = 90 free each, enough for 30 at LP, while
    // tape 7 with 20 stays out.
    etsi("61", true);
    EXPECT_EQ(idt(), QStringList({"1", "AP3", "DVD1", "6"}));

    // Nothing with enough room: every tape again, and a plain message.
    etsi("181");
    // Eight: the six tapes plus AP3 and DVD1, since the word list is still off.
    EXPECT_EQ(idt().size(), 8);
    ASSERT_EQ(scripted().shown().size(), 1u);
    EXPECT_EQ(scripted().shown()[0].kind, Shown::Plain);
    EXPECT_EQ(scripted().shown()[0].text, kieli.hae("FreeTape.MSG.NotFound"));
}

TEST_F(FreeTape, AMinimumThatIsNotAWholeNumberIsRefused)
{
    avaa();
    etsi("40");
    // Each refusal comes after the search for 40, so the grid must still hold tapes 1 and 6.
    for (const char *minimi : {"", "abc", "12x", "1.5"}) {
        SCOPED_TRACE(minimi);
        scripted().reset();
        etsi(QString::fromUtf8(minimi));
        ASSERT_EQ(scripted().shown().size(), 1u);
        EXPECT_EQ(scripted().shown()[0].type, qlt::MsgType::Error);
        EXPECT_EQ(scripted().shown()[0].text, kieli.hae("FreeTape.MSG.InvalidTime"));
        EXPECT_TRUE(ikkuna->vahintaan->text().isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), ikkuna->vahintaan);
        EXPECT_EQ(idt(), QStringList({"1", "6"})) << "the grid keeps its rows";
    }
}

TEST_F(FreeTape, ADoubleClickAsksTheLengthOfThatTapeAndListsAgain)
{
    avaa();
    // The scripted answer types 240 into the dialog and presses OK, returning the dialog's result.
    scripted().answerModal([](QDialog &d) {
        auto &dialogi = dynamic_cast<Tsyota_kas &>(d);
        dialogi.pituus->setEditText(QStringLiteral("240"));
        QTest::mouseClick(dialogi.ok_button, Qt::LeftButton);
        return dialogi.result();
    });
    // Row 3 is tape 3, whose only card is card 4. The new length lands there, and the row relists
    // with 240 - 60 = 180 free.
    napsauta(3, true);
    EXPECT_EQ(korttilista[4].nauhan_pituus, "240");
    EXPECT_TRUE(korttilista.muutettu);
    EXPECT_EQ((rivit()[2]), (Rivi{"3", "240 min", "60 min", "180 min"}));
}

TEST_F(FreeTape, TheWheelDoesNotMoveTheGridAndTheGridFollowsTheHeight)
{
    tyhjenna_lista();
    // Forty tapes make the grid taller than its viewport, so the scroll bar has room to move.
    for (int i = 1; i <= 40; ++i) {
        TKortti &k = lisaa_kortti(QStringLiteral("Movie"));
        k.kasetilla = QString::number(i);
        k.formaatti = QStringLiteral("SP");
    }
    avaa();
    QScrollBar *vieritin = ikkuna->ListaGrid->verticalScrollBar();
    ASSERT_GT(vieritin->maximum(), 0);
    const int ennen = vieritin->value();
    // A wheel turn of -480 sent straight to the viewport would scroll a plain table, so an
    // unchanged value shows the wheel is held back.
    QWheelEvent rulla(QPointF(20, 20), ikkuna->ListaGrid->viewport()->mapToGlobal(QPointF(20, 20)), {}, {0, -480},
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(ikkuna->ListaGrid->viewport(), &rulla);
    EXPECT_EQ(vieritin->value(), ennen);
    for (const char *kieli_nimi : {"English", "Suomi"}) {
        SCOPED_TRACE(kieli_nimi);
        // Each language is loaded fresh and the window reopened, so the header widths come from
        // that language's texts.
        kieli.nollaa();
        kieli.lataa(qlt::homePath(QStringLiteral("data/lang/") + kieli_nimi + ".lang"));
        avaa();
        qlt::test::otsikko_pysyy_nakyvissa(*ikkuna->ListaGrid,
                                           {kieli.hae("FreeTape.List.ID"), kieli.hae("FreeTape.List.Length"),
                                            kieli.hae("FreeTape.List.Used"), kieli.hae("FreeTape.List.Free(SP)")});
    }
    // English again, for the size checks and the later tests.
    qlt::test::lataa_englanti();

    // 375 wide, and wider by what the columns need beyond their widths.
    int lisa = 0;
    // lisa sums how far each column grew past its base width; e.g. a first column of 50 adds 9.
    for (int c = 0; c < 4; ++c)
        lisa += ikkuna->ListaGrid->columnWidth(c) - std::array{41, 53, 53, 78}[size_t(c)];
    EXPECT_EQ(ikkuna->minimumWidth(), 375 + lisa);
    EXPECT_EQ(ikkuna->maximumWidth(), 375 + lisa);
    EXPECT_EQ(ikkuna->minimumHeight(), 320);
    for (int korkeus : {320, 500}) {
        ikkuna->resize(375 + lisa, korkeus);
        QApplication::processEvents();
        // The grid takes all the height but 61 pixels, both at the minimum 320 and when taller.
        EXPECT_EQ(ikkuna->ListaGrid->height(), korkeus - 61);
    }
}

TEST_F(FreeTape, ACollectionWithoutVideoTapesShowsOnlyTheText)
{
    // One DVD card and one card without a tape leave no video tape at all.
    elokuvat({{"Alien", "1", "DVD"}, {"Heat", "", "SP"}});
    avaa();
    EXPECT_FALSE(ikkuna->ListaGrid->isVisible());
    EXPECT_TRUE(ikkuna->ei_kasetteja->isVisible());
    EXPECT_EQ(ikkuna->ei_kasetteja->text(), kieli.hae("FreeTape.NoTapes"));
    EXPECT_FALSE(ikkuna->etsi_vapaata_button->isEnabled());
    EXPECT_FALSE(ikkuna->nayta_kaikki->isEnabled());
}

namespace {

class FreeTapeKeys : public FreeTape {
protected:
    // Sends the key to whichever widget has focus, so each step starts from where the focus really
    // is.
    static void tab(bool taakse = false)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, taakse ? Qt::ShiftModifier : Qt::NoModifier);
    }
    static QString nimi(QWidget *w) { return w ? w->objectName() : QStringLiteral("(none)"); }
    // Replaces the minimum by typing it.
    void kirjoita_minimi(const QString &minimi)
    {
        // Ctrl+A then Delete clears whatever the field held before the new text is typed.
        ikkuna->vahintaan->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(ikkuna->vahintaan, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(ikkuna->vahintaan, Qt::Key_Delete);
        kirjoita(ikkuna->vahintaan, minimi);
    }
};

} // namespace

TEST_F(FreeTapeKeys, TabTakesTheGridAsOneStopAndArrowsMoveInsideIt)
{
    avaa();
    ikkuna->ListaGrid->setFocus(Qt::OtherFocusReason);
    // Row 1, the first tape, is current when the grid first takes focus.
    ASSERT_EQ(ikkuna->ListaGrid->currentRow(), 1);

    QTest::keyClick(ikkuna->ListaGrid, Qt::Key_Down);
    QTest::keyClick(ikkuna->ListaGrid, Qt::Key_Down);
    EXPECT_EQ(ikkuna->ListaGrid->currentRow(), 3);
    EXPECT_EQ(ikkuna->StatusBar->currentMessage(), kieli.hae("FreeTape.Errors.UnknownTapeLength"));
    EXPECT_EQ(nykyinen_kortti, 4) << "the main window follows the row";
    QTest::keyClick(ikkuna->ListaGrid, Qt::Key_Up);
    // Up goes back to row 2, and Right moves along the row without leaving it, so card 2 stays
    // current.
    QTest::keyClick(ikkuna->ListaGrid, Qt::Key_Right);
    EXPECT_EQ(ikkuna->ListaGrid->currentRow(), 2);
    EXPECT_EQ(nykyinen_kortti, 2);

    // One Tab from anywhere in the grid reaches the minimum, one Shift+Tab
    // comes back, and the row stays where the arrows left it.
    tab();
    EXPECT_EQ(nimi(QApplication::focusWidget()), "vahintaan");
    tab(true);
    EXPECT_EQ(nimi(QApplication::focusWidget()), "ListaGrid");
    EXPECT_EQ(ikkuna->ListaGrid->currentRow(), 2);

    // Round the window and into the grid again from the other side.
    QStringList eteen;
    // Seven Tabs make one full round of six stops and land on the minimum again.
    for (int i = 0; i < 7; ++i) {
        tab();
        eteen << nimi(QApplication::focusWidget());
    }
    const QStringList kierros = {"vahintaan", ikkuna->SP->objectName(), "etsi_vapaata_button", "nayta_kaikki",
                                 "sulje_button", "ListaGrid", "vahintaan"};
    // The checked radio button is the group's one stop.
    EXPECT_EQ(eteen, kierros);
    // Two Shift+Tabs from the minimum pass the grid and reach sulje_button, still without moving
    // the row.
    tab(true);
    tab(true);
    EXPECT_EQ(nimi(QApplication::focusWidget()), "sulje_button");
    EXPECT_EQ(ikkuna->ListaGrid->currentRow(), 2);
}

TEST_F(FreeTapeKeys, EnterInTheMinimumSearches)
{
    avaa();
    struct Case {
        const char *minimi;
        bool lp;
        QStringList idt;
        const char *viesti; // nullptr: no message
    };
    // These are the same searches as by button. With the word list on, the all-tapes result after
    // "181" has six tapes.
    const Case cases[] = {
        {"40", false, {"1", "6"}, nullptr},
        {"61", true, {"1", "6"}, nullptr},
        {"20", false, {"1", "6", "7"}, nullptr},
        {"181", false, {"1", "2", "3", "6", "7", "8"}, "FreeTape.MSG.NotFound"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.minimi);
        scripted().reset();
        (c.lp ? ikkuna->LP : ikkuna->SP)->setChecked(true);
        kirjoita_minimi(QString::fromLatin1(c.minimi));
        QTest::keyClick(ikkuna->vahintaan, Qt::Key_Return);
        EXPECT_EQ(idt(), c.idt);
        EXPECT_EQ(scripted().texts(), c.viesti ? std::vector<QString>{kieli.hae(QString::fromLatin1(c.viesti))} : std::vector<QString>());
        EXPECT_EQ(QApplication::focusWidget(), ikkuna->vahintaan);
        EXPECT_TRUE(ikkuna->isVisible());
    }

    // A minimum that is no number: the error, an empty field that keeps the keyboard.
    scripted().reset();
    // "4O" ends in the letter O, so it is no number, and the keypad's Enter handles it as Return
    // does.
    kirjoita_minimi("4O");
    QTest::keyClick(ikkuna->vahintaan, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(scripted().texts(), std::vector<QString>{kieli.hae("FreeTape.MSG.InvalidTime")});
    EXPECT_TRUE(ikkuna->vahintaan->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), ikkuna->vahintaan);
    // The rows stay those of the last search, which listed all six tapes.
    EXPECT_EQ(idt(), QStringList({"1", "2", "3", "6", "7", "8"}));
}

TEST_F(FreeTapeKeys, EnterElsewhereKeepsWhatItDid)
{
    avaa();
    kirjoita_minimi("40");
    QTest::keyClick(ikkuna->vahintaan, Qt::Key_Return);
    ASSERT_EQ(idt(), QStringList({"1", "6"}));

    // On a focused button Enter presses that button.
    ikkuna->nayta_kaikki->setFocus(Qt::OtherFocusReason);
    // Pressing nayta_kaikki lists all six tapes again, after the search for 40 had kept two.
    QTest::keyClick(ikkuna->nayta_kaikki, Qt::Key_Return);
    EXPECT_EQ(idt().size(), 6);
    EXPECT_TRUE(ikkuna->isVisible());

    // On a radio button Enter searches nothing: the only message afterwards
    // is the one of the Enter in the minimum.
    scripted().reset();
    kirjoita_minimi("x");
    ikkuna->SP->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(ikkuna->SP, Qt::Key_Return);
    EXPECT_EQ(ikkuna->vahintaan->text(), "x");
    // Only this Enter searches, giving the one InvalidTime message, and the refused search keeps
    // the six rows.
    QTest::keyClick(ikkuna->vahintaan, Qt::Key_Return);
    EXPECT_EQ(scripted().texts(), std::vector<QString>{kieli.hae("FreeTape.MSG.InvalidTime")});
    EXPECT_EQ(idt().size(), 6);
    EXPECT_TRUE(ikkuna->isVisible());

    // Without tapes the search is off, and Enter does not run it either.
    elokuvat({{"Alien", "1", "DVD"}});
    // One DVD card leaves no video tape, so the grid holds only its header row and the search
    // button is off.
    avaa();
    scripted().reset();
    kirjoita_minimi("40");
    QTest::keyClick(ikkuna->vahintaan, Qt::Key_Return);
    EXPECT_TRUE(scripted().shown().empty());
    EXPECT_EQ(ikkuna->riveja(), 1);
}

TEST_F(FreeTapeKeys, EnterOnATapesRowAsksItsLengthAsADoubleClickDoes)
{
    avaa();
    kirjoita_minimi("x"); // a search that ran would say the minimum is no number
    ikkuna->ListaGrid->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), ikkuna->ListaGrid);
    // Two Downs from row 1 reach row 3, tape 3, whose card is card 4.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    ASSERT_EQ(ikkuna->ListaGrid->currentRow(), 3);

    scripted().reset();
    QString kysytty;
    scripted().answerModal([&](QDialog &d) {
        auto &dialogi = dynamic_cast<Tsyota_kas &>(d);
        // Read inside the dialog: the current card's tape shows which row the question is about.
        kysytty = korttilista[nykyinen_kortti].kasetilla;
        dialogi.pituus->setEditText(QStringLiteral("240"));
        QTest::mouseClick(dialogi.ok_button, Qt::LeftButton);
        return dialogi.result();
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(scripted().count(Shown::Modal), 1) << "Enter asked nothing";
    EXPECT_EQ(kysytty, "3") << "the question is about the tape of the row";
    EXPECT_EQ(korttilista[4].nauhan_pituus, "240");
    EXPECT_EQ((rivit()[2]), (Rivi{"3", "240 min", "60 min", "180 min"}));
    EXPECT_EQ(scripted().count(Shown::Message) + scripted().count(Shown::Plain), 0) << "Enter in the grid searched";
    EXPECT_TRUE(ikkuna->isVisible());

    // The keypad's Enter does the same, and Esc in the question changes nothing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    // Row 2 is now current: tape 2 and card 2, whose length 120 must survive the cancelled
    // question.
    scripted().answerModal([](QDialog &d) {
        QTest::keyClick(&d, Qt::Key_Escape);
        return d.result();
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(scripted().count(Shown::Modal), 2);
    EXPECT_EQ(korttilista[2].nauhan_pituus, "120");
    EXPECT_TRUE(ikkuna->isVisible());
}
