#pragma once
// A drawing rendered the way printing renders it, without selection marks: every
// top-level object draws itself, in drawing order, at one drawing resolution.
// `figura --export` and scripts write it as SVG, PDF or PNG.

#include <QString>

class CSlateDoc;
class QPainter;

// Coarse is the screen's 144 units per inch; fine the printer's resolution.
int ExportResolution(bool bFine);
// Draws every top-level object on the painter in device pixels at `resolution`.
// The process-wide drawing resolution is switched for the duration and restored.
void RenderDrawing(const CSlateDoc& doc, QPainter* painter, int resolution);
// Writes the whole page to `path`; the format follows the extension (.svg, .pdf,
// .png). On failure nothing is left at `path` and `error` says why.
bool ExportDrawing(const CSlateDoc& doc, const QString& path, bool bFine, QString* error);
