// The quadrangle and the rectangle: four owned corners, four sides.
#include "plane/polygons/Shapes.h"

#include "core/Geometry.h"
#include "plane/lines/Lines.h"
#include "plane/base/PgFigure.h"
#include "plane/base/PlaneUtil.h"
#include "plane/points/Points.h"
#include "platform/Archive.h"
#include "platform/DC.h"
#include "platform/MemFile.h"
#include "platform/Units.h"

// ==== CPgFourCorners ==================================================================

CPgFourCorners::CPgFourCorners() = default;

// The parts must exist before the two updates, which read the corner positions.
CPgFourCorners::CPgFourCorners(bool bAssignId, int x, int y) : CPgVertexShape(bAssignId, x, y)
{
    MakeParts(4, x, y);
    UpdateBounds();
    UpdatePivot();
}

// In a parallelogram both diagonals share one middle, so corners 0 and 2 are enough to find the
// centre.
void CPgFourCorners::UpdatePivot()
{
    m_ptPivot = Midpoint(GetVertexPos(0), GetVertexPos(2));
    m_nAngle = NormalizeAngle(m_nAngle);
    UpdateRotationHandle();
}

void CPgFourCorners::Recompute()
{
    UpdateBounds();
    UpdatePivot();
}

// Scaling and turning steps compute from these positions, so rounding errors do not add up from
// one mouse move to the next.
void CPgFourCorners::SnapVertices()
{
    for (int i = 0; i < 4; ++i)
        m_ptSnap[std::size_t(i)] = GetVertexPos(i);
}

// ---- Creation ----------------------------------------------------------------------------

void CPgFourCorners::Place(int x, int y)
{
    // Placed supplies the corner layout of the concrete shape; this class only stores the result.
    const auto pts = Placed(m_ptDragStart, CPoint(x, y));
    for (int i = 0; i < 4; ++i)
        SetVertexPos(i, pts[std::size_t(i)]);
}

int CPgFourCorners::CreateButtonDown(int, int x, int y)
{
    m_ptDragStart = m_ptDragLast = CPoint(x, y);
    // The corners start together at the press point, so the first outline drawn is the one the
    // next mouse move has to replace.
    for (int i = 0; i < 4; ++i)
        SetVertexPos(i, CPoint(x, y));
    DrawOutline();
    return 0;
}

int CPgFourCorners::CreateMouseMove(int, int x, int y)
{
    if (CPoint(x, y) == m_ptDragLast)
        return 0;
    RedrawOutline([&] { Place(x, y); });
    m_ptDragLast = CPoint(x, y);
    return 0;
}

int CPgFourCorners::CreateButtonUp(int, int x, int y)
{
    EndDrawing([&] {
        Place(x, y);
        UpdateBounds();
        UpdatePivot();
    });
    return 0;
}

// ---- Dragging, stretching, turning ---------------------------------------------------------

void CPgFourCorners::BeginHandleDrag(int x, int y)
{
    // The snapshot has to come first, because the box below is built from it.
    SnapVertices();
    m_rcSnap = PointsBoundRect(m_ptSnap);
    m_ptDragStart = m_ptDragLast = CPoint(x, y);
    // A flat corner box has no ratio to keep: its corner handles change nothing.
    m_bDragIgnored = m_rcSnap.Width() == 0 || m_rcSnap.Height() == 0;
    if (!m_bDragIgnored)
        m_dAspect = double(m_rcSnap.Width()) / double(m_rcSnap.Height());
}

// Codes 100 to 103 name corners 0 to 3 of the bound box. The whole shape scales with that box, and
// one factor serves both directions because the ratio is kept. If the width goes from 200 to 300,
// the factor is 1.5 and a vertex 40 right of the old left edge lands 60 right of the new one. The
// early return also keeps a zero width out of the division.
void CPgFourCorners::CornerDrag(int x, int y)
{
    if (m_bDragIgnored)
        return;
    const auto [dx, dy] = Delta(m_ptDragStart, x, y);
    const CRect box = ResizeKeepingAspect(m_rcSnap, m_dAspect, m_nHitCode - 100, dx, dy);
    const double k = double(box.Width()) / double(m_rcSnap.Width());
    for (int i = 0; i < 4; ++i)
        SetVertexPos(i, StretchPoint(m_ptSnap[std::size_t(i)], m_rcSnap.left, m_rcSnap.top, box.left, box.top, k));
}

