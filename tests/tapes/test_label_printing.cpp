/*
 * Drives the label window through clicks and keys and checks what it prints: side labels on
 * portrait sheets and top labels on landscape sheets. The LabelPrinting fixture gives the printer
 * a sink factory that appends one RecordedDocument to documents per run, so a test can read back
 * the title, orientation, page rectangles, image sizes and whether the document ended or aborted.
 * Other tests clear the factory and set pdfPath, then read the PDF or render its pages and measure
 * bands of ink with inkBounds and inkBands. Messages come back through scripted() and viestit(),
 * and sort calls through lajittelut. Most tests store tapes or cards, call avaa() and act on
 * ikkuna; looping tests reset ikkuna before they open it again.
 */
#include "labels_fixture.h"
#include "recording_sink.h"
#include "support/pdf_pages.h"

#include "core/main_form_text.h"
#include "main/selausikkunat.h"
#include "main/sorttaus.h"
#include "tapes/tarrat_preview_code.h"

#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

using namespace qlt::test;

namespace {

// Extends LabelsTest with helpers that start a print or check that the window came back after one,
// plus the state the sink factory reads.
class LabelPrinting : public LabelsTest {
protected:
    void SetUp() override
    {
        LabelsTest::SetUp();
        sinkDpi = 300;
        // The factory reads sinkDpi and refuseDrawing when the printer calls it, not when SetUp
        // runs, so a test can change them before each print. Each call appends a fresh
        // RecordedDocument and hands the sink a reference to it; a deque keeps earlier references
        // valid when later runs append more.
        printer.sinkFactory = [this] {
            documents.emplace_back();
            return std::make_unique<RecordingSink>(documents.back(), sinkDpi, refuseDrawing);
        };
    }

    // Selects the given zero-based rows of the side-label list and presses Tulosta.
    void tulosta_sivut(std::initializer_list<int> rivit)
    {
        valitse(ikkuna->Tulosta_kasetit_lista, rivit);
        QTest::mouseClick(ikkuna->Tulosta, Qt::LeftButton);
    }
    // Switches to page 1, checks the first n tapes of ptarra_lista and presses the top-label print
    // button. n must not exceed the list's count, since QListWidget::item returns null past the
    // end.
    void tulosta_paalliset(int n)
    {
        sivulle(1);
        for (int i = 0; i < n; ++i)
            ikkuna->ptarra_lista->item(i)->setCheckState(Qt::Checked);
        QTest::mouseClick(ikkuna->tulosta_ptarrat_button, Qt::LeftButton);
    }
    // Checks that the window came back after a run: it is enabled, both progress bars are at zero,
    // the working label is hidden and no override cursor is left on the application.
    void odota_palautus() const
    {
        EXPECT_TRUE(ikkuna->isEnabled());
        EXPECT_EQ(ikkuna->ProgressBar1->value(), 0);
        EXPECT_EQ(ikkuna->PT_Progressbar->value(), 0);
        EXPECT_FALSE(ikkuna->tyoskennellaan_label->isVisible());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }

    // Prints every tape's side label at 600 dpi as a PDF, on a light grey
    // template that shows where each label lies on the sheet, and renders
    // its one page at dpi.
    void tulosta_sivutarrat_harmaalle(int dpi, QImage &sivu)
    {
        // 3378 by 450 is the side label's rectangle at 600 dpi (1689 by 225 at 300, doubled), so
        // at the 600 dpi set below each template pixel lands on one device pixel.
        QImage pohja(3378, 450, QImage::Format_RGB32);
        // 225 is below the 245 threshold the tests pass to inkBounds, so the grey counts as ink
        // and outlines the labels on the white page.
        pohja.fill(QColor(225, 225, 225));
        QDir().mkpath(homeFile("labels/side"));
        ASSERT_TRUE(pohja.save(homeFile("labels/side/grey.bmp")));
        // Removes the template when the helper returns, including when a later ASSERT returns
        // early.
        const auto pois = qScopeGuard([] { QFile::remove(homeFile("labels/side/grey.bmp")); });
        asetukset_form().asetukset.starra_fn = QStringLiteral("grey.bmp");
        asetukset_form().DPI_X_EDIT.set(QStringLiteral("600"));
        asetukset_form().DPI_Y_EDIT.set(QStringLiteral("600"));
        // kansio deletes its directory when the helper returns, so the PDF must be rendered into
        // images before then.
        QTemporaryDir kansio;
        // With no sink factory, the printer writes a PDF to pdfPath at the dpi given here instead
        // of recording into documents.
        printer.sinkFactory = nullptr;
        printer.dpi = qlt::PrinterDpi{600, 600};
        printer.pdfPath = kansio.filePath("side.pdf");
        avaa();
        ASSERT_EQ(ikkuna->starra_fn->currentText(), "grey.bmp");
        QTest::mouseClick(ikkuna->sel_all, Qt::LeftButton);
        QTest::mouseClick(ikkuna->Tulosta, Qt::LeftButton);

        QString virhe;
        // Renders every page at the caller's dpi. The check below expects all the tapes to fit on
        // one sheet and reports pdfPages' error text if they do not.
        const std::vector<QImage> sivut = pdfPages(printer.pdfPath, dpi, &virhe);
        ASSERT_EQ(sivut.size(), 1u) << virhe.toStdString();
        sivu = sivut.front();
    }

    // Device dpi given to each new RecordingSink; tests change it before a print.
    int sinkDpi = 300;
    // When true, sinks built from then on refuse to draw.
    bool refuseDrawing = false;
    // One entry per sink the printer created, oldest first, so back() is the latest run.
    std::deque<RecordedDocument> documents;
};

// Shorthand for an expected rectangle in device pixels.
QRectF r(qreal x, qreal y, qreal w, qreal h)
{
    return QRectF(x, y, w, h);
}

} // namespace

