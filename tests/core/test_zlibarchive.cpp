// Reading archives: the layout, opening and its failures, extraction and its
// safety rules, progress.
#include "zlb_test_support.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace zlbtest;

namespace {

// put writes bytes below the test folder and returns the full path, so an archive can be rewritten
// in place between cases.
class ZlbRead : public ArchiveTest {
protected:
    QString put(const QString &rel, const QByteArray &bytes)
    {
        writeFile(path(rel), bytes);
        return path(rel);
    }
};

TEST_F(ZlbRead, TwoMemberExampleIsLaidOutByteForByte)
{
    const QByteArray textBytes = text(5000);
    // The picture is stored as it is (the entry's Raw flag is true), so its bytes must appear
    // unchanged in the file.
    const QByteArray picture = QByteArray("\xFF\xD8\xFF\xE0", 4) + randomBytes(20000 - 4, 1);
    put("avattu.$$$", textBytes);
    put("data/temp/12345678.jpg", picture);
    zip.SavePaths = true;
    zip.CompressionLevel = fcMaximum;
    zip.CreateArchive("c.qlt");
    QStringList files{"avattu.$$$", "data/temp/12345678.jpg"};
    // AddFiles empties the list it is given when every file was added, as the next check shows.
    ASSERT_TRUE(zip.AddFiles(files));
    EXPECT_TRUE(files.isEmpty());

    const QByteArray a = readFile(path("c.qlt"));
    // The block the test expects for fcMaximum: a zlib stream at level 9.
    const QByteArray textBlock = zlibStream(textBytes, 9);
    // r is where the registry starts: the two blocks lie back to back from offset 0, so their
    // sizes add up to it.
    const qsizetype r = textBlock.size() + picture.size();
    // The file must be longer than the blocks plus the 36-byte trailer, so a registry lies between
    // them.
    ASSERT_GT(a.size(), r + 36);
    // Blocks back to back from offset 0: the deflated text, then the picture as it is.
    EXPECT_EQ(a.first(textBlock.size()), textBlock);
    EXPECT_EQ(a.mid(textBlock.size(), picture.size()), picture);

    // Trailer fields as read here: CRC of everything before the trailer at 0, member count at 4,
    // stored registry size at 12, registry offset r at 16, and a byte at 20 that is 1 for this
    // compressed registry, followed by zero padding.
    const QByteArray trailer = a.last(36);
    EXPECT_EQ(getU32(trailer, 0), crc(a.first(a.size() - 36)));
    EXPECT_EQ(getU32(trailer, 4), 2u);
    EXPECT_EQ(getU32(trailer, 8), 1u);
    EXPECT_EQ(getU32(trailer, 16), quint32(r));
    EXPECT_EQ(trailer[20], 1);
    EXPECT_EQ(trailer.mid(21), QByteArray(15, '\0'));
    const quint32 registryStored = getU32(trailer, 12);
    // The file is exactly blocks, registry and trailer, with no gap.
    EXPECT_EQ(a.size(), r + registryStored + 36);

    // Each entry takes 532 bytes, so two entries inflate to at most 2 * 532. The stored path uses
    // backslashes, and the second entry's offset is the size of the text block.
    const QByteArray registry = inflateAll(a.mid(r, registryStored), 2 * 532);
    EXPECT_EQ(registry, entryBytes("avattu.$$$", "", 5000, quint32(textBlock.size()), 0, crc(textBytes), false, 3)
                            + entryBytes("12345678.jpg", "data\\temp\\", 20000, 20000, quint32(textBlock.size()),
                                         crc(picture), true, 0));

    // The component reads back what it wrote.
    ASSERT_EQ(zip.GetFileCount(), 2);
    const TZLBFileEntry e = zip.GetFileEntry(1);
    EXPECT_EQ(e.FilePath, "data\\temp\\");
    EXPECT_EQ(e.FileName, "12345678.jpg");
    EXPECT_TRUE(e.Raw);
    EXPECT_EQ(e.Offset, quint32(textBlock.size()));
}

TEST_F(ZlbRead, EntryBytesFollowTheTable)
{
    TZLBFileEntry e;
    // In entryBytes é appears as the single byte E9, so names are stored one byte per character.
    e.FileName = QString::fromUtf16(u"kansi\u00E9.jpg");
    e.UncompressedSize = 0x01020304;
    e.StoredSize = 5;
    e.Offset = 0xA0B0C0D0;
    e.CRC32 = 0xDEADBEEF;
    e.Level = 3;
    const QByteArray b = e.toBytes();
    EXPECT_EQ(b, entryBytes("kansi\xE9.jpg", "", 0x01020304, 5, 0xA0B0C0D0, 0xDEADBEEF, false, 3));

    e.FilePath = "data\\temp\\";
    e.FileName = QString(300, u'x');
    e.Raw = true;
    e.Level = 0;
    // Round trip through toBytes and fromBytes; path, Raw flag and offset must survive unchanged.
    const TZLBFileEntry back = TZLBFileEntry::fromBytes(e.toBytes());
    EXPECT_EQ(back.FileName, QString(255, u'x')) << "names are cut at 255 characters";
    EXPECT_EQ(back.FilePath, "data\\temp\\");
    EXPECT_TRUE(back.Raw);
    EXPECT_EQ(back.Offset, 0xA0B0C0D0u);
}

TEST_F(ZlbRead, EachEntryKeepsItsOwnStoredPath)
{
    // Neighbours whose paths are the same, differ in one letter, or are empty.
    const QList<Member> members = {{"a.jpg", "data\\temp\\", "1"}, {"b.jpg", "data\\temp\\", "2"},
                                   {"c.jpg", "data\\tamp\\", "3"}, {"d.jpg", "", "4"},
                                   {"e.jpg", "", "5"},               {"f.jpg", "data\\", "6"},
                                   {"g.jpg", "data\\temp\\", "7"}};
    // The same members are read under a compressed and then a raw registry, entry by entry, so one
    // entry's path never leaks into its neighbour's.
    for (bool compressed : {true, false}) {
        SCOPED_TRACE(compressed ? "compressed registry" : "raw registry");
        ASSERT_TRUE(zip.OpenArchive(put("p.qlt", buildArchive(members, compressed))));
        ASSERT_EQ(zip.GetFileCount(), members.size());
        for (int i = 0; i < zip.GetFileCount(); ++i) {
            EXPECT_EQ(zip.GetFileEntry(i).FileName, QString::fromLatin1(members[i].name));
            EXPECT_EQ(zip.GetFileEntry(i).FilePath, QString::fromLatin1(members[i].path)) << i;
        }
    }
}

TEST_F(ZlbRead, EmptyArchiveWithRawRegistryOpens)
{
    // Zero members and a zero-size raw registry: opening must still succeed and fire
    // OnArchiveOpened exactly once.
    const QString name = put("empty.qlt", withTrailer({}, 0, 0, 0, false));
    int opened = 0;
    Progress progress;
    progress.attach(zip);
    zip.OnArchiveOpened = [&] { ++opened; };
    EXPECT_TRUE(zip.OpenArchive(name));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(zip.GetFileCount(), 0);
    EXPECT_EQ(zip.ArchiveName(), name);
    ASSERT_FALSE(progress.reports.empty());
    EXPECT_EQ(progress.reports.back(), std::make_pair(name, 0)) << "idle after open: the archive name";
    zip.CloseArchive();
    // Closing reports an empty name with 0, the idle state without an archive.
    EXPECT_EQ(progress.reports.back(), std::make_pair(QString(), 0));
    EXPECT_FALSE(zip.IsOpen());
    // An empty name returns false rather than throwing, since only the return value is checked.
    EXPECT_FALSE(zip.OpenArchive(QString()));
}

TEST_F(ZlbRead, BrokenArchivesFailToOpenWithTheirMessage)
{
    const QByteArray good = buildArchive({{"a.txt", "", text(3000), false}, {"b.jpg", "data\\temp\\", randomBytes(900, 2)}});
    // The registry offset, read from the field at 16 of the last 36 bytes.
    const quint32 r = getU32(good.last(36), 16);
    // Writes a 32-bit value into a copy of the good archive and, unless fix is false, recomputes
    // the trailer CRC. The failure then comes from the patched field, not from the checksum.
    auto patched = [&](qsizetype at, quint32 value, bool fix = true) {
        QByteArray a = good;
        putU32(a, at, value);
        if (fix)
            fixCrc(a);
        return a;
    };
    // Two keys that differ only in the ASCII case of path and name; opening refuses them as the
    // same key.
    auto dupKeys = [] {
        return buildArchive({{"x.jpg", "data\\", "1"}, {"X.JPG", "DATA\\", "2"}});
    };
    struct Case {
        const char *what;
        std::function<QByteArray()> bytes;
        QString message;
    };
    const QString corrupted = "The archive file appears to be corrupted";
    const QString badList = "Unable to read archive file list";
    // Bytes whose CRC no longer matches give the corrupted message. Bytes that pass the CRC but
    // describe an impossible registry give the list message. Offsets count from the end: size - 32
    // is the count at trailer offset 4, size - 20 the registry offset at 16, and size - 37 the
    // last byte before the trailer.
    const std::vector<Case> cases = {
        {"a byte before the trailer changed", [&] { QByteArray a = good; a[a.size() - 37] = char(a[a.size() - 37] ^ 1); return a; }, corrupted},
        {"first byte changed", [&] { QByteArray a = good; a[0] = char(a[0] ^ 0x40); return a; }, corrupted},
        {"shorter than a trailer", [] { return QByteArray(35, '\0'); }, corrupted},
        {"empty file", [] { return QByteArray(); }, corrupted},
        {"count far beyond the file", [&] { return patched(good.size() - 32, 0x7FFFFFFF); }, badList},
        {"count one too many", [&] { return patched(good.size() - 32, 3); }, badList},
        {"registry offset beyond the file", [&] { return patched(good.size() - 20, 0xFFFFFFF0); }, badList},
        {"registry offset into the blocks", [&] { return patched(good.size() - 20, r - 10); }, badList},
        {"raw registry cut short", [&] {
             // Ten bytes are cut from the end of the raw registry, so its one 532-byte entry can
             // no longer be read whole.
             QByteArray a = buildArchive({{"a.txt", "", "abc"}}, false);
             QByteArray body = a.first(a.size() - 36 - 10);
             return withTrailer(body, 1, 0, 3, false);
         }, badList},
        {"member block past the registry", [&] {
             QByteArray a = buildArchive({{"a.txt", "", "abc"}}, false);
             // The raw registry starts at 3, after the three-byte block, and 516 within an entry
             // is the stored size. A size of 4 makes the block run one byte into the registry.
             putU32(a, 3 + 516, 4);
             fixCrc(a);
             return a;
         }, badList},
        {"member offset past the registry", [&] {
             QByteArray a = buildArchive({{"a.txt", "", "abc"}}, false);
             // Entry field 520 is the block offset; all ones puts it far past the registry.
             putU32(a, 3 + 520, 0xFFFFFFFF);
             fixCrc(a);
             return a;
         }, badList},
        {"compressed registry is garbage", [&] {
             // 200 random bytes declared as a compressed registry of 100 stored bytes starting at
             // 100, which cannot inflate into entries.
             QByteArray body = randomBytes(200, 3);
             return withTrailer(body, 1, 100, 100, true);
         }, badList},
        {"the same key twice, differing in case", dupKeys, badList},
        {"two blocks share bytes", [] {
             QByteArray a = buildArchive({{"a.jpg", "", randomBytes(100, 1)}, {"b.jpg", "", randomBytes(100, 2)}}, false);
             // The two raw 100-byte blocks end at 200, so the second entry's offset field sits at
             // 200 + 532 + 520. A value of 50 overlaps the first block; 0 at the next case names
             // the very same block.
             putU32(a, 200 + 532 + 520, 50);
             fixCrc(a);
             return a;
         }, badList},
        {"two entries name one block", [] {
             QByteArray a = buildArchive({{"a.jpg", "", randomBytes(100, 1)}, {"b.jpg", "", randomBytes(100, 2)}}, false);
             putU32(a, 200 + 532 + 520, 0);
             fixCrc(a);
             return a;
         }, badList},
        {"more members than the file has room for", [] {
             QList<Member> empty;
             // 2000 members without content under one path; only their registry entries take room
             // in the file.
             for (int i = 0; i < 2000; ++i)
                 empty.push_back({"e" + QByteArray::number(i) + ".jpg", "data\\temp\\", ""});
             return buildArchive(empty);
         }, badList},
        {"members that claim far more than the file can inflate to", [] {
             // A three-byte block whose size field claims 0x7FFFFFFF.
             return buildArchive({{"big.jpg", "", "abc", true, {}, {}, 0x7FFFFFFF}});
         }, badList},
        {"members that inflate to 80 MiB from 80 KB", [] {
             // 80 MiB of zeros deflate to a small block but exceed the 64 MiB limit named in the
             // large-collection test.
             return buildArchive({{"zeros.jpg", "", QByteArray(80 << 20, '\0'), false}});
         }, badList},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = put("broken.qlt", c.bytes());
        // A failed open leaves nothing open, so calls that need an archive throw afterwards.
        EXPECT_EQ(errorOf([&] { zip.OpenArchive(name); }), c.message);
        EXPECT_FALSE(zip.IsOpen());
        EXPECT_EQ(errorOf([&] { zip.GetFileCount(); }), "No archive is currently open");
    }

    EXPECT_EQ(errorOf([&] { zip.OpenArchive(path("missing.qlt")); }), "Archive file not found");
    // The temporary folder exists but cannot be opened as a file; its path appears in the message.
    EXPECT_EQ(errorOf([&] { zip.OpenArchive(tmp.path()); }), QString("Unable to open file (%1)").arg(tmp.path()));
    EXPECT_FALSE(zip.IsOpen());
}

TEST_F(ZlbRead, TheLimitsLeaveRoomForLargeCollections)
{
    // 20,000 small covers, a text of empty cards that deflates to about a
    // sixtieth, and a 60 MiB member of zeros (under the 64 MiB any archive may hold).
    QList<Member> members;
    QByteArray cards;
    for (int i = 0; i < 20000; ++i) {
        // Each cover gets its own seed, so every block holds different random bytes.
        members.push_back({QByteArray::number(10000000 + i) + ".jpg", "data\\temp\\", randomBytes(100, quint32(i))});
        // Each card is mostly empty lines and repeated FALSE fields, which is why the text
        // deflates so far.
        cards += "Movie " + QByteArray::number(i) + QByteArray("\r\n").repeated(38) + QByteArray("FALSE\r\n").repeated(9)
                 + "\r\n0\r\nFALSE\r\n" + QByteArray("\r\n").repeated(6) + "## Seuraava kortti\r\n";
    }
    members.push_back({"avattu.$$$", "", cards, false});
    members.push_back({"zeros.bin", "", QByteArray(60 << 20, '\0'), false});
    // Opening must pass the count, registry and size limits with 20,002 members.
    ASSERT_TRUE(zip.OpenArchive(put("large.qlt", buildArchive(members))));
    EXPECT_EQ(zip.GetFileCount(), 20002);
    QBuffer text;
    text.open(QIODevice::ReadWrite);
    // Index 20000 is avattu.$$$, the first member after the 20,000 covers.
    EXPECT_TRUE(zip.ExtractToStream(20000, text));
    EXPECT_EQ(text.data(), cards);
}

TEST_F(ZlbRead, AFailedMemberRemovesOnlyAFileItsExtractionCreated)
{
    const QByteArray content = text(9000);
    // A valid zlib stream with one middle byte flipped, used as the stored block so inflation
    // fails partway through.
    QByteArray damaged = zlibStream(content);
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x55);
    struct Case {
        const char *what;
        Member member;
        bool checkCrc;
        bool existed;
        bool keep; // an OnReplaceFile handler that keeps existing files
        QByteArray after; // the target afterwards; "<missing>" when there is none
    };
    // after is "<missing>" when the target must be gone, a null array when an existing file only
    // has to remain, and "old" when the handler kept it untouched.
    const std::vector<Case> cases = {
        {"damaged, new target", {"m.txt", "", content, false, {}, damaged}, false, false, false, "<missing>"},
        {"wrong CRC, new target", {"m.txt", "", content, false, 0x1234}, true, false, false, "<missing>"},
        {"block too short, new target", {"m.txt", "", "abc", true, {}, {}, 4}, false, false, false, "<missing>"},
        {"damaged, over an existing file", {"m.txt", "", content, false, {}, damaged}, false, true, false, {}},
        {"damaged, existing file kept", {"m.txt", "", content, false, {}, damaged}, false, true, true, "old"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(zip.OpenArchive(put("f.qlt", buildArchive({c.member}))));
        zip.CheckCRC = c.checkCrc;
        // Reset, so that a handler from an earlier case does not carry into this one.
        zip.OnReplaceFile = nullptr;
        if (c.keep)
            zip.OnReplaceFile = [](const QString &, bool &replace) { replace = false; };
        // The whole-archive path and the single-file path must follow the same removal rule.
        for (bool all : {false, true}) {
            QDir(path("out")).removeRecursively();
            if (c.existed)
                writeFile(path("out/m.txt"), "old");
            // errorOf turns a thrown error into its message, or into "<no error>" when the call
            // returns normally.
            const QString error = errorOf([&] { all ? zip.ExtractAll(path("out/")) : zip.ExtractFile(path("out/"), "m.txt"); });
            // A kept file skips the member, so its damaged data raises no error.
            if (c.keep)
                EXPECT_EQ(error, "<no error>");
            else
                EXPECT_NE(error, "<no error>");
            if (c.after.isNull())
                EXPECT_TRUE(QFileInfo::exists(path("out/m.txt"))) << "a file that was there is never removed";
            else
                EXPECT_EQ(readFile(path("out/m.txt")), c.after);
        }
    }
}

TEST_F(ZlbRead, LargeArchivesAreCheckedWhole)
{
    // Checked in chunks of 4 MiB side by side, the last one short: a change on
    // either side of every chunk boundary is found.
    constexpr qsizetype chunk = 4 << 20;
    // The 9 MiB block makes the file span more than two 4 MiB chunks, which the offsets below
    // need.
    const QByteArray good = buildArchive({{"big.bin", "", QByteArray(9 << 20, 'b')}, {"small.txt", "", "s"}});
    const QString name = put("big.qlt", good);
    ASSERT_TRUE(zip.OpenArchive(name));
    EXPECT_EQ(zip.GetFileCount(), 2);
    // Both sides of the boundaries at 4 and 8 MiB, a point inside the second chunk, the first
    // byte, and the last byte before the trailer.
    for (qsizetype at : {qsizetype(0), chunk - 1, chunk, qsizetype(6 << 20) + 7, 2 * chunk - 1, 2 * chunk,
                         good.size() - 37}) {
        SCOPED_TRACE(at);
        QByteArray bad = good;
        // Each copy changes one bit and keeps the stale trailer CRC.
        bad[at] = char(bad[at] ^ 0x10);
        put("big.qlt", bad);
        EXPECT_EQ(errorOf([&] { zip.OpenArchive(name); }), "The archive file appears to be corrupted");
        EXPECT_FALSE(zip.IsOpen());
    }
}

namespace {

// A 9 MiB archive of two members, and copies of it whose registry starts with
// garbage: one with the checksum made right again, one with a block damaged too.
struct DamagedRegistries {
    QByteArray good;
    QByteArray badRegistry;
    QByteArray bothDamaged;
};

// seed varies the random content, so the two tests that use this work on different files.
DamagedRegistries damagedRegistries(int seed)
{
    DamagedRegistries d;
    d.good = buildArchive({{"big.bin", "", randomBytes(9 << 20, seed)}, {"small.txt", "", "s"}});
    // r comes from the trailer's registry offset field; the first eight bytes of the registry are
    // overwritten.
    const qsizetype r = getU32(d.good.last(36), 16);
    d.badRegistry = d.good;
    for (qsizetype at = r; at < r + 8; ++at)
        d.badRegistry[at] = char(0xA5);
    // bothDamaged is copied before fixCrc, so it keeps the good file's checksum. Byte 5 lies
    // inside the big block.
    d.bothDamaged = d.badRegistry;
    fixCrc(d.badRegistry);
    d.bothDamaged[5] = char(d.bothDamaged[5] ^ 1);
    return d;
}

} // namespace

TEST_F(ZlbRead, ALargeArchiveIsRefusedForItsChecksumBeforeItsRegistry)
{
    const auto [good, badRegistry, bothDamaged] = damagedRegistries(6);
    QByteArray blockDamaged = good;
    blockDamaged[5] = char(blockDamaged[5] ^ 1);
    struct Case {
        const char *what;
        QByteArray bytes;
        QString message;
    };
    const std::vector<Case> cases = {
        {"registry garbage, checksum right", badRegistry, "Unable to read archive file list"},
        {"registry garbage, checksum wrong", bothDamaged, "The archive file appears to be corrupted"},
        {"registry whole, checksum wrong", blockDamaged, "The archive file appears to be corrupted"},
    };
    const QString name = path("big.qlt");
    // The outcome must be the same with and without a progress handler attached.
    for (bool watched : {false, true}) {
        Progress progress;
        if (watched)
            progress.attach(zip);
        else
            zip.OnProgress = nullptr;
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (watched ? ", progress watched" : ""));
            put("big.qlt", c.bytes);
            progress.reports.clear();
            EXPECT_EQ(errorOf([&] { zip.OpenArchive(name); }), c.message);
            EXPECT_FALSE(zip.IsOpen());
            if (c.message != "Unable to read archive file list") {
                EXPECT_TRUE(progress.percentagesFor("Extracting archive registry").empty())
                    << "the registry of a damaged file is not reported as read";
            }
        }
        put("big.qlt", good);
        progress.reports.clear();
        ASSERT_TRUE(zip.OpenArchive(name));
        EXPECT_EQ(zip.GetFileEntry(1).FileName, "small.txt");
        if (watched) {
            // Two entries make a 1064-byte registry, under one 4096-byte chunk, so a single 100 is
            // reported.
            EXPECT_EQ(progress.percentagesFor("Extracting archive registry"), std::vector<int>{100});
        }
    }
}

