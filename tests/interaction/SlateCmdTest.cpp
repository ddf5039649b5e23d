/*
 * Drives the command target directly on a document, without the mouse machine, and checks which
 * commands are enabled or checked, how choosing one changes the armed tool and the interaction
 * state, and what a construction writes to the undo journal. The tests build figures by hand,
 * select children in a given order and refresh the tool inputs, because the enable rules read
 * those inputs. Small fake objects supply just a type code and bounds where a rule needs a circle,
 * a triangle or a coordinate system. Journal checks read the undo stream as 32-bit words and
 * compare its fixed beginning and end.
 */
#include "document/SlateDoc.h"
#include "interaction/SlateCmd.h"
#include "plane/lines/Lines.h"
#include "plane/base/PgFigure.h"
#include "plane/base/PlaneRegistry.h"
#include "plane/points/Points.h"
#include "resources/CommandIds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// A plane object of any family with a bound rect set by the test: stands in for
// circles, triangles and the like until their classes exist.
class FakeShape : public CPgObject {
public:
    // The bounds are set once and not computed from other objects. For a circle they carry the
    // whole geometry: the tests express centre and radius through this rect.
    FakeShape(int type, int base, CRect rc) : CPgObject(true, 0, 0), m_nType(type), m_nBase(base)
    {
        SetBoundRect(rc.left, rc.top, rc.right, rc.bottom);
    }
    int GetTypeCode() const override { return m_nType; }
    int GetBaseTypeCode() const override { return m_nBase; }
    void Draw(CDC*) override {}

private:
    int m_nType;
    int m_nBase;
};

// A top-level object that is a coordinate system as far as the rules can tell.
class FakeSystem : public CSlateBase {
public:
    // Has no curves and is no real coordinate system, so it may be used for rules and enabling
    // only, not for running a curve command.
    FakeSystem() : CSlateBase(true, 0, 0) { SetSize(100, 100); }
    int GetTypeCode() const override { return TC_COORD_SYSTEM; }
};

// Commands whose objects do not exist yet, and commands without a handler.
const int kUnbuilt[] = {
    ID_HIDE_OBJECT, ID_SHOW_ALL, ID_SELECT_PARENT, ID_SELECT_CHILD, ID_EDIT_SELECT_ALL,
    ID_CHAR_SIZE, ID_FONT, ID_DEFAULT_LINE_ATTR, ID_DEFAULT_POINT_ATTR, ID_CLEAR_ALL,
};

// The constructions that take three points or a triangle in one selected figure.
const int kOneFigureRules[] = {
    ID_TRIANGLE_CIRCUMCIRCLE, ID_TRIANGLE_INCIRCLE, ID_MEDIAN, ID_BISECTOR, ID_MIDLINE, ID_ALTITUDE,
    ID_ANGLE_MARK, ID_ARC_THREE_POINTS,
};

} // namespace

// Fixture for tests that call the commands themselves. With no mouse machine present, a test has
// to set the drag count or the state by hand wherever a rule depends on a held button.
class SlateCmdTest : public testing::Test {
protected:
    CSlateDoc doc;
    CActiveDocScope active{&doc};
    CSlateCmd cmd{&doc};

    // The enable rule alone, for commands that stay disabled until their objects exist.
    bool Rule(int id) const { return cmd.RuleHolds(id); }

    // The figure goes into the document at once, so it takes part in selection and lookup. Tests
    // use the returned pointer but never delete it.
    CPgFigure* NewFigure()
    {
        auto* f = new CPgFigure(true);
        doc.AddObject(f);
        return f;
    }
    template <class T>
    T* Add(CPgFigure* f, T* child)
    {
        // Children are deselected right after being added, so that only what Pick selects later
        // counts as a tool input.
        f->AddChild(child);
        f->DeselectAllChildren();
        return child;
    }
    CPgFreePoint* AddPoint(CPgFigure* f, int x, int y) { return Add(f, new CPgFreePoint(true, x, y)); }

    // Selects the children (and their figures) in this order, as Shift-clicks do.
    void Pick(std::initializer_list<CPgObject*> children)
    {
        // Starts from nothing, so each Pick replaces the one before, and Pick({}) is a plain way
        // to clear the selection.
        doc.DeselectAll();
        for (CPgObject* child : children) {
            CPgFigure* f = child->GetFigure();
            // The figure is selected before its child. With two children of one figure, as in
            // Pick({a, b}), the figure is passed here twice and still has to count as one selected
            // figure.
            doc.AddToSelection(f);
            f->SelectChild(child);
        }
        // Has to come last: the inputs are derived from the finished selection, and without this
        // call the rules would answer for the previous one.
        doc.UpdateToolInputs();
    }

