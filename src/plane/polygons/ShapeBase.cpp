// What the shapes with corner points share, the corner resize that keeps a box's
// proportions, and the registration of the shapes.
#include "plane/polygons/Shapes.h"

#include "core/DocServices.h"
#include "core/Geometry.h"
#include "plane/lines/Lines.h"
#include "plane/base/PgFigure.h"
#include "plane/base/PlaneRegistry.h"
#include "plane/base/PlaneUtil.h"
#include "plane/points/Points.h"
#include "platform/Archive.h"
#include "platform/DC.h"
#include "platform/MemFile.h"
#include "platform/Units.h"
#include "resources/CommandIds.h"

#include <cmath>

// Moves the two edges that meet at the dragged corner, then pulls one of them back until the ratio
// fits again. The work is done in 64 bits, so adding the drag cannot overflow before the final
// clamp.
CRect ResizeKeepingAspect(const CRect& snap, double aspect, int corner, int dx, int dy)
{
    // Written as a negation so that a NaN ratio is refused too, along with zero and negative ones.
    if (!(aspect > 0) || !std::isfinite(aspect))
        return snap;
    std::int64_t l = snap.left, t = snap.top, r = snap.right, b = snap.bottom;
    // The width the moved horizontal edge implies against the one the moved vertical
    // edge gives: the smaller wins and the other coordinate follows from it.
    const auto width = [aspect](std::int64_t h) { return RoundR(aspect * double(h)); };
    const auto height = [aspect](std::int64_t w) { return RoundR(double(w) / aspect); };
    // Corners count row by row: 0 top left, 1 top right, 2 bottom left, 3 bottom right.
    const bool left = corner == 0 || corner == 2;
    const bool top = corner == 0 || corner == 1;
    if (left)
        l += dx;
    else
        r += dx;
    if (top)
        t += dy;
    else
        b += dy;
    // Take (0, 0, 200, 100) with ratio 2 and corner 3 dragged by (150, 50). The height of 150
    // implies a width of 300, the moved edge gives 350, so the right edge goes back to 300 and the
    // result is (0, 0, 300, 150). Dragged by (50, 100) the width of 250 wins, and the height
    // becomes 125.
    const auto wv = width(b - t);
    const std::int64_t wh = r - l;
    if (!wv)
        return snap;
    if (*wv < wh) {
        if (left)
            l = r - *wv;
        else
            r = l + *wv;
    } else {
        const auto h = height(wh);
        if (!h)
            return snap;
        if (top)
            t = b - *h;
        else
            b = t + *h;
    }
    // A corner dragged past the fixed one, or a width of nothing, gives the snapshot back. A
    // height that rounds to 0 is let through.
    if (l >= r || b < t)
        return snap;
    return CRect(ClampUnits(l), ClampUnits(t), ClampUnits(r), ClampUnits(b));
}

// ==== CPgVertexShape ====================================================================

CPgVertexShape::CPgVertexShape() = default;

CPgVertexShape::CPgVertexShape(bool bAssignId, int x, int y) : CPgObject(bAssignId, x, y) {}

CPgVertexShape::~CPgVertexShape() { DropParts(); }

// The shape owns what it makes here. Dropping the old parts first allows a second call, but
// pointers obtained from GetVertex or GetSide before it are dead afterwards.
void CPgVertexShape::MakeParts(int n, int x, int y)
{
    DropParts();
    for (int i = 0; i < n; ++i) {
        auto* p = new CPgFreePoint(true, x, y);
        p->SetOwner(this);
        p->SetRadii(0, 0);
        p->SetLevel(0);
        m_vertices.push_back(p);
    }
    // The sides need the finished corners, as each one is given two of them. The modulo closes the
    // ring: with n = 4 the last side joins corner 3 to corner 0.
    for (int i = 0; i < n; ++i) {
        auto* s = new CPgSegment(true, m_vertices[std::size_t(i)], m_vertices[std::size_t((i + 1) % n)]);
        s->SetOwner(this);
        s->Recompute();
        m_sides.push_back(s);
    }
}

