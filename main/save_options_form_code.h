#pragma once
// The save-with-options dialog: saves the open collection under a chosen name
// with its covers as they are, without covers, or re-compressed as JPEG.
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;

class Tsave_with_options_form : public QDialog {
public:
    explicit Tsave_with_options_form(QWidget *parent = nullptr);
    ~Tsave_with_options_form() override;

    QRadioButton *save_normal = nullptr, *save_none = nullptr, *save_jpg = nullptr;
    QLabel *save_jpg_hint_label = nullptr, *smaller_file_label = nullptr, *better_quality_label = nullptr,
           *puolita_hint_label = nullptr;
    QSlider *quality = nullptr;
    QCheckBox *puolita_resoluutio = nullptr;
    QPushButton *jatka_button = nullptr, *peruuta_button = nullptr;

    void lataa_kielitiedot();
    void save_normalClick();
    void save_noneClick();
    void save_jpgClick();
    void jatka_buttonClick();
    void peruuta_buttonClick();

    // Esc is Abort.
    void reject() override;
};

// The dialog while it exists, else nullptr.
extern Tsave_with_options_form *save_with_options_form;

// Opens the dialog modally over the main window, centred on it.
void tallenna_valinnoin(QWidget *main_window);