TEST_F(LabelPrinting, SideLabelsLieOneUnderAnotherAtTheSettingsResolution)
{
    tallenna_nauhat(3);
    struct Case {
        int dpi;
        std::vector<QRectF> rects;
    };
    // At 300 dpi a side label is 1689 by 225 device pixels, which is 143 by 19.05 mm. Other
    // resolutions scale it and drop the fraction: at 360, 1689 x 1.2 = 2026.8 gives 2026 and 225 x
    // 1.2 = 270; at 720, 4053.6 gives 4053. Each label starts at the previous one's bottom.
    const Case cases[] = {
        {300, {r(0, 0, 1689, 225), r(0, 225, 1689, 225), r(0, 450, 1689, 225)}},
        {360, {r(0, 0, 2026, 270), r(0, 270, 2026, 270), r(0, 540, 2026, 270)}},
        {720, {r(0, 0, 4053, 540), r(0, 540, 4053, 540), r(0, 1080, 4053, 540)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dpi);
        // The settings' dpi and the sink's dpi agree in these cases, so the rectangles come out in
        // the settings' resolution.
        asetukset_form().DPI_X_EDIT.set(QString::number(c.dpi));
        asetukset_form().DPI_Y_EDIT.set(QString::number(c.dpi));
        sinkDpi = c.dpi;
        avaa();
        tulosta_sivut({0, 1, 2});
        ASSERT_FALSE(documents.empty());
        const RecordedDocument &d = documents.back();
        // Side-label runs use this title and a portrait page; the top-label test checks a
        // different title.
        EXPECT_EQ(d.title, "Quillotheque - labels");
        EXPECT_EQ(d.orientation, qlt::PageOrientation::Portrait);
        EXPECT_TRUE(d.ended);
        ASSERT_EQ(d.pages.size(), 1u);
        EXPECT_EQ(d.pages[0], c.rects);
        // The template keeps its own 3378 by 450 size at every dpi; only the rectangle it is drawn
        // into changes.
        EXPECT_EQ(d.imageSizes.front(), QSize(3378, 450));
        odota_palautus();
        // Releases the window, so the next case opens it again with avaa() after changing the
        // settings.
        ikkuna.reset();
    }
    // None of the three runs may sort the collection or show a message.
    EXPECT_TRUE(lajittelut.empty()) << "printing side labels does not sort";
    EXPECT_TRUE(scripted().shown().empty());

    // A device of another resolution gets the same paper size.
    asetukset_form().DPI_X_EDIT.set(QStringLiteral("300"));
    asetukset_form().DPI_Y_EDIT.set(QStringLiteral("300"));
    // Settings at 300 dpi but a 1200 dpi device: each rectangle is scaled by 1200 / 300 = 4,
    // giving 6756 by 900 pixels, which is still 143 by 19.05 mm on paper.
    sinkDpi = 1200;
    avaa();
    tulosta_sivut({0});
    EXPECT_EQ(documents.back().pages[0], (std::vector<QRectF>{r(0, 0, 1689 * 4, 225 * 4)}));
}

TEST_F(LabelPrinting, FifteenTapesAtFourteenASheetMakeTwoPages)
{
    tallenna_nauhat(15);
    avaa();
    QTest::mouseClick(ikkuna->sel_all, Qt::LeftButton);
    QTest::mouseClick(ikkuna->Tulosta, Qt::LeftButton);
    // sel_all checks every tape, so one run makes one document. Fourteen labels fill the first
    // page and the fifteenth starts the second page at the top.
    ASSERT_EQ(documents.size(), 1u);
    const RecordedDocument &d = documents[0];
    ASSERT_EQ(d.pages.size(), 2u);
    ASSERT_EQ(d.pages[0].size(), 14u);
    // The fourteenth label, index 13, starts at 225 x 13 = 2925 pixels.
    EXPECT_EQ(d.pages[0][13], r(0, 225 * 13, 1689, 225));
    EXPECT_EQ(d.pages[1], (std::vector<QRectF>{r(0, 0, 1689, 225)}));
}

TEST_F(LabelPrinting, TopLabelsFillALandscapeSheetTwelveAtATime)
{
    tallenna_nauhat(13);
    // Cleared first, so the check at the end shows that the run itself marked the collection
    // changed.
    korttilista.muutettu = false;
    avaa();
    // The pause at the end keeps the full bar up without freezing the program.
    ikkuna->tauko_ms = 80;
    // The timer polls every 5 ms during the click and records 13 only if it sees the window still
    // disabled with PT_Progressbar at 13. That shows the bar reaches full before the window is
    // restored. The timer can fire only where the run lets events through, as the pause does.
    int palkki_tauolla = -1;
    QTimer ajastin;
    ajastin.setInterval(5);
    QObject::connect(&ajastin, &QTimer::timeout, [&] {
        if (!ikkuna->isEnabled() && ikkuna->PT_Progressbar->value() == 13)
            palkki_tauolla = 13;
    });
    ajastin.start();
    tulosta_paalliset(13);
    ajastin.stop();
    EXPECT_EQ(palkki_tauolla, 13);
    ASSERT_EQ(documents.size(), 1u);
    const RecordedDocument &d = documents[0];
    // Top-label runs use this title, not the side labels' one, and a landscape page.
    EXPECT_EQ(d.title, "Quillothequen - labels");
    EXPECT_EQ(d.orientation, qlt::PageOrientation::Landscape);
    EXPECT_TRUE(d.ended);
    ASSERT_EQ(d.pages.size(), 2u);
    // Twelve top labels fill a sheet in four rows of three, left to right and then down. Each is
    // 909 by 555 pixels at 300 dpi (76.96 by 46.99 mm), so row 2, column 1 starts at (909, 1110).
    std::vector<QRectF> arkki;
    for (int rivi = 0; rivi < 4; ++rivi)
        for (int c = 0; c < 3; ++c)
            arkki.push_back(r(909 * c, 555 * rivi, 909, 555));
    EXPECT_EQ(d.pages[0], arkki);
    EXPECT_EQ(d.pages[1], (std::vector<QRectF>{r(0, 0, 909, 555)}));
    // The top template is 1818 by 1110, twice the label's rectangle at 300 dpi.
    EXPECT_EQ(d.imageSizes.front(), QSize(1818, 1110));
    // Exactly one sort call, with the value 0.
    EXPECT_EQ(lajittelut, std::vector<int>{0}) << "sorted by name first";
    EXPECT_TRUE(korttilista.muutettu);
    odota_palautus();
    // The top page's own progress bar must also be back at zero.
    EXPECT_EQ(ikkuna->tee_ptarra_progress->value(), 0);
}

TEST_F(LabelPrinting, ADpiOfZeroIsRefusedBeforeAnythingHappens)
{
    tallenna_nauhat(2);
    // A zero and a non-numeric value must both give the DPI0 error. Pass 0 spoils the X value and
    // prints side labels; pass 1 spoils the Y value and prints top labels.
    for (const char *dpi : {"0", "abc"}) {
        for (int sivu : {0, 1}) {
            SCOPED_TRACE(std::string(dpi) + (sivu ? " top" : " side"));
            scripted().reset();
            asetukset_form().DPI_X_EDIT.set(sivu ? QStringLiteral("300") : QString::fromUtf8(dpi));
            asetukset_form().DPI_Y_EDIT.set(sivu ? QString::fromUtf8(dpi) : QStringLiteral("300"));
            avaa();
            if (sivu)
                tulosta_paalliset(1);
            else
                tulosta_sivut({0});
            // Exactly one message per attempt; the messages are reset at the start of each pass.
            ASSERT_EQ(scripted().shown().size(), 1u);
            EXPECT_EQ(scripted().shown()[0].type, qlt::MsgType::Error);
            EXPECT_EQ(scripted().shown()[0].text, kieli.hae("Labels.Errors.DPI0"));
            ikkuna.reset();
        }
    }
    // Refused runs leave no document, no sort and no change to the collection.
    EXPECT_TRUE(documents.empty());
    EXPECT_TRUE(lajittelut.empty());
    EXPECT_FALSE(korttilista.muutettu);
}

TEST_F(LabelPrinting, NoCheckedTapeIsAWarningForSideAndAnErrorForTop)
{
    tallenna_nauhat(2);
    avaa();
    // With nothing checked, printing and previewing side labels both warn, while printing top
    // labels is an error. All three use the same text and make no document.
    QTest::mouseClick(ikkuna->Tulosta, Qt::LeftButton);
    QTest::mouseClick(ikkuna->esikatsele_button, Qt::LeftButton);
    sivulle(1);
    QTest::mouseClick(ikkuna->tulosta_ptarrat_button, Qt::LeftButton);
    const auto &s = scripted().shown();
    ASSERT_EQ(s.size(), 3u);
    for (const Shown &x : s)
        EXPECT_EQ(x.text, kieli.hae("Labels.Errors.NoTapesSelected"));
    EXPECT_EQ(s[0].type, qlt::MsgType::Warning);
    EXPECT_EQ(s[1].type, qlt::MsgType::Warning);
    EXPECT_EQ(s[2].type, qlt::MsgType::Error);
    EXPECT_TRUE(documents.empty());
}

TEST_F(LabelPrinting, TransferFailuresAreReportedAndTheRunGoesOn)
{
    tallenna_nauhat(2);
    // Every sink built from here on refuses to draw, so each label's transfer fails.
    refuseDrawing = true;
    struct Case {
        bool vaihtoehtoinen;
        const char *viesti;
    };
    const Case cases[] = {
        {false, "VIRHE #19283_2: StretchDIBits Failed, try alternative printing method"},
        {true, "ERROR #19284_2: try alternative printing method (ks. asetukset)!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.viesti);
        scripted().reset();
        // alternative_printing selects which of the two texts the failure shows.
        asetukset_form().alternative_printing.set(c.vaihtoehtoinen);
        avaa();
        tulosta_sivut({0, 1});
        // One plain message per label, two labels in all. The failures do not stop the run, and
        // the document still ends.
        EXPECT_EQ(viestit(), (std::vector<QString>{c.viesti, c.viesti}));
        EXPECT_EQ(scripted().count(Shown::Plain), 2);
        EXPECT_TRUE(documents.back().ended);
        odota_palautus();
        ikkuna.reset();
    }
}

TEST_F(LabelPrinting, ARunStoppedByAnErrorAbortsTheDocumentAndRestoresTheWindow)
{
    tallenna_nauhat(2);
    // Pass 0 tries side labels, pass 1 top labels.
    for (int sivu : {0, 1}) {
        SCOPED_TRACE(sivu);
        scripted().reset();
        avaa();
        if (sivu)
            sivulle(1);
        // The chosen template goes away after the window opened.
        const QString pohja = sivu ? "labels/top/sand.bmp" : "labels/side/meadow.bmp";
        // The template's bytes are kept so it can be written back right after the run, before the
        // next pass needs it.
        const QByteArray tavut = readHomeFile(pohja);
        QFile::remove(homeFile(pohja));
        if (sivu)
            tulosta_paalliset(2);
        else
            tulosta_sivut({0, 1});
        writeHomeFile(pohja, tavut);
        ASSERT_EQ(scripted().shown().size(), 1u);
        EXPECT_EQ(scripted().shown()[0].type, qlt::MsgType::Error);
        // A missing template stops the run: one error is shown, the recorded document is aborted
        // rather than ended, and the window is still restored.
        EXPECT_TRUE(scripted().shown()[0].text.startsWith("Cannot load picture"));
        EXPECT_TRUE(documents.back().aborted);
        EXPECT_FALSE(documents.back().ended);
        odota_palautus();
        ikkuna.reset();
    }
    // A printer that will not start the document.
    scripted().reset();
    // Without a sink factory, the printer's own document is used. refuseBegin makes its start
    // fail, which must show PrinterRefused and leave that document aborted.
    printer.sinkFactory = nullptr;
    printer.refuseBegin = true;
    avaa();
    tulosta_sivut({0});
    EXPECT_EQ(viestit(), std::vector<QString>{kieli.hae("Labels.Errors.PrinterRefused")});
    ASSERT_EQ(printer.documents.size(), 1u);
    EXPECT_TRUE(printer.documents[0].aborted);
    odota_palautus();
}

TEST_F(LabelPrinting, PreviewsSortOnlyTheSideSheet)
{
    tallenna_nauhat(3);
    avaa();
    // Previewing rows 0 and 2 of the side list sorts once, with the value 1, and fills Preview
    // with an image as large as the widget.
    valitse(ikkuna->Tulosta_kasetit_lista, {0, 2});
    QTest::mouseClick(ikkuna->esikatsele_button, Qt::LeftButton);
    EXPECT_EQ(lajittelut, std::vector<int>{1});
    EXPECT_FALSE(ikkuna->Preview->pixmap().isNull());
    EXPECT_EQ(ikkuna->esikatselukuva.size(), ikkuna->Preview->size());
    odota_palautus();

    // A top preview of the selected tape: the template with its lines, not sorted.
    sivulle(1);
    QListWidget *lista = ikkuna->ptarra_lista;
    const QImage pohja = ikkuna->ptarra_kuva;
    // A click and then a double-click on the middle of item 1 previews that tape.
    const QPoint kohta = lista->visualItemRect(lista->item(1)).center();
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, kohta);
    QTest::mouseDClick(lista->viewport(), Qt::LeftButton, {}, kohta);
    EXPECT_EQ(ikkuna->ptarra_kuva.size(), QSize(1818, 1110));
    // The preview is the template at 1818 by 1110 with lines drawn on it, so it must differ from
    // the bare template scaled to that size. lajittelut still holds only the earlier call.
    EXPECT_NE(ikkuna->ptarra_kuva, pohja.scaled(1818, 1110));
    EXPECT_EQ(lajittelut, std::vector<int>{1});
    EXPECT_TRUE(documents.empty());
    EXPECT_TRUE(scripted().shown().empty());
}

TEST_F(LabelPrinting, EnterInTheTapeListPreviewsTheCurrentTapeAsADoubleClickDoes)
{
    tallenna_nauhat(3);
    avaa();
    sivulle(1);
    QListWidget *lista = ikkuna->ptarra_lista;
    ASSERT_EQ(lista->count(), 3);

    // What a double click shows for each tape.
    std::vector<QImage> tuplaklikattu;
    for (int i = 0; i < lista->count(); ++i) {
        const QPoint kohta = lista->visualItemRect(lista->item(i)).center();
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, kohta);
        QTest::mouseDClick(lista->viewport(), Qt::LeftButton, {}, kohta);
        tuplaklikattu.push_back(ikkuna->ptarra_kuva);
    }
    ASSERT_NE(tuplaklikattu[0], tuplaklikattu[2]);

    struct Tapaus {
        const char *nimi;
        std::vector<Qt::Key> nuolet; // from the first tape, which Home reaches
        Qt::Key enter;
        int nauha;
    };
    const Tapaus tapaukset[] = {
        {"the first tape as Home left it", {}, Qt::Key_Return, 0},
        {"two down", {Qt::Key_Down, Qt::Key_Down}, Qt::Key_Return, 2},
        {"down and up, keypad Enter", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}, Qt::Key_Enter, 1},
    };
    for (const Tapaus &t : tapaukset) {
        SCOPED_TRACE(t.nimi);
        // Cleared before each key press, so a stale image cannot match.
        ikkuna->ptarra_kuva = QImage();
        lista->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), lista);
        // Home moves to row 0. Two Downs then reach row 2; Down, Down, Up reaches row 1.
        QTest::keyClick(lista, Qt::Key_Home);
        for (Qt::Key k : t.nuolet)
            QTest::keyClick(QApplication::focusWidget(), k);
        ASSERT_EQ(lista->currentRow(), t.nauha);
        // Key_Enter is the keypad key, so it is sent with KeypadModifier as a real keypad press
        // would be.
        QTest::keyClick(QApplication::focusWidget(), t.enter, t.enter == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(ikkuna->ptarra_kuva, tuplaklikattu[size_t(t.nauha)]);
        // The list keeps focus and the window stays visible, so Enter did not act as a dialog's
        // default button.
        EXPECT_EQ(QApplication::focusWidget(), lista) << "the keys stay in the list";
        EXPECT_TRUE(ikkuna->isVisible());
    }

    // Tabbed into, the list marks its current tape without selecting it.
    ikkuna->ptarra_kuva = QImage();
    lista->clearSelection();
    // NoUpdate moves the current row to 1 without selecting it. Return must still preview row 1,
    // so the preview follows the current row, not the selection.
    lista->setCurrentRow(1, QItemSelectionModel::NoUpdate);
    ASSERT_FALSE(lista->item(1)->isSelected());
    QTest::keyClick(lista, Qt::Key_Return);
    EXPECT_EQ(ikkuna->ptarra_kuva, tuplaklikattu[1]);

    EXPECT_TRUE(documents.empty()) << "Enter pressed no button of the window";
    EXPECT_TRUE(scripted().shown().empty());
}

