/*
 * Turns integer points, angles and radii into constructed points, boxes and yes-or-no hit answers.
 * Coordinate differences are generally taken in 64 bits and the arithmetic runs in double; results
 * return to integers through conversions that can report no result. Line intersections share one
 * slope-form core that works on unrounded points, so the bisector, incircle and circumcircle code
 * can chain steps without rounding in between. Overloads for another argument form forward to the
 * one that does the work. No call depends on an earlier one: the only state kept between calls is
 * a per-thread memo of the last polar offset, which affects speed and not results.
 */
#include "core/Geometry.h"

#include <algorithm>
#include <functional>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <utility>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegreesPerRadian100 = 5729.5779513082325; // 18000 / pi
constexpr double kVerticalSlope = 1e300;
// An absolute difference of slopes, not an angle: slopes 0 and 0.0005 count as parallel, and so do
// 1000 and 1000.0005.
constexpr double kParallel = 0.001;

// Cross products of far-apart coordinates need 65 bits.
__extension__ typedef __int128 Int128;

int Saturate(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// R without leaving double: the proximity tests compare it with ints directly, so
// a distance beyond int32 still compares correctly.
double RoundHalfAway(double v)
{
    return v >= 0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5);
}

// Rounding can leave a cosine ratio slightly above 1, for which acos would return NaN.
double Clamp1(double v)
{
    return std::clamp(v, -1.0, 1.0);
}

// The operands are widened before subtracting because the difference of two int32 values can need
// 33 bits.
std::int64_t Diff(int a, int b)
{
    return std::int64_t(a) - b;
}

DPoint ToD(CPoint p)
{
    return DPoint(p.x, p.y);
}

using geometry_detail::Offset;

std::optional<CPoint> Both(std::optional<int> x, std::optional<int> y)
{
    if (!x || !y)
        return std::nullopt;
    return CPoint(*x, *y);
}

// H rounds 2.5 to 3 but -2.5 to -2. The unrounded point is handed out only if both coordinates
// convert, so a failed call leaves the caller's value untouched.
std::optional<CPoint> ConvertH(DPoint pt, DPoint* exact)
{
    const auto p = Both(RoundH(pt.x), RoundH(pt.y));
    if (p && exact)
        *exact = pt;
    return p;
}

// Twice the signed area of triangle abc, computed without rounding, so a result of 0 means exactly
// collinear (coinciding points included).
Int128 Cross(CPoint a, CPoint b, CPoint c)
{
    return Int128(Diff(b.x, a.x)) * Diff(c.y, a.y) - Int128(Diff(c.x, a.x)) * Diff(b.y, a.y);
}

int Sign(std::int64_t v)
{
    return (v > 0) - (v < 0);
}

// When parallel is set, pt is the first line's own point. Callers that ignore the flag therefore
// still get a finite position for finite input.
struct LineHit {
    DPoint pt;
    bool parallel = false;
};

// Two lines in slope form; a vertical line is x = p.x, the limit of its 1e300 slope.
LineHit IntersectSlopeForm(DPoint p1, double m1, bool vertical1, DPoint p2, double m2, bool vertical2)
{
    // The vertical cases must come before any arithmetic on both slopes: a vertical line's slope
    // may be infinite or just a filler 0, and it is not read here.
    if (vertical1 && vertical2)
        return {p1, true};
    if (vertical1)
        return {DPoint(p1.x, p2.y + m2 * (p1.x - p2.x))};
    if (vertical2)
        return {DPoint(p2.x, p1.y + m1 * (p2.x - p1.x))};
    if (std::fabs(m1 - m2) < kParallel)
        return {p1, true};
    const double b1 = p1.y - p1.x * m1;
    const double b2 = p2.y - p2.x * m2;
    // Both coordinates come from the intercepts b1 and b2. For y = x and y = -x + 4, x is (4 - 0)
    // / 2 = 2 and y is (0 - 4) / -2 = 2.
    return {DPoint((b2 - b1) / (m1 - m2), (m2 * b1 - m1 * b2) / (m2 - m1))};
}

