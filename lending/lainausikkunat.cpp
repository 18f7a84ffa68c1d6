/*
 * Wires the lending windows into the main window. kytke_lainausikkunat stores lambdas in the main
 * window's menu hooks; each builds its window on the stack and runs it. It also points the
 * collection reader's overdue-check hook at a lending window that only runs its scan. Both lending
 * windows get the card list's picker as their way to choose cards. irrota_lainausikkunat clears
 * the overdue hook again, so the reader no longer reaches the main window through it.
 */
#include "lending/lainausikkunat.h"

#include "core/tiedostonkasittely.h"
#include "lending/lainaa_form_code.h"
#include "lending/lainaajaprofiilit_form_code.h"
#include "lending/loan_history_form_code.h"
#include "main/lista.h"
#include "main/main_form_code.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// The card list's picker, centred on the main window.
QString poimi_listasta()
{
    if (!Lista_Form)
        return QString();
    Lista_Form->iso_lista();
    if (Main_form) {
        const QRect p = Main_form->frameGeometry();
        const QRect l = Lista_Form->frameGeometry();
        // Centred across on the main window; vertically the picker is raised by half of how much
        // taller it is. For example, a main window at top 100 and 400 high with a picker 600 high
        // puts the picker's top at 100 - (600 - 400) / 2 = 0.
        Lista_Form->move(p.left() + p.width() / 2 - l.width() / 2, p.top() - (l.height() - p.height()) / 2);
    }
    Lista_Form->setEnabled(true);
    return Lista_Form->valitse_kortit();
}

} // namespace

void keskita_paaikkunaan(QWidget &ikkuna)
{
    if (!Main_form || !Main_form->isVisible()) {
        keskita_naytolle(ikkuna);
        return;
    }
    // The inner areas are centred: a window shown before has a known frame,
    // which move() places, one never shown has none yet, and the result
    // must be the same either way.
    QRect g = ikkuna.geometry();
    g.moveCenter(Main_form->geometry().center());
    // This is the offset from the position that move() takes to the inner area; subtracting it
    // turns the wanted inner corner into that position.
    const QPoint kehys = ikkuna.geometry().topLeft() - ikkuna.pos();
    ikkuna.move(g.topLeft() - kehys);
}

void keskita_naytolle(QWidget &ikkuna)
{
    // Falls back to the primary screen when the window has no screen yet; with no screen at all,
    // the window stays where it is.
    const QScreen *naytto = ikkuna.screen() ? ikkuna.screen() : QGuiApplication::primaryScreen();
    if (!naytto)
        return;
    QRect g = ikkuna.frameGeometry();
    g.moveCenter(naytto->availableGeometry().center());
    ikkuna.move(g.topLeft());
}

void kytke_lainausikkunat(TMain_form &paaikkuna)
{
    TMain_form *paa = &paaikkuna;
    paaikkuna.ikkunat.lainaa_form = [paa] {
        Tlainaa_form ikkuna(paa);
        ikkuna.poimi_kortit = poimi_listasta;
        ikkuna.nayta_modaalisti();
    };
    paaikkuna.ikkunat.lainaajaprofiilit_form = [paa] { nayta_lainaajaprofiilit(paa); };
    paaikkuna.ikkunat.loan_history_form = [paa] { return nayta_loan_history(paa); };
    tiedostohookit().tarkista_myohastymiset = [paa] {
        Tlainaa_form ikkuna(paa);
        ikkuna.poimi_kortit = poimi_listasta;
        ikkuna.tarkista_myohastymiset();
    };
}

void irrota_lainausikkunat()
{
    tiedostohookit().tarkista_myohastymiset = nullptr;
}
