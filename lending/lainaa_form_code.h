#pragma once
// The loan center: lends movies to a borrower and takes them back by tape IDs
// or names, by borrower or all at once, lists the lent tapes, picks cards from
// the card list and opens the profiles and the reminder. It also hosts the
// check of overdue loans.
#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class Tlainaa_form : public QDialog {
    Q_OBJECT
public:
    static constexpr int kLeveys = 403;
    static constexpr int kKorkeus = 341;
    static constexpr int kSarakkeet[3] = {56, 217, 106};

    explicit Tlainaa_form(QWidget *parent = nullptr);

    void lataa_kielitiedot();
    void lainaa_tai_palauta();
    void paivita_lainatut();
    void hae_lainaajat();
    void tarkista_myohastymiset();

    // Runs the window modally; picking from the card list hides it and shows
    // it again inside this one run. Returns the window's result.
    int nayta_modaalisti();

    void Lainaa_buttonClick();
    void palauta_buttonClick();
    void palauta_kaikki_buttonClick();
    void sulje_buttonClick();
    void profiilit_buttonClick();
    void sendEmail_buttonClick();
    void lent_listDblClick();
    void select_from_listClick();
    // Returns true when the key was consumed.
    bool lainaaja_editKeyPress(QChar merkki);

    // Row 0 is the header row.
    QString solu(int sarake, int rivi) const;
    int riveja() const;

    // The picker of the card list window; returns what was picked, each pick
    // followed by ", ". Set by the wiring; unset, nothing is picked.
    std::function<QString()> poimi_kortit;

    QTableWidget *lent_list = nullptr;
    QComboBox *lainaaja_edit = nullptr;
    QLineEdit *kasetit_edit = nullptr;
    QPushButton *Lainaa_button = nullptr, *palauta_button = nullptr, *palauta_kaikki_button = nullptr,
                *sendEmail_button = nullptr, *profiilit_button = nullptr, *select_from_list = nullptr,
                *sulje_button = nullptr;
    QLabel *lent_label = nullptr, *loaner_label = nullptr, *kasetit_label = nullptr, *lainaa_ohje = nullptr;

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void FormHide();
    void nayta_muistutus(const QString &lainaaja);
    void lisaa_kasetteihin(const QString &teksti);
    void ilmoita_loytymatta(const QStringList &sanat);
    bool m_poimitaan = false;
};
