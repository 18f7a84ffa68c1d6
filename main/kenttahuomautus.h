#pragma once
// Says in words, beside a field, what the field refused: characters a saved
// file cannot hold, or a value longer than a collection file gives back whole.
// The note neither takes the focus nor keys; it stays until the focus leaves
// the field, and characters refused meanwhile are added to it.
#include <QString>

class QWidget;

// The characters left out of what was typed or pasted into kentta.
void huomauta_merkeista(QWidget *kentta, const QString &merkit);
// A value of pituus characters was refused, being longer than kPisinArvo.
void huomauta_pituudesta(QWidget *kentta, qsizetype pituus);
// The characters of text that a saved file cannot hold, each once, in order.
QString tallentumattomat_merkit(QStringView text);
