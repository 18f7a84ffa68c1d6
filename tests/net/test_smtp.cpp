// The mail layer: the MIME text, the checks before connecting, and sending
// through a real SMTP server on 127.0.0.1.
#include "net/smtp_lahettaja.h"
#include "net/smtp_viesti.h"

#include "support/resource_limits.h"
#include "support/smtp_test_server.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimeZone>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qlt::test;

namespace {

// Converts to std::string so that a failed comparison prints both texts readably.
std::string s(const QString &t)
{
    return t.toStdString();
}

// Builds a complete, valid message for the given host. The fixed Date with a 7200 s offset makes
// the Date header exact, ending in +0200.
TSmtpViesti viesti(const QString &host)
{
    TSmtpViesti v;
    v.Host = host;
    v.FromAddress = QStringLiteral("me@example.invalid");
    v.ReplyTo = QStringLiteral("me@example.invalid");
    v.FromName = QStringLiteral("Me");
    v.ToAddress = QStringLiteral("you@example.invalid");
    v.Subject = QStringLiteral("Hello");
    v.Body = QStringLiteral("Body");
    v.LocalProgram = QStringLiteral("Quillotheque v1.38");
    v.Date = QDateTime(QDate(2026, 12, 14), QTime(20, 42, 3), QTimeZone(7200));
    return v;
}

// tulos starts as Epaonnistui, so a send that never reports reads as a failure. valmis shows
// whether the valmis signal arrived at all.
struct Lahetys {
    TSmtpTulos tulos = TSmtpTulos::Epaonnistui;
    QString tiedot;
    int tikit = 0; // ticks of a GUI timer while the mail went out
    bool valmis = false;
};

// Sends on the worker and waits in a local event loop, as the main window does.
Lahetys laheta(const TSmtpViesti &v)
{
    Lahetys l;
    TSmtpLahettaja lahettaja;
    QEventLoop silmukka;
    QTimer tikki;
    tikki.setInterval(5);
    // Every tick proves this thread's event loop ran while the send was under way.
    QObject::connect(&tikki, &QTimer::timeout, [&] { ++l.tikit; });
    QObject::connect(&lahettaja, &TSmtpLahettaja::valmis, [&](TSmtpTulos tulos, const QString &tiedot) {
        l.tulos = tulos;
        l.tiedot = tiedot;
        l.valmis = true;
        silmukka.quit();
    });
    // If valmis never comes, this quits the loop after 20 s; l.valmis then stays false and the
    // check below reports it.
    QTimer::singleShot(20'000, &silmukka, &QEventLoop::quit);
    tikki.start();
    lahettaja.laheta(v);
    // kaynnissa must already be true here, so laheta returns before the send ends, and it must be
    // false once valmis has been handled.
    EXPECT_TRUE(lahettaja.kaynnissa());
    silmukka.exec(QEventLoop::ExcludeUserInputEvents);
    EXPECT_TRUE(l.valmis) << "no outcome within 20 s";
    EXPECT_FALSE(lahettaja.kaynnissa());
    return l;
}

class SmtpTest : public ::testing::Test {
protected:
    // Each test runs with short limits of 2000 and 3000. TearDown assigns a value-initialized set,
    // so later tests do not inherit them.
    void SetUp() override { smtp_aikarajat() = {2000, 3000}; }
    void TearDown() override { smtp_aikarajat() = {}; }
};

} // namespace

// A missing port becomes 25, surrounding blanks are trimmed and a bare IPv6 address gets brackets.
// The port must be plain digits from 1 to 65535. Brackets may hold only an IPv6 literal, and a
// blank, slash, line break or '@' is refused.
TEST(SmtpServerSetting, HostPortAndBracketedV6)
{
    struct Case {
        QString asetus;
        std::optional<QString> url;
    } cases[] = {
        {"mail.example.invalid", "smtp://mail.example.invalid:25"},
        {" mail.example.invalid:2525 ", "smtp://mail.example.invalid:2525"},
        {"127.0.0.1:587", "smtp://127.0.0.1:587"},
        {"[::1]:2525", "smtp://[::1]:2525"},
        {"[::1]", "smtp://[::1]:25"},
        {"::1", "smtp://[::1]:25"},
        {"", std::nullopt},
        {"host:", std::nullopt},
        {"host:0", std::nullopt},
        {"host:65536", std::nullopt},
        {"host:+25", std::nullopt},
        {"host:25x", std::nullopt},
        {"[::1]x", std::nullopt},
        {"[mail.example]:25", std::nullopt},
        {"ho st", std::nullopt},
        {"host/evil", std::nullopt},
        {"host\r\nRCPT TO:<x>", std::nullopt},
        {"user@host", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.asetus.toStdString());
        const auto p = smtp_palvelin_osoite(c.asetus);
        // Parsing must succeed exactly when a URL is expected; url() is compared only then.
        ASSERT_EQ(p.has_value(), c.url.has_value());
        if (p) {
            EXPECT_EQ(p->url(), *c.url);
        }
    }
}

// virheellinen_osoite reports the offending value exactly as given, so a sender of " " is reported
// as " ". An empty Reply-To is allowed, but an empty sender, receiver or server is not. CR, LF,
// tab, NUL and '>' are refused in the addresses, the login and the server.
TEST(SmtpMessageCheck, RefusesEmptyAndInjectedValues)
{
    using Muuta = void (*)(TSmtpViesti &);
    struct Case {
        const char *nimi;
        Muuta muuta;
        QString virhe; // what is reported; null for none
    } cases[] = {
        {"fine", [](TSmtpViesti &) {}, QString()},
        {"no reply-to is fine", [](TSmtpViesti &v) { v.ReplyTo.clear(); }, QString()},
        {"empty sender", [](TSmtpViesti &v) { v.FromAddress = " "; }, " "},
        {"empty receiver", [](TSmtpViesti &v) { v.ToAddress.clear(); }, ""},
        {"CR LF in sender", [](TSmtpViesti &v) { v.FromAddress = "me@x\r\nRCPT TO:<evil@x>"; }, "me@x\r\nRCPT TO:<evil@x>"},
        {"angle in receiver", [](TSmtpViesti &v) { v.ToAddress = "you@x> <evil@x"; }, "you@x> <evil@x"},
        {"LF in reply-to", [](TSmtpViesti &v) { v.ReplyTo = "me@x\nBcc: evil@x"; }, "me@x\nBcc: evil@x"},
        {"tab in receiver", [](TSmtpViesti &v) { v.ToAddress = "you@x\t"; }, "you@x\t"},
        {"NUL in login", [](TSmtpViesti &v) { v.UserID = QStringLiteral("me") + QChar(0); }, QStringLiteral("me") + QChar(0)},
        {"CR in server", [](TSmtpViesti &v) { v.Host = "127.0.0.1\r"; }, "127.0.0.1\r"},
        {"no server", [](TSmtpViesti &v) { v.Host.clear(); }, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nimi);
        // Each case starts from a fresh valid message and changes one field.
        TSmtpViesti v = viesti(QStringLiteral("127.0.0.1:25"));
        c.muuta(v);
        const std::optional<QString> virhe = virheellinen_osoite(v);
        // A null expected text means no report, while "" expects a report of an empty value.
        EXPECT_EQ(virhe.has_value(), !c.virhe.isNull());
        if (virhe) {
            EXPECT_EQ(*virhe, c.virhe);
        }
    }
}

// No encoded line may exceed 76 characters or begin with '.', because a line holding only "." ends
// the SMTP DATA phase. "a=b " becomes "a=3Db=20": '=' is escaped, and the blank before CRLF
// becomes =20 so it survives. A final tab becomes =09, and the 2000 x's need soft line breaks.
TEST(SmtpMime, QuotedPrintableKeepsLinesShortAndNoLoneDot)
{
    const QByteArray pitka(2000, 'x');
    const QByteArray qp = quoted_printable("a=b \r\n.\r\n" + pitka + "\r\n..x\r\ntrailing \t");
    for (const QByteArray &rivi : qp.split('\n')) {
        // The line is split at LF and its CR dropped, so the limit counts only the line's own
        // characters.
        const QByteArray r = rivi.endsWith('\r') ? rivi.chopped(1) : rivi;
        EXPECT_LE(r.size(), 76);
        EXPECT_FALSE(r.startsWith('.')) << r.constData();
    }
    EXPECT_TRUE(qp.startsWith("a=3Db=20\r\n=2E\r\n")) << qp.left(40).constData(); // a blank before CRLF is kept
    EXPECT_TRUE(qp.contains("=2E.x\r\n"));
    EXPECT_TRUE(qp.endsWith("trailing =09"));
}

// The fixed "BOUNDARY" makes the output exact. The headers come in order, a bare LF in the body
// becomes CRLF, and the attachment bytes \x00\x01zz appear as base64 AAF6eg==.
TEST(SmtpMime, HeadersAndPartsAreInOrder)
{
    TSmtpViesti v = viesti(QStringLiteral("h"));
    v.Body = QStringLiteral("one\ntwo\r\nthree");
    v.Attachments << TSmtpLiite{QStringLiteral("snd_Me.qlt"), QByteArray("\x00\x01zz", 4)};
    const QByteArray m = rakenna_mime(v, "BOUNDARY");
    EXPECT_TRUE(m.startsWith("Date: 14 Dec 2026 20:42:03 +0200\r\nFrom: Me <me@example.invalid>\r\n"
                             "Reply-To: <me@example.invalid>\r\nTo: <you@example.invalid>\r\nSubject: Hello\r\n"
                             "X-Mailer: Quillotheque v1.38\r\nMIME-Version: 1.0\r\n"
                             "Content-Type: multipart/mixed; boundary=\"BOUNDARY\"\r\n"))
        << m.constData();
    EXPECT_TRUE(m.contains("one\r\ntwo\r\nthree\r\n--BOUNDARY\r\n"));
    EXPECT_TRUE(m.contains("filename*=UTF-8''snd_Me.qlt\r\n\r\nAAF6eg==\r\n--BOUNDARY--\r\n")) << m.constData();
    // Every LF belongs to a CRLF.
    EXPECT_EQ(m.count("\n"), m.count("\r\n")); // no bare line feed
}

// Each text makes a full round trip. Latin-1 text goes out as iso-8859-1 and text with € as utf-8.
// The body's dot lines, the "=3D" and the attachment's CRLF.CRLF, NUL and 0xff must arrive byte
// for byte.
TEST_F(SmtpTest, TextsArriveDecodedExactly)
{
    SmtpTestServer server;
    const QString pitka = QString(2000, u'y');
    struct Case {
        QString teksti;
        const char *merkisto;
    } cases[] = {
        {"Plain ASCII", "iso-8859-1"},
        {QStringLiteral("Quillotheque, Tietokanta päivitys"), "iso-8859-1"},
        {QStringLiteral("Price 5 € — ok"), "utf-8"},
        // Long enough to need several encoded words.
        {QStringLiteral("Pitkä otsikko, jossa on paljon sanoja ja merkkejä: äöå ÄÖÅ, ja vielä lisää tekstiä € loppuun"), "utf-8"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.teksti.toStdString());
        TSmtpViesti v = viesti(server.host());
        // The envelope and the To header must carry the receiver without the surrounding blanks.
        v.ToAddress = QStringLiteral(" you@example.invalid "); // as typed into an input box
        v.Subject = c.teksti;
        // Quotes, a comma and parentheses in the display name must come back as the same name in
        // From.
        v.FromName = c.teksti + QStringLiteral(" \"quoted\", (x)");
        v.Body = c.teksti + QStringLiteral("\n.\n") + pitka + QStringLiteral("\n..two dots\n=3D \n\nend");
        v.LocalProgram = c.teksti;
        v.Attachments << TSmtpLiite{QStringLiteral("snd_") + c.teksti + QStringLiteral(".qlt"), QByteArray("\r\n.\r\n\0\xff", 7)};
        const Lahetys l = laheta(v);
        ASSERT_EQ(l.tulos, TSmtpTulos::Lahetetty) << l.tiedot.toStdString();
        const QList<ReceivedMail> mails = server.messages();
        // The server keeps every message, so the count grows by one per case.
        ASSERT_EQ(mails.size(), ++n);
        const ReceivedMail &m = mails.last();
        EXPECT_TRUE(m.defects.isEmpty()) << m.defects.join(", ").toStdString();
        EXPECT_EQ(s(m.header("Subject")), s(c.teksti));
        EXPECT_EQ(s(m.header("X-Mailer")), s(c.teksti));
        using Osoitteet = QList<QPair<QString, QString>>;
        EXPECT_EQ(m.addresses.value("From"), Osoitteet({{v.FromName, "me@example.invalid"}}));
        EXPECT_EQ(m.addresses.value("Reply-To"), Osoitteet({{"", "me@example.invalid"}}));
        EXPECT_EQ(m.addresses.value("To"), Osoitteet({{"", "you@example.invalid"}}));
        EXPECT_TRUE(m.dateOk) << s(m.header("Date"));
        EXPECT_EQ(s(m.charset), c.merkisto);
        EXPECT_EQ(s(m.body), s(v.Body));
        ASSERT_EQ(m.attachments.size(), 1);
        EXPECT_EQ(s(m.attachments[0].filename), s(v.Attachments[0].nimi));
        EXPECT_EQ(m.attachments[0].data, v.Attachments[0].tiedot);
        EXPECT_EQ(m.mailFrom, "me@example.invalid");
        EXPECT_EQ(m.rcptTos, QStringList({"you@example.invalid"}));
    }
}

// Without UserID the EHLO argument is some non-empty default; with UserID set, it is the login
// name.
TEST_F(SmtpTest, TheLoginNameIsTheEhloArgument)
{
    SmtpTestServer server;
    TSmtpViesti v = viesti(server.host());
    v.Attachments.clear();
    ASSERT_EQ(laheta(v).tulos, TSmtpTulos::Lahetetty);
    v.UserID = QStringLiteral("collector");
    ASSERT_EQ(laheta(v).tulos, TSmtpTulos::Lahetetty);
    const QList<ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 2);
    EXPECT_NE(mails[0].ehlo, "collector");
    EXPECT_FALSE(mails[0].ehlo.isEmpty());
    EXPECT_EQ(mails[1].ehlo, "collector");
}

