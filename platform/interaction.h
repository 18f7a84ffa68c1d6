#pragma once
// Every message box, question, file dialog, input box and modal window of the
// program goes through this one service. The program installs the Qt
// implementation; tests install a scripted one that records and answers.
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <optional>

class QDialog;

namespace qlt {

enum class MsgType { Warning, Error, Information, Confirmation };
// YesNoSeries: one of a series of Yes/No questions, which Esc and the close
// box end as a whole (they answer mrCancel). YesNoKeep: a Yes/No question
// whose No changes and discards nothing, so Esc and the close box answer No.
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, YesNoSeries, YesNoKeep };

// Results of modal windows and message boxes, numbered as the platform does.
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
};

struct FileDialogRequest {
    QString title;
    QString filter;      // Qt form: "Collections (*.qlt);;All files (*)"
    QString directory;   // starting folder; empty for the current one
    QString fileName;    // proposed file name
    QString defaultSuffix;
    bool newNameAllowed = false;  // open: a file that does not exist yet may be named
    bool confirmOverwrite = true; // save: ask before an existing file is chosen
};

class Interaction {
public:
    virtual ~Interaction() = default;

    // A message dialog of the given type; returns a ModalResult.
    virtual int messageDlg(const QString &text, MsgType type, Buttons buttons) = 0;
    // The plain message box with the application's title and OK.
    virtual void showMessage(const QString &text) = 0;
    virtual std::optional<QString> openFileName(const FileDialogRequest &request) = 0;
    virtual std::optional<QString> saveFileName(const FileDialogRequest &request) = 0;
    // Returns nothing when the user cancels.
    virtual std::optional<QString> inputBox(const QString &caption, const QString &prompt, const QString &value) = 0;
    // Runs a window modally and returns its result.
    virtual int execModal(QDialog &dialog) = 0;
    virtual void beep() = 0;
};

// What Esc or the window's close box answers at a box with these buttons.
// Nothing at a Yes/No question: it stays open until Yes or No is pressed, so
// that only a deliberate No discards anything. No where No keeps everything
// as it is. Cancel at a question of a series, which ends the series and
// discards nothing.
std::optional<int> escapeAnswer(Buttons buttons);

// The one way in: every call runs between the step-aside hooks below and
// then reaches the installed implementation.
Interaction &ui();
// Installs an implementation (not owned); nullptr restores the Qt one.
void setUi(Interaction *implementation);

// How many boxes, dialogs and modal windows have been opened through ui() so
// far; a change tells that one came up meanwhile.
quint64 windowsOpened();

// A window that must never cover what needs the user (the busy window) steps
// aside here: before() runs before every box, dialog and modal window and
// after() once it has closed. Calls may nest.
struct StepAside {
    std::function<void()> before;
    std::function<void()> after;
};
void setStepAside(StepAside hooks);

// The message boxes as the program names them.
void errorBox(const QString &text);
void warningBox(const QString &text);
void informationBox(const QString &text);
// A question with Yes and No whose No keeps everything as it is, so Esc and
// the close box answer No; true for Yes.
bool question(const QString &text);

// Runs f and turns an escaping exception into an error box, so that nothing
// thrown ever leaves a Qt slot.
void guarded(const std::function<void()> &f);

} // namespace qlt
