// The list line of a card, the printed list, the text list file and the
// statistics box.
#include "card_editor_fixture.h"

#include "core/tiedostonkasittely.h"
#include "main/tulostus.h"
#include "platform/cp1252.h"
#include "platform/delphi.h"
#include "support/fake_printer.h"
#include "support/pdf_pages.h"
#include "support/shown_texts.h"
#include "support/test_home.h"

#include <QAction>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>
#include <QTemporaryDir>

using qlt::test::CardEditorTest;
using qlt::test::lisaa_kortti;
using qlt::test::scripted;
using qlt::test::viestit;

namespace {

// Pads expected list lines with n blanks so each case can be read as field text plus the blanks up
// to the next column.
QString blanks(int n)
{
    return QString(n, u' ');
}

// The cases show the 80-column line: the ID, a blank and dots fill nine columns, then one blank;
// the name part runs from column 10 to 53, then two blanks; the genre takes columns 55 to 79; the
// audio starts at 80. For example, "123456789 Heat" is 14 characters, and 41 blanks bring it to
// 55, where "Drama" starts.
TEST(Listarivi, ColumnsOfTheLine)
{
    // Sixty characters is more than the 43 columns of the name part, so this name must be cut.
    const QString name60(60, u'x');
    // Kept in a named variable so the pointer taken by constData stays valid for as long as the
    // case table uses it.
    const QByteArray name60Latin1 = name60.toLatin1();
    // Each case gives the card's six fields as UTF-8 and the exact line that listarivi must return
    // for them.
    const struct {
        const char *id, *nimi, *kesto, *formaatti, *luokitus, *aani;
        QString rivi;
    } cases[] = {
        // Name only: the ID part, the name and blanks up to column 80.
        {"12", "Alien", "", "", "", "", "12 ...... Alien" + blanks(65)},
        // A nine-character ID is followed by one blank and no dots.
        {"123456789", "Heat", "", "", "Drama", "", "123456789 Heat" + blanks(39 + 2) + "Drama" + blanks(20)},
        // A longer ID loses its tenth character to the blank and is not cut.
        {"ABCDEFGHIJKL", "X", "", "", "", "", "ABCDEFGHI KL X" + blanks(39 + 2 + 25)},
        // Runtime in minutes without blanks, then the format.
        {"1", "Heat", "1h 30min", "DVD", "Crime", "DTS",
         "1 ....... Heat, 90min, (DVD)" + blanks(25 + 2) + "Crime" + blanks(20) + "DTS"},
        {"", "Up", "95 min", "", "", "", " ........ Up, 95min" + blanks(34 + 2 + 25)},
        // A long name is cut at column 53; its runtime and format are lost.
        {"", name60Latin1.constData(), "90 min", "VHS", "", "", " ........ " + name60.left(43) + blanks(2 + 25)},
        // A genre longer than its columns is not cut; the audio follows at once.
        {"7", "Up", "", "", "Science fiction adventure comedy", "Mono",
         "7 ....... Up" + blanks(41 + 2) + "Science fiction adventure comedyMono"},
        // Windows-1252 characters take one column each.
        {"€1", "Café €", "", "LP", "", "", "€1 ...... Café €, (LP)" + blanks(31 + 2 + 25)},
    };
    // Builds a fresh card for each case and fills only the fields the line uses.
    for (const auto &c : cases) {
        TKortti k;
        // Decoding from UTF-8 turns "€" and "é" into single characters, which the last case counts
        // as one column each.
        k.kasetilla = QString::fromUtf8(c.id);
        k.nimi = QString::fromUtf8(c.nimi);
        k.kesto = QString::fromUtf8(c.kesto);
        k.formaatti = QString::fromUtf8(c.formaatti);
        k.luokitus = QString::fromUtf8(c.luokitus);
        k.aani = QString::fromUtf8(c.aani);
        // The ID and name are added to the failure message because several cases share the same
        // empty fields.
        EXPECT_EQ(listarivi(k), c.rivi) << c.id << " " << c.nimi;
    }
}

// ---------------------------------------------------------------- layout

const TListanTekstit kTekstit{QStringLiteral("Header"), QStringLiteral("Columns"), QStringLiteral("Footer 1"),
                              QStringLiteral("Footer 2")};

// The first header line of page sivu: "Header" padded by 75 blanks to 81 columns, then "Sivu" and
// the page number.
QString otsikko(int sivu)
{
    return QStringLiteral("Header") + blanks(75) + QStringLiteral("Sivu ") + QString::number(sivu);
}

// The cases give the layout: the header is at y 10, the column header at 100, and card lines start
// at 190, 50 apart, 60 to a page. The first footer line is 100 below the last card line: with one
// card, 190 + 100 = 290; with 54 cards, 190 + 53·50 + 100 = 2940. With 55 to 60 lines on the last
// page, no footer is expected.
TEST(ListLayout, PagesHeadersLinesAndFooter)
{
    const struct {
        int kortit;
        int sivut;
        int viimeisella; // lines on the last page
        // With no cards there is no last line, and the footer comes at 240, which is 50 below the
        // first line slot.
        int alaviite;    // y of the first footer line, 0 for none
    } cases[] = {
        {0, 1, 0, 240}, {1, 1, 1, 290}, {54, 1, 54, 2940}, {55, 1, 55, 0},
        {60, 1, 60, 0}, {61, 2, 1, 290}, {121, 3, 1, 290},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kortit);
        QStringList rivit;
        for (int i = 1; i <= c.kortit; ++i)
            rivit << QStringLiteral("line %1").arg(i);
        // One vector of positioned texts per page, checked below in the order the pages are
        // printed.
        const std::vector<TTulosteSivu> sivut = sivuta_lista(rivit, kTekstit);
        ASSERT_EQ(int(sivut.size()), c.sivut);

        int seuraava = 1;
        for (int s = 0; s < c.sivut; ++s) {
            const TTulosteSivu &sivu = sivut[size_t(s)];
            // Every page but the last is full, with 60 lines.
            const int rivit_sivulla = s + 1 < c.sivut ? 60 : c.viimeisella;
            size_t i = 0;
            // Only the 0-card case has a page with no card lines, and that page is checked without
            // header lines, starting straight at the footer.
            if (rivit_sivulla > 0) {
                ASSERT_GE(sivu.size(), 2u);
                EXPECT_EQ(sivu[0], (TTulosteTeksti{30, 10, otsikko(s + 1)}));
                EXPECT_EQ(sivu[1], (TTulosteTeksti{30, 100, QStringLiteral("Columns")}));
                i = 2;
            }
            // r restarts on every page, so card 61 is expected at y 190 again.
            for (int r = 0; r < rivit_sivulla; ++r, ++i) {
                ASSERT_LT(i, sivu.size());
                EXPECT_EQ(sivu[i], (TTulosteTeksti{30, 190 + 50 * r, QStringLiteral("line %1").arg(seuraava++)}));
            }
            // The footer may appear only on the last page, and the page must end right after it;
            // any other page must end right after its last card line.
            const bool viimeinen = s + 1 == c.sivut;
            if (viimeinen && c.alaviite) {
                ASSERT_EQ(sivu.size(), i + 2);
                EXPECT_EQ(sivu[i], (TTulosteTeksti{30, c.alaviite, QStringLiteral("Footer 1")}));
                EXPECT_EQ(sivu[i + 1], (TTulosteTeksti{30, c.alaviite + 50, QStringLiteral("Footer 2")}));
            } else {
                EXPECT_EQ(sivu.size(), i);
            }
        }
    }
}

