// Feedback and the collection sent by e-mail from the main window, through a
// real SMTP server on 127.0.0.1.
#include "card_editor_fixture.h"

#include "core/tiedostonkasittely.h"
#include "core/ZLIBArchive.h"
#include "internet/palaute_form_code.h"
#include "main/progress_form_code.h"
#include "net/smtp_lahettaja.h"
#include "platform/qt_interaction.h"
#include "support/smtp_test_server.h"
#include "support/test_home.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QInputDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace qlt::test;

namespace {

// Looks up the text for a language key so the tests compare against whatever the loaded language
// says instead of hard-coding translations.
QString kieliteksti(const char *avain)
{
    return kieli.hae(QLatin1String(avain));
}

// Turns text into std::string so failed EXPECT_EQ checks print readable strings.
std::string s(const QString &t)
{
    return t.toStdString();
}

// Returns the whole file, or an empty array when the file cannot be opened, so a missing file
// compares equal to an empty one.
QByteArray tavut(const QString &polku)
{
    QFile f(polku);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The members of an archive held in memory: key -> bytes.
QMap<QString, QByteArray> jasenet(const QByteArray &arkisto)
{
    // TZLBArchive opens archives by path, so the bytes are written to a temporary file first; the
    // directory and everything extracted into it are removed when dir goes out of scope on return.
    QTemporaryDir dir;
    const QString polku = dir.filePath(QStringLiteral("a.qlt"));
    QFile f(polku);
    f.open(QIODevice::WriteOnly);
    f.write(arkisto);
    f.close();
    QMap<QString, QByteArray> out;
    TZLBArchive zip;
    zip.ExtractWithPath = true;
    zip.OpenArchive(polku);
    for (int i = 0; i < zip.GetFileCount(); ++i) {
        const TZLBFileEntry e = zip.GetFileEntry(i);
        // Each member is extracted with its stored path under dir/x and then read back from there.
        zip.ExtractFile(dir.filePath(QStringLiteral("x")), e.FilePath + e.FileName);
        // The map key keeps the stored path as it is, backslashes included; only the copy used to
        // build the on-disk path has them turned into '/'.
        out[e.FilePath + e.FileName] = tavut(dir.filePath(QStringLiteral("x/") + QString(e.FilePath).replace(u'\\', u'/') + e.FileName));
    }
    zip.CloseArchive();
    return out;
}

// Fixture for mail tests, built on the card editor fixture that owns the main form and the
// scripted UI answers.
class EmailTest : public CardEditorTest {
protected:
    void SetUp() override
    {
        CardEditorTest::SetUp();
        // The progress and feedback windows are hooked to this test's main form before any mail is
        // started.
        kytke_progress_form();
        kytke_palaute_form(*form);
        Tprogress_form::main_form() = form.get();
        // Short limits, so failing sends end within the test instead of hanging.
        smtp_aikarajat() = {2000, 4000};
        asetukset_form().asetukset.palauteosoite = QStringLiteral("author@example.invalid");
        // Nothing listens on port 1, so a test that starts no SmtpTestServer gets a refused
        // connection rather than reaching any other machine.
        aseta_palvelin(QStringLiteral("127.0.0.1:1"));
        asetukset_form().email_nimi.set(QStringLiteral("Me"));
        asetukset_form().email_addr.set(QStringLiteral("me@example.invalid"));
        // This caption is expected back after every send, and it is also what the mails carry in
        // Subject and X-Mailer.
        form->setWindowTitle(QStringLiteral("Quillotheque v1.38"));
    }
    void TearDown() override
    {
        // Everything SetUp or a test changed is put back so the next test starts from defaults.
        asetukset_form().aseta_vaikutukset(nullptr);
        asetukset_form().asetukset = TAsetukset{};
        for (TextAsetus *a : {&asetukset_form().smtp_palvelin, &asetukset_form().email_nimi, &asetukset_form().email_addr,
                              &asetukset_form().email_username})
            a->set({});
        asetukset_form().email_logon.set(false);
        smtp_aikarajat() = {};
        tiedostohookit() = {};
        // Cleared before the base TearDown so the progress window no longer points at the form the
        // base fixture owns.
        Tprogress_form::main_form() = nullptr;
        // Removes the collection copies and the work files a send can leave behind, whether or not
        // the test passed.
        for (const char *t : {"mine.qlt", "snd_Me.qlt", "avattu.$$$", "mailataan.$$$"})
            QFile::remove(homeFile(QLatin1String(t)));
        CardEditorTest::TearDown();
    }

    static void aseta_palvelin(const QString &host) { asetukset_form().smtp_palvelin.set(host); }

    // The feedback window, when it shows, gets this text typed and sent.
    static void kirjoita_palaute(const QString &viesti, bool ei_vastausta = false)
    {
        // Queues the answer for the next modal dialog, which must be a Tpalaute_form. The send
        // button closes the dialog, so its result() is what the modal call returns.
        scripted().answerModal([=](QDialog &d) {
            auto &f = static_cast<Tpalaute_form &>(d);
            kirjoita(f.palaute_memo, viesti);
            if (ei_vastausta)
                f.no_reply->setChecked(true);
            QTest::mouseClick(f.email_send, Qt::LeftButton);
            return f.result();
        });
    }

    // The window is back as before a mail.
    void palautettu() const
    {
        // After a send, succeeded or failed, the window must be enabled again, its caption
        // restored, no progress window left and the sending flag cleared.
        EXPECT_TRUE(form->isEnabled());
        EXPECT_EQ(form->windowTitle(), "Quillotheque v1.38");
        EXPECT_EQ(progress_form, nullptr);
        EXPECT_FALSE(form->lahettaa());
    }

    // A copy of the example collection as the open, saved collection.
    QString avaa_esimerkki(const QString &nimi = QStringLiteral("mine.qlt"))
    {
        const QString polku = homeFile(nimi);
        // QFile::copy does not overwrite, so any earlier copy is removed first.
        QFile::remove(polku);
        EXPECT_TRUE(QFile::copy(homeFile(QStringLiteral("example.qlt")), polku));
        tietokanta_tiedosto = polku;
        // Marked unmodified because the mail actions refuse a modified collection.
        korttilista.muutettu = false;
        return polku;
    }

    void ei_tyotiedostoja() const
    {
        // The work files a send creates; each path through the send, successful or not, must leave
        // none of them.
        for (const char *t : {"snd_Me.qlt", "avattu.$$$", "mailataan.$$$"})
            EXPECT_FALSE(QFile::exists(homeFile(QLatin1String(t)))) << t;
    }

    QAction *action(const char *name) const { return form->findChild<QAction *>(QLatin1String(name)); }
};

} // namespace

TEST(SendFileName, ForbiddenCharactersAndDotPairsBecomeUnderscores)
{
    // Examples traced: ".." becomes "_"; "../../etc/passwd" gives "_", "_", "_", "_" for the two
    // dot pairs and two slashes, then "etc", "_", "passwd"; in "x...y" only the first dot pair is
    // replaced, leaving ".y"; tab and \x01 become underscores; an empty name still gets the prefix
    // and extension.
    const struct {
        QString nimi, tulos;
    } cases[] = {
        {"Me", "snd_Me.qlt"},
        {"Matti Meikäläinen", "snd_Matti Meikäläinen.qlt"},
        {"a/b\\c:d*e?f\"g<h>i|j", "snd_a_b_c_d_e_f_g_h_i_j.qlt"},
        {"..", "snd__.qlt"},
        {"../../etc/passwd", "snd_____etc_passwd.qlt"},
        {"x...y", "snd_x_.y.qlt"},
        {QStringLiteral("tab\there\x01"), "snd_tab_here_.qlt"},
        {"", "snd_.qlt"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(s(lahetettava_tiedostonimi(c.nimi)), s(c.tulos)) << s(c.nimi);
}

TEST_F(EmailTest, FeedbackGoesToTheAuthorAsTyped)
{
    SmtpTestServer server;
    aseta_palvelin(server.host());
    // Sends the same feedback twice, once as usual and once with the do-not-reply box checked.
    for (const bool ei_vastausta : {false, true}) {
        SCOPED_TRACE(ei_vastausta);
        scripted().reset();
        kirjoita_palaute(QStringLiteral("Great program, but €?"), ei_vastausta);
        action("LahetaSahkopostiaTekijalle")->trigger();
        palautettu();
        // shown()[0] is the feedback window itself, [1] the success message.
        ASSERT_EQ(scripted().shown().size(), 2u);
        EXPECT_EQ(scripted().shown()[1].kind, Shown::Plain);
        EXPECT_EQ(scripted().shown()[1].text, kieliteksti("EmailDB.EmailSentSuccessfully"));
    }
    const QList<ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 2);
    // The last line of a mail without attachments always ends with a line break.
    EXPECT_EQ(s(mails[0].body), "Great program, but €?\n");
    // With no reply asked, two blank lines and the marker line follow the text.
    EXPECT_EQ(s(mails[1].body), "Great program, but €?\n\n\n-- ÄLÄ VASTAA --\n");
    for (const ReceivedMail &m : mails) {
        EXPECT_EQ(s(m.header("Subject")), "Palautetta, Quillotheque v1.38");
        // Sent to the feedback address from SetUp; the sender's address is both the envelope
        // sender and Reply-To, and the name from the settings goes in From.
        EXPECT_EQ(m.rcptTos, QStringList({"author@example.invalid"}));
        EXPECT_EQ(m.mailFrom, "me@example.invalid");
        EXPECT_EQ(s(m.header("X-Mailer")), "Quillotheque v1.38");
        EXPECT_EQ(m.addresses.value("From").value(0).first, "Me");
        EXPECT_EQ(m.addresses.value("Reply-To").value(0).second, "me@example.invalid");
        EXPECT_TRUE(m.dateOk);
        EXPECT_TRUE(m.attachments.isEmpty());
    }
}

TEST_F(EmailTest, EscapeInTheFeedbackWindowSendsNothing)
{
    SmtpTestServer server;
    aseta_palvelin(server.host());
    // Esc closes the feedback window without sending even though text was typed.
    scripted().answerModal([](QDialog &d) {
        auto &f = static_cast<Tpalaute_form &>(d);
        QTest::keyClicks(f.palaute_memo, QStringLiteral("draft"));
        QTest::keyClick(f.palaute_memo, Qt::Key_Escape);
        return f.result();
    });
    action("LahetaSahkopostiaTekijalle")->trigger();
    // Only the feedback window appears: no message, and no connection is ever made.
    EXPECT_EQ(scripted().count(Shown::Modal), 1);
    EXPECT_EQ(scripted().count(Shown::Message) + scripted().count(Shown::Plain), 0);
    EXPECT_EQ(server.connections(), 0);
    palautettu();
}

TEST_F(EmailTest, SettingsCompletedOnTheWayApplyToThisMail)
{
    SmtpTestServer server;
    // An empty server makes the send first ask whether to fill the settings in.
    asetukset_form().smtp_palvelin.set({});
    // Records each settings page asked for; the first call fills in the server, any later one
    // renames the sender.
    struct Asetukset : AsetusVaikutukset {
        QString palvelin;
        QList<int> sivut;
        void nayta_asetukset(int sivu) override
        {
            sivut << sivu;
            // The user fills in the server, then later changes the name.
            if (asetukset_form().smtp_palvelin().isEmpty())
                asetukset_form().smtp_palvelin.set(palvelin);
            else
                asetukset_form().email_nimi.set(QStringLiteral("Renamed"));
        }
    } asetukset;
    asetukset.palvelin = server.host();
    asetukset_form().aseta_vaikutukset(&asetukset);

    // Answer to that question: the first nayta_asetukset call comes from here, the second from the
    // setup button in the feedback window.
    scripted().answer(qlt::mrYes); // fill the settings in now?
    scripted().answerModal([](QDialog &d) {
        auto &f = static_cast<Tpalaute_form &>(d);
        QTest::keyClicks(f.palaute_memo, QStringLiteral("hi"));
        QTest::mouseClick(f.email_setup, Qt::LeftButton);
        QTest::mouseClick(f.email_send, Qt::LeftButton);
        return f.result();
    });
    action("LahetaSahkopostiaTekijalle")->trigger();
    // Both calls open page 7.
    EXPECT_EQ(asetukset.sivut, QList<int>({7, 7}));
    const QList<ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 1);
    // The name changed while the feedback window was open is the one used, so the settings are
    // read only when the mail goes out.
    EXPECT_EQ(mails[0].addresses.value("From").value(0).first, "Renamed");
}

TEST_F(EmailTest, LoginNameIsTheEhloArgumentOnlyWithLogon)
{
    SmtpTestServer server;
    aseta_palvelin(server.host());
    asetukset_form().email_username.set(QStringLiteral("collector"));
    // The user name stays set in both rounds; only the logon switch differs.
    for (const bool logon : {false, true}) {
        asetukset_form().email_logon.set(logon);
        kirjoita_palaute(QStringLiteral("x"));
        action("LahetaSahkopostiaTekijalle")->trigger();
    }
    const QList<ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 2);
    // Without logon the EHLO argument is something other than the user name.
    EXPECT_NE(mails[0].ehlo, "collector");
    EXPECT_EQ(mails[1].ehlo, "collector");
}

