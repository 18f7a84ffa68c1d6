/*
 * Reports the logical resolution of the system's default printer, or of the first listed printer
 * when none is the default, behind a seam: printerResolution() returns an installed implementation
 * when one is set, else the built-in Qt one.
 */
#include "platform/printer_resolution.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace qlt {
namespace {

class QtPrinterResolution final : public PrinterResolution {
public:
    std::optional<PrinterDpi> currentPrinterDpi() override
    {
        if (QPrinterInfo::availablePrinterNames().isEmpty())
            return std::nullopt;
        QPrinterInfo info = QPrinterInfo::defaultPrinter();
        // A null default means no default is set.
        if (info.isNull())
            info = QPrinterInfo::printerInfo(QPrinterInfo::availablePrinterNames().front());
        QPrinter printer(info, QPrinter::HighResolution);
        return PrinterDpi{printer.logicalDpiX(), printer.logicalDpiY()};
    }
};

PrinterResolution *g_installed = nullptr;

} // namespace

PrinterResolution &printerResolution()
{
    static QtPrinterResolution system;
    return g_installed ? *g_installed : system;
}

void setPrinterResolution(PrinterResolution *implementation)
{
    g_installed = implementation;
}

} // namespace qlt
