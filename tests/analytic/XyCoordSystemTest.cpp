#include "analytic/XyCoordSystem.h"
#include "analytic/XyCurves.h"
#include "document/SlateDoc.h"
#include "platform/Archive.h"
#include "platform/DialogHost.h"
#include "platform/MemFile.h"
#include "platform/Units.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A parametric curve as far as the order of curves can tell.
class FakeParametric : public CXyCurve {
public:
    int GetTypeCode() const override { return TC_PARAMETRIC_CURVE; }
};

class XySystemTest : public testing::Test {
protected:
    CSlateDoc doc;
    CActiveDocScope active{&doc};
    CXyCoordSystem* sys = nullptr;

    void SetUp() override
    {
        sys = new CXyCoordSystem(true);
        sys->SetBoundRect(100, 100, 400, 300);
        doc.AddObject(sys);
    }

    std::vector<int> Xs(const std::vector<CPoint>& pts)
    {
        std::vector<int> v;
        for (const CPoint& p : pts)
            v.push_back(p.x);
        return v;
    }
    std::vector<int> Ys(const std::vector<CPoint>& pts)
    {
        std::vector<int> v;
        for (const CPoint& p : pts)
            v.push_back(p.y);
        return v;
    }
};

} // namespace

// A print is the window at a finer resolution: the plot area's inset and the gap
// before the frame that ends the negative ticks are document lengths, not pixels.
TEST_F(XySystemTest, APrintHasThePlotAreaAndTheTicksOfTheWindow)
{
    sys->SetBoundRect(0, 0, 570, 400); // the tenth tick left of the origin is 5 units from the frame
    const XyMapping screen = sys->GetMapping(144);
    for (const int res : {300, 600, 1200}) {
        const XyMapping print = sys->GetMapping(res);
        for (const auto& [a, b] : {std::pair{screen.plot.left, print.plot.left}, {screen.plot.top, print.plot.top},
                                  {screen.plot.right, print.plot.right}, {screen.plot.bottom, print.plot.bottom}})
            EXPECT_NEAR(DeviceScale(a, res), b, 1) << res;
        const auto onScreen = sys->ComputeTicks(screen, 144);
        const auto printed = sys->ComputeTicks(print, res);
        EXPECT_EQ(printed.xNeg.size(), onScreen.xNeg.size()) << res;
        EXPECT_EQ(printed.xPos.size(), onScreen.xPos.size()) << res;
        EXPECT_EQ(printed.yNeg.size(), onScreen.yNeg.size()) << res;
        EXPECT_EQ(printed.yPos.size(), onScreen.yPos.size()) << res;
    }
    EXPECT_EQ(sys->ComputeTicks(screen, 144).xNeg.size(), 9u);

    // A line through the origin ends where the window's ends, scaled.
    auto* line = static_cast<CXyLine*>(sys->CreateCurve(TC_XY_LINE));
    line->m_dStart = -20;
    line->m_dEnd = 20;
    CPoint a, b, pa, pb;
    ASSERT_TRUE(line->ComputeGeometry(screen, a, b));
    ASSERT_TRUE(line->ComputeGeometry(sys->GetMapping(600), pa, pb));
    EXPECT_NEAR(DeviceScale(a.x, 600), pa.x, 5);
    EXPECT_NEAR(DeviceScale(b.y, 600), pb.y, 5);
}

