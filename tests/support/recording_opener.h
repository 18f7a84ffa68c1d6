#pragma once
#include "platform/opener.h"

#include <QList>

namespace qlt::test {

class RecordingOpener final : public Opener {
public:
    using Opener::open;
    bool open(const QUrl &url, Failed failed) override
    {
        opened << url;
        lastFailed = std::move(failed);
        return result;
    }
    QList<QUrl> opened;
    bool result = true;
    // What the caller does when a started hand-over fails later.
    Failed lastFailed;
};

RecordingOpener &recordingOpener();

} // namespace qlt::test
