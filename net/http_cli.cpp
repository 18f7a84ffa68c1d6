/*
 * Copies its public fields into a qlt::HttpRequest, starts it and waits in a nested event loop
 * until finished arrives. It then copies the results back and throws on failure; meanwhile
 * dataReceived keeps RcvdCount current and calls OnDocData.
 */
#include "net/http_cli.h"

#include <QEventLoop>

THttpCli::THttpCli(QObject *owner) : QObject(owner)
{
    connect(&m_client, &qlt::HttpClient::dataReceived, this, [this](qint64, qint64 total) {
        RcvdCount = total;
        if (OnDocData)
            OnDocData(*this);
    });
}

void THttpCli::Get()
{
    // Checked before the results are reset, so a refused Get leaves the last results in place.
    if (m_client.running())
        throw EHttpTransport(qlt::HttpError::Other, QStringLiteral("A request is already running"));
    qlt::HttpRequest request;
    request.url = URL;
    request.targetFile = RcvdFile;
    request.accept = Accept;
    request.agent = Agent;
    request.proxy = {Proxy, ProxyPort, ProxyUsername, ProxyPassword};
    request.connectTimeoutMs = connectTimeoutMs;
    request.stallTimeoutMs = stallTimeoutMs;
    request.totalTimeoutMs = totalTimeoutMs;
    request.maxBytes = maxBytes;
    StatusCode = 0;
    ReasonPhrase.clear();
    RcvdCount = 0;
    RcvdHeader.clear();

    qlt::HttpResult result;
    QEventLoop loop;
    const auto done = connect(&m_client, &qlt::HttpClient::finished, &loop, [&](const qlt::HttpResult &r) {
        result = r;
        loop.quit();
    });
    m_client.start(request);
    loop.exec();
    // Disconnected after the wait so that a later request's finished never reaches this destroyed
    // loop.
    disconnect(done);

    StatusCode = result.status;
    ReasonPhrase = result.reason;
    RcvdCount = result.bodyBytes;
    RcvdHeader = result.headers;
    if (!result.transportOk())
        throw EHttpTransport(result.error, result.errorText);
    if (!result.success())
        throw EHttpException(result.status, result.reason);
}

void THttpCli::Abort()
{
    m_client.abort();
}
