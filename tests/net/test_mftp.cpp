// The FTP client's own rules, and its events straight from a local server.
#include "tests/internet/ftp_palvelin.h"

#include "net/mftp.h"

#include <QTemporaryDir>
#include <QThread>
#include <curl/curl.h>
#include <cerrno>
#include <gtest/gtest.h>

using qlt::test::FtpPalvelin;

// For CURLE_COULDNT_CONNECT the OS errno decides the code: ECONNREFUSED gives ftpConnectionRefused
// and ETIMEDOUT gives ftpTimeout. For every other curl result the errno is 0 and the curl code
// alone decides, so an unresolved host counts as unreachable and a failed upload as access denied.
TEST(MFtpRules, FailuresMapToTheWindowsErrorCodes)
{
    struct Case {
        CURLcode code;
        long os;
        int expected;
    };
    const Case cases[] = {
        {CURLE_OPERATION_TIMEDOUT, 0, ftpTimeout},
        {CURLE_COULDNT_CONNECT, ECONNREFUSED, ftpConnectionRefused},
        {CURLE_COULDNT_CONNECT, ENETUNREACH, ftpNetworkUnreachable},
        {CURLE_COULDNT_CONNECT, EHOSTUNREACH, ftpNetworkUnreachable},
        {CURLE_COULDNT_CONNECT, ENETDOWN, ftpNetworkDown},
        {CURLE_COULDNT_CONNECT, ETIMEDOUT, ftpTimeout},
        {CURLE_COULDNT_RESOLVE_HOST, 0, ftpNetworkUnreachable},
        {CURLE_LOGIN_DENIED, 0, ftpAccessDenied},
        {CURLE_REMOTE_ACCESS_DENIED, 0, ftpAccessDenied},
        {CURLE_UPLOAD_FAILED, 0, ftpAccessDenied},
        {CURLE_WEIRD_SERVER_REPLY, 0, ftpUnknownError},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ftp_virhekoodi(c.code, c.os), c.expected) << c.code << " " << c.os;
}

TEST(MFtpRules, RemoteFoldersBecomeUrlPaths)
{
    // Empty and home-relative folders ("", "~", "~/") all become the root "/". Relative folders
    // get a leading and trailing slash. An absolute one keeps its first slash as %2F, the form
    // curl's FTP URLs use for a path from the root. Blanks, '#', '?' and non-ASCII are
    // percent-encoded, "ä" as its UTF-8 bytes %C3%A4.
    const std::pair<QString, QString> cases[] = {
        {"", "/"},
        {"~/", "/"},
        {"~", "/"},
        {"~/www", "/www/"},
        {"www/lists/", "/www/lists/"},
        {"/var/www", "/%2Fvar/www/"},
        {"my pages/ä#?", "/my%20pages/%C3%A4%23%3F/"},
    };
    for (const auto &[folder, path] : cases)
        EXPECT_EQ(ftp_kansiopolku(folder), path) << folder.toStdString();
    // A refused folder gets a null QString, not an empty one. A line break inside it would end the
    // FTP command early and begin another.
    EXPECT_TRUE(ftp_kansiopolku("www\r\nDELE x").isNull());
    EXPECT_TRUE(ftp_kansiopolku(QString("a") + QChar(0) + "b").isNull());
}

TEST(MFtpRules, PasswordLinesAreMasked)
{
    // The PASS command is matched in either case but always written back as "PASS ****", even when
    // it has no argument. PASV shares its first three letters and stays as it is, as do server
    // replies.
    EXPECT_EQ(ftp_peitetty("PASS hunter2"), "PASS ****");
    EXPECT_EQ(ftp_peitetty("pass hunter2"), "PASS ****");
    EXPECT_EQ(ftp_peitetty("PASS"), "PASS ****");
    EXPECT_EQ(ftp_peitetty("PASV"), "PASV");
    EXPECT_EQ(ftp_peitetty("230 Login successful."), "230 Login successful.");
}

// Events come in the order things happened, and Abort with nothing running
// still reports, so that a caller's Abort-then-Quit always ends.
TEST(MFtpClient, EventsArriveInOrderOnTheGuiThread)
{
    // The server's settings give the login, koti() gives its home folder and komennot() gives the
    // commands it received.
    FtpPalvelin server;
    QTemporaryDir dir;
    const QString local = dir.path() + "/list.html";
    {
        QFile f(local);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html></html>\r\n");
    }
    TMFtp ftp;
    ftp.Server = "127.0.0.1";
    ftp.Port = quint16(server.port);
    ftp.Username = server.asetukset().user;
    ftp.Password = server.asetukset().password;
    // By the folder rule "~/" becomes "/", so the upload lands in the server's home folder, where
    // the test reads it back.
    ftp.InitialDirectory = "~/";
    QStringList events;
    const Qt::HANDLE gui = QThread::currentThreadId();
    bool offThread = false;
    // Each event is recorded, and any event that arrives on a thread other than the test's own
    // sets offThread.
    auto note = [&](const QString &e) {
        offThread |= QThread::currentThreadId() != gui;
        events << e;
    };
    // The handlers chain the session: login starts the upload, and storing it calls Abort with
    // nothing running, then Quit. The blank in "a b.html" must reach the stored file's name
    // unchanged.
    QObject::connect(&ftp, &TMFtp::LoggedIn, [&] {
        note("LoggedIn");
        ftp.Upload(local, "a b.html");
    });
    QObject::connect(&ftp, &TMFtp::FileTransferred, [&] { note("FileTransferred"); });
    QObject::connect(&ftp, &TMFtp::FileStored, [&] {
        note("FileStored");
        ftp.Abort();
        ftp.Quit();
    });
    QObject::connect(&ftp, &TMFtp::Aborted, [&] { note("Aborted"); });
    QObject::connect(&ftp, &TMFtp::FtpQuit, [&] { note("FtpQuit"); });
    QObject::connect(&ftp, &TMFtp::FtpError, [&](int code, const QString &text) {
        note(QString("FtpError %1 %2").arg(code).arg(text));
    });
    ftp.Login();
    // The wait ends at FtpQuit or at the first error. A failing run therefore stops early, and the
    // order check below shows which event came instead.
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.contains("FtpQuit") || !events.filter("FtpError").isEmpty(); }, 10000));
    // Aborted is expected even though the transfer had already finished.
    EXPECT_EQ(events, (QStringList{"LoggedIn", "FileTransferred", "FileStored", "Aborted", "FtpQuit"}));
    EXPECT_FALSE(offThread);
    EXPECT_FALSE(ftp.Connected());
    QFile stored(server.koti() + "/a b.html");
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), QByteArray("<html></html>\r\n"));
    // The session ends with QUIT sent to the server, not with a dropped connection.
    EXPECT_EQ(server.komennot().last(), "QUIT");
}
