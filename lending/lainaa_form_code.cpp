/*
 * Runs the loan center window. A grid lists the lent movies from korttilista, an editable borrower
 * box is filled from the profiles and completes as the user types, and a field takes movie words.
 * The buttons lend, return, return all, pick cards from the main list, edit profiles and send
 * reminders. Changes to the collection run inside lainauskomento and are followed by
 * paivita_lainatut, which rebuilds the grid. Grid row 0 is a hidden copy of the header, so data
 * starts at row 1 and the handlers check row >= 1. nayta_modaalisti and select_from_listClick let
 * the window hide, run poimi_kortit and reopen. tarkista_myohastymiset asks about each overdue
 * borrower and can open the reminder.
 */
#include "lending/lainaa_form_code.h"

#include "core/asetukset_form_code.h"
#include "core/database_code.h"
#include "core/lang_code.h"
#include "core/tiedostonkasittely.h"
#include "lending/karhuemail_form_code.h"
#include "lending/lainaajaprofiilit_form_code.h"
#include "lending/lainausikkunat.h"
#include "lending/lainaus.h"
#include "main/main_form_code.h"
#include "main/peruuta_muutokset.h"
#include "platform/delphi.h"
#include "platform/interaction.h"
#include "platform/enter_button.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

// A no-break space that fills the blank row shown when nothing is lent.
const QString kTyhjaSolu = QString(QChar(0xA0));

bool tyhja_lainaaja(const QString &s)
{
    // Treats an empty value, one space or the no-break space as no borrower, so the blank row
    // can't start a reminder.
    return s.isEmpty() || s == QStringLiteral(" ") || s == kTyhjaSolu;
}

} // namespace

