// CPgPolygon: what every triangle shares: its owned vertices and sides, drawing,
// hit testing, moving, stretching, rotating and the corner resize.
#include "plane/polygons/Triangles.h"

#include "attributes/StyledStroke.h"
#include "core/Geometry.h"
#include "plane/lines/Lines.h"
#include "plane/base/PgFigure.h"
#include "plane/base/PlaneUtil.h"
#include "plane/points/Points.h"
#include "platform/DC.h"
#include "platform/Units.h"

#include <algorithm>

CPgPolygon::CPgPolygon() = default;

CPgPolygon::CPgPolygon(bool bAssignId, int x, int y) : CPgObject(bAssignId, x, y) {}

CPgPolygon::~CPgPolygon() { DropParts(); }

// Each slot is set to null after its delete, so a second call finds nothing to free and code that
// tests a part for null sees that it is gone.
void CPgPolygon::DropParts()
{
    // Sides first: they point at the vertices.
    for (CPgSegment*& s : m_pSide) {
        delete s;
        s = nullptr;
    }
    for (CPgFreePoint*& v : m_pVertex) {
        delete v;
        v = nullptr;
    }
}

// Puts all three vertices on (x, y) and then builds the sides between them. The slots are
// overwritten without a delete, so they must be empty on entry.
void CPgPolygon::MakeParts(int x, int y, int vertexLevel)
{
    for (CPgFreePoint*& v : m_pVertex) {
        v = new CPgFreePoint(true, x, y);
        v->SetRadii(0, 0);
        v->SetLevel(vertexLevel);
        v->SetOwner(this);
    }
    MakeSides(true);
}

// Side i lies opposite vertex i: side 0 joins vertices 1 and 2, side 1 joins 2 and 0, side 2 joins
// 0 and 1. ClickedVertex and CPgVertexLine::NewPointOnSide count on this numbering. The vertices
// must exist before this runs.
void CPgPolygon::MakeSides(bool bAssignId)
{
    for (int i = 0; i < 3; ++i) {
        CPgFreePoint* a = m_pVertex[std::size_t((i + 1) % 3)];
        CPgFreePoint* b = m_pVertex[std::size_t((i + 2) % 3)];
        auto* side = new CPgSegment(bAssignId, a, b);
        side->SetOwner(this);
        side->Recompute();
        m_pSide[std::size_t(i)] = side;
    }
}

// A missing vertex reads as CPoint(), which looks like a real position. Code that has to tell the
// two apart checks the slot first, as UpdateBounds does.
CPoint CPgPolygon::VertexPos(int i) const
{
    const CPgFreePoint* v = GetVertex(i);
    return v ? v->GetPos() : CPoint();
}

std::array<CPoint, 3> CPgPolygon::Vertices() const { return {VertexPos(0), VertexPos(1), VertexPos(2)}; }

// Moves the point only. The bounding rectangle and the sides stay as they were until UpdateBounds,
// the pivot until UpdatePivot.
void CPgPolygon::SetVertex(int i, CPoint p)
{
    if (CPgFreePoint* v = GetVertex(i))
        v->SetPos(p);
}

void CPgPolygon::SetVertices(const std::array<CPoint, 3>& pts)
{
    for (int i = 0; i < 3; ++i)
        SetVertex(i, pts[std::size_t(i)]);
}

// The tight box of the vertices, without the margin UpdateBounds adds. The resize and the scale of
// CPgSimilarTriangle are measured on this one, as a fixed margin would distort their ratios.
CRect CPgPolygon::VertexBox() const
{
    const auto pts = Vertices();
    return PointsBoundRect(pts);
}

// Recomputes the sides as well as the rectangle, so it has to follow a change of the vertices.
// With a vertex missing it changes nothing.
void CPgPolygon::UpdateBounds()
{
    if (!m_pVertex[0] || !m_pVertex[1] || !m_pVertex[2])
        return;
    const CRect box = VertexBox();
    // A margin of 12 units all round: vertices from 100 to 300 in x give a rectangle from 88 to
    // 312. The sums are made in 64 bits and then clamped, so a vertex near the int limit does not
    // wrap round.
    SetBoundRect(ClampUnits(std::int64_t(box.left) - 12), ClampUnits(std::int64_t(box.top) - 12),
                 ClampUnits(std::int64_t(box.right) + 12), ClampUnits(std::int64_t(box.bottom) + 12));
    for (CPgSegment* s : m_pSide)
        if (s)
            s->Recompute();
}

