/*
 * A separate top-level window that keeps a reference to the log, not a copy, so the log must
 * outlive the window.
 */
#pragma once
// The debug window: a view over the program's log.
#include <QWidget>

class QCheckBox;
class QListWidget;
class QPushButton;
class TDebugLog;

class TDebug_Form : public QWidget {
    Q_OBJECT
public:
    explicit TDebug_Form(TDebugLog &log, QWidget *parent = nullptr);

    QListWidget *Debug_Box = nullptr;
    QCheckBox *debug_enabled = nullptr;
    QCheckBox *debug2file = nullptr;
    QCheckBox *keep_clear = nullptr;
    QPushButton *Clear_button = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void syncFlags();

    TDebugLog &m_log;
};
