// Writes of many members side by side and with blocks copied from an earlier
// archive give the bytes of the plain serial write.
#include "core/ZLIBArchive.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>

namespace {

// Deterministic pseudo-random bytes. The same seed gives equal content, which lets a member keep
// identical "before" and "now" bytes, and the result does not compress.
QByteArray noise(int size, quint32 seed)
{
    QRandomGenerator g(seed);
    QByteArray b(size, '\0');
    for (char &c : b)
        c = char(g.bounded(256));
    return b;
}

// Repeating lines carrying the salt character and a counter mod 977, cut to exactly size.
// Different salts give different but equally compressible content of the same length.
QByteArray text(int size, char salt)
{
    QByteArray b;
    while (b.size() < size)
        b += QByteArray("Card ") + salt + QByteArray::number(b.size() % 977) + " lorem ipsum dolor sit amet\r\n";
    return b.left(size);
}

class ParallelWrite : public ::testing::Test {
protected:
    // Creates data/temp up front so that put can write members there.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(dir.filePath("data/temp"))); }

    // Writes bytes under the temporary folder and returns the absolute file name. It uses EXPECT
    // rather than ASSERT because the function returns a value.
    QString put(const QString &relative, const QByteArray &bytes)
    {
        QFile f(dir.filePath(relative));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return f.fileName();
    }

