#pragma once
// The free-tape finder: every video tape of the collection with its length,
// the minutes used and the minutes free, and a search for tapes with room.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTableWidget;

class Ttyhjaa_nauhaa_form : public QDialog {
    Q_OBJECT
public:
    static constexpr int kLeveys = 375;
    static constexpr int kMinimikorkeus = 320;
    static constexpr int kRuudukonVara = 61; // the grid is this much lower than the window

    explicit Ttyhjaa_nauhaa_form(QWidget *parent = nullptr);

    void lataa_kielitiedot();
    // Lists the tapes with at least this many free minutes; 0 lists them all.
    void laske_nauhatilanne(int minimi);
    bool id_taulukossa(const QString &id) const;
    void tyhjenna_taulukko();

    void etsi_vapaata_buttonClick();
    void nayta_kaikkiClick();
    void ListaGridClick();
    void ListaGridDblClick();

    // Row 0 is the header row, as in the grid's own numbering.
    QString solu(int sarake, int rivi) const;
    int riveja() const;

    QTableWidget *ListaGrid = nullptr;
    QLabel *vahintaan_label = nullptr;
    QLineEdit *vahintaan = nullptr;
    QLabel *min_label = nullptr;
    QRadioButton *SP = nullptr;
    QRadioButton *LP = nullptr;
    QPushButton *etsi_vapaata_button = nullptr;
    QPushButton *nayta_kaikki = nullptr;
    QPushButton *sulje_button = nullptr;
    QLabel *ei_kasetteja = nullptr;
    QStatusBar *StatusBar = nullptr;

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_listataan = false;
};

// Opens the finder modally and frees it (the main window's menu).
void nayta_tyhjaa_nauhaa(QWidget *parent);
