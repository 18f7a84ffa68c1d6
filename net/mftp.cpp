/*
 * Runs an FTP upload client. TMFtp lives on the GUI thread: it copies its connection settings into
 * Komento records and queues them to a Tyolainen. The Tyolainen's own thread takes the records one
 * at a time and drives libcurl through a multi handle, so a transfer can be polled for abort and
 * for silence. Upload first probes the remote file: when the file is missing it stores at once,
 * and otherwise it returns to the GUI thread to ask before queueing the store. Abort sets a flag,
 * empties the queue and queues a marker, and the flag holds until that marker is reached.
 */
#include "net/mftp.h"

#include <QFile>
#include <QMetaObject>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <curl/curl.h>

using Kello = std::chrono::steady_clock;

// Maps libcurl failures to FtpError codes. For a failed connect, the socket's errno separates a
// refusal, a network that is down and a timeout; any other errno counts as unreachable.
int ftp_virhekoodi(int curlCode, long osError)
{
    switch (CURLcode(curlCode)) {
    case CURLE_OPERATION_TIMEDOUT:
        return ftpTimeout;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return ftpNetworkUnreachable;
    case CURLE_COULDNT_CONNECT:
        switch (osError) {
        case ECONNREFUSED: return ftpConnectionRefused;
        case ENETDOWN: return ftpNetworkDown;
        case ETIMEDOUT: return ftpTimeout;
        default: return ftpNetworkUnreachable;
        }
    case CURLE_LOGIN_DENIED:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_UPLOAD_FAILED:
    case CURLE_QUOTE_ERROR:
        return ftpAccessDenied;
    default:
        return ftpUnknownError;
    }
}

QString ftp_kansiopolku(const QString &folder)
{
    // Any control character, DEL included, makes the whole folder invalid; the null string
    // returned is what kirjaudu tests with isNull.
    for (QChar c : folder)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return {};
    QString rest = folder;
    QString path = QStringLiteral("/");
    // Examples: "" and "~" give "/", "~/a b/c" gives "/a%20b/c/", and "/srv/x" gives "/%2Fsrv/x/".
    // Empty parts from doubled slashes are skipped.
    if (rest.startsWith(QStringLiteral("~/")))
        rest = rest.mid(2);
    else if (rest == u'~')
        rest.clear();
    else if (rest.startsWith(u'/'))
        path = QStringLiteral("/%2F"); // absolute: curl starts from the root
    for (const QString &part : rest.split(u'/', Qt::SkipEmptyParts))
        path += QString::fromLatin1(QUrl::toPercentEncoding(part)) + u'/';
    return path;
}

QString ftp_peitetty(const QString &line)
{
    // Matches "PASS" in any case when a space or the end of the line follows it, so "pass secret"
    // is masked while "PASSIVE" is not.
    if (line.startsWith(QStringLiteral("PASS"), Qt::CaseInsensitive) && (line.size() == 4 || line[4] == u' '))
        return QStringLiteral("PASS ****");
    return line;
}

// ---------------------------------------------------------------- the worker

struct TMFtp::Komento {
    // Login, Koko (probe the remote file before storing), Talleta (store) and Quit are operations;
    // Keskeytetty is the marker an abort queues, and Lopeta ends the worker loop.
    enum Tyyppi { Login, Koko, Talleta, Quit, Keskeytetty, Lopeta };
    Komento(Tyyppi t = Lopeta) : tyyppi(t) {}
    Tyyppi tyyppi;
    // TMFtp::lisaa fills these settings into every command, but only Login reads them; later
    // commands use what the worker kept from the login.
    QString server;
    quint16 port = 21;
    QString username;
    QString password;
    QString kansio;
    int connectTimeout = 30000;
    int replyTimeout = 60000;
    int totalTimeout = 10 * 60 * 1000;
    QString local;
    QString remote;
};

