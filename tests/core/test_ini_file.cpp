#include "core/ini_file.h"

#include "platform/io_error.h"
#include "support/test_home.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Windows-1252 bytes of a test text written in UTF-8.
QByteArray cp(const char *utf8)
{
    return QString::fromUtf8(utf8).toLatin1();
}

TIniFile parsed(const QByteArray &bytes)
{
    TIniFile ini;
    ini.parse(bytes);
    return ini;
}

const QByteArray kSample = cp("; comment=ignored\r\n"
                              "orphan=before any section\r\n"
                              "[Näkymä]\r\n"
                              "  Kesto  =  0  \r\n"
                              "quoted=\"  spaced  \"\r\n"
                              "onequote=\"abc\r\n"
                              "twoquotes=\"\"x\"\"\r\n"
                              "empty=\r\n"
                              "blanks=   \r\n"
                              "eq=a=b\r\n"
                              "tab=\tv\t\r\n"
                              ";hidden=1\r\n"
                              "[ tallennus ]  \r\n"
                              "SaveSortBy=0x0E\r\n"
                              "dup=first\r\n"
                              "dup=second\r\n"
                              "[NÄKYMÄ]\r\n"
                              "later=x\r\n"
                              "[Other]\n"
                              "noeq\n"
                              "hex=$10\n"
                              "neg=-5\n"
                              "bad=12abc\n"
                              "bare0x=0x\n"
                              "fade=abc\r"
                              "zero=0x0\r"
                              "two=2");

} // namespace

TEST(IniFile, ReadsStringsByTheProfileRules)
{
    const TIniFile ini = parsed(kSample);
    struct Case {
        const char *section, *key, *expected;
    } cases[] = {
        {"näkymä", "KESTO", "0"},            // names ignore case, also for Ä
        {"Näkymä", "quoted", "  spaced  "},  // one pair of quotes goes, blanks inside stay
        {"Näkymä", "onequote", "\"abc"},     // an unmatched quote stays
        {"Näkymä", "twoquotes", "\"x\""},    // only one pair goes
        {"Näkymä", "empty", ""},             // present and empty: empty, not the default
        {"Näkymä", "blanks", ""},
        {"Näkymä", "eq", "a=b"},             // the first "=" ends the key
        {"Näkymä", "tab", "v"},
        {"Näkymä", "missing", "DEF"},
        {"Näkymä", ";hidden", "DEF"},        // comment lines are no keys
        {"Näkymä", "later", "DEF"},          // only the first section of a name is searched
        {"Tallennus", "savesortby", "0x0E"}, // section names are trimmed
        {"Tallennus", "dup", "first"},       // the first of two equal keys
        {"Other", "noeq", "DEF"},            // a line without "=" is no key
        {"", "orphan", "DEF"},               // keys before any section belong to none
        {"Nowhere", "x", "DEF"},
        {"Other", "fade", "abc"},            // lone CR ends a line too
        {"Other", "two", "2"},               // last line without a line break
    };
    for (const Case &c : cases)
        EXPECT_EQ(ini.ReadString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), "DEF"), QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;
    EXPECT_TRUE(ini.ValueExists("NÄKYMÄ", "empty"));
    EXPECT_FALSE(ini.ValueExists("Näkymä", "later"));
    EXPECT_TRUE(ini.SectionExists("OTHER"));
}

TEST(IniFile, ReadsIntegersAndYesNoAsTheProfileApiDoes)
{
    const TIniFile ini = parsed(kSample);
    struct Case {
        const char *section, *key;
        int expected;
    } cases[] = {
        {"Näkymä", "kesto", 0},       {"Tallennus", "SaveSortBy", 14}, {"Other", "hex", 16},
        {"Other", "neg", -5},         {"Other", "bad", 77},            {"Other", "bare0x", 77},
        {"Näkymä", "empty", 77},      {"Näkymä", "quoted", 77},        {"Other", "zero", 0},
        {"Other", "missing", 77},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ini.ReadInteger(QString::fromUtf8(c.section), c.key, 77), c.expected) << c.key;

    EXPECT_TRUE(ini.ReadBool("Other", "fade", true)); // not a number: the default
    EXPECT_FALSE(ini.ReadBool("Other", "fade", false));
    EXPECT_FALSE(ini.ReadBool("Other", "zero", true));
    EXPECT_TRUE(ini.ReadBool("Other", "two", false)); // any number but 0 is yes
    EXPECT_TRUE(ini.ReadBool("Other", "neg", false));
}

