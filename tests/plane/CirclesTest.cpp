// The circles and the arc: how they are drawn and resized, what they are built from,
// what they keep when their parents give no circle, and their records.
#include "plane/circles/Circles.h"

#include "core/Geometry.h"
#include "document/SlateDoc.h"
#include "interaction/Interaction.h"
#include "interaction/SlateCmd.h"
#include "plane/circles/CircleLines.h"
#include "plane/lines/Lines.h"
#include "plane/base/PgFigure.h"
#include "plane/points/Points.h"
#include "plane/polygons/Shapes.h"
#include "plane/polygons/Triangles.h"
#include "platform/DialogHost.h"
#include "resources/CommandIds.h"

#include "TestCanon.h"
#include "TestData.h"
#include "TestDrawing.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Add leaves new objects unselected, so that Pick decides what the commands and tools see.
// Geometry tests call the objects directly and then Changed; command tests go through cmd and ui,
// which work on the same document.
class CirclesTest : public ::testing::Test {
protected:
    CirclesTest()
    {
        // The default line attribute is a global, so it is set again here; otherwise a change left
        // by an earlier test could carry into this one.
        g_defaultLineAttr = STARTUP_LINE_ATTR;
        doc.AddObject(fig);
    }

    template <class T>
    T* Add(T* obj)
    {
        fig->AddChild(obj);
        fig->DeselectAllChildren();
        return obj;
    }
    CPgFreePoint* Point(int x, int y) { return Add(new CPgFreePoint(true, x, y)); }
    // A free circle drawn from (x1, y1) to (x2, y2).
    CPgFreeCircle* Circle(int x1, int y1, int x2, int y2)
    {
        auto* c = new CPgFreeCircle(true, x1, y1);
        c->SetOwner(fig);
        c->CreateButtonDown(0, x1, y1);
        c->CreateMouseMove(0, (x1 + x2) / 2, (y1 + y2) / 2);
        c->CreateButtonUp(0, x2, y2);
        return Add(c);
    }
    // The figure recomputes what depends on obj, as after a drag.
    void Changed(CPgObject* obj)
    {
        fig->ClearDependents();
        fig->CollectDependents(obj);
        fig->RecomputeDependents(false);
        fig->ClearDependents();
    }
    // A handle drag from `from` to `to`, through the middle, as the figure runs it.
    static void DragHandle(CSlateBase* obj, CPoint from, CPoint to)
    {
        // Besides checking the place, HitTest stores the hit code that tells the drag which handle
        // was caught. ASSERT_EQ leaves just this helper when it fails, not the test that called
        // it.
        ASSERT_EQ(obj->HitTest(from.x, from.y), HIT_HANDLE);
        obj->BeginHandleDrag(from.x, from.y);
        obj->HandleDrag((from.x + to.x) / 2, (from.y + to.y) / 2);
        obj->HandleDrag(to.x, to.y);
        obj->EndHandleDrag(to.x, to.y);
    }
    void Pick(const std::vector<CPgObject*>& children)
    {
        doc.DeselectAll();
        // Clearing is a pass of its own: done in the loop below, it would drop children of the
        // same figure picked a moment before. The order of the list becomes the order of
        // selection, which decides the ends of an arc. UpdateToolInputs has to wait until the
        // selection is complete.
        for (CPgObject* child : children)
            child->GetFigure()->DeselectAllChildren();
        for (CPgObject* child : children) {
            doc.AddToSelection(child->GetFigure());
            child->GetFigure()->SelectChild(child);
        }
        doc.UpdateToolInputs();
        doc.m_nState = InteractionState::Selected;
    }

    CSlateDoc doc;
    CActiveDocScope active{&doc};
    CScriptedDialogHost host;
    CDialogHostScope hostScope{host};
    CInteraction ui{doc};
    CSlateCmd cmd{&doc};
    CPgFigure* fig = new CPgFigure(true);
};

TEST_F(CirclesTest, AFreeCircleIsInscribedInTheSquareAtTheTopLeftOfTheDrag)
{
    struct Case {
        CPoint press, release;
        CRect rect;
        CPoint centre;
        int radius;
    };
    // The side is the smaller of |dx| and |dy|, laid against the top-left corner of the dragged
    // area. (100, 100) to (160, 130) gives min(60, 30) = 30, so the box ends at (130, 130), the
    // centre is (115, 115) and the radius 15. Centre and radius are whole numbers and the box
    // follows from them, which turns a side of 61 into 60.
    const Case cases[] = {
        // Bottom-right to top-left: anchored at the final corner, side min(|dx|, |dy|).
        {{500, 500}, {400, 450}, {400, 450, 450, 500}, {425, 475}, 25},
        {{0, 0}, {61, 90}, {0, 0, 60, 60}, {30, 30}, 30}, // an odd side: the box is centre +- radius
        {{100, 100}, {160, 130}, {100, 100, 130, 130}, {115, 115}, 15},
        {{0, 0}, {-41, 60}, {-40, 0, 0, 40}, {-20, 20}, 20}, // centre -20.5 halved toward 0
        {{10, 10}, {10, 10}, {9, 9, 11, 11}, {10, 10}, 0}, // a box of no size shows one unit round
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.release.x);
        CPgFreeCircle* c = Circle(k.press.x, k.press.y, k.release.x, k.release.y);
        EXPECT_EQ(c->GetBoundRect(), k.rect);
        EXPECT_EQ(c->GetCentre(), k.centre);
        EXPECT_EQ(c->GetRadius(), k.radius);
        EXPECT_EQ(c->GetLevel(), 0);
        EXPECT_EQ(c->GetPivot(), k.centre);
    }
}

