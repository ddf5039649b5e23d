#include "platform/EmfDevice.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainterPath>
#include <QRegion>
#include <QTextItem>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <limits>
#include <vector>

using namespace emf;

namespace {

// Stock objects, selected while a primitive needs no outline or no fill.
constexpr quint32 kNullBrush = 0x80000005;
constexpr quint32 kNullPen = 0x80000008;
// Two handle slots per kind: the new object is made and selected before the old
// one is deleted (a selected object cannot be deleted).
constexpr quint32 kPenSlots[2] = {1, 2};
constexpr quint32 kBrushSlots[2] = {3, 4};
constexpr quint32 kFontSlots[2] = {5, 6};
constexpr quint16 kHandleCount = 7;

constexpr quint32 PS_GEOMETRIC = 0x10000;
constexpr quint32 PS_ENDCAP_SQUARE = 0x100, PS_ENDCAP_FLAT = 0x200;
constexpr quint32 PS_JOIN_BEVEL = 0x1000, PS_JOIN_MITER = 0x2000;
constexpr quint32 BS_SOLID = 0, BS_HATCHED = 2;
constexpr quint32 ALTERNATE = 1, WINDING = 2;
constexpr quint32 RGN_COPY = 5;
constexpr quint32 MM_TEXT = 1, TRANSPARENT = 1, TA_BASELINE = 24;

qint32 ToLong(double v)
{
    if (!std::isfinite(v))
        return 0;
    constexpr double lo = std::numeric_limits<qint32>::min(), hi = std::numeric_limits<qint32>::max();
    return qint32(std::clamp(std::round(v), lo, hi));
}

quint32 ColorRef(const QColor& c) { return quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16; }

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
struct FontKey {
    qint32 height = 0;
    qint32 escapement = 0;
    qint32 weight = 400;
    bool italic = false;
    bool underline = false;
    QString face;
    friend bool operator==(const FontKey&, const FontKey&) = default;
};

quint32 DashStyle(Qt::PenStyle s)
{
    switch (s) {
    case Qt::DashLine: return 1;
    case Qt::DotLine: return 2;
    case Qt::DashDotLine: return 3;
    case Qt::DashDotDotLine: return 4;
    default: return 0;
    }
}

// Qt's hatch patterns as the metafile's hatch styles; -1 for no hatch.
int HatchStyle(Qt::BrushStyle s)
{
    switch (s) {
    case Qt::HorPattern: return 0;
    case Qt::VerPattern: return 1;
    case Qt::FDiagPattern: return 2;
    case Qt::BDiagPattern: return 3;
    case Qt::CrossPattern: return 4;
    case Qt::DiagCrossPattern: return 5;
    default: return -1;
    }
}

} // namespace

// ---- The engine ---------------------------------------------------------------------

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
    void Emit(Record& r)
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
    void SelectPen(bool bStroke);
    void SelectBrush(bool bFill);
    void SelectClip();
    void SetFillMode(Qt::FillRule rule);
    // Half the pen's width in device pixels, rounded up: what a stroke adds to bounds.
    int PenReach() const;
    int PenWidth() const;
    // The bounds of a primitive, added to the picture's; inclusive device pixels.
    QRect Touch(const QRectF& box, bool bStroke);
    void PolyPoly(quint32 type, const std::vector<QPolygonF>& polys, bool bStroke);
    void Points(Record& r, const QPolygonF& poly, bool bDropClosing);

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
    // What is selected in the metafile; null optionals are the stock null objects.
    bool m_bPenMade = false, m_bBrushMade = false, m_bFontMade = false;
    bool m_bNullPen = true, m_bNullBrush = true;
    PenKey m_penKey;
    BrushKey m_brushKey;
    FontKey m_fontKey;
    int m_nPenSlot = 0, m_nBrushSlot = 0, m_nFontSlot = 0;
    quint32 m_nFillMode = 0;
    bool m_bTextColorSet = false;
    quint32 m_nTextColor = 0;
};

bool CEmfPaintEngine::begin(QPaintDevice*)
{
    m_records.clear();
    m_nRecords = 0;
    m_bounds = QRect();
    m_pDev->m_bytes.clear();
    m_bPenMade = m_bBrushMade = m_bFontMade = false;
    m_bNullPen = m_bNullBrush = true;
    m_bClipOn = m_bClipSet = m_bEmfClipped = false;
    m_nFillMode = 0;
    m_bTextColorSet = false;
    Record map(EMR_SETMAPMODE);
    map.U32(MM_TEXT);
    Emit(map);
    Record bk(EMR_SETBKMODE);
    bk.U32(TRANSPARENT);
    Emit(bk);
    Record align(EMR_SETTEXTALIGN);
    align.U32(TA_BASELINE);
    Emit(align);
    setActive(true);
    return true;
}

