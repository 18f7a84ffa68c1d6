// The side panel of the main window: the other movies of the shown card's
// tape, the additional fields, the cover, the view icons and popups, the
// label popup's sorting and the docked card list following the window.
#include "main/main_form_code.h"

#include "core/asetukset_form_code.h"
#include "core/debugger.h"
#include "core/lang_code.h"
#include "core/main_form_text.h"
#include "main/ulkoasu.h"
#include "platform/delphi.h"
#include "platform/interaction.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>

namespace {

// Marks a row with no card behind it. It lies far above any index used here, and clicks on such
// rows are ignored.
constexpr int kEiKorttia = 99999;
constexpr int kRivinKorkeus = 16; // a row of 15 pixels and its grid line
// The most movies the grid lists; a tape with more gets an explanation instead.
constexpr int kEnintaan = 100;

QAction *toiminto(const TMain_form *f, const char *nimi)
{
    // Looks up an action of the form by its object name; returns nullptr when there is none.
    return f->findChild<QAction *>(QLatin1String(nimi));
}

// The sort key of a label, -1 for none.
int lajitteluavain(const TMain_form *f, const QObject *o)
{
    // These keys go to jarjesta_kentan_mukaan. No label maps to 7, and the labels left out get -1,
    // which hides the sort items.
    const std::pair<const QObject *, int> avaimet[] = {
        {f->Nimi, 0},      {f->Kasetilla, 1},      {f->Luokitus, 2},      {f->Kesto, 3},   {f->Paanayttelijat, 4},
        {f->Ohjaaja, 5},   {f->Maa, 6},            {f->Lainassa, 8},      {f->Formaatti, 9}, {f->Vuosi, 10},
        {f->Varit, 11},    {f->Kasikirjoitus, 12}, {f->Aani, 13},         {f->arvosana_kuva, 14}};
    for (const auto &[label, avain] : avaimet)
        if (label == o)
            return avain;
    return -1;
}

// The image is taken by value, so brightening works on this call's copy and not on the stored
// icon.
void nayta_kuva(QLabel *label, QImage kuva, bool kirkas, int maara)
{
    if (kirkas)
        kirkasta_bitmap(kuva, maara);
    label->setPixmap(QPixmap::fromImage(kuva));
}

// The header row of the other-movies grid, as high as a row and its grid line.
class TOtsikkorivi : public QHeaderView {
public:
    TOtsikkorivi(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {}
    // The width comes from the base class, but the height is fixed at one row and its grid line.
    QSize sizeHint() const override { return {QHeaderView::sizeHint().width(), kRivinKorkeus}; }
};

// A single filter serves the form, its client area, both grids and the view icons, and picks the
// work by event type and watched object. Most cases return false, so Qt's normal handling still
// runs.
class TSivupaneeliSuodin : public QObject {
public:
    explicit TSivupaneeliSuodin(TMain_form *f) : QObject(f), f(f) {}

