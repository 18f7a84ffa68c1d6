#pragma once
// The interaction seam for tests: records what the program shows and answers
// from queues; nothing ever blocks on a modal window.
#include "platform/interaction.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <source_location>
#include <vector>

namespace qlt::test {

struct Shown {
    enum Kind { Message, Plain, OpenFile, SaveFile, Input, Modal };
    Kind kind;
    MsgType type = MsgType::Information;
    Buttons buttons = Buttons::Ok;
    QString text; // message text, dialog title, input prompt or window object name
    FileDialogRequest request{}; // file dialogs: what was asked for
};

class ScriptedInteraction final : public Interaction {
public:
    // Answers are taken in order; without one a box gets its "no" answer
    // (OK for OK boxes, No for questions, Cancel otherwise).
    void answer(int modalResult, std::source_location at = std::source_location::current())
    {
        m_answers.push_back({modalResult, at});
    }
    // The user presses Esc or clicks the box's close button: a box with OK
    // closes with OK, one with Cancel with Cancel; a Yes/No question stays
    // open for the next answer.
    void answerEscape(std::source_location at = std::source_location::current()) { m_answers.push_back({kEscape, at}); }
    // Esc, and behind it a Yes that only a question still open after Esc
    // would take; dropQueued() afterwards tells whether it was left.
    void answerEscapeThenYes(std::source_location at = std::source_location::current())
    {
        m_answers.push_back({kEscape, at});
        m_answers.push_back({mrYes, at});
    }
    void answerFile(const std::optional<QString> &path, std::source_location at = std::source_location::current())
    {
        m_files.push_back({path ? (path->isNull() ? QStringLiteral("") : *path) : QString(), at});
    }
    void answerInput(const std::optional<QString> &text, std::source_location at = std::source_location::current())
    {
        m_inputs.push_back({text ? (text->isNull() ? QStringLiteral("") : *text) : QString(), at});
    }
    // The handler gets the window (already shown, not modal) and returns its result.
    void answerModal(std::function<int(QDialog &)> handler, std::source_location at = std::source_location::current())
    {
        m_modals.push_back({std::move(handler), at});
    }

    // Every window that opens when no queued handler is left gets this one,
    // for walks through commands that may or may not open a window. Unlike a
    // queued answer it need not take a window after each reset(), which drops
    // it; but a test that set one and in which it never took a window fails
    // when it ends, as its handler's checks never ran.
    void answerEveryModal(std::function<int(QDialog &)> handler,
                          std::source_location at = std::source_location::current())
    {
        m_everyModal = std::move(handler);
        if (!m_everyModalAt)
            m_everyModalAt = at;
    }

    const std::vector<Shown> &shown() const { return m_shown; }
    std::vector<QString> texts() const;
    int count(Shown::Kind kind) const;
    int beeps() const { return m_beeps; }
    // Forgets what was shown and queued. An answer still queued is one for a
    // box or window that never opened: that fails the running test.
    void reset();
    // reset() at the end of a test; a handler for every window that took none
    // in the whole test fails it too.
    void endTest();
    // What is queued and not taken yet, one line per answer; empty when all were used.
    QStringList unusedAnswers() const;
    // Forgets the message-box answers not taken yet and says how many there were.
    int dropQueued();

    int messageDlg(const QString &text, MsgType type, Buttons buttons) override;
    void showMessage(const QString &text) override;
    std::optional<QString> openFileName(const FileDialogRequest &request) override;
    std::optional<QString> saveFileName(const FileDialogRequest &request) override;
    std::optional<QString> inputBox(const QString &caption, const QString &prompt, const QString &value) override;
    int execModal(QDialog &dialog) override;
    void beep() override { ++m_beeps; }

private:
    static constexpr int kEscape = -1;
    // An answer and the line of the test that queued it.
    template <typename T> struct Queued {
        T value;
        std::source_location at;
    };
    std::vector<Shown> m_shown;
    std::deque<Queued<int>> m_answers;
    // A null string stands for a cancelled dialog.
    std::deque<Queued<QString>> m_files;
    std::deque<Queued<QString>> m_inputs;
    std::deque<Queued<std::function<int(QDialog &)>>> m_modals;
    std::function<int(QDialog &)> m_everyModal;
    // Where the test first set a handler for every window, and how many
    // windows such a handler took since: kept across reset() until endTest().
    std::optional<std::source_location> m_everyModalAt;
    int m_everyModalTook = 0;
    int m_beeps = 0;
};

// The instance installed by the test main.
ScriptedInteraction &scripted();

} // namespace qlt::test
