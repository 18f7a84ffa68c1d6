// Archives made by zlbtool are read by an independent reader written from the
// layout tables (tests/fixtures/zlb_reference.py), and archives made by that
// script's writer are read by zlbtool and the component.
#include "zlb_test_support.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zlbtest;

namespace {

// Result of one child process. The code stays -1 when the process never started, hit the timeout
// or did not exit normally, so an ASSERT_EQ(code, 0) fails in each of those cases.
struct Outcome {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// Starts the program in workDir with PYTHONUTF8=1 added to the inherited environment, so the
// Python interpreter uses UTF-8 for its I/O whatever the locale. It feeds input on stdin, waits up
// to 10 s for the start and 60 s for the end, and returns the exit code with both output streams.
Outcome run(const QString &program, const QStringList &args, const QString &workDir, const QByteArray &input = {})
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PYTHONUTF8"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    Outcome r;
    if (!p.waitForStarted(10000))
        return r;
    p.write(input);
    // Closing stdin gives the child end of input. A child that reads stdin to its end would
    // otherwise block until the 60-second timeout.
    p.closeWriteChannel();
    if (!p.waitForFinished(60000)) {
        // The runaway child is killed and reaped before the QProcess goes out of scope. The
        // outcome keeps code -1.
        p.kill();
        p.waitForFinished();
        return r;
    }
    // A crash counts as -1 even though exitCode() may still hold some value.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Fixed interpreter path; SetUp skips the test when this path is not executable.
const QString kPython = QStringLiteral("/usr/bin/python3");

class ZlbInterop : public ::testing::Test {
protected:
    // The tests skip rather than fail when QLT_ZLBTOOL was not defined at build time or python3 is
    // missing. Otherwise tool holds the path from the macro.
    void SetUp() override
    {
#ifndef QLT_ZLBTOOL
        GTEST_SKIP() << "zlbtool is not built";
#else
        tool = QStringLiteral(QLT_ZLBTOOL);
#endif
        if (!QFileInfo(kPython).isExecutable())
            GTEST_SKIP() << "no python3";
        ASSERT_TRUE(tmp.isValid());
    }
    QString path(const QString &rel) const { return tmp.filePath(rel); }
    Outcome zlbtool(const QStringList &args, const QString &workDir = {})
    {
        // The default working directory is the temporary folder, so relative archive names resolve
        // there. Callers pass src/ when relative member names must become the stored keys.
        return run(tool, args, workDir.isEmpty() ? tmp.path() : workDir);
    }
    Outcome reference(const QStringList &args, const QByteArray &input = {})
    {
        // The script path comes from QLT_FIXTURE_DIR and goes ahead of the caller's arguments. The
        // script always runs in the temporary folder.
        return run(kPython, QStringList{QStringLiteral(QLT_FIXTURE_DIR "/zlb_reference.py")} + args, tmp.path(), input);
    }
    // Writes the source tree below src/ and returns relative name -> bytes.
    QMap<QString, QByteArray> sources()
    {
        // Covers a root-level name with '$' characters, a binary file with random content, an
        // empty file, a non-ASCII name and a file two folders deep. QMap keeps the keys sorted, so
        // files.keys() can be compared directly with the sorted listing of an extraction.
        const QMap<QString, QByteArray> files = {
            {"avattu.$$$", text(50000)},
            {"data/temp/12345678.jpg", QByteArray("\xFF\xD8\xFF\xE0", 4) + randomBytes(30000, 11)},
            {"data/temp/empty.jpg", {}},
            {QString::fromUtf16(u"data/temp/kansi\u00E9.jpg"), text(3000)},
            {"data/temp/sub/x.txt", "x"},
        };
        for (auto it = files.begin(); it != files.end(); ++it)
            writeFile(path("src/" + it.key()), it.value());
        return files;
    }

