#pragma once
// The program's printer: whether the system has one, which one is current,
// its set-up dialog, and the page sink that every print run draws on.
// Tests install their own printer and sinks (images or PDF files).
#include <QPageSize>
#include <QString>
#include <memory>
#include <optional>

#include <QStringList>

class QDialog;
class QPainter;
class QPrinter;
class QWidget;

namespace qlt {

// Dots per inch across and down.
struct PrinterDpi {
    int x = 0;
    int y = 0;
};

enum class PageOrientation { Portrait, Landscape };

// One print document. Call begin, draw on painter(), newPage between pages,
// and end; after a refusal (false) call abort, which throws the job away.
class PageSink {
public:
    virtual ~PageSink() = default;
    // Starts the document with its job title; false when the device refuses.
    virtual bool begin(const QString &title, PageOrientation orientation) = 0;
    // Closes the page and starts the next one; false when refused.
    virtual bool newPage() = 0;
    // Finishes the document; false when the job failed.
    virtual bool end() = 0;
    virtual void abort() = 0;
    // The painter of the current page, valid from begin to end. Its
    // coordinates are device pixels at dpi().
    virtual QPainter &painter() = 0;
    // The logical resolution of the device, known before begin.
    virtual PrinterDpi dpi() const = 0;
};

class Printer {
public:
    virtual ~Printer() = default;
    // Does the system know at least one printer?
    virtual bool present() = 0;
    // The current printer: the system default until the set-up picks another;
    // empty when there is none.
    virtual QString currentName() = 0;
    // The logical resolution of the current printer, or nothing without one.
    virtual std::optional<PrinterDpi> currentPrinterDpi() = 0;
    // Shows the printer set-up dialog with that title through the interaction
    // seam; true when the user accepted it (the chosen printer is then current).
    virtual bool setup(QWidget *parent, const QString &title) = 0;
    // A new document on the current printer.
    virtual std::unique_ptr<PageSink> pageSink() = 0;
    // The printers the system lists.
    virtual QStringList printerNames() { return present() ? QStringList{currentName()} : QStringList{}; }
    // Is a document of ours being printed (begun and not yet ended)?
    virtual bool isPrinting() { return false; }
    // Can the printer take pictures stretched to a rectangle, as device-
    // independent pixels? Qt's printers always can.
    virtual bool rasterCapable() { return true; }
};

Printer &printer();
// Installs an implementation (not owned); nullptr restores the system one.
void setPrinter(Printer *implementation);

// The printer set-up dialog for a device, not yet shown. It picks the printer
// and its paper and prints nothing itself, so it is named by the title and its
// accept button reads OK.
std::unique_ptr<QDialog> printerSetupDialog(QPrinter &device, QWidget *parent, const QString &title);

// A document written as a PDF file at the given resolution (A4 pages unless
// another size is given).
std::unique_ptr<PageSink> pdfPageSink(const QString &path, int dpi, const QPageSize &page = QPageSize(QPageSize::A4));

// The font family that prints in place of a requested one: a family the font
// database knows is kept, others follow one table (the monospaced and serif
// families of the Windows world to their Liberation look-alikes, anything else
// to DejaVu Sans).
QString printFontFamily(const QString &requested);
// The table alone, without asking the font database.
QString fallbackFontFamily(const QString &requested);

} // namespace qlt
