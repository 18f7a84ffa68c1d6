#pragma once
#include "platform/opener.h"

#include <QList>

namespace qlt::test {

class RecordingOpener final : public Opener {
public:
    bool open(const QUrl &url) override
    {
        opened << url;
        return result;
    }
    QList<QUrl> opened;
    bool result = true;
};

RecordingOpener &recordingOpener();

} // namespace qlt::test
