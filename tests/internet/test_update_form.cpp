// The update of the shared movie database against the local test server:
// the log, the three database files and what tietokanta holds afterwards.
#include "core/asetukset_form_code.h"
#include "core/database_code.h"
#include "core/sisainen_haku.h"
#include "core/tiedostonkasittely.h"
#include "internet/update_form_code.h"
#include "support/resource_limits.h"
#include "support/scripted_interaction.h"
#include "support/test_home.h"
#include "tests/internet/http_test_server.h"
#include "tests/main/main_form_fixture.h"

#include <QFile>
#include <QMouseEvent>
#include <QTimer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace qlt::test;

namespace {

// kDb is the installed database and kVanha where the replaced one is kept, per the good file case.
// kUusi is the download, which every case expects gone at the end.
const QString kDb = QStringLiteral("dbase.qlt");
const QString kVanha = QStringLiteral("vanha_dbase.qlt");
const QString kUusi = QStringLiteral("updated.qlt");

// kortit builds a null card at index 0 and then maara cards named after the prefix and their
// number, all from 1999. For example, Old and 12 give 13 entries, Old 1 to Old 12.
TOmaList kortit(const QString &etuliite, int maara)
{
    TOmaList l;
    l.add(luo_nollakortti());
    for (int i = 1; i <= maara; ++i) {
        auto k = std::make_unique<TKortti>();
        k->nimi = etuliite + u' ' + QString::number(i);
        k->vuosi = QStringLiteral("1999");
        l.add(std::move(k));
    }
    return l;
}

// A collection as plain text.
QByteArray teksti(const QString &etuliite, int maara)
{
    return "Hae Quillotheque\r\n" + kokoelman_teksti(kortit(etuliite, maara));
}

// The same as an archive, as the server ships it.
QByteArray arkisto(const QString &etuliite, int maara)
{
    // The archive bytes come from saving the list to a temporary file in the home directory and
    // reading that file back. The file is removed before returning.
    TOmaList l = kortit(etuliite, maara);
    const QString nimi = homeFile(QStringLiteral("arkisto.tmp"));
    tallenna_tiedosto(nimi, l, false);
    QByteArray tavut = readHomeFile(QStringLiteral("arkisto.tmp"));
    QFile::remove(nimi);
    return tavut;
}

// nullopt for a missing file lets expectations tell absence from an empty file.
std::optional<QByteArray> tiedosto(const QString &nimi)
{
    if (!QFile::exists(nimi))
        return std::nullopt;
    return readHomeFile(nimi);
}

// The file is removed first, so nullopt leaves no file at all.
void aseta(const QString &nimi, const std::optional<QByteArray> &tavut)
{
    QFile::remove(nimi);
    if (tavut)
        writeHomeFile(nimi, *tavut);
}

// Index 0 is skipped, so only the real cards' names are compared.
QStringList nimet(const TOmaList &l)
{
    QStringList out;
    for (qsizetype i = 1; i < l.count(); ++i)
        out << l[i].nimi;
    return out;
}

// The test server takes the body as hex along with a status, which defaults to 200.
QJsonObject vastaus(const QByteArray &tavut, int status = 200)
{
    return {{"body_hex", QString::fromLatin1(tavut.toHex())}, {"status", status}};
}

class UpdateFormTest : public ::testing::Test {
protected:
    HttpTestServer server;