void CPgFourCorners::EndHandleDrag(int x, int y)
{
    HandleDrag(x, y); // a release away from the last move point still counts
    UpdateBounds();
    UpdatePivot();
}

void CPgFourCorners::BeginStretch() { SnapVertices(); }

// Only the horizontal edges set the factor, so the shape keeps its proportions. The pivot is left
// alone until EndStretch.
void CPgFourCorners::Stretch(int oldL, int oldT, int oldR, int, int newL, int newT, int newR, int)
{
    const auto k = StretchFactor(oldL, oldR, newL, newR);
    if (!k)
        return;
    for (int i = 0; i < 4; ++i)
        SetVertexPos(i, StretchPoint(m_ptSnap[std::size_t(i)], oldL, oldT, newL, newT, *k));
    UpdateBounds();
}

void CPgFourCorners::EndStretch() { UpdatePivot(); }

void CPgFourCorners::BeginRotate(int, int x, int y)
{
    if (BeginTurn(x, y))
        return;
    SnapVertices();
}

// Each corner is turned from its snapshot position by the angle the cursor has covered around the
// pivot since the press.
void CPgFourCorners::RotateDrag(int x, int y)
{
    if (TurnDragStep(x, y))
        return;
    const CPoint cur(x, y);
    for (int i = 0; i < 4; ++i)
        SetVertexPos(i, RotateLike(m_ptPivot, m_ptDragStart, cur, m_ptSnap[std::size_t(i)]));
    UpdateBounds(); // the corners' box, then the handle, as a turn by the page does
    TurnHandleToward(cur);
}

// The last drag step has already placed the corners. UpdatePivot is not called, as it would move
// the pivot back to the middle of the shape.
void CPgFourCorners::EndRotate()
{
    RestHandleAfterPivotDrag();
}

// Turns the corners from where they are now, by the difference TakeAngle returns and not by the
// full angle.
int CPgFourCorners::RotateTo(int angle)
{
    const int delta = TakeAngle(angle);
    for (int i = 0; i < GetVertexCount(); ++i)
        SetVertexPos(i, RotatePoint(m_ptPivot, GetVertexPos(i), delta));
    UpdateBounds();
    UpdateHandle();
    return 0;
}

// ---- Records ---------------------------------------------------------------------------------

void CPgFourCorners::ReadFields(CArchive& ar, Medium m)
{
    ResolveParents(ar, m); // none: a pasted shape takes its new identifier
    // The code above addresses corners 0 to 3 directly, so a record is read as exactly four.
    ReadParts(ar, m, 4);
}

// ==== CPgQuadrangle ============================================================================

std::array<CPoint, 4> CPgQuadrangle::Placed(CPoint s, CPoint m) const
{
    // A parallelogram leaning right, its top and bottom two thirds of the width.
    const std::int64_t w = std::int64_t(m.x) - s.x;
    // A drag from (0,0) to (90,60) gives (30,0), (90,0), (60,60), (0,60): top and bottom are both
    // 60 wide and both diagonals have their middle at (45,30). Dragging to the left makes w
    // negative and mirrors the shape.
    return {CPoint(ClampUnits(s.x + w / 3), s.y), CPoint(m.x, s.y), CPoint(ClampUnits(s.x + (2 * w) / 3), m.y),
            CPoint(s.x, m.y)};
}

void CPgQuadrangle::DrawTracker()
{
    DrawCornerSquares();
    {
        XorScope xor_;
        for (int i = 0; i < GetVertexCount(); ++i)
            xor_.Square(GetVertexPos(i));
    }
    DrawShownRotationHandle();
}

