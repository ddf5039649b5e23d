#include "plane/marks/AngleMarks.h"
#include "plane/lines/Lines.h"
#include "plane/base/PgFigure.h"
#include "plane/points/Points.h"

#include "core/Geometry.h"
#include "document/SlateDoc.h"
#include "platform/Archive.h"
#include "platform/DC.h"
#include "platform/MemFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Where an object stands: a line's two ends, a mark's three corners, a point.
std::vector<CPoint> Geometry(const CPgObject* obj)
{
    if (const auto* line = dynamic_cast<const CPgLine*>(obj))
        return {line->GetEnd1()->GetPos(), line->GetEnd2()->GetPos()};
    if (const auto* mark = dynamic_cast<const CPgRightAngleMark*>(obj))
        return {mark->GetLegEnd(), mark->GetCorner(), mark->GetBaseEnd()};
    return {static_cast<const CPgPoint*>(obj)->GetPos()};
}

std::vector<CPoint> Shifted(std::vector<CPoint> pts, int dx, int dy)
{
    for (CPoint& p : pts)
        p = CPoint(p.x + dx, p.y + dy);
    return pts;
}

class LinesTest : public ::testing::Test {
protected:
    LinesTest()
    {
        g_defaultLineAttr = STARTUP_LINE_ATTR;
        doc.m_nNextId = 1;
        doc.AddObject(fig);
    }
    ~LinesTest() override { g_defaultLineAttr = STARTUP_LINE_ATTR; }

    template <class T>
    T* Add(T* obj)
    {
        fig->AddChild(obj);
        return obj;
    }
    CPgFreePoint* Pt(int x, int y) { return Add(new CPgFreePoint(true, x, y)); }
    CPgSegment* Seg(CPgPoint* a, CPgPoint* b) { return Add(new CPgSegment(true, a, b)); }
    // A free line drawn by pressing at (x1, y1) and releasing at (x2, y2).
    CPgFreeLine* FreeLine(int x1, int y1, int x2, int y2)
    {
        auto* line = new CPgFreeLine(true, x1, y1);
        line->CreateButtonDown(0, x1, y1);
        line->CreateButtonUp(0, x2, y2);
        return Add(line);
    }
    // The figure's own propagation after `moved` changed.
    void Propagate(CPgObject* moved)
    {
        fig->ClearDependents();
        fig->CollectDependents(moved);
        fig->RecomputeDependents(false);
    }
    // Every child stretched in creation order, as the figure's corner drag does.
    void StretchAll(CRect from, CRect to)
    {
        for (CPgObject* c : fig->GetChildren())
            c->BeginStretch();
        for (CPgObject* c : fig->GetChildren())
            c->Stretch(from.left, from.top, from.right, from.bottom, to.left, to.top, to.right, to.bottom);
        for (CPgObject* c : fig->GetChildren())
            c->EndStretch();
    }
    CPgFigure* Reload(const std::vector<std::uint8_t>& bytes, bool* failed)
    {
        CMemFile file(bytes);
        CArchive ar(file, CArchive::load);
        auto* copy = new CPgFigure();
        copy->Serialize(ar);
        *failed = ar.Failed() || file.Remaining() != 0;
        doc.AddObject(copy);
        return copy;
    }

    CSlateDoc doc;
    CActiveDocScope active{&doc};
    CPgFigure* fig = new CPgFigure();
};

// One of each class, built the way the tools build them, plus objects resting on
// owned parts (a segment on a free line's ends, an extension of a free line).
struct Scene {
    CPgFreePoint *a, *b, *c, *d;
    CPgFreeLine* free;
    CPgSegment *seg, *onFree;
    CPgExtension *ext0, *ext1, *extFree;
    CPgParallel* par;
    CPgPerpendicular *perp, *perpOn;
    CPgRightAngleMark *mark, *markByPoints;
};

class LinesSceneTest : public LinesTest {
protected:
    LinesSceneTest()
    {
        s.a = Pt(20, 20);
        s.b = Pt(120, 70);
        s.c = Pt(60, 150);
        s.d = Pt(70, 45); // on segment ab
        s.free = FreeLine(30, 200, 130, 240);
        s.free->RotateTo(9000);
        s.seg = Seg(s.a, s.b);
        s.onFree = Seg(s.free->GetEnd1(), s.free->GetEnd2());
        s.ext0 = Add(new CPgExtension(true, s.seg, 0, 0, 0));
        s.ext1 = Add(new CPgExtension(true, s.seg, 1, 0, 0));
        s.extFree = Add(new CPgExtension(true, s.free, 0, 0, 0));
        s.par = Add(new CPgParallel(true, s.c, s.seg, 0, 0));
        s.perp = Add(new CPgPerpendicular(true, s.c, s.seg, 0, 0));
        s.mark = Add(new CPgRightAngleMark(true, s.perp, s.seg));
        s.perpOn = Add(new CPgPerpendicular(true, s.d, s.seg, 0, 0));
        s.markByPoints = Add(new CPgRightAngleMark(true, s.perpOn, s.a, s.b));
    }
    Scene s{};
};

// Hand-written record parts shared by the byte-exact tests: a plane object with no
// drag ratio and no drag box, and the start-up line attributes (solid, 0.20 mm,
// black, round ends).
const std::string kNoDrag = "0000000000000000" "00000000" "00000000" "00000000" "00000000";
const std::string kAttr = "01000000" "14000000" "00000000" "01000000";
const std::string kNoRotation = "00000000" "00000000" "00000000" "00000000" "00000000" "00000000" "00000000";

} // namespace

// ---- Records --------------------------------------------------------------------------

TEST_F(LinesTest, SegmentFileRecordIsByteExact)
{
    CPgFreePoint* p1 = Pt(10, 20);
    CPgFreePoint* p2 = Pt(110, 70);
    CPgSegment* seg = Seg(p1, p2);
    ASSERT_EQ(seg->GetId(), 3);
    const std::string expected =
        // base: id 3, reserved, width 100, height 50, x 10, y 20
        "03000000" "00000000" "64000000" "32000000" "0a000000" "14000000" +
        // pivot (60, 45), handle (160, 45), no arrow until the handle is drawn, angle 0, no fill, level 2
        kNoDrag + "3c000000" "2d000000" "a0000000" "2d000000" "00000000" "00000000" "00000000" "ffffffff" "02000000" +
        kAttr +
        // end ids
        "01000000" "02000000";
    EXPECT_EQ(Hex(Record(seg)), expected);
}

