// Values that the card editor and the settings store keep as the user left
// them: a DVD card's own audio and picture, the text around one Backspace,
// the side panel's view and the settings' characters.
#include "program_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using namespace qlt::test;

namespace {

// Builds three cards: Disc, a DVD with its own Mono audio, 4:3 picture and position 1; Tape, a VHS
// with Hifi Stereo audio, a cast and a genre; and Bare, a DVD with no audio or picture. The
// settings turn on both DVD replacements, with Dolby Digital 5.1 and 2.35:1 Letterbox as the
// values the tests expect to appear.
class StoredValuesTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        kaynnista([](TOmaList &l) {
            TKortti &levy = kortti(l, QStringLiteral("Disc"));
            levy.formaatti = QStringLiteral("DVD");
            levy.aani = QStringLiteral("Mono");
            levy.kuvasuhde = QStringLiteral("4:3");
            levy.sijainti = QStringLiteral("1");
            TKortti &nauha = kortti(l, QStringLiteral("Tape"));
            nauha.formaatti = QStringLiteral("VHS");
            nauha.aani = QStringLiteral("Hifi Stereo");
            nauha.kuvasuhde = QStringLiteral("4:3");
            nauha.paanayttelijat = QStringLiteral("Ann Smith, Bob, Cid");
            nauha.luokitus = QStringLiteral("Action");
            kortti(l, QStringLiteral("Bare")).formaatti = QStringLiteral("DVD");
        });
        // A failed ASSERT inside kaynnista only returns from that call, so SetUp must check here
        // and stop before it touches the form.
        ASSERT_FALSE(HasFatalFailure());
        auto &s = asetukset_form();
        s.jos_dvd_muuta_aani.set(true);
        s.jos_dvd_muuta_kuva.set(true);
        s.aani_kentta_jos_dvd.set(QStringLiteral("Dolby Digital 5.1"));
        s.kuva_kentta_jos_dvd.set(QStringLiteral("2.35:1 Letterbox"));
    }

    void nayta(const char *nimi)
    {
        // An index below 1 means no card has that name, and the test fails here.
        nykyinen_kortti = indeksi(QString::fromLatin1(nimi));
        ASSERT_GE(nykyinen_kortti, 1);
        f->updatefields();
        // The flag is cleared after the fields are filled, so a later check on it sees only what
        // the test itself did.
        korttilista.muutettu = false;
    }

    void kentaan(QWidget *kentta)
    {
        kentta->setFocus(Qt::OtherFocusReason);
        // Focus-in handlers run only after the event loop turns, which must happen before any keys
        // are sent.
        QApplication::processEvents();
    }
};

TEST_F(StoredValuesTest, PassingThroughTheFormatOfADvdCardKeepsItsAudioAndPicture)
{
    nayta("Disc");
    kentaan(f->formaatti_kentta);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(f->aani_kentta->currentText(), QStringLiteral("Mono"));
    EXPECT_EQ(f->kuvasuhde_kentta->currentText(), QStringLiteral("4:3"));
    // Tabbing through the format without typing must not count as an edit.
    EXPECT_FALSE(korttilista.muutettu);
    // Saving and reading the file back shows that the card's own values, not the DVD defaults,
    // reached the file.
    tallenna();
    const auto l = luettu();
    EXPECT_EQ(nimella(*l, QStringLiteral("Disc"))->aani, QStringLiteral("Mono"));
    EXPECT_EQ(nimella(*l, QStringLiteral("Disc"))->kuvasuhde, QStringLiteral("4:3"));

    // A DVD card without audio and picture gets the defaults all the same.
    nayta("Bare");
    kentaan(f->formaatti_kentta);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(f->aani_kentta->currentText(), QStringLiteral("Dolby Digital 5.1"));
    EXPECT_EQ(f->kuvasuhde_kentta->currentText(), QStringLiteral("2.35:1 Letterbox"));
}

