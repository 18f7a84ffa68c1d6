/*
 * Table-driven checks of the text helpers: spacing duration strings, converting between hour and
 * minute forms, pulling out or removing a parenthesised part, and case-insensitive containment and
 * lowering. Each case pairs an input with its exact expected output, and the input is printed when
 * a check fails.
 */
#include "core/main_form_text.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char16_t *in;
    const char16_t *out;
};

// Converts a UTF-16 literal so that non-ASCII cases compare as QStrings.
QString s(const char16_t *t) { return QString::fromUtf16(t); }

} // namespace

TEST(TextHelpers, KestoValit)
{
    const Case cases[] = {
        {u"90min", u"90 min"}, {u"1h30min", u"1h 30min"}, {u"120min", u"120 min"}, {u"1000min", u"1000min"},
        {u"2h", u"2h"},        {u"90 min", u"90 min"},     {u"", u""},               {u"5m", u"5 m"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(kesto_valit(s(c.in)), s(c.out)) << s(c.in).toStdString();
}

TEST(TextHelpers, Tunnit2min)
{
    // Inputs the conversion does not take, such as "12h" or "abc", come back unchanged; "1H 5,9"
    // expects 65, so the ",9" part does not round the minutes up.
    const Case cases[] = {
        {u"1h 30min", u"90 min"}, {u"1h30", u"90 min"},   {u"2h", u"120 min"},  {u"1h 45", u"105 min"},
        {u"90 min", u"90 min"},   {u"12h", u"12h"},       {u"12h 5min", u"12h 5min"}, {u"", u""},
        {u"abc", u"abc"},         {u"1H 5,9", u"65 min"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tunnit2min(s(c.in)), s(c.out)) << s(c.in).toStdString();
}

TEST(TextHelpers, Min2tunnit)
{
    const Case cases[] = {
        {u"90 min", u"1h 30min"}, {u"120", u"2h"},           {u"45 min", u"45 min"}, {u"1h 30min", u"1h 30min"},
        {u"60 min", u"1h"},       {u"61", u"1h 1min"},        {u"59 min", u"59 min"}, {u"", u""},
        {u"1,5 min", u"1,5 min"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(min2tunnit(s(c.in)), s(c.out)) << s(c.in).toStdString();
}

TEST(TextHelpers, Parentheses)
{
    const Case inside[] = {{u"Title (1979)", u"1979"}, {u"Title", u""}, {u"A (b) (c)", u"c"}, {u"()", u""}};
    for (const Case &c : inside)
        EXPECT_EQ(sulkeissa_oleva(s(c.in)), s(c.out)) << s(c.in).toStdString();
    const Case removed[] = {{u"Title (1979)", u"Title"}, {u"Title", u"Title"}, {u"(x)", u""}, {u"", u""}, {u"A  (b)", u"A "}};
    for (const Case &c : removed)
        EXPECT_EQ(poista_sulkeet(s(c.in)), s(c.out)) << s(c.in).toStdString();
}

TEST(TextHelpers, SisaltaaAndPienetKirjaimet)
{
    // An empty needle never matches, even in empty text.
    EXPECT_FALSE(sisaltaa("", ""));
    EXPECT_FALSE(sisaltaa("", "text"));
    EXPECT_TRUE(sisaltaa("dvd", "My DVD"));
    EXPECT_TRUE(sisaltaa(s(u"ääni"), s(u"HIFI ÄÄNI")));
    EXPECT_FALSE(sisaltaa("vhs", "My DVD"));
    // Only some letters are lowered: Ä and Ö become ä and ö, while Å and É keep their case.
    EXPECT_EQ(pienet_kirjaimet(s(u"ÄÖÅ")), s(u"äöÅ"));
    EXPECT_EQ(pienet_kirjaimet(s(u"ABC Éx")), s(u"abc Éx"));
}
