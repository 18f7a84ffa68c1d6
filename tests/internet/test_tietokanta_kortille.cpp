// What the shared movie database may do to a card of a running program: the
// whole program on a collection file, real keys and clicks, and the saved
// file read back.
#include "tests/main/program_fixture.h"

#include "core/tiedostonkasittely.h"
#include "internet/valitse_oikea_form_code.h"
#include "platform/posted_windows.h"

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace qlt::test;

namespace {

// Each test runs against the same start: SetUp writes dbase.qlt with two candidates and starts the
// program with its card Alien at index 1 of the collection. The tests then check what the saved
// file holds after the shared database has had its chance. The chooser rows are expected to start
// with Aliens, since both ways of choosing in the third test end on row 0 and get Aliens.
class TietokantaKortilleTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // The richer candidates leave the cast, colour and plot empty, the
        // first also the original title.
        TOmaList kanta;
        // Index 0 holds the card from luo_nollakortti, so the candidates follow it in the order of
        // elokuvat.
        kanta.add(luo_nollakortti());
        // An empty alkup_nimi for Aliens leaves it with no original title, as the comment above
        // says, so an accepted Aliens has no original title to give.
        const struct {
            const char *nimi, *vuosi, *ohjaaja;
            const char *alkup_nimi;
        } elokuvat[] = {{"Aliens", "1986", "James Cameron", ""},
                        {"Alien Nation", "1988", "Graham Baker", "Alien Nation (1988)"}};
        for (const auto &e : elokuvat) {
            auto k = std::make_unique<TKortti>();
            k->nimi = QString::fromLatin1(e.nimi);
            k->alkup_nimi = QString::fromLatin1(e.alkup_nimi);
            k->vuosi = QString::fromLatin1(e.vuosi);
            k->ohjaaja = QString::fromLatin1(e.ohjaaja);
            k->maa = QStringLiteral("USA");
            k->luokitus = QStringLiteral("Action");
            k->kesto = QStringLiteral("137 min");
            kanta.add(std::move(k));
        }
        // The database file is the header line Hae Quillotheque with CRLF, followed by the
        // collection text, the same form teksti() builds in the update tests.
        writeHomeFile(QStringLiteral("dbase.qlt"), "Hae Quillotheque\r\n" + kokoelman_teksti(kanta));

        // The callback gets the program's card list. It gives card Alien the four details that
        // omat_tiedot_tallessa later expects to find unchanged in the saved file.
        kaynnista([](TOmaList &l) {
            TKortti &k = kortti(l, QStringLiteral("Alien"));
            k.alkup_nimi = QStringLiteral("Alien (1979)");
            k.paanayttelijat = QStringLiteral("Sigourney Weaver");
            k.varit = QStringLiteral("Colour");
            k.juoni = QStringLiteral("My plot");
        });
        // A fatal failure inside kaynnista only leaves the lambda, so it is checked here; gtest
        // then skips the test body.
        ASSERT_FALSE(HasFatalFailure());
        asetukset_form().enable_internal_db.set(true);
    }
    void TearDown() override
    {
        // Removing the file and clearing tietokanta keeps one test's database out of the next.
        QFile::remove(homeFile(QStringLiteral("dbase.qlt")));
        tietokanta.clear();
        ProgramTest::TearDown();
    }

    // The card's own details, read back from the saved file, that no
    // candidate may take away.
    static void omat_tiedot_tallessa(const TKortti &k)
    {
        EXPECT_EQ(k.alkup_nimi, QStringLiteral("Alien (1979)"));
        EXPECT_EQ(k.paanayttelijat, QStringLiteral("Sigourney Weaver"));
        EXPECT_EQ(k.varit, QStringLiteral("Colour"));
        // Only contains, because the first test types more text after the plot in the comment
        // field, which shows juoni.
        EXPECT_TRUE(k.juoni.contains(QStringLiteral("My plot"))) << k.juoni.toStdString();
    }

    // Gives the name field a new name and leaves it with Tab.
    void uusi_nimi(const QString &nimi)
    {
        // The focus change is processed before selectAll, so the typed text replaces the whole old
        // name rather than landing beside it.
        f->nimi_kentta->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        f->nimi_kentta->selectAll();
        QTest::keyClicks(f->nimi_kentta, nimi);
        QTest::keyClick(f->nimi_kentta, Qt::Key_Tab);
    }

    static void klikkaa(Tvalitse_oikea_form &v, int rivi)
    {
        // Item views take mouse events on their viewport. The click goes to the centre of the
        // row's visual rectangle there.
        QTest::mouseClick(v.lista->viewport(), Qt::LeftButton, {}, v.lista->visualItemRect(v.lista->item(rivi)).center());
    }
};

