/*
 * Google Test cases for the settings store Tasetukset_store, mostly run through the SettingsTest
 * fixture. A typical test writes a preferences file with writePrefs, takes a fresh store from
 * restart and calls lue_ini. It then compares the store's holders, the effects log, the scripted
 * message boxes and the bytes written back, read through prefs. The effects log records each
 * action the store sets off as a string, so an expected vector pins down both which actions run
 * and their order. The last two tests call free functions for additional field names and for the
 * single store without the fixture.
 */
#include "settings_fixture.h"

#include "core/database_code.h"
#include "core/debugger.h"
#include "platform/io_error.h"
#include "support/scripted_interaction.h"

#include <QFileInfo>

using namespace qlt::test;

namespace {

// Every section and key of a fresh file, in order, with its default.
QString defaultFile()
{
    // The text uses CRLF line ends and is compared with prefs only after going through ansi, so
    // the non-ASCII section names must match byte for byte in that encoding. The version line is
    // filled from versio_teksti() at run time.
    return QStringLiteral("[Info]\r\n"
                          "versionumero=") + versio_teksti() + QStringLiteral("\r\n"
                          "[Näkymä]\r\n"
                          "kesto=1\r\n"
                          "himmennys=0\r\n"
                          "form_skin_dir=default\r\n"
                          "button_skin_dir=default\r\n"
                          "naytä_arvosana=1\r\n"
                          "fade_buttons=1\r\n"
                          "smoothen_cover=1\r\n"
                          "force_kentan_vari=0\r\n"
                          "[Tallennus]\r\n"
                          "sortattuna=1\r\n"
                          "SaveSortBy=1\r\n"
                          "Avaa_kannet_heti=1\r\n"
                          "[Tyhjan kortti]\r\n"
                          "vari=Kyllä\r\n"
                          "kuvasuhde=1.33:1 [4:3]\r\n"
                          "aani=\r\n"
                          "formaatti=\r\n"
                          "maa=\r\n"
                          "[Tulostus]\r\n"
                          "tarroja=14\r\n"
                          "16bit=1\r\n"
                          "def_kas_num_color=0\r\n"
                          "DPI_X=0\r\n"
                          "DPI_Y=0\r\n"
                          "alternative=0\r\n"
                          "starra_fn=\r\n"
                          "ptarra_fn=\r\n"
                          "ptarra_lisaa_nopeus=0\r\n"
                          "ptarra_add_alkupNimi=1\r\n"
                          "ptarra_keskita=1\r\n"
                          "[DVD]\r\n"
                          "muuta_aani=1\r\n"
                          "muuta_aani_muotoon=Dolby Digital 5.1\r\n"
                          "muuta_kuva=1\r\n"
                          "muuta_kuva_muotoon=2.35:1 Letterbox\r\n"
                          "nimea_kasik=0\r\n"
                          "[Custom kentät]\r\n"
                          "custom1=\r\n"
                          "custom2=\r\n"
                          "custom3=\r\n"
                          "custom4=\r\n"
                          "[Email]\r\n"
                          "smtp_palvelin=\r\n"
                          "email_addr=\r\n"
                          "email_nimi=\r\n"
                          "email_username=\r\n"
                          "email_logon=0\r\n"
                          "[Sekalaista]\r\n"
                          "notify_enabled=1\r\n"
                          "notify_dates=30\r\n"
                          "default_open=default.qlt\r\n"
                          "nakyma_mode=0\r\n"
                          "warn_imdb=0\r\n"
                          "BuildActorList=1\r\n"
                          "BuildFromCurrent=1\r\n"
                          "BuildFromDB=1\r\n"
                          "enable_internal_db=1\r\n"
                          "kysy_pituus=1\r\n"
                          "ala_kysy_jos=1\r\n"
                          "ala_kysy_jos_sisaltaa=DivX, VCD, SVCD, DVD, Laserdisc, AP\r\n"
                          "[Internet]\r\n"
                          "proxy_enabled=0\r\n"
                          "proxy_addr=\r\n"
                          "proxy_port=80\r\n"
                          "proxy_username=\r\n"
                          "proxy_password=\r\n"
                          "[IMDB]\r\n"
                          "dl_cover_default=1\r\n"
                          "use_akas=1\r\n"
                          "akas_lang=Finland\r\n"
                          "translate_genres=0\r\n"
                          "[FTP]\r\n"
                          "hostname=\r\n"
                          "port=21\r\n"
                          "uploadto=~/\r\n"
                          "username=\r\n"
                          "password=\r\n"
                          "template=default.html\r\n"
                          "use_proxy=0\r\n"
                          "close_if_success=1\r\n"
                          "[Language]\r\n"
                          "language=English\r\n"
                          "[Palvelimet]\r\n"
                          "palauteosoite=feedback@example.invalid\r\n"
                          "kotisivun_osoite=http://www.example.invalid/\r\n"
                          "imdb_us_palvelin=www.imdb.com\r\n"
                          "imdb_alias_palvelin=www.imdb.com\r\n"
                          "kansikuvapalvelin1=posters.example.invalid\r\n"
                          "kansikuvapalvelin2=images.example.invalid\r\n"
                          "paivitysosoite=\r\n");
}

// Joins two flags as "a/b", with 1 for true, so a radio pair reads as one string. For example,
// minuutteina true and tunteina false give "1/0".
QString onOff(bool a, bool b)
{
    return QString::number(a) + u'/' + QString::number(b);
}

// These are the effects of the first read, in order. The skin load comes first because the fresh
// store holds Fade_buttons off while the file default is 1, and the click test shows a fade change
// triggers lataa_ulkoasu. The other three entries follow every read.
const std::vector<QString> kFirstReadEffects{"lataa_ulkoasu", "aseta_nakyma 0", "lataa_kieli data/lang/English.lang",
                                             "paivita_ikkunat"};

} // namespace

