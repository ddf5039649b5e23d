#pragma once
// The paint engine behind CEmfDevice: what a painter draws becomes metafile records.
// Shared by the device (header and end record) and the engine's drawing; nothing
// else includes it.

#include "platform/EmfDevice.h"

#include <QBrush>
#include <QPaintEngine>
#include <QPen>
#include <QRegion>
#include <QTransform>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace emf_detail {

// Handles 1 to 6 hold pens, brushes and fonts (two of each, see the engine).
constexpr quint16 kHandleCount = 7;

inline qint32 ToLong(double v)
{
    if (!std::isfinite(v))
        return 0;
    constexpr double lo = std::numeric_limits<qint32>::min(), hi = std::numeric_limits<qint32>::max();
    return qint32(std::clamp(std::round(v), lo, hi));
}

inline quint32 ColorRef(const QColor& c) { return quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16; }

// One record being built: type, size (filled in by Finish), then fields.
class Record {
public:
    explicit Record(quint32 type)
    {
        U32(type);
        U32(0);
    }
    Record& U32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        m_bytes.append(b, 4);
        return *this;
    }
    Record& I32(qint32 v) { return U32(quint32(v)); }
    Record& U16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        m_bytes.append(b, 2);
        return *this;
    }
    Record& U8(quint8 v)
    {
        m_bytes.append(char(v));
        return *this;
    }
    Record& F32(float v)
    {
        quint32 bits;
        std::memcpy(&bits, &v, 4);
        return U32(bits);
    }
    Record& Rect(const QRect& r) // inclusive
    {
        return I32(r.left()).I32(r.top()).I32(r.right()).I32(r.bottom());
    }
    Record& Utf16(const QString& s, int units) // exactly `units` code units, zero-filled
    {
        for (int i = 0; i < units; ++i)
            U16(i < s.size() ? s.at(i).unicode() : 0);
        return *this;
    }
    qsizetype Size() const { return m_bytes.size(); }
    QByteArray Finish()
    {
        while (m_bytes.size() % 4)
            m_bytes.append('\0');
        qToLittleEndian(quint32(m_bytes.size()), m_bytes.data() + 4);
        return m_bytes;
    }

private:
    QByteArray m_bytes;
};

// What a selected pen, brush or font was made from, so nothing is made twice.
struct PenKey {
    quint32 style = 0;
    quint32 width = 0;
    quint32 color = 0;
    friend bool operator==(const PenKey&, const PenKey&) = default;
};
struct BrushKey {
    quint32 style = 0;
    quint32 color = 0;
    quint32 hatch = 0;
    friend bool operator==(const BrushKey&, const BrushKey&) = default;
};
// A pen or brush as the metafile has it selected: the one made last, in one of two
// slots (a new one goes to the other, so the old one is deleted once it is no longer
// selected), or the stock null object.
template <class Key>
struct SelectedObject {
    bool made = false;
    bool null = true;
    int slot = 0;
    Key key;
};
struct FontKey {
    qint32 height = 0;
    qint32 escapement = 0;
    qint32 weight = 400;
    bool italic = false;
    bool underline = false;
    QString face;
    friend bool operator==(const FontKey&, const FontKey&) = default;
};

} // namespace emf_detail

class CEmfPaintEngine : public QPaintEngine {
public:
    explicit CEmfPaintEngine(CEmfDevice* dev) : QPaintEngine(AllFeatures), m_pDev(dev) {}

    bool begin(QPaintDevice*) override;
    bool end() override;
    void updateState(const QPaintEngineState& state) override;
    void drawPath(const QPainterPath& path) override;
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override;
    void drawLines(const QLineF* lines, int count) override;
    void drawRects(const QRectF* rects, int count) override;
    void drawEllipse(const QRectF& r) override;
    void drawPoints(const QPointF* points, int count) override;
    void drawTextItem(const QPointF& p, const QTextItem& item) override;
    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override;
    Type type() const override { return QPaintEngine::User; }

private:
    void Emit(emf_detail::Record& r)
    {
        m_records += r.Finish();
        ++m_nRecords;
    }
    bool Stroking() const { return m_pen.style() != Qt::NoPen; }
    bool Filling() const { return m_brush.style() != Qt::NoBrush; }
    // Brings the metafile's pen, brush and clipping up to what the next primitive
    // needs; false when the clip leaves nothing visible.
    bool Prepare(bool bStroke, bool bFill);
    // The clipping alone, for what needs no pen or brush (text, pixels).
    bool PrepareClip();
    // The painter's pen and brush, made in the metafile when they are not the ones
    // made last.
    void SelectPen();
    void SelectBrush();
    // The stock null object, or the object of `key`, made by make(handle) when it is
    // not the one made last.
    template <class Key>
    void SelectStock(emf_detail::SelectedObject<Key>& s, quint32 stock);
    template <class Key, class Make>
    void SelectMade(emf_detail::SelectedObject<Key>& s, const quint32 (&handles)[2], const Key& key, Make make);
    void SelectClip();
    void SetFillMode(Qt::FillRule rule);
    // Half the pen's width in device pixels, rounded up: what a stroke adds to bounds.
    int PenReach() const;
    int PenWidth() const;
    // The bounds of a primitive, added to the picture's; inclusive device pixels.
    QRect Touch(const QRectF& box, bool bStroke);
    void PolyPoly(quint32 type, const std::vector<QPolygonF>& polys, bool bStroke);
    void Points(emf_detail::Record& r, const QPolygonF& poly, bool bDropClosing);

    CEmfDevice* m_pDev;
    QByteArray m_records;
    quint32 m_nRecords = 0;
    QRect m_bounds;
    QTransform m_transform;
    QPen m_pen;
    QBrush m_brush;
    // Clipping as the painter asks for it, and as the metafile has it.
    bool m_bClipOn = false;
    bool m_bClipSet = false;
    QRegion m_clip;
    bool m_bEmfClipped = false;
    QRegion m_emfClip;
    // What is selected in the metafile: a pen, brush and font made earlier, or the
    // stock null pen and brush.
    emf_detail::SelectedObject<emf_detail::PenKey> m_selPen;
    emf_detail::SelectedObject<emf_detail::BrushKey> m_selBrush;
    bool m_bFontMade = false;
    emf_detail::FontKey m_fontKey;
    int m_nFontSlot = 0;
    quint32 m_nFillMode = 0;
    bool m_bTextColorSet = false;
    quint32 m_nTextColor = 0;
};
