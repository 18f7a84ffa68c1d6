// A loan made or ended in the loan center is made for the whole tape: the
// main window's undo of the shown card never takes its part of it back, while
// a loan typed into the card is undone like any field. The whole program on a
// collection file, real keys and clicks, the file read back.
#include "main/program_fixture.h"

#include "lending/lainaa_form_code.h"

#include <QComboBox>
#include <QPushButton>

using namespace qlt::test;

namespace {

class LoanUndoTest : public ProgramTest {
protected:
    void nappain(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        f->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        QWidget *w = QApplication::focusWidget() ? QApplication::focusWidget() : f;
        QTest::keyClick(w, Qt::Key(key), mods);
        QApplication::processEvents();
    }

    // Lends the tape to the borrower in the loan center, opened with Ctrl+L.
    void lainaa(const QString &lainaaja, const QString &nauha)
    {
        scripted().answerModal([=](QDialog &d) {
            auto &l = static_cast<Tlainaa_form &>(d);
            QTest::keyClicks(l.lainaaja_edit->lineEdit(), lainaaja);
            QTest::keyClicks(l.kasetit_edit, nauha);
            QTest::mouseClick(l.Lainaa_button, Qt::LeftButton);
            QTest::mouseClick(l.sulje_button, Qt::LeftButton);
            return d.result();
        });
        nappain(Qt::Key_L, Qt::ControlModifier);
        EXPECT_EQ(scripted().count(Shown::Modal), 1);
        scripted().reset();
    }

    // Types over the whole "Lent to" field and leaves it with Tab.
    void kirjoita_lainaus(const QString &teksti)
    {
        f->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        f->lainassa_kentta->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == f->lainassa_kentta; }));
        QTest::keyClick(f->lainassa_kentta, Qt::Key_End);
        QTest::keyClick(f->lainassa_kentta, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClicks(f->lainassa_kentta, teksti);
        EXPECT_EQ(f->lainassa_kentta->text(), teksti);
        QTest::keyClick(f->lainassa_kentta, Qt::Key_Tab);
        QApplication::processEvents();
        ASSERT_EQ(korttilista[nykyinen_kortti].lainassa, teksti);
        f->lainassa_kentta->setFocus(Qt::OtherFocusReason);
    }
};