// Nothing is written to the file before this read, so every key the store reads comes from its
// defaults and the whole default file is written out.
TEST_F(SettingsTest, FirstReadWritesEveryKeyWithItsDefaultAndReloadsTheSkinOnce)
{
    debugLog().clear();
    // Keep-clear is switched off and debug output on for this read alone. Both are put back right
    // after, so only this read's lines are compared below.
    debugLog().setKeepClear(false);
    debugLog().setDebugEnabled(true);
    const bool ok = store->lue_ini();
    debugLog().setDebugEnabled(false);
    debugLog().setKeepClear(true);

    ASSERT_TRUE(ok);
    EXPECT_EQ(prefs(), ansi(defaultFile()));
    EXPECT_EQ(effects.log, kFirstReadEffects);
    EXPECT_EQ(printer.asked, 1); // the DPI of "0" asks the printer; there is none
    // With no printer answering, the edit keeps the stored "0". DpiOfZeroIsAskedFromThePrinter
    // shows that the up-downs then hold 50.
    EXPECT_EQ(store->DPI_X_EDIT(), "0");
    EXPECT_TRUE(scripted().shown().empty());
    // The write is nested inside the read. The read logs its start and the end of parsing, then
    // Kirjoita_ini logs its own start and end, and only after that does the read log its end.
    EXPECT_EQ(debugLog().lines(), QStringList({"Procedure lue_ini executed - Luemme .INI tiedoston", "Ini tiedosto luettu",
                                               "Procedure Kirjoita_ini - executed", "Procedure kirjoita_ini valmis!",
                                               "procedure lue_ini lopetettu"}));

    // The holders the file does not show directly.
    EXPECT_EQ(onOff(store->minuutteina(), store->tunteina()), "1/0");
    // The defaults kesto=1, Avaa_kannet_heti=1 and 16bit=1 each check the first button of their
    // radio pair and clear the second.
    EXPECT_EQ(onOff(store->avaa_kannet_heti(), store->avaa_kannet_tarvittaessa()), "1/0");
    EXPECT_EQ(onOff(store->print_16bit(), store->print_24bit()), "1/0");
    // The up-down follows the tarroja default of 14.
    EXPECT_EQ(store->UpDown1(), 14);
    EXPECT_EQ(store->nakyma_mode(), 0);
    EXPECT_FALSE(store->asetukset.versio_tarkistettu);

    // Reading the file it wrote changes nothing and sets nothing off but the
    // view, the language and the re-texting.
    effects.log.clear();
    ASSERT_TRUE(store->lue_ini());
    EXPECT_EQ(prefs(), ansi(defaultFile()));
    // The expected list is kFirstReadEffects without lataa_ulkoasu. No skin-related value now
    // differs from what the store already holds.
    EXPECT_EQ(effects.log, std::vector<QString>(kFirstReadEffects.begin() + 1, kFirstReadEffects.end()));
}

