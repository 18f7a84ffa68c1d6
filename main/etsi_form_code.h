#pragma once
// The search window: cards of the open collection found by words in chosen
// fields, either listed in the card list window or jumped to one by one (F3
// in the main window goes on with the same words). Created at start-up and
// alive for the whole run.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class TKortti;
class TVelaButton;

// Number of field entries and the language keys of their captions, in order.
inline constexpr int kHakukenttia = 16;
const std::array<const char *, kHakukenttia> &hakukenttien_tekstit();

// The words of a search text by the comma-text rule, empty words dropped.
QStringList hakusanat_tekstista(const QString &teksti);

// Whether the card holds the word (already upper-cased by the Windows ANSI
// rule, not empty) in one of the fields of the checked entries.
bool kortti_sisaltaa(const QString &ylasana, const TKortti &kortti, const std::array<bool, kHakukenttia> &kentat);
// Whether the card holds every one of the upper-cased words.
bool kortti_tasmaa_kaikkiin(const QStringList &ylasanat, const TKortti &kortti,
                            const std::array<bool, kHakukenttia> &kentat);

class Tetsi_form : public QDialog {
    Q_OBJECT
public:
    static constexpr int kLeveys = 420;
    static constexpr int kKorkeus = 390;

    explicit Tetsi_form(QWidget *parent = nullptr);
    ~Tetsi_form() override;

    void lataa_kielitiedot();
    void lisaa_hakukentta(const QString &otsikko);
    // Does the card contain the word in a checked field (ignoring case).
    bool kortti_tasmaa(const QString &sana, const TKortti &kortti) const;
    void aloita_haku();
    void etsi_ja_tulos_listaan();
    // The next matching card after the shown one (F3).
    void etsi_seuraava();
    // The checked entries.
    std::array<bool, kHakukenttia> valitut_kentat() const;

    void aseta_napit(const QString &etsi_kuva, const QString &peruuta_kuva, int hilight, bool fade);
    void aseta_tekstivarit(const QColor &normaali, const QColor &korostettu);

    // The words of the last search; F3 goes on while it has entries.
    QStringList hakusanat;
    // The last run of the window put its hits into the card list window.
    bool tulokset_listassa = false;

    QLineEdit *hakusanat_edit = nullptr;
    QListWidget *etsi_kentista = nullptr;
    QCheckBox *listaan_chbox = nullptr;
    QCheckBox *minilistaan = nullptr;
    QPushButton *select_kaikki = nullptr;
    QPushButton *select_none = nullptr;
    TVelaButton *etsi_button = nullptr;
    TVelaButton *peruuta_button = nullptr;
    QProgressBar *etsi_progress = nullptr;
    QLabel *huomaa_label = nullptr;
    QLabel *instructions_label = nullptr;
    QLabel *fields_panel = nullptr;
    QLabel *searchword_panel = nullptr;

    // Handlers.
    void etsi_buttonClick();
    void select_kaikkiClick();
    void select_noneClick();
    void listaan_chboxClick();
    void VelaButton2Click();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // From alku (0: just before card 1); ikkunasta: started from this window.
    void etsi_seuraava_alkaen(int alku, bool ikkunasta);
    QStringList ylasanat() const;
};

extern Tetsi_form *etsi_form;
