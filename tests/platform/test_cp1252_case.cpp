/*
 * Checks the CP1252 code-page conversion and the case rules built on it, plus the line splitter.
 * Round trips cover all 256 bytes, and a sweep places bytes from 0x80..0x9F at every position in
 * texts of lengths 1, 7, 8, 9, 16, 17 and 40, so the high byte lands before, on and after
 * multiples of eight. A table pins single characters both ways, and the case tests check upper,
 * lower and case-blind comparison against the code page.
 */
#include "platform/ansi_case.h"
#include "platform/cp1252.h"

#include <gtest/gtest.h>

using namespace qlt;

TEST(Cp1252, EveryByteRoundTrips)
{
    QByteArray all;
    // Bytes 0 through 255 in order, so one string covers every value, NUL and the 0x80..0x9F range
    // included.
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = fromCp1252(all);
    // One QChar per byte: no byte is merged or dropped, not even 0x81, which the table below maps
    // to U+0081.
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(toCp1252(text), all);
}

// A byte of 0x80..0x9F is put right wherever it stands in a longer text:
// first, last, at either end of each group of eight, after bytes that are
// near it in value, or alone among plain letters.
TEST(Cp1252, EveryPlaceOfAHighByteInALongerText)
{
    for (int pituus : {1, 7, 8, 9, 16, 17, 40}) {
        for (int kohta = 0; kohta < pituus; ++kohta) {
            for (unsigned char korkea : {0x80, 0x9F, 0x85}) {
                QByteArray tavut(pituus, 'a');
                // Every third index from 0 gets 0x7F when odd and 0xA0 when even; for pituus 9
                // that sets indices 0, 3 and 6 to 0xA0, 0x7F and 0xA0.
                for (int i = 0; i < pituus; i += 3)
                    tavut[i] = char(i % 2 ? 0x7F : 0xA0); // neighbours of the range, untouched
                // Written after the neighbours, so when kohta is a multiple of three the high byte
                // replaces one of them.
                tavut[kohta] = char(korkea);
                const QString teksti = fromCp1252(tavut);
                ASSERT_EQ(teksti.size(), pituus);
                // Each character must match the single-byte mapping cp1252Char, and the streamed
                // values name the failing case.
                for (int i = 0; i < pituus; ++i)
                    ASSERT_EQ(teksti[i], cp1252Char(static_cast<unsigned char>(tavut[i])))
                        << pituus << " " << kohta << " " << int(korkea) << " " << i;
            }
        }
    }
}

TEST(Cp1252, KnownCharacters)
{
    const struct {
        unsigned char byte;
        char16_t unicode;
    } cases[] = {
        {0x80, 0x20AC}, {0x8A, 0x0160}, {0x9F, 0x0178}, {0x81, 0x0081}, {0xC4, 0x00C4},
        {0xE9, 0x00E9}, {0x96, 0x2013}, {0x41, 0x0041}, {0xFF, 0x00FF},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(cp1252Char(c.byte).unicode(), c.unicode) << int(c.byte);
        EXPECT_EQ(cp1252Byte(QChar(c.unicode)), c.byte) << int(c.byte);
    }
    // U+4E2D has no CP1252 byte and becomes a question mark rather than vanishing, so the length
    // stays 3.
    EXPECT_EQ(toCp1252(u"a\u4E2Db"), QByteArray("a?b"));
    // € goes to 0x80, not to 0xAC, the low byte of U+20AC, so characters above Latin-1 are encoded
    // through the code page.
    EXPECT_EQ(toCp1252(u"Kyllä €"), QByteArray("Kyll\xE4 \x80"));
}

TEST(AnsiCase, UpperAndLowerFollowTheCodePage)
{
    const struct {
        const char16_t *in;
        const char16_t *upper;
        const char16_t *lower;
    } cases[] = {
        {u"abcXYZ", u"ABCXYZ", u"abcxyz"},
        {u"äöåé", u"ÄÖÅÉ", u"äöåé"},
        {u"ÄÖÅ", u"ÄÖÅ", u"äöå"},
        {u"šœžÿ", u"ŠŒŽŸ", u"šœžÿ"},
        {u"ß×÷µ", u"ß×÷µ", u"ß×÷µ"},
        {u"1-2 €", u"1-2 €", u"1-2 €"},
    };
    // ß, ×, ÷ and µ stay as they are both ways, while š, œ, ž and ÿ gain upper forms above Latin-1
    // that CP1252 still holds.
    for (const auto &c : cases) {
        const QString in = QString::fromUtf16(c.in);
        EXPECT_EQ(ansiUpperCase(in), QString::fromUtf16(c.upper)) << in.toStdString();
        EXPECT_EQ(ansiLowerCase(in), QString::fromUtf16(c.lower)) << in.toStdString();
    }
    EXPECT_TRUE(ansiSameText(u"Main.MovieName", u"main.moviename"));
    EXPECT_TRUE(ansiSameText(u"ÄÄNI", u"ääni"));
    EXPECT_FALSE(ansiSameText(u"abc", u"abd"));
}

#include "platform/text_lines.h"

TEST(TextLines, EndAtCrLfLoneCrOrLoneLf)
{
    const struct {
        const char16_t *in;
        QStringList out;
    } cases[] = {
        {u"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {u"a\r\n", {"a"}},
        {u"a\r\n\r\nb", {"a", "", "b"}},
        {u"\n\r", {"", ""}},
        {u"\r\r\n", {"", ""}},
        {u"", {}},
    };
    // CR followed by LF ends one line, not two; a final terminator adds no empty line, "\r\r\n"
    // gives two empty lines and an empty text gives an empty list.
    for (const auto &c : cases)
        EXPECT_EQ(splitTextLines(QString::fromUtf16(c.in)), c.out);
}
