// Undoing a deletion puts every object back where it stood: each child at its place
// in its figure and each top-level object at its place in the drawing, so the
// drawing order, and the saved file, are as before the deletion.
#include "analytic/XyCoordSystem.h"
#include "core/Geometry.h"
#include "document/SlateDoc.h"
#include "interaction/Interaction.h"
#include "interaction/SlateCmd.h"
#include "plane/lines/Lines.h"
#include "plane/base/PgFigure.h"
#include "plane/points/Points.h"
#include "platform/DialogHost.h"
#include "resources/CommandIds.h"

#include "TestDrawing.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class DeleteOrderTest : public testing::Test {
protected:
    CSlateDoc doc;
    CActiveDocScope active{&doc};
    CScriptedDialogHost host;
    CDialogHostScope scope{host};
    CInteraction ui{doc};
    CSlateCmd cmd{&doc};

    CPgFigure* Last() const { return static_cast<CPgFigure*>(doc.GetObjects().back()); }
    CPgPoint* DrawPoint(int x, int y)
    {
        EXPECT_TRUE(cmd.OnCommand(ID_DRAW_POINT));
        ui.OnButtonDown(0, x, y);
        ui.OnButtonUp(0, x, y);
        return static_cast<CPgPoint*>(Last()->GetChildren().front());
    }
    CPgLine* DrawLine(CPoint a, CPoint b)
    {
        EXPECT_TRUE(cmd.OnCommand(ID_DRAW_LINE));
        ui.OnButtonDown(0, a.x, a.y);
        ui.OnMouseMove(0, (a.x + b.x) / 2, (a.y + b.y) / 2);
        ui.OnButtonUp(0, b.x, b.y);
        return static_cast<CPgLine*>(Last()->GetChildren().front());
    }
    // Exactly these children selected, in this order, with their figures.
    void Select(std::initializer_list<CPgObject*> children)
    {
        doc.DeselectAll();
        for (CPgObject* child : children) {
            doc.AddToSelection(child->GetFigure());
            child->GetFigure()->SelectChild(child);
        }
        doc.UpdateToolInputs();
        doc.SetState(InteractionState::Selected);
    }
    // The same by identifier: undo brings objects back as new ones.
    void SelectIds(std::initializer_list<int> ids)
    {
        doc.DeselectAll();
        for (int id : ids) {
            CSlateBase* obj = doc.FindById(id);
            ASSERT_NE(obj, nullptr) << id;
            if (obj->GetTypeCode() == TC_FIGURE) {
                doc.AddToSelection(obj); // the whole figure
                continue;
            }
            auto* child = static_cast<CPgObject*>(obj);
            doc.AddToSelection(child->GetFigure());
            child->GetFigure()->SelectChild(child);
        }
        doc.UpdateToolInputs();
        doc.SetState(InteractionState::Selected);
    }
    // The newest child the command made.
    CPgObject* Build(int command)
    {
        EXPECT_TRUE(cmd.IsEnabled(command)) << command;
        EXPECT_TRUE(cmd.OnCommand(command)) << command;
        return static_cast<CPgFigure*>(doc.GetSelection().front())->GetNewChild();
    }
    std::vector<int> TopLevelIds() const
    {
        std::vector<int> ids;
        for (const CSlateBase* obj : doc.GetObjects())
            ids.push_back(obj->GetId());
        return ids;
    }

    // Deletes what `select` selects, then undoes, redoes and undoes again: the
    // drawing is byte for byte the one before the deletion after each undo, and the
    // one after it after the redo.
    void ExpectDeleteUndoesExactly(const std::function<void()>& select)
    {
        const std::vector<std::uint8_t> before = Save(doc);
        select();
        ASSERT_TRUE(CInteraction::DeleteSelection(doc));
        const std::vector<std::uint8_t> deleted = Save(doc);
        ASSERT_NE(deleted, before);
        const int step = doc.m_journal.UndoIndex();
        ASSERT_TRUE(doc.Undo());
        EXPECT_EQ(Save(doc), before);
        ASSERT_TRUE(doc.Redo());
        EXPECT_EQ(Save(doc), deleted);
        EXPECT_EQ(doc.m_journal.UndoIndex(), step);
        ASSERT_TRUE(doc.Undo());
        EXPECT_EQ(Save(doc), before);
    }

    // One gesture on the selected object o, recorded as one step.
    void Gesture(const std::function<void(CPgObject*)>& gesture, CPgObject* o)
    {
        const int steps = doc.m_journal.UndoIndex();
        gesture(o);
        ASSERT_EQ(doc.m_journal.UndoIndex(), steps + 1) << "the gesture was not one step";
        doc.SetState(InteractionState::Selected);
    }

    // The drawing as it stands is one a file can hold: it reads back as it is. Top-
    // level objects and children need not lie in identifier order (drawings whose
    // undo once appended what it brought back do not).
    void ExpectReadsBackAsItIs()
    {
        const std::vector<std::uint8_t> bytes = Save(doc);
        std::unique_ptr<CSlateDoc> loaded = Load(bytes);
        ASSERT_NE(loaded, nullptr);
        CActiveDocScope loading(loaded.get());
        ASSERT_EQ(Save(*loaded), bytes);
    }
};

} // namespace

