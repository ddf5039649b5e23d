// The main window's output commands: Print, Print Preview, Print Setup and Save as
// EMF. Each draws through the objects' own drawing at the device's resolution; the
// window's drawing and its resolution stay as they are.

#include "document/SlateDoc.h"
#include "platform/DialogHost.h"
#include "resources/Strings.h"
#include "shell/Export.h"
#include "shell/MainFrame.h"
#include "shell/Print.h"

#include <QDir>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

QPrinter& CMainFrame::Printer()
{
    if (!m_pPrinter)
        m_pPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_pPrinter;
}

void CMainFrame::PrintDocument(CSlateDoc* doc)
{
    QPrinter& printer = Printer();
    // A drawing is always one page.
    printer.setPrintRange(QPrinter::AllPages);
    printer.setFromTo(1, 1);
    const int answer = GetDialogHost().RunDialog(QStringLiteral("Print"), [&] {
        QPrintDialog dlg(&printer, this);
        dlg.setMinMax(1, 1);
        dlg.setOption(QAbstractPrintDialog::PrintPageRange, false);
        return dlg.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    });
    if (answer != IDOK)
        return;
    QString error;
    if (!PrintDrawing(*doc, printer, &error))
        ShowMessage(error);
}

void CMainFrame::PreviewDocument(CSlateDoc* doc)
{
    QPrinter& printer = Printer();
    GetDialogHost().RunDialog(QStringLiteral("Print Preview"), [&] {
        QPrintPreviewDialog dlg(&printer, this);
        dlg.setWindowTitle(QStringLiteral("Print Preview - %1").arg(TitleFor(doc)));
        dlg.resize(size() * 0.9);
        // The preview's pages and a print started from it come from here; a
        // failure is told after the painting, not from inside it.
        connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [doc, this](QPrinter* target) {
            QString error;
            if (!PrintDrawing(*doc, *target, &error))
                GetDialogHost().Notify(error);
        });
        return dlg.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    });
}

void CMainFrame::PrintSetup()
{
    QPrinter& printer = Printer();
    GetDialogHost().RunDialog(QStringLiteral("Print Setup"), [&] {
        QPageSetupDialog dlg(&printer, this);
        return dlg.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    });
}

void CMainFrame::SaveAsMetafile(CSlateDoc* doc)
{
    CExportEffectPage effect;
    CSaveDialogData dlg;
    dlg.title = LoadString(IDS_SAVE_EMF_TITLE);
    for (const ExportFileType& t : ExportFileTypes())
        dlg.types.push_back({QString::fromLatin1(t.text), QString::fromLatin1(t.pattern), QString::fromLatin1(t.suffix)});
    const QString name = QFileInfo(TitleFor(doc)).completeBaseName();
    const QString folder = doc->m_strPathName.isEmpty() ? QString() : QFileInfo(doc->m_strPathName).absolutePath();
    dlg.initial = folder.isEmpty() ? name + QStringLiteral(".EMF") : QDir(folder).filePath(name + QStringLiteral(".EMF"));
    dlg.extra = &effect;
    if (GetDialogHost().RunSaveDialog(dlg) != IDOK)
        return;
    QString error;
    if (!ExportDrawing(*doc, dlg.path, GetMetafileQuality() == 1, &error))
        ShowMessage(error);
}