TEST_F(LinesTest, PerpendicularAndItsMarkFileRecordsAreByteExact)
{
    // The perpendicular from (50, 0) to the line from (0, 100) to (200, 100).
    CPgFreePoint* p = Pt(50, 0);
    CPgSegment* base = Seg(Pt(0, 100), Pt(200, 100));
    auto* perp = Add(new CPgPerpendicular(true, p, base, 0, 0));
    auto* mark = Add(new CPgRightAngleMark(true, perp, base));
    ASSERT_EQ(base->GetId(), 4);
    ASSERT_EQ(mark->GetId(), 9);

    // The example of the mark's text: vertex F = (50, 100), A on the perpendicular,
    // B toward the farther base end.
    EXPECT_EQ(mark->GetLegEnd(), CPoint(50, 90));
    EXPECT_EQ(mark->GetBaseEnd(), CPoint(60, 100));
    EXPECT_EQ(mark->GetCorner(), CPoint(60, 90));
    EXPECT_EQ(mark->GetBaseSide(), 0);

    const std::string perpendicular =
        // base: id 5, the foot's id 8 in the reserved word, width 0, height 100, at (50, 0)
        "05000000" "08000000" "00000000" "64000000" "32000000" "00000000" +
        // pivot (50, 50), handle (150, 50), no arrow until the handle is drawn, angle 0, no fill, level 1
        kNoDrag + "32000000" "32000000" "96000000" "32000000" "00000000" "00000000" "00000000" "ffffffff" "01000000" +
        kAttr +
        // line 4, point 1, guide snapshots (no stretch yet), from the point
        "04000000" "01000000" "00000000" "00000000" "00000000" "00000000" "01000000";
    const std::string guide1 =
        // free point 6 at (50, 200) with the default radii, level 2, black
        "06000000" "00000000" "04000000" "04000000" "30000000" "c6000000" + kNoDrag + kNoRotation + "00000000" +
        "02000000" + kAttr + "32000000" "c8000000" "32000000" "28000000";
    const std::string guide2 =
        "07000000" "00000000" "04000000" "04000000" "30000000" "feffffff" + kNoDrag + kNoRotation + "00000000" +
        "02000000" + kAttr + "32000000" "00000000" "32000000" "28000000";
    // End 1 is the point, end 2 the foot: neither is part of the record, and the
    // foot is made again on reading.
    EXPECT_EQ(Hex(Record(perp)), perpendicular + guide1 + guide2);
    CMemFile clip;
    perp->SaveTo(clip);
    EXPECT_EQ(Hex(clip.Data()), perpendicular + guide1 + guide2); // the clipboard's record is the same
    const std::string foot =
        // point on the guides 8 at the foot (50, 100), level 1, radii 0
        "08000000" "00000000" "00000000" "00000000" "32000000" "64000000" + kNoDrag + kNoRotation + "00000000" +
        "01000000" + kAttr + "32000000" "64000000" "00000000" "00000000" +
        // mode 1, t = 0.5, guides 6 and 7
        "01000000" "000000000000e03f" "06000000" "07000000";
    EXPECT_EQ(Hex(Record(perp->GetEnd2())), foot);

    const std::string expectedMark =
        // base: id 9, 10 x 10 at (50, 90); no rotation state, no fill, level 1
        "09000000" "00000000" "0a000000" "0a000000" "32000000" "5a000000" + kNoDrag + kNoRotation + "ffffffff" +
        "01000000" + kAttr +
        // size 10.0; A (50, 90); corner (60, 90); B (60, 100); side 0; leg 5; mode 0; base 4
        "0000000000002440" "32000000" "5a000000" "3c000000" "5a000000" "3c000000" "64000000" "00000000" "05000000"
        "00000000" "04000000";
    EXPECT_EQ(Hex(Record(mark)), expectedMark);
}

TEST_F(LinesSceneTest, FileRoundTripRestoresEveryClassAndItsLinks)
{
    const std::vector<std::uint8_t> bytes = Record(fig);
    bool failed = true;
    CPgFigure* copy = Reload(bytes, &failed);
    ASSERT_FALSE(failed);
    EXPECT_EQ(Hex(Record(copy)), Hex(bytes));

    const auto& kids = copy->GetChildren();
    ASSERT_EQ(kids.size(), fig->GetChildren().size());
    const auto at = [&](CPgObject* original) {
        const auto& old = fig->GetChildren();
        return kids[std::size_t(std::find(old.begin(), old.end(), original) - old.begin())];
    };
    auto* free = static_cast<CPgFreeLine*>(at(s.free));
    auto* onFree = static_cast<CPgSegment*>(at(s.onFree));
    EXPECT_EQ(onFree->GetEnd1(), free->GetEnd1()); // owned parts found by identifier
    EXPECT_EQ(onFree->GetEnd2(), free->GetEnd2());
    EXPECT_EQ(static_cast<CPgExtension*>(at(s.ext1))->GetParentLine(), at(s.seg));
    EXPECT_EQ(static_cast<CPgExtension*>(at(s.ext1))->GetEnd1(), at(s.a));
    auto* par = static_cast<CPgParallel*>(at(s.par));
    EXPECT_EQ(par->GetParentPoint(), at(s.c));
    EXPECT_EQ(static_cast<CPgPointOnLine*>(par->GetEnd1())->GetPointA(), par->GetGuide1());
    auto* perp = static_cast<CPgPerpendicular*>(at(s.perp));
    EXPECT_EQ(perp->GetEnd1(), at(s.c));
    EXPECT_EQ(static_cast<CPgPointOnLine*>(perp->GetEnd2())->GetPointB(), perp->GetGuide2());
    EXPECT_EQ(static_cast<CPgRightAngleMark*>(at(s.mark))->GetLegLine(), perp);
    EXPECT_EQ(static_cast<CPgRightAngleMark*>(at(s.markByPoints))->GetBasePoint(1), at(s.b));

    // What was read is at rest: recomputing everything changes no byte.
    for (CPgObject* c : kids)
        c->Recompute();
    EXPECT_EQ(Hex(Record(copy)), Hex(bytes));
}

TEST_F(LinesSceneTest, PasteGivesNewIdentifiersKeepsLinksAndOffsetsBy50)
{
    const int firstNewId = doc.m_nNextId;
    CMemFile clip;
    fig->SaveTo(clip);
    clip.Seek(0);
    auto* pasted = new CPgFigure();
    doc.AddObject(pasted);
    pasted->LoadFrom(clip);
    ASSERT_FALSE(pasted->LoadFailed());
    EXPECT_EQ(clip.Remaining(), 0u);

    const auto& old = fig->GetChildren();
    const auto& kids = pasted->GetChildren();
    ASSERT_EQ(kids.size(), old.size());
    // New identifiers in the order of creation: every object after its parents,
    // every owned part after its owner.
    int newest = firstNewId - 1;
    for (std::size_t i = 0; i < kids.size(); ++i) {
        SCOPED_TRACE(kids[i]->GetTypeCode());
        EXPECT_EQ(kids[i]->GetTypeCode(), old[i]->GetTypeCode());
        EXPECT_GT(kids[i]->GetId(), newest);
        newest = kids[i]->GetId();
        kids[i]->ForEachPart([&](CPgObject* part) {
            EXPECT_GT(part->GetId(), newest);
            newest = part->GetId();
        });
        EXPECT_EQ(Geometry(kids[i]), Shifted(Geometry(old[i]), 50, 50));
    }
    const auto at = [&](CPgObject* original) {
        return kids[std::size_t(std::find(old.begin(), old.end(), original) - old.begin())];
    };
    auto* onFree = static_cast<CPgSegment*>(at(s.onFree));
    auto* free = static_cast<CPgFreeLine*>(at(s.free));
    EXPECT_EQ(onFree->GetEnd1(), free->GetEnd1());
    EXPECT_EQ(onFree->GetEnd1Id(), free->GetEnd1()->GetId());
    auto* ext = static_cast<CPgExtension*>(at(s.extFree));
    EXPECT_EQ(ext->GetParentLine(), free);
    EXPECT_EQ(static_cast<CPgPointOnLine*>(ext->GetEnd2())->GetLine(), free);
    auto* par = static_cast<CPgParallel*>(at(s.par));
    EXPECT_EQ(static_cast<CPgPointOnLine*>(par->GetEnd2())->GetPointB(), par->GetGuide2());
    auto* mark = static_cast<CPgRightAngleMark*>(at(s.mark));
    EXPECT_EQ(mark->GetLegLine(), at(s.perp));
    EXPECT_EQ(mark->GetBaseLine(), at(s.seg));
    EXPECT_TRUE(mark->DependsOn(at(s.c)->GetId()));
    EXPECT_FALSE(mark->DependsOn(s.c->GetId()));

    // The pasted copy is consistent where it landed.
    for (CPgObject* c : kids) {
        const std::vector<CPoint> before = Geometry(c);
        c->Recompute();
        EXPECT_EQ(Geometry(c), before) << c->GetTypeCode();
    }
}

