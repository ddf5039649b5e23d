#pragma once
// An enhanced metafile (the vector picture format of desktop word processors) as a
// paint device: what a QPainter draws on it becomes metafile records in memory.
// Coordinates are device pixels at the resolution given (the MM_TEXT mapping),
// so a CDC drawing on it at that resolution gives the same pixel geometry as on a
// raster image of the same size.

#include <QByteArray>
#include <QPaintDevice>
#include <QRect>
#include <QString>

#include <memory>

class CEmfPaintEngine;

class CEmfDevice : public QPaintDevice {
public:
    // A picture of `size` device pixels at `resolution` pixels per inch.
    CEmfDevice(QSize size, int resolution);
    ~CEmfDevice() override;
    CEmfDevice(const CEmfDevice&) = delete;
    CEmfDevice& operator=(const CEmfDevice&) = delete;

    // The description the header carries (program and picture name).
    void SetDescription(const QString& program, const QString& title);
    // The picture: the whole size (the default, a page) or only what was drawn (a
    // picture of some objects, for pasting); the header's bounds and frame say which.
    void SetFrameToDrawing(bool on);

    // The finished metafile once the painter has ended; empty before that.
    QByteArray Bytes() const;

    QPaintEngine* paintEngine() const override;

protected:
    int metric(PaintDeviceMetric m) const override;

private:
    friend class CEmfPaintEngine;
    QSize m_size;
    int m_nResolution;
    QString m_description;
    bool m_bFrameToDrawing = false;
    QByteArray m_bytes;
    std::unique_ptr<CEmfPaintEngine> m_engine;
};

// Record types and the few constants a reader of our metafiles needs.
namespace emf {
enum RecordType : quint32 {
    EMR_HEADER = 1,
    EMR_POLYGON = 3,
    EMR_POLYLINE = 4,
    EMR_POLYPOLYLINE = 7,
    EMR_POLYPOLYGON = 8,
    EMR_EOF = 14,
    EMR_SETPIXELV = 15,
    EMR_SETMAPMODE = 17,
    EMR_SETBKMODE = 18,
    EMR_SETPOLYFILLMODE = 19,
    EMR_SETTEXTALIGN = 22,
    EMR_SETTEXTCOLOR = 24,
    EMR_SELECTOBJECT = 37,
    EMR_CREATEBRUSHINDIRECT = 39,
    EMR_DELETEOBJECT = 40,
    EMR_ELLIPSE = 42,
    EMR_EXTSELECTCLIPRGN = 75,
    EMR_EXTCREATEFONTINDIRECTW = 82,
    EMR_EXTTEXTOUTW = 84,
    EMR_EXTCREATEPEN = 95,
};
constexpr quint32 kSignature = 0x464D4520; // " EMF"
constexpr int kHeaderSize = 108;           // with both header extensions
} // namespace emf
