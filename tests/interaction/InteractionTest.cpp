/*
 * Drives the mouse and key handlers of CInteraction with made-up input and checks what they do to
 * a real document. Each test builds figures, either by hand or by drawing them with a tool, then
 * sends presses, moves, releases and keys. Afterwards it looks at the interaction state, the
 * selection, the geometry and the undo journal, which all live in the shared document. Dialogs are
 * answered by a scripted host and mouse capture calls are collected in a list. Undo steps are
 * numbered from zero, so an index of 0 means that exactly one step was recorded.
 */
#include "interaction/Interaction.h"

#include "document/SlateDoc.h"
#include "interaction/SlateCmd.h"
#include "plane/marks/AngleMarks.h"
#include "plane/lines/Lines.h"
#include "plane/base/PgFigure.h"
#include "plane/points/Points.h"
#include "platform/DialogHost.h"
#include "resources/CommandIds.h"

#include "TestCanon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr int kPointTool = ID_DRAW_POINT;
constexpr int kLineTool = ID_DRAW_LINE;
constexpr int kPointOnLine = ID_POINT_ON_LINE;

class InteractionTest : public testing::Test {
protected:
    // The body runs after all members are built, so the handler can keep this and push into
    // captures although that list is declared last.
    InteractionTest()
    {
        ui.SetCaptureHandler([this](bool capture) { captures.push_back(capture); });
    }

    // The document comes first because the members after it take its address or a reference to it.
    // Members are destroyed in reverse order, so it also outlives them. The same holds for host
    // and hostScope.
    CSlateDoc doc;
    CActiveDocScope active{&doc};
    CScriptedDialogHost host;
    CDialogHostScope hostScope{host};
    CInteraction ui{doc};
    CSlateCmd cmd{&doc};
    std::vector<bool> captures;

    // No move is sent between press and release, so a click tests selecting and placing without
    // any drag. The flags go to both events, as a modifier key held throughout would give them.
    void Click(int x, int y, int flags = 0)
    {
        ui.OnButtonDown(flags, x, y);
        ui.OnButtonUp(flags, x, y);
    }
    // Press, two moves (the last one onto the release point), release.
    void Drag(CPoint from, CPoint to, int flags = 0)
    {
        ui.OnButtonDown(flags, from.x, from.y);
        // The first move goes one unit to the right of the midpoint: a drag from (100, 100) to
        // (130, 100) passes (116, 100). Even a straight vertical drag thus wanders sideways, and
        // the expected end holds only if the last move decides the result.
        ui.OnMouseMove(flags, (from.x + to.x) / 2 + 1, (from.y + to.y) / 2);
        ui.OnMouseMove(flags, to.x, to.y);
        ui.OnButtonUp(flags, to.x, to.y);
    }
    // A figure holding free points, in the drawing but not selected.
    CPgFigure* Figure(std::initializer_list<CPoint> points)
    {
        // The figure goes straight into the document without a journal step. Tests count on this:
        // the first gesture on such a figure has the undo index 0, and CanUndo stays false as long
        // as a test records nothing.
        auto* f = new CPgFigure(true);
        for (CPoint p : points)
            f->AddChild(new CPgFreePoint(true, p.x, p.y));
        // Clearing the children's selection and setting the idle mode makes sure that whatever a
        // test later finds selected comes from its own clicks.
        f->DeselectAllChildren();
        f->SetMode(FM_IDLE);
        doc.AddObject(f);
        return f;
    }
    // The cast is not checked, so child i must be a free point. Children keep the order in which
    // they were added, so the points given to Figure keep their indexes when segments or marks are
    // added after them. An index out of range throws from at().
    static CPgFreePoint* Point(CPgFigure* f, std::size_t i) { return static_cast<CPgFreePoint*>(f->GetChildren().at(i)); }

    // The words of the newest undo record, op code first.
    std::vector<int> LastRecord()
    {
        // At least one step must be in the journal, as the newest record is looked up by the
        // current undo index. Each four bytes make one word, lowest byte first: 30, 0, 0, 0 gives
        // 30, and four bytes of 255 give -1.
        CUndoJournal& j = doc.m_journal;
        const std::vector<std::uint8_t>& data = j.UndoStream().Data();
        std::vector<int> words;
        // The bound at + 4 keeps the four reads inside the record; fewer than four bytes left at
        // its end would be dropped.
        for (std::size_t at = j.UndoRecordStart(j.UndoIndex()); at + 4 <= j.UndoRecordEnd(j.UndoIndex()); at += 4)
            words.push_back(int(data[at] | data[at + 1] << 8 | data[at + 2] << 16 | std::uint32_t(data[at + 3]) << 24));
        return words;
    }
    static std::vector<int> Tail(const std::vector<int>& words, std::size_t n)
    {
        // Tests compare the end of a record and leave its middle open. A record shorter than n
        // words is returned whole, so the comparison fails and prints it instead of reading before
        // its start.
        return n <= words.size() ? std::vector<int>(words.end() - std::ptrdiff_t(n), words.end()) : words;
    }
    std::vector<CSlateBase*> Inputs() const { return doc.GetToolInputs(); }
};

} // namespace

// ---- Drawing tools ---------------------------------------------------------------------------

TEST_F(InteractionTest, DrawingGestureMakesOneSelectedFigureAsOneStep)
{
    cmd.ArmTool(kLineTool);
    ASSERT_EQ(doc.m_nState, InteractionState::DrawTool);
    // The press alone creates the object and opens the gesture, so m_pCreating is set before any
    // move. The release must clear it, disarm the tool and leave the new figure selected.
    ui.OnButtonDown(0, 100, 100);
    EXPECT_TRUE(CInteraction::IsGestureInProgress(doc));
    EXPECT_NE(doc.m_pCreating, nullptr);
    ui.OnMouseMove(0, 150, 120);
    ui.OnMouseMove(0, 200, 100);
    ui.OnButtonUp(0, 200, 100);

    ASSERT_EQ(doc.GetObjects().size(), 1u);
    auto* f = static_cast<CPgFigure*>(doc.GetObjects().front());
    ASSERT_EQ(f->GetChildCount(), 1);
    auto* line = dynamic_cast<CPgFreeLine*>(f->GetChildren().front());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->GetEnd1()->GetPos(), CPoint(100, 100)); // the press
    EXPECT_EQ(line->GetEnd2()->GetPos(), CPoint(200, 100)); // the release
    EXPECT_EQ(doc.GetSelection(), std::vector<CSlateBase*>{f});
    EXPECT_EQ(doc.m_nState, InteractionState::Selected);
    EXPECT_EQ(doc.m_nTool, -1);
    EXPECT_EQ(doc.m_pCreating, nullptr);
    EXPECT_FALSE(CInteraction::IsGestureInProgress(doc));
    // The capture is taken once at the press and given back once at the release; the two moves in
    // between ask for nothing.
    EXPECT_EQ(captures, (std::vector<bool>{true, false}));
    // One closed creation step: nothing was selected, then the figure's type and id.
    EXPECT_EQ(doc.m_journal.UndoIndex(), 0);
    EXPECT_FALSE(doc.m_journal.IsOpen());
    EXPECT_EQ(LastRecord(), (std::vector<int>{1, 1, 0, TC_FIGURE, f->GetId()}));
}

