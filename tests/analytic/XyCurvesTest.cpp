#include "analytic/XyCoordSystem.h"
#include "analytic/XyCurves.h"
#include "document/SlateDoc.h"
#include "platform/DC.h"
#include "platform/EmfDevice.h"
#include "platform/Resolution.h"

#include "EmfReader.h"
#include "TestSupport.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// A system of 600 x 400 at the page's corner: origin (300, 200), 28 pixels a tick,
// plot area (20, 20, 580, 380).
class XyCurveTest : public testing::Test {
protected:
    CSlateDoc doc;
    CActiveDocScope active{&doc};
    CXyCoordSystem* sys = nullptr;

    void SetUp() override
    {
        sys = new CXyCoordSystem(true);
        sys->SetBoundRect(0, 0, 600, 400);
        doc.AddObject(sys);
    }

    template <class T>
    T* Add()
    {
        return static_cast<T*>(sys->CreateCurve(T().GetTypeCode()));
    }

    XySamples Samples(const CXyCurve* c) const
    {
        XyMapping m;
        EXPECT_TRUE(c->GetMapping(144, m));
        XySamples s;
        c->Sample(m, s);
        return s;
    }

    static CPoint At(const XySamples& s, int run, int k) { return s.points[std::size_t(s.runs[std::size_t(run)].first + k)]; }
};

} // namespace

TEST_F(XyCurveTest, SineWithTheDefaultsDrawsOnePeriodOneSamplePerPixel)
{
    auto* c = Add<CXyTrigCurve>();
    const XySamples s = Samples(c);
    ASSERT_EQ(s.runs.size(), 1u);
    EXPECT_EQ(s.runs[0].second, 57); // idx(0)..idx(2): 0..56
    EXPECT_EQ(At(s, 0, 0), CPoint(300, 200));
    EXPECT_EQ(At(s, 0, 14), CPoint(314, 172)); // x = pi/2
    EXPECT_EQ(At(s, 0, 28), CPoint(328, 200));
    EXPECT_EQ(At(s, 0, 42), CPoint(342, 228));

    c->Recalc();
    EXPECT_EQ(c->HitTest(314, 175), HIT_PART);
    EXPECT_EQ(c->HitTest(314, 180), HIT_NONE);

    // The curve's own rotation turns it about the origin.
    c->SetAttributes(0, 20, 9000);
    EXPECT_EQ(At(Samples(c), 0, 14), CPoint(272, 186));
}

TEST_F(XyCurveTest, HugeRangesSampleOnlyWhatTheFrameShows)
{
    auto* c = Add<CXyTrigCurve>();
    for (double r : {10.0, 1e6, 1e300}) {
        SCOPED_TRACE(r);
        c->m_dXs = -r;
        c->m_dXe = r;
        const XySamples s = Samples(c);
        ASSERT_EQ(s.runs.size(), 1u);
        EXPECT_LE(s.points.size(), 600u);
        EXPECT_GE(s.points.size(), 560u);
    }
    // The same for y-sampled curves, tangent branches and turned systems.
    auto* t = Add<CXyTrigCurve>();
    t->m_nKind = TK_TG;
    t->m_dXs = -1e6;
    t->m_dXe = 1e6;
    sys->m_nRotation = 3000;
    const XySamples s = Samples(t);
    EXPECT_LE(s.runs.size(), 30u);
    EXPECT_LE(s.points.size(), 1200u);
    auto* p = Add<CXyParabola>();
    p->m_nForm = 1;
    p->m_dStart = -1e300;
    p->m_dEnd = 1e300;
    EXPECT_LE(Samples(p).points.size(), 1200u);
}

TEST_F(XyCurveTest, TangentBranchesRunBetweenTheAsymptotes)
{
    auto* c = Add<CXyTrigCurve>();
    c->m_nKind = TK_TG;
    c->m_dXs = -0.6;
    c->m_dXe = 0.6;
    XySamples s = Samples(c);
    ASSERT_EQ(s.runs.size(), 1u);
    EXPECT_EQ(s.runs[0].second, 25); // trunc(28 atan(6) / pi) = 12 each side
    EXPECT_EQ(At(s, 0, 0), CPoint(288, 368));  // from the bottom of the y band ...
    EXPECT_EQ(At(s, 0, 24), CPoint(312, 32));  // ... to its top

    c->m_dXs = -1.4;
    c->m_dXe = 1.4;
    s = Samples(c);
    ASSERT_EQ(s.runs.size(), 3u);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(At(s, r, 0).y, 368);
        EXPECT_EQ(At(s, r, s.runs[std::size_t(r)].second - 1).y, 32);
        EXPECT_EQ(At(s, r, 0).x, 288 + 28 * (r - 1)); // one period apart
    }

    // arctg with y from -2 pi to 2 pi: five branches one period apart.
    c->m_nKind = TK_ARCTG;
    c->m_nPiUnit = 0;
    c->m_dXs = -6;
    c->m_dXe = 6;
    c->m_dYs = -2 * std::numbers::pi;
    c->m_dYe = 2 * std::numbers::pi;
    s = Samples(c);
    ASSERT_EQ(s.runs.size(), 5u);
    const int period = int(std::numbers::pi * 28);
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(At(s, r, 168).y, 200 - (r - 2) * period) << r; // x = 0 on each branch
}