int CPgQuadrangle::HitTest(int x, int y)
{
    if (HitRotation(x, y, 6))
        return HIT_ROTATE;
    if (GetInvalidRect().Contains(x, y)) {
        const CPoint q(x, y);
        // The box corners are tried before the vertices, so where the two coincide the drag scales
        // the whole shape instead of moving one vertex.
        if (const int i = BoxCornerAt(GetBoundRect(), q); i >= 0) {
            m_nHitCode = 100 + i;
            return HIT_HANDLE;
        }
        for (int i = 0; i < GetVertexCount(); ++i) {
            // The reach around a vertex is its own display radius, so larger points are easier to
            // hit.
            if (IsNearPoint(GetVertexPos(i), q, GetVertex(i)->GetDisplayRadiusUnits(), 0)) {
                m_nHitCode = i;
                return HIT_HANDLE;
            }
        }
        if (const int side = HitSide(x, y); side >= 0) {
            m_nHitCode = 3 + side;
            return HIT_EDGE;
        }
    }
    m_nHitCode = HIT_NONE;
    return HIT_NONE;
}

void CPgQuadrangle::HandleDrag(int x, int y)
{
    HandleStep(x, y, 3, [&] {
        // The opposite corner moves the other way: the diagonals keep their middle.
        const auto [dx, dy] = Delta(m_ptDragLast, x, y);
        // Moving corner 1 by (5,-2) moves corner 3 by (-5,2), while corners 0 and 2 stay; the
        // shape remains a parallelogram about the same pivot. The step counts from the last mouse
        // point, not from the snapshot.
        GetVertex(m_nHitCode)->MoveBy(dx, dy);
        GetVertex((m_nHitCode + 2) % 4)->MoveBy(-dx, -dy);
    });
}

// ==== CPgRectangle ===============================================================================

std::array<CPoint, 4> CPgRectangle::Placed(CPoint s, CPoint m) const
{
    // Corner 0 stays at the press point whichever way the mouse goes, so the corners may run in
    // either direction around the shape.
    return {s, CPoint(m.x, s.y), m, CPoint(s.x, m.y)};
}

void CPgRectangle::DrawTracker()
{
    {
        XorScope xor_;
        for (int i = 0; i < GetVertexCount(); ++i)
            xor_.Square(GetVertexPos(i));
        // These squares mark the side middles that HitTest reports as handles 4 to 7, in the same
        // order.
        for (int i = 0; i < GetVertexCount(); ++i)
            xor_.Square(Midpoint(GetVertexPos(i), GetVertexPos((i + 1) % GetVertexCount())));
    }
    DrawCornerSquares();
    DrawShownRotationHandle();
}

int CPgRectangle::HitTest(int x, int y)
{
    if (HitRotation(x, y, 4))
        return HIT_ROTATE;
    // The tests below index four corners, so another count gives no hit.
    if (GetInvalidRect().Contains(x, y) && GetVertexCount() == 4) {
        const CPoint q(x, y);
        // The corners, then the middles of sides 0 to 3.
        for (int i = 0; i < 8; ++i) {
            // The remainder closes the ring: handle 7 lies between corners 3 and 0.
            const CPoint p = i < 4 ? GetVertexPos(i) : Midpoint(GetVertexPos(i - 4), GetVertexPos((i - 3) % 4));
            if (IsNearPoint(p, q, 0, 4)) {
                m_nHitCode = i;
                return HIT_HANDLE;
            }
        }
        // Here the rectangle's own handles come first, so on an unturned rectangle a corner drag
        // resizes freely instead of keeping the ratio.
        if (const int i = BoxCornerAt(GetBoundRect(), q); i >= 0) {
            m_nHitCode = 100 + i;
            return HIT_HANDLE;
        }
        if (const int side = HitSide(x, y); side >= 0) {
            // The offset keeps side codes apart from the handles 0 to 7 and the box corners 100 to
            // 103.
            m_nHitCode = 2000 + side;
            return HIT_EDGE;
        }
    }
    m_nHitCode = HIT_NONE;
    return HIT_NONE;
}

void CPgRectangle::HandleDrag(int x, int y)
{
    HandleStep(x, y, 7, [&] {
        // The array starts from the present corners because DragTurnedBox writes just those that
        // move. Its reference lines come from the snapshot made by BeginHandleDrag, which keeps
        // the angles right.
        std::array<CPoint, 4> c{};
        for (int i = 0; i < 4; ++i)
            c[std::size_t(i)] = GetVertexPos(i);
        DragTurnedBox(m_nHitCode, CPoint(x, y), m_ptSnap, c);
        for (int i = 0; i < 4; ++i)
            SetVertexPos(i, c[std::size_t(i)]);
    });
}