TEST_F(InteractionTest, SerialModeKeepsThePointToolArmedUntilTheRightButton)
{
    ui.ToggleSerialMode();
    ASSERT_TRUE(doc.m_bSerialMode);
    cmd.ArmTool(kPointTool);
    Click(100, 100);
    Click(200, 100);
    Click(300, 100);
    ASSERT_EQ(doc.GetObjects().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        auto* f = static_cast<CPgFigure*>(doc.GetObjects()[i]);
        ASSERT_EQ(f->GetChildCount(), 1);
        EXPECT_EQ(Point(f, 0)->GetPos(), CPoint(100 + 100 * int(i), 100));
    }
    EXPECT_EQ(doc.GetSelection(), std::vector<CSlateBase*>{doc.GetObjects().back()});
    EXPECT_EQ(doc.m_nTool, kPointTool);
    EXPECT_EQ(doc.m_nState, InteractionState::DrawTool);
    // Each click is a step of its own, so three clicks bring the index to 2. Were they gathered
    // into one step, it would still be 0.
    EXPECT_EQ(doc.m_journal.UndoIndex(), 2);

    // The right button takes away the tool but not the third point, which stays selected. The
    // click that follows must therefore add neither a figure nor a step.
    ui.OnRightButtonDown(0, 0, 0);
    EXPECT_EQ(doc.m_nTool, -1);
    EXPECT_EQ(doc.m_nState, InteractionState::Selected);
    Click(400, 100); // now only selects (nothing there)
    EXPECT_EQ(doc.GetObjects().size(), 3u);
    EXPECT_EQ(doc.m_journal.UndoIndex(), 2);
}

TEST_F(InteractionTest, RightPressDuringDrawingGestureLeavesNothingBehind)
{
    cmd.ArmTool(kPointTool);
    Click(50, 50); // an earlier step that must stay the newest
    // Ids handed out for the abandoned line must be given back. The counter is read after the
    // first point was made, so it has to stand at the same number once the line is cancelled.
    const int nextId = doc.m_nNextId;
    // The click above has already added a true and a false. Clearing the list leaves the calls of
    // the cancelled gesture to be checked alone.
    captures.clear();

    cmd.ArmTool(kLineTool);
    ui.OnButtonDown(0, 100, 100);
    ui.OnMouseMove(0, 150, 150);
    // The press comes while the left button is down and the line is half drawn. It has to remove
    // the figure from both the object list and the figure list, close the journal without a new
    // step and disarm the tool.
    ui.OnRightButtonDown(0, 150, 150);
    EXPECT_EQ(doc.GetObjects().size(), 1u);
    EXPECT_EQ(doc.GetFigures().size(), 1u);
    EXPECT_EQ(doc.m_pCreating, nullptr);
    EXPECT_EQ(doc.m_nTool, -1);
    EXPECT_EQ(doc.m_nState, InteractionState::Selected);
    EXPECT_EQ(doc.m_journal.UndoIndex(), 0);
    EXPECT_FALSE(doc.m_journal.IsOpen());
    EXPECT_EQ(doc.m_nNextId, nextId);
    EXPECT_FALSE(CInteraction::IsGestureInProgress(doc));

    // The button still held does nothing more; its release gives the capture back.
    ui.OnMouseMove(0, 180, 150);
    ui.OnButtonUp(0, 180, 150);
    EXPECT_EQ(doc.GetObjects().size(), 1u);
    EXPECT_EQ(doc.m_journal.UndoIndex(), 0);
    EXPECT_EQ(captures, (std::vector<bool>{true, false}));
}

TEST_F(InteractionTest, RightPressDuringDrawingGestureLeavesNothingBehind_Replay)
{
    cmd.ArmTool(kPointTool);
    Click(50, 50);
    cmd.ArmTool(kLineTool);
    ui.OnButtonDown(0, 100, 100);
    ui.OnMouseMove(0, 150, 150);
    ui.OnRightButtonDown(0, 150, 150);
    ui.OnButtonUp(0, 150, 150);
    // Undo takes back the point, the only step there is.
    EXPECT_TRUE(doc.Undo(1));
    EXPECT_TRUE(doc.GetObjects().empty());
    EXPECT_FALSE(doc.Undo(1));
    EXPECT_TRUE(doc.Redo(1));
    ASSERT_EQ(doc.GetObjects().size(), 1u);
    // The figure is fetched from the document again, because the undo had taken it out and a
    // pointer from before might not be the one that the redo put back.
    EXPECT_EQ(Point(static_cast<CPgFigure*>(doc.GetObjects().front()), 0)->GetPos(), CPoint(50, 50));
}

TEST_F(InteractionTest, HoverAndCommandsDuringGestures)
{
    // Moves without a held button do nothing and are not counted.
    cmd.ArmTool(kLineTool);
    // The count is compared with its value after arming the tool, so the check does not depend on
    // what number it starts from.
    const int count = doc.m_nDragCount;
    ui.OnMouseMove(0, 10, 10);
    ui.OnMouseMove(0, 20, 20);
    EXPECT_EQ(doc.m_nDragCount, count);
    EXPECT_TRUE(doc.GetObjects().empty());
    EXPECT_TRUE(captures.empty());

    // Keys and the right button's properties wait for the gesture to end.
    ui.OnButtonDown(0, 100, 100);
    ui.OnMouseMove(0, 140, 100);
    EXPECT_FALSE(cmd.IsEnabled(ID_EDIT_UNDO));
    EXPECT_FALSE(cmd.IsEnabled(kPointTool));
    // Delete arrives in the middle of the drawing. If it were obeyed, the new line would be gone
    // and the count of one object after the release would fail.
    ui.OnKeyDown(VK_DELETE, 1, 0);
    ui.OnButtonUp(0, 140, 100);
    ASSERT_EQ(doc.GetObjects().size(), 1u);
    EXPECT_TRUE(cmd.IsEnabled(ID_EDIT_UNDO));

    // Moving the figure: the right button is ignored until the release.
    auto* f = static_cast<CPgFigure*>(doc.GetObjects().front());
    const CRect frame = f->GetBoundRect();
    // The top line of the frame belongs to the band that moves the figure, and 30 units from the
    // left keeps the press off the corner handle.
    ui.OnButtonDown(0, frame.left + 30, frame.top);
    ASSERT_EQ(doc.m_nState, InteractionState::Moving);
    EXPECT_TRUE(CInteraction::IsGestureInProgress(doc));
    ui.OnRightButtonDown(0, frame.left + 30, frame.top);
    EXPECT_EQ(doc.m_nState, InteractionState::Moving);
    EXPECT_TRUE(host.Sheets().empty());
    ui.OnMouseMove(0, frame.left + 40, frame.top);
    ui.OnButtonUp(0, frame.left + 40, frame.top);
    EXPECT_EQ(doc.m_nState, InteractionState::Selected);
    // The pointer went from left + 30 to left + 40, so the frame shifts by 10. The right press in
    // between must not change where the drag is measured from.
    EXPECT_EQ(f->GetBoundRect(), frame.Offset(10, 0));
}

TEST_F(InteractionTest, TwoWindowsShareTheStateButNotTheCapture)
{
    CPgFigure* f = Figure({{100, 100}, {200, 100}});
    Click(100, 100);
    // Both objects work on the same document and so see the same state, but each knows for itself
    // whether it holds the capture. That alone tells the second one that the running drag is not
    // its own.
    CInteraction other(doc);
    const int top = f->GetBoundRect().top;
    ui.OnButtonDown(0, 150, top + 1);
    ASSERT_EQ(doc.m_nState, InteractionState::Moving);
    ui.OnMouseMove(0, 160, top + 1);
    // The other window neither counts moves nor ends the drag.
    other.OnMouseMove(0, 300, 300);
    other.OnButtonUp(0, 300, 300);
    EXPECT_EQ(doc.m_nDragCount, 1);
    EXPECT_EQ(doc.m_nState, InteractionState::Moving);
    EXPECT_FALSE(other.HasCapture());
    // Losing the capture ends the drag where it was, as one step.
    ui.OnCaptureLost();
    EXPECT_FALSE(ui.HasCapture());
    EXPECT_EQ(doc.m_nState, InteractionState::Selected);
    EXPECT_EQ(Point(f, 0)->GetPos(), CPoint(110, 100));
    EXPECT_FALSE(doc.m_journal.IsOpen());
    // There was no release, so the record ends with the last move of the window that held the
    // capture. The shift is 160 - 150 = 10, which takes the point from 100 to 110, and the other
    // window's (300, 300) appears nowhere.
    EXPECT_EQ(Tail(LastRecord(), 4), (std::vector<int>{150, top + 1, 160, top + 1}));
}