TEST_F(StoredValuesTest, AFormatThatBecomesDvdFillsEmptyAudioAndPictureWhetherLeftWithTabOrEnter)
{
    for (Qt::Key poistu : {Qt::Key_Tab, Qt::Key_Return}) {
        SCOPED_TRACE(poistu == Qt::Key_Tab ? "Tab" : "Enter");
        // Each round saves Tape as a DVD, so it is made a VHS with empty audio and picture again
        // before the keys are sent.
        TKortti &nauha = korttilista[indeksi(QStringLiteral("Tape"))];
        nauha.formaatti = QStringLiteral("VHS");
        nauha.aani.clear();
        nauha.kuvasuhde.clear();
        nayta("Tape");
        kentaan(f->formaatti_kentta);
        // Selecting everything first makes the typed text replace VHS instead of being added to
        // it.
        f->formaatti_kentta->lineEdit()->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("DVD"));
        QTest::keyClick(QApplication::focusWidget(), poistu);
        QApplication::processEvents();
        // Only the start is checked, because the format the field shows may be longer than what
        // was typed.
        EXPECT_TRUE(f->formaatti_kentta->currentText().startsWith(QStringLiteral("DVD")));
        EXPECT_EQ(f->aani_kentta->currentText(), QStringLiteral("Dolby Digital 5.1"));
        EXPECT_EQ(f->kuvasuhde_kentta->currentText(), QStringLiteral("2.35:1 Letterbox"));
        tallenna();
        const TKortti *k = nimella(*luettu(), QStringLiteral("Tape"));
        EXPECT_EQ(k->aani, QStringLiteral("Dolby Digital 5.1"));
        EXPECT_EQ(k->kuvasuhde, QStringLiteral("2.35:1 Letterbox"));
    }
}

TEST_F(StoredValuesTest, DvdDefaultsNeverReplaceAnAudioOrPictureTheCardHas)
{
    // Types a format over the whole field and leaves with Tab, which is the moment the DVD rule is
    // applied.
    const auto muoto = [this](const QString &formaatti) {
        kentaan(f->formaatti_kentta);
        f->formaatti_kentta->lineEdit()->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), formaatti);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
    };

    // A tape whose picture was just typed becomes a disc.
    nayta("Tape");
    kentaan(f->kuvasuhde_kentta);
    f->kuvasuhde_kentta->lineEdit()->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("16:9"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The picture is left with Tab before the format is typed, so 16:9 is already the card's own
    // value when the card becomes a DVD.
    muoto(QStringLiteral("DVD"));
    EXPECT_EQ(f->kuvasuhde_kentta->currentText(), QStringLiteral("16:9"));
    EXPECT_EQ(f->aani_kentta->currentText(), QStringLiteral("Hifi Stereo"));

    // A disc made a tape and a disc again.
    nayta("Disc");
    // A round trip through VHS must not turn Mono and 4:3 into the defaults on the way back to
    // DVD.
    muoto(QStringLiteral("VHS"));
    muoto(QStringLiteral("DVD"));
    EXPECT_EQ(f->aani_kentta->currentText(), QStringLiteral("Mono"));
    EXPECT_EQ(f->kuvasuhde_kentta->currentText(), QStringLiteral("4:3"));

    tallenna();
    const auto l = luettu();
    const TKortti *nauha = nimella(*l, QStringLiteral("Tape"));
    const TKortti *levy = nimella(*l, QStringLiteral("Disc"));
    ASSERT_TRUE(nauha && levy);
    EXPECT_TRUE(nauha->formaatti.startsWith(QStringLiteral("DVD")));
    EXPECT_EQ(nauha->kuvasuhde, QStringLiteral("16:9"));
    EXPECT_EQ(nauha->aani, QStringLiteral("Hifi Stereo"));
    EXPECT_TRUE(levy->formaatti.startsWith(QStringLiteral("DVD")));
    EXPECT_EQ(levy->aani, QStringLiteral("Mono"));
    EXPECT_EQ(levy->kuvasuhde, QStringLiteral("4:3"));
}