TEST_F(CirclesTest, ACornerDragOfAFreeCircleKeepsTheOppositeCornerAndTheSquare)
{
    struct Case {
        CPoint from, to;
        CRect rect;
    };
    // A handle is caught 4 units inside its corner. Bottom-right by (20, 10) gives a box of 110 by
    // 110 from the smaller growth; top-right by (-10, -20) would be 90 wide and 120 high, so 90 is
    // taken and the bottom-left corner stays. DragHandle moves in two steps, and the result must
    // count from the start square: adding the steps up would give a growth of 5 + 10 instead of
    // 10.
    const Case cases[] = {
        {{104, 104}, {74, 94}, {90, 90, 200, 200}},     // top-left: the smaller growth wins
        {{196, 196}, {216, 206}, {100, 100, 210, 210}}, // bottom-right
        {{196, 104}, {186, 84}, {100, 110, 190, 200}},  // top-right: the narrower side wins
        {{104, 196}, {84, 236}, {80, 100, 200, 220}},   // bottom-left
        {{104, 104}, {304, 304}, {100, 100, 200, 200}}, // inverted: the start square stays
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.to.x);
        CPgFreeCircle* c = Circle(100, 100, 200, 200);
        DragHandle(c, k.from, k.to);
        EXPECT_EQ(c->GetBoundRect(), k.rect);
        EXPECT_EQ(c->GetRadius(), (k.rect.right - k.rect.left) / 2);
        EXPECT_EQ(c->GetCentre(), CPoint((k.rect.left + k.rect.right) / 2, (k.rect.top + k.rect.bottom) / 2));
    }
}

TEST_F(CirclesTest, HitCodesOfAFreeCircle)
{
    CPgFreeCircle* c = Circle(100, 100, 200, 200);
    // Pressing the centre and pressing the line both return HIT_EDGE; the stored hit code tells
    // them apart.
    EXPECT_EQ(c->HitTest(150, 150), HIT_EDGE); // the centre moves the whole circle
    EXPECT_EQ(c->GetHitCode(), CIRCLE_HIT_CENTRE);
    EXPECT_EQ(c->HitTest(200, 150), HIT_EDGE); // the circumference
    EXPECT_EQ(c->GetHitCode(), HIT_EDGE);
    EXPECT_EQ(c->HitTest(104, 196), HIT_HANDLE);
    EXPECT_EQ(c->GetHitCode(), HANDLE_FIRST + 5);
    EXPECT_EQ(c->HitTest(130, 150), HIT_NONE); // inside, off the line
    EXPECT_EQ(c->HitTest(400, 400), HIT_NONE);
}

TEST_F(CirclesTest, AFreeCircleStretchesAndMovesWithItsCentre)
{
    CPgFreeCircle* c = Circle(100, 100, 200, 200);
    c->BeginStretch();
    // The frame (0, 0, 400, 400) is mapped onto (0, 0, 200, 200), so the box from 100 to 200
    // becomes 50 to 100: centre 75, radius 25.
    c->Stretch(0, 0, 400, 400, 0, 0, 200, 200); // half size
    c->EndStretch();
    EXPECT_EQ(c->GetCentre(), CPoint(75, 75));
    EXPECT_EQ(c->GetRadius(), 25);
    c->BeginMove(0, 0, 0);
    c->MoveDrag(0, 10, -5);
    c->EndMove(0, 10, -5);
    EXPECT_EQ(c->GetCentre(), CPoint(85, 70));
    EXPECT_EQ(c->GetBoundRect(), CRect(60, 45, 110, 95));
}

TEST_F(CirclesTest, TurningACircleChangesOnlyItsAngleAndThePointsOnItTurnAlong)
{
    CPgFreeCircle* c = Circle(100, 100, 300, 300);
    auto* on = Add(new CPgPointOnCircle(true, c, 400, 200)); // on the right: angle 0
    EXPECT_EQ(on->GetPos(), CPoint(300, 200));
    c->RotateTo(9000);
    // The turn leaves centre and box alone, so the point on the circle gets its new place from
    // this recompute, which puts it at its angle relative to the circle's.
    Changed(c);
    EXPECT_EQ(c->GetCentre(), CPoint(200, 200));
    EXPECT_EQ(c->GetBoundRect(), CRect(100, 100, 300, 300));
    EXPECT_EQ(on->GetPos(), CPoint(200, 100)); // a quarter turn counter-clockwise
}

TEST_F(CirclesTest, ACentredCircleFollowsItsPointAndItsCornerDragGivesSevenTenthsOfTheDistance)
{
    CPgFreePoint* p = Point(100, 100);
    auto* c = new CPgCentredCircle(true, p, 100, 100);
    c->SetOwner(fig);
    c->CreateButtonDown(0, 130, 140);
    c->CreateMouseMove(0, 160, 180);
    c->CreateButtonUp(0, 160, 180);
    Add(c);
    // The release decides: (160, 180) is 60 and 80 from the centre, hence 100. The press, at
    // distance 50, leaves no trace.
    EXPECT_EQ(c->GetRadius(), 100);
    EXPECT_EQ(c->GetCentre(), CPoint(100, 100));
    EXPECT_EQ(c->GetLevel(), 1);

    struct Case {
        CPoint to;
        int radius;
    };
    // rounded(0.707 * rounded distance): 70.7, 212.1, 35.35.
    for (const Case& k : {Case{{200, 100}, 71}, Case{{280, 340}, 212}, Case{{100, 150}, 35}}) {
        SCOPED_TRACE(k.radius);
        // Read again in each round because the last drag changed the box. A corner of the box lies
        // R * sqrt(2) from the centre, so the radius is 0.707 of the mouse's distance: (280, 340)
        // is 300 away and gives 212. The distance counts from the centre, not from the press.
        const CRect rc = c->GetBoundRect();
        DragHandle(c, CPoint(rc.right - 4, rc.bottom - 4), k.to);
        EXPECT_EQ(c->GetRadius(), k.radius);
        EXPECT_EQ(c->GetCentre(), CPoint(100, 100));
    }
    p->SetPos(300, 50);
    Changed(p);
    EXPECT_EQ(c->GetBoundRect(), CRect(265, 15, 335, 85));
    EXPECT_TRUE(c->DependsOn(p->GetId()));
}

