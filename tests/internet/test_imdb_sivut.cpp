// Readers of the movie site's pages and of the version file, on our fixture
// pages and on small pages made in the tests.
#include "internet/imdb_sivut.h"
#include "platform/cp1252.h"
#include "support/resource_limits.h"

#include <QFile>
#include <gtest/gtest.h>
#include <stop_token>

using namespace imdb;

namespace {

// Opens a file from the imdb folder under the directory the build passes in as QLT_FIXTURE_DIR. A
// file that fails to open is reported as a failure with its name, and the empty result of readAll
// is still returned, so the calling test goes on and fails on its own checks.
QByteArray fixture(const char *name)
{
    QFile f(QStringLiteral(QLT_FIXTURE_DIR "/imdb/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// These are the heading markers the result reader writes as rows in place of section headings. The
// expected lists below begin each group with "-MP-", "-M-" or "-TV-", so these three values must
// stay in step with them.
const TOtsikot otsikot{QStringLiteral("-MP-"), QStringLiteral("-M-"), QStringLiteral("-TV-")};

// Splits the page into lines and checks that it is taken for a search page. Because the check is
// an EXPECT, cleaning and reading still go on when the marker is missing.
THakutulokset lue_haku(const QByteArray &page)
{
    const QStringList lines = sivun_rivit(page);
    EXPECT_TRUE(on_hakusivu(lines));
    return lue_hakutulokset(siivoa_hakutulokset(lines), otsikot);
}

// By default alternate titles are on, their language is Finland and genres stay untranslated. The
// second cover host carries a port, so host checks are tried both with and without one.
TImdbAsetukset asetukset(bool akas = true, const QString &lang = QStringLiteral("Finland"), bool translate = false)
{
    TImdbAsetukset a;
    a.use_akas = akas;
    a.akas_lang = lang;
    a.translate_genres = translate;
    a.imdb_palvelimet = {QStringLiteral("us.example.test"), QStringLiteral("akas.example.test")};
    a.kansikuvapalvelimet = {QStringLiteral("posters.example.test"), QStringLiteral("images.example.test:8080")};
    return a;
}

// The fixture holds placeholders for its hosts. Swapping in the second server and the first cover
// host makes the cover link on the page match the cover list that asetukset gives.
QByteArray alien_page()
{
    QByteArray page = fixture("alien.html");
    page.replace("@HOST@", "akas.example.test").replace("@COVERHOST@", "posters.example.test");
    return page;
}

// A search page with `titles` result lines under the movies heading.
QByteArray search_page(int titles)
{
    // The title line and the movies anchor are what the search-page check and the cleaner look
    // for. Result i gets the code 1000000 + i, so i = 598 gets 1000598.
    QByteArray p = "<TITLE>IMDb title search</TITLE>\n<H2><A NAME=\"mov\">Movies</A></H2>\n";
    for (int i = 0; i < titles; ++i)
        p += QStringLiteral("<LI><A HREF=\"/Title?%1\">Movie %2</A> (2000)</LI>\n").arg(1000000 + i).arg(i).toLatin1();
    return p + "</td>\n";
}

TEST(ImdbSearchPage, FixtureGivesHeadingsTitlesCodesAndAkasAlikeWithLfAndCrLf)
{
    const QByteArray lf = fixture("search.html");
    // korjaa_rivinvaihdot turns each bare LF into CR LF. The ASSERT_NE proves the fixture really
    // had bare LFs, so the two passes of the loop read different line ends.
    QByteArray crlf = korjaa_rivinvaihdot(lf);
    ASSERT_NE(lf, crlf);
    for (const QByteArray &page : {lf, crlf}) {
        const THakutulokset t = lue_haku(page);
        // Headings take rows of their own, so codes and alternate titles are indexed by row rather
        // than by title.
        EXPECT_EQ(t.rivit, (QStringList{"-MP-", "Alien", QString::fromUtf8("Alien³"), "-M-", "Aliens", "The Name of the Alien", "-TV-",
                                        "Alien Nation: Dark Horizon", "Alien Trilogy"}));
        // Row 1 is the first title after the first heading, and that is where the selection lands.
        EXPECT_EQ(t.valinta, 1);
        EXPECT_FALSE(t.liikaa);
        EXPECT_TRUE(t.viestit.empty());
        const QStringList koodit{"", "0078748", "0103644", "", "0090605", "0093640", "", "0200001", "0200002"};
        for (int i = 0; i < koodit.size(); ++i)
            EXPECT_EQ(t.koodit[size_t(i)], koodit[i]) << i;
        // The code list reaches past the nine rows, and an entry past the last row stays empty.
        EXPECT_EQ(t.koodit[9], QString());
        EXPECT_EQ(t.akat[1], QString::fromUtf8("Alien - le huitième passager"));
        // The "(VG)" line is not listed; its alternate title goes to the item before it.
        EXPECT_EQ(t.akat[5], QStringLiteral("Alien 4"));
        // An item with no alternate title of its own gets an empty QString.
        EXPECT_EQ(t.akat[4], QString());
    }
}

// Rows include the heading. With 599 titles there are 600 rows, which are read plainly. With 600
// titles there are 601 rows, which sets liikaa, drops the selection and adds one message.
TEST(ImdbSearchPage, SixHundredItemsAreListedAndSixHundredAndOneStop)
{
    const struct {
        int titles;
        bool liikaa;
    } cases[] = {{599, false}, {600, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.titles);
        const THakutulokset t = lue_haku(search_page(c.titles));
        // Even when liikaa is set, every row is kept, which is the titles plus one heading.
        EXPECT_EQ(t.rivit.size(), c.titles + 1);
        EXPECT_EQ(t.liikaa, c.liikaa);
        EXPECT_EQ(t.valinta, c.liikaa ? -1 : 1);
        EXPECT_EQ(t.viestit.size(), c.liikaa ? 1u : 0u);
        if (c.liikaa) {
            // The message is compared as a whole, so its flag, its key and its empty second text
            // must all match.
            EXPECT_EQ(t.viestit[0], (TViesti{true, QStringLiteral("Imdb.MSG.TooManyHits"), QString()}));
        }
        // Row 599 holds title i = 598, because row 0 is the heading, so its code is 1000000 + 598.
        EXPECT_EQ(t.koodit[599], QStringLiteral("1000598"));
    }
}

TEST(ImdbSearchPage, EdgesOfTheResultReader)
{
    // A heading alone is too few: the list is emptied.
    EXPECT_TRUE(lue_haku(search_page(0)).rivit.isEmpty());
    // Only "Video Games" in exact case ends the reading; the last line still counts.
    const QStringList lines{"-", "Movies", "<A HREF=\"/Title?0000001\">One</A>", "video games",
                            "<A HREF=\"/Title?0000002\">Two</A>", "Video Games", "<A HREF=\"/Title?0000003\">Three</A>",
                            "<A HREF=\"/Title?0000004\">Four</A>"};
    // The raw lines go straight to the reader, without the cleaner. The "-" line gives nothing,
    // "Movies" opens a "-M-" group, and lower-case "video games" is read past. Exact "Video Games"
    // stops the reading, so "Three" is lost, yet the page's final line "Four" is still added.
    const THakutulokset t = lue_hakutulokset(lines, otsikot);
    EXPECT_EQ(t.rivit, (QStringList{"-M-", "One", "Two", "Four"}));
    // A result line without a closing tag gives an empty item and a message.
    const THakutulokset bad = lue_hakutulokset({"Movies", "<A HREF=\"/Title?0000001\">Unclosed"}, otsikot);
    // The unclosed anchor leaves an empty row after the heading and no selection, and it records
    // the failure of eroita_nimi.
    EXPECT_EQ(bad.rivit, (QStringList{"-M-", ""}));
    EXPECT_EQ(bad.valinta, -1);
    ASSERT_EQ(bad.viestit.size(), 1u);
    EXPECT_EQ(bad.viestit[0].teksti, QStringLiteral("IMDB, eroita_nimi, FAILED"));
    // Not a search page: no marker.
    EXPECT_FALSE(on_hakusivu(sivun_rivit(alien_page())));
}

TEST(ImdbSearchWord, DigitsGoBlanksBecomePlusAndTheRestIsEncoded)
{
    const struct {
        const char *sana;
        const char *osoitteessa;
    } cases[] = {
        {"Alien 3", "Alien+"},
        {"2001: A Space Odyssey", "00:+A+Space+Odyssey"},
        {"Tom & Jerry", "Tom+%26+Jerry"},
        {"#9 a/b?c=d", "%23+a%2Fb%3Fc%3Dd"},
        {"Amélie", "Am%E9lie"},
        {"€uro", "%80uro"},
        {"", ""},
    };
    // Digits 1 to 9 are dropped while 0 stays, so "2001" becomes "00" and "Alien 3" ends in "+".
    // Blanks become "+" and the colon stays as it is. Other signs are percent-encoded from their
    // cp1252 byte, so "&" gives %26, é gives %E9 and € gives %80.
    for (const auto &c : cases)
        EXPECT_EQ(hakusana_osoitteeseen(QString::fromUtf8(c.sana)), QByteArray(c.osoitteessa)) << c.sana;
}

TEST(ImdbTitlePage, FixtureGivesEveryField)
{
    // Genres are translated here, and every field of the fixture must come out.
    const TElokuvanTiedot t = lue_elokuvan_tiedot(sivun_rivit(alien_page()), asetukset(true, "Finland", true), QString());
    EXPECT_EQ(t.nimi, QStringLiteral("Alien - kahdeksas matkustaja"));
    EXPECT_EQ(t.alkup_nimi, QStringLiteral("Alien"));
    EXPECT_EQ(t.vuosi, QStringLiteral("1979"));
    EXPECT_EQ(t.ohjaaja, QStringLiteral("Ridley Scott"));
    EXPECT_EQ(t.kasikirjoitus, QStringLiteral("Dan O'Bannon, Ronald Shusett"));
    EXPECT_EQ(t.luokitus, QStringLiteral("Kauhu/Sci-Fi"));
    // The whole-number rating rounds halves to even: 8.5 gives 8, and further below 7.5 gives 8
    // and 6.5 gives 6.
    EXPECT_EQ(t.arvosana, QStringLiteral("8"));
    EXPECT_EQ(t.imdb_arvosana, QStringLiteral("8.5"));
    EXPECT_EQ(t.tagline, QStringLiteral("In space no one can hear you scream."));
    EXPECT_EQ(t.juoni, QStringLiteral("A mining ship picks up a distress call."));
    EXPECT_EQ(t.paanayttelijat,
              QStringLiteral("Tom Skerritt, Sigourney Weaver, Veronica Cartwright, Harry Dean Stanton, John Hurt, Ian Holm"));
    EXPECT_EQ(t.maa, QStringLiteral("UK/USA"));
    EXPECT_EQ(t.vari, QString::fromUtf8("Kyllä"));
    // The page's sound tracks come first, then the dashed separator and the three fixed entries.
    EXPECT_EQ(t.aaniraidat, (QStringList{"Dolby Digital 5.1", "DTS", "--------------", "Dolby Surround", "Hifi-Stereo", "Mono"}));
    EXPECT_EQ(t.kestot, (QStringList{"117 min", "Finland:114 min"}));
    EXPECT_EQ(t.haettu_koodi, QStringLiteral("0078748"));
    // The cover address is built on the cover host put in by alien_page.
    EXPECT_EQ(t.kansi_url, QStringLiteral("http://posters.example.test/covers/alien.jpg"));
    EXPECT_TRUE(t.viestit.empty());
    // Untranslated genres, and the same page with CR LF line ends.
    const TElokuvanTiedot u = lue_elokuvan_tiedot(sivun_rivit(korjaa_rivinvaihdot(alien_page())), asetukset(), QString());
    EXPECT_EQ(u.luokitus, QStringLiteral("Horror/Sci-Fi"));
    EXPECT_EQ(u.paanayttelijat, t.paanayttelijat);
}

TEST(ImdbTitlePage, MissingMarkersLeaveEveryFieldAlone)
{
    for (const QByteArray &page : {QByteArray(), QByteArray("<html>Server error</html>\n"), QByteArray("\n\n\n")}) {
        const TElokuvanTiedot t = lue_elokuvan_tiedot(sivun_rivit(page), asetukset(), QString());
        // These fields are std::optional, so the chain of || checks that every one of them stayed
        // unset.
        EXPECT_FALSE(t.nimi || t.alkup_nimi || t.vuosi || t.ohjaaja || t.kasikirjoitus || t.luokitus || t.paanayttelijat ||
                     t.maa || t.vari || t.juoni || t.arvosana || t.imdb_arvosana);
        // With no markers, the list fields keep their default contents.
        EXPECT_EQ(t.aaniraidat, oletus_aaniraidat());
        EXPECT_EQ(t.kestot, oletus_kestot());
        EXPECT_TRUE(t.haettu_koodi.isEmpty());
        EXPECT_TRUE(t.kansi_url.isEmpty());
    }
}

TEST(ImdbTitlePage, AlternateTitleByLanguageThenUsaThenEnglish)
{
    const QString aka = QStringLiteral("Also Known As:");
    const struct {
        const char *line;
        bool akas;
        std::optional<QString> nimi;
    } cases[] = {
        {"<BR>Flykten (1999) (Sweden)<BR>Escape (1999) (USA)<BR>", true, QStringLiteral("Flykten")},
        {"<BR>Pako (1999) (Finland)<BR>Escape (1999) (USA)<BR>", true, QStringLiteral("Escape")},
        {"<BR>Pako (1999) (Finland)<BR>The Escape (1999) [en]<BR>", true, QStringLiteral("The Escape")},
        {"<BR>Pako (1999) (Finland)<BR>", true, std::nullopt},
        {"Escape (1999) (USA)", true, QStringLiteral("Escape")}, // no ">" before the key
        {"<BR>Flykten (1999) (Sweden)<BR>", false, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        // Each case is the "Also Known As:" marker line followed by one line, read with Sweden as
        // the language. The Sweden key wins first, then "(USA)", then "[en]". Otherwise, or with
        // akas off, the name stays unset.
        const TElokuvanTiedot t = lue_elokuvan_tiedot({aka, QString::fromLatin1(c.line)}, asetukset(c.akas, "Sweden"), QString());
        EXPECT_EQ(t.nimi, c.nimi);
    }
    // The name is cut from between the "<BR>" before it and the year that follows.
    EXPECT_EQ(eroita_aka_nimi(QStringLiteral("...<BR>Blade Runner (1982) (Finland)<BR>..."), QStringLiteral("(Finland)"), true),
              QStringLiteral("Blade Runner"));
}

TEST(ImdbTitlePage, TitleYearRatingWritersAndRuntime)
{
    // The title tag gives the original name and the year, and "(TV)" is not kept in the name.
    const TElokuvanTiedot t = lue_elokuvan_tiedot({QStringLiteral("<TITLE>Heat (1995) (TV)</TITLE>")}, asetukset(), QString());
    EXPECT_EQ(t.alkup_nimi, QStringLiteral("Heat"));
    EXPECT_EQ(t.vuosi, QStringLiteral("1995"));
    // A line with no year gives nullopt, and a line too short for a title gives an empty name.
    EXPECT_EQ(eroita_vuosi(QStringLiteral("No year here")), std::nullopt);
    EXPECT_EQ(eroita_alkup_nimi(QStringLiteral("Short")), QString());

    const struct {
        const char *line;
        const char *arvosana;
        const char *imdb;
    } ratings[] = {
        {"<B>7.5</B>/10 (12,345 votes)", "8", "7.5"},
        {"<B>6.5</B>/10 (1,234 votes)", "6", "6.5"},
        {"<B CLASS=\"ch\">User Rating:</B> awaiting 5 votes)", "0", ""},
    };
    // A page still awaiting votes gives "0" for the whole-number rating and an empty site rating.
    for (const auto &r : ratings) {
        const TElokuvanTiedot p = lue_elokuvan_tiedot({QString::fromLatin1(r.line)}, asetukset(), QString());
        EXPECT_EQ(p.arvosana, QString::fromLatin1(r.arvosana)) << r.line;
        EXPECT_EQ(p.imdb_arvosana, QString::fromLatin1(r.imdb)) << r.line;
    }

    const QString writers = QStringLiteral("<B CLASS=\"blackcatheader\">Writing credits</B>");
    const struct {
        QStringList lines;
        const char *expected;
    } credits[] = {
        {{writers, "<A>Walter Hill</A>", "<A>David Giler,,</A>", "<BR>"}, "Walter Hill, David Giler"},
        {{writers, "<A>Walter Hill, </A>", ""}, "Walter Hill"},
        {{writers, "x", "<A>Solo</A>"}, "Solo"}, // short lines are skipped, the end of the page ends the list
    };
    // Names come from anchor lines, with trailing commas and blanks trimmed, and are joined with
    // ", ". A "<BR>" line, an empty line or the end of the lines ends the list, and short lines
    // are passed over.
    for (const auto &c : credits) {
        const TElokuvanTiedot p = lue_elokuvan_tiedot(c.lines, asetukset(), QString());
        EXPECT_EQ(p.kasikirjoitus, QString::fromLatin1(c.expected)) << c.lines.join(u'|').toStdString();
    }

    // Only the text after the closing tag is split, and markup with no text gives an empty list.
    EXPECT_EQ(tee_kestolista(QStringLiteral("<B CLASS=\"ch\">Runtime:</B> 90 min")), QStringList{"90 min"});
    EXPECT_EQ(tee_kestolista(QStringLiteral("<B></B>")), QStringList());
    EXPECT_EQ(tee_aanilista(QStringLiteral("<A>Mono</A>")), (QStringList{"", "--------------", "Dolby Surround", "Hifi-Stereo", "Mono"}));
    // The country prefix is dropped from a runtime, and a text with no minutes gives an empty
    // string.
    EXPECT_EQ(kesto_minuuteiksi(QStringLiteral("Finland:114 min")), QStringLiteral("114 min"));
    EXPECT_EQ(kesto_minuuteiksi(QString::fromUtf8("** Ei löytynyt")), QString());
    // Blanks around "/" go from genres, and country names are given in Finnish.
    EXPECT_EQ(eroita_luokitus(QStringLiteral("<B>Genre:</B> Drama / Western"), false), QStringLiteral("Drama/Western"));
    EXPECT_EQ(eroita_maa(QStringLiteral("<B>Country:</B> Finland / Sweden")), QStringLiteral("Suomi/Ruotsi"));
}

TEST(ImdbTitlePage, PlotAndTaglineOnlyWhileThePlotIsEmpty)
{
    const QString tagline = QStringLiteral("<B CLASS=\"ch\">Tagline:</B> Run. <A>(more)</A>");
    const QString plot = QStringLiteral("<B CLASS=\"ch\">Plot Outline:</B> First plot. <A>(more)</A>");
    const QString plot2 = QStringLiteral("<B CLASS=\"ch\">Plot Summary:</B> Second plot. <A>(more)</A>");
    const QString empty_plot = QStringLiteral("<B CLASS=\"ch\">Plot Outline:</B> <A>(more)</A>");
    const struct {
        QStringList lines;
        QString juoni_nyt;
        std::optional<QString> juoni;
        QString tagline;
    } cases[] = {
        {{tagline, plot, plot2}, QString(), QStringLiteral("First plot."), QStringLiteral("Run.")},
        {{tagline, empty_plot}, QString(), QStringLiteral("Run."), QStringLiteral("Run.")},
        {{empty_plot, plot2}, QString(), QStringLiteral("Second plot."), QString()},
        {{tagline, plot}, QStringLiteral("Own words"), std::nullopt, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lines.join(u'|').toStdString());
        // juoni_nyt is the plot already held. When it is non-empty, the reader leaves juoni unset
        // and the tagline empty. Otherwise the first non-empty plot wins, and an empty plot falls
        // back to the tagline.
        const TElokuvanTiedot t = lue_elokuvan_tiedot(c.lines, asetukset(), c.juoni_nyt);
        EXPECT_EQ(t.juoni, c.juoni);
        EXPECT_EQ(t.tagline, c.tagline);
    }
    // A plot marker with none of its expected markup after it gives one error message.
    const TElokuvanTiedot bad = lue_elokuvan_tiedot({QStringLiteral("CLASS=\"ch\">Plot none")}, asetukset(), QString());
    ASSERT_EQ(bad.viestit.size(), 1u);
    EXPECT_EQ(bad.viestit[0].teksti, QStringLiteral("virhe! eroita_plot, K=0"));
}

TEST(ImdbTitlePage, HostileMarkupNeverBreaksTheReader)
{
    // Character references: three plain digits only, modulo 256.
    const struct {
        const char *in;
        QString out;
    } refs[] = {
        {"Alien&#179; x", QString::fromUtf8("Alien³ x")},
        {"a&#321bcd", QStringLiteral("aAcd")}, // six characters go, whatever the sixth is
        {"x &#-12; y", QStringLiteral("x &#-12; y")},
        {"x &#$41; y", QStringLiteral("x &#$41; y")},
        {"abc&#12", QStringLiteral("abc&#12")},
        {"Rocky (II) x", QStringLiteral("Rocky x")},
        {"Rocky (VII) x", QStringLiteral("Rocky (VII) x")},
        {"Heat (I) x", QStringLiteral("Heat x")},
    };
    // Three digits after "&#" become the character of that number modulo 256, so 321 gives 65,
    // "A". Six characters are replaced whether or not a ";" closes them. Signs, other characters
    // or fewer than three digits leave the text as it is. "(I)" and "(II)" after a name are
    // dropped, while "(VII)" stays.
    for (const auto &r : refs)
        EXPECT_EQ(pura_html_merkit(QString::fromLatin1(r.in)), r.out) << r.in;
    // "&#000;" gives a NUL character that stays inside the string.
    EXPECT_EQ(pura_html_merkit(QStringLiteral("ab&#000;cd")), QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"));

    std::vector<TViesti> viestit;
    // Text without markup and a tag that never closes both give an empty string and append one
    // message each to the vector passed in.
    EXPECT_EQ(eroita_teksti(QStringLiteral("no markup"), &viestit), QString());
    EXPECT_EQ(eroita_teksti(QStringLiteral("<open"), &viestit), QString());
    ASSERT_EQ(viestit.size(), 2u);
    EXPECT_EQ(viestit[0].teksti, QStringLiteral("Html parser failed, one or more fields lost (J=-1 k=-1)"));
    // A tag from "<" to ">" goes, a stray ">" goes, and an unclosed "<" takes the rest of the line
    // with it.
    EXPECT_EQ(poista_tagit(QStringLiteral("a<b>c>d<e")), QStringLiteral("acd"));

    // Every marker with nothing after it, open tags, NUL, a huge line, bytes
    // 0x80..0x9F and UTF-8: the reader finishes and keeps its shapes.
    QByteArray page = "<TITLE>\nCLASS=\"blackcatheader\">Directed by\n";
    page += "<B CLASS=\"ch\">Genre:<A HREF=\"x\n";
    // The embedded NULs need the length argument, since a plain literal would stop at the first
    // one.
    page += QByteArray("\0\0<B>\0.", 7) + " votes)\n";
    page += QByteArray(200000, '<') + "\n" + QByteArray(100000, '>') + "\n";
    // All 32 bytes from 0x80 to 0x9F go on one line, so the decoding of that range can be checked
    // below.
    for (int b = 0x80; b <= 0x9F; ++b)
        page += char(b);
    page += "\n" + QString::fromUtf8("Ääkköset ™ ✓").toUtf8() + "\n";
    page += "CLASS=\"blackcatheader\">Writing credits\n\n<B CLASS=\"ch\">Runtime:</B> /// / \n";
    page += "blackcatheader\">Cast overview\n<TR>\nAlso Known As:";
    const TElokuvanTiedot t = lue_elokuvan_tiedot(sivun_rivit(page), asetukset(), QString());
    // The director is taken from the line after "Directed by", with its markup stripped.
    EXPECT_EQ(t.ohjaaja, QStringLiteral("Genre:")); // the line after the marker, whatever it is
    EXPECT_EQ(t.kasikirjoitus, QString());
    // A runtime made only of slashes and blanks gives four empty entries rather than a failure.
    EXPECT_EQ(t.kestot, (QStringList{"", "", "", ""}));
    EXPECT_EQ(t.paanayttelijat, QString());
    EXPECT_FALSE(t.nimi); // its line was one of the six cast lines
    // Row 6 is the 0x80..0x9F line, and the page is split with each byte decoded as cp1252.
    EXPECT_EQ(sivun_rivit(page)[6], qlt::fromCp1252(QByteArray::fromHex("808182838485868788898a8b8c8d8e8f909192939495969798999a9b9c9d9e9f")));
}

// Lines built to make a reader go back over what it has read: each costs
// time in proportion to its length, and what it gives stays within the line.
TEST(ImdbTitlePage, HostileLinesAreReadInTimeInProportionToTheirLength)
{
    // 1 << 19 is 524,288 repeats, and two bytes each make about a megabyte.
    constexpr int kToistoja = 1 << 19; // about a megabyte per line
    QByteArray viitteet; // some 26,000 different references
    // Each reference is "&#", three digits from i % 1000 and a letter that changes every 1000.
    // 174,762 references of six bytes make about a megabyte, with 26 × 1000 different forms.
    for (int i = 0; i < kToistoja / 3; ++i)
        viitteet += "&#" + QByteArray::number(i % 1000).rightJustified(3, '0') + char('A' + (i / 1000) % 26);
    const struct {
        const char *nimi;
        QByteArray rivi;
    } cases[] = {
        {"runtime of slashes", "<B CLASS=\"ch\">Runtime:</B> " + QByteArray("/ ").repeated(kToistoja)},
        {"runtime of slashes without blanks", "<B CLASS=\"ch\">Runtime:</B> " + QByteArray("/").repeated(2 * kToistoja)},
        {"character references", viitteet + " <B CLASS=\"ch\">Runtime:</B> 9 min"},
        {"rating pieces without an end", QByteArray("<B>1.").repeated(kToistoja / 2) + " (12 votes)"},
        {"rating pieces with one end", QByteArray("<B>1.").repeated(kToistoja / 2) + "</B>/10 (12 votes)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nimi);
        // Process CPU time is measured rather than wall time, so a busy machine does not fail the
        // bound.
        const qint64 cpu = qlt::test::processCpuMs();
        const TElokuvanTiedot t = lue_elokuvan_tiedot(sivun_rivit(c.rivi), asetukset(), QString());
        // A bound far above the real cost: reading back over the line for
        // every slash, reference or piece takes minutes of CPU here.
        EXPECT_LT(qlt::test::processCpuMs() - cpu, 10000) << "ms of CPU";
        // However long the runtime line is, the list is capped at kKestojaEnintaan entries.
        EXPECT_LE(t.kestot.size(), kKestojaEnintaan);
        if (t.imdb_arvosana) {
            // Any site rating is cut from the line, so it cannot be longer than the line. The
            // whole-number rating for these pieces is "0".
            EXPECT_LE(t.imdb_arvosana->size(), c.rivi.size());
            EXPECT_EQ(t.arvosana, QStringLiteral("0"));
        }
    }
    // The shapes the rules give on ordinary lines stay.
    EXPECT_EQ(tee_kestolista(QStringLiteral("Runtime: 117 min / Finland:114 min / USA:116 min")),
              (QStringList{"117 min", "Finland:114 min", "USA:116 min"}));
    QStringList sata;
    for (int i = 0; i < 150; ++i)
        sata << QString::number(i);
    // Of the 150 runtimes, only the first kKestojaEnintaan are kept, in their order.
    EXPECT_EQ(tee_kestolista(sata.join(QStringLiteral(" / "))), sata.mid(0, kKestojaEnintaan));
    // With nullptr in place of a message vector, the rating is still read.
    EXPECT_EQ(eroita_arvosana(QStringLiteral("<B>7.5</B>/10 (12,345 votes)"), false, nullptr), QStringLiteral("7.5"));
    // The last reference lacks its ";" but still has three digits, so it is decoded.
    EXPECT_EQ(pura_html_merkit(QStringLiteral("&#065;&#066;&#067")), QStringLiteral("ABC"));
}

QByteArray corpus_page(const char *name)
{
    // Pages are read from the fuzzing corpus under QLT_SOURCE_DIR rather than from the fixtures.
    QFile f(QStringLiteral(QLT_SOURCE_DIR "/tools/fuzz/corpus/imdb_sivu/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// Eight million empty lines: each costs the readers a pass of their tests,
// so a page is read only to its first kRivejaEnintaan lines.
TEST(ImdbTitlePage, APageOfBareLineBreaksIsReadToItsLineLimit)
{
    const QByteArray sivu = corpus_page("bare_line_breaks.html");
    // The page is exactly 8 MiB, 8,388,608 bytes.
    ASSERT_EQ(sivu.size(), 8 * 1024 * 1024);
    // The repair runs before the clock is read, so only splitting and reading are timed.
    const QByteArray korjattu = korjaa_rivinvaihdot(sivu);
    const qint64 cpu = qlt::test::threadCpuMs();
    {
        // Address space is capped at 600 MiB while this block runs, so splitting the whole page
        // instead of stopping at the limit would fail.
        const qlt::test::AddressSpaceLimit raja(qint64(600) << 20);
        bool kesken = false;
        // kesken is set when lines beyond the limit were left out.
        const QStringList rivit = sivun_rivit(korjattu, &kesken);
        EXPECT_TRUE(kesken);
        EXPECT_EQ(rivit.size(), kRivejaEnintaan);
        EXPECT_FALSE(on_hakusivu(rivit));
        const TElokuvanTiedot t = lue_elokuvan_tiedot(rivit, asetukset(), QString());
        // The title and year lie within the kept lines, so cutting the page does not lose them.
        EXPECT_EQ(t.alkup_nimi, QStringLiteral("Alien"));
        EXPECT_EQ(t.vuosi, QStringLiteral("1979"));
    }
    EXPECT_LT(qlt::test::threadCpuMs() - cpu, 1000);

    // Where the limit falls: a line ends at CR LF, CR or LF, and a page of
    // exactly the limit is read whole.
    const QByteArray riveja_enintaan = QByteArray("\r\n").repeated(kRivejaEnintaan - 1);
    const struct {
        const char *nimi;
        QByteArray sivu;
        qsizetype riveja;
        bool kesken;
    } cases[] = {
        {"the limit, the last line ending", riveja_enintaan + "x\n", kRivejaEnintaan, false},
        {"the limit, the last line open", riveja_enintaan + "x", kRivejaEnintaan, false},
        {"one line more", riveja_enintaan + "x\ny", kRivejaEnintaan, true},
        {"a line break more", riveja_enintaan + "x\r\n\n", kRivejaEnintaan, true},
        {"mixed breaks", QByteArray("a\rb\r\nc\n\rd"), 5, false},
        {"empty", QByteArray(), 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nimi);
        // kesken starts at the opposite of the expected value, which proves the call writes it
        // every time.
        bool kesken = !c.kesken;
        const QStringList rivit = sivun_rivit(c.sivu, &kesken);
        EXPECT_EQ(rivit.size(), c.riveja);
        EXPECT_EQ(kesken, c.kesken);
        if (c.riveja == kRivejaEnintaan)
            EXPECT_EQ(rivit.back(), QStringLiteral("x"));
    }
}

// A reader asked to stop ends at its next line and gives nothing more.
TEST(ImdbPages, ReadersStopWhenAsked)
{
    std::stop_source lahde;
    lahde.request_stop();
    // The stop is already requested when reading starts, so the reader ends at its first line.
    const TElokuvanTiedot t = lue_elokuvan_tiedot(sivun_rivit(alien_page()), asetukset(), QString(), lahde.get_token());
    EXPECT_FALSE(t.alkup_nimi);
    EXPECT_FALSE(t.ohjaaja);
    EXPECT_TRUE(t.haettu_koodi.isEmpty());
    const QStringList haku = sivun_rivit(fixture("search.html"));
    EXPECT_FALSE(on_hakusivu(haku, lahde.get_token()));
    // The cleaner stops too, and the result reader stops even on lines cleaned without a stop.
    EXPECT_TRUE(siivoa_hakutulokset(haku, lahde.get_token()).isEmpty());
    EXPECT_TRUE(lue_hakutulokset(siivoa_hakutulokset(haku), otsikot, lahde.get_token()).rivit.isEmpty());
    // Unasked, the same pages read in full.
    EXPECT_TRUE(lue_elokuvan_tiedot(sivun_rivit(alien_page()), asetukset(), QString()).ohjaaja);
    EXPECT_TRUE(on_hakusivu(haku));
}

TEST(ImdbPages, LineFeedsAreRepairedOnlyWhereBare)
{
    const struct {
        QByteArray in, out;
    } cases[] = {
        {"a\nb\n", "a\r\nb\r\n"}, {"a\r\nb", "a\r\nb"}, {"\n\n", "\r\n\r\n"}, {"a\rb", "a\rb"}, {"\r\r\n", "\r\r\n"}, {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(korjaa_rivinvaihdot(c.in), c.out) << c.in.toHex().constData();
}

TEST(ImdbCovers, AddressesTypesAndHosts)
{
    const QStringList hosts{QStringLiteral("posters.example.test"), QStringLiteral("images.example.test:8080")};
    const struct {
        const char *line;
        const char *url;
    } links[] = {
        {"<A HREF=\"/ImageView?u=http%3A//posters.example.test/a.jpg\">x</A>", "http://posters.example.test/a.jpg"},
        {"<a href=\"/imageview?U=HTTP%3a//IMAGES.example.test:8080/b.gif\">x</a>", ""}, // a link, but no "http:" in exact case
        {"<A HREF=\"/ImageView?u=http://images.example.test:8080/c.jpg\">", "http://images.example.test:8080/c.jpg"},
        {"<A HREF=\"/ImageView?u=http://elsewhere.test/c.jpg\">", ""},
    };
    for (const auto &l : links)
        EXPECT_EQ(etsi_kansi_url(QString::fromLatin1(l.line), hosts), QString::fromLatin1(l.url)) << l.line;

    const struct {
        const char *url;
        bool ok;
    } urls[] = {
        {"http://posters.example.test/a.jpg", true},      {"https://POSTERS.example.test/a.jpg", true},
        {"http://images.example.test:8080/x", true},      {"http://images.example.test/x", false},
        {"ftp://posters.example.test/a.jpg", false},      {"file:///etc/passwd", false},
        {"http://posters.example.test.evil/a.jpg", false}, {"http://user@posters.example.test/a", false},
        {"posters.example.test/a.jpg", false},            {"", false},
    };
    for (const auto &u : urls)
        EXPECT_EQ(kelvollinen_kansi_url(QString::fromLatin1(u.url), hosts), u.ok) << u.url;

    // The type comes from the first bytes: "GIF89a" gives Gif and FF D8 FF gives Jpeg. PNG, HTML
    // and a start too short to tell all give Muu.
    EXPECT_EQ(tunnista_kansi("GIF89a"), TKansityyppi::Gif);
    EXPECT_EQ(tunnista_kansi("\xFF\xD8\xFF\xE0"), TKansityyppi::Jpeg);
    EXPECT_EQ(tunnista_kansi("\n\n\n<html>"), TKansityyppi::Muu);
    EXPECT_EQ(tunnista_kansi("\x89PNG"), TKansityyppi::Muu);
    EXPECT_EQ(tunnista_kansi("GI"), TKansityyppi::Muu);

    // A host may carry a port from 1 to 65535. A scheme, a path, a blank, a leading hyphen, an
    // empty port, port 0 or a port over 65535 is refused.
    for (const char *good : {"www.imdb.com", "127.0.0.1:8080", "a-b.example"})
        EXPECT_TRUE(kelvollinen_palvelin(QLatin1String(good))) << good;
    for (const char *bad : {"", "http://www.imdb.com", "host/path", "host:", "host:99999", "a b", "-x.com", "host:0"})
        EXPECT_FALSE(kelvollinen_palvelin(QLatin1String(bad))) << bad;
}

TEST(UpdateAddress, BothSpellingsGiveTheFileInTheServersFolder)
{
    const struct {
        const char *asetus;
        const char *osoite; // nullptr: refused
    } cases[] = {
        {"updates.test:8181", "http://updates.test:8181/qlt_versio.txt"},
        {"http://updates.test:8181/", "http://updates.test:8181/qlt_versio.txt"},
        {"  HTTP://updates.test  ", "http://updates.test/qlt_versio.txt"},
        {"https://updates.test/db", "https://updates.test/db/qlt_versio.txt"},
        {"updates.test/db/2/", "http://updates.test/db/2/qlt_versio.txt"},
        {"", nullptr},
        {"http://", nullptr},
        {"ftp://updates.test/", nullptr},
        {"http://user@updates.test/", nullptr},
        {"updates.test:99999/", nullptr},
        {"updates.test/a b/", nullptr},
        {"updates.test/db?x=1", nullptr},
        {"updates.test/db#x", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.asetus);
        // Blanks around the setting are trimmed and the scheme is optional, with http as the
        // default and case folded. A missing final slash is added before the file name. No host,
        // other schemes, user info, a bad port, a blank in the path, a query or a fragment give
        // nullopt.
        const auto osoite = paivitystiedoston_osoite(QLatin1String(c.asetus), QStringLiteral("qlt_versio.txt"));
        ASSERT_EQ(osoite.has_value(), c.osoite != nullptr);
        if (c.osoite)
            EXPECT_EQ(*osoite, c.osoite);
    }
}

TEST(ImdbVersionFile, OnlyNotesOfNewerVersionsAreKept)
{
    const QString alku = QStringLiteral("There is newer version of the program available!\r");
    const struct {
        QStringList lines;
        double uusin;
        QString viesti;
    } cases[] = {
        {{"1.37", "old note", "1.40", "new note", "", "second note"}, 1.40, alku + "new note\rsecond note\r"},
        {{"1.38", "same version"}, 1.38, alku},
        {{"1.x0", "abcd", "1.40"}, 1.40, alku},
        {{"x.yz", "1.5", "10.0", "note"}, 0, alku},
        {{}, 0, alku},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lines.join(u'|').toStdString());
        // The running version is 1.38. Notes under a newer version go into the message, each ended
        // by "\r", and empty lines are skipped. Notes under an older or equal version are dropped.
        // "1.x0", "x.yz", "1.5" and "10.0" are not taken as versions, so uusin stays 0 when no
        // other line is one.
        const TVersiotieto v = lue_versiotiedosto(c.lines, 1.38);
        EXPECT_DOUBLE_EQ(v.uusin, c.uusin);
        EXPECT_EQ(v.viesti, c.viesti);
    }
}

} // namespace
