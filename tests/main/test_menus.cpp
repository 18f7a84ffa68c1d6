// Menus of the main window that reach other windows and outside services.
#include "card_editor_fixture.h"

#include "core/tiedostonkasittely.h"
#include "support/fake_desktop.h"
#include "support/recording_opener.h"
#include "support/test_home.h"

#include <QAction>
#include <QLabel>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTest>

using namespace qlt::test;

namespace {

// Looks up a key in the loaded language `kieli`, so expected texts follow whatever language file
// is loaded rather than being written into the test.
QString englanniksi(const char *avain)
{
    return kieli.hae(QLatin1String(avain));
}

} // namespace

// Each row gives the address, whether the opener must be called, and the fully encoded URL it must
// get. Web addresses are percent-encoded (space becomes %20, ä becomes its UTF-8 bytes %C3%A4) and
// the scheme is lowercased. A bare file name resolves against home() ignoring letter case. A
// missing file, a path climbing out with .., an absolute path, an empty string and a scheme with
// no host are refused with the HTMLStartFailed error.
TEST_F(MainFormTest, AvaaUrlOpensWebAddressesAndFilesOfTheProgramFolder)
{
    // The help file must exist for the "ohje.html" row to resolve; it is removed again at the end
    // of the test.
    writeHomeFile(QStringLiteral("Ohje.html"), "<html></html>");
    const QString koti = home();
    struct Case {
        QString osoite;
        // When false, the row expects exactly one Error message and no call to the opener.
        bool opens;     // the opener is called
        // Compared in FullyEncoded form, so the expected text spells out every percent escape.
        QString url;    // what it gets
    } cases[] = {
        {"http://www.example.invalid/a b?x=ä", true, "http://www.example.invalid/a%20b?x=%C3%A4"},
        {"HTTPS://127.0.0.1:8080/", true, "https://127.0.0.1:8080/"},
        {"ohje.html", true, "file://" + koti + "/Ohje.html"}, // letter case ignored, as the desktop would
        {"missing.html", false, {}},
        {"..\\outside.html", false, {}},
        {"/etc/hostname", false, {}},
        {"", false, {}},
        {"http://", false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.osoite.toStdString());
        // Both recorders are cleared each round, so the counts below belong to this row alone.
        scripted().reset();
        recordingOpener().opened.clear();
        EXPECT_EQ(avaa_url(c.osoite), c.opens);
        if (c.opens) {
            // Exactly one call: a refused or repeated open would show up here.
            ASSERT_EQ(recordingOpener().opened.size(), 1);
            EXPECT_EQ(recordingOpener().opened[0].toString(QUrl::FullyEncoded), c.url);
            // A successful open shows no message at all.
            EXPECT_TRUE(scripted().shown().empty());
        } else {
            EXPECT_TRUE(recordingOpener().opened.isEmpty());
            ASSERT_EQ(scripted().shown().size(), 1u);
            EXPECT_EQ(scripted().shown()[0].type, qlt::MsgType::Error);
            EXPECT_EQ(scripted().shown()[0].text, englanniksi("Error.HTMLStartFailed"));
        }
    }
    // Removed so later tests don't find Ohje.html in the home folder.
    QFile::remove(homeFile(QStringLiteral("Ohje.html")));
}

TEST_F(MainFormTest, AvaaUrlReportsAnOpenerThatFails)
{
    // The opener is still called once, but its false result makes avaa_url return false and show
    // the same error as a refused address.
    recordingOpener().result = false;
    EXPECT_FALSE(avaa_url(QStringLiteral("http://www.example.invalid/")));
    EXPECT_EQ(recordingOpener().opened.size(), 1);
    ASSERT_EQ(scripted().shown().size(), 1u);
    EXPECT_EQ(scripted().shown()[0].text, englanniksi("Error.HTMLStartFailed"));
}

