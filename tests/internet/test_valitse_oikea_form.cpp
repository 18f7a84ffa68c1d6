// Completing cards from the shared movie database: the real main window and
// choose window, real keys and clicks, a "dbase.qlt" written by the test.
#include "core/sisainen_haku.h"
#include "core/tiedostonkasittely.h"
#include "core/ZLIBArchive.h"
#include "core/asetukset_form_code.h"
#include <QFile>
#include "internet/valitse_oikea_form_code.h"
#include "main/progress_form_code.h"
#include "main/VelaButton.h"
#include "platform/posted_windows.h"
#include "support/test_home.h"
#include "tests/main/main_form_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace qlt::test;

namespace {

// One movie of the shared database, as kirjoita_tietokanta writes it.
struct Elokuva {
    QString nimi, vuosi, ohjaaja, maa, formaatti, juoni;
};

// Fixture on top of the main window. A choose window is parented to the main window and published
// in valitse_oikea_form. The internal database is switched on, dbase.qlt holds four movies, and
// card 1 has an empty name so typing fills it.
class ValitseOikeaTest : public MainFormTest {
protected:
    std::unique_ptr<Tvalitse_oikea_form> w;

    void SetUp() override
    {
        MainFormTest::SetUp();
        // The scripted record is cleared so counts of modal windows and messages start at zero.
        scripted().reset();
        w = std::make_unique<Tvalitse_oikea_form>(form.get());
        // The look-up code reaches the choose window through this global, so it must name the
        // fixture's window before any look-up runs.
        valitse_oikea_form = w.get();
        kytke_sisainen_haku(*form);
        asetukset_form().enable_internal_db.set(true);
        // The loaded database is cleared so each look-up reads the file written here. Tests read
        // tietokanta.count() to tell whether a look-up loaded it.
        tietokanta.clear();
        kirjoita_tietokanta({
            {"The Alien Show", "1999", "Nobody", "UK", "", "A show."},
            {"Alien", "1979", "Ridley Scott", "USA", "DVD", "In space no one can hear you scream."},
            {"Aliens", "1986", "James Cameron", "USA", "", "This time it's war."},
            {"Heat", "1995", "Michael Mann", "USA", "", "A heist."},
        });
        // Card 1's name is cleared so typing a name and leaving the field starts a look-up for it.
        korttilista[1].nimi.clear();
        form->updatefields();
        // The window is shown, exposed and made active so real key and mouse events reach its
        // fields.
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    void TearDown() override
    {
        // The window is destroyed and the global cleared before the database is dropped, so no
        // later test reaches a destroyed window.
        w.reset();
        valitse_oikea_form = nullptr;
        tietokanta.clear();
        pudota_tietokannan_hakemisto();
        QFile::remove(QStringLiteral("dbase.qlt"));
        scripted().reset();
        MainFormTest::TearDown();
    }

    static void kirjoita_tietokanta(const std::vector<Elokuva> &elokuvat)
    {
        TOmaList l;
        // Entry 0 is the null card, so the movies start at index 1 as in a collection. Every movie
        // gets a running time of 100 min, which later tests compare against.
        l.add(luo_nollakortti());
        for (const Elokuva &e : elokuvat) {
            auto k = std::make_unique<TKortti>();
            k->nimi = e.nimi;
            k->vuosi = e.vuosi;
            k->ohjaaja = e.ohjaaja;
            k->maa = e.maa;
            k->formaatti = e.formaatti;
            k->juoni = e.juoni;
            k->kesto = QStringLiteral("100 min");
            l.add(std::move(k));
        }
        // Plain collection text, marked as such.
        writeHomeFile(QStringLiteral("dbase.qlt"), "Hae Quillotheque\r\n" + kokoelman_teksti(l));
    }

    // Runs a look-up of the name with a handler for the choose window.
    void hae(const QString &nimi, bool paivitys, std::function<int(Tvalitse_oikea_form &)> handler)
    {
        // The name is set straight into the field and the look-up called directly, so no focus
        // change or input pause is involved.
        form->nimi_kentta->setText(nimi);
        // The handler is copied into the answer so it lives as long as the scripted record keeps
        // it; the dialog is cast to the choose window.
        scripted().answerModal([handler](QDialog &d) { return handler(static_cast<Tvalitse_oikea_form &>(d)); });
        hae_sisaisesta_tietokannasta(paivitys);
    }

    static QStringList rivit(const Tvalitse_oikea_form &d)
    {
        QStringList out;
        for (int i = 0; i < d.lista->count(); ++i)
            out << d.lista->item(i)->text();
        return out;
    }
    static void klikkaa(Tvalitse_oikea_form &d, int rivi)
    {
        // A real mouse click at the centre of the row on the list's viewport, so the selection
        // goes the way a user's click does.
        QTest::mouseClick(d.lista->viewport(), Qt::LeftButton, {},
                          d.lista->visualItemRect(d.lista->item(rivi)).center());
    }
};

TEST_F(ValitseOikeaTest, LeavingTheNameFieldOffersCandidatesAndCopiesTheFirstAtOnce)
{
    // The name is typed and the field left with Tab, the path a user takes; the look-up comes
    // after the input pause, hence the waits below.
    form->nimi_kentta->setFocus();
    QTest::keyClicks(form->nimi_kentta, QStringLiteral("Alien"));
    QStringList naytetyt;
    QString vuosi_heti, vuosi_nuolella;
    scripted().answerModal([&](QDialog &d) {
        auto &v = static_cast<Tvalitse_oikea_form &>(d);
        // The handler first waits until the window takes input, then records the rows and what the
        // main window shows.
        EXPECT_TRUE(QTest::qWaitFor([&d] { return qlt::answersInput(&d); }));
        naytetyt = rivit(v);
        // The year 1979 is already on the main window before any key, so the first row is copied
        // as soon as the window opens.
        vuosi_heti = form->Vuosi_Kentta->text();
        // Three of the four movies match "Alien", and Heat does not.
        EXPECT_EQ(v.windowTitle(), QStringLiteral("Valitse oikeat tiedot [3 löytyi]"));
        EXPECT_TRUE(v.nayta_alkup_button->isHidden());
        EXPECT_EQ(v.focusWidget(), v.lista);
        // Down moves to the second row, and its year 1999 shows at once; Return then accepts that
        // row.
        QTest::keyClick(v.lista, Qt::Key_Down);
        vuosi_nuolella = form->Vuosi_Kentta->text();
        QTest::keyClick(v.lista, Qt::Key_Return);
        return v.result();
    });
    QTest::keyClick(form->nimi_kentta, Qt::Key_Tab);
    // The tab starts the look-up only after the input pause, so the modal is waited for rather
    // than counted at once.
    ASSERT_TRUE(QTest::qWaitFor([] { return scripted().count(Shown::Modal) == 1; })) << "no chooser came up";

    // The exact name first, then the others in database order, none twice.
    EXPECT_EQ(naytetyt, (QStringList{QStringLiteral("Alien (DVD)"), QStringLiteral("The Alien Show"),
                                     QStringLiteral("Aliens")}));
    EXPECT_EQ(vuosi_heti, QStringLiteral("1979"));
    EXPECT_EQ(vuosi_nuolella, QStringLiteral("1999")) << "the arrow keys show a candidate like a click";
    EXPECT_EQ(korttilista[1].nimi, QStringLiteral("The Alien Show")) << "the chosen movie's name";
    EXPECT_EQ(korttilista[1].ohjaaja, QStringLiteral("Nobody"));
    EXPECT_EQ(korttilista[1].juoni, QStringLiteral("A show."));
    EXPECT_TRUE(korttilista.muutettu);
    // After the window closes, the database and the list of candidates are freed. No second
    // look-up starts within the input pause plus a second, and the focus leaves the name field.
    EXPECT_EQ(tietokanta.count(), 0) << "the database is freed when the window closes";
    EXPECT_TRUE(vaihtoehdot.isEmpty());
    EXPECT_FALSE(QTest::qWaitFor([] { return scripted().count(Shown::Modal) > 1; }, qlt::kInputPauseMs + 1000))
        << "closing the window starts no second look-up";
    EXPECT_FALSE(form->nimi_kentta->hasFocus()) << "the focus goes on to the first empty field";
}

// The database as a collection archive whose movies have covers, one of them
// under the name of the open card's own cover: with every cover extracted at
// open, a look-up still extracts none of the database's, and accepting a
// candidate fills the card's fields and leaves its own cover as it was.
TEST_F(ValitseOikeaTest, ALookUpExtractsNoCoverOfTheDatabaseAndAcceptingKeepsTheCardsOwn)
{
    // The database here is an archive: a collection text named avattu.$$$ with two movies, each
    // with a cover file under data/temp.
    TOmaList l;
    l.add(luo_nollakortti());
    const std::pair<const char *, const char *> elokuvat[] = {{"Alien", "11112222"}, {"Aliens", "33334444"}};
    QStringList jasenet{QStringLiteral("avattu.$$$")};
    for (const auto &[nimi, kansi] : elokuvat) {
        TKortti &k = l.add(std::make_unique<TKortti>());
        k.nimi = QString::fromLatin1(nimi);
        k.vuosi = QStringLiteral("1979");
        k.ohjaaja = QStringLiteral("Ridley Scott");
        // The card holds a backslash path while the file on disk uses slashes.
        k.kansikuva = QStringLiteral("data\\temp\\%1.jpg").arg(QLatin1String(kansi));
        writeHomeFile(QStringLiteral("data/temp/%1.jpg").arg(QLatin1String(kansi)), QByteArray("the database's ") + nimi);
        jasenet << QStringLiteral("data/temp/%1.jpg").arg(QLatin1String(kansi));
    }
    writeHomeFile(QStringLiteral("avattu.$$$"), kokoelman_teksti(l));
    QFile::remove(homeFile(QStringLiteral("dbase.qlt")));
    {
        TZLBArchive zip;
        // SavePaths keeps each member's folder, so the covers are stored as data/temp paths inside
        // the archive.
        zip.SavePaths = true;
        zip.CreateArchive(homeFile(QStringLiteral("dbase.qlt")));
        ASSERT_TRUE(zip.AddFiles(jasenet));
        zip.CloseArchive();
    }
    // Clearing the extracted covers and the working file leaves the covers only in the archive.
    // The card's own cover is then written under the same name as the Alien movie's cover.
    poista_tilapaiset_kannet();
    QFile::remove(homeFile(QStringLiteral("avattu.$$$")));
    writeHomeFile(QStringLiteral("data/temp/11112222.jpg"), "the card's own cover");
    korttilista[1].kansikuva = QStringLiteral("data\\temp\\11112222.jpg");
    // Covers are opened at once for this look-up only; the setting is switched back right after
    // hae.
    asetukset_form().avaa_kannet_heti.set(true);

    hae(QStringLiteral("Alien"), false, [](Tvalitse_oikea_form &d) {
        // Return accepts the first row, the exact name Alien.
        QTest::keyClick(d.lista, Qt::Key_Return);
        return d.result();
    });
    asetukset_form().avaa_kannet_heti.set(false);

    ASSERT_EQ(scripted().count(Shown::Modal), 1);
    EXPECT_EQ(scripted().count(Shown::Message), 0);
    EXPECT_EQ(korttilista[1].nimi, QStringLiteral("Alien"));
    EXPECT_EQ(korttilista[1].ohjaaja, QStringLiteral("Ridley Scott"));
    // The accepted fields come from the database. The card's cover path, that file's content and
    // the folder, which holds just this one file, stay as they were.
    EXPECT_EQ(korttilista[1].kansikuva, QStringLiteral("data\\temp\\11112222.jpg"));
    EXPECT_EQ(readHomeFile(QStringLiteral("data/temp/11112222.jpg")), "the card's own cover");
    EXPECT_EQ(QDir(homeFile(QStringLiteral("data/temp"))).entryList(QDir::Files), QStringList{QStringLiteral("11112222.jpg")});
}

TEST_F(ValitseOikeaTest, KeysAcceptOrDeclineAndDecliningRestoresTheCard)
{
    // Each key with its modifiers, and whether it accepts: Return, keypad Enter, Y and Shift+K
    // accept; N, Shift+E and Escape decline.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool hyvaksyy;
    } tapaukset[] = {
        {Qt::Key_Return, {}, true}, {Qt::Key_Enter, Qt::KeypadModifier, true}, {Qt::Key_Y, {}, true},
        {Qt::Key_K, Qt::ShiftModifier, true}, {Qt::Key_N, {}, false}, {Qt::Key_E, Qt::ShiftModifier, false},
        {Qt::Key_Escape, {}, false},
    };
    for (const auto &t : tapaukset) {
        // The card is reset each round so the year and the changed flag come only from this key.
        korttilista[1].nimi.clear();
        korttilista[1].vuosi.clear();
        korttilista.muutettu = false;
        form->updatefields();
        hae(QStringLiteral("Heat"), false, [&](Tvalitse_oikea_form &v) {
            // Heat is the single match, so the window asks for acceptance rather than a choice,
            // with the year already on the main window.
            EXPECT_EQ(v.windowTitle(), QStringLiteral("Hyväksytäänkö nämä tiedot?"));
            EXPECT_EQ(form->Vuosi_Kentta->text(), QStringLiteral("1995"));
            QTest::keyClick(v.lista, t.key, t.mods);
            // Either kind of key closes the window at once.
            EXPECT_FALSE(v.isVisible());
            return v.result();
        });
        // On decline the year goes back to empty on both the card and the field, and the changed
        // flag is set only on accept.
        EXPECT_EQ(korttilista[1].vuosi, t.hyvaksyy ? QStringLiteral("1995") : QString()) << t.key;
        EXPECT_EQ(form->Vuosi_Kentta->text(), korttilista[1].vuosi) << t.key;
        EXPECT_EQ(korttilista[1].nimi, QStringLiteral("Heat")) << "the typed name was stored first";
        EXPECT_EQ(korttilista.muutettu, t.hyvaksyy) << t.key;
    }
}

TEST_F(ValitseOikeaTest, CaptionsAndSizesFollowTheCandidates)
{
    std::vector<Elokuva> kanta;
    // Twenty movies are named "Twenty n", three are named "Three", and one is named "Only one", so
    // the searches find 1, 3 and 20 candidates.
    for (int i = 0; i < 20; ++i)
        kanta.push_back({QStringLiteral("Twenty %1").arg(i), "2000", "X", "", "", ""});
    kanta.push_back({"Three a", "2001", "Y", "", "", ""});
    kanta.push_back({"Three b", "2002", "Y", "", "", ""});
    kanta.push_back({"Three c", "2003", "Y", "", "", ""});
    kanta.push_back({"Only one", "2004", "Z", "", "", ""});
    kirjoita_tietokanta(kanta);

    // For each search: the name, update mode, the expected list height, and the window's title and
    // button captions.
    const struct {
        const char *nimi;
        bool paivitys;
        int lista;
        QString otsikko, hyvaksy, peruuta;
    } tapaukset[] = {
        {"Only one", false, 17, QStringLiteral("Hyväksytäänkö nämä tiedot?"), "&Hyväksy tiedot", "&Peruuta"},
        {"Three", false, 43, QStringLiteral("Valitse oikeat tiedot [3 löytyi]"), "&Hyväksy tiedot", "&Peruuta"},
        {"Twenty", false, 214, QStringLiteral("Valitse oikeat tiedot [20 löytyi]"), "&Hyväksy tiedot", "&Peruuta"},
        {"Three", true, 43, QStringLiteral("Mahdollisesti paremmat tiedot löytyivät..."), "&Päivitä tiedot",
         QStringLiteral("&Älä päivitä")},
    };
    for (const auto &t : tapaukset) {
        hae(QString::fromLatin1(t.nimi), t.paivitys, [&](Tvalitse_oikea_form &v) {
            EXPECT_EQ(v.windowTitle(), t.otsikko);
            EXPECT_EQ(v.hyvaksy_button->text(), t.hyvaksy);
            EXPECT_EQ(v.peruuta_button->text(), t.peruuta);
            // The show-original button is visible only in update mode.
            EXPECT_EQ(v.nayta_alkup_button->isVisible(), t.paivitys);
            EXPECT_EQ(v.lista->height(), t.lista);
            for (QPushButton *b : {v.hyvaksy_button, v.peruuta_button, v.nayta_alkup_button})
                EXPECT_EQ(b->y(), t.lista + 12);
            EXPECT_EQ(v.height() + Tvalitse_oikea_form::kKehys, t.lista + 65);
            EXPECT_GE(v.height(), v.hyvaksy_button->geometry().bottom());
            const QPoint keski = v.frameGeometry().center() - form->frameGeometry().center();
            // The window's centre must lie within 2, as a Manhattan length, of the main window's
            // centre.
            EXPECT_LE(keski.manhattanLength(), 2) << "centred on the main window";
            // Declined in the window, so that the card is as before the next look-up.
            QTest::mouseClick(v.peruuta_button, Qt::LeftButton);
            return v.result();
        });
        // The last window the scripted record kept must be the choose window, which the record
        // names by this text.
        EXPECT_EQ(scripted().shown().back().text, QStringLiteral("valitse_oikea_form"));
    }
}

TEST_F(ValitseOikeaTest, UpdateModeKeepsStoredPlotAndFormatAndShowsTheCardAgain)
{
    TKortti &k = korttilista[1];
    // A lower-case name and the card's own plot and format let the test tell copied fields from
    // kept ones.
    k.nimi = QStringLiteral("alien");
    k.juoni = QStringLiteral("My own plot");
    k.formaatti = QStringLiteral("VHS");
    form->updatefields();
    korttilista.muutettu = false;

    hae(QStringLiteral("alien"), true, [&](Tvalitse_oikea_form &v) {
        // In update mode the focus starts on the show-original button, and nothing is selected or
        // copied until a row is clicked.
        EXPECT_EQ(v.focusWidget(), v.nayta_alkup_button);
        EXPECT_TRUE(v.lista->selectedItems().isEmpty());
        EXPECT_TRUE(form->Vuosi_Kentta->text().isEmpty()) << "nothing copied before a click";
        // Clicking the row copies the name, year, director, country and running time, while the
        // card's own plot and format stay on screen.
        klikkaa(v, 0);
        EXPECT_EQ(form->nimi_kentta->text(), QStringLiteral("Alien"));
        EXPECT_EQ(form->Vuosi_Kentta->text(), QStringLiteral("1979"));
        EXPECT_EQ(form->Ohjaaja_Kentta->text(), QStringLiteral("Ridley Scott"));
        EXPECT_EQ(form->maa_kentta->currentText(), QStringLiteral("USA"));
        EXPECT_EQ(form->kesto_kentta->text(), QStringLiteral("100 min"));
        EXPECT_EQ(form->Kommentti_Kentta->toPlainText(), QStringLiteral("My own plot"));
        EXPECT_EQ(form->formaatti_kentta->currentText(), QStringLiteral("VHS"));
        // Show-original brings back the card as it was, with an empty year, and drops the
        // selection.
        QTest::mouseClick(v.nayta_alkup_button, Qt::LeftButton);
        EXPECT_EQ(form->nimi_kentta->text(), QStringLiteral("alien"));
        EXPECT_TRUE(form->Vuosi_Kentta->text().isEmpty());
        EXPECT_TRUE(v.lista->selectedItems().isEmpty());
        klikkaa(v, 0);
        QTest::mouseClick(v.hyvaksy_button, Qt::LeftButton);
        return v.result();
    });
    // After a new click and accept, the card takes the database's name and year but keeps its own
    // plot and format.
    EXPECT_EQ(k.nimi, QStringLiteral("Alien"));
    EXPECT_EQ(k.vuosi, QStringLiteral("1979"));
    EXPECT_EQ(k.juoni, QStringLiteral("My own plot"));
    EXPECT_EQ(k.formaatti, QStringLiteral("VHS"));
    EXPECT_TRUE(korttilista.muutettu);
}

TEST_F(ValitseOikeaTest, ACommentsCardKeepsItsCommentsAndGetsThePlotOnAccept)
{
    for (const bool hyvaksy : {false, true}) {
        TKortti &k = korttilista[1];
        k.nimi.clear();
        k.juoni.clear();
        k.vuosi.clear();
        k.kommentit = QStringLiteral("Seen twice");
        // With muistionakyma set to 1, the comment field shows the comments rather than the plot.
        k.muistionakyma = 1;
        form->updatefields();
        hae(QStringLiteral("Heat"), false, [&](Tvalitse_oikea_form &v) {
            EXPECT_EQ(form->Kommentti_Kentta->toPlainText(), QStringLiteral("Seen twice"));
            QTest::keyClick(v.lista, hyvaksy ? Qt::Key_Y : Qt::Key_N);
            return v.result();
        });
        // Accepting writes the plot to the card without touching its comments or what the field
        // shows; declining leaves the plot empty.
        EXPECT_EQ(k.kommentit, QStringLiteral("Seen twice"));
        EXPECT_EQ(k.juoni, hyvaksy ? QStringLiteral("A heist.") : QString());
        EXPECT_EQ(form->Kommentti_Kentta->toPlainText(), QStringLiteral("Seen twice"));
    }
}

TEST_F(ValitseOikeaTest, ACandidateNotRicherIsNeverOffered)
{
    TKortti &k = korttilista[1];
    k.nimi = QStringLiteral("Heat");
    k.vuosi = QStringLiteral("1995");
    k.ohjaaja = QStringLiteral("Michael Mann");
    k.maa = QStringLiteral("USA");
    k.kesto = QStringLiteral("1h 40min"); // 100 min as the database has it
    form->updatefields();
    // No modal answer is queued, so any window that opened would show in the count.
    form->nimi_kentta->setText(QStringLiteral("Heat"));
    hae_sisaisesta_tietokannasta(false);
    // Every field the database has is already on the card, so no window opens, the title records
    // zero found and no candidates are kept.
    EXPECT_EQ(scripted().count(Shown::Modal), 0);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Valitse oikeat tiedot [0 löytyi]"));
    EXPECT_TRUE(vaihtoehdot.isEmpty());
}

TEST_F(ValitseOikeaTest, SwitchedOffNothingHappensAndToolsSaysSo)
{
    // With the internal database off, leaving the name field starts no look-up within the input
    // pause plus a second, and the database is never loaded.
    asetukset_form().enable_internal_db.set(false);
    form->nimi_kentta->setFocus();
    QTest::keyClicks(form->nimi_kentta, QStringLiteral("Alien"));
    QTest::keyClick(form->nimi_kentta, Qt::Key_Tab);
    EXPECT_FALSE(QTest::qWaitFor([] { return scripted().count(Shown::Modal) > 0; }, qlt::kInputPauseMs + 1000));
    EXPECT_EQ(tietokanta.count(), 0);

    // The Tools command instead reports one error message with the translated disabled text.
    form->ikkunat.taydenna_tietokanta_paremmin();
    ASSERT_EQ(scripted().count(Shown::Message), 1);
    EXPECT_EQ(scripted().shown().back().type, qlt::MsgType::Error);
    EXPECT_EQ(scripted().shown().back().text, kieli.hae(QStringLiteral("Main.InternalDBDisabled")));
}

TEST_F(ValitseOikeaTest, ToolsCompletesEveryCardAndEndsOnTheLast)
{
    // The same run is made once declining every window, then once accepting every window.
    for (const bool hyvaksy : {false, true}) {
        korttilista.clear();
        korttilista.add(luo_nollakortti());
        // Aliens and Heat have matches and "Nothing like it" has none, so two answers are queued,
        // one per card expected to get a window.
        lisaa_kortti(QStringLiteral("Aliens"));
        lisaa_kortti(QStringLiteral("Nothing like it"));
        lisaa_kortti(QStringLiteral("Heat")).vuosi = QStringLiteral("1995");
        korttilista.muutettu = false;
        nykyinen_kortti = 1;
        form->updatefields();
        std::vector<QString> kortit;
        for (int i = 0; i < 2; ++i)
            scripted().answerModal([&](QDialog &d) {
                auto &v = static_cast<Tvalitse_oikea_form &>(d);
                // Each window records the current card's name, showing which cards were asked
                // about and in what order.
                kortit.push_back(korttilista[nykyinen_kortti].nimi);
                EXPECT_EQ(v.windowTitle(), QStringLiteral("Mahdollisesti paremmat tiedot löytyivät..."));
                if (hyvaksy) {
                    // To accept, a row is clicked first, since update mode copies nothing before a
                    // click; K then accepts, while Escape declines.
                    klikkaa(v, 0);
                    QTest::keyClick(v.lista, Qt::Key_K);
                } else {
                    QTest::keyClick(v.lista, Qt::Key_Escape);
                }
                return v.result();
            });
        form->ikkunat.taydenna_tietokanta_paremmin();
        EXPECT_EQ(kortit, (std::vector<QString>{QStringLiteral("Aliens"), QStringLiteral("Heat")}));
        // The command ends on the last card, 3, with its name on the main window, and fills in
        // directors only when accepting.
        EXPECT_EQ(nykyinen_kortti, 3);
        EXPECT_EQ(form->nimi_kentta->text(), QStringLiteral("Heat"));
        EXPECT_EQ(korttilista[1].ohjaaja, hyvaksy ? QStringLiteral("James Cameron") : QString());
        EXPECT_EQ(korttilista[3].ohjaaja, hyvaksy ? QStringLiteral("Michael Mann") : QString());
        EXPECT_EQ(korttilista.muutettu, hyvaksy);
        EXPECT_EQ(tietokanta.count(), 0);
        // The scripted record is cleared so the next round starts with no leftover answers or
        // counts.
        scripted().reset();
    }
}

TEST_F(ValitseOikeaTest, NoLookUpWhileACollectionIsReadOrWritten)
{
    // An avattu.$$$ file in the home marks a collection as being read or written, and while it
    // exists no look-up starts.
    writeHomeFile(QStringLiteral("avattu.$$$"), "being written");
    form->nimi_kentta->setFocus();
    QTest::keyClicks(form->nimi_kentta, QStringLiteral("Alien"));
    QTest::keyClick(form->nimi_kentta, Qt::Key_Tab);
    EXPECT_FALSE(QTest::qWaitFor([] { return scripted().count(Shown::Modal) > 0; }, qlt::kInputPauseMs + 1000));
    QFile::remove(QStringLiteral("avattu.$$$"));
    // The file is removed before the checks, and no message asked about it.
    EXPECT_EQ(scripted().count(Shown::Message), 0) << "no question about the working file";
    EXPECT_EQ(tietokanta.count(), 0);
}

TEST_F(ValitseOikeaTest, ToolsFromTheMenuShowsOnlyUpdateWindowsAndLeavesTheWindowWorking)
{
    // The name field has the focus and its card a richer match in the
    // database when the command is chosen from the Tools menu.
    korttilista.clear();
    korttilista.add(luo_nollakortti());
    lisaa_kortti(QStringLiteral("Alien"));
    lisaa_kortti(QStringLiteral("Casablanca"));
    korttilista.muutettu = false;
    nykyinen_kortti = 1;
    // The collection path points at tools.qlt in the home, so the Ctrl+S below saves there and the
    // file can be read back.
    tietokanta_tiedosto = homeFile(QStringLiteral("tools.qlt"));
    form->updatefields();
    form->nimi_kentta->setFocus();
    QApplication::processEvents();

    // The file hooks are saved so they can be restored at the end, together with the step-aside
    // handler and the progress window's main form.
    const TTiedostoHookit ennen = tiedostohookit();
    kytke_progress_form();
    Tprogress_form::main_form() = form.get();
    struct Ikkuna {
        QString kortti;
        bool paivitys;
        bool kiire_olemassa;
        bool kiire_nakyi;
    };
    std::vector<Ikkuna> ikkunat;
    // Every choose window records its card, whether it is in update mode, and whether the busy
    // window exists and is visible; it then declines with E.
    scripted().answerEveryModal([&](QDialog &d) {
        auto &v = static_cast<Tvalitse_oikea_form &>(d);
        ikkunat.push_back({korttilista[nykyinen_kortti].nimi, !v.nayta_alkup_button->isHidden(),
                           progress_form != nullptr, progress_form && progress_form->isVisible()});
        QTest::keyClick(v.lista, Qt::Key_E);
        return v.result();
    });

    QAction *komento = form->findChild<QAction *>(QStringLiteral("taydenna_tietokanta_paremmin"));
    ASSERT_NE(komento, nullptr);
    form->Toiminnot->popup(form->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Toiminnot));
    // The command is chosen with a real click on its action in the popped-up Tools menu, not by
    // calling it.
    QTest::mouseClick(form->Toiminnot, Qt::LeftButton, {}, form->Toiminnot->actionGeometry(komento).center());
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();

