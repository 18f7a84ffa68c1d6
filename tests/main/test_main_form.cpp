/*
 * Tests for the main window form, run on the MainFormTest fixture, which supplies the form, the
 * card list korttilista, the current index nykyinen_kortti, the language object kieli and a
 * scripted message box whose shown() list records every message. They check the layout table
 * against the built widgets, the language texts, the card editor, the memo modes, the credits
 * ticker, undo and the hooks the form calls in other windows. Most tests follow the same order:
 * set fields on a card, call updatefields to fill the widgets from korttilista[nykyinen_kortti],
 * act on widgets, then call dosavefields to write them back and inspect the card and
 * korttilista.muutettu. Undo depends on that order, because its snapshot is taken when a card is
 * first shown. Tests that read visibility, focus or clicks show the window and wait for it to be
 * exposed first.
 */
#include "main_form_fixture.h"

#include "main/TVelaScrollUnit.h"
#include "main/main_form_vaikutukset.h"
#include "main/peruuta_muutokset.h"
#include "support/test_home.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <set>

using qlt::test::lisaa_kortti;
using qlt::test::MainFormTest;
using qlt::test::scripted;

// ---------------------------------------------------------------- geometry

TEST_F(MainFormTest, EveryComponentSitsWhereTheLayoutTableSays)
{
    // Geometry and focus are only meaningful once the window is really on screen, so the test
    // waits for exposure before reading them.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_EQ(form->asiakasalue->size(), QSize(661, 470));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Quillotheque v1.38"));
    EXPECT_EQ(form->minimumSize(), form->maximumSize()) << "the window has a fixed size";

    // Each tab index from the table is collected. A false return from insert means a duplicate, so
    // together with a size of 19 and bounds 0 and 18, the indices are exactly 0..18 with no gaps.
    std::set<int> tabs;
    for (const TKomponentinPaikka &k : TMain_form::geometria()) {
        QWidget *w = form->findChild<QWidget *>(QLatin1String(k.nimi));
        ASSERT_NE(w, nullptr) << k.nimi;
        // An entry without an isanta sits on the client area asiakasalue. Otherwise its parent is
        // the widget the table names, found by object name like the child itself.
        const QWidget *parent = k.isanta ? form->findChild<QWidget *>(QLatin1String(k.isanta)) : form->asiakasalue;
        EXPECT_EQ(w->parentWidget(), parent) << k.nimi;
        // The format field follows the DVD fields, the original title the name's width; the
        // side panel stacks its grids and fits the cover box to the picture.
        static const std::set<QString> liikkuvat = {"formaatti_kentta", "AlkupNimi_kentta", "Muut_elokuvat_grid",
                                                    "custom_kentat_grid", "cover_image"};
        // The listed widgets are moved or resized at run time, so only their parent is checked
        // against the table, not their rectangle.
        if (!liikkuvat.count(QLatin1String(k.nimi))) {
            EXPECT_EQ(w->geometry(), QRect(k.left, k.top, k.width, k.height)) << k.nimi;
        }
        // A negative tab marks an entry that is not in the tab order.
        if (k.tab >= 0) {
            EXPECT_TRUE(tabs.insert(k.tab).second) << "tab " << k.tab << " twice";
        }
    }
    EXPECT_EQ(tabs.size(), 19u);
    EXPECT_EQ(*tabs.begin(), 0);
    EXPECT_EQ(*tabs.rbegin(), 18);

    // Tab walks the fields in the table's order.
    form->nimi_kentta->setFocus();
    // These are the widgets expected after nimi_kentta, one per Tab press.
    const char *order[] = {"AlkupNimi_kentta", "paanayttelijat_kentta", "maa_kentta"};
    for (const char *next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        // Tab can land on an unnamed inner child, such as a combo box's line edit. The loop climbs
        // to the nearest named ancestor before comparing.
        while (focus && focus->objectName().isEmpty())
            focus = focus->parentWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus->objectName(), QLatin1String(next));
    }
}

TEST_F(MainFormTest, FixedPartsOfTheFieldsHoldTheirLimits)
{
    EXPECT_EQ(form->region_kentta->count(), 9);
    EXPECT_EQ(form->dvd_type_kentta->itemText(3), QStringLiteral("DS/ML"));
    EXPECT_EQ(form->custom_kentat_grid->rowCount(), 9);
    EXPECT_EQ(form->custom_kentat_grid->columnCount(), 2);
    EXPECT_EQ(form->Extra[3]->text(), QStringLiteral("Theatrical Trailer(s)"));
    EXPECT_EQ(form->Extra[8]->text(), QStringLiteral("Interactive game"));
    EXPECT_TRUE(form->extrat_panel->isHidden());
    // Timer1 drives the credits ticker and Timer2 the label highlight refresh, as the later tests
    // show. Timer1 stays idle until something starts it.
    EXPECT_EQ(form->Timer1->interval(), 100);
    EXPECT_EQ(form->Timer2->interval(), 5000);
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_EQ(form->menu_undo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_EQ(form->ReloadSKIN->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F5));
    // The developer menu is hidden through its menu action, not through the menu widget.
    EXPECT_FALSE(form->Developer_menu->menuAction()->isVisible());
}

