/*
 * Draws, edits and records a polygon whose corners lie evenly on a circle, so the centre, the
 * radius and the angle decide where each corner goes. Creation, stretching and handle drags set
 * the centre and the radius, then call Recompute, which places the corners, measures the box and
 * rests the pivot on the centre. Measuring also works backwards: UpdateBounds takes the radius
 * anew from the centre to corner 0, so the centre has to be right before it runs. Handle drags,
 * stretches and turns work from snapshots taken by their Begin methods, which must come first.
 */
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

#include <algorithm>
#include <cmath>
#include <numbers>

CPgRegularPolygon::CPgRegularPolygon() = default;

CPgRegularPolygon::CPgRegularPolygon(bool bAssignId, int n, int angle, int x, int y) : CPgVertexShape(bAssignId, x, y)
{
    m_nSides = std::clamp(n, POLYGON_MIN_SIDES, POLYGON_MAX_SIDES);
    m_nAngle = NormalizeAngle(angle);
    m_ptCentre = CPoint(x, y);
    // Every corner starts on (x, y) while the radius is still 0; FitSquare and Recompute spread
    // them once the mouse moves.
    MakeParts(m_nSides, x, y);
    UpdatePivot();
}

void CPgRegularPolygon::PlaceVertices()
{
    const std::size_t n = m_vertices.size();
    if (n == 0)
        return;
    const double a = AngleToRadians(NormalizeAngle(m_nAngle));
    // The corners stand a full turn / n apart: with n = 4 and an angle of 0 the radians passed are
    // 0, -pi/2, -pi and -3pi/2. A position without a result leaves that corner where it was.
    for (std::size_t i = 0; i < n; ++i)
        SetVertexPos(int(i), PointAtRadians(m_ptCentre, m_nRadius, -(a + double(i) * 2 * std::numbers::pi / double(n))));
}

void CPgRegularPolygon::Recompute()
{
    // The corners come first because the box is measured from them. The pivot comes last and lands
    // on the centre, so code that turns about another pivot must have used it before calling this.
    PlaceVertices();
    UpdateBounds();
    UpdatePivot();
}

void CPgRegularPolygon::UpdateBounds()
{
    CPgVertexShape::UpdateBounds();
    // Corner 0 lies on whole units, so the radius measured back can differ a little from the one
    // it was placed with. Without corners, or without a distance, the old radius stays.
    if (!m_vertices.empty())
        if (const auto r = RoundedDistance(m_ptCentre, GetVertexPos(0)))
            m_nRadius = *r;
}

void CPgRegularPolygon::UpdatePivot()
{
    m_ptPivot = m_ptCentre;
    m_nAngle = NormalizeAngle(m_nAngle);
    UpdateRotationHandle();
}

// ---- Drawing and hit testing --------------------------------------------------------------

void CPgRegularPolygon::DrawOutline()
{
    CPgVertexShape::DrawOutline();
    if (!m_bCreating)
        return;
    // While it is drawn, the circle it is inscribed in.
    XorScope xor_;
    // The sums run in 64 bits and are clamped, since the centre plus or minus the radius may leave
    // the int range.
    const CPoint lt = Client(CPoint(ClampUnits(std::int64_t(m_ptCentre.x) - m_nRadius), ClampUnits(std::int64_t(m_ptCentre.y) - m_nRadius)));
    const CPoint rb = Client(CPoint(ClampUnits(std::int64_t(m_ptCentre.x) + m_nRadius), ClampUnits(std::int64_t(m_ptCentre.y) + m_nRadius)));
    xor_.dc().Ellipse(lt.x, lt.y, rb.x, rb.y);
}

void CPgRegularPolygon::DrawTracker()
{
    DrawCornerSquares();
    DrawShownRotationHandle();
}

int CPgRegularPolygon::HitTest(int x, int y)
{
    // Asked before the box test, so the rotation handle answers even where it lies outside the
    // bounding box.
    if (HitRotation(x, y, 6))
        return HIT_ROTATE;
    if (GetInvalidRect().Contains(x, y)) {
        if (const int i = BoxCornerAt(GetBoundRect(), CPoint(x, y)); i >= 0) {
            // The return value only says that a handle was hit; which corner it was stays in
            // m_nHitCode, where the drag methods read it.
            m_nHitCode = 100 + i;
            return HIT_HANDLE;
        }
        // A single corner is never reported: the polygon keeps its form.
        if (HitSide(x, y) >= 0) {
            m_nHitCode = HIT_EDGE;
            return HIT_EDGE;
        }
    }
    m_nHitCode = HIT_NONE;
    return HIT_NONE;
}

