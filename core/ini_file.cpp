/*
 * Keeps a settings file as its lines, each tagged as a section header, a key line or other text.
 * Reading searches these lines, and writing edits single lines, so every other line goes back out
 * unchanged. The constructor or parse fills the lines from Windows-1252 bytes. Lookups run
 * findSection, then findKey within that one section, bounded by sectionEnd, and the Read methods
 * give the caller's default when no key line matches. Write methods change only the lines in
 * memory; nothing reaches disk until UpdateFile writes the whole document through QSaveFile.
 */
#include "core/ini_file.h"

#include "platform/ansi_case.h"
#include "platform/cp1252.h"
#include "platform/text_lines.h"
#include "platform/delphi.h"
#include "platform/io_error.h"
#include "platform/save_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

bool isBlank(QChar c)
{
    // Only space and tab count as blanks; any other character stays part of a name or value.
    return c == u' ' || c == u'\t';
}

QStringView trimBlanks(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

QString writableValue(const QString &value)
{
    QString v = value;
    // "a\r\nb" becomes "a  b", with two blanks.
    v.replace(u'\r', u' ');
    v.replace(u'\n', u' ');
    return v;
}

} // namespace

TIniFile::TIniFile(const QString &fileName) : m_fileName(fileName)
{
    QFile f(fileName);
    // A file that cannot be read leaves no lines, but the name is kept so that UpdateFile can
    // create the file.
    if (f.open(QIODevice::ReadOnly))
        parse(f.readAll());
}

void TIniFile::parse(QByteArrayView bytes)
{
    m_lines.clear();
    for (QString &raw : qlt::splitTextLines(qlt::fromCp1252(bytes))) {
        Line line;
        line.text = std::move(raw);
        // Tests run on a trimmed view, while the raw text is kept for writing back.
        const QStringView t = trimBlanks(line.text);
        if (t.startsWith(u'[')) {
            const qsizetype close = t.indexOf(u']');
            // "[abc" has no ']' and stays Other text; text after ']' is ignored, so "[Main] x"
            // names Main.
            if (close > 0) {
                line.kind = Line::Section;
                line.name = trimBlanks(t.mid(1, close - 1)).toString();
            }
        } else if (!t.startsWith(u';')) {
            const qsizetype eq = t.indexOf(u'=');
            if (eq > 0) {
                const QStringView key = trimBlanks(t.left(eq));
                if (!key.isEmpty()) {
                    line.kind = Line::Key;
                    line.name = key.toString();
                }
            }
        }
        m_lines.push_back(std::move(line));
    }
}

QByteArray TIniFile::toBytes() const
{
    QString text;
    for (const Line &line : m_lines) {
        text += line.text;
        // Every line, the last included, ends with CRLF, whatever line ends the file had.
        text += QStringLiteral("\r\n");
    }
    return qlt::toCp1252(text);
}

qsizetype TIniFile::findSection(const QString &section) const
{
    const QStringView wanted = trimBlanks(section);
    // The first match wins, so later sections of the same name are never read or written.
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].kind == Line::Section && qlt::ansiSameText(m_lines[i].name, wanted))
            return qsizetype(i);
    return -1;
}

qsizetype TIniFile::sectionEnd(qsizetype start) const
{
    qsizetype i = start + 1;
    // Stops at the next section header or at the end of the lines.
    while (i < qsizetype(m_lines.size()) && m_lines[size_t(i)].kind != Line::Section)
        ++i;
    return i;
}

qsizetype TIniFile::findKey(qsizetype sectionLine, const QString &key) const
{
    if (sectionLine < 0)
        return -1;
    const QStringView wanted = trimBlanks(key);
    const qsizetype end = sectionEnd(sectionLine);
    // Key lines before the first section header can never be found.
    for (qsizetype i = sectionLine + 1; i < end; ++i) {
        const Line &line = m_lines[size_t(i)];
        if (line.kind == Line::Key && qlt::ansiSameText(line.name, wanted))
            return i;
    }
    return -1;
}

bool TIniFile::SectionExists(const QString &section) const
{
    return findSection(section) >= 0;
}

bool TIniFile::ValueExists(const QString &section, const QString &key) const
{
    return findKey(findSection(section), key) >= 0;
}

QString TIniFile::normaliseValue(QStringView raw)
{
    QStringView v = trimBlanks(raw);
    // One pair of quotes goes: "x" reads as x, ""x"" as "x", and a lone quote is kept.
    if (v.size() >= 2 && v.front() == u'"' && v.back() == u'"')
        v = v.mid(1, v.size() - 2);
    return v.left(kMaxValueLength).toString();
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &fallback) const
{
    const qsizetype i = findKey(findSection(section), key);
    if (i < 0)
        return fallback;
    const QString &text = m_lines[size_t(i)].text;
    // The key name ends at the first '=', so "a=b=c" reads as "b=c".
    return normaliseValue(QStringView(text).mid(text.indexOf(u'=') + 1));
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int fallback) const
{
    const qsizetype i = findKey(findSection(section), key);
    if (i < 0)
        return fallback;
    return qlt::strToIntDef(ReadString(section, key, QString()), fallback);
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool fallback) const
{
    // Any integer other than 0 is true, so "2" reads as true.
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    const QString sectionName = trimBlanks(section).toString();
    const QString keyName = trimBlanks(key).toString();
    const QString v = writableValue(value);

    const qsizetype s = findSection(sectionName);
    if (s < 0) {
        // A missing section is appended at the end with its key, with no blank line before it.
        m_lines.push_back(Line{u'[' + sectionName + u']', Line::Section, sectionName});
        m_lines.push_back(Line{keyName + u'=' + v, Line::Key, keyName});
        return;
    }
    const qsizetype k = findKey(s, keyName);
    if (k >= 0) {
        Line &line = m_lines[size_t(k)];
        // The line is rebuilt from the stored name, so "  Width = 5" becomes "Width=7".
        line.text = line.name + u'=' + v;
        return;
    }
    // After the last line of the section that is not blank, so that a blank
    // line before the next section stays where it is.
    qsizetype at = sectionEnd(s);
    while (at > s + 1 && trimBlanks(m_lines[size_t(at - 1)].text).isEmpty())
        --at;
    m_lines.insert(m_lines.begin() + at, Line{keyName + u'=' + v, Line::Key, keyName});
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::CheckWritable(const QString &fileName)
{
    const QFileInfo info(fileName);
    // An empty name, an existing directory or a read-only file each throw before anything is
    // opened.
    if (fileName.isEmpty() || (info.exists() && !info.isFile()) || qlt::isReadOnlyFile(fileName))
        throw qlt::IoError(QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(fileName)));
}

void TIniFile::UpdateFile() const
{
    CheckWritable(m_fileName);
    const QString shown = QDir::toNativeSeparators(m_fileName);
    // QSaveFile writes to a temporary file and renames it only on commit, so a failure leaves the
    // old file whole.
    QSaveFile f(m_fileName);
    if (!f.open(QIODevice::WriteOnly))
        throw qlt::IoError(QStringLiteral("Unable to write to %1: %2").arg(shown, f.errorString()));
    const QByteArray bytes = toBytes();
    if (!qlt::writeAndCommit(f, bytes))
        throw qlt::IoError(QStringLiteral("Unable to write to %1: %2").arg(shown, f.errorString()));
}
