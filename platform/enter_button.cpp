#include "platform/enter_button.h"

#include <QKeyEvent>
#include <QPushButton>

namespace qlt {
namespace {

class EnterClicks : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
                static_cast<QPushButton *>(watched)->click();
                return true;
            }
        }
        return false;
    }
};

} // namespace

void clickOnEnterWhenFocused(QPushButton *button)
{
    button->setAutoDefault(false);
    button->installEventFilter(new EnterClicks(button));
}

} // namespace qlt
