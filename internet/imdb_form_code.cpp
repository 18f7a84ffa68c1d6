/*
 * Runs the film look-up dialog. It downloads an IMDb search page, cleans and parses it off the UI
 * thread, and lists the results. Then it fetches the chosen title page, writes the parsed details
 * into the main window's fields and the current card, and can download a cover. When hakusana
 * equals kHaeKansikuvat it instead walks the cards and downloads missing covers, pausing between
 * requests. Parsing runs through taustalla, which starts a std::jthread and spins a local
 * QEventLoop until it finishes. FormClose, the close box and Esc end that wait by setting
 * m_suljettu, requesting a stop and quitting the loop. Pages pass through fixed files under data/
 * that are removed once read.
 */
#include "internet/imdb_form_code.h"

#include "core/asetukset_form_code.h"
#include "core/database_code.h"
#include "core/debugger.h"
#include "core/lang_code.h"
#include "core/main_form_text.h"
#include "core/tiedostonkasittely.h"
#include "internet/imdb_warn_code.h"
#include "main/kenttahuomautus.h"
#include "main/main_form_code.h"
#include "main/peruuta_muutokset.h"
#include "net/http_cli.h"
#include "platform/cp1252.h"
#include "platform/interaction.h"
#include "platform/stored_path.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStatusBar>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <thread>

// Index i matches row i of Hakutulos_lista: the row's code for the title request and its aka text
// for the status bar; hae_imdb fills both and the cover run clears them.
std::array<QString, imdb::kHakutuloksia> hakutulos_koodit;
std::array<QString, imdb::kHakutuloksia> hakutulos_akat;
// Cover address from the last title page read, or resolved for a card in the cover run; an empty
// value means there is no cover to fetch.
QString loydetty_kansi_url;
// Set by lue_elokuvan_tiedot and written into the current card only when the details are accepted.
QString haettu_imdb_koodi;
// Points at the living form's TImport; the destructor resets it only while it still points at that
// form's own object.
TImport *Import = nullptr;

namespace {

// Fixed working files relative to the current directory; each request overwrites kSivu, so only
// one look-up can use them at a time.
const QString kSivu = QStringLiteral("data/qlt_imdb.html");
const QString kSiivottu = QStringLiteral("data/qlt_imdb_cleaned.html");
const QString kVersiotiedosto = QStringLiteral("data/qlt_versio.txt");

// Size used for the first resize and fixed again by the details view and the cover run.
constexpr int kLeveys = 346;
constexpr int kKorkeus = 235;

// Placement per widget: object name, left, top, width, height, then a number this file never
// reads; the constructor matches entries to widgets by name.
const TKomponentinPaikka kPaikat[] = {
    {"Hakutulos_lista", 5, 5, 336, 177, 0},
    {"aaniraita_label", 8, 6, 160, 16, -1},
    {"aaniraita_lista", 8, 24, 160, 112, 1},
    {"kesto_label", 178, 6, 160, 16, -1},
    {"kesto_lista", 178, 24, 160, 112, 2},
    {"download_cover", 8, 144, 180, 20, 3},
    {"vihje_paneeli", 192, 144, 20, 20, -1},
    {"hyvaksy_button", 178, 176, 78, 26, 4},
    {"peruuta_button", 260, 176, 78, 26, 5},
    {"Abort_Button", 134, 156, 78, 26, 6},
};

// Language lookup for keys written as Latin-1 literals.
QString hae(const char *key)
{
    return kieli.hae(QString::fromLatin1(key));
}

Tasetukset_store &asetukset()
{
    return asetukset_form();
}

// No bounds check here; callers in this file test 1 <= nykyinen_kortti < korttilista.count()
// first, so card 0 is never used.
TKortti &nykyinen()
{
    return korttilista[nykyinen_kortti];
}

// An unopenable file gives an empty array, so parsing it yields no lines rather than an error.
QByteArray lue_tiedosto(const QString &fname)
{
    QFile f(fname);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Variables are cleared first so values set by an earlier message cannot fill %key% or %value% in
// the BadHost text.
void huono_palvelin(const char *avain, const QString &arvo)
{
    kieli.tyhjenna_muuttujat();
    kieli.lisaa_muuttuja(QStringLiteral("%key%"), QString::fromLatin1(avain));
    kieli.lisaa_muuttuja(QStringLiteral("%value%"), arvo);
    qlt::errorBox(kieli.hae_muuttujin(QStringLiteral("Imdb.Errors.BadHost")));
}

// The address comes back unchanged and its validity goes through *ok, which must not be null; an
// invalid address also shows the error box.
QString palvelin_avaimella(const char *avain, const QString &arvo, bool *ok)
{
    *ok = imdb::kelvollinen_palvelin(arvo);
    if (!*ok)
        huono_palvelin(avain, arvo);
    return arvo;
}

// Counts a cover as present only when the stored path resolves and names a regular file, so a
// dangling or unresolvable path gets the cover fetched again.
bool kansi_olemassa(const TKortti &k)
{
    if (k.kansikuva.isEmpty())
        return false;
    const auto polku = qlt::resolveStoredPath(QDir::currentPath(), k.kansikuva);
    return polku && QFileInfo(*polku).isFile();
}

} // namespace

// ---------------------------------------------------------------- shared helpers

imdb::TImdbAsetukset imdb_asetukset()
{
    // Copies the settings into a plain value, so background lambdas that capture the result by
    // value never touch the settings store.
    const Tasetukset_store &s = asetukset();
    imdb::TImdbAsetukset a;
    a.use_akas = s.use_akas();
    a.akas_lang = s.akas_lang();
    a.translate_genres = s.translate_genres();
    a.imdb_palvelimet = {s.asetukset.imdb_us_palvelin, s.asetukset.imdb_alias_palvelin};
    a.kansikuvapalvelimet = {s.asetukset.kansikuvapalvelin1, s.asetukset.kansikuvapalvelin2};
    return a;
}

// With main-window view 0 the plot comes from the comment field, including unsaved typing;
// otherwise from the card; no valid card gives an empty string.
QString nykyinen_juoni()
{
    if (nykyinen_kortti < 1 || nykyinen_kortti >= korttilista.count())
        return QString();
    const TKortti &k = nykyinen();
    if (Main_form && k.muistionakyma == 0)
        return Main_form->Kommentti_Kentta->toPlainText();
    return k.juoni;
}

// Writes the card and, under the same view condition as nykyinen_juoni, the comment field, so the
// two stay equal.
void aseta_juoni(const QString &juoni)
{
    if (nykyinen_kortti < 1 || nykyinen_kortti >= korttilista.count())
        return;
    TKortti &k = nykyinen();
    k.juoni = juoni;
    if (Main_form && k.muistionakyma == 0)
        Main_form->Kommentti_Kentta->setPlainText(juoni);
}

void imdb_form(const QString &hakusana)
{
    // QPointer turns null if the field is destroyed while the modal dialog runs, so the later
    // checks cannot touch a dead widget.
    const QPointer<QWidget> kentta = QApplication::focusWidget();
    std::vector<Timdb_form::THuomautus> huomautukset;
    {
        // The form lives in its own block so it is destroyed, and its worker thread joined, before
        // focus moves back to the main window.
        Timdb_form form(Main_form);
        form.hakusana = hakusana;
        if (qlt::ui().execModal(form) == qlt::mrOk)
            huomautukset = form.huomautukset();
    }
    // When the agreement and this window close one right after the other,
    // window managers may leave no window active: the main window takes the
    // keyboard back itself, in the field the look-up started from, or in the
    // first field that did not take the page's value, with the note why.
    if (!Main_form || !Main_form->isVisible())
        return;
    // Fallback target when the starting field is gone, hidden, disabled or in another window.
    QWidget *kohde = Main_form->nimi_kentta;
    if (kentta && kentta->window() == Main_form && kentta->isVisible() && kentta->isEnabled())
        kohde = kentta;
    const Timdb_form::THuomautus *huomautus = nullptr;
    // The first noted field that can take focus overrides the starting field.
    for (const Timdb_form::THuomautus &h : huomautukset)
        if (h.kentta && h.kentta->isVisible() && h.kentta->isEnabled()) {
            huomautus = &h;
            kohde = h.kentta;
            break;
        }
    Main_form->activateWindow();
    kohde->setFocus(Qt::OtherFocusReason);
    if (huomautus) {
        // Every refusal of that field, as typing would have told them one by one.
        TKentanArvo kaikki;
        // Merges every note for the chosen field: refused characters are concatenated and the
        // longest length is kept.
        for (const Timdb_form::THuomautus &h : huomautukset)
            if (h.kentta == kohde) {
                kaikki.hylatyt += h.arvo.hylatyt;
                kaikki.pituus = std::max(kaikki.pituus, h.arvo.pituus);
            }
        huomauta(kohde, kaikki);
    }
}

// ---------------------------------------------------------------- the window

std::span<const TKomponentinPaikka> Timdb_form::geometria()
{
    // The same table the constructor uses for placement.
    return kPaikat;
}

Timdb_form::Timdb_form(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("imdb_form"));
    // Placeholder title until TimerTimer sets the real one.
    setWindowTitle(QStringLiteral("... hetkinen"));
    // Snapshot of the current card, taken before anything changes, for Cancel and the close box;
    // the card's tunniste is kept so restoring skips a different card.
    if (nykyinen_kortti >= 1 && nykyinen_kortti < korttilista.count()) {
        m_naytetty = std::make_unique<TKortti>();
        m_naytetty->Assign(nykyinen());
        m_naytetty_tunniste = nykyinen().tunniste;
    }
    resize(kLeveys, kKorkeus);
    setMinimumSize(300, 100);