// A line with a parallel, its midpoint, a perpendicular to it and where the parallel
// and the perpendicular cross: deleting the line takes all of them.
TEST_F(DeleteOrderTest, DeletingALineWithEverythingBuiltOnItUndoesToTheSameFile)
{
    CPgLine* line = DrawLine(CPoint(100, 100), CPoint(400, 100));
    CPgPoint* p = DrawPoint(250, 200);
    Select({p, line});
    auto* parallel = static_cast<CPgLine*>(Build(ID_PARALLEL));
    Select({line});
    Build(ID_MIDPOINT);
    CPgPoint* q = DrawPoint(300, 300);
    Select({q, line});
    auto* perpendicular = static_cast<CPgLine*>(Build(ID_PERPENDICULAR));
    Select({parallel, perpendicular});
    Build(ID_INTERSECTION);
    ASSERT_EQ(doc.GetObjects().size(), 1u);
    CPgFigure* figure = Last();
    ASSERT_EQ(figure->GetChildCount(), 8); // line, P, parallel, midpoint, Q, perpendicular, mark, crossing

    const int lineId = line->GetId();
    ExpectDeleteUndoesExactly([&] { SelectIds({lineId}); });
    EXPECT_EQ(figure->GetChildCount(), 8);
    // Saved to disk as well: the same file.
    QTemporaryDir dir;
    ASSERT_TRUE(doc.SaveFile(dir.filePath("before.FIR")));
    SelectIds({lineId});
    ASSERT_TRUE(CInteraction::DeleteSelection(doc));
    ASSERT_TRUE(doc.Undo());
    ASSERT_TRUE(doc.SaveFile(dir.filePath("after.FIR")));
    QFile a(dir.filePath("before.FIR")), b(dir.filePath("after.FIR"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
}

// Children out of identifier order (as a file may hold them) come back to the
// places they held, not to where their identifiers would put them.
TEST_F(DeleteOrderTest, ChildrenReturnToTheirPlacesWhateverTheirIdentifiers)
{
    auto* figure = new CPgFigure(true);
    doc.AddObject(figure);
    auto* a = new CPgFreePoint(true, 100, 100);
    auto* b = new CPgFreePoint(true, 300, 100);
    auto* c = new CPgFreePoint(true, 200, 300);
    auto* d = new CPgFreePoint(true, 350, 250);
    auto* ab = new CPgSegment(true, a, b);
    auto* cd = new CPgSegment(true, c, d);
    auto* mid = new CPgMidpoint(true, ab);
    // Drawn in this order: every object after what it is built on, identifiers not
    // ascending.
    for (CPgObject* child : std::initializer_list<CPgObject*>{d, b, c, a, cd, ab, mid})
        figure->AppendRestored(child, [] {});
    figure->RecomputeBounds();
    ExpectReadsBackAsItIs();
    // One point with what rests on it, two points of two segments, a segment alone,
    // a dependent with a point of another segment.
    const std::vector<std::vector<int>> cases{
        {a->GetId()}, {d->GetId(), b->GetId()}, {ab->GetId()}, {mid->GetId(), c->GetId()}};
    for (const std::vector<int>& ids : cases) {
        ExpectDeleteUndoesExactly([&] {
            doc.DeselectAll();
            for (int id : ids) {
                auto* child = static_cast<CPgObject*>(doc.FindById(id));
                doc.AddToSelection(child->GetFigure());
                child->GetFigure()->SelectChild(child);
            }
            doc.UpdateToolInputs();
        });
    }
    // Deletions one after another: each undo finds the places of its own step.
    const std::vector<std::uint8_t> start = Save(doc);
    std::vector<std::vector<std::uint8_t>> states{start};
    for (const std::vector<int>& ids : {cases[3], cases[1]}) {
        doc.DeselectAll();
        for (int id : ids) {
            auto* child = static_cast<CPgObject*>(doc.FindById(id));
            ASSERT_NE(child, nullptr);
            doc.AddToSelection(child->GetFigure());
            child->GetFigure()->SelectChild(child);
        }
        ASSERT_TRUE(CInteraction::DeleteSelection(doc));
        states.push_back(Save(doc));
    }
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Save(doc), states[1]);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Save(doc), start);
    ASSERT_TRUE(doc.Redo(2));
    EXPECT_EQ(Save(doc), states[2]);
    ASSERT_TRUE(doc.Undo(2));
    EXPECT_EQ(Save(doc), start);
}

