/*
 * Fixed answers for the label window: no printers, no print running, raster-capable, no page sink.
 */
#include "tapes/tarrat_tulostin.h"

namespace tarrat_tulostin {
bool tulostimia() { return false; }
bool tulostaa_jo() { return false; }
bool rasterikyky() { return true; }
std::unique_ptr<qlt::PageSink> asiakirja() { return nullptr; }
} // namespace tarrat_tulostin