    QString tool;
    QTemporaryDir tmp;
};

// Takes the "members" array from the JSON on stdout. Output that is not valid JSON yields an empty
// array, so the size checks that follow catch it.
QJsonArray members(const Outcome &r)
{
    return QJsonDocument::fromJson(r.out).object().value("members").toArray();
}

TEST_F(ZlbInterop, ToolArchivesAreReadByTheReference)
{
    const QMap<QString, QByteArray> files = sources();
    // Runs in src/ with the relative names "avattu.$$$" and "data", so the stored keys are
    // relative and the folder item is expanded into its files.
    const Outcome created = zlbtool({"create", path("a.qlt"), "avattu.$$$", "data"}, path("src"));
    ASSERT_EQ(created.code, 0) << created.err.constData();

    Outcome read = reference({"read", path("a.qlt"), path("out")});
    ASSERT_EQ(read.code, 0) << read.err.constData();
    EXPECT_EQ(QJsonDocument::fromJson(read.out).object().value("registry").toString(), "zlib");
    QStringList keys;
    for (const QJsonValue &v : members(read)) {
        const QJsonObject m = v.toObject();
        // Key = stored path + name. The expectations below show backslash separators, with each
        // folder ending in a backslash.
        keys << m.value("path").toString() + m.value("name").toString();
        const bool raw = m.value("raw").toInt() == 1;
        // Raw blocks carry level 0. Every other block is expected at level 3, the highest ordinal,
        // because create packs at the maximum.
        EXPECT_EQ(m.value("level").toInt(), raw ? 0 : 3) << "created at the maximum level";
    }
    EXPECT_EQ(keys, (QStringList{"avattu.$$$", "data\\temp\\12345678.jpg", "data\\temp\\empty.jpg",
                                 QString::fromUtf16(u"data\\temp\\kansi\u00E9.jpg"), "data\\temp\\sub\\x.txt"}));
    // Extraction must produce exactly the source files under their forward-slash names, with no
    // extra files.
    EXPECT_EQ(filesBelow(path("out")), QStringList(files.keys()));
    for (auto it = files.begin(); it != files.end(); ++it)
        EXPECT_EQ(readFile(path("out/" + it.key())), it.value()) << it.key().toStdString();

    // zlbtool's listing says what the reference found.
    const Outcome listed = zlbtool({"list", path("a.qlt")});
    ASSERT_EQ(listed.code, 0);
    // Each listing line is tab-separated: index, key, size, stored size, offset, CRC as eight
    // zero-padded lowercase hex digits, raw flag and level. For example, a CRC of 0x1a2b prints as
    // "00001a2b".
    const QStringList lines = QString::fromLocal8Bit(listed.out).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), members(read).size());
    for (int i = 0; i < lines.size(); ++i) {
        const QJsonObject m = members(read)[i].toObject();
        EXPECT_EQ(lines[i], QStringList({QString::number(i), m.value("path").toString() + m.value("name").toString(),
                                         QString::number(m.value("size").toInteger()),
                                         QString::number(m.value("stored").toInteger()),
                                         QString::number(m.value("offset").toInteger()),
                                         QString("%1").arg(m.value("crc").toInteger(), 8, 16, QChar('0')),
                                         QString::number(m.value("raw").toInt()),
                                         QString::number(m.value("level").toInt())})
                                .join('\t'));
    }

    // An update replaces one member; the reference sees the new bytes and a sound layout.
    writeFile(path("src/data/temp/12345678.jpg"), text(40000));
    // Replaces only the member keyed data\temp\12345678.jpg, read again from src/. Its new content
    // is compressible text, unlike the random bytes it held before.
    const Outcome updated = zlbtool({"update", path("a.qlt"), "data/temp/12345678.jpg"}, path("src"));
    ASSERT_EQ(updated.code, 0) << updated.err.constData();
    // Clears the earlier extraction so that stale files cannot satisfy the checks below.
    QDir(path("out")).removeRecursively();
    read = reference({"read", path("a.qlt"), path("out")});
    ASSERT_EQ(read.code, 0) << read.err.constData();
    EXPECT_EQ(readFile(path("out/data/temp/12345678.jpg")), text(40000));
    // Index 1 is still this member, so updating does not reorder the members, and its text is now
    // stored as a zlib block.
    EXPECT_EQ(members(read)[1].toObject().value("raw").toInt(), 0);
    // An untouched member still extracts intact after the rewrite, even if its block has moved.
    EXPECT_EQ(readFile(path("out/avattu.$$$")), text(50000));
}

