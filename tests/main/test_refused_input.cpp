// What a field cannot store is refused where it is typed or pasted, and the
// user is told in words: a value longer than a collection file gives back
// whole, and characters Windows-1252 cannot hold, in the main window and in
// every window that writes text into the cards or the borrower profiles.
#include "card_editor_fixture.h"
#include "program_fixture.h"

#include "lending/lainaa_form_code.h"
#include "lending/lainaajaprofiilit_form_code.h"
#include "main/kenttahuomautus.h"
#include "main/muuta_kentan_nimi_code.h"
#include "platform/delphi.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextCursor>
#include <QTimer>

using namespace qlt::test;

namespace {

class RefusedInputTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // Both cards get kasetilla "1", so the loan tests that enter cassette 1 in the loan center
        // reach both cards.
        kaynnista([](TOmaList &l) {
            TKortti &a = kortti(l, QStringLiteral("Alpha"));
            a.juoni = QStringLiteral("My plot");
            a.paanayttelijat = QStringLiteral("Ann");
            a.kasetilla = QStringLiteral("1");
            kortti(l, QStringLiteral("Beta")).kasetilla = QStringLiteral("1");
        });
        // A fatal assertion inside kaynnista returns only from that helper, so SetUp has to check
        // for it before using the loaded list.
        ASSERT_FALSE(HasFatalFailure());
        nykyinen_kortti = indeksi(QStringLiteral("Alpha"));
        f->updatefields();
    }

    // The note beside the fields of a window, when it shows.
    static QString huomautus(QWidget *ikkuna)
    {
        const auto *l = ikkuna->findChild<QLabel *>(QStringLiteral("kenttahuomautus"));
        // An empty string means no note, whether the label is missing or hidden.
        return l && l->isVisible() ? l->text() : QString();
    }

    static void liita(QWidget *kentta, const QString &teksti)
    {
        QApplication::clipboard()->setText(teksti);
        // Ctrl+V goes through the field's own key handling, so the paste meets the same checks as
        // a user's. processEvents lets anything the paste queued run before the caller looks at
        // the field.
        QTest::keyClick(kentta, Qt::Key_V, Qt::ControlModifier);
        QApplication::processEvents();
    }

    // Pastes with Paste of the field's own context menu, as a right click opens it.
    static void liita_valikosta(QLineEdit *kentta, const QString &teksti)
    {
        QApplication::clipboard()->setText(teksti);
        bool valittu = false;
        QTimer odotus;
        odotus.setInterval(10);
        // Polls every 10 ms for the popup the context-menu event opens. It stops on the first tick
        // that finds a menu, and that stop is what qWaitFor below waits for.
        QObject::connect(&odotus, &QTimer::timeout, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            odotus.stop();
            for (QAction *a : menu->actions())
                if (a->text().remove(u'&').startsWith(QStringLiteral("Paste"))) {
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                    valittu = true;
                }
            // Without a Paste action the menu is closed, so it does not stay open over the rest of
            // the test.
            if (!valittu)
                menu->close();
        });
        odotus.start();
        const QPoint kohta = kentta->rect().center();
        QContextMenuEvent avaus(QContextMenuEvent::Mouse, kohta, kentta->mapToGlobal(kohta));
        QApplication::sendEvent(kentta, &avaus);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !odotus.isActive(); }, 2000)) << "a menu opens";
        ASSERT_TRUE(valittu) << "the menu has Paste";
        QApplication::processEvents();
    }

    // The messages of the boxes shown since the last reset.
    static QStringList viestit()
    {
        QStringList v;
        // Only Message and Plain boxes count; other shown kinds, such as modal dialogs, are
        // skipped.
        for (const Shown &s : scripted().shown())
            if (s.kind == Shown::Message || s.kind == Shown::Plain)
                v << s.text;
        return v;
    }
};