void CEmfPaintEngine::updateState(const QPaintEngineState& state)
{
    const DirtyFlags flags = state.state();
    if (flags & DirtyTransform)
        m_transform = state.transform();
    if (flags & DirtyPen)
        m_pen = state.pen();
    if (flags & DirtyBrush)
        m_brush = state.brush();
    if (flags & (DirtyClipRegion | DirtyClipPath)) {
        QRegion region;
        if (flags & DirtyClipPath) {
            const QPainterPath path = m_transform.map(state.clipPath());
            region = QRegion(path.toFillPolygon().toPolygon(), path.fillRule());
        } else {
            region = m_transform.map(state.clipRegion());
        }
        switch (state.clipOperation()) {
        case Qt::NoClip: m_bClipSet = false; break;
        case Qt::IntersectClip:
            m_clip = m_bClipSet ? m_clip.intersected(region) : region;
            m_bClipSet = true;
            break;
        default:
            m_clip = region;
            m_bClipSet = true;
            break;
        }
        m_bClipOn = m_bClipSet;
    }
    if (flags & DirtyClipEnabled)
        m_bClipOn = state.isClipEnabled() && m_bClipSet;
}

void CEmfPaintEngine::SelectClip()
{
    if (m_bClipOn == m_bEmfClipped && (!m_bClipOn || m_clip == m_emfClip))
        return;
    Record r(EMR_EXTSELECTCLIPRGN);
    if (!m_bClipOn) {
        r.U32(0).U32(RGN_COPY);
    } else {
        const int n = int(m_clip.rectCount());
        r.U32(quint32(32 + 16 * n)).U32(RGN_COPY);
        const QRect box = m_clip.boundingRect();
        r.U32(32).U32(1).U32(quint32(n)).U32(quint32(16 * n));
        r.I32(box.left()).I32(box.top()).I32(box.right() + 1).I32(box.bottom() + 1);
        for (const QRect& rc : m_clip) // region rectangles exclude their right and bottom edges
            r.I32(rc.left()).I32(rc.top()).I32(rc.right() + 1).I32(rc.bottom() + 1);
    }
    Emit(r);
    m_bEmfClipped = m_bClipOn;
    m_emfClip = m_clip;
}

int CEmfPaintEngine::PenWidth() const
{
    if (m_pen.isCosmetic() || m_pen.widthF() <= 0)
        return 1;
    const double scale = std::sqrt(std::abs(m_transform.determinant()));
    return std::max(1, ToLong(m_pen.widthF() * scale));
}

int CEmfPaintEngine::PenReach() const { return Stroking() ? (PenWidth() + 1) / 2 : 0; }

void CEmfPaintEngine::SelectPen(bool bStroke)
{
    if (!bStroke) {
        if (!m_bNullPen) {
            Record sel(EMR_SELECTOBJECT);
            sel.U32(kNullPen);
            Emit(sel);
            m_bNullPen = true;
        }
        return;
    }
    PenKey key;
    key.color = ColorRef(m_pen.color());
    key.style = DashStyle(m_pen.style());
    if (m_pen.isCosmetic() || m_pen.widthF() <= 0 || PenWidth() <= 1) {
        key.width = 1;
    } else {
        key.width = quint32(PenWidth());
        key.style |= PS_GEOMETRIC;
        if (m_pen.capStyle() == Qt::FlatCap)
            key.style |= PS_ENDCAP_FLAT;
        else if (m_pen.capStyle() == Qt::SquareCap)
            key.style |= PS_ENDCAP_SQUARE;
        if (m_pen.joinStyle() == Qt::BevelJoin)
            key.style |= PS_JOIN_BEVEL;
        else if (m_pen.joinStyle() == Qt::MiterJoin || m_pen.joinStyle() == Qt::SvgMiterJoin)
            key.style |= PS_JOIN_MITER;
    }
    if (!m_bNullPen && m_bPenMade && key == m_penKey)
        return;
    if (m_bPenMade && key == m_penKey) {
        Record sel(EMR_SELECTOBJECT);
        sel.U32(kPenSlots[m_nPenSlot]);
        Emit(sel);
        m_bNullPen = false;
        return;
    }
    const int slot = m_bPenMade ? 1 - m_nPenSlot : 0;
    Record make(EMR_EXTCREATEPEN);
    make.U32(kPenSlots[slot]).U32(0).U32(0).U32(0).U32(0); // no brush bitmap
    make.U32(key.style).U32(key.width).U32(BS_SOLID).U32(key.color).U32(0).U32(0);
    Emit(make);
    Record sel(EMR_SELECTOBJECT);
    sel.U32(kPenSlots[slot]);
    Emit(sel);
    if (m_bPenMade) {
        Record del(EMR_DELETEOBJECT);
        del.U32(kPenSlots[m_nPenSlot]);
        Emit(del);
    }
    m_nPenSlot = slot;
    m_bPenMade = true;
    m_bNullPen = false;
    m_penKey = key;
}

