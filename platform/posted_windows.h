#pragma once
// Windows that the program opens by itself, after a field was left or a file
// was read: the user may still be typing or clicking into the window
// underneath. Such a window waits until the user's keys and clicks have
// paused and nothing is held down, so every key lands in the field it was
// typed into and no press or click that began before the window was shown
// answers it. Keys pressed after it is shown work at once.
#include <QtGlobal>
#include <functional>

class QObject;

namespace qlt {

// How long the keyboard and mouse must have been quiet.
inline constexpr int kInputPauseMs = 700;

// Queues open() to run on the GUI thread once the user's input has paused.
// Posted windows open one at a time, in the order posted. The work is dropped
// when context is gone by then, or when a box or modal window came up through
// the interaction seam meanwhile (other than one that a posted window opened).
void openWhenInputPauses(QObject *context, std::function<void()> open);

// How many posted windows are still waiting to open (or to be dropped).
int postedWindowsWaiting();

// Starts watching the user's input; posting does it too. Called at start-up,
// so that what was held before the first post is known.
void watchUserInput();

// Milliseconds since the user's last key or mouse input, and whether a key or
// mouse button is held down now.
qint64 msSinceUserInput();
bool userInputHeld();

} // namespace qlt
