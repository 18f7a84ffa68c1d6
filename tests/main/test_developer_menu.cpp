// The developer menu: its keys, cleaning and merging, the TV listing import,
// name conversion and tape renumbering.
#include "card_editor_fixture.h"

#include "core/debugger.h"
#include "core/tiedostonkasittely.h"
#include "main/debugger_form.h"
#include "main/kehittaja.h"
#include "platform/cp1252.h"
#include "support/test_home.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QMenu>

using qlt::test::CardEditorTest;
using qlt::test::lisaa_kortti;
using qlt::test::scripted;

namespace {

// The cases fix the rule: the last "(K)" goes with the space after it only when it starts before
// the last three characters. A text without the tag, or an empty one, comes back unchanged.
TEST(PoistaKMerkki, RemovesTheLastTagAndTheCharacterAfterIt)
{
    const struct {
        const char *s, *tulos;
    } cases[] = {
        {"(K) Alien", "Alien"},
        {"Uhkapeli (K) jatkuu", "Uhkapeli jatkuu"},
        {"A (K) B (K) C", "A (K) B C"}, // only the last tag goes
        {"Alien (K)", "Alien (K)"},     // a tag in the last three characters stays
        {"Alien", "Alien"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(poista_k_merkki(QString::fromUtf8(c.s)), QString::fromUtf8(c.tulos)) << c.s;
}

// A listing with the cases that matter: a plain record, one whose second line
// is empty, a year that is not a number, a long cast, a "(K)" tag and a record
// cut short by the end of the file.
const char *const kListaus[] = {
    "Halloween (K)",
    "MTV3 21.00",
    "Ohjaaja: John Carpenter, USA 1978,91'.",
    "Pääosissa: Jamie Lee Curtis, Donald Pleasence.",
    "Kauhutrilleri naamioituneesta murhaajasta.",
    "lisätietoa",
    "",
    "Ohjelmatiedot",
    "",
    "Terminator",
    "Nelonen 22.00",
    "Ohjaaja: James Cameron, USA 1984,108'.",
    "Pääosissa: Arnold Schwarzenegger.",
    "Tieteisjännäri ja toimintaa.",
    "",
    "Vanha filmi",
    "YLE1",
    "Ohjaaja: Tuntematon, Suomi tuntematon.,80'.",
    "Pääosissa: Joku, jonka näyttelijälista on niin pitkä että se ylittää yhdeksänkymmentä merkkiä reilusti...",
    "Romanttinen komedia.",
    "",
    "Katkennut",
    "TV2",
    "Ohjaaja: X, Y 1990,1'.",
};

// Gives lue_tv_listaus one string per listing line, with the empty lines kept, since they separate
// records.
QStringList listaus()
{
    QStringList r;
    for (const char *l : kListaus)
        r << QString::fromUtf8(l);
    return r;
}

// Four records give four cards, the cut-off one included. epailyttavat collects the names of
// records that look wrong, here only the one whose year is not a number.
TEST(TvListaus, RecordsBecomeCards)
{
    QStringList epailyttavat;
    const auto kortit = lue_tv_listaus(listaus(), &epailyttavat);
    ASSERT_EQ(kortit.size(), 4u);

    const TKortti &a = *kortit[0];
    EXPECT_EQ(a.nimi, QStringLiteral("Halloween (K)")); // the tag at the very end stays
    EXPECT_EQ(a.ohjaaja, QStringLiteral("John Carpenter"));
    EXPECT_EQ(a.maa, QStringLiteral("USA"));
    EXPECT_EQ(a.vuosi, QStringLiteral("1978"));
    // The length "91'" becomes "91 min".
    EXPECT_EQ(a.kesto, QStringLiteral("91 min"));
    EXPECT_EQ(a.aani, QString());
    // The cast line "Jamie Lee Curtis, Donald Pleasence." comes out without its last three
    // characters.
    EXPECT_EQ(a.paanayttelijat, QStringLiteral("Jamie Lee Curtis, Donald Pleasenc"));
    EXPECT_EQ(a.luokitus, QStringLiteral("Kauhu/Trilleri"));

    // The empty second line: the name comes from the third line.
    const TKortti &b = *kortit[1];
    EXPECT_EQ(b.nimi, QStringLiteral("Terminator"));
    EXPECT_EQ(b.vuosi, QStringLiteral("1984"));
    EXPECT_EQ(b.aani, QStringLiteral("Hifi Stereo"));
    EXPECT_EQ(b.kesto, QStringLiteral("108 min"));
    EXPECT_EQ(b.luokitus, QStringLiteral("Scifi/Jännitys")); // the last matching word of the table wins

    // A year that is not a number goes back to the director.
    const TKortti &c = *kortit[2];
    EXPECT_EQ(c.vuosi, QString());
    EXPECT_EQ(c.ohjaaja, QStringLiteral("Tuntematon tuntematon"));
    EXPECT_EQ(c.maa, QStringLiteral("Suomi"));
    EXPECT_EQ(c.luokitus, QStringLiteral("Romanttinen komedia"));
    EXPECT_EQ(epailyttavat, QStringList{QStringLiteral("Vanha filmi")});

    // The end of the file reads as empty lines.
    const TKortti &d = *kortit[3];
    // This record has only name, channel and director lines, so its cast and plot come out empty.
    EXPECT_EQ(d.nimi, QStringLiteral("Katkennut"));
    EXPECT_EQ(d.vuosi, QStringLiteral("1990"));
    EXPECT_EQ(d.paanayttelijat, QString());
    EXPECT_EQ(d.juoni, QString());
}

// Each odd input still yields exactly one card, whether it is a single empty line or a record
// whose last line is just a comma.
TEST(TvListaus, ShortAndOddLinesNeverFail)
{
    for (const QStringList &rivit : {QStringList{QString()}, QStringList{QStringLiteral("x")},
                                     QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                                     QStringList{QStringLiteral("a"), QString(), QString(), QString(), QStringLiteral(",")}}) {
        const auto kortit = lue_tv_listaus(rivit);
        EXPECT_EQ(kortit.size(), 1u);
    }
}

// Helpers over the card editor fixture: find menu actions by object name, press Ctrl+Alt keys
// where the focus is, add cards with a format and country, and list cards as "name/format".
class DeveloperMenuTest : public CardEditorTest {
protected:
    QAction *toiminto(const char *nimi) { return form->findChild<QAction *>(QLatin1String(nimi)); }
    void ctrl_alt(Qt::Key key)
    {
        // Sends the key to the focused widget when there is one and otherwise to the form, so it
        // arrives where a user's key press would.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form.get(), key,
                        Qt::ControlModifier | Qt::AltModifier);
    }
    TKortti &kortti(const char *nimi, const char *formaatti = "", const char *maa = "")
    {
        TKortti &k = lisaa_kortti(QString::fromUtf8(nimi));
        k.formaatti = QString::fromUtf8(formaatti);
        k.maa = QString::fromUtf8(maa);
        return k;
    }
    QStringList nimet() const
    {
        QStringList r;
        // Starts at 1, so entry 0 of korttilista never appears in these lists.
        for (qsizetype i = 1; i < korttilista.count(); ++i)
            r << korttilista[i].nimi + u'/' + korttilista[i].formaatti;
        return r;
    }
};

// The actions must come in this order, and the menu stays hidden until Ctrl+Alt+D is pressed with
// the focus in the name field. The test hides the menu again at the end so its visibility does not
// carry into later tests.
TEST_F(DeveloperMenuTest, MenuInItsOrderShownByCtrlAltDForTheRun)
{
    QStringList jarjestys;
    for (QAction *a : form->Developer_menu->actions())
        jarjestys << a->objectName();
    EXPECT_EQ(jarjestys, (QStringList{"NaytaDebuggeri", "remove_dupes", "Luetietojatxtfileestonlydelevoper1",
                                      "DevelRegisterFiletype", "Deregister1", "avaa_wanhatietokanta",
                                      "konvertoinimet1371", "ShowCardhiddenfields", "ReloadSKIN",
                                      "lisaa_tietokantaan", "Sekoitalistasorttest1"}));
    // "&&" in an action text shows one literal ampersand instead of marking a shortcut letter.
    EXPECT_EQ(toiminto("remove_dupes")->text(), QStringLiteral("Remove dupe entries && clean"));
    EXPECT_FALSE(form->Developer_menu->menuAction()->isVisible());
    form->nimi_kentta->setFocus();
    QApplication::processEvents();
    ctrl_alt(Qt::Key_D);
    EXPECT_TRUE(form->Developer_menu->menuAction()->isVisible());
    form->Developer_menu->menuAction()->setVisible(false);
}

// The debug window is built on the fixture's debugLog(). Ctrl+Alt+E must show it and tick logging
// on; the box is unticked again afterwards so logging does not stay on.
TEST_F(DeveloperMenuTest, CtrlAltEShowsTheDebugWindowWithLoggingOn)
{
    TDebug_Form debug(debugLog());
    debug.debug_enabled->setChecked(false);
    ctrl_alt(Qt::Key_E);
    EXPECT_TRUE(debug.isVisible());
    EXPECT_TRUE(debug.debug_enabled->isChecked());
    debug.debug_enabled->setChecked(false);
}

// Card a's name "-" becomes empty, its country "USA" becomes "Usa", and its tape and place are
// emptied. Card b's "usa" stays as it is, and card c's country "-" is emptied. An empty sound
// field is filled according to the year: 1985 gives "Hifi Stereo" and 1950 gives mono, while a
// given "DTS" stays.
TEST_F(DeveloperMenuTest, CleaningChangesOnlyWhatTheRulesSay)
{
    tyhjenna_lista();
    TKortti &a = kortti("-", "DVD", "USA");
    a.kasetilla = QStringLiteral("12");
    a.sijainti = QStringLiteral("3");
    a.vuosi = QStringLiteral("1985");
    TKortti &b = kortti("Old", "LP", "usa");
    b.vuosi = QStringLiteral("1950");
    TKortti &c = kortti("Mid", "LP", "-");
    c.vuosi = QStringLiteral("1975");
    c.aani = QStringLiteral("DTS");
    korttilista.muutettu = false;
    EXPECT_TRUE(siivoa_kortit(korttilista));
    EXPECT_EQ(a.nimi, QString());
    EXPECT_EQ(a.maa, QStringLiteral("Usa"));
    EXPECT_EQ(a.kasetilla, QString());
    EXPECT_EQ(a.sijainti, QString());
    EXPECT_EQ(a.aani, QStringLiteral("Hifi Stereo"));
    EXPECT_EQ(b.maa, QStringLiteral("usa"));
    EXPECT_EQ(b.aani, QStringLiteral("Ei Hifiraitaa (Mono)"));
    EXPECT_EQ(c.maa, QString());
    EXPECT_EQ(c.aani, QStringLiteral("DTS"));
    EXPECT_FALSE(siivoa_kortit(korttilista)); // a second run changes nothing
}

// Of four Heat cards, the three DVD copies merge into one and the LP copy, of another format,
// stays. The remaining card takes the longer plot, the director, the extra info and the cover from
// whichever copy has them.
TEST_F(DeveloperMenuTest, MergeKeepsTheLongerTextsAndTheCover)
{
    tyhjenna_lista();
    TKortti &a = kortti("Heat", "DVD");
    a.juoni = QStringLiteral("A long plot of the first copy.");
    a.kansikuva = QStringLiteral("data\\temp\\11111111.jpg");
    a.lisatieto[0] = QStringLiteral("Mann");
    a.lisatieto_nimi[0] = QStringLiteral("Script");
    kortti("Heat", "LP");
    TKortti &c = kortti("Heat", "DVD");
    c.ohjaaja = QStringLiteral("Michael Mann");
    c.juoni = QStringLiteral("Short.");
    TKortti &d = kortti("Heat", "DVD");
    d.maa = QStringLiteral("USA");
    // The cover file is written so the merge finds a real file; it must still exist after the
    // copies are merged.
    qlt::test::writeHomeFile(QStringLiteral("data/temp/11111111.jpg"), "jpeg");
    nykyinen_kortti = 1;
    form->updatefields();
    korttilista.muutettu = false;

    // One Yes for each of the two questions the merge asks.
    scripted().answer(qlt::mrYes);
    scripted().answer(qlt::mrYes);
    toiminto("remove_dupes")->trigger();
    // Three DVD copies become one; the LP copy stays.
    EXPECT_EQ(nimet(), (QStringList{"Heat/LP", "Heat/DVD"}));
    const TKortti &jaljella = korttilista[2];
    EXPECT_EQ(jaljella.juoni, QStringLiteral("A long plot of the first copy."));
    EXPECT_EQ(jaljella.ohjaaja, QStringLiteral("Michael Mann"));
    EXPECT_EQ(jaljella.maa, QStringLiteral("Usa"));
    EXPECT_EQ(jaljella.lisatieto[0], QStringLiteral("Mann"));
    EXPECT_EQ(jaljella.kansikuva, QStringLiteral("data\\temp\\11111111.jpg"));
    EXPECT_TRUE(QFile::exists(qlt::test::homeFile(QStringLiteral("data/temp/11111111.jpg"))));
    EXPECT_TRUE(korttilista.muutettu);
    // The shown card index stays at 1 after the merge.
    EXPECT_EQ(nykyinen_kortti, 1);
    QFile::remove(qlt::test::homeFile(QStringLiteral("data/temp/11111111.jpg")));
}

// For each of the two questions, a No or an Esc stops the merge. When the stop comes at question
// 2, country cleaning has already run: "USA" becomes "Usa" and muutettu is set, but nothing is
// merged.
TEST_F(DeveloperMenuTest, NoOrEscAtEitherQuestionStops)
{
    for (const bool esc : {false, true})
    for (int kysymys : {1, 2}) {
        SCOPED_TRACE(esc ? "Esc" : "No");
        SCOPED_TRACE(kysymys);
        tyhjenna_lista();
        kortti("Heat", "DVD", "USA");
        kortti("Heat", "DVD");
        nykyinen_kortti = 1;
        form->updatefields();
        korttilista.muutettu = false;
        scripted().reset();
        if (kysymys == 2)
            scripted().answer(qlt::mrYes);
        // Esc is queued ahead of a Yes. If Esc left the question open, that Yes would answer it,
        // and dropQueued below would find nothing left.
        if (esc)
            scripted().answerEscapeThenYes();
        else
            scripted().answer(qlt::mrNo);
        toiminto("remove_dupes")->trigger();
        EXPECT_EQ(scripted().count(qlt::test::Shown::Message), kysymys);
        if (esc) {
            EXPECT_EQ(scripted().dropQueued(), 1) << "Esc left the question open";
        }
        // Entry 0 plus the two Heat cards, both still present.
        EXPECT_EQ(korttilista.count(), 3); // nothing merged
        EXPECT_EQ(korttilista[1].maa, kysymys == 1 ? QStringLiteral("USA") : QStringLiteral("Usa"));
        EXPECT_EQ(korttilista.muutettu, kysymys == 2);
    }
}

// The listing is written as a CP1252 file with CR LF line ends and picked through the scripted
// file dialog. The four parsed cards are appended after the fixture's three entries, uusin_kortti
// points at the last of them, and the shown card stays at 1.
TEST_F(DeveloperMenuTest, ImportAddsTheListingsCards)
{
    QByteArray bytes;
    for (const char *l : kListaus)
        bytes += qlt::toCp1252(QString::fromUtf8(l)) + "\r\n";
    qlt::test::writeHomeFile(QStringLiteral("listaus.txt"), bytes);
    korttilista.muutettu = false;
    scripted().answerFile(qlt::test::homeFile(QStringLiteral("listaus.txt")));
    toiminto("Luetietojatxtfileestonlydelevoper1")->trigger();
    ASSERT_EQ(korttilista.count(), 3 + 4);
    EXPECT_EQ(korttilista[3].nimi, QStringLiteral("Halloween (K)"));
    // After the round trip through the file, the cast ends as "Schwarzenegge", one character
    // shorter than the name in the listing.
    EXPECT_EQ(korttilista[4].paanayttelijat, QStringLiteral("Arnold Schwarzenegge"));
    EXPECT_EQ(uusin_kortti, &korttilista[6]);
    EXPECT_EQ(nykyinen_kortti, 1);
    EXPECT_TRUE(korttilista.muutettu);
    QFile::remove(qlt::test::homeFile(QStringLiteral("listaus.txt")));
}

// Ctrl+F12 runs the conversion, which splits "Title (Original)" into a name and an original title.
// When both parts are equal the original title stays empty. A name without parentheses leaves the
// card's existing original title alone.
TEST_F(DeveloperMenuTest, NameConversionSplitsOriginalTitles)
{
    tyhjenna_lista();
    TKortti &a = kortti("Tappajahai (Jaws)");
    TKortti &b = kortti("Alien (Alien)");
    TKortti &c = kortti("Heat");
    c.alkup_nimi = QStringLiteral("Heat 1995");
    korttilista.muutettu = false;
    QTest::keyClick(form.get(), Qt::Key_F12, Qt::ControlModifier);
    EXPECT_EQ(a.nimi, QStringLiteral("Tappajahai"));
    EXPECT_EQ(a.alkup_nimi, QStringLiteral("Jaws"));
    EXPECT_EQ(b.nimi, QStringLiteral("Alien"));
    EXPECT_EQ(b.alkup_nimi, QString());
    EXPECT_EQ(c.alkup_nimi, QStringLiteral("Heat 1995"));
    EXPECT_TRUE(korttilista.muutettu);
    EXPECT_EQ(scripted().texts().back(), QStringLiteral("Cards converted!"));
}

// Words from the input are passed over and every other card's tape is numbered 1, 2, 3 in card
// order. With "DVD, ##", Charlie (format DVD) and Beta (tape "A##") keep theirs while Alpha gets 1
// and Delta gets 2. An empty answer numbers all four, and Cancel changes nothing, leaving muutettu
// false.
TEST_F(DeveloperMenuTest, RenumberingPassesOverTheGivenWords)
{
    const struct {
        std::optional<QString> sanat;
        QStringList tunnukset;
    } cases[] = {
        {QStringLiteral("DVD, ##"), {"1", "A##", "X", "2"}},
        {QString(), {"1", "2", "3", "4"}},
        {std::nullopt, {"", "A##", "X", "7"}}, // Cancel
    };
    for (const auto &c : cases) {
        tyhjenna_lista();
        kortti("Alpha", "LP");
        kortti("Beta", "LP").kasetilla = QStringLiteral("A##");
        kortti("Charlie", "DVD").kasetilla = QStringLiteral("X");
        kortti("Delta", "VHS").kasetilla = QStringLiteral("7");
        nykyinen_kortti = 1;
        form->updatefields();
        korttilista.muutettu = false;
        scripted().answerInput(c.sanat);
        toiminto("NumerateToAlpha")->trigger();
        QStringList tunnukset;
        for (qsizetype i = 1; i < korttilista.count(); ++i)
            tunnukset << korttilista[i].kasetilla;
        EXPECT_EQ(tunnukset, c.tunnukset);
        EXPECT_EQ(korttilista.muutettu, c.sanat.has_value());
    }
    // Nothing shows the item.
    form->TextPopup->popup(QPoint(0, 0));
    EXPECT_FALSE(toiminto("NumerateToAlpha")->isVisible());
    form->TextPopup->hide();
}

} // namespace

namespace {

// The action shows one plain message with the shown card's IMDB code and cover URL joined by a
// carriage return.
TEST_F(DeveloperMenuTest, HiddenFieldsOfTheShownCard)
{
    korttilista[1].imdb_koodi = QStringLiteral("tt0078748");
    korttilista[1].kansi_url = QStringLiteral("http://example.invalid/a.jpg");
    toiminto("ShowCardhiddenfields")->trigger();
    ASSERT_EQ(scripted().shown().size(), 1u);
    EXPECT_EQ(scripted().shown().front().kind, qlt::test::Shown::Plain);
    EXPECT_EQ(scripted().shown().front().text,
              QStringLiteral("IMDB_koodi=tt0078748\rCover_URL=http://example.invalid/a.jpg"));
}

} // namespace
