// Language files come from outside the program: loading and looking up must
// never crash, whatever the bytes.
#include "core/lang_code.h"
#include "tools/fuzz/fuzz_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

// The seam and the temporary folder are made once and kept across runs, so every input overwrites
// the same file in the same folder.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static qlt::fuzz::SilentUi ui;
    static QTemporaryDir dir;
    qlt::setUi(&ui);
    const QString path = dir.path() + QStringLiteral("/fuzz.lang");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    Tlang lang;
    // Any exception from loading is swallowed, so the lookups below still run on whatever was
    // loaded.
    try {
        lang.lataa(path);
    } catch (...) {
    }
    lang.silmukka_tarkistus = true;
    lang.lisaa_muuttuja(QStringLiteral("%fname%"), QStringLiteral("x"));
    for (const QString &line : lang.ladatut_rivit()) {
        const qsizetype eq = line.indexOf(u'=');
        // Looks up the part before the first '='; e.g. "A=b" looks up "A", while a line with no
        // '=' or one starting with '=' is looked up whole.
        lang.hae_muuttujin(eq > 0 ? line.left(eq) : line);
    }
    lang.hae(QStringLiteral("Main.MovieName"));
    return 0;
}
