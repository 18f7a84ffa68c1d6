/*
 * Builds the debug window over a TDebugLog. The list starts with the log's existing lines, and the
 * three check boxes mirror the log's flags. The boxes and the Clear button write only to the log.
 * The log's signals for added lines, trimmed lines, clearing and flag changes are what update the
 * list and the boxes, so the window reflects the log and never keeps state of its own.
 */
#include "main/debugger_form.h"

#include "core/debugger.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>

namespace {
// Only the height is fixed; the width can change, and resizeEvent makes the list follow it.
constexpr int kHeight = 518;
constexpr int kWidth = 420;
} // namespace

TDebug_Form::TDebug_Form(TDebugLog &log, QWidget *parent) : QWidget(parent, Qt::Window), m_log(log)
{
    setObjectName(QStringLiteral("Debug_Form"));
    setWindowTitle(QStringLiteral("Debuggeri"));
    setFixedHeight(kHeight);
    resize(kWidth, kHeight);

    Debug_Box = new QListWidget(this);
    Debug_Box->setObjectName(QStringLiteral("Debug_Box"));
    Debug_Box->setGeometry(0, 0, kWidth - 10, 420);

    debug_enabled = new QCheckBox(QStringLiteral("Debuggeri näytölle"), this);
    debug_enabled->setObjectName(QStringLiteral("debug_enabled"));
    debug_enabled->setGeometry(8, 428, 200, 20);

    debug2file = new QCheckBox(QStringLiteral("Debuggeri tiedostoon"), this);
    debug2file->setObjectName(QStringLiteral("debug2file"));
    debug2file->setGeometry(8, 452, 200, 20);

    keep_clear = new QCheckBox(QStringLiteral("Remove old"), this);
    keep_clear->setObjectName(QStringLiteral("keep_clear"));
    keep_clear->setGeometry(8, 476, 200, 20);

    Clear_button = new QPushButton(QStringLiteral("Clear"), this);
    Clear_button->setObjectName(QStringLiteral("Clear_button"));
    Clear_button->setGeometry(kWidth - 100, 440, 80, 25);

    for (const QString &line : m_log.lines())
        Debug_Box->addItem(line);
    // The boxes take the log's flags before their toggled connections exist, so this first setting
    // writes nothing back.
    syncFlags();

    connect(debug_enabled, &QCheckBox::toggled, &m_log, &TDebugLog::setDebugEnabled);
    connect(debug2file, &QCheckBox::toggled, &m_log, &TDebugLog::setDebug2file);
    connect(keep_clear, &QCheckBox::toggled, &m_log, [this](bool on) {
        m_log.setKeepClear(on);
        // Trimming runs on every toggle, whether the box was turned on or off.
        m_log.karsi_debug();
    });
    connect(Clear_button, &QPushButton::clicked, &m_log, &TDebugLog::clear);

    connect(&m_log, &TDebugLog::flagsChanged, this, &TDebug_Form::syncFlags);
    connect(&m_log, &TDebugLog::lineAdded, this, [this](const QString &line) {
        Debug_Box->addItem(line);
        Debug_Box->repaint();
    });
    connect(&m_log, &TDebugLog::trimmedFront, this, [this](int count) {
        // The count may exceed the list's length, so the loop stops when the list is empty;
        // takeItem gives up ownership, hence the delete.
        for (int i = 0; i < count && Debug_Box->count() > 0; ++i)
            delete Debug_Box->takeItem(0);
    });
    connect(&m_log, &TDebugLog::cleared, Debug_Box, &QListWidget::clear);

    // Each run starts a new log file.
    m_log.poista_lokitiedosto();
}

void TDebug_Form::syncFlags()
{
    // Blocking stops setChecked from emitting toggled, which would write the same flag back to the
    // log and make it report a change again.
    const QSignalBlocker b1(debug_enabled), b2(debug2file), b3(keep_clear);
    debug_enabled->setChecked(m_log.debug_enabled());
    debug2file->setChecked(m_log.debug2file());
    keep_clear->setChecked(m_log.keep_clear());
}

void TDebug_Form::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Debug_Box->resize(width() - 10, Debug_Box->height());
}
