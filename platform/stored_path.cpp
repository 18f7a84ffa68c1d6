/*
 * Turns stored paths (either slash, relative) into file-system paths below a base folder, finding
 * any part that is missing as written by a case-blind match in its folder. resolveStoredPath
 * checks the path with isSafeStoredPath, then walks its parts and asks the one process-wide
 * FolderListings for each part that does not exist as written. FolderListings caches each folder's
 * entries under their case-folded names. It keeps them current by reading inotify events before
 * each lookup, and one mutex guards all of its state. Once a part is found nowhere, the later
 * parts are kept as written without further lookups.
 */
#include "platform/stored_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <mutex>

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qlt {
namespace {

// Accepts both separators and drops empty parts, so "a\\b\" and "a/b" both give ["a", "b"].
QStringList storedParts(QStringView stored)
{
    QString s = stored.toString();
    s.replace(u'\\', u'/');
    return s.split(u'/', Qt::SkipEmptyParts);
}

// Reads the folder's device and inode; false when stat fails or the path is not a directory. find
// compares them to notice a cached path that now leads to a different folder.
bool identity(const QString &folder, dev_t &dev, ino_t &ino)
{
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    dev = st.st_dev;
    ino = st.st_ino;
    return true;
}

// The entries of a folder by their case-folded names. A folder's listing is
// read once and then kept up to date from the kernel's change notices, so
// looking up many names in one folder, while files come and go in it, costs
// one listing instead of one per name.
class FolderListings {
public:
    ~FolderListings()
    {
        if (m_notices >= 0)
            ::close(m_notices);
    }

    // The entry of the folder whose name equals name ignoring case; when
    // several do, the first in code-unit order.
    std::optional<QString> find(const QString &folder, const QString &name)
    {
        // One lock covers the whole lookup, since the listings, the watches and the reading of
        // events share state.
        const std::lock_guard lock(m_lock);
        dev_t dev = 0;
        ino_t ino = 0;
        // The folder is gone or is no longer a directory, so any listing cached for it is dropped.
        if (!identity(folder, dev, ino)) {
            forget(folder);
            return std::nullopt;
        }
        // Pending events are applied first, so the cached listing reflects every change made
        // before this call.
        readNotices();
        auto it = m_listings.find(folder);
        if (it != m_listings.end() && (it->dev != dev || it->ino != ino)) {
            // The path leads to another folder now (a parent was renamed).
            forget(folder);
            it = m_listings.end();
        }
        if (it == m_listings.end()) {
            // At the limit the whole cache is dropped rather than one folder evicted, which also
            // removes every watch.
            if (m_listings.size() >= kMaxFolders)
                forgetAll();
            Listing listing{-1, dev, ino, {}};
            // Watch first, so that nothing done after the listing is missed.
            if (!watch(folder, listing.watch))
                return lookup(read(folder), name); // no notices: list every time
            listing.entries = read(folder);
            it = m_listings.insert(folder, std::move(listing));
            // inotify returns the same watch descriptor when the same inode is watched again, so
            // two paths to one folder share a watch; m_folders keeps every path of each watch.
            m_folders[it->watch] << folder;
        }
        return lookup(it->entries, name);
    }

private:
    using Entries = QHash<QString, QStringList>;
    struct Listing {
        int watch;
        dev_t dev;
        ino_t ino;
        Entries entries;
    };
    static constexpr qsizetype kMaxFolders = 256;
    // Events that add or remove a name in the folder, or that end the folder itself; IN_ONLYDIR
    // makes adding a watch fail on anything but a directory.
    static constexpr uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF
                                        | IN_MOVE_SELF | IN_ONLYDIR;

    static std::optional<QString> lookup(const Entries &entries, const QString &name)
    {
        // Names differing only in case share one key; for "a.JPG" and "A.jpg" the smaller in
        // code-unit order, "A.jpg", is returned.
        const auto it = entries.constFind(name.toCaseFolded());
        if (it == entries.constEnd() || it->isEmpty())
            return std::nullopt;
        return *std::min_element(it->begin(), it->end());
    }

    static void add(Entries &entries, const QString &name)
    {
        // A name is kept once per key, so a repeated create event does not duplicate it.
        QStringList &same = entries[name.toCaseFolded()];
        if (!same.contains(name))
            same << name;
    }

    static void remove(Entries &entries, const QString &name)
    {
        const QString key = name.toCaseFolded();
        auto it = entries.find(key);
        if (it == entries.end())
            return;
        // Only the exact spelling is removed, and an emptied key is erased so lookup finds nothing
        // for it.
        it->removeAll(name);
        if (it->isEmpty())
            entries.erase(it);
    }

    static Entries read(const QString &folder)
    {
        Entries entries;
        // A folder that cannot be opened gives an empty listing, which is cached like any other.
        DIR *dir = ::opendir(QFile::encodeName(folder).constData());
        if (!dir)
            return entries;
        while (const dirent *e = ::readdir(dir)) {
            const QByteArrayView name(e->d_name);
            if (name == "." || name == "..")
                continue;
            add(entries, QFile::decodeName(e->d_name));
        }
        ::closedir(dir);
        return entries;
    }

    bool watch(const QString &folder, int &wd)
    {
        // inotify is set up only once; if that fails, m_noNotices stops further tries and find
        // reads the folder on every call.
        if (m_notices < 0 && !m_noNotices) {
            m_notices = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            m_noNotices = m_notices < 0;
        }
        if (m_notices < 0)
            return false;
        wd = ::inotify_add_watch(m_notices, QFile::encodeName(folder).constData(), kEvents);
        return wd >= 0;
    }

    void readNotices()
    {
        if (m_notices < 0)
            return;
        // The descriptor is non-blocking, so read returns -1 once the queue is empty, which ends
        // the loop.
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(m_notices, buffer, sizeof buffer);
            if (n <= 0)
                return;
            for (ssize_t at = 0; at < n;) {
                const auto *e = reinterpret_cast<const inotify_event *>(buffer + at);
                // Each event is its header followed by len bytes of name, so this steps to the
                // next event.
                at += ssize_t(sizeof(inotify_event) + e->len);
                notice(*e);
            }
        }
    }

    void notice(const inotify_event &e)
    {
        // Events were lost, so no cached listing can be trusted any more.
        if (e.mask & IN_Q_OVERFLOW) {
            forgetAll();
            return;
        }
        const auto folders = m_folders.constFind(e.wd);
        if (folders == m_folders.constEnd())
            return;
        // The watched folder itself is gone, so the listings of every path on this watch are
        // dropped. IN_IGNORED means the kernel has already removed the watch.
        if (e.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
            for (const QString &f : *folders)
                m_listings.remove(f);
            if (!(e.mask & IN_IGNORED))
                ::inotify_rm_watch(m_notices, e.wd);
            m_folders.remove(e.wd);
            return;
        }
        // Events without a name concern the folder itself and change no entries.
        if (e.len == 0)
            return;
        const QString name = QFile::decodeName(e.name);
        for (const QString &f : *folders) {
            auto it = m_listings.find(f);
            if (it == m_listings.end())
                continue;
            // A rename inside the folder arrives as IN_MOVED_FROM for the old name and IN_MOVED_TO
            // for the new one, that is, as a removal and an addition.
            if (e.mask & (IN_CREATE | IN_MOVED_TO))
                add(it->entries, name);
            else if (e.mask & (IN_DELETE | IN_MOVED_FROM))
                remove(it->entries, name);
        }
    }

    // Removes one path's listing; the watch is removed only when no other path still shares it.
    void forget(const QString &folder)
    {
        const auto it = m_listings.constFind(folder);
        if (it == m_listings.constEnd())
            return;
        const int wd = it->watch;
        m_listings.erase(it);
        QStringList &others = m_folders[wd];
        others.removeAll(folder);
        if (others.isEmpty()) {
            m_folders.remove(wd);
            ::inotify_rm_watch(m_notices, wd);
        }
    }

    void forgetAll()
    {
        for (auto it = m_folders.constBegin(); it != m_folders.constEnd(); ++it)
            ::inotify_rm_watch(m_notices, it.key());
        m_folders.clear();
        m_listings.clear();
    }

    std::mutex m_lock;
    int m_notices = -1;
    // Set once inotify_init1 has failed, so it is not tried again.
    bool m_noNotices = false;
    QHash<QString, Listing> m_listings;
    QHash<int, QStringList> m_folders; // the folders of each watch
};

// Created on first use and shared by every caller; its destructor closes the inotify descriptor at
// exit.
FolderListings &folderListings()
{
    static FolderListings listings;
    return listings;
}

} // namespace