class TMFtp::Tyolainen {
public:
    // m_thread is declared last, so it starts only after every other member is initialised, and
    // aja never sees a half-built object.
    explicit Tyolainen(TMFtp *ftp) : m_ftp(ftp), m_thread([this] { aja(); }) {}
    ~Tyolainen()
    {
        {
            std::lock_guard lock(m_mutex);
            // Lopeta goes behind anything still queued, so those commands run first; aja returns
            // on Lopeta, and the join waits for that.
            m_jono.push_back({Komento::Lopeta});
        }
        m_cv.notify_one();
        m_thread.join();
        // Frees handles left open when the loop ended without a Quit; the worker thread has
        // stopped, so nothing else uses them.
        sulje_yhteys();
    }

    void lisaa(Komento k)
    {
        {
            std::lock_guard lock(m_mutex);
            m_jono.push_back(std::move(k));
        }
        m_cv.notify_one();
    }

    // Stops the running operation and drops the queued ones; the marker that
    // follows reports it.
    void keskeyta()
    {
        {
            std::lock_guard lock(m_mutex);
            m_keskeytys = true;
            // Lopeta entries are kept so that a pending shutdown still ends the loop; every other
            // queued operation is dropped.
            std::erase_if(m_jono, [](const Komento &k) { return k.tyyppi != Komento::Lopeta; });
            m_jono.push_back({Komento::Keskeytetty});
        }
        m_cv.notify_one();
        // curl_multi_wakeup ends a waiting curl_multi_poll, so siirra sees the flag at once; the
        // lock keeps m_multi from being freed or replaced during the call.
        std::lock_guard lock(m_multiMutex);
        if (m_multi)
            curl_multi_wakeup(m_multi);
    }

private:
    // Runs f on the GUI thread, after everything posted before it.
    template <typename F>
    void postita(F f)
    {
        // Queued calls posted from this one thread run on m_ftp's thread in the order they were
        // posted.
        QMetaObject::invokeMethod(m_ftp, std::move(f), Qt::QueuedConnection);
    }
    void viesti(const QString &line)
    {
        // Masking happens on the worker thread, so the password line is never passed on unmasked.
        const QString shown = ftp_peitetty(line);
        postita([ftp = m_ftp, shown] { emit ftp->Message(shown); });
    }
    void virhe(int code, const QString &text)
    {
        postita([ftp = m_ftp, code, text] { emit ftp->FtpError(code, text); });
    }

    void aja()
    {
        for (;;) {
            Komento k;
            {
                std::unique_lock lock(m_mutex);
                // The lock is released before the command runs, so lisaa and keskeyta never wait
                // for a transfer to finish.
                m_cv.wait(lock, [this] { return !m_jono.empty(); });
                k = std::move(m_jono.front());
                m_jono.pop_front();
            }
            switch (k.tyyppi) {
            case Komento::Lopeta:
                return;
            case Komento::Keskeytetty: {
                {
                    std::lock_guard lock(m_mutex);
                    // The flag is cleared only when the marker is reached: each operation dequeued
                    // before it returns early, and commands queued after the abort run normally.
                    m_keskeytys = false;
                }
                postita([ftp = m_ftp] { emit ftp->Aborted(); });
                break;
            }
            case Komento::Login: kirjaudu(k); break;
            case Komento::Koko: koko(k); break;
            case Komento::Talleta: talleta(k); break;
            case Komento::Quit: lopeta(); break;
            }
        }
    }

    bool keskeytetty()
    {
        std::lock_guard lock(m_mutex);
        return m_keskeytys;
    }

    static int debug_cb(CURL *, curl_infotype type, char *data, size_t size, void *self)
    {
        auto *t = static_cast<Tyolainen *>(self);
        // Any debug output, data traffic included, counts as a sign of life for the silence check
        // in siirra.
        t->m_viimeksi = Kello::now();
        if (type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT)
            return 0;
        const QString text = QString::fromLatin1(data, qsizetype(size));
        for (QString line : text.split(u'\n', Qt::SkipEmptyParts)) {
            line = line.trimmed();
            if (line.isEmpty())
                continue;
            if (type == CURLINFO_HEADER_IN) {
                // The first incoming header line switches siirra from the connect timeout to the
                // reply timeout; m_vastaus keeps the latest line for error texts.
                t->m_vastattu = true;
                t->m_vastaus = line;
            }
            t->viesti(line);
        }
        return 0;
    }

