// The arc through three points: from end A to end B, passing the through point.
#include "plane/circles/Circles.h"

#include "attributes/StyledStroke.h"
#include "core/Geometry.h"
#include "plane/base/PgFigure.h"
#include "plane/base/PlaneUtil.h"
#include "plane/points/Points.h"
#include "platform/Archive.h"
#include "platform/DC.h"
#include "platform/MemFile.h"
#include "platform/Units.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;

// The arc's points from start to stop in steps of `step` degrees, the stop included.
template <class Fn>
void WalkArc(const CPgArc::Geometry& g, double step, Fn fn)
{
    // The test is strictly less than, so the stop is passed once, by the last call, and it is
    // exact even when the step doesn't divide the sweep. From 10 to 12 in steps of 0.5 gives 10,
    // 10.5, 11, 11.5 and then 12.
    for (double a = g.start; a < g.stop; a += step)
        fn(a);
    fn(double(g.stop));
}

// Angles are in degrees. The sine is subtracted from y, so growing angles turn towards smaller y:
// with the centre at (0, 0) and radius 100, 90 degrees gives (0, -100). A coordinate that can't be
// rounded to an integer gives nullopt, and callers leave that point out.
std::optional<CPoint> ArcPoint(const CPgArc::Geometry& g, double degrees)
{
    const auto x = RoundR(g.centre.x + g.radius * std::cos(degrees * kDegree));
    const auto y = RoundR(g.centre.y - g.radius * std::sin(degrees * kDegree));
    if (!x || !y)
        return std::nullopt;
    return CPoint(ClampUnits(*x), ClampUnits(*y));
}

// The points of an arc for a polyline: a step that keeps each chord short.
std::vector<CPoint> ArcPolyline(const CPgArc::Geometry& g)
{
    // The quotient is the angle that covers 2 units along the circle, held between 0.25 and 5
    // degrees. Radius 100 gives about 1.15 degrees, radius 10 would give 11.5 and is cut to 5, and
    // radius 1000 would give 0.11 and is raised to 0.25. The max with 1 keeps a zero radius from
    // dividing by zero.
    const double step = std::clamp(360.0 / (2 * 3.14159265358979323846 * std::max(g.radius, 1) / 2), 0.25, 5.0);
    std::vector<CPoint> pts;
    WalkArc(g, step, [&](double a) {
        if (const auto p = ArcPoint(g, a))
            pts.push_back(*p);
    });
    return pts;
}

} // namespace

CPgArc::CPgArc()
{
    m_nLevel = 2;
    DeclareParents({FAMILY_POINT, FAMILY_POINT, FAMILY_POINT});
}

// clicked is the index of the point the arc must pass through, and the other two become its ends.
// A value other than 1 or 2 makes p0 the through point.
CPgArc::CPgArc(bool bAssignId, CPgPoint* p0, CPgPoint* p1, CPgPoint* p2, int clicked, int x, int y)
    : CPgObject(bAssignId, x, y)
{
    DeclareParents({FAMILY_POINT, FAMILY_POINT, FAMILY_POINT});
    CPgPoint* through = p0;
    CPgPoint* a = p1;
    CPgPoint* b = p2;
    if (clicked == 1) {
        through = p1;
        a = p0;
        b = p2;
    } else if (clicked == 2) {
        through = p2;
        a = p1;
        b = p0;
    }
    SetParent(SLOT_THROUGH, through);
    SetParent(SLOT_A, a);
    SetParent(SLOT_B, b);
    m_nLevel = 2;
    // Runs last because it reads the three positions back through the parent slots filled just
    // above.
    UpdateBounds();
}

CPgPoint* CPgArc::GetThrough() const { return ParentAs<CPgPoint>(SLOT_THROUGH); }
CPgPoint* CPgArc::GetEndA() const { return ParentAs<CPgPoint>(SLOT_A); }
CPgPoint* CPgArc::GetEndB() const { return ParentAs<CPgPoint>(SLOT_B); }

// Works in whatever unit the points are given in: GetGeometry passes document points and Draw
// passes device points. The result is nullopt when the points have no circumcircle.
std::optional<CPgArc::Geometry> CPgArc::ComputeGeometry(CPoint through, CPoint a, CPoint b)
{
    const auto box = CircumcircleRect(through, a, b);
    if (!box)
        return std::nullopt;
    Geometry g;
    g.centre = Midpoint(CPoint(box->left, box->top), CPoint(box->right, box->bottom));
    g.radius = int((std::int64_t(box->right) - box->left) / 2);
    // Directions come in hundredths of a degree and the division drops the fraction, so start and
    // stop are whole degrees and the computed ends can lie slightly off the end points.
    const int eA = DirectionAngle(g.centre, a) / 100;
    const int eB = DirectionAngle(g.centre, b) / 100;
    const int th = DirectionAngle(g.centre, through) / 100;
    const int lo = std::min(eA, eB);
    const int hi = std::max(eA, eB);
    // Counter-clockwise from start to stop, whichever way passes the through point.
    bool shortWay;
    // True means the arc runs from lo up to hi, which isn't necessarily the shorter way. With ends
    // at 30 and 100, a through point at 60 gives 30 to 100, and one at 200 gives 100 to 390. The
    // strict and inclusive tests differ on purpose of result: a through point that falls on the
    // same whole degree as an end selects the larger arc in both branches.
    if (hi - lo < 180)
        shortWay = lo < th && th < hi;
    else
        shortWay = !(th < lo || th > hi);
    if (shortWay) {
        g.start = lo;
        g.stop = hi;
    } else {
        g.start = hi;
        // Adding 360 keeps start below stop when the arc crosses zero, which WalkArc and HitTest
        // count on: ends at 350 and 20 become 350 to 380.
        g.stop = lo + 360;
    }
    return g;
}

