// The IMDb window end to end: the real window, real mouse and keys, the
// scripted seam, and the local test server standing in for the movie site.
#include "internet/imdb_form_code.h"
#include "internet/imdb_warn_code.h"
#include "main/main_form_code.h"
#include "main/peruuta_muutokset.h"
#include "net/http_cli.h"
#include "support/event_loop_watch.h"
#include "support/recording_opener.h"
#include "support/resource_limits.h"
#include "support/shown_texts.h"
#include "support/test_home.h"
#include "tests/internet/http_test_server.h"
#include "tests/main/main_form_fixture.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QImage>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>

using namespace qlt::test;

namespace {

// Real pictures: the main window decodes a shown card's cover while a run goes on.
QByteArray jpeg_tavut(QColor vari)
{
    // Draws a 40 by 60 picture filled with one colour and encodes it as JPEG into a byte array
    // through a QBuffer. A failed save is reported by the EXPECT, and the bytes then come back
    // empty.
    QImage kuva(40, 60, QImage::Format_RGB32);
    kuva.fill(vari);
    QByteArray tavut;
    QBuffer puskuri(&tavut);
    puskuri.open(QIODevice::WriteOnly);
    EXPECT_TRUE(kuva.save(&puskuri, "JPG"));
    return tavut;
}
const QByteArray &jpeg_kuva()
{
    // Encoded once per process, so every route that serves it and every comparison with a stored
    // cover file sees the same bytes.
    static const QByteArray tavut = jpeg_tavut(Qt::darkRed);
    return tavut;
}
const QByteArray &gif_kuva()
{
    // Qt writes no GIF: take the default skin's.
    static const QByteArray tavut = [] {
        // QLT_SOURCE_DIR is joined to the path by literal concatenation. A failed open is
        // reported, and the array is then empty.
        QFile f(QStringLiteral(QLT_SOURCE_DIR "/data/home/skins/default/no_cover.gif"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }();
    return tavut;
}

QByteArray fixture(const char *name)
{
    // Reads a page from the imdb directory under QLT_FIXTURE_DIR. A missing file fails the current
    // test but still returns an empty array, so the caller goes on with an empty body.
    QFile f(QStringLiteral(QLT_FIXTURE_DIR "/imdb/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

QJsonObject body(const QByteArray &bytes, int status = 200)
{
    // Builds the answer object that HttpTestServer::route takes. The body travels hex-encoded, so
    // any byte survives the JSON; for example "ab" becomes "6162". The status defaults to 200, and
    // the cover tests pass 404.
    return QJsonObject{{"body_hex", QString::fromLatin1(bytes.toHex())}, {"status", status}};
}

QStringList temp_files()
{
    // Plain files in data/temp, relative to the working directory. SetUp empties that directory,
    // so the count holds only what the current test downloaded.
    return QDir(QStringLiteral("data/temp")).entryList(QDir::Files);
}

// The main-window fixture plus a loopback server and the look-up window under test. Each test
// opens the window through avaa, which replaces any window a previous step left in w.
class ImdbFormTest : public MainFormTest {
protected:
    HttpTestServer server;
    std::unique_ptr<Timdb_form> w;

    void SetUp() override
    {
        MainFormTest::SetUp();
        // Short connect and silence limits make a stalled answer fail within seconds. The stall
        // tests lower the silence limit to 300 ms or raise it to ten minutes to choose which side
        // ends the transfer.
        THttpCli::oletus_yhteysaika = 2000;
        THttpCli::oletus_hiljaisuus = 2000;
        // Zero for every test. The abort test sets 5, so that it has a pause to act in.
        Timdb_form::tauon_askel_ms = 0;
        Tasetukset_store &s = asetukset_form();
        // warn_imdb = 1 counts as the agreement already accepted. The agreement tests set 0 and
        // expect the warning first. A checked version and an empty update address keep the version
        // request out of every other test's request log.
        s.asetukset.warn_imdb = 1;
        s.asetukset.versio_tarkistettu = true;
        s.asetukset.paivitysosoite.clear();
        s.asetukset.dl_cover_default = true;
        // Every host points at the loopback server. The alias host is spelled localhost:port, so
        // only the Host header tells which host setting a request used. The second cover host is a
        // .invalid name that never resolves.
        s.asetukset.imdb_us_palvelin = server.host();
        s.asetukset.imdb_alias_palvelin = QStringLiteral("localhost:%1").arg(server.port());
        s.asetukset.kansikuvapalvelin1 = server.host();
        s.asetukset.kansikuvapalvelin2 = QStringLiteral("images.example.invalid");
        s.use_akas.set(false);
        s.akas_lang.set(QStringLiteral("Finland"));
        s.translate_genres.set(false);
        s.proxy_enabled.set(false);
        // Removed and made again, so temp_files() counts only this test's downloads. Because
        // dl_cover_default is true, Accept downloads the cover here.
        QDir(QStringLiteral("data/temp")).removeRecursively();
        QDir().mkpath(QStringLiteral("data/temp"));
        // Puts the current card into the main window's fields, since the details view reads and
        // writes those fields.
        form->updatefields();
    }
    void TearDown() override
    {
        // The window has form as its Qt parent. Deleting it first keeps the form's teardown from
        // deleting it while the unique_ptr still owns it.
        w.reset();
        MainFormTest::TearDown();
    }

    QByteArray alien_page() const
    {
        // The page's links carry placeholders. Both are replaced with the loopback host, so the
        // title's cover and image links lead back to this server.
        QByteArray page = fixture("alien.html");
        return page.replace("@HOST@", server.host().toLatin1()).replace("@COVERHOST@", server.host().toLatin1());
    }
    // Opens the window with a search word and waits until its job has run.
    [[nodiscard]] ::testing::AssertionResult avaa(const QString &hakusana)
    {
        // Assigning a new window deletes the one before it. The look-up runs from the window's
        // Timer, and the wait ends when that timer stops. It can last up to 120 s, because a large
        // page is fetched and split first on a loaded machine. An AssertionResult lets the
        // caller's ASSERT_TRUE stop the test and name the search word.
        w = std::make_unique<Timdb_form>(form.get());
        w->hakusana = hakusana;
        w->show();
        if (!QTest::qWaitFor([&] { return !w->Timer->isActive(); }, 120000))
            return ::testing::AssertionFailure() << "the look-up of \"" << hakusana.toStdString() << "\" never ended";
        return ::testing::AssertionSuccess();
    }
    [[nodiscard]] ::testing::AssertionResult hae_alien()
    {
        // The three routes one full Alien look-up needs: the result list, the title page and its
        // JPEG cover.
        server.route(QStringLiteral("/Tsearch"), body(fixture("search.html")));
        server.route(QStringLiteral("/Title"), body(alien_page()));
        server.route(QStringLiteral("/covers/alien.jpg"), body(jpeg_kuva()));
        return avaa(QStringLiteral("Alien"));
    }
    void tuplaklikkaa(int rivi)
    {
        // Clicks the row and then double-clicks it, both at the centre of the row's visual rect,
        // as a user's double click arrives.
        QListWidget *l = w->Hakutulos_lista;
        const QPoint p = l->visualItemRect(l->item(rivi)).center();
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, p);
    }
    QStringList listan_rivit() const
    {
        // Every row's text in list order, headings included.
        QStringList out;
        for (int i = 0; i < w->Hakutulos_lista->count(); ++i)
            out << w->Hakutulos_lista->item(i)->text();
        return out;
    }
};

TEST_F(ImdbFormTest, AgreementDeclinedClosesTheWindowAndAcceptedIsKept)
{
    // With warn_imdb at 0 the agreement is shown before any request. The answer Cancel must close
    // the look-up window with mrCancel, keep the setting at 0 and send nothing.
    asetukset_form().asetukset.warn_imdb = 0;
    server.route(QStringLiteral("*"), body(fixture("search.html")));
    QString muistio;
    scripted().answerModal([&](QDialog &d) {
        muistio = static_cast<Timdb_warning &>(d).Memo->toPlainText();
        return int(qlt::mrCancel);
    });
    ASSERT_TRUE(avaa(QStringLiteral("Alien")));
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), qlt::mrCancel);
    EXPECT_EQ(asetukset_form().asetukset.warn_imdb, 0);
    EXPECT_TRUE(server.requests().isEmpty());
    // The memo must hold the English heading underlined with exactly 59 underscores, the Finnish
    // heading and the closing sentence. Each is compared as written.
    EXPECT_TRUE(muistio.contains(QStringLiteral("USAGE AGREEMENT\n") + QString(59, u'_')));
    EXPECT_TRUE(muistio.contains(QStringLiteral("KÄYTTÖEHDOT")));
    EXPECT_TRUE(muistio.contains(QStringLiteral("wich may follow using this feature.")));

    // The second time the agree button is clicked, and returning d.result() passes on whatever
    // result that click left. The setting then becomes 1, and the search runs.
    scripted().answerModal([](QDialog &d) {
        QTest::mouseClick(static_cast<Timdb_warning &>(d).agree_button, Qt::LeftButton);
        return d.result();
    });
    ASSERT_TRUE(avaa(QStringLiteral("Alien")));
    EXPECT_EQ(asetukset_form().asetukset.warn_imdb, 1);
    // Exactly one request: the search. The version check stays off because SetUp marks it done.
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(w->Hakutulos_lista->count(), 9);
}

// The agreement declined with the keyboard from the main window: it starts
// on its default button, Abort, with the focus marker shown and an Alt letter
// on "I Agree"; Esc or Enter declines, and the main window has the keyboard
// back in the field the look-up started from.
TEST_F(ImdbFormTest, TheAgreementDeclinedByKeyGivesTheFieldTheKeyboardBack)
{
    asetukset_form().asetukset.warn_imdb = 0;
    server.route(QStringLiteral("*"), body(fixture("search.html")));
    // Sends the main window's Ctrl+E through the real imdb_form entry, so the look-up starts the
    // way a user starts it and focus handling after the close can be checked.
    form->ikkunat.imdb_form = [](const QString &sana) { imdb_form(sana); };
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // Runs once with Esc and once with Return. Both must decline, because Abort is both the
    // default and the focused button.
    for (Qt::Key nappain : {Qt::Key_Escape, Qt::Key_Return}) {
        SCOPED_TRACE(QKeySequence(nappain).toString().toStdString());
        form->paanayttelijat_kentta->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        // The answers are taken in the order the dialogs are shown. The look-up window comes first
        // and is only waited on until it closes itself after the decline. The agreement it opens
        // gets the second answer, which does the checks and presses the key.
        scripted().answerModal([](QDialog &d) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !d.isVisible(); }, 10000));
            return d.result();
        });
        scripted().answerModal([&](QDialog &d) {
            auto &v = static_cast<Timdb_warning &>(d);
            // Made active by hand and awaited, so the checks that follow see the focus widget of
            // the agreement and not that of the main window.
            d.activateWindow();
            QApplication::setActiveWindow(&d);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            EXPECT_EQ(QApplication::focusWidget(), v.cancel_button) << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() + " in " + QApplication::focusWidget()->window()->objectName().toStdString() : "none");
            EXPECT_TRUE(v.cancel_button->isDefault());
            // initFrom copies the widget's state flags. State_KeyboardFocusChange set along with
            // State_HasFocus means the focus frame is drawn as after keyboard navigation.
            QStyleOptionButton tila;
            tila.initFrom(v.cancel_button);
            EXPECT_TRUE(tila.state & QStyle::State_HasFocus);
            EXPECT_TRUE(tila.state & QStyle::State_KeyboardFocusChange) << "the focus marker is drawn";
            EXPECT_EQ(v.agree_button->text(), QStringLiteral("&I Agree"));
            EXPECT_EQ(v.cancel_button->text(), QStringLiteral("&Abort"));
            QTest::keyClick(QApplication::focusWidget(), nappain);
            EXPECT_FALSE(d.isVisible());
            return d.result();
        });
        // Both scripted answers run inside the modal loops this key press starts, so when keyClick
        // returns, both dialogs have been shown and closed.
        QTest::keyClick(form->paanayttelijat_kentta, Qt::Key_E, Qt::ControlModifier);
        EXPECT_EQ(scripted().count(Shown::Modal), 2);
        EXPECT_EQ(asetukset_form().asetukset.warn_imdb, 0);
        EXPECT_TRUE(server.requests().isEmpty());
        // After the decline the main window must be active again, with the keyboard in the cast
        // field where Ctrl+E was pressed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == form.get(); }));
        EXPECT_EQ(QApplication::focusWidget(), form->paanayttelijat_kentta);
        // Clears the modal count and the answer queue, so the next key's count of 2 starts from
        // zero.
        scripted().reset();
    }
}

