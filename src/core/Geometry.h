#pragma once
// Integer geometry for constructions, hit tests and rotations.
//
// Coordinates are int32 document units with y growing downward; angles are int32
// hundredths of a degree, counter-clockwise on screen, 0 pointing right. Work is
// done in double; results come back as integers through one of three conversions
// (R, T, H below), and which one a function uses is part of its contract: objects
// rebuilt from their parents must land on the same integer points every time.
//
// A function whose result passes through a conversion returns std::optional:
// nullopt means "no result" (no finite value, or beyond int32), and the caller
// keeps its previous geometry. DPoint* out-parameters receive the exact doubles
// only when a result is returned.

#include "platform/Types.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstddef>
#include <optional>
#include <span>

// ---- Conversions: the only way a double becomes an int here ----------------
// NaN, infinity and results outside int32 give nullopt.

// Inline: every recomputation passes through them, and a call returning the
// optional through memory stalls on the reload of a half-written register.
namespace geometry_detail {
inline std::optional<int> FitIntegral(double integral)
{
    if (!(integral >= -2147483648.0 && integral <= 2147483647.0)) // also rejects NaN
        return std::nullopt;
    return static_cast<int>(integral);
}

// base + offset, each offset already converted; nullopt when either is missing or
// the sum leaves int32.
[[gnu::always_inline]] inline std::optional<CPoint> Offset(CPoint base, std::optional<std::int64_t> dx,
                                                          std::optional<std::int64_t> dy)
{
    if (!dx || !dy)
        return std::nullopt;
    const std::int64_t x = std::int64_t(base.x) + *dx;
    const std::int64_t y = std::int64_t(base.y) + *dy;
    if (x < -2147483648LL || x > 2147483647LL || y < -2147483648LL || y > 2147483647LL)
        return std::nullopt;
    return CPoint(int(x), int(y));
}
} // namespace geometry_detail

// R: round half away from zero (truncate v + 0.5, or v - 0.5 when negative).
inline std::optional<int> RoundR(double v)
{
    return geometry_detail::FitIntegral(v >= 0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5));
}
// T: truncate toward zero.
inline std::optional<int> TruncT(double v)
{
    return geometry_detail::FitIntegral(std::trunc(v));
}
// H: add 0.5, then truncate toward zero (half up for positive values only).
inline std::optional<int> RoundH(double v)
{
    return geometry_detail::FitIntegral(std::trunc(v + 0.5));
}

// ---- Small helpers -----------------------------------------------------------

void SwapInts(int& a, int& b);

double Distance(CPoint p1, CPoint p2);
double Distance(int x1, int y1, int x2, int y2);
// R(Distance); nullopt when the distance exceeds int32.
std::optional<int> RoundedDistance(CPoint p1, CPoint p2);
std::optional<int> RoundedDistance(int x1, int y1, int x2, int y2);

// First smallest / largest element; 0 for an empty array.
std::size_t IndexOfMin(std::span<const int> values);
std::size_t IndexOfMax(std::span<const int> values);
// Runner-up: the first two are ordered (on a tie the first counts as the extreme),
// then each later element strictly beyond the runner-up takes its place, pushing
// the former extreme down when it beats that too. 0 for fewer than two elements.
std::size_t IndexOfSecondMin(std::span<const int> values);
std::size_t IndexOfSecondMax(std::span<const int> values);

// (min x, min y, max x, max y); an empty array gives the empty rectangle at 0.
CRect PointsBoundRect(std::span<const CPoint> points);

// The eight handles of a box moved e inward: top-left, top-middle, top-right,
// left-middle, right-middle, bottom-left, bottom-middle, bottom-right. Middles are
// (l + r) / 2 and (t + b) / 2 halved toward zero; coordinates saturate at int32.
std::array<CPoint, 8> GetHandlePoints(int l, int t, int r, int b, int e);
std::array<CPoint, 8> GetHandlePoints(const CRect& rc, int e);
// The four corners moved e inward: top-left, top-right, bottom-left, bottom-right.
std::array<CPoint, 4> GetCornerPoints(int l, int t, int r, int b, int e);
std::array<CPoint, 4> GetCornerPoints(const CRect& rc, int e);
// Whether (x, y) lies in the band of half-width e along an edge of rc (the top and
// bottom bands as wide as rc, the side bands as high).
bool IsOnBoxEdge(const CRect& rc, int x, int y, int e);

// ---- Angles ------------------------------------------------------------------

// Into 0..35999 (remainder with the sign of a, then 36000 added if negative).
int NormalizeAngle(int a);
double AngleToRadians(int a);
// NormalizeAngle(T(rad * 18000 / pi)): truncated, not rounded, so a direction just
// below the x axis gives just under 36000. Any double is accepted: NaN, infinities
// and products beyond double range give 0, huge values are reduced exactly.
int RadiansToAngle(double rad);
// Direction from p1 to p2: 0 for equal points, pi/2 straight up, 3pi/2 straight
// down, pi straight left, otherwise atan2(y1 - y2, x2 - x1) in -pi..pi.
double DirectionRadians(CPoint p1, CPoint p2);
double DirectionRadians(int x1, int y1, int x2, int y2);
// The same in hundredths of a degree (9000 up, 18000 left, 27000 down).
int DirectionAngle(CPoint p1, CPoint p2);
int DirectionAngle(int x1, int y1, int x2, int y2);

// ---- Points from angles and distances ------------------------------------------

