#pragma once
// A local FTP server for a test (tests/fixtures/ftp_server.py on 127.0.0.1,
// port 0), stopped when the object goes.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <arpa/inet.h>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <stdexcept>

namespace qlt::test {

struct FtpPalvelimenAsetukset {
    QString user = QStringLiteral("quill");
    QString password = QStringLiteral("pw-Zq81!x");
    QStringList readonly; // folders below the home where the user may not write
    bool silent = false;  // accept connections and never answer
    double drip = 0;      // seconds of continuation lines before every reply after the login
    QString pasvHost;     // the host every PASV reply names instead of the server's
};

class FtpPalvelin {
public:
    using Asetukset = FtpPalvelimenAsetukset;

    explicit FtpPalvelin(const Asetukset &a = Asetukset()) : m_asetukset(a)
    {
        QStringList args{QStringLiteral(QLT_FIXTURE_DIR "/ftp_server.py"), QStringLiteral("--root"), m_dir.path(),
                         QStringLiteral("--log"), lokitiedosto()};
        if (a.silent)
            args << QStringLiteral("--silent");
        else
            args << QStringLiteral("--user") << a.user << QStringLiteral("--password") << a.password;
        for (const QString &ro : a.readonly)
            args << QStringLiteral("--readonly") << ro;
        if (a.drip > 0)
            args << QStringLiteral("--drip") << QString::number(a.drip);
        if (!a.pasvHost.isEmpty())
            args << QStringLiteral("--pasv-host") << a.pasvHost;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("/usr/bin/python3"), args);
        QElapsedTimer t;
        t.start();
        QByteArray out;
        while (!out.contains('\n') && t.elapsed() < 60000) {
            m_process.waitForReadyRead(200);
            out += m_process.readAllStandardOutput();
        }
        if (!out.startsWith("PORT "))
            throw std::runtime_error("the FTP server did not start: " + out.toStdString());
        port = out.mid(5).trimmed().toInt();
    }
    ~FtpPalvelin()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    // The user's home folder on the server's disk.
    QString koti() const { return m_dir.path() + u'/' + m_asetukset.user; }
    QString lokitiedosto() const { return m_dir.path() + QStringLiteral("/commands.log"); }
    // The commands the server received, in order.
    QStringList komennot() const
    {
        QFile f(lokitiedosto());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    const Asetukset &asetukset() const { return m_asetukset; }

    int port = 0;

private:
    Asetukset m_asetukset;
    QTemporaryDir m_dir;
    QProcess m_process;
};

// A port on 127.0.0.1 where nothing listens.
inline int suljettu_portti()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

} // namespace qlt::test