// A check left running while members are extracted finds what opening would
// have found: a whole file passes and stays open, a damaged block closes the
// archive once the check is asked for, and a registry that cannot be read is
// refused at once, as corrupted when the file is damaged too. With progress
// watched, the file is checked at once.
TEST_F(ZlbRead, ACheckLeftRunningFindsWhatOpeningWouldHave)
{
    const auto [good, badRegistry, bothDamaged] = damagedRegistries(7);
    QByteArray blockDamaged = good;
    // One bit is flipped in the middle of the 9 MiB block, far from the small member that is
    // extracted.
    blockDamaged[(9 << 20) / 2] = char(blockDamaged[(9 << 20) / 2] ^ 0x10);
    QByteArray smallDamaged = buildArchive({{"a.txt", "", "aaaa"}, {"small.txt", "", "s"}});
    smallDamaged[1] = char(smallDamaged[1] ^ 1);

    struct Case {
        const char *what;
        QByteArray bytes;
        QString openError; // empty: the open succeeds
        bool whole = false;
    };
    const std::vector<Case> cases = {
        {"whole", good, {}, true},
        {"a block damaged", blockDamaged, {}, false},
        {"a small archive damaged", smallDamaged, {}, false},
        {"registry garbage, checksum right", badRegistry, "Unable to read archive file list"},
        {"registry garbage, checksum wrong", bothDamaged, "The archive file appears to be corrupted"},
    };
    const QString name = path("big.qlt");
    zip.OnProgress = nullptr;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        put("big.qlt", c.bytes);
        // Removing the previous output makes the read below prove that this extraction happened.
        QFile::remove(path("out/small.txt"));
        if (!c.openError.isEmpty()) {
            EXPECT_EQ(errorOf([&] { zip.OpenArchiveCheckingLater(name); }), c.openError);
            EXPECT_FALSE(zip.IsOpen());
            continue;
        }
        ASSERT_TRUE(zip.OpenArchiveCheckingLater(name));
        // Extraction works before any check has run, even from a damaged file.
        zip.ExtractFile(path("out/"), "small.txt");
        EXPECT_EQ(readFile(path("out/small.txt")), "s");
        // The first call reports the result and closes a damaged archive.
        EXPECT_EQ(zip.CheckOpenedArchive(), c.whole);
        EXPECT_EQ(zip.IsOpen(), c.whole);
        EXPECT_TRUE(zip.CheckOpenedArchive()) << "nothing is left to check";
        zip.CloseArchive();
    }

    Progress progress;
    progress.attach(zip);
    put("big.qlt", blockDamaged);
    EXPECT_EQ(errorOf([&] { zip.OpenArchiveCheckingLater(name); }), "The archive file appears to be corrupted");
    EXPECT_FALSE(zip.IsOpen());
}