LineHit IntersectLinesExact(DPoint p1, DPoint p2, DPoint p3, DPoint p4)
{
    const double dx1 = p1.x - p2.x;
    const double dx2 = p3.x - p4.x;
    // Written as a negated comparison so that a NaN extent also counts as steep and never reaches
    // the division below.
    const bool steep1 = !(std::fabs(dx1) >= 1);
    const bool steep2 = !(std::fabs(dx2) >= 1);
    if (steep1 && steep2)
        return {p1, true};
    // Below 1 unit of x extent the 1e300 slope takes over; with no y extent either
    // that slope is 0, a horizontal line through the point.
    const bool vertical1 = steep1 && p1.y != p2.y;
    const bool vertical2 = steep2 && p3.y != p4.y;
    const double m1 = steep1 ? 0.0 : (p1.y - p2.y) / dx1;
    const double m2 = steep2 ? 0.0 : (p3.y - p4.y) / dx2;
    return IntersectSlopeForm(p1, m1, vertical1, p3, m2, vertical2);
}

// Marks off the shorter of the two sides on the longer one, so that p and q are equally far from a
// and their midpoint m lies on the bisector. For a (0,0), b (10,0), c (0,4): p is (4,0), q is
// (0,4), m is (2,2), and line a-m is then cut with bc. The result can still carry the parallel
// flag, which callers may need to check.
std::optional<LineHit> BisectorFootExact(CPoint a, CPoint b, CPoint c)
{
    const double g = Distance(a, b);
    const double h = Distance(a, c);
    if (g == 0 || h == 0)
        return std::nullopt;
    DPoint p;
    CPoint q;
    if (g >= h) {
        p = DPoint(a.x + double(Diff(b.x, a.x)) * h / g, a.y + double(Diff(b.y, a.y)) * h / g);
        q = c;
    } else {
        p = DPoint(a.x + double(Diff(c.x, a.x)) * g / h, a.y + double(Diff(c.y, a.y)) * g / h);
        q = b;
    }
    const DPoint m((p.x + q.x) / 2, (p.y + q.y) / 2);
    return IntersectLinesExact(ToD(a), m, ToD(b), ToD(c));
}

// Box of a circle whose radius already carries +0.5; each bound gets another +0.5.
std::optional<CRect> CircleBox(DPoint centre, double radius)
{
    // A centre at 100 with a true radius of 10 arrives here as radius 10.5, giving left 90 and
    // right 111: the two half units cancel on the left and top and add up on the right and bottom.
    const auto l = RoundR(centre.x - radius + 0.5);
    const auto t = RoundR(centre.y - radius + 0.5);
    const auto r = RoundR(centre.x + radius + 0.5);
    const auto b = RoundR(centre.y + radius + 0.5);
    if (!l || !t || !r || !b)
        return std::nullopt;
    return CRect(*l, *t, *r, *b);
}

} // namespace

// ---- Small helpers -----------------------------------------------------------

void SwapInts(int& a, int& b)
{
    std::swap(a, b);
}

double Distance(CPoint p1, CPoint p2)
{
    const double dx = double(Diff(p2.x, p1.x));
    const double dy = double(Diff(p2.y, p1.y));
    return std::sqrt(dx * dx + dy * dy);
}

double Distance(int x1, int y1, int x2, int y2)
{
    return Distance(CPoint(x1, y1), CPoint(x2, y2));
}

std::optional<int> RoundedDistance(CPoint p1, CPoint p2)
{
    return RoundR(Distance(p1, p2));
}

std::optional<int> RoundedDistance(int x1, int y1, int x2, int y2)
{
    return RoundedDistance(CPoint(x1, y1), CPoint(x2, y2));
}

namespace {

// The first index whose value comes before every other's in the order `before`
// (strictly: ties keep the earlier index).
template <class Before>
std::size_t IndexOfFirst(std::span<const int> values, Before before)
{
    // An empty span also returns 0, so a caller must check for emptiness before using the index.
    std::size_t best = 0;
    for (std::size_t i = 1; i < values.size(); ++i) {
        if (before(values[i], values[best]))
            best = i;
    }
    return best;
}

// The index that comes second in that order, 0 for fewer than two values.
template <class Before>
std::size_t IndexOfSecond(std::span<const int> values, Before before)
{
    if (values.size() < 2)
        return 0;
    std::size_t first = 0, second = 1;
    if (before(values[1], values[0]))
        std::swap(first, second);
    for (std::size_t i = 2; i < values.size(); ++i) {
        // For the second smallest of {5, 3, 4}, the start is first = 1, second = 0; then 4 beats 5
        // but not 3, so second becomes 2. A repeated extreme counts as its own runner-up: {3, 3,
        // 5} gives index 1.
        if (before(values[i], values[second])) {
            if (before(values[i], values[first])) {
                second = first;
                first = i;
            } else {
                second = i;
            }
        }
    }
    return second;
}

} // namespace

