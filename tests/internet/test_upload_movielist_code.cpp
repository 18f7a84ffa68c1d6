// The upload window against a real FTP server on 127.0.0.1.
#include "ftp_palvelin.h"
#include "html_lista_fixture.h"

#include "core/asetukset_form_code.h"
#include "core/debugger.h"
#include "internet/mftp_messenger.h"
#include "internet/tallenna_html_lista.h"
#include "internet/upload_movielist_code.h"
#include "net/mftp.h"

#include <QElapsedTimer>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

using qlt::test::FtpPalvelin;
using qlt::test::lue_tiedosto;
using qlt::test::kirjoita_tiedosto;
using qlt::test::scripted;

namespace {

class UploadTest : public qlt::test::HtmlListTest {
protected:
    void SetUp() override
    {
        HtmlListTest::SetUp();
        qlt::test::golden_kokoelma();
        // The previous collection path is kept so TearDown can put it back, as SetUp changes a
        // global that later tests would otherwise inherit.
        m_vanha_tiedosto = tietokanta_tiedosto;
        tietokanta_tiedosto = qlt::test::homeFile("Leffat.QLT");
        auto &a = asetukset_form();
        a.ftp_host_edit.set("127.0.0.1");
        a.ftp_upload_to_edit.set("~/");
        a.ftp_close_if_success.set(false);
        a.templates.set("default.html");
    }
    void TearDown() override
    {
        // The window goes first, while the collection path still names the test file; destroying
        // it also removes the prepared upload file, as the first test checks.
        form.reset();
        tietokanta_tiedosto = m_vanha_tiedosto;
        HtmlListTest::TearDown();
    }

    // Copies the port and login of the given server into the settings; tests that set their own
    // port or host skip it.
    void kayta(const FtpPalvelin &server)
    {
        auto &a = asetukset_form();
        a.ftp_port_edit.set(QString::number(server.port));
        a.ftp_username_edit.set(server.asetukset().user);
        a.ftp_password_edit.set(server.asetukset().password);
    }

    // Shows the window with short timeouts and waits until the upload ends.
    void aja(const QString &templateName = "default.html", const QString &lastLine = {}, int timeout = 5000)
    {
        // A fresh window replaces any earlier one, and its timeouts are set before show() because
        // showing it is what starts the upload.
        form = std::make_unique<Tupload_movielist_form>();
        form->template_nimi = templateName;
        form->MFtp->ConnectTimeout = timeout;
        form->MFtp->ReplyTimeout = timeout;
        form->show();
        // By default the wait ends on the Disconnected line. The template-error test passes the
        // InTemplate text instead, because its connection stays open and no Disconnected line
        // comes.
        const QString end = lastLine.isEmpty() ? kieli.hae("HtmlList.Ftp.Disconnected") : lastLine;
        // A failure line is the Failed text followed by a reason, so the lines are joined and
        // searched as text rather than matched whole. After 30 seconds the assertion fails and
        // prints the log joined with " | ".
        ASSERT_TRUE(QTest::qWaitFor([&] { return loki().contains(end) || loki().join("").contains(failed()); }, 30000))
            << loki().join(" | ").toStdString();
        // Let anything else the client still reports arrive.
        QTest::qWait(50);
    }

    QStringList loki() const
    {
        QStringList r;
        // The form check in the loop condition makes the result empty when there is no window, so
        // the helper may be called after form.reset().
        for (int i = 0; form && i < form->ftplog->count(); ++i)
            r << form->ftplog->item(i)->text();
        return r;
    }
    static QString failed() { return kieli.hae("HtmlList.Ftp.Failed"); }
    static QString teksti(const char *key) { return kieli.hae(QString::fromLatin1(key)); }

    // What generate_html writes for the collection with the template.
    static QByteArray odotettu(const QString &templateName = "default.html")
    {
        const QString path = qlt::test::homeFile("expected.html");
        // The expected bytes come from generate_html with the same template, written to
        // expected.html in the test home, so the comparison follows any change to the generator or
        // the templates.
        Ttallenna_html_lista_form::generate_html(sivupohjan_polku(templateName), path);
        return lue_tiedosto(path);
    }

