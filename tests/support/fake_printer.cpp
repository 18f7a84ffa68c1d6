/*
 * Implements the test printer. pageSink hands out either the test's own sink, a PDF sink, or an
 * ImagePageSink, which paints each page on a white QImage and records title, orientation, pages
 * and end state in a PrintedDocument. The records sit in a std::deque, whose emplace_back keeps
 * earlier elements in place, so each sink's reference stays valid as later documents are added.
 * setup counts each call and answers from the flags or from the real set-up dialog.
 */
#include "support/fake_printer.h"

#include "platform/interaction.h"

#include <QDialog>
#include <QPainter>
#include <QPrinter>

namespace qlt::test {
namespace {

class ImagePageSink final : public PageSink {
public:
    ImagePageSink(PrintedDocument &record, PrinterDpi dpi, QSize pagePixels, bool refuseBegin, int refusePage)
        : m_record(record), m_dpi(dpi), m_size(pagePixels), m_refuseBegin(refuseBegin), m_refusePage(refusePage)
    {
    }
    ~ImagePageSink() override
    {
        if (m_painter.isActive())
            m_painter.end();
    }

    bool begin(const QString &title, PageOrientation orientation) override
    {
        // Recorded before the refusal check, so a refused begin still leaves its title and
        // orientation behind.
        m_record.title = title;
        m_record.orientation = orientation;
        if (m_refuseBegin)
            return false;
        // A4 at 300 dpi is 2481 × 3507 pixels; landscape swaps this to 3507 × 2481.
        if (orientation == PageOrientation::Landscape)
            m_size.transpose();
        return startPage();
    }
    bool newPage() override
    {
        finishPage();
        // pageCount counts finished pages. With refusePage 2, the first call here finishes page 1,
        // and 1 + 1 = 2 refuses the second page; a refusePage of 0 never matches.
        if (m_refusePage == m_record.pageCount + 1)
            return false;
        return startPage();
    }
    bool end() override
    {
        finishPage();
        m_record.ended = true;
        return true;
    }
    void abort() override
    {
        if (m_painter.isActive())
            m_painter.end();
        m_record.aborted = true;
    }
    QPainter &painter() override { return m_painter; }
    PrinterDpi dpi() const override { return m_dpi; }

private:
    bool startPage()
    {
        m_page = QImage(m_size, QImage::Format_RGB32);
        // At 300 dpi this gives qRound(300 / 0.0254) = 11811 dots per metre.
        m_page.setDotsPerMeterX(qRound(m_dpi.x / 0.0254));
        m_page.setDotsPerMeterY(qRound(m_dpi.y / 0.0254));
        m_page.fill(Qt::white);
        return m_painter.begin(&m_page);
    }
    void finishPage()
    {
        // Returns with nothing recorded when no page is being painted, so calling end after a
        // refused page or after abort adds no page.
        if (!m_painter.isActive())
            return;
        m_painter.end();
        m_record.pages.push_back(m_page);
        ++m_record.pageCount;
    }

    PrintedDocument &m_record;
    PrinterDpi m_dpi;
    QSize m_size;
    bool m_refuseBegin;
    int m_refusePage;
    QImage m_page;
    QPainter m_painter;
};

} // namespace

std::unique_ptr<PageSink> imagePageSink(PrintedDocument &record, PrinterDpi dpi, QSize pagePixels, bool refuseBegin,
                                        int refusePage)
{
    return std::make_unique<ImagePageSink>(record, dpi, pagePixels, refuseBegin, refusePage);
}

bool FakePrinter::setup(QWidget *parent, const QString &title)
{
    ++setups;
    if (setupShowsDialog) {
        QPrinter device(QPrinter::HighResolution);
        device.setOutputFormat(QPrinter::PdfFormat);
        const std::unique_ptr<QDialog> dialog = printerSetupDialog(device, parent, title);
        if (ui().execModal(*dialog) != QDialog::Accepted)
            return false;
    } else if (!setupAccepts)
        return false;
    if (!setupPicks.isEmpty())
        name = setupPicks;
    return true;
}

std::unique_ptr<PageSink> FakePrinter::pageSink()
{
    // Sinks made by a factory get no entry in documents.
    if (sinkFactory)
        return sinkFactory();
    const PrinterDpi resolution = dpi.value_or(PrinterDpi{300, 300});
    documents.emplace_back();
    if (!pdfPath.isEmpty())
        return pdfPageSink(pdfPath, resolution.x, QPageSize(pageInches, QPageSize::Inch));
    const QSize pixels(qRound(pageInches.width() * resolution.x), qRound(pageInches.height() * resolution.y));
    return imagePageSink(documents.back(), resolution, pixels, refuseBegin, refusePage);
}

} // namespace qlt::test