    // The undo stream as 32-bit words.
    std::vector<int> UndoWords()
    {
        const auto& bytes = doc.m_journal.UndoStream().Data();
        // Bytes after the last whole word are left out. Copying, rather than casting the byte
        // pointer, avoids any demand on its alignment.
        std::vector<int> words(bytes.size() / 4);
        std::memcpy(words.data(), bytes.data(), words.size() * 4);
        return words;
    }

    // Returns the enabled ones among the ids asked for. Comparing whole sets makes a test fail for
    // a command that is wrongly enabled as well as for one that is missing.
    std::set<int> Enabled(std::initializer_list<int> ids) const
    {
        std::set<int> on;
        for (int id : ids)
            if (cmd.IsEnabled(id))
                on.insert(id);
        return on;
    }
};

TEST_F(SlateCmdTest, EnableRulesFollowTheToolInputs)
{
    CPgFigure* f = NewFigure();
    CPgFreePoint* a = AddPoint(f, 0, 0);
    CPgFreePoint* b = AddPoint(f, 200, 0);
    CPgFreePoint* c = AddPoint(f, 100, 100);
    CPgSegment* s = Add(f, new CPgSegment(true, a, b));
    CPgSegment* t = Add(f, new CPgSegment(true, b, c));
    CPgFigure* g = NewFigure();
    CPgFreePoint* d = AddPoint(g, 400, 0);

    struct Case {
        const char* name;
        std::initializer_list<CPgObject*> picked;
        std::set<int> enabled; // besides the drawing tools and Rotate, always on
    };
    // The expected sets cover only the commands asked about in the loop below. Three points enable
    // none of those, though other constructions accept them, as the next test shows. Picking a
    // line and a point in either order gives the same result.
    const Case cases[] = {
        {"nothing", {}, {}},
        {"one point", {a}, {}},
        {"two points", {a, b}, {ID_SEGMENT}},
        {"point then line", {a, s}, {ID_PERPENDICULAR, ID_PARALLEL}},
        {"line then point", {s, a}, {ID_PERPENDICULAR, ID_PARALLEL}},
        {"one line", {s}, {ID_EXTENSION, ID_POINT_ON_LINE, ID_MIDPOINT}},
        {"two lines", {s, t}, {ID_INTERSECTION}},
        {"three points", {a, b, c}, {}},
        {"four inputs", {a, b, c, s}, {}},
        {"points of two figures", {a, d}, {ID_SEGMENT, ID_GROUP}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Pick(k.picked);
        std::set<int> expected = k.enabled;
        expected.insert({ID_DRAW_POINT, ID_DRAW_LINE, ID_ROTATE});
        EXPECT_EQ(Enabled({ID_DRAW_POINT, ID_DRAW_LINE, ID_ROTATE, ID_SEGMENT, ID_EXTENSION, ID_POINT_ON_LINE,
                           ID_PERPENDICULAR, ID_PARALLEL, ID_MIDPOINT, ID_INTERSECTION, ID_GROUP, ID_EDIT_UNDO,
                           ID_EDIT_REDO}),
                  expected);
    }

    // A figure with a coordinate system: no tool inputs, no grouping; the curve rule
    // wants the coordinate system alone.
    auto* system = new FakeSystem();
    doc.AddObject(system);
    Pick({a, b});
    doc.AddToSelection(system);
    doc.UpdateToolInputs();
    // A mixed selection offers no inputs at all, even though two points are still selected in
    // their figure. That is why the segment, which needs only those two points, is off here.
    EXPECT_TRUE(doc.GetToolInputs().empty());
    EXPECT_EQ(Enabled({ID_SEGMENT, ID_GROUP}), std::set<int>{});
    EXPECT_FALSE(Rule(ID_CURVE_TRIGONOMETRIC));
    doc.DeselectAll();
    doc.AddToSelection(system);
    doc.UpdateToolInputs();
    // The same object that blocked the rule a moment ago satisfies it when selected alone.
    EXPECT_TRUE(Rule(ID_CURVE_TRIGONOMETRIC));
    EXPECT_TRUE(cmd.IsEnabled(ID_CURVE_TRIGONOMETRIC));
    for (int id : {ID_CURVE_FUNCTION, ID_CURVE_POLAR, ID_CURVE_PARAMETRIC})
        EXPECT_TRUE(cmd.IsEnabled(id)) << id;
}

TEST_F(SlateCmdTest, ThreePointRulesNeedOneSelectedFigureUntilGrouped)
{
    CPgFigure* f = NewFigure();
    CPgFreePoint* a = AddPoint(f, 0, 0);
    CPgFreePoint* b = AddPoint(f, 200, 0);
    CPgFreePoint* c = AddPoint(f, 100, 100);
    CPgFigure* g = NewFigure();
    CPgFreePoint* d = AddPoint(g, 100, -100);

    // All three points belong to f, so one figure is selected and every rule in the list holds.
    Pick({a, b, c});
    for (int id : kOneFigureRules) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(Rule(id));
        // Enabled exactly when the class it makes is built.
        EXPECT_EQ(cmd.IsEnabled(id), CPlaneRegistry::Get().FindTool(id) != nullptr);
    }
    EXPECT_TRUE(cmd.IsEnabled(ID_ANGLE_MARK));

    // Still three points, but d belongs to g: the number of inputs is right and the number of
    // figures is not.
    Pick({a, b, d});
    for (int id : kOneFigureRules)
        EXPECT_FALSE(Rule(id)) << id;
    Pick({a, d});
    EXPECT_TRUE(cmd.IsEnabled(ID_SEGMENT)); // two points in two figures is fine

    Pick({a, b, d});
    ASSERT_TRUE(cmd.OnCommand(ID_GROUP));
    ASSERT_EQ(doc.GetObjects().size(), 1u);
    // There is no new Pick after the grouping. The three points must still be the inputs, now
    // inside one figure, for the rules to hold.
    for (int id : kOneFigureRules)
        EXPECT_TRUE(Rule(id)) << id;

    // A single triangle serves the triangle rules but not the three-point ones.
    auto* triangle = Add(f, new FakeShape(TC_TRIANGLE, TC_POLYGON, CRect(0, 0, 100, 100)));
    // One input instead of three: the type code TC_TRIANGLE has to be enough for the circumcircle,
    // the median and the similar triangle, while the angle mark and the arc still want points.
    Pick({triangle});
    EXPECT_TRUE(Rule(ID_TRIANGLE_CIRCUMCIRCLE));
    EXPECT_TRUE(Rule(ID_MEDIAN));
    EXPECT_TRUE(Rule(ID_SIMILAR_TRIANGLE));
    EXPECT_FALSE(Rule(ID_ANGLE_MARK));
    EXPECT_FALSE(Rule(ID_ARC_THREE_POINTS));
}