TEST_F(CirclesTest, TheCircumcircleOfARightTriangleIsCentredOnTheHypotenuse)
{
    CPgFreePoint* a = Point(0, 0);
    CPgFreePoint* b = Point(60, 0);
    CPgFreePoint* c = Point(0, 80);
    auto* circum = Add(new CPgTriangleCircle(true, a, b, c, 0, 0, 0));
    // rho 50 carries +0.5, each bound another +0.5: the box (-20, -10, 81, 91) is one
    // unit wider than exact; centre and radius come from it halved.
    EXPECT_EQ(circum->GetBoundRect(), CRect(-20, -10, 80, 90));
    EXPECT_EQ(circum->GetCentre(), CPoint(30, 40));
    EXPECT_EQ(circum->GetRadius(), 50);
    // Kind 1 is the inscribed circle: for legs 60 and 80 and hypotenuse 100 its radius is (60 + 80
    // - 100) / 2 = 20. Kind 0 above has its centre in the middle of the hypotenuse and radius 50.
    auto* in = Add(new CPgTriangleCircle(true, a, b, c, 1, 0, 0));
    EXPECT_EQ(in->GetCentre(), CPoint(20, 20));
    EXPECT_EQ(in->GetRadius(), 20);
    EXPECT_EQ(in->GetBoundRect(), CRect(0, 0, 40, 40));
    EXPECT_EQ(circum->GetLevel(), 2);
    EXPECT_EQ(circum->HitTest(30, 40), HIT_INSIDE); // followers select, never drag
}

TEST_F(CirclesTest, TriangleCirclesFollowATriangle)
{
    auto* t = new CPgTriangle(true, 0, 0);
    t->SetOwner(fig);
    t->CreateButtonDown(0, 0, 0);
    t->CreateButtonUp(0, 90, 60); // V0 (30, 0), V1 (0, 60), V2 (90, 60)
    Add(t);
    auto* circum = Add(new CPgTriangleCircle(true, t, 0, 0, 0));
    const CRect before = circum->GetBoundRect();
    // Worked out apart from the object: the centre for this triangle is (45, 45) and the radius
    // sqrt(15 * 15 + 45 * 45) = 47.4. Just left and top are compared, since the object's right and
    // bottom come from halved values and can be one unit less.
    const auto box = CircumcircleRect(CPoint(30, 0), CPoint(0, 60), CPoint(90, 60));
    ASSERT_TRUE(box);
    EXPECT_EQ(before.left, box->left);
    EXPECT_EQ(before.top, box->top);
    EXPECT_TRUE(circum->DependsOn(t->GetId()));
    // The circle was given the triangle alone, yet it must also count as resting on the vertices,
    // as one of them is moved by itself below.
    EXPECT_TRUE(circum->DependsOn(t->GetVertex(1)->GetId()));
    t->GetVertex(1)->SetPos(0, 90);
    Changed(t->GetVertex(1));
    EXPECT_NE(circum->GetBoundRect(), before);
}

// Points on a line give no circle: a circle of no size amid the points, whatever
// circle there was before, and the circle comes back when the points leave the line.
TEST_F(CirclesTest, PointsOnALineGiveACircleOfNoSizeAmidThem)
{
    CPgFreePoint* a = Point(0, 0);
    CPgFreePoint* b = Point(100, 0);
    CPgFreePoint* c = Point(50, 80);
    auto* circum = Add(new CPgTriangleCircle(true, a, b, c, 0, 0, 0));
    auto* in = Add(new CPgTriangleCircle(true, a, b, c, 1, 0, 0));
    auto* arc = Add(new CPgArc(true, a, b, c, 2, 0, 0));
    const CRect circumRect = circum->GetBoundRect(), inRect = in->GetBoundRect();
    c->SetPos(50, 0);
    Changed(c);
    EXPECT_EQ(circum->GetCentre(), CPoint(50, 0));
    EXPECT_EQ(circum->GetRadius(), 0);
    EXPECT_EQ(in->GetCentre(), CPoint(50, 0));
    EXPECT_EQ(in->GetRadius(), 0);
    EXPECT_EQ(arc->GetGeometry(), std::nullopt);
    EXPECT_EQ(arc->HitTest(50, 0), HIT_NONE);
    EXPECT_EQ(arc->GetBoundRect(), CRect(0, -1, 100, 1)); // the box of its points, no height
    c->SetPos(50, 0); // two coincident points too
    b->SetPos(50, 0);
    Changed(b);
    EXPECT_EQ(circum->GetCentre(), CPoint(25, 0));
    EXPECT_EQ(circum->GetRadius(), 0);
    b->SetPos(100, 0);
    c->SetPos(50, 80);
    Changed(b);
    EXPECT_EQ(circum->GetBoundRect(), circumRect);
    EXPECT_EQ(in->GetBoundRect(), inRect);
}

