#pragma once
// Connects the lending windows to the main window's menu hooks and to the
// collection reader's overdue check.
class QWidget;
class TMain_form;

void kytke_lainausikkunat(TMain_form &paaikkuna);
void irrota_lainausikkunat();

// Centres a window of fixed client size on the main window (on the screen
// when there is none).
void keskita_paaikkunaan(QWidget &ikkuna);
void keskita_naytolle(QWidget &ikkuna);
