/*
 * Draws triangles with simulated mouse gestures, then drags, turns, stretches, copies, saves and
 * reloads them, comparing the vertices with worked-out integer coordinates. The geometry tests
 * share a fixture that calls the triangle objects directly; its drag helper runs hit test, begin,
 * moves and end in that order and recomputes the dependent copies after each step. The record
 * tests compare saved bytes with stored fixtures and damage single fields of a good file, which
 * must then fail to load. The command tests go through the interaction and command layers on a
 * desk with a scripted dialog host, and check undo and redo as well. Objects are created while a
 * document is active, so each test sets up its active document scope first.
 */
#include "plane/marks/AngleMarks.h"
#include "plane/lines/Lines.h"
#include "plane/base/PgFigure.h"
#include "plane/points/Points.h"
#include "plane/polygons/Triangles.h"

#include "core/Geometry.h"
#include "document/SlateDoc.h"
#include "interaction/Interaction.h"
#include "interaction/SlateCmd.h"
#include "platform/DialogHost.h"
#include "resources/CommandIds.h"

#include "TestCanon.h"
#include "TestData.h"
#include "TestDrawing.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Tri = std::array<CPoint, 3>;

Tri VerticesOf(const CPgPolygon* t) { return {t->VertexPos(0), t->VertexPos(1), t->VertexPos(2)}; }

// The tolerance is inclusive and applies to x and y separately, not to the distance: with tol 2 a
// vertex that is off by (2, 2) still passes. It is meant for rotated vertices, which are rounded
// to whole units; results without rotation are compared exactly.
void ExpectNear(const Tri& actual, const Tri& expected, int tol)
{
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_LE(std::abs(actual[i].x - expected[i].x), tol) << "vertex " << i;
        EXPECT_LE(std::abs(actual[i].y - expected[i].y), tol) << "vertex " << i;
    }
}

class TrianglesTest : public ::testing::Test {
protected:
    // The default line attribute is global and outlives a test, so it is set here and put back in
    // the destructor; a value left over from one test would otherwise reach the next. Numbering
    // starts at 1 before anything is drawn.
    TrianglesTest()
    {
        g_defaultLineAttr = STARTUP_LINE_ATTR;
        doc.m_nNextId = 1;
        doc.AddObject(fig);
    }
    ~TrianglesTest() override { g_defaultLineAttr = STARTUP_LINE_ATTR; }

    // Drawn as the tool draws it: press at (x1, y1), one move, release at (x2, y2).
    template <class T>
    T* Draw(int x1, int y1, int x2, int y2)
    {
        // The mouse gesture is complete before AddChild, so the figure receives a finished
        // triangle. The intermediate move goes to the midpoint and must leave no trace in the
        // result, which the release point decides.
        auto* t = new T(true, x1, y1);
        t->CreateButtonDown(0, x1, y1);
        t->CreateMouseMove(0, (x1 + x2) / 2, (y1 + y2) / 2);
        t->CreateButtonUp(0, x2, y2);
        fig->AddChild(t);
        return t;
    }
    CPgPolygon* Drawn(int code, int x1, int y1, int x2, int y2)
    {
        switch (code) {
        case TC_TRIANGLE: return Draw<CPgTriangle>(x1, y1, x2, y2);
        case TC_EQUILATERAL_TRIANGLE: return Draw<CPgEquilateralTriangle>(x1, y1, x2, y2);
        case TC_ISOSCELES_TRIANGLE: return Draw<CPgIsoscelesTriangle>(x1, y1, x2, y2);
        case TC_ISOSCELES_RIGHT_TRIANGLE: return Draw<CPgIsoscelesRightTriangle>(x1, y1, x2, y2);
        // Any code without a case of its own ends here and yields a right triangle, so a new
        // triangle type needs its own case above.
        default: return Draw<CPgRightTriangle>(x1, y1, x2, y2);
        }
    }
    CPgSimilarTriangle* Copy(CPgPolygon* parent, bool congruent)
    {
        // The copy takes its shape from the parent at construction, so the parent must already be
        // drawn. Joining the same figure lets Propagate reach the copy when the parent changes.
        auto* s = new CPgSimilarTriangle(true, parent, congruent);
        fig->AddChild(s);
        return s;
    }
    // A handle drag as the figure runs it: hit, begin, moves, end, dependents after.
    void HandleDrag(CPgPolygon* t, CPoint from, std::initializer_list<CPoint> path)
    {
        // The hit test is needed for more than the check: it leaves the hit code that tells the
        // drag which vertex or corner was grabbed, while BeginHandleDrag receives only
        // coordinates. A failed ASSERT leaves this helper but not the calling test, whose later
        // expectations then run on an undragged triangle.
        ASSERT_NE(t->HitTest(from.x, from.y), HIT_NONE);
        t->BeginHandleDrag(from.x, from.y);
        CPoint last = from;
        for (const CPoint& p : path) {
            t->HandleDrag(p.x, p.y);
            Propagate(t);
            last = p;
        }
        // The drag ends at the last point of the path, or at the starting point if the path is
        // empty. Dependents are recomputed once more because ending the drag may still settle the
        // shape.
        t->EndHandleDrag(last.x, last.y);
        Propagate(t);
    }
    void Propagate(CPgObject* moved)
    {
        // The order matters: the old set is cleared, the objects depending on the moved one are
        // collected, and only then are they recomputed. Without the clearing, objects collected
        // for an earlier drag would be carried into this one.
        fig->ClearDependents();
        fig->CollectDependents(moved);
        fig->RecomputeDependents(false);
    }