// A whole figure deleted between others, and several containers at once selected in
// any order, go back to their places in the drawing, also when the drawing does not
// hold them in identifier order.
TEST_F(DeleteOrderTest, WholeFiguresReturnToTheirPlacesInTheDrawing)
{
    std::vector<CPgFigure*> figures;
    for (int i = 0; i < 5; ++i) {
        auto* f = new CPgFigure(true);
        auto* p = new CPgFreePoint(true, 100 + 80 * i, 100);
        auto* q = new CPgFreePoint(true, 100 + 80 * i, 160);
        f->AppendRestored(p, [] {});
        f->AppendRestored(q, [] {});
        f->AppendRestored(new CPgSegment(true, p, q), [] {});
        f->RecomputeBounds();
        figures.push_back(f);
    }
    auto* system = new CXyCoordSystem(true);
    system->SetBoundRect(500, 300, 800, 500);
    CXyCurve* curve = CXyCoordSystem::MakeCurve(TC_PARABOLA);
    curve->SetId(doc.TakeNextId());
    system->AddCurve(curve);
    system->RecalcCurves();
    for (int i : {2, 0, 4, 1, 3}) { // drawing order, not identifier order
        doc.AddObject(figures[std::size_t(i)]);
        if (i == 4)
            doc.AddObject(system);
    }
    ExpectReadsBackAsItIs();
    const std::vector<int> order = TopLevelIds();
    std::vector<int> ids;
    for (CPgFigure* f : figures)
        ids.push_back(f->GetId());
    ids.push_back(system->GetId()); // index 5
    struct Case {
        const char* name;
        std::vector<int> picked; // indices into `figures`, in selection order
    };
    for (const Case& c : {Case{"one between others", {0}}, Case{"the first", {2}}, Case{"the last", {3}},
                          Case{"two, later one first", {1, 0}}, Case{"all but one", {3, 1, 2, 0}},
                          Case{"a coordinate system and a figure", {5, 0}}, Case{"all", {4, 5, 3, 2, 1, 0}}}) {
        SCOPED_TRACE(c.name);
        ExpectDeleteUndoesExactly([&] {
            doc.DeselectAll();
            for (int i : c.picked)
                doc.AddToSelection(doc.FindById(ids[std::size_t(i)]));
            doc.UpdateToolInputs();
        });
        EXPECT_EQ(TopLevelIds(), order);
    }
}

// Children of several figures selected together, one figure emptied by it: one
// step, undone to the drawing as it was.
TEST_F(DeleteOrderTest, SeveralSelectedChildrenAcrossFiguresUndoToTheSameFile)
{
    CPgLine* first = DrawLine(CPoint(100, 100), CPoint(300, 100));
    Select({first});
    CPgObject* firstMid = Build(ID_MIDPOINT);
    CPgLine* second = DrawLine(CPoint(100, 300), CPoint(300, 400));
    Select({second});
    Build(ID_MIDPOINT);
    CPgPoint* lone = DrawPoint(500, 500);
    CPgLine* third = DrawLine(CPoint(400, 100), CPoint(600, 200));
    ASSERT_EQ(doc.GetObjects().size(), 4u);
    const int secondId = second->GetId(), midId = firstMid->GetId(), loneId = lone->GetId();
    const int firstId = first->GetId(), thirdId = third->GetId();
    ExpectDeleteUndoesExactly([&] { SelectIds({secondId, midId, loneId}); });
    ExpectDeleteUndoesExactly([&] { SelectIds({loneId, firstId, thirdId, secondId}); });
}

