// zlbtool: a developer's command line over TZLBArchive.
//   zlbtool list ARCHIVE
//   zlbtool extract ARCHIVE DIR [KEY]
//   zlbtool create ARCHIVE FILE...
//   zlbtool update ARCHIVE FILE...
// Every failure prints the component's message and exits with status 1.
#include "core/ZLIBArchive.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

namespace {

// Converts to the local 8-bit encoding so non-ASCII paths print as the terminal expects, then ends
// the line.
void printLine(FILE *to, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fputc('\n', to);
}

int usage()
{
    printLine(stderr, QStringLiteral("usage: zlbtool list ARCHIVE\n"
                                     "       zlbtool extract ARCHIVE DIR [KEY]\n"
                                     "       zlbtool create ARCHIVE FILE...\n"
                                     "       zlbtool update ARCHIVE FILE..."));
    // Status 2 sets a bad command line apart from the status 1 that failure() returns.
    return 2;
}

int failure(const QString &message)
{
    printLine(stderr, QStringLiteral("zlbtool: ") + message);
    return 1;
}

// index, key, uncompressed size, stored size, offset, CRC-32, raw flag, level
int list(TZLBArchive &zip, const QString &archive)
{
    // A bad or missing archive throws here, and main's catch blocks report it, so no check
    // follows.
    zip.OpenArchive(archive);
    for (int i = 0; i < zip.GetFileCount(); ++i) {
        const TZLBFileEntry e = zip.GetFileEntry(i);
        // The CRC is printed as eight zero-padded hex digits, e.g. 0x1A2B becomes 00001a2b.
        printLine(stdout, QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8")
                              .arg(i)
                              .arg(e.FilePath + e.FileName)
                              .arg(e.UncompressedSize)
                              .arg(e.StoredSize)
                              .arg(e.Offset)
                              .arg(e.CRC32, 8, 16, QLatin1Char('0'))
                              .arg(e.Raw ? 1 : 0)
                              .arg(e.Level));
    }
    return 0;
}

int extract(TZLBArchive &zip, const QString &archive, QString folder, const QStringList &keys)
{
    // Only one KEY is accepted; DIR plus two keys falls back to the usage text.
    if (keys.size() > 1)
        return usage();
    // Entries are extracted under this prefix, so a DIR of out becomes out/.
    if (!folder.endsWith(u'/'))
        folder += u'/';
    // Both options are set before OpenArchive, so they hold for every extraction that follows.
    zip.ExtractWithPath = true;
    zip.CheckCRC = true;
    zip.OpenArchive(archive);
    if (keys.isEmpty())
        zip.ExtractAll(folder);
    else
        zip.ExtractFile(folder, keys.first());
    return 0;
}

int write(TZLBArchive &zip, const QString &archive, QStringList files, bool create)
{
    QStringList logged;
    zip.SavePaths = true;
    zip.RecursePaths = true;
    zip.CompressionLevel = fcMaximum;
    // Captures logged by reference, so messages reported during AddFiles or UpdateFiles gather
    // here rather than stopping the run.
    zip.OnErrorLogged = [&](const QString &msg) { logged.append(msg); };
    bool written = false;
    if (create) {
        zip.CreateArchive(archive);
        written = zip.AddFiles(files);
    } else {
        zip.OpenArchive(archive);
        written = zip.UpdateFiles(files);
        // Any name still left in files after UpdateFiles is reported as not found.
        for (const QString &left : std::as_const(files))
            logged.append(left + QStringLiteral(": File not found in archive"));
    }
    if (!written)
        logged.prepend(QStringLiteral("The archive could not be written"));
    for (const QString &msg : std::as_const(logged))
        failure(msg);
    // Any logged message, even when the write succeeded, gives status 1.
    return logged.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Drops the program name, leaving the command first and the archive second.
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() < 2)
        return usage();
    const QString command = args.takeFirst();
    const QString archive = args.takeFirst();
    TZLBArchive zip;
    try {
        // list takes no further arguments and extract needs at least DIR; a command that matches
        // no test reaches usage() below.
        if (command == QLatin1String("list") && args.isEmpty())
            return list(zip, archive);
        if (command == QLatin1String("extract") && !args.isEmpty())
            return extract(zip, archive, args.first(), args.mid(1));
        if (command == QLatin1String("create"))
            return write(zip, archive, args, true);
        if (command == QLatin1String("update"))
            return write(zip, archive, args, false);
    } catch (const EZLBArchiveError &e) {
        return failure(e.message());
    } catch (const std::exception &e) { // a member too big to hold, among others
        return failure(QString::fromLocal8Bit(e.what()));
    }
    return usage();
}
