// Cevians, altitudes and midlines: geometry, the click that picks the vertex, the
// altitude's companions through delete, undo and redo, and their records.
#include "plane/marks/AngleMarks.h"
#include "plane/lines/Lines.h"
#include "plane/base/PgFigure.h"
#include "plane/points/Points.h"
#include "plane/polygons/TriangleLines.h"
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

#include <cmath>
#include <cstring>
#include <functional>

namespace {

// A drawing with one figure, and the user's means to select, run commands and click.
class TriangleLinesTest : public ::testing::Test {
protected:
    // Runs after the members are built: the document is active, the dialog host is in place, and
    // the interaction and command objects already refer to the document when the figure is
    // constructed and added here.
    TriangleLinesTest()
    {
        g_defaultLineAttr = STARTUP_LINE_ATTR;
        doc.m_nNextId = 1;
        doc.AddObject(fig);
    }
    // The attributes are global, so they are restored on the way out as well, and tests of other
    // fixtures do not inherit a change made here.
    ~TriangleLinesTest() override { g_defaultLineAttr = STARTUP_LINE_ATTR; }

    // A triangle drawn from (x1, y1) to (x2, y2), its vertices then put where given.
    CPgTriangle* Triangle(CPoint v0, CPoint v1, CPoint v2)
    {
        // The gesture only yields a finished triangle of some size. The wanted corners are set
        // afterwards, which allows shapes that a drag from corner to corner could not give.
        auto* t = new CPgTriangle(true, 0, 0);
        t->CreateButtonDown(0, 0, 0);
        t->CreateButtonUp(0, 90, 60);
        fig->AddChild(t);
        const CPoint v[3] = {v0, v1, v2};
        for (int i = 0; i < 3; ++i)
            t->GetVertex(i)->SetPos(v[i]);
        // SetPos moves a single point, so the triangle has to work itself out again and then take
        // its bounds from the result. Without both steps, later hits and constructions could meet
        // old values.
        t->Recompute();
        t->UpdateBounds();
        fig->DeselectAllChildren();
        return t;
    }
    CPgFreePoint* Point(int x, int y)
    {
        auto* p = new CPgFreePoint(true, x, y);
        fig->AddChild(p);
        fig->DeselectAllChildren();
        return p;
    }
    // Selects the children in the order given, and that order matters: constructions on three
    // points number them as they were selected. The tool inputs are refreshed after the selection,
    // because the commands depend on them, and the state is set by hand since no click made this
    // selection.
    void Pick(std::initializer_list<CPgObject*> children)
    {
        doc.DeselectAll();
        doc.AddToSelection(fig);
        fig->DeselectAllChildren();
        for (CPgObject* c : children)
            fig->SelectChild(c);
        doc.UpdateToolInputs();
        doc.m_nState = InteractionState::Selected;
    }
    // Runs a waiting construction and clicks at p.
    void RunAndClick(int command, CPoint p)
    {
        // The command itself builds nothing; it leaves the document waiting for the click that
        // names the vertex. A failed assertion leaves only this helper, not the calling test.
        ASSERT_TRUE(cmd.IsEnabled(command)) << command;
        ASSERT_TRUE(cmd.OnCommand(command));
        ASSERT_EQ(doc.m_nState, InteractionState::Waiting);
        ui.OnButtonDown(0, p.x, p.y);
        ui.OnButtonUp(0, p.x, p.y);
    }
    // Lists the figure's children of a type, derived types included, in child order. The pointers
    // are a snapshot, so a test asks again after an undo, a redo or a delete.
    template <class T>
    std::vector<T*> All() const
    {
        std::vector<T*> out;
        for (CPgObject* c : fig->GetChildren())
            if (auto* t = dynamic_cast<T*>(c))
                out.push_back(t);
        return out;
    }
    // 1 gives the first end; every other number gives the second.
    static CPoint End(const CPgLine* l, int i) { return (i == 1 ? l->GetEnd1() : l->GetEnd2())->GetPos(); }

