/*
 * Turns korttilista's cards into fixed-width list lines, lays them out as pages in 300-dpi units
 * and prints them. It also saves the list as text, opens the printer set-up and shows statistics.
 * Printing runs tulosta_lista → tulosterivi (built on listarivi) → sivuta_lista → piirra_sivu.
 * Loops over the cards start at index 1, leaving slot 0 out. kieli's placeholder variables are
 * shared, so each user clears and refills them just before reading its text.
 */
#include "main/tulostus.h"

#include "core/database_code.h"
#include "core/debugger.h"
#include "core/lang_code.h"
#include "core/main_form_text.h"
#include "core/tiedostonkasittely.h"
#include "main/main_form_code.h"
#include "platform/delphi.h"
#include "platform/interaction.h"
#include "platform/printer.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QScopeGuard>

namespace {

// Column limits of a list line: the name part fills 53 characters, the genre ends at column 80 and
// the ID field is 10 wide.
constexpr int kNimiLoppuu = 53;
constexpr int kLuokitusLoppuu = 80;
constexpr int kTunnusLeveys = 10;
constexpr int kVasen = 30;
constexpr int kRivivali = 50;
constexpr int kEnsimmainenRivi = 140; // added to y, which is 50 for the first line
constexpr int kAlaviiteRajaa = 55;
constexpr int kOtsikonLeveys = 81;

TListanTekstit listan_tekstit()
{
    // Cleared first so that placeholders set for another text cannot leak into the header.
    kieli.tyhjenna_muuttujat();
    kieli.lisaa_muuttuja(QStringLiteral("%date%"), qlt::formatShortDate(QDate::currentDate()));
    kieli.lisaa_muuttuja(QStringLiteral("%database%"), QFileInfo(tietokanta_tiedosto).fileName());
    return {kieli.hae_muuttujin(QStringLiteral("PrintMovieList.ListHeader1")),
            kieli.hae(QStringLiteral("PrintMovieList.ListHeader2")),
            kieli.hae(QStringLiteral("PrintMovieList.Footer1")),
            kieli.hae(QStringLiteral("PrintMovieList.Footer2"))};
}

void piirra_sivu(QPainter &p, const TTulosteSivu &sivu, const QFont &fontti, qlt::PrinterDpi dpi)
{
    p.save();
    // Positions are in 300-dpi units, so the painter is scaled to the device, by 2 at 600 dpi. A
    // text's y is its top while drawText takes the baseline, hence the ascent is added.
    p.scale(double(dpi.x) / kTulosteDpi, double(dpi.y) / kTulosteDpi);
    p.setFont(fontti);
    p.setPen(Qt::black);
    p.setBackgroundMode(Qt::TransparentMode);
    const double nousu = QFontMetricsF(fontti).ascent();
    for (const TTulosteTeksti &t : sivu)
        p.drawText(QPointF(t.x, t.y + nousu), t.teksti);
    p.restore();
}

void tulostusvirhe(qlt::PageSink &sink)
{
    // The job is aborted before the message so that it does not stay open.
    sink.abort();
    qlt::errorBox(kieli.hae(QStringLiteral("Error.PrintFailed")));
}

} // namespace

QFont listafontti()
{
    QFont font(qlt::printFontFamily(QStringLiteral("Courier New")));
    font.setBold(true);
    font.setStyleHint(QFont::TypeWriter);
    // Sized in 300-dpi pixels: 9 × 300 / 72 = 37.5, rounded to 38; piirra_sivu's scaling maps it
    // to the device.
    font.setPixelSize(qRound(kTulostePisteet * kTulosteDpi / 72.0));
    return font;
}

QString listarivi(const TKortti &kortti)
{
    // The ID and a blank are padded with dots to 10 characters and the tenth is forced to a blank:
    // "A12" becomes "A12 ..... ".
    QString tunnus = kortti.kasetilla + u' ';
    while (tunnus.size() < kTunnusLeveys)
        tunnus += u'.';
    tunnus[kTunnusLeveys - 1] = u' ';

    QString rivi = tunnus + kortti.nimi;
    if (!kortti.kesto.isEmpty())
        rivi += QStringLiteral(", ") + tunnit2min(kortti.kesto).remove(u' ');
    if (!kortti.formaatti.isEmpty())
        rivi += QStringLiteral(", (") + kortti.formaatti + u')';
    rivi = rivi.leftJustified(kNimiLoppuu, u' ', true) + QStringLiteral("  ") + kortti.luokitus;
    // Padding to 80 does not cut, so a genre over 25 characters pushes the audio track to the
    // right.
    return rivi.leftJustified(kLuokitusLoppuu, u' ') + kortti.aani;
}

