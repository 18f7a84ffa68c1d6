#pragma once
// The borrower profiles window: name, phone number and e-mail address of the
// people movies are lent to, kept in "data\profiles.ini".
#include "lending/lainaus.h"

#include <QDialog>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// Every instance shares the profiles; each creation reads the file anew.
extern std::vector<TProfiili> profiilit;
inline constexpr char16_t kProfiilitiedosto[] = u"data\\profiles.ini";

class Tlainaajaprofiilit_form : public QDialog {
    Q_OBJECT
public:
    static constexpr int kLeveys = 419;
    static constexpr int kKorkeus = 243;

    explicit Tlainaajaprofiilit_form(QWidget *parent = nullptr);

    void lataa_kielitiedot();
    void lue_profiilit();
    // False when the file could not be written (the error was shown).
    bool tallenna_profiilit();
    void paivita_lista();
    QString hae_sahkoposti(const QString &nimi) const;
    void paivita_profiili();

    void lisaa_buttonClick();
    void poista_buttonClick();
    void paivita_profiiliClick();
    void profiili_listaClick();
    void okClick();
    void peruuta_buttonClick();

    QListWidget *profiili_lista = nullptr;
    QLabel *nimi_label = nullptr, *puhnum_label = nullptr, *email_label = nullptr;
    QLineEdit *nimi_edit = nullptr, *puh_edit = nullptr, *email_edit = nullptr;
    QPushButton *paivita_profiili_button = nullptr, *lisaa_button = nullptr, *poista_button = nullptr, *ok = nullptr,
                *peruuta_button = nullptr;

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool arvot_kelpaavat();
    void valitse(int rivi);
};

// The main window's menu: the window shown modally and freed.
void nayta_lainaajaprofiilit(QWidget *parent);
