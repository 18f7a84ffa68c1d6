#include "core/ZLIBArchive.h"

#include "platform/cp1252.h"
#include "platform/stored_path.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <limits>
#include <optional>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

constexpr qint64 kTrailerSize = 36;
constexpr int kNameField = 256;
// Extraction reports progress once per chunk of this many bytes of a member.
constexpr qint64 kProgressChunk = 4096;
// The compressor reports progress each time its output buffer of this size fills.
constexpr int kDeflateBuffer = 64 * 1024;
// Block size of our own reads and writes; a multiple of kProgressChunk.
constexpr qint64 kIoBlock = 256 * 1024;
// No deflate stream expands more than this (258-byte matches in under two bits each).
constexpr quint64 kMaxInflateRatio = 1032;
constexpr quint64 kMaxStoredValue = std::numeric_limits<quint32>::max();

// What one archive may make a reader hold and write, measured against the
// file's size. A collection of 20,000 covers is far below each figure: its
// members take kilobytes each, and even a text of empty cards deflates to no
// less than a sixtieth of its size.
constexpr quint64 kMaxMembers = 100000;
constexpr quint64 kMembersFree = 1000;
constexpr quint64 kFileBytesPerMember = 64;
constexpr quint64 kExtractedBytesFree = quint64(64) << 20;
constexpr quint64 kExtractedBytesPerFileByte = 32;

// The most that the members of an archive of this size may inflate to. The
// reader refuses more, so the writer keeps every archive it makes within it.
quint64 extractedBytesAllowed(quint64 fileSize)
{
    return kExtractedBytesFree + kExtractedBytesPerFileByte * fileSize;
}

// The least a block at offset may take so that the archive, its members
// inflating to claimed bytes with this block, stays within what the reader
// accepts once its trailer follows; 0 when any size will do.
quint64 leastStoredSize(quint64 claimed, quint64 offset)
{
    if (claimed <= extractedBytesAllowed(offset + kTrailerSize))
        return 0;
    const quint64 fileSize = (claimed - kExtractedBytesFree + kExtractedBytesPerFileByte - 1) / kExtractedBytesPerFileByte;
    return fileSize - offset - kTrailerSize;
}

const char *const kNoArchive = "No archive is currently open";
const char *const kNotFound = "Archive file not found";
const char *const kUnableToOpen = "Unable to open file (%1)";
const char *const kCorrupted = "The archive file appears to be corrupted";
const char *const kBadList = "Unable to read archive file list";
const char *const kBadIndex = "Index out of bounds";
const char *const kNoDestination = "Unable to create destination path";
const char *const kNotInArchive = "File not found in archive";
const char *const kFileCorrupt = "File (%1) is corrupt";
const char *const kFailedCrc = "File (%1) failed CRC check";
const char *const kExists = "File already exists";
const char *const kAlreadyInArchive = "%1 already exists in the archive";

[[noreturn]] void fail(const QString &message)
{
    throw EZLBArchiveError(message);
}

[[noreturn]] void fail(const char *message)
{
    fail(QString::fromLatin1(message));
}

quint32 getU32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}

void putU32(char *p, quint32 v)
{
    p[0] = char(v & 0xFF);
    p[1] = char((v >> 8) & 0xFF);
    p[2] = char((v >> 16) & 0xFF);
    p[3] = char((v >> 24) & 0xFF);
}

// A length byte followed by up to 255 Windows-1252 characters.
void putShortString(char *field, const QString &text)
{
    const QByteArray bytes = qlt::toCp1252(text).left(255);
    field[0] = char(bytes.size());
    std::memcpy(field + 1, bytes.constData(), size_t(bytes.size()));
}

QString getShortString(const char *field)
{
    const int length = static_cast<unsigned char>(field[0]);
    return qlt::fromCp1252(QByteArrayView(field + 1, length));
}

// What a text becomes once stored in a length-prefixed field.
QString asStored(const QString &text)
{
    return qlt::fromCp1252(qlt::toCp1252(text).left(255));
}

// Keys are compared ignoring the case of A to Z only; "/" counts as "\".
QString foldKey(QStringView key)
{
    QString folded = key.toString();
    for (QChar &c : folded) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
        else if (c == u'/')
            c = u'\\';
    }
    return folded;
}

int zlibLevel(TFileCompressionLevel level)
{
    switch (level) {
    case fcNone: return Z_NO_COMPRESSION;
    case fcFastest: return Z_BEST_SPEED;
    case fcMaximum: return Z_BEST_COMPRESSION;
    case fcDefault: break;
    }
    return Z_DEFAULT_COMPRESSION;
}

quint32 crcUpdate(quint32 crc, const char *data, qint64 size)
{
    return quint32(crc32_z(crc, reinterpret_cast<const Bytef *>(data), z_size_t(size)));
}

// Round half to even of done / total * 100, computed exactly.
int percentage(qint64 done, qint64 total)
{
    if (total <= 0)
        return 0;
    const quint64 scaled = quint64(done) * 100;
    quint64 q = scaled / quint64(total);
    const quint64 r2 = (scaled % quint64(total)) * 2;
    if (r2 > quint64(total) || (r2 == quint64(total) && (q & 1)))
        ++q;
    return int(q);
}

bool readFully(QIODevice &in, char *buffer, qint64 size)
{
    qint64 got = 0;
    while (got < size) {
        const qint64 n = in.read(buffer + got, size - got);
        if (n <= 0)
            return false;
        got += n;
    }
    return true;
}

// The error of the last write that failed on this thread, so that a caller
// can tell a full disk from a damaged archive.
thread_local int t_writeErrno = 0;

bool writeFully(QIODevice &out, const char *data, qint64 size)
{
    qint64 put = 0;
    while (put < size) {
        errno = 0;
        const qint64 n = out.write(data + put, size - put);
        if (n <= 0) {
            const auto *file = qobject_cast<const QFileDevice *>(&out);
            t_writeErrno = errno != 0 ? errno : (file && file->error() == QFileDevice::ResourceError ? ENOSPC : EIO);
            return false;
        }
        put += n;
    }
    return true;
}

// Unbuffered, because every transfer we make is a large block.
bool openForReading(QFile &file)
{
    return file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

// The stored name of a file given with "/" separators, and its stored folder
// when paths are saved: everything up to the first ":" removed, "\" separators.
QString storedNameOf(const QString &fileName)
{
    return asStored(fileName.mid(fileName.lastIndexOf(u'/') + 1));
}

QString storedPathOf(const QString &fileName)
{
    QString folder = fileName.left(fileName.lastIndexOf(u'/') + 1);
    const qsizetype colon = folder.indexOf(u':');
    if (colon >= 0)
        folder = folder.mid(colon + 1);
    folder.replace(u'/', u'\\');
    return asStored(folder);
}

// Nothing extracted may leave the target folder: a stored path may hold no
// ".." part and no drive, and a name must be one plain file name.
bool safeMember(const TZLBFileEntry &entry)
{
    const QString &name = entry.FileName;
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name)
        if (c == u'\\' || c == u'/' || c == u':' || c == QChar(0))
            return false;
    const QString &path = entry.FilePath;
    for (QChar c : path)
        if (c == u':' || c == QChar(0))
            return false;
    QString parts = path;
    parts.replace(u'/', u'\\');
    for (const QString &part : parts.split(u'\\', Qt::SkipEmptyParts))
        if (part == QLatin1String(".."))
            return false;
    return true;
}

// The fields of a complete entry at p; the stored path is left out when
// withPath is false.
void decodeEntry(const char *p, TZLBFileEntry &e, bool withPath)
{
    e.FileName = getShortString(p);
    if (withPath)
        e.FilePath = getShortString(p + kNameField);
    e.UncompressedSize = getU32(p + 512);
    e.StoredSize = getU32(p + 516);
    e.Offset = getU32(p + 520);
    e.CRC32 = getU32(p + 524);
    e.Raw = p[528] != 0;
    e.Level = quint8(p[529]);
}

struct Trailer {
    quint32 crc = 0;
    quint32 count = 0;
    quint32 version = 0;
    quint32 registrySize = 0;
    quint32 registryOffset = 0;
    bool compressed = false;

    static Trailer fromBytes(const char *p)
    {
        Trailer t;
        t.crc = getU32(p);
        t.count = getU32(p + 4);
        t.version = getU32(p + 8);
        t.registrySize = getU32(p + 12);
        t.registryOffset = getU32(p + 16);
        t.compressed = p[20] == 1;
        return t;
    }
};

