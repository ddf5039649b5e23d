/*
 * Exercises a plane figure through a real document: collecting and recomputing dependents,
 * deleting, merging, stretching, hit testing, dragging, copying and building children by tool
 * number. The tests share a fixture whose document is made active before any object is created,
 * then add children parents first, so that identifiers rise in creation order. Propagation tests
 * use a stand-alone tracer object with a known dependency graph, while the others use real points
 * and lines whose coordinates can be worked out by hand. The last test needs no document contents
 * and compares the identifier index with a standard map over random edits.
 */
#include "document/SlateDoc.h"
#include "plane/lines/Lines.h"
#include "plane/base/PgFigure.h"
#include "plane/points/Points.h"
#include "platform/Archive.h"
#include "platform/MemFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <unordered_map>

namespace {

// A plane object that only records when it is recomputed and whom it depends on,
// following the recursive rule: a parent, or something a parent depends on.
class Tracer : public CPgObject {
public:
    // The parents must exist before the object is made, so the graph cannot contain a cycle and
    // the recursion in DependsOn ends.
    Tracer(std::vector<int>* log, std::vector<Tracer*> parents) : CPgObject(true, 0, 0), m_log(log), m_parents(parents) {}
    int GetTypeCode() const override { return TC_SEGMENT; } // any plane code
    int GetBaseTypeCode() const override { return TC_LINE; }
    void Draw(CDC*) override {}
    void Recompute() override
    {
        // The random graph test passes a null log, because it compares lists of dependents and
        // recomputes nothing.
        if (m_log)
            m_log->push_back(GetId());
    }
    // Depth-first search through the parents. An object without parents depends on nothing, and an
    // object does not count as its own dependent.
    bool DependsOn(int id) const override
    {
        for (const Tracer* p : m_parents)
            if (p->GetId() == id || p->DependsOn(id))
                return true;
        return false;
    }
    // Reports direct parents only, and reports a parent twice if it was given twice. Whoever
    // collects dependents from this must not list the child twice.
    void ForEachParent(const std::function<void(CPgObject*)>& fn) const override
    {
        for (Tracer* p : m_parents)
            fn(p);
    }

private:
    // Not owned. One log is shared by several tracers, so it shows the order of recomputing across
    // objects.
    std::vector<int>* m_log;
    std::vector<Tracer*> m_parents;
};

class FigureTest : public testing::Test {
protected:
    CSlateDoc doc;
    // Declared after doc because it takes its address; members are destroyed in reverse, so the
    // scope ends while the document still exists.
    CActiveDocScope active{&doc};

    CPgFigure* NewFigure()
    {
        auto* f = new CPgFigure(true);
        doc.AddObject(f);
        return f;
    }
    // Keeps the order of the list, so comparing the results checks the order as well as the
    // contents.
    static std::vector<int> Ids(const std::vector<CPgObject*>& list)
    {
        std::vector<int> ids;
        for (const CPgObject* o : list)
            ids.push_back(o->GetId());
        return ids;
    }
};

} // namespace

TEST_F(FigureTest, DependentsAreRecomputedInAscendingIdentifierOrder)
{
    std::vector<int> log;
    CPgFigure* f = NewFigure();
    auto* root = new Tracer(&log, {});
    // Children are added as soon as they are made, parents before the objects that rest on them.
    f->AddChild(root);
    auto* a = new Tracer(&log, {root});
    f->AddChild(a);
    auto* unrelated = new Tracer(&log, {});
    f->AddChild(unrelated);
    auto* b = new Tracer(&log, {a});
    f->AddChild(b);
    auto* c = new Tracer(&log, {root, b});
    f->AddChild(c);
    // Collecting adds to what is already in the list, so it is emptied before a new propagation.
    f->ClearDependents();
    f->CollectDependents(root);
    f->RecomputeDependents(false);
    // Here a rests on root, b reaches it through a, and c reaches it both directly and through b,
    // yet c is logged once. The root and the unrelated object are not recomputed.
    EXPECT_EQ(log, (std::vector<int>{a->GetId(), b->GetId(), c->GetId()}));
    // Collecting again for another root merges without duplicates, still in order.
    f->CollectDependents(a);
    // From a, the objects b and c are found a second time. The entry for a itself comes from the
    // first collection.
    EXPECT_EQ(Ids(f->GetDependents()), (std::vector<int>{a->GetId(), b->GetId(), c->GetId()}));
}

