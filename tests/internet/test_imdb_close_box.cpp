// Leaving the IMDb window's details view: its close box or Esc throws the
// look-up away as Cancel does, and undo after Accept gives back the card as it
// was just before the look-up. The whole program on a collection file, a
// loopback IMDb site, real keys and window events, and the saved file read back.
#include "tests/main/program_fixture.h"

#include "internet/imdb_form_code.h"
#include "net/http_cli.h"
#include "tests/internet/http_test_server.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

using namespace qlt::test;

namespace {

QJsonObject sivu(const char *nimi, const QString &host)
{
    QFile f(QStringLiteral(QLT_FIXTURE_DIR "/imdb/") + QLatin1String(nimi));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray tavut = f.readAll().replace("@HOST@", host.toLatin1()).replace("@COVERHOST@", host.toLatin1());
    return QJsonObject{{"body_hex", QString::fromLatin1(tavut.toHex())}, {"status", 200}};
}

class ImdbCloseBoxTest : public ProgramTest {
protected:
    HttpTestServer server;

    void SetUp() override
    {
        ProgramTest::SetUp();
        server.route(QStringLiteral("/Tsearch"), sivu("search.html", server.host()));
        server.route(QStringLiteral("/Title"), sivu("alien.html", server.host()));
    }

    void kaynnista_imdbhin()
    {
        kaynnista([](TOmaList &l) {
            TKortti &k = kortti(l, QStringLiteral("Alien"));
            k.ohjaaja = QStringLiteral("My stored director");
            k.varit = QStringLiteral("B/W");
        });
        ASSERT_FALSE(HasFatalFailure());
        kaynnista_imdbhin_asetukset();
    }

    // The IMDb site on loopback, the agreement accepted, no cover fetched.
    void kaynnista_imdbhin_asetukset()
    {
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
        s.enable_internal_db.set(false);
    }

    // Nothing the page gave is left in a card that held none of it.
    static void ei_haettua(const TKortti &k)
    {
        EXPECT_EQ(k.alkup_nimi, QString());
        EXPECT_EQ(k.luokitus, QString());
        EXPECT_EQ(k.juoni, QString());
        EXPECT_EQ(k.imdb_koodi, QString());
        EXPECT_EQ(k.imdb_arvosana, QString());
        EXPECT_EQ(k.kansi_url, QString());
    }

    // Ctrl+E in the cast field; the first hit is fetched and the details
    // view is left with the given key on its focused button.
    bool hae_ja_sulje(Qt::Key nappain)
    {
        bool tiedot = false;
        scripted().answerModal([&](QDialog &d) {
            auto &w = static_cast<Timdb_form &>(d);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !w.Timer->isActive() && w.Hakutulos_lista->count() > 0; }, 10000));
            QTest::keyClick(w.Hakutulos_lista, Qt::Key_Return);
            tiedot = QTest::qWaitFor([&] { return w.nakyma() == Timdb_form::Nakyma::Tiedot; }, 10000);
            EXPECT_EQ(w.focusWidget(), w.hyvaksy_button);
            QTest::keyClick(w.focusWidget() ? w.focusWidget() : &w, nappain);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 10000));
            return w.result();
        });
        QTest::keyClick(f->paanayttelijat_kentta, Qt::Key_E, Qt::ControlModifier);
        return QTest::qWaitFor([] { return scripted().count(Shown::Modal) == 1; }) && tiedot;
    }
};

