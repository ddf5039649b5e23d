/*
 * Checks that editing steps on a drawing can be undone and redone exactly. A test builds figures
 * of points and lines, sets the selection, and takes the drawing as a string through Canon; it
 * then performs a step and compares that string again after Undo and Redo. Some steps are recorded
 * by hand through doc.m_journal, where the record must be opened before anything is written to it;
 * drag, paste and the properties sheet are left to record themselves. The last tests turn to the
 * journal's own rules: when redo is dropped, how long kept pictures last, and what happens when a
 * record no longer fits the drawing.
 */
#include "document/SlateDoc.h"
#include "plane/lines/Lines.h"
#include "plane/base/PgFigure.h"
#include "plane/points/Points.h"
#include "platform/DialogHost.h"

#include "TestCanon.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace {

// The order of the members matters: they are built from top to bottom and destroyed in reverse, so
// each scope starts after the document or host it refers to and ends before it.
class JournalTest : public testing::Test {
protected:
    CSlateDoc doc;
    CActiveDocScope active{&doc};
    CScriptedDialogHost host;
    CDialogHostScope scope{host};

    // The new point is handed back through the last argument, which is written unconditionally and
    // so must not be null. The figure joins the document before the point joins the figure.
    CPgFigure* FigureWithPoint(int x, int y, CPgFreePoint** point)
    {
        auto* f = new CPgFigure(true);
        doc.AddObject(f);
        *point = new CPgFreePoint(true, x, y);
        f->AddChild(*point);
        return f;
    }
    // The creation step a construction command writes before the figure makes its objects.
    void BeginConstruction(int type)
    {
        // Counted before the merge below, which changes how many figures there are; the record
        // needs the number the command started with.
        const int n = int(doc.GetSelection().size());
        // The record is not closed in this helper. Callers go on with AddByTool, so that the
        // objects it makes belong to the same step, and can undo right after it.
        doc.m_journal.BeginUndoRecord(JournalOp::Create);
        // The last argument is 1 for no figure or a single one and 0 for several, so two selected
        // figures give 0.
        doc.RecordSelectionUndo(JournalOp::Create, n <= 1 ? 1 : 0);
        doc.m_journal.WriteUndoInt(type);
        doc.m_journal.WriteUndoInt(n);
        doc.m_journal.m_bSingleFigure = n < 2;
        if (n > 1) {
            // Written ahead of the merge, so the placeholder comes before anything the merge
            // itself adds to the record.
            doc.m_journal.WritePlaceholder();
            doc.MergeSelectedFigures();
        }
    }
};

} // namespace

TEST_F(JournalTest, SegmentCreationUndoesAndRedoesWithTheSameIdentifiers)
{
    CPgFreePoint *a, *b;
    CPgFigure* f = FigureWithPoint(0, 0, &a);
    b = new CPgFreePoint(true, 100, 0);
    f->AddChild(b);
    // Clearing first makes the selection exactly a, then b, whatever adding the children left
    // selected. The order counts: it is compared after the undo.
    f->DeselectAllChildren();
    doc.AddToSelection(f);
    f->SelectChild(a);
    f->SelectChild(b);
    doc.UpdateToolInputs();
    const std::string before = Canon(doc);

    BeginConstruction(TC_SEGMENT);
    CPgObject* seg = f->AddByTool(32785);
    ASSERT_NE(seg, nullptr);
    // The number is kept because the segment leaves the document on undo; after that it can be
    // looked up by identifier, but seg must not be followed.
    const int segId = seg->GetId();
    const std::string after = Canon(doc);
    ASSERT_TRUE(doc.m_journal.CanUndo());

    EXPECT_TRUE(doc.Undo());
    EXPECT_EQ(Canon(doc), before);
    EXPECT_EQ(doc.FindById(segId), nullptr);
    EXPECT_TRUE(doc.m_journal.CanRedo());
    EXPECT_EQ(f->GetSelectedChildren(), (std::vector<CSlateBase*>{a, b}));

    EXPECT_TRUE(doc.Redo());
    EXPECT_EQ(Canon(doc), after);
    ASSERT_NE(doc.FindById(segId), nullptr);
    // The single step is already redone, so there is nothing further. The refusal must leave the
    // history usable, since the undo after it has to succeed.
    EXPECT_FALSE(doc.Redo());
    EXPECT_TRUE(doc.Undo());
    EXPECT_EQ(Canon(doc), before);
}

