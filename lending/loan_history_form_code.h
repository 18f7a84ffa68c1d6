#pragma once
// One card's loan history as a numbered table of events and dates.
#include <QDialog>
#include <QString>

class QTableWidget;
class TKortti;

// The event and date columns of one history entry.
struct THistoriaRivi {
    QString tapahtuma;
    QString paiva;
};
THistoriaRivi historiarivi(const QString &merkinta);

class Tloan_history_form : public QDialog {
    Q_OBJECT
public:
    static constexpr int kLeveys = 385;
    static constexpr int kKorkeus = 420;
    static constexpr int kSarakkeet[3] = {30, 248, 174};

    explicit Tloan_history_form(QWidget *parent = nullptr);

    void nayta_historia(const TKortti &kortti);
    // The card last shown.
    const TKortti *kortti() const { return m_kortti; }

    QTableWidget *loan_history = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    const TKortti *m_kortti = nullptr;
};

// The main window's command for the current card: shows the window when the
// card has a history; returns whether it did.
bool nayta_loan_history(QWidget *parent);
