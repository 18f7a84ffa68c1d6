/*
 * Checks the card window's side panel: the list of movies on the shown card's tape, the
 * additional-fields grid, the cover image, the view icons and the label popups. SidePanelTest
 * writes a test skin whose seven icons each have their own colour, loads it, switches automatic
 * mode off and selects view 0. Each test then fills korttilista, sets nykyinen_kortti and calls
 * updatefields before checking cells, geometry, focus or icon colours. Icons are identified by the
 * colour of one pixel, so a colour tells both which file a label shows and whether it is lit. The
 * scripted() message recorder is cleared in SetUp, so each test sees only its own messages.
 */
#include "card_editor_fixture.h"
#include "skin_fixture.h"

#include "main/ulkoasu.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using qlt::test::CardEditorTest;
using qlt::test::kirjoita_kuva;
using qlt::test::scripted;
using qlt::test::tee_skin;

namespace {

// The icon files of the test skin, each its own colour.
const std::pair<const char *, QColor> kIkonit[] = {
    {"i1.bmp", QColor(10, 0, 0)},  {"i2.bmp", QColor(20, 0, 0)}, {"i3.bmp", QColor(30, 0, 0)},
    {"i4.bmp", QColor(40, 0, 0)},  {"i5.bmp", QColor(50, 0, 0)}, {"i6.bmp", QColor(60, 0, 0)},
    {"i7.bmp", QColor(70, 0, 0)}};

// Returns the colour a label shows for an icon file: the file's own colour, or 50 more red when
// lit, as the skin's icon_hilight=50 setting gives. Example: i4.bmp is (40,0,0), and lit it is
// (90,0,0). A name not in kIkonit gives a default-constructed QColor.
QColor vari(const char *tiedosto, bool kirkas)
{
    for (auto [nimi, c] : kIkonit)
        if (QByteArray(nimi) == tiedosto)
            return kirkas ? QColor(c.red() + 50, 0, 0) : c;
    return {};
}

class SidePanelTest : public CardEditorTest {
protected:
    // The order matters: the base fixture is set up first, and the skin and its images must be on
    // disk before lataa_ulkoasu reads them.
    void SetUp() override
    {
        CardEditorTest::SetUp();
        // Writes the skin's settings text with a CRLF line end; the 50 is the brightening that
        // vari adds for a lit icon.
        tee_skin("t_panel", "icon_hilight=50\r\n");
        for (auto [nimi, c] : kIkonit)
            kirjoita_kuva(QStringLiteral("skins/t_panel/") + nimi, {21, 21}, c);
        asetukset_form().skin_dir.set("t_panel");
        asetukset_form().button_dir.set("t_panel");
        form->lataa_ulkoasu();
        // With automatic mode off, updatefields leaves the chosen view alone; the automatic-mode
        // test shows it would otherwise switch to the cover view or to view 0.
        automaattinen(false);
        // View 0 shows the movie list and the fields grid together, as the view test checks.
        form->valitse_nakyma(0);
        // Clears any message recorded while the window was loaded, so a test that expects no
        // messages is not misled.
        scripted().reset();
    }

    // Cards of (name, tape, position); card 1 is shown.
    void nauhat(std::initializer_list<std::tuple<const char *, const char *, const char *>> kortit)
    {
        // The list is emptied first, so cards are numbered from 1 in the order given; card 1 is
        // the first tuple.
        tyhjenna_lista();
        for (auto [nimi, nauha, paikka] : kortit) {
            TKortti &k = qlt::test::lisaa_kortti(QString::fromUtf8(nimi));
            k.kasetilla = QString::fromLatin1(nauha);
            k.sijainti = QString::fromLatin1(paikka);
        }
        nykyinen_kortti = 1;
        // Redraws the panel for card 1, so the movie list then holds the cards on card 1's tape.
        form->updatefields();
        // Clears the changed flag, so filling the list in the fixture is not taken as a user edit.
        korttilista.muutettu = false;
    }

    // Row 0 of the panel is the header with the tape and position titles, so the movie names start
    // at row 1 and are read from column 0.
    QStringList nimet() const
    {
        QStringList n;
        for (int r = 1; r < form->muut_elokuvat_riveja(); ++r)
            n << form->muut_elokuvat_solu(r, 0);
        return n;
    }

    // Sets the action's checked state directly; the automatic-mode test instead clicks the icon or
    // triggers the action.
    void automaattinen(bool on) { form->findChild<QAction *>("automode")->setChecked(on); }
    // Samples the centre of a 21 by 21 icon, which is all one colour.
    QColor ikoni(QLabel *l) const { return l->pixmap().toImage().pixelColor(10, 10); }
    QAction *toiminto(const char *nimi) const { return form->findChild<QAction *>(nimi); }

