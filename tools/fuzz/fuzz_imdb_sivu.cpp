// Title pages come from the network: the reader must never crash, and what it
// hands to the window keeps its shape.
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
    const QStringList lines = imdb::sivun_rivit(bytes);
    imdb::TImdbAsetukset a;
    // Bits 0 and 1 of the first byte choose use_akas and translate_genres; an empty input leaves
    // both false.
    a.use_akas = !bytes.isEmpty() && (bytes[0] & 1);
    a.akas_lang = QStringLiteral("Finland");
    a.translate_genres = !bytes.isEmpty() && (bytes[0] & 2);
    a.imdb_palvelimet = {QStringLiteral("www.imdb.com"), QStringLiteral("akas.imdb.com")};
    a.kansikuvapalvelimet = {QStringLiteral("posters.example.invalid"), QStringLiteral("images.example.invalid")};
    // The same lines are read twice, with no plot text and with one, to reach both branches of the
    // reader.
    for (const QString &juoni : {QString(), QStringLiteral("plot")}) {
        const imdb::TElokuvanTiedot t = imdb::lue_elokuvan_tiedot(lines, a, juoni);
        // A found code is either absent or exactly seven characters.
        check(t.haettu_koodi.isEmpty() || t.haettu_koodi.size() == 7);
        check(!t.aaniraidat.isEmpty());
        check(t.kesto_valinta == (t.kestot.isEmpty() ? -1 : 0));
        check(t.kestot.size() <= imdb::kKestojaEnintaan);
        // A rating cannot be longer than the page it was read from.
        check(!t.imdb_arvosana || t.imdb_arvosana->size() <= qsizetype(size));
        // When a plot text is passed in, the reader must take neither a plot nor a tagline from
        // the page.
        if (!juoni.isEmpty())
            check(!t.juoni && t.tagline.isEmpty());
        if (t.arvosana)
            check(!t.arvosana->isEmpty());
        // The verdict is dropped; any cover address only has to be judged without crashing.
        imdb::kelvollinen_kansi_url(t.kansi_url, a.kansikuvapalvelimet);
    }
    return 0;
}
