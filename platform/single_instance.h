#pragma once
// One running program per user: an advisory lock on a file in a folder that
// only this user can write. The lock ends with the process that holds it, so
// a file left behind by a dead or foreign process never blocks.
#include <QString>

namespace qlt {

class SingleInstance {
public:
    // folder: where the lock lives; empty for lockFolder(systemPlaces()).
    explicit SingleInstance(const QString &folder = {});
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // True when this process now holds the lock (or held it already); false
    // only while another running process holds it.
    bool tryLock();
    bool isLocked() const { return m_locked; }
    QString lockPath() const { return m_path; }

    // Where the lock may go, in order of preference.
    struct Places {
        QString runtimeDir; // the user's runtime folder, when the session has one
        QString tmpDir;     // the shared temporary folder
        QString cacheDir;   // the user's cache folder
    };
    static Places systemPlaces();
    // The first safe folder: the runtime folder, else "quillotheque-<uid>"
    // under the temporary folder, else "quillotheque" under the cache folder.
    // The last two are made when missing. A folder is safe when it is a real
    // folder (no symbolic link) owned by this user that no one else may
    // enter. Empty when none is.
    static QString lockFolder(const Places &places);

private:
    QString m_path;
    int m_fd = -1;
    bool m_locked = false;
};

} // namespace qlt
