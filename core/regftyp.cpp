/*
 * Turns the arguments into a normalised FileTypeAssociation. That association is then either
 * listed as registry key and value pairs or handed to the platform's registry. Every public
 * function goes through fileTypeAssociation, so an empty extension or program stops each of them.
 */
#include "core/regftyp.h"

std::optional<qlt::FileTypeAssociation> fileTypeAssociation(const QString &extension, const QString &fileType,
                                                            const QString &description, const QString &icon,
                                                            const QString &program)
{
    QString ext = extension;
    // Every dot is removed, not only a leading one: "..abc" gives ".abc", and "tar.gz" gives
    // ".targz".
    ext.remove(u'.');
    if (ext.isEmpty() || program.isEmpty())
        return std::nullopt;
    qlt::FileTypeAssociation a;
    a.extension = u'.' + ext;
    // Example: the extension "abc" with no file type gives "abc_auto_file".
    a.fileType = fileType.isEmpty() ? ext + QStringLiteral("_auto_file") : fileType;
    a.description = description;
    a.icon = icon;
    a.program = program;
    return a;
}

std::vector<std::pair<QString, QString>> RegisterFileTypeValues(const qlt::FileTypeAssociation &a)
{
    std::vector<std::pair<QString, QString>> values;
    values.emplace_back(a.extension, a.fileType);
    values.emplace_back(a.fileType, a.description);
    if (!a.icon.isEmpty())
        values.emplace_back(a.fileType + QStringLiteral("\\DefaultIcon"), a.icon);
    // %1 is quoted so that a path with blanks arrives as a single argument.
    values.emplace_back(a.fileType + QStringLiteral("\\shell\\open\\command"), a.program + QStringLiteral(" \"%1\""));
    return values;
}

std::vector<std::pair<QString, QString>> RegisterFileTypeValues(const QString &extension, const QString &fileType,
                                                                const QString &description, const QString &icon,
                                                                const QString &program)
{
    const auto a = fileTypeAssociation(extension, fileType, description, icon, program);
    return a ? RegisterFileTypeValues(*a) : std::vector<std::pair<QString, QString>>{};
}

void RegisterFileType(const QString &extension, const QString &fileType, const QString &description,
                      const QString &icon, const QString &program)
{
    if (const auto a = fileTypeAssociation(extension, fileType, description, icon, program))
        qlt::fileTypeRegistry().add(*a);
}

void UnregisterFileType(const QString &extension, const QString &fileType)
{
    // "-" is passed only to get past the check for an empty program; removal uses only the
    // normalised file type.
    if (const auto a = fileTypeAssociation(extension, fileType, QString(), QString(), QStringLiteral("-")))
        qlt::fileTypeRegistry().remove(a->fileType);
}
