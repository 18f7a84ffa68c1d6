/*
 * Builds the modal preferences dialog: ten pages in a QTabWidget whose own tab bar is hidden and
 * replaced by TValilehtirivit, a strip that wraps tabs onto several rows. Most fields are tied
 * both ways to a setting of Tasetukset_store by the sido overloads; each registers a store
 * observer and keeps a function in m_irrota that the destructor runs to remove it.
 * lataa_kielitiedot fills the texts from language keys and then calls sovita_koko, which sets
 * every geometry by hand. On a non-spontaneous show, FormShow refills the skin, database, template
 * and language lists from the program folder, and sivu_naytetty refreshes the current page's lists
 * from the main window. Save writes the ini file; Cancel rereads it and reloads the look when a
 * skin was changed. An event filter enforces the key and leave-field rules of a few named fields.
 */
#include "main/asetukset_ikkuna.h"

#include "core/asetukset_form_code.h"
#include "core/debugger.h"
#include "core/lang_code.h"
#include "core/main_form_text.h"
#include "main/main_form_code.h"
#include "main/sorttaus.h"
#include "main/ulkoasu.h"
#include "platform/ansi_case.h"
#include "platform/delphi.h"
#include "platform/interaction.h"
#include "platform/io_error.h"
#include "platform/mail_account.h"
#include "platform/program_home.h"
#include "platform/stored_path.h"
#include "platform/enter_button.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QShowEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QMouseEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

Tasetukset_form *asetukset_ikkuna = nullptr;

namespace {

// The texts of the window: component, language key.
struct TAsetusTeksti {
    // Object name that lataa_kielitiedot passes to findChild.
    const char *komponentti;
    // Language key whose text goes on that object.
    const char *avain;
};

// For each entry, lataa_kielitiedot finds the object by name and sets a group box title, a button
// text or a label text, in that order of checks. An entry whose object is not found or has another
// type changes nothing.
constexpr TAsetusTeksti kTekstit[] = {
    {"ViewMovieRuntimeBox", kieliavain("Options.Display.RuntimeBox.Caption")},
    {"minuutteina", kieliavain("Options.Display.Runtime.Minutes")},
    {"tunteina", kieliavain("Options.Display.Runtime.Hours")},
    {"DisplayBox", kieliavain("Options.Display.DisplayBox.Caption")},
    {"Fade_buttons", kieliavain("Options.Display.UseFadeButtons")},
    {"smoothen_cover", kieliavain("Options.Display.SmoothenCover")},
    {"language_gbox", kieliavain("Options.Display.LanguageBox.Caption")},
    {"lang_note_label", kieliavain("Options.Display.Language.Note")},
    {"skin_gbox", kieliavain("Options.Display.SkinBox.Caption")},
    {"window_skin_label", kieliavain("Options.Display.WindowsSkin")},
    {"button_skin_label", kieliavain("Options.Display.ButtonsSkin")},
    {"uuden_kortin_ominaisuudet_selitys", kieliavain("Options.NewCardDefault.Explain")},
    {"varit_label", kieliavain("Main.Colors")},
    {"kuvasuhde_label", kieliavain("Main.AspectRatio")},
    {"aaniraita_label", kieliavain("Main.Audiotrack")},
    {"formaatti_label", kieliavain("Main.Format")},
    {"valmistusmaa_label", kieliavain("Main.Country")},
    {"lisatiedot_selitys", kieliavain("Options.AdditionalInfo.Explain")},
    {"dvd_label1", kieliavain("Options.DVD.Explain")},
    {"jos_dvd_muuta_aani", kieliavain("Options.DVD.ChangeAudio")},
    {"jos_dvd_muuta_kuva", kieliavain("Options.DVD.ChangeAspectRatio")},
    {"jos_dvd_muuta_region", kieliavain("Options.DVD.ChangeRegion")},
    {"jos_dvd_muuta_dvd_type", kieliavain("Options.DVD.ChangeDvdType")},
    {"avaa_box", kieliavain("Options.Open/Save.OpenBox.Caption")},
    {"avaa_kannet_heti", kieliavain("Options.Open/Save.ExtractAllCovers")},
    {"avaa_kannet_tarvittaessa", kieliavain("Options.Open/Save.ExtractOnTheFly")},
    {"open_note", kieliavain("Options.Open/Save.Note")},
    {"tallenna_box", kieliavain("Options.Open/Save.SaveBox.Caption")},
    {"explain1", kieliavain("Options.Open/Save.Explain1")},
    {"tallenna_sortattuna", kieliavain("Options.Open/Save.SaveAsSorted")},
    {"defaultdb_gbox", kieliavain("Options.Misc.BoxName.DefaultDB")},
    {"proxy_enabled", kieliavain("Options.Internet.Proxy.UseProxy")},
    {"portti_label", kieliavain("Options.Internet.Proxy.Port")},
    {"username_label", kieliavain("Options.Internet.Proxy.Username")},
    {"password_label", kieliavain("Options.Internet.Proxy.Password")},
    {"proxy_note", kieliavain("Options.Internet.Proxy.Note")},
    {"use_akas", kieliavain("Options.Internet.Imdb.UseAkas")},
    {"translate_genres", kieliavain("Options.Internet.Imdb.TranslateGenres")},
    {"imdb_akas_lang", kieliavain("Options.Internet.Imdb.AkasLang")},
    {"ftp_and_autosync", kieliavain("Options.FTP.BoxCaption")},
    {"host_label", kieliavain("Options.FTP.Hostname")},
    {"port_label", kieliavain("Options.FTP.Port")},
    {"ftp_username_label", kieliavain("Options.FTP.Login")},
    {"ftp_password_label", kieliavain("Options.FTP.Password")},
    {"upload_as_label", kieliavain("Options.FTP.UploadTo")},
    {"use_template_label", kieliavain("Options.FTP.UseTemplate")},
    {"ftp_close_if_success", kieliavain("Options.FTP.CloseIfSuccess")},
    {"email_smtp_label", kieliavain("Options.Email.Smtp")},
    {"email_addr_label", kieliavain("Options.Email.Address")},
    {"email_name_label", kieliavain("Options.Email.Name")},
    {"email_loginname_label", kieliavain("Options.Email.LoginName")},
    {"email_logon", kieliavain("Options.Email.RequiresLogin")},
    {"email_info", kieliavain("Options.Email.Info")},
    {"get_from_outlook", kieliavain("Options.Email.ImportOutlook")},
    {"loanremind_gbox", kieliavain("Options.Misc.BoxName.LoanRemind")},
    {"notify_enabled", kieliavain("Options.Misc.NotifyLoaned")},
    {"days_label", kieliavain("Options.Misc.Days")},
    {"length_gbox", kieliavain("Options.Misc.BoxName.TapeLength")},
    {"kysy_pituus", kieliavain("Options.Misc.AskLength")},
    {"ala_kysy_jos", kieliavain("Options.Misc.DontAskIf")},
    {"internaldb_gbox", kieliavain("Options.Misc.BoxName.InternalDB")},
    {"enable_internal_db", kieliavain("Options.Misc.EnableInternalDB")},
    {"autofillActor", kieliavain("Options.Misc.BoxName.AutofillActor")},
    {"BuildActorList", kieliavain("Options.Misc.BuildActorList")},
    {"BuildFromCurrent", kieliavain("Options.Misc.BuildFromCurrent")},
    {"BuildFromDB", kieliavain("Options.Misc.BuildFromInternalDb")},
    {"sidelabels_gbox", kieliavain("Options.Printing.SideLabels.BoxCaption")},
    {"labelcount_help", kieliavain("Options.Printing.SideLabels.Hint")},
    {"dpi_gbox", kieliavain("Options.Printing.DPI.BoxCaption")},
    {"Detect_DPI_button", kieliavain("Options.Printing.Buttons.Detect")},
    {"size_help", kieliavain("Options.Printing.DPI.Hint")},
    {"printsettings_gbox", kieliavain("Options.Printing.Settings.BoxCaption")},
    {"alternative_printing", kieliavain("Options.Printing.AlternativeMethod")},
    {"print_16bit", kieliavain("Options.Printing.16Bit")},
    {"print_24bit", kieliavain("Options.Printing.24Bit")},
    {"alkup_asetukset", kieliavain("Options.Buttons.DefaultSettings")},
    {"Tallenna_button", kieliavain("Options.Buttons.Save")},
    {"peruuta_button", kieliavain("Options.Buttons.Cancel")},
};

// The page captions in page order; the DVD page's caption is fixed.
constexpr const char *kSivut[Tasetukset_form::kSivuja] = {
    kieliavain("Options.Display.TabName"),   kieliavain("Options.NewCardDefault.TabName"),
    kieliavain("Options.AdditionalInfo.TabName"), nullptr,
    kieliavain("Options.Open/Save.TabName"), kieliavain("Options.Internet.TabName"),
    kieliavain("Options.FTP.TabName"),       kieliavain("Options.Email.TabName"),
    kieliavain("Options.Misc.Caption"),      kieliavain("Options.Printing.Caption"),
};

// Object names given to the pages in rakenna. The index order must match the addTab order and the
// Sivu enum.
constexpr const char *kSivujenNimet[Tasetukset_form::kSivuja] = {
    "ulkoasu_tab", "TabSheet2", "lisatiedot_tab", "dvd_options", "IO_tab",
    "internet_tab", "ftp_tabsheet", "email_tab", "misc_tab", "tulostus_tab",
};

// Page indexes in addTab order, from Ulkoasu = 0 to Tulostus = 9. sivu_naytetty switches on them.
enum Sivu { Ulkoasu, UusiKortti, Lisatiedot, Dvd, IO, Internet, Ftp, Email, Misc, Tulostus };

// Turns every carriage return into a line feed, so that a language text "a\rb" shows as two lines,
// "a" and "b", in a word-wrapped label.
QString riveiksi(QString text)
{
    return text.replace(u'\r', u'\n');
}

// Creates a widget of type W under parent and names it. The name is what findChild, kTekstit,
// kSivujenNimet and the event filter find it by, so a misspelt name silently drops its text or
// rule.
template <class W>
W *luo(QWidget *parent, const char *nimi)
{
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(nimi));
    return w;
}