TEST_F(ImdbFormTest, SearchRequestsCarryTheEncodedWordAndHeadersToTheChosenHost)
{
    // Every path answers a page without hits, so each look-up ends after its single search
    // request, and the log holds exactly one line per case.
    server.route(QStringLiteral("*"), body("<html>no hits</html>"));
    const struct {
        const char *sana;
        const char *kohde;
        bool akas;
    } cases[] = {
        {"Alien 3", "/Tsearch?title=Alien+&restrict=Movies+and+TV", false},
        {"2001: A Space Odyssey", "/Tsearch?title=00:+A+Space+Odyssey&restrict=Movies+and+TV", true},
        {"Tom & Jerry #1", "/Tsearch?title=Tom+%26+Jerry+%23&restrict=Movies+and+TV", false},
        {"Amélie", "/Tsearch?title=Am%E9lie&restrict=Movies+and+TV", false},
    };
    // Each case checks one encoding. A space becomes '+', '&' becomes %26, '#' becomes %23, and
    // 'é' is sent as the Latin-1 byte %E9. The second case also switches on use_akas to send the
    // search to the alias host.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sana);
        server.clearLog();
        asetukset_form().use_akas.set(c.akas);
        ASSERT_TRUE(avaa(QString::fromUtf8(c.sana)));
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests[0].line, QStringLiteral("GET ") + QLatin1String(c.kohde) + QStringLiteral(" HTTP/1.1"));
        // Both host settings reach the same server, so the Host header is the only way to tell
        // which one was chosen: the alias setting when use_akas is on, otherwise server.host().
        EXPECT_EQ(requests[0].header(QStringLiteral("Host")),
                  c.akas ? asetukset_form().asetukset.imdb_alias_palvelin : server.host());
        EXPECT_EQ(requests[0].header(QStringLiteral("User-Agent")), QStringLiteral("Mozilla/3.0 (compatible)"));
        EXPECT_EQ(requests[0].header(QStringLiteral("Accept")),
                  QStringLiteral("image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*"));
        // The search page is read without leaving a copy at data/qlt_imdb.html.
        EXPECT_FALSE(QFile::exists(QStringLiteral("data/qlt_imdb.html")));
    }
}

TEST_F(ImdbFormTest, ResultListSelectsTheFirstTitleAndAClickShowsItsAka)
{
    ASSERT_TRUE(hae_alien());
    // Row 0 is the heading "- Most popular searches -". The list therefore starts on row 1, the
    // first real title, and the status line shows that title's aka at once.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Select a movie (double click)"));
    EXPECT_EQ(listan_rivit().mid(0, 3), (QStringList{"- Most popular searches -", "Alien", QString::fromUtf8("Alien³")}));
    EXPECT_EQ(w->Hakutulos_lista->currentRow(), 1);
    EXPECT_EQ(w->tilarivi(), QString::fromUtf8("... aka Alien - le huitième passager"));
    // Clicking row 2, a title without an aka, empties the status line.
    QListWidget *l = w->Hakutulos_lista;
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(2)).center());
    EXPECT_EQ(w->tilarivi(), QString());
    // The first item never shows one, whatever the array holds.
    hakutulos_akat[0] = QStringLiteral("hidden");
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(0)).center());
    EXPECT_EQ(w->tilarivi(), QString());
    // A heading has no code.
    QTest::keyClick(l, Qt::Key_Return);
    EXPECT_EQ(scripted().texts().back(), QStringLiteral("Select a movie from the list first."));
    EXPECT_EQ(w->nakyma(), Timdb_form::Nakyma::Tulokset);
    // Ctrl+F anywhere in the window switches fast mode on, which the window title shows.
    QTest::keyClick(w.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Select a movie (double click) - fast mode"));
}