TEST_F(LinesSceneTest, JournalFullStateRebuildsEachObject)
{
    CMemFile& undo = doc.m_journal.UndoStream();
    CMemFile& redo = doc.m_journal.RedoStream();
    for (CPgObject* original : fig->GetChildren()) {
        if (original->GetBaseTypeCode() == TC_POINT)
            continue;
        SCOPED_TRACE(original->GetTypeCode());
        for (const bool bUndo : {true, false}) {
            CMemFile& stream = bUndo ? undo : redo;
            stream.SetLength(0);
            stream.Seek(0);
            bUndo ? original->WriteUndo(ToCode(JournalOp::Delete)) : original->WriteRedo(ToCode(JournalOp::Create));
            stream.Seek(0);
            std::unique_ptr<CPgObject> copy(fig->CreateChild(original->GetTypeCode()));
            bUndo ? copy->ReadUndo(ToCode(JournalOp::Delete)) : copy->ReadRedo(ToCode(JournalOp::Create));
            EXPECT_EQ(stream.Remaining(), 0u);
            EXPECT_EQ(Hex(Record(copy.get())), Hex(Record(original)));
        }
    }
}

TEST_F(LinesSceneTest, JournalRestoresHandleDragRotationAndAttributes)
{
    CMemFile& undo = doc.m_journal.UndoStream();
    struct Case {
        CPgObject* obj;
        CPoint grab, to;
    };
    const Case drags[] = {
        {s.free, s.free->GetEnd2()->GetPos(), {0, 0}},
        {s.ext0, s.ext0->GetEnd2()->GetPos(), {200, 110}},
        {s.par, s.par->GetEnd1()->GetPos(), {-40, 30}},
        {s.perp, s.perp->GetEnd2()->GetPos(), {100, 100}},
        {s.perpOn, s.perpOn->GetEnd1()->GetPos(), {0, 0}},
        {s.mark, s.mark->GetCorner(), {s.mark->GetCorner().x + 30, s.mark->GetCorner().y + 5}},
    };
    for (const Case& c : drags) {
        SCOPED_TRACE(c.obj->GetTypeCode());
        const std::string before = Hex(Record(c.obj));
        ASSERT_EQ(c.obj->HitTest(c.grab.x, c.grab.y), HIT_HANDLE);
        undo.SetLength(0);
        undo.Seek(0);
        c.obj->WriteUndo(ToCode(JournalOp::Reshape));
        c.obj->BeginHandleDrag(c.grab.x, c.grab.y);
        c.obj->HandleDrag(c.to.x, c.to.y);
        c.obj->EndHandleDrag(c.to.x, c.to.y);
        EXPECT_NE(Hex(Record(c.obj)), before);
        undo.Seek(0);
        c.obj->ReadUndo(ToCode(JournalOp::Reshape));
        EXPECT_EQ(undo.Remaining(), 0u);
        EXPECT_EQ(Hex(Record(c.obj)), before);
    }

    const std::string before = Hex(Record(s.free));
    undo.SetLength(0);
    undo.Seek(0);
    s.free->WriteUndo(ToCode(JournalOp::Rotate));
    s.free->WriteUndo(ToCode(JournalOp::Properties));
    s.free->RotateTo(4500);
    s.free->SetLineAttr(LineAttr{LS_DOT, 70, RGB(255, 0, 0), 0});
    undo.Seek(0);
    s.free->ReadUndo(ToCode(JournalOp::Rotate));
    s.free->ReadUndo(ToCode(JournalOp::Properties));
    EXPECT_EQ(Hex(Record(s.free)), before);
}

// ---- Hit tests ----------------------------------------------------------------------------

TEST_F(LinesTest, HitTestPerClass)
{
    CPgFreePoint* l1 = Pt(0, 100);
    CPgFreePoint* l2 = Pt(200, 100);
    CPgSegment* base = Seg(l1, l2);
    CPgFreeLine* free = FreeLine(0, 0, 100, 0);
    auto* ext = Add(new CPgExtension(true, base, 0, 0, 0)); // (200, 100) to (260, 100)
    auto* par = Add(new CPgParallel(true, Pt(100, 300), base, 0, 0)); // (0, 300) to (200, 300)
    auto* perp = Add(new CPgPerpendicular(true, Pt(50, 0), base, 0, 0)); // (50, 0) to (50, 100)
    auto* perpOn = Add(new CPgPerpendicular(true, Pt(150, 100), base, 0, 0)); // (150, 200) to (150, 0)
    auto* mark = Add(new CPgRightAngleMark(true, perp, base)); // corner (60, 90)
    ASSERT_EQ(par->GetEnd1()->GetPos(), CPoint(0, 300));
    ASSERT_EQ(perpOn->GetEnd1()->GetPos(), CPoint(150, 200));

    struct Case {
        CPgObject* obj;
        int x, y, result, code;
    };
    const Case cases[] = {
        {free, 0, 0, HIT_HANDLE, HIT_END1},
        {free, 5, 5, HIT_HANDLE, HIT_END1},   // owned end of radius 0: within 6
        {free, 6, 0, HIT_EDGE, HIT_EDGE},     // x = end + 6 is no longer the end
        {free, 100, -6, HIT_HANDLE, HIT_END2},
        {free, 50, 3, HIT_EDGE, HIT_EDGE},    // width 0.20 mm is 1 unit: tolerance 4
        {free, 50, 4, HIT_NONE, HIT_NONE},
        {free, 150, 0, HIT_NONE, HIT_NONE},
        {base, 100, 103, HIT_INSIDE, HIT_INSIDE},
        {base, 0, 100, HIT_INSIDE, HIT_INSIDE}, // segment test only, never a handle
        {base, 100, 104, HIT_NONE, HIT_NONE},
        {ext, 260, 100, HIT_HANDLE, HIT_END2},
        {ext, 200, 100, HIT_INSIDE, HIT_INSIDE}, // the fixed end is no handle
        {ext, 230, 100, HIT_INSIDE, HIT_INSIDE},
        {par, 0, 300, HIT_HANDLE, HIT_END1},
        {par, 200, 300, HIT_HANDLE, HIT_END2},
        {par, 100, 302, HIT_INSIDE, HIT_INSIDE},
        {perp, 50, 100, HIT_HANDLE, HIT_END2},
        {perp, 50, 0, HIT_INSIDE, HIT_INSIDE}, // end 1 is the parent point
        {perp, 50, 40, HIT_INSIDE, HIT_INSIDE},
        {perpOn, 150, 200, HIT_HANDLE, HIT_END1},
        {perpOn, 150, 0, HIT_HANDLE, HIT_END2},
        {mark, 52, 90, HIT_INSIDE, HIT_INSIDE},
        {mark, 60, 97, HIT_INSIDE, HIT_INSIDE},
        {mark, 51, 99, HIT_NONE, HIT_INSIDE}, // inside the square: a miss, code kept
        {mark, 200, 200, HIT_NONE, HIT_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.obj->GetTypeCode() << " at " << c.x << "," << c.y);
        EXPECT_EQ(c.obj->HitTest(c.x, c.y), c.result);
        EXPECT_EQ(c.obj->GetHitCode(), c.code);
    }
    // The corner is the mark's handle; the hit code is left alone.
    mark->SetHitCode(-1);
    EXPECT_EQ(mark->HitTest(60, 90), HIT_HANDLE);
    EXPECT_EQ(mark->GetHitCode(), -1);

    // HitPart picks an end point under the cursor, else the line itself.
    EXPECT_EQ(base->HitPart(2, 101), l1);
    EXPECT_EQ(base->HitPart(100, 100), base);
    EXPECT_EQ(free->FindPart(free->GetEnd2()->GetId()), free->GetEnd2());
    EXPECT_EQ(par->FindPart(par->GetGuide1()->GetId()), par); // guides are not found
}

TEST_F(LinesTest, RotationMarksOfAFreeLineAreHitOnlyInRotateMode)
{
    CPgFreeLine* free = FreeLine(0, 0, 100, 0); // pivot (50, 0), handle (150, 0), arrow (125, 0)
    EXPECT_EQ(free->HitTest(137, 0), HIT_NONE);
    doc.m_bRotateMode = true;
    EXPECT_EQ(free->HitTest(137, 0), HIT_ROTATE);
    EXPECT_EQ(free->GetHitCode(), HIT_ROTATE);
    EXPECT_EQ(free->HitTest(52, 3), HIT_ROTATE);
    EXPECT_EQ(free->GetHitCode(), HIT_PIVOT);
    // Other lines have a pivot too, but only the free line shows rotation marks.
    auto* par = Add(new CPgParallel(true, Pt(50, 150), Seg(Pt(0, 50), Pt(100, 50)), 0, 0));
    ASSERT_EQ(par->GetPivot(), CPoint(50, 150));
    EXPECT_EQ(par->HitTest(50, 150), HIT_INSIDE);
    EXPECT_EQ(par->GetHitCode(), HIT_INSIDE);
}

