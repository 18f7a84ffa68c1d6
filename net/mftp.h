#pragma once
// Our FTP client: libcurl on a worker thread of its own. Operations are queued
// and run one at a time; every event reaches the GUI thread through the event
// loop, in the order things happened. Transfers are passive and binary, and
// data connections go only to the server's own address.
#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

// Error codes of FtpError.
enum TMFtpVirhe : int {
    ftpUnknownError = 0,
    ftpNetworkDown = 1,
    ftpTimeout = 7,
    ftpNetworkUnreachable = 9,
    ftpConnectionRefused = 11,
    ftpNoServer = 18,
    ftpAccessDenied = 26,
};

// The code of a failed libcurl operation; osError is the socket's errno.
int ftp_virhekoodi(int curlCode, long osError);

// The URL path of a remote folder: empty and "~/" are the login folder, "~/x"
// and "x" lie below it, "/x" is absolute. Each part is percent-encoded and the
// path ends in "/". Returns a null string for a folder holding control characters.
QString ftp_kansiopolku(const QString &folder);

// A conversation line as it may be shown or logged: the password never is.
QString ftp_peitetty(const QString &line);

class TMFtp : public QObject {
    Q_OBJECT
public:
    explicit TMFtp(QObject *parent = nullptr);
    // Stops a running operation, closes the connection and joins the worker.
    ~TMFtp() override;

    QString Server;
    quint16 Port = 21;
    QString Username;
    QString Password;
    QString InitialDirectory;
    // Milliseconds without a sign of life before an operation fails with ftpTimeout.
    int ConnectTimeout = 30000;
    int ReplyTimeout = 60000;
    // Milliseconds from Login that the whole session (log in, upload) may take,
    // however steadily the server keeps talking; then ftpTimeout.
    int TotalTimeout = 10 * 60 * 1000;

    // Connect, log in and go to the initial folder: LoggedIn or FtpError.
    void Login();
    // Store a local file in the current remote folder under the remote name:
    // FtpNeedInfo(3) when the remote file exists, then FileTransferred and
    // FileStored, or FtpError.
    void Upload(const QString &localFile, const QString &remoteName);
    // Send QUIT and close: FtpQuit.
    void Quit();
    // Stop the running operation and drop queued ones: Aborted.
    void Abort();
    bool Connected() const { return m_connected.load(); }

    // The kind of FtpNeedInfo asking whether an existing file is resumed or overwritten.
    static constexpr int kResumeOrOverwrite = 3;

signals:
    void LoggedIn();
    void DirectoryChanged();
    // The handler sets answer; only "Overwrite" lets the upload go on.
    void FtpNeedInfo(int kind, QString &answer);
    void FileTransferred();
    void FileStored();
    void FtpQuit();
    void Aborted();
    void FtpError(int code, const QString &additional);
    // One line of the conversation with the server (the password masked).
    void Message(const QString &line);

private:
    struct Komento;
    class Tyolainen;
    void lisaa(Komento komento);
    void tiedosto_olemassa(const QString &localFile, const QString &remoteName);

    std::unique_ptr<Tyolainen> m_tyolainen;
    std::atomic<bool> m_connected{false};
};
