/*
 * Shows every tape of the collection in a four-column grid: the tape's ID, its length, the minutes
 * used and the minutes free. It can also narrow the list to tapes with at least a given number of
 * free minutes. laske_nauhatilanne rebuilds the grid from korttilista. Row 0 is a hidden header
 * row whose texts are copied into the grid's own header. While the rebuild runs, m_listataan keeps
 * currentCellChanged from reacting. Selecting a tape row makes the first card on that tape the
 * current card and refreshes the main window. Double-clicking a row asks for the tape's length and
 * then relists.
 */
#include "tapes/tyhjaa_nauhaa_code.h"

#include "core/asetukset_form_code.h"
#include "core/database_code.h"
#include "core/lang_code.h"
#include "core/main_form_text.h"
#include "main/main_form_code.h"
#include "main/main_form_tapes.h"
#include "platform/delphi.h"
#include "platform/interaction.h"
#include "tapes/syota_kas_pit_code.h"
#include "platform/enter_button.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QPainter>
#include <QStatusBar>
#include <QStyleOption>
#include <QTableWidget>

namespace {

// Base widths of the four columns; they add up to 225. The constructor widens them and grows the
// window by the same amount.
constexpr int kSarakkeet[4] = {41, 53, 53, 78};

// Tapes whose ID holds one of the words of the "do not ask if" setting are left out.
bool suljettu_pois(const QString &id)
{
    // With the setting switched off, no tape is excluded, whatever words the list holds.
    Tasetukset_store &a = asetukset_form();
    if (!a.ala_kysy_jos.value())
        return false;
    // The setting holds comma-separated words. One match is enough to exclude the tape.
    for (const QString &sana : qlt::commaTextSplit(a.ala_kysy_jos_sisaltaa.value()))
        if (sisaltaa(sana, id))
            return true;
    return false;
}

// A status bar whose message wraps onto a second line: the window is too
// narrow for the longer explanations on one.
class TKaksirivinenTilarivi : public QStatusBar {
public:
    using QStatusBar::QStatusBar;

protected:
    // The panel is drawn by the style first and the text on top of it. The rectangle is inset 6 px
    // on the left and 2 px on the right, and word wrap lets a long message take a second line.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QStyleOption opt;
        opt.initFrom(this);
        style()->drawPrimitive(QStyle::PE_PanelStatusBar, &opt, &p, this);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect().adjusted(6, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, currentMessage());
    }
};

} // namespace