TEST_F(InteractionTest, ShiftPressWithAToolArmedSelectsInstead)
{
    CPgFigure* f = Figure({{100, 100}});
    cmd.ArmTool(kPointTool);
    // The click lands where a point already is. With Shift it picks that point and drops the tool;
    // without this rule a second point would be created on top of it.
    Click(100, 100, MK_SHIFT);
    EXPECT_EQ(doc.GetObjects().size(), 1u);
    EXPECT_EQ(doc.m_nTool, -1);
    EXPECT_EQ(doc.m_nState, InteractionState::Selected);
    EXPECT_EQ(Inputs(), std::vector<CSlateBase*>{Point(f, 0)});
    EXPECT_FALSE(doc.m_journal.CanUndo());
}

// ---- Selection ------------------------------------------------------------------------------

TEST_F(InteractionTest, ShiftTogglesFiguresAndChildrenAndCollectsToolInputs)
{
    cmd.ArmTool(kPointTool);
    Click(100, 100);
    // The tool has to be armed anew because, outside serial mode, it is dropped after one use.
    cmd.ArmTool(kPointTool);
    Click(300, 100);
    auto* a = static_cast<CPgFigure*>(doc.GetObjects()[0]);
    auto* b = static_cast<CPgFigure*>(doc.GetObjects()[1]);
    const int steps = doc.m_journal.UndoIndex();
    Click(600, 600); // nothing there: deselects
    EXPECT_TRUE(doc.GetSelection().empty());
    EXPECT_EQ(doc.m_nState, InteractionState::Idle);

    Click(100, 100, MK_SHIFT);
    Click(300, 100, MK_SHIFT);
    EXPECT_EQ(doc.GetSelection(), (std::vector<CSlateBase*>{a, b}));
    EXPECT_EQ(Inputs(), (std::vector<CSlateBase*>{Point(a, 0), Point(b, 0)}));
    EXPECT_TRUE(cmd.IsEnabled(ID_SEGMENT)); // Segment

    Click(100, 100, MK_SHIFT); // the child goes, its figure stays
    EXPECT_EQ(doc.GetSelection(), (std::vector<CSlateBase*>{a, b}));
    EXPECT_EQ(Inputs(), std::vector<CSlateBase*>{Point(b, 0)});
    Click(500, 500, MK_SHIFT); // nothing there: unchanged
    EXPECT_EQ(doc.GetSelection(), (std::vector<CSlateBase*>{a, b}));
    // The top line of the frame hits the figure itself and not its point. Taking b out of the
    // selection also takes out its selected child, so no inputs remain although a is still
    // selected.
    Click(300, b->GetBoundRect().top, MK_SHIFT); // b's frame: b goes
    EXPECT_EQ(doc.GetSelection(), std::vector<CSlateBase*>{a});
    EXPECT_TRUE(Inputs().empty());
    EXPECT_EQ(doc.m_journal.UndoIndex(), steps); // selecting records nothing
}

TEST_F(InteractionTest, HitOrderFavoursOlderFiguresAndPoints)
{
    // Both figures have a point at exactly (100, 100), so position cannot settle the choice. The
    // one added to the document first must win.
    CPgFigure* older = Figure({{100, 100}});
    CPgFigure* newer = Figure({{100, 100}, {300, 100}});
    Click(100, 100);
    EXPECT_EQ(doc.GetSelection(), std::vector<CSlateBase*>{older});
    EXPECT_EQ(Inputs(), std::vector<CSlateBase*>{Point(older, 0)});

    // A segment through a point of its own figure: the point wins where both lie.
    auto* s = new CPgSegment(true, Point(newer, 0), Point(newer, 1));
    newer->AddChild(s);
    newer->DeselectAllChildren();
    // At (300, 100) the segment's end and the point lie on each other, and the point is picked. At
    // (200, 100) both points are 100 units away, so the segment is what remains to be hit.
    Click(300, 100);
    EXPECT_EQ(Inputs(), std::vector<CSlateBase*>{Point(newer, 1)});
    Click(200, 100);
    EXPECT_EQ(doc.GetSelection(), std::vector<CSlateBase*>{newer});
    EXPECT_EQ(Inputs(), std::vector<CSlateBase*>{s});
}

TEST_F(InteractionTest, PointHitSquareIncludesLeftAndTopEdgesOnly)
{
    CPgFigure* f = Figure({{100, 100}});
    struct Case {
        int dx, dy;
        bool hit;
    };
    // The offset may run from -8 up to, but not including, 8. For a point at 100 this means that
    // 92 and 107 hit while 91 and 108 miss.
    for (const Case c : {Case{-8, 0, true}, Case{8, 0, false}, Case{0, -8, true}, Case{0, 8, false},
                         Case{7, 7, true}, Case{-9, 0, false}}) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        // Each case starts with an empty selection, so an input found afterwards comes from this
        // click and not from the previous case.
        Click(600, 600); // deselect
        Click(100 + c.dx, 100 + c.dy);
        EXPECT_EQ(Inputs(), c.hit ? std::vector<CSlateBase*>{Point(f, 0)} : std::vector<CSlateBase*>{});
    }
}

TEST_F(InteractionTest, EmptyInsideOfASelectedFigureIsNoHit)
{
    CPgFigure* f = Figure({{100, 100}, {200, 200}});
    Click(100, 100);
    ASSERT_EQ(doc.GetSelection(), std::vector<CSlateBase*>{f});
    // The click lies inside the frame but 50 units from each point in both directions. It counts
    // as a click on empty ground, so the figure and its children are deselected and the state
    // falls back to Idle.
    Click(150, 150);
    EXPECT_TRUE(doc.GetSelection().empty());
    EXPECT_TRUE(f->GetSelectedChildren().empty());
    EXPECT_EQ(doc.m_nState, InteractionState::Idle);
}

TEST_F(InteractionTest, CtrlClickInsideTheSelectedFigurePicksTheOwnedEndPoint)
{
    cmd.ArmTool(kLineTool);
    Drag({100, 100}, {200, 100});
    auto* f = static_cast<CPgFigure*>(doc.GetObjects().front());
    auto* line = static_cast<CPgFreeLine*>(f->GetChildren().front());
    Click(150, 100);
    ASSERT_EQ(Inputs(), std::vector<CSlateBase*>{line});

    // A plain click on the end selects the line; with Ctrl its own end point.
    Click(200, 100);
    EXPECT_EQ(Inputs(), std::vector<CSlateBase*>{line});
    const int steps = doc.m_journal.UndoIndex();
    // The end point belongs to the line and is not in the figure's own list of children, where
    // only the line stands. A plain click therefore stops at the line; Ctrl reaches one level
    // deeper, as the owner check shows.
    Click(200, 100, MK_CONTROL);
    ASSERT_EQ(Inputs().size(), 1u);
    CSlateBase* end = Inputs().front();
    EXPECT_EQ(end->GetBaseTypeCode(), TC_POINT);
    EXPECT_EQ(end->GetOwner(), line);
    EXPECT_EQ(doc.m_nState, InteractionState::Selected);
    EXPECT_EQ(doc.m_journal.UndoIndex(), steps); // selecting is no step
}