TEST_F(MainFormTest, LengthLimitsStopTypingButKeepStoredValues)
{
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Both values are longer than the limits the typing below runs into.
    korttilista[1].kasetilla = "ABCDEFGHIJKL";
    korttilista[1].sijainti = "Shelf 1";
    form->updatefields();
    // Showing and then storing without typing proves that the length limits act only on keyboard
    // input, never on values set from the card.
    form->dosavefields();
    EXPECT_EQ(korttilista[1].kasetilla, QStringLiteral("ABCDEFGHIJKL")) << "a stored value is never cut";
    EXPECT_EQ(korttilista[1].sijainti, QStringLiteral("Shelf 1"));

    korttilista[1].kasetilla.clear();
    korttilista[1].sijainti.clear();
    form->updatefields();
    // Twelve digits typed into a field capped at 10 keep 10, and three characters typed into the
    // location editor keep 2, which shows the two limits.
    QTest::keyClicks(form->kasetilla_kentta, "123456789012");
    QTest::keyClicks(form->sijainti_kentta->lineEdit(), "123");
    EXPECT_EQ(form->kasetilla_kentta->text(), QStringLiteral("1234567890"));
    EXPECT_EQ(form->sijainti_kentta->currentText(), QStringLiteral("12"));
}

// ---------------------------------------------------------------- texts

namespace {

// Reads back what the language pass put into a component. Caption tries a label, then an action,
// then a menu title, and gives "?" for any other type so a mismatch shows in the failing
// expectation. Hint reads the tooltip. Items joins the combo box entries with '|' so a whole list
// compares as one string. It relies on the earlier assertion that every listed component exists.
QString teksti(TMain_form &form, const TPaaikkunanTeksti &t)
{
    QObject *o = form.findChild<QObject *>(QLatin1String(t.komponentti));
    switch (t.kohde) {
    case TTekstinKohde::Caption:
        if (auto *l = qobject_cast<QLabel *>(o))
            return l->text();
        if (auto *a = qobject_cast<QAction *>(o))
            return a->text();
        if (auto *m = qobject_cast<QMenu *>(o))
            return m->title();
        return QStringLiteral("?");
    case TTekstinKohde::Hint:
        return qobject_cast<QWidget *>(o)->toolTip();
    case TTekstinKohde::Items: {
        auto *c = qobject_cast<QComboBox *>(o);
        QStringList items;
        for (int i = 0; i < c->count(); ++i)
            items << c->itemText(i);
        return items.join(u'|');
    }
    }
    return {};
}

} // namespace

TEST_F(MainFormTest, NinetyTextsAndTheFindItemComeFromTheLanguageFile)
{
    // The table must list 91 texts before the language file is built from it.
    ASSERT_EQ(TMain_form::tekstit().size(), 91u);
    QByteArray file;
    for (const TPaaikkunanTeksti &t : TMain_form::tekstit()) {
        ASSERT_NE(form->findChild<QObject *>(QLatin1String(t.komponentti)), nullptr) << t.komponentti;
        // Each key gets the value "T <key>" with CRLF line ends, so every read-back text can be
        // matched to its own key.
        file += QByteArray(t.avain) + "=T " + t.avain + "\r\n";
    }
    qlt::test::writeHomeFile("texts_test.lang", file);
    // nollaa drops any texts loaded earlier, so only this file's keys are present for the pass.
    kieli.nollaa();
    kieli.lataa(qlt::test::homeFile("texts_test.lang"));
    form->lataa_kielitiedot();
    for (const TPaaikkunanTeksti &t : TMain_form::tekstit()) {
        // A value read as a comma list splits at the blank.
        const QString expected = t.kohde == TTekstinKohde::Items ? QStringLiteral("T|") + QLatin1String(t.avain)
                                                                 : QStringLiteral("T ") + QLatin1String(t.avain);
        EXPECT_EQ(teksti(*form, t), expected) << t.avain;
    }
    // No message box means no key was reported missing.
    EXPECT_TRUE(scripted().shown().empty());
}

TEST_F(MainFormTest, AMissingKeyShowsItsMarkAndThePassGoesOn)
{
    QByteArray file;
    // Every key except Main.Plot gets the value "x".
    for (const TPaaikkunanTeksti &t : TMain_form::tekstit())
        if (QLatin1String(t.avain) != QLatin1String("Main.Plot"))
            file += QByteArray(t.avain) + "=x\r\n";
    // Appended after the loop, so if the table also holds the genres key this line comes second
    // and must be ignored.
    file += "DropdownBox.Genres=\"Science fiction\",Science fiction\r\n";
    qlt::test::writeHomeFile("missing_test.lang", file);
    kieli.nollaa();
    kieli.lataa(qlt::test::homeFile("missing_test.lang"));
    form->lataa_kielitiedot();
    // The missing key puts a marker into the label and raises exactly one message naming the key.
    EXPECT_EQ(form->Juoni->text(), QStringLiteral("<Missing key>"));
    ASSERT_EQ(scripted().shown().size(), 1u);
    EXPECT_EQ(scripted().shown()[0].text, QStringLiteral("Languagefile is missing key: Main.Plot"));
    EXPECT_EQ(form->Kommentit->text(), QStringLiteral("x")) << "the pass went on after the missing key";
    // The genre list: the first entry of the key wins; a quoted item keeps its blank.
    EXPECT_EQ(form->luokitus_kentta->count(), 1);
}