// The cast typed just before Ctrl+E and the card's stored fields come back,
// the page's details go, and the keyboard is back in a field of the card.
TEST_F(ImdbCloseBoxTest, TheCloseBoxAndEscOfTheDetailsAreCancel)
{
    const struct {
        const char *tapa;
        std::function<void(Timdb_form &)> sulje;
    } tavat[] = {
        {"close box",
         [](Timdb_form &w) {
             // What the window manager sends for the close box or Alt+F4.
             QCloseEvent e;
             QCoreApplication::sendEvent(w.windowHandle(), &e);
         }},
        {"Esc", [](Timdb_form &w) { QTest::keyClick(w.focusWidget() ? w.focusWidget() : &w, Qt::Key_Escape); }},
    };
    for (const auto &t : tavat) {
        SCOPED_TRACE(t.tapa);
        kaynnista_imdbhin();
        ASSERT_FALSE(HasFatalFailure());
        f->paanayttelijat_kentta->setFocus(Qt::OtherFocusReason);
        f->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        ASSERT_TRUE(QTest::qWaitFor([this] { return f->paanayttelijat_kentta->hasFocus(); }));
        QTest::keyClicks(f->paanayttelijat_kentta, QStringLiteral("My Typed Cast"));

        bool tiedot = false, suljettu = false;
        QString loydetty_ohjaaja;
        scripted().answerModal([&](QDialog &d) {
            auto &w = static_cast<Timdb_form &>(d);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !w.Timer->isActive() && w.Hakutulos_lista->count() > 0; }, 10000));
            QTest::keyClick(w.Hakutulos_lista, Qt::Key_Return);
            tiedot = QTest::qWaitFor([&] { return w.nakyma() == Timdb_form::Nakyma::Tiedot; }, 10000);
            loydetty_ohjaaja = f->Ohjaaja_Kentta->text();
            t.sulje(w);
            suljettu = QTest::qWaitFor([&] { return !w.isVisible(); }, 2000);
            return w.result();
        });
        QTest::keyClick(f->paanayttelijat_kentta, Qt::Key_E, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([] { return scripted().count(Shown::Modal) == 1; }));
        ASSERT_TRUE(tiedot);
        EXPECT_EQ(loydetty_ohjaaja, QStringLiteral("Ridley Scott")) << "the page's details were in the fields";
        EXPECT_TRUE(suljettu);

        EXPECT_EQ(f->paanayttelijat_kentta->text(), QStringLiteral("My Typed Cast"));
        EXPECT_EQ(f->Ohjaaja_Kentta->text(), QStringLiteral("My stored director"));
        EXPECT_EQ(f->vari_kentta->currentText(), QStringLiteral("B/W"));
        EXPECT_EQ(f->AlkupNimi_kentta->text(), QString());
        f->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        ASSERT_TRUE(QTest::qWaitFor([this] {
            QWidget *w = QApplication::focusWidget();
            return w && w->window() == f && (qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w));
        })) << "the keyboard is back in a field";

        tallenna();
        const auto l = luettu();
        const TKortti *k = nimella(*l, QStringLiteral("Alien"));
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->paanayttelijat, QStringLiteral("My Typed Cast"));
        EXPECT_EQ(k->ohjaaja, QStringLiteral("My stored director"));
        EXPECT_EQ(k->varit, QStringLiteral("B/W"));
        ei_haettua(*k);
    }
}

// The cast gets more text, which is saved; the look-up is accepted; Ctrl+Z
// then takes back the look-up alone: the saved cast stays, what the page
// wrote goes. A second undo gives the same card.
TEST_F(ImdbCloseBoxTest, UndoAfterAcceptGivesBackTheCardAsJustBeforeTheLookUp)
{
    kaynnista([](TOmaList &l) {
        TKortti &k = kortti(l, QStringLiteral("Alien"));
        k.ohjaaja = QStringLiteral("My stored director");
        k.paanayttelijat = QStringLiteral("Stored Cast");
    });
    ASSERT_FALSE(HasFatalFailure());
    kaynnista_imdbhin_asetukset();
    kirjoita_loppuun(f->paanayttelijat_kentta, QStringLiteral(", Added Actor"));
    tallenna();
    ASSERT_EQ(nimella(*luettu(), QStringLiteral("Alien"))->paanayttelijat, QStringLiteral("Stored Cast, Added Actor"));

    f->paanayttelijat_kentta->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([this] { return f->paanayttelijat_kentta->hasFocus(); }));
    ASSERT_TRUE(hae_ja_sulje(Qt::Key_Space));
    tallenna();
    {
        const auto l = luettu();
        const TKortti *k = nimella(*l, QStringLiteral("Alien"));
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->ohjaaja, QStringLiteral("Ridley Scott")) << "the look-up was accepted";
        EXPECT_EQ(k->imdb_koodi, QStringLiteral("0078748"));
        EXPECT_NE(k->paanayttelijat, QStringLiteral("Stored Cast, Added Actor"));
    }

    for (int kerta = 1; kerta <= 2; ++kerta) {
        SCOPED_TRACE(kerta);
        f->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        QTest::keyClick(f->focusWidget() ? f->focusWidget() : f, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(f->paanayttelijat_kentta->text(), QStringLiteral("Stored Cast, Added Actor"));
        EXPECT_EQ(f->Ohjaaja_Kentta->text(), QStringLiteral("My stored director"));
        tallenna();
        const auto l = luettu();
        const TKortti *k = nimella(*l, QStringLiteral("Alien"));
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->paanayttelijat, QStringLiteral("Stored Cast, Added Actor"));
        EXPECT_EQ(k->ohjaaja, QStringLiteral("My stored director"));
        ei_haettua(*k);
    }
}

} // namespace
