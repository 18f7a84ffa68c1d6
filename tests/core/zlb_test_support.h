#pragma once
// Helpers of the archive tests: a builder that lays out archive bytes straight
// from the format tables (so that crafted and broken archives do not depend on
// the writer under test), small file helpers and a progress recorder.
#include "core/ZLIBArchive.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QTemporaryDir>
#include <QtEndian>
#include <optional>
#include <utility>
#include <vector>
#include <functional>
#include <gtest/gtest.h>
#include <zlib.h>

namespace zlbtest {

inline quint32 crc(QByteArrayView bytes)
{
    return quint32(crc32_z(0, reinterpret_cast<const Bytef *>(bytes.data()), z_size_t(bytes.size())));
}

inline QByteArray zlibStream(QByteArrayView bytes, int level = 9)
{
    uLongf size = compressBound(uLong(bytes.size()));
    QByteArray out(qsizetype(size), '\0');
    compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(bytes.data()),
              uLong(bytes.size()), level);
    out.resize(qsizetype(size));
    return out;
}

inline QByteArray inflateAll(QByteArrayView stream, qsizetype expected)
{
    QByteArray out(expected, '\0');
    uLongf size = uLongf(expected);
    if (uncompress(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(stream.data()),
                   uLong(stream.size())) != Z_OK)
        return QByteArray("<inflate failed>");
    out.resize(qsizetype(size));
    return out;
}

inline void putU32(QByteArray &b, qsizetype at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}

inline quint32 getU32(QByteArrayView b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.data() + at);
}

inline QByteArray randomBytes(qsizetype n, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray b(n, '\0');
    for (char &c : b)
        c = char(gen.generate() & 0xFF);
    return b;
}

// A compressible text of n bytes.
inline QByteArray text(qsizetype n)
{
    static const char *const words[] = {"tape ", "disc ", "movie ", "cover ", "label ", "loan ", "card\r\n"};
    QByteArray b;
    QRandomGenerator gen(7);
    while (b.size() < n)
        b += words[gen.bounded(7)];
    b.truncate(n);
    return b;
}

// One member as it is to be laid out; the sizes, offset and CRC are filled
// in from the content unless overridden.
struct Member {
    QByteArray name;
    QByteArray path;
    QByteArray content;
    bool raw = true;
    std::optional<quint32> crcOverride = std::nullopt;
    std::optional<QByteArray> blockOverride = std::nullopt;
    std::optional<quint32> uncompressedOverride = std::nullopt;
};

inline QByteArray shortField(const QByteArray &s)
{
    QByteArray f(256, '\0');
    f[0] = char(s.size());
    std::copy(s.begin(), s.end(), f.begin() + 1);
    return f;
}

inline QByteArray entryBytes(const QByteArray &name, const QByteArray &path, quint32 size, quint32 stored,
                             quint32 offset, quint32 crc32, bool raw, quint8 level)
{
    QByteArray e = shortField(name) + (path.isEmpty() ? QByteArray(256, '\0') : shortField(path));
    e += QByteArray(20, '\0');
    putU32(e, 512, size);
    putU32(e, 516, stored);
    putU32(e, 520, offset);
    putU32(e, 524, crc32);
    e[528] = raw ? 1 : 0;
    e[529] = char(level);
    return e;
}

// Appends a trailer to blocks + registry: CRC, N, 1, stored size, R, flag.
inline QByteArray withTrailer(QByteArray body, quint32 count, quint32 registryStored, quint32 registryOffset,
                              bool compressed)
{
    QByteArray t(36, '\0');
    putU32(t, 0, crc(body));
    putU32(t, 4, count);
    putU32(t, 8, 1);
    putU32(t, 12, registryStored);
    putU32(t, 16, registryOffset);
    t[20] = compressed ? 1 : 0;
    return body + t;
}

inline QByteArray buildArchive(const QList<Member> &members, bool compressedRegistry = true)
{
    QByteArray blocks;
    QByteArray registry;
    for (const Member &m : members) {
        const QByteArray block = m.blockOverride ? *m.blockOverride : (m.raw ? m.content : zlibStream(m.content));
        registry += entryBytes(m.name, m.path, m.uncompressedOverride.value_or(quint32(m.content.size())),
                               quint32(block.size()), quint32(blocks.size()),
                               m.crcOverride.value_or(crc(m.content)), m.raw, m.raw ? 0 : 3);
        blocks += block;
    }
    const quint32 r = quint32(blocks.size());
    if (compressedRegistry) {
        const QByteArray packed = zlibStream(registry);
        return withTrailer(blocks + packed, quint32(members.size()), quint32(packed.size()), r, true);
    }
    return withTrailer(blocks + registry, quint32(members.size()), 0, r, false);
}

// Recomputes the trailer CRC after a test changed bytes on purpose.
inline void fixCrc(QByteArray &archive)
{
    putU32(archive, archive.size() - 36, crc(archive.first(archive.size() - 36)));
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every file below a folder, relative to it, sorted.
inline QStringList filesBelow(const QString &folder)
{
    QStringList out;
    QDir base(folder);
    const QFileInfoList all = base.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QFileInfo &fi : all) {
        if (fi.isDir()) {
            for (const QString &sub : filesBelow(fi.absoluteFilePath()))
                out += fi.fileName() + u'/' + sub;
        } else {
            out += fi.fileName();
        }
    }
    return out;
}

struct Progress {
    std::vector<std::pair<QString, int>> reports;
    void attach(TZLBArchive &zip)
    {
        zip.OnProgress = [this](const QString &msg, int pct) { reports.emplace_back(msg, pct); };
    }
    std::vector<int> percentagesFor(const QString &msg) const
    {
        std::vector<int> out;
        for (const auto &[m, p] : reports)
            if (m == msg)
                out.push_back(p);
        return out;
    }
};

// A component and a temporary folder that is the current folder during a test.
class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        QDir::setCurrent(tmp.path());
    }
    QString path(const QString &rel) const { return tmp.filePath(rel); }
    // The message of the archive error f raises, or "<no error>".
    static QString errorOf(const std::function<void()> &f)
    {
        try {
            f();
        } catch (const EZLBArchiveError &e) {
            return e.message();
        }
        return QStringLiteral("<no error>");
    }

    QTemporaryDir tmp;
    TZLBArchive zip;
};

} // namespace zlbtest
