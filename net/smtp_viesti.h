#pragma once
// An e-mail as the program sends it: the fields the mail commands fill, the
// check of its addresses, and the MIME text that goes out. Pure functions;
// nothing here touches the network.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

struct TSmtpLiite {
    QString nimi;      // file name shown to the receiver
    QByteArray tiedot; // the file's bytes
};

struct TSmtpViesti {
    QString Host;   // SMTP server: host, host:port or [v6]:port
    QString UserID; // login name; when set it is given as the EHLO argument
    QString Body;
    QString ReplyTo;
    QString FromAddress;
    QString FromName;
    QString Subject;
    QString ToAddress;
    QString LocalProgram; // sent as X-Mailer
    QDateTime Date;
    QList<TSmtpLiite> Attachments;
};

struct TSmtpPalvelin {
    QString host; // without brackets
    int port = 25;
    // "smtp://host:port" (an IPv6 host in brackets).
    QString url() const;
};

// The server of a setting "host", "host:port", "[v6]" or "[v6]:port"; a bare
// IPv6 address is taken whole with the default port. Nothing for an empty or
// malformed value.
std::optional<TSmtpPalvelin> smtp_palvelin_osoite(const QString &asetus);

// The first value of the message that must not reach the server: an empty
// address, or an address, login name or server holding CR, LF, "<", ">" or
// another control character, or a server that is no host. Nothing when all
// are fine.
std::optional<QString> virheellinen_osoite(const TSmtpViesti &viesti);

// The whole message with CRLF line ends: headers with RFC 2047 words where
// a text is not plain ASCII, the body as quoted-printable text in ISO-8859-1
// (UTF-8 when a character does not fit), attachments in base64 with their
// names in RFC 2231 form. boundary separates the parts when there are
// attachments; it must not occur in the encoded parts (nothing that starts
// with "=_" does).
QByteArray rakenna_mime(const TSmtpViesti &viesti, const QByteArray &boundary = "=_qlt_part_boundary");

// Quoted-printable lines of at most 76 characters; a line break of the text
// (CRLF) stays a hard break, and a line starting with "." is encoded so that
// no line of the body is a lone dot.
QByteArray quoted_printable(const QByteArray &teksti);
