#pragma once
// How much work a thread does at one stretch without turning its event loop.
#include "support/resource_limits.h"

#include <QObject>
#include <QTimer>

#include <algorithm>

namespace qlt::test {

// Measures the most processor time this thread spent at one stretch without
// its event loop running a 10 ms timer, from construction on. Processor time,
// unlike the wall clock, does not grow while other work loads the machine: work
// done in the event loop's place shows as one long stretch, a loaded machine
// that lets the loop turn only now and then does not.
class EventLoopWatch : public QObject {
public:
    EventLoopWatch()
    {
        m_last = threadCpuMs();
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start();
    }
    qint64 longestStretchCpuMs()
    {
        tick();
        return m_longest;
    }

private:
    void tick()
    {
        const qint64 now = threadCpuMs();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }
    QTimer m_timer;
    qint64 m_last = 0, m_longest = 0;
};

} // namespace qlt::test
