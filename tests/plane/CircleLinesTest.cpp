// Tangents, common tangents, diameters, radii and chords on circles: geometry, the
// configurations without a tangent, and the handle drags.
#include "plane/circles/CircleLines.h"
#include "plane/circles/Circles.h"
#include "plane/base/PgFigure.h"
#include "plane/points/Points.h"

#include "core/Geometry.h"
#include "document/SlateDoc.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A circle on a point of the figure with a radius the test sets: what the lines
// ask of any circle.
class TestCircle : public CPgCircle {
public:
    // The parent slot has to be declared before SetParent fills it. The link to the centre is what
    // lets MovePoint on that point reach the circle and the lines resting on it.
    TestCircle(CPgPoint* centre, int radius) : CPgCircle(true, 0, 0), m_pPoint(centre), m_nR(radius)
    {
        DeclareParents({FAMILY_POINT});
        SetParent(0, centre);
    }
    CPgPoint* GetCenterPoint() const override { return m_pPoint; }
    int GetRadius() const override { return m_nR; }
    // Stores the number and recomputes nothing. The tests therefore follow it with MovePoint on a
    // point the lines rest on, if need be with the position that point already has.
    void SetRadiusForTest(int r) { m_nR = r; }

private:
    // The same point as parent 0, kept typed so that GetCenterPoint needs no cast. The circle does
    // not delete it.
    CPgPoint* m_pPoint;
    int m_nR;
};

class CircleLinesTest : public ::testing::Test {
protected:
    CircleLinesTest() { doc.AddObject(fig); }

    CPgFreePoint* Point(int x, int y)
    {
        auto* p = new CPgFreePoint(true, x, y);
        fig->AddChild(p);
        return p;
    }
    // Point puts the centre into the figure first, so among the children the parent stands ahead
    // of the circle that rests on it.
    TestCircle* Circle(int x, int y, int r)
    {
        auto* c = new TestCircle(Point(x, y), r);
        fig->AddChild(c);
        return c;
    }
    template <class T>
    T* Add(T* child)
    {
        fig->AddChild(child);
        return child;
    }
    static CPoint E1(const CPgLine* l) { return l->GetEnd1()->GetPos(); }
    static CPoint E2(const CPgLine* l) { return l->GetEnd2()->GetPos(); }
    // Cross product of a->b and c->d. With y growing downwards, a negative value means c->d turns
    // counter-clockwise on screen from a->b: (200, 0) against (50, -87) gives 200 * -87 = -17400.
    // The first factor is cast so the product is formed in double, not int.
    static double Cross(CPoint a, CPoint b, CPoint c, CPoint d)
    {
        return double(b.x - a.x) * (d.y - c.y) - double(b.y - a.y) * (d.x - c.x);
    }
    // Moves a point and recomputes what rests on it, as a drag does.
    void MovePoint(CPgPoint* p, CPoint to)
    {
        // The position must be set before the dependents are recomputed, since they read it. The
        // list is cleared beforehand so that nothing left from an earlier collection is recomputed
        // too, and cleared again so nothing is left for the next one.
        p->SetPos(to);
        fig->ClearDependents();
        fig->CollectDependents(p);
        fig->RecomputeDependents(false);
        fig->ClearDependents();
    }
    // Plays a whole drag with the hit code set by hand instead of by a HitTest. The first point
    // serves as the press and is also sent as the first move, and the last is both final move and
    // release. The path must hold at least one point.
    void Drag(CPgObject* o, int code, std::initializer_list<CPoint> path)
    {
        const CPoint start = *path.begin();
        o->SetHitCode(code);
        o->BeginHandleDrag(start.x, start.y);
        for (const CPoint& p : path)
            o->HandleDrag(p.x, p.y);
        o->EndHandleDrag(std::prev(path.end())->x, std::prev(path.end())->y);
    }

