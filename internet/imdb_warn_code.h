#pragma once
// The usage agreement shown before the first look-up on the movie site.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class Timdb_warning : public QDialog {
    Q_OBJECT
public:
    explicit Timdb_warning(QWidget *parent = nullptr);

    // The agreement as the memo shows it, line by line.
    static QString teksti();

    QPlainTextEdit *Memo = nullptr;
    QPushButton *agree_button = nullptr;  // modal result 1
    QPushButton *cancel_button = nullptr; // modal result 2, also Esc and the close box

protected:
    void showEvent(QShowEvent *event) override;
};