    CSlateDoc doc;
    CActiveDocScope active{&doc};
    CScriptedDialogHost host;
    CDialogHostScope hostScope{host};
    CInteraction ui{doc};
    CSlateCmd cmd{&doc};
    CPgFigure* fig = new CPgFigure(true);
};

TEST_F(TriangleLinesTest, MedianFootIsTheIntegerMidpointAndBisectorFootKeepsTheRatio)
{
    // Odd sums: the median's foot halves toward zero.
    CPgTriangle* t = Triangle({0, 0}, {-41, 301}, {377, 140});
    auto* median = new CPgCevian(true, t, CPgCevian::MEDIAN, 0);
    fig->AddChild(median);
    EXPECT_EQ(End(median, 1), CPoint(0, 0));
    // The sums are -41 + 377 = 336 and 301 + 140 = 441, and their halves 168 and 220.5, the latter
    // cut to 220.
    EXPECT_EQ(End(median, 2), CPoint(168, 220));
    EXPECT_EQ(median->GetEnd2()->GetOwner(), median);

    // The bisector divides the opposite side as the adjacent sides stand.
    for (int v = 0; v < 3; ++v) {
        SCOPED_TRACE(v);
        auto* bisector = new CPgCevian(true, t, CPgCevian::BISECTOR, v);
        fig->AddChild(bisector);
        const CPoint a = t->VertexPos(v);
        // b and c are the two vertices other than v: 1 and 2 for vertex 0, 0 and 2 for vertex 1, 1
        // and 0 for vertex 2.
        const CPoint b = t->VertexPos(v == 0 ? 1 : (v == 1 ? 0 : 1));
        const CPoint c = t->VertexPos(v == 0 ? 2 : (v == 1 ? 2 : 0));
        const CPoint f = End(bisector, 2);
        EXPECT_EQ(End(bisector, 1), a);
        // The bisector theorem: the foot F divides BC so that BF : FC = AB : AC. The tolerance is
        // there because the foot is rounded to whole units.
        EXPECT_NEAR(Distance(b, f) / Distance(f, c), Distance(a, b) / Distance(a, c), 0.02);
        // The two parts add up to the whole side only if the foot lies between B and C. The ratio
        // alone would also hold for a point off the line.
        EXPECT_NEAR(Distance(b, f) + Distance(f, c), Distance(b, c), 1.0); // on the side
    }

    // They follow a vertex dragged away.
    t->GetVertex(1)->SetPos(CPoint(-40, 300));
    median->Recompute();
    EXPECT_EQ(End(median, 2), CPoint(168, 220));
    t->GetVertex(1)->SetPos(CPoint(-42, 300));
    median->Recompute();
    EXPECT_EQ(End(median, 2), CPoint(167, 220));
}

// With A on B there is no bisector: its foot is the middle of BC, whatever it was
// before, so the foot depends on nothing but where the vertices stand.
TEST_F(TriangleLinesTest, BisectorWithItsVertexOnAnotherEndsAmidTheOppositeSide)
{
    CPgTriangle* t = Triangle({0, 0}, {-41, 301}, {377, 140});
    auto* bisector = new CPgCevian(true, t, CPgCevian::BISECTOR, 0);
    fig->AddChild(bisector);
    const CPoint foot = End(bisector, 2);
    // The vertex is put on B first and then on C, so that each of the two adjacent sides has its
    // turn at zero length.
    for (const CPoint on : {CPoint(-41, 301), CPoint(377, 140)}) {
        SCOPED_TRACE(testing::Message() << "A on (" << on.x << ", " << on.y << ")");
        t->GetVertex(0)->SetPos(on);
        bisector->Recompute();
        // Followed blindly, the ratio would put the foot on B in the first round and on C in the
        // second. The middle of BC is expected in both.
        EXPECT_EQ(End(bisector, 2), CPoint(168, 220));
        t->GetVertex(0)->SetPos(CPoint(0, 0));
        bisector->Recompute();
        // With the vertex back in place the first foot must return exactly, which shows that
        // nothing of the degenerate position is kept.
        EXPECT_EQ(End(bisector, 2), foot);
    }
}

TEST_F(TriangleLinesTest, MidlineOfEachVertexJoinsTheMidpointsInTheStatedOrder)
{
    CPgTriangle* t = Triangle({0, 0}, {100, 200}, {300, 40});
    const CPoint m01(50, 100), m02(150, 20), m12(200, 120);
    // The midline of a vertex joins the middles of the two sides that meet there: vertex 1 takes
    // those of V1V2 and V0V1. The order of the ends is checked too, since it decides which of them
    // GetEnd1 returns.
    const CPoint expected[3][2] = {{m02, m01}, {m12, m01}, {m02, m12}};
    for (int v = 0; v < 3; ++v) {
        SCOPED_TRACE(v);
        auto* midline = new CPgMidline(true, t, v);
        fig->AddChild(midline);
        EXPECT_EQ(End(midline, 1), expected[v][0]);
        EXPECT_EQ(End(midline, 2), expected[v][1]);
        // Its ends are points the midline makes and owns, not points of the triangle.
        EXPECT_EQ(midline->GetEnd1()->GetOwner(), midline);
    }
}

TEST_F(TriangleLinesTest, AltitudeFootIsThePerpendicularFootAndItsBaseIsProlongedWhenBeyond)
{
    struct Case {
        const char* what;
        CPoint v[3];
        int vertex;
        CPoint foot;
        int extensionEnd; // -1: none (the foot), else the vertex number it reaches
    };
    const Case cases[] = {
        {"foot on the side", {{0, 0}, {-50, 200}, {150, 200}}, 0, {0, 200}, -1},
        {"foot beyond V2", {{0, 0}, {100, 200}, {300, 200}}, 0, {0, 200}, 1},
        {"vertical base", {{300, 120}, {0, 0}, {0, 200}}, 0, {0, 120}, -1},
        {"slanted, beyond V1", {{0, 0}, {100, 0}, {150, 50}}, 2, {150, 0}, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CPgTriangle* t = Triangle(k.v[0], k.v[1], k.v[2]);
        // In the last row the vertex is V2 at (150, 50) and the base runs from (0, 0) to (100, 0).
        // The foot falls at (150, 0), 50 beyond V1, so the extension has to reach from the foot
        // back to V1.
        auto* altitude = new CPgAltitude(true, t, k.vertex);
        fig->AddChild(altitude);
        // The base is the triangle's side with the same number as the vertex, which is the one
        // opposite it. Regular polygons number differently: there side i starts at vertex i.
        auto* extension = new CPgSideExtension(true, altitude, t->GetSide(k.vertex));
        fig->AddChild(extension);
        EXPECT_EQ(End(altitude, 1), k.v[k.vertex]);
        EXPECT_EQ(End(altitude, 2), k.foot);
        EXPECT_EQ(extension->GetEnd1(), altitude->GetEnd2());
        if (k.extensionEnd < 0)
            EXPECT_EQ(extension->GetEnd2(), altitude->GetEnd2());
        else
            EXPECT_EQ(extension->GetEnd2(), t->GetVertex(k.extensionEnd));
        EXPECT_EQ(extension->GetLineAttr().nStyle, LS_DASH);
    }
}

TEST_F(TriangleLinesTest, AClickPicksTheVertexOrTheVertexOppositeTheSide)
{
    CPgTriangle* t = Triangle({200, 100}, {100, 300}, {400, 300});
    struct Case {
        int command;
        CPoint at;
        int vertex;
    };
    // The triangle has its corners at (200, 100), (100, 300) and (400, 300). A click on a corner
    // names that vertex; (250, 300) lies on the side from V1 to V2 and so names vertex 0, and
    // (300, 200) on the side from V0 to V2 names vertex 1.
    const Case cases[] = {
        {ID_MEDIAN, {200, 100}, 0},     {ID_MEDIAN, {100, 300}, 1},    {ID_BISECTOR, {400, 300}, 2},
        {ID_MEDIAN, {250, 300}, 0},     {ID_MIDLINE, {300, 200}, 1},   {ID_ALTITUDE, {150, 200}, 2},
        {ID_ALTITUDE, {250, 300}, 0},   {ID_MIDLINE, {150, 200}, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.command << " at " << k.at.x << "," << k.at.y);
        // Lines from earlier rounds stay in the figure, so the count before the click is also the
        // index of the first new child. That is the line itself, even for an altitude, whose
        // companions come after it.
        const std::size_t before = fig->GetChildren().size();
        Pick({t});
        RunAndClick(k.command, k.at);
        EXPECT_EQ(doc.m_nState, InteractionState::Selected);
        EXPECT_EQ(doc.m_nTool, -1);
        ASSERT_GT(fig->GetChildren().size(), before);
        auto* line = dynamic_cast<CPgVertexLine*>(fig->GetChildren()[before]);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->GetVertex(), k.vertex);
        // Mode 0 marks a line built on a triangle; one built on three points has mode 1.
        EXPECT_EQ(line->GetMode(), 0);
        EXPECT_TRUE(line->IsSelected());
    }
}

TEST_F(TriangleLinesTest, ThreePointsTakeTheLastOneHitAndAMissChangesNothing)
{
    CPgFreePoint* p0 = Point(0, 0);
    CPgFreePoint* p1 = Point(200, 0);
    CPgFreePoint* p2 = Point(100, 150);
    // p2 becomes point 0, p0 point 1 and p1 point 2. The click on p0 therefore gives vertex 1, and
    // the median runs to the middle of the other two, (100, 150) and (200, 0).
    Pick({p2, p0, p1}); // selection order names the points
    RunAndClick(ID_MEDIAN, CPoint(0, 0));
    auto cevians = All<CPgCevian>();
    ASSERT_EQ(cevians.size(), 1u);
    EXPECT_EQ(cevians[0]->GetMode(), 1);
    EXPECT_EQ(cevians[0]->GetVertex(), 1); // p0 is the second selected
    EXPECT_EQ(End(cevians[0], 1), CPoint(0, 0));
    EXPECT_EQ(End(cevians[0], 2), CPoint(150, 75)); // between p2 and p1

    // A miss and the right button both leave drawing and journal as they were.
    for (const bool rightButton : {false, true}) {
        SCOPED_TRACE(rightButton);
        // The points are picked before the drawing and the journal are noted, so that the
        // comparisons cover the cancelled command alone.
        Pick({p0, p1, p2});
        const std::string before = Canon(doc);
        const int undo = doc.m_journal.UndoIndex();
        ASSERT_TRUE(cmd.OnCommand(ID_ALTITUDE));
        if (rightButton) {
            ui.OnRightButtonDown(0, 0, 0);
        } else {
            ui.OnButtonDown(0, 600, 600);
            ui.OnButtonUp(0, 600, 600);
        }
        EXPECT_EQ(Canon(doc), before);
        EXPECT_EQ(doc.m_journal.UndoIndex(), undo);
        // Being equal to the old drawing is not enough: a journal step left open would still
        // swallow later changes.
        EXPECT_FALSE(doc.m_journal.IsOpen());
        EXPECT_EQ(doc.m_nTool, -1);
        EXPECT_EQ(doc.m_nState, InteractionState::Selected);
    }
}

TEST_F(TriangleLinesTest, AnAltitudeComesWithItsMarkAndExtensionThroughUndoRedoAndDelete)
{
    CPgTriangle* t = Triangle({0, 0}, {100, 200}, {300, 200});
    const std::string empty = Canon(doc);
    Pick({t});
    RunAndClick(ID_ALTITUDE, CPoint(0, 0));
    ASSERT_EQ(All<CPgAltitude>().size(), 1u);
    ASSERT_EQ(All<CPgSideExtension>().size(), 1u);
    ASSERT_EQ(All<CPgRightAngleMark>().size(), 1u);
    CPgAltitude* altitude = All<CPgAltitude>()[0];
    CPgRightAngleMark* mark = All<CPgRightAngleMark>()[0];
    EXPECT_EQ(mark->GetLegLine(), altitude);
    EXPECT_EQ(mark->GetBaseLine(), t->GetSide(0));
    // The foot is (0, 200), left of the base that runs from (100, 200) to (300, 200), so the
    // extension ends at V1, the nearer end.
    EXPECT_EQ(All<CPgSideExtension>()[0]->GetEnd2(), t->GetVertex(1));
    // Only the altitude is selected; its companions are not.
    EXPECT_EQ(fig->GetSelectedChildren().size(), 1u);
    const std::string made = Canon(doc);

    // The step names all three: undo takes them away, redo brings them back.
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Canon(doc), empty);
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(Canon(doc), made);
    EXPECT_EQ(All<CPgRightAngleMark>().size(), 1u);
    EXPECT_EQ(All<CPgSideExtension>().size(), 1u);