// No web browser for the home page, whether or not xdg-open would take it:
// the error, once, and nothing started.
TEST_F(MainFormTest, AHomePageWithoutABrowserIsReported)
{
    // The home page is triggered through its menu item, once with a desktop offering xdg-open and
    // once without one.
    asetukset_form().asetukset.kotisivun_osoite = QStringLiteral("http://127.0.0.1:8080/home/");
    QAction *kotisivu = form->findChild<QAction *>(QStringLiteral("siirry_kotisivuille_menu"));
    ASSERT_NE(kotisivu, nullptr);
    for (const bool xdgOpen : {true, false}) {
        SCOPED_TRACE(xdgOpen ? "xdg-open" : "no xdg-open");
        scripted().reset();
        // Each round gets a fresh fake desktop, so the programs it records are only those from
        // this round.
        qlt::test::FakeDesktop desktop;
        if (xdgOpen)
            desktop.program("xdg-open");
        kotisivu->trigger();
        ASSERT_EQ(scripted().shown().size(), 1u);
        EXPECT_EQ(scripted().shown()[0].type, qlt::MsgType::Error);
        EXPECT_EQ(scripted().shown()[0].text, englanniksi("Error.HTMLStartFailed"));
        // A marker program is started by hand and awaited for up to 5000 ms; the started list must
        // then hold only its entry, so nothing else was recorded by then.
        desktop.program("later");
        ASSERT_TRUE(QProcess::startDetached(desktop.file("bin/later"), {}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !desktop.started().isEmpty(); }, 5000));
        EXPECT_EQ(desktop.started(), QStringList{"later "});
        // The wait for the marker must not add a second message.
        EXPECT_EQ(scripted().shown().size(), 1u);
    }

    // The hidden help items keep their own text.
    recordingOpener().opened.clear();
    // The opener stores a failure callback even when the open succeeds, so the test can call it
    // directly and read the text that item shows.
    form->findChild<QAction *>(QStringLiteral("historia_html"))->trigger();
    ASSERT_TRUE(recordingOpener().lastFailed);
    scripted().reset();
    recordingOpener().lastFailed();
    ASSERT_EQ(scripted().shown().size(), 1u);
    // The text is matched against a fixed Finnish prefix, not a language key, because this item
    // does not take its message from the language file.
    EXPECT_TRUE(scripted().shown()[0].text.startsWith(QStringLiteral("Tiedoston käynnistäminen epäonnistui,")));
}

// ---------------------------------------------------------------- the menus

namespace {

// Lists the object names of the actions in menu order; dividers give empty names.
QStringList nimet(const QList<QAction *> &actions)
{
    QStringList out;
    for (const QAction *a : actions)
        out << a->objectName();
    return out;
}

// SetUp turns off background dimming. TearDown restores the settings, the internal database flag,
// dimming and the file hooks, so a change made by one test does not carry into the next.
class MenuTest : public CardEditorTest {
protected:
    void SetUp() override
    {
        CardEditorTest::SetUp();
        asetukset_form().himmenna_taustakuva.set(false);
    }
    void TearDown() override
    {
        asetukset_form().asetukset = TAsetukset{};
        asetukset_form().enable_internal_db.set(false);
        asetukset_form().himmenna_taustakuva.set(false);
        tiedostohookit() = {};
        CardEditorTest::TearDown();
    }

    // Sends the key with Ctrl (plus any extra modifier) to the focused widget, or to the form when
    // nothing has focus, as a user's key press would be routed.
    void ctrl(Qt::Key key, Qt::KeyboardModifiers extra = {})
    {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form.get(), key,
                        Qt::ControlModifier | extra);
    }
    void ctrl_alt(Qt::Key key) { ctrl(key, Qt::AltModifier); }

    QAction *action(const char *name) const { return form->findChild<QAction *>(QLatin1String(name)); }

    // Opens a menu as the user does and closes it again.
    static void avaa_valikko(QMenu *menu)
    {
        menu->popup(QPoint(10, 10));
        QApplication::processEvents();
        menu->hide();
    }
};

} // namespace

