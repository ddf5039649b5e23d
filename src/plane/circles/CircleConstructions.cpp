// The circles built on other objects: about a triangle or three points, touching a
// circle, about a regular polygon.
#include "plane/circles/Circles.h"

#include "core/Geometry.h"
#include "plane/base/PgFigure.h"
#include "plane/base/PlaneUtil.h"
#include "plane/points/Points.h"
#include "plane/polygons/Shapes.h"
#include "plane/polygons/Triangles.h"
#include "platform/Archive.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A stored mode, kind or flag is 0 or 1; anything else is damage.
int ReadFlag(CArchive& ar)
{
    // Damage such as 7 marks the archive as failed and yields 0, so a caller can read several
    // fields and test Failed once afterwards.
    const int v = ar.ReadInt32();
    if (!ar.Failed() && v != 0 && v != 1)
        ar.SetError();
    return v == 1 ? 1 : 0;
}

} // namespace

// ==== CPgTriangleCircle ==============================================================

CPgTriangleCircle::CPgTriangleCircle()
{
    // Builds the empty object that ReadFields fills. Slots are declared before SetMode, which
    // switches them on or off.
    m_nLevel = 2;
    DeclareParents({FAMILY_TRIANGLE, FAMILY_POINT, FAMILY_POINT, FAMILY_POINT});
    SetMode(0);
}

// Kind 0 is the circle through the corners and kind 1 the one inside the triangle; any value other
// than 0 becomes 1.
CPgTriangleCircle::CPgTriangleCircle(bool bAssignId, CPgPolygon* triangle, int kind, int x, int y)
    : CPgCircle(bAssignId, x, y), m_nKind(kind ? 1 : 0)
{
    DeclareParents({FAMILY_TRIANGLE, FAMILY_POINT, FAMILY_POINT, FAMILY_POINT});
    SetMode(0);
    SetParent(SLOT_TRIANGLE, triangle);
    // The centre has to exist before Recompute, because SetBoundRect moves an owned centre to the
    // middle of the box. The click position is just its starting place.
    AdoptCentre(new CPgFreePoint(bAssignId, x, y), 2);
    m_nLevel = 2;
    Recompute();
}

// Same as the triangle form, but in mode 1 the three points are the parents and the triangle slot
// stays empty.
CPgTriangleCircle::CPgTriangleCircle(bool bAssignId, CPgPoint* p0, CPgPoint* p1, CPgPoint* p2, int kind, int x, int y)
    : CPgCircle(bAssignId, x, y), m_nKind(kind ? 1 : 0)
{
    DeclareParents({FAMILY_TRIANGLE, FAMILY_POINT, FAMILY_POINT, FAMILY_POINT});
    SetMode(1);
    SetParent(SLOT_P0, p0);
    SetParent(SLOT_P1, p1);
    SetParent(SLOT_P2, p2);
    AdoptCentre(new CPgFreePoint(bAssignId, x, y), 2);
    m_nLevel = 2;
    Recompute();
}

// All four slots are declared at once, and the mode decides which are active: the triangle in mode
// 0, the three points in mode 1, never both sets.
void CPgTriangleCircle::SetMode(int mode)
{
    m_nMode = mode;
    SetParentActive(SLOT_TRIANGLE, mode == 0);
    for (int i : {SLOT_P0, SLOT_P1, SLOT_P2})
        SetParentActive(i, mode == 1);
}

// Has three outcomes. With a parent missing, it returns nullopt and leaves middle unset; with all
// three points on a line, it returns nullopt but middle is set; otherwise it returns the box.
// Recompute relies on that difference.
std::optional<CRect> CPgTriangleCircle::ComputeBox(std::optional<CPoint>* middle) const
{
    std::array<CPoint, 3> p;
    if (m_nMode == 0) {
        const auto* triangle = ParentAs<CPgPolygon>(SLOT_TRIANGLE);
        if (!triangle)
            return std::nullopt;
        p = std::array<CPoint, 3>{triangle->VertexPos(0), triangle->VertexPos(1), triangle->VertexPos(2)};
    } else {
        for (int i = 0; i < 3; ++i) {
            // Relies on SLOT_P0, SLOT_P1 and SLOT_P2 being consecutive.
            const auto* point = ParentAs<CPgPoint>(SLOT_P0 + i);
            if (!point)
                return std::nullopt;
            p[std::size_t(i)] = point->GetPos();
        }
    }
    if (middle) {
        // Set before the circle is tried, so it is there when no circle exists. It is the middle
        // of the bounding box, not the average: (0, 0), (10, 0) and (40, 0) give (20, 0).
        const CRect box = PointsBoundRect(p);
        *middle = Midpoint(CPoint(box.left, box.top), CPoint(box.right, box.bottom));
    }
    // Three points on a line give no circle.
    return m_nKind == 0 ? CircumcircleRect(p[0], p[1], p[2]) : IncircleRect(p[0], p[1], p[2]);
}