TEST_F(XySystemTest, DefaultsPutTheOriginInTheMiddleAndTicksEvery28Pixels)
{
    const XyMapping m = sys->GetMapping();
    EXPECT_EQ(m.origin, CPoint(250, 200));
    EXPECT_EQ(m.sx, 28);
    EXPECT_EQ(m.sy, 28);
    EXPECT_EQ(m.plot, CRect(120, 120, 380, 280));
    const auto t = sys->ComputeTicks(m, 144);
    // The x axis ends at 400; the last tick stays an arrow length (17) before it.
    EXPECT_EQ(Xs(t.xPos), (std::vector<int>{278, 306, 334, 362}));
    EXPECT_EQ(Xs(t.xNeg), (std::vector<int>{222, 194, 166, 138, 110}));
    EXPECT_EQ(Ys(t.yPos), (std::vector<int>{172, 144}));
    EXPECT_EQ(Ys(t.yNeg), (std::vector<int>{228, 256, 284}));

    const XyAxisEnds lines = sys->GetAxisEnds(m, 17, false);
    ASSERT_TRUE(lines.x && lines.y);
    // 4/5 of the arrow length (13) short of the tips.
    EXPECT_EQ(lines.x->second, CPoint(387, 200));
    EXPECT_EQ(lines.y->second, CPoint(250, 113));
}

TEST_F(XySystemTest, OffsetsMoveTheOriginAndRotationTurnsTheAxes)
{
    sys->m_nOffsetX = 1000; // 10 mm right: 56 units
    sys->m_nOffsetY = 500;  // 5 mm down: 28 units
    EXPECT_EQ(sys->GetOrigin(), CPoint(306, 228));
    // A negative offset takes the shared conversion of lengths to pixels.
    // A negative offset takes the shared conversion of lengths to pixels, which
    // rounds -56 units to -55 pixels.
    sys->m_nOffsetX = -1000;
    EXPECT_EQ(sys->GetOrigin(), CPoint(195, 228));

    sys->m_nOffsetX = sys->m_nOffsetY = 0;
    sys->m_nRotation = 9000;
    sys->ComputeMetrics();
    const XyMapping m = sys->GetMapping();
    const XyAxisEnds full = sys->GetAxisEnds(m, 17, true);
    ASSERT_TRUE(full.x && full.y);
    EXPECT_EQ(full.x->second, CPoint(250, 100)); // x points up the page
    EXPECT_EQ(full.y->second, CPoint(100, 200)); // y points left
    // The first x tick turns with its axis: straight above the origin.
    const auto t = sys->ComputeTicks(m, 144);
    ASSERT_FALSE(t.xPos.empty());
    EXPECT_EQ(m.Rotate(t.xPos.front()), CPoint(250, 172));
}

TEST_F(XySystemTest, AxesThatMissTheFrameAreNotDrawnAndTicksStartInsideIt)
{
    // The origin far to the right of the frame and level with nothing in it.
    sys->m_nOffsetY = 2000000000;
    const XyMapping m = sys->GetMapping();
    EXPECT_FALSE(sys->GetAxisEnds(m, 17, true).x);
    EXPECT_TRUE(sys->ComputeTicks(m, 144).xPos.empty());

    // Far to the left, with one-pixel ticks: only the ticks inside the frame.
    sys->m_nOffsetY = 0;
    sys->m_nOffsetX = -2000000000;
    sys->m_nScaleX = 1;
    const XyMapping far = sys->GetMapping();
    ASSERT_TRUE(sys->GetAxisEnds(far, 17, true).x);
    const auto t = sys->ComputeTicks(far, 144);
    EXPECT_LE(t.xPos.size(), 320u);
    EXPECT_GE(t.xPos.size(), 250u);
    EXPECT_TRUE(t.xNeg.empty());

    // The origin on the x axis' tip (150 units right): no arrowhead of no direction.
    ImageView view(500, 400);
    CDC dc(&view.image);
    sys->m_nOffsetX = 2646;
    sys->m_nScaleX = 500;
    EXPECT_EQ(sys->GetOrigin(), CPoint(400, 200));
    sys->Draw(&dc);
    EXPECT_EQ(view.image.pixel(395, 197), qRgb(255, 255, 255));
    EXPECT_NE(view.image.pixel(300, 200), qRgb(255, 255, 255)); // the axis itself
}