TEST_F(MenuTest, EveryItemHasItsShortcutAndVisibilityAndToolsKeepTheirOrder)
{
    // Every entry of the menu table must exist as an action, with the same shortcut in portable
    // text and visibility equal to the negation of piilossa.
    for (const TMain_form::TValikonKohta &k : TMain_form::valikot()) {
        SCOPED_TRACE(k.nimi);
        QAction *a = action(k.nimi);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->shortcut().toString(QKeySequence::PortableText), QLatin1String(k.pikanappain));
        EXPECT_EQ(a->isVisible(), !k.piilossa);
        // A non-empty shortcut string means the action must also belong to the form itself.
        if (*k.pikanappain) {
            EXPECT_TRUE(form->actions().contains(a)); // fires with the menus closed
        }
    }
    QStringList tools = nimet(form->Toiminnot->actions());
    // removeAll drops every unnamed action, leaving only the named items in order.
    tools.removeAll(QString()); // the unnamed divider
    EXPECT_EQ(tools, QStringList({"Lainaakasetti", "Lainaajaprofiilit", "TarkistaLainatut", "loan_history", "Nauhatilanne",
                                  "N9", "taydenna_tietokanta_paremmin", "menu_update", "Asetukset",
                                  "LahetaSahkopostiaTekijalle", "Laheta_tietokanta", "MailaaTietokanta",
                                  "siirry_kotisivuille_menu"}));
    // Only the first five IMDB items are checked for order.
    EXPECT_EQ(nimet(form->Imdb_menu->actions()).mid(0, 5),
              QStringList({"SearchFromIMDB", "nayta_imdbsta", "edit_imdbnum", "haePuuttuvatKansikuvat", "Hae_Kansi"}));
    for (const char *hidden : {"menu_update", "Laheta_tietokanta", "Lueminut_html", "historia_html"})
        EXPECT_FALSE(action(hidden)->isVisible()) << hidden;
    EXPECT_TRUE(action("MailaaTietokanta")->isVisible());
}

TEST_F(MenuTest, ToolsShowTheCompletionItemOnlyWithTheInternalDatabase)
{
    // Switching on, off and on again checks that the items are both hidden and shown again each
    // time the menu opens, not just set once.
    for (const bool on : {true, false, true}) {
        asetukset_form().enable_internal_db.set(on);
        avaa_valikko(form->Toiminnot);
        EXPECT_EQ(action("N9")->isVisible(), on);
        EXPECT_EQ(action("taydenna_tietokanta_paremmin")->isVisible(), on);
    }
    int taydennetty = 0;
    // The completion item runs its hook exactly once per trigger.
    form->ikkunat.taydenna_tietokanta_paremmin = [&] { ++taydennetty; };
    action("taydenna_tietokanta_paremmin")->trigger();
    EXPECT_EQ(taydennetty, 1);
}

TEST_F(MenuTest, ImdbMenuFollowsTheCardsCodeAndCover)
{
    // A row holds the card's code and cover, its fetch flag before opening, the expected caption
    // key, whether the page item is enabled, whether the fetch item is enabled and checked, and
    // the card's flag after opening.
    struct Case {
        const char *koodi, *kansi;
        bool hae_ennen;
        const char *kuvateksti;
        bool sivu, hae_kaytossa, valittu, hae_jalkeen;
    } cases[] = {
        {"0078748", "", true, "Menu.IMDB.EditImdbID", true, true, true, true},
        {"0078748", "", false, "Menu.IMDB.EditImdbID", true, true, false, false},
        {"0078748", "data\\temp\\12345678.jpg", true, "Menu.IMDB.EditImdbID", true, false, false, false},
        {"", "", true, "Menu.IMDB.GiveImdbID", false, false, false, false},
        {"", "data\\temp\\12345678.jpg", true, "Menu.IMDB.GiveImdbID", false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.koodi) + " / " + c.kansi + " / " + (c.hae_ennen ? "fetch" : "no fetch"));
        TKortti &k = korttilista[1];
        k.imdb_koodi = c.koodi;
        k.kansikuva = c.kansi;
        k.hae_kansi = c.hae_ennen;
        korttilista.muutettu = false;
        avaa_valikko(form->Imdb_menu);
        EXPECT_EQ(action("edit_imdbnum")->text(), englanniksi(c.kuvateksti));
        EXPECT_EQ(action("nayta_imdbsta")->isEnabled(), c.sivu);
        EXPECT_EQ(form->Hae_Kansi->isEnabled(), c.hae_kaytossa);
        EXPECT_EQ(form->Hae_Kansi->isChecked(), c.valittu);
        EXPECT_EQ(k.hae_kansi, c.hae_jalkeen);
        // Opening the menu never marks the list modified, even in rows where it clears the card's
        // flag.
        EXPECT_FALSE(korttilista.muutettu);
    }
    // The check item toggles the card's flag, which is a change of the card.
    korttilista[1].kansikuva.clear();
    korttilista[1].imdb_koodi = "0078748";
    korttilista[1].hae_kansi = false;
    avaa_valikko(form->Imdb_menu);
    // Unlike opening the menu, toggling the item marks the list modified.
    form->Hae_Kansi->trigger();
    EXPECT_TRUE(korttilista[1].hae_kansi);
    EXPECT_TRUE(korttilista.muutettu);
    form->Hae_Kansi->trigger();
    EXPECT_FALSE(korttilista[1].hae_kansi);
}

