/*
 * Checks how plane objects take their attributes, grow their redraw area, answer the property
 * sheet and react to keys. The fixture keeps a document active and answers dialogs from a script,
 * so a test queues its answer before it calls EditProperties and then inspects the objects and the
 * journal. Figures are built from the bottom up, points before the segments and midpoints that
 * refer to them. One test swaps in a host that notes control values before the answer is applied,
 * to compare what a sheet showed with what it changed.
 */
#include "document/SlateDoc.h"
#include "plane/circles/Circles.h"
#include "plane/lines/Lines.h"
#include "plane/base/PgFigure.h"
#include "plane/points/Points.h"
#include "platform/DialogHost.h"

#include <gtest/gtest.h>

#include <map>

namespace {

class PgObjectTest : public testing::Test {
protected:
    // The defaults are a global, so a test that alters them would otherwise leak its values into
    // the tests run after it.
    void TearDown() override { g_defaultLineAttr = STARTUP_LINE_ATTR; }

    // Declaration order matters: the two scopes refer to doc and host, so they are built after
    // them and destroyed before them.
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
    // The object was never added to f, so the test still has to delete it.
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
    // The ends lie at x 0 and 40 on y = 100, so the margin is 16 units sideways (-16, 56) and 17
    // vertically (83, 117).
    EXPECT_EQ(line->GetInvalidRect(), CRect(-16, 83, 56, 117));
    // f is not added to doc, so the flag reaches the line through the active document that the
    // fixture sets.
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