Ttyhjaa_nauhaa_form::Ttyhjaa_nauhaa_form(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("tyhjaa_nauhaa_form"));
    // This is only a first size. After the columns are measured, the window is resized again with
    // the widening added.
    setMinimumSize(kLeveys, kMinimikorkeus);
    setMaximumWidth(kLeveys);
    resize(kLeveys, 360);

    ListaGrid = new QTableWidget(this);
    ListaGrid->setObjectName(QStringLiteral("ListaGrid"));
    ListaGrid->setColumnCount(4);
    // The header row stays in the grid as row 0, hidden, and shows in the
    // grid's own header, which does not scroll away with the rows.
    ListaGrid->horizontalHeader()->setSectionsClickable(false);
    ListaGrid->horizontalHeader()->setHighlightSections(false);
    ListaGrid->verticalHeader()->hide();
    ListaGrid->verticalHeader()->setDefaultSectionSize(20);
    // The columns are narrow: a small font lets "240 min" stand whole.
    QFont pieni = ListaGrid->font();
    pieni.setPixelSize(11);
    ListaGrid->setFont(pieni);
    ListaGrid->horizontalHeader()->setFont(pieni);
    ListaGrid->setTextElideMode(Qt::ElideNone);
    ListaGrid->setWordWrap(false);
    // Each column at least as wide as its header and as four-digit minutes
    // need; the window widens by what the columns gain.
    const char *otsikot[4] = {kieliavain("FreeTape.List.ID"), kieliavain("FreeTape.List.Length"),
                              kieliavain("FreeTape.List.Used"), kieliavain("FreeTape.List.Free(SP)")};
    QStringList otsikkotekstit;
    for (const char *o : otsikot)
        otsikkotekstit << kieli.hae(QString::fromLatin1(o));
    ListaGrid->setHorizontalHeaderLabels(otsikkotekstit);
    // The cell margin is counted on both sides: the style's focus-frame margin plus one pixel on
    // each side.
    const int solun_marginaali = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, ListaGrid) + 1);
    // Width of the widest minute value expected, "9999 min", plus the cell margin and 4 px of
    // slack.
    const int minuutit = QFontMetrics(pieni).horizontalAdvance(QStringLiteral("9999 min")) + solun_marginaali + 4;
    int lisa = 0;
    for (int c = 0; c < 4; ++c) {
        // The ID column only has to fit its header. The three minute columns must also fit the
        // minutes width. For example, if the minutes width comes to 60, column 1 grows from 53 to
        // 60 and adds 7 to lisa.
        const int leveys = std::max({kSarakkeet[c], ListaGrid->horizontalHeader()->sectionSizeHint(c), c > 0 ? minuutit : 0});
        ListaGrid->setColumnWidth(c, leveys);
        lisa += leveys - kSarakkeet[c];
    }
    // The width is fixed at the widened value, so the user can only change the height.
    setMinimumSize(kLeveys + lisa, kMinimikorkeus);
    setMaximumWidth(kLeveys + lisa);
    resize(kLeveys + lisa, 360);
    ListaGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListaGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    ListaGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The grid is one stop of the tab order: arrows move inside it.
    ListaGrid->setTabKeyNavigation(false);
    ListaGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListaGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The grid is as wide as the four base widths plus the widening plus 22 px, because the
    // vertical scroll bar is always on. Its height leaves kRuudukonVara free under it.
    ListaGrid->setGeometry(8, 8, 41 + 53 + 53 + 78 + lisa + 22, height() - kRuudukonVara);
    // Wheel events can arrive at the viewport or at the grid itself, so the filter is installed on
    // both.
    ListaGrid->viewport()->installEventFilter(this);
    ListaGrid->installEventFilter(this);

    // The controls sit in a column 10 px right of the grid and stretch to 8 px from the window's
    // right edge.
    const int x = 8 + ListaGrid->width() + 10;
    const int w = width() - x - 8;
    vahintaan_label = new QLabel(this);
    vahintaan_label->setObjectName(QStringLiteral("vahintaan_label"));
    // Two lines beside the grid, for the Finnish text.
    vahintaan_label->setGeometry(x, 4, w, 34);
    vahintaan_label->setWordWrap(true);
    vahintaan_label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    vahintaan = new QLineEdit(this);
    vahintaan->setObjectName(QStringLiteral("vahintaan"));
    vahintaan->setGeometry(x, 40, 60, 24);
    min_label = new QLabel(QStringLiteral("min."), this);
    min_label->setObjectName(QStringLiteral("min_label"));
    min_label->setGeometry(x + 66, 40, 40, 24);
    SP = new QRadioButton(QStringLiteral("SP"), this);
    SP->setObjectName(QStringLiteral("SP"));
    SP->setGeometry(x, 68, 50, 22);
    SP->setChecked(true);
    LP = new QRadioButton(QStringLiteral("LP"), this);
    LP->setObjectName(QStringLiteral("LP"));
    LP->setGeometry(x + 54, 68, 50, 22);
    etsi_vapaata_button = new QPushButton(this);
    etsi_vapaata_button->setObjectName(QStringLiteral("etsi_vapaata_button"));
    etsi_vapaata_button->setGeometry(x, 96, w, 28);
    nayta_kaikki = new QPushButton(this);
    nayta_kaikki->setObjectName(QStringLiteral("nayta_kaikki"));
    nayta_kaikki->setGeometry(x, 130, w, 28);
    sulje_button = new QPushButton(this);
    sulje_button->setObjectName(QStringLiteral("sulje_button"));
    sulje_button->setGeometry(x, 176, w, 28);
    for (QPushButton *b : {etsi_vapaata_button, nayta_kaikki, sulje_button})
        qlt::clickOnEnterWhenFocused(b);

    ei_kasetteja = new QLabel(this);
    ei_kasetteja->setObjectName(QStringLiteral("ei_kasetteja"));
    ei_kasetteja->setWordWrap(true);
    ei_kasetteja->setAlignment(Qt::AlignCenter);
    // This label covers exactly the grid's area. It is shown in the grid's place when there are no
    // tapes to list.
    ei_kasetteja->setGeometry(ListaGrid->geometry());
    ei_kasetteja->hide();

    // The status bar is not in a layout. resizeEvent sets its place and height.
    StatusBar = new TKaksirivinenTilarivi(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);

    connect(etsi_vapaata_button, &QPushButton::clicked, this, [this] { qlt::guarded([this] { etsi_vapaata_buttonClick(); }); });
    // Enter in the minimum searches; the button, not the slot, so that a
    // disabled search (no tapes) stays disabled from the keyboard too.
    connect(vahintaan, &QLineEdit::returnPressed, etsi_vapaata_button, &QPushButton::click);
    connect(nayta_kaikki, &QPushButton::clicked, this, [this] { qlt::guarded([this] { nayta_kaikkiClick(); }); });
    // Close ends the dialog with the same result as Esc does through reject.
    connect(sulje_button, &QPushButton::clicked, this, [this] { done(qlt::mrCancel); });
    connect(ListaGrid, &QTableWidget::cellClicked, this, [this] { qlt::guarded([this] { ListaGridClick(); }); });
    // Only a move to a different tape row reacts. Row 0 is the hidden header. During a rebuild
    // nothing reacts, because laske_nauhatilanne calls ListaGridClick itself once it has finished.
    connect(ListaGrid, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (row != previous && row > 0 && !m_listataan)
            qlt::guarded([this] { ListaGridClick(); });
    });
    connect(ListaGrid, &QTableWidget::cellDoubleClicked, this, [this] { qlt::guarded([this] { ListaGridDblClick(); }); });
    // Enter on a tape's row acts as a double click, with the click before it.
    qlt::runOnEnter(ListaGrid, [this] {
        // -1 means no current row, and 0 is the hidden header row. Neither names a tape.
        if (ListaGrid->currentRow() < 1)
            return;
        qlt::guarded([this] {
            ListaGridClick();
            ListaGridDblClick();
        });
    });

    // The texts are set last, after every widget they go into has been created.
    lataa_kielitiedot();
}