TEST_F(InteractionTest, ToolInputsStopAtThree)
{
    CPgFigure* f = Figure({{100, 100}, {200, 100}, {300, 100}, {400, 100}});
    Click(100, 100);
    Click(200, 100, MK_SHIFT);
    Click(300, 100, MK_SHIFT);
    EXPECT_EQ(Inputs().size(), 3u);
    // The fourth point joins the selection, but the input list becomes empty instead of keeping
    // the first three. Commands that need inputs are then disabled rather than run on a part of
    // what is selected.
    Click(400, 100, MK_SHIFT);
    EXPECT_EQ(f->GetSelectedChildren().size(), 4u);
    EXPECT_TRUE(Inputs().empty());
    EXPECT_FALSE(cmd.IsEnabled(ID_SEGMENT));
    // Dropping the second point brings the count back to three, and the inputs reappear in the
    // order of those left: 0, 2, 3.
    Click(200, 100, MK_SHIFT);
    EXPECT_EQ(Inputs(), (std::vector<CSlateBase*>{Point(f, 0), Point(f, 2), Point(f, 3)}));
}

TEST_F(InteractionTest, DoubleClickActsAsOneClickAndOpensNothing)
{
    CPgFigure* f = Figure({{100, 100}});
    // This is the order in which Windows reports a double click: press, release, double click,
    // release. The double click stands in the place of the second press, so a release still
    // follows it.
    ui.OnButtonDown(0, 100, 100);
    ui.OnButtonUp(0, 100, 100);
    ui.OnDoubleClick(0, 100, 100);
    ui.OnButtonUp(0, 100, 100);
    EXPECT_FALSE(doc.m_bDoubleClick);
    EXPECT_EQ(doc.GetSelection(), std::vector<CSlateBase*>{f});
    EXPECT_EQ(Inputs(), std::vector<CSlateBase*>{Point(f, 0)});
    EXPECT_TRUE(host.Sheets().empty());
    // One pair of calls shows that the double click took no capture; only the first press did.
    EXPECT_EQ(captures, (std::vector<bool>{true, false}));
    // The next click is an ordinary one again.
    Drag({100, 100}, {130, 100});
    EXPECT_EQ(Point(f, 0)->GetPos(), CPoint(130, 100));
}

// ---- Moving, reshaping, dragging children -------------------------------------------------

TEST_F(InteractionTest, MovingTheSelectedFigureRecordsPressAndRelease)
{
    CPgFigure* f = Figure({{100, 100}});
    Click(100, 100);
    const int top = f->GetBoundRect().top;
    ui.OnButtonDown(0, 100, top + 1);
    EXPECT_EQ(doc.m_nState, InteractionState::Moving);
    ui.OnMouseMove(0, 110, top + 5);
    // The second move, not the sum of both, sets the result. From the press the pointer has gone
    // 30 across and 11 - 1 = 10 down, which takes the point from (100, 100) to (130, 110).
    ui.OnMouseMove(0, 130, top + 11);
    ui.OnButtonUp(0, 130, top + 11);
    EXPECT_EQ(doc.m_nState, InteractionState::Selected);
    EXPECT_EQ(Point(f, 0)->GetPos(), CPoint(130, 110));
    EXPECT_TRUE(doc.IsModified());
    ASSERT_EQ(doc.m_journal.UndoIndex(), 0);
    EXPECT_FALSE(doc.m_journal.IsOpen());
    const std::vector<int> rec = LastRecord();
    EXPECT_EQ(rec.front(), 40);
    // The record ends with the press and the release. The stop at (110, top + 5) leaves no trace,
    // since replaying needs the whole shift and not the path.
    EXPECT_EQ(Tail(rec, 4), (std::vector<int>{100, top + 1, 130, top + 11}));
}

TEST_F(InteractionTest, ReshapingThroughTheCornerHandleRecordsBothFrames)
{
    CPgFigure* f = Figure({{100, 100}, {200, 150}});
    Click(100, 100);
    const CRect before = f->GetBoundRect();
    // Four units inside the bottom right corner is on the handle, so the press starts a reshape
    // instead of a move.
    ui.OnButtonDown(0, before.right - 4, before.bottom - 4);
    EXPECT_EQ(doc.m_nState, InteractionState::Reshaping);
    // The pointer goes 10 across and 100 down. In a frame wider than it is high, 100 more in
    // height would ask for a width far more than 10 greater, so the pull across decides and the
    // frame grows by 10 to the right.
    ui.OnMouseMove(0, before.right + 6, before.bottom + 96);
    ui.OnButtonUp(0, before.right + 6, before.bottom + 96);
    EXPECT_EQ(doc.m_nState, InteractionState::Selected);
    const CRect after = f->GetBoundRect();
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.right, before.right + 10); // the smaller width wins, the height follows
    EXPECT_GT(after.bottom, before.bottom);
    const std::vector<int> rec = LastRecord();
    EXPECT_EQ(rec.front(), 60);
    // Both frames are written as left, right, top, bottom. This is not the order left, top, right,
    // bottom known from Windows rectangles, so take care when reading such a record.
    EXPECT_EQ(Tail(rec, 8), (std::vector<int>{before.left, before.right, before.top, before.bottom, after.left,
                                              after.right, after.top, after.bottom}));
}

TEST_F(InteractionTest, DraggingAFreePointRecordsOneChildMove)
{
    CPgFigure* f = Figure({{100, 100}, {200, 100}});
    auto* s = new CPgSegment(true, Point(f, 0), Point(f, 1));
    f->AddChild(s);
    // A child can be dragged only when it is already selected, so a click comes first. A press on
    // an unselected one merely selects it.
    Click(100, 100);
    Drag({100, 100}, {120, 130});
    EXPECT_EQ(doc.m_nState, InteractionState::Selected);
    EXPECT_EQ(Point(f, 0)->GetPos(), CPoint(120, 130));
    // The segment now runs from (120, 130) to (200, 100), and (160, 115) is its middle. A hit
    // there shows that it was laid out again from the moved point.
    EXPECT_NE(s->HitTest(160, 115), HIT_NONE); // the segment followed
    ASSERT_EQ(doc.m_journal.UndoIndex(), 0);
    EXPECT_FALSE(doc.m_journal.IsOpen());
    const std::vector<int> rec = LastRecord();
    EXPECT_EQ(rec.front(), 50);
    EXPECT_EQ(Tail(rec, 5), (std::vector<int>{0, 100, 100, 120, 130}));
}

TEST_F(InteractionTest, ClickWithoutMovementRecordsAndChangesNothing)
{
    CPgFigure* f = Figure({{100, 100}, {200, 100}});
    Click(100, 100);
    const CRect frame = f->GetBoundRect();
    struct Case {
        const char* name;
        InteractionState state;
        CPoint at; // from the frame's top-left corner
    };
    // The three offsets reach three different gestures on the same figure: one unit below the top
    // edge is the band, four units into the corner is the handle, and 18 units in is the first
    // point. Each case must leave the figure selected, or the next press would start no gesture.
    for (const Case c : {Case{"band", InteractionState::Moving, {60, 1}},
                         Case{"handle", InteractionState::Reshaping, {4, 4}},
                         Case{"child", InteractionState::ChildDrag, {18, 18}}}) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(doc.m_nState, InteractionState::Selected);
        const CPoint at(frame.left + c.at.x, frame.top + c.at.y);
        ui.OnButtonDown(0, at.x, at.y);
        // The state changes at the press, before anything has moved. It is thus left to the end of
        // the gesture to notice that nothing happened and to keep the journal empty.
        EXPECT_EQ(doc.m_nState, c.state);
        ui.OnMouseMove(0, at.x, at.y); // a move that does not move
        ui.OnButtonUp(0, at.x, at.y);
        EXPECT_EQ(doc.m_nState, InteractionState::Selected);
        EXPECT_EQ(f->GetBoundRect(), frame);
        EXPECT_EQ(Point(f, 0)->GetPos(), CPoint(100, 100));
        EXPECT_FALSE(doc.m_journal.CanUndo());
        EXPECT_FALSE(doc.m_journal.IsOpen());
        EXPECT_FALSE(doc.IsModified());
    }
}

