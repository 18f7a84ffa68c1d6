#include "platform/program_home.h"
#include "platform/stored_path.h"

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
