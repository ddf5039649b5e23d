// The drawing tools of the shapes and the regular-polygon sheet, through the real
// command target and mouse machine.
#include "document/SlateDoc.h"
#include "interaction/Interaction.h"
#include "interaction/SlateCmd.h"
#include "plane/base/PgFigure.h"
#include "plane/lines/Lines.h"
#include "plane/polygons/Shapes.h"
#include "platform/DialogHost.h"
#include "resources/CommandIds.h"

#include "TestCanon.h"

#include <gtest/gtest.h>

namespace {

// Tools are armed through cmd and drawn through ui, both on one document, while host answers the
// sheets that a command opens. An answer has to be queued before the command that needs it,
// because the sheet runs inside OnCommand.
class ShapeTools : public testing::Test {
protected:
    CSlateDoc doc;
    CActiveDocScope active{&doc};
    CScriptedDialogHost host;
    CDialogHostScope hostScope{host};
    CInteraction ui{doc};
    CSlateCmd cmd{&doc};

    // A whole press, move and release. The stop halfway makes the tool follow more than one
    // position: from (100, 100) to (190, 160) it passes (145, 130) first.
    void Drag(CPoint from, CPoint to)
    {
        ui.OnButtonDown(0, from.x, from.y);
        ui.OnMouseMove(0, (from.x + to.x) / 2, (from.y + to.y) / 2);
        ui.OnMouseMove(0, to.x, to.y);
        ui.OnButtonUp(0, to.x, to.y);
    }
    // The newest figure's only child.
    CPgObject* Made() const
    {
        // Gives null when the drawing is empty, when its last object is not a figure, or when that
        // figure holds more or fewer than one child, so a tool that added to an older figure or
        // made extra objects fails the null check in the test.
        const auto& objects = doc.GetObjects();
        if (objects.empty() || objects.back()->GetTypeCode() != TC_FIGURE)
            return nullptr;
        const auto& children = static_cast<CPgFigure*>(objects.back())->GetChildren();
        return children.size() == 1 ? children.front() : nullptr;
    }
};

const QString kRangeMessage = QStringLiteral("Please enter an integer between 4 and 256.");

} // namespace

TEST_F(ShapeTools, EachShapeToolDrawsItsShapeInANewFigureInOneStep)
{
    const std::pair<int, int> tools[] = {
        {ID_DRAW_ELLIPSE, TC_ELLIPSE}, {ID_DRAW_QUADRANGLE, TC_QUADRANGLE}, {ID_DRAW_RECTANGLE, TC_RECTANGLE}};
    for (const auto& [tool, type] : tools) {
        SCOPED_TRACE(tool);
        EXPECT_TRUE(cmd.IsEnabled(tool));
        EXPECT_FALSE(cmd.IsChecked(tool));
        // Taken before the tool is armed. From the second pass on it also contains the shapes of
        // the earlier passes, since each pass ends with a redo.
        const std::string before = Canon(doc);
        ASSERT_TRUE(cmd.OnCommand(tool));
        EXPECT_TRUE(cmd.IsChecked(tool));
        EXPECT_EQ(doc.m_nState, InteractionState::DrawTool);
        Drag({100, 100}, {190, 160});
        CPgObject* shape = Made();
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->GetTypeCode(), type);
        EXPECT_TRUE(shape->IsSelected());
        // One drag uses the tool up; drawing another shape needs the command again.
        EXPECT_FALSE(cmd.IsArmed());
        const std::string after = Canon(doc);
        // A single undo has to give back the earlier text, which shows that figure and shape were
        // recorded together and not as two steps.
        ASSERT_TRUE(doc.Undo());
        EXPECT_EQ(Canon(doc), before);
        ASSERT_TRUE(doc.Redo());
        EXPECT_EQ(Canon(doc), after);
    }
}