TEST_F(EmailTest, FailuresLeaveTheWindowUsable)
{
    // Cases: no server at all, a server answering 554 after DATA, one requiring login, and one
    // that never answers and so ends by the time limits.
    struct Case {
        const char *nimi;
        QStringList valinnat;
        const char *viesti;
    } cases[] = {
        {"nobody listens", {}, "EmailDB.Errors.SendFailed"},
        {"554 after DATA", {"--data-code", "554"}, "EmailDB.Errors.SendFailed"},
        {"login required", {"--auth-required"}, "EmailDB.Errors.SMTPAuthFailed"},
        {"silent", {"--silent"}, "EmailDB.Errors.SendFailed"},
    };
    // Even shorter limits keep the silent case fast.
    smtp_aikarajat() = {400, 600};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nimi);
        scripted().reset();
        std::optional<SmtpTestServer> server;
        if (!c.valinnat.isEmpty()) {
            server.emplace(c.valinnat);
            aseta_palvelin(server->host());
        } else {
            aseta_palvelin(QStringLiteral("127.0.0.1:1"));
        }
        // While the mail is out the window is disabled under its own caption.
        QString otsikko;
        bool kaytossa = true;
        bool busy = false;
        QTimer vahti;
        // Samples the window every millisecond while the send runs, since its state can only be
        // seen from inside the event loop that the send keeps running.
        QObject::connect(&vahti, &QTimer::timeout, [&] {
            if (form->lahettaa()) {
                otsikko = form->windowTitle();
                kaytossa = form->isEnabled();
                busy = progress_form != nullptr;
            }
        });
        vahti.start(1);
        kirjoita_palaute(QStringLiteral("x"));
        action("LahetaSahkopostiaTekijalle")->trigger();
        vahti.stop();
        palautettu();
        ASSERT_EQ(scripted().shown().size(), 2u);
        // Every failure ends in one error message after the feedback window.
        EXPECT_EQ(scripted().shown()[1].type, qlt::MsgType::Error);
        EXPECT_EQ(s(scripted().shown()[1].text), s(kieliteksti(c.viesti)));
        // Only the silent case is sure to last long enough for the sampling timer to fire while
        // the mail is out.
        if (QLatin1String(c.nimi) == QLatin1String("silent")) {
            EXPECT_EQ(s(otsikko), s(kieliteksti("Main.Emailing")));
            EXPECT_FALSE(kaytossa);
            EXPECT_TRUE(busy);
        }
        // A server that was reached must still have received no mail.
        if (server) {
            EXPECT_TRUE(server->messages().isEmpty());
        }
    }
}

