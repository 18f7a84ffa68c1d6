// Archive files come from outside the program: opening and extracting must
// never crash, never allocate without bound and never write outside the
// target folder, whatever the bytes.
#include "core/ZLIBArchive.h"
#include "tools/fuzz/fuzz_support.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

// Counts the entries directly inside the folder, not its subfolders, including hidden and system
// entries but leaving out "." and "..", so the final check sees any file or folder that lands
// beside the expected ones.
int filesIn(const QString &folder)
{
    int n = 0;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Static, so one temporary folder serves every input; archive.qlt is truncated and rewritten
    // on each run.
    static QTemporaryDir dir;
    if (!dir.isValid())
        return 0;
    // dir/archive.qlt and dir/jail/target/: anything that lands beside
    // archive.qlt and jail, or in jail beside target, escaped.
    const QString archive = dir.filePath(QStringLiteral("archive.qlt"));
    const QString jail = dir.filePath(QStringLiteral("jail"));
    const QString target = jail + QStringLiteral("/target/");
    {
        QFile f(archive);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        // The input goes through qlt::fuzz::withGoodCrc before it is written, and that result is
        // the archive that gets opened.
        f.write(qlt::fuzz::withGoodCrc(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))));
    }
    // The jail is emptied and target recreated on each run, so leftovers from an earlier input
    // cannot trip the count below, and filesIn(jail) starts at exactly 1.
    QDir(jail).removeRecursively();
    QDir().mkpath(target);

    // Bit 0 of the first byte turns on CheckCRC here and later flips ExtractWithPath for the last
    // extraction; an empty input gives false.
    const bool flags = size > 0 && (data[0] & 1);
    TZLBArchive zip;
    zip.ExtractWithPath = true;
    zip.CheckCRC = flags;
    // Always answering yes to replacing lets repeated extraction overwrite earlier files without a
    // prompt.
    zip.OnReplaceFile = [](const QString &, bool &replace) { replace = true; };
    zip.OnProgress = [](const QString &, int percentage) {
        if (percentage < 0 || percentage > 100)
            std::abort();
    };
    try {
        if (zip.OpenArchive(archive)) {
            const int count = zip.GetFileCount();
            for (int i = 0; i < count; ++i) {
                const TZLBFileEntry e = zip.GetFileEntry(i);
                // The result is dropped; any stored name, however odd, only has to be looked up
                // without crashing.
                zip.FindFile(e.FileName);
                QBuffer buffer;
                buffer.open(QIODevice::ReadWrite);
                try {
                    zip.ExtractToStream(i, buffer);
                } catch (const EZLBArchiveError &) {
                }
                // Without the CRC check, an entry must not write more than its declared size: one
                // that declares 10 bytes and writes 11 aborts, which bounds what a forged entry
                // can allocate.
                if (!zip.CheckCRC && buffer.size() > qint64(e.UncompressedSize))
                    std::abort();
            }
            try {
                zip.ExtractAll(target);
            } catch (const EZLBArchiveError &) {
            }
            if (count > 0) {
                const TZLBFileEntry e = zip.GetFileEntry(count - 1);
                // The last entry is extracted again with the path setting reversed, so both modes
                // meet the same name.
                zip.ExtractWithPath = !flags;
                try {
                    zip.ExtractFile(target, e.FilePath + e.FileName);
                } catch (const EZLBArchiveError &) {
                }
            }
        }
    } catch (const EZLBArchiveError &) {
    }
    // The folder must hold only archive.qlt and jail, and jail only target; a third entry in
    // either means extraction wrote outside target.
    if (filesIn(dir.path()) != 2 || filesIn(jail) != 1)
        std::abort();
    return 0;
}