bool CPgTriangleCircle::HasGeometry() const { return ComputeBox().has_value(); }

void CPgTriangleCircle::Recompute()
{
    // No circle from three points on a line: a circle of no size amid them. Kept as
    // the last circle was instead, it depended on where a drag had passed.
    std::optional<CPoint> middle;
    if (const auto box = ComputeBox(&middle))
        SetBoundRect(box->left, box->top, box->right, box->bottom);
    else if (middle)
        SetBoundRect(middle->x, middle->y, middle->x, middle->y);
    else
        UpdateBounds();
    // After the three cases above, since the pivot is taken from the centre they may have moved.
    UpdatePivot();
}

int CPgTriangleCircle::HitTest(int x, int y) { return FollowerHitTest(x, y); }

void CPgTriangleCircle::WriteFields(CArchive& ar, Medium m)
{
    // The mode comes first because it tells the reader whether one parent id or three follow the
    // radius.
    ar.WriteInt32(m_nMode);
    ar.WriteInt32(m_nKind);
    WriteRadius(ar);
    if (m_nMode == 1) {
        for (int i : {SLOT_P0, SLOT_P1, SLOT_P2})
            WriteParentId(ar, i);
    } else {
        WriteParentId(ar, SLOT_TRIANGLE);
    }
    WriteCentre(ar, m);
}

void CPgTriangleCircle::ReadFields(CArchive& ar, Medium m)
{
    // The mode must be set before any id is read, as it selects the slots to fill below.
    SetMode(ReadFlag(ar));
    m_nKind = ReadFlag(ar);
    ReadRadius(ar);
    if (ar.Failed())
        return;
    if (m_nMode == 1) {
        for (int i : {SLOT_P0, SLOT_P1, SLOT_P2})
            ReadParentId(ar, i);
    } else {
        ReadParentId(ar, SLOT_TRIANGLE);
    }
    ResolveParents(ar, m);
    // The circle becomes the owner of the new point, and its record is read after the parents are
    // resolved.
    ReadCentre(ar, new CPgFreePoint(), m);
}

// ==== CPgObjectCircle ==================================================================

CPgObjectCircle::CPgObjectCircle()
{
    m_nLevel = 1;
    DeclareParents({FAMILY_CIRCLE});
}

// Starts to the right of the parent, touching it, with a third of its radius outside or two thirds
// inside. For a parent of radius 300, outside gives radius 100 with the centre 400 away, and
// inside gives radius 200 with the centre 100 away.
CPgObjectCircle::CPgObjectCircle(bool bAssignId, CPgCircle* circle, bool bOutside, int x, int y)
    : CPgCircle(bAssignId, x, y), m_bOutside(bOutside ? 1 : 0)
{
    DeclareParents({FAMILY_CIRCLE});
    SetParent(0, circle);
    m_nLevel = 1;
    const CPoint c = circle ? circle->GetCentre() : CPoint(x, y);
    const int R = circle ? circle->GetRadius() : 0;
    const int third = RoundR(0.333 * R).value_or(0);
    const int offset = bOutside ? RoundR(1.333 * R).value_or(0) : third;
    SetRadius(bOutside ? third : std::int64_t(R) - third);
    const CPoint centre(ClampUnits(std::int64_t(c.x) + offset), c.y);
    // Measured from the clamped centre, so it agrees with the position in use even at the edge of
    // the drawing range.
    m_nDistance = RoundedDistance(c, centre).value_or(0);
    m_dAngle = 0;
    auto* point = new CPgPointOnCircle(bAssignId, c.x, c.y, m_nDistance, centre.x, centre.y);
    AdoptCentre(point, 1);
    point->SetPos(centre);
    point->SetCircleAngle(m_dAngle);
    m_ptLastCentre = GetCentre();
    // Must follow SetRadius, as the ratio is the new radius over the parent's: 100 / 300 in the
    // example above. Recompute scales by it later.
    m_dRatio = RatioTo(R);
    UpdateBounds();
    UpdatePivot();
}

