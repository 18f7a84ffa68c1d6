/*
 * Saves files atomically through QSaveFile, and tells whether an existing file or folder is to be
 * kept as read-only by combining access checks with the owner's write bit.
 */
#include "platform/save_file.h"

#include <QFileInfo>
#include <QSaveFile>

#include <unistd.h>

namespace qlt {

bool writeAndCommit(QSaveFile &file, QByteArrayView bytes)
{
    // A short write, a failed flush or a stored device error cancels the save before commit, so
    // the old file stays.
    const bool written = file.write(bytes.data(), bytes.size()) == bytes.size() && file.flush()
                         && file.error() == QFileDevice::NoError;
    if (!written) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool isReadOnlyFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner));
}

bool isReadOnlyFolder(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isDir())
        return false;
    return !info.isWritable() || (info.ownerId() == ::geteuid() && !(info.permissions() & QFileDevice::WriteOwner));
}

} // namespace qlt
