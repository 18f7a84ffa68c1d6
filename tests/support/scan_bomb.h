#pragma once
// The scan-bomb JPEG that tests/fixtures/scan_bomb.py writes into the picture
// fuzz corpus: a 5792 x 5792 progressive picture whose one empty scan repeats
// 45,000 times; and a watch on how long the event loop goes without turning.
#include <QByteArray>
#include <QElapsedTimer>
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

// Measures the longest time the event loop of this thread went without
// running a 10 ms timer, from construction on.
class EventLoopWatch : public QObject {
public:
    EventLoopWatch()
    {
        m_clock.start();
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start();
    }
    qint64 longestPauseMs()
    {
        tick();
        return m_longest;
    }

private:
    void tick()
    {
        const qint64 now = m_clock.elapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }
    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_last = 0, m_longest = 0;
};

} // namespace qlt::test
