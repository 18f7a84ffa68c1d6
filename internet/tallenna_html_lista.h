#pragma once
// The HTML list: the collection written as a web page from a template, the
// window that saves, previews and uploads it, and the small template wizard.
//
// A template is read as Windows-1252 lines. Everything up to and including the
// first line holding "#BEGIN LOOP" is the header, the lines after it up to the
// first one holding "#END LOOP" are written once per card, the rest is the
// footer. Header and footer get the field labels, the block the card's fields.
#include <QDialog>
#include <QStringList>
#include <stdexcept>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TKortti;
class TMain_form;

// A template whose loop tags are not where they must be.
class TSivupohjaVirhe : public std::runtime_error {
public:
    TSivupohjaVirhe();
};

// Text made safe for the page: & < > " as entities, and a character that
// Windows-1252 cannot hold as a numeric character reference.
QString html_turvallinen(QStringView text);

// A header or footer line with the label placeholders replaced.
QString laajenna_otsikot(const QString &line);
// A block line with the card placeholders replaced and an empty rating cell
// turned into a dash.
QString laajenna_kortti(const QString &line, const TKortti &card);

// The file of a template named in the list or the settings. A name that is not
// a bare file name counts as a missing template (qlt::IoError).
QString sivupohjan_polku(const QString &name);

class Ttallenna_html_lista_form : public QDialog {
    Q_OBJECT
public:
    static constexpr int kKapea = 322;
    static constexpr int kLevea = 634;
    static constexpr int kKorkeus = 300;

    explicit Ttallenna_html_lista_form(QWidget *parent = nullptr);
    ~Ttallenna_html_lista_form() override; // FormDestroy

    // Writes the list of korttilista's cards 1..last. Throws TSivupohjaVirhe
    // for a template without its loop tags and qlt::IoError for file errors;
    // an existing output file is replaced only when all went well.
    static void generate_html(const QString &templatePath, const QString &outputPath);

    void hae_sivupohjat();
    void lataa_kielitiedot();
    void kirjoita_sivupohja(const QString &path);
    void lisaa_rivi(const QString &cellAttributes, const QString &idAttributes, QStringList &lines,
                    const TKortti &card) const;

    void tallenna_buttonClick();
    void PreviewClick();
    void upload_list_buttonClick();
    void view_wizard_buttonClick();
    void save_template_buttonClick();

    // The preview file below the program folder.
    static QString esikatselutiedosto();

    QGroupBox *GroupBox3 = nullptr;
    QComboBox *template_list = nullptr;
    QPushButton *tallenna_button = nullptr;
    QPushButton *Preview = nullptr;
    QPushButton *upload_list_button = nullptr;
    QPushButton *ftp_settings_button = nullptr;
    QPushButton *view_wizard_button = nullptr;
    QPushButton *save_template_button = nullptr;
    QPushButton *peruuta_button = nullptr;
    QFrame *Panel1 = nullptr;
    QLabel *Label2 = nullptr;
    QGroupBox *add_fields = nullptr;
    QCheckBox *lisaa_nro = nullptr;
    QCheckBox *lisaa_paaos = nullptr;
    QCheckBox *lisaa_vuosi = nullptr;
    QCheckBox *lisaa_luokitus = nullptr;
    QCheckBox *lisaa_kesto = nullptr;
    QCheckBox *lisaa_formaatti = nullptr;
    QCheckBox *lisaa_region = nullptr;
    QCheckBox *lisaa_aaniraita = nullptr;
    QCheckBox *lisaa_arvosana = nullptr;
    QGroupBox *html_look = nullptr;
    QLineEdit *table = nullptr;
    QLineEdit *nimet_td = nullptr;
    QLineEdit *td_kasnum = nullptr;
    QLineEdit *td1 = nullptr;
    QLabel *table_label = nullptr;
    QLabel *namestd_label = nullptr;
    QLabel *nrotd_label = nullptr;
    QLabel *listtd_label = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString valittu_sivupohja() const;
    // Unfolds or folds the wizard, which lies to the right of the narrow window.
    void nayta_velho(bool nakyvissa);
};

// Lets the main window's File menu open the list window and the upload window.
void kytke_html_lista(TMain_form &main);
