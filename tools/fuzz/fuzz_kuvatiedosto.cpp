// Covers come from collections, drops and downloads: decoding a JPEG must never
// crash, and what decodes is a whole RGB888 picture that can be smoothed.
#include "core/kuvatiedosto.h"
#include "tools/fuzz/fuzz_support.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QImage kuva = pura_jpeg(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (kuva.isNull())
        return 0;
    qlt::fuzz::check(kuva.format() == QImage::Format_RGB888 && kuva.width() > 0 && kuva.height() > 0);
    pehmenna_kuva(kuva);
    qlt::fuzz::check(kuva.format() == QImage::Format_RGB888);
    return 0;
}
