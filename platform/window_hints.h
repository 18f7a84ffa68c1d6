#pragma once
// Title-bar buttons as the window flags state them, on window managers that
// honour only the function hints of X11 windows.
//
// Qt states a customised title bar (Qt::CustomizeWindowHint) in the
// decoration hints alone and leaves the functions open whenever a window has
// no minimise, maximise or close button; such window managers then draw all
// three. The filter states the functions too, as each top-level window is
// shown. It does nothing off X11.

class QObject;
class QWidget;

namespace qlt {

// Watches every window of the application from now on.
void installWindowHints(QObject *application);

// The five words of the Motif window-manager hints for a window: flags,
// functions, decorations, input mode, status. Empty when the window's flags
// leave the title bar to the window manager.
struct MotifHints {
    unsigned flags = 0;
    unsigned functions = 0;
    unsigned decorations = 0;
};
bool motifHintsFor(const QWidget &window, MotifHints &hints);

} // namespace qlt
