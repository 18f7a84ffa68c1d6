/*
 * Implements the Interaction seam with modal Qt dialogs, parented to the active window while it is
 * visible. messageDlg maps the program's message types and button sets onto QMessageBox and asks
 * escapeAnswer whether Esc and the close box may answer. It then converts the clicked standard
 * button back into the program's mr codes. File dialogs come from makeFileDialog and run under a
 * guard that restores the current folder. Message and prompt texts are shown as plain text, with
 * CR line breaks turned into LF.
 */
#include "platform/qt_interaction.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QStyle>
#include <memory>

namespace qlt {
namespace {

QWidget *dialogParent()
{
    // Not a window that stepped aside for the dialog.
    QWidget *w = QApplication::activeWindow();
    // A hidden active window gives nullptr, so the dialog opens as its own top-level window.
    return w && w->isVisible() ? w : nullptr;
}

QString title(MsgType type)
{
    switch (type) {
    case MsgType::Warning: return QApplication::translate("Interaction", "Warning");
    case MsgType::Error: return QApplication::translate("Interaction", "Error");
    case MsgType::Information: return QApplication::translate("Interaction", "Information");
    case MsgType::Confirmation: return QApplication::translate("Interaction", "Confirm");
    }
    // Reached only for a value outside the enumeration; the title is then empty.
    return {};
}

// File dialogs must never change the program's current folder.
class KeepCurrentDir {
public:
    KeepCurrentDir() : m_dir(QDir::currentPath()) {}
    // Restores the folder on every way out of the scope, early returns included.
    ~KeepCurrentDir() { QDir::setCurrent(m_dir); }

private:
    QString m_dir;
};


// The width a window needs for its whole title in the frame: the window
// manager draws it in a bold title font beside an icon and the frame buttons.
int titleWidth(const QString &title)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const QFontMetrics metrics(font);
    // Five line heights are reserved for the icon and frame buttons. Example: a 200-pixel title at
    // height 16 gives 280.
    return metrics.horizontalAdvance(title) + 5 * metrics.height();
}

// Texts break their lines with CR, which Qt's labels do not break at.
QString shownText(const QString &text)
{
    QString t = text;
    // CRLF goes first so each pair becomes one LF: "a\r\nb" gives "a\nb", while replacing CR first
    // would give "a\n\nb".
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    return t;
}

// A box that Esc and the close box answer only where they have an answer.
class MessageBox final : public QMessageBox {
public:
    MessageBox(Icon icon, const QString &title, const QString &text, StandardButtons buttons, QWidget *parent,
               bool mustAnswer)
        : QMessageBox(icon, title, text, buttons, parent)
        , m_mustAnswer(mustAnswer)
    {
        // A box that must be answered loses its close button and keeps its title.
        if (m_mustAnswer)
            setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
                           & ~Qt::WindowCloseButtonHint);
    }

    // Esc and the close box close the box without pressing any of its buttons.
    void setEscapeEnds() { m_escapeEnds = true; }
    bool escaped() const { return m_escaped; }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Esc is swallowed, so only a button ends the box.
        if (m_mustAnswer && event->matches(QKeySequence::Cancel)) {
            event->accept();
            return;
        }
        // Rejects without a button, and records the escape for messageDlg to read.
        if (m_escapeEnds && event->matches(QKeySequence::Cancel)) {
            event->accept();
            m_escaped = true;
            reject();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent *event) override
    {
        if (m_mustAnswer) {
            event->ignore();
            return;
        }
        // Skips QMessageBox's own handler, so no button counts as pressed.
        if (m_escapeEnds) {
            m_escaped = true;
            QDialog::closeEvent(event);
            return;
        }
        QMessageBox::closeEvent(event);
    }

private:
    bool m_mustAnswer;
    bool m_escapeEnds = false;
    bool m_escaped = false;
};

} // namespace

QFileDialog *makeFileDialog(const FileDialogRequest &r, bool save)
{
    auto *d = new QFileDialog(dialogParent(), r.title, r.directory, r.filter);
    d->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Overwrite confirmation applies only to saving. An open dialog accepts a name that does not
    // exist only when newNameAllowed is set.
    if (save)
        d->setOption(QFileDialog::DontConfirmOverwrite, !r.confirmOverwrite);
    else
        d->setFileMode(r.newNameAllowed ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!r.fileName.isEmpty())
        d->selectFile(r.fileName);
    if (!r.defaultSuffix.isEmpty())
        d->setDefaultSuffix(r.defaultSuffix);
    return d;
}

