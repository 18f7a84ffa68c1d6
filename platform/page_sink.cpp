/*
 * Maps rectangles given at the settings' DPI onto a device and draws pictures stretched into them,
 * either through one QPainter on a paged paint device or onto A4 pictures held in memory. The
 * paint-device sink opens its painter in beginDocument and ends it in endDocument or
 * abortDocument. The PDF sink removes its file at destruction once cancelled. The image sink
 * appends a white page on each newPage and draws into the last one.
 */
#include "platform/page_sink.h"

#include <QFile>
#include <QPageSize>
#include <QPdfWriter>
#include <stdexcept>

namespace qlt {

void PageSink::setLogicalDpi(int x, int y)
{
    // A zero or negative DPI becomes 1, so toDevice never divides by zero.
    m_dpiX = x > 0 ? x : 1;
    m_dpiY = y > 0 ? y : 1;
}

QRectF PageSink::toDevice(const QRect &rect, qreal deviceDpiX, qreal deviceDpiY) const
{
    // At 600 logical and 1200 device DPI, the rectangle (10, 20, 30, 40) becomes (20, 40, 60, 80).
    const qreal sx = deviceDpiX / m_dpiX;
    const qreal sy = deviceDpiY / m_dpiY;
    return QRectF(rect.x() * sx, rect.y() * sy, rect.width() * sx, rect.height() * sy);
}

bool PaintDevicePageSink::beginDocument(const QString &title, QPageLayout::Orientation orientation)
{
    setTitle(title);
    device().setPageOrientation(orientation);
    return m_painter.begin(&device());
}

bool PaintDevicePageSink::newPage()
{
    return device().newPage();
}

bool PaintDevicePageSink::stretchDIBits(const QRect &rect, const QImage &image)
{
    // With no active painter, because beginDocument was not called or was refused, nothing is
    // drawn.
    if (!m_painter.isActive())
        return false;
    const QImage dib = image.convertToFormat(QImage::Format_RGB32);
    // A conversion that yields a null image, as a null input does, reports false instead of
    // drawing.
    if (dib.isNull())
        return false;
    m_painter.drawImage(toDevice(rect, device().logicalDpiX(), device().logicalDpiY()), dib);
    return true;
}

void PaintDevicePageSink::stretchDraw(const QRect &rect, const QImage &image)
{
    if (!m_painter.isActive())
        throw std::runtime_error("The printer is not printing");
    m_painter.drawImage(toDevice(rect, device().logicalDpiX(), device().logicalDpiY()), image);
}

bool PaintDevicePageSink::endDocument()
{
    // Without an active painter there is nothing to end, so the result is false.
    return m_painter.isActive() && m_painter.end();
}

void PaintDevicePageSink::abortDocument()
{
    // The cancel hook runs first, so the PDF sink marks its file for removal before the painter
    // closes it.
    cancel();
    if (m_painter.isActive())
        m_painter.end();
}

namespace {

class PdfSink final : public PaintDevicePageSink {
public:
    PdfSink(const QString &fileName, int dpi)
        : m_fileName(fileName), m_writer(fileName)
    {
        m_writer.setResolution(dpi);
        m_writer.setPageSize(QPageSize(QPageSize::A4));
        m_writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    }

protected:
    QPagedPaintDevice &device() override { return m_writer; }
    void setTitle(const QString &title) override { m_writer.setTitle(title); }
    void cancel() override { m_cancelled = true; }

public:
    ~PdfSink() override
    {
        if (m_cancelled)
            QFile::remove(m_fileName);
    }

private:
    QString m_fileName;
    QPdfWriter m_writer;
    bool m_cancelled = false;
};

} // namespace

std::unique_ptr<PageSink> pdfPageSink(const QString &fileName, int deviceDpi)
{
    return std::make_unique<PdfSink>(fileName, deviceDpi);
}

bool ImagePageSink::beginDocument(const QString &t, QPageLayout::Orientation o)
{
    title = t;
    orientation = o;
    // Adds the first page, so drawing can follow at once.
    return newPage();
}

bool ImagePageSink::newPage()
{
    const QPageLayout layout(QPageSize(QPageSize::A4), orientation, QMarginsF(0, 0, 0, 0));
    // The size follows the orientation: at 300 DPI, portrait A4 is 2480 by 3508 pixels.
    QImage page(layout.fullRectPixels(m_deviceDpi).size(), QImage::Format_RGB32);
    page.fill(Qt::white);
    // At 300 DPI this is 300 / 0.0254 = 11811.02, rounded to 11811.
    const int dpm = int(std::lround(m_deviceDpi / 0.0254));
    page.setDotsPerMeterX(dpm);
    page.setDotsPerMeterY(dpm);
    pages.append(page);
    return true;
}

bool ImagePageSink::stretchDIBits(const QRect &rect, const QImage &image)
{
    // Always true here; a failure throws from stretchDraw instead.
    stretchDraw(rect, image);
    return true;
}

void ImagePageSink::stretchDraw(const QRect &rect, const QImage &image)
{
    if (pages.isEmpty())
        throw std::runtime_error("No page");
    QPainter p(&pages.last());
    p.drawImage(toDevice(rect, m_deviceDpi, m_deviceDpi), image);
}

bool ImagePageSink::endDocument()
{
    ended = true;
    return true;
}

void ImagePageSink::abortDocument()
{
    aborted = true;
}

} // namespace qlt
