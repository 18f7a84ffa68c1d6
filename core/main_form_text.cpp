/*
 * Text helpers for the windows. Case-blind comparison goes through ANSI upper case. The runtime
 * conversions collect the digits from the blank-free text, work out the new form, and pass every
 * result, converted or not, through kesto_valit for spacing.
 */
#include "core/main_form_text.h"

#include "core/debugger.h"
#include "platform/ansi_case.h"
#include "platform/delphi.h"

bool sisaltaa(const QString &part, const QString &text)
{
    if (part.isEmpty())
        return false;
    return qlt::ansiUpperCase(text).contains(qlt::ansiUpperCase(part));
}

QString pienet_kirjaimet(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        // Only ASCII capitals and the code points 0xC4 and 0xD6 are mapped, each to its lower-case
        // form at +0x20; every other character stays as it is.
        if (u >= 'A' && u <= 'Z')
            c = QChar(char16_t(u + 0x20));
        else if (u == 0xC4) // Ä
            c = QChar(char16_t(0xE4));
        else if (u == 0xD6) // Ö
            c = QChar(char16_t(0xF6));
    }
    return out;
}

QString kesto_valit(const QString &runtime)
{
    QString out;
    const qsizetype len = runtime.size();
    out.reserve(len + 2);
    for (qsizetype i = 0; i < len; ++i) {
        const qsizetype pos = i + 1; // 1-based, as the rule is stated
        const QChar c = runtime[i];
        // "90min" has 'm' at position 3 after a digit, so it becomes "90 min". In "1h 30min" the
        // 'm' sits at position 7 and stays. An 'h' that is not last and is followed by a non-blank
        // gets a blank after it: "1h30min" becomes "1h 30min".
        if (c == u'm' && pos >= 2 && pos <= 4 && runtime[i - 1] != u' ')
            out += QStringLiteral(" m");
        else if (c == u'h' && pos < len && runtime[i + 1] != u' ')
            out += QStringLiteral("h ");
        else
            out += c;
    }
    return out;
}

namespace {

QString withoutBlanks(const QString &s)
{
    QString t = s;
    t.remove(u' ');
    return t;
}

qint64 digitValue(const QString &digits)
{
    qint64 v = 0;
    for (QChar d : digits) {
        // Accumulation stops once the value passes one billion, so a long run of digits cannot
        // overflow qint64; the value is then only approximate.
        v = v * 10 + (d.unicode() - '0');
        if (v > 1000000000)
            break;
    }
    return v;
}

} // namespace

QString tunnit2min(const QString &runtime)
{
    debuggaa(QStringLiteral("tunnit2min in_str =") + runtime);
    const int hours = qlt::leadingValue(runtime);
    // A zero leading value leaves the text only respaced.
    if (hours == 0)
        return kesto_valit(runtime);
    const QString t = withoutBlanks(runtime);
    // Only a one-digit hour is converted, because the blank-free text must have 'h' as its second
    // character. Example: "1h 30min" becomes "1h30min", the digits are "30", 60+30=90, and the
    // result is "90 min". "12h" is only respaced.
    if (t.size() < 2 || (t[1] != u'h' && t[1] != u'H'))
        return kesto_valit(runtime);
    QString digits;
    for (qsizetype i = 2; i < t.size(); ++i) {
        // A comma ends the minutes and every other non-digit is skipped.
        if (t[i] == u',')
            break;
        if (t[i] >= u'0' && t[i] <= u'9')
            digits += t[i];
    }
    const qint64 minutes = qint64(hours) * 60 + digitValue(digits);
    return kesto_valit(QString::number(minutes) + QStringLiteral(" min"));
}

QString min2tunnit(const QString &runtime)
{
    const QString t = withoutBlanks(runtime);
    if (t.isEmpty())
        return kesto_valit(runtime);
    QString digits;
    for (QChar c : t) {
        // Any 'h' means the text is already in hour form.
        if (c == u'h' || c == u'H')
            return kesto_valit(runtime);
        if (c == u',')
            break;
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    const qint64 m = digitValue(digits);
    // Example: 135 gives 2 hours and 15 minutes, so "2h 15min"; 120 gives "2h"; 45 stays as it
    // was, respaced.
    if (m <= 59)
        return kesto_valit(runtime);
    const qint64 hours = m / 60;
    const qint64 minutes = m % 60;
    debuggaa(QStringLiteral("min2tunnit tunnit   =") + QString::number(hours));
    debuggaa(QStringLiteral("min2tunnit minuutit =") + QString::number(minutes));
    if (minutes != 0)
        return kesto_valit(QString::number(hours) + QStringLiteral("h ") + QString::number(minutes) + QStringLiteral("min"));
    return kesto_valit(QString::number(hours) + u'h');
}

QString sulkeissa_oleva(const QString &name)
{
    const qsizetype p = name.lastIndexOf(u'(');
    if (p < 0)
        return {};
    // Everything after the parenthesis up to, not including, the name's last character.
    return name.mid(p + 1, std::max<qsizetype>(0, name.size() - 1 - (p + 1)));
}

QString poista_sulkeet(const QString &name)
{
    if (name.isEmpty())
        return name;
    QString out = name;
    const qsizetype p = out.indexOf(u'(');
    // Cut at the first '(' and then at most one trailing blank removed: "Title (1979)" becomes
    // "Title ".
    if (p >= 0)
        out.truncate(p);
    if (out.endsWith(u' '))
        out.chop(1);
    return out;
}
