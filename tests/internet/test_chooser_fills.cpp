// A candidate from the shared movie database fills what a card leaves empty
// and never takes what the card holds, typed or stored; Cancel and undo give
// back the card as it was before the choose window. The whole program on a
// collection file, real keys and clicks, and the saved file read back.
#include "tests/main/program_fixture.h"

#include "core/tiedostonkasittely.h"
#include "internet/valitse_oikea_form_code.h"
#include "platform/posted_windows.h"
#include "main/VelaButton.h"

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace qlt::test;

namespace {

// What a card shows or holds of the fields a candidate can fill.
struct Tiedot {
    QString nimi, alkup_nimi, paanayttelijat, varit, juoni, vuosi, ohjaaja, maa;
};

class ChooserFillsTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // Both candidates carry every field; the second also an original
        // title that the first one lacks.
        TOmaList kanta;
        kanta.add(luo_nollakortti());
        const struct {
            const char *nimi, *alkup_nimi, *vuosi, *ohjaaja, *paanayttelijat;
        } elokuvat[] = {{"Alien", "", "1979", "Ridley Scott", "Tom Skerritt, Sigourney Weaver, John Hurt"},
                        {"Alien Nation", "Alien Nation (1988)", "1988", "Graham Baker", "James Caan, Mandy Patinkin"}};
        for (const auto &e : elokuvat) {
            auto k = std::make_unique<TKortti>();
            k->nimi = QString::fromLatin1(e.nimi);
            k->alkup_nimi = QString::fromLatin1(e.alkup_nimi);
            k->vuosi = QString::fromLatin1(e.vuosi);
            k->ohjaaja = QString::fromLatin1(e.ohjaaja);
            k->paanayttelijat = QString::fromLatin1(e.paanayttelijat);
            k->maa = QStringLiteral("USA");
            k->luokitus = QStringLiteral("Sci-Fi");
            k->kesto = QStringLiteral("117 min");
            k->varit = QStringLiteral("Black and white");
            k->juoni = QStringLiteral("The database's plot of ") + k->nimi;
            kanta.add(std::move(k));
        }
        writeHomeFile(QStringLiteral("dbase.qlt"), "Hae Quillotheque\r\n" + kokoelman_teksti(kanta));
    }
    void TearDown() override
    {
        QFile::remove(homeFile(QStringLiteral("dbase.qlt")));
        tietokanta.clear();
        ProgramTest::TearDown();
    }

    // Starts the program on a collection of one card.
    void kaynnista_kortilla(const std::function<void(TKortti &)> &tiedot)
    {
        scripted().reset();
        kaynnista([&](TOmaList &l) { tiedot(l.add(std::make_unique<TKortti>())); });
        ASSERT_FALSE(HasFatalFailure());
        asetukset_form().enable_internal_db.set(true);
    }

    Tiedot naytetyt() const
    {
        return {f->nimi_kentta->text(), f->AlkupNimi_kentta->text(), f->paanayttelijat_kentta->text(),
                f->vari_kentta->currentText(), f->Kommentti_Kentta->toPlainText(), f->Vuosi_Kentta->text(),
                f->Ohjaaja_Kentta->text(), f->maa_kentta->currentText()};
    }
    static Tiedot tallessa(const TKortti &k)
    {
        return {k.nimi, k.alkup_nimi, k.paanayttelijat, k.varit, k.juoni, k.vuosi, k.ohjaaja, k.maa};
    }

    // Ctrl + the field's letter, then the text.
    void kirjoita(Qt::Key kentta, const QString &teksti)
    {
        QTest::keyClick(QApplication::focusWidget(), kentta, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), teksti);
    }
    void nappain(Qt::Key key, Qt::KeyboardModifiers mods = {})
    {
        QWidget *w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        QTest::keyClick(w, key, mods);
    }

    static void klikkaa(Tvalitse_oikea_form &v, int rivi)
    {
        QTest::mouseClick(v.lista->viewport(), Qt::LeftButton, {}, v.lista->visualItemRect(v.lista->item(rivi)).center());
    }
    static int rivi(const Tvalitse_oikea_form &v, const QString &teksti)
    {
        for (int i = 0; i < v.lista->count(); ++i)
            if (v.lista->item(i)->text() == teksti)
                return i;
        return -1;
    }

    // The card of that name in the saved file.
    std::unique_ptr<TKortti> tallenna_ja_lue(const QString &nimi)
    {
        tallenna();
        const auto l = luettu();
        const TKortti *k = nimella(*l, nimi);
        if (!k)
            return nullptr;
        auto kopio = std::make_unique<TKortti>();
        kopio->Assign(*k);
        return kopio;
    }
};