// The list is disabled while the search runs; afterwards the keys work in it
// at once, without a click first.
TEST_F(ImdbFormTest, TheResultListHasTheKeysAfterTheSearch)
{
    // The window must become active with the list focused. Keys sent to a null widget go to the
    // application's focus widget, as real key presses do, so no click is needed first.
    ASSERT_TRUE(hae_alien());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == w.get(); }));
    EXPECT_EQ(QApplication::focusWidget(), w->Hakutulos_lista);
    QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Down);
    // From the first title on row 1, Down moves to row 2. Up goes back to row 1, and Return opens
    // that title's details.
    EXPECT_EQ(w->Hakutulos_lista->currentRow(), 2);
    QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Up);
    QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Return);
    EXPECT_EQ(w->nakyma(), Timdb_form::Nakyma::Tiedot);
}

TEST_F(ImdbFormTest, DoubleClickThenAcceptStoresEveryFieldTheCoverAndTheCode)
{
    // With use_akas on, the name field gets the aka for akas_lang, Finland from SetUp, while the
    // original title keeps "Alien".
    asetukset_form().use_akas.set(true);
    ASSERT_TRUE(hae_alien());
    // Cleared after the search, so the log holds only what opening row 1 fetches: its title page,
    // by the code 0078748.
    server.clearLog();
    tuplaklikkaa(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->nakyma() == Timdb_form::Nakyma::Tiedot; }));
    EXPECT_EQ(server.requestLines(), QStringList{"GET /Title?0078748 HTTP/1.1"});
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Select the details"));
    // The details view has a fixed size of 346 by 235, and its equal minimum and maximum keep it
    // from being resized.
    EXPECT_EQ(w->size(), QSize(346, 235));
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_TRUE(w->download_cover->isEnabled());
    EXPECT_TRUE(w->download_cover->isChecked());
    EXPECT_EQ(form->nimi_kentta->text(), QStringLiteral("Alien - kahdeksas matkustaja"));
    EXPECT_EQ(form->Kasikirjoitus->text(), QStringLiteral("Script"));

    // Clicking row 1 of the runtime list chooses the second runtime, which is why "114 min" is
    // stored.
    QListWidget *k = w->kesto_lista;
    QTest::mouseClick(k->viewport(), Qt::LeftButton, {}, k->visualItemRect(k->item(1)).center());
    QTest::keyClick(w->hyvaksy_button, Qt::Key_Return); // the focused button takes Enter
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->isVisible(); }));
    EXPECT_EQ(w->result(), qlt::mrOk);

    // Every field of the page lands on the shown card. The first extra field gets the "Script"
    // name and the writers. The cover is already downloaded, so hae_kansi is off.
    const TKortti &c = korttilista[1];
    EXPECT_EQ(c.nimi, QStringLiteral("Alien - kahdeksas matkustaja"));
    EXPECT_EQ(c.alkup_nimi, QStringLiteral("Alien"));
    EXPECT_EQ(c.vuosi, QStringLiteral("1979"));
    EXPECT_EQ(c.ohjaaja, QStringLiteral("Ridley Scott"));
    EXPECT_EQ(c.lisatieto_nimi[0], QStringLiteral("Script"));
    EXPECT_EQ(c.lisatieto[0], QStringLiteral("Dan O'Bannon, Ronald Shusett"));
    EXPECT_EQ(c.luokitus, QStringLiteral("Horror/Sci-Fi"));
    EXPECT_EQ(c.paanayttelijat.left(30), QStringLiteral("Tom Skerritt, Sigourney Weaver"));
    EXPECT_EQ(c.maa, QStringLiteral("UK/USA"));
    EXPECT_EQ(c.varit, QString::fromUtf8("Kyllä"));
    EXPECT_EQ(c.juoni, QStringLiteral("A mining ship picks up a distress call."));
    EXPECT_EQ(c.arvosana, QStringLiteral("8"));
    EXPECT_EQ(c.imdb_arvosana, QStringLiteral("8.5"));
    EXPECT_EQ(c.imdb_koodi, QStringLiteral("0078748"));
    EXPECT_EQ(c.kesto, QStringLiteral("114 min"));
    EXPECT_EQ(c.aani, QStringLiteral("Dolby Digital 5.1"));
    EXPECT_FALSE(c.hae_kansi);
    // kansi_url keeps the address the cover came from. kansikuva names the one new file in
    // data/temp, with backslashes, and the file holds exactly the served JPEG bytes.
    EXPECT_EQ(c.kansi_url, QStringLiteral("http://") + server.host() + QStringLiteral("/covers/alien.jpg"));
    ASSERT_EQ(temp_files().size(), 1);
    EXPECT_EQ(c.kansikuva, QStringLiteral("data\\temp\\") + temp_files()[0]);
    EXPECT_TRUE(temp_files()[0].endsWith(QStringLiteral(".jpg")));
    EXPECT_EQ(readHomeFile(QStringLiteral("data/temp/") + temp_files()[0]), jpeg_kuva());
    EXPECT_TRUE(korttilista.muutettu);
}

TEST_F(ImdbFormTest, DetailsViewControlsHintAndCoverDefault)
{
    // The search address answers with the title page itself, so the window goes straight to the
    // details view. Every control listed in geometria() must then sit at its listed rectangle,
    // except the result list.
    server.route(QStringLiteral("/Tsearch"), body(alien_page()));
    ASSERT_TRUE(avaa(QStringLiteral("Alien")));
    for (const TKomponentinPaikka &p : Timdb_form::geometria()) {
        auto *c = w->findChild<QWidget *>(QLatin1String(p.nimi));
        ASSERT_NE(c, nullptr) << p.nimi;
        if (qstrcmp(p.nimi, "Hakutulos_lista") != 0) {
            EXPECT_EQ(c->geometry(), QRect(p.left, p.top, p.width, p.height)) << p.nimi;
        }
    }
    EXPECT_TRUE(w->aaniraita_lista->isVisible() && w->kesto_lista->isVisible() && w->vihje_paneeli->isVisible());
    EXPECT_FALSE(w->Abort_Button->isVisible());
    // In the details view the keyboard starts on the accept button, so Enter accepts and Esc
    // cancels.
    EXPECT_EQ(w->focusWidget(), w->hyvaksy_button);

    QTest::mouseClick(w->vihje_paneeli, Qt::LeftButton);
    EXPECT_EQ(scripted().texts().back().left(30), QStringLiteral("When ticked, the cover is down"));

    // The popup shows the default and sets it.
    w->PopupMenuPopup();
    EXPECT_TRUE(w->set_def_on->isChecked());
    EXPECT_FALSE(w->set_def_off->isChecked());
    w->set_def_off->trigger();
    EXPECT_FALSE(asetukset_form().asetukset.dl_cover_default);
    w->PopupMenuPopup();
    EXPECT_TRUE(w->set_def_off->isChecked());

    // With the box unticked, Accept leaves the cover to the missing-covers run.
    QTest::mouseClick(w->download_cover, Qt::LeftButton);
    ASSERT_FALSE(w->download_cover->isChecked());
    QTest::mouseClick(w->hyvaksy_button, Qt::LeftButton);
    EXPECT_TRUE(korttilista[1].hae_kansi);
    EXPECT_EQ(korttilista[1].kansi_url, QStringLiteral("http://") + server.host() + QStringLiteral("/covers/alien.jpg"));
    EXPECT_EQ(korttilista[1].kansikuva, QString());
    EXPECT_TRUE(temp_files().isEmpty());
}

