/*
 * Builds the tape label window: two tabs with the same checkable list of tape IDs, one printing
 * side labels in a column on portrait sheets and one printing top labels in a 3 by 4 grid on
 * landscape pages. Each label is laid out by the layout functions, drawn over a template into an
 * image at 600 dpi and sent to the printer, scaled to the resolution in the settings. A print or
 * preview run disables the window and sets m_ajossa, which blocks closing. A Palautus object
 * undoes that on every exit. m_vaihtaa_sivua stops per-item title updates while many check states
 * change at once. Switching tabs copies the checks from the list that was shown.
 */
#include "tapes/tarrat_form_code.h"

#include "core/asetukset_form_code.h"
#include "core/database_code.h"
#include "core/debugger.h"
#include "core/lang_code.h"
#include "core/main_form_text.h"
#include "core/tiedostonkasittely.h"
#include "platform/delphi.h"
#include "platform/interaction.h"
#include "platform/io_error.h"
#include "platform/printer.h"
#include "platform/program_home.h"
#include "platform/stored_path.h"
#include "tapes/tarra_fontit.h"
#include "main/sorttaus.h"
#include "tapes/tarrat_preview_code.h"
#include "platform/enter_button.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>

namespace {

// Twelve top labels fill one page, which matches the 3 columns by 4 rows that
// tulosta_paallystarrat places before it starts a new page.
constexpr int kPaallystarrojaArkilla = 12;
// Equals 3378 × 450, the pixel area of one side label, and feeds the memory estimate in the title.
constexpr qint64 kSivutarranPikselit = 1520100;
// Pixel count per top label used only for the memory estimate in the title.
constexpr qint64 kPaallystarranPikselit = 1836180;

// eventFilter compares m_vihjeen_vari with these exact colours to decide whether the hint is
// highlighted.
const QColor kVihje(0xDD, 0xDD, 0xDD);
const QColor kVihjeKorostettu(0xEE, 0xEE, 0xEE);

// Folder names are resolved under the program home by qlt::homePath.
const QString kSivupohjat = QStringLiteral("labels/side");
const QString kPaallyspohjat = QStringLiteral("labels/top");

// Estimates whole megabytes with integer division at every step. For example, 10 side labels at 24
// bits give 10 × 1520100 × 24 / 8 = 45,603,000 bytes, then 44534 KB, then 43 MB. The bit depth
// comes from print_16bit, while tarran_muoto reads print_24bit.
qint64 muisti_mt(qint64 tarroja, qint64 pikselit)
{
    const qint64 bitit = asetukset_form().print_16bit.value() ? 16 : 24;
    return tarroja * pikselit * bitit / 8 / 1024 / 1024;
}

// Ceiling division that gives 0 for no labels. For example, 15 labels at 14 per sheet give (15 +
// 13) / 14 = 2 sheets. arkilla must be positive, which tarroja_arkilla ensures.
int arkkeja(int tarroja, int arkilla)
{
    return tarroja == 0 ? 0 : (tarroja + arkilla - 1) / arkilla;
}

// The full path of a template, or nothing for a name that is not a plain
// file name of the folder (letter case ignored).
std::optional<QString> pohjan_polku(const QString &kansio, const QString &nimi)
{
    // Names with a path separator are refused before resolving, so a name can only pick a file
    // directly in the template folder.
    if (nimi.isEmpty() || nimi.contains(u'/') || nimi.contains(u'\\'))
        return std::nullopt;
    const auto polku = qlt::resolveStoredPath(qlt::homePath(kansio), nimi);
    // A name that resolves but is a folder or does not exist also gives nothing, so callers only
    // ever get an existing file.
    if (!polku || !QFileInfo(*polku).isFile())
        return std::nullopt;
    return polku;
}

// The run's state of the window is given back whatever happens.
class Palautus {
public:
    // The function runs in the destructor, so it also runs when an exception such as an IoError
    // from loading a template or from the printer unwinds the run. Copying is deleted so it runs
    // exactly once.
    explicit Palautus(std::function<void()> palauta) : m_palauta(std::move(palauta)) {}
    ~Palautus() { m_palauta(); }
    Palautus(const Palautus &) = delete;
    Palautus &operator=(const Palautus &) = delete;

private:
    std::function<void()> m_palauta;
};

// A window disabled for a run loses its focus: enabled again, it gives the
// keyboard back to the control that had it.
void ota_kayttoon(QWidget *ikkuna, const QPointer<QWidget> &fokus)
{
    // The saved focus widget is used only if QPointer still holds it, it is in this window, and it
    // can take focus now. Otherwise focus is left to Qt.
    ikkuna->setEnabled(true);
    if (fokus && fokus->window() == ikkuna && fokus->isVisible() && fokus->isEnabled())
        fokus->setFocus(Qt::OtherFocusReason);
}

// The ID colour panel shows that it has the keyboard with a thick frame in
// the highlight colour, seen on black and on white.
void nayta_fokus(QFrame *paneeli, bool fokus)
{
    // A Box frame is painted in the WindowText colour. Losing focus takes the colour from the
    // application palette for this widget rather than from the widget's own palette, which still
    // holds the highlight.
    QPalette p = paneeli->palette();
    p.setColor(QPalette::WindowText, fokus ? p.color(QPalette::Highlight) : QApplication::palette(paneeli).color(QPalette::WindowText));
    paneeli->setPalette(p);
    paneeli->setLineWidth(fokus ? 3 : 1);
}

void odotuskursori()
{
    // Override cursors stack in Qt, so every call here must be matched by one normaali_kursori.
    // The runs pair them inside their Palautus.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void normaali_kursori()
{
    QApplication::restoreOverrideCursor();
}

// Buttons are placed at fixed pixel geometry. The object name is set so the button can be found by
// name.
QPushButton *nappi(QWidget *isanta, const char *nimi, int x, int y, int w, int h = 28)
{
    auto *b = new QPushButton(isanta);
    b->setObjectName(QString::fromLatin1(nimi));
    b->setGeometry(x, y, w, h);
    qlt::clickOnEnterWhenFocused(b);
    return b;
}

QListWidget *tarkistuslista(QWidget *isanta, const char *nimi)
{
    // Items get their checkboxes when they are added. Here only single selection is set, which the
    // top tab uses for its preview of the current tape.
    auto *l = new QListWidget(isanta);
    l->setObjectName(QString::fromLatin1(nimi));
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    return l;
}

} // namespace

QImage::Format tarran_muoto()
{
    // 24-bit colour is kept in 32-bit pixels, which Qt paints on directly;
    // three-byte pixels would be converted for every span painted.
    return asetukset_form().print_24bit.value() ? QImage::Format_RGB32 : QImage::Format_RGB16;
}

// Slot k counts from 1. Both edges are computed from the running total at 600 dpi and converted
// separately, so neighbouring slots meet with no gap or overlap even when a height rounds down.
// For example, at dpiY 301, slot 1 spans 0–225 and slot 2 spans 225–451 (height 226). The 64-bit
// products keep 450 × k × dpi from overflowing.
QRect sivutarran_suorakulmio(int k, int dpiX, int dpiY)
{
    const int y0 = int(450LL * (k - 1) * dpiY / 600);
    const int y1 = int(450LL * k * dpiY / 600);
    return QRect(0, y0, int(3378LL * dpiX / 600), y1 - y0);
}

// Same edge-by-edge conversion for column c and row r, both counted from 0. For example, at dpiX
// 300, column 1 runs from x 909 to 1818 and is 909 pixels wide.
QRect paallystarran_suorakulmio(int c, int r, int dpiX, int dpiY)
{
    const int x0 = int(1818LL * c * dpiX / 600);
    const int x1 = int(1818LL * (c + 1) * dpiX / 600);
    const int y0 = int(1110LL * r * dpiY / 600);
    const int y1 = int(1110LL * (r + 1) * dpiY / 600);
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

void tarrojen_tulostus(const QString &id, int ylareuna, QImage &kohde, TTarra_ajo &ajo)
{
    // Lets the UI repaint between labels while the window is disabled.
    QCoreApplication::processEvents();
    // The font error is shown at most once per run because the flag lives in the run's TTarra_ajo.
    if (!lisaa_pystyfontti() && !ajo.fonttivirhe_naytetty) {
        ajo.fonttivirhe_naytetty = true;
        qlt::errorBox(QStringLiteral("Error while registering new font"));
    }

    // A fresh copy of the scaled template for each label, so texts of the previous tape never show
    // through.
    QImage tarra = ajo.pohja;
    QStringList nimet;
    // Index 0 of korttilista is skipped here as in every other loop over the cards in this file.
    for (qsizetype i = 1; i < korttilista.count(); ++i)
        if (korttilista[i].kasetilla == id)
            nimet << korttilista[i].nimi;
    // An ID with no cards is reported but still drawn, with an empty name list.
    if (nimet.isEmpty()) {
        qlt::warningBox(QStringLiteral("Kasettia ") + id + QStringLiteral(" ei löydy? (Ohjelmointi-virhe?)"));
        debuggaa_aina(QStringLiteral("Kasettia ") + id + QStringLiteral(" ei löydy (tarrojen_tulostus)"));
    }

    const TSivutarra asettelu = sivutarran_asettelu(id, nimet, ajo.id_vari, tarran_tekstin_leveys);
    if (asettelu.liikaa_elokuvia) {
        kieli.tyhjenna_muuttujat();
        kieli.lisaa_muuttuja(QStringLiteral("%tape%"), id);
        qlt::warningBox(kieli.hae_muuttujin(QStringLiteral("Labels.Errors.TooManyMovies")));
    }
    piirra_tekstit(tarra, QPoint(0, 0), asettelu.tekstit);
    if (asettelu.id_ei_mahdu) {
        kieli.tyhjenna_muuttujat();
        kieli.lisaa_muuttuja(QStringLiteral("%tape%"), id);
        qlt::warningBox(kieli.hae_muuttujin(QStringLiteral("Labels.Errors.IdDoesNotFit")));
    }

    // Taking the whole image avoids painting only when the label covers the destination exactly in
    // size and format. Otherwise it is painted at row ylareuna.
    if (ylareuna == 0 && kohde.size() == tarra.size() && kohde.format() == tarra.format()) {
        kohde = tarra; // the whole destination: the same pixels without drawing them again
    } else {
        QPainter p(&kohde);
        p.drawImage(QPoint(0, ylareuna), tarra);
    }
    debuggaa(QStringLiteral("Lisätty tarra: ") + id);
}

QRectF TTulostinKangas::laitteelle(const QRect &rect) const
{
    // Maps a rectangle given at the settings resolution to device units. For example, with 300 dpi
    // in the settings and a 600 dpi printer, (0, 225, 1689, 225) becomes (0, 450, 3378, 450).
    const qlt::PrinterDpi laite = m_sink.dpi();
    const qreal sx = qreal(laite.x) / m_dpiX;
    const qreal sy = qreal(laite.y) / m_dpiY;
    return QRectF(rect.x() * sx, rect.y() * sy, rect.width() * sx, rect.height() * sy);
}

void SiirraBitmap(const TTulostinKangas &canvas, const QRect &rect, const QImage &bitmap)
{
    debuggaa(QStringLiteral("Aloitetaan SiirraBitmap"));
    // Any std::exception is turned into a message and not passed on, so a failed label does not
    // stop the print loop.
    try {
        QPainter &p = canvas.sink().painter();
        const QRectF kohde = canvas.laitteelle(rect);
        // Alternative printing draws the image as it is and treats an inactive painter as an
        // error. The other path converts to 32-bit pixels first and reports a failed conversion or
        // inactive painter without throwing.
        if (asetukset_form().alternative_printing.value()) {
            if (!p.isActive())
                throw std::runtime_error("the printer takes no drawing");
            p.drawImage(kohde, bitmap);
        } else {
            // The picture as device-independent pixels, stretched by the device.
            const QImage dib = bitmap.convertToFormat(QImage::Format_RGB32);
            if (!p.isActive() || dib.isNull())
                qlt::ui().showMessage(QStringLiteral("VIRHE #19283_2: StretchDIBits Failed, try alternative printing method"));
            else
                p.drawImage(kohde, dib);
        }
    } catch (const std::exception &) {
        qlt::ui().showMessage(QStringLiteral("ERROR #19284_2: try alternative printing method (ks. asetukset)!"));
    }
}

// Widgets are laid out at fixed pixel positions in a fixed-size dialog. Texts are set later by
// lataa_kielitiedot.
Ttarrat_form::Ttarrat_form(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("tarrat_form"));
    setFixedSize(720, 520);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setGeometry(6, 6, 708, 508);
    STarrat = new QWidget;
    STarrat->setObjectName(QStringLiteral("STarrat"));
    PTarrat = new QWidget;
    PTarrat->setObjectName(QStringLiteral("PTarrat"));
    PageControl->addTab(STarrat, QString());
    PageControl->addTab(PTarrat, QString());

    // Side labels.
    kasetit_gbox = new QGroupBox(STarrat);
    kasetit_gbox->setObjectName(QStringLiteral("kasetit_gbox"));
    kasetit_gbox->setGeometry(8, 8, 200, 440);
    Tulosta_kasetit_lista = tarkistuslista(kasetit_gbox, "Tulosta_kasetit_lista");
    Tulosta_kasetit_lista->setGeometry(8, 22, 184, 370);
    sel_all = nappi(kasetit_gbox, "sel_all", 8, 400, 88);
    sel_none = nappi(kasetit_gbox, "sel_none", 104, 400, 88);

    esikatselu_gbox = new QGroupBox(STarrat);
    esikatselu_gbox->setObjectName(QStringLiteral("esikatselu_gbox"));
    esikatselu_gbox->setGeometry(216, 8, 296, 440);
    Preview = new QLabel(esikatselu_gbox);
    Preview->setObjectName(QStringLiteral("Preview"));
    Preview->setGeometry(10, 24, 276, 276);
    Preview->setFrameShape(QFrame::Box);
    Preview->setCursor(Qt::PointingHandCursor);
    // Preview has no click signal, so double clicks reach iso_esikatselu through eventFilter.
    Preview->installEventFilter(this);
    iso_esikatselu_button = nappi(esikatselu_gbox, "iso_esikatselu_button", 10, 310, 40, 36);
    iso_esikatselu_button->setText(QStringLiteral("\u2922"));
    tyoskennellaan_label = new QLabel(esikatselu_gbox);
    tyoskennellaan_label->setObjectName(QStringLiteral("tyoskennellaan_label"));
    tyoskennellaan_label->setGeometry(60, 310, 226, 20);
    tyoskennellaan_label->hide();
    ProgressBar1 = new QProgressBar(esikatselu_gbox);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(60, 332, 226, 14);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setValue(0);

    const int ox = 522, ow = 170;
    Tulosta = nappi(STarrat, "Tulosta", ox, 14, ow);
    esikatsele_button = nappi(STarrat, "esikatsele_button", ox, 48, ow);
    starra_fn = new QComboBox(STarrat);
    starra_fn->setObjectName(QStringLiteral("starra_fn"));
    starra_fn->setGeometry(ox, 100, ow, 26);
    tarra_prev = new QLabel(STarrat);
    tarra_prev->setObjectName(QStringLiteral("tarra_prev"));
    tarra_prev->setGeometry(ox, 132, ow, 23);
    tarra_prev->setScaledContents(true);
    tarra_prev->setCursor(Qt::PointingHandCursor);
    // A click on the template strip cycles to the next side template through eventFilter.
    tarra_prev->installEventFilter(this);
    kasnum_col_label = new QLabel(STarrat);
    kasnum_col_label->setObjectName(QStringLiteral("kasnum_col_label"));
    kasnum_col_label->setGeometry(ox, 170, ow - 34, 24);
    kasetin_numeron_vari = new QFrame(STarrat);
    kasetin_numeron_vari->setObjectName(QStringLiteral("kasetin_numeron_vari"));
    kasetin_numeron_vari->setGeometry(ox + ow - 28, 170, 28, 24);
    kasetin_numeron_vari->setFrameShape(QFrame::Box);
    kasetin_numeron_vari->setAutoFillBackground(true);
    kasetin_numeron_vari->setCursor(Qt::PointingHandCursor);
    // A stop of the Tab order after the template: Space or Enter toggles it.
    kasetin_numeron_vari->setFocusPolicy(Qt::StrongFocus);
    kasetin_numeron_vari->installEventFilter(this);
    asetukset_button = nappi(STarrat, "asetukset_button", ox, 380, ow);
    sulje_button = nappi(STarrat, "sulje_button", ox, 414, ow);

    // Top labels.
    tapes_gbox = new QGroupBox(PTarrat);
    tapes_gbox->setObjectName(QStringLiteral("tapes_gbox"));
    tapes_gbox->setGeometry(8, 8, 200, 440);
    ptarra_lista = tarkistuslista(tapes_gbox, "ptarra_lista");
    ptarra_lista->setGeometry(8, 22, 184, 370);
    sel_all_plista = nappi(tapes_gbox, "sel_all_plista", 8, 400, 88);
    sel_none_plista = nappi(tapes_gbox, "sel_none_plista", 104, 400, 88);

    asetukset_gbox = new QGroupBox(PTarrat);
    asetukset_gbox->setObjectName(QStringLiteral("asetukset_gbox"));
    asetukset_gbox->setGeometry(216, 8, 296, 104);
    keskita_teksti = new QCheckBox(asetukset_gbox);
    keskita_teksti->setObjectName(QStringLiteral("keskita_teksti"));
    keskita_teksti->setGeometry(10, 22, 280, 24);
    lisaa_nopeus = new QCheckBox(asetukset_gbox);
    lisaa_nopeus->setObjectName(QStringLiteral("lisaa_nopeus"));
    lisaa_nopeus->setGeometry(10, 48, 280, 24);
    add_alkupNimi = new QCheckBox(asetukset_gbox);
    add_alkupNimi->setObjectName(QStringLiteral("add_alkupNimi"));
    add_alkupNimi->setGeometry(10, 74, 280, 24);

    Label3 = new QLabel(PTarrat);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(216, 122, 90, 26);
    Label3->setText(QStringLiteral("Template:"));
    PTarra_fn = new QComboBox(PTarrat);
    PTarra_fn->setObjectName(QStringLiteral("PTarra_fn"));
    PTarra_fn->setGeometry(310, 122, 202, 26);
    // The filter swallows printable keys typed into the top template box.
    PTarra_fn->installEventFilter(this);

    preview_gbox = new QGroupBox(PTarrat);
    preview_gbox->setObjectName(QStringLiteral("preview_gbox"));
    preview_gbox->setGeometry(216, 156, 296, 220);
    PTarra_prew_panel = new QFrame(preview_gbox);
    PTarra_prew_panel->setObjectName(QStringLiteral("PTarra_prew_panel"));
    PTarra_prew_panel->setGeometry(10, 22, 276, 172);
    PTarra_prew_panel->setAutoFillBackground(true);
    QPalette valkoinen = PTarra_prew_panel->palette();
    valkoinen.setColor(QPalette::Window, Qt::white);
    PTarra_prew_panel->setPalette(valkoinen);
    ptarra_preview = new QLabel(PTarra_prew_panel);
    ptarra_preview->setObjectName(QStringLiteral("ptarra_preview"));
    ptarra_preview->setGeometry(2, 2, 272, 166);
    ptarra_preview->setScaledContents(true);
    preview_vihje = new QFrame(preview_gbox);
    preview_vihje->setObjectName(QStringLiteral("preview_vihje"));
    preview_vihje->setGeometry(10, 196, 276, 20);
    preview_vihje->setAutoFillBackground(true);
    preview_vihje_label = new QLabel(preview_vihje);
    preview_vihje_label->setObjectName(QStringLiteral("preview_vihje_label"));
    preview_vihje_label->setGeometry(4, 0, 268, 20);
    preview_vihje_label->setWordWrap(true);
    // Sets m_vihjeen_vari as well as the panel colour; the hover logic in eventFilter compares
    // against that field.
    aseta_vihjeen_vari(kVihje);
    memory_vihje_label = new QLabel(PTarrat);
    memory_vihje_label->setObjectName(QStringLiteral("memory_vihje_label"));
    memory_vihje_label->setGeometry(216, 384, 296, 60);
    memory_vihje_label->setWordWrap(true);
    memory_vihje_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    tulosta_ptarrat_button = nappi(PTarrat, "tulosta_ptarrat_button", ox, 14, ow);
    PT_Progressbar = new QProgressBar(PTarrat);
    PT_Progressbar->setObjectName(QStringLiteral("PT_Progressbar"));
    PT_Progressbar->setGeometry(ox, 50, ow, 14);
    PT_Progressbar->setTextVisible(false);
    PT_Progressbar->setValue(0);
    tee_ptarra_progress = new QProgressBar(PTarrat);
    tee_ptarra_progress->setObjectName(QStringLiteral("tee_ptarra_progress"));
    tee_ptarra_progress->setGeometry(ox, 68, ow, 8);
    tee_ptarra_progress->setTextVisible(false);
    tee_ptarra_progress->setValue(0);
    asetukset_button2 = nappi(PTarrat, "asetukset_button2", ox, 380, ow);
    psulje_button = nappi(PTarrat, "psulje_button", ox, 414, ow);

    // The hint loses its highlight when the mouse moves elsewhere on the page.
    for (QWidget *w : {static_cast<QWidget *>(PTarrat), static_cast<QWidget *>(preview_gbox),
                       static_cast<QWidget *>(PTarra_prew_panel), static_cast<QWidget *>(tapes_gbox),
                       static_cast<QWidget *>(ptarra_lista->viewport()), static_cast<QWidget *>(asetukset_gbox),
                       static_cast<QWidget *>(ptarra_preview)}) {
        // Mouse tracking makes these widgets send moves without a button held, so eventFilter can
        // turn the hint back to normal when the pointer leaves the preview.
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }

    // Every button handler runs inside qlt::guarded, like the other signal handlers below.
    auto kytke = [this](QPushButton *b, void (Ttarrat_form::*toiminto)()) {
        connect(b, &QPushButton::clicked, this, [this, toiminto] { qlt::guarded([this, toiminto] { (this->*toiminto)(); }); });
    };
    kytke(sel_all, &Ttarrat_form::sel_allClick);
    kytke(sel_none, &Ttarrat_form::sel_noneClick);
    kytke(sel_all_plista, &Ttarrat_form::sel_all_plistaClick);
    kytke(sel_none_plista, &Ttarrat_form::sel_none_plistaClick);
    kytke(Tulosta, &Ttarrat_form::tulosta_sivutarrat);
    kytke(esikatsele_button, &Ttarrat_form::esikatsele_buttonClick);
    kytke(iso_esikatselu_button, &Ttarrat_form::iso_esikatselu);
    kytke(asetukset_button, &Ttarrat_form::asetukset_buttonClick);
    kytke(asetukset_button2, &Ttarrat_form::asetukset_buttonClick);
    kytke(sulje_button, &Ttarrat_form::sulje_buttonClick);
    kytke(psulje_button, &Ttarrat_form::sulje_buttonClick);
    kytke(tulosta_ptarrat_button, &Ttarrat_form::tulosta_paallystarrat);
    // While m_vaihtaa_sivua is set, bulk check changes and the copy between tabs do not rebuild
    // the title once per item.
    connect(Tulosta_kasetit_lista, &QListWidget::itemChanged, this, [this] {
        if (!m_vaihtaa_sivua)
            qlt::guarded([this] { paivita_otsikko(); });
    });
    connect(ptarra_lista, &QListWidget::itemChanged, this, [this] {
        if (!m_vaihtaa_sivua)
            qlt::guarded([this] { paivita_otsikko(); });
    });
    // Clicking an item without changing its check also refreshes the title.
    connect(ptarra_lista, &QListWidget::itemClicked, this, [this] { qlt::guarded([this] { paivita_otsikko(); }); });
    connect(ptarra_lista, &QListWidget::itemDoubleClicked, this, [this] { qlt::guarded([this] { esikatsele_paallystarra(); }); });
    ptarra_lista->installEventFilter(this);
    connect(starra_fn, &QComboBox::activated, this, [this] { qlt::guarded([this] { starra_fnChange(); }); });
    connect(PTarra_fn, &QComboBox::activated, this, [this] { qlt::guarded([this] { PTarra_fnChange(); }); });
    // uusi is the new tab index; m_sivu keeps the previous one for PageControlChanging.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int uusi) {
        // The page has changed whatever fails below, so the next switch
        // carries the checks from the right list.
        const int vanha = std::exchange(m_sivu, uusi);
        qlt::guarded([this, vanha] { PageControlChanging(vanha); });
        qlt::guarded([this] { PageControlChange(); });
    });

    // FormCreate.
    tee_kasettilista();
    hae_pohjat();
    PageControl->setCurrentWidget(STarrat);
    // A template that cannot be loaded is reported; the window opens anyway.
    qlt::guarded([this] { starra_fnChange(); });
    // def_kas_num_color 1 means a black ID. Any other value starts with white.
    aseta_id_vari(asetukset_form().asetukset.def_kas_num_color == 1 ? Qt::black : Qt::white);
    const TAsetukset &a = asetukset_form().asetukset;
    keskita_teksti->setChecked(a.ptarra_keskita);
    lisaa_nopeus->setChecked(a.ptarra_lisaa_nopeus);
    add_alkupNimi->setChecked(a.ptarra_add_alkupNimi);
    lataa_kielitiedot();
}

