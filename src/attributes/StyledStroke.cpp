#include "attributes/StyledStroke.h"

#include "attributes/LineAttr.h"

#include <QPaintDevice>
#include <QPainter>
#include <QRectF>
#include <QTransform>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

using i64 = std::int64_t;
__extension__ typedef __int128 i128; // products of two 33-bit step counts

// Halving deeper than this gains nothing a pixel could show; it also bounds the
// recursion on degenerate or enormous curves.
constexpr int kMaxMeasureDepth = 20;
// Curves longer than this are cut where they leave the device instead of being
// measured dash by dash along their whole length.
constexpr double kLongCurve = 16384.0;
constexpr int kMaxSplitDepth = 48;
// Devices that cannot tell their size (an unsized generator) get this square.
constexpr int kUnknownDeviceSize = 32768;
// Control arm of a quarter-ellipse Bézier, as a fraction of the full axis.
constexpr double kEllipseArm = 0.2761423749154;

// H: add 0.5 and truncate toward zero, saturated to 32 bits.
int HRound(double v)
{
    if (std::isnan(v))
        return 0;
    const double r = std::trunc(v + 0.5);
    if (r <= double(INT_MIN))
        return INT_MIN;
    if (r >= double(INT_MAX))
        return INT_MAX;
    return int(r);
}

CPoint HRound(const DPoint& p) { return CPoint(HRound(p.x), HRound(p.y)); }

double Dist(const DPoint& a, const DPoint& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

double ControlLength(const CubicBezier& q)
{
    return Dist(q.p[0], q.p[1]) + Dist(q.p[1], q.p[2]) + Dist(q.p[2], q.p[3]);
}

DPoint Lerp(const DPoint& a, const DPoint& b, double t)
{
    // Exact at t = 0 and t = 1, so a split at the end reproduces the end point.
    return DPoint(a.x * (1 - t) + b.x * t, a.y * (1 - t) + b.y * t);
}

struct ArcMeasure {
    double L = 0; // target length; reaching it sets found
    double a = 0; // length accumulated
    double t = 0; // parameter accumulated
    bool found = false;
};

void Measure(ArcMeasure& m, const CubicBezier& q, int depth)
{
    if (m.found)
        return;
    const double p = ControlLength(q);
    const double s = Dist(q.p[0], q.p[3]);
    const double share = std::ldexp(1.0, -depth);
    const bool flat = p - s <= 0.5 || depth >= kMaxMeasureDepth;
    if (flat && m.a + p <= m.L + 0.5) {
        m.a += p;
        m.t += share;
        if (std::abs(m.a - m.L) <= 0.5)
            m.found = true;
        return;
    }
    if (depth >= kMaxMeasureDepth) {
        // Too small to halve again but longer than what is left: take it as straight.
        const double f = p > 0 ? std::clamp((m.L - m.a) / p, 0.0, 1.0) : 0.0;
        m.a += f * p;
        m.t += f * share;
        m.found = true;
        return;
    }
    CubicBezier head, tail;
    SplitBezier(q, 0.5, head, tail);
    Measure(m, head, depth + 1);
    if (!m.found)
        Measure(m, tail, depth + 1);
}

double CurveLength(const CubicBezier& q, int depth)
{
    const double p = ControlLength(q);
    const double s = Dist(q.p[0], q.p[3]);
    // Only used for curves far off the device: a relative tolerance keeps huge ones cheap.
    if (depth >= kMaxMeasureDepth || p - s <= std::max(0.5, p * 1e-6))
        return p;
    CubicBezier head, tail;
    SplitBezier(q, 0.5, head, tail);
    return CurveLength(head, depth + 1) + CurveLength(tail, depth + 1);
}

struct Box {
    double left, top, right, bottom;
};

Box ControlBox(const CubicBezier& q)
{
    Box b{q.p[0].x, q.p[0].y, q.p[0].x, q.p[0].y};
    for (const DPoint& p : q.p) {
        b.left = std::min(b.left, p.x);
        b.top = std::min(b.top, p.y);
        b.right = std::max(b.right, p.x);
        b.bottom = std::max(b.bottom, p.y);
    }
    return b;
}

// One segment of the integer line walk. After k steps the major coordinate has moved
// k and the minor one floor(k * m / n), which is what the step-by-step walk with the
// error term e = n, e -= m, e <= 0: step minor, e += n produces.
struct LineWalk {
    bool yMajor = false;
    i64 n = 0;      // steps, along the major axis
    i64 m = 0;      // minor steps
    int sMajor = 1; // direction of each step
    int sMinor = 0;
    i64 a0 = 0;     // start, major axis
    i64 b0 = 0;     // start, minor axis

    CPoint At(i64 k) const
    {
        const i64 a = a0 + sMajor * k;
        const i64 b = b0 + sMinor * i64(i128(k) * m / n);
        return yMajor ? CPoint(int(b), int(a)) : CPoint(int(a), int(b));
    }
};

} // namespace

