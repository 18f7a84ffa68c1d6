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
    // Types the rest once the user has stopped for tauko_ms since the last key.
    void jatka_tauon_jalkeen(int tauko_ms)
    {
        if (m_viimeinen.isValid() && m_viimeinen.elapsed() < tauko_ms)
            QTest::qWait(int(tauko_ms - m_viimeinen.elapsed()));
        jatka();
    }
    void tauko_alkaa() { m_viimeinen.start(); }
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

        aloita();
    }
    // Alien on tape 1 (180 min), Vertigo on tape 3 (240 min).
    static void kaksi_nauhaa(TOmaList &l)
    {
        l[1].kasetilla = QStringLiteral("1");
        l[1].nauhan_pituus = QStringLiteral("180");
        TKortti &v = kortti(l, QStringLiteral("Vertigo"));
        v.kasetilla = QStringLiteral("3");
        v.nauhan_pituus = QStringLiteral("240");
    }

    // The program started afresh on the collection of one card.
    void aloita(const std::function<void(TOmaList &)> &lisaa = {})
    {
        kaynnista([&lisaa](TOmaList &l) {
            TKortti &k = kortti(l, QStringLiteral("Alien"));
            k.alkup_nimi = QStringLiteral("Alien (1979)");
            k.paanayttelijat = QStringLiteral("Sigourney Weaver");
            k.varit = QStringLiteral("Colour");
            k.juoni = QStringLiteral("My plot");
            k.formaatti = QStringLiteral("VHS");
            k.aani = QStringLiteral("Mono");
            k.ohjaaja = QStringLiteral("Ridley Scott");
            if (lisaa)
                lisaa(l);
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
        EXPECT_TRUE(QTest::qWaitFor([&d] { return qlt::answersInput(&d); }));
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
        EXPECT_TRUE(QTest::qWaitFor([&d] { return qlt::answersInput(&d); })) << "seen at last";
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
            EXPECT_TRUE(QTest::qWaitFor([&d] { return qlt::answersInput(&d); }));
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
        EXPECT_TRUE(QTest::qWaitFor([&d] { return qlt::answersInput(&d); }));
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

// A window stays until something closes it, as a modal window does.
static void auki_kunnes_suljettu(QDialog &d)
{
    EXPECT_TRUE(QTest::qWaitFor([&d] { return !d.isVisible(); }, 15000));
}

// The user stops for a moment and types on. The window that opened in the
// pause takes none of it: the keys land in the field, the window comes back
// once the typing pauses, and only then do deliberate keys answer it.
TEST_F(PostedWindowsTest, TypingOnAfterAMomentsPauseNeverAnswersTheWindowThatOpenedInIt)
{
    struct Tapaus {
        const char *mita;
        std::function<void()> alku;                // the keys before the pause
        std::vector<Kirjoittaja::Nappain> jatko;   // the keys after it
        std::function<void(QDialog &)> vastaa;     // the deliberate answer
        std::function<void(const TKortti &)> tarkista;
    };
    const auto tekstina = Kirjoittaja::tekstina;
    const auto yhdessa = [](std::vector<Kirjoittaja::Nappain> a, std::vector<Kirjoittaja::Nappain> b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const auto uusi_kortti_nimella = [this](const char *nimi) {
        f->nimi_kentta->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        QTest::keyClick(f->nimi_kentta, Qt::Key_F6);
        ASSERT_EQ(QApplication::focusWidget(), f->nimi_kentta);
        QTest::keyClicks(f->nimi_kentta, QString::fromLatin1(nimi));
        QTest::keyClick(f->nimi_kentta, Qt::Key_Tab);
    };
    const Tapaus tapaukset[] = {
        {"the tape length, \"2\" and Enter",
         [this] {
             f->nimi_kentta->setFocus(Qt::OtherFocusReason);
             QApplication::processEvents();
             QTest::keyClick(f->nimi_kentta, Qt::Key_R, Qt::ControlModifier);
             QTest::keyClicks(f->kasetilla_kentta, QStringLiteral("79"));
             QTest::keyClick(f->kasetilla_kentta, Qt::Key_Tab);
         },
         yhdessa(tekstina("2"), {{Qt::Key_Return, 0}}),
         [](QDialog &d) {
             auto &kysymys = dynamic_cast<Tsyota_kas &>(d);
             EXPECT_EQ(kysymys.pituus->currentText(), QStringLiteral("180")) << "it got none of the typing";
             QTest::keyClick(QApplication::focusWidget(), '9');
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
         },
         [](const TKortti &k) {
             EXPECT_EQ(k.nimi, QStringLiteral("Alien"));
             EXPECT_EQ(k.kasetilla, QStringLiteral("79"));
             EXPECT_EQ(k.sijainti, QStringLiteral("2"));
             EXPECT_EQ(k.nauhan_pituus, QStringLiteral("90"));
         }},
        {"the chooser, \"abcdefgh\"", [&] { uusi_kortti_nimella("Alien"); }, tekstina("abcdefgh"),
         [](QDialog &d) { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &d, Qt::Key_K); },
         [](const TKortti &k) {
             EXPECT_EQ(k.nimi, QStringLiteral("Aliens")) << "accepted";
             EXPECT_EQ(k.alkup_nimi, QStringLiteral("abcdefgh"));
             EXPECT_EQ(k.ohjaaja, QStringLiteral("James Cameron"));
         }},
        {"the chooser, \"Kane\"", [&] { uusi_kortti_nimella("Alien 3"); }, tekstina("Kane"),
         [](QDialog &d) { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &d, Qt::Key_N); },
         [](const TKortti &k) {
             EXPECT_EQ(k.nimi, QStringLiteral("Alien 3")) << "declined";
             EXPECT_EQ(k.alkup_nimi, QStringLiteral("Kane"));
             EXPECT_TRUE(k.ohjaaja.isEmpty()) << k.ohjaaja.toStdString();
         }},
    };
    for (const int tauko : {750, 1000, 1500}) {
        for (const Tapaus &t : tapaukset) {
            SCOPED_TRACE(std::string(t.mita) + " after " + std::to_string(tauko) + " ms");
            aloita();
            ASSERT_FALSE(HasFatalFailure());
            Kirjoittaja kirjoitus(t.jatko);
            bool kesken = false, vastaus_heti = false;
            scripted().answerModal([&](QDialog &d) {
                // Shown in the pause; the user, not yet aware of it, types on.
                kirjoitus.jatka_tauon_jalkeen(tauko);
                kesken = d.isVisible();
                auki_kunnes_suljettu(d);
                return d.result();
            });
            scripted().answerModal([&](QDialog &d) {
                // Back at the next pause, and looked at for a moment.
                EXPECT_TRUE(aktiivinen(d));
                EXPECT_FALSE(qlt::answersInput(&d));
                EXPECT_TRUE(QTest::qWaitFor([&d] { return qlt::answersInput(&d); }));
                t.vastaa(d);
                vastaus_heti = !d.isVisible();
                auki_kunnes_suljettu(d);
                return d.result();
            });
            t.alku();
            kirjoitus.tauko_alkaa();
            ASSERT_TRUE(QTest::qWaitFor([] { return scripted().count(Shown::Modal) == 2 && qlt::postedWindowsWaiting() == 0; },
                                        20000));
            EXPECT_TRUE(kirjoitus.valmis());
            EXPECT_FALSE(kesken) << "the first key took it back";
            EXPECT_TRUE(vastaus_heti) << "a key past its first moments answers at once";

            tallenna();
            const auto l = luettu();
            const TKortti *k = nullptr;
            for (qsizetype i = 1; i < l->count(); ++i)
                if (l->at(i).nimi != QStringLiteral("Alien") || l->count() == 2)
                    k = &l->at(i);
            ASSERT_NE(k, nullptr);
            t.tarkista(*k);
            scripted().reset();
        }
    }
}

// Waits out the window's first moments and presses the key there.
static void vastaa_harkiten(QDialog &d, Qt::Key key)
{
    EXPECT_TRUE(QTest::qWaitFor([&d] { return qlt::answersInput(&d); }));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &d, key);
    auki_kunnes_suljettu(d);
}

// The name is changed and left, and the tape ID typed before the chooser
// comes: the card goes on tape 3 with tape 3's length, and nothing warns.
TEST_F(PostedWindowsTest, ATapeIdTypedWhileTheChooserWaitsTakesThatTapesLength)
{
    aloita(kaksi_nauhaa);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(korttilista[nykyinen_kortti].nimi, QStringLiteral("Alien"));
    scripted().answerModal([](QDialog &d) {
        vastaa_harkiten(d, Qt::Key_Escape);
        return d.result();
    });
    f->Ohjaaja_Kentta->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    QTest::keyClick(f->Ohjaaja_Kentta, Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(QApplication::focusWidget(), f->nimi_kentta);
    QTest::keyClick(f->nimi_kentta, Qt::Key_End);
    QTest::keyClick(f->nimi_kentta, 's');
    QTest::keyClick(f->nimi_kentta, Qt::Key_Tab);
    QTest::qWait(200);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::ControlModifier);
    ASSERT_EQ(QApplication::focusWidget(), f->kasetilla_kentta);
    QTest::keyClick(f->kasetilla_kentta, Qt::Key_End);
    QTest::keyClick(f->kasetilla_kentta, Qt::Key_Backspace);
    QTest::keyClick(f->kasetilla_kentta, '3');
    ASSERT_TRUE(QTest::qWaitFor([] { return scripted().count(Shown::Modal) == 1 && qlt::postedWindowsWaiting() == 0; }));
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    tallenna();
    ASSERT_TRUE(QTest::qWaitFor([] { return qlt::postedWindowsWaiting() == 0; }));
    EXPECT_EQ(scripted().count(Shown::Plain), 0) << "no tape of different lengths";

    const auto l = luettu();
    const TKortti *k = nimella(*l, QStringLiteral("Aliens"));
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->kasetilla, QStringLiteral("3"));
    EXPECT_EQ(k->nauhan_pituus, QStringLiteral("240"));
    EXPECT_EQ(scripted().count(Shown::Modal), 1) << "tape 3 has its length: nothing to ask";
}