// ---------------------------------------------------------------- commands

class MovieListTest : public CardEditorTest {
protected:
    // Installs the fixture's fake printer before any print command can run, and clears earlier
    // scripted dialog answers.
    void SetUp() override
    {
        CardEditorTest::SetUp();
        qlt::setPrinter(&printer);
        scripted().reset();
    }
    // Removes the printer pointer before the fixture, which owns the printer, goes away.
    void TearDown() override
    {
        qlt::setPrinter(nullptr);
        CardEditorTest::TearDown();
    }

    // Replaces the list with n cards named "Movie i", each with i as its ID, and sets
    // nykyinen_kortti to 1.
    void kortteja(int n)
    {
        tyhjenna_lista();
        for (int i = 1; i <= n; ++i) {
            TKortti &k = lisaa_kortti(QStringLiteral("Movie %1").arg(i));
            k.kasetilla = QString::number(i);
        }
        nykyinen_kortti = 1;
    }

    // Triggers the menu action with that object name, the same way a menu click does, so the name
    // must match an existing action.
    void valikko(const char *nimi) { form->findChild<QAction *>(QLatin1String(nimi))->trigger(); }

    qlt::test::FakePrinter printer;
};

// Dark pixels in a rectangle of an image.
int muste(const QImage &image, const QRect &r)
{
    // Counts the pixels whose gray value is below 128. QRect's bottom and right are inclusive, so
    // rivi(10) covers y 10 to 57 and x 30 to 629.
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += qGray(image.pixel(x, y)) < 128;
    return n;
}