TEST_F(StoredValuesTest, DvdDefaultsReplaceWhatANewCardWasGivenUntilTheCardIsADisc)
{
    auto &s = asetukset_form();
    // The new-card defaults differ from the DVD defaults, so the checks can tell which of the two
    // set a field.
    s.kuvasuhde_kentta_oletus.set(QStringLiteral("1.33:1 [4:3]"));
    s.aani_kentta_oletus.set(QStringLiteral("Stereo"));
    const auto kirjoita = [this](QComboBox *kentta, const QString &teksti) {
        kentaan(kentta);
        kentta->lineEdit()->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), teksti);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
    };

    // F6 makes a new card with the new-card defaults; it becomes a disc.
    nayta("Tape");
    kentaan(f->nimi_kentta);
    // The ASSERTs below stop the test if F6 made no card with the new-card values, because every
    // later check relies on them.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    QApplication::processEvents();
    ASSERT_EQ(f->kuvasuhde_kentta->currentText(), QStringLiteral("1.33:1 [4:3]"));
    ASSERT_EQ(f->aani_kentta->currentText(), QStringLiteral("Stereo"));
    const int uusi = nykyinen_kortti;
    // The values that F6 gave count as not yet chosen, so the DVD defaults replace them.
    kirjoita(f->formaatti_kentta, QStringLiteral("DVD"));
    EXPECT_EQ(f->kuvasuhde_kentta->currentText(), QStringLiteral("2.35:1 Letterbox"));
    EXPECT_EQ(f->aani_kentta->currentText(), QStringLiteral("Dolby Digital 5.1"));
    EXPECT_EQ(korttilista[uusi].kuvasuhde, QStringLiteral("2.35:1 Letterbox")) << "the card was stored";

    // A disc whose picture is the new-card value keeps it when its format is
    // passed through or touched again: the value is its own by then.
    kirjoita(f->kuvasuhde_kentta, QStringLiteral("1.33:1 [4:3]"));
    kirjoita(f->formaatti_kentta, QStringLiteral("DVD-9"));
    EXPECT_EQ(f->kuvasuhde_kentta->currentText(), QStringLiteral("1.33:1 [4:3]"));
    EXPECT_EQ(f->aani_kentta->currentText(), QStringLiteral("Dolby Digital 5.1"));

    EXPECT_EQ(korttilista[uusi].kuvasuhde, QStringLiteral("1.33:1 [4:3]"));
    EXPECT_EQ(korttilista[uusi].aani, QStringLiteral("Dolby Digital 5.1"));
}

TEST_F(StoredValuesTest, BackspaceRemovesOneCharacterOrTheSelection)
{
    // The combos' and the cast field's completion must not empty the field.
    const auto kentta = [this](bool cast) -> QWidget * {
        return cast ? static_cast<QWidget *>(f->paanayttelijat_kentta) : static_cast<QWidget *>(f->luokitus_kentta);
    };
    struct Rivi {
        bool cast;
        int valittuja; // characters selected from the start; 0: the caret after the first one
        const char *jaa;
    };
    // With 0, Home and one Right leave the caret after A, so Backspace turns Ann Smith into nn
    // Smith and Action into ction; with 2, two Shift+Right select An or Ac, which are removed
    // together.
    const Rivi rivit[] = {
        {true, 0, "nn Smith, Bob, Cid"},
        {true, 2, "n Smith, Bob, Cid"},
        {false, 0, "ction"},
        {false, 2, "tion"},
    };
    for (const Rivi &r : rivit) {
        SCOPED_TRACE(std::string(r.cast ? "cast" : "genre") + ", selected " + std::to_string(r.valittuja));
        nayta("Tape");
        QWidget *k = kentta(r.cast);
        kentaan(k);
        QWidget *w = QApplication::focusWidget();
        QTest::keyClick(w, Qt::Key_Home);
        // At least one Right is always sent, so the 0 rows move the caret and the 2 rows extend
        // the selection.
        for (int i = 0; i < std::max(1, r.valittuja); ++i)
            QTest::keyClick(w, Qt::Key_Right, r.valittuja ? Qt::ShiftModifier : Qt::NoModifier);
        QTest::keyClick(w, Qt::Key_Backspace);
        const QString odotettu = QString::fromLatin1(r.jaa);
        if (r.cast)
            EXPECT_EQ(f->paanayttelijat_kentta->text(), odotettu);
        else
            EXPECT_EQ(f->luokitus_kentta->currentText(), odotettu);
        tallenna();
        const TKortti *tallennettu = nimella(*luettu(), QStringLiteral("Tape"));
        EXPECT_EQ(r.cast ? tallennettu->paanayttelijat : tallennettu->luokitus, odotettu);
        // Each row saves Tape, so its cast and genre are put back before the next row shows the
        // card.
        TKortti &nauha = korttilista[indeksi(QStringLiteral("Tape"))];
        nauha.paanayttelijat = QStringLiteral("Ann Smith, Bob, Cid");
        nauha.luokitus = QStringLiteral("Action");
    }
}