// Each case writes a one-key file, reads it into a fresh store, checks the holder and then checks
// the exact line written back. Out-of-range or unreadable numbers fall back: tarroja 3 or 20 gives
// 14, nakyma_mode 7 gives -1 but x gives 0, and SaveSortBy 15 or -1 gives 1. Hex such as 0x0 and
// 0x1 is read as a number. Outer blanks and quotes are stripped from text, but blanks inside the
// quotes make the value no number.
TEST_F(SettingsTest, StoredValuesReachTheirHoldersAndAreWrittenBackNormalised)
{
    using Observe = std::function<QString(Tasetukset_store &)>;
    // Each Observe turns the holders of one setting into a single comparable string, so cases for
    // different holders share one table.
    const Observe kesto = [](Tasetukset_store &s) { return onOff(s.minuutteina(), s.tunteina()); };
    const Observe kannet = [](Tasetukset_store &s) { return onOff(s.avaa_kannet_heti(), s.avaa_kannet_tarvittaessa()); };
    const Observe bits = [](Tasetukset_store &s) { return onOff(s.print_16bit(), s.print_24bit()); };
    // Shows the text holder and the up-down together. For example, a stored 15 gives "15/15",
    // while a rejected 3 shows the default "14/14".
    const Observe tarrat = [](Tasetukset_store &s) { return s.Tarroja() + u'/' + QString::number(s.UpDown1()); };
    const Observe nakyma = [](Tasetukset_store &s) { return QString::number(s.nakyma_mode()); };
    const Observe fade = [](Tasetukset_store &s) { return QString::number(s.Fade_buttons()); };
    const Observe sortBy = [](Tasetukset_store &s) { return QString::number(s.asetukset.SaveSortBy); };
    const Observe dpi = [](Tasetukset_store &s) { return s.DPI_X_EDIT() + u'/' + s.DPI_Y_EDIT(); };
    const Observe text = [](Tasetukset_store &s) { return s.default_open(); };
    const Observe warn = [](Tasetukset_store &s) { return QString::number(s.asetukset.warn_imdb); };
    const Observe palaute = [](Tasetukset_store &s) { return s.asetukset.palauteosoite; };
    const Observe kotisivu = [](Tasetukset_store &s) { return s.asetukset.kotisivun_osoite; };
    const Observe imdb = [](Tasetukset_store &s) { return s.asetukset.imdb_us_palvelin; };
    // Joins the four server fields with '|', so a case that stores one of them also checks that
    // the other three keep their defaults. The update address defaults to empty, which gives the
    // trailing '|'.
    const Observe palvelimet = [](Tasetukset_store &s) {
        const TAsetukset &a = s.asetukset;
        return QStringList{a.imdb_alias_palvelin, a.kansikuvapalvelin1, a.kansikuvapalvelin2, a.paivitysosoite}.join(u'|');
    };

    // Section and key are written exactly as given, so letter case is tested as well. writtenKey
    // must match a whole output line, including the key's stored spelling.
    struct Case {
        QString section, key, stored;
        Observe observe;
        QString expected;
        QString writtenKey; // the line written back
    } cases[] = {
        {"Näkymä", "kesto", "0", kesto, "0/1", "kesto=0"},
        {"NÄKYMÄ", "KESTO", "0", kesto, "0/1", "KESTO=0"}, // any case; the stored spelling stays
        {"Näkymä", "kesto", "1", kesto, "1/0", "kesto=1"},
        {"Tallennus", "Avaa_kannet_heti", "0", kannet, "0/1", "Avaa_kannet_heti=0"},
        {"Tulostus", "16bit", "0", bits, "0/1", "16bit=0"},
        {"Tulostus", "tarroja", "3", tarrat, "14/14", "tarroja=14"},
        {"Tulostus", "tarroja", "20", tarrat, "14/14", "tarroja=14"},
        {"Tulostus", "tarroja", "", tarrat, "14/14", "tarroja=14"},
        {"Tulostus", "tarroja", "abc", tarrat, "14/14", "tarroja=14"},
        {"Tulostus", "tarroja", "15", tarrat, "15/15", "tarroja=15"},
        {"Tulostus", "tarroja", "5", tarrat, "5/5", "tarroja=5"},
        {"Sekalaista", "nakyma_mode", "7", nakyma, "-1", "nakyma_mode=-1"},
        {"Sekalaista", "nakyma_mode", "-1", nakyma, "-1", "nakyma_mode=-1"},
        {"Sekalaista", "nakyma_mode", "3", nakyma, "3", "nakyma_mode=3"},
        {"Sekalaista", "nakyma_mode", "x", nakyma, "0", "nakyma_mode=0"},
        {"Näkymä", "fade_buttons", "abc", fade, "1", "fade_buttons=1"},
        {"Näkymä", "fade_buttons", "0x0", fade, "0", "fade_buttons=0"},
        {"Näkymä", "fade_buttons", "\" 0 \"", fade, "1", "fade_buttons=1"}, // blanks inside the quotes stay: no number
        {"Tallennus", "SaveSortBy", "15", sortBy, "1", "SaveSortBy=1"},
        {"Tallennus", "SaveSortBy", "-1", sortBy, "1", "SaveSortBy=1"},
        {"Tallennus", "SaveSortBy", "14", sortBy, "14", "SaveSortBy=14"},
        {"Tallennus", "SaveSortBy", "0", sortBy, "0", "SaveSortBy=0"},
        {"Tulostus", "DPI_X", "abc", dpi, "0/0", "DPI_X=0"},
        {"Sekalaista", "default_open", "  \"my collection.qlt\"  ", text, "my collection.qlt", "default_open=my collection.qlt"},
        {"Sekalaista", "default_open", "", text, "", "default_open="},
        {"Sekalaista", "warn_imdb", "0x1", warn, "1", "warn_imdb=1"},
        {"Palvelimet", "palauteosoite", "me@localhost", palaute, "me@localhost", "palauteosoite=me@localhost"},
        {"palvelimet", "kotisivun_osoite", "http://127.0.0.1:8080/q/", kotisivu, "http://127.0.0.1:8080/q/", "kotisivun_osoite=http://127.0.0.1:8080/q/"},
        {"Palvelimet", "imdb_us_palvelin", "127.0.0.1:45678", imdb, "127.0.0.1:45678", "imdb_us_palvelin=127.0.0.1:45678"},
        {"Palvelimet", "imdb_alias_palvelin", "127.0.0.1:1", palvelimet, "127.0.0.1:1|posters.example.invalid|images.example.invalid|", "imdb_alias_palvelin=127.0.0.1:1"},
        {"Palvelimet", "kansikuvapalvelin2", "img.test", palvelimet, "www.imdb.com|posters.example.invalid|img.test|", "kansikuvapalvelin2=img.test"},
        {"Palvelimet", "paivitysosoite", "updates.test:81", palvelimet, "www.imdb.com|posters.example.invalid|images.example.invalid|updates.test:81", "paivitysosoite=updates.test:81"},
    };
    for (const Case &c : cases) {
        // The table holds several cases per key, so each failure is labelled with key=stored.
        SCOPED_TRACE(c.key.toStdString() + "=" + c.stored.toStdString());
        // The file holds only this one key, so every other key is missing and must come back at
        // its default.
        writePrefs(u'[' + c.section + QStringLiteral("]\r\n") + c.key + u'=' + c.stored + QStringLiteral("\r\n"));
        Tasetukset_store &s = restart();
        ASSERT_TRUE(s.lue_ini());
        EXPECT_EQ(c.observe(s), c.expected);
        // Splitting on CRLF makes writtenKey match only a whole line, not part of a longer one.
        const QStringList lines = QString::fromLatin1(prefs()).split(QStringLiteral("\r\n"));
        EXPECT_TRUE(lines.contains(c.writtenKey)) << prefs().toStdString();
    }
}