// A point dragged onto the line through the other two, by way of another triangle:
// the drag's undo and redo, in one jump, give back the circles (and the circle
// touching one of them) as they were.
TEST_F(CirclesTest, CirclesOfPointsDraggedOntoALineUndoAndRedoExactly)
{
    CPgFreePoint* a = Point(0, 0);
    CPgFreePoint* b = Point(100, 0);
    CPgFreePoint* c = Point(50, 80);
    auto* circum = Add(new CPgTriangleCircle(true, a, b, c, 0, 0, 0));
    Add(new CPgTriangleCircle(true, a, b, c, 1, 0, 0));
    // A circle touching the circumcircle: with no circle left it has no size either.
    auto* touching = Add(new CPgObjectCircle(true, circum, true, 0, 0));
    const std::string before = Canon(doc);
    Pick({c});
    ui.OnButtonDown(0, 50, 80);
    ui.OnMouseMove(0, 60, 40);
    ui.OnMouseMove(0, 50, 0);
    ui.OnButtonUp(0, 50, 0);
    ASSERT_EQ(c->GetPos(), CPoint(50, 0));
    EXPECT_EQ(touching->GetRadius(), 0);
    const std::string dragged = Canon(doc);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Canon(doc), before);
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(Canon(doc), dragged);
}

// Two circles of no size in two figures: the inner tangents' rule holds (their boxes
// are apart) but there is no such tangent. The figures merged for the command stay
// merged, as one step that undo takes back: nothing is lost.
TEST_F(CirclesTest, TangentsThatCannotBeMadeAcrossFiguresLeaveAMergeToUndo)
{
    CPgFreeCircle* a = Circle(100, 100, 100, 100); // clicked, not dragged
    auto* other = new CPgFigure(true);
    doc.AddObject(other);
    auto* b = new CPgFreeCircle(true, 300, 100);
    b->SetOwner(other);
    b->CreateButtonDown(0, 300, 100);
    b->CreateButtonUp(0, 300, 100);
    other->AddChild(b);
    other->DeselectAllChildren();
    ASSERT_EQ(a->GetRadius(), 0);
    ASSERT_EQ(b->GetRadius(), 0);
    const std::string before = Canon(doc);
    Pick({a, b});
    ASSERT_TRUE(cmd.IsEnabled(ID_INNER_TANGENT));
    ASSERT_TRUE(cmd.OnCommand(ID_INNER_TANGENT));
    EXPECT_EQ(doc.GetObjects().size(), 1u); // merged, no tangent made
    EXPECT_FALSE(doc.m_journal.IsOpen());
    ASSERT_EQ(doc.m_journal.UndoIndex(), 0);
    const std::string merged = Canon(doc);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Canon(doc), before);
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(Canon(doc), merged);
}

TEST_F(CirclesTest, TheCommandsMakeNothingFromPointsOnALine)
{
    CPgFreePoint* a = Point(0, 0);
    CPgFreePoint* b = Point(50, 50);
    CPgFreePoint* c = Point(100, 100);
    for (int id : {ID_TRIANGLE_CIRCUMCIRCLE, ID_TRIANGLE_INCIRCLE}) {
        SCOPED_TRACE(id);
        Pick({a, b, c});
        doc.SetModifiedFlag(false);
        const std::string before = Canon(doc);
        const int undoIndex = doc.m_journal.UndoIndex();
        const int nextId = doc.m_nNextId;
        // The command is enabled although no circle exists: the selection fits, and that the
        // points lie on a line shows when the command runs.
        ASSERT_TRUE(cmd.IsEnabled(id));
        cmd.OnCommand(id);
        EXPECT_EQ(Canon(doc), before);
        EXPECT_EQ(doc.m_journal.UndoIndex(), undoIndex);
        EXPECT_FALSE(doc.m_journal.IsOpen());
        // Neither the undo journal nor the identifier counter may show a trace; a used-up
        // identifier would make later objects number differently.
        EXPECT_EQ(doc.m_nNextId, nextId);
        EXPECT_EQ(doc.m_nTool, -1);
        EXPECT_FALSE(doc.IsModified());
    }
    // Clicked for an arc: the tool is given up, nothing made.
    Pick({a, b, c});
    ASSERT_TRUE(cmd.OnCommand(ID_ARC_THREE_POINTS));
    const std::string before = Canon(doc);
    ui.OnButtonDown(0, 50, 50);
    ui.OnButtonUp(0, 50, 50);
    EXPECT_EQ(Canon(doc), before);
    EXPECT_EQ(doc.m_nTool, -1);
}

