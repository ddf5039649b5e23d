// Line attributes and styled stroking, checked pixel by pixel on aliased images.

#include "attributes/LineAttr.h"
#include "attributes/StyledStroke.h"
#include "platform/Archive.h"
#include "platform/DC.h"
#include "platform/MemFile.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

// Draws on a white RGB32 image through a CDC; the CDC ends before the image is read.
QImage Render(int w, int h, const std::function<void(CDC&)>& draw, CPoint org = CPoint())
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        CDC dc(&img);
        dc.SetViewportOrg(org.x, org.y);
        draw(dc);
    }
    return img;
}

bool Inked(const QImage& img, int x, int y) { return (img.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu; }

int InkCount(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += Inked(img, x, y);
    return n;
}

// '#' for drawn, '.' for white, pixels x0..x1-1 of row y.
std::string Row(const QImage& img, int y, int x0, int x1)
{
    std::string s;
    for (int x = x0; x < x1; ++x)
        s += Inked(img, x, y) ? '#' : '.';
    return s;
}

std::string Repeat(const std::string& unit, int length)
{
    std::string s;
    while (int(s.size()) < length)
        s += unit;
    return s.substr(0, std::size_t(length));
}

std::vector<int> Lengths(const DashPattern& p) { return std::vector<int>(p.lengths.begin(), p.lengths.begin() + p.count); }

DashPattern Pattern(std::initializer_list<int> lengths)
{
    DashPattern p;
    for (int v : lengths)
        p.lengths[std::size_t(p.count++)] = v;
    return p;
}

// Strokes a path built by `build` with one DashStroker and the styled pen.
void StrokeWith(CDC& dc, const DashPattern& pattern, int w, int bRoundEnds,
                const std::function<void(DashStroker&)>& build)
{
    DashStroker stroker(dc, pattern, w);
    dc.BeginPath();
    build(stroker);
    dc.EndPath();
    const CPen old = dc.SelectPen(MakeStyledPen(w, kBlack, bRoundEnds));
    dc.StrokePath();
    dc.SelectPen(old);
}

// --- Attributes --------------------------------------------------------------------

TEST(LineAttr, StartsSolidThinBlackRoundAndWritesFourLittleEndianWords)
{
    EXPECT_EQ(g_defaultLineAttr, (LineAttr{1, 20, 0, 1}));
    EXPECT_EQ(LineAttr(), g_defaultLineAttr);

    const LineAttr attr{LS_DASH_DOT, 635, RGB(0x12, 0x34, 0x56), 0};
    CMemFile file;
    {
        CArchive ar(file, CArchive::store);
        attr.Write(ar);
    }
    const std::vector<std::uint8_t> expected = {4, 0, 0, 0, 0x7B, 0x02, 0, 0, 0x12, 0x34, 0x56, 0, 0, 0, 0, 0};
    EXPECT_EQ(file.Data(), expected);

    file.Seek(0);
    CArchive in(file, CArchive::load);
    LineAttr back;
    back.Read(in);
    EXPECT_FALSE(in.Failed());
    EXPECT_EQ(back, attr);

    // A record cut short is reported by the archive, not papered over.
    CMemFile shortFile(std::vector<std::uint8_t>(expected.begin(), expected.begin() + 12));
    CArchive cut(shortFile, CArchive::load);
    back.Read(cut);
    EXPECT_TRUE(cut.Failed());
}

TEST(LineAttr, StyleNamesAndStringIds)
{
    const struct {
        int style;
        int id;
        const char* name;
    } cases[] = {
        {0, 1250, "Null"},
        {1, 1239, "Solid"},
        {2, 1240, "Dash"},
        {3, 1241, "Dot"},
        {4, 1242, "Dash Dot"},
        {5, 1243, "Double Dot Dash"},
        {6, 1244, "Three Dot Dash"},
        {7, 1245, "Dash Dash"},
        {8, 1246, "Dash Dash Dot"},
        {9, 1247, "Dash Dot Dash"},
        {10, 1248, "Dash Double Dot Dash"},
        {11, 1249, "Dash Three Dot Dash"},
        {12, 1249, "Dash Three Dot Dash"}, // named as it draws
        {-1, 1249, "Dash Three Dot Dash"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        EXPECT_EQ(LineStyleStringId(c.style), c.id);
        EXPECT_EQ(LineStyleName(c.style), QString::fromLatin1(c.name));
    }
}

TEST(StyledPenWidth, HundredthsOfMillimetreToDeviceUnits)
{
    const struct {
        int width;
        int w;
    } cases[] = {
        {20, 1}, {17, 0}, {18, 1}, {0, 0}, {635, 36}, {2540, 144}, {-40, 0},
        {INT_MAX, MAX_STYLED_PEN_WIDTH}, // would overflow 32 bits before dividing
    };
    for (const auto& c : cases)
        EXPECT_EQ(StyledPenWidth(c.width), c.w) << "width " << c.width;
}

TEST(MakeDashPattern, StylesForRoundAndFlatEnds)
{
    const struct {
        int round;
        int w;
        int style;
        std::vector<int> lengths;
    } cases[] = {
        // Round ends, w = 3: D = 6, G = 6, P = 1; styles 7..11 double G.
        {1, 3, 1, {}},
        {1, 3, 2, {6, 6}},
        {1, 3, 3, {1, 6}},
        {1, 3, 4, {6, 6, 1, 6}},
        {1, 3, 5, {6, 6, 1, 6, 1, 6}},
        {1, 3, 6, {6, 6, 1, 6, 1, 6, 1, 6}},
        {1, 3, 7, {6, 12}},
        {1, 3, 8, {1, 12}},
        {1, 3, 9, {6, 12, 1, 12}},
        {1, 3, 10, {6, 12, 1, 12, 1, 12}},
        {1, 3, 11, {6, 12, 1, 12, 1, 12, 1, 12}},
        // Flat ends, w = 3: D = 9, G = 3, P = 3.
        {0, 3, 1, {}},
        {0, 3, 2, {9, 3}},
        {0, 3, 3, {3, 3}},
        {0, 3, 4, {9, 3, 3, 3}},
        {0, 3, 5, {9, 3, 3, 3, 3, 3}},
        {0, 3, 6, {9, 3, 3, 3, 3, 3, 3, 3}},
        {0, 3, 7, {9, 6}},
        {0, 3, 8, {3, 6}},
        {0, 3, 9, {9, 6, 3, 6}},
        {0, 3, 10, {9, 6, 3, 6, 3, 6}},
        {0, 3, 11, {9, 6, 3, 6, 3, 6, 3, 6}},
        // Out of range draws like 11 (negative styles compare as large).
        {0, 1, 12, {3, 2, 1, 2, 1, 2, 1, 2}},
        {0, 1, -1, {3, 2, 1, 2, 1, 2, 1, 2}},
        // Thin pens (w = 0) dash like one-pixel pens, never with empty elements.
        {0, 0, 2, {3, 1}},
        {1, 0, 3, {1, 2}},
        {1, -5, 2, {2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "round " << c.round << " w " << c.w << " style " << c.style);
        EXPECT_EQ(Lengths(MakeDashPattern(c.round, c.w, c.style)), c.lengths);
    }
}

// --- Segments ----------------------------------------------------------------------

TEST(StyledSegment, DashLengthsOnAHorizontalLine)
{
    // One-pixel lines leave out their last pixel, so a dash of D steps shows D pixels.
    const struct {
        int style;
        int round;
        std::string unit;
    } cases[] = {
        {2, 0, "###."},                 // D 3, G 1
        {3, 1, "#.."},                  // P 1, G 2
        {4, 0, "###.#."},               // D 3, G 1, P 1, G 1
        {6, 1, "##..#..#..#.."},        // D 2, G 2, then three dots
        {7, 0, "###.."},                // gaps doubled
        {8, 1, "#...."},
        {11, 0, "###..#..#..#.."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        const QImage img = Render(48, 12, [&](CDC& dc) { StrokeStyledSegment(dc, 0, 5, 40, 5, c.style, 1, kBlack, c.round); });
        const std::string row = Row(img, 5, 0, 48);
        EXPECT_EQ(row, Repeat(c.unit, 40) + "........");
        EXPECT_EQ(InkCount(img), int(std::count(row.begin(), row.end(), '#')));
    }
}

TEST(StyledSegment, WideFlatDashesKeepTheirLengthAcrossThePenWidth)
{
    // w = 4, flat: D = 12, G = 4; the pen covers rows 3..6 around y = 5.
    const QImage img = Render(48, 12, [](CDC& dc) { StrokeStyledSegment(dc, 0, 5, 40, 5, 2, 4, kBlack, 0); });
    const std::string dashes = Repeat("############....", 40) + "........";
    for (int y = 3; y <= 6; ++y)
        EXPECT_EQ(Row(img, y, 0, 48), dashes) << "row " << y;
    EXPECT_EQ(Row(img, 2, 0, 48), std::string(48, '.'));
    EXPECT_EQ(Row(img, 7, 0, 48), std::string(48, '.'));
}

TEST(StyledSegment, DiagonalDashCoversItsLengthInBothAxes)
{
    // Lengths are counted in major-axis steps: a dash of 3 steps spans 3 columns and
    // 3 rows. (Which end pixel of a one-pixel line is left out follows the painter.)
    const struct {
        CPoint from, to;
    } cases[] = {
        {{0, 0}, {40, 40}},
        {{40, 0}, {0, 40}},
        {{0, 40}, {40, 0}},
        {{40, 40}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y);
        const QImage img = Render(44, 44, [&](CDC& dc) { StrokeStyledSegment(dc, c.from.x, c.from.y, c.to.x, c.to.y, 2, 1, kBlack, 0); });
        const int sx = c.to.x > c.from.x ? 1 : -1;
        const int sy = c.to.y > c.from.y ? 1 : -1;
        std::string diagonal;
        for (int k = 0; k <= 40; ++k)
            diagonal += Inked(img, c.from.x + sx * k, c.from.y + sy * k) ? '#' : '.';
        const std::string dashes = diagonal.substr(diagonal.find('#'), diagonal.rfind('#') - diagonal.find('#') + 1);
        EXPECT_EQ(dashes, Repeat("###.", 39)) << diagonal;
        EXPECT_EQ(InkCount(img), 30); // nothing off the diagonal
    }
}

TEST(StyledSegment, PatternRunsOnAcrossCornersAndRestartsAtMoveTo)
{
    // D 3, G 1 along a polyline: step s along the path is drawn when s % 4 < 3.
    const QImage img = Render(50, 40, [](CDC& dc) {
        StrokeWith(dc, MakeDashPattern(0, 1, 2), 1, 0, [](DashStroker& s) {
            s.MoveTo(10, 10);
            s.LineTo(15, 10); // 5 steps: the pattern is one step into a dash here
            s.LineTo(15, 20);
            s.MoveTo(30, 30); // a new figure starts with a full dash
            s.LineTo(45, 30);
        });
    });
    std::vector<CPoint> expected;
    const CPoint path[] = {{10, 10}, {11, 10}, {12, 10}, {13, 10}, {14, 10}, {15, 10}, {15, 11}, {15, 12},
                           {15, 13}, {15, 14}, {15, 15}, {15, 16}, {15, 17}, {15, 18}, {15, 19}};
    for (int s = 0; s < 15; ++s)
        if (s % 4 < 3)
            expected.push_back(path[s]);
    for (int s = 0; s < 15; ++s)
        if (s % 4 < 3)
            expected.push_back(CPoint(30 + s, 30));
    for (const CPoint& p : expected)
        EXPECT_TRUE(Inked(img, p.x, p.y)) << p.x << "," << p.y;
    EXPECT_EQ(InkCount(img), int(expected.size()));
}

TEST(StyledSegment, NullStyleDrawsNothingAndSolidIsThePlainStroke)
{
    const QImage blank = Render(60, 60, [](CDC& dc) {
        StrokeStyledSegment(dc, 3, 5, 50, 41, 0, 4, kBlack, 1);
        StrokeStyledLine(dc, 3, 5, 50, 41, LineAttr{0, 635, kBlack, 0});
        DrawStyledEllipse(dc, 5, 5, 55, 55, 0, 0, 200, kBlack, 1, NO_FILL);
    });
    EXPECT_EQ(InkCount(blank), 0);

    const struct {
        int w, round;
    } pens[] = {{0, 1}, {1, 0}, {5, 1}, {6, 0}};
    for (const auto& pen : pens) {
        SCOPED_TRACE(testing::Message() << "w " << pen.w << " round " << pen.round);
        const QImage styled = Render(60, 60, [&](CDC& dc) { StrokeStyledSegment(dc, 7, 9, 51, 37, 1, pen.w, kRed, pen.round); });
        const QImage plain = Render(60, 60, [&](CDC& dc) {
            dc.SelectPen(CPen{PS_SOLID, pen.w, kRed, pen.round != 0});
            dc.MoveTo(7, 9);
            dc.LineTo(51, 37);
        });
        EXPECT_GT(InkCount(styled), 0);
        EXPECT_EQ(styled, plain);
    }
}

TEST(StyledSegment, WidthInHundredthsGivesThePenWidth)
{
    // 6.35 mm is 36 device units: a flat horizontal stroke 36 rows high.
    const QImage img = Render(60, 60, [](CDC& dc) { StrokeStyledLine(dc, 10, 30, 50, 30, 1, 635, kBlack, 0); });
    int rows = 0;
    for (int y = 0; y < 60; ++y)
        rows += Inked(img, 30, y);
    EXPECT_EQ(rows, 36);
    EXPECT_FALSE(Inked(img, 9, 30));
    EXPECT_FALSE(Inked(img, 50, 30));
}

// --- Curves ------------------------------------------------------------------------

TEST(DashStroker, CurvePatternRunsOnAcrossConsecutiveBeziers)
{
    // Two straight cubics of 9 pixels with a 6/6 pattern: the gap that starts in the
    // first one ends 3 pixels into the second, where the next dash begins.
    const QImage img = Render(30, 10, [](CDC& dc) {
        StrokeWith(dc, Pattern({6, 6}), 1, 0, [](DashStroker& s) {
            s.MoveTo(0, 5);
            s.BezierTo(CPoint(3, 5), CPoint(6, 5), CPoint(9, 5));
            s.BezierTo(CPoint(12, 5), CPoint(15, 5), CPoint(18, 5));
        });
    });
    EXPECT_EQ(Row(img, 5, 0, 30), "######......######............");
}

TEST(DashStroker, RejectsCurvesWithPointsNoDeviceCanHold)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const DPoint bad[] = {{nan, 0}, {0, inf}, {-inf, 3}, {1e300, 0}};
    for (const DPoint& p : bad) {
        for (const DashPattern& pattern : {Pattern({2, 2}), DashPattern()}) {
            CPoint end;
            const QImage img = Render(40, 40, [&](CDC& dc) {
                StrokeWith(dc, pattern, 1, 1, [&](DashStroker& s) {
                    s.MoveTo(5, 5);
                    s.BezierTo(DPoint(10, 10), p, DPoint(30, 30));
                    end = s.GetCurrentPoint();
                });
            });
            EXPECT_EQ(InkCount(img), 0);
            EXPECT_EQ(end, CPoint(5, 5));
        }
    }
}

TEST(ArcParameter, FindsTheParameterOfALengthAndStopsOnHugeOrBrokenCurves)
{
    const CubicBezier straight{{{0, 0}, {100, 0}, {200, 0}, {300, 0}}};
    int remaining = 50;
    const double t = ArcParameter(straight, remaining);
    EXPECT_NEAR(t * 300, 50, 0.5);
    EXPECT_EQ(remaining, 0);

    // Shorter than the target: the whole curve, and the rest is left over.
    const CubicBezier shortCurve{{{0, 0}, {3, 0}, {6, 0}, {10, 0}}};
    remaining = 30;
    EXPECT_EQ(ArcParameter(shortCurve, remaining), 1.0);
    EXPECT_EQ(remaining, 20);

    // Pieces never get flat within the halving depth: still a small step forward.
    const CubicBezier huge{{{0, 0}, {1e12, 1e12}, {-1e12, 1e12}, {1e3, 0}}};
    remaining = 10;
    const double tHuge = ArcParameter(huge, remaining);
    EXPECT_GT(tHuge, 0.0);
    EXPECT_LT(tHuge, 1e-6);
    EXPECT_EQ(remaining, 0);

    const CubicBezier broken{{{0, 0}, {std::nan(""), 0}, {5, 5}, {9, 9}}};
    remaining = 4;
    const double tBroken = ArcParameter(broken, remaining);
    EXPECT_GE(tBroken, 0.0);
    EXPECT_LE(tBroken, 1.0);
}

// --- Ellipses ----------------------------------------------------------------------

TEST(EllipseControlPoints, KnownRectanglesAndAngles)
{
    const struct {
        int l, t, r, b, angle;
        CPoint pts[13];
    } cases[] = {
        // mx 150, my 130, kx = T(27.6) = 27, ky = T(16.6) = 16.
        {100, 100, 200, 160, 0,
         {{100, 130}, {100, 114}, {123, 100}, {150, 100}, {177, 100}, {200, 114}, {200, 130},
          {200, 146}, {177, 160}, {150, 160}, {123, 160}, {100, 146}, {100, 130}}},
        // A quarter turn counter-clockwise on screen: the top goes to the left.
        {100, 100, 200, 160, 9000,
         {{150, 180}, {134, 180}, {120, 157}, {120, 130}, {120, 103}, {134, 80}, {150, 80},
          {166, 80}, {180, 103}, {180, 130}, {180, 157}, {166, 180}, {150, 180}}},
        // Centre halved toward zero (-50, -25); H adds 0.5 and truncates, which moves
        // negative whole coordinates up by one.
        {-100, -50, -1, -1, 0,
         {{-99, -24}, {-99, -37}, {-76, -49}, {-49, -49}, {-22, -49}, {0, -37}, {0, -24},
          {0, -11}, {-22, 0}, {-49, 0}, {-76, 0}, {-99, -11}, {-99, -24}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.l << "," << c.t << "," << c.r << "," << c.b << " @" << c.angle);
        CPoint out[13];
        GetEllipseControlPoints(c.l, c.t, c.r, c.b, c.angle, out);
        for (int i = 0; i < 13; ++i)
            EXPECT_EQ(out[i], c.pts[i]) << "point " << i << ": " << out[i].x << "," << out[i].y;
    }
}

double DistanceFromCentre(int x, int y, double cx, double cy) { return std::hypot(x + 0.5 - cx, y + 0.5 - cy); }

TEST(StyledEllipse, FillWithoutOutlineCoversTheInsideAndTheOutlineBand)
{
    // Circle of radius 50 about (100, 100); w = 9, so the band reaches 6.5 outside.
    const QImage img = Render(200, 200, [](CDC& dc) { DrawStyledEllipse(dc, 50, 50, 150, 150, 0, 0, 176, kBlack, 1, int(kRed)); });
    EXPECT_EQ(img.pixel(100, 100) & 0xFFFFFFu, 0xFF0000u);
    // On the diagonal, 4 outside the curve (within the box) is filled, 8 outside is not.
    const int in = int(100 + 54 / std::sqrt(2.0)), out = int(100 + 58 / std::sqrt(2.0));
    EXPECT_TRUE(Inked(img, in, 200 - in));
    EXPECT_FALSE(Inked(img, out, 200 - out));
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            if (Inked(img, x, y)) {
                ASSERT_LE(DistanceFromCentre(x, y, 100, 100), 57.5) << x << "," << y;
                ASSERT_EQ(img.pixel(x, y) & 0xFFFFFFu, 0xFF0000u) << x << "," << y;
            }
    // The fill stays inside the box of the control points.
    EXPECT_FALSE(Inked(img, 49, 100));
    EXPECT_FALSE(Inked(img, 100, 49));
}

TEST(StyledEllipse, FillRestoresTheClipAndStaysInsideIt)
{
    CRgn before;
    bool hadClip = true;
    const QImage unclipped = Render(120, 120, [&](CDC& dc) {
        DrawStyledEllipse(dc, 10, 10, 110, 110, 0, 0, 20, kBlack, 1, int(kRed));
        hadClip = dc.GetClipRgn(before);
        dc.FillSolidRect(CRect(0, 0, 5, 5), kBlack); // clipping really is off again
    });
    EXPECT_FALSE(hadClip);
    EXPECT_TRUE(Inked(unclipped, 0, 0));

    const CRgn leftHalf(QRegion(0, 0, 60, 120));
    CRgn after;
    const QImage clipped = Render(120, 120, [&](CDC& dc) {
        dc.SelectClipRgn(&leftHalf);
        DrawStyledEllipse(dc, 10, 10, 110, 110, 0, 0, 20, kBlack, 1, int(kRed));
        hadClip = dc.GetClipRgn(after);
    });
    ASSERT_TRUE(hadClip);
    EXPECT_EQ(after.Region(), leftHalf.Region());
    EXPECT_TRUE(Inked(clipped, 30, 60));
    EXPECT_FALSE(Inked(clipped, 90, 60));
}

TEST(StyledEllipse, ThinDashedOutlineFinishesAndFollowsTheSolidOne)
{
    // Width 10 gives w = 0: the pen stays one pixel, the pattern is that of w = 1.
    const QImage solid = Render(200, 200, [](CDC& dc) { DrawStyledEllipse(dc, 20, 30, 180, 170, 0, 1, 10, kBlack, 1, NO_FILL); });
    const QImage dashed = Render(200, 200, [](CDC& dc) { DrawStyledEllipse(dc, 20, 30, 180, 170, 0, 2, 10, kBlack, 1, NO_FILL); });
    const int nSolid = InkCount(solid), nDashed = InkCount(dashed);
    EXPECT_GT(nSolid, 400);
    EXPECT_GT(nDashed, nSolid * 3 / 10);
    EXPECT_LT(nDashed, nSolid * 7 / 10);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            if (Inked(dashed, x, y)) {
                bool near = false;
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    for (int dx = -1; dx <= 1 && !near; ++dx)
                        near = Inked(solid, x + dx, y + dy);
                ASSERT_TRUE(near) << x << "," << y;
            }
}

// --- Lines far beyond the device -----------------------------------------------------

struct ClipCase {
    const char* name;
    std::vector<CPoint> pts;
    int style, round, w;
    std::vector<CPoint> windows = {}; // top-left corners, besides those along the segments
};

// Pixels set in one image and not the other; each must sit on an edge of the stroke
// (a 4-neighbour differs in `reference`), or -1 is returned.
int EdgeDifferences(const QImage& image, const QImage& reference)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (Inked(image, x, y) == Inked(reference, x, y))
                continue;
            bool edge = false;
            const int nb[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (const auto& d : nb) {
                const int nx = x + d[0], ny = y + d[1];
                if (nx >= 0 && ny >= 0 && nx < image.width() && ny < image.height() &&
                    Inked(reference, nx, ny) != Inked(reference, x, y))
                    edge = true;
            }
            if (!edge)
                return -1;
            ++n;
        }
    return n;
}

TEST(StyledClipping, VisibleDashesEqualThoseOfTheWholeWalk)
{
    // The large canvas holds every line whole; a small window onto the same drawing
    // clips them, and must show the same dashes. One-pixel lines match exactly. Wide
    // strokes are polygons the rasteriser itself cuts at the device when they reach far
    // beyond it, which may move a pixel on a stroke's edge; a dash out of place would
    // move dozens.
    constexpr int W = 2400, H = 1600, ww = 91, wh = 67;
    const ClipCase cases[] = {
        {"x-major", {{3, 7}, {2391, 1013}}, 2, 0, 1},
        {"y-major backwards", {{2000, 1590}, {1111, 4}}, 4, 1, 1},
        {"x-major backwards", {{2390, 1200}, {7, 3}}, 6, 1, 0},
        {"narrow V, corner off the window", {{0, 800}, {2000, 830}, {0, 860}}, 2, 0, 1},
        // Leaves the window through its right side and comes back through its top: the
        // path must not join the two across the window.
        {"corner beyond the top right", {{1000, 786}, {1086, 443}, {200, 886}}, 2, 0, 1, {{950, 500}, {951, 500}, {950, 502}}},
        {"one-pixel polyline", {{5, 5}, {2300, 400}, {100, 1500}, {2390, 1590}}, 10, 0, 1},
        {"45 degrees wide", {{10, 1500}, {1500, 10}}, 6, 0, 3},
        {"mitred polyline", {{5, 5}, {2300, 400}, {100, 1500}, {2390, 1590}}, 9, 0, 7},
        {"round dots, steep", {{1200, 3}, {1210, 1597}}, 3, 1, 5},
        {"horizontal", {{0, 800}, {2399, 800}}, 11, 1, 2},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto draw = [&](CDC& dc) {
            StrokeWith(dc, MakeDashPattern(c.round, c.w, c.style), c.w, c.round, [&](DashStroker& s) {
                s.MoveTo(c.pts[0].x, c.pts[0].y);
                for (std::size_t i = 1; i < c.pts.size(); ++i)
                    s.LineTo(c.pts[i].x, c.pts[i].y);
            });
        };
        std::vector<CPoint> windows = c.windows;
        for (std::size_t i = 1; i < c.pts.size(); ++i) {
            for (double f : {0.0, 0.37, 0.71, 1.0}) {
                const int cx = int(c.pts[i - 1].x + f * (c.pts[i].x - c.pts[i - 1].x));
                const int cy = int(c.pts[i - 1].y + f * (c.pts[i].y - c.pts[i - 1].y));
                windows.push_back(CPoint(std::clamp(cx - ww / 2, 0, W - ww), std::clamp(cy - wh / 2, 0, H - wh)));
            }
        }
        const QImage whole = Render(W, H, draw);
        for (const CPoint& corner : windows) {
            SCOPED_TRACE(testing::Message() << "window at " << corner.x << "," << corner.y);
            const QImage window = Render(ww, wh, draw, CPoint(-corner.x, -corner.y));
            const QImage reference = whole.copy(corner.x, corner.y, ww, wh);
            EXPECT_GT(InkCount(window), 0);
            if (c.w <= 1) {
                EXPECT_EQ(window, reference);
            } else {
                const int diff = EdgeDifferences(window, reference);
                EXPECT_GE(diff, 0);
                EXPECT_LE(diff, 2);
            }
        }
    }
}

TEST(StyledClipping, LinesOfTwoBillionUnitsDrawTheirVisibleDashesQuickly)
{
    QElapsedTimer timer;
    timer.start();
    // D 3, G 1 flat: step s from the start is drawn when s % 4 < 3; 1e9 is a multiple of 4.
    const QImage horizontal = Render(200, 100, [](CDC& dc) { StrokeStyledSegment(dc, -1000000000, 50, 1000000000, 50, 2, 1, kBlack, 0); });
    EXPECT_EQ(Row(horizontal, 50, 0, 200), Repeat("###.", 200));
    EXPECT_EQ(InkCount(horizontal), 150);

    const QImage backwards = Render(200, 100, [](CDC& dc) { StrokeStyledSegment(dc, 1000000000, 50, -1000000000, 50, 2, 1, kBlack, 0); });
    // Backwards the phase at x is that of (2000 - x), as 1e9 and 2000 are both multiples of 4.
    const QImage shorter = Render(200, 100, [](CDC& dc) { StrokeStyledSegment(dc, 2000, 50, -2000, 50, 2, 1, kBlack, 0); });
    EXPECT_EQ(InkCount(backwards), 150);
    EXPECT_EQ(backwards, shorter);

    const QImage diagonal = Render(100, 100, [](CDC& dc) { StrokeStyledSegment(dc, -1000000000, -1000000000, 1000000000, 1000000000, 2, 1, kBlack, 0); });
    for (int k = 0; k < 100; ++k)
        EXPECT_EQ(Inked(diagonal, k, k), k % 4 < 3) << k;
    EXPECT_EQ(InkCount(diagonal), 75);

    // Steep: x = -3 + floor(steps * 10 / 2e9) is 2 across the window.
    const QImage steep = Render(20, 100, [](CDC& dc) { StrokeStyledSegment(dc, -3, -1000000000, 7, 1000000000, 2, 1, kBlack, 0); });
    for (int y = 0; y < 100; ++y)
        EXPECT_EQ(Inked(steep, 2, y), y % 4 < 3) << y;
    EXPECT_EQ(InkCount(steep), 75);

    // Nothing in view, and the null context: only the pattern moves.
    const QImage away = Render(100, 100, [](CDC& dc) { StrokeStyledSegment(dc, INT_MIN, INT_MIN, INT_MAX, INT_MIN + 7, 4, 3, kBlack, 1); });
    EXPECT_EQ(InkCount(away), 0);
    CDC null;
    StrokeStyledSegment(null, INT_MIN, INT_MAX, INT_MAX, INT_MIN, 2, 0, kBlack, 0);
    DrawStyledEllipse(null, -2000000000, -2000000000, 2000000000, 2000000000, 4500, 3, 20, kBlack, 1, int(kRed));

    EXPECT_LT(timer.elapsed(), 2000) << "ms";
}

TEST(StyledClipping, HugeDashedCircleDrawsItsVisibleArcQuickly)
{
    QElapsedTimer timer;
    timer.start();
    // Radius 1e8 with its top at (100, 50): across the view it is a flat dashed line.
    constexpr int R = 100000000;
    const QImage img = Render(200, 100, [](CDC& dc) { DrawStyledEllipse(dc, 100 - R, 50, 100 + R, 50 + 2 * R, 0, 2, 20, kBlack, 0, NO_FILL); });
    EXPECT_LT(timer.elapsed(), 2000) << "ms";
    int drawn = 0, gaps = 0;
    for (int x = 0; x < 200; ++x) {
        bool any = false;
        for (int y = 48; y <= 52; ++y)
            any = any || Inked(img, x, y);
        drawn += any;
        gaps += !any;
    }
    EXPECT_EQ(InkCount(img), drawn);
    EXPECT_NEAR(drawn, 150, 6); // D 3, G 1
    EXPECT_GT(gaps, 40);
}

} // namespace