// The slot of one member: the stored bytes of its entry (kept so that bytes we
// do not interpret survive a rewrite), the decoded fields and the folded key.
struct Slot {
    // Held in the slot itself: a registry of many members is one block of
    // memory, not one allocation an entry.
    std::array<char, TZLBFileEntry::kSize> raw{};
    TZLBFileEntry entry;
    QString key;

    // Members mostly share one stored path: an entry whose path field holds
    // the same bytes as that of previous shares its path text.
    static Slot fromBytes(QByteArrayView bytes, const Slot *previous = nullptr)
    {
        Slot s;
        std::memcpy(s.raw.data(), bytes.data(), size_t(std::min<qsizetype>(bytes.size(), TZLBFileEntry::kSize)));
        const bool samePath = previous && samePathField(previous->raw.data(), s.raw.data());
        decodeEntry(s.raw.data(), s.entry, !samePath);
        if (samePath)
            s.entry.FilePath = previous->entry.FilePath;
        s.key = foldKey(s.entry.FilePath + s.entry.FileName);
        return s;
    }
    static Slot fromEntry(const TZLBFileEntry &entry) { return fromBytes(entry.toBytes()); }

    static bool samePathField(const char *a, const char *b)
    {
        const size_t length = static_cast<unsigned char>(a[kNameField]);
        return a[kNameField] == b[kNameField] && std::memcmp(a + kNameField + 1, b + kNameField + 1, length) == 0;
    }

    // Takes the block fields of an entry, keeping name, path and the rest.
    void setBlock(quint32 uncompressed, quint32 stored, quint32 offset, quint32 crc, bool isRaw, quint8 level)
    {
        char *p = raw.data();
        putU32(p + 512, uncompressed);
        putU32(p + 516, stored);
        putU32(p + 520, offset);
        putU32(p + 524, crc);
        p[528] = isRaw ? 1 : 0;
        p[529] = char(level);
        entry.UncompressedSize = uncompressed;
        entry.StoredSize = stored;
        entry.Offset = offset;
        entry.CRC32 = crc;
        entry.Raw = isRaw;
        entry.Level = level;
    }
    void setOffset(quint32 offset)
    {
        putU32(raw.data() + 520, offset);
        entry.Offset = offset;
    }
};

// Where a rewrite puts its bytes: appends only, with the CRC of everything
// written so far, which is what the trailer needs. A caller's stream starts
// with the CRC and size of what it already holds.
class Sink {
public:
    explicit Sink(QIODevice &device, quint32 crcSoFar = 0, qint64 sizeSoFar = 0)
        : m_device(device), m_crc(crcSoFar), m_size(sizeSoFar)
    {
    }
    virtual ~Sink() = default;

    bool append(const char *data, qint64 size)
    {
        if (!writeFully(m_device, data, size))
            return false;
        m_crc = crcUpdate(m_crc, data, size);
        m_size += size;
        return true;
    }
    qint64 size() const { return m_size; }
    quint32 crc() const { return m_crc; }

protected:
    QIODevice &m_device;
    quint32 m_crc;
    qint64 m_size;
};

// The temporary file of a rewrite: it can also copy blocks and cut back a
// block that could not be finished.
class FileSink final : public Sink {
public:
    struct Mark {
        qint64 size;
        quint32 crc;
    };

    explicit FileSink(QFile &file) : Sink(file), m_file(file) {}

    // What the blocks written so far inflate to.
    quint64 claimed() const { return m_claimed; }
    void claim(quint64 bytes) { m_claimed += bytes; }

    // Appends len bytes of src from offset; false on a short read or a write error.
    bool copyFrom(QFile &src, qint64 offset, qint64 len)
    {
        if (len == 0)
            return true;
        if (!src.seek(offset))
            return false;
        QByteArray buffer(int(std::min<qint64>(len, kIoBlock)), Qt::Uninitialized);
        while (len > 0) {
            const qint64 n = std::min<qint64>(len, buffer.size());
            if (!readFully(src, buffer.data(), n) || !append(buffer.constData(), n))
                return false;
            len -= n;
        }
        return true;
    }

    Mark mark() const { return {m_size, m_crc}; }

    // Goes back to a mark: the file is cut there and the CRC is that of the bytes kept.
    bool rollback(const Mark &mark)
    {
        if (!m_file.resize(mark.size) || !m_file.seek(mark.size))
            return false;
        m_size = mark.size;
        m_crc = mark.crc;
        return true;
    }

private:
    QFile &m_file;
    quint64 m_claimed = 0;
};

// Makes a new, empty file with a unique name in a folder; empty when it cannot.
QString makeUniqueFile(const QString &folder, const QString &prefix)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = QDir(folder).filePath(
            prefix + QString::number(QRandomGenerator::global()->generate() & 0xFFFFFF, 16).toUpper() + QStringLiteral(".tmp"));
        const int fd = ::open(QFile::encodeName(name).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST)
            return {};
    }
    return {};
}

// A writer holds an exclusive lock on its temporary file for as long as the
// file is its own, so that a later writer tells a file that a killed one left
// behind from one still being written.
class TempLock {
public:
    TempLock() = default;
    TempLock(const TempLock &) = delete;
    TempLock &operator=(const TempLock &) = delete;
    ~TempLock() { release(); }

