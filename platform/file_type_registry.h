#pragma once
// Associating a file extension with the program for the current user. The
// system implementation works the freedesktop way: a shared-mime-info package
// for the extension, a desktop entry that opens such files with the program,
// and the default-application line in mimeapps.list. Removal takes away
// exactly those, and leaves every other line and file as it was.
#include <QString>
#include <QStringList>
#include <functional>

namespace qlt {

struct FileTypeAssociation {
    QString extension;   // with its dot: ".qlt"
    QString fileType;    // "qltfile"
    QString description; // "Quillotheque"
    QString icon;        // empty for none
    QString program;     // the program file
};

class FileTypeRegistry {
public:
    virtual ~FileTypeRegistry() = default;
    // Throws qlt::IoError when a file cannot be written.
    virtual void add(const FileTypeAssociation &association) = 0;
    virtual void remove(const QString &fileType) = 0;
};

FileTypeRegistry &fileTypeRegistry();
// Installs an implementation (not owned); nullptr restores the system one.
void setFileTypeRegistry(FileTypeRegistry *implementation);

class XdgFileTypeRegistry final : public FileTypeRegistry {
public:
    // Runs a helper program with its arguments when it is installed.
    using Runner = std::function<void(const QString &program, const QStringList &arguments)>;

    // Folders from $XDG_DATA_HOME and $XDG_CONFIG_HOME (or their defaults)
    // at the time of each call; helpers run with QProcess.
    XdgFileTypeRegistry();
    XdgFileTypeRegistry(QString dataHome, QString configHome, Runner runner);

    void add(const FileTypeAssociation &association) override;
    void remove(const QString &fileType) override;

    // Names derived from the file type ("qltfile").
    static QString mimeType(const QString &fileType);          // "application/x-qltfile"
    static QString desktopFileName(const QString &fileType);   // "quillotheque-qltfile.desktop"
    static QString packageFileName(const QString &fileType);   // "quillotheque-qltfile.xml"

    // The Exec value of a desktop entry that opens one file with the program,
    // quoted and escaped so that any path reaches the program whole. Throws
    // qlt::IoError for a path holding control characters.
    static QString execLine(const QString &program);
    // The files' contents.
    static QByteArray packageXml(const FileTypeAssociation &association);
    static QByteArray desktopEntry(const FileTypeAssociation &association);

    // mimeapps.list text with the default application for a MIME type set to
    // a desktop entry, and with that entry taken out again.
    static QString withDefault(const QString &mimeapps, const QString &mime, const QString &desktop);
    static QString withoutDefault(const QString &mimeapps, const QString &mime, const QString &desktop);

private:
    QString dataHome() const;
    QString configHome() const;
    void run(const QString &program, const QStringList &arguments) const;

    QString m_dataHome;
    QString m_configHome;
    Runner m_runner;
};

} // namespace qlt