// ---- Creation -------------------------------------------------------------------------------

void CPgRegularPolygon::FitSquare(int x, int y)
{
    // The shorter side of the dragged box sets the square. From (100, 100) to (300, 180) the box
    // is 200 by 80, so right becomes 180, the centre (140, 140) and the radius 40. The square
    // keeps to the top left of the box, not to the drag start: a drag from (100, 100) to (0, 60)
    // gives (0, 60) to (40, 100).
    CRect rc = CRect(m_ptDragStart.x, m_ptDragStart.y, x, y).Normalized();
    const std::int64_t w = std::int64_t(rc.right) - rc.left;
    const std::int64_t h = std::int64_t(rc.bottom) - rc.top;
    if (h < w)
        rc.right = ClampUnits(rc.left + h);
    else
        rc.bottom = ClampUnits(rc.top + w);
    m_ptCentre = Midpoint(CPoint(rc.left, rc.top), CPoint(rc.right, rc.bottom));
    m_nRadius = int((std::int64_t(rc.right) - rc.left) / 2);
}

int CPgRegularPolygon::CreateButtonDown(int, int x, int y)
{
    m_ptDragStart = m_ptDragLast = CPoint(x, y);
    m_bCreating = 1;
    // Start and mouse coincide here, so the square is empty: the radius is 0 and every corner lies
    // on the pressed point.
    FitSquare(x, y);
    Recompute();
    DrawOutline();
    return 0;
}

int CPgRegularPolygon::CreateMouseMove(int, int x, int y)
{
    RedrawOutline([&] {
        FitSquare(x, y);
        Recompute();
    });
    m_ptDragLast = CPoint(x, y);
    return 0;
}

int CPgRegularPolygon::CreateButtonUp(int, int x, int y)
{
    EndDrawing([&] {
        FitSquare(x, y);
        Recompute();
        UpdatePivot();
    });
    // Cleared only after EndDrawing, so that any DrawOutline made within it still includes the
    // circle.
    m_bCreating = 0;
    return 0;
}

// ---- Dragging, stretching, turning ------------------------------------------------------------

void CPgRegularPolygon::BeginHandleDrag(int x, int y)
{
    m_ptDragStart = m_ptDragLast = CPoint(x, y);
    if (m_nHitCode < 100)
        return;
    // HandleDrag scales these values afresh at every step instead of the current ones, so rounding
    // does not add up over a long drag.
    m_rcSnap = GetBoundRect();
    m_ptCentreSnap = m_ptCentre;
    m_nRadiusSnap = m_nRadius;
    // A box without width or height has no ratio to keep: the drag changes nothing.
    m_bDragIgnored = m_rcSnap.Width() == 0 || m_rcSnap.Height() == 0;
    if (!m_bDragIgnored)
        m_dAspect = double(m_rcSnap.Width()) / double(m_rcSnap.Height());
}

void CPgRegularPolygon::HandleDrag(int x, int y)
{
    if (m_nHitCode < 100 || m_nHitCode > 103 || m_bDragIgnored || CPoint(x, y) == m_ptDragLast)
        return;
    m_ptDragLast = CPoint(x, y);
    const auto [dx, dy] = Delta(m_ptDragStart, x, y);
    const CRect box = ResizeKeepingAspect(m_rcSnap, m_dAspect, m_nHitCode - 100, dx, dy);
    // One factor serves the centre and the radius, which keeps the polygon regular. A box (0, 0,
    // 200, 200) with centre (100, 100) and radius 88, resized to a width of 300, gives k = 1.5,
    // centre (150, 150) and radius 132.
    const double k = double(box.Width()) / double(m_rcSnap.Width());
    const auto cx = RoundR(k * (double(m_ptCentreSnap.x) - m_rcSnap.left));
    const auto cy = RoundR(k * (double(m_ptCentreSnap.y) - m_rcSnap.top));
    const auto r = TruncT(k * m_nRadiusSnap);
    // A missing result drops the step before the centre or the radius is touched, so the two stay
    // matched.
    if (!cx || !cy || !r)
        return;
    m_ptCentre = CPoint(ClampUnits(std::int64_t(box.left) + *cx), ClampUnits(std::int64_t(box.top) + *cy));
    m_nRadius = ClampUnits(*r);
    Recompute();
}