// Esc closes the result list as the close box does, and in the details view
// it is Cancel, which restores the card.
TEST_F(ImdbFormTest, EscClosesTheResultListAndCancelsTheDetails)
{
    // Cleared first, so that a Cancel that gave back the page's plot instead of the card's own
    // would show.
    korttilista[1].juoni = QString();
    ASSERT_TRUE(hae_alien());
    server.clearLog();
    // Esc in the result view ends the window as Rejected, the close box's result, before any title
    // page is asked for, and the card is untouched.
    QTest::keyClick(w->Hakutulos_lista, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Rejected) << "as the close box leaves it";
    EXPECT_TRUE(server.requests().isEmpty()) << "no title was fetched";
    EXPECT_EQ(korttilista[1].nimi, QStringLiteral("First"));
    EXPECT_EQ(korttilista[1].imdb_koodi, QString());

    ASSERT_TRUE(hae_alien());
    // While the details view is open, the page's values are already in the main window's fields
    // and on the card, as hae_kansi shows. Esc on the accept button must take all of it back and
    // leave no cover file.
    QTest::keyClick(w->Hakutulos_lista, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->nakyma() == Timdb_form::Nakyma::Tiedot; }));
    EXPECT_EQ(form->AlkupNimi_kentta->text(), QStringLiteral("Alien"));
    EXPECT_TRUE(korttilista[1].hae_kansi);
    QTest::keyClick(w->hyvaksy_button, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), qlt::mrCancel);
    const TKortti &c = korttilista[1];
    EXPECT_EQ(c.nimi, QStringLiteral("First"));
    EXPECT_EQ(c.juoni, QString());
    EXPECT_EQ(c.arvosana, QString());
    EXPECT_EQ(c.imdb_koodi, QString());
    EXPECT_EQ(form->nimi_kentta->text(), QStringLiteral("First"));
    EXPECT_TRUE(temp_files().isEmpty());
}

TEST_F(ImdbFormTest, ATitlePageAnsweringTheSearchSkipsTheList)
{
    // A title page served at the search address skips the list. The code read from that page is in
    // haettu_imdb_koodi.
    server.route(QStringLiteral("/Tsearch"), body(alien_page()));
    ASSERT_TRUE(avaa(QStringLiteral("Alien")));
    EXPECT_EQ(w->nakyma(), Timdb_form::Nakyma::Tiedot);
    EXPECT_FALSE(w->Hakutulos_lista->isVisible());
    EXPECT_EQ(form->Ohjaaja_Kentta->text(), QStringLiteral("Ridley Scott"));
    EXPECT_EQ(haettu_imdb_koodi, QStringLiteral("0078748"));
    EXPECT_FALSE(QFile::exists(QStringLiteral("data/qlt_imdb.html")));
}

TEST_F(ImdbFormTest, ErrorStatusesAreShownAndNeverRead)
{
    // An error status whose body looks like a title page: only the status reaches the status line,
    // compared as written, and nothing of the body reaches the list or the fields.
    server.route(QStringLiteral("/Tsearch"), QJsonObject{{"status", 404}, {"reason", "Not Found"}, {"body", "<TITLE>x (1999)</TITLE>"}});
    ASSERT_TRUE(avaa(QStringLiteral("Alien")));
    EXPECT_EQ(w->tilarivi(), QStringLiteral("Failed:404 Not Found"));
    EXPECT_EQ(w->Hakutulos_lista->count(), 0);
    EXPECT_EQ(w->nakyma(), Timdb_form::Nakyma::Tulokset);
    EXPECT_EQ(form->AlkupNimi_kentta->text(), QString());

    server.route(QStringLiteral("/Tsearch"), body(fixture("search.html")));
    // A failing title fetch after a good search leaves the window in the result view with the list
    // enabled again, so another row can be tried. No message box is shown.
    server.route(QStringLiteral("/Title"), QJsonObject{{"status", 503}, {"reason", "Busy"}, {"body", "<TITLE>x (1999)</TITLE>"}});
    ASSERT_TRUE(avaa(QStringLiteral("Alien")));
    tuplaklikkaa(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->tilarivi() == QStringLiteral("Failed: 503 Busy"); })) << w->tilarivi().toStdString();
    EXPECT_EQ(w->nakyma(), Timdb_form::Nakyma::Tulokset);
    EXPECT_TRUE(w->Hakutulos_lista->isEnabled());
    EXPECT_EQ(scripted().count(Shown::Message), 0);
}

TEST_F(ImdbFormTest, AStalledServerTimesOutWithOneBoxAndClosingReturnsAtOnce)
{
    // The body stalls 30 s partway through, and a 300 ms silence limit makes the client give up
    // first: one network-error box, and the window stays open for another try.
    server.route(QStringLiteral("*"), QJsonObject{{"body", QString(400, u'x')}, {"stall", 30}});
    THttpCli::oletus_hiljaisuus = 300;
    ASSERT_TRUE(avaa(QStringLiteral("Alien")));
    ASSERT_EQ(scripted().count(Shown::Message), 1);
    EXPECT_TRUE(scripted().texts().back().startsWith(QStringLiteral("Network error: ")));
    EXPECT_TRUE(w->isVisible()) << w->result() << " " << scripted().texts().back().toStdString();
    EXPECT_TRUE(w->Hakutulos_lista->isEnabled());

    // A server that sends the second half of the page after a minute's
    // stall, and no silence limit before: a close that left the download
    // running would have the whole page.
    scripted().reset();
    server.clearLog();
    server.route(QStringLiteral("*"), QJsonObject{{"body", QString(400, u'x')}, {"stall", 60}});
    THttpCli::oletus_hiljaisuus = 600000;
    // The 400-byte body stalls for a minute, with no silence limit that matters. whenRequested
    // closes the window from within the request's own loop once the server has the request.
    // RcvdCount under 400 then shows the download stopped with the close.
    w = std::make_unique<Timdb_form>(form.get());
    w->hakusana = QStringLiteral("Alien");
    // Closed from the request's own loop once the server has the request,
    // however long that takes.
    const auto kesken = server.whenRequested(w.get(), [&] { w->close(); });
    w->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->Timer->isActive() && !w->HttpCli->kaynnissa(); }, 120000));
    EXPECT_FALSE(kesken->isActive()) << "the request never came";
    EXPECT_LT(w->HttpCli->RcvdCount, 400) << "the download ran on after the close";
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(scripted().shown().empty());
}

