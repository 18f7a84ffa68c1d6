/*
 * Registers a file type for the current user in the freedesktop layout: add() builds a
 * shared-mime-info package and a hidden desktop entry from a FileTypeAssociation, writes both
 * under the data folder, makes that entry the MIME type's default in mimeapps.list under the
 * config folder, then runs the update tools. remove() deletes the same two files and takes only
 * that entry out of mimeapps.list. The list is edited as lines by static helpers (withDefault,
 * withoutDefault), so every other line keeps its text and order. fileTypeRegistry() hands out the
 * installed implementation when there is one, else a static system instance.
 */
#include "platform/file_type_registry.h"

#include "platform/io_error.h"
#include "platform/save_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamWriter>

namespace qlt {
namespace {

// Compared against trimmed lines, so spaces around the header do not matter, but case and brackets
// must match exactly.
const QString kDefaultSection = QStringLiteral("[Default Applications]");

// Set by setFileTypeRegistry and not owned; null means the static system registry is used.
FileTypeRegistry *g_installed = nullptr;

// A file type as a name part: letters, digits and ".+-_" only.
QString namePart(const QString &fileType)
{
    // Each UTF-16 unit maps to one character: letters, digits and ".+-_" are kept, capitals are
    // lowered, anything else becomes a dash, so "My File!" gives "my-file-".
    QString out;
    for (QChar c : fileType) {
        const char16_t u = c.unicode();
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.'
            || u == '+' || u == '-' || u == '_';
        out += plain ? QChar(u >= 'A' && u <= 'Z' ? u + 32 : u) : QChar(u'-');
    }
    // An empty file type would give names such as "application/x-", so it falls back to "file".
    return out.isEmpty() ? QStringLiteral("file") : out;
}

// A value of type string in a desktop entry.
QString desktopString(const QString &s)
{
    // Backslash, line break, carriage return and tab take the desktop-entry escapes; a space is
    // written as \s only at the front, where a reader would trim it. Example: " a\b" becomes
    // "\sa\\b".
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u' ' && i == 0)
            out += QStringLiteral("\\s");
        else
            out += c;
    }
    return out;
}

// The icon of the entry: a theme icon name, or a picture file; the Windows
// form "file,index" loses its index.
QString iconValue(const QString &location)
{
    // Drops a trailing index such as ",0" or ",-3", so "/x/app.ico,0" is looked at as
    // "/x/app.ico".
    static const QRegularExpression index(QStringLiteral(",-?\\d+$"));
    QString icon = location;
    icon.remove(index);
    if (icon.isEmpty())
        return {};
    // Without a slash the value is taken as a theme icon name and kept as it is.
    if (!icon.contains(u'/'))
        return icon;
    const QFileInfo fi(icon);
    static const QStringList pictures{QStringLiteral("png"), QStringLiteral("svg"), QStringLiteral("svgz"), QStringLiteral("xpm")};
    // A path counts only when it names an existing file with a png, svg, svgz or xpm suffix;
    // anything else, such as the "/x/app.ico" above, yields empty, and the entry then gets no Icon
    // line.
    if (fi.isFile() && pictures.contains(fi.suffix().toLower()))
        return fi.absoluteFilePath();
    return {};
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    const QString shown = QDir::toNativeSeparators(path);
    // Creates the parent folders first; QSaveFile replaces the target only when committed, and any
    // failure becomes an IoError naming the path with native separators.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw IoError(QStringLiteral("Cannot create the folder of %1").arg(shown));
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || !writeAndCommit(f, bytes))
        throw IoError(QStringLiteral("Cannot write %1: %2").arg(shown, f.errorString()));
}

void removeFile(const QString &path)
{
    // An absent path, or one that is not a regular file, is left alone without error; only a
    // failed removal of an existing file throws.
    if (QFileInfo(path).isFile() && !QFile::remove(path))
        throw IoError(QStringLiteral("Cannot remove %1").arg(QDir::toNativeSeparators(path)));
}

