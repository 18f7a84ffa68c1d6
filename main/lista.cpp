/*
 * Shows the collection's cards in a four-column grid window that either lists the whole collection
 * live or holds a snapshot of search results, and lets the user pick, find, type ahead to, remove,
 * print or gather cards for a loan. TListaMalli serves both modes. The form numbers rows from 1,
 * so form row r is model row r - 1 and, in the full list, collection index r; entry 0 of the
 * collection is never listed. The window switches between a large layout with a button strip and a
 * narrow layout docked beside the main window that drags it along. A change of the current row
 * shows that card in the main window unless m_hiljaa marks a rebuild in progress.
 */
#include "main/lista.h"

#include "core/asetukset_form_code.h"
#include "core/database_code.h"
#include "core/debugger.h"
#include "core/lang_code.h"
#include "core/main_form_text.h"
#include "main/etsi_form_code.h"
#include "main/main_form_code.h"
#include "platform/delphi.h"
#include "platform/interaction.h"
#include "platform/enter_button.h"

#include <QApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTimer>

// The one list window that the free routines at the end of this file forward to; the destructor
// clears it when it points at that window.
TLista_Form *Lista_Form = nullptr;

// Type-ahead text typed in the grid and shown in the caption; it is cleared by a key it does not
// accept, by showing the window, or after five quiet timer ticks.
QString pikahaku;
// Timer ticks since the last type-ahead key; at 500 ms a tick the text clears between about 2 and
// 2.5 seconds after the last key, depending on where the key fell between ticks.
int pikahaku_tikit = 0;

namespace {

// Windows are placed only where the platform lets a program place them.
bool voi_sijoittaa()
{
    // Wayland platforms do not let a client set its own window position, so docking and following
    // are skipped there.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Set while one window follows the other, so the follower never pushes back.
bool seuraa_kaynnissa = false;

// Finds the collection index of the card with this identifier: the hint is used when it still
// holds that card, otherwise the list is scanned from index 1; -1 when no card has it.
qsizetype kortin_indeksi(quint64 tunniste, int vihje)
{
    if (vihje >= 1 && vihje < korttilista.count() && korttilista.at(vihje).tunniste == tunniste)
        return vihje;
    for (qsizetype i = 1; i < korttilista.count(); ++i)
        if (korttilista.at(i).tunniste == tunniste)
            return i;
    return -1;
}

} // namespace

// ---------------------------------------------------------------- rows and model

QString listan_solu(const TKortti &k, int sarake, const QString &lent_teksti)
{
    // The columns follow the header order set in aseta_otsikot: ID, position, name (followed by
    // the lent text while lainassa is non-empty) and genre; any other column is empty.
    switch (sarake) {
    case 0:
        return k.kasetilla;
    case 1:
        return k.sijainti;
    case 2:
        return k.lainassa.isEmpty() ? k.nimi : k.nimi + u' ' + lent_teksti;
    case 3:
        return k.luokitus;
    default:
        return {};
    }
}

// A fixed copy of a card's four cells and its identifier, for result rows that do not follow later
// edits.
TListaRivi listan_rivi(const TKortti &k, const QString &lent_teksti)
{
    TListaRivi r;
    r.kortti = k.tunniste;
    for (int c = 0; c < 4; ++c)
        r.solut[size_t(c)] = listan_solu(k, c, lent_teksti);
    return r;
}

// A flat table: only the root has rows, counted from the card references in the full-list mode and
// from the stored rows otherwise.
int TListaMalli::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return int(m_lista ? m_kortit.size() : m_rivit.size());
}

int TListaMalli::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant TListaMalli::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return solu(index.row(), index.column());
}

// The fast path is one comparison with the cached index; a cached 0 means the card was already
// found missing, so null comes back without another scan until aseta_kortit rebuilds the rows.
const TKortti *TListaMalli::rivin_kortti(const KorttiRivi &r) const
{
    const TOmaList &l = *m_lista;
    if (r.indeksi >= 1 && r.indeksi < l.count() && l.at(r.indeksi).tunniste == r.tunniste)
        return &l.at(r.indeksi);
    if (r.indeksi == 0)
        return nullptr;
    // The list changed under the rows: find the card once; a card that left
    // shows an empty row until the list is built again.
    r.indeksi = 0;
    for (qsizetype i = 1; i < l.count(); ++i)
        if (l.at(i).tunniste == r.tunniste) {
            r.indeksi = qint32(i);
            return &l.at(i);
        }
    return nullptr;
}

// Out-of-range rows and columns give an empty string; result rows give their stored text, while
// full-list rows read the card each time, so edits show without a rebuild.
QString TListaMalli::solu(int rivi, int sarake) const
{
    if (rivi < 0 || rivi >= rowCount() || sarake < 0 || sarake > 3)
        return {};
    if (!m_lista)
        return m_rivit[size_t(rivi)].solut[size_t(sarake)];
    const TKortti *k = rivin_kortti(m_kortit[size_t(rivi)]);
    return k ? listan_solu(*k, sarake, m_lent) : QString();
}

quint64 TListaMalli::kortti(int rivi) const
{
    // Returns 0 outside the rows.
    if (rivi < 0 || rivi >= rowCount())
        return 0;
    return m_lista ? m_kortit[size_t(rivi)].tunniste : m_rivit[size_t(rivi)].kortti;
}