TEST_F(EmailTest, InjectedAddressesAreRefusedBeforeConnecting)
{
    SmtpTestServer server;
    aseta_palvelin(server.host());
    // An address carrying CRLF and a second SMTP command.
    const QString paha = QStringLiteral("me@example.invalid\r\nRCPT TO:<evil@example.invalid>");
    asetukset_form().email_addr.set(paha);
    kirjoita_palaute(QStringLiteral("x"));
    action("LahetaSahkopostiaTekijalle")->trigger();
    // The expected message is built with the same %address% variable the program fills in.
    kieli.tyhjenna_muuttujat();
    kieli.lisaa_muuttuja(QStringLiteral("%address%"), paha);
    ASSERT_EQ(scripted().shown().size(), 2u);
    EXPECT_EQ(scripted().shown()[1].text, kieli.hae_muuttujin(QStringLiteral("EmailDB.Errors.InvalidAddress")));
    // The address is refused before any connection is made.
    EXPECT_EQ(server.connections(), 0);
    palautettu();
}

TEST_F(EmailTest, CloseRequestWhileSendingWaitsForTheEnd)
{
    // A server that never answers keeps the send going until the limits end it.
    SmtpTestServer server({QStringLiteral("--silent")});
    aseta_palvelin(server.host());
    smtp_aikarajat() = {300, 500};
    // Close as soon as the mail is on its way, however long the start takes.
    bool kesken = false;
    QTimer vahti;
    vahti.setInterval(5);
    // With form as context the lambda runs from the event loop that keeps turning while the send
    // waits.
    QObject::connect(&vahti, &QTimer::timeout, form.get(), [&] {
        if (!form->lahettaa())
            return;
        vahti.stop();
        kesken = true;
        form->close();
        // The close request is held while the mail is out, so the window stays visible.
        EXPECT_TRUE(form->isVisible());
    });
    vahti.start();
    kirjoita_palaute(QStringLiteral("x"));
    action("LahetaSahkopostiaTekijalle")->trigger();
    EXPECT_TRUE(kesken);
    // The held close has not run yet when the action returns; it runs on the next event
    // processing.
    EXPECT_FALSE(form->lopetettu);
    QApplication::processEvents();
    EXPECT_TRUE(form->lopetettu); // the close ran once the mail had ended
}