std::size_t IndexOfMin(std::span<const int> values) { return IndexOfFirst(values, std::less<int>()); }
std::size_t IndexOfMax(std::span<const int> values) { return IndexOfFirst(values, std::greater<int>()); }
std::size_t IndexOfSecondMin(std::span<const int> values) { return IndexOfSecond(values, std::less<int>()); }
std::size_t IndexOfSecondMax(std::span<const int> values) { return IndexOfSecond(values, std::greater<int>()); }

CRect PointsBoundRect(std::span<const CPoint> points)
{
    if (points.empty())
        return CRect();
    CRect rc(points[0].x, points[0].y, points[0].x, points[0].y);
    for (const CPoint& p : points.subspan(1)) {
        rc.left = std::min(rc.left, p.x);
        rc.top = std::min(rc.top, p.y);
        rc.right = std::max(rc.right, p.x);
        rc.bottom = std::max(rc.bottom, p.y);
    }
    return rc;
}

std::array<CPoint, 8> GetHandlePoints(int l, int t, int r, int b, int e)
{
    // The sum is formed in 64 bits because l + r can exceed int32. The inset e applies to the
    // outer coordinates only, and nothing stops them crossing in a small box: l = 0, r = 4, e = 3
    // puts the left handles at 3 and the right ones at 1.
    const int mx = static_cast<int>((std::int64_t(l) + r) / 2);
    const int my = static_cast<int>((std::int64_t(t) + b) / 2);
    const int le = Saturate(std::int64_t(l) + e);
    const int te = Saturate(std::int64_t(t) + e);
    const int re = Saturate(std::int64_t(r) - e);
    const int be = Saturate(std::int64_t(b) - e);
    return {CPoint(le, te), CPoint(mx, te), CPoint(re, te), CPoint(le, my),
            CPoint(re, my), CPoint(le, be), CPoint(mx, be), CPoint(re, be)};
}

std::array<CPoint, 8> GetHandlePoints(const CRect& rc, int e)
{
    return GetHandlePoints(rc.left, rc.top, rc.right, rc.bottom, e);
}

std::array<CPoint, 4> GetCornerPoints(int l, int t, int r, int b, int e)
{
    const int le = Saturate(std::int64_t(l) + e);
    const int te = Saturate(std::int64_t(t) + e);
    const int re = Saturate(std::int64_t(r) - e);
    const int be = Saturate(std::int64_t(b) - e);
    return {CPoint(le, te), CPoint(re, te), CPoint(le, be), CPoint(re, be)};
}

std::array<CPoint, 4> GetCornerPoints(const CRect& rc, int e)
{
    return GetCornerPoints(rc.left, rc.top, rc.right, rc.bottom, e);
}

bool IsOnBoxEdge(const CRect& rc, int x, int y, int e)
{
    // The bands stop at the corners, so a point that is both left of rc.left and above rc.top is
    // in none of them, however close to the corner it is.
    const CRect bands[4] = {
        CRect(rc.left, rc.top - e, rc.right, rc.top + e),
        CRect(rc.left - e, rc.top, rc.left + e, rc.bottom),
        CRect(rc.right - e, rc.top, rc.right + e, rc.bottom),
        CRect(rc.left, rc.bottom - e, rc.right, rc.bottom + e),
    };
    for (const CRect& band : bands)
        if (band.Contains(x, y))
            return true;
    return false;
}

// ---- Angles ------------------------------------------------------------------

int NormalizeAngle(int a)
{
    // The remainder takes the sign of a: -9000 stays -9000 here and becomes 27000 below.
    int r = a % 36000; // no overflow even for INT_MIN
    if (r < 0)
        r += 36000;
    return r;
}