TEST_F(ShapeTools, PolygonSheetShowsItsTitleAndPagesAndArmsTheTool)
{
    EXPECT_TRUE(cmd.IsEnabled(ID_DRAW_REGULAR_POLYGON));
    // The title is the four characters whose GB2312 bytes are D5FD B6E0 B1DF D0CE.
    const QString title = CSlateCmd::PolygonSheetTitle();
    ASSERT_EQ(title.size(), 4);
    EXPECT_EQ(title, QString::fromUtf8("\xE6\xAD\xA3\xE5\xA4\x9A\xE8\xBE\xB9\xE5\xBD\xA2"));

    // What the sheet starts with, seen through a page that records its pages.
    struct Peek : CScriptedDialogHost {
        int RunSheet(CSheetData& sheet) override
        {
            // The controls are read before the base class applies the queued answer, so the
            // recorded texts are the starting values and not the answered ones.
            for (const CPageData* p : sheet.pages)
                pages.emplace_back(p->GetDialogId(), p->GetControl(p->GetDialogId() == 133 ? 1000 : 1097));
            return CScriptedDialogHost::RunSheet(sheet);
        }
        std::vector<std::pair<int, QString>> pages;
    } peek;
    {
        // Within this block peek takes the place of the fixture's host, so the answer has to be
        // queued on peek.
        CDialogHostScope scope(peek);
        peek.QueueSheetAnswer({{{1000, QStringLiteral("8")}}, IDOK, 0});
        ASSERT_TRUE(cmd.OnCommand(ID_DRAW_REGULAR_POLYGON));
    }
    ASSERT_EQ(peek.Sheets(), std::vector<QString>{title});
    // The page still shows 6 here although the answer makes it 8; the document gets the 8 only
    // when the sheet is accepted.
    EXPECT_EQ(peek.pages, (std::vector<std::pair<int, QString>>{{133, "6"}, {164, "0.00Degree"}}));
    EXPECT_EQ(doc.m_nPolygonSides, 8);
    EXPECT_EQ(doc.m_nPolygonAngle, 0);
    EXPECT_EQ(doc.m_nState, InteractionState::DrawTool);
    EXPECT_TRUE(cmd.IsChecked(ID_DRAW_REGULAR_POLYGON));

    Drag({0, 0}, {100, 100});
    auto* p = dynamic_cast<CPgRegularPolygon*>(Made());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetSides(), 8);
    EXPECT_EQ(p->GetCentre(), CPoint(50, 50));
    EXPECT_EQ(p->GetAngle(), 0);
}

TEST_F(ShapeTools, PolygonSheetTakesTheTurnFromItsSecondPage)
{
    // The answer is for the page with index 1 and leaves the side count alone, so that stays at 6.
    // Angles are kept in hundredths of a degree: 90 becomes 9000.
    host.QueueSheetAnswer({{{1097, QStringLiteral("90")}}, IDOK, 1});
    ASSERT_TRUE(cmd.OnCommand(ID_DRAW_REGULAR_POLYGON));
    EXPECT_EQ(doc.m_nPolygonSides, 6);
    EXPECT_EQ(doc.m_nPolygonAngle, 9000);
    Drag({0, 0}, {100, 100});
    auto* p = dynamic_cast<CPgRegularPolygon*>(Made());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetAngle(), 9000);
    EXPECT_EQ(p->GetVertexPos(0), CPoint(50, 0)); // V0 straight up
}

TEST_F(ShapeTools, PolygonSheetRefusesSideCountsOutsideItsRangeAndStaysOpen)
{
    // 3 and 257 lie just outside the range and 256 is its upper end. Each refusal gives one
    // message and takes the next answer from the queue, so the third one closes the sheet.
    host.QueueSheetAnswer({{{1000, QStringLiteral("3")}}, IDOK, 0});
    host.QueueSheetAnswer({{{1000, QStringLiteral("257")}}, IDOK, 0});
    host.QueueSheetAnswer({{{1000, QStringLiteral("256")}}, IDOK, 0});
    ASSERT_TRUE(cmd.OnCommand(ID_DRAW_REGULAR_POLYGON));
    EXPECT_EQ(host.Sheets().size(), 1u); // one sheet, answered three times
    EXPECT_EQ(host.Messages(), (std::vector<QString>{kRangeMessage, kRangeMessage}));
    EXPECT_EQ(doc.m_nPolygonSides, 256);
    EXPECT_TRUE(cmd.IsArmed());

    // Refused and then given up: nothing is armed and nothing recorded.
    ui.OnKeyDown(VK_ESCAPE, 1, 0);
    host.Clear();
    const int steps = doc.m_journal.UndoIndex();
    host.QueueSheetAnswer({{{1000, QStringLiteral("four")}}, IDOK, 0});
    ASSERT_TRUE(cmd.OnCommand(ID_DRAW_REGULAR_POLYGON));
    EXPECT_EQ(host.Messages(), std::vector<QString>{QStringLiteral("Please enter an integer.")});
    EXPECT_FALSE(cmd.IsArmed());
    EXPECT_EQ(doc.m_nState, InteractionState::Idle);
    EXPECT_EQ(doc.m_journal.UndoIndex(), steps);
}