void CPgPolygon::UpdatePivot()
{
    if (!m_pVertex[0] || !m_pVertex[1] || !m_pVertex[2])
        return;
    const auto v = Vertices();
    // The centroid, as the mean of the vertices. Summing in 64 bits keeps three large coordinates
    // from overflowing; the division drops the fraction toward zero, so x values 0, 10 and 15 give
    // 25 / 3 = 8.
    m_ptPivot = CPoint(int((std::int64_t(v[0].x) + v[1].x + v[2].x) / 3),
                       int((std::int64_t(v[0].y) + v[1].y + v[2].y) / 3));
    m_nAngle = NormalizeAngle(m_nAngle);
    UpdateRotationHandle();
}

void CPgPolygon::Recompute()
{
    UpdateBounds();
    UpdatePivot();
}

// The id of a vertex counts as a dependency; the ids of the sides are not compared here.
// CPgSimilarTriangle overrides this and asks CPgObject alone.
bool CPgPolygon::DependsOn(int id) const
{
    for (const CPgFreePoint* v : m_pVertex)
        if (v && v->GetId() == id)
            return true;
    return CPgObject::DependsOn(id);
}

void CPgPolygon::ForEachPart(const std::function<void(CPgObject*)>& fn) const
{
    for (CPgFreePoint* v : m_pVertex)
        if (v)
            fn(v);
    for (CPgSegment* s : m_pSide)
        if (s)
            fn(s);
}

// A missing vertex is skipped in both lists, so pts[k] and ids[k] belong together, but k is the
// vertex number only while all three exist.
bool CPgPolygon::GetVertices(std::vector<CPoint>& pts, std::vector<int>& ids) const
{
    pts.clear();
    ids.clear();
    for (const CPgFreePoint* v : m_pVertex) {
        if (!v)
            continue;
        pts.push_back(v->GetPos());
        ids.push_back(v->GetId());
    }
    return true;
}

// Falls back to the triangle itself when no part has the id, so the result is never null. To learn
// that nothing matched, compare it with the triangle.
CPgObject* CPgPolygon::FindPart(int id)
{
    for (CPgFreePoint* v : m_pVertex)
        if (v && v->GetId() == id)
            return v;
    for (CPgSegment* s : m_pSide)
        if (s && s->GetId() == id)
            return s;
    return this;
}

// Vertices are tried before sides: close to a vertex the sides that meet there match as well and
// would hide it.
CPgObject* CPgPolygon::HitPart(int x, int y)
{
    const CPoint q(x, y);
    for (CPgFreePoint* v : m_pVertex)
        if (v && IsNearPoint(v->GetPos(), q, v->GetDisplayRadiusUnits(), 0))
            return v;
    for (CPgSegment* s : m_pSide)
        if (s && s->GetEnd1() && s->GetEnd2()
            && IsNearSegment(s->GetEnd1()->GetPos(), s->GetEnd2()->GetPos(), q, DrawnWidthUnits(s->GetLineAttr()), 0))
            return s;
    return this;
}

// Replaces the line attributes of each side with the triangle's own, so differences between the
// sides are lost.
int CPgPolygon::SpreadAttributes(int)
{
    for (CPgSegment* s : m_pSide)
        if (s)
            s->SetLineAttr(m_lineAttr);
    return 0;
}

// ---- Drawing --------------------------------------------------------------------

