#pragma once
// A drawing rendered the way printing renders it, without selection marks: every
// top-level object draws itself, in drawing order, at one drawing resolution.
// `figura --export`, scripts and Save as EMF write it as EMF, SVG, PDF or PNG.

#include "platform/DialogHost.h"
#include "platform/Types.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <functional>

#include <vector>

class CSlateBase;
class CSlateDoc;
class QPainter;

// Coarse is the screen's 144 units per inch; fine the printer's resolution.
int ExportResolution(bool bFine);
// Draws the objects on the painter in device pixels at `resolution`, in the order
// given. Only this drawing uses that resolution: the screen's stays as it is, and
// no selection mark is drawn.
// `origin` is the document point put at the device's top-left corner.
void RenderObjects(const std::vector<CSlateBase*>& objects, QPainter* painter, int resolution,
                   CPoint origin = CPoint());
void RenderDrawing(const CSlateDoc& doc, QPainter* painter, int resolution);
// An enhanced metafile of the objects at `resolution`: framed by the whole page, or
// by what the objects draw (a picture of a few objects, for other programs).
QByteArray MetafileBytes(const std::vector<CSlateBase*>& objects, int resolution, bool bWholePage,
                         const QString& title);
// An SVG picture of `size` device pixels at `resolution`, drawn by `draw`.
QByteArray SvgBytes(QSize size, int resolution, const QString& title, const std::function<void(QPainter*)>& draw);
// Writes the whole page to `path`; the format follows the extension (.emf, .svg,
// .pdf, .png), replacing a file there only once all of it is on the disk. On failure
// nothing of it is left at `path`, a file there is unchanged and `error` is the whole
// message, naming the file.
bool ExportDrawing(const CSlateDoc& doc, const QString& path, bool bFine, QString* error);

// The metafile quality of Save as EMF: 0 coarse, 1 fine. It starts coarse and lasts
// until the program ends; only the export dialog changes it.
int GetMetafileQuality();
void SetMetafileQuality(int quality);

// The controls the export dialog adds to its file list (dialog 5000): the radio
// buttons "Coarse" (5002) and "Fine" (5003) of the group "Effect". A click takes
// effect at once, whatever the dialog's end.
class CExportEffectPage : public CPageData {
public:
    enum { IDD = 5000, IDC_COARSE = 5002, IDC_FINE = 5003 };
    int GetDialogId() const override { return IDD; }
    QString GetTitle() const override { return QStringLiteral("Effect"); }
    // "1" checks a button; a radio button is not unchecked on its own.
    bool SetControl(int nControlId, const QString& value) override;
    QString GetControl(int nControlId) const override;
};

// The export dialog's file types: the metafile first, then SVG and PDF.
struct ExportFileType {
    const char* text;    // as the list shows it
    const char* pattern; // the names it lists
    const char* suffix;  // added to a name typed without one
};
const std::vector<ExportFileType>& ExportFileTypes();
