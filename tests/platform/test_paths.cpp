#include "platform/program_home.h"
#include "platform/stored_path.h"
#include "support/resource_limits.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qlt;

TEST(StoredPath, RefusesEverythingOutsideTheBase)
{
    const struct {
        const char16_t *path;
        bool safe;
    } cases[] = {
        {u"data\\temp\\1.jpg", true}, {u"data/temp/1.jpg", true}, {u"a.jpg", true},
        {u"..\\x.jpg", false},        {u"data\\..\\..\\x", false}, {u"c:\\x.jpg", false},
        {u"\\x.jpg", false},          {u"/etc/passwd", false},     {u"", false},
        {u"data\\..", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isSafeStoredPath(QString::fromUtf16(c.path)), c.safe) << QString::fromUtf16(c.path).toStdString();
}

TEST(StoredPath, FindsFilesIgnoringCase)
{
    QTemporaryDir base;
    QDir(base.path()).mkpath("Data/Temp");
    QFile f(base.path() + "/Data/Temp/Cover.JPG");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    EXPECT_EQ(resolveStoredPath(base.path(), u"data\\temp\\cover.jpg"), base.path() + "/Data/Temp/Cover.JPG");
    // Missing parts are kept as written, so the path can be created.
    EXPECT_EQ(resolveStoredPath(base.path(), u"data\\temp\\new.jpg"), base.path() + "/Data/Temp/new.jpg");
    EXPECT_EQ(resolveStoredPath(base.path(), u"..\\x"), std::nullopt);
    EXPECT_EQ(toStoredPath(u"data/temp/a.jpg"), QString("data\\temp\\a.jpg"));
}

namespace {

void touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

} // namespace

TEST(StoredPath, FollowsFilesThatComeAndGoAfterTheFolderWasListed)
{
    QTemporaryDir base;
    const QString b = base.path();
    QDir(b).mkpath("Data/Temp");
    touch(b + "/Data/Temp/Other.jpg");
    const auto resolve = [&](const char16_t *stored) { return resolveStoredPath(b, QString::fromUtf16(stored)); };
    EXPECT_EQ(resolve(u"data\\temp\\cover.jpg"), b + "/Data/Temp/cover.jpg");

    // Each change made after a look-up is seen by the next one.
    touch(b + "/Data/Temp/COVER.JPG");
    EXPECT_EQ(resolve(u"data\\temp\\cover.jpg"), b + "/Data/Temp/COVER.JPG");
    ASSERT_TRUE(QFile::rename(b + "/Data/Temp/COVER.JPG", b + "/Data/Temp/Cover.Jpg"));
    EXPECT_EQ(resolve(u"data\\temp\\cover.jpg"), b + "/Data/Temp/Cover.Jpg");
    // Of two names that differ only in case, the first in code order.
    touch(b + "/Data/Temp/COVER.jpg");
    EXPECT_EQ(resolve(u"data\\temp\\cover.jpg"), b + "/Data/Temp/COVER.jpg");
    ASSERT_TRUE(QFile::remove(b + "/Data/Temp/COVER.jpg"));
    ASSERT_TRUE(QFile::remove(b + "/Data/Temp/Cover.Jpg"));
    EXPECT_EQ(resolve(u"data\\temp\\cover.jpg"), b + "/Data/Temp/cover.jpg");

    // A folder renamed away and another made in its place, under a parent
    // renamed in turn: each look-up sees the folders as they are now.
    ASSERT_TRUE(QDir(b).rename("Data/Temp", "Data/Old"));
    QDir(b).mkpath("Data/TEMP");
    touch(b + "/Data/TEMP/cover.JPG");
    EXPECT_EQ(resolve(u"data\\temp\\COVER.jpg"), b + "/Data/TEMP/cover.JPG");
    EXPECT_EQ(resolve(u"data\\old\\other.JPG"), b + "/Data/Old/Other.jpg");
    ASSERT_TRUE(QDir(b).rename("Data", "Gone"));
    QDir(b).mkpath("DATA/temp");
    touch(b + "/DATA/temp/Cover.jpg");
    EXPECT_EQ(resolve(u"data\\temp\\COVER.jpg"), b + "/DATA/temp/Cover.jpg");
    EXPECT_EQ(resolve(u"data\\old\\other.jpg"), b + "/DATA/old/other.jpg");
}

TEST(StoredPath, ManyNewFilesInOneFolderAreResolvedWithoutListingItForEach)
{
    // Resolving a name, then creating the file, thousands of times in one
    // folder: listing the growing folder for each name takes many seconds.
    QTemporaryDir base;
    QDir(base.path()).mkpath("data/temp");
    const qint64 cpu = test::threadCpuMs();
    for (int i = 0; i < 4000; ++i) {
        const auto path = resolveStoredPath(base.path(), QStringLiteral("DATA\\TEMP\\%1.JPG").arg(10000000 + i));
        ASSERT_EQ(path, base.path() + QStringLiteral("/data/temp/%1.JPG").arg(10000000 + i));
        touch(*path);
    }
    EXPECT_EQ(resolveStoredPath(base.path(), u"data\\temp\\10000000.jpg"), base.path() + "/data/temp/10000000.JPG");
    // Listing the growing folder for each name costs seconds of CPU; looking
    // names up in one kept listing costs a small part of that.
    EXPECT_LT(test::threadCpuMs() - cpu, 3000);
}

TEST(ProgramHome, OverrideThenExecutableFolder)
{
    QTemporaryDir exe;
    QDir(exe.path()).mkpath("data");
    const QByteArray saved = qgetenv("QUILLOTHEQUE_HOME");

    qputenv("QUILLOTHEQUE_HOME", "/tmp/somewhere-else");
    EXPECT_EQ(resolveProgramHome(exe.path()), QString("/tmp/somewhere-else"));

    qunsetenv("QUILLOTHEQUE_HOME");
    EXPECT_EQ(resolveProgramHome(exe.path()), QDir(exe.path()).absolutePath());

    qputenv("QUILLOTHEQUE_HOME", saved);
}
