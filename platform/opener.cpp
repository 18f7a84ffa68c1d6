#include "platform/opener.h"

#include <QDesktopServices>

namespace qlt {
namespace {

class DesktopOpener final : public Opener {
public:
    bool open(const QUrl &url) override { return QDesktopServices::openUrl(url); }
};

Opener *g_installed = nullptr;

} // namespace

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
