// HTML list templates and card values come from outside the program: writing
// the list must never crash, and no card value may bring markup into the page.
// Input: the template, then "\0\0", then card values separated by "\0".
#include "core/database_code.h"
#include "internet/tallenna_html_lista.h"
#include "platform/cp1252.h"
#include "platform/io_error.h"
#include "tools/fuzz/fuzz_support.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdint>

namespace {

// Cycles value indexes through 16 card fields, so value 17 lands in alkup_nimi of the second card.
QString *kentta(TKortti &k, int i)
{
    QString *fields[] = {&k.nimi, &k.alkup_nimi, &k.kasetilla, &k.vuosi, &k.maa, &k.luokitus, &k.kesto,
                         &k.formaatti, &k.region, &k.aani, &k.arvosana, &k.imdb_arvosana, &k.imdb_koodi,
                         &k.paanayttelijat, &k.juoni, &k.kommentit};
    return fields[i % 16];
}

} // namespace

using qlt::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static qlt::fuzz::SilentUi ui;
    static QTemporaryDir dir;
    qlt::setUi(&ui);
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    // Only the first "\0\0" splits: without it the whole input is the template and no cards are
    // made.
    const qsizetype cut = input.indexOf(QByteArray("\0\0", 2));
    const QByteArray template_bytes = cut < 0 ? input : input.left(cut);
    const QList<QByteArray> values = cut < 0 ? QList<QByteArray>{} : input.mid(cut + 2).split('\0');

    tyhjenna_lista();
    // At most 48 values fill at most three cards; a new card starts at every 16th value, so i / 16
    // is the card's number among them.
    for (qsizetype i = 0; i < values.size() && i < 48; ++i) {
        if (i % 16 == 0)
            korttilista.add(std::make_unique<TKortti>());
        // Odd cards take the bytes as UTF-8, so characters beyond Windows-1252 show up too.
        *kentta(korttilista[korttilista.count() - 1], int(i)) =
            (i / 16) % 2 ? QString::fromUtf8(values[i]) : qlt::fromCp1252(values[i]);
    }

    const QString tpl = dir.path() + QStringLiteral("/fuzz.html");
    {
        QFile f(tpl);
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(template_bytes);
    }
    // Only template and I/O errors are expected; any other exception leaves the fuzzer and counts
    // as a crash.
    try {
        Ttallenna_html_lista_form::generate_html(tpl, dir.path() + QStringLiteral("/out.html"));
    } catch (const TSivupohjaVirhe &) {
    } catch (const qlt::IoError &) {
    }

    // The list's own fast path gives what laajenna_kortti gives, line for line.
    const QString first = qlt::fromCp1252(template_bytes).split(QRegularExpression(QStringLiteral("[\r\n]"))).value(0);
    // Only a first line free of loop markers can be wrapped into a loop of its own without nesting
    // markers.
    if (!first.contains(QStringLiteral("#BEGIN LOOP"), Qt::CaseInsensitive) &&
        !first.contains(QStringLiteral("#END LOOP"), Qt::CaseInsensitive)) {
        {
            QFile f(tpl);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return 0;
            f.write("#BEGIN LOOP\r\n" + qlt::toCp1252(first) + "\r\n#END LOOP\r\n");
        }
        const QString out = dir.path() + QStringLiteral("/line.html");
        // No catch here: the wrapped line must generate without throwing.
        Ttallenna_html_lista_form::generate_html(tpl, out);
        // The expected output is the begin marker line, then one CRLF line per card from index 1,
        // the same cards the later checks walk, and no end marker.
        QByteArray expected = "#BEGIN LOOP\r\n";
        for (qsizetype i = 1; i < korttilista.count(); ++i)
            expected += qlt::toCp1252(laajenna_kortti(first, korttilista[i])) + "\r\n";
        QFile f(out);
        check(f.open(QIODevice::ReadOnly) && f.readAll() == expected);
    }

    for (qsizetype i = 1; i < korttilista.count(); ++i) {
        const TKortti &k = korttilista[i];
        // The plain expansion of these four fields must carry no angle bracket or quote, and each
        // character must have a Windows-1252 byte, since cp1252Byte gives a negative value for any
        // that does not.
        const QString plain = laajenna_kortti(QStringLiteral("%moviename%%cast%%comments%%imdbrating%"), k);
        check(!plain.contains(u'<') && !plain.contains(u'>') && !plain.contains(u'"'));
        for (QChar c : plain)
            check(qlt::cp1252Byte(c) >= 0);
        if (!k.imdb_koodi.isEmpty()) {
            const QString link = laajenna_kortti(QStringLiteral("%movienamewithimdburl%"), k);
            const qsizetype hrefEnd = link.indexOf(u'"', 27);
            check(link.startsWith(QStringLiteral("<a class=\"ImdbUrl\" href=\"http://")) && hrefEnd > 0);
            check(link.mid(hrefEnd).startsWith(QStringLiteral("\">")) && link.endsWith(QStringLiteral("</a>")));
            // Two brackets of each kind and four quotes are exactly those of the fixed a tag, so
            // the title and code add none of their own.
            check(link.count(u'<') == 2 && link.count(u'>') == 2 && link.count(u'"') == 4);
        }
    }
    // Cards are cleared so they do not carry into the next input.
    tyhjenna_lista();
    return 0;
}