Ttarrat_form::~Ttarrat_form() = default;

// Both tabs share most captions, so each string is fetched once and set on the pair of widgets.
void Ttarrat_form::lataa_kielitiedot()
{
    setWindowTitle(kieli.hae(QStringLiteral("Labels.Caption")));
    const QString tulosta = kieli.hae(QStringLiteral("Labels.Buttons.Print"));
    Tulosta->setText(tulosta);
    tulosta_ptarrat_button->setText(tulosta);
    const QString asetukset = kieli.hae(QStringLiteral("Labels.Buttons.Preferences"));
    asetukset_button->setText(asetukset);
    asetukset_button2->setText(asetukset);
    esikatsele_button->setText(kieli.hae(QStringLiteral("Labels.Buttons.Preview")));
    const QString sulje = kieli.hae(QStringLiteral("Labels.Buttons.Close"));
    sulje_button->setText(sulje);
    psulje_button->setText(sulje);
    const QString kaikki = kieli.hae(QStringLiteral("Labels.Buttons.SelAll"));
    sel_all->setText(kaikki);
    sel_all_plista->setText(kaikki);
    const QString ei_mitaan = kieli.hae(QStringLiteral("Labels.Buttons.SelNone"));
    sel_none->setText(ei_mitaan);
    sel_none_plista->setText(ei_mitaan);
    const QString kasetit = kieli.hae(QStringLiteral("Labels.TapesBox.Caption"));
    kasetit_gbox->setTitle(kasetit);
    tapes_gbox->setTitle(kasetit);
    const QString esikatselu = kieli.hae(QStringLiteral("Labels.PreviewBox.Caption"));
    esikatselu_gbox->setTitle(esikatselu);
    preview_gbox->setTitle(esikatselu);
    kasnum_col_label->setText(kieli.hae(QStringLiteral("Labels.IdColLabel")));
    PageControl->setTabText(0, kieli.hae(QStringLiteral("Labels.TabControl.SideLabels")));
    PageControl->setTabText(1, kieli.hae(QStringLiteral("Labels.TabControl.TopLabels")));
    tyoskennellaan_label->setText(kieli.hae(QStringLiteral("Labels.Working")));
    preview_vihje_label->setText(kieli.hae(QStringLiteral("Labels.TopPreviewHint")));
    memory_vihje_label->setText(kieli.hae(QStringLiteral("Labels.MemoryUsageHint")));
    asetukset_gbox->setTitle(kieli.hae(QStringLiteral("Labels.SettingsBox.Caption")));
    keskita_teksti->setText(kieli.hae(QStringLiteral("Labels.CenterText")));
    lisaa_nopeus->setText(kieli.hae(QStringLiteral("Labels.AddFormat")));
    add_alkupNimi->setText(kieli.hae(QStringLiteral("Labels.AddOrigName")));
    // Must come last: the hint heights depend on the texts just set.
    sovita_vihjeet();
}