TEST_F(SlateCmdTest, TangentFromAPointNeedsThePointOutsideTheCircle)
{
    CPgFigure* f = NewFigure();
    CPgFreePoint* p = AddPoint(f, 100, 100);
    struct Case {
        const char* name;
        CRect circle;
        bool circleFirst;
        bool enabled;
    };
    // The point is at (100, 100). In the first case the rect is 58 wide, so R is 29, and its
    // centre (130, 100) is 30 away: outside. With R 30 the point lies on the circle and is
    // refused. Centre (121, 121) is 29.7 away, and 29.7 - 29 is cut to 0, so no tangent; centre
    // (121, 122) is 30.4 away, which leaves 1.
    const Case cases[] = {
        {"R 29, 30 apart", CRect(101, 71, 159, 129), false, true},
        {"R 29, circle picked first", CRect(101, 71, 159, 129), true, true},
        {"R 30, 30 apart", CRect(100, 70, 160, 130), false, false},
        {"R 29, 29.7 apart: truncated to 0", CRect(92, 92, 150, 150), false, false},
        {"R 29, 30.4 apart", CRect(92, 93, 150, 151), false, true},
        {"point at the centre", CRect(71, 71, 129, 129), false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto* circle = Add(f, new FakeShape(TC_FREE_CIRCLE, TC_CIRCLE, k.circle));
        if (k.circleFirst)
            Pick({circle, p});
        else
            Pick({p, circle});
        EXPECT_EQ(Rule(ID_POINT_TANGENT), k.enabled);
        EXPECT_EQ(cmd.IsEnabled(ID_POINT_TANGENT), k.enabled);
        // The circle is deselected before it is removed, so the selection does not keep an object
        // that has left its figure. Each case then starts with p as the only child.
        doc.DeselectAll();
        ASSERT_TRUE(f->RemoveChild(circle));
    }
    // Two points, or a line and a circle, are not a point and a circle.
    CPgFreePoint* q = AddPoint(f, 500, 500);
    Pick({p, q});
    EXPECT_FALSE(Rule(ID_POINT_TANGENT));
}

TEST_F(SlateCmdTest, CommonTangentRulesCompareTheBoundRects)
{
    CPgFigure* f = NewFigure();
    struct Case {
        const char* name;
        CRect a, b;
        bool outer, inner;
    };
    // A rect lying inside the other, or equal to it, allows neither kind of tangent. Partial
    // overlap allows the outer ones only. Rects that are apart allow both, and sharing the edge x
    // = 100 already counts as apart.
    const Case cases[] = {
        {"concentric", CRect(0, 0, 100, 100), CRect(25, 25, 75, 75), false, false},
        {"equal", CRect(0, 0, 100, 100), CRect(0, 0, 100, 100), false, false},
        {"overlapping", CRect(0, 0, 100, 100), CRect(50, 20, 150, 120), true, false},
        {"apart", CRect(0, 0, 100, 100), CRect(200, 0, 260, 60), true, true},
        {"touching", CRect(0, 0, 100, 100), CRect(100, 0, 200, 100), true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto* a = Add(f, new FakeShape(TC_FREE_CIRCLE, TC_CIRCLE, k.a));
        auto* b = Add(f, new FakeShape(TC_CENTRED_CIRCLE, TC_CIRCLE, k.b));
        Pick({a, b});
        EXPECT_EQ(Rule(ID_OUTER_TANGENT), k.outer);
        EXPECT_EQ(Rule(ID_INNER_TANGENT), k.inner);
        EXPECT_EQ(cmd.IsEnabled(ID_OUTER_TANGENT), k.outer);
        EXPECT_EQ(cmd.IsEnabled(ID_INNER_TANGENT), k.inner);
        // The cases list the rects in one order only; this repeats them with the picks swapped,
        // where the answer must not change.
        Pick({b, a}); // either order
        EXPECT_EQ(Rule(ID_OUTER_TANGENT), k.outer);
        EXPECT_EQ(Rule(ID_INNER_TANGENT), k.inner);
        doc.DeselectAll();
        f->RemoveChild(a);
        f->RemoveChild(b);
    }
    // A circle and a point far away: not two circles.
    auto* circle = Add(f, new FakeShape(TC_FREE_CIRCLE, TC_CIRCLE, CRect(0, 0, 100, 100)));
    CPgFreePoint* p = AddPoint(f, 500, 500);
    // The point is far outside the circle, so distance alone would pass. The rules must also look
    // at the type of both inputs.
    Pick({circle, p});
    EXPECT_FALSE(Rule(ID_OUTER_TANGENT));
    EXPECT_FALSE(Rule(ID_INNER_TANGENT));
}

TEST_F(SlateCmdTest, CommandsOfMissingClassesAndUnhandledOnesStayDisabled)
{
    // One circle selected: the circle rules hold, yet nothing of it is built.
    CPgFigure* f = NewFigure();
    auto* circle = Add(f, new FakeShape(TC_FREE_CIRCLE, TC_CIRCLE, CRect(0, 0, 100, 100)));
    Pick({circle});
    // Shows that the selection suits a circle command, so the refusals below cannot be put down to
    // an empty or unsuitable selection.
    ASSERT_TRUE(Rule(ID_POINT_ON_CIRCLE));
    // These ids are known to the command target and still refused at every entry: the enabling,
    // the check mark, choosing the command and running it as a tool.
    for (int id : kUnbuilt) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(cmd.HasCommand(id));
        EXPECT_FALSE(cmd.IsEnabled(id));
        EXPECT_FALSE(cmd.IsChecked(id));
        EXPECT_FALSE(cmd.OnCommand(id));
        EXPECT_EQ(cmd.RunTool(id, 10, 10), nullptr);
    }
    // Refused commands must leave no trace: no armed tool, no undo step, and no half-made
    // container, so f is still the only figure.
    EXPECT_EQ(doc.m_nTool, -1);
    EXPECT_EQ(doc.m_nState, InteractionState::Idle);
    EXPECT_FALSE(doc.m_journal.CanUndo());
    EXPECT_EQ(doc.GetFigures().size(), 1u);
    EXPECT_EQ(doc.m_pCreating, nullptr);

    // Not ours at all: serial mode belongs to the interaction layer.
    EXPECT_FALSE(cmd.HasCommand(ID_SERIAL_MODE));
    EXPECT_FALSE(cmd.HasCommand(0));
    EXPECT_FALSE(cmd.OnCommand(12345));
    for (int id : {ID_DRAW_POINT, ID_SEGMENT, ID_POINT_ON_LINE, ID_ROTATE, ID_GROUP, ID_EDIT_UNDO, ID_EDIT_REDO})
        EXPECT_TRUE(cmd.HasCommand(id)) << id;
}

TEST_F(SlateCmdTest, ChoosingTheArmedToolAgainDisarmsIt)
{
    CPgFigure* f = NewFigure();
    // The two AddPoint calls are arguments of one constructor call and may run in either order, so
    // nothing below relies on which point was added first.
    CPgSegment* s = Add(f, new CPgSegment(true, AddPoint(f, 0, 0), AddPoint(f, 200, 0)));
    Pick({s});
    // The point on a line comes last and needs the selected segment, so this pass also shows that
    // arming and disarming the other two tools left the selection alone.
    for (int id : {ID_DRAW_POINT, ID_DRAW_LINE, ID_POINT_ON_LINE}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(cmd.OnCommand(id));
        EXPECT_EQ(doc.m_nTool, id);
        EXPECT_EQ(doc.m_nState, InteractionState::DrawTool);
        EXPECT_TRUE(cmd.IsChecked(id));
        ASSERT_TRUE(cmd.OnCommand(id));
        EXPECT_EQ(doc.m_nTool, -1);
        EXPECT_EQ(doc.m_nState, InteractionState::Idle);
        EXPECT_FALSE(cmd.IsChecked(id));
    }
    // Another tool replaces the armed one.
    cmd.OnCommand(ID_DRAW_POINT);
    // Choosing a different tool goes straight over to it, with no need to disarm the first. Arming
    // by itself records nothing, as the last check shows.
    cmd.OnCommand(ID_DRAW_LINE);
    EXPECT_EQ(doc.m_nTool, ID_DRAW_LINE);
    EXPECT_FALSE(cmd.IsChecked(ID_DRAW_POINT));
    EXPECT_TRUE(cmd.IsChecked(ID_DRAW_LINE));
    EXPECT_FALSE(doc.m_journal.CanUndo());
}

TEST_F(SlateCmdTest, DrawingToolRecordsOneClosedCreationStep)
{
    CPgFigure* existing = NewFigure();
    AddPoint(existing, 0, 0);
    doc.AddToSelection(existing);
    ASSERT_TRUE(cmd.OnCommand(ID_DRAW_POINT));

    // A count of 0 stands for a button that is down without having moved; -1 means that no button
    // is held.
    doc.m_nDragCount = 0; // the press that runs the tool
    CSlateBase* made = cmd.RunTool(ID_DRAW_POINT, 40, 50);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetTypeCode(), TC_FIGURE);
    EXPECT_EQ(doc.m_pCreating, made);
    // The new figure is already listed among the figures but not yet among the top-level objects,
    // so code that walks GetObjects() during the drag does not meet it.
    EXPECT_EQ(doc.GetFigures(), (std::vector<CSlateBase*>{existing, made}));
    EXPECT_EQ(doc.GetObjects(), std::vector<CSlateBase*>{existing}); // joins at the release
    EXPECT_TRUE(doc.IsModified());

    // One closed step: op 1, the selection with its one figure, then type and id.
    EXPECT_EQ(doc.m_journal.UndoIndex(), 0);
    EXPECT_FALSE(doc.m_journal.IsOpen());
    EXPECT_FALSE(cmd.IsEnabled(ID_EDIT_UNDO)); // not while the point is being drawn
    doc.m_nDragCount = -1;
    EXPECT_TRUE(cmd.IsEnabled(ID_EDIT_UNDO));
    const std::vector<int> w = UndoWords();
    // Guards the iterator arithmetic below, which takes four words from the front and two from the
    // end. The words between them are not compared.
    ASSERT_GE(w.size(), 6u);
    EXPECT_EQ(std::vector<int>(w.begin(), w.begin() + 4), (std::vector<int>{1, 1, 1, existing->GetId()}));
    EXPECT_EQ(std::vector<int>(w.end() - 2, w.end()), (std::vector<int>{TC_FIGURE, made->GetId()}));
}