void CPgPolygon::Draw(CDC* pDC)
{
    if (!pDC)
        return;
    const int res = pDC->GetResolution();
    const auto map = [res](CPoint p) { return CPoint(DeviceSize(p.x, res), DeviceSize(p.y, res)); };
    // The fill comes before the sides, which are then stroked on top of it. It needs all three
    // vertices, while a side below needs only its own two ends.
    if (m_nFillColor != NO_FILL && m_pVertex[0] && m_pVertex[1] && m_pVertex[2]) {
        const CPoint tri[3] = {map(VertexPos(0)), map(VertexPos(1)), map(VertexPos(2))};
        // The null pen keeps Polygon from adding a border of its own. The old pen and brush go
        // back afterwards, so the caller's DC keeps its selection.
        const CPen oldPen = pDC->SelectPen(CPen{PS_NULL, 0, 0, true});
        const CBrush oldBrush = pDC->SelectBrush(CBrush{BS_SOLID, COLORREF(m_nFillColor)});
        pDC->Polygon(tri, 3);
        pDC->SelectBrush(oldBrush);
        pDC->SelectPen(oldPen);
    }
    // Each side with its own attributes; the vertices have no size and are not drawn.
    for (const CPgSegment* s : m_pSide) {
        if (!s || !s->GetEnd1() || !s->GetEnd2())
            continue;
        const CPoint a = s->GetEnd1()->GetPos();
        const CPoint b = s->GetEnd2()->GetPos();
        const LineAttr& attr = s->GetLineAttr();
        StrokeStyledLine(*pDC, DeviceSize(a.x, res), DeviceSize(a.y, res), DeviceSize(b.x, res),
                         DeviceSize(b.y, res), attr.nStyle, DeviceSize(attr.nWidth, res), attr.crColor,
                         attr.bRoundEnds);
    }
}

void CPgPolygon::DrawOutline()
{
    for (CPgSegment* s : m_pSide)
        if (s)
            s->DrawOutline();
}

void CPgPolygon::DrawTracker()
{
    {
        // The inner block ends this scope before the rotation handle is drawn.
        XorScope xor_;
        for (const CPgFreePoint* v : m_pVertex)
            if (v)
                xor_.Square(v->GetPos());
        for (const CPoint& c : GetCornerPoints(GetBoundRect(), 4))
            xor_.Square(c);
    }
    if (IsRotatable())
        DrawShownRotationHandle();
}

// ---- Hit testing ------------------------------------------------------------------

int CPgPolygon::HitTest(int x, int y)
{
    const CPoint q(x, y);
    // Tested ahead of the rectangle check, so the handle is found even where it lies outside that
    // rectangle.
    if (IsRotatable() && HitRotation(x, y, 6))
        return HIT_ROTATE;
    if (GetInvalidRect().Contains(x, y)) {
        // The order settles overlaps: box corners win over vertices, and vertices over sides.
        // m_nHitCode keeps which one it was, 0 to 2 for a vertex or an offset from TRI_HIT_CORNER
        // or TRI_HIT_SIDE, and HandleDrag chooses its action by it.
        if (const int i = BoxCornerAt(GetBoundRect(), q); i >= 0) {
            m_nHitCode = TRI_HIT_CORNER + i;
            return HIT_HANDLE;
        }
        for (int i = 0; i < 3; ++i) {
            const CPgFreePoint* v = GetVertex(i);
            if (v && IsNearPoint(v->GetPos(), q, v->GetDisplayRadiusUnits(), 0)) {
                m_nHitCode = i;
                return VertexHitResult();
            }
        }
        if (const int j = SideAt(q); j >= 0) {
            m_nHitCode = TRI_HIT_SIDE + j;
            return HIT_EDGE;
        }
    }
    m_nHitCode = HIT_NONE;
    return HIT_NONE;
}

// Returns -1 when no side is near. Close to a shared vertex two sides match, and the lower number
// wins.
int CPgPolygon::SideAt(CPoint q) const
{
    for (int j = 0; j < 3; ++j) {
        const CPgSegment* s = GetSide(j);
        if (s && s->GetEnd1() && s->GetEnd2()
            && IsNearSegment(s->GetEnd1()->GetPos(), s->GetEnd2()->GetPos(), q, DrawnWidthUnits(s->GetLineAttr()), 0))
            return j;
    }
    return -1;
}

// ---- Creation ------------------------------------------------------------------------

int CPgPolygon::CreateButtonDown(int, int x, int y)
{
    m_ptCreateStart = CPoint(x, y);
    SetVertices({m_ptCreateStart, m_ptCreateStart, m_ptCreateStart});
    UpdateBounds();
    DrawOutline();
    return 0;
}

int CPgPolygon::CreateMouseMove(int, int x, int y)
{
    RedrawOutline([&] {
        // Built afresh from the fixed start and the current mouse position, so nothing carries
        // over from the previous step.
        SetVertices(Placement(m_ptCreateStart, CPoint(x, y)));
        UpdateBounds();
    });
    return 0;
}

int CPgPolygon::CreateButtonUp(int, int x, int y)
{
    EndDrawing([&] {
        SetVertices(Placement(m_ptCreateStart, CPoint(x, y)));
        UpdatePivot();
        UpdateBounds();
    });
    return 0;
}