// ---------------------------------------------------------------- the collection

TEST_F(EmailTest, AModifiedCollectionIsNotSent)
{
    SmtpTestServer server;
    aseta_palvelin(server.host());
    avaa_esimerkki();
    korttilista.muutettu = true;
    action("MailaaTietokanta")->trigger();
    action("Laheta_tietokanta")->trigger();
    // Both the mail-to-address and the mail-to-author actions refuse with the same message, before
    // any question or connection.
    EXPECT_EQ(scripted().texts(), std::vector<QString>(2, kieliteksti("EmailDB.DBModified")));
    EXPECT_EQ(server.connections(), 0);
    ei_tyotiedostoja();
}

TEST_F(EmailTest, AMissingCollectionFileIsReported)
{
    // The collection file named here does not exist.
    tietokanta_tiedosto = homeFile(QStringLiteral("gone.qlt"));
    korttilista.muutettu = false;
    action("MailaaTietokanta")->trigger();
    // Reported with this fixed text, before the address is asked for.
    EXPECT_EQ(scripted().texts(), std::vector<QString>({"Error: Cannot find database?! (networked?)"}));
    EXPECT_EQ(scripted().count(Shown::Input), 0);
}

TEST_F(EmailTest, WithoutCoversOnlyTheCardTextIsSent)
{
    SmtpTestServer server;
    aseta_palvelin(server.host());
    const QString kokoelma = avaa_esimerkki();
    const QByteArray ennen = tavut(kokoelma);
    // Answers in the order asked: address, subject, whether to write a message, the message
    // window, whether to include covers.
    scripted().answerInput(QStringLiteral("friend@example.invalid"));
    scripted().answerInput(QStringLiteral("My movies"));
    scripted().answer(qlt::mrYes); // a message
    scripted().answerModal([](QDialog &d) {
        auto &f = static_cast<Tpalaute_form &>(d);
        // In a mail to an address the feedback window has no do-not-reply box, and its caption
        // names the recipient.
        EXPECT_FALSE(f.no_reply->isVisibleTo(&f));
        EXPECT_EQ(s(f.windowTitle()), s(kieliteksti("EmailDB.EmailCaptionPrefix") + " friend@example.invalid"));
        QTest::keyClicks(f.palaute_memo, QStringLiteral("Here they are"));
        QTest::mouseClick(f.email_send, Qt::LeftButton);
        return f.result();
    });
    scripted().answer(qlt::mrNo); // no covers
    action("MailaaTietokanta")->trigger();

    const QList<ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 1);
    const ReceivedMail &m = mails[0];
    EXPECT_EQ(m.rcptTos, QStringList({"friend@example.invalid"}));
    EXPECT_EQ(s(m.header("Subject")), "My movies");
    EXPECT_EQ(s(m.body), "Here they are");
    ASSERT_EQ(m.attachments.size(), 1);
    EXPECT_EQ(m.attachments[0].filename, "snd_Me.qlt");
    const auto lahetetty = jasenet(m.attachments[0].data);
    const auto alkuperainen = jasenet(ennen);
    // Without covers the attachment holds only the card text member, identical to the one in the
    // original archive.
    EXPECT_EQ(lahetetty.keys(), QStringList({"avattu.$$$"}));
    EXPECT_GT(alkuperainen.size(), 1); // the example has covers
    EXPECT_EQ(lahetetty.value("avattu.$$$"), alkuperainen.value("avattu.$$$"));
    // The original collection file is left untouched.
    EXPECT_EQ(tavut(kokoelma), ennen);
    ei_tyotiedostoja();
    palautettu();
}