TEST_F(JournalTest, ConstructionAcrossFiguresMergesAndUndoSplitsThemAgain)
{
    CPgFreePoint *a, *b;
    CPgFigure* f1 = FigureWithPoint(0, 0, &a);
    CPgFigure* f2 = FigureWithPoint(100, 0, &b);
    f1->DeselectAllChildren();
    f2->DeselectAllChildren();
    doc.AddToSelection(f1);
    f1->SelectChild(a);
    doc.AddToSelection(f2);
    f2->SelectChild(b);
    doc.UpdateToolInputs();
    // Taken before BeginConstruction, because the merge inside it already changes the drawing;
    // taken later, the string would describe one figure instead of two.
    const std::string before = Canon(doc);

    BeginConstruction(TC_SEGMENT);
    ASSERT_EQ(doc.GetObjects().size(), 1u);
    CPgObject* seg = f1->AddByTool(32785);
    ASSERT_NE(seg, nullptr);
    const std::string after = Canon(doc);

    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Canon(doc), before);
    ASSERT_EQ(doc.GetObjects().size(), 2u);
    // The split-off figure is reached through b rather than f2, which the merge took out of the
    // drawing. The point object itself has to survive merge and split, as the pointer comparisons
    // below require.
    auto* g2 = static_cast<CPgFigure*>(doc.FindById(b->GetId())->GetOwner());
    EXPECT_NE(g2, f1);
    EXPECT_EQ(g2->GetSelectedChildren(), std::vector<CSlateBase*>{b});
    EXPECT_EQ(f1->GetSelectedChildren(), std::vector<CSlateBase*>{a});

    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(Canon(doc), after);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Canon(doc), before);
}

TEST_F(JournalTest, ChildDragUndoesAndRedoes)
{
    CPgFreePoint *a, *b;
    CPgFigure* f = FigureWithPoint(0, 0, &a);
    b = new CPgFreePoint(true, 100, 0);
    f->AddChild(b);
    // The midpoint rests on the segment and the segment on b, so dragging b from (100, 0) to (100,
    // 120) has effects two levels down, and undo must take those back too.
    auto* s = new CPgSegment(true, a, b);
    f->AddChild(s);
    f->AddChild(new CPgMidpoint(true, s));
    f->DeselectAllChildren();
    f->SelectChild(b);
    f->SetMode(FM_SELECTED);
    doc.AddToSelection(f);
    const std::string before = Canon(doc);

    doc.m_nState = InteractionState::ChildDrag; // what the mouse machine sets for a part drag
    doc.StartPartDrag(0, 100, 0);
    // Three moves, to y = 40, 80 and 120, with the drag count set by hand before each one.
    // Finishing at the last position again leaves b at (100, 120).
    for (int i = 1; i <= 3; ++i) {
        doc.m_nDragCount = i;
        doc.ContinuePartDrag(0, 100, 40 * i);
    }
    doc.FinishPartDrag(0, 100, 120);
    ASSERT_EQ(b->GetPos(), CPoint(100, 120));
    const std::string after = Canon(doc);

    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Canon(doc), before);
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(Canon(doc), after);
}

// The paste offset carries a copy from below zero to above it. The foot of a
// perpendicular is rounded by adding a half and cutting toward zero, so the copied
// foot moved by 50 would lie a unit from where its pasted parents put it: the paste
// computes it again, and its undo and redo give back exactly that.
TEST_F(JournalTest, PasteAcrossZeroComputesWhatIsBuiltAndRedoesIt)
{
    CPgFreePoint *a, *b, *c;
    CPgFigure* f = FigureWithPoint(100, -70, &a);
    b = new CPgFreePoint(true, 300, 30);
    f->AddChild(b);
    c = new CPgFreePoint(true, 201, -70);
    f->AddChild(c);
    auto* base = new CPgSegment(true, a, b);
    f->AddChild(base);
    auto* perpendicular = new CPgPerpendicular(true, c, base, 0, 0);
    f->AddChild(perpendicular);
    // c lies 101 to the right of a, and the base runs 200 across and 100 up in y, so the foot is
    // 101 * 200 / 50000 = 0.404 of the way along: 100 + 80.8 and -70 + 40.4. Adding a half gives
    // 181.3 and -29.1, cut to 181 and -29.
    ASSERT_EQ(perpendicular->GetEnd2()->GetPos(), CPoint(181, -29)); // the foot is (180.8, -29.6)
    f->DeselectAllChildren();
    doc.AddToSelection(f);
    const std::string before = Canon(doc);

    ASSERT_TRUE(doc.PasteData(doc.CopyData()));
    ASSERT_EQ(doc.GetObjects().size(), 2u);
    const auto* copy = static_cast<CPgFigure*>(doc.GetObjects().back());
    const CPgPerpendicular* pasted = nullptr;
    for (CPgObject* child : copy->GetChildren())
        if (child->GetTypeCode() == TC_PERPENDICULAR)
            pasted = static_cast<CPgPerpendicular*>(child);
    ASSERT_NE(pasted, nullptr);
    // Here 20.4 plus a half is 20.9, cut to 20, while shifting the rounded foot would give -29 +
    // 50 = 21. The x is 231 either way, so y alone tells the two apart.
    EXPECT_EQ(pasted->GetEnd2()->GetPos(), CPoint(231, 20)); // (230.8, 20.4), not (231, 21)
    const std::string after = Canon(doc);

    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Canon(doc), before);
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(Canon(doc), after);
}

