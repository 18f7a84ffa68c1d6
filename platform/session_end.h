#pragma once
// The end of the desktop session as the system tells it: SIGTERM (logout,
// shutdown, kill) and SIGHUP (the terminal or session went away). The signal
// only wakes the event loop; the callback runs there, never in the handler.
#include <QtGlobal>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace qlt {

class SessionEndSignals {
public:
    // One instance at a time; the signals' earlier handlers come back when it goes.
    explicit SessionEndSignals(std::function<void(int signal)> onSignal);
    ~SessionEndSignals();
    SessionEndSignals(const SessionEndSignals &) = delete;
    SessionEndSignals &operator=(const SessionEndSignals &) = delete;

    bool isActive() const { return m_notifier != nullptr; }

private:
    void readPending();

    std::function<void(int)> m_onSignal;
    int m_fds[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace qlt
