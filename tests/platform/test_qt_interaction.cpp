#include "platform/qt_interaction.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Runs after the next modal window has opened: records what it shows and
// answers it with the given button (or accepts an input dialog).
struct ModalReader {
    QString text;
    QString title;
    Qt::TextFormat format = Qt::AutoText;
    bool seen = false;

    void answerNext(QMessageBox::StandardButton button = QMessageBox::Ok)
    {
        QTimer::singleShot(0, [this, button] {
            QWidget *w = QApplication::activeModalWidget();
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                seen = true;
                text = box->text();
                title = box->windowTitle();
                format = box->textFormat();
                box->button(button)->click();
            } else if (auto *input = qobject_cast<QInputDialog *>(w)) {
                seen = true;
                text = input->labelText();
                title = input->windowTitle();
                if (auto *label = input->findChild<QLabel *>())
                    format = label->textFormat();
                input->accept();
            } else if (w) {
                w->close();
            }
        });
    }
};

} // namespace

// Language texts break their lines with CR ("|" in the language file); the
// shown dialogs must break there too, and show every text as written.
TEST(QtInteraction, LineBreaksOfTextsShowAsLineBreaks)
{
    struct Case {
        QString given;
        QString shown;
    } cases[] = {
        {"one\rtwo\rthree", "one\ntwo\nthree"},
        {"one\r\ntwo", "one\ntwo"},
        {"one\ntwo", "one\ntwo"},
        {"no break", "no break"},
        {"<b>File</b> <i>x</i>.qlt", "<b>File</b> <i>x</i>.qlt"},
    };
    qlt::QtInteraction ui;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        ModalReader box;
        box.answerNext();
        EXPECT_EQ(ui.messageDlg(c.given, qlt::MsgType::Warning, qlt::Buttons::Ok), qlt::mrOk);
        ASSERT_TRUE(box.seen);
        EXPECT_EQ(box.text.toStdString(), c.shown.toStdString());
        EXPECT_EQ(box.format, Qt::PlainText); // shown as written, never as markup

        ModalReader plain;
        plain.answerNext();
        ui.showMessage(c.given);
        ASSERT_TRUE(plain.seen);
        EXPECT_EQ(plain.text.toStdString(), c.shown.toStdString());
        EXPECT_EQ(plain.format, Qt::PlainText);
        EXPECT_EQ(plain.title, QApplication::applicationDisplayName());

        ModalReader input;
        input.answerNext();
        EXPECT_EQ(ui.inputBox("Caption", c.given, "value"), std::optional<QString>("value"));
        ASSERT_TRUE(input.seen);
        EXPECT_EQ(input.text.toStdString(), c.shown.toStdString());
        EXPECT_EQ(input.format, Qt::PlainText);
        EXPECT_EQ(input.title, "Caption");
    }
}

TEST(QtInteraction, QuestionsAnswerWithTheButtonPressed)
{
    qlt::QtInteraction ui;
    for (auto [button, result] : {std::pair{QMessageBox::Yes, qlt::mrYes}, std::pair{QMessageBox::No, qlt::mrNo}}) {
        ModalReader box;
        box.answerNext(button);
        EXPECT_EQ(ui.messageDlg("Save?", qlt::MsgType::Confirmation, qlt::Buttons::YesNo), result);
        EXPECT_TRUE(box.seen);
    }
}

// At a Yes/No question Esc and the close box do nothing: the box waits for
// Yes or No. Boxes with an OK or a Cancel button still close on them, and so
// does a question of a series, which they end without a No, and a question
// whose No keeps everything as it is, which they answer No.
TEST(QtInteraction, EscAndTheCloseBoxAnswerOnlyBoxesThatCanBeCancelled)
{
    struct Case {
        qlt::Buttons buttons;
        std::optional<int> onEscape; // nothing: the box stays open
    } cases[] = {
        {qlt::Buttons::YesNo, std::nullopt},
        {qlt::Buttons::Ok, qlt::mrOk},
        {qlt::Buttons::OkCancel, qlt::mrCancel},
        {qlt::Buttons::YesNoCancel, qlt::mrCancel},
        {qlt::Buttons::YesNoSeries, qlt::mrCancel},
        {qlt::Buttons::YesNoKeep, qlt::mrNo},
    };
    qlt::QtInteraction ui;
    for (const Case &c : cases) {
        for (bool closeBox : {false, true}) {
            SCOPED_TRACE(int(c.buttons) * 10 + closeBox);
            bool stayed = false;
            bool hadCloseButton = true;
            QTimer::singleShot(0, [&] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                ASSERT_TRUE(box);
                hadCloseButton = box->windowFlags().testFlag(Qt::WindowCloseButtonHint);
                if (closeBox)
                    box->close();
                else
                    QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Escape);
                QApplication::processEvents();
                stayed = box->isVisible();
                if (stayed)
                    box->button(QMessageBox::Yes)->click();
            });
            const int result = ui.messageDlg("Save?", qlt::MsgType::Information, c.buttons);
            EXPECT_EQ(stayed, !c.onEscape);
            EXPECT_EQ(result, c.onEscape.value_or(qlt::mrYes));
            EXPECT_EQ(hadCloseButton, c.onEscape.has_value());
        }
    }
}
