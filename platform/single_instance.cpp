#include "platform/single_instance.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qlt {

namespace {

const QString kLockName = QStringLiteral("GCquillothequeGC.lock");

// A real folder of ours that no one else may enter. A folder of ours that
// others may enter is closed to them first: in a sticky temporary folder, no
// one else can rename or replace it afterwards.
bool safeFolder(const QString &path, bool create)
{
    if (path.isEmpty())
        return false;
    const QByteArray p = QFile::encodeName(path);
    if (create && ::mkdir(p.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    if (::lstat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    if ((st.st_mode & 077) != 0) {
        if (!create || ::chmod(p.constData(), 0700) != 0)
            return false;
    }
    return true;
}

// Opens the lock file as a regular file of ours. Anything else under the name
// (another user's file, a link, a file we may not open) cannot belong to a
// running copy of ours, so it is removed and the file made anew.
int openLockFile(const QString &path)
{
    const QByteArray p = QFile::encodeName(path);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::open(p.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            struct stat st {};
            if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
                return fd;
            ::close(fd);
        }
        if (::unlink(p.constData()) != 0)
            return -1;
    }
    return -1;
}

} // namespace

SingleInstance::Places SingleInstance::systemPlaces()
{
    return {QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR")), QDir::tempPath(),
            QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)};
}

QString SingleInstance::lockFolder(const Places &places)
{
    if (safeFolder(places.runtimeDir, false))
        return places.runtimeDir;
    if (!places.tmpDir.isEmpty()) {
        const QString own = places.tmpDir + QStringLiteral("/quillotheque-") + QString::number(::geteuid());
        if (safeFolder(own, true))
            return own;
    }
    if (!places.cacheDir.isEmpty()) {
        QDir().mkpath(places.cacheDir);
        const QString own = places.cacheDir + QStringLiteral("/quillotheque");
        if (safeFolder(own, true))
            return own;
    }
    return {};
}

SingleInstance::SingleInstance(const QString &folder)
{
    const QString dir = folder.isEmpty() ? lockFolder(systemPlaces()) : folder;
    if (!dir.isEmpty())
        m_path = dir + u'/' + kLockName;
}

SingleInstance::~SingleInstance()
{
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock
}

bool SingleInstance::tryLock()
{
    if (m_locked)
        return true;
    // Without a safe place for the lock, no running copy can be told from a
    // stranger's file: the program starts rather than refuse.
    if (m_path.isEmpty()) {
        m_locked = true;
        return true;
    }
    if (m_fd < 0)
        m_fd = openLockFile(m_path);
    if (m_fd < 0) {
        m_locked = true;
        return true;
    }
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) {
        m_locked = true;
        return true;
    }
    return false;
}

} // namespace qlt
