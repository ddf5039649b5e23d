#include "document/SlateDoc.h"
#include "plane/Lines.h"
#include "plane/PgFigure.h"
#include "plane/Points.h"
#include "platform/DialogHost.h"

#include <gtest/gtest.h>

namespace {

class PgObjectTest : public testing::Test {
protected:
    void TearDown() override { g_defaultLineAttr = STARTUP_LINE_ATTR; }

    CSlateDoc doc;
    CActiveDocScope active{&doc};
    CScriptedDialogHost host;
    CDialogHostScope scope{host};
};

} // namespace

TEST_F(PgObjectTest, NewObjectsTakeTheDefaultsOfTheirTime)
{
    CPgSegment before(true, nullptr, nullptr);
    g_defaultLineAttr = LineAttr{3, 50, RGB(255, 0, 0), 0};
    CPgSegment after(true, nullptr, nullptr);
    EXPECT_EQ(before.GetLineAttr(), STARTUP_LINE_ATTR);
    EXPECT_EQ(after.GetLineAttr(), (LineAttr{3, 50, RGB(255, 0, 0), 0}));
    EXPECT_EQ(after.GetFillColor(), -1);
    EXPECT_EQ(after.GetAngle(), 0);
    // The factory's objects start from the built-in attributes, whatever the defaults.
    CPgFigure f;
    CPgObject* made = f.CreateChild(TC_SEGMENT);
    EXPECT_EQ(made->GetLineAttr(), STARTUP_LINE_ATTR);
    delete made;
    EXPECT_EQ(f.CreateChild(TC_LINE), nullptr);  // abstract family
    EXPECT_EQ(f.CreateChild(999999), nullptr);       // no such class
}

TEST_F(PgObjectTest, RotateModeGrowsTheInvalidRectToTheHandle)
{
    auto* line = new CPgFreeLine(true, 0, 100);
    CPgFigure f(true);
    line->SetOwner(&f);
    line->CreateButtonDown(0, 0, 100);
    line->CreateButtonUp(0, 40, 100);
    f.AddChild(line);
    EXPECT_EQ(line->GetInvalidRect(), CRect(-16, 83, 56, 117));
    doc.m_bRotateMode = true;
    EXPECT_EQ(line->GetInvalidRect(), CRect(-16, 83, 120, 117)); // pivot (20, 100) + 100 to the right
}

TEST_F(PgObjectTest, PropertySheetEditsAttributesAndClosesTheJournalStep)
{
    CPgFigure* f = new CPgFigure(true);
    doc.AddObject(f);
    auto* p1 = new CPgFreePoint(true, 0, 0);
    f->AddChild(p1);
    auto* p2 = new CPgFreePoint(true, 100, 0);
    f->AddChild(p2);
    auto* s = new CPgSegment(true, p1, p2);
    f->AddChild(s);
    doc.AddToSelection(f);

    // Cancel: nothing changes and no step is left behind.
    host.QueueSheetAnswer({{{1083, "2"}}, IDCANCEL, -1});
    f->EditProperties(0, 50, 0);
    EXPECT_EQ(s->GetLineAttr(), STARTUP_LINE_ATTR);
    EXPECT_FALSE(doc.m_journal.IsOpen());
    EXPECT_FALSE(doc.m_journal.CanUndo());

    host.QueueSheetAnswer({{{1083, "2"}, {1084, "0.50mm"}, {1085, "255"}, {1086, "1"}}, IDOK, -1});
    f->EditProperties(0, 50, 0);
    EXPECT_EQ(s->GetLineAttr(), (LineAttr{2, 50, 255, 0}));
    EXPECT_FALSE(doc.m_journal.IsOpen());
    EXPECT_TRUE(doc.m_journal.CanUndo());
    EXPECT_TRUE(host.Errors().empty());
    EXPECT_EQ(host.Sheets().back(), "Set Attribute");
}

TEST_F(PgObjectTest, ArrowKeysMoveSelectedFreeChildrenAndDeleteTakesDependents)
{
    CPgFigure* f = new CPgFigure(true);
    doc.AddObject(f);
    auto* p1 = new CPgFreePoint(true, 0, 0);
    f->AddChild(p1);
    auto* p2 = new CPgFreePoint(true, 100, 0);
    f->AddChild(p2);
    auto* m = new CPgMidpoint(true, new CPgSegment(true, p1, p2));
    f->AddChild(static_cast<CPgObject*>(m->GetLine()));
    f->AddChild(m);
    f->DeselectAllChildren();
    f->SelectChild(p2);
    EXPECT_TRUE(f->OnArrowKey(VK_RIGHT, 0, 10));
    EXPECT_EQ(p2->GetPos(), CPoint(110, 0));
    EXPECT_EQ(m->GetPos(), CPoint(55, 0));
    EXPECT_FALSE(f->OnArrowKey('A', 0, 10));
    EXPECT_TRUE(f->OnArrowKey(VK_DELETE, 0, 0));
    EXPECT_EQ(f->GetChildCount(), 1); // p2, the segment and the midpoint went
}
