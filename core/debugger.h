#pragma once
// Diagnostic lines: the headless log behind the debug window, and the three
// routines every window calls.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>
#include <functional>

class TDebugLog : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxLines = 34;

    explicit TDebugLog(QObject *parent = nullptr);

    bool debug_enabled() const { return m_enabled; }
    bool debug2file() const { return m_toFile; }
    bool keep_clear() const { return m_keepClear; }
    void setDebugEnabled(bool on);
    void setDebug2file(bool on);
    void setKeepClear(bool on);

    const QStringList &lines() const { return m_lines; }
    QString logFilePath() const;
    void setLogFilePath(const QString &path) { m_logFile = path; }
    // The clock of the time-stamped lines; the current local time unless set.
    void setClock(std::function<QTime()> clock) { m_clock = std::move(clock); }
    // Lets the log show in the main window's caption that a line is being written.
    void setCaptionAccess(std::function<QString()> get, std::function<void(const QString &)> set);

    void debuggaa(const QString &line);
    void debuggaa_aina(const QString &line);
    void debuggaa_aika(const QString &line);
    void karsi_debug();
    void clear();
    // Each run starts a new log file.
    void poista_lokitiedosto();

signals:
    void lineAdded(const QString &line);
    void trimmedFront(int count);
    void cleared();
    void flagsChanged();

private:
    void addToList(const QString &line, bool processEvents);
    void writeToFile(const QString &line);

    bool m_enabled = false;
    bool m_toFile = false;
    bool m_keepClear = true;
    QStringList m_lines;
    QString m_logFile;
    std::function<QTime()> m_clock;
    std::function<QString()> m_getCaption;
    std::function<void(const QString &)> m_setCaption;
};

// The program's one log.
TDebugLog &debugLog();

void debuggaa(const QString &line);
void debuggaa_aina(const QString &line);
void debuggaa_aika(const QString &line);
void karsi_debug();