// For example, "data\temp\a.jpg" passes, while "\data", "C:x" and "a\..\b" fail; "." parts are
// allowed and skipped later.
bool isSafeStoredPath(QStringView stored)
{
    if (stored.isEmpty())
        return false;
    if (stored.startsWith(u'\\') || stored.startsWith(u'/'))
        return false;
    if (stored.contains(u':'))
        return false;
    for (const QString &part : storedParts(stored))
        if (part == QLatin1String(".."))
            return false;
    return true;
}

std::optional<QString> resolveStoredPath(const QString &base, QStringView stored)
{
    if (!isSafeStoredPath(stored))
        return std::nullopt;
    QString current = QDir(base).absolutePath();
    bool exists = true;
    for (const QString &part : storedParts(stored)) {
        if (part == QLatin1String("."))
            continue;
        QString chosen = part;
        // The exact spelling is tried first and the listing only when it is missing. Example: with
        // folders data/temp on disk, "Data\Temp\x.jpg" becomes base/data/temp/x.jpg, and x.jpg
        // stays as written if nothing matches it. Once a part is found nowhere, exists stays false
        // and the later parts are appended unchanged.
        if (exists && !QFileInfo::exists(current + u'/' + part)) {
            if (const std::optional<QString> hit = folderListings().find(current, part))
                chosen = *hit;
            else
                exists = false;
        }
        current += u'/' + chosen;
    }
    return current;
}

// Swaps each '/' for '\' and changes nothing else.
QString toStoredPath(QStringView relative)
{
    QString s = relative.toString();
    s.replace(u'/', u'\\');
    return s;
}

} // namespace qlt