void Ttarrat_form::sovita_vihjeet()
{
    // The preview hint takes as many lines as its text needs; the preview box
    // and the memory hint below it make room.
    const int rivit = std::max(20, preview_vihje_label->heightForWidth(preview_vihje_label->width()));
    preview_vihje_label->resize(preview_vihje_label->width(), rivit);
    preview_vihje->resize(preview_vihje->width(), rivit);
    preview_gbox->resize(preview_gbox->width(), preview_vihje->y() + rivit + 4);
    // The memory hint moves to 9 pixels below the grown preview box.
    const int muisti_y = preview_gbox->geometry().bottom() + 9;
    const int muisti = std::max(60, memory_vihje_label->heightForWidth(memory_vihje_label->width()));
    memory_vihje_label->setGeometry(memory_vihje_label->x(), muisti_y, memory_vihje_label->width(), muisti);
}

// Both lists get identical items in the same order, one per distinct tape ID. The duplicate check
// only looks at the side list, which is enough because both are filled together.
void Ttarrat_form::tee_kasettilista()
{
    Tulosta_kasetit_lista->clear();
    ptarra_lista->clear();
    const QString etuliite = kieli.hae(QStringLiteral("Labels.Tape")) + QLatin1Char(' ');
    for (qsizetype i = 1; i < korttilista.count(); ++i) {
        const TKortti &k = korttilista[i];
        const QString kohde = etuliite + k.kasetilla;
        // Cards with no tape, tapes already listed and cards for which sisaltaa("DVD", formaatti)
        // holds get no entry.
        if (k.kasetilla.isEmpty() || kasetti_listassa(kohde) || sisaltaa(QStringLiteral("DVD"), k.formaatti))
            continue;
        for (QListWidget *lista : {Tulosta_kasetit_lista, ptarra_lista}) {
            auto *item = new QListWidgetItem(kohde);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            lista->addItem(item);
        }
    }
    if (Tulosta_kasetit_lista->count() == 0)
        qlt::errorBox(kieli.hae(QStringLiteral("Labels.Errors.NoIDs")));
}