TEST_F(XySystemTest, ClickingInsideOnlyPicksTheSystemNearAnAxis)
{
    EXPECT_EQ(sys->HitTest(300, 200), HIT_EDGE);  // on the x axis
    EXPECT_EQ(sys->HitTest(250, 150), HIT_EDGE);  // on the y axis
    EXPECT_EQ(sys->HitTest(300, 150), HIT_NONE);  // empty space inside
    EXPECT_EQ(sys->HitTest(102, 150), HIT_EDGE);  // the frame band
    sys->m_bDrawYAxis = 0;
    EXPECT_EQ(sys->HitTest(250, 150), HIT_NONE);
}

TEST_F(XySystemTest, AddCurveKeepsParametricCurvesLast)
{
    auto* p = new FakeParametric();
    auto* line = new CXyLine();
    auto* sine = new CXyTrigCurve();
    sys->AddCurve(line);
    sys->AddCurve(p);
    sys->AddCurve(sine);
    EXPECT_EQ(sys->GetCurves(), (std::vector<CXyCurve*>{line, sine, p}));
    EXPECT_NE(sys->CreateCurve(TC_PARAMETRIC_CURVE), nullptr);
    EXPECT_EQ(sys->CreateCurve(TC_CURVE), nullptr);
    EXPECT_EQ(sine->GetOwner(), sys);
}

TEST_F(XySystemTest, MovingResizingAndKeysCarryTheCurves)
{
    CXyCurve* e = sys->CreateCurve(TC_XY_ELLIPSE);
    static_cast<CXyEllipse*>(e)->m_dA = 2;
    static_cast<CXyEllipse*>(e)->m_dB = 1;
    sys->RecalcCurves();
    const CRect before = e->GetBoundRect();
    EXPECT_EQ(before, CRect(250 - 56, 200 - 28, 250 + 56, 200 + 28));
    sys->OnArrowKey(VK_RIGHT, 0, 10);
    EXPECT_EQ(e->GetBoundRect(), before.Offset(10, 0));
    sys->BeginMove(0, 0, 0);
    sys->MoveDrag(0, 5, 5);
    sys->EndMove(0, 20, -10);
    EXPECT_EQ(sys->GetBoundRect(), CRect(130, 90, 430, 290));
    EXPECT_EQ(e->GetBoundRect(), before.Offset(30, -10));

    // The right handle; a move past the left side is ignored.
    ASSERT_EQ(sys->HitTest(429, 190), HIT_HANDLE);
    sys->BeginHandleDrag(429, 190);
    sys->HandleDrag(100, 190);
    sys->EndHandleDrag(100, 190);
    EXPECT_EQ(sys->GetBoundRect(), CRect(130, 90, 430, 290));
    // Pressed a unit inside the frame and released there without a move: the side
    // stays where it was, as nothing was recorded to undo.
    ASSERT_EQ(sys->HitTest(429, 190), HIT_HANDLE);
    sys->BeginHandleDrag(429, 190);
    sys->EndHandleDrag(429, 190);
    EXPECT_EQ(sys->GetBoundRect(), CRect(130, 90, 430, 290));
    ASSERT_EQ(sys->HitTest(429, 190), HIT_HANDLE);
    sys->BeginHandleDrag(429, 190);
    sys->EndHandleDrag(530, 190);
    EXPECT_EQ(sys->GetBoundRect(), CRect(130, 90, 530, 290));
    EXPECT_EQ(sys->GetOrigin(), CPoint(330, 190));

    // Delete: the selected curves, or all of them.
    CXyCurve* line = sys->CreateCurve(TC_XY_LINE);
    sys->SelectCurve(line);
    sys->OnArrowKey(VK_DELETE, 0, 0);
    EXPECT_EQ(sys->GetCurves(), std::vector<CXyCurve*>{e});
    sys->OnArrowKey(VK_DELETE, 0, 0);
    EXPECT_TRUE(sys->GetCurves().empty());
}