TEST_F(FigureTest, LinearDependentsEqualTheRecursiveDefinition)
{
    // The fixed seed gives the same graphs on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round) {
        CPgFigure* f = NewFigure();
        std::vector<Tracer*> made;
        for (int i = 0; i < 60; ++i) {
            std::vector<Tracer*> parents;
            // The first object gets no parents, since a remainder by an empty list's size would
            // divide by zero. Later ones draw 0 to 2 earlier objects, possibly the same one twice.
            const int n = made.empty() ? 0 : int(rng() % 3);
            for (int k = 0; k < n; ++k)
                parents.push_back(made[rng() % made.size()]);
            made.push_back(new Tracer(nullptr, parents));
            f->AddChild(made.back());
        }
        for (Tracer* root : {made[0], made[5], made[30]}) {
            // The closure starts from a list holding the root, which stays in front. It is erased
            // before comparing because CollectDependents leaves the root out.
            std::vector<CPgObject*> closure{root};
            f->CollectClosure(closure);
            closure.erase(closure.begin());
            f->ClearDependents();
            f->CollectDependents(root);
            EXPECT_EQ(Ids(f->GetDependents()), Ids(closure));
        }
        doc.DeleteObject(f);
    }
}

TEST_F(FigureTest, DeletingAPointTakesItsConstructionsAndThenTheFigure)
{
    CPgFigure* f = NewFigure();
    auto* p1 = new CPgFreePoint(true, 0, 0);
    f->AddChild(p1);
    auto* p2 = new CPgFreePoint(true, 100, 0);
    f->AddChild(p2);
    auto* s = new CPgSegment(true, p1, p2);
    f->AddChild(s);
    auto* m = new CPgMidpoint(true, s);
    f->AddChild(m);
    // The identifiers are copied first, because s and m must not be touched once deleting p2 has
    // removed them.
    const int segmentId = s->GetId();
    const int midpointId = m->GetId();
    EXPECT_TRUE(doc.DeleteObject(p2));
    // Of four children, p2, the segment on it and the midpoint on that segment are gone, which
    // leaves p1. Deleting p1 then empties the figure, and the document drops it.
    EXPECT_EQ(f->GetChildCount(), 1);
    EXPECT_EQ(doc.FindById(segmentId), nullptr);
    EXPECT_EQ(doc.FindById(midpointId), nullptr);
    EXPECT_TRUE(doc.DeleteObject(p1));
    EXPECT_TRUE(doc.GetObjects().empty());
}

TEST_F(FigureTest, MergingThreeFiguresKeepsAscendingIdentifiers)
{
    CPgFigure* figs[3];
    std::vector<CPgFreePoint*> points;
    for (auto& fig : figs)
        fig = NewFigure();
    // Interleave the creation so each figure holds ids from across the range.
    for (int i = 0; i < 9; ++i) {
        // The figures get points 0, 3, 6, then 1, 4, 7, then 2, 5, 8. Simply appending the lists
        // would put 1 after 6, so the merge has to interleave them.
        points.push_back(new CPgFreePoint(true, 10 * i, 0));
        figs[i % 3]->AddChild(points.back());
    }
    for (CPgFigure* fig : figs)
        fig->DeselectAllChildren();
    // The only selected child sits in a figure that is merged away, so the check below shows that
    // its selection moves along with it.
    figs[2]->SelectChild(points[2]);
    for (CPgFigure* fig : figs)
        doc.AddToSelection(fig);
    figs[0]->MergeFigure(figs[1]);
    figs[0]->MergeFigure(figs[2]);
    ASSERT_EQ(doc.GetObjects().size(), 1u);
    const auto& children = figs[0]->GetChildren();
    EXPECT_EQ(children.size(), 9u);
    EXPECT_TRUE(std::is_sorted(children.begin(), children.end(),
                               [](const CPgObject* a, const CPgObject* b) { return a->GetId() < b->GetId(); }));
    EXPECT_EQ(figs[0]->GetSelectedChildren(), std::vector<CSlateBase*>{points[2]});
    // Point 4 came from the second figure; finding it by identifier shows the lookup still works
    // after its figure has left the document.
    EXPECT_EQ(doc.FindById(points[4]->GetId()), points[4]);
}