double CPgObjectCircle::RatioTo(int parentRadius) const
{
    // A parent without a radius (a circle clicked without a drag) scales nothing.
    return parentRadius > 0 ? double(m_nRadius) / parentRadius : 1.0;
}

// The circle also counts as depending on its own centre, which the base test doesn't cover.
bool CPgObjectCircle::DependsOn(int id) const
{
    return (m_pCentre && m_pCentre->GetId() == id) || CPgCircle::DependsOn(id);
}

// Puts the centre at m_nDistance from c in direction m_dAngle, so both must be up to date before
// the call. The cast holds because the constructor and ReadFields both create a CPgPointOnCircle
// here. If the position can't be computed, the point stays but its guiding circle is still
// updated.
void CPgObjectCircle::PlaceCentre(CPoint c)
{
    auto* point = static_cast<CPgPointOnCircle*>(m_pCentre);
    if (!point)
        return;
    if (const auto p = PointAtRadiansTrunc(c, m_nDistance, m_dAngle))
        point->SetPos(*p);
    point->SetExplicitCircle(c.x, c.y, m_nDistance);
    // The point keeps this circle's direction, so its own recompute lands here too.
    point->SetCircleAngle(m_dAngle);
    point->UpdateBounds();
    m_ptLastCentre = point->GetPos();
}

// Differs from the base test: corners are tried before the ring, and a hit on the centre returns
// HIT_HANDLE, since dragging the centre round the parent is handled by HandleDrag.
int CPgObjectCircle::HitTest(int x, int y)
{
    if (RotationHitTest(x, y, false) == HIT_ROTATE)
        return HIT_ROTATE;
    const CPgCircle* parent = GetParentCircle();
    if (m_pCentre && parent && GetInvalidRect().Contains(x, y)) {
        const CPoint q(x, y);
        if (IsNearPoint(GetCentre(), q, m_pCentre->GetDisplayRadiusUnits(), 0)) {
            m_nHitCode = CIRCLE_HIT_CENTRE;
            return HIT_HANDLE;
        }
        const int corner = CornerAt(x, y);
        if (corner != HIT_NONE) {
            // Outside, the two corners farthest from the parent resize; inside, the nearest.
            const auto corners = GetCornerPoints(GetBoundRect(), 4);
            // Must match kCornerCodes in CircleBase.cpp, because CornerAt returns codes from that
            // table in the same corner order.
            const int codes[4] = {HANDLE_FIRST + 0, HANDLE_FIRST + 2, HANDLE_FIRST + 5, HANDLE_FIRST + 7};
            std::array<int, 4> order{0, 1, 2, 3};
            std::array<int, 4> dist{};
            for (std::size_t i = 0; i < 4; ++i)
                dist[i] = RoundedDistance(corners[i], parent->GetCentre()).value_or(0);
            // Sorts corner indexes, not distances. The sort is stable, so corners at equal
            // distance keep their order and the choice of two is the same every time.
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                return m_bOutside ? dist[std::size_t(a)] > dist[std::size_t(b)] : dist[std::size_t(a)] < dist[std::size_t(b)];
            });
            if (codes[order[0]] == corner || codes[order[1]] == corner) {
                m_nHitCode = corner;
                return HIT_HANDLE;
            }
            // A corner on the wrong side is not a handle, but the click still selects the circle.
            m_nHitCode = HIT_INSIDE;
            return HIT_INSIDE;
        }
        if (IsNearCircle(GetCentre(), m_nRadius, q, DrawnWidthUnits(m_lineAttr), 0)) {
            m_nHitCode = HIT_INSIDE;
            return HIT_INSIDE;
        }
    }
    m_nHitCode = HIT_NONE;
    return HIT_NONE;
}

void CPgObjectCircle::HandleDrag(int x, int y)
{
    const CPgCircle* parent = GetParentCircle();
    if (CPoint(x, y) == m_ptDragLast || !parent || !m_pCentre)
        return;
    const CPoint c = parent->GetCentre();
    const int R = parent->GetRadius();
    // Used as it is when the centre is dragged: the starting side gives the same radius again and
    // just the direction changes.
    std::int64_t side = std::int64_t(m_rcDragStart.right) - m_rcDragStart.left;
    if (m_nHitCode == CIRCLE_HIT_CENTRE) {
        m_dAngle = DirectionRadians(c, CPoint(x, y));
    } else {
        const auto [dx, dy] = Delta(m_ptDragStart, x, y);
        const CRect sq = CornerDragSquare(m_nHitCode, dx, dy);
        side = std::int64_t(sq.right) - sq.left;
        // Inside, the circle cannot grow beyond its parent.
        if (!m_bOutside && side > 2 * std::int64_t(R))
            return;
    }
    SetRadius(side / 2);
    // The distance that keeps the circles touching: the sum of the radii outside, their difference
    // inside. With a parent of 300 and a radius of 80 that is 380 or 220. It must be set before
    // PlaceCentre, which uses it.
    m_nDistance = ClampUnits(m_bOutside ? std::int64_t(R) + m_nRadius : std::llabs(std::int64_t(R) - m_nRadius));
    PlaceCentre(c);
    // The dragged size becomes the new scale for later changes of the parent.
    m_dRatio = RatioTo(R);
    UpdateBounds();
    UpdatePivot();
    // Set just for an accepted step; one refused above leaves the last point as it was.
    m_ptDragLast = CPoint(x, y);
}