TEST_F(XySystemTest, ClipToFrameFindsTheCrossingBetweenTheTwoPoints)
{
    const CRect r(120, 120, 380, 280);
    EXPECT_EQ(CXyCoordSystem::ClipToFrame(r, CPoint(100, 200), CPoint(200, 200)), CPoint(120, 200));
    EXPECT_EQ(CXyCoordSystem::ClipToFrame(r, CPoint(300, 250), CPoint(300, 350)), CPoint(300, 280));
    // Neighbours closer than 6 need no crossing.
    EXPECT_EQ(CXyCoordSystem::ClipToFrame(r, CPoint(118, 200), CPoint(121, 200)), CPoint(121, 200));
}

TEST_F(XySystemTest, TheAttributeSheetSetsScalesAndRotationInHundredths)
{
    CScriptedDialogHost host;
    CDialogHostScope scope(host);
    host.QueueSheetAnswer({{{1001, "-10"}, {1012, "30.5"}, {1004, "2.25"}, {1010, "0.5"}}, IDOK, 0});
    EXPECT_EQ(sys->EditProperties(0, 300, 200), 1);
    EXPECT_EQ(sys->m_nScaleX, 1000);
    EXPECT_EQ(sys->m_nRotation, 3050);
    EXPECT_EQ(sys->m_nOffsetX, 225);
    EXPECT_EQ(sys->m_dUnitsPerScaleX, 0.5);
    ASSERT_EQ(host.Sheets().size(), 1u);
    EXPECT_EQ(host.Sheets()[0], "Coordinate Attribute");
    // Values per tick outside what the page accepts are refused.
    host.QueueSheetAnswer({{{1011, "0"}}, IDOK, 0});
    sys->EditProperties(0, 300, 200);
    EXPECT_EQ(host.Errors().size(), 1u);
    EXPECT_EQ(sys->m_dUnitsPerScaleY, 1.0);
}

TEST_F(XySystemTest, TurnedAxesEndOnTheFrameEvenThroughACorner)
{
    // A square frame turned by 45 degrees: the x axis leaves through the top-right
    // corner, the y axis through the top-left one.
    sys->SetBoundRect(100, 100, 300, 300);
    sys->m_nRotation = 4500;
    const XyMapping m = sys->GetMapping();
    const XyAxisEnds full = sys->GetAxisEnds(m, 17, true);
    ASSERT_TRUE(full.x && full.y);
    EXPECT_EQ(full.x->second, CPoint(300, 100));
    EXPECT_EQ(full.x->first, CPoint(100, 300));
    EXPECT_EQ(full.y->second, CPoint(100, 100));
    for (int a : {1000, 3000, 13500, 20000, 35950}) {
        sys->m_nRotation = a;
        const XyAxisEnds e = sys->GetAxisEnds(sys->GetMapping(), 17, true);
        ASSERT_TRUE(e.x && e.y) << a;
        for (CPoint p : {e.x->first, e.x->second, e.y->first, e.y->second}) {
            const bool onEdge = p.x == 100 || p.x == 300 || p.y == 100 || p.y == 300;
            EXPECT_TRUE(onEdge && p.x >= 99 && p.x <= 301 && p.y >= 99 && p.y <= 301) << a << ": " << p.x << "," << p.y;
        }
    }
}

namespace {

// Notes the pages of every sheet it answers.
class PageNotingHost : public CScriptedDialogHost {
public:
    int RunSheet(CSheetData& sheet) override
    {
        ids.clear();
        titles.clear();
        for (const CPageData* p : sheet.pages) {
            ids.push_back(p->GetDialogId());
            titles.push_back(p->GetTitle());
        }
        first = sheet.pages.front();
        width = first->GetControl(1076);
        return CScriptedDialogHost::RunSheet(sheet);
    }
    std::vector<int> ids;
    std::vector<QString> titles;
    const CPageData* first = nullptr;
    QString width;
};

} // namespace