void CEmfPaintEngine::SelectBrush(bool bFill)
{
    if (!bFill) {
        if (!m_bNullBrush) {
            Record sel(EMR_SELECTOBJECT);
            sel.U32(kNullBrush);
            Emit(sel);
            m_bNullBrush = true;
        }
        return;
    }
    BrushKey key;
    key.color = ColorRef(m_brush.color());
    const int hatch = HatchStyle(m_brush.style());
    key.style = hatch >= 0 ? BS_HATCHED : BS_SOLID;
    key.hatch = hatch >= 0 ? quint32(hatch) : 0;
    if (!m_bNullBrush && m_bBrushMade && key == m_brushKey)
        return;
    if (m_bBrushMade && key == m_brushKey) {
        Record sel(EMR_SELECTOBJECT);
        sel.U32(kBrushSlots[m_nBrushSlot]);
        Emit(sel);
        m_bNullBrush = false;
        return;
    }
    const int slot = m_bBrushMade ? 1 - m_nBrushSlot : 0;
    Record make(EMR_CREATEBRUSHINDIRECT);
    make.U32(kBrushSlots[slot]).U32(key.style).U32(key.color).U32(key.hatch);
    Emit(make);
    Record sel(EMR_SELECTOBJECT);
    sel.U32(kBrushSlots[slot]);
    Emit(sel);
    if (m_bBrushMade) {
        Record del(EMR_DELETEOBJECT);
        del.U32(kBrushSlots[m_nBrushSlot]);
        Emit(del);
    }
    m_nBrushSlot = slot;
    m_bBrushMade = true;
    m_bNullBrush = false;
    m_brushKey = key;
}

bool CEmfPaintEngine::Prepare(bool bStroke, bool bFill)
{
    if (!PrepareClip())
        return false; // nothing of it can be seen
    SelectPen(bStroke);
    SelectBrush(bFill);
    return true;
}

bool CEmfPaintEngine::PrepareClip()
{
    if (m_bClipOn && m_clip.isEmpty())
        return false;
    SelectClip();
    return true;
}

void CEmfPaintEngine::SetFillMode(Qt::FillRule rule)
{
    const quint32 mode = rule == Qt::WindingFill ? WINDING : ALTERNATE;
    if (mode == m_nFillMode)
        return;
    Record r(EMR_SETPOLYFILLMODE);
    r.U32(mode);
    Emit(r);
    m_nFillMode = mode;
}

QRect CEmfPaintEngine::Touch(const QRectF& box, bool bStroke)
{
    const int reach = bStroke ? PenReach() : 0;
    const QRect rc(QPoint(ToLong(std::floor(box.left())) - reach, ToLong(std::floor(box.top())) - reach),
                   QPoint(ToLong(std::ceil(box.right())) + reach, ToLong(std::ceil(box.bottom())) + reach));
    QRect seen = rc.intersected(QRect(QPoint(0, 0), m_pDev->m_size));
    if (m_bClipOn)
        seen = seen.intersected(m_clip.boundingRect());
    if (!seen.isEmpty())
        m_bounds = m_bounds.isNull() ? seen : m_bounds.united(seen);
    return rc;
}

void CEmfPaintEngine::Points(Record& r, const QPolygonF& poly, bool bDropClosing)
{
    qsizetype n = poly.size();
    if (bDropClosing && n > 1 && poly.first() == poly.last())
        --n;
    for (qsizetype i = 0; i < n; ++i)
        r.I32(ToLong(poly[i].x())).I32(ToLong(poly[i].y()));
}