Tlainaa_form::Tlainaa_form(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("lainaa_form"));
    setFixedSize(kLeveys, kKorkeus);

    lent_label = new QLabel(this);
    lent_label->setObjectName(QStringLiteral("lent_label"));
    lent_label->setGeometry(8, 4, 387, 18);

    lent_list = new QTableWidget(this);
    lent_list->setObjectName(QStringLiteral("lent_list"));
    lent_list->setColumnCount(3);
    // The header row stays in the grid as row 0, hidden, and shows in the
    // grid's own header, which does not scroll away with the rows.
    lent_list->horizontalHeader()->setSectionsClickable(false);
    lent_list->horizontalHeader()->setHighlightSections(false);
    lent_list->verticalHeader()->hide();
    lent_list->verticalHeader()->setDefaultSectionSize(18);
    // Column widths come from kSarakkeet; the horizontal scroll bar is turned off below.
    for (int c = 0; c < 3; ++c)
        lent_list->setColumnWidth(c, kSarakkeet[c]);
    // Whole rows are selected, one at a time, and cells can't be edited.
    lent_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    lent_list->setSelectionMode(QAbstractItemView::SingleSelection);
    lent_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One stop of the tab order; arrows move inside the list.
    lent_list->setTabKeyNavigation(false);
    lent_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lent_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lent_list->setGeometry(6, 22, 391, 138);

    loaner_label = new QLabel(this);
    loaner_label->setObjectName(QStringLiteral("loaner_label"));
    loaner_label->setGeometry(8, 162, 186, 34);
    loaner_label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    lainaaja_edit = new QComboBox(this);
    lainaaja_edit->setObjectName(QStringLiteral("lainaaja_edit"));
    lainaaja_edit->setEditable(true);
    // Completion is done by lainaaja_editKeyPress; with NoInsert, typed names are never added as
    // items.
    lainaaja_edit->setCompleter(nullptr);
    lainaaja_edit->setInsertPolicy(QComboBox::NoInsert);
    lainaaja_edit->setGeometry(8, 198, 186, 24);
    // The filter is on both the box and its line edit, so it sees the key presses the line edit
    // receives.
    lainaaja_edit->installEventFilter(this);
    lainaaja_edit->lineEdit()->installEventFilter(this);
    // The borrower is stored in the cards: what the collection file holds.
    rajaa_tallennettaviin(lainaaja_edit->lineEdit());

    kasetit_label = new QLabel(this);
    kasetit_label->setObjectName(QStringLiteral("kasetit_label"));
    // Two lines, for the Finnish text.
    kasetit_label->setGeometry(202, 162, 193, 34);
    kasetit_label->setWordWrap(true);
    kasetit_label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    kasetit_edit = new QLineEdit(this);
    kasetit_edit->setObjectName(QStringLiteral("kasetit_edit"));
    kasetit_edit->setGeometry(202, 198, 193, 24);

    lainaa_ohje = new QLabel(this);
    lainaa_ohje->setObjectName(QStringLiteral("lainaa_ohje"));
    lainaa_ohje->setWordWrap(true);
    lainaa_ohje->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lainaa_ohje->setGeometry(8, 226, 387, 50);
    QFont pieni = lainaa_ohje->font();
    pieni.setPointSizeF(pieni.pointSizeF() * 0.85);
    lainaa_ohje->setFont(pieni);

    auto nappi = [this](const char *nimi, int x, int y, int w) {
        auto *b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(nimi));
        b->setGeometry(x, y, w, 26);
        qlt::clickOnEnterWhenFocused(b);
        return b;
    };
    Lainaa_button = nappi("Lainaa_button", 8, 280, 84);
    palauta_button = nappi("palauta_button", 96, 280, 84);
    palauta_kaikki_button = nappi("palauta_kaikki_button", 184, 280, 102);
    select_from_list = nappi("select_from_list", 290, 280, 105);
    profiilit_button = nappi("profiilit_button", 8, 310, 93);
    sendEmail_button = nappi("sendEmail_button", 106, 310, 142);
    sulje_button = nappi("sulje_button", 302, 310, 93);
    sendEmail_button->setToolTip(QStringLiteral("Lähetä sähköpostia valitun elokuvan lainaajalle"));

    setTabOrder(lainaaja_edit, kasetit_edit);
    setTabOrder(kasetit_edit, Lainaa_button);
    setTabOrder(Lainaa_button, palauta_button);
    setTabOrder(palauta_button, palauta_kaikki_button);
    setTabOrder(palauta_kaikki_button, select_from_list);
    setTabOrder(select_from_list, profiilit_button);
    setTabOrder(profiilit_button, sendEmail_button);
    setTabOrder(sendEmail_button, sulje_button);
    setTabOrder(sulje_button, lent_list);

    // Connects a button to a member through a pointer-to-member and runs it inside guarded.
    auto kytke = [this](QPushButton *b, void (Tlainaa_form::*f)()) {
        connect(b, &QPushButton::clicked, this, [this, f] { qlt::guarded([this, f] { (this->*f)(); }); });
    };
    kytke(Lainaa_button, &Tlainaa_form::Lainaa_buttonClick);
    kytke(palauta_button, &Tlainaa_form::palauta_buttonClick);
    kytke(palauta_kaikki_button, &Tlainaa_form::palauta_kaikki_buttonClick);
    kytke(sulje_button, &Tlainaa_form::sulje_buttonClick);
    kytke(profiilit_button, &Tlainaa_form::profiilit_buttonClick);
    kytke(sendEmail_button, &Tlainaa_form::sendEmail_buttonClick);
    kytke(select_from_list, &Tlainaa_form::select_from_listClick);
    connect(lent_list, &QTableWidget::cellDoubleClicked, this, [this] { qlt::guarded([this] { lent_listDblClick(); }); });
    // Enter in the list does the same as a double click.
    qlt::runOnEnter(lent_list, [this] { qlt::guarded([this] { lent_listDblClick(); }); });

    lataa_kielitiedot();
}

void Tlainaa_form::lataa_kielitiedot()
{
    // The grid headings are not set here; paivita_lainatut looks them up each time it rebuilds the
    // grid.
    setWindowTitle(kieli.hae(QStringLiteral("LoanCenter.Caption")));
    lent_label->setText(kieli.hae(QStringLiteral("LoanCenter.Labels.MoviesLent")));
    loaner_label->setText(kieli.hae(QStringLiteral("LoanCenter.Labels.Loaner")));
    kasetit_label->setText(kieli.hae(QStringLiteral("LoanCenter.Labels.Movies")));
    lainaa_ohje->setText(kieli.hae(QStringLiteral("LoanCenter.Labels.LoanHint")));
    profiilit_button->setText(kieli.hae(QStringLiteral("LoanCenter.Buttons.Profiles")));
    palauta_kaikki_button->setText(kieli.hae(QStringLiteral("LoanCenter.Buttons.ReturnAll")));
    sendEmail_button->setText(kieli.hae(QStringLiteral("LoanCenter.Buttons.SendEmail")));
    Lainaa_button->setText(kieli.hae(QStringLiteral("LoanCenter.Buttons.Loan")));
    palauta_button->setText(kieli.hae(QStringLiteral("LoanCenter.Buttons.Return")));
    sulje_button->setText(kieli.hae(QStringLiteral("LoanCenter.Buttons.Close")));
    select_from_list->setText(kieli.hae(QStringLiteral("LoanCenter.Buttons.SelectFromList")));
}