    // Owned by the fixture so a window outlives aja() and can be inspected afterwards; each aja()
    // replaces it and TearDown destroys it.
    std::unique_ptr<Tupload_movielist_form> form;

private:
    QString m_vanha_tiedosto;
};

} // namespace

TEST_F(UploadTest, UploadsTheListLogsEachStepAndQuits)
{
    FtpPalvelin server;
    kayta(server);
    const QString logFile = qlt::test::homeFile("ftp_debug.log");
    // Debug output goes to a file only around the upload and is switched off after it, so the
    // password check below reads just this run's log.
    debugLog().setLogFilePath(logFile);
    debugLog().setDebug2file(true);
    aja();
    debugLog().setDebug2file(false);

    // With closing after success off, the log holds exactly these five lines in this order; ":File
    // transferred" is a literal line, not a translated key.
    EXPECT_EQ(loki(), (QStringList{teksti("HtmlList.Ftp.Connected"), teksti("HtmlList.Ftp.Uploading"),
                                   ":File transferred", teksti("HtmlList.Ftp.UploadedSuccessfully"),
                                   teksti("HtmlList.Ftp.Disconnected")}));
    EXPECT_EQ(lue_tiedosto(server.koti() + "/Leffat.html"), odotettu());
    // ftp_close_if_success is false from SetUp, so the window stays up and its close timer is
    // never started.
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->CloseTimer->isActive());
    const QStringList commands = server.komennot();
    EXPECT_TRUE(commands.contains("STOR Leffat.html")) << commands.join(" | ").toStdString();
    // The session ends with QUIT, so it is the last command the server recorded.
    EXPECT_EQ(commands.last(), "QUIT");

    // The password shows nowhere.
    const QString password = server.asetukset().password;
    // The on-screen conversation and the debug file both show the PASS command masked as "PASS
    // ****", while the USER line appears as sent.
    const QString conversation = form->MFtpMessenger->toPlainText();
    EXPECT_TRUE(conversation.contains("PASS ****")) << conversation.toStdString();
    EXPECT_TRUE(conversation.contains("USER quill"));
    EXPECT_FALSE(conversation.contains(password));
    const QByteArray logged = lue_tiedosto(logFile);
    EXPECT_TRUE(logged.contains("PASS ****"));
    EXPECT_FALSE(logged.contains(password.toUtf8()));
    EXPECT_FALSE(form->StatusBar->currentMessage().contains(password));
    EXPECT_EQ(form->MFtpMessenger->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_TRUE(form->MFtpMessenger->isReadOnly());

    // The generated list lives in a local file while the window exists; resetting the window
    // deletes it.
    EXPECT_TRUE(QFile::exists(Tupload_movielist_form::lahetettava_tiedosto()));
    form.reset();
    EXPECT_FALSE(QFile::exists(Tupload_movielist_form::lahetettava_tiedosto()));
}

TEST_F(UploadTest, ClosesTwoSecondsAfterSuccessWhenTheSettingSaysSo)
{
    FtpPalvelin server;
    kayta(server);
    asetukset_form().ftp_close_if_success.set(true);
    form = std::make_unique<Tupload_movielist_form>();
    form->template_nimi = QStringLiteral("default.html");
    // The clock starts as the success is logged, before the window can know
    // of it: a machine slow to run the test only makes the time longer.
    QElapsedTimer since;
    // vahti is the context object of the connection, so the lambda, which captures locals by
    // reference, is disconnected when the test body ends.
    QObject vahti;
    QObject::connect(form->ftplog->model(), &QAbstractItemModel::rowsInserted, &vahti, [&] {
        // The timer starts once, on the first inserted row after the success line is present;
        // later rows leave it running.
        if (!since.isValid() && loki().contains(teksti("HtmlList.Ftp.UploadedSuccessfully")))
            since.start();
    });
    form->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return since.isValid(); }, 30000)) << loki().join(" | ").toStdString();
    EXPECT_TRUE(form->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 30000));
    // The window must stay up for at least 1800 ms after the success line before it hides, and the
    // last line is still Disconnected.
    EXPECT_GE(since.elapsed(), 1800);
    EXPECT_EQ(loki().last(), teksti("HtmlList.Ftp.Disconnected"));
}