// A label for a long explanation, wrapped to the width its layout gives it.
QLabel *selite(QWidget *parent, const char *nimi)
{
    auto *l = luo<QLabel>(parent, nimi);
    l->setWordWrap(true);
    return l;
}

// A combo whose drop-down list is as wide as its widest item, so that long
// skin and file names are read whole.
class TLeveaLista : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Widens the drop-down to the widest item text plus margins before it opens. For example, with
    // items 80 and 210 pixels wide, a 1-pixel frame and a 16-pixel scroll bar, the list gets 210 +
    // 2 + 16 + 16 = 244 pixels.
    void showPopup() override
    {
        int leveys = 0;
        for (int i = 0; i < count(); ++i)
            leveys = std::max(leveys, view()->fontMetrics().horizontalAdvance(itemText(i)));
        // Room for the item margins, the frame and a scroll bar.
        leveys += 2 * view()->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 16;
        // Never narrower than the combo itself, so short lists keep the usual look.
        view()->setMinimumWidth(std::max(width(), leveys));
        QComboBox::showPopup();
    }
};

// A combo whose text is a value of its own, shown also when the list lacks it.
QComboBox *valinta(QWidget *parent, const char *nimi)
{
    // Editable, so the edit text can hold a stored value that is not among the items. No
    // completer, so typing is not finished from the list. NoInsert, so Enter does not add the
    // typed text as an item. At most twelve items show before the list scrolls.
    QComboBox *c = luo<TLeveaLista>(parent, nimi);
    c->setEditable(true);
    c->setCompleter(nullptr);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMaxVisibleItems(12);
    return c;
}

// Both lists of the main window that the new-card defaults copy.
QStringList paaikkunan_lista(QComboBox *TMain_form::*kentta)
{
    // Reads the items of one combo of the main window through a pointer to member. The list is
    // empty when Main_form or that combo is null.
    QStringList items;
    if (Main_form && Main_form->*kentta) {
        QComboBox *c = Main_form->*kentta;
        for (int i = 0; i < c->count(); ++i)
            items << c->itemText(i);
    }
    return items;
}

// Replaces a combo's items but keeps the text it showed. Signals are blocked while the list is
// rebuilt, so no change handler fires. setCurrentIndex(-1) leaves no item picked, and setEditText
// brings back the saved text, even when the new list lacks it.
void aseta_lista(QComboBox *combo, const QStringList &items)
{
    const QString text = combo->currentText();
    const QSignalBlocker hiljaa(combo);
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(-1);
    combo->setEditText(text);
}

} // namespace

// ---------------------------------------------------------------------------

QStringList jarjestyskentat()
{
    // The texts of the sort window's list in their order, or an empty list when Sort_Form is null.
    // The index of a text here is what SaveSortBy stores.
    QStringList kentat;
    if (Sort_Form) {
        for (int i = 0; i < Sort_Form->Jarjesta_Listbox->count(); ++i)
            kentat << Sort_Form->Jarjesta_Listbox->item(i)->text();
    }
    return kentat;
}

// Two stacked arrow buttons, each 17 by 11 pixels, that step an IntAsetus between min and max.
// Auto-repeat keeps stepping while a button is held. NoFocus keeps both out of the Tab chain.
TUpDown::TUpDown(IntAsetus &position, int min, int max, int step, QWidget *parent)
    : QWidget(parent), m_position(position), m_min(min), m_max(max), m_step(step)
{
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    ylos = new QToolButton(this);
    ylos->setArrowType(Qt::UpArrow);
    alas = new QToolButton(this);
    alas->setArrowType(Qt::DownArrow);
    for (QToolButton *b : {ylos, alas}) {
        b->setFixedSize(17, 11);
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        l->addWidget(b);
    }
    QObject::connect(ylos, &QToolButton::clicked, this, [this] { qlt::guarded([this] { napsauta(1); }); });
    QObject::connect(alas, &QToolButton::clicked, this, [this] { qlt::guarded([this] { napsauta(-1); }); });
}

void TUpDown::napsauta(int suunta)
{
    // Steps and clamps into [m_min, m_max]. For example, with the label-count range 5 to 15, step
    // 1, value 15 and the up button, clamp(16) = 15 keeps it at 15. For DPI, 9995 + 10 is clamped
    // to 9999. OnClick then runs even when the value did not change.
    m_position.set(std::clamp(m_position() + suunta * m_step, m_min, m_max));
    if (OnClick)
        OnClick();
}

// ---------------------------------------------------------------------------

TValilehtirivit::TValilehtirivit(QTabWidget &sivut, QWidget *parent)
    : QWidget(parent), m_sivut(sivut)
{
    // Hides the page control's own tab bar and draws the tabs itself. Each page change reruns
    // jarjesta, because the row holding the current tab moves to the bottom.
    setObjectName(QStringLiteral("valilehdet"));
    setFocusPolicy(Qt::TabFocus);
    sivut.tabBar()->hide();
    connect(&sivut, &QTabWidget::currentChanged, this, [this] {
        jarjesta();
        update();
    });
}

// Sizes each tab with the style, fills rows greedily, moves the current tab's row to the bottom
// and widens the rows to the full width. The result is stored in m_laatikot, m_rivi, m_riveja and
// m_rivin_korkeus.
void TValilehtirivit::jarjesta()
{
    const int n = m_sivut.count();
    // At least 1, so a widget not yet laid out still gets a usable row width.
    const int leveys = std::max(1, width());
    std::vector<int> leveydet(n);
    m_rivin_korkeus = 0;
    for (int i = 0; i < n; ++i) {
        QStyleOptionTab opt;
        opt.initFrom(this);
        opt.shape = QTabBar::RoundedNorth;
        opt.text = m_sivut.tabText(i);
        const QSize teksti(fontMetrics().horizontalAdvance(opt.text), fontMetrics().height());
        const QSize koko = style()->sizeFromContents(QStyle::CT_TabBarTab, &opt,
                                                     teksti + QSize(style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &opt, this),
                                                                    style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &opt, this)),
                                                     this);
        // A tab wider than the strip is cut to the strip's width, so it still fits one row.
        leveydet[i] = std::min(koko.width(), leveys);
        // All rows share the height of the tallest tab.
        m_rivin_korkeus = std::max(m_rivin_korkeus, koko.height());
    }

    // Tabs go on a row while they fit; then every row is widened to the full width.
    m_rivi.assign(n, 0);
    // A tab that does not fit starts a new row, unless the current row is still empty. For
    // example, with a width of 300 and tabs of 120, 120 and 120, the rows are [0, 1] and [2].
    std::vector<std::vector<int>> rivit(1);
    int x = 0;
    for (int i = 0; i < n; ++i) {
        if (x + leveydet[i] > leveys && !rivit.back().empty()) {
            rivit.emplace_back();
            x = 0;
        }
        rivit.back().push_back(i);
        x += leveydet[i];
    }
    // The row that holds the current tab. It stays 0 when no page is current.
    m_riveja = int(rivit.size());
    const int nykyinen = m_sivut.currentIndex();
    int nykyisen_rivi = 0;
    for (int r = 0; r < m_riveja; ++r)
        for (int i : rivit[r])
            if (i == nykyinen)
                nykyisen_rivi = r;

    m_laatikot.assign(n, QRect());
    // For example, with three rows and the current tab on row 0, row 1 is drawn at 0, row 2 at 1
    // and row 0 at 2, next to the page.
    int paikka = 0; // rows keep their order, the current one moves to the bottom
    for (int r = 0; r < m_riveja; ++r) {
        if (r == nykyisen_rivi)
            continue;
        for (int i : rivit[r])
            m_rivi[i] = paikka;
        ++paikka;
    }
    for (int i : rivit[nykyisen_rivi])
        m_rivi[i] = m_riveja - 1;
    for (const std::vector<int> &rivi : rivit) {
        int summa = 0;
        for (int i : rivi)
            summa += leveydet[i];
        // Spare width is handed out only when there are several rows. A single row keeps its tabs'
        // natural widths.
        const int lisa = m_riveja > 1 ? leveys - summa : 0;
        int vasen = 0;
        int jaettu = 0;
        for (size_t k = 0; k < rivi.size(); ++k) {
            const int i = rivi[k];
            // The spare width is shared in proportion to tab width, by integer division; the last
            // tab takes what is left, so the row ends exactly at the strip's edge. For example,
            // with a width of 300 and tabs of 100 and 100, the spare is 100: the first gets 100 *
            // 100 / 200 = 50 and the last gets 100 - 50 = 50.
            const int oma = k + 1 == rivi.size() ? lisa - jaettu : lisa * leveydet[i] / std::max(1, summa);
            jaettu += oma;
            m_laatikot[i] = QRect(vasen, m_rivi[i] * m_rivin_korkeus, leveydet[i] + oma, m_rivin_korkeus);
            vasen += leveydet[i] + oma;
        }
    }
    // The row count may have changed, so the layout is told that the size hint is new.
    updateGeometry();
}

QRect TValilehtirivit::tabRect(int i) const
{
    // An empty rectangle for an index outside the laid-out tabs.
    return i >= 0 && i < int(m_laatikot.size()) ? m_laatikot[size_t(i)] : QRect();
}

QSize TValilehtirivit::sizeHint() const
{
    // Height is the row count times the row height; the width is whatever the strip has now.
    return {width(), m_riveja * m_rivin_korkeus};
}