TEST_F(SlateCmdTest, SegmentAcrossTwoFiguresMergesThenJoins)
{
    CPgFigure* f = NewFigure();
    CPgFreePoint* p = AddPoint(f, 0, 0);
    CPgFigure* g = NewFigure();
    CPgFreePoint* q = AddPoint(g, 100, 0);
    // Identifiers are read before the command runs, because the merge takes g out of the drawing
    // and its pointer should not be used afterwards.
    const int fId = f->GetId();
    const int gId = g->GetId();
    Pick({p, q});
    ASSERT_TRUE(cmd.OnCommand(ID_SEGMENT));

    // The figure picked first survives and takes over the other's point: two points and the new
    // segment make three children.
    ASSERT_EQ(doc.GetObjects(), std::vector<CSlateBase*>{f});
    ASSERT_EQ(f->GetChildCount(), 3);
    CPgObject* seg = f->GetChildren()[2];
    EXPECT_EQ(seg->GetTypeCode(), TC_SEGMENT);
    EXPECT_EQ(doc.m_nState, InteractionState::Selected);
    EXPECT_EQ(doc.m_nTool, -1);
    // The new segment replaces the two points as input, so a construction on it can follow without
    // another pick.
    EXPECT_EQ(doc.GetToolInputs(), std::vector<CSlateBase*>{seg});
    EXPECT_EQ(doc.m_pCreating, nullptr);

    // op 1, no selection (the merge payload restores it), type, n = 2, the
    // placeholder, the merge payload, then the figure and the segment.
    EXPECT_FALSE(doc.m_journal.IsOpen());
    EXPECT_EQ(doc.m_journal.UndoIndex(), 0);
    const std::vector<int> w = UndoWords();
    ASSERT_GE(w.size(), 10u);
    EXPECT_EQ(std::vector<int>(w.begin(), w.begin() + 4), (std::vector<int>{1, 0, TC_SEGMENT, 2}));
    // Byte 16 is the fifth word, w[4]: the placeholder that is filled in once the length of the
    // merge payload is known.
    EXPECT_EQ(doc.m_journal.m_nPatchPos, 16);
    // The payload names two figures, the absorbed one first and the surviving one last.
    EXPECT_EQ(std::vector<int>(w.begin() + 5, w.begin() + 8), (std::vector<int>{2, gId, fId}));
    const int after = w[4];
    // The patched word is the offset at which the payload ends. Two words of 4 bytes follow it,
    // the figure and the segment, hence the length less 8.
    EXPECT_EQ(std::size_t(after), doc.m_journal.UndoStream().GetLength() - 8);
    EXPECT_EQ(std::vector<int>(w.end() - 2, w.end()), (std::vector<int>{fId, seg->GetId()}));
}

