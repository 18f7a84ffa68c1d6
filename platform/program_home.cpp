/*
 * Decides the folder that every program path hangs from and keeps it in one global string.
 * resolveProgramHome tries the environment variable, then a writable executable folder holding
 * data, then the per-user data location, which it seeds on first use. setProgramHome stores the
 * result as an absolute path, and homePath joins relative paths onto it.
 */
#include "platform/program_home.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace qlt {
namespace {

QString g_home;

// Files already at the target are kept, so seeding never overwrites them; the copy stops at the
// first folder or file that fails.
bool copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    const QDir src(from);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + u'/' + src.relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(target))
                return false;
        } else if (!QFileInfo::exists(target) && !QFile::copy(path, target)) {
            return false;
        }
    }
    return true;
}

} // namespace

QString resolveProgramHome(const QString &executableDir, const QString &installedDataDir)
{
    const QString env = qEnvironmentVariable("QUILLOTHEQUE_HOME");
    if (!env.isEmpty())
        return QDir(env).absolutePath();

    const QFileInfo exeData(executableDir + QStringLiteral("/data"));
    const QFileInfo exeDir(executableDir);
    if (exeData.isDir() && exeDir.isWritable())
        return exeDir.absoluteFilePath();

    const QString user = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (user.isEmpty())
        return {};
    if (!QFileInfo(user + QStringLiteral("/data")).isDir()) {
        QString seed = installedDataDir;
        if (seed.isEmpty() && exeData.isDir())
            seed = exeDir.absoluteFilePath();
        // A failed copy gives an empty result; with no seed at all, only an empty data folder is
        // made.
        if (!seed.isEmpty() && !copyTree(seed, user))
            return {};
        QDir().mkpath(user + QStringLiteral("/data"));
    }
    return QDir(user).absolutePath();
}

const QString &programHome()
{
    return g_home;
}

void setProgramHome(const QString &path)
{
    g_home = QDir(path).absolutePath();
}

QString homePath(const QString &relative)
{
    // relative is appended as given, with no normalising.
    return g_home + u'/' + relative;
}

} // namespace qlt
