/*
 * Puts Qt printing behind the program's Printer and PageSink seams. QtPrinter picks the current
 * printer from the set-up choice, the system default or the first listed name. It builds a new
 * QPrinter for each query and reapplies the page layout saved by setup only while the same printer
 * is still chosen. QPrinterSink owns one QPrinter and its painter; sinks for the system printer
 * raise a shared counter from a successful begin until end, abort or destruction, and isPrinting
 * reads that counter. printer() returns an installed implementation or the built-in one; the free
 * functions make the set-up dialog and PDF sinks, and map requested font families to printable
 * ones.
 */
#include "platform/printer.h"

#include "platform/ansi_case.h"
#include "platform/interaction.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

namespace qlt {
namespace {

// Documents of the system printer between begin and their end or abort.
int g_printing = 0;

// Owns its device; the painter is bound to it only between a successful begin and end or abort.
class QPrinterSink final : public PageSink {
public:
    // counts: a document of the system printer, which isPrinting reports.
    explicit QPrinterSink(std::unique_ptr<QPrinter> device, bool counts = false)
        : m_device(std::move(device)), m_counts(counts)
    {
    }
    // Ends an active painter before the device is destroyed, and releases the count so that a sink
    // dropped mid-document does not leave isPrinting true.
    ~QPrinterSink() override
    {
        if (m_painter.isActive())
            m_painter.end();
        finished();
    }

    bool begin(const QString &title, PageOrientation orientation) override
    {
        // The name and orientation are set before the painter opens the device, so they apply from
        // the first page.
        m_device->setDocName(title);
        m_device->setPageOrientation(orientation == PageOrientation::Portrait ? QPageLayout::Portrait
                                                                               : QPageLayout::Landscape);
        const bool begun = m_painter.begin(m_device.get());
        // m_counted keeps a second begin on the same sink from counting one document twice.
        if (begun && m_counts && !m_counted) {
            m_counted = true;
            ++g_printing;
        }
        return begun;
    }
    bool newPage() override { return m_device->newPage(); }
    bool end() override
    {
        // The painter can end while the device still reports a failed job, so both are checked;
        // the count drops in either case.
        const bool ended = m_painter.end();
        finished();
        return ended && m_device->printerState() != QPrinter::Error;
    }
    void abort() override
    {
        m_device->abort();
        if (m_painter.isActive())
            m_painter.end();
        finished();
    }
    QPainter &painter() override { return m_painter; }
    PrinterDpi dpi() const override { return {m_device->logicalDpiX(), m_device->logicalDpiY()}; }

private:
    // Runs safely any number of times: only the first call after a counted begin lowers
    // g_printing.
    void finished()
    {
        if (m_counted) {
            m_counted = false;
            --g_printing;
        }
    }

    std::unique_ptr<QPrinter> m_device;
    QPainter m_painter;
    bool m_counts = false;
    bool m_counted = false;
};

class QtPrinter final : public Printer {
public:
    bool present() override { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

    // Order: the set-up choice while the system still lists it, then the system default if listed,
    // then the first name. Example: chosen "B" removed, default "A" listed gives "A".
    QString currentName() override
    {
        const QStringList names = QPrinterInfo::availablePrinterNames();
        if (names.isEmpty())
            return {};
        if (!m_chosen.isEmpty() && names.contains(m_chosen))
            return m_chosen;
        const QString system = QPrinterInfo::defaultPrinterName();
        return names.contains(system) ? system : names.front();
    }

    std::optional<PrinterDpi> currentPrinterDpi() override
    {
        if (!present())
            return std::nullopt;
        // A new device per call, so a printer chosen in set-up is reflected at once.
        const std::unique_ptr<QPrinter> device = currentDevice();
        return PrinterDpi{device->logicalDpiX(), device->logicalDpiY()};
    }

    bool setup(QWidget *parent, const QString &title) override
    {
        if (!present())
            return false;
        const std::unique_ptr<QPrinter> device = currentDevice();
        const std::unique_ptr<QDialog> dialog = printerSetupDialog(*device, parent, title);
        // The choice and its page layout are stored only on acceptance; a cancelled dialog keeps
        // the earlier choice.
        if (ui().execModal(*dialog) != QDialog::Accepted)
            return false;
        m_chosen = device->printerName();
        m_layout = device->pageLayout();
        return true;
    }

    // true: documents on the system printer count for isPrinting.
    std::unique_ptr<PageSink> pageSink() override { return std::make_unique<QPrinterSink>(currentDevice(), true); }
    QStringList printerNames() override { return QPrinterInfo::availablePrinterNames(); }
    bool isPrinting() override { return g_printing > 0; }

private:
    std::unique_ptr<QPrinter> currentDevice()
    {
        auto device = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(currentName()), QPrinter::HighResolution);
        // The saved layout belongs to m_chosen; once the current printer falls back to another
        // one, that printer keeps its own defaults.
        if (m_layout && device->printerName() == m_chosen)
            device->setPageLayout(*m_layout);
        return device;
    }