double AngleToRadians(int a)
{
    return NormalizeAngle(a) * kPi / 18000;
}

int RadiansToAngle(double rad)
{
    // Truncation happens before the wrap into range, so -0.001 rad is -5.73, then -5, then 35995.
    const double v = rad * kDegreesPerRadian100;
    if (!std::isfinite(v))
        return 0;
    // fmod is exact, so reducing before truncating matches NormalizeAngle(T(v)).
    return NormalizeAngle(TruncT(std::fmod(v, 36000.0)).value_or(0));
}

double DirectionRadians(CPoint p1, CPoint p2)
{
    // The axis cases are answered exactly, but on a different range from atan2: straight down is
    // 3pi/2, while a direction a hair to its right comes out near -pi/2. Compare two results only
    // after normalizing them, or pass them through sine and cosine.
    if (p1 == p2)
        return 0;
    if (p1.x == p2.x)
        return p2.y < p1.y ? kPi / 2 : 3 * kPi / 2;
    if (p1.y == p2.y)
        return p2.x < p1.x ? kPi : 0;
    return std::atan2(double(Diff(p1.y, p2.y)), double(Diff(p2.x, p1.x)));
}

double DirectionRadians(int x1, int y1, int x2, int y2)
{
    return DirectionRadians(CPoint(x1, y1), CPoint(x2, y2));
}

int DirectionAngle(CPoint p1, CPoint p2)
{
    // Answering the axis directions from the integers keeps them exact; a product landing just
    // below 9000 would otherwise be truncated to 8999.
    if (p1 == p2)
        return 0;
    if (p1.x == p2.x)
        return p2.y < p1.y ? 9000 : 27000;
    if (p1.y == p2.y)
        return p2.x < p1.x ? 18000 : 0;
    return RadiansToAngle(std::atan2(double(Diff(p1.y, p2.y)), double(Diff(p2.x, p1.x))));
}

int DirectionAngle(int x1, int y1, int x2, int y2)
{
    return DirectionAngle(CPoint(x1, y1), CPoint(x2, y2));
}

// ---- Points from angles and distances ------------------------------------------

std::optional<CPoint> PolarPoint(CPoint c, double r, int angle)
{
    // The offset depends on the radius and angle alone, and a drag asks for the same
    // pair for every dependent (their rotation handles): the sine and cosine were
    // most of the cost.
    struct Last {
        double r;
        int angle;
        std::optional<int> dx, dy;
    };
    // The NaN radius makes a thread's first call miss. A failed conversion is remembered as well,
    // so asking again for the same pair returns nullopt without recomputing.
    thread_local Last last{std::numeric_limits<double>::quiet_NaN(), 0, std::nullopt, std::nullopt};
    if (!(last.r == r && last.angle == angle)) { // a NaN radius never matches
        const double theta = AngleToRadians(angle);
        last = {r, angle, RoundR(r * std::cos(theta)), RoundR(r * std::sin(theta))};
    }
    // The centre is not part of the memo key. Since the offset is rounded on its own, moving the
    // centre by whole units moves the result by exactly the same amount.
    return Offset(c, last.dx, last.dy);
}

std::optional<CPoint> RotatePoint(CPoint c, CPoint p, int angle)
{
    const double th = AngleToRadians(angle);
    const double dx = double(Diff(p.x, c.x));
    const double dy = double(Diff(p.y, c.y));
    const double cs = std::cos(th), sn = std::sin(th);
    // The signs account for y growing downward: turning (10,0) about the origin by 9000 gives
    // (0,-10), which is up on screen.
    return Offset(c, RoundR(dx * cs + dy * sn), RoundR(dy * cs - dx * sn));
}

std::optional<CPoint> PointAtRadians(CPoint c, double r, double theta)
{
    return Offset(c, RoundR(r * std::cos(theta)), RoundR(r * std::sin(theta)));
}

std::optional<CPoint> PointAtRadiansTrunc(CPoint c, double r, double theta)
{
    // The sum is truncated, not the offset, so the step taken depends on the centre: an x offset
    // of -0.5 turns 10 into 9 but leaves -10 at -10.
    return Both(TruncT(c.x + r * std::cos(theta)), TruncT(c.y - r * std::sin(theta)));
}