TEST_F(StoredValuesTest, TheSidePanelViewComesBackAfterARestart)
{
    // Pairs a pointer-to-member for each icon with the view number that clicking it should give: 1
    // for lista_icon and 2 for info_icon.
    const std::pair<QLabel *TMain_form::*, int> nakymat[] = {{&TMain_form::lista_icon, 1}, {&TMain_form::info_icon, 2}};
    for (const auto &[ikoni, odotettu] : nakymat) {
        SCOPED_TRACE(odotettu);
        QLabel *l = f->*ikoni;
        QTest::mouseClick(l, Qt::LeftButton, {}, l->rect().center());
        ASSERT_EQ(f->nakyma(), odotettu);
        // Closing the window is what writes preferences.ini, so the file is read only after the
        // close has been processed.
        f->close();
        QApplication::processEvents();
        const QByteArray ini = readHomeFile(QStringLiteral("data/preferences.ini"));
        // The file's contents are printed when the key is missing.
        EXPECT_TRUE(ini.contains("nakyma_mode=" + QByteArray::number(odotettu))) << ini.constData();
        kaynnista_uudelleen();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(f->nakyma(), odotettu);
    }
}

TEST_F(StoredValuesTest, TheSettingsRefuseCharactersTheFileCannotHold)
{
    // The script runs when the dialog opens; if the field is missing it closes the dialog so that
    // trigger can return.
    scripted().answerModal([](QDialog &d) {
        auto *maa = d.findChild<QLineEdit *>(QStringLiteral("maa_kentta_oletus"));
        EXPECT_NE(maa, nullptr);
        if (!maa)
            return sulje(d);
        maa->setFocus(Qt::OtherFocusReason);
        maa->selectAll();
        for (QChar c : QStringLiteral("Łódź"))
            QTest::sendKeyEvent(QTest::Click, maa, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
        // Of Łódź, only ó and d are accepted; the two refused characters match the two beeps
        // expected below.
        EXPECT_EQ(maa->text(), QStringLiteral("ód"));
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("Tallenna_button")), Qt::LeftButton);
        return d.result();
    });
    f->findChild<QAction *>(QStringLiteral("Asetukset"))->trigger();
    EXPECT_EQ(scripted().beeps(), 2);
    EXPECT_EQ(asetukset_form().maa_kentta_oletus.value(), QStringLiteral("ód"));

    // The file holds what was shown, and new cards take it.
    kaynnista_uudelleen();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(asetukset_form().maa_kentta_oletus.value(), QStringLiteral("ód"));
    // A card made with F6 after the restart takes the stored value into maa_kentta.
    QTest::keyClick(f->nimi_kentta, Qt::Key_F6);
    EXPECT_EQ(f->maa_kentta->currentText(), QStringLiteral("ód"));
}

} // namespace