TEST_F(SmtpTest, ProxiesOfTheEnvironmentAreNotUsed)
{
    SmtpTestServer server;
    const QByteArray vanha = qgetenv("all_proxy");
    qputenv("all_proxy", "socks5://127.0.0.1:1");
    const Lahetys l = laheta(viesti(server.host()));
    if (vanha.isNull())
        qunsetenv("all_proxy");
    else
        qputenv("all_proxy", vanha);
    EXPECT_EQ(l.tulos, TSmtpTulos::Lahetetty) << s(l.tiedot);
    EXPECT_EQ(server.messages().size(), 1);
}

// An empty option list starts no server, so port 1 is refused. A 535 on MAIL counts as failed
// authentication, like a server that demands a login, while 550 and 554 are plain failures.
TEST_F(SmtpTest, FailuresAreReportedAndNothingIsDelivered)
{
    struct Case {
        const char *nimi;
        QStringList valinnat; // empty name: nobody listens
        TSmtpTulos tulos;
    } cases[] = {
        {"refused connection", {}, TSmtpTulos::Epaonnistui},
        {"login required", {"--auth-required"}, TSmtpTulos::TunnistusEpaonnistui},
        {"535 on MAIL", {"--mail-code", "535"}, TSmtpTulos::TunnistusEpaonnistui},
        {"550 on RCPT", {"--rcpt-code", "550"}, TSmtpTulos::Epaonnistui},
        {"554 after DATA", {"--data-code", "554"}, TSmtpTulos::Epaonnistui},
        {"silent server", {"--silent"}, TSmtpTulos::Epaonnistui},
    };
    // Tighter limits let the silent server's case end quickly.
    smtp_aikarajat() = {500, 700};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nimi);
        std::optional<SmtpTestServer> server;
        QString host = QStringLiteral("127.0.0.1:1");
        if (!c.valinnat.isEmpty()) {
            server.emplace(c.valinnat);
            host = server->host();
        }
        // A send that hung past its time limits would leave the test to
        // CTest's; one that spun while it waited shows in the CPU time.
        const qint64 cpu = qlt::test::processCpuMs();
        const Lahetys l = laheta(viesti(host));
        EXPECT_EQ(l.tulos, c.tulos) << l.tiedot.toStdString();
        EXPECT_FALSE(l.tiedot.isEmpty());
        EXPECT_LT(qlt::test::processCpuMs() - cpu, 1000) << "ms of CPU";
        if (server) {
            EXPECT_TRUE(server->messages().isEmpty());
            // Each case makes one connection only, with no retry.
            EXPECT_EQ(server->connections(), 1);
        }
        if (QLatin1String(c.nimi) == QLatin1String("silent server")) {
            // Over 10 ticks of 5 ms means the loop ran for more than 50 ms while the silent server
            // was waited on.
            EXPECT_GT(l.tikit, 10); // the GUI thread went on meanwhile
        }
    }
}

// The sender is destroyed while its worker still waits on a silent server. The existing note says
// the destructor waits for the worker, and the outcome must never reach the connected handler.
TEST_F(SmtpTest, TheSenderCanBeDroppedWhileItWorks)
{
    SmtpTestServer server({QStringLiteral("--silent")});
    smtp_aikarajat() = {300, 400};
    bool valmis = false;
    {
        TSmtpLahettaja lahettaja;
        QObject::connect(&lahettaja, &TSmtpLahettaja::valmis, [&] { valmis = true; });
        lahettaja.laheta(viesti(server.host()));
    } // waits for the worker
    // Queued signals are delivered here, so a late valmis would set the flag before the check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(valmis); // the outcome of a dropped sender goes nowhere
}