QVariant TListaMalli::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section > 3)
        return {};
    return m_otsikot[size_t(section)];
}

Qt::ItemFlags TListaMalli::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// Switches to the full-list mode, skipping entry 0: a list of 3 entries gives 2 rows referring to
// indices 1 and 2, and an empty list gives none.
void TListaMalli::aseta_kortit(const TOmaList &lista, const QString &lent_teksti)
{
    beginResetModel();
    m_lista = &lista;
    m_lent = lent_teksti;
    // Swapping with an empty vector releases the result rows' memory, which clear() would keep.
    std::vector<TListaRivi>().swap(m_rivit);
    const qsizetype n = std::max<qsizetype>(0, lista.count() - 1);
    m_kortit.resize(size_t(n));
    for (qsizetype i = 0; i < n; ++i)
        m_kortit[size_t(i)] = {lista.at(i + 1).tunniste, qint32(i + 1)};
    endResetModel();
}

// Switches to the result mode; a null m_lista is what every other method tests for this mode.
void TListaMalli::aseta_rivit(std::vector<TListaRivi> rivit)
{
    beginResetModel();
    m_lista = nullptr;
    m_rivit = std::move(rivit);
    endResetModel();
}

void TListaMalli::aseta_otsikot(const std::array<QString, 4> &otsikot)
{
    // Headers are kept apart from the rows, so changing them needs only a header notice, not a
    // reset.
    m_otsikot = otsikot;
    emit headerDataChanged(Qt::Horizontal, 0, 3);
}

void TListaMalli::paivita_rivi(int rivi, const TListaRivi &uusi)
{
    // Only result rows are stored copies that need replacing; full-list rows read their card on
    // each paint, so the call is ignored for them.
    if (m_lista || rivi < 0 || size_t(rivi) >= m_rivit.size())
        return;
    m_rivit[size_t(rivi)] = uusi;
    emit dataChanged(index(rivi, 0), index(rivi, 3));
}

namespace {

// The IDs of the most characters, from which the widest one is measured: a
// tape's cards share their ID, so each is taken once where it repeats.
QStringList pisimmat_tunnukset(const TOmaList &lista)
{
    // The first pass finds the greatest length and the second gathers the IDs of that length,
    // skipping only an ID equal to the one just taken and keeping at most 256; IDs 12, 123, 123,
    // 456 give 123 and 456.
    constexpr qsizetype kMitattavia = 256;
    qsizetype pisin = 0;
    for (qsizetype i = 1; i < lista.count(); ++i)
        pisin = std::max(pisin, lista.at(i).kasetilla.size());
    QStringList tunnukset;
    for (qsizetype i = 1; i < lista.count() && tunnukset.size() < kMitattavia; ++i) {
        const QString &t = lista.at(i).kasetilla;
        if (t.size() == pisin && (tunnukset.isEmpty() || tunnukset.last() != t))
            tunnukset << t;
    }
    return tunnukset;
}

} // namespace

void TListaGrid::paivita_asettelu()
{
    // Runs the grid's pending layout now, so the row count and scroll range are current for
    // selection and scroll calls that follow.
    executeDelayedItemsLayout();
    updateGeometries();
}

// ---------------------------------------------------------------- the window