TEST_F(ZlbInterop, ReferenceArchivesAreReadByTheToolAndTheComponent)
{
    const QMap<QString, QByteArray> files = sources();
    // One member for the reference writer: its stored name and folder, the file whose bytes it
    // holds, the zlib level the writer uses, and where zlbtool is expected to extract it.
    struct Spec {
        QString name, folder, source;
        int level;
        QString extractedAs;
    };
    // The specs cover zlib levels 9, 1, -1 and 0; a folder with a leading backslash that extracts
    // without it; and "Data\Temp\" in mixed case that lands in the same data/temp folder as the
    // lower-case entries. Two members reuse the bytes of avattu.$$$ under other names.
    const std::vector<Spec> specs = {
        {"avattu.$$$", "", "src/avattu.$$$", 9, "avattu.$$$"},
        {"12345678.jpg", "data\\temp\\", "src/data/temp/12345678.jpg", 9, "data/temp/12345678.jpg"},
        {"empty.jpg", "data\\temp\\", "src/data/temp/empty.jpg", 1, "data/temp/empty.jpg"},
        {QString::fromUtf16(u"kansi\u00E9.jpg"), "\\data\\", QString::fromUtf16(u"src/data/temp/kansi\u00E9.jpg"), -1,
         QString::fromUtf16(u"data/kansi\u00E9.jpg")},
        {"x.txt", "", "src/avattu.$$$", 0, "x.txt"},
        {"fast.txt", "Data\\Temp\\", "src/avattu.$$$", 1, "data/temp/fast.txt"},
    };
    // Both registry kinds the reference writer is asked for must give the same results everywhere
    // below.
    for (const char *registry : {"zlib", "raw"}) {
        SCOPED_TRACE(registry);
        QJsonArray members;
        for (const Spec &s : specs)
            members.append(QJsonObject{{"name", s.name}, {"path", s.folder}, {"source", path(s.source)}, {"level", s.level}});
        const QByteArray description = QJsonDocument(QJsonObject{{"registry", registry}, {"members", members}}).toJson();
        // Removes the previous iteration's archive so the writer starts from no file.
        QFile::remove(path("r.qlt"));
        // The JSON description goes in on stdin.
        const Outcome written = reference({"write", path("r.qlt")}, description);
        ASSERT_EQ(written.code, 0) << written.err.constData();

        QDir(path("out")).removeRecursively();
        const Outcome extracted = zlbtool({"extract", path("r.qlt"), path("out")});
        ASSERT_EQ(extracted.code, 0) << extracted.err.constData();
        QStringList expectedFiles;
        for (const Spec &s : specs) {
            expectedFiles << s.extractedAs;
            EXPECT_EQ(readFile(path("out/" + s.extractedAs)), readFile(path(s.source))) << s.extractedAs.toStdString();
        }
        // Sorting matches the order of filesBelow. Both mixed-case folders must merge into one
        // data/temp folder on disk.
        expectedFiles.sort();
        EXPECT_EQ(filesBelow(path("out")), expectedFiles);

        QDir(path("one")).removeRecursively();
        // Selecting one member by an upper-case key with backslashes expects ASCII case to be
        // ignored. Only that member is extracted, under its stored folder.
        const Outcome single = zlbtool({"extract", path("r.qlt"), path("one"), "DATA\\TEMP\\12345678.JPG"});
        ASSERT_EQ(single.code, 0) << single.err.constData();
        EXPECT_EQ(filesBelow(path("one")), QStringList{"data/temp/12345678.jpg"});

        TZLBArchive zip;
        // With CheckCRC on, ExtractToStream is expected to verify each member's CRC, so a wrong
        // inflate fails the EXPECT_TRUE below.
        zip.CheckCRC = true;
        ASSERT_TRUE(zip.OpenArchive(path("r.qlt")));
        ASSERT_EQ(zip.GetFileCount(), int(specs.size()));
        // Maps the writer's zlib level to the component's Level ordinal: -1 becomes 2, 9 becomes
        // 3, and 0 and 1 stay as they are. For example, a spec at level 9 expects Level 3 unless
        // the block is raw, in which case it expects 0.
        auto ordinal = [](int zlibLevel) { return zlibLevel == -1 ? 2 : zlibLevel == 9 ? 3 : zlibLevel; };
        for (int i = 0; i < zip.GetFileCount(); ++i) {
            const TZLBFileEntry e = zip.GetFileEntry(i);
            // The key is compared verbatim, including the leading backslash and the mixed case, so
            // FilePath keeps the folder as it was written.
            EXPECT_EQ(e.FilePath + e.FileName, specs[size_t(i)].folder + specs[size_t(i)].name);
            EXPECT_EQ(e.Level, e.Raw ? 0 : ordinal(specs[size_t(i)].level));
            QBuffer b;
            b.open(QIODevice::ReadWrite);
            EXPECT_TRUE(zip.ExtractToStream(i, b));
            EXPECT_EQ(b.data(), readFile(path(specs[size_t(i)].source)));
        }
    }
}