// Outlines (EMR_POLYPOLYLINE) or closed areas (EMR_POLYPOLYGON) of mapped polygons;
// one polygon goes as EMR_POLYLINE or EMR_POLYGON.
void CEmfPaintEngine::PolyPoly(quint32 type, const std::vector<QPolygonF>& polys, bool bStroke)
{
    const bool closed = type == EMR_POLYPOLYGON;
    std::vector<quint32> counts;
    QRectF box;
    for (const QPolygonF& p : polys) {
        qsizetype n = p.size();
        if (closed && n > 1 && p.first() == p.last())
            --n;
        counts.push_back(quint32(n));
        box = box.isNull() ? p.boundingRect() : box.united(p.boundingRect());
    }
    const QRect bounds = Touch(box, bStroke);
    quint32 total = 0;
    for (quint32 c : counts)
        total += c;
    if (polys.size() == 1) {
        Record r(closed ? EMR_POLYGON : EMR_POLYLINE);
        r.Rect(bounds).U32(total);
        Points(r, polys[0], closed);
        Emit(r);
        return;
    }
    Record r(type);
    r.Rect(bounds).U32(quint32(polys.size())).U32(total);
    for (quint32 c : counts)
        r.U32(c);
    for (const QPolygonF& p : polys)
        Points(r, p, closed);
    Emit(r);
}

void CEmfPaintEngine::drawPath(const QPainterPath& path)
{
    const bool stroke = Stroking(), fill = Filling();
    if ((!stroke && !fill) || path.isEmpty())
        return;
    std::vector<QPolygonF> polys;
    bool allClosed = true;
    for (const QPolygonF& p : path.toSubpathPolygons(m_transform)) {
        if (p.size() < 2)
            continue;
        allClosed = allClosed && p.size() > 2 && p.first() == p.last();
        polys.push_back(p);
    }
    if (polys.empty())
        return;
    // Closed outlines are drawn with their fill in one record; open ones are
    // filled as closed areas first and then stroked as lines, as painting does.
    if (fill && (allClosed || !stroke)) {
        if (!Prepare(stroke, true))
            return;
        SetFillMode(path.fillRule());
        PolyPoly(EMR_POLYPOLYGON, polys, stroke);
        return;
    }
    if (fill) {
        if (!Prepare(false, true))
            return;
        SetFillMode(path.fillRule());
        PolyPoly(EMR_POLYPOLYGON, polys, false);
    }
    if (Prepare(true, false))
        PolyPoly(EMR_POLYPOLYLINE, polys, true);
}