    // The order of these three members matters: the document must exist before the scope makes it
    // active, and the figure is created while it is active. Destruction runs backwards, so the
    // scope ends before the document goes.
    CSlateDoc doc;
    CActiveDocScope active{&doc};
    CPgFigure* fig = new CPgFigure(true);
};

TEST_F(CircleLinesTest, TangentsFromAPointAreSymmetricAboutTheLineOfCentreAndPoint)
{
    TestCircle* circle = Circle(0, 0, 100);
    CPgFreePoint* p = Point(200, 0);
    auto* t0 = Add(new CPgPointTangent(true, p, circle, 0));
    auto* t1 = Add(new CPgPointTangent(true, p, circle, 1));
    // Compared as a pointer: end 1 is the given point itself, not another point at the same place.
    EXPECT_EQ(t0->GetEnd1(), p);
    // Side 0 turns counter-clockwise on screen: above the centre line.
    EXPECT_EQ(E2(t0), CPoint(50, -87));
    // The touching point lies r * r / d = 10000 / 200 = 50 along the line from the centre to the
    // point, and sqrt(100 * 100 - 50 * 50) = 86.6 to either side of it, rounded to 87.
    EXPECT_EQ(E2(t1), CPoint(50, 87));

    // Anywhere: each touching point on the circle, the radius square to the tangent,
    // the two mirror images across the line through centre and point.
    MovePoint(p, CPoint(-180, 260));
    const CPoint c(0, 0), q = p->GetPos();
    for (const CPgPointTangent* t : {t0, t1}) {
        // Positions are whole pixels, so the touching point may miss the exact circle by a
        // rounding; hence the tolerance of one pixel.
        EXPECT_NEAR(Distance(c, E2(t)), 100, 1.0);
        const double dot = double(E2(t).x - c.x) * (q.x - E2(t).x) + double(E2(t).y - c.y) * (q.y - E2(t).y);
        // Divided by both lengths, the dot product is the cosine of the angle between radius and
        // tangent. On a radius of 100, one pixel of rounding is worth about 0.01.
        EXPECT_NEAR(dot / (Distance(c, E2(t)) * Distance(E2(t), q)), 0.0, 0.01);
    }
    // (ux, uy) is the unit vector from the centre to the point. Projecting on it and on its
    // perpendicular (-uy, ux) splits each touching point into a part along the axis, equal for
    // mirror images, and a part across it, of opposite sign. Here d = 316.2, so the parts are
    // about 31.6 and 94.9.
    const double ux = q.x / Distance(c, q), uy = q.y / Distance(c, q);
    const double along0 = E2(t0).x * ux + E2(t0).y * uy, along1 = E2(t1).x * ux + E2(t1).y * uy;
    const double across0 = E2(t0).x * -uy + E2(t0).y * ux, across1 = E2(t1).x * -uy + E2(t1).y * ux;
    EXPECT_NEAR(along0, along1, 1.5);
    EXPECT_NEAR(across0, -across1, 1.5);
    // Counter-clockwise seen from the centre: side 0 lies to the left of C -> P on screen.
    EXPECT_LT(Cross(c, q, c, E2(t0)), 0);
}