TEST(IniFile, LongValuesAreCutAtTheProfileLimit)
{
    const QByteArray value(3000, 'v');
    const TIniFile ini = parsed("[S]\r\nk=" + value + "\r\n");
    EXPECT_EQ(ini.ReadString("S", "k", {}).size(), TIniFile::kMaxValueLength);
}

TEST(IniFile, WritesInPlaceAppendsToSectionsAndKeepsEverythingElse)
{
    TIniFile ini = parsed(cp("; kept comment\r\n"
                             "[Näkymä]\r\n"
                             "Kesto = 1\r\n"
                             "unknown=kept\r\n"
                             "\r\n"
                             "[Tallennus]\r\n"
                             "sortattuna=1\r\n"
                             "[Muu]\r\n"
                             "x=y\r\n"));
    ini.WriteBool("NÄKYMÄ", "kesto", false);           // in place, its own spelling kept
    ini.WriteString("Näkymä", "form_skin_dir", "blue"); // after the last line, before the blank one
    ini.WriteInteger("tallennus", "SaveSortBy", 3);
    ini.WriteString("Language", "language", "Suomi");   // new section at the end
    ini.WriteString("Language", "note", "one\r\ntwo\nthree");
    EXPECT_EQ(ini.toBytes(), cp("; kept comment\r\n"
                                "[Näkymä]\r\n"
                                "Kesto=0\r\n"
                                "unknown=kept\r\n"
                                "form_skin_dir=blue\r\n"
                                "\r\n"
                                "[Tallennus]\r\n"
                                "sortattuna=1\r\n"
                                "SaveSortBy=3\r\n"
                                "[Muu]\r\n"
                                "x=y\r\n"
                                "[Language]\r\n"
                                "language=Suomi\r\n"
                                "note=one  two three\r\n"));
    // What was written reads back.
    const TIniFile again = parsed(ini.toBytes());
    EXPECT_FALSE(again.ReadBool("Näkymä", "kesto", true));
    EXPECT_EQ(again.ReadString("Language", "note", {}), "one  two three");
}

TEST(IniFile, UntouchedBytesSurviveParsingExceptLineEnds)
{
    QByteArray bytes;
    for (int b = 0x20; b < 0x100; ++b)
        if (b != '[' && b != '=')
            bytes += char(b);
    const QByteArray file = "[S]\r\nk=" + bytes + "\r\nfree text line\r\n";
    EXPECT_EQ(parsed(file).toBytes(), file);
    EXPECT_EQ(parsed("[S]\nk=v\rm=w").toBytes(), "[S]\r\nk=v\r\nm=w\r\n");
}

TEST(IniFile, UpdateFileReplacesTheFileWholeOrLeavesItAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("p.ini");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[A]\r\nold=1\r\n");
    }
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("A", "old", {}), "1");
    ini.WriteString("A", "new", "2");
    ini.UpdateFile();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "[A]\r\nold=1\r\nnew=2\r\n");
    f.close();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"p.ini"}); // no work file left

    // A read-only file is not replaced behind its owner's back.
    QFile::setPermissions(path, QFile::ReadOwner);
    ini.WriteString("A", "new", "3");
    try {
        ini.UpdateFile();
        FAIL() << "no error";
    } catch (const qlt::IoError &e) {
        EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(path))) << e.message().toStdString();
    }
    EXPECT_EQ(TIniFile(path).ReadString("A", "new", {}), "2");

    // A missing folder is an error too; a missing file reads as empty.
    TIniFile nowhere(dir.filePath("no/such/folder/p.ini"));
    EXPECT_FALSE(nowhere.SectionExists("A"));
    nowhere.WriteString("A", "k", "v");
    EXPECT_THROW(nowhere.UpdateFile(), qlt::IoError);
}