void TValilehtirivit::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    const int nykyinen = m_sivut.currentIndex();
    // The current tab last, as it overlaps its neighbours.
    std::vector<int> jarjestys;
    for (int i = 0; i < int(m_laatikot.size()); ++i)
        if (i != nykyinen)
            jarjestys.push_back(i);
    if (nykyinen >= 0 && nykyinen < int(m_laatikot.size()))
        jarjestys.push_back(nykyinen);
    for (int i : jarjestys) {
        QStyleOptionTab opt;
        opt.initFrom(this);
        opt.shape = QTabBar::RoundedNorth;
        opt.rect = m_laatikot[size_t(i)];
        opt.text = m_sivut.tabText(i);
        opt.row = m_rivi[size_t(i)];
        // Whether a tab touches the left or right edge picks its style position, which decides how
        // its ends are drawn.
        const bool eka = opt.rect.left() == 0;
        const bool vika = opt.rect.right() >= width() - 1;
        opt.position = eka && vika ? QStyleOptionTab::OnlyOneTab
                       : eka       ? QStyleOptionTab::Beginning
                       : vika      ? QStyleOptionTab::End
                                   : QStyleOptionTab::Middle;
        // initFrom copies the widget's focus to every tab. Only the current tab may show it, and
        // only while the strip itself has focus.
        opt.state &= ~QStyle::State_HasFocus;
        if (i == nykyinen) {
            opt.state |= QStyle::State_Selected;
            if (hasFocus())
                opt.state |= QStyle::State_HasFocus;
        }
        p.drawControl(QStyle::CE_TabBarTab, opt);
    }
}

void TValilehtirivit::mousePressEvent(QMouseEvent *event)
{
    // Only the left button picks a page.
    if (event->button() != Qt::LeftButton)
        return;
    // Choosing a page moves the rows, so the tab is found first.
    for (int i = 0; i < int(m_laatikot.size()); ++i) {
        if (m_laatikot[size_t(i)].contains(event->position().toPoint())) {
            // setCurrentIndex runs jarjesta at once through currentChanged, which rewrites
            // m_laatikot. Returning here keeps the loop from testing the new rectangles against
            // the same point.
            m_sivut.setCurrentIndex(i);
            return;
        }
    }
}

void TValilehtirivit::keyPressEvent(QKeyEvent *event)
{
    const int n = m_sivut.count();
    if (n > 0 && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        // Left and Right wrap around. For example, with n = 10, Left on page 0 gives (0 + 9) % 10
        // = 9, and Right on page 9 gives 10 % 10 = 0. Adding n - 1 instead of subtracting 1 keeps
        // the sum from going below zero.
        m_sivut.setCurrentIndex((m_sivut.currentIndex() + (event->key() == Qt::Key_Right ? 1 : n - 1)) % n);
        return;
    }
    QWidget::keyPressEvent(event);
}

void TValilehtirivit::resizeEvent(QResizeEvent *event)
{
    // A new width can change how many tabs fit on each row.
    QWidget::resizeEvent(event);
    jarjesta();
}

// ---------------------------------------------------------------------------

Tasetukset_form::Tasetukset_form(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_store(asetukset_form())
{
    // The dialog is modal and its window flags ask only for a title bar. The widgets are built
    // first, because every later step finds them by name.
    setObjectName(QStringLiteral("asetukset_form"));
    setModal(true);
    rakenna();
    // Every value goes into preferences.ini and the cards made from it, whose
    // characters are Windows-1252's. Passwords are sealed, not written as text.
    for (QLineEdit *e : findChildren<QLineEdit *>())
        if (!e->validator() && e->echoMode() == QLineEdit::Normal)
            rajaa_tallennettaviin(e);
    // A language change calls lataa_kielitiedot through this registration. The destructor removes
    // it.
    kieli.rekisteroi_ikkuna(Tlang::Asetukset, [this] { lataa_kielitiedot(); });
    // The window opens on the first page unless nayta asks for another.
    PageControl->setCurrentIndex(0);
    // A first layout with the texts the widgets have now. lataa_kielitiedot lays them out again
    // once the language texts are set.
    sovita_koko();
}

Tasetukset_form::~Tasetukset_form()
{
    // A shown window is closed by the base class, when a focused combo still
    // reports its text as picked; none of this window's handlers may run then.
    for (QObject *o : findChildren<QObject *>())
        o->disconnect(this);
    // No language reload may reach this window once it is gone.
    kieli.poista_ikkuna(Tlang::Asetukset);
    // Each function removes one store observer, so a later store change no longer touches a
    // destroyed widget.
    for (const auto &irrota : m_irrota)
        irrota();
}

void Tasetukset_form::rakenna()
{
    PageControl = luo<QTabWidget>(this, "PageControl");
    // The addTab order fixes the page indexes that kSivujenNimet, kSivut and Sivu rely on.
    PageControl->addTab(ulkoasu_sivu(), QString());
    PageControl->addTab(uusi_kortti_sivu(), QString());
    PageControl->addTab(lisatiedot_sivu(), QString());
    // The DVD caption is set here once; its entry in kSivut is null, so lataa_kielitiedot leaves
    // it alone.
    PageControl->addTab(dvd_sivu(), QStringLiteral("DVD"));
    PageControl->addTab(io_sivu(), QString());
    PageControl->addTab(internet_sivu(), QString());
    PageControl->addTab(ftp_sivu(), QString());
    PageControl->addTab(sahkoposti_sivu(), QString());
    PageControl->addTab(misc_sivu(), QString());
    PageControl->addTab(tulostus_sivu(), QString());
    for (int i = 0; i < kSivuja; ++i) {
        QWidget *sivu = PageControl->widget(i);
        sivu->setObjectName(QLatin1String(kSivujenNimet[i]));
        // Close spacing, so that the pages keep near the designed height.
        for (QLayout *l : sivu->findChildren<QLayout *>()) {
            const bool ryhmassa = qobject_cast<QGroupBox *>(l->parentWidget()) != nullptr;
            if (l->parentWidget() == sivu || ryhmassa) {
                // A page's own layout gets 6 pixels all round. A group box layout gets 2 at the
                // top and 4 at the bottom, below its title. Layouts inside other plain widgets,
                // such as the number rows on the printing page, keep their defaults.
                l->setContentsMargins(6, ryhmassa ? 2 : 6, 6, ryhmassa ? 4 : 6);
                l->setSpacing(3);
            }
        }
    }
    // Page changes made while hidden, in the constructor or in nayta, run no page handler.
    // showEvent runs it for the page that is current at that moment.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int sivu) {
        if (isVisible())
            qlt::guarded([this, sivu] { sivu_naytetty(sivu); });
    });

    alkup_asetukset = luo<QPushButton>(this, "alkup_asetukset");
    Tallenna_button = luo<QPushButton>(this, "Tallenna_button");
    peruuta_button = luo<QPushButton>(this, "peruuta_button");
    // Enter clicks Save or Cancel while that button has the focus.
    for (QPushButton *b : {Tallenna_button, peruuta_button})
        qlt::clickOnEnterWhenFocused(b);
    // Enter never resets the settings, not even on this button: only a
    // click or Space does.
    alkup_asetukset->setAutoDefault(false);
    connect(alkup_asetukset, &QPushButton::clicked, this, [this] { qlt::guarded([this] { alkup_asetuksetClick(); }); });
    connect(Tallenna_button, &QPushButton::clicked, this, [this] { qlt::guarded([this] { Tallenna_buttonClick(); }); });
    // Cancel goes through reject, which rereads the stored settings when the window is visible.
    connect(peruuta_button, &QPushButton::clicked, this, [this] { reject(); });

    // The tab rows stand in for the page control's own tab bar, which is
    // hidden: neither it nor the page control (whose focus goes to that bar)
    // takes the focus. Made last, the rows follow the buttons in the focus
    // chain, so Tab goes round from them through the page to the buttons.
    valilehdet = new TValilehtirivit(*PageControl, this);
    // Without NoFocus here, Tab would stop on the hidden bar or on the page control.
    PageControl->tabBar()->setFocusPolicy(Qt::NoFocus);
    PageControl->setFocusPolicy(Qt::NoFocus);
    PageControl->setFocusProxy(nullptr);
}

// ------------------------------------------------------------------ bindings

void Tasetukset_form::sido(QAbstractButton *button, BoolAsetus &value, bool radio)
{
    // The button starts from the stored value, and later store changes are copied in with its
    // signals blocked, so the click handler below does not write the value back.
    button->setChecked(value());
    const int id = value.onChange([button](bool on) {
        const QSignalBlocker hiljaa(button);
        button->setChecked(on);
    });
    m_irrota.push_back([&value, id] { value.removeObserver(id); });
    if (radio)
        button->setAutoExclusive(false); // the store keeps the pair exclusive
    connect(button, &QAbstractButton::clicked, this, [button, &value, radio](bool on) {
        // A click on a checked radio button keeps it checked.
        if (radio && !on) {
            button->setChecked(true);
            on = true;
        }
        qlt::guarded([&value, on] { value.set(on); });
    });
}

void Tasetukset_form::sido(QLineEdit *edit, TextAsetus &value)
{
    edit->setText(value());
    const int id = value.onChange([edit](const QString &text) {
        // setText is skipped when the text is already equal, so the store echoing the user's own
        // edit does not move the cursor.
        if (edit->text() != text)
            edit->setText(text);
    });
    m_irrota.push_back([&value, id] { value.removeObserver(id); });
    // textEdited fires only for the user's typing, not for setText, so store updates do not loop
    // back.
    connect(edit, &QLineEdit::textEdited, this, [&value](const QString &text) { value.set(text); });
}

