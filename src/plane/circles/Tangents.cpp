/*
 * Computes the straight lines that touch circles: the tangent from a point to a circle, and the
 * outer or inner tangent common to two circles. Touching derives the points of tangency from the
 * parents' current centres and radii, and Recompute moves the owned end points there. Drawing and
 * hit testing ask Touching again, so a line whose tangent does not exist is neither drawn nor hit,
 * yet stays in place and returns once the parents allow it. Records hold the side, the parents'
 * identifiers and the owned end points, and reading must follow the order of writing.
 */
#include "plane/circles/CircleLines.h"

#include "core/Geometry.h"
#include "plane/circles/Circles.h"
#include "plane/base/PlaneUtil.h"
#include "plane/points/Points.h"
#include "platform/Archive.h"

namespace {

// An owned invisible point of level 2 at p.
CPgFreePoint* NewTouchPoint(CPgObject* owner, CPoint p)
{
    auto* t = new CPgFreePoint(true, p.x, p.y);
    t->SetOwner(owner);
    t->SetRadii(0, 0);
    t->SetLevel(2);
    return t;
}

} // namespace

// ==== CPgPointTangent =====================================================================

CPgPointTangent::CPgPointTangent()
{
    m_nLevel = 2;
    DeclareParents({FAMILY_POINT, FAMILY_CIRCLE});
}

// Any side other than 1 is stored as 0. The first end is the parent point itself, not owned; the
// second is an owned touch point. Parents are set before Touching is called, as it works from
// them.
CPgPointTangent::CPgPointTangent(bool bAssignId, CPgPoint* point, CPgCircle* circle, int side)
    : CPgLine(bAssignId, point ? point->GetPos().x : 0, point ? point->GetPos().y : 0), m_nSide(side == 1 ? 1 : 0)
{
    m_nLevel = 2;
    DeclareParents({FAMILY_POINT, FAMILY_CIRCLE});
    SetParent(SLOT_POINT, point);
    SetParent(SLOT_CIRCLE, circle);
    SetEnd1(point, false);
    const CPoint p = point ? point->GetPos() : CPoint();
    SetEnd2(NewTouchPoint(this, Touching().value_or(p)), true);
    Recompute();
}

std::optional<CPoint> CPgPointTangent::Touching(const CPgPoint* point, const CPgCircle* circle, int side)
{
    CPoint c;
    int r = 0;
    if (!point || !CircleOf(circle, c, r))
        return std::nullopt;
    const CPoint p = point->GetPos();
    // Inside the circle, or a circle of no size on the point: no tangent, and no
    // arc-cosine to take.
    const double d = Distance(c, p);
    // Written as !(d > 0) so that a NaN distance is refused along with zero. A point exactly on
    // the circle passes. With radius 50, a distance of 30 gives no tangent, while 130 gives one of
    // length 120.
    if (!(d > 0) || d < r)
        return std::nullopt;
    return TangentPointOnCircle(c, r, p, side == 1);
}

void CPgPointTangent::Recompute()
{
    // With the point inside the circle there is no tangent: the point of tangency is
    // the point itself. Left where it was, it depended on where a drag had passed.
    if (Owns(m_pEnd2))
        if (const CPgPoint* p = GetPoint())
            m_pEnd2->SetPos(Touching().value_or(p->GetPos()));
    // The base class runs last, so that it works from the end point's new position.
    CPgLine::Recompute();
}

void CPgPointTangent::Draw(CDC* pDC)
{
    if (Touching())
        CPgLine::Draw(pDC);
}

int CPgPointTangent::HitTest(int x, int y)
{
    // Without a tangent both ends coincide, so the line test is skipped and a click there does not
    // select the hidden line.
    if (!Touching() || LineHitTest(x, y) == HIT_NONE) {
        m_nHitCode = HIT_NONE;
        return HIT_NONE;
    }
    m_nHitCode = HIT_INSIDE;
    return HIT_INSIDE;
}

void CPgPointTangent::WriteFields(CArchive& ar, Medium m)
{
    ar.WriteInt32(m_nSide);
    WriteParentId(ar, SLOT_POINT);
    WriteParentId(ar, SLOT_CIRCLE);
    WritePart(ar, m_pEnd2, m);
}

void CPgPointTangent::ReadFields(CArchive& ar, Medium m)
{
    // The old touch point is dropped first, since the record brings its own and a new point takes
    // its place below.
    DropPoint(m_pEnd2);
    const int side = ar.ReadInt32();
    ReadParentId(ar, SLOT_POINT);
    ReadParentId(ar, SLOT_CIRCLE);
    if (ar.Failed())
        return;
    // The side is checked before it is stored, so a bad value marks the archive as failed and
    // leaves m_nSide unchanged.
    if (side != 0 && side != 1) {
        ar.SetError();
        return;
    }
    m_nSide = side;
    ResolveParents(ar, m);
    if (ar.Failed())
        return;
    SetEnd1(GetPoint(), false);
    auto* t = new CPgFreePoint();
    // The new point is attached before its record is read, so it already has an owner if that read
    // fails.
    SetEnd2(t, true);
    ReadPart(ar, t, m);
}

