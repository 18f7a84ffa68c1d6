/*
 * Connects the card list, sort and search windows to the main window's hook tables and to the
 * core's file hooks, and attaches two menu actions to the thanks dialog. Each hook is a lambda
 * that reads the global window pointer at call time, so a hook runs safely whether or not its
 * window exists: it then does nothing or returns a neutral value such as false or 0.
 * kytke_selausikkunat fills f.koukut, f.komennot, f.jarjesta_kentan_mukaan and tiedostohookit().
 * irrota_selausikkunat empties only the two file hooks; the others live in the main window object
 * itself.
 */
#include "main/selausikkunat.h"

#include "core/asetukset_form_code.h"
#include "core/tiedostonkasittely.h"
#include "main/etsi_form_code.h"
#include "main/kiitokset_form_code.h"
#include "main/kumpi_lista_form_code.h"
#include "main/lista.h"
#include "main/main_form_code.h"
#include "main/muuta_kentan_nimi_code.h"
#include "main/sorttaus.h"
#include "main/VelaButton.h"
#include "platform/interaction.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace {

// Hooks use this to skip work, such as rebuilding, for a list window that exists but is hidden.
bool lista_nakyvissa()
{
    return Lista_Form && Lista_Form->isVisible();
}

// The list may already be open behind the main window: it comes to the front
// and takes the keys, so that typing searches it.
void anna_listalle_fokus()
{
    if (!Lista_Form)
        return;
    Lista_Form->raise();
    Lista_Form->activateWindow();
    Lista_Form->ListaGrid->setFocus(Qt::OtherFocusReason);
}

} // namespace

