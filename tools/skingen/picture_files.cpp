/*
 * Writes images as uncompressed BMP files, 24-bit colour or 8-bit grey, and as 256-colour GIF89a
 * files. gif expects an indexed image with a colour table, as quantize makes from a palette built
 * by medianCutPalette; it writes the headers and table and hands the pixels to lzw, whose codes
 * CodeWriter packs into bytes and cuts into sub-blocks. Every multi-byte field goes through put16
 * and put32, low byte first.
 */
#include "picture_files.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

namespace skingen {
namespace {

// Only the low 16 bits of v are written, low byte first.
void put16(QByteArray &out, quint32 v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

void put32(QByteArray &out, quint32 v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

QByteArray bmpHeaders(int w, int h, int bitsPerPixel, int paletteEntries)
{
    // Rows are padded to a multiple of 4 bytes; e.g. w = 5 at 24 bits gives (120 + 31) / 32 * 4 =
    // 16 bytes, which is 15 bytes of pixels and 1 of padding.
    const int rowBytes = ((w * bitsPerPixel + 31) / 32) * 4;
    // A 14-byte file header and a 40-byte info header, then 4 bytes per palette entry; e.g. 1078
    // with a 256-entry grey palette.
    const quint32 dataOffset = 14 + 40 + 4 * paletteEntries;
    QByteArray out;
    out.append("BM");
    put32(out, dataOffset + quint32(rowBytes) * h);
    put32(out, 0);
    put32(out, dataOffset);
    put32(out, 40);
    put32(out, quint32(w));
    put32(out, quint32(h)); // positive: rows bottom-up
    put16(out, 1);
    put16(out, quint32(bitsPerPixel));
    put32(out, 0); // no compression
    put32(out, quint32(rowBytes) * h);
    put32(out, 2835); // 72 dpi
    put32(out, 2835);
    put32(out, quint32(paletteEntries));
    put32(out, 0);
    return out;
}

} // namespace

QByteArray bmp24(const QImage &image)
{
    const QImage src = image.convertToFormat(QImage::Format_RGB32);
    const int w = src.width();
    const int h = src.height();
    QByteArray out = bmpHeaders(w, h, 24, 0);
    // This is the padding that bmpHeaders counted; e.g. w = 5 gives 15 pixel bytes and 1 padding
    // byte, and the outer % 4 gives 0 when the row already fits.
    const int padding = (4 - (w * 3) % 4) % 4;
    // Bottom row first, to match the positive height; each pixel is stored as B, G, R.
    for (int y = h - 1; y >= 0; --y) {
        const auto *row = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            out.append(char(qBlue(row[x])));
            out.append(char(qGreen(row[x])));
            out.append(char(qRed(row[x])));
        }
        out.append(padding, '\0');
    }
    return out;
}

QByteArray bmp8Grey(const QImage &grey)
{
    const QImage src = grey.convertToFormat(QImage::Format_Grayscale8);
    const int w = src.width();
    const int h = src.height();
    QByteArray out = bmpHeaders(w, h, 8, 256);
    // Palette entry i is grey level i (B, G, R, reserved), so each pixel byte is its own grey
    // value.
    for (int i = 0; i < 256; ++i) {
        out.append(char(i));
        out.append(char(i));
        out.append(char(i));
        out.append('\0');
    }
    const int padding = (4 - w % 4) % 4;
    for (int y = h - 1; y >= 0; --y) {
        // Only the w pixel bytes of each Qt line are copied, and the BMP padding is added
        // separately.
        out.append(reinterpret_cast<const char *>(src.constScanLine(y)), w);
        out.append(padding, '\0');
    }
    return out;
}

// Starts with all pixels in one box and keeps splitting the box with the widest single-channel
// spread at that channel's median until there are `colours` boxes or none can be split. Each box's
// rounded mean becomes an entry, and the list is padded with black up to 256.
QList<QRgb> medianCutPalette(const QImage &image, int colours)
{
    const QImage src = image.convertToFormat(QImage::Format_RGB32);
    std::vector<QRgb> pixels;
    pixels.reserve(size_t(src.width()) * src.height());
    for (int y = 0; y < src.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        pixels.insert(pixels.end(), row, row + src.width());
    }
    struct Box {
        size_t begin, end;
    };
    auto channel = [](QRgb c, int k) { return k == 0 ? qRed(c) : k == 1 ? qGreen(c) : qBlue(c); };
    // Returns the channel (0 red, 1 green, 2 blue) with the largest max minus min in the box and
    // writes that spread to range; on a tie the earlier channel is kept.
    auto widest = [&](const Box &b, int &range) {
        int best = 0;
        range = -1;
        for (int k = 0; k < 3; ++k) {
            int lo = 255, hi = 0;
            for (size_t i = b.begin; i < b.end; ++i) {
                lo = std::min(lo, channel(pixels[i], k));
                hi = std::max(hi, channel(pixels[i], k));
            }
            if (hi - lo > range) {
                range = hi - lo;
                best = k;
            }
        }
        return best;
    };
    std::vector<Box> boxes{{0, pixels.size()}};
    while (int(boxes.size()) < colours) {
        // Split the box with the widest colour range at its median.
        int pick = -1, pickRange = 0, pickChannel = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            // A box of fewer than two pixels cannot be split.
            if (boxes[i].end - boxes[i].begin < 2)
                continue;
            int range;
            const int k = widest(boxes[i], range);
            // The comparison is strict and pickRange starts at 0, so a box of one colour is never
            // picked and a flat image stays at one box.
            if (range > pickRange) {
                pick = int(i);
                pickRange = range;
                pickChannel = k;
            }
        }
        // No box has any spread left, so the palette has fewer mean colours than asked.
        if (pick < 0)
            break;
        Box b = boxes[size_t(pick)];
        // E.g. box [10, 17) gives mid 13: 3 pixels go left and 4 go right.
        const size_t mid = b.begin + (b.end - b.begin) / 2;
        // nth_element only partitions: pixels left of mid are no greater in that channel than
        // those to its right, which is all the split needs.
        std::nth_element(pixels.begin() + long(b.begin), pixels.begin() + long(mid), pixels.begin() + long(b.end),
                         [&](QRgb a, QRgb c) { return channel(a, pickChannel) < channel(c, pickChannel); });
        boxes[size_t(pick)] = {b.begin, mid};
        boxes.push_back({mid, b.end});
    }
    QList<QRgb> palette;
    for (const Box &b : boxes) {
        // Only an image with no pixels leaves an empty box, and it adds no entry.
        if (b.end == b.begin)
            continue;
        quint64 r = 0, g = 0, bl = 0;
        for (size_t i = b.begin; i < b.end; ++i) {
            r += quint64(qRed(pixels[i]));
            g += quint64(qGreen(pixels[i]));
            bl += quint64(qBlue(pixels[i]));
        }
        const quint64 n = b.end - b.begin;
        // Rounded mean, adding n/2 before dividing; e.g. reds 10 and 13 give (23 + 1) / 2 = 12.
        palette << qRgb(int((r + n / 2) / n), int((g + n / 2) / n), int((bl + n / 2) / n));
    }
    while (palette.size() < 256)
        palette << qRgb(0, 0, 0);
    return palette;
}

// Maps each pixel to the nearest palette entry; the answer is cached per colour, so each distinct
// colour searches the palette only once.
QImage quantize(const QImage &image, const QList<QRgb> &palette)
{
    const QImage src = image.convertToFormat(QImage::Format_RGB32);
    QImage out(src.size(), QImage::Format_Indexed8);
    out.setColorTable(palette);
    std::unordered_map<QRgb, uchar> cache;
    for (int y = 0; y < src.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        uchar *dst = out.scanLine(y);
        for (int x = 0; x < src.width(); ++x) {
            // Alpha is forced to 0xFF so colours that differ only in alpha share one cache entry.
            const QRgb c = row[x] | 0xFF000000u;
            auto hit = cache.find(c);
            if (hit == cache.end()) {
                int best = 0;
                int bestDistance = 1 << 30;
                for (int i = 0; i < palette.size(); ++i) {
                    const int dr = qRed(c) - qRed(palette[i]);
                    const int dg = qGreen(c) - qGreen(palette[i]);
                    const int db = qBlue(c) - qBlue(palette[i]);
                    // Green weighs most and blue least; e.g. a difference of 10 in red alone costs
                    // 300, in green 400, in blue 200. On equal distances the lower index is kept.
                    const int d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
                    if (d < bestDistance) {
                        bestDistance = d;
                        best = i;
                    }
                }
                hit = cache.emplace(c, uchar(best)).first;
            }
            dst[x] = hit->second;
        }
    }
    return out;
}

namespace {

// Codes of growing width, least significant bit first, cut into sub-blocks.
class CodeWriter {
public:
    void write(int code, int width)
    {
        // New bits go above those still pending; at most 7 bits wait, and codes are at most 12
        // bits, so 32 bits always hold them.
        m_bits |= quint32(code) << m_count;
        m_count += width;
        while (m_count >= 8) {
            m_bytes.append(char(m_bits & 0xFF));
            m_bits >>= 8;
            m_count -= 8;
        }
    }
    QByteArray finish()
    {
        // The last partial byte is written with its high bits zero.
        if (m_count > 0)
            m_bytes.append(char(m_bits & 0xFF));
        QByteArray blocks;
        // Sub-blocks of at most 255 bytes, each led by its length; e.g. 600 bytes give blocks of
        // 255, 255 and 90, and a zero-length block ends the data.
        for (qsizetype i = 0; i < m_bytes.size(); i += 255) {
            const QByteArray part = m_bytes.mid(i, 255);
            blocks.append(char(part.size()));
            blocks.append(part);
        }
        blocks.append('\0');
        return blocks;
    }

private:
    QByteArray m_bytes;
    quint32 m_bits = 0;
    int m_count = 0;
};

// Writes a clear code, then grows a table keyed by (prefix code, next byte) and writes the prefix
// code each time the string can no longer be extended.
QByteArray lzw(const QImage &indexed)
{
    constexpr int minCodeSize = 8;
    constexpr int clearCode = 1 << minCodeSize;
    constexpr int endCode = clearCode + 1;
    CodeWriter out;
    // A key is a code of at most 12 bits shifted left by 8 with the next byte below it, so each
    // (code, byte) pair has its own key.
    std::unordered_map<quint32, int> table;
    // Codes 0..255 stand for the bytes themselves, 256 is clear and 257 is end, so new strings
    // start at 258.
    int next = endCode + 1;
    int width = minCodeSize + 1;
    out.write(clearCode, width);

    std::vector<uchar> data;
    for (int y = 0; y < indexed.height(); ++y)
        data.insert(data.end(), indexed.constScanLine(y), indexed.constScanLine(y) + indexed.width());
    if (data.empty()) {
        out.write(endCode, width);
        return out.finish();
    }
    int prefix = data[0];
    for (size_t i = 1; i < data.size(); ++i) {
        const quint32 key = (quint32(prefix) << 8) | data[i];
        auto hit = table.find(key);
        if (hit != table.end()) {
            prefix = hit->second;
            continue;
        }
        out.write(prefix, width);
        // At 4096 codes the table is full: after the prefix is written, a clear code resets the
        // table and the width, and the reader starts over with it.
        if (next < 4096) {
            table.emplace(key, next);
            // The reader widens its codes once it has as many entries as
            // the current width can name; it lags one entry behind.
            if (next == (1 << width) && width < 12)
                ++width;
            ++next;
        } else {
            out.write(clearCode, width);
            table.clear();
            next = endCode + 1;
            width = minCodeSize + 1;
        }
        // The byte that could not be appended starts the next string.
        prefix = data[i];
    }
    // The pending string and then the end code close the stream.
    out.write(prefix, width);
    out.write(endCode, width);
    return out.finish();
}

} // namespace

QByteArray gif(const QImage &indexed)
{
    QByteArray out("GIF89a");
    put16(out, quint32(indexed.width()));
    put16(out, quint32(indexed.height()));
    out.append(char(0xF7)); // global table of 256 entries, 8 bits per primary
    out.append('\0');       // background colour index
    out.append('\0');       // no aspect ratio
    const QList<QRgb> table = indexed.colorTable();
    for (int i = 0; i < 256; ++i) {
        // Entries past the image's own colour table are written as black.
        const QRgb c = i < table.size() ? table[i] : 0;
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    // Image descriptor: origin 0,0 and the full image size.
    out.append(',');
    put16(out, 0);
    put16(out, 0);
    put16(out, quint32(indexed.width()));
    put16(out, quint32(indexed.height()));
    out.append('\0'); // no local table, not interlaced
    // LZW minimum code size, matching minCodeSize in lzw.
    out.append(char(8));
    out.append(lzw(indexed));
    // The GIF trailer byte.
    out.append(';');
    return out;
}

} // namespace skingen