std::optional<CPgArc::Geometry> CPgArc::GetGeometry() const
{
    const CPgPoint* t = GetThrough();
    const CPgPoint* a = GetEndA();
    const CPgPoint* b = GetEndB();
    if (!t || !a || !b)
        return std::nullopt;
    return ComputeGeometry(t->GetPos(), a->GetPos(), b->GetPos());
}

// With a parent missing, the previous box stays.
void CPgArc::UpdateBounds()
{
    const CPgPoint* t = GetThrough();
    const CPgPoint* a = GetEndA();
    const CPgPoint* b = GetEndB();
    if (!t || !a || !b)
        return;
    // The end points go in themselves because the walked arc starts and stops at truncated degrees
    // and may miss them by a little.
    std::vector<CPoint> pts{a->GetPos(), b->GetPos()};
    if (const auto g = GetGeometry()) {
        WalkArc(*g, 0.5, [&](double deg) {
            if (const auto p = ArcPoint(*g, deg))
                pts.push_back(*p);
        });
    } else {
        // No arc while the points lie on a line: the box of the points.
        pts.push_back(t->GetPos());
    }
    const CRect rc = PointsBoundRect(pts);
    SetBoundRect(rc.left, rc.top, rc.right, rc.bottom);
}

// The circle and its angles are worked out from the parents at each use; the box is what has to be
// refreshed after a parent changes.
void CPgArc::Recompute() { UpdateBounds(); }

// ---- Drawing ------------------------------------------------------------------------------

void CPgArc::Draw(CDC* pDC)
{
    const CPgPoint* t = GetThrough();
    const CPgPoint* a = GetEndA();
    const CPgPoint* b = GetEndB();
    if (!pDC || !t || !a || !b)
        return;
    const int res = pDC->GetResolution();
    const auto dev = [res](CPoint p) { return CPoint(DeviceScale(p.x, res), DeviceScale(p.y, res)); };
    // The parents are scaled first and the circle is then found in device units, so the step in
    // ArcPolyline suits the output resolution.
    const auto g = ComputeGeometry(dev(t->GetPos()), dev(a->GetPos()), dev(b->GetPos()));
    if (!g)
        return;
    const std::vector<CPoint> pts = ArcPolyline(*g);
    if (pts.size() < 2)
        return;
    // Solid whatever the dash style: the width mapped as every styled line maps it.
    const int w = StyledPenWidth(DeviceSize(m_lineAttr.nWidth, res));
    StrokePolyline(*pDC, MakeStyledPen(w, m_lineAttr.crColor, m_lineAttr.bRoundEnds), pts);
}

void CPgArc::DrawOutline()
{
    if (const auto g = GetGeometry())
        XorPolyline(ArcPolyline(*g));
}

void CPgArc::DrawTracker()
{
    XorScope xor_;
    for (const CPgPoint* p : {GetThrough(), GetEndA(), GetEndB()})
        if (p)
            xor_.Square(p->GetPos());
}

int CPgArc::HitTest(int x, int y)
{
    // Cleared first, so the early returns below leave no code from an earlier click.
    m_nHitCode = HIT_NONE;
    const auto g = GetGeometry();
    if (!g || !GetInvalidRect().Contains(x, y))
        return HIT_NONE;
    const CPoint q(x, y);
    if (!IsNearCircle(g->centre, g->radius, q, DrawnWidthUnits(m_lineAttr), 0))
        return HIT_NONE;
    // Only the drawn part of the circle, or its ends.
    double deg = DirectionAngle(g->centre, q) / 100.0;
    // Brings the direction into the range that starts at g->start. For an arc from 350 to 380, a
    // click at 10 degrees becomes 370 and counts as on the arc.
    if (deg < g->start)
        deg += 360;
    if (!(deg >= g->start && deg <= g->stop))
        return HIT_NONE;
    m_nHitCode = HIT_INSIDE;
    return HIT_INSIDE;
}

// ---- Records -------------------------------------------------------------------------------

void CPgArc::WriteFields(CArchive& ar, Medium)
{
    // Three parent ids in this order, and ReadFields must take them in the same order.
    for (int i : {SLOT_THROUGH, SLOT_A, SLOT_B})
        WriteParentId(ar, i);
}

void CPgArc::ReadFields(CArchive& ar, Medium m)
{
    for (int i : {SLOT_THROUGH, SLOT_A, SLOT_B})
        ReadParentId(ar, i);
    if (ar.Failed())
        return;
    // Parents have to be resolved before UpdateBounds, which needs their positions.
    ResolveParents(ar, m);
    if (!ar.Failed())
        UpdateBounds();
}
