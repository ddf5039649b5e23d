// Parabolas, hyperbolas and ellipses.
#include "analytic/XyCurves.h"

#include "analytic/XyInternal.h"
#include "platform/Archive.h"
#include "platform/DC.h"

#include <algorithm>
#include <cmath>

using xy_detail::ColumnOf;
using xy_detail::RowOf;

// ---- Parabola ------------------------------------------------------------------------------

void CXyParabola::WriteFields(CArchive& ar) const
{
    // ReadFields must take the fields in exactly this order: form, the three doubles, then the
    // range.
    WriteFormWord(ar, m_nForm);
    WriteDoubles(ar, {m_dH, m_dK, m_dP});
    WriteRange(ar, m_dStart, m_dEnd);
}

void CXyParabola::ReadFields(CArchive& ar)
{
    m_nForm = ReadFormWord(ar);
    ReadDoubles(ar, {&m_dH, &m_dK, &m_dP});
    ReadRange(ar, m_dStart, m_dEnd);
    CheckForm(ar, m_nForm, 1);
}

void CXyParabola::Normalize()
{
    // Gives Sample a range that runs upwards, whichever end was entered first.
    if (m_dStart > m_dEnd)
        std::swap(m_dStart, m_dEnd);
}

void CXyParabola::Sample(const XyMapping& m, XySamples& out) const
{
    if (m_nForm == 0) {
        // The vertex is (h, k) and p sets the opening: with h = 0, k = 1 and p = 2, x = 4 gives 16
        // / 4 + 1 = 5. HitCurve repeats this formula, so a change here has to be made there too,
        // or clicks miss the drawn line.
        const auto f = [this](double x) { return (x - m_dH) * (x - m_dH) / (2 * m_dP) + m_dK; };
        xy_detail::SampleAlongX(m, m.IntIdxX(m_dStart), m.IntIdxX(m_dEnd), f, out);
    } else {
        const auto g = [this](double y) { return (y - m_dK) * (y - m_dK) / (2 * m_dP) + m_dH; };
        xy_detail::SampleAlongY(m, m.IntIdxY(m_dStart), m.IntIdxY(m_dEnd), g, out);
    }
}

bool CXyParabola::HitCurve(const XyMapping& m, CPoint p) const
{
    const CPoint u = m.RotateBack(p);
    if (m_nForm == 0) {
        // Turns the unrotated column back into x, as sx pixels stand for ux units: 100 pixels
        // right of the origin with sx = 50 and ux = 1 is x = 2. Only the row is then compared, so
        // the tolerance runs vertically.
        const double x = (double(u.x) - m.origin.x) * m.ux / m.sx;
        return Near(RowOf(m, (x - m_dH) * (x - m_dH) / (2 * m_dP) + m_dK), u.y, 6);
    }
    // Rows grow downwards while y grows upwards, hence the origin comes first in this difference.
    const double y = (double(m.origin.y) - u.y) * m.uy / m.sy;
    return Near(ColumnOf(m, (y - m_dK) * (y - m_dK) / (2 * m_dP) + m_dH), u.x, 6);
}

void CXyParabola::ForEachParam(const std::function<void(const char*, double)>& fn) const
{
    fn("form", m_nForm);
    fn("h", m_dH);
    fn("k", m_dK);
    fn("p", m_dP);
    fn("start", m_dStart);
    fn("end", m_dEnd);
}

// ---- Hyperbola ------------------------------------------------------------------------------

void CXyHyperbola::WriteFields(CArchive& ar) const
{
    WriteFormWord(ar, m_nForm);
    WriteDoubles(ar, {m_dA, m_dB, m_dH, m_dK});
    WriteRange(ar, m_dStart, m_dEnd);
    ar.WriteInt32(m_nBranches);
}

void CXyHyperbola::ReadFields(CArchive& ar)
{
    m_nForm = ReadFormWord(ar);
    ReadDoubles(ar, {&m_dA, &m_dB, &m_dH, &m_dK});
    ReadRange(ar, m_dStart, m_dEnd);
    // Read back for the file layout; Recalc replaces it as soon as a mapping can be had.
    m_nBranches = ar.ReadInt32();
    CheckForm(ar, m_nForm, 1);
}

