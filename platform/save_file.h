#pragma once
#include <QByteArrayView>

class QSaveFile;

namespace qlt {

// Writes bytes into an open QSaveFile and commits it; on any failure the
// target keeps its old contents and false is returned. QSaveFile::commit()
// alone can report success although its last flush hit a full disk, and then
// puts a short or empty file in place of the old one.
bool writeAndCommit(QSaveFile &file, QByteArrayView bytes);

} // namespace qlt
