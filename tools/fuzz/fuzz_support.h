#pragma once
// What every fuzz target shares: an interaction seam that answers every box
// with its "no" answer and never shows anything, the check that ends a run,
// and a temporary program home.
#include "platform/interaction.h"
#include "platform/program_home.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <cstdlib>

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

// A property that does not hold ends the run.
inline void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The first call installs the silent seam and makes a temporary folder, with
// its data/temp folder, the program home. Returns the home.
inline QString koti()
{
    static SilentUi ui;
    static QTemporaryDir dir;
    static const bool valmis = [] {
        setUi(&ui);
        QDir().mkpath(dir.path() + QStringLiteral("/data/temp"));
        setProgramHome(dir.path());
        return true;
    }();
    (void)valmis;
    return dir.path();
}

} // namespace qlt::fuzz