// Without a tangent the point of tangency is the point itself, whatever the tangent
// was before: what it is depends only on where its parents stand, so a drag undone or
// redone in one jump finds it again.
TEST_F(CircleLinesTest, ATangentWithoutARealValueEndsOnItsPointAndIsNeitherDrawnNorHit)
{
    TestCircle* circle = Circle(0, 0, 100);
    CPgFreePoint* p = Point(200, 0);
    auto* t0 = Add(new CPgPointTangent(true, p, circle, 0));
    const CPoint before = E2(t0);
    // (125, -43) is the middle of the tangent from (200, 0) to (50, -87). That it can be hit now
    // gives the HIT_NONE checks below their meaning.
    ASSERT_NE(t0->HitTest(125, -43), HIT_NONE);
    struct Case {
        const char* what;
        CPoint point;
        int radius;
    };
    // (30, 40) lies 50 from the centre, well inside the radius of 100. In the last case the
    // distance and the radius are both 0, so there is no direction to take a tangent from.
    const Case cases[] = {
        {"point inside", {30, 40}, 100},
        {"point on the centre", {0, 0}, 100},
        {"circle of no size on the point", {0, 0}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The radius goes first because the recomputation inside MovePoint is what picks it up.
        circle->SetRadiusForTest(k.radius);
        MovePoint(p, k.point);
        EXPECT_FALSE(t0->Touching());
        EXPECT_EQ(E2(t0), k.point);
        EXPECT_EQ(t0->HitTest(k.point.x, k.point.y), HIT_NONE);
        // The old touching point is probed as well, so that a line left behind at its former place
        // would show up.
        EXPECT_EQ(t0->HitTest(before.x, before.y), HIT_NONE);
    }
    // Out again: it is a tangent once more.
    circle->SetRadiusForTest(100);
    MovePoint(p, CPoint(0, 200));
    EXPECT_TRUE(t0->Touching());
    EXPECT_NEAR(Distance(CPoint(0, 0), E2(t0)), 100, 1.0);
}

TEST_F(CircleLinesTest, CommonTangentsTouchBothCirclesWithEnd1OnTheLarger)
{
    // Equal radii: the outer tangents run parallel to the line of centres.
    TestCircle* a = Circle(0, 0, 50);
    TestCircle* b = Circle(300, 100, 50);
    for (int side : {0, 1}) {
        auto* t = Add(new CPgCommonTangent(true, a, b, false, side));
        // Divided by the tangent's length, the cross product is how far, in pixels, the line of
        // centres drifts sideways from the tangent's direction over its whole length of about 316.
        // Rounded ends account for the tolerance of 2.
        EXPECT_NEAR(Cross(E1(t), E2(t), CPoint(0, 0), CPoint(300, 100)) / Distance(E1(t), E2(t)), 0.0, 2.0);
        // With equal radii neither circle is larger, and end 1 goes to the circle given first.
        EXPECT_NEAR(Distance(E1(t), CPoint(0, 0)), 50, 1.0);
        EXPECT_NEAR(Distance(E2(t), CPoint(300, 100)), 50, 1.0);
    }

    // Unequal: end 1 lies on the larger circle whichever was given first.
    TestCircle* small = Circle(0, 400, 30);
    TestCircle* large = Circle(400, 400, 80);
    for (const bool inner : {false, true}) {
        for (int side : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "inner " << inner << " side " << side);
            auto* t = Add(new CPgCommonTangent(true, small, large, inner, side));
            ASSERT_TRUE(t->Touching());
            EXPECT_NEAR(Distance(E1(t), CPoint(400, 400)), 80, 1.0);
            EXPECT_NEAR(Distance(E2(t), CPoint(0, 400)), 30, 1.0);
            // Inner tangents cross between the circles.
            const bool between = (E1(t).y - 400) * (E2(t).y - 400) < 0;
            // Both centres lie on y = 400, so the sign of y - 400 tells which side of the line of
            // centres an end is on. Opposite signs mean the tangent crosses that line, as an inner
            // one must.
            EXPECT_EQ(between, inner);
        }
    }
    // The side is counted from the larger circle too, not from the order of the arguments: the
    // same side with the circles swapped must give the very same ends.
    auto* o0 = Add(new CPgCommonTangent(true, small, large, false, 0));
    auto* o1 = Add(new CPgCommonTangent(true, large, small, false, 0));
    EXPECT_EQ(E1(o0), E1(o1));
    EXPECT_EQ(E2(o0), E2(o1));
}

