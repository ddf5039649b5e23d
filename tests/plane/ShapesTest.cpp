// The shapes: ellipse, regular polygon, quadrangle and rectangle. Their drawing
// gestures, handles, hit codes, stretching, turning and records.
#include "plane/polygons/Shapes.h"

#include "core/Geometry.h"
#include "document/SlateDoc.h"
#include "plane/lines/Lines.h"
#include "plane/base/PgFigure.h"
#include "plane/points/Points.h"
#include "platform/DC.h"

#include "TestData.h"
#include "TestDrawing.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Shapes are made here by the calls a mouse gesture produces, put into one figure of an active
// document, and then read back through corners, boxes and hit codes or through saved bytes.
// Members are built in declaration order, so the document is already active when the figure is
// constructed, and it stops being active before it is destroyed. Angles are hundredths of a
// degree, and a positive one turns counterclockwise on a screen whose y grows downward.
class ShapesTest : public ::testing::Test {
protected:
    ShapesTest()
    {
        // The default line attributes are global, so they are put back here; otherwise a value
        // left by an earlier test would carry over into the shapes drawn by the next one.
        g_defaultLineAttr = STARTUP_LINE_ATTR;
        // The figure's own member initializer has already run at this point, so the counter set
        // here numbers the objects made after it.
        doc.m_nNextId = 1;
        doc.AddObject(fig);
    }

    // A shape drawn by pressing at (x1, y1) and releasing at (x2, y2), in the figure.
    template <class T>
    T* Drawn(T* shape, int x1, int y1, int x2, int y2)
    {
        // The owner is set before the first gesture call, while the shape joins the figure's
        // children only after the button is released and its final corners stand.
        shape->SetOwner(fig);
        shape->CreateButtonDown(0, x1, y1);
        shape->CreateMouseMove(0, (x1 + x2) / 2, (y1 + y2) / 2);
        shape->CreateButtonUp(0, x2, y2);
        fig->AddChild(shape);
        return shape;
    }
    CPgEllipse* Ellipse(int x1, int y1, int x2, int y2) { return Drawn(new CPgEllipse(true, x1, y1), x1, y1, x2, y2); }
    CPgRectangle* Rect(int x1, int y1, int x2, int y2) { return Drawn(new CPgRectangle(true, x1, y1), x1, y1, x2, y2); }
    CPgQuadrangle* Quad(int x1, int y1, int x2, int y2) { return Drawn(new CPgQuadrangle(true, x1, y1), x1, y1, x2, y2); }
    CPgRegularPolygon* Polygon(int n, int angle, int x1, int y1, int x2, int y2)
    {
        return Drawn(new CPgRegularPolygon(true, n, angle, x1, y1), x1, y1, x2, y2);
    }

    // A handle drag from `from` to `to`, through the middle, as the figure runs it.
    static void DragHandle(CSlateBase* obj, CPoint from, CPoint to)
    {
        // HitTest comes first because it also leaves the code of the part that was hit, which
        // GetHitCode reports. A failed assertion leaves only this helper, so the calling test goes
        // on and fails again at its next comparison.
        ASSERT_NE(obj->HitTest(from.x, from.y), HIT_NONE);
        obj->BeginHandleDrag(from.x, from.y);
        obj->HandleDrag((from.x + to.x) / 2, (from.y + to.y) / 2);
        obj->HandleDrag(to.x, to.y);
        obj->EndHandleDrag(to.x, to.y);
    }

    static std::vector<CPoint> Corners(const CPgEllipseBase* e)
    {
        return {e->GetCorner(0), e->GetCorner(1), e->GetCorner(2), e->GetCorner(3)};
    }
    // Meant for shapes that have vertices: GetVertices answers false for an ellipse, which would
    // fail the expectation here. Use Corners for ellipses.
    static std::vector<CPoint> Vertices(const CPgObject* o)
    {
        std::vector<CPoint> pts;
        std::vector<int> ids;
        EXPECT_TRUE(o->GetVertices(pts, ids));
        return pts;
    }

