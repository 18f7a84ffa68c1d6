/*
 * Tests the HTML list writer. generate_html repeats a template's loop block once per card, expands
 * field and label placeholders and escapes values, and it replaces the output file only when it
 * succeeds. Each test fills the card list through fixture helpers, writes a template under the
 * test home, runs generate_html and compares the bytes written. Two parameterised suites cover the
 * template rules and the broken templates. The other tests cover the tag search limits, template
 * name checks, I/O errors, escaping, the IMDb link and the permissions of the written file.
 */
#include "html_lista_fixture.h"

#include "internet/tallenna_html_lista.h"
#include "platform/io_error.h"

#include <QDir>
#include <QFileInfo>

using qlt::test::HtmlListTest;
using qlt::test::lue_tiedosto;
using qlt::test::kirjoita_tiedosto;
using qlt::test::lisaa_html_kortti;

namespace {

// Resolves a name inside the test home, so each template and output file of these tests lands
// there.
QString koti(const QString &name)
{
    return qlt::test::homeFile(name);
}

// Cases are written with plain \n. This turns each one into CR LF and encodes the text with
// toCp1252, so template bytes and expected bytes have the same form as the writer's input and
// output.
QByteArray crlf(QString text)
{
    text.replace(u'\n', QStringLiteral("\r\n"));
    return qlt::toCp1252(text);
}

// Two plain cards: the block must come out once for each, in list order.
void kaksi_korttia()
{
    // Starts from an emptied list, so these two cards are the only rows written.
    tyhjenna_lista();
    // Traced from the expectations below: the first card has 7 in the IMDb rating slot and no own
    // rating, and the second card has own rating 5 and no IMDb rating. EmptyRatingCellsShowADash
    // depends on this split.
    lisaa_html_kortti({"7", "Nimi", "Orig", "2000", "FI", "Draama", "90 min", "DVD", "", "7", ""});
    lisaa_html_kortti({"8", "Toinen", "", "1990", "SE", "", "", "VHS", "5", "", ""});
}

} // namespace

TEST_F(HtmlListTest, DefaultTemplateGivesTheGoldenFileByteForByte)
{
    qlt::test::golden_kokoelma();
    const QString out = koti("golden_out.html");
    Ttallenna_html_lista_form::generate_html(sivupohjan_polku("default.html"), out);
    const QByteArray golden = lue_tiedosto(QStringLiteral(QLT_FIXTURE_DIR "/html/default_golden.html"));
    // Stops the test if the fixture reads back empty, so an empty output can never match it.
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(lue_tiedosto(out), golden);
}

// The name becomes the test's name through the lambda given to INSTANTIATE_TEST_SUITE_P.
struct TemplateCase {
    const char *name;
    const char *template_text; // lines end in \n; written with CR LF
    const char *expected;      // likewise
};

class TemplateRules : public HtmlListTest, public ::testing::WithParamInterface<TemplateCase> {};

TEST_P(TemplateRules, WritesTheListAsTheTemplateSays)
{
    kaksi_korttia();
    const TemplateCase &c = GetParam();
    const QString tpl = koti("rule.tpl");
    kirjoita_tiedosto(tpl, crlf(QString::fromUtf8(c.template_text)));
    const QString out = koti("rule_out.html");
    Ttallenna_html_lista_form::generate_html(tpl, out);
    // Both sides are decoded as Latin-1, one character per byte, so any byte difference shows up
    // in the comparison.
    EXPECT_EQ(QString::fromLatin1(lue_tiedosto(out)), QString::fromLatin1(crlf(QString::fromUtf8(c.expected))));
}