TEST_F(FigureTest, CornerStretchKeepsTheAspectRatio)
{
    CPgFigure* f = NewFigure();
    f->AddChild(new CPgFreePoint(true, 18, 18));
    f->AddChild(new CPgFreePoint(true, 114, 64));
    f->RecomputeBounds();
    // The frame lies 18 beyond the outer points: 18 - 18 = 0, 114 + 18 = 132 and 64 + 18 = 82.
    ASSERT_EQ(f->GetBoundRect(), CRect(0, 0, 132, 82));
    // The hit test comes before the drag because it records in the hit code which handle was
    // pressed. The press is 4 units inside the corner (132, 82).
    ASSERT_EQ(f->HitTest(128, 78), HIT_HANDLE);
    ASSERT_EQ(f->GetHitCode(), 103);
    f->BeginHandleDrag(128, 78);
    f->HandleDrag(138, 178);
    f->EndHandleDrag(138, 178);
    // The mouse moves by (10, 100), but the width decides. Without its margin of 16 the frame was
    // 100 by 50; 10 more in width gives 5 more in height, so 110 by 55, and the 90 or so extra
    // units downward are ignored.
    EXPECT_EQ(f->GetBoundRect(), CRect(0, 0, 142, 87));
    EXPECT_EQ(f->GetBoundRect().Inflated(-16), CRect(16, 16, 126, 71));
}

TEST_F(FigureTest, InsideOutStretchRestoresTheFrame)
{
    CPgFigure* f = NewFigure();
    f->AddChild(new CPgFreePoint(true, 18, 18));
    f->AddChild(new CPgFreePoint(true, 114, 64));
    f->RecomputeBounds();
    ASSERT_EQ(f->HitTest(128, 78), HIT_HANDLE);
    f->BeginHandleDrag(128, 78);
    // This target lies far past the opposite corner (0, 0), which would turn the frame over. The
    // old frame must be back already during the drag, before any EndHandleDrag.
    f->HandleDrag(-500, -500);
    EXPECT_EQ(f->GetBoundRect(), CRect(0, 0, 132, 82));
}

TEST_F(FigureTest, HitTestPrefersPointsAndTheFrameCountsOnlyOnItsBand)
{
    CPgFigure* f = NewFigure();
    auto* p1 = new CPgFreePoint(true, 20, 50);
    f->AddChild(p1);
    auto* p2 = new CPgFreePoint(true, 200, 50);
    f->AddChild(p2);
    auto* s = new CPgSegment(true, p1, p2);
    f->AddChild(s);
    f->RecomputeBounds();
    // The segment ends here too, so both objects are under the cursor and the point has to win.
    EXPECT_EQ(f->HitTest(20, 50), HIT_PART);
    EXPECT_EQ(f->GetHitChild(), p1);
    EXPECT_EQ(f->HitTest(100, 50), HIT_PART);
    EXPECT_EQ(f->GetHitChild(), s);
    // The frame's top is at 50 - 18 = 32, so y = 36 is on its band. At y = 45 the cursor is 13
    // below the top and 5 above the segment, too far from both.
    EXPECT_EQ(f->HitTest(100, 36), HIT_EDGE); // the top band
    EXPECT_EQ(f->HitTest(100, 45), HIT_NONE); // empty inside
    EXPECT_EQ(f->HitTest(100, 200), HIT_NONE);
}

