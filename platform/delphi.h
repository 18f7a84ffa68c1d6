#pragma once
// Small rules that stored files and user texts rely on, each in one place:
// rounding, integer parsing, clamped substrings, comma text and short dates.
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace qlt {

// Rounds halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
qint64 bankersRound(double value);

// Strict parse of a whole text as a 32-bit integer: leading blanks, one sign,
// decimal digits or hexadecimal after "$", "0x" or "x". Anything after the
// number, an empty text or an overflow is a failure.
std::optional<int> parseInt(QStringView text);
int strToIntDef(QStringView text, int fallback);

// The value of the number at the start of a text under the same grammar,
// stopping at the first character that cannot continue it; 0 when none.
int leadingValue(QStringView text);

// Substring by 1-based index and count, clamped to the text like Copy().
QString copy(QStringView text, qsizetype index, qsizetype count);

// Comma text of a string list: items end at a comma or at a character at or
// below the blank; a quoted item keeps blanks and commas ("" is one quote);
// two commas in a row give an empty item, a comma at the very end none.
QStringList commaTextSplit(QStringView text);
// Items holding a control character, blank, comma or quote are quoted; one
// empty item is written as "" and an empty list as an empty text.
QString commaTextJoin(const QStringList &items);

// The user's short date format, with a four-digit year when writing.
QString shortDateFormat();
QString formatShortDate(const QDate &date);
// Reads a date in the user's short date format (two-digit years accepted);
// an invalid QDate on failure.
QDate parseShortDate(QStringView text);

// A floating-point number as text with a point whatever the locale, shortest
// form with up to 15 significant digits ("1.38", "2").
QString floatToStr(double value);

} // namespace qlt