    static int edistys_cb(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow)
    {
        auto *t = static_cast<Tyolainen *>(self);
        // Only a change in the uploaded byte count resets the silence timer, so repeated calls
        // with no progress do not keep the transfer alive.
        if (ulnow != t->m_lahetetty) {
            t->m_lahetetty = ulnow;
            t->m_viimeksi = Kello::now();
        }
        return 0;
    }

    static size_t lue_cb(char *buffer, size_t size, size_t n, void *file)
    {
        // Returns the number of items read; 0 at end of file ends the upload.
        return std::fread(buffer, size, n, static_cast<std::FILE *>(file));
    }

    // The handles live from the first login to the quit; the connection stays
    // in the multi handle's pool between operations.
    void avaa_kahvat()
    {
        if (m_easy)
            return;
        std::lock_guard lock(m_multiMutex);
        m_multi = curl_multi_init();
        m_easy = curl_easy_init();
    }
    void sulje_yhteys()
    {
        std::lock_guard lock(m_multiMutex);
        if (m_easy)
            curl_easy_cleanup(m_easy);
        if (m_multi)
            curl_multi_cleanup(m_multi); // closes the pooled connection, sending QUIT
        m_easy = nullptr;
        m_multi = nullptr;
    }

    // When keskeytetty or aikakatkaisu is set, the transfer was stopped from outside and code
    // keeps its default; otherwise code is libcurl's result.
    struct Tulos {
        CURLcode code = CURLE_OK;
        bool keskeytetty = false;
        bool aikakatkaisu = false;
    };

    // One transfer on the multi handle, watched for abort and silence.
    Tulos siirra()
    {
        Tulos r;
        // Resets the per-transfer state: the silence timer, the answered flag, the byte count and
        // the error buffer that libcurl fills on failure.
        m_viimeksi = Kello::now();
        m_vastattu = false;
        m_lahetetty = 0;
        m_virheteksti[0] = '\0';
        curl_multi_add_handle(m_multi, m_easy);
        int running = 1;
        for (;;) {
            curl_multi_perform(m_multi, &running);
            if (!running)
                break;
            if (keskeytetty()) {
                r.keskeytetty = true;
                break;
            }
            // During a fresh login with no reply yet, the connect timeout applies; after a reply,
            // or once logged in, the reply timeout applies. With the defaults, a server that is
            // silent after connecting fails the login after 30 s.
            const int raja = m_vastattu || m_kirjautunut ? m_replyTimeout : m_connectTimeout;
            const auto nyt = Kello::now();
            // The session deadline is checked as well, so a server that keeps talking still fails
            // once the total time since login has passed.
            if (nyt - m_viimeksi > std::chrono::milliseconds(raja) || nyt > m_takaraja) {
                r.aikakatkaisu = true;
                break;
            }
            // Waits up to 20 ms for socket activity or for a wake-up from keskeyta.
            curl_multi_poll(m_multi, nullptr, 0, 20, nullptr);
        }
        // Only a transfer that libcurl ended itself has a completion message to read.
        if (!r.keskeytetty && !r.aikakatkaisu) {
            int left = 0;
            while (CURLMsg *msg = curl_multi_info_read(m_multi, &left))
                if (msg->msg == CURLMSG_DONE && msg->easy_handle == m_easy)
                    r.code = msg->data.result;
        }
        curl_multi_remove_handle(m_multi, m_easy);
        return r;
    }