    // Lengths are kept in hundredths of a millimetre, so "0.50mm" becomes 50; the colour is a
    // decimal number, and 255 is pure red.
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
    // The segment was created inline for the midpoint, so it is fetched back and added before the
    // object that depends on it.
    f->AddChild(static_cast<CPgObject*>(m->GetLine()));
    f->AddChild(m);
    // Clears whatever adding the children left selected, so that the keys act on p2 alone.
    f->DeselectAllChildren();
    f->SelectChild(p2);
    // The last argument is the step: p2 goes from 100 to 110, and the midpoint follows to (0 +
    // 110) / 2 = 55.
    EXPECT_TRUE(f->OnArrowKey(VK_RIGHT, 0, 10));
    EXPECT_EQ(p2->GetPos(), CPoint(110, 0));
    EXPECT_EQ(m->GetPos(), CPoint(55, 0));
    EXPECT_FALSE(f->OnArrowKey('A', 0, 10));
    EXPECT_TRUE(f->OnArrowKey(VK_DELETE, 0, 0));
    EXPECT_EQ(f->GetChildCount(), 1); // p2, the segment and the midpoint went
}

namespace {

// Notes what the first page of every sheet showed as it opened.
class OpeningHost : public CScriptedDialogHost {
public:
    // The values are read before the base class runs, because that call applies the queued answer
    // to the same controls.
    int RunSheet(CSheetData& sheet) override
    {
        shown.clear();
        for (int id : {1083, 1084, 1085, 1089, 1092, 1093, 1094})
            shown[id] = sheet.pages.front()->GetControl(id);
        apply = sheet.bApplyButton;
        return CScriptedDialogHost::RunSheet(sheet);
    }
    std::map<int, QString> shown;
    bool apply = false;
};

} // namespace

TEST_F(PgObjectTest, SeveralChildrenStartFromTheFirstOnesValuesAndTakeOnlyWhatChanged)
{
    // This host replaces the fixture's one for the rest of the test, so answers must be queued on
    // it and not on host.
    OpeningHost opening;
    CDialogHostScope openingScope(opening);
    CPgFigure* f = new CPgFigure(true);
    doc.AddObject(f);
    auto* p1 = new CPgFreePoint(true, 0, 0);
    auto* p2 = new CPgFreePoint(true, 100, 0);
    f->AddChild(p1);
    f->AddChild(p2);
    auto* s = new CPgSegment(true, p1, p2);
    f->AddChild(s);
    auto* c = new CPgFreeCircle(true, 200, 200);
    c->CreateButtonDown(0, 200, 200);
    c->CreateButtonUp(0, 300, 300);
    f->AddChild(c);
    // The two objects differ in each attribute, so a value copied from one to the other by mistake
    // shows up.
    s->SetLineAttr({LS_DASH, 50, 0x0000FF, 1});
    c->SetLineAttr({LS_DOT, 20, 0x00FF00, 0});
    c->SetFillColor(0xFF0000);
    // The order of the list counts: the first child picked supplies the values that the sheet
    // opens with.
    const auto pick = [&](std::initializer_list<CPgObject*> children) {
        doc.DeselectAll();
        doc.AddToSelection(f);
        f->DeselectAllChildren();
        for (CPgObject* o : children)
            f->SelectChild(o);
    };

    // The segment first: the page shows its values, with "No Fill"; OK untouched
    // leaves both as they were (a point among them keeps its own attributes).
    pick({s, p1, c});
    opening.QueueSheetAnswer({{}, IDOK, 0});
    f->EditProperties(0, 0, 0);
    EXPECT_EQ(opening.shown[1083], QStringLiteral("2"));
    EXPECT_EQ(opening.shown[1084], QStringLiteral("0.50mm"));
    EXPECT_EQ(opening.shown[1085], QString::number(0x0000FF));
    EXPECT_EQ(opening.shown[1092], QStringLiteral("1"));
    EXPECT_TRUE(opening.apply);
    // The page held the segment's values for both objects; writing the whole page back would have
    // made the circle dashed and 50 wide.
    EXPECT_EQ(s->GetLineAttr(), (LineAttr{LS_DASH, 50, 0x0000FF, 1}));
    EXPECT_EQ(c->GetLineAttr(), (LineAttr{LS_DOT, 20, 0x00FF00, 0}));
    EXPECT_EQ(c->GetFillColor(), 0xFF0000);
    EXPECT_EQ(p1->GetLineAttr(), STARTUP_LINE_ATTR);

    // Only the width changed: both take it and keep the rest.
    const int steps = doc.m_journal.UndoIndex();
    // A number without a unit is read as millimetres, so "1" gives a width of 100.
    opening.QueueSheetAnswer({{{1084, "1"}}, IDOK, 0});
    f->EditProperties(0, 0, 0);
    EXPECT_EQ(s->GetLineAttr(), (LineAttr{LS_DASH, 100, 0x0000FF, 1}));
    EXPECT_EQ(c->GetLineAttr(), (LineAttr{LS_DOT, 100, 0x00FF00, 0}));
    EXPECT_EQ(c->GetFillColor(), 0xFF0000);
    // One step covers both children, so a single undo takes the edit back.
    EXPECT_EQ(doc.m_journal.UndoIndex(), steps + 1);

    // The circle first: its fill shows; "No Fill" checked takes the fill from both.
    pick({c, s});
    opening.QueueSheetAnswer({{{1092, "1"}}, IDOK, 0});
    f->EditProperties(0, 0, 0);
    EXPECT_EQ(opening.shown[1089], QString::number(0xFF0000));
    EXPECT_EQ(opening.shown[1092], QStringLiteral("0"));
    EXPECT_EQ(c->GetFillColor(), NO_FILL);
    EXPECT_EQ(c->GetLineAttr(), (LineAttr{LS_DOT, 100, 0x00FF00, 0}));

    // Cancelled: nothing, and no step.
    const int before = doc.m_journal.UndoIndex();
    opening.QueueSheetAnswer({{{1084, "3"}}, IDCANCEL, 0});
    f->EditProperties(0, 0, 0);
    EXPECT_EQ(s->GetLineAttr().nWidth, 100);
    EXPECT_EQ(doc.m_journal.UndoIndex(), before);

    // Points only: the point page from the first point; the colour alone changed.
    p1->SetRadii(40, 50);
    p2->SetRadii(60, 70);
    p2->SetPointColor(0x00FF00);
    pick({p1, p2});
    opening.QueueSheetAnswer({{}, IDOK, 0});
    f->EditProperties(0, 0, 0);
    EXPECT_EQ(opening.shown[1093], QStringLiteral("0.40mm"));
    EXPECT_EQ(opening.shown[1094], QStringLiteral("0.50mm"));
    // The page opened with p1's 0.40mm, yet p2 keeps 60 because that control was not touched.
    EXPECT_EQ(p2->GetDisplayRadius(), 60);
    EXPECT_EQ(p2->GetPointColor(), 0x00FF00);
    opening.QueueSheetAnswer({{{1085, "255"}}, IDOK, 0});
    f->EditProperties(0, 0, 0);
    EXPECT_EQ(p1->GetPointColor(), 255);
    EXPECT_EQ(p2->GetPointColor(), 255);
    EXPECT_EQ(p1->GetDisplayRadius(), 40);
    EXPECT_EQ(p2->GetPrintRadius(), 70);
    EXPECT_TRUE(opening.Errors().empty());
}