TEST_F(TietokantaKortilleTest, PassingThroughAStoredNameLooksNothingUp)
{
    // The program is expected to start with focus in the name field; Ctrl+J must move it to the
    // comment field without a lookup.
    ASSERT_EQ(QApplication::focusWidget(), f->nimi_kentta);
    // A choose window that came up would be counted below.
    QTest::keyClick(f->nimi_kentta, Qt::Key_J, Qt::ControlModifier);
    ASSERT_EQ(QApplication::focusWidget(), f->Kommentti_Kentta);
    QTest::keyClicks(f->Kommentti_Kentta, QStringLiteral(" Kubrick"));
    // qWaitFor returns false on timeout, so this waits the input pause plus a second and expects
    // no modal window to have been shown.
    EXPECT_FALSE(QTest::qWaitFor([] { return scripted().count(Shown::Modal) > 0; }, qlt::kInputPauseMs + 1000));

    // The same through Tab and back.
    f->nimi_kentta->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    // Leaving with Tab, name unchanged, must not look anything up either.
    QTest::keyClick(f->nimi_kentta, Qt::Key_Tab);
    EXPECT_FALSE(QTest::qWaitFor([] { return scripted().count(Shown::Modal) > 0; }, qlt::kInputPauseMs + 1000));

    tallenna();
    const auto l = luettu();
    // Two entries: the null card and Alien.
    ASSERT_EQ(l->count(), 2);
    const TKortti &k = l->at(1);
    EXPECT_EQ(k.nimi, QStringLiteral("Alien"));
    // Director and year still empty show that no candidate's details reached the card.
    EXPECT_TRUE(k.ohjaaja.isEmpty());
    EXPECT_TRUE(k.vuosi.isEmpty());
    omat_tiedot_tallessa(k);
    EXPECT_TRUE(k.juoni.contains(QStringLiteral("Kubrick")));
}

// The window must take each key as soon as it answers input. Enter is tried 400 ms later, and a
// single key must close it either way. K, Y and Enter accept; N, E and Esc refuse.
TEST_F(TietokantaKortilleTest, TheChoosersKeysAnswerTheMomentTheyArePressedOnceItCanHaveBeenSeen)
{
    // It comes up once the typing has paused; what is pressed after its
    // first moments is deliberate, however soon.
    const struct {
        Qt::Key nappain;
        const char *nimi;
        int viive_ms;
        bool hyvaksyy;
    } nappaimet[] = {
        {Qt::Key_K, "K", 0, true}, {Qt::Key_Y, "Y", 0, true}, {Qt::Key_Return, "Enter", 400, true},
        {Qt::Key_N, "N", 0, false}, {Qt::Key_E, "E", 0, false}, {Qt::Key_Escape, "Esc", 0, false},
    };
    for (const auto &n : nappaimet) {
        SCOPED_TRACE(n.nimi);
        // Resetting per round makes the modal count below start from zero again.
        scripted().reset();
        bool suljettu = false;
        scripted().answerModal([&](QDialog &d) {
            auto &v = static_cast<Tvalitse_oikea_form &>(d);
            // The key is pressed only once qlt::answersInput reports the dialog ready, plus the
            // row's delay. suljettu records that this one key press closed it.
            EXPECT_TRUE(QTest::qWaitFor([&d] { return qlt::answersInput(&d); }));
            QTest::qWait(n.viive_ms);
            QTest::keyClick(v.lista, n.nappain);
            suljettu = !v.isVisible();
            // The dialog's result is handed back as the outcome of its modal run.
            return v.result();
        });
        uusi_nimi(QStringLiteral("Alie"));
        ASSERT_TRUE(QTest::qWaitFor([] { return scripted().count(Shown::Modal) == 1; }));
        EXPECT_TRUE(suljettu);

        tallenna();
        const auto l = luettu();
        ASSERT_EQ(l->count(), 2);
        // Accepting gives the candidate's name and director; refusing keeps the typed Alie and an
        // empty director.
        EXPECT_EQ(l->at(1).nimi, QString::fromLatin1(n.hyvaksyy ? "Aliens" : "Alie"));
        EXPECT_EQ(l->at(1).ohjaaja, QString::fromLatin1(n.hyvaksyy ? "James Cameron" : ""));
        omat_tiedot_tallessa(l->at(1));
        // The candidate filled name, director, year, country, class and running time. These are
        // set back and the fields redrawn, so the next key starts from the same card.
        korttilista[1].nimi = QStringLiteral("Alien");
        korttilista[1].ohjaaja.clear();
        korttilista[1].vuosi.clear();
        korttilista[1].maa.clear();
        korttilista[1].luokitus.clear();
        korttilista[1].kesto.clear();
        f->updatefields();
    }
}

