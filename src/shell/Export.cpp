/*
 * Draws a drawing's objects through a QPainter onto an output device at a chosen resolution and
 * turns the result into the bytes of a picture file. Each format goes through RenderObjects, which
 * hides the active view and wraps the painter in a CDC; only the device under the painter differs.
 * ExportDrawing picks the format by the path's suffix, gathers the bytes in memory and hands them
 * to SaveWholeFile. The metafile quality is separate state, set through the dialog page;
 * ExportDrawing goes by its own bFine instead.
 */
#include "shell/Export.h"

#include "core/SlateBase.h"
#include "document/SlateDoc.h"
#include "platform/ActiveView.h"
#include "platform/DC.h"
#include "platform/EmfDevice.h"
#include "platform/Resolution.h"
#include "platform/SafeSave.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

namespace {

int g_nMetafileQuality = 0;

// Document units are 1/144 inch, so a page 1224 units wide is 1224 * 600 / 144 = 5100 pixels at
// 600 per inch.
QSize PageInDevicePixels(int resolution)
{
    return QSize(MulDivRound(GetPageWidth(), resolution, 144), MulDivRound(GetPageHeight(), resolution, 144));
}

// Selection marks and handles are drawn on the active window's XOR layer; while an
// output is drawn no window is active, so they reach no output (and the window's
// own marks stay as they are).
class CNoMarksScope {
public:
    CNoMarksScope() : m_pActive(GetActiveView()) { SetActiveView(nullptr); }
    // The destructor puts the view back however the drawing ends, so an early return or an
    // exception cannot leave the program without its active view.
    ~CNoMarksScope() { SetActiveView(m_pActive); }
    CNoMarksScope(const CNoMarksScope&) = delete;
    CNoMarksScope& operator=(const CNoMarksScope&) = delete;

private:
    CActiveView* m_pActive;
};

} // namespace

// The drawing's name as its window shows it.
static QString DrawingName(const CSlateDoc& doc)
{
    return doc.m_strPathName.isEmpty() ? doc.m_strTitle : QFileInfo(doc.m_strPathName).fileName();
}

static QString CannotSave(const QString& path, const QString& why)
{
    return QStringLiteral("Cannot save %1: %2").arg(QDir::toNativeSeparators(path), why);
}

int ExportResolution(bool bFine) { return bFine ? GetPrinterResolution() : 144; }

int GetMetafileQuality() { return g_nMetafileQuality; }
// Any value but 1 counts as coarse, so the stored quality is only ever 0 or 1.
void SetMetafileQuality(int quality) { g_nMetafileQuality = quality == 1 ? 1 : 0; }

void RenderObjects(const std::vector<CSlateBase*>& objects, QPainter* painter, int resolution, CPoint origin)
{
    CNoMarksScope noMarks;
    CDC dc(painter, resolution);
    // The origin is scaled like the drawing and negated: at 600 per inch, origin (72, 144) moves
    // the viewport to (-300, -600), which brings that point to the corner.
    if (origin != CPoint())
        dc.SetViewportOrg(-MulDivRound(origin.x, resolution, 144), -MulDivRound(origin.y, resolution, 144));
    for (CSlateBase* obj : objects)
        obj->Draw(&dc);
}

void RenderDrawing(const CSlateDoc& doc, QPainter* painter, int resolution)
{
    RenderObjects(doc.GetObjects(), painter, resolution);
}

QByteArray MetafileBytes(const std::vector<CSlateBase*>& objects, int resolution, bool bWholePage,
                         const QString& title)
{
    CEmfDevice emf(PageInDevicePixels(resolution), resolution);
    emf.SetDescription(QStringLiteral("Figura"), title);
    emf.SetFrameToDrawing(!bWholePage);
    {
        // The painter has its own block because its end finishes the picture; Bytes() must not be
        // asked for before that.
        QPainter p(&emf);
        RenderObjects(objects, &p, resolution);
    }
    return emf.Bytes();
}

QByteArray SvgBytes(QSize size, int resolution, const QString& title, const std::function<void(QPainter*)>& draw)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    // Size, view box, resolution and title must be set before a painter begins on the generator,
    // which writes them into the head of the SVG.
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setResolution(resolution);
    svg.setTitle(title);
    {
        // The generator writes to the buffer when painting ends, so the painter must be gone
        // before `bytes` is returned.
        QPainter p(&svg);
        draw(&p);
    }
    return bytes;
}

bool ExportDrawing(const CSlateDoc& doc, const QString& path, bool bFine, QString* error)
{
    const int resolution = ExportResolution(bFine);
    const QSize page = PageInDevicePixels(resolution);
    // Lower case lets "PLAN.PNG" match; a path without a suffix gives an empty one and ends in the
    // unknown type message.
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Everything is written to memory first and saved in one go, so a failure
    // never leaves half a picture behind nor harms the file it would replace.
    QByteArray bytes;
    if (suffix == QLatin1String("emf")) {
        bytes = MetafileBytes(doc.GetObjects(), resolution, true, DrawingName(doc));
    } else if (suffix == QLatin1String("png")) {
        QImage image(page, QImage::Format_RGB32);
        if (image.isNull()) {
            *error = CannotSave(path, QStringLiteral("the page is too large to render"));
            return false;
        }
        // A new QImage holds undefined pixels, and the objects cover only part of the page.
        image.fill(Qt::white);
        {
            QPainter p(&image);
            RenderDrawing(doc, &p, resolution);
        }
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG")) {
            *error = CannotSave(path, QStringLiteral("the picture could not be encoded"));
            return false;
        }
    } else if (suffix == QLatin1String("svg")) {
        bytes = SvgBytes(page, resolution, DrawingName(doc), [&](QPainter* p) { RenderDrawing(doc, p, resolution); });
    } else if (suffix == QLatin1String("pdf")) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setResolution(resolution);
        // One page, exactly the page extent (document units are 1/144 inch).
        pdf.setPageSize(QPageSize(QSizeF(GetPageWidth() / 144.0, GetPageHeight() / 144.0), QPageSize::Inch));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle(DrawingName(doc));
        // The painter, the writer and the buffer are destroyed in that order at the end of this
        // branch, so the PDF is complete in `bytes` before it is saved.
        QPainter p(&pdf);
        RenderDrawing(doc, &p, resolution);
    } else {
        *error = CannotSave(path, QStringLiteral("unknown picture type \"%1\" (use .emf, .svg, .pdf or .png)").arg(suffix));
        return false;
    }
    return SaveWholeFile(path, bytes, error);
}

bool CExportEffectPage::SetControl(int nControlId, const QString& value)
{
    if ((nControlId != IDC_COARSE && nControlId != IDC_FINE) || value != QLatin1String("1"))
        return false;
    SetMetafileQuality(nControlId == IDC_FINE ? 1 : 0);
    return true;
}

QString CExportEffectPage::GetControl(int nControlId) const
{
    if (nControlId != IDC_COARSE && nControlId != IDC_FINE)
        return {};
    // Checked when button and quality agree: at quality 0, Coarse compares false with false and
    // gives "1", Fine compares true with false and gives "0".
    const bool checked = (nControlId == IDC_FINE) == (GetMetafileQuality() == 1);
    return checked ? QStringLiteral("1") : QStringLiteral("0");
}

const std::vector<ExportFileType>& ExportFileTypes()
{
    static const std::vector<ExportFileType> types = {
        {"Enhanced Metafile(*.EMF;)", "*.EMF", "EMF"},
        {"Scalable Vector Graphics(*.svg)", "*.svg", "svg"},
        {"Portable Document Format(*.pdf)", "*.pdf", "pdf"},
    };
    return types;
}