    // rivi counts panel rows as muut_elokuvat_solu does, with the header as row 0; the header is
    // not a model row, so the movie at panel row 1 is model row 0.
    void klikkaa_rivia(int rivi)
    {
        QTableWidget *g = form->Muut_elokuvat_grid;
        const QRect r = g->visualRect(g->model()->index(rivi - 1, 0));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    }
};

} // namespace

// Each case puts cards M0, M1 and so on on tape 7 with the given positions. Example for the second
// case: M0 has 3, M1 none, M2 2 and M3 1; the blank after M0 splits the cards into [M0] and [M2,
// M3], and the second group sorts by position to M3, M2. In the last case only the leading digits
// count, so 3a (M1) comes before 12b (M0).
TEST_F(SidePanelTest, TheTapesMoviesAreListedInPositionOrderWithinGroups)
{
    struct Case {
        const char *name;
        std::vector<const char *> positions; // of the cards on tape "7", in card order
        QStringList order;                   // names in the list
    };
    const Case cases[] = {
        {"3, 1, 2", {"3", "1", "2"}, {"M1", "M2", "M0"}},
        {"a movie without a position splits the groups", {"3", "", "2", "1"}, {"M0", "M1", "M3", "M2"}},
        {"a position that is not a number stays", {"2", "x", "1", "9"}, {"M0", "M1", "M2", "M3"}},
        {"leading digits count", {"12b", "3a"}, {"M1", "M0"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tyhjenna_lista();
        // Card 1 is on tape 8 and must not appear in the list; it also makes the tape-7 cards
        // start at card 2.
        qlt::test::lisaa_kortti("Elsewhere").kasetilla = "8";
        for (size_t i = 0; i < c.positions.size(); ++i) {
            // The names carry a year and a trailing space, yet the list shows only "M0", "M1" and
            // so on, so the check at the end of the loop compares just the first two characters of
            // the card's name.
            TKortti &k = qlt::test::lisaa_kortti(QStringLiteral("M%1 (1999) ").arg(i));
            k.kasetilla = "7";
            k.sijainti = QString::fromLatin1(c.positions[i]);
        }
        // Card 2 is M0, the first card on tape 7, so the list belongs to tape 7.
        nykyinen_kortti = 2;
        form->updatefields();
        EXPECT_EQ(form->muut_elokuvat_solu(0, 0), kieli.hae("Main.oml.TapeOrDiscNumber") + " 7");
        EXPECT_EQ(form->muut_elokuvat_solu(0, 1), kieli.hae("Main.oml.PositionIdChar"));
        EXPECT_EQ(nimet(), c.order);
        // Every row must map through rivin_kortti to the card it names, and its second column must
        // be that card's own position text.
        for (int r = 1; r <= int(c.order.size()); ++r) {
            const int kortti = form->rivin_kortti(r);
            EXPECT_EQ(korttilista[kortti].nimi.left(2), c.order[r - 1]) << "row " << r << " leads to its card";
            EXPECT_EQ(form->muut_elokuvat_solu(r, 1), korttilista[kortti].sijainti);
        }
        // The row just past the last movie maps to 99999, not to a card.
        EXPECT_EQ(form->rivin_kortti(int(c.order.size()) + 1), 99999);
        EXPECT_EQ(form->rivin_kortti(form->muut_elokuvat_valittu()), 2) << "the shown card is selected";
    }
}

// A and C have no tape id, so they share one list under the NoIdNumbers heading; C is listed
// although it has no position, and B on tape 5 is left out.
TEST_F(SidePanelTest, CardsWithoutATapeIdAreListedTogether)
{
    nauhat({{"A", "", "1"}, {"B", "5", "1"}, {"C", "", ""}});
    EXPECT_EQ(form->muut_elokuvat_solu(0, 0), kieli.hae("Main.oml.NoIdNumbers"));
    EXPECT_EQ(nimet(), QStringList({"A", "C"}));
}

// With 100 movies the list has 101 rows (the header and 100 movies) and row 100 leads to card 100.
// With 101 movies the list gives way to two message rows, whose second column holds "0".
TEST_F(SidePanelTest, AHundredMoviesAreListedAndMoreShowTheMessage)
{
    for (int n : {100, 101}) {
        SCOPED_TRACE(n);
        tyhjenna_lista();
        for (int i = 1; i <= n; ++i)
            qlt::test::lisaa_kortti(QStringLiteral("Movie %1").arg(i)).kasetilla = "T";
        nykyinen_kortti = 50;
        form->updatefields();
        if (n == 100) {
            EXPECT_EQ(form->muut_elokuvat_riveja(), 101);
            EXPECT_EQ(form->rivin_kortti(100), 100);
            continue;
        }
        EXPECT_EQ(form->muut_elokuvat_riveja(), 2);
        EXPECT_EQ(form->muut_elokuvat_solu(0, 0), kieli.hae("Main.oml.UnavailMsg"));
        EXPECT_EQ(form->muut_elokuvat_solu(0, 1), QString());
        EXPECT_EQ(form->muut_elokuvat_solu(1, 0), kieli.hae("Main.oml.UnavailReasonMsg"));
        EXPECT_EQ(form->muut_elokuvat_solu(1, 1), QStringLiteral("0"));
        // Clicking the first message row must not change the shown card, which stays at 50.
        klikkaa_rivia(1);
        EXPECT_EQ(nykyinen_kortti, 50) << "the message row leads nowhere";
    }
}

// Cards A (tape 1, position 2), B (tape 1, position 1) and C (tape 2) give the list B, A while A
// is shown. The director typed for A must be stored into card 1 before card 2, B, is shown.
TEST_F(SidePanelTest, ClickingARowShowsThatMovieAndKeepsTheTypedEdit)
{
    nauhat({{"A", "1", "2"}, {"B", "1", "1"}, {"C", "2", "1"}});
    ASSERT_EQ(nimet(), QStringList({"B", "A"}));
    kirjoita_ja_poistu(form->Ohjaaja_Kentta, "Typed");
    klikkaa_rivia(1);
    EXPECT_EQ(nykyinen_kortti, 2);
    EXPECT_EQ(form->nimi_kentta->text(), QStringLiteral("B"));
    EXPECT_EQ(korttilista[1].ohjaaja, QStringLiteral("Typed"));
    EXPECT_EQ(form->rivin_kortti(form->muut_elokuvat_valittu()), 2);
}

// Cards A, B and C share tape 1 with positions 1 to 3 and D is on tape 2, so the list is A, B, C
// and starts on A's row. Arrows only move the selection; Return, or keypad Enter, shows the
// selected card after the typed director is stored into card 1. Down then Up comes back to A, so
// Enter shows the already shown card again.
TEST_F(SidePanelTest, EnterOnARowShowsThatMovieAsAClickDoes)
{
    struct Case {
        const char *name;
        std::vector<Qt::Key> arrows; // from the shown card's row
        Qt::Key enter;
        const char *shown;
    };
    const Case cases[] = {
        {"down, Enter", {Qt::Key_Down}, Qt::Key_Return, "B"},
        {"down twice, keypad Enter", {Qt::Key_Down, Qt::Key_Down}, Qt::Key_Enter, "C"},
        {"down and up again", {Qt::Key_Down, Qt::Key_Up}, Qt::Key_Return, "A"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        nauhat({{"A", "1", "1"}, {"B", "1", "2"}, {"C", "1", "3"}, {"D", "2", "1"}});
        ASSERT_EQ(nimet(), QStringList({"A", "B", "C"}));
        kirjoita_ja_poistu(form->Ohjaaja_Kentta, "Typed");
        QTableWidget *g = form->Muut_elokuvat_grid;
        // The grid needs focus, as after a Tab, for the key clicks that follow to reach it.
        g->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), g);
        for (Qt::Key k : c.arrows)
            QTest::keyClick(QApplication::focusWidget(), k);
        EXPECT_EQ(nykyinen_kortti, 1) << "the arrows only move in the list";
        // Keypad Enter is sent with KeypadModifier, as Qt reports it for the numeric keypad key.
        QTest::keyClick(QApplication::focusWidget(), c.enter,
                        c.enter == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(form->nimi_kentta->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(korttilista[nykyinen_kortti].nimi, QString::fromLatin1(c.shown));
        EXPECT_EQ(korttilista[1].ohjaaja, QStringLiteral("Typed")) << "the shown card was stored first";
        EXPECT_EQ(form->rivin_kortti(form->muut_elokuvat_valittu()), nykyinen_kortti);
        EXPECT_EQ(QApplication::focusWidget(), g) << "the keys stay in the list as after a click";
    }
}

// Every mix of 1 to 12 movies and 0 to 8 filled fields is checked. The list is as tall as its rows
// need, 16 per row plus 3, but no taller than 146 - 16a and at least 35. Example: 5 movies and a =
// 3 need 99, the limit is 98, so the list is 98 high, the fields grid starts at 216 + 98 - 3 = 311
// and ends at 362, not all rows fit, so a scroll bar shows and the two columns share 166 instead
// of 180.
TEST_F(SidePanelTest, StackedGridsShareThePanelByTheirRows)
{
    for (int movies = 1; movies <= 12; ++movies) {
        for (int a = 1; a <= 9; ++a) {
            SCOPED_TRACE(testing::Message() << movies << " movies, a = " << a);
            tyhjenna_lista();
            for (int i = 0; i < movies; ++i)
                qlt::test::lisaa_kortti(QStringLiteral("M%1").arg(i)).kasetilla = "1";
            TKortti &k = korttilista[1];
            // Row a - 1 is the last with both label and value; a label alone does not count.
            for (int r = 1; r < a; ++r) {
                // Both a label and a value are set, so rows 1 to a - 1 count as filled.
                k.lisatieto_nimi[size_t(r)] = "L";
                k.lisatieto[size_t(r)] = "V";
            }
            // With a = 9 all eight rows are filled and there is no row left for a label without a
            // value.
            if (a < 9)
                k.lisatieto_nimi[size_t(a)] = "only a label";
            nykyinen_kortti = 1;
            form->updatefields();
            QTableWidget *list = form->Muut_elokuvat_grid, *fields = form->custom_kentat_grid;
            // Example at the extremes: 12 movies and a = 9 give min(211, 2) = 2, which the floor
            // raises to 35; 2 movies and a = 1 give min(51, 130) = 51, and all three rows fit.
            const int height = std::max(std::min(16 * (movies + 1) + 3, 146 - 16 * a), 35);
            EXPECT_EQ(list->geometry(), QRect(467, 216, 185, height));
            EXPECT_EQ(fields->y(), 216 + height - 3);
            EXPECT_EQ(fields->y() + fields->height(), 362);
            const bool all = 16 * (movies + 1) + 3 <= height;
            // The position column is at least 14 wide and shows its header whole.
            EXPECT_EQ(list->columnWidth(0) + list->columnWidth(1), all ? 180 : 166);
            EXPECT_GE(list->columnWidth(1), 14);
            EXPECT_GE(list->columnWidth(1), list->horizontalHeader()->sectionSizeHint(1));
            // Pending events are handled first, so the scroll bar's visibility reflects the new
            // row count and height.
            QApplication::processEvents();
            EXPECT_EQ(list->verticalScrollBar()->isVisible(), !all);
        }
    }
}

// Twenty movies on one tape do not all fit in the list, so the row of the shown card must be
// scrolled into view whether it is the last, a middle or the first one. Card n is model row n - 1.
TEST_F(SidePanelTest, TheSelectedRowStaysInSight)
{
    tyhjenna_lista();
    for (int i = 1; i <= 20; ++i)
        qlt::test::lisaa_kortti(QStringLiteral("M%1").arg(i)).kasetilla = "1";
    for (int shown : {20, 11, 1}) {
        nykyinen_kortti = shown;
        form->updatefields();
        QTableWidget *g = form->Muut_elokuvat_grid;
        const QRect row = g->visualRect(g->model()->index(shown - 1, 0));
        EXPECT_TRUE(g->viewport()->rect().contains(row)) << shown;
    }
}

// Each way of choosing a view must give the same mode, the same visible widgets and the same lit
// icon. The last case triggers the fields view twice and it stays in mode 2, so choosing the
// active view again does not leave it.
TEST_F(SidePanelTest, ViewsByCommandAndIcon)
{
    nauhat({{"A", "1", "1"}});
    // A value in additional field 3 makes the fields view available, which the info icon shows
    // with i6.bmp.
    korttilista[1].lisatieto[3] = "x";
    form->updatefields();
    struct Case {
        std::function<void()> choose;
        int mode;
        bool list, fields, cover;
        QLabel *lit;
    };
    TMain_form &f = *form;
    const Case cases[] = {
        {[&] { toiminto("nayta_lista")->trigger(); }, 1, true, false, false, f.lista_icon},
        {[&] { toiminto("nayta_lisatiedot")->trigger(); }, 2, false, true, false, f.info_icon},
        {[&] { toiminto("nayta_kansi")->trigger(); }, 3, false, false, true, f.kansi_icon},
        {[&] { toiminto("nayta_lista_and_info")->trigger(); }, 0, true, true, false, f.lista_and_info_icon},
        {[&] { QTest::mouseClick(f.lista_icon, Qt::LeftButton); }, 1, true, false, false, f.lista_icon},
        {[&] { QTest::mouseClick(f.info_icon, Qt::LeftButton); }, 2, false, true, false, f.info_icon},
        {[&] { QTest::mouseClick(f.kansi_icon, Qt::LeftButton); }, 3, false, false, true, f.kansi_icon},
        {[&] { QTest::mouseClick(f.lista_and_info_icon, Qt::LeftButton); }, 0, true, true, false, f.lista_and_info_icon},
        {[&] { toiminto("nayta_lisatiedot")->trigger(); toiminto("nayta_lisatiedot")->trigger(); }, 2, false, true, false, f.info_icon},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        c.choose();
        EXPECT_EQ(f.nakyma(), c.mode);
        EXPECT_EQ(f.Muut_elokuvat_grid->isVisible(), c.list);
        EXPECT_EQ(f.custom_kentat_grid->isVisible(), c.fields);
        EXPECT_EQ(f.cover_image->isVisible(), c.cover);
        // In views 1 and 2 one grid fills the whole panel, from y 216 with height 147.
        if (c.mode == 1 || c.mode == 2) {
            QTableWidget *g = c.mode == 1 ? f.Muut_elokuvat_grid : f.custom_kentat_grid;
            EXPECT_EQ(g->y(), 216);
            EXPECT_EQ(g->height(), 147);
        }
        // The active view's icon is lit; the availability icons show what the card has.
        EXPECT_EQ(ikoni(f.lista_icon), vari("i4.bmp", c.lit == f.lista_icon));
        EXPECT_EQ(ikoni(f.lista_and_info_icon), vari("i7.bmp", c.lit == f.lista_and_info_icon));
        EXPECT_EQ(ikoni(f.info_icon), vari("i6.bmp", c.lit == f.info_icon)) << "info available";
        EXPECT_EQ(ikoni(f.kansi_icon), vari("i2.bmp", c.lit == f.kansi_icon)) << "no cover";
        EXPECT_EQ(ikoni(f.auto_icon), vari("i1.bmp", false));
    }
    // With a cover path and no field value, the cover icon changes from i2.bmp to i5.bmp and the
    // info icon from i6.bmp to i3.bmp, still lit because view 2 is the active one.
    korttilista[1].kansikuva = "data\\temp\\11111111.jpg";
    korttilista[1].lisatieto[3].clear();
    form->updatefields();
    EXPECT_EQ(ikoni(f.kansi_icon), vari("i5.bmp", false));
    EXPECT_EQ(ikoni(f.info_icon), vari("i3.bmp", true)) << "the fields view stays lit";
}

// Automatic mode turns on with a click on its icon, which is then lit. For each case the view is
// first set to 1. A card alone on its tape with a cover then gets view 3; without a cover, or with
// another movie on the same tape, it gets view 0, not the 1 that was set.
TEST_F(SidePanelTest, TheAutomaticModeShowsTheCoverOfASingleMovieTape)
{
    struct Case {
        const char *name;
        bool cover;
        bool alone;
        int mode;
    };
    const Case cases[] = {
        {"alone with a cover", true, true, 3},
        {"alone without a cover", false, true, 0},
        {"with another movie", true, false, 0},
    };
    QTest::mouseClick(form->auto_icon, Qt::LeftButton);
    EXPECT_TRUE(toiminto("automode")->isChecked());
    EXPECT_EQ(ikoni(form->auto_icon), vari("i1.bmp", true));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        form->valitse_nakyma(1);
        // B is on tape 2 when A must be alone on tape 1, and on tape 1 otherwise.
        nauhat({{"A", "1", "1"}, {"B", c.alone ? "2" : "1", "2"}});
        korttilista[1].kansikuva = c.cover ? "data\\temp\\11111111.jpg" : "";
        form->updatefields();
        EXPECT_EQ(form->nakyma(), c.mode);
        EXPECT_EQ(form->cover_image->isVisible(), c.mode == 3);
    }
    // Triggering the action once must turn the mode off, not on and off again; after that
    // updatefields keeps view 1.
    toiminto("automode")->trigger();
    EXPECT_FALSE(toiminto("automode")->isChecked()) << "the item toggles once";
    form->valitse_nakyma(1);
    form->updatefields();
    EXPECT_EQ(form->nakyma(), 1) << "off, a card display keeps the view";
}

// Giving the fields grid focus, as a mouse click does, switches to view 2, where only the fields
// grid is visible.
TEST_F(SidePanelTest, EnteringTheFieldsGridShowsTheFields)
{
    nauhat({{"A", "1", "1"}});
    form->custom_kentat_grid->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(form->nakyma(), 2);
    EXPECT_TRUE(form->custom_kentat_grid->isVisible());
    EXPECT_FALSE(form->Muut_elokuvat_grid->isVisible());
}

// Tab and Shift+Tab leave the other-movies grid, and the fields grid from
// its last cell (first, going back), for the neighbouring control and back,
// also from an open cell editor, whose text is kept.
TEST_F(SidePanelTest, TabLeavesTheGridsForTheNeighbouringControls)
{
    struct Tapaus {
        const char *nimi;
        QTableWidget *grid;
        int nakyma;
        bool muokataan;
        Qt::Key nappain;
        int rivi, sarake;
    };
    const Tapaus tapaukset[] = {
        {"fields, Tab", form->custom_kentat_grid, 2, false, Qt::Key_Tab, 8, 1},
        {"fields, Shift+Tab", form->custom_kentat_grid, 2, false, Qt::Key_Backtab, 1, 0},
        {"fields, Tab from a cell editor", form->custom_kentat_grid, 2, true, Qt::Key_Tab, 8, 1},
        {"fields, Shift+Tab from a cell editor", form->custom_kentat_grid, 2, true, Qt::Key_Backtab, 1, 0},
        {"other movies, Tab", form->Muut_elokuvat_grid, 1, false, Qt::Key_Tab, 0, 0},
        {"other movies, Shift+Tab", form->Muut_elokuvat_grid, 1, false, Qt::Key_Backtab, 0, 0},
    };
    for (const Tapaus &t : tapaukset) {
        SCOPED_TRACE(t.nimi);
        nauhat({{"A", "1", "1"}, {"B", "1", "2"}, {"C", "1", "3"}});
        // The chosen view is applied before its grid's visibility is asserted.
        form->valitse_nakyma(t.nakyma);
        form->aseta_nakyma(false);
        QTableWidget *g = t.grid;
        ASSERT_TRUE(g->isVisible());
        const QRect solu = g->visualRect(g->model()->index(t.rivi, t.sarake));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, solu.center());
        ASSERT_EQ(QApplication::focusWidget(), g);
        if (t.muokataan) {
            // A double click opens the cell editor, which takes focus away from the grid itself.
            QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, solu.center());
            ASSERT_NE(QApplication::focusWidget(), g) << "a cell editor is open";
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
            QTest::keyClicks(QApplication::focusWidget(), "typed");
        }
        // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, so the modifier is sent
        // with it.
        const Qt::KeyboardModifiers mods = t.nappain == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier;
        QTest::keyClick(QApplication::focusWidget(), t.nappain, mods);
        QWidget *naapuri = QApplication::focusWidget();
        ASSERT_NE(naapuri, nullptr);
        EXPECT_NE(naapuri, g);
        // The cell editor is a child of the grid, so this also checks that focus left any open
        // editor.
        EXPECT_FALSE(g->isAncestorOf(naapuri)) << naapuri->objectName().toStdString();
        EXPECT_EQ(naapuri->window(), form.get());
        if (t.muokataan)
            EXPECT_EQ(g->item(t.rivi, t.sarake)->text(), QStringLiteral("typed"));
        // The way back leads into the grid again.
        const Qt::Key takaisin = t.nappain == Qt::Key_Tab ? Qt::Key_Backtab : Qt::Key_Tab;
        QTest::keyClick(naapuri, takaisin, takaisin == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(QApplication::focusWidget(), g);
        // Focus moves to the name field so that the next case starts outside the grids.
        form->nimi_kentta->setFocus();
    }
}

// Inside the fields grid Tab goes from a label to its value and on to the
// next row's label, Shift+Tab the other way, with or without a cell being
// edited; typing after Tab lands in the cell Tab went to.
// Storing a card writes the additional-field cells the user changed; cells
// left empty give the card no room for the other eight fields.
TEST_F(SidePanelTest, StoringWritesOnlyTheFieldCellsThatChanged)
{
    nauhat({{"A", "1", "1"}, {"B", "2", "1"}});
    form->valitse_nakyma(2);
    form->aseta_nakyma(false);
    QTableWidget *g = form->custom_kentat_grid;
    QTest::keyClicks(form->nimi_kentta, "x");
    form->dosavefields();
    EXPECT_EQ(korttilista[1].nimi, QStringLiteral("Ax"));
    EXPECT_FALSE(korttilista[1].lisatieto_nimi.muut_varattu() || korttilista[1].lisatieto.muut_varattu());

    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(3, 0)).center());
    ASSERT_EQ(QApplication::focusWidget(), g);
    // Tab moves from the label cell (3,0) to its value cell (3,1).
    QTest::keyClick(g, Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), "B"); // the first key opens the cell's editor
    QTest::keyClicks(QApplication::focusWidget(), "ought 1998");
    // Return commits the editor, so the grid cell holds the text before dosavefields reads it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    form->dosavefields();
    EXPECT_EQ(korttilista[1].lisatieto[3], QStringLiteral("Bought 1998"));
    EXPECT_TRUE(korttilista[1].lisatieto.muut_varattu());
    EXPECT_FALSE(korttilista[1].lisatieto_nimi.muut_varattu());

    // Emptying the cell again empties the field.
    g->item(3, 1)->setText(QString());
    form->dosavefields();
    EXPECT_TRUE(korttilista[1].lisatieto[3].isEmpty());
}