int StyledPenWidth(int nWidth)
{
    const i64 w = i64(nWidth) * 144 / 2540;
    return int(std::clamp<i64>(w, 0, MAX_STYLED_PEN_WIDTH));
}

DashPattern MakeDashPattern(int bRoundEnds, int w, int nStyle)
{
    // A zero pattern would never end a dash: thin pens dash as one-pixel pens.
    w = std::clamp(w, 1, MAX_STYLED_PEN_WIDTH);
    int D, G, P;
    if (bRoundEnds) {
        D = 2 * w;
        G = 2 * w;
        P = 1;
    } else {
        D = 3 * w;
        G = w;
        P = w;
    }
    // Unsigned, so negative styles count as large ones and draw like style 11.
    if (unsigned(nStyle) > 6u)
        G *= 2;

    DashPattern pat;
    auto set = [&pat](std::initializer_list<int> lengths) {
        pat.count = 0;
        for (int v : lengths)
            pat.lengths[std::size_t(pat.count++)] = v;
    };
    switch (nStyle) {
    case 1: break;
    case 2:
    case 7: set({D, G}); break;
    case 3:
    case 8: set({P, G}); break;
    case 4:
    case 9: set({D, G, P, G}); break;
    case 5:
    case 10: set({D, G, P, G, P, G}); break;
    default: set({D, G, P, G, P, G, P, G}); break;
    }
    return pat;
}

CPen MakeStyledPen(int w, COLORREF crColor, int bRoundEnds)
{
    return CPen{PS_SOLID, std::clamp(w, 0, MAX_STYLED_PEN_WIDTH), crColor & 0x00FFFFFFu, bRoundEnds != 0};
}

void SplitBezier(const CubicBezier& q, double t, CubicBezier& head, CubicBezier& tail)
{
    const DPoint p01 = Lerp(q.p[0], q.p[1], t);
    const DPoint p12 = Lerp(q.p[1], q.p[2], t);
    const DPoint p23 = Lerp(q.p[2], q.p[3], t);
    const DPoint p012 = Lerp(p01, p12, t);
    const DPoint p123 = Lerp(p12, p23, t);
    const DPoint mid = Lerp(p012, p123, t);
    const CubicBezier h{{q.p[0], p01, p012, mid}};
    const CubicBezier r{{mid, p123, p23, q.p[3]}};
    head = h;
    tail = r;
}

double ArcParameter(const CubicBezier& q, int& nRemaining)
{
    // Near the end of an element, measure from the rounded start the path really has.
    double c = 0;
    if (nRemaining <= 2)
        c = Dist(q.p[0], q.p[3]) - Dist(DPoint(HRound(q.p[0].x), HRound(q.p[0].y)), q.p[3]);
    ArcMeasure m;
    m.L = nRemaining + c;
    m.found = m.L == 0;
    Measure(m, q, 0);
    const i64 used = HRound(m.a - c);
    nRemaining = int(std::max<i64>(i64(nRemaining) - used, 0));
    return std::clamp(m.t, 0.0, 1.0);
}

// --- DashStroker -------------------------------------------------------------------