    // Deleting the triangle deletes the altitude with its mark and extension.
    Pick({All<CPgTriangle>()[0]});
    ui.OnKeyDown(VK_DELETE, 1, 0);
    // With its last child gone the figure leaves the document too, so the undo below has to bring
    // back the figure as well as its contents.
    EXPECT_TRUE(doc.GetObjects().empty());
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Canon(doc), made);
}

TEST_F(TriangleLinesTest, AltitudeOfThreePointsUsesTheOtherTwoAsBase)
{
    CPgFreePoint* p0 = Point(0, 0);
    CPgFreePoint* p1 = Point(100, 0);
    CPgFreePoint* p2 = Point(150, 50);
    // Points are numbered as picked, so the click on the third one makes p0 and p1 the base. The
    // foot (150, 0) lies 50 beyond p1, to which the extension then runs.
    Pick({p0, p1, p2});
    RunAndClick(ID_ALTITUDE, CPoint(150, 50));
    ASSERT_EQ(All<CPgAltitude>().size(), 1u);
    CPgAltitude* altitude = All<CPgAltitude>()[0];
    EXPECT_EQ(End(altitude, 2), CPoint(150, 0));
    CPgSideExtension* extension = All<CPgSideExtension>()[0];
    EXPECT_EQ(extension->GetMode(), 1);
    EXPECT_EQ(extension->GetEnd2(), p1);
    // Between free points no side is drawn that the line would continue, and the extension is
    // solid; on a triangle's side it is dashed.
    EXPECT_EQ(extension->GetLineAttr().nStyle, LS_SOLID);
    CPgRightAngleMark* mark = All<CPgRightAngleMark>()[0];
    EXPECT_EQ(mark->GetMode(), 1);
    EXPECT_EQ(mark->GetBasePoint(0), p0);
    EXPECT_EQ(mark->GetBasePoint(1), p1);
    // The mark goes 10 from the foot (150, 0) toward the base and 10 up the altitude, which puts
    // its corner at (140, 10).
    EXPECT_EQ(mark->GetCorner(), CPoint(140, 10));

    // The foot comes back onto the base when P2 moves over it: no extension left.
    p2->SetPos(CPoint(50, 80));
    // The list of dependents is emptied, filled from the moved point and then recomputed, in that
    // order. Entries of an earlier move would otherwise be recomputed along with it.
    fig->ClearDependents();
    fig->CollectDependents(p2);
    fig->RecomputeDependents(false);
    EXPECT_EQ(End(altitude, 2), CPoint(50, 0));
    EXPECT_EQ(extension->GetEnd2(), altitude->GetEnd2());
    // An extension with both ends in one point must not catch a click, or it would get in the way
    // of the foot it lies on.
    EXPECT_EQ(extension->HitTest(50, 0), HIT_NONE);
}

