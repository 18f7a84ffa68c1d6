#pragma once
// The archive container of collection files: member blocks (zlib streams or
// raw bytes), a registry of 532-byte entries and a 36-byte trailer guarded by
// a CRC-32. Every write builds a complete new archive beside the target and
// renames it over the target.
#include "platform/io_error.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QIODevice;

enum TFileCompressionLevel { fcNone = 0, fcFastest = 1, fcDefault = 2, fcMaximum = 3 };

// Raised for every failure the container reports; the message is the user-visible text.
class EZLBArchiveError : public qlt::IoError {
public:
    using qlt::IoError::IoError;
};

// Raised when a member cannot be written out (a full disk, above all): the
// archive itself may be whole. Errno is the system's error of that write.
class EZLBArchiveWriteError : public EZLBArchiveError {
public:
    EZLBArchiveWriteError(const QString &message, int errorNumber) : EZLBArchiveError(message), Errno(errorNumber) {}
    int Errno;
};

// One registry entry, decoded. Names and paths are Windows-1252 text as stored
// ("data\temp\" style paths, ending with a backslash, or empty).
struct TZLBFileEntry {
    QString FileName;
    QString FilePath;
    quint32 UncompressedSize = 0;
    quint32 StoredSize = 0;
    quint32 Offset = 0;
    quint32 CRC32 = 0;
    bool Raw = false;
    quint8 Level = 0;

    static constexpr int kSize = 532;
    QByteArray toBytes() const;
    static TZLBFileEntry fromBytes(QByteArrayView bytes);
};

class TZLBArchive : public QObject {
public:
    explicit TZLBArchive(QObject *owner = nullptr);
    ~TZLBArchive() override;

    TFileCompressionLevel CompressionLevel = fcDefault;
    bool ExtractWithPath = false;
    bool RecursePaths = false;
    bool SavePaths = false;
    bool CheckCRC = false;
    // Threads that deflate the members of AddFiles side by side; 0 for one per
    // core. The archive's bytes do not depend on it.
    int Threads = 0;
    // An archive whose blocks AddFiles copies instead of packing a file again,
    // when the key, size and CRC match and the block was packed at this
    // CompressionLevel (or kept raw). Empty for none.
    QString ReuseArchive;

    // Replace is false on entry; the member is written only when the handler sets it.
    std::function<void(const QString &Filename, bool &Replace)> OnReplaceFile;
    std::function<void(const QString &filename)> OnFileExtracted;
    std::function<void(const QString &filename)> OnStreamExtracted;
    std::function<void()> OnArchiveOpened;
    std::function<void(const QString &Msg)> OnErrorLogged;
    std::function<void(const QString &Msg, int Percentage)> OnProgress;
    // Asked, when set, whether a rewritten archive may take the old one's
    // place: the file named is the new archive, complete and read back. False
    // ends the rewrite as a failure, the archive file as it was.
    std::function<bool(const QString &newArchive)> OnCheckArchive;
    // A rewrite stores the members it packs with a stored part long enough
    // (or whole) that the new file takes at least this many bytes, for
    // contents whose reader asks a file of some size.
    quint64 LeastFileSize = 0;

    // Reading. Failures raise EZLBArchiveError; a failed open leaves no archive open.
    // File names use "/"; a key is the stored path ("data\temp\") plus the name,
    // compared ignoring the case of A to Z. A member whose path or name would
    // lead outside the target folder is refused as corrupt. An archive is
    // refused at open when its blocks overlap, or when its members are more,
    // or would extract to more bytes, than its size allows (at most 100,000
    // members and 1,000 plus one per 64 bytes of the file; 64 MiB plus 32
    // bytes per byte of the file). A member that fails removes the file its
    // extraction created, never a file that was there before.
    bool OpenArchive(const QString &fileName);
    // Opens as OpenArchive does, but the whole-file CRC is checked in the
    // background (unless OnProgress is set) while members are extracted;
    // CheckOpenedArchive waits for it. A registry that cannot be read is
    // refused as OpenArchive refuses it.
    bool OpenArchiveCheckingLater(const QString &fileName);
    // False, with the archive closed, when the check that
    // OpenArchiveCheckingLater left running found the file damaged; true when
    // it found it whole or when no check is left.
    bool CheckOpenedArchive();
    void CloseArchive();
    QString ArchiveName() const;
    bool IsOpen() const;
    int GetFileCount() const;
    TZLBFileEntry GetFileEntry(int index) const;
    int FindFile(const QString &fileName) const;
    void ExtractAll(const QString &folder);
    void ExtractFile(const QString &folder, const QString &key);
    bool ExtractToStream(int index, QIODevice &stream);
    quint32 StreamCRC(QIODevice &stream, qint64 n);

    // Writing. Each returns whether the archive file was rewritten; after a
    // failure the archive file and the registry in memory are as they were.
    void CreateArchive(const QString &fileName);
    bool AddFile(const QString &fileName);
    // The list is consumed.
    bool AddFiles(QStringList &files);
    // After a rewrite the matched items are gone from the list; the others stay.
    bool UpdateFiles(QStringList &files);
    // Drops the members whose keys equal those of the listed items, in one
    // rewrite; after it the matched items are gone from the list.
    bool RemoveFiles(QStringList &files);
    // Deletes the temporary files in a folder that writers killed part-way
    // left behind ("ZLB", up to six hex digits, ".tmp"); a file whose writer
    // is still at work stays.
    static void RemoveLeftovers(const QString &folder);
    void SetFileEntry(int index, const TZLBFileEntry &entry);
    // The system's error of the write that made the last rewrite fail (a full
    // disk is ENOSPC, EDQUOT or EFBIG); 0 when it failed for another reason
    // or did not fail.
    int WriteErrno() const;
    // Appends the registry and the trailer to a readable stream that holds the
    // member blocks; false when it cannot be written.
    bool WriteRegistry(QIODevice &stream);

protected:
    // A new, empty temporary file in the archive's own folder.
    virtual QString GetTempArchiveName();
    virtual void AddDirectory(const QString &folder, QStringList &list);

private:
    bool open(const QString &fileName, bool checkLater);

    struct Private;
    std::unique_ptr<Private> d;
};