void PrintTo(const Tiedot &t, std::ostream *os)
{
    for (const QString &s : {t.nimi, t.alkup_nimi, t.paanayttelijat, t.varit, t.juoni, t.vuosi, t.ohjaaja, t.maa})
        *os << '"' << s.toStdString() << "\" ";
}
bool operator==(const Tiedot &a, const Tiedot &b)
{
    return std::tie(a.nimi, a.alkup_nimi, a.paanayttelijat, a.varit, a.juoni, a.vuosi, a.ohjaaja, a.maa)
        == std::tie(b.nimi, b.alkup_nimi, b.paanayttelijat, b.varit, b.juoni, b.vuosi, b.ohjaaja, b.maa);
}

// A new card: the cast and plot typed before the name stay, the candidate
// fills the rest; moving from one candidate to another leaves nothing of the
// first; Cancel gives back the typed card, and after Accept so does Ctrl+Z.
TEST_F(ChooserFillsTest, ANewCardKeepsWhatWasTypedBeforeTheName)
{
    for (const bool hyvaksy : {true, false}) {
        SCOPED_TRACE(hyvaksy ? "Accept" : "Cancel");
        // Sorted before the new card, so that saving moves no card.
        kaynnista_kortilla([](TKortti &k) { k.nimi = QStringLiteral("Aardvark"); });
        ASSERT_FALSE(HasFatalFailure());

        QTest::mouseClick(f->new_button, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([] { return korttilista.count() == 3; }));
        // The new card's own colour is held like a typed one.
        const QString vari = f->vari_kentta->currentText();
        ASSERT_FALSE(vari.isEmpty());
        const Tiedot kirjoitettu{"Alien", "", "My Typed Cast", vari, "My typed plot", "", "", ""};
        const Tiedot taytetty{"Alien", "", "My Typed Cast", vari, "My typed plot", "1979", "Ridley Scott", "USA"};
        Tiedot toisella, ensimmaisella;
        scripted().answerModal([&](QDialog &d) {
            auto &v = static_cast<Tvalitse_oikea_form &>(d);
            EXPECT_TRUE(QTest::qWaitFor([&d] { return qlt::answersInput(&d); }));
            // Click by click: the second candidate, then the first.
            klikkaa(v, rivi(v, QStringLiteral("Alien Nation")));
            toisella = naytetyt();
            klikkaa(v, rivi(v, QStringLiteral("Alien")));
            ensimmaisella = naytetyt();
            QTest::mouseClick(hyvaksy ? v.hyvaksy_button : v.peruuta_button, Qt::LeftButton);
            return v.result();
        });
        kirjoita(Qt::Key_P, QStringLiteral("My Typed Cast"));
        kirjoita(Qt::Key_J, QStringLiteral("My typed plot"));
        kirjoita(Qt::Key_N, QStringLiteral("Alien"));
        nappain(Qt::Key_Tab);
        ASSERT_TRUE(QTest::qWaitFor([] { return scripted().count(Shown::Modal) == 1; }));

        EXPECT_EQ(toisella.alkup_nimi, QStringLiteral("Alien Nation (1988)")) << "an empty field is filled";
        EXPECT_EQ(toisella.paanayttelijat, QStringLiteral("My Typed Cast"));
        EXPECT_EQ(ensimmaisella, taytetty) << "nothing of the other candidate is left";
        EXPECT_EQ(naytetyt(), hyvaksy ? taytetty : kirjoitettu);
        // The main window, active again, has the keyboard in a field.
        f->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->window(), f);

        auto k = tallenna_ja_lue(QStringLiteral("Alien"));
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(tallessa(*k), hyvaksy ? taytetty : kirjoitettu);
        EXPECT_EQ(k->luokitus, hyvaksy ? QStringLiteral("Sci-Fi") : QString());

        nappain(Qt::Key_Z, Qt::ControlModifier);
        if (!hyvaksy) {
            // Nothing was accepted: undo still takes back the typing too.
            EXPECT_EQ(f->nimi_kentta->text(), QString());
            EXPECT_EQ(f->paanayttelijat_kentta->text(), QString());
            continue;
        }
        // After Accept it goes back to the card as it was typed, not to the empty card.
        EXPECT_EQ(naytetyt(), kirjoitettu);
        k = tallenna_ja_lue(QStringLiteral("Alien"));
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(tallessa(*k), kirjoitettu);
        EXPECT_EQ(k->luokitus, QString());
    }
}