// ---- Records -------------------------------------------------------------------------

// The fixtures' figure and its children by type.
const CPgFigure* FigureOf(const CSlateDoc& doc) { return static_cast<const CPgFigure*>(doc.GetObjects().front()); }

// Gives the first child of the type, or null if there is none. It relies on the document's first
// object being a figure.
template <class T>
T* ChildOf(const CSlateDoc& doc)
{
    for (CPgObject* c : FigureOf(doc)->GetChildren())
        if (auto* t = dynamic_cast<T*>(c))
            return t;
    return nullptr;
}

TEST(TriangleLineFiles, FixturesLoadWithTheirGeometryAndSaveBackAsTheyWere)
{
    {
        auto doc = Load(LoadHexFixture("median.fir.hex"));
        ASSERT_NE(doc, nullptr);
        CActiveDocScope active(doc.get());
        auto* median = ChildOf<CPgCevian>(*doc);
        ASSERT_NE(median, nullptr);
        EXPECT_EQ(median->GetKind(), CPgCevian::MEDIAN);
        // The same object is expected, not just the same position: on loading, the stored id has
        // to lead back to the triangle's own vertex, so that the median follows it.
        EXPECT_EQ(median->GetEnd1(), ChildOf<CPgTriangle>(*doc)->GetVertex(0));
        EXPECT_EQ(median->GetEnd2()->GetPos(), CPoint(45, 60));
        EXPECT_EQ(DescribeByteDifference(Save(*doc), "median.fir.hex"), "");
    }
    {
        auto doc = Load(LoadHexFixture("midline.fir.hex"));
        ASSERT_NE(doc, nullptr);
        CActiveDocScope active(doc.get());
        auto* midline = ChildOf<CPgMidline>(*doc);
        ASSERT_NE(midline, nullptr);
        // This is the midline of vertex 1, so its first end is the middle of V1V2, the very point
        // that is the median's foot above, and its second end the middle of V0V1.
        EXPECT_EQ(midline->GetEnd1()->GetPos(), CPoint(45, 60));
        EXPECT_EQ(midline->GetEnd2()->GetPos(), CPoint(15, 30));
        EXPECT_EQ(DescribeByteDifference(Save(*doc), "midline.fir.hex"), "");
    }
    {
        auto doc = Load(LoadHexFixture("altitude.fir.hex"));
        ASSERT_NE(doc, nullptr);
        CActiveDocScope active(doc.get());
        auto* altitude = ChildOf<CPgAltitude>(*doc);
        auto* extension = ChildOf<CPgSideExtension>(*doc);
        auto* mark = ChildOf<CPgRightAngleMark>(*doc);
        ASSERT_TRUE(altitude && extension && mark);
        EXPECT_EQ(altitude->GetEnd1()->GetPos(), CPoint(150, 50));
        EXPECT_EQ(altitude->GetEnd2()->GetPos(), CPoint(150, 0));
        EXPECT_EQ(extension->GetEnd1(), altitude->GetEnd2());
        EXPECT_EQ(extension->GetEnd2()->GetPos(), CPoint(100, 0));
        EXPECT_EQ(mark->GetLegLine(), altitude);
        EXPECT_EQ(DescribeByteDifference(Save(*doc), "altitude.fir.hex"), "");
    }
}