int QtInteraction::messageDlg(const QString &text, MsgType type, Buttons buttons)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (type) {
    case MsgType::Warning: icon = QMessageBox::Warning; break;
    case MsgType::Error: icon = QMessageBox::Critical; break;
    case MsgType::Information: icon = QMessageBox::Information; break;
    case MsgType::Confirmation: icon = QMessageBox::Question; break;
    }
    QMessageBox::StandardButtons set;
    switch (buttons) {
    case Buttons::Ok: set = QMessageBox::Ok; break;
    case Buttons::OkCancel: set = QMessageBox::Ok | QMessageBox::Cancel; break;
    case Buttons::YesNo: set = QMessageBox::Yes | QMessageBox::No; break;
    case Buttons::YesNoCancel: set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    // Both show Yes and No. They differ only in their Esc answer from escapeAnswer and, for
    // YesNoSeries, in setEscapeEnds.
    case Buttons::YesNoSeries:
    case Buttons::YesNoKeep: set = QMessageBox::Yes | QMessageBox::No; break;
    }
    const std::optional<int> onEscape = escapeAnswer(buttons);
    // With no Esc answer, the box must be answered: no close button, and Esc is ignored.
    MessageBox box(icon, title(type), shownText(text), set, dialogParent(), !onEscape);
    box.setTextFormat(Qt::PlainText);
    // Qt would take Esc and the close box for No.
    if (buttons == Buttons::YesNoSeries)
        box.setEscapeEnds();
    const int clicked = box.exec();
    // An escape gives the set's Esc answer, or mrNo when it has none.
    if (box.escaped())
        return onEscape.value_or(mrNo);
    switch (clicked) {
    case QMessageBox::Ok: return mrOk;
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    case QMessageBox::Cancel: return mrCancel;
    // Any other result code falls back the same way as an escape.
    default: return onEscape.value_or(mrNo);
    }
}

void QtInteraction::showMessage(const QString &text)
{
    QMessageBox box(QMessageBox::Information, QApplication::applicationDisplayName(), shownText(text), QMessageBox::Ok,
                    dialogParent());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

std::optional<QString> QtInteraction::openFileName(const FileDialogRequest &request)
{
    // Declared before the dialog, so it is destroyed after it and restores the folder only once
    // the dialog is gone.
    KeepCurrentDir keep;
    std::unique_ptr<QFileDialog> d(makeFileDialog(request, false));
    // A rejected dialog or an empty selection gives nothing; otherwise only the first selected
    // file is returned.
    if (d->exec() != QDialog::Accepted || d->selectedFiles().isEmpty())
        return std::nullopt;
    return d->selectedFiles().front();
}

std::optional<QString> QtInteraction::saveFileName(const FileDialogRequest &request)
{
    KeepCurrentDir keep;
    std::unique_ptr<QFileDialog> d(makeFileDialog(request, true));
    if (d->exec() != QDialog::Accepted || d->selectedFiles().isEmpty())
        return std::nullopt;
    return d->selectedFiles().front();
}

std::optional<QString> QtInteraction::inputBox(const QString &caption, const QString &prompt, const QString &value)
{
    QInputDialog d(dialogParent());
    d.setWindowTitle(caption);
    d.setLabelText(shownText(prompt));
    d.setTextValue(value);
    // The dialog takes the size its layout asks for, so the prompt is made
    // wide enough for the whole title to show in the frame.
    const int width = titleWidth(caption) - 2 * d.style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, &d);
    // Every label in the input dialog gets plain text and this minimum width.
    for (QLabel *label : d.findChildren<QLabel *>()) {
        label->setTextFormat(Qt::PlainText);
        label->setMinimumWidth(width);
    }
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;
    return d.textValue();
}

int QtInteraction::execModal(QDialog &dialog)
{
    return dialog.exec();
}

void QtInteraction::beep()
{
    QApplication::beep();
}

} // namespace qlt