DashStroker::DashStroker(CDC& dc, const DashPattern& pattern, int nPenWidth) : m_dc(dc), m_pattern(pattern)
{
    m_pattern.count = std::clamp(pattern.count, 0, int(m_pattern.lengths.size()));
    int longest = 0;
    for (int i = 0; i < m_pattern.count; ++i) {
        int& len = m_pattern.lengths[std::size_t(i)];
        len = std::max(len, 1); // an element must end, or the walk never moves on
        m_nPeriod += len;
        longest = std::max(longest, len);
    }
    m_nRemaining = m_pattern.count > 0 ? m_pattern.lengths[0] : 0;
    m_ptCur = dc.GetCurrentPosition();

    // What lies farther off the device than a mitred corner or a cap reaches is
    // never drawn. Dash lengths grow with the pen, so they bound it when no width is given.
    const i64 margin = 2 * i64(std::max(std::clamp(nPenWidth, 0, MAX_STYLED_PEN_WIDTH), longest)) + 8;
    const QPainter* painter = dc.Painter();
    if (!painter || !painter->device())
        return; // the null context: nothing is visible
    int width = painter->device()->width();
    int height = painter->device()->height();
    if (width <= 0 || height <= 0)
        width = height = kUnknownDeviceSize;
    bool invertible = false;
    const QTransform toLogical = painter->combinedTransform().inverted(&invertible);
    if (!invertible)
        return;
    const QRectF r = toLogical.mapRect(QRectF(0, 0, width, height));
    auto clampd = [](double v) { return std::clamp(v, -1e15, 1e15); };
    if (!std::isfinite(r.left()) || !std::isfinite(r.top()) || !std::isfinite(r.right()) || !std::isfinite(r.bottom()))
        return;
    m_visible.left = i64(std::floor(clampd(r.left()))) - margin;
    m_visible.top = i64(std::floor(clampd(r.top()))) - margin;
    m_visible.right = i64(std::ceil(clampd(r.right()))) + margin;
    m_visible.bottom = i64(std::ceil(clampd(r.bottom()))) + margin;
}

void DashStroker::NextElement()
{
    m_nIndex = (m_nIndex + 1) % m_pattern.count;
    m_nRemaining = m_pattern.lengths[std::size_t(m_nIndex)];
}

void DashStroker::Advance(std::int64_t steps)
{
    while (steps > 0) {
        if (steps < m_nRemaining) {
            m_nRemaining -= int(steps);
            return;
        }
        steps -= m_nRemaining;
        NextElement();
        if (m_nIndex == 0 && steps >= m_nPeriod)
            steps %= m_nPeriod;
    }
}

void DashStroker::MoveTo(int x, int y)
{
    m_nIndex = 0;
    if (m_pattern.count > 0)
        m_nRemaining = m_pattern.lengths[0];
    m_ptCur = CPoint(x, y);
    m_dc.MoveTo(x, y);
}

namespace {

// Steps k in [0, n] whose walk point lies inside the inclusive bounds form one
// interval, because both coordinates move monotonically.
bool StepsInside(const LineWalk& w, i64 left, i64 top, i64 right, i64 bottom, i64& kLo, i64& kHi)
{
    if (right < left || bottom < top)
        return false;
    const i64 A0 = w.yMajor ? top : left, A1 = w.yMajor ? bottom : right;
    const i64 B0 = w.yMajor ? left : top, B1 = w.yMajor ? right : bottom;
    i64 lo = 0, hi = w.n;
    if (w.sMajor > 0) {
        lo = std::max(lo, A0 - w.a0);
        hi = std::min(hi, A1 - w.a0);
    } else {
        lo = std::max(lo, w.a0 - A1);
        hi = std::min(hi, w.a0 - A0);
    }
    if (lo > hi)
        return false;
    if (w.m == 0) {
        if (w.b0 < B0 || w.b0 > B1)
            return false;
    } else {
        // Minor steps taken, q = floor(k * m / n), must lie in [qLo, qHi].
        i64 qLo = w.sMinor > 0 ? B0 - w.b0 : w.b0 - B1;
        i64 qHi = w.sMinor > 0 ? B1 - w.b0 : w.b0 - B0;
        qLo = std::max<i64>(qLo, 0);
        qHi = std::min(qHi, w.m);
        if (qLo > qHi)
            return false;
        const i128 kMin = (i128(qLo) * w.n + w.m - 1) / w.m;
        const i128 kMax = (i128(qHi + 1) * w.n - 1) / w.m;
        lo = i64(std::max<i128>(lo, kMin));
        hi = i64(std::min<i128>(hi, kMax));
    }
    if (lo > hi)
        return false;
    kLo = lo;
    kHi = hi;
    return true;
}

} // namespace