TEST_F(ZlbRead, OperationsNeedAnOpenArchiveAndAValidIndex)
{
    const QString noArchive = "No archive is currently open";
    QStringList list{"x"};
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    // Each call that needs an open archive throws the same message.
    const std::vector<std::pair<const char *, std::function<void()>>> closed = {
        {"GetFileCount", [&] { zip.GetFileCount(); }},
        {"FindFile", [&] { zip.FindFile("x"); }},
        {"ExtractAll", [&] { zip.ExtractAll(path("out/")); }},
        {"ExtractFile", [&] { zip.ExtractFile(path("out/"), "x"); }},
        {"AddFile", [&] { zip.AddFile("x"); }},
        {"AddFiles", [&] { zip.AddFiles(list); }},
        {"UpdateFiles", [&] { zip.UpdateFiles(list); }},
    };
    for (const auto &[what, call] : closed) {
        SCOPED_TRACE(what);
        EXPECT_EQ(errorOf(call), noArchive);
    }
    // The failed AddFiles and UpdateFiles calls left the caller's list untouched.
    EXPECT_EQ(list, QStringList{"x"});

    ASSERT_TRUE(zip.OpenArchive(put("one.qlt", buildArchive({{"a.txt", "", "abc"}}))));
    // With one member, -1, 1 (equal to the count) and 1000 all fall outside the range.
    for (int index : {-1, 1, 1000}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(errorOf([&] { zip.GetFileEntry(index); }), "Index out of bounds");
        EXPECT_EQ(errorOf([&] { zip.ExtractToStream(index, buffer); }), "Index out of bounds");
        EXPECT_EQ(errorOf([&] { zip.SetFileEntry(index, TZLBFileEntry{}); }), "Index out of bounds");
    }
}