// (cx + R(r cos a), cy + R(r sin a)): the y sign makes a positive angle turn
// clockwise on screen, so callers pass -angle for the counter-clockwise convention.
std::optional<CPoint> PolarPoint(CPoint c, double r, int angle);
// Rotates p about c by angle, counter-clockwise on screen; R.
std::optional<CPoint> RotatePoint(CPoint c, CPoint p, int angle);
// (cx + R(r cos t), cy + R(r sin t)).
std::optional<CPoint> PointAtRadians(CPoint c, double r, double theta);
// (T(cx + r cos t), T(cy - r sin t)): counter-clockwise on screen, truncating.
std::optional<CPoint> PointAtRadiansTrunc(CPoint c, double r, double theta);
// The point at distance r from p1 toward p2; T.
std::optional<CPoint> PointToward(CPoint p1, double r, CPoint p2);
// (x1 + R((x2 - x1) f), y1 + R((y2 - y1) f)).
inline std::optional<CPoint> PointAtFraction(CPoint p1, CPoint p2, double f)
{
    // Inline: a midpoint's recomputation is little more than this.
    return geometry_detail::Offset(p1, RoundR(double(std::int64_t(p2.x) - p1.x) * f),
                                   RoundR(double(std::int64_t(p2.y) - p1.y) * f));
}
// The point of line p1p2 sharing one coordinate with p: its x when the line is
// flatter than 45 degrees, else its y. A zero-length line gives (x1, py).
std::optional<CPoint> PointOnLineAt(CPoint p1, CPoint p2, CPoint p);
// The point at distance d from p1 (OffsetAtStart) or p2 (OffsetAtEnd) on the
// perpendicular to p1p2, both on the side of (y2 - y1, -(x2 - x1)); R. Axis-parallel
// segments add d directly, a zero-length one included.
std::optional<CPoint> OffsetAtStart(CPoint p1, CPoint p2, int d);
std::optional<CPoint> OffsetAtEnd(CPoint p1, CPoint p2, int d);
// Rotates p about a by the angle that turns ab into ac; T. p comes back unchanged
// when a, b, c are not three distinct points, when p = a, or when ab and ac point
// the same way.
std::optional<CPoint> RotateLike(CPoint a, CPoint b, CPoint c, CPoint p);

// ---- Lines and circles -----------------------------------------------------------
// Line intersections use slopes; a line whose x extent is below 1 unit is vertical
// and is handled as the limit of its 1e300 slope. Slopes closer than 0.001 are
// parallel, and so are two vertical lines: the result is then the first point.

// Foot of the perpendicular from p on line ab; H. A vertical line gives (ax, py).
std::optional<CPoint> FootOfPerpendicular(CPoint p, CPoint a, CPoint b, DPoint* exact = nullptr);
// Intersection of line p1p2 with line p3p4; H.
std::optional<CPoint> IntersectLines(CPoint p1, CPoint p2, CPoint p3, CPoint p4, DPoint* exact = nullptr);
std::optional<CPoint> IntersectLines(DPoint p1, DPoint p2, DPoint p3, DPoint p4, DPoint* exact = nullptr);
// Intersection of the line through p1 with slope m1 and the one through p2 with
// slope m2; H. A slope of magnitude 1e300 or more (infinity included) is vertical;
// a NaN slope gives nullopt.
std::optional<CPoint> IntersectSlopeLines(DPoint p1, double m1, DPoint p2, double m2, DPoint* exact = nullptr);
// Where the bisector of the angle at a meets line bc; H. nullopt when a coincides
// with b or c (no angle).
std::optional<CPoint> BisectorFoot(CPoint a, CPoint b, CPoint c, DPoint* exact = nullptr);
// Box of the inscribed / circumscribed circle, the radius and each bound carrying
// +0.5; R. nullopt for collinear points and for triangles so flat that the two
// construction lines count as parallel.
std::optional<CRect> IncircleRect(CPoint a, CPoint b, CPoint c);
std::optional<CRect> CircumcircleRect(CPoint p0, CPoint p1, CPoint p2);
// Touching points of a common tangent of two circles (inner: crossing between
// them); the first lies on the larger circle; T. side picks one of the two
// tangents. nullopt when that tangent does not exist or a radius is negative.
std::optional<std::array<CPoint, 2>> CommonTangentPoints(CPoint c1, int r1, CPoint c2, int r2, bool inner, bool side);
// Touching point of a tangent from p to the circle (c, r); R. p itself when p lies
// inside the circle or on its centre.
std::optional<CPoint> TangentPointOnCircle(CPoint c, int r, CPoint p, bool side);

// ---- Proximity tests (hit testing) --------------------------------------------------
// size is the drawn width or point size in units; tol 0 derives the tolerance from it.

// Half-open square: px - tol <= x < px + tol, same for y; tol 0 means size + 6.
bool IsNearPoint(int px, int py, int x, int y, int size, int tol);
bool IsNearPoint(CPoint p, CPoint q, int size, int tol);
// Vertical or horizontal miss of the segment measured at the same x (flat
// segments) or y (steep ones) is below tol; tol 0 means size / 2 + 4.
bool IsNearSegment(int x1, int y1, int x2, int y2, int x, int y, int size, int tol);
bool IsNearSegment(CPoint p1, CPoint p2, CPoint q, int size, int tol);
// |R(distance to centre) - radius| < tol; tol 0 means size / 2 + 5.
bool IsNearCircle(int cx, int cy, int radius, int x, int y, int size, int tol);
bool IsNearCircle(CPoint c, int radius, CPoint q, int size, int tol);
// Near the outline of the ellipse inscribed in box (l, t, r, b), points outside the
// box excluded; tol 0 means size / 2 + 7.
bool IsNearEllipse(int l, int t, int r, int b, int x, int y, int size, int tol);
bool IsNearEllipse(const CRect& box, CPoint q, int size, int tol);