void CPgObjectCircle::MoveDrag(int, int x, int y)
{
    auto* point = static_cast<CPgPointOnCircle*>(m_pCentre);
    if (!point)
        return;
    StepTo(m_ptDragLast, x, y, [&](int dx, int dy) {
        CPoint c;
        int r = 0;
        // The circle that guides the centre moves by the same step as the centre, so the point
        // keeps its place on it. m_ptLastCentre is shifted along with them.
        if (point->GetCircleGeometry(c, r)) {
            Nudge(c, dx, dy);
            point->SetExplicitCircle(c.x, c.y, r);
        }
        point->MoveBy(dx, dy);
        Nudge(m_ptLastCentre, dx, dy);
        SetPosition(ClampUnits(std::int64_t(m_nX) + dx), ClampUnits(std::int64_t(m_nY) + dy));
    });
}

void CPgObjectCircle::EndHandleDrag(int x, int y)
{
    HandleDrag(x, y);
    m_ptLastCentre = GetCentre();
    UpdateBounds();
    UpdatePivot();
}

void CPgObjectCircle::Recompute()
{
    const CPgCircle* parent = GetParentCircle();
    auto* point = static_cast<CPgPointOnCircle*>(m_pCentre);
    if (parent && point) {
        const CPoint c = parent->GetCentre();
        const int R = parent->GetRadius();
        // The direction is the centre's own: this circle's after a change of the
        // parent, where the user put it after a drag of the centre along its circle.
        // Taken from the centre's rounded position instead, or chosen by whether the
        // centre stands where it stood, it came back elsewhere after a move and undo.
        m_dAngle = point->GetCircleAngle();
        // Keep touching the parent, to scale (an unchanged parent keeps the radius, a
        // parent of no size leaves none: kept as it was, the radius depended on the
        // sizes the parent had passed through).
        if (const auto r = RoundR(R * m_dRatio))
            SetRadius(*r);
        // Needs the radius set just above. With a ratio of 1/3, an outside circle whose parent
        // grows from 300 to 600 gets radius 200 and distance 800. The ratio itself isn't changed
        // here, so a parent that shrinks to 10 and returns to 300 brings back radius 100.
        m_nDistance = ClampUnits(m_bOutside ? std::int64_t(R) + m_nRadius : std::llabs(std::int64_t(R) - m_nRadius));
        PlaceCentre(c);
    }
    // Also runs without a parent, when the circle keeps its radius and centre.
    UpdateBounds();
    UpdatePivot();
}

void CPgObjectCircle::WriteFields(CArchive& ar, Medium m)
{
    // ReadFields takes these in the same order. The drag record in WriteDragExtra has its own,
    // with the ratio last.
    ar.WriteInt32(m_bOutside);
    ar.WriteInt32(m_nDistance);
    ar.WriteDouble(m_dAngle);
    ar.WriteDouble(m_dRatio);
    WritePointXY(ar, m_ptLastCentre);
    WriteParentId(ar, 0);
    WriteRadius(ar);
    WriteCentre(ar, m);
}

void CPgObjectCircle::ReadFields(CArchive& ar, Medium m)
{
    m_bOutside = ReadFlag(ar);
    m_nDistance = ar.ReadInt32();
    m_dAngle = ar.ReadDouble();
    m_dRatio = ar.ReadDouble();
    m_ptLastCentre = ReadPointXY(ar);
    ReadParentId(ar, 0);
    ReadRadius(ar);
    if (ar.Failed())
        return;
    // The finite tests are needed as well as the range test, since a NaN ratio is not less than 0
    // and would pass.
    if (m_nDistance < 0 || m_nDistance > UNIT_LIMIT || !std::isfinite(m_dAngle) || !std::isfinite(m_dRatio) ||
        m_dRatio < 0) {
        ar.SetError();
        return;
    }
    ResolveParents(ar, m);
    auto* point = new CPgPointOnCircle();
    // The circle owns the point from here on, so the check below may still use the pointer, and on
    // failure nothing has to be deleted.
    ReadCentre(ar, point, m);
    // The centre keeps to its own circle about the parent's centre.
    if (!ar.Failed() && !point->IsExplicitCircle())
        ar.SetError();
}