QString Tlainaa_form::solu(int sarake, int rivi) const
{
    // Column comes before row. A missing item gives an empty string.
    const QTableWidgetItem *item = lent_list->item(rivi, sarake);
    return item ? item->text() : QString();
}

int Tlainaa_form::riveja() const
{
    return lent_list->rowCount();
}

void Tlainaa_form::ilmoita_loytymatta(const QStringList &sanat)
{
    // One information box per word that was not found; an empty list shows nothing.
    for (const QString &sana : sanat) {
        kieli.tyhjenna_muuttujat();
        kieli.lisaa_muuttuja(QStringLiteral("%what%"), sana);
        qlt::informationBox(kieli.hae_muuttujin(QStringLiteral("LoanCenter.LoanFailed")));
    }
}

void Tlainaa_form::lainaa_tai_palauta()
{
    QStringList loytymatta;
    // The result is copied out of the command and reported only after the command ends. The
    // borrower goes in as typed.
    lainauskomento([&] {
        loytymatta = ::lainaa_tai_palauta(korttilista, lainaaja_edit->currentText(), kasetit_edit->text(),
                                          lainauspaiva_tanaan());
    });
    ilmoita_loytymatta(loytymatta);
}

void Tlainaa_form::paivita_lainatut()
{
    const std::vector<TLainattuRivi> rivit = lainatut_rivit(korttilista);
    lent_list->clearContents();
    // Data rows, plus the header row, plus one blank row when nothing is lent. For example, 0
    // loans gives 2 rows (hidden header and blank row) and 3 loans gives 4.
    lent_list->setRowCount(int(rivit.size()) + 1 + (rivit.empty() ? 1 : 0));
    const char *otsikot[3] = {kieliavain("LoanCenter.ListGrid.Id"), kieliavain("LoanCenter.ListGrid.Name"),
                              kieliavain("LoanCenter.ListGrid.Date")};
    for (int c = 0; c < 3; ++c) {
        auto *item = new QTableWidgetItem(kieli.hae(QString::fromLatin1(otsikot[c])));
        // Enabled but not selectable; the same text goes into the table's own header below.
        item->setFlags(Qt::ItemIsEnabled);
        item->setBackground(palette().button());
        lent_list->setItem(0, c, item);
        lent_list->setHorizontalHeaderItem(c, new QTableWidgetItem(item->text()));
    }
    lent_list->setRowHidden(0, true);
    if (rivit.empty()) {
        for (int c = 0; c < 3; ++c)
            lent_list->setItem(1, c, new QTableWidgetItem(kTyhjaSolu));
    }
    for (size_t r = 0; r < rivit.size(); ++r) {
        const TLainattuRivi &rivi = rivit[r];
        const QString solut[3] = {rivi.id, rivi.lainaaja, rivi.paiva};
        for (int c = 0; c < 3; ++c) {
            auto *item = new QTableWidgetItem(solut[c]);
            // The card's word is kept in column 0 for the double-click to insert.
            if (c == 0)
                item->setData(Qt::UserRole, rivi.sana);
            lent_list->setItem(int(r) + 1, c, item);
        }
    }
    // Row 1 is the first visible row.
    lent_list->setCurrentCell(1, 0);
}

void Tlainaa_form::hae_lainaajat()
{
    const QString teksti = lainaaja_edit->currentText();
    lainaaja_edit->clear();
    Tlainaajaprofiilit_form profiilit_ikkuna(this);
    // Refreshes profiilit through a temporary profiles window. The typed text is restored after
    // the items are replaced.
    profiilit_ikkuna.paivita_lista();
    for (const TProfiili &p : profiilit)
        lainaaja_edit->addItem(p.nimi);
    lainaaja_edit->setEditText(teksti);
}

void Tlainaa_form::Lainaa_buttonClick()
{
    // Needs both movie words and a borrower. lainaus_mahtuu refuses a loan that would pass
    // kPisinArvo, and that length is reported.
    if (lainaussanat(kasetit_edit->text()).isEmpty() || siisti_lainaaja(lainaaja_edit->currentText()).isEmpty()) {
        qlt::warningBox(kieli.hae(QStringLiteral("LoanCenter.Loan.Error.NoneEntered")));
        return;
    }
    if (!lainaus_mahtuu(korttilista, lainaaja_edit->currentText(), kasetit_edit->text(), lainauspaiva_tanaan())) {
        kieli.tyhjenna_muuttujat();
        kieli.lisaa_muuttuja(QStringLiteral("%length%"), QString::number(kPisinArvo));
        qlt::warningBox(kieli.hae_muuttujin(QStringLiteral("LoanCenter.Loan.Error.TooLong")));
        return;
    }
    lainaa_tai_palauta();
    paivita_lainatut();
}

