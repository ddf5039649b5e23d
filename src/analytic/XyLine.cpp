// CXyLine: a straight line over a range, drawn as one segment clipped to the frame.
#include "analytic/XyCurves.h"

#include "analytic/XyInternal.h"
#include "core/Geometry.h"
#include "platform/Archive.h"
#include "platform/Units.h"

#include <cmath>

namespace {

// Both ends carry this point when the line has no drawable part. Having the two ends equal is what
// makes DrawTracker skip its marks.
const CPoint kNowhere{-100, -100};

bool InRect(const CRect& r, CPoint p) { return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom; }

// Works in doubles because coordinates can sit at the far clamp limits, where an int square would
// overflow.
double DistSq(CPoint a, CPoint b)
{
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
    return dx * dx + dy * dy;
}

} // namespace

// The order and widths here must match ReadFields exactly. The trailing 0 fills the eight bytes
// that the reader skips.
void CXyLine::WriteFields(CArchive& ar) const
{
    WriteFormWord(ar, m_nForm);
    WriteDoubles(ar, {m_dP1, m_dP2, m_dP3, 0});
    WriteFormWord(ar, m_nRangeAxis);
    WriteDoubles(ar, {m_dStart, m_dEnd});
    for (CPoint p : {m_ptEnd1, m_ptEnd2}) {
        ar.WriteInt32(p.x);
        ar.WriteInt32(p.y);
    }
}

void CXyLine::ReadFields(CArchive& ar)
{
    m_nForm = ReadFormWord(ar);
    ReadDoubles(ar, {&m_dP1, &m_dP2, &m_dP3});
    ar.Skip(8); // reserved
    m_nRangeAxis = ReadFormWord(ar);
    ReadDoubles(ar, {&m_dStart, &m_dEnd});
    for (CPoint* p : {&m_ptEnd1, &m_ptEnd2}) {
        p->x = ar.ReadInt32();
        p->y = ar.ReadInt32();
    }
    // Forms run 0 to 2 and axes 0 to 1. Other values mark the archive as failed, since
    // ComputeGeometry would silently treat an unknown form as the general equation.
    if (m_nForm < 0 || m_nForm > 2 || m_nRangeAxis < 0 || m_nRangeAxis > 1)
        ar.SetError();
}

void CXyLine::Normalize()
{
    if (m_dStart > m_dEnd)
        std::swap(m_dStart, m_dEnd);
}

