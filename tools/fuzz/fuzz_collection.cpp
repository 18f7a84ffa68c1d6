// Collection texts come from outside the program. Reading one must never
// crash, and writing what was read and reading it again must settle: the
// second write gives the same bytes as the first.
#include "core/database_code.h"
#include "core/tiedostonkasittely.h"
#include "tools/fuzz/fuzz_support.h"

#include <QFile>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

bool kirjoita(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

QByteArray lue_ja_kirjoita(const QString &path, const QByteArray &bytes, bool yhdista)
{
    if (!kirjoita(path, bytes))
        return {};
    tyhjenna_lista();
    lue_tiedosto(path, yhdista, false, korttilista);
    return kokoelman_teksti(korttilista);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString koti = qlt::fuzz::koti();
    // Always the plain-text form: short inputs are, longer ones get the marker.
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (bytes.size() >= 50 && !bytes.startsWith("Hae Quillo"))
        bytes.prepend("Hae Quillo\r\n");
    const QString path = koti + QStringLiteral("/fuzz.qlt");
    const bool yhdista = size % 2;

    const QByteArray eka = lue_ja_kirjoita(path, bytes, yhdista);
    const QByteArray toka = lue_ja_kirjoita(path, "Hae Quillo\r\n" + eka, false);
    const QByteArray kolmas = lue_ja_kirjoita(path, "Hae Quillo\r\n" + toka, false);
    if (toka != kolmas) {
        std::fprintf(stderr, "write after read does not settle\n");
        std::abort();
    }
    QFile::remove(koti + QStringLiteral("/avattu.$$$"));
    return 0;
}