TEST_F(JournalTest, DeletedPointComesBackWithEverythingBuiltOnIt)
{
    CPgFreePoint *a, *b, *c;
    CPgFigure* f = FigureWithPoint(0, 0, &a);
    b = new CPgFreePoint(true, 100, 0);
    f->AddChild(b);
    c = new CPgFreePoint(true, 50, 80);
    f->AddChild(c);
    for (CPgPoint* other : {static_cast<CPgPoint*>(b), static_cast<CPgPoint*>(c)})
        f->AddChild(new CPgSegment(true, a, other));
    // A second segment between the same two points as one made above, so undo has to bring back
    // both and cannot tell them apart by their ends.
    auto* s3 = new CPgSegment(true, a, b);
    f->AddChild(s3);
    f->DeselectAllChildren();
    f->SelectChild(a);
    doc.AddToSelection(f);
    const std::string before = Canon(doc);

    // What the Delete key records: the figure's state, then the deletion.
    doc.m_journal.BeginUndoRecord(JournalOp::Delete);
    // The number of figures comes first, then the identifier and type code of the figure, then its
    // own state.
    doc.m_journal.WriteUndoInt(1);
    doc.m_journal.WriteUndoInt(f->GetId());
    doc.m_journal.WriteUndoInt(f->GetTypeCode());
    // Must come before the deletion, while the point and the three segments resting on it still
    // exist to be written down.
    f->WriteUndo(ToCode(JournalOp::Delete));
    f->OnArrowKey(VK_DELETE, 0, 0);
    doc.m_journal.EndUndoRecord();
    const std::string after = Canon(doc);
    // Of six children, a and its three segments are gone; b and c remain.
    ASSERT_EQ(f->GetChildCount(), 2);

    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Canon(doc), before);
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(Canon(doc), after);
    // A second undo shows that redo left the record fit to be undone again.
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Canon(doc), before);
}

TEST_F(JournalTest, GroupAndPropertiesUndoAndRedo)
{
    CPgFreePoint *a, *b;
    CPgFigure* f1 = FigureWithPoint(0, 0, &a);
    CPgFigure* f2 = FigureWithPoint(100, 0, &b);
    doc.AddToSelection(f1);
    doc.AddToSelection(f2);
    const std::string before = Canon(doc);
    doc.m_journal.BeginUndoRecord(JournalOp::Merge);
    doc.MergeSelectedFigures();
    doc.m_journal.EndUndoRecord();
    const std::string grouped = Canon(doc);
    ASSERT_EQ(doc.GetObjects().size(), 1u);

    // One point's properties in the grouped figure.
    f1->DeselectAllChildren();
    // After the merge b is a child of f1, the figure selected first, so it is selected there and
    // no longer through f2.
    f1->SelectChild(b);
    // The answer has to be queued before EditProperties asks for it. The text 1.00mm ends up as a
    // display radius of 100.
    host.QueueSheetAnswer({{{1093, "1.00mm"}}, IDOK, -1});
    f1->EditProperties(0, 0, 0);
    ASSERT_EQ(b->GetDisplayRadius(), 100);
    const std::string edited = Canon(doc);

    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Canon(doc), grouped);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Canon(doc), before);
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(Canon(doc), grouped);
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(Canon(doc), edited);
    EXPECT_FALSE(doc.Redo());
}