void kytke_selausikkunat(TMain_form &f)
{
    TMain_form_koukut &k = f.koukut;
    // The selection follows nykyinen_kortti only while the list is shown and hakutulos_lista()
    // reports false.
    k.lista_valitse_kortti = [] {
        if (lista_nakyvissa() && !hakutulos_lista())
            Lista_Form->valitse_listan_entry(nykyinen_kortti);
    };
    k.lista_kortti_tallennettu = [] {
        if (Lista_Form)
            Lista_Form->kortti_tallennettu();
    };
    k.lista_sulje = [] {
        if (!Lista_Form)
            return;
        Lista_Form->Timer1->stop();
        Lista_Form->close();
    };
    // This hook brings only the normal colour; the highlight colour comes from the settings'
    // Others_hilighted.
    k.sort_tekstivari = [](const QColor &c) {
        if (Sort_Form)
            Sort_Form->aseta_tekstivarit(c, asetukset_form().asetukset.Others_hilighted);
    };
    k.muut_tekstivarit = [](const QColor &normaali, const QColor &korostettu) {
        if (Sort_Form)
            Sort_Form->aseta_tekstivarit(normaali, korostettu);
        if (etsi_form)
            etsi_form->aseta_tekstivarit(normaali, korostettu);
        if (Lista_Form) {
            QPalette p = Lista_Form->etsi_label->palette();
            p.setColor(QPalette::WindowText, normaali);
            Lista_Form->etsi_label->setPalette(p);
        }
    };
    // Needs at least four image paths: the first two go to the sort window's buttons and the next
    // two to the search window's. A shorter list changes neither window.
    k.muiden_napit = [](const QStringList &kuvat, int hilight, bool fade) {
        if (kuvat.size() < 4)
            return;
        if (Sort_Form)
            Sort_Form->aseta_napit(kuvat[0], kuvat[1], hilight, fade);
        if (etsi_form)
            etsi_form->aseta_napit(kuvat[2], kuvat[3], hilight, fade);
    };

    TMain_form::TKorttiKoukut &c = f.komennot;
    c.lista_nakyvissa = lista_nakyvissa;
    c.hakutulos_lista = [] { return hakutulos_lista(); };
    c.lista_ikkuna = []() -> QWidget * { return Lista_Form; };
    c.tee_lista = [] {
        if (Lista_Form)
            Lista_Form->tee_lista();
    };
    c.iso_lista = [] {
        if (Lista_Form)
            Lista_Form->iso_lista();
    };
    c.minilista = [] {
        if (Lista_Form)
            Lista_Form->minilista();
    };
    // With no list window, the close-button query is false and the row and row count are 0.
    c.lista_sulje_nappi = [] { return Lista_Form && !Lista_Form->Sulje_Button->isHidden(); };
    c.lista_rivi = [] { return Lista_Form ? Lista_Form->Row() : 0; };
    c.lista_riveja = [] { return Lista_Form ? Lista_Form->RowCount() : 0; };
    c.valitse_listan_entry = [](int rivi) {
        if (Lista_Form)
            Lista_Form->valitse_listan_entry(rivi);
    };
    c.valitse_kortti_listasta = [] { valitse_kortti_listasta(); };
    c.lista_fokus = anna_listalle_fokus;
    TMain_form *paa = &f;
    c.kumpi_lista = [paa] { return kysy_kumpi_lista(paa); };
    c.etsi_nayta = [] {
        if (!etsi_form)
            return;
        // execModal returns only after the search window has closed. Only then can the list take
        // the keys, if the results went to it.
        qlt::ui().execModal(*etsi_form);
        // Only a closed modal window lets another window take the keys.
        if (etsi_form->tulokset_listassa && lista_nakyvissa())
            anna_listalle_fokus();
    };
    c.hakusanoja = [] { return etsi_form && !etsi_form->hakusanat.isEmpty(); };
    c.etsi_seuraava = [] {
        if (etsi_form)
            etsi_form->etsi_seuraava();
    };
    c.sort_nayta = [] {
        if (!Sort_Form)
            return;
        // The Sort button starts disabled at every opening; the sort window's blink timer enables
        // it once a field is selected.
        Sort_Form->Jarjesta_button->setEnabled(false);
        qlt::ui().execModal(*Sort_Form);
    };
    c.muuta_kentan_nimi = [paa] { nayta_muuta_kentan_nimi(paa); };

    // The label popup picks the key and the direction; without a key only the
    // direction is applied, and the caller reports it.
    f.jarjesta_kentan_mukaan = [](int avain, int suunta) {
        // Returns true when there is no sort window. Example: avain -1 and suunta 1 clear the
        // field selection and pick descending, so jarjesta only reverses the current order, and
        // false is returned. Any suunta other than 1 means ascending.
        if (!Sort_Form)
            return true;
        if (avain >= 0 && avain < Sort_Form->Jarjesta_Listbox->count())
            Sort_Form->Jarjesta_Listbox->setCurrentRow(avain);
        else
            Sort_Form->Jarjesta_Listbox->clearSelection();
        const bool valittu = !Sort_Form->Jarjesta_Listbox->selectedItems().isEmpty();
        Sort_Form->sort_by->setCurrentRow(suunta == 1 ? 1 : 0);
        Sort_Form->jarjesta();
        return valittu;
    };

    // The core's list rebuild does nothing while the list is hidden.
    TTiedostoHookit &h = tiedostohookit();
    h.tee_lista = [] {
        if (lista_nakyvissa())
            Lista_Form->tee_lista();
    };
    // The writer picks the key and leaves the direction as it is.
    h.jarjesta = [](int avain) {
        if (!Sort_Form)
            return;
        if (avain >= 0 && avain < Sort_Form->Jarjesta_Listbox->count())
            Sort_Form->Jarjesta_Listbox->setCurrentRow(avain);
        else
            Sort_Form->Jarjesta_Listbox->clearSelection();
        // sort_by is left untouched, so the sort uses whatever direction row is selected now.
        Sort_Form->jarjesta();
    };

    // Actions are looked up by object name; a missing action is skipped. F1 is set only when the
    // action has no shortcut yet. Adding the action to the main window lets the key work anywhere
    // in that window.
    if (auto *a = f.findChild<QAction *>(QStringLiteral("Kiitokset")))
        f.kytke_komento(a, [paa] { nayta_kiitokset(paa, false); });
    if (auto *a = f.findChild<QAction *>(QStringLiteral("Pikanappaimet_menu"))) {
        if (a->shortcut().isEmpty()) {
            a->setShortcut(QKeySequence(Qt::Key_F1));
            a->setShortcutContext(Qt::WindowShortcut);
            f.addAction(a);
        }
        f.kytke_komento(a, [paa] { nayta_kiitokset(paa, true); });
    }
}

// Clears only the two file hooks that kytke_selausikkunat set in tiedostohookit().
void irrota_selausikkunat()
{
    TTiedostoHookit &h = tiedostohookit();
    h.tee_lista = nullptr;
    h.jarjesta = nullptr;
}