std::optional<CPoint> PointToward(CPoint p1, double r, CPoint p2)
{
    // Equal points have direction 0, so the result then lies to the right of p1 at distance r.
    return PointAtRadiansTrunc(p1, r, DirectionRadians(p1, p2));
}


std::optional<CPoint> PointOnLineAt(CPoint p1, CPoint p2, CPoint p)
{
    const std::int64_t dx = Diff(p1.x, p2.x);
    const std::int64_t dy = Diff(p1.y, p2.y);
    if (std::abs(dy) < std::abs(dx)) {
        // t is the fraction of the way from p1 to p2 and is not limited to 0..1, so the line is
        // extended past both ends. For (0,0)-(10,4) and p.x = 5, t is 0.5 and the result is (5,2).
        // This branch implies dx is not 0.
        const double t = double(Diff(p1.x, p.x)) / double(dx);
        return Offset(CPoint(p.x, p1.y), 0, RoundR(t * double(-dy)));
    }
    // A dy of 0 can reach this point only when dx is 0 too, so the 1.0 merely avoids 0 / 0 and the
    // offset is 0.
    const double t = dy == 0 ? 1.0 : double(Diff(p1.y, p.y)) / double(dy);
    return Offset(CPoint(p1.x, p.y), RoundR(t * double(-dx)), 0);
}

std::optional<CPoint> OffsetAtStart(CPoint p1, CPoint p2, int d)
{
    const std::int64_t c = Diff(p2.x, p1.x);
    const std::int64_t e = Diff(p2.y, p1.y);
    if (c == 0)
        return Offset(p1, e >= 0 ? std::int64_t(d) : -std::int64_t(d), 0);
    if (e == 0)
        return Offset(p1, 0, c >= 0 ? -std::int64_t(d) : std::int64_t(d));
    const double len = Distance(p1, p2);
    // (e, -c) is the segment turned a quarter and is scaled to length d: from (0,0) to (30,40)
    // with d = 10 the offset is (8,-6).
    return Offset(p1, RoundR(double(e) * d / len), RoundR(-(double(c) * d / len)));
}

std::optional<CPoint> OffsetAtEnd(CPoint p1, CPoint p2, int d)
{
    // The differences run from p2 back to p1, opposite to OffsetAtStart, so the signs below are
    // reversed to stay on the same side: (0,0)-(30,40) with d = 10 gives (38,34).
    const std::int64_t c = Diff(p1.x, p2.x);
    const std::int64_t e = Diff(p1.y, p2.y);
    if (c == 0)
        return Offset(p2, e >= 0 ? -std::int64_t(d) : std::int64_t(d), 0);
    if (e == 0)
        return Offset(p2, 0, c >= 0 ? std::int64_t(d) : -std::int64_t(d));
    const double len = Distance(p1, p2);
    return Offset(p2, RoundR(-(double(e) * d / len)), RoundR(double(c) * d / len));
}

std::optional<CPoint> RotateLike(CPoint a, CPoint b, CPoint c, CPoint p)
{
    if (a == b || a == c || b == c || a == p)
        return p;
    const std::int64_t ux = Diff(b.x, a.x), uy = Diff(b.y, a.y);
    const std::int64_t vx = Diff(c.x, a.x), vy = Diff(c.y, a.y);
    const Int128 cross = Int128(ux) * vy - Int128(vx) * uy;
    // Returning p here keeps truncation from shifting it by a unit when nothing turns. Opposite
    // directions also have a zero cross product, but their signs differ, so they go on to a half
    // turn.
    if (cross == 0 && Sign(ux) == Sign(vx) && Sign(uy) == Sign(vy))
        return p;
    const Int128 dot = Int128(ux) * vx + Int128(uy) * vy;
    // Dividing dot and cross by the product of the lengths yields the cosine and sine without
    // computing an angle. With a at the origin, b (10,0) and c (0,10), they are 0 and 1, and p
    // (5,2) goes to (-2,5).
    const double n = Distance(a, b) * Distance(a, c);
    const double cs = double(dot) / n;
    const double sn = double(cross) / n;
    const double dx = double(Diff(p.x, a.x));
    const double dy = double(Diff(p.y, a.y));
    return Offset(a, TruncT(dx * cs - dy * sn), TruncT(dy * cs + dx * sn));
}