// A server that never stops, or a page or cover larger than any real one: the
// look-up ends within seconds with one box and leaves no file behind.
TEST_F(ImdbFormTest, EndlessAndOversizedRepliesEndTheLookUpAndLeaveNoFile)
{
    // Three ways a reply can exceed what the client takes: an endless search page, a search page
    // announcing a 10 GB length, and an endless cover behind a good title page. The endless
    // answers stop on their own after 20 s.
    const struct {
        const char *nimi;
        QJsonObject haku;
        QJsonObject kansi;
    } cases[] = {
        {"endless search page",
         {{"endless", true}, {"body", "<TITLE>IMDb title search</TITLE>\n"}, {"limit", 20}}, {}},
        {"search page announcing 10 GB", {{"body", "<html>"}, {"length", "10000000000"}}, {}},
        {"endless cover", body(alien_page()), {{"endless", true}, {"limit", 20}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nimi);
        scripted().reset();
        server.route(QStringLiteral("/Tsearch"), c.haku);
        server.route(QStringLiteral("/covers/alien.jpg"), c.kansi);
        // The endless answers stop by themselves after 20 seconds: a look-up
        // that missed its bound would end then without the box.
        ASSERT_TRUE(avaa(QStringLiteral("Alien")));
        // Only the cover case reaches the details view. Accept with the box ticked starts the
        // endless cover download.
        if (w->nakyma() == Timdb_form::Nakyma::Tiedot) {
            ASSERT_TRUE(w->download_cover->isChecked());
            QTest::mouseClick(w->hyvaksy_button, Qt::LeftButton);
        }
        // Each case ends with the same single box, the window still open, and no page copy or
        // partial cover left on disk.
        ASSERT_EQ(scripted().count(Shown::Message), 1);
        EXPECT_EQ(scripted().texts().back(), QStringLiteral("Network error: The reply is too large"));
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(QFile::exists(QStringLiteral("data/qlt_imdb.html")));
        EXPECT_TRUE(temp_files().isEmpty()) << temp_files().join(u' ').toStdString();
        EXPECT_EQ(korttilista[1].kansikuva, QString());
    }
}

// A long page is read while the window keeps handling events, and closing
// the window meanwhile ends the look-up without touching the card.
TEST_F(ImdbFormTest, ALongPageIsReadWhileTheWindowKeepsResponding)
{
    // Ordinary lines, as many as a page may have before the title's.
    const QByteArray rivi = "<P>A line of ordinary text, with nothing the reader looks for.</P>\n";
    // kRivejaEnintaan - 100 filler lines followed by the real page, so the page is long but stays
    // within the line limit and still yields the title's details.
    const QByteArray sivu = rivi.repeated(imdb::kRivejaEnintaan - 100) + alien_page();
    server.route(QStringLiteral("/Tsearch"), body(sivu));
    // What reading the page costs when nothing stops it, in CPU time, which
    // a loaded machine does not stretch; the window's own thread may spend
    // but a part of it at one stretch while the page is read on another.
    const qint64 ennen = qlt::test::threadCpuMs();
    // The same reading done here, on this thread, with a default std::stop_token that can never be
    // stopped. It gives the full CPU cost the window's event loop must not block for.
    imdb::lue_elokuvan_tiedot(imdb::sivun_rivit(sivu), {}, QString(), std::stop_token());
    const qint64 koko_luku = qlt::test::threadCpuMs() - ennen;
    {
        // The watch records the longest CPU stretch this thread spends between event-loop turns.
        // Keeping it under half the full reading shows the window keeps handling events while the
        // page is read.
        qlt::test::EventLoopWatch vahti;
        ASSERT_TRUE(avaa(QStringLiteral("Alien")));
        EXPECT_LT(vahti.longestStretchCpuMs(), koko_luku / 2)
            << "ms of the window's thread's CPU without a turn of its event loop; reading the page takes "
            << koko_luku << " ms";
    }
    EXPECT_EQ(form->Ohjaaja_Kentta->text(), QStringLiteral("Ridley Scott"));

    // The status text shown while the details are read, taken from the language table. Seeing it
    // means the reader has started, and the window is closed at that moment.
    const QString luetaan = kieli.hae(QStringLiteral("Imdb.Statusbar.ParsingMovieDetails"));
    form->Ohjaaja_Kentta->clear();
    w = std::make_unique<Timdb_form>(form.get());
    w->hakusana = QStringLiteral("Alien");
    QObject::connect(w->StatusBar, &QStatusBar::messageChanged, w.get(), [&](const QString &teksti) {
        if (teksti == luetaan)
            w->close();
    });
    w->show();
    // Fetching and splitting the page come first, slow on a loaded machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->Timer->isActive(); }, 180000));
    EXPECT_FALSE(w->isVisible());
    // The reading ends unseen: once its thread is done, nothing came of it.
    ASSERT_TRUE(QTest::qWaitFor([] { return Timdb_form::taustatyot() == 0; }, 180000));
    QApplication::processEvents();
    EXPECT_EQ(form->Ohjaaja_Kentta->text(), QString());
    EXPECT_EQ(w->nakyma(), Timdb_form::Nakyma::Tulokset);
    EXPECT_TRUE(scripted().shown().empty());
}

// A page made to be read slowly: Esc or the close box ends the window at once,
// and the reader stops with it instead of running on unseen.
TEST_F(ImdbFormTest, EscOrTheCloseBoxWhileAPageIsReadStopsItsReader)
{
    // Each runtime line holds 32768 copies of "/ ", 65536 bytes plus its heading. Lines are added
    // while the page stays over 64 KiB short of kSivuEnintaan, so the page is accepted but slow to
    // read.
    QByteArray sivu = "<TITLE>Alien (1979)</TITLE>\n";
    const QByteArray kesto = "<B CLASS=\"ch\">Runtime:</B> " + QByteArray("/ ").repeated(32 * 1024) + "\n";
    while (sivu.size() + kesto.size() < Timdb_form::kSivuEnintaan - 64 * 1024)
        sivu += kesto;
    server.route(QStringLiteral("/Tsearch"), body(sivu));
    // What a reader that nothing stops spends on the page, in CPU time,
    // which a loaded machine does not stretch.
    const qint64 ennen = qlt::test::threadCpuMs();
    imdb::lue_elokuvan_tiedot(imdb::sivun_rivit(sivu), {}, QString(), std::stop_token());
    const qint64 koko_luku = qlt::test::threadCpuMs() - ennen;
    const QString luetaan = kieli.hae(QStringLiteral("Imdb.Statusbar.ParsingMovieDetails"));
    // Runs once with Esc and once with the close box. Each run makes a new window and waits for
    // the status that says reading has begun.
    for (const bool esc : {true, false}) {
        SCOPED_TRACE(esc ? "Esc" : "close box");
        w = std::make_unique<Timdb_form>(form.get());
        w->hakusana = QStringLiteral("Alien");
        int lukijoita = -1;
        qint64 suljettu = -1;
        QObject::connect(w->StatusBar, &QStatusBar::messageChanged, w.get(), [&](const QString &teksti) {
            if (teksti != luetaan)
                return;
            // Once the reading has begun: the window's own loop runs it.
            QTimer::singleShot(0, w.get(), [&, esc] {
                lukijoita = Timdb_form::taustatyot();
                suljettu = qlt::test::otherThreadsCpuMs();
                if (esc)
                    QTest::keyClick(w->Hakutulos_lista, Qt::Key_Escape);
                else
                    w->close();
            });
        });
        w->show();
        // Fetching and splitting the page comes first, slow on a loaded machine.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w->isVisible(); }, 120000));
        EXPECT_EQ(lukijoita, 1);
        // The CPU spent by the other threads between the close and the reader's end must stay
        // under a quarter of a full reading. This shows the close stops the reader instead of
        // letting it finish.
        ASSERT_TRUE(QTest::qWaitFor([] { return Timdb_form::taustatyot() == 0; }, 120000));
        // The reader's CPU time, with that of every other thread but this
        // one, which only waits, from the close to the reader's end.
        EXPECT_LT(qlt::test::otherThreadsCpuMs() - suljettu, koko_luku / 4)
            << "ms of CPU: the reader ran on after the window had closed; a whole reading takes " << koko_luku << " ms";
        EXPECT_EQ(w->nakyma(), Timdb_form::Nakyma::Tulokset);
        EXPECT_EQ(form->AlkupNimi_kentta->text(), QString());
        EXPECT_TRUE(scripted().shown().empty());
        w.reset();
    }
}

QByteArray corpus_page(const char *name)
{
    // Pages from the fuzz corpus in the source tree. A missing file fails the test with its name.
    QFile f(QStringLiteral(QLT_SOURCE_DIR "/tools/fuzz/corpus/imdb_sivu/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// A title page of eight million bare line breaks, the most one request may
// bring: the look-up reads its first lines, says that it stopped there, and
// costs far less than the bar for a stranger's page.
TEST_F(ImdbFormTest, APageOfBareLineBreaksIsReadOnlyToItsLineLimit)
{
    server.route(QStringLiteral("/Tsearch"), body(corpus_page("bare_line_breaks.html")));
    const qint64 cpu = processCpuMs();
    {
        // The address space is capped at 600 MiB (600 << 20 bytes) for the look-up alone. The
        // title and year come from the first lines, the CPU stays under 3 s, and one plain message
        // reports that the page was cut at its line limit.
        const AddressSpaceLimit raja(qint64(600) << 20);
        ASSERT_TRUE(avaa(QStringLiteral("Alien")));
    }
    const qint64 kulunut = processCpuMs() - cpu;
    EXPECT_EQ(w->nakyma(), Timdb_form::Nakyma::Tiedot);
    EXPECT_LT(kulunut, 3000) << "ms of CPU";
    EXPECT_EQ(form->AlkupNimi_kentta->text(), QStringLiteral("Alien"));
    EXPECT_EQ(form->Vuosi_Kentta->text(), QStringLiteral("1979"));
    EXPECT_EQ(viestit({Shown::Plain}), QStringList{kieli.hae(QStringLiteral("Imdb.Errors.PageTooLong"))});
    EXPECT_FALSE(QFile::exists(QStringLiteral("data/qlt_imdb.html")));
}

// Values from a page go into the fields by the rules of typing: an alternate
// title of nearly 8 MiB is not taken, the card keeps its name, and after
// Accept the keyboard is in the name field with the note that typing gives.
TEST_F(ImdbFormTest, APageValueLongerThanAFieldTakesIsRefusedWithTheFieldsNote)
{
    // The long aka is on the line after the "Also Known As:" heading. Its length is measured the
    // same way as the expected note's %count%, and it must exceed kPisinArvo, so the name field
    // refuses it.
    asetukset_form().use_akas.set(true);
    const QByteArray sivu = corpus_page("long_aka.html");
    const QStringList rivit = imdb::sivun_rivit(sivu);
    const qsizetype aka = rivit.indexOf(QStringLiteral("<B CLASS=\"ch\">Also Known As:</B>")) + 1;
    ASSERT_GT(aka, 0);
    const qsizetype nimen_pituus = rivit[aka].indexOf(QStringLiteral(" (1979) (Finland)")) - 4;
    ASSERT_GT(nimen_pituus, kPisinArvo);
    server.route(QStringLiteral("*"), body(sivu));

    form->ikkunat.imdb_form = [](const QString &sana) { imdb_form(sana); };
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->paanayttelijat_kentta->setFocus(Qt::OtherFocusReason);
    QString nimi_tiedoissa;
    // Waits up to 240 s for the details, notes the name field's text while the page's values are
    // shown, and then accepts with Enter on the accept button.
    scripted().answerModal([&](QDialog &d) {
        auto &ikkuna = static_cast<Timdb_form &>(d);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ikkuna.nakyma() == Timdb_form::Nakyma::Tiedot; }, 240000));
        nimi_tiedoissa = form->nimi_kentta->text();
        QTest::keyClick(ikkuna.hyvaksy_button, Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !d.isVisible(); }, 10000));
        return d.result();
    });
    const qint64 cpu = processCpuMs();
    {
        // Under the 600 MiB cap, the look-up, showing the card and a forced repaint must together
        // stay under 10 s of CPU. Had the long aka reached the field, drawing it would cost its
        // full length.
        const AddressSpaceLimit raja(qint64(600) << 20);
        QTest::keyClick(form->paanayttelijat_kentta, Qt::Key_E, Qt::ControlModifier);
        // Showing the card and painting the window cost what a field holds.
        form->repaint();
    }
    EXPECT_LT(processCpuMs() - cpu, 10000) << "ms of CPU";
    EXPECT_EQ(scripted().count(Shown::Modal), 1);
    // The refused aka never reaches the name field, neither in the details view nor after Accept,
    // while the page's other values are stored.
    EXPECT_EQ(nimi_tiedoissa, QStringLiteral("First"));
    EXPECT_EQ(form->nimi_kentta->text(), QStringLiteral("First"));
    EXPECT_EQ(korttilista[1].nimi, QStringLiteral("First"));
    EXPECT_EQ(korttilista[1].ohjaaja, QStringLiteral("Ridley Scott"));
    EXPECT_EQ(korttilista[1].alkup_nimi, QStringLiteral("Alien"));

    // After Accept the keyboard lands in the refused field, and the note label there shows the
    // same text that typing too long a value gives.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == form->nimi_kentta; }, 5000));
    auto *huomautus = form->findChild<QLabel *>(QStringLiteral("kenttahuomautus"));
    ASSERT_TRUE(huomautus);
    // Clears variables left from earlier look-ups, so the expected note is built from just the
    // limit and the measured length.
    kieli.tyhjenna_muuttujat();
    kieli.lisaa_muuttuja(QStringLiteral("%length%"), QString::number(kPisinArvo));
    kieli.lisaa_muuttuja(QStringLiteral("%count%"), QString::number(nimen_pituus));
    EXPECT_EQ(huomautus->text(), kieli.hae_muuttujin(QStringLiteral("Main.Refused.TooLong")));
    EXPECT_TRUE(huomautus->isVisible());
}