// The foot of a perpendicular is rounded by adding a half and cutting toward zero, so
// below zero a translation of the foot lands a unit away from where its parents put
// it. Moving the figure by its frame therefore computes the foot again; a click on
// the perpendicular's point that never moves changes nothing and records nothing.
TEST_F(InteractionTest, ClickWithoutMovementLeavesWhatIsBuiltOnThePointAsItIs)
{
    CPgFigure* f = Figure({{100, 100}, {300, 200}, {201, 100}});
    auto* base = new CPgSegment(true, Point(f, 0), Point(f, 1));
    f->AddChild(base);
    auto* perpendicular = new CPgPerpendicular(true, Point(f, 2), base, 0, 0);
    f->AddChild(perpendicular);
    // The base runs by (200, 100) and the point lies (101, 0) from its start, so the foot is at
    // 101 * 200 / 50000 = 0.404 of the base. That gives (180.8, 140.4); adding a half and cutting
    // makes (181, 140).
    ASSERT_EQ(perpendicular->GetEnd2()->GetPos(), CPoint(181, 140)); // the foot is (180.8, 140.4)
    Click(201, 100);
    const int top = f->GetBoundRect().top;
    // The figure goes up by 160 units, from top + 1 to top - 159, which takes its upper points
    // from y = 100 to y = -60 and the foot below zero.
    Drag({200, top + 1}, {200, top - 159});
    ASSERT_EQ(doc.m_journal.UndoIndex(), 0);
    ASSERT_EQ(Point(f, 2)->GetPos(), CPoint(201, -60));
    // (180.8, -19.6), not the translated (181, -20).
    ASSERT_EQ(perpendicular->GetEnd2()->GetPos(), CPoint(181, -19));
    const std::string moved = Canon(doc);

    ui.OnButtonDown(0, 201, -60);
    ASSERT_EQ(doc.m_nState, InteractionState::ChildDrag);
    ui.OnButtonUp(0, 201, -60);
    EXPECT_EQ(doc.m_nState, InteractionState::Selected);
    // The whole drawing is compared as text, so a foot that shifted by one unit would show even
    // though the clicked point itself is where it was.
    EXPECT_EQ(Canon(doc), moved);
    EXPECT_EQ(doc.m_journal.UndoIndex(), 0);
    EXPECT_FALSE(doc.m_journal.IsOpen());
    // Undoing the move and redoing it then gives back the drawing as it is.
    ASSERT_TRUE(doc.Undo());
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(Canon(doc), moved);
}

// After the figure was moved below zero, a drag of a point the perpendicular stands on
// and its undo: the foot comes back to where the figure's move left it.
TEST_F(InteractionTest, ChildDragAfterAFigureMoveUndoesToTheMovedDrawing)
{
    CPgFigure* f = Figure({{100, 100}, {300, 200}, {201, 100}});
    auto* base = new CPgSegment(true, Point(f, 0), Point(f, 1));
    f->AddChild(base);
    f->AddChild(new CPgPerpendicular(true, Point(f, 2), base, 0, 0));
    Click(201, 100);
    const int top = f->GetBoundRect().top;
    Drag({200, top + 1}, {200, top - 159});
    ASSERT_EQ(Point(f, 0)->GetPos(), CPoint(100, -60));
    const std::string moved = Canon(doc);

    Click(100, -60);
    Drag({100, -60}, {107, -57});
    ASSERT_EQ(Point(f, 0)->GetPos(), CPoint(107, -57));
    // The move of the figure is step 0 and the drag of the point is step 1. The single undo below
    // must take back the drag and leave the move in place.
    ASSERT_EQ(doc.m_journal.UndoIndex(), 1);
    const std::string dragged = Canon(doc);
    ASSERT_TRUE(doc.Undo());
    // With the point back at (100, -60), the foot has to be at (181, -19) again. An undo that
    // merely shifted things back could end one unit off.
    EXPECT_EQ(Canon(doc), moved);
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(Canon(doc), dragged);
}

// Drags that leave a right-angle mark no room on its side or no right angle at all:
// a base end dragged close to the foot (the mark stands on the other side), the leg's
// point dragged onto the base (a dot on the vertex). The undo and redo, replayed in one
// jump, give back the mark as it stood before and after the drag.
TEST_F(InteractionTest, RightAngleMarkComesBackAsItStoodWhenADragIsUndoneAndRedone)
{
    struct Case {
        const char* name;
        std::size_t point;
        CPoint to;
        CPoint baseEnd; // where the mark's base leg ends after the drag
    };
    int dx = 0; // each case's figure lies apart from the others
    // The foot is at (50, 100) and the mark takes 10 units of the base, so it ends at (60, 100).
    // With the base cut off at 55 only 5 units are left on that side, and it turns to (40, 100).
    // With the leg's point on the base the leg has no length, and the mark shrinks to the foot
    // itself.
    for (const Case c : {Case{"base end near the foot", 2, {55, 100}, {40, 100}},
                         Case{"leg point onto the base", 0, {50, 100}, {50, 100}}}) {
        SCOPED_TRACE(c.name);
        // The lambda copies dx, so each round shifts its own points. In the second round the
        // figure spans x from 400 to 600, clear of the first one, which ends at 200.
        const auto at = [dx](CPoint p) { return CPoint(p.x + dx, p.y); };
        CPgFigure* f = Figure({at({50, 0}), at({0, 100}), at({200, 100})});
        auto* base = new CPgSegment(true, Point(f, 1), Point(f, 2));
        f->AddChild(base);
        auto* perpendicular = new CPgPerpendicular(true, Point(f, 0), base, 0, 0);
        f->AddChild(perpendicular);
        auto* mark = new CPgRightAngleMark(true, perpendicular, base);
        f->AddChild(mark);
        f->DeselectAllChildren();
        ASSERT_EQ(mark->GetBaseEnd(), at({60, 100}));
        const std::string before = Canon(doc);

        const CPoint from = Point(f, c.point)->GetPos();
        // The far click clears the selection and the next one selects the point alone, so that the
        // drag moves this child and nothing else.
        Click(5000, 5000);
        Click(from.x, from.y);
        Drag(from, at(c.to));
        ASSERT_EQ(Point(f, c.point)->GetPos(), at(c.to));
        ASSERT_EQ(mark->GetBaseEnd(), at(c.baseEnd));
        const std::string dragged = Canon(doc);
        ASSERT_TRUE(doc.Undo());
        // The mark is read through the pointer taken before the drag. Undoing a drag changes the
        // objects in place, unlike undoing a deletion, after which they are looked up again.
        EXPECT_EQ(mark->GetBaseEnd(), at({60, 100}));
        EXPECT_EQ(Canon(doc), before);
        ASSERT_TRUE(doc.Redo());
        EXPECT_EQ(Canon(doc), dragged);
        dx += 400;
    }
}