// ---- The free line ----------------------------------------------------------------------------

TEST_F(LinesTest, FreeLineIsCreatedByMouseAndSnapsWithCtrl)
{
    struct Case {
        int flags, x, y;
        CPoint end2;
    };
    const Case cases[] = {
        {0, 60, 20, {60, 20}},
        {MK_CONTROL, 60, 20, {60, 10}},  // flatter than 45 degrees: horizontal
        {MK_CONTROL, 15, 70, {10, 70}},  // steeper: vertical
        {MK_CONTROL, 40, 40, {40, 40}},  // |dx| = |dy|: unchanged
    };
    for (const Case& c : cases) {
        ImageView view;
        auto* line = new CPgFreeLine(true, 10, 10);
        line->CreateButtonDown(0, 10, 10);
        line->CreateMouseMove(c.flags, 30, 50);
        EXPECT_GT(view.CountNonWhite(), 0); // the outline follows the mouse
        line->CreateMouseMove(c.flags, c.x, c.y);
        line->CreateButtonUp(c.flags, c.x, c.y);
        Add(line);
        EXPECT_EQ(line->GetEnd1()->GetPos(), CPoint(10, 10));
        EXPECT_EQ(line->GetEnd2()->GetPos(), c.end2);
        EXPECT_EQ(line->GetLevel(), 0);
        EXPECT_TRUE(line->IsSelected());
        EXPECT_EQ(line->GetPivot(), CPoint((10 + c.end2.x) / 2, (10 + c.end2.y) / 2));
        EXPECT_EQ(line->GetPosition(), CPoint(10, 10));
        EXPECT_EQ(line->GetWidth(), c.end2.x - 10);
        EXPECT_EQ(line->GetHeight(), c.end2.y - 10);
        // Owned ends are invisible but real points with identifiers of their own.
        EXPECT_EQ(line->GetEnd1()->GetDisplayRadius(), 0);
        EXPECT_GT(line->GetEnd2()->GetId(), line->GetEnd1()->GetId());
        EXPECT_GT(line->GetEnd1()->GetId(), line->GetId());
        // Every outline drawn was erased: only the selection marks remain.
        line->Deselect();
        EXPECT_EQ(view.CountNonWhite(), 0);
    }
}

TEST_F(LinesTest, EndPointDragMovesOneEndAndWhatRestsOnIt)
{
    CPgFreeLine* free = FreeLine(0, 0, 100, 0);
    CPgSegment* onEnd = Seg(free->GetEnd2(), Pt(100, 100));
    fig->DeselectAllChildren();
    fig->SelectChild(free);
    fig->SetMode(FM_SELECTED);
    fig->BeginPartDrag(0, 101, 1);
    EXPECT_EQ(fig->GetMode(), FM_RESHAPE);
    EXPECT_EQ(free->GetHitCode(), HIT_END2);
    fig->PartDrag(0, 111, 21);
    fig->PartDrag(0, 121, 41);
    fig->EndPartDrag(0, 121, 41);
    EXPECT_EQ(free->GetEnd1()->GetPos(), CPoint(0, 0));
    EXPECT_EQ(free->GetEnd2()->GetPos(), CPoint(120, 40));
    EXPECT_EQ(free->GetBoundRect(), CRect(0, 0, 120, 40));
    EXPECT_EQ(free->GetPivot(), CPoint(60, 20));
    EXPECT_EQ(onEnd->GetBoundRect(), CRect(100, 40, 120, 100)); // recomputed by the figure

    // An unchanged mouse position does nothing; end 1 drags the same way.
    free->SetHitCode(HIT_END1);
    free->BeginHandleDrag(0, 0);
    free->HandleDrag(0, 0);
    EXPECT_EQ(free->GetEnd1()->GetPos(), CPoint(0, 0));
    free->HandleDrag(-5, 7);
    free->EndHandleDrag(-5, 7);
    EXPECT_EQ(free->GetEnd1()->GetPos(), CPoint(-5, 7));
    EXPECT_EQ(free->GetEnd2()->GetPos(), CPoint(120, 40));
}

TEST_F(LinesTest, MovingAFreeLineMovesBothEndsAndItsDependents)
{
    CPgFreeLine* free = FreeLine(10, 10, 110, 60);
    CPgSegment* onEnd = Seg(free->GetEnd1(), Pt(0, 200));
    auto* ext = Add(new CPgExtension(true, free, 0, 0, 0));
    fig->DeselectAllChildren();
    fig->SelectChild(free);
    fig->SetMode(FM_SELECTED);
    fig->BeginPartDrag(0, 60, 35); // on the line: move
    EXPECT_EQ(fig->GetMode(), FM_MOVE);
    fig->PartDrag(0, 70, 40);
    fig->PartDrag(0, 90, 45);
    fig->EndPartDrag(0, 90, 45);
    EXPECT_EQ(free->GetEnd1()->GetPos(), CPoint(40, 20));
    EXPECT_EQ(free->GetEnd2()->GetPos(), CPoint(140, 70));
    EXPECT_EQ(free->GetPivot(), CPoint(90, 45));
    EXPECT_EQ(onEnd->GetBoundRect(), CRect(0, 20, 40, 200));
    EXPECT_EQ(ext->GetEnd1()->GetPos(), CPoint(140, 70));
    EXPECT_EQ(ext->GetEnd2()->GetPos(), CPoint(170, 85)); // still 1.3 along the line

    // A segment, level 2, never moves with the selection; its shared ends stay.
    const CPoint a = onEnd->GetEnd2()->GetPos();
    onEnd->BeginMove(0, 0, 0);
    onEnd->MoveDrag(0, 30, 30);
    onEnd->EndMove(0, 30, 30);
    EXPECT_EQ(onEnd->GetEnd2()->GetPos(), a);
}

TEST_F(LinesTest, WholeFigureMoveKeepsConstructedLinesConsistent)
{
    CPgSegment* base = Seg(Pt(0, 0), Pt(100, 20));
    auto* par = Add(new CPgParallel(true, Pt(40, 80), base, 0, 0));
    auto* ext = Add(new CPgExtension(true, base, 1, 0, 0));
    auto* perp = Add(new CPgPerpendicular(true, Pt(30, -60), base, 0, 0));
    ASSERT_EQ(par->GetEnd1()->GetPos(), CPoint(-10, 70));
    ASSERT_EQ(par->GetEnd2()->GetPos(), CPoint(90, 90));
    fig->BeginMove(0, 0, 0);
    fig->MoveDrag(0, 25, 10);
    fig->EndMove(0, 25, 10);
    EXPECT_EQ(par->GetEnd1()->GetPos(), CPoint(15, 80));
    EXPECT_EQ(par->GetEnd2()->GetPos(), CPoint(115, 100));
    // Guides and remembered positions moved along: the lines still follow parents.
    CPgPoint* parPoint = par->GetParentPoint();
    parPoint->SetPos(CPoint(parPoint->GetPos().x, parPoint->GetPos().y + 10));
    Propagate(parPoint);
    EXPECT_EQ(par->GetEnd1()->GetPos(), CPoint(15, 90));
    EXPECT_EQ(par->GetEnd2()->GetPos(), CPoint(115, 110));
    CPgPoint* fixed = ext->GetEnd1();
    const CPoint free = ext->GetEnd2()->GetPos();
    fixed->SetPos(CPoint(fixed->GetPos().x - 10, fixed->GetPos().y - 2));
    Propagate(fixed);
    EXPECT_EQ(ext->GetEnd2()->GetPos(), CPoint(free.x - 13, free.y - 3)); // 1.3 along, rounded
    for (CPgObject* c : {static_cast<CPgObject*>(par), static_cast<CPgObject*>(ext), static_cast<CPgObject*>(perp)}) {
        const std::vector<CPoint> moved = Geometry(c);
        c->Recompute();
        EXPECT_EQ(Geometry(c), moved) << c->GetTypeCode();
    }
}

