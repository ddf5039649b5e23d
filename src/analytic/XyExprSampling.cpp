// How the expression curves sample, draw and are hit: y = f(x) and x = f(y) one value
// per pixel column or row, r = f(t), t = f(r) and x(t), y(t) by the adaptive walk.
#include "analytic/XyExprCurves.h"

#include "analytic/XyInternal.h"
#include "platform/DC.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// The pixel (O.x + trunc(dx), O.y - trunc(dy)), clamped, then turned about O.
CPoint TurnedPixel(const XyMapping& m, double dx, double dy)
{
    const int x = XyMapping::Clamp(double(m.origin.x) + std::trunc(dx));
    const int y = XyMapping::Clamp(double(m.origin.y) - std::trunc(dy));
    if (x == XY_NO_POINT.x || y == XY_NO_POINT.y)
        return XY_NO_POINT;
    return m.Rotate(CPoint(x, y));
}

// More than 3 pixels apart; a point with no value is far from every real one.
bool Far(CPoint a, CPoint b)
{
    if (a == XY_NO_POINT || b == XY_NO_POINT)
        return true;
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
    return dx * dx + dy * dy > 9;
}

bool Closer(CPoint a, CPoint b, double limit)
{
    if (a == XY_NO_POINT || b == XY_NO_POINT)
        return false;
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
    return dx * dx + dy * dy < limit * limit;
}

// A range of no length shows its one point: a dot of the curve's pen where the plot
// area holds it.
void DrawDot(CDC* pDC, const XyMapping& m, CPoint p, int width, COLORREF color)
{
    if (p == XY_NO_POINT || !m.plot.Contains(p.x, p.y))
        return;
    const CPen old = pDC->SelectPen(CPen{PS_INSIDEFRAME, width, color, true});
    const CPoint dot[2] = {p, CPoint(p.x + 1, p.y)}; // one pixel: lines leave out their last
    pDC->Polyline(dot, 2);
    pDC->SelectPen(old);
}

// The walked range in ascending order; false when it has no finite span.
bool OrderedRange(double& start, double& end)
{
    if (start > end)
        std::swap(start, end);
    return std::isfinite(start) && std::isfinite(end) && std::isfinite(end - start);
}

} // namespace

double XyMinimumStep(double span)
{
    const double small = span * 0.00002;
    if (small < 0.00002)
        return small;
    if (small > 0.00006)
        return span * 6.666666666666667e-6;
    return 0.00002;
}

void XyAdaptiveWalk(double start, double end, double step, double minStep, const std::function<CPoint(double)>& pointAt,
                    XySamples& out)
{
    if (!OrderedRange(start, end))
        return; // a range with no finite span has no first step
    ClearUpperVectorState();
    out.BeginRun();
    // The walk starts at the pixel of its first value, drawn.
    CPoint prev = pointAt(start);
    out.Add(prev);
    if (!(end > start))
        return;
    // Spans so small that a fraction of them is no number still move.
    if (!(minStep > 0))
        minStep = end - start;
    if (!(step >= minStep))
        step = minStep;
    double v = start;
    int repeat = 0;
    for (int tries = 0; tries < XY_WALK_STEP_LIMIT && v < end; ++tries) {
        if (repeat > 3) {
            repeat = 0;
            step *= 1.1;
        }
        double candidate = v + step;
        if (candidate >= end) {
            // The last step ends on the range's end.
            candidate = end;
            step = end - v;
        }
        if (!(candidate > v))
            break; // v is so large that the step no longer moves it
        const CPoint p = pointAt(candidate);
        if (p == prev) {
            ++repeat;
            v = candidate;
            continue;
        }
        if (Far(p, prev)) {
            step *= 0.9;
            if (step >= minStep)
                continue;
            step = minStep;
        }
        repeat = 0;
        v = candidate;
        out.Add(p);
        prev = p;
    }
}

// ---- y = f(x), x = f(y) ------------------------------------------------------------------

void CXyFunctionCurve::Sample(const XyMapping& m, XySamples& out) const
{
    if (!m_expr.IsValid())
        return;
    const bool alongY = m_nKind == 1;
    int lo = alongY ? m.IntIdxY(m_dStart) : m.IntIdxX(m_dStart);
    int hi = alongY ? m.IntIdxY(m_dEnd) : m.IntIdxX(m_dEnd);
    if (!xy_detail::Visible(alongY ? m.VisibleY() : m.VisibleX(), lo, hi))
        return;
    ClearUpperVectorState();
    out.BeginRun();
    out.points.reserve(out.points.size() + std::size_t(hi - lo + 1));
    const double u = alongY ? m.uy : m.ux;
    const int s = alongY ? m.sy : m.sx;
    // A lane of values at a time: the evaluator runs each operation over all of them.
    constexpr int kLane = 256;
    double values[kLane], results[kLane];
    int errors[kLane];
    for (std::int64_t first = lo; first <= hi; first += kLane) {
        const int n = int(std::min<std::int64_t>(kLane, std::int64_t(hi) - first + 1));
        for (int k = 0; k < n; ++k)
            values[k] = double(first + k) * u / s;
        m_expr.Get().EvaluateMany(values, results, errors, std::size_t(n));
        for (int k = 0; k < n; ++k) {
            const double i = double(first + k);
            if (errors[k] != ee::kEvalOk) {
                out.Add(XY_NO_POINT); // no value here: the line breaks
                continue;
            }
            const double along = alongY ? m.sx * results[k] / m.ux : m.sy * results[k] / m.uy;
            out.Add(alongY ? TurnedPixel(m, along, i) : TurnedPixel(m, i, along));
        }
    }
}