TEST(TriangleLineFiles, ConstructionsWriteWhatTheFixturesHold)
{
    // Draws the triangle by the full gesture and leaves its corners as they fall, because the
    // fixtures hold exactly that triangle. The order in which objects are made fixes their ids and
    // so the bytes.
    const auto withTriangle = [](CSlateDoc& doc) {
        auto* figure = new CPgFigure(true);
        doc.AddObject(figure);
        auto* t = new CPgTriangle(true, 0, 0);
        t->CreateButtonDown(0, 0, 0);
        t->CreateMouseMove(0, 40, 40);
        t->CreateButtonUp(0, 90, 60);
        figure->AddChild(t);
        return std::make_pair(figure, t);
    };
    {
        CSlateDoc doc;
        CActiveDocScope active(&doc);
        auto [figure, t] = withTriangle(doc);
        figure->AddChild(new CPgCevian(true, t, CPgCevian::MEDIAN, 0));
        EXPECT_EQ(DescribeByteDifference(Save(doc), "median.fir.hex"), "");
    }
    {
        CSlateDoc doc;
        CActiveDocScope active(&doc);
        auto [figure, t] = withTriangle(doc);
        figure->AddChild(new CPgMidline(true, t, 1));
        EXPECT_EQ(DescribeByteDifference(Save(doc), "midline.fir.hex"), "");
    }
    {
        CSlateDoc doc;
        CActiveDocScope active(&doc);
        auto* figure = new CPgFigure(true);
        doc.AddObject(figure);
        CPgFreePoint* p[3] = {new CPgFreePoint(true, 0, 0), new CPgFreePoint(true, 100, 0),
                              new CPgFreePoint(true, 150, 50)};
        for (CPgFreePoint* q : p)
            figure->AddChild(q);
        // The order of construction matters: the altitude comes after its three points and before
        // the extension and the mark, which both refer to it. The ids used in the damage test, 4
        // for the altitude, 5 for its foot and 6 for the extension, follow from it.
        auto* altitude = new CPgAltitude(true, p[0], p[1], p[2], 2);
        figure->AddChild(altitude);
        figure->AddChild(new CPgSideExtension(true, altitude, p[0], p[1]));
        figure->AddChild(new CPgRightAngleMark(true, altitude, p[0], p[1]));
        EXPECT_EQ(DescribeByteDifference(Save(doc), "altitude.fir.hex"), "");
    }
}

