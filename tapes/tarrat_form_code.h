#pragma once
// The label window: tapes to print, templates, options and the printing of
// side labels (spine strips, up to 15 a sheet) and top labels (12 a sheet).
#include "tapes/tarrat_asettelu.h"

#include <QColor>
#include <QDialog>
#include <QImage>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QWidget;
namespace qlt {
class PageSink;
}

// The printer's canvas in a label run: rectangles are given in printer pixels
// at the settings' resolution and land on the device at its own.
class TTulostinKangas {
public:
    TTulostinKangas(qlt::PageSink &sink, int dpiX, int dpiY) : m_sink(sink), m_dpiX(dpiX), m_dpiY(dpiY) {}
    qlt::PageSink &sink() const { return m_sink; }
    // The rectangle in the device's pixels.
    QRectF laitteelle(const QRect &rect) const;

private:
    qlt::PageSink &m_sink;
    int m_dpiX;
    int m_dpiY;
};

// What a side-label run shares between its labels.
struct TTarra_ajo {
    QImage pohja;  // the side template stretched to the label, at the label's depth
    QColor id_vari = Qt::white;
    bool fonttivirhe_naytetty = false;
};

// Draws the side label of one tape and copies it onto the destination at (0, top).
void tarrojen_tulostus(const QString &id, int ylareuna, QImage &kohde, TTarra_ajo &ajo);
// Transfers a label to the printer, stretched to the rectangle (printer pixels).
void SiirraBitmap(const TTulostinKangas &canvas, const QRect &rect, const QImage &bitmap);

// The label picture's format for the colour depth of the settings.
QImage::Format tarran_muoto();
// Side label k (from 1) of a sheet, and the top label in column c, row r (from 0).
QRect sivutarran_suorakulmio(int k, int dpiX, int dpiY);
QRect paallystarran_suorakulmio(int c, int r, int dpiX, int dpiY);

class Ttarrat_form : public QDialog {
    Q_OBJECT
public:
    explicit Ttarrat_form(QWidget *parent = nullptr);
    ~Ttarrat_form() override;

    void lataa_kielitiedot();
    void tee_kasettilista();
    void hae_pohjat();
    bool kasetti_listassa(const QString &teksti) const;
    static int laske_valitut(const QListWidget *lista);
    void paivita_otsikko();
    bool tarkista_tulostin();
    // The tape ID of a list item.
    QString kasetin_id(const QString &kohde) const;
    QStringList valitut_idt(const QListWidget *lista) const;
    int tarroja_arkilla() const;

    void sel_allClick();
    void sel_noneClick();
    void sel_all_plistaClick();
    void sel_none_plistaClick();
    void kasetin_numeron_variClick();
    void tarra_prevClick();
    void starra_fnChange();
    void PTarra_fnChange();
    void PageControlChanging(int vanha);
    void PageControlChange();
    void asetukset_buttonClick();
    void sulje_buttonClick();

    // Side labels.
    void esikatsele_sivutarrat(QImage &arkki);
    void esikatsele_buttonClick();
    void iso_esikatselu();
    void tulosta_sivutarrat();
    // Top labels.
    // jarjestys: the cards' order for the lines, as in paallystarran_rivit.
    void tee_paallystarra(int x, int y, const QImage &pohja, QImage &kohde, const QString &id,
                          const std::vector<size_t> &jarjestys = {});
    void esikatsele_paallystarra();
    void tulosta_paallystarrat();

    QTabWidget *PageControl = nullptr;
    QWidget *STarrat = nullptr;
    QWidget *PTarrat = nullptr;
    // Side page.
    QGroupBox *kasetit_gbox = nullptr;
    QListWidget *Tulosta_kasetit_lista = nullptr;
    QPushButton *sel_all = nullptr, *sel_none = nullptr;
    QGroupBox *esikatselu_gbox = nullptr;
    QLabel *Preview = nullptr;
    QPushButton *iso_esikatselu_button = nullptr;
    QPushButton *Tulosta = nullptr, *esikatsele_button = nullptr, *asetukset_button = nullptr, *sulje_button = nullptr;
    QComboBox *starra_fn = nullptr;
    QLabel *tarra_prev = nullptr;
    QLabel *kasnum_col_label = nullptr;
    QFrame *kasetin_numeron_vari = nullptr;
    QLabel *tyoskennellaan_label = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    // Top page.
    QGroupBox *tapes_gbox = nullptr;
    QListWidget *ptarra_lista = nullptr;
    QPushButton *sel_all_plista = nullptr, *sel_none_plista = nullptr;
    QGroupBox *asetukset_gbox = nullptr;
    QCheckBox *keskita_teksti = nullptr, *lisaa_nopeus = nullptr, *add_alkupNimi = nullptr;
    QLabel *Label3 = nullptr;
    QComboBox *PTarra_fn = nullptr;
    QGroupBox *preview_gbox = nullptr;
    QFrame *PTarra_prew_panel = nullptr;
    QLabel *ptarra_preview = nullptr;
    QFrame *preview_vihje = nullptr;
    QLabel *preview_vihje_label = nullptr;
    QLabel *memory_vihje_label = nullptr;
    QPushButton *tulosta_ptarrat_button = nullptr, *asetukset_button2 = nullptr, *psulje_button = nullptr;
    QProgressBar *PT_Progressbar = nullptr, *tee_ptarra_progress = nullptr;

    // The ID colour of the panel.
    QColor id_vari() const;
    QColor vihjeen_vari() const;
    // The pause after a top-label run, in ms.
    int tauko_ms = 1000;
    // What the small preview and the top preview show.
    QImage esikatselukuva;
    QImage ptarra_kuva;

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void aseta_kaikki(QListWidget *lista, bool valittu);
    void aseta_id_vari(const QColor &vari);
    void aseta_vihjeen_vari(const QColor &vari);
    void sovita_vihjeet();
    void kirjoita_asetukset();
    QImage lataa_pohja(const QString &kansio, const QString &nimi) const;
    TTarra_ajo sivutarran_ajo() const;
    void kasittele_viestit();

    int m_sivu = 0;
    bool m_ajossa = false;
    bool m_vaihtaa_sivua = false;
    QColor m_vihjeen_vari;
};

// Opens the label window modally and frees it (the main window's menu).
void nayta_tarrat(QWidget *parent);
