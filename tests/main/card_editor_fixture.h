#pragma once
// The main window shown and active over a small collection, for tests that
// drive the card editor with real keys, focus changes and clicks.
#include "main_form_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace qlt::test {

// Types text as key clicks; letters outside ASCII carry their own text.
inline void kirjoita_nappaimin(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(w, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
    }
}

class CardEditorTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        nimilista.clear();
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        korttilista.muutettu = false;
    }

    // Replaces the collection with cards of these names and shows card 1.
    void kortit(std::initializer_list<const char *> nimet)
    {
        tyhjenna_lista();
        for (const char *n : nimet)
            lisaa_kortti(QString::fromUtf8(n));
        nykyinen_kortti = 1;
        form->updatefields();
        korttilista.muutettu = false;
    }

    static void kirjoita(QWidget *w, const QString &text) { kirjoita_nappaimin(w, text); }

    // Gives a field the focus, types the text and leaves the field with Tab.
    void kirjoita_ja_poistu(QWidget *field, const QString &text, bool clear = true)
    {
        field->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        QWidget *target = QApplication::focusWidget();
        if (clear) {
            if (auto *le = qobject_cast<QLineEdit *>(field))
                le->clear();
            else if (auto *c = qobject_cast<QComboBox *>(field))
                c->setEditText(QString());
        }
        if (!text.isEmpty())
            kirjoita(target, text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }

    static QString teksti(QWidget *field)
    {
        if (auto *le = qobject_cast<QLineEdit *>(field))
            return le->text();
        return static_cast<QComboBox *>(field)->currentText();
    }
};

} // namespace qlt::test