TEST_F(CirclesTest, ATouchingCircleKeepsTouchingItsParent)
{
    CPgFreeCircle* parent = Circle(110, 110, 290, 290); // centre (200, 200), radius 90
    // At the start the outer circle has a third of the parent's radius, at R + r = 90 + 30 = 120
    // from its centre; the inner one has two thirds, at R - r = 90 - 60 = 30. Both lie to the
    // right.
    auto* out = Add(new CPgObjectCircle(true, parent, true, 0, 0));
    auto* in = Add(new CPgObjectCircle(true, parent, false, 0, 0));
    EXPECT_EQ(out->GetCentre(), CPoint(320, 200)); // 1.333 R away, radius 0.333 R
    EXPECT_EQ(out->GetRadius(), 30);
    EXPECT_EQ(out->GetDistance(), 120);
    EXPECT_EQ(in->GetCentre(), CPoint(230, 200));
    EXPECT_EQ(in->GetRadius(), 60);
    EXPECT_EQ(in->GetDistance(), 30);

    // Moved: it goes along.
    parent->BeginMove(0, 0, 0);
    parent->MoveDrag(0, 50, 0);
    parent->EndMove(0, 50, 0);
    Changed(parent);
    EXPECT_EQ(out->GetCentre(), CPoint(370, 200));
    EXPECT_EQ(in->GetCentre(), CPoint(280, 200));

    // Resized to half: so is it, still touching, same direction.
    parent->SetBoundRect(205, 155, 295, 245); // centre (250, 200), radius 45
    Changed(parent);
    // The proportion is kept: 30 * 45 / 90 = 15, at 45 + 15 = 60 from the parent's centre (250,
    // 200), hence x = 310. The inner circle gets 30 at distance 15.
    EXPECT_EQ(out->GetRadius(), 15);
    EXPECT_EQ(out->GetCentre(), CPoint(310, 200));
    EXPECT_EQ(in->GetRadius(), 30);
    EXPECT_EQ(in->GetCentre(), CPoint(265, 200));

    // Its centre dragged walks it round the parent.
    DragHandle(out, out->GetCentre(), CPoint(250, 0));
    // The mouse gives the direction, straight up; the distance stays at 60. The recompute
    // afterwards must not turn the circle back, so the new angle has to be remembered.
    EXPECT_EQ(out->GetCentre(), CPoint(250, 140));
    EXPECT_EQ(out->GetRadius(), 15);
    Changed(parent);
    EXPECT_EQ(out->GetCentre(), CPoint(250, 140));
}

// The centre dragged as a point along its circle: the touching circle takes the
// direction the point keeps, not one measured to the point's rounded position, so
// the point placed again from its own record (a redo, a paste) stays where it is.
TEST_F(CirclesTest, ATouchingCircleTakesTheDirectionOfItsDraggedCentre)
{
    CPgFreeCircle* parent = Circle(110, 110, 290, 290); // centre (200, 200), radius 90
    auto* out = Add(new CPgObjectCircle(true, parent, true, 0, 0));
    auto* centre = static_cast<CPgPointOnCircle*>(out->GetCenterPoint());
    ASSERT_NE(centre, nullptr);
    for (const CPoint to : {CPoint(301, 131), CPoint(262, 97), CPoint(117, 305), CPoint(77, 190), CPoint(333, 271)}) {
        SCOPED_TRACE(testing::Message() << "to (" << to.x << ", " << to.y << ")");
        const CPoint from = centre->GetPos();
        centre->BeginHandleDrag(from.x, from.y);
        centre->HandleDrag(to.x, to.y);
        centre->EndHandleDrag(to.x, to.y);
        Changed(centre);
        const CPoint at = centre->GetPos();
        EXPECT_EQ(out->GetCentre(), at);
        centre->Recompute();
        EXPECT_EQ(centre->GetPos(), at);
        Changed(parent);
        EXPECT_EQ(centre->GetPos(), at);
    }
}

// A touching circle turned by its rotation handle: the turn's undo and redo leave its
// centre on the direction it had, not one measured again to its rounded position.
TEST_F(CirclesTest, TurningATouchingCircleAndUndoingItKeepsItsCentresDirection)
{
    CPgFreeCircle* parent = Circle(110, 110, 290, 290); // centre (200, 200), radius 90
    auto* out = Add(new CPgObjectCircle(true, parent, true, 0, 0));
    auto* centre = static_cast<CPgPointOnCircle*>(out->GetCenterPoint());
    centre->BeginHandleDrag(320, 200);
    centre->HandleDrag(301, 131);
    centre->EndHandleDrag(301, 131);
    Changed(centre);
    const double angle = centre->GetCircleAngle();
    ASSERT_NE(DirectionRadians(CPoint(200, 200), centre->GetPos()), angle); // a rounded position
    const std::string before = Canon(doc);

    ASSERT_TRUE(cmd.OnCommand(ID_ROTATE));
    Pick({out});
    const auto grip = PolarPoint(out->GetPivot(), 87, -out->GetAngle());
    ASSERT_TRUE(grip);
    ASSERT_EQ(out->HitTest(grip->x, grip->y), HIT_ROTATE);
    ui.OnButtonDown(0, grip->x, grip->y);
    ui.OnMouseMove(0, grip->x + 10, grip->y - 30);
    ui.OnMouseMove(0, grip->x + 20, grip->y - 60);
    ui.OnButtonUp(0, grip->x + 20, grip->y - 60);
    ASSERT_NE(out->GetAngle(), 0);
    const std::string turned = Canon(doc);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(centre->GetCircleAngle(), angle);
    EXPECT_EQ(Canon(doc), before);
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(centre->GetCircleAngle(), angle);
    EXPECT_EQ(Canon(doc), turned);
}

// The point of two tangents dragged into their circle, passing outside on the way:
// without a tangent each ends on the point, so the drag's undo and redo, replayed in
// one jump, give back the tangents as they were before and after it.
TEST_F(CirclesTest, TangentsOfAPointDraggedIntoTheCircleUndoAndRedoExactly)
{
    CPgFreeCircle* circle = Circle(100, 100, 300, 300); // centre (200, 200), radius 100
    CPgFreePoint* p = Point(400, 200);
    auto* t0 = Add(new CPgPointTangent(true, p, circle, 0));
    Add(new CPgPointTangent(true, p, circle, 1));
    const std::string before = Canon(doc);
    Pick({p});
    ui.OnButtonDown(0, 400, 200);
    ui.OnMouseMove(0, 350, 230);
    ui.OnMouseMove(0, 310, 240);
    ui.OnMouseMove(0, 220, 210);
    ui.OnButtonUp(0, 220, 210);
    ASSERT_EQ(p->GetPos(), CPoint(220, 210));
    EXPECT_EQ(t0->GetEnd2()->GetPos(), CPoint(220, 210));
    const std::string dragged = Canon(doc);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Canon(doc), before);
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(Canon(doc), dragged);
}

