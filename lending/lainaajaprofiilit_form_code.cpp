/*
 * Builds the borrower profiles dialog and keeps the shared profile vector in step with the
 * profiles file. The constructor clears the vector and reads the file, so every new dialog starts
 * from disk. Edits change only the vector, and paivita_lista rebuilds the list widget from it with
 * signals blocked, so row i of the list always shows profiilit[i], which every row check relies
 * on. OK writes the vector back and closes only when the write succeeds. Cancel, Escape and the
 * close button reread the file instead, dropping unsaved edits.
 */
#include "lending/lainaajaprofiilit_form_code.h"

#include "core/debugger.h"
#include "core/lang_code.h"
#include "lending/lainausikkunat.h"
#include "main/main_form_code.h"
#include "platform/cp1252.h"
#include "platform/interaction.h"
#include "platform/program_home.h"
#include "platform/stored_path.h"
#include "platform/text_lines.h"
#include "platform/save_file.h"
#include "platform/enter_button.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalBlocker>
#include <algorithm>

// Shared by every dialog instance and read by hae_sahkoposti; the list rows mirror its order one
// to one.
std::vector<TProfiili> profiilit;

namespace {

// When no path is resolved, reading leaves the profiles unloaded and saving reports only the bare
// file name as its error.
std::optional<QString> profiilipolku()
{
    return qlt::resolveStoredPath(qlt::programHome(), QString::fromUtf16(kProfiilitiedosto));
}

// Edits sit in the right column at x 296, and their labels at x 198 to the left; rows are 28
// pixels apart (y 8, 36, 64).
QLineEdit *uusi_edit(QWidget *parent, const char *nimi, int y)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(nimi));
    e->setGeometry(296, y, 115, 22);
    return e;
}

QLabel *uusi_label(QWidget *parent, const char *nimi, int y)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(nimi));
    l->setGeometry(198, y, 97, 22);
    return l;
}

} // namespace

Tlainaajaprofiilit_form::Tlainaajaprofiilit_form(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("lainaajaprofiilit_form"));
    setFixedSize(kLeveys, kKorkeus);

    profiili_lista = new QListWidget(this);
    profiili_lista->setObjectName(QStringLiteral("profiili_lista"));
    profiili_lista->setGeometry(8, 8, 184, 227);

    nimi_label = uusi_label(this, "nimi_label", 8);
    nimi_edit = uusi_edit(this, "nimi_edit", 8);
    puhnum_label = uusi_label(this, "puhnum_label", 36);
    puh_edit = uusi_edit(this, "puh_edit", 36);
    email_label = uusi_label(this, "email_label", 64);
    email_edit = uusi_edit(this, "email_edit", 64);
    // The file holds what Windows-1252 can hold.
    for (QLineEdit *e : {nimi_edit, puh_edit, email_edit})
        rajaa_tallennettaviin(e);

    // Every button is also clicked by Enter while it has focus.
    auto nappi = [this](const char *nimi, int x, int y, int w) {
        auto *b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(nimi));
        b->setGeometry(x, y, w, 26);
        qlt::clickOnEnterWhenFocused(b);
        return b;
    };
    paivita_profiili_button = nappi("paivita_profiili", 200, 96, 211);
    lisaa_button = nappi("lisaa_button", 200, 128, 103);
    poista_button = nappi("poista_button", 308, 128, 103);
    ok = nappi("ok", 200, 209, 103);
    peruuta_button = nappi("peruuta_button", 308, 209, 103);
    setTabOrder(profiili_lista, nimi_edit);
    setTabOrder(nimi_edit, puh_edit);
    setTabOrder(puh_edit, email_edit);

    auto kytke = [this](QPushButton *b, void (Tlainaajaprofiilit_form::*f)()) {
        connect(b, &QPushButton::clicked, this, [this, f] { qlt::guarded([this, f] { (this->*f)(); }); });
    };
    kytke(paivita_profiili_button, &Tlainaajaprofiilit_form::paivita_profiiliClick);
    kytke(lisaa_button, &Tlainaajaprofiilit_form::lisaa_buttonClick);
    kytke(poista_button, &Tlainaajaprofiilit_form::poista_buttonClick);
    kytke(ok, &Tlainaajaprofiilit_form::okClick);
    kytke(peruuta_button, &Tlainaajaprofiilit_form::peruuta_buttonClick);
    // Selecting a row copies that profile into the edits; paivita_lista and valitse block this
    // signal so their own list changes do not overwrite what the user typed.
    connect(profiili_lista, &QListWidget::itemSelectionChanged, this,
            [this] { qlt::guarded([this] { profiili_listaClick(); }); });

    // FormCreate
    profiilit.clear();
    // The clear above is needed because lue_profiilit returns without touching the vector when the
    // file is missing, which would otherwise keep whatever an earlier dialog left there.
    lue_profiilit();
    lataa_kielitiedot();
}