// ==== CPgCommonTangent =====================================================================

CPgCommonTangent::CPgCommonTangent()
{
    m_nLevel = 2;
    DeclareParents({FAMILY_CIRCLE, FAMILY_CIRCLE});
}

// Both ends are owned touch points, unlike the point tangent with its one borrowed end. If no
// tangent exists they start at the default point, and Recompute then rests them on a circle's
// centre when both circles can be read.
CPgCommonTangent::CPgCommonTangent(bool bAssignId, CPgCircle* circle1, CPgCircle* circle2, bool inner, int side)
    : CPgLine(bAssignId, 0, 0), m_nSide(side == 1 ? 1 : 0), m_bInner(inner ? 1 : 0)
{
    m_nLevel = 2;
    DeclareParents({FAMILY_CIRCLE, FAMILY_CIRCLE});
    SetParent(0, circle1);
    SetParent(1, circle2);
    const auto t = Touching();
    SetEnd1(NewTouchPoint(this, t ? (*t)[0] : CPoint()), true);
    SetEnd2(NewTouchPoint(this, t ? (*t)[1] : CPoint()), true);
    Recompute();
}

// Gives the touching point on each circle, in the order the circles are passed; none if either
// circle is missing or has no centre.
std::optional<std::array<CPoint, 2>> CPgCommonTangent::Touching(const CPgCircle* circle1, const CPgCircle* circle2,
                                                                bool inner, int side)
{
    CPoint c1, c2;
    int r1 = 0, r2 = 0;
    if (!CircleOf(circle1, c1, r1) || !CircleOf(circle2, c2, r2))
        return std::nullopt;
    return CommonTangentPoints(c1, r1, c2, r2, inner, side == 1);
}

void CPgCommonTangent::Recompute()
{
    // Both ends must be owned before either is moved, so the pair is placed together or not at
    // all.
    if (Owns(m_pEnd1) && Owns(m_pEnd2)) {
        if (const auto t = Touching()) {
            m_pEnd1->SetPos((*t)[0]);
            m_pEnd2->SetPos((*t)[1]);
        } else {
            // No such tangent (one circle within the other, or overlapping ones for
            // the inner tangents): both ends rest on the larger circle's centre, as
            // where it was left would depend on where a drag had passed.
            CPoint c1, c2;
            int r1 = 0, r2 = 0;
            if (CircleOf(GetCircle(0), c1, r1) && CircleOf(GetCircle(1), c2, r2)) {
                // Equal radii choose the first circle, so the result is always determined: radii
                // 30 and 50 rest the ends on the second centre, 40 and 40 on the first.
                const CPoint c = r1 >= r2 ? c1 : c2;
                m_pEnd1->SetPos(c);
                m_pEnd2->SetPos(c);
            }
        }
    }
    CPgLine::Recompute();
}

void CPgCommonTangent::Draw(CDC* pDC)
{
    if (Touching())
        CPgLine::Draw(pDC);
}

int CPgCommonTangent::HitTest(int x, int y)
{
    m_nHitCode = Touching() && NearSegment(x, y) ? HIT_INSIDE : HIT_NONE;
    return m_nHitCode;
}

void CPgCommonTangent::WriteFields(CArchive& ar, Medium m)
{
    ar.WriteInt32(m_nSide);
    ar.WriteInt32(m_bInner);
    WriteParentId(ar, 0);
    WriteParentId(ar, 1);
    WritePart(ar, m_pEnd1, m);
    WritePart(ar, m_pEnd2, m);
}

void CPgCommonTangent::ReadFields(CArchive& ar, Medium m)
{
    DropPoint(m_pEnd1);
    DropPoint(m_pEnd2);
    const int side = ar.ReadInt32();
    const int inner = ar.ReadInt32();
    ReadParentId(ar, 0);
    ReadParentId(ar, 1);
    if (ar.Failed())
        return;
    // Both values must be 0 or 1 before either is stored, so a bad record does not change just one
    // of them.
    if ((side != 0 && side != 1) || (inner != 0 && inner != 1)) {
        ar.SetError();
        return;
    }
    m_nSide = side;
    m_bInner = inner;
    ResolveParents(ar, m);
    if (ar.Failed())
        return;
    // One circle twice has no common tangent to follow.
    if (GetCircle(0) && GetCircle(0) == GetCircle(1)) {
        // The test above also needs the first circle to be present; otherwise two unresolved
        // parents, both null, would count as the same circle.
        ar.SetError();
        return;
    }
    // The first end is read before the second, matching WriteFields; swapping them would exchange
    // the two points.
    for (const bool first : {true, false}) {
        auto* t = new CPgFreePoint();
        first ? SetEnd1(t, true) : SetEnd2(t, true);
        ReadPart(ar, t, m);
    }
}