void DashStroker::LineTo(int x, int y)
{
    if (m_pattern.count == 0) {
        m_dc.LineTo(x, y);
        m_ptCur = CPoint(x, y);
        return;
    }
    const i64 dx = i64(x) - m_ptCur.x;
    const i64 dy = i64(y) - m_ptCur.y;
    LineWalk w;
    w.yMajor = std::llabs(dx) < std::llabs(dy);
    const i64 dMajor = w.yMajor ? dy : dx;
    const i64 dMinor = w.yMajor ? dx : dy;
    w.n = std::llabs(dMajor);
    w.m = std::llabs(dMinor);
    w.sMajor = dMajor < 0 ? -1 : 1;
    w.sMinor = dMinor < 0 ? -1 : dMinor > 0 ? 1 : 0;
    w.a0 = w.yMajor ? m_ptCur.y : m_ptCur.x;
    w.b0 = w.yMajor ? m_ptCur.x : m_ptCur.y;

    if (w.n == 0) {
        if (Drawing())
            m_dc.LineTo(x, y);
        m_ptCur = CPoint(x, y);
        return;
    }

    i64 kLo = 0, kHi = -1;
    if (!StepsInside(w, m_visible.left, m_visible.top, m_visible.right, m_visible.bottom, kLo, kHi)) {
        // Nothing of this segment can show: only the pattern moves on.
        Advance(w.n);
        if (Drawing())
            m_dc.MoveTo(x, y);
        m_ptCur = CPoint(x, y);
        return;
    }

    // Skip to the step before the visible part; a dash already running there starts
    // where the whole walk would have started it.
    const i64 kStart = kLo > 0 ? kLo - 1 : 0;
    if (kStart > 0) {
        Advance(kStart);
        if (Drawing()) {
            const i64 began = kStart - (m_pattern.lengths[std::size_t(m_nIndex)] - m_nRemaining);
            if (began > 0) {
                const CPoint p = w.At(began);
                m_dc.MoveTo(p.x, p.y);
            }
        }
    }

    const CPoint p0 = w.At(kStart);
    i64 major = w.yMajor ? p0.y : p0.x;
    i64 minor = w.yMajor ? p0.x : p0.y;
    i64 e = w.n - i64(i128(kStart) * w.m % w.n);
    for (i64 k = kStart + 1; k <= kHi; ++k) {
        e -= w.m;
        if (e <= 0) {
            minor += w.sMinor;
            e += w.n;
        }
        major += w.sMajor;
        if (--m_nRemaining == 0) {
            NextElement();
            const int px = int(w.yMajor ? minor : major);
            const int py = int(w.yMajor ? major : minor);
            if (Drawing())
                m_dc.MoveTo(px, py); // a gap has ended
            else
                m_dc.LineTo(px, py); // a dash has ended
        }
    }

    if (kHi == w.n) {
        if (Drawing())
            m_dc.LineTo(x, y);
    } else {
        // Leaving the device: finish the dash in progress where the whole walk would
        // end it, then only move the pattern on.
        bool atEnd = false;
        if (Drawing()) {
            const i64 ends = kHi + m_nRemaining;
            if (ends >= w.n) {
                m_dc.LineTo(x, y);
                atEnd = true;
            } else {
                const CPoint p = w.At(ends);
                m_dc.LineTo(p.x, p.y);
            }
        }
        Advance(w.n - kHi);
        if (Drawing() && !atEnd)
            m_dc.MoveTo(x, y);
    }
    m_ptCur = CPoint(x, y);
}

void DashStroker::BezierTo(CPoint p1, CPoint p2, CPoint p3)
{
    BezierTo(DPoint(p1.x, p1.y), DPoint(p2.x, p2.y), DPoint(p3.x, p3.y));
}

void DashStroker::BezierTo(DPoint p1, DPoint p2, DPoint p3)
{
    for (double v : {p1.x, p1.y, p2.x, p2.y, p3.x, p3.y}) {
        if (!std::isfinite(v) || v < double(INT_MIN) || v > double(INT_MAX))
            return;
    }
    if (m_pattern.count == 0) {
        const CPoint pts[3] = {HRound(p1), HRound(p2), HRound(p3)};
        m_dc.PolyBezierTo(pts, 3);
        m_ptCur = pts[2];
        return;
    }
    const CubicBezier q{{DPoint(m_ptCur.x, m_ptCur.y), p1, p2, p3}};
    WalkCurve(q, 0);
}