// ---- Moving ------------------------------------------------------------------------------

void CPgPolygon::BeginMove(int, int x, int y) { m_ptDragStart = m_ptDragLast = CPoint(x, y); }

// Moves by the step since the last call, not since the start of the drag. That is why m_ptDragLast
// is advanced at the end: a drag from x 100 over 110 to 115 moves by 10 and then by 5.
void CPgPolygon::Translate(int x, int y)
{
    const auto [dx, dy] = Delta(m_ptDragLast, x, y);
    for (CPgFreePoint* v : m_pVertex)
        if (v)
            v->MoveBy(dx, dy);
    m_ptDragLast = CPoint(x, y);
}

void CPgPolygon::MoveDrag(int, int x, int y)
{
    if (CPoint(x, y) == m_ptDragLast)
        return;
    Translate(x, y);
    UpdateBounds();
}

void CPgPolygon::EndMove(int, int x, int y)
{
    Translate(x, y);
    UpdateBounds();
    // MoveDrag leaves the pivot behind during the drag; it catches up here.
    UpdatePivot();
}

// ---- Handle drags and stretching ---------------------------------------------------------

void CPgPolygon::BeginHandleDrag(int x, int y)
{
    // A corner drag scales this copy at each mouse step instead of the current vertices, so
    // rounding does not add up along the way.
    m_ptSnap = Vertices();
    m_rcSnap = VertexBox();
    // A box without width or height has no aspect ratio: its corner drags do nothing.
    const std::int64_t w = std::int64_t(m_rcSnap.right) - m_rcSnap.left;
    const std::int64_t h = std::int64_t(m_rcSnap.bottom) - m_rcSnap.top;
    // CPgSimilarTriangle sets this flag too, after calling this method, when its parent has no
    // width to measure against.
    m_bCornerDragIgnored = w <= 0 || h <= 0;
    m_dAspect = m_bCornerDragIgnored ? 0.0 : double(w) / double(h);
    m_ptDragStart = m_ptDragLast = CPoint(x, y);
}

void CPgPolygon::HandleDrag(int x, int y)
{
    const CPoint cur(x, y);
    if (cur == m_ptDragLast)
        return;
    // A vertex drag is handed the step since the last mouse position, while a corner drag measures
    // the whole way from m_ptDragStart.
    if (m_nHitCode >= 0 && m_nHitCode <= 2) {
        const auto [dx, dy] = Delta(m_ptDragLast, x, y);
        DragVertex(m_nHitCode, cur, dx, dy);
    } else if (m_nHitCode >= TRI_HIT_CORNER && m_nHitCode <= TRI_HIT_CORNER + 3 && CornersResize()) {
        CornerDrag(m_nHitCode, x, y);
    }
    UpdateBounds();
    m_ptDragLast = cur;
}