void Tasetukset_form::sido(QComboBox *combo, TextAsetus &value, std::function<void()> muutos)
{
    // setEditText shows the stored text even when no item matches it.
    combo->setEditText(value());
    const int id = value.onChange([combo](const QString &text) {
        if (combo->currentText() != text)
            combo->setEditText(text);
    });
    m_irrota.push_back([&value, id] { value.removeObserver(id); });
    // Only the user's picks and typing run the change handler.
    const auto kayttaja = [&value, combo, muutos] {
        value.set(combo->currentText());
        if (muutos)
            qlt::guarded(muutos);
    };
    // activated fires for a pick from the list and textEdited for typing in the line edit.
    // Programmatic changes, such as aseta_lista, fire neither.
    connect(combo, &QComboBox::activated, this, kayttaja);
    if (combo->lineEdit())
        connect(combo->lineEdit(), &QLineEdit::textEdited, this, kayttaja);
}

// One row a field from r on: the caption in column 0, the field made by tee in
// column 1. Returns the next free row.
template <class W>
int Tasetukset_form::kenttarivit(QGridLayout *l, QWidget *parent, std::initializer_list<TKenttarivi> rivit, int r,
                                 W *(*tee)(QWidget *, const char *))
{
    // Each row makes a label named rivi.otsikko in column 0 and a field named rivi.kentta in
    // column 1, tied to *rivi.arvo.
    for (const TKenttarivi &rivi : rivit) {
        l->addWidget(luo<QLabel>(parent, rivi.otsikko), r, 0);
        W *kentta = tee(parent, rivi.kentta);
        l->addWidget(kentta, r++, 1);
        sido(kentta, *rivi.arvo);
    }
    return r;
}

// ------------------------------------------------------------------ pages

QWidget *Tasetukset_form::ulkoasu_sivu()
{
    Tasetukset_store &s = m_store;
    auto *sivu = new QWidget;
    auto *l = new QGridLayout(sivu);

    auto *kesto = luo<QGroupBox>(sivu, "ViewMovieRuntimeBox");
    auto *kl = new QVBoxLayout(kesto);
    auto *minuutteina = luo<QRadioButton>(kesto, "minuutteina");
    auto *tunteina = luo<QRadioButton>(kesto, "tunteina");
    kl->addWidget(minuutteina);
    kl->addWidget(tunteina);
    // The runtime unit is a radio pair that the store keeps exclusive.
    sido(minuutteina, s.minuutteina, true);
    sido(tunteina, s.tunteina, true);

    auto *nayta = luo<QGroupBox>(sivu, "DisplayBox");
    auto *nl = new QVBoxLayout(nayta);
    auto *fade = luo<QCheckBox>(nayta, "Fade_buttons");
    // This tooltip is fixed text and is not in kTekstit, so a language change leaves it as it is.
    fade->setToolTip(QStringLiteral("Näyttää liukuvan valoefektin napeille, kun viet hiiren niiden päälle"));
    auto *smooth = luo<QCheckBox>(nayta, "smoothen_cover");
    nl->addWidget(fade);
    nl->addWidget(smooth);
    sido(fade, s.Fade_buttons);
    sido(smooth, s.smoothen_cover);

    auto *kielet = luo<QGroupBox>(sivu, "language_gbox");
    auto *ll = new QVBoxLayout(kielet);
    auto *language = valinta(kielet, "language");
    ll->addWidget(language);
    ll->addWidget(selite(kielet, "lang_note_label"));
    // Besides storing the pick, languageChange falls back to the first listed language when the
    // name has no file.
    sido(language, s.language, [this] { languageChange(); });

    auto *skin = luo<QGroupBox>(sivu, "skin_gbox");
    auto *sl = new QGridLayout(skin);
    auto *skin_dir = valinta(skin, "skin_dir");
    auto *button_dir = valinta(skin, "button_dir");
    sl->addWidget(luo<QLabel>(skin, "window_skin_label"), 0, 0);
    sl->addWidget(skin_dir, 0, 1);
    sl->addWidget(luo<QLabel>(skin, "button_skin_label"), 1, 0);
    sl->addWidget(button_dir, 1, 1);
    // A skin pick is applied to the main window at once by the change handlers.
    sido(skin_dir, s.skin_dir, [this] { skin_dirChange(); });
    sido(button_dir, s.button_dir, [this] { button_dirChange(); });
    // A skin is picked from the list only: no edit of the text, also none
    // from the context menu or a drop.
    for (QComboBox *c : {skin_dir, button_dir}) {
        // Read-only blocks typing; the event filter also beeps on keys that would type.
        c->lineEdit()->setReadOnly(true);
        c->installEventFilter(this);
    }

    l->addWidget(kesto, 0, 0);
    l->addWidget(nayta, 0, 1);
    l->addWidget(kielet, 1, 0);
    l->addWidget(skin, 1, 1);
    // The stretch row below the groups keeps them at the top of the page.
    l->setRowStretch(2, 1);
    return sivu;
}

QWidget *Tasetukset_form::uusi_kortti_sivu()
{
    Tasetukset_store &s = m_store;
    auto *sivu = new QWidget;
    auto *l = new QGridLayout(sivu);
    l->addWidget(selite(sivu, "uuden_kortin_ominaisuudet_selitys"), 0, 0, 1, 2);
    // Four list fields on rows 1 to 4; r comes back as 5. The country line edit then takes row 5
    // and the stretch row 6.
    int r = kenttarivit(l, sivu,
                        {
                            {"Vari_Kentta_oletus", "varit_label", &s.Vari_Kentta_oletus},
                            {"kuvasuhde_kentta_oletus", "kuvasuhde_label", &s.kuvasuhde_kentta_oletus},
                            {"aani_kentta_oletus", "aaniraita_label", &s.aani_kentta_oletus},
                            {"Nopeus_kentta_oletus", "formaatti_label", &s.Nopeus_kentta_oletus},
                        },
                        1, valinta);
    r = kenttarivit(l, sivu, {{"maa_kentta_oletus", "valmistusmaa_label", &s.maa_kentta_oletus}}, r, luo<QLineEdit>);
    l->setRowStretch(r, 1);
    l->setColumnStretch(1, 1);
    return sivu;
}

QWidget *Tasetukset_form::lisatiedot_sivu()
{
    Tasetukset_store &s = m_store;
    auto *sivu = new QWidget;
    auto *l = new QGridLayout(sivu);
    l->addWidget(selite(sivu, "lisatiedot_selitys"), 0, 0, 1, 2);
    // The four custom names use labels lisatiedot1_label to lisatiedot4_label and edits
    // custom1_default to custom4_default. lataa_kielitiedot finds the labels by these names.
    TextAsetus *arvot[] = {&s.custom1_default, &s.custom2_default, &s.custom3_default, &s.custom4_default};
    for (int i = 0; i < 4; ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        l->addWidget(luo<QLabel>(sivu, ("lisatiedot" + n + "_label").constData()), i + 1, 0);
        auto *e = luo<QLineEdit>(sivu, ("custom" + n + "_default").constData());
        l->addWidget(e, i + 1, 1);
        sido(e, *arvot[i]);
        // The event filter saves all four names on every key release in these edits.
        e->installEventFilter(this);
    }
    l->setRowStretch(5, 1);
    l->setColumnStretch(1, 1);
    return sivu;
}

QWidget *Tasetukset_form::dvd_sivu()
{
    Tasetukset_store &s = m_store;
    auto *sivu = new QWidget;
    auto *l = new QGridLayout(sivu);
    l->addWidget(selite(sivu, "dvd_label1"), 0, 0, 1, 2);
    auto *aani = luo<QCheckBox>(sivu, "jos_dvd_muuta_aani");
    auto *aani_c = valinta(sivu, "aani_kentta_jos_dvd");
    auto *kuva = luo<QCheckBox>(sivu, "jos_dvd_muuta_kuva");
    auto *kuva_c = valinta(sivu, "kuva_kentta_jos_dvd");
    l->addWidget(aani, 1, 0);
    l->addWidget(aani_c, 1, 1);
    l->addWidget(kuva, 2, 0);
    l->addWidget(kuva_c, 2, 1);
    sido(aani, s.jos_dvd_muuta_aani);
    // Both combos get an empty first item in dvd_optionsShow.
    sido(aani_c, s.aani_kentta_jos_dvd);
    sido(kuva, s.jos_dvd_muuta_kuva);
    sido(kuva_c, s.kuva_kentta_jos_dvd);

    // The region and disc-type choices wait under a covering panel; they
    // do nothing and are not stored.
    auto *alla = new QWidget(sivu);
    auto *al = new QGridLayout(alla);
    al->setContentsMargins(0, 0, 0, 0);
    // These four widgets are tied to no setting.
    al->addWidget(luo<QCheckBox>(alla, "jos_dvd_muuta_region"), 0, 0);
    al->addWidget(luo<QComboBox>(alla, "region_kentta_jos_dvd"), 0, 1);
    al->addWidget(luo<QCheckBox>(alla, "jos_dvd_muuta_dvd_type"), 1, 0);
    al->addWidget(luo<QComboBox>(alla, "dvd_type_kentta_jos_dvd"), 1, 1);
    l->addWidget(alla, 3, 0, 1, 2);
    auto *panel = luo<QLabel>(sivu, "Panel2");
    panel->setText(QStringLiteral("feature under construction"));
    panel->setAlignment(Qt::AlignCenter);
    panel->setFrameShape(QFrame::StyledPanel);
    // A filled background lets the label hide what lies under it in the same grid cell.
    panel->setAutoFillBackground(true);
    l->addWidget(panel, 3, 0, 1, 2);
    // The label is added after the panel it covers, and raise keeps it on top in stacking order.
    panel->raise();
    l->setRowStretch(4, 1);
    l->setColumnStretch(1, 1);
    return sivu;
}