    // Locks the file that name holds now; false when it cannot, or (unless
    // wait) when another holds the lock, or when the name no longer leads to
    // the file locked.
    bool lock(const QString &name, bool wait)
    {
        release();
        const QByteArray path = QFile::encodeName(name);
        m_fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        struct stat locked {};
        struct stat named {};
        if (m_fd < 0 || ::flock(m_fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB) != 0 || ::fstat(m_fd, &locked) != 0
            || ::lstat(path.constData(), &named) != 0 || locked.st_ino != named.st_ino || locked.st_dev != named.st_dev
            || !S_ISREG(named.st_mode)) {
            release();
            return false;
        }
        return true;
    }
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

// The CRC-32 of the first length bytes of an open file. A large file is read
// in chunks of kCrcChunk bytes, which up to one thread per core take in turn,
// and the chunks' CRCs are combined. When helper threads run, alongside (if
// given) runs on the calling thread meanwhile and is told so through ran; the
// calling thread then takes chunks too. nullopt on a read error.
std::optional<quint32> fileCrc(QFile &file, qint64 length, const std::function<void()> &alongside = {},
                               bool *ran = nullptr)
{
    constexpr qint64 kCrcChunk = 4 << 20;
    constexpr qint64 kMaxCrcThreads = 16;
    if (ran)
        *ran = false;
    const int fd = file.handle();
    const qint64 chunks = std::max<qint64>(1, (length + kCrcChunk - 1) / kCrcChunk);
    const qint64 threads = fd < 0 ? 1
                                  : std::min({chunks, kMaxCrcThreads,
                                              std::max<qint64>(1, qint64(std::thread::hardware_concurrency()))});
    std::vector<quint32> crcs(size_t(chunks), 0);
    std::atomic<qint64> next{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        QByteArray buffer(int(std::min<qint64>(std::max<qint64>(length, 1), kIoBlock)), Qt::Uninitialized);
        for (qint64 chunk = next++; chunk < chunks && !failed; chunk = next++) {
            const qint64 end = std::min(length, (chunk + 1) * kCrcChunk);
            quint32 crc = 0;
            for (qint64 at = chunk * kCrcChunk; at < end;) {
                const qint64 want = std::min<qint64>(end - at, buffer.size());
                qint64 got = -1;
                if (fd >= 0) {
                    got = ::pread(fd, buffer.data(), size_t(want), off_t(at));
                    if (got < 0 && errno == EINTR)
                        continue;
                } else if (file.seek(at)) {
                    got = file.read(buffer.data(), want);
                }
                if (got <= 0) {
                    failed = true;
                    return;
                }
                crc = crcUpdate(crc, buffer.constData(), got);
                at += got;
            }
            crcs[size_t(chunk)] = crc;
        }
    };
    {
        std::vector<std::jthread> helpers;
        try {
            for (qint64 i = 1; i < threads; ++i)
                helpers.emplace_back(work);
        } catch (const std::system_error &) {
            // The threads that did start, and this one, take every chunk.
        }
        if (!helpers.empty() && alongside) {
            alongside();
            if (ran)
                *ran = true;
        }
        work();
    }
    if (failed)
        return std::nullopt;
    const uLong fullChunk = crc32_combine_gen(z_off_t(kCrcChunk));
    quint32 crc = crcs[0];
    for (qint64 chunk = 1; chunk < chunks; ++chunk) {
        const qint64 size = std::min(length, (chunk + 1) * kCrcChunk) - chunk * kCrcChunk;
        crc = quint32(size == kCrcChunk ? crc32_combine_op(crc, crcs[size_t(chunk)], fullChunk)
                                        : crc32_combine(crc, crcs[size_t(chunk)], z_off_t(size)));
    }
    return crc;
}

bool syncFile(QFile &file)
{
    if (!file.flush())
        return false;
    if (::fsync(file.handle()) != 0) {
        t_writeErrno = errno;
        return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------

QByteArray TZLBFileEntry::toBytes() const
{
    QByteArray bytes(kSize, '\0');
    char *p = bytes.data();
    putShortString(p, FileName);
    if (!FilePath.isEmpty())
        putShortString(p + kNameField, FilePath);
    putU32(p + 512, UncompressedSize);
    putU32(p + 516, StoredSize);
    putU32(p + 520, Offset);
    putU32(p + 524, CRC32);
    p[528] = Raw ? 1 : 0;
    p[529] = char(Level);
    return bytes;
}

TZLBFileEntry TZLBFileEntry::fromBytes(QByteArrayView bytes)
{
    TZLBFileEntry e;
    if (bytes.size() >= kSize) {
        decodeEntry(bytes.data(), e, true);
    } else {
        char padded[kSize] = {};
        std::memcpy(padded, bytes.data(), size_t(bytes.size()));
        decodeEntry(padded, e, true);
    }
    return e;
}

// ---------------------------------------------------------------------------

struct TZLBArchive::Private {
    TZLBArchive *q;
    QString name;
    bool isNew = false;
    bool destroying = false;
    Trailer trailer;
    std::vector<Slot> registry;
    QHash<QString, int> keyIndex; // folded key -> first slot with it
    // The whole-file check that OpenArchiveCheckingLater left running: true
    // when the file's CRC matches its trailer.
    std::future<bool> pendingCheck;

    int writeErrno = 0; // of the write that made the last rewrite fail
    int phase = 5;
    QString message;
    qint64 total = 0;
    qint64 done = 0;

    explicit Private(TZLBArchive *owner) : q(owner) {}

    void requireOpen() const
    {
        if (name.isEmpty())
            fail(kNoArchive);
    }

    void clearRegistry()
    {
        registry.clear();
        keyIndex.clear();
    }

    void appendSlot(Slot slot)
    {
        if (!keyIndex.contains(slot.key))
            keyIndex.insert(slot.key, int(registry.size()));
        registry.push_back(std::move(slot));
    }

    void rebuildIndex()
    {
        keyIndex.clear();
        for (int i = int(registry.size()) - 1; i >= 0; --i)
            keyIndex.insert(registry[size_t(i)].key, i);
    }

    int indexOfKey(const QString &folded) const { return keyIndex.value(folded, -1); }

    QString keyOf(const QString &fileName) const
    {
        return (q->SavePaths ? storedPathOf(fileName) : QString()) + storedNameOf(fileName);
    }

    // Progress -------------------------------------------------------------
    void begin(int newPhase, const QString &msg, qint64 newTotal)
    {
        phase = newPhase;
        message = msg;
        total = newTotal;
        done = 0;
    }

    void report()
    {
        if (destroying || !q->OnProgress)
            return;
        if (phase == 5)
            q->OnProgress(name, 0);
        else
            q->OnProgress(message, percentage(done, total));
    }

    void idle()
    {
        phase = 5;
        report();
    }

    // Reading reports once per chunk: at every multiple of the chunk size
    // and at the end, however the bytes were produced.
    void advanceInChunks(qint64 produced)
    {
        if (destroying || !q->OnProgress) {
            done += produced;
            return;
        }
        while (produced > 0) {
            const qint64 step = std::min(produced, kProgressChunk - done % kProgressChunk);
            done += step;
            produced -= step;
            if (done % kProgressChunk == 0 || done == total)
                report();
        }
    }

    // Reading ----------------------------------------------------------------
    void loadRegistry(QFile &file, qint64 memberAreaEnd);
    void checkBlocks(qint64 fileSize) const;

    enum class CopyResult { Ok, ReadError, WriteError };
    // Writes a member's bytes to out; crc, when given, receives the CRC-32 of what was written.
    // A fresh target file may be filled by the kernel straight from the archive.
    CopyResult copyMember(QFile &archive, const TZLBFileEntry &entry, QIODevice &out, quint32 *crc,
                          QFile *freshTarget = nullptr);
    void extractToFile(QFile &archive, int index, const QString &folder, bool streamStyleCrc,
                       QHash<QString, QString> &resolvedFolders);

    // Writing ----------------------------------------------------------------
    struct Packed {
        QByteArray deflated;
        quint32 crc = 0;
        qint64 size = 0;
    };
    bool pack(const QString &fileName, int progressPhase, Packed &out);
    // Deflates a file at a zlib level; started gets its size once it is open,
    // bufferFull the input consumed at each full output buffer. The first
    // storedPrefix bytes go into the stream as stored blocks.
    static bool packFile(const QString &fileName, int level, Packed &out, const std::function<void(qint64)> &started,
                         const std::function<void(qint64)> &bufferFull, qint64 storedPrefix = 0);
    enum class AddResult { Ok, SourceFailed, SinkFailed };
    AddResult appendMember(FileSink &sink, const QString &fileName, int progressPhase, Slot &slot);
    AddResult appendPacked(FileSink &sink, const QString &fileName, Packed &packed, Slot &slot);
    bool addAll(FileSink &sink, const QStringList &items);
    bool writeRegistry(Sink &sink);
    bool copyMembers(FileSink &sink) const;
    bool copySlot(FileSink &sink, QFile &archive, Slot &slot) const;
    bool readsBack(const QString &fileName) const;
    void expandFolders(QStringList &files);
    bool rewrite(const std::function<bool(FileSink &sink)> &body);
    bool replaceArchive(const QString &tmpName);
};

// Registry -------------------------------------------------------------------

void TZLBArchive::Private::loadRegistry(QFile &file, qint64 memberAreaEnd)
{
    const quint64 count = trailer.count;
    const quint64 needed = count * TZLBFileEntry::kSize;
    const qint64 offset = trailer.registryOffset;
    if (offset > memberAreaEnd)
        fail(kBadList);
    const quint64 fileSize = quint64(memberAreaEnd) + kTrailerSize;
    if (count > std::min(kMaxMembers, kMembersFree + fileSize / kFileBytesPerMember))
        fail(kBadList);
    const quint64 available = quint64(memberAreaEnd - offset);

    auto takeEntry = [&](QByteArrayView bytes) {
        Slot slot = Slot::fromBytes(bytes, registry.empty() ? nullptr : &registry.back());
        // Every block lies before the registry, and no key is stored twice
        // (no writer makes such a registry; refusing it bounds what a
        // crafted registry can make us hold).
        if (quint64(slot.entry.Offset) + slot.entry.StoredSize > quint64(offset))
            fail(kBadList);
        const qsizetype keys = keyIndex.size();
        int &index = keyIndex[slot.key];
        if (keyIndex.size() == keys)
            fail(kBadList);
        index = int(registry.size());
        registry.push_back(std::move(slot));
    };

    if (!file.seek(offset))
        fail(kBadList);
    if (!trailer.compressed) {
        if (needed > available)
            fail(kBadList);
        keyIndex.reserve(qsizetype(count));
        registry.reserve(size_t(count));
        QByteArray bytes(qsizetype(needed), Qt::Uninitialized);
        if (!readFully(file, bytes.data(), qint64(needed)))
            fail(kBadList);
        for (quint64 i = 0; i < count; ++i)
            takeEntry(QByteArrayView(bytes).sliced(qsizetype(i * TZLBFileEntry::kSize), TZLBFileEntry::kSize));
        return;
    }
    if (needed == 0)
        return;
    if (needed > available * kMaxInflateRatio)
        fail(kBadList);
    // The count is bounded by the file's size by now.
    keyIndex.reserve(qsizetype(count));
    registry.reserve(size_t(count));

    begin(0, QStringLiteral("Extracting archive registry"), qint64(needed));
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        fail(kBadList);
    struct End {
        z_stream &s;
        ~End() { inflateEnd(&s); }
    } end{zs};

    QByteArray input(int(std::min<quint64>(available, quint64(kIoBlock))), Qt::Uninitialized);
    quint64 inputLeft = available;
    // Entries are taken as they arrive, so memory grows only with real data.
    // The output starts with the bytes of an entry not yet whole.
    QByteArray output(int(kIoBlock + TZLBFileEntry::kSize), Qt::Uninitialized);
    qsizetype held = 0;
    quint64 produced = 0;
    while (produced < needed) {
        if (zs.avail_in == 0) {
            if (inputLeft == 0)
                fail(kBadList);
            const qint64 n = qint64(std::min<quint64>(inputLeft, quint64(input.size())));
            if (!readFully(file, input.data(), n))
                fail(kBadList);
            inputLeft -= quint64(n);
            zs.next_in = reinterpret_cast<Bytef *>(input.data());
            zs.avail_in = uInt(n);
        }
        const uInt room = uInt(std::min<quint64>(needed - produced, quint64(kIoBlock)));
        zs.next_out = reinterpret_cast<Bytef *>(output.data() + held);
        zs.avail_out = room;
        const int rc = inflate(&zs, Z_NO_FLUSH);
        const uInt got = room - zs.avail_out;
        if (rc != Z_OK && rc != Z_STREAM_END)
            fail(kBadList);
        if (rc == Z_STREAM_END && produced + got < needed)
            fail(kBadList);
        produced += got;
        held += got;
        qsizetype used = 0;
        while (held - used >= TZLBFileEntry::kSize) {
            takeEntry(QByteArrayView(output).sliced(used, TZLBFileEntry::kSize));
            used += TZLBFileEntry::kSize;
        }
        std::memmove(output.data(), output.constData() + used, size_t(held - used));
        held -= used;
        advanceInChunks(got);
    }
}

// Blocks that share bytes would let a small file stand for many large
// members, and what the members inflate to is bounded by the file's size.
void TZLBArchive::Private::checkBlocks(qint64 fileSize) const
{
    std::vector<std::pair<quint64, quint64>> blocks;
    blocks.reserve(registry.size());
    quint64 claimed = 0;
    for (const Slot &slot : registry) {
        claimed += slot.entry.UncompressedSize;
        if (slot.entry.StoredSize > 0)
            blocks.emplace_back(slot.entry.Offset, quint64(slot.entry.Offset) + slot.entry.StoredSize);
    }
    if (claimed > extractedBytesAllowed(quint64(fileSize)))
        fail(kBadList);
    std::sort(blocks.begin(), blocks.end());
    for (size_t i = 1; i < blocks.size(); ++i)
        if (blocks[i].first < blocks[i - 1].second)
            fail(kBadList);
}

// Extraction -----------------------------------------------------------------

TZLBArchive::Private::CopyResult TZLBArchive::Private::copyMember(QFile &archive, const TZLBFileEntry &entry,
                                                                    QIODevice &out, quint32 *crc, QFile *freshTarget)
{
    if (crc)
        *crc = 0;
    qint64 left = entry.UncompressedSize;
    if (left == 0)
        return CopyResult::Ok;
    if (!archive.seek(entry.Offset))
        return CopyResult::ReadError;
    qint64 inputLeft = entry.StoredSize;
    QByteArray output(int(std::min<qint64>(left, kIoBlock)), Qt::Uninitialized);

    if (entry.Raw) {
        if (left > inputLeft)
            return CopyResult::ReadError;
        if (freshTarget && !crc && archive.handle() >= 0 && freshTarget->handle() >= 0) {
            // Whatever this does not copy (an old kernel, another file system)
            // is read and written below.
            qint64 at = entry.Offset;
            while (left > 0) {
                loff_t from = at;
                const ssize_t n = ::copy_file_range(archive.handle(), &from, freshTarget->handle(), nullptr,
                                                    size_t(std::min<qint64>(left, kIoBlock)), 0);
                if (n <= 0)
                    break;
                at += n;
                left -= n;
                advanceInChunks(n);
            }
            if (left == 0)
                return CopyResult::Ok;
            if (!archive.seek(at) || !freshTarget->seek(at - entry.Offset))
                return CopyResult::ReadError;
        }
        while (left > 0) {
            const qint64 n = std::min<qint64>(left, output.size());
            if (!readFully(archive, output.data(), n))
                return CopyResult::ReadError;
            if (!writeFully(out, output.constData(), n))
                return CopyResult::WriteError;
            if (crc)
                *crc = crcUpdate(*crc, output.constData(), n);
            left -= n;
            advanceInChunks(n);
        }
        return CopyResult::Ok;
    }

    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return CopyResult::ReadError;
    struct End {
        z_stream &s;
        ~End() { inflateEnd(&s); }
    } end{zs};
    QByteArray input(int(std::min<qint64>(std::max<qint64>(inputLeft, 1), kIoBlock)), Qt::Uninitialized);
    bool streamEnded = false;
    while (left > 0) {
        const uInt room = uInt(std::min<qint64>(left, output.size()));
        zs.next_out = reinterpret_cast<Bytef *>(output.data());
        zs.avail_out = room;
        while (zs.avail_out > 0) {
            if (streamEnded)
                return CopyResult::ReadError;
            if (zs.avail_in == 0) {
                if (inputLeft == 0)
                    return CopyResult::ReadError;
                const qint64 n = std::min<qint64>(inputLeft, input.size());
                if (!readFully(archive, input.data(), n))
                    return CopyResult::ReadError;
                inputLeft -= n;
                zs.next_in = reinterpret_cast<Bytef *>(input.data());
                zs.avail_in = uInt(n);
            }
            const int rc = inflate(&zs, Z_NO_FLUSH);
            if (rc == Z_STREAM_END)
                streamEnded = true;
            else if (rc != Z_OK)
                return CopyResult::ReadError;
        }
        if (!writeFully(out, output.constData(), room))
            return CopyResult::WriteError;
        if (crc)
            *crc = crcUpdate(*crc, output.constData(), room);
        left -= room;
        advanceInChunks(room);
    }
    return CopyResult::Ok;
}

void TZLBArchive::Private::extractToFile(QFile &archive, int index, const QString &folder, bool streamStyleCrc,
                                         QHash<QString, QString> &resolvedFolders)
{
    const Slot &slot = registry[size_t(index)];
    const TZLBFileEntry &entry = slot.entry;
    if (!safeMember(entry))
        fail(QString::fromLatin1(kFileCorrupt).arg(index));

    // The folder, plus the stored path when wanted; a leading "\" of the stored
    // path stays below the folder. Existing folders are found ignoring case.
    QString stored = q->ExtractWithPath ? entry.FilePath : QString();
    stored.replace(u'/', u'\\');
    const QString cacheKey = folder + QChar(0) + stored;
    QString destination = resolvedFolders.value(cacheKey);
    if (destination.isEmpty()) {
        QString base = folder.isEmpty() ? QStringLiteral(".") : folder;
        while (stored.startsWith(u'\\'))
            stored.remove(0, 1);
        if (stored.isEmpty()) {
            destination = QDir::cleanPath(base);
        } else {
            const std::optional<QString> resolved = qlt::resolveStoredPath(base, stored);
            if (!resolved)
                fail(QString::fromLatin1(kFileCorrupt).arg(index));
            destination = QDir::cleanPath(*resolved);
        }
        if (!QDir().mkpath(destination) || !QFileInfo(destination).isDir())
            fail(kNoDestination);
        resolvedFolders.insert(cacheKey, destination);
    }

    const QString target = destination + u'/' + entry.FileName;
    const bool existed = QFileInfo::exists(target);
    if (existed && q->OnReplaceFile) {
        bool replace = false;
        q->OnReplaceFile(target, replace);
        if (!replace)
            return;
    }

    // A file this extraction creates and cannot finish is removed again; a
    // file that was there before is never removed.
    QFile out(target);
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered
                                     | (existed ? QIODevice::Truncate : QIODevice::NewOnly);
    if (!out.open(mode))
        fail(QString::fromLatin1(kUnableToOpen).arg(target));
    auto failCreated = [&](const QString &message) {
        if (!existed)
            out.remove();
        fail(message);
    };
    begin(1, QStringLiteral("Extracting %1").arg(entry.FileName), entry.UncompressedSize);
    quint32 crc = 0;
    const CopyResult copied = copyMember(archive, entry, out, q->CheckCRC ? &crc : nullptr, &out);
    if (copied == CopyResult::ReadError)
        failCreated(QString::fromLatin1(kFileCorrupt).arg(index));
    if (copied == CopyResult::WriteError) {
        if (!existed)
            out.remove();
        throw EZLBArchiveWriteError(QString::fromLatin1(kUnableToOpen).arg(target), t_writeErrno);
    }
    if (q->CheckCRC && crc != entry.CRC32)
        failCreated(QString::fromLatin1(streamStyleCrc ? kFailedCrc : kFileCorrupt).arg(index));
    out.close();
    if (q->OnFileExtracted)
        q->OnFileExtracted(folder + entry.FileName);
}

// Writing --------------------------------------------------------------------

bool TZLBArchive::Private::pack(const QString &fileName, int progressPhase, Packed &out)
{
    return packFile(fileName, zlibLevel(q->CompressionLevel), out, [&](qint64 size) {
        begin(progressPhase, QStringLiteral("Updating %1").arg(fileName), size);
    }, [&](qint64 in) {
        done = in;
        report();
    });
}

bool TZLBArchive::Private::packFile(const QString &fileName, int level, Packed &out,
                                    const std::function<void(qint64)> &started,
                                    const std::function<void(qint64)> &bufferFull, qint64 storedPrefix)
{
    QFile source(fileName);
    if (QFileInfo(fileName).isDir() || !openForReading(source))
        return false;
    const qint64 size = source.size();
    if (size < 0 || quint64(size) > kMaxStoredValue)
        return false;
    started(size);

    z_stream zs{};
    if (deflateInit2(&zs, storedPrefix > 0 ? Z_NO_COMPRESSION : level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    struct End {
        z_stream &s;
        ~End() { deflateEnd(&s); }
    } end{zs};

    out = Packed{};
    out.deflated.reserve(qsizetype(std::min<quint64>(deflateBound(&zs, uLong(size)), 64u << 20)));
    QByteArray input(int(std::min<qint64>(std::max<qint64>(size, 1), kIoBlock)), Qt::Uninitialized);
    QByteArray buffer(kDeflateBuffer, Qt::Uninitialized);
    zs.next_out = reinterpret_cast<Bytef *>(buffer.data());
    zs.avail_out = kDeflateBuffer;

    auto drain = [&](int flush) {
        for (;;) {
            const int rc = deflate(&zs, flush);
            if (rc == Z_STREAM_ERROR)
                return false;
            if (zs.avail_out == 0) {
                out.deflated.append(buffer.constData(), kDeflateBuffer);
                zs.next_out = reinterpret_cast<Bytef *>(buffer.data());
                zs.avail_out = kDeflateBuffer;
                bufferFull(qint64(zs.total_in));
                continue;
            }
            if (flush == Z_FINISH ? rc == Z_STREAM_END : zs.avail_in == 0)
                return true;
        }
    };

    // The stored part ends exactly at its length: the level changes there.
    auto endStoredPart = [&] {
        for (;;) {
            const int rc = deflateParams(&zs, level, Z_DEFAULT_STRATEGY);
            if (rc == Z_OK)
                return true;
            if (rc != Z_BUF_ERROR || zs.avail_out == uInt(kDeflateBuffer))
                return false;
            out.deflated.append(buffer.constData(), kDeflateBuffer - qsizetype(zs.avail_out));
            if (zs.avail_out == 0)
                bufferFull(qint64(zs.total_in));
            zs.next_out = reinterpret_cast<Bytef *>(buffer.data());
            zs.avail_out = kDeflateBuffer;
        }
    };

    qint64 read = 0;
    for (;;) {
        const qint64 want = read < storedPrefix ? std::min<qint64>(input.size(), storedPrefix - read) : input.size();
        const qint64 n = source.read(input.data(), want);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        read += n;
        if (quint64(read) > kMaxStoredValue)
            return false;
        out.crc = crcUpdate(out.crc, input.constData(), n);
        zs.next_in = reinterpret_cast<Bytef *>(input.data());
        zs.avail_in = uInt(n);
        if (!drain(Z_NO_FLUSH))
            return false;
        if (read == storedPrefix && !endStoredPart())
            return false;
    }
    if (!drain(Z_FINISH))
        return false;
    out.deflated.append(buffer.constData(), kDeflateBuffer - qsizetype(zs.avail_out));
    out.size = read;
    return true;
}

TZLBArchive::Private::AddResult TZLBArchive::Private::appendMember(FileSink &sink, const QString &fileName,
                                                                    int progressPhase, Slot &slot)
{
    Packed packed;
    if (!pack(fileName, progressPhase, packed))
        return AddResult::SourceFailed;
    return appendPacked(sink, fileName, packed, slot);
}

TZLBArchive::Private::AddResult TZLBArchive::Private::appendPacked(FileSink &sink, const QString &fileName,
                                                                    Packed &packed, Slot &slot)
{
    const FileSink::Mark start = sink.mark();
    const qint64 offset = start.size;
    bool raw = packed.deflated.size() >= packed.size;
    quint64 least = leastStoredSize(sink.claimed() + quint64(packed.size), quint64(offset));
    if (q->LeastFileSize > quint64(offset))
        least = std::max(least, q->LeastFileSize - quint64(offset));
    if (!raw && quint64(packed.deflated.size()) < least) {
        // A block that inflates so far beyond the file around it would make an
        // archive the reader refuses: it starts with a stored part long enough.
        Packed longer;
        const auto quiet = [](qint64) {};
        if (least < quint64(packed.size)
            && packFile(fileName, zlibLevel(q->CompressionLevel), longer, quiet, quiet, qint64(least))
            && longer.size == packed.size && longer.crc == packed.crc && longer.deflated.size() < packed.size)
            packed = std::move(longer);
        else
            raw = true; // which reads the source again and finds it changed, if it did
    }
    const qint64 stored = raw ? packed.size : packed.deflated.size();
    if (quint64(offset) + quint64(stored) > kMaxStoredValue)
        return AddResult::SinkFailed;

    if (!raw) {
        if (!sink.append(packed.deflated.constData(), stored))
            return AddResult::SinkFailed;
    } else if (packed.size > 0) {
        // The source is read a second time; it must still be what was packed.
        packed.deflated = QByteArray();
        QFile source(fileName);
        quint32 crc = 0;
        qint64 left = packed.size;
        bool sourceOk = openForReading(source);
        QByteArray buffer(int(std::min<qint64>(left, kIoBlock)), Qt::Uninitialized);
        while (sourceOk && left > 0) {
            const qint64 n = std::min<qint64>(left, buffer.size());
            if (!readFully(source, buffer.data(), n)) {
                sourceOk = false;
                break;
            }
            crc = crcUpdate(crc, buffer.constData(), n);
            if (!sink.append(buffer.constData(), n))
                return AddResult::SinkFailed;
            left -= n;
        }
        if (!sourceOk || crc != packed.crc) {
            if (!sink.rollback(start))
                return AddResult::SinkFailed;
            return AddResult::SourceFailed;
        }
    }
    slot.setBlock(quint32(packed.size), quint32(stored), quint32(offset), packed.crc, raw,
                  raw ? 0 : quint8(q->CompressionLevel));
    sink.claim(quint64(packed.size));
    return AddResult::Ok;
}

// AddFiles: workers pack the files (or find a reusable block) ahead, at most a
// few per thread, and this thread appends the results in order and alone runs
// the handlers, so the archive is the same as when one thread does it all.
bool TZLBArchive::Private::addAll(FileSink &sink, const QStringList &items)
{
    struct Reusable {
        QFile file;
        QHash<QString, TZLBFileEntry> entries; // folded key -> entry
    };
    std::optional<Reusable> reuse;
    if (!q->ReuseArchive.isEmpty()) {
        TZLBArchive other;
        try {
            other.OpenArchive(q->ReuseArchive);
            reuse.emplace();
            reuse->file.setFileName(q->ReuseArchive);
            if (!openForReading(reuse->file))
                reuse.reset();
            for (int i = 0; reuse && i < other.GetFileCount(); ++i) {
                const TZLBFileEntry e = other.GetFileEntry(i);
                // A block packed at another level would not be the bytes we make.
                if (e.Raw || e.Level == quint8(q->CompressionLevel))
                    reuse->entries.insert(foldKey(e.FilePath + e.FileName), e);
            }
        } catch (const EZLBArchiveError &) {
            reuse.reset();
        }
    }

    struct Result {
        bool ready = false;
        bool opened = false;
        bool ok = false;
        std::optional<TZLBFileEntry> block; // a block of the reused archive
        qint64 size = 0;
        Packed packed;
        std::vector<qint64> buffers;
    };
    const int level = zlibLevel(q->CompressionLevel);
    const qsizetype n = items.size();
    std::vector<Result> results(static_cast<size_t>(n));
    std::mutex lock;
    std::condition_variable changed;
    qsizetype next = 0;     // the next item a worker takes
    qsizetype consumed = 0; // items this thread has appended
    bool stop = false;
    const int threads = std::max(1, q->Threads > 0 ? q->Threads : int(std::thread::hardware_concurrency()));
    const qsizetype ahead = qsizetype(threads) * 2; // bounds the packed bytes held in memory

    auto work = [&](qsizetype i) {
        Result r;
        const QString &item = items.at(i);
        const QString key = foldKey((q->SavePaths ? storedPathOf(item) : QString()) + storedNameOf(item));
        if (reuse && reuse->entries.contains(key)) {
            const TZLBFileEntry &e = reuse->entries[key];
            QFile source(item);
            if (!QFileInfo(item).isDir() && openForReading(source) && source.size() == qint64(e.UncompressedSize)) {
                if (const auto crc = fileCrc(source, source.size()); crc && *crc == e.CRC32) {
                    r.opened = r.ok = true;
                    r.size = source.size();
                    r.block = e;
                }
            }
        }
        if (!r.block)
            r.ok = packFile(item, level, r.packed, [&](qint64 size) { r.opened = true; r.size = size; },
                            [&](qint64 in) { r.buffers.push_back(in); });
        r.ready = true;
        return r;
    };
    auto worker = [&] {
        std::unique_lock<std::mutex> guard(lock);
        for (;;) {
            changed.wait(guard, [&] { return stop || (next < n && next < consumed + ahead); });
            if (stop)
                return;
            const qsizetype i = next++;
            guard.unlock();
            Result r = work(i);
            guard.lock();
            results[size_t(i)] = std::move(r);
            changed.notify_all();
        }
    };
    std::vector<std::thread> pool;
    if (n > 1)
        for (int t = 0; t < std::min<qsizetype>(threads, n); ++t)
            pool.emplace_back(worker);
    struct Join {
        std::vector<std::thread> &pool;
        std::mutex &lock;
        std::condition_variable &changed;
        bool &stop;
        ~Join()
        {
            {
                std::lock_guard<std::mutex> guard(lock);
                stop = true;
            }
            changed.notify_all();
            for (std::thread &t : pool)
                t.join();
        }
    } join{pool, lock, changed, stop};

    // A reused block keeps its bytes, so it is taken only where the reader accepts it.
    auto fitsHere = [this, &sink](const TZLBFileEntry &e) {
        const quint64 offset = quint64(sink.size());
        return e.StoredSize >= leastStoredSize(sink.claimed() + e.UncompressedSize, offset)
               && (q->LeastFileSize <= offset || e.StoredSize >= q->LeastFileSize - offset);
    };
    for (qsizetype i = 0; i < n; ++i) {
        Result r;
        if (pool.empty()) {
            r = work(i);
        } else {
            std::unique_lock<std::mutex> guard(lock);
            changed.wait(guard, [&] { return results[size_t(i)].ready; });
            r = std::move(results[size_t(i)]);
            results[size_t(i)] = Result{};
            consumed = i + 1;
            changed.notify_all();
        }
        const QString &item = items.at(i);
        if (indexOfKey(foldKey(keyOf(item))) >= 0) {
            if (q->OnErrorLogged)
                q->OnErrorLogged(QString::fromLatin1(kAlreadyInArchive).arg(item));
            continue;
        }
        if (r.opened && !r.block) {
            begin(2, QStringLiteral("Updating %1").arg(item), r.size);
            for (qint64 in : r.buffers) {
                done = in;
                report();
            }
        }
        Slot slot = Slot::fromEntry(TZLBFileEntry{storedNameOf(item), q->SavePaths ? storedPathOf(item) : QString()});
        AddResult added = AddResult::SourceFailed;
        if (r.block && fitsHere(*r.block)) {
            const TZLBFileEntry &e = *r.block;
            const qint64 offset = sink.size();
            if (quint64(offset) + e.StoredSize > kMaxStoredValue || !sink.copyFrom(reuse->file, e.Offset, e.StoredSize))
                return false;
            slot.setBlock(e.UncompressedSize, e.StoredSize, quint32(offset), e.CRC32, e.Raw, e.Level);
            sink.claim(e.UncompressedSize);
            added = AddResult::Ok;
        } else if (r.block) {
            added = appendMember(sink, item, 2, slot);
        } else if (r.ok) {
            added = appendPacked(sink, item, r.packed, slot);
        }
        switch (added) {
        case AddResult::Ok:
            appendSlot(std::move(slot));
            break;
        case AddResult::SourceFailed:
            if (q->OnErrorLogged)
                q->OnErrorLogged(QString::fromLatin1(kUnableToOpen).arg(item));
            break;
        case AddResult::SinkFailed:
            return false;
        }
    }
    return true;
}

bool TZLBArchive::Private::writeRegistry(Sink &sink)
{
    const qint64 registryOffset = sink.size();
    if (quint64(registryOffset) > kMaxStoredValue)
        return false;
    QByteArray entries;
    entries.reserve(qsizetype(registry.size()) * TZLBFileEntry::kSize);
    for (const Slot &slot : registry)
        entries.append(slot.raw.data(), qsizetype(slot.raw.size()));

    begin(4, QStringLiteral("Writing archive registry"), entries.size());
    QByteArray deflated;
    bool compressed = false;
    z_stream zs{};
    if (deflateInit2(&zs, zlibLevel(q->CompressionLevel), Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) == Z_OK) {
        QByteArray buffer(kDeflateBuffer, Qt::Uninitialized);
        zs.next_in = reinterpret_cast<Bytef *>(entries.data());
        zs.avail_in = uInt(entries.size());
        int rc = Z_OK;
        do {
            zs.next_out = reinterpret_cast<Bytef *>(buffer.data());
            zs.avail_out = kDeflateBuffer;
            rc = deflate(&zs, Z_FINISH);
            if (rc == Z_STREAM_ERROR)
                break;
            deflated.append(buffer.constData(), kDeflateBuffer - qsizetype(zs.avail_out));
            if (zs.avail_out == 0) {
                done = qint64(zs.total_in);
                report();
            }
        } while (rc != Z_STREAM_END);
        compressed = rc == Z_STREAM_END;
        deflateEnd(&zs);
    }

    const QByteArray &body = compressed ? deflated : entries;
    if (!sink.append(body.constData(), body.size()))
        return false;
    if (quint64(sink.size()) > kMaxStoredValue - kTrailerSize)
        return false;

    char trailer[kTrailerSize] = {};
    putU32(trailer, sink.crc());
    putU32(trailer + 4, quint32(registry.size()));
    putU32(trailer + 8, 1);
    putU32(trailer + 12, compressed ? quint32(deflated.size()) : 0);
    putU32(trailer + 16, quint32(registryOffset));
    trailer[20] = compressed ? 1 : 0;
    return sink.append(trailer, kTrailerSize);
}

// The member blocks of the open archive, copied as they are.
bool TZLBArchive::Private::copyMembers(FileSink &sink) const
{
    QFile archive(name);
    if (!openForReading(archive) || !sink.copyFrom(archive, 0, trailer.registryOffset))
        return false;
    for (const Slot &slot : registry)
        sink.claim(slot.entry.UncompressedSize);
    return true;
}

// One member's block, copied to the end of the new archive, which the slot
// then names.
bool TZLBArchive::Private::copySlot(FileSink &sink, QFile &archive, Slot &slot) const
{
    const qint64 offset = sink.size();
    if (quint64(offset) + slot.entry.StoredSize > kMaxStoredValue
        || !sink.copyFrom(archive, slot.entry.Offset, slot.entry.StoredSize))
        return false;
    slot.setOffset(quint32(offset));
    sink.claim(slot.entry.UncompressedSize);
    return true;
}

// True when the reader opens the file and finds in it the registry we hold.
bool TZLBArchive::Private::readsBack(const QString &fileName) const
{
    TZLBArchive reader;
    try {
        reader.OpenArchive(fileName);
    } catch (const std::exception &) {
        return false;
    }
    const std::vector<Slot> &found = reader.d->registry;
    return std::equal(found.begin(), found.end(), registry.begin(), registry.end(),
                      [](const Slot &a, const Slot &b) { return a.raw == b.raw; });
}

void TZLBArchive::Private::expandFolders(QStringList &files)
{
    QStringList plain;
    QStringList folders;
    for (const QString &item : std::as_const(files)) {
        if (QFileInfo(item).isDir())
            folders.append(item);
        else
            plain.append(item);
    }
    files = plain;
    if (q->RecursePaths)
        for (const QString &folder : std::as_const(folders))
            q->AddDirectory(folder, files);
}

bool TZLBArchive::Private::replaceArchive(const QString &tmpName)
{
    const QByteArray from = QFile::encodeName(tmpName);
    const QByteArray to = QFile::encodeName(name);
    if (::rename(from.constData(), to.constData()) == 0)
        return true;
    if (errno != EXDEV)
        return false;
    // The temporary file lies on another file system: copy it beside the
    // archive first, so the final step is still a rename.
    const QString sibling = makeUniqueFile(QFileInfo(name).absolutePath(), QStringLiteral("ZLB"));
    TempLock siblingLock;
    if (sibling.isEmpty() || !siblingLock.lock(sibling, true))
        return false;
    QFile src(tmpName);
    QFile dst(sibling);
    bool ok = openForReading(src) && dst.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
    if (ok) {
        FileSink sink(dst);
        ok = sink.copyFrom(src, 0, src.size()) && syncFile(dst);
    }
    src.close();
    dst.close();
    if (ok && QFile::exists(name))
        QFile::setPermissions(sibling, QFile::permissions(name));
    ok = ok && ::rename(QFile::encodeName(sibling).constData(), to.constData()) == 0;
    if (!ok)
        QFile::remove(sibling);
    else
        QFile::remove(tmpName);
    return ok;
}

bool TZLBArchive::Private::rewrite(const std::function<bool(FileSink &sink)> &body)
{
    writeErrno = 0;
    t_writeErrno = 0;
    QString tmpName;
    TempLock tmpLock;
    // Another writer may have taken a new file for a leftover before it was locked.
    for (int attempt = 0; attempt < 3 && tmpName.isEmpty(); ++attempt) {
        tmpName = q->GetTempArchiveName();
        if (tmpName.isEmpty())
            return false;
        if (!tmpLock.lock(tmpName, true))
            tmpName.clear();
    }
    if (tmpName.isEmpty())
        return false;
    // The registry is built on a copy; it becomes the component's only when the
    // archive file has been replaced and read again.
    const std::vector<Slot> savedRegistry = registry;
    bool ok = false;
    {
        QFile tmp(tmpName);
        if (tmp.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered)) {
            FileSink sink(tmp);
            ok = body(sink) && writeRegistry(sink) && syncFile(tmp);
            tmp.close();
            ok = ok && tmp.error() == QFileDevice::NoError;
        }
    }
    // The new archive takes the old one's place only once the reader takes it.
    ok = ok && readsBack(tmpName) && (!q->OnCheckArchive || q->OnCheckArchive(tmpName));
    if (ok) {
        if (QFile::exists(name))
            QFile::setPermissions(tmpName, QFile::permissions(name));
        ok = replaceArchive(tmpName);
    }
    if (!ok) {
        writeErrno = t_writeErrno;
        QFile::remove(tmpName);
        registry = savedRegistry;
        rebuildIndex();
        return false;
    }
    const QString archiveName = name;
    q->CloseArchive();
    try {
        return q->OpenArchive(archiveName);
    } catch (const EZLBArchiveError &) {
        return false;
    }
}

// ---------------------------------------------------------------------------

TZLBArchive::TZLBArchive(QObject *owner) : QObject(owner), d(std::make_unique<Private>(this)) {}

TZLBArchive::~TZLBArchive()
{
    d->destroying = true;
    CloseArchive();
}

int TZLBArchive::WriteErrno() const
{
    return d->writeErrno;
}

QString TZLBArchive::ArchiveName() const
{
    return d->name;
}

bool TZLBArchive::IsOpen() const
{
    return !d->name.isEmpty();
}

bool TZLBArchive::OpenArchive(const QString &fileName)
{
    return open(fileName, false);
}

bool TZLBArchive::OpenArchiveCheckingLater(const QString &fileName)
{
    return open(fileName, !OnProgress);
}

bool TZLBArchive::CheckOpenedArchive()
{
    if (!d->pendingCheck.valid())
        return true;
    const bool whole = d->pendingCheck.get();
    if (!whole)
        CloseArchive();
    return whole;
}

bool TZLBArchive::open(const QString &fileName, bool checkLater)
{
    CloseArchive();
    if (fileName.isEmpty())
        return false;
    d->name = fileName;
    auto forget = [this] {
        d->pendingCheck = {};
        d->name.clear();
        d->trailer = Trailer{};
        d->clearRegistry();
        d->phase = 5; // a registry read alongside the check may have begun its phase
    };

    QFile file(fileName);
    auto loadRegistry = [this](QFile &file) {
        try {
            d->loadRegistry(file, file.size() - kTrailerSize);
            d->checkBlocks(file.size());
            return true;
        } catch (const std::exception &) { // our own errors and allocation failures
            return false;
        }
    };
    bool registryRead = false;
    bool registryFailed = false;
    try {
        const QFileInfo info(fileName);
        if (!info.exists())
            fail(kNotFound);
        if (info.isDir() || !openForReading(file))
            fail(QString::fromLatin1(kUnableToOpen).arg(fileName));
        const qint64 size = file.size();
        if (size < kTrailerSize)
            fail(kCorrupted);
        char trailerBytes[kTrailerSize];
        if (!file.seek(size - kTrailerSize) || !readFully(file, trailerBytes, kTrailerSize))
            fail(kCorrupted);
        d->trailer = Trailer::fromBytes(trailerBytes);
        if (checkLater) {
            // The check reads its own descriptor of the file; a registry that
            // cannot be read still waits for it, so that a damaged file is
            // refused as corrupted whatever its registry holds.
            const int fd = ::dup(file.handle());
            if (fd >= 0) {
                const qint64 length = size - kTrailerSize;
                const quint32 expected = d->trailer.crc;
                try {
                    d->pendingCheck = std::async(std::launch::async, [fd, length, expected] {
                        QFile own;
                        if (!own.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
                            ::close(fd);
                            return false;
                        }
                        const std::optional<quint32> crc = fileCrc(own, length);
                        return crc && *crc == expected;
                    });
                } catch (const std::system_error &) {
                    ::close(fd);
                }
            }
            if (d->pendingCheck.valid()) {
                registryRead = true;
                registryFailed = !loadRegistry(file);
                if (registryFailed && !d->pendingCheck.get())
                    fail(kCorrupted);
            }
        }
        if (!registryRead) {
            // While other threads check a large file, this one can read the
            // registry; a damaged file is still refused as corrupted, whatever
            // its registry holds. Not when progress is watched: the registry's
            // progress belongs after the check.
            std::function<void()> alongside;
            if (!OnProgress)
                alongside = [&] { registryFailed = !loadRegistry(file); };
            const std::optional<quint32> crc = fileCrc(file, size - kTrailerSize, alongside, &registryRead);
            if (!crc || d->trailer.crc != *crc)
                fail(kCorrupted);
        }
    } catch (const EZLBArchiveError &) {
        forget();
        throw;
    }

    if (!registryRead)
        registryFailed = !loadRegistry(file);
    if (registryFailed) {
        file.close();
        CloseArchive();
        fail(kBadList);
    }
    if (OnArchiveOpened)
        OnArchiveOpened();
    file.close();
    d->idle();
    return true;
}

void TZLBArchive::CloseArchive()
{
    if (d->pendingCheck.valid())
        d->pendingCheck.wait();
    d->pendingCheck = {};
    d->clearRegistry();
    d->isNew = false;
    d->trailer = Trailer{};
    d->name.clear();
    d->idle();
}

int TZLBArchive::GetFileCount() const
{
    d->requireOpen();
    return int(d->registry.size());
}

TZLBFileEntry TZLBArchive::GetFileEntry(int index) const
{
    if (index < 0 || index >= int(d->registry.size()))
        fail(kBadIndex);
    return d->registry[size_t(index)].entry;
}

void TZLBArchive::SetFileEntry(int index, const TZLBFileEntry &entry)
{
    if (index < 0 || index >= int(d->registry.size()))
        fail(kBadIndex);
    d->registry[size_t(index)] = Slot::fromEntry(entry);
    d->rebuildIndex();
}

int TZLBArchive::FindFile(const QString &fileName) const
{
    d->requireOpen();
    return d->indexOfKey(foldKey(d->keyOf(fileName)));
}

bool TZLBArchive::WriteRegistry(QIODevice &stream)
{
    const quint32 crc = StreamCRC(stream, 0);
    if (!stream.seek(stream.size()))
        return false;
    Sink sink(stream, crc, stream.size());
    return d->writeRegistry(sink);
}

quint32 TZLBArchive::StreamCRC(QIODevice &stream, qint64 n)
{
    const qint64 position = stream.pos();
    qint64 left = stream.size() - n;
    quint32 crc = 0;
    if (left > 0 && stream.seek(0)) {
        QByteArray buffer(int(std::min<qint64>(left, kIoBlock)), Qt::Uninitialized);
        while (left > 0) {
            const qint64 got = stream.read(buffer.data(), std::min<qint64>(left, buffer.size()));
            if (got <= 0)
                break;
            crc = crcUpdate(crc, buffer.constData(), got);
            left -= got;
        }
    }
    stream.seek(position);
    return crc;
}

void TZLBArchive::ExtractAll(const QString &folder)
{
    d->requireOpen();
    QFile archive(d->name);
    if (!openForReading(archive))
        fail(QString::fromLatin1(kUnableToOpen).arg(d->name));
    QHash<QString, QString> resolvedFolders;
    for (int i = 0; i < int(d->registry.size()); ++i)
        d->extractToFile(archive, i, folder, false, resolvedFolders);
    archive.close();
    d->idle();
}

void TZLBArchive::ExtractFile(const QString &folder, const QString &key)
{
    d->requireOpen();
    const int index = d->indexOfKey(foldKey(key));
    if (index < 0)
        fail(kNotInArchive);
    QFile archive(d->name);
    if (!openForReading(archive))
        fail(QString::fromLatin1(kUnableToOpen).arg(d->name));
    QHash<QString, QString> resolvedFolders;
    d->extractToFile(archive, index, folder, true, resolvedFolders);
    archive.close();
    d->idle();
}

bool TZLBArchive::ExtractToStream(int index, QIODevice &stream)
{
    const TZLBFileEntry entry = GetFileEntry(index);
    QFile archive(d->name);
    if (!openForReading(archive))
        fail(QString::fromLatin1(kUnableToOpen).arg(d->name));
    d->begin(1, QStringLiteral("Extracting %1").arg(entry.FileName), entry.UncompressedSize);
    // The check covers the stream from its start, as a file target would be,
    // when the stream can be read back.
    const bool readBack = CheckCRC && stream.isReadable() && !stream.isSequential();
    quint32 crc = 0;
    if (d->copyMember(archive, entry, stream, CheckCRC && !readBack ? &crc : nullptr) != Private::CopyResult::Ok)
        fail(QString::fromLatin1(kFileCorrupt).arg(index));
    if (CheckCRC) {
        if (readBack)
            crc = StreamCRC(stream, 0);
        if (crc != entry.CRC32)
            fail(QString::fromLatin1(kFailedCrc).arg(index));
    }
    return true;
}

void TZLBArchive::CreateArchive(const QString &fileName)
{
    CloseArchive();
    if (fileName.isEmpty())
        return;
    if (QFileInfo::exists(fileName))
        fail(kExists);
    d->name = fileName;
    if (OnArchiveOpened)
        OnArchiveOpened();
    d->isNew = true;
}

bool TZLBArchive::AddFile(const QString &fileName)
{
    d->requireOpen();
    if (FindFile(fileName) >= 0)
        fail(kExists);
    return d->rewrite([&](FileSink &sink) {
        if (!d->isNew && !d->copyMembers(sink))
            return false;
        Slot slot = Slot::fromEntry(TZLBFileEntry{storedNameOf(fileName), SavePaths ? storedPathOf(fileName) : QString()});
        if (d->appendMember(sink, fileName, 2, slot) != Private::AddResult::Ok)
            return false;
        d->appendSlot(std::move(slot));
        return true;
    });
}

bool TZLBArchive::AddFiles(QStringList &files)
{
    d->requireOpen();
    d->expandFolders(files);
    QStringList items = std::move(files);
    files.clear();
    return d->rewrite([&](FileSink &sink) {
        if (!d->isNew && !d->copyMembers(sink))
            return false;
        return d->addAll(sink, items);
    });
}

bool TZLBArchive::UpdateFiles(QStringList &files)
{
    d->requireOpen();
    d->expandFolders(files);
    QStringList remaining = files;
    QStringList keys;
    keys.reserve(remaining.size());
    for (const QString &item : std::as_const(remaining))
        keys.append(foldKey(d->keyOf(item)));

    const bool ok = d->rewrite([&](FileSink &sink) {
        QFile archive(d->name);
        if (!openForReading(archive))
            return false;
        for (Slot &slot : d->registry) {
            const qsizetype match = keys.indexOf(slot.key);
            if (match >= 0) {
                const QString item = remaining.at(match);
                if (d->appendMember(sink, item, 3, slot) != Private::AddResult::Ok)
                    return false;
                remaining.removeAt(match);
                keys.removeAt(match);
            } else if (!d->copySlot(sink, archive, slot)) {
                return false;
            }
        }
        return true;
    });
    if (ok)
        files = remaining;
    return ok;
}

bool TZLBArchive::RemoveFiles(QStringList &files)
{
    d->requireOpen();
    QStringList keys;
    keys.reserve(files.size());
    for (const QString &item : std::as_const(files))
        keys.append(foldKey(d->keyOf(item)));
    QStringList remaining = files;

    const bool ok = d->rewrite([&](FileSink &sink) {
        QFile archive(d->name);
        if (!openForReading(archive))
            return false;
        std::vector<Slot> kept;
        kept.reserve(d->registry.size());
        for (Slot &slot : d->registry) {
            if (const qsizetype match = keys.indexOf(slot.key); match >= 0) {
                remaining.removeAt(match);
                keys.removeAt(match);
                continue;
            }
            if (!d->copySlot(sink, archive, slot))
                return false;
            kept.push_back(slot);
        }
        d->registry = std::move(kept);
        d->rebuildIndex();
        return true;
    });
    if (ok)
        files = remaining;
    return ok;
}

void TZLBArchive::RemoveLeftovers(const QString &folder)
{
    static const QRegularExpression kLeftover(QStringLiteral("^ZLB[0-9A-F]{1,6}\\.tmp$"));
    const QFileInfoList found = QDir(folder).entryInfoList({QStringLiteral("ZLB*.tmp")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &fi : found) {
        if (fi.isSymLink() || !kLeftover.match(fi.fileName()).hasMatch())
            continue;
        // A file whose lock no one holds has no writer left.
        TempLock lock;
        if (lock.lock(fi.absoluteFilePath(), false))
            ::unlink(QFile::encodeName(fi.absoluteFilePath()).constData());
    }
}

QString TZLBArchive::GetTempArchiveName()
{
    return makeUniqueFile(QFileInfo(d->name).absolutePath(), QStringLiteral("ZLB"));
}

void TZLBArchive::AddDirectory(const QString &folder, QStringList &list)
{
    QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    for (const QFileInfo &info : entries) {
        const QString path = prefix + info.fileName();
        if (info.isDir()) {
            // A link to a folder could lead back up the tree.
            if (!info.isSymLink())
                AddDirectory(path, list);
        } else {
            list.append(path);
        }
    }
}