TLista_Form::TLista_Form(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Lista_Form"));
    // paintEvent covers the whole window itself, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont pieni = font();
    pieni.setPixelSize(11);
    setFont(pieni);

    malli = new TListaMalli(this);
    ListaGrid = new TListaGrid(this);
    ListaGrid->setObjectName(QStringLiteral("ListaGrid"));
    ListaGrid->setModel(malli);
    ListaGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListaGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    ListaGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves focus out of the grid rather than between its cells.
    ListaGrid->setTabKeyNavigation(false);
    // Scrolling by whole rows makes the scroll bar value the index of the top row, which TopRow
    // and aseta_ylarivi rely on.
    ListaGrid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    ListaGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListaGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ListaGrid->setWordWrap(false);
    ListaGrid->setTextElideMode(Qt::ElideRight);
    ListaGrid->verticalHeader()->hide();
    // Every row, the header included, keeps one fixed height.
    ListaGrid->verticalHeader()->setMinimumSectionSize(kRivinKorkeus);
    ListaGrid->verticalHeader()->setDefaultSectionSize(kRivinKorkeus);
    ListaGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ListaGrid->horizontalHeader()->setFixedHeight(kRivinKorkeus);
    // Header clicks do nothing, so rows stay in the order they were given.
    ListaGrid->horizontalHeader()->setSectionsClickable(false);
    ListaGrid->horizontalHeader()->setHighlightSections(false);
    ListaGrid->horizontalHeader()->setMinimumSectionSize(0);
    ListaGrid->horizontalHeader()->setStretchLastSection(false);
    const int leveydet[] = {kTunnusLeveys, 22, 275, 190};
    for (int c = 0; c < 4; ++c)
        ListaGrid->setColumnWidth(c, leveydet[c]);
    // The grid's key presses feed type-ahead and its viewport's wheel events are swallowed, both
    // in eventFilter.
    ListaGrid->installEventFilter(this);
    ListaGrid->viewport()->installEventFilter(this);
    connect(ListaGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // While rows are rebuilt m_hiljaa hides the selection restore; a repeat of the
                // same row shows nothing either, and losing the current row only resets m_valittu
                // to 0.
                if (m_hiljaa)
                    return;
                const int rivi = current.isValid() ? current.row() + 1 : 0;
                if (rivi == m_valittu)
                    return;
                m_valittu = rivi;
                if (rivi > 0)
                    qlt::guarded([this] { ListaGridClick(); });
            });
    connect(ListaGrid, &QAbstractItemView::doubleClicked, this, [this] { qlt::guarded([this] { ListaGridDblClick(); }); });

    // Each button sits in the strip at y 464, 75 wide and 77 apart; FormResize later keeps
    // Sulje_Button 88 pixels from the right of the outer width.
    auto nappi = [this](QPushButton *&b, const char *nimi, int left) {
        b = new QPushButton(this);
        b->setObjectName(QLatin1String(nimi));
        qlt::clickOnEnterWhenFocused(b);
        b->setGeometry(left, 464, 75, 24);
    };
    nappi(Etsi_button, "Etsi_button", 8);
    nappi(Seuraava_button, "Seuraava_button", 85);
    nappi(Poista_button, "Poista_button", 162);
    nappi(tulosta_button, "tulosta_button", 239);
    nappi(Sulje_Button, "Sulje_Button", 385);
    connect(Etsi_button, &QPushButton::clicked, this, [this] { qlt::guarded([this] { Etsi_ButtonClick(); }); });
    connect(Seuraava_button, &QPushButton::clicked, this, [this] { qlt::guarded([this] { Seuraava_buttonClick(); }); });
    connect(Poista_button, &QPushButton::clicked, this, [this] { qlt::guarded([this] { Poista_buttonClick(); }); });
    connect(tulosta_button, &QPushButton::clicked, this, [this] { qlt::guarded([this] { tulosta_buttonClick(); }); });
    connect(Sulje_Button, &QPushButton::clicked, this, [this] { qlt::guarded([this] { Sulje_ButtonClick(); }); });

    etsi_label = new QLabel(this);
    etsi_label->setObjectName(QStringLiteral("etsi_label"));
    QFont lihava = font();
    lihava.setBold(true);
    etsi_label->setFont(lihava);
    etsi_label->setGeometry(8, 466, 90, 20);
    etsi_label->hide();
    // The find field shares the strip with the buttons and takes their place while shown.
    etsi_edit = new QLineEdit(this);
    etsi_edit->setObjectName(QStringLiteral("etsi_edit"));
    etsi_edit->setGeometry(100, 465, 200, 22);
    etsi_edit->installEventFilter(this);
    etsi_edit->hide();

    not_found_label = new QLabel(this);
    not_found_label->setObjectName(QStringLiteral("not_found_label"));
    QFont musta(QStringLiteral("Arial Black"));
    musta.setPixelSize(19);
    musta.setBold(true);
    not_found_label->setFont(musta);
    // Drawn over the tiled background without a box of its own.
    not_found_label->setAttribute(Qt::WA_TranslucentBackground);
    not_found_label->move(8, 462);
    not_found_label->hide();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Each tick ages the type-ahead text; see Timer1Timer.
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, [this] { qlt::guarded([this] { Timer1Timer(); }); });

    // The large layout is the one the window starts in.
    iso_lista();
    kieli.rekisteroi_ikkuna(Tlang::Lista, [this] { lataa_kielitiedot(); });
}

TLista_Form::~TLista_Form()
{
    kieli.poista_ikkuna(Tlang::Lista);
    if (Lista_Form == this)
        Lista_Form = nullptr;
}

std::array<QPushButton *, 5> TLista_Form::napit() const
{
    return {Etsi_button, Seuraava_button, Poista_button, tulosta_button, Sulje_Button};
}

void TLista_Form::lataa_kielitiedot()
{
    Etsi_button->setText(kieli.hae(QStringLiteral("List.Buttons.Search")));
    Seuraava_button->setText(kieli.hae(QStringLiteral("List.Buttons.SearchNext")));
    Poista_button->setText(kieli.hae(QStringLiteral("List.Buttons.RemoveCard")));
    tulosta_button->setText(kieli.hae(QStringLiteral("List.Buttons.PrintList")));
    Sulje_Button->setText(kieli.hae(QStringLiteral("List.Buttons.Close")));
    etsi_label->setText(kieli.hae(QStringLiteral("List.Searchword")));
    not_found_label->setText(kieli.hae(QStringLiteral("List.SearchNotFound")));
    // Resized to the new text, which nayta_ei_loydy uses to centre it.
    not_found_label->adjustSize();
}

void TLista_Form::aseta_otsikot()
{
    malli->aseta_otsikot({kieli.hae(QStringLiteral("List.ID")), kieli.hae(QStringLiteral("Main.oml.PositionIdChar")),
                          kieli.hae(QStringLiteral("Main.MovieName")), kieli.hae(QStringLiteral("Main.Genre"))});
    if (iso_lista_kaytossa)
        nayta_paikan_otsikko();
}

void TLista_Form::nayta_paikan_otsikko()
{
    // The position column shows its header whole; the last column gives way.
    ListaGrid->setColumnWidth(1, std::max(22, ListaGrid->horizontalHeader()->sectionSizeHint(1)));
    FormResize();
}