TEST_F(ZlbInterop, ToolFailsWithTheComponentsMessage)
{
    // Called only to put the source files on disk.
    sources();
    ASSERT_EQ(zlbtool({"create", path("good.qlt"), "avattu.$$$"}, path("src")).code, 0);
    QByteArray damaged = readFile(path("good.qlt"));
    // Flips the low bit of byte 5, which lies in the first block because that block starts at
    // offset 0.
    damaged[5] = char(damaged[5] ^ 1);
    writeFile(path("damaged.qlt"), damaged);

    struct Case {
        QStringList args;
        QString message;
    };
    // Each case expects exit code 1 and stderr holding exactly "zlbtool: " followed by the
    // component's message. For update of a non-member, the file name comes before the message.
    const std::vector<Case> cases = {
        {{"list", path("missing.qlt")}, "zlbtool: Archive file not found"},
        {{"extract", path("damaged.qlt"), path("out")}, "zlbtool: The archive file appears to be corrupted"},
        {{"extract", path("good.qlt"), path("out"), "nothing.txt"}, "zlbtool: File not found in archive"},
        {{"create", path("good.qlt"), "avattu.$$$"}, "zlbtool: File already exists"},
        {{"create", path("new.qlt"), "avattu.$$$", "missing.txt"}, "zlbtool: Unable to open file (missing.txt)"},
        {{"update", path("good.qlt"), "data/temp/sub/x.txt"}, "zlbtool: data/temp/sub/x.txt: File not found in archive"},
        {{"update", path("missing.qlt"), "avattu.$$$"}, "zlbtool: Archive file not found"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Outcome r = zlbtool(c.args, path("src"));
        EXPECT_EQ(r.code, 1);
        // trimmed() drops the trailing newline.
        EXPECT_EQ(QString::fromLocal8Bit(r.err).trimmed(), c.message);
    }
    // An unknown command and an empty argument list only need a non-zero exit; no message is fixed
    // for them.
    EXPECT_NE(zlbtool({"frobnicate", path("good.qlt")}).code, 0);
    EXPECT_NE(zlbtool({}).code, 0);
}

} // namespace
