#pragma once
#include <QByteArrayView>
#include <QString>

class QSaveFile;

namespace qlt {

// Writes bytes into an open QSaveFile and commits it; on any failure the
// target keeps its old contents and false is returned. QSaveFile::commit()
// alone can report success although its last flush hit a full disk, and then
// puts a short or empty file in place of the old one.
bool writeAndCommit(QSaveFile &file, QByteArrayView bytes);

// True for an existing plain file marked read-only, which the program keeps
// as it is. A file written beside its target and renamed over it would replace
// even a read-only file, and root may write any file, so the owner's write bit
// decides as well as access(2).
bool isReadOnlyFile(const QString &path);

// True for an existing folder in which no new file can be made: one that
// access(2) finds read-only, or one of ours whose owner's write bit is off
// (root may write in any folder, as with files above).
bool isReadOnlyFolder(const QString &path);

} // namespace qlt