    // Members are built in this order and destroyed in reverse. The document must exist before the
    // scope that makes it active, and the figure is created while that scope is in force. The
    // constructor body then hands the figure to the document, and no test deletes it.
    CSlateDoc doc;
    CActiveDocScope active{&doc};
    CPgFigure* fig = new CPgFigure();
};

// ---- Drawing --------------------------------------------------------------------------

TEST_F(TrianglesTest, DrawingPlacesTheVerticesByTheTable)
{
    // Worked numbers for a release at x = 90: the equilateral height is 90 * sqrt(3) / 2 = 77.9,
    // rounded to 78, and the isosceles right height is half the width, 45. For x = -91 the half
    // width truncates to -45, and V2 lands on twice that, -90, instead of on the mouse, so that
    // the legs stay equal.
    struct Case {
        int code;
        CPoint release;
        Tri vertices;
        int vertexLevel;
    };
    // Pressed at (0, 0). The equilateral and the isosceles right triangles ignore the mouse's y.
    const Case cases[] = {
        {TC_TRIANGLE, {90, 60}, {{{30, 0}, {0, 60}, {90, 60}}}, 0},
        {TC_EQUILATERAL_TRIANGLE, {90, 60}, {{{45, 0}, {0, 78}, {90, 78}}}, 2},
        {TC_EQUILATERAL_TRIANGLE, {90, -500}, {{{45, 0}, {0, 78}, {90, 78}}}, 2},
        {TC_ISOSCELES_TRIANGLE, {90, 60}, {{{45, 0}, {0, 60}, {90, 60}}}, 2},
        {TC_ISOSCELES_RIGHT_TRIANGLE, {90, 5}, {{{45, 0}, {0, 45}, {90, 45}}}, 2},
        {TC_RIGHT_TRIANGLE, {90, 60}, {{{0, 60}, {0, 0}, {90, 60}}}, 2},
        // Dragged up and left: divisions truncate toward zero.
        {TC_TRIANGLE, {-91, -60}, {{{-30, 0}, {0, -60}, {-91, -60}}}, 0},
        {TC_ISOSCELES_RIGHT_TRIANGLE, {-91, 0}, {{{-45, 0}, {0, -45}, {-90, -45}}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The triangles of all cases gather in one figure and the numbering runs on, so
        // identifiers are checked relative to the triangle's own: with triangle 1 the vertices are
        // 2 to 4 and the sides 5 to 7.
        CPgPolygon* t = Drawn(c.code, 0, 0, c.release.x, c.release.y);
        EXPECT_EQ(t->GetTypeCode(), c.code);
        EXPECT_EQ(VerticesOf(t), c.vertices);
        // Identifiers: the triangle, its vertices, its sides.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(t->GetVertex(i)->GetId(), t->GetId() + 1 + i);
            EXPECT_EQ(t->GetSide(i)->GetId(), t->GetId() + 4 + i);
            EXPECT_EQ(t->GetVertex(i)->GetLevel(), c.vertexLevel);
            EXPECT_EQ(t->GetVertex(i)->GetDisplayRadius(), 0);
            // Side i lies opposite vertex i.
            EXPECT_EQ(t->GetSide(i)->GetEnd1(), t->GetVertex(i + 1));
            // The index runs past 2 here and must wrap round: for side 2 the ends are
            // GetVertex(3), which is V0, and GetVertex(4), which is V1.
            EXPECT_EQ(t->GetSide(i)->GetEnd2(), t->GetVertex(i + 2));
            EXPECT_EQ(t->FindPart(t->GetVertex(i)->GetId()), t->GetVertex(i));
            EXPECT_EQ(t->FindPart(t->GetSide(i)->GetId()), t->GetSide(i));
        }
        EXPECT_EQ(t->GetBoundRect(), t->VertexBox().Inflated(12));
        EXPECT_EQ(t->GetLevel(), 0);
        const CPoint pivot = t->GetPivot();
        // The pivot is the centroid in integer arithmetic, each coordinate truncated toward zero.
        // For the triangle released at (-91, -60), x is (-30 + 0 - 91) / 3 = -121 / 3 = -40.
        EXPECT_EQ(pivot, CPoint((c.vertices[0].x + c.vertices[1].x + c.vertices[2].x) / 3,
                                (c.vertices[0].y + c.vertices[1].y + c.vertices[2].y) / 3));
    }
}

// ---- Hit testing ------------------------------------------------------------------------

TEST_F(TrianglesTest, HitCodesOfVerticesCornersAndSides)
{
    // Each drawn from (0, 0) to (90, 60): vertex box (0, 0, 90, 60), corner handles at (-8, -8) ... (98, 68).
    auto* any = Draw<CPgTriangle>(0, 0, 90, 60);
    auto* equilateral = Draw<CPgEquilateralTriangle>(0, 200, 90, 260);
    auto* similar = Copy(any, false);
    auto* congruent = Copy(any, true);
    // The corner handles lie 4 units inside the bounding rectangle, which itself is 12 units
    // outside the vertices. That is why the corner of a vertex box at 0 is hit at -12 + 4 = -8,
    // and why the cases add or subtract 4 from these rectangles.
    const CRect sb = similar->GetBoundRect();
    const CRect cb = congruent->GetBoundRect();
    struct Case {
        CPgPolygon* t;
        CPoint at;
        int result;
        int code;
    };
    // Hit codes 0 to 2 name a vertex, 3 to 5 a side (3 plus its index), 100 to 103 a corner, and
    // -1 nothing. The result says what a click does and the code what it touched, so the two can
    // differ: the congruent copy's corner gives HIT_INSIDE with code 103. V0 of a copy ends both
    // side 1 and side 2, and the lower code, 4, is expected.
    const Case cases[] = {
        {any, {30, 0}, HIT_HANDLE, 0},
        {any, {91, 61}, HIT_HANDLE, 2},
        {any, {-8, -8}, HIT_HANDLE, 100},
        {any, {98, -8}, HIT_HANDLE, 101},
        {any, {-8, 68}, HIT_HANDLE, 102},
        {any, {98, 68}, HIT_HANDLE, 103},
        {any, {45, 61}, HIT_EDGE, 3},   // side 0: V1 to V2
        {any, {60, 30}, HIT_EDGE, 4},   // side 1: V2 to V0
        {any, {15, 30}, HIT_EDGE, 5},   // side 2: V0 to V1
        {any, {40, 40}, HIT_NONE, -1},  // inside, on no side
        {any, {300, 300}, HIT_NONE, -1},
        // Its vertices are not dragged: the triangle is selected, the vertex still named.
        {equilateral, {45, 200}, HIT_INSIDE, 0},
        {equilateral, {0, 278}, HIT_INSIDE, 1},
        // No vertices (a vertex is hit as the end of a side); a congruent copy's corners do not resize it.
        {similar, similar->VertexPos(0), HIT_EDGE, 4},
        {similar, {sb.left + 4, sb.top + 4}, HIT_HANDLE, 100},
        {congruent, {cb.right - 4, cb.bottom - 4}, HIT_INSIDE, 103},
        {congruent, congruent->VertexPos(0), HIT_EDGE, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.t->GetTypeCode() << " at " << c.at.x << ", " << c.at.y);
        EXPECT_EQ(c.t->HitTest(c.at.x, c.at.y), c.result);
        EXPECT_EQ(c.t->GetHitCode(), c.code);
    }
    // A vertex and a side are parts a click with Ctrl can pick.
    EXPECT_EQ(any->HitPart(30, 0), any->GetVertex(0));
    EXPECT_EQ(any->HitPart(45, 61), any->GetSide(0));
    // HitTest finds nothing at this inner point, yet HitPart falls back to the triangle itself
    // instead of returning null.
    EXPECT_EQ(any->HitPart(40, 40), any);

    // In rotate mode the handle and the pivot come first; the similar triangle has neither.
    doc.m_bRotateMode = true;
    // Rotate mode is switched on last because it changes what the same points hit. The pivot is
    // (40, 40), and (43, 40) is still within its reach, although the plain hit test above finds
    // nothing at (40, 40).
    const CPoint pivot = any->GetPivot();
    EXPECT_EQ(any->HitTest(pivot.x + 3, pivot.y), HIT_ROTATE);
    EXPECT_EQ(any->GetHitCode(), HIT_PIVOT);
    const CPoint sp = similar->GetPivot();
    EXPECT_NE(similar->HitTest(sp.x, sp.y), HIT_ROTATE);
    EXPECT_FALSE(similar->IsRotatable());
    EXPECT_TRUE(equilateral->IsRotatable());
}

// ---- Handle drags ---------------------------------------------------------------------------

TEST_F(TrianglesTest, VertexDragsKeepEachShape)
{
    auto* any = Draw<CPgTriangle>(0, 0, 90, 60);
    // Two moves check that the vertex follows the mouse and does not add up the steps: it ends at
    // (40, -10), the last point. The vertex box is then (0, -10, 90, 60), and 12 units more on
    // each side give the bounds expected below.
    HandleDrag(any, {30, 0}, {{35, -5}, {40, -10}});
    EXPECT_EQ(VerticesOf(any), (Tri{{{40, -10}, {0, 60}, {90, 60}}}));
    EXPECT_EQ(any->GetBoundRect(), CRect(-12, -22, 102, 72));
    EXPECT_EQ(any->GetSide(1)->GetBoundRect(), CRect(40, -10, 90, 60)); // the sides follow

    // The apex slides on the axis of symmetry x = 45, to the mouse's height.
    auto* iso = Draw<CPgIsoscelesTriangle>(0, 0, 90, 60);
    HandleDrag(iso, {45, 0}, {{70, -20}});
    EXPECT_EQ(VerticesOf(iso), (Tri{{{45, -20}, {0, 60}, {90, 60}}}));
    // Base vertices can be hit but not moved, so the code is checked first; otherwise the
    // unchanged position could simply mean that the grab had missed.
    iso->HitTest(0, 60);
    ASSERT_EQ(iso->GetHitCode(), 1);
    iso->BeginHandleDrag(0, 60);
    iso->HandleDrag(-30, 90);
    iso->EndHandleDrag(-30, 90);
    EXPECT_EQ(iso->VertexPos(1), CPoint(0, 60)); // base vertices stay

    // The legs keep their directions; the right angle does not move.
    auto* right = Draw<CPgRightTriangle>(0, 0, 90, 60); // V0 (0, 60), V1 (0, 0), V2 (90, 60)
    // Each leg takes only the part of the mouse position along its own direction. V1 sits on the
    // vertical leg, so (25, -40) gives (0, -40); V2 sits on the horizontal one, so (120, 10) gives
    // (120, 60).
    HandleDrag(right, {0, 0}, {{25, -40}});
    HandleDrag(right, {90, 60}, {{120, 10}});
    EXPECT_EQ(VerticesOf(right), (Tri{{{0, 60}, {0, -40}, {120, 60}}}));
    right->HitTest(0, 60);
    ASSERT_EQ(right->GetHitCode(), 0);
    right->BeginHandleDrag(0, 60);
    right->HandleDrag(40, 40);
    right->EndHandleDrag(40, 40);
    EXPECT_EQ(right->VertexPos(0), CPoint(0, 60));

    // Vertex codes of the equilateral triangle are ignored.
    auto* eq = Draw<CPgEquilateralTriangle>(0, 0, 90, 60);
    eq->HitTest(45, 0);
    eq->BeginHandleDrag(45, 0);
    eq->HandleDrag(60, 20);
    eq->EndHandleDrag(60, 20);
    EXPECT_EQ(VerticesOf(eq), (Tri{{{45, 0}, {0, 78}, {90, 78}}}));
}

TEST_F(TrianglesTest, CornerDragKeepsTheProportionsAndTheOppositeCorner)
{
    // For the first case the handle moves by (90, 60), so the box would become 180 by 120; the
    // height implies 120 * 1.5 = 180, the same width. In the second the height stays 60 and
    // implies only 90, which is less than 180 and wins. In the last the left edge would pass the
    // right one by 118 units, and the drag is dropped.
    struct Case {
        CPoint from;
        CPoint to;
        Tri vertices;
    };
    // The vertex box (0, 0, 90, 60): aspect 1.5; the smaller implied width wins.
    const Case cases[] = {
        {{98, 68}, {188, 128}, {{{60, 0}, {0, 120}, {180, 120}}}},  // bottom-right, twice the size
        {{98, 68}, {188, 68}, {{{30, 0}, {0, 60}, {90, 60}}}},      // only wider: the height holds it
        {{-8, -8}, {-53, -38}, {{{0, -30}, {-45, 60}, {90, 60}}}},  // top-left, 1.5 times
        {{98, -8}, {53, 22}, {{{15, 30}, {0, 60}, {45, 60}}}},      // top-right, half the size
        {{-8, 68}, {200, 68}, {{{30, 0}, {0, 60}, {90, 60}}}},      // inverted: the box stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from.x << ", " << c.from.y);
        // Each case draws its own triangle, since the expected vertices assume the box (0, 0, 90,
        // 60) and a previous drag would have changed it.
        auto* t = Draw<CPgTriangle>(0, 0, 90, 60);
        HandleDrag(t, c.from, {c.to});
        EXPECT_EQ(VerticesOf(t), c.vertices);
    }
}

TEST_F(TrianglesTest, DegenerateTrianglesKeepWorking)
{
    // A click without a drag (one point), and a flat triangle (no height): corner
    // drags have no aspect ratio and change nothing; stretching and turning give no
    // division by zero either.
    auto* point = Draw<CPgTriangle>(100, 100, 100, 100);
    auto* flat = Draw<CPgRightTriangle>(0, 50, 90, 50);
    auto* thin = Draw<CPgIsoscelesTriangle>(300, 0, 300, 80); // no width
    for (CPgPolygon* t : {static_cast<CPgPolygon*>(point), static_cast<CPgPolygon*>(flat),
                          static_cast<CPgPolygon*>(thin)}) {
        SCOPED_TRACE(t->GetTypeCode());
        const Tri before = VerticesOf(t);
        const CRect b = t->GetBoundRect();
        // The same rectangle serves all four corners, because each drag must leave the triangle as
        // it was.
        for (const CPoint& corner : GetCornerPoints(b, 4)) {
            ASSERT_EQ(t->HitTest(corner.x, corner.y), HIT_HANDLE);
            t->BeginHandleDrag(corner.x, corner.y);
            t->HandleDrag(corner.x + 40, corner.y + 25);
            t->EndHandleDrag(corner.x + 40, corner.y + 25);
            EXPECT_EQ(VerticesOf(t), before);
        }
        t->RotateTo(4500);
        t->RotateTo(0);
        // Turning there and back rounds the vertices twice, so up to 2 units of drift are
        // accepted.
        ExpectNear(VerticesOf(t), before, 2);
        // These two calls have no expected result; they only have to return for a shape without
        // width or height.
        t->HitTest(b.left, b.top);
        t->HitTest(before[0].x, before[0].y);
    }
    // The one-point triangle stays a point through a stretch of the figure.
    point->BeginStretch();
    // The first four numbers are the box before the stretch and the last four the box after it.
    // With no old width or height there is nothing to divide by, so this step must leave the point
    // alone; the next one doubles 100 to 200.
    point->Stretch(0, 0, 0, 0, 0, 0, 10, 10); // a box of no width: no factor
    point->Stretch(0, 0, 100, 100, 0, 0, 200, 200);
    point->EndStretch();
    EXPECT_EQ(VerticesOf(point), (Tri{{{200, 200}, {200, 200}, {200, 200}}}));
}

// ---- Stretch and rotation -----------------------------------------------------------------------

TEST_F(TrianglesTest, StretchingTheFigureScalesTheTriangle)
{
    auto* t = Draw<CPgTriangle>(10, 10, 100, 70);
    t->BeginStretch();
    // Both factors are 2 about the origin. V0 was drawn at 10 + 90 / 3 = 40, so (40, 10) becomes
    // (80, 20), and the centroid follows to (300 / 3, 300 / 3).
    t->Stretch(0, 0, 100, 100, 0, 0, 200, 200);
    t->EndStretch();
    EXPECT_EQ(VerticesOf(t), (Tri{{{80, 20}, {20, 140}, {200, 140}}}));
    EXPECT_EQ(t->GetPivot(), CPoint(100, 100));
}

TEST_F(TrianglesTest, TurningKeepsTheRightAngle)
{
    // Returns the cosine of the angle between the two legs at V0, which is 0 for a right angle.
    // Both legs need a length, or the division fails.
    const auto cosAtV0 = [](const CPgPolygon* t) {
        const CPoint v0 = t->VertexPos(0), v1 = t->VertexPos(1), v2 = t->VertexPos(2);
        const double ax = v1.x - v0.x, ay = v1.y - v0.y, bx = v2.x - v0.x, by = v2.y - v0.y;
        return (ax * bx + ay * by) / std::hypot(ax, ay) / std::hypot(bx, by);
    };
    auto* right = Draw<CPgRightTriangle>(0, 0, 300, 170);
    auto* isoRight = Draw<CPgIsoscelesRightTriangle>(0, 300, 333, 300);
    for (CPgPolygon* t : {static_cast<CPgPolygon*>(right), static_cast<CPgPolygon*>(isoRight)}) {
        // Angles are in hundredths of a degree and absolute: each call sets the angle instead of
        // adding to the last one. The triangles are drawn large so that rounding the vertices to
        // whole units keeps the cosine within 0.01.
        for (int angle : {1000, 3000, 4500, 12345, 27000, 35999}) {
            t->RotateTo(angle);
            EXPECT_EQ(t->GetAngle(), angle);
            EXPECT_NEAR(cosAtV0(t), 0.0, 0.01) << t->GetTypeCode() << " at " << angle;
        }
    }

    // A quarter turn about the centroid, by the rotation handle's drag.
    doc.m_bRotateMode = true;
    auto* any = Draw<CPgTriangle>(0, 0, 90, 60); // pivot (40, 40)
    ASSERT_EQ(any->GetPivot(), CPoint(40, 40));
    // The hit code is set by hand in place of a hit on the rotation handle. The drag runs from 100
    // units right of the pivot to 100 units above it, a quarter turn counterclockwise on a y-down
    // screen. An offset (x, y) becomes (y, -x): V0 at (-10, -40) from the pivot goes to (-40, 10),
    // which is (0, 50).
    any->SetHitCode(HIT_ROTATE);
    any->BeginRotate(0, 140, 40);
    any->RotateDrag(40, -60);
    any->EndRotate();
    ExpectNear(VerticesOf(any), Tri{{{0, 50}, {60, 80}, {60, -10}}}, 1);
    EXPECT_EQ(any->GetAngle(), 9000);
}

TEST_F(TrianglesTest, PropertySheetTurnsTheTriangleAsOneStep)
{
    CScriptedDialogHost host;
    CDialogHostScope scope(host);
    fig->SetId(doc.TakeNextId());
    auto* right = Draw<CPgRightTriangle>(0, 0, 300, 180); // V0 (0, 180), V1 (0, 0), V2 (300, 180), pivot (100, 120)
    doc.AddToSelection(fig);
    const Tri before = VerticesOf(right);
    // The rotation page: a quarter turn about the centroid; the sides follow.
    host.QueueSheetAnswer({{{1097, "90"}}, IDOK, 1});
    // The answer has to be queued before this call, which consumes it. The point (150, 180) lies
    // on the side from V2 to V0, so the sheet is opened on the triangle. The 90 entered there is
    // in degrees and becomes 9000.
    fig->EditProperties(0, 150, 180);
    ASSERT_TRUE(host.Errors().empty());
    EXPECT_EQ(right->GetAngle(), 9000);
    ExpectNear(VerticesOf(right), Tri{{{160, 220}, {-20, 220}, {160, -80}}}, 1);
    // The side refers to the vertex as its end, so its position must agree with the turned vertex.
    EXPECT_EQ(right->GetSide(0)->GetEnd2()->GetPos(), right->VertexPos(2));
    const Tri turned = VerticesOf(right);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(VerticesOf(right), before);
    EXPECT_EQ(right->GetAngle(), 0);
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(VerticesOf(right), turned);
}

// ---- Similar and congruent triangles -------------------------------------------------------------

TEST_F(TrianglesTest, SimilarTriangleRepeatsTheParentsShapeButNotItsMoves)
{
    auto* parent = Draw<CPgTriangle>(0, 0, 90, 60); // bounds (-12, -12, 102, 72)
    auto* similar = Copy(parent, false);
    auto* congruent = Copy(parent, true);
    EXPECT_EQ(similar->GetScale(), 0.6);
    // The copy scales the parent's vertex offsets from V0. The parent's V1 lies at (-30, 60) from
    // V0, times 0.6 gives (-18, 36), and 147 - 18 = 129, 79 + 36 = 115.
    EXPECT_EQ(VerticesOf(similar), (Tri{{{147, 79}, {129, 115}, {183, 115}}}));
    EXPECT_EQ(VerticesOf(congruent), (Tri{{{164, 84}, {134, 144}, {224, 144}}}));
    EXPECT_TRUE(similar->DependsOn(parent->GetId()));
    EXPECT_TRUE(similar->DependsOn(parent->GetVertex(1)->GetId()));

    // The parent moved as a whole: the copies stay.
    parent->BeginMove(0, 0, 0);
    parent->MoveDrag(0, 50, 20);
    Propagate(parent);
    parent->EndMove(0, 100, 40);
    Propagate(parent);
    EXPECT_EQ(VerticesOf(similar), (Tri{{{147, 79}, {129, 115}, {183, 115}}}));
    EXPECT_EQ(VerticesOf(congruent), (Tri{{{164, 84}, {134, 144}, {224, 144}}}));

    // Its vertex V2 dragged 30 to the right: the copies' V2 follow, scaled.
    const CPoint v2 = parent->VertexPos(2);
    HandleDrag(parent, v2, {{v2.x + 10, v2.y}, {v2.x + 30, v2.y}});
    EXPECT_EQ(VerticesOf(similar), (Tri{{{147, 79}, {129, 115}, {201, 115}}}));
    EXPECT_EQ(VerticesOf(congruent), (Tri{{{164, 84}, {134, 144}, {254, 144}}}));

    // A corner drag of the similar triangle changes its scale factor.
    const CRect b = similar->GetBoundRect();
    HandleDrag(similar, {b.right - 4, b.bottom - 4}, {{b.right + 140, b.bottom + 140}});
    const double ownWidth = similar->VertexBox().Width();
    // The scale is taken from the resulting widths, not from the mouse, so it matches the rounded
    // vertices.
    EXPECT_DOUBLE_EQ(similar->GetScale(), ownWidth / parent->VertexBox().Width());
    EXPECT_GT(similar->GetScale(), 0.6);
    // The congruent copy keeps its size.
    const CRect cb = congruent->GetBoundRect();
    congruent->HitTest(cb.right - 4, cb.bottom - 4);
    congruent->BeginHandleDrag(cb.right - 4, cb.bottom - 4);
    congruent->HandleDrag(cb.right + 100, cb.bottom + 100);
    congruent->EndHandleDrag(cb.right + 100, cb.bottom + 100);
    // The width is 254 - 134 = 120, the same as the parent's after its V2 was dragged.
    EXPECT_EQ(congruent->VertexBox().Width(), 120);
    EXPECT_EQ(congruent->GetScale(), 1.0);
}

TEST_F(TrianglesTest, SimilarTriangleOfAParentWithoutWidthKeepsItsScale)
{
    // The parent is reshaped until its vertices lie on one vertical line (24 units
    // wide); rounding leaves the copy 1 unit wide. Resizing the copy would now give
    // a scale of x / 0: the drag is ignored instead.
    auto* parent = Draw<CPgTriangle>(0, 0, 12, 60); // V0 (4, 0), V1 (0, 60), V2 (12, 60)
    auto* similar = Copy(parent, false);
    HandleDrag(parent, {4, 0}, {{0, 0}});
    HandleDrag(parent, {12, 60}, {{0, 60}});
    // The bounds are 12 units wider than the vertices on each side, so a width of 24 means that
    // the vertex box has no width.
    ASSERT_EQ(parent->GetBoundRect().Width(), 24);
    ASSERT_EQ(similar->VertexBox().Width(), 1);
    const Tri before = VerticesOf(similar);
    const CRect b = similar->GetBoundRect();
    HandleDrag(similar, {b.right - 4, b.bottom - 4}, {{b.right + 60, b.bottom + 90}});
    EXPECT_EQ(VerticesOf(similar), before);
    EXPECT_EQ(similar->GetScale(), 0.6);
}

// ---- Records -------------------------------------------------------------------------------------

TEST(TriangleFiles, FixturesLoadDumpTheirVerticesAndSaveBackIdentically)
{
    // Vertices and identifiers are listed per child, in the figure's order. The first triangle
    // uses 1 to 7 for itself, its vertices and its sides, so the similar one is 8 and its vertices
    // are 9 to 11.
    struct Case {
        const char* fixture;
        std::vector<std::vector<CPoint>> vertices;
        std::vector<std::vector<int>> ids;
    };
    const Case cases[] = {
        {"triangle.fir.hex", {{{30, 0}, {0, 60}, {90, 60}}}, {{2, 3, 4}}},
        {"similar_triangle.fir.hex",
         {{{30, 0}, {0, 60}, {90, 60}}, {{147, 79}, {129, 115}, {183, 115}}},
         {{2, 3, 4}, {9, 10, 11}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        auto doc = Load(LoadHexFixture(c.fixture));
        ASSERT_NE(doc, nullptr);
        CActiveDocScope active(doc.get());
        const auto* figure = static_cast<const CPgFigure*>(doc->GetObjects().front());
        ASSERT_EQ(figure->GetChildren().size(), c.vertices.size());
        for (std::size_t i = 0; i < c.vertices.size(); ++i) {
            std::vector<CPoint> pts;
            std::vector<int> ids;
            ASSERT_TRUE(figure->GetChildren()[i]->GetVertices(pts, ids));
            EXPECT_EQ(pts, c.vertices[i]);
            EXPECT_EQ(ids, c.ids[i]);
        }
        // An empty description means that the bytes are identical, so loading and saving must lose
        // or reorder nothing.
        EXPECT_EQ(DescribeByteDifference(Save(*doc), c.fixture), "");
    }
}

TEST(TriangleFiles, ToolsWriteWhatTheFixturesHold)
{
    CSlateDoc doc;
    CActiveDocScope active(&doc);
    auto* figure = new CPgFigure(true);
    doc.AddObject(figure);
    auto* t = new CPgTriangle(true, 0, 0);
    t->CreateButtonDown(0, 0, 0);
    t->CreateMouseMove(0, 40, 40);
    t->CreateButtonUp(0, 90, 60);
    figure->AddChild(t);
    EXPECT_EQ(DescribeByteDifference(Save(doc), "triangle.fir.hex"), "");
    // The copy joins the figure just saved, since the second fixture holds the first triangle
    // followed by its similar one.
    figure->AddChild(new CPgSimilarTriangle(true, t, false));
    EXPECT_EQ(DescribeByteDifference(Save(doc), "similar_triangle.fir.hex"), "");
}

TEST(TriangleFiles, DamagedRecordsAreRefused)
{
    const auto good = LoadHexFixture("similar_triangle.fir.hex");
    // The undamaged file must load first; otherwise the refusals below would prove nothing about
    // the damage.
    ASSERT_NE(Load(good), nullptr);
    // Offsets in the similar triangle's record (code 1056, id 8).
    std::uint8_t key[8];
    const std::int32_t code = TC_SIMILAR_TRIANGLE, id = 8;
    std::memcpy(key, &code, 4);
    std::memcpy(key + 4, &id, 4);
    // The record is found by its code followed by its identifier. If the pair does not occur, the
    // search returns the end and the offset equals the file size, which the next check catches.
    const std::size_t at = std::size_t(std::search(good.begin(), good.end(), key, key + 8) - good.begin());
    ASSERT_LT(at, good.size());
    // From here the record holds the congruent flag (4 bytes), the parent's identifier (4) and the
    // scale (8), then three vertices and three sides. A side ends with the identifiers of its two
    // end vertices.
    const std::size_t own = at + 4 + 24 + 76; // after the code, the base record and the plane record
    const std::size_t firstSide = own + 16 + 3 * (24 + 76 + 16);
    const std::size_t side0End1 = firstSide + 24 + 76;

    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    };
    // Identifiers behind the values: 2 and 3 are vertices of the parent, 8 is the similar
    // triangle, 10 and 11 are its V1 and V2, and 12 is its side 0. Side 0 must run from 10 to 11,
    // so even its own vertices in reverse order are refused.
    const Case cases[] = {
        {"congruent flag 2", [&](auto& b) { PutInt32(b, own, 2); }},
        {"parent is a point", [&](auto& b) { PutInt32(b, own + 4, 2); }},
        {"parent is itself", [&](auto& b) { PutInt32(b, own + 4, 8); }},
        {"parent is missing", [&](auto& b) { PutInt32(b, own + 4, 77); }},
        {"infinite scale",
         [&](auto& b) {
             // +infinity, little-endian: 00 00 00 00 00 00 f0 7f
             const std::uint8_t inf[8] = {0, 0, 0, 0, 0, 0, 0xf0, 0x7f};
             std::copy(inf, inf + 8, b.begin() + std::ptrdiff_t(own + 8));
         }},
        {"side on another triangle's vertex", [&](auto& b) { PutInt32(b, side0End1, 3); }},
        {"side ends swapped", [&](auto& b) { PutInt32(b, side0End1, 11); PutInt32(b, side0End1 + 4, 10); }},
        {"vertex with the triangle's identifier", [&](auto& b) { PutInt32(b, own + 16, 8); }},
        {"two sides with one identifier", [&](auto& b) { PutInt32(b, firstSide + (24 + 76 + 8), 12); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages a fresh copy, so that a refusal is due to that one change.
        auto bytes = good;
        c.damage(bytes);
        EXPECT_EQ(Load(bytes), nullptr);
    }
    EXPECT_EQ(Load(LoadHexFixture("similar_triangle_bad_scale.fir.hex")), nullptr);
}

// ---- Commands ------------------------------------------------------------------------------------

struct Desk {
    // The order of the members matters: the document comes before everything that refers to it,
    // and the host before the scope that installs it. Destruction runs the other way, so the
    // scopes end while their objects still exist.
    CSlateDoc doc;
    CActiveDocScope active{&doc};
    CScriptedDialogHost host;
    CDialogHostScope hostScope{host};
    CInteraction ui{doc};
    CSlateCmd cmd{&doc};

    void DrawWith(int command, CPoint from, CPoint to)
    {
        ASSERT_TRUE(cmd.IsEnabled(command));
        ASSERT_TRUE(cmd.OnCommand(command));
        ui.OnButtonDown(0, from.x, from.y);
        ui.OnMouseMove(0, (from.x + to.x) / 2, (from.y + to.y) / 2);
        ui.OnMouseMove(0, to.x, to.y);
        ui.OnButtonUp(0, to.x, to.y);
    }
    // Needs at least one object in the document, and the last one must be a figure, as the cast is
    // not checked.
    CPgFigure* LastFigure() const { return static_cast<CPgFigure*>(doc.GetObjects().back()); }
};

TEST(TriangleCommands, RightTrianglesComeWithTheirRightAngleMark)
{
    for (int command : {ID_DRAW_RIGHT_TRIANGLE, ID_DRAW_ISOSCELES_RIGHT}) {
        SCOPED_TRACE(command);
        Desk d;
        const std::string before = Canon(d.doc);
        d.DrawWith(command, {100, 100}, {220, 180});
        CPgFigure* figure = d.LastFigure();
        ASSERT_EQ(figure->GetChildren().size(), 2u);
        auto* t = dynamic_cast<CPgPolygon*>(figure->GetChildren()[0]);
        auto* mark = dynamic_cast<CPgRightAngleMark*>(figure->GetChildren()[1]);
        ASSERT_NE(t, nullptr);
        ASSERT_NE(mark, nullptr);
        // Sides 1 and 2 are the two that meet at V0, where both of these triangles have their
        // right angle.
        EXPECT_EQ(mark->GetLegLine(), t->GetSide(1));
        EXPECT_EQ(mark->GetBaseLine(), t->GetSide(2));
        // The mark's corner lies 10 units inside the right angle at V0, and only the triangle is selected.
        const CPoint v0 = t->VertexPos(0);
        EXPECT_NEAR(Distance(mark->GetLegEnd(), v0), 10.0, 1.0);
        EXPECT_NEAR(Distance(mark->GetBaseEnd(), v0), 10.0, 1.0);
        EXPECT_EQ(figure->GetSelectedChildren(), std::vector<CSlateBase*>{t});
        // One step: undone and redone with the mark.
        const std::string after = Canon(d.doc);
        ASSERT_TRUE(d.doc.Undo());
        EXPECT_EQ(Canon(d.doc), before);
        ASSERT_TRUE(d.doc.Redo());
        EXPECT_EQ(Canon(d.doc), after);
    }
}

TEST(TriangleCommands, SimilarAndCongruentNeedOneTriangle)
{
    Desk d;
    d.DrawWith(ID_DRAW_TRIANGLE, {100, 100}, {190, 160});
    CPgFigure* figure = d.LastFigure();
    auto* t = static_cast<CPgPolygon*>(figure->GetChildren()[0]);
    // Makes the given child the only selected part, or leaves nothing selected for null. The tool
    // inputs are refreshed after the selection changes, because whether a command is enabled is
    // asked right afterwards.
    const auto pick = [&](CPgObject* child) {
        d.doc.DeselectAll();
        if (child) {
            d.doc.AddToSelection(figure);
            figure->SelectChild(child);
        }
        d.doc.UpdateToolInputs();
        d.doc.m_nState = InteractionState::Selected;
    };
    for (int command : {ID_SIMILAR_TRIANGLE, ID_CONGRUENT_TRIANGLE}) {
        pick(nullptr);
        EXPECT_FALSE(d.cmd.IsEnabled(command));
        pick(t->GetVertex(0)); // a vertex is a point, not a triangle
        EXPECT_FALSE(d.cmd.IsEnabled(command));
        pick(t);
        ASSERT_TRUE(d.cmd.IsEnabled(command)) << command;
        const std::string before = Canon(d.doc);
        ASSERT_TRUE(d.cmd.OnCommand(command));
        auto* copy = dynamic_cast<CPgSimilarTriangle*>(figure->GetChildren().back());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetParentTriangle(), t);
        EXPECT_EQ(copy->IsCongruent(), command == ID_CONGRUENT_TRIANGLE);
        const std::string after = Canon(d.doc);
        ASSERT_TRUE(d.doc.Undo());
        EXPECT_EQ(Canon(d.doc), before);
        ASSERT_TRUE(d.doc.Redo());
        EXPECT_EQ(Canon(d.doc), after);
        // Both pointers are read again after the undo and redo instead of relying on the old
        // objects. The original triangle is still child 0, since copies are appended, and pick
        // captures figure by reference, so the next round selects in the new one.
        t = static_cast<CPgPolygon*>(d.LastFigure()->GetChildren()[0]);
        figure = d.LastFigure();
    }
}

} // namespace