    QString m_chosen;
    std::optional<QPageLayout> m_layout;
};

// Not owned; setPrinter(nullptr) returns printer() to the built-in QtPrinter.
Printer *g_installed = nullptr;

} // namespace

Printer &printer()
{
    // Built on the first call and used whenever nothing is installed.
    static QtPrinter system;
    return g_installed ? *g_installed : system;
}

void setPrinter(Printer *implementation)
{
    g_installed = implementation;
}

std::unique_ptr<QDialog> printerSetupDialog(QPrinter &device, QWidget *parent, const QString &title)
{
    auto dialog = std::make_unique<QPrintDialog>(&device, parent);
    dialog->setWindowTitle(title);
    // A set-up picks the printer and its paper; the print runs decide what they print.
    dialog->setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog->setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog->setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog->setOption(QAbstractPrintDialog::PrintCollateCopies, false);
    // Qt's print dialog names itself and its accept button after printing.
    if (auto *buttons = dialog->findChild<QDialogButtonBox *>()) {
        if (QPushButton *accept = buttons->button(QDialogButtonBox::Ok)) {
            // A throwaway standard button box supplies Qt's usual OK label instead of a fixed
            // string.
            const QDialogButtonBox standard(QDialogButtonBox::Ok);
            accept->setText(standard.button(QDialogButtonBox::Ok)->text());
        }
    }
    return dialog;
}

std::unique_ptr<PageSink> pdfPageSink(const QString &path, int dpi, const QPageSize &page)
{
    // setResolution overrides the resolution the HighResolution mode picked. The sink does not
    // count, so PDF output never makes isPrinting true.
    auto device = std::make_unique<QPrinter>(QPrinter::HighResolution);
    device->setOutputFormat(QPrinter::PdfFormat);
    device->setOutputFileName(path);
    device->setResolution(dpi);
    device->setPageSize(page);
    return std::make_unique<QPrinterSink>(std::move(device));
}

QString fallbackFontFamily(const QString &requested)
{
    static const struct {
        const char *requested;
        const char *family;
    } table[] = {
        {"Courier New", "Liberation Mono"},
        {"New Courier", "Liberation Mono"},
        {"Times New Roman", "Liberation Serif"},
    };
    for (const auto &row : table) {
        // The requested name is trimmed before each comparison; a name matching no row, empty
        // included, gets DejaVu Sans.
        if (ansiSameText(requested.trimmed(), QString::fromLatin1(row.requested)))
            return QString::fromLatin1(row.family);
    }
    return QStringLiteral("DejaVu Sans");
}

QString printFontFamily(const QString &requested)
{
    const QString wanted = requested.trimmed();
    const QStringList known = QFontDatabase::families();
    // Returns the database's own spelling of a matching family, so callers get the exact name Qt
    // knows.
    for (const QString &family : known) {
        if (ansiSameText(family, wanted))
            return family;
    }
    return fallbackFontFamily(wanted);
}

} // namespace qlt