// Corners count from TRI_HIT_CORNER as left top, right top, left bottom, right bottom. The
// opposite corner stays fixed. The mouse suggests one width through its height and one directly;
// the smaller is taken and the other dimension follows from the aspect ratio.
void CPgPolygon::CornerDrag(int code, int x, int y)
{
    if (m_bCornerDragIgnored)
        return;
    const std::int64_t L0 = m_rcSnap.left, T0 = m_rcSnap.top, R0 = m_rcSnap.right, B0 = m_rcSnap.bottom;
    const std::int64_t dx = std::int64_t(x) - m_ptDragStart.x;
    const std::int64_t dy = std::int64_t(y) - m_ptDragStart.y;
    const double aspect = m_dAspect;
    // Widths beyond int32 give no result: the box stays as it was.
    const auto width = [](double v) -> std::optional<std::int64_t> {
        const auto r = RoundR(v);
        return r ? std::optional<std::int64_t>(*r) : std::nullopt;
    };
    std::int64_t l = L0, t = T0, r = R0, b = B0;
    const bool left = code == TRI_HIT_CORNER || code == TRI_HIT_CORNER + 2;
    const bool top = code == TRI_HIT_CORNER || code == TRI_HIT_CORNER + 1;
    // The width the moved horizontal edge implies, and the one the moved vertical edge gives.
    const std::int64_t movedY = (top ? T0 : B0) + dy;
    const auto wv = width(aspect * double(top ? B0 - movedY : movedY - T0));
    const std::int64_t movedX = (left ? L0 : R0) + dx;
    const std::int64_t wh = left ? R0 - movedX : movedX - L0;
    if (!wv)
        return;
    // With a box from (0, 0) to (200, 100) the aspect is 2. Dragging the right bottom corner by
    // (50, 10) gives height 110, which implies width 220 against 250 from the mouse, so the box
    // becomes 220 by 110. Dragging by (10, 50) compares 300 with 210 and the other branch gives
    // 210 by 105.
    if (*wv < wh) {
        if (left)
            l = R0 - *wv;
        else
            r = L0 + *wv;
        (top ? t : b) = movedY;
    } else {
        const auto hv = width(double(wh) / aspect);
        if (!hv)
            return;
        (left ? l : r) = movedX;
        if (top)
            t = B0 - *hv;
        else
            b = T0 + *hv;
    }
    // Past the fixed corner the box would turn over. The starting box is used instead, so k
    // becomes 1 and the vertices go back to where the drag began.
    if (l >= r || b < t) {
        l = L0;
        t = T0;
        r = R0;
        b = B0;
    }
    // One factor serves both directions. The divisor is above zero because boxes without width
    // were turned away at the top.
    const double k = double(r - l) / double(R0 - L0);
    std::array<CPoint, 3> pts = m_ptSnap;
    for (CPoint& p : pts) {
        const auto px = RoundR(k * double(p.x - L0));
        const auto py = RoundR(k * double(p.y - T0));
        // pts is still a local copy, so leaving here changes no vertex.
        if (!px || !py)
            return;
        p = CPoint(ClampUnits(l + *px), ClampUnits(t + *py));
    }
    SetVertices(pts);
}

void CPgPolygon::EndHandleDrag(int, int)
{
    UpdatePivot();
    UpdateBounds();
}

void CPgPolygon::BeginStretch()
{
    // Stretch works from this copy on each call, so the steps of one gesture do not compound.
    m_ptSnap = Vertices();
    m_rcSnap = VertexBox();
}

// The factor comes from the left and right edges alone and is applied to both coordinates, so the
// triangle keeps its proportions. The bottom edges are not used.
void CPgPolygon::Stretch(int oldL, int oldT, int oldR, int, int newL, int newT, int newR, int)
{
    // A figure box without width gives no factor: the triangle stays as it was.
    const auto k = StretchFactor(oldL, oldR, newL, newR);
    if (!k)
        return;
    // The points are collected first and stored together: if one has no result, none of them
    // moves.
    std::array<CPoint, 3> pts{};
    for (int i = 0; i < 3; ++i) {
        const auto p = StretchPoint(m_ptSnap[std::size_t(i)], oldL, oldT, newL, newT, *k);
        if (!p)
            return;
        pts[std::size_t(i)] = *p;
    }
    SetVertices(pts);
    UpdateBounds();
}

void CPgPolygon::EndStretch() { UpdatePivot(); }

// ---- Rotation ------------------------------------------------------------------------------

void CPgPolygon::BeginRotate(int, int x, int y)
{
    if (BeginTurn(x, y))
        return;
    m_ptSnap = Vertices();
}

void CPgPolygon::RotateDrag(int x, int y)
{
    if (TurnDragStep(x, y))
        return;
    const CPoint cur(x, y);
    // Turns the copy taken in BeginRotate by the whole way from the drag start to the mouse, not
    // by the last step. A vertex without a result stays where it is.
    for (int i = 0; i < 3; ++i)
        if (const auto p = RotateLike(m_ptPivot, m_ptDragStart, cur, m_ptSnap[std::size_t(i)]))
            SetVertex(i, *p);
    // Rounding each vertex to whole units can spoil an exact right angle, so this comes after the
    // turn, and before UpdateBounds so that the box and the sides see the final vertices.
    RestoreRightAngle();
    TurnHandleToward(cur);
    UpdateBounds();
}

void CPgPolygon::EndRotate()
{
    RestHandleAfterPivotDrag();
}

// Unlike RotateDrag this turns the current vertices, by the difference that TakeAngle returns.
int CPgPolygon::RotateTo(int angle)
{
    const int delta = TakeAngle(angle);
    for (int i = 0; i < 3; ++i)
        if (const auto p = RotatePoint(m_ptPivot, VertexPos(i), delta))
            SetVertex(i, *p);
    RestoreRightAngle();
    UpdateBounds();
    UpdateHandle();
    return 0;
}
