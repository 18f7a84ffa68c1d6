#pragma once
// The reminder e-mail: a template with the borrower's loans filled in, sent
// to the address of the borrower's profile.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class Tlainaa_form;

// The borrower of the window that is open, and the template folder below the
// program folder.
extern QString karhuttava_lainaaja;
extern QString pohjakansio;

class Tkarhuemail_form : public QDialog {
    Q_OBJECT
public:
    static constexpr int kLeveys = 409;
    static constexpr int kKorkeus = 249;

    // lainauskeskus: the loan center instance that exists while the window is
    // open (shown for editing the loans).
    Tkarhuemail_form(QWidget *parent, Tlainaa_form *lainauskeskus);

    void lue_pohja(const QString &nimi);
    // The template files of the folder, sorted by name.
    static QStringList pohjat();

    void email_fileChange();
    void nayta_muokkaa_lainattujaClick();
    void email_sendClick();
    void peruuta_buttonClick();

    QLabel *otsikko_label = nullptr, *Label1 = nullptr, *viesti_label = nullptr;
    QLineEdit *subject_edit = nullptr;
    QComboBox *email_file = nullptr;
    QPlainTextEdit *email = nullptr;
    QPushButton *email_send = nullptr, *peruuta_button = nullptr, *nayta_muokkaa_lainattuja = nullptr;

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    // The address of the borrower's profile, asking for a profile while there
    // is none; empty when the user gives up.
    QString vastaanottaja();
    Tlainaa_form *m_lainauskeskus;
    bool m_lahettaa = false;
};
