#pragma once
// Font files the program adds to its own fonts, behind a seam that tests
// replace (to make the adding fail).
#include <QString>

namespace qlt {

class FontFiles {
public:
    virtual ~FontFiles() = default;
    // QFontDatabase::addApplicationFont: the font's id, or -1 on failure.
    virtual int addApplicationFont(const QString &path) = 0;
};

FontFiles &fontFiles();
// Installs an implementation (not owned); nullptr restores the system one.
void setFontFiles(FontFiles *implementation);

} // namespace qlt
