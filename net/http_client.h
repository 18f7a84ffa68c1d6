#pragma once
// One HTTP GET at a time, run by libcurl on a worker thread and written into a
// file. Progress and the result come back to the thread that owns the client
// through queued calls, so the GUI never waits on the network.
#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

namespace qlt {

struct HttpProxy {
    QString host; // empty: no proxy, and the environment's proxies are ignored too
    QString port;
    QString username;
    QString password;
};

struct HttpRequest {
    QByteArray url;         // http:// or https:// only
    QString targetFile;     // created anew; receives the body of the final reply
    QByteArray accept;
    QByteArray agent;
    HttpProxy proxy;
    int connectTimeoutMs = 20000;
    int stallTimeoutMs = 30000; // abort after this long without any data
    int maxRedirects = 10;
    // Bounds of the whole transfer: 0 means none. A reply that announces or
    // reaches more than maxBytes, or a transfer that lasts longer than
    // totalTimeoutMs, is cut off and what it wrote is deleted.
    qint64 maxBytes = 0;
    int totalTimeoutMs = 0;
};

enum class HttpError {
    None,
    HostNotFound,
    Refused,
    TimedOut,
    CutOff,          // the connection ended before the reply was whole
    TooLarge,        // the reply was larger than the request allows
    Cancelled,
    NotAllowed,      // too many redirects, or a protocol other than http(s)
    BadAddress,
    FileError,       // the target file could not be created or written
    Other,
};

struct HttpResult {
    HttpError error = HttpError::None;
    QString errorText;     // libcurl's own words, for the log and the box
    int status = 0;        // of the final reply; 0 when none came
    QByteArray reason;     // reason phrase of its status line
    QByteArray headers;    // header bytes of the final reply, status line included
    qint64 bodyBytes = 0;
    QByteArray effectiveUrl;

    bool transportOk() const { return error == HttpError::None; }
    bool success() const { return transportOk() && status >= 200 && status < 300; }
};

class HttpClient : public QObject {
    Q_OBJECT
public:
    explicit HttpClient(QObject *parent = nullptr);
    ~HttpClient() override; // aborts and joins a running request

    // Starts a request; false when one is already running. When the request
    // fails without a whole reply, its target file is removed.
    bool start(const HttpRequest &request);
    // Asks the running request to stop; finished() then reports Cancelled.
    void abort();
    bool running() const { return m_running; }

signals:
    void statusLine(int status, const QByteArray &reason);
    // Each received chunk of the body: its size and the running total.
    void dataReceived(qint64 chunkBytes, qint64 total);
    void finished(const qlt::HttpResult &result);

private:
    struct Worker;
    void deliver(const HttpResult &result);

    std::shared_ptr<Worker> m_worker;
    std::thread m_thread;
    bool m_running = false;
};

// A short English description of a transport error.
QString httpErrorText(HttpError error);

} // namespace qlt

Q_DECLARE_METATYPE(qlt::HttpResult)
