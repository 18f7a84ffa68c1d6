#pragma once
// Windows-1252 is the encoding of every file the program reads or writes.
// Decoding and encoding round-trip all 256 byte values exactly: the five bytes
// that Windows-1252 leaves undefined map to the C1 controls of the same value.
#include <QByteArray>
#include <QString>

namespace qlt {

QString fromCp1252(QByteArrayView bytes);
// Characters outside Windows-1252 become '?'.
QByteArray toCp1252(QStringView text);
// The byte of one character, or -1 when it has none.
int cp1252Byte(QChar c);
QChar cp1252Char(unsigned char byte);

} // namespace qlt
