#pragma once
// A printer for tests: present or not, with a chosen resolution; its documents
// are painted on images (one per page) or, when pdfPath is set, written as PDF.
// Every document is recorded, also after the print run has freed its sink.
#include "platform/printer.h"

#include <QImage>
#include <QSizeF>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qlt::test {

struct PrintedDocument {
    QString title;
    PageOrientation orientation = PageOrientation::Portrait;
    std::vector<QImage> pages; // empty when written as PDF
    int pageCount = 0;
    bool ended = false;
    bool aborted = false;
};

class FakePrinter final : public Printer {
public:
    // Nothing means no printer is installed.
    std::optional<PrinterDpi> dpi;
    QString name = QStringLiteral("Test printer");
    QSizeF pageInches{8.27, 11.69}; // A4 (also of the PDF files)
    // Answer of the set-up dialog; it may name another printer.
    bool setupAccepts = true;
    QString setupPicks;
    // Show the real set-up dialog (for a PDF device) through the interaction
    // seam; its result then answers in place of setupAccepts.
    bool setupShowsDialog = false;
    // Refusals for error paths: begin, or the start of page n (2, 3 ...).
    bool refuseBegin = false;
    int refusePage = 0;
    // Write PDF files here instead of images (at the resolution of dpi).
    QString pdfPath;

    // What the label window's printer check asks.
    bool printing = false;
    bool raster = true;
    // Makes the documents when set (a recording sink, say).
    std::function<std::unique_ptr<PageSink>()> sinkFactory;

    int asked = 0;     // resolution questions
    int setups = 0;    // set-up dialogs shown
    std::deque<PrintedDocument> documents;

    bool present() override { return dpi.has_value(); }
    QString currentName() override { return dpi ? name : QString(); }
    std::optional<PrinterDpi> currentPrinterDpi() override
    {
        ++asked;
        return dpi;
    }
    bool setup(QWidget *parent, const QString &title) override;
    std::unique_ptr<PageSink> pageSink() override;
    bool isPrinting() override { return printing; }
    bool rasterCapable() override { return raster; }
};

// A page sink painting white pages of the given size in pixels.
std::unique_ptr<PageSink> imagePageSink(PrintedDocument &record, PrinterDpi dpi, QSize pagePixels,
                                        bool refuseBegin = false, int refusePage = 0);

} // namespace qlt::test