TEST(TriangleLineFiles, DamagedRecordsAreRefused)
{
    // Offsets of the fields after the plane-object part of a record found by its code and id.
    const auto own = [](const std::vector<std::uint8_t>& b, std::int32_t code, std::int32_t id) {
        // The type code and the id stand side by side at the start of a record, and searching for
        // both avoids stopping at another record of the same type.
        std::uint8_t key[8];
        std::memcpy(key, &code, 4);
        std::memcpy(key + 4, &id, 4);
        const auto at = std::search(b.begin(), b.end(), key, key + 8);
        // From the start of the record the own fields lie 4 + 24 + 76 = 104 bytes on. A record
        // that is not found gives the size of the data, which the ASSERT_LT checks below turn into
        // a failure instead of a write past the end.
        return at == b.end() ? b.size() : std::size_t(at - b.begin()) + 4 + 24 + 76;
    };
    const auto median = LoadHexFixture("median.fir.hex");
    const auto altitude = LoadHexFixture("altitude.fir.hex");
    ASSERT_NE(Load(median), nullptr);
    ASSERT_NE(Load(altitude), nullptr);
    const std::size_t m = own(median, TC_CEVIAN, 8);
    const std::size_t a = own(altitude, TC_ALTITUDE, 4);
    const std::size_t e = own(altitude, TC_SIDE_EXTENSION, 6);
    ASSERT_LT(m, median.size());
    ASSERT_LT(a, altitude.size());
    ASSERT_LT(e, altitude.size());
    struct Case {
        const char* what;
        // Points to one of the two vectors above, which outlive the table. The damage goes into a
        // copy, so the rows do not affect one another.
        const std::vector<std::uint8_t>* good;
        std::size_t at;
        std::int32_t value;
    };
    // From the start of their own fields a median holds mode, vertex, kind and triangle id, 4
    // bytes apart. The three points have ids 1 to 3, so writing 2 over the altitude's first point
    // repeats its second, and 6 names the extension, which comes later in the file. Several ids
    // belong to real objects of the wrong type, so a lookup that only asks whether the id exists
    // would let them pass.
    const Case cases[] = {
        {"mode 2", &median, m, 2},
        {"vertex 3", &median, m + 4, 3},
        {"vertex -1", &median, m + 4, -1},
        {"kind 2", &median, m + 8, 2},
        {"triangle id naming a side", &median, m + 12, 5},
        {"triangle id naming a vertex", &median, m + 12, 2},
        {"triangle id naming the median", &median, m + 12, 8},
        {"triangle id unknown", &median, m + 12, 77},
        {"a point twice", &altitude, a + 8, 2},
        {"point id naming nothing read yet", &altitude, a + 16, 6},
        {"altitude id naming a point", &altitude, e, 3},
        {"altitude id naming its foot", &altitude, e, 5},
        {"extension mode 2", &altitude, e + 4, 2},
        {"base point naming the altitude", &altitude, e + 8, 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto bytes = *k.good;
        PutInt32(bytes, k.at, k.value);
        EXPECT_EQ(Load(bytes), nullptr);
    }
}

} // namespace
