#include "platform/opener.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace qlt {
namespace {

// xdg-mime answers at once; one that hangs must not hold the window long.
constexpr int kLookupMs = 2000;
// A desktop entry is a few kilobytes; more than this is not one.
constexpr qint64 kDesktopEntryMax = 64 * 1024;

// Browsers that many distributions install under these names.
const char *const kKnownBrowsers[] = {"x-www-browser", "firefox",  "firefox-esr", "chromium", "chromium-browser",
                                      "google-chrome", "epiphany", "falkon",      "konqueror"};

QString pageArgument(const QUrl &page, bool asFile)
{
    if (page.isLocalFile() && asFile)
        return page.toLocalFile();
    return page.toString(QUrl::FullyEncoded);
}

// A program named in a command line: found on PATH unless given with its path.
QString program(const QString &name)
{
    if (name.isEmpty())
        return {};
    if (!name.contains(u'/'))
        return QStandardPaths::findExecutable(name);
    const QFileInfo f(name);
    return f.isAbsolute() && f.isFile() && f.isExecutable() ? name : QString();
}

QStringList withProgram(QStringList command)
{
    if (command.isEmpty())
        return {};
    command[0] = program(command[0]);
    return command[0].isEmpty() ? QStringList() : command;
}

// The desktop file id of the default program for a MIME type, as xdg-mime
// reports it; a plain file name only.
QString defaultDesktopId(const QString &mimeType)
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return {};
    QProcess p;
    p.setProgram(xdgMime);
    p.setArguments({QStringLiteral("query"), QStringLiteral("default"), mimeType});
    p.setStandardInputFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForFinished(kLookupMs)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    const QString id = QString::fromUtf8(p.readAllStandardOutput().left(1024)).section(u'\n', 0, 0).trimmed();
    if (!id.endsWith(QLatin1String(".desktop")) || id.contains(u'/') || id.startsWith(u'.'))
        return {};
    return id;
}

QStringList applicationDirs()
{
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    QStringList dirs{dataHome + QStringLiteral("/applications")};
    for (const QString &d : dataDirs.split(u':', Qt::SkipEmptyParts))
        dirs << d + QStringLiteral("/applications");
    return dirs;
}

// The Exec line of a desktop entry that starts a graphical web browser;
// empty for anything else (a terminal, an editor, a hidden entry).
QString browserExec(const QString &path)
{
    QFile f(path);
    if (f.size() > kDesktopEntryMax || !f.open(QIODevice::ReadOnly))
        return {};
    bool inEntry = false;
    QString exec, type;
    bool browser = false, terminal = false, hidden = false;
    for (const QByteArray &raw : f.read(kDesktopEntryMax).split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'[')) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!inEntry || eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("Exec"))
            exec = value;
        else if (key == QLatin1String("Type"))
            type = value;
        else if (key == QLatin1String("Categories"))
            browser = value.split(u';').contains(QLatin1String("WebBrowser"));
        else if (key == QLatin1String("Terminal"))
            terminal = value == QLatin1String("true");
        else if (key == QLatin1String("Hidden"))
            hidden = value == QLatin1String("true");
    }
    if (type != QLatin1String("Application") || !browser || terminal || hidden)
        return {};
    return exec;
}

QStringList defaultBrowser(const QUrl &page)
{
    const QString mimeType = page.isLocalFile() ? QStringLiteral("text/html")
                                                : QStringLiteral("x-scheme-handler/") + page.scheme().toLower();
    const QString id = defaultDesktopId(mimeType);
    if (id.isEmpty())
        return {};
    for (const QString &dir : applicationDirs()) {
        const QString path = dir + u'/' + id;
        if (!QFileInfo(path).isFile())
            continue;
        // The first entry of that name is the one in force, browser or not.
        const QString exec = browserExec(path);
        return exec.isEmpty() ? QStringList() : withProgram(desktopExecCommand(exec, page));
    }
    return {};
}

// BROWSER: commands separated by colons, "%s" standing for the page.
QStringList browserVariable(const QUrl &page)
{
    const QString address = pageArgument(page, true);
    for (const QString &entry : qEnvironmentVariable("BROWSER").split(u':', Qt::SkipEmptyParts)) {
        QStringList command = QProcess::splitCommand(entry);
        bool placed = false;
        for (qsizetype i = 1; i < command.size(); ++i) {
            if (command[i].contains(QLatin1String("%s"))) {
                command[i].replace(QLatin1String("%s"), address);
                placed = true;
            }
        }
        if (!placed)
            command << address;
        command = withProgram(command);
        if (!command.isEmpty())
            return command;
    }
    return {};
}