TEST_F(SlateCmdTest, UndoAndRedoCommandsReplayAMergingConstruction)
{
    CPgFigure* f = NewFigure();
    CPgFreePoint* p = AddPoint(f, 0, 0);
    CPgFigure* g = NewFigure();
    CPgFreePoint* q = AddPoint(g, 100, 0);
    // Undo may build objects anew, so after it everything is looked up by identifier and none of
    // the pointers above is used.
    const int fId = f->GetId(), gId = g->GetId(), pId = p->GetId(), qId = q->GetId();
    Pick({p, q});
    ASSERT_TRUE(cmd.OnCommand(ID_SEGMENT));
    const int segId = f->GetChildren().back()->GetId();
    int updates = 0;
    doc.AddUpdateListener([&] { ++updates; });

    ASSERT_TRUE(cmd.OnCommand(ID_EDIT_UNDO));
    EXPECT_GT(updates, 0);
    ASSERT_EQ(doc.GetObjects().size(), 2u);
    EXPECT_EQ(doc.FindById(segId), nullptr);
    ASSERT_NE(doc.FindById(pId), nullptr);
    ASSERT_NE(doc.FindById(qId), nullptr);
    // Both points exist again, and each has to be back in the figure it came from, under that
    // figure's old identifier.
    EXPECT_EQ(static_cast<CPgObject*>(doc.FindById(pId))->GetFigure()->GetId(), fId);
    EXPECT_EQ(static_cast<CPgObject*>(doc.FindById(qId))->GetFigure()->GetId(), gId);
    // The merge and the segment were one step, so a single undo empties the history.
    EXPECT_FALSE(cmd.IsEnabled(ID_EDIT_UNDO));
    EXPECT_TRUE(cmd.IsEnabled(ID_EDIT_REDO));

    ASSERT_TRUE(cmd.OnCommand(ID_EDIT_REDO));
    ASSERT_EQ(doc.GetObjects().size(), 1u);
    ASSERT_NE(doc.FindById(segId), nullptr);
    EXPECT_EQ(doc.FindById(segId)->GetTypeCode(), TC_SEGMENT);
    EXPECT_TRUE(cmd.IsEnabled(ID_EDIT_UNDO));
    EXPECT_FALSE(cmd.IsEnabled(ID_EDIT_REDO));
}