void CXyHyperbola::Normalize()
{
    // The curve depends on the squares of a and b, so dropping their signs changes nothing in its
    // shape.
    m_dA = std::fabs(m_dA);
    m_dB = std::fabs(m_dB);
    if (m_dStart > m_dEnd)
        std::swap(m_dStart, m_dEnd);
}

// Sorts the range p..q against the two vertices e and f, all in pixels from the origin, and
// returns which pieces exist. With e = -50 and f = 50: 60..100 gives 0, 0..100 gives 1, -100..-60
// gives 2, -100..0 gives 3, -100..100 gives 4, and -40..40 lies between the branches and gives -1.
int CXyHyperbola::Layout(const XyMapping& m, int& p, int& q, int& e, int& f) const
{
    if (m_nForm == 0) {
        e = m.IntIdxX(m_dH) - m.IntIdxX(m_dA);
        f = m.IntIdxX(m_dH) + m.IntIdxX(m_dA);
        p = m.IntIdxX(m_dStart);
        q = m.IntIdxX(m_dEnd);
    } else {
        e = m.IntIdxY(m_dK) - m.IntIdxY(m_dB);
        f = m.IntIdxY(m_dK) + m.IntIdxY(m_dB);
        p = m.IntIdxY(m_dStart);
        q = m.IntIdxY(m_dEnd);
    }
    // The comparisons below hold only for e <= f and p <= q.
    if (e > f)
        std::swap(e, f);
    if (p > q)
        std::swap(p, q);
    if (f < p)
        return 0;
    if (e < p && f < q)
        return 1;
    if (q < e)
        return 2;
    if (q < f)
        return p >= e ? -1 : 3;
    // With e < p the range can reach here only if q equals f, so it merely touches the vertex and
    // counts as empty.
    return e < p ? -1 : 4;
}

