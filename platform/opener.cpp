#include "platform/opener.h"

#include <QCoreApplication>
#include <QProcess>

namespace qlt {
namespace {

// The freedesktop handler: xdg-open hands the address to the user's
// preferred program and exits, 0 when the hand-over worked. It is started
// without a shell and is not waited for; its exit status arrives later.
class DesktopOpener final : public Opener {
public:
    bool open(const QUrl &url, Failed failed) override
    {
        if (!url.isValid())
            return false;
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
