#pragma once
// A desktop of the test's own while it lives: PATH, the XDG data folders and
// BROWSER point into a temporary folder, and the desktop opener is in force
// instead of the recording one. The programs put there are /bin/sh scripts;
// each that runs appends its name and arguments to one log.
#include "support/recording_opener.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace qlt::test {

class FakeDesktop {
public:
    FakeDesktop()
    {
        for (const char *name : kVariables)
            m_saved.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        QDir(m_dir.path()).mkpath(QStringLiteral("bin"));
        QDir(m_dir.path()).mkpath(QStringLiteral("home/applications"));
        QDir(m_dir.path()).mkpath(QStringLiteral("system/applications"));
        qputenv("PATH", QFile::encodeName(file(QStringLiteral("bin"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(file(QStringLiteral("home"))));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(file(QStringLiteral("system"))));
        qunsetenv("BROWSER");
        qlt::setOpener(nullptr);
    }
    ~FakeDesktop()
    {
        for (const Saved &s : m_saved) {
            if (s.set)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
        qlt::setOpener(&recordingOpener());
    }
    FakeDesktop(const FakeDesktop &) = delete;
    FakeDesktop &operator=(const FakeDesktop &) = delete;

    // A program on PATH that logs "name [arg][arg]..." and then runs `then`.
    void program(const QString &name, const QByteArray &then = {})
    {
        write(QStringLiteral("bin/") + name,
              "#!/bin/sh\n{ printf '%s ' \"${0##*/}\"; for a in \"$@\"; do printf '[%s]' \"$a\"; done; echo; } >> '"
                  + QFile::encodeName(file(QStringLiteral("log"))) + "'\n" + then + "\n",
              true);
    }
    // xdg-mime that names `id` as the default program of every type.
    void defaultProgram(const QByteArray &id) { program(QStringLiteral("xdg-mime"), "echo '" + id + "'"); }
    // A desktop entry in the user's applications folder, or the system's.
    void desktopEntry(const QString &id, const QByteArray &text, bool system = false)
    {
        write((system ? QStringLiteral("system/applications/") : QStringLiteral("home/applications/")) + id,
              text, false);
    }
    void browserVariable(const QByteArray &value) { qputenv("BROWSER", value); }

    QString file(const QString &name) const { return m_dir.filePath(name); }
    // What the programs logged, one line each, xdg-mime left out.
    QStringList started() const
    {
        QFile f(file(QStringLiteral("log")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        for (const QByteArray &l : f.readAll().split('\n'))
            if (!l.isEmpty() && !l.startsWith("xdg-mime "))
                lines << QString::fromUtf8(l);
        return lines;
    }

private:
    static constexpr const char *kVariables[] = {"PATH", "XDG_DATA_HOME", "XDG_DATA_DIRS", "BROWSER"};
    struct Saved {
        const char *name;
        bool set;
        QByteArray value;
    };
    void write(const QString &name, const QByteArray &bytes, bool executable)
    {
        QFile f(file(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        f.close();
        if (executable)
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QTemporaryDir m_dir;
    std::vector<Saved> m_saved;
};

} // namespace qlt::test
