#pragma once
// The thanks window, which can also show the list of shortcut keys.
#include <QDialog>
#include <QStringList>

class QPlainTextEdit;

class Tkiitokset_form : public QDialog {
    Q_OBJECT
public:
    static constexpr int kLeveys = 434;
    static constexpr int kKorkeus = 274;

    explicit Tkiitokset_form(QWidget *parent = nullptr);

    // Shows the shortcut list instead of the thanks.
    void pikanappaimet();

    // The texts of the two memos, line by line.
    static QStringList kiitosrivit();
    static QStringList pikanappainrivit();

    QPlainTextEdit *kiitokset_memo = nullptr;
    QPlainTextEdit *pikanappaimet_memo = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

// Help > Thanks and Help > Shortcuts (F1): the window, modal, released.
void nayta_kiitokset(QWidget *parent, bool pikanappaimet);
