/*
 * Builds, drags, turns, hit-tests and stores the diameter, radius and chord of a circle. The
 * shared base places each owned end by an angle round the circle, so an end can be recomputed from
 * that angle when the circle changes. It also remembers where the ends last stood; Recompute
 * compares these positions with the present ones to tell an end dragged as a point of its own from
 * one that should follow the circle. Changes to the ends therefore finish with Remember, which
 * accepts the new positions, and Finish, which renews the bounds and the pivot. During a handle
 * drag Remember waits until the drop.
 */
#include "plane/circles/CircleLines.h"

#include "core/Geometry.h"
#include "core/UndoJournal.h"
#include "plane/circles/Circles.h"
#include "plane/base/PgFigure.h"
#include "plane/base/PlaneUtil.h"
#include "plane/points/Points.h"
#include "platform/Archive.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

} // namespace

// ==== CPgCircleLine ======================================================================

CPgCircleLine::CPgCircleLine()
{
    m_nLevel = 1;
    DeclareParents({FAMILY_CIRCLE});
}

// Sets the circle but no ends; each derived constructor supplies those and then calls Remember and
// Finish.
CPgCircleLine::CPgCircleLine(bool bAssignId, CPgCircle* circle) : CPgLine(bAssignId, 0, 0)
{
    m_nLevel = 1;
    DeclareParents({FAMILY_CIRCLE});
    SetParent(0, circle);
}

bool CPgCircleLine::CircleGeometry(CPoint& c, int& r) const { return CircleOf(GetCircle(), c, r); }

int CPgCircleLine::End2Direction() const
{
    CPoint c;
    int r = 0;
    if (!m_pEnd2 || !CircleGeometry(c, r))
        return 0;
    return DirectionAngle(c, m_pEnd2->GetPos());
}

// The kept code says inside while the returned value says handle, so a press anywhere on the line
// starts a handle drag.
int CPgCircleLine::HitWhole(bool hit)
{
    m_nHitCode = hit ? HIT_INSIDE : HIT_NONE;
    return hit ? HIT_HANDLE : HIT_NONE;
}

// The point finds its own place on the circle, so (x, y) need only lie in the wanted direction.
// Without a circle it stays at (x, y).
CPgPointOnCircle* CPgCircleLine::NewEnd(int x, int y)
{
    auto* p = new CPgPointOnCircle(true, GetCircle(), x, y);
    p->SetOwner(this);
    p->SetRadii(0, 0);
    p->SetLevel(1);
    return p;
}

// An end the line does not own gives null. That keeps PlaceEnd from moving the radius's end 1,
// which is the circle's own centre point.
CPgPointOnCircle* CPgCircleLine::OnCircle(CPgPoint* p) const
{
    return Owns(p) && p->GetTypeCode() == TC_POINT_ON_CIRCLE ? static_cast<CPgPointOnCircle*>(p) : nullptr;
}

// Angle and position change together or not at all: a foreign end, an angle that is not finite, a
// missing circle or a position that cannot be computed leaves the end untouched. Callers must run
// Finish afterwards.
void CPgCircleLine::PlaceEnd(CPgPoint* end, double theta)
{
    CPgPointOnCircle* p = OnCircle(end);
    CPoint c;
    int r = 0;
    if (!p || !std::isfinite(theta) || !CircleGeometry(c, r))
        return;
    const auto pos = PointAtRadiansTrunc(c, r, theta);
    if (!pos)
        return;
    // The angle is kept as given: recomputing puts the end exactly here again.
    p->SetCircleAngle(theta);
    p->SetPos(*pos);
}

void CPgCircleLine::Remember()
{
    m_ptLast1 = m_pEnd1 ? m_pEnd1->GetPos() : CPoint();
    m_ptLast2 = m_pEnd2 ? m_pEnd2->GetPos() : CPoint();
}

void CPgCircleLine::Finish()
{
    UpdateBoundsFromEnds();
    UpdatePivot();
}

// The press point counts as the last point handled, so DragEnds ignores a first move that has not
// left it.
void CPgCircleLine::BeginHandleDrag(int x, int y) { m_ptDragStart = m_ptDragLast = CPoint(x, y); }

void CPgCircleLine::EndHandleDrag(int, int)
{
    // Without this the next Recompute would take the dragged ends for points moved on their own.
    Remember();
    Finish();
}

