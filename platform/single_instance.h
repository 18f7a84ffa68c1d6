#pragma once
// One running program per user: a lock file in the user's runtime folder.
// A lock left behind by a process that no longer runs does not block.
#include <QString>
#include <memory>

class QLockFile;

namespace qlt {

class SingleInstance {
public:
    // folder: where the lock lives; empty for the user's runtime folder.
    explicit SingleInstance(const QString &folder = {});
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // True when this process now holds the lock (or held it already).
    bool tryLock();
    bool isLocked() const { return m_locked; }
    QString lockPath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    bool m_locked = false;
};

} // namespace qlt
