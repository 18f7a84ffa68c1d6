#pragma once
// Upper and lower case as the Windows ANSI functions apply them to Windows-1252
// text, whatever the locale: ASCII letters, the accented letters 0xC0..0xDE /
// 0xE0..0xFE (but not the multiplication and division signs), Š, Œ, Ž and Ÿ.
// ß and µ have no single-byte partner and stay as they are.
#include <QString>

namespace qlt {

QChar ansiUpper(QChar c);
QChar ansiLower(QChar c);
QString ansiUpperCase(QStringView text);
QString ansiLowerCase(QStringView text);
// Equality ignoring case by the rules above.
bool ansiSameText(QStringView a, QStringView b);

} // namespace qlt
