/*
 * Runs one libcurl transfer at a time on a thread of its own and reports back on the owner's
 * thread. start builds a Worker shared by the client and the thread, opens the target file and
 * starts run. libcurl's callbacks write the file and queue statusLine and dataReceived signals.
 * When run ends, the result is queued to deliver, which joins the thread, drops the worker and
 * emits finished. abort only sets an atomic flag and wakes the poll, so the thread notices it
 * within one pass of its loop.
 */
#include "net/http_client.h"

#include <QFile>
#include <QMetaObject>
#include <QPointer>

#include <chrono>
#include <curl/curl.h>

namespace qlt {

namespace {

void initCurlOnce()
{
    // A function-local static runs this once even when clients are made on several threads; the
    // metatype lets HttpResult travel in queued calls.
    static const bool done = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        qRegisterMetaType<qlt::HttpResult>();
        return true;
    }();
    (void)done;
}

// Groups libcurl's codes into the client's error kinds; any code not listed is Other.
HttpError mapError(CURLcode code)
{
    switch (code) {
    case CURLE_OK: return HttpError::None;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return HttpError::HostNotFound;
    case CURLE_COULDNT_CONNECT: return HttpError::Refused;
    case CURLE_OPERATION_TIMEDOUT: return HttpError::TimedOut;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR: return HttpError::CutOff;
    case CURLE_ABORTED_BY_CALLBACK: return HttpError::Cancelled;
    case CURLE_TOO_MANY_REDIRECTS:
    case CURLE_UNSUPPORTED_PROTOCOL: return HttpError::NotAllowed;
    case CURLE_URL_MALFORMAT: return HttpError::BadAddress;
    case CURLE_WRITE_ERROR: return HttpError::FileError;
    case CURLE_FILESIZE_EXCEEDED: return HttpError::TooLarge;
    default: return HttpError::Other;
    }
}

using Clock = std::chrono::steady_clock;

} // namespace

// Fixed texts, used when libcurl's own text is not taken at the end of run.
QString httpErrorText(HttpError error)
{
    switch (error) {
    case HttpError::None: return QString();
    case HttpError::HostNotFound: return QStringLiteral("Host not found");
    case HttpError::Refused: return QStringLiteral("Connection refused");
    case HttpError::TimedOut: return QStringLiteral("Connection timed out");
    case HttpError::CutOff: return QStringLiteral("Connection closed before the reply was complete");
    case HttpError::TooLarge: return QStringLiteral("The reply is too large");
    case HttpError::Cancelled: return QStringLiteral("Cancelled");
    case HttpError::NotAllowed: return QStringLiteral("Redirect refused");
    case HttpError::BadAddress: return QStringLiteral("Invalid address");
    case HttpError::FileError: return QStringLiteral("Could not write the received file");
    case HttpError::Other: return QStringLiteral("Network error");
    }
    return QString();
}

struct HttpClient::Worker {
    HttpRequest request;
    QPointer<HttpClient> owner;
    std::atomic<bool> abort{false};
    CURLM *multi = nullptr;
    QFile file;
    HttpResult result;
    // Set by both callbacks; the stall timeout is measured from it.
    Clock::time_point lastData;
    bool inHeaders = true;
    bool writeFailed = false;
    bool tooLarge = false;

    ~Worker()
    {
        if (multi)
            curl_multi_cleanup(multi);
    }

    template <typename F> void post(F &&f)
    {
        // Queued, so f runs on the owner's thread; once the client is destroyed the QPointer is
        // null and nothing is posted.
        if (owner)
            QMetaObject::invokeMethod(owner.data(), std::forward<F>(f), Qt::QueuedConnection);
    }

    // libcurl hands over one header line at a time, CRLF included. "HTTP/1.1 404 Not Found" gives
    // status 404 and reason "Not Found"; "HTTP/2 200" has no second blank and gives an empty
    // reason. Returning less than the full size would make libcurl stop.
    static size_t onHeader(char *data, size_t size, size_t count, void *user)
    {
        auto *w = static_cast<Worker *>(user);
        const QByteArray line(data, qsizetype(size * count));
        w->lastData = Clock::now();
        if (line.startsWith("HTTP/")) {
            // A new reply (after a redirect or a 100 Continue): its headers replace the old ones.
            w->result.headers.clear();
            const QList<QByteArray> parts = line.trimmed().split(' ');
            w->result.status = parts.size() > 1 ? parts[1].toInt() : 0;
            const qsizetype second = line.indexOf(' ', line.indexOf(' ') + 1);
            w->result.reason = second < 0 ? QByteArray() : line.mid(second + 1).trimmed();
            const int status = w->result.status;
            const QByteArray reason = w->result.reason;
            w->post([o = w->owner, status, reason] {
                if (o)
                    emit o->statusLine(status, reason);
            });
        }
        w->result.headers += line;
        return size * count;
    }

    static size_t onData(char *data, size_t size, size_t count, void *user)
    {
        auto *w = static_cast<Worker *>(user);
        const qsizetype n = qsizetype(size * count);
        w->lastData = Clock::now();
        // Checked before writing, so the file never exceeds maxBytes: with 1000 allowed and 900
        // written, a 200-byte chunk is refused. Returning 0 ends the transfer with a write error,
        // and the flag tells run which cause it was.
        if (w->request.maxBytes > 0 && w->result.bodyBytes + n > w->request.maxBytes) {
            w->tooLarge = true;
            return 0;
        }
        if (w->file.write(data, n) != n) {
            w->writeFailed = true;
            return 0;
        }
        w->result.bodyBytes += n;
        const qint64 total = w->result.bodyBytes;
        w->post([o = w->owner, n, total] {
            if (o)
                emit o->dataReceived(n, total);
        });
        return size_t(n);
    }