// Computes one half of each branch from the formula and gets the other by reflection about the
// centre line. Layout chooses the runs, which are cut to the visible window before any point is
// computed.
void CXyHyperbola::Sample(const XyMapping& m, XySamples& out) const
{
    int p, q, e, f;
    const int layout = Layout(m, p, q, e, f);
    std::vector<std::pair<int, int>> runs;
    switch (layout) {
    case 0:
    // These ranges stop short of the vertex, so the whole range is one run; the other cases cut it
    // at e or f.
    case 2: runs = {{p, q}}; break;
    case 1: runs = {{f, q}}; break;
    case 3: runs = {{p, e}}; break;
    case 4: runs = {{p, e}, {f, q}}; break;
    default: return;
    }
    const bool alongX = m_nForm == 0;
    const int centre = alongX ? m.IntIdxX(m_dH) : m.IntIdxY(m_dK);
    const auto window = alongX ? m.VisibleX() : m.VisibleY();
    // Pixel line of the centre the mirror image turns about (unrotated).
    const double mirror = alongX ? 2.0 * (double(m.origin.y) - m.IdxY(m_dK)) : 2.0 * (double(m.origin.x) + m.IdxX(m_dH));
    ClearUpperVectorState();
    for (auto [first, last] : runs) {
        // Visible works on copies, because the unclipped first is still needed below to tell which
        // branch this is.
        int lo = first, hi = last;
        if (!xy_detail::Visible(window, lo, hi))
            continue;
        std::vector<CPoint> half, mirrored;
        half.reserve(std::size_t(hi - lo + 1));
        mirrored.reserve(std::size_t(hi - lo + 1));
        for (int i = lo; i <= hi; ++i) {
            CPoint a, b;
            if (alongX) {
                const double x = double(i) * m.ux / m.sx;
                // Equals k + b * sqrt(((x - h) / a)^2 - 1) on the right branch: a = 3, b = 6 and x
                // - h = 5 give k + 8. On the left branch the ratio is negative and so is the
                // tangent, so x - h = -5 gives k - 8 and the two halves change places. Between the
                // vertices acos has no value and yields NaN.
                const double y = m_dK + m_dB * std::tan(std::acos(m_dA / (x - m_dH)));
                const double row = RowOf(m, y);
                a = CPoint(XyMapping::Clamp(double(m.origin.x) + i), XyMapping::Clamp(row));
                // As mirror is twice the centre row, a row 40 above the centre lands 40 below it.
                b = CPoint(a.x, XyMapping::Clamp(mirror - row));
                // Both points take the whole marker, so neither keeps a real column beside a
                // missing row.
                if (a.y == XY_NO_POINT.y)
                    a = b = XY_NO_POINT;
            } else {
                const double y = double(i) * m.uy / m.sy;
                // Here the branches open along y, so b is the distance from centre to vertex and a
                // scales the spread.
                const double x = m_dH + m_dA * std::tan(std::acos(m_dB / (y - m_dK)));
                const double col = ColumnOf(m, x);
                a = CPoint(XyMapping::Clamp(col), XyMapping::Clamp(double(m.origin.y) - i));
                b = CPoint(XyMapping::Clamp(mirror - col), a.y);
                if (a.x == XY_NO_POINT.x)
                    a = b = XY_NO_POINT;
            }
            half.push_back(m.Rotate(a));
            mirrored.push_back(m.Rotate(b));
        }
        const bool vertex = layout == 1 || layout == 3 || layout == 4;
        // A run on the far side of the centre starts at its vertex, so both halves are separate
        // strokes leading away from it. A run before the centre ends at its vertex, and there the
        // halves can join into one stroke.
        const bool upper = first >= centre;
        out.BeginRun();
        for (CPoint pt : half)
            out.Add(pt);
        if (vertex && !upper) {
            // One stroke: on from the vertex back along the mirrored half.
            for (auto it = mirrored.rbegin(); it != mirrored.rend(); ++it)
                out.Add(*it);
        } else {
            out.BeginRun();
            for (CPoint pt : mirrored)
                out.Add(pt);
        }
    }
}

void CXyHyperbola::Recalc()
{
    // Stores the code from Layout, not a count: both branches give 4 and an empty range gives -1.
    // Without a mapping the former value stays, but the bounds are computed either way.
    XyMapping m;
    if (GetMapping(144, m)) {
        int p, q, e, f;
        m_nBranches = Layout(m, p, q, e, f);
    }
    ComputeBounds();
}


bool CXyHyperbola::HitCurve(const XyMapping& m, CPoint p) const
{
    const CPoint u = m.RotateBack(p);
    if (m_nForm == 0) {
        const double x = (double(u.x) - m.origin.x) * m.ux / m.sx;
        // Same formula and reflection as in Sample, so a click on either half counts.
        const double row = RowOf(m, m_dK + m_dB * std::tan(std::acos(m_dA / (x - m_dH))));
        const double mirror = 2.0 * (double(m.origin.y) - m.IdxY(m_dK)) - row;
        return Near(row, u.y, 6) || Near(mirror, u.y, 6);
    }
    const double y = (double(m.origin.y) - u.y) * m.uy / m.sy;
    const double col = ColumnOf(m, m_dH + m_dA * std::tan(std::acos(m_dB / (y - m_dK))));
    const double mirror = 2.0 * (double(m.origin.x) + m.IdxX(m_dH)) - col;
    return Near(col, u.x, 6) || Near(mirror, u.x, 6);
}

void CXyHyperbola::ForEachParam(const std::function<void(const char*, double)>& fn) const
{
    fn("form", m_nForm);
    fn("a", m_dA);
    fn("b", m_dB);
    fn("h", m_dH);
    fn("k", m_dK);
    fn("start", m_dStart);
    fn("end", m_dEnd);
    fn("branches", m_nBranches);
}

// ---- Ellipse ---------------------------------------------------------------------------------