TEST_F(LinesTest, StretchMapsFreeLinesAndKeepsConstructionsOnTheirParents)
{
    CPgFreeLine* free = FreeLine(10, 20, 60, 40);
    CPgFreePoint* l1 = Pt(0, 100);
    CPgFreePoint* l2 = Pt(200, 100);
    CPgSegment* base = Seg(l1, l2);
    auto* ext = Add(new CPgExtension(true, base, 0, 0, 0));
    auto* par = Add(new CPgParallel(true, Pt(100, 150), base, 0, 0));
    auto* perpOn = Add(new CPgPerpendicular(true, Pt(50, 100), base, 0, 0));
    ASSERT_EQ(perpOn->GetEnd1()->GetPos(), CPoint(50, 200));
    ASSERT_EQ(perpOn->GetEnd2()->GetPos(), CPoint(50, 0));

    StretchAll(CRect(0, 0, 200, 200), CRect(10, 10, 410, 410)); // factor 2
    EXPECT_EQ(free->GetEnd1()->GetPos(), CPoint(30, 50));
    EXPECT_EQ(free->GetEnd2()->GetPos(), CPoint(130, 90));
    EXPECT_EQ(free->GetPivot(), CPoint(80, 70));
    EXPECT_EQ(ext->GetEnd1()->GetPos(), CPoint(410, 210));
    EXPECT_EQ(ext->GetEnd2()->GetPos(), CPoint(530, 210));
    EXPECT_EQ(par->GetEnd1()->GetPos(), CPoint(10, 310));
    EXPECT_EQ(par->GetEnd2()->GetPos(), CPoint(410, 310));
    // The perpendicular keeps its stretched length ...
    EXPECT_EQ(perpOn->GetEnd1()->GetPos(), CPoint(110, 410));
    EXPECT_EQ(perpOn->GetEnd2()->GetPos(), CPoint(110, 10));

    // ... until a parent moves; the extension then follows its parent too.
    l2->SetPos(CPoint(610, 210));
    Propagate(l2);
    EXPECT_EQ(perpOn->GetEnd1()->GetPos(), CPoint(110, 310));
    EXPECT_EQ(perpOn->GetEnd2()->GetPos(), CPoint(110, 110));
    EXPECT_EQ(ext->GetEnd2()->GetPos(), CPoint(790, 210));

    // A degenerate old rectangle maps nothing.
    const std::vector<CPoint> before = Geometry(free);
    free->BeginStretch();
    free->Stretch(5, 5, 5, 5, 0, 0, 100, 100);
    EXPECT_EQ(Geometry(free), before);
}

TEST_F(LinesTest, FreeLineRotation)
{
    CPgFreeLine* free = FreeLine(0, 0, 100, 0);
    ASSERT_EQ(free->GetPivot(), CPoint(50, 0));
    EXPECT_EQ(free->RotateTo(9000), 0);
    EXPECT_EQ(free->GetEnd1()->GetPos(), CPoint(50, 50)); // counter-clockwise on screen
    EXPECT_EQ(free->GetEnd2()->GetPos(), CPoint(50, -50));
    EXPECT_EQ(free->GetAngle(), 9000);
    EXPECT_EQ(free->GetBoundRect(), CRect(49, -50, 51, 50)); // no width: widened to 2
    free->RotateTo(-27000); // the same angle, normalised: nothing turns
    EXPECT_EQ(free->GetEnd2()->GetPos(), CPoint(50, -50));
    EXPECT_EQ(free->GetAngle(), 9000);
    free->RotateTo(0);
    EXPECT_EQ(free->GetEnd1()->GetPos(), CPoint(0, 0));
    EXPECT_EQ(free->GetEnd2()->GetPos(), CPoint(100, 0));

    // By mouse: the ray pivot -> press turns into the ray pivot -> pointer.
    free->SetHitCode(HIT_ROTATE);
    free->BeginRotate(0, 100, 0);
    free->RotateDrag(50, -80);
    EXPECT_EQ(free->GetEnd1()->GetPos(), CPoint(50, 50));
    EXPECT_EQ(free->GetEnd2()->GetPos(), CPoint(50, -50));
    EXPECT_EQ(free->GetAngle(), 9000);
    free->RotateDrag(50, 0); // the pointer on the pivot: the snapshot stays
    EXPECT_EQ(free->GetEnd2()->GetPos(), CPoint(100, 0));
    free->EndRotate();

    // Dragging the pivot moves only the pivot; the handle shown by the selection
    // ends up drawn once, at the new pivot.
    ImageView view;
    doc.m_bRotateMode = true;
    free->DrawRotationHandle(true);
    free->SetHitCode(HIT_PIVOT);
    free->BeginRotate(0, 50, 0);
    free->RotateDrag(70, 10);
    free->EndRotate();
    EXPECT_EQ(free->GetPivot(), CPoint(70, 10));
    EXPECT_EQ(free->GetEnd2()->GetPos(), CPoint(100, 0));
    free->DrawRotationHandle(true);
    EXPECT_EQ(view.CountNonWhite(), 0);
}

// ---- Constructed lines follow their parents ----------------------------------------------------

TEST_F(LinesTest, ExtensionFollowsItsParentAndNeverEndsInsideIt)
{
    CPgFreePoint* p1 = Pt(0, 0);
    CPgFreePoint* p2 = Pt(100, 100);
    CPgSegment* seg = Seg(p1, p2);
    auto* ext0 = Add(new CPgExtension(true, seg, 0, 0, 0));
    auto* ext1 = Add(new CPgExtension(true, seg, 1, 0, 0));
    EXPECT_EQ(ext0->GetEnd1(), p2);
    EXPECT_EQ(ext0->GetEnd2()->GetPos(), CPoint(130, 130));
    EXPECT_EQ(ext1->GetEnd1(), p1);
    EXPECT_EQ(ext1->GetEnd2()->GetPos(), CPoint(-30, -30));
    EXPECT_EQ(ext0->GetLineAttr().nStyle, LS_DASH);
    EXPECT_EQ(ext0->GetLevel(), 1);

    p2->SetPos(CPoint(200, 100));
    Propagate(p2);
    EXPECT_EQ(ext0->GetEnd2()->GetPos(), CPoint(260, 130));
    EXPECT_EQ(ext1->GetEnd2()->GetPos(), CPoint(-60, -30));

    // Dragged back over the parent, the free end is pushed out to 10 % beyond.
    ASSERT_EQ(ext0->HitTest(260, 130), HIT_HANDLE);
    ext0->BeginHandleDrag(260, 130);
    ext0->HandleDrag(100, 60);
    EXPECT_EQ(ext0->GetEnd2()->GetPos(), CPoint(100, 50)); // on the line, inside for now
    ext0->EndHandleDrag(100, 60);
    EXPECT_EQ(ext0->GetEnd2()->GetPos(), CPoint(220, 110));

    // Dragged as a point of its own, the end is pushed out at the next recompute.
    auto* free = static_cast<CPgPointOnLine*>(ext1->GetEnd2());
    free->BeginHandleDrag(-60, -30);
    free->HandleDrag(40, 0);
    ASSERT_EQ(free->GetPos(), CPoint(40, 20));
    ext1->Recompute();
    EXPECT_EQ(free->GetPos(), CPoint(-20, -10));
}

