/*
 * Sends one mail message over SMTP with libcurl on a background thread and reports the outcome to
 * the sender object's thread. smtp_tyo turns a message into a self-contained job holding the URL,
 * envelope addresses, MIME text and time limits. suorita_smtp runs that job as one blocking
 * libcurl transfer, and TSmtpLahettaja::laheta starts a thread for it and emits valmis through a
 * queued call. The time limits are shared across the process through smtp_aikarajat and are read
 * as each job is built.
 */
#include "net/smtp_lahettaja.h"

#include <QMetaObject>
#include <QUrl>
#include <curl/curl.h>
#include <cstring>
#include <memory>
#include <mutex>

TSmtpAikarajat &smtp_aikarajat()
{
    // There is one instance for the process; changes made through the returned reference apply to
    // jobs built afterwards.
    static TSmtpAikarajat rajat;
    return rajat;
}

namespace {

void alusta_curl()
{
    // Once, before any worker runs: the global set-up is not thread-safe.
    static std::once_flag kerran;
    std::call_once(kerran, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TLukija {
    const QByteArray *tiedot;
    qsizetype kohta = 0;
};

size_t lue(char *puskuri, size_t koko, size_t maara, void *kayttaja)
{
    auto *l = static_cast<TLukija *>(kayttaja);
    // Copies as much of the remaining bytes as fits in the buffer; at the end n is 0, which ends
    // the upload.
    const qsizetype n = std::min<qsizetype>(qsizetype(koko * maara), l->tiedot->size() - l->kohta);
    std::memcpy(puskuri, l->tiedot->constData() + l->kohta, size_t(n));
    l->kohta += n;
    return size_t(n);
}

struct TCurlVapautus {
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
};
struct TListaVapautus {
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};

} // namespace

TSmtpTyo smtp_tyo(const TSmtpViesti &viesti)
{
    TSmtpTyo tyo;
    const std::optional<TSmtpPalvelin> palvelin = smtp_palvelin_osoite(viesti.Host);
    QString url = palvelin ? palvelin->url() : QString();
    // libcurl gives the URL's path as the EHLO argument.
    if (!viesti.UserID.isEmpty())
        url += u'/' + QString::fromLatin1(QUrl::toPercentEncoding(viesti.UserID));
    tyo.url = url.toUtf8();
    // Addresses are trimmed and put in angle brackets for MAIL FROM and RCPT TO: " a@b " becomes
    // "<a@b>".
    tyo.mail_from = '<' + viesti.FromAddress.trimmed().toUtf8() + '>';
    tyo.rcpt << '<' + viesti.ToAddress.trimmed().toUtf8() + '>';
    tyo.viesti = rakenna_mime(viesti);
    tyo.yhteys_ms = smtp_aikarajat().yhteys_ms;
    tyo.kaikki_ms = smtp_aikarajat().kaikki_ms;
    return tyo;
}

TSmtpTulos suorita_smtp(const TSmtpTyo &tyo, QString &tiedot)
{
    alusta_curl();
    std::unique_ptr<CURL, TCurlVapautus> curl(curl_easy_init());
    if (!curl) {
        tiedot = QStringLiteral("SMTP: libcurl could not start");
        return TSmtpTulos::Epaonnistui;
    }
    std::unique_ptr<curl_slist, TListaVapautus> vastaanottajat;
    for (const QByteArray &r : tyo.rcpt)
        vastaanottajat.reset(curl_slist_append(vastaanottajat.release(), r.constData()));
    TLukija lukija{&tyo.viesti};
    char virhe[CURL_ERROR_SIZE] = {};

    CURL *c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, tyo.url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp");
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, tyo.mail_from.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, vastaanottajat.get());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, lue);
    curl_easy_setopt(c, CURLOPT_READDATA, &lukija);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(tyo.viesti.size()));
    // STARTTLS when the server offers it, with the certificate checked.
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // The environment's proxies are not for mail.
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(tyo.yhteys_ms));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(tyo.kaikki_ms));
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, virhe);

    const CURLcode tulos = curl_easy_perform(c);
    long koodi = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &koodi);
    if (tulos == CURLE_OK) {
        tiedot = QStringLiteral("SMTP: sent (%1)").arg(koodi);
        return TSmtpTulos::Lahetetty;
    }
    tiedot = QStringLiteral("SMTP: %1 (%2), server reply %3")
                 .arg(QString::fromUtf8(virhe[0] ? virhe : curl_easy_strerror(tulos)))
                 .arg(int(tulos))
                 .arg(koodi);
    // The server replies 530 and 535 are reported as an authentication failure, apart from other
    // failures.
    return koodi == 530 || koodi == 535 ? TSmtpTulos::TunnistusEpaonnistui : TSmtpTulos::Epaonnistui;
}

TSmtpLahettaja::TSmtpLahettaja(QObject *parent) : QObject(parent) {}

TSmtpLahettaja::~TSmtpLahettaja()
{
    if (m_saie.joinable())
        m_saie.join();
}

void TSmtpLahettaja::laheta(const TSmtpViesti &viesti)
{
    // Waits for a previous send to end before starting another, so this call can block.
    if (m_saie.joinable())
        m_saie.join();
    alusta_curl();
    m_kaynnissa = true;
    // The job is built on the calling thread and moved into the lambda, so the worker uses only
    // its own copy.
    m_saie = std::thread([this, tyo = smtp_tyo(viesti)] {
        // Shared so the text outlives this thread and stays owned by the queued call.
        auto tiedot = std::make_shared<QString>();
        const TSmtpTulos tulos = suorita_smtp(tyo, *tiedot);
        // Queued to this object's thread; dropped when the object is gone
        // (its destructor waits for this thread, so "this" is still valid here).
        QMetaObject::invokeMethod(
            this,
            [this, tulos, tiedot] {
                // The worker posts this call as its last act, so the join returns quickly and
                // leaves m_saie free for the next send.
                m_saie.join();
                m_kaynnissa = false;
                emit valmis(tulos, *tiedot);
            },
            Qt::QueuedConnection);
    });
}
