#pragma once
// The choose-details window and the look-up of a typed name in the shared
// movie database that fills it. The window is created at start-up and alive
// for the whole run; each look-up with candidates shows it modally.
#include <QDialog>
#include <QStringList>

#include <optional>

class QListWidget;
class QPushButton;
class TMain_form;
class TKortti;

class Tvalitse_oikea_form : public QDialog {
    Q_OBJECT
public:
    // Geometry of the window; the list's height and the buttons' tops follow
    // the number of candidates.
    static constexpr int kLeveys = 450;
    static constexpr int kRivi = 13;
    static constexpr int kListaEnintaan = 214;
    // Height of the platform's caption and borders that the window height
    // includes besides the client area.
    static constexpr int kKehys = 24;

    explicit Tvalitse_oikea_form(QWidget *parent = nullptr); // FormCreate

    QListWidget *lista = nullptr;
    QPushButton *hyvaksy_button = nullptr;
    QPushButton *peruuta_button = nullptr;
    QPushButton *nayta_alkup_button = nullptr;

    void FormShow();
    void listaClick();
    void hyvaksy_buttonClick();
    void peruuta_buttonClick();
    void nayta_alkup_buttonClick();
    // True when the key was one of the window's own.
    bool FormKeyDown(int key);
    void FormClose();

    // A candidate's plot waiting for the card while the memo shows something
    // else than the plot: it goes in on accept only.
    std::optional<QString> odottava_juoni;

    void reject() override; // Esc and the window manager decline

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

extern Tvalitse_oikea_form *valitse_oikea_form;
// The candidates of the running look-up: indices into tietokanta as decimal text.
extern QStringList vaihtoehdot;

// The main window's posted look-up after the name field was left: runs the
// look-up for a new card when the database is switched on in the settings.
void WMHaeSisaisesta();
void hae_sisaisesta_tietokannasta(bool paivitys);
void we_have_a_match(int i);
void lisaa_vaihtoehto(int i);
void nayta_vaihtoehdot(bool paivitys);
void kopioi_vaihtoehto();

// The Tools command: every card of the collection is looked up in update mode.
void taydenna_tietokanta_paremmin();

// Fills the main window's hooks of the look-up and of the Tools command.
void kytke_sisainen_haku(TMain_form &main);
