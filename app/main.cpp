#include "core/debugger.h"
#include "main/debugger_form.h"
#include "platform/interaction.h"
#include "platform/program_home.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillotheque"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quillotheque"));

    const QString home = qlt::resolveProgramHome(QApplication::applicationDirPath());
    if (home.isEmpty() || !QDir::setCurrent(home)) {
        qlt::errorBox(QStringLiteral("FATAL ERROR: Could not access to program home directory."));
        return 1;
    }
    qlt::setProgramHome(home);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quillotheque"));
    window.resize(661, 470);
    TDebug_Form debugForm(debugLog());
    window.show();
    return app.exec();
}
