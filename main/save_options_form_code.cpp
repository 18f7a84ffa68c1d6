/*
 * The save-as dialog writes the collection with its covers as they are, with no covers, or with
 * covers turned into JPEG at a chosen quality and optionally at half resolution. The radio buttons
 * enable the JPEG controls only for the JPEG choice. Continue asks for a file name, prepares
 * korttilista, writes through palvelut().tallenna_tiedosto, and puts the removed cover paths back
 * when the write fails. The dialog ends with 1 after Continue, whatever the outcome, and with 2 on
 * Abort or close.
 */
#include "main/save_options_form_code.h"

#include "core/database_code.h"
#include "core/lang_code.h"
#include "core/tiedostonkasittely.h"
#include "main/palvelut.h"
#include "platform/interaction.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

Tsave_with_options_form *save_with_options_form = nullptr;

namespace {

// Wider than designed by kLisa, so that the Finnish JPEG choice is read whole.
constexpr int kLisa = 28;
// Right edge to which lataa_kielitiedot aligns better_quality_label.
constexpr int kOikeaReuna = 274 + kLisa; // where better_quality_label ends

// Creates a child widget with its object name and geometry; the parent owns it.
template <class W>
W *osa(QWidget *parent, const char *name, QRect geometry)
{
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    w->setGeometry(geometry);
    return w;
}

} // namespace

Tsave_with_options_form::Tsave_with_options_form(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("save_with_options_form"));
    setFixedSize(289 + kLisa, 292);
    save_normal = osa<QRadioButton>(this, "save_normal", {16, 12, 260 + kLisa, 18});
    save_none = osa<QRadioButton>(this, "save_none", {16, 34, 260 + kLisa, 18});
    save_jpg = osa<QRadioButton>(this, "save_jpg", {16, 56, 260 + kLisa, 18});
    save_jpg_hint_label = osa<QLabel>(this, "save_jpg_hint_label", {34, 76, 240 + kLisa, 40});
    quality = osa<QSlider>(this, "quality", {28, 120, 234 + kLisa, 28});
    smaller_file_label = osa<QLabel>(this, "smaller_file_label", {28, 150, 120, 16});
    better_quality_label = osa<QLabel>(this, "better_quality_label", {154 + kLisa, 150, 120, 16});
    puolita_resoluutio = osa<QCheckBox>(this, "puolita_resoluutio", {16, 178, 260 + kLisa, 18});
    puolita_hint_label = osa<QLabel>(this, "puolita_hint_label", {34, 198, 240 + kLisa, 40});
    jatka_button = osa<QPushButton>(this, "jatka_button", {112 + kLisa, 254, 80, 26});
    peruuta_button = osa<QPushButton>(this, "peruuta_button", {198 + kLisa, 254, 80, 26});
    for (QLabel *l : {save_jpg_hint_label, puolita_hint_label}) {
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    quality->setOrientation(Qt::Horizontal);
    // JPEG quality runs from 10 to 100, with 80 by default and a tick every 5.
    quality->setRange(10, 100);
    quality->setValue(80);
    quality->setTickInterval(5);
    quality->setTickPosition(QSlider::TicksBelow);
    // Normal save is preselected, so the JPEG controls start disabled, as save_normalClick leaves
    // them.
    save_normal->setChecked(true);
    quality->setEnabled(false);
    puolita_resoluutio->setEnabled(false);
    jatka_button->setDefault(true);

    connect(save_normal, &QRadioButton::clicked, this, [this] { save_normalClick(); });
    connect(save_none, &QRadioButton::clicked, this, [this] { save_noneClick(); });
    connect(save_jpg, &QRadioButton::clicked, this, [this] { save_jpgClick(); });
    connect(jatka_button, &QPushButton::clicked, this, [this] { qlt::guarded([this] { jatka_buttonClick(); }); });
    connect(peruuta_button, &QPushButton::clicked, this, [this] { peruuta_buttonClick(); });
    // The destructor clears this pointer only if it still points here, so the pointer of a newer
    // dialog survives.
    save_with_options_form = this;
    lataa_kielitiedot();
}

Tsave_with_options_form::~Tsave_with_options_form()
{
    if (save_with_options_form == this)
        save_with_options_form = nullptr;
}

