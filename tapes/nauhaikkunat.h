#pragma once
// Connects the tape windows to the main window's hooks.
class TMain_form;

void kytke_nauhaikkunat(TMain_form &paaikkuna);