void CPgObjectCircle::WriteDragExtra(CArchive& ar) const
{
    // Written between the radius and the centre by WriteDragState.
    ar.WriteInt32(m_nDistance);
    ar.WriteDouble(m_dAngle);
    WritePointXY(ar, m_ptLastCentre);
    ar.WriteDouble(m_dRatio);
}

void CPgObjectCircle::ReadDragExtra(CArchive& ar)
{
    // Read into locals first, so a failed read leaves all four fields as they were.
    const int distance = ar.ReadInt32();
    const double angle = ar.ReadDouble();
    const CPoint last = ReadPointXY(ar);
    const double ratio = ar.ReadDouble();
    if (ar.Failed())
        return;
    // Unlike ReadFields, a bad value doesn't fail the archive: the distance is clamped, and an
    // angle or ratio that isn't usable leaves the current one in place.
    m_nDistance = ClampUnits(distance);
    if (std::isfinite(angle))
        m_dAngle = angle;
    m_ptLastCentre = last;
    if (std::isfinite(ratio) && ratio >= 0)
        m_dRatio = ratio;
}

// ==== CPgPolygonCircle ==================================================================

CPgPolygonCircle::CPgPolygonCircle()
{
    m_nLevel = 2;
    DeclareParents({FAMILY_REGULAR_POLYGON});
}

// Kind 0 takes the polygon's own radius and kind 1 touches its sides. The parent and the centre
// are both set before Recompute, which needs them.
CPgPolygonCircle::CPgPolygonCircle(bool bAssignId, CPgRegularPolygon* polygon, int kind, int x, int y)
    : CPgCircle(bAssignId, x, y), m_nKind(kind ? 1 : 0)
{
    DeclareParents({FAMILY_REGULAR_POLYGON});
    SetParent(0, polygon);
    AdoptCentre(new CPgFreePoint(bAssignId, x, y), 2);
    m_nLevel = 2;
    Recompute();
}

CPgRegularPolygon* CPgPolygonCircle::GetPolygon() const { return ParentAs<CPgRegularPolygon>(0); }

void CPgPolygonCircle::Recompute()
{
    const CPgRegularPolygon* polygon = GetPolygon();
    if (polygon && m_pCentre) {
        const CPoint c = polygon->GetCentre();
        m_pCentre->SetPos(c);
        if (m_nKind == 0) {
            SetRadius(polygon->GetRadius());
        } else {
            // The radius is the distance from the centre to the first side, which serves for the
            // others because the polygon is regular. For a square with the side (100, 100) to
            // (-100, 100) about (0, 0), the foot is (0, 100) and the radius 100. If any step gives
            // no result, the previous radius stays.
            std::vector<CPoint> pts;
            std::vector<int> ids;
            if (polygon->GetVertices(pts, ids) && pts.size() >= 2)
                if (const auto foot = FootOfPerpendicular(c, pts[0], pts[1]))
                    if (const auto r = RoundedDistance(c, *foot))
                        SetRadius(*r);
        }
    }
    // Outside the test, so box and pivot are refreshed from the kept centre and radius when there
    // is no polygon.
    UpdateBounds();
    UpdatePivot();
}

int CPgPolygonCircle::HitTest(int x, int y) { return FollowerHitTest(x, y); }

void CPgPolygonCircle::WriteFields(CArchive& ar, Medium m)
{
    // Kind, parent id, radius, centre: ReadFields depends on this order.
    ar.WriteInt32(m_nKind);
    WriteParentId(ar, 0);
    WriteRadius(ar);
    WriteCentre(ar, m);
}

void CPgPolygonCircle::ReadFields(CArchive& ar, Medium m)
{
    m_nKind = ReadFlag(ar);
    ReadParentId(ar, 0);
    ReadRadius(ar);
    // Stops before a centre is created when the kind, the id or the radius could not be read.
    if (ar.Failed())
        return;
    ResolveParents(ar, m);
    ReadCentre(ar, new CPgFreePoint(), m);
}
