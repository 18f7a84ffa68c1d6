/*
 * Exercises the tape label window through its fixture. Each test fills the card list with elokuvat
 * or tallenna_nauhat, opens the window with avaa, then drives its widgets with QTest clicks and
 * keys and checks the lists, the window title, the recorded messages and the settings form.
 * scripted() records each shown message and hands out queued answers, so tests that reopen the
 * window reset it between openings. Resetting ikkuna destroys the window, so the next avaa builds
 * a fresh one from the current settings. Tests that add or rename template files under the program
 * home put them back before they end.
 */
#include "labels_fixture.h"

#include "platform/program_home.h"

#include <QEventLoop>
#include <QFile>
#include <QGroupBox>
#include <QScopeGuard>
#include <QTimer>

using namespace qlt::test;

namespace {

// Adds nothing to LabelsTest; it only gives these tests their own suite name.
class LabelWindow : public LabelsTest {};

} // namespace

TEST_F(LabelWindow, ListsEachTapeOnceAtItsFirstCardThatIsNotADvd)
{
    // Cards are title, tape ID and format. Traced: Coma on 3 is a DVD and skipped, so Tape 3 comes
    // from Dune, after Alien's Tape 1. Heat's 2 has only a DVD card and is never listed. Aliens
    // repeats 1. "12 " with its trailing space counts as an ID apart from "12". Hook's empty ID
    // gives no entry.
    elokuvat({{"Coma", "3", "DVD"},
              {"Alien", "1", "SP"},
              {"Dune", "3", "SP"},
              {"Heat", "2", "DVD"},
              {"Aliens", "1", "LP"},
              {"Fargo", "12"},
              {"Gattaca", "12 "},
              {"Hook", ""}});
    avaa();
    const QStringList odotettu = {"Tape 1", "Tape 3", "Tape 12", "Tape 12 "};
    EXPECT_EQ(kohteet(ikkuna->Tulosta_kasetit_lista), odotettu);
    EXPECT_EQ(kohteet(ikkuna->ptarra_lista), odotettu);
    // The shown text maps back to the ID unchanged, trailing space included.
    EXPECT_EQ(ikkuna->kasetin_id("Tape 12 "), "12 ");
    // With at least one tape listed, no message is shown.
    EXPECT_TRUE(scripted().shown().empty());
    EXPECT_EQ(ikkuna->PageControl->currentWidget(), ikkuna->STarrat);
    EXPECT_EQ(ikkuna->windowTitle(), kieli.hae("Labels.Caption"));

    // Only DVDs: no tape, one error, and the window still opens.
    ikkuna.reset();
    // Clears the messages from the first opening, so viestit sees only those of the second.
    scripted().reset();
    // The lower-case "dvd-9" must be skipped too, so the DVD test is not an exact match on "DVD".
    elokuvat({{"Coma", "3", "DVD"}, {"Heat", "2", "dvd-9"}});
    avaa();
    EXPECT_EQ(ikkuna->Tulosta_kasetit_lista->count(), 0);
    EXPECT_EQ(viestit(), std::vector<QString>{kieli.hae("Labels.Errors.NoIDs")});
    EXPECT_TRUE(ikkuna->isVisible());
}

