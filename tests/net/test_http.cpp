// The HTTP layer against the local test server: bodies whatever the status,
// redirects within http(s) only, proxies, timeouts, cut-off replies and abort.
#include "net/http_cli.h"
#include "support/resource_limits.h"
#include "tests/internet/http_test_server.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using qlt::HttpError;
using qlt::test::HttpTestServer;

namespace {

QJsonObject answer(std::initializer_list<QPair<QString, QJsonValue>> fields)
{
    QJsonObject o;
    for (const auto &[k, v] : fields)
        o[k] = v;
    return o;
}

struct HttpFixture : ::testing::Test {
    HttpTestServer server;
    QTemporaryDir dir;
    THttpCli cli;

    HttpFixture()
    {
        cli.RcvdFile = dir.filePath(QStringLiteral("out.bin"));
        cli.Accept = "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*";
        cli.Agent = "Mozilla/3.0 (compatible)";
        cli.connectTimeoutMs = 2000;
        cli.stallTimeoutMs = 2000;
    }
    QByteArray received() const
    {
        QFile f(cli.RcvdFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
    }
    // Runs Get and returns the transport error it raised (None when it did not).
    HttpError getError()
    {
        try {
            cli.Get();
        } catch (const EHttpTransport &e) {
            return e.virhe;
        } catch (const EHttpException &) {
        }
        return HttpError::None;
    }
};

TEST_F(HttpFixture, StoresTheBodyWithStatusHeadersAndProgress)
{
    const QByteArray body(70000, 'x');
    server.route(QStringLiteral("/page"), answer({{"body", QString::fromLatin1(body)}, {"headers", QJsonObject{{"X-Test", "yes"}}}}));
    cli.URL = server.url(QStringLiteral("/page"));
    int events = 0;
    qint64 last = 0;
    cli.OnDocData = [&](THttpCli &c) { ++events, last = c.RcvdCount; };
    cli.Get();
    EXPECT_EQ(cli.StatusCode, 200);
    EXPECT_EQ(cli.ReasonPhrase, "OK");
    EXPECT_TRUE(cli.RcvdHeader.startsWith("HTTP/1.")) << cli.RcvdHeader.constData();
    EXPECT_TRUE(cli.RcvdHeader.contains("X-Test: yes"));
    EXPECT_EQ(received(), body);
    EXPECT_GE(events, 1);
    EXPECT_EQ(last, body.size());
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].line, QStringLiteral("GET /page HTTP/1.1"));
    EXPECT_EQ(requests[0].header(QStringLiteral("User-Agent")), QStringLiteral("Mozilla/3.0 (compatible)"));
    EXPECT_EQ(requests[0].header(QStringLiteral("Accept")), QStringLiteral("image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*"));
}

TEST_F(HttpFixture, AnErrorStatusRaisesWithItsReasonAndKeepsTheBody)
{
    server.route(QStringLiteral("/gone"), answer({{"status", 404}, {"reason", "Not Found Here"}, {"body", "<html>gone</html>"}}));
    cli.URL = server.url(QStringLiteral("/gone"));
    try {
        cli.Get();
        FAIL() << "no exception";
    } catch (const EHttpException &e) {
        EXPECT_EQ(e.StatusCode, 404);
        EXPECT_EQ(e.ReasonPhrase, "Not Found Here");
    }
    EXPECT_EQ(received(), "<html>gone</html>");
}

TEST_F(HttpFixture, RedirectsAreFollowedOnlyToHttpAndAtMostTenTimes)
{
    // /r<n> redirects n more times before the page.
    for (int n = 1; n <= 11; ++n)
        server.route(QStringLiteral("/r%1").arg(n), answer({{"redirect", QString::fromUtf8(server.url(QStringLiteral("/r%1").arg(n - 1)))}}));
    server.route(QStringLiteral("/r0"), answer({{"body", "landed"}}));
    server.route(QStringLiteral("/tofile"), answer({{"redirect", "file:///etc/passwd"}}));
    server.route(QStringLiteral("/toftp"), answer({{"redirect", QStringLiteral("ftp://127.0.0.1:%1/x").arg(server.port())}, {"status", 301}}));

    const struct {
        const char *target;
        HttpError error;
    } cases[] = {
        {"/r10", HttpError::None},
        {"/r11", HttpError::NotAllowed},
        {"/tofile", HttpError::NotAllowed},
        {"/toftp", HttpError::NotAllowed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target);
        cli.URL = server.url(QString::fromLatin1(c.target));
        EXPECT_EQ(getError(), c.error);
    }
    cli.URL = server.url(QStringLiteral("/r3"));
    cli.Get();
    EXPECT_EQ(received(), "landed");
    // The refused targets were never asked for.
    for (const QString &line : server.requestLines())
        EXPECT_FALSE(line.contains(QStringLiteral("passwd"))) << line.toStdString();
}

TEST_F(HttpFixture, ProxyGetsTheAbsoluteAddressAndCredentials)
{
    server.route(QStringLiteral("http://movies.example.invalid/Title?0000001"), answer({{"body", "via proxy"}}));
    cli.URL = "http://movies.example.invalid/Title?0000001";
    cli.Proxy = QStringLiteral("127.0.0.1");
    cli.ProxyPort = QString::number(server.port());
    cli.ProxyUsername = QStringLiteral("olli");
    cli.ProxyPassword = QStringLiteral("salasana");
    cli.Get();
    EXPECT_EQ(received(), "via proxy");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].line, QStringLiteral("GET http://movies.example.invalid/Title?0000001 HTTP/1.1"));
    EXPECT_EQ(requests[0].header(QStringLiteral("Proxy-Authorization")),
              QStringLiteral("Basic ") + QString::fromLatin1(QByteArray("olli:salasana").toBase64()));
}