void Tlainaajaprofiilit_form::lataa_kielitiedot()
{
    setWindowTitle(kieli.hae(QStringLiteral("Profiles.Caption")));
    nimi_label->setText(kieli.hae(QStringLiteral("Profiles.Name")));
    puhnum_label->setText(kieli.hae(QStringLiteral("Profiles.PhoneNumber")));
    email_label->setText(kieli.hae(QStringLiteral("Profiles.Email")));
    paivita_profiili_button->setText(kieli.hae(QStringLiteral("Profiles.Buttons.UpdateProfile")));
    ok->setText(kieli.hae(QStringLiteral("Profiles.Buttons.OK")));
    peruuta_button->setText(kieli.hae(QStringLiteral("Profiles.Buttons.Cancel")));
    poista_button->setText(kieli.hae(QStringLiteral("Profiles.Buttons.Remove")));
    lisaa_button->setText(kieli.hae(QStringLiteral("Profiles.Buttons.Add")));
}

void Tlainaajaprofiilit_form::lue_profiilit()
{
    debuggaa(QStringLiteral("Luetaan lainaajaprofiilit muistiin"));
    const std::optional<QString> polku = profiilipolku();
    // A missing file is not an error; the list simply stays empty.
    if (!polku || !QFile::exists(*polku))
        return;
    QFile f(*polku);
    const bool auki = f.open(QIODevice::ReadOnly);
    // A file under 3 bytes counts as empty. If it opened, it is deleted; if it failed to open, it
    // is left alone. Both cases log the same message.
    if (!auki || f.size() < 3) {
        debuggaa_aina(QStringLiteral("Virhe #1 profiilitiedoston lukemisessa : tiedosto tyhjä!"));
        if (auki && f.size() < 3) {
            f.close();
            QFile::remove(*polku);
        }
        return;
    }
    // The file is decoded as Windows-1252, split into lines and parsed into profiles, replacing
    // the vector wholesale.
    profiilit = lue_profiilirivit(qlt::splitTextLines(qlt::fromCp1252(f.readAll())));
    debuggaa(QStringLiteral("Profiilit luettu"));
}

bool Tlainaajaprofiilit_form::tallenna_profiilit()
{
    const std::optional<QString> polku = profiilipolku();
    QString virhe;
    if (!polku) {
        virhe = QString::fromUtf16(kProfiilitiedosto);
    } else {
        // Written beside the old file and renamed over it.
        QSaveFile f(*polku);
        // When either the open or the commit fails, the error shown is the path followed by
        // QSaveFile's error string.
        if (f.open(QIODevice::WriteOnly)) {
            const QByteArray sisalto = profiilitiedoston_sisalto(profiilit);
            if (qlt::writeAndCommit(f, sisalto))
                return true;
        }
        virhe = *polku + QStringLiteral(": ") + f.errorString();
    }
    qlt::errorBox(virhe);
    return false;
}

void Tlainaajaprofiilit_form::paivita_lista()
{
    // Without the blocker, clear and addItem would fire itemSelectionChanged, and
    // profiili_listaClick would overwrite the edits.
    const QSignalBlocker esto(profiili_lista);
    profiili_lista->clear();
    for (const TProfiili &p : profiilit)
        profiili_lista->addItem(p.nimi);
}

QString Tlainaajaprofiilit_form::hae_sahkoposti(const QString &nimi) const
{
    return profiilin_sahkoposti(profiilit, nimi);
}

bool Tlainaajaprofiilit_form::arvot_kelpaavat()
{
    for (const QLineEdit *e : {nimi_edit, puh_edit, email_edit}) {
        if (!kelvollinen_profiilin_arvo(e->text())) {
            qlt::warningBox(kieli.hae(QStringLiteral("Profiles.InvalidValue")));
            return false;
        }
    }
    return true;
}

// Rows out of range, such as -1 when no row was current, are ignored and leave nothing selected.
void Tlainaajaprofiilit_form::valitse(int rivi)
{
    const QSignalBlocker esto(profiili_lista);
    if (rivi >= 0 && rivi < profiili_lista->count()) {
        profiili_lista->setCurrentRow(rivi);
        profiili_lista->item(rivi)->setSelected(true);
    }
}