void Tsave_with_options_form::lataa_kielitiedot()
{
    setWindowTitle(kieli.hae(QStringLiteral("SaveAs.Caption")));
    save_normal->setText(kieli.hae(QStringLiteral("SaveAs.Normal")));
    save_none->setText(kieli.hae(QStringLiteral("SaveAs.NoCovers")));
    save_jpg->setText(kieli.hae(QStringLiteral("SaveAs.JpgCovers")));
    save_jpg_hint_label->setText(kieli.hae(QStringLiteral("SaveAs.JpgCoversHint")));
    smaller_file_label->setText(kieli.hae(QStringLiteral("SaveAs.SmallerFile")));
    better_quality_label->setText(kieli.hae(QStringLiteral("SaveAs.BetterQuality")));
    puolita_resoluutio->setText(kieli.hae(QStringLiteral("SaveAs.HalvenResolution")));
    puolita_hint_label->setText(kieli.hae(QStringLiteral("SaveAs.HalvenHint")));
    jatka_button->setText(kieli.hae(QStringLiteral("SaveAs.Buttons.Continue")));
    peruuta_button->setText(kieli.hae(QStringLiteral("SaveAs.Buttons.Abort")));
    // Whatever the text's length, the label ends at the same place.
    smaller_file_label->adjustSize();
    better_quality_label->adjustSize();
    // Worked example: a 90-pixel text moves to x = 302 - 90 = 212 and so ends at 302.
    better_quality_label->move(kOikeaReuna - better_quality_label->width(), better_quality_label->y());
}

void Tsave_with_options_form::save_normalClick()
{
    quality->setEnabled(false);
    puolita_resoluutio->setEnabled(false);
}

void Tsave_with_options_form::save_noneClick()
{
    // Saving without covers needs the same disabled JPEG controls as a normal save.
    save_normalClick();
}

void Tsave_with_options_form::save_jpgClick()
{
    quality->setEnabled(true);
    puolita_resoluutio->setEnabled(true);
}

void Tsave_with_options_form::jatka_buttonClick()
{
    // The dialog is disabled during the file dialog and the write so that it takes no second
    // Continue; done then closes it in every case.
    setEnabled(false);
    qlt::FileDialogRequest pyynto;
    pyynto.filter = QStringLiteral("Quillotheque (*.qlt)");
    pyynto.defaultSuffix = QStringLiteral("qlt");
    const auto nimi = qlt::ui().saveFileName(pyynto);
    // A cancelled file dialog, giving no value or an empty name, changes nothing and still ends
    // the dialog with 1.
    if (nimi && !nimi->isEmpty()) {
        // Without covers: the paths go first and come back if the write fails.
        std::vector<QString> polut;
        if (save_none->isChecked()) {
            // Card 0 is skipped, so polut[i] holds the cover of card i + 1.
            for (qsizetype i = 1; i < korttilista.count(); ++i) {
                polut.push_back(korttilista[i].kansikuva);
                korttilista[i].kansikuva.clear();
            }
        } else if (save_jpg->isChecked()) {
            // The covers are converted in place before the write; only the removed cover paths are
            // put back after a failed write.
            kannet2jpg(quality->value(), puolita_resoluutio->isChecked());
        }
        const bool muutettu = korttilista.muutettu;
        // muutettu is forced to true so that success can be read from the write clearing it, even
        // if the collection was unchanged before.
        korttilista.muutettu = true; // a successful write clears it
        // With no write routine set, muutettu stays true, and the cover paths are put back as
        // after a failure.
        if (palvelut().tallenna_tiedosto)
            palvelut().tallenna_tiedosto(*nimi, false);
        const bool onnistui = !korttilista.muutettu;
        if (!onnistui) {
            // Paths are restored by position, and the bound on count stops at the end of the list
            // if it has shrunk.
            for (size_t i = 0; i < polut.size() && qsizetype(i + 1) < korttilista.count(); ++i)
                korttilista[qsizetype(i + 1)].kansikuva = polut[i];
            korttilista.muutettu = muutettu;
        } else if (save_none->isChecked() && palvelut().poista_tilapaiset_kannet) {
            // After a successful save without covers, the temporary covers are removed through the
            // service.
            palvelut().poista_tilapaiset_kannet();
        }
    }
    done(1);
}

void Tsave_with_options_form::peruuta_buttonClick()
{
    done(2);
}

void Tsave_with_options_form::reject()
{
    // Escape and the close button go through Abort and end the dialog with 2 instead of QDialog's
    // 0.
    peruuta_buttonClick();
}

void tallenna_valinnoin(QWidget *main_window)
{
    Tsave_with_options_form dialog(main_window);
    // Centred on the main window's frame; without a parent, Qt's default placement applies.
    if (main_window)
        dialog.move(main_window->frameGeometry().center() - dialog.rect().center());
    qlt::ui().execModal(dialog);
}
