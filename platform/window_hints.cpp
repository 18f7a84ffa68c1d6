/*
 * An application-wide event filter writes the _MOTIF_WM_HINTS property on each top-level window as
 * it is shown. The property's words come from motifHintsFor, which derives them from the window
 * flags and size limits. setHints reaches the X11 connection through Qt's native interface and
 * does nothing without one. It also does nothing when the atom cannot be interned or when
 * motifHintsFor gives no hints.
 */
#include "platform/window_hints.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace qlt {
namespace {

// The Motif hint bits (MwmUtil.h).
constexpr unsigned kFlagFunctions = 1u << 0;
constexpr unsigned kFlagDecorations = 1u << 1;
constexpr unsigned kFuncResize = 1u << 1;
constexpr unsigned kFuncMove = 1u << 2;
constexpr unsigned kFuncMinimize = 1u << 3;
constexpr unsigned kFuncMaximize = 1u << 4;
constexpr unsigned kFuncClose = 1u << 5;
constexpr unsigned kDecorBorder = 1u << 1;
constexpr unsigned kDecorResizeH = 1u << 2;
constexpr unsigned kDecorTitle = 1u << 3;
constexpr unsigned kDecorMenu = 1u << 4;
constexpr unsigned kDecorMinimize = 1u << 5;
constexpr unsigned kDecorMaximize = 1u << 6;

void setHints(QWidget &window)
{
    MotifHints hints;
    if (!motifHintsFor(window, hints))
        return;
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *c = x11->connection();
    // One round trip for the atom per run, not per window.
    static const xcb_atom_t atom = [c] {
        static const char kName[] = "_MOTIF_WM_HINTS";
        xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(kName), kName), nullptr);
        // A failed reply caches XCB_ATOM_NONE, so every later call returns early too.
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    }();
    if (atom == XCB_ATOM_NONE)
        return;
    // The input-mode and status words stay 0. The property's type is the hint atom itself, in five
    // 32-bit items.
    const uint32_t words[5] = {hints.flags, hints.functions, hints.decorations, 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()), atom, atom, 32, 5, words);
    xcb_flush(c);
}

class WindowHintFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The show event comes after the native window exists and before it is mapped.
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (w->isWindow())
                setHints(*w);
        }
        // Returns false so that the show event still reaches the window.
        return false;
    }
};

} // namespace

bool motifHintsFor(const QWidget &window, MotifHints &hints)
{
    const Qt::WindowFlags f = window.windowFlags();
    // No hints when the flags do not customise the title bar, remove the frame or have no title.
    if (!(f & Qt::CustomizeWindowHint) || (f & Qt::FramelessWindowHint) || !(f & Qt::WindowTitleHint))
        return false;
    // A window with equal minimum and maximum size (for example after setFixedSize) gets neither
    // the resize function nor resize handles.
    const bool resizable = window.minimumSize() != window.maximumSize();
    hints = {};
    hints.flags = kFlagFunctions | kFlagDecorations;
    hints.functions = kFuncMove;
    hints.decorations = kDecorBorder | kDecorTitle;
    if (resizable) {
        hints.functions |= kFuncResize;
        hints.decorations |= kDecorResizeH;
    }
    if (f & Qt::WindowSystemMenuHint)
        hints.decorations |= kDecorMenu;
    if (f & Qt::WindowMinimizeButtonHint) {
        hints.functions |= kFuncMinimize;
        hints.decorations |= kDecorMinimize;
    }
    if (f & Qt::WindowMaximizeButtonHint) {
        hints.functions |= kFuncMaximize;
        hints.decorations |= kDecorMaximize;
    }
    // Close gets a function bit only; there is no decoration bit for it.
    if (f & Qt::WindowCloseButtonHint)
        hints.functions |= kFuncClose;
    return true;
}

void installWindowHints(QObject *application)
{
    // The filter is parented to the application object and is deleted with it.
    if (application)
        application->installEventFilter(new WindowHintFilter(application));
}

} // namespace qlt
