#include "platform/save_file.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

// While it lives, no file of this process can grow: every write fails as on a full disk.
class FullDisk {
public:
    FullDisk()
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = m_old;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
    }
    ~FullDisk()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldSignal);
    }

private:
    rlimit m_old{};
    void (*m_oldSignal)(int) = nullptr;
};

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
        QSaveFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        bool ok = true;
        {
            FullDisk full;
            ok = qlt::writeAndCommit(f, QByteArray(size, 'x'));
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(contents(path), QByteArray("[Old]\r\nkey=1\r\n"));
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
