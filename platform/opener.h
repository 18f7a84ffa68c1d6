#pragma once
// Opening web pages, documents and folders with the desktop's handler.
#include <QUrl>

namespace qlt {

class Opener {
public:
    virtual ~Opener() = default;
    virtual bool open(const QUrl &url) = 0;
};

Opener &opener();
// Installs an implementation (not owned); nullptr restores the desktop one.
void setOpener(Opener *implementation);

} // namespace qlt