// An accepted candidate may fill the card's empty fields but must leave its own original title,
// cast, colour and plot in place. This is checked in the window while it is open and in the saved
// file.
TEST_F(TietokantaKortilleTest, AnAcceptedCandidateFillsButNeverEmptiesTheCard)
{
    // For a new name, after a pause; and in update mode from the Tools menu.
    for (const bool tyokalu : {false, true}) {
        SCOPED_TRACE(tyokalu ? "Tools" : "new name");
        scripted().reset();
        QStringList nakyi;
        scripted().answerModal([&](QDialog &d) {
            auto &v = static_cast<Tvalitse_oikea_form &>(d);
            EXPECT_TRUE(QTest::qWaitFor([&d] { return qlt::answersInput(&d); }));
            // Both paths select a row before accepting: two clicks ending on row 0, or Down, Down,
            // Up. The expectations below need that row to be Aliens.
            if (tyokalu) {
                klikkaa(v, 1);
                klikkaa(v, 0);
            } else {
                QTest::keyClick(v.lista, Qt::Key_Down);
                QTest::keyClick(v.lista, Qt::Key_Down);
                QTest::keyClick(v.lista, Qt::Key_Up);
            }
            // Read while the chooser is still open, so it shows what the main window displays for
            // the candidate before Accept is clicked.
            nakyi = {f->AlkupNimi_kentta->text(), f->paanayttelijat_kentta->text(), f->vari_kentta->currentText(),
                     f->Kommentti_Kentta->toPlainText(), f->Ohjaaja_Kentta->text(), f->Vuosi_Kentta->text()};
            QTest::mouseClick(v.hyvaksy_button, Qt::LeftButton);
            return v.result();
        });
        if (tyokalu) {
            // The command is found by object name and clicked at its place in the popped-up
            // Toiminnot menu.
            QAction *komento = f->findChild<QAction *>(QStringLiteral("taydenna_tietokanta_paremmin"));
            ASSERT_NE(komento, nullptr);
            f->Toiminnot->popup(f->mapToGlobal(QPoint(20, 20)));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(f->Toiminnot));
            QTest::mouseClick(f->Toiminnot, Qt::LeftButton, {}, f->Toiminnot->actionGeometry(komento).center());
        } else {
            uusi_nimi(QStringLiteral("Alie"));
        }
        ASSERT_TRUE(QTest::qWaitFor([] { return scripted().count(Shown::Modal) == 1; }));
        // The card's own values stand beside the candidate's director and year: only the empty
        // fields were filled.
        EXPECT_EQ(nakyi, (QStringList{"Alien (1979)", "Sigourney Weaver", "Colour", "My plot", "James Cameron", "1986"}))
            << "the window shows the card with the candidate's details";

        tallenna();
        const auto l = luettu();
        ASSERT_EQ(l->count(), 2);
        const TKortti &k = l->at(1);
        EXPECT_EQ(k.nimi, QStringLiteral("Aliens")) << "the chosen movie's name";
        EXPECT_EQ(k.ohjaaja, QStringLiteral("James Cameron"));
        EXPECT_EQ(k.vuosi, QStringLiteral("1986"));
        EXPECT_EQ(k.maa, QStringLiteral("USA"));
        omat_tiedot_tallessa(k);

        // The next round starts from the card as it was.
        TKortti &nyt = korttilista[1];
        nyt.nimi = QStringLiteral("Alien");
        nyt.ohjaaja.clear();
        nyt.vuosi.clear();
        nyt.maa.clear();
        nyt.luokitus.clear();
        nyt.kesto.clear();
        f->updatefields();
    }
}

} // namespace
