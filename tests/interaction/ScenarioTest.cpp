// End to end through the commands and the mouse machine, as a user does it.
#include "document/SlateDoc.h"
#include "interaction/Interaction.h"
#include "interaction/SlateCmd.h"
#include "plane/lines/Lines.h"
#include "plane/base/PgFigure.h"
#include "plane/points/Points.h"
#include "platform/DialogHost.h"
#include "resources/CommandIds.h"

#include "TestCanon.h"

#include <gtest/gtest.h>

namespace {

// The mouse machine and the command target work on one document, so a tool armed through cmd takes
// effect at the next click sent to ui. Members are built in this order and destroyed in reverse:
// ui and cmd need doc, and scope needs host.
class ScenarioTest : public testing::Test {
protected:
    CSlateDoc doc;
    CActiveDocScope active{&doc};
    CScriptedDialogHost host;
    CDialogHostScope scope{host};
    CInteraction ui{doc};
    CSlateCmd cmd{&doc};

    void Click(int x, int y, int flags = 0)
    {
        ui.OnButtonDown(flags, x, y);
        ui.OnButtonUp(flags, x, y);
    }
    // Arms the point tool, clicks, then reads the result back from the drawing: the new figure is
    // the last top-level object and the point its first child. The pointer is good only while that
    // object lives, so after an undo that takes the point away it must not be used.
    CPgPoint* DrawPoint(int x, int y)
    {
        EXPECT_TRUE(cmd.OnCommand(ID_DRAW_POINT));
        Click(x, y);
        return static_cast<CPgPoint*>(static_cast<CPgFigure*>(doc.GetObjects().back())->GetChildren().front());
    }
};

} // namespace

TEST_F(ScenarioTest, SegmentBetweenTwoDrawnPointsUndoesAndRedoesAlone)
{
    CPgPoint* a = DrawPoint(100, 100);
    CPgPoint* b = DrawPoint(300, 150);
    Click(100, 100);
    Click(300, 150, MK_SHIFT);
    ASSERT_EQ(doc.GetToolInputs().size(), 2u);
    const std::string twoPoints = Canon(doc);
    ASSERT_TRUE(cmd.IsEnabled(ID_SEGMENT));
    ASSERT_TRUE(cmd.OnCommand(ID_SEGMENT));
    ASSERT_EQ(doc.GetObjects().size(), 1u); // the two figures merged first
    auto* f = static_cast<CPgFigure*>(doc.GetObjects().front());
    auto* seg = static_cast<CPgSegment*>(f->GetChildren().back());
    ASSERT_EQ(seg->GetTypeCode(), TC_SEGMENT);
    // The ends follow the order of picking: the plain click took a, the Shift-click added b.
    EXPECT_EQ(seg->GetEnd1(), a);
    EXPECT_EQ(seg->GetEnd2(), b);
    const int segId = seg->GetId();
    const std::string joined = Canon(doc);

    ASSERT_TRUE(cmd.OnCommand(ID_EDIT_UNDO));
    EXPECT_EQ(Canon(doc), twoPoints);
    EXPECT_EQ(doc.GetObjects().size(), 2u);
    ASSERT_TRUE(cmd.OnCommand(ID_EDIT_REDO));
    EXPECT_EQ(Canon(doc), joined);
    EXPECT_NE(doc.FindById(segId), nullptr);

    // Undo, then a new action: Redo goes.
    ASSERT_TRUE(cmd.OnCommand(ID_EDIT_UNDO));
    // The undo above left the segment to be redone; recording a new step must drop it from the
    // history.
    DrawPoint(500, 500);
    EXPECT_FALSE(cmd.IsEnabled(ID_EDIT_REDO));
}

TEST_F(ScenarioTest, DeletedPointTakesThreeLinesAndUndoBringsAllFourBack)
{
    DrawPoint(100, 100);
    DrawPoint(300, 100);
    DrawPoint(300, 300);
    DrawPoint(100, 300);
    // Group the four figures, then join the first point to the other three.
    Click(100, 100);
    Click(300, 100, MK_SHIFT);
    Click(300, 300, MK_SHIFT);
    ASSERT_TRUE(cmd.OnCommand(ID_GROUP));
    Click(100, 300, MK_SHIFT);
    ASSERT_TRUE(cmd.OnCommand(ID_GROUP));
    ASSERT_EQ(doc.GetObjects().size(), 1u);
    for (const CPoint other : {CPoint(300, 100), CPoint(300, 300), CPoint(100, 300)}) {
        // Clears what the last round left selected, so that the two clicks below give exactly two
        // points as inputs.
        Click(5000, 5000); // nothing selected
        Click(100, 100);
        Click(other.x, other.y, MK_SHIFT);
        ASSERT_TRUE(cmd.OnCommand(ID_SEGMENT)) << other.x << "," << other.y;
    }
    auto* f = static_cast<CPgFigure*>(doc.GetObjects().front());
    // Four points and the three segments just made.
    ASSERT_EQ(f->GetChildCount(), 7);
    const std::string before = Canon(doc);

    Click(5000, 5000);
    Click(100, 100);
    ui.OnKeyDown(VK_DELETE, 1, 0);
    // The first point goes together with the three segments that end in it: 7 - 4 leaves the other
    // three points.
    EXPECT_EQ(f->GetChildCount(), 3);
    const std::string after = Canon(doc);

    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Canon(doc), before);
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(Canon(doc), after);
}

TEST_F(ScenarioTest, CtrlArrowMovesByTenAndUndoMovesBack)
{
    CPgPoint* p = DrawPoint(200, 200);
    Click(5000, 5000);
    Click(200, 200);
    const int before = doc.m_journal.UndoIndex();
    Click(200, 200); // no movement: nothing recorded
    EXPECT_EQ(doc.m_journal.UndoIndex(), before);
    ui.OnKeyDown(VK_RIGHT, 1, MK_CONTROL);
    // The arrow adds 10 to x and leaves y alone.
    EXPECT_EQ(p->GetPos(), CPoint(210, 200));
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(p->GetPos(), CPoint(200, 200));
}

TEST_F(ScenarioTest, CtrlClickOnAFreeLinePicksItsEndPoint)
{
    ASSERT_TRUE(cmd.OnCommand(ID_DRAW_LINE));
    ui.OnButtonDown(0, 100, 100);
    ui.OnMouseMove(0, 200, 100);
    // The release sets the end to (300, 100), although the last move stopped at (200, 100).
    ui.OnButtonUp(0, 300, 100);
    Click(5000, 5000);
    auto* f = static_cast<CPgFigure*>(doc.GetObjects().front());
    auto* line = static_cast<CPgLine*>(f->GetChildren().front());
    Click(300, 100, MK_CONTROL);
    EXPECT_EQ(f->GetSelectedChildren(), std::vector<CSlateBase*>{line->GetEnd2()});
    Click(5000, 5000);
    Click(300, 100);
    // The same spot without Ctrl picks the line itself, not its end point.
    EXPECT_EQ(f->GetSelectedChildren(), std::vector<CSlateBase*>{line});
}