TEST_F(LinesTest, ParallelFollowsPointAndLine)
{
    CPgFreePoint* l2 = Pt(100, 0);
    CPgSegment* line = Seg(Pt(0, 0), l2);
    CPgFreePoint* p = Pt(50, 50);
    auto* par = Add(new CPgParallel(true, p, line, 0, 0));
    EXPECT_EQ(par->GetEnd1()->GetPos(), CPoint(0, 50));
    EXPECT_EQ(par->GetEnd2()->GetPos(), CPoint(100, 50));
    EXPECT_EQ(par->GetGuide1()->GetPos(), CPoint(300, 50));
    EXPECT_EQ(par->GetGuide2()->GetPos(), CPoint(-300, 50));

    p->SetPos(CPoint(50, 80));
    Propagate(p);
    EXPECT_EQ(par->GetEnd1()->GetPos(), CPoint(0, 80));
    EXPECT_EQ(par->GetEnd2()->GetPos(), CPoint(100, 80));

    l2->SetPos(CPoint(200, 0)); // the parallel stays centred on the point, as long as the line
    Propagate(l2);
    EXPECT_EQ(par->GetEnd1()->GetPos(), CPoint(-50, 80));
    EXPECT_EQ(par->GetEnd2()->GetPos(), CPoint(150, 80));

    // A handle drag slides one end along the parallel; the length change is kept.
    ASSERT_EQ(par->HitTest(150, 80), HIT_HANDLE);
    par->BeginHandleDrag(150, 80);
    par->HandleDrag(180, 95);
    par->EndHandleDrag(180, 95);
    EXPECT_EQ(par->GetEnd2()->GetPos(), CPoint(180, 80));
    EXPECT_EQ(par->GetPivot(), CPoint(65, 80));
    par->Recompute(); // the parents did not move: nothing changes
    EXPECT_EQ(par->GetEnd2()->GetPos(), CPoint(180, 80));
    p->SetPos(CPoint(50, 90));
    Propagate(p);
    EXPECT_EQ(par->GetEnd1()->GetPos(), CPoint(-50, 90));
    EXPECT_EQ(par->GetEnd2()->GetPos(), CPoint(180, 90));
}

TEST_F(LinesTest, PerpendicularAndMarkFollowTheirParents)
{
    CPgFreePoint* p = Pt(50, 0);
    CPgFreePoint* l1 = Pt(0, 100);
    CPgFreePoint* l2 = Pt(200, 100);
    CPgSegment* base = Seg(l1, l2);
    auto* perp = Add(new CPgPerpendicular(true, p, base, 0, 0));
    auto* mark = Add(new CPgRightAngleMark(true, perp, base));
    EXPECT_TRUE(perp->IsFromPoint());

    p->SetPos(CPoint(80, -20));
    Propagate(p);
    EXPECT_EQ(perp->GetEnd1(), p);
    EXPECT_EQ(perp->GetEnd2()->GetPos(), CPoint(80, 100));
    EXPECT_EQ(mark->GetLegEnd(), CPoint(80, 90));
    EXPECT_EQ(mark->GetCorner(), CPoint(90, 90));
    EXPECT_EQ(mark->GetBaseEnd(), CPoint(90, 100));

    // A slanted base: the foot follows the perpendicular-foot formula.
    l2->SetPos(CPoint(200, 300));
    Propagate(l2);
    const CPoint foot = *FootOfPerpendicular(CPoint(80, -20), CPoint(0, 100), CPoint(200, 300));
    EXPECT_EQ(perp->GetEnd2()->GetPos(), foot);
    EXPECT_EQ(mark->GetLegEnd(), *PointAtFraction(foot, CPoint(80, -20), 10 / Distance(CPoint(80, -20), foot)));

    // The base end on the mark's side comes closer to the foot than the mark's
    // size: the line from Q to it would cross the mark, so the mark stands on the
    // other side. It keeps to its own side and goes back there as soon as the end
    // leaves it room, so the end moved back gives back the mark it had.
    l2->SetPos(CPoint(200, 100));
    p->SetPos(CPoint(50, 0));
    Propagate(p);
    ASSERT_EQ(mark->GetBaseSide(), 0);
    const std::vector<CPoint> before = Geometry(mark);
    l2->SetPos(CPoint(55, 100));
    Propagate(l2);
    EXPECT_EQ(mark->GetBaseEnd(), CPoint(40, 100));
    EXPECT_EQ(mark->GetCorner(), CPoint(40, 90));
    EXPECT_EQ(mark->GetBaseSide(), 0);
    l2->SetPos(CPoint(200, 100));
    Propagate(l2);
    EXPECT_EQ(Geometry(mark), before);
    EXPECT_EQ(mark->GetBaseEnd(), CPoint(60, 100));
}

TEST_F(LinesTest, PerpendicularThroughAPointOnTheLine)
{
    CPgSegment* base = Seg(Pt(0, 100), Pt(200, 100));
    CPgFreePoint* p = Pt(150, 100);
    auto* perp = Add(new CPgPerpendicular(true, p, base, 0, 0));
    auto* mark = Add(new CPgRightAngleMark(true, perp, base));
    EXPECT_FALSE(perp->IsFromPoint());
    // 200 units centred on the foot; guide 1 below the base whichever end is farther.
    EXPECT_EQ(perp->GetEnd1()->GetPos(), CPoint(150, 200));
    EXPECT_EQ(perp->GetEnd2()->GetPos(), CPoint(150, 0));
    EXPECT_NE(perp->GetEnd1(), p);
    // Q (end 1) lies below the base: A goes down, B toward the farther end (0, 100).
    EXPECT_EQ(mark->GetLegEnd(), CPoint(150, 110));
    EXPECT_EQ(mark->GetBaseEnd(), CPoint(140, 100));

    // Both ends slide on the perpendicular; the foot's side does not flip them.
    ASSERT_EQ(perp->HitTest(150, 200), HIT_HANDLE);
    perp->BeginHandleDrag(150, 200);
    perp->HandleDrag(170, 260);
    perp->EndHandleDrag(170, 260);
    EXPECT_EQ(perp->GetEnd1()->GetPos(), CPoint(150, 260));
    p->SetPos(CPoint(30, 100));
    Propagate(p);
    EXPECT_EQ(perp->GetEnd1()->GetPos(), CPoint(30, 260));
    EXPECT_EQ(perp->GetEnd2()->GetPos(), CPoint(30, 0));
}

// A new mark stands where its recompute puts it, side check and all, on short bases
// and feet beyond them too: otherwise the first move of the figure, and that move's
// undo, put it elsewhere than it was made.
TEST_F(LinesTest, ANewRightAngleMarkIsWhereItsRecomputePutsIt)
{
    for (int length = 2; length <= 24; length += 2)
        for (int qx = -6; qx <= length + 14; qx += 3)
            for (int qy : {-40, -7, 3, 31}) {
                CPgSegment* base = Seg(Pt(0, 0), Pt(length, (length * 3) % 7));
                auto* perp = Add(new CPgPerpendicular(true, Pt(qx, qy), base, 0, 0));
                auto* mark = Add(new CPgRightAngleMark(true, perp, base));
                const std::vector<CPoint> made = Geometry(mark);
                mark->Recompute();
                EXPECT_EQ(Geometry(mark), made) << "base length " << length << ", Q (" << qx << ", " << qy << ")";
            }
}

