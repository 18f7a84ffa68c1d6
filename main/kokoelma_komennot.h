#pragma once
// The main window's routines for the open collection as a whole: the question
// to save it, a new collection, and the shut-down.
#include <QString>

// When the collection is modified, asks whether to save it; on Yes stores the
// shown card and saves in update mode. False when the edits could not be
// saved (a nameless card holds typing, no file name was given, the save
// failed): the caller then stays where it is.
bool ask4save();
// Creates a new collection file with one card and makes it the open one.
void uusi_tietokanta(const QString &fileName);
// The shut-down sequence; runs once per main window. False when the program
// stays open because the edits could not be saved.
bool lopeta_ohjelma();
// The desktop session ends (a signal, the session manager). What is unsaved
// is kept where the next start offers it, as after a crash; when someone can
// answer, the program then ends as its close box does.
void istunto_paattyy(bool voi_kysya);