// Linear scan over the side list by full item text, prefix included.
bool Ttarrat_form::kasetti_listassa(const QString &teksti) const
{
    for (int i = 0; i < Tulosta_kasetit_lista->count(); ++i)
        if (Tulosta_kasetit_lista->item(i)->text() == teksti)
            return true;
    return false;
}

int Ttarrat_form::laske_valitut(const QListWidget *lista)
{
    int n = 0;
    for (int i = 0; i < lista->count(); ++i)
        if (lista->item(i)->checkState() == Qt::Checked)
            ++n;
    return n;
}

// Item text without the current language's prefix is returned as it is.
QString Ttarrat_form::kasetin_id(const QString &kohde) const
{
    const QString etuliite = kieli.hae(QStringLiteral("Labels.Tape")) + QLatin1Char(' ');
    return kohde.startsWith(etuliite) ? kohde.mid(etuliite.size()) : kohde;
}

QStringList Ttarrat_form::valitut_idt(const QListWidget *lista) const
{
    QStringList idt;
    for (int i = 0; i < lista->count(); ++i)
        if (lista->item(i)->checkState() == Qt::Checked)
            idt << kasetin_id(lista->item(i)->text());
    return idt;
}

int Ttarrat_form::tarroja_arkilla() const
{
    // Falls back to 14 when the setting is not a number and never returns less than 1. For
    // example, "0" gives 1, so arkkeja never divides by zero.
    return std::max(1, qlt::strToIntDef(asetukset_form().Tarroja.value(), 14));
}