// Typing into (1,0) opens its editor; Tab commits and goes to (1,1), then to (2,0). Two Shift+Tabs
// lead back to (1,0), where "Taped" replaces "Recorded". None of the keys may reach the name
// field.
TEST_F(SidePanelTest, TabWalksTheFieldCellsAndTypingFollows)
{
    nauhat({{"A", "1", "1"}});
    form->valitse_nakyma(2);
    form->aseta_nakyma(false);
    QTableWidget *g = form->custom_kentat_grid;
    const QString nimi = form->nimi_kentta->text();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(1, 0)).center());
    ASSERT_EQ(QApplication::focusWidget(), g);
    QTest::keyClicks(QApplication::focusWidget(), "Recorded");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), "YLE TV1 6.12.1996");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), "Bought");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClicks(QApplication::focusWidget(), "Taped");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(g->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == g);
    EXPECT_EQ(g->item(1, 0)->text(), QStringLiteral("Taped"));
    EXPECT_EQ(g->item(1, 1)->text(), QStringLiteral("YLE TV1 6.12.1996"));
    EXPECT_EQ(g->item(2, 0)->text(), QStringLiteral("Bought"));
    EXPECT_EQ(form->nimi_kentta->text(), nimi);

    // Walking cells without editing: seven rows on from the second one's
    // value, the eighth row's value is the last cell of the grid.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_EQ(QApplication::focusWidget(), g);
    EXPECT_EQ(g->currentIndex(), g->model()->index(1, 1));
    // Each Tab moves one cell, two cells per row: from (1,1), which is cell 3 counted from (0,0),
    // thirteen Tabs reach cell 16, that is (8,0), and one more reaches (8,1).
    for (int i = 0; i < 13; ++i)
        QTest::keyClick(g, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), g);
    EXPECT_EQ(g->currentIndex(), g->model()->index(8, 0));
    QTest::keyClick(g, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), g);
    EXPECT_EQ(g->currentIndex(), g->model()->index(8, 1));

    // The field Tab reaches from the last cell keeps its text when the user
    // goes on typing as if still in the grid.
    QTest::keyClick(g, Qt::Key_Tab);
    QWidget *naapuri = QApplication::focusWidget();
    // Tab from the last cell leaves the grid; the control it reaches must be a combo box or a line
    // edit with text, and typing on must add to that text, not replace it.
    ASSERT_FALSE(naapuri == g || g->isAncestorOf(naapuri));
    const auto teksti = [](QWidget *w) {
        if (auto *c = qobject_cast<QComboBox *>(w))
            return c->currentText();
        if (auto *e = qobject_cast<QLineEdit *>(w))
            return e->text();
        return QString();
    };
    const QString ennen = teksti(naapuri);
    ASSERT_FALSE(ennen.isEmpty()) << naapuri->objectName().toStdString();
    QTest::keyClicks(naapuri, "x");
    EXPECT_TRUE(teksti(naapuri).startsWith(ennen)) << teksti(naapuri).toStdString();
}