TEST_F(LabelPrinting, TheSmallPreviewShowsTheFirstSheetAndTheLargeOneOpensItsWindow)
{
    tallenna_nauhat(16);
    // Tarroja is set to 5 before the window opens.
    asetukset_form().Tarroja.set(QStringLiteral("5"));
    avaa();
    QTest::mouseClick(ikkuna->sel_all, Qt::LeftButton);
    QTest::mouseClick(ikkuna->esikatsele_button, Qt::LeftButton);
    // Five labels in the upper half's slots; the sixth slot stays white.
    const QImage kuva = ikkuna->esikatselukuva;
    // slotti is two fifteenths of the preview's height. At x = 5, the middle of slot 4 must hold
    // ink and the middle of slot 5 plain white. For an image 150 pixels high, slotti is 20 and the
    // samples are at y = 90 and y = 110.
    const int slotti = 2 * kuva.height() / 15;
    EXPECT_NE(kuva.pixel(5, slotti * 4 + slotti / 2), qRgb(255, 255, 255));
    EXPECT_EQ(kuva.pixel(5, slotti * 5 + slotti / 2), qRgb(255, 255, 255));

    bool tarkistettu = false;
    // Answers the next modal dialog. It must be the large preview form, since a dynamic_cast to a
    // reference throws std::bad_cast otherwise. Its title, fixed width, height and picture
    // geometry are checked, then it closes with mrCancel.
    scripted().answerModal([&](QDialog &d) {
        auto &iso = dynamic_cast<Ttarrat_preview_form &>(d);
        EXPECT_EQ(iso.windowTitle(), "Esikatselu (tarrat ovat todellisuudessa vielä tarkempia)");
        EXPECT_EQ(iso.minimumWidth(), 621);
        EXPECT_EQ(iso.maximumWidth(), 621);
        EXPECT_EQ(iso.height(), 498);
        EXPECT_EQ(iso.Esikatselu->geometry(), QRect(8, 8, 583, 1150));
        EXPECT_EQ(iso.Esikatselu->pixmap().size(), QSize(583, 1150));
        tarkistettu = true;
        return int(qlt::mrCancel);
    });
    // A double-click on the small preview opens the large one. The small and the large preview
    // each sort once, with the value 1.
    QTest::mouseDClick(ikkuna->Preview, Qt::LeftButton);
    EXPECT_TRUE(tarkistettu);
    EXPECT_EQ(lajittelut, (std::vector<int>{1, 1}));
    odota_palautus();
}