// Traced rules: the begin tag is found in any case anywhere in a line, and its line is written as
// it is. The end tag line is dropped, and so is a second begin tag inside the block. Blank ratings
// give "-" only where the placeholder fills a cell alone, while "x %rating%" gives "x /10". Labels
// such as %year.FieldName% expand only outside the block, and card fields only inside it. Unknown
// or unclosed placeholders stay, and %%year%% gives %2000%. A last line with no break gets CR LF.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateRules,
    ::testing::Values(
        TemplateCase{"TagsInTheFirstLinesWriteOnlyTheTagLineAndFooter",
                     "<!-- #BEGIN LOOP -->\n<!-- #END LOOP -->\n<p>%year.FieldName%</p>\n",
                     "<!-- #BEGIN LOOP -->\n<p>Year</p>\n"},
        TemplateCase{"TagsInAnyCaseAnywhereInALine",
                     "<ul>\na <!--#Begin Loop--> b\n<li>%COUNTRY% %Year% %MovieName%</li>\nx #end LOOP y\n</ul>",
                     "<ul>\na <!--#Begin Loop--> b\n<li>FI 2000 Nimi</li>\n<li>SE 1990 Toinen</li>\n</ul>\n"},
        TemplateCase{"EmptyRatingCellsShowADash",
                     "#BEGIN LOOP\n<td>%rating%</td><td class=\"r\">%imdbrating%</td><td>x %rating%</td>\n#END LOOP\n",
                     "#BEGIN LOOP\n<td>-</td><td class=\"r\">7/10</td><td>x /10</td>\n"
                     "<td>5/10</td><td class=\"r\">-</td><td>x 5/10</td>\n"},
        TemplateCase{"NameWithoutImdbCodeIsPlain", "#BEGIN LOOP\n%movienamewithimdburl%|%idnumber%\n#END LOOP\n",
                     "#BEGIN LOOP\nNimi|7\nToinen|8\n"},
        TemplateCase{"LabelsOnlyOutsideTheBlockAndCardFieldsOnlyInside",
                     "%year.FieldName% %year%\n#BEGIN LOOP\n%year.FieldName%|%year%\n#END LOOP\n%year% "
                     "%IDNUMBER.fieldname% %Country.FieldName%\n",
                     "Year %year%\n#BEGIN LOOP\n%year.FieldName%|2000\n%year.FieldName%|1990\n%year% ID: Country\n"},
        TemplateCase{"ASecondBeginTagInTheBlockIsDropped", "#BEGIN LOOP\n%year%\n<!-- #BEGIN LOOP -->\n#END LOOP\nend\n",
                     "#BEGIN LOOP\n2000\n1990\nend\n"},
        TemplateCase{"UnknownAndHalfPlaceholdersStay", "#BEGIN LOOP\n100% %yea% %%year%% %year\n#END LOOP\n",
                     "#BEGIN LOOP\n100% %yea% %2000% %year\n100% %yea% %1990% %year\n"},
        TemplateCase{"TheLastLineWithoutALineBreakIsALine", "#BEGIN LOOP\n#END LOOP\nlast",
                     "#BEGIN LOOP\nlast\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// No cards are added, so only the dummy card is in the list and it writes no row. The head, the
// begin tag line and the foot remain, while the block and the end tag line are dropped.
TEST_F(HtmlListTest, OnlyTheDummyCardWritesNoRows)
{
    const QString tpl = koti("empty.tpl");
    kirjoita_tiedosto(tpl, "head\r\n#BEGIN LOOP\r\n<tr>%moviename%</tr>\r\n#END LOOP\r\nfoot\r\n");
    const QString out = koti("empty_out.html");
    Ttallenna_html_lista_form::generate_html(tpl, out);
    EXPECT_EQ(lue_tiedosto(out), QByteArray("head\r\n#BEGIN LOOP\r\nfoot\r\n"));
}

struct BrokenCase {
    const char *name;
    // Kept as raw bytes because some cases are built with rivit and contain no text conversion.
    QByteArray template_bytes;
};

class BrokenTemplates : public HtmlListTest, public ::testing::WithParamInterface<BrokenCase> {};

// A template error leaves an existing list whole and nothing beside it.
TEST_P(BrokenTemplates, RaiseTheTemplateErrorAndKeepTheOldList)
{
    // The old list sits alone in its own folder. After the error, that folder must still hold
    // exactly list.html, hidden files included, so no half-written file is left beside it.
    kaksi_korttia();
    const QString tpl = koti("broken.tpl");
    kirjoita_tiedosto(tpl, GetParam().template_bytes);
    QDir().mkpath(koti("out"));
    const QString out = koti("out/list.html");
    kirjoita_tiedosto(out, "old list");
    try {
        Ttallenna_html_lista_form::generate_html(tpl, out);
        // Reached only if generate_html returned without throwing.
        FAIL() << "no error";
    } catch (const TSivupohjaVirhe &e) {
        EXPECT_STREQ(e.what(), "Error in template! #BEGIN LOOP or #END LOOP is missing?");
    }
    EXPECT_EQ(lue_tiedosto(out), QByteArray("old list"));
    EXPECT_EQ(QDir(koti("out")).entryList(QDir::Files | QDir::Hidden), QStringList{"list.html"});
}

namespace {
// Returns n copies of line, each ending in CR LF. For n of 0 the result is empty.
QByteArray rivit(int n, const char *line)
{
    QByteArray r;
    for (int i = 0; i < n; ++i)
        r += QByteArray(line) + "\r\n";
    return r;
}
} // namespace

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenTemplates,
    ::testing::Values(BrokenCase{"NoEndTag", "head\r\n<!-- #BEGIN LOOP -->\r\n<tr>%moviename%</tr>\r\nfoot\r\n"},
                      BrokenCase{"NoBeginTag", "head\r\n<tr>%moviename%</tr>\r\n<!-- #END LOOP -->\r\n"},
                      BrokenCase{"EmptyTemplate", ""},
                      BrokenCase{"BeginTagOnLine1001", rivit(1000, "x") + "#BEGIN LOOP\r\n#END LOOP\r\n"},
                      BrokenCase{"EndTagOnTheThousandAndFirstLineAfterTheBegin",
                                 "#BEGIN LOOP\r\n" + rivit(1000, "row") + "#END LOOP\r\n"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(HtmlListTest, TagsOnTheLastLinesWithinTheLimitsAreFound)
{
    kaksi_korttia();
    const QString tpl = koti("limits.tpl");
    kirjoita_tiedosto(tpl, rivit(999, "h") + "#BEGIN LOOP\r\n" + rivit(999, "%year%") + "#END LOOP\r\n");
    const QString out = koti("limits_out.html");
    Ttallenna_html_lista_form::generate_html(tpl, out);
    const QByteArray written = lue_tiedosto(out);
    EXPECT_EQ(written, rivit(999, "h") + "#BEGIN LOOP\r\n" + rivit(999, "2000") + rivit(999, "1990"));
}

TEST_F(HtmlListTest, TemplateNamesMustBeBareFileNames)
{
    // Any empty name, dot-dot, forward or backward slash, or absolute path throws IoError. A bare
    // name keeps its spaces and case and resolves into data/templates.
    for (const char *bad : {"", "../default.html", "..", "sub/default.html", "sub\\default.html", "/etc/passwd"})
        EXPECT_THROW(sivupohjan_polku(QString::fromUtf8(bad)), qlt::IoError) << bad;
    EXPECT_EQ(sivupohjan_polku("my list.HTML"), koti("data/templates/my list.HTML"));
}

TEST_F(HtmlListTest, MissingTemplateOrUnwritableOutputIsAnIoErrorAndKeepsTheOldList)
{
    kaksi_korttia();
    const QString out = koti("kept.html");
    kirjoita_tiedosto(out, "old");
    // A missing template throws before the old output is touched. An output inside missing folders
    // throws too.
    EXPECT_THROW(Ttallenna_html_lista_form::generate_html(koti("data/templates/none.html"), out), qlt::IoError);
    EXPECT_EQ(lue_tiedosto(out), QByteArray("old"));
    EXPECT_THROW(Ttallenna_html_lista_form::generate_html(sivupohjan_polku("default.html"), koti("no/such/dir/x.html")),
                 qlt::IoError);
}

TEST_F(HtmlListTest, EscapingKeepsMarkupOutAndUnencodableCharactersAsReferences)
{
    EXPECT_EQ(html_turvallinen(u"a&b<c>d\"e'f"), QStringLiteral("a&amp;b&lt;c&gt;d&quot;e&#39;f"));
    // é, € and Š come through unchanged, while the others become decimal references of their whole
    // code point: ω is U+03C9 = 969, and the emoji is U+1F600 = 128512, not two surrogate halves.
    EXPECT_EQ(html_turvallinen(QStringLiteral("é€Š ω 😀")), QStringLiteral("é€Š &#969; &#128512;"));
    // Labels from the language file are escaped too.
    const QString lang = koti("hostile.lang");
    kirjoita_tiedosto(lang, "Main.Year=<b>Year & \"when\"</b>\r\n");
    kieli.nollaa();
    // The hostile file is loaded first and English.lang after it. The expected label shows that
    // the key loaded first is the one kept.
    kieli.lataa(lang);
    kieli.lataa(qlt::homePath(QStringLiteral("data/lang/English.lang")));
    EXPECT_EQ(laajenna_otsikot("<th>%YEAR.fieldname%</th>"), QStringLiteral("<th>&lt;b&gt;Year &amp; &quot;when&quot;&lt;/b&gt;</th>"));
}

// A value cannot leave an attribute in single quotes of a template.
TEST_F(HtmlListTest, AValueStaysInsideASingleQuotedAttribute)
{
    // A lone card whose name and cast hold single quotes. Both come out as &#39;, so the title
    // attribute ends only at its own quote.
    auto k = std::make_unique<TKortti>();
    k->nimi = QStringLiteral("It's");
    k->paanayttelijat = QStringLiteral("' onmouseover='alert(3)");
    korttilista.add(std::move(k));
    const QString tpl = koti("quotes.tpl");
    kirjoita_tiedosto(tpl, "<!-- #BEGIN LOOP -->\r\n<td title='%cast%'>%moviename%</td>\r\n<!-- #END LOOP -->\r\n");
    const QString out = koti("quotes_out.html");
    Ttallenna_html_lista_form::generate_html(tpl, out);
    EXPECT_EQ(lue_tiedosto(out), QByteArray("<!-- #BEGIN LOOP -->\r\n"
                                            "<td title='&#39; onmouseover=&#39;alert(3)'>It&#39;s</td>\r\n"));
}

TEST_F(HtmlListTest, ImdbAnchorIsBuiltExactly)
{
    TKortti k;
    k.nimi = QStringLiteral("Alien");
    k.imdb_koodi = QStringLiteral("0078748");
    EXPECT_EQ(laajenna_kortti("<td>%MovieNameWithImdbUrl%</td>", k),
              QStringLiteral(R"(<td><a class="ImdbUrl" href="http://www.imdb.com/Title?0078748">Alien</a></td>)"));
    k.imdb_koodi = QStringLiteral("\"><script>");
    EXPECT_EQ(laajenna_kortti("%movienamewithimdburl%", k),
              QStringLiteral(R"(<a class="ImdbUrl" href="http://www.imdb.com/Title?%22%3E%3Cscript%3E">Alien</a>)"));
    // The host is the IMDb look-up's setting.
    asetukset_form().asetukset.imdb_us_palvelin = QStringLiteral("imdb.example:8080");
    k.imdb_koodi = QStringLiteral("tt0078748");
    EXPECT_EQ(laajenna_kortti("%movienamewithimdburl%", k),
              QStringLiteral(R"(<a class="ImdbUrl" href="http://imdb.example:8080/Title?tt0078748">Alien</a>)"));
}

TEST_F(HtmlListTest, ReplacedListKeepsItsPermissionsAndANewOneGetsTheUsualOnes)
{
    kaksi_korttia();
    const QString kept = koti("private.html");
    kirjoita_tiedosto(kept, "old");
    // An owner-only list must keep those permissions after being replaced. A list that did not
    // exist before must get at least owner read and write plus group and other read.
    QFile::setPermissions(kept, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    Ttallenna_html_lista_form::generate_html(sivupohjan_polku("default.html"), kept);
    EXPECT_EQ(QFileInfo(kept).permissions() & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_NE(lue_tiedosto(kept), QByteArray("old"));
    const QString fresh = koti("fresh.html");
    QFile::remove(fresh);
    Ttallenna_html_lista_form::generate_html(sivupohjan_polku("default.html"), fresh);
    EXPECT_TRUE(QFileInfo(fresh).permissions().testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                        QFileDevice::ReadGroup | QFileDevice::ReadOther));
}