// With the panel empty, a right click opens the view popup only inside the panel: x 400 lies left
// of the panel, which the geometry test puts at x 467, while x 500 lies inside it.
TEST_F(SidePanelTest, ARightClickOnTheEmptyPanelOpensTheViewPopupThere)
{
    form->valitse_nakyma(-1);
    form->aseta_nakyma(false);
    form->Muut_elokuvat_grid->hide();
    form->custom_kentat_grid->hide();
    form->cover_image->hide();
    QTest::mousePress(form->asiakasalue, Qt::RightButton, {}, QPoint(400, 300));
    EXPECT_FALSE(form->NakymaPopUp->isVisible()) << "outside the panel";
    QTest::mousePress(form->asiakasalue, Qt::RightButton, {}, QPoint(500, 300));
    ASSERT_TRUE(form->NakymaPopUp->isVisible());
    // At the click, unless the screen's edge pushes it aside.
    const QPoint at = form->asiakasalue->mapToGlobal(QPoint(500, 300));
    // The popup opens at the click's height; a screen edge may only push it to the left.
    EXPECT_EQ(form->NakymaPopUp->pos().y(), at.y());
    EXPECT_LE(form->NakymaPopUp->pos().x(), at.x());
    form->NakymaPopUp->hide();
}

// Only labels with a sort key show the two sort items. The default-view item shows, with its text,
// only for Kommentit, Juoni and Extrat.
TEST_F(SidePanelTest, TheLabelPopupOffersSortingOnlyWithAKey)
{
    struct Case {
        QLabel *label;
        bool sort;
        QString defaultView; // empty: the item is hidden
    };
    TMain_form &f = *form;
    const Case cases[] = {
        {f.Kommentit, false, "Set the card's default view to Comments"},
        {f.Kasetilla, true, {}},
        {f.Juoni, false, "Set the card's default view to Plot"},
        {f.kuvasuhde, false, {}},
        {f.Extrat, false, "Set the card's default view to DVD extras"},
        {f.arvosana_kuva, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label->objectName().toStdString());
        emit c.label->customContextMenuRequested(QPoint(2, 2));
        ASSERT_TRUE(f.TextPopup->isVisible());
        EXPECT_EQ(toiminto("Sort4Nouseva")->isVisible(), c.sort);
        EXPECT_EQ(toiminto("Sort4Laskeva")->isVisible(), c.sort);
        EXPECT_EQ(toiminto("aseta_def_nakymaksi")->isVisible(), !c.defaultView.isEmpty());
        if (!c.defaultView.isEmpty()) {
            EXPECT_EQ(toiminto("aseta_def_nakymaksi")->text(), c.defaultView);
        }
        f.TextPopup->hide();
    }
}

