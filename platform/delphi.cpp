/*
 * Parses and formats texts by fixed rules. The integer functions share scanNumber, which reads an
 * optional sign and a decimal or hexadecimal number and reports where it stopped and whether it
 * overflowed. parseInt demands the whole text; leadingValue takes whatever was read.
 * commaTextSplit walks the items with scanCommaText twice, once to count and once to copy. The
 * date functions take the system short format from shortDateFormat but format and parse with the C
 * locale.
 */
#include "platform/delphi.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace qlt {

qint64 bankersRound(double value)
{
    // The default floating-point environment rounds to nearest, ties to even.
    return static_cast<qint64>(std::nearbyint(value));
}

namespace {

// Result of scanNumber: value already carries its sign, anyDigit is false when no digit was read,
// and overflow is set when a digit would pass the limit.
struct Scan {
    qint64 value = 0;
    bool anyDigit = false;
    bool overflow = false;
    qsizetype end = 0; // index after the last character taken
};

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

Scan scanNumber(QStringView s)
{
    Scan r;
    qsizetype i = 0;
    // Only spaces are skipped, not tabs, so parseInt fails on a leading tab.
    while (i < s.size() && s[i] == u' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }
    bool hex = false;
    if (i < s.size() && s[i] == u'$') {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        hex = true;
        i += 2;
    } else if (i < s.size() && (s[i] == u'x' || s[i] == u'X')) {
        hex = true;
        ++i;
    }
    // Decimal allows 2147483647, or 2147483648 after a minus so that "-2147483648" parses;
    // hexadecimal allows up to 0xFFFFFFFF.
    const qint64 limit = hex ? 0xFFFFFFFFLL : qint64(std::numeric_limits<int>::max()) + (negative ? 1 : 0);
    for (; i < s.size(); ++i) {
        // Only ASCII digits count, though isDigit also accepts other Unicode digits.
        const int d = hex ? hexDigit(s[i]) : (s[i].isDigit() && s[i].unicode() < 128 ? s[i].unicode() - '0' : -1);
        if (d < 0)
            break;
        const qint64 next = r.value * (hex ? 16 : 10) + d;
        // On overflow the value keeps the digits read before the one that overflowed:
        // leadingValue("99999999999") is 999999999, and parseInt fails.
        if (next > limit) {
            r.overflow = true;
            break;
        }
        r.value = next;
        r.anyDigit = true;
    }
    r.end = i;
    // Hexadecimal is read as a 32-bit pattern, so "$FFFFFFFF" is -1 and "$80000000" is
    // -2147483648.
    if (hex)
        r.value = static_cast<qint32>(static_cast<quint32>(r.value));
    if (negative)
        r.value = -r.value;
    return r;
}

} // namespace

std::optional<int> parseInt(QStringView text)
{
    const Scan r = scanNumber(text);
    // Fails for "$" alone (no digit), for "12a" (stops short of the end) and for an overflow.
    if (!r.anyDigit || r.overflow || r.end != text.size())
        return std::nullopt;
    return static_cast<int>(r.value);
}

int strToIntDef(QStringView text, int fallback)
{
    return parseInt(text).value_or(fallback);
}

int leadingValue(QStringView text)
{
    return static_cast<int>(scanNumber(text).value);
}

QString copy(QStringView text, qsizetype index, qsizetype count)
{
    // An index below 1 starts at the first character: copy("abcdef", 0, 2) is "ab" and
    // copy("abcdef", 3, 10) is "cdef".
    if (index < 1)
        index = 1;
    if (count <= 0 || index > text.size())
        return {};
    return text.mid(index - 1, std::min(count, text.size() - index + 1)).toString();
}

namespace {

// Walks the items of a comma text, calling item(first, last, quoted) with the
// span of each: inside the quotes for a quoted item, whose doubled quotes are
// still doubled.
template <class Item>
void scanCommaText(QStringView s, Item &&item)
{
    qsizetype p = 0;
    // A NUL ends the text, as it ends the character buffer the format comes from.
    const qsizetype nul = s.indexOf(QChar(u'\0'));
    const qsizetype n = nul < 0 ? s.size() : nul;
    auto skipBlanks = [&] {
        while (p < n && s[p].unicode() >= 1 && s[p].unicode() <= u' ')
            ++p;
    };
    skipBlanks();
    while (p < n) {
        const qsizetype start = p;
        if (s[p] == u'"') {
            ++p;
            // Stops at a quote not followed by another; a doubled quote is stepped over whole.
            // Without a closing quote the item runs to the end of the text.
            while (p < n && !(s[p] == u'"' && (p + 1 == n || s[p + 1] != u'"')))
                p += s[p] == u'"' ? 2 : 1;
            item(start + 1, p, true);
            if (p < n)
                ++p;
        } else {
            // Unquoted items end at a blank or control character as well as at a comma, so "a b"
            // gives two items.
            while (p < n && s[p].unicode() > u' ' && s[p] != u',')
                ++p;
            item(start, p, false);
        }
        skipBlanks();
        // Only one comma is consumed, so in "a,,b" the second comma starts an empty item.
        if (p < n && s[p] == u',') {
            ++p;
            skipBlanks();
        }
    }
}

} // namespace

QStringList commaTextSplit(QStringView s)
{
    // Counted first, so that the list takes the room of its items and no more.
    qsizetype count = 0;
    scanCommaText(s, [&](qsizetype, qsizetype, bool) { ++count; });
    QStringList items;
    items.reserve(count);
    scanCommaText(s, [&](qsizetype first, qsizetype last, bool quoted) {
        QString item = s.sliced(first, last - first).toString();
        if (quoted)
            item.replace(QStringLiteral("\"\""), QStringLiteral("\""));
        items.append(std::move(item));
    });
    return items;
}

QString commaTextJoin(const QStringList &items)
{
    // A lone empty item needs the quotes, since an empty text splits into no items at all.
    if (items.size() == 1 && items.front().isEmpty())
        return QStringLiteral("\"\"");
    QString out;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += u',';
        const QString &item = items[i];
        bool quote = false;
        for (QChar c : item)
            if (c.unicode() <= u' ' || c == u',' || c == u'"') {
                quote = true;
                break;
            }
        if (quote) {
            QString q = item;
            q.replace(u'"', QStringLiteral("\"\""));
            out += u'"' + q + u'"';
        } else {
            out += item;
        }
    }
    return out;
}

