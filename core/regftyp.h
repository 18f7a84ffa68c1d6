#pragma once
// Registering the program's file type so that opening such a file in the
// desktop starts the program with the file's path as its first argument.
#include "platform/file_type_registry.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

// The association the arguments describe, normalised: the extension without
// any dot gets one; an empty file type becomes the extension + "_auto_file".
// Nothing when the extension or the program path is empty.
std::optional<qlt::FileTypeAssociation> fileTypeAssociation(const QString &extension, const QString &fileType,
                                                            const QString &description, const QString &icon,
                                                            const QString &program);

// The registry keys under the classes root and their default values, in the
// order they are written: extension -> file type, file type -> description,
// "<type>\DefaultIcon" -> icon (when given), "<type>\shell\open\command" ->
// the program and the quoted placeholder.
std::vector<std::pair<QString, QString>> RegisterFileTypeValues(const qlt::FileTypeAssociation &association);
std::vector<std::pair<QString, QString>> RegisterFileTypeValues(const QString &extension, const QString &fileType,
                                                                const QString &description, const QString &icon,
                                                                const QString &program);

// Registers the type with the desktop for the current user; does nothing when
// the extension or the program path is empty. Throws qlt::IoError when the
// registration cannot be written.
void RegisterFileType(const QString &extension, const QString &fileType, const QString &description,
                      const QString &icon, const QString &program);
// Takes away what RegisterFileType wrote for the same extension and type.
void UnregisterFileType(const QString &extension, const QString &fileType);
