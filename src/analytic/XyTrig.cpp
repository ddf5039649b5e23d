// CXyTrigCurve: the eight trigonometric and inverse trigonometric functions, with
// branches one period apart for tg, ctg, arctg and arcctg.
#include "analytic/XyCurves.h"

#include "analytic/XyInternal.h"
#include "platform/Archive.h"
#include "platform/Units.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

int Sgn(std::int64_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// trunc(v), kept where later sums of a few such values cannot overflow.
std::int64_t TruncClamped(double v, double limit)
{
    // NaN would pass through clamp, and converting it to an integer is undefined. Infinities need
    // no such test: they clamp to the limit.
    if (std::isnan(v))
        return 0;
    return std::int64_t(std::clamp(std::trunc(v), -limit, limit));
}

constexpr double kRunLimit = 1e12;   // period counts
constexpr double kPixelLimit = 4e7;  // pixel offsets

// The branches over the range s..e of a function of period r: the index t of the
// first (counted in half periods; `bySign` moves both ends by their sign, as tg and
// arctg count them) and how many there are, at least one.
struct Branches {
    // Callers use t / 2 as the index of the first branch, rounding toward zero, so -3 gives -1.
    std::int64_t t;
    std::int64_t count;
};

// For tg with r = 1 over -0.5..1.5, M is -1 and N is 3, so t = -1, w = 3 and the count is 5 / 2 =
// 2: the branches centred on 0 and 1. For ctg over 0..2, t = 0 and w = 4 also give two, 0..1 and
// 1..2.
Branches BranchesOver(double s, double e, double r, bool bySign)
{
    std::int64_t M = TruncClamped(2 * s / r, kRunLimit);
    std::int64_t N = TruncClamped(2 * e / r, kRunLimit);
    if (M > N)
        std::swap(M, N);
    const std::int64_t t = 2 * (M / 2) + (bySign ? Sgn(M) : 0);
    const std::int64_t w = 2 * (N / 2) + (bySign ? Sgn(N) : 0);
    return {t, std::max<std::int64_t>(1, (w - t + 1) / 2)};
}

} // namespace

// The kind goes last, after the numbers it governs; ReadFields depends on this order.
void CXyTrigCurve::WriteFields(CArchive& ar) const
{
    WriteFormWord(ar, m_nPiUnit);
    WriteDoubles(ar, {m_dXs, m_dXe});
    WriteRange(ar, m_dYs, m_dYe);
    WriteDoubles(ar, {m_dA, m_dF, m_dP, m_dD});
    ar.WriteInt32(m_nKind);
}

void CXyTrigCurve::ReadFields(CArchive& ar)
{
    m_nPiUnit = ReadFormWord(ar);
    ReadDoubles(ar, {&m_dXs, &m_dXe});
    ReadRange(ar, m_dYs, m_dYe);
    ReadDoubles(ar, {&m_dA, &m_dF, &m_dP, &m_dD});
    m_nKind = ar.ReadInt32();
    if (m_nKind < TK_SIN || m_nKind > TK_ARCCTG)
        ar.SetError();
}

void CXyTrigCurve::Normalize()
{
    if (m_dXs > m_dXe)
        std::swap(m_dXs, m_dXe);
    if (m_dYs > m_dYe)
        std::swap(m_dYs, m_dYe);
}

// With piUnit 2, angles count in units of pi: arguments are multiplied by mf and inverse results
// divided by it, so arctg of 1 gives 0.25. The branch number only affects arctg and arcctg, and a,
// f, p and d only sin and cos.
double CXyTrigCurve::Evaluate(double x, int branch) const
{
    const bool pi = m_nPiUnit == 2;
    const double mf = pi ? kPi : 1;
    const double r = pi ? 1 : kPi;
    switch (m_nKind) {
    case TK_SIN: return m_dA * std::sin((m_dF * x + m_dP) * mf) + m_dD;
    case TK_COS: return m_dA * std::cos((m_dF * x + m_dP) * mf) + m_dD;
    // Outside -1..1 this is NaN, as is arccos, and the sampler then adds a point with no value.
    case TK_ARCSIN: return std::asin(x) / mf;
    case TK_ARCCOS: return std::acos(x) / mf;
    case TK_TG: return std::tan(mf * x);
    case TK_CTG: return 1 / std::tan(mf * x);
    case TK_ARCTG: return std::atan(x) / mf + branch * r;
    case TK_ARCCTG: return (kPi / 2 - std::atan(x)) / mf + branch * r;
    default: return std::nan("");
    }
}

