// Writing archives: creating, adding, updating, the choice between raw and
// zlib blocks, keys, folder items, and that a failed write leaves the old
// archive whole.
#include "zlb_test_support.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace zlbtest;

namespace {

// Adds helpers for writing sources relative to the temporary folder and for reading an archive
// back in full.
class ZlbWrite : public ArchiveTest {
protected:
    // Returns the relative name, so the call can go straight into a file list.
    QString put(const QString &rel, const QByteArray &bytes)
    {
        writeFile(path(rel), bytes);
        return rel;
    }
    // Every member's key and content, read back by a fresh component.
    QList<std::pair<QString, QByteArray>> contents(const QString &archive)
    {
        TZLBArchive reader;
        reader.CheckCRC = true;
        reader.OpenArchive(archive);
        QList<std::pair<QString, QByteArray>> out;
        for (int i = 0; i < reader.GetFileCount(); ++i) {
            QBuffer b;
            b.open(QIODevice::ReadWrite);
            reader.ExtractToStream(i, b);
            const TZLBFileEntry e = reader.GetFileEntry(i);
            out.append({e.FilePath + e.FileName, b.data()});
        }
        return out;
    }
    // Lists the ZLB* files in the temporary folder, hidden ones included. Every write test expects
    // this list to be empty afterwards.
    QStringList tempFilesLeft() const
    {
        return QDir(tmp.path()).entryList({"ZLB*"}, QDir::Files | QDir::Hidden);
    }
};

TEST_F(ZlbWrite, CreateArchiveTakesANewNameOnly)
{
    int opened = 0;
    zip.OnArchiveOpened = [&] { ++opened; };
    put("exists.qlt", "x");
    // An existing name is refused with "File already exists". Like an empty name, it leaves the
    // component closed and OnArchiveOpened unfired.
    EXPECT_EQ(errorOf([&] { zip.CreateArchive("exists.qlt"); }), "File already exists");
    EXPECT_FALSE(zip.IsOpen());
    zip.CreateArchive(QString());
    EXPECT_FALSE(zip.IsOpen());
    EXPECT_EQ(opened, 0);

    zip.CreateArchive("new.qlt");
    EXPECT_TRUE(zip.IsOpen());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(zip.GetFileCount(), 0);
    // Creating an archive touches memory only.
    EXPECT_FALSE(QFile::exists(path("new.qlt"))) << "nothing is written before the first write";

    // An archive that was never written has nothing to update.
    QStringList list{put("a.txt", "A")};
    // UpdateFiles on an archive that was never written returns false, leaves the list as it was
    // and writes nothing, not even a temporary file.
    EXPECT_FALSE(zip.UpdateFiles(list));
    EXPECT_FALSE(QFile::exists(path("new.qlt")));
    EXPECT_EQ(list, QStringList{"a.txt"});
    EXPECT_TRUE(tempFilesLeft().isEmpty());

    // Adding nothing still writes a valid, empty archive.
    QStringList none;
    // Adding an empty list returns true and writes an archive with no members. The count reaching
    // 2 shows the archive is reopened from disk after the write.
    EXPECT_TRUE(zip.AddFiles(none));
    EXPECT_EQ(opened, 2) << "the archive is opened again from disk";
    TZLBArchive reader;
    EXPECT_TRUE(reader.OpenArchive("new.qlt"));
    EXPECT_EQ(reader.GetFileCount(), 0);
}

TEST_F(ZlbWrite, BlocksAreRawUnlessTheZlibStreamIsStrictlySmaller)
{
    struct Case {
        const char *what;
        QByteArray content;
        TFileCompressionLevel level;
        bool raw;
    };
    // A block is zlib only when the zlib stream is strictly shorter than the content. The empty
    // and one-byte files, random bytes and level fcNone are therefore expected to be raw.
    const std::vector<Case> cases = {
        {"empty file", {}, fcMaximum, true},
        {"one byte", "x", fcMaximum, true},
        {"incompressible picture", QByteArray("\xFF\xD8\xFF\xE0", 4) + randomBytes(30000, 9), fcMaximum, true},
        {"text at maximum", text(20000), fcMaximum, false},
        {"text at fastest", text(20000), fcFastest, false},
        {"text at default", text(20000), fcDefault, false},
        {"text without compression", text(20000), fcNone, true},
        {"long run", QByteArray(100000, 'a'), fcDefault, false},
    };
    // Indexed by the level ordinal: 0→0, 1→1, 2→-1 (zlib's default) and 3→9.
    const int zlibLevels[] = {0, 1, -1, 9};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path("a.qlt"));
        put("member.bin", c.content);
        zip.CompressionLevel = c.level;
        zip.CreateArchive("a.qlt");
        ASSERT_TRUE(zip.AddFile("member.bin"));
        ASSERT_EQ(zip.GetFileCount(), 1);
        const TZLBFileEntry e = zip.GetFileEntry(0);
        EXPECT_EQ(e.Raw, c.raw);
        EXPECT_EQ(e.UncompressedSize, quint32(c.content.size()));
        EXPECT_EQ(e.CRC32, crc(c.content));
        // The single member starts at offset 0, so the file begins with its block.
        EXPECT_EQ(e.Offset, 0u);
        const QByteArray file = readFile(path("a.qlt"));
        if (c.raw) {
            EXPECT_EQ(e.Level, 0);
            EXPECT_EQ(e.StoredSize, quint32(c.content.size()));
            // A raw block holds the content verbatim, with StoredSize equal to its size.
            EXPECT_EQ(file.first(c.content.size()), c.content);
        } else {
            EXPECT_EQ(e.Level, quint8(c.level));
            // A zlib block must equal, byte for byte, the stream the helper builds at the mapped
            // level.
            EXPECT_EQ(file.first(e.StoredSize), zlibStream(c.content, zlibLevels[c.level]))
                << "a zlib stream with a 15-bit window and memory level 8 at the chosen level";
        }
        EXPECT_EQ(contents("a.qlt"), (QList<std::pair<QString, QByteArray>>{{"member.bin", c.content}}));
    }
}

