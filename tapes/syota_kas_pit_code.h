#pragma once
// The tape-length dialog: asks for the total length of the tape of the card
// shown in the main window and stores it on every card of that tape.
#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;

// What one key does to the length field (the completion of typed text).
struct TTaydennys {
    bool kasitelty = false; // the key is consumed; otherwise the field handles it
    QString teksti;         // the field's new text
    int valinta_alku = 0;   // selection from here to the end of the text
    int kohde = -1;         // index of the item the text became, -1 for none
};

// t: the field's text; s: the caret (the start of the selection, if any);
// l: the selection's length; merkki: the typed character, or '\b' for Backspace.
TTaydennys taydenna_pituus(const QString &t, int s, int l, QChar merkki, const QStringList &kohteet);

class Tsyota_kas : public QDialog {
    Q_OBJECT
public:
    explicit Tsyota_kas(QWidget *parent = nullptr);

    void lataa_kielitiedot();

    QLabel *ohjeet_label = nullptr;
    QLabel *length_label = nullptr;
    QComboBox *pituus = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *ok_button = nullptr;
    QPushButton *peruuta_button = nullptr;
    QPushButton *asetukset_button = nullptr;

    void ok_buttonClick();
    void peruuta_buttonClick();
    void asetukset_buttonClick();

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool pituusKeyPress(QKeyEvent *event);
};

// Creates the dialog, shows it modally and frees it: the main window's
// tape-length question and the free-tape finder's double click.
void kysy_nauhan_pituus(QWidget *parent);
