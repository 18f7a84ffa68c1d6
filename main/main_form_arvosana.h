#pragma once
// The rating strip's rules, free of widgets.
#include <QImage>
#include <QString>

// The rating 0..10 of a card's text: a whole number, clamped; anything else 0.
int arvosanan_arvo(const QString &teksti);
// The strip column up to which the Rating_empty picture shows.
int arvosanan_sarake(int arvosana);
// The rating of a mouse position x, in pixels from the strip's left edge.
int arvosana_kohdasta(int x);
// The strip: Rating_empty left of the column and Rating_full from it on, over
// the area both pictures cover; the rest keeps Rating_empty. RGB888.
QImage koosta_arvosana(const QImage &tyhja, const QImage &taysi, int sarake);