void CPgRegularPolygon::EndHandleDrag(int x, int y)
{
    HandleDrag(x, y);
    if (m_nHitCode > 99) {
        UpdateBounds();
        UpdatePivot();
    }
}

void CPgRegularPolygon::MoveDrag(int flags, int x, int y)
{
    if (CPoint(x, y) == m_ptDragLast)
        return;
    const auto [dx, dy] = Delta(m_ptDragLast, x, y);
    // The centre has to move before the corners do: the base step ends in UpdateBounds, which
    // would otherwise measure the radius from the old centre to the moved corner 0.
    Nudge(m_ptCentre, dx, dy);
    CPgVertexShape::MoveDrag(flags, x, y);
}

void CPgRegularPolygon::BeginStretch()
{
    m_ptCentreSnap = m_ptCentre;
    m_nRadiusSnap = m_nRadius;
}

void CPgRegularPolygon::Stretch(int oldL, int oldT, int oldR, int, int newL, int newT, int newR, int)
{
    // The factor comes from the left and right edges alone and applies to both directions, so a
    // figure stretched unevenly still holds a regular polygon. The top edges only help to place
    // the centre.
    const auto k = StretchFactor(oldL, oldR, newL, newR);
    if (!k)
        return;
    const auto c = StretchPoint(m_ptCentreSnap, oldL, oldT, newL, newT, *k);
    const auto r = TruncT(*k * m_nRadiusSnap);
    if (!c || !r)
        return;
    m_ptCentre = CPoint(ClampUnits(c->x), ClampUnits(c->y));
    m_nRadius = ClampUnits(*r);
    Recompute();
}

void CPgRegularPolygon::EndStretch() { UpdatePivot(); }

void CPgRegularPolygon::BeginRotate(int, int x, int y)
{
    if (BeginTurn(x, y))
        return;
    m_ptCentreSnap = m_ptCentre;
}

void CPgRegularPolygon::RotateDrag(int x, int y)
{
    if (TurnDragStep(x, y))
        return;
    const CPoint cur(x, y);
    // Turned from the snapshot by the whole drag so far, not from the last step, so the centre
    // gathers no rounding.
    if (const auto c = RotateLike(m_ptPivot, m_ptDragStart, cur, m_ptCentreSnap))
        m_ptCentre = *c;
    TurnHandleToward(cur); // the corners are placed at the new angle
    // Recompute would not do here: its UpdatePivot would pull the pivot onto the centre in the
    // middle of a turn about some other point.
    PlaceVertices();
    UpdateBounds();
}

void CPgRegularPolygon::EndRotate()
{
    RestHandleAfterPivotDrag();
}

int CPgRegularPolygon::RotateTo(int angle)
{
    // The centre turns about the present pivot first, because Recompute then moves the pivot onto
    // the new centre.
    if (const auto c = RotatePoint(m_ptPivot, m_ptCentre, TakeAngle(angle)))
        m_ptCentre = *c;
    Recompute();
    UpdateHandle();
    return 0;
}

// ---- Records -------------------------------------------------------------------------------------

void CPgRegularPolygon::WriteFields(CArchive& ar, Medium m)
{
    // The journal's form leaves the snapshots out; WriteKeptFields writes them on its own.
    // ReadFields takes both forms in exactly this order, so a change here needs the same change
    // there.
    if (IsJournalMedium(m)) {
        WriteShape(ar);
        WriteParts(ar, m);
        return;
    }
    ar.WriteInt32(m_nRadius);
    WritePointXY(ar, m_ptCentre);
    ar.WriteInt32(m_nSides);
    ar.WriteDouble(m_dAspect);
    WriteRectLTRB(ar, m_rcSnap);
    WritePointXY(ar, m_ptCentreSnap);
    ar.WriteInt32(m_nRadiusSnap);
    ar.WriteInt32(m_bCreating);
    WriteParts(ar, m);
}

