/*
 * Answers questions about one tape of the open collection by scanning the global card list
 * korttilista, where each card whose kasetilla equals the tape ID holds one movie on that tape.
 * Every function walks the cards from index 1 upward, leaving index 0 out. Nothing is shared
 * between the functions but that list, and only aseta_kasetin_pituus writes to it, also raising
 * its muutettu flag. Length, used minutes and the next position come back as text for the form,
 * and the format check returns a flag.
 */
#include "main/main_form_tapes.h"

#include "core/database_code.h"
#include "core/debugger.h"
#include "core/lang_code.h"
#include "core/main_form_text.h"
#include "platform/delphi.h"
#include "platform/interaction.h"

namespace {

// Total that kaytetty_nauha reports when a card's runtime is empty or its format is not sp, lp or
// ep.
constexpr int kUnknown = -99999;

} // namespace

QString get_kasetin_pituus(const QString &tapeId)
{
    // found keeps the length of the latest card on the tape, and agreed keeps the value that the
    // cards have matched on so far.
    QString found;
    QString agreed;
    for (qsizetype i = 1; i < korttilista.count(); ++i) {
        const TKortti &card = korttilista[i];
        if (card.kasetilla == tapeId)
            found = card.nauhan_pituus;
        // Runs on every card, not only the tape's, but found changes only on a tape card, so a
        // clash shows up at that card. Trace: tape cards give "120", then a card of another tape,
        // then "180". agreed goes "120", "120", then the clash shows the message and clears it,
        // and the next loop sets it to "180" again.
        if (found != agreed && !agreed.isEmpty()) {
            kieli.tyhjenna_muuttujat();
            kieli.lisaa_muuttuja(QStringLiteral("%id%"), card.kasetilla);
            qlt::ui().showMessage(kieli.hae_muuttujin(QStringLiteral("Error.TapeLength")));
            debuggaa_aina(QStringLiteral("get_kasetin_pituus, num=") + tapeId);
            debuggaa_aina(QStringLiteral("get_kasetin_pituus, str1=") + found);
            debuggaa_aina(QStringLiteral("get_kasetin_pituus, str2=") + agreed);
            agreed.clear();
        } else {
            agreed = found;
        }
    }
    debuggaa(QStringLiteral("get_kasetin_pituus [") + tapeId + QStringLiteral("] palauttaa: ") + agreed);
    return agreed;
}

QString kaytetty_nauha(const QString &tapeId)
{
    qint64 used = 0;
    for (qsizetype n = 1; n < korttilista.count(); ++n) {
        const TKortti &card = korttilista[n];
        if (card.kasetilla != tapeId)
            continue;
        // The runtime is brought to minutes text, and the unit and spaces are stripped, so that
        // only a bare number is left to check.
        QString t = tunnit2min(card.kesto);
        t.remove(QStringLiteral("min"), Qt::CaseInsensitive);
        t.remove(u' ');
        if (t.isEmpty()) {
            // Later cards still add their minutes to this marker, for example -99999 + 120 gives
            // -99879, which stays negative.
            used = kUnknown;
            continue;
        }
        // Only plain digits pass, so "1.5" or "-5" shows the invalid-length message with the
        // card's index and adds nothing.
        bool whole = true;
        for (QChar c : t)
            whole = whole && c >= u'0' && c <= u'9';
        const std::optional<int> minutes = whole ? qlt::parseInt(t) : std::nullopt;
        if (!minutes) {
            kieli.tyhjenna_muuttujat();
            kieli.lisaa_muuttuja(QStringLiteral("%cardnum%"), QString::number(n));
            qlt::ui().showMessage(kieli.hae_muuttujin(QStringLiteral("Error.InvalidMovieLength")));
            continue;
        }
        // Recorded minutes become tape minutes: 120 minutes take 120 on sp, 60 on lp and 40 on ep,
        // with integer division, so 100 on ep counts as 33. Any other format sets the total to
        // kUnknown, dropping what was summed.
        const QString format = pienet_kirjaimet(card.formaatti);
        if (format == u"sp")
            used += *minutes;
        else if (format == u"lp")
            used += *minutes / 2;
        else if (format == u"ep")
            used += *minutes / 3;
        else
            used = kUnknown;
    }
    return QString::number(used);
}

void aseta_kasetin_pituus(const QString &tapeId, const QString &length)
{
    // The flag is raised even when no card has this tape ID.
    korttilista.muutettu = true;
    for (qsizetype i = 1; i < korttilista.count(); ++i)
        if (korttilista[i].kasetilla == tapeId)
            korttilista[i].nauhan_pituus = length;
}

QString seuraava_vapaa_paikka(const QString &tapeId)
{
    // Starts at 0, so a tape with no cards gives "1". Positions are compared by the number that
    // qlt::leadingValue reads from each sijainti text.
    int highest = 0;
    for (qsizetype i = 1; i < korttilista.count(); ++i)
        if (korttilista[i].kasetilla == tapeId)
            highest = std::max(highest, qlt::leadingValue(korttilista[i].sijainti));
    return QString::number(highest + 1);
}

bool tarkista_formaatit(const QString &tapeId)
{
    // A lowercased format with a 'p' counts as a tape speed (sp, lp, ep), and one with a 'v'
    // counts as digital. The loop stops at the first card that makes both true.
    bool analogue = false;
    bool digital = false;
    for (qsizetype i = 1; i < korttilista.count(); ++i) {
        if (korttilista[i].kasetilla != tapeId)
            continue;
        const QString format = pienet_kirjaimet(korttilista[i].formaatti);
        analogue = analogue || format.contains(u'p');
        digital = digital || format.contains(u'v');
        if (analogue && digital)
            return false;
    }
    return true;
}
