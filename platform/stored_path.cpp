#include "platform/stored_path.h"

#include <QDir>
#include <QFileInfo>

namespace qlt {
namespace {

QStringList storedParts(QStringView stored)
{
    QString s = stored.toString();
    s.replace(u'\\', u'/');
    return s.split(u'/', Qt::SkipEmptyParts);
}

} // namespace

bool isSafeStoredPath(QStringView stored)
{
    if (stored.isEmpty())
        return false;
    if (stored.startsWith(u'\\') || stored.startsWith(u'/'))
        return false;
    if (stored.contains(u':'))
        return false;
    for (const QString &part : storedParts(stored))
        if (part == QLatin1String(".."))
            return false;
    return true;
}

std::optional<QString> resolveStoredPath(const QString &base, QStringView stored)
{
    if (!isSafeStoredPath(stored))
        return std::nullopt;
    QString current = QDir(base).absolutePath();
    bool exists = true;
    for (const QString &part : storedParts(stored)) {
        if (part == QLatin1String("."))
            continue;
        QString chosen = part;
        if (exists) {
            const QDir dir(current);
            if (!QFileInfo::exists(dir.filePath(part))) {
                const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
                auto hit = std::find_if(entries.begin(), entries.end(), [&](const QString &e) {
                    return e.compare(part, Qt::CaseInsensitive) == 0;
                });
                if (hit != entries.end())
                    chosen = *hit;
                else
                    exists = false;
            }
        }
        current += u'/' + chosen;
    }
    return current;
}

QString toStoredPath(QStringView relative)
{
    QString s = relative.toString();
    s.replace(u'/', u'\\');
    return s;
}

} // namespace qlt