TEST_F(MenuTest, SetAllCardsSkipsCardsWithACover)
{
    kortit({"A", "B", "C"});
    // Card 2 has a cover, so setting fetch for all must pass it by.
    korttilista[2].kansikuva = "data\\temp\\11111111.jpg";
    for (int i = 1; i <= 3; ++i)
        korttilista[i].hae_kansi = false;
    action("AsetaHaeKaikille")->trigger();
    EXPECT_EQ(QList<bool>({korttilista[1].hae_kansi, korttilista[2].hae_kansi, korttilista[3].hae_kansi}),
              QList<bool>({true, false, true}));
    EXPECT_TRUE(korttilista.muutettu);
    // Card 2's flag is set by hand to check that clearing reaches cards with a cover as well.
    korttilista[2].hae_kansi = true;
    korttilista.muutettu = false;
    action("AsetaAlaHae")->trigger();
    EXPECT_EQ(QList<bool>({korttilista[1].hae_kansi, korttilista[2].hae_kansi, korttilista[3].hae_kansi}),
              QList<bool>({false, false, false}));
    EXPECT_TRUE(korttilista.muutettu);
    // Nothing to change: still unmodified.
    korttilista.muutettu = false;
    action("AsetaAlaHae")->trigger();
    EXPECT_FALSE(korttilista.muutettu);
}

TEST_F(MenuTest, ImdbCodeIsAskedWithTheOldCodeInThePrompt)
{
    // An empty old code gives the tip text. Otherwise the prompt is the OldID text, a space and
    // the old code. A new answer replaces the code and marks the list modified; an empty answer or
    // Cancel leaves both as they were.
    struct Case {
        QString vanha;
        std::optional<QString> vastaus;
        QString kehote, uusi;
        bool muutettu;
    } cases[] = {
        {"", QString("0078748"), englanniksi("EditImdbID.Tip"), "0078748", true},
        {"0078748", QString("0062622"), englanniksi("EditImdbID.OldID") + " 0078748", "0062622", true},
        {"0078748", QString(""), englanniksi("EditImdbID.OldID") + " 0078748", "0078748", false},
        {"0078748", std::nullopt, englanniksi("EditImdbID.OldID") + " 0078748", "0078748", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kehote.toStdString());
        scripted().reset();
        korttilista[1].imdb_koodi = c.vanha;
        korttilista.muutettu = false;
        scripted().answerInput(c.vastaus);
        action("edit_imdbnum")->trigger();
        ASSERT_EQ(scripted().shown().size(), 1u);
        EXPECT_EQ(scripted().shown()[0].text, c.kehote);
        EXPECT_EQ(korttilista[1].imdb_koodi, c.uusi);
        EXPECT_EQ(korttilista.muutettu, c.muutettu);
    }
}

// With no code on the card, Ctrl+E searches the original title, or the card's name when that is
// empty, without asking. With a code it asks for a word: Cancel changes nothing, while OK adds a
// card, makes it current and searches the word.
TEST_F(MenuTest, CtrlESearchesTheCardOrAsksForANewOne)
{
    QStringList haut;
    form->ikkunat.imdb_form = [&](const QString &sana) { haut << sana; };

    // No code: the original title, else the name.
    form->AlkupNimi_kentta->setText(QString());
    ctrl(Qt::Key_E);
    form->AlkupNimi_kentta->setText(QStringLiteral("The Original"));
    ctrl(Qt::Key_E);
    // "First" is the name the fixture's card carries.
    EXPECT_EQ(haut, QStringList({"First", "The Original"}));
    EXPECT_EQ(scripted().count(Shown::Input), 0);

    // A card with a code: Cancel adds no card and searches nothing.
    korttilista[1].imdb_koodi = QStringLiteral("0078748");
    const qsizetype kortteja = korttilista.count();
    scripted().answerInput(std::nullopt);
    ctrl(Qt::Key_E);
    EXPECT_EQ(korttilista.count(), kortteja);
    // Cancel neither adds a card nor calls the search hook.
    EXPECT_EQ(haut.size(), 2);

    // OK: a new card is shown and the word searched.
    scripted().answerInput(QStringLiteral("alien"));
    ctrl(Qt::Key_E);
    EXPECT_EQ(korttilista.count(), kortteja + 1);
    // The new card's index equals the card count before it was added.
    EXPECT_EQ(nykyinen_kortti, int(kortteja));
    EXPECT_EQ(haut.last(), "alien");
    // The captions came back after the Ctrl press.
    EXPECT_EQ(form->Nimi->text(), englanniksi("Main.MovieName"));
}

