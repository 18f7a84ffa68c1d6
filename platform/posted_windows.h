#pragma once
// Windows that the program opens by itself, after a field was left or a file
// was read: the user may still be typing or clicking into the window
// underneath. Such a window waits until the user's keys and clicks have
// paused and nothing is held down, so every key lands in the field it was
// typed into and no press or click that began before the window was shown
// answers it. Nor does one that comes while the user cannot have seen the
// window yet: in its first second, or while the typing goes on without a
// pause, a key or click takes the window back as if Esc had closed it, the
// keys reach the field that had the keyboard, in order, and the window opens
// again at the next pause. Past that, its keys answer it at once.
#include <QtGlobal>
#include <functional>

class QObject;
class QWidget;

namespace qlt {

// How long the keyboard and mouse must have been quiet.
inline constexpr int kInputPauseMs = 700;
// How long a window that opened by itself takes no answer after it is shown.
inline constexpr int kUnseenMs = 1000;

// Queues open() to run on the GUI thread once the user's input has paused.
// Posted windows open one at a time, in the order posted. The work is dropped
// when context is gone by then, or when a box or modal window came up through
// the interaction seam meanwhile (other than one that a posted window opened).
void openWhenInputPauses(QObject *context, std::function<void()> open);

// How many posted windows are still waiting to open (or to be dropped).
int postedWindowsWaiting();

// Like openWhenInputPauses; dropped() runs when the work is dropped because a
// box or modal window came up meanwhile.
void openWhenInputPauses(QObject *context, std::function<void()> open, std::function<void()> dropped);

// Inside a posted work: whether the window it opened was taken back because
// the user was still typing. The work is then run again at the next pause,
// so it leaves things as they were before it.
bool postedWindowWithdrawn();

// Whether keys and clicks given to window (shown by a posted work) answer it
// by now; true for every other window.
bool answersInput(const QWidget *window);

// Starts watching the user's input; posting does it too. Called at start-up,
// so that what was held before the first post is known.
void watchUserInput();

// Milliseconds since the user's last key or mouse input, and whether a key or
// mouse button is held down now.
qint64 msSinceUserInput();
bool userInputHeld();

} // namespace qlt