void TLista_Form::tee_lista()
{
    // Selection and scroll position stay where they still exist; the rebuild
    // itself shows no card.
    const int valittu = Row();
    const int ylin = TopRow();
    m_hiljaa = true;
    malli->aseta_kortit(korttilista, kieli.hae(QStringLiteral("List.Lent")));
    mittaa_tunnukset(pisimmat_tunnukset(korttilista));
    aseta_otsikot();
    // Layout runs before the selection and scroll are restored, so the scroll range already fits
    // the new rows.
    ListaGrid->paivita_asettelu();
    // A remembered row past the new end is dropped; the top row is clamped to the last row, so top
    // 90 with 50 cards becomes 50.
    if (valittu >= 1 && valittu < RowCount()) {
        valitse_rivi(valittu);
        aseta_ylarivi(std::min(ylin, RowCount() - 1));
    }
    // m_valittu matches whatever selection is left, so the next user move is compared with it.
    m_valittu = Row();
    m_hiljaa = false;
    // The card count in the caption follows the rows.
    paivita_otsikko();
}

// Result IDs are measured before the rows go in; once m_hiljaa is cleared, selecting row 1 counts
// as a change from m_valittu 0 and shows the first result's card.
void TLista_Form::aseta_hakutulokset(std::vector<TListaRivi> rivit)
{
    m_hiljaa = true;
    QStringList tunnukset;
    for (const TListaRivi &r : rivit)
        tunnukset << r.solut[0];
    mittaa_tunnukset(tunnukset);
    malli->aseta_rivit(std::move(rivit));
    ListaGrid->paivita_asettelu();
    m_valittu = 0;
    m_hiljaa = false;
    aseta_otsikot();
    // Removal and printing act on the whole collection, never on results,
    // also when the window was already shown.
    Poista_button->hide();
    tulosta_button->hide();
    paivita_otsikko();
    if (RowCount() > 1)
        valitse_rivi(1);
}

// True only while the find window holds search words and the rows differ from the collection: a
// card past the last row, or a row holding another card than the index it stands at. A full list
// built by tee_lista matches row for row and gives false.
bool TLista_Form::hakutulos_lista() const
{
    debuggaa(QStringLiteral("[AVOID] lista_form/func: hakutulos_lista (SLOW)"));
    if (!etsi_form || etsi_form->hakusanat_edit->text().isEmpty())
        return false;
    const int riveja = malli->rowCount();
    for (qsizetype r = 1; r < korttilista.count(); ++r)
        if (r > riveja || malli->kortti(int(r - 1)) != korttilista.at(r).tunniste)
            return true;
    return false;
}

// The card is found by identifier with the row as hint, so a result row opens the right card; if
// it has gone, the row number is taken as the index, and a card already shown is not shown again.
void TLista_Form::valitse_kortti_listasta()
{
    const int rivi = Row();
    // No current row, or a row beyond the collection's last index, shows nothing.
    if (rivi == 0 || rivi > korttilista.count() - 1)
        return;
    const qsizetype i = kortin_indeksi(rivin_kortti(rivi), rivi);
    const int uusi = i >= 1 ? int(i) : rivi;
    if (uusi == nykyinen_kortti && Main_form)
        return;
    nykyinen_kortti = uusi;
    // The row is already where the user chose it: the main window showing the
    // card must not scroll the grid, least of all under a pressed mouse.
    const QScopedValueRollback nayttaa(m_nayttaa_valittua, true);
    updatefields();
}

