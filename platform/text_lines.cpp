/*
 * Splits text into lines at CR LF, a lone CR or a lone LF in one pass over the characters.
 */
#include "platform/text_lines.h"

namespace qlt {

QStringList splitTextLines(QStringView text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        lines << text.mid(start, end - start).toString();
        // CR LF is one break, so "a\r\nb" gives ["a", "b"], while "a\n\nb" gives ["a", "", "b"].
        // The loop ends as start reaches n, so a trailing break adds no empty line.
        if (end < n && text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n')
            start = end + 2;
        else
            start = end + 1;
    }
    return lines;
}

} // namespace qlt