TEST_F(MenuTest, MissingCoversRunAsksFirst)
{
    QStringList haut;
    form->ikkunat.imdb_form = [&](const QString &sana) { haut << sana; };
    // Answering No leaves the search hook uncalled.
    scripted().answer(qlt::mrNo);
    action("haePuuttuvatKansikuvat")->trigger();
    // Esc followed by a queued Yes: Esc counts as No, so the Yes stays unused in the queue, which
    // proves the question was asked only once.
    scripted().answerEscapeThenYes();
    action("haePuuttuvatKansikuvat")->trigger(); // Esc is No here
    EXPECT_TRUE(haut.isEmpty());
    EXPECT_EQ(scripted().dropQueued(), 1) << "Esc left the question open";
    scripted().answer(qlt::mrYes);
    action("haePuuttuvatKansikuvat")->trigger();
    // On Yes the search window gets the fixed search word instead of a title.
    EXPECT_EQ(haut, QStringList({"## HAE KANSIKUVAT"}));
    EXPECT_EQ(scripted().shown()[0].text, englanniksi("Main.GetMissingCoversInfoBox"));
}

TEST_F(MenuTest, ShortcutsReachTheirWindowsWithTheCardStoredAndTheListClosed)
{
    // A template name and dimming over a 661×470 white background are set so the hooks can see
    // both.
    asetukset_form().templates.set(QStringLiteral("mine.html"));
    asetukset_form().himmenna_taustakuva.set(true);
    taustakuva = QImage(661, 470, QImage::Format_RGB32);
    taustakuva.fill(Qt::white);
    bool lista_auki = true;
    int suljettu = 0;
    // The list reports itself open until its close hook runs, so only the first window has to
    // close it.
    form->komennot.lista_nakyvissa = [&] { return lista_auki; };
    form->koukut.lista_sulje = [&] { ++suljettu; lista_auki = false; };
    QStringList kutsut;
    form->ikkunat.lainaa_form = [&] {
        kutsut << QStringLiteral("lainaa ") + korttilista[1].nimi + (taustakuva_tallessa ? " dimmed" : "");
    };
    form->ikkunat.upload_movielist_form = [&](const QString &pohja) { kutsut << QStringLiteral("upload ") + pohja; };

    // The name is typed but not saved by hand; the lend window must still see it, so the field is
    // stored into the card before the window opens.
    kirjoita_ja_poistu(form->nimi_kentta, QStringLiteral("Typed"));
    ctrl(Qt::Key_L);
    ctrl_alt(Qt::Key_H);
    // "dimmed" proves the dimmed background is held while the lend window is open; the upload
    // window gets the template name.
    EXPECT_EQ(kutsut, QStringList({"lainaa Typed dimmed", "upload mine.html"}));
    EXPECT_EQ(suljettu, 1);
    // The held background is released once the windows are done.
    EXPECT_FALSE(taustakuva_tallessa.has_value());
}

TEST_F(MenuTest, AFieldLetterThatAMenuUsesLeavesTheMenuCommandWorking)
{
    // A language file that gives the plot field the lending letter.
    writeHomeFile(QStringLiteral("data/lang/Clash.lang"), "Main.ShortKey.Plot=Plot (Ctrl+&L)\r\n");
    // The clash file is loaded first and English after it, so the plot field's letter L comes from
    // the clash file.
    kieli.nollaa();
    kieli.lataa(homeFile(QStringLiteral("data/lang/Clash.lang")));
    kieli.lataa(homeFile(QStringLiteral("data/lang/English.lang")));
    int lainattu = 0;
    form->ikkunat.lainaa_form = [&] { ++lainattu; };
    form->aseta_muistio(1, false);

    // Ctrl is held through the L press, as a user types it.
    QTest::keyPress(form->nimi_kentta, Qt::Key_Control, Qt::ControlModifier);
    QTest::keyClick(form->nimi_kentta, Qt::Key_L, Qt::ControlModifier);
    QTest::keyRelease(form->nimi_kentta, Qt::Key_Control);
    // The lend command still fires once despite the field wanting the same letter.
    EXPECT_EQ(lainattu, 1);
    // The field's shortcut at index 12 is left empty, so it does not compete with the menu
    // command.
    EXPECT_TRUE(form->pikanappain(12)->shortcut().isEmpty());
    QFile::remove(homeFile(QStringLiteral("data/lang/Clash.lang")));
}

