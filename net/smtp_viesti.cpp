/*
 * Builds the outgoing mail text and checks the values that go into it. Header texts pass through
 * otsaketeksti, or nimi and osoite, and the body through crlf, koodaa and quoted_printable.
 * Attachments go through base64_riveina and tiedostonimi, and rakenna_mime joins all of it into
 * one CRLF text. smtp_palvelin_osoite parses the server setting, and virheellinen_osoite runs it
 * together with kelvoton over the addresses, login name and server. No state is shared: every
 * function works only on its arguments.
 */
#include "net/smtp_viesti.h"

#include <QRegularExpression>

namespace {

// Longest line of base64 and quoted-printable output; quoted_printable keeps one column of it free
// for the soft break's "=".
constexpr int kRivinPituus = 76;

// True when every UTF-16 unit is at most 0xFF, so the text can go out as ISO-8859-1; an empty text
// passes.
bool sopii_latin1(const QString &teksti)
{
    for (QChar c : teksti)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

// Printable ASCII only (0x20..0x7E); a tab or line break fails, so such header texts get encoded
// words.
bool tavallinen_ascii(const QString &teksti)
{
    for (QChar c : teksti)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

// C0 and C1 controls, DEL, Unicode format characters (Cf) and the Unicode line and paragraph
// separators; any one of them rejects a value through kelvoton.
bool ohjausmerkki(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F || (c.unicode() >= 0x80 && c.unicode() < 0xA0)
        || c.category() == QChar::Other_Format || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// True for a value that must not go into a header or an SMTP command: any character ohjausmerkki
// names, or an angle bracket that would open or close an address.
bool kelvoton(const QString &arvo)
{
    for (QChar c : arvo)
        if (ohjausmerkki(c) || c == u'<' || c == u'>')
            return true;
    return false;
}

bool ipv6(const QString &host)
{
    static const QRegularExpression muoto(QStringLiteral("^[0-9A-Fa-f:.]+$"));
    return host.count(u':') >= 2 && muoto.match(host).hasMatch();
}

// Line breaks of any kind become CRLF.
QString crlf(const QString &teksti)
{
    // CRLF becomes LF first so that it is not doubled; then lone CRs become LF and every LF
    // becomes CRLF. Example: "a\r\nb\rc\nd" becomes "a\r\nb\r\nc\r\nd".
    QString t = teksti;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    t.replace(u'\n', QStringLiteral("\r\n"));
    return t;
}

const char *merkisto(const QString &teksti)
{
    // ISO-8859-1 when every character fits, else UTF-8; koodaa decides by the same test, so the
    // label always matches the bytes.
    return sopii_latin1(teksti) ? "ISO-8859-1" : "UTF-8";
}

QByteArray koodaa(const QString &teksti)
{
    return sopii_latin1(teksti) ? teksti.toLatin1() : teksti.toUtf8();
}

// RFC 2047 encoded words of at most 75 characters (or one word of any
// length), folded onto lines of their own; whole characters stay in one word.
QByteArray sanoiksi(const QString &teksti, bool yksi_sana = false)
{
    // Worked sizes: "=?ISO-8859-1?B?" is 15 characters, so tilaa is (75-15-2)/4*3 = 42 bytes,
    // whose 56 base64 characters make a 73-character word. For "=?UTF-8?B?" tilaa is 45 bytes and
    // the word is 72 characters. In one-word mode tilaa is four bytes per UTF-16 unit plus four,
    // which is more than the encoded text can use, so the text is never split.
    const QByteArray alku = QByteArray("=?") + merkisto(teksti) + "?B?";
    const int tilaa = yksi_sana ? int(teksti.size()) * 4 + 4 : (75 - int(alku.size()) - 2) / 4 * 3;
    QList<QByteArray> sanat;
    QByteArray pala;
    for (qsizetype i = 0; i < teksti.size();) {
        // A surrogate pair is taken as one character, so its UTF-8 bytes never split across two
        // words.
        const qsizetype n = teksti.at(i).isHighSurrogate() && i + 1 < teksti.size() ? 2 : 1;
        const QByteArray merkki = sopii_latin1(teksti) ? teksti.mid(i, n).toLatin1() : teksti.mid(i, n).toUtf8();
        // A word is closed only when it already holds something, so a character larger than tilaa
        // still gets a word of its own.
        if (!pala.isEmpty() && pala.size() + merkki.size() > tilaa) {
            sanat << alku + pala.toBase64() + "?=";
            pala.clear();
        }
        pala += merkki;
        i += n;
    }
    // An empty text still gives one empty encoded word.
    if (!pala.isEmpty() || sanat.isEmpty())
        sanat << alku + pala.toBase64() + "?=";
    // CRLF plus a blank folds the header, continuing it on the next line.
    return sanat.join("\r\n ");
}

// An unstructured header value (Subject, X-Mailer).
QByteArray otsaketeksti(const QString &teksti)
{
    // Up to 900 plain ASCII characters go as they are; longer or non-ASCII text is encoded, which
    // also folds it into short lines.
    if (tavallinen_ascii(teksti) && teksti.size() <= 900)
        return teksti.toLatin1();
    return sanoiksi(teksti);
}

// A display name before an address. An encoded name stays one word: common
// readers put a blank between the encoded words of a name.
QByteArray nimi(const QString &teksti)
{
    if (!tavallinen_ascii(teksti) || teksti.size() > 900)
        return sanoiksi(teksti, true);
    // Names of only letters, digits, blanks and atom symbols need no quotes. Others are quoted
    // with backslash and quote escaped, so Smith, John becomes "Smith, John".
    static const QRegularExpression atomi(QStringLiteral("^[A-Za-z0-9!#$%&'*+/=?^_`{|}~ -]*$"));
    if (atomi.match(teksti).hasMatch())
        return teksti.toLatin1();
    QByteArray lainattu = teksti.toLatin1();
    lainattu.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + lainattu + '"';
}

QByteArray osoite(const QString &nimiteksti, const QString &osoiteteksti)
{
    // The address is trimmed and put in angle brackets; brackets and control characters inside it
    // are rejected earlier by virheellinen_osoite.
    const QByteArray o = '<' + osoiteteksti.trimmed().toUtf8() + '>';
    if (nimiteksti.trimmed().isEmpty())
        return o;
    return nimi(nimiteksti) + ' ' + o;
}

// Base64 in lines of 76 characters, without a line break after the last.
QByteArray base64_riveina(const QByteArray &tiedot)
{
    // Every 76-character slice after the first is preceded by CRLF. Example: 100 bytes give 136
    // base64 characters, written as lines of 76 and 60.
    const QByteArray b = tiedot.toBase64();
    QByteArray out;
    out.reserve(b.size() + b.size() / kRivinPituus * 2 + 2);
    for (qsizetype i = 0; i < b.size(); i += kRivinPituus) {
        if (i > 0)
            out += "\r\n";
        out += b.mid(i, kRivinPituus);
    }
    return out;
}

// RFC 2231: filename*=UTF-8''name with every other byte as %XX.
QByteArray tiedostonimi(const QString &nimiteksti)
{
    // Unreserved bytes stay and every other UTF-8 byte becomes %XX in upper case, so "ä b.txt"
    // becomes filename*=UTF-8''%C3%A4%20b.txt.
    QByteArray out = "filename*=UTF-8''";
    for (const char c : nimiteksti.toUtf8()) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || QByteArray("!#$&+-.^_`|~").contains(c))
            out += c;
        else
            out += '%' + QByteArray::number(u, 16).toUpper().rightJustified(2, '0');
    }
    return out;
}

QByteArray tekstiosa(const QString &body)
{
    // Line breaks become CRLF before encoding so that quoted_printable keeps them as hard breaks.
    const QString teksti = crlf(body);
    return QByteArray("Content-Type: text/plain; charset=") + merkisto(teksti)
        + "\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n" + quoted_printable(koodaa(teksti));
}

} // namespace

QString TSmtpPalvelin::url() const
{
    const QString h = host.contains(u':') ? u'[' + host + u']' : host;
    return QStringLiteral("smtp://") + h + u':' + QString::number(port);
}

std::optional<TSmtpPalvelin> smtp_palvelin_osoite(const QString &asetus)
{
    // Tested before trimming, so a CR, LF or other control character anywhere, even at either end,
    // rejects the setting.
    if (kelvoton(asetus))
        return std::nullopt;
    const QString arvo = asetus.trimmed();
    if (arvo.isEmpty())
        return std::nullopt;
    TSmtpPalvelin p;
    QString portti;
    // Bracketed form: "[::1]:2525" gives host ::1 and port 2525. Any text after the bracket must
    // start with a colon.
    if (arvo.startsWith(u'[')) {
        const qsizetype loppu = arvo.indexOf(u']');
        if (loppu < 0)
            return std::nullopt;
        p.host = arvo.mid(1, loppu - 1);
        const QString loput = arvo.mid(loppu + 1);
        if (!loput.isEmpty()) {
            if (!loput.startsWith(u':'))
                return std::nullopt;
            portti = loput.mid(1);
        }
        if (!ipv6(p.host))
            return std::nullopt;
    } else if (arvo.count(u':') > 1) {
        p.host = arvo;
        if (!ipv6(p.host))
            return std::nullopt;
    } else {
        const qsizetype kaksoispiste = arvo.indexOf(u':');
        p.host = kaksoispiste < 0 ? arvo : arvo.left(kaksoispiste);
        if (kaksoispiste >= 0)
            portti = arvo.mid(kaksoispiste + 1);
        static const QRegularExpression nimi(QStringLiteral("^[A-Za-z0-9._-]+$"));
        if (!nimi.match(p.host).hasMatch())
            return std::nullopt;
    }
    if (p.host.isEmpty())
        return std::nullopt;
    // A null portti means no port was written, so the default 25 stays. The first-digit test
    // rejects a sign that toInt accepts, so "host:+25" fails; 0 and values above 65535 fail too.
    if (!portti.isNull()) {
        bool ok = false;
        p.port = portti.toInt(&ok);
        if (!ok || p.port < 1 || p.port > 65535 || !portti.front().isDigit())
            return std::nullopt;
    }
    return p;
}

std::optional<QString> virheellinen_osoite(const TSmtpViesti &viesti)
{
    // Checked in a fixed order (From, To, Reply-To, login name, server), and the first bad value
    // is returned. Only From and To must be non-empty.
    for (const QString *o : {&viesti.FromAddress, &viesti.ToAddress})
        if (o->trimmed().isEmpty() || kelvoton(*o))
            return *o;
    if (kelvoton(viesti.ReplyTo))
        return viesti.ReplyTo;
    if (kelvoton(viesti.UserID))
        return viesti.UserID;
    if (!smtp_palvelin_osoite(viesti.Host))
        return viesti.Host;
    return std::nullopt;
}

QByteArray quoted_printable(const QByteArray &teksti)
{
    QByteArray out;
    // Splitting on LF and dropping one CR before each LF keeps CRLF as a hard break. A CR that
    // ends the whole text is kept and becomes =0D.
    const QList<QByteArray> rivit = teksti.split('\n');
    for (qsizetype r = 0; r < rivit.size(); ++r) {
        QByteArray rivi = rivit[r];
        if (rivi.endsWith('\r') && r + 1 < rivit.size())
            rivi.chop(1);
        int pituus = 0;
        for (qsizetype i = 0; i < rivi.size(); ++i) {
            const auto c = static_cast<unsigned char>(rivi[i]);
            const bool viimeinen = i + 1 == rivi.size();
            QByteArray merkki;
            // Blanks and tabs pass except at a line's end, where they become =20 or =09 so that
            // transport cannot strip them. Printable ASCII other than "=" passes, but a "." at a
            // line start becomes =2E.
            if ((c == ' ' || c == '\t') && !viimeinen)
                merkki = QByteArray(1, char(c));
            else if (c >= 33 && c <= 126 && c != '=' && !(c == '.' && pituus == 0))
                merkki = QByteArray(1, char(c));
            else
                merkki = '=' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
            // Room for the soft break's "=" at the end of a full line.
            if (pituus + merkki.size() > kRivinPituus - 1) {
                // The soft break comes before a character that would pass column 75, so an =XX at
                // column 73 moves whole to the next line. A dot that lands first on that new line
                // is encoded as well.
                out += "=\r\n";
                pituus = 0;
                if (merkki == ".")
                    merkki = "=2E";
            }
            out += merkki;
            pituus += int(merkki.size());
        }
        // Every line but the last gets a hard break, so a text without a final line break ends
        // without one.
        if (r + 1 < rivit.size())
            out += "\r\n";
    }
    return out;
}

QByteArray rakenna_mime(const TSmtpViesti &viesti, const QByteArray &boundary)
{
    QByteArray m;
    // An invalid Date is replaced by the time of building.
    const QDateTime paiva = viesti.Date.isValid() ? viesti.Date : QDateTime::currentDateTime();
    m += "Date: " + paiva.toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    m += "From: " + osoite(viesti.FromName, viesti.FromAddress) + "\r\n";
    if (!viesti.ReplyTo.trimmed().isEmpty())
        m += "Reply-To: " + osoite({}, viesti.ReplyTo) + "\r\n";
    m += "To: " + osoite({}, viesti.ToAddress) + "\r\n";
    m += "Subject: " + otsaketeksti(viesti.Subject) + "\r\n";
    if (!viesti.LocalProgram.isEmpty())
        m += "X-Mailer: " + otsaketeksti(viesti.LocalProgram) + "\r\n";
    m += "MIME-Version: 1.0\r\n";
    // Without attachments the text part's headers join the message headers directly, giving a
    // single-part message.
    if (viesti.Attachments.isEmpty()) {
        m += tekstiosa(viesti.Body);
        return m;
    }
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    // The line break before each boundary belongs to the boundary.
    m += "--" + boundary + "\r\n" + tekstiosa(viesti.Body);
    // Each attachment becomes a part of its own, always sent as application/octet-stream.
    for (const TSmtpLiite &liite : viesti.Attachments) {
        m += "\r\n--" + boundary + "\r\n";
        m += "Content-Type: application/octet-stream\r\n";
        m += "Content-Transfer-Encoding: base64\r\n";
        m += "Content-Disposition: attachment; " + tiedostonimi(liite.nimi) + "\r\n\r\n";
        m += base64_riveina(liite.tiedot);
    }
    // The closing delimiter, with its two trailing hyphens, ends the multipart body.
    m += "\r\n--" + boundary + "--\r\n";
    return m;
}