// Group Object takes figures out of the drawing into the first one selected; its undo
// splits them off again at the places they held, so the drawing order and the file
// are as before, whichever figure was selected first.
TEST_F(DeleteOrderTest, UndoneGroupPutsTheFiguresBackWhereTheyStood)
{
    std::vector<CPgFigure*> figures;
    for (int i = 0; i < 5; ++i) {
        auto* f = new CPgFigure(true);
        auto* p = new CPgFreePoint(true, 100 + 80 * i, 100);
        auto* q = new CPgFreePoint(true, 100 + 80 * i, 160);
        f->AppendRestored(p, [] {});
        f->AppendRestored(q, [] {});
        f->AppendRestored(new CPgSegment(true, p, q), [] {});
        f->RecomputeBounds();
        figures.push_back(f);
    }
    for (int i : {2, 0, 4, 1, 3}) // drawing order, not identifier order
        doc.AddObject(figures[std::size_t(i)]);
    std::vector<int> ids;
    for (CPgFigure* f : figures)
        ids.push_back(f->GetId());
    const std::vector<int> order = TopLevelIds();
    struct Case {
        const char* name;
        std::vector<int> picked; // indices into `figures`, in selection order
    };
    for (const Case& c : {Case{"two apart", {2, 1}}, Case{"into a later one", {3, 0}},
                          Case{"three, out of order", {1, 4, 2}}, Case{"all", {0, 1, 2, 3, 4}}}) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> before = Save(doc);
        doc.DeselectAll();
        for (int i : c.picked)
            doc.AddToSelection(doc.FindById(ids[std::size_t(i)]));
        doc.UpdateToolInputs();
        doc.SetState(InteractionState::Selected);
        ASSERT_TRUE(cmd.IsEnabled(ID_GROUP));
        ASSERT_TRUE(cmd.OnCommand(ID_GROUP));
        ASSERT_EQ(doc.GetObjects().size(), order.size() + 1 - c.picked.size());
        const std::vector<std::uint8_t> grouped = Save(doc);
        ASSERT_TRUE(doc.Undo());
        EXPECT_EQ(TopLevelIds(), order);
        EXPECT_EQ(Save(doc), before);
        ASSERT_TRUE(doc.Redo());
        EXPECT_EQ(Save(doc), grouped);
        ASSERT_TRUE(doc.Undo());
        EXPECT_EQ(Save(doc), before);
    }
}