// With two cards, the card lines are at y 190 and 240, and the footer lines are at 340 and 390,
// which is 100 and 150 below the last card line, as in the layout test.
TEST_F(MovieListTest, PrintedPageHasInkWhereTheLayoutPutsText)
{
    printer.dpi = qlt::PrinterDpi{300, 300};
    kortteja(2);
    valikko("TulostaLista");
    EXPECT_TRUE(viestit().isEmpty()) << viestit().join(u'|').toStdString();
    ASSERT_EQ(printer.documents.size(), 1u);
    const qlt::test::PrintedDocument &doc = printer.documents.front();
    EXPECT_EQ(doc.title, kieli.hae("PrintMovieList.Printer.Caption"));
    EXPECT_EQ(doc.orientation, qlt::PageOrientation::Portrait);
    EXPECT_TRUE(doc.ended);
    ASSERT_EQ(doc.pages.size(), 1u);
    const QImage &page = doc.pages.front();

    // Text cells nearly as high as the 50-pixel line step.
    const auto rivi = [](int y) { return QRect(30, y, 600, 48); };
    EXPECT_GT(muste(page, rivi(10)), 200);  // header
    EXPECT_GT(muste(page, rivi(100)), 200); // column header
    EXPECT_GT(muste(page, rivi(190)), 200); // card 1
    EXPECT_GT(muste(page, rivi(240)), 200); // card 2
    EXPECT_GT(muste(page, rivi(340)), 200); // footer lines, 100 and 150 below the last line
    EXPECT_GT(muste(page, rivi(390)), 200);
    // Nothing between the cards and the footer, nothing after the footer, nothing left of x 30.
    EXPECT_EQ(muste(page, QRect(0, 290, page.width(), 48)), 0);
    // The second footer line's cell ends at y 437, so ink at 440 or below would be stray.
    EXPECT_EQ(muste(page, QRect(0, 440, page.width(), page.height() - 440)), 0);
    // QRect(0, 0, 29, h) covers columns 0 to 28, every column left of the text origin.
    EXPECT_EQ(muste(page, QRect(0, 0, 29, page.height())), 0);
}

// With 61 cards, the PDF must have two pages: a full page of 60 cards, then card 61 with the
// footer.
TEST_F(MovieListTest, PrintedListAsPdfReadsAtNinePointAndFitsThePage)
{
    QTemporaryDir dir;
    printer.dpi = qlt::PrinterDpi{300, 300};
    printer.pdfPath = dir.filePath(QStringLiteral("list.pdf"));
    tyhjenna_lista();
    // Capitals and digits only, so a line's ink is as high as its capitals.
    for (int i = 1; i <= 61; ++i) {
        TKortti &k = lisaa_kortti(QStringLiteral("MOVIE NUMBER %1 OF THE LONG LIST OF CARDS").arg(i));
        k.kasetilla = QString::number(i);
        k.luokitus = QStringLiteral("DRAMA");
        k.aani = QStringLiteral("STEREO");
    }
    nykyinen_kortti = 1;
    valikko("TulostaLista");
    ASSERT_TRUE(viestit().isEmpty()) << viestit().join(u'|').toStdString();

    constexpr int kDpi = 150;
    // Converts pixels at 150 dpi to points: for example, 25 px × 72 / 150 = 12 pt, one line step.
    const auto pt = [](int pixels) { return pixels * 72.0 / kDpi; };
    QString virhe;
    const std::vector<QImage> sivut = qlt::test::pdfPages(printer.pdfPath, kDpi, &virhe);
    ASSERT_EQ(sivut.size(), 2u) << virhe.toStdString();
    const QImage &sivu = sivut.front();
    const std::vector<qlt::test::InkBand> rivit = qlt::test::inkBands(sivu, sivu.rect());
    // Page 1 carries no footer, because the footer follows only the last card.
    ASSERT_EQ(rivit.size(), 62u) << "the header, the column header and 60 cards, each apart";

    // The cards: capitals about 5.5 pt high (9 pt Courier), one line every 12 pt.
    for (size_t i = 2; i < rivit.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(pt(rivit[i].height()), 5.0);
        EXPECT_LE(pt(rivit[i].height()), 7.5);
        if (i > 2) {
            EXPECT_NEAR(pt(rivit[i].top - rivit[i - 1].top), 12.0, 0.6);
        }
    }
    // The first header line, padded to 81 columns and followed by the page
    // number, reaches across most of the page; nothing leaves the page.
    EXPECT_GE((rivit[0].right - rivit[0].left) * 2.54 / kDpi, 16.0);
    for (const auto &r : rivit) {
        EXPECT_GT(r.left, 0);
        // kDpi / 8 is 18 px, an eighth of an inch kept clear at the right edge.
        EXPECT_LT(r.right, sivu.width() - kDpi / 8) << "a line runs to the right edge";
    }
    EXPECT_LT(rivit.back().bottom, sivu.height() - kDpi / 8);

    // Page 2: the header lines, card 61 and the footer.
    EXPECT_EQ(qlt::test::inkBands(sivut[1], sivut[1].rect()).size(), 5u);
}