void CPgVertexShape::DropParts()
{
    // Sides first: they hold the corners.
    for (CPgSegment* s : m_sides)
        delete s;
    for (CPgFreePoint* p : m_vertices)
        delete p;
    // The lists are emptied as well, so that dropping twice, as the destructor may do after an
    // earlier call, deletes nothing again.
    m_sides.clear();
    m_vertices.clear();
}

CPgFreePoint* CPgVertexShape::GetVertex(int i) const
{
    return i >= 0 && i < int(m_vertices.size()) ? m_vertices[std::size_t(i)] : nullptr;
}

CPgSegment* CPgVertexShape::GetSide(int i) const
{
    return i >= 0 && i < int(m_sides.size()) ? m_sides[std::size_t(i)] : nullptr;
}

// An index out of range gives a default point that looks like any other, so callers check for
// corners first.
CPoint CPgVertexShape::GetVertexPos(int i) const
{
    const CPgFreePoint* p = GetVertex(i);
    return p ? p->GetPos() : CPoint();
}

void CPgVertexShape::SetVertexPos(int i, std::optional<CPoint> pos)
{
    // No result (beyond int32): the corner keeps where it was.
    if (CPgFreePoint* p = GetVertex(i); p && pos)
        p->SetPos(*pos);
}

std::vector<CPoint> CPgVertexShape::VertexPositions() const
{
    std::vector<CPoint> pts;
    pts.reserve(m_vertices.size());
    for (const CPgFreePoint* p : m_vertices)
        pts.push_back(p->GetPos());
    return pts;
}

void CPgVertexShape::UpdateBounds()
{
    if (!m_vertices.empty()) {
        // Corners spanning (100, 100) to (200, 180) give the box (88, 88, 212, 192). Widening to
        // 64 bits before the margin is added lets a corner at the limit clamp instead of
        // overflowing.
        const CRect rc = PointsBoundRect(VertexPositions());
        SetBoundRect(ClampUnits(std::int64_t(rc.left) - 12), ClampUnits(std::int64_t(rc.top) - 12),
                     ClampUnits(std::int64_t(rc.right) + 12), ClampUnits(std::int64_t(rc.bottom) + 12));
    }
    // The sides follow the corners they join, so this method has to run after any change to a
    // corner.
    for (CPgSegment* s : m_sides)
        s->Recompute();
}

// ---- Drawing ------------------------------------------------------------------------------

void CPgVertexShape::Draw(CDC* pDC)
{
    if (!pDC)
        return;
    if (m_nFillColor != NO_FILL && m_vertices.size() >= 3) {
        const int res = pDC->GetResolution();
        std::vector<CPoint> pts;
        pts.reserve(m_vertices.size());
        for (const CPgFreePoint* p : m_vertices)
            pts.emplace_back(DeviceSize(p->GetPos().x, res), DeviceSize(p->GetPos().y, res));
        // The null pen keeps the fill from drawing a border of its own; the old pen and brush go
        // back before the sides are drawn.
        const CPen oldPen = pDC->SelectPen(CPen{PS_NULL, 0, 0, true});
        const CBrush oldBrush = pDC->SelectBrush(CBrush{BS_SOLID, COLORREF(m_nFillColor)});
        pDC->Polygon(pts.data(), int(pts.size()));
        pDC->SelectBrush(oldBrush);
        pDC->SelectPen(oldPen);
    }
    // Drawn after the fill, so that the lines lie on top of it.
    for (CPgSegment* s : m_sides)
        s->Draw(pDC);
}

void CPgVertexShape::DrawOutline()
{
    for (CPgSegment* s : m_sides)
        s->DrawOutline();
}

// The squares sit on the corners of the bounding box, margin included, not on the corners of the
// shape.
void CPgVertexShape::DrawCornerSquares() const
{
    XorScope xor_;
    for (const CPoint& p : GetCornerPoints(GetBoundRect(), 4))
        xor_.Square(p);
}