void DashStroker::WalkCurve(const CubicBezier& q, int depth)
{
    if (depth < kMaxSplitDepth && ControlLength(q) > kLongCurve) {
        const Box b = ControlBox(q);
        const bool inside = b.left >= double(m_visible.left) && b.right <= double(m_visible.right) &&
                            b.top >= double(m_visible.top) && b.bottom <= double(m_visible.bottom);
        if (!inside) {
            const bool disjoint = m_visible.IsEmpty() || b.right < double(m_visible.left) ||
                                  b.left > double(m_visible.right) || b.bottom < double(m_visible.top) ||
                                  b.top > double(m_visible.bottom);
            if (disjoint) {
                SkipCurve(q);
            } else {
                CubicBezier head, tail;
                SplitBezier(q, 0.5, head, tail);
                WalkCurve(head, depth + 1);
                WalkCurve(tail, depth + 1);
            }
            return;
        }
    }
    DashCurve(q);
}

void DashStroker::DashCurve(CubicBezier q)
{
    // Every pass but the last ends an element and eats into the curve; the bound only
    // guards against arithmetic surprises, and then the rest goes to the current element.
    const double budget = 16 * ControlLength(q) + 256;
    for (double pass = 0; pass < budget; ++pass) {
        const double t = ArcParameter(q, m_nRemaining);
        CubicBezier head, tail;
        SplitBezier(q, t, head, tail);
        q = tail;
        const CPoint c1 = HRound(head.p[1]), c2 = HRound(head.p[2]), c3 = HRound(head.p[3]);
        m_ptCur = c3;
        if (Drawing()) {
            const CPoint pts[3] = {c1, c2, c3};
            m_dc.PolyBezierTo(pts, 3);
        } else {
            m_dc.MoveTo(c3.x, c3.y);
        }
        if (m_nRemaining != 0)
            return; // the curve ended inside the current element
        NextElement();
        if (t >= 1.0)
            return; // the curve is used up; the next element starts on the next call
    }
    const CPoint pts[3] = {HRound(q.p[1]), HRound(q.p[2]), HRound(q.p[3])};
    m_ptCur = pts[2];
    if (Drawing())
        m_dc.PolyBezierTo(pts, 3);
    else
        m_dc.MoveTo(m_ptCur.x, m_ptCur.y);
}

void DashStroker::SkipCurve(const CubicBezier& q)
{
    Advance(i64(CurveLength(q, 0) + 0.5));
    m_ptCur = HRound(q.p[3]);
    if (Drawing())
        m_dc.MoveTo(m_ptCur.x, m_ptCur.y);
}

// --- Segments and ellipses ---------------------------------------------------------

namespace {

void StrokeWithStyledPen(CDC& dc, int w, COLORREF crColor, int bRoundEnds)
{
    const CPen old = dc.SelectPen(MakeStyledPen(w, crColor, bRoundEnds));
    dc.StrokePath();
    dc.SelectPen(old);
}

void BuildEllipsePath(CDC& dc, const CPoint pts[13], bool close)
{
    dc.BeginPath();
    dc.MoveTo(pts[0].x, pts[0].y);
    dc.PolyBezierTo(pts + 1, 12);
    if (close)
        dc.CloseFigure();
    dc.EndPath();
}

void FillEllipse(CDC& dc, const CPoint pts[13], int w, COLORREF color)
{
    BuildEllipsePath(dc, pts, false);
    const CRgn inside = dc.PathToRegion();

    // The outline band is filled too, so no white seam shows under a dashed outline.
    BuildEllipsePath(dc, pts, true);
    const CPen old = dc.SelectPen(CPen{PS_SOLID, w + 4, color, true});
    dc.WidenPath();
    dc.SelectPen(old);
    CRgn area = dc.PathToRegion();
    area.Union(inside);

    CRgn saved;
    const bool hadClip = dc.GetClipRgn(saved);
    // Clipping set by the caller (a repaint region) still limits the fill.
    if (hadClip)
        area = CRgn(area.Region().intersected(saved.Region()));
    dc.SelectClipRgn(&area);
    int l = pts[0].x, t = pts[0].y, r = pts[0].x, b = pts[0].y;
    for (int i = 1; i < 13; ++i) {
        l = std::min(l, pts[i].x);
        t = std::min(t, pts[i].y);
        r = std::max(r, pts[i].x);
        b = std::max(b, pts[i].y);
    }
    dc.FillSolidRect(CRect(l, t, r, b), color);
    dc.SelectClipRgn(hadClip ? &saved : nullptr);
}

} // namespace

