// Search pages come from the network: cleaning and reading the result list
// must never crash and keep the list within its 601 items.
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
    const QByteArray fixed = imdb::korjaa_rivinvaihdot(bytes);
    check(imdb::korjaa_rivinvaihdot(fixed) == fixed);
    const QStringList lines = imdb::sivun_rivit(fixed);
    check(lines == imdb::sivun_rivit(bytes));
    imdb::on_hakusivu(lines);
    const QStringList cleaned = imdb::siivoa_hakutulokset(lines);
    const imdb::THakutulokset t = imdb::lue_hakutulokset(cleaned, {QStringLiteral("-a"), QStringLiteral("-b"), QStringLiteral("-c")});
    // One line may add a heading and a title at once, so the stop can come a little late.
    check(t.rivit.size() <= imdb::kHakutuloksia + 3);
    check(t.liikaa == (t.rivit.size() > imdb::kHakutuloksia - 1));
    check(t.valinta < t.rivit.size() && (!t.liikaa || t.valinta == -1));
    for (qsizetype i = t.rivit.size(); i < imdb::kHakutuloksia && !t.rivit.isEmpty(); ++i)
        check(t.koodit[size_t(i)].isEmpty() && t.akat[size_t(i)].isEmpty());
    // The search word of any text is a safe address part.
    const QByteArray word = imdb::hakusana_osoitteeseen(QString::fromLatin1(bytes.left(200)));
    for (char c : word)
        check(QByteArrayView("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~:+%").contains(c));
    return 0;
}