TEST_F(HttpFixture, EnvironmentProxiesAreIgnoredWhenNoProxyIsSet)
{
    const QByteArray dead = "http://127.0.0.1:" + QByteArray::number(HttpTestServer::deadPort());
    for (const char *name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
        qputenv(name, dead);
    server.route(QStringLiteral("/direct"), answer({{"body", "direct"}}));
    cli.URL = server.url(QStringLiteral("/direct"));
    const HttpError error = getError();
    for (const char *name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(name);
    EXPECT_EQ(error, HttpError::None);
    EXPECT_EQ(received(), "direct");
}

TEST_F(HttpFixture, TransportFailuresAreTyped)
{
    server.route(QStringLiteral("/stall"), answer({{"body", "0123456789"}, {"stall", 20}}));
    server.route(QStringLiteral("/short"), answer({{"body", "0123456789"}, {"short", 3}}));
    server.route(QStringLiteral("/drop"), answer({{"drop", true}}));
    cli.stallTimeoutMs = 400;
    const struct {
        QByteArray url;
        HttpError error;
    } cases[] = {
        {server.url(QStringLiteral("/stall")), HttpError::TimedOut},
        {server.url(QStringLiteral("/short")), HttpError::CutOff},
        {server.url(QStringLiteral("/drop")), HttpError::CutOff},
        {"http://127.0.0.1:" + QByteArray::number(HttpTestServer::deadPort()) + "/", HttpError::Refused},
        {"file:///etc/hostname", HttpError::NotAllowed},
    };
    // The server's stall outlasts the client's limit: a Get that missed the
    // limit would end with the whole body instead of TimedOut.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url.constData());
        cli.URL = c.url;
        const qint64 cpu = qlt::test::processCpuMs();
        EXPECT_EQ(getError(), c.error);
        EXPECT_LT(qlt::test::processCpuMs() - cpu, 1000) << "ms of CPU";
    }
}

// Servers that never stop, trickle, or lie about their length: every Get ends
// within its bounds and leaves no file behind.
TEST_F(HttpFixture, HostileRepliesEndWithinTheirBoundsAndLeaveNoFile)
{
    server.route(QStringLiteral("/endless"), answer({{"endless", true}, {"limit", 20}}));
    server.route(QStringLiteral("/huge"), answer({{"body", "small"}, {"length", "10000000000"}}));
    server.route(QStringLiteral("/big"), answer({{"body", QString(300000, u'b')}}));
    server.route(QStringLiteral("/drip"), answer({{"drip", 0.05}, {"limit", 20}}));
    server.route(QStringLiteral("/garbage"), answer({{"raw_hex", QString::fromLatin1(QByteArray(5000, '\x7f').toHex())}}));
    server.route(QStringLiteral("/longheader"),
                 answer({{"raw_hex", QString::fromLatin1(("HTTP/1.1 200 OK\r\nX-Long: " + QByteArray(2000000, 'h')).toHex())}}));
    server.route(QStringLiteral("/ok"), answer({{"body", QString(200000, u'k')}}));
    cli.maxBytes = 256 * 1024;
    cli.totalTimeoutMs = 1500;
    // The error tells which bound ended a Get (one that waited for the total
    // timeout reports TimedOut): the hostile answers stop by themselves only
    // after 20 seconds, which a Get past its bounds would wait for and end
    // with another error. The CPU time catches a Get that spins meanwhile.
    const struct {
        const char *target;
        HttpError error;
    } cases[] = {
        {"/endless", HttpError::TooLarge},
        {"/huge", HttpError::TooLarge},
        {"/big", HttpError::TooLarge},
        {"/drip", HttpError::TimedOut},
        {"/garbage", HttpError::NotAllowed}, // no status line: an HTTP/0.9 reply, refused
        {"/longheader", HttpError::Other},
        {"/ok", HttpError::None},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target);
        QFile::remove(cli.RcvdFile);
        cli.URL = server.url(QString::fromLatin1(c.target));
        const qint64 cpu = qlt::test::processCpuMs();
        EXPECT_EQ(getError(), c.error);
        EXPECT_LT(qlt::test::processCpuMs() - cpu, 2000) << "ms of CPU";
        EXPECT_LE(cli.RcvdCount, cli.maxBytes);
        EXPECT_EQ(QFile::exists(cli.RcvdFile), c.error == HttpError::None);
    }
}

TEST_F(HttpFixture, AbortEndsAStalledRequestAtOnceAndASecondGetIsRefused)
{
    server.route(QStringLiteral("/stall"), answer({{"body", "0123456789"}, {"stall", 20}}));
    cli.URL = server.url(QStringLiteral("/stall"));
    cli.stallTimeoutMs = 20000;
    HttpError second = HttpError::None;
    QTimer::singleShot(300, [&] {
        second = getError(); // re-entered while the first runs
        cli.Abort();
    });
    EXPECT_EQ(getError(), HttpError::Cancelled);
    // The server sends the second half of the body only after its stall:
    // a Get that ran on until then would have it.
    EXPECT_LT(cli.RcvdCount, 10);
    EXPECT_EQ(second, HttpError::Other);
    EXPECT_FALSE(cli.kaynnissa());
}

} // namespace