QString readText(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file reads as empty text, which the list editors treat as a list
    // with no sections.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// The lines of a text; a last line break makes no empty last line.
QStringList linesOf(const QString &text)
{
    // Example: "a", line break, "b", line break gives the lines a and b; empty text gives no
    // lines, since split yields one empty string that is then dropped.
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

QString textOf(const QStringList &lines)
{
    // Inverse of linesOf: every line ends with a line break, and no lines give empty text.
    return lines.isEmpty() ? QString() : lines.join(u'\n') + u'\n';
}

bool isSectionLine(const QString &line)
{
    return line.trimmed().startsWith(u'[');
}

// Index of the default-applications header, or -1.
qsizetype defaultSection(const QStringList &lines)
{
    // Only the first such header is found; a later duplicate is never edited.
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].trimmed() == kDefaultSection)
            return i;
    return -1;
}

qsizetype sectionEnd(const QStringList &lines, qsizetype header)
{
    // Runs to the next line starting with '[' or to the end, so the result is one past the
    // section's last line.
    qsizetype i = header + 1;
    while (i < lines.size() && !isSectionLine(lines[i]))
        ++i;
    return i;
}

// Line of a key in the section, or -1.
qsizetype keyLine(const QStringList &lines, qsizetype header, const QString &key)
{
    const qsizetype end = sectionEnd(lines, header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const QString t = lines[i].trimmed();
        // Comment lines are skipped; the key before '=' must be non-empty and is compared trimmed,
        // so " m = x" matches the key "m".
        if (t.startsWith(u'#'))
            continue;
        const qsizetype eq = t.indexOf(u'=');
        if (eq > 0 && t.left(eq).trimmed() == key)
            return i;
    }
    return -1;
}

QStringList desktopList(const QString &line)
{
    // Splits the value after the first '=' on ';' and drops empty items, so
    // "m=a.desktop;;b.desktop;" gives a.desktop and b.desktop.
    const QString value = line.mid(line.indexOf(u'=') + 1).trimmed();
    QStringList ids;
    for (const QString &id : value.split(u';'))
        if (!id.trimmed().isEmpty())
            ids << id.trimmed();
    return ids;
}

void runInstalled(const QString &program, const QStringList &arguments)
{
    // A helper that is not on PATH is skipped silently; its output is discarded, it is killed
    // after 30 seconds of waiting, and no result is reported either way.
    const QString exe = QStandardPaths::findExecutable(program);
    if (exe.isEmpty())
        return;
    QProcess p;
    p.setProgram(exe);
    p.setArguments(arguments);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForFinished(30000))
        p.kill();
}

} // namespace

FileTypeRegistry &fileTypeRegistry()
{
    // Built on first use and kept for the program's run; an installed registry takes precedence at
    // each call.
    static XdgFileTypeRegistry system;
    return g_installed ? *g_installed : system;
}

void setFileTypeRegistry(FileTypeRegistry *implementation)
{
    g_installed = implementation;
}

// Empty folder members make dataHome() and configHome() read the standard locations at each call.
XdgFileTypeRegistry::XdgFileTypeRegistry() : m_runner(runInstalled) {}

XdgFileTypeRegistry::XdgFileTypeRegistry(QString dataHome, QString configHome, Runner runner)
    : m_dataHome(std::move(dataHome)), m_configHome(std::move(configHome)), m_runner(std::move(runner))
{
}

QString XdgFileTypeRegistry::dataHome() const
{
    return m_dataHome.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) : m_dataHome;
}

QString XdgFileTypeRegistry::configHome() const
{
    return m_configHome.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) : m_configHome;
}

void XdgFileTypeRegistry::run(const QString &program, const QStringList &arguments) const
{
    // An empty runner makes helper runs do nothing.
    if (m_runner)
        m_runner(program, arguments);
}

QString XdgFileTypeRegistry::mimeType(const QString &fileType)
{
    // Shares namePart with both file names below, so the MIME type, package and entry of one file
    // type always agree.
    return QStringLiteral("application/x-") + namePart(fileType);
}