int CPgVertexShape::SpreadAttributes(int)
{
    // The argument is ignored: each side takes the whole line attribute of the shape.
    for (CPgSegment* s : m_sides)
        s->SetLineAttr(m_lineAttr);
    return 0;
}

// ---- Hit testing ------------------------------------------------------------------------

int CPgVertexShape::HitSide(int x, int y) const
{
    // Side i needs corner i and the next one, so when the two lists differ in length nothing is
    // hit. Where two sides meet, the one with the lower index is reported.
    const std::size_t n = m_sides.size();
    for (std::size_t i = 0; i < n && n == m_vertices.size(); ++i) {
        const CPoint a = m_vertices[i]->GetPos();
        const CPoint b = m_vertices[(i + 1) % n]->GetPos();
        if (IsNearSegment(a, b, CPoint(x, y), DrawnWidthUnits(m_sides[i]->GetLineAttr()), 0))
            return int(i);
    }
    return -1;
}

CPgObject* CPgVertexShape::HitPart(int x, int y)
{
    // Corners are tried before sides, because a corner also lies on the two sides that meet there
    // and could not be picked otherwise.
    for (CPgFreePoint* p : m_vertices)
        if (IsNearPoint(p->GetPos(), CPoint(x, y), p->GetDisplayRadiusUnits(), 0))
            return p;
    const int side = HitSide(x, y);
    if (side >= 0)
        return m_sides[std::size_t(side)];
    return this;
}

// An unknown identifier gives the shape itself, not null, so a caller that must know whether the
// part exists has to compare the result.
CPgObject* CPgVertexShape::FindPart(int id)
{
    for (CPgFreePoint* p : m_vertices)
        if (p->GetId() == id)
            return p;
    for (CPgSegment* s : m_sides)
        if (s->GetId() == id)
            return s;
    return this;
}

void CPgVertexShape::ForEachPart(const std::function<void(CPgObject*)>& fn) const
{
    for (CPgFreePoint* p : m_vertices)
        fn(p);
    for (CPgSegment* s : m_sides)
        fn(s);
}

bool CPgVertexShape::DependsOn(int id) const
{
    // Only the corners' identifiers are compared here; any other, a side's included, is left to
    // the base class.
    for (const CPgFreePoint* p : m_vertices)
        if (p->GetId() == id)
            return true;
    return CPgObject::DependsOn(id);
}

bool CPgVertexShape::GetVertices(std::vector<CPoint>& pts, std::vector<int>& ids) const
{
    // Both lists are replaced, not extended, and entry i of each belongs to corner i.
    pts = VertexPositions();
    ids.clear();
    for (const CPgFreePoint* p : m_vertices)
        ids.push_back(p->GetId());
    return true;
}

// ---- Moving -------------------------------------------------------------------------------

void CPgVertexShape::BeginMove(int, int x, int y) { m_ptDragStart = m_ptDragLast = CPoint(x, y); }

void CPgVertexShape::MoveDrag(int, int x, int y)
{
    // The corners move by the step since the last point, not from the drag start. UpdateBounds is
    // virtual, so a derived shape brings its own measures up to date in the same step.
    StepTo(m_ptDragLast, x, y, [this](int dx, int dy) {
        for (CPgFreePoint* p : m_vertices)
            p->MoveBy(dx, dy);
        UpdateBounds();
    });
}

void CPgVertexShape::EndMove(int flags, int x, int y)
{
    MoveDrag(flags, x, y); // a release away from the last move point still counts
    UpdateBounds();
    // The pivot is set only now, from the shape's final place.
    UpdatePivot();
}

// ---- Records ---------------------------------------------------------------------------

void CPgVertexShape::WriteParts(CArchive& ar, Medium m) const
{
    for (CPgFreePoint* p : m_vertices)
        WritePart(ar, p, m);
    for (CPgSegment* s : m_sides)
        WritePart(ar, s, m);
}

