#pragma once
// Opening web pages, documents and folders with the desktop's handler.
#include <QStringList>
#include <QUrl>

#include <functional>

namespace qlt {

class Opener {
public:
    // Runs on the GUI thread when the handler, once started, reports that it
    // could not open the address.
    using Failed = std::function<void()>;

    virtual ~Opener() = default;
    // Hands the address over without waiting for the program that shows it.
    // False when no handler could be started; a handler that starts and then
    // fails calls `failed` later. A web page (http, https or a local .html
    // file) goes only to a web browser: without one it is not opened at all.
    virtual bool open(const QUrl &url, Failed failed) = 0;
    bool open(const QUrl &url) { return open(url, {}); }
};

Opener &opener();
// Installs an implementation (not owned); nullptr restores the desktop one.
void setOpener(Opener *implementation);

// Whether the address is one that a web browser shows.
bool isWebPage(const QUrl &url);
// The web browser's command line for the page, program first: the desktop's
// default for the page when that is a web browser, else the first usable
// entry of BROWSER, else a well-known browser on PATH. Empty when there is
// none.
QStringList webBrowserCommand(const QUrl &page);
// The command line of a desktop entry's Exec value for the page, with its
// quoting undone and its field codes filled in; the program is as written.
QStringList desktopExecCommand(const QString &exec, const QUrl &page);

} // namespace qlt
