// Picking cards for the loan center offers every card of the collection, also
// right after a search filled the card list with its hits. The whole program,
// real keys and clicks.
#include "main/program_fixture.h"

#include "lending/lainaa_form_code.h"
#include "main/etsi_form_code.h"
#include "main/lista.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

using namespace qlt::test;

namespace {

class PickAfterSearchTest : public ProgramTest {
protected:
    // The names in the card list's rows.
    static QStringList rivien_nimet()
    {
        QStringList nimet;
        for (int r = 1; r < Lista_Form->RowCount(); ++r)
            nimet << Lista_Form->solu(2, r);
        nimet.sort();
        return nimet;
    }
};

// F3, "jones", Enter lists the two hits; Esc closes the list. Ctrl+L and
// "Pick from list" then offer all four cards, and Enter picks among them.
TEST_F(PickAfterSearchTest, PickFromListOffersEveryCardAfterASearch)
{
    kaynnista([](TOmaList &l) {
        kortti(l, QStringLiteral("Jones Alpha")).kasetilla = QStringLiteral("1");
        kortti(l, QStringLiteral("Beta")).kasetilla = QStringLiteral("2");
        kortti(l, QStringLiteral("Gamma")).kasetilla = QStringLiteral("3");
        kortti(l, QStringLiteral("Delta Jones")).kasetilla = QStringLiteral("4");
    });
    ASSERT_FALSE(HasFatalFailure());

    scripted().answerModal([](QDialog &d) {
        auto &etsi = static_cast<Tetsi_form &>(d);
        EXPECT_TRUE(etsi.listaan_chbox->isChecked());
        QTest::keyClicks(etsi.hakusanat_edit, QStringLiteral("jones"));
        QTest::keyClick(etsi.hakusanat_edit, Qt::Key_Return);
        return d.result();
    });
    nappain(Qt::Key_F3);
    ASSERT_EQ(scripted().count(Shown::Modal), 1);
    ASSERT_NE(Lista_Form, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([] { return Lista_Form->isVisible(); }));
    ASSERT_EQ(rivien_nimet(), QStringList({"Delta Jones", "Jones Alpha"}));
    Lista_Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Lista_Form));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : Lista_Form, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([] { return !Lista_Form->isVisible(); }));

    QStringList tarjotut;
    QString kasetit;
    scripted().answerModal([](QDialog &d) {
        auto &l = static_cast<Tlainaa_form &>(d);
        QTest::mouseClick(l.select_from_list, Qt::LeftButton);
        return d.result();
    });
    scripted().answerModal([&](QDialog &d) {
        EXPECT_EQ(&d, Lista_Form);
        tarjotut = rivien_nimet();
        // Every row picked with Enter, then Esc ends the picking.
        QWidget *g = Lista_Form->ListaGrid;
        g->setFocus();
        QTest::keyClick(g, Qt::Key_Home, Qt::ControlModifier);
        for (int r = 1; r < Lista_Form->RowCount(); ++r) {
            if (r > 1)
                QTest::keyClick(g, Qt::Key_Down);
            QTest::keyClick(g, Qt::Key_Return);
        }
        QTest::keyClick(g, Qt::Key_Escape);
        return d.result();
    });
    scripted().answerModal([&](QDialog &d) {
        kasetit = static_cast<Tlainaa_form &>(d).kasetit_edit->text();
        return sulje(d);
    });
    nappain(Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(scripted().count(Shown::Modal), 4);
    EXPECT_EQ(tarjotut, QStringList({"Beta", "Delta Jones", "Gamma", "Jones Alpha"}));
    QStringList poimitut = kasetit.split(QStringLiteral(", "));
    poimitut.sort();
    EXPECT_EQ(poimitut, QStringList({"1", "2", "3", "4"}));
}

} // namespace