void StrokeStyledSegment(CDC& dc, int x1, int y1, int x2, int y2, int nStyle, int w, COLORREF crColor,
                         int bRoundEnds)
{
    if (nStyle == 0)
        return;
    w = std::clamp(w, 0, MAX_STYLED_PEN_WIDTH);
    DashStroker stroker(dc, MakeDashPattern(bRoundEnds, w, nStyle), w);
    dc.BeginPath();
    stroker.MoveTo(x1, y1);
    stroker.LineTo(x2, y2);
    dc.EndPath();
    StrokeWithStyledPen(dc, w, crColor, bRoundEnds);
}

void StrokeStyledLine(CDC& dc, int x1, int y1, int x2, int y2, int nStyle, int nWidth, COLORREF crColor,
                      int bRoundEnds)
{
    StrokeStyledSegment(dc, x1, y1, x2, y2, nStyle, StyledPenWidth(nWidth), crColor, bRoundEnds);
}

void StrokeStyledLine(CDC& dc, int x1, int y1, int x2, int y2, const LineAttr& attr)
{
    StrokeStyledLine(dc, x1, y1, x2, y2, attr.nStyle, attr.nWidth, attr.crColor, attr.bRoundEnds);
}

void GetEllipseControlPoints(int l, int t, int r, int b, int angle, CPoint out[13])
{
    const i64 mx = (i64(l) + r) / 2; // halved toward zero
    const i64 my = (i64(t) + b) / 2;
    const i64 kx = i64(std::trunc(double(i64(r) - l) * kEllipseArm));
    const i64 ky = i64(std::trunc(double(i64(b) - t) * kEllipseArm));
    const i64 pts[13][2] = {
        {l, my},      {l, my - ky}, {mx - kx, t}, {mx, t},      {mx + kx, t}, {r, my - ky}, {r, my},
        {r, my + ky}, {mx + kx, b}, {mx, b},      {mx - kx, b}, {l, my + ky}, {l, my},
    };
    const double theta = angle * std::numbers::pi / 18000.0;
    const double cs = std::cos(theta);
    const double sn = std::sin(theta);
    const double cx = double(mx), cy = double(my);
    for (int i = 0; i < 13; ++i) {
        const double dx = double(pts[i][0] - mx);
        const double dy = double(pts[i][1] - my);
        out[i] = CPoint(HRound(cx + dx * cs + dy * sn), HRound(cy + dy * cs - dx * sn));
    }
}

void DrawStyledEllipse(CDC& dc, int l, int t, int r, int b, int angle, int nStyle, int nWidth, COLORREF crColor,
                       int bRoundEnds, int fill)
{
    const int w = StyledPenWidth(nWidth);
    CPoint pts[13];
    GetEllipseControlPoints(l, t, r, b, angle, pts);
    if (fill != NO_FILL)
        FillEllipse(dc, pts, w, COLORREF(fill) & 0x00FFFFFFu);
    if (nStyle == 0)
        return;
    DashStroker stroker(dc, MakeDashPattern(bRoundEnds, w, nStyle), w);
    dc.BeginPath();
    stroker.MoveTo(pts[0].x, pts[0].y);
    for (int i = 1; i < 13; i += 3)
        stroker.BezierTo(pts[i], pts[i + 1], pts[i + 2]);
    dc.EndPath();
    StrokeWithStyledPen(dc, w, crColor, bRoundEnds);
}

void DrawStyledEllipse(CDC& dc, int l, int t, int r, int b, int angle, const LineAttr& attr, int fill)
{
    DrawStyledEllipse(dc, l, t, r, b, angle, attr.nStyle, attr.nWidth, attr.crColor, attr.bRoundEnds, fill);
}