bool CXyFunctionCurve::HitCurve(const XyMapping& m, CPoint p) const
{
    const CPoint u = m.RotateBack(p);
    double f = 0;
    if (m_nKind == 1) {
        const double y = (double(m.origin.y) - u.y) * m.uy / m.sy;
        return m_expr.Evaluate(y, f) && Near(xy_detail::ColumnOf(m, f), u.x, 6);
    }
    const double x = (double(u.x) - m.origin.x) * m.ux / m.sx;
    return m_expr.Evaluate(x, f) && Near(xy_detail::RowOf(m, f), u.y, 6);
}

// ---- r = f(t), t = f(r) ------------------------------------------------------------------

void CXyPolarCurve::WalkRange(double& start, double& end) const
{
    const double mf = m_nKind == 0 && m_bPiUnit == 1 ? kPi : 1;
    start = m_dStart * mf;
    end = m_dEnd * mf;
}

CPoint CXyPolarCurve::PointAt(const XyMapping& m, double v) const
{
    double f = 0;
    if (!m_expr.Evaluate(v, f))
        return XY_NO_POINT;
    const double angle = m_nKind == 1 ? f : v;
    const double radius = m_nKind == 1 ? v : f;
    return TurnedPixel(m, std::cos(angle) * m.sx * radius / m.ux, std::sin(angle) * m.sy * radius / m.uy);
}

void CXyPolarCurve::Sample(const XyMapping& m, XySamples& out) const
{
    double start, end;
    WalkRange(start, end);
    if (!m_expr.IsValid() || !OrderedRange(start, end))
        return;
    const double span = end - start;
    double step;
    if (m_nKind == 0) {
        step = span < 0.0017453 ? span * 0.2 : 0.0017453; // a tenth of a degree
    } else {
        step = m.ux == 0 ? 0.01 : m.ux / m.sx; // one pixel of x
        if (step > span)
            step = span / 2;
    }
    XyAdaptiveWalk(start, end, step, XyMinimumStep(span), [&](double v) { return PointAt(m, v); }, out);
}

void CXyPolarCurve::Draw(CDC* pDC)
{
    double start, end;
    WalkRange(start, end);
    XyMapping m;
    if (pDC && start == end && m_expr.IsValid() && GetMapping(pDC->GetResolution(), m))
        DrawDot(pDC, m, PointAt(m, start), PixelWidth(pDC->GetResolution()), m_crColor);
    else
        DrawPolyline(pDC);
}

bool CXyPolarCurve::HitCurve(const XyMapping& m, CPoint p) const
{
    double start, end;
    WalkRange(start, end);
    if (!m_expr.IsValid() || !OrderedRange(start, end))
        return false;
    const CPoint u = m.RotateBack(p);
    const double x = (double(u.x) - m.origin.x) * m.ux / m.sx;
    const double y = -(double(u.y) - m.origin.y) * m.uy / m.sy;
    const auto hits = [&](double v) { return v >= start && v <= end && Closer(PointAt(m, v), p, 6); };
    if (m_nKind == 1) {
        const double rho = std::hypot(x, y);
        return hits(rho) || hits(-rho);
    }
    const double theta = std::atan2(y, x);
    constexpr double kTurn = 2 * kPi;
    // The turns the range covers and two more each side; a range of millions of turns
    // is tried from its start as far as a click may cost.
    constexpr double kMaxTurns = 100000;
    const double first = std::floor(start / kTurn) - 2;
    const double last = std::min(std::ceil(end / kTurn) + 2, first + kMaxTurns);
    for (double k = first; k <= last; ++k) {
        const double a = theta + kTurn * k;
        if (hits(a) || hits(a + kPi) || hits(a - kPi))
            return true;
    }
    return false;
}

// ---- x(t), y(t) ----------------------------------------------------------------------------

CPoint CXyParametricCurve::PointAt(const XyMapping& m, double t) const
{
    double x = 0, y = 0;
    if (!m_exprX.Evaluate(t, x) || !m_exprY.Evaluate(t, y))
        return XY_NO_POINT;
    return TurnedPixel(m, m.sx * x / m.ux, m.sy * y / m.uy);
}

void CXyParametricCurve::Sample(const XyMapping& m, XySamples& out) const
{
    double start = m_dTs, end = m_dTe;
    if (!m_exprX.IsValid() || !m_exprY.IsValid() || !OrderedRange(start, end))
        return;
    const double span = end - start;
    const double step = span < 0.01 ? span * 0.2 : 0.01;
    XyAdaptiveWalk(start, end, step, XyMinimumStep(span), [&](double t) { return PointAt(m, t); }, out);
}

void CXyParametricCurve::Draw(CDC* pDC)
{
    XyMapping m;
    if (pDC && m_dTs == m_dTe && m_exprX.IsValid() && m_exprY.IsValid() && GetMapping(pDC->GetResolution(), m))
        DrawDot(pDC, m, PointAt(m, m_dTs), PixelWidth(pDC->GetResolution()), m_crColor);
    else
        DrawPolyline(pDC);
}
