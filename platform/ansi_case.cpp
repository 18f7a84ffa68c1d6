/*
 * Maps single UTF-16 units by a fixed table rather than by locale, so results are the same on
 * every system. The whole-string functions keep the length and position of every unit, and
 * ansiSameText compares units in their upper-case form.
 */
#include "platform/ansi_case.h"

namespace qlt {

QChar ansiUpper(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 'a' && u <= 'z')
        return QChar(char16_t(u - 0x20));
    // The Latin-1 letters à..þ lie exactly 0x20 above À..Þ; 0xF7 (÷) has no partner.
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7)
        return QChar(char16_t(u - 0x20));
    switch (u) {
    case 0x0161: return QChar(char16_t(0x0160)); // š
    case 0x0153: return QChar(char16_t(0x0152)); // œ
    case 0x017E: return QChar(char16_t(0x017D)); // ž
    // The capital of ÿ lies outside Latin-1, at U+0178.
    case 0x00FF: return QChar(char16_t(0x0178)); // ÿ
    default: return c;
    }
}

QChar ansiLower(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 'A' && u <= 'Z')
        return QChar(char16_t(u + 0x20));
    if (u >= 0xC0 && u <= 0xDE && u != 0xD7)
        return QChar(char16_t(u + 0x20));
    switch (u) {
    case 0x0160: return QChar(char16_t(0x0161));
    case 0x0152: return QChar(char16_t(0x0153));
    case 0x017D: return QChar(char16_t(0x017E));
    case 0x0178: return QChar(char16_t(0x00FF));
    default: return c;
    }
}

QString ansiUpperCase(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = ansiUpper(text[i]);
    return out;
}

QString ansiLowerCase(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = ansiLower(text[i]);
    return out;
}

// Texts of unequal length never match; otherwise each unit is compared after ansiUpper, so
// "straße" and "STRASSE" differ.
bool ansiSameText(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (ansiUpper(a[i]) != ansiUpper(b[i]))
            return false;
    return true;
}

} // namespace qlt