    // Only Alien has a richer match, so one window opens, in update mode. The busy window exists
    // then but is hidden, and the command ends on card 2, the last.
    ASSERT_EQ(ikkunat.size(), 1u) << "one window, for the one card with candidates";
    EXPECT_EQ(ikkunat[0].kortti, "Alien");
    EXPECT_TRUE(ikkunat[0].paivitys);
    EXPECT_TRUE(ikkunat[0].kiire_olemassa);
    EXPECT_FALSE(ikkunat[0].kiire_nakyi) << "the busy window steps aside for the choice";
    EXPECT_EQ(nykyinen_kortti, 2);
    // Once the command ends, no busy window is left, neither in progress_form nor among the
    // top-level widgets, and the main window is enabled.
    EXPECT_EQ(progress_form, nullptr);
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<Tprogress_form *>(w), nullptr) << "no busy window outlives the command";
    EXPECT_TRUE(form->isEnabled());

    // A click and Ctrl+S reach the main window.
    QTest::mouseClick(form->new_button, Qt::LeftButton);
    QApplication::processEvents();
    // The new-card button adds a fourth entry, counting the null card at index 0.
    ASSERT_EQ(korttilista.count(), 4);
    form->nimi_kentta->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(form->nimi_kentta, QStringLiteral("Heat"));
    QTest::keyClick(form->nimi_kentta, Qt::Key_S, Qt::ControlModifier);
    QApplication::processEvents();
    TOmaList tallennettu;
    // The saved file is read into a list that, like the collection, begins with the null card, so
    // names are read from index 1.
    tallennettu.add(luo_nollakortti());
    lue_tiedosto(tietokanta_tiedosto, false, true, tallennettu);
    QStringList nimet;
    for (qsizetype i = 1; i < tallennettu.count(); ++i)
        nimet << tallennettu[i].nimi;
    EXPECT_EQ(nimet, (QStringList{"Alien", "Casablanca", "Heat"}));

    // The hooks, the step-aside handler, the main form pointer and the saved file are put back so
    // later tests see the defaults.
    tiedostohookit() = ennen;
    qlt::setStepAside({});
    Tprogress_form::main_form() = nullptr;
    QFile::remove(tietokanta_tiedosto);
}