TEST_F(MenuTest, PlainWindowItemsReachTheirHooks)
{
    QStringList kutsut;
    // The inner lambda keeps the literal's pointer by value and the list by reference, so each
    // hook appends its own label.
    auto kirjaa = [&](const char *nimi) { return [&kutsut, nimi] { kutsut << QLatin1String(nimi); }; };
    form->ikkunat.lainaajaprofiilit_form = kirjaa("profiilit");
    form->ikkunat.tyhjaa_nauhaa_form = kirjaa("nauha");
    form->ikkunat.update_form = kirjaa("update");
    form->ikkunat.tarrat_form = kirjaa("tarrat");
    form->ikkunat.tallenna_html_lista_form = kirjaa("html");
    tiedostohookit().tarkista_myohastymiset = kirjaa("myohassa");
    for (const char *item : {"Lainaajaprofiilit", "Nauhatilanne", "menu_update", "TTarrat", "TallennaListaHtmlTiedostoon",
                             "TarkistaLainatut"})
        action(item)->trigger();
    // The labels arrive in the trigger order, one per item.
    EXPECT_EQ(kutsut, QStringList({"profiilit", "nauha", "update", "tarrat", "html", "myohassa"}));

    // The settings window opens at the page shown last.
    struct Sivut : AsetusVaikutukset {
        QList<int> sivut;
        void nayta_asetukset(int sivu) override { sivut << sivu; }
    } sivut;
    asetukset_form().aseta_vaikutukset(&sivut);
    action("Asetukset")->trigger();
    // Cleared before the local recorder goes out of scope, so the settings form keeps no pointer
    // to it.
    asetukset_form().aseta_vaikutukset(nullptr);
    // The item asks for page -1.
    EXPECT_EQ(sivut.sivut, QList<int>({-1}));
}

TEST_F(MenuTest, EmptyHooksDoNothing)
{
    // With no hooks set, every item except those that ask or open something is triggered; none may
    // add a card or show a message.
    const qsizetype kortteja = korttilista.count();
    for (const TMain_form::TValikonKohta &k : TMain_form::valikot()) {
        // Items that ask or open something of their own.
        static const QStringList kysyvat{"haePuuttuvatKansikuvat", "edit_imdbnum", "Lueminut_html", "historia_html",
                                         "siirry_kotisivuille_menu", "nayta_imdbsta", "Asetukset",
                                         "LahetaSahkopostiaTekijalle", "Laheta_tietokanta", "MailaaTietokanta"};
        if (kysyvat.contains(QLatin1String(k.nimi)))
            continue;
        action(k.nimi)->trigger();
    }
    korttilista[1].imdb_koodi = QStringLiteral("0078748");
    // Without a search window hook, Ctrl+E on a card with a code neither asks nor adds a card.
    ctrl(Qt::Key_E);
    EXPECT_EQ(korttilista.count(), kortteja);
    EXPECT_TRUE(scripted().shown().empty());
}

TEST_F(MenuTest, LoanHistoryShowsTheWindowOrSaysThereIsNone)
{
    bool rivejä = false;
    int naytetty = 0;
    // The hook returns whether there was history; only a true result counts as shown.
    form->ikkunat.loan_history_form = [&] {
        naytetty += rivejä;
        return rivejä;
    };
    action("loan_history")->trigger();
    rivejä = true;
    action("loan_history")->trigger();
    // The first trigger, with no rows, gives the information message; the second shows the window
    // and adds no message.
    EXPECT_EQ(naytetty, 1);
    ASSERT_EQ(scripted().shown().size(), 1u);
    EXPECT_EQ(scripted().shown()[0].type, qlt::MsgType::Information);
    EXPECT_EQ(scripted().shown()[0].text, englanniksi("LoanHistory.NoHistory"));
}