QWidget *Tasetukset_form::io_sivu()
{
    Tasetukset_store &s = m_store;
    auto *sivu = new QWidget;
    auto *l = new QVBoxLayout(sivu);

    auto *avaa = luo<QGroupBox>(sivu, "avaa_box");
    auto *al = new QVBoxLayout(avaa);
    auto *heti = luo<QRadioButton>(avaa, "avaa_kannet_heti");
    auto *tarvittaessa = luo<QRadioButton>(avaa, "avaa_kannet_tarvittaessa");
    al->addWidget(heti);
    al->addWidget(tarvittaessa);
    al->addWidget(selite(avaa, "open_note"));
    // Only the on-demand button is tied by sido. The immediate button is wired by hand below,
    // because choosing it must go through avaa_kannet_hetiClick.
    sido(tarvittaessa, s.avaa_kannet_tarvittaessa, true);
    // The extraction that checking this button starts runs with the window disabled.
    heti->setChecked(s.avaa_kannet_heti());
    // Exclusivity is off here too; the store's observer unchecks the partner.
    heti->setAutoExclusive(false);
    const int id = s.avaa_kannet_heti.onChange([heti](bool on) {
        const QSignalBlocker hiljaa(heti);
        heti->setChecked(on);
    });
    m_irrota.push_back([&s, id] { s.avaa_kannet_heti.removeObserver(id); });
    connect(heti, &QRadioButton::clicked, this, [this, heti] {
        // A click always leaves this button checked, even a click on an already checked one.
        heti->setChecked(true);
        qlt::guarded([this] { avaa_kannet_hetiClick(); });
    });

    auto *tallenna = luo<QGroupBox>(sivu, "tallenna_box");
    auto *tl = new QVBoxLayout(tallenna);
    tl->addWidget(selite(tallenna, "explain1"));
    auto *sortattuna = luo<QCheckBox>(tallenna, "tallenna_sortattuna");
    tl->addWidget(sortattuna);
    sido(sortattuna, s.tallenna_sortattuna);
    // Not tied by sido: its index, not its text, is stored, through SaveSortByChange.
    auto *sortby = luo<QComboBox>(tallenna, "SaveSortBy");
    // The filter swallows most typed keys on this combo.
    sortby->installEventFilter(this);
    tl->addWidget(sortby);
    connect(sortby, &QComboBox::activated, this, [this](int i) { qlt::guarded([this, i] { SaveSortByChange(i); }); });

    auto *oletus = luo<QGroupBox>(sivu, "defaultdb_gbox");
    auto *ol = new QVBoxLayout(oletus);
    auto *default_open = valinta(oletus, "default_open");
    ol->addWidget(default_open);
    sido(default_open, s.default_open);
    // The filter turns typing in this field into a beep and a reset to the first file.
    default_open->installEventFilter(this);

    l->addWidget(avaa);
    l->addWidget(tallenna);
    l->addWidget(oletus);
    l->addStretch(1);
    return sivu;
}

QWidget *Tasetukset_form::internet_sivu()
{
    Tasetukset_store &s = m_store;
    auto *sivu = new QWidget;
    auto *l = new QVBoxLayout(sivu);

    auto *proxy = luo<QGroupBox>(sivu, "GroupBox1");
    proxy->setTitle(QStringLiteral("Proxy"));
    auto *pl = new QGridLayout(proxy);
    auto *enabled = luo<QCheckBox>(proxy, "proxy_enabled");
    sido(enabled, s.proxy_enabled);
    auto *addr = luo<QLineEdit>(proxy, "proxy_addr");
    auto *port = luo<QLineEdit>(proxy, "proxy_port");
    auto *user = luo<QLineEdit>(proxy, "proxy_username");
    auto *pass = luo<QLineEdit>(proxy, "proxy_password");
    // The proxy password is shown masked; the constructor does not limit masked edits to the
    // stored characters.
    pass->setEchoMode(QLineEdit::Password);
    sido(addr, s.proxy_addr);
    sido(port, s.proxy_port);
    sido(user, s.proxy_username);
    sido(pass, s.proxy_password);
    pl->addWidget(enabled, 0, 0);
    pl->addWidget(addr, 0, 1);
    pl->addWidget(luo<QLabel>(proxy, "portti_label"), 0, 2);
    pl->addWidget(port, 0, 3);
    pl->addWidget(luo<QLabel>(proxy, "username_label"), 1, 0);
    pl->addWidget(user, 1, 1);
    pl->addWidget(luo<QLabel>(proxy, "password_label"), 1, 2);
    pl->addWidget(pass, 1, 3);
    pl->addWidget(selite(proxy, "proxy_note"), 2, 0, 1, 4);
    pl->setColumnStretch(1, 2);
    pl->setColumnStretch(3, 1);

    auto *imdb = luo<QGroupBox>(sivu, "imdbgrpbox");
    imdb->setTitle(QStringLiteral("Imdb"));
    auto *il = new QGridLayout(imdb);
    auto *akas = luo<QCheckBox>(imdb, "use_akas");
    auto *genret = luo<QCheckBox>(imdb, "translate_genres");
    auto *kieli_c = valinta(imdb, "akas_lang");
    // An editable combo, so a stored country not in this list still shows as text.
    kieli_c->addItems({QStringLiteral("Finland"), QStringLiteral("Sweden"), QStringLiteral("France"),
                       QStringLiteral("Denmark"), QStringLiteral("West Germany"), QStringLiteral("Spain"),
                       QStringLiteral("France"), QStringLiteral("Hungary"), QStringLiteral("Italy"),
                       QStringLiteral("Portugal")});
    sido(akas, s.use_akas);
    sido(genret, s.translate_genres);
    sido(kieli_c, s.akas_lang);
    il->addWidget(akas, 0, 0, 1, 2);
    il->addWidget(genret, 1, 0, 1, 2);
    il->addWidget(luo<QLabel>(imdb, "imdb_akas_lang"), 2, 0);
    il->addWidget(kieli_c, 2, 1);
    il->setColumnStretch(1, 1);

    l->addWidget(proxy);
    l->addWidget(imdb);
    l->addStretch(1);
    return sivu;
}

QWidget *Tasetukset_form::ftp_sivu()
{
    Tasetukset_store &s = m_store;
    auto *sivu = new QWidget;
    auto *l = new QVBoxLayout(sivu);
    auto *box = luo<QGroupBox>(sivu, "ftp_and_autosync");
    auto *bl = new QGridLayout(box);
    int r = kenttarivit(bl, box,
                        {
                            {"ftp_host_edit", "host_label", &s.ftp_host_edit},
                            {"ftp_port_edit", "port_label", &s.ftp_port_edit},
                            {"ftp_username_edit", "ftp_username_label", &s.ftp_username_edit},
                            {"ftp_password_edit", "ftp_password_label", &s.ftp_password_edit},
                            {"ftp_upload_to_edit", "upload_as_label", &s.ftp_upload_to_edit},
                        },
                        0, luo<QLineEdit>);
    // kenttarivit made this edit by name; it is looked up here to mask it.
    box->findChild<QLineEdit *>(QStringLiteral("ftp_password_edit"))->setEchoMode(QLineEdit::Password);
    bl->addWidget(luo<QLabel>(box, "use_template_label"), r, 0);
    auto *templates = valinta(box, "templates");
    bl->addWidget(templates, r++, 1);
    // FormShow fills the templates list and stores the first template when none is set.
    sido(templates, s.templates);
    auto *sulje = luo<QCheckBox>(box, "ftp_close_if_success");
    bl->addWidget(sulje, r++, 0, 1, 2);
    sido(sulje, s.ftp_close_if_success);
    bl->setColumnStretch(1, 1);
    l->addWidget(box);
    l->addStretch(1);
    return sivu;
}

QWidget *Tasetukset_form::sahkoposti_sivu()
{
    Tasetukset_store &s = m_store;
    auto *sivu = new QWidget;
    auto *l = new QGridLayout(sivu);
    int r = kenttarivit(l, sivu,
                        {
                            {"smtp_palvelin", "email_smtp_label", &s.smtp_palvelin},
                            {"email_addr", "email_addr_label", &s.email_addr},
                            {"email_nimi", "email_name_label", &s.email_nimi},
                            {"email_username", "email_loginname_label", &s.email_username},
                        },
                        0, luo<QLineEdit>);
    auto *logon = luo<QCheckBox>(sivu, "email_logon");
    l->addWidget(logon, r++, 1);
    sido(logon, s.email_logon);
    l->addWidget(selite(sivu, "email_info"), r++, 0, 1, 2);
    auto *tuo = luo<QPushButton>(sivu, "get_from_outlook");
    qlt::clickOnEnterWhenFocused(tuo);
    // Hidden until email_tabShow finds a default mail account with a display name.
    tuo->hide();
    l->addWidget(tuo, r++, 1, Qt::AlignLeft);
    connect(tuo, &QPushButton::clicked, this, [this] { qlt::guarded([this] { get_from_outlookClick(); }); });
    l->setRowStretch(r, 1);
    l->setColumnStretch(1, 1);
    return sivu;
}

