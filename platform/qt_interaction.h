#pragma once
#include "platform/interaction.h"

class QFileDialog;

namespace qlt {

// The Qt file dialog for a request, not yet shown; the caller owns it.
QFileDialog *makeFileDialog(const FileDialogRequest &request, bool save);

// The program's own implementation: Qt's dialogs, shown modally.
class QtInteraction final : public Interaction {
public:
    int messageDlg(const QString &text, MsgType type, Buttons buttons) override;
    void showMessage(const QString &text) override;
    std::optional<QString> openFileName(const FileDialogRequest &request) override;
    std::optional<QString> saveFileName(const FileDialogRequest &request) override;
    std::optional<QString> inputBox(const QString &caption, const QString &prompt, const QString &value) override;
    int execModal(QDialog &dialog) override;
    void beep() override;
};

} // namespace qlt