// When the ends are shifted, the remembered positions must go by the same amount, or Recompute
// would see them as dragged.
void CPgCircleLine::ShiftRemembered(int dx, int dy)
{
    Nudge(m_ptLast1, dx, dy);
    Nudge(m_ptLast2, dx, dy);
}

// Both remembered points are written for every kind of line, but end 1's part only where the line
// owns it. ReadDragState must keep the same order.
void CPgCircleLine::WriteDragState(CArchive& ar, bool bUndo)
{
    WritePointXY(ar, m_ptLast1);
    WritePointXY(ar, m_ptLast2);
    if (OwnsEnd1())
        WritePartDrag(m_pEnd1, bUndo);
    WritePartDrag(m_pEnd2, bUndo);
}

void CPgCircleLine::ReadDragState(CArchive& ar, bool bUndo)
{
    m_ptLast1 = ReadPointXY(ar);
    m_ptLast2 = ReadPointXY(ar);
    if (OwnsEnd1())
        ReadPartDrag(m_pEnd1, bUndo);
    ReadPartDrag(m_pEnd2, bUndo);
}

CPgPointOnCircle* CPgCircleLine::ReadEnd(CArchive& ar, Medium m)
{
    auto* p = new CPgPointOnCircle();
    ReadPart(ar, p, m);
    return p;
}

// A turn (the rotation page) restores the ends' positions through the line's own
// journal part; their angles and the remembered positions ride after it, so a later
// recompute puts the ends exactly where they were.
void CPgCircleLine::WriteTurnExtra(CArchive& ar, int, bool)
{
    // An end that is not owned is written as angle 0.0, so the record has two angles for every
    // kind of line; reading skips that slot.
    const CPgPointOnCircle* ends[2] = {OwnsEnd1() ? OnCircle(m_pEnd1) : nullptr, OnCircle(m_pEnd2)};
    WritePointXY(ar, m_ptLast1);
    WritePointXY(ar, m_ptLast2);
    for (const CPgPointOnCircle* e : ends)
        ar.WriteDouble(e ? e->GetKeptAngle() : 0.0);
}

void CPgCircleLine::ReadTurnExtra(CArchive& ar, int, bool)
{
    CPgPointOnCircle* ends[2] = {OwnsEnd1() ? OnCircle(m_pEnd1) : nullptr, OnCircle(m_pEnd2)};
    // Everything is read into locals first, so a failed archive leaves the remembered points and
    // angles as they were.
    const CPoint last1 = ReadPointXY(ar);
    const CPoint last2 = ReadPointXY(ar);
    double angles[2];
    for (double& a : angles)
        a = ar.ReadDouble();
    if (ar.Failed())
        return;
    m_ptLast1 = last1;
    m_ptLast2 = last2;
    for (int i = 0; i < 2; ++i)
        if (ends[i] && std::isfinite(angles[i]))
            ends[i]->SetKeptAngle(angles[i]);
}

// ==== CPgDiameter ======================================================================

CPgDiameter::CPgDiameter() = default;

CPgDiameter::CPgDiameter(bool bAssignId, CPgCircle* circle, int x, int y) : CPgCircleLine(bAssignId, circle)
{
    CPoint c;
    int r = 0;
    CircleGeometry(c, r);
    SetEnd1(NewEnd(x, y), true);
    // End 2 starts from the click mirrored through the centre: with the centre at x 100 and a
    // click at x 130 it is aimed at 70. The sum is done in 64 bits because doubling a large
    // coordinate could overflow an int.
    SetEnd2(NewEnd(ClampUnits(2 * std::int64_t(c.x) - x), ClampUnits(2 * std::int64_t(c.y) - y)), true);
    Remember();
    Finish();
}

// The diameter is hit anywhere it is drawn, the radius only inside its repaint area.
int CPgDiameter::HitTest(int x, int y) { return HitWhole(NearSegment(x, y)); }

void CPgDiameter::HandleDrag(int x, int y)
{
    // End 1 follows the mouse and end 2 is put half a turn on, which keeps the line through the
    // centre.
    DragEnds(x, y, [this](CPoint, int, CPoint, double theta) {
        PlaceEnd(m_pEnd1, theta);
        PlaceEnd(m_pEnd2, theta + kPi);
    });
}

