// How CEmfPaintEngine turns painter calls into records: pens, brushes and fonts made
// once and selected as needed, clipping as regions, lines, areas, ellipses and text.
#include "platform/EmfEngine.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QTextItem>

#include <numbers>

using namespace emf;
using namespace emf_detail;

namespace {

// Stock objects, selected while a primitive needs no outline or no fill.
constexpr quint32 kNullBrush = 0x80000005;
constexpr quint32 kNullPen = 0x80000008;
// Two handle slots per kind: the new object is made and selected before the old
// one is deleted (a selected object cannot be deleted).
constexpr quint32 kPenSlots[2] = {1, 2};
constexpr quint32 kBrushSlots[2] = {3, 4};
// Indexes into the player's object table, numbered apart across the three kinds. The header
// announces the table's size as kHandleCount, so a further kind or slot here has to fit in that
// count, which includes the reserved entry 0.
constexpr quint32 kFontSlots[2] = {5, 6};

// Round caps and round joins are the zero values of these style bits, so they need no constant: a
// pen with neither cap bit nor join bit set is round.
constexpr quint32 PS_GEOMETRIC = 0x10000;
constexpr quint32 PS_ENDCAP_SQUARE = 0x100, PS_ENDCAP_FLAT = 0x200;
constexpr quint32 PS_JOIN_BEVEL = 0x1000, PS_JOIN_MITER = 0x2000;
constexpr quint32 BS_SOLID = 0, BS_HATCHED = 2;
constexpr quint32 ALTERNATE = 1, WINDING = 2;
constexpr quint32 RGN_COPY = 5;
constexpr quint32 MM_TEXT = 1, TRANSPARENT = 1, TA_BASELINE = 24;

quint32 DashStyle(Qt::PenStyle s)
{
    switch (s) {
    case Qt::DashLine: return 1;
    case Qt::DotLine: return 2;
    case Qt::DashDotLine: return 3;
    case Qt::DashDotDotLine: return 4;
    // Solid, and also whatever has no counterpart here: a custom dash pattern is drawn as an
    // unbroken line.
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
    // SelectBrush turns -1 into a solid brush, so gradients, textures and dense patterns come out
    // as a plain area in the brush colour.
    default: return -1;
    }
}

} // namespace

// Clears what an earlier painting left, so a device can be painted on again, then writes the modes
// the other methods count on. m_nRecords counts from zero here; end() adds one for the header.
bool CEmfPaintEngine::begin(QPaintDevice*)
{
    m_records.clear();
    m_nRecords = 0;
    m_bounds = QRect();
    m_pDev->m_bytes.clear();
    m_selPen.made = m_selBrush.made = m_bFontMade = false;
    m_selPen.null = m_selBrush.null = true;
    m_bClipOn = m_bClipSet = m_bEmfClipped = false;
    // Neither ALTERNATE nor WINDING, so the first area writes its fill mode whichever it is.
    m_nFillMode = 0;
    m_bTextColorSet = false;
    // One logical unit per pixel, y downwards: points already mapped by m_transform go into the
    // records without further scaling.
    Record map(EMR_SETMAPMODE);
    map.U32(MM_TEXT);
    Emit(map);
    Record bk(EMR_SETBKMODE);
    bk.U32(TRANSPARENT);
    Emit(bk);
    // Qt hands text over by its baseline point; with this alignment drawTextItem can write that
    // point unchanged.
    Record align(EMR_SETTEXTALIGN);
    align.U32(TA_BASELINE);
    Emit(align);
    setActive(true);
    return true;
}

// Takes over only what the painter marked as changed and writes no records; these appear when a
// primitive needs them. The transform has to come first, since a clip arriving in the same call is
// mapped with it.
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
            // The clip is kept in device pixels, so later changes of the transform leave it where
            // it was. Curves are flattened and corners rounded to whole pixels on the way to a
            // region.
            const QPainterPath path = m_transform.map(state.clipPath());
            region = QRegion(path.toFillPolygon().toPolygon(), path.fillRule());
        } else {
            region = m_transform.map(state.clipRegion());
        }
        switch (state.clipOperation()) {
        case Qt::NoClip: m_bClipSet = false; break;
        case Qt::IntersectClip:
            // With no clip set there is nothing to intersect with (m_clip may hold an old region),
            // so the new region is taken alone.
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
    // Switching clipping off leaves m_clip and m_bClipSet alone, so switching it on again brings
    // back the same region. Without a region set, enabling has no effect.
    if (flags & DirtyClipEnabled)
        m_bClipOn = state.isClipEnabled() && m_bClipSet;
}