void Tlainaa_form::palauta_buttonClick()
{
    // Exactly one of movies or borrower must be given.
    const bool kasetit = !lainaussanat(kasetit_edit->text()).isEmpty();
    const QString lainaaja = siisti_lainaaja(lainaaja_edit->currentText());
    if (kasetit && !lainaaja.isEmpty()) {
        qlt::warningBox(kieli.hae(QStringLiteral("LoanCenter.Loan.Error.BothEntered")));
        return;
    }
    if (!kasetit && lainaaja.isEmpty()) {
        qlt::warningBox(kieli.hae(QStringLiteral("LoanCenter.Loan.Error.NoneEntered")));
        return;
    }
    // Set before the command, even when nothing turns out to be returned.
    korttilista.muutettu = true;
    QStringList loytymatta;
    lainauskomento([&] {
        // Words are returned by calling the lend function with an empty borrower. A borrower with
        // 0 returned loans is reported as not found.
        if (kasetit)
            loytymatta = ::lainaa_tai_palauta(korttilista, QString(), kasetit_edit->text(), lainauspaiva_tanaan());
        else if (palauta_lainaajalta(korttilista, lainaaja) == 0)
            loytymatta << lainaaja;
    });
    ilmoita_loytymatta(loytymatta);
    paivita_lainatut();
}

void Tlainaa_form::palauta_kaikki_buttonClick()
{
    if (!qlt::question(kieli.hae(QStringLiteral("LoanCenter.ReturnAllConfirm"))))
        return;
    korttilista.muutettu = true;
    lainauskomento([] {
        // Starts at 1, so entry 0 of korttilista is left alone.
        for (qsizetype i = 1; i < korttilista.count(); ++i)
            korttilista[i].lainassa.clear();
    });
    paivita_lainatut();
}

void Tlainaa_form::sulje_buttonClick()
{
    done(qlt::mrCancel);
}

void Tlainaa_form::reject()
{
    sulje_buttonClick();
}

void Tlainaa_form::profiilit_buttonClick()
{
    {
        // In its own scope, so the window is destroyed before hae_lainaajat refills the box.
        Tlainaajaprofiilit_form ikkuna(this);
        qlt::ui().execModal(ikkuna);
    }
    hae_lainaajat();
}

void Tlainaa_form::nayta_muistutus(const QString &lainaaja)
{
    // From the hidden host of the overdue check the reminder may show this
    // window for editing, which must then come above it, not under it.
    Tkarhuemail_form muistutus(isVisible() ? this : parentWidget(), this);
    // The reminder's FormShow takes the borrower from this title.
    muistutus.setWindowTitle(lainaaja);
    qlt::ui().execModal(muistutus);
}

void Tlainaa_form::sendEmail_buttonClick()
{
    const int rivi = lent_list->currentRow();
    // Column 1 holds the borrower. No current row or the hidden row gives an empty name, which
    // beeps.
    const QString lainaaja = rivi >= 1 ? solu(1, rivi) : QString();
    if (tyhja_lainaaja(lainaaja)) {
        qlt::ui().beep();
        return;
    }
    nayta_muistutus(lainaaja);
}

void Tlainaa_form::lisaa_kasetteihin(const QString &teksti)
{
    // Adds with a ", " between entries: "A" then "B" gives "A, B".
    QString t = kasetit_edit->text();
    if (!t.isEmpty())
        t += QStringLiteral(", ");
    kasetit_edit->setText(t + teksti);
}

void Tlainaa_form::lent_listDblClick()
{
    const int rivi = lent_list->currentRow();
    // Row 0 is the hidden header.
    if (rivi < 1)
        return;
    const QTableWidgetItem *item = lent_list->item(rivi, 0);
    const QString sana = item ? item->data(Qt::UserRole).toString() : QString();
    if (sana.isEmpty())
        return; // the blank row shown when nothing is lent
    lisaa_kasetteihin(sana);
}

void Tlainaa_form::select_from_listClick()
{
    // Stops a second press before the hide has ended the modal loop.
    if (m_poimitaan)
        return;
    m_poimitaan = true;
    // Hiding ends a running modal loop; nayta_modaalisti does the picking
    // and shows the window again.
    hide();
}