// Sin, cos, arcsin and arccos give at most one run through SampleAlongX, which clips to the
// visible columns itself. The other kinds add one run per visible branch, so no line joins two
// branches.
void CXyTrigCurve::Sample(const XyMapping& m, XySamples& out) const
{
    const bool pi = m_nPiUnit == 2;
    const double r = pi ? 1 : kPi;
    const double d = pi ? kPi : 1;
    const auto window = m.VisibleX();
    const auto f = [this](double x) { return Evaluate(x); };

    switch (m_nKind) {
    case TK_SIN:
    case TK_COS: {
        // The formula without the kind's switch: one call per sample.
        const double a = m_dA, fr = m_dF, ph = m_dP, dd = m_dD, mf = pi ? kPi : 1;
        // Without captures, both lambdas convert to the same function pointer type, which lets the
        // conditional choose between them. A capture in either would stop this compiling.
        const auto wave = m_nKind == TK_SIN ? [](double v) { return std::sin(v); } : [](double v) { return std::cos(v); };
        // The formula must stay equal to the one in Evaluate, which HitCurve uses to find the
        // curve.
        xy_detail::SampleAlongX(m, m.IntIdxX(m_dXs), m.IntIdxX(m_dXe),
                                [&](double x) { return a * wave((fr * x + ph) * mf) + dd; }, out);
        return;
    }
    case TK_ARCSIN:
    case TK_ARCCOS:
        xy_detail::SampleAlongX(m, m.IntIdxX(m_dXs), m.IntIdxX(m_dXe), f, out);
        return;
    case TK_TG:
    case TK_CTG: {
        const bool tg = m_nKind == TK_TG;
        // The period in whole pixels: r = pi at 100 pixels per unit gives 314.
        const std::int64_t v = TruncClamped(m.sx * r / m.ux, kPixelLimit);
        const double g1 = tg ? std::atan(m_dYs) : kPi / 2 - std::atan(m_dYs);
        const double g2 = tg ? std::atan(m_dYe) : kPi / 2 - std::atan(m_dYe);
        // Columns where the base branch meets the two y limits. At 100 pixels per radian and
        // limits -1 and 1, tg gives -78 and 78. Ctg falls, so it gives 235 and 78, and the swap
        // puts the left end in g.
        std::int64_t g = TruncClamped(m.sx * g1 / d / m.ux, kPixelLimit);
        std::int64_t h = TruncClamped(m.sx * g2 / d / m.ux, kPixelLimit);
        if (g > h)
            std::swap(g, h);
        const auto [t, count] = BranchesOver(m_dXs, m_dXe, r, tg);
        // Only the periods that can be seen: each run is one branch.
        std::int64_t nLo = 0, nHi = count - 1;
        if (v > 0) {
            // Run n ends at h + v * (n + t / 2), which must reach the window's first column. With
            // v = 314, h = 78 and a first column of -400, -478 / 314 rounds up to -1: that run
            // ends at -236, the one before it at -550.
            nLo = std::max(nLo, std::int64_t(std::ceil(double(window.first - h) / double(v))) - t / 2);
            nHi = std::min(nHi, std::int64_t(std::floor(double(window.second - g) / double(v))) - t / 2);
        } else {
            nHi = 0; // every run lies on the same columns
        }
        const int yLow = XyMapping::Clamp(m.origin.y - m.IdxY(m_dYs));
        const int yHigh = XyMapping::Clamp(m.origin.y - m.IdxY(m_dYe));
        const int bandTop = std::min(yLow, yHigh), bandBottom = std::max(yLow, yHigh);
        ClearUpperVectorState();
        for (std::int64_t n = nLo; n <= nHi; ++n) {
            const std::int64_t shift = v * (n + t / 2);
            const std::int64_t first = g + shift, last = h + shift;
            const std::int64_t lo = std::max<std::int64_t>(first, window.first);
            const std::int64_t hi = std::min<std::int64_t>(last, window.second);
            if (lo > hi)
                continue;
            out.BeginRun();
            for (std::int64_t i = lo; i <= hi; ++i) {
                const double x = double(i) * m.ux / m.sx;
                int y = XyMapping::Clamp(xy_detail::RowOf(m, Evaluate(x)));
                // A missing value must bypass the band clamp, which would turn it into a real
                // point on the band's edge.
                if (y != XY_NO_POINT.y)
                    y = std::clamp(y, bandTop, bandBottom);
                // Truncated columns rarely fall exactly on the y limits, so the end columns are
                // set to them and the branch spans its full height. Comparing with first and last,
                // not lo and hi, keeps a run cut by the window from jumping to a limit.
                if (i == first)
                    y = tg ? yLow : yHigh;
                else if (i == last)
                    y = tg ? yHigh : yLow;
                const CPoint p(XyMapping::Clamp(double(m.origin.x) + double(i)), y);
                out.Add(y == XY_NO_POINT.y ? XY_NO_POINT : m.Rotate(p));
            }
        }
        return;
    }
    case TK_ARCTG:
    case TK_ARCCTG: {
        const bool atg = m_nKind == TK_ARCTG;
        // Here the y range selects the branches, while the x range below sets the columns they all
        // share.
        const auto [t, count] = BranchesOver(m_dYs, m_dYe, r, atg);
        const std::int64_t period = TruncClamped(r * m.sy / m.uy, kPixelLimit);
        std::int64_t nLo = 0, nHi = count - 1;
        if (period > 0) {
            // Branch j lies within a period of row origin.y - j * period.
            const auto rows = m.VisibleY();
            const double p = double(period);
            // The extra 1 allows for truncated rows. With rows -200..200 and a period of 314, -515
            // / 314 rounds up to -1 and 515 / 314 down to 1, before t / 2 is taken off.
            nLo = std::max(nLo, std::int64_t(std::ceil((rows.first - p - 1) / p)) - t / 2);
            nHi = std::min(nHi, std::int64_t(std::floor((rows.second + p + 1) / p)) - t / 2);
        } else {
            nHi = 0; // every branch lies on the same rows
        }
        int lo = m.IntIdxX(m_dXs), hi = m.IntIdxX(m_dXe);
        if (!xy_detail::Visible(window, lo, hi))
            return;
        ClearUpperVectorState();
        for (std::int64_t n = nLo; n <= nHi; ++n) {
            const double shift = double(n + t / 2) * double(period);
            out.BeginRun();
            for (int i = lo; i <= hi; ++i) {
                const double x = double(i) * m.ux / m.sx;
                // Evaluates branch 0 and moves it up by whole periods, so the branches are pixel
                // copies of one another. The shift is subtracted because higher values lie on
                // smaller rows.
                const double row = xy_detail::RowOf(m, Evaluate(x)) - shift;
                const CPoint p(XyMapping::Clamp(double(m.origin.x) + i), XyMapping::Clamp(row));
                out.Add(p.y == XY_NO_POINT.y ? XY_NO_POINT : m.Rotate(p));
            }
        }
        return;
    }
    default:
        return;
    }
}

bool CXyTrigCurve::HitCurve(const XyMapping& m, CPoint p) const
{
    // Undoing the rotation first lets the click's column be read as x and its row be compared with
    // the curve's.
    const CPoint u = m.RotateBack(p);
    const double x = (double(u.x) - m.origin.x) * m.ux / m.sx;
    if ((m_nKind == TK_ARCSIN || m_nKind == TK_ARCCOS) && x > 1.00001)
        return false;
    const double row = xy_detail::RowOf(m, Evaluate(x));
    const int w = HundredthsMmToUnits(m_nPenWidth);
    // The tolerance is half the pen width plus 6, measured along the rows: a pen 8 units wide
    // accepts 10.
    return Near(row, u.y, double((w < 0 ? -w : w) / 2 + 6));
}

void CXyTrigCurve::ForEachParam(const std::function<void(const char*, double)>& fn) const
{
    fn("kind", m_nKind);
    fn("piUnit", m_nPiUnit);
    fn("a", m_dA);
    fn("f", m_dF);
    fn("p", m_dP);
    fn("d", m_dD);
    fn("xs", m_dXs);
    fn("xe", m_dXe);
    fn("ys", m_dYs);
    fn("ye", m_dYe);
}