// Esc and the window's close button give mrCancel, like the Close button.
void Ttyhjaa_nauhaa_form::reject()
{
    done(qlt::mrCancel);
}

void Ttyhjaa_nauhaa_form::lataa_kielitiedot()
{
    setWindowTitle(kieli.hae(QStringLiteral("FreeTape.Caption")));
    sulje_button->setText(kieli.hae(QStringLiteral("FreeTape.Buttons.Close")));
    nayta_kaikki->setText(kieli.hae(QStringLiteral("FreeTape.Buttons.ShowAll")));
    etsi_vapaata_button->setText(kieli.hae(QStringLiteral("FreeTape.Buttons.Find")));
    vahintaan_label->setText(kieli.hae(QStringLiteral("FreeTape.Atleast")));
    ei_kasetteja->setText(kieli.hae(QStringLiteral("FreeTape.NoTapes")));
}

// A cell that has no item reads as an empty string. ListaGridClick relies on this to detect an
// unknown length.
QString Ttyhjaa_nauhaa_form::solu(int sarake, int rivi) const
{
    const QTableWidgetItem *item = ListaGrid->item(rivi, sarake);
    return item ? item->text() : QString();
}

int Ttyhjaa_nauhaa_form::riveja() const
{
    return ListaGrid->rowCount();
}

bool Ttyhjaa_nauhaa_form::id_taulukossa(const QString &id) const
{
    // An empty ID counts as already listed, so cards that are not on any tape never get a row.
    if (id.isEmpty())
        return true;
    // The scan starts at row 0 and covers every row. A tape that appears on several cards is
    // therefore listed once, from its first card.
    for (int r = 0; r < ListaGrid->rowCount(); ++r)
        if (solu(0, r) == id)
            return true;
    return false;
}

// Rows from 1 on get fresh empty items. Row 0 keeps its header items.
void Ttyhjaa_nauhaa_form::tyhjenna_taulukko()
{
    for (int r = 1; r < ListaGrid->rowCount(); ++r)
        for (int c = 0; c < 4; ++c)
            ListaGrid->setItem(r, c, new QTableWidgetItem());
}