QString shortDateFormat()
{
    // Example: a system format "d.M.yy" becomes "d.M.yyyy"; a format that already has yyyy is kept
    // as it is.
    QString f = QLocale::system().dateFormat(QLocale::ShortFormat);
    // Write four-digit years whatever the locale says.
    if (!f.contains(QLatin1String("yyyy")))
        f.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return f;
}

QString formatShortDate(const QDate &date)
{
    return QLocale::c().toString(date, shortDateFormat());
}

QDate parseShortDate(QStringView text)
{
    const QString t = text.trimmed().toString();
    const QString f = shortDateFormat();
    // Tried in turn: the format as written, then with a two-digit year, then with single-digit day
    // and month allowed.
    QDate d = QLocale::c().toDate(t, f);
    if (d.isValid())
        return d;
    QString twoDigit = f;
    twoDigit.replace(QLatin1String("yyyy"), QLatin1String("yy"));
    d = QLocale::c().toDate(t, twoDigit);
    // A two-digit year parsed below 1950 is moved a century on, so a year read as 1925 becomes
    // 2025 while 1975 stays.
    if (d.isValid() && d.year() < 1950)
        d = d.addYears(100);
    if (!d.isValid()) {
        // Single digits where the format has two, and the reverse.
        QString loose = f;
        loose.replace(QLatin1String("dd"), QLatin1String("d")).replace(QLatin1String("MM"), QLatin1String("M"));
        d = QLocale::c().toDate(t, loose);
    }
    return d;
}

QString floatToStr(double value)
{
    // QString::number ignores the locale. 15 significant digits hide binary noise, so 0.1 + 0.2
    // gives "0.3".
    return QString::number(value, 'g', 15);
}

} // namespace qlt