void CEmfPaintEngine::drawPolygon(const QPointF* points, int count, PolygonDrawMode mode)
{
    if (count < 2)
        return;
    QPolygonF poly;
    poly.reserve(count);
    for (int i = 0; i < count; ++i)
        poly << m_transform.map(points[i]);
    if (mode == PolylineMode) {
        if (Stroking() && Prepare(true, false))
            PolyPoly(EMR_POLYPOLYLINE, {poly}, true);
        return;
    }
    const bool stroke = Stroking(), fill = Filling();
    if ((!stroke && !fill) || !Prepare(stroke, fill))
        return;
    SetFillMode(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
    PolyPoly(EMR_POLYPOLYGON, {poly}, stroke);
}

void CEmfPaintEngine::drawLines(const QLineF* lines, int count)
{
    if (count < 1 || !Stroking() || !Prepare(true, false))
        return;
    std::vector<QPolygonF> polys;
    for (int i = 0; i < count; ++i)
        polys.push_back(QPolygonF({m_transform.map(lines[i].p1()), m_transform.map(lines[i].p2())}));
    PolyPoly(EMR_POLYPOLYLINE, polys, true);
}

void CEmfPaintEngine::drawRects(const QRectF* rects, int count)
{
    const bool stroke = Stroking(), fill = Filling();
    if ((!stroke && !fill) || !Prepare(stroke, fill))
        return;
    for (int i = 0; i < count; ++i)
        PolyPoly(EMR_POLYPOLYGON, {m_transform.map(QPolygonF(rects[i]))}, stroke);
}

void CEmfPaintEngine::drawEllipse(const QRectF& r)
{
    // Turned or sheared ellipses become outlines of their own.
    if (m_transform.type() > QTransform::TxScale) {
        QPainterPath path;
        path.addEllipse(r);
        drawPath(path);
        return;
    }
    const bool stroke = Stroking(), fill = Filling();
    if ((!stroke && !fill) || !Prepare(stroke, fill))
        return;
    const QRectF box = m_transform.mapRect(r);
    Touch(box, stroke);
    Record rec(EMR_ELLIPSE);
    rec.I32(ToLong(box.left())).I32(ToLong(box.top())).I32(ToLong(box.right())).I32(ToLong(box.bottom()));
    Emit(rec);
}

void CEmfPaintEngine::drawPoints(const QPointF* points, int count)
{
    if (!Stroking() || !PrepareClip())
        return;
    for (int i = 0; i < count; ++i) {
        const QPointF p = m_transform.map(points[i]);
        Touch(QRectF(p, QSizeF(0, 0)), false);
        Record r(EMR_SETPIXELV);
        r.I32(ToLong(p.x())).I32(ToLong(p.y())).U32(ColorRef(m_pen.color()));
        Emit(r);
    }
}

void CEmfPaintEngine::drawTextItem(const QPointF& p, const QTextItem& item)
{
    const QString text = item.text();
    if (text.isEmpty() || !PrepareClip())
        return;
    const QFont font = item.font();
    const double scale = std::sqrt(std::abs(m_transform.determinant()));
    const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * m_pDev->m_nResolution / 72.0;
    FontKey key;
    key.height = std::max(1, ToLong(pixels * scale));
    // The painter turns clockwise on the screen; the metafile counts counter-clockwise.
    const double turn = std::atan2(m_transform.m12(), m_transform.m11()) * 180.0 / std::numbers::pi;
    key.escapement = ((ToLong(-turn * 10.0) % 3600) + 3600) % 3600;
    key.weight = std::clamp(int(font.weight()), 100, 900);
    key.italic = font.italic();
    key.underline = font.underline();
    key.face = font.family().left(31);
    if (!m_bFontMade || !(key == m_fontKey)) {
        const int slot = m_bFontMade ? 1 - m_nFontSlot : 0;
        Record make(EMR_EXTCREATEFONTINDIRECTW);
        make.U32(kFontSlots[slot]);
        make.I32(-key.height).I32(0).I32(key.escapement).I32(key.escapement).I32(key.weight);
        make.U8(key.italic).U8(key.underline).U8(font.strikeOut()).U8(1); // default character set
        make.U8(0).U8(0).U8(0).U8(0);
        make.Utf16(key.face, 32);
        Emit(make);
        Record sel(EMR_SELECTOBJECT);
        sel.U32(kFontSlots[slot]);
        Emit(sel);
        if (m_bFontMade) {
            Record del(EMR_DELETEOBJECT);
            del.U32(kFontSlots[m_nFontSlot]);
            Emit(del);
        }
        m_nFontSlot = slot;
        m_bFontMade = true;
        m_fontKey = key;
    }
    const quint32 color = ColorRef(m_pen.color());
    if (!m_bTextColorSet || color != m_nTextColor) {
        Record r(EMR_SETTEXTCOLOR);
        r.U32(color);
        Emit(r);
        m_bTextColorSet = true;
        m_nTextColor = color;
    }
    // Advances at the metafile's height, one per code unit (the second of a pair gets 0).
    QFont sized = font;
    sized.setPixelSize(key.height);
    const QFontMetricsF fm(sized);
    std::vector<qint32> dx;
    double run = 0;
    qint32 placed = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size()) {
            run += fm.horizontalAdvance(text.mid(i, 2));
            dx.push_back(ToLong(run) - placed);
            placed = ToLong(run);
            dx.push_back(0);
            ++i;
            continue;
        }
        run += fm.horizontalAdvance(text.at(i));
        dx.push_back(ToLong(run) - placed);
        placed = ToLong(run);
    }
    const QFontMetricsF own(font);
    const QRectF cell(p.x(), p.y() - own.ascent(), own.horizontalAdvance(text), own.ascent() + own.descent());
    const QRect bounds = Touch(m_transform.mapRect(cell), false);
    const QPointF at = m_transform.map(p);
    const quint32 nChars = quint32(text.size());
    const quint32 offString = 76;
    const quint32 stringBytes = (nChars * 2 + 3) / 4 * 4;
    Record r(EMR_EXTTEXTOUTW);
    r.Rect(bounds).U32(1).F32(0).F32(0); // compatible graphics mode, no scaling
    r.I32(ToLong(at.x())).I32(ToLong(at.y())).U32(nChars).U32(offString).U32(0);
    r.I32(0).I32(0).I32(0).I32(0).U32(offString + stringBytes);
    r.Utf16(text, int(stringBytes / 2));
    for (qint32 d : dx)
        r.I32(d);
    Emit(r);
}

