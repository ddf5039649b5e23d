/*
 * Reads the default printer's dots per inch and printable area, or gives nullopt when the system
 * has no default printer.
 */
#include "shell/PrinterSetup.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

std::optional<PrinterInfo> QueryDefaultPrinter()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return std::nullopt;
    QPrinter printer(info, QPrinter::HighResolution);
    const QRectF area = printer.pageLayout().paintRect(QPageLayout::Millimeter);
    PrinterInfo out;
    out.nDpiX = printer.resolution();
    // Rounded to the nearest whole millimetre: 209.6 gives 210, where the cast alone would give
    // 209.
    out.nWidthMm = int(std::lround(area.width()));
    out.nHeightMm = int(std::lround(area.height()));
    return out;
}