// The runs of ink along a band's rows from left to right, apart where at
// least `rako` columns hold no ink.
std::vector<std::pair<int, int>> palat(const QImage &sivu, const qlt::test::InkBand &b, int rako)
{
    // Scans columns left to right; a column counts as inked if any row of the band is dark. tyhjia
    // starts at rako, so the first inked column opens a run. A gap shorter than rako only extends
    // the current run, so single blanks inside a field stay within it.
    std::vector<std::pair<int, int>> p;
    int tyhjia = rako;
    for (int x = b.left; x <= b.right; ++x) {
        bool muste = false;
        for (int y = b.top; y <= b.bottom && !muste; ++y)
            muste = qGray(sivu.pixel(x, y)) < 128;
        if (!muste) {
            ++tyhjia;
            continue;
        }
        if (tyhjia >= rako)
            p.emplace_back(x, x);
        p.back().second = x;
        tyhjia = 0;
    }
    return p;
}

// The first inked column of a band at or right of x; -1 when none.
int muste_alkaen(const QImage &sivu, const qlt::test::InkBand &b, int x)
{
    // Scans column by column, so the result is the leftmost inked x, not the first dark pixel in
    // row order.
    for (; x <= b.right; ++x)
        for (int y = b.top; y <= b.bottom; ++y)
            if (qGray(sivu.pixel(x, y)) < 128)
                return x;
    return -1;
}

