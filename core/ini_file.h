#pragma once
// A settings file in the Windows profile format, read and written by the
// rules the Windows profile functions apply:
//  - "[name]" lines open sections, "key=value" lines hold values; section and
//    key names are trimmed and matched ignoring case (Windows-1252 rules);
//    only the first section of a name is searched;
//  - a value read is trimmed of blanks and tabs and loses one pair of
//    enclosing double quotes; at most 2047 characters are returned;
//  - a missing key gives the caller's default, an empty value gives "";
//  - integers are read as decimal or with a "0x"/"$" prefix, anything else
//    gives the default; yes/no is an integer other than 0 and written "1"/"0";
//  - writing replaces the key's line in place, or adds it after the last line
//    of its section, or appends a new section at the end; every other line
//    (comments, unknown sections and keys) is kept as it was.
// The file is Windows-1252 with CRLF line ends and is written whole beside
// its target and renamed over it.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

class TIniFile {
public:
    static constexpr qsizetype kMaxValueLength = 2047;

    // Reads the file when it exists; a missing or unreadable file reads as empty.
    explicit TIniFile(const QString &fileName);
    // A document without a file (for parsing bytes).
    TIniFile() = default;

    const QString &FileName() const { return m_fileName; }

    // Replaces the document with the lines of the given file bytes.
    void parse(QByteArrayView bytes);
    // The document as file bytes.
    QByteArray toBytes() const;

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    QString ReadString(const QString &section, const QString &key, const QString &fallback) const;
    int ReadInteger(const QString &section, const QString &key, int fallback) const;
    bool ReadBool(const QString &section, const QString &key, bool fallback) const;

    // Line breaks in a value would end its line and start others, so they are
    // written as blanks.
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteBool(const QString &section, const QString &key, bool value);

    // Writes the document to its file. Throws qlt::IoError naming the file when
    // it cannot be written (also when the file exists and is read-only); the
    // old file is then left whole.
    void UpdateFile() const;
    // Throws the error of UpdateFile when a file of that name may not be
    // written: it is read-only, or not a file.
    static void CheckWritable(const QString &fileName);

    // The value part of a "key=value" line as the profile functions return it.
    static QString normaliseValue(QStringView raw);

private:
    struct Line {
        QString text;
        enum Kind { Other, Section, Key } kind = Other;
        QString name; // section or key name, trimmed
    };

    qsizetype findSection(const QString &section) const;
    // End (exclusive) of the section starting at line index start.
    qsizetype sectionEnd(qsizetype start) const;
    qsizetype findKey(qsizetype sectionLine, const QString &key) const;

    QString m_fileName;
    std::vector<Line> m_lines;
};
