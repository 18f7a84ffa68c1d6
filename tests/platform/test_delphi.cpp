/*
 * Tests the Delphi-style helpers: banker's rounding, strict and leading-number integer parsing
 * with $, 0x and x hex prefixes, a clamping 1-based substring, comma-text splitting and joining
 * with quotes, and short dates with four-digit years. Each test runs a table of inputs and
 * expected results in one loop and streams the input when a check fails.
 */
#include "platform/delphi.h"

#include <gtest/gtest.h>

using namespace qlt;

TEST(Delphi, BankersRounding)
{
    const struct {
        double in;
        qint64 out;
    } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {99.5, 100}};
    // Exact halves go to the even neighbour, so 2.5 and -2.5 give 2 and -2 while 3.5 gives 4;
    // 2.5001 is off the half and gives 3.
    for (const auto &c : cases)
        EXPECT_EQ(bankersRound(c.in), c.out) << c.in;
}

TEST(Delphi, StrictIntegerParsing)
{
    const struct {
        const char16_t *in;
        std::optional<int> out;
    } cases[] = {
        {u"42", 42},         {u"  42", 42},      {u"-7", -7},         {u"+7", 7},
        {u"$1F", 31},        {u"0x1f", 31},      {u"x10", 16},        {u"-$10", -16},
        {u"", std::nullopt}, {u"42 ", std::nullopt}, {u"4a", std::nullopt}, {u"abc", std::nullopt},
        {u"2147483647", 2147483647}, {u"-2147483648", -2147483647 - 1}, {u"2147483648", std::nullopt},
        {u"$FFFFFFFF", -1},  {u"-", std::nullopt},
    };
    // Leading spaces pass but a trailing one fails; decimal input must fit a 32-bit int, so
    // 2147483648 is refused, while $FFFFFFFF gives -1, its 32 bits taken as they are.
    for (const auto &c : cases)
        EXPECT_EQ(parseInt(QString::fromUtf16(c.in)), c.out) << QString::fromUtf16(c.in).toStdString();
    // The fallback is returned only when parsing fails.
    EXPECT_EQ(strToIntDef(u"abc", 14), 14);
    EXPECT_EQ(strToIntDef(u"3", 14), 3);
}

TEST(Delphi, LeadingValue)
{
    const struct {
        const char16_t *in;
        int out;
    } cases[] = {
        {u"90 min", 90}, {u"1h 30min", 1}, {u"  12x", 12}, {u"-5abc", -5}, {u"abc", 0},
        {u"", 0},        {u"$ff zz", 255}, {u"7b", 7},     {u"x1g", 1},     {u"0x", 0},
    };
    // The number at the start is read up to the first character that doesn't fit, and 0 results
    // when there is none: "7b" gives 7 because b is no decimal digit without a hex prefix, "$ff
    // zz" gives 255 and "0x" gives 0.
    for (const auto &c : cases)
        EXPECT_EQ(leadingValue(QString::fromUtf16(c.in)), c.out) << QString::fromUtf16(c.in).toStdString();
}

TEST(Delphi, CopyClamps)
{
    // Positions are 1-based, so start 2 and count 3 take bcd; a start below 1 acts as 1, a count
    // past the end is cut, and a start past the end or a negative count gives an empty string.
    EXPECT_EQ(copy(u"abcdef", 2, 3), QString("bcd"));
    EXPECT_EQ(copy(u"abcdef", 5, 100), QString("ef"));
    EXPECT_EQ(copy(u"abcdef", 0, 2), QString("ab"));
    EXPECT_EQ(copy(u"abcdef", 7, 2), QString());
    EXPECT_EQ(copy(u"abcdef", 2, -1), QString());
}