// The sort call is replaced by a lambda that records its key and direction, checks whether the
// window takes input and swaps the names of cards 1 and 2. The popup remembers the label it was
// opened on, so each item passes that label's key, with 0 for ascending and 1 for descending.
// Example: Lainassa with Sort4Nouseva passes (8, 0).
TEST_F(SidePanelTest, SortingFromALabelPassesItsKeyAndDirection)
{
    nauhat({{"B", "1", "1"}, {"A", "1", "2"}});
    std::vector<std::pair<int, int>> asked;
    bool enabledDuring = true;
    bool answer = true;
    form->jarjesta_kentan_mukaan = [&](int key, int direction) {
        asked.emplace_back(key, direction);
        enabledDuring = form->isEnabled();
        korttilista.at(1).nimi.swap(korttilista.at(2).nimi);
        return answer;
    };
    TMain_form &f = *form;
    const std::tuple<QLabel *, const char *, int, int> cases[] = {
        {f.Nimi, "Sort4Nouseva", 0, 0},      {f.Kasetilla, "Sort4Laskeva", 1, 1}, {f.Lainassa, "Sort4Nouseva", 8, 0},
        {f.Kasikirjoitus, "Sort4Laskeva", 12, 1}, {f.arvosana_kuva, "Sort4Nouseva", 14, 0}, {f.Aani, "Sort4Nouseva", 13, 0},
    };
    for (auto [label, item, key, direction] : cases) {
        emit label->customContextMenuRequested(QPoint(1, 1));
        f.TextPopup->hide();
        toiminto(item)->trigger();
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back(), std::make_pair(key, direction)) << label->objectName().toStdString();
    }
    EXPECT_FALSE(enabledDuring) << "the window takes no input while sorting";
    EXPECT_TRUE(form->isEnabled());
    // After sorting, the name field shows card 1's new name, so the card is shown again.
    EXPECT_EQ(form->nimi_kentta->text(), korttilista[1].nimi) << "the card is shown again";
    EXPECT_TRUE(scripted().shown().empty());

    // A failing sort shows exactly one plain message per direction, with the exact error text
    // given; the popup is not opened again, so the last label's key is used.
    answer = false;
    for (auto [item, text] : {std::pair{"Sort4Nouseva", "Error #2432, wrong ItemIndex parameter (-1)"},
                              std::pair{"Sort4Laskeva", "Error #2433, wrong ItemIndex parameter (-1)"}}) {
        scripted().reset();
        toiminto(item)->trigger();
        ASSERT_EQ(scripted().shown().size(), 1u);
        EXPECT_EQ(scripted().shown()[0].kind, qlt::test::Shown::Plain);
        EXPECT_EQ(scripted().shown()[0].text, QString::fromLatin1(text));
    }
}