TEST_F(ImdbFormTest, CoverDownloadsKeepOnlyPicturesOnTheCoverHosts)
{
    server.route(QStringLiteral("/c.jpg"), body(jpeg_kuva()));
    server.route(QStringLiteral("/c.gif"), body(gif_kuva()));
    server.route(QStringLiteral("/c.html"), body("\n\n\n<html>not a picture</html>"));
    // A PNG signature followed by 100 bytes: a real picture type, but neither GIF nor JPEG, so it
    // is refused as the HTML page is.
    server.route(QStringLiteral("/c.png"), body(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(100, 'p')));
    server.route(QStringLiteral("/gone.jpg"), body(jpeg_kuva(), 404));
    // The JPEG sent with the server's "short" option; the download must fail with the
    // could-not-download message.
    server.route(QStringLiteral("/cut.jpg"), QJsonObject{{"body_hex", QString::fromLatin1(jpeg_kuva().toHex())}, {"short", 100}});
    const QString base = QStringLiteral("http://") + server.host();
    const struct {
        QString url;
        const char *paate; // of the stored file, nullptr for none
        const char *viesti;
    } cases[] = {
        {base + "/c.jpg", ".jpg", nullptr},
        {base + "/c.gif", ".gif", nullptr},
        {base + "/c.html", nullptr, "The server did not send a picture (GIF or JPEG)."},
        {base + "/c.png", nullptr, "The server did not send a picture (GIF or JPEG)."},
        {base + "/gone.jpg", nullptr, "The cover could not be downloaded."},
        {base + "/cut.jpg", nullptr, "The cover could not be downloaded."},
        {"", nullptr, "No cover address was found for this movie."},
        {"ftp://" + server.host() + "/c.jpg", nullptr, "No cover address was found for this movie."},
        {"http://elsewhere.example.invalid/c.jpg", nullptr, "No cover address was found for this movie."},
    };
    // A window in the result view with no request made, so lataa_kansikuva can be called directly
    // for each address.
    ASSERT_TRUE(avaa(QString())); // the empty search word stops the job at once
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        scripted().reset();
        QDir(QStringLiteral("data/temp")).removeRecursively();
        TKortti &k = korttilista[1];
        // Each case starts from a card with no cover file, an "old" address and the flag set. A
        // failure must leave all three as they are, and a success must replace them.
        k.kansikuva.clear();
        k.kansi_url = QStringLiteral("old");
        k.hae_kansi = true;
        const bool ok = w->lataa_kansikuva(c.url);
        EXPECT_EQ(ok, c.paate != nullptr);
        EXPECT_EQ(scripted().texts(), c.viesti ? std::vector<QString>{QLatin1String(c.viesti)} : std::vector<QString>{});
        if (c.paate) {
            ASSERT_EQ(temp_files().size(), 1);
            const qint64 koko = QFileInfo(QStringLiteral("data/temp/") + temp_files()[0]).size();
            // The status line reports the size of the stored file, and the file's extension
            // follows the picture type that was received.
            EXPECT_EQ(w->tilarivi(), QStringLiteral("Received %1 bytes").arg(koko));
            EXPECT_TRUE(temp_files()[0].endsWith(QLatin1String(c.paate)));
            EXPECT_EQ(k.kansikuva, QStringLiteral("data\\temp\\") + temp_files()[0]);
            EXPECT_EQ(k.kansi_url, c.url);
            EXPECT_FALSE(k.hae_kansi);
        } else {
            EXPECT_TRUE(temp_files().isEmpty()) << temp_files().join(u' ').toStdString();
            EXPECT_EQ(k.kansikuva, QString());
            EXPECT_EQ(k.kansi_url, QStringLiteral("old"));
            EXPECT_TRUE(k.hae_kansi);
        }
    }
}

