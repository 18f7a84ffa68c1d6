// A TV listing is a text file from outside: importing it must never crash,
// gives cards exactly when there are lines and never more cards than lines,
// and never leaves a year that is not a whole number.
#include "core/database_code.h"
#include "main/kehittaja.h"
#include "platform/cp1252.h"
#include "platform/delphi.h"
#include "platform/text_lines.h"
#include "tools/fuzz/fuzz_support.h"

#include <cstdint>

using qlt::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList rivit = qlt::splitTextLines(qlt::fromCp1252(bytes));
    QStringList epailyttavat;
    const auto kortit = lue_tv_listaus(rivit, &epailyttavat);
    check(rivit.isEmpty() == kortit.empty());
    // A record reads at least five lines (name, channel, credits, cast, plot).
    check(qsizetype(kortit.size()) <= rivit.size());
    check(epailyttavat.size() <= qsizetype(kortit.size()));
    for (const auto &k : kortit) {
        check(k->vuosi.isEmpty() || qlt::parseInt(k->vuosi).has_value());
        check(k->kesto.endsWith(QStringLiteral(" min")));
    }
    return 0;
}