TEST_F(LinesTest, RightAngleMarkCornerDrag)
{
    CPgSegment* base = Seg(Pt(0, 100), Pt(200, 100));
    auto* perp = Add(new CPgPerpendicular(true, Pt(50, 0), base, 0, 0));
    auto* mark = Add(new CPgRightAngleMark(true, perp, base));
    ASSERT_EQ(mark->HitTest(60, 90), HIT_HANDLE);
    mark->BeginHandleDrag(60, 90);
    // Away from the vertex: the size is the distance to the nearer line.
    mark->HandleDrag(75, 80);
    EXPECT_DOUBLE_EQ(mark->GetSize(), 20.0);
    EXPECT_EQ(mark->GetLegEnd(), CPoint(50, 80));
    EXPECT_EQ(mark->GetCorner(), CPoint(70, 80));
    EXPECT_EQ(mark->GetBaseEnd(), CPoint(70, 100));
    // Across the vertex: the other side.
    mark->HandleDrag(30, 85);
    mark->EndHandleDrag(30, 85);
    EXPECT_EQ(mark->GetBaseSide(), 1);
    EXPECT_EQ(mark->GetCorner(), CPoint(35, 85));
    EXPECT_EQ(mark->GetBaseEnd(), CPoint(35, 100));
    EXPECT_EQ(mark->GetBoundRect(), CRect(35, 85, 50, 100));

    // The side follows where the mouse lies along the base (F at x = 50).
    struct Case {
        int x, side;
    };
    const Case sides[] = {
        {0, 1},   // on base end 1's coordinate
        {200, 0}, // on base end 2's coordinate
        {50, 0},  // level with the vertex: not strictly between it and end 1
        {-20, 0}, // beyond end 1
        {30, 1},
    };
    for (const Case& c : sides) {
        mark->HandleDrag(c.x, 85);
        EXPECT_EQ(mark->GetBaseSide(), c.side) << c.x;
    }
}

// Where a distance the mark divides by is 0 it is what the parents make of it, not
// what it was before: a dot on the vertex with Q on the base, the other base end's
// side with the kept end on the vertex. It depends on nothing but where they stand.
TEST_F(LinesTest, RightAngleMarkWithoutADistanceIsADotOrTakesTheOtherEnd)
{
    CPgFreePoint* p = Pt(50, 0);
    CPgFreePoint* l2 = Pt(200, 100);
    CPgSegment* base = Seg(Pt(0, 100), l2);
    auto* perp = Add(new CPgPerpendicular(true, p, base, 0, 0));
    auto* mark = Add(new CPgRightAngleMark(true, perp, base));
    const std::vector<CPoint> placed = Geometry(mark);
    ASSERT_EQ(mark->GetBaseEnd(), CPoint(60, 100));

    p->SetPos(CPoint(50, 100)); // Q on the base: no leg direction
    Propagate(p);
    EXPECT_EQ(Geometry(mark), std::vector<CPoint>(3, CPoint(50, 100)));
    p->SetPos(CPoint(50, 0));
    Propagate(p);
    EXPECT_EQ(Geometry(mark), placed);

    l2->SetPos(CPoint(50, 100)); // the kept base end on the vertex
    Propagate(l2);
    EXPECT_EQ(mark->GetLegEnd(), CPoint(50, 90));
    EXPECT_EQ(mark->GetBaseEnd(), CPoint(40, 100));
    EXPECT_EQ(mark->GetBaseSide(), 0);
    l2->SetPos(CPoint(200, 100));
    Propagate(l2);
    EXPECT_EQ(Geometry(mark), placed);

    // Built on a leg that starts on the base: nothing to measure, a dot on the foot.
    CPgSegment* flat = Seg(Pt(0, 300), Pt(100, 300));
    CPgSegment* leg = Seg(Pt(40, 300), Pt(40, 200));
    auto* onFoot = Add(new CPgRightAngleMark(true, leg, flat));
    EXPECT_EQ(Geometry(onFoot), std::vector<CPoint>(3, CPoint(40, 300)));
}

// ---- Dependencies ----------------------------------------------------------------------------

TEST_F(LinesSceneTest, DependsOnTable)
{
    struct Case {
        const CPgObject* obj;
        const CPgObject* on;
        bool expected;
    };
    const Case cases[] = {
        {s.free, s.free->GetEnd1(), true},
        {s.free, s.a, false},
        {s.seg, s.a, true},
        {s.seg, s.c, false},
        {s.onFree, s.free->GetEnd2(), true},
        {s.onFree, s.free, true}, // through the end point's owner
        {s.ext0, s.seg, true},
        {s.ext0, s.a, true},
        {s.ext0, s.ext0->GetEnd2(), true},
        {s.ext0, s.c, false},
        {s.ext0, s.ext1, false},
        {s.extFree, s.free, true},
        {s.par, s.c, true},
        {s.par, s.b, true},
        {s.par, s.par->GetEnd2(), true},
        {s.par, s.free, false},
        {s.perp, s.c, true},
        {s.perp, s.seg, true},
        {s.perp, s.perp->GetEnd2(), true},
        {s.perp, s.d, false},
        {s.perpOn, s.perpOn->GetEnd1(), true},
        {s.mark, s.perp, true},
        {s.mark, s.c, true},
        {s.mark, s.a, true},
        {s.mark, s.perpOn, false},
        {s.markByPoints, s.b, true},
        {s.markByPoints, s.c, false},
        // Owned points depend on their line and on what it depends on.
        {s.ext0->GetEnd2(), s.seg, true},
        {s.par->GetGuide1(), s.c, true},
        {s.par->GetEnd1(), s.b, true},
        {s.free->GetEnd1(), s.free, true},
        {s.free->GetEnd1(), s.a, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.obj->DependsOn(c.on->GetId()), c.expected) << c.obj->GetTypeCode() << " on " << c.on->GetId();

    // The figure's one-pass propagation finds exactly what DependsOn names.
    for (CPgObject* root : fig->GetChildren()) {
        fig->ClearDependents();
        fig->CollectDependents(root);
        std::vector<CPgObject*> expected;
        for (CPgObject* c : fig->GetChildren())
            if (c != root && c->DependsOn(root->GetId()))
                expected.push_back(c);
        EXPECT_EQ(fig->GetDependents(), expected) << "moving " << root->GetTypeCode() << " " << root->GetId();
    }
}

// ---- Drawing --------------------------------------------------------------------------------------

TEST_F(LinesSceneTest, OutlinesAndTrackersEraseThemselves)
{
    ImageView view(400, 400);
    for (CPgObject* c : fig->GetChildren()) {
        if (c->GetBaseTypeCode() == TC_POINT)
            continue;
        SCOPED_TRACE(c->GetTypeCode());
        c->DrawOutline();
        EXPECT_GT(view.CountNonWhite(), 0);
        c->DrawOutline();
        c->DrawTracker();
        EXPECT_GT(view.CountNonWhite(), 0);
        c->DrawTracker();
        EXPECT_EQ(view.CountNonWhite(), 0);
    }
}

TEST_F(LinesTest, DrawStrokesAtTheDeviceResolution)
{
    CPgFreeLine* free = FreeLine(10, 10, 60, 10);
    CPgSegment* seg = Seg(Pt(10, 30), Pt(60, 30));
    const auto render = [](CPgObject* obj, int w, int h, int res) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            CDC dc(&image, res);
            obj->Draw(&dc);
        }
        return image;
    };
    const QRgb black = qRgb(0, 0, 0);
    QImage screen = render(free, 100, 50, 144);
    EXPECT_EQ(screen.pixel(35, 10), black);
    EXPECT_EQ(screen.pixel(35, 13), qRgb(255, 255, 255));
    EXPECT_EQ(screen.pixel(10, 12), qRgb(255, 255, 255)); // invisible owned end
    QImage fine = render(free, 200, 100, 288);
    EXPECT_EQ(fine.pixel(70, 20), black);
    EXPECT_EQ(fine.pixel(35, 10), qRgb(255, 255, 255));
    // A shared end is drawn over the segment: its white inside shows.
    QImage withPoints = render(seg, 100, 50, 144);
    EXPECT_EQ(withPoints.pixel(35, 30), black);
    EXPECT_EQ(withPoints.pixel(10, 30), qRgb(255, 255, 255));
    EXPECT_NE(withPoints.pixel(8, 30), qRgb(255, 255, 255));

    LineAttr none = free->GetLineAttr();
    none.nStyle = LS_NULL;
    free->SetLineAttr(none);
    QImage hidden = render(free, 100, 50, 144);
    int drawn = 0;
    for (int y = 0; y < hidden.height(); ++y)
        for (int x = 0; x < hidden.width(); ++x)
            drawn += hidden.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_EQ(drawn, 0);

    // A filled right-angle mark: the square between its legs takes the fill colour.
    CPgSegment* base = Seg(Pt(0, 100), Pt(200, 100));
    auto* perp = Add(new CPgPerpendicular(true, Pt(50, 0), base, 0, 0));
    auto* mark = Add(new CPgRightAngleMark(true, perp, base));
    mark->SetFillColor(int(RGB(0, 0, 255)));
    QImage filled = render(mark, 120, 120, 144);
    EXPECT_EQ(filled.pixel(55, 95), qRgb(0, 0, 255));
    EXPECT_EQ(filled.pixel(60, 92), black);
}