// A circle turned on its rotation page carries the point on it along; undone and
// redone, again and again, the point comes back to the same place each time.
TEST_F(CirclesTest, APointOnATurnedCircleComesBackExactlyThroughUndoAndRedo)
{
    CPgFreeCircle* circle = Circle(100, 100, 300, 300); // centre (200, 200), radius 100
    auto* p = Add(new CPgPointOnCircle(true, circle, 290, 150));
    const std::string before = Canon(doc);
    const double angle = p->GetCircleAngle();
    Pick({circle});
    host.QueueSheetAnswer({{}, IDOK, 0, {{1, 1097, "255"}}});
    ui.OnKeyDown(VK_ESCAPE, 1, 0);
    host.Clear();
    ASSERT_EQ(circle->GetAngle(), 25500);
    const std::string turned = Canon(doc);
    ASSERT_NE(turned, before);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(doc.Undo());
        EXPECT_EQ(p->GetCircleAngle(), angle);
        EXPECT_EQ(Canon(doc), before);
        ASSERT_TRUE(doc.Redo());
        EXPECT_EQ(Canon(doc), turned);
    }

    // Dragged along the turned circle, then the drag and the turn undone: the drag's
    // record restores the direction the point kept, the turn's undo turns it back.
    const CPoint at = p->GetPos();
    Pick({p});
    ui.OnButtonDown(0, at.x, at.y);
    ui.OnMouseMove(0, 200, 320);
    ui.OnMouseMove(0, 120, 300);
    ui.OnButtonUp(0, 120, 300);
    ASSERT_NE(p->GetPos(), at);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Canon(doc), turned);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(p->GetCircleAngle(), angle);
    EXPECT_EQ(Canon(doc), before);
}

TEST_F(CirclesTest, ATouchingCircleOfACircleWithoutRadiusScalesByOne)
{
    CPgFreeCircle* parent = Circle(200, 200, 200, 200); // clicked, not dragged
    ASSERT_EQ(parent->GetRadius(), 0);
    auto* out = Add(new CPgObjectCircle(true, parent, true, 0, 0));
    // With a parent radius of 0 there is nothing to divide by, so the ratio is 1. Once the parent
    // has radius 40 the circle has 40 as well, at 40 + 40 = 80 to the right.
    EXPECT_EQ(out->GetRatio(), 1.0);
    EXPECT_EQ(out->GetRadius(), 0);
    parent->SetBoundRect(160, 160, 240, 240); // radius 40
    Changed(parent);
    EXPECT_EQ(out->GetRadius(), 40);
    EXPECT_EQ(out->GetDistance(), 80);
    EXPECT_EQ(out->GetCentre(), CPoint(280, 200));
}

TEST_F(CirclesTest, AnInsideCircleCannotGrowBeyondItsParent)
{
    CPgFreeCircle* parent = Circle(110, 110, 290, 290);
    auto* in = Add(new CPgObjectCircle(true, parent, false, 0, 0)); // (200..260) around (230, 200)
    const CRect rc = in->GetBoundRect();
    // Inside, the corners nearest the parent's centre resize.
    EXPECT_EQ(in->HitTest(rc.left + 4, rc.top + 4), HIT_HANDLE);
    EXPECT_EQ(in->HitTest(rc.right - 4, rc.top + 4), HIT_INSIDE);
    // The mouse goes far outside the parent. The radius stays at 60 and isn't raised to the
    // parent's 90.
    DragHandle(in, CPoint(rc.left + 4, rc.top + 4), CPoint(rc.left - 400, rc.top - 400));
    EXPECT_EQ(in->GetRadius(), 60);
}

TEST_F(CirclesTest, APolygonCircleIsCircumscribedOrInscribed)
{
    auto* hex = new CPgRegularPolygon(true, 6, 0, 0, 0);
    hex->SetOwner(fig);
    hex->CreateButtonDown(0, 0, 0);
    hex->CreateButtonUp(0, 200, 200);
    Add(hex);
    auto* outer = Add(new CPgPolygonCircle(true, hex, 0, 0, 0));
    auto* inner = Add(new CPgPolygonCircle(true, hex, 1, 0, 0));
    EXPECT_EQ(outer->GetCentre(), hex->GetCentre());
    EXPECT_EQ(outer->GetRadius(), hex->GetRadius());
    std::vector<CPoint> v;
    std::vector<int> ids;
    ASSERT_TRUE(hex->GetVertices(v, ids));
    const auto foot = FootOfPerpendicular(hex->GetCentre(), v[0], v[1]);
    ASSERT_TRUE(foot);
    // The inscribed circle touches the sides, so its radius is the distance from the centre to the
    // foot of the perpendicular on one of them; in a hexagon that is R * sqrt(3) / 2. The second
    // check allows one unit because vertices and radii are whole numbers.
    EXPECT_EQ(inner->GetRadius(), *RoundedDistance(hex->GetCentre(), *foot));
    EXPECT_NEAR(inner->GetRadius(), hex->GetRadius() * std::sqrt(3.0) / 2, 1.0);
    EXPECT_TRUE(inner->DependsOn(hex->GetId()));
}

