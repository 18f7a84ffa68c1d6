#pragma once
// Says in words, beside a field, what the field refused: characters a saved
// file cannot hold, or a value longer than a collection file gives back whole.
// The note neither takes the focus nor keys; it stays until the focus leaves
// the field, and characters refused meanwhile are added to it.
#include "core/tiedostonkasittely.h"

#include <QString>
#include <optional>

class QWidget;

// The characters left out of what was typed or pasted into kentta.
void huomauta_merkeista(QWidget *kentta, const QString &merkit);
// A value of pituus characters was refused, being longer than kPisinArvo.
void huomauta_pituudesta(QWidget *kentta, qsizetype pituus);
// The characters of text that a saved file cannot hold, each once, in order.
QString tallentumattomat_merkit(QStringView text);

// A value put into a field from elsewhere than the keyboard, a page for one,
// passes the rules typing does: the characters a saved file cannot hold are
// left out, and a value then longer than the field takes is not taken at all.
struct TKentanArvo {
    std::optional<QString> arvo; // nullopt: not taken, the field keeps its text
    QString hylatyt;             // the characters left out
    qsizetype pituus = 0;        // the length of a value not taken, else 0
    bool huomautettavaa() const { return !hylatyt.isEmpty() || pituus > 0; }
};
TKentanArvo kentan_arvo(const QString &arvo, qsizetype raja = kPisinArvo);
// Tells beside kentta what kentan_arvo refused, as for typing.
void huomauta(QWidget *kentta, const TKentanArvo &arvo);