// A question whose moment passed with the card waits for the card: tape 55
// left with Alt+Right at once is asked about when its card is back.
TEST_F(PostedWindowsTest, AQuestionDroppedByACardChangeIsAskedWhenTheCardIsBack)
{
    aloita(kaksi_nauhaa);
    ASSERT_FALSE(HasFatalFailure());
    scripted().answerModal([](QDialog &d) {
        EXPECT_EQ(korttilista[nykyinen_kortti].nimi, QStringLiteral("Alien"));
        EXPECT_TRUE(QTest::qWaitFor([&d] { return qlt::answersInput(&d); }));
        QTest::keyClick(QApplication::focusWidget(), '9');
        vastaa_harkiten(d, Qt::Key_Return);
        return d.result();
    });
    f->nimi_kentta->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    QTest::keyClick(f->nimi_kentta, Qt::Key_R, Qt::ControlModifier);
    QTest::keyClick(f->kasetilla_kentta, Qt::Key_End);
    QTest::keyClick(f->kasetilla_kentta, Qt::Key_Backspace);
    QTest::keyClicks(f->kasetilla_kentta, QStringLiteral("55"));
    QTest::keyClick(f->kasetilla_kentta, Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::AltModifier);
    ASSERT_EQ(korttilista[nykyinen_kortti].nimi, QStringLiteral("Vertigo"));
    ASSERT_TRUE(QTest::qWaitFor([] { return qlt::postedWindowsWaiting() == 0; }));
    QTest::qWait(qlt::kInputPauseMs);
    EXPECT_EQ(scripted().count(Shown::Modal), 0) << "not over another card";

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return scripted().count(Shown::Modal) == 1 && qlt::postedWindowsWaiting() == 0; }));
    QTest::qWait(qlt::kInputPauseMs);
    EXPECT_EQ(scripted().count(Shown::Modal), 1) << "asked once";
    tallenna();
    const auto l = luettu();
    const TKortti *k = nimella(*l, QStringLiteral("Alien"));
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->kasetilla, QStringLiteral("55"));
    EXPECT_EQ(k->nauhan_pituus, QStringLiteral("90"));
}