    // Reports a failed transfer and says whether the connection is gone.
    void raportoi(const Tulos &r)
    {
        if (r.keskeytetty)
            return; // the abort marker reports it
        if (r.aikakatkaisu) {
            // The timeout text is chosen in order: session deadline passed, no line ever received,
            // or else the server's last reply line.
            virhe(ftpTimeout, Kello::now() > m_takaraja ? QStringLiteral("The server took too long")
                              : m_vastaus.isEmpty()     ? QStringLiteral("No answer from the server")
                                                        : m_vastaus);
            return;
        }
        long oserr = 0;
        curl_easy_getinfo(m_easy, CURLINFO_OS_ERRNO, &oserr);
        QString text = QString::fromLocal8Bit(m_virheteksti);
        if (text.isEmpty())
            text = QString::fromLatin1(curl_easy_strerror(r.code));
        // A last reply starting with 4 or 5 is an FTP error reply, and it is shown instead of
        // libcurl's text.
        if (!m_vastaus.isEmpty() && (m_vastaus.startsWith(u'4') || m_vastaus.startsWith(u'5')))
            text = m_vastaus;
        virhe(ftp_virhekoodi(r.code, oserr), text);
    }

    void perusasetukset(const QString &url)
    {
        // The reset clears options such as NOBODY or UPLOAD from the previous operation, while the
        // pooled connection stays in the multi handle.
        curl_easy_reset(m_easy);
        const QByteArray u = url.toUtf8();
        curl_easy_setopt(m_easy, CURLOPT_URL, u.constData());
        curl_easy_setopt(m_easy, CURLOPT_PROTOCOLS_STR, "ftp");
        curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(m_easy, CURLOPT_USERNAME, m_user.constData());
        curl_easy_setopt(m_easy, CURLOPT_PASSWORD, m_pass.constData());
        curl_easy_setopt(m_easy, CURLOPT_ERRORBUFFER, m_virheteksti);
        // VERBOSE is needed for debug_cb to be called, and debug_cb is how conversation lines
        // reach Message.
        curl_easy_setopt(m_easy, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(m_easy, CURLOPT_DEBUGFUNCTION, debug_cb);
        curl_easy_setopt(m_easy, CURLOPT_DEBUGDATA, this);
        // Progress callbacks run only with NOPROGRESS off; edistys_cb feeds the silence timer
        // during an upload.
        curl_easy_setopt(m_easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(m_easy, CURLOPT_XFERINFOFUNCTION, edistys_cb);
        curl_easy_setopt(m_easy, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(m_easy, CURLOPT_CONNECTTIMEOUT_MS, long(m_connectTimeout));
        // libcurl takes this timeout in whole seconds, rounded up here: 60000 ms gives 60, and
        // 1500 ms gives 2.
        curl_easy_setopt(m_easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, long((m_replyTimeout + 999) / 1000));
        curl_easy_setopt(m_easy, CURLOPT_PROXY, ""); // no proxy from the environment
        curl_easy_setopt(m_easy, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_NONE));
        curl_easy_setopt(m_easy, CURLOPT_TRANSFERTEXT, 0L);
        // A passive reply naming another host is not followed: its port is
        // taken on the control connection's host.
        curl_easy_setopt(m_easy, CURLOPT_FTP_SKIP_PASV_IP, 1L);
    }

    void kirjaudu(const Komento &k)
    {
        if (keskeytetty())
            return;
        if (k.server.trimmed().isEmpty()) {
            virhe(ftpNoServer, QStringLiteral("No server address"));
            return;
        }
        const QString kansio = ftp_kansiopolku(k.kansio);
        const QString host = k.server.trimmed();
        // These characters would change the URL's meaning inside the host part; codes below 0x21
        // are refused too, which excludes spaces and control characters.
        static const QString kielletyt = QStringLiteral("/@?#%\\ ");
        if (kansio.isNull() || std::any_of(host.begin(), host.end(), [](QChar c) {
                return c.unicode() < 0x21 || kielletyt.contains(c);
            })) {
            virhe(kansio.isNull() ? ftpUnknownError : ftpNetworkUnreachable,
                  kansio.isNull() ? QStringLiteral("The remote folder holds control characters")
                                  : QStringLiteral("Invalid server address"));
            return;
        }
        // Any earlier session is dropped first, so a second Login starts over with new handles and
        // settings.
        sulje_yhteys();
        avaa_kahvat();
        m_user = k.username.toUtf8();
        m_pass = k.password.toUtf8();
        m_connectTimeout = k.connectTimeout;
        m_replyTimeout = k.replyTimeout;
        // The session deadline counts from this moment; the login and every upload after it share
        // it.
        m_takaraja = Kello::now() + std::chrono::milliseconds(k.totalTimeout);
        m_kirjautunut = false;
        m_vastaus.clear();
        const QString hostUrl = host.contains(u':') && !host.startsWith(u'[') ? u'[' + host + u']' : host;
        m_juuri = QStringLiteral("ftp://") + hostUrl + u':' + QString::number(k.port) + kansio;
        perusasetukset(m_juuri);
        // NOBODY on the folder URL makes libcurl connect, log in and enter the folder without
        // transferring anything.
        curl_easy_setopt(m_easy, CURLOPT_NOBODY, 1L);
        const Tulos r = siirra();
        if (r.keskeytetty || r.aikakatkaisu || r.code != CURLE_OK) {
            raportoi(r);
            // A failed login leaves no handles, so yhdistetty refuses uploads until a later Login
            // succeeds.
            sulje_yhteys();
            return;
        }
        m_kirjautunut = true;
        m_ftp->m_connected = true;
        // DirectoryChanged comes before LoggedIn, and only when a folder other than the login
        // folder was entered.
        const bool kansioon = kansio != QStringLiteral("/");
        postita([ftp = m_ftp, kansioon] {
            if (kansioon)
                emit ftp->DirectoryChanged();
            emit ftp->LoggedIn();
        });
    }

    QString tiedoston_url(const QString &remote) const
    {
        return m_juuri + QString::fromLatin1(QUrl::toPercentEncoding(remote));
    }

    bool yhdistetty()
    {
        // Both conditions are needed: katkaise and lopeta clear m_kirjautunut, and a failed login
        // leaves no easy handle.
        if (m_kirjautunut && m_easy)
            return true;
        virhe(ftpUnknownError, QStringLiteral("Not connected"));
        return false;
    }

    void koko(const Komento &k)
    {
        if (keskeytetty() || !yhdistetty())
            return;
        perusasetukset(tiedoston_url(k.remote));
        // NOBODY on the file URL checks the remote file without downloading it; the outcome
        // decides whether the user must be asked before overwriting.
        curl_easy_setopt(m_easy, CURLOPT_NOBODY, 1L);
        const Tulos r = siirra();
        // A missing file leaves nothing to overwrite, so the store runs right away with the same
        // command.
        if (!r.keskeytetty && !r.aikakatkaisu &&
            (r.code == CURLE_REMOTE_FILE_NOT_FOUND || r.code == CURLE_FTP_COULDNT_RETR_FILE)) {
            talleta(k);
            return;
        }
        if (r.keskeytetty || r.aikakatkaisu || r.code != CURLE_OK) {
            raportoi(r);
            katkaise();
            return;
        }
        // The file exists, so the question is asked on the GUI thread, which queues the store only
        // when the answer is "Overwrite".
        postita([ftp = m_ftp, local = k.local, remote = k.remote] { ftp->tiedosto_olemassa(local, remote); });
    }

    void talleta(const Komento &k)
    {
        if (keskeytetty() || !yhdistetty())
            return;
        // A file that cannot be opened is reported without touching the connection.
        std::FILE *file = std::fopen(QFile::encodeName(k.local).constData(), "rb");
        if (!file) {
            virhe(ftpUnknownError, QStringLiteral("Cannot open file \"%1\"").arg(k.local));
            return;
        }
        std::fseek(file, 0, SEEK_END);
        // The size measured here is announced to libcurl for the upload; the file is then rewound
        // so lue_cb reads from the start.
        const long size = std::ftell(file);
        std::fseek(file, 0, SEEK_SET);
        perusasetukset(tiedoston_url(k.remote));
        curl_easy_setopt(m_easy, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(m_easy, CURLOPT_READFUNCTION, lue_cb);
        curl_easy_setopt(m_easy, CURLOPT_READDATA, file);
        curl_easy_setopt(m_easy, CURLOPT_INFILESIZE_LARGE, curl_off_t(size));
        const Tulos r = siirra();
        std::fclose(file);
        if (r.keskeytetty || r.aikakatkaisu || r.code != CURLE_OK) {
            raportoi(r);
            // A failure, an abort or a timeout drops the connection and the logged-in state, so a
            // new Login is needed.
            katkaise();
            return;
        }
        postita([ftp = m_ftp] {
            emit ftp->FileTransferred();
            emit ftp->FileStored();
        });
    }

    // A failed or stopped transfer leaves libcurl without a usable control
    // connection, so there is nothing left to quit.
    void katkaise()
    {
        sulje_yhteys();
        m_kirjautunut = false;
        m_ftp->m_connected = false;
    }

    void lopeta()
    {
        // This only logs the QUIT; the command itself goes out when sulje_yhteys frees the multi
        // handle.
        if (m_kirjautunut)
            viesti(QStringLiteral("QUIT"));
        sulje_yhteys();
        m_kirjautunut = false;
        m_ftp->m_connected = false;
        // FtpQuit is posted even when no session was open.
        postita([ftp = m_ftp] { emit ftp->FtpQuit(); });
    }

    TMFtp *m_ftp;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<Komento> m_jono;
    bool m_keskeytys = false;
    std::mutex m_multiMutex; // guards the multi handle against a wake-up while it is replaced
    CURLM *m_multi = nullptr;
    CURL *m_easy = nullptr;
    QByteArray m_user;
    QByteArray m_pass;
    QString m_juuri;
    int m_connectTimeout = 30000;
    int m_replyTimeout = 60000;
    Kello::time_point m_takaraja = Kello::time_point::max(); // of the session, from its login
    bool m_kirjautunut = false;
    // Time of the last sign of life in the running transfer; both callbacks update it.
    Kello::time_point m_viimeksi;
    bool m_vastattu = false;
    QString m_vastaus; // the server's last reply line
    curl_off_t m_lahetetty = 0;
    char m_virheteksti[CURL_ERROR_SIZE] = {};
    std::thread m_thread; // last: started when everything else exists
};

// ---------------------------------------------------------------- the client

TMFtp::TMFtp(QObject *parent) : QObject(parent), m_tyolainen(std::make_unique<Tyolainen>(this)) {}

// The abort empties the queue before Quit is added, so Quit is the only operation left to run.
// Resetting the worker then queues Lopeta and joins the thread.
TMFtp::~TMFtp()
{
    m_tyolainen->keskeyta();
    m_tyolainen->lisaa({Komento::Quit});
    m_tyolainen.reset();
}

// Each command carries a snapshot of the public settings taken when it is queued.
void TMFtp::lisaa(Komento komento)
{
    komento.server = Server;
    komento.port = Port;
    komento.username = Username;
    komento.password = Password;
    komento.kansio = InitialDirectory;
    komento.connectTimeout = ConnectTimeout;
    komento.replyTimeout = ReplyTimeout;
    komento.totalTimeout = TotalTimeout;
    m_tyolainen->lisaa(std::move(komento));
}

void TMFtp::Login()
{
    lisaa({Komento::Login});
}

void TMFtp::Upload(const QString &localFile, const QString &remoteName)
{
    Komento k{Komento::Koko};
    k.local = localFile;
    k.remote = remoteName;
    lisaa(std::move(k));
}

void TMFtp::tiedosto_olemassa(const QString &localFile, const QString &remoteName)
{
    QString answer;
    // The answer is read as soon as emit returns, so only a handler that runs directly within the
    // emit can set it.
    emit FtpNeedInfo(kResumeOrOverwrite, answer);
    // Any other answer, an empty one included, ends the upload with an error.
    if (answer != QStringLiteral("Overwrite")) {
        emit FtpError(ftpUnknownError, QStringLiteral("The remote file exists"));
        return;
    }
    Komento k{Komento::Talleta};
    k.local = localFile;
    k.remote = remoteName;
    lisaa(std::move(k));
}

void TMFtp::Quit()
{
    lisaa({Komento::Quit});
}

void TMFtp::Abort()
{
    // Takes effect on the worker thread; Aborted follows once the marker is reached.
    m_tyolainen->keskeyta();
}
