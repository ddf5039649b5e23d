#pragma once
// The default printer's resolution and printable size, as the page extent needs them.

#include "platform/Resolution.h"

#include <optional>

std::optional<PrinterInfo> QueryDefaultPrinter();