TEST_F(EmailTest, WithCoversTheFileGoesAsItIs)
{
    SmtpTestServer server;
    aseta_palvelin(server.host());
    const QString kokoelma = avaa_esimerkki();
    scripted().answerInput(QStringLiteral("friend@example.invalid"));
    scripted().answerInput(QStringLiteral("All of it"));
    scripted().answer(qlt::mrNo);  // no message
    scripted().answer(qlt::mrYes); // covers
    action("MailaaTietokanta")->trigger();
    const QList<ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 1);
    ASSERT_EQ(mails[0].attachments.size(), 1);
    // With covers the open file is attached byte for byte.
    EXPECT_EQ(mails[0].attachments[0].data, tavut(kokoelma));
    EXPECT_TRUE(mails[0].body.isEmpty());
    ei_tyotiedostoja();
}

TEST_F(EmailTest, APlainTextCollectionNeedsSavingBeforeItGoesWithoutCovers)
{
    SmtpTestServer server;
    aseta_palvelin(server.host());
    // A collection that is not in the archive format.
    writeHomeFile(QStringLiteral("mine.qlt"), "Hae Quillotheque\r\n");
    tietokanta_tiedosto = homeFile(QStringLiteral("mine.qlt"));
    korttilista.muutettu = false;
    scripted().answerInput(QStringLiteral("friend@example.invalid"));
    scripted().answerInput(QStringLiteral("Old one"));
    scripted().answer(qlt::mrNo); // no message
    scripted().answer(qlt::mrNo); // no covers
    action("MailaaTietokanta")->trigger();
    // Without covers the collection must first be in the archive format, so this one is refused
    // before connecting.
    EXPECT_TRUE(scripted().texts().back().startsWith(QStringLiteral("Virhe: Tietokanta on vanhemmasta ohjelmaversiosta,")));
    EXPECT_EQ(server.connections(), 0);
    ei_tyotiedostoja();
}