QString listarivi(int kortti)
{
    return listarivi(korttilista[kortti]);
}

// "Abcdef" in 4 columns gives "Abc…". A text that fits comes back unchanged, and a width of 0 or
// less empties any longer text.
QString sovita_sarakkeisiin(const QString &teksti, int sarakkeita)
{
    if (teksti.size() <= sarakkeita)
        return teksti;
    if (sarakkeita <= 0)
        return {};
    return teksti.left(sarakkeita - 1) + QChar(0x2026);
}

QString tulosterivi(const TKortti &kortti, int sarakkeita)
{
    // The ID, the name, its runtime and format, and the two blanks after
    // them: the columns up to the genre, which the list line already cuts.
    TKortti alku;
    // No genre or audio is copied, so the first 55 columns of listarivi hold exactly the ID, the
    // name part and two blanks.
    alku.kasetilla = kortti.kasetilla;
    alku.nimi = kortti.nimi;
    alku.kesto = kortti.kesto;
    alku.formaatti = kortti.formaatti;
    // The genre is cut to 24 columns plus "…" and padded to 25, which keeps a blank before the
    // audio. The audio gets the columns past 80, and the whole line is cut once more.
    const QString rivi = listarivi(alku).left(kNimiLoppuu + 2)
                         + sovita_sarakkeisiin(kortti.luokitus, kLuokitusLoppuu - kNimiLoppuu - 3)
                               .leftJustified(kLuokitusLoppuu - kNimiLoppuu - 2, u' ')
                         + sovita_sarakkeisiin(kortti.aani, sarakkeita - kLuokitusLoppuu);
    return sovita_sarakkeisiin(rivi, sarakkeita);
}

int listan_sarakkeet(int leveys, int dpiX)
{
    // Without a usable dpi there is no limit. Otherwise the width is turned into 300-dpi units
    // less the margin and divided by one monospaced character: 2400 pixels at 600 dpi give 1170
    // units, which at, say, 23 units a character make 50 columns.
    if (dpiX <= 0)
        return std::numeric_limits<int>::max();
    const double merkki = QFontMetricsF(listafontti()).horizontalAdvance(u'M');
    const double tila = double(leveys) * kTulosteDpi / dpiX - kVasen;
    return std::max(0, int(tila / merkki));
}

std::vector<TTulosteSivu> sivuta_lista(const QStringList &rivit, const TListanTekstit &tekstit, int sarakkeita)
{
    // The list starts with one page, so an empty list still gets a page with just the footer at y
    // 240 and 290. n counts the current page's lines: the 61st line opens page 2 at y 50 + 140 =
    // 190, and the footer follows at 290 and 340.
    std::vector<TTulosteSivu> sivut(1);
    int n = 0;
    int y = 0;
    for (const QString &rivi : rivit) {
        ++n;
        if (n > kRivejaSivulla) {
            sivut.emplace_back();
            n = 1;
            y = 0;
        }
        y += kRivivali;
        if (n == 1) {
            const QString otsikko = tekstit.otsikko1.leftJustified(kOtsikonLeveys, u' ') + QStringLiteral("Sivu ")
                                    + QString::number(sivut.size());
            sivut.back().push_back({kVasen, 10, sovita_sarakkeisiin(otsikko, sarakkeita)});
            sivut.back().push_back({kVasen, 100, sovita_sarakkeisiin(tekstit.otsikko2, sarakkeita)});
        }
        sivut.back().push_back({kVasen, y + kEnsimmainenRivi, sovita_sarakkeisiin(rivi, sarakkeita)});
    }
    if (n < kAlaviiteRajaa) {
        sivut.back().push_back({kVasen, y + kEnsimmainenRivi + 100, sovita_sarakkeisiin(tekstit.alaviite1, sarakkeita)});
        sivut.back().push_back({kVasen, y + kEnsimmainenRivi + 150, sovita_sarakkeisiin(tekstit.alaviite2, sarakkeita)});
    }
    return sivut;
}

TTilastot laske_tilastot(const TOmaList &lista)
{
    TTilastot t;
    // Slot 0 is neither counted nor read; each bool adds 0 or 1.
    t.kortit = int(lista.count()) - 1;
    for (qsizetype i = 1; i < lista.count(); ++i) {
        const TKortti &k = lista[i];
        const bool kansi = !k.kansikuva.isEmpty();
        const bool imdb = !k.imdb_koodi.isEmpty();
        const bool url = !k.kansi_url.isEmpty();
        t.kannet += kansi;
        t.imdb_kortit += imdb;
        t.kansi_url += url;
        t.odottaa_kantta += k.hae_kansi && imdb;
        t.voisi_saada_kannen += (url || imdb) && !kansi;
    }
    return t;
}