QWidget *Tasetukset_form::misc_sivu()
{
    Tasetukset_store &s = m_store;
    auto *sivu = new QWidget;
    auto *l = new QGridLayout(sivu);

    auto *laina = luo<QGroupBox>(sivu, "loanremind_gbox");
    auto *ll = new QHBoxLayout(laina);
    auto *notify = luo<QCheckBox>(laina, "notify_enabled");
    auto *paivat = luo<QLineEdit>(laina, "notify_dates");
    // At most three digits of days; notify_datesExit checks the text when the focus leaves.
    paivat->setMaxLength(3);
    paivat->setFixedWidth(36);
    paivat->installEventFilter(this);
    ll->addWidget(notify);
    ll->addWidget(paivat);
    ll->addWidget(luo<QLabel>(laina, "days_label"));
    ll->addStretch(1);
    sido(notify, s.notify_enabled);
    sido(paivat, s.notify_dates);

    auto *pituus = luo<QGroupBox>(sivu, "length_gbox");
    auto *pl = new QVBoxLayout(pituus);
    auto *kysy = luo<QCheckBox>(pituus, "kysy_pituus");
    auto *ala = luo<QCheckBox>(pituus, "ala_kysy_jos");
    ala->setToolTip(QStringLiteral("Vihje: Alkuperäiset kasetit kannattaa numeroida AP1, AP2, AP3 jne .."));
    auto *sisaltaa = luo<QLineEdit>(pituus, "ala_kysy_jos_sisaltaa");
    sisaltaa->setToolTip(QStringLiteral("Huomaa: Jos elokuva on formaatiltaan DVD, ei tietoja luonnollisesti kysytä..."));
    // When this edit is left empty, ala_kysy_jos_sisaltaaExit turns the option off.
    sisaltaa->installEventFilter(this);
    pl->addWidget(kysy);
    pl->addWidget(ala);
    pl->addWidget(sisaltaa);
    sido(kysy, s.kysy_pituus);
    sido(ala, s.ala_kysy_jos);
    sido(sisaltaa, s.ala_kysy_jos_sisaltaa);

    auto *sisainen = luo<QGroupBox>(sivu, "internaldb_gbox");
    auto *sl = new QVBoxLayout(sisainen);
    auto *db = luo<QCheckBox>(sisainen, "enable_internal_db");
    sl->addWidget(db);
    sido(db, s.enable_internal_db);

    auto *nayttelijat = luo<QGroupBox>(sivu, "autofillActor");
    // The two sources side by side under the switch.
    auto *nl = new QGridLayout(nayttelijat);
    // The switch spans both columns of row 0; the two sources sit side by side on row 1.
    const struct {
        const char *nimi;
        BoolAsetus *arvo;
        int rivi, sarake, leveys;
    } ruudut[] = {{"BuildActorList", &s.BuildActorList, 0, 0, 2},
                  {"BuildFromCurrent", &s.BuildFromCurrent, 1, 0, 1},
                  {"BuildFromDB", &s.BuildFromDB, 1, 1, 1}};
    for (const auto &r : ruudut) {
        auto *c = luo<QCheckBox>(nayttelijat, r.nimi);
        nl->addWidget(c, r.rivi, r.sarake, 1, r.leveys);
        sido(c, *r.arvo);
    }

    // One group under the other: side by side the Finnish texts do not fit.
    l->addWidget(laina, 0, 0);
    l->addWidget(pituus, 1, 0);
    l->addWidget(sisainen, 2, 0);
    l->addWidget(nayttelijat, 3, 0);
    l->setRowStretch(4, 1);
    return sivu;
}

QWidget *Tasetukset_form::tulostus_sivu()
{
    Tasetukset_store &s = m_store;
    auto *sivu = new QWidget;
    auto *l = new QGridLayout(sivu);
    auto *otsikko = luo<QLabel>(sivu, "Label12");
    otsikko->setText(QStringLiteral("Tulostettavien tarrojen värimäärä"));

    // A read-only number beside its up-down: the number shows the stored
    // text until the first click.
    const auto luku = [this](QWidget *parent, const char *nimi, TextAsetus &teksti, IntAsetus &paikka, int min,
                             int max, int askel, const char *updown) {
        auto *rivi = new QWidget(parent);
        auto *rl = new QHBoxLayout(rivi);
        rl->setContentsMargins(0, 0, 0, 0);
        rl->setSpacing(0);
        auto *e = luo<QLineEdit>(rivi, nimi);
        e->setReadOnly(true);
        e->setFixedWidth(48);
        sido(e, teksti);
        auto *ud = new TUpDown(paikka, min, max, askel, rivi);
        ud->setObjectName(QLatin1String(updown));
        // The text is written as a plain number, for example position 11 gives "11".
        ud->OnClick = [&teksti, &paikka] { teksti.set(QString::number(paikka())); };
        rl->addWidget(e);
        rl->addWidget(ud);
        rl->addStretch(1);
        return rivi;
    };

    auto *tarrat = luo<QGroupBox>(sivu, "sidelabels_gbox");
    auto *tl = new QVBoxLayout(tarrat);
    // The label count runs from 5 to 15 in steps of 1; DPI below runs from 50 to 9999 in steps of
    // 10.
    tl->addWidget(luku(tarrat, "Tarroja", s.Tarroja, s.UpDown1, 5, 15, 1, "UpDown1"));
    tl->addWidget(selite(tarrat, "labelcount_help"));

    auto *dpi = luo<QGroupBox>(sivu, "dpi_gbox");
    auto *dl = new QGridLayout(dpi);
    dl->addWidget(new QLabel(QStringLiteral("X:"), dpi), 0, 0);
    dl->addWidget(luku(dpi, "DPI_X_EDIT", s.DPI_X_EDIT, s.UpDown_DPI_X, 50, 9999, 10, "UpDown_DPI_X"), 0, 1);
    dl->addWidget(new QLabel(QStringLiteral("Y:"), dpi), 1, 0);
    dl->addWidget(luku(dpi, "DPI_Y_EDIT", s.DPI_Y_EDIT, s.UpDown_DPI_Y, 50, 9999, 10, "UpDown_DPI_Y"), 1, 1);
    auto *tunnista = luo<QPushButton>(dpi, "Detect_DPI_button");
    qlt::clickOnEnterWhenFocused(tunnista);
    dl->addWidget(tunnista, 2, 0, 1, 2);
    // The store works out the DPI; the fields show the result through their observers.
    connect(tunnista, &QPushButton::clicked, this, [this] { qlt::guarded([this] { m_store.Detect_DPI_buttonClick(); }); });
    auto *ohje = luo<QFrame>(dpi, "Panel1");
    auto *ohl = new QVBoxLayout(ohje);
    ohl->setContentsMargins(2, 2, 2, 2);
    ohl->addWidget(selite(ohje, "size_help"));
    // The help panel spans all three rows to the right of the DPI fields.
    dl->addWidget(ohje, 0, 2, 3, 1);
    dl->setColumnStretch(2, 1);

    auto *asetukset = luo<QGroupBox>(sivu, "printsettings_gbox");
    auto *al = new QVBoxLayout(asetukset);
    auto *vaihto = luo<QCheckBox>(asetukset, "alternative_printing");
    vaihto->setToolTip(QStringLiteral("Kokeile tätä jos tulostus ei toimi tai se ongelmoi"));
    auto *b16 = luo<QRadioButton>(asetukset, "print_16bit");
    auto *b24 = luo<QRadioButton>(asetukset, "print_24bit");
    al->addWidget(vaihto);
    al->addWidget(b16);
    al->addWidget(b24);
    sido(vaihto, s.alternative_printing);
    sido(b16, s.print_16bit, true);
    sido(b24, s.print_24bit, true);

    l->addWidget(otsikko, 0, 0, 1, 2);
    l->addWidget(tarrat, 1, 0);
    l->addWidget(asetukset, 1, 1, 2, 1);
    l->addWidget(dpi, 2, 0);
    l->setRowStretch(3, 1);
    return sivu;
}

// ------------------------------------------------------------------ texts

void Tasetukset_form::lataa_kielitiedot()
{
    // Sets the window title, the captions of the nine pages with a key and every text listed in
    // kTekstit.
    setWindowTitle(kieli.hae(QStringLiteral("Options.Caption")));
    for (int i = 0; i < kSivuja; ++i) {
        if (kSivut[i])
            PageControl->setTabText(i, kieli.hae(QLatin1String(kSivut[i])));
    }
    for (const TAsetusTeksti &t : kTekstit) {
        QObject *o = findChild<QObject *>(QLatin1String(t.komponentti));
        const QString text = riveiksi(kieli.hae(QLatin1String(t.avain)));
        if (auto *g = qobject_cast<QGroupBox *>(o))
            g->setTitle(text);
        else if (auto *b = qobject_cast<QAbstractButton *>(o))
            b->setText(text);
        else if (auto *l = qobject_cast<QLabel *>(o))
            l->setText(text);
    }
    // The four custom labels read "1. <text>" to "4. <text>", built from one shared language text.
    const QString kentta = kieli.hae(QStringLiteral("Options.AdditionalInfo.Field"));
    for (int i = 1; i <= 4; ++i) {
        if (auto *l = findChild<QLabel *>(QStringLiteral("lisatiedot%1_label").arg(i)))
            l->setText(QString::number(i) + QStringLiteral(". ") + kentta);
    }
    // New text lengths change the tab rows and the page heights, so the window is laid out again.
    sovita_koko();
}