TEST_F(LabelWindow, TemplatesAreListedSortedInLowerCaseAndASavedNameThatIsGoneFallsBack)
{
    elokuvat({{"Alien", "1"}});
    // An upper-case copy of slate must still be listed as "zebra.bmp" and sort with the rest in
    // lower case.
    writeHomeFile("labels/side/Zebra.BMP", readHomeFile("labels/side/slate.bmp"));
    struct Case {
        const char *tallennettu;
        const char *valittu;
    };
    // Pairs of saved name and expected choice. The name matches without regard to case. An empty
    // name, a missing file or a name with directory parts selects meadow.bmp, which is also the
    // first listed.
    const Case cases[] = {
        {"sand.bmp", "sand.bmp"}, {"SAND.BMP", "sand.bmp"}, {"zebra.bmp", "zebra.bmp"}, {"", "meadow.bmp"},
        {"gone.bmp", "meadow.bmp"}, {"../top/sand.bmp", "meadow.bmp"}, {"/etc/passwd", "meadow.bmp"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tallennettu);
        asetukset_form().asetukset.starra_fn = QString::fromUtf8(c.tallennettu);
        avaa();
        EXPECT_EQ(kohteet(ikkuna->starra_fn), QStringList({"meadow.bmp", "sand.bmp", "slate.bmp", "zebra.bmp"}));
        // The top list comes from its own folder and holds only sand and slate.
        EXPECT_EQ(kohteet(ikkuna->PTarra_fn), QStringList({"sand.bmp", "slate.bmp"}));
        EXPECT_EQ(ikkuna->starra_fn->currentText(), QString::fromUtf8(c.valittu));
        // A preview is loaded in every case, the fallback ones included.
        EXPECT_FALSE(ikkuna->tarra_prev->pixmap().isNull());
        ikkuna.reset();
    }
    // Removes the extra side template so the side list is back to meadow, sand and slate.
    QFile::remove(homeFile("labels/side/Zebra.BMP"));
    EXPECT_TRUE(scripted().shown().empty());
}

TEST_F(LabelWindow, AClickOnTheTemplatePictureTakesTheNextTemplateAndWraps)
{
    elokuvat({{"Alien", "1"}});
    asetukset_form().asetukset.starra_fn = QStringLiteral("sand.bmp");
    avaa();
    const QImage ensin = ikkuna->tarra_prev->pixmap().toImage();
    QTest::mouseClick(ikkuna->tarra_prev, Qt::LeftButton);
    EXPECT_EQ(ikkuna->starra_fn->currentText(), "slate.bmp");
    EXPECT_NE(ikkuna->tarra_prev->pixmap().toImage(), ensin);
    // From slate, the last item, the next click wraps to meadow, the first.
    QTest::mouseClick(ikkuna->tarra_prev, Qt::LeftButton);
    EXPECT_EQ(ikkuna->starra_fn->currentText(), "meadow.bmp");
}

TEST_F(LabelWindow, WithoutTemplatesTheWindowOpensAndThePictureClickDoesNothing)
{
    elokuvat({{"Alien", "1"}});
    QDir labels(homeFile("labels"));
    // With the side folder renamed, this opening finds no side templates.
    ASSERT_TRUE(labels.rename("side", "side.kept"));
    avaa();
    // Restored right after opening, before the checks run.
    labels.rename("side.kept", "side");
    EXPECT_EQ(viestit(), std::vector<QString>{"Error: Program is missing files (labels)"});
    EXPECT_EQ(ikkuna->starra_fn->count(), 0);
    QTest::mouseClick(ikkuna->tarra_prev, Qt::LeftButton);
    // Still the one message from opening: the click on the picture shows nothing new.
    EXPECT_EQ(scripted().shown().size(), 1u);
    EXPECT_TRUE(ikkuna->isVisible());
}

