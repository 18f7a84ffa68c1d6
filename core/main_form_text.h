#pragma once
// Text routines that the windows share: containment ignoring case, lower case
// with the Finnish letters, runtime forms and titles with a note in parentheses.
#include <QString>

// True when text contains part, ignoring case; an empty part is never contained.
bool sisaltaa(const QString &part, const QString &text);
// ASCII letters and Ä, Ö to lower case; other letters stay.
QString pienet_kirjaimet(const QString &text);
// Inserts the blanks of "90 min" and "1h 30min" where a runtime text lacks them.
QString kesto_valit(const QString &runtime);
// "1h 30min" -> "90 min"; other texts are only respaced.
QString tunnit2min(const QString &runtime);
// "90 min" -> "1h 30min"; runtimes under an hour and hour forms are only respaced.
QString min2tunnit(const QString &runtime);
// "Title (1979)" -> "1979": the text inside the last parentheses.
QString sulkeissa_oleva(const QString &name);
// "Title (1979)" -> "Title": the name cut before its first parenthesis.
QString poista_sulkeet(const QString &name);