// The tab rows take what their texts need, and the window grows when the
// tallest page needs more than the designed height leaves it.
void Tasetukset_form::sovita_koko()
{
    constexpr int kReuna = 4;
    constexpr int kNapit = 44; // the button row below the pages
    // The strip spans the window width less a 4-pixel edge on each side. jarjesta then reflows the
    // tabs at that width, and the strip takes the height of its rows.
    valilehdet->setGeometry(kReuna, kReuna, kLeveys - 2 * kReuna, valilehdet->height());
    valilehdet->jarjesta();
    const int tabit = valilehdet->sizeHint().height();
    valilehdet->resize(valilehdet->width(), tabit);

    // The pages lie inside the tab widget's frame.
    const int kehys = 2 * PageControl->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, PageControl);
    const int sivun_leveys = kLeveys - 2 * kReuna - kehys;
    // The page height starts at the designed window height less the tab rows and the button row.
    int sivu = kKorkeus - kNapit - tabit;
    for (int i = 0; i < PageControl->count(); ++i) {
        QLayout *l = PageControl->widget(i)->layout();
        if (!l)
            continue;
        l->activate();
        // Layouts with wrapped labels are asked for their height at the page's actual width; the
        // others give their minimum height.
        const int tarve = l->hasHeightForWidth() ? l->totalHeightForWidth(sivun_leveys) : l->totalMinimumSize().height();
        sivu = std::max(sivu, tarve + kehys);

    }
    PageControl->setGeometry(kReuna, kReuna + tabit, kLeveys - 2 * kReuna, sivu);
    // The two kReuna terms cancel, so the window height is tabs + page + 44. For example, 44
    // pixels of tabs and a 300-pixel page give 388.
    const int korkeus = kReuna + tabit + sivu + kNapit - kReuna;
    setFixedSize(kLeveys, korkeus);
    alkup_asetukset->setGeometry(8, korkeus - 34, 130, 25);
    // Save and Cancel are 88 pixels wide each, with 8 pixels between them and 8 to the right edge:
    // Save at kLeveys - 192, Cancel at kLeveys - 96.
    Tallenna_button->setGeometry(kLeveys - 2 * 92 - 8, korkeus - 34, 88, 25);
    peruuta_button->setGeometry(kLeveys - 92 - 4, korkeus - 34, 88, 25);
}

// ------------------------------------------------------------------ showing

void Tasetukset_form::nayta(int sivu)
{
    // A page index outside 0 to kSivuja - 1 keeps the current page.
    if (sivu >= 0 && sivu < kSivuja)
        PageControl->setCurrentIndex(sivu);
    qlt::ui().execModal(*this);
}

void Tasetukset_form::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events, sent by the window system rather than by the program, skip the
    // centring and refilling below.
    if (event->spontaneous())
        return;
    // The window is centred on the primary screen's free area on each program-initiated show.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    qlt::guarded([this] {
        // The lists are filled before the page handler runs, so the page sees fresh lists.
        FormShow();
        sivu_naytetty(PageControl->currentIndex());
    });
    fokus_sivun_alkuun();
}

