#pragma once
// THttpCli: the synchronous HTTP component of the look-up windows. Get() waits
// in a local event loop for the worker of qlt::HttpClient, so the window
// keeps painting and its Abort button stays live while a page downloads.
#include "net/http_client.h"

#include <QObject>
#include <QString>
#include <functional>
#include <stdexcept>

// The reply came with a status outside 2xx. Its body is in the file all the same.
class EHttpException : public std::runtime_error {
public:
    EHttpException(int status, const QByteArray &reason)
        : std::runtime_error("HTTP " + std::to_string(status)), StatusCode(status), ReasonPhrase(reason) {}
    int StatusCode;
    QByteArray ReasonPhrase;
};

// No reply: the host was not found, refused, timed out, cut off, the request
// was aborted, or another request was still running.
class EHttpTransport : public std::runtime_error {
public:
    EHttpTransport(qlt::HttpError error, const QString &text)
        : std::runtime_error(text.toStdString()), virhe(error), teksti(text) {}
    qlt::HttpError virhe;
    QString teksti;
    bool peruttu() const { return virhe == qlt::HttpError::Cancelled; }
};

class THttpCli : public QObject {
    Q_OBJECT
public:
    explicit THttpCli(QObject *owner = nullptr);

    QByteArray URL;
    QByteArray Accept;
    QByteArray Agent;
    QString Proxy;
    QString ProxyPort;
    QString ProxyUsername;
    QString ProxyPassword;
    // The file that receives the document; created anew by Get.
    QString RcvdFile;
    // Called on the owner's thread for every received chunk.
    std::function<void(THttpCli &)> OnDocData;

    int connectTimeoutMs = oletus_yhteysaika;
    int stallTimeoutMs = oletus_hiljaisuus;
    // Bounds of one Get: 0 means none. A reply over maxBytes, or a Get that
    // lasts longer than totalTimeoutMs, throws EHttpTransport and leaves no file.
    qint64 maxBytes = 0;
    int totalTimeoutMs = 0;
    // Defaults of new components; tests shorten them.
    static inline int oletus_yhteysaika = 20000;
    static inline int oletus_hiljaisuus = 30000;

    // Results of the last Get.
    int StatusCode = 0;
    QByteArray ReasonPhrase;
    qint64 RcvdCount = 0;
    QByteArray RcvdHeader;

    bool kaynnissa() const { return m_client.running(); }

    // Downloads URL into RcvdFile. Returns on a 2xx reply; throws EHttpException
    // for any other status and EHttpTransport when no reply came (or when a
    // request is already running, or Abort was called).
    void Get();
    void Abort();

private:
    qlt::HttpClient m_client;
};
