#pragma once
// The resolution of the current printer, behind a seam that tests replace.
#include <optional>

namespace qlt {

struct PrinterDpi {
    int x = 0;
    int y = 0;
};

class PrinterResolution {
public:
    virtual ~PrinterResolution() = default;
    // Dots per inch across and down of the current (default) printer, or
    // nothing when no printer is installed.
    virtual std::optional<PrinterDpi> currentPrinterDpi() = 0;
};

PrinterResolution &printerResolution();
// Installs an implementation (not owned); nullptr restores the system one.
void setPrinterResolution(PrinterResolution *implementation);

} // namespace qlt
