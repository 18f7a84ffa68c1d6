// Windows that the program opens by itself after a field was left (the
// database chooser, the tape-length question, the format warning) wait until
// the user's keys and clicks pause: what the user typed or clicked meanwhile
// reaches the main window, never them. The whole program on a collection
// file, real keys and clicks, the saved file read back.
#include "tests/main/program_fixture.h"

#include "core/tiedostonkasittely.h"
#include "internet/valitse_oikea_form_code.h"
#include "platform/posted_windows.h"
#include "tapes/syota_kas_pit_code.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace qlt::test;

namespace {

// The user's keystrokes at a steady pace, each to whatever has the keyboard
// at that moment: the field typed into, or a window that came up meanwhile.
class Kirjoittaja {
public:
    struct Nappain {
        Qt::Key key;
        char merkki; // 0 for a key without text
    };
    explicit Kirjoittaja(std::vector<Nappain> nappaimet)
        : m_nappaimet(std::move(nappaimet))
    {
    }

    // Types on from where the typing stands, and from wherever it is called:
    // a window that opened in between gets the rest.
    void jatka()
    {
        while (m_seuraava < m_nappaimet.size()) {
            const Nappain n = m_nappaimet[m_seuraava++];
            QWidget *w = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
            if (!w)
                continue;
            if (n.merkki)
                QTest::keyClick(w, n.merkki);
            else
                QTest::keyClick(w, n.key);
            m_viimeinen.start();
            QTest::qWait(kValiMs);
        }
    }
    bool valmis() const { return m_seuraava >= m_nappaimet.size(); }
    qint64 viimeisesta() const { return m_viimeinen.elapsed(); }

    static std::vector<Nappain> tekstina(const char *teksti)
    {
        std::vector<Nappain> out;
        for (const char *c = teksti; *c; ++c)
            out.push_back({Qt::Key_unknown, *c});
        return out;
    }

private:
    static constexpr int kValiMs = 90; // a brisk typist
    std::vector<Nappain> m_nappaimet;
    size_t m_seuraava = 0;
    QElapsedTimer m_viimeinen;
};

class PostedWindowsTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        TOmaList kanta;
        kanta.add(luo_nollakortti());
        auto c = std::make_unique<TKortti>();
        c->nimi = QStringLiteral("Aliens");
        c->alkup_nimi = QStringLiteral("Aliens (1986)");
        c->paanayttelijat = QStringLiteral("Michael Biehn");
        c->varit = QStringLiteral("Mustavalko");
        c->juoni = QStringLiteral("This time it's war.");
        c->formaatti = QStringLiteral("DVD");
        c->aani = QStringLiteral("Dolby");
        c->ohjaaja = QStringLiteral("James Cameron");
        c->vuosi = QStringLiteral("1986");
        c->maa = QStringLiteral("USA");
        c->luokitus = QStringLiteral("Action");
        c->kesto = QStringLiteral("137 min");
        kanta.add(std::move(c));
        writeHomeFile(QStringLiteral("dbase.qlt"), "Hae Quillotheque\r\n" + kokoelman_teksti(kanta));

        kaynnista([](TOmaList &l) {
            TKortti &k = kortti(l, QStringLiteral("Alien"));
            k.alkup_nimi = QStringLiteral("Alien (1979)");
            k.paanayttelijat = QStringLiteral("Sigourney Weaver");
            k.varit = QStringLiteral("Colour");
            k.juoni = QStringLiteral("My plot");
            k.formaatti = QStringLiteral("VHS");
            k.aani = QStringLiteral("Mono");
            k.ohjaaja = QStringLiteral("Ridley Scott");
        });
        ASSERT_FALSE(HasFatalFailure());
        auto &a = asetukset_form();
        a.enable_internal_db.set(true);
        a.kysy_pituus.set(true);
        a.ala_kysy_jos.set(false);
    }
    void TearDown() override
    {
        auto &a = asetukset_form();
        a.kysy_pituus.set(true);
        a.ala_kysy_jos.set(true);
        QFile::remove(homeFile(QStringLiteral("dbase.qlt")));
        tietokanta.clear();
        ProgramTest::TearDown();
    }

    // The card's own details, read back, that no candidate took. The year is
    // empty on the card, so even a candidate that only fills gaps shows.
    static void omat_tiedot(const TKortti &k)
    {
        EXPECT_EQ(k.alkup_nimi, QStringLiteral("Alien (1979)"));
        EXPECT_EQ(k.paanayttelijat, QStringLiteral("Sigourney Weaver"));
        EXPECT_EQ(k.varit, QStringLiteral("Colour"));
        EXPECT_EQ(k.juoni, QStringLiteral("My plot"));
        EXPECT_EQ(k.formaatti, QStringLiteral("VHS"));
        EXPECT_EQ(k.aani, QStringLiteral("Mono"));
        EXPECT_EQ(k.ohjaaja, QStringLiteral("Ridley Scott"));
        EXPECT_TRUE(k.vuosi.isEmpty()) << k.vuosi.toStdString();
    }

    // A window that comes up has the keyboard, as a modal window has.
    static bool aktiivinen(QDialog &d)
    {
        d.activateWindow();
        return QTest::qWaitFor([&d] { return QGuiApplication::focusWindow() == d.windowHandle(); });
    }

    // "Alien" becomes "Aliens", which the database knows better.
    void nimeen_s()
    {
        f->nimi_kentta->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        QTest::keyClick(f->nimi_kentta, Qt::Key_End);
        QTest::keyClick(f->nimi_kentta, 's');
    }

};