// ---- Lines and circles -----------------------------------------------------------

std::optional<CPoint> FootOfPerpendicular(CPoint p, CPoint a, CPoint b, DPoint* exact)
{
    // Compared on the integers, so the slope below never divides by 0; coinciding a and b end up
    // here as well.
    if (a.x == b.x)
        return ConvertH(DPoint(a.x, p.y), exact);
    const double k = double(Diff(b.y, a.y)) / double(Diff(b.x, a.x));
    const double px = p.x, py = p.y, ax = a.x, ay = a.y;
    const double den = k * k + 1;
    // Solves the line and its perpendicular through p together, so the foot may lie beyond a or b.
    // For the line (0,0)-(10,10) and p (10,0), k is 1, den is 2 and the foot is (5,5).
    const double fx = (k * (py - ay + k * ax) + px) / den;
    const double fy = (k * ((px - ax) + k * py) + ay) / den;
    return ConvertH(DPoint(fx, fy), exact);
}

std::optional<CPoint> IntersectLines(CPoint p1, CPoint p2, CPoint p3, CPoint p4, DPoint* exact)
{
    return IntersectLines(ToD(p1), ToD(p2), ToD(p3), ToD(p4), exact);
}

std::optional<CPoint> IntersectLines(DPoint p1, DPoint p2, DPoint p3, DPoint p4, DPoint* exact)
{
    // The parallel flag is dropped here, so a caller can't tell parallel lines from a real
    // crossing at p1.
    return ConvertH(IntersectLinesExact(p1, p2, p3, p4).pt, exact);
}

std::optional<CPoint> IntersectSlopeLines(DPoint p1, double m1, DPoint p2, double m2, DPoint* exact)
{
    if (std::isnan(m1) || std::isnan(m2))
        return std::nullopt;
    const bool vertical1 = std::fabs(m1) >= kVerticalSlope;
    const bool vertical2 = std::fabs(m2) >= kVerticalSlope;
    return ConvertH(IntersectSlopeForm(p1, m1, vertical1, p2, m2, vertical2).pt, exact);
}

std::optional<CPoint> BisectorFoot(CPoint a, CPoint b, CPoint c, DPoint* exact)
{
    const auto hit = BisectorFootExact(a, b, c);
    if (!hit)
        return std::nullopt;
    // If the bisector and bc count as parallel, the point converted here is a itself.
    return ConvertH(hit->pt, exact);
}

std::optional<CRect> IncircleRect(CPoint a, CPoint b, CPoint c)
{
    if (Cross(a, b, c) == 0)
        return std::nullopt;
    const double la = Distance(b, c), lb = Distance(c, a), lc = Distance(a, b);
    const double s = (la + lb + lc) / 2;
    // Area divided by s, from Heron's formula: sides 30, 40 and 50 give s = 60 and sqrt(30 * 20 *
    // 10 / 60) = 10, stored as 10.5. The max keeps a product that rounding made negative out of
    // the square root.
    const double r = std::sqrt(std::max(0.0, (s - la) * (s - lb) * (s - lc) / s)) + 0.5;
    // The centre is where the bisectors from a and b cross, through their exact feet.
    const auto footA = BisectorFootExact(a, b, c);
    const auto footB = BisectorFootExact(b, a, c);
    if (!footA || !footB || footA->parallel || footB->parallel)
        return std::nullopt;
    const LineHit centre = IntersectLinesExact(ToD(a), footA->pt, ToD(b), footB->pt);
    if (centre.parallel)
        return std::nullopt;
    return CircleBox(centre.pt, r);
}

