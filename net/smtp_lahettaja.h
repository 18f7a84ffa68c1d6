#pragma once
// Sends one e-mail with libcurl on a worker thread and reports the outcome to
// the thread that owns the sender (the GUI thread).
#include "net/smtp_viesti.h"

#include <QObject>
#include <QStringList>
#include <atomic>
#include <thread>

enum class TSmtpTulos {
    Lahetetty,            // the server took the message
    Epaonnistui,          // any failure: connection, refusal, time-out
    TunnistusEpaonnistui, // the server asked for a login (530) or refused it (535)
};

// Time limits of every mail transfer; tests shorten them.
struct TSmtpAikarajat {
    int yhteys_ms = 30'000;
    int kaikki_ms = 120'000;
};
TSmtpAikarajat &smtp_aikarajat();

// What the worker needs, all of it copied: it shares nothing with the GUI thread.
struct TSmtpTyo {
    QByteArray url;  // smtp://host:port[/ehlo-name]
    QByteArray mail_from;
    QList<QByteArray> rcpt;
    QByteArray viesti;
    int yhteys_ms = 0;
    int kaikki_ms = 0;
};

// The transfer of a checked message (virheellinen_osoite found nothing).
TSmtpTyo smtp_tyo(const TSmtpViesti &viesti);

// Runs a transfer on the calling thread; tiedot gets the details for the log.
TSmtpTulos suorita_smtp(const TSmtpTyo &tyo, QString &tiedot);

class TSmtpLahettaja : public QObject {
    Q_OBJECT
public:
    explicit TSmtpLahettaja(QObject *parent = nullptr);
    // Waits for a transfer still running.
    ~TSmtpLahettaja() override;

    // Starts sending a checked message; valmis follows on this object's
    // thread. One message at a time.
    void laheta(const TSmtpViesti &viesti);
    bool kaynnissa() const { return m_kaynnissa; }

signals:
    void valmis(TSmtpTulos tulos, const QString &tiedot);

private:
    std::thread m_saie;
    bool m_kaynnissa = false;
};
