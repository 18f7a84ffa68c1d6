#pragma once
// The card list window: the open collection as a table (tape ID, position,
// name, genre), the search results of the search window, or a picker for the
// loan center. Created at start-up and alive for the whole run.
//
// Rows are numbered as the window's users count them: row 0 is the header,
// rows 1 .. RowCount()-1 hold cards. Every row refers to its card by the
// card's run-time identity; where the card stood is only a hint checked
// against it, so a row whose card has left korttilista is never followed to
// freed memory.
#include <QAbstractTableModel>
#include <QDialog>
#include <QString>
#include <QTableView>
#include <array>
#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TKortti;
class TOmaList;

// One row of search results: its four texts and the identity
// (TKortti::tunniste) of its card.
struct TListaRivi {
    quint64 kortti = 0;
    std::array<QString, 4> solut;
};

// Column sarake (0-3) of a card's row: tape ID, position, name, genre; the
// name gets a blank and lent_teksti when the card is lent.
QString listan_solu(const TKortti &kortti, int sarake, const QString &lent_teksti);
// The four texts of a card's row.
TListaRivi listan_rivi(const TKortti &kortti, const QString &lent_teksti);

// The rows of the grid: either every card of a list, each row showing its
// card's texts as they are when painted, or search results with the texts
// they were found with.
class TListaMalli : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // One row for each card of lista (item 0 left out), in its order. The
    // rows' storage is kept from one call to the next.
    void aseta_kortit(const TOmaList &lista, const QString &lent_teksti);
    void aseta_rivit(std::vector<TListaRivi> rivit);
    void aseta_otsikot(const std::array<QString, 4> &otsikot);
    // Changes the texts of one row (0-based) of search results in place.
    void paivita_rivi(int rivi, const TListaRivi &uusi);

    // Row (0-based) access; empty and 0 outside the rows.
    QString solu(int rivi, int sarake) const;
    quint64 kortti(int rivi) const;

private:
    // A card's row: the card's identity and where it was last found.
    struct KorttiRivi {
        quint64 tunniste = 0;
        mutable qint32 indeksi = 0; // 0: no longer in the list
    };
    const TKortti *rivin_kortti(const KorttiRivi &r) const;

    const TOmaList *m_lista = nullptr; // set while the rows are cards
    std::vector<KorttiRivi> m_kortit;
    QString m_lent;
    std::vector<TListaRivi> m_rivit;
    std::array<QString, 4> m_otsikot;
};

// The grid: no keyboard search of its own, no cell editor.
class TListaGrid : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;
    void keyboardSearch(const QString &) override {}
    // Lays the rows out now, so the scroll range is right at once.
    void paivita_asettelu();
    // The width the columns have beside the vertical scroll bar, known even
    // before a resize reaches the viewport.
    int sarakkeiden_tila() const { return maximumViewportSize().width(); }
};

class TLista_Form : public QDialog {
    Q_OBJECT
public:
    // Big layout: client area, grid and the design's column widths.
    static constexpr int kIsoLeveys = 465;
    static constexpr int kIsoKorkeus = 492;
    static constexpr int kTunnusLeveys = 41; // the ID column of the design
    static constexpr int kKehys = 8; // window width = client width + kKehys
    static constexpr int kMiniLeveys = 294; // with the frame
    static constexpr int kRivinKorkeus = 16;

    explicit TLista_Form(QWidget *parent = nullptr);
    ~TLista_Form() override;

    void lataa_kielitiedot();
    void aseta_otsikot();
    void tee_lista();
    // Fills the grid with search results (the search window) and selects row 1.
    void aseta_hakutulokset(std::vector<TListaRivi> rivit);
    bool hakutulos_lista() const;
    void valitse_kortti_listasta();
    void valitse_listan_entry(int rivi);
    // Widens the position column of the big list to its header.
    void nayta_paikan_otsikko();
    void iso_lista();
    void minilista();
    void paivita_otsikko();
    void aseta_ylarivi(int rivi);
    void etsi_hakusanalla(const QString &sana);
    void nayta_ei_loydy();
    // Docks the mini layout to the left edge of the main window.
    void telakoi();
    // The user moved the docked list: the main window follows.
    void seuraa_siirtoa();

    // Stores the shown card's texts into its row after the main window stored
    // the card (or rebuilds the list of all cards).
    void kortti_tallennettu();
    // The picker of the loan center: shown modally in the big layout; returns
    // what was collected, each pick followed by ", ".
    QString valitse_kortit();

    // Grid access in row numbers (row 0 is the header).
    int RowCount() const;
    int Row() const;
    int TopRow() const;
    QString solu(int sarake, int rivi) const;
    quint64 rivin_kortti(int rivi) const;

    // Handlers.
    void ListaGridClick();
    void ListaGridDblClick();
    // Returns true when the key was consumed.
    bool ListaGridKeyPress(QChar key);
    void Timer1Timer();
    void Etsi_ButtonClick();
    void Seuraava_buttonClick();
    void Poista_buttonClick();
    void tulosta_buttonClick();
    void Sulje_ButtonClick();
    void etsi_editKeyPress();
    void FormShow();
    void FormActivate();
    void FormResize();
    void reject() override;

    bool iso_lista_kaytossa = true;
    bool lainaustila = false;
    QString valitut_kortit;
    // How long the not-found notice stays (ms).
    int ei_loydy_ms = 2300;
    // Prints the movie list of the whole collection; set by the printing unit.
    std::function<void()> tulosta_lista;

    TListaGrid *ListaGrid = nullptr;
    TListaMalli *malli = nullptr;
    QPushButton *Etsi_button = nullptr, *Seuraava_button = nullptr, *Poista_button = nullptr,
                *tulosta_button = nullptr, *Sulje_Button = nullptr;
    QLineEdit *etsi_edit = nullptr;
    QLabel *etsi_label = nullptr;
    QLabel *not_found_label = nullptr;
    QTimer *Timer1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::array<QPushButton *, 5> napit() const;
    void nayta_napit();
    void valitse_rivi(int rivi);
    // The ID column as wide as its widest ID, in the big layout also its share
    // of a widened window, never more than a quarter of the grid.
    void mittaa_tunnukset(const QStringList &tunnukset);
    int tunnuksen_leveys() const;
    int m_tunnusten_leveys = 0; // the widest ID with the cell's margins
    int m_valittu = 0;     // the row whose card was last shown
    bool m_hiljaa = false; // selection changes from the window's own rebuild
    bool m_nayttaa_valittua = false; // the main window shows the card of the chosen row
};

extern TLista_Form *Lista_Form;

// The type-ahead buffer (lower case) and the timer ticks since its last key.
extern QString pikahaku;
extern int pikahaku_tikit;

// True when the list window holds search results.
bool hakutulos_lista();
// Makes the selected row's card current and shows it.
void valitse_kortti_listasta();
// Waits that long, handling events meanwhile.
void odota(int ms);