// Brings the clip in the metafile in line with the painter's. m_bEmfClipped and m_emfClip hold
// what was last written, so a run of primitives under one clip costs one record.
void CEmfPaintEngine::SelectClip()
{
    if (m_bClipOn == m_bEmfClipped && (!m_bClipOn || m_clip == m_emfClip))
        return;
    Record r(EMR_EXTSELECTCLIPRGN);
    if (!m_bClipOn) {
        // A copy with no region data removes the clip.
        r.U32(0).U32(RGN_COPY);
    } else {
        const int n = int(m_clip.rectCount());
        // Size of the region data: a 32-byte header (four values and the bounding box) and 16
        // bytes for each rectangle, so two rectangles give 64.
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

// Pen width in device pixels, at least 1. The record holds one width, so uneven scaling is
// averaged through the determinant: scales of 2 and 8 give sqrt(16) = 4, and a pen 3 wide becomes
// 12.
int CEmfPaintEngine::PenWidth() const
{
    if (m_pen.isCosmetic() || m_pen.widthF() <= 0)
        return 1;
    const double scale = std::sqrt(std::abs(m_transform.determinant()));
    return std::max(1, ToLong(m_pen.widthF() * scale));
}

// How far a stroke extends beyond its line: half the width, rounded up, so a width of 5 reaches 3
// pixels.
int CEmfPaintEngine::PenReach() const { return Stroking() ? (PenWidth() + 1) / 2 : 0; }

template <class Key>
void CEmfPaintEngine::SelectStock(SelectedObject<Key>& s, quint32 stock)
{
    // Only the selection changes; the made object keeps its handle, and SelectMade can select it
    // again without a new create record.
    if (s.null)
        return;
    Record sel(EMR_SELECTOBJECT);
    sel.U32(stock);
    Emit(sel);
    s.null = true;
}

// Makes the object described by key current with the fewest records: none if it is selected
// already, one selection if a stock object has taken its place, otherwise a new object. `make`
// builds the create record for the handle chosen here.
template <class Key, class Make>
void CEmfPaintEngine::SelectMade(SelectedObject<Key>& s, const quint32 (&handles)[2], const Key& key, Make make)
{
    if (s.made && key == s.key) {
        if (s.null) {
            Record sel(EMR_SELECTOBJECT);
            sel.U32(handles[s.slot]);
            Emit(sel);
            s.null = false;
        }
        return;
    }
    // The slot the live object does not occupy: 0 for the first object, then 1, 0, 1 in turn. The
    // old handle stays valid until the new object is selected.
    const int slot = s.made ? 1 - s.slot : 0;
    Record made = make(handles[slot]);
    Emit(made);
    Record sel(EMR_SELECTOBJECT);
    sel.U32(handles[slot]);
    Emit(sel);
    if (s.made) {
        Record del(EMR_DELETEOBJECT);
        del.U32(handles[s.slot]);
        Emit(del);
    }
    s.slot = slot;
    s.made = true;
    s.null = false;
    s.key = key;
}

void CEmfPaintEngine::SelectPen()
{
    PenKey key;
    key.color = ColorRef(m_pen.color());
    key.style = DashStyle(m_pen.style());
    // Thin pens leave cap and join out of the key, so two that differ only in these share one
    // object.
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
    SelectMade(m_selPen, kPenSlots, key, [&key](quint32 handle) {
        Record make(EMR_EXTCREATEPEN);
        make.U32(handle).U32(0).U32(0).U32(0).U32(0); // no brush bitmap
        make.U32(key.style).U32(key.width).U32(BS_SOLID).U32(key.color).U32(0).U32(0);
        return make;
    });
}

void CEmfPaintEngine::SelectBrush()
{
    BrushKey key;
    key.color = ColorRef(m_brush.color());
    const int hatch = HatchStyle(m_brush.style());
    key.style = hatch >= 0 ? BS_HATCHED : BS_SOLID;
    // Zero for solid brushes, so that equal solid brushes compare equal as keys.
    key.hatch = hatch >= 0 ? quint32(hatch) : 0;
    SelectMade(m_selBrush, kBrushSlots, key, [&key](quint32 handle) {
        Record make(EMR_CREATEBRUSHINDIRECT);
        make.U32(handle).U32(key.style).U32(key.color).U32(key.hatch);
        return make;
    });
}

// Must come before the primitive's own record, which is drawn with whatever is selected at that
// point. On false the caller writes nothing.
bool CEmfPaintEngine::Prepare(bool bStroke, bool bFill)
{
    if (!PrepareClip())
        return false; // nothing of it can be seen
    if (bStroke)
        SelectPen();
    else
        SelectStock(m_selPen, kNullPen);
    if (bFill)
        SelectBrush();
    else
        SelectStock(m_selBrush, kNullBrush);
    return true;
}

// The part of Prepare that points and text need: they carry their own colour and use neither pen
// nor brush.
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

// Adds a device-space box, widened by the pen, to the drawing's bounds and returns it for the
// primitive's record. A box from 10.2 to 20.7 with a pen reach of 2 becomes 8 to 23.
QRect CEmfPaintEngine::Touch(const QRectF& box, bool bStroke)
{
    // Far beyond any page, a bound only needs to stay far: kept within 2^30 so the
    // pen's reach and the rectangle's own arithmetic cannot overflow.
    const double reach = bStroke ? PenReach() : 0;
    constexpr double far = 1 << 30;
    const auto edge = [&](double v, double out) { return ToLong(std::clamp(v + out, -far, far)); };
    const QRect rc(QPoint(edge(std::floor(box.left()), -reach), edge(std::floor(box.top()), -reach)),
                   QPoint(edge(std::ceil(box.right()), reach), edge(std::ceil(box.bottom()), reach)));
    // Only what can be seen counts towards m_bounds, from which end() may take the frame; the
    // returned box stays unclipped.
    QRect seen = rc.intersected(QRect(QPoint(0, 0), m_pDev->m_size));
    if (m_bClipOn)
        seen = seen.intersected(m_clip.boundingRect());
    if (!seen.isEmpty())
        m_bounds = m_bounds.isNull() ? seen : m_bounds.united(seen);
    return rc;
}

void CEmfPaintEngine::Points(Record& r, const QPolygonF& poly, bool bDropClosing)
{
    // Polygon records close themselves, so a repeated first point is left out: a rectangle's five
    // points become four.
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
        // Must follow the same rule as Points, or the counts in the record would not match the
        // points after them.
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
    // Curves are flattened and mapped to device pixels here, so the polygons need no further
    // transform.
    for (const QPolygonF& p : path.toSubpathPolygons(m_transform)) {
        if (p.size() < 2)
            continue;
        // Closed means that the outline returns to its first point; a line of two points never
        // counts.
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
    // Polylines keep the repeated last point, so closed outlines that arrive here still close.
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
    // Convex polygons go as odd-even too; for them both rules fill the same area.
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
    // One record per rectangle, so overlapping ones do not cut holes in each other. A lone
    // rectangle fills alike under either rule, hence no SetFillMode.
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
    // The record holds just an upright box, which is why turned ellipses took the path above.
    rec.I32(ToLong(box.left())).I32(ToLong(box.top())).I32(ToLong(box.right())).I32(ToLong(box.bottom()));
    Emit(rec);
}

void CEmfPaintEngine::drawPoints(const QPointF* points, int count)
{
    if (!Stroking() || !PrepareClip())
        return;
    for (int i = 0; i < count; ++i) {
        const QPointF p = m_transform.map(points[i]);
        // A point is one pixel whatever the pen's width, so no pen reach is added.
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
    // pixelSize() is -1 for a font set in points; 12 points at 144 pixels per inch make 24 pixels.
    const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * m_pDev->m_nResolution / 72.0;
    FontKey key;
    key.height = std::max(1, ToLong(pixels * scale));
    // The painter turns clockwise on the screen; the metafile counts counter-clockwise.
    const double turn = std::atan2(m_transform.m12(), m_transform.m11()) * 180.0 / std::numbers::pi;
    // Tenths of a degree, brought into 0 to 3599: a quarter turn clockwise gives -900, then 2700.
    key.escapement = ((ToLong(-turn * 10.0) % 3600) + 3600) % 3600;
    key.weight = std::clamp(int(font.weight()), 100, 900);
    key.italic = font.italic();
    key.underline = font.underline();
    // The name field has 32 code units, the last kept for the closing zero.
    key.face = font.family().left(31);
    if (!m_bFontMade || !(key == m_fontKey)) {
        const int slot = m_bFontMade ? 1 - m_nFontSlot : 0;
        Record make(EMR_EXTCREATEFONTINDIRECTW);
        make.U32(kFontSlots[slot]);
        // A negative height means the character height without internal leading, which matches
        // Qt's pixel size. The angle goes in twice, for the line and for the characters.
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
    // Each advance is the difference of converted running totals, so fractions do not pile up:
    // four advances of 7.25 end at 29, where converting each alone would end at 28.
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
    // Measured with the unscaled font, because mapRect applies the scale and the turn.
    const QRectF cell(p.x(), p.y() - own.ascent(), own.horizontalAdvance(text), own.ascent() + own.descent());
    const QRect bounds = Touch(m_transform.mapRect(cell), false);
    const QPointF at = m_transform.map(p);
    const quint32 nChars = quint32(text.size());
    // Bytes before the string, the record's type and size included; the advances follow the
    // string.
    const quint32 offString = 76;
    // Padded to a multiple of four to keep the advances aligned: three characters take 6 bytes,
    // stored as 8.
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