// An extension's free end keeps a parameter along its parent that its rounded
// position does not give back. Its attributes changed on the sheet and undone: the
// parameter stays, so the parent moved afterwards carries the end where it would have.
TEST_F(InteractionTest, UndoneAttributesOfAnExtensionLeaveItsEndsParameter)
{
    CPgFigure* f = Figure({{0, 0}, {97, 31}});
    auto* base = new CPgSegment(true, Point(f, 0), Point(f, 1));
    f->AddChild(base);
    auto* extension = new CPgExtension(true, base, 0, 0, 0);
    f->AddChild(extension);
    f->DeselectAllChildren();
    auto* end = static_cast<CPgPointOnLine*>(extension->GetEnd2());
    Click(97, 31);
    Drag({97, 31}, {143, 52}); // the end follows at its parameter
    Click(5000, 5000);
    const double t = end->GetParam();
    const CPoint at = end->GetPos();
    // The base now runs from x = 0 to x = 143, so the rounded position would give at.x / 143. The
    // test proves something only if the stored parameter differs from that; otherwise working it
    // out again from the position would go unnoticed.
    ASSERT_NE(t, (0.0 - at.x) / (0.0 - 143)); // not the parameter its position gives
    const std::string before = Canon(doc);

    // Halfway between the base's end at (143, 52) and the extension's end, the click meets the
    // extension and neither the base nor an end point.
    const CPoint mid((at.x + 143) / 2, (at.y + 52) / 2);
    Click(mid.x, mid.y);
    ASSERT_EQ(f->GetSelectedChildren(), std::vector<CSlateBase*>{extension});
    // The answer is queued before the key is sent, because the sheet opens and is answered while
    // the key is being handled. Escape opens it here since a single child of one figure is
    // selected.
    host.QueueSheetAnswer({{{1084, "0.5"}}});
    ui.OnKeyDown(VK_ESCAPE, 1, 0);
    host.Clear();
    ASSERT_EQ(doc.m_journal.UndoIndex(), 1);
    ASSERT_TRUE(doc.Undo());
    // The two doubles are compared exactly on purpose. A parameter worked out anew would be close
    // but not equal, and would carry the end elsewhere once the parent moves.
    EXPECT_EQ(end->GetParam(), t);
    EXPECT_EQ(Canon(doc), before);
}

// A figure shrunk by a corner handle: scaled back, its points would round elsewhere.
// The step keeps the figure as it was and as it became, so undo and redo give back
// both exactly, time after time.
TEST_F(InteractionTest, ShrinkingAFigureByItsCornerUndoesAndRedoesExactly)
{
    CPgFigure* f = Figure({{100, 100}, {300, 200}, {201, 133}, {157, 181}});
    auto* base = new CPgSegment(true, Point(f, 0), Point(f, 1));
    f->AddChild(base);
    f->AddChild(new CPgPerpendicular(true, Point(f, 2), base, 0, 0));
    f->DeselectAllChildren();
    const std::string before = Canon(doc);
    Click(200, f->GetBoundRect().top + 1); // the frame's band selects the figure alone
    ASSERT_EQ(doc.GetSelection(), std::vector<CSlateBase*>{f});
    const CRect frame = f->GetBoundRect();
    const CPoint corner(frame.right - 4, frame.bottom - 4);
    ASSERT_EQ(f->HitTest(corner.x, corner.y), HIT_HANDLE);
    Drag(corner, {corner.x - 137, corner.y - 61});
    ASSERT_LT(f->GetBoundRect().Width(), frame.Width());
    ASSERT_EQ(doc.m_journal.UndoIndex(), 0);
    const std::string shrunk = Canon(doc);
    // The second round starts from a redone figure instead of the dragged one. It would show a
    // redo that looks right but leaves a state from which the next undo goes astray.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(doc.Undo());
        EXPECT_EQ(f->GetBoundRect(), frame);
        EXPECT_EQ(Canon(doc), before);
        ASSERT_TRUE(doc.Redo());
        EXPECT_EQ(Canon(doc), shrunk);
    }
}

// ---- Keys -------------------------------------------------------------------------------------

TEST_F(InteractionTest, ArrowKeysMoveByOneOrTenAsOneStepEach)
{
    CPgFigure* f = Figure({{100, 100}, {200, 100}});
    Click(100, 100); // the first point alone is selected
    struct Case {
        int key, flags;
        CPoint delta;
    };
    // The figure was built by hand, so the journal is empty and its index is -1. The first key
    // raises it to 0.
    int steps = -1;
    // Ctrl turns one unit into ten, while Shift changes nothing. Each case goes on from where the
    // last one ended, so the point finally stands at (110, 91). Right followed by left is not
    // folded together: both stay as steps.
    for (const Case c : {Case{VK_RIGHT, MK_CONTROL, {10, 0}}, Case{VK_RIGHT, 0, {1, 0}}, Case{VK_LEFT, 0, {-1, 0}},
                         Case{VK_UP, MK_CONTROL, {0, -10}}, Case{VK_DOWN, MK_SHIFT, {0, 1}}}) {
        SCOPED_TRACE(c.key);
        const CPoint before = Point(f, 0)->GetPos();
        ui.OnKeyDown(c.key, 1, c.flags);
        EXPECT_EQ(Point(f, 0)->GetPos(), CPoint(before.x + c.delta.x, before.y + c.delta.y));
        EXPECT_EQ(Point(f, 1)->GetPos(), CPoint(200, 100));
        EXPECT_EQ(doc.m_journal.UndoIndex(), ++steps);
        EXPECT_FALSE(doc.m_journal.IsOpen());
        const std::vector<int> rec = LastRecord();
        EXPECT_EQ(rec.front(), 30);
        // The key code and the distance end the record. The distance is positive in either
        // direction, as the key already tells which way to go.
        EXPECT_EQ(Tail(rec, 2), (std::vector<int>{c.key, (c.flags & MK_CONTROL) ? 10 : 1}));
    }
    // Without selected children the whole figure moves.
    Click(600, 600);
    // The top line of the frame, between the two points, selects the figure with no child
    // selected, so the arrow key has no single point to act on.
    Click(150, f->GetBoundRect().top);
    ASSERT_TRUE(f->GetSelectedChildren().empty());
    const CRect frame = f->GetBoundRect();
    ui.OnKeyDown(VK_LEFT, 1, MK_CONTROL);
    EXPECT_EQ(f->GetBoundRect(), frame.Offset(-10, 0));
}

TEST_F(InteractionTest, ArrowKeyWhileTheButtonIsHeldStaysOneArrowStep)
{
    CPgFigure* a = Figure({{100, 100}});
    CPgFigure* b = Figure({{300, 100}});
    Click(100, 100);
    ui.OnButtonDown(0, 300, 100); // selects b's point
    ui.OnMouseMove(0, 301, 100);  // a first counted move, still Selected
    ASSERT_EQ(doc.m_nState, InteractionState::Selected);
    ASSERT_EQ(doc.m_nDragCount, 1);
    ui.OnKeyDown(VK_RIGHT, 1, MK_CONTROL);
    // The release one unit to the right of the press must add nothing. The point ends at 300 + 10
    // = 310 and not at 311, and the arrow key's record stays the only one.
    ui.OnButtonUp(0, 301, 100);
    EXPECT_EQ(Point(b, 0)->GetPos(), CPoint(310, 100));
    EXPECT_EQ(Point(a, 0)->GetPos(), CPoint(100, 100));
    EXPECT_EQ(doc.m_journal.UndoIndex(), 0);
    EXPECT_EQ(LastRecord().front(), 30);
    EXPECT_EQ(Tail(LastRecord(), 2), (std::vector<int>{VK_RIGHT, 10}));
}

