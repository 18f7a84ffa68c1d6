#pragma once
// Picture files of covers and skins. JPEG goes through libjpeg (colour, grey,
// CMYK, progressive); GIF, BMP and PNG through Qt. The kind is taken from the
// file's extension in any letter case, and nothing larger than Qt's image
// allocation limit is decoded.
#include <QByteArrayView>
#include <QImage>
#include <QString>

#include <chrono>
#include <functional>
#include <future>
#include <type_traits>

// The picture of a file; a null image when it cannot be read or decoded.
// A JPEG's decoding asks peruttu (when given) every row or so and stops with
// a null image once it answers true; it may be asked on any thread.
QImage lue_kuvatiedosto(const QString &polku, const std::function<bool()> &peruttu = {});
// A JPEG in memory as RGB888; a null image when it does not decode, when its
// scans would cost far more work than any real picture's, or when peruttu
// answers true on the way.
QImage pura_jpeg(QByteArrayView data, const std::function<bool()> &peruttu = {});
// Does the file name end in an extension that lue_kuvatiedosto reads?
bool on_kuvatiedosto(const QString &polku);

// The cover smoothing filter, in place, on an RGB888 picture: each colour byte
// of the inner pixels of rows 2..H-3 becomes the mean of itself and its four
// neighbours (left and above already smoothed). Pictures under 5 rows stay.
void pehmenna_kuva(QImage &kuva);

// Runs tyo on a thread of its own and returns its result; meanwhile the
// calling thread runs odota every few milliseconds (the GUI thread lets its
// windows repaint there), so a large picture never stops the calling thread.
template <class F>
std::invoke_result_t<F> tee_taustalla(F tyo, const std::function<void()> &odota)
{
    auto tulos = std::async(std::launch::async, std::move(tyo));
    while (tulos.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        if (odota)
            odota();
    return tulos.get();
}

// lue_kuvatiedosto on a thread of its own; meanwhile the calling thread runs
// its events except the user's input, so that its windows keep painting.
QImage lue_kuvatiedosto_taustalla(const QString &polku);
