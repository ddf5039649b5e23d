/*
 * Sends one drawing to the printer as a one-page job, and turns a failure to start or to finish it
 * into an error text for the caller.
 */
#include "shell/Print.h"

#include "document/SlateDoc.h"
#include "shell/Export.h"

#include <QFileInfo>
#include <QPainter>
#include <QPrinter>

bool PrintDrawing(const CSlateDoc& doc, QPrinter& printer, QString* error)
{
    printer.setDocName(doc.m_strPathName.isEmpty() ? doc.m_strTitle : QFileInfo(doc.m_strPathName).fileName());
    printer.setFromTo(1, 1);
    QPainter painter;
    if (!painter.begin(&printer)) {
        *error = QStringLiteral("the printer could not be started");
        return false;
    }
    RenderDrawing(doc, &painter, printer.resolution());
    // end() closes the job, so a failure while finishing shows only here.
    if (!painter.end() || printer.printerState() == QPrinter::Error) {
        *error = QStringLiteral("the print job failed");
        return false;
    }
    return true;
}
