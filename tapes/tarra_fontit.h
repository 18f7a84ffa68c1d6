#pragma once
// Fonts of the labels. Faces are named as the labels name them and mapped to
// fonts the system has; heights are cell heights in label pixels (ascent plus
// descent), and a text stands with the top of its cell at its y.
#include <QFont>
#include <QString>

inline const QString kPystyfontti = QStringLiteral("Vertical Font!!");

// The font for a face at a cell height; unhinted and without kerning, so
// that widths grow with the height and measure the same wherever drawn.
QFont tarran_fontti(const QString &kasvo, int solun_korkeus, bool lihava);
// The text's width in label pixels.
int tarran_tekstin_leveys(const QString &teksti, const QString &kasvo, int solun_korkeus, bool lihava);

// Adds "data\VERTFONT.TTF" to the application's fonts the first time it is
// asked for and keeps it; true when the font is there.
bool lisaa_pystyfontti();
// Forgets the cached fonts.
void unohda_tarrafontit();
// Forgets that the vertical font was added, so the next label adds it again
// (for tests of the font seam).
void unohda_pystyfontti();
