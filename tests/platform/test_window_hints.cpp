/*
 * Checks which windows motifHintsFor describes with Motif hints. Only a window with a customised
 * title bar is stated, with its flags and the function bits allowed by its buttons and size. A
 * window left to the window manager, a frameless one and one without a title bar make it return
 * false.
 */
#include "platform/window_hints.h"

#include <QDialog>
#include <gtest/gtest.h>

namespace {

// These are the function bits compared with h.functions; for example, "close only" at a fixed size
// expects kMove | kClose = 4 | 32 = 36.
constexpr unsigned kMove = 1u << 2, kResize = 1u << 1, kMinimize = 1u << 3, kMaximize = 1u << 4, kClose = 1u << 5;

struct Case {
    const char *name;
    Qt::WindowFlags flags;
    bool fixedSize;
    bool stated;
    unsigned functions;
};

} // namespace

// Only a customised title bar is stated, and then every button it lacks is
// missing from the functions as well, where window managers look for it.
TEST(WindowHints, AWindowWithoutTitleBarButtonsAllowsOnlyMoving)
{
    const Qt::WindowFlags custom = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    const Case cases[] = {
        {"no border icons, fixed", custom, true, true, kMove},
        {"no border icons, sizeable", custom, false, true, kMove | kResize},
        {"close only", custom | Qt::WindowCloseButtonHint, true, true, kMove | kClose},
        {"system menu, minimise and close", Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
             | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint,
         true, true, kMove | kMinimize | kClose},
        {"maximise", custom | Qt::WindowMaximizeButtonHint, false, true, kMove | kResize | kMaximize},
        {"left to the window manager", Qt::Dialog, true, false, 0},
        {"frameless", Qt::Dialog | Qt::CustomizeWindowHint | Qt::FramelessWindowHint, true, false, 0},
        {"no title bar", Qt::Dialog | Qt::CustomizeWindowHint, true, false, 0},
    };
    for (const Case &c : cases) {
        QDialog d(nullptr, c.flags);
        // A fixed size takes the resize bit away; the same flags on a sizeable dialog expect kMove
        // | kResize = 4 | 2 = 6.
        if (c.fixedSize)
            d.setFixedSize(200, 100);
        qlt::MotifHints h;
        ASSERT_EQ(qlt::motifHintsFor(d, h), c.stated) << c.name;
        if (c.stated) {
            EXPECT_EQ(h.flags, 3u) << c.name;
            EXPECT_EQ(h.functions, c.functions) << c.name;
        }
    }
}