TEST_F(XyCurveTest, HyperbolaBranchesAreStrokedThroughTheirVertices)
{
    auto* c = Add<CXyHyperbola>();
    XyMapping m;
    ASSERT_TRUE(c->GetMapping(144, m));
    int p, q, e, f;
    EXPECT_EQ(c->Layout(m, p, q, e, f), 4); // -6..6 covers the gap
    XySamples s = Samples(c);
    ASSERT_EQ(s.runs.size(), 3u);
    // Left branch: one stroke from the lower-left end through the vertex back up.
    EXPECT_EQ(s.runs[0].second, 2 * (168 - 28 + 1));
    EXPECT_EQ(At(s, 0, 140), CPoint(272, 200)); // the vertex (-1, 0)
    // Right branch: its half and the mirrored half, both from the vertex.
    EXPECT_EQ(At(s, 1, 0), CPoint(328, 200));
    EXPECT_EQ(At(s, 2, 0), CPoint(328, 200));

    c->m_dStart = 2;
    EXPECT_EQ(c->Layout(m, p, q, e, f), 0);
    EXPECT_EQ(Samples(c).runs.size(), 2u);
    c->m_dStart = -0.5;
    c->m_dEnd = 0.5;
    EXPECT_EQ(c->Layout(m, p, q, e, f), -1);
    EXPECT_TRUE(Samples(c).runs.empty());

    c->m_dStart = -6;
    c->m_dEnd = 6;
    c->Recalc();
    EXPECT_EQ(c->GetBranches(), 4);
    // (2, b tan(acos(1/2))) = (2, 1.732...): pixel (356, 152); and its mirror.
    EXPECT_EQ(c->HitTest(356, 152), HIT_PART);
    EXPECT_EQ(c->HitTest(356, 248), HIT_PART);
    EXPECT_EQ(c->HitTest(300, 200), HIT_NONE);
}

// An SVG picture has no clip: what a curve draws must keep to the plot area by
// itself. A metafile keeps the lines as drawn, whatever clip comes with them.
TEST_F(XyCurveTest, HyperbolaBranchesEndOnThePlotAreaWithoutTheDevicesClip)
{
    auto* c = Add<CXyHyperbola>();
    c->m_dB = 3; // steep: both branches leave the plot area at the top and bottom
    c->Recalc();
    CEmfDevice emf(QSize(600, 400), 144);
    {
        QPainter p(&emf);
        CDC dc(&p, 144);
        c->Draw(&dc);
    }
    const auto outlines = Outlines(ReadEmf(emf.Bytes()));
    ASSERT_FALSE(outlines.empty());
    const CRect plot(20, 20, 580, 380);
    int highest = 400, lowest = 0, outside = 0;
    for (const auto& line : outlines)
        for (const QPoint& p : line) {
            outside += p.x() < plot.left - 2 || p.x() > plot.right + 2 || p.y() < plot.top - 2 || p.y() > plot.bottom + 2;
            highest = std::min(highest, p.y());
            lowest = std::max(lowest, p.y());
        }
    EXPECT_EQ(outside, 0);
    // The branches still reach the plot area's border.
    EXPECT_LE(highest, plot.top + 1);
    EXPECT_GE(lowest, plot.bottom - 1);
    // What is drawn is what the bounds say.
    EXPECT_EQ(c->GetBoundRect().top, highest);
    EXPECT_EQ(c->GetBoundRect().bottom, lowest);
}

TEST_F(XyCurveTest, EllipseDefaultsMakeAnOvalTenTicksWideAndSixHigh)
{
    auto* c = Add<CXyEllipse>();
    c->Recalc();
    EXPECT_EQ(c->GetBoundRect(), CRect(160, 116, 440, 284));
    EXPECT_EQ(c->HitTest(300, 117), HIT_PART);
    EXPECT_EQ(c->HitTest(300, 200), HIT_NONE);
}