void CEmfPaintEngine::drawPixmap(const QRectF&, const QPixmap&, const QRectF&)
{
    // Objects draw only lines, areas and text; a raster picture has no record here.
}

bool CEmfPaintEngine::end()
{
    CEmfDevice& dev = *m_pDev;
    const int res = dev.m_nResolution;
    Record eof(EMR_EOF);
    eof.U32(0).U32(16).U32(20); // no palette; the record's own size last
    Emit(eof);

    // The picture: the whole page, or what was drawn (inclusive device pixels; an
    // empty drawing has right < left). Bounds and frame describe the same area, so
    // readers that place by either put the drawing where it was on the page.
    QRect bounds(QPoint(0, 0), dev.m_size);
    if (dev.m_bFrameToDrawing)
        bounds = m_bounds.isNull() ? QRect(QPoint(0, 0), QPoint(-1, -1)) : m_bounds;
    // The frame in hundredths of a millimetre, inclusive.
    const auto hmm = [res](int px) { return ToLong(double(px) * 2540.0 / res); };
    const QRect frame(QPoint(hmm(bounds.left()), hmm(bounds.top())),
                      QPoint(hmm(bounds.right() + 1) - 1, hmm(bounds.bottom() + 1) - 1));
    // The reference device: whole blocks of five inches (127 mm), so its pixels per
    // millimetre are exactly the resolution's and readers scale without rounding.
    const int blocksX = std::max(1, (dev.m_size.width() + 5 * res - 1) / (5 * res));
    const int blocksY = std::max(1, (dev.m_size.height() + 5 * res - 1) / (5 * res));

    QString description = dev.m_description;
    const int nDescription = description.isEmpty() ? 0 : int(description.size());
    Record head(EMR_HEADER);
    head.Rect(bounds).Rect(frame);
    head.U32(kSignature).U32(0x10000);
    const qsizetype nBytesAt = head.Size();
    head.U32(0).U32(m_nRecords + 1).U16(kHandleCount).U16(0);
    head.U32(quint32(nDescription)).U32(nDescription ? quint32(kHeaderSize) : 0).U32(0);
    head.I32(blocksX * 5 * res).I32(blocksY * 5 * res).I32(blocksX * 127).I32(blocksY * 127);
    head.U32(0).U32(0).U32(0);                                  // no pixel format, no OpenGL
    head.I32(blocksX * 127000).I32(blocksY * 127000);          // micrometres
    head.Utf16(description, nDescription);
    QByteArray header = head.Finish();
    const quint32 total = quint32(header.size() + m_records.size());
    qToLittleEndian(total, header.data() + nBytesAt);
    dev.m_bytes = header + m_records;
    m_records.clear();
    setActive(false);
    return true;
}

// ---- The device ---------------------------------------------------------------------

CEmfDevice::CEmfDevice(QSize size, int resolution)
    : m_size(size.expandedTo(QSize(1, 1))), m_nResolution(resolution > 0 ? resolution : 144),
      m_engine(std::make_unique<CEmfPaintEngine>(this))
{
}

CEmfDevice::~CEmfDevice() = default;

void CEmfDevice::SetDescription(const QString& program, const QString& title)
{
    // Two strings, each ending in a zero, and a further zero.
    m_description = program + QChar(0) + title + QChar(0) + QChar(0);
}

void CEmfDevice::SetFrameToDrawing(bool on) { m_bFrameToDrawing = on; }

QByteArray CEmfDevice::Bytes() const { return m_bytes; }

QPaintEngine* CEmfDevice::paintEngine() const { return m_engine.get(); }

int CEmfDevice::metric(PaintDeviceMetric m) const
{
    switch (m) {
    case PdmWidth: return m_size.width();
    case PdmHeight: return m_size.height();
    case PdmWidthMM: return ToLong(m_size.width() * 25.4 / m_nResolution);
    case PdmHeightMM: return ToLong(m_size.height() * 25.4 / m_nResolution);
    case PdmNumColors: return std::numeric_limits<int>::max();
    case PdmDepth: return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return m_nResolution;
    default: return QPaintDevice::metric(m);
    }
}