TEST_F(ZlbWrite, AddFilesSkipsDuplicatesAndUnreadableFilesAndReportsThem)
{
    put("data/temp/1.jpg", randomBytes(500, 1));
    put("data/temp/2.jpg", text(800));
    QStringList logged;
    zip.OnErrorLogged = [&](const QString &m) { logged << m; };
    zip.SavePaths = true;
    zip.CreateArchive("a.qlt");
    // The list has a missing file, an exact duplicate and a duplicate that differs only in ASCII
    // case. Each is skipped with a logged message, in list order.
    QStringList list{"data/temp/1.jpg", "missing.jpg", "data/temp/2.jpg", "data/temp/1.jpg", "DATA/TEMP/2.JPG"};
    EXPECT_TRUE(zip.AddFiles(list));
    // AddFiles empties the list, removing the skipped items too.
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(logged, (QStringList{"Unable to open file (missing.jpg)", "data/temp/1.jpg already exists in the archive",
                                   "DATA/TEMP/2.JPG already exists in the archive"}));
    const auto members = contents("a.qlt");
    ASSERT_EQ(members.size(), 2);
    EXPECT_EQ(members[0].first, "data\\temp\\1.jpg");
    EXPECT_EQ(members[1], std::make_pair(QString("data\\temp\\2.jpg"), text(800)));
    // The 500 random bytes of 1.jpg are stored raw, so the next block starts at offset 500.
    EXPECT_EQ(zip.GetFileEntry(1).Offset, 500u) << "blocks back to back";

    // A second AddFiles appends after the blocks already there; a key that is
    // present is skipped again.
    put("avattu.$$$", text(3000));
    list = QStringList{"avattu.$$$", "data/temp/1.jpg"};
    logged.clear();
    EXPECT_TRUE(zip.AddFiles(list));
    EXPECT_EQ(logged, QStringList{"data/temp/1.jpg already exists in the archive"});
    ASSERT_EQ(zip.GetFileCount(), 3);
    EXPECT_EQ(zip.GetFileEntry(2).FileName, "avattu.$$$");
    EXPECT_EQ(zip.GetFileEntry(2).FilePath, "");
    // A later AddFiles appends its block right after the last one already there.
    EXPECT_EQ(zip.GetFileEntry(2).Offset, zip.GetFileEntry(1).Offset + zip.GetFileEntry(1).StoredSize);
    EXPECT_EQ(contents("a.qlt")[2].second, text(3000));
    EXPECT_TRUE(tempFilesLeft().isEmpty());
}