QStringList knownBrowser(const QUrl &page)
{
    for (const char *name : kKnownBrowsers) {
        const QString found = program(QString::fromLatin1(name));
        if (!found.isEmpty())
            return {found, pageArgument(page, true)};
    }
    return {};
}

bool startBrowser(const QUrl &page)
{
    const QStringList command = webBrowserCommand(page);
    if (command.isEmpty())
        return false;
    QProcess p;
    p.setProgram(command.front());
    p.setArguments(command.mid(1));
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    // The browser outlives this program, which never waits for it.
    return p.startDetached();
}

// The freedesktop handler: xdg-open hands the address to the user's
// preferred program and exits, 0 when the hand-over worked. It is started
// without a shell and is not waited for; its exit status arrives later.
class DesktopOpener final : public Opener {
public:
    bool open(const QUrl &url, Failed failed) override
    {
        if (!url.isValid())
            return false;
        // xdg-open would hand a page that no browser takes to whatever
        // else claims it, down to a terminal or an editor.
        if (isWebPage(url))
            return startBrowser(url);
        auto *process = new QProcess(QCoreApplication::instance());
        process->setProgram(QStringLiteral("xdg-open"));
        process->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
        // No pipes that a browser started by the handler could fill.
        process->setStandardInputFile(QProcess::nullDevice());
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        QObject::connect(process, &QProcess::finished, process,
                         [process, failed](int code, QProcess::ExitStatus status) {
                             process->deleteLater();
                             if ((status != QProcess::NormalExit || code != 0) && failed)
                                 failed();
                         });
        process->start();
        // Returns as soon as the program runs or could not be run.
        if (!process->waitForStarted()) {
            delete process;
            return false;
        }
        return true;
    }
};

Opener *g_installed = nullptr;

} // namespace

bool isWebPage(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return true;
    if (!url.isLocalFile())
        return false;
    const QString suffix = QFileInfo(url.toLocalFile()).suffix().toLower();
    return suffix == QLatin1String("html") || suffix == QLatin1String("htm");
}

QStringList webBrowserCommand(const QUrl &page)
{
    for (const auto &find : {defaultBrowser, browserVariable, knownBrowser}) {
        const QStringList command = find(page);
        if (!command.isEmpty())
            return command;
    }
    return {};
}

QStringList desktopExecCommand(const QString &exec, const QUrl &page)
{
    // The value's own escapes first, then the quoting of the command line.
    QString line;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (c != u'\\' || i + 1 == exec.size()) {
            line += c;
            continue;
        }
        switch (exec[++i].unicode()) {
        case 's': line += u' '; break;
        case 'n': line += u'\n'; break;
        case 't': line += u'\t'; break;
        case 'r': line += u'\r'; break;
        default: line += exec[i]; break;
        }
    }
    QStringList words;
    QString word;
    bool inWord = false, quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'"')
                quoted = false;
            else if (c == u'\\' && i + 1 < line.size() && QStringLiteral("\"`$\\").contains(line[i + 1]))
                word += line[++i];
            else
                word += c;
        } else if (c == u'"') {
            quoted = inWord = true;
        } else if (c.isSpace()) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words << word;

    QStringList command;
    bool placed = false;
    for (const QString &w : words) {
        QString out;
        for (qsizetype i = 0; i < w.size(); ++i) {
            if (w[i] != u'%' || i + 1 == w.size()) {
                out += w[i];
                continue;
            }
            const QChar code = w[++i];
            if (code == u'%') {
                out += u'%';
            } else if (code == u'u' || code == u'U' || code == u'f' || code == u'F') {
                out += pageArgument(page, code == u'f' || code == u'F');
                placed = true;
            }
            // Icon, name, entry path and the deprecated codes: left out.
        }
        // A word that was only such a code is no argument at all.
        if (!out.isEmpty() || w.isEmpty())
            command << out;
    }
    if (!placed && !command.isEmpty())
        command << pageArgument(page, true);
    return command;
}

Opener &opener()
{
    static DesktopOpener desktop;
    return g_installed ? *g_installed : desktop;
}

void setOpener(Opener *implementation)
{
    g_installed = implementation;
}

} // namespace qlt
