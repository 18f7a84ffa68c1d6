#pragma once
// The rename-field dialog: a new caption for the script field of the shown
// card, or of every card whose script field is empty.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The caption as stored: the name with one ":" at its end.
QString kentan_nimi_kaksoispisteella(const QString &nimi);

class Tmuuta_kentan_nimi_form : public QDialog {
    Q_OBJECT
public:
    static constexpr int kLeveys = 281;
    static constexpr int kKorkeus = 74;
    static constexpr int kPituus = 13;

    explicit Tmuuta_kentan_nimi_form(QWidget *parent = nullptr);

    void lataa_kielitiedot();
    void muuta_tamaClick();
    void muuta_kaikkiClick();

    QLabel *cust_label = nullptr;
    QLineEdit *uusi_nimi = nullptr;
    QPushButton *muuta_tama = nullptr;
    QPushButton *muuta_kaikki = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The checked name with its colon, or empty after the error box.
    QString uusi_otsikko();
};

// Stores the shown card, then shows the dialog modally and releases it.
void nayta_muuta_kentan_nimi(QWidget *parent);