TEST_F(ZlbWrite, ASourceThatChangesWhileItIsAddedIsSkippedAndTheArchiveStaysValid)
{
    // Incompressible, and large enough that packing it reports progress.
    const qsizetype size = 300 * 1024;
    put("changing.bin", randomBytes(size, 7));
    put("avattu.$$$", text(2000));
    bool changed = false;
    // On the first progress report for changing.bin, overwrites the source in place with other
    // bytes of the same size, while the member is still being read.
    zip.OnProgress = [&](const QString &msg, int) {
        if (changed || msg != "Updating changing.bin")
            return;
        changed = true;
        // Overwrite in place, so the raw block read again no longer matches.
        QFile f(path("changing.bin"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.write(randomBytes(size, 8));
    };
    QStringList logged;
    zip.OnErrorLogged = [&](const QString &m) { logged << m; };
    zip.CreateArchive("a.qlt");
    QStringList list{"changing.bin", "avattu.$$$"};
    EXPECT_TRUE(zip.AddFiles(list));
    ASSERT_TRUE(changed);
    // The changed source is logged as unreadable and skipped, while the next file is still added.
    EXPECT_EQ(logged, QStringList{"Unable to open file (changing.bin)"});

    // The cut-back block leaves no trace: the trailer's CRC still holds.
    TZLBArchive reader;
    // errorOf is expected to give "<no error>" when opening raises nothing.
    EXPECT_EQ(errorOf([&] { reader.OpenArchive("a.qlt"); }), "<no error>");
    const auto members = contents("a.qlt");
    ASSERT_EQ(members.size(), 1);
    EXPECT_EQ(members[0], std::make_pair(QString("avattu.$$$"), text(2000)));
    // The surviving member sits at offset 0, so the skipped block's bytes were not left in the
    // file.
    EXPECT_EQ(reader.GetFileEntry(0).Offset, 0u);
}

TEST_F(ZlbWrite, AddFileRefusesAPresentKeyAndFailsQuietlyOnAMissingSource)
{
    put("data/temp/x.jpg", "picture");
    zip.SavePaths = true;
    zip.CreateArchive("a.qlt");
    EXPECT_TRUE(zip.AddFile("data/temp/x.jpg"));
    const QByteArray before = readFile(path("a.qlt"));

    // A key matching in ASCII case only is refused with "File already exists". A missing source
    // makes AddFile return false without an error, and the archive bytes stay unchanged.
    EXPECT_EQ(errorOf([&] { zip.AddFile("Data/Temp/X.JPG"); }), "File already exists");
    EXPECT_FALSE(zip.AddFile("data/temp/missing.jpg"));
    EXPECT_EQ(readFile(path("a.qlt")), before);
    EXPECT_EQ(zip.GetFileCount(), 1) << "the registry in memory is the file's";
    EXPECT_TRUE(tempFilesLeft().isEmpty());

    // Accented letters keep their case in keys, so this is another member.
    put(QString::fromUtf16(u"data/temp/\u00E9.jpg"), "lower");
    put(QString::fromUtf16(u"data/temp/\u00C9.jpg"), "upper");
    EXPECT_TRUE(zip.AddFile(QString::fromUtf16(u"data/temp/\u00E9.jpg")));
    EXPECT_TRUE(zip.AddFile(QString::fromUtf16(u"data/temp/\u00C9.jpg")));
    EXPECT_EQ(zip.GetFileCount(), 3);
    EXPECT_EQ(zip.GetFileEntry(2).FileName, QString::fromUtf16(u"\u00C9.jpg"));
}

TEST_F(ZlbWrite, KeysOfFilesFollowTheSavePathsRule)
{
    put("data/temp/x.jpg", "x");
    zip.SavePaths = true;
    zip.CreateArchive("a.qlt");
    // A relative name and an absolute name for the same file give two keys.
    QStringList list{"data/temp/x.jpg", path("data/temp/x.jpg")};
    ASSERT_TRUE(zip.AddFiles(list));
    ASSERT_EQ(zip.GetFileCount(), 2) << "an absolute name is another key";
    QString absoluteFolder = QFileInfo(path("data/temp/x.jpg")).absolutePath() + "/";
    // The stored folder uses backslashes and ends in one.
    absoluteFolder.replace('/', '\\');
    EXPECT_EQ(zip.GetFileEntry(1).FilePath, absoluteFolder);

    struct Case {
        bool savePaths;
        QString file;
        int index;
    };
    // With SavePaths, FindFile matches the full key ignoring ASCII case and drops everything up to
    // the first ':'. A bare name finds nothing. Without SavePaths, only the name is compared, and
    // the stored keys all have paths, so nothing matches.
    const std::vector<Case> cases = {
        {true, "data/temp/x.jpg", 0},
        {true, "DATA/temp/X.jpg", 0},
        {true, path("data/temp/x.jpg"), 1},
        {true, "x.jpg", -1},
        {true, "c:data/temp/x.jpg", 0}, // everything up to the first ":" goes
        {false, "x.jpg", -1},           // the stored keys hold paths
        {false, "data/temp/x.jpg", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        zip.SavePaths = c.savePaths;
        EXPECT_EQ(zip.FindFile(c.file), c.index);
    }

    // Without paths, the path field is all zero and the key is the name.
    QFile::remove(path("b.qlt"));
    zip.SavePaths = false;
    zip.CreateArchive("b.qlt");
    list = QStringList{"data/temp/x.jpg"};
    ASSERT_TRUE(zip.AddFiles(list));
    // Bytes 256 to 511 of the entry record form the path field, all zero here; a name-only lookup
    // then finds the member from any folder.
    EXPECT_EQ(zip.GetFileEntry(0).toBytes().mid(256, 256), QByteArray(256, '\0'));
    EXPECT_EQ(zip.FindFile("elsewhere/x.jpg"), 0);
}

TEST_F(ZlbWrite, UpdateFilesReplacesMatchingBlocksInPlaceOfOrder)
{
    put("a.txt", text(4000));
    put("data/temp/b.jpg", randomBytes(3000, 2));
    put("c.txt", "third");
    zip.SavePaths = true;
    zip.CompressionLevel = fcMaximum;
    zip.CreateArchive("u.qlt");
    QStringList list{"a.txt", "data/temp/b.jpg", "c.txt"};
    ASSERT_TRUE(zip.AddFiles(list));
    const TZLBFileEntry cBefore = zip.GetFileEntry(2);

    put("data/temp/b.jpg", text(9000)); // now compressible
    put("unrelated.txt", "not a member");
    list = QStringList{"unrelated.txt", "data/temp/b.jpg"};
    // Only matched items leave the list; the non-member stays for the caller.
    ASSERT_TRUE(zip.UpdateFiles(list));
    EXPECT_EQ(list, QStringList{"unrelated.txt"});
    const auto after = contents("u.qlt");
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after[0], std::make_pair(QString("a.txt"), text(4000)));
    EXPECT_EQ(after[1], std::make_pair(QString("data\\temp\\b.jpg"), text(9000))) << "the key never changes";
    EXPECT_EQ(after[2], std::make_pair(QString("c.txt"), QByteArray("third")));
    const TZLBFileEntry b = zip.GetFileEntry(1);
    EXPECT_FALSE(b.Raw);
    // The new text compresses, so the block is zlib at level 3 (maximum) even though the old
    // random bytes were raw.
    EXPECT_EQ(b.Level, 3);
    EXPECT_EQ(b.UncompressedSize, 9000u);
    const TZLBFileEntry c = zip.GetFileEntry(2);
    // The following block moves up to just after the new one, and its content keeps its CRC.
    EXPECT_EQ(c.Offset, b.Offset + b.StoredSize);
    EXPECT_EQ(c.CRC32, cBefore.CRC32);

    // A list that matches nothing rewrites the same members and keeps its items.
    const QByteArray before = readFile(path("u.qlt"));
    list = QStringList{"unrelated.txt"};
    // With nothing matched, UpdateFiles still returns true and the archive comes out byte for byte
    // the same.
    EXPECT_TRUE(zip.UpdateFiles(list));
    EXPECT_EQ(list, QStringList{"unrelated.txt"});
    EXPECT_EQ(readFile(path("u.qlt")), before);

    // A matching source that cannot be read ends the update; nothing changes.
    QFile::remove(path("a.txt"));
    // A dangling link keeps a.txt matching its member while making it unreadable. The update
    // fails, and the list, the file and the in-memory registry stay unchanged.
    ASSERT_TRUE(QFile::link(path("nowhere.txt"), path("a.txt")));
    list = QStringList{"c.txt", "a.txt"};
    EXPECT_FALSE(zip.UpdateFiles(list));
    EXPECT_EQ(list, (QStringList{"c.txt", "a.txt"}));
    EXPECT_EQ(readFile(path("u.qlt")), before);
    EXPECT_EQ(zip.GetFileEntry(0).CRC32, crc(text(4000)));
    EXPECT_EQ(zip.GetFileEntry(2).Offset, c.Offset);
    EXPECT_TRUE(tempFilesLeft().isEmpty());
}

TEST_F(ZlbWrite, FolderItemsExpandOnlyWithRecursePaths)
{
    put("covers/1.jpg", "1");
    put("covers/.hidden.jpg", "h");
    put("covers/sub/2.jpg", "2");
    put("single.txt", "s");
    for (bool recurse : {false, true}) {
        SCOPED_TRACE(recurse);
        QFile::remove(path("f.qlt"));
        zip.SavePaths = true;
        zip.RecursePaths = recurse;
        zip.CreateArchive("f.qlt");
        QStringList list{"covers", "single.txt"};
        ASSERT_TRUE(zip.AddFiles(list));
        QStringList keys;
        for (const auto &m : contents("f.qlt"))
            keys << m.first;
        if (recurse)
            EXPECT_EQ(keys, (QStringList{"single.txt", "covers\\.hidden.jpg", "covers\\1.jpg", "covers\\sub\\2.jpg"}));
        else
            EXPECT_EQ(keys, QStringList{"single.txt"});
    }
}

TEST_F(ZlbWrite, ProgressOfAddingUpdatingAndWritingTheRegistry)
{
    // Incompressible bytes fill the 64 KiB output buffer about every 64 KiB of input.
    const QByteArray big = randomBytes(300000, 3);
    put("big.bin", big);
    Progress progress;
    progress.attach(zip);
    zip.CreateArchive("p.qlt");
    ASSERT_TRUE(zip.AddFile("big.bin"));
    // 300000 bytes at about 64 KiB per report give at least four rising percentages. The first is
    // about 65536/300000 ≈ 22%, hence the 15 to 50 range.
    const std::vector<int> adding = progress.percentagesFor("Updating big.bin");
    ASSERT_GE(adding.size(), 4u);
    EXPECT_TRUE(std::is_sorted(adding.begin(), adding.end()));
    EXPECT_GT(adding.front(), 15);
    EXPECT_LT(adding.front(), 50);
    EXPECT_LE(adding.back(), 100);
    // The final report is the archive file name at 0.
    EXPECT_EQ(progress.reports.back(), std::make_pair(QString("p.qlt"), 0));

    progress.reports.clear();
    QStringList list{"big.bin"};
    ASSERT_TRUE(zip.UpdateFiles(list));
    // Replacing the same content reports the same sequence of percentages.
    EXPECT_EQ(progress.percentagesFor("Updating big.bin"), adding);

    // A small file never fills the buffer and reports nothing while it is packed.
    progress.reports.clear();
    put("small.txt", text(1000));
    ASSERT_TRUE(zip.AddFile("small.txt"));
    // 1000 bytes never fill the buffer, and the registry write reports nothing either.
    EXPECT_TRUE(progress.percentagesFor("Updating small.txt").empty());
    EXPECT_TRUE(progress.percentagesFor("Writing archive registry").empty());
}

TEST_F(ZlbWrite, ReplacingKeepsTheOldArchiveWhenTheWriteFails)
{
    // A component whose temporary files go where they cannot be written.
    class NoTempArchive : public TZLBArchive {
    public:
        QString tempName;
    protected:
        // Sends the temporary archive to tempName; an empty name or a missing folder makes the
        // write fail.
        QString GetTempArchiveName() override { return tempName; }
    };
    put("a.txt", "A");
    zip.CreateArchive("k.qlt");
    QStringList list{"a.txt"};
    ASSERT_TRUE(zip.AddFiles(list));
    const QByteArray before = readFile(path("k.qlt"));

    NoTempArchive other;
    ASSERT_TRUE(other.OpenArchive("k.qlt"));
    put("b.txt", "B");
    for (const QString &name : {QString(), path("no/such/folder/ZLB1.tmp")}) {
        other.tempName = name;
        list = QStringList{"b.txt"};
        // Both AddFiles and AddFile return false; the archive on disk and the member count in
        // memory stay as they were.
        EXPECT_FALSE(other.AddFiles(list));
        EXPECT_FALSE(other.AddFile("b.txt"));
        EXPECT_EQ(readFile(path("k.qlt")), before);
        EXPECT_EQ(other.GetFileCount(), 1);
    }

    // A temporary file on another file system still ends in a rename beside the archive.
    QTemporaryDir onShm(QStringLiteral("/dev/shm/zlbXXXXXX"));
    if (onShm.isValid()) {
        other.tempName = onShm.filePath("ZLBtest.tmp");
        // The temporary file exists beforehand; after a successful write it must be gone.
        writeFile(other.tempName, {});
        EXPECT_TRUE(other.AddFile("b.txt"));
        EXPECT_FALSE(QFile::exists(other.tempName));
        EXPECT_EQ(contents("k.qlt").size(), 2);
    }
    EXPECT_TRUE(tempFilesLeft().isEmpty());
}

// A file of this many bytes made of one short card block over and over:
// deflate shrinks it about a thousandfold.
void writeRepetitive(const QString &file, qint64 size)
{
    QByteArray block;
    // Builds a block of about 1 MiB from one repeated card text.
    while (block.size() < (1 << 20))
        block += "Tape 17\r\n\r\n\r\nFALSE\r\nFALSE\r\n0\r\n## Seuraava kortti\r\n";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Writes in block-sized chunks, trimming the last chunk to what is left; 72 MiB takes 72
    // writes.
    for (qint64 left = size; left > 0; left -= block.size())
        ASSERT_TRUE(f.write(block.constData(), std::min<qint64>(left, block.size())) > 0);
}

// Takes what is written and keeps nothing, so that a large member can be
// extracted with its CRC checked without holding it.
class Discard : public QIODevice {
protected:
    // Reads fail with -1, and writes claim the full length while keeping nothing.
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 len) override { return len; }
};

// The reader refuses an archive whose members inflate to more than 64 MiB
// plus 32 bytes per byte of the file. Members that deflate so well still go
// into archives the reader opens, whichever way they are written, and the
// archive stays far smaller than the member.
TEST_F(ZlbWrite, MembersThatDeflateFarBelowTheReadersBoundStillMakeAReadableArchive)
{
    // 72 MiB, more than the reader's 64 MiB base allowance.
    constexpr qint64 kBig = qint64(72) << 20;
    writeRepetitive(path("big.txt"), kBig);
    // 4 MiB of random pad is stored raw, raising the bound to about 64 MiB + 32 × 4 MiB = 192 MiB,
    // so the padded archive holding the tight block opens.
    put("pad.bin", randomBytes(4 << 20, 3));
    // A block of big.txt deflated as tightly as zlib can, made where a large
    // raw member kept the archive within the bound.
    zip.CreateArchive("padded.qlt");
    QStringList both{"pad.bin", "big.txt"};
    ASSERT_TRUE(zip.AddFiles(both));
    const TZLBFileEntry tight = zip.GetFileEntry(1);
    // Holds only if the stored size plus 1024 is under 8 MiB / 32 = 256 KiB, so the tight block
    // alone would break the bound.
    ASSERT_GT(kBig, (qint64(64) << 20) + 32 * (qint64(tight.StoredSize) + 1024)) << "a block that alone breaks the bound";
    zip.CloseArchive();

    struct Case {
        const char *what;
        std::function<bool()> write;
    };
    // Three ways to write an archive of 72 MiB members with no pad: two members added one after
    // another, a small member updated into a big one, and the tight block copied from padded.qlt.
    const Case cases[] = {
        {"AddFiles to an archive that holds one",
         [&] {
             QStringList l{"big.txt"};
             zip.CreateArchive("a.qlt");
             if (!zip.AddFiles(l))
                 return false;
             QFile::copy(path("big.txt"), path("big2.txt"));
             l = QStringList{"big2.txt"};
             return zip.AddFiles(l);
         }},
        {"UpdateFiles behind one",
         [&] {
             QStringList l{"big.txt", "big2.txt"};
             // big2.txt starts out small, so the first write holds one big member and one tiny
             // one.
             put("big2.txt", "small");
             zip.CreateArchive("a.qlt");
             if (!zip.AddFiles(l))
                 return false;
             QFile::remove(path("big2.txt"));
             QFile::copy(path("big.txt"), path("big2.txt"));
             l = QStringList{"big2.txt"};
             // Success also requires the updated item to have left the list.
             return zip.UpdateFiles(l) && l.isEmpty();
         }},
        {"AddFiles reusing the tight block",
         [&] {
             zip.ReuseArchive = path("padded.qlt");
             QStringList l{"big.txt"};
             zip.CreateArchive("a.qlt");
             const bool ok = zip.AddFiles(l);
             // Cleared so the cases that follow do not reuse padded.qlt.
             zip.ReuseArchive.clear();
             return ok;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path("a.qlt"));
        // Removes the copy left by an earlier case.
        QFile::remove(path("big2.txt"));
        ASSERT_TRUE(c.write());
        EXPECT_TRUE(tempFilesLeft().isEmpty());

        TZLBArchive reader;
        reader.CheckCRC = true;
        ASSERT_EQ(errorOf([&] { reader.OpenArchive("a.qlt"); }), "<no error>");
        ASSERT_GE(reader.GetFileCount(), 1);
        for (int i = 0; i < reader.GetFileCount(); ++i) {
            const TZLBFileEntry e = reader.GetFileEntry(i);
            // Every member inflates to 72 MiB with the same CRC as the tight block.
            EXPECT_EQ(e.UncompressedSize, quint32(kBig));
            EXPECT_EQ(e.CRC32, tight.CRC32);
            EXPECT_FALSE(e.Raw);
            Discard sink;
            sink.open(QIODevice::WriteOnly);
            EXPECT_EQ(errorOf([&] { reader.ExtractToStream(i, sink); }), "<no error>") << "it inflates to what was packed";
        }
        // The archive stays under 4 MiB although each member holds 72 MiB.
        EXPECT_LT(QFileInfo(path("a.qlt")).size(), 4 << 20);
        zip.CloseArchive();
    }
}

// When only a member that is being replaced kept an archive within the
// reader's bound, the new archive is refused before it replaces the old one.
TEST_F(ZlbWrite, ARewriteTheReaderWouldRefuseLeavesTheArchiveAsItWas)
{
    writeRepetitive(path("big.txt"), qint64(72) << 20);
    put("pad.bin", randomBytes(1 << 20, 5));
    zip.CreateArchive("k.qlt");
    QStringList list{"pad.bin", "big.txt"};
    ASSERT_TRUE(zip.AddFiles(list));
    const QByteArray before = readFile(path("k.qlt"));

    // With the pad cut to one byte, the archive would fall outside the reader's bound, so
    // UpdateFiles must fail.
    put("pad.bin", "x");
    list = QStringList{"pad.bin"};
    EXPECT_FALSE(zip.UpdateFiles(list));
    EXPECT_EQ(list, QStringList{"pad.bin"});
    EXPECT_EQ(readFile(path("k.qlt")), before) << "byte for byte";
    EXPECT_TRUE(tempFilesLeft().isEmpty());
    ASSERT_TRUE(zip.IsOpen());
    ASSERT_EQ(zip.GetFileCount(), 2);
    // 1 << 20 is the old pad's size, so the component still holds the registry of the file on
    // disk.
    EXPECT_EQ(zip.GetFileEntry(0).UncompressedSize, 1u << 20) << "the component still holds the old registry";
    TZLBArchive reader;
    EXPECT_TRUE(reader.OpenArchive("k.qlt"));
}

TEST_F(ZlbWrite, ArchivePermissionsSurviveARewrite)
{
    put("a.txt", "A");
    put("b.txt", "B");
    zip.CreateArchive("m.qlt");
    QStringList list{"a.txt"};
    ASSERT_TRUE(zip.AddFiles(list));
    const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path("m.qlt"), mode));
    ASSERT_TRUE(zip.AddFile("b.txt"));
    // The mask keeps Qt's owner, group and other bits and leaves out the 0x0F00 bits, which Qt
    // reports for the current user.
    EXPECT_EQ(QFile::permissions(path("m.qlt")).toInt() & 0xF0FF, mode.toInt() & 0xF0FF);
}

