#pragma once
// Opening web pages, documents and folders with the desktop's handler.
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
    // fails calls `failed` later.
    virtual bool open(const QUrl &url, Failed failed) = 0;
    bool open(const QUrl &url) { return open(url, {}); }
};

Opener &opener();
// Installs an implementation (not owned); nullptr restores the desktop one.
void setOpener(Opener *implementation);

} // namespace qlt