TEST_F(FigureTest, DraggingAFreePointRecomputesWhatIsBuiltOnIt)
{
    CPgFigure* f = NewFigure();
    auto* p1 = new CPgFreePoint(true, 0, 0);
    f->AddChild(p1);
    auto* p2 = new CPgFreePoint(true, 100, 0);
    f->AddChild(p2);
    auto* s = new CPgSegment(true, p1, p2);
    f->AddChild(s);
    auto* m = new CPgMidpoint(true, s);
    f->AddChild(m);
    doc.AddToSelection(f);
    f->DeselectAllChildren();
    f->SetMode(FM_IDLE);

    doc.StartPartDrag(0, 100, 0); // selects p2 (mode 2 -> 1)
    // The first press only selects the point; moving it takes a second press on the point now
    // selected.
    ASSERT_EQ(f->GetSelectedChildren(), std::vector<CSlateBase*>{p2});
    doc.FinishPartDrag(0, 100, 0);
    // The test calls the document directly, so it resets the count for the new press and raises it
    // for each move itself.
    doc.m_nDragCount = 0;
    doc.m_nState = InteractionState::ChildDrag; // what the mouse machine sets for a part drag
    doc.StartPartDrag(0, 100, 0); // a press on the selected point: a move
    for (int i = 1; i <= 4; ++i) {
        doc.m_nDragCount = i;
        // The mouse passes (125, 50), (150, 100) and (175, 150) and ends at (200, 200), an offset
        // of (100, 200) from the press.
        doc.ContinuePartDrag(0, 100 + 25 * i, 50 * i);
    }
    doc.FinishPartDrag(0, 200, 200);
    EXPECT_EQ(p2->GetPos(), CPoint(200, 200));
    // The midpoint rests on p2 only through the segment, so its new place, halfway between (0, 0)
    // and (200, 200), proves that indirect dependents follow.
    EXPECT_EQ(m->GetPos(), CPoint(100, 100));
    EXPECT_EQ(s->GetBoundRect(), CRect(0, 0, 200, 200));
    // The move is one closed journal record.
    EXPECT_TRUE(doc.m_journal.CanUndo());
    EXPECT_FALSE(doc.m_journal.IsOpen());
}

TEST_F(FigureTest, CopyRoundTripGivesNewIdentifiersAndAnOffset)
{
    CPgFigure* f = NewFigure();
    auto* p1 = new CPgFreePoint(true, 10, 20);
    f->AddChild(p1);
    auto* p2 = new CPgFreePoint(true, 110, 20);
    f->AddChild(p2);
    auto* s = new CPgSegment(true, p1, p2);
    f->AddChild(s);
    f->AddChild(new CPgMidpoint(true, s));
    f->RecomputeBounds();

    CMemFile clip;
    f->SaveTo(clip);
    // Saving leaves the position at the end of the data, so it is set back before reading.
    clip.Seek(0);
    // Taken after the originals exist: an identifier from here on must belong to the copy.
    const int before = doc.m_nNextId;
    CPgFigure copy;
    copy.LoadFrom(clip);
    ASSERT_FALSE(copy.LoadFailed());
    ASSERT_EQ(copy.GetChildCount(), 4);
    const auto& c = copy.GetChildren();
    for (const CPgObject* o : c)
        EXPECT_GE(o->GetId(), before);
    auto* s2 = static_cast<CPgSegment*>(c[2]);
    // The copied segment must point at the copied ends, not at p1 and p2, although the saved data
    // names the originals' identifiers.
    EXPECT_EQ(s2->GetEnd1(), c[0]);
    EXPECT_EQ(s2->GetEnd2(), c[1]);
    // The offset is 50 both ways: (10, 20) becomes (60, 70), and the midpoint (60, 20) becomes
    // (110, 70).
    EXPECT_EQ(static_cast<CPgPoint*>(c[0])->GetPos(), CPoint(60, 70));
    EXPECT_EQ(static_cast<CPgPoint*>(c[3])->GetPos(), CPoint(110, 70));
    EXPECT_EQ(copy.GetBoundRect(), f->GetBoundRect().Offset(50, 50));
    EXPECT_TRUE(copy.GetSelectedChildren().empty());
}

