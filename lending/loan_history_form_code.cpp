/*
 * Shows one card's loan history in a fixed-size dialog. historiarivi splits each stored entry at
 * its first comma into an event and a date, replacing the history markers in the event with the
 * language's texts. nayta_historia fills a three-column table with a number, the event and the
 * date for each entry, below a fixed header row. nayta_loan_history checks the current card index,
 * fills the window, and runs it modally only when the card has at least one entry.
 */
#include "lending/loan_history_form_code.h"

#include "core/database_code.h"
#include "core/lang_code.h"
#include "lending/lainausikkunat.h"
#include "platform/ansi_case.h"
#include "platform/interaction.h"

#include <QHeaderView>
#include <QTableWidget>

namespace {

// Every occurrence of an ASCII marker, ignoring case.
QString korvaa_kaikki(QString teksti, const QString &merkki, const QString &arvo)
{
    const QString haettava = qlt::ansiUpperCase(merkki);
    qsizetype alku = 0;
    for (;;) {
        // The text is upper-cased again on each pass because each replacement changes it;
        // searching on from after the inserted value keeps a value that contains the marker from
        // being replaced again.
        const qsizetype i = qlt::ansiUpperCase(teksti).indexOf(haettava, alku);
        if (i < 0)
            return teksti;
        teksti.replace(i, merkki.size(), arvo);
        alku = i + arvo.size();
    }
}

} // namespace

THistoriaRivi historiarivi(const QString &merkinta)
{
    const qsizetype pilkku = merkinta.indexOf(u',');
    // An entry without a comma is shown whole as the date, with an empty event.
    if (pilkku < 0)
        return {QString(), merkinta};
    QString tapahtuma = merkinta.left(pilkku);
    tapahtuma = korvaa_kaikki(tapahtuma, QStringLiteral("#LENTTO#"), kieli.hae(QStringLiteral("LoanCenter.History.LentTo")));
    tapahtuma = korvaa_kaikki(tapahtuma, QStringLiteral("#RETURNED#"), kieli.hae(QStringLiteral("LoanCenter.History.Returned")));
    // Only the first comma splits: "a,b,c" gives the event "a" and the date "b,c".
    return {tapahtuma, merkinta.mid(pilkku + 1)};
}

Tloan_history_form::Tloan_history_form(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("loan_history_form"));
    setFixedSize(kLeveys, kKorkeus);
    loan_history = new QTableWidget(this);
    loan_history->setObjectName(QStringLiteral("loan_history"));
    loan_history->setColumnCount(3);
    loan_history->horizontalHeader()->hide();
    loan_history->verticalHeader()->hide();
    loan_history->verticalHeader()->setDefaultSectionSize(18);
    for (int c = 0; c < 3; ++c)
        loan_history->setColumnWidth(c, kSarakkeet[c]);
    loan_history->setSelectionBehavior(QAbstractItemView::SelectRows);
    loan_history->setSelectionMode(QAbstractItemView::SingleSelection);
    loan_history->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab does not walk the cells; arrows move between the events.
    loan_history->setTabKeyNavigation(false);
    loan_history->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    loan_history->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    loan_history->setGeometry(0, 0, kLeveys, kKorkeus);
    // There is one row before any card is shown: the fixed header row.
    loan_history->setRowCount(1);
}

void Tloan_history_form::nayta_historia(const TKortti &kortti)
{
    m_kortti = &kortti;
    const QStringList &h = kortti.lainahistoria;
    loan_history->clearContents();
    // Row 0 is the header; entry i goes to row i + 1 and is numbered i, counting from 0.
    loan_history->setRowCount(int(h.size()) + 1);
    // The header cells are only enabled, so they cannot be selected, and they are painted in the
    // button colour.
    const QBrush kiintea = palette().button();
    for (int c = 0; c < 3; ++c) {
        auto *item = new QTableWidgetItem();
        item->setFlags(Qt::ItemIsEnabled);
        item->setBackground(kiintea);
        loan_history->setItem(0, c, item);
    }
    for (int i = 0; i < h.size(); ++i) {
        const THistoriaRivi r = historiarivi(h[i]);
        auto *numero = new QTableWidgetItem(QString::number(i));
        numero->setFlags(Qt::ItemIsEnabled);
        numero->setBackground(kiintea);
        loan_history->setItem(i + 1, 0, numero);
        loan_history->setItem(i + 1, 1, new QTableWidgetItem(r.tapahtuma));
        loan_history->setItem(i + 1, 2, new QTableWidgetItem(r.paiva));
    }
    // The first entry's event cell becomes current so that the arrow keys start from it; with no
    // entries nothing is made current.
    if (!h.isEmpty())
        loan_history->setCurrentCell(1, 1);
    // Variables from earlier captions are cleared so that only %movie%, the card's name, is filled
    // in.
    kieli.tyhjenna_muuttujat();
    kieli.lisaa_muuttuja(QStringLiteral("%movie%"), kortti.nimi);
    setWindowTitle(kieli.hae_muuttujin(QStringLiteral("LoanHistory.Caption")));
}

void Tloan_history_form::showEvent(QShowEvent *event)
{
    // Centred again at each show, before the base class shows the window.
    keskita_paaikkunaan(*this);
    QDialog::showEvent(event);
}

bool nayta_loan_history(QWidget *parent)
{
    // Index 0 and indexes past the list's end are refused without opening a window.
    if (nykyinen_kortti < 1 || nykyinen_kortti >= korttilista.count())
        return false;
    Tloan_history_form ikkuna(parent);
    ikkuna.nayta_historia(korttilista[nykyinen_kortti]);
    // A table with only its header row means an empty history: nothing is shown and false is
    // returned.
    if (ikkuna.loan_history->rowCount() <= 1)
        return false;
    qlt::ui().execModal(ikkuna);
    return true;
}
