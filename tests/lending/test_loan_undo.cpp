// A loan made or ended in the loan center is made for the whole tape: the
// main window's undo of the shown card never takes its part of it back. The
// whole program on a collection file, real keys and clicks, the file read back.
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

} // namespace