QString XdgFileTypeRegistry::desktopFileName(const QString &fileType)
{
    return QStringLiteral("quillotheque-") + namePart(fileType) + QStringLiteral(".desktop");
}

QString XdgFileTypeRegistry::packageFileName(const QString &fileType)
{
    return QStringLiteral("quillotheque-") + namePart(fileType) + QStringLiteral(".xml");
}

QString XdgFileTypeRegistry::execLine(const QString &program)
{
    // Any character below 0x20, or DEL, aborts with IoError; the message shows the path
    // HTML-escaped.
    for (QChar c : program)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            throw IoError(QStringLiteral("The program path holds a control character: %1").arg(program.toHtmlEscaped()));
    // Quoted argument: ", `, $ and \ take a backslash; % is doubled so that it
    // is no field code. The string-value escape then doubles every backslash.
    QString quoted = QStringLiteral("\"");
    // The path is made absolute against the current folder before quoting.
    for (QChar c : QFileInfo(program).absoluteFilePath()) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    quoted += u'"';
    // Example: /opt/a$b is quoted as "/opt/a\$b" and, after the doubling, written as "/opt/a\\$b"
    // %f; a % in the path becomes %%.
    quoted.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    return quoted + QStringLiteral(" %f");
}

QByteArray XdgFileTypeRegistry::packageXml(const FileTypeAssociation &a)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    // The shared-mime-info namespace is the default one, so the elements below belong to it.
    w.writeDefaultNamespace(QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
    w.writeStartElement(QStringLiteral("mime-info"));
    w.writeStartElement(QStringLiteral("mime-type"));
    w.writeAttribute(QStringLiteral("type"), mimeType(a.fileType));
    w.writeTextElement(QStringLiteral("comment"), a.description);
    // The glob is the extension with a star in front: ".qlt" gives "*.qlt"; the attribute written
    // next attaches to this empty element.
    w.writeEmptyElement(QStringLiteral("glob"));
    w.writeAttribute(QStringLiteral("pattern"), u'*' + a.extension);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

QByteArray XdgFileTypeRegistry::desktopEntry(const FileTypeAssociation &a)
{
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Version=1.0\n");
    // Name falls back to a fixed string when the description is empty.
    text += QStringLiteral("Name=") + desktopString(a.description.isEmpty() ? QStringLiteral("Quillotheque") : a.description) + u'\n';
    // execLine can throw here, which add() relies on to stop before any file is written.
    text += QStringLiteral("Exec=") + execLine(a.program) + u'\n';
    text += QStringLiteral("MimeType=") + mimeType(a.fileType) + QStringLiteral(";\n");
    const QString icon = iconValue(a.icon);
    if (!icon.isEmpty())
        text += QStringLiteral("Icon=") + desktopString(icon) + u'\n';
    // NoDisplay keeps the entry out of application menus; it only serves to open files of this
    // type.
    text += QStringLiteral("NoDisplay=true\n"
                           "Terminal=false\n");
    return text.toUtf8();
}

QString XdgFileTypeRegistry::withDefault(const QString &mimeapps, const QString &mime, const QString &desktop)
{
    QStringList lines = linesOf(mimeapps);
    // Three cases follow: no default section, the MIME key already present, or the section without
    // that key.
    qsizetype header = defaultSection(lines);
    if (header < 0) {
        // With no section, the header and the one key line are appended after whatever text there
        // is.
        lines << kDefaultSection << mime + u'=' + desktop + u';';
        return textOf(lines);
    }
    const qsizetype k = keyLine(lines, header, mime);
    if (k >= 0) {
        // Ours goes first; what was there stays behind it for when ours goes.
        QStringList ids = desktopList(lines[k]);
        ids.removeAll(desktop);
        ids.prepend(desktop);
        // Example: "m=a.desktop;d.desktop;" with desktop d.desktop becomes
        // "m=d.desktop;a.desktop;"; the earlier copy of d is removed before the prepend.
        lines[k] = mime + u'=' + ids.join(u';') + u';';
        return textOf(lines);
    }
    qsizetype at = sectionEnd(lines, header);
    // The new key goes after the section's last non-blank line, so blank lines that separate it
    // from the next header stay below it.
    while (at > header + 1 && lines[at - 1].trimmed().isEmpty())
        --at;
    lines.insert(at, mime + u'=' + desktop + u';');
    return textOf(lines);
}

QString XdgFileTypeRegistry::withoutDefault(const QString &mimeapps, const QString &mime, const QString &desktop)
{
    QStringList lines = linesOf(mimeapps);
    const qsizetype header = defaultSection(lines);
    // Whenever nothing is taken out, the input string itself comes back, which remove() detects by
    // comparing before and after.
    if (header < 0)
        return mimeapps;
    const qsizetype k = keyLine(lines, header, mime);
    if (k < 0)
        return mimeapps;
    QStringList ids = desktopList(lines[k]);
    if (!ids.contains(desktop))
        return mimeapps;
    ids.removeAll(desktop);
    // A key left with no ids loses its whole line; otherwise the rest keep their order, so
    // "m=d.desktop;a.desktop;" becomes "m=a.desktop;".
    if (ids.isEmpty())
        lines.removeAt(k);
    else
        lines[k] = mime + u'=' + ids.join(u';') + u';';

    // A section left without content goes too.
    const qsizetype end = sectionEnd(lines, header);
    // Only blank lines count as empty, so a comment line keeps the section; an empty section loses
    // its header together with its blank lines.
    bool empty = true;
    for (qsizetype i = header + 1; i < end; ++i)
        if (!lines[i].trimmed().isEmpty())
            empty = false;
    if (empty)
        lines.remove(header, end - header);
    return textOf(lines);
}

void XdgFileTypeRegistry::add(const FileTypeAssociation &a)
{
    const QString data = dataHome();
    const QString config = configHome();
    // Without a data or config folder nothing is written and the caller gets IoError.
    if (data.isEmpty() || config.isEmpty())
        throw IoError(QStringLiteral("No folder for the user's file types."));
    const QByteArray entry = desktopEntry(a); // refuses a bad program path before anything is written

    // Package, desktop entry, then the list, which is read first so that its other lines are kept.
    writeFile(data + QStringLiteral("/mime/packages/") + packageFileName(a.fileType), packageXml(a));
    writeFile(data + QStringLiteral("/applications/") + desktopFileName(a.fileType), entry);
    const QString list = config + QStringLiteral("/mimeapps.list");
    writeFile(list, withDefault(readText(list), mimeType(a.fileType), desktopFileName(a.fileType)).toUtf8());

    // The databases are rebuilt only after all three files are in place.
    run(QStringLiteral("update-mime-database"), {data + QStringLiteral("/mime")});
    run(QStringLiteral("update-desktop-database"), {data + QStringLiteral("/applications")});
}

void XdgFileTypeRegistry::remove(const QString &fileType)
{
    const QString data = dataHome();
    const QString config = configHome();
    // Unlike add(), missing folders make removal do nothing, without error.
    if (data.isEmpty() || config.isEmpty())
        return;
    removeFile(data + QStringLiteral("/mime/packages/") + packageFileName(fileType));
    removeFile(data + QStringLiteral("/applications/") + desktopFileName(fileType));

    const QString list = config + QStringLiteral("/mimeapps.list");
    if (QFileInfo(list).isFile()) {
        const QString before = readText(list);
        const QString after = withoutDefault(before, mimeType(fileType), desktopFileName(fileType));
        // The list is rewritten only when the entry was in it, and deleted when nothing but
        // whitespace remains.
        if (after != before) {
            if (after.trimmed().isEmpty())
                removeFile(list);
            else
                writeFile(list, after.toUtf8());
        }
    }

    // The update tools run even when nothing was present to remove.
    run(QStringLiteral("update-mime-database"), {data + QStringLiteral("/mime")});
    run(QStringLiteral("update-desktop-database"), {data + QStringLiteral("/applications")});
}

} // namespace qlt
