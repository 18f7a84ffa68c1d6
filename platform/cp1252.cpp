#include "platform/cp1252.h"

#include <array>
#include <cstring>

namespace qlt {
namespace {

// 0x80..0x9F; undefined positions keep their own value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

QChar cp1252Char(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return QChar(kHigh[byte - 0x80]);
    return QChar(char16_t(byte));
}

int cp1252Byte(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u)
            return 0x80 + i;
    return -1;
}

QString fromCp1252(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return QString(0, Qt::Uninitialized);
    // Windows-1252 is Latin-1 but for 0x80..0x9F: the bulk goes through Qt's
    // vectorised Latin-1 conversion and only those bytes are put right.
    QString out = QString::fromLatin1(bytes.data(), bytes.size());
    // Most texts have none of those bytes. Eight at a time, a byte of
    // 0x80..0x9F is one whose top three bits are 100: masked and flipped, it
    // is the zero byte that the subtraction below finds.
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    constexpr quint64 kYlin = 0xE0E0E0E0E0E0E0E0u, kKorkea = 0x8080808080808080u, kYkkoset = 0x0101010101010101u;
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 sana;
        std::memcpy(&sana, p + i, sizeof sana);
        const quint64 z = (sana & kYlin) ^ kKorkea;
        if ((z - kYkkoset) & ~z & kKorkea)
            break;
    }
    QChar *d = nullptr;
    for (; i < n; ++i)
        if (p[i] - 0x80u < 0x20u) {
            if (!d)
                d = out.data();
            d[i] = QChar(kHigh[p[i] - 0x80]);
        }
    return out;
}

QByteArray toCp1252(QStringView text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    char *d = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = cp1252Byte(text[i]);
        d[i] = b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

} // namespace qlt
