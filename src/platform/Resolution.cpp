/*
 * Keeps the resolutions and the page extent in file-local variables behind plain accessors, with
 * the rounded arithmetic that derives them. ComputePageExtent scales by the screen resolution in
 * force when it runs, and ReadScreenResolution does not recompute the extent, so the order of the
 * two calls decides its scale.
 */
#include "platform/Resolution.h"

#include <cstdint>
#include <limits>

namespace {
int g_nScreenRes = 144;
int g_nDrawingRes = 144;
int g_nSavedDrawingRes = 144;
int g_nPrinterRes = 600;
// A4 at 144 dpi: 2100 * 1440 / 2540 = 1190.55, rounded to 1191.
int g_nPageWidth = 1191;
int g_nPageHeight = 1684;
} // namespace

int GetScreenResolution() { return g_nScreenRes; }
int GetDrawingResolution() { return g_nDrawingRes; }
void SetDrawingResolution(int dpi) { g_nDrawingRes = dpi; }
int GetSavedDrawingResolution() { return g_nSavedDrawingRes; }
void SetSavedDrawingResolution(int dpi) { g_nSavedDrawingRes = dpi; }
int GetPrinterResolution() { return g_nPrinterRes; }
int GetPageWidth() { return g_nPageWidth; }
int GetPageHeight() { return g_nPageHeight; }

int MulDivRound(int a, int b, int c)
{
    if (c == 0)
        return -1;
    // Widened first because the product can exceed 32 bits. Rounding works on magnitudes: for -5 *
    // 1 / 2, (5 + 1) / 2 = 3, then the sign gives -3.
    const std::int64_t num = std::int64_t(a) * b;
    const bool negative = (num < 0) != (c < 0);
    const std::int64_t an = num < 0 ? -num : num;
    const std::int64_t ac = c < 0 ? -std::int64_t(c) : c;
    std::int64_t q = (an + ac / 2) / ac;
    if (negative)
        q = -q;
    if (q > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (q < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(q);
}

int TenthsMmToScreen(int tenths) { return MulDivRound(tenths, g_nScreenRes * 10, 2540); }

void ComputePageExtent(const std::optional<PrinterInfo>& printer)
{
    int widthTenths = 2100;
    int heightTenths = 2970;
    if (printer) {
        g_nPrinterRes = printer->nDpiX > 0 ? printer->nDpiX : 600;
        const int w = printer->nWidthMm * 10;
        const int h = printer->nHeightMm * 10;
        // Narrower paper is raised to A4: 200 mm gives 2000 tenths, which becomes 2100.
        widthTenths = w > 2098 ? w : 2100;
        heightTenths = h > 2968 ? h : 2970;
    } else {
        g_nPrinterRes = 600;
    }
    g_nPageWidth = TenthsMmToScreen(widthTenths);
    g_nPageHeight = TenthsMmToScreen(heightTenths);
}

void ReadScreenResolution(int desktopDpiX)
{
    g_nScreenRes = desktopDpiX > 0 ? desktopDpiX : 96;
    g_nDrawingRes = 144;
    g_nSavedDrawingRes = 144;
}