int Tlainaa_form::nayta_modaalisti()
{
    for (;;) {
        // Reset before each modal run, so only a pick made during this run repeats the loop.
        m_poimitaan = false;
        const int tulos = qlt::ui().execModal(*this);
        if (!m_poimitaan)
            return tulos;
        // Without poimi_kortit nothing is added. A trailing ", " is dropped: "12, 15, " becomes
        // "12, 15". The next pass shows the window again.
        const QString poimitut = poimi_kortit ? poimi_kortit() : QString();
        if (!poimitut.isEmpty())
            lisaa_kasetteihin(poimitut.endsWith(QStringLiteral(", ")) ? poimitut.chopped(2) : poimitut);
    }
}

bool Tlainaa_form::lainaaja_editKeyPress(QChar merkki)
{
    QLineEdit *edit = lainaaja_edit->lineEdit();
    // Position and length of the selection, or the cursor with length 0. They are handed with the
    // key and the items to taydenna_lainaaja.
    const int s = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const int l = int(edit->selectedText().size());
    QStringList kohteet;
    for (int i = 0; i < lainaaja_edit->count(); ++i)
        kohteet << lainaaja_edit->itemText(i);
    const TLainaajaTaydennys t = taydenna_lainaaja(edit->text(), s, l, merkki, kohteet);
    // Unhandled keys reach the line edit as usual.
    if (!t.kasitelty)
        return false;
    if (t.tyhjenna) {
        lainaaja_edit->setEditText(QString());
    } else if (t.kohde >= 0) {
        lainaaja_edit->setCurrentIndex(t.kohde);
        lainaaja_edit->setEditText(t.teksti);
        // Selects backwards from the end to kursori. For example, typing "Ma" with item "Matti"
        // and kursori 2 gives setSelection(5, -3): "tti" is selected and the cursor stays after
        // "Ma".
        edit->setSelection(int(t.teksti.size()), t.kursori - int(t.teksti.size()));
    }
    return true;
}

bool Tlainaa_form::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == lainaaja_edit || watched == lainaaja_edit->lineEdit()) && event->type() == QEvent::KeyPress) {
        const auto *e = static_cast<QKeyEvent *>(event);
        // Shortcuts with Ctrl, Meta or Alt are left to the widget.
        if (e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier))
            return false;
        if (e->key() == Qt::Key_Backspace)
            return lainaaja_editKeyPress(u'\b');
        // Only printable characters go to completion; control characters and DEL do not.
        if (!e->text().isEmpty() && e->text().at(0) >= u' ' && e->text().at(0) != QChar(0x7f))
            return lainaaja_editKeyPress(e->text().at(0));
    }
    return QDialog::eventFilter(watched, event);
}

void Tlainaa_form::showEvent(QShowEvent *event)
{
    // Centred on the main window. FormShow runs only for programmatic shows.
    keskita_paaikkunaan(*this);
    QDialog::showEvent(event);
    if (!event->spontaneous())
        qlt::guarded([this] { FormShow(); });
}

void Tlainaa_form::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // Also runs when select_from_listClick hides the window to pick cards.
    if (!event->spontaneous())
        qlt::guarded([this] { FormHide(); });
}

void Tlainaa_form::FormShow()
{
    // The grid and the borrower list are rebuilt on every show.
    paivita_lainatut();
    hae_lainaajat();
    lainaaja_edit->setFocus(Qt::OtherFocusReason);
}

void Tlainaa_form::FormHide()
{
    if (Main_form) {
        if (Main_form->isVisible())
            Main_form->updatefields();
        Main_form->setEnabled(true);
    }
}

void Tlainaa_form::tarkista_myohastymiset()
{
    // The threshold is the leading number of the notify_dates setting.
    const int kynnys = qlt::leadingValue(asetukset_form().notify_dates.value());
    for (const auto &[lainaaja, paivat] : myohastyneet(korttilista, kynnys, lainauspaiva_tanaan())) {
        // A hidden main window is refreshed and shown before the first question.
        if (Main_form && !Main_form->isVisible()) {
            Main_form->updatefields();
            Main_form->show();
        }
        kieli.tyhjenna_muuttujat();
        kieli.lisaa_muuttuja(QStringLiteral("%loaner%"), lainaaja);
        kieli.lisaa_muuttuja(QStringLiteral("%days%"), QString::number(paivat));
        const int vastaus = qlt::ui().messageDlg(kieli.hae_muuttujin(QStringLiteral("LoanCenter.LoanExpired")),
                                                 qlt::MsgType::Information, qlt::Buttons::YesNoSeries);
        // Esc or the close box: no more questions this time.
        if (vastaus == qlt::mrCancel)
            break;
        // Yes opens the reminder and No goes on to the next borrower.
        if (vastaus == qlt::mrYes)
            nayta_muistutus(lainaaja);
    }
}