TEST_F(CirclesTest, AnArcPassesItsThroughPointAndAnotherThroughPointGivesTheOtherArc)
{
    // The circle of radius 100 about the origin; ends at 0 and 90 degrees.
    const CPoint a(100, 0), b(0, -100);
    // The arguments are the through point and the two ends; angles are in degrees,
    // counter-clockwise on screen from the right. (60, -80) lies at 53 degrees, between the ends
    // at 0 and 90, so the arc is the short one.
    const auto upper = CPgArc::ComputeGeometry(CPoint(60, -80), a, b);
    ASSERT_TRUE(upper);
    EXPECT_EQ(upper->centre, CPoint(0, 0));
    EXPECT_EQ(upper->radius, 100);
    EXPECT_EQ(upper->start, 0);
    EXPECT_EQ(upper->stop, 90);
    const auto other = CPgArc::ComputeGeometry(CPoint(-60, 80), a, b);
    ASSERT_TRUE(other);
    // (-60, 80) lies at 233 degrees, so the arc runs the long way round from 90. The end at 0 is
    // given as 360 to keep stop above start.
    EXPECT_EQ(other->start, 90);
    EXPECT_EQ(other->stop, 360);
    // Ends half a turn apart: the through point picks the half.
    const auto top = CPgArc::ComputeGeometry(CPoint(0, -100), CPoint(100, 0), CPoint(-100, 0));
    const auto bottom = CPgArc::ComputeGeometry(CPoint(0, 100), CPoint(100, 0), CPoint(-100, 0));
    ASSERT_TRUE(top && bottom);
    EXPECT_EQ(top->start, 0);
    EXPECT_EQ(top->stop, 180);
    EXPECT_EQ(bottom->start, 180);
    EXPECT_EQ(bottom->stop, 360);
}

TEST_F(CirclesTest, AnArcIsHitOnlyNearTheDrawnArc)
{
    CPgFreePoint* p0 = Point(100, 0);
    CPgFreePoint* p1 = Point(60, -80);
    CPgFreePoint* p2 = Point(0, -100);
    auto* arc = Add(new CPgArc(true, p0, p1, p2, 1, 0, 0));
    EXPECT_EQ(arc->GetThrough(), p1);
    EXPECT_EQ(arc->GetEndA(), p0);
    EXPECT_EQ(arc->GetEndB(), p2);
    EXPECT_EQ(arc->GetBoundRect(), CRect(0, -100, 100, 0));
    EXPECT_EQ(arc->HitTest(71, -71), HIT_INSIDE);
    EXPECT_EQ(arc->GetHitCode(), HIT_INSIDE);
    EXPECT_EQ(arc->HitTest(40, -40), HIT_NONE); // inside the circle
    // On the full circle, inside the repaint area, but past end A.
    EXPECT_EQ(arc->HitTest(99, 14), HIT_NONE);
    EXPECT_EQ(arc->HitTest(-14, -99), HIT_NONE);
    EXPECT_TRUE(arc->DependsOn(p0->GetId()));
    EXPECT_TRUE(arc->DependsOn(p2->GetId()));
}

TEST_F(CirclesTest, TheArcCommandTakesTheLastSelectedPointClickedAsThroughPoint)
{
    CPgFreePoint* p0 = Point(100, 0);
    CPgFreePoint* p1 = Point(0, -100);
    CPgFreePoint* p2 = Point(60, -80);
    Pick({p0, p1, p2});
    ASSERT_TRUE(cmd.OnCommand(ID_ARC_THREE_POINTS));
    ui.OnButtonDown(0, 60, -80);
    ui.OnButtonUp(0, 60, -80);
    ASSERT_EQ(fig->GetChildCount(), 4);
    auto* arc = dynamic_cast<CPgArc*>(fig->GetChildren().back());
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->GetThrough(), p2);
    EXPECT_EQ(arc->GetEndA(), p1); // clicked third: ends (point 1, point 0)
    EXPECT_EQ(arc->GetEndB(), p0);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(fig->GetChildCount(), 3);
}

TEST_F(CirclesTest, ACircleAboutAPointIsMadeInTheFigureHoldingThePoint)
{
    // The frame of another figure is selected first.
    auto* other = new CPgFigure(true);
    // Gives the other figure a child of its own. Its count must still be 1 at the end, which shows
    // that the circle went to the figure holding p although the other was selected first.
    auto* q = new CPgFreePoint(true, 900, 900);
    other->AddChild(q);
    other->DeselectAllChildren();
    doc.AddObject(other);
    CPgFreePoint* p = Point(100, 100);
    doc.DeselectAll();
    fig->DeselectAllChildren();
    doc.AddToSelection(other);
    doc.AddToSelection(fig);
    fig->SelectChild(p);
    doc.UpdateToolInputs();
    doc.m_nState = InteractionState::Selected;
    ASSERT_TRUE(cmd.OnCommand(ID_CENTRED_CIRCLE));
    const std::string before = Canon(doc);
    ui.OnButtonDown(0, 150, 100);
    ui.OnMouseMove(0, 170, 100);
    ui.OnButtonUp(0, 180, 100);
    ASSERT_EQ(fig->GetChildCount(), 2);
    EXPECT_EQ(other->GetChildCount(), 1);
    auto* c = dynamic_cast<CPgCentredCircle*>(fig->GetChildren().back());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetRadius(), 80);
    EXPECT_EQ(c->GetPoint(), p);
    EXPECT_EQ(doc.m_nTool, -1);
    // Text forms of the drawing are compared, so undo has to bring back the state before the drag
    // in full and redo the state after it.
    const std::string after = Canon(doc);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Canon(doc), before);
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(Canon(doc), after);
    auto loaded = Load(Save(doc));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Canon(*loaded), Canon(doc));
}