TEST_F(ZlbWrite, SetFileEntryAndWriteRegistryBuildAnArchiveByHand)
{
    put("a.txt", text(2000));
    zip.CreateArchive("h.qlt");
    QStringList list{"a.txt"};
    ASSERT_TRUE(zip.AddFiles(list));
    TZLBFileEntry e = zip.GetFileEntry(0);
    e.FileName = "renamed.txt";
    // SetFileEntry changes the entry in memory only, and FindFile at once sees the new name in
    // place of the old one.
    zip.SetFileEntry(0, e);
    EXPECT_EQ(zip.FindFile("renamed.txt"), 0);
    EXPECT_EQ(zip.FindFile("a.txt"), -1);

    // The blocks of the file, then the registry and trailer from memory.
    QFile out(path("hand.qlt"));
    ASSERT_TRUE(out.open(QIODevice::ReadWrite));
    // Copies the single block at offset 0; WriteRegistry then appends the registry and trailer
    // from the entries in memory.
    out.write(readFile(path("h.qlt")).first(e.StoredSize));
    ASSERT_TRUE(zip.WriteRegistry(out));
    out.close();
    EXPECT_EQ(contents("hand.qlt"), (QList<std::pair<QString, QByteArray>>{{"renamed.txt", text(2000)}}));
}

} // namespace