TEST_F(UploadTest, ALongerRemoteFileIsReplacedNotResumedOrAppended)
{
    FtpPalvelin server;
    kayta(server);
    QDir().mkpath(server.koti());
    // The remote file holds 200000 bytes, longer than the generated list. A resumed or appended
    // transfer would leave wrong or extra bytes, and the exact comparison below would fail.
    kirjoita_tiedosto(server.koti() + "/Leffat.html", QByteArray(200000, 'x'));
    aja();
    // Finding an existing file adds the OverWriting line between Uploading and the transfer.
    EXPECT_EQ(loki(), (QStringList{teksti("HtmlList.Ftp.Connected"), teksti("HtmlList.Ftp.Uploading"),
                                   teksti("HtmlList.Ftp.OverWriting"), ":File transferred",
                                   teksti("HtmlList.Ftp.UploadedSuccessfully"), teksti("HtmlList.Ftp.Disconnected")}));
    EXPECT_EQ(lue_tiedosto(server.koti() + "/Leffat.html"), odotettu());
    // Only the size probe may ask for a restart point, and only for 0.
    const QStringList commands = server.komennot();
    EXPECT_TRUE(commands.contains("STOR Leffat.html"));
    for (const QString &c : commands)
        EXPECT_FALSE(c.startsWith("APPE") || (c.startsWith("REST") && c != "REST 0")) << c.toStdString();
}

// One folder setting and where the file should land. stored_in is either empty or ends in a slash,
// so it joins directly with "Leffat.html". dir_changed says whether the log must show ":dir
// changed".
struct FolderCase {
    const char *folder;
    const char *stored_in; // below the home folder
    bool dir_changed;
};

class UploadFolders : public UploadTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(UploadFolders, StoreInTheFolderTheSettingNames)
{
    FtpPalvelin server;
    kayta(server);
    // Both sivut and sivut/leffat exist before the upload, so every case's target folder is there.
    QDir().mkpath(server.koti() + "/sivut/leffat");
    asetukset_form().ftp_upload_to_edit.set(GetParam().folder);
    aja();
    EXPECT_EQ(lue_tiedosto(server.koti() + "/" + GetParam().stored_in + "Leffat.html"), odotettu());
    EXPECT_EQ(loki().contains(":dir changed"), GetParam().dir_changed);
    EXPECT_EQ(loki().last(), teksti("HtmlList.Ftp.Disconnected"));
}

// "~/" and an empty setting stay in the home folder with no folder change. "~/sivut", the relative
// "sivut/leffat/" and "/sivut" each change folder. "/sivut" also lands in sivut below the server's
// home.
INSTANTIATE_TEST_SUITE_P(Cases, UploadFolders,
                         ::testing::Values(FolderCase{"~/", "", false}, FolderCase{"", "", false},
                                           FolderCase{"~/sivut", "sivut/", true},
                                           FolderCase{"sivut/leffat/", "sivut/leffat/", true},
                                           FolderCase{"/sivut", "sivut/", true}));

TEST_F(UploadTest, CollectionNameDecidesTheRemoteName)
{
    const std::pair<const char *, const char *> cases[] = {
        {"Leffat.QLT", "Leffat.html"},
        {"/home/me/elokuvat.qlt", "elokuvat.html"},
        {"C:\\Elokuvat\\Kauhu.Qlt", "Kauhu.html"},
        {"mixed/dir\\x.qlt.QLT", "x.html.html"},
        {"noext", "noext"},
    };
    // The extension is matched in any letter case, and both slash kinds split off the folder.
    // "mixed/dir\\x.qlt.QLT" keeps "x.qlt.QLT", and both ".qlt" and ".QLT" become ".html", giving
    // "x.html.html". A name with no extension is left as is.
    for (const auto &[path, remote] : cases)
        EXPECT_EQ(Tupload_movielist_form::etatiedoston_nimi(path), remote) << path;
}

