#pragma once
// A printed document as a sink of pages. The program gives rectangles in
// printer pixels at the resolution of its settings; the sink maps them onto
// the device's real resolution, with the origin at the top left of the
// printable area. The printer, a PDF file and pictures in memory are sinks.
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QPainter>
#include <QRect>
#include <QString>
#include <memory>

class QPagedPaintDevice;

namespace qlt {

class PageSink {
public:
    virtual ~PageSink() = default;

    // The resolution the rectangles are given in (the settings' DPI).
    void setLogicalDpi(int x, int y);
    int logicalDpiX() const { return m_dpiX; }
    int logicalDpiY() const { return m_dpiY; }

    // Starts the document with its first page; false when the device refuses.
    virtual bool beginDocument(const QString &title, QPageLayout::Orientation orientation) = 0;
    virtual bool newPage() = 0;
    // The picture as device-independent pixels, stretched into the rectangle;
    // false when the device cannot take it.
    virtual bool stretchDIBits(const QRect &rect, const QImage &image) = 0;
    // The picture drawn stretched into the rectangle; throws on failure.
    virtual void stretchDraw(const QRect &rect, const QImage &image) = 0;
    virtual bool endDocument() = 0;
    // Throws the document away (the printer's job is cancelled).
    virtual void abortDocument() = 0;

    // A rectangle in device pixels.
    QRectF toDevice(const QRect &rect, qreal deviceDpiX, qreal deviceDpiY) const;

private:
    int m_dpiX = 600;
    int m_dpiY = 600;
};

// A sink over a paged paint device (a printer or a PDF writer).
class PaintDevicePageSink : public PageSink {
public:
    bool beginDocument(const QString &title, QPageLayout::Orientation orientation) override;
    bool newPage() override;
    bool stretchDIBits(const QRect &rect, const QImage &image) override;
    void stretchDraw(const QRect &rect, const QImage &image) override;
    bool endDocument() override;
    void abortDocument() override;

protected:
    virtual QPagedPaintDevice &device() = 0;
    virtual void setTitle(const QString &title) = 0;
    virtual void cancel() {}

private:
    QPainter m_painter;
};

// Writes a PDF file whose device resolution is the given one.
std::unique_ptr<PageSink> pdfPageSink(const QString &fileName, int deviceDpi = 1200);

// Pages as pictures in memory at a device resolution, A4 without margins.
class ImagePageSink final : public PageSink {
public:
    explicit ImagePageSink(int deviceDpi = 300) : m_deviceDpi(deviceDpi) {}
    bool beginDocument(const QString &title, QPageLayout::Orientation orientation) override;
    bool newPage() override;
    bool stretchDIBits(const QRect &rect, const QImage &image) override;
    void stretchDraw(const QRect &rect, const QImage &image) override;
    bool endDocument() override;
    void abortDocument() override;

    QString title;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QList<QImage> pages;
    bool ended = false;
    bool aborted = false;

private:
    int m_deviceDpi;
};

} // namespace qlt