TEST_F(XyCurveTest, LinesAreClippedToTheFrameOrDrawNothing)
{
    auto* c = Add<CXyLine>();
    c->Recalc();
    EXPECT_EQ(c->GetEnd1(), CPoint(132, 368));
    EXPECT_EQ(c->GetEnd2(), CPoint(468, 32));
    c->m_dStart = -20;
    c->m_dEnd = 20;
    c->Recalc();
    EXPECT_EQ(c->GetEnd1(), CPoint(121, 379));
    EXPECT_EQ(c->GetEnd2(), CPoint(479, 21));
    EXPECT_EQ(c->HitTest(300, 201), HIT_PART);

    // ax + by + c = 0 with b = 0 has no y for an x: nothing, never hit.
    c->m_nForm = 2;
    c->m_dP1 = 1;
    c->m_dP2 = 0;
    c->Recalc();
    EXPECT_EQ(c->GetEnd1(), CPoint(-100, -100));
    EXPECT_EQ(c->HitTest(300, 200), HIT_NONE);
    // The same line over a y range is the y axis.
    c->m_nRangeAxis = 1;
    c->Recalc();
    EXPECT_EQ(c->GetEnd1(), CPoint(300, 379));
}

TEST_F(XyCurveTest, SamplesWithoutARealValueBreakTheLine)
{
    auto* c = Add<CXyExpLogCurve>();
    c->m_nKind = 1;
    c->m_dXs = -3;
    c->m_dXe = 6;
    const XySamples s = Samples(c);
    ASSERT_EQ(s.runs.size(), 1u);
    EXPECT_EQ(At(s, 0, 0), XY_NO_POINT); // ln(-3)
    ImageView view(600, 400);
    CDC dc(&view.image);
    c->Draw(&dc);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 300; ++x)
            ASSERT_EQ(view.image.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
    EXPECT_GT(view.CountNonWhite(), 100);
    c->Normalize();
    EXPECT_EQ(c->m_dXs, 0.05);
    // A range from 0: ln(0) has no real value either, so no line runs from the first
    // finite point (x = 1/28, y = -3.3) down to the border of the plot area.
    c->m_dXs = 0;
    const XySamples from0 = Samples(c);
    EXPECT_EQ(At(from0, 0, 0), XY_NO_POINT);
    EXPECT_EQ(At(from0, 0, 1), CPoint(301, 293));
    c->Recalc();
    EXPECT_EQ(c->GetBoundRect().bottom, 293);

    // Base 1, p = 0, a = 0: legal numbers, no real points, nothing undefined.
    c->m_dBase = 1;
    c->Draw(&dc);
    auto* p = Add<CXyParabola>();
    p->m_dP = 0;
    p->Draw(&dc);
    auto* e = Add<CXyEllipse>();
    e->m_dA = 0;
    e->Draw(&dc);
    e->Recalc();
    EXPECT_EQ(e->GetBoundRect().Width(), 0);
}

TEST_F(XyCurveTest, PiecesThatLeaveTheFrameEndOnItsBorder)
{
    auto* c = Add<CXyParabola>();
    c->m_dP = 0.5; // y = x^2: leaves through the top and comes back
    c->m_nForm = 0;
    ImageView view(600, 400);
    CDC dc(&view.image);
    c->Draw(&dc);
    int onTop = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 600; ++x) {
            if (view.image.pixel(x, y) == qRgb(255, 255, 255))
                continue;
            ASSERT_TRUE(x >= 20 && x <= 580 && y >= 20 && y <= 380) << x << "," << y;
            onTop += y <= 21;
        }
    EXPECT_GE(onTop, 2); // each arm ends on the top border, within a pixel

    // Wholly outside: nothing drawn, empty bounds, never hit.
    c->m_dK = 100;
    c->Recalc();
    EXPECT_EQ(c->GetBoundRect(), CRect(0, 0, 0, 0));
    EXPECT_EQ(c->HitTest(300, 200), HIT_NONE);
}

TEST_F(XyCurveTest, AHugeFrameCostsNoMoreThanThePage)
{
    // A damaged file's frame far wider than any page: only the page is sampled.
    sys->SetBoundRect(-1000000000, -1000000000, 1000000000, 1000000000);
    auto* c = Add<CXyTrigCurve>();
    c->m_dXs = -1e300;
    c->m_dXe = 1e300;
    const XySamples s = Samples(c);
    EXPECT_LE(s.points.size(), std::size_t(GetPageWidth() + 200));
    auto* e = Add<CXyEllipse>();
    e->m_dA = 1e200;
    EXPECT_LE(Samples(e).points.size(), std::size_t(2 * GetPageWidth() + 400));
}