TEST_F(FigureTest, DamagedClipboardBlockIsRefused)
{
    CPgFigure* f = NewFigure();
    auto* p1 = new CPgFreePoint(true, 10, 20);
    f->AddChild(p1);
    auto* p2 = new CPgFreePoint(true, 110, 20);
    f->AddChild(p2);
    f->AddChild(new CPgSegment(true, p1, p2));
    CMemFile clip;
    f->SaveTo(clip);
    auto bytes = clip.Data();
    // The segment names a point that was never pasted.
    const std::int32_t missing = 999;
    // The segment is the last child saved and its record closes with the identifier of its second
    // end, so the last 4 bytes are the ones to change.
    std::memcpy(bytes.data() + bytes.size() - 4, &missing, 4);
    CMemFile bad(bytes);
    CPgFigure copy;
    copy.LoadFrom(bad);
    EXPECT_TRUE(copy.LoadFailed());
}

namespace {

// Tool inputs picked the way the user picks them: figure by figure, child by child.
void Pick(CSlateDoc& doc, std::initializer_list<CPgObject*> children)
{
    // The old selection goes first, so that inputs left from an earlier step do not mix with the
    // new ones. Each child must already belong to a figure.
    doc.DeselectAll();
    for (CPgObject* child : children) {
        CPgFigure* f = child->GetFigure();
        doc.AddToSelection(f);
        f->SelectChild(child);
    }
    // Runs after the whole selection is made, since the tools read their inputs from the document
    // and are not handed them.
    doc.UpdateToolInputs();
}

} // namespace

TEST_F(FigureTest, ConstructionToolsMakeTheirObjectsFromTheInputs)
{
    CPgFigure* f = NewFigure();
    auto* a = new CPgFreePoint(true, 0, 0);
    f->AddChild(a);
    auto* b = new CPgFreePoint(true, 200, 0);
    f->AddChild(b);
    auto* c = new CPgFreePoint(true, 100, -100);
    f->AddChild(c);
    f->DeselectAllChildren();

    struct Case {
        int tool;
        std::vector<CPgObject*> inputs;
        std::vector<int> madeTypes; // children added, in order
    };
    Pick(doc, {a, b});
    CPgObject* seg = f->AddByTool(32785);
    ASSERT_NE(seg, nullptr);
    EXPECT_EQ(seg->GetTypeCode(), TC_SEGMENT);
    EXPECT_EQ(doc.m_nTool, -1);

    const Case cases[] = {
        {32787, {seg}, {TC_EXTENSION, TC_EXTENSION}},
        {32807, {seg, c}, {TC_PERPENDICULAR, TC_RIGHT_ANGLE_MARK}}, // the point is taken first
        {32824, {c, seg}, {TC_PARALLEL}},
        {32879, {seg}, {TC_MIDPOINT}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.tool);
        f->DeselectAllChildren();
        doc.DeselectAll();
        doc.AddToSelection(f);
        for (CPgObject* in : k.inputs)
            f->SelectChild(in);
        doc.UpdateToolInputs();
        const std::size_t before = f->GetChildren().size();
        // Setting the tool here gives meaning to the later check for -1: without it the value
        // would still be -1 from the previous construction.
        doc.m_nTool = k.tool;
        CPgObject* made = f->AddByTool(k.tool);
        ASSERT_NE(made, nullptr);
        std::vector<int> types;
        // New children have the highest identifiers and so stand at the end; the slice from the
        // old count holds just what the tool added.
        for (std::size_t i = before; i < f->GetChildren().size(); ++i)
            types.push_back(f->GetChildren()[i]->GetTypeCode());
        EXPECT_EQ(types, k.madeTypes);
        // A tool may add several children, such as a perpendicular and its mark. The one returned
        // is also first in the selection.
        EXPECT_EQ(f->GetSelectedChildren().front(), made);
        EXPECT_EQ(doc.m_nTool, -1);
    }
    // Two straight objects meet in an intersection point.
    auto* perpendicular = f->GetChildren()[6];
    // Four children came before the table, and its first case added two extensions, so index 6 is
    // the perpendicular. It runs through c at x = 100 and meets the segment on y = 0.
    Pick(doc, {seg, perpendicular});
    auto* x = static_cast<CPgPoint*>(f->AddByTool(32880));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->GetPos(), CPoint(100, 0));
}