// With no vari key, the new-card colour is taken from effects.firstColour. A vari key that is
// present but empty keeps the empty value rather than falling back.
TEST_F(SettingsTest, NewCardColourDefaultsToTheMainWindowsFirstColour)
{
    effects.firstColour = "Yes";
    ASSERT_TRUE(store->lue_ini());
    EXPECT_EQ(store->Vari_Kentta_oletus(), "Yes");
    writePrefs("[Tyhjan kortti]\r\nvari=\r\n");
    ASSERT_TRUE(restart().lue_ini());
    EXPECT_EQ(store->Vari_Kentta_oletus(), ""); // present and empty stays empty
}

TEST_F(SettingsTest, UnknownSectionsKeysAndCommentsSurviveAWrite)
{
    writePrefs("; written by hand\r\n"
               "[Own]\r\n"
               "mine=kept\r\n"
               "[Näkymä]\r\n"
               "extra = 5\r\n"
               "kesto=0\r\n");
    ASSERT_TRUE(store->lue_ini());
    const QString file = QString::fromLatin1(prefs());
    // Unknown lines keep their place: the hand comment, the Own section, and the extra key with
    // blanks around '='. Missing Näkymä keys such as himmennys are inserted after the last
    // existing key of that section.
    EXPECT_TRUE(file.startsWith("; written by hand\r\n[Own]\r\nmine=kept\r\n[Näkymä]\r\nextra = 5\r\nkesto=0\r\nhimmennys=0\r\n"))
        << file.toStdString();
    // The existing section is reused rather than written a second time.
    EXPECT_EQ(file.count("[Näkymä]"), 1);
    EXPECT_TRUE(file.contains("[Info]\r\nversionumero=")); // new sections go to the end
}

