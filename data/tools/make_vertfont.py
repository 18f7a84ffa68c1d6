#!/usr/bin/python3
"""Makes the side labels' ID font "data/VERTFONT.TTF" from DejaVu Sans
Condensed Bold (Debian package fonts-dejavu-extra) with python3-fonttools.

Every glyph is turned a quarter turn counter-clockwise, so an ID drawn one
character at a time, each character above the one before, reads upwards.
A character's ink keeps to the band from 44 % to 94 % of its cell height
(ascent + descent): at cell height 180 it takes at most 90 px of the 93 px
between characters, and the same holds for the other steps (116 px at 210,
155 px at 290). Hinting is dropped; the outlines are all that is kept.

Usage: make_vertfont.py OUT.TTF [SOURCE.ttf]
"""
import sys

from fontTools import subset
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

SOURCE = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf"
FAMILY = "Vertical Font!!"
BAND_TOP, BAND_BOTTOM = 0.44, 0.94  # of the cell, measured from its top


def main():
    out = sys.argv[1]
    font = TTFont(sys.argv[2] if len(sys.argv) > 2 else SOURCE)

    # Latin-1 is all the IDs need; the rest only makes the file bigger.
    opts = subset.Options()
    opts.hinting = False
    opts.layout_features = []
    opts.name_IDs = []
    opts.notdef_outline = True
    opts.drop_tables += ["GPOS", "GSUB", "GDEF", "kern", "hdmx", "LTSH", "VDMX", "fpgm", "prep", "cvt ", "gasp"]
    sub = subset.Subsetter(opts)
    sub.populate(unicodes=range(0x20, 0x100))
    sub.subset(font)

    hhea = font["hhea"]
    ascent, descent = hhea.ascent, -hhea.descent
    cell = ascent + descent
    glyph_set = font.getGlyphSet()
    hmtx = font["hmtx"]
    cmap = font.getBestCmap()

    # One scale for all: the widest letter or digit just fills the band.
    widest = max(hmtx[cmap[c]][0] for c in range(0x21, 0x7F) if chr(c).isalnum())
    band = (BAND_BOTTOM - BAND_TOP) * cell
    scale = band / widest
    band_low = ascent - BAND_BOTTOM * cell  # font units, y up

    recorded = {}
    for name in font.getGlyphOrder():
        pen = DecomposingRecordingPen(glyph_set)
        glyph_set[name].draw(pen)
        recorded[name] = pen

    glyf = font["glyf"]
    for name, pen in recorded.items():
        advance = hmtx[name][0]
        # (x, y) -> (scale * (ascent - y), scale * x + offset): a quarter turn
        # counter-clockwise, centred in the band.
        offset = band_low + (band - scale * advance) / 2
        tt = TTGlyphPen(None)
        pen.replay(TransformPen(tt, (0, scale, -scale, 0, scale * ascent, offset)))
        g = tt.glyph()
        g.recalcBounds(glyf)
        glyf[name] = g
        hmtx[name] = (round(scale * cell), getattr(g, "xMin", 0))

    names = font["name"]
    names.names = []
    for nid, text in ((1, FAMILY), (2, "Regular"), (3, "Quillotheque: Vertical Font!!"), (4, FAMILY),
                      (5, "Version 1.0"), (6, "VerticalFont"),
                      (0, "Outlines from DejaVu Sans Condensed Bold; see LICENSE-DejaVu.txt")):
        names.setName(text, nid, 3, 1, 0x409)
        names.setName(text, nid, 1, 0, 0)
    os2 = font["OS/2"]
    os2.usWeightClass = 400
    os2.fsSelection = (os2.fsSelection & ~0b100001) | 0b1000000  # regular, not bold
    font["head"].macStyle = 0
    font.save(out)


if __name__ == "__main__":
    main()
