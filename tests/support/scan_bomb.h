#pragma once
// The scan-bomb JPEG that tests/fixtures/scan_bomb.py writes into the picture
// fuzz corpus: a 5792 x 5792 progressive picture whose one empty scan repeats
// 45,000 times, and what decoding a picture costs.
#include "core/kuvatiedosto.h"
#include "support/event_loop_watch.h"
#include "support/resource_limits.h"

#include <QByteArray>
#include <QFile>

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

} // namespace qlt::test
