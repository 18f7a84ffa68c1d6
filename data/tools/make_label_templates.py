#!/usr/bin/python3
"""Draws the label templates: side labels (3378 x 450, the tape ID column at
the left and the names beside it) and top labels (1818 x 1110), as 8-bit
run-length-encoded BMPs. The designs are calm bands and soft vertical shades,
light where the text is drawn in black.

Usage: make_label_templates.py HOME_FOLDER   (writes labels/side and labels/top)
"""
import os
import struct
import sys

SIDE_W, SIDE_H = 3378, 450
TOP_W, TOP_H = 1818, 1110


def lerp(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


class Picture:
    """A paletted picture; colours are added to the palette as they are used."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.palette = []
        self.rows = [[(0, w)] for _ in range(h)]  # per row: (index, length) runs

    def colour(self, rgb):
        if rgb not in self.palette:
            if len(self.palette) == 256:
                raise ValueError("more than 256 colours")
            self.palette.append(rgb)
        return self.palette.index(rgb)

    def fill(self, x0, y0, x1, y1, rgb):
        idx = self.colour(rgb)
        for y in range(max(0, y0), min(self.h, y1)):
            px = self.expand(y)
            px[max(0, x0):min(self.w, x1)] = [idx] * (min(self.w, x1) - max(0, x0))
            self.rows[y] = self.compress(px)

    def shade(self, x0, y0, x1, y1, top, bottom, steps=32):
        """Vertical shade from colour top to colour bottom in a few steps."""
        for y in range(y0, y1):
            t = (y - y0) / max(1, y1 - y0 - 1)
            t = round(t * steps) / steps
            self.fill(x0, y, x1, y + 1, lerp(top, bottom, t))

    def expand(self, y):
        out = []
        for idx, n in self.rows[y]:
            out += [idx] * n
        return out

    @staticmethod
    def compress(px):
        runs = []
        for v in px:
            if runs and runs[-1][0] == v:
                runs[-1] = (v, runs[-1][1] + 1)
            else:
                runs.append((v, 1))
        return runs

    def save(self, path):
        data = bytearray()
        for y in range(self.h - 1, -1, -1):  # bottom-up
            for idx, n in self.rows[y]:
                while n > 0:
                    k = min(n, 255)
                    data += bytes((k, idx))
                    n -= k
            data += b"\x00\x00"
        data += b"\x00\x01"
        pal = b"".join(bytes((b, g, r, 0)) for r, g, b in self.palette + [(0, 0, 0)] * (256 - len(self.palette)))
        offset = 14 + 40 + len(pal)
        header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 8, 1, len(data), 23622, 23622, 256, 0)
        with open(path, "wb") as f:
            f.write(header + info + pal + data)


def side(id_top, id_bottom, body_top, body_bottom, accent, rule):
    p = Picture(SIDE_W, SIDE_H)
    p.shade(0, 0, SIDE_W, SIDE_H, body_top, body_bottom)
    p.shade(0, 0, 520, SIDE_H, id_top, id_bottom)
    p.fill(520, 0, 532, SIDE_H, accent)
    p.fill(532, 0, SIDE_W, 10, rule)
    p.fill(532, SIDE_H - 10, SIDE_W, SIDE_H, rule)
    return p


def top(head_top, head_bottom, body_top, body_bottom, frame):
    p = Picture(TOP_W, TOP_H)
    p.shade(0, 0, TOP_W, TOP_H, body_top, body_bottom)
    p.shade(0, 0, TOP_W, 150, head_top, head_bottom)
    p.fill(0, 150, TOP_W, 162, frame)
    for x0, y0, x1, y1 in ((0, 0, 14, TOP_H), (TOP_W - 14, 0, TOP_W, TOP_H), (0, TOP_H - 14, TOP_W, TOP_H)):
        p.fill(x0, y0, x1, y1, frame)
    return p


def main():
    home = sys.argv[1]
    os.makedirs(os.path.join(home, "labels", "side"), exist_ok=True)
    os.makedirs(os.path.join(home, "labels", "top"), exist_ok=True)
    designs = {
        "side/slate.bmp": side((0x3b, 0x4f, 0x6e), (0x24, 0x33, 0x4a), (0xf7, 0xf8, 0xfa), (0xe3, 0xe8, 0xef),
                               (0xc8, 0x9b, 0x3c), (0xb8, 0xc4, 0xd3)),
        "side/sand.bmp": side((0x9c, 0x5b, 0x3b), (0x74, 0x3f, 0x27), (0xfb, 0xf6, 0xec), (0xef, 0xe4, 0xcf),
                              (0x4d, 0x6b, 0x53), (0xd9, 0xc8, 0xa8)),
        "side/meadow.bmp": side((0x4d, 0x75, 0x5a), (0x33, 0x55, 0x3f), (0xf6, 0xf9, 0xf3), (0xe2, 0xeb, 0xdc),
                                (0xe0, 0xc2, 0x6a), (0xc3, 0xd4, 0xbc)),
        "top/slate.bmp": top((0x3b, 0x4f, 0x6e), (0x24, 0x33, 0x4a), (0xfa, 0xfb, 0xfc), (0xe6, 0xea, 0xf0),
                             (0x8a, 0x9b, 0xb2)),
        "top/sand.bmp": top((0x9c, 0x5b, 0x3b), (0x74, 0x3f, 0x27), (0xfd, 0xf9, 0xf1), (0xf0, 0xe6, 0xd3),
                            (0xc2, 0xa4, 0x7c)),
    }
    for name, picture in designs.items():
        picture.save(os.path.join(home, "labels", name))


if __name__ == "__main__":
    main()