// End, "s", and a double click into the Director field: the first click
// leaves the name field, the second must never answer the chooser.
TEST_F(PostedWindowsTest, ADoubleClickIntoAnotherFieldNeverAnswersTheChooser)
{
    bool toinen_klikattu = false;
    qint64 hiljaa = -1;
    scripted().answerModal([&](QDialog &d) {
        auto &v = static_cast<Tvalitse_oikea_form &>(d);
        if (!toinen_klikattu) {
            // Up between the clicks: the second one lands on its accept button.
            toinen_klikattu = true;
            QTest::mouseClick(v.hyvaksy_button, Qt::LeftButton);
            return v.result();
        }
        hiljaa = qlt::msSinceUserInput();
        // Seen at last, it is declined on purpose.
        QTest::mouseClick(v.peruuta_button, Qt::LeftButton);
        EXPECT_FALSE(v.isVisible());
        return v.result();
    });
    nimeen_s();
    const QPoint kohta = f->Ohjaaja_Kentta->rect().center();
    QTest::mousePress(f->Ohjaaja_Kentta, Qt::LeftButton, {}, kohta);
    QTest::mouseRelease(f->Ohjaaja_Kentta, Qt::LeftButton, {}, kohta);
    QTest::qWait(150);
    if (!toinen_klikattu) {
        toinen_klikattu = true;
        QTest::mousePress(f->Ohjaaja_Kentta, Qt::LeftButton, {}, kohta);
        QTest::mouseRelease(f->Ohjaaja_Kentta, Qt::LeftButton, {}, kohta);
    }
    ASSERT_TRUE(QTest::qWaitFor([] { return scripted().count(Shown::Modal) == 1; }));
    EXPECT_GE(hiljaa, qlt::kInputPauseMs) << "it came up once the clicking had paused";

    tallenna();
    const auto l = luettu();
    ASSERT_EQ(l->count(), 2);
    const TKortti *k = &l->at(1);
    EXPECT_EQ(k->nimi, QStringLiteral("Aliens"));
    omat_tiedot(*k);
}

// Tab out of a changed name and type on: the text goes into the original
// title while the chooser waits, and is saved.
TEST_F(PostedWindowsTest, TypingOnAfterANewNameLandsInTheNextFieldAndIsKept)
{
    Kirjoittaja kirjoitus(Kirjoittaja::tekstina("abcdefgh"));
    QString kentassa, kortilla;
    qint64 hiljaa = -1;
    scripted().answerModal([&](QDialog &d) {
        auto &v = static_cast<Tvalitse_oikea_form &>(d);
        EXPECT_TRUE(aktiivinen(d));
        kirjoitus.jatka(); // the user, not yet aware of it, types on
        hiljaa = kirjoitus.viimeisesta();
        kentassa = f->AlkupNimi_kentta->text();
        kortilla = korttilista[1].alkup_nimi;
        QTest::keyClick(v.lista, Qt::Key_N);
        EXPECT_FALSE(v.isVisible()) << "a key pressed after it showed answers at once";
        return v.result();
    });
    nimeen_s();
    QTest::keyClick(f->nimi_kentta, Qt::Key_Tab);
    kirjoitus.jatka();
    ASSERT_TRUE(QTest::qWaitFor([] { return scripted().count(Shown::Modal) == 1; }));
    EXPECT_GE(hiljaa, qlt::kInputPauseMs);
    EXPECT_EQ(kortilla, QStringLiteral("abcdefgh")) << "stored before the chooser came up";
    EXPECT_EQ(kentassa, QStringLiteral("abcdefgh")) << "a candidate fills only what the card leaves empty";

    tallenna();
    const auto l = luettu();
    ASSERT_EQ(l->count(), 2);
    const TKortti *k = &l->at(1);
    EXPECT_EQ(k->nimi, QStringLiteral("Aliens"));
    EXPECT_EQ(k->alkup_nimi, QStringLiteral("abcdefgh"));
    EXPECT_EQ(k->ohjaaja, QStringLiteral("Ridley Scott")) << "declined";
}