void CXyEllipse::WriteFields(CArchive& ar) const
{
    // Ten doubles, 80 bytes: the zeros hold the places that ReadFields skips, 8 bytes before a and
    // 40 after k.
    WriteDoubles(ar, {0, m_dA, m_dB, m_dH, m_dK, 0, 0, 0, 0, 0});
}

void CXyEllipse::ReadFields(CArchive& ar)
{
    ar.Skip(8); // reserved
    ReadDoubles(ar, {&m_dA, &m_dB, &m_dH, &m_dK});
    ar.Skip(40); // reserved
}

void CXyEllipse::Normalize()
{
    m_dA = std::fabs(m_dA);
    m_dB = std::fabs(m_dB);
}

namespace {

// Half the height of the ellipse at column i from its centre, in pixels.
double HalfHeight(const XyMapping& m, double a, double b, int i)
{
    // Since sin(acos(t)) is sqrt(1 - t * t), a = 5 and x = 3 give 0.8 * b, then scaled to pixels
    // and cut to a whole number. An x beyond the half axis gives NaN, which Sample turns into
    // XY_NO_POINT.
    return std::fabs(std::trunc(std::sin(std::acos(double(i) * m.ux / m.sx / a)) * b * m.sy / m.uy));
}

} // namespace

void CXyEllipse::Sample(const XyMapping& m, XySamples& out) const
{
    const int n = m.IntIdxX(std::fabs(m_dA));
    const double cx = double(m.origin.x) + m.IdxX(m_dH);
    const double cy = double(m.origin.y) - m.IdxY(m_dK);
    // Columns relative to the centre that can be seen.
    auto window = m.VisibleX();
    // Shifts the window from origin columns to centre columns. The limits are applied while the
    // values are still doubles, so a distant centre cannot push an edge outwards past what an int
    // holds.
    window.first = int(std::max(-2.0 * XY_COORD_LIMIT, window.first - (cx - m.origin.x)));
    window.second = int(std::min(2.0 * XY_COORD_LIMIT, window.second - (cx - m.origin.x)));
    int lo = -n, hi = n;
    if (!xy_detail::Visible(window, lo, hi))
        return;
    ClearUpperVectorState();
    // Each half height serves both the upper and the lower pass, so it is computed once.
    std::vector<double> hh(std::size_t(hi - lo + 1));
    for (int i = lo; i <= hi; ++i)
        hh[std::size_t(i - lo)] = HalfHeight(m, m_dA, m_dB, i);
    const auto point = [&](int i, double sign) {
        const double h = hh[std::size_t(i - lo)];
        if (std::isnan(h))
            return XY_NO_POINT;
        return m.Rotate(CPoint(XyMapping::Clamp(cx + i), XyMapping::Clamp(cy + sign * h)));
    };
    out.BeginRun();
    // The upper half runs left to right and the lower one back, which makes a single outline
    // without a jump between them.
    for (int i = lo; i <= hi; ++i)
        out.Add(point(i, -1));
    for (int i = hi; i >= lo; --i)
        out.Add(point(i, +1));
    out.Add(point(lo, -1)); // closed
}

bool CXyEllipse::HitCurve(const XyMapping& m, CPoint p) const
{
    const CPoint u = m.RotateBack(p);
    const double cx = double(m.origin.x) + m.IdxX(m_dH);
    const double cy = double(m.origin.y) - m.IdxY(m_dK);
    const double i = double(u.x) - cx;
    const int n = m.IntIdxX(std::fabs(m_dA));
    // Beyond the half width there is no curve, and the test also bounds i before it is cast to
    // int.
    if (std::fabs(i) > n)
        return false;
    const double h = HalfHeight(m, m_dA, m_dB, int(i));
    return Near(cy - h, u.y, 6) || Near(cy + h, u.y, 6);
}

void CXyEllipse::ForEachParam(const std::function<void(const char*, double)>& fn) const
{
    fn("a", m_dA);
    fn("b", m_dB);
    fn("h", m_dH);
    fn("k", m_dK);
}