    // The static limits of Tupdate_form are restored before each test because some tests lower
    // them. They are 2000 and 500, 15*60*1000 = 900000 ms, and 256*1024*1024 = 268435456 bytes.
    void SetUp() override
    {
        scripted().reset();
        lataa_englanti();
        Tupdate_form::oletus_yhteysaika = 2000;
        Tupdate_form::oletus_hiljaisuus = 500;
        Tupdate_form::oletus_enimmaisaika = 15 * 60 * 1000;
        Tupdate_form::oletus_enimmaiskoko = qint64(256) * 1024 * 1024;
        // A null nimea_uudelleen leaves renaming to the form's own default; one case installs a
        // failing replacement.
        Tupdate_form::nimea_uudelleen = nullptr;
        asetukset_form().asetukset.paivitysosoite = QString::fromLatin1(server.url(QStringLiteral("/db/")));
        tietokanta.clear();
    }
    void TearDown() override
    {
        Tupdate_form::nimea_uudelleen = nullptr;
        tietokanta.clear();
        pudota_tietokannan_hakemisto();
        for (const QString &n : {kDb, kVanha, kUusi})
            QFile::remove(n);
        scripted().reset();
    }
};

const QString kYhdistetaan = QStringLiteral("Yhdistetään palvelimelle");
const QString kVastaanotettu = QStringLiteral("Tiedosto vastaanotettu");
const QString kEpaonnistui = QStringLiteral("VIRHE: Päivitys epäonnistui!");
// The installation lines begin with an empty log line, which is why kAsennus starts with
// QString().
const QStringList kAsennus = {QString(), QStringLiteral("Asennetaan uusi tietokanta"),
                              QStringLiteral("Päivitys suoritettu")};
const QStringList kKatkesi = {kYhdistetaan, QStringLiteral("VIRHE: Yhteys palvelimelle katkennut, keskeytetään"),
                              kEpaonnistui};

// Each row sets the files before the update, whether tietokanta was loaded, and the server's
// answer. It then expects the exact log, both database files and the names tietokanta holds
// afterwards. A refused update keeps the loaded list only when one was loaded (404, 50 bytes);
// otherwise tietokanta stays empty.
TEST_F(UpdateFormTest, EachOutcomeOfTheUpdate)
{
    const QByteArray vanha = arkisto(QStringLiteral("Old"), 12);
    const QByteArray uusi = arkisto(QStringLiteral("New"), 40);
    const QByteArray pieni = arkisto(QStringLiteral("Few"), 1);
    // The size checks give the cases meaning. pieni is a real archive smaller than the installed
    // one and is refused for its size. iso_roska is larger than it by 500 bytes and is refused as
    // not a database.
    ASSERT_GT(uusi.size(), vanha.size());
    ASSERT_GT(pieni.size(), 100);
    ASSERT_LT(pieni.size(), vanha.size());
    const QByteArray roska50(50, 'x');
    const QByteArray iso_roska(vanha.size() + 500, 'y');
    const QByteArray muinainen = teksti(QStringLiteral("Ancient"), 2);
    const QStringList vanhat = nimet(kortit(QStringLiteral("Old"), 12));
    const QStringList uudet = nimet(kortit(QStringLiteral("New"), 40));
    using Opt = std::optional<QByteArray>;

    const struct {
        const char *nimi;
        QJsonObject reitti;
        Opt db, varmuus;      // before
        bool ladattu;         // tietokanta loaded before the update
        // When set, renames from kUusi fail and all others still happen. The expected outcome is
        // the old database in place, no backup file and a log that stops at the [#1] error.
        bool toinen_nimeaminen_epaonnistuu;
        QStringList loki;
        Opt db_jalkeen, varmuus_jalkeen;
        QStringList tietokannassa;
    } tapaukset[] = {
        {"good file", vastaus(uusi), vanha, std::nullopt, true, false,
         QStringList{kYhdistetaan, kVastaanotettu} + kAsennus, uusi, vanha, uudet},
        {"first install", vastaus(uusi), std::nullopt, std::nullopt, false, false,
         QStringList{kYhdistetaan, kVastaanotettu} + kAsennus, uusi, std::nullopt, uudet},
        {"second install", vastaus(uusi), vanha, muinainen, false, false,
         QStringList{kYhdistetaan, kVastaanotettu} + kAsennus, uusi, vanha, uudet},
        {"404", vastaus("<html>\r\n<h1>404 Not Found</h1>\r\n</html>\r\n", 404), vanha, muinainen, true, false,
         {kYhdistetaan, kEpaonnistui, QStringLiteral("VIRHE: HTTP virhe 404,"),
          QStringLiteral("       tiedostoa ei löydy palvelimelta")},
         vanha, muinainen, vanhat},
        {"401", vastaus("who are you", 401), vanha, std::nullopt, false, false,
         {kYhdistetaan, QStringLiteral("VIRHE: [#2] Authentication Needed"),
          QStringLiteral("       emailaa tästä tekijälle"), kEpaonnistui},
         vanha, std::nullopt, {}},
        {"redirect", QJsonObject{{"redirect", QString::fromLatin1(server.url(QStringLiteral("/moved/updated.qlt")))}},
         vanha, std::nullopt, false, false,
         QStringList{kYhdistetaan, QStringLiteral("Yhteys ohjattu toiseen osoitteeseen..."), kVastaanotettu} + kAsennus,
         uusi, vanha, uudet},
        {"cut off", QJsonObject{{"body_hex", QString::fromLatin1(uusi.toHex())}, {"short", 40}}, vanha, std::nullopt,
         false, false, kKatkesi, vanha, std::nullopt, {}},
        {"never answers", QJsonObject{{"body_hex", QString::fromLatin1(uusi.toHex())}, {"stall", 5}}, vanha,
         std::nullopt, false, false, kKatkesi, vanha, std::nullopt, {}},
        {"50 bytes of garbage", vastaus(roska50), vanha, muinainen, true, false,
         {kYhdistetaan, kVastaanotettu, QStringLiteral("VIRHE: Tietokannan hakeminen epäonnistui"),
          QStringLiteral("       Vastaanotettu tiedosto ei ole tietokanta")},
         vanha, muinainen, vanhat},
        {"garbage larger than the database", vastaus(iso_roska), vanha, std::nullopt, false, false,
         {kYhdistetaan, kVastaanotettu, QStringLiteral("VIRHE: Tietokannan hakeminen epäonnistui"),
          QStringLiteral("       Vastaanotettu tiedosto ei ole tietokanta")},
         vanha, std::nullopt, {}},
        {"smaller real file", vastaus(pieni), vanha, std::nullopt, false, false,
         {kYhdistetaan, kVastaanotettu, QStringLiteral("VIRHE: Tietokannan hakeminen epäonnistui"),
          QStringLiteral("       Vastaanotettun tiedoston koko on väärä")},
         vanha, std::nullopt, {}},
        {"second rename fails", vastaus(uusi), vanha, muinainen, true, true,
         {kYhdistetaan, kVastaanotettu, QString(), QStringLiteral("Asennetaan uusi tietokanta"),
          QStringLiteral("VIRHE: [#1] Päivityksessä! emailaa tästä tekijälle!")},
         vanha, std::nullopt, vanhat},
    };

    for (const auto &t : tapaukset) {
        SCOPED_TRACE(t.nimi);
        server.route(QStringLiteral("/db/updated.qlt"), t.reitti);
        server.route(QStringLiteral("/moved/updated.qlt"), vastaus(uusi));
        aseta(kDb, t.db);
        aseta(kVanha, t.varmuus);
        // A stale kUusi is planted in every round; no outcome may leave it behind.
        aseta(kUusi, QByteArray("left from before"));
        tietokanta.clear();
        if (t.ladattu) {
            lue_sisainen_tietokanta();
            // 13 is the null card plus the 12 Old cards.
            ASSERT_EQ(tietokanta.count(), 13);
        }
        Tupdate_form::nimea_uudelleen = nullptr;
        if (t.toinen_nimeaminen_epaonnistuu)
            Tupdate_form::nimea_uudelleen = [](const QString &from, const QString &to) {
                // Only a rename whose source is kUusi fails; every other rename is passed to
                // QFile::rename.
                return from == kUusi ? false : QFile::rename(from, to);
            };

        Tupdate_form form;
        form.show();
        QList<bool> ok_kaytossa;
        // OK's state is recorded at each new log row, so any moment of the run with OK enabled is
        // caught.
        QObject::connect(form.logi->model(), &QAbstractItemModel::rowsInserted, &form,
                         [&] { ok_kaytossa << form.ok_button->isEnabled(); });
        // The checks follow the click directly, so the whole update must have run inside the
        // click's handling.
        QTest::mouseClick(form.paivita_button, Qt::LeftButton);

        // Joining with | puts the whole log into the failure message as one string.
        EXPECT_EQ(form.lokirivit().join(u'|').toStdString(), t.loki.join(u'|').toStdString());
        EXPECT_FALSE(ok_kaytossa.contains(true)) << "OK is disabled while the update runs";
        EXPECT_TRUE(form.ok_button->isEnabled());
        EXPECT_TRUE(form.paivita_button->isEnabled());
        EXPECT_TRUE(form.tilanne->text().isEmpty());
        EXPECT_EQ(tiedosto(kDb), t.db_jalkeen);
        EXPECT_EQ(tiedosto(kVanha), t.varmuus_jalkeen);
        EXPECT_FALSE(QFile::exists(kUusi));
        EXPECT_EQ(nimet(tietokanta), t.tietokannassa);
        // No message box of either kind may appear. The last shown text is printed when one does.
        EXPECT_EQ(scripted().count(Shown::Message) + scripted().count(Shown::Plain), 0)
            << scripted().texts().back().toStdString();
        // avattu.$$$ must not be left in the working directory by any outcome.
        EXPECT_FALSE(QFile::exists(QStringLiteral("avattu.$$$")));
    }
}

TEST_F(UpdateFormTest, TheReplyHeaderIsKeptAndNoProxyIsUsed)
{
    server.route(QStringLiteral("/db/updated.qlt"), vastaus(teksti(QStringLiteral("New"), 1)));
    aseta(kDb, std::nullopt);
    // The proxy variable names a port nothing listens on; the update still reaching the server
    // shows it was bypassed.
    qputenv("http_proxy", "http://127.0.0.1:1/");
    Tupdate_form form;
    form.show();
    QTest::mouseClick(form.paivita_button, Qt::LeftButton);
    qunsetenv("http_proxy");
    EXPECT_EQ(form.lokirivit().last(), QStringLiteral("Päivitys suoritettu"));
    // Head.txt is expected to hold the reply's header, starting with its status line.
    const QByteArray otsake = readHomeFile(QStringLiteral("Head.txt"));
    EXPECT_TRUE(otsake.startsWith("HTTP/1.1 200")) << otsake.constData();
    EXPECT_EQ(server.requestLines(), QStringList{QStringLiteral("GET /db/updated.qlt HTTP/1.1")});
}

// An empty address and an ftp address both end with the failure line, leave the database bytes
// untouched and send nothing to the server.
TEST_F(UpdateFormTest, AnEmptyOrBadAddressEndsAsAFailure)
{
    aseta(kDb, teksti(QStringLiteral("Old"), 2));
    for (const char *osoite : {"", "ftp://127.0.0.1/"}) {
        asetukset_form().asetukset.paivitysosoite = QString::fromLatin1(osoite);
        Tupdate_form form;
        form.show();
        QTest::mouseClick(form.paivita_button, Qt::LeftButton);
        EXPECT_EQ(form.lokirivit().last(), kEpaonnistui) << osoite;
        EXPECT_EQ(tiedosto(kDb), teksti(QStringLiteral("Old"), 2));
    }
    EXPECT_TRUE(server.requestLines().isEmpty());
}

// The dialog is 370 by 227 with a close box. Esc leaves it open, while close() ends it with the
// same Accepted result execModal gives for OK.
TEST_F(UpdateFormTest, WhenIdleEscStaysAndTheCloseBoxLeavesAsOkDoes)
{
    Tupdate_form form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Päivitä tietokanta..."));
    EXPECT_EQ(form.size(), QSize(370, 227));
    EXPECT_TRUE(form.windowFlags() & Qt::WindowCloseButtonHint);
    scripted().answerModal([](QDialog &d) {
        auto &f = static_cast<Tupdate_form &>(d);
        QTest::keyClick(&f, Qt::Key_Escape);
        EXPECT_TRUE(f.isVisible()) << "Esc does not leave the window";
        f.close();
        EXPECT_FALSE(f.isVisible());
        return f.result();
    });
    EXPECT_EQ(qlt::ui().execModal(form), QDialog::Accepted);
}

// Servers that never end, trickle or announce a huge file: the update stops
// within its bounds, deletes what it received and keeps the old database.
TEST_F(UpdateFormTest, HostileServersAreCutOffAndTheOldDatabaseStays)
{
    // The size limit is lowered to 2*1024*1024 = 2097152 bytes and the time limit to 1500 ms. The
    // endless body and the announced 10000000000 bytes end in the size error, without the received
    // line. The one-byte drip ends like a broken connection, as kKatkesi.
    const QByteArray vanha = arkisto(QStringLiteral("Old"), 12);
    const QStringList vanhat = nimet(kortit(QStringLiteral("Old"), 12));
    Tupdate_form::oletus_enimmaiskoko = 2 * 1024 * 1024;
    Tupdate_form::oletus_enimmaisaika = 1500;
    const QStringList kokoVaara = {kYhdistetaan, QStringLiteral("VIRHE: Tietokannan hakeminen epäonnistui"),
                                   QStringLiteral("       Vastaanotettun tiedoston koko on väärä"), kEpaonnistui};
    const struct {
        const char *nimi;
        QJsonObject reitti;
        QStringList loki;
    } tapaukset[] = {
        {"endless", QJsonObject{{"endless", true}, {"limit", 20}}, kokoVaara},
        {"announces 10 GB", QJsonObject{{"body_hex", QString::fromLatin1(vanha.toHex())}, {"length", "10000000000"}},
         kokoVaara},
        {"one byte at a time", QJsonObject{{"drip", 0.2}, {"limit", 20}}, kKatkesi},
    };
    for (const auto &t : tapaukset) {
        SCOPED_TRACE(t.nimi);
        server.route(QStringLiteral("/db/updated.qlt"), t.reitti);
        aseta(kDb, vanha);
        tietokanta.clear();
        lue_sisainen_tietokanta();
        Tupdate_form form;
        form.show();
        // The servers stop by themselves only after 20 seconds: an update
        // past its bounds would end then, with another log. The CPU time of
        // every thread catches one that spins meanwhile.
        const qint64 cpu = qlt::test::processCpuMs();
        QTest::mouseClick(form.paivita_button, Qt::LeftButton);
        // CPU time over all threads stays under 4000 ms, so a loop that spins while waiting fails
        // here even when the log is right.
        EXPECT_LT(qlt::test::processCpuMs() - cpu, 4000) << "ms of CPU";
        EXPECT_EQ(form.lokirivit().join(u'|').toStdString(), t.loki.join(u'|').toStdString());
        // After each refusal the old bytes, no download, no backup and the old names in tietokanta
        // must all remain.
        EXPECT_EQ(tiedosto(kDb), vanha);
        EXPECT_FALSE(QFile::exists(kUusi));
        EXPECT_FALSE(QFile::exists(kVanha));
        EXPECT_EQ(nimet(tietokanta), vanhat);
    }
}

// During a slow transfer the disabled buttons drop their clicks, and Esc or
// the close box ends the transfer with the old database in place.
TEST_F(UpdateFormTest, EscOrTheCloseBoxEndsASlowTransfer)
{
    const QByteArray vanha = arkisto(QStringLiteral("Old"), 3);
    // Silence is raised to 5000 ms so the drip is not cut off by silence before Esc or the close
    // box can act.
    Tupdate_form::oletus_hiljaisuus = 5000;
    server.route(QStringLiteral("/db/updated.qlt"), QJsonObject{{"drip", 0.2}, {"limit", 20}});
    for (const bool esc : {true, false}) {
        SCOPED_TRACE(esc ? "Esc" : "close box");
        server.clearLog();
        aseta(kDb, vanha);
        Tupdate_form form;
        form.show();
        // Once the server has the request, however long a loaded machine
        // takes to send it: the transfer runs.
        const auto kesken = server.whenRequested(&form, [&] {
            QTest::mouseClick(form.paivita_button, Qt::LeftButton);
            QTest::mouseClick(form.ok_button, Qt::LeftButton);
            EXPECT_TRUE(form.isVisible());
            if (esc)
                QTest::keyClick(&form, Qt::Key_Escape);
            else
                form.close();
        });
        // The dripping server stops only after 20 seconds: a transfer that
        // Esc or the close box did not end would end then, with another log.
        const qint64 cpu = qlt::test::processCpuMs();
        QTest::mouseClick(form.paivita_button, Qt::LeftButton);
        // A transfer still running would spend the server's 20 seconds; the CPU bound also catches
        // busy waiting.
        EXPECT_LT(qlt::test::processCpuMs() - cpu, 2000) << "ms of CPU";
        // Cancelling gives its own two lines before the failure line and leaves the window open
        // with OK enabled again.
        EXPECT_EQ(form.lokirivit(), (QStringList{kYhdistetaan, QStringLiteral("VIRHE: Päivitys keskeytetty,"),
                                                 QStringLiteral("       vanha tietokanta säilyy"), kEpaonnistui}));
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(form.ok_button->isEnabled());
        EXPECT_EQ(tiedosto(kDb), vanha);
        EXPECT_FALSE(QFile::exists(kUusi));
        // One request line shows the click on the disabled update button did not start a second
        // update.
        EXPECT_EQ(server.requestLines().size(), 1) << "no second update started";
    }
}

// Clicks that the window system hands over only after the work are dropped
// too: the buttons are still disabled when they arrive.
TEST_F(UpdateFormTest, ClicksQueuedWhileTheButtonsAreDisabledAreNotReplayed)
{
    // 500 bytes of x are refused as not a database, which writes the line the handler below waits
    // for.
    server.route(QStringLiteral("/db/updated.qlt"), vastaus(QByteArray(500, 'x')));
    aseta(kDb, std::nullopt);
    Tupdate_form form;
    form.show();
    const auto napsauta = [](QPushButton *b) {
        const QPointF p = QRectF(b->rect()).center();
        for (QEvent::Type tyyppi : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(b, new QMouseEvent(tyyppi, p, b->mapToGlobal(p), Qt::LeftButton,
                                                           tyyppi == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                           Qt::NoModifier));
    };
    // The refused download's last line is written just before the end.
    int napsautettu = 0;
    QObject::connect(form.logi->model(), &QAbstractItemModel::rowsInserted, &form, [&] {
        // The click pairs are posted only for the refused download's last line; napsautettu must
        // end at 1.
        if (form.lokirivit().last().contains(QStringLiteral("ei ole tietokanta"))) {
            EXPECT_FALSE(form.paivita_button->isEnabled());
            napsauta(form.paivita_button);
            napsauta(form.ok_button);
            ++napsautettu;
        }
    });
    QTest::mouseClick(form.paivita_button, Qt::LeftButton);
    ASSERT_EQ(napsautettu, 1) << "the refused download's line never came";
    // Delivers the queued clicks. The window still showing and a single request mean neither OK
    // nor a new update took them.
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(server.requestLines().size(), 1);
}

// The one setting serves the version check and the update, in either spelling.
TEST_F(UpdateFormTest, TheUpdateAddressIsTakenInEitherSpelling)
{
    // Five spellings are tried: bare host, with http and a slash, uppercase scheme without a
    // slash, a /db/ path, and a /db path padded with spaces and no slash. Each must yield one GET
    // of updated.qlt under the given path and install the file.
    const QByteArray uusi = teksti(QStringLiteral("New"), 1);
    server.route(QStringLiteral("/updated.qlt"), vastaus(uusi));
    server.route(QStringLiteral("/db/updated.qlt"), vastaus(uusi));
    const struct {
        QString osoite;
        const char *pyynto;
    } tapaukset[] = {
        {server.host(), "GET /updated.qlt HTTP/1.1"},
        {QStringLiteral("http://%1/").arg(server.host()), "GET /updated.qlt HTTP/1.1"},
        {QStringLiteral("HTTP://%1").arg(server.host()), "GET /updated.qlt HTTP/1.1"},
        {QStringLiteral("http://%1/db/").arg(server.host()), "GET /db/updated.qlt HTTP/1.1"},
        {QStringLiteral(" %1/db ").arg(server.host()), "GET /db/updated.qlt HTTP/1.1"},
    };
    for (const auto &t : tapaukset) {
        SCOPED_TRACE(t.osoite.toStdString());
        server.clearLog();
        aseta(kDb, std::nullopt);
        asetukset_form().asetukset.paivitysosoite = t.osoite;
        Tupdate_form form;
        form.show();
        QTest::mouseClick(form.paivita_button, Qt::LeftButton);
        EXPECT_EQ(server.requestLines(), QStringList{QLatin1String(t.pyynto)});
        EXPECT_EQ(tiedosto(kDb), uusi);
    }
}

TEST_F(UpdateFormTest, TheIndicatorTurnsEveryTwentyFivePacketsAcrossUpdates)
{
    // The counter is reset first, as it is shared by every Tupdate_form and outlives them.
    update_pakettilaskuri() = 0;
    QString merkit;
    {
        Tupdate_form eka;
        for (int i = 0; i < 13; ++i) {
            eka.httpPacketRecvd();
            // Index 25 is the character after the 25-letter prefix Vastaanotetaan tiedostoa.
            // leftJustified turns a missing character into a dot.
            merkit += eka.tilanne->text().mid(25, 1).leftJustified(1, u'.');
        }
    }
    Tupdate_form toka;
    for (int i = 0; i < 13; ++i) {
        toka.httpPacketRecvd();
        EXPECT_TRUE(toka.tilanne->text().startsWith(QStringLiteral("Vastaanotetaan tiedostoa ")));
        merkit += toka.tilanne->text().mid(25, 1).leftJustified(1, u'.');
    }
    // 26 calls give runs of five: |, /, -, \, nothing, then | again. eka's 13 calls end after
    // three dashes and toka continues with the other two, showing the count carries across
    // windows.
    EXPECT_EQ(merkit, QStringLiteral("|||||/////-----\\\\\\\\\\.....|"));

    // A real transfer counts its packets on the same counter.
    server.route(QStringLiteral("/db/updated.qlt"), vastaus(teksti(QStringLiteral("New"), 1)));
    aseta(kDb, std::nullopt);
    const int ennen = update_pakettilaskuri();
    QTest::mouseClick(toka.paivita_button, Qt::LeftButton);
    // A real download must also move the same counter.
    EXPECT_NE(update_pakettilaskuri(), ennen);
}

} // namespace

// Downloads that pass the size rule and would cost card by card far more
// than they hold: end markers around two cards, end markers alone, tiny
// one-letter cards. Each is checked, and installed and read again when it
// holds cards, within a bound far below that; the one without cards and the
// one of tiny cards are refused and the installed database stays.
TEST_F(UpdateFormTest, FilesOfEndMarkersOrTinyCardsCostNoMoreThanTheyHold)
{
    // Each corpus file is larger than the installed archive, so none is refused for being smaller.
    // The markers archive is installed and searched; the plain markers file and the tiny cards are
    // refused with the not-a-database lines.
    const QByteArray vanha = arkisto(QStringLiteral("Old"), 12);
    const QStringList vanhat = nimet(kortit(QStringLiteral("Old"), 12));
    const QStringList kieltaytyy = {kYhdistetaan, kVastaanotettu, QStringLiteral("VIRHE: Tietokannan hakeminen epäonnistui"),
                                    QStringLiteral("       Vastaanotettu tiedosto ei ole tietokanta")};
    const QString korpus = QStringLiteral(QLT_SOURCE_DIR "/tools/fuzz/corpus/");
    const struct {
        QString tiedosto;
        bool asennetaan;
    } tapaukset[] = {
        {korpus + "collection_archive/markers.qlt", true},
        {korpus + "collection/markers.qlt", false},
        {korpus + "collection_archive/tinycards.qlt", false},
    };
    for (const auto &t : tapaukset) {
        SCOPED_TRACE(t.tiedosto.toStdString());
        QFile f(t.tiedosto);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray tavut = f.readAll();
        ASSERT_GT(tavut.size(), vanha.size());
        server.route(QStringLiteral("/db/updated.qlt"), vastaus(tavut));
        aseta(kDb, vanha);
        aseta(kVanha, std::nullopt);
        tietokanta.clear();
        lue_sisainen_tietokanta();
        Tupdate_form form;
        form.show();
        {
            // The limit of 512 << 20 = 536870912 bytes of address space holds while the update
            // runs and, for the installed file, while the search runs. Work costing far more than
            // the file holds would fail inside it.
            const AddressSpaceLimit raja(qint64(512) << 20);
            QTest::mouseClick(form.paivita_button, Qt::LeftButton);
            if (t.asennetaan)
                EXPECT_TRUE(tietokannan_hakemisto().hae(QStringLiteral("Hostile one")).tarkat == std::vector<int>{1});
        }
        if (t.asennetaan) {
            EXPECT_EQ(form.lokirivit().join(u'|').toStdString(),
                      (QStringList{kYhdistetaan, kVastaanotettu} + kAsennus).join(u'|').toStdString());
            EXPECT_EQ(tiedosto(kDb), tavut);
            EXPECT_EQ(nimet(tietokanta), QStringList({"Hostile one", "Hostile two"}));
        } else {
            EXPECT_EQ(form.lokirivit().join(u'|').toStdString(), kieltaytyy.join(u'|').toStdString());
            EXPECT_EQ(tiedosto(kDb), vanha);
            EXPECT_EQ(nimet(tietokanta), vanhat);
        }
        EXPECT_FALSE(QFile::exists(kUusi));
        // The search index is dropped each round so the next file's install builds its own.
        pudota_tietokannan_hakemisto();
    }
}