void CPgVertexShape::ReadParts(CArchive& ar, Medium m, int n)
{
    DropParts();
    // Parts find each other through their owner.
    for (int i = 0; i < n && !ar.Failed(); ++i) {
        auto* p = new CPgFreePoint();
        // Listed before it is read: should the read fail, the part already has an owner and
        // DropParts will delete it. All corners precede the sides, whose ends refer to them.
        m_vertices.push_back(p);
        ReadPart(ar, p, m);
    }
    for (int i = 0; i < n && !ar.Failed(); ++i) {
        auto* s = new CPgSegment();
        m_sides.push_back(s);
        ReadPart(ar, s, m);
    }
    if (ar.Failed())
        return;
    // Side i joins corner i and the next one, and nothing else.
    for (std::size_t i = 0; i < m_sides.size(); ++i) {
        // With four corners, side 3 has to end on corner 0. On a mismatch the parts stay where
        // they are and only the archive's error tells the caller.
        if (m_sides[i]->GetEnd1() != m_vertices[i] || m_sides[i]->GetEnd2() != m_vertices[(i + 1) % m_vertices.size()]) {
            ar.SetError();
            return;
        }
    }
}

void CPgVertexShape::WriteDragState(CArchive&, bool bUndo)
{
    // Sides are not recorded, as UpdateBounds derives them from the corners.
    for (CPgFreePoint* p : m_vertices)
        WritePartDrag(p, bUndo);
}

void CPgVertexShape::ReadDragState(CArchive&, bool bUndo)
{
    for (CPgFreePoint* p : m_vertices)
        ReadPartDrag(p, bUndo);
}

void CPgVertexShape::WriteTurnState(CArchive& ar)
{
    for (const CPgFreePoint* p : m_vertices)
        WritePointXY(ar, p->GetPos());
}

void CPgVertexShape::ReadTurnState(CArchive& ar)
{
    // The record carries no count, so as many points are read as there are corners now. They are
    // set only once all have been read; a short record therefore moves none. Box and sides are not
    // refreshed here but after the journal read.
    const std::vector<CPoint> old = VertexPositions();
    std::vector<CPoint> pts(old.size());
    for (CPoint& p : pts)
        p = ReadPointXY(ar);
    if (ar.Failed())
        return;
    for (std::size_t i = 0; i < pts.size(); ++i)
        m_vertices[i]->SetPos(pts[i]);
}

// ==== Registration =========================================================================

void RegisterShapeClasses(CPlaneRegistry& r)
{
    // Each entry ties a type code to a way of making an object of that class, and a drawing
    // command to a function that makes one with a new identifier at the given point.
    r.Register({TC_ELLIPSE, CPlaneRegistry::Create<CPgEllipse>,
                {{ID_DRAW_ELLIPSE, [](int x, int y) -> CPgObject* { return new CPgEllipse(true, x, y); }}}});
    r.Register({TC_REGULAR_POLYGON, CPlaneRegistry::Create<CPgRegularPolygon>,
                {{ID_DRAW_REGULAR_POLYGON, [](int x, int y) -> CPgObject* {
                      // The sides and the turn chosen in the polygon sheet.
                      const CDocServices* doc = GetActiveServices();
                      int n = doc ? doc->GetPolygonSides() : 0;
                      // Without document services n is 0, which falls below the minimum and so
                      // gives a hexagon, with a turn of 0. A count outside 3 to 4096 also becomes
                      // 6 instead of being clamped.
                      if (n < POLYGON_MIN_SIDES || n > POLYGON_MAX_SIDES)
                          n = 6;
                      return new CPgRegularPolygon(true, n, doc ? doc->GetPolygonAngle() : 0, x, y);
                  }}}});
    r.Register({TC_QUADRANGLE, CPlaneRegistry::Create<CPgQuadrangle>,
                {{ID_DRAW_QUADRANGLE, [](int x, int y) -> CPgObject* { return new CPgQuadrangle(true, x, y); }}}});
    r.Register({TC_RECTANGLE, CPlaneRegistry::Create<CPgRectangle>,
                {{ID_DRAW_RECTANGLE, [](int x, int y) -> CPgObject* { return new CPgRectangle(true, x, y); }}}});
}