    CSlateDoc doc;
    CActiveDocScope active{&doc};
    CPgFigure* fig = new CPgFigure(true);
};

using Pts = std::vector<CPoint>;

// ---- Ellipse ----------------------------------------------------------------------------

TEST_F(ShapesTest, EllipseIsDrawnInItsBoxAndTurnsAboutItsCentre)
{
    CPgEllipse* e = Ellipse(0, 0, 100, 50);
    EXPECT_EQ(e->GetAxes(), CRect(0, 0, 100, 50));
    EXPECT_EQ(Corners(e), (Pts{{0, 0}, {100, 0}, {100, 50}, {0, 50}}));
    EXPECT_EQ(e->GetBoundRect(), CRect(0, 0, 100, 50));
    EXPECT_EQ(e->GetPivot(), CPoint(50, 25));

    // At a quarter turn corner 0, which lies (-50, -25) from the centre (50, 25), goes to (-25,
    // 50) from it, hence (25, 75). The axes keep the unturned box.
    e->RotateTo(9000);
    EXPECT_EQ(e->GetAxes(), CRect(0, 0, 100, 50));
    EXPECT_EQ(e->GetCorner(0), CPoint(25, 75));

    // The angle is absolute, not added to the last one: after 9000 this gives 30 degrees, not 120.
    // Corner 0 is worked out from the unturned box, so the rounding of the earlier turn does not
    // pile up.
    e->RotateTo(3000);
    EXPECT_EQ(e->GetAxes(), CRect(0, 0, 100, 50));
    EXPECT_EQ(Corners(e), (Pts{{-6, 28}, {81, -22}, {106, 22}, {19, 72}}));
    // The bounds span the four turned corners, from -6 to 106 across and from -22 to 72 down, and
    // not the narrower extent of the curve itself.
    EXPECT_EQ(e->GetBoundRect(), CRect(-6, -22, 106, 72));

    // On its drawn outline, off it, and the middle of the edge from corner 1 to 2.
    EXPECT_EQ(e->HitTest(72, -8), HIT_EDGE);
    EXPECT_EQ(e->GetHitCode(), HIT_EDGE);
    // This point mirrors (72, -8) in the horizontal line through the centre, y = 25. It would lie
    // on the outline if the ellipse were turned the other way, so the pair also pins the direction
    // of the turn.
    EXPECT_EQ(e->HitTest(72, 58), HIT_NONE);
    EXPECT_EQ(e->HitTest(93, 0), HIT_HANDLE);
    // Edge handles are numbered 4 plus the edge. Corners 1 and 2 are (81, -22) and (106, 22),
    // their middle is (93.5, 0), and the code is 4 + 1.
    EXPECT_EQ(e->GetHitCode(), 5);
}

// The same drags go to an ellipse and to a rectangle 200 further right, so one list of expected
// corners serves both. Dragging corner 0 keeps corner 2 in place, while corner 1 takes the new y
// and corner 3 the new x.
TEST_F(ShapesTest, CornerAndEdgeDragsOfAnUnturnedEllipseOrRectangle)
{
    CPgEllipse* e = Ellipse(0, 0, 90, 60);
    CPgRectangle* r = Rect(200, 0, 290, 60);
    const auto shift = [](Pts pts, int dx) {
        for (CPoint& p : pts)
            p.x += dx;
        return pts;
    };
    DragHandle(e, {0, 0}, {10, 20});
    DragHandle(r, {200, 0}, {210, 20});
    const Pts dragged{{10, 20}, {90, 20}, {90, 60}, {10, 60}};
    EXPECT_EQ(Corners(e), dragged);
    EXPECT_EQ(e->GetAxes(), CRect(10, 20, 90, 60));
    EXPECT_EQ(Vertices(r), shift(dragged, 200));

    // The middle of the top edge moves corners 0 and 1 only, and only vertically.
    DragHandle(e, {50, 20}, {53, 5});
    DragHandle(r, {250, 20}, {253, 5});
    const Pts raised{{10, 5}, {90, 5}, {90, 60}, {10, 60}};
    EXPECT_EQ(Corners(e), raised);
    EXPECT_EQ(Vertices(r), shift(raised, 200));
}

