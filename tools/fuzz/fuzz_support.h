#pragma once
// What every fuzz target shares: an interaction seam that answers every box
// with its "no" answer and never shows anything.
#include "platform/interaction.h"

namespace qlt::fuzz {

class SilentUi final : public Interaction {
public:
    int messageDlg(const QString &, MsgType, Buttons buttons) override { return buttons == Buttons::Ok ? mrOk : mrNo; }
    void showMessage(const QString &) override {}
    std::optional<QString> openFileName(const FileDialogRequest &) override { return std::nullopt; }
    std::optional<QString> saveFileName(const FileDialogRequest &) override { return std::nullopt; }
    std::optional<QString> inputBox(const QString &, const QString &, const QString &) override { return std::nullopt; }
    int execModal(QDialog &) override { return mrCancel; }
    void beep() override {}
};

} // namespace qlt::fuzz