void Ttyhjaa_nauhaa_form::laske_nauhatilanne(int minimi)
{
    // Set until the rebuild is done, so the currentCellChanged handler ignores the row changes the
    // rebuild causes.
    m_listataan = true;
    // The previous row, at least 1, so the selection can come back after the rebuild.
    const int nykyinen = std::max(1, ListaGrid->currentRow());
    // Card 0 is not a tape. So korttilista.count() is enough rows for the header and one row per
    // remaining card, which is the most the loop can fill.
    ListaGrid->setRowCount(int(korttilista.count()));
    tyhjenna_taulukko();

    int rivi = 0;
    for (qsizetype i = 1; i < korttilista.count(); ++i) {
        const TKortti &kortti = korttilista[i];
        const QString id = kortti.kasetilla;
        // A card is skipped if its tape is excluded by the setting, if its format does not contain
        // "P", or if its tape already has a row.
        if (suljettu_pois(id) || !sisaltaa(QStringLiteral("P"), kortti.formaatti) || id_taulukossa(id))
            continue;
        // rivi is incremented before the filter and decremented again if the tape is rejected. It
        // therefore always equals the number of rows written so far.
        ++rivi;
        const QString pituus = get_kasetin_pituus(id);
        const int kaytetty = kaytetty_nauha(id).toInt();
        // Free minutes are the number at the start of the length text minus the used minutes. For
        // example, length "180" and used 95 give 85.
        const int vapaana = qlt::leadingValue(pituus) - kaytetty;
        // A minimum of 0 shows every tape. Otherwise the used time must be known and the free time
        // must reach the minimum. With 85 free, a minimum of 60 lists the tape and a minimum of 90
        // drops it.
        if (minimi == 0 || (kaytetty >= 0 && vapaana >= minimi)) {
            const QString min = QStringLiteral(" min");
            // An unknown length leaves an empty cell. Unknown used minutes show "--". The free
            // cell shows "--" unless the length is known, the used minutes are known and the
            // result is not negative. ListaGridClick tests for these exact texts.
            const QString solut[4] = {
                id,
                pituus.isEmpty() ? QString() : pituus + min,
                kaytetty < 0 ? QStringLiteral("--") : QString::number(kaytetty) + min,
                !pituus.isEmpty() && kaytetty >= 0 && vapaana >= 0 ? QString::number(vapaana) + min
                                                                     : QStringLiteral("--"),
            };
            for (int c = 0; c < 4; ++c)
                ListaGrid->setItem(rivi, c, new QTableWidgetItem(solut[c]));
        } else {
            --rivi;
        }
    }

    // Trims the grid to the header row plus the rows actually written.
    ListaGrid->setRowCount(rivi + 1);
    const char *otsikot[4] = {kieliavain("FreeTape.List.ID"), kieliavain("FreeTape.List.Length"),
                              kieliavain("FreeTape.List.Used"), kieliavain("FreeTape.List.Free(SP)")};
    // The header row is rewritten on every rebuild, in the current language. Its items are only
    // enabled, so they cannot be selected, and the same texts become the grid's visible header.
    for (int c = 0; c < 4; ++c) {
        auto *item = new QTableWidgetItem(kieli.hae(QString::fromLatin1(otsikot[c])));
        item->setFlags(Qt::ItemIsEnabled);
        item->setBackground(palette().button());
        ListaGrid->setItem(0, c, item);
        ListaGrid->setHorizontalHeaderItem(c, new QTableWidgetItem(item->text()));
    }
    ListaGrid->setRowHidden(0, true);
    // The earlier row is restored, clamped to the new last row. For example, row 5 becomes row 3
    // when only three tapes remain.
    if (rivi > 0)
        ListaGrid->setCurrentCell(std::min(nykyinen, rivi), 0);
    // The flag is cleared before the call below, so the status bar and the current card follow the
    // restored row exactly once.
    m_listataan = false;
    ListaGridClick();
}

