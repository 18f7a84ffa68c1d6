#pragma once
// The interaction seam for tests: records what the program shows and answers
// from queues; nothing ever blocks on a modal window.
#include "platform/interaction.h"

#include <QString>
#include <deque>
#include <functional>
#include <optional>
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
    void answer(int modalResult) { m_answers.push_back(modalResult); }
    // The user presses Esc or clicks the box's close button: the box gets
    // what the program's boxes give for that, or stays for the next answer.
    void answerEscape() { m_answers.push_back(kEscape); }
    void answerFile(const std::optional<QString> &path) { m_files.push_back(path ? (path->isNull() ? QStringLiteral("") : *path) : QString()); }
    void answerInput(const std::optional<QString> &text) { m_inputs.push_back(text ? (text->isNull() ? QStringLiteral("") : *text) : QString()); }
    // The handler gets the window (already shown, not modal) and returns its result.
    void answerModal(std::function<int(QDialog &)> handler) { m_modals.push_back(std::move(handler)); }

    const std::vector<Shown> &shown() const { return m_shown; }
    std::vector<QString> texts() const;
    int count(Shown::Kind kind) const;
    int beeps() const { return m_beeps; }
    void reset();

    int messageDlg(const QString &text, MsgType type, Buttons buttons) override;
    void showMessage(const QString &text) override;
    std::optional<QString> openFileName(const FileDialogRequest &request) override;
    std::optional<QString> saveFileName(const FileDialogRequest &request) override;
    std::optional<QString> inputBox(const QString &caption, const QString &prompt, const QString &value) override;
    int execModal(QDialog &dialog) override;
    void beep() override { ++m_beeps; }

private:
    static constexpr int kEscape = -1;
    std::vector<Shown> m_shown;
    std::deque<int> m_answers;
    // A null string stands for a cancelled dialog.
    std::deque<QString> m_files;
    std::deque<QString> m_inputs;
    std::deque<std::function<int(QDialog &)>> m_modals;
    int m_beeps = 0;
};

// The instance installed by the test main.
ScriptedInteraction &scripted();

} // namespace qlt::test