// Works out both ends in value space, turns them into rotated pixels, then clips them to the inset
// frame. Each failure returns with both ends at kNowhere; the stored ends change only if the
// caller passes them in.
bool CXyLine::ComputeGeometry(const XyMapping& m, CPoint& end1, CPoint& end2) const
{
    end1 = end2 = kNowhere;
    double x1, y1, x2, y2;
    const double s = m_dStart, e = m_dEnd;
    switch (m_nForm) {
    case 0:
        x1 = s, y1 = m_dP1 * s + m_dP2, x2 = e, y2 = m_dP1 * e + m_dP2;
        break;
    case 1:
        // Slope p1 through the point (p2, p3): with 2, 1, 3 and s = 0, y1 is (0 - 1) * 2 + 3 = 1.
        x1 = s, y1 = (s - m_dP2) * m_dP1 + m_dP3, x2 = e, y2 = (e - m_dP2) * m_dP1 + m_dP3;
        break;
    default:
        // ax + by + c = 0 has no y for an x when b is 0, and no x for a y when a is 0.
        if (m_nRangeAxis == 0) {
            if (m_dP2 == 0)
                return false;
            // With a = 1, b = 2, c = -4, the range 0 to 4 gives y1 = 2 and y2 = 0.
            x1 = s, y1 = -(m_dP1 / m_dP2) * s - m_dP3 / m_dP2, x2 = e, y2 = -(m_dP1 / m_dP2) * e - m_dP3 / m_dP2;
        } else {
            if (m_dP1 == 0)
                return false;
            y1 = s, x1 = -(m_dP2 / m_dP1) * s - m_dP3 / m_dP1, y2 = e, x2 = -(m_dP2 / m_dP1) * e - m_dP3 / m_dP1;
        }
        break;
    }
    for (double v : {x1, y1, x2, y2})
        if (!std::isfinite(v))
            return false;
    // Rows grow downward while y grows upward, hence the minus. Rotation comes last, so the
    // clipping below works on the pixels as they appear.
    const CPoint a = m.Rotate(CPoint(XyMapping::Clamp(m.origin.x + m.IdxX(x1)), XyMapping::Clamp(m.origin.y - m.IdxY(y1))));
    const CPoint b = m.Rotate(CPoint(XyMapping::Clamp(m.origin.x + m.IdxX(x2)), XyMapping::Clamp(m.origin.y - m.IdxY(y2))));
    // A unit inside the plot area, scaled to the device like the plot area.
    const CRect r = m.frame.Inflated(-DeviceScale(XY_PLOT_INSET + 1, m.res));
    const CRect box(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
    // This only rejects a box that lies wholly outside. A slanted line can still miss r past a
    // corner; then no crossing is near enough and the search below returns false.
    if (box.right < r.left || box.left > r.right || box.bottom < r.top || box.top > r.bottom)
        return false;
    if (InRect(r, a) && InRect(r, b)) {
        end1 = a;
        end2 = b;
        return true;
    }
    // Where the line crosses the edge lines of R, near enough to R.
    std::vector<CPoint> cuts;
    const CRect r2 = r.Inflated(2);
    const CPoint corners[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    for (int k = 0; k < 4; ++k)
        if (auto c = IntersectLines(a, b, corners[k], corners[(k + 1) % 4]); c && InRect(r2, *c))
            cuts.push_back(*c);
    // Passing the first end as `other` stops both ends landing on one point. A line through a
    // corner yields the same crossing from two edges, and comparing by value skips both copies.
    const auto nearest = [&](CPoint to, const CPoint* other) -> std::optional<CPoint> {
        std::optional<CPoint> best;
        for (CPoint c : cuts)
            if ((!other || c != *other) && (!best || DistSq(c, to) < DistSq(*best, to)))
                best = c;
        return best;
    };
    CPoint p1 = a, p2 = b;
    if (!InRect(r, a)) {
        const auto c = nearest(a, nullptr);
        if (!c)
            return false;
        p1 = *c;
    }
    if (!InRect(r, b)) {
        const auto c = nearest(b, &p1);
        if (!c)
            return false;
        p2 = *c;
    }
    end1 = p1;
    end2 = p2;
    return true;
}

// Keeps the stored ends, position and size in step, at resolution 144. A failed GetMapping never
// reaches ComputeGeometry, so the ends are reset here as well.
void CXyLine::Recalc()
{
    XyMapping m;
    if (!GetMapping(144, m) || !ComputeGeometry(m, m_ptEnd1, m_ptEnd2)) {
        m_ptEnd1 = m_ptEnd2 = kNowhere;
        SetPosition(-100, -100);
        SetSize(0, 0);
        return;
    }
    const CRect rc = CRect(m_ptEnd1.x, m_ptEnd1.y, m_ptEnd2.x, m_ptEnd2.y).Normalized();
    SetPosition(rc.left, rc.top);
    SetSize(rc.Width(), rc.Height());
}

// Computes the ends afresh at the device's resolution instead of scaling the stored ones, and
// leaves the object unchanged.
void CXyLine::Draw(CDC* pDC)
{
    XyMapping m;
    CPoint a, b;
    if (!pDC || !GetMapping(pDC->GetResolution(), m) || !ComputeGeometry(m, a, b))
        return;
    const CPen old = pDC->SelectPen(CPen{PS_INSIDEFRAME, PixelWidth(pDC->GetResolution()), m_crColor, true});
    pDC->MoveTo(a.x, a.y);
    pDC->LineTo(b.x, b.y);
    pDC->SelectPen(old);
}

void CXyLine::DrawTracker()
{
    if (m_ptEnd1 == m_ptEnd2)
        return;
    xy_detail::XorMarks marks;
    const CPoint mid((m_ptEnd1.x + m_ptEnd2.x) / 2, (m_ptEnd1.y + m_ptEnd2.y) / 2);
    for (CPoint p : {m_ptEnd1, m_ptEnd2, mid})
        marks.Square(DocToClient(p));
}

// Tests the clipped segment, so parts cut off by the frame do not respond. The ends are already
// rotated, so p is used as it is, without RotateBack.
bool CXyLine::HitCurve(const XyMapping& m, CPoint p) const
{
    CPoint a, b;
    if (!ComputeGeometry(m, a, b))
        return false;
    return IsNearSegment(a, b, p, HundredthsMmToUnits(m_nPenWidth), 0);
}

void CXyLine::ForEachParam(const std::function<void(const char*, double)>& fn) const
{
    fn("form", m_nForm);
    fn("p1", m_dP1);
    fn("p2", m_dP2);
    fn("p3", m_dP3);
    fn("rangeAxis", m_nRangeAxis);
    fn("start", m_dStart);
    fn("end", m_dEnd);
    // The ends are derived values, as the last Recalc or ReadFields left them.
    fn("end1x", m_ptEnd1.x);
    fn("end1y", m_ptEnd1.y);
    fn("end2x", m_ptEnd2.x);
    fn("end2y", m_ptEnd2.y);
}
