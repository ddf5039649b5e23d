#pragma once
// The process-wide resolutions and the page extent that tie document units to
// devices. The page extent is fixed once at start-up from the default printer.

#include <optional>

struct PrinterInfo {
    int nDpiX = 600;     // horizontal pixels per inch
    int nWidthMm = 0;    // printable area
    int nHeightMm = 0;
};

int GetScreenResolution();
int GetDrawingResolution();
void SetDrawingResolution(int dpi);
int GetSavedDrawingResolution();
void SetSavedDrawingResolution(int dpi);
int GetPrinterResolution();
int GetPageWidth();
int GetPageHeight();

// Run once before the main window exists; no printer means 600 dpi and A4.
void ComputePageExtent(const std::optional<PrinterInfo>& printer);
// Run once after the command line was processed.
void ReadScreenResolution(int desktopDpiX);
// Tenths of a millimetre to screen pixels, rounded to nearest.
int TenthsMmToScreen(int tenths);

// Round-to-nearest multiply-divide (halves away from zero), clamped to int range.
int MulDivRound(int a, int b, int c);