std::optional<CRect> CircumcircleRect(CPoint p0, CPoint p1, CPoint p2)
{
    if (Cross(p0, p1, p2) == 0)
        return std::nullopt;
    // Perpendicular bisectors of p0p1 and p1p2; a horizontal side's is vertical.
    const DPoint m01((double(p0.x) + p1.x) / 2, (double(p0.y) + p1.y) / 2);
    const DPoint m12((double(p1.x) + p2.x) / 2, (double(p1.y) + p2.y) / 2);
    const bool vertical01 = p0.y == p1.y;
    const bool vertical12 = p1.y == p2.y;
    // The slope of a perpendicular is the negative reciprocal of the side's: a side from (0,0) to
    // (10,10) gives -10 / 10 = -1. For a horizontal side that division would be by 0, so the flag
    // takes over and the 0.0 is not read.
    const double s01 = vertical01 ? 0.0 : double(Diff(p0.x, p1.x)) / double(Diff(p1.y, p0.y));
    const double s12 = vertical12 ? 0.0 : double(Diff(p2.x, p1.x)) / double(Diff(p1.y, p2.y));
    const LineHit centre = IntersectSlopeForm(m01, s01, vertical01, m12, s12, vertical12);
    if (centre.parallel)
        return std::nullopt;
    const double a = Distance(p1, p2), b = Distance(p0, p1), c = Distance(p0, p2);
    const double s = (a + b + c) / 2;
    const double area = std::sqrt(std::max(0.0, s * (s - a) * (s - b) * (s - c)));
    // A very thin triangle can pass the exact collinearity test and still have its area round to
    // 0, which would make the radius below infinite.
    if (!(area > 0))
        return std::nullopt;
    // The circumradius is abc / (4 * area): for sides 30, 40 and 50 it is 60000 / 2400 = 25.
    return CircleBox(centre.pt, a * b * c / (4 * area) + 0.5);
}

std::optional<std::array<CPoint, 2>> CommonTangentPoints(CPoint c1, int r1, CPoint c2, int r2, bool inner, bool side)
{
    // Afterwards circle 1 is the larger, so dr is never negative and testing r2 alone catches a
    // negative radius on either circle. The side argument is therefore read looking from the
    // larger circle to the smaller; with equal radii the argument order stands.
    if (r1 < r2) {
        std::swap(c1, c2);
        std::swap(r1, r2);
    }
    if (r2 < 0)
        return std::nullopt;
    const Int128 dx = Diff(c2.x, c1.x), dy = Diff(c2.y, c1.y);
    // The squared distance is kept in integers so that circles that exactly touch are not rejected
    // through rounding.
    const Int128 d2 = dx * dx + dy * dy;
    double q;
    if (!inner) {
        // Exists unless one circle lies strictly inside the other (or they coincide).
        const std::int64_t dr = std::int64_t(r1) - r2;
        if (d2 == 0 || d2 < Int128(dr) * dr)
            return std::nullopt;
        // q is the angle between the centre line and the radii to the touching points. Radii 30
        // and 10 with centres 40 apart give acos(20 / 40), 60 degrees; equal radii give 90.
        q = std::acos(Clamp1(double(dr) / Distance(c1, c2)));
    } else {
        // Exists unless the circles overlap.
        const std::int64_t sr = std::int64_t(r1) + r2;
        if (sr == 0 || d2 < Int128(sr) * sr)
            return std::nullopt;
        // Inner tangents cross on the centre line at the point dividing it as r1 to r2: with radii
        // 30 and 10 and centres 80 apart, 60 units from c1. This point is rounded to integers, so
        // it may come out nearer than r1, which the clamp below absorbs.
        const auto h = PointAtFraction(c1, c2, double(r1) / double(sr));
        if (!h)
            return std::nullopt;
        q = std::acos(Clamp1(r1 / Distance(c1, *h)));
    }
    const double th = DirectionRadians(c1, c2);
    const double th1 = side ? th - q : th + q;
    const auto first = PointAtRadiansTrunc(c1, r1, th1);
    // The radii to an outer tangent point the same way, while those to an inner one point in
    // opposite directions, hence the half turn.
    const auto second = PointAtRadiansTrunc(c2, r2, inner ? th1 - kPi : th1);
    if (!first || !second)
        return std::nullopt;
    return std::array<CPoint, 2>{*first, *second};
}

std::optional<CPoint> TangentPointOnCircle(CPoint c, int r, CPoint p, bool side)
{
    const double d = Distance(c, p);
    if (d == 0 || d < r)
        return p;
    const double th = DirectionRadians(c, p);
    const double alpha = std::acos(Clamp1(r / d));
    // At distance d from the centre, the touching points lie alpha to either side of the direction
    // to p, with cos(alpha) = r / d: r = 30 and d = 60 give 60 degrees. The angle is negated
    // because DirectionRadians counts counter-clockwise on screen and PointAtRadians turns
    // clockwise.
    return PointAtRadians(c, r, side ? -(th - alpha) : -(th + alpha));
}