TEST_F(ShapesTest, TurnedRectangleStaysARectangleUnderHandleDrags)
{
    CPgRectangle* r = Rect(100, 100, 300, 200);
    r->RotateTo(3000);
    // Two corners and two edge handles are dragged in turn. The drags add up on one rectangle, so
    // the corners are read again at the start of every round.
    for (const int code : {0, 2, 5, 7}) {
        const Pts before = Vertices(r);
        // Codes below 4 name a corner, and the others the middle of an edge. Code 7 is the edge
        // from corner 3 back to corner 0, which the remainder by 4 takes care of.
        const CPoint from = code < 4 ? before[std::size_t(code)]
                                     : CPoint((before[std::size_t(code - 4)].x + before[std::size_t(code - 3) % 4].x) / 2,
                                              (before[std::size_t(code - 4)].y + before[std::size_t(code - 3) % 4].y) / 2);
        ASSERT_EQ(r->HitTest(from.x, from.y), HIT_HANDLE);
        ASSERT_EQ(r->GetHitCode(), code);
        DragHandle(r, from, {from.x + 17, from.y + 9});
        const Pts v = Vertices(r);
        EXPECT_NE(v, before) << "handle " << code;
        for (int i = 0; i < 4; ++i) {
            // Adjacent sides stay perpendicular up to the rounding of the corners.
            const CPoint a = v[std::size_t(i)], b = v[std::size_t(i + 1) % 4], c = v[std::size_t(i + 2) % 4];
            // The dot product over the two lengths is the cosine of the angle between neighbouring
            // sides. A limit of 0.03 allows about 1.7 degrees away from a right angle, room enough
            // for corners rounded to whole units.
            const double dot = double(b.x - a.x) * (c.x - b.x) + double(b.y - a.y) * (c.y - b.y);
            const double len = Distance(a, b) * Distance(b, c);
            EXPECT_LT(std::abs(dot) / len, 0.03) << "handle " << code << " corner " << i + 1;
        }
    }
}

TEST_F(ShapesTest, HandleDragsOnAFlatBoxChangeNothing)
{
    // A rectangle and a quadrangle with no height, and an ellipse made flat by
    // dragging its top edge onto its bottom edge: their ratio would divide by zero.
    CPgRectangle* r = Rect(0, 0, 90, 0);
    CPgQuadrangle* q = Quad(200, 0, 290, 0);
    CPgEllipse* e = Ellipse(400, 0, 490, 60);
    // The handle at (445, 0) is the middle of the top edge from 400 to 490; dropped at y = 60 it
    // brings corners 0 and 1 down to the height of corners 2 and 3.
    DragHandle(e, {445, 0}, {445, 60});
    ASSERT_EQ(e->GetCorner(0).y, e->GetCorner(3).y);

    for (CPgObject* o : std::initializer_list<CPgObject*>{r, q}) {
        // Codes 100 to 103 are the handles at the corners of the bounding box, in the order
        // GetCornerPoints returns them, so the code less 100 is the index.
        for (const int corner : {100, 101, 102, 103}) {
            const Pts before = Vertices(o);
            const auto handles = GetCornerPoints(o->GetBoundRect(), 4);
            const CPoint from = handles[std::size_t(corner - 100)];
            ASSERT_EQ(o->HitTest(from.x, from.y), HIT_HANDLE);
            ASSERT_EQ(o->GetHitCode(), corner);
            DragHandle(o, from, {from.x + 30, from.y + 20});
            EXPECT_EQ(Vertices(o), before) << o->GetTypeCode() << " corner " << corner;
        }
    }
    const Pts flat = Corners(e);
    DragHandle(e, e->GetCorner(2), {520, 90});
    EXPECT_EQ(Corners(e), flat);
    // Nothing infinite or undefined reaches a record.
    for (CPgObject* o : std::initializer_list<CPgObject*>{r, q, e}) {
        const auto bytes = Record(o);
        double ratio = 0;
        // The ratio is the double that directly follows the base record. It is copied out because
        // a byte offset need not be aligned for a double.
        std::memcpy(&ratio, bytes.data() + CSlateBase::BASE_RECORD_SIZE, sizeof ratio);
        EXPECT_TRUE(std::isfinite(ratio)) << o->GetTypeCode();
    }
}