    void run()
    {
        // The proxy becomes "host:port" in UTF-8, or just "host" when no port is given.
        CURL *easy = curl_easy_init();
        const QByteArray proxy = request.proxy.host.isEmpty()
                                     ? QByteArray()
                                     : (request.proxy.host + (request.proxy.port.isEmpty() ? QString() : u':' + request.proxy.port)).toUtf8();
        const QByteArray proxyUser = request.proxy.username.toUtf8();
        const QByteArray proxyPassword = request.proxy.password.toUtf8();
        curl_easy_setopt(easy, CURLOPT_URL, request.url.constData());
        // Only http and https are allowed, for redirects too; anything else ends as NotAllowed
        // through mapError.
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, long(request.maxRedirects));
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeoutMs));
        if (request.maxBytes > 0) // refuses an announced length at once
            curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.maxBytes));
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Worker::onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Worker::onData);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy, CURLOPT_USERAGENT, request.agent.constData());
        // An empty proxy switches off the *_proxy variables of the environment as well.
        curl_easy_setopt(easy, CURLOPT_PROXY, proxy.constData());
        if (!proxy.isEmpty() && !proxyUser.isEmpty()) {
            curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, proxyUser.constData());
            curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, proxyPassword.constData());
            curl_easy_setopt(easy, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
        }
        curl_slist *headers = nullptr;
        if (!request.accept.isEmpty())
            headers = curl_slist_append(headers, ("Accept: " + request.accept).constData());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

        curl_multi_add_handle(multi, easy);
        const Clock::time_point started = Clock::now();
        lastData = started;
        CURLcode code = CURLE_OK;
        bool done = false;
        bool stalled = false;
        // Each pass drives the transfer and looks for its completion. It then checks abort, the
        // stall timeout (no data for stallTimeoutMs) and the total timeout, and waits at most 50
        // ms in a poll that abort's wakeup cuts short. A transfer that finished wins over an abort
        // seen in the same pass.
        while (!done) {
            int active = 0;
            curl_multi_perform(multi, &active);
            int left = 0;
            while (CURLMsg *msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg == CURLMSG_DONE) {
                    code = msg->data.result;
                    done = true;
                }
            }
            if (done)
                break;
            if (abort.load())
                break;
            const Clock::time_point now = Clock::now();
            if (now - lastData > std::chrono::milliseconds(request.stallTimeoutMs)
                || (request.totalTimeoutMs > 0 && now - started > std::chrono::milliseconds(request.totalTimeoutMs))) {
                stalled = true;
                break;
            }
            curl_multi_poll(multi, nullptr, 0, 50, nullptr);
        }

        // Causes are checked in this order: an abort of an unfinished transfer, a timeout, the
        // size limit, a failed write, then libcurl's own code. A length refused up front by
        // CURLOPT_MAXFILESIZE also comes out as TooLarge.
        if (abort.load() && !done)
            result.error = HttpError::Cancelled;
        else if (stalled)
            result.error = HttpError::TimedOut;
        else if (tooLarge)
            result.error = HttpError::TooLarge;
        else if (writeFailed)
            result.error = HttpError::FileError;
        else
            result.error = mapError(code);
        // libcurl's text is used only when the transfer finished, because an abort or timeout
        // carries no code of its own; TooLarge keeps the client's text.
        if (!result.transportOk())
            result.errorText = done && result.error != HttpError::TooLarge ? QString::fromUtf8(curl_easy_strerror(code))
                                                                        : httpErrorText(result.error);
        char *effective = nullptr;
        if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
            result.effectiveUrl = effective;
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
        file.close();
        // A reply that did not come whole is nothing to read.
        if (!result.transportOk())
            file.remove();
    }
};

HttpClient::HttpClient(QObject *parent) : QObject(parent)
{
    initCurlOnce();
}

HttpClient::~HttpClient()
{
    // Aborts and joins so that the thread, which holds this, cannot outlive the client.
    abort();
    if (m_thread.joinable())
        m_thread.join();
}

bool HttpClient::start(const HttpRequest &request)
{
    // A second request while one is running is refused.
    if (m_running)
        return false;
    // A finished thread is joined before its std::thread is replaced.
    if (m_thread.joinable())
        m_thread.join();
    auto worker = std::make_shared<Worker>();
    worker->request = request;
    worker->owner = this;
    worker->multi = curl_multi_init();
    worker->file.setFileName(request.targetFile);
    m_worker = worker;
    // Marked running before the file is opened, so even a file error reaches the caller through a
    // queued deliver. THttpCli::Get connects, starts and only then enters its loop, which a direct
    // finished would quit before it ran.
    m_running = true;
    if (!worker->file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        HttpResult r;
        r.error = HttpError::FileError;
        r.errorText = worker->file.errorString();
        QMetaObject::invokeMethod(this, [this, r] { deliver(r); }, Qt::QueuedConnection);
        return true;
    }
    // The lambda holds its own share of the worker, so the worker lives until run and the posting
    // are done, even after m_worker is reset.
    m_thread = std::thread([this, worker] {
        worker->run();
        const HttpResult r = worker->result;
        worker->post([this, r] { deliver(r); });
    });
    return true;
}

void HttpClient::abort()
{
    // Does nothing when no request is running; the wakeup ends the worker's 50 ms poll early.
    if (auto w = m_worker) {
        w->abort = true;
        if (w->multi)
            curl_multi_wakeup(w->multi);
    }
}

// Runs on the owner's thread after run has returned, so the join is brief. Running is cleared
// before finished is emitted, so a handler may start the next request.
void HttpClient::deliver(const HttpResult &result)
{
    if (m_thread.joinable())
        m_thread.join();
    m_worker.reset();
    m_running = false;
    emit finished(result);
}

} // namespace qlt
