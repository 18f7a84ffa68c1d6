#pragma once
// A stand-in for the desktop's xdg-open, first on PATH while it lives, with
// the desktop opener in force instead of the recording one.
#include "support/recording_opener.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

namespace qlt::test {

class FakeXdgOpen {
public:
    // Without a script PATH holds no xdg-open at all; `script` is the body of
    // a /bin/sh script, which finds no other program on PATH.
    explicit FakeXdgOpen(const QByteArray &script = {})
        : m_path(qgetenv("PATH"))
    {
        if (!script.isNull()) {
            QFile f(m_dir.filePath(QStringLiteral("xdg-open")));
            f.open(QIODevice::WriteOnly);
            f.write("#!/bin/sh\n" + script + "\n");
            f.close();
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", QFile::encodeName(m_dir.path()));
        qlt::setOpener(nullptr);
    }
    ~FakeXdgOpen()
    {
        qputenv("PATH", m_path);
        qlt::setOpener(&recordingOpener());
    }
    FakeXdgOpen(const FakeXdgOpen &) = delete;
    FakeXdgOpen &operator=(const FakeXdgOpen &) = delete;

    // A file in the script's folder, for the script to write.
    QString file(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
};

} // namespace qlt::test