TEST_F(CirclesTest, RecordsNamingAParentOfTheWrongFamilyAreRefused)
{
    CPgFreePoint* p = Point(100, 100);
    auto* line = Add(new CPgFreeLine(true, 0, 0));
    auto* t = new CPgTriangle(true, 0, 0);
    t->SetOwner(fig);
    t->CreateButtonDown(0, 0, 0);
    t->CreateButtonUp(0, 90, 60);
    Add(t);
    struct Case {
        const char* what;
        CPgObject* obj;
        std::size_t fromEnd; // where the identifier sits, counted from the end of the file
        int wrongId;
    };
    // The object under test is added last, so its fields end the file and can be found by counting
    // back. The centred circle and the arc end with the identifier to be changed; the triangle's
    // circle is followed by the record of its own centre, as long as that of p, hence pointRecord
    // + 4.
    const std::size_t pointRecord = Record(p).size();
    // The wrong identifiers name objects that exist, so the refusal rests on their family and not
    // on a missing object.
    const Case cases[] = {
        {"centred circle on a line", new CPgCentredCircle(true, p, 0, 0), 4, line->GetId()},
        {"triangle circle on a side", new CPgTriangleCircle(true, t, 0, 0, 0), pointRecord + 4, t->GetSide(0)->GetId()},
        {"arc ending on a line", new CPgArc(true, p, t->GetVertex(0), t->GetVertex(1), 0, 0, 0), 4, line->GetId()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Add(k.obj);
        std::vector<std::uint8_t> bytes = Save(doc);
        ASSERT_NE(Load(bytes), nullptr);
        PutInt32(bytes, bytes.size() - k.fromEnd, k.wrongId);
        EXPECT_EQ(Load(bytes), nullptr);
        // Removed so that the next object is again the last in the file.
        ASSERT_TRUE(fig->RemoveChild(k.obj)); // and deletes it
    }
    // A touching circle whose parent names a point.
    CPgFreeCircle* parent = Circle(300, 300, 400, 400);
    auto* touching = Add(new CPgObjectCircle(true, parent, true, 0, 0));
    std::vector<std::uint8_t> bytes = Save(doc);
    ASSERT_NE(Load(bytes), nullptr);
    // Its parent id sits after the flag, distance, angle, ratio and last centre.
    const std::size_t at = bytes.size() - Record(touching->GetCenterPoint()).size() - 12;
    PutInt32(bytes, at, p->GetId());
    EXPECT_EQ(Load(bytes), nullptr);
}

// Drawings written by hand from the record layouts: each loads, holds the geometry
// the layouts describe, and saves back byte for byte.
TEST(CircleFixtures, LoadWithTheirGeometryAndSaveBackIdentically)
{
    CScriptedDialogHost host;
    CDialogHostScope scope(host);
    struct Circle {
        int id;
        CPoint centre;
        int radius;
        int centreId;
    };
    struct Case {
        const char* name;
        std::vector<Circle> circles;
    };
    // The arc has an empty list here; its geometry is checked after the loop. Which identifier the
    // centre has depends on the kind: the free circle 1 has its own centre 2, numbered after it,
    // while the centred circle 2 uses the older point 1.
    const Case cases[] = {
        {"free_circle.fir.hex", {{1, {150, 150}, 50, 2}}},
        {"centred_circle.fir.hex", {{2, {100, 100}, 60, 1}}},
        {"triangle_circles_points.fir.hex", {{4, {30, 40}, 50, 5}, {6, {20, 20}, 20, 7}}},
        {"triangle_circumcircle.fir.hex", {{8, {45, 45}, 47, 9}}},
        {"touching_circle.fir.hex", {{1, {200, 200}, 90, 2}, {3, {320, 200}, 30, 4}}},
        {"polygon_circle.fir.hex", {{14, {60, 60}, 60, 15}}},
        {"arc.fir.hex", {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const auto bytes = LoadHexFixture(k.name);
        ASSERT_FALSE(bytes.empty());
        auto doc = Load(bytes);
        ASSERT_NE(doc, nullptr);
        CActiveDocScope active(doc.get());
        for (const Circle& e : k.circles) {
            auto* c = dynamic_cast<CPgCircle*>(doc->FindById(e.id));
            ASSERT_NE(c, nullptr) << e.id;
            EXPECT_EQ(c->GetCentre(), e.centre);
            EXPECT_EQ(c->GetRadius(), e.radius);
            EXPECT_EQ(c->GetCentreId(), e.centreId);
        }
        EXPECT_EQ(DescribeByteDifference(Save(*doc), k.name), "");
    }
    // The arc: through point 2, from point 1 to point 3, a quarter turn.
    auto doc = Load(LoadHexFixture("arc.fir.hex"));
    ASSERT_NE(doc, nullptr);
    CActiveDocScope active(doc.get());
    auto* arc = dynamic_cast<CPgArc*>(doc->FindById(4));
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->GetThrough()->GetId(), 2);
    const auto g = arc->GetGeometry();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->start, 0);
    EXPECT_EQ(g->stop, 90);
    // No message may have been shown in the course of the loads and saves; the scripted host
    // collects them.
    EXPECT_TRUE(host.Messages().empty());
}

} // namespace