TEST_F(LabelPrinting, LabelWarningsAndTheFontFailureOncePerRun)
{
    tyhjenna_lista();
    // Seven cards on tape 1 trigger TooManyMovies, tape 12345 triggers IdDoesNotFit, and tape 9 is
    // removed below to trigger the not-found message.
    for (int i = 1; i <= 7; ++i)
        lisaa_kortti(QStringLiteral("Movie %1").arg(i)).kasetilla = QStringLiteral("1");
    lisaa_kortti(QStringLiteral("Long")).kasetilla = QStringLiteral("12345");
    lisaa_kortti(QStringLiteral("Gone")).kasetilla = QStringLiteral("9");
    FailingFontFiles fontit;
    // Font registration fails from here on.
    qlt::setFontFiles(&fontit);
    avaa();
    // The last tape loses its card after the window listed it.
    korttilista.remove(korttilista.count() - 1);
    QTest::mouseClick(ikkuna->sel_all, Qt::LeftButton);
    QTest::mouseClick(ikkuna->Tulosta, Qt::LeftButton);
    // Builds the expected texts by filling %tape% the way the window does.
    kieli.tyhjenna_muuttujat();
    kieli.lisaa_muuttuja("%tape%", "1");
    const QString liikaa = kieli.hae_muuttujin("Labels.Errors.TooManyMovies");
    kieli.lisaa_muuttuja("%tape%", "12345");
    const QString pitka = kieli.hae_muuttujin("Labels.Errors.IdDoesNotFit");
    // The font failure comes first, then one message per problem tape in list order. The font
    // failure is an error and the first label problem a warning.
    EXPECT_EQ(viestit(), (std::vector<QString>{"Error while registering new font", liikaa, pitka,
                                               QString::fromUtf8("Kasettia 9 ei löydy? (Ohjelmointi-virhe?)")}));
    EXPECT_EQ(scripted().shown()[0].type, qlt::MsgType::Error);
    EXPECT_EQ(scripted().shown()[1].type, qlt::MsgType::Warning);
    ASSERT_EQ(documents.size(), 1u);
    // Three tapes give three labels on the first page, warnings or not.
    EXPECT_EQ(documents[0].pages[0].size(), 3u) << "every label is printed all the same";

    // The next run tries the font again and says so once more.
    scripted().reset();
    QTest::mouseClick(ikkuna->esikatsele_button, Qt::LeftButton);
    EXPECT_EQ(scripted().shown()[0].text, "Error while registering new font");
    const std::vector<QString> toinen = viestit();
    // In the preview run the font failure comes first and appears only once.
    EXPECT_EQ(std::count(toinen.begin(), toinen.end(), QString("Error while registering new font")), 1);
}