TEST_F(JournalTest, NewActionDiscardsRedoAndEmptyHistoryRefuses)
{
    EXPECT_FALSE(doc.Undo());
    EXPECT_FALSE(doc.Redo());
    CPgFreePoint* a;
    CPgFigure* f = FigureWithPoint(0, 0, &a);
    f->DeselectAllChildren();
    f->SelectChild(a);
    doc.AddToSelection(f);
    // Each pass closes a record of its own, so the two nudges take the point from 0 to 10 to 20
    // and one undo returns it to 10, not to 0.
    for (int i = 0; i < 2; ++i) {
        doc.m_journal.BeginUndoRecord(JournalOp::Nudge);
        doc.RecordSelectionUndo(JournalOp::Selection, 1);
        doc.m_journal.WriteUndoInt(VK_RIGHT);
        doc.m_journal.WriteUndoInt(10);
        f->OnArrowKey(VK_RIGHT, 0, 10);
        doc.m_journal.EndUndoRecord();
    }
    EXPECT_EQ(a->GetPos(), CPoint(20, 0));
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(a->GetPos(), CPoint(10, 0));
    EXPECT_TRUE(doc.m_journal.CanRedo());
    // An opened record that is then abandoned keeps Redo; a closed one discards it.
    doc.m_journal.BeginUndoRecord(JournalOp::Properties);
    doc.m_journal.AbandonUndoRecord();
    EXPECT_TRUE(doc.m_journal.CanRedo());
    doc.m_journal.BeginUndoRecord(JournalOp::Nudge);
    doc.RecordSelectionUndo(JournalOp::Selection, 1);
    doc.m_journal.WriteUndoInt(VK_DOWN);
    doc.m_journal.WriteUndoInt(1);
    f->OnArrowKey(VK_DOWN, 0, 1);
    doc.m_journal.EndUndoRecord();
    EXPECT_FALSE(doc.m_journal.CanRedo());
    // The history now holds the first nudge right and the nudge down, which replaced the undone
    // one: (10, 1) goes back to (10, 0), then to (0, 0), and a third undo finds nothing.
    ASSERT_TRUE(doc.Undo());
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(a->GetPos(), CPoint(0, 0));
    EXPECT_FALSE(doc.Undo());
}

// What a step keeps beside its record lives as long as the record: an abandoned
// record leaves it (and Redo) in place, a closed one over it takes it away.
TEST_F(JournalTest, WhatAStepKeepsBesideItsRecordGoesWithTheRecord)
{
    CUndoJournal& j = doc.m_journal;
    j.BeginUndoRecord(JournalOp::Reshape);
    j.KeepPictures({1, 2, 3, 4}, {5, 6, 7, 8});
    EXPECT_EQ(j.PictureBefore(0), nullptr); // the open record's, not yet a record's
    j.EndUndoRecord();
    ASSERT_NE(j.PictureBefore(0), nullptr);
    EXPECT_EQ(*j.PictureBefore(0), (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(*j.PictureAfter(0), (std::vector<std::uint8_t>{5, 6, 7, 8}));
    // A later record without pictures has none at its own index and leaves those of the record
    // before it alone.
    j.BeginUndoRecord(JournalOp::Nudge);
    j.EndUndoRecord();
    EXPECT_EQ(j.PictureBefore(1), nullptr);
    ASSERT_NE(j.PictureBefore(0), nullptr);

    j.StepBack();
    j.StepBack(); // both undone, as Undo leaves them
    j.BeginUndoRecord(JournalOp::Properties);
    j.KeepPictures({9}, {9});
    j.AbandonUndoRecord();
    EXPECT_NE(j.PictureAfter(0), nullptr);
    // With both steps undone, this record takes index 0. It kept no pictures, so finding none
    // there shows that the old ones were not passed on to it.
    j.BeginUndoRecord(JournalOp::Nudge);
    j.EndUndoRecord();
    EXPECT_EQ(j.PictureBefore(0), nullptr);
    EXPECT_EQ(j.PictureAfter(1), nullptr);
}

TEST_F(JournalTest, ARecordNamingAMissingObjectStopsAndClearsTheHistory)
{
    CPgFreePoint *a, *b;
    CPgFigure* f = FigureWithPoint(0, 0, &a);
    b = new CPgFreePoint(true, 100, 0);
    f->AddChild(b);
    f->DeselectAllChildren();
    doc.AddToSelection(f);
    f->SelectChild(a);
    f->SelectChild(b);
    doc.UpdateToolInputs();
    BeginConstruction(TC_SEGMENT);
    ASSERT_NE(f->AddByTool(32785), nullptr);
    // The drawing changes behind the journal's back.
    CPgFreePoint* c;
    // A second figure keeps the drawing from being empty, so the comparison below has something to
    // show if a refused undo changes it.
    FigureWithPoint(300, 300, &c);
    doc.DeleteObject(f);
    const std::string now = Canon(doc);

    // The record refers to the deleted figure. The undo must refuse without touching the drawing,
    // drop the history in both directions, and report it in a single message.
    EXPECT_FALSE(doc.Undo());
    EXPECT_EQ(Canon(doc), now);
    EXPECT_FALSE(doc.m_journal.CanUndo());
    EXPECT_FALSE(doc.m_journal.CanRedo());
    ASSERT_EQ(host.Messages().size(), 1u);
    EXPECT_TRUE(host.Messages()[0].contains("undo history"));
}
