#pragma once
// The welcome dialog of the first start.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

class Tfirst_time_startup_form : public QDialog {
    Q_OBJECT
public:
    // Wide enough for the title beside the title bar's icon and buttons.
    static constexpr int kLeveys = 440;

    explicit Tfirst_time_startup_form(QWidget *parent = nullptr);

    QLabel *Label2 = nullptr;
    QComboBox *languages = nullptr;
    QFrame *Bevel2 = nullptr;
    QCheckBox *register_qlt = nullptr;
    QCheckBox *open_example = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QPushButton *Button1 = nullptr;

    void lisaa_kieli(const QString &name);
    // The language picked or typed, spelt as its file is named when the list
    // holds it ("english" gives "English").
    QString valittu_kieli() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
};
