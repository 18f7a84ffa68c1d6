// Reminder templates are user files: building a reminder from any template
// must never crash, never keep a "##--" line and list only the borrower's loans.
#include "core/database_code.h"
#include "lending/lainaus.h"
#include "platform/cp1252.h"
#include "tools/fuzz/fuzz_support.h"
#include "platform/text_lines.h"

#include <QByteArray>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

TOmaList &lainat()
{
    static TOmaList lista = [] {
        TOmaList l;
        l.add(luo_nollakortti());
        const char *kortit[][3] = {{"Alien", "7", "Ann, lent on: 1.2.2003"},
                                   {"Heat", "8", "Anna, lent on: 5.3.2003"},
                                   {"Ronin", "", "ann, lent on: 5.3.2003"}};
        for (const auto &k : kortit) {
            auto kortti = std::make_unique<TKortti>();
            kortti->nimi = QString::fromLatin1(k[0]);
            kortti->kasetilla = QString::fromLatin1(k[1]);
            kortti->lainassa = QString::fromLatin1(k[2]);
            l.add(std::move(kortti));
        }
        return l;
    }();
    return lista;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Texts of keys that are missing report through the seam, never a widget.
    static qlt::fuzz::SilentUi ui;
    qlt::setUi(&ui);
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList rivit = qlt::splitTextLines(qlt::fromCp1252(bytes));
    const TMuistutus m = rakenna_muistutus(rivit, lainat(), QStringLiteral("Ann"), {QStringLiteral("Catalogue"), QStringLiteral("Me")});
    check(rivit.isEmpty() ? m.otsikko.isEmpty() : m.otsikko == rivit.first());
    check(!m.rivit.contains(QStringLiteral("##--")));
    // Another borrower's movie comes only from the template's own text.
    for (const QString &r : m.rivit)
        if (r.contains(QStringLiteral("Heat")))
            check(std::any_of(rivit.begin(), rivit.end(), [](const QString &t) { return t.contains(QStringLiteral("Heat")); }));
    return 0;
}