TEST_F(FigureTest, DrawingToolsCreateByMouseAndPointOnLineByClick)
{
    // A point drawn with the point tool in a new figure.
    auto* f = new CPgFigure(true);
    doc.AddCreatingFigure(f);
    // The figure under creation is also set here, before the mouse calls, and CommitNewObject ends
    // the creation after the button is released.
    doc.m_pCreating = f;
    doc.m_nTool = 32774;
    f->CreateButtonDown(0, 40, 50);
    f->CreateMouseMove(0, 60, 70);
    f->CreateButtonUp(0, 60, 70);
    doc.CommitNewObject();
    ASSERT_EQ(f->GetChildCount(), 1);
    auto* p = static_cast<CPgPoint*>(f->GetChildren()[0]);
    // The release position counts, not the press at (40, 50).
    EXPECT_EQ(p->GetPos(), CPoint(60, 70));
    EXPECT_EQ(p->GetBoundRect(), CRect(58, 68, 62, 72));
    EXPECT_TRUE(f->IsSelected());

    // A line drawn by press, drag and release.
    auto* g = new CPgFigure(true);
    doc.AddCreatingFigure(g);
    doc.m_pCreating = g;
    doc.m_nTool = 32775;
    g->CreateButtonDown(0, 100, 100);
    g->CreateMouseMove(0, 200, 150);
    g->CreateButtonUp(0, 300, 100);
    doc.CommitNewObject();
    auto* line = static_cast<CPgLine*>(g->GetChildren().at(0));
    EXPECT_EQ(line->GetEnd1()->GetPos(), CPoint(100, 100));
    EXPECT_EQ(line->GetEnd2()->GetPos(), CPoint(300, 100));

    // Point on line: a click that misses the line cancels the tool.
    Pick(doc, {line});
    doc.m_nTool = 32789;
    // The line runs along y = 100, so this click is 60 units off.
    g->CreateButtonDown(0, 200, 160);
    EXPECT_EQ(doc.m_nTool, -1);
    EXPECT_EQ(g->GetChildCount(), 1);
    // A click on it makes the point there.
    doc.m_nTool = 32789;
    // The miss has cleared the tool, hence it is set again. This click is 2 units off, near enough
    // to count, and the point lands on the line itself at (250, 100).
    g->CreateButtonDown(0, 250, 102);
    ASSERT_EQ(g->GetChildCount(), 2);
    auto* on = static_cast<CPgPoint*>(g->GetChildren()[1]);
    EXPECT_EQ(on->GetTypeCode(), TC_POINT_ON_LINE);
    EXPECT_EQ(on->GetPos(), CPoint(250, 100));
    EXPECT_EQ(doc.m_nTool, -1);
}

