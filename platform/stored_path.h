#pragma once
// Paths stored in collection and settings files are relative to the program
// folder and written with backslashes ("data\temp\12345678.jpg"), as files from
// the Windows program have them. This turns such a path into a file-system
// path below a base folder, matching each part ignoring letter case.
#include <QString>
#include <optional>

namespace qlt {

// True when the stored path is relative and has no drive, root or ".." part.
bool isSafeStoredPath(QStringView stored);

// The file-system path for a stored path below base, or nothing when the path
// is unsafe. Existing parts are found ignoring case; parts that do not exist
// are kept as written, so the result also serves to create a file.
std::optional<QString> resolveStoredPath(const QString &base, QStringView stored);

// The stored form of a path relative to base ("data/temp/a.jpg" -> "data\temp\a.jpg").
QString toStoredPath(QStringView relative);

} // namespace qlt
