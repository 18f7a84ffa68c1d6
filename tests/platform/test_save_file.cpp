/*
 * Checks the saving helpers against real files in a temporary folder. writeAndCommit must replace
 * a file only when every byte is written, and otherwise leave the old file and no stray temporary
 * file beside it. isReadOnlyFile and isReadOnlyFolder must judge by the owner's write bit alone,
 * and answer false for a missing path or for a path of the other kind.
 */
#include "platform/save_file.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/resource_limits.h"

namespace {

// Reads the whole file, or gives the marker "<missing>" when it cannot be opened, so a vanished
// file fails the comparison with a readable value instead of matching an empty one.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(SaveFile, AFailedWriteOrFlushKeepsTheOldFile)
{
    // A small text stays in QSaveFile's buffer until the commit flushes it;
    // a large one fails already while being written.
    for (const qsizetype size : {qsizetype(100), qsizetype(1 << 20)}) {
        SCOPED_TRACE(size);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("preferences.ini"));
        {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("[Old]\r\nkey=1\r\n");
        }
        // Opened before the limit below is set up, so only the write and the commit run under it.
        QSaveFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        bool ok = true;
        {
            // The limit lives only inside this block, and the test expects writeAndCommit to fail
            // under it for both sizes: 100 bytes and 1 << 20 = 1,048,576 bytes.
            qlt::test::FileSizeLimit full(0);
            ok = qlt::writeAndCommit(f, QByteArray(size, 'x'));
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(contents(path), QByteArray("[Old]\r\nkey=1\r\n"));
        // Only preferences.ini may remain; a temporary file left behind by the failed save would
        // show up here as a second entry.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("preferences.ini")});
    }
}

TEST(SaveFile, ASuccessfulWriteReplacesTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    QSaveFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    EXPECT_TRUE(qlt::writeAndCommit(f, "new\r\n"));
    EXPECT_EQ(contents(path), QByteArray("new\r\n"));
}

TEST(SaveFile, ReadOnlyMeansAPlainFileWithoutTheOwnersWriteBit)
{
    // The tests may run as root, who can write any file: the mode decides.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("c.qlt"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const struct {
        const char *what;
        QFile::Permissions mode;
        bool readOnly;
    } cases[] = {
        {"0644", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther, false},
        {"0600", QFile::ReadOwner | QFile::WriteOwner, false},
        {"0444", QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther, true},
        {"0400", QFile::ReadOwner, true},
        {"0466", QFile::ReadOwner | QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther, true},
    };
    // 0466 counts as read-only although group and others may write, and 0600 is writable although
    // others get no bits at all: only the owner's write bit decides.
    for (const auto &c : cases) {
        ASSERT_TRUE(QFile::setPermissions(file, c.mode));
        EXPECT_EQ(qlt::isReadOnlyFile(file), c.readOnly) << c.what;
    }
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    // A path that does not exist is not read-only, and neither is a folder, whatever its mode.
    EXPECT_FALSE(qlt::isReadOnlyFile(dir.filePath(QStringLiteral("missing.qlt"))));
    EXPECT_FALSE(qlt::isReadOnlyFile(dir.path())) << "a folder is no file";
}

TEST(SaveFile, AReadOnlyFolderIsOneOfOursWithoutTheOwnersWriteBit)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("f"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct {
        const char *what;
        QFile::Permissions mode;
        bool readOnly;
    } cases[] = {
        {"0755", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                     | QFile::ReadOther | QFile::ExeOther, false},
        {"0700", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner, false},
        {"0555", QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                     | QFile::ExeOther, true},
        {"0500", QFile::ReadOwner | QFile::ExeOwner, true},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(QFile::setPermissions(folder, c.mode));
        EXPECT_EQ(qlt::isReadOnlyFolder(folder), c.readOnly) << c.what;
    }
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(qlt::isReadOnlyFolder(dir.filePath(QStringLiteral("missing"))));
    QFile f(dir.filePath(QStringLiteral("c.qlt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    EXPECT_FALSE(qlt::isReadOnlyFolder(f.fileName())) << "a file is no folder";
}
