/*
 * Turns SIGTERM and SIGHUP into callback calls on the Qt event loop. The constructor makes a
 * non-blocking pipe, watches its read end with a socket notifier, and installs a handler that only
 * writes the signal number as one byte. readPending drains the pipe and passes each byte to the
 * callback. g_writeFd also marks an active instance; the destructor restores the saved handlers
 * before clearing it and closing the pipe.
 */
#include "platform/session_end.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

namespace qlt {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP};

// Written by the handler, read by the event loop.
volatile sig_atomic_t g_writeFd = -1;
struct sigaction g_previous[std::size(kSignals)];

extern "C" void onSessionSignal(int signal)
{
    // write may change errno under the interrupted code, so errno is put back.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    if (g_writeFd >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(g_writeFd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

SessionEndSignals::SessionEndSignals(std::function<void(int signal)> onSignal)
    : m_onSignal(std::move(onSignal))
{
    // While another instance is active, this one installs nothing, and isActive stays false.
    if (g_writeFd >= 0 || ::pipe2(m_fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(m_fds[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { readPending(); });
    g_writeFd = m_fds[1];
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        struct sigaction action {};
        action.sa_handler = onSessionSignal;
        sigemptyset(&action.sa_mask);
        // SA_RESTART lets system calls interrupted by the signal resume.
        action.sa_flags = SA_RESTART;
        sigaction(kSignals[i], &action, &g_previous[i]);
    }
}

SessionEndSignals::~SessionEndSignals()
{
    if (!m_notifier)
        return;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &g_previous[i], nullptr);
    g_writeFd = -1;
    m_notifier.reset();
    ::close(m_fds[0]);
    ::close(m_fds[1]);
}

void SessionEndSignals::readPending()
{
    unsigned char bytes[16];
    ssize_t n;
    // The read end is non-blocking, so the loop stops once the pipe is empty instead of waiting.
    while ((n = ::read(m_fds[0], bytes, sizeof bytes)) > 0)
        for (ssize_t i = 0; i < n; ++i)
            if (m_onSignal)
                m_onSignal(bytes[i]);
}

} // namespace qlt