void TLista_Form::valitse_rivi(int rivi)
{
    // Rows are numbered from 1 here and from 0 in the model; making the index current fires
    // currentRowChanged, which m_hiljaa can silence.
    const QModelIndex ix = malli->index(rivi - 1, 0);
    ListaGrid->selectionModel()->setCurrentIndex(ix, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Scrolls so the row sits 15th from the top where the rows allow: with 100 cards in the large
// layout, row 50 gets top row 36, row 95 gets top row 74 with the last 27 rows shown, and row 10
// gets top row 1.
void TLista_Form::valitse_listan_entry(int rivi)
{
    if (!isVisible() || rivi < 1 || m_nayttaa_valittua)
        return;
    // A row past the end is reported, the list rebuilt, and nothing selected.
    if (rivi > RowCount() - 1) {
        debuggaa_aina(QStringLiteral("Virhe #2 Valitse_listan_entry FAILED, SEL>listagrid.rowcount-1!"));
        debuggaa_aina(QStringLiteral("-> Yritetään korjata tekemällä lista uudelleen"));
        debuggaa_aina(QStringLiteral("-> proc \"valitse_listan_entry\" abortataan kuitenkin turvallisuus syistä"));
        qlt::errorBox(kieli.hae(QStringLiteral("List.Error.sel>count")));
        tee_lista();
        return;
    }
    valitse_rivi(rivi);
    // Sulje_Button shows only in the large layout's button strip; with it the margins are 12 and
    // 26 rows, otherwise 14 and 28.
    const bool iso = !Sulje_Button->isHidden();
    const int m = iso ? 12 : 14;
    const int t = iso ? 26 : 28;
    if (rivi - 14 < 1)
        aseta_ylarivi(1);
    else if (rivi + m <= RowCount() - 1)
        aseta_ylarivi(rivi - 14);
    if (RowCount() - 1 < rivi + m)
        aseta_ylarivi(RowCount() - 1 - t > 0 ? RowCount() - 1 - t : 1);
}

void TLista_Form::aseta_ylarivi(int rivi)
{
    // The scroll bar value is the top row minus 1; it is set only when it changes.
    if (TopRow() != rivi)
        ListaGrid->verticalScrollBar()->setValue(rivi - 1);
}

int TLista_Form::RowCount() const
{
    // One more than the model's rows, so card rows run from 1 to RowCount() - 1 and row 0 means
    // none.
    return malli->rowCount() + 1;
}

int TLista_Form::Row() const
{
    // 0 when no row is current.
    const QModelIndex ix = ListaGrid->selectionModel()->currentIndex();
    return ix.isValid() ? ix.row() + 1 : 0;
}

int TLista_Form::TopRow() const
{
    return ListaGrid->verticalScrollBar()->value() + 1;
}

QString TLista_Form::solu(int sarake, int rivi) const
{
    // The column comes first here, then the 1-based row; row 0 and below give an empty string.
    return rivi < 1 ? QString() : malli->solu(rivi - 1, sarake);
}

quint64 TLista_Form::rivin_kortti(int rivi) const
{
    return rivi < 1 ? 0 : malli->kortti(rivi - 1);
}

// ---------------------------------------------------------------- layouts

void TLista_Form::iso_lista()
{
    iso_lista_kaytossa = true;
    // Limits left by either layout are lifted first, so the resize below is not clamped by them.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(kIsoLeveys, kIsoKorkeus);
    // The width may grow up to the main window's width but never below the large default; the
    // height stays fixed.
    const int max_leveys = Main_form ? std::max(kIsoLeveys, Main_form->width()) : QWIDGETSIZE_MAX;
    setMinimumSize(kIsoLeveys, kIsoKorkeus);
    setMaximumSize(max_leveys, kIsoKorkeus);
    ListaGrid->setGeometry(8, 8, 449, 451);
    ListaGrid->setColumnWidth(3, 200);
    ListaGrid->setColumnWidth(1, 22);
    nayta_paikan_otsikko();
    nayta_napit(); // search results are never removed from nor printed
    FormResize();
}

void TLista_Form::minilista()
{
    iso_lista_kaytossa = false;
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The narrow list is as tall as the main window beside it.
    const int korkeus = Main_form ? Main_form->height() : kIsoKorkeus;
    setFixedSize(kMiniLeveys - kKehys, korkeus);
    ListaGrid->setGeometry(2, 2, kMiniLeveys - 10, 483);
    for (QPushButton *b : napit())
        b->hide();
    telakoi();
    // Position and genre columns are hidden by a zero width, leaving ID and name.
    ListaGrid->setColumnWidth(1, 0);
    ListaGrid->setColumnWidth(3, 0);
    ListaGrid->setColumnWidth(0, tunnuksen_leveys());
}

void TLista_Form::telakoi()
{
    if (!Main_form || !voi_sijoittaa() || seuraa_kaynnissa)
        return;
    // While set, telakoi and seuraa_siirtoa return at once, so a move made here cannot start
    // another one.
    seuraa_kaynnissa = true;
    // The frame width is known only once the window is shown; before that the client width is
    // used.
    const int leveys = isVisible() ? frameGeometry().width() : width();
    // The list's right edge overlaps the main window's left edge by one pixel; with the main
    // window at x 100 and a list 300 wide, vasen is -199, so the list goes to 0 and the main
    // window moves to 299.
    int vasen = Main_form->x() - leveys + 1;
    if (vasen < 0) {
        vasen = 0;
        Main_form->move(leveys - 1, Main_form->y());
    }
    move(vasen, Main_form->y());
    seuraa_kaynnissa = false;
}

void TLista_Form::seuraa_siirtoa()
{
    // Only the narrow docked layout drags the main window along: a visible button, find field or
    // not-found banner means another state.
    if (!Sulje_Button->isHidden() || !not_found_label->isHidden() || !etsi_edit->isHidden())
        return;
    if (!Main_form || !voi_sijoittaa() || seuraa_kaynnissa)
        return;
    seuraa_kaynnissa = true;
    // The main window then starts one pixel left of the list's right frame edge.
    Main_form->move(x() + frameGeometry().width() - 1, y());
    seuraa_kaynnissa = false;
}

// The widest ID by advance is measured as a grid cell, so the style's padding counts; leveys
// starts at -1, so even an empty list measures one empty cell.
void TLista_Form::mittaa_tunnukset(const QStringList &tunnukset)
{
    const QFontMetrics fm = ListaGrid->fontMetrics();
    QStyleOptionViewItem solu;
    solu.initFrom(ListaGrid->viewport());
    solu.font = ListaGrid->font();
    solu.fontMetrics = fm;
    solu.features = QStyleOptionViewItem::HasDisplay;
    int leveys = -1;
    for (const QString &t : tunnukset)
        if (const int w = fm.horizontalAdvance(t); w > leveys) {
            leveys = w;
            solu.text = t;
        }
    // The cell as the grid's delegate measures it, and the grid line.
    m_tunnusten_leveys = ListaGrid->style()->sizeFromContents(QStyle::CT_ItemViewItem, &solu, QSize(), ListaGrid).width() + 1;
    // The large layout spreads all columns again; the narrow one only resets the ID column.
    if (iso_lista_kaytossa)
        FormResize();
    else
        ListaGrid->setColumnWidth(0, tunnuksen_leveys());
}

int TLista_Form::tunnuksen_leveys() const
{
    // At least kTunnusLeveys, the measured IDs and the header's own width.
    int leveys = std::max({kTunnusLeveys, m_tunnusten_leveys, ListaGrid->horizontalHeader()->sectionSizeHint(0)});
    // In the large layout the minimum also grows with the window: at an outer width twice the
    // large default it doubles, rounding halves to even.
    if (iso_lista_kaytossa)
        leveys = std::max(leveys, int(qlt::bankersRound((width() + kKehys) * double(kTunnusLeveys) / (kIsoLeveys + kKehys))));
    // Never wider than a quarter of the columns' space, unless kTunnusLeveys itself is wider.
    return std::min(leveys, std::max(kTunnusLeveys, ListaGrid->sarakkeiden_tila() / 4));
}

void TLista_Form::FormResize()
{
    // Only the large layout resizes its parts; the narrow one has a fixed size.
    if (!iso_lista_kaytossa)
        return;
    // Positions here are worked from the outer width, the client width plus kKehys.
    const int leveys = width() + kKehys;
    Sulje_Button->move(leveys - 88, Sulje_Button->y());
    ListaGrid->resize(leveys - 24, ListaGrid->height());
    ListaGrid->setColumnWidth(0, tunnuksen_leveys());
    // The name column takes half the outer width; ID and position keep theirs.
    ListaGrid->setColumnWidth(2, int(qlt::bankersRound(leveys * 0.5)));
    // The genre column ends at the scroll bar, so a long genre is cut with an ellipsis.
    ListaGrid->setColumnWidth(3, ListaGrid->sarakkeiden_tila() - ListaGrid->columnWidth(0) - ListaGrid->columnWidth(1)
                                     - ListaGrid->columnWidth(2));
}

// ---------------------------------------------------------------- caption, type-ahead, find

void TLista_Form::paivita_otsikko()
{
    // The caption shows, in this order of precedence, the type-ahead text, the cards picked for a
    // loan with the trailing comma and space cut off, or the number of rows.
    kieli.tyhjenna_muuttujat();
    if (!pikahaku.isEmpty()) {
        kieli.lisaa_muuttuja(QStringLiteral("%word%"), pikahaku);
        setWindowTitle(kieli.hae_muuttujin(QStringLiteral("List.Quicksearch")));
    } else if (lainaustila) {
        kieli.lisaa_muuttuja(QStringLiteral("%loaning%"), valitut_kortit.chopped(std::min<qsizetype>(2, valitut_kortit.size())));
        setWindowTitle(kieli.hae_muuttujin(QStringLiteral("List.Loaning.Caption")));
    } else {
        kieli.lisaa_muuttuja(QStringLiteral("%cards%"), QString::number(RowCount() - 1));
        setWindowTitle(kieli.hae_muuttujin(QStringLiteral("List.Caption")));
    }
}

// Enter closes the list or picks a card and returns true; other keys return false, so they still
// reach the grid.
bool TLista_Form::ListaGridKeyPress(QChar key)
{
    QChar c = key;
    // ASCII lowercase letters are raised so one range test accepts both cases; the whole text is
    // lowered again below.
    if (c >= u'a' && c <= u'z')
        c = QChar(char16_t(c.unicode() - 0x20));
    pikahaku_tikit = 0;
    if (c == u'\r' || c == u'\n') {
        // While picking for the loan center Enter picks the row, as a double click does.
        if (lainaustila)
            ListaGridDblClick();
        else
            close();
        return true;
    }
    // Space, digits, A to Z and the two further listed code points extend the text; any other
    // character clears it.
    const bool lisataan = c == u' ' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || c == QChar(0xE4)
                          || c == QChar(0xF6);
    if (lisataan)
        pikahaku += c;
    else
        pikahaku.clear();
    pikahaku = pienet_kirjaimet(pikahaku);
    debuggaa(pikahaku);
    paivita_otsikko();
    if (pikahaku.isEmpty())
        return false;
    // The first row whose name starts with the text, ignoring case, is scrolled to; typing t then
    // e finds the first name beginning with te.
    for (int r = 1; r < RowCount(); ++r) {
        if (pienet_kirjaimet(solu(2, r).left(pikahaku.size())) == pikahaku) {
            valitse_listan_entry(r);
            break;
        }
    }
    return false;
}

void TLista_Form::Timer1Timer()
{
    ++pikahaku_tikit;
    // Five ticks without a key clear the type-ahead text and its caption.
    if (pikahaku_tikit >= 5) {
        pikahaku.clear();
        pikahaku_tikit = 0;
        paivita_otsikko();
    }
}

void TLista_Form::nayta_napit()
{
    for (QPushButton *b : napit())
        b->show();
    // Result lists never show removal or printing.
    if (hakutulos_lista()) {
        Poista_button->hide();
        tulosta_button->hide();
    }
}

void TLista_Form::Etsi_ButtonClick()
{
    // The find field takes the buttons' place until Enter is pressed in it.
    etsi_edit->show();
    etsi_label->show();
    etsi_edit->clear();
    etsi_edit->setFocus(Qt::OtherFocusReason);
    for (QPushButton *b : napit())
        b->hide();
}

void TLista_Form::etsi_editKeyPress()
{
    // The strip returns to buttons before searching, so a miss can show its banner there.
    etsi_edit->hide();
    etsi_label->hide();
    nayta_napit();
    etsi_hakusanalla(etsi_edit->text());
}

// Searches forward from the row after the current one to the end, without wrapping, in all four
// cells of each row; an empty word does nothing.
void TLista_Form::etsi_hakusanalla(const QString &sana)
{
    if (sana.isEmpty())
        return;
    for (int r = Row() + 1; r < RowCount(); ++r) {
        bool loytyi = false;
        for (int c = 0; c < 4 && !loytyi; ++c)
            loytyi = sisaltaa(sana, solu(c, r));
        if (!loytyi)
            continue;
        // A hit far enough from both ends is scrolled to sit 15th from the top.
        if (r - 14 > 1 && r + 12 < RowCount())
            aseta_ylarivi(r - 14);
        valitse_rivi(r);
        ListaGrid->viewport()->update();
        return;
    }
    // A miss beeps and shows the not-found banner.
    qlt::ui().beep();
    nayta_ei_loydy();
}

void TLista_Form::Seuraava_buttonClick()
{
    // Repeats the search with the field's text, then scrolls by the same rule even when nothing
    // new was found.
    etsi_hakusanalla(etsi_edit->text());
    const int r = Row();
    if (r - 14 > 1 && r + 12 < RowCount())
        aseta_ylarivi(r - 14);
}

void TLista_Form::nayta_ei_loydy()
{
    // The banner is shown alone in the strip, centred and coloured from the settings, for
    // ei_loydy_ms; repaint draws it before odota, which keeps handling events while it waits, and
    // then the buttons return.
    etsi_edit->hide();
    etsi_label->hide();
    for (QPushButton *b : napit())
        b->hide();
    not_found_label->adjustSize();
    not_found_label->move(width() / 2 - not_found_label->width() / 2, not_found_label->y());
    QPalette p = not_found_label->palette();
    p.setColor(QPalette::WindowText, asetukset_form().asetukset.Others_hilighted);
    not_found_label->setPalette(p);
    not_found_label->show();
    not_found_label->repaint();
    odota(ei_loydy_ms);
    not_found_label->hide();
    nayta_napit();
}

// ---------------------------------------------------------------- commands

void TLista_Form::Poista_buttonClick()
{
    const int rivi = Row();
    if (rivi < 1)
        return;
    const quint64 tunniste = rivin_kortti(rivi);
    const qsizetype i = kortin_indeksi(tunniste, rivi);
    // A row whose card is no longer in the collection removes nothing.
    if (i < 1)
        return;
    // The question names the card, so that nobody deletes one unseen.
    QString kysymys = kieli.hae(QStringLiteral("Confirm.DelCard"));
    if (const QString &nimi = korttilista.at(i).nimi; !nimi.isEmpty())
        kysymys += QStringLiteral("\n\n") + nimi;
    if (!qlt::question(kysymys))
        return;
    // Two entries mean index 0 and one card; after removing it a blank card is added, so the
    // collection is never left without one, and uusin_kortti points at it.
    const bool ainoa = korttilista.count() <= 2;
    poista_kortti(int(i));
    if (ainoa)
        uusin_kortti = &korttilista.add(std::make_unique<TKortti>());
    // The shown card's index is kept between 1 and the last index.
    if (nykyinen_kortti > korttilista.count() - 1)
        nykyinen_kortti = int(korttilista.count() - 1);
    if (nykyinen_kortti < 1)
        nykyinen_kortti = 1;
    // The list is rebuilt before the main window shows the card, and the collection is marked
    // changed.
    tee_lista();
    korttilista.muutettu = true;
    updatefields();
    paivita_otsikko();
}

void TLista_Form::tulosta_buttonClick()
{
    // Printing runs only on Yes and only when a print routine is set.
    if (qlt::question(kieli.hae(QStringLiteral("List.Confirm.PrintList"))) && tulosta_lista)
        tulosta_lista();
}

void TLista_Form::Sulje_ButtonClick()
{
    reject();
}

// Every way of closing (the button, Esc, the title bar, Enter in the grid)
// gives the main window its input back.
void TLista_Form::reject()
{
    if (Main_form)
        Main_form->setEnabled(true);
    QDialog::reject();
}

void TLista_Form::ListaGridClick()
{
    valitse_kortti_listasta();
}

void TLista_Form::ListaGridDblClick()
{
    // While picking for a loan the window stays open and the shown card is added: its ID quoted by
    // commaTextJoin, or without one its name in double quotes with inner quotes doubled, so A "B"
    // becomes "A ""B""", each followed by a comma and space.
    if (lainaustila) {
        if (nykyinen_kortti >= 1 && nykyinen_kortti < korttilista.count()) {
            const TKortti &k = korttilista.at(nykyinen_kortti);
            if (!k.kasetilla.isEmpty())
                valitut_kortit += qlt::commaTextJoin({k.kasetilla}) + QStringLiteral(", ");
            else
                valitut_kortit += u'"' + QString(k.nimi).replace(u'"', QStringLiteral("\"\"")) + QStringLiteral("\", ");
        }
        paivita_otsikko();
        return;
    }
    // Otherwise the chosen card is shown and the window closed.
    valitse_kortti_listasta();
    if (Main_form)
        Main_form->setEnabled(true);
    close();
}

// Runs the window modally in loan mode and returns the picks built by ListaGridDblClick, trailing
// comma and space included; lainaustila is cleared after the modal run.
QString TLista_Form::valitse_kortit()
{
    lainaustila = true;
    valitut_kortit.clear();
    iso_lista();
    // Picking is from the whole collection, whatever the last search listed.
    tee_lista();
    qlt::ui().execModal(*this);
    lainaustila = false;
    return valitut_kortit;
}

// After the shown card is saved a full list is rebuilt; in a result list only the current row is
// replaced, and only when it shows that card.
void TLista_Form::kortti_tallennettu()
{
    if (!isVisible())
        return;
    if (!hakutulos_lista()) {
        tee_lista();
        return;
    }
    const int rivi = Row();
    if (rivi < 1 || nykyinen_kortti < 1 || nykyinen_kortti >= korttilista.count())
        return;
    const TKortti &k = korttilista.at(nykyinen_kortti);
    if (rivin_kortti(rivi) != k.tunniste)
        return;
    malli->paivita_rivi(rivi - 1, listan_rivi(k, kieli.hae(QStringLiteral("List.Lent"))));
    ListaGrid->viewport()->update();
}

// ---------------------------------------------------------------- form events

void TLista_Form::FormShow()
{
    // The large layout opens with its buttons, not with a find field left open.
    if (iso_lista_kaytossa) {
        etsi_edit->hide();
        etsi_label->hide();
        for (QPushButton *b : napit())
            b->show();
    }
    // Type-ahead starts empty each time the window is shown.
    Timer1->start();
    pikahaku.clear();
    pikahaku_tikit = 0;
    paivita_otsikko();
    if (hakutulos_lista()) {
        Poista_button->hide();
        tulosta_button->hide();
    } else if (!Sulje_Button->isHidden()) {
        Poista_button->show();
        tulosta_button->show();
    }
    // The narrow layout docks beside the main window on each show.
    if (!iso_lista_kaytossa)
        telakoi();
}

void TLista_Form::FormActivate()
{
    // Each activation stores the main window's edits first, so a rebuilt full list shows them; a
    // result list is kept as it is.
    dosavefields();
    if (isVisible() && !hakutulos_lista())
        tee_lista();
}

void TLista_Form::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Layout is made current before FormShow reads the rows.
    ListaGrid->paivita_asettelu();
    qlt::guarded([this] { FormShow(); });
}

void TLista_Form::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // The type-ahead timer runs only while the window is shown.
    Timer1->stop();
}

