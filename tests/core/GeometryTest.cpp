/*
 * Checks integer-point geometry with known answers: rounding, angles in hundredths of a degree,
 * points built from angles and distances, line and circle constructions, and hit tests with a
 * tolerance. Many functions compute in double and return a std::optional, so a result that does
 * not fit int, or has no solution, is expected as std::nullopt. Several line functions also give
 * the unrounded point through a DPoint pointer, which is checked beside the rounded one. The tests
 * share constants and one small helper but no changing state, so they can run in any order.
 * Letters R, T and H in the notes stand for the three conversions tested first, and later
 * expectations depend on which of them a function uses.
 */
#include "core/Geometry.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <numbers>
#include <ostream>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Marks an out-parameter that must stay untouched.
const DPoint kUntouched(-12345.0, -12345.0);

// Wraps the expected point so that both sides of EXPECT_EQ are optionals. A call that returns
// std::nullopt then fails the comparison without being dereferenced.
std::optional<CPoint> Pt(int x, int y)
{
    return CPoint(x, y);
}

// ---- Conversions ---------------------------------------------------------------

TEST(GeometryConversions, RoundTruncHalfUp)
{
    struct Case {
        double v;
        // An empty value means the converted number does not fit int; nothing is clamped to the
        // nearest limit.
        std::optional<int> r, t, h;
    };
    // R takes halves away from zero, T cuts toward zero, and H adds 0.5 and then cuts toward zero.
    // For -2.7 that gives -3, -2 and, from -2.2, -2. H is therefore not a floor: negative values
    // that are not whole can end up above their nearest integer.
    const Case cases[] = {
        {2.5, 3, 2, 3},
        {-2.5, -3, -2, -2},
        {2.7, 3, 2, 3},
        {-2.7, -3, -2, -2},
        {-0.5, -1, 0, 0},
        {-0.4, 0, 0, 0},
        {2147483647.4, 2147483647, 2147483647, 2147483647},
        {2147483647.5, std::nullopt, 2147483647, std::nullopt},
        {-2147483648.4, INT_MIN, INT_MIN, -2147483647},
        {-2147483648.5, std::nullopt, INT_MIN, INT_MIN},
        {-2147483649.0, std::nullopt, std::nullopt, INT_MIN}, // H: -2147483648.5 truncates to INT_MIN
        {1e300, std::nullopt, std::nullopt, std::nullopt},
        {kNaN, std::nullopt, std::nullopt, std::nullopt},
        {kInf, std::nullopt, std::nullopt, std::nullopt},
        {-kInf, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // Names the failing row, since every row reports the same source lines.
        SCOPED_TRACE(c.v);
        EXPECT_EQ(RoundR(c.v), c.r);
        EXPECT_EQ(TruncT(c.v), c.t);
        EXPECT_EQ(RoundH(c.v), c.h);
    }
}

// ---- Small helpers -------------------------------------------------------------

TEST(GeometryHelpers, IndexOfExtremes)
{
    struct Case {
        std::vector<int> v;
        std::size_t min, max, secondMin, secondMax;
    };
    // The first of equal values wins, and its duplicate can be the runner-up: in {5, 1, 4, 1, 9}
    // the minimum is index 1 and the second minimum index 3. Empty and one-element lists give 0
    // throughout, so a caller must check the size before using the result as an index.
    const Case cases[] = {
        {{}, 0, 0, 0, 0},
        {{5}, 0, 0, 0, 0},
        {{3, 3}, 0, 0, 1, 1},
        {{5, 1, 4, 1, 9}, 1, 4, 3, 0},
        {{2, 7, 7, 1}, 3, 1, 0, 2},
        {{9, 4, 4}, 1, 0, 2, 1}, // a later tie does not displace the runner-up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.v));
        EXPECT_EQ(IndexOfMin(c.v), c.min);
        EXPECT_EQ(IndexOfMax(c.v), c.max);
        EXPECT_EQ(IndexOfSecondMin(c.v), c.secondMin);
        EXPECT_EQ(IndexOfSecondMax(c.v), c.secondMax);
    }
}

TEST(GeometryHelpers, DistanceAndBounds)
{
    EXPECT_EQ(RoundedDistance(0, 0, 3, -4), 5);
    EXPECT_EQ(RoundedDistance(CPoint(0, 0), CPoint(1, 1)), 1);
    EXPECT_DOUBLE_EQ(Distance(INT_MIN, 0, INT_MAX, 0), 4294967295.0);
    // The double version above can hold this length, but rounded to int it has no value.
    EXPECT_EQ(RoundedDistance(INT_MIN, 0, INT_MAX, 0), std::nullopt);

    const CPoint pts[] = {{3, -1}, {-2, 5}, {4, 0}};
    // Right and bottom are the largest coordinates themselves, 4 and 5, with no extra unit added.
    EXPECT_EQ(PointsBoundRect(pts), CRect(-2, -1, 4, 5));

    // A box at the ends of the range grows without wrapping round (a damaged file can
    // put a text mark's stored box there).
    EXPECT_EQ(CRect(1, 2, 3, 4).Inflated(16), CRect(-15, -14, 19, 20));
    // Each edge saturates by itself: left and right stop at the int limits, while top and bottom
    // still move by the full 16.
    EXPECT_EQ(CRect(INT_MIN + 3, 0, INT_MAX - 1, 1 << 30).Inflated(16), CRect(INT_MIN, -16, INT_MAX, (1 << 30) + 16));

    int a = 1, b = 2;
    SwapInts(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
}

TEST(GeometryHelpers, HandleAndCornerPoints)
{
    // mx = -9 / 2 = -4 (toward zero, not -5), my = 15 / 2 = 7.
    const std::array<CPoint, 8> handles = {
        CPoint(-7, -3), CPoint(-4, -3), CPoint(-2, -3), CPoint(-7, 7),
        CPoint(-2, 7),  CPoint(-7, 18), CPoint(-4, 18), CPoint(-2, 18),
    };
    // Handles run row by row, left to right, without the centre, so index 3 is middle left and 4
    // middle right. The inset 2 moves edges inward, -9 to -7 and 20 to 18, while the middles come
    // from the box before the inset.
    EXPECT_EQ(GetHandlePoints(-9, -5, 0, 20, 2), handles);
    EXPECT_EQ(GetHandlePoints(CRect(-9, -5, 0, 20), 2), handles);
    // Corners use the same row order: top left, top right, bottom left, bottom right.
    const std::array<CPoint, 4> corners = {CPoint(-7, -3), CPoint(-2, -3), CPoint(-7, 18), CPoint(-2, 18)};
    EXPECT_EQ(GetCornerPoints(CRect(-9, -5, 0, 20), 2), corners);

    // Extreme boxes: the middle does not overflow, an outward inset saturates.
    const auto edge = GetHandlePoints(INT_MAX - 9, INT_MIN, INT_MAX - 1, INT_MIN + 10, -4);
    // The middle is (2 * INT_MAX - 10) / 2 = INT_MAX - 5, a sum that needs more than 32 bits. The
    // top would be INT_MIN - 4 and stays at INT_MIN.
    EXPECT_EQ(edge[1], CPoint(INT_MAX - 5, INT_MIN));
    EXPECT_EQ(edge[4], CPoint(INT_MAX, INT_MIN + 5));
    EXPECT_EQ(GetCornerPoints(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 4)[3], CPoint(INT_MAX - 4, INT_MAX - 4));
}

// ---- Angles ------------------------------------------------------------------

TEST(GeometryAngles, NormalizeAngle)
{
    // A full turn is 36000, and results lie in 0 to 35999. C++ remainders keep the sign of the
    // dividend, so negative input needs a turn added: -11648 + 36000 = 24352.
    const std::pair<int, int> cases[] = {
        {0, 0}, {-1, 35999}, {36000, 0}, {-36000, 0}, {35999, 35999}, {72001, 1},
        {INT_MIN, 24352}, // -2147483648 = -59652 * 36000 - 11648
        {INT_MAX, 11647},
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(NormalizeAngle(in), out) << in;
}

TEST(GeometryAngles, RadiansToAngleTruncatesAndReduces)
{
    // One radian is 5729.58 hundredths of a degree, cut to 5729. Input that is not finite, or
    // whose product is not finite, gives angle 0 and not an error.
    const std::pair<double, int> cases[] = {
        {1.0, 5729},
        {-0.001, 35995},       // -5.73 truncates to -5: just under a full turn
        {1e7, 15513},          // 57295779513.08 mod 36000
        {-1e7, 20487},
        {kNaN, 0}, {kInf, 0}, {-kInf, 0},
        {1e306, 0},            // the product overflows to infinity
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(RadiansToAngle(in), out) << in;

    // At this size neighbouring doubles are far more than a full turn apart, so the exact
    // remainder means nothing. What must hold is that the result stays in range.
    const int huge = RadiansToAngle(1e300);
    EXPECT_GE(huge, 0);
    EXPECT_LT(huge, 36000);
    // The angle is reduced first: -9000 becomes 27000, which is three quarters of a turn.
    EXPECT_DOUBLE_EQ(AngleToRadians(-9000), 1.5 * kPi);
}

TEST(GeometryAngles, DirectionAngle)
{
    struct Case {
        CPoint p1, p2;
        int angle;
    };
    // Angles grow counterclockwise on a screen whose y axis points down, so a target at smaller y
    // lies at 9000. Truncation comes before the full turn is added: -571.06 becomes -571 and then
    // 35429, whereas adding first would give 35428. The row with 18001 depends on the same order.
    const Case cases[] = {
        {{0, 0}, {0, -10}, 9000},
        {{0, 0}, {0, 10}, 27000},
        {{0, 0}, {-5, 0}, 18000},
        {{0, 0}, {7, 0}, 0},
        {{0, 0}, {1, -10}, 8428},  // 84.289 degrees, truncated
        {{0, 0}, {10, 1}, 35429},  // -5.71 degrees
        {{3, 3}, {3, 3}, 0},
        // Far apart: x2 - x1 is beyond int32; atan2(-1, -(2^32 - 1)) is just past -180.
        {{INT_MAX, 0}, {INT_MIN, 1}, 18001},
        {{INT_MIN, 0}, {INT_MAX, -1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p1.x << "," << c.p1.y << " -> " << c.p2.x << "," << c.p2.y);
        EXPECT_EQ(DirectionAngle(c.p1, c.p2), c.angle);
    }
    // Straight down is 3pi/2, not -pi/2.
    EXPECT_DOUBLE_EQ(DirectionRadians(0, 0, 0, 10), 1.5 * kPi);
    EXPECT_DOUBLE_EQ(DirectionRadians(0, 0, -4, 0), kPi);
    EXPECT_DOUBLE_EQ(DirectionRadians(0, 0, 1, -1), kPi / 4);
}

// ---- Points from angles and distances ------------------------------------------

TEST(GeometryPoints, PolarAndRotate)
{
    // PolarPoint adds the sine to y, so a positive angle moves toward larger y. RotatePoint below
    // turns the other way: 9000 takes (10, 0) to (0, -10). Mixing the two needs a change of sign.
    EXPECT_EQ(PolarPoint(CPoint(0, 0), 100, -9000), Pt(0, -100));
    EXPECT_EQ(PolarPoint(CPoint(0, 0), 100, 9000), Pt(0, 100));
    EXPECT_EQ(PolarPoint(CPoint(100, 100), 10, 0), Pt(110, 100));
    // x would be 3000000000, beyond INT_MAX.
    EXPECT_EQ(PolarPoint(CPoint(0, 0), 3e9, 0), std::nullopt);

    EXPECT_EQ(RotatePoint(CPoint(0, 0), CPoint(10, 0), 9000), Pt(0, -10));
    EXPECT_EQ(RotatePoint(CPoint(0, 0), CPoint(10, 0), -9000), Pt(0, 10));
    EXPECT_EQ(RotatePoint(CPoint(5, 5), CPoint(8, 5), 18000), Pt(2, 5));
    EXPECT_EQ(RotatePoint(CPoint(0, 0), CPoint(10, 0), 4500), Pt(7, -7));
    // Half a turn about the far right throws the far left out of range.
    EXPECT_EQ(RotatePoint(CPoint(INT_MAX, 0), CPoint(INT_MIN, 0), 18000), std::nullopt);
}

TEST(GeometryPoints, RadiansRoundVersusTrunc)
{
    // r = 10 at 60 degrees: 5.0000000000000001 and 8.66.
    EXPECT_EQ(PointAtRadians(CPoint(0, 0), 10, kPi / 3), Pt(5, 9));
    // This variant differs in two ways from the one above: it subtracts the sine, so y goes up the
    // screen, and it cuts 8.66 to 8 where the other rounds to 9.
    EXPECT_EQ(PointAtRadiansTrunc(CPoint(0, 0), 10, kPi / 3), Pt(5, -8));
    EXPECT_EQ(PointToward(CPoint(0, 0), 10, CPoint(10, -10)), Pt(7, -7));
    EXPECT_EQ(PointToward(CPoint(0, 0), 10, CPoint(0, 20)), Pt(0, 10));
    EXPECT_EQ(PointAtRadiansTrunc(CPoint(0, 0), kNaN, 0), std::nullopt);

    EXPECT_EQ(PointAtFraction(CPoint(0, 0), CPoint(10, -5), 0.5), Pt(5, -3)); // R(-2.5) = -3
    // (2^32 - 1) / 4 = 1073741823.75 rounds to 2^30.
    EXPECT_EQ(PointAtFraction(CPoint(INT_MIN, 0), CPoint(INT_MAX, 0), 0.25), Pt(-1073741824, 0));
}

TEST(GeometryPoints, PointOnLineAt)
{
    // The line is wider than tall, so x is kept from the third point and y is computed: 4 * 5 / 10
    // = 2. For the steeper line below, y is kept and x computed.
    EXPECT_EQ(PointOnLineAt(CPoint(0, 0), CPoint(10, 5), CPoint(4, 100)), Pt(4, 2));
    EXPECT_EQ(PointOnLineAt(CPoint(0, 0), CPoint(5, 10), CPoint(100, 5)), Pt(3, 5)); // R(2.5)
    EXPECT_EQ(PointOnLineAt(CPoint(0, 0), CPoint(-10, -5), CPoint(-5, 0)), Pt(-5, -3)); // R(-2.5)
    // With no length there is no slope; the result keeps the line's x and the third point's y.
    EXPECT_EQ(PointOnLineAt(CPoint(2, 2), CPoint(2, 2), CPoint(7, 9)), Pt(2, 9));
}

TEST(GeometryPoints, OffsetsStayOnOneSide)
{
    // For a direction (dx, dy) of length L, both ends move by d * (dy / L, -dx / L). With (30, 40)
    // and d = 5 this is (4, -3). Swapping the end points reverses the direction and so puts the
    // offset on the other side.
    struct Case {
        CPoint p1, p2;
        int d;
        CPoint start, end;
    };
    const Case cases[] = {
        {{0, 0}, {10, 0}, 3, {0, -3}, {10, -3}},
        {{10, 0}, {0, 0}, 3, {10, 3}, {0, 3}},
        {{0, 0}, {0, 10}, 3, {3, 0}, {3, 10}},
        {{0, 10}, {0, 0}, 3, {-3, 10}, {-3, 0}},
        {{0, 0}, {30, 40}, 5, {4, -3}, {34, 37}},
        {{30, 40}, {0, 0}, 5, {26, 43}, {-4, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p1.x << "," << c.p1.y << " -> " << c.p2.x << "," << c.p2.y);
        EXPECT_EQ(OffsetAtStart(c.p1, c.p2, c.d), c.start);
        EXPECT_EQ(OffsetAtEnd(c.p1, c.p2, c.d), c.end);
    }
    // A zero-length segment takes the vertical branch: d is added along x.
    EXPECT_EQ(OffsetAtStart(CPoint(5, 5), CPoint(5, 5), 3), Pt(8, 5));
    // At the end the sign is reversed for such a segment: 5 - 3 = 2.
    EXPECT_EQ(OffsetAtEnd(CPoint(5, 5), CPoint(5, 5), 3), Pt(2, 5));
    // The segment runs toward larger y, so the offset adds 5 to x and passes INT_MAX. In the next
    // check it takes 5 from a y already at INT_MIN.
    EXPECT_EQ(OffsetAtStart(CPoint(INT_MAX - 1, 0), CPoint(INT_MAX - 1, 10), 5), std::nullopt);
    EXPECT_EQ(OffsetAtEnd(CPoint(0, INT_MIN), CPoint(10, INT_MIN), 5), std::nullopt);
}

TEST(GeometryPoints, RotateLike)
{
    // RotateLike turns the last point about the first by the angle that leads from the second
    // point to the third. Their distances from the centre do not matter, just their directions, as
    // 2 against 5 shows.
    const CPoint o(0, 0), p(3, 4);
    EXPECT_EQ(RotateLike(o, CPoint(2, 0), CPoint(5, 0), p), p);          // same direction
    EXPECT_EQ(RotateLike(o, CPoint(2, 0), CPoint(-5, 0), p), Pt(-3, -4)); // half turn
    EXPECT_EQ(RotateLike(o, CPoint(10, 0), CPoint(0, 10), p), Pt(-4, 3));
    EXPECT_EQ(RotateLike(o, CPoint(10, 0), CPoint(10, 10), CPoint(11, 0)), Pt(7, 7)); // T(7.78)
    // A reference point on the centre has no direction, so the point comes back unchanged.
    EXPECT_EQ(RotateLike(o, o, CPoint(0, 10), p), p);
    EXPECT_EQ(RotateLike(o, CPoint(1, 1), CPoint(1, 1), p), p);
    EXPECT_EQ(RotateLike(CPoint(3, 4), CPoint(10, 0), CPoint(0, 10), CPoint(3, 4)), Pt(3, 4));

    // Vectors of length 2^32: the cross product needs more than 64 bits. -45 degrees.
    const CPoint a(INT_MIN, INT_MIN), b(INT_MAX, INT_MAX), c(INT_MAX, INT_MIN);
    // The offset (0, 100) turns to (70.7, 70.7) and is cut to 70 before the centre is added.
    // Cutting the final coordinate toward zero would give INT_MIN + 71.
    EXPECT_EQ(RotateLike(a, b, c, CPoint(INT_MIN, INT_MIN + 100)), Pt(INT_MIN + 70, INT_MIN + 70));
    // Here the turned offset is (70.7, -70.7), which takes y below INT_MIN.
    EXPECT_EQ(RotateLike(a, b, c, CPoint(INT_MIN + 100, INT_MIN)), std::nullopt);
    EXPECT_EQ(RotateLike(a, b, CPoint(INT_MIN + 1, INT_MIN + 1), CPoint(5, 5)), Pt(5, 5));
}

// ---- Lines -------------------------------------------------------------------

TEST(GeometryLines, FootOfPerpendicular)
{
    // Receives the foot before rounding, and may be left out of the call.
    DPoint exact;
    EXPECT_EQ(FootOfPerpendicular(CPoint(5, 7), CPoint(2, 0), CPoint(2, 10), &exact), Pt(2, 7));
    EXPECT_EQ(exact, DPoint(2, 7));
    EXPECT_EQ(FootOfPerpendicular(CPoint(5, 7), CPoint(0, 3), CPoint(10, 3)), Pt(5, 3));
    EXPECT_EQ(FootOfPerpendicular(CPoint(0, 10), CPoint(0, 0), CPoint(10, 10)), Pt(5, 5));
    // H: 0.5 goes up, -0.5 goes to 0.
    EXPECT_EQ(FootOfPerpendicular(CPoint(0, 1), CPoint(0, 0), CPoint(10, 10), &exact), Pt(1, 1));
    EXPECT_EQ(exact, DPoint(0.5, 0.5));
    EXPECT_EQ(FootOfPerpendicular(CPoint(0, -1), CPoint(0, 0), CPoint(10, 10), &exact), Pt(0, 0));
    EXPECT_EQ(exact, DPoint(-0.5, -0.5));
    // A line of no length acts as a vertical one: x comes from the line, y from the point.
    EXPECT_EQ(FootOfPerpendicular(CPoint(8, 9), CPoint(4, 4), CPoint(4, 4)), Pt(4, 9));

    // Foot at x = 2^31 - 0.5 on the line y = -x: H leaves int32.
    exact = kUntouched;
    EXPECT_EQ(FootOfPerpendicular(CPoint(INT_MAX, INT_MIN), CPoint(0, 0), CPoint(1, -1), &exact), std::nullopt);
    // On failure the out-parameter keeps its old value, so callers must look at the return value
    // before reading it.
    EXPECT_EQ(exact, kUntouched);
}

TEST(GeometryLines, IntersectLines)
{
    struct Case {
        CPoint p1, p2, p3, p4;
        CPoint result;
        DPoint exact;
    };
    // The rounded result follows H, not R: an exact y of 0.5 gives 1 and -0.5 gives 0.
    const Case cases[] = {
        {{0, 0}, {10, 10}, {0, 10}, {10, 0}, {5, 5}, {5, 5}},
        {{0, 0}, {2, 1}, {0, 1}, {2, 0}, {1, 1}, {1, 0.5}},
        {{0, 0}, {2, -1}, {0, -1}, {2, 0}, {1, 0}, {1, -0.5}},
        // Parallel: the first point.
        {{2, 3}, {12, 8}, {0, 0}, {10, 5}, {2, 3}, {2, 3}},
        // Two vertical lines are parallel too, whatever their 1e300 slopes.
        {{3, 0}, {3, 10}, {7, -5}, {7, 20}, {3, 0}, {3, 0}},
        {{3, 10}, {3, 0}, {7, -5}, {7, 20}, {3, 10}, {3, 10}},
        {{1, 1}, {1, 1}, {5, 0}, {5, 10}, {1, 1}, {1, 1}}, // a point has no x extent either
        // A vertical line meets a sloped one at its own x, in either order.
        {{4, -100}, {4, 100}, {0, 1}, {10, 6}, {4, 3}, {4, 3}},
        {{0, 1}, {10, 6}, {3, 100}, {3, -100}, {3, 3}, {3, 2.5}},
        {{5, 0}, {5, 9}, {-3, 7}, {8, 7}, {5, 7}, {5, 7}},
        {{INT_MIN, 0}, {INT_MAX, 0}, {0, INT_MIN}, {0, INT_MAX}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p1.x << "," << c.p1.y << " " << c.p2.x << "," << c.p2.y << " x "
                                        << c.p3.x << "," << c.p3.y << " " << c.p4.x << "," << c.p4.y);
        // Reset for each row, so a value left by the previous row cannot pass for this one.
        DPoint exact = kUntouched;
        EXPECT_EQ(IntersectLines(c.p1, c.p2, c.p3, c.p4, &exact), c.result);
        EXPECT_DOUBLE_EQ(exact.x, c.exact.x);
        EXPECT_DOUBLE_EQ(exact.y, c.exact.y);
    }

    // Slopes 0.003 and 0.001 meet at x = 2.5e9.
    DPoint exact = kUntouched;
    EXPECT_EQ(IntersectLines(CPoint(0, 0), CPoint(1000, 3), CPoint(0, 5000000), CPoint(1000, 5000001), &exact),
              std::nullopt);
    EXPECT_EQ(exact, kUntouched);

    // Below one unit of x extent a line counts as vertical through its first point.
    EXPECT_EQ(IntersectLines(DPoint(2.0, 0), DPoint(2.9, 10), DPoint(-5, 4), DPoint(5, 4), &exact), Pt(2, 4));
    EXPECT_EQ(exact, DPoint(2.0, 4));
    // A NaN coordinate is reported as no result, unlike parallel lines, which give the first
    // point.
    EXPECT_EQ(IntersectLines(DPoint(kNaN, 0), DPoint(5, 5), DPoint(0, 5), DPoint(5, 0)), std::nullopt);
}

TEST(GeometryLines, IntersectSlopeLines)
{
    DPoint exact;
    EXPECT_EQ(IntersectSlopeLines(DPoint(0, 0), 1, DPoint(0, 10), -1, &exact), Pt(5, 5));
    EXPECT_EQ(exact, DPoint(5, 5));
    // A slope of 1e300 stands for vertical, so x is 3.5 and the other line gives y = 1 + 2 * 3.5 =
    // 8. Negative infinity is accepted for vertical below as well.
    EXPECT_EQ(IntersectSlopeLines(DPoint(3.5, 0), 1e300, DPoint(0, 1), 2, &exact), Pt(4, 8));
    EXPECT_EQ(exact, DPoint(3.5, 8));
    EXPECT_EQ(IntersectSlopeLines(DPoint(0, 1), 2, DPoint(3.5, 0), -kInf, &exact), Pt(4, 8));
    EXPECT_EQ(exact, DPoint(3.5, 8));
    // Two vertical slopes count as parallel even with opposite signs.
    EXPECT_EQ(IntersectSlopeLines(DPoint(1, 2), 1e300, DPoint(5, 0), -3e300), Pt(1, 2));
    // Slopes this close count as parallel and give the first point, although these lines would
    // cross at x = 8005. Slopes 0.002 apart, as in the test above, are still intersected.
    EXPECT_EQ(IntersectSlopeLines(DPoint(1, 2), 0.5, DPoint(5, 0), 0.5005), Pt(1, 2));
    exact = kUntouched;
    EXPECT_EQ(IntersectSlopeLines(DPoint(1, 2), kNaN, DPoint(5, 0), 1, &exact), std::nullopt);
    EXPECT_EQ(exact, kUntouched);
}

TEST(GeometryLines, BisectorFoot)
{
    DPoint exact;
    // The angle is at the first point, and the foot lies on the side joining the other two. Equal
    // sides put it at the midpoint.
    EXPECT_EQ(BisectorFoot(CPoint(0, 0), CPoint(10, 0), CPoint(0, 10), &exact), Pt(5, 5));
    EXPECT_EQ(exact, DPoint(5, 5));
    // Sides 30 and 40: the foot splits BC 3 : 4, at (120/7, 120/7).
    EXPECT_EQ(BisectorFoot(CPoint(0, 0), CPoint(30, 0), CPoint(0, 40), &exact), Pt(17, 17));
    EXPECT_NEAR(exact.x, 120.0 / 7, 1e-9);
    EXPECT_NEAR(exact.y, 120.0 / 7, 1e-9);
    // Sides 30 and 50 split the opposite side 3 : 5, so y = 40 * 3 / 8 = 15.
    EXPECT_EQ(BisectorFoot(CPoint(30, 0), CPoint(0, 0), CPoint(0, 40)), Pt(0, 15));
    // If the first point coincides with either of the others, one side has no length and there is
    // no angle to halve.
    EXPECT_EQ(BisectorFoot(CPoint(1, 1), CPoint(1, 1), CPoint(0, 40)), std::nullopt);
    EXPECT_EQ(BisectorFoot(CPoint(1, 1), CPoint(9, 4), CPoint(1, 1)), std::nullopt);
}

// ---- Circles -------------------------------------------------------------------

TEST(GeometryCircles, IncircleRect)
{
    // Sides 30, 40, 50: incentre (10, 10), r = 10 + 0.5.
    EXPECT_EQ(IncircleRect(CPoint(0, 0), CPoint(30, 0), CPoint(0, 40)), CRect(0, 0, 21, 21));
    // The order of the corners does not matter. The edges 10 - 10.5 = -0.5 and 10 + 10.5 = 20.5 go
    // through H to 0 and 21.
    EXPECT_EQ(IncircleRect(CPoint(30, 0), CPoint(0, 40), CPoint(0, 0)), CRect(0, 0, 21, 21));
    // Negative edges show the rounding rule: -9.5 becomes -9 with H, where R would give -10.
    EXPECT_EQ(IncircleRect(CPoint(-30, -40), CPoint(0, -40), CPoint(-30, 0)), CRect(-30, -40, -9, -19));
    EXPECT_EQ(IncircleRect(CPoint(0, 0), CPoint(5, 5), CPoint(10, 10)), std::nullopt);
    EXPECT_EQ(IncircleRect(CPoint(0, 0), CPoint(0, 0), CPoint(4, 7)), std::nullopt);
}

TEST(GeometryCircles, CircumcircleRect)
{
    // Right angle at the origin: centre (3, 4), radius 5 + 0.5. Either side horizontal.
    EXPECT_EQ(CircumcircleRect(CPoint(0, 0), CPoint(6, 0), CPoint(0, 8)), CRect(-2, -1, 9, 10));
    EXPECT_EQ(CircumcircleRect(CPoint(0, 8), CPoint(0, 0), CPoint(6, 0)), CRect(-2, -1, 9, 10));
    EXPECT_EQ(CircumcircleRect(CPoint(0, 0), CPoint(5, 5), CPoint(-3, -3)), std::nullopt);
    EXPECT_EQ(CircumcircleRect(CPoint(2, 2), CPoint(2, 2), CPoint(2, 2)), std::nullopt);
    // Not collinear, but the bisector slopes -0.001 and -0.001001 count as parallel.
    EXPECT_EQ(CircumcircleRect(CPoint(0, 0), CPoint(1, 1000), CPoint(2, 1999)), std::nullopt);
    // Radius about 3e9: the box leaves int32.
    EXPECT_EQ(CircumcircleRect(CPoint(INT_MIN, INT_MIN), CPoint(INT_MAX, INT_MIN), CPoint(INT_MIN, INT_MAX)),
              std::nullopt);
}

TEST(GeometryCircles, CommonTangentPoints)
{
    using Pair = std::array<CPoint, 2>;
    const CPoint o(0, 0), right(100, 0);
    // The first flag chooses inner or outer tangents, the second which of the two mirrored lines.
    // With equal radii the outer tangent is parallel to the line of centres.
    EXPECT_EQ(CommonTangentPoints(o, 10, right, 10, false, false), (Pair{CPoint(0, -10), CPoint(100, -10)}));
    EXPECT_EQ(CommonTangentPoints(o, 10, right, 10, false, true), (Pair{CPoint(0, 10), CPoint(100, 10)}));
    // Smaller circle first: swapped, so the first point lies on the larger circle.
    // q = acos(10 / 100): (2.5, -24.87) and (101.5, -14.92).
    EXPECT_EQ(CommonTangentPoints(right, 15, o, 25, false, false), (Pair{CPoint(2, -24), CPoint(101, -14)}));
    // Inner: H = (R(62.5), 0) = (63, 0), q = acos(25 / 63):
    // (9.92, -22.95) and (100 - 5.95, 13.77).
    EXPECT_EQ(CommonTangentPoints(o, 25, right, 15, true, false), (Pair{CPoint(9, -22), CPoint(94, 13)}));
    // Mirrored in the line of centres, so just the signs of y change. Rounding H to 63 shows in
    // the result: with 62.5 the first x would be about 10 and not 9.92.
    EXPECT_EQ(CommonTangentPoints(o, 25, right, 15, true, true), (Pair{CPoint(9, 22), CPoint(94, -13)}));
    // Touching circles share their one inner tangent point.
    EXPECT_EQ(CommonTangentPoints(o, 30, CPoint(50, 0), 20, true, false), (Pair{CPoint(30, 0), CPoint(30, 0)}));

    EXPECT_EQ(CommonTangentPoints(o, 50, CPoint(10, 0), 10, false, false), std::nullopt); // inside
    EXPECT_EQ(CommonTangentPoints(o, 10, o, 10, false, false), std::nullopt);              // coincide
    // The centres are 40 apart, less than 30 + 20, so no line can pass between the circles.
    EXPECT_EQ(CommonTangentPoints(o, 30, CPoint(40, 0), 20, true, false), std::nullopt);   // overlap
    EXPECT_EQ(CommonTangentPoints(o, 0, right, 0, true, false), std::nullopt);
    EXPECT_EQ(CommonTangentPoints(o, 10, right, -5, false, false), std::nullopt);
}

TEST(GeometryCircles, TangentPointOnCircle)
{
    // From (20, 0): alpha = 60 degrees, touching at (5, +-8.66).
    EXPECT_EQ(TangentPointOnCircle(CPoint(0, 0), 10, CPoint(20, 0), true), Pt(5, 9));
    EXPECT_EQ(TangentPointOnCircle(CPoint(0, 0), 10, CPoint(20, 0), false), Pt(5, -9));
    // A point on the circle is its own tangent point. Inside the circle no tangent exists, yet the
    // next checks expect the point itself back and not std::nullopt, so callers cannot detect that
    // case from the return value.
    EXPECT_EQ(TangentPointOnCircle(CPoint(0, 0), 10, CPoint(10, 0), false), Pt(10, 0));
    EXPECT_EQ(TangentPointOnCircle(CPoint(0, 0), 10, CPoint(3, 4), false), Pt(3, 4));
    EXPECT_EQ(TangentPointOnCircle(CPoint(7, 7), 0, CPoint(7, 7), true), Pt(7, 7));
    EXPECT_EQ(TangentPointOnCircle(CPoint(7, 7), 5, CPoint(7, 7), true), Pt(7, 7));
}

// ---- Proximity -------------------------------------------------------------------

TEST(GeometryProximity, NearPoint)
{
    // The second point must lie in a half-open square around the first, from -tolerance up to but
    // not including +tolerance. With 4 around 4 that is 0 to 7, so 0 passes and 8 fails.
    EXPECT_TRUE(IsNearPoint(4, 4, 0, 4, 0, 4));
    EXPECT_FALSE(IsNearPoint(4, 4, 8, 4, 0, 4));
    EXPECT_TRUE(IsNearPoint(CPoint(4, 4), CPoint(-2, 9), 0, 0)); // size 0: tolerance 6
    EXPECT_FALSE(IsNearPoint(CPoint(4, 4), CPoint(10, 4), 0, 0));
    EXPECT_TRUE(IsNearPoint(INT_MIN, INT_MAX, INT_MIN, INT_MAX - 3, 0, 4));
    // In 32-bit arithmetic this difference would wrap to 1 and count as near.
    EXPECT_FALSE(IsNearPoint(INT_MAX, 0, INT_MIN, 0, 0, 4));
}

TEST(GeometryProximity, NearSegment)
{
    // size 2, tol 0: tolerance 2 / 2 + 4 = 5, strict.
    EXPECT_TRUE(IsNearSegment(0, 0, 100, 0, 50, 4, 2, 0));
    EXPECT_FALSE(IsNearSegment(0, 0, 100, 0, 50, 5, 2, 0));
    // One unit past the end fails although the tolerance is 5, because the tolerance does not
    // lengthen the segment.
    EXPECT_FALSE(IsNearSegment(0, 0, 100, 0, 101, 0, 2, 0)); // past the end
    EXPECT_TRUE(IsNearSegment(0, 0, 0, 100, -4, 50, 2, 0));
    EXPECT_FALSE(IsNearSegment(0, 0, 0, 100, 5, 50, 2, 0));
    EXPECT_FALSE(IsNearSegment(3, 3, 3, 3, 3, 3, 2, 0));     // no length
    // The line's y at x = 5 is R(2.5) = 3 and R(-2.5) = -3: three away from y = 0.
    EXPECT_FALSE(IsNearSegment(CPoint(0, 0), CPoint(10, 5), CPoint(5, 0), 0, 3));
    // A nonzero tol replaces the default 4. The distance is measured along y for this flat line,
    // giving 3; the perpendicular distance would be about 2.24 and would already pass with a
    // tolerance of 3.
    EXPECT_TRUE(IsNearSegment(CPoint(0, 0), CPoint(10, 5), CPoint(5, 0), 0, 4));
    EXPECT_FALSE(IsNearSegment(CPoint(0, 0), CPoint(10, -5), CPoint(5, 0), 0, 3));
    EXPECT_TRUE(IsNearSegment(INT_MIN, 0, INT_MAX, 0, 0, 3, 0, 0));
}

TEST(GeometryProximity, NearCircle)
{
    // size 0: tolerance 5.
    EXPECT_TRUE(IsNearCircle(0, 0, 50, 54, 0, 0, 0));
    // The tolerance is strict on both sides of the outline: radii 54 and 46 pass, 55 and 45 fail.
    EXPECT_FALSE(IsNearCircle(0, 0, 50, 55, 0, 0, 0));
    EXPECT_TRUE(IsNearCircle(0, 0, 50, 0, -46, 0, 0));
    EXPECT_FALSE(IsNearCircle(0, 0, 50, 0, -45, 0, 0));
    // Distance 49.73 rounds to 50.
    EXPECT_TRUE(IsNearCircle(CPoint(0, 0), 50, CPoint(48, 13), 0, 1));
    // Rounds to 49, one away from the radius, and 1 is not less than the tolerance of 1.
    EXPECT_FALSE(IsNearCircle(CPoint(0, 0), 50, CPoint(49, 7), 0, 1)); // 49.497
    // A distance of 2^31 is one unit off a radius of INT_MAX.
    EXPECT_TRUE(IsNearCircle(INT_MIN, 0, INT_MAX, 0, 0, 0, 0));
    EXPECT_FALSE(IsNearCircle(INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, 0, 0));
}

TEST(GeometryProximity, NearEllipse)
{
    const CRect box(0, 0, 100, 50); // centre (50, 25), semi-axes 50 and 25; size 0: tolerance 7
    EXPECT_TRUE(IsNearEllipse(box, CPoint(100, 25), 0, 0));
    EXPECT_TRUE(IsNearEllipse(box, CPoint(50, 0), 0, 0));
    EXPECT_TRUE(IsNearEllipse(box, CPoint(50, 5), 0, 0));    // 5 inside the top
    EXPECT_FALSE(IsNearEllipse(box, CPoint(50, 10), 0, 0));  // 10 inside
    EXPECT_TRUE(IsNearEllipse(box, CPoint(50, 10), 0, 11));
    // The centre fails because the outline is tested, not the filled area.
    EXPECT_FALSE(IsNearEllipse(box, CPoint(50, 25), 0, 0));
    // The bounding box is a hard limit: one unit outside fails even though the tolerance is 7.
    EXPECT_FALSE(IsNearEllipse(box, CPoint(101, 25), 0, 0)); // outside the box
    // Odd width with a truncated centre: (-3 - -1) / 1.5 is past -1 and is clamped.
    EXPECT_TRUE(IsNearEllipse(-3, 0, 0, 10, -3, 5, 0, 0));
    // Degenerate boxes are segments.
    EXPECT_TRUE(IsNearEllipse(10, 0, 10, 50, 10, 20, 0, 0));
    // The flat box has no width, so a point one unit beside it is already outside.
    EXPECT_FALSE(IsNearEllipse(10, 0, 10, 50, 11, 20, 0, 0));
    EXPECT_TRUE(IsNearEllipse(0, 10, 50, 10, 20, 10, 0, 0));
    // The widest box: its top vertex is half a unit above INT_MIN.
    EXPECT_TRUE(IsNearEllipse(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, INT_MIN, 0, 0));
}

} // namespace