// ---- Damaged data -------------------------------------------------------------------------------

TEST_F(LinesTest, DamagedRecordsFailTheLoadWithoutCrashing)
{
    CPgFreePoint* a = Pt(0, 100);
    CPgFreePoint* b = Pt(200, 100);
    CPgFreePoint* c = Pt(50, 0);
    CPgSegment* seg = Seg(a, b);
    auto* ext = Add(new CPgExtension(true, seg, 0, 0, 0));
    auto* perp = Add(new CPgPerpendicular(true, c, seg, 0, 0));
    auto* par = Add(new CPgParallel(true, c, seg, 0, 0));
    auto* mark = Add(new CPgRightAngleMark(true, perp, seg));
    const std::vector<std::uint8_t> good = Record(fig);
    bool failed = true;
    Reload(good, &failed);
    ASSERT_FALSE(failed);

    // Where each child's record starts in the figure record.
    std::vector<std::size_t> start;
    std::size_t at = CSlateBase::BASE_RECORD_SIZE + 4;
    for (CPgObject* child : fig->GetChildren()) {
        start.push_back(at + 4);
        at += 4 + Record(child).size();
    }
    ASSERT_EQ(at, good.size());
    const auto field = [&](CPgObject* child, std::size_t offset) {
        const auto& kids = fig->GetChildren();
        return start[std::size_t(std::find(kids.begin(), kids.end(), child) - kids.begin())] + offset;
    };
    constexpr std::size_t kFields = CSlateBase::BASE_RECORD_SIZE + CPgObject::PLANE_RECORD_SIZE;
    struct Case {
        const char* what;
        std::size_t at;
        std::int32_t value;
    };
    const Case cases[] = {
        {"segment end unknown", field(seg, kFields), 99},
        {"segment end is itself", field(seg, kFields + 4), seg->GetId()},
        {"segment end not yet read", field(seg, kFields), ext->GetId()},
        {"extension parent is a point", field(ext, kFields + 20), a->GetId()},
        {"extension end selector", field(ext, kFields), 2},
        {"perpendicular line is a point", field(perp, kFields), c->GetId()},
        {"perpendicular point is a line", field(perp, kFields + 4), seg->GetId()},
        {"perpendicular from-point flag", field(perp, kFields + 24), 7},
        {"parallel point unknown", field(par, kFields + 4), -5},
        {"mark leg line is a point", field(mark, kFields + 36), a->GetId()},
        {"mark mode", field(mark, kFields + 40), 3},
        {"mark base side", field(mark, kFields + 32), -1},
        {"mark base is a point", field(mark, kFields + 44), b->GetId()},
    };
    ImageView view;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<std::uint8_t> bytes = good;
        PutInt32(bytes, k.at, k.value);
        failed = false;
        CPgFigure* copy = Reload(bytes, &failed);
        EXPECT_TRUE(failed);
        // Whatever was read stays harmless: nothing here may crash or overflow.
        QImage image(300, 300, QImage::Format_RGB32);
        CDC dc(&image);
        for (CPgObject* child : copy->GetChildren()) {
            child->Recompute();
            child->Draw(&dc);
            child->DrawOutline();
            child->HitTest(50, 50);
            child->DependsOn(a->GetId());
            child->HitPart(0, 100);
            child->BeginMove(0, 0, 0);
            child->MoveDrag(0, 10, 10);
            child->EndMove(0, 10, 10);
            child->BeginStretch();
            child->Stretch(0, 0, 100, 100, 0, 0, 200, 200);
            child->EndStretch();
        }
    }
    // A pasted block is checked as strictly: a parent outside it refuses the paste.
    CMemFile clip;
    fig->SaveTo(clip);
    std::vector<std::uint8_t> block = clip.Data();
    ASSERT_EQ(block.size(), good.size()); // same layout as the file record
    for (const Case& k : {cases[0], cases[3], cases[12]}) {
        SCOPED_TRACE(k.what);
        std::vector<std::uint8_t> bytes = block;
        PutInt32(bytes, k.at, k.value);
        CMemFile damaged(bytes);
        auto* pasted = new CPgFigure();
        doc.AddObject(pasted);
        pasted->LoadFrom(damaged);
        EXPECT_TRUE(pasted->LoadFailed());
    }

    // Truncated anywhere inside the lines, the load fails too.
    for (std::size_t cut : {field(ext, 10), field(perp, kFields + 200), field(mark, kFields + 30)}) {
        std::vector<std::uint8_t> bytes(good.begin(), good.begin() + std::ptrdiff_t(cut));
        failed = false;
        Reload(bytes, &failed);
        EXPECT_TRUE(failed) << cut;
    }
}

TEST_F(LinesTest, FarAwayCoordinatesNeverOverflow)
{
    CPgFreeLine* free = FreeLine(0, 0, 10, 10);
    CPgFreePoint* p = Pt(0, 0);
    CPgSegment* seg = Seg(Pt(-5, 5), Pt(5, -5));
    auto* ext = Add(new CPgExtension(true, seg, 0, 0, 0));
    auto* perp = Add(new CPgPerpendicular(true, p, free, 0, 0));
    auto* par = Add(new CPgParallel(true, p, free, 0, 0));
    auto* mark = Add(new CPgRightAngleMark(true, perp, free));
    free->GetEnd1()->SetPos(CPoint(INT_MAX, INT_MIN));
    free->GetEnd2()->SetPos(CPoint(INT_MIN, INT_MAX));
    p->SetPos(CPoint(INT_MAX, INT_MAX));
    static_cast<CPgPoint*>(seg->GetEnd1())->SetPos(CPoint(INT_MIN, INT_MIN));
    doc.m_bRotateMode = true;
    ImageView view(50, 50, CPoint(-100, 100));
    QImage image(50, 50, QImage::Format_RGB32);
    CDC dc(&image, 600);
    for (CPgObject* c : fig->GetChildren()) {
        c->Recompute();
        c->Draw(&dc);
        c->DrawOutline();
        c->DrawTracker();
        c->HitTest(INT_MAX, INT_MIN);
        c->HitTest(0, 0);
        c->HitPart(INT_MIN, INT_MIN);
        c->BeginMove(0, INT_MIN, INT_MIN);
        c->MoveDrag(0, INT_MAX, INT_MAX);
        c->EndMove(0, INT_MAX, INT_MAX);
        c->BeginStretch();
        c->Stretch(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0, INT_MAX, INT_MAX);
        c->EndStretch();
        c->BeginHandleDrag(INT_MAX, INT_MAX);
        c->HandleDrag(INT_MIN, INT_MIN);
        c->EndHandleDrag(INT_MIN, INT_MIN);
    }
    free->SetHitCode(HIT_ROTATE);
    free->BeginRotate(0, INT_MIN, 0);
    free->RotateDrag(INT_MAX, INT_MAX);
    free->EndRotate();
    free->RotateTo(INT_MIN);
    EXPECT_GE(free->GetAngle(), 0);
    EXPECT_LT(free->GetAngle(), 36000);
    // Nothing wrapped around: every end stays within the document's range.
    for (CPgLine* line : {static_cast<CPgLine*>(free), static_cast<CPgLine*>(seg), static_cast<CPgLine*>(ext),
                          static_cast<CPgLine*>(perp), static_cast<CPgLine*>(par)}) {
        for (const CPoint& e : Geometry(line)) {
            EXPECT_LE(std::abs(e.x), 1 << 30);
            EXPECT_LE(std::abs(e.y), 1 << 30);
        }
    }
    EXPECT_EQ(mark->GetLegLine(), perp);
}
