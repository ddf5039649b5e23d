/*
 * Puts a drawing on a single page of whichever paint device the printer settings call for.
 * PrintDrawing names the job and sets the page range, then paints straight on the printer or, for
 * a PDF with a file name, hands over to PrintToFile, which paints into memory and saves the bytes.
 * Both ways draw with RenderDrawing at the device's resolution, and a failure returns false with
 * the reason in error.
 */
#include "shell/Print.h"

#include "document/SlateDoc.h"
#include "platform/SafeSave.h"
#include "shell/Export.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace {

QString CannotPrint(const QPrinter& printer, const QString& why)
{
    return QStringLiteral("Cannot print %1: %2").arg(printer.docName(), why);
}

// A print to a file is made in memory with the printer's page, resolution and names,
// then saved like every other file, so a failed write leaves no half file and does
// not harm the one it would replace.
bool PrintToFile(const CSlateDoc& doc, QPrinter& printer, QString* error)
{
    QByteArray bytes;
    {
        // The block ends before the save, so the painter, the PDF writer and the buffer are gone,
        // in that order, before the bytes are written out.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setPdfVersion(printer.pdfVersion());
        pdf.setResolution(printer.resolution());
        pdf.setPageLayout(printer.pageLayout());
        pdf.setTitle(printer.docName());
        pdf.setCreator(printer.creator());
        QPainter painter;
        if (!painter.begin(&pdf)) {
            *error = CannotPrint(printer, QStringLiteral("the printer could not be started"));
            return false;
        }
        RenderDrawing(doc, &painter, pdf.resolution());
        if (!painter.end()) {
            *error = CannotPrint(printer, QStringLiteral("the print job failed"));
            return false;
        }
    }
    return SaveWholeFile(printer.outputFileName(), bytes, error);
}

} // namespace

bool PrintDrawing(const CSlateDoc& doc, QPrinter& printer, QString* error)
{
    // Set before the two ways part, because the PDF title and the error messages read the name
    // back from the printer.
    printer.setDocName(doc.m_strPathName.isEmpty() ? doc.m_strTitle : QFileInfo(doc.m_strPathName).fileName());
    printer.setFromTo(1, 1);
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return PrintToFile(doc, printer, error);
    QPainter painter;
    if (!painter.begin(&printer)) {
        *error = CannotPrint(printer, QStringLiteral("the printer could not be started"));
        return false;
    }
    RenderDrawing(doc, &painter, printer.resolution());
    if (!painter.end() || printer.printerState() == QPrinter::Error) {
        *error = CannotPrint(printer, QStringLiteral("the print job failed"));
        return false;
    }
    return true;
}
