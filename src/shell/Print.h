#pragma once
// Printing a drawing on one page at the printer's resolution.

#include <QString>

class CSlateDoc;
class QPrinter;

// Prints every top-level object, without selection marks, on one page; false with
// `error` set when the printer could not be started or the job failed.
bool PrintDrawing(const CSlateDoc& doc, QPrinter& printer, QString* error);
