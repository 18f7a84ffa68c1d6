#pragma once
// Splits a text file's contents into lines that end at CR LF, a lone CR or a
// lone LF, as the platform's text files read them. A final line break adds no
// empty line.
#include <QString>
#include <QStringList>

namespace qlt {

QStringList splitTextLines(QStringView text);

} // namespace qlt