TEST_F(FigureTest, GroupingMergesTheSelectedFiguresIntoTheFirst)
{
    CPgFigure* figs[3];
    CPgFreePoint* pts[3];
    for (int i = 0; i < 3; ++i) {
        figs[i] = NewFigure();
        pts[i] = new CPgFreePoint(true, 100 * i, 0);
        figs[i]->AddChild(pts[i]);
        figs[i]->DeselectAllChildren();
    }
    // The order of picking matters: the third figure is selected first, so it is the one that
    // survives the merge.
    Pick(doc, {pts[2], pts[0]});
    doc.AddToSelection(figs[1]);
    doc.m_journal.BeginUndoRecord(JournalOp::Merge);
    doc.MergeSelectedFigures();
    doc.m_journal.EndUndoRecord();
    ASSERT_EQ(doc.GetObjects().size(), 1u);
    EXPECT_EQ(doc.GetObjects().front(), figs[2]);
    EXPECT_EQ(doc.GetSelection(), std::vector<CSlateBase*>{figs[2]});
    // Children are ordered by identifier, while the selection below keeps the order of picking.
    // The second point was not selected and stays so.
    EXPECT_EQ(Ids(figs[2]->GetChildren()), (std::vector<int>{pts[0]->GetId(), pts[1]->GetId(), pts[2]->GetId()}));
    EXPECT_EQ(figs[2]->GetSelectedChildren(), (std::vector<CSlateBase*>{pts[2], pts[0]}));

    // The journal's dependents of a point: the point and what rests on it.
    auto* s = new CPgSegment(true, pts[0], pts[1]);
    figs[2]->AddChild(s);
    // The list is both input and result, and the given point stays in it, unlike in the figure's
    // own CollectDependents.
    std::vector<CSlateBase*> list{pts[1]};
    doc.CollectDependents(list);
    EXPECT_EQ(list, (std::vector<CSlateBase*>{pts[1], s}));
}

// The figure's identifier index against a standard map, through random entries,
// replacements and removals: removals shift probe runs back, and a lookup after a
// wrong shift misses an identifier that is still entered. Neighbouring and
// colliding identifiers (multiples of the table size) both occur.
TEST(IdIndexTest, AgreesWithAStandardMapThroughRandomEdits)
{
    // Owns the objects for the whole test, since index and model hold plain pointers. With just
    // six of them, an erase often meets the object that is really entered.
    std::vector<std::unique_ptr<CPgFreePoint>> objects;
    for (int i = 0; i < 6; ++i)
        objects.push_back(std::make_unique<CPgFreePoint>(true, i, i));
    for (const unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 rng(seed);
        CIdIndex index;
        std::unordered_map<int, CPgObject*> model;
        const auto randomId = [&] {
            // Draws from 0 to 199, from multiples of 1024 up to 7168, or from -32 to 31. The
            // ranges overlap, so identifiers recur and negative ones are covered.
            switch (rng() % 3) {
            case 0: return int(rng() % 200);
            case 1: return int(rng() % 8) * 1024;
            default: return int(rng() % 64) - 32;
            }
        };
        for (int step = 0; step < 20000; ++step) {
            const int id = randomId();
            CPgObject* obj = objects[rng() % objects.size()].get();
            switch (rng() % 4) {
            case 0:
            case 1: {
                // Without replace, an identifier already entered keeps its old object, which is
                // what emplace does in the model.
                const bool replace = rng() % 2 == 0;
                index.Insert(id, obj, replace);
                if (replace)
                    model[id] = obj;
                else
                    model.emplace(id, obj);
                break;
            }
            case 2: {
                // Removes the entry only if it holds this very object; the model makes the same
                // comparison before erasing.
                index.EraseIf(id, obj);
                if (const auto it = model.find(id); it != model.end() && it->second == obj)
                    model.erase(it);
                break;
            }
            default:
                // Clearing is possible only at steps 0, 5000, 10000 and 15000, and only if this
                // branch is drawn, so the index has time to fill. Otherwise the step changes
                // nothing.
                if (step % 5000 == 0) {
                    index.Clear();
                    model.clear();
                }
                break;
            }
            ASSERT_EQ(index.Size(), model.size()) << "seed " << seed << " step " << step;
            // These fixed probes also ask for identifiers that are not entered, which must give
            // null; the loop after it checks that everything entered is found.
            for (int probe = -32; probe < 200; probe += 7) {
                const auto it = model.find(probe);
                ASSERT_EQ(index.Find(probe), it == model.end() ? nullptr : it->second) << "seed " << seed << " step " << step;
            }
            for (const auto& [key, value] : model)
                ASSERT_EQ(index.Find(key), value) << "seed " << seed << " step " << step << " id " << key;
        }
    }
}
