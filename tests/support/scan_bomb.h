#pragma once
// The scan-bomb JPEG that tests/fixtures/scan_bomb.py writes into the picture
// fuzz corpus: a 5792 x 5792 progressive picture whose one empty scan repeats
// 45,000 times; and a watch on how much work the event loop's thread does
// without turning its loop.
#include "core/kuvatiedosto.h"
#include "support/resource_limits.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace qlt::test {

inline QByteArray scanBombFile()
{
    QFile f(QStringLiteral(QLT_SOURCE_DIR "/tools/fuzz/corpus/kuvatiedosto/scanbomb.jpg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The bomb cut to its first `scans` scans: still far past what a real picture
// costs, yet an unbounded decoder is through it in seconds, not minutes.
inline QByteArray scanBomb(int scans)
{
    const QByteArray whole = scanBombFile();
    const qsizetype first = whole.indexOf("\xff\xda");
    const qsizetype scanSize = 10; // marker, length and the six bytes of one component's scan header
    return whole.left(first + scans * scanSize) + QByteArray("\xff\xd9", 2);
}

// What decoding the picture at `path` costs the calling thread, in
// milliseconds of its processor time.
inline qint64 decodingCpuMs(const QString &path)
{
    const qint64 before = threadCpuMs();
    (void)lue_kuvatiedosto(path);
    return threadCpuMs() - before;
}

// Measures the most processor time this thread spent at one stretch without
// its event loop running a 10 ms timer, from construction on. Processor time,
// unlike the wall clock, does not grow while other work loads the machine: a
// picture decoded in the event loop's place shows as one long stretch, a
// loaded machine that lets the loop turn only now and then does not.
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