TEST_F(SlateCmdTest, PointOnLineWaitsForItsClick)
{
    CPgFigure* f = NewFigure();
    CPgSegment* s = Add(f, new CPgSegment(true, AddPoint(f, 0, 0), AddPoint(f, 200, 0)));
    Pick({s});
    ASSERT_TRUE(cmd.OnCommand(ID_POINT_ON_LINE));
    EXPECT_EQ(doc.m_nState, InteractionState::DrawTool); // armed: the press runs it

    // Running the tool makes no new container: it returns the figure that holds the line and waits
    // there for a second press to place the point.
    EXPECT_EQ(cmd.RunTool(ID_POINT_ON_LINE, 50, 1), f);
    EXPECT_EQ(doc.m_nState, InteractionState::Waiting);
    EXPECT_EQ(doc.m_pCreating, f);
    EXPECT_TRUE(cmd.IsChecked(ID_POINT_ON_LINE));
    EXPECT_FALSE(cmd.IsEnabled(ID_EDIT_UNDO)); // the open step is not one yet

    // The press is one unit off the line, which runs along y = 0, and still counts as a hit. Two
    // end points, the segment and the new point make four children.
    f->CreateButtonDown(0, 50, 1);
    ASSERT_EQ(f->GetChildCount(), 4);
    CPgObject* made = f->GetChildren().back();
    EXPECT_EQ(made->GetTypeCode(), TC_POINT_ON_LINE);
    EXPECT_EQ(doc.m_nState, InteractionState::Selected);
    EXPECT_FALSE(doc.m_journal.IsOpen());
    EXPECT_TRUE(cmd.IsEnabled(ID_EDIT_UNDO));
    // op 1, the selection (one figure), ..., type, n = 1, figure, new point.
    const std::vector<int> w = UndoWords();
    ASSERT_GE(w.size(), 8u);
    EXPECT_EQ(std::vector<int>(w.begin(), w.begin() + 4), (std::vector<int>{1, 1, 1, f->GetId()}));
    // The count of 1 says that one figure was involved, so no merge payload and no second figure
    // appear here.
    EXPECT_EQ(std::vector<int>(w.end() - 4, w.end()),
              (std::vector<int>{TC_POINT_ON_LINE, 1, f->GetId(), made->GetId()}));
}