TEST_F(EmailTest, CancelledQuestionsSendNothing)
{
    avaa_esimerkki();
    // Cancels at the address question in the first round and at the subject in the second; the
    // number of input boxes shown is the number answered plus one.
    for (int vastauksia : {0, 1}) {
        scripted().reset();
        if (vastauksia)
            scripted().answerInput(QStringLiteral("friend@example.invalid"));
        scripted().answerInput(std::nullopt);
        action("MailaaTietokanta")->trigger();
        EXPECT_EQ(scripted().count(Shown::Input), vastauksia + 1);
        EXPECT_EQ(scripted().count(Shown::Message), 0);
    }
    ei_tyotiedostoja();
}

TEST_F(EmailTest, ToTheAuthorTheCollectionGoesWithoutCoversAndTheFeedback)
{
    SmtpTestServer server;
    aseta_palvelin(server.host());
    avaa_esimerkki();
    // The only question is whether to include feedback; the feedback window follows.
    scripted().answer(qlt::mrYes); // include feedback
    kirjoita_palaute(QStringLiteral("My collection"), true);
    action("Laheta_tietokanta")->trigger();
    const QList<ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(s(mails[0].header("Subject")), "Quillotheque, Tietokanta päivitys");
    EXPECT_EQ(mails[0].rcptTos, QStringList({"author@example.invalid"}));
    // Unlike a feedback-only mail, the body here has no trailing line break.
    EXPECT_EQ(s(mails[0].body), "My collection\n\n\n-- ÄLÄ VASTAA --");
    ASSERT_EQ(mails[0].attachments.size(), 1);
    // To the author the collection always goes without covers.
    EXPECT_EQ(jasenet(mails[0].attachments[0].data).keys(), QStringList({"avattu.$$$"}));
    EXPECT_EQ(s(scripted().texts().back()), s(kieliteksti("EmailDB.EmailSentSuccessfully")));
    ei_tyotiedostoja();
}