TEST_F(LabelWindow, TheCaptionCountsLabelsSheetsAndMemory)
{
    // Fifteen tapes. Per the table, a side sheet holds 14 labels (14 gives 1 sheet, 15 gives 2)
    // and a top sheet 12 (12 gives 1, 13 gives 2). The MB figure grows with the label count, and
    // the 16-bit cases are about two thirds of the 24-bit ones, e.g. 14 against 21 for five side
    // labels.
    tallenna_nauhat(15);
    struct Case {
        int sivu;
        int valittuja;
        bool bitit16;
        const char *otsikko;
    };
    const Case cases[] = {
        {0, 0, false, "Tulosta kasetin sivutarroja [0 tarraa, tulostettuna 0 arkkia] [0 MB]"},
        {0, 5, false, "Tulosta kasetin sivutarroja [5 tarraa, tulostettuna 1 arkkia] [21 MB]"},
        {0, 5, true, "Tulosta kasetin sivutarroja [5 tarraa, tulostettuna 1 arkkia] [14 MB]"},
        {0, 14, false, "Tulosta kasetin sivutarroja [14 tarraa, tulostettuna 1 arkkia] [60 MB]"},
        {0, 15, false, "Tulosta kasetin sivutarroja [15 tarraa, tulostettuna 2 arkkia] [65 MB]"},
        {1, 0, false, "Print top labels [0 labels, 0 sheets] [0 MB]"},
        {1, 12, false, "Print top labels [12 labels, 1 sheets] [63 MB]"},
        {1, 13, false, "Print top labels [13 labels, 2 sheets] [68 MB]"},
        {1, 13, true, "Print top labels [13 labels, 2 sheets] [45 MB]"},
    };
    avaa();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.otsikko);
        // Both print depth flags are set in every case, since each is a setting of its own.
        asetukset_form().print_16bit.set(c.bitit16);
        asetukset_form().print_24bit.set(!c.bitit16);
        sivulle(c.sivu);
        QListWidget *lista = c.sivu == 0 ? ikkuna->Tulosta_kasetit_lista : ikkuna->ptarra_lista;
        // One window serves all cases, so every case first clears all checks and then checks its
        // own count.
        QTest::mouseClick(c.sivu == 0 ? ikkuna->sel_none : ikkuna->sel_none_plista, Qt::LeftButton);
        for (int i = 0; i < c.valittuja; ++i)
            lista->item(i)->setCheckState(Qt::Checked);
        EXPECT_EQ(ikkuna->windowTitle(), QString::fromUtf8(c.otsikko));
    }

    // A real click on a box refreshes it too; so do the check-all buttons.
    sivulle(0);
    QTest::mouseClick(ikkuna->sel_none, Qt::LeftButton);
    QListWidget *lista = ikkuna->Tulosta_kasetit_lista;
    const QRect rivi = lista->visualItemRect(lista->item(0));
    // 8 pixels in from the row's left edge lands on its check box.
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, QPoint(rivi.left() + 8, rivi.center().y()));
    ASSERT_EQ(lista->item(0)->checkState(), Qt::Checked);
    EXPECT_TRUE(ikkuna->windowTitle().contains("[1 tarraa"));
    QTest::mouseClick(ikkuna->sel_all, Qt::LeftButton);
    EXPECT_TRUE(ikkuna->windowTitle().contains("[15 tarraa"));
}

TEST_F(LabelWindow, SwitchingPagesCarriesTheCheckedTapesBothWays)
{
    tallenna_nauhat(4);
    avaa();
    valitse(ikkuna->Tulosta_kasetit_lista, {0, 2});
    sivulle(1);
    // In kohteet output a trailing * marks a checked item; tapes 1 and 3 arrive checked from the
    // side page.
    EXPECT_EQ(kohteet(ikkuna->ptarra_lista), QStringList({"Tape 1*", "Tape 2", "Tape 3*", "Tape 4"}));
    EXPECT_TRUE(ikkuna->windowTitle().startsWith("Print top labels [2 labels"));
    EXPECT_FALSE(ikkuna->ptarra_preview->pixmap().isNull()) << "the chosen top template is shown";

    // Unchecking Tape 1 and checking Tape 4 here must show as Tape 3 and Tape 4 checked back on
    // the side page.
    ikkuna->ptarra_lista->item(0)->setCheckState(Qt::Unchecked);
    valitse(ikkuna->ptarra_lista, {3});
    sivulle(0);
    EXPECT_EQ(kohteet(ikkuna->Tulosta_kasetit_lista), QStringList({"Tape 1", "Tape 2", "Tape 3*", "Tape 4*"}));
    EXPECT_TRUE(ikkuna->windowTitle().contains("[2 tarraa"));
}

