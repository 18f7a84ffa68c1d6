// The oldest card files come from outside the program: reading one must never
// crash, every 17 lines of a file that is read make one card, and a file that
// is refused changes nothing.
#include "core/database_code.h"
#include "core/tiedostonkasittely.h"
#include "tools/fuzz/fuzz_support.h"

#include <QFile>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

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
        // Lines end at CR (CR LF counts once); a text that does not end with a
        // break has one more line.
        qsizetype rivit = 0;
        for (size_t i = 0; i < size; ++i)
            if (data[i] == '\r')
                ++rivit;
        if (data[size - 1] != '\r' && !(size >= 2 && data[size - 1] == '\n' && data[size - 2] == '\r'))
            ++rivit;
        if (korttilista.count() - 1 != (rivit + 16) / 17) {
            std::fprintf(stderr, "%lld lines gave %lld cards\n", static_cast<long long>(rivit),
                         static_cast<long long>(korttilista.count() - 1));
            std::abort();
        }
    }
    return 0;
}
