// How CXyCoordSystem draws its axes, ticks and curves, and what a click hits.
#include "analytic/XyCoordSystem.h"

#include "analytic/XyInternal.h"
#include "attributes/StyledStroke.h"
#include "core/Geometry.h"
#include "platform/ActiveView.h"
#include "platform/DC.h"
#include "platform/Units.h"

#include <algorithm>
#include <cmath>

namespace {

// Edges count as inside on all four sides.
bool InRect(const CRect& r, CPoint p) { return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom; }

// The part of the line through o in direction (dx, dy) inside r, as parameters.
bool ClipLine(const CRect& r, CPoint o, double dx, double dy, double& t0, double& t1)
{
    // Begins with the whole line and lets each edge cut it: a negative p means the line enters
    // across that edge, a positive one that it leaves. For a frame of 0..100 both ways, o = (50,
    // 50) and direction (1, 0), the result is t0 = -50 and t1 = 50.
    t0 = -1e300;
    t1 = 1e300;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {double(o.x) - r.left, double(r.right) - o.x, double(o.y) - r.top, double(r.bottom) - o.y};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this edge, the line never crosses it; it is either wholly beyond the edge (q
        // negative) or not limited by it.
        if (std::fabs(p[i]) < 1e-12) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    // Entering after leaving means that the line misses the rectangle.
    return t0 <= t1;
}

CPoint At(CPoint o, double dx, double dy, double t)
{
    // A coordinate that RoundR cannot deliver falls back to that of o.
    const auto x = RoundR(o.x + dx * t), y = RoundR(o.y + dy * t);
    return CPoint(x.value_or(o.x), y.value_or(o.y));
}

// One axis through the origin, pointing in direction dir: start and end where it
// leaves the rectangle, or none when it does not cross it.
std::optional<std::pair<CPoint, CPoint>> AxisEnds(const CRect& rc, CPoint o, int dir)
{
    // Callers pass rotation + 9000 for the y axis, which can exceed a full turn, and the cases
    // below match exact angles in hundredths of a degree.
    dir = NormalizeAngle(dir);
    const double th = AngleToRadians(dir);
    // The sine is negated because device rows grow downwards.
    const double dx = std::cos(th), dy = -std::sin(th);
    double t0, t1;
    if (!ClipLine(rc, o, dx, dy, t0, t1))
        return std::nullopt; // the axis does not cross the frame
    // Quarter turns take their ends straight from the edges, free of trigonometric rounding. The
    // second point is the one the axis points to, which later carries the arrowhead.
    switch (dir) {
    case 0: return std::make_pair(CPoint(rc.left, o.y), CPoint(rc.right, o.y));
    case 9000: return std::make_pair(CPoint(o.x, rc.bottom), CPoint(o.x, rc.top));
    case 18000: return std::make_pair(CPoint(rc.right, o.y), CPoint(rc.left, o.y));
    case 27000: return std::make_pair(CPoint(o.x, rc.top), CPoint(o.x, rc.bottom));
    default: break;
    }
    // Where the turned axis meets the edge lines: the end nearest the origin in the
    // axis' direction, the start nearest in the opposite one.
    const auto p1 = RotatePoint(o, CPoint(rc.left, o.y), dir), p2 = RotatePoint(o, CPoint(rc.right, o.y), dir);
    if (p1 && p2 && InRect(rc, o)) {
        const CPoint corners[4] = {{rc.left, rc.top}, {rc.right, rc.top}, {rc.right, rc.bottom}, {rc.left, rc.bottom}};
        std::optional<CPoint> start, end;
        double ds = 0, de = 0;
        const int back = NormalizeAngle(dir + 18000);
        // Edges are intersected as endless lines, so one may be met outside the frame; keeping the
        // nearest crossing drops those. In a frame 200 wide and 100 high with the origin at its
        // centre, an axis at 4500 meets the top line about 71 away and the right line about 141
        // away, so the top wins.
        for (int k = 0; k < 4; ++k) {
            const auto c = IntersectLines(*p1, *p2, corners[k], corners[(k + 1) % 4]);
            if (!c)
                continue;
            const int d = DirectionAngle(o, *c);
            const double dist = Distance(o, *c);
            // Within 10 degrees of the axis direction counts as this end, which allows for rounded
            // points. The difference does not wrap around at a full turn.
            if (std::abs(d - dir) < 1000 && (!end || dist < de))
                end = *c, de = dist;
            if (std::abs(d - back) < 1000 && (!start || dist < ds))
                start = *c, ds = dist;
        }
        if (start && end)
            return std::make_pair(*start, *end);
    }
    // Where the edge lines give no ends (the origin outside, a direction near 0):
    // the part of the axis inside the frame.
    return std::make_pair(At(o, dx, dy, t0), At(o, dx, dy, t1));
}

} // namespace

XyAxisEnds CXyCoordSystem::GetAxisEnds(const XyMapping& m, int arrowLength, bool full) const
{
    CRect rc = m.frame;
    // Shortens the frame at the top and right, where unrotated axes point, so that a stroked axis
    // stops inside its arrowhead and does not show past the tip: a length of 50 takes off 40. With
    // full set, the ends are the tips themselves.
    if (!full) {
        rc.top += 4 * arrowLength / 5;
        rc.right -= 4 * arrowLength / 5;
    }
    XyAxisEnds ends;
    ends.x = AxisEnds(rc, m.origin, m.rotation);
    ends.y = AxisEnds(rc, m.origin, m.rotation + 9000);
    return ends;
}

// Returns where the segment from a to b crosses an edge of r, or a when it finds no crossing. A
// segment of at most 5 pixels, counted as dx + dy, is not cut and yields b.
CPoint CXyCoordSystem::ClipToFrame(const CRect& r, CPoint a, CPoint b)
{
    // Widened to 64 bits, as the difference of two int coordinates can overflow.
    if (std::abs(std::int64_t(b.x) - a.x) + std::abs(std::int64_t(b.y) - a.y) <= 5)
        return b;
    // Two pixels of slack keep a crossing that rounding has put just off the edge.
    const CRect r2 = r.Inflated(2);
    // Betweenness is tested along the longer extent, where a rounding error matters least.
    const bool alongX = std::abs(std::int64_t(b.x) - a.x) >= std::abs(std::int64_t(b.y) - a.y);
    const CPoint lines[4][2] = {{{r.right, r.top}, {r.right, r.bottom}},
                                {{r.left, r.top}, {r.left, r.bottom}},
                                {{r.left, r.top}, {r.right, r.top}},
                                {{r.left, r.bottom}, {r.right, r.bottom}}};
    // The first match wins in the order right, left, top, bottom, so a segment crossing two edges
    // gets the earlier one in this list.
    for (const auto& l : lines) {
        // An edge parallel to the segment has no crossing with it.
        if ((l[0].x == l[1].x && a.x == b.x) || (l[0].y == l[1].y && a.y == b.y))
            continue;
        const auto c = IntersectLines(a, b, l[0], l[1]);
        if (!c || !InRect(r2, *c))
            continue;
        const int v = alongX ? c->x : c->y;
        const int lo = alongX ? std::min(a.x, b.x) : std::min(a.y, b.y);
        const int hi = alongX ? std::max(a.x, b.x) : std::max(a.y, b.y);
        if (v >= lo && v <= hi)
            return *c;
    }
    return a;
}

// Positions are worked out as if the axes were not rotated; DrawAxes turns them when it draws. The
// true rotated ends serve only to find which stretch of each half axis can be seen.
CXyCoordSystem::Ticks CXyCoordSystem::ComputeTicks(const XyMapping& m, int res) const
{
    Ticks t;
    const int L = DeviceScale(std::abs(HundredthsMmToUnits(m_nArrowLength)), res);
    const XyAxisEnds ends = GetAxisEnds(m, L, true);
    const CPoint o = m.origin;
    // Signed distance of p from the origin along an axis direction.
    const auto along = [&](CPoint p, double dx, double dy) { return (p.x - o.x) * dx + (p.y - o.y) * dy; };
    // Ticks k * s from the origin while k * s <= limit, from the first inside the frame.
    const int gap = DeviceScale(XY_TICK_END_GAP, res);
    const auto run = [&](std::vector<CPoint>& out, int s, double from, double limit, auto make) {
        // Starts at k = 1 at the lowest, so the origin gets no tick. With s = 50, from = 120 and
        // limit = 260, k0 is 2 and the ticks stand at 100, 150, 200 and 250. The cap on the count
        // bounds the work when the spacing is tiny.
        const double k0 = std::max(1.0, std::floor(std::max(0.0, from) / s));
        for (double k = k0; k * s <= limit && out.size() < 100000; ++k)
            out.push_back(make(int(k * s)));
    };
    const double th = AngleToRadians(m.rotation);
    const double xdx = std::cos(th), xdy = -std::sin(th);
    // The x direction turned a quarter counterclockwise: at rotation 0 it is (0, -1), upwards on
    // the device.
    const double ydx = -std::sin(th), ydy = -std::cos(th);
    if (ends.x && m_bDrawScale && m_bDrawXAxis) {
        const auto [s, e] = *ends.x;
        // Signed positions of both ends: a positive start means the origin lies before the frame,
        // so ticks begin near the start and not at the origin. The positive side stops an arrow
        // length short of its tip, the negative side only the small gap.
        const double as = along(s, xdx, xdy), ae = along(e, xdx, xdy);
        if (ae > 0)
            run(t.xPos, m.sx, as, RoundedDistance(o, e).value_or(0) - L, [&](int d) { return CPoint(o.x + d, o.y); });
        // Distances on this side count away from the origin, hence the minus: an axis seen from
        // -200 to -80 starts its ticks from 80.
        if (as < 0)
            run(t.xNeg, m.sx, -ae, RoundedDistance(o, s).value_or(0) - gap, [&](int d) { return CPoint(o.x - d, o.y); });
    }
    if (ends.y && m_bDrawScale && m_bDrawYAxis) {
        const auto [s, e] = *ends.y;
        const double as = along(s, ydx, ydy), ae = along(e, ydx, ydy);
        if (as < 0)
            run(t.yNeg, m.sy, -ae, RoundedDistance(o, s).value_or(0) - gap, [&](int d) { return CPoint(o.x, o.y + d); });
        if (ae > 0)
            run(t.yPos, m.sy, as, RoundedDistance(o, e).value_or(0) - L, [&](int d) { return CPoint(o.x, o.y - d); });
    }
    return t;
}

void CXyCoordSystem::DrawAxes(CDC* pDC, const XyMapping& m, int res)
{
    const int L = DeviceScale(std::abs(HundredthsMmToUnits(m_nArrowLength)), res);
    const auto stroke = [&](CPoint a, CPoint b, const LineAttr& attr) {
        if (attr.nStyle == LS_NULL)
            return;
        StrokeStyledLine(*pDC, a.x, a.y, b.x, b.y, attr.nStyle, DeviceSize(attr.nWidth, res), attr.crColor,
                         attr.bRoundEnds);
    };
    // Lines use the shortened ends, the arrowheads below the full ones.
    const XyAxisEnds lines = GetAxisEnds(m, L, false);
    if (m_bDrawXAxis && lines.x)
        stroke(lines.x->first, lines.x->second, m_xAxisAttr);
    if (m_bDrawYAxis && lines.y)
        stroke(lines.y->first, lines.y->second, m_yAxisAttr);

    const XyAxisEnds tips = GetAxisEnds(m, L, true);
    const auto arrow = [&](CPoint tip) {
        const double d = Distance(tip, m.origin);
        if (L <= 0 || d <= 0)
            return; // no arrowhead of no length, nor one with no direction
        // A point on the axis one arrow length back from the tip: with d = 200 and L = 50 the
        // fraction is 0.25. Turning it about the tip by the arrow angle both ways gives the other
        // two corners, so L is the length of the slanted sides.
        const auto p = PointAtFraction(tip, m.origin, L / d);
        if (!p)
            return;
        const auto p1 = RotatePoint(tip, *p, m_nArrowAngle), p2 = RotatePoint(tip, *p, -m_nArrowAngle);
        if (!p1 || !p2)
            return;
        const CPoint tri[3] = {tip, *p1, *p2};
        // A null pen leaves the triangle filled but not outlined, so it does not grow by a pen
        // width.
        const CPen oldPen = pDC->SelectPen(CPen{PS_NULL, 1, 0, true});
        const CBrush oldBrush = pDC->SelectBrush(CBrush{BS_SOLID, COLORREF(m_crArrowColor)});
        pDC->Polygon(tri, 3);
        pDC->SelectBrush(oldBrush);
        pDC->SelectPen(oldPen);
    };
    if (m_bDrawXAxis && tips.x)
        arrow(tips.x->second);
    if (m_bDrawYAxis && tips.y)
        arrow(tips.y->second);

    const int h = DeviceScale(std::abs(HundredthsMmToUnits(m_nScaleHeight)), res);
    const Ticks t = ComputeTicks(m, res);
    // Both ends of the tick are rotated, so it stays square to its axis; before that, x ticks rise
    // from the axis and y ticks extend to the right.
    const auto tick = [&](CPoint a, CPoint b) { stroke(m.Rotate(a), m.Rotate(b), m_scaleAttr); };
    for (const CPoint& p : t.xPos)
        tick(p, CPoint(p.x, p.y - h));
    for (const CPoint& p : t.xNeg)
        tick(p, CPoint(p.x, p.y - h));
    for (const CPoint& p : t.yNeg)
        tick(p, CPoint(p.x + h, p.y));
    for (const CPoint& p : t.yPos)
        tick(p, CPoint(p.x + h, p.y));
}

void CXyCoordSystem::Draw(CDC* pDC)
{
    if (!pDC)
        return;
    const int res = pDC->GetResolution();
    const XyMapping m = GetMapping(res);
    // Each clip is the context's own and ends with its state: what the drawing draws
    // after this system is clipped by nothing of it.
    const auto clipTo = [&](const CRect& r) { pDC->IntersectClipRect(CRect(r.left, r.top, r.right + 1, r.bottom + 1)); };
    pDC->SaveState();
    clipTo(m.frame.Inflated(DeviceScale(XY_AXIS_CLIP_OUTSET, res)));
    DrawAxes(pDC, m, res);
    pDC->RestoreState();
    // The curves need their own saved state, as intersecting can only narrow a clip and the one
    // for the axes has a different rectangle.
    pDC->SaveState();
    clipTo(m.plot);
    for (CXyCurve* c : m_curves)
        c->Draw(pDC);
    // Drawn after the curves, so the preview lies on top, yet within the same plot clip.
    if (m_pPreview)
        m_pPreview->Draw(pDC);
    pDC->RestoreState();
    for (CSlateBase* c : m_selectedCurves)
        c->DrawTracker();
}

void CXyCoordSystem::DrawFrameOutline(const CRect& rc)
{
    xy_detail::XorMarks marks;
    const CRect c = DocToClient(rc);
    marks.dc().Rectangle(c.left, c.top, c.right, c.bottom);
}

void CXyCoordSystem::DrawOutline() { DrawFrameOutline(GetBoundRect()); }

void CXyCoordSystem::DrawTracker()
{
    xy_detail::XorMarks marks;
    CDC& dc = marks.dc();
    const CRect rc = DocToClient(GetBoundRect());
    const int l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
    const CPen oldPen = dc.SelectPen(CPen{PS_NULL, 1, 0, true});
    const CBrush hatch{BS_HATCHED, XOR_MARK_COLOR, HS_DIAGCROSS};
    dc.FillRect(CRect(l, t, r, t + 6), hatch);
    // The side bands start and stop 6 pixels in, so no two bands overlap; in XOR drawing a doubly
    // painted corner would cancel itself.
    dc.FillRect(CRect(l, t + 6, l + 6, b - 6), hatch);
    dc.FillRect(CRect(r - 6, t + 6, r, b - 6), hatch);
    dc.FillRect(CRect(l, b - 6, r, b), hatch);
    dc.SelectPen(oldPen);
    for (const CPoint& p : GetHandlePoints(l, t, r, b, 4))
        marks.Square(p);
}

CRect CXyCoordSystem::GetInvalidRect() const
{
    CRect rc = GetBoundRect();
    for (const CXyCurve* c : m_curves) {
        const CRect r = c->GetInvalidRect();
        // Curves with an empty rectangle are left out of the union.
        if (r.Width() > 0 && r.Height() > 0)
            rc = rc.United(r);
    }
    return rc.Inflated(16);
}

int CXyCoordSystem::HitTest(int x, int y)
{
    // Curves come before the frame and axes, so a curve lying over an axis is the one picked;
    // among overlapping curves the first in m_curves wins.
    for (CXyCurve* c : m_curves) {
        if (c->HitTest(x, y) == HIT_PART) {
            m_pHitCurve = c;
            m_nHitCode = HIT_PART;
            return HIT_PART;
        }
    }
    // Forgets the curve of an earlier test before the system itself is tried.
    m_pHitCurve = nullptr;
    const int code = CChildContainer::HitTest(x, y);
    if (code != HIT_INSIDE)
        return code;
    // Inside the frame only the axes pick the system.
    const XyMapping m = GetMapping(144);
    // No DeviceScale here: at 144 the mapping is used with document units directly, like the click
    // position.
    const int L = std::abs(HundredthsMmToUnits(m_nArrowLength));
    const XyAxisEnds ends = GetAxisEnds(m, L, false);
    const CPoint p(x, y);
    // An axis that is not drawn cannot be hit, and the tested line is the shortened one that
    // DrawAxes strokes.
    if ((m_bDrawXAxis && ends.x && IsNearSegment(ends.x->first, ends.x->second, p, HundredthsMmToUnits(m_xAxisAttr.nWidth), 0))
        || (m_bDrawYAxis && ends.y && IsNearSegment(ends.y->first, ends.y->second, p, HundredthsMmToUnits(m_yAxisAttr.nWidth), 0))) {
        m_nHitCode = HIT_EDGE;
        return HIT_EDGE;
    }
    // Empty space inside the frame counts as a miss, overriding the HIT_INSIDE of the base class.
    m_nHitCode = HIT_NONE;
    return HIT_NONE;
}