TEST_F(LabelPrinting, ThePdfHasItsPagesOrientationAndLabelSize)
{
    tallenna_nauhat(15);
    QTemporaryDir kansio;
    printer.sinkFactory = nullptr;
    printer.pdfPath = kansio.filePath("side.pdf");
    avaa();
    QTest::mouseClick(ikkuna->sel_all, Qt::LeftButton);
    QTest::mouseClick(ikkuna->Tulosta, Qt::LeftButton);
    EXPECT_TRUE(scripted().shown().empty());

    // Reads the PDF and uses the first MediaBox to tell portrait (width below height) from
    // landscape. It counts page objects as /Type /Page followed by a character other than 's',
    // which leaves out /Pages.
    auto sivut = [](const QString &polku, bool &pysty) {
        QFile f(polku);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray pdf = f.readAll();
        EXPECT_TRUE(pdf.startsWith("%PDF"));
        const QRegularExpression laatikko(R"(/MediaBox \[\s*0 0 ([\d.]+) ([\d.]+)\s*\])");
        const auto m = laatikko.match(QString::fromLatin1(pdf));
        EXPECT_TRUE(m.hasMatch());
        pysty = m.captured(1).toDouble() < m.captured(2).toDouble();
        return int(QString::fromLatin1(pdf).count(QRegularExpression(R"(/Type\s*/Page[^s])")));
    };
    bool pysty = false;
    // Fifteen side labels at fourteen a sheet make two portrait pages.
    EXPECT_EQ(sivut(printer.pdfPath, pysty), 2);
    EXPECT_TRUE(pysty);

    // The label's size on paper does not depend on the device's resolution.
    auto pdf = qlt::pdfPageSink(kansio.filePath("size.pdf"), 1200);
    ASSERT_TRUE(pdf->begin("size", qlt::PageOrientation::Portrait));
    const TTulostinKangas kangas(*pdf, 300, 300);
    const QRectF laite = kangas.laitteelle(sivutarran_suorakulmio(1, 300, 300));
    EXPECT_NEAR(laite.width() / pdf->dpi().x * 25.4, 143.0, 0.05);
    EXPECT_NEAR(laite.height() / pdf->dpi().y * 25.4, 19.05, 0.05);
    pdf->end();

    // The top run gets a fresh window and its own file. Thirteen top labels at twelve a sheet make
    // two landscape pages.
    ikkuna.reset();
    printer.pdfPath = kansio.filePath("top.pdf");
    avaa();
    tulosta_paalliset(13);
    EXPECT_EQ(sivut(printer.pdfPath, pysty), 2);
    EXPECT_FALSE(pysty);
}

TEST_F(LabelPrinting, LabelsOfSixteenAndTwentyFourBits)
{
    for (bool bitit16 : {true, false}) {
        // Exactly one of the two flags is set each time: 16 bits gives RGB16, 24 bits gives RGB32.
        asetukset_form().print_16bit.set(bitit16);
        asetukset_form().print_24bit.set(!bitit16);
        EXPECT_EQ(tarran_muoto(), bitit16 ? QImage::Format_RGB16 : QImage::Format_RGB32);
    }
}