void tulosta_lista()
{
    qlt::Printer &tulostin = qlt::printer();
    if (!tulostin.present()) {
        qlt::errorBox(kieli.hae(QStringLiteral("Error.PrinterNotFound")));
        return;
    }
    const std::unique_ptr<qlt::PageSink> sink = tulostin.pageSink();
    if (!sink->begin(kieli.hae(QStringLiteral("PrintMovieList.Printer.Caption")), qlt::PageOrientation::Portrait)) {
        tulostusvirhe(*sink);
        return;
    }
    // The painter's device is the printable area of the page.
    const int sarakkeita = listan_sarakkeet(sink->painter().device()->width(), sink->dpi().x);
    QStringList rivit;
    for (qsizetype i = 1; i < korttilista.count(); ++i)
        rivit << tulosterivi(korttilista[i], sarakkeita);
    const std::vector<TTulosteSivu> sivut = sivuta_lista(rivit, listan_tekstit(), sarakkeita);
    const QFont fontti = listafontti();
    // begin provides the first page, so newPage is called only before later ones. A failed begin
    // or newPage aborts the job, while a failed end only reports.
    for (size_t i = 0; i < sivut.size(); ++i) {
        if (i > 0) {
            // The windows repaint while the pages go out.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            if (!sink->newPage()) {
                tulostusvirhe(*sink);
                return;
            }
        }
        piirra_sivu(sink->painter(), sivut[i], fontti, sink->dpi());
    }
    if (!sink->end())
        qlt::errorBox(kieli.hae(QStringLiteral("Error.PrintFailed")));
}

void tallenna_lista_tekstina()
{
    qlt::FileDialogRequest pyynto;
    pyynto.filter = QStringLiteral("Textfile (*.txt)");
    pyynto.defaultSuffix = QStringLiteral("txt");
    // An existing file gets its own error below, not an overwrite question.
    pyynto.confirmOverwrite = false;
    const std::optional<QString> nimi = qlt::ui().saveFileName(pyynto);
    // A cancelled dialog or an empty name returns without a message.
    if (!nimi || nimi->isEmpty())
        return;
    if (QFileInfo::exists(*nimi)) {
        qlt::errorBox(kieli.hae(QStringLiteral("Error.FileExistsAbort")));
        return;
    }
    kirjoita_lista_tiedostoon(*nimi);
}

void printterin_asetukset()
{
    if (Main_form)
        Main_form->himmenna_tausta(40);
    // Restores the background dimmed by 40 on every way out, the missing-printer message included.
    const auto palauta = qScopeGuard([] {
        if (Main_form)
            Main_form->palauta_tausta();
    });
    qlt::Printer &tulostin = qlt::printer();
    if (tulostin.present()) {
        // The menu item's caption, without its accelerator and trailing dots.
        QString otsikko = kieli.hae(QStringLiteral("Menu.Print.PrinterSettings"));
        // For example, "&Setup..." becomes "Setup".
        otsikko.remove(u'&');
        while (otsikko.endsWith(u'.'))
            otsikko.chop(1);
        tulostin.setup(Main_form, otsikko.trimmed());
    } else {
        qlt::errorBox(kieli.hae(QStringLiteral("Error.PrinterNotFound")));
    }
}

void nayta_tilastot()
{
    // Each non-empty cover address goes to the debug output first.
    for (qsizetype i = 1; i < korttilista.count(); ++i) {
        if (!korttilista[i].kansi_url.isEmpty())
            debuggaa(korttilista[i].kansi_url);
    }
    const TTilastot t = laske_tilastot(korttilista);
    kieli.tyhjenna_muuttujat();
    kieli.lisaa_muuttuja(QStringLiteral("%version%"), korttilista.tiedoston_versio);
    kieli.lisaa_muuttuja(QStringLiteral("%cards%"), QString::number(t.kortit));
    kieli.lisaa_muuttuja(QStringLiteral("%covers%"), QString::number(t.kannet));
    kieli.lisaa_muuttuja(QStringLiteral("%imdbcards%"), QString::number(t.imdb_kortit));
    kieli.lisaa_muuttuja(QStringLiteral("%cardswithcoverurl%"), QString::number(t.kansi_url));
    kieli.lisaa_muuttuja(QStringLiteral("%cardswaitcoverget%"), QString::number(t.odottaa_kantta));
    kieli.lisaa_muuttuja(QStringLiteral("%CardsCouldGetCover%"), QString::number(t.voisi_saada_kannen));
    qlt::informationBox(kieli.hae_muuttujin(QStringLiteral("DatabaseInfo")));
}