TEST_F(InteractionTest, KeysOutsideTheSelectStateOrWithoutSelectionDoNothing)
{
    CPgFigure* f = Figure({{100, 100}});
    ui.OnKeyDown(VK_DELETE, 1, 0); // nothing selected
    Click(100, 100);
    ui.OnKeyDown('A', 1, 0);
    // Arming a tool puts the document in the drawing state. The figure clicked before must then be
    // out of reach of the arrow and Delete keys.
    cmd.ArmTool(kPointTool); // a drawing tool armed
    ui.OnKeyDown(VK_RIGHT, 1, 0);
    ui.OnKeyDown(VK_DELETE, 1, 0);
    EXPECT_EQ(Point(f, 0)->GetPos(), CPoint(100, 100));
    EXPECT_EQ(doc.GetObjects().size(), 1u);
    EXPECT_FALSE(doc.m_journal.CanUndo());
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(InteractionTest, DeleteTakesDependentsAsOneStep)
{
    CPgFigure* f = Figure({{100, 100}, {300, 100}, {100, 300}, {300, 300}});
    CPgFreePoint* p = Point(f, 0);
    for (std::size_t i = 1; i <= 3; ++i)
        f->AddChild(new CPgSegment(true, p, Point(f, i)));
    f->DeselectAllChildren();
    const int figureId = f->GetId();
    Click(100, 100);
    ASSERT_EQ(Inputs(), std::vector<CSlateBase*>{p});
    // The three segments all start at the deleted point and cannot exist without it, so four of
    // the seven children go. They go in one step, so that a single undo brings the point and its
    // segments back together.
    ui.OnKeyDown(VK_DELETE, 1, 0);
    ASSERT_EQ(doc.GetObjects().size(), 1u);
    EXPECT_EQ(f->GetChildCount(), 3); // the three other points
    for (CPgObject* c : f->GetChildren())
        EXPECT_EQ(c->GetTypeCode(), TC_FREE_POINT);
    EXPECT_TRUE(Inputs().empty());
    ASSERT_EQ(doc.m_journal.UndoIndex(), 0);
    EXPECT_FALSE(doc.m_journal.IsOpen());
    const std::vector<int> rec = LastRecord();
    // Only the start of the record is compared. Here the figure's id comes before its type, the
    // other way round from the record of a creation.
    EXPECT_EQ(std::vector<int>(rec.begin(), rec.begin() + 4), (std::vector<int>{10, 1, figureId, TC_FIGURE}));

    // Selected by its frame, the figure loses every child, and then itself.
    Click(200, f->GetBoundRect().top);
    ASSERT_EQ(doc.GetSelection(), std::vector<CSlateBase*>{f});
    ui.OnKeyDown(VK_DELETE, 1, 0);
    EXPECT_TRUE(doc.GetObjects().empty());
    EXPECT_TRUE(doc.GetFigures().empty());
    EXPECT_EQ(doc.m_journal.UndoIndex(), 1);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(InteractionTest, DeleteAndArrowSteps_Replay)
{
    CPgFigure* f = Figure({{100, 100}, {300, 100}, {100, 300}, {300, 300}});
    for (std::size_t i = 1; i <= 3; ++i)
        f->AddChild(new CPgSegment(true, Point(f, 0), Point(f, i)));
    f->DeselectAllChildren();
    // The ids are collected in the order of creation, from lowest to highest. The later comparison
    // with a sorted list relies on that.
    std::vector<int> ids;
    for (CPgObject* c : f->GetChildren())
        ids.push_back(c->GetId());
    Click(300, 100);
    ui.OnKeyDown(VK_RIGHT, 1, MK_CONTROL);
    EXPECT_EQ(Point(f, 1)->GetPos(), CPoint(310, 100));
    Click(100, 100);
    ui.OnKeyDown(VK_DELETE, 1, 0);
    ASSERT_EQ(doc.GetObjects().size(), 1u);

    EXPECT_TRUE(doc.Undo(1));
    // The figure and its points are looked up again after every replay, by place or by id, instead
    // of through the old pointers.
    auto* g = static_cast<CPgFigure*>(doc.GetObjects().front());
    std::vector<int> back;
    for (CPgObject* c : g->GetChildren())
        back.push_back(c->GetId());
    // Restored children need not return to their old places in the list. Sorting makes the check
    // ask which ids came back, not in what order.
    std::sort(back.begin(), back.end());
    EXPECT_EQ(back, ids);
    EXPECT_TRUE(doc.Undo(1));
    EXPECT_EQ(static_cast<CPgFreePoint*>(doc.FindById(ids[1]))->GetPos(), CPoint(300, 100));
    EXPECT_TRUE(doc.Redo(1));
    EXPECT_EQ(static_cast<CPgFreePoint*>(doc.FindById(ids[1]))->GetPos(), CPoint(310, 100));
    EXPECT_TRUE(doc.Redo(1));
    EXPECT_EQ(static_cast<CPgFigure*>(doc.GetObjects().front())->GetChildCount(), 3);
}

// ---- Click and waiting constructions -----------------------------------------------------

class InteractionPointOnLineTest : public InteractionTest {
protected:
    // Draws a line and selects it, because the construction takes its line from the selection. The
    // undo index is kept after that, so each test measures its own steps from the drawn line on.
    void SetUp() override
    {
        cmd.ArmTool(kLineTool);
        Drag({100, 100}, {300, 100});
        figure = static_cast<CPgFigure*>(doc.GetObjects().front());
        line = figure->GetChildren().front();
        Click(200, 100);
        ASSERT_EQ(Inputs(), std::vector<CSlateBase*>{line});
        steps = doc.m_journal.UndoIndex();
    }
    // Everything must be as SetUp left it: one child, the same selection and inputs, the same undo
    // index and no open record. A construction that leaves even its selection changed fails here.
    void ExpectCancelled()
    {
        EXPECT_EQ(doc.m_nState, InteractionState::Selected);
        EXPECT_EQ(doc.m_nTool, -1);
        EXPECT_EQ(doc.m_pCreating, nullptr);
        EXPECT_EQ(figure->GetChildCount(), 1);
        EXPECT_EQ(doc.m_journal.UndoIndex(), steps);
        EXPECT_FALSE(doc.m_journal.IsOpen());
        EXPECT_EQ(doc.GetSelection(), std::vector<CSlateBase*>{figure});
        EXPECT_EQ(Inputs(), std::vector<CSlateBase*>{line});
    }

    CPgFigure* figure = nullptr;
    CSlateBase* line = nullptr;
    int steps = 0;
};

TEST_F(InteractionPointOnLineTest, AClickOnTheLinePlacesThePoint)
{
    ASSERT_TRUE(cmd.OnCommand(kPointOnLine));
    // The click is one unit below the line. It still hits, and the point is put on the line itself
    // at (180, 100).
    Click(180, 101);
    ASSERT_EQ(figure->GetChildCount(), 2);
    auto* p = dynamic_cast<CPgPointOnLine*>(figure->GetChildren().back());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetPos(), CPoint(180, 100));
    EXPECT_EQ(Inputs(), std::vector<CSlateBase*>{p});
    EXPECT_EQ(doc.m_nState, InteractionState::Selected);
    EXPECT_EQ(doc.m_nTool, -1);
    EXPECT_EQ(doc.m_journal.UndoIndex(), steps + 1);
    EXPECT_FALSE(doc.m_journal.IsOpen());
    EXPECT_EQ(Tail(LastRecord(), 2), (std::vector<int>{figure->GetId(), p->GetId()}));
}

TEST_F(InteractionPointOnLineTest, AClickThatMissesCancelsWithoutAStep)
{
    ASSERT_TRUE(cmd.OnCommand(kPointOnLine));
    // 60 units below the line there is nothing to hit. The construction ends there instead of
    // waiting for another try.
    Click(200, 160);
    ExpectCancelled();
}

TEST_F(InteractionPointOnLineTest, RightButtonOrEscapeCancelsTheWaitingConstruction)
{
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "right button");
        // As a construction that acts at once and then waits for its click.
        doc.m_nTool = kPointOnLine;
        ASSERT_NE(cmd.RunTool(kPointOnLine), nullptr);
        ASSERT_EQ(doc.m_nState, InteractionState::Waiting);
        if (escape)
            ui.OnKeyDown(VK_ESCAPE, 1, 0);
        else
            ui.OnRightButtonDown(0, 500, 500);
        // The second round uses the same line again, so it also depends on the first cancel having
        // put everything back.
        ExpectCancelled();
        // With one child selected, Escape or the right button would otherwise open its property
        // sheet. While a construction waits, cancelling it comes first.
        EXPECT_TRUE(host.Sheets().empty());
    }
}

