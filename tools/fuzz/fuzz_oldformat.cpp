// The oldest card files come from outside the program: reading one must never
// crash, every 17 lines of a file that is read make one card unless all of
// them are empty, and a file that is refused changes nothing.
#include "core/database_code.h"
#include "core/tiedostonkasittely.h"
#include "tools/fuzz/fuzz_support.h"

#include <QFile>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// The cards a file of this size should give, counted on its bytes: lines end
// at CR (CR LF counts once) and a text that does not end with a break has one
// more line. A line is empty when nothing but LFs is on it; the tenth line of
// a record, the location, is also empty when it reads "0".
qsizetype odotetut_kortit(const uint8_t *data, size_t size)
{
    qsizetype kortit = 0;
    int rivi = 0;
    bool sisaltoa = false;
    size_t i = 0;
    while (i < size) {
        ++rivi;
        size_t merkit = 0;
        bool nolla = true;
        for (; i < size && data[i] != '\r'; ++i) {
            if (data[i] == '\n')
                continue;
            nolla = nolla && merkit == 0 && data[i] == '0';
            ++merkit;
        }
        if (i < size) {
            ++i;
            if (i < size && data[i] == '\n')
                ++i;
        }
        if (merkit > 0 && !(rivi == 10 && nolla))
            sisaltoa = true;
        if (rivi == 17 || i == size) {
            kortit += sisaltoa ? 1 : 0;
            rivi = 0;
            sisaltoa = false;
        }
    }
    return kortit;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = qlt::fuzz::koti() + QStringLiteral("/vanha.dat");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    // A file that is not read leaves the open collection as it was.
    tyhjenna_lista();
    korttilista.add(std::make_unique<TKortti>()).nimi = QStringLiteral("open");
    tietokanta_tiedosto.clear();
    lue_tietueet(path);
    if (tietokanta_tiedosto != path) {
        if (korttilista.count() != 2 || korttilista[1].nimi != QStringLiteral("open")) {
            std::fprintf(stderr, "a refused file changed the open collection\n");
            std::abort();
        }
    } else if (size >= 35) {
        const qsizetype odotettu = odotetut_kortit(data, size);
        if (korttilista.count() - 1 != odotettu) {
            std::fprintf(stderr, "expected %lld cards, read %lld\n", static_cast<long long>(odotettu),
                         static_cast<long long>(korttilista.count() - 1));
            std::abort();
        }
    }
    return 0;
}