    Hakutulos_lista = new QListWidget(this);
    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    aaniraita_label = new QLabel(this);
    aaniraita_lista = new QListWidget(this);
    kesto_label = new QLabel(this);
    kesto_lista = new QListWidget(this);
    download_cover = new QCheckBox(this);
    download_cover->setChecked(true);
    vihje_paneeli = new QLabel(QStringLiteral("?"), this);
    vihje_paneeli->setAlignment(Qt::AlignCenter);
    vihje_paneeli->setFrameShape(QFrame::Panel);
    vihje_paneeli->setFrameShadow(QFrame::Raised);
    vihje_paneeli->setCursor(Qt::PointingHandCursor);
    hyvaksy_button = new QPushButton(this);
    peruuta_button = new QPushButton(this);
    Abort_Button = new QPushButton(this);
    // With autoDefault off, no button takes Enter by itself; eventFilter decides what Enter does.
    for (QPushButton *b : {hyvaksy_button, peruuta_button, Abort_Button})
        b->setAutoDefault(false);
    // A 1 ms interval makes the timer fire as soon as the event loop runs; TimerTimer waits until
    // the window is visible, then stops the timer, so the work starts only after the window is
    // shown.
    Timer = new QTimer(this);
    Timer->setInterval(1);
    PopupMenu = new QMenu(this);
    set_def_on = PopupMenu->addAction(QString());
    set_def_off = PopupMenu->addAction(QString());
    for (QAction *a : {set_def_on, set_def_off})
        a->setCheckable(true);
    download_cover->setContextMenuPolicy(Qt::CustomContextMenu);

    const QList<QPair<QWidget *, const char *>> nimet{
        {Hakutulos_lista, "Hakutulos_lista"}, {aaniraita_label, "aaniraita_label"}, {aaniraita_lista, "aaniraita_lista"},
        {kesto_label, "kesto_label"},         {kesto_lista, "kesto_lista"},         {download_cover, "download_cover"},
        {vihje_paneeli, "vihje_paneeli"},     {hyvaksy_button, "hyvaksy_button"},   {peruuta_button, "peruuta_button"},
        {Abort_Button, "Abort_Button"}};
    // For each child: object name, geometry from the matching kPaikat entry, the event filter for
    // Esc, Enter, Ctrl+F and the hint click, and every widget except the result list starts
    // hidden.
    for (const auto &[w, nimi] : nimet) {
        w->setObjectName(QLatin1String(nimi));
        for (const TKomponentinPaikka &p : kPaikat)
            if (qstrcmp(p.nimi, nimi) == 0)
                w->setGeometry(p.left, p.top, p.width, p.height);
        w->installEventFilter(this);
        if (w != Hakutulos_lista)
            w->hide();
    }
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    Timer->setObjectName(QStringLiteral("Timer"));
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    set_def_on->setObjectName(QStringLiteral("set_def_on"));
    set_def_off->setObjectName(QStringLiteral("set_def_off"));

    connect(Timer, &QTimer::timeout, this, &Timdb_form::TimerTimer);
    connect(Hakutulos_lista, &QListWidget::itemSelectionChanged, this, &Timdb_form::Hakutulos_listaClick);
    connect(Hakutulos_lista, &QListWidget::itemDoubleClicked, this, [this] { Hakutulos_listaDblClick(); });
    connect(hyvaksy_button, &QPushButton::clicked, this, &Timdb_form::hyvaksy_buttonClick);
    connect(peruuta_button, &QPushButton::clicked, this, &Timdb_form::peruuta_buttonClick);
    connect(Abort_Button, &QPushButton::clicked, this, &Timdb_form::Abort_ButtonClick);
    // Check marks are refreshed from the setting just before the menu opens.
    connect(download_cover, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        PopupMenuPopup();
        PopupMenu->popup(download_cover->mapToGlobal(p));
    });
    // These actions change only the stored default; the checkbox on screen keeps its state.
    connect(set_def_on, &QAction::triggered, this, [] { asetukset().asetukset.dl_cover_default = true; });
    connect(set_def_off, &QAction::triggered, this, [] { asetukset().asetukset.dl_cover_default = false; });

    // FormCreate
    m_import = std::make_unique<TImport>();
    Import = m_import.get();
    HttpCli = new THttpCli(this);
    HttpCli->Accept = "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*";
    HttpCli->Agent = "Mozilla/3.0 (compatible)";
    // Progress callback: shows the running byte count in the status bar while a reply arrives.
    HttpCli->OnDocData = [this](THttpCli &c) {
        kieli.tyhjenna_muuttujat();
        kieli.lisaa_muuttuja(QStringLiteral("%bytes%"), QString::number(c.RcvdCount));
        tila(kieli.hae_muuttujin(QStringLiteral("Imdb.Statusbar.ReceivedBytes")));
    };
    // Proxy fields are copied only when enabled; otherwise the client keeps its own values.
    if (asetukset().proxy_enabled()) {
        HttpCli->Proxy = asetukset().proxy_addr();
        HttpCli->ProxyPort = asetukset().proxy_port();
        HttpCli->ProxyUsername = asetukset().proxy_username();
        HttpCli->ProxyPassword = asetukset().proxy_password();
    }
    // Texts first, then layout, and only then the timer that starts the look-up.
    lataa_kielitiedot();
    FormResize();
    Timer->start();
}

