#pragma once
// Collection archives made to attack the reader, written by
// tests/fixtures/hostile_archives.py into the seed corpus of the collection
// archive fuzz target, and a byte-for-byte picture of the program folder to
// compare before and after one is read.
#include "support/test_home.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <map>

namespace qlt::test {

// deletes.qlt, plants.qlt, overlap.qlt, many.qlt, inflated.qlt, longfield.qlt, good.qlt.
inline QString hostileArchive(const char *name)
{
    return QStringLiteral(QLT_SOURCE_DIR "/tools/fuzz/corpus/collection_archive/") + QString::fromLatin1(name);
}

// Every file below the program home with its bytes, the extracted covers of
// data/temp left out.
using FolderPicture = std::map<QString, QByteArray>;

inline FolderPicture programFolderPicture()
{
    FolderPicture picture;
    const QDir base(home());
    QDirIterator it(home(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = base.relativeFilePath(path);
        if (rel.startsWith(QStringLiteral("data/temp/")))
            continue;
        QFile f(path);
        picture[rel] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    return picture;
}

// The files added, removed or changed between two pictures, one line each.
// New files directly in the other cover folders (pasted covers, and those of
// files written before 1.37) are covers too.
inline QStringList pictureChanges(const FolderPicture &before, const FolderPicture &after)
{
    auto newCover = [](const QString &rel) {
        for (const char *folder : {"data/kannet/", "gfx/kannet/"})
            if (rel.startsWith(QLatin1String(folder)) && !rel.mid(int(qstrlen(folder))).contains(u'/'))
                return true;
        return false;
    };
    QStringList changes;
    for (const auto &[rel, bytes] : before) {
        const auto it = after.find(rel);
        if (it == after.end())
            changes << QStringLiteral("removed ") + rel;
        else if (it->second != bytes)
            changes << QStringLiteral("changed ") + rel;
    }
    for (const auto &[rel, bytes] : after)
        if (!before.count(rel) && !newCover(rel))
            changes << QStringLiteral("added ") + rel;
    return changes;
}

// Everything in data/temp, folders included, relative to it.
inline QStringList extractedCovers()
{
    QStringList out;
    const QDir base(homeFile(QStringLiteral("data/temp")));
    QDirIterator it(base.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << base.relativeFilePath(it.next());
    out.sort();
    return out;
}

} // namespace qlt::test