// The Tools command on a stored card: its own original title, cast, colour
// and plot stay whatever the user clicks, the empty fields are filled, and
// Ctrl+Z takes the filling back.
TEST_F(ChooserFillsTest, CompletingStoredCardsOnlyFillsTheirEmptyFields)
{
    kaynnista_kortilla([](TKortti &k) {
        k.nimi = QStringLiteral("Alien");
        k.alkup_nimi = QStringLiteral("My original title");
        k.paanayttelijat = QStringLiteral("My stored cast");
        k.varit = QStringLiteral("B/W");
        k.juoni = QStringLiteral("My stored plot");
    });
    ASSERT_FALSE(HasFatalFailure());
    const Tiedot oma{"Alien", "My original title", "My stored cast", "B/W", "My stored plot", "", "", ""};
    const Tiedot taytetty{"Alien", "My original title", "My stored cast", "B/W", "My stored plot", "1979", "Ridley Scott",
                          "USA"};
    Tiedot toisella, naytetty;
    scripted().answerModal([&](QDialog &d) {
        auto &v = static_cast<Tvalitse_oikea_form &>(d);
        EXPECT_TRUE(QTest::qWaitFor([&d] { return qlt::answersInput(&d); }));
        klikkaa(v, rivi(v, QStringLiteral("Alien Nation")));
        toisella = naytetyt();
        klikkaa(v, rivi(v, QStringLiteral("Alien")));
        naytetty = naytetyt();
        QTest::mouseClick(v.hyvaksy_button, Qt::LeftButton);
        return v.result();
    });
    QAction *komento = f->findChild<QAction *>(QStringLiteral("taydenna_tietokanta_paremmin"));
    ASSERT_NE(komento, nullptr);
    f->Toiminnot->popup(f->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f->Toiminnot));
    QTest::mouseClick(f->Toiminnot, Qt::LeftButton, {}, f->Toiminnot->actionGeometry(komento).center());
    ASSERT_TRUE(QTest::qWaitFor([] { return scripted().count(Shown::Modal) == 1; }));
    EXPECT_EQ(toisella.alkup_nimi, QStringLiteral("My original title"));
    EXPECT_EQ(toisella.vuosi, QStringLiteral("1988"));
    EXPECT_EQ(naytetty, taytetty);
    EXPECT_EQ(naytetyt(), taytetty);

    auto k = tallenna_ja_lue(QStringLiteral("Alien"));
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(tallessa(*k), taytetty);
    EXPECT_EQ(k->kesto, QStringLiteral("117 min"));

    f->nimi_kentta->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([this] { return f->nimi_kentta->hasFocus(); }));
    nappain(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(naytetyt(), oma);
    k = tallenna_ja_lue(QStringLiteral("Alien"));
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(tallessa(*k), oma);
    EXPECT_EQ(k->kesto, QString());
}

} // namespace
