/*
 * Collects diagnostic lines in a capped in-memory list and, when file logging is on, in a log
 * file, and reports each change through signals so a window can mirror m_lines. debuggaa adds a
 * line to the list only when the log is enabled, while debuggaa_aina always adds it, and both
 * append it to the file when file logging is on. debuggaa_aika adds a time-stamped line to the
 * list alone and lets no events run. The free functions route to one TDebugLog that is built on
 * first use.
 */
#include "core/debugger.h"

#include "platform/cp1252.h"
#include "platform/program_home.h"

#include <QCoreApplication>
#include <QFile>

TDebugLog::TDebugLog(QObject *parent) : QObject(parent) {}

void TDebugLog::setDebugEnabled(bool on)
{
    // The signal fires only on a real change, so setting the same value again costs listeners
    // nothing.
    if (m_enabled != on) {
        m_enabled = on;
        emit flagsChanged();
    }
}

void TDebugLog::setDebug2file(bool on)
{
    if (m_toFile != on) {
        m_toFile = on;
        emit flagsChanged();
    }
}

void TDebugLog::setKeepClear(bool on)
{
    if (m_keepClear != on) {
        m_keepClear = on;
        emit flagsChanged();
    }
}

QString TDebugLog::logFilePath() const
{
    // With no path set, the file is quilth_debug.log in the program's home.
    return m_logFile.isEmpty() ? qlt::homePath(QStringLiteral("quilth_debug.log")) : m_logFile;
}

void TDebugLog::setCaptionAccess(std::function<QString()> get, std::function<void(const QString &)> set)
{
    m_getCaption = std::move(get);
    m_setCaption = std::move(set);
}

void TDebugLog::debuggaa(const QString &line)
{
    if (m_toFile)
        writeToFile(line);
    if (m_enabled)
        addToList(line, true);
}

void TDebugLog::debuggaa_aina(const QString &line)
{
    if (m_toFile)
        writeToFile(line);
    addToList(line, true);
}

void TDebugLog::debuggaa_aika(const QString &line)
{
    const QTime now = m_clock ? m_clock() : QTime::currentTime();
    // At 12:05:07.042 the prefix is "[7:42] ": seconds and milliseconds without padding.
    addToList(u'[' + QString::number(now.second()) + u':' + QString::number(now.msec()) + QStringLiteral("] ") + line, false);
}

void TDebugLog::karsi_debug()
{
    // With keep_clear on, 36 lines give extra 2; the two oldest are dropped and trimmedFront(2)
    // tells a view to drop the same rows.
    if (!m_keepClear || m_lines.size() <= kMaxLines)
        return;
    const int extra = int(m_lines.size()) - kMaxLines;
    m_lines.remove(0, extra);
    emit trimmedFront(extra);
}

void TDebugLog::clear()
{
    m_lines.clear();
    emit cleared();
}

void TDebugLog::poista_lokitiedosto()
{
    QFile::remove(logFilePath());
}

void TDebugLog::addToList(const QString &line, bool processEvents)
{
    m_lines << line;
    // lineAdded comes before any trimming, so a view appends the line first and then drops rows
    // from the front.
    emit lineAdded(line);
    karsi_debug();
    // Let the window show the line during long work, without handling input in the middle of it.
    if (processEvents && QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TDebugLog::writeToFile(const QString &line)
{
    QString caption;
    // The caption is touched only when both callbacks are set, and the saved caption is put back
    // after the write.
    if (m_getCaption && m_setCaption) {
        caption = m_getCaption();
        m_setCaption(caption + QStringLiteral(" // Kirjoitetaan ") + logFilePath() + QStringLiteral(" ...."));
    }
    // Diagnostics must never disturb the work being logged: write errors are dropped.
    QFile file(logFilePath());
    // Checked before opening, since opening to append creates the file; only a new file gets the
    // heading line.
    const bool fresh = !file.exists();
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (fresh)
            file.write(qlt::toCp1252(u"Quillotheque debuggeri logi:\r\n"));
        // Each line is stored in Windows-1252 and ends with CRLF.
        file.write(qlt::toCp1252(line) + "\r\n");
        file.close();
    }
    if (m_getCaption && m_setCaption)
        m_setCaption(caption);
}

TDebugLog &debugLog()
{
    static TDebugLog log;
    return log;
}

void debuggaa(const QString &line) { debugLog().debuggaa(line); }
void debuggaa_aina(const QString &line) { debugLog().debuggaa_aina(line); }
void debuggaa_aika(const QString &line) { debugLog().debuggaa_aika(line); }
void karsi_debug() { debugLog().karsi_debug(); }