    // Writes the files into a new archive; returns its bytes and the progress messages.
    QByteArray write(const QString &name, QStringList files, int threads, const QString &reuse = {},
                     TFileCompressionLevel level = fcMaximum, QStringList *progress = nullptr, bool *onCaller = nullptr)
    {
        const QString path = dir.filePath(name);
        QFile::remove(path);
        TZLBArchive zip;
        zip.CompressionLevel = level;
        zip.SavePaths = true;
        zip.Threads = threads;
        zip.ReuseArchive = reuse;
        // Remembers the calling thread; the progress handler sets *onCaller to false if it ever
        // runs on another thread.
        const auto caller = std::this_thread::get_id();
        zip.OnProgress = [&](const QString &msg, int pct) {
            if (onCaller && std::this_thread::get_id() != caller)
                *onCaller = false;
            if (progress)
                *progress << msg + ' ' + QString::number(pct);
        };
        // The archive exists only in memory until AddFiles writes it.
        zip.CreateArchive(path);
        // Keys keep the folder relative to the archive's own.
        const QString cwd = QDir::currentPath();
        QDir::setCurrent(dir.path());
        // Makes the names relative to the temporary folder so the keys read data/temp/... exactly
        // as in old.qlt. Reuse depends on keys that match.
        for (QString &f : files)
            f = QDir(dir.path()).relativeFilePath(f);
        const bool ok = zip.AddFiles(files);
        // The working directory is restored before any check can end the test.
        QDir::setCurrent(cwd);
        EXPECT_TRUE(ok);
        // Closing the archive comes before reading its bytes back from disk.
        zip.CloseArchive();
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(ParallelWrite, SerialParallelAndReusingWritesAreByteIdentical)
{
    // The members, as the earlier archive had them and as they are now.
    struct Member {
        const char *name;
        QByteArray before;
        QByteArray now;
        TFileCompressionLevel beforeLevel;
        bool reused;
    };
    const QByteArray jpeg = noise(100000, 1);
    const QByteArray plain = text(300000, 'a');
    // Blocks are expected to be reused only when the content and level are both unchanged.
    // Same-size different bytes, same content at another level, a member new to the archive, and
    // same-length text with another salt must all be packed again.
    const std::vector<Member> members = {
        {"data/temp/incompressible.jpg", jpeg, jpeg, fcMaximum, true},
        {"data/temp/compressible.gif", plain, plain, fcMaximum, true},
        {"data/temp/empty.jpg", QByteArray(), QByteArray(), fcMaximum, true},
        {"data/temp/same-size.jpg", noise(50000, 2), noise(50000, 3), fcMaximum, false},
        {"data/temp/other-level.gif", text(200000, 'b'), text(200000, 'b'), fcFastest, false},
        {"data/temp/new.jpg", QByteArray(), noise(70000, 4), fcMaximum, false},
        {"avattu.$$$", text(120000, 'c'), text(120000, 'd'), fcMaximum, false},
    };

    // The earlier archive: each member at its own level.
    QStringList files;
    {
        TZLBArchive old;
        old.SavePaths = true;
        old.CreateArchive(dir.filePath("old.qlt"));
        const QString cwd = QDir::currentPath();
        QDir::setCurrent(dir.path());
        for (const Member &m : members) {
            // new.jpg is left out so it is absent from the earlier archive.
            if (QByteArray(m.name) == "data/temp/new.jpg")
                continue;
            put(m.name, m.before);
            // The level is set before each single AddFiles, so every block in old.qlt is packed at
            // its member's own level.
            old.CompressionLevel = m.beforeLevel;
            QStringList one{QString::fromLatin1(m.name)};
            ASSERT_TRUE(old.AddFiles(one));
        }
        QDir::setCurrent(cwd);
    }
    // Overwrites each source with its current content; files collects the absolute names.
    for (const Member &m : members)
        files << put(m.name, m.now);

    QStringList serialProgress, parallelProgress, reuseProgress;
    bool onCaller = true;
    // Four writes: serial, four threads, four threads reusing old.qlt, and one thread reusing it.
    // All must give the serial bytes.
    const QByteArray serial = write("serial.qlt", files, 1, {}, fcMaximum, &serialProgress);
    const QByteArray parallel = write("parallel.qlt", files, 4, {}, fcMaximum, &parallelProgress, &onCaller);
    const QByteArray reused = write("reused.qlt", files, 4, dir.filePath("old.qlt"), fcMaximum, &reuseProgress, &onCaller);
    const QByteArray reusedSerially = write("reused1.qlt", files, 1, dir.filePath("old.qlt"));
    ASSERT_FALSE(serial.isEmpty());
    EXPECT_EQ(parallel, serial);
    EXPECT_EQ(reused, serial);
    EXPECT_EQ(reusedSerially, serial);
    // Progress messages name the archive file, so that name is swapped before the two lists are
    // compared.
    parallelProgress.replaceInStrings("parallel.qlt", "serial.qlt");
    EXPECT_EQ(parallelProgress, serialProgress) << "handlers see the same steps";
    EXPECT_TRUE(onCaller) << "handlers run on the calling thread only";
    // A copied block is not packed again, so it reports no packing steps.
    const QString reports = reuseProgress.join('\n');
    for (const Member &m : members) {
        if (m.reused) {
            // Messages are recorded as "msg pct", so a member name followed by a space appears
            // only in a report about that member. A reused block must produce none.
            EXPECT_FALSE(reports.contains(QString::fromLatin1(m.name) + ' ')) << m.name;
        }
    }
    // new.jpg holds 70000 incompressible bytes, enough to report packing steps.
    EXPECT_TRUE(reports.contains("data/temp/new.jpg ")) << "a new file is packed";
    TZLBArchive check;
    ASSERT_TRUE(check.OpenArchive(dir.filePath("reused.qlt")));
    EXPECT_EQ(check.GetFileCount(), int(members.size()));
}

TEST_F(ParallelWrite, DuplicatesAndUnreadableFilesAreHandledInOrder)
{
    const QString a = put("data/temp/a.jpg", noise(30000, 5));
    const QString b = put("data/temp/b.jpg", text(90000, 'x'));
    QStringList messagesSerial, messagesParallel;
    // The same list runs once serially and once on eight threads. The logged messages must match
    // in content and order.
    for (auto [threads, messages] : {std::pair{1, &messagesSerial}, std::pair{8, &messagesParallel}}) {
        QFile::remove(dir.filePath("dups.qlt"));
        TZLBArchive zip;
        zip.SavePaths = true;
        zip.CompressionLevel = fcMaximum;
        zip.Threads = threads;
        zip.OnErrorLogged = [messages](const QString &m) { *messages << m; };
        zip.CreateArchive(dir.filePath("dups.qlt"));
        // a, missing, b, a, b gives two members and three messages: one for the unreadable file
        // and two for the duplicates.
        QStringList files{a, dir.filePath("data/temp/missing.jpg"), b, a, b};
        ASSERT_TRUE(zip.AddFiles(files));
        EXPECT_EQ(zip.GetFileCount(), 2);
    }
    EXPECT_EQ(messagesParallel, messagesSerial);
    EXPECT_EQ(messagesSerial.size(), 3);
}