void CPgDiameter::Recompute()
{
    CPgPointOnCircle* e1 = OnCircle(m_pEnd1);
    CPgPointOnCircle* e2 = OnCircle(m_pEnd2);
    if (e1 && e2) {
        const bool moved1 = e1->GetPos() != m_ptLast1;
        const bool moved2 = e2->GetPos() != m_ptLast2;
        if (!moved1 && !moved2) {
            e1->Recompute();
            e2->Recompute();
        } else if (moved1 && !moved2) {
            PlaceEnd(e2, e1->GetCircleAngle() + kPi); // end 1 was dragged on its own
        } else {
            // Also reached when both ends have moved: end 2 then decides and end 1 is put opposite
            // it.
            PlaceEnd(e1, e2->GetCircleAngle() + kPi);
        }
    }
    Remember();
    Finish();
}

// Angles are in hundredths of a degree and describe end 2. As the starting angle is folded into
// half a turn, an end 2 at 27000 reports 9000; turning to 9000 swaps the ends but leaves the line
// where it was.
int CPgDiameter::RotateTo(int angle)
{
    const double theta = AngleToRadians(NormalizeAngle(angle));
    PlaceEnd(m_pEnd2, theta);
    PlaceEnd(m_pEnd1, theta + kPi);
    Remember();
    Finish();
    return 0;
}

// A diameter's direction is the same half a turn on.
int CPgDiameter::InitialRotationAngle() const { return End2Direction() % 18000; }

void CPgCircleLine::WriteFields(CArchive& ar, Medium m)
{
    WriteParentId(ar, 0);
    WritePointXY(ar, m_ptLast1);
    WritePointXY(ar, m_ptLast2);
    WritePart(ar, m_pEnd1, m);
    WritePart(ar, m_pEnd2, m);
}

// The old ends are dropped before new ones are read. The read order must match WriteFields, and a
// failure before the ends leaves the line without new ones.
void CPgCircleLine::ReadFields(CArchive& ar, Medium m)
{
    DropPoint(m_pEnd1);
    DropPoint(m_pEnd2);
    ReadParentId(ar, 0);
    m_ptLast1 = ReadPointXY(ar);
    m_ptLast2 = ReadPointXY(ar);
    ResolveParents(ar, m);
    if (ar.Failed())
        return;
    SetEnd1(ReadEnd(ar, m), true);
    SetEnd2(ReadEnd(ar, m), true);
}

// ==== CPgRadius =========================================================================

CPgRadius::CPgRadius() = default;

CPgRadius::CPgRadius(bool bAssignId, CPgCircle* circle, int x, int y) : CPgCircleLine(bAssignId, circle)
{
    // End 1 is borrowed from the circle, hence the false: the radius neither moves nor stores it.
    SetEnd1(circle ? circle->GetCenterPoint() : nullptr, false);
    SetEnd2(NewEnd(x, y), true);
    Remember();
    Finish();
}

int CPgRadius::HitTest(int x, int y) { return HitWhole(GetInvalidRect().Contains(x, y) && NearSegment(x, y)); }

void CPgRadius::HandleDrag(int x, int y)
{
    DragEnds(x, y, [this](CPoint, int, CPoint, double theta) { PlaceEnd(m_pEnd2, theta); });
}

// The centre point is reached through the circle and is not declared as a parent, so both ends are
// compared by identifier before the base class is asked.
bool CPgRadius::DependsOn(int id) const
{
    if ((m_pEnd1 && m_pEnd1->GetId() == id) || (m_pEnd2 && m_pEnd2->GetId() == id))
        return true;
    return CPgCircleLine::DependsOn(id);
}

void CPgRadius::Recompute()
{
    // The centre may be a new object after the circle was read again.
    if (const CPgCircle* circle = GetCircle())
        SetEnd1(circle->GetCenterPoint(), false);
    // An end 2 that was moved on its own is left alone this time; Remember then accepts its place,
    // and the next recompute follows the circle again.
    if (CPgPointOnCircle* e2 = OnCircle(m_pEnd2); e2 && e2->GetPos() == m_ptLast2)
        e2->Recompute();
    Remember();
    Finish();
}

int CPgRadius::RotateTo(int angle)
{
    PlaceEnd(m_pEnd2, AngleToRadians(NormalizeAngle(angle)));
    Remember();
    Finish();
    return 0;
}

int CPgRadius::InitialRotationAngle() const { return End2Direction(); }

// End 1 and its remembered position are left out, since the centre point is fetched from the
// circle on reading.
void CPgRadius::WriteFields(CArchive& ar, Medium m)
{
    WriteParentId(ar, 0);
    WritePointXY(ar, m_ptLast2);
    WritePart(ar, m_pEnd2, m);
}