TEST_F(ValitseOikeaTest, EnteringTheTapeFieldAfterANameRunsNoTapeRule)
{
    // A card on a tape of unknown length: its rules would ask the length.
    auto &a = asetukset_form();
    // With the length question on and not skipped, leaving the tape field on a card of unknown
    // length runs the rule. The question is replaced by a counter, so runs are counted without a
    // dialog.
    a.kysy_pituus.set(true);
    a.ala_kysy_jos.set(false);
    int kysytty = 0;
    form->komennot.kysy_nauhan_pituus = [&] { ++kysytty; };
    const struct {
        const char *tapa;
        std::function<void()> siirry;
    } cases[] = {
        {"click", [this] { QTest::mouseClick(form->kasetilla_kentta, Qt::LeftButton); }},
        {"Ctrl+R", [this] { QTest::keyClick(form->nimi_kentta, Qt::Key_R, Qt::ControlModifier); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tapa);
        // The card is on tape 7 with an empty length, so the tape rule would ask.
        korttilista[1].kasetilla = QStringLiteral("7");
        korttilista[1].nauhan_pituus.clear();
        form->updatefields();
        kysytty = 0;
        form->nimi_kentta->setFocus();
        QApplication::processEvents();
        // The look-up finds nothing richer and stores the card all the same.
        QTest::keyClicks(form->nimi_kentta, QStringLiteral("Zardoz"));
        c.siirry();
        // Zardoz is not in the database, so the loaded database is the only sign that the look-up
        // ran.
        ASSERT_TRUE(QTest::qWaitFor([] { return tietokanta.count() > 0; })) << "the look-up ran";
        EXPECT_EQ(korttilista[1].nimi, "Zardoz");
        EXPECT_EQ(kysytty, 0) << "the tape field was entered, not left";

        // Typed into and left, the field runs its rules.
        form->kasetilla_kentta->setFocus();
        QApplication::processEvents();
        form->kasetilla_kentta->selectAll();
        QTest::keyClicks(form->kasetilla_kentta, QStringLiteral("8"));
        QTest::keyClick(form->kasetilla_kentta, Qt::Key_Tab);
        ASSERT_TRUE(QTest::qWaitFor([&] { return kysytty == 1; }));
        EXPECT_EQ(korttilista[1].kasetilla, "8");
        // Clearing the database, its folder and the name lets the next case start its own look-up.
        tietokanta.clear();
        pudota_tietokannan_hakemisto();
        korttilista[1].nimi.clear();
    }
    // The setting is switched back off so later tests run no tape questions.
    a.kysy_pituus.set(false);
}

// A caption from a collection file or the shared database that looks like
// markup is shown as it stands: the picture it names is never loaded.
TEST_F(ValitseOikeaTest, AFieldCaptionFromAFileIsShownAsPlainText)
{
    // A solid red picture is saved in the home, and the caption is an img tag naming it.
    QImage punainen(20, 20, QImage::Format_RGB32);
    punainen.fill(Qt::red);
    const QString kuva = homeFile(QStringLiteral("pwn.png"));
    ASSERT_TRUE(punainen.save(kuva));
    const QString otsikko = QStringLiteral("<img src='%1'>").arg(kuva);
    // Counts the pure red pixels in a label's rendered image: any non-zero count means the label
    // drew the picture.
    const auto punaisia = [](QLabel *l) {
        const QImage kuva = l->grab().toImage();
        int n = 0;
        for (int y = 0; y < kuva.height(); ++y)
            for (int x = 0; x < kuva.width(); ++x)
                n += kuva.pixelColor(x, y) == QColor(Qt::red);
        return n;
    };

    korttilista[1].lisatieto_nimi[0] = otsikko;
    korttilista[1].lisatieto[0] = QStringLiteral("someone");
    form->updatefields();
    // The label's text is the tag as written, and none of its rendered pixels is red.
    EXPECT_EQ(form->Kasikirjoitus->text(), otsikko);
    EXPECT_EQ(punaisia(form->Kasikirjoitus), 0);

    // The collection path itself is made a tag; the file label ends with it and again shows no red
    // pixel.
    tietokanta_tiedosto = QStringLiteral("<img src='%1'>.qlt").arg(kuva);
    form->updatefields();
    EXPECT_TRUE(form->tiedosto->text().endsWith(tietokanta_tiedosto));
    EXPECT_EQ(punaisia(form->tiedosto), 0);
}

} // namespace
