// Work a left field posts to the event queue (the tape-length question, the
// format warning, the database look-up) runs the moment after, or not at all.
#include "card_editor_fixture.h"

#include "core/asetukset_form_code.h"
#include "platform/posted_windows.h"

#include <QDialog>
#include <QTimer>

using qlt::test::CardEditorTest;
using qlt::test::scripted;

namespace {

// Opens a real modal window for the file choice, as the file dialog does.
class ModaaliValitsin final : public qlt::Interaction {
public:
    std::function<void()> auki;

    int messageDlg(const QString &t, qlt::MsgType ty, qlt::Buttons b) override { return scripted().messageDlg(t, ty, b); }
    void showMessage(const QString &t) override { scripted().showMessage(t); }
    std::optional<QString> openFileName(const qlt::FileDialogRequest &) override
    {
        QDialog d;
        QTimer::singleShot(30, &d, [&] {
            if (auki)
                auki();
            d.reject();
        });
        d.exec();
        return std::nullopt;
    }
    std::optional<QString> saveFileName(const qlt::FileDialogRequest &r) override { return scripted().saveFileName(r); }
    std::optional<QString> inputBox(const QString &c, const QString &p, const QString &v) override
    {
        return scripted().inputBox(c, p, v);
    }
    int execModal(QDialog &d) override { return scripted().execModal(d); }
    void beep() override {}
};

} // namespace

TEST_F(CardEditorTest, AQuestionPostedBeforeACommandsWindowNeverComesOverIt)
{
    auto &a = asetukset_form();
    a.kysy_pituus.set(true);
    a.ala_kysy_jos.set(false);
    int kysytty = 0;
    form->komennot.kysy_nauhan_pituus = [&] { ++kysytty; };
    kortit({"A"});
    korttilista[1].kasetilla = QStringLiteral("7");
    form->updatefields();

    // Ctrl+A in the tape field stores the card, whose rules post the
    // question, and then opens the file dialog.
    ModaaliValitsin valitsin;
    int aikana = -1;
    valitsin.auki = [&] { aikana = kysytty; };
    qlt::setUi(&valitsin);
    form->kasetilla_kentta->setFocus();
    QApplication::processEvents();
    QTest::keyClick(form->kasetilla_kentta, Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return qlt::postedWindowsWaiting() == 0; }));
    qlt::setUi(&scripted());
    EXPECT_EQ(aikana, 0) << "nothing came over the file dialog";
    EXPECT_EQ(kysytty, 0) << "nor after it, when its moment had passed";

    // Left as usual, the field asks.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->kasetilla_kentta->setFocus();
    QApplication::processEvents();
    QTest::keyClick(form->kasetilla_kentta, Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return kysytty == 1; }));
    a.kysy_pituus.set(false);
}
