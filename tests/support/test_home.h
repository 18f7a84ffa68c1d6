#pragma once
// Every test process works in its own temporary program home, made from the
// staged program folder, and with the scripted interaction installed.
#include <QString>

namespace qlt::test {

// The program home of this test process (the current folder).
QString home();
// A path inside it.
QString homeFile(const QString &relative);
// Writes bytes to a file below the home, creating folders.
void writeHomeFile(const QString &relative, const QByteArray &bytes);
QByteArray readHomeFile(const QString &relative);

} // namespace qlt::test