// ---- Proximity tests ---------------------------------------------------------------

bool IsNearPoint(int px, int py, int x, int y, int size, int tol)
{
    // A point of size 4 at 100 with tol 0 gives e = 10 and accepts 90 to 109.
    const std::int64_t e = tol != 0 ? tol : std::int64_t(size) + 6;
    return px - e <= x && x < px + e && py - e <= y && y < py + e;
}

bool IsNearPoint(CPoint p, CPoint q, int size, int tol)
{
    return IsNearPoint(p.x, p.y, q.x, q.y, size, tol);
}

bool IsNearSegment(int x1, int y1, int x2, int y2, int x, int y, int size, int tol)
{
    const double e = tol != 0 ? tol : double(std::int64_t(size) / 2 + 4);
    const std::int64_t dx = Diff(x2, x1);
    const std::int64_t dy = Diff(y2, y1);
    if (std::abs(dy) < std::abs(dx)) {
        // t outside 0..1 means the point is beyond an end of the segment, and no tolerance is
        // added there. For (0,0)-(100,50) and the point (50,30), t is 0.5, the line is at y = 25
        // and the miss is 5, which size 4 accepts (e = 6) and size 0 does not (e = 4).
        const double t = double(Diff(x1, x)) / double(-dx);
        if (!(t >= 0 && t <= 1))
            return false;
        return std::fabs(double(y1) + RoundHalfAway(t * double(dy)) - y) < e;
    }
    // Reached with dy = 0 only when the segment has no length; such a segment is never hit.
    if (dy == 0)
        return false;
    const double t = double(Diff(y1, y)) / double(-dy);
    if (!(t >= 0 && t <= 1))
        return false;
    return std::fabs(double(x1) + RoundHalfAway(t * double(dx)) - x) < e;
}

bool IsNearSegment(CPoint p1, CPoint p2, CPoint q, int size, int tol)
{
    return IsNearSegment(p1.x, p1.y, p2.x, p2.y, q.x, q.y, size, tol);
}

bool IsNearCircle(int cx, int cy, int radius, int x, int y, int size, int tol)
{
    const double e = tol != 0 ? tol : double(std::int64_t(size) / 2 + 5);
    // The distance is rounded before the comparison: with radius 50 and size 0, a distance of 54.6
    // becomes 55, a miss of 5, which is not below e = 5.
    return std::fabs(RoundHalfAway(Distance(cx, cy, x, y)) - radius) < e;
}

bool IsNearCircle(CPoint c, int radius, CPoint q, int size, int tol)
{
    return IsNearCircle(c.x, c.y, radius, q.x, q.y, size, tol);
}

bool IsNearEllipse(int l, int t, int r, int b, int x, int y, int size, int tol)
{
    const double e = tol != 0 ? tol : double(std::int64_t(size) / 2 + 7);
    if (x < l || x > r || y < t || y > b)
        return false;
    // A box without width is the vertical segment x = l, and the point lies on it.
    if (l == r)
        return true;
    const std::int64_t mx = (std::int64_t(l) + r) / 2;
    const std::int64_t my = (std::int64_t(t) + b) / 2;
    const double semiX = double(Diff(r, l)) / 2;
    const double semiY = double(Diff(b, t)) / 2;
    // The truncated centre of an odd-width box can put the ratio just past 1.
    const double half = std::sin(std::acos(Clamp1(double(x - mx) / semiX))) * semiY;
    const double m = double(y - my);
    // Measures vertically to the upper and lower arcs and takes the nearer one. In the box
    // (0,0,200,100) at x = 100, half is 50, so y = 6 misses the top arc by 6 and is a hit for size
    // 0 (e = 7), while y = 8 is not. Truncation lets a miss of 6.9 count as 6.
    return std::trunc(std::min(std::fabs(half - m), std::fabs(-half - m))) < e;
}

bool IsNearEllipse(const CRect& box, CPoint q, int size, int tol)
{
    return IsNearEllipse(box.left, box.top, box.right, box.bottom, q.x, q.y, size, tol);
}