void Tasetukset_form::fokus_sivun_alkuun()
{
    // Wherever the focus was when the window last closed, it opens at the
    // start of the page it shows.
    QWidget *sivu = PageControl->currentWidget();
    // Walks the focus chain from the dialog until it comes back round to it. The first widget on
    // the current page that takes Tab focus, is visible and enabled, and passes focus to no proxy
    // gets the focus. If there is none, the focus stays where it was.
    for (QWidget *w = nextInFocusChain(); w != this; w = w->nextInFocusChain()) {
        if (sivu->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(this) && w->isEnabled()
            && !w->focusProxy()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void Tasetukset_form::tayta_tiedostolista(QComboBox *combo, const QString &kansio, const QString &suodin,
                                          bool poista_paate)
{
    QStringList nimet;
    // An empty folder means the program home. Otherwise the stored relative folder is resolved
    // under it; when that fails, the path is empty and the list comes out empty.
    const QString polku = kansio.isEmpty() ? qlt::programHome() : qlt::resolveStoredPath(qlt::programHome(), kansio).value_or(QString());
    // The search pattern is logged with forward slashes, whether or not the folder exists.
    const QString kuvio = QDir(qlt::programHome()).filePath(QString(kansio).replace(u'\\', u'/')) + (kansio.isEmpty() ? QString() : QStringLiteral("/")) + suodin;
    debuggaa_aina(QDir::cleanPath(kuvio));
    if (!polku.isEmpty()) {
        QDir dir(polku);
        dir.setNameFilters({suodin});
        dir.setFilter(QDir::Files | QDir::Hidden);
        // Only files, hidden ones included, sorted by name regardless of case.
        dir.setSorting(QDir::Name | QDir::IgnoreCase);
        nimet = dir.entryList();
    }
    QStringList items;
    for (qsizetype i = 0; i < nimet.size(); ++i) {
        if (i > 0)
            debuggaa_aina(nimet[i]);
        QString nimi = nimet[i];
        // suodin.mid(1) drops the leading "*", so "*.lang" removes ".lang" in any case. For
        // example, "English.LANG" becomes "English".
        if (poista_paate)
            nimi.remove(suodin.mid(1), Qt::CaseInsensitive);
        items << nimi;
    }
    // The combo keeps its current text even when the file list no longer has it.
    aseta_lista(combo, items);
}

void Tasetukset_form::FormShow()
{
    // Starts unchanged, so Cancel reloads the look only after a skin pick during this showing.
    ulkoasu_muutettu = false;
    Tasetukset_store &s = m_store;

    // Skins: folders under "skins" whose skin.ini provides windows or buttons,
    // by the skin loader's own rule.
    const QString kuvio = QDir(qlt::programHome()).filePath(QStringLiteral("skins/*.*"));
    debuggaa(QStringLiteral("asetukset_form (skinlist) hakemisto=") + kuvio);
    // tarjotut_skinit lists the skin folders that supply windows or buttons. The two lists are
    // merged here for the log only.
    const QStringList ikkunakansiot = tarjotut_skinit(QStringLiteral("Windows"));
    const QStringList nappikansiot = tarjotut_skinit(QStringLiteral("Buttons"));
    QStringList loydetyt = ikkunakansiot + nappikansiot;
    loydetyt.sort(Qt::CaseInsensitive);
    loydetyt.removeDuplicates();
    for (qsizetype i = 0; i < loydetyt.size(); ++i)
        debuggaa((i == 0 ? QStringLiteral("findfirst(skin)=") : QStringLiteral("found skin=")) + loydetyt[i]);
    QStringList ikkunat, napit;
    // Each list is turned to lower case by pienet_kirjaimet, then sorted and de-duplicated on its
    // own.
    for (const QString &nimi : ikkunakansiot)
        ikkunat << pienet_kirjaimet(nimi);
    for (const QString &nimi : nappikansiot)
        napit << pienet_kirjaimet(nimi);
    for (QStringList *lista : {&ikkunat, &napit}) {
        lista->sort();
        lista->removeDuplicates();
    }
    aseta_lista(findChild<QComboBox *>(QStringLiteral("skin_dir")), ikkunat);
    aseta_lista(findChild<QComboBox *>(QStringLiteral("button_dir")), napit);

    // Databases in the program home, listed with their extension.
    tayta_tiedostolista(findChild<QComboBox *>(QStringLiteral("default_open")), QString(), QStringLiteral("*.QLT"), false);
    auto *templates = findChild<QComboBox *>(QStringLiteral("templates"));
    tayta_tiedostolista(templates, QStringLiteral("data\\templates"), QStringLiteral("*.HTML"), false);
    // With no template stored, the first one found is stored. An empty folder gives an empty text.
    if (s.templates().isEmpty())
        s.templates.set(templates->itemText(0));
    // Languages are listed without the .lang extension, matching the name languageChange resolves.
    tayta_tiedostolista(findChild<QComboBox *>(QStringLiteral("language")), QStringLiteral("data\\lang"),
                        QStringLiteral("*.lang"), true);
}

void Tasetukset_form::sivu_naytetty(int sivu)
{
    // Pages without a case refill nothing on being shown.
    switch (sivu) {
    case UusiKortti:
        TabSheet2Show();
        break;
    case Lisatiedot:
        lisatiedot_tabShow();
        break;
    case Dvd:
        dvd_optionsShow();
        break;
    case IO:
        IO_tabShow();
        break;
    case Email:
        email_tabShow();
        break;
    default:
        break;
    }
}

void Tasetukset_form::TabSheet2Show()
{
    // The new-card defaults offer the main window's current choices; each combo keeps its stored
    // text.
    aseta_lista(findChild<QComboBox *>(QStringLiteral("Nopeus_kentta_oletus")), paaikkunan_lista(&TMain_form::formaatti_kentta));
    aseta_lista(findChild<QComboBox *>(QStringLiteral("kuvasuhde_kentta_oletus")), paaikkunan_lista(&TMain_form::kuvasuhde_kentta));
    aseta_lista(findChild<QComboBox *>(QStringLiteral("aani_kentta_oletus")), paaikkunan_lista(&TMain_form::aani_kentta));
    aseta_lista(findChild<QComboBox *>(QStringLiteral("Vari_Kentta_oletus")), paaikkunan_lista(&TMain_form::vari_kentta));
}

void Tasetukset_form::lisatiedot_tabShow()
{
    // The per-format choice is not shown: the names always go to the entry
    // for all formats (saveLisatiedot).
}

void Tasetukset_form::dvd_optionsShow()
{
    // An empty first item lets the user pick no replacement value.
    aseta_lista(findChild<QComboBox *>(QStringLiteral("aani_kentta_jos_dvd")),
                QStringList{QString()} + paaikkunan_lista(&TMain_form::aani_kentta));
    aseta_lista(findChild<QComboBox *>(QStringLiteral("kuva_kentta_jos_dvd")),
                QStringList{QString()} + paaikkunan_lista(&TMain_form::kuvasuhde_kentta));
}

void Tasetukset_form::IO_tabShow()
{
    auto *sortby = findChild<QComboBox *>(QStringLiteral("SaveSortBy"));
    // Refilling runs no SaveSortByChange; the stored index is picked again.
    const QSignalBlocker hiljaa(sortby);
    sortby->clear();
    sortby->addItems(jarjestyskentat());
    sortby->setCurrentIndex(m_store.asetukset.SaveSortBy);
}

void Tasetukset_form::email_tabShow()
{
    const std::optional<qlt::MailAccount> tili = qlt::mailAccounts().defaultAccount();
    // The import button shows only for a default mail account that has a display name.
    findChild<QPushButton *>(QStringLiteral("get_from_outlook"))->setVisible(tili && !tili->displayName.isEmpty());
}

// ------------------------------------------------------------------ buttons

void Tasetukset_form::kentasta_poistutaan(QWidget *kentta)
{
    // Runs the leave check of the two fields that have one, found by object name; for any other
    // widget it does nothing.
    if (!kentta)
        return;
    if (kentta->objectName() == u"notify_dates")
        notify_datesExit();
    else if (kentta->objectName() == u"ala_kysy_jos_sisaltaa")
        ala_kysy_jos_sisaltaaExit();
}

void Tasetukset_form::Tallenna_buttonClick()
{
    // The focused field's leave check runs before writing, so its corrected value is the one
    // saved.
    kentasta_poistutaan(focusWidget());
    try {
        // On an IoError the message names the ini file and the error, and the window stays open
        // with nothing accepted.
        m_store.Kirjoita_ini();
    } catch (const qlt::IoError &e) {
        kieli.tyhjenna_muuttujat();
        kieli.lisaa_muuttuja(QStringLiteral("%fname%"), QDir::toNativeSeparators(Tasetukset_store::ini_tiedosto()));
        kieli.lisaa_muuttuja(QStringLiteral("%error%"), e.message());
        qlt::errorBox(kieli.hae_muuttujin(QStringLiteral("Options.PreferencesNotSaved")));
        return;
    }
    // The main window's fields are updated after the dialog has been accepted.
    accept();
    m_store.vaikutukset().updatefields();
}

void Tasetukset_form::peruuta_buttonClick()
{
    AsetusVaikutukset &v = m_store.vaikutukset();
    // Cancel always closes; a file that cannot be written back gets one warning.
    qlt::guarded([this] { m_store.lue_ini(Tasetukset_store::Kirjoitusvirhe::Varoita); });
    qlt::guarded([&v] { v.updatefields(); });
    // Skin picks were applied to the main window at once, so they are undone by loading and
    // drawing the look again.
    if (ulkoasu_muutettu) {
        ulkoasu_muutettu = false;
        qlt::guarded([&v] {
            v.lataa_ulkoasu();
            v.piirra_paaikkuna();
        });
    }
}

void Tasetukset_form::reject()
{
    // The cancel steps run only while the window is shown; closing it always goes on to the base
    // reject.
    if (isVisible())
        peruuta_buttonClick();
    QDialog::reject();
}

void Tasetukset_form::alkup_asetuksetClick()
{
    // After the store is reset, the current page's lists are refilled; the fields follow through
    // their observers.
    m_store.resetoi_asetukset();
    sivu_naytetty(PageControl->currentIndex());
}

// ------------------------------------------------------------------ handlers

void Tasetukset_form::skin_dirChange()
{
    // Marks the look as changed, so that Cancel reloads the stored look.
    ulkoasu_muutettu = true;
    const QString nimi = m_store.skin_dir();
    auto *napit = findChild<QComboBox *>(QStringLiteral("button_dir"));
    // When a button skin has the same name, matched exactly and with case, the button skin follows
    // the window skin.
    if (napit->findText(nimi, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
        m_store.button_dir.set(nimi);
    AsetusVaikutukset &v = m_store.vaikutukset();
    // The new look is loaded and the main window redrawn at once, before Save.
    v.lataa_ulkoasu();
    v.piirra_paaikkuna();
}

void Tasetukset_form::button_dirChange()
{
    ulkoasu_muutettu = true;
    AsetusVaikutukset &v = m_store.vaikutukset();
    v.lataa_ulkoasu();
    v.piirra_paaikkuna();
}

void Tasetukset_form::languageChange()
{
    const QString nimi = m_store.language();
    // Only a bare file name is accepted: no separator, no drive colon, and not "." or "..".
    const bool pelkka_nimi = !nimi.isEmpty() && !nimi.contains(u'/') && !nimi.contains(u'\\') && !nimi.contains(u':')
                             && nimi != u"." && nimi != u"..";
    const auto polku = pelkka_nimi ? qlt::resolveStoredPath(qlt::programHome(), QStringLiteral("data\\lang\\") + nimi + QStringLiteral(".lang"))
                                   : std::nullopt;
    // The pick stays when data\lang\<name>.lang resolves to an existing file. Otherwise the store
    // is set to the first listed language, for example for "../x" or an empty name.
    if (polku && QFileInfo(*polku).isFile())
        return;
    auto *c = findChild<QComboBox *>(QStringLiteral("language"));
    m_store.language.set(c->itemText(0));
}

void Tasetukset_form::default_openKeyUp()
{
    // Every key release in this field beeps, and the text goes back to the first listed database,
    // if there is one.
    qlt::ui().beep();
    auto *c = findChild<QComboBox *>(QStringLiteral("default_open"));
    if (c->count() > 0)
        m_store.default_open.set(c->itemText(0));
}

void Tasetukset_form::SaveSortByChange(int index)
{
    // Stores the index of the picked sort field from jarjestyskentat's order.
    m_store.asetukset.SaveSortBy = index;
}

void Tasetukset_form::notify_datesExit()
{
    // When qlt::parseInt's result tests false, an error is shown and the value becomes 30.
    if (qlt::parseInt(m_store.notify_dates()))
        return;
    qlt::errorBox(kieli.hae(QStringLiteral("Options.InvalidRemindValue")));
    m_store.notify_dates.set(QStringLiteral("30"));
}

void Tasetukset_form::ala_kysy_jos_sisaltaaExit()
{
    // Without a text to match, the option has nothing to act on, so it is turned off.
    if (m_store.ala_kysy_jos_sisaltaa().isEmpty())
        m_store.ala_kysy_jos.set(false);
}

void Tasetukset_form::saveLisatiedot()
{
    Tasetukset_store &s = m_store;
    // The four custom names are written into the additional-info settings under the language's
    // text for all formats.
    aseta_lisatieto_nimet(s.asetukset.lisatiedot, kieli.hae(QStringLiteral("Options.AdditionalInfo.DefaultForAll")),
                          s.custom1_default(), s.custom2_default(), s.custom3_default(), s.custom4_default());
}

void Tasetukset_form::get_from_outlookClick()
{
    const std::optional<qlt::MailAccount> tili = qlt::mailAccounts().defaultAccount();
    // Without a default account, nothing changes and a warning is shown.
    if (!tili) {
        qlt::warningBox(kieli.hae(QStringLiteral("Options.Email.NoAccount")));
        return;
    }
    // Copies the account's display name, address, SMTP server and POP3 user name into the email
    // fields.
    m_store.email_nimi.set(tili->displayName);
    m_store.email_addr.set(tili->emailAddress);
    m_store.smtp_palvelin.set(tili->smtpServer);
    m_store.email_username.set(tili->pop3UserName);
}

void Tasetukset_form::avaa_kannet_hetiClick()
{
    // No setting may change while the covers are extracted.
    setEnabled(false);
    // The scope guard turns the window back on even when setting the value throws.
    const auto palauta = qScopeGuard([this] { setEnabled(true); });
    m_store.avaa_kannet_heti.set(true);
}

// ------------------------------------------------------------------ keys and focus

bool Tasetukset_form::eventFilter(QObject *watched, QEvent *event)
{
    const QString nimi = watched->objectName();
    const QEvent::Type tyyppi = event->type();
    QObject *kentta = watched;
    // The line edit inside an editable combo counts as the combo, so rules keyed on the combo's
    // name cover both.
    if (auto *e = qobject_cast<QLineEdit *>(watched); e && qobject_cast<QComboBox *>(e->parent()))
        kentta = e->parent();
    const QString kentan_nimi = kentta->objectName();

    if (tyyppi == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (kentan_nimi == u"skin_dir" || kentan_nimi == u"button_dir") {
            // Typing beeps; Tab, Enter and Esc work as in the rest of the window.
            const bool kirjoittaa = (!k->text().isEmpty() && k->text().at(0).isPrint()) || k->key() == Qt::Key_Delete
                                    || k->key() == Qt::Key_Backspace;
            if (kirjoittaa) {
                qlt::ui().beep();
                return true;
            }
        } else if (kentan_nimi == u"SaveSortBy") {
            // Keys with text are swallowed, so typing cannot pick an item; arrows, which carry no
            // text, still move the choice, and Tab and Escape pass.
            if (!k->text().isEmpty() && k->key() != Qt::Key_Tab && k->key() != Qt::Key_Escape)
                return true;
        } else if (kentan_nimi == u"default_open") {
            // A key press seen here since the focus arrived is what lets the next release count as
            // typing.
            m_default_open_painettu = true;
        }
    } else if (tyyppi == QEvent::KeyRelease) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Auto-repeated releases are ignored. This branch returns without calling the base filter.
        if (kentan_nimi == u"default_open" && !k->isAutoRepeat()) {
            // The release of the key that brought the focus here is not the user's typing.
            if (m_default_open_painettu)
                qlt::guarded([this] { default_openKeyUp(); });
            return false;
        }
        // Any key release in a custom-name edit saves all four names.
        if (nimi.startsWith(QLatin1String("custom")) && nimi.endsWith(QLatin1String("_default")))
            qlt::guarded([this] { saveLisatiedot(); });
    } else if (tyyppi == QEvent::FocusIn) {
        // Arriving at the combo itself resets the flag, so the release of the key that moved the
        // focus here is ignored.
        if (kentan_nimi == u"default_open" && watched == kentta)
            m_default_open_painettu = false;
    } else if (tyyppi == QEvent::FocusOut) {
        // Only a real move of the focus within the window, while it is shown, runs the leave
        // check.
        const Qt::FocusReason syy = static_cast<QFocusEvent *>(event)->reason();
        // Focus lost to a popup, a message box or another window is no leaving.
        if (syy != Qt::PopupFocusReason && syy != Qt::ActiveWindowFocusReason && isVisible())
            qlt::guarded([this, watched] { kentasta_poistutaan(qobject_cast<QWidget *>(watched)); });
    }
    // Everything not swallowed above goes on to its widget.
    return QDialog::eventFilter(watched, event);
}