Timdb_form::~Timdb_form()
{
    // A newer form may already have replaced the global pointer; only this form's own pointer is
    // cleared.
    if (Import == m_import.get())
        Import = nullptr;
}

void Timdb_form::lataa_kielitiedot()
{
    Abort_Button->setText(hae("Imdb.Buttons.Abort"));
    aaniraita_label->setText(hae("Main.AudioTrack"));
    kesto_label->setText(hae("Main.Runtime"));
    download_cover->setText(hae("Imdb.DownloadCover"));
    peruuta_button->setText(hae("Imdb.Buttons.Cancel"));
    hyvaksy_button->setText(hae("Imdb.Buttons.Accept"));
    set_def_on->setText(hae("Imdb.DlDefOn"));
    set_def_off->setText(hae("Imdb.DlDefOff"));
}

void Timdb_form::tila(const QString &text)
{
    StatusBar->showMessage(text);
}

QString Timdb_form::tilarivi() const
{
    return StatusBar->currentMessage();
}

// A message with a key is translated, one without shows its text as is; errors use the error box,
// the others a plain message.
void Timdb_form::kerro(const std::vector<imdb::TViesti> &viestit)
{
    for (const imdb::TViesti &v : viestit) {
        const QString text = v.avain.isEmpty() ? v.teksti : kieli.hae(v.avain);
        if (v.virhe)
            qlt::errorBox(text);
        else
            qlt::ui().showMessage(text);
    }
}

// ---------------------------------------------------------------- events

void Timdb_form::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The results layout is applied on show, except in the cover run, which lays itself out.
    if (m_nakyma == Nakyma::Tulokset && !m_kansiajo)
        FormShow();
}

void Timdb_form::FormShow()
{
    // Results view: only the list is shown, the cover box stays disabled and the accept and cancel
    // buttons hidden until details exist.
    setWindowTitle(QStringLiteral("Internet Movie Database"));
    Hakutulos_lista->show();
    for (QWidget *w : {static_cast<QWidget *>(aaniraita_label), static_cast<QWidget *>(kesto_label),
                       static_cast<QWidget *>(aaniraita_lista), static_cast<QWidget *>(kesto_lista)})
        w->hide();
    download_cover->setEnabled(false);
    hyvaksy_button->hide();
    peruuta_button->hide();
    Hakutulos_lista->setFocus();
}

void Timdb_form::closeEvent(QCloseEvent *event)
{
    // During the cover run the close box does nothing; only Abort ends the run.
    if (m_kansiajo) {
        event->ignore();
        return;
    }
    FormClose();
    QDialog::closeEvent(event);
}

void Timdb_form::reject()
{
    // Ignored during the cover run; otherwise FormClose stops any request or background step
    // before the dialog closes.
    if (m_kansiajo)
        return;
    FormClose();
    // Once the details are in the fields, closing the window is Cancel.
    if (m_nakyma == Nakyma::Tiedot) {
        palauta_kortti();
        done(qlt::mrCancel);
        return;
    }
    QDialog::reject();
}

void Timdb_form::FormClose()
{
    // m_suljettu makes taustalla return nullopt and ajo suppress error boxes; Abort cancels the
    // HTTP request; request_stop signals the worker; quitting the local loop ends the wait in
    // taustalla.
    m_suljettu = true;
    HttpCli->Abort();
    m_tyo.request_stop();
    if (m_taustasilmukka)
        m_taustasilmukka->quit();
}

void Timdb_form::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    FormResize();
}

void Timdb_form::FormResize()
{
    // The list fills the client area above the status bar, 5 pixels from each edge.
    const int h = StatusBar->sizeHint().height();
    StatusBar->setGeometry(0, height() - h, width(), h);
    // In the cover run the list keeps 145 pixels so the Abort button at top 156 stays visible.
    // Example: 346 wide, 235 high, status bar 20 gives a normal list of 336 by 205.
    Hakutulos_lista->resize(width() - 10, m_kansiajo ? 145 : height() - h - 10);
}