TEST_F(ZlbRead, ExtractFileFindsKeysIgnoringTheCaseOfAToZOnly)
{
    // The stored name holds Latin-1 é, which shows that only A to Z fold case when keys are
    // compared.
    const QString name = put("k.qlt", buildArchive({{"avattu.$$$", "", text(700), false},
                                                    {"Kansi\xE9.jpg", "data\\temp\\", "picture"},
                                                    {"12345678.jpg", "data\\temp\\", "cover"}}));
    ASSERT_TRUE(zip.OpenArchive(name));
    struct Case {
        QString key;
        QString file; // expected below the target folder, or empty when not found
    };
    // A key is the stored path plus the name; "/" is accepted in place of a backslash, and the
    // whole key must match.
    const std::vector<Case> cases = {
        {"AVATTU.$$$", "avattu.$$$"},
        {"DATA\\TEMP\\12345678.JPG", "12345678.jpg"},
        {"data/temp/12345678.jpg", "12345678.jpg"},
        {QString::fromUtf16(u"data\\temp\\kansi\u00E9.jpg"), QString::fromUtf16(u"Kansi\u00E9.jpg")},
        {QString::fromUtf16(u"data\\temp\\Kansi\u00C9.jpg"), {}}, // accented letters keep their case
        {"12345678.jpg", {}},                                    // the path is part of the key
        {"data\\temp\\12345678.jp", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        QDir(path("out")).removeRecursively();
        const QString err = errorOf([&] { zip.ExtractFile(path("out/"), c.key); });
        if (c.file.isEmpty()) {
            EXPECT_EQ(err, "File not found in archive");
            EXPECT_TRUE(filesBelow(path("out")).isEmpty());
        } else {
            EXPECT_EQ(err, "<no error>");
            EXPECT_EQ(filesBelow(path("out")), QStringList{c.file});
        }
    }
    EXPECT_TRUE(zip.IsOpen());
}

TEST_F(ZlbRead, ExtractionBuildsTheTargetFromFolderAndStoredPath)
{
    // Stored paths with a leading backslash, a doubled one, and both together.
    const QString name = put("p.qlt", buildArchive({{"a.txt", "", "A"},
                                                    {"b.jpg", "\\data\\", "B"},
                                                    {"c.jpg", "data\\\\temp\\", "C"},
                                                    {"d.jpg", "\\\\deep\\er\\", "D"}}));
    ASSERT_TRUE(zip.OpenArchive(name));
    QStringList extracted;
    zip.OnFileExtracted = [&](const QString &f) { extracted << f; };

    zip.ExtractWithPath = true;
    zip.ExtractAll(path("with/"));
    // Empty segments are dropped, so every file lands below the target.
    EXPECT_EQ(filesBelow(path("with")), (QStringList{"a.txt", "data/b.jpg", "data/temp/c.jpg", "deep/er/d.jpg"}));
    EXPECT_EQ(readFile(path("with/data/temp/c.jpg")), "C");
    // The folder as given followed directly by the name, without the member's path.
    EXPECT_EQ(extracted, (QStringList{path("with/a.txt"), path("with/b.jpg"), path("with/c.jpg"), path("with/d.jpg")}));

    zip.ExtractWithPath = false;
    // Without stored paths every file goes straight into the folder, and a target without a
    // trailing slash still works.
    zip.ExtractAll(path("flat"));
    EXPECT_EQ(filesBelow(path("flat")), (QStringList{"a.txt", "b.jpg", "c.jpg", "d.jpg"}));

    // Existing folders are found ignoring case, as the Windows program's files expect.
    QDir().mkpath(path("mixed/Data"));
    zip.ExtractWithPath = true;
    zip.ExtractFile(path("mixed/"), "\\DATA\\b.jpg");
    EXPECT_EQ(filesBelow(path("mixed")), QStringList{"Data/b.jpg"});

    // A stored path beginning with "\" stays below a relative target too.
    zip.ExtractFile(QString(), "\\data\\b.jpg");
    // An empty folder resolves against the working directory, which this expected path shows to be
    // the test folder.
    EXPECT_EQ(readFile(path("data/b.jpg")), "B");
}

TEST_F(ZlbRead, ReplaceHandlerDecidesOverExistingFiles)
{
    const QString name = put("r.qlt", buildArchive({{"a.txt", "", "new"}}));
    ASSERT_TRUE(zip.OpenArchive(name));
    struct Case {
        const char *what;
        bool assigned;
        bool answer;
        QByteArray expected;
        int extractedEvents;
    };
    // With no handler, files are overwritten. With a handler, replace starts false and only a
    // handler that sets it to true overwrites. OnFileExtracted fires only for files that are
    // actually written.
    const std::vector<Case> cases = {
        {"no handler overwrites", false, false, "new", 1},
        {"a handler that does nothing keeps", true, false, "old", 0},
        {"a handler that says replace overwrites", true, true, "new", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The existing file is restored before each case.
        put("out/a.txt", "old");
        QStringList asked;
        int extracted = 0;
        zip.OnFileExtracted = [&](const QString &) { ++extracted; };
        zip.OnReplaceFile = nullptr;
        if (c.assigned)
            zip.OnReplaceFile = [&](const QString &f, bool &replace) {
                asked << f + (replace ? "=true" : "=false");
                if (c.answer)
                    replace = true;
            };
        zip.ExtractAll(path("out/"));
        EXPECT_EQ(readFile(path("out/a.txt")), c.expected);
        EXPECT_EQ(extracted, c.extractedEvents);
        // The handler receives the full target path and the initial false.
        EXPECT_EQ(asked, c.assigned ? QStringList{path("out/a.txt") + "=false"} : QStringList{});
    }
    // A file that does not exist is written without asking.
    QStringList asked;
    zip.OnFileExtracted = nullptr; // its counter belonged to the loop above
    zip.OnReplaceFile = [&](const QString &f, bool &) { asked << f; };
    zip.ExtractAll(path("fresh/"));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(readFile(path("fresh/a.txt")), "new");
}

TEST_F(ZlbRead, MembersEscapingTheTargetAreRefusedAndNothingIsWritten)
{
    struct Case {
        QByteArray name;
        QByteArray path;
    };
    // Parent steps, drive letters, separators inside names, an empty name and an embedded NUL;
    // each must be refused as member 1.
    const std::vector<Case> cases = {
        {"evil.txt", "..\\"},
        {"evil.txt", "data\\..\\..\\"},
        {"evil.txt", "\\..\\"},
        {"evil.txt", "../"},
        {"evil.txt", "C:\\windows\\"},
        {"evil.txt", "c:"},
        {"..\\evil.txt", ""},
        {"../evil.txt", ""},
        {"sub\\evil.txt", ""},
        {"c:evil.txt", ""},
        {"..", ""},
        {"", "data\\"},
        {QByteArray("ev\0il.txt", 9), ""},
    };
    for (bool withPath : {true, false}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.path.constData()) + " | " + c.name.constData() + (withPath ? " with path" : ""));
            QDir(path("jail")).removeRecursively();
            QDir().mkpath(path("jail/inner"));
            // The good member comes first, so it is extracted before the bad one stops ExtractAll.
            const QString name = put("t.qlt", buildArchive({{"ok.txt", "", "fine"}, {c.name, c.path, "pwned"}}));
            ASSERT_TRUE(zip.OpenArchive(name));
            zip.ExtractWithPath = withPath;
            EXPECT_EQ(QString("File (1) is corrupt"), errorOf([&] { zip.ExtractAll(path("jail/inner/")); }));
            EXPECT_EQ(filesBelow(path("jail")), QStringList{"inner/ok.txt"}) << "the good member stays, nothing else";
            // The key is the stored path plus the name, read as Latin-1.
            EXPECT_EQ(errorOf([&] { zip.ExtractFile(path("jail/inner/"), QString::fromLatin1(c.path + c.name)); }),
                      "File (1) is corrupt");
            EXPECT_EQ(filesBelow(path("jail")), QStringList{"inner/ok.txt"});
            EXPECT_TRUE(zip.IsOpen());
        }
    }
    // Nothing landed one level up, outside the jail, either.
    EXPECT_FALSE(QFile::exists(path("evil.txt")));
}

