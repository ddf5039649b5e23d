#pragma once
// Printing a drawing on one page at the printer's resolution.

#include <QString>

class CSlateDoc;
class QPrinter;

// Prints every top-level object, without selection marks, on one page; false with
// `error` the whole message when the printer could not be started or the job failed.
// A print to a PDF file is saved as every file is (SaveWholeFile).
bool PrintDrawing(const CSlateDoc& doc, QPrinter& printer, QString* error);
