// The version file comes from the network: reading it must never crash, and
// notes are only ever taken below a version newer than ours. Its first line,
// taken as the update address setting, gives an http(s) address of a file in
// a folder, or none.
#include "internet/imdb_sivut.h"

#include <cstdint>
#include <cstdlib>

namespace {
void check(bool condition)
{
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = imdb::sivun_rivit(imdb::korjaa_rivinvaihdot(bytes));
    const imdb::TVersiotieto v = imdb::lue_versiotiedosto(lines, 1.38);
    const QString alku = QStringLiteral("There is newer version of the program available!\r");
    check(v.viesti.startsWith(alku));
    if (v.uusin <= 1.38)
        check(v.viesti == alku);

    const auto osoite = imdb::paivitystiedoston_osoite(lines.value(0), QStringLiteral("updated.qlt"));
    if (osoite) {
        check(osoite->startsWith("http://") || osoite->startsWith("https://"));
        check(osoite->endsWith("/updated.qlt"));
        for (char c : *osoite)
            check(c > ' ' && c < 127 && c != '?' && c != '#');
    }
    return 0;
}