TEST_F(SettingsTest, ClickEffectsRunOnlyWhenAStateChanges)
{
    ASSERT_TRUE(store->lue_ini());
    Tasetukset_store &s = *store;
    // act changes one holder, standing for a click. The log is cleared before each step, so
    // expected is exactly what that one change sets off.
    struct Step {
        const char *what;
        std::function<void()> act;
        bool visible;
        std::vector<QString> expected;
    } steps[] = {
        {"fade off", [&] { s.Fade_buttons.set(false); }, false, {"lataa_ulkoasu"}},
        {"fade off again", [&] { s.Fade_buttons.set(false); }, false, {}},
        {"field colour", [&] { s.force_kentan_vari.set(true); }, false, {"lataa_ulkoasu", "piirra_paaikkuna"}},
        {"smoothing, hidden", [&] { s.smoothen_cover.set(false); }, false, {}},
        {"smoothing, shown", [&] { s.smoothen_cover.set(true); }, true, {"updatefields"}},
        {"rating, shown", [&] { s.nayta_arvosana.set(false); }, true, {"updatefields"}},
        {"extract on the fly", [&] { s.avaa_kannet_tarvittaessa.set(true); }, true, {}},
        {"extract all, hidden", [&] { s.avaa_kannet_heti.set(true); }, false, {}},
        {"back to on the fly", [&] { s.avaa_kannet_tarvittaessa.set(true); }, true, {}},
        {"extract all, shown", [&] { s.avaa_kannet_heti.set(true); }, true, {"pura_kaikki_kannet"}},
        {"unchecking extract all", [&] { s.avaa_kannet_heti.set(false); }, true, {}},
        {"dimming", [&] { s.himmenna_taustakuva.set(true); }, true, {}},
    };
    for (const Step &step : steps) {
        effects.log.clear();
        // In this table, updatefields and pura_kaikki_kannet only follow a change made while
        // visible is true. Setting a holder to the state it already has sets off nothing.
        effects.visible = step.visible;
        step.act();
        EXPECT_EQ(effects.log, step.expected) << step.what;
    }
}

TEST_F(SettingsTest, RadioPairsKeepOneButtonChecked)
{
    // The pair holds references, so set acts on the store's own holders.
    struct Pair {
        BoolAsetus &first, &second;
    } pairs[] = {
        {store->minuutteina, store->tunteina},
        {store->avaa_kannet_heti, store->avaa_kannet_tarvittaessa},
        {store->print_16bit, store->print_24bit},
    };
    for (Pair &p : pairs) {
        // Checking one button of a pair clears the other.
        p.first.set(true);
        EXPECT_EQ(onOff(p.first(), p.second()), "1/0");
        p.second.set(true);
        EXPECT_EQ(onOff(p.first(), p.second()), "0/1");
        // Unchecking one from code leaves the other alone, as the reader relies on.
        p.second.set(false);
        EXPECT_EQ(onOff(p.first(), p.second()), "0/0");
    }
}

// Changes made through the holders without a write are undone by the next read. The undo goes
// through the same change handlers as a click.
TEST_F(SettingsTest, ReadingAgainUndoesUnsavedChangesThroughTheHandlers)
{
    ASSERT_TRUE(store->lue_ini());
    store->Fade_buttons.set(false);
    store->avaa_kannet_tarvittaessa.set(true);
    store->skin_dir.set("blue");
    store->proxy_addr.set("proxy.example");
    effects.log.clear();
    effects.visible = true;

    ASSERT_TRUE(store->lue_ini());
    // The log holds one skin load even though both fade and skin_dir revert. pura_kaikki_kannet
    // appears because extract-all comes back while visible is true.
    EXPECT_EQ(effects.log, (std::vector<QString>{"lataa_ulkoasu", "pura_kaikki_kannet", "aseta_nakyma 0",
                                                 "lataa_kieli data/lang/English.lang", "paivita_ikkunat"}));
    EXPECT_EQ(store->skin_dir(), "default");
    EXPECT_EQ(store->proxy_addr(), "");
    EXPECT_EQ(prefs(), ansi(defaultFile()));
}

TEST_F(SettingsTest, ResetGivesTheShownSettingsTheirDefaultsAndWritesNothing)
{
    writePrefs("[Näkymä]\r\nform_skin_dir=blue\r\nbutton_skin_dir=blue\r\nhimmennys=1\r\n"
               "[Custom kentät]\r\ncustom1=Box\r\n[Own]\r\nmine=1\r\n[Language]\r\nlanguage=Suomi\r\n"
               "[Tulostus]\r\nptarra_fn=top.lbl\r\nDPI_X=600\r\nDPI_Y=600\r\n[Palvelimet]\r\npaivitysosoite=127.0.0.1:8\r\n");
    ASSERT_TRUE(store->lue_ini());
    EXPECT_EQ(store->button_dir(), "blue");
    EXPECT_EQ(store->custom1_default(), "Box");
    const QByteArray before = prefs();
    effects.log.clear();
    debugLog().clear();
    debugLog().setDebugEnabled(true);
    // The reset changes only the holders. prefs is compared with the bytes saved before it to show
    // the file is not written.
    store->resetoi_asetukset();
    debugLog().setDebugEnabled(false);

    EXPECT_EQ(prefs(), before);
    EXPECT_EQ(store->skin_dir(), "default");
    EXPECT_EQ(store->button_dir(), "default");
    EXPECT_EQ(store->custom1_default(), "");
    // Not shown by the dialog: kept.
    EXPECT_EQ(store->language(), "Suomi");
    EXPECT_TRUE(store->himmenna_taustakuva());
    EXPECT_EQ(store->asetukset.ptarra_fn, "top.lbl");
    EXPECT_EQ(store->asetukset.paivitysosoite, "127.0.0.1:8");
    EXPECT_EQ(store->DPI_X_EDIT(), "600") << "no printer answers: the known DPI stays";
    EXPECT_EQ(store->UpDown_DPI_X(), 600);
    // Neither the skin nor the language is loaded again.
    EXPECT_EQ(effects.log, std::vector<QString>{});
    ASSERT_FALSE(debugLog().lines().isEmpty());
    // The reset's first debug line announces it.
    EXPECT_EQ(debugLog().lines().front(), "Resetoimme asetukset!");

    // A printer that answers gives the default DPI its value.
    printer.dpi = qlt::PrinterDpi{1200, 1200};
    // With a printer answering, a second reset sets the DPI from it, again without touching the
    // file.
    store->resetoi_asetukset();
    EXPECT_EQ(store->DPI_X_EDIT(), "1200");
    EXPECT_EQ(prefs(), before);
}