// Common tangents that cannot exist rest, both ends, on the larger circle's centre,
// whatever they were before.
TEST_F(CircleLinesTest, CommonTangentsThatCannotExistRestOnTheLargerCentre)
{
    TestCircle* a = Circle(0, 0, 50);
    TestCircle* b = Circle(300, 0, 40);
    auto* inner = Add(new CPgCommonTangent(true, a, b, true, 0));
    auto* outer = Add(new CPgCommonTangent(true, a, b, false, 1));
    // Kept for two uses: as places where a vanished line must no longer be hit, and as the exact
    // positions it must return to after each case.
    const CPoint in1 = E1(inner), in2 = E2(inner), out1 = E1(outer), out2 = E2(outer);
    struct Case {
        const char* what;
        CPoint c2;
        int r1, r2;
        bool innerExists, outerExists;
    };
    // An inner tangent needs the centres further apart than the sum of the radii, an outer one
    // further than their difference. For the overlapping circles 60 is below 50 + 40 but above 50
    // - 40, so the outer one alone survives; at distance 5 neither does. Two circles of no size
    // that lie apart keep the outer tangent, which joins the two points.
    const Case cases[] = {
        {"overlapping", {60, 0}, 50, 40, false, true},
        {"one inside the other", {5, 0}, 50, 40, false, false},
        {"same centre", {0, 0}, 50, 40, false, false},
        {"both of no size, one place", {0, 0}, 0, 0, false, false},
        {"both of no size, apart", {100, 0}, 0, 0, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        a->SetRadiusForTest(k.r1);
        b->SetRadiusForTest(k.r2);
        MovePoint(b->GetCenterPoint(), k.c2);
        EXPECT_EQ(inner->Touching().has_value(), k.innerExists);
        EXPECT_EQ(outer->Touching().has_value(), k.outerExists);
        // On equal radii the first circle counts as the larger, as in the tangent itself; the
        // cases with both radii 0 depend on this.
        const CPoint larger = k.r1 >= k.r2 ? CPoint(0, 0) : k.c2;
        if (!k.innerExists) {
            EXPECT_EQ(E1(inner), larger);
            EXPECT_EQ(E2(inner), larger);
            EXPECT_EQ(inner->HitTest(in1.x, in1.y), HIT_NONE);
            EXPECT_EQ(inner->HitTest(larger.x, larger.y), HIT_NONE);
        }
        if (!k.outerExists) {
            EXPECT_EQ(E1(outer), larger);
            EXPECT_EQ(E2(outer), larger);
        }
        // Put back apart for the next case.
        a->SetRadiusForTest(50);
        b->SetRadiusForTest(40);
        MovePoint(b->GetCenterPoint(), CPoint(300, 0));
        // Compared exactly, without a tolerance: the ends are worked out from the parents afresh,
        // so a spell without a tangent leaves no trace in them.
        EXPECT_EQ(E1(inner), in1);
        EXPECT_EQ(E2(inner), in2);
        EXPECT_EQ(E1(outer), out1);
        EXPECT_EQ(E2(outer), out2);
    }
}

TEST_F(CircleLinesTest, DiameterTurnsAboutTheCentreAndFollowsAnEndDraggedAlone)
{
    TestCircle* circle = Circle(500, 500, 100);
    auto* d = Add(new CPgDiameter(true, circle, 600, 500));
    EXPECT_EQ(E1(d), CPoint(600, 500));
    EXPECT_EQ(E2(d), CPoint(400, 500));
    EXPECT_EQ(d->GetLevel(), 1);

    // Pressed anywhere along it, it is a handle; a drag turns it.
    EXPECT_EQ(d->HitTest(450, 500), HIT_HANDLE);
    // The hit is reported as a handle, but the code stored for the drag is HIT_INSIDE, the one
    // passed to Drag below.
    EXPECT_EQ(d->GetHitCode(), HIT_INSIDE);
    Drag(d, HIT_INSIDE, {{450, 500}, {500, 450}, {500, 300}});
    // The mouse ends at (500, 300), straight above the centre, and the radius of 100 puts end 1 at
    // (500, 400). End 1 is the one that turns toward the mouse, although the press at x = 450 was
    // on end 2's half.
    EXPECT_EQ(E1(d), CPoint(500, 400));
    EXPECT_EQ(E2(d), CPoint(500, 600));
    // A drag through the centre itself changes nothing.
    Drag(d, HIT_INSIDE, {{500, 420}, {500, 500}});
    EXPECT_EQ(E1(d), CPoint(500, 400));

    // End 1 dragged as a point of its own: end 2 goes opposite.
    CPgPoint* e1 = d->GetEnd1();
    e1->BeginHandleDrag(500, 400);
    e1->HandleDrag(600, 500);
    // The drag went to the end point alone. Moving it to where it already is recomputes the
    // diameter resting on it, which brings end 2 round to the opposite side.
    MovePoint(e1, e1->GetPos());
    EXPECT_EQ(E1(d), CPoint(600, 500));
    EXPECT_EQ(E2(d), CPoint(400, 500));

    // The circle moves: both ends follow at their angles.
    MovePoint(circle->GetCenterPoint(), CPoint(520, 500));
    EXPECT_EQ(E1(d), CPoint(620, 500));
    EXPECT_EQ(E2(d), CPoint(420, 500));

    // The rotation page: end 2 at the angle, end 1 opposite; it starts from end 2's
    // direction taken modulo a half turn.
    EXPECT_EQ(d->RotateTo(22500), 0);
    // Angles are in hundredths of a degree, counter-clockwise on screen. At 225 degrees the offset
    // from the centre (520, 500) is (-70.7, +70.7), giving 449.3 and 570.7, cut to whole pixels as
    // (449, 570).
    EXPECT_EQ(E2(d), CPoint(449, 570));
    EXPECT_EQ(E1(d), CPoint(590, 429));
    // 22500 modulo 18000 is 4500. An angle read back from the whole-pixel end, (-71, 70) from the
    // centre, comes to about 44.6 degrees, so the tolerance is 0.6 of a degree.
    EXPECT_NEAR(d->InitialRotationAngle(), 4500, 60);
}

TEST_F(CircleLinesTest, RadiusTurnsItsOuterEnd)
{
    TestCircle* circle = Circle(500, 500, 100);
    // The given position sets the direction alone: (500, 700) is 200 below the centre, and the
    // outer end lands on the circle at 100.
    auto* r = Add(new CPgRadius(true, circle, 500, 700));
    EXPECT_EQ(r->GetEnd1(), circle->GetCenterPoint());
    EXPECT_EQ(E2(r), CPoint(500, 600));
    EXPECT_EQ(r->HitTest(500, 550), HIT_HANDLE);
    EXPECT_EQ(r->HitTest(900, 900), HIT_NONE);
    Drag(r, HIT_INSIDE, {{500, 550}, {560, 500}, {700, 500}});
    EXPECT_EQ(E2(r), CPoint(600, 500));
    EXPECT_NEAR(r->InitialRotationAngle(), 0, 1);
    r->RotateTo(9000);
    // 9000 is 90 degrees, straight up, so y gets smaller. RotateTo moves the end at once; no
    // MovePoint is needed after it.
    EXPECT_EQ(E2(r), CPoint(500, 400));
    EXPECT_EQ(r->InitialRotationAngle(), 9000);
    circle->SetRadiusForTest(50);
    // The centre stays where it is; the call is there to recompute the radius with the new size of
    // 50. The direction set by RotateTo is kept.
    MovePoint(circle->GetCenterPoint(), CPoint(500, 500));
    EXPECT_EQ(E2(r), CPoint(500, 450));
}

TEST_F(CircleLinesTest, ChordStartsLevelBelowTheCentreAndMovesByItsHandles)
{
    TestCircle* circle = Circle(500, 500, 100);
    auto* ch = Add(new CPgChord(true, circle));
    EXPECT_EQ(E1(ch), CPoint(570, 570));
    EXPECT_EQ(E2(ch), CPoint(428, 570)); // truncated toward zero on the left

    EXPECT_EQ(ch->HitTest(570, 570), HIT_HANDLE);
    EXPECT_EQ(ch->GetHitCode(), HIT_END1);
    // One pixel beside the end at x = 428: the handles are hit with some tolerance, not just on
    // their exact pixel.
    EXPECT_EQ(ch->HitTest(429, 570), HIT_HANDLE);
    EXPECT_EQ(ch->GetHitCode(), HIT_END2);
    // The middle handle sits halfway between the ends, at (499, 570), and is probed one pixel
    // below.
    EXPECT_EQ(ch->HitTest(499, 571), HIT_HANDLE);
    EXPECT_EQ(ch->GetHitCode(), HIT_MIDDLE);
    // Between the handles the chord answers HIT_INSIDE as the result itself, unlike the diameter
    // and the radius, which report a handle there.
    EXPECT_EQ(ch->HitTest(540, 570), HIT_INSIDE);
    EXPECT_EQ(ch->HitTest(540, 600), HIT_NONE);

    // The middle: square to the ray toward the mouse, at the mouse's distance.
    Drag(ch, HIT_MIDDLE, {{499, 570}, {500, 450}});
    // The mouse is 50 above the centre, so half the chord is sqrt(100 * 100 - 50 * 50) = 86.6. The
    // ends at 586.6 and 413.4 are cut to 586 and 413.
    EXPECT_EQ(E1(ch), CPoint(586, 450));
    EXPECT_EQ(E2(ch), CPoint(413, 450));
    // Beyond the circle nothing changes.
    Drag(ch, HIT_MIDDLE, {{500, 450}, {500, 350}});
    EXPECT_EQ(E1(ch), CPoint(586, 450));
    // One end alone.
    Drag(ch, HIT_END2, {{413, 450}, {300, 500}});
    // (300, 500) is twice the radius away to the left; the end is brought back onto the circle in
    // that direction.
    EXPECT_EQ(E2(ch), CPoint(400, 500));
    EXPECT_EQ(E1(ch), CPoint(586, 450));

    // An end dragged as a point stays where it was put, and the chord still follows
    // its circle afterwards.
    CPgPoint* e1 = ch->GetEnd1();
    e1->BeginHandleDrag(586, 450);
    e1->HandleDrag(500, 700);
    MovePoint(e1, e1->GetPos());
    EXPECT_EQ(E1(ch), CPoint(500, 600));
    MovePoint(circle->GetCenterPoint(), CPoint(560, 500));
    // The centre moved 60 to the right and both ends moved with it, the one placed as a point just
    // as the one placed through the chord.
    EXPECT_EQ(E1(ch), CPoint(560, 600));
    EXPECT_EQ(E2(ch), CPoint(460, 500));
}

} // namespace

