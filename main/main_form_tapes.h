#pragma once
// Helpers over the tapes of the open collection: all cards with the same tape
// ID (compared exactly) are movies on one tape.
#include <QString>

// The tape's length text, "" when unknown or when its cards disagree at the last card.
QString get_kasetin_pituus(const QString &tapeId);
// Minutes used on the tape as decimal text; a negative result means unknown.
QString kaytetty_nauha(const QString &tapeId);
// Stores the length on every card of the tape and marks the collection modified.
void aseta_kasetin_pituus(const QString &tapeId, const QString &length);
// One past the highest position on the tape, "1" for an empty tape.
QString seuraava_vapaa_paikka(const QString &tapeId);
// False when the tape mixes tape speeds (SP, LP, EP) with digital formats.
bool tarkista_formaatit(const QString &tapeId);
