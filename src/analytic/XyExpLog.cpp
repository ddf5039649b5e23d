// CXyExpLogCurve: y = A a^(kx + b) + c and y = A log_a(kx + b) + c.
#include "analytic/XyCurves.h"

#include "analytic/XyInternal.h"
#include "platform/Archive.h"

#include <cmath>
#include <limits>

void CXyExpLogCurve::WriteFields(CArchive& ar) const
{
    WriteFormWord(ar, m_nKind);
    WriteDoubles(ar, {m_dA, m_dBase, m_dB, m_dC, m_dK});
    WriteRange(ar, m_dXs, m_dXe);
}

void CXyExpLogCurve::ReadFields(CArchive& ar)
{
    m_nKind = ReadFormWord(ar);
    ReadDoubles(ar, {&m_dA, &m_dBase, &m_dB, &m_dC, &m_dK});
    ReadRange(ar, m_dXs, m_dXe);
    CheckForm(ar, m_nKind, 1);
}

void CXyExpLogCurve::Normalize()
{
    if (m_dXs > m_dXe)
        std::swap(m_dXs, m_dXe);
    // For a logarithm a negative end moves to 0.05, so -2..2 becomes 0.05..2.
    if (m_nKind == 1) {
        if (m_dXs < 0)
            m_dXs = 0.05;
        if (m_dXe < 0)
            m_dXe = 0.05;
    }
}

double CXyExpLogCurve::Evaluate(double x) const
{
    const double u = m_dK * x + m_dB;
    if (m_nKind == 0)
        return m_dA * std::pow(m_dBase, u) + m_dC;
    // log of a value <= 0, or base 1: no real value. log(0) is -inf, not NaN: left
    // to the clamp it became a point far off, and a line ran from it to the border.
    if (!(u > 0))
        return std::numeric_limits<double>::quiet_NaN();
    return m_dA * std::log(u) / std::log(m_dBase) + m_dC;
}

void CXyExpLogCurve::Sample(const XyMapping& m, XySamples& out) const
{
    xy_detail::SampleAlongX(m, m.IntIdxX(m_dXs), m.IntIdxX(m_dXe), [this](double x) { return Evaluate(x); }, out);
}

bool CXyExpLogCurve::HitCurve(const XyMapping& m, CPoint p) const
{
    // The click is turned back first, because RowOf gives a row of the unrotated plot.
    const CPoint u = m.RotateBack(p);
    const double x = (double(u.x) - m.origin.x) * m.ux / m.sx;
    return Near(xy_detail::RowOf(m, Evaluate(x)), u.y, 6);
}

void CXyExpLogCurve::ForEachParam(const std::function<void(const char*, double)>& fn) const
{
    fn("kind", m_nKind);
    fn("A", m_dA);
    fn("base", m_dBase);
    fn("b", m_dB);
    fn("c", m_dC);
    fn("k", m_dK);
    fn("xs", m_dXs);
    fn("xe", m_dXe);
}