// A gesture leaves in an object what its file record holds but its journal whole
// state does not carry (a drag's start box or ratio, a shape's snapshots, a pivot
// moved or the rotation handle turned): undoing the object's deletion still gives
// back the file it had, byte for byte, and redo the one after the deletion.
TEST_F(DeleteOrderTest, UndoneDeletionGivesBackWhatTheLastGestureLeft)
{
    const auto drag = [&](CPoint from, CPoint to) {
        ui.OnButtonDown(0, from.x, from.y);
        for (int i = 1; i <= 3; ++i)
            ui.OnMouseMove(0, from.x + (to.x - from.x) * i / 3, from.y + (to.y - from.y) * i / 3);
        ui.OnButtonUp(0, to.x, to.y);
    };
    const auto drawn = [&](int tool, CPoint a, CPoint b) {
        EXPECT_TRUE(cmd.OnCommand(tool));
        drag(a, b);
        return Last()->GetChildren().back();
    };
    // Gestures on the selected object o.
    const auto corner = [&](CPgObject* o) {
        const CPoint at = GetCornerPoints(o->GetBoundRect(), 4)[3];
        ASSERT_EQ(o->HitTest(at.x, at.y), HIT_HANDLE);
        drag(at, CPoint(at.x + 37, at.y + 23));
    };
    const auto turn = [&](CPgObject* o) {
        ASSERT_TRUE(cmd.OnCommand(ID_ROTATE));
        const auto grip = PolarPoint(o->GetPivot(), 87, -o->GetAngle());
        ASSERT_TRUE(grip);
        drag(*grip, CPoint(grip->x + 41, grip->y - 57));
        ASSERT_TRUE(cmd.OnCommand(ID_ROTATE));
    };
    const auto pivot = [&](CPgObject* o) {
        ASSERT_TRUE(cmd.OnCommand(ID_ROTATE));
        const CPoint p = o->GetPivot();
        drag(p, CPoint(p.x + 43, p.y + 29));
        ASSERT_TRUE(cmd.OnCommand(ID_ROTATE));
    };
    struct Case {
        const char* name;
        std::function<CPgObject*()> make;
        std::function<void(CPgObject*)> gesture;
    };
    // Each case draws in a place of its own.
    int k = 0;
    const auto at = [&](int x, int y) { return CPoint(x + k % 4 * 1200, y + k / 4 * 1000); };
    const auto circle = [&] { return drawn(ID_DRAW_CIRCLE, at(100, 100), at(260, 260)); };
    std::vector<std::pair<const std::function<void(CPgObject*)>*, int>> made; // each case's gesture and object
    int centreId = -1;
    const auto centred = [&] {
        CPgPoint* p = DrawPoint(at(400, 300).x, at(400, 300).y);
        centreId = p->GetId();
        Select({p});
        EXPECT_TRUE(cmd.OnCommand(ID_CENTRED_CIRCLE));
        drag(at(470, 300), at(490, 300));
        return Last()->GetChildren().back();
    };
    const auto touching = [&] {
        CPgObject* c = drawn(ID_DRAW_CIRCLE, at(100, 100), at(260, 260));
        Select({c});
        return Build(ID_OBJECT_CIRCUMCIRCLE);
    };
    const auto segment = [&] { return static_cast<CPgObject*>(DrawLine(at(100, 400), at(350, 480))); };
    const auto ellipse = [&] { return drawn(ID_DRAW_ELLIPSE, at(500, 100), at(700, 220)); };
    const auto rectangle = [&] { return drawn(ID_DRAW_RECTANGLE, at(500, 400), at(650, 520)); };
    const auto quadrangle = [&] { return drawn(ID_DRAW_QUADRANGLE, at(100, 600), at(260, 720)); };
    const auto triangle = [&] { return drawn(ID_DRAW_TRIANGLE, at(800, 100), at(950, 260)); };
    const auto regular = [&] {
        host.QueueSheetAnswer({{{1000, QString::number(6)}}, IDOK, 0});
        return drawn(ID_DRAW_REGULAR_POLYGON, at(500, 600), at(640, 740));
    };
    const std::vector<Case> cases{
        {"free circle, corner", circle, corner},
        {"free circle, turned", circle, turn},
        {"free circle, pivot", circle, pivot},
        {"circle about a point, corner", centred, corner},
        {"circle about a point, turned", centred, turn},
        {"circle touching a circle, corner", touching, corner},
        {"segment, turned", segment, turn},
        {"segment, pivot", segment, pivot},
        {"ellipse, corner", ellipse, corner},
        {"ellipse, turned", ellipse, turn},
        {"rectangle, corner", rectangle, corner},
        {"rectangle, pivot", rectangle, pivot},
        {"quadrangle, corner", quadrangle, corner},
        {"triangle, corner", triangle, corner},
        {"triangle, pivot", triangle, pivot},
        {"regular polygon, corner", regular, corner},
        {"regular polygon, pivot", regular, pivot},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPgObject* o = c.make();
        ASSERT_NE(o, nullptr);
        Select({o});
        ASSERT_NO_FATAL_FAILURE(Gesture(c.gesture, o));
        made.emplace_back(&c.gesture, o->GetId());
        ++k;
        const int id = o->GetId();
        ExpectDeleteUndoesExactly([&] { SelectIds({id}); });
    }
    // Many at once, each again with what its last gesture left: every figure, owned
    // centres and corners among them; the circle about a point with its point.
    SCOPED_TRACE("all together");
    for (const auto& [gesture, id] : made) {
        auto* o = static_cast<CPgObject*>(doc.FindById(id));
        ASSERT_NE(o, nullptr);
        Select({o});
        ASSERT_NO_FATAL_FAILURE(Gesture(*gesture, o));
    }
    ExpectDeleteUndoesExactly([&] {
        doc.DeselectAll();
        for (CSlateBase* obj : std::vector<CSlateBase*>(doc.GetObjects()))
            doc.AddToSelection(obj);
        doc.UpdateToolInputs();
        doc.SetState(InteractionState::Selected);
    });
    ExpectDeleteUndoesExactly([&] { SelectIds({centreId}); });
}

// A point and a segment that rests on it, selected together, point first: the
// segment goes with the point, and nothing of it is drawn or asked after.
TEST_F(DeleteOrderTest, APointSelectedBeforeTheSegmentOnItDeletesBoth)
{
    CPgPoint* a = DrawPoint(100, 100);
    CPgPoint* b = DrawPoint(300, 100);
    Select({a, b});
    CPgObject* segment = Build(ID_SEGMENT);
    ASSERT_NE(segment, nullptr);
    const int aId = a->GetId(), segmentId = segment->GetId();
    ExpectDeleteUndoesExactly([&] { SelectIds({aId, segmentId}); });
    // The point taken away on its own while the segment on it is selected.
    SelectIds({segmentId});
    ASSERT_TRUE(doc.DeleteObject(doc.FindById(aId)));
    EXPECT_EQ(doc.FindById(segmentId), nullptr);
    EXPECT_EQ(doc.FindById(aId), nullptr);
}
