#pragma once

#include <functional>

class QPushButton;
class QWidget;

namespace qlt {

// The button is never the dialog's automatic default, so Enter in an edit of
// its window presses nothing; Enter on the button itself, when it has the
// focus, presses it as Space does.
void clickOnEnterWhenFocused(QPushButton *button);

// Enter on the widget, while it has the focus, runs the action and goes no
// further: for a list whose double click acts on its current row.
void runOnEnter(QWidget *widget, std::function<void()> action);

} // namespace qlt
