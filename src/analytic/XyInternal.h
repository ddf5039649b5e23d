#pragma once
// What the analytic sources share: XOR marks on the active view, and sampling of a
// function along the x or y axis over the part of its range that can be seen.

#include "analytic/XyCurve.h"
#include "platform/ActiveView.h"
#include "platform/DC.h"

#include <algorithm>
#include <cmath>

namespace xy_detail {

// XOR drawing on the active view with the grey mark pen and no fill (for one scope:
// like the context it holds, it cannot be copied).
class XorMarks {
public:
    XorMarks()
    {
        m_oldRop = m_dc->SetROP2(R2_XORPEN);
        m_oldPen = m_dc->SelectPen(XorMarkPen());
        m_oldBrush = m_dc->SelectBrush(CBrush{BS_NULL});
    }
    ~XorMarks()
    {
        m_dc->SelectBrush(m_oldBrush);
        m_dc->SelectPen(m_oldPen);
        m_dc->SetROP2(m_oldRop);
    }
    CDC& dc() { return *m_dc; }
    // The 8-pixel square around a client point.
    void Square(CPoint c) { m_dc->Rectangle(c.x - 4, c.y - 4, c.x + 4, c.y + 4); }

private:
    CClientDC m_dc;
    int m_oldRop = R2_COPYPEN;
    CPen m_oldPen;
    CBrush m_oldBrush;
};

// Sample indices lo..hi (inclusive) kept to what can reach the plot area.
inline bool Visible(std::pair<int, int> window, int& lo, int& hi)
{
    if (lo > hi)
        std::swap(lo, hi);
    lo = std::max(lo, window.first);
    hi = std::min(hi, window.second);
    return lo <= hi;
}

// One run of a function over sample indices lo..hi: along x, y = f(x) at
// (O.x + i, O.y - trunc(f(x) s_y / u_y)); along y, x = f(y) at
// (O.x + trunc(f(y) s_x / u_x), O.y - i).
template <bool kAlongY, class F>
void SampleAlong(const XyMapping& m, int lo, int hi, F f, XySamples& out)
{
    if (!Visible(kAlongY ? m.VisibleY() : m.VisibleX(), lo, hi))
        return;
    ClearUpperVectorState();
    out.BeginRun();
    out.points.reserve(out.points.size() + std::size_t(hi - lo + 1));
    for (int i = lo; i <= hi; ++i) {
        if constexpr (kAlongY) {
            const double x = f(double(i) * m.uy / m.sy);
            const CPoint p(XyMapping::Clamp(double(m.origin.x) + std::trunc(x * m.sx / m.ux)),
                           XyMapping::Clamp(double(m.origin.y) - i));
            out.Add(p.x == XY_NO_POINT.x ? XY_NO_POINT : m.Rotate(p));
        } else {
            const double y = f(double(i) * m.ux / m.sx);
            const CPoint p(XyMapping::Clamp(double(m.origin.x) + i),
                           XyMapping::Clamp(double(m.origin.y) - std::trunc(y * m.sy / m.uy)));
            out.Add(p.y == XY_NO_POINT.y ? XY_NO_POINT : m.Rotate(p));
        }
    }
}

template <class F>
void SampleAlongX(const XyMapping& m, int lo, int hi, F f, XySamples& out)
{
    SampleAlong<false>(m, lo, hi, f, out);
}

template <class G>
void SampleAlongY(const XyMapping& m, int lo, int hi, G g, XySamples& out)
{
    SampleAlong<true>(m, lo, hi, g, out);
}

// The pixel row of a value on the y axis, or NaN.
inline double RowOf(const XyMapping& m, double y) { return double(m.origin.y) - std::trunc(y * m.sy / m.uy); }
inline double ColumnOf(const XyMapping& m, double x) { return double(m.origin.x) + std::trunc(x * m.sx / m.ux); }

} // namespace xy_detail