void Ttyhjaa_nauhaa_form::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show, such as the window being restored from minimized, does not rebuild the
    // list. Only a show from the program does.
    if (event->spontaneous())
        return;
    qlt::guarded([this] {
        laske_nauhatilanne(0);
        // A row count of 1 means only the header row. The grid is replaced by the no-tapes label,
        // and both search buttons are disabled. Enter in the minimum field clicks the search
        // button, so it is disabled from the keyboard too.
        if (ListaGrid->rowCount() <= 1) {
            ListaGrid->setEnabled(false);
            ListaGrid->hide();
            ei_kasetteja->show();
            etsi_vapaata_button->setEnabled(false);
            nayta_kaikki->setEnabled(false);
        }
    });
}

void Ttyhjaa_nauhaa_form::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The width stays fixed and only the height follows the window. The no-tapes label follows the
    // grid's new geometry.
    ListaGrid->resize(ListaGrid->width(), height() - kRuudukonVara);
    ei_kasetteja->setGeometry(ListaGrid->geometry());
    // Two lines under the grid, which ends kRuudukonVara - 8 above the bottom.
    const int tilarivi = std::min(kRuudukonVara - 12, 2 * StatusBar->fontMetrics().lineSpacing() + 8);
    StatusBar->setGeometry(0, height() - tilarivi, width(), tilarivi);
}

bool Ttyhjaa_nauhaa_form::eventFilter(QObject *watched, QEvent *event)
{
    // The wheel does not move the grid.
    if ((watched == ListaGrid || watched == ListaGrid->viewport()) && event->type() == QEvent::Wheel) {
        // The wheel event is accepted and consumed, so neither the grid nor its parent scrolls.
        event->accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Ttyhjaa_nauhaa_form::etsi_vapaata_buttonClick()
{
    const std::optional<int> minimi = qlt::parseInt(vahintaan->text());
    // Text that does not parse as a number clears the field and returns the focus to it for a new
    // try. The list stays as it was.
    if (!minimi) {
        qlt::errorBox(kieli.hae(QStringLiteral("FreeTape.MSG.InvalidTime")));
        vahintaan->clear();
        vahintaan->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The free column is counted in SP minutes, so an LP minimum is halved with integer division.
    // For example, 121 LP minutes look for 60 free minutes.
    laske_nauhatilanne(LP->isChecked() ? *minimi / 2 : *minimi);
    // When no tape has enough room, the full list comes back and a message says that nothing was
    // found.
    if (ListaGrid->rowCount() <= 1) {
        laske_nauhatilanne(0);
        qlt::ui().showMessage(kieli.hae(QStringLiteral("FreeTape.MSG.NotFound")));
    }
}

void Ttyhjaa_nauhaa_form::nayta_kaikkiClick()
{
    laske_nauhatilanne(0);
}

// The status text comes from the first problem found in the row: unknown length, unknown used
// minutes, or an invalid free value. A row without problems clears the status bar with an empty
// message.
void Ttyhjaa_nauhaa_form::ListaGridClick()
{
    const int rivi = ListaGrid->currentRow();
    if (rivi < 1 || rivi >= ListaGrid->rowCount())
        return;
    QString tila;
    if (solu(1, rivi).isEmpty())
        tila = kieli.hae(QStringLiteral("FreeTape.Errors.UnknownTapeLength"));
    else if (solu(2, rivi) == QLatin1String("--"))
        tila = kieli.hae(QStringLiteral("FreeTape.Errors.UnknownMovieLength"));
    else if (solu(3, rivi) == QLatin1String("--"))
        tila = kieli.hae(QStringLiteral("FreeTape.Errors.InvalidInformation"));
    StatusBar->showMessage(tila);

    const QString id = solu(0, rivi);
    // Searches from card 1 and stops at the first card on this tape. That card becomes the current
    // one, and the main window, if there is one, shows it.
    for (qsizetype i = 1; i < korttilista.count(); ++i) {
        if (korttilista[i].kasetilla == id) {
            nykyinen_kortti = int(i);
            if (Main_form)
                Main_form->updatefields();
            break;
        }
    }
}

void Ttyhjaa_nauhaa_form::ListaGridDblClick()
{
    // The relist after the question brings any newly entered tape length into the grid.
    kysy_nauhan_pituus(this);
    laske_nauhatilanne(0);
}

void nayta_tyhjaa_nauhaa(QWidget *parent)
{
    // The dialog lives on the stack and is destroyed as soon as the modal run returns.
    Ttyhjaa_nauhaa_form ikkuna(parent);
    qlt::ui().execModal(ikkuna);
}