// Only a selected current row is overwritten. With nothing selected, the edits are kept nowhere,
// so okClick then saves the vector unchanged.
void Tlainaajaprofiilit_form::paivita_profiili()
{
    const int rivi = profiili_lista->currentRow();
    if (rivi < 0 || size_t(rivi) >= profiilit.size() || !profiili_lista->item(rivi)->isSelected())
        return;
    profiilit[size_t(rivi)] = {nimi_edit->text(), puh_edit->text(), email_edit->text()};
}

// Duplicate names are refused before validation, compared exactly and case-sensitively.
void Tlainaajaprofiilit_form::lisaa_buttonClick()
{
    const QString nimi = nimi_edit->text();
    if (std::any_of(profiilit.begin(), profiilit.end(), [&](const TProfiili &p) { return p.nimi == nimi; })) {
        qlt::ui().showMessage(kieli.hae(QStringLiteral("Profiles.Exists")));
        return;
    }
    if (!arvot_kelpaavat())
        return;
    profiilit.push_back({nimi, puh_edit->text(), email_edit->text()});
    paivita_lista();
    nimi_edit->clear();
    puh_edit->clear();
    email_edit->clear();
    nimi_edit->setFocus();
}

void Tlainaajaprofiilit_form::poista_buttonClick()
{
    const int rivi = profiili_lista->currentRow();
    if (profiili_lista->count() == 0 || rivi < 0 || !profiili_lista->item(rivi)->isSelected()
        || size_t(rivi) >= profiilit.size())
        return;
    // The list row and the vector index are the same, so erasing by the row removes the shown
    // profile.
    profiilit.erase(profiilit.begin() + rivi);
    paivita_lista();
    nimi_edit->clear();
    puh_edit->clear();
    email_edit->clear();
    // Removing row 2 selects row 1, and removing row 0 selects the new row 0; in a list that is
    // now empty, valitse ignores row 0.
    valitse(std::max(0, rivi - 1));
    // This is called directly because valitse blocks the selection signal; it fills the edits from
    // the new row, or clears them when nothing is selected.
    profiili_listaClick();
}

void Tlainaajaprofiilit_form::profiili_listaClick()
{
    const int rivi = profiili_lista->currentRow();
    // When no row is selected, the default profile clears all three edits.
    const bool valittu = rivi >= 0 && size_t(rivi) < profiilit.size() && profiili_lista->item(rivi)->isSelected();
    const TProfiili p = valittu ? profiilit[size_t(rivi)] : TProfiili{};
    nimi_edit->setText(p.nimi);
    puh_edit->setText(p.puhelin);
    email_edit->setText(p.sahkoposti);
}

void Tlainaajaprofiilit_form::paivita_profiiliClick()
{
    if (!arvot_kelpaavat())
        return;
    // The row is read before paivita_lista clears the list and loses the current row, so that
    // valitse can restore it.
    const int rivi = profiili_lista->currentRow();
    paivita_profiili();
    paivita_lista();
    valitse(rivi);
}

void Tlainaajaprofiilit_form::okClick()
{
    if (!arvot_kelpaavat())
        return;
    const int rivi = profiili_lista->currentRow();
    paivita_profiili();
    paivita_lista();
    valitse(rivi);
    // If the save fails, the dialog stays open with the edits still in the vector.
    if (tallenna_profiilit())
        done(qlt::mrOk);
}

void Tlainaajaprofiilit_form::peruuta_buttonClick()
{
    // Rereading the file undoes unsaved edits in the shared vector as well, not only in this
    // dialog.
    profiilit.clear();
    lue_profiilit();
    done(qlt::mrCancel);
}

// Escape and the window's close button arrive here, so they cancel the same way the Cancel button
// does.
void Tlainaajaprofiilit_form::reject()
{
    qlt::guarded([this] { peruuta_buttonClick(); });
}

void Tlainaajaprofiilit_form::showEvent(QShowEvent *event)
{
    keskita_paaikkunaan(*this);
    QDialog::showEvent(event);
    // The list is rebuilt on every show, after centring and the base show.
    paivita_lista();
}

void nayta_lainaajaprofiilit(QWidget *parent)
{
    // The dialog is built on the stack for each call, so each opening rereads the file.
    Tlainaajaprofiilit_form f(parent);
    qlt::ui().execModal(f);
}