void CPgRegularPolygon::ReadFields(CArchive& ar, Medium m)
{
    if (IsJournalMedium(m)) {
        if (!ReadShape(ar, true))
            return;
        ReadParts(ar, m, m_nSides);
        UpdateBounds();
        UpdatePivot();
        return;
    }
    m_nRadius = ar.ReadInt32();
    m_ptCentre = ReadPointXY(ar);
    m_nSides = ar.ReadInt32();
    m_dAspect = ar.ReadDouble();
    m_rcSnap = ReadRectLTRB(ar);
    m_ptCentreSnap = ReadPointXY(ar);
    m_nRadiusSnap = ar.ReadInt32();
    m_bCreating = ar.ReadInt32();
    // A side count beyond what any polygon may have, or a flag that is neither 0
    // nor 1, is damage: nothing of the record is used.
    if (m_nSides < POLYGON_MIN_SIDES || m_nSides > POLYGON_MAX_SIDES || (m_bCreating != 0 && m_bCreating != 1)) {
        ar.SetError();
        m_nSides = 0;
        m_bCreating = 0;
    }
    ResolveParents(ar, m); // none: a pasted polygon takes its new identifier
    // ReadParts makes as many corners and sides as m_nSides says, so it runs only on a count that
    // has passed the check.
    if (!ar.Failed())
        ReadParts(ar, m, m_nSides);
}

void CPgRegularPolygon::WriteKeptFields(CArchive& ar) const
{
    WriteRectLTRB(ar, m_rcSnap);
    WritePointXY(ar, m_ptCentreSnap);
    ar.WriteInt32(m_nRadiusSnap);
}

void CPgRegularPolygon::ReadKeptFields(CArchive& ar)
{
    const CRect snap = ReadRectLTRB(ar);
    const CPoint centre = ReadPointXY(ar);
    const int radius = ar.ReadInt32();
    if (ar.Failed())
        return;
    m_rcSnap = snap;
    m_ptCentreSnap = centre;
    m_nRadiusSnap = radius;
}

void CPgRegularPolygon::WriteShape(CArchive& ar) const
{
    ar.WriteInt32(m_nRadius);
    WritePointXY(ar, m_ptCentre);
    ar.WriteInt32(m_nSides);
    ar.WriteDouble(m_dAspect);
    ar.WriteInt32(m_bCreating);
}

bool CPgRegularPolygon::ReadShape(CArchive& ar, bool bWhole)
{
    // Everything is read into locals and checked first, so a failed record leaves the polygon as
    // it was.
    const int radius = ar.ReadInt32();
    const CPoint centre = ReadPointXY(ar);
    const int sides = ar.ReadInt32();
    const double aspect = ar.ReadDouble();
    const int creating = ar.ReadInt32();
    // A drag never changes the side count; a whole state brings its own.
    const bool fits = bWhole ? sides >= POLYGON_MIN_SIDES && sides <= POLYGON_MAX_SIDES : sides == int(m_vertices.size());
    if (ar.Failed() || !fits || (creating != 0 && creating != 1)) {
        ar.SetError();
        return false;
    }
    m_nRadius = radius;
    m_ptCentre = centre;
    m_nSides = sides;
    m_dAspect = aspect;
    m_bCreating = creating;
    return true;
}

void CPgRegularPolygon::WriteDragState(CArchive& ar, bool bUndo)
{
    WriteShape(ar);
    CPgVertexShape::WriteDragState(ar, bUndo);
}

void CPgRegularPolygon::ReadDragState(CArchive& ar, bool bUndo)
{
    // The shape goes first: it brings the centre that UpdateBounds measures from, and a bad record
    // stops here before any corner changes.
    if (!ReadShape(ar, false))
        return;
    CPgVertexShape::ReadDragState(ar, bUndo);
    // The vertices come back where they were. Placed again from the radius, which
    // is the rounded distance to a rounded vertex, they could land a unit away.
    UpdateBounds();
    UpdatePivot();
}

void CPgRegularPolygon::WriteTurnState(CArchive& ar)
{
    // The radius is not recorded for a turn; AfterJournalRead has UpdateBounds measure it from the
    // restored centre and corner 0.
    WritePointXY(ar, m_ptCentre);
    ar.WriteDouble(m_dAspect);
    CPgVertexShape::WriteTurnState(ar);
}

void CPgRegularPolygon::ReadTurnState(CArchive& ar)
{
    const CPoint centre = ReadPointXY(ar);
    const double aspect = ar.ReadDouble();
    if (!ar.Failed()) {
        m_ptCentre = centre;
        m_dAspect = aspect;
    }
    CPgVertexShape::ReadTurnState(ar);
}