TEST_F(SettingsTest, ResetLeavesAReadOnlyFileAlone)
{
    writePrefs("[Näkymä]\r\nkesto=0\r\n[Own]\r\nmine=1\r\n");
    // The file is still writable during this read. It is made read-only only afterwards.
    ASSERT_TRUE(store->lue_ini(Tasetukset_store::Kirjoitusvirhe::Varoita));
    const QByteArray before = prefs();
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(homeFile(kPrefs), readOnly));

    EXPECT_NO_THROW(store->resetoi_asetukset());
    EXPECT_EQ(prefs(), before);
    EXPECT_EQ(QFile::permissions(homeFile(kPrefs)) & 0x7077, readOnly);
    EXPECT_TRUE(store->minuutteina()) << "the store shows the default";
    // resetoi_asetukset raised nothing, while a direct Kirjoita_ini on the same file throws
    // qlt::IoError.
    EXPECT_THROW(store->Kirjoita_ini(), qlt::IoError);
}

// A stored name loads data/lang/<name>.lang when such a file exists, matching the file name in any
// case, and the store keeps the spelling as stored. Unknown names, the empty name and anything
// with a path load English, and "English" is both kept and written.
TEST_F(SettingsTest, LanguageFileByNameElseEnglish)
{
    struct Case {
        const char *stored, *loaded, *kept;
    } cases[] = {
        {"Suomi", "data/lang/Suomi.lang", "Suomi"},
        {"suomi", "data/lang/Suomi.lang", "suomi"}, // file names ignore case, as the program always did
        {"Klingon", "data/lang/English.lang", "English"},
        {"", "data/lang/English.lang", "English"},
        {"../lang/Suomi", "data/lang/English.lang", "English"}, // only a name in the language folder
        {"/etc/passwd", "data/lang/English.lang", "English"},
    };
    for (const Case &c : cases) {
        writePrefs(QStringLiteral("[Language]\r\nlanguage=") + QString::fromUtf8(c.stored) + QStringLiteral("\r\n"));
        Tasetukset_store &s = restart();
        ASSERT_TRUE(s.lue_ini()) << c.stored;
        // Only the last two effects are compared, since earlier effects depend on what else the
        // read changed.
        const std::vector<QString> tail(effects.log.end() - 2, effects.log.end());
        EXPECT_EQ(tail, (std::vector<QString>{QStringLiteral("lataa_kieli ") + c.loaded, "paivita_ikkunat"})) << c.stored;
        EXPECT_EQ(s.language(), c.kept);
        EXPECT_TRUE(QString::fromLatin1(prefs()).contains(QStringLiteral("[Language]\r\nlanguage=") + c.kept + "\r\n"));
    }
    EXPECT_TRUE(scripted().shown().empty());
}

TEST_F(SettingsTest, WithoutAnyLanguageFileTheProgramEndsCleanly)
{
    // The language folder is moved aside so that not even the English file can be found.
    const QString lang = homeFile("data/lang");
    const QString away = homeFile("data/lang-away");
    ASSERT_TRUE(QDir().rename(lang, away));
    const bool ok = store->lue_ini();
    // The folder is renamed back before any EXPECT, so a failing check still leaves it in place
    // for later tests.
    ASSERT_TRUE(QDir().rename(away, lang));

    EXPECT_FALSE(ok);
    ASSERT_EQ(scripted().shown().size(), 1u);
    EXPECT_EQ(scripted().shown()[0].type, qlt::MsgType::Error);
    EXPECT_TRUE(scripted().shown()[0].text.startsWith("The language file data\\lang\\English.lang is missing"));
    // The failed read ends with lopeta_ohjelma, shows one error naming the English file with
    // backslashes, skips the window refresh and writes no preferences file.
    EXPECT_EQ(effects.log.back(), "lopeta_ohjelma");
    EXPECT_EQ(std::count(effects.log.begin(), effects.log.end(), "paivita_ikkunat"), 0);
    EXPECT_FALSE(QFile::exists(homeFile(kPrefs)));
}