// The checks run on A4 and on Letter, since the printable area and the page width differ between
// them.
TEST_F(MovieListTest, PrintedColumnsStayInTheirColumnsAndTheLinesInsideThePrintableArea)
{
    const struct {
        const char *nimi;
        QSizeF tuumat;
    } paperit[] = {{"A4", {8.27, 11.69}}, {"Letter", {8.5, 11.0}}};
    const QString pitka = QStringLiteral("The Longest Movie Name That Runs Past Its Own Column Here");
    for (const auto &paperi : paperit) {
        SCOPED_TRACE(paperi.nimi);
        QTemporaryDir dir;
        printer.dpi = qlt::PrinterDpi{300, 300};
        printer.pdfPath = dir.filePath(QStringLiteral("list.pdf"));
        printer.pageInches = paperi.tuumat;
        tyhjenna_lista();
        const struct {
            const char *id, *luokitus, *aani;
        } kortit[] = {
            {"1", "", "Dolby Surround Pro Logic II"},                       // where the audio column starts
            {"2", "Science fiction adventure comedy", ""},                  // a genre longer than its column
            {"3", "Science fiction adventure comedy", "Dolby Digital 5.1"}, // both
            {"123456789", "Drama", "DTS"},                                  // the longest ID and name
        };
        for (const auto &k : kortit) {
            // Only the nine-character ID is longer than one character, so only that card gets the
            // long name, the runtime and the format.
            TKortti &c = lisaa_kortti(QString::fromLatin1(k.id).size() > 1 ? pitka : QStringLiteral("X"));
            c.kasetilla = QString::fromLatin1(k.id);
            c.luokitus = QString::fromLatin1(k.luokitus);
            c.aani = QString::fromLatin1(k.aani);
            if (c.kasetilla.size() > 1) {
                c.kesto = QStringLiteral("2h 15min");
                c.formaatti = QStringLiteral("Laserdisc");
            }
        }
        nykyinen_kortti = 1;
        scripted().reset();
        valikko("TulostaLista");
        ASSERT_TRUE(viestit().isEmpty()) << viestit().join(u'|').toStdString();

        constexpr int kDpi = 300;
        QString virhe;
        const std::vector<QImage> sivut = qlt::test::pdfPages(printer.pdfPath, kDpi, &virhe);
        ASSERT_EQ(sivut.size(), 1u) << virhe.toStdString();
        const QImage &sivu = sivut.front();
        // The rendered width must be the paper width at 300 dpi, for example 8.27 × 300 ≈ 2481 px
        // for A4, within 2 px.
        EXPECT_NEAR(sivu.width(), paperi.tuumat.width() * kDpi, 2);
        const std::vector<qlt::test::InkBand> rivit = qlt::test::inkBands(sivu, sivu.rect());
        ASSERT_EQ(rivit.size(), 8u) << "two header lines, four cards and the footer";

        // The printable area of the page as the printer gives it.
        QPrinter laite(QPrinter::HighResolution);
        laite.setOutputFormat(QPrinter::PdfFormat);
        laite.setPageSize(QPageSize(paperi.tuumat, QPageSize::Inch));
        const QRectF ala = laite.pageLayout().paintRect(QPageLayout::Inch);
        for (const auto &r : rivit) {
            // One pixel of slack on the left allows for rounding at the edge.
            EXPECT_GE(r.left, ala.left() * kDpi - 1);
            EXPECT_LE(r.right, ala.right() * kDpi) << "a line runs past the printable area";
        }

        const int rako = kDpi / 6; // two columns and more
        const auto ensimmainen = palat(sivu, rivit[2], rako);
        // Card 1 gives two runs: the ID and "X" with the dots between them, then the audio text,
        // since only single blanks lie inside each part.
        ASSERT_EQ(ensimmainen.size(), 2u);
        const int aani = ensimmainen[1].first;
        const auto toinen = palat(sivu, rivit[3], rako);
        ASSERT_EQ(toinen.size(), 2u);
        // On card 2, the second run is the overlong genre, and its first x marks where the genre
        // column starts.
        const int luokitus = toinen[1].first;
        // The long genre ends before the audio column, a blank column apart.
        EXPECT_LT(toinen[1].second, aani - kDpi / 40);
        // Beside the long genre the audio starts where it starts alone.
        EXPECT_EQ(muste_alkaen(sivu, rivit[4], aani - kDpi / 20), aani);
        EXPECT_EQ(muste_alkaen(sivu, rivit[4], luokitus - 2), luokitus);
        // The long name ends two blank columns before the genre.
        EXPECT_NEAR(muste_alkaen(sivu, rivit[5], luokitus - kDpi / 7), luokitus, 3);
    }
}

TEST_F(MovieListTest, WithoutPrinterPrintAndSetupSayPrinterNotFound)
{
    // A PrinterDpi with no value means there is no printer, and both commands must stop with the
    // same error.
    printer.dpi.reset();
    asetukset_form().himmenna_taustakuva.set(true);
    taustakuva = QImage(20, 20, QImage::Format_RGB888);
    taustakuva.fill(Qt::red);
    const QImage ennen = taustakuva;
    for (const char *komento : {"TulostaLista", "TulostimenAsetukset"}) {
        SCOPED_TRACE(komento);
        scripted().reset();
        valikko(komento);
        EXPECT_EQ(viestit(), QStringList{kieli.hae("Error.PrinterNotFound")});
        EXPECT_EQ(scripted().shown().front().type, qlt::MsgType::Error);
        // The background image must be the same before and after, and nothing may be held in
        // taustakuva_tallessa, even though himmenna_taustakuva is on.
        EXPECT_EQ(taustakuva, ennen);
        EXPECT_FALSE(taustakuva_tallessa.has_value());
    }
    EXPECT_TRUE(printer.documents.empty());
    EXPECT_EQ(printer.setups, 0);
    // Turns the setting back off, so that only this test runs with it on.
    asetukset_form().himmenna_taustakuva.set(false);
}

