#pragma once
// Writers for the picture formats a skin folder holds, byte for byte as the
// skin loader expects them: 24-bit BMP, 8-bit greyscale BMP (light maps) and
// 256-colour GIF.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRgb>

namespace skingen {

// An uncompressed bottom-up 24-bit BMP file.
QByteArray bmp24(const QImage &image);
// An 8-bit BMP with a 256-entry grey palette; each pixel's byte is its grey
// value (the image is read as Format_Grayscale8).
QByteArray bmp8Grey(const QImage &grey);

// At most 256 colours chosen by median cut over the image's pixels.
QList<QRgb> medianCutPalette(const QImage &image, int colours = 256);
// The image mapped to the palette's nearest colours (no dithering).
QImage quantize(const QImage &image, const QList<QRgb> &palette);
// A GIF89a file of an indexed image with a 256-entry global colour table.
QByteArray gif(const QImage &indexed);

} // namespace skingen
