#pragma once
// Picture files of covers and skins. JPEG goes through libjpeg (colour, grey,
// CMYK, progressive); GIF, BMP and PNG through Qt. The kind is taken from the
// file's extension in any letter case, and nothing larger than Qt's image
// allocation limit is decoded.
#include <QByteArrayView>
#include <QImage>
#include <QString>

// The picture of a file; a null image when it cannot be read or decoded.
QImage lue_kuvatiedosto(const QString &polku);
// A JPEG in memory as RGB888; a null image when it does not decode.
QImage pura_jpeg(QByteArrayView data);
// Does the file name end in an extension that lue_kuvatiedosto reads?
bool on_kuvatiedosto(const QString &polku);

// The cover smoothing filter, in place, on an RGB888 picture: each colour byte
// of the inner pixels of rows 2..H-3 becomes the mean of itself and its four
// neighbours (left and above already smoothed). Pictures under 5 rows stay.
void pehmenna_kuva(QImage &kuva);
