/*
 * Routes every dialog through ui(), a single Front object that counts each box or window, runs the
 * step-aside hooks around it and forwards the call to whatever implementation is installed at that
 * moment, else a static QtInteraction. The box helpers and guarded() all call ui(), so they get
 * the same counting and hooks.
 */
#include "platform/interaction.h"

#include "platform/qt_interaction.h"

namespace qlt {
namespace {

Interaction *g_installed = nullptr;
StepAside g_stepAside;
quint64 g_windowsOpened = 0;

Interaction &qtInteraction()
{
    static QtInteraction instance;
    return instance;
}

Interaction &installed()
{
    return g_installed ? *g_installed : qtInteraction();
}

// Holds the step-aside for the length of one box or window.
class Aside {
public:
    // The count rises before before() runs, so a hook already sees the new window; after() runs in
    // the destructor, also when the forwarded call throws.
    Aside()
    {
        ++g_windowsOpened;
        if (g_stepAside.before)
            g_stepAside.before();
    }
    ~Aside()
    {
        if (g_stepAside.after)
            g_stepAside.after();
    }
    Aside(const Aside &) = delete;
    Aside &operator=(const Aside &) = delete;
};

class Front final : public Interaction {
public:
    int messageDlg(const QString &text, MsgType type, Buttons buttons) override
    {
        Aside aside;
        return installed().messageDlg(text, type, buttons);
    }
    void showMessage(const QString &text) override
    {
        Aside aside;
        installed().showMessage(text);
    }
    std::optional<QString> openFileName(const FileDialogRequest &request) override
    {
        Aside aside;
        return installed().openFileName(request);
    }
    std::optional<QString> saveFileName(const FileDialogRequest &request) override
    {
        Aside aside;
        return installed().saveFileName(request);
    }
    std::optional<QString> inputBox(const QString &caption, const QString &prompt, const QString &value) override
    {
        Aside aside;
        return installed().inputBox(caption, prompt, value);
    }
    int execModal(QDialog &dialog) override
    {
        Aside aside;
        return installed().execModal(dialog);
    }
    // A beep opens no window, so it neither counts nor steps aside.
    void beep() override { installed().beep(); }
};

} // namespace

Interaction &ui()
{
    static Front front;
    return front;
}

quint64 windowsOpened()
{
    return g_windowsOpened;
}

void setStepAside(StepAside hooks)
{
    g_stepAside = std::move(hooks);
}

void setUi(Interaction *implementation)
{
    g_installed = implementation;
}

std::optional<int> escapeAnswer(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok: return mrOk;
    case Buttons::YesNo: return std::nullopt;
    case Buttons::YesNoKeep: return mrNo;
    case Buttons::OkCancel:
    case Buttons::YesNoCancel:
    case Buttons::YesNoSeries: return mrCancel;
    }
    // Reached only for a value outside the enum, which then answers Cancel.
    return mrCancel;
}

void errorBox(const QString &text)
{
    ui().messageDlg(text, MsgType::Error, Buttons::Ok);
}

void warningBox(const QString &text)
{
    ui().messageDlg(text, MsgType::Warning, Buttons::Ok);
}

void informationBox(const QString &text)
{
    ui().messageDlg(text, MsgType::Information, Buttons::Ok);
}

bool question(const QString &text)
{
    return ui().messageDlg(text, MsgType::Confirmation, Buttons::YesNoKeep) == mrYes;
}

void guarded(const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::exception &e) {
        // The exception text is read as local 8-bit; anything thrown that is not a std::exception
        // gives a fixed message.
        errorBox(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        errorBox(QStringLiteral("Unknown error"));
    }
}

} // namespace qlt