// A key or mouse button held down is input going on: the chooser waits for
// its release and the pause after it.
TEST_F(PostedWindowsTest, NothingComesUpWhileAKeyOrButtonIsHeld)
{
    // A held key repeats, as the keyboard does, with releases and presses
    // marked as repeats.
    const auto toista = [](QWidget *w) {
        for (int i = 0; i < 30; ++i) {
            for (const QEvent::Type tyyppi : {QEvent::KeyRelease, QEvent::KeyPress}) {
                QKeyEvent e(tyyppi, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), true);
                QApplication::sendEvent(w, &e);
            }
            QTest::qWait(40);
        }
    };
    const struct {
        const char *mita;
        std::function<void(TMain_form *)> paina, paasta;
    } tapaukset[] = {
        {"key", [&](TMain_form *m) { QTest::keyPress(m->AlkupNimi_kentta, Qt::Key_A); toista(m->AlkupNimi_kentta); },
         [](TMain_form *m) { QTest::keyRelease(m->AlkupNimi_kentta, Qt::Key_A); }},
        {"button", [](TMain_form *m) { QTest::mousePress(m->AlkupNimi_kentta, Qt::LeftButton); QTest::qWait(1200); },
         [](TMain_form *m) { QTest::mouseRelease(m->AlkupNimi_kentta, Qt::LeftButton); }},
    };
    for (const auto &t : tapaukset) {
        SCOPED_TRACE(t.mita);
        scripted().reset();
        f->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        QElapsedTimer paastetty;
        qint64 paaston_jalkeen = -1;
        scripted().answerModal([&](QDialog &d) {
            paaston_jalkeen = paastetty.isValid() ? paastetty.elapsed() : -1;
            return sulje(d);
        });
        nimeen_s();
        QTest::keyClick(f->nimi_kentta, Qt::Key_Tab);
        t.paina(f);
        EXPECT_EQ(scripted().count(Shown::Modal), 0) << "still held";
        paastetty.start();
        t.paasta(f);
        ASSERT_TRUE(QTest::qWaitFor([] { return scripted().count(Shown::Modal) == 1; }));
        EXPECT_GE(paaston_jalkeen, qlt::kInputPauseMs);
        korttilista[1].nimi = QStringLiteral("Alien");
        f->updatefields();
    }
}

// Ctrl+R, tape "77", Tab, "2", Enter: position 2 is typed and stored while
// the tape-length question waits; the question then takes deliberate keys.
TEST_F(PostedWindowsTest, TheTapeLengthQuestionWaitsForTheTypingToPause)
{
    Kirjoittaja kirjoitus({{Qt::Key_7, '7'}, {Qt::Key_7, '7'}, {Qt::Key_Tab, 0}, {Qt::Key_2, '2'}, {Qt::Key_Return, 0}});
    qint64 hiljaa = -1;
    QString sijainti_kortilla;
    QString ehdotus;
    scripted().answerModal([&](QDialog &d) {
        auto &kysymys = dynamic_cast<Tsyota_kas &>(d);
        EXPECT_TRUE(aktiivinen(d));
        kirjoitus.jatka();
        hiljaa = kirjoitus.viimeisesta();
        sijainti_kortilla = korttilista[1].sijainti;
        ehdotus = kysymys.pituus->currentText();
        QWidget *w = QApplication::focusWidget();
        EXPECT_TRUE(w == kysymys.pituus || w == kysymys.pituus->lineEdit());
        if (w) {
            QTest::keyClick(w, '9');
            QTest::keyClick(w, Qt::Key_Return);
        }
        EXPECT_FALSE(kysymys.isVisible()) << "deliberate keys answer at once";
        return kysymys.result();
    });
    f->nimi_kentta->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    // Ctrl+R goes to the tape field; the rest is typed as it comes.
    QTest::keyClick(f->nimi_kentta, Qt::Key_R, Qt::ControlModifier);
    ASSERT_EQ(QApplication::focusWidget(), f->kasetilla_kentta);
    kirjoitus.jatka();
    ASSERT_TRUE(QTest::qWaitFor([] { return scripted().count(Shown::Modal) == 1; }));
    EXPECT_GE(hiljaa, qlt::kInputPauseMs);
    EXPECT_EQ(sijainti_kortilla, QStringLiteral("2"));
    EXPECT_EQ(ehdotus, QStringLiteral("180")) << "the question got none of the typing";

    tallenna();
    const auto l = luettu();
    ASSERT_EQ(l->count(), 2);
    const TKortti *k = &l->at(1);
    EXPECT_EQ(k->kasetilla, QStringLiteral("77"));
    EXPECT_EQ(k->sijainti, QStringLiteral("2"));
    EXPECT_EQ(k->nauhan_pituus, QStringLiteral("90"));
}

} // namespace
