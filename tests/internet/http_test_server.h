/*
 * Starts the Python fixture HTTP server with a routes file and a request log, both in a temporary
 * folder. The constructor reads the server's first output line, "PORT n", to learn its port. Each
 * route change rewrites the whole routes file from m_routes. requests parses the JSON-lines log
 * that the server writes. whenRequested polls that log until a request appears. The destructor
 * kills the process.
 */
#pragma once
// Runs tests/fixtures/http_server.py on 127.0.0.1 with a free port for one
// test, writes its routes and reads back the requests it logged.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

namespace qlt::test {

struct LoggedRequest {
    QString line;
    QList<QPair<QString, QString>> headers;
    // Header names are compared case-insensitively. The first match wins, and a missing header
    // gives an empty QString.
    QString header(const QString &name) const
    {
        for (const auto &[k, v] : headers)
            if (k.compare(name, Qt::CaseInsensitive) == 0)
                return v;
        return QString();
    }
};

class HttpTestServer {
public:
    HttpTestServer()
    {
        // An empty routes.json is written before the start, so the file named in the arguments
        // exists at launch.
        setRoutes(QJsonObject());
        m_process.setProgram(QStringLiteral("/usr/bin/python3"));
        m_process.setArguments({QStringLiteral(QLT_FIXTURE_DIR "/http_server.py"), QStringLiteral("--routes"),
                                path(QStringLiteral("routes.json")), QStringLiteral("--log"),
                                path(QStringLiteral("log.jsonl"))});
        m_process.start();
        // ADD_FAILURE is non-fatal, so the object still exists with m_port left at 0.
        if (!m_process.waitForStarted(30000) || !m_process.waitForReadyRead(60000)) {
            ADD_FAILURE() << "test HTTP server did not start";
            return;
        }
        const QByteArray line = m_process.readLine().trimmed();
        // For "PORT 8123", mid(5) gives "8123" and m_port becomes 8123. Any other line gives 0,
        // which EXPECT_GT reports together with the line.
        m_port = line.startsWith("PORT ") ? line.mid(5).toInt() : 0;
        EXPECT_GT(m_port, 0) << line.constData();
    }
    ~HttpTestServer()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
    }

    int port() const { return m_port; }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    QByteArray url(const QString &target) const { return ("http://" + host() + target).toUtf8(); }
    // A file below the folder the routes' "file" entries are read from.
    QString path(const QString &name) const { return m_dir.filePath(name); }
    void writeFile(const QString &name, const QByteArray &bytes) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    void setRoutes(const QJsonObject &routes)
    {
        // The JSON is written completely to routes.tmp before it is renamed. QFile::rename does
        // not replace an existing file, so the old routes.json is removed first.
        const QString tmp = path(QStringLiteral("routes.tmp"));
        {
            QFile f(tmp);
            // On failure ASSERT_TRUE leaves setRoutes, and the previous routes.json stays in
            // place.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QJsonDocument(routes).toJson());
        }
        QFile::remove(path(QStringLiteral("routes.json")));
        QFile::rename(tmp, path(QStringLiteral("routes.json")));
    }
    // One route more: the answer spec for a target.
    void route(const QString &target, const QJsonObject &spec)
    {
        // A second spec for the same target replaces the first, and the full set is written out
        // again.
        m_routes[target] = spec;
        setRoutes(m_routes);
    }

    QList<LoggedRequest> requests() const
    {
        QList<LoggedRequest> out;
        QFile f(m_dir.filePath(QStringLiteral("log.jsonl")));
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n')) {
            if (line.trimmed().isEmpty())
                continue;
            // Each non-blank line is one object with "line" and "headers", where headers is an
            // array of [name, value] pairs. A line that does not parse yields an empty line and no
            // headers.
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            LoggedRequest r;
            r.line = o.value(QStringLiteral("line")).toString();
            for (const QJsonValue &h : o.value(QStringLiteral("headers")).toArray())
                r.headers.append({h.toArray().at(0).toString(), h.toArray().at(1).toString()});
            out << r;
        }
        return out;
    }
    QStringList requestLines() const
    {
        QStringList out;
        for (const LoggedRequest &r : requests())
            out << r.line;
        return out;
    }
    // After the log is removed, requests returns an empty list until the server logs again.
    void clearLog() const { QFile::remove(m_dir.filePath(QStringLiteral("log.jsonl"))); }

    // Runs act once, in context's event loop, as soon as the server has
    // logged a request, however long a loaded machine takes to send it. The
    // timer stays active until then.
    std::unique_ptr<QTimer> whenRequested(QObject *context, std::function<void()> act) const
    {
        auto timer = std::make_unique<QTimer>();
        timer->setInterval(20);
        QTimer *t = timer.get();
        // The slot runs in context's event loop and captures this, so the server must outlive the
        // timer. Stopping before act keeps act to one run, and destroying the returned timer ends
        // the polling.
        QObject::connect(t, &QTimer::timeout, context, [this, t, act = std::move(act)] {
            if (requestLines().isEmpty())
                return;
            t->stop();
            act();
        });
        timer->start();
        return timer;
    }

    // A port on 127.0.0.1 where nothing listens.
    static int deadPort()
    {
        // Binding to port 0 lets the system pick a free port, which getsockname reads back.
        // Closing the socket leaves nothing listening there.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(fd, reinterpret_cast<sockaddr *>(&a), len);
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
        ::close(fd);
        return ntohs(a.sin_port);
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QJsonObject m_routes;
    int m_port = 0;
};

} // namespace qlt::test
