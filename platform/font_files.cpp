/*
 * Gives the program its font-adding service: the installed implementation when set (not owned),
 * otherwise a static one calling QFontDatabase::addApplicationFont.
 */
#include "platform/font_files.h"

#include <QFontDatabase>

namespace qlt {
namespace {

class SystemFontFiles final : public FontFiles {
public:
    int addApplicationFont(const QString &path) override { return QFontDatabase::addApplicationFont(path); }
};

FontFiles *installed = nullptr;

} // namespace

FontFiles &fontFiles()
{
    static SystemFontFiles system;
    return installed ? *installed : system;
}

void setFontFiles(FontFiles *implementation)
{
    installed = implementation;
}

} // namespace qlt