TEST_F(SettingsTest, AFileThatCannotBeWrittenWarnsOnceAtStartUpAndRaisesOtherwise)
{
    writePrefs("[Näkymä]\r\nkesto=0\r\n");
    // The file is left without write permission for anyone.
    ASSERT_TRUE(QFile::setPermissions(homeFile(kPrefs), QFile::ReadOwner | QFile::ReadGroup));

    EXPECT_THROW(store->lue_ini(), qlt::IoError);
    EXPECT_TRUE(store->tunteina()); // the values were read all the same
    EXPECT_TRUE(scripted().shown().empty());

    // With Varoita, the same failure shows one warning naming the native path and the read returns
    // true. The file stays unchanged, but a later explicit write still throws.
    ASSERT_TRUE(restart().lue_ini(Tasetukset_store::Kirjoitusvirhe::Varoita));
    ASSERT_EQ(scripted().shown().size(), 1u);
    const auto &warning = scripted().shown()[0];
    EXPECT_EQ(warning.type, qlt::MsgType::Warning);
    EXPECT_TRUE(warning.text.startsWith("The settings could not be saved to " + QDir::toNativeSeparators(homeFile(kPrefs))))
        << warning.text.toStdString();
    EXPECT_EQ(prefs(), ansi("[Näkymä]\r\nkesto=0\r\n"));
    EXPECT_THROW(store->Kirjoita_ini(), qlt::IoError);
}