QString sanoja(qsizetype pituus)
{
    // Repeats the 12-character phrase enough times, then cuts it to exactly pituus characters. For
    // 100000 it builds 8334 copies, 100008 characters, and keeps the first 100000.
    return QStringLiteral("lorem ipsum ").repeated(pituus / 12 + 1).left(pituus);
}

TEST_F(RefusedInputTest, AValueTooLongToReadBackIsRefusedWithANoteAndOneThatFitsIsKeptWhole)
{
    const QString raja = QString::number(kPisinArvo);
    QPlainTextEdit *juoni = f->Kommentti_Kentta;
    juoni->setFocus(Qt::OtherFocusReason);
    juoni->moveCursor(QTextCursor::End);

    // 100,000 characters pasted after the plot: the plot stays as it was.
    liita(juoni, sanoja(100000));
    EXPECT_EQ(juoni->toPlainText(), QStringLiteral("My plot"));
    EXPECT_TRUE(huomautus(f).contains(raja)) << huomautus(f).toStdString();
    // The note names the length the field would have reached: the 7 characters of "My plot" plus
    // the 100,000 pasted, 100007.
    EXPECT_TRUE(huomautus(f).contains(QStringLiteral("100007"))) << huomautus(f).toStdString();
    EXPECT_GE(scripted().beeps(), 1);

    // A paste into a selection that would still be too long gives the
    // selected text back; one up to the limit is taken whole.
    juoni->selectAll();
    // kPisinArvo+1 characters already exceed the limit on their own, so this paste is refused.
    liita(juoni, sanoja(kPisinArvo + 1));
    EXPECT_EQ(juoni->toPlainText(), QStringLiteral("My plot"));
    liita(juoni, sanoja(kPisinArvo - 7));
    // 7 + (kPisinArvo − 7) is exactly kPisinArvo, so the field is now full to the limit.
    const QString taysi = QStringLiteral("My plot") + sanoja(kPisinArvo - 7);
    EXPECT_EQ(juoni->toPlainText(), taysi);
    QTest::keyClick(juoni, Qt::Key_X);
    EXPECT_EQ(juoni->toPlainText(), taysi) << "one more typed character is refused too";

    // The same in an edit, a combo box and a cell of the additional fields.
    f->paanayttelijat_kentta->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(f->paanayttelijat_kentta, Qt::Key_End);
    liita(f->paanayttelijat_kentta, sanoja(70000));
    EXPECT_EQ(f->paanayttelijat_kentta->text(), QStringLiteral("Ann"));
    // 70003 is the 3 characters of "Ann" plus the 70,000 pasted.
    EXPECT_TRUE(huomautus(f).contains(QStringLiteral("70003"))) << huomautus(f).toStdString();
    f->maa_kentta->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(huomautus(f).isEmpty()) << "the note goes when the field is left";
    liita(f->maa_kentta->lineEdit(), sanoja(kPisinArvo + 1));
    EXPECT_EQ(f->maa_kentta->currentText(), QString());
    EXPECT_TRUE(huomautus(f).contains(raja));

    // The save and the read-back must show no box, so a value of exactly kPisinArvo characters is
    // written and read whole.
    tallenna();
    EXPECT_TRUE(viestit().isEmpty()) << viestit().join(u'|').toStdString();
    scripted().reset();
    const auto l = luettu();
    EXPECT_TRUE(viestit().isEmpty()) << "nothing was cut on reading: " << viestit().join(u'|').toStdString();
    const TKortti *a = nimella(*l, QStringLiteral("Alpha"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->juoni, taysi);
    EXPECT_EQ(a->paanayttelijat, QStringLiteral("Ann"));
    EXPECT_EQ(a->maa, QString());
}

TEST_F(RefusedInputTest, TheCellsOfTheAdditionalFieldsRefuseWhatTheFileCannotHold)
{
    QTableWidget *grid = f->custom_kentat_grid;
    // The panel that shows the grid.
    QTest::mouseClick(f->info_icon, Qt::LeftButton, {}, f->info_icon->rect().center());
    ASSERT_TRUE(grid->isVisible());
    const QRect rivi = grid->visualItemRect(grid->item(1, 1));
    // Clicking selects the cell, and typing 'a' opens its editor with that letter, so the focused
    // editor checked next is the cell's.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rivi.center());
    QTest::keyClick(grid, 'a');
    auto *solu = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(solu, nullptr);
    ASSERT_EQ(solu->parentWidget(), grid->viewport()) << "a cell editor is open";
    // Ż is left out and k kept, then the over-long paste is refused. The cell keeps "ak", and the
    // note names both the character and the limit.
    kirjoita_nappaimin(solu, QStringLiteral("Żk"));
    liita(solu, sanoja(kPisinArvo + 1));
    EXPECT_EQ(solu->text(), QStringLiteral("ak"));
    EXPECT_TRUE(huomautus(f).contains(QStringLiteral("Ż"))) << huomautus(f).toStdString();
    EXPECT_TRUE(huomautus(f).contains(QString::number(kPisinArvo))) << huomautus(f).toStdString();
    // Return commits the editor's text into the grid before the save.
    QTest::keyClick(solu, Qt::Key_Return);
    tallenna();
    EXPECT_EQ(nimella(*luettu(), QStringLiteral("Alpha"))->lisatieto[1], QStringLiteral("ak"));
}

TEST_F(RefusedInputTest, TheMainWindowNamesTheCharactersItLeftOut)
{
    // Typed into a combo box, the memo and an edit; pasted into an edit.
    kirjoita_loppuun(f->maa_kentta, QString());
    kirjoita_nappaimin(QApplication::focusWidget(), QStringLiteral("Łódź"));
    // Of "Łódź" only ó and d are held. The left-out Ł and ź are named in typed order, separated by
    // a space.
    EXPECT_EQ(f->maa_kentta->currentText(), QStringLiteral("ód"));
    kieli.tyhjenna_muuttujat();
    // The variables are cleared first, so only %chars% takes part in the expected note text.
    kieli.lisaa_muuttuja(QStringLiteral("%chars%"), QStringLiteral("Ł ź"));
    EXPECT_EQ(huomautus(f), kieli.hae_muuttujin(QStringLiteral("Main.Refused.Characters")));

    kirjoita_loppuun(f->Kommentti_Kentta, QString());
    EXPECT_TRUE(huomautus(f).isEmpty()) << "each field has its own note";
    kirjoita_nappaimin(f->Kommentti_Kentta, QStringLiteral(" by \u4E2D"));
    EXPECT_EQ(f->Kommentti_Kentta->toPlainText(), QStringLiteral("My plot by "));
    EXPECT_TRUE(huomautus(f).contains(QStringLiteral("\u4E2D")));

    kirjoita_loppuun(f->Ohjaaja_Kentta, QString());
    liita(f->Ohjaaja_Kentta, QStringLiteral("Andrzej \u0141 \U0001F3AC \u200B"));
    // The spaces around each left-out character stay, which leaves three spaces after Andrzej.
    EXPECT_EQ(f->Ohjaaja_Kentta->text(), QStringLiteral("Andrzej   "));
    // A visible character is named as itself, and a surrogate pair counts as one character. The
    // zero-width space is named by its code point.
    EXPECT_TRUE(huomautus(f).contains(QStringLiteral("\u0141 \U0001F3AC U+200B"))) << huomautus(f).toStdString();

    tallenna();
    const TKortti *a = nimella(*luettu(), QStringLiteral("Alpha"));
    EXPECT_EQ(a->maa, QStringLiteral("ód"));
    EXPECT_EQ(a->juoni, QStringLiteral("My plot by "));
}

TEST_F(RefusedInputTest, APasteKeepsWhatTheFileCanHoldAndNamesWhatItLeftOut)
{
    struct Case {
        const char *what;
        QWidget *kentta;
        Qt::Key ennen; // where the caret goes; with Shift the paste goes over the whole text
        bool valinta;
        bool valikosta;        // pasted with the context menu, else with Ctrl+V
        QString liitetty;
        QString tulos;
        QString pois; // what the note names
    };
    const Case cases[] = {
        {"name, before the text", f->nimi_kentta, Qt::Key_Home, false, false, QStringLiteral("\u0141\u00f3d\u017a "),
         QStringLiteral("\u00f3d Alpha"), QStringLiteral("\u0141 \u017a")},
        {"cast, over the text", f->paanayttelijat_kentta, Qt::Key_Home, true, false,
         QStringLiteral("Ann, Zo\u00eb \U0001F3AC Kravitz"), QStringLiteral("Ann, Zo\u00eb  Kravitz"),
         QStringLiteral("\U0001F3AC")},
        {"director, from the menu", f->Ohjaaja_Kentta, Qt::Key_End, false, true, QStringLiteral("Andrzej \u0141 \u200BWajda"),
         QStringLiteral("Andrzej  Wajda"), QStringLiteral("\u0141 U+200B")},
        {"position, two characters once the third is left out", f->sijainti_kentta, Qt::Key_Home, true,
         false, QStringLiteral("7\u01418"), QStringLiteral("78"), QStringLiteral("\u0141")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.kentta->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        QWidget *w = QApplication::focusWidget();
        // The first key moves the caret to the far end. The second key with Shift then selects the
        // whole text; without Shift it only places the caret.
        QTest::keyClick(w, c.ennen == Qt::Key_Home ? Qt::Key_End : Qt::Key_Home);
        QTest::keyClick(w, c.ennen, c.valinta ? Qt::ShiftModifier : Qt::NoModifier);
        QLineEdit *edit = qobject_cast<QLineEdit *>(c.kentta);
        // A combo box is pasted into through its line edit, which also holds the text to compare.
        if (!edit)
            edit = static_cast<QComboBox *>(c.kentta)->lineEdit();
        const int beeps = scripted().beeps();
        if (c.valikosta)
            liita_valikosta(edit, c.liitetty);
        else
            liita(w, c.liitetty);
        // The wait allows for a paste whose text arrives only after further events have run.
        ASSERT_TRUE(QTest::qWaitFor([&] { return edit->text() == c.tulos; }, 1000)) << edit->text().toStdString();
        EXPECT_EQ(huomautus(f), kieli.hae_muuttujin(QStringLiteral("Main.Refused.Characters"))
                                    .replace(QStringLiteral("%chars%"), c.pois));
        // Each paste beeps exactly once, however many characters it leaves out.
        EXPECT_EQ(scripted().beeps(), beeps + 1);
    }
    // Typing goes on where the pasted text ends.
    f->nimi_kentta->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    QTest::keyClick(f->nimi_kentta, Qt::Key_Home);
    // Ł is left out and x is inserted at the start. The Y typed next lands right after x, which
    // shows the caret ends after the pasted text.
    liita(f->nimi_kentta, QStringLiteral("\u0141x"));
    QTest::keyClick(f->nimi_kentta, Qt::Key_Y);
    EXPECT_EQ(f->nimi_kentta->text(), QStringLiteral("xy\u00f3d Alpha"));

    // A paste still too long once the characters are left out is refused as a
    // whole, and the note says both.
    f->sijainti_kentta->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    const int beeps = scripted().beeps();
    // The position field holds "78" and took only two characters in its case above. So "9" is
    // still one too many once Ł is left out, and the whole paste is refused.
    liita(QApplication::focusWidget(), QStringLiteral("9\u0141"));
    EXPECT_EQ(scripted().beeps(), beeps + 1) << "one beep for one paste";
    f->Kasikirjoitus_kentta->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    const QString pitka = sanoja(kPisinArvo - 1);
    // kPisinArvo − 1 characters plus x fill the field exactly once Ł is left out.
    liita(QApplication::focusWidget(), pitka + QStringLiteral("\u0141x"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f->Kasikirjoitus_kentta->text() == pitka + u'x'; }, 1000));
    // Ł is left out again, and y would make kPisinArvo+1 characters. The paste is refused, and its
    // note names both Ł and that length.
    liita(QApplication::focusWidget(), QStringLiteral("\u0141y"));
    const QString kumpikin = huomautus(f);
    EXPECT_TRUE(kumpikin.contains(QStringLiteral("\u0141"))) << kumpikin.toStdString();
    EXPECT_TRUE(kumpikin.contains(QString::number(kPisinArvo + 1))) << kumpikin.toStdString();

    tallenna();
    EXPECT_TRUE(viestit().isEmpty()) << viestit().join(u'|').toStdString();
    const auto l = luettu();
    // The name now starts with xy, so the card is looked up under its new name.
    const TKortti *a = nimella(*l, QStringLiteral("xy\u00f3d Alpha"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->paanayttelijat, QStringLiteral("Ann, Zo\u00eb  Kravitz"));
    EXPECT_EQ(a->ohjaaja, QStringLiteral("Andrzej  Wajda"));
    EXPECT_EQ(a->sijainti, QStringLiteral("78"));
    EXPECT_EQ(a->lisatieto[0], pitka + u'x');
}

TEST_F(RefusedInputTest, TheLoanCenterLendsToTheBorrowerAsShownAndSaysWhatItLeftOut)
{
    QString nahty;
    // Runs when Ctrl+L below opens the loan dialog modally. It types, pastes and lends inside the
    // dialog, then closes it.
    scripted().answerModal([&nahty](QDialog &d) {
        auto &lainaa = static_cast<Tlainaa_form &>(d);
        lainaa.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&lainaa));
        QLineEdit *lainaaja = lainaa.lainaaja_edit->lineEdit();
        lainaaja->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        kirjoita_nappaimin(lainaaja, QStringLiteral("Łukasz Żak"));
        // Ł and Ż are left out of the typed name, giving "ukasz ak".
        EXPECT_EQ(lainaa.lainaaja_edit->currentText(), QStringLiteral("ukasz ak"));
        // A paste leaves out the same characters.
        liita(QApplication::focusWidget(), QStringLiteral(" \u0141\u00f3d\u017a"));
        // ASSERT_* can only return from a function returning void, and this callback returns a
        // value. The wait is therefore wrapped in a lambda that is called at once.
        [&] {
            ASSERT_TRUE(QTest::qWaitFor([&] { return lainaa.lainaaja_edit->currentText() == QStringLiteral("ukasz ak \u00f3d"); }, 1000))
                << lainaa.lainaaja_edit->currentText().toStdString();
        }();
        // The note collected after typing and pasting is "Ł Ż ź". Ł was left out both times but is
        // named only once.
        nahty = huomautus(&lainaa);
        // Both cards were put on cassette 1 in SetUp, so this one loan covers both.
        QTest::keyClicks(lainaa.kasetit_edit, QStringLiteral("1"));
        QTest::mouseClick(lainaa.Lainaa_button, Qt::LeftButton);
        return sulje(d);
    });
    QTest::keyClick(f->nimi_kentta, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(scripted().count(Shown::Modal), 1);
    EXPECT_TRUE(nahty.contains(QStringLiteral("Ł Ż ź"))) << nahty.toStdString();

    tallenna();
    const auto l = luettu();
    for (const char *nimi : {"Alpha", "Beta"}) {
        SCOPED_TRACE(nimi);
        const TKortti *k = nimella(*l, QString::fromLatin1(nimi));
        ASSERT_NE(k, nullptr);
        // Each card is lent under the name as the field showed it, and each gets exactly one
        // history entry with that name.
        EXPECT_TRUE(k->lainassa.startsWith(QStringLiteral("ukasz ak ód, "))) << k->lainassa.toStdString();
        ASSERT_EQ(k->lainahistoria.size(), 1);
        EXPECT_TRUE(k->lainahistoria[0].startsWith(QStringLiteral("#LENTTO# ukasz ak ód,")))
            << k->lainahistoria[0].toStdString();
    }
}

TEST_F(RefusedInputTest, ALoanThatWouldOverfillACardsHistoryIsRefused)
{
    // Alpha's history is one loan entry short of the limit.
    TKortti &alpha = korttilista[indeksi(QStringLiteral("Alpha"))];
    // kPisinArvo / 24 copies of the same returned entry. The ASSERT below checks that their
    // comma-joined text still fits before a loan is tried.
    alpha.lainahistoria = QStringList(kPisinArvo / 24, QStringLiteral("#RETURNED#,01.01.2000"));
    ASSERT_LE(qlt::commaTextJoin(alpha.lainahistoria).size(), kPisinArvo);
    const QStringList ennen = alpha.lainahistoria;
    scripted().answerModal([](QDialog &d) {
        auto &lainaa = static_cast<Tlainaa_form &>(d);
        lainaa.lainaaja_edit->lineEdit()->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(lainaa.lainaaja_edit->lineEdit(), QStringLiteral("Bob Borrower"));
        QTest::keyClicks(lainaa.kasetit_edit, QStringLiteral("1"));
        QTest::mouseClick(lainaa.Lainaa_button, Qt::LeftButton);
        return sulje(d);
    });
    QTest::keyClick(f->nimi_kentta, Qt::Key_L, Qt::ControlModifier);
    kieli.tyhjenna_muuttujat();
    kieli.lisaa_muuttuja(QStringLiteral("%length%"), QString::number(kPisinArvo));
    // The only box shown is the too-long error, with %length% set to the limit.
    EXPECT_EQ(viestit(), QStringList{kieli.hae_muuttujin(QStringLiteral("LoanCenter.Loan.Error.TooLong"))});
    tallenna();
    const auto l = luettu();
    EXPECT_EQ(nimella(*l, QStringLiteral("Alpha"))->lainahistoria, ennen);
    EXPECT_TRUE(nimella(*l, QStringLiteral("Alpha"))->lainassa.isEmpty());
    // Beta's history has room, yet Beta is not lent either.
    EXPECT_TRUE(nimella(*l, QStringLiteral("Beta"))->lainassa.isEmpty()) << "the loan is refused as a whole";
}

TEST_F(RefusedInputTest, TheProfilesAndTheRenameDialogWriteOnlyWhatTheFileCanHold)
{
    QString profiilissa, nimessa;
    // Answers the borrower profile dialog: types a name, pastes and types a phone number, adds the
    // profile and confirms with OK.
    scripted().answerModal([&profiilissa](QDialog &d) {
        auto &p = static_cast<Tlainaajaprofiilit_form &>(d);
        p.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&p));
        p.nimi_edit->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), p.nimi_edit);
        kirjoita_nappaimin(p.nimi_edit, QStringLiteral("Łukasz Żak"));
        profiilissa = huomautus(&p);
        p.puh_edit->setFocus(Qt::OtherFocusReason);
        // The pasted minus sign U+2212 is left out, so only 555 is kept, and 1234 is typed after
        // it.
        liita(p.puh_edit, QStringLiteral("\u2212555"));
        QTest::keyClicks(p.puh_edit, QStringLiteral("1234"));
        QTest::mouseClick(p.lisaa_button, Qt::LeftButton);
        QTest::mouseClick(p.ok, Qt::LeftButton);
        return d.result();
    });
    f->findChild<QAction *>(QStringLiteral("Lainaajaprofiilit"))->trigger();
    EXPECT_TRUE(profiilissa.contains(QStringLiteral("Ł Ż"))) << profiilissa.toStdString();
    const QByteArray ini = readHomeFile(QStringLiteral("data/profiles.ini"));
    // The file holds the name, the phone number, an empty line and the profile separator, each
    // ended by CRLF.
    EXPECT_EQ(ini, QByteArray("ukasz ak\r\n5551234\r\n\r\n## next profile\r\n"));

    scripted().answerModal([&nimessa](QDialog &d) {
        auto &r = static_cast<Tmuuta_kentan_nimi_form &>(d);
        r.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&r));
        r.uusi_nimi->setFocus(Qt::OtherFocusReason);
        // The whole old name is selected, so the typed text replaces it.
        r.uusi_nimi->selectAll();
        // é is held and kept while Ł and ź are left out, giving "Scénariste ód"; the field name
        // read back after saving also ends with a colon.
        kirjoita_nappaimin(r.uusi_nimi, QStringLiteral("Scénariste Łódź"));
        nimessa = huomautus(&r);
        QTest::mouseClick(r.muuta_tama, Qt::LeftButton);
        return d.result();
    });
    // Clicking the additional field's label opens the rename dialog answered above.
    QTest::mouseClick(f->Kasikirjoitus, Qt::LeftButton, {}, f->Kasikirjoitus->rect().center());
    EXPECT_TRUE(nimessa.contains(QStringLiteral("Ł"))) << nimessa.toStdString();
    tallenna();
    EXPECT_EQ(nimella(*luettu(), QStringLiteral("Alpha"))->lisatieto_nimi[0], QStringLiteral("Scénariste ód:"));
}

} // namespace