TEST_F(LoanUndoTest, UndoAfterLendingOrReturningKeepsTheWholeTapesLoan)
{
    const QString aiempi = QStringLiteral("Ann, lent on: 1.1.2020");
    kaynnista([&](TOmaList &l) {
        kortti(l, QStringLiteral("Alpha")).kasetilla = QStringLiteral("1");
        kortti(l, QStringLiteral("Beta")).kasetilla = QStringLiteral("1");
        TKortti &g = kortti(l, QStringLiteral("Gamma"));
        g.kasetilla = QStringLiteral("2");
        g.lainassa = aiempi;
        TKortti &d = kortti(l, QStringLiteral("Delta"));
        d.kasetilla = QStringLiteral("2");
        d.lainassa = aiempi;
    });
    ASSERT_FALSE(HasFatalFailure());

    const struct {
        const char *kortti;
        const char *lainaaja; // empty: the tape is returned
        const char *nauha;
    } kierrokset[] = {{"Alpha", "Bob", "1"}, {"Gamma", "", "2"}};
    for (const auto &k : kierrokset) {
        SCOPED_TRACE(k.kortti);
        nykyinen_kortti = indeksi(QString::fromLatin1(k.kortti));
        ASSERT_GE(nykyinen_kortti, 1);
        f->updatefields();
        // An edit of the card before the loan center, which undo does take back.
        kirjoita_loppuun(f->Vuosi_Kentta, QStringLiteral("1999"));

        const bool lainaa = *k.lainaaja != 0;
        scripted().answerModal([&](QDialog &d) {
            auto &l = static_cast<Tlainaa_form &>(d);
            QTest::keyClicks(l.lainaaja_edit->lineEdit(), QString::fromLatin1(k.lainaaja));
            QTest::keyClicks(l.kasetit_edit, QString::fromLatin1(k.nauha));
            QTest::mouseClick(lainaa ? l.Lainaa_button : l.palauta_button, Qt::LeftButton);
            QTest::mouseClick(l.sulje_button, Qt::LeftButton);
            return d.result();
        });
        nappain(Qt::Key_L, Qt::ControlModifier);
        EXPECT_EQ(scripted().count(Shown::Modal), 1);
        nappain(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(f->Vuosi_Kentta->text().isEmpty()) << "undo takes back the typed year";
        scripted().reset();
    }

    tallenna();
    const auto l = luettu();
    for (const char *nimi : {"Alpha", "Beta"}) {
        SCOPED_TRACE(nimi);
        const TKortti *k = nimella(*l, QString::fromLatin1(nimi));
        ASSERT_NE(k, nullptr);
        EXPECT_TRUE(k->lainassa.startsWith(QStringLiteral("Bob, "))) << k->lainassa.toStdString();
        ASSERT_EQ(k->lainahistoria.size(), 1);
        EXPECT_TRUE(k->lainahistoria[0].startsWith(QStringLiteral("#LENTTO# Bob,")));
        EXPECT_TRUE(k->vuosi.isEmpty());
    }
    for (const char *nimi : {"Gamma", "Delta"}) {
        SCOPED_TRACE(nimi);
        const TKortti *k = nimella(*l, QString::fromLatin1(nimi));
        ASSERT_NE(k, nullptr);
        EXPECT_TRUE(k->lainassa.isEmpty()) << k->lainassa.toStdString();
        ASSERT_EQ(k->lainahistoria.size(), 1);
        EXPECT_TRUE(k->lainahistoria[0].startsWith(QStringLiteral("#RETURNED#,")));
        EXPECT_TRUE(k->vuosi.isEmpty());
    }
}

// The loan center lends another tape between the typing and the undo: the
// typed loan of the shown card goes all the same.
TEST_F(LoanUndoTest, ALoanTypedIntoTheCardIsUndone)
{
    const QString aiempi = QStringLiteral("Ann, lent on: 1.1.2020");
    kaynnista([&](TOmaList &l) {
        TKortti &a = kortti(l, QStringLiteral("Alpha"));
        a.kasetilla = QStringLiteral("1");
        a.lainassa = aiempi;
        kortti(l, QStringLiteral("Beta")).kasetilla = QStringLiteral("2");
    });
    ASSERT_FALSE(HasFatalFailure());
    nykyinen_kortti = indeksi(QStringLiteral("Alpha"));
    f->updatefields();

    kirjoita_lainaus(QStringLiteral("Carl"));
    ASSERT_FALSE(HasFatalFailure());
    lainaa(QStringLiteral("Bob"), QStringLiteral("2"));
    EXPECT_EQ(f->lainassa_kentta->text(), QStringLiteral("Carl"));
    nappain(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f->lainassa_kentta->text(), aiempi);

    tallenna();
    const auto l = luettu();
    const TKortti *alpha = nimella(*l, QStringLiteral("Alpha"));
    const TKortti *beta = nimella(*l, QStringLiteral("Beta"));
    ASSERT_TRUE(alpha && beta);
    EXPECT_EQ(alpha->lainassa, aiempi);
    EXPECT_TRUE(alpha->lainahistoria.isEmpty());
    EXPECT_TRUE(beta->lainassa.startsWith(QStringLiteral("Bob, "))) << beta->lainassa.toStdString();
}

// After the loan center lent the shown card, a typed change of its loan is
// undone back to that loan, not to the card before the loan.
TEST_F(LoanUndoTest, UndoAfterALoanAndATypedChangeGivesTheLoanBack)
{
    kaynnista([&](TOmaList &l) { kortti(l, QStringLiteral("Gamma")).kasetilla = QStringLiteral("3"); });
    ASSERT_FALSE(HasFatalFailure());
    nykyinen_kortti = indeksi(QStringLiteral("Gamma"));
    f->updatefields();

    lainaa(QStringLiteral("Bob"), QStringLiteral("3"));
    const QString laina = f->lainassa_kentta->text();
    ASSERT_TRUE(laina.startsWith(QStringLiteral("Bob, "))) << laina.toStdString();
    kirjoita_lainaus(QStringLiteral("Carl"));
    ASSERT_FALSE(HasFatalFailure());
    nappain(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f->lainassa_kentta->text(), laina);
    // A second undo gives the same.
    nappain(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f->lainassa_kentta->text(), laina);

    tallenna();
    const auto l = luettu();
    const TKortti *gamma = nimella(*l, QStringLiteral("Gamma"));
    ASSERT_NE(gamma, nullptr);
    EXPECT_EQ(gamma->lainassa, laina);
    ASSERT_EQ(gamma->lainahistoria.size(), 1);
    EXPECT_TRUE(gamma->lainahistoria[0].startsWith(QStringLiteral("#LENTTO# Bob,")));
}

} // namespace
