#include "platform/single_instance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace qlt {

namespace {

QString defaultFolder()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

} // namespace

SingleInstance::SingleInstance(const QString &folder)
    : m_path((folder.isEmpty() ? defaultFolder() : folder) + QStringLiteral("/GCquillothequeGC.lock"))
    , m_lock(std::make_unique<QLockFile>(m_path))
{
    // Age alone never makes the lock stale: only a dead owner does.
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::tryLock()
{
    if (!m_locked)
        m_locked = m_lock->tryLock(0);
    return m_locked;
}

} // namespace qlt