TEST_F(MenuTest, WebAndHelpItemsOpenTheirAddresses)
{
    asetukset_form().asetukset.kotisivun_osoite = QStringLiteral("http://127.0.0.1:8080/home/");
    asetukset_form().asetukset.imdb_us_palvelin = QStringLiteral("127.0.0.1:9090");
    // The code carries &, =, a space and #; each is percent-encoded (%26, %3D, %20, %23), so the
    // whole code stays one query value after /Title?.
    korttilista[1].imdb_koodi = QStringLiteral("0078748&x=1 #");
    action("siirry_kotisivuille_menu")->trigger();
    action("nayta_imdbsta")->trigger();
    action("Lueminut_html")->trigger();
    action("historia_html")->trigger();
    QStringList avatut;
    for (const QUrl &u : recordingOpener().opened)
        avatut << u.toString(QUrl::FullyEncoded);
    // The home page is used as set, and the help items open lowercase files in the home folder.
    EXPECT_EQ(avatut, QStringList({"http://127.0.0.1:8080/home/", "http://127.0.0.1:9090/Title?0078748%26x%3D1%20%23",
                                   QUrl::fromLocalFile(home() + "/lueminut.html").toString(QUrl::FullyEncoded),
                                   QUrl::fromLocalFile(home() + "/historia.html").toString(QUrl::FullyEncoded)}));
    EXPECT_TRUE(scripted().shown().empty());

    // A desktop that cannot open anything.
    recordingOpener().result = false;
    action("siirry_kotisivuille_menu")->trigger();
    action("historia_html")->trigger();
    ASSERT_EQ(scripted().shown().size(), 2u);
    EXPECT_EQ(scripted().shown()[0].text, englanniksi("Error.HTMLStartFailed"));
    EXPECT_TRUE(scripted().shown()[1].text.startsWith(QStringLiteral("Tiedoston käynnistäminen epäonnistui,")));
}

// Esc in an open menu closes it and gives the keys back to the field at once:
// F2 and F5 right after it act, whether the menu was opened with the mouse or
// with its Alt letter. The offscreen platform activates a popup late, after it
// has closed again, so there the keys are typed before that happens and the
// main window is activated again before the next round; on a real display
// the field also keeps the keys once the events have settled.
TEST_F(MenuTest, EscFromAnOpenMenuGivesTheKeysBackToTheField)
{
    // On the offscreen platform the later focus checks are skipped.
    const bool offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
    int listat = 0;
    form->komennot.tee_lista = [&] { ++listat; };
    QMenuBar *palkki = form->menuBar();
    // The File menu is opened by clicking the centre of its bar item and by its Alt letter.
    const std::pair<const char *, std::function<void()>> avaukset[] = {
        {"mouse", [&] {
             QTest::mouseClick(palkki, Qt::LeftButton, {},
                               palkki->actionGeometry(form->Menu_tiedosto->menuAction()).center());
         }},
        {"Alt letter", [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier); }},
    };
    for (const auto &[tapa, avaa] : avaukset) {
        SCOPED_TRACE(tapa);
        // Each round activates the window again and waits until the field has focus, so the
        // previous round's popup cannot leave focus elsewhere.
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->kasetilla_kentta->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == form->kasetilla_kentta; }));
        avaa();
        // Waits up to the default timeout for the File menu to become the active popup before
        // pressing Esc.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == form->Menu_tiedosto; }));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        EXPECT_FALSE(form->Menu_tiedosto->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), form->kasetilla_kentta);
        // The bar keeps no highlighted item, which would otherwise catch the next keys.
        EXPECT_EQ(palkki->activeAction(), nullptr);
        const int ennen = listat;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        // F2 must reach the list command at once after Esc.
        EXPECT_EQ(listat, ennen + 1) << "F2 did nothing";
        // F5 asks before it deletes; Esc in its question keeps the card.
        scripted().reset();
        // Esc answers F5's question, so the card is not deleted and exactly one question is shown.
        scripted().answerEscape();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        EXPECT_EQ(scripted().shown().size(), 1u) << "F5 did nothing";
        if (!offscreen) {
            // On a real display the focus is checked again after 200 ms to see that it stays on
            // the field once events settle.
            QTest::qWait(200);
            EXPECT_EQ(QApplication::focusWidget(), form->kasetilla_kentta);
            EXPECT_FALSE(palkki->hasFocus());
        }
    }
}