TEST_F(ShapeTools, CancellingThePolygonSheetOrChoosingTheToolAgainDisarms)
{
    host.QueueSheetAnswer({{}, IDCANCEL, -1});
    ASSERT_TRUE(cmd.OnCommand(ID_DRAW_REGULAR_POLYGON));
    EXPECT_FALSE(cmd.IsArmed());
    EXPECT_EQ(doc.m_nState, InteractionState::Idle);
    EXPECT_FALSE(cmd.IsChecked(ID_DRAW_REGULAR_POLYGON));

    // No control is changed, so the sheet is accepted with its starting values.
    host.QueueSheetAnswer({{}, IDOK, -1});
    ASSERT_TRUE(cmd.OnCommand(ID_DRAW_REGULAR_POLYGON));
    ASSERT_TRUE(cmd.IsArmed());
    // Chosen again while armed: disarmed without a sheet.
    ASSERT_TRUE(cmd.OnCommand(ID_DRAW_REGULAR_POLYGON));
    EXPECT_FALSE(cmd.IsArmed());
    EXPECT_EQ(doc.m_nState, InteractionState::Idle);
    // One sheet cancelled and one accepted; the third command opened none.
    EXPECT_EQ(host.Sheets().size(), 2u);
    EXPECT_TRUE(doc.GetObjects().empty());
}

TEST_F(ShapeTools, RotatingAShapeByItsHandleIsOneStep)
{
    ASSERT_TRUE(cmd.OnCommand(ID_DRAW_RECTANGLE));
    Drag({100, 100}, {300, 200});
    auto* r = dynamic_cast<CPgRectangle*>(Made());
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(cmd.OnCommand(ID_ROTATE));
    // The handle is 100 units right of the pivot (200, 150): its grip lies halfway
    // along the arrow.
    const std::string before = Canon(doc);
    // Seen from the pivot the grip moves from (87, 0) to (0, -88). As y grows downwards that is a
    // quarter turn from right to up, 9000.
    Drag({287, 150}, {200, 62});
    EXPECT_EQ(r->GetAngle(), 9000);
    // The corner (100, 100) lies at (-100, -50) from the pivot. The quarter turn takes (x, y) to
    // (y, -x), here (-50, 100), which is (150, 250) in the drawing.
    EXPECT_EQ(r->GetVertexPos(0), CPoint(150, 250));
    const std::string turned = Canon(doc);
    EXPECT_NE(turned, before);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Canon(doc), before);
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(Canon(doc), turned);
}

TEST_F(ShapeTools, PropertiesOfAShapeReachItsSidesAndTurnItInOneStep)
{
    ASSERT_TRUE(cmd.OnCommand(ID_DRAW_RECTANGLE));
    Drag({100, 100}, {300, 200});
    auto* r = dynamic_cast<CPgRectangle*>(Made());
    ASSERT_NE(r, nullptr);
    const std::string before = Canon(doc);
    // Both pages are answered in one run of the sheet: the line width on the first, the turn on
    // the page with index 1.
    CScriptedAnswer answer{{{1084, QStringLiteral("0.60mm")}}, IDOK, 0};
    answer.more = {{1, 1097, QStringLiteral("90")}};
    host.QueueSheetAnswer(answer);
    // The press must hit the outline: (150, 100) lies on the top side.
    ui.OnRightButtonDown(0, 150, 100);
    ASSERT_EQ(host.Sheets().size(), 1u);
    EXPECT_TRUE(host.Errors().empty());
    EXPECT_EQ(r->GetAngle(), 9000);
    EXPECT_EQ(r->GetVertexPos(0), CPoint(150, 250)); // turned about the middle (200, 150)
    // Widths are kept in hundredths of a millimetre, so 0.60mm reads 60.
    EXPECT_EQ(r->GetSide(2)->GetLineAttr().nWidth, 60);
    const std::string after = Canon(doc);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Canon(doc), before);
    EXPECT_EQ(r->GetAngle(), 0);
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(Canon(doc), after);
}

TEST_F(ShapeTools, AHalfDrawnShapeCancelledLeavesNothing)
{
    for (const int tool : {ID_DRAW_ELLIPSE, ID_DRAW_REGULAR_POLYGON, ID_DRAW_RECTANGLE}) {
        SCOPED_TRACE(tool);
        const std::string before = Canon(doc);
        const int steps = doc.m_journal.UndoIndex();
        host.QueueSheetAnswer({});
        ASSERT_TRUE(cmd.OnCommand(tool));
        ui.OnButtonDown(0, 100, 100);
        ui.OnMouseMove(0, 150, 140);
        // The right button cancels while the left one is still held. The release that follows must
        // not finish the shape after all.
        ui.OnRightButtonDown(0, 150, 140);
        ui.OnButtonUp(0, 150, 140);
        EXPECT_EQ(Canon(doc), before); // identifiers given back too
        EXPECT_EQ(doc.m_journal.UndoIndex(), steps);
        EXPECT_TRUE(doc.GetObjects().empty());
        host.Clear();
    }
}