// ---- Regular polygon ------------------------------------------------------------------------

TEST_F(ShapesTest, HexagonIsInscribedInTheLargestSquareAtTheTopLeft)
{
    // Of the 120 by 200 box only the 120 by 120 square at its top left is used, so the centre is
    // (60, 60) and the radius 60. V1 stands 60 degrees on, at 60 - 51.96 = 8.04, rounded to 8.
    CPgRegularPolygon* h = Polygon(6, 0, 0, 0, 120, 200);
    EXPECT_EQ(h->GetCentre(), CPoint(60, 60));
    EXPECT_EQ(h->GetRadius(), 60);
    EXPECT_EQ(Vertices(h), (Pts{{120, 60}, {90, 8}, {30, 8}, {0, 60}, {30, 112}, {90, 112}}));
    // The box reaches 12 beyond the outermost corners: they span 0 to 120 across and 8 to 112
    // down, which gives -12 to 132 and -4 to 124.
    EXPECT_EQ(h->GetBoundRect(), CRect(-12, -4, 132, 124));
    EXPECT_FALSE(h->IsCreating());
    // Side i joins Vi and the next corner.
    EXPECT_EQ(h->GetSide(5)->GetEnd1(), h->GetVertex(5));
    EXPECT_EQ(h->GetSide(5)->GetEnd2(), h->GetVertex(0));
}

// A quadrangle answers a hit on a corner with a handle and the corner's number. A regular polygon
// answers with its edge, since its corners are not dragged one by one; only the handles of its box
// resize it.
TEST_F(ShapesTest, RegularPolygonNeverReportsASingleVertex)
{
    CPgRegularPolygon* h = Polygon(6, 0, 0, 0, 120, 200);
    for (const CPoint& v : Vertices(h)) {
        EXPECT_EQ(h->HitTest(v.x, v.y), HIT_EDGE) << v.x << "," << v.y;
        EXPECT_EQ(h->GetHitCode(), HIT_EDGE);
    }
    EXPECT_EQ(h->HitTest(60, 8), HIT_EDGE);  // the middle of side 1
    EXPECT_EQ(h->HitTest(60, 60), HIT_NONE); // the centre
    EXPECT_EQ(h->HitTest(-8, -0), HIT_HANDLE);
    EXPECT_EQ(h->GetHitCode(), 100);
}

TEST_F(ShapesTest, StretchingTheFigureToTwiceItsSizeDoublesTheRadius)
{
    CPgRegularPolygon* h = Polygon(6, 0, 0, 0, 121, 121); // radius 60
    ASSERT_EQ(h->GetRadius(), 60);
    h->BeginStretch();
    // The first four numbers are the old box and the last four the new one. The width goes from
    // 144 to 288, so the factor is 2, and the centre, 72 from the left, lands at -12 + 144 = 132.
    h->Stretch(-12, -12, 132, 132, -12, -12, 276, 276);
    h->EndStretch();
    EXPECT_EQ(h->GetRadius(), 120);
    EXPECT_EQ(h->GetCentre(), CPoint(132, 132));
    EXPECT_EQ(h->GetPivot(), CPoint(132, 132));

    // An odd radius stretched by 1.5 is truncated.
    CPgRegularPolygon* p = Polygon(5, 0, 0, 0, 15, 15); // radius 7
    ASSERT_EQ(p->GetRadius(), 7);
    p->BeginStretch();
    p->Stretch(0, 0, 100, 100, 0, 0, 150, 150);
    p->EndStretch();
    // 7 times 1.5 is 10.5, and the fraction is dropped.
    EXPECT_EQ(p->GetRadius(), 10);
}