// ---- Records -------------------------------------------------------------------------

#include "TestData.h"
#include "TestDrawing.h"
#include "TestSupport.h"

namespace {

// Collects the matching children of the document's first object, in figure order, which the tests
// below rely on for their indices. That object must exist and be a figure, as the cast does not
// check it. Derived classes match as well, so asking for CPgCircle finds a CPgFreeCircle. The
// pointers still belong to the document.
template <class T>
std::vector<T*> ChildrenOf(const CSlateDoc& doc)
{
    std::vector<T*> out;
    for (CPgObject* c : static_cast<const CPgFigure*>(doc.GetObjects().front())->GetChildren())
        if (auto* t = dynamic_cast<T*>(c))
            out.push_back(t);
    return out;
}

TEST(CircleLineFiles, FixturesLoadWithTheirGeometryAndSaveBackAsTheyWere)
{
    {
        auto doc = Load(LoadHexFixture("tangents.fir.hex"));
        ASSERT_NE(doc, nullptr);
        CActiveDocScope active(doc.get());
        const auto t = ChildrenOf<CPgPointTangent>(*doc);
        ASSERT_EQ(t.size(), 2u);
        EXPECT_EQ(t[0]->GetEnd1()->GetPos(), CPoint(250, 150));
        // For a circle of radius 50 about (150, 150) and the point 100 to its right, the touching
        // point is 50 * 50 / 100 = 25 along and 43.3 across, so (175, 107) here and (175, 193) for
        // the other side.
        EXPECT_EQ(t[0]->GetEnd2()->GetPos(), CPoint(175, 107));
        EXPECT_EQ(t[1]->GetEnd2()->GetPos(), CPoint(175, 193));
        EXPECT_EQ(DescribeByteDifference(Save(*doc), "tangents.fir.hex"), "");
    }
    {
        auto doc = Load(LoadHexFixture("common_tangents.fir.hex"));
        ASSERT_NE(doc, nullptr);
        CActiveDocScope active(doc.get());
        const auto t = ChildrenOf<CPgCommonTangent>(*doc);
        ASSERT_EQ(t.size(), 4u);
        EXPECT_EQ(t[0]->GetEnd1()->GetPos(), CPoint(150, 100));
        EXPECT_EQ(t[0]->GetEnd2()->GetPos(), CPoint(350, 100));
        EXPECT_EQ(t[1]->GetEnd1()->GetPos(), CPoint(150, 200));
        EXPECT_TRUE(t[2]->IsInner());
        EXPECT_EQ(DescribeByteDifference(Save(*doc), "common_tangents.fir.hex"), "");
    }
    {
        auto doc = Load(LoadHexFixture("circle_lines.fir.hex"));
        ASSERT_NE(doc, nullptr);
        CActiveDocScope active(doc.get());
        ASSERT_EQ(ChildrenOf<CPgDiameter>(*doc).size(), 1u);
        ASSERT_EQ(ChildrenOf<CPgRadius>(*doc).size(), 1u);
        ASSERT_EQ(ChildrenOf<CPgChord>(*doc).size(), 1u);
        EXPECT_EQ(ChildrenOf<CPgDiameter>(*doc)[0]->GetEnd2()->GetPos(), CPoint(100, 150));
        // Compared as pointers: after loading, the radius must be linked to the circle's own
        // centre point, not to a second point in the same place.
        EXPECT_EQ(ChildrenOf<CPgRadius>(*doc)[0]->GetEnd1(), ChildrenOf<CPgCircle>(*doc)[0]->GetCenterPoint());
        EXPECT_EQ(ChildrenOf<CPgRadius>(*doc)[0]->GetEnd2()->GetPos(), CPoint(150, 200));
        EXPECT_EQ(DescribeByteDifference(Save(*doc), "circle_lines.fir.hex"), "");
    }
}

TEST(CircleLineFiles, ConstructionsWriteWhatTheFixturesHold)
{
    // Creates the circle as a user would, by pressing at one corner and releasing at the other; dx
    // shifts it to the right.
    const auto withCircle = [](CSlateDoc& doc, int dx) {
        auto* c = new CPgFreeCircle(true, 100 + dx, 100);
        c->CreateButtonDown(0, 100 + dx, 100);
        c->CreateButtonUp(0, 200 + dx, 200);
        return c;
    };
    {
        CSlateDoc doc;
        CActiveDocScope active(&doc);
        auto* figure = new CPgFigure(true);
        doc.AddObject(figure);
        CPgFreeCircle* c = withCircle(doc, 0);
        figure->AddChild(c);
        auto* p = new CPgFreePoint(true, 250, 150);
        figure->AddChild(p);
        // The order of the AddChild calls is part of what is tested, since the saved bytes are
        // compared with the fixture as a whole.
        figure->AddChild(new CPgPointTangent(true, p, c, 0));
        figure->AddChild(new CPgPointTangent(true, p, c, 1));
        EXPECT_EQ(DescribeByteDifference(Save(doc), "tangents.fir.hex"), "");
    }
    {
        CSlateDoc doc;
        CActiveDocScope active(&doc);
        auto* figure = new CPgFigure(true);
        doc.AddObject(figure);
        CPgFreeCircle* a = withCircle(doc, 0);
        figure->AddChild(a);
        CPgFreeCircle* b = withCircle(doc, 200);
        figure->AddChild(b);
        for (const bool inner : {false, true})
            for (int side : {0, 1})
                figure->AddChild(new CPgCommonTangent(true, a, b, inner, side));
        EXPECT_EQ(DescribeByteDifference(Save(doc), "common_tangents.fir.hex"), "");
    }
    {
        CSlateDoc doc;
        CActiveDocScope active(&doc);
        auto* figure = new CPgFigure(true);
        doc.AddObject(figure);
        CPgFreeCircle* c = withCircle(doc, 0);
        figure->AddChild(c);
        figure->AddChild(new CPgDiameter(true, c, 200, 150));
        figure->AddChild(new CPgRadius(true, c, 150, 250));
        figure->AddChild(new CPgChord(true, c));
        EXPECT_EQ(DescribeByteDifference(Save(doc), "circle_lines.fir.hex"), "");
    }
}

TEST(CircleLineFiles, DamagedRecordsAreRefused)
{
    // Finds a record by its type code and id, stored one after the other as two 32-bit values, and
    // returns the offset where the fields of the class itself begin. The cases below add multiples
    // of 4 to reach a later field.
    const auto own = [](const std::vector<std::uint8_t>& b, std::int32_t code, std::int32_t id) {
        std::uint8_t key[8];
        std::memcpy(key, &code, 4);
        std::memcpy(key + 4, &id, 4);
        const auto at = std::search(b.begin(), b.end(), key, key + 8);
        return at == b.end() ? b.size() : std::size_t(at - b.begin()) + 4 + 24 + 76;
    };
    const auto tangents = LoadHexFixture("tangents.fir.hex");
    const auto common = LoadHexFixture("common_tangents.fir.hex");
    const auto lines = LoadHexFixture("circle_lines.fir.hex");
    // The undamaged files must load first; otherwise a refusal below could not be put down to the
    // changed value.
    ASSERT_NE(Load(tangents), nullptr);
    ASSERT_NE(Load(common), nullptr);
    ASSERT_NE(Load(lines), nullptr);
    const std::size_t t = own(tangents, TC_POINT_TANGENT, 4);
    const std::size_t c = own(common, TC_COMMON_TANGENT, 5);
    const std::size_t d = own(lines, TC_DIAMETER, 3);
    const std::size_t r = own(lines, TC_RADIUS, 6);
    for (std::size_t at : {t, c, d, r})
        ASSERT_GT(at, 0u);
    struct Case {
        const char* what;
        const std::vector<std::uint8_t>* good;
        std::size_t at;
        std::int32_t value;
    };
    // Each case overwrites one 32-bit field. In the tangents file the circle is id 1, its centre 2
    // and the outside point 3, so the wrong ids there name objects that do exist but are of the
    // wrong kind. Writing 1 into the second circle field of the common tangent makes both fields
    // name the same circle.
    const Case cases[] = {
        {"tangent side 2", &tangents, t, 2},
        {"tangent point id naming the circle", &tangents, t + 4, 1},
        {"tangent circle id naming the point", &tangents, t + 8, 3},
        {"tangent circle id naming its centre", &tangents, t + 8, 2},
        {"common tangent inner 2", &common, c + 4, 2},
        {"common tangent on one circle twice", &common, c + 12, 1},
        {"common tangent circle naming a point", &common, c + 8, 2},
        {"diameter circle naming its centre", &lines, d, 2},
        {"radius circle unknown", &lines, r, 99},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A fresh copy for each case, so that the damage does not add up and the fixture stays
        // whole for the next one.
        auto bytes = *k.good;
        PutInt32(bytes, k.at, k.value);
        EXPECT_EQ(Load(bytes), nullptr);
    }
}

} // namespace