void TLista_Form::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    FormResize();
}

void TLista_Form::moveEvent(QMoveEvent *event)
{
    QDialog::moveEvent(event);
    // Only moves from the window system drag the main window along; moves made by code, as in
    // telakoi, are not spontaneous.
    if (event->spontaneous() && isVisible())
        seuraa_siirtoa();
}

void TLista_Form::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Runs each time the list becomes the active window.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        qlt::guarded([this] { FormActivate(); });
}

void TLista_Form::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // A null or empty image falls back to the palette fill; a zero width or height would also keep
    // the tiling loops from advancing.
    if (taustakuva_muut.isNull() || taustakuva_muut.width() < 1 || taustakuva_muut.height() < 1) {
        p.fillRect(rect(), palette().window());
        return;
    }
    // Tiles the image from the top-left corner until it covers the window.
    for (int x = 0; x < width(); x += taustakuva_muut.width())
        for (int y = 0; y < height(); y += taustakuva_muut.height())
            p.drawImage(x, y, taustakuva_muut);
}

bool TLista_Form::eventFilter(QObject *watched, QEvent *event)
{
    // Wheel events on the grid's rows are swallowed, so the wheel does not scroll the list.
    if (watched == ListaGrid->viewport() && event->type() == QEvent::Wheel)
        return true;
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *ke = static_cast<QKeyEvent *>(event);
    // Enter in the find field runs the search and is consumed.
    if (watched == etsi_edit && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)) {
        qlt::guarded([this] { etsi_editKeyPress(); });
        return true;
    }
    // Only keys that produce text go to type-ahead; arrows and other keys keep the grid's own
    // handling.
    if (watched == ListaGrid && !ke->text().isEmpty()) {
        bool syoty = false;
        qlt::guarded([&] { syoty = ListaGridKeyPress(ke->text().at(0)); });
        return syoty;
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the unit's routines

bool hakutulos_lista()
{
    // False while no list window exists.
    return Lista_Form && Lista_Form->hakutulos_lista();
}

void valitse_kortti_listasta()
{
    if (Lista_Form)
        Lista_Form->valitse_kortti_listasta();
}

// Waits the given milliseconds, a negative value as 0, in a nested event loop, so painting, timers
// and input keep being handled meanwhile.
void odota(int ms)
{
    QEventLoop silmukka;
    QTimer::singleShot(std::max(0, ms), &silmukka, &QEventLoop::quit);
    silmukka.exec();
}