TEST_F(ShapesTest, CornerDragOfARegularPolygonKeepsItsCentreInProportion)
{
    CPgRegularPolygon* h = Polygon(6, 0, 0, 0, 120, 120); // box (-12, -4, 132, 124)
    const CRect box = h->GetBoundRect();
    const auto corners = GetCornerPoints(box, 4);
    // The bottom-right corner dragged outward: the top-left corner of the box stays.
    DragHandle(h, corners[3], {corners[3].x + 144, corners[3].y + 500});
    EXPECT_EQ(h->GetRadius(), 120);
    EXPECT_EQ(h->GetCentre(), CPoint(132, 124));
    // The margin of 12 is not scaled, so the new box is 264 wide instead of 288 and its top-left
    // corner comes to (0, 8).
    EXPECT_EQ(h->GetBoundRect(), CRect(0, 8, 264, 240));
}

TEST_F(ShapesTest, RegularPolygonTurnsAboutItsPivot)
{
    CPgRegularPolygon* sq = Polygon(4, 0, 0, 0, 100, 100); // centre (50, 50), radius 50
    sq->RotateTo(4500);
    EXPECT_EQ(sq->GetAngle(), 4500);
    EXPECT_EQ(sq->GetCentre(), CPoint(50, 50));
    // V0 belongs at (85.36, 14.64) and is rounded to (85, 15). That is 35 from the centre both
    // ways, a distance of 49.5, which is why the radius below reads 49.
    EXPECT_EQ(Vertices(sq), (Pts{{85, 15}, {15, 15}, {15, 85}, {85, 85}}));
    // The radius is measured again from the rounded corner.
    EXPECT_EQ(sq->GetRadius(), 49);
}

// Turned, the square's corners are placed from radius 60 and the radius is measured
// again from a rounded corner; placed from that radius they would land elsewhere. A
// paste's redo, which reads the whole polygon back, gives back the corners it had.
TEST_F(ShapesTest, PastedTurnedPolygonComesBackWithItsCornersOnRedo)
{
    CPgRegularPolygon* sq = Polygon(4, 0, 0, 0, 120, 120); // centre (60, 60), radius 60
    sq->RotateTo(1300);
    // V0 is placed 58.46 right of the centre and 13.5 above it, and becomes (118, 47). Its
    // distance from (60, 60) is 59.4, cut to 59; placed from 59, its x would be 117.
    ASSERT_EQ(sq->GetRadius(), 59);
    const Pts corners = Vertices(sq);
    fig->DeselectAllChildren();
    doc.AddToSelection(fig);
    ASSERT_TRUE(doc.PasteData(CopyAll(doc)));
    ASSERT_EQ(doc.GetObjects().size(), 2u);
    // Looked up afresh at every use, so no pointer taken before the undo is used after the redo.
    const auto pasted = [&] { return static_cast<CPgFigure*>(doc.GetObjects().back())->GetChildren().front(); };
    Pts moved;
    for (const CPoint& c : corners)
        moved.emplace_back(c.x + 50, c.y + 50);
    ASSERT_EQ(Vertices(pasted()), moved);
    ASSERT_TRUE(doc.Undo());
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(Vertices(pasted()), moved);
    EXPECT_EQ(static_cast<CPgRegularPolygon*>(pasted())->GetRadius(), 59);
}

// ---- Quadrangle and rectangle ------------------------------------------------------------------

TEST_F(ShapesTest, QuadrangleIsDrawnAsAParallelogramAndKeepsItsForm)
{
    CPgQuadrangle* q = Quad(0, 0, 90, 60);
    EXPECT_EQ(Vertices(q), (Pts{{30, 0}, {90, 0}, {60, 60}, {0, 60}}));
    EXPECT_EQ(q->GetPivot(), CPoint(45, 30));
    ASSERT_EQ(q->HitTest(30, 0), HIT_HANDLE);
    ASSERT_EQ(q->GetHitCode(), 0);
    // V0 moves by 10 and V2 follows as its mirror image in the pivot (45, 30), from (60, 60) to
    // (50, 60). V1 and V3 stay, so the form remains a parallelogram.
    DragHandle(q, {30, 0}, {40, 0});
    EXPECT_EQ(Vertices(q), (Pts{{40, 0}, {90, 0}, {50, 60}, {0, 60}}));
    EXPECT_EQ(q->GetPivot(), CPoint(45, 30));
}