void Ttarrat_form::hae_pohjat()
{
    // kansio refers to the file-scope folder constants, which outlive this loop.
    const struct {
        QComboBox *combo;
        const QString &kansio;
        QString tallennettu;
    } pohjat[] = {
        {PTarra_fn, kPaallyspohjat, asetukset_form().asetukset.ptarra_fn},
        {starra_fn, kSivupohjat, asetukset_form().asetukset.starra_fn},
    };
    for (const auto &p : pohjat) {
        p.combo->clear();
        QDir kansio(qlt::homePath(p.kansio));
        // Hidden and system files are included; names are sorted without regard to case and shown
        // in lower case.
        const QStringList tiedostot =
            kansio.entryList({QStringLiteral("*.bmp")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
        for (const QString &t : tiedostot)
            p.combo->addItem(pienet_kirjaimet(t));
        // An empty folder is reported and the other combo box is still filled.
        if (p.combo->count() == 0) {
            qlt::errorBox(QStringLiteral("Error: Program is missing files (labels)"));
            continue;
        }
        int valinta = 0;
        // The saved name is chosen only if it still resolves to a file. The last case-insensitive
        // match wins; otherwise the first template is used.
        if (pohjan_polku(p.kansio, p.tallennettu)) {
            for (int i = 0; i < p.combo->count(); ++i)
                if (p.combo->itemText(i).compare(p.tallennettu, Qt::CaseInsensitive) == 0)
                    valinta = i;
        }
        p.combo->setCurrentIndex(valinta);
    }
}

void Ttarrat_form::paivita_otsikko()
{
    if (PageControl->currentWidget() == STarrat) {
        const int n = laske_valitut(Tulosta_kasetit_lista);
        // The side tab builds its title from fixed text, while the top tab uses a language
        // template.
        setWindowTitle(QStringLiteral("Tulosta kasetin sivutarroja [") + QString::number(n) + QStringLiteral(" tarraa, tulostettuna ")
                       + QString::number(arkkeja(n, tarroja_arkilla())) + QStringLiteral(" arkkia] [")
                       + QString::number(muisti_mt(n, kSivutarranPikselit)) + QStringLiteral(" MB]"));
    } else {
        const int n = laske_valitut(ptarra_lista);
        // The variable set in kieli is shared, so it is cleared before this title's variables are
        // added.
        kieli.tyhjenna_muuttujat();
        kieli.lisaa_muuttuja(QStringLiteral("%selected%"), QString::number(n));
        kieli.lisaa_muuttuja(QStringLiteral("%papers%"), QString::number(arkkeja(n, kPaallystarrojaArkilla)));
        kieli.lisaa_muuttuja(QStringLiteral("%ram%"), QString::number(muisti_mt(n, kPaallystarranPikselit)));
        setWindowTitle(kieli.hae_muuttujin(QStringLiteral("Labels.TopCaption")));
    }
}

bool Ttarrat_form::tarkista_tulostin()
{
    bool tulos = true;
    qlt::Printer &tulostin = qlt::printer();
    // With no printers at all, the other checks are skipped.
    if (tulostin.printerNames().isEmpty()) {
        qlt::errorBox(kieli.hae(QStringLiteral("Error.PrinterNotFound")));
        return false;
    }
    // A busy printer fails the check, but the raster question below is still asked.
    if (tulostin.isPrinting()) {
        qlt::errorBox(kieli.hae(QStringLiteral("Error.PrinterIsAlreadyPrinting")));
        tulos = false;
    }
    if (!tulostin.rasterCapable()) {
        // Answering yes turns on alternative printing, saves it at once and lets the run go on;
        // any other answer fails the check.
        if (qlt::ui().messageDlg(kieli.hae(QStringLiteral("Labels.Errors.NoDI_Bitmap")), qlt::MsgType::Error, qlt::Buttons::YesNoKeep)
            == qlt::mrYes) {
            asetukset_form().alternative_printing.set(true);
            kirjoita_asetukset();
        } else {
            tulos = false;
        }
    }
    return tulos;
}

void Ttarrat_form::aseta_kaikki(QListWidget *lista, bool valittu)
{
    // The flag makes the itemChanged handlers skip each item, so the title is rebuilt once after
    // the loop.
    m_vaihtaa_sivua = true;
    for (int i = 0; i < lista->count(); ++i)
        lista->item(i)->setCheckState(valittu ? Qt::Checked : Qt::Unchecked);
    m_vaihtaa_sivua = false;
    paivita_otsikko();
}

void Ttarrat_form::sel_allClick() { aseta_kaikki(Tulosta_kasetit_lista, true); }
void Ttarrat_form::sel_noneClick() { aseta_kaikki(Tulosta_kasetit_lista, false); }
void Ttarrat_form::sel_all_plistaClick() { aseta_kaikki(ptarra_lista, true); }
void Ttarrat_form::sel_none_plistaClick() { aseta_kaikki(ptarra_lista, false); }

QColor Ttarrat_form::id_vari() const
{
    // The panel's own background colour is the only store of the chosen ID colour.
    return kasetin_numeron_vari->palette().color(QPalette::Window);
}

void Ttarrat_form::aseta_id_vari(const QColor &vari)
{
    QPalette p = kasetin_numeron_vari->palette();
    p.setColor(QPalette::Window, vari);
    kasetin_numeron_vari->setPalette(p);
}

QColor Ttarrat_form::vihjeen_vari() const
{
    return m_vihjeen_vari;
}

void Ttarrat_form::aseta_vihjeen_vari(const QColor &vari)
{
    m_vihjeen_vari = vari;
    QPalette p = preview_vihje->palette();
    p.setColor(QPalette::Window, vari);
    preview_vihje->setPalette(p);
}

void Ttarrat_form::kasetin_numeron_variClick()
{
    // Only exact white switches to black; any other colour becomes white. The setting changes in
    // memory and is written when the window hides.
    if (id_vari() == QColor(Qt::white)) {
        aseta_id_vari(Qt::black);
        asetukset_form().asetukset.def_kas_num_color = 1;
    } else {
        aseta_id_vari(Qt::white);
        asetukset_form().asetukset.def_kas_num_color = 0;
    }
}

void Ttarrat_form::tarra_prevClick()
{
    // The current index is found by text, with the last match winning, and the next one wraps. For
    // example, with 3 templates, index 2 goes to 0.
    const int n = starra_fn->count();
    if (n == 0)
        return;
    int i = 0;
    for (int j = 0; j < n; ++j)
        if (starra_fn->itemText(j) == starra_fn->currentText())
            i = j;
    starra_fn->setCurrentIndex((i + 1) % n);
    // Loading may throw for an unreadable file; the caller runs this inside qlt::guarded.
    starra_fnChange();
}

QImage Ttarrat_form::lataa_pohja(const QString &kansio, const QString &nimi) const
{
    const auto polku = pohjan_polku(kansio, nimi);
    QImage kuva;
    // A bad name and an unreadable file both throw, with the folder shown using backslashes.
    if (!polku || !kuva.load(*polku))
        throw qlt::IoError(QStringLiteral("Cannot load picture \"") + QString(kansio).replace(u'/', u'\\')
                           + QLatin1Char('\\') + nimi + QStringLiteral("\""));
    return kuva;
}

void Ttarrat_form::starra_fnChange()
{
    if (starra_fn->count() == 0)
        return;
    tarra_prev->setPixmap(QPixmap::fromImage(lataa_pohja(kSivupohjat, starra_fn->currentText())));
}

void Ttarrat_form::PTarra_fnChange()
{
    if (PTarra_fn->count() == 0)
        return;
    // Kept in ptarra_kuva as well as shown in the preview.
    ptarra_kuva = lataa_pohja(kPaallyspohjat, PTarra_fn->currentText());
    ptarra_preview->setPixmap(QPixmap::fromImage(ptarra_kuva));
}

void Ttarrat_form::PageControlChanging(int vanha)
{
    // vanha is the tab that was left, 0 for side labels. Only the text and check state of each
    // item are copied to the other list.
    QListWidget *mista = vanha == 0 ? Tulosta_kasetit_lista : ptarra_lista;
    QListWidget *mihin = vanha == 0 ? ptarra_lista : Tulosta_kasetit_lista;
    m_vaihtaa_sivua = true;
    mihin->clear();
    for (int i = 0; i < mista->count(); ++i) {
        auto *item = new QListWidgetItem(mista->item(i)->text());
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(mista->item(i)->checkState());
        mihin->addItem(item);
    }
    m_vaihtaa_sivua = false;
    // Leaving the side tab loads the chosen top template into the preview.
    if (vanha == 0)
        PTarra_fnChange();
}

void Ttarrat_form::PageControlChange()
{
    paivita_otsikko();
}

void Ttarrat_form::asetukset_buttonClick()
{
    // Hidden without leaving the modal loop the window runs in.
    QWidget::setVisible(false);
    // Options on the printing page can change the labels per sheet and the bit depth, so the title
    // is rebuilt afterwards.
    asetukset_form().vaikutukset().nayta_asetukset(Tasetukset_store::tulostus_sivu);
    QWidget::setVisible(true);
    paivita_otsikko();
}

void Ttarrat_form::sulje_buttonClick()
{
    // The choices go into the settings in memory. They reach the file through hideEvent.
    TAsetukset &a = asetukset_form().asetukset;
    a.starra_fn = starra_fn->currentText();
    a.ptarra_fn = PTarra_fn->currentText();
    a.ptarra_keskita = keskita_teksti->isChecked();
    a.ptarra_lisaa_nopeus = lisaa_nopeus->isChecked();
    a.ptarra_add_alkupNimi = add_alkupNimi->isChecked();
    // Closing hides the window, which writes the settings file.
    done(qlt::mrCancel);
}

void Ttarrat_form::reject()
{
    // Escape does nothing during a run. Otherwise it saves like the close button.
    if (!m_ajossa)
        qlt::guarded([this] { sulje_buttonClick(); });
}

void Ttarrat_form::closeEvent(QCloseEvent *event)
{
    // The window cannot be closed while a run is going.
    if (m_ajossa) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void Ttarrat_form::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // Minimising is no hiding of the window.
    if (!event->spontaneous())
        kirjoita_asetukset();
}

// Only an IoError is turned into a warning naming the settings file; other exceptions pass on.
void Ttarrat_form::kirjoita_asetukset()
{
    try {
        asetukset_form().Kirjoita_ini();
    } catch (const qlt::IoError &e) {
        kieli.tyhjenna_muuttujat();
        kieli.lisaa_muuttuja(QStringLiteral("%fname%"), QDir::toNativeSeparators(Tasetukset_store::ini_tiedosto()));
        kieli.lisaa_muuttuja(QStringLiteral("%error%"), e.message());
        qlt::warningBox(kieli.hae_muuttujin(QStringLiteral("Options.PreferencesNotWritten")));
    }
}

bool Ttarrat_form::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    // A left release on the colour panel or on the template strip stands for a click and is
    // consumed.
    if (t == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == kasetin_numeron_vari) {
            qlt::guarded([this] { kasetin_numeron_variClick(); });
            return true;
        }
        if (watched == tarra_prev) {
            qlt::guarded([this] { tarra_prevClick(); });
            return true;
        }
    }
    if (watched == kasetin_numeron_vari && (t == QEvent::FocusIn || t == QEvent::FocusOut))
        nayta_fokus(kasetin_numeron_vari, t == QEvent::FocusIn);
    if (t == QEvent::KeyPress && watched == kasetin_numeron_vari) {
        const auto *k = static_cast<QKeyEvent *>(event);
        const bool nappain = k->key() == Qt::Key_Space || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // Keypad keys count as unmodified. An auto-repeat is consumed without toggling, so holding
        // the key flips the colour once.
        if (nappain && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (!k->isAutoRepeat())
                qlt::guarded([this] { kasetin_numeron_variClick(); });
            return true;
        }
    }
    if (t == QEvent::MouseButtonDblClick && watched == Preview) {
        qlt::guarded([this] { iso_esikatselu(); });
        return true;
    }
    // Enter on the top tab's list opens its preview.
    if (t == QEvent::KeyPress && watched == ptarra_lista) {
        const auto *k = static_cast<QKeyEvent *>(event);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
            && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // Enter previews the current tape as a double click does, which
            // selects the tape first.
            if (QListWidgetItem *nyt = ptarra_lista->currentItem(); nyt && !nyt->isSelected())
                ptarra_lista->setCurrentItem(nyt);
            qlt::guarded([this] { esikatsele_paallystarra(); });
            return true;
        }
    }
    if (t == QEvent::KeyPress && watched == PTarra_fn) {
        const auto *k = static_cast<QKeyEvent *>(event);
        // Printable characters are answered with a beep and consumed; navigation keys with no text
        // still reach the combo box.
        if (!k->text().isEmpty() && k->text().at(0) >= u' ') {
            qlt::ui().beep();
            return true;
        }
    }
    // Moving over the preview highlights the hint; moving over any other tracked widget restores
    // it.
    if (t == QEvent::MouseMove) {
        if (watched == ptarra_preview) {
            if (m_vihjeen_vari == kVihje)
                aseta_vihjeen_vari(kVihjeKorostettu);
            return true; // not on to the panel under it
        } else if (m_vihjeen_vari == kVihjeKorostettu) {
            aseta_vihjeen_vari(kVihje);
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Runs pending events during a run; the window itself is disabled then.
void Ttarrat_form::kasittele_viestit()
{
    QCoreApplication::processEvents();
}

// The template is scaled to the side label size without keeping its aspect ratio and converted to
// the label format. That makes its copies match L, so tarrojen_tulostus can take them whole.
// Throws if the template cannot be loaded.
TTarra_ajo Ttarrat_form::sivutarran_ajo() const
{
    TTarra_ajo ajo;
    const QImage pohja = lataa_pohja(kSivupohjat, starra_fn->currentText());
    ajo.pohja = pohja.scaled(kSivutarranLeveys, kSivutarranKorkeus, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(tarran_muoto());
    ajo.id_vari = id_vari();
    return ajo;
}

// Draws up to one sheet of side labels into arkki, each scaled into a strip of arkki.height() / 15
// rows (1125 / 15 = 75), and shows the sheet in Preview. IDs beyond the labels per sheet are only
// counted on the progress bar.
void Ttarrat_form::esikatsele_sivutarrat(QImage &arkki)
{
    QImage L(kSivutarranLeveys, kSivutarranKorkeus, tarran_muoto());
    odotuskursori();
    const QPointer<QWidget> fokus = focusWidget();
    setEnabled(false);
    m_ajossa = true;
    // Undoes the run's state on any exit, also when loading the template throws.
    Palautus palautus([this, fokus] {
        tyoskennellaan_label->hide();
        ProgressBar1->setValue(0);
        ota_kayttoon(this, fokus);
        m_ajossa = false;
        normaali_kursori();
    });

    debuggaa(QStringLiteral("esikatsele / tulostus suoritti aloitti quicksortin"));
    // The collection is sorted before the names are gathered, as printing does.
    if (tiedostohookit().jarjesta)
        tiedostohookit().jarjesta(1);

    const QStringList idt = valitut_idt(Tulosta_kasetit_lista);
    const int arkilla = tarroja_arkilla();
    int i = 0;
    tyoskennellaan_label->show();
    // The maximum is at least 1, so an empty selection still gives a valid range.
    ProgressBar1->setRange(0, std::max(1, std::min(arkilla, int(idt.size()))));
    repaint();

    TTarra_ajo ajo;
    bool pohja_tehty = false;
    const int paikka = arkki.height() / 15;
    for (const QString &id : idt) {
        kasittele_viestit();
        debuggaa(id);
        ProgressBar1->setValue(i);
        ++i;
        if (i <= arkilla) {
            // The template is loaded only when there is a first label, so an empty selection gives
            // the warning below without needing a template.
            if (!pohja_tehty) {
                ajo = sivutarran_ajo();
                pohja_tehty = true;
            }
            tarrojen_tulostus(id, 0, L, ajo);
            QPainter p(&arkki);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRect(0, paikka * (i - 1), arkki.width(), paikka), L);
        }
    }
    if (idt.isEmpty())
        qlt::warningBox(kieli.hae(QStringLiteral("Labels.Errors.NoTapesSelected")));

    ProgressBar1->setValue(std::min(i, ProgressBar1->maximum()));
    esikatselukuva = QImage(Preview->size(), QImage::Format_RGB32);
    esikatselukuva.fill(Qt::white);
    {
        QPainter p(&esikatselukuva);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The sheet is drawn at twice the preview height, so only its upper half shows. For
        // example, 1125 rows go into 552, of which 276 are visible.
        p.drawImage(QRect(0, 0, Preview->width(), 2 * Preview->height()), arkki);
    }
    Preview->setPixmap(QPixmap::fromImage(esikatselukuva));
    debuggaa(QStringLiteral("Tarrat [Width: ") + QString::number(arkki.width()) + QStringLiteral(" Height: ")
             + QString::number(arkki.height()) + QStringLiteral("]"));
}

void Ttarrat_form::esikatsele_buttonClick()
{
    // A white sheet the size of the small preview source.
    QImage arkki(563, 1125, tarran_muoto());
    arkki.fill(Qt::white);
    debuggaa(QStringLiteral("Tarrat: TBitmap luotu"));
    esikatsele_sivutarrat(arkki);
    debuggaa(QStringLiteral("Tarrat: TBitmap vapautettu"));
}

void Ttarrat_form::iso_esikatselu()
{
    // A larger sheet for the separate preview window.
    QImage arkki(844, 1687, tarran_muoto());
    arkki.fill(Qt::white);
    debuggaa(QStringLiteral("Tarrat: TBitmap luotu"));
    Ttarrat_preview_form ikkuna(this);
    {
        // Together with the cursor set inside esikatsele_sivutarrat this stacks two override
        // cursors, and each is restored by its own Palautus.
        odotuskursori();
        tyoskennellaan_label->show();
        Palautus palautus([this] {
            tyoskennellaan_label->hide();
            normaali_kursori();
        });
        esikatsele_sivutarrat(arkki);
        ikkuna.Esikatselu->setPixmap(QPixmap::fromImage(
            arkki.scaled(Ttarrat_preview_form::kKuvanLeveys, Ttarrat_preview_form::kKuvanKorkeus, Qt::IgnoreAspectRatio,
                         Qt::SmoothTransformation)));
        debuggaa(QStringLiteral("Tarrat: TBitmap vapautettu"));
    }
    // The inner scope has ended, so the cursor and label are back to normal while the modal
    // preview is open.
    qlt::ui().execModal(ikkuna);
}

namespace {

// The printer resolution of the settings; false, after an error box, when
// either value is not a positive number.
bool tulostimen_dpi(int &dpiX, int &dpiY)
{
    // A missing or non-numeric value reads as 0. For example, "abc" gives 0 and the error box.
    dpiX = qlt::strToIntDef(asetukset_form().DPI_X_EDIT.value(), 0);
    dpiY = qlt::strToIntDef(asetukset_form().DPI_Y_EDIT.value(), 0);
    if (dpiX > 0 && dpiY > 0)
        return true;
    qlt::errorBox(kieli.hae(QStringLiteral("Labels.Errors.DPI0")));
    return false;
}

// A printer that refuses to begin, continue or end the document ends the run.
void tulostin_vastaa(bool onnistui)
{
    // Throwing lets the run's Palautus abort the job.
    if (!onnistui)
        throw qlt::IoError(kieli.hae(QStringLiteral("Labels.Errors.PrinterRefused")));
}

} // namespace

// Checks come first and return before the window is disabled. The print loop then places labels
// top to bottom in slots 1..arkilla and starts a new page when a sheet is full.
void Ttarrat_form::tulosta_sivutarrat()
{
    if (!tarkista_tulostin())
        return;
    const QStringList idt = valitut_idt(Tulosta_kasetit_lista);
    if (idt.isEmpty()) {
        qlt::warningBox(kieli.hae(QStringLiteral("Labels.Errors.NoTapesSelected")));
        return;
    }
    int dpiX = 0, dpiY = 0;
    if (!tulostimen_dpi(dpiX, dpiY))
        return;

    tyoskennellaan_label->show();
    const QPointer<QWidget> fokus = focusWidget();
    setEnabled(false);
    m_ajossa = true;
    odotuskursori();
    std::unique_ptr<qlt::PageSink> tulostin;
    bool valmis = false;
    // A job that has begun but not reached end() is aborted, for example after a template load
    // error or a refused new page.
    Palautus palautus([this, fokus, &tulostin, &valmis] {
        if (tulostin && !valmis)
            tulostin->abort();
        ota_kayttoon(this, fokus);
        ProgressBar1->setValue(0);
        tyoskennellaan_label->hide();
        m_ajossa = false;
        normaali_kursori();
    });
    ProgressBar1->setRange(0, int(idt.size()));

    tulostin = qlt::printer().pageSink();
    tulostin_vastaa(tulostin->begin(QStringLiteral("Quillotheque - labels"), qlt::PageOrientation::Portrait));
    const TTulostinKangas kangas(*tulostin, dpiX, dpiY);

    QImage L(kSivutarranLeveys, kSivutarranKorkeus, tarran_muoto());
    // The template is loaded after the job has begun, so a load error aborts the job.
    TTarra_ajo ajo = sivutarran_ajo();
    const int arkilla = tarroja_arkilla();
    int k = 0, c = 0;
    for (const QString &id : idt) {
        ++k;
        ++c;
        ProgressBar1->setValue(c);
        // For example, with 14 per sheet, the 15th tape starts page 2 in slot 1.
        if (k > arkilla) {
            tulostin_vastaa(tulostin->newPage());
            k = 1;
        }
        tarrojen_tulostus(id, 0, L, ajo);
        SiirraBitmap(kangas, sivutarran_suorakulmio(k, dpiX, dpiY), L);
    }
    debuggaa(QStringLiteral("Ja nyt aloitamme itse tulostuksen"));
    // Set before end(), so a failing end() is not followed by an abort.
    valmis = true;
    tulostin_vastaa(tulostin->end());
}

// Draws one top label for tape id over pohja and puts it into kohde at (x, y). An empty or too
// small kohde is first replaced by a white image of label size. The inner progress bar counts the
// n + 4 steps of paallystarran_asettelu.
void Ttarrat_form::tee_paallystarra(int x, int y, const QImage &pohja, QImage &kohde, const QString &id,
                                    const std::vector<size_t> &jarjestys)
{
    const TPaallystarranValinnat valinnat{keskita_teksti->isChecked(), lisaa_nopeus->isChecked(), add_alkupNimi->isChecked()};
    const QStringList rivit = paallystarran_rivit(id, valinnat, jarjestys);
    tee_ptarra_progress->setRange(0, int(rivit.size()) + 4);
    tee_ptarra_progress->setValue(0);
    auto askel = [this] {
        tee_ptarra_progress->setValue(tee_ptarra_progress->value() + 1);
        kasittele_viestit();
    };

    if (kohde.width() < kPaallystarranLeveys || kohde.height() < kPaallystarranKorkeus) {
        // A null image has no format to keep, so it gets the label format.
        kohde = QImage(kPaallystarranLeveys, kPaallystarranKorkeus, kohde.isNull() ? tarran_muoto() : kohde.format());
        kohde.fill(Qt::white);
    }
    QImage L = pohja;
    const TPaallystarra tarra = paallystarran_asettelu(rivit, valinnat.keskita, tarran_tekstin_leveys, askel);
    debuggaa(QStringLiteral("Fontin koko: ") + QString::number(tarra.korkeus));
    piirra_tekstit(L, QPoint(0, 0), tarra.tekstit);
    // When the label fills kohde exactly, kohde takes the label itself instead of painting it.
    if (x == 0 && y == 0 && kohde.size() == L.size() && kohde.format() == L.format()) {
        kohde = L; // the whole destination: the same pixels without drawing them again
    } else {
        QPainter p(&kohde);
        p.drawImage(QPoint(x, y), L);
    }
    tee_ptarra_progress->setValue(0);
}

namespace {

// Scaled like the side template, ignoring aspect ratio, and put into the label format so the fast
// path in tee_paallystarra applies.
QImage paallystarran_pohja(const QImage &pohja)
{
    return pohja.scaled(kPaallystarranLeveys, kPaallystarranKorkeus, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(tarran_muoto());
}

} // namespace

void Ttarrat_form::esikatsele_paallystarra()
{
    // The template is loaded before the selection is checked, so a load error is reported even
    // when no tape is selected.
    const QImage pohja = paallystarran_pohja(lataa_pohja(kPaallyspohjat, PTarra_fn->currentText()));
    QListWidgetItem *valittu = ptarra_lista->currentItem();
    if (!valittu || !valittu->isSelected())
        return;
    // The lines in the order the printing will put them: it sorts the
    // collection by name first, which the preview leaves as it is.
    std::vector<size_t> jarjestys;
    if (tiedostohookit().jarjesta && Sort_Form)
        jarjestys = lajiteltu_jarjestys(korttilista, 0, Sort_Form->laskeva());
    QImage kohde;
    // An empty kohde makes tee_paallystarra create a label-size image.
    tee_paallystarra(0, 0, pohja, kohde, kasetin_id(valittu->text()), jarjestys);
    ptarra_kuva = kohde;
    ptarra_preview->setPixmap(QPixmap::fromImage(kohde));
}

void Ttarrat_form::tulosta_paallystarrat()
{
    if (!tarkista_tulostin())
        return;
    const QStringList idt = valitut_idt(ptarra_lista);
    if (idt.isEmpty()) {
        qlt::errorBox(kieli.hae(QStringLiteral("Labels.Errors.NoTapesSelected")));
        return;
    }
    int dpiX = 0, dpiY = 0;
    if (!tulostimen_dpi(dpiX, dpiY))
        return;
    debuggaa(QStringLiteral("esikatsele / tulostus suoritti aloitti quicksortin"));
    // Sorting by 0 puts the collection in the order that the preview reproduces through
    // lajiteltu_jarjestys.
    if (tiedostohookit().jarjesta)
        tiedostohookit().jarjesta(0);

    const QPointer<QWidget> fokus = focusWidget();
    setEnabled(false);
    m_ajossa = true;
    odotuskursori();
    std::unique_ptr<qlt::PageSink> tulostin;
    bool valmis = false;
    // The full bar is shown for tauko_ms with user input held back, then cleared. This also
    // happens when the run fails.
    Palautus palautus([this, fokus, &tulostin, &valmis] {
        if (tulostin && !valmis)
            tulostin->abort();
        PT_Progressbar->setValue(PT_Progressbar->maximum());
        QEventLoop tauko;
        QTimer::singleShot(tauko_ms, &tauko, &QEventLoop::quit);
        tauko.exec(QEventLoop::ExcludeUserInputEvents);
        PT_Progressbar->setValue(0);
        normaali_kursori();
        ota_kayttoon(this, fokus);
        m_ajossa = false;
    });

    tulostin = qlt::printer().pageSink();
    tulostin_vastaa(tulostin->begin(QStringLiteral("Quillothequen - labels"), qlt::PageOrientation::Landscape));
    const TTulostinKangas kangas(*tulostin, dpiX, dpiY);
    PT_Progressbar->setRange(0, int(idt.size()));

    const QImage pohja = paallystarran_pohja(lataa_pohja(kPaallyspohjat, PTarra_fn->currentText()));
    QImage D;
    int c = 0, r = 0, tehty = 0;
    // D is replaced on the first label and then reused, since it keeps the label size and format.
    for (const QString &id : idt) {
        tee_paallystarra(0, 0, pohja, D, id);
        // The page check comes before drawing. For example, after 12 labels r is 4, so the 13th
        // starts a new page at column 0, row 0.
        if (r == 4) {
            tulostin_vastaa(tulostin->newPage());
            c = 0;
            r = 0;
        }
        SiirraBitmap(kangas, paallystarran_suorakulmio(c, r, dpiX, dpiY), D);
        ++tehty;
        PT_Progressbar->setValue(tehty);
        kasittele_viestit();
        // Three columns per row; r counts rows.
        if (++c == 3) {
            c = 0;
            ++r;
        }
    }
    valmis = true;
    tulostin_vastaa(tulostin->end());
}

void nayta_tarrat(QWidget *parent)
{
    // The dialog lives on the stack for the modal run and is destroyed when it ends.
    Ttarrat_form ikkuna(parent);
    qlt::ui().execModal(ikkuna);
}