// Ctrl+S right after a new name was left: the look-up still comes, for the
// card that was saved.
TEST_F(PostedWindowsTest, SavingBeforeTheChooserComesKeepsItsLookUp)
{
    scripted().answerModal([](QDialog &d) {
        vastaa_harkiten(d, Qt::Key_K);
        return d.result();
    });
    nimeen_s();
    QTest::keyClick(f->nimi_kentta, Qt::Key_Tab);
    tallenna();
    ASSERT_TRUE(QTest::qWaitFor([] { return scripted().count(Shown::Modal) == 1 && qlt::postedWindowsWaiting() == 0; }));
    tallenna();
    const auto l = luettu();
    const TKortti *k = nimella(*l, QStringLiteral("Aliens"));
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->vuosi, QStringLiteral("1986")) << "accepted";
    EXPECT_EQ(k->ohjaaja, QStringLiteral("Ridley Scott")) << "the card's own kept";
}

// F6 with the keyboard in the tape field: the new card comes under the
// field, which the user has not entered on it.
TEST_F(PostedWindowsTest, F6FromTheTapeFieldGivesTheNewCardNoTapeAndAsksNothing)
{
    aloita(kaksi_nauhaa);
    ASSERT_FALSE(HasFatalFailure());
    f->nimi_kentta->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    QTest::keyClick(f->nimi_kentta, Qt::Key_R, Qt::ControlModifier);
    ASSERT_EQ(QApplication::focusWidget(), f->kasetilla_kentta);
    QTest::keyClick(f->kasetilla_kentta, Qt::Key_F6);
    EXPECT_TRUE(f->kasetilla_kentta->text().isEmpty()) << f->kasetilla_kentta->text().toStdString();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Rope"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([] { return qlt::postedWindowsWaiting() == 0; }));
    QTest::qWait(qlt::kInputPauseMs);
    EXPECT_EQ(scripted().count(Shown::Modal), 0);

    // Entered and left with Enter, the field numbers the tape and asks once.
    scripted().answerModal([](QDialog &d) {
        vastaa_harkiten(d, Qt::Key_Escape);
        return d.result();
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::ControlModifier);
    QTest::keyClick(f->kasetilla_kentta, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([] { return scripted().count(Shown::Modal) == 1 && qlt::postedWindowsWaiting() == 0; }));
    QTest::qWait(qlt::kInputPauseMs + qlt::kUnseenMs);
    EXPECT_EQ(scripted().count(Shown::Modal), 1) << "asked once";

    tallenna();
    const auto l = luettu();
    const TKortti *k = nimella(*l, QStringLiteral("Rope"));
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->kasetilla, QStringLiteral("4"));
    EXPECT_TRUE(k->nauhan_pituus.isEmpty());
    const TKortti *alien = nimella(*l, QStringLiteral("Alien"));
    ASSERT_NE(alien, nullptr);
    EXPECT_EQ(alien->kasetilla, QStringLiteral("1"));
}

} // namespace