TEST_F(MainFormTest, QuotedDropDownItemsKeepTheirBlanks)
{
    // Only the genres key is present, so every other text is missing during this pass.
    qlt::test::writeHomeFile("genres_test.lang", "DropdownBox.Genres=\"Science fiction\",Science fiction\r\n");
    kieli.nollaa();
    kieli.lataa(qlt::test::homeFile("genres_test.lang"));
    // A card field is set before the pass to check that the pass leaves it alone.
    form->nimi_kentta->setText(QStringLiteral("kept"));
    form->lataa_kielitiedot();
    QStringList items;
    for (int i = 0; i < form->luokitus_kentta->count(); ++i)
        items << form->luokitus_kentta->itemText(i);
    // The quoted item stays one entry, while the unquoted copy splits at the blank into two,
    // giving three entries in all.
    EXPECT_EQ(items, QStringList({"Science fiction", "Science", "fiction"}));
    EXPECT_EQ(form->nimi_kentta->text(), QStringLiteral("kept")) << "re-texting leaves the card alone";
}

TEST_F(MainFormTest, RetextingKeepsTheShownCardsOwnScriptLabel)
{
    // Before any card is shown the pass gives the default label.
    EXPECT_EQ(form->Kasikirjoitus->text(), QStringLiteral("Script"));

    struct Case {
        const char *label;
        const char *value;
        const char *shown;
    };
    // The cases are: an own label, which is kept; an empty label with a value, which shows the
    // not-defined text; and both empty, which shows the default label.
    const Case cases[] = {{"Writer", "Dan O'Bannon", "Writer"}, {"", "Someone", "Script not defined"}, {"", "", "Script"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        korttilista[1].lisatieto_nimi[0] = QString::fromLatin1(c.label);
        korttilista[1].lisatieto[0] = QString::fromLatin1(c.value);
        form->updatefields();
        // The settings are read again (a cancelled or reset settings dialog,
        // the skin's recovery) while the card is on display.
        form->lataa_kielitiedot();
        EXPECT_EQ(form->Kasikirjoitus->text(), QLatin1String(c.shown));
        // Storing writes the shown label back as the card's own label, so even the default texts
        // end up in lisatieto_nimi[0].
        form->dosavefields();
        EXPECT_EQ(korttilista[1].lisatieto_nimi[0], QLatin1String(c.shown));
    }
    EXPECT_EQ(form->Nimi->text(), QStringLiteral("Name")) << "the other labels are re-texted";
}

// ---------------------------------------------------------------- card editor

namespace {

// Fills every stored field with a distinct non-empty value, so a field lost or swapped in a round
// trip shows up. Entries 1..8 get numbered labels and values, and the extras alternate true and
// false.
void taytta_kaikki(TKortti &k)
{
    k.nimi = "Alien";
    k.alkup_nimi = "Alien (1979)";
    k.luokitus = "Horror";
    k.maa = "UK";
    k.kasetilla = "12";
    k.aani = "DTS";
    k.paanayttelijat = "Sigourney Weaver, Tom Skerritt";
    k.ohjaaja = "Ridley Scott";
    k.juoni = "In space no one can hear you scream.";
    k.kommentit = "Director's cut";
    k.kuvasuhde = "2.35:1 Letterbox";
    k.sijainti = "3";
    k.lainassa = "Matti, lent 1.2.2024";
    k.formaatti = "DVD";
    k.region = "R2";
    k.dvd_tyyppi = "DS/DL";
    k.kesto = "117 min";
    k.vuosi = "1979";
    k.varit = "Colour";
    k.lisatieto_nimi[0] = "Writer";
    k.lisatieto[0] = "Dan O'Bannon";
    for (size_t i = 1; i < 9; ++i) {
        k.lisatieto_nimi[i] = QStringLiteral("Label %1").arg(i);
        k.lisatieto[i] = QStringLiteral("Value %1").arg(i);
    }
    k.extrat = {true, false, true, false, true, false, true, false, true};
    k.extra_info = "Two discs";
}

} // namespace

TEST_F(MainFormTest, ShowingAndStoringRoundTripEveryStoredField)
{
    TKortti &k = korttilista[1];
    taytta_kaikki(k);
    TKortti before;
    // before keeps a copy through Assign, because k is blanked below.
    before.Assign(k);

    form->updatefields();
    // The shown card is now emptied; storing must bring every value back.
    TKortti &target = korttilista[1];
    TKortti blank;
    // Blanking the card after showing it leaves the widgets as the only source of the stored
    // values.
    target.Assign(blank);
    // Mode 0 is the mode in which the memo shows the plot, so the memo is stored as juoni.
    target.muistionakyma = 0;
    form->dosavefields();

    const TKortti &after = korttilista[1];
    EXPECT_EQ(after.nimi, before.nimi);
    EXPECT_EQ(after.alkup_nimi, before.alkup_nimi);
    EXPECT_EQ(after.luokitus, before.luokitus);
    EXPECT_EQ(after.maa, before.maa);
    EXPECT_EQ(after.kasetilla, before.kasetilla);
    EXPECT_EQ(after.aani, before.aani);
    EXPECT_EQ(after.paanayttelijat, before.paanayttelijat);
    EXPECT_EQ(after.ohjaaja, before.ohjaaja);
    EXPECT_EQ(after.juoni, before.juoni);
    EXPECT_EQ(after.kuvasuhde, before.kuvasuhde);
    EXPECT_EQ(after.sijainti, before.sijainti);
    EXPECT_EQ(after.lainassa, before.lainassa);
    EXPECT_EQ(after.formaatti, before.formaatti);
    EXPECT_EQ(after.region, before.region);
    EXPECT_EQ(after.dvd_tyyppi, before.dvd_tyyppi);
    EXPECT_EQ(after.kesto, before.kesto);
    EXPECT_EQ(after.vuosi, before.vuosi);
    EXPECT_EQ(after.varit, before.varit);
    EXPECT_EQ(after.lisatieto_nimi, before.lisatieto_nimi);
    EXPECT_EQ(after.lisatieto, before.lisatieto);
    EXPECT_EQ(after.extrat, before.extrat);
    EXPECT_EQ(after.extra_info, before.extra_info);
    // dosavefields by itself does not set the collection's changed flag.
    EXPECT_FALSE(korttilista.muutettu) << "storing does not mark the collection";
}

TEST_F(MainFormTest, DisplayRulesOfTheCardEditor)
{
    struct Case {
        const char *what;
        std::function<void(TKortti &)> card;
        bool minutes;
        std::function<void(TMain_form &)> check;
    };
    // Worked durations: "90 min" in the hours form shows as 1h 30min. A bare "95" stays "95" in
    // the minutes form and shows as 1h 35min in the hours form, since 95 = 60 + 35.
    const Case cases[] = {
        {"empty script label and value show Main.Script",
         [](TKortti &) {}, true,
         [](TMain_form &f) { EXPECT_EQ(f.Kasikirjoitus->text(), QStringLiteral("Script")); }},
        {"empty label with a value shows Main.ScriptNotDefined",
         [](TKortti &k) { k.lisatieto[0] = "Someone"; }, true,
         [](TMain_form &f) { EXPECT_EQ(f.Kasikirjoitus->text(), QStringLiteral("Script not defined")); }},
        {"position 0 shows empty",
         [](TKortti &k) { k.sijainti = "0"; }, true,
         [](TMain_form &f) { EXPECT_EQ(f.sijainti_kentta->currentText(), QString()); }},
        {"90 min in the hours form",
         [](TKortti &k) { k.kesto = "90 min"; }, false,
         [](TMain_form &f) { EXPECT_EQ(f.kesto_kentta->text(), QStringLiteral("1h 30min")); }},
        {"bare 95 in the minutes form",
         [](TKortti &k) { k.kesto = "95"; }, true,
         [](TMain_form &f) { EXPECT_EQ(f.kesto_kentta->text(), QStringLiteral("95")); }},
        {"bare 95 in the hours form",
         [](TKortti &k) { k.kesto = "95"; }, false,
         [](TMain_form &f) { EXPECT_EQ(f.kesto_kentta->text(), QStringLiteral("1h 35min")); }},
        {"card counter and slider",
         [](TKortti &) {}, true,
         [](TMain_form &f) {
             // The fixture's collection holds two cards, and the first is shown.
             EXPECT_EQ(f.Tietue_label->text(), QStringLiteral("Card 1/2"));
             EXPECT_EQ(f.VelaScroll->Min(), 1);
             EXPECT_EQ(f.VelaScroll->Max(), 2);
             EXPECT_EQ(f.VelaScroll->Position(), 1);
         }},
        {"relative collection path gets the program folder, letters kept",
         [](TKortti &) { tietokanta_tiedosto = "Default.QLT"; }, true,
         [](TMain_form &f) {
             // updatefields rewrites a relative collection path to programHome() + "/Default.QLT",
             // keeping the letter case, and the collection label shows that full path.
             EXPECT_EQ(tietokanta_tiedosto, qlt::programHome() + "/Default.QLT");
             EXPECT_EQ(f.tiedosto->text(), "Collection: " + qlt::programHome() + "/Default.QLT");
         }},
        {"IMDb rating hint",
         [](TKortti &k) { k.imdb_arvosana = "8.4"; }, true,
         [](TMain_form &f) { EXPECT_EQ(f.arvosana_kuva->toolTip(), QStringLiteral("IMDB: 8.4")); }},
        {"no IMDb rating",
         [](TKortti &) {}, true,
         [](TMain_form &f) { EXPECT_EQ(f.arvosana_kuva->toolTip(), QStringLiteral("No IMDb rating")); }},
        {"grid header",
         [](TKortti &) {}, true,
         [](TMain_form &f) { EXPECT_EQ(f.custom_kentat_grid->item(0, 0)->text(), QStringLiteral("More info")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TKortti blank;
        // Every case starts from a blank card, so no value carries over from the previous case.
        korttilista[1].Assign(blank);
        c.card(korttilista[1]);
        // minuutteina selects the minutes form (true) or the hours-and-minutes form (false) for
        // the length.
        asetukset_form().minuutteina.set(c.minutes);
        form->updatefields();
        c.check(*form);
    }
}

TEST_F(MainFormTest, StoringTakesTheShownFormsAsTheNewValues)
{
    asetukset_form().minuutteina.set(false);
    korttilista[1].kesto = "90 min";
    korttilista[1].sijainti = "0";
    form->updatefields();
    form->dosavefields();
    // Storing takes the displayed forms as the new values: "90 min" is stored as "1h 30min", and
    // position "0", shown empty, is stored empty.
    EXPECT_EQ(korttilista[1].kesto, QStringLiteral("1h 30min"));
    EXPECT_EQ(korttilista[1].sijainti, QString());
    // The default label becomes the card's own label.
    EXPECT_EQ(korttilista[1].lisatieto_nimi[0], QStringLiteral("Script"));
}

TEST_F(MainFormTest, MemoModesKeepPlotAndComments)
{
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    korttilista[1].juoni = "the plot";
    korttilista[1].kommentit = "a comment";
    form->updatefields();
    // The flag is cleared after showing the card, so only the clicks below can set it.
    korttilista.muutettu = false;
    EXPECT_EQ(form->Kommentti_Kentta->toPlainText(), QStringLiteral("the plot"));

    // A click on the Kommentit label switches to mode 1.
    QTest::mouseClick(form->Kommentit, Qt::LeftButton);
    EXPECT_EQ(korttilista[1].muistionakyma, 1);
    // The memo mode is stored with the card, so switching it is a change.
    EXPECT_TRUE(korttilista.muutettu);
    korttilista.muutettu = false;
    // Clicking the label of the mode that is already active is not a change.
    QTest::mouseClick(form->Kommentit, Qt::LeftButton);
    EXPECT_FALSE(korttilista.muutettu);
    EXPECT_EQ(form->Kommentti_Kentta->toPlainText(), QStringLiteral("a comment"));
    EXPECT_TRUE(form->Kommentti_Kentta->hasFocus());

    // Typing into the memo in mode 1 changes the comments only.
    QTest::keyClick(form->Kommentti_Kentta, Qt::Key_End);
    QTest::keyClicks(form->Kommentti_Kentta, "!");
    EXPECT_TRUE(korttilista.muutettu);

    // Extrat is visible only for DVD formats (see DvdFieldsFollowTheFormat), so it is shown by
    // hand for the click to land.
    form->Extrat->show();
    QTest::mouseClick(form->Extrat, Qt::LeftButton);
    // Mode 2 shows the extras panel and hides both the memo and the Lainassa label.
    EXPECT_EQ(korttilista[1].muistionakyma, 2);
    EXPECT_FALSE(form->extrat_panel->isHidden());
    EXPECT_TRUE(form->Kommentti_Kentta->isHidden());
    EXPECT_TRUE(form->Lainassa->isHidden());
    EXPECT_EQ(korttilista[1].kommentit, QStringLiteral("a comment!"));

    form->dosavefields();
    EXPECT_EQ(korttilista[1].juoni, QStringLiteral("the plot"));
    EXPECT_EQ(korttilista[1].kommentit, QStringLiteral("a comment!"));

    // Back in mode 0, the panel hides, Lainassa returns and the memo shows the plot again.
    QTest::mouseClick(form->Juoni, Qt::LeftButton);
    EXPECT_EQ(korttilista[1].muistionakyma, 0);
    EXPECT_TRUE(form->extrat_panel->isHidden());
    EXPECT_FALSE(form->Lainassa->isHidden());
    EXPECT_EQ(form->Kommentti_Kentta->toPlainText(), QStringLiteral("the plot"));
}

TEST_F(MainFormTest, MemoModeLabelsTakeTheirColours)
{
    auto &a = asetukset_form().asetukset;
    a.MainForm_normal = QColor(10, 20, 30);
    a.MainForm_dimmed = QColor(200, 200, 0);
    a.MainForm_Bottom = QColor(1, 2, 3);
    // In mode 1 the active label Kommentit takes the normal colour, the other memo labels are
    // dimmed and Tekija takes the bottom colour.
    korttilista[1].muistionakyma = 1;
    form->updatefields();
    auto colour = [](QLabel *l) { return l->palette().color(QPalette::WindowText); };
    EXPECT_EQ(colour(form->Nimi), a.MainForm_normal);
    EXPECT_EQ(colour(form->Kommentit), a.MainForm_normal);
    EXPECT_EQ(colour(form->Juoni), a.MainForm_dimmed);
    EXPECT_EQ(colour(form->Extrat), a.MainForm_dimmed);
    EXPECT_EQ(colour(form->Tekija), a.MainForm_Bottom);
}

TEST_F(MainFormTest, DvdFieldsFollowTheFormat)
{
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    struct Case {
        const char *format;
        bool dvd;
    };
    // The format match ignores case and looks anywhere in the text, so "dvd" and "HD-DVD box"
    // count while "VHS" and "Laserdisc" do not. The format field is 49 wide beside the DVD fields
    // and 140 without them.
    const Case cases[] = {{"Laserdisc", false}, {"DVD", true}, {"dvd", true}, {"HD-DVD box", true}, {"VHS", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        korttilista[1].formaatti = c.format;
        form->updatefields();
        EXPECT_EQ(form->region_kentta->isVisible(), c.dvd);
        EXPECT_EQ(form->dvd_type_kentta->isVisible(), c.dvd);
        EXPECT_EQ(form->Extrat->isVisible(), c.dvd);
        EXPECT_EQ(form->formaatti_kentta->width(), c.dvd ? 49 : 140);
    }

    // Typing "dvd" shows the fields at once; the card changes only when stored.
    korttilista[1].formaatti = "SP";
    form->updatefields();
    form->formaatti_kentta->lineEdit()->clear();
    // Typing updates the DVD fields at once, but the card's format stays "SP" until dosavefields
    // runs.
    QTest::keyClicks(form->formaatti_kentta->lineEdit(), "dvd");
    EXPECT_TRUE(form->region_kentta->isVisible());
    EXPECT_EQ(korttilista[1].formaatti, QStringLiteral("SP"));

    // Region and disc type survive a move away and back.
    form->region_kentta->setEditText("R2");
    form->dvd_type_kentta->setEditText("SS/DL");
    // After storing, moving to card 2 and back refills the region and disc type from the card, not
    // from leftover widget text.
    form->dosavefields();
    nykyinen_kortti = 2;
    form->updatefields();
    nykyinen_kortti = 1;
    form->updatefields();
    EXPECT_EQ(form->region_kentta->currentText(), QStringLiteral("R2"));
    EXPECT_EQ(form->dvd_type_kentta->currentText(), QStringLiteral("SS/DL"));
}

TEST_F(MainFormTest, UserEditsMarkTheCollectionAndDisplaysDoNot)
{
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    korttilista[1].formaatti = "DVD";
    // A DVD format and mode 2 make the extras panel and its check boxes visible, so they can be
    // clicked.
    korttilista[1].muistionakyma = 2;
    form->updatefields();
    EXPECT_FALSE(korttilista.muutettu) << "showing a card is no edit";

    struct Case {
        const char *what;
        std::function<void()> edit;
    };
    const Case cases[] = {
        {"extras box by mouse", [&] { QTest::mouseClick(form->Extra[0], Qt::LeftButton, {}, QPoint(6, 8)); }},
        {"extras box by keyboard",
         [&] {
             // Space toggles the focused check box, which must count as an edit just like a click.
             form->Extra[1]->setFocus();
             QTest::keyClick(form->Extra[1], Qt::Key_Space);
         }},
        {"typing in a field", [&] { QTest::keyClicks(form->nimi_kentta, "x"); }},
        {"a cell of the fields grid", [&] { form->custom_kentat_grid->item(2, 1)->setText("typed"); }},
        {"choosing a list item",
         [&] {
             form->vari_kentta->setFocus();
             // Alt+Down opens the list's popup, and Return picks its current item, which must mark
             // the collection as changed.
             QTest::keyClick(form->vari_kentta, Qt::Key_Down, Qt::AltModifier);
             QTest::keyClick(form->vari_kentta->view(), Qt::Key_Return);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The flag is reset before each case, so each case proves its own edit.
        korttilista.muutettu = false;
        c.edit();
        EXPECT_TRUE(korttilista.muutettu);
    }
    // Storing confirms the mouse toggle, the keyboard toggle and the grid cell reached the card.
    // Grid row 2 lands in lisatieto[2].
    form->dosavefields();
    EXPECT_TRUE(korttilista[1].extrat[0]);
    EXPECT_TRUE(korttilista[1].extrat[1]);
    EXPECT_EQ(korttilista[1].lisatieto[2], QStringLiteral("typed"));
}

TEST_F(MainFormTest, CreditsScrollOnceAndStop)
{
    const QString rulla = TMain_form::tekija_rulla();
    const int l = int(rulla.size());
    // The counter is reset so the ticker starts from the first character.
    tekija_laskuri = 0;
    // The timer is started so the test can see it stop at the end.
    form->Timer1->start();
    form->Timer1Timer();
    // After each tick, the shown window is 30 characters of the credits starting at tekija_laskuri
    // - 1, followed by 33 blanks. The first tick starts at 0, and tekija_laskuri = l - 31 starts
    // at l - 32.
    EXPECT_EQ(form->Tekija->text(), rulla.mid(0, 30) + QString(33, u' '));
    while (tekija_laskuri < l - 31)
        form->Timer1Timer();
    EXPECT_EQ(form->Tekija->text(), rulla.mid(l - 32, 30) + QString(33, u' '));
    // From L - 30 to L - 16 the last window stays; at L - 15 the scroll stops.
    const QString last = form->Tekija->text();
    while (tekija_laskuri < l - 16) {
        form->Timer1Timer();
        ASSERT_EQ(form->Tekija->text(), last) << tekija_laskuri;
        ASSERT_TRUE(form->Timer1->isActive()) << tekija_laskuri;
    }
    form->Timer1Timer();
    // On the stopping tick, the counter returns to 0, the short credit line replaces the ticker
    // and Timer1 stops.
    EXPECT_EQ(tekija_laskuri, 0);
    EXPECT_EQ(form->Tekija->text(), TMain_form::tekija_lyhyt());
    EXPECT_FALSE(form->Timer1->isActive());

    // A click on the credits replays them.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QTest::mouseClick(form->Tekija, Qt::LeftButton);
    EXPECT_TRUE(form->Timer1->isActive());

    // The note is 99 characters: 21 blanks and one sentence.
    const QString note = rulla.right(33 + 99).left(99);
    EXPECT_TRUE(note.startsWith(QString(21, u' ')));
    EXPECT_NE(note.at(21), u' ');
}

// ---------------------------------------------------------------- undo

TEST_F(MainFormTest, UndoRestoresTheCardAsFirstShown)
{
    korttilista[1].ohjaaja = "original";
    form->updatefields();
    form->Ohjaaja_Kentta->setText("edited");
    form->dosavefields();
    EXPECT_EQ(korttilista[1].ohjaaja, QStringLiteral("edited"));

    // A later redisplay of the same card keeps the snapshot.
    form->updatefields();
    form->menu_undo->trigger();
    EXPECT_EQ(korttilista[1].ohjaaja, QStringLiteral("original"));
    EXPECT_EQ(form->Ohjaaja_Kentta->text(), QStringLiteral("original"));
    // Undo puts the snapshot back without consuming it, so a second undo gives the same card.
    form->menu_undo->trigger();
    EXPECT_EQ(korttilista[1].ohjaaja, QStringLiteral("original")) << "undo twice gives the same card";

    // Moving away and back retakes the snapshot.
    form->Ohjaaja_Kentta->setText("second edit");
    form->dosavefields();
    nykyinen_kortti = 2;
    form->updatefields();
    nykyinen_kortti = 1;
    form->updatefields();
    form->Ohjaaja_Kentta->setText("third edit");
    form->dosavefields();
    // Called directly here rather than through the action. The snapshot retaken on the return
    // holds "second edit".
    form->menu_undoClick();
    EXPECT_EQ(korttilista[1].ohjaaja, QStringLiteral("second edit"));
}

TEST_F(MainFormTest, UndoNeverRestoresOntoAnotherCard)
{
    korttilista[1].ohjaaja = "first card";
    form->updatefields();
    form->Ohjaaja_Kentta->setText("edited");
    form->dosavefields();

    // Another card takes index 1 (a sort, a delete or another collection),
    // without a redisplay.
    korttilista.move(2, 1);
    const QString other = korttilista[1].nimi;
    // palauta refuses because the card at index 1 is not the snapshot's card, and it leaves that
    // card untouched.
    EXPECT_FALSE(peruutus->palauta());
    EXPECT_EQ(korttilista[1].nimi, other);
    EXPECT_EQ(korttilista[2].ohjaaja, QStringLiteral("edited"));

    // Once shown, the new card gets its own snapshot.
    form->updatefields();
    // After a redisplay, the snapshot is of this card as it stands, so restoring succeeds and
    // changes nothing visible.
    EXPECT_TRUE(peruutus->palauta());
    EXPECT_EQ(korttilista[1].nimi, other);
}

TEST_F(MainFormTest, UndoOfADeletedCoverClearsThePath)
{
    qlt::test::writeHomeFile("data/temp/12345678.jpg", "jpeg");
    // The stored cover path uses backslashes, while the file is written under the test home with
    // slashes.
    korttilista[1].kansikuva = "data\\temp\\12345678.jpg";
    form->updatefields();
    // Deleting the cover file before undo makes the restore fail. One message is raised and the
    // card's cover path is cleared.
    QFile::remove(qlt::test::homeFile("data/temp/12345678.jpg"));
    form->menu_undoClick();
    ASSERT_EQ(scripted().shown().size(), 1u);
    EXPECT_EQ(scripted().shown()[0].text, QStringLiteral("ERROR: Cover cannot be restored! It has been deleted"));
    EXPECT_EQ(korttilista[1].kansikuva, QString());
}

// ---------------------------------------------------------------- settings effects

TEST_F(MainFormTest, SettingsReachTheMainWindowThroughItsEffects)
{
    // The settings side reaches the main window only through this object. Before the form is
    // shown, it reports the window as not visible.
    TPaaikkunan_vaikutukset v;
    EXPECT_FALSE(v.paaikkuna_nakyvissa());
    // Each view mode, including -1, passed to aseta_nakyma is read back unchanged from the form.
    for (int mode : {3, 0, 2, 1, -1}) {
        v.aseta_nakyma(mode);
        EXPECT_EQ(form->nakyma(), mode);
    }
    // The colour list's first item is the empty card's default colour.
    EXPECT_EQ(v.vari_oletus(), form->vari_kentta->itemText(0));
    EXPECT_EQ(v.vari_oletus(), QStringLiteral("Colour"));

    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_TRUE(v.paaikkuna_nakyvissa());
    korttilista[1].nimi = "changed";
    // updatefields through the effects object redisplays the current card, picking up the changed
    // name.
    v.updatefields();
    EXPECT_EQ(form->nimi_kentta->text(), QStringLiteral("changed"));
}

TEST_F(MainFormTest, TheSliderFollowsTheCollectionAsItGrowsAndShrinks)
{
    struct Step {
        int cards;
        int current;
    };
    for (const Step &s : {Step{5, 5}, Step{2, 1}, Step{1, 1}, Step{7, 4}}) {
        // Each step rebuilds the collection from empty, so the slider must follow both growth and
        // shrinkage, down to a single card.
        tyhjenna_lista();
        for (int i = 0; i < s.cards; ++i)
            lisaa_kortti(QString::number(i));
        nykyinen_kortti = s.current;
        form->updatefields();
        EXPECT_EQ(form->VelaScroll->Min(), 1);
        EXPECT_EQ(form->VelaScroll->Max(), s.cards);
        EXPECT_EQ(form->VelaScroll->Position(), s.current);
        EXPECT_EQ(form->Tietue_label->text(), QStringLiteral("Card %1/%2").arg(s.current).arg(s.cards));
    }
}

TEST_F(MainFormTest, TheCardDisplayCallsTheOtherWindowsInTurn)
{
    QStringList calls;
    // Each hook the form calls in other windows is replaced by a recorder, so the order of calls
    // can be compared.
    auto &k = form->koukut;
    k.resizeNimiFields = [&] { calls << "resize"; };
    k.aseta_nakyma = [&](bool automatic) { calls << (automatic ? "view auto" : "view"); };
    k.nayta_muut_elokuvat = [&] { calls << "others"; };
    k.lista_valitse_kortti = [&] { calls << "list select"; };
    k.piirra_arvosana = [&] { calls << "rating"; };
    k.lista_kortti_tallennettu = [&] { calls << "list stored"; };
    k.processfields = [&](QObject *field) { calls << "rules " + field->objectName(); };
    int covers = 0;
    QString coverOf;
    k.nayta_kansikuva = [&] {
        ++covers;
        coverOf = korttilista[nykyinen_kortti].nimi;
    };

    form->updatefields();
    // Showing a card calls these hooks in this order. The cover is left out because it loads
    // later.
    EXPECT_EQ(calls, QStringList({"resize", "view auto", "others", "list select", "rating"}));

    // Paging fast loads only the cover of the card the user stops at.
    for (int i = 0; i < 6; ++i) {
        // Paging alternates between cards 1 and 2 six times and ends on card 2, since i = 5 gives
        // 1 + 1.
        nykyinen_kortti = 1 + i % 2;
        form->updatefields();
    }
    EXPECT_EQ(covers, 0);
    // The 300 ms timer; a loaded machine may fire it late.
    ASSERT_TRUE(QTest::qWaitFor([&] { return covers != 0; }, 60000));
    EXPECT_EQ(covers, 1);
    // Only one cover load fires, and it is for the card the paging stopped on, whose fixture name
    // is "Second".
    EXPECT_EQ(coverOf, QStringLiteral("Second"));

    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
    // The window is activated so the field really holds focus. Storing passes the focused field to
    // the rules hook and then reports the store to the list.
    form->kasetilla_kentta->setFocus();
    calls.clear();
    form->dosavefields();
    EXPECT_EQ(calls, QStringList({"rules kasetilla_kentta", "list stored"}));

    // The label highlight is refreshed only when the collection has cards.
    int highlights = 0;
    k.korosta_kentta = [&](QObject *sender) {
        EXPECT_EQ(sender, nullptr);
        ++highlights;
    };
    // The first tick, with cards present, calls the highlight hook with a null sender. After the
    // list is emptied, the tick calls nothing, so the count stays 1.
    form->Timer2Timer();
    tyhjenna_lista();
    form->Timer2Timer();
    EXPECT_EQ(highlights, 1);
}
