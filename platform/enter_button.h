#pragma once

class QPushButton;

namespace qlt {

// The button is never the dialog's automatic default, so Enter in an edit of
// its window presses nothing; Enter on the button itself, when it has the
// focus, presses it as Space does.
void clickOnEnterWhenFocused(QPushButton *button);

} // namespace qlt
