#pragma once
// The printer as the label window sees it.
#include "platform/page_sink.h"

#include <memory>

namespace tarrat_tulostin {
bool tulostimia();
bool tulostaa_jo();
bool rasterikyky();
std::unique_ptr<qlt::PageSink> asiakirja();
} // namespace tarrat_tulostin