void Timdb_form::keyPressEvent(QKeyEvent *event)
{
    // Called first so Ctrl+F works whichever key path led here.
    FormKeyDown(event->key(), event->modifiers());
    if (event->key() == Qt::Key_Escape) {
        // Esc is Cancel's key; the result list, which has no Cancel, and a
        // request or a page's reading that runs, it leaves as the close box does.
        if (peruuta_button->isVisible() && peruuta_button->isEnabled())
            peruuta_button->click();
        else if (m_nakyma == Nakyma::Tulokset || m_taustasilmukka || HttpCli->kaynnissa())
            reject();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool Timdb_form::eventFilter(QObject *watched, QEvent *event)
{
    // Children get keys before the dialog, so Ctrl+F, Esc and Enter are handled here for every
    // filtered widget.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F && key->modifiers() == Qt::ControlModifier) {
            FormKeyDown(key->key(), key->modifiers());
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            keyPressEvent(key);
            return true;
        }
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter on the result list opens the selected title like a double click.
        if (watched == Hakutulos_lista && enter) {
            Hakutulos_listaDblClick();
            return true;
        }
        // Enter presses the focused button, as on the original platform.
        if (auto *button = qobject_cast<QPushButton *>(watched); button && enter) {
            // Enter on a disabled button is still consumed, so it does nothing instead of reaching
            // the dialog.
            if (button->isEnabled())
                button->click();
            return true;
        }
    }
    // The hint panel is a label, so its click is detected from the mouse release.
    if (watched == vihje_paneeli && event->type() == QEvent::MouseButtonRelease) {
        vihje_paneeliClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Timdb_form::FormKeyDown(int key, Qt::KeyboardModifiers shift)
{
    // The cover run checks the title for "fast" to cut its pause to one second, so this works
    // during that run.
    if (key == Qt::Key_F && shift == Qt::ControlModifier)
        setWindowTitle(windowTitle() + QStringLiteral(" - fast mode"));
}

void Timdb_form::TimerTimer()
{
    // The timer keeps firing until the window is visible, so the work never starts on a hidden
    // dialog.
    if (!isVisible())
        return;
    setWindowTitle(QStringLiteral("Internet Movie Database"));
    Timer->stop();
    // A special search word selects the cover run instead of a title search.
    if (hakusana == kHaeKansikuvat)
        hae_puuttuvat_kansikuvat();
    else
        ajo([this] { hae_imdb(); });
}

void Timdb_form::vihje_paneeliClick()
{
    qlt::ui().showMessage(hae("Imdb.CoverDlHint"));
}

void Timdb_form::PopupMenuPopup()
{
    const bool on = asetukset().asetukset.dl_cover_default;
    set_def_on->setChecked(on);
    set_def_off->setChecked(!on);
}

void Timdb_form::Abort_ButtonClick()
{
    // The cover loop polls this tag; disabling the button keeps a second press from doing
    // anything, and aborting makes a running Get end.
    Abort_ButtonTag = 1;
    Abort_Button->setEnabled(false);
    HttpCli->Abort();
}

// ---------------------------------------------------------------- requests

void Timdb_form::ajo(const std::function<void()> &tyo)
{
    // Runs one step of network work. A cancelled request or a closed window ends silently; any
    // other transport error is logged and shown as a Network error. Other exception types are not
    // caught here.
    try {
        tyo();
    } catch (const EHttpTransport &e) {
        if (e.peruttu() || m_suljettu)
            return;
        debuggaa(QStringLiteral("IMDB: ") + e.teksti);
        kieli.tyhjenna_muuttujat();
        kieli.lisaa_muuttuja(QStringLiteral("%error%"), e.teksti);
        qlt::errorBox(kieli.hae_muuttujin(QStringLiteral("Imdb.Errors.Network")));
    }
}

// Runs tyo on a new thread and waits in a local event loop polled every 5 ms, so the window still
// repaints and takes Abort or close. It returns the worker's result, or nullopt when the window
// closed or the worker threw.
template <typename F> auto Timdb_form::taustalla(F tyo) -> std::optional<std::invoke_result_t<F, std::stop_token>>
{
    using T = std::invoke_result_t<F, std::stop_token>;
    struct Tila {
        std::atomic<bool> valmis{false};
        std::optional<T> tulos;
    };
    // State is shared so a worker left running after an early return still writes into valid
    // memory.
    auto tila = std::make_shared<Tila>();
    // Only one worker runs at a time: any earlier one is told to stop and joined first.
    if (m_tyo.joinable()) {
        m_tyo.request_stop();
        m_tyo.join();
    }
    ++s_taustatyot;
    // Any exception is swallowed and leaves tulos empty, which the caller sees as nullopt.
    m_tyo = std::jthread([tila, tyo = std::move(tyo)](std::stop_token stop) mutable {
        try {
            tila->tulos.emplace(tyo(stop));
        } catch (...) {
        }
        tila->valmis.store(true, std::memory_order_release);
        --s_taustatyot;
    });

    QEventLoop silmukka;
    QTimer kysely;
    kysely.setInterval(5);
    connect(&kysely, &QTimer::timeout, &silmukka, [&] {
        if (tila->valmis.load(std::memory_order_acquire))
            silmukka.quit();
    });
    // The loop is skipped when the worker already finished or the window is already closing.
    if (!tila->valmis.load(std::memory_order_acquire) && !m_suljettu) {
        m_taustasilmukka = &silmukka;
        kysely.start();
        silmukka.exec();
        m_taustasilmukka = nullptr;
    }
    // On close the worker is only asked to stop, not joined; the next call or the jthread's
    // destructor joins it.
    if (m_suljettu || !tila->valmis.load(std::memory_order_acquire)) {
        m_tyo.request_stop();
        return std::nullopt;
    }
    m_tyo.join();
    return std::move(tila->tulos);
}

// Configures the client and fetches url into kohde with a byte limit and total time limit. An HTTP
// error status shows "Failed" plus code and reason and returns false; transport exceptions reach
// the caller. haku drops the space after "Failed" for the search request.
bool Timdb_form::lataa(const QByteArray &url, const QString &kohde, qint64 enintaan, bool haku)
{
    debuggaa(QStringLiteral("IMDB: GET ") + QString::fromLatin1(url));
    HttpCli->URL = url;
    HttpCli->RcvdFile = kohde;
    HttpCli->maxBytes = enintaan;
    HttpCli->totalTimeoutMs = pyynnon_enimmaisaika_ms;
    // Creates the target directory so the client can write the file.
    QDir().mkpath(QFileInfo(kohde).path());
    // Only Abort and the close box take input while the request runs; the
    // result list gets back the focus that disabling it took away.
    const bool lista = Hakutulos_lista->isEnabled(), hyvaksy = hyvaksy_button->isEnabled(),
               peruuta = peruuta_button->isEnabled();
    const bool listalla_fokus = focusWidget() == Hakutulos_lista;
    Hakutulos_lista->setEnabled(false);
    hyvaksy_button->setEnabled(false);
    peruuta_button->setEnabled(false);
    // Restores the previous enabled states and list focus on every exit, including exceptions
    // thrown by Get.
    auto palauta = qScopeGuard([&] {
        Hakutulos_lista->setEnabled(lista);
        hyvaksy_button->setEnabled(hyvaksy);
        peruuta_button->setEnabled(peruuta);
        if (listalla_fokus)
            Hakutulos_lista->setFocus();
    });
    try {
        HttpCli->Get();
    } catch (const EHttpException &e) {
        tila(hae("Imdb.Statusbar.Failed") + (haku ? QString() : QStringLiteral(" ")) + QString::number(e.StatusCode) +
             u' ' + QString::fromLatin1(e.ReasonPhrase));
        return false;
    }
    kieli.tyhjenna_muuttujat();
    kieli.lisaa_muuttuja(QStringLiteral("%bytes%"), QString::number(HttpCli->RcvdCount));
    tila(kieli.hae_muuttujin(QStringLiteral("Imdb.Statusbar.ReceivedBytes")));
    return true;
}

// Reads the file on the UI thread, fixes line breaks in the background and writes the result back
// through QSaveFile. It returns false only when the background step was cancelled or failed; a
// failed write still returns true.
bool Timdb_form::korjaa_rivinvaihdot(const QString &fname)
{
    tila(hae("Imdb.Statusbar.Linefeedfix"));
    const auto korjattu = taustalla([sivu = lue_tiedosto(fname)](std::stop_token) { return imdb::korjaa_rivinvaihdot(sivu); });
    if (!korjattu)
        return false;
    QSaveFile f(fname);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(*korjattu);
        f.commit();
    }
    return true;
}

QString Timdb_form::imdb_palvelin(bool *ok)
{
    // With use_akas on the alias server is used, otherwise the US server, each checked and
    // reported under its own settings key.
    if (asetukset().use_akas())
        return palvelin_avaimella("imdb_alias_palvelin", asetukset().asetukset.imdb_alias_palvelin, ok);
    return palvelin_avaimella("imdb_us_palvelin", asetukset().asetukset.imdb_us_palvelin, ok);
}

// ---------------------------------------------------------------- search

void Timdb_form::hae_imdb()
{
    // An empty search word is refused before any network traffic.
    if (hakusana.isEmpty()) {
        qlt::errorBox(hae("Imdb.Errors.NoSearchWord"));
        return;
    }
    // The warning dialog appears until accepted once; refusing it ends the look-up with Cancel,
    // and m_suljettu stops further steps.
    if (asetukset().asetukset.warn_imdb == 0) {
        Timdb_warning varoitus(this);
        if (qlt::ui().execModal(varoitus) != qlt::mrOk) {
            m_suljettu = true;
            done(qlt::mrCancel);
            return;
        }
        asetukset().asetukset.warn_imdb = 1;
    }
    // Runs at most once per settings session; a cancelled version request can close the window,
    // which the next check catches.
    tarkista_versio();
    if (m_suljettu)
        return;
    tila(hae("Imdb.Statusbar.Searching"));
    const QByteArray sana = imdb::hakusana_osoitteeseen(hakusana);
    debuggaa(QStringLiteral("IMDB hakusana=") + QString::fromLatin1(sana) + QStringLiteral("\\\\"));
    bool ok = false;
    const QString host = imdb_palvelin(&ok);
    if (!ok)
        return;
    const QByteArray url = "http://" + host.toLatin1() + "/Tsearch?title=" + sana + "&restrict=Movies+and+TV";
    if (!lataa(url, kSivu, kSivuEnintaan, true)) {
        // A failed search leaves no stale results or page behind.
        Hakutulos_lista->clear();
        QFile::remove(kSivu);
        return;
    }
    if (!korjaa_rivinvaihdot(kSivu))
        return;
    struct TSivu {
        QStringList rivit;
        bool kesken = false;
        bool hakusivu = false;
    };
    // Decides whether the reply is a result list; a page that is not one is read directly as a
    // title page below.
    auto sivu = taustalla([tavut = lue_tiedosto(kSivu)](std::stop_token stop) {
        TSivu s;
        s.rivit = imdb::sivun_rivit(tavut, &s.kesken);
        s.hakusivu = imdb::on_hakusivu(s.rivit, stop);
        return s;
    });
    if (!sivu)
        return;
    if (sivu->hakusivu) {
        // A page cut at the size limit is still parsed; the user gets a warning, not an error.
        if (sivu->kesken)
            kerro({{false, QString::fromLatin1(kieliavain("Imdb.Errors.PageTooLong")), QString()}});
        tila(hae("Imdb.Statusbar.Cleaning"));
        const auto siivottu_tai = taustalla([r = std::move(sivu->rivit)](std::stop_token stop) { return imdb::siivoa_hakutulokset(r, stop); });
        if (!siivottu_tai)
            return;
        const QStringList &siivottu = *siivottu_tai;
        {
            // The cleaned lines are saved as CP1252 with CRLF and then read back through
            // sivun_rivit, so parsing sees the same line form as any downloaded page.
            QSaveFile f(kSiivottu);
            if (f.open(QIODevice::WriteOnly)) {
                f.write(qlt::toCp1252(siivottu.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
                f.commit();
            }
        }
        tila(hae("Imdb.Statusbar.ParsingSearchResults"));
        const imdb::TOtsikot otsikot{hae("Imdb.ListSeparator.MostPopular"), hae("Imdb.ListSeparator.Movies"),
                                     hae("Imdb.ListSeparator.TvMovies")};
        const auto tulokset = taustalla([sivu = lue_tiedosto(kSiivottu), otsikot](std::stop_token stop) {
            return imdb::lue_hakutulokset(imdb::sivun_rivit(sivu), otsikot, stop);
        });
        // Both working files go whether or not parsing finished.
        QFile::remove(kSivu);
        QFile::remove(kSiivottu);
        if (!tulokset)
            return;
        const imdb::THakutulokset &t = *tulokset;
        // Copied so that each row index of the list finds its code and aka.
        hakutulos_koodit = t.koodit;
        hakutulos_akat = t.akat;
        {
            // Blocked so the selection handler does not run for every inserted row.
            const QSignalBlocker esto(Hakutulos_lista);
            Hakutulos_lista->clear();
            Hakutulos_lista->addItems(t.rivit);
        }
        kerro(t.viestit);
        // With too many results, only the messages and the filled list remain; no row is
        // preselected.
        if (t.liikaa)
            return;
        if (t.rivit.isEmpty()) {
            setWindowTitle(hae("Imdb.NoMovieFound"));
            tila(QString());
            return;
        }
        // A negative valinta leaves no row selected.
        if (t.valinta >= 0) {
            const QSignalBlocker esto(Hakutulos_lista);
            Hakutulos_lista->setCurrentRow(t.valinta);
        }
        // Called directly because the blocked signal did not fire for the preselection.
        Hakutulos_listaClick();
        setWindowTitle(hae("Imdb.SelectMovie"));
    } else {
        lue_elokuvan_tiedot(kSivu);
        QFile::remove(kSivu);
    }
}

void Timdb_form::Hakutulos_listaClick()
{
    tila(QString());
    QString aka;
    // Row 0 is never looked at, and indexes stop below kHakutuloksia; when several rows are
    // selected the last one's aka wins. Example: row 3 selected with aka "X" shows "... aka X".
    for (int i = 1; i < Hakutulos_lista->count() && i < imdb::kHakutuloksia; ++i)
        if (Hakutulos_lista->item(i)->isSelected())
            aka = hakutulos_akat[size_t(i)];
    if (!aka.isEmpty())
        tila(QStringLiteral("... aka ") + aka);
}

void Timdb_form::Hakutulos_listaDblClick()
{
    // Ignored during the cover run and while a request is running, so two requests never share the
    // client or the page file.
    if (m_kansiajo || HttpCli->kaynnissa())
        return;
    const int i = Hakutulos_lista->currentRow();
    const bool valittu = i >= 0 && i < imdb::kHakutuloksia && Hakutulos_lista->item(i)->isSelected();
    // A row outside the arrays, unselected or without a code gets the SelectMovie error instead of
    // a request.
    if (!valittu || hakutulos_koodit[size_t(i)].isEmpty()) {
        qlt::errorBox(hae("Imdb.Errors.SelectMovie"));
        return;
    }
    ajo([this, i] {
        tila(hae("Imdb.Statusbar.Searching"));
        if (hae_elokuvan_sivu(hakutulos_koodit[size_t(i)]))
            lue_elokuvan_tiedot(kSivu);
    });
}

// ---------------------------------------------------------------- title page

bool Timdb_form::hae_elokuvan_sivu(const QString &koodi)
{
    bool ok = false;
    const QString host = imdb_palvelin(&ok);
    if (!ok)
        return false;
    // An old page is removed first so a failed download cannot leave a stale page to be parsed.
    QFile::remove(kSivu);
    if (!lataa("http://" + host.toLatin1() + "/Title?" + imdb::koodi_osoitteeseen(koodi), kSivu, kSivuEnintaan)) {
        QFile::remove(kSivu);
        return false;
    }
    // A successful reply that left no file is reported as a failed download.
    if (!QFile::exists(kSivu)) {
        qlt::errorBox(hae("Imdb.Errors.DownloadFailed"));
        return false;
    }
    return korjaa_rivinvaihdot(kSivu);
}

void Timdb_form::lue_elokuvan_tiedot(const QString &fname)
{
    // Parsing runs on copies of the page bytes, the settings and the current plot, so the worker
    // never reads widgets or the card.
    if (!QFile::exists(fname)) {
        qlt::errorBox(hae("Imdb.Errors.DownloadFailed"));
        return;
    }
    tila(hae("Imdb.Statusbar.ParsingMovieDetails"));
    const auto tiedot = taustalla([sivu = lue_tiedosto(fname), a = imdb_asetukset(), juoni = nykyinen_juoni()](std::stop_token stop) {
        bool kesken = false;
        const QStringList rivit = imdb::sivun_rivit(sivu, &kesken);
        imdb::TElokuvanTiedot t = imdb::lue_elokuvan_tiedot(rivit, a, juoni, stop);
        if (kesken)
            t.viestit.insert(t.viestit.begin(), {false, QString::fromLatin1(kieliavain("Imdb.Errors.PageTooLong")), QString()});
        return t;
    });
    if (!tiedot)
        return;
    const imdb::TElokuvanTiedot &t = *tiedot;
    // An address too long to keep in the card is no cover address.
    loydetty_kansi_url = sivun_arvo(nullptr, t.kansi_url).value_or(QString());
    // Only kept here; the card gets the code when the details are accepted.
    haettu_imdb_koodi = t.haettu_koodi;
    m_import->tagline = t.tagline;
    for (const QString &rivi : t.loki)
        debuggaa(rivi);
    aaniraita_lista->clear();
    aaniraita_lista->addItems(t.aaniraidat);
    // The soundtrack row is set whatever its value; the runtime row only when the parser chose
    // one.
    aaniraita_lista->setCurrentRow(t.aani_valinta);
    kesto_lista->clear();
    kesto_lista->addItems(t.kestot);
    if (t.kesto_valinta >= 0)
        kesto_lista->setCurrentRow(t.kesto_valinta);
    // Marks the card list as changed, since fields and the card are about to be written.
    korttilista.muutettu = true;
    kerro(t.viestit);

    // Each field value below may add a note, which imdb_form uses to place focus and report
    // refusals.
    m_huomautukset.clear();
    if (Main_form) {
        TMain_form &m = *Main_form;
        // A value the page lacked or that was refused leaves the field as it was.
        const auto aseta = [this](QLineEdit *e, const std::optional<QString> &v) {
            if (const auto arvo = sivun_arvo(e, v))
                e->setText(*arvo);
        };
        const auto aseta_combo = [this](QComboBox *c, const std::optional<QString> &v) {
            if (const auto arvo = sivun_arvo(c, v))
                c->setEditText(*arvo);
        };
        aseta(m.nimi_kentta, t.nimi);
        aseta(m.AlkupNimi_kentta, t.alkup_nimi);
        aseta(m.Vuosi_Kentta, t.vuosi);
        aseta(m.Ohjaaja_Kentta, t.ohjaaja);
        aseta(m.Kasikirjoitus_kentta, t.kasikirjoitus);
        // The label changes only when the page gave a script value.
        if (t.kasikirjoitus)
            m.Kasikirjoitus->setText(hae("Main.Script"));
        aseta_combo(m.luokitus_kentta, t.luokitus);
        aseta(m.paanayttelijat_kentta, t.paanayttelijat);
        aseta_combo(m.maa_kentta, t.maa);
        aseta_combo(m.vari_kentta, t.vari);
    }
    if (const auto juoni = sivun_arvo(Main_form ? Main_form->Kommentti_Kentta : nullptr, t.juoni))
        aseta_juoni(*juoni);
    // Ratings have no field here; they go into the card only, without notes.
    if (nykyinen_kortti >= 1 && nykyinen_kortti < korttilista.count()) {
        if (const auto arvosana = sivun_arvo(nullptr, t.arvosana))
            nykyinen().arvosana = *arvosana;
        if (const auto imdb_arvosana = sivun_arvo(nullptr, t.imdb_arvosana))
            nykyinen().imdb_arvosana = *imdb_arvosana;
    }
    tila(QString());
    // Switches to the details view even when no main window exists.
    vaihda_tietonakymaan();
}

std::optional<QString> Timdb_form::sivun_arvo(QWidget *kentta, const std::optional<QString> &arvo)
{
    // No value on the page gives no value to write.
    if (!arvo)
        return std::nullopt;
    TKentanArvo tarkistettu = kentan_arvo(*arvo);
    // When the check has something to report, the log gives the original length and whether the
    // value was taken with characters dropped or refused; a note is kept only when a field is
    // given.
    if (tarkistettu.huomautettavaa()) {
        debuggaa(QStringLiteral("IMDB: a value of %1 characters from the page was %2")
                     .arg(arvo->size())
                     .arg(tarkistettu.arvo ? QStringLiteral("taken without characters a file cannot hold")
                                           : QStringLiteral("not taken")));
        if (kentta)
            m_huomautukset.push_back({kentta, tarkistettu});
    }
    // The checked value, which may be shorter than the page's or nullopt when refused.
    return std::move(tarkistettu.arvo);
}

void Timdb_form::vaihda_tietonakymaan()
{
    m_nakyma = Nakyma::Tiedot;
    // The details view has a fixed size, so the list layout from FormResize no longer changes.
    setFixedSize(kLeveys, kKorkeus);
    setWindowTitle(hae("Imdb.SelectDetails"));
    Hakutulos_lista->hide();
    aaniraita_label->show();
    aaniraita_lista->show();
    vihje_paneeli->show();
    download_cover->show();
    // The checkbox starts from the stored default, then is enabled only when a cover address and a
    // valid card exist.
    download_cover->setChecked(asetukset().asetukset.dl_cover_default);
    if (!loydetty_kansi_url.isEmpty() && nykyinen_kortti >= 1 && nykyinen_kortti < korttilista.count()) {
        download_cover->setEnabled(true);
        // The card is flagged with the address at once, so a later cover run can fetch it even if
        // nothing is downloaded now.
        nykyinen().hae_kansi = true;
        nykyinen().kansi_url = loydetty_kansi_url;
    }
    kesto_label->show();
    kesto_lista->show();
    peruuta_button->show();
    hyvaksy_button->show();
    hyvaksy_button->setFocus();
}

void Timdb_form::hyvaksy_buttonClick()
{
    // Ignored while a request runs.
    if (HttpCli->kaynnissa())
        return;
    // Controls are disabled while the details are written and the cover downloads.
    for (QWidget *w : {static_cast<QWidget *>(hyvaksy_button), static_cast<QWidget *>(peruuta_button),
                       static_cast<QWidget *>(aaniraita_lista), static_cast<QWidget *>(kesto_lista)})
        w->setEnabled(false);
    ajo([this] {
        if (Main_form) {
            if (QListWidgetItem *k = kesto_lista->currentItem()) {
                // An empty conversion leaves the runtime field untouched.
                const QString minuutit = imdb::kesto_minuuteiksi(k->text());
                if (!minuutit.isEmpty())
                    if (const auto kesto = sivun_arvo(Main_form->kesto_kentta, minuutit))
                        Main_form->kesto_kentta->setText(*kesto);
            }
            if (QListWidgetItem *a = aaniraita_lista->currentItem(); a && !a->text().isEmpty())
                Main_form->aani_kentta->setEditText(a->text());
        }
        const bool kortti = nykyinen_kortti >= 1 && nykyinen_kortti < korttilista.count();
        // Box unchecked but a cover available: the card keeps the address and flag so the cover
        // run can fetch it later.
        if (kortti && !download_cover->isChecked() && download_cover->isEnabled() && !loydetty_kansi_url.isEmpty()) {
            nykyinen().kansi_url = loydetty_kansi_url;
            nykyinen().hae_kansi = true;
        }
        // The box is disabled before downloading so the same cover is not downloaded twice.
        if (download_cover->isChecked() && download_cover->isEnabled() && !loydetty_kansi_url.isEmpty()) {
            download_cover->setEnabled(false);
            lataa_kansikuva(loydetty_kansi_url);
        }
        // Closing during the cover download ends here without saving the fields or closing with
        // Ok.
        if (m_suljettu)
            return;
        debuggaa(QStringLiteral("imdb_koodi=") + haettu_imdb_koodi);
        if (kortti && !haettu_imdb_koodi.isEmpty())
            nykyinen().imdb_koodi = haettu_imdb_koodi;
        // Fields are saved into the card, the undo state is stored, then the fields are reloaded
        // from the card.
        dosavefields();
        // Undo takes back the accepted details, not what the card held before.
        if (peruutus && naytetty_on_nykyinen())
            peruutus->tallenna_tila(*m_naytetty);
        updatefields();
        done(qlt::mrOk);
    });
    // Reached still open only when the work threw out through ajo, since every other path ends in
    // done.
    if (isVisible() && !m_suljettu) {
        // The cover failed without a reply: the details stay, for another try or Cancel.
        hyvaksy_button->setEnabled(true);
        peruuta_button->setEnabled(true);
        aaniraita_lista->setEnabled(true);
        kesto_lista->setEnabled(true);
    }
}

void Timdb_form::peruuta_buttonClick()
{
    // Restores the snapshot before closing with Cancel.
    palauta_kortti();
    done(qlt::mrCancel);
}

bool Timdb_form::naytetty_on_nykyinen() const
{
    // True only when a snapshot exists and the current card is still the one it was taken from, so
    // another card is never overwritten.
    return m_naytetty && nykyinen_kortti >= 1 && nykyinen_kortti < korttilista.count()
           && korttilista[nykyinen_kortti].tunniste == m_naytetty_tunniste;
}

void Timdb_form::palauta_kortti()
{
    // The card goes back to what it was when the look-up began: what was
    // typed before it (stored by the command) stays, the details written
    // into the fields since go.
    if (naytetty_on_nykyinen()) {
        // Assign copies the snapshot into the card, then the fields are reloaded from it.
        nykyinen().Assign(*m_naytetty);
        updatefields();
    }
}

// ---------------------------------------------------------------- covers

bool Timdb_form::lataa_kansikuva(const QString &osoite)
{
    // Downloads a cover to data/temp under a new name, checks its type by its first bytes, renames
    // it with .gif or .jpg and stores the path in the current card.
    debuggaa(QStringLiteral("downloading cover from url: ") + osoite + u'|');
    const imdb::TImdbAsetukset a = imdb_asetukset();
    // Only addresses on the configured cover servers are fetched.
    if (osoite.isEmpty() || !imdb::kelvollinen_kansi_url(osoite, a.kansikuvapalvelimet)) {
        qlt::ui().showMessage(hae("Imdb.Errors.NoCoverUrl"));
        return false;
    }
    tila(hae("Imdb.StatusBar.DownloadingCover"));
    QString nimi;
    // The command hook is preferred when set; without a main window the name is a random
    // eight-digit number.
    if (Main_form)
        nimi = Main_form->komennot.satunnainen_kansi_nimi ? Main_form->komennot.satunnainen_kansi_nimi()
                                                          : Main_form->satunnainen_kansi_nimi();
    else
        nimi = QString::number(QRandomGenerator::global()->bounded(10000000, 99999999));
    // An empty name counts as a failed download.
    if (nimi.isEmpty()) {
        qlt::errorBox(hae("Imdb.Errors.FileNotDownloaded"));
        return false;
    }
    const QString kohde = QStringLiteral("data/temp/") + nimi;
    // The download goes to a .part file, so an incomplete file never has the final name.
    const QString osa = kohde + QStringLiteral(".part");
    bool saatu = false;
    try {
        // A CutOff transport error counts as a failed download; any other transport error is
        // passed on to ajo or the cover loop.
        saatu = lataa(osoite.toLatin1(), osa, kKansiEnintaan);
    } catch (const EHttpTransport &e) {
        QFile::remove(osa);
        if (e.virhe != qlt::HttpError::CutOff)
            throw;
    }
    if (!saatu || !QFile::exists(osa)) {
        QFile::remove(osa);
        qlt::errorBox(hae("Imdb.Errors.FileNotDownloaded"));
        return false;
    }
    QByteArray alku;
    {
        // Three bytes are enough for tunnista_kansi; a file that cannot be opened gives an empty
        // prefix.
        QFile f(osa);
        if (f.open(QIODevice::ReadOnly))
            alku = f.read(3);
    }
    const imdb::TKansityyppi tyyppi = imdb::tunnista_kansi(alku);
    // Anything neither GIF nor JPEG is treated as an HTML reply and discarded.
    if (tyyppi == imdb::TKansityyppi::Muu) {
        qlt::errorBox(hae("Imdb.Errors.ReceivedHtml"));
        debuggaa(QStringLiteral("kansikuvan formaattia ei tunnistettu (=html?)"));
        QFile::remove(osa);
        return false;
    }
    const QString paate = tyyppi == imdb::TKansityyppi::Gif ? QStringLiteral(".gif") : QStringLiteral(".jpg");
    debuggaa(QStringLiteral("Kansikuva tunnistettiin %1 tiedostoksi! (STR1=")
                 .arg(tyyppi == imdb::TKansityyppi::Gif ? QStringLiteral("GIF") : QStringLiteral("JPG")) +
             QString::fromLatin1(alku) + u')');
    // QFile::rename does not replace an existing file, so any file with the target name is removed
    // first.
    QFile::remove(kohde + paate);
    if (!QFile::rename(osa, kohde + paate)) {
        QFile::remove(osa);
        qlt::errorBox(hae("Imdb.Errors.FileNotDownloaded"));
        return false;
    }
    korttilista.muutettu = true;
    if (nykyinen_kortti >= 1 && nykyinen_kortti < korttilista.count()) {
        TKortti &k = nykyinen();
        // Stored with backslashes relative to the working directory; hae_kansi is cleared since
        // the cover is now present.
        k.kansikuva = QStringLiteral("data\\temp\\") + nimi + paate;
        k.kansi_url = osoite;
        k.hae_kansi = false;
    }
    return true;
}

void Timdb_form::hae_kansi_url(int i)
{
    // Cleared first, so any failure leaves no address.
    loydetty_kansi_url.clear();
    if (!hae_elokuvan_sivu(korttilista[i].imdb_koodi))
        return;
    struct TLoydetty {
        QString url;
        QStringList loki;
    };
    // Every line is scanned so all log lines are gathered, but only the first address found is
    // kept; a stop request ends the scan early.
    const auto loydetty = taustalla([sivu = lue_tiedosto(kSivu), hostit = imdb_asetukset().kansikuvapalvelimet](std::stop_token stop) {
        TLoydetty l;
        for (const QString &rivi : imdb::sivun_rivit(sivu)) {
            if (stop.stop_requested())
                break;
            const QString url = imdb::etsi_kansi_url(rivi, hostit, &l.loki);
            if (l.url.isEmpty())
                l.url = url;
        }
        return l;
    });
    // The page is removed even when the scan was cancelled.
    QFile::remove(kSivu);
    if (!loydetty)
        return;
    for (const QString &l : loydetty->loki)
        debuggaa(l);
    loydetty_kansi_url = loydetty->url;
}

void Timdb_form::hae_puuttuvat_kansikuvat()
{
    // m_kansiajo blocks closing, double clicks and the results layout for the whole run.
    m_kansiajo = true;
    m_nakyma = Nakyma::Kannet;
    hakutulos_koodit.fill(QString());
    hakutulos_akat.fill(QString());
    // The close box and system menu are hidden, leaving Abort as the only way out.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    setWindowFlag(Qt::WindowSystemMenuHint, false);
    show();
    setFixedSize(kLeveys, kKorkeus);
    FormResize();
    Abort_Button->show();
    Abort_Button->setEnabled(true);
    pura_kaikki_kannet(false);
    if (Main_form)
        Main_form->kansi_iconClick();
    setCursor(Qt::WaitCursor);
    Hakutulos_lista->setCursor(Qt::WaitCursor);
    // The list only reports found covers here, so selection is turned off.
    Hakutulos_lista->setSelectionMode(QAbstractItemView::NoSelection);

    const auto keskeytetty = [this] { return Abort_ButtonTag == 1; };
    bool loppu = false;
    // Cards 1 to count-1 are visited in order; each is made current and shown, and processEvents
    // lets an Abort click register before the card is touched.
    for (int i = 0; !loppu && i < korttilista.count() - 1;) {
        ++i;
        nykyinen_kortti = i;
        updatefields();
        QCoreApplication::processEvents();
        if (keskeytetty())
            break;
        TKortti &k = korttilista[i];
        // Cards without a code, with a cover file already present, or not flagged are skipped and
        // lose the flag.
        if (k.imdb_koodi.isEmpty() || kansi_olemassa(k) || !k.hae_kansi) {
            k.hae_kansi = false;
            continue;
        }
        try {
            // A card that already holds an http address uses it; otherwise the address is resolved
            // from the title page.
            if (!sisaltaa(QStringLiteral("http://"), k.kansi_url)) {
                tila(hae("Imdb.Statusbar.ResolvingCoverUrl"));
                hae_kansi_url(i);
            } else {
                debuggaa(QStringLiteral("Kortilla %1 on cover_url valmiina, käytetään sitä!").arg(i));
                loydetty_kansi_url = k.kansi_url;
            }
            // The flag is cleared before the download, so a failed download is not retried next
            // run; only the transport error below sets it again.
            korttilista[i].hae_kansi = false;
            if (!loydetty_kansi_url.isEmpty() && lataa_kansikuva(loydetty_kansi_url)) {
                Hakutulos_lista->addItem(hae("Imdb.FoundCover") + u' ' + korttilista[i].nimi);
                Hakutulos_lista->scrollToItem(Hakutulos_lista->item(Hakutulos_lista->count() - 1), QAbstractItemView::PositionAtTop);
            }
        } catch (const EHttpTransport &e) {
            if (i < korttilista.count())
                korttilista[i].hae_kansi = true; // not tried: it stays for the next run
            // Abort ends the run silently; other transport errors are shown, and either way the
            // loop stops.
            if (!e.peruttu()) {
                kieli.tyhjenna_muuttujat();
                kieli.lisaa_muuttuja(QStringLiteral("%error%"), e.teksti);
                qlt::errorBox(kieli.hae_muuttujin(QStringLiteral("Imdb.Errors.Network")));
            }
            loppu = true;
        }
        updatefields();
        if (loppu)
            break;
        // Pause of 5 to 24 seconds, or 1 in fast mode; each second is 100 steps of tauon_askel_ms
        // with event processing, and Abort skips the remaining steps.
        int s = 5 + QRandomGenerator(quint32(QDateTime::currentMSecsSinceEpoch())).bounded(20);
        if (sisaltaa(QStringLiteral("fast"), windowTitle()))
            s = 1;
        for (int sek = s; sek >= 1; --sek) {
            kieli.tyhjenna_muuttujat();
            kieli.lisaa_muuttuja(QStringLiteral("%time%"), QString::number(sek));
            tila(kieli.hae_muuttujin(QStringLiteral("Imdb.Sleeping")));
            for (int n = 0; n < 100 && !keskeytetty(); ++n) {
                QThread::msleep(ulong(tauon_askel_ms));
                QCoreApplication::processEvents();
            }
        }
    }
    unsetCursor();
    Hakutulos_lista->unsetCursor();
    // Clearing the flag first lets the dialog close normally with Ok.
    m_kansiajo = false;
    done(qlt::mrOk);
}

// ---------------------------------------------------------------- version check

void Timdb_form::tarkista_versio()
{
    // Runs once per settings session; the flag is set before any network use, so a failure is not
    // retried.
    TAsetukset &a = asetukset().asetukset;
    if (a.versio_tarkistettu)
        return;
    a.versio_tarkistettu = true;
    if (a.paivitysosoite.isEmpty())
        return;
    // An address that cannot be built from the update setting is reported as a bad host.
    const auto versiotiedoston_osoite = imdb::paivitystiedoston_osoite(a.paivitysosoite, QStringLiteral("qlt_versio.txt"));
    if (!versiotiedoston_osoite) {
        huono_palvelin("paivitysosoite", a.paivitysosoite);
        return;
    }
    tila(hae("Imdb.Statusbar.CheckingVersion"));
    QFile::remove(kVersiotiedosto);
    bool saatu = false;
    // Transport failures are only logged so the search goes on; a cancelled request is rethrown so
    // ajo ends the look-up silently.
    try {
        saatu = lataa(*versiotiedoston_osoite, kVersiotiedosto, kVersioEnintaan);
    } catch (const EHttpTransport &e) {
        QFile::remove(kVersiotiedosto);
        if (e.peruttu())
            throw;
        debuggaa(QStringLiteral("IMDB: version check failed: ") + e.teksti);
        return;
    }
    if (!saatu || !QFile::exists(kVersiotiedosto)) {
        QFile::remove(kVersiotiedosto);
        return;
    }
    if (!korjaa_rivinvaihdot(kVersiotiedosto)) {
        QFile::remove(kVersiotiedosto);
        return;
    }
    const imdb::TVersiotieto v = imdb::lue_versiotiedosto(imdb::sivun_rivit(lue_tiedosto(kVersiotiedosto)), versio);
    QFile::remove(kVersiotiedosto);
    // Only a newer version than the running one leads to the question.
    if (v.uusin <= versio)
        return;
    // The file's message uses \r as separator; all become \n for the dialog.
    QString viesti = v.viesti + u'\r' + hae("Imdb.GotoHomePage");
    viesti.replace(u'\r', u'\n');
    if (qlt::ui().messageDlg(viesti, qlt::MsgType::Information, qlt::Buttons::YesNoKeep) == qlt::mrYes)
        avaa_url(a.kotisivun_osoite);
}