TEST_F(LabelWindow, TheTopTemplateCannotBeTypedAndTheHintLightsUnderTheMouse)
{
    elokuvat({{"Alien", "1"}});
    avaa();
    sivulle(1);
    const QString ennen = ikkuna->PTarra_fn->currentText();
    // Typing into the top template box is refused with one beep and leaves its text as it was.
    QTest::keyClicks(ikkuna->PTarra_fn, "s");
    EXPECT_EQ(scripted().beeps(), 1);
    EXPECT_EQ(ikkuna->PTarra_fn->currentText(), ennen);

    // The hint colour is 0xDD grey at rest and 0xEE while the mouse is over the top preview.
    EXPECT_EQ(ikkuna->vihjeen_vari(), QColor(0xDD, 0xDD, 0xDD));
    QMouseEvent liike(QEvent::MouseMove, QPointF(20, 20), ikkuna->ptarra_preview->mapToGlobal(QPointF(20, 20)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(ikkuna->ptarra_preview, &liike);
    EXPECT_EQ(ikkuna->vihjeen_vari(), QColor(0xEE, 0xEE, 0xEE));
    // Moving onto the tapes group box takes the hint back to its resting colour.
    QTest::mouseMove(ikkuna->tapes_gbox, QPoint(3, 3));
    EXPECT_EQ(ikkuna->vihjeen_vari(), QColor(0xDD, 0xDD, 0xDD));
}

TEST_F(LabelWindow, TheIdColourPanelToggles)
{
    elokuvat({{"Alien", "1"}});
    // Setting 1 shows black and 0 shows white; each click flips the panel and the stored setting
    // together.
    asetukset_form().asetukset.def_kas_num_color = 1;
    avaa();
    EXPECT_EQ(ikkuna->id_vari(), QColor(Qt::black));
    QTest::mouseClick(ikkuna->kasetin_numeron_vari, Qt::LeftButton);
    EXPECT_EQ(ikkuna->id_vari(), QColor(Qt::white));
    EXPECT_EQ(asetukset_form().asetukset.def_kas_num_color, 0);
    QTest::mouseClick(ikkuna->kasetin_numeron_vari, Qt::LeftButton);
    EXPECT_EQ(ikkuna->id_vari(), QColor(Qt::black));
    EXPECT_EQ(asetukset_form().asetukset.def_kas_num_color, 1);
}

TEST_F(LabelWindow, TheSettingsButtonHidesTheWindowWithoutEndingItsModalRun)
{
    elokuvat({{"Alien", "1"}});
    ikkuna = std::make_unique<Ttarrat_form>(form.get());
    bool piilossa = false;
    // Runs while the settings are shown and records whether the label window was hidden at that
    // moment.
    effects.whileSettingsShown = [&] { piilossa = !ikkuna->isVisible(); };
    bool nakyvissa_jalkeen = false;
    // exec below runs the modal loop; this zero-delay callback runs inside it, acting as the user.
    QTimer::singleShot(0, ikkuna.get(), [&] {
        valitse(ikkuna->Tulosta_kasetit_lista, {0});
        ikkuna->setWindowTitle("stale");
        ikkuna->asetukset_button->click();
        // Back from the settings: the window runs on and is shown again.
        QTimer::singleShot(0, ikkuna.get(), [&] {
            nakyvissa_jalkeen = ikkuna->isVisible();
            ikkuna->psulje_button->click();
        });
    });
    ikkuna->exec();
    EXPECT_TRUE(piilossa);
    EXPECT_TRUE(nakyvissa_jalkeen);
    ASSERT_FALSE(effects.log.empty());
    // The settings must have been opened with the argument 9.
    EXPECT_NE(std::find(effects.log.begin(), effects.log.end(), "nayta_asetukset 9"), effects.log.end());
}

TEST_F(LabelWindow, ClosingStoresTheChoicesAndWritesTheSettingsFile)
{
    elokuvat({{"Alien", "1"}});
    avaa();
    // Index 2 of meadow, sand and slate is slate.bmp; index 0 of the top list is sand.bmp.
    ikkuna->starra_fn->setCurrentIndex(2);
    sivulle(1);
    ikkuna->PTarra_fn->setCurrentIndex(0);
    // 8,12 lands on the check box of each box.
    QTest::mouseClick(ikkuna->keskita_teksti, Qt::LeftButton, {}, QPoint(8, 12));
    QTest::mouseClick(ikkuna->add_alkupNimi, Qt::LeftButton, {}, QPoint(8, 12));
    // With the file removed, its contents afterwards can only have come from this close.
    QFile::remove(Tasetukset_store::ini_tiedosto());
    QTest::mouseClick(ikkuna->psulje_button, Qt::LeftButton);
    EXPECT_FALSE(ikkuna->isVisible());
    const TAsetukset &a = asetukset_form().asetukset;
    EXPECT_EQ(a.starra_fn, "slate.bmp");
    EXPECT_EQ(a.ptarra_fn, "sand.bmp");
    EXPECT_TRUE(a.ptarra_keskita);
    EXPECT_FALSE(a.ptarra_lisaa_nopeus);
    EXPECT_TRUE(a.ptarra_add_alkupNimi);
    const QByteArray ini = readHomeFile("data/preferences.ini");
    EXPECT_TRUE(ini.contains("starra_fn=slate.bmp")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("ptarra_keskita=1"));

    // The next opening starts from them.
    avaa();
    EXPECT_EQ(ikkuna->starra_fn->currentText(), "slate.bmp");
    EXPECT_TRUE(ikkuna->keskita_teksti->isChecked());
    EXPECT_FALSE(ikkuna->lisaa_nopeus->isChecked());

    // A settings file that cannot be written is reported; the window still closes.
    QFile::remove(Tasetukset_store::ini_tiedosto());
    // A directory in place of the file makes the write fail.
    ASSERT_TRUE(QDir().mkpath(Tasetukset_store::ini_tiedosto()));
    // Escape closes the window too, and it also tries to save, as the warning shows.
    QTest::keyClick(ikkuna.get(), Qt::Key_Escape);
    QDir(Tasetukset_store::ini_tiedosto()).removeRecursively();
    EXPECT_FALSE(ikkuna->isVisible());
    ASSERT_EQ(scripted().shown().size(), 1u);
    EXPECT_EQ(scripted().shown()[0].type, qlt::MsgType::Warning);
    EXPECT_TRUE(scripted().shown()[0].text.startsWith("The settings could not be saved"));
}

TEST_F(LabelWindow, ThePrinterCheck)
{
    elokuvat({{"Alien", "1"}});
    avaa();
    constexpr int kEsc = -1; // Esc: the question's No
    struct Case {
        bool tulostin;
        bool tulostaa;
        bool rasteri;
        int vastaus;
        bool tulos;
        const char *viesti;
        bool vaihtoehtoinen;
    };
    // Fields: printer found, printer busy, raster support, answer to the question, expected
    // result, expected message and expected alternative printing. No printer gives PrinterNotFound
    // whatever else holds. A busy printer gives AlreadyPrinting. No raster asks the NoDI_Bitmap
    // question: Yes turns alternative printing on and returns true, while No or Esc returns false.
    // With raster support the check passes silently.
    const Case cases[] = {
        {false, false, true, 0, false, "Error.PrinterNotFound", false},
        {false, true, false, 0, false, "Error.PrinterNotFound", false},
        {true, true, true, 0, false, "Error.PrinterIsAlreadyPrinting", false},
        {true, false, false, qlt::mrNo, false, "Labels.Errors.NoDI_Bitmap", false},
        {true, false, false, qlt::mrYes, true, "Labels.Errors.NoDI_Bitmap", true},
        {true, false, false, kEsc, false, "Labels.Errors.NoDI_Bitmap", false},
        {true, false, true, 0, true, nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.viesti ? c.viesti : "ok");
        scripted().reset();
        // Each case starts with alternative printing off and no settings file, so the file shows
        // up only after a Yes.
        asetukset_form().alternative_printing.set(false);
        QFile::remove(Tasetukset_store::ini_tiedosto());
        printer.dpi = c.tulostin ? std::optional<qlt::PrinterDpi>(qlt::PrinterDpi{300, 300}) : std::nullopt;
        printer.printing = c.tulostaa;
        printer.raster = c.rasteri;
        if (c.vastaus == kEsc)
            scripted().answerEscapeThenYes();
        else if (c.vastaus)
            scripted().answer(c.vastaus);
        EXPECT_EQ(ikkuna->tarkista_tulostin(), c.tulos);
        if (c.vastaus == kEsc) {
            // Esc then Yes are queued. One answer left unused means Esc ended the question and it
            // was not asked again.
            EXPECT_EQ(scripted().dropQueued(), 1) << "Esc left the question open";
        }
        if (c.viesti) {
            ASSERT_EQ(scripted().shown().size(), 1u);
            EXPECT_EQ(scripted().shown()[0].text, kieli.hae(QString::fromLatin1(c.viesti)));
            EXPECT_EQ(scripted().shown()[0].type, qlt::MsgType::Error);
        } else {
            EXPECT_TRUE(scripted().shown().empty());
        }
        EXPECT_EQ(asetukset_form().alternative_printing.value(), c.vaihtoehtoinen);
        EXPECT_EQ(QFile::exists(Tasetukset_store::ini_tiedosto()), c.vaihtoehtoinen) << "written after Yes";
    }
}

TEST_F(LabelWindow, TheWindowCannotBeClosedWhileARunIsGoing)
{
    tallenna_nauhat(2);
    // The font hook stays installed and alive for the whole test, since fontit is destroyed only
    // when the test ends.
    FailingFontFiles fontit;
    qlt::setFontFiles(&fontit);
    avaa();
    valitse(ikkuna->Tulosta_kasetit_lista, {0, 1});
    // Runs in the middle of the preview run: the window is disabled then, and both close and
    // reject must leave it open.
    fontit.whileAdding = [this] {
        ikkuna->close();
        ikkuna->reject();
        EXPECT_FALSE(ikkuna->isEnabled());
    };
    QTest::mouseClick(ikkuna->esikatsele_button, Qt::LeftButton);
    EXPECT_TRUE(ikkuna->isVisible());
    EXPECT_TRUE(ikkuna->isEnabled());
    // Proves the hook ran at all, so the checks inside it were made.
    EXPECT_GE(fontit.tries, 1);
}

// A template file that is no picture: its error is shown, and the window
// opens and stays usable, also when that template is the saved choice.
TEST_F(LabelWindow, ATemplateThatIsNoPictureLeavesTheWindowUsable)
{
    tallenna_nauhat(3);
    writeHomeFile("labels/side/broken.bmp", "not a picture");
    writeHomeFile("labels/top/broken.bmp", "not a picture");
    // Removes the broken templates even when an ASSERT below ends the test early.
    const auto siivous = qScopeGuard([] {
        QFile::remove(homeFile("labels/side/broken.bmp"));
        QFile::remove(homeFile("labels/top/broken.bmp"));
    });
    // The message shows the path with backslash separators.
    const QString virhe = QStringLiteral("Cannot load picture \"labels\\side\\broken.bmp\"");

    // Picked in the open window.
    asetukset_form().asetukset.starra_fn = QStringLiteral("sand.bmp");
    avaa();
    // "broken.bmp" sorts before meadow, so it is item 0.
    ASSERT_EQ(ikkuna->starra_fn->itemText(0), QStringLiteral("broken.bmp")) << "the broken one sorts first";
    ikkuna->starra_fn->setFocus();
    // Down moves from sand to slate and Home to broken, so the choice comes from the keyboard as a
    // user's would.
    QTest::keyClick(ikkuna->starra_fn, Qt::Key_Down);
    QTest::keyClick(ikkuna->starra_fn, Qt::Key_Home);
    EXPECT_EQ(ikkuna->starra_fn->currentText(), QStringLiteral("broken.bmp"));
    EXPECT_EQ(viestit().back(), virhe);
    EXPECT_TRUE(ikkuna->isVisible());
    // Closing stores broken.bmp as the side choice even though it cannot be loaded.
    QTest::mouseClick(ikkuna->psulje_button, Qt::LeftButton);
    ASSERT_EQ(asetukset_form().asetukset.starra_fn, QStringLiteral("broken.bmp"));
    ikkuna.reset();

    // Saved: the window opens all the same, with the error once.
    scripted().reset();
    // Side and top are both saved as broken, yet opening shows only the side error; the top one
    // appears only on the switch to the top page.
    asetukset_form().asetukset.ptarra_fn = QStringLiteral("broken.bmp");
    ASSERT_NO_THROW(avaa());
    EXPECT_TRUE(ikkuna->isVisible());
    EXPECT_EQ(viestit(), std::vector<QString>{virhe});
    EXPECT_EQ(ikkuna->starra_fn->currentText(), QStringLiteral("broken.bmp"));

    // A broken top template on the way to the other page: the error, and the
    // checked tapes still travel both ways.
    valitse(ikkuna->Tulosta_kasetit_lista, {1});
    sivulle(1);
    EXPECT_EQ(viestit().back(), QStringLiteral("Cannot load picture \"labels\\top\\broken.bmp\""));
    EXPECT_EQ(kohteet(ikkuna->ptarra_lista), QStringList({"Tape 1", "Tape 2*", "Tape 3"}));
    valitse(ikkuna->ptarra_lista, {2});
    sivulle(0);
    EXPECT_EQ(kohteet(ikkuna->Tulosta_kasetit_lista), QStringList({"Tape 1", "Tape 2*", "Tape 3*"}));
    EXPECT_TRUE(ikkuna->isVisible());
}

// Preview and printing give the keyboard back to the button that started
// them, on both pages; the ID colour panel is a stop of the Tab order after
// the template, and Space or Enter toggles it.
TEST_F(LabelWindow, TheKeyboardStaysOnTheButtonsOfARunAndReachesTheIdColour)
{
    tallenna_nauhat(2);
    avaa();
    valitse(ikkuna->Tulosta_kasetit_lista, {0, 1});
    // Focuses the button as Tab would, presses Space, and requires the focus back on that same
    // button once the run has ended.
    auto paina = [](QPushButton *b) {
        b->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), b);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_EQ(QApplication::focusWidget(), b) << b->objectName().toStdString();
    };
    paina(ikkuna->esikatsele_button);
    paina(ikkuna->Tulosta);
    // Each print run must leave one ended document with the printer.
    ASSERT_EQ(printer.documents.size(), 1u);
    EXPECT_TRUE(printer.documents[0].ended) << "the side labels were printed";
    sivulle(1);
    paina(ikkuna->tulosta_ptarrat_button);
    ASSERT_EQ(printer.documents.size(), 2u);
    EXPECT_TRUE(printer.documents[1].ended) << "the top labels were printed";
    EXPECT_TRUE(viestit().empty());

    sivulle(0);
    asetukset_form().asetukset.def_kas_num_color = 0;
    ASSERT_EQ(ikkuna->id_vari(), QColor(Qt::white));
    ikkuna->starra_fn->setFocus(Qt::TabFocusReason);
    // One Tab from the side template must reach the ID colour panel.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), ikkuna->kasetin_numeron_vari);
    // A line width of 3 marks the panel as focused; it goes back to 1 once the focus moves on.
    EXPECT_EQ(ikkuna->kasetin_numeron_vari->lineWidth(), 3) << "the panel shows that it has the keyboard";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(ikkuna->id_vari(), QColor(Qt::black));
    EXPECT_EQ(asetukset_form().asetukset.def_kas_num_color, 1);
    // Return on the panel toggles it rather than closing the window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(ikkuna->id_vari(), QColor(Qt::white));
    EXPECT_EQ(asetukset_form().asetukset.def_kas_num_color, 0);
    EXPECT_TRUE(ikkuna->isVisible()) << "Enter on the panel closed the window";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), ikkuna->asetukset_button);
    EXPECT_EQ(ikkuna->kasetin_numeron_vari->lineWidth(), 1);
}
