#include "shell/Export.h"

#include "core/SlateBase.h"
#include "document/SlateDoc.h"
#include "platform/ActiveView.h"
#include "platform/DC.h"
#include "platform/Resolution.h"

#include <QFileInfo>
#include <QImage>
#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>

namespace {

QSize PageInDevicePixels(int resolution)
{
    return QSize(MulDivRound(GetPageWidth(), resolution, 144), MulDivRound(GetPageHeight(), resolution, 144));
}

} // namespace

int ExportResolution(bool bFine) { return bFine ? GetPrinterResolution() : 144; }

void RenderDrawing(const CSlateDoc& doc, QPainter* painter, int resolution)
{
    const int saved = GetDrawingResolution();
    SetDrawingResolution(resolution);
    // Selection marks and handles go to the active window's XOR layer; with none
    // active they are not drawn, as on the printed page.
    CActiveView* active = GetActiveView();
    SetActiveView(nullptr);
    {
        CDC dc(painter, resolution);
        for (CSlateBase* obj : doc.GetObjects())
            obj->Draw(&dc);
    }
    SetActiveView(active);
    SetDrawingResolution(saved);
}

bool ExportDrawing(const CSlateDoc& doc, const QString& path, bool bFine, QString* error)
{
    const int resolution = ExportResolution(bFine);
    const QSize page = PageInDevicePixels(resolution);
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Everything is written to memory first and saved in one go, so a failure
    // never leaves half a picture behind.
    QByteArray bytes;
    if (suffix == QLatin1String("png")) {
        QImage image(page, QImage::Format_RGB32);
        if (image.isNull()) {
            *error = QStringLiteral("the page is too large to render");
            return false;
        }
        image.fill(Qt::white);
        {
            QPainter p(&image);
            RenderDrawing(doc, &p, resolution);
        }
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG")) {
            *error = QStringLiteral("the picture could not be encoded");
            return false;
        }
    } else if (suffix == QLatin1String("svg")) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(page);
        svg.setViewBox(QRect(QPoint(0, 0), page));
        svg.setResolution(resolution);
        svg.setTitle(doc.m_strTitle);
        QPainter p(&svg);
        RenderDrawing(doc, &p, resolution);
    } else if (suffix == QLatin1String("pdf")) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setResolution(resolution);
        // One page, exactly the page extent (document units are 1/144 inch).
        pdf.setPageSize(QPageSize(QSizeF(GetPageWidth() / 144.0, GetPageHeight() / 144.0), QPageSize::Inch));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle(doc.m_strTitle);
        QPainter p(&pdf);
        RenderDrawing(doc, &p, resolution);
    } else {
        *error = QStringLiteral("unknown picture type \"%1\" (use .svg, .pdf or .png)").arg(suffix);
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
