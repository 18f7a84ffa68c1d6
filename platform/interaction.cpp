#include "platform/interaction.h"

#include "platform/qt_interaction.h"

namespace qlt {
namespace {

Interaction *g_installed = nullptr;

Interaction &qtInteraction()
{
    static QtInteraction instance;
    return instance;
}

} // namespace

Interaction &ui()
{
    return g_installed ? *g_installed : qtInteraction();
}

void setUi(Interaction *implementation)
{
    g_installed = implementation;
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
    return ui().messageDlg(text, MsgType::Confirmation, Buttons::YesNo) == mrYes;
}

void guarded(const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::exception &e) {
        errorBox(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        errorBox(QStringLiteral("Unknown error"));
    }
}

} // namespace qlt
