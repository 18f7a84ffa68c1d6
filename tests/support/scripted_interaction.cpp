#include "support/scripted_interaction.h"

#include <QDialog>

namespace qlt::test {
namespace {

std::optional<QString> pop(std::deque<QString> &queue)
{
    if (queue.empty())
        return std::nullopt;
    const QString a = queue.front();
    queue.pop_front();
    if (a.isNull())
        return std::nullopt;
    return a;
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

void ScriptedInteraction::reset()
{
    m_shown.clear();
    m_answers.clear();
    m_files.clear();
    m_inputs.clear();
    m_modals.clear();
    m_beeps = 0;
}

int ScriptedInteraction::messageDlg(const QString &text, MsgType type, Buttons buttons)
{
    m_shown.push_back({Shown::Message, type, buttons, text});
    while (!m_answers.empty()) {
        const int a = m_answers.front();
        m_answers.pop_front();
        if (a != kEscape)
            return a;
        if (const auto onEscape = escapeAnswer(buttons))
            return *onEscape;
    }
    switch (buttons) {
    case Buttons::Ok: return mrOk;
    case Buttons::YesNo:
    case Buttons::YesNoSeries: return mrNo;
    default: return mrCancel;
    }
}

void ScriptedInteraction::showMessage(const QString &text)
{
    m_shown.push_back({Shown::Plain, MsgType::Information, Buttons::Ok, text});
}

std::optional<QString> ScriptedInteraction::openFileName(const FileDialogRequest &request)
{
    m_shown.push_back({Shown::OpenFile, MsgType::Information, Buttons::OkCancel, request.title, request});
    return pop(m_files);
}

std::optional<QString> ScriptedInteraction::saveFileName(const FileDialogRequest &request)
{
    m_shown.push_back({Shown::SaveFile, MsgType::Information, Buttons::OkCancel, request.title, request});
    return pop(m_files);
}

std::optional<QString> ScriptedInteraction::inputBox(const QString &, const QString &prompt, const QString &)
{
    m_shown.push_back({Shown::Input, MsgType::Information, Buttons::OkCancel, prompt});
    return pop(m_inputs);
}

int ScriptedInteraction::execModal(QDialog &dialog)
{
    m_shown.push_back({Shown::Modal, MsgType::Information, Buttons::OkCancel, dialog.objectName()});
    if (m_modals.empty())
        return mrCancel;
    auto handler = std::move(m_modals.front());
    m_modals.pop_front();
    dialog.show();
    const int result = handler(dialog);
    dialog.hide();
    return result;
}

} // namespace qlt::test