TEST_F(UploadTest, ErrorCodesHaveTheirTexts)
{
    const std::pair<int, QString> cases[] = {
        {1, "Network down"},
        {7, "Connection timeout"},
        {9, "Network unreachable"},
        {11, "Connection refused"},
        {18, "You haven not specified server address?"},
        {26, teksti("HtmlList.Ftp.AccessDenied")},
        {0, "Unknown error / no details available"},
        {42, "Unknown error / no details available"},
    };
    // Each listed code maps to its own text, the access-denied one translated; 0 and 42 both get
    // the unknown-error text.
    for (const auto &[code, text] : cases)
        EXPECT_EQ(Tupload_movielist_form::virheteksti(code), text) << code;
}

// Each failure leaves the window open with its line in the log.
TEST_F(UploadTest, WrongPasswordIsAccessDenied)
{
    FtpPalvelin server;
    kayta(server);
    asetukset_form().ftp_password_edit.set("wrong-password");
    aja();
    // The log holds the failure line alone, with no Connected line. The status bar shows the
    // server's 530 reply, and the client is left disconnected.
    EXPECT_EQ(loki(), QStringList{failed() + " " + teksti("HtmlList.Ftp.AccessDenied")});
    EXPECT_TRUE(form->StatusBar->currentMessage().startsWith("530")) << form->StatusBar->currentMessage().toStdString();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->MFtp->Connected());
}

TEST_F(UploadTest, ClosedPortIsConnectionRefused)
{
    asetukset_form().ftp_port_edit.set(QString::number(qlt::test::suljettu_portti()));
    aja();
    EXPECT_EQ(loki(), QStringList{failed() + " Connection refused"});
    EXPECT_FALSE(form->StatusBar->currentMessage().isEmpty());
    EXPECT_TRUE(form->isVisible());
}

TEST_F(UploadTest, ServerThatNeverAnswersTimesOut)
{
    FtpPalvelin::Asetukset silent;
    silent.silent = true;
    FtpPalvelin server(silent);
    kayta(server);
    // The clock starts before the upload: load only makes the time longer.
    // A timeout that did not end the wait would leave no such line at all.
    QElapsedTimer t;
    t.start();
    // Both the connect and the reply timeout are 1000 ms here.
    aja("default.html", {}, 1000);
    EXPECT_EQ(loki(), QStringList{failed() + " Connection timeout"});
    EXPECT_GE(t.elapsed(), 1000);
    EXPECT_TRUE(form->isVisible());
}

// A server that keeps every reply going with continuation lines, each well
// within the reply timeout, is cut off when the whole upload has taken too long.
TEST_F(UploadTest, AServerThatDripsItsRepliesIsCutAtTheTotalBound)
{
    FtpPalvelin::Asetukset drip;
    drip.drip = 1.5;
    FtpPalvelin server(drip);
    kayta(server);
    QElapsedTimer t;
    t.start();
    form = std::make_unique<Tupload_movielist_form>();
    form->template_nimi = QStringLiteral("default.html");
    form->MFtp->ConnectTimeout = 3000;
    form->MFtp->ReplyTimeout = 3000;
    // The total bound is below each single timeout, so only the total bound can end this upload.
    form->MFtp->TotalTimeout = 2500;
    form->show();
    // The whole upload takes some 9 seconds: one that the bound did not cut
    // ends with the file on the server and no timeout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loki().join("").contains(failed()) || loki().contains(teksti("HtmlList.Ftp.Disconnected")); }, 30000))
        << loki().join(" | ").toStdString();
    EXPECT_EQ(loki().last(), failed() + " Connection timeout") << loki().join(" | ").toStdString();
    EXPECT_GE(t.elapsed(), 2500);
    // Cut off before the store finished, no file reaches the server.
    EXPECT_FALSE(QFile::exists(server.koti() + "/Leffat.html"));
    EXPECT_TRUE(form->isVisible());
}

