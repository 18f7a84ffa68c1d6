#pragma once
// The settings dialog, a view over the settings store: every control shows
// the store value of its name and writes the user's changes back at once.
// Created at start-up and alive for the whole run.
#include "core/asetus.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <vector>

class QAbstractButton;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class Tasetukset_store;

// An up-down control with arrows only; its position is a store value.
class TUpDown : public QWidget {
public:
    TUpDown(IntAsetus &position, int min, int max, int step, QWidget *parent);
    void napsauta(int suunta); // +1 up, -1 down, as a click on that arrow
    std::function<void()> OnClick;
    QToolButton *ylos = nullptr;
    QToolButton *alas = nullptr;

private:
    IntAsetus &m_position;
    int m_min, m_max, m_step;
};

// The page tabs of a tab widget on as many rows as their texts need, the row
// of the current page next to the page, each row filling the width.
class TValilehtirivit : public QWidget {
public:
    TValilehtirivit(QTabWidget &sivut, QWidget *parent);
    // Lays the tabs out again for the width and the tab texts; the height follows.
    void jarjesta();
    int riveja() const { return m_riveja; }
    QRect tabRect(int i) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QTabWidget &m_sivut;
    std::vector<int> m_rivi;     // the row (0 the top) of each tab
    std::vector<QRect> m_laatikot;
    int m_riveja = 1;
    int m_rivin_korkeus = 0;
};

class Tasetukset_form : public QDialog {
    Q_OBJECT
public:
    static constexpr int kLeveys = 434;
    static constexpr int kKorkeus = 365;
    static constexpr int kSivuja = 10;

    explicit Tasetukset_form(QWidget *parent = nullptr);
    ~Tasetukset_form() override;

    // Shows the window modally at page sivu (0..9), or with -1 at the page
    // last shown.
    void nayta(int sivu);
    void lataa_kielitiedot();

    bool ulkoasu_muutettu = false;
    QTabWidget *PageControl = nullptr;
    TValilehtirivit *valilehdet = nullptr; // PageControl's tabs
    QPushButton *alkup_asetukset = nullptr, *Tallenna_button = nullptr, *peruuta_button = nullptr;

    // Handlers.
    void FormShow();
    void sivu_naytetty(int sivu);
    void TabSheet2Show();
    void lisatiedot_tabShow();
    void dvd_optionsShow();
    void IO_tabShow();
    void email_tabShow();
    void Tallenna_buttonClick();
    void peruuta_buttonClick();
    void alkup_asetuksetClick();
    void skin_dirChange();
    void button_dirChange();
    void languageChange();
    void default_openKeyUp();
    void SaveSortByChange(int index);
    void notify_datesExit();
    void ala_kysy_jos_sisaltaaExit();
    void saveLisatiedot();
    void get_from_outlookClick();
    void avaa_kannet_hetiClick();

    void reject() override; // Esc and closing the window: Cancel

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rakenna();
    void sovita_koko();
    // Puts the keyboard in the first control of the shown page.
    void fokus_sivun_alkuun();
    QWidget *ulkoasu_sivu();
    QWidget *uusi_kortti_sivu();
    QWidget *lisatiedot_sivu();
    QWidget *dvd_sivu();
    QWidget *io_sivu();
    QWidget *internet_sivu();
    QWidget *ftp_sivu();
    QWidget *sahkoposti_sivu();
    QWidget *misc_sivu();
    QWidget *tulostus_sivu();
    void sido(QAbstractButton *button, BoolAsetus &value, bool radio = false);
    void sido(QLineEdit *edit, TextAsetus &value);
    void sido(QComboBox *combo, TextAsetus &value, std::function<void()> muutos = {});
    // A field bound to a text setting with its caption before it.
    struct TKenttarivi {
        const char *kentta;
        const char *otsikko;
        TextAsetus *arvo;
    };
    template <class W>
    int kenttarivit(QGridLayout *l, QWidget *parent, std::initializer_list<TKenttarivi> rivit, int r,
                    W *(*tee)(QWidget *, const char *));
    void kentasta_poistutaan(QWidget *kentta);
    void tayta_tiedostolista(QComboBox *combo, const QString &kansio, const QString &suodin, bool poista_paate);

    Tasetukset_store &m_store;
    std::vector<std::function<void()>> m_irrota; // observers to take off the store
    bool m_default_open_painettu = false;
};

// The sort window's field names, in key order (0..14); none without the window.
QStringList jarjestyskentat();

extern Tasetukset_form *asetukset_ikkuna;
