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
        for (const char *nimi : {"Gamma", "Delta"}) {
            TKortti &k = kortti(l, QString::fromLatin1(nimi));
            k.kasetilla = QStringLiteral("2");
            k.lainassa = aiempi;
        }
        TKortti &e = kortti(l, QStringLiteral("Epsilon"));
        e.kasetilla = QStringLiteral("3");
        e.lainassa = QStringLiteral("Eve, lent on: 2.2.2020");
        TKortti &z = kortti(l, QStringLiteral("Zeta"));
        z.kasetilla = QStringLiteral("4");
        z.lainassa = QStringLiteral("Fay, lent on: 3.3.2020");
    });
    ASSERT_FALSE(HasFatalFailure());

    enum Painike { Lainaa, Palauta, PalautaKaikki };
    const struct {
        const char *kortti;
        const char *lainaaja;
        const char *nauha;
        Painike painike;
        const char *jalkeen; // how the shown card's loan starts after the undo
    } kierrokset[] = {
        {"Alpha", "Bob", "1", Lainaa, "Bob, "},
        {"Gamma", "", "2", Palauta, ""},
        {"Epsilon", "Eve", "", Palauta, ""},
        {"Zeta", "", "", PalautaKaikki, ""},
    };
    for (const auto &k : kierrokset) {
        SCOPED_TRACE(k.kortti);
        nykyinen_kortti = indeksi(QString::fromLatin1(k.kortti));
        ASSERT_GE(nykyinen_kortti, 1);
        f->updatefields();
        // An edit of the card before the loan center, which undo does take back.
        kirjoita_loppuun(f->Vuosi_Kentta, QStringLiteral("1999"));

        scripted().answerModal([&](QDialog &d) {
            auto &l = static_cast<Tlainaa_form &>(d);
            QTest::keyClicks(l.lainaaja_edit->lineEdit(), QString::fromLatin1(k.lainaaja));
            QTest::keyClicks(l.kasetit_edit, QString::fromLatin1(k.nauha));
            if (k.painike == PalautaKaikki)
                scripted().answer(qlt::mrYes);
            QPushButton *painikkeet[] = {l.Lainaa_button, l.palauta_button, l.palauta_kaikki_button};
            QTest::mouseClick(painikkeet[k.painike], Qt::LeftButton);
            QTest::mouseClick(l.sulje_button, Qt::LeftButton);
            return d.result();
        });
        nappain(Qt::Key_L, Qt::ControlModifier);
        EXPECT_EQ(scripted().count(Shown::Modal), 1);
        nappain(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(f->Vuosi_Kentta->text().isEmpty()) << "undo takes back the typed year";
        const QString laina = f->lainassa_kentta->text();
        EXPECT_TRUE(*k.jalkeen ? laina.startsWith(QString::fromLatin1(k.jalkeen)) : laina.isEmpty()) << laina.toStdString();
        scripted().reset();
    }

    tallenna();
    const auto l = luettu();
    const struct {
        const char *nimi;
        const char *historia; // the one entry it starts with; empty: none
    } kortit[] = {{"Alpha", "#LENTTO# Bob,"}, {"Beta", "#LENTTO# Bob,"}, {"Gamma", "#RETURNED#,"},
                  {"Delta", "#RETURNED#,"}, {"Epsilon", ""}, {"Zeta", ""}};
    for (const auto &o : kortit) {
        SCOPED_TRACE(o.nimi);
        const TKortti *k = nimella(*l, QString::fromLatin1(o.nimi));
        ASSERT_NE(k, nullptr);
        // Returning all at the end takes back every loan.
        EXPECT_TRUE(k->lainassa.isEmpty()) << k->lainassa.toStdString();
        ASSERT_EQ(k->lainahistoria.size(), *o.historia ? 1 : 0);
        if (*o.historia)
            EXPECT_TRUE(k->lainahistoria[0].startsWith(QString::fromLatin1(o.historia)));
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