// A passive reply that names another host: the data goes to the server's own
// address and the named host hears nothing.
TEST_F(UploadTest, APassiveReplyNamingAnotherHostIsNotFollowed)
{
    FtpPalvelin::Asetukset pasv;
    pasv.pasvHost = QStringLiteral("127.0.0.2");
    FtpPalvelin server(pasv);
    kayta(server);
    aja();
    EXPECT_TRUE(loki().contains(teksti("HtmlList.Ftp.UploadedSuccessfully"))) << loki().join(" | ").toStdString();
    EXPECT_EQ(lue_tiedosto(server.koti() + "/Leffat.html"), odotettu());
    // PASV among the commands shows the passive path was taken, and the server's record must hold
    // no TRAP entry.
    EXPECT_TRUE(server.komennot().contains("PASV")) << server.komennot().join(" | ").toStdString();
    EXPECT_TRUE(server.komennot().filter("TRAP").isEmpty()) << server.komennot().join(" | ").toStdString();
}

TEST_F(UploadTest, FolderWithoutWritePermissionRefusesTheStore)
{
    FtpPalvelin::Asetukset a;
    // lukittu is read-only in the server's settings. The upload into it ends with access denied,
    // the server's 550 reply shows in the status bar and no file is left there.
    a.readonly << "lukittu";
    FtpPalvelin server(a);
    kayta(server);
    asetukset_form().ftp_upload_to_edit.set("~/lukittu");
    aja();
    EXPECT_EQ(loki().last(), failed() + " " + teksti("HtmlList.Ftp.AccessDenied"));
    EXPECT_FALSE(QFile::exists(server.koti() + "/lukittu/Leffat.html"));
    EXPECT_TRUE(form->StatusBar->currentMessage().startsWith("550")) << form->StatusBar->currentMessage().toStdString();
}

TEST_F(UploadTest, MissingRemoteFolderIsAccessDenied)
{
    FtpPalvelin server;
    kayta(server);
    asetukset_form().ftp_upload_to_edit.set("ei/ole");
    aja();
    // A missing folder also reads as access denied, and the log holds that line alone.
    EXPECT_EQ(loki(), QStringList{failed() + " " + teksti("HtmlList.Ftp.AccessDenied")});
}

TEST_F(UploadTest, EmptyHostSaysSo)
{
    asetukset_form().ftp_host_edit.set("");
    // A valid port is set so that the host check is the one that fails.
    asetukset_form().ftp_port_edit.set("21");
    aja();
    EXPECT_EQ(loki(), QStringList{failed() + " You haven not specified server address?"});
}

TEST_F(UploadTest, BadPortsAreRefusedBeforeAnythingIsSent)
{
    FtpPalvelin server;
    // An empty field counts as not a number. "-21" parses but falls outside 1 to 65535, as do "0"
    // and "70000".
    const std::pair<const char *, const char *> cases[] = {
        {"abc", "Error: ftp port number is NOT a number"},
        {"", "Error: ftp port number is NOT a number"},
        {"0", "Error: ftp port number must be between 1 and 65535"},
        {"70000", "Error: ftp port number must be between 1 and 65535"},
        {"-21", "Error: ftp port number must be between 1 and 65535"},
    };
    for (const auto &[port, message] : cases) {
        // Resetting the scripted record for each case leaves only this case's error in virheet().
        scripted().reset();
        asetukset_form().ftp_port_edit.set(port);
        form = std::make_unique<Tupload_movielist_form>();
        form->template_nimi = "default.html";
        form->show();
        ASSERT_TRUE(QTest::qWaitFor([] { return !virheet().isEmpty(); }, 3000)) << port;
        EXPECT_EQ(virheet(), QStringList{message}) << port;
        EXPECT_TRUE(loki().isEmpty());
        EXPECT_TRUE(form->isVisible());
    }
    // After every case, the server must still have received no command within a second.
    EXPECT_FALSE(QTest::qWaitFor([&] { return !server.komennot().isEmpty(); }, 1000)) << server.komennot().join(" | ").toStdString();
}

