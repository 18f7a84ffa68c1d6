// The borrower profile file comes from outside the program: reading must never
// crash, and profiles whose values can be written read back unchanged.
#include "lending/lainaus.h"
#include "platform/cp1252.h"
#include "tools/fuzz/fuzz_support.h"
#include "platform/text_lines.h"

#include <QByteArray>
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
    // Texts of keys that are missing report through the seam, never a widget.
    static qlt::fuzz::SilentUi ui;
    qlt::setUi(&ui);
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::vector<TProfiili> luetut = lue_profiilirivit(qlt::splitTextLines(qlt::fromCp1252(bytes)));

    std::vector<TProfiili> kelvolliset;
    for (const TProfiili &p : luetut)
        if (kelvollinen_profiilin_arvo(p.nimi) && kelvollinen_profiilin_arvo(p.puhelin)
            && kelvollinen_profiilin_arvo(p.sahkoposti))
            kelvolliset.push_back(p);
    const QByteArray kirjoitettu = profiilitiedoston_sisalto(kelvolliset);
    check(lue_profiilirivit(qlt::splitTextLines(qlt::fromCp1252(kirjoitettu))) == kelvolliset);
    check(kirjoitettu == profiilitiedoston_sisalto(lue_profiilirivit(qlt::splitTextLines(qlt::fromCp1252(kirjoitettu)))));

    for (const TProfiili &p : luetut)
        profiilin_sahkoposti(luetut, p.nimi);
    return 0;
}