// Seven cards, one per case of a missing-covers run: no code, a cover already present, not
// flagged, a stored cover address, a cover link on the title page, no link, and a link to a
// picture the server lacks.
class MissingCoversTest : public ImdbFormTest {
protected:
    void SetUp() override
    {
        ImdbFormTest::SetUp();
        tyhjenna_lista();
        const QString base = QStringLiteral("http://") + server.host();
        kortti(QStringLiteral("No code"), QString(), true);
        // The card already points at an existing file, written below, so the run has a cover on
        // disk for it.
        kortti(QStringLiteral("Has cover"), QStringLiteral("0000002"), true).kansikuva = QStringLiteral("data\\temp\\11111111.jpg");
        writeHomeFile(QStringLiteral("data/temp/11111111.jpg"), jpeg_kuva());
        kortti(QStringLiteral("Not flagged"), QStringLiteral("0000003"), false);
        kortti(QStringLiteral("Stored url"), QStringLiteral("0000004"), true).kansi_url = base + QStringLiteral("/covers/d.gif");
        kortti(QStringLiteral("From page"), QStringLiteral("0000005"), true);
        kortti(QStringLiteral("No link"), QStringLiteral("0000006"), true);
        kortti(QStringLiteral("Bad cover"), QStringLiteral("0000007"), true);
        // A minimal title page. The optional ImageView link carries the cover address
        // percent-encoded in its u parameter, pointing back at this server.
        const auto sivu = [&](const char *kuva) {
            QByteArray p = "<HTML><TITLE>X (2000)</TITLE>\n";
            if (kuva)
                p += "<A HREF=\"/ImageView?u=http%3A//" + server.host().toLatin1() + "/covers/" + kuva + "\">x</A>\n";
            return body(p);
        };
        server.route(QStringLiteral("/Title?0000005"), sivu("e.jpg"));
        server.route(QStringLiteral("/Title?0000006"), sivu(nullptr));
        server.route(QStringLiteral("/Title?0000007"), sivu("missing.jpg"));
        server.route(QStringLiteral("/covers/d.gif"), body(gif_kuva()));
        server.route(QStringLiteral("/covers/e.jpg"), body(jpeg_kuva()));
        // Starts from the first card, so the run's progress can be read from nykyinen_kortti at
        // its end.
        nykyinen_kortti = 1;
        form->updatefields();
    }
    TKortti &kortti(const QString &nimi, const QString &koodi, bool hae)
    {
        TKortti &k = lisaa_kortti(nimi);
        k.imdb_koodi = koodi;
        k.hae_kansi = hae;
        return k;
    }
    QList<bool> liput() const
    {
        QList<bool> out;
        for (int i = 1; i < korttilista.count(); ++i)
            out << korttilista[i].hae_kansi;
        return out;
    }
};

TEST_F(MissingCoversTest, FetchesTheFlaggedCardsInOrderAndClearsEveryFlag)
{
    // Ctrl+F while the first cover downloads switches fast mode on: every pause is one second.
    QStringList odotukset;
    w = std::make_unique<Timdb_form>(form.get());
    // The special search word that starts the missing-covers run instead of a search.
    w->hakusana = Timdb_form::kHaeKansikuvat;
    bool painettu = false;
    // Ctrl+F is pressed once, at the first download, and every later "Waiting" status is
    // collected.
    QObject::connect(w->StatusBar, &QStatusBar::messageChanged, w.get(), [&](const QString &m) {
        if (m == QStringLiteral("Downloading cover...") && !painettu) {
            painettu = true;
            QTest::keyClick(w->Hakutulos_lista, Qt::Key_F, Qt::ControlModifier);
        }
        if (m.startsWith(QStringLiteral("Waiting")))
            odotukset << m;
    });
    w->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->Timer->isActive(); }, 10000));
    EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral(" - fast mode")));
    EXPECT_EQ(odotukset, QStringList(4, QStringLiteral("Waiting 1 s...")));
    EXPECT_FALSE(w->isVisible());
    // The stored address is fetched without a title page. The others need their title pages, and
    // each found link is followed. missing.jpg has no route, which gives the one
    // could-not-download box. The three files are the one present before the run, d.gif and e.jpg.
    EXPECT_EQ(server.requestLines(), (QStringList{"GET /covers/d.gif HTTP/1.1", "GET /Title?0000005 HTTP/1.1",
                                                  "GET /covers/e.jpg HTTP/1.1", "GET /Title?0000006 HTTP/1.1",
                                                  "GET /Title?0000007 HTTP/1.1", "GET /covers/missing.jpg HTTP/1.1"}));
    EXPECT_EQ(listan_rivit(), (QStringList{"Cover found: Stored url", "Cover found: From page"}));
    EXPECT_EQ(scripted().texts(), std::vector<QString>{QStringLiteral("The cover could not be downloaded.")});
    // Every flag ends cleared, including those of cards skipped or failed, and the run ends on the
    // last card.
    EXPECT_EQ(liput(), QList<bool>(7, false));
    EXPECT_TRUE(korttilista[4].kansikuva.endsWith(QStringLiteral(".gif")));
    EXPECT_TRUE(korttilista[5].kansikuva.endsWith(QStringLiteral(".jpg")));
    EXPECT_EQ(korttilista[5].kansi_url, QStringLiteral("http://") + server.host() + QStringLiteral("/covers/e.jpg"));
    EXPECT_EQ(korttilista[6].kansikuva, QString());
    EXPECT_EQ(korttilista[7].kansikuva, QString());
    EXPECT_EQ(nykyinen_kortti, 7);
    EXPECT_EQ(temp_files().size(), 3);
    EXPECT_FALSE(QFile::exists(QStringLiteral("data/qlt_imdb.html")));
}

TEST_F(MissingCoversTest, AbortEndsTheRunInAPauseAndDuringAStall)
{
    // In the pause after the first download: later cards keep their flags.
    Timdb_form::tauon_askel_ms = 5;
    // The sleeping text up to its %time% variable. Its prefix marks the first pause whatever the
    // wait shown.
    const QString odotus = kieli.hae(QStringLiteral("Imdb.Sleeping"));
    const QString odotetaan = odotus.left(odotus.indexOf(QStringLiteral("%time%")));
    ASSERT_FALSE(odotetaan.isEmpty());
    w = std::make_unique<Timdb_form>(form.get());
    w->hakusana = Timdb_form::kHaeKansikuvat;
    bool painettu = false;
    QObject::connect(w->StatusBar, &QStatusBar::messageChanged, w.get(), [&](const QString &teksti) {
        if (painettu || !teksti.startsWith(odotetaan))
            return;
        painettu = true;
        // From the pause's own loop, however long the download before it took.
        QTimer::singleShot(0, w.get(), [this] {
            w->close(); // refused during the run
            QTest::keyClick(w->Hakutulos_lista, Qt::Key_Escape);
            EXPECT_TRUE(w->isVisible());
            QTest::mouseClick(w->Abort_Button, Qt::LeftButton);
        });
    });
    w->show();
    // A run that went on would ask for the next covers.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->Timer->isActive(); }, 120000));
    EXPECT_TRUE(painettu);
    EXPECT_FALSE(w->isVisible());
    // Only the first cover was fetched. The first four flags are cleared, the three cards after
    // the pause keep theirs, and the run stopped on card 5.
    EXPECT_EQ(server.requestLines(), QStringList{"GET /covers/d.gif HTTP/1.1"});
    EXPECT_EQ(liput(), (QList<bool>{false, false, false, false, true, true, true}));
    EXPECT_EQ(nykyinen_kortti, 5);

    // During a title page whose second half comes after a minute's stall,
    // with no silence limit before: that card keeps its flag, and no box. An
    // Abort that left the page running would have it whole and go on.
    server.clearLog();
    scripted().reset();
    THttpCli::oletus_hiljaisuus = 600000;
    // The stored-address card lost its flag in the first run, so this run's first request is the
    // title page of card 5. Abort is pressed when the server has that request.
    server.route(QStringLiteral("/Title?0000005"), QJsonObject{{"body", QString(400, u'x')}, {"stall", 60}});
    w = std::make_unique<Timdb_form>(form.get());
    w->hakusana = Timdb_form::kHaeKansikuvat;
    const auto kesken = server.whenRequested(w.get(), [&] { QTest::mouseClick(w->Abort_Button, Qt::LeftButton); });
    w->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->Timer->isActive(); }, 120000));
    EXPECT_FALSE(kesken->isActive()) << "the request never came";
    // Under 400 bytes received means Abort stopped the stalled page. The card keeps its flag, and
    // no box is shown.
    EXPECT_LT(w->HttpCli->RcvdCount, 400) << "the page ran on after Abort";
    EXPECT_EQ(server.requestLines(), QStringList{"GET /Title?0000005 HTTP/1.1"});
    EXPECT_EQ(liput(), (QList<bool>{false, false, false, false, true, true, true}));
    EXPECT_TRUE(scripted().shown().empty());
}