// A value from elsewhere than the keyboard passes the same two rules: the
// characters a file cannot hold are left out and named, each once (a pair of
// surrogates as one character), and what is then longer than the field takes
// is not taken, its length named.
TEST(FieldValueFromAPage, LeavesOutWhatAFileCannotHoldAndRefusesWhatIsTooLong)
{
    const QString smiley = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString pisin(kPisinArvo, u'x');
    // Each case gives the value and the field's limit, then the expected results: the value taken
    // (none when refused), the characters left out, and the length named on refusal, or 0
    // otherwise.
    const struct {
        const char *nimi;
        QString arvo;
        qsizetype raja;
        std::optional<QString> otettu;
        QString hylatyt;
        qsizetype pituus;
    } cases[] = {
        {"held", QString::fromUtf8("Kyllä – “ok” €"), kPisinArvo, QString::fromUtf8("Kyllä – “ok” €"), {}, 0},
        {"left out, each once", QString::fromUtf8("a☺b") + smiley + QString::fromUtf8("c☺") + smiley,
         kPisinArvo, QStringLiteral("abc"), QString::fromUtf8("☺") + smiley, 0},
        {"a lone surrogate", QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"), kPisinArvo, QStringLiteral("ab"),
         QString(QChar(0xD800)), 0},
        {"the longest", pisin, kPisinArvo, pisin, {}, 0},
        {"one too long", pisin + u'x', kPisinArvo, std::nullopt, {}, kPisinArvo + 1},
        {"fits once left out", pisin + QString::fromUtf8("☺"), kPisinArvo, pisin, QString::fromUtf8("☺"), 0},
        {"a short field", QStringLiteral("123"), 2, std::nullopt, {}, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nimi);
        // Characters are left out before the length is checked. pisin plus ☺ therefore fits, while
        // pisin plus x is refused with length kPisinArvo+1. A lone surrogate is left out on its
        // own.
        const TKentanArvo t = kentan_arvo(c.arvo, c.raja);
        EXPECT_EQ(t.arvo, c.otettu);
        EXPECT_EQ(t.hylatyt, c.hylatyt);
        EXPECT_EQ(t.pituus, c.pituus);
        // huomautettavaa is true exactly when something was left out or the value was refused for
        // its length.
        EXPECT_EQ(t.huomautettavaa(), !c.hylatyt.isEmpty() || c.pituus > 0);
    }
}