TEST_F(InteractionPointOnLineTest, CancellingKeepsTheRedoHistory_Replay)
{
    cmd.ArmTool(kPointTool);
    Click(400, 400);
    ASSERT_TRUE(doc.Undo(1));
    ASSERT_TRUE(doc.m_journal.CanRedo());
    // Selecting the line again records nothing, so the point that was undone can still be redone
    // when the construction starts.
    Click(200, 100);
    doc.m_nTool = kPointOnLine;
    ASSERT_NE(cmd.RunTool(kPointOnLine), nullptr);
    ui.OnRightButtonDown(0, 0, 0);
    // The construction had begun a step of its own before it was cancelled. The steps that can be
    // redone must outlive that, and the redo below brings the second figure back.
    EXPECT_TRUE(doc.m_journal.CanRedo());
    EXPECT_EQ(doc.m_journal.UndoIndex(), steps);
    EXPECT_TRUE(doc.Redo(1));
    EXPECT_EQ(doc.GetObjects().size(), 2u);
}

TEST_F(InteractionTest, CancellingAConstructionThatMergedFiguresSplitsThemAgain)
{
    // A construction that merged its inputs' figures before waiting for its click.
    CPgFigure* a = Figure({{100, 100}, {200, 100}});
    CPgFigure* b = Figure({{100, 300}});
    Click(200, 100);
    Click(100, 300, MK_SHIFT);
    const std::vector<int> aIds{Point(a, 0)->GetId(), Point(a, 1)->GetId()};
    const int bId = b->GetId();
    // The point is remembered by pointer and its figure by id. The merge moves the point over as
    // the same object, while b is not used again after it.
    CSlateBase* bPoint = Point(b, 0);
    CUndoJournal& j = doc.m_journal;
    j.BeginUndoRecord(JournalOp::Create);
    // The selection has to be written before the merge. Afterwards there is one figure left, and
    // the record could no longer tell which points belonged to which.
    doc.RecordSelectionUndo(JournalOp::Create, 0);
    j.WriteUndoInt(TC_POINT_ON_LINE);
    j.WriteUndoInt(2);
    j.WritePlaceholder();
    doc.MergeSelectedFigures();
    j.m_bSingleFigure = false;
    ASSERT_EQ(doc.GetObjects().size(), 1u);
    // These three assignments put the document where a construction waiting for its click would
    // be, with the merged figure as the one being worked on.
    doc.m_pCreating = a;
    doc.m_nTool = kPointOnLine;
    doc.m_nState = InteractionState::Waiting;

    ui.OnRightButtonDown(0, 0, 0);
    ASSERT_EQ(doc.GetObjects().size(), 2u);
    auto* back = static_cast<CPgFigure*>(doc.FindById(bId));
    ASSERT_NE(back, nullptr);
    // The figure is found under its old id and holds the very same point object as before. The
    // children of a are back in their old order too, and the selection again covers both figures
    // and the two clicked points.
    EXPECT_EQ(back->GetChildren(), std::vector<CPgObject*>{static_cast<CPgObject*>(bPoint)});
    ASSERT_EQ(a->GetChildCount(), 2);
    EXPECT_EQ(a->GetChildren()[0]->GetId(), aIds[0]);
    EXPECT_EQ(a->GetChildren()[1]->GetId(), aIds[1]);
    EXPECT_EQ(doc.GetSelection(), (std::vector<CSlateBase*>{a, back}));
    EXPECT_EQ(Inputs(), (std::vector<CSlateBase*>{Point(a, 1), bPoint}));
    EXPECT_FALSE(j.IsOpen());
    EXPECT_FALSE(j.CanUndo());
    EXPECT_EQ(doc.m_nState, InteractionState::Selected);
    EXPECT_EQ(doc.m_nTool, -1);
}

// ---- Right button and Escape -----------------------------------------------------------------

TEST_F(InteractionTest, EscapeOrRightButtonDisarmsAnArmedTool)
{
    for (bool escape : {false, true}) {
        cmd.ArmTool(kPointTool);
        if (escape)
            ui.OnKeyDown(VK_ESCAPE, 1, 0);
        else
            ui.OnRightButtonDown(0, 10, 10);
        EXPECT_EQ(doc.m_nTool, -1);
        // The state is Selected even though the drawing is empty. Idle is reached by a plain click
        // on empty ground, not by dropping a tool.
        EXPECT_EQ(doc.m_nState, InteractionState::Selected);
    }
    EXPECT_TRUE(doc.GetObjects().empty());
    EXPECT_FALSE(doc.m_journal.CanUndo());
}

TEST_F(InteractionTest, PropertiesOpenForOneSelectedObjectOnly)
{
    CPgFigure* f = Figure({{100, 100}, {200, 100}});
    Figure({{400, 100}});
    // Both early attempts must open no sheet: first a figure without a selected child, then two
    // figures at once. Each of the two ways to ask for properties, Escape and the right button, is
    // tried once.
    Click(200, f->GetBoundRect().top); // the figure alone, no child
    ui.OnKeyDown(VK_ESCAPE, 1, 0);
    Click(100, 100);
    Click(400, 100, MK_SHIFT); // two top-level objects
    ui.OnRightButtonDown(0, 100, 100);
    EXPECT_TRUE(host.Sheets().empty());
    EXPECT_FALSE(doc.m_journal.CanUndo());

    // One figure with one selected child: its sheet. Cancelled, it leaves nothing.
    Click(100, 100);
    // The sheet does open, but its answer is Cancel. The step begun for it must be dropped,
    // leaving the journal empty and the document unmodified.
    host.QueueSheetAnswer({{}, IDCANCEL, -1});
    ui.OnKeyDown(VK_ESCAPE, 1, 0);
    ASSERT_EQ(host.Sheets(), std::vector<QString>{QStringLiteral("Point")});
    EXPECT_FALSE(doc.m_journal.CanUndo());
    EXPECT_FALSE(doc.m_journal.IsOpen());
    EXPECT_FALSE(doc.IsModified());

    // Confirmed, it is one closed step.
    host.QueueSheetAnswer({{{1085, QStringLiteral("255")}}, IDOK, -1});
    ui.OnRightButtonDown(0, 100, 100);
    // The count includes the cancelled sheet, since the host was not cleared in between.
    EXPECT_EQ(host.Sheets().size(), 2u);
    EXPECT_TRUE(host.Errors().empty());
    EXPECT_EQ(Point(f, 0)->GetPointColor(), 255);
    EXPECT_EQ(doc.m_journal.UndoIndex(), 0);
    EXPECT_FALSE(doc.m_journal.IsOpen());
    EXPECT_EQ(LastRecord().front(), 80);
    EXPECT_TRUE(doc.IsModified());
}