TEST_F(SlateCmdTest, CancelledPointOnLineLeavesDrawingAndJournalAsBefore)
{
    // The line's figure is picked second, after a figure with nothing selected in it:
    // the construction must not merge them for a click that may never make anything.
    CPgFigure* other = NewFigure();
    AddPoint(other, 500, 500);
    CPgFigure* f = NewFigure();
    CPgSegment* s = Add(f, new CPgSegment(true, AddPoint(f, 0, 0), AddPoint(f, 200, 0)));

    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing; each gets
        // the command target and the figure, and uses the one it needs.
        void (*cancel)(CSlateCmd&, CPgFigure*);
    };
    const Case cases[] = {
        {"click misses", [](CSlateCmd&, CPgFigure* fig) { fig->CreateButtonDown(0, 100, 80); }},
        {"command chosen again", [](CSlateCmd& c, CPgFigure*) { c.OnCommand(ID_POINT_ON_LINE); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Selects anew in every pass, since the cancelled attempt before may have changed the
        // selection. The figure other comes first: a merge would take f into it and show up in
        // GetObjects().
        doc.DeselectAll();
        doc.AddToSelection(other);
        doc.AddToSelection(f);
        f->SelectChild(s);
        doc.UpdateToolInputs();
        ASSERT_TRUE(cmd.OnCommand(ID_POINT_ON_LINE));
        // The position is 80 units from the line. That does not matter yet, because this call only
        // starts the waiting; the later press decides.
        ASSERT_EQ(cmd.RunTool(ID_POINT_ON_LINE, 100, 80), f);
        ASSERT_EQ(doc.GetObjects(), (std::vector<CSlateBase*>{other, f})); // nothing merged
        k.cancel(cmd, f);
        EXPECT_EQ(doc.m_nTool, -1);
        EXPECT_EQ(doc.GetObjects(), (std::vector<CSlateBase*>{other, f}));
        EXPECT_EQ(other->GetChildCount(), 1);
        EXPECT_EQ(f->GetChildCount(), 3);
        // The step opened for the construction has to be withdrawn, not closed empty, or Undo
        // would offer a step that does nothing.
        EXPECT_FALSE(cmd.IsEnabled(ID_EDIT_UNDO));
    }
    EXPECT_FALSE(doc.m_journal.IsOpen());

    // The next construction is the first step of the history.
    Pick({s});
    ASSERT_TRUE(cmd.OnCommand(ID_MIDPOINT));
    // Index 0 shows that neither cancelled attempt left a step behind. The midpoint needs no
    // click, so its step is closed when the command returns.
    EXPECT_EQ(doc.m_journal.UndoIndex(), 0);
    EXPECT_FALSE(doc.m_journal.IsOpen());
}

TEST_F(SlateCmdTest, RotateTogglesTheModeAndItsCheckMark)
{
    CPgFigure* f = NewFigure();
    AddPoint(f, 0, 0);
    doc.AddToSelection(f);
    int updates = 0;
    doc.AddUpdateListener([&] { ++updates; });
    for (bool expected : {true, false}) {
        ASSERT_TRUE(cmd.OnCommand(ID_ROTATE));
        EXPECT_EQ(doc.m_bRotateMode, expected);
        EXPECT_EQ(cmd.IsChecked(ID_ROTATE), expected);
        EXPECT_TRUE(doc.GetDirtyRect().IsEmpty());
    }
    // Exactly one update for each of the two toggles. Switching the mode changes no object, so
    // nothing goes into the journal.
    EXPECT_EQ(updates, 2);
    EXPECT_FALSE(doc.m_journal.CanUndo());
}

TEST_F(SlateCmdTest, GroupIsOneMergeStep)
{
    CPgFigure* f = NewFigure();
    CPgFreePoint* p = AddPoint(f, 0, 0);
    CPgFigure* g = NewFigure();
    AddPoint(g, 100, 0);
    const int gId = g->GetId();
    doc.AddToSelection(f);
    EXPECT_FALSE(cmd.IsEnabled(ID_GROUP)); // one figure
    doc.AddToSelection(g);
    ASSERT_TRUE(cmd.OnCommand(ID_GROUP));
    EXPECT_EQ(doc.GetObjects(), std::vector<CSlateBase*>{f});
    EXPECT_EQ(f->GetChildCount(), 2);
    EXPECT_EQ(p->GetFigure(), f);
    EXPECT_FALSE(doc.m_journal.IsOpen());
    EXPECT_EQ(doc.m_journal.UndoIndex(), 0);
    const std::vector<int> w = UndoWords();
    ASSERT_GE(w.size(), 4u);
    // Code 100 opens a step that is only a merge. The rest has the form used inside a merging
    // construction: 2, the absorbed figure, the survivor.
    EXPECT_EQ(std::vector<int>(w.begin(), w.begin() + 4), (std::vector<int>{100, 2, gId, f->GetId()}));
    EXPECT_FALSE(cmd.IsEnabled(ID_GROUP));
}

TEST_F(SlateCmdTest, DocumentCommandsWaitWhileAGestureIsUnderWay)
{
    CPgFigure* f = NewFigure();
    CPgFreePoint* p = AddPoint(f, 0, 0);
    CPgFigure* g = NewFigure();
    CPgFreePoint* q = AddPoint(g, 100, 0);
    Pick({p, q});
    // An empty step is enough to give Undo something to take back. Without it Undo would be off in
    // every case, and the cases without a gesture would fail.
    doc.m_journal.BeginUndoRecord(JournalOp::Move); // some earlier step
    doc.m_journal.EndUndoRecord();
    const auto all = {ID_DRAW_POINT, ID_DRAW_LINE, ID_SEGMENT, ID_GROUP, ID_ROTATE, ID_EDIT_UNDO};

    struct Case {
        const char* name;
        InteractionState state;
        bool creating;
        int dragCount;
        bool gesture;
    };
    // A container being created counts as a gesture only while the button is held: with a drag
    // count of -1 the commands are open again. The reverse holds too: a count of 0 with a tool
    // armed but no container blocks nothing.
    const Case cases[] = {
        {"moving", InteractionState::Moving, false, 3, true},
        {"reshaping", InteractionState::Reshaping, false, 0, true},
        {"dragging a part", InteractionState::ChildDrag, false, 1, true},
        {"drawing, button held", InteractionState::DrawTool, true, 0, true},
        {"drawing axes, button held", InteractionState::CoordSystemTool, true, 2, true},
        {"drawing tool armed, released", InteractionState::DrawTool, true, -1, false},
        {"drawing tool armed, no container", InteractionState::DrawTool, false, 0, false},
        {"selection", InteractionState::Selected, false, -1, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The three fields are set directly, so each case depends on this combination alone and
        // not on the way a real drag would reach it.
        doc.m_nState = k.state;
        doc.m_pCreating = k.creating ? f : nullptr;
        doc.m_nDragCount = k.dragCount;
        for (int id : all)
            EXPECT_EQ(cmd.IsEnabled(id), !k.gesture) << id;
        if (k.gesture) {
            // Asking IsEnabled first is up to the caller, so OnCommand has to refuse by itself.
            // Two objects at the end mean that the segment did not even merge the figures.
            EXPECT_FALSE(cmd.OnCommand(ID_SEGMENT));
            EXPECT_FALSE(cmd.OnCommand(ID_DRAW_POINT));
            EXPECT_EQ(doc.m_nTool, -1);
            EXPECT_EQ(doc.m_nState, k.state);
            EXPECT_EQ(doc.GetObjects().size(), 2u);
        }
    }
}