// The list window's frame is placed at the main window's top, its right edge one pixel over the
// main window's left edge. Example: a main frame at left 400 and a list frame 202 wide put the
// list at left 199. Its size is left as it was.
TEST_F(SidePanelTest, TheDockedListFollowsTheWindow)
{
    QWidget lista;
    lista.resize(200, 300);
    bool closeButton = false;
    form->komennot.lista_ikkuna = [&] { return &lista; };
    form->komennot.lista_sulje_nappi = [&] { return closeButton; };
    lista.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lista));
    form->move(QPoint(400, 120));
    QApplication::processEvents();
    const QRect main = form->frameGeometry();
    EXPECT_EQ(lista.frameGeometry().topLeft(), QPoint(main.left() - (lista.frameGeometry().width() - 1), main.top()));
    EXPECT_EQ(lista.size(), QSize(200, 300));

    // When lista_sulje_nappi returns true, moving the main window leaves the list where it is.
    closeButton = true; // the big layout stays where it is
    const QPoint before = lista.pos();
    form->move(form->pos() + QPoint(10, 10));
    QApplication::processEvents();
    EXPECT_EQ(lista.pos(), before);
    // The callback is cleared so the form keeps no pointer to the local widget after the test.
    form->komennot.lista_ikkuna = nullptr;
}