TEST_F(LabelPrinting, PrintedTopLabelsKeepEveryLineInsideTheLabel)
{
    // Twelve tapes fill one sheet; short names of one to three lines, and ten
    // and eleven lines on one tape.
    const std::vector<QStringList> nauhat = {
        {"Up"},
        {"Alien", "Aliens"},
        {"Up", "Big", "Heat"},
        {"One 1", "Two 2", "Three 3", "Four 4", "Five 5", "Six 6", "Seven 7", "Eight 8", "Nine 9", "Ten 10"},
        {"One 1", "Two 2", "Three 3", "Four 4", "Five 5", "Six 6", "Seven 7", "Eight 8", "Nine 9", "Ten 10", "Eleven 11"},
        {"Heat", "Ran", "Big", "Jaws"},
        {"A", "B", "C", "D", "E", "F", "G", "H"},
        {"The Good, the Bad and the Ugly and a few more words than fit on one line of a label"},
        {"Seven", "Samurai"},
        {"M"},
        {"Brazil", "Cube", "Dune"},
        {"Jaws", "Jaws 2", "Jaws 3", "Jaws 4", "Jaws 5"},
    };
    // The names in nauhat[t] go on tape t + 1, so tape numbers start at 1.
    tyhjenna_lista();
    for (size_t t = 0; t < nauhat.size(); ++t)
        for (const QString &nimi : nauhat[t])
            lisaa_kortti(nimi).kasetilla = QString::number(t + 1);
    nykyinen_kortti = 1;
    // A light grey template shows where each label lies on the sheet.
    QImage pohja(1818, 1110, QImage::Format_RGB32);
    pohja.fill(QColor(225, 225, 225));
    QDir().mkpath(homeFile("labels/top"));
    // Saved where the window looks for top templates and chosen through ptarra_fn.
    ASSERT_TRUE(pohja.save(homeFile("labels/top/grey.bmp")));
    asetukset_form().asetukset.ptarra_fn = QStringLiteral("grey.bmp");
    asetukset_form().DPI_X_EDIT.set(QStringLiteral("600"));
    asetukset_form().DPI_Y_EDIT.set(QStringLiteral("600"));
    QTemporaryDir kansio;
    printer.sinkFactory = nullptr;
    // At 600 dpi one template pixel is one device pixel, since the 1818 by 1110 template matches
    // the label at that resolution.
    printer.dpi = qlt::PrinterDpi{600, 600};
    printer.pdfPath = kansio.filePath("top.pdf");
    avaa();
    ASSERT_EQ(ikkuna->PTarra_fn->currentText(), "grey.bmp");
    tulosta_paalliset(12);
    // None of these tapes may trigger a message.
    ASSERT_TRUE(viestit().empty());

    constexpr int kDpi = 150;
    QString virhe;
    // At 150 dpi, a label 76.96 mm wide is about 454.5 pixels, and 454.5 / 1818 is 0.25, so sx and
    // sy below come out near 150 / 600.
    const std::vector<QImage> sivut = pdfPages(printer.pdfPath, kDpi, &virhe);
    ASSERT_EQ(sivut.size(), 1u) << virhe.toStdString();
    const QImage &sivu = sivut.front();
    // The twelve labels touch each other: their grey makes one 3 x 4 grid.
    const QRect arkki = inkBounds(sivu, sivu.rect(), 245);
    EXPECT_NEAR(arkki.width() * 25.4 / kDpi, 3 * 76.96, 1.0);
    EXPECT_NEAR(arkki.height() * 25.4 / kDpi, 4 * 46.99, 1.0);
    const double sx = arkki.width() / (3.0 * 1818), sy = arkki.height() / (4.0 * 1110);

    for (int i = 0; i < 12; ++i) {
        // The list may order tapes differently from nauhat, so each item's tape id picks its
        // names: id 4 means nauhat[3].
        const QString id = ikkuna->kasetin_id(ikkuna->ptarra_lista->item(i)->text());
        const QStringList &rivit = nauhat[size_t(id.toInt() - 1)];
        SCOPED_TRACE(rivit.join(u'/').toStdString());
        // Label i sits in column i % 3 and row i / 3, the order the recorded pages showed; for i =
        // 7 that is column 1, row 2.
        const QRectF tarra(arkki.left() + 1818 * (i % 3) * sx, arkki.top() + 1110 * (i / 3) * sy, 1818 * sx, 1110 * sy);
        // Two pixels off each side keep the neighbouring labels' edges out of the measured area.
        const QRect sisa = tarra.toRect().adjusted(2, 2, -2, -2);
        const std::vector<InkBand> viivat = inkBands(sivu, sisa);
        // One band of ink per line: no two lines touch and none is lost.
        ASSERT_EQ(viivat.size(), size_t(rivit.size()));
        for (const InkBand &b : viivat) {
            // Below the templates' header band (162), above their bottom and
            // side frames (14), with a readable height.
            EXPECT_GE(b.top, tarra.top() + 162 * sy);
            EXPECT_LE(b.bottom, tarra.top() + (1110 - 14) * sy);
            EXPECT_GE(b.left, tarra.left() + 14 * sx);
            EXPECT_LE(b.right, tarra.right() - 14 * sx);
            EXPECT_GE(b.height() * 25.4 / kDpi, 1.5) << "mm";
        }
        // A single name of one or two characters must be set large: 15 mm is about 89 pixels at
        // 150 dpi.
        if (rivit.size() == 1 && rivit.front().size() <= 2) {
            EXPECT_GE(viivat.front().height() * 25.4 / kDpi, 15.0) << "a short name stands large";
        }
    }
}

TEST_F(LabelPrinting, PrintedSideLabelsKeepEveryNameLineApartAndInsideTheLabel)
{
    // Names with capitals, accents and descenders, the tallest ink a line has.
    const QStringList kaikki = {"Jäähyväiset aseille", "Quo Vadis", "The Big Lebowski", "Kummeli Gold", "Apocalypse Now",
                                "Pelkkää pyörittelyä", "Ystävät hämärän", "Åsa-Nisse på Mallorca", "Brazil", "Yön kyyneleet",
                                "Gattaca", "Pyjamapäivä", "Älä kysy", "Jojo Rabbit", "Kylmä sydän"};
    // How many lines each tape's names make: five and six are set in pairs.
    const std::vector<std::pair<int, int>> nauhat = {{1, 1}, {6, 3}, {7, 7}, {12, 12}, {15, 15}};
    tyhjenna_lista();
    for (size_t t = 0; t < nauhat.size(); ++t)
        for (int i = 0; i < nauhat[t].first; ++i)
            lisaa_kortti(kaikki[i]).kasetilla = QString::number(t + 1);
    nykyinen_kortti = 1;
    constexpr int kDpi = 400;
    QImage sivu;
    // ASSERT_NO_FATAL_FAILURE stops this test if an ASSERT inside the helper failed, since that
    // failure only returned from the helper.
    ASSERT_NO_FATAL_FAILURE(tulosta_sivutarrat_harmaalle(kDpi, sivu));
    // The five labels touch each other: their grey makes one block.
    const QRect arkki = inkBounds(sivu, sivu.rect(), 245);
    EXPECT_NEAR(arkki.width() * 25.4 / kDpi, 143.0, 0.5);
    // Five labels stacked make 5 x 19.05 = 95.25 mm by 143 mm.
    EXPECT_NEAR(arkki.height() * 25.4 / kDpi, 5 * 19.05, 0.5);
    // At 400 dpi against the 600 dpi template, sx and sy come out near 400 / 600 = 0.667.
    const double sx = arkki.width() / 3378.0, sy = arkki.height() / (5 * 450.0);

    for (int i = 0; i < 5; ++i) {
        const QString id = ikkuna->kasetin_id(ikkuna->Tulosta_kasetit_lista->item(i)->text());
        // nimia is how many names the tape has, and riveja how many lines of ink it must show.
        const auto [nimia, riveja] = nauhat[size_t(id.toInt() - 1)];
        SCOPED_TRACE(nimia);
        const QRectF tarra(arkki.left(), arkki.top() + 450 * i * sy, 3378 * sx, 450 * sy);
        // The names' part of the label, right of the ID column.
        const QRect nimet = QRectF(tarra.left() + 540 * sx, tarra.top(), tarra.width() - 540 * sx, tarra.height())
                                .toRect()
                                .adjusted(0, 1, -1, -1);
        const std::vector<InkBand> viivat = inkBands(sivu, nimet);
        // One band of ink per line: no two lines touch and none is lost.
        ASSERT_EQ(int(viivat.size()), riveja);
        for (const InkBand &b : viivat) {
            // Between the rules along the label's edges, with a height that can be read.
            EXPECT_GE(b.top, tarra.top() + 10 * sy);
            EXPECT_LE(b.bottom, tarra.bottom() - 10 * sy);
            EXPECT_LE(b.right, tarra.right());
            // 0.6 mm is about 9.4 pixels at 400 dpi.
            EXPECT_GE(b.height() * 25.4 / kDpi, 0.6) << "mm";
        }
    }
}