TEST_F(ShapesTest, SidesReportTheirClassCodes)
{
    CPgRectangle* r = Rect(0, 0, 90, 60);
    CPgQuadrangle* q = Quad(200, 0, 290, 60);
    struct Case {
        CPgObject* shape;
        CPoint at;
        int code;
        int hit;
    };
    // The returned kind and the code have to be read together: 4 is side 1 on a quadrangle but the
    // middle handle of the top edge on a rectangle. A rectangle's sides count from 2000, clear of
    // its handle codes.
    const int E = HIT_EDGE, H = HIT_HANDLE;
    const Case cases[] = {
        {r, {20, 0}, 2000, E}, {r, {90, 20}, 2001, E}, {r, {70, 60}, 2002, E}, {r, {0, 40}, 2003, E},
        {q, {245, 0}, 3, E},   {q, {275, 30}, 4, E},   {q, {230, 60}, 5, E},   {q, {215, 30}, 6, E},
        {r, {45, 0}, 4, H},    {r, {90, 30}, 5, H},    {r, {0, 0}, 0, H},      {r, {-8, -8}, 100, H},
        {q, {230, 0}, 0, H},   {q, {290, 0}, 1, H},    {q, {298, 68}, 103, H}, {q, {245, 30}, HIT_NONE, HIT_NONE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.shape->HitTest(c.at.x, c.at.y), c.hit) << c.shape->GetTypeCode() << " at " << c.at.x << "," << c.at.y;
        EXPECT_EQ(c.shape->GetHitCode(), c.code) << c.shape->GetTypeCode() << " at " << c.at.x << "," << c.at.y;
    }
}

TEST_F(ShapesTest, CornerHandlesResizeKeepingTheProportions)
{
    CPgRectangle* r = Rect(0, 0, 100, 50);
    // The bottom-right handle dragged 10 right and 100 down: the width wins.
    DragHandle(r, {108, 58}, {118, 158});
    EXPECT_EQ(Vertices(r), (Pts{{0, 0}, {110, 0}, {110, 55}, {0, 55}}));
    // Inverted: the box it started from.
    DragHandle(r, {-8, -8}, {300, 300});
    EXPECT_EQ(Vertices(r), (Pts{{0, 0}, {110, 0}, {110, 55}, {0, 55}}));
}

TEST_F(ShapesTest, ShapesMoveWithTheirCornersAndSides)
{
    CPgRegularPolygon* h = Polygon(6, 0, 0, 0, 120, 120);
    CPgEllipse* e = Ellipse(200, 0, 300, 50);
    for (CPgObject* o : std::initializer_list<CPgObject*>{h, e}) {
        o->BeginMove(0, 10, 10);
        // The halfway step must not count twice: the whole shift is the end less the start, (30,
        // 40) - (10, 10) = (20, 30).
        o->MoveDrag(0, 20, 15);
        o->EndMove(0, 30, 40);
    }
    EXPECT_EQ(h->GetCentre(), CPoint(80, 90));
    EXPECT_EQ(Vertices(h).front(), CPoint(140, 90));
    // Side 0 runs from V0 at x = 140 to V1 at x = 110, so its left bound shows that the sides
    // moved along with the corners.
    EXPECT_EQ(h->GetSide(0)->GetBoundRect().left, Vertices(h)[1].x);
    EXPECT_EQ(e->GetAxes(), CRect(220, 30, 320, 80));
    EXPECT_EQ(e->GetCorner(2), CPoint(320, 80));
    EXPECT_EQ(e->GetPivot(), CPoint(270, 55));
}

// ---- Records ----------------------------------------------------------------------------------

CPgObject* OnlyChild(const CSlateDoc& doc)
{
    // Expects the document's first object to be a figure with at least one child; neither the cast
    // nor the calls to front check it.
    return static_cast<CPgFigure*>(doc.GetObjects().front())->GetChildren().front();
}