TEST_F(MovieListTest, SetupShowsThePrinterDialogAndRestoresTheBackground)
{
    // With a printer present, the setup dialog opens once, its pick becomes the current printer,
    // and the background is as it was before.
    printer.dpi = qlt::PrinterDpi{600, 600};
    printer.setupPicks = QStringLiteral("Office");
    asetukset_form().himmenna_taustakuva.set(true);
    taustakuva = QImage(20, 20, QImage::Format_RGB888);
    taustakuva.fill(Qt::red);
    const QImage ennen = taustakuva;
    valikko("TulostimenAsetukset");
    EXPECT_EQ(printer.setups, 1);
    EXPECT_EQ(printer.currentName(), QStringLiteral("Office"));
    EXPECT_EQ(taustakuva, ennen);
    EXPECT_TRUE(viestit().isEmpty());
    asetukset_form().himmenna_taustakuva.set(false);
}

TEST_F(MovieListTest, RefusedPrintJobIsAbortedWithAnError)
{
    printer.dpi = qlt::PrinterDpi{100, 100};
    // 61 cards give two pages, so a refusal at page 2 is reached after page 1 has printed.
    kortteja(61);
    for (int refusal : {0, 2}) {
        SCOPED_TRACE(refusal);
        printer.documents.clear();
        // Case 0 refuses the start of the job, and case 2 refuses page 2. Both must end in an
        // aborted document that is never ended, with one error message.
        printer.refuseBegin = refusal == 0;
        printer.refusePage = refusal;
        scripted().reset();
        valikko("TulostaLista");
        EXPECT_EQ(viestit(), QStringList{kieli.hae("Error.PrintFailed")});
        ASSERT_EQ(printer.documents.size(), 1u);
        EXPECT_TRUE(printer.documents.front().aborted);
        EXPECT_FALSE(printer.documents.front().ended);
    }
}

// The file holds a title line with the date and the database file's name without its folder, a
// column line, blank lines, and one listarivi line for each card, each ending in CR LF, encoded as
// Windows-1252.
TEST_F(MovieListTest, TextListIsWrittenByteExact)
{
    tyhjenna_lista();
    TKortti &a = lisaa_kortti(QStringLiteral("Äijä"));
    a.kasetilla = QStringLiteral("3");
    a.kesto = QStringLiteral("1h 30min");
    a.luokitus = QStringLiteral("Komedia");
    lisaa_kortti(QStringLiteral("Up")).formaatti = QStringLiteral("DVD");
    tietokanta_tiedosto = qlt::test::homeFile(QStringLiteral("kokoelma.qlt"));
    const QString polku = qlt::test::homeFile(QStringLiteral("lista.txt"));
    QFile::remove(polku);
    scripted().answerFile(polku);
    valikko("TallennaListaTekstiTiedostoon");
    EXPECT_TRUE(viestit().isEmpty());
    ASSERT_EQ(scripted().shown().size(), 1u);
    // The dialog is told not to ask about overwriting; the next test shows that an existing file
    // is refused after the pick.
    EXPECT_FALSE(scripted().shown().front().request.confirmOverwrite);
    EXPECT_EQ(scripted().shown().front().request.defaultSuffix, QStringLiteral("txt"));

    // Card 1's line: "3 ....... Äijä, 90min" is 21 columns, and 32 + 2 blanks bring it to column
    // 55, where "Komedia" and 18 blanks fill the genre column.
    const QString odotettu = QStringLiteral("Quillothequen elokuvalista [") + qlt::formatShortDate(QDate::currentDate())
                             + QStringLiteral("] Tietokanta: kokoelma.qlt\r\n\r\n")
                             + QStringLiteral("Numero    Elokuvan nimi, Kasetin/levyn tyyppi, Kesto   Luokitus                 Ääniraita\r\n\r\n")
                             + QStringLiteral("3 ....... Äijä, 90min") + blanks(32 + 2) + QStringLiteral("Komedia") + blanks(18)
                             + QStringLiteral("\r\n") + QStringLiteral(" ........ Up, (DVD)") + blanks(34 + 2 + 25)
                             + QStringLiteral("\r\n");
    EXPECT_EQ(qlt::test::readHomeFile(QStringLiteral("lista.txt")), qlt::toCp1252(odotettu));
    QFile::remove(polku);
}