TEST_F(LabelPrinting, TheTopPreviewShowsTheLinesInTheOrderTheyArePrinted)
{
    // The sort window as at start-up: printing sorts the collection by name.
    TSort_Form lajittelu;
    // Installs a real sort window for this test. The guard below detaches it and removes the top
    // template even when an ASSERT ends the test early.
    Sort_Form = &lajittelu;
    kytke_selausikkunat(*form);
    kieli.paivita_ikkunat();
    const auto pois = qScopeGuard([] {
        irrota_selausikkunat();
        Sort_Form = nullptr;
        QFile::remove(homeFile("labels/top/grey.bmp"));
    });
    // In collection order the widest line of each tape is the last; sorted as
    // text it is the first ("Jaws", "Up") and the middle one ("1", "10", "2").
    const std::vector<QStringList> nauhat = {{"Up", "Jaws"}, {"Movie number 1", "Movie number 2", "Movie number 10"}};
    QImage pohja(1818, 1110, QImage::Format_RGB32);
    pohja.fill(QColor(225, 225, 225));
    QDir().mkpath(homeFile("labels/top"));
    ASSERT_TRUE(pohja.save(homeFile("labels/top/grey.bmp")));
    asetukset_form().asetukset.ptarra_fn = QStringLiteral("grey.bmp");
    asetukset_form().DPI_X_EDIT.set(QStringLiteral("600"));
    asetukset_form().DPI_Y_EDIT.set(QStringLiteral("600"));
    printer.sinkFactory = nullptr;
    printer.dpi = qlt::PrinterDpi{600, 600};

    // The widths of a label's lines, as fractions of the label's width.
    auto leveydet = [](const QImage &kuva, const QRectF &tarra) {
        std::vector<double> l;
        for (const InkBand &b : inkBands(kuva, tarra.toRect().adjusted(2, 2, -2, -2)))
            l.push_back((b.right - b.left + 1) / tarra.width());
        return l;
    };
    // Index of the widest line; on a tie the first one wins.
    auto levein = [](const std::vector<double> &l) { return int(std::max_element(l.begin(), l.end()) - l.begin()); };

    for (bool laskeva : {false, true}) {
        SCOPED_TRACE(laskeva ? "descending" : "ascending");
        tyhjenna_lista();
        for (size_t t = 0; t < nauhat.size(); ++t)
            for (const QString &nimi : nauhat[t])
                lisaa_kortti(nimi).kasetilla = QString::number(t + 1);
        nykyinen_kortti = 1;
        // sort_by row 0 is the run traced as ascending, row 1 the one traced as descending.
        lajittelu.sort_by->setCurrentRow(laskeva ? 1 : 0);
        QTemporaryDir kansio;
        printer.pdfPath = kansio.filePath("top.pdf");
        avaa();
        sivulle(1);
        QListWidget *lista = ikkuna->ptarra_lista;
        ASSERT_EQ(lista->count(), 2);

        // Indexed by tape rather than by list row, since the list order may differ.
        std::vector<std::vector<double>> esikatselu(2);
        for (int i = 0; i < 2; ++i) {
            const QPoint kohta = lista->visualItemRect(lista->item(i)).center();
            QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, kohta);
            QTest::mouseDClick(lista->viewport(), Qt::LeftButton, {}, kohta);
            ASSERT_EQ(ikkuna->ptarra_kuva.size(), QSize(1818, 1110));
            const int t = ikkuna->kasetin_id(lista->item(i)->text()).toInt() - 1;
            esikatselu[size_t(t)] = leveydet(ikkuna->ptarra_kuva, QRectF(0, 0, 1818, 1110));
        }
        // The card added first is still at index 1 after both previews.
        EXPECT_EQ(korttilista[1].nimi, "Up") << "the preview does not sort";

        tulosta_paalliset(2);
        ASSERT_TRUE(viestit().empty());
        constexpr int kDpi = 300;
        QString virhe;
        const std::vector<QImage> sivut = pdfPages(printer.pdfPath, kDpi, &virhe);
        ASSERT_EQ(sivut.size(), 1u) << virhe.toStdString();
        const QImage &sivu = sivut.front();
        const QRect arkki = inkBounds(sivu, sivu.rect(), 245);
        // The two labels lie side by side, so the grey block is two labels wide and one label
        // high.
        const double sx = arkki.width() / (2.0 * 1818), sy = arkki.height() / 1110.0;
        for (int i = 0; i < 2; ++i) {
            const int t = ikkuna->kasetin_id(lista->item(i)->text()).toInt() - 1;
            SCOPED_TRACE(nauhat[size_t(t)].join(u'/').toStdString());
            const std::vector<double> tuloste
                = leveydet(sivu, QRectF(arkki.left() + 1818 * i * sx, arkki.top(), 1818 * sx, 1110 * sy));
            const std::vector<double> &naytetty = esikatselu[size_t(t)];
            ASSERT_EQ(tuloste.size(), size_t(nauhat[size_t(t)].size()));
            ASSERT_EQ(naytetty.size(), tuloste.size());
            for (size_t k = 0; k < tuloste.size(); ++k)
                EXPECT_NEAR(naytetty[k], tuloste[k], 0.01) << "line " << k;
            const int odotettu = t == 0 ? (laskeva ? 1 : 0) : 1;
            EXPECT_EQ(levein(tuloste), odotettu);
            EXPECT_EQ(levein(naytetty), odotettu);
        }
        ikkuna.reset();
    }
}