TEST_F(ShapesTest, FixturesLoadWithTheirCornersAndSaveBackIdentically)
{
    struct Case {
        const char* fixture;
        int type;
        Pts vertices;
        std::vector<int> ids;
    };
    const Case cases[] = {
        {"hexagon.fir.hex", TC_REGULAR_POLYGON, {{120, 60}, {90, 8}, {30, 8}, {0, 60}, {30, 112}, {90, 112}}, {2, 3, 4, 5, 6, 7}},
        {"quadrangle.fir.hex", TC_QUADRANGLE, {{30, 0}, {90, 0}, {60, 60}, {0, 60}}, {2, 3, 4, 5}},
        {"rectangle.fir.hex", TC_RECTANGLE, {{0, 0}, {90, 0}, {90, 60}, {0, 60}}, {2, 3, 4, 5}},
        {"ellipse.fir.hex", TC_ELLIPSE, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const auto bytes = LoadHexFixture(c.fixture);
        ASSERT_FALSE(bytes.empty());
        auto loaded = Load(bytes);
        ASSERT_NE(loaded, nullptr);
        CActiveDocScope scope(loaded.get());
        CPgObject* shape = OnlyChild(*loaded);
        ASSERT_EQ(shape->GetTypeCode(), c.type);
        Pts pts;
        std::vector<int> ids;
        // The row without vertices is the ellipse, for which GetVertices has to answer false and
        // leave both lists empty.
        EXPECT_EQ(shape->GetVertices(pts, ids), !c.vertices.empty());
        EXPECT_EQ(pts, c.vertices);
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(DescribeByteDifference(Save(*loaded), c.fixture), "");
    }
    // The ellipse keeps its turned corners and answers as drawn.
    auto loaded = Load(LoadHexFixture("ellipse.fir.hex"));
    ASSERT_NE(loaded, nullptr);
    CActiveDocScope scope(loaded.get());
    auto* e = static_cast<CPgEllipse*>(OnlyChild(*loaded));
    EXPECT_EQ(Corners(e), (Pts{{-6, 28}, {81, -22}, {106, 22}, {19, 72}}));
    EXPECT_EQ(e->GetAngle(), 3000);
    EXPECT_EQ(e->HitTest(93, 0), HIT_HANDLE);
    EXPECT_EQ(e->GetHitCode(), 5);
}

TEST_F(ShapesTest, ADrawnHexagonIsSavedAsTheFixtureHoldsIt)
{
    // Ids are part of the saved bytes and are handed out as objects are made. The counter is
    // therefore reset before a new figure is built, so that the corners get ids 2 to 7 as in the
    // fixture.
    doc.m_nNextId = 0;
    auto* figure = new CPgFigure(true);
    doc.DeleteObject(fig);
    doc.AddObject(figure);
    auto* h = new CPgRegularPolygon(true, 6, 0, 0, 0);
    h->SetOwner(figure);
    h->CreateButtonDown(0, 0, 0);
    h->CreateButtonUp(0, 120, 200);
    figure->AddChild(h);
    figure->DeselectAllChildren();
    doc.DeselectAll();
    EXPECT_EQ(DescribeByteDifference(Save(doc), "hexagon.fir.hex"), "");
}

// Offsets in hexagon.fir.hex: header 13, figure 32, polygon type 4, base and plane
// records 100, then the polygon's own fields; each corner record is 116 bytes and
// each side record 108.
constexpr std::size_t kPolygonFields = 13 + 32 + 4 + 100;
constexpr std::size_t kSides = kPolygonFields + 12;
constexpr std::size_t kCreating = kPolygonFields + 52;
// Past the polygon's 56 bytes of own fields and its six corner records lies side 0, whose second
// end id fills the last 4 of its 108 bytes.
constexpr std::size_t kSide0End2 = kPolygonFields + 56 + 6 * 116 + 104;

TEST_F(ShapesTest, DamagedPolygonRecordsAreRefused)
{
    const auto good = LoadHexFixture("hexagon.fir.hex");
    // The undamaged bytes must load first; otherwise the refusals below would prove nothing about
    // the damage.
    ASSERT_NE(Load(good), nullptr);
    struct Damage {
        const char* what;
        std::size_t at;
        int value;
    };
    // Corner ids begin at 2, so side 0 properly ends at id 3. Id 4 exists but is the wrong corner,
    // and 77 belongs to no object in the file.
    const Damage damages[] = {
        {"two sides", kSides, 2},
        {"4097 sides", kSides, 4097},
        {"negative sides", kSides, -6},
        {"a creation flag of 2", kCreating, 2},
        {"side 0 ending at V2", kSide0End2, 4},
        {"side 0 ending nowhere", kSide0End2, 77},
    };
    for (const Damage& d : damages) {
        auto bytes = good;
        PutInt32(bytes, d.at, d.value);
        EXPECT_EQ(Load(bytes), nullptr) << d.what;
    }
    EXPECT_EQ(Load(LoadHexFixture("polygon_too_many_sides.fir.hex")), nullptr);
}

TEST_F(ShapesTest, AnySideCountFromThreeTo4096IsKeptAndFilled)
{
    // These are the two ends of the accepted range; the neighbours 2 and 4097 are refused in the
    // damage tests.
    for (const int n : {3, 4096}) {
        SCOPED_TRACE(n);
        CSlateDoc d;
        CActiveDocScope scope(&d);
        auto* figure = new CPgFigure(true);
        d.AddObject(figure);
        auto* p = new CPgRegularPolygon(true, n, 0, 10, 10);
        p->SetOwner(figure);
        p->CreateButtonDown(0, 10, 10);
        p->CreateButtonUp(0, 210, 210);
        p->SetFillColor(int(RGB(255, 0, 0)));
        figure->AddChild(p);
        const auto bytes = Save(d);
        auto loaded = Load(bytes);
        ASSERT_NE(loaded, nullptr);
        CActiveDocScope again(loaded.get());
        auto* back = static_cast<CPgRegularPolygon*>(OnlyChild(*loaded));
        EXPECT_EQ(back->GetSides(), n);
        EXPECT_EQ(back->GetVertexCount(), n);
        EXPECT_EQ(Save(*loaded), bytes);

        // Filled through every corner: the middle is red, a point just inside the
        // circle but outside a triangle is red only for the fine polygon.
        QImage image(240, 240, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The inner braces end the device context, and with it the painting, before the pixels
            // are read.
            CDC dc(&image);
            back->Draw(&dc);
        }
        EXPECT_EQ(image.pixelColor(110, 110), QColor(255, 0, 0));
        // The point lies 90 below the centre, within the radius of 100. At x = 110 the triangle's
        // lower side is already at about y = 168, so only the fine polygon covers it, and one
        // comparison serves both counts.
        EXPECT_EQ(image.pixelColor(110, 200) == QColor(255, 0, 0), n == 4096);
    }
}

TEST_F(ShapesTest, ADamagedPasteChangesNothing)
{
    auto loaded = Load(LoadHexFixture("hexagon.fir.hex"));
    ASSERT_NE(loaded, nullptr);
    CActiveDocScope scope(loaded.get());
    const auto before = Save(*loaded);
    QByteArray block = CopyAll(*loaded);
    // count 4, type 4, figure base 24 and child count 4, type 4, base 24, plane 76.
    const qsizetype sides = 4 + 4 + 28 + 4 + 100 + 12;
    // Confirms that the offset, 152, really finds the side count of 6 before it is overwritten.
    ASSERT_EQ(block.mid(sides, 4), QByteArray("\x06\0\0\0", 4));
    for (const std::int32_t bad : {2, 4097}) {
        QByteArray damaged = block;
        damaged.replace(sides, 4, QByteArray(reinterpret_cast<const char*>(&bad), 4));
        EXPECT_FALSE(loaded->PasteData(damaged)) << bad;
        EXPECT_EQ(Save(*loaded), before);
    }
    // The same block without the damage is accepted, so the refusals above came from the side
    // count alone.
    EXPECT_TRUE(loaded->PasteData(block));
    EXPECT_EQ(loaded->GetObjects().size(), 2u);
}

} // namespace
