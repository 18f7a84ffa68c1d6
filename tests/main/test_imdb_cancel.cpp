// Ctrl+E on the shown card and Cancel in the IMDb window: the card goes back
// to what it held when the look-up began, typing and earlier stores included.
#include "card_editor_fixture.h"

#include "net/http_cli.h"
#include "internet/imdb_form_code.h"
#include "tests/internet/http_test_server.h"

#include <QListWidget>
#include <QTimer>
#include <QPushButton>

using namespace qlt::test;

namespace {

// Reads an IMDb page from the fixtures and points its @HOST@ and @COVERHOST@ links at the test
// server, so later requests come back to it; the page goes into the server's route answer as hex
// with status 200. A fixture that cannot be opened fails the test, but an empty body is still
// returned.
QJsonObject sivu(const char *nimi, const QString &host)
{
    QFile f(QStringLiteral(QLT_FIXTURE_DIR "/imdb/") + QLatin1String(nimi));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray tavut = f.readAll().replace("@HOST@", host.toLatin1()).replace("@COVERHOST@", host.toLatin1());
    return QJsonObject{{"body_hex", QString::fromLatin1(tavut.toHex())}, {"status", 200}};
}

class ImdbCancelTest : public CardEditorTest {
protected:
    HttpTestServer server;

    // Both default timeouts of THttpCli are cut to 2000, and every IMDb and cover server in the
    // settings is this test server, so the look-up never leaves the machine.
    void SetUp() override
    {
        CardEditorTest::SetUp();
        THttpCli::oletus_yhteysaika = 2000;
        THttpCli::oletus_hiljaisuus = 2000;
        Tasetukset_store &s = asetukset_form();
        s.asetukset.warn_imdb = 1;
        s.asetukset.versio_tarkistettu = true;
        s.asetukset.paivitysosoite.clear();
        s.asetukset.dl_cover_default = false;
        s.asetukset.imdb_us_palvelin = server.host();
        s.asetukset.imdb_alias_palvelin = server.host();
        s.asetukset.kansikuvapalvelin1 = server.host();
        s.use_akas.set(false);
        s.translate_genres.set(false);
        s.proxy_enabled.set(false);
        server.route(QStringLiteral("/Tsearch"), sivu("search.html", server.host()));
        server.route(QStringLiteral("/Title"), sivu("alien.html", server.host()));
        // The look-up window is opened through the real imdb_form, so the scripted answer below
        // gets the actual Timdb_form.
        form->ikkunat.imdb_form = [](const QString &hakusana) { imdb_form(hakusana); };
        form->updatefields();
    }
};

TEST_F(ImdbCancelTest, CancelKeepsWhatWasTypedAndStoredBeforeTheLookUp)
{
    // Stored earlier on this card with Enter, then a name typed over the old one.
    form->Ohjaaja_Kentta->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    QTest::keyClicks(form->Ohjaaja_Kentta, QStringLiteral("Ridley"));
    // Enter stores the director on card 1 before the look-up begins.
    QTest::keyClick(form->Ohjaaja_Kentta, Qt::Key_Return);
    ASSERT_EQ(korttilista[1].ohjaaja, QStringLiteral("Ridley"));
    form->nimi_kentta->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    form->nimi_kentta->selectAll();
    // The name is typed over the old one but not stored.
    QTest::keyClicks(form->nimi_kentta, QStringLiteral("Alien"));

    bool tiedot = false;
    // Runs while the IMDb window is modal: it waits for the search to finish, picks the first hit
    // with Enter, waits for the details, then cancels with Esc.
    scripted().answerModal([&](QDialog &d) {
        auto &w = static_cast<Timdb_form &>(d);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w.Timer->isActive() && w.Hakutulos_lista->count() > 0; }, 10000));
        QTest::keyClick(w.Hakutulos_lista, Qt::Key_Return);
        tiedot = QTest::qWaitFor([&] { return w.nakyma() == Timdb_form::Nakyma::Tiedot; }, 10000);
        // The details are in the fields now.
        EXPECT_EQ(form->AlkupNimi_kentta->text(), QStringLiteral("Alien"));
        QTest::keyClick(w.hyvaksy_button, Qt::Key_Escape);
        return w.result();
    });
    // Ctrl+E starts the look-up; the answer above runs inside this call.
    QTest::keyClick(form->nimi_kentta, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(scripted().count(Shown::Modal), 1);
    EXPECT_TRUE(tiedot);
    EXPECT_EQ(form->nimi_kentta->text(), QStringLiteral("Alien"));
    EXPECT_EQ(form->Ohjaaja_Kentta->text(), QStringLiteral("Ridley"));
    // The original name filled in by the details is undone by Cancel, in the field and on the
    // card.
    EXPECT_EQ(form->AlkupNimi_kentta->text(), QString());
    const TKortti &k = korttilista[1];
    EXPECT_EQ(k.nimi, QStringLiteral("Alien"));
    EXPECT_EQ(k.ohjaaja, QStringLiteral("Ridley"));
    EXPECT_EQ(k.alkup_nimi, QString());
    EXPECT_EQ(k.imdb_koodi, QString());
}

} // namespace