// Picking an existing file gives FileExistsAbort and leaves its bytes as they were; cancelling the
// dialog with nullopt writes no file and shows no message.
TEST_F(MovieListTest, TextListNeverTouchesAnExistingFileAndCancelWritesNothing)
{
    const QString polku = qlt::test::homeFile(QStringLiteral("olemassa.txt"));
    qlt::test::writeHomeFile(QStringLiteral("olemassa.txt"), "keep me");
    scripted().answerFile(polku);
    valikko("TallennaListaTekstiTiedostoon");
    EXPECT_EQ(viestit(), QStringList{kieli.hae("Error.FileExistsAbort")});
    EXPECT_EQ(qlt::test::readHomeFile(QStringLiteral("olemassa.txt")), QByteArray("keep me"));
    QFile::remove(polku);

    scripted().reset();
    scripted().answerFile(std::nullopt);
    valikko("TallennaListaTekstiTiedostoon");
    EXPECT_TRUE(viestit().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(polku));
}

TEST_F(MovieListTest, StatisticsCountCoversCodesAndAddresses)
{
    tyhjenna_lista();
    // The version set here must appear in the statistics text, as checked below.
    korttilista.tiedoston_versio = QStringLiteral("1.42");
    const struct {
        const char *kansi, *imdb, *url;
        bool hae;
    } kortit[] = {
        {"data\\temp\\1.jpg", "tt1", "", true},  // cover and code
        {"", "tt2", "", true},                    // code, waits for its cover
        {"", "tt3", "", false},                   // code, fetching off
        {"", "", "http://x/a.jpg", true},         // address only
        {"data\\temp\\2.jpg", "", "http://x/b.jpg", true},
        {"", "", "", true},                       // nothing
    };
    for (const auto &k : kortit) {
        TKortti &c = lisaa_kortti(QStringLiteral("M"));
        c.kansikuva = QString::fromLatin1(k.kansi);
        c.imdb_koodi = QString::fromLatin1(k.imdb);
        c.kansi_url = QString::fromLatin1(k.url);
        c.hae_kansi = k.hae;
    }
    // In this table, cards waiting for a cover are the two with a code or an address, no cover
    // image and hae_kansi set: tt2 and the address-only card. tt3 is left out because its fetching
    // is off.
    const TTilastot t = laske_tilastot(korttilista);
    EXPECT_EQ(t.kortit, 6);
    EXPECT_EQ(t.kannet, 2);
    EXPECT_EQ(t.imdb_kortit, 3);
    EXPECT_EQ(t.kansi_url, 2);
    EXPECT_EQ(t.odottaa_kantta, 2);
    EXPECT_EQ(t.voisi_saada_kannen, 3); // tt2, tt3 and the address-only card

    // The menu command shows the same counts in one information box, with its lines ending in CR.
    valikko("statistics");
    ASSERT_EQ(scripted().shown().size(), 1u);
    EXPECT_EQ(scripted().shown().front().type, qlt::MsgType::Information);
    const QString teksti = scripted().shown().front().text;
    EXPECT_TRUE(teksti.contains(QStringLiteral("1.42")));
    EXPECT_TRUE(teksti.contains(QStringLiteral("Cards: 6\r")));
    EXPECT_TRUE(teksti.contains(QStringLiteral("still get a cover: 3")));
}

TEST_F(MovieListTest, StatisticsOfAFreshCollection)
{
    tyhjenna_lista();
    // A single card with an empty name still counts as one card, with no cover and nothing left to
    // fetch.
    lisaa_kortti(QString());
    valikko("statistics");
    ASSERT_EQ(scripted().shown().size(), 1u);
    const QString teksti = scripted().shown().front().text;
    EXPECT_TRUE(teksti.contains(QStringLiteral("Cards: 1\r"))) << teksti.toStdString();
    EXPECT_TRUE(teksti.contains(QStringLiteral("Cards with a cover: 0\r")));
    EXPECT_TRUE(teksti.contains(QStringLiteral("still get a cover: 0")));
}

} // namespace