TEST_F(EmailTest, AnOpenCollectionNamedLikeTheAttachmentSurvives)
{
    SmtpTestServer server;
    aseta_palvelin(server.host());
    // The open collection has the same name as the copy the send makes.
    const QString kokoelma = avaa_esimerkki(QStringLiteral("snd_Me.qlt"));
    const QByteArray ennen = tavut(kokoelma);
    scripted().answerInput(QStringLiteral("friend@example.invalid"));
    scripted().answerInput(QStringLiteral("Mine"));
    scripted().answer(qlt::mrNo);  // no message
    scripted().answer(qlt::mrYes); // covers
    action("MailaaTietokanta")->trigger();
    // The copy is not made over the open file, and the open file is what goes out.
    EXPECT_EQ(tavut(kokoelma), ennen);
    const QList<ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].attachments.value(0).data, ennen);
}

TEST_F(EmailTest, AFailedCopyOrSendLeavesNoWorkFiles)
{
    avaa_esimerkki();
    // A folder where the copy must go makes the copy fail.
    QDir().mkpath(homeFile(QStringLiteral("snd_Me.qlt/x")));
    scripted().answerInput(QStringLiteral("friend@example.invalid"));
    scripted().answerInput(QStringLiteral("Mine"));
    scripted().answer(qlt::mrNo); // no message
    scripted().answer(qlt::mrNo); // no covers
    action("MailaaTietokanta")->trigger();
    EXPECT_EQ(scripted().texts().back(), "Error #1257 while copying file (hard drive full?)");
    // The folder is removed so the second half can make its copy.
    QDir(homeFile(QStringLiteral("snd_Me.qlt"))).removeRecursively();
    ei_tyotiedostoja();
    palautettu();

    // Nobody listens: the send fails after the copy was made.
    scripted().reset();
    // No server was set, so the port 1 address from SetUp refuses the connection after the copy
    // was made.
    scripted().answerInput(QStringLiteral("friend@example.invalid"));
    scripted().answerInput(QStringLiteral("Mine"));
    scripted().answer(qlt::mrNo);
    scripted().answer(qlt::mrNo);
    action("MailaaTietokanta")->trigger();
    EXPECT_EQ(s(scripted().texts().back()), s(kieliteksti("EmailDB.Errors.SendFailed")));
    ei_tyotiedostoja();
    palautettu();
}

// The address and subject boxes of a mail to an address are the real input
// dialogs, wide enough for the whole title in their frame; typed keys answer
// them, and Esc at the subject ends without sending.
TEST_F(EmailTest, TheAddressAndSubjectBoxesAreWideEnoughForTheirTitle)
{
    avaa_esimerkki();
    const QString otsikko = kieliteksti("EmailDB.SendEmailAttachment");
    // The title bar font, taken as bold.
    QFont lihava = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    lihava.setBold(true);
    const QFontMetrics fm(lihava);
    // The title beside the window icon and a close button at least.
    const int tarve = fm.horizontalAdvance(otsikko) + 3 * fm.height();

    QStringList otsikot;
    QList<int> leveydet;
    QTimer vahti;
    vahti.setInterval(10);
    QObject::connect(&vahti, &QTimer::timeout, [&] {
        // Waits until a visible QInputDialog is the active modal and has focus, so the typed keys
        // reach its edit box.
        auto *d = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        if (!d || !d->isVisible() || !QApplication::focusWidget())
            return;
        otsikot << d->windowTitle();
        leveydet << d->width();
        // The first box gets the address and Return; the second, the subject, gets Esc.
        if (otsikot.size() == 1) {
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("friend@example.invalid"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        } else {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }
    });
    vahti.start();
    qlt::QtInteraction oikea;
    // Real dialogs are used only for this action; the scripted UI is put back before any check can
    // end the test.
    qlt::setUi(&oikea);
    action("MailaaTietokanta")->trigger();
    qlt::setUi(&scripted());
    vahti.stop();

    // Both boxes carry the same title.
    ASSERT_EQ(otsikot, QStringList({otsikko, otsikko}));
    for (int leveys : leveydet)
        EXPECT_GE(leveys, tarve) << "title needs " << tarve;
    // Esc at the subject ends without any message.
    EXPECT_EQ(scripted().count(Shown::Message), 0);
    ei_tyotiedostoja();
}