TEST_F(XySystemTest, TheCoordinateSheetHasItsAxisAndArrowPagesAndCancelPutsThemBack)
{
    PageNotingHost host;
    CDialogHostScope scope(host);
    CScriptedAnswer answer{{{1089, "-30"}, {1088, "2"}}, IDCANCEL, 4};
    answer.more = {{1, 1084, "0.5"}, {3, 1083, "3"}};
    host.QueueSheetAnswer(answer);
    sys->EditProperties(0, 300, 200);
    EXPECT_EQ(host.ids, (std::vector<int>{136, 160, 160, 160, 161}));
    EXPECT_EQ(host.titles, (std::vector<QString>{"Coordinate", "x Axis", "y Axis", "Scale", "Arrow Attribute"}));
    EXPECT_TRUE(host.Errors().empty());
    EXPECT_EQ(sys->m_nArrowAngle, 1500);
    EXPECT_EQ(sys->m_nArrowLength, 300);
    EXPECT_EQ(sys->m_xAxisAttr, STARTUP_LINE_ATTR);
    EXPECT_EQ(sys->m_scaleAttr, STARTUP_LINE_ATTR);

    answer.nResult = IDOK;
    host.QueueSheetAnswer(answer);
    EXPECT_EQ(sys->EditProperties(0, 300, 200), 1);
    EXPECT_EQ(sys->m_nArrowAngle, 3000);
    EXPECT_EQ(sys->m_nArrowLength, 200);
    EXPECT_EQ(sys->m_xAxisAttr.nWidth, 50);
    EXPECT_EQ(sys->m_yAxisAttr, STARTUP_LINE_ATTR);
    EXPECT_EQ(sys->m_scaleAttr.nStyle, LS_DOT);
}

TEST_F(XySystemTest, SeveralSelectedCurvesShareOnePageThatStartsFromTheFirst)
{
    PageNotingHost host;
    CDialogHostScope scope(host);
    // y = x and y = -x cross at the origin, where both are hit.
    auto* rising = static_cast<CXyLine*>(sys->CreateCurve(TC_XY_LINE));
    auto* falling = static_cast<CXyLine*>(sys->CreateCurve(TC_XY_LINE));
    falling->m_dP1 = -1;
    rising->SetId(doc.m_nNextId++);
    falling->SetId(doc.m_nNextId++);
    rising->SetAttributes(0x0000FF, 40, 0);
    falling->SetAttributes(0x00FF00, 20, 9000);
    sys->RecalcCurves();
    doc.AddToSelection(sys);
    sys->SelectCurve(rising);
    sys->SelectCurve(falling);
    const CPoint o = sys->GetOrigin();
    ASSERT_EQ(rising->HitTest(o.x, o.y), HIT_PART);

    // Untouched, OK changes nothing; a new width goes to both and nothing else.
    host.QueueSheetAnswer({{}, IDOK, 0});
    EXPECT_EQ(sys->EditProperties(0, o.x, o.y), 1);
    EXPECT_EQ(host.titles, std::vector<QString>{"Attribute"});
    EXPECT_EQ(host.width, QStringLiteral("0.40mm"));
    EXPECT_EQ(falling->GetColor(), 0x00FF00u);
    EXPECT_EQ(falling->GetPenWidth(), 20);
    const int steps = doc.m_journal.UndoIndex();
    host.QueueSheetAnswer({{{1076, "0.6"}}, IDOK, 0});
    sys->EditProperties(0, o.x, o.y);
    EXPECT_EQ(rising->GetPenWidth(), 60);
    EXPECT_EQ(falling->GetPenWidth(), 60);
    EXPECT_EQ(falling->GetColor(), 0x00FF00u);
    EXPECT_EQ(falling->GetRotation(), 9000);
    EXPECT_EQ(doc.m_journal.UndoIndex(), steps + 1);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(rising->GetPenWidth(), 40);
    EXPECT_EQ(falling->GetPenWidth(), 20);

    // Cancelled: no step, and the step undone can still be redone.
    host.QueueSheetAnswer({{{1076, "3"}}, IDCANCEL, 0});
    sys->EditProperties(0, o.x, o.y);
    EXPECT_EQ(rising->GetPenWidth(), 40);
    EXPECT_EQ(doc.m_journal.UndoIndex(), steps);
    EXPECT_TRUE(doc.m_journal.CanRedo());
}