TEST_F(ZlbRead, DamagedMembersReportTheirIndex)
{
    const QByteArray content = text(9000);
    QByteArray garbage = zlibStream(content);
    garbage[garbage.size() / 2] = char(garbage[garbage.size() / 2] ^ 0x55);
    struct Case {
        const char *what;
        Member member;
        bool checkCrc;
        QString all;  // ExtractAll's error
        QString file; // ExtractFile's error
    };
    const QString ok = "<no error>";
    // A bad CRC reads as corrupt under ExtractAll but as a CRC failure under ExtractFile; damage
    // or a short block is corrupt under both. The index is 1 because first.txt comes before the
    // member.
    const std::vector<Case> cases = {
        {"wrong CRC, not checked", {"m.txt", "", content, false, 0x1234}, false, ok, ok},
        {"wrong CRC, checked", {"m.txt", "", content, false, 0x1234}, true, "File (1) is corrupt", "File (1) failed CRC check"},
        {"raw member, wrong CRC", {"m.txt", "", "abcdef", true, 0x1234}, true, "File (1) is corrupt", "File (1) failed CRC check"},
        {"right CRC, checked", {"m.txt", "", content, false}, true, ok, ok},
        {"zlib data damaged", {"m.txt", "", content, false, {}, garbage}, false, "File (1) is corrupt", "File (1) is corrupt"},
        {"zlib stream shorter than the size", {"m.txt", "", content, false, {}, {}, 9001}, false, "File (1) is corrupt", "File (1) is corrupt"},
        {"raw block shorter than the size", {"m.txt", "", "abc", true, {}, {}, 4}, false, "File (1) is corrupt", "File (1) is corrupt"},
        {"not a zlib stream", {"m.txt", "", content, false, {}, randomBytes(100, 4)}, false, "File (1) is corrupt", "File (1) is corrupt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(zip.OpenArchive(put("d.qlt", buildArchive({{"first.txt", "", "1st"}, c.member}))));
        zip.CheckCRC = c.checkCrc;
        QDir(path("out")).removeRecursively();
        EXPECT_EQ(errorOf([&] { zip.ExtractAll(path("out/")); }), c.all);
        EXPECT_EQ(readFile(path("out/first.txt")), "1st") << "members before the failure stay";
        EXPECT_EQ(errorOf([&] { zip.ExtractFile(path("out/"), "m.txt"); }), c.file);
        EXPECT_TRUE(zip.IsOpen());
    }
}

TEST_F(ZlbRead, ExtractToStreamWritesAtThePositionAndChecksTheWholeStream)
{
    const QByteArray content = text(12345);
    ASSERT_TRUE(zip.OpenArchive(put("s.qlt", buildArchive({{"a.txt", "", content, false}, {"b.bin", "", "raw!"}}))));
    zip.CheckCRC = true;
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    // A compressed member extracted into an empty buffer passes the CRC check.
    EXPECT_TRUE(zip.ExtractToStream(0, buffer));
    EXPECT_EQ(buffer.data(), content);

    // The check covers the stream from its start, so a stream that held bytes
    // before fails it.
    QBuffer used;
    used.open(QIODevice::ReadWrite);
    used.write("xx");
    // The check runs over the stream from offset 0, "xx" included, so it fails even though the
    // member's bytes are right.
    EXPECT_EQ(errorOf([&] { zip.ExtractToStream(1, used); }), "File (1) failed CRC check");
    // The member is written at the current position, 2, after the existing bytes, and is kept
    // after the failed check.
    EXPECT_EQ(used.data(), "xxraw!");
    zip.CheckCRC = false;
    used.seek(2);
    // Without the check, the same extraction at position 2 succeeds.
    EXPECT_TRUE(zip.ExtractToStream(1, used));
}

TEST_F(ZlbRead, StreamCrcCoversAllButTheLastBytes)
{
    QBuffer b;
    b.setData("123456789abc");
    b.open(QIODevice::ReadOnly);
    b.seek(5);
    // Leaving out the last 3 bytes keeps "123456789", whose CRC-32 is the standard check value;
    // the stream position is put back to 5.
    EXPECT_EQ(zip.StreamCRC(b, 3), 0xCBF43926u);
    EXPECT_EQ(b.pos(), 5);
    // Leaving out all the bytes, or more bytes than exist, gives 0; leaving out none covers the
    // whole buffer.
    EXPECT_EQ(zip.StreamCRC(b, 12), 0u);
    EXPECT_EQ(zip.StreamCRC(b, 20), 0u);
    EXPECT_EQ(zip.StreamCRC(b, 0), crc("123456789abc"));
}

TEST_F(ZlbRead, ProgressCountsChunksAndRoundsHalvesToEven)
{
    // 32768 bytes in chunks of 4096: 12.5, 25, 37.5 ... of which the halves go to the even neighbour.
    std::vector<Member> members = {{"half.bin", "", text(32768), false},
                                   {"empty.bin", "", ""},
                                   {"odd.bin", "", randomBytes(10000, 5)}};
    // Eleven entries make a registry of 5852 bytes: two chunks.
    for (int i = 0; i < 8; ++i)
        members.push_back({QByteArray("f") + QByteArray::number(i), "", "x"});
    const QString name = put("g.qlt", buildArchive(QList<Member>(members.begin(), members.end())));
    Progress progress;
    progress.attach(zip);
    ASSERT_TRUE(zip.OpenArchive(name));
    // Eleven 532-byte entries make 5852 bytes; the first 4096-byte chunk is 69.99 percent,
    // reported as 70.
    EXPECT_EQ(progress.percentagesFor("Extracting archive registry"), (std::vector<int>{70, 100}));
    EXPECT_EQ(progress.reports.back(), std::make_pair(name, 0));

    progress.reports.clear();
    zip.ExtractAll(path("out/"));
    // 12.5 goes to 12, 37.5 to 38, 62.5 to 62 and 87.5 to 88.
    EXPECT_EQ(progress.percentagesFor("Extracting half.bin"), (std::vector<int>{12, 25, 38, 50, 62, 75, 88, 100}));
    EXPECT_TRUE(progress.percentagesFor("Extracting empty.bin").empty()) << "a zero-length member reports nothing";
    // 10000 bytes: 4096 is 40.96 percent and 8192 is 81.92 percent, then 100.
    EXPECT_EQ(progress.percentagesFor("Extracting odd.bin"), (std::vector<int>{41, 82, 100}));
    EXPECT_EQ(progress.reports.back(), std::make_pair(name, 0));
    EXPECT_EQ(readFile(path("out/empty.bin")), QByteArray());
    // The empty member is still created as an empty file.
    EXPECT_TRUE(QFileInfo(path("out/empty.bin")).isFile());

    // A raw registry reports nothing while it is read.
    progress.reports.clear();
    // The same members under a raw registry.
    ASSERT_TRUE(zip.OpenArchive(put("raw.qlt", buildArchive(QList<Member>(members.begin(), members.end()), false))));
    EXPECT_EQ(progress.reports.size(), 2u); // closing the previous archive, then idle on the new one
}

TEST_F(ZlbRead, DestinationThatCannotBeMadeIsReported)
{
    ASSERT_TRUE(zip.OpenArchive(put("x.qlt", buildArchive({{"a.txt", "sub\\", "A"}}))));
    put("blocker", "a file where the folder should be");
    zip.ExtractWithPath = true;
    EXPECT_EQ(errorOf([&] { zip.ExtractAll(path("blocker/")); }), "Unable to create destination path");
    EXPECT_EQ(errorOf([&] { zip.ExtractFile(path("blocker/"), "sub\\a.txt"); }), "Unable to create destination path");
}

} // namespace