TEST_F(UploadTest, EmptyTemplateNameIsABug)
{
    FtpPalvelin server;
    kayta(server);
    form = std::make_unique<Tupload_movielist_form>();
    // template_nimi is left empty, which the window reports as a bug before any command reaches
    // the server.
    form->show();
    ASSERT_TRUE(QTest::qWaitFor([] { return !virheet().isEmpty(); }, 3000));
    EXPECT_EQ(virheet(), QStringList{"Error: template name missing (bug)"});
    EXPECT_FALSE(QTest::qWaitFor([&] { return !server.komennot().isEmpty(); }, 1000)) << server.komennot().join(" | ").toStdString();
}

TEST_F(UploadTest, TemplateErrorSendsNothingAndClosingAbortsAndQuits)
{
    FtpPalvelin server;
    kayta(server);
    // A loop begin marker with no end makes this template invalid.
    kirjoita_tiedosto(qlt::test::homeFile("data/templates/broken.html"), "<!-- #BEGIN LOOP -->\r\nno end\r\n");
    // A name that climbs out of the templates folder is turned down the same way as the broken
    // template.
    for (const char *name : {"broken.html", "../lang/English.lang"}) {
        aja(name, teksti("HtmlList.Error.InTemplate"));
        EXPECT_EQ(loki(), (QStringList{teksti("HtmlList.Ftp.Connected"), teksti("HtmlList.Error.InTemplate")})) << name;
        EXPECT_TRUE(form->MFtp->Connected());
        form->yhdista(); // a second connect while connected is refused
        EXPECT_EQ(loki().last(), "Error: already connected?! Aborting ...");
        // Closing the still-connected window aborts the session. After the first three lines come
        // Aborted and Disconnected, the server's last command is QUIT, no STOR was ever sent and
        // the prepared file is gone.
        form->close();
        EXPECT_FALSE(form->isVisible());
        ASSERT_TRUE(QTest::qWaitFor([&] { return loki().contains(teksti("HtmlList.Ftp.Disconnected")); }, 10000));
        EXPECT_EQ(loki().mid(3), (QStringList{teksti("HtmlList.Ftp.Aborted"), teksti("HtmlList.Ftp.Disconnected")}));
        form.reset();
        const QStringList commands = server.komennot();
        EXPECT_EQ(commands.last(), "QUIT") << commands.join(" | ").toStdString();
        for (const QString &c : commands)
            EXPECT_FALSE(c.startsWith("STOR")) << c.toStdString();
        EXPECT_FALSE(QFile::exists(Tupload_movielist_form::lahetettava_tiedosto()));
    }
    QFile::remove(qlt::test::homeFile("data/templates/broken.html"));
}

TEST_F(UploadTest, TheListWindowStartsTheUploadWithItsTemplate)
{
    FtpPalvelin server;
    kayta(server);
    Ttallenna_html_lista_form list;
    list.show();
    // The list window's own template choice, compact.html, must reach the upload window.
    list.template_list->setCurrentIndex(list.template_list->findText("compact.html"));
    QString usedTemplate;
    QStringList log;
    // The upload window opens modally from the list window, so its checks run inside the modal
    // answer: wait for Disconnected, copy the log, then return a result for the dialog.
    scripted().answerModal([&](QDialog &d) {
        auto &upload = dynamic_cast<Tupload_movielist_form &>(d);
        usedTemplate = upload.template_nimi;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return upload.ftplog->count() > 0 &&
                   upload.ftplog->item(upload.ftplog->count() - 1)->text() == teksti("HtmlList.Ftp.Disconnected");
        }, 10000));
        for (int i = 0; i < upload.ftplog->count(); ++i)
            log << upload.ftplog->item(i)->text();
        return 2;
    });
    QTest::mouseClick(list.upload_list_button, Qt::LeftButton);
    EXPECT_EQ(usedTemplate, "compact.html");
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.last(), teksti("HtmlList.Ftp.Disconnected"));
    // The remote file must match generate_html's output for compact.html, not the default
    // template.
    EXPECT_EQ(lue_tiedosto(server.koti() + "/Leffat.html"), odotettu("compact.html"));
}