TEST(Delphi, CommaTextSplit)
{
    const struct {
        const char16_t *in;
        QStringList out;
    } cases[] = {
        {u"a,b,c", {"a", "b", "c"}},
        {u"a b", {"a", "b"}},
        {u"  a , b ", {"a", "b"}},
        {u"a,,b", {"a", "", "b"}},
        {u"a,", {"a"}},
        {u"\"a b, c\",d", {"a b, c", "d"}},
        {u"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {u"\"\"", {""}},
        {u"", {}},
        {u"\"#LENTTO# Matti,1.2.2003\",\"#RETURNED#,3.4.2003\"", {"#LENTTO# Matti,1.2.2003", "#RETURNED#,3.4.2003"}},
    };
    // Commas and spaces both separate outside quotes; spaces around an item are dropped, an empty
    // item between commas is kept but a trailing comma adds none, and a doubled quote inside
    // quotes stands for one quote.
    for (const auto &c : cases)
        EXPECT_EQ(commaTextSplit(QString::fromUtf16(c.in)), c.out) << QString::fromUtf16(c.in).toStdString();
}

TEST(Delphi, CommaTextEndsAtANul)
{
    const struct {
        QString in;
        QStringList out;
    } cases[] = {
        {QString::fromUtf16(u"a,b\0c,d", 7), {"a", "b"}},
        {QString(1, QChar(0)), {}},
        {QString::fromUtf16(u"\"x\0y\",z", 7), {"x"}},
        {QString::fromUtf16(u"a \0", 3), {"a"}},
    };
    // A NUL ends the text even inside quotes, and the open item is kept up to it.
    for (const auto &c : cases)
        EXPECT_EQ(commaTextSplit(c.in), c.out) << c.in.size();
}

// A list takes the room of its items and no more, whatever the text looks
// like: a loan history of tens of thousands of entries is held once.
TEST(Delphi, CommaTextSplitHoldsNoRoomBeyondItsItems)
{
    const QString kentat[] = {QString(43699, u','), QString(40000, u' '), u'"' + QString(60000, u',') + u'"',
                              QStringLiteral("\"a\"\"b\",c d,,\"\"").repeated(5000)};
    // Capacity must equal size, so the list keeps no spare room; the inputs are 43699 commas,
    // 40000 spaces, one quoted run of 60000 commas, and a mixed pattern repeated 5000 times.
    for (const QString &teksti : kentat) {
        const QStringList l = commaTextSplit(teksti);
        EXPECT_EQ(l.capacity(), l.size()) << teksti.left(20).toStdString();
    }
    // Each comma closes one empty item and the trailing one adds none, so 43699 commas give 43699
    // items.
    EXPECT_EQ(commaTextSplit(kentat[0]).size(), 43699);
    EXPECT_EQ(commaTextSplit(kentat[2]), QStringList{QString(60000, u',')});
}

TEST(Delphi, CommaTextJoinRoundTrips)
{
    const QStringList lists[] = {
        {"a", "b"},
        {"#LENTTO# Matti Meik\u00e4l\u00e4inen,1.2.2003", "#RETURNED#,3.4.2003"},
        {"with \"quote\"", "x"},
        {""},
        {"a", "", "b"},
        {"tab\there"},
    };
    // Joining then splitting gives the list back, with empty items and items holding commas,
    // quotes, spaces or tabs.
    for (const QStringList &l : lists)
        EXPECT_EQ(commaTextSplit(commaTextJoin(l)), l) << commaTextJoin(l).toStdString();
    EXPECT_EQ(commaTextJoin({}), QString());
    // An empty item is written as two quotes so the split keeps it; an item with a space is quoted
    // and a plain one is not.
    EXPECT_EQ(commaTextJoin({""}), QString("\"\""));
    EXPECT_EQ(commaTextJoin({"a b", "c"}), QString("\"a b\",c"));
}

TEST(Delphi, ShortDatesUseFourDigitYears)
{
    const QDate d(2003, 2, 1);
    const QString text = formatShortDate(d);
    EXPECT_TRUE(text.contains("2003")) << text.toStdString();
    // The formatted day must parse back to the same date, and text that is no date gives an
    // invalid QDate.
    EXPECT_EQ(parseShortDate(text), d);
    EXPECT_FALSE(parseShortDate(u"not a date").isValid());
    // A period is the decimal mark and a zero fraction is dropped.
    EXPECT_EQ(floatToStr(1.38), QString("1.38"));
    EXPECT_EQ(floatToStr(2.0), QString("2"));
}
