/*
 * Starts a Python SMTP fixture as a child process and learns its port from the first line the
 * script prints. messages() and connections() reread the JSON and log files the script writes into
 * a temporary folder, so each call sees what has arrived so far. The process is killed when the
 * object is destroyed, and the folder then goes with it.
 */
#pragma once
// Runs tests/fixtures/smtp_server.py on 127.0.0.1 with a free port for one
// test and reads back the messages it took, decoded by Python's email package.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qlt::test {

// One message as the script reported it; a field stays empty or false when its JSON key is absent.
struct ReceivedMail {
    QString ehlo;
    QString mailFrom;
    QStringList rcptTos;
    QByteArray raw;
    // Header name and value pairs in the order given, duplicates kept.
    QList<QPair<QString, QString>> headers;
    // Display name and address of each address of From, To and Reply-To.
    QMap<QString, QList<QPair<QString, QString>>> addresses;
    bool dateOk = false;
    QString charset;
    QString body; // line breaks as "\n"
    struct Attachment {
        QString filename;
        QByteArray data;
    };
    QList<Attachment> attachments;
    QStringList defects;

    // Returns the first header whose name matches regardless of case, or a null QString when there
    // is none.
    QString header(const QString &name) const
    {
        for (const auto &[k, v] : headers)
            if (k.compare(name, Qt::CaseInsensitive) == 0)
                return v;
        return QString();
    }
};

class SmtpTestServer {
public:
    // options: "--mail-code", "530", "--auth-required", "--silent" ...
    explicit SmtpTestServer(const QStringList &options = {})
    {
        m_process.setProgram(QStringLiteral("/usr/bin/python3"));
        m_process.setArguments(QStringList{QStringLiteral(QLT_FIXTURE_DIR "/smtp_server.py"), QStringLiteral("--out"),
                                           m_dir.path()}
                               + options);
        // The script's stderr goes to the test output, while stdout stays readable for the port
        // line.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        // Allows 30 s to start and 60 s for the first output; on failure the port stays 0 and the
        // test is marked failed but goes on.
        if (!m_process.waitForStarted(30000) || !m_process.waitForReadyRead(60000)) {
            ADD_FAILURE() << "test SMTP server did not start";
            return;
        }
        const QByteArray line = m_process.readLine().trimmed();
        // A first line "PORT 2525" gives 2525; any other line gives 0, which EXPECT_GT reports
        // together with that line.
        m_port = line.startsWith("PORT ") ? line.mid(5).toInt() : 0;
        EXPECT_GT(m_port, 0) << line.constData();
    }
    ~SmtpTestServer()
    {
        // The process is killed with up to 3 s to exit, before the members, the folder among them,
        // are destroyed.
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    // Not copyable, since the object owns a process and a folder.
    SmtpTestServer(const SmtpTestServer &) = delete;
    SmtpTestServer &operator=(const SmtpTestServer &) = delete;

    int port() const { return m_port; }
    // The value of the SMTP server setting that reaches this server.
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

    QList<ReceivedMail> messages() const
    {
        QList<ReceivedMail> out;
        QDir dir(m_dir.path());
        // Unreadable files are skipped; malformed JSON gives an empty object and so a ReceivedMail
        // with empty fields.
        for (const QString &name : dir.entryList({QStringLiteral("message-*.json")}, QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(name));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
            ReceivedMail m;
            m.ehlo = o.value("ehlo").toString();
            m.mailFrom = o.value("mail_from").toString();
            for (const QJsonValue &r : o.value("rcpt_tos").toArray())
                m.rcptTos << r.toString();
            // The exact bytes received travel as base64 in the JSON and are decoded back here.
            m.raw = QByteArray::fromBase64(o.value("raw_b64").toString().toLatin1());
            for (const QJsonValue &h : o.value("headers").toArray())
                m.headers.append({h.toArray().at(0).toString(), h.toArray().at(1).toString()});
            const QJsonObject osoitteet = o.value("addresses").toObject();
            // Each key, such as From, maps to an array of [display name, address] pairs.
            for (auto it = osoitteet.begin(); it != osoitteet.end(); ++it)
                for (const QJsonValue &a : it.value().toArray())
                    m.addresses[it.key()].append({a.toArray().at(0).toString(), a.toArray().at(1).toString()});
            m.dateOk = o.value("date_ok").toBool();
            m.charset = o.value("charset").toString();
            // CRLF becomes "\n" so that tests can compare with plain string literals.
            m.body = o.value("body").toString().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            for (const QJsonValue &a : o.value("attachments").toArray())
                m.attachments.append({a.toObject().value("filename").toString(),
                                      QByteArray::fromBase64(a.toObject().value("data_b64").toString().toLatin1())});
            for (const QJsonValue &d : o.value("defects").toArray())
                m.defects << d.toString();
            out << m;
        }
        return out;
    }

    // Connections the server accepted so far.
    int connections() const
    {
        QFile f(QDir(m_dir.path()).filePath(QStringLiteral("connections.log")));
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        // One line per accepted connection, counted by newlines; a missing log counts as 0.
        return int(f.readAll().count('\n'));
    }

private:
    // Declared before m_process, so it exists when the constructor passes its path to the script.
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

} // namespace qlt::test
