#pragma once
// The program folder: every relative path the program uses is built from it.
#include <QString>

namespace qlt {

// Resolution order: $QUILLOTHEQUE_HOME; the executable's folder when it holds
// "data/" and is writable; else a per-user data folder seeded from the
// installed shared data on first use. Returns an absolute path without a
// trailing separator, or an empty string when no folder could be had.
QString resolveProgramHome(const QString &executableDir, const QString &installedDataDir = {});

// The folder resolved at start-up (set once by the program's main block).
const QString &programHome();
void setProgramHome(const QString &path);

// A path below the program folder, from a file-system relative path.
QString homePath(const QString &relative);

} // namespace qlt