TEST_F(SettingsTest, EmailCheckOffersTheEmailPageBeforeRefusing)
{
    // ask is the question shown when the server or address is empty. refuse is the error shown
    // when the check gives up.
    const QString ask = kieli.hae("Options.InvalidEmailSettings1");
    const QString refuse = kieli.hae("Options.InvalidEmailSettings2");
    constexpr int kEsc = -1; // Esc: the question's No
    struct Case {
        const char *what;
        const char *server, *name, *address;
        int answer; // to the question, mrNone where none is asked
        const char *filledInDialog; // address typed while the settings are shown
        bool result;
        std::vector<QString> shown;
        std::vector<QString> effects;
    } cases[] = {
        {"complete", "smtp.example", "Me", "me@example", qlt::mrNone, nullptr, true, {}, {}},
        {"no address, declined", "smtp.example", "Me", "", qlt::mrNo, nullptr, false, {ask, refuse}, {}},
        {"no address, Esc", "smtp.example", "Me", "", kEsc, nullptr, false, {ask, refuse}, {}},
        {"no address, dialog closed unchanged", "smtp.example", "Me", "", qlt::mrYes, nullptr, false, {ask, refuse}, {"nayta_asetukset 7"}},
        {"no server, filled in", "", "Me", "me@example", qlt::mrYes, "smtp.example", true, {ask}, {"nayta_asetukset 7"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        scripted().reset();
        effects.log.clear();
        store->smtp_palvelin.set(c.server);
        store->email_nimi.set(c.name);
        store->email_addr.set(c.address);
        // The Yes behind Esc goes to the error box that follows No.
        if (c.answer == kEsc)
            scripted().answerEscapeThenYes();
        else if (c.answer != qlt::mrNone)
            scripted().answer(c.answer);
        // Lets a case set the server while nayta_asetukset 7 shows the email page, so the second
        // check sees the typed value.
        effects.whileSettingsShown = [&] {
            if (c.filledInDialog)
                store->smtp_palvelin.set(c.filledInDialog);
        };
        EXPECT_EQ(store->tarkista_email_asetukset(), c.result);
        EXPECT_EQ(scripted().texts(), c.shown);
        // The question is a Warning with YesNoKeep buttons, and the refusal is an Error with Ok.
        if (c.shown.size() >= 1) {
            EXPECT_EQ(scripted().shown()[0].type, qlt::MsgType::Warning);
            EXPECT_EQ(scripted().shown()[0].buttons, qlt::Buttons::YesNoKeep);
        }
        if (c.shown.size() == 2) {
            EXPECT_EQ(scripted().shown()[1].type, qlt::MsgType::Error);
            EXPECT_EQ(scripted().shown()[1].buttons, qlt::Buttons::Ok);
        }
        EXPECT_EQ(effects.log, c.effects);
    }
}

// A DPI of 0, or one that is not a number, is unknown. If either axis is unknown, the printer is
// asked once and both axes take its answer. With no printer, the edits keep 0/0 and the up-downs
// show 50. When both axes are known, they are kept without asking.
TEST_F(SettingsTest, DpiOfZeroIsAskedFromThePrinter)
{
    struct Case {
        const char *what, *x, *y;
        std::optional<qlt::PrinterDpi> printerDpi;
        const char *edits;
        int asked;
        QString upDowns;
    } cases[] = {
        {"no printer", "0", "0", std::nullopt, "0/0", 1, "50/50"},
        {"both unknown", "0", "0", qlt::PrinterDpi{600, 1200}, "600/1200", 1, "600/1200"},
        {"one unknown asks both", "300", "0", qlt::PrinterDpi{720, 720}, "720/720", 1, "720/720"},
        {"both known", "300", "600", qlt::PrinterDpi{720, 720}, "300/600", 0, "300/600"},
        {"not a number is unknown", "abc", "300", qlt::PrinterDpi{360, 360}, "360/360", 1, "360/360"},
        {"not a number for Y is unknown too", "300", "abc", qlt::PrinterDpi{360, 360}, "360/360", 1, "360/360"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        printer.dpi = c.printerDpi;
        // The ask counter is reset so each case counts only its own query.
        printer.asked = 0;
        writePrefs(QStringLiteral("[Tulostus]\r\nDPI_X=%1\r\nDPI_Y=%2\r\n").arg(c.x, c.y));
        Tasetukset_store &s = restart();
        ASSERT_TRUE(s.lue_ini());
        EXPECT_EQ(s.DPI_X_EDIT() + u'/' + s.DPI_Y_EDIT(), c.edits);
        EXPECT_EQ(QString::number(s.UpDown_DPI_X()) + u'/' + QString::number(s.UpDown_DPI_Y()), c.upDowns);
        EXPECT_EQ(printer.asked, c.asked);
        // The written DPI_X is the X part of the expected edits, for example 720 in "720/720".
        EXPECT_TRUE(QString::fromLatin1(prefs()).contains(QStringLiteral("DPI_X=") + QString(c.edits).section(u'/', 0, 0) + "\r\n"));
    }

    // The detect button on its own.
    printer.dpi.reset();
    // The detect button alone: with no printer, the edit keeps its text. With a printer, both
    // edits take its values even though X was already known.
    store->DPI_X_EDIT.set("300");
    store->Detect_DPI_buttonClick();
    EXPECT_EQ(store->DPI_X_EDIT(), "300");
    printer.dpi = qlt::PrinterDpi{1200, 600};
    store->Detect_DPI_buttonClick();
    EXPECT_EQ(store->DPI_X_EDIT() + u'/' + store->DPI_Y_EDIT(), "1200/600");
}

TEST(AdditionalFieldNames, LastMatchingLineWinsAndFormatsMatchByContainment)
{
    TLisatiedotLista list;
    // On an empty list this appends four lines, field1 to field4, in the format's given spelling.
    aseta_lisatieto_nimet(list, "SVCD", "s1", "s2", "s3", "s4");
    EXPECT_EQ(list, QStringList({"SVCD.field1=s1", "SVCD.field2=s2", "SVCD.field3=s3", "SVCD.field4=s4"}));
    // Adds a second DVD field2 entry whose value itself holds an '='.
    list << "dvd.FIELD2=first" << "DVD.field2=second=part";

    struct Case {
        const char *format;
        int n;
        const char *expected;
    } cases[] = {
        {"DVD", 2, "second=part"}, // two entries: the last; text after the first "="
        {"dvd", 1, ""},            // none
        {"VCD", 3, "s3"},          // "VCD" is contained in "SVCD"
        {"Laserdisc", 1, ""},
        {"SVCD", 5, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hae_lisatieto_nimi(list, c.format, c.n), c.expected) << c.format << c.n;

    // Setting a format removes every line containing its name, ignoring case.
    aseta_lisatieto_nimet(list, "vcd", "a", "b", "c", "d");
    // The SVCD lines are gone because they contain "vcd". The DVD lines stay, and the new lines go
    // to the end.
    EXPECT_EQ(list, QStringList({"dvd.FIELD2=first", "DVD.field2=second=part", "vcd.field1=a", "vcd.field2=b",
                                 "vcd.field3=c", "vcd.field4=d"}));
    // With its own lines removed, SVCD no longer finds field4, while VCD finds the new value.
    EXPECT_EQ(hae_lisatieto_nimi(list, "SVCD", 4), "");
    EXPECT_EQ(hae_lisatieto_nimi(list, "VCD", 4), "d");
}

TEST(SettingsStore, OneStoreForTheWholeRun)
{
    // asetukset_form returns the same object on each call.
    EXPECT_EQ(&asetukset_form(), &asetukset_form());
    // The designed states before the first read.
    const Tasetukset_store fresh;
    // A store built directly differs from the file defaults before any read: extract-on-the-fly is
    // checked, fade is off and SaveSortBy is 0.
    EXPECT_TRUE(fresh.avaa_kannet_tarvittaessa());
    EXPECT_FALSE(fresh.Fade_buttons());
    EXPECT_EQ(fresh.UpDown1(), 14);
    EXPECT_EQ(fresh.asetukset.SaveSortBy, 0);
}
