#pragma once
// Connects the windows that browse the open collection (card list, sort,
// search) and the main window's small dialogs to the main window's hooks and
// to the collection routines of the core.
class TMain_form;

// Uses the windows of Lista_Form, Sort_Form and etsi_form that exist.
void kytke_selausikkunat(TMain_form &f);
// Empties the collection routines' hooks into these windows.
void irrota_selausikkunat();
