#pragma once
// The feedback window: the user writes a message to the program's maker, or
// the covering note of a collection sent by e-mail. It only collects the
// text; the main window sends it.
#include <QDialog>
#include <span>

class QCheckBox;
class TMain_form;
class QPlainTextEdit;
class QPushButton;

class Tpalaute_form : public QDialog {
    Q_OBJECT
public:
    // Modal results.
    static constexpr int kLaheta = 1;
    static constexpr int kPeruuta = 2;
    static constexpr int kLeveys = 452;
    static constexpr int kKorkeus = 297;
    // Showings of one window before it refuses.
    static constexpr int kNaytot = 10;

    struct TPaikka {
        const char *nimi;
        int left, top, width, height;
    };
    static std::span<const TPaikka> geometria();

    // FormCreate: the components and their language texts.
    explicit Tpalaute_form(QWidget *parent = nullptr);

    // The covering note of a collection sent to an address: its own caption,
    // and no reply or update boxes.
    void osoitteelle(const QString &osoite);

    QPlainTextEdit *palaute_memo = nullptr;
    QCheckBox *no_reply = nullptr;
    QPushButton *email_send = nullptr;
    QPushButton *email_cancel = nullptr;
    QPushButton *email_setup = nullptr;
    QCheckBox *notify_updates = nullptr;

    // Showings so far.
    int Tag = 0;

    void email_sendClick();
    void email_cancelClick();
    void email_setupClick();

    // Esc and the window's close button.
    void reject() override;

protected:
    // FormShow.
    void showEvent(QShowEvent *event) override;
};

// Lets the main window's e-mail commands ask for feedback through this window.
void kytke_palaute_form(TMain_form &main);