TEST_F(ImdbFormTest, VersionCheckRunsOncePerRunAndOnlyNewerVersionsSpeak)
{
    server.route(QStringLiteral("/Tsearch"), body(fixture("search.html")));
    const struct {
        const char *nimi;
        QJsonObject vastaus;
        const char *viesti;
        // The version file's answers: a newer entry whose note is shown, an equal version,
        // malformed lines and an error status. Only the newer one asks a question.
        bool esc = false; // Esc at the question, which is its No
    } cases[] = {
        {"newer", body("1.37\nold note\n1.40\nnew note\n"),
         "There is newer version of the program available!\nnew note\n\nOpen the program's home page now?"},
        {"newer, Esc", body("1.37\nold note\n1.40\nnew note\n"),
         "There is newer version of the program available!\nnew note\n\nOpen the program's home page now?", true},
        {"equal", body("1.38\nsame\n"), nullptr},
        {"malformed", body("1.x8\n9.99 is not a version\n<html>\n"), nullptr},
        {"404", body("1.99\nnote\n", 404), nullptr},
    };
    asetukset_form().asetukset.kotisivun_osoite = QStringLiteral("http://home.example.invalid/");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nimi);
        scripted().reset();
        recordingOpener().opened.clear();
        server.clearLog();
        server.route(QStringLiteral("/qlt_versio.txt"), c.vastaus);
        asetukset_form().asetukset.paivitysosoite = server.host();
        asetukset_form().asetukset.versio_tarkistettu = false;
        // For Esc the scripted answers are Esc and then Yes. Esc must be taken as No, which leaves
        // the queued Yes unused, and dropQueued counts it.
        if (c.viesti && c.esc)
            scripted().answerEscapeThenYes();
        else if (c.viesti)
            scripted().answer(qlt::mrYes);
        // The version file is asked for before the search, which still follows. Yes opens the
        // configured home page through the recording opener, and the file leaves no copy in data.
        ASSERT_TRUE(avaa(QStringLiteral("Alien")));
        if (c.esc) {
            EXPECT_EQ(scripted().dropQueued(), 1) << "Esc left the question open";
        }
        EXPECT_EQ(server.requestLines().mid(0, 1), QStringList{"GET /qlt_versio.txt HTTP/1.1"});
        EXPECT_EQ(server.requestLines().size(), 2); // the search went on
        EXPECT_EQ(scripted().texts(), c.viesti ? std::vector<QString>{QLatin1String(c.viesti)} : std::vector<QString>{});
        EXPECT_EQ(recordingOpener().opened, c.viesti && !c.esc ? QList<QUrl>{QUrl(QStringLiteral("http://home.example.invalid/"))} : QList<QUrl>{});
        EXPECT_FALSE(QFile::exists(QStringLiteral("data/qlt_versio.txt")));
        // Once per run.
        server.clearLog();
        // The check sets versio_tarkistettu, so a second look-up in the same run sends only its
        // search.
        ASSERT_TRUE(avaa(QStringLiteral("Alien")));
        EXPECT_EQ(server.requestLines().size(), 1);
    }
    // An update server that cannot be reached: silent, and the search goes on.
    scripted().reset();
    server.clearLog();
    // A port with nothing listening: the failed check stays silent, and the search still gives its
    // nine rows.
    asetukset_form().asetukset.paivitysosoite = QStringLiteral("127.0.0.1:%1").arg(HttpTestServer::deadPort());
    asetukset_form().asetukset.versio_tarkistettu = false;
    ASSERT_TRUE(avaa(QStringLiteral("Alien")));
    EXPECT_TRUE(scripted().shown().empty());
    EXPECT_EQ(server.requestLines().size(), 1);
    EXPECT_EQ(w->Hakutulos_lista->count(), 9);
}

TEST_F(ImdbFormTest, TheVersionCheckTakesTheUpdateAddressInEitherSpelling)
{
    server.route(QStringLiteral("/Tsearch"), body(fixture("search.html")));
    server.route(QStringLiteral("/qlt_versio.txt"), body("1.38\n"));
    server.route(QStringLiteral("/db/qlt_versio.txt"), body("1.38\n"));
    const struct {
        QString osoite;
        const char *pyynto;
    } cases[] = {
        {server.host(), "GET /qlt_versio.txt HTTP/1.1"},
        {QStringLiteral("http://%1/").arg(server.host()), "GET /qlt_versio.txt HTTP/1.1"},
        {QStringLiteral("http://%1/db/").arg(server.host()), "GET /db/qlt_versio.txt HTTP/1.1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.osoite.toStdString());
        server.clearLog();
        asetukset_form().asetukset.paivitysosoite = c.osoite;
        asetukset_form().asetukset.versio_tarkistettu = false;
        ASSERT_TRUE(avaa(QStringLiteral("Alien")));
        EXPECT_EQ(server.requestLines().mid(0, 1), QStringList{QLatin1String(c.pyynto)});
        EXPECT_TRUE(scripted().shown().empty());
    }
}

TEST_F(ImdbFormTest, TheSettingsProxyCarriesTheRequests)
{
    Tasetukset_store &s = asetukset_form();
    // The proxy settings point at the loopback server, while the movie host is a .invalid name
    // that is never resolved. The request line therefore has to carry the absolute URL to the
    // proxy.
    s.proxy_enabled.set(true);
    s.proxy_addr.set(QStringLiteral("127.0.0.1"));
    s.proxy_port.set(QString::number(server.port()));
    s.proxy_username.set(QStringLiteral("olli"));
    s.proxy_password.set(QStringLiteral("pw"));
    s.asetukset.imdb_us_palvelin = QStringLiteral("movies.example.invalid");
    server.route(QStringLiteral("*"), body(fixture("search.html")));
    ASSERT_TRUE(avaa(QStringLiteral("Alien")));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].line, QStringLiteral("GET http://movies.example.invalid/Tsearch?title=Alien&restrict=Movies+and+TV HTTP/1.1"));
    // Basic proxy authorization: the base64 of "user:password" built from the two settings.
    EXPECT_EQ(requests[0].header(QStringLiteral("Proxy-Authorization")), QStringLiteral("Basic ") + QString::fromLatin1(QByteArray("olli:pw").toBase64()));
    EXPECT_EQ(w->Hakutulos_lista->count(), 9);
    s.proxy_enabled.set(false);
}

TEST_F(ImdbFormTest, BadHostSettingsAreRefusedWithoutARequest)
{
    // A host setting given as a full URL with a scheme and a path is refused before any request,
    // with one message naming the setting and its value.
    asetukset_form().asetukset.imdb_us_palvelin = QStringLiteral("http://www.imdb.com/");
    ASSERT_TRUE(avaa(QStringLiteral("Alien")));
    EXPECT_TRUE(server.requests().isEmpty());
    ASSERT_EQ(scripted().texts().size(), 1u);
    EXPECT_EQ(scripted().texts()[0],
              QStringLiteral("The setting imdb_us_palvelin must be a host name or host:port, not \"http://www.imdb.com/\"."));
}

} // namespace
