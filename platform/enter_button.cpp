/*
 * Makes Return or keypad Enter act on a widget through event filters parented to that widget, so
 * each filter is deleted with it. A filter that handles the key returns true, which keeps the
 * press from the widget's own handling.
 */
#include "platform/enter_button.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace qlt {
namespace {

bool isEnter(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    // Shift is allowed; Ctrl, Alt or Meta with Enter is left to other handlers.
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

class EnterClicks : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!isEnter(event))
            return false;
        // The cast relies on this filter being installed only on a QPushButton, as
        // clickOnEnterWhenFocused does.
        static_cast<QPushButton *>(watched)->click();
        return true;
    }
};

class EnterRuns : public QObject {
public:
    EnterRuns(QObject *parent, std::function<void()> action) : QObject(parent), m_action(std::move(action)) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (!isEnter(event))
            return false;
        m_action();
        return true;
    }

private:
    std::function<void()> m_action;
};

} // namespace

void clickOnEnterWhenFocused(QPushButton *button)
{
    // Without autoDefault, focus does not make the button the dialog's default; the filter then
    // clicks it on Enter only while it has focus.
    button->setAutoDefault(false);
    button->installEventFilter(new EnterClicks(button));
}

void runOnEnter(QWidget *widget, std::function<void()> action)
{
    widget->installEventFilter(new EnterRuns(widget, std::move(action)));
}

} // namespace qlt