TEST_F(LabelPrinting, PrintedSideLabelsShowEveryNameOfTheTapeInsideTheLabel)
{
    const QStringList pitkat = {
        "Star Wars: Episode V - The Empire Strikes Back",
        "Raiders of the Lost Ark (1981)",
        "Star Wars: Episode IV - A New Hope (1977)",
        "Indiana Jones and the Temple of Doom (1984)",
        "Star Wars: Episode VI - Return of the Jedi",
        "Indiana Jones and the Last Crusade (1989)",
        "Dr. Strangelove or: How I Learned to Stop Worrying and Love the Bomb",
        "The Lord of the Rings: The Fellowship of the Ring (Extended Edition)",
        "Borat: Cultural Learnings of America for Make Benefit Glorious Nation of Kazakhstan",
        "Pirates of the Caribbean: The Curse of the Black Pearl",
        "The Assassination of Jesse James by the Coward Robert Ford",
        "Night of the Day of the Dawn of the Son of the Bride of the Return of the Revenge of the Terror of the "
        "Attack of the Evil, Mutant, Hellbound, Zombified, Flesh-Eating, Sub-Humanoid Living Dead, Part 5",
    };
    // Tapes of 1, 3, 6, 7, 10 and 12 names. The six are set in pairs, each
    // pair a name with a year in parentheses first; the pairs of the last
    // two are too long for the line even at its smallest.
    const std::vector<QStringList> nauhat = {
        pitkat.mid(0, 1),
        pitkat.mid(0, 3),
        {pitkat[1], pitkat[0], pitkat[3], pitkat[4], pitkat[11], pitkat[6]},
        pitkat.mid(5, 7),
        pitkat.mid(0, 10),
        pitkat,
    };
    tyhjenna_lista();
    for (size_t t = 0; t < nauhat.size(); ++t)
        for (const QString &nimi : nauhat[t])
            lisaa_kortti(nimi).kasetilla = QString::number(t + 1);
    nykyinen_kortti = 1;
    constexpr int kDpi = 400;
    QImage sivu;
    ASSERT_NO_FATAL_FAILURE(tulosta_sivutarrat_harmaalle(kDpi, sivu));
    const QRect arkki = inkBounds(sivu, sivu.rect(), 245);
    // Six labels make 6 x 19.05 = 114.3 mm. This is an ASSERT because the per-label rectangles
    // below rest on it.
    ASSERT_NEAR(arkki.height() * 25.4 / kDpi, 6 * 19.05, 0.5);
    const double sx = arkki.width() / 3378.0, sy = arkki.height() / (6 * 450.0);

    // U+2026, the horizontal ellipsis that ends a shortened name.
    const QString pisteet = QStringLiteral("\u2026");
    for (int i = 0; i < 6; ++i) {
        const QString id = ikkuna->kasetin_id(ikkuna->Tulosta_kasetit_lista->item(i)->text());
        const QStringList &nimet = nauhat[size_t(id.toInt() - 1)];
        SCOPED_TRACE(nimet.size());
        // The lines as the label sets them, with the printer's own measure.
        std::vector<TTarranTeksti> rivit;
        // Lays the label out as printing does, measured with tarran_tekstin_leveys. Only lines not
        // set in kPystyfontti are kept, since they are the ones checked against the names' column
        // below.
        for (const TTarranTeksti &t : sivutarran_asettelu(id, nimet, Qt::black, tarran_tekstin_leveys).tekstit)
            if (t.kasvo != kPystyfontti)
                rivit.push_back(t);

        // Every name stands on the lines in order: whole, without its
        // parentheses, or a start of it ended with "…".
        QString teksti;
        // Joins the lines with newlines, so names can be matched across line breaks.
        for (const TTarranTeksti &t : rivit)
            teksti += t.teksti + u'\n';
        qsizetype kohta = 0;
        for (const QString &nimi : nimet) {
            // Skips the separators between names: each ", " takes two characters and each newline
            // one.
            while (teksti.mid(kohta, 2) == ", " || teksti.mid(kohta, 1) == "\n")
                kohta += teksti.mid(kohta, 1) == "\n" ? 1 : 2;
            const QString loput = teksti.mid(kohta);
            if (loput.startsWith(nimi)) {
                kohta += nimi.size();
            } else if (loput.startsWith(poista_sulkeet(nimi))) {
                kohta += poista_sulkeet(nimi).size();
            } else {
                // A shortened name ends at the first "…". The part before it must be at least 12
                // characters and a start of the name. For "Night of the Day of…", loppu is 19 and
                // kohta moves on by 20, past the ellipsis. With no ellipsis, indexOf gives -1,
                // which fails the check.
                const qsizetype loppu = loput.indexOf(pisteet);
                const QString alku = loput.left(loppu);
                if (loppu < 12 || !nimi.startsWith(alku)) {
                    ADD_FAILURE() << nimi.toStdString() << " is not on the label: " << teksti.toStdString();
                    // Stops matching this tape after the first miss, since every later position
                    // would be off.
                    break;
                }
                kohta += loppu + 1;
            }
        }

        // On the page: one band of ink per line, from the names' column to
        // the width of its text, short of the label's right edge, readable.
        const QRectF tarra(arkki.left(), arkki.top() + 450 * i * sy, 3378 * sx, 450 * sy);
        const QRect alue = QRectF(tarra.left() + 540 * sx, tarra.top(), tarra.width() - 540 * sx, tarra.height())
                               .toRect()
                               .adjusted(0, 1, -1, -1);
        const std::vector<InkBand> viivat = inkBands(sivu, alue);
        ASSERT_EQ(viivat.size(), rivit.size());
        for (size_t k = 0; k < rivit.size(); ++k) {
            const TTarranTeksti &t = rivit[k];
            const InkBand &b = viivat[k];
            SCOPED_TRACE(t.teksti.toStdString());
            const int merkki = tarran_tekstin_leveys(QStringLiteral("x"), t.kasvo, t.korkeus, t.lihava);
            const int leveys = tarran_tekstin_leveys(t.teksti, t.kasvo, t.korkeus, t.lihava);
            // Each line must start near template pixel 560 and span its measured width, both to
            // within the width of one "x" in that line's font, size and weight.
            EXPECT_NEAR((b.left - tarra.left()) / sx, 560, merkki);
            EXPECT_NEAR((b.right - b.left + 1) / sx, leveys, merkki) << "the whole line is printed";
            // Each line ends at least 8 template pixels short of the label's right edge and stays
            // 10 from its top and bottom.
            EXPECT_LE(b.right, tarra.right() - 8 * sx) << "inside the label";
            EXPECT_GE(b.top, tarra.top() + 10 * sy);
            EXPECT_LE(b.bottom, tarra.bottom() - 10 * sy);
            EXPECT_GE(b.height() * 25.4 / kDpi, 0.6) << "mm";
        }
    }
}
