/*
 * Records printed output page by page. RecordingSink implements PageSink: begin stores the title
 * and orientation and opens the first page, newPage opens another, and end or abort stop the
 * painter and set a flag. The sink's painter draws on a RecordingDevice. Its RecordingEngine
 * appends the target rectangle of each drawn pixmap or image to the last page of the shared
 * RecordedDocument, and the picture's size to imageSizes. The document is held by reference and
 * must outlive the sink.
 */
#pragma once
// A page sink that records, page by page, the rectangle every picture was
// drawn into (in device pixels), and can refuse to draw.
#include "platform/printer.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRectF>
#include <vector>

namespace qlt::test {

// pages gets one entry at begin and one per newPage, while imageSizes is one flat list in drawing
// order across all pages.
struct RecordedDocument {
    QString title;
    PageOrientation orientation = PageOrientation::Portrait;
    std::vector<std::vector<QRectF>> pages;
    std::vector<QSize> imageSizes;
    bool ended = false;
    bool aborted = false;
};

class RecordingEngine final : public QPaintEngine {
public:
    explicit RecordingEngine(RecordedDocument &doc) : QPaintEngine(QPaintEngine::AllFeatures), m_doc(doc) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &) override { record(r, pm.size()); }
    void drawImage(const QRectF &r, const QImage &image, const QRectF &, Qt::ImageConversionFlags) override
    {
        record(r, image.size());
    }
    Type type() const override { return QPaintEngine::User; }

private:
    void record(const QRectF &r, QSize size)
    {
        // pages.back() needs an open page, and begin adds one before starting the painter.
        m_doc.pages.back().push_back(r);
        m_doc.imageSizes.push_back(size);
    }
    RecordedDocument &m_doc;
};

class RecordingDevice final : public QPaintDevice {
public:
    RecordingDevice(RecordedDocument &doc, int dpi) : m_engine(doc), m_dpi(dpi) {}
    // paintEngine is const but QPainter needs a mutable engine. The engine is a member, so it
    // lives as long as the device.
    QPaintEngine *paintEngine() const override { return const_cast<RecordingEngine *>(&m_engine); }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
        case PdmHeight:
            // A large size keeps the device's bounds from limiting where pictures may land.
            return 100000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            // Every DPI metric reports the sink's dpi, so the painter's sizes agree with dpi().
            return m_dpi;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(m);
        }
    }

private:
    RecordingEngine m_engine;
    int m_dpi;
};

class RecordingSink final : public PageSink {
public:
    // refuseDrawing: the painter stays inactive, so every transfer fails.
    RecordingSink(RecordedDocument &doc, int dpi, bool refuseDrawing = false)
        : m_doc(doc), m_device(doc, dpi), m_dpi(dpi), m_refuse(refuseDrawing)
    {
    }
    ~RecordingSink() override
    {
        if (m_painter.isActive())
            m_painter.end();
    }
    bool begin(const QString &title, PageOrientation orientation) override
    {
        m_doc.title = title;
        m_doc.orientation = orientation;
        m_doc.pages.emplace_back();
        // With refuseDrawing this returns true without starting the painter, so the job goes on to
        // draw with an inactive painter instead of stopping at begin.
        return m_refuse || m_painter.begin(&m_device);
    }
    bool newPage() override
    {
        m_doc.pages.emplace_back();
        return true;
    }
    bool end() override
    {
        if (m_painter.isActive())
            m_painter.end();
        m_doc.ended = true;
        return true;
    }
    void abort() override
    {
        if (m_painter.isActive())
            m_painter.end();
        m_doc.aborted = true;
    }
    QPainter &painter() override { return m_painter; }
    PrinterDpi dpi() const override { return {m_dpi, m_dpi}; }

private:
    RecordedDocument &m_doc;
    RecordingDevice m_device;
    int m_dpi;
    bool m_refuse;
    // Declared after m_device, so it is destroyed before the device it paints on.
    QPainter m_painter;
};

} // namespace qlt::test
