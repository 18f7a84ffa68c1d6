#include "platform/save_file.h"

#include <QSaveFile>

namespace qlt {

bool writeAndCommit(QSaveFile &file, QByteArrayView bytes)
{
    const bool written = file.write(bytes.data(), bytes.size()) == bytes.size() && file.flush()
                         && file.error() == QFileDevice::NoError;
    if (!written) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace qlt