    bool eventFilter(QObject *o, QEvent *e) override
    {
        // Once the form no longer casts to TMain_form, as while it is being destroyed, events are
        // passed on untouched.
        if (!qobject_cast<TMain_form *>(static_cast<QObject *>(f)))
            return false;
        switch (e->type()) {
        case QEvent::Move:
            // Moving the main window drags the docked card list along with it.
            if (o == f)
                qlt::guarded([this] { f->WMMoving(); });
            return false;
        case QEvent::MouseButtonPress:
            if (o == f->asiakasalue) {
                auto *me = static_cast<QMouseEvent *>(e);
                qlt::guarded([&] {
                    f->FormMouseDown(me->button(), me->position().toPoint(), me->globalPosition().toPoint());
                });
            }
            return false;
        case QEvent::MouseButtonRelease: {
            auto *me = static_cast<QMouseEvent *>(e);
            auto *w = qobject_cast<QWidget *>(o);
            // Counts as a click only when the left button is released inside the widget, so
            // dragging off an icon cancels it.
            if (me->button() != Qt::LeftButton || !w || !w->rect().contains(me->position().toPoint()))
                return false;
            qlt::guarded([&] {
                if (o == f->lista_and_info_icon)
                    f->lista_and_info_iconClick();
                else if (o == f->lista_icon)
                    f->lista_iconClick();
                else if (o == f->info_icon)
                    f->info_iconClick();
                else if (o == f->kansi_icon)
                    f->kansi_iconClick();
                else if (o == f->auto_icon)
                    f->auto_iconClick();
            });
            return false;
        }
        case QEvent::KeyPress: {
            auto *ke = static_cast<QKeyEvent *>(e);
            // Enter on a row of the other movies does what a click on it does.
            if (o == f->Muut_elokuvat_grid && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)
                && (ke->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                qlt::guarded([this] { f->Muut_elokuvat_gridClick(); });
                return true;
            }
            // Tab walks the fields' cells; only from the last one it leaves the grid.
            const bool tab = ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab;
            if (o != f->custom_kentat_grid || !tab
                || (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
                return false;
            const bool eteen = ke->key() == Qt::Key_Tab && !(ke->modifiers() & Qt::ShiftModifier);
            // Set while the Tab is re-sent below; that copy reaches this filter again and must go
            // to the grid unchanged.
            if (m_poistutaan)
                return false;
            // Gives an invalid index past the last cell (or before the first one on Backtab), and
            // that is when focus leaves the grid.
            const QModelIndex seuraava = lisatiedon_naapurisolu(f->custom_kentat_grid->currentIndex(), eteen);
            if (seuraava.isValid()) {
                f->custom_kentat_grid->setCurrentIndex(seuraava);
                return true;
            }
            {
                // The rollback clears the flag when the scope ends, even if the re-sent event
                // throws.
                const QScopedValueRollback<bool> ohi(m_poistutaan, true);
                // A copy of the Tab is sent straight to the grid, whose own handling moves focus
                // to the next widget.
                QKeyEvent siirto(QEvent::KeyPress, ke->key(), ke->modifiers());
                QCoreApplication::sendEvent(o, &siirto);
            }
            // Typing meant for the grid does not replace the text of the
            // field that Tab reached: nothing is selected there.
            QWidget *kentta = QApplication::focusWidget();
            if (auto *c = qobject_cast<QComboBox *>(kentta))
                kentta = c->lineEdit();
            if (auto *le = qobject_cast<QLineEdit *>(kentta)) {
                le->deselect();
                le->end(false);
            }
            return true;
        }
        case QEvent::FocusIn:
            // Focus entering the fields grid switches to the fields-only view, unless that view is
            // already shown.
            if (o == f->custom_kentat_grid && f->nakyma() != 2)
                qlt::guarded([this] { f->custom_kentat_gridEnter(); });
            return false;
        default:
            return false;
        }
    }

private:
    TMain_form *f;
    bool m_poistutaan = false;
};

} // namespace

// Wires the side panel once: grid layout, event filter, context menus, view actions and the hooks.
void TMain_form::kytke_sivupaneeli()
{
    // At first no grid row leads to a card.
    m_rivin_kortti.fill(kEiKorttia);
    // Row 0 of the other-movies grid is its header, which never scrolls.
    QTableWidget *g = Muut_elokuvat_grid;
    g->setRowCount(0);
    // Parented to the grid, so the grid deletes it.
    g->setHorizontalHeader(new TOtsikkorivi(g));
    g->horizontalHeader()->setMinimumSectionSize(0);
    g->horizontalHeader()->show();
    g->horizontalHeader()->setFixedHeight(kRivinKorkeus);
    g->horizontalHeader()->setSectionsClickable(false);
    g->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    g->horizontalHeader()->setHighlightSections(false);
    // Two columns: the movie name and its position on the tape.
    g->setHorizontalHeaderLabels({QString(), QString()});
    g->verticalHeader()->setDefaultSectionSize(kRivinKorkeus);
    g->verticalHeader()->setMinimumSectionSize(kRivinKorkeus);
    g->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Every cell click goes through the row's card mapping, so clicks on header-like or unused
    // rows do nothing.
    connect(g, &QTableWidget::cellClicked, this, [this] { qlt::guarded([this] { Muut_elokuvat_gridClick(); }); });

    auto *suodin = new TSivupaneeliSuodin(this);
    installEventFilter(suodin);
    asiakasalue->installEventFilter(suodin);
    custom_kentat_grid->installEventFilter(suodin);
    g->installEventFilter(suodin);
    // The window's own key handling sees the grid's keys first, as before.
    if (m_kortti_suodin) {
        // Re-installing moves it to the front, and Qt calls the most recently installed filter
        // first.
        g->removeEventFilter(m_kortti_suodin);
        g->installEventFilter(m_kortti_suodin);
    }
    for (QLabel *ikoni : {lista_and_info_icon, lista_icon, info_icon, kansi_icon, auto_icon})
        ikoni->installEventFilter(suodin);

    // The view popup belongs to both grids and the cover.
    for (QWidget *w : {static_cast<QWidget *>(custom_kentat_grid), static_cast<QWidget *>(Muut_elokuvat_grid),
                       static_cast<QWidget *>(cover_image)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this, [this, w](const QPoint &p) {
            qlt::guarded([&] {
                NakymaPopUpPopup();
                NakymaPopUp->popup(w->mapToGlobal(p));
            });
        });
    }
    // Connects a named action to a member handler through kytke_komento.
    auto kytke = [this](const char *nimi, void (TMain_form::*kasittelija)()) {
        kytke_komento(toiminto(this, nimi), [this, kasittelija] { (this->*kasittelija)(); });
    };
    kytke("nayta_lista_and_info", &TMain_form::nayta_lista_and_infoClick);
    kytke("nayta_lista", &TMain_form::nayta_listaClick);
    kytke("nayta_lisatiedot", &TMain_form::nayta_lisatiedotClick);
    kytke("nayta_kansi", &TMain_form::nayta_kansiClick);
    // The automatic item's check is toggled by its handler: Qt's own toggle is taken back.
    QAction *automode = toiminto(this, "automode");
    kytke_komento(automode, [this, automode] {
        automode->setChecked(!automode->isChecked());
        automodeClick();
    });

    // Both actions start hidden; TextPopupPopup shows the default-view item only for the three
    // long-text labels.
    auto *oletus = new QAction(QStringLiteral("aseta_def_nakymaksi"), this);
    oletus->setObjectName(QStringLiteral("aseta_def_nakymaksi"));
    oletus->setVisible(false);
    TextPopup->addAction(oletus);
    auto *numeroi = new QAction(QStringLiteral("NumerateToAlpha"), this);
    numeroi->setObjectName(QStringLiteral("NumerateToAlpha"));
    numeroi->setVisible(false);
    TextPopup->addAction(numeroi);
    kytke("Sort4Nouseva", &TMain_form::Sort4NousevaClick);
    kytke("Sort4Laskeva", &TMain_form::Sort4LaskevaClick);
    for (QLabel *l : {Nimi, Kasetilla, Luokitus, Kesto, Paanayttelijat, Ohjaaja, Maa, Lainassa, Formaatti, Vuosi, Varit,
                      Kasikirjoitus, Aani, arvosana_kuva, Juoni, Kommentit, Extrat, kuvasuhde}) {
        l->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(l, &QWidget::customContextMenuRequested, this, [this, l](const QPoint &p) {
            qlt::guarded([&] {
                TextPopupPopup(l);
                TextPopup->popup(l->mapToGlobal(p));
            });
        });
    }

    // Hooks through which other code can re-lay the view or refresh the list.
    koukut.aseta_nakyma = [this](bool valitse) { aseta_nakyma(valitse); };
    koukut.nayta_muut_elokuvat = [this] { nayta_muut_elokuvat(); };
}

// ---------------------------------------------------------------- the other movies

int TMain_form::rivin_kortti(int rivi) const
{
    // Grid rows count from 1, with 0 as the header. Row 1 reads index 0 and row 100 reads index
    // 99; the header and anything past 100 give kEiKorttia.
    return rivi >= 1 && rivi <= kEnintaan ? m_rivin_kortti[size_t(rivi - 1)] : kEiKorttia;
}

QString TMain_form::muut_elokuvat_solu(int rivi, int sarake) const
{
    if (rivi == 0) {
        const QTableWidgetItem *otsikko = Muut_elokuvat_grid->horizontalHeaderItem(sarake);
        // Row 0 answers with the header text; a missing item gives an empty string.
        return otsikko ? otsikko->text() : QString();
    }
    const QTableWidgetItem *solu = Muut_elokuvat_grid->item(rivi - 1, sarake);
    return solu ? solu->text() : QString();
}

int TMain_form::muut_elokuvat_riveja() const
{
    // One more than the table's rows, because the header counts as row 0.
    return Muut_elokuvat_grid->rowCount() + 1;
}

int TMain_form::muut_elokuvat_valittu() const
{
    // With no current row Qt gives -1, so this is 0, the header, which maps to no card.
    return Muut_elokuvat_grid->currentRow() + 1;
}

// Swaps the texts of rows a and b in both columns; the row-to-card mapping is swapped by the
// caller.
void TMain_form::vaihda_rivit(int a, int b)
{
    QTableWidget *g = Muut_elokuvat_grid;
    for (int c = 0; c < 2; ++c) {
        const QString t = g->item(a - 1, c)->text();
        g->item(a - 1, c)->setText(g->item(b - 1, c)->text());
        g->item(b - 1, c)->setText(t);
    }
}

// The cards sharing the shown card's tape ID, at most the first 101.
static std::vector<int> saman_nauhan_kortit()
{
    std::vector<int> kortit;
    // Index 0 is never a card; valid cards run from 1 to count()-1.
    if (nykyinen_kortti < 1 || nykyinen_kortti >= korttilista.count())
        return kortit;
    const QString nauha = korttilista[nykyinen_kortti].kasetilla;
    // Collecting stops after 101 cards; that one extra card marks a tape too full to list.
    for (qsizetype i = 1; i < korttilista.count() && kortit.size() <= size_t(kEnintaan); ++i)
        if (korttilista[i].kasetilla == nauha)
            kortit.push_back(int(i));
    return kortit;
}

int TMain_form::nakyman_kortti_rivit() const
{
    // Up to 101; aseta_nakyma reads 1 as a card that is alone on its tape.
    return int(saman_nauhan_kortit().size());
}

void TMain_form::nayta_muut_elokuvat()
{
    QTableWidget *g = Muut_elokuvat_grid;
    // Rebuilding and selecting emit no grid signals.
    const QSignalBlocker esto(g);
    // Only the items are cleared; the row count is set further on.
    g->clearContents();
    m_rivin_kortti.fill(kEiKorttia);
    // Without a valid shown card the grid stays empty and no row leads anywhere.
    if (nykyinen_kortti < 1 || nykyinen_kortti >= korttilista.count())
        return;
    const QString nauha = korttilista[nykyinen_kortti].kasetilla;
    auto otsikko = [g](const QString &a, const QString &b) { g->setHorizontalHeaderLabels({a, b}); };
    otsikko(nauha.isEmpty() ? kieli.hae(QStringLiteral("Main.oml.NoIdNumbers"))
                            : kieli.hae(QStringLiteral("Main.oml.TapeOrDiscNumber")) + u' ' + nauha,
            kieli.hae(QStringLiteral("Main.oml.PositionIdChar")));
    auto aseta = [g](int rivi, const QString &nimi, const QString &paikka) {
        g->setItem(rivi - 1, 0, new QTableWidgetItem(nimi));
        g->setItem(rivi - 1, 1, new QTableWidgetItem(paikka));
    };

    const std::vector<int> kortit = saman_nauhan_kortit();
    // Only 101 collected cards pass this test, since collecting stops there. The mapping stays all
    // kEiKorttia, so the message rows cannot be clicked through.
    if (kortit.size() > size_t(kEnintaan)) {
        // Too many to list: two rows of explanation, no movie behind them.
        otsikko(kieli.hae(QStringLiteral("Main.oml.UnavailMsg")), QString());
        g->setRowCount(1);
        g->setRowHeight(0, kRivinKorkeus);
        aseta(1, kieli.hae(QStringLiteral("Main.oml.UnavailReasonMsg")), QStringLiteral("0"));
        mitoita_sivupaneeli();
        return;
    }
    const int k = int(kortit.size());
    g->setRowCount(k);
    // A skin's style may have changed the rows' default height.
    g->verticalHeader()->setMinimumSectionSize(kRivinKorkeus);
    g->verticalHeader()->setDefaultSectionSize(kRivinKorkeus);
    for (int r = 1; r <= k; ++r) {
        const TKortti &kortti = korttilista[kortit[size_t(r - 1)]];
        m_rivin_kortti[size_t(r - 1)] = kortit[size_t(r - 1)];
        aseta(r, poista_sulkeet(kortti.nimi), kortti.sijainti);
    }

    // Ordered by position; a row without one stays where it is and splits
    // the list into groups that are each ordered by themselves.
    const int riveja = k + 1;
    // Repeated passes of adjacent swaps, more passes than rows. A position with leading value 0 is
    // never swapped. For example the values 3,1,0,2 become 1,3,0,2.
    for (int kierros = 0; kierros < riveja + 10; ++kierros) {
        for (int r = 1; r <= riveja - 2; ++r) {
            const int tama = qlt::leadingValue(g->item(r - 1, 1)->text());
            const int seuraava = qlt::leadingValue(g->item(r, 1)->text());
            if (seuraava < tama && tama != 0 && seuraava != 0) {
                vaihda_rivit(r, r + 1);
                // The card mapping moves with the texts, so a click still finds the right card.
                std::swap(m_rivin_kortti[size_t(r - 1)], m_rivin_kortti[size_t(r)]);
            }
        }
    }

    // Selects the shown card's row; row 1 is only the fallback when the card is not found.
    int valittu = 1;
    for (int r = 1; r <= k; ++r)
        if (m_rivin_kortti[size_t(r - 1)] == nykyinen_kortti)
            valittu = r;
    if (k > 0)
        g->setCurrentCell(valittu - 1, 0);
    g->viewport()->update();
    mitoita_sivupaneeli();
}

namespace {

// The position column is 14 pixels wide, or as wide as its header and its
// positions need when they need more; the name column gives up the rest.
int paikan_lisa(const QTableWidget *g)
{
    // The need starts with the header's hint; each position's text width plus the focus-frame
    // margin on both sides may raise it. For example a need of 30 gives 16, so column 1 is 30 wide
    // and column 0 is 150 wide.
    int tarve = g->horizontalHeader()->sectionSizeHint(1);
    const int marginaali = 2 * (g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1);
    for (int r = 0; r < g->rowCount(); ++r)
        if (const QTableWidgetItem *i = g->item(r, 1))
            tarve = std::max(tarve, g->fontMetrics().horizontalAdvance(i->text()) + marginaali);
    return std::max(0, tarve - 14);
}

} // namespace

// In views other than 0 only the column widths may change. In view 0 the list's height is fitted
// between its rows and the fields below it, and the fields grid is moved under the list.
void TMain_form::mitoita_sivupaneeli()
{
    debuggaa(QStringLiteral("resizing lisätiedot jne optimaalisiksi.."));
    QTableWidget *g = Muut_elokuvat_grid;
    const int riveja = muut_elokuvat_riveja();
    auto kaikki_nakyvat = [g, riveja] {
        // 16 x rows + 3 pixels show every row, the header included.
        return kRivinKorkeus * riveja + 3 <= g->height();
    };
    const int tila = nakyma();
    const int lisa = paikan_lisa(g);
    // Outside view 0 the widths are reset only when every row fits and column 0 is not already at
    // the full width.
    if (kaikki_nakyvat() && g->columnWidth(0) != 166 - lisa && tila != 0) {
        g->setColumnWidth(0, 166 - lisa);
        g->setColumnWidth(1, 14 + lisa);
    }
    if (tila != 0) {
        g->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        return;
    }

    // One more than the last of field rows 1 to 8 whose name and value are both filled.
    int a = 1;
    for (int r = 1; r <= 8; ++r)
        if (!custom_kentat_grid->item(r, 0)->text().isEmpty() && !custom_kentat_grid->item(r, 1)->text().isEmpty())
            a = r + 1;
    // The list is as high as its rows need, at most 146 - 16a and at least 35. With a = 3: 10 rows
    // need 163, so the height becomes 98.
    const int korkeus = std::max(std::min(kRivinKorkeus * riveja + 3, 146 - kRivinKorkeus * a), 35);
    g->resize(g->width(), korkeus);
    const bool kaikki = kaikki_nakyvat();
    // A list that does not fit gives up 14 pixels of its name column to the scroll bar.
    g->setColumnWidth(0, (kaikki ? 166 : 152) - lisa);
    g->setColumnWidth(1, 14 + lisa);
    // The scroll bar goes with the narrower column, even where a last pixel is missing.
    g->setVerticalScrollBarPolicy(kaikki ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    // Keep the selected row in sight.
    if (g->currentRow() >= 0 && g->currentItem())
        g->scrollToItem(g->currentItem(), QAbstractItemView::EnsureVisible);

    const int pohja = g->y() + g->height();
    QTableWidget *c = custom_kentat_grid;
    // The fields grid overlaps the list's last 3 pixels, and it is moved only when it is not there
    // already.
    if (c->y() != pohja - 3) {
        c->resize(c->width(), 0);
        c->scrollToTop();
        c->move(c->x(), pohja - 3);
        c->resize(c->width(), 362 - c->y());
    }
}

bool TMain_form::lisatietoja_on() const
{
    if (nykyinen_kortti < 1 || nykyinen_kortti >= korttilista.count())
        return false;
    const TKortti &k = korttilista[nykyinen_kortti];
    // Extra fields use indices 1 to 8; a name or a value alone is enough.
    for (size_t i = 1; i <= 8; ++i)
        if (!k.lisatieto_nimi[i].isEmpty() || !k.lisatieto[i].isEmpty())
            return true;
    return false;
}

// ---------------------------------------------------------------- views

void TMain_form::aseta_nakyma(bool valitse)
{
    const TAsetukset &a = asetukset_form().asetukset;
    // How strongly the lit icon of the current view is brightened.
    const int maara = a.icon_hilight;
    const bool automaattinen = toiminto(this, "automode")->isChecked();
    nayta_kuva(auto_icon, a.auto_icon, automaattinen, maara);
    const bool kortti = nykyinen_kortti >= 1 && nykyinen_kortti < korttilista.count();
    const bool kansi_polku = kortti && !korttilista[nykyinen_kortti].kansikuva.isEmpty();

    if (automaattinen && valitse) {
        // The cover view (3) when the card is alone on its tape and has a cover path, otherwise
        // the list-and-fields view (0).
        valitse_nakyma(nakyman_kortti_rivit() == 1 && kansi_polku ? 3 : 0);
        valitse = false;
    }
    // The settings save the view in force; the automatic mode's choice counts.
    asetukset_form().nakyma_mode.set(nakyma());
    if (!valitse) {
        // All four view icons are dimmed first; then the current view lights its own icon.
        nayta_kuva(kansi_icon, a.cover_icon, false, maara);
        nayta_kuva(info_icon, a.info_icon, false, maara);
        nayta_kuva(lista_icon, a.list_icon, false, maara);
        nayta_kuva(lista_and_info_icon, a.list_info_icon, false, maara);
        // View 1 shows the list only, 2 the fields only, 0 the list with the fields, and 3 the
        // cover.
        switch (nakyma()) {
        case 1:
            Muut_elokuvat_grid->setGeometry(Muut_elokuvat_grid->x(), 216, Muut_elokuvat_grid->width(), 147);
            Muut_elokuvat_grid->show();
            custom_kentat_grid->hide();
            cover_image->hide();
            nayta_muut_elokuvat();
            nayta_kuva(lista_icon, a.list_icon, true, maara);
            break;
        case 2:
            Muut_elokuvat_grid->hide();
            cover_image->hide();
            custom_kentat_grid->setGeometry(custom_kentat_grid->x(), 216, custom_kentat_grid->width(), 147);
            custom_kentat_grid->show();
            break;
        case 0:
            Muut_elokuvat_grid->move(Muut_elokuvat_grid->x(), 216);
            Muut_elokuvat_grid->show();
            custom_kentat_grid->show();
            cover_image->hide();
            nayta_muut_elokuvat();
            nayta_kuva(lista_and_info_icon, a.list_info_icon, true, maara);
            break;
        case 3:
            Muut_elokuvat_grid->hide();
            custom_kentat_grid->hide();
            cover_image->show();
            break;
        default:
            break;
        }
    }
    // The icons show availability only while the window is visible; the cover icon is lit when the
    // cover is shown, the info icon when view 2 is.
    nayta_kuva(kansi_icon, isVisible() && kansi_polku ? a.cover_available_icon : a.cover_icon, !cover_image->isHidden(),
               maara);
    nayta_kuva(info_icon, isVisible() && lisatietoja_on() ? a.info_available_icon : a.info_icon, nakyma() == 2, maara);
}

void TMain_form::nayta_lista_and_infoClick()
{
    valitse_nakyma(0);
    aseta_nakyma(false);
    Muut_elokuvat_grid->setFocus(Qt::OtherFocusReason);
}

void TMain_form::nayta_listaClick()
{
    valitse_nakyma(1);
    aseta_nakyma(false);
}

void TMain_form::nayta_lisatiedotClick()
{
    valitse_nakyma(2);
    aseta_nakyma(false);
}

void TMain_form::nayta_kansiClick()
{
    valitse_nakyma(3);
    aseta_nakyma(false);
    // The card's fields are saved and shown again after the switch to the cover view.
    dosavefields();
    updatefields();
}

void TMain_form::automodeClick()
{
    QAction *automode = toiminto(this, "automode");
    // This flip is the only net change per trigger, whether it comes from the menu or from the
    // icon.
    automode->setChecked(!automode->isChecked());
    // With false the view is not chosen anew at once; the panes are only re-laid for the current
    // view.
    aseta_nakyma(false);
}

void TMain_form::lista_and_info_iconClick() { nayta_lista_and_infoClick(); }
void TMain_form::lista_iconClick() { nayta_listaClick(); }
void TMain_form::info_iconClick() { nayta_lisatiedotClick(); }
void TMain_form::kansi_iconClick() { nayta_kansiClick(); }

void TMain_form::auto_iconClick()
{
    automodeClick();
}

void TMain_form::custom_kentat_gridEnter()
{
    nayta_lisatiedotClick();
}

void TMain_form::Muut_elokuvat_gridClick()
{
    // The header, the message rows of an over-full tape and unused rows lead nowhere.
    const int kortti = rivin_kortti(muut_elokuvat_valittu());
    if (kortti == kEiKorttia || kortti < 1 || kortti >= korttilista.count())
        return;
    // Edits to the current card are saved before another card becomes the shown one.
    dosavefields();
    nykyinen_kortti = kortti;
    updatefields();
}

void TMain_form::FormMouseDown(Qt::MouseButton button, const QPoint &pos, const QPoint &globalPos)
{
    // Only a right-click inside the side panel area, from x 468 to 651 and y 217 to 360, opens the
    // view popup.
    if (button == Qt::RightButton && pos.x() > 467 && pos.x() < 652 && pos.y() > 216 && pos.y() < 361) {
        NakymaPopUpPopup();
        NakymaPopUp->popup(globalPos);
    }
}

// ---------------------------------------------------------------- label popup

void TMain_form::TextPopupPopup(QObject *label)
{
    // Remembered for the sort handlers, which act on the label the popup was opened for.
    m_popup_kohde = label;
    QAction *oletus = toiminto(this, "aseta_def_nakymaksi");
    QAction *nouseva = toiminto(this, "Sort4Nouseva");
    QAction *laskeva = toiminto(this, "Sort4Laskeva");
    const char *avain = label == Juoni ? "Main.Plot" : label == Kommentit ? "Main.Comments" : label == Extrat ? "Main.Extras" : nullptr;
    if (avain) {
        // For example the label Juoni gives the SetCardDefaultViewTo text, a space and the
        // Main.Plot text, with every colon removed.
        oletus->setText(QString(kieli.hae(QStringLiteral("Main.SetCardDefaultViewTo")) + u' ' + kieli.hae(QLatin1String(avain)))
                            .remove(u':'));
        oletus->setVisible(true);
    } else {
        oletus->setVisible(false);
    }
    // Only a label with a sort key offers sorting.
    const bool avaimellinen = lajitteluavain(this, label) >= 0;
    nouseva->setVisible(avaimellinen);
    laskeva->setVisible(avaimellinen);
}

static void lajittele(TMain_form *f, QObject *kohde, int suunta, const char *virhe)
{
    // Edits are saved before sorting, and the window stays disabled until the fields have been
    // refreshed.
    f->dosavefields();
    f->setEnabled(false);
    bool ok = true;
    // Without a sort hook nothing is sorted, and that counts as success.
    if (f->jarjesta_kentan_mukaan)
        ok = f->jarjesta_kentan_mukaan(lajitteluavain(f, kohde), suunta);
    if (!ok)
        qlt::ui().showMessage(QLatin1String(virhe));
    f->updatefields();
    f->setEnabled(true);
}

void TMain_form::Sort4NousevaClick()
{
    // Direction 0 for Sort4Nouseva and 1 for Sort4Laskeva; the message shows only when the hook
    // reports failure.
    lajittele(this, m_popup_kohde, 0, "Error #2432, wrong ItemIndex parameter (-1)");
}

void TMain_form::Sort4LaskevaClick()
{
    lajittele(this, m_popup_kohde, 1, "Error #2433, wrong ItemIndex parameter (-1)");
}

// ---------------------------------------------------------------- docked list

void TMain_form::WMMoving()
{
    QWidget *lista = komennot.lista_ikkuna ? komennot.lista_ikkuna() : nullptr;
    if (!lista || !lista->isVisible())
        return;
    // When lista_sulje_nappi reports true the list is not moved.
    if (komennot.lista_sulje_nappi && komennot.lista_sulje_nappi())
        return;
    const QRect oma = frameGeometry();
    // The list sits to the left of the window at the same top, overlapping by one pixel. For
    // example, with the window's left edge at 500 and a list frame 200 wide, the list moves to
    // 301.
    lista->move(oma.left() - (lista->frameGeometry().width() - 1), oma.top());
}
