#!/usr/bin/env python3
"""Draws the busy window's animation: a ring of dots chasing round on a dark
panel, with room for one line of white text under it. Writes an animated GIF
with a small LZW encoder of our own, so nothing but python3 is needed.

Usage: make_working_gif.py OUT.gif
"""
import math
import struct
import sys

W, H = 240, 180
FRAMES = 12
DELAY_CS = 8  # hundredths of a second per frame

# Palette: 0 background, 1 panel border, 2..9 dot shades from faint to bright.
PALETTE = [(0x1c, 0x2a, 0x44), (0x3a, 0x55, 0x80)]
for i in range(8):
    t = i / 7
    PALETTE.append((int(0x2c + t * (0xff - 0x2c)), int(0x3e + t * (0xd0 - 0x3e)), int(0x60 + t * (0x40 - 0x60))))
while len(PALETTE) < 16:
    PALETTE.append((0, 0, 0))


def frame_pixels(n):
    px = bytearray(W * H)
    for x in range(W):
        px[x] = px[(H - 1) * W + x] = 1
    for y in range(H):
        px[y * W] = px[y * W + W - 1] = 1
    cx, cy, r, dot = W / 2, 66, 38, 7.5
    for k in range(FRAMES):
        ang = 2 * math.pi * k / FRAMES - math.pi / 2
        dx, dy = cx + r * math.cos(ang), cy + r * math.sin(ang)
        age = (n - k) % FRAMES
        shade = 9 - min(age, 7)
        for y in range(int(dy - dot) - 1, int(dy + dot) + 2):
            for x in range(int(dx - dot) - 1, int(dx + dot) + 2):
                if (x - dx) ** 2 + (y - dy) ** 2 <= dot * dot:
                    px[y * W + x] = shade
    return bytes(px)


def lzw(pixels, min_code=4):
    clear, end = 1 << min_code, (1 << min_code) + 1
    out, bitbuf, nbits = bytearray(), 0, 0

    def emit(code, size):
        nonlocal bitbuf, nbits
        bitbuf |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(bitbuf & 0xFF)
            bitbuf >>= 8
            nbits -= 8

    def reset():
        return {bytes([i]): i for i in range(1 << min_code)}, end + 1, min_code + 1

    table, nxt, size = reset()
    emit(clear, size)
    cur = b""
    for b in pixels:
        cand = cur + bytes([b])
        if cand in table:
            cur = cand
            continue
        emit(table[cur], size)
        if nxt < 4096:
            table[cand] = nxt
            if nxt == (1 << size) and size < 12:
                size += 1
            nxt += 1
        else:
            emit(clear, size)
            table, nxt, size = reset()
        cur = bytes([b])
    if cur:
        emit(table[cur], size)
    emit(end, size)
    if nbits:
        out.append(bitbuf & 0xFF)
    return bytes(out)


def sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    return bytes(out)


def main():
    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", W, H, 0xF3, 0, 0)  # global table of 16 colours
    for r, g, b in PALETTE:
        out += bytes((r, g, b))
    out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop for ever
    for n in range(FRAMES):
        out += b"\x21\xF9\x04\x04" + struct.pack("<H", DELAY_CS) + b"\x00\x00"
        out += b"\x2C" + struct.pack("<HHHHB", 0, 0, W, H, 0)
        out += b"\x04" + sub_blocks(lzw(frame_pixels(n)))
    out += b"\x3B"
    with open(sys.argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