void CPgRadius::ReadFields(CArchive& ar, Medium m)
{
    DropPoint(m_pEnd2);
    ReadParentId(ar, 0);
    m_ptLast2 = ReadPointXY(ar);
    ResolveParents(ar, m);
    if (ar.Failed())
        return;
    SetEnd1(GetCircle() ? GetCircle()->GetCenterPoint() : nullptr, false);
    // A radius cannot stand without a centre point, so the whole read is marked as failed before
    // end 2 is created.
    if (!m_pEnd1) {
        ar.SetError();
        return;
    }
    SetEnd2(ReadEnd(ar, m), true);
}

// ==== CPgChord ===========================================================================

CPgChord::CPgChord() = default;

CPgChord::CPgChord(bool bAssignId, CPgCircle* circle) : CPgCircleLine(bAssignId, circle)
{
    CPoint c;
    int r = 0;
    CircleGeometry(c, r);
    // Level below the centre, its ends at 45 degrees either side of straight down.
    const int h = RoundR(0.707 * r).value_or(0);
    const int below = ClampUnits(std::int64_t(c.y) + h);
    SetEnd1(NewEnd(ClampUnits(std::int64_t(c.x) + h), below), true);
    SetEnd2(NewEnd(ClampUnits(std::int64_t(c.x) - h), below), true);
    Remember();
    Finish();
}

// The code kept here selects what HandleDrag moves, so a hit test must come before a drag. Ends
// are tried before the middle and the middle before the body, so handles win where they overlap.
// The body itself is no handle.
int CPgChord::HitTest(int x, int y)
{
    m_nHitCode = HIT_NONE;
    if (!m_pEnd1 || !m_pEnd2 || !GetInvalidRect().Contains(x, y))
        return HIT_NONE;
    const CPoint q(x, y);
    const CPoint a = m_pEnd1->GetPos();
    const CPoint b = m_pEnd2->GetPos();
    const int w = DrawnWidthUnits(m_lineAttr);
    if (IsNearPoint(a, q, m_pEnd1->GetDisplayRadiusUnits(), 0)) {
        m_nHitCode = HIT_END1;
        return HIT_HANDLE;
    }
    if (IsNearPoint(b, q, m_pEnd2->GetDisplayRadiusUnits(), 0)) {
        m_nHitCode = HIT_END2;
        return HIT_HANDLE;
    }
    if (IsNearPoint(Midpoint(a, b), q, w, 0)) {
        m_nHitCode = HIT_MIDDLE;
        return HIT_HANDLE;
    }
    if (IsNearSegment(a, b, q, w, 0)) {
        m_nHitCode = HIT_INSIDE;
        return HIT_INSIDE;
    }
    return HIT_NONE;
}

void CPgChord::HandleDrag(int x, int y)
{
    DragEnds(x, y, [this](CPoint c, int r, CPoint m, double theta) {
        switch (m_nHitCode) {
        case HIT_END1: PlaceEnd(m_pEnd1, theta); break;
        case HIT_END2: PlaceEnd(m_pEnd2, theta); break;
        case HIT_MIDDLE: {
            // Across the circle: the chord stands square to the ray toward the mouse,
            // its middle at the mouse's distance; beyond the circle it stays.
            const double b = Distance(c, m);
            if (b <= r && r > 0) {
                // Half the angle the chord spans, seen from the centre. With r 1000 and the mouse
                // 500 away, beta is 60 degrees and the chord's middle lies 500 from the centre; at
                // the rim beta is 0 and the ends meet.
                const double beta = std::acos(std::min(1.0, b / r));
                PlaceEnd(m_pEnd1, theta - beta);
                PlaceEnd(m_pEnd2, theta + beta);
            }
            break;
        }
        default: break;
        }
    });
}

// The ends are independent, so neither is brought into line with the other. If just one has moved,
// both are left as they are for this pass.
void CPgChord::Recompute()
{
    CPgPointOnCircle* e1 = OnCircle(m_pEnd1);
    CPgPointOnCircle* e2 = OnCircle(m_pEnd2);
    // An end dragged as a point of its own stays where it was put; from then on
    // the chord follows its circle again.
    if (e1 && e2 && e1->GetPos() == m_ptLast1 && e2->GetPos() == m_ptLast2) {
        e1->Recompute();
        e2->Recompute();
    }
    Remember();
    Finish();
}
