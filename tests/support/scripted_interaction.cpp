/*
 * Stands in for the program's dialogs in tests. Each box, file dialog, input box or modal window
 * is recorded in m_shown and answered from the front of its own queue, which the answer* methods
 * fill. When that queue is empty, a fixed default answer is used. reset() and endTest() report
 * answers or an every-window handler that no window took as gtest failures, then clear the state.
 */
#include "support/scripted_interaction.h"

#include <QDialog>
#include <gtest/gtest.h>

namespace qlt::test {
namespace {

// Both an empty queue and a queued null string give std::nullopt, a cancel. answerFile and
// answerInput turn a given null string into an empty one, so only a queued nullopt reads as
// cancel.
std::optional<QString> pop(auto &queue)
{
    if (queue.empty())
        return std::nullopt;
    const QString a = queue.front().value;
    queue.pop_front();
    if (a.isNull())
        return std::nullopt;
    return a;
}

QString queuedAt(const std::source_location &at)
{
    const QString file = QString::fromUtf8(at.file_name());
    return QStringLiteral(" (queued at %1:%2)").arg(file.mid(file.lastIndexOf(u'/') + 1)).arg(at.line());
}

} // namespace

std::vector<QString> ScriptedInteraction::texts() const
{
    std::vector<QString> out;
    for (const Shown &s : m_shown)
        out.push_back(s.text);
    return out;
}

int ScriptedInteraction::count(Shown::Kind kind) const
{
    int n = 0;
    for (const Shown &s : m_shown)
        n += s.kind == kind;
    return n;
}

QStringList ScriptedInteraction::unusedAnswers() const
{
    QStringList out;
    for (const auto &a : m_answers)
        out << (a.value == kEscape ? QStringLiteral("message box: Esc") : QStringLiteral("message box: answer %1").arg(a.value))
                + queuedAt(a.at);
    // A null string is shown as cancel, matching what pop() returns for it; any other text is
    // quoted.
    const auto shownPath = [](const QString &a) { return a.isNull() ? QStringLiteral("cancel") : u'"' + a + u'"'; };
    for (const auto &f : m_files)
        out << QStringLiteral("file dialog: ") + shownPath(f.value) + queuedAt(f.at);
    for (const auto &i : m_inputs)
        out << QStringLiteral("input box: ") + shownPath(i.value) + queuedAt(i.at);
    for (const auto &m : m_modals)
        out << QStringLiteral("modal window: a handler") + queuedAt(m.at);
    return out;
}

// Only message-box answers are dropped; the file, input and modal queues are kept.
int ScriptedInteraction::dropQueued()
{
    const int n = int(m_answers.size());
    m_answers.clear();
    return n;
}

void ScriptedInteraction::reset()
{
    // Leftovers are reported before the queues are cleared, so the failure names the lines that
    // queued them beside what was actually shown.
    const QStringList unused = unusedAnswers();
    if (!unused.isEmpty()) {
        QStringList seen;
        for (const Shown &s : m_shown)
            seen << s.text;
        ADD_FAILURE() << "answers queued for boxes or windows that never opened:\n  "
                      << unused.join(QStringLiteral("\n  ")).toStdString() << "\nshown: "
                      << (seen.isEmpty() ? QStringLiteral("nothing") : seen.join(QStringLiteral(" | "))).toStdString();
    }
    m_shown.clear();
    m_answers.clear();
    m_files.clear();
    m_inputs.clear();
    m_modals.clear();
    // m_everyModalAt and m_everyModalTook stay, so endTest() can judge the handler over every
    // reset in the test.
    m_everyModal = nullptr;
    m_beeps = 0;
}

void ScriptedInteraction::endTest()
{
    // reset() runs first, so leftover queued answers fail the test as well.
    reset();
    // answerEveryModal keeps only the first location, and the message turns "queued at" into "set
    // at".
    if (m_everyModalAt && m_everyModalTook == 0)
        ADD_FAILURE() << "a handler for every window was set and no window opened"
                      << queuedAt(*m_everyModalAt).replace(QStringLiteral("queued"), QStringLiteral("set")).toStdString();
    m_everyModalAt.reset();
    m_everyModalTook = 0;
}

int ScriptedInteraction::messageDlg(const QString &text, MsgType type, Buttons buttons)
{
    m_shown.push_back({Shown::Message, type, buttons, text});
    // On YesNo, Esc leaves the question open and the loop tries the next answer. So
    // answerEscapeThenYes gives mrYes there, while OkCancel returns mrCancel and leaves the Yes
    // queued for dropQueued().
    while (!m_answers.empty()) {
        const int a = m_answers.front().value;
        m_answers.pop_front();
        if (a != kEscape)
            return a;
        // What Esc must do, stated here rather than taken from the program.
        switch (buttons) {
        case Buttons::Ok: return mrOk;
        case Buttons::OkCancel:
        case Buttons::YesNoCancel:
        case Buttons::YesNoSeries: return mrCancel; // ends the whole series
        case Buttons::YesNoKeep: return mrNo;
        case Buttons::YesNo: break; // the question stays open
        }
    }
    // The default branch serves OkCancel and YesNoCancel, which both get mrCancel.
    switch (buttons) {
    case Buttons::Ok: return mrOk;
    case Buttons::YesNo:
    case Buttons::YesNoSeries:
    case Buttons::YesNoKeep: return mrNo;
    default: return mrCancel;
    }
}

void ScriptedInteraction::showMessage(const QString &text)
{
    m_shown.push_back({Shown::Plain, MsgType::Information, Buttons::Ok, text});
}

std::optional<QString> ScriptedInteraction::openFileName(const FileDialogRequest &request)
{
    // Open and save dialogs share m_files, so their answers are taken in the order the dialogs
    // open, whatever their kind.
    m_shown.push_back({Shown::OpenFile, MsgType::Information, Buttons::OkCancel, request.title, request});
    return pop(m_files);
}

std::optional<QString> ScriptedInteraction::saveFileName(const FileDialogRequest &request)
{
    m_shown.push_back({Shown::SaveFile, MsgType::Information, Buttons::OkCancel, request.title, request});
    return pop(m_files);
}

// The caption and initial value are ignored; only the prompt is recorded as the text.
std::optional<QString> ScriptedInteraction::inputBox(const QString &, const QString &prompt, const QString &)
{
    m_shown.push_back({Shown::Input, MsgType::Information, Buttons::OkCancel, prompt});
    return pop(m_inputs);
}

int ScriptedInteraction::execModal(QDialog &dialog)
{
    m_shown.push_back({Shown::Modal, MsgType::Information, Buttons::OkCancel, dialog.objectName()});
    // A queued handler wins over the every-window handler. Only a window taken by the latter
    // counts in m_everyModalTook, which endTest() checks.
    std::function<int(QDialog &)> handler = m_everyModal;
    if (!m_modals.empty()) {
        handler = std::move(m_modals.front().value);
        m_modals.pop_front();
    } else if (handler) {
        ++m_everyModalTook;
    }
    // Without any handler, the window is never shown and the result is mrCancel.
    if (!handler)
        return mrCancel;
    // The handler runs synchronously on a visible window, and the window is hidden again before
    // its result is returned.
    dialog.show();
    const int result = handler(dialog);
    dialog.hide();
    return result;
}

} // namespace qlt::test
