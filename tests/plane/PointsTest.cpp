/*
 * Checks the point classes of a plane figure: free points, points on lines and circles, midpoints
 * and intersections. Small figures are built in an active document and sent through the file
 * archive, the clipboard and the journal, then compared with the originals by bytes, positions and
 * parent pointers. Further tests cover hit areas, drawing, dragging, stretching and rounding.
 * Bound points do not follow a parent by themselves: a test moves the parent first and then calls
 * Recompute, or collects the dependents in the figure and has it recompute them.
 */
#include "plane/circles/Circles.h"
#include "plane/lines/Lines.h"
#include "plane/base/PgFigure.h"
#include "plane/points/Points.h"

#include "document/SlateDoc.h"
#include "platform/Archive.h"
#include "platform/DC.h"
#include "platform/DialogHost.h"
#include "platform/MemFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

// A circle with a centre point, a radius and a rotation angle, enough for points
// bound to circles.
class FakeCircle : public CPgCircle {
public:
    // The centre is only referred to, not owned; it may be null, in which case the circle reports
    // no parents.
    FakeCircle(CPgPoint* centre, int radius) : CPgCircle(true, 0, 0), m_pCentre(centre), m_nRadius(radius) {}
    // The fake borrows a real circle's code, and a figure record would be read back by that code.
    // Tests that use it therefore write their points one at a time instead of saving the whole
    // figure.
    int GetTypeCode() const override { return TC_FREE_CIRCLE; }
    void Draw(CDC*) override {}
    CPgPoint* GetCenterPoint() const override { return m_pCentre; }
    int GetRadius() const override { return m_nRadius; }
    // Covers the whole chain: the centre itself and whatever the centre in turn depends on.
    // ForEachParent, by contrast, reports just the direct parent.
    bool DependsOn(int id) const override
    {
        return m_pCentre && (m_pCentre->GetId() == id || m_pCentre->DependsOn(id));
    }
    void ForEachParent(const std::function<void(CPgObject*)>& fn) const override
    {
        if (m_pCentre)
            fn(m_pCentre);
    }
    // Angles are in hundredths of a degree, so 9000 is a quarter turn. Points on the circle do not
    // move until they are recomputed.
    void Turn(int angle) { m_nAngle = angle; }

    CPgPoint* m_pCentre;
    int m_nRadius;
};

// A plane object that owns a point, as lines and polygons own their end points.
class Holder : public CPgObject {
public:
    Holder(CPgObject* parent) : CPgObject(true, 0, 0), m_pParent(parent), m_point(true, 5, 5)
    {
        // The point learns its owner here; that link is what lets it answer DependsOn for the
        // holder and for the holder's parent.
        m_point.SetOwner(this);
    }
    void Draw(CDC*) override {}
    bool DependsOn(int id) const override
    {
        return m_pParent && (m_pParent->GetId() == id || m_pParent->DependsOn(id));
    }
    void ForEachParent(const std::function<void(CPgObject*)>& fn) const override
    {
        if (m_pParent)
            fn(m_pParent);
    }
    // The method is const but the callback takes a mutable object, hence the cast.
    void ForEachPart(const std::function<void(CPgObject*)>& fn) const override { fn(const_cast<CPgFreePoint*>(&m_point)); }
    CPgObject* m_pParent;
    CPgFreePoint m_point;
};

// Turns hex text into bytes. Spaces are dropped so that expected records can be written in groups;
// "0700 ff" gives 07, 00, ff. A single digit left over at the end is ignored.
std::vector<std::uint8_t> FromHex(const std::string& text)
{
    std::vector<std::uint8_t> out;
    std::string digits;
    for (char c : text)
        if (c != ' ')
            digits += c;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(std::uint8_t(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

class PointsTest : public ::testing::Test {
protected:
    PointsTest()
    {
        // fig is already built when this body runs, because member initialisers come first. The
        // figure has to be in the document before tests add children to it.
        doc.AddObject(fig);
    }

    // Returns the same pointer with its own type, so creating and adding fit in one expression.
    // Children keep the order of these calls, and tests that index GetChildren rely on it.
    template <class T>
    T* Add(T* obj)
    {
        fig->AddChild(obj);
        return obj;
    }
    CPgFreePoint* Pt(int x, int y) { return Add(new CPgFreePoint(true, x, y)); }
    CPgSegment* Seg(CPgPoint* a, CPgPoint* b) { return Add(new CPgSegment(true, a, b)); }

    // A figure read back from the file record of `fig`; null when reading failed.
    CPgFigure* Reload(const std::vector<std::uint8_t>& bytes, bool* failed = nullptr)
    {
        CMemFile file(bytes);
        CArchive ar(file, CArchive::load);
        // The copy joins the document after reading and is returned whether or not reading
        // succeeded; the outcome is reported through failed when the caller passes a pointer.
        auto* copy = new CPgFigure();
        copy->Serialize(ar);
        if (failed)
            *failed = ar.Failed();
        doc.AddObject(copy);
        return copy;
    }

    // The order of these members counts: the scopes refer to the object declared just before them,
    // and fig is created last, when the document is already active.
    CSlateDoc doc;
    CActiveDocScope active{&doc};
    CScriptedDialogHost host;
    CDialogHostScope hostScope{host};
    CPgFigure* fig = new CPgFigure(true);
};

} // namespace

// ---- Records ------------------------------------------------------------------------

TEST_F(PointsTest, FreePointFileRecordIsByteExact)
{
    // Fixes the identifier that the next new object takes, so the record starts with a known
    // 07000000.
    doc.m_nNextId = 7;
    CPgFreePoint p(true, 100, 200);
    p.SetLineAttr(LineAttr{2, 35, 0x123456, 0});
    p.SetPointColor(0x4080FF);
    p.SetRadii(60, 35); // display 60 -> 3 units: square (97, 197)-(103, 203)

    // Integers are stored low byte first: the left edge 97 is 0x61 and appears as 61000000, the
    // colour 0x4080FF as ff804000. The parts add up as 24 + 48 + 28 + 16 = 116 bytes.
    const std::string expected =
        // base record: id, reserved, width, height, x, y
        "07000000 00000000 06000000 06000000 61000000 c5000000"
        // plane part: drag ratio, drag rectangle, pivot, handle, arrow
        "0000000000000000 00000000000000000000000000000000 0000000000000000 0000000000000000 0000000000000000"
        // angle, fill (the point colour), level, line attributes
        "00000000 ff804000 00000000 02000000 23000000 56341200 00000000"
        // position, printing radius, display radius
        "64000000 c8000000 23000000 3c000000";
    const auto bytes = Record(&p);
    EXPECT_EQ(bytes.size(), 116u);
    // Both sides go through Hex, so the spacing of the expected text does not matter and a
    // mismatch is printed readably.
    EXPECT_EQ(Hex(bytes), Hex(FromHex(expected)));

    // Reading the same bytes restores every field; the square follows the radius.
    CMemFile file(FromHex(expected));
    CArchive ar(file, CArchive::load);
    CPgFreePoint q;
    q.Serialize(ar);
    ASSERT_FALSE(ar.Failed());
    EXPECT_EQ(q.GetId(), 7);
    EXPECT_EQ(q.GetPos(), CPoint(100, 200));
    EXPECT_EQ(q.GetDisplayRadius(), 60);
    EXPECT_EQ(q.GetPrintRadius(), 35);
    EXPECT_EQ(q.GetPointColor(), 0x4080FF);
    EXPECT_EQ(q.GetLineAttr(), (LineAttr{2, 35, 0x123456, 0}));
    EXPECT_EQ(q.GetBoundRect(), CRect(97, 197, 103, 203));
}

TEST_F(PointsTest, FileRecordRoundTripRestoresPositionsAndParentLinks)
{
    // The order of creation fixes the child indices used below: 0 to 3 are the points, 4 and 5 the
    // segments, 6 to 9 the bound points.
    CPgFreePoint* a = Pt(100, 100);
    CPgFreePoint* b = Pt(300, 100);
    CPgFreePoint* c = Pt(200, 0);
    CPgFreePoint* d = Pt(200, 300);
    CPgSegment* s1 = Seg(a, b);
    CPgSegment* s2 = Seg(c, d);
    // The click at (150, 130) drops onto the flat segment at (150, 100), a quarter of the way from
    // 100 to 300, so the parameter is 0.25.
    auto* onLine = Add(new CPgPointOnLine(true, s1, 150, 130, true));
    // The last argument decides whether the point gets the default display radius; with false it
    // is 0, which the copy must keep.
    auto* onPoints = Add(new CPgPointOnLine(true, c, d, 170, 250, false));
    auto* mid = Add(new CPgMidpoint(true, s1));
    auto* cross = Add(new CPgIntersectionPoint(true, s1, s2));
    ASSERT_EQ(onLine->GetPos(), CPoint(150, 100));
    ASSERT_EQ(onPoints->GetPos(), CPoint(200, 250));
    ASSERT_EQ(mid->GetPos(), CPoint(200, 100));
    ASSERT_EQ(cross->GetPos(), CPoint(200, 100));

    const auto bytes = Record(fig);
    // Starts as true so that the check passes only if Reload really reports success.
    bool failed = true;
    CPgFigure* copy = Reload(bytes, &failed);
    ASSERT_FALSE(failed);
    ASSERT_EQ(copy->GetChildCount(), fig->GetChildCount());
    const auto& kids = copy->GetChildren();
    for (std::size_t i = 0; i < kids.size(); ++i) {
        const CPgObject* original = fig->GetChildren()[i];
        EXPECT_EQ(kids[i]->GetTypeCode(), original->GetTypeCode());
        EXPECT_EQ(kids[i]->GetId(), original->GetId());
        EXPECT_EQ(kids[i]->GetBoundRect(), original->GetBoundRect());
    }
    // Parents are the copy's own objects with the same identifiers.
    auto* onLine2 = static_cast<CPgPointOnLine*>(kids[6]);
    auto* onPoints2 = static_cast<CPgPointOnLine*>(kids[7]);
    auto* mid2 = static_cast<CPgMidpoint*>(kids[8]);
    auto* cross2 = static_cast<CPgIntersectionPoint*>(kids[9]);
    // The pointer is compared, not the identifier: the original segment carries the same
    // identifier, so a link back into the old figure would otherwise go unnoticed.
    EXPECT_EQ(onLine2->GetLine(), kids[4]);
    EXPECT_EQ(onLine2->GetParam(), 0.25);
    EXPECT_EQ(onPoints2->GetMode(), 1);
    EXPECT_EQ(onPoints2->GetPointA(), kids[2]);
    EXPECT_EQ(onPoints2->GetPointB(), kids[3]);
    EXPECT_EQ(onPoints2->GetDisplayRadius(), 0);
    EXPECT_EQ(mid2->GetLine(), kids[4]);
    EXPECT_EQ(cross2->GetLine1(), kids[4]);
    EXPECT_EQ(cross2->GetLine2(), kids[5]);
    EXPECT_EQ(onLine2->GetPos(), CPoint(150, 100));

    // The copy saves to the same bytes.
    EXPECT_EQ(Hex(Record(copy)), Hex(bytes));

    // And it is live: moving the copy's end moves the copy's dependents only.
    static_cast<CPgPoint*>(kids[1])->SetPos(CPoint(300, 300));
    onLine2->Recompute();
    mid2->Recompute();
    EXPECT_EQ(onLine2->GetPos(), CPoint(150, 150));
    EXPECT_EQ(mid2->GetPos(), CPoint(200, 200));
    EXPECT_EQ(onLine->GetPos(), CPoint(150, 100));
}

TEST_F(PointsTest, RecordSizesFollowTheLayoutOfEachClass)
{
    CPgFreePoint* a = Pt(0, 0);
    CPgFreePoint* b = Pt(50, 10);
    CPgSegment* s = Seg(a, b);
    CPgFreePoint* centre = Pt(100, 100);
    auto* circle = Add(new FakeCircle(centre, 40));
    // These points live on the stack and are not added to the figure; just the size of their
    // records is of interest.
    CPgPointOnLine mode0(true, s, 10, 10, true);
    CPgPointOnLine mode1(true, a, b, 10, 10, true);
    CPgMidpoint mid(true, s);
    CPgPointOnCircle onCircle(true, circle, 0, 0);
    // Using one segment twice is enough here, since the record stores two line identifiers
    // whatever they name.
    CPgIntersectionPoint cross(true, s, s);
    // A free point takes 116 bytes. A point on a line adds a mode word, an 8-byte parameter and
    // one line identifier, 16 bytes in all; one bound to two points stores two identifiers and
    // adds 20.
    const struct {
        CPgPoint* point;
        std::size_t size;
    } cases[] = {
        {a, 116}, {&mode0, 116 + 16}, {&mode1, 116 + 20}, {&mid, 116 + 16}, {&onCircle, 116 + 28}, {&cross, 116 + 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point->GetTypeCode());
        EXPECT_EQ(Record(c.point).size(), c.size);
        CMemFile clip;
        // The clipboard block is written by another method than the file record but must have the
        // same length.
        c.point->SaveTo(clip);
        EXPECT_EQ(clip.GetLength(), c.size);
    }
}

TEST_F(PointsTest, OwnedPointsFindTheirParentsWhenRead)
{
    // The extension owns a point on its parent line; the parallel owns points on
    // guide points it owns as well, which the figure cannot know while reading it.
    CPgFreePoint* a = Pt(0, 0);
    CPgFreePoint* b = Pt(200, 100);
    CPgFreePoint* c = Pt(50, 150);
    CPgSegment* s = Seg(a, b);
    auto* ext = Add(new CPgExtension(true, s, 0, 0, 0));
    Add(new CPgParallel(true, c, s, 0, 0));
    // Makes sure the figure really contains an owned bound point; without one the rest of the test
    // would prove nothing.
    ASSERT_NE(dynamic_cast<CPgPointOnLine*>(ext->GetEnd2()), nullptr);

    const auto bytes = Record(fig);
    bool failed = true;
    CPgFigure* copy = Reload(bytes, &failed);
    ASSERT_FALSE(failed);
    EXPECT_EQ(Hex(Record(copy)), Hex(bytes));

    CMemFile clip;
    fig->SaveTo(clip);
    // Writing leaves the position at the end, so the block must be rewound before it is read.
    clip.Seek(0);
    auto* pasted = new CPgFigure();
    doc.AddObject(pasted);
    pasted->LoadFrom(clip);
    ASSERT_FALSE(pasted->LoadFailed());

    // Both ways of reading must give the same links, so one set of checks serves the file copy and
    // the pasted figure.
    for (CPgFigure* f : {copy, pasted}) {
        const auto& kids = f->GetChildren();
        // Three points, the segment, the extension and the parallel. The points owned by the last
        // two are not children of the figure and do not count.
        ASSERT_EQ(kids.size(), 6u);
        auto* end = dynamic_cast<CPgPointOnLine*>(static_cast<CPgExtension*>(kids[4])->GetEnd2());
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(end->GetLine(), kids[3]);
        EXPECT_TRUE(end->DependsOn(kids[3]->GetId()));
        auto* parallel = static_cast<CPgParallel*>(kids[5]);
        for (CPgPoint* p : {parallel->GetEnd1(), parallel->GetEnd2()}) {
            auto* onGuides = dynamic_cast<CPgPointOnLine*>(p);
            ASSERT_NE(onGuides, nullptr);
            // The guides belong to the parallel itself, so these links must lead to the parallel's
            // own points and cannot be found among the figure's children.
            EXPECT_EQ(onGuides->GetPointA(), parallel->GetGuide1());
            EXPECT_EQ(onGuides->GetPointB(), parallel->GetGuide2());
        }
    }
}

TEST_F(PointsTest, PointOnCircleIsPlacedFromItsStoredAngleOnLoading)
{
    CPgFreePoint* centre = Pt(200, 200);
    auto* circle = Add(new FakeCircle(centre, 100));
    auto* p = Add(new CPgPointOnCircle(true, circle, 300, 200));
    // This point carries its own circle, centre (10, 20) and radius 30. The click lies straight
    // above the centre, so the point lands at 20 - 30 = -10.
    auto* e = Add(new CPgPointOnCircle(true, 10, 20, 30, 10, 0));
    ASSERT_EQ(p->GetPos(), CPoint(300, 200));
    ASSERT_EQ(e->GetPos(), CPoint(10, -10));
    const auto bytesP = Record(p);
    const auto bytesE = Record(e);

    // Another figure holds a circle with the same identifier, elsewhere.
    auto* other = new CPgFigure(true);
    doc.AddObject(other);
    auto* centre2 = new CPgFreePoint(false, 0, 0);
    // The identifier is changed before AddChild, so the figure knows the object by the new one.
    // The same holds for the circle below.
    centre2->SetId(centre->GetId());
    other->AddChild(centre2);
    auto* circle2 = new FakeCircle(centre2, 50);
    circle2->SetId(circle->GetId());
    other->AddChild(circle2);

    for (const auto* bytes : {&bytesP, &bytesE}) {
        CMemFile file(*bytes);
        CArchive ar(file, CArchive::load);
        auto* q = new CPgPointOnCircle();
        // The owner must be set before reading, because the circle's identifier is looked up in
        // the owning figure.
        q->SetOwner(other);
        q->Serialize(ar);
        other->AddChild(q);
        ASSERT_FALSE(ar.Failed());
        if (bytes == &bytesP) {
            EXPECT_EQ(q->GetCircle(), circle2);
            // The stored angle is 0 and the circle found here has its centre at (0, 0) and radius
            // 50, which gives (50, 0). The stored position (300, 200) is not used.
            EXPECT_EQ(q->GetPos(), CPoint(50, 0));
            EXPECT_TRUE(q->DependsOn(circle2->GetId()));
        } else {
            EXPECT_TRUE(q->IsExplicitCircle());
            EXPECT_EQ(q->GetCircle(), nullptr);
            EXPECT_EQ(q->GetPos(), CPoint(10, -10));
        }
    }
}

TEST_F(PointsTest, PasteGivesNewIdentifiersAndKeepsReferences)
{
    CPgFreePoint* a = Pt(100, 100);
    CPgFreePoint* b = Pt(300, 100);
    CPgFreePoint* c = Pt(200, 0);
    CPgFreePoint* d = Pt(200, 300);
    CPgSegment* s1 = Seg(a, b);
    CPgSegment* s2 = Seg(c, d);
    Add(new CPgPointOnLine(true, s1, 150, 130, true));
    Add(new CPgPointOnLine(true, c, d, 170, 250, true));
    Add(new CPgMidpoint(true, s1));
    Add(new CPgIntersectionPoint(true, s1, s2));

    CMemFile clip;
    fig->SaveTo(clip);
    clip.Seek(0);
    // Read after saving and before the paste creates anything, so identifiers handed out by the
    // paste cannot lie below it.
    const int firstNewId = doc.m_nNextId;
    auto* pasted = new CPgFigure();
    doc.AddObject(pasted);
    pasted->LoadFrom(clip);
    ASSERT_FALSE(pasted->LoadFailed());
    ASSERT_EQ(pasted->GetChildCount(), 10);
    const auto& kids = pasted->GetChildren();
    for (const CPgObject* k : kids)
        EXPECT_GT(k->GetId(), firstNewId);

    auto* onLine = static_cast<CPgPointOnLine*>(kids[6]);
    auto* onPoints = static_cast<CPgPointOnLine*>(kids[7]);
    auto* mid = static_cast<CPgMidpoint*>(kids[8]);
    auto* cross = static_cast<CPgIntersectionPoint*>(kids[9]);
    // A pasted point must refer to the pasted segment, although the block was written with the
    // identifier of the original one.
    EXPECT_EQ(onLine->GetLine(), kids[4]);
    EXPECT_EQ(onPoints->GetPointA(), kids[2]);
    EXPECT_EQ(onPoints->GetPointB(), kids[3]);
    EXPECT_EQ(mid->GetLine(), kids[4]);
    EXPECT_EQ(cross->GetLine1(), kids[4]);
    EXPECT_EQ(cross->GetLine2(), kids[5]);
    // The stored parent identifiers are the new ones.
    EXPECT_TRUE(onLine->DependsOn(kids[4]->GetId()));
    // The original's identifier must be gone from the pasted point, or moving the original would
    // also count as moving the copy.
    EXPECT_FALSE(onLine->DependsOn(s1->GetId()));
    EXPECT_TRUE(onPoints->DependsOn(kids[3]->GetId()));
    EXPECT_TRUE(cross->DependsOn(kids[5]->GetId()));
    // The copy lies 50 units right and down.
    EXPECT_EQ(static_cast<CPgPoint*>(kids[0])->GetPos(), CPoint(150, 150));
    // The original lies at (150, 100), so the shift of 50 is applied once. A bound point that was
    // shifted and then also placed from its shifted parents would end up too far away.
    EXPECT_EQ(onLine->GetPos(), CPoint(200, 150));
    EXPECT_EQ(onPoints->GetPos(), CPoint(250, 300));
    EXPECT_EQ(cross->GetPos(), CPoint(250, 150));
}

TEST_F(PointsTest, PastedPointOnCircleTranslatesItsCircle)
{
    CPgFreePoint* centre = Pt(200, 200);
    auto* circle = Add(new FakeCircle(centre, 100));
    auto* p = Add(new CPgPointOnCircle(true, circle, 200, 0));
    CMemFile clip;
    p->SaveTo(clip);
    clip.Seek(0);

    // What the paste of the circle would have entered in the figure's map.
    auto* other = new CPgFigure(true);
    doc.AddObject(other);
    auto* centre2 = new CPgFreePoint(true, 20, 20);
    other->AddChild(centre2);
    auto* circle2 = new FakeCircle(centre2, 10);
    other->AddChild(circle2);
    // The map leads from the identifier in the block to the object that replaces it, so the point
    // can find its new circle.
    other->MapPasted(circle->GetId(), circle2);

    auto* q = new CPgPointOnCircle();
    // The owner comes first here too: the identifier is translated through the owner's map while
    // the block is read.
    q->SetOwner(other);
    q->LoadFrom(clip);
    other->AddChild(q);
    EXPECT_FALSE(clip.IsDamaged());
    EXPECT_EQ(q->GetCircle(), circle2);
    EXPECT_TRUE(q->DependsOn(circle2->GetId()));
    EXPECT_NE(q->GetId(), p->GetId());
    // The point enters itself in the map under its old identifier, so that objects pasted after it
    // can find it.
    EXPECT_EQ(other->LookupPasted(p->GetId()), q);
    // The point was at the top of its circle, and on the new one that is (20, 20 - 10). The
    // position follows from the circle, so no paste offset is added.
    EXPECT_EQ(q->GetPos(), CPoint(20, 10));
}

TEST_F(PointsTest, DamagedParentReferencesFailTheLoad)
{
    CPgFreePoint* a = Pt(0, 0);
    CPgFreePoint* b = Pt(100, 50);
    CPgSegment* s = Seg(a, b);
    const int unknown = 999;
    // Describes one way to damage a record: the object to append, the word to overwrite and the
    // value to put there. The value is a function because a point's own identifier is known only
    // once it has been created.
    struct Case {
        const char* name;
        std::function<CPgPoint*()> make;
        std::size_t fromEnd; // where the patched word starts, counted from the end
        std::function<int(CPgPoint*)> value;
    };
    // The offsets follow the record layout: a line identifier is the last word, the mode lies 16
    // bytes from the end, and in a record with two parents the first one lies 8 bytes from the
    // end.
    const Case cases[] = {
        {"unknown line", [&] { return new CPgPointOnLine(true, s, 5, 5, true); }, 4, [&](CPgPoint*) { return unknown; }},
        {"line id names a point", [&] { return new CPgPointOnLine(true, s, 5, 5, true); }, 4,
         [&](CPgPoint*) { return a->GetId(); }},
        {"line id names itself", [&] { return new CPgMidpoint(true, s); }, 4, [&](CPgPoint* p) { return p->GetId(); }},
        {"point id names a line", [&] { return new CPgPointOnLine(true, a, b, 5, 5, true); }, 8,
         [&](CPgPoint*) { return s->GetId(); }},
        {"unknown mode", [&] { return new CPgMidpoint(true, s); }, 16, [&](CPgPoint*) { return 7; }},
        {"second line unknown", [&] { return new CPgIntersectionPoint(true, s, s); }, 4,
         [&](CPgPoint*) { return unknown; }},
        {"first line names a point", [&] { return new CPgIntersectionPoint(true, s, s); }, 8,
         [&](CPgPoint*) { return b->GetId(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The point is added last, so its fields close the figure's record and can be reached by
        // counting from the end.
        CPgPoint* p = Add(c.make());
        auto bytes = Record(fig);
        bool failed = false;
        // The intact record is loaded first, which shows that the later failure comes from the
        // patched word and nothing else.
        Reload(bytes, &failed);
        EXPECT_FALSE(failed) << "the undamaged record loads";

        PutInt32(bytes, bytes.size() - c.fromEnd, c.value(p));
        Reload(bytes, &failed);
        EXPECT_TRUE(failed);

        // The clipboard block carries the same fields and is checked the same way.
        CMemFile clip;
        fig->SaveTo(clip);
        // This is a copy, so patching it leaves the clipboard file itself unchanged.
        auto block = clip.Data();
        PutInt32(block, block.size() - c.fromEnd, c.value(p));
        CMemFile damaged(block);
        auto* pasted = new CPgFigure();
        doc.AddObject(pasted);
        pasted->LoadFrom(damaged);
        EXPECT_TRUE(pasted->LoadFailed());

        // Taken out again so that the next case's point is the last child in its turn.
        fig->RemoveChild(p);
    }
    // A record cut short fails as well.
    Add(new CPgIntersectionPoint(true, s, s));
    auto bytes = Record(fig);
    // Cuts into the last identifier, leaving one of its four bytes.
    bytes.resize(bytes.size() - 3);
    bool failed = false;
    Reload(bytes, &failed);
    EXPECT_TRUE(failed);
}

TEST_F(PointsTest, PointWithMissingParentsStaysPutAndNeverCrashes)
{
    CPgFreePoint* centre = Pt(0, 0);
    auto* circle = Add(new FakeCircle(centre, 10));
    const auto bytes = Record(Add(new CPgPointOnCircle(true, circle, 10, 0)));

    // The circle's identifier names a point in the figure it is read into.
    CMemFile file(bytes);
    CArchive ar(file, CArchive::load);
    auto* p = new CPgPointOnCircle();
    p->SetOwner(fig);
    auto* impostor = Pt(70, 70);
    impostor->SetId(circle->GetId());
    // Pt indexed the point under its first identifier; after the change it has to be indexed
    // again, or the lookup would not lead to it.
    fig->IndexChild(impostor);
    p->Serialize(ar);
    EXPECT_TRUE(ar.Failed());
    // A parent of the wrong kind must not be kept, since the point would later treat it as a
    // circle.
    EXPECT_EQ(p->GetCircle(), nullptr);
    delete p;

    // The casts on null choose between the constructors that take a line, two points or a circle.
    // A midpoint and an intersection need no such help.
    std::vector<CPgPoint*> orphans = {
        new CPgPointOnLine(true, static_cast<CPgLine*>(nullptr), 30, 40, true),
        new CPgPointOnLine(true, static_cast<CPgPoint*>(nullptr), nullptr, 30, 40, true),
        new CPgMidpoint(true, nullptr),
        new CPgPointOnCircle(true, static_cast<CPgCircle*>(nullptr), 30, 40),
        new CPgIntersectionPoint(true, nullptr, nullptr),
    };
    QImage image(64, 64, QImage::Format_RGB32);
    CDC dc(&image);
    for (CPgPoint* q : orphans) {
        SCOPED_TRACE(q->GetTypeCode());
        // The points are created at different places, so the test compares with where each one
        // started instead of with a fixed position.
        const CPoint before = q->GetPos();
        q->Recompute();
        q->BeginHandleDrag(0, 0);
        q->HandleDrag(90, 90);
        q->Stretch(0, 0, 10, 10, 0, 0, 20, 20);
        q->UpdateParameter();
        q->UpdateAngle();
        q->Draw(&dc);
        EXPECT_EQ(q->GetPos(), before);
        EXPECT_FALSE(q->DependsOn(centre->GetId()));
        delete q;
    }
}

// ---- Journal --------------------------------------------------------------------------

TEST_F(PointsTest, JournalRecordsFollowTheLayoutOfEachOperation)
{
    CPgFreePoint* a = Pt(0, 0);
    CPgFreePoint* b = Pt(50, 10);
    CPgSegment* s = Seg(a, b);
    auto* circle = Add(new FakeCircle(a, 40));
    CPgPointOnLine onLine(true, s, 10, 10, true);
    CPgPointOnCircle onCircle(true, circle, 0, 0);
    CPgIntersectionPoint cross(true, s, s);
    // Bytes of undo 10 / redo 1, of 60 and of 80.
    const struct {
        CPgPoint* point;
        std::size_t full, geometry, attributes;
    } cases[] = {
        {a, 92, 16, 56}, {&onLine, 116, 24, 64}, {&onCircle, 120, 36, 76}, {&cross, 100, 16, 56},
    };
    CMemFile& undo = doc.m_journal.UndoStream();
    CMemFile& redo = doc.m_journal.RedoStream();
    // Measures a record by how far the stream position advances, so the two streams can keep
    // growing from one case to the next.
    const auto written = [](CMemFile& f, const std::function<void()>& write) {
        const std::size_t start = f.GetPosition();
        write();
        return f.GetPosition() - start;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point->GetTypeCode());
        // Undoing a deletion has to rebuild the object, so the full state is written; undoing a
        // reshape or a property change needs just that part.
        EXPECT_EQ(written(undo, [&] { c.point->WriteUndo(ToCode(JournalOp::Delete)); }), c.full);
        EXPECT_EQ(written(undo, [&] { c.point->WriteUndo(ToCode(JournalOp::Reshape)); }), c.geometry);
        EXPECT_EQ(written(undo, [&] { c.point->WriteUndo(ToCode(JournalOp::Properties)); }), c.attributes);
        // Undoing a creation merely removes the object, so there is nothing to store. Redoing a
        // deletion is the mirror image, with 0 bytes on the redo side.
        EXPECT_EQ(written(undo, [&] { c.point->WriteUndo(ToCode(JournalOp::Create)); }), 0u);
        EXPECT_EQ(written(redo, [&] { c.point->WriteRedo(ToCode(JournalOp::Create)); }), c.full);
        EXPECT_EQ(written(redo, [&] { c.point->WriteRedo(ToCode(JournalOp::Reshape)); }), c.geometry);
        EXPECT_EQ(written(redo, [&] { c.point->WriteRedo(ToCode(JournalOp::Properties)); }), c.attributes);
        EXPECT_EQ(written(redo, [&] { c.point->WriteRedo(ToCode(JournalOp::Delete)); }), 0u);
    }
}

TEST_F(PointsTest, JournalFullStateRestoresObjectsWithTheirParents)
{
    CPgFreePoint* a = Pt(100, 100);
    CPgFreePoint* b = Pt(300, 100);
    CPgFreePoint* c = Pt(200, 0);
    CPgSegment* s1 = Seg(a, b);
    CPgSegment* s2 = Seg(c, b);
    auto* circle = Add(new FakeCircle(c, 50));
    std::vector<CPgPoint*> originals = {
        Add(new CPgPointOnLine(true, s1, 150, 130, true)),
        Add(new CPgPointOnLine(true, a, c, 0, 0, false)),
        Add(new CPgMidpoint(true, s2)),
        Add(new CPgPointOnCircle(true, circle, 200, 100)),
        Add(new CPgIntersectionPoint(true, s1, s2)),
    };
    for (bool useRedo : {false, true}) {
        for (CPgPoint* original : originals) {
            SCOPED_TRACE(original->GetTypeCode());
            CMemFile& stream = useRedo ? doc.m_journal.RedoStream() : doc.m_journal.UndoStream();
            const std::size_t start = stream.GetPosition();
            useRedo ? original->WriteRedo(ToCode(JournalOp::Create)) : original->WriteUndo(ToCode(JournalOp::Delete));
            // Goes back to the start of this record alone; earlier records stay in the stream
            // before it.
            stream.Seek(start);
            // The figure's factory makes the blank object, which has to find its parents in that
            // figure when it reads its state.
            CPgObject* restored = fig->CreateChild(original->GetTypeCode());
            useRedo ? restored->ReadRedo(ToCode(JournalOp::Create)) : restored->ReadUndo(ToCode(JournalOp::Delete));
            // Reading must use up exactly what was written; a byte too many or too few would shift
            // the records that follow. It also leaves the position at the end, ready for the next
            // write.
            EXPECT_EQ(stream.GetPosition(), stream.GetLength());
            auto* p = static_cast<CPgPoint*>(restored);
            EXPECT_EQ(p->GetId(), original->GetId());
            EXPECT_EQ(p->GetPos(), original->GetPos());
            EXPECT_EQ(p->GetBoundRect(), original->GetBoundRect());
            EXPECT_EQ(p->GetDisplayRadius(), original->GetDisplayRadius());
            EXPECT_EQ(p->GetLevel(), original->GetLevel());
            std::vector<CPgObject*> want, got;
            original->ForEachParent([&](CPgObject* o) { want.push_back(o); });
            p->ForEachParent([&](CPgObject* o) { got.push_back(o); });
            // Without this check two empty lists would compare equal and hide a lost parent.
            EXPECT_FALSE(want.empty());
            EXPECT_EQ(got, want);
            // The restored object was not added to the figure, where the original with the same
            // identifier still lives, so it is deleted here.
            delete restored;
        }
    }
}

TEST_F(PointsTest, JournalGeometryAndAttributesRestoreState)
{
    CPgFreePoint* a = Pt(100, 100);
    CPgFreePoint* b = Pt(300, 100);
    CPgSegment* s = Seg(a, b);
    auto* p = Add(new CPgPointOnLine(true, s, 150, 130, true));
    CMemFile& undo = doc.m_journal.UndoStream();

    std::size_t start = undo.GetPosition();
    // The state is written before the change, since an undo record holds what has to be brought
    // back.
    p->WriteUndo(ToCode(JournalOp::Reshape));
    p->BeginHandleDrag(150, 100);
    // The pointer's x is kept and its y is replaced by the line's, so the point lands at (500,
    // 100), beyond the second end.
    p->HandleDrag(500, 0);
    ASSERT_EQ(p->GetPos(), CPoint(500, 100));
    undo.Seek(start);
    p->ReadUndo(ToCode(JournalOp::Reshape));
    EXPECT_EQ(p->GetPos(), CPoint(150, 100));
    EXPECT_EQ(p->GetParam(), 0.25);
    EXPECT_EQ(p->GetBoundRect(), CRect(148, 98, 152, 102));

    start = undo.GetPosition();
    p->WriteUndo(ToCode(JournalOp::Properties));
    // Both radii and the colour are changed, so the values checked below can only come from the
    // record: the default radii 40 and 50 and colour 0.
    p->SetRadii(200, 0);
    p->SetPointColor(0xFF);
    undo.Seek(start);
    p->ReadUndo(ToCode(JournalOp::Properties));
    EXPECT_EQ(p->GetDisplayRadius(), 40);
    EXPECT_EQ(p->GetPrintRadius(), 50);
    EXPECT_EQ(p->GetPointColor(), 0);
    // The square is worked out again from the restored radius: 40 is 2 units, hence 98 to 102
    // vertically.
    EXPECT_EQ(p->GetBoundRect(), CRect(148, 98, 152, 102));
}

// ---- Hit tests, drawing, attributes ------------------------------------------------------

TEST_F(PointsTest, HitSquareIncludesLeftAndTopEdgesOnly)
{
    // Every class placed at (100, 100) with the default display radius (2 units).
    CPgFreePoint* a = Pt(0, 100);
    CPgFreePoint* b = Pt(200, 100);
    CPgSegment* flat = Seg(a, b);
    CPgSegment* steep = Seg(Pt(100, 0), Pt(100, 200));
    auto* circle = Add(new FakeCircle(Pt(50, 100), 50));
    // Most classes answer within 8 units of their position, a point on a circle within 4. The code
    // also differs: an edge for a free point, a handle for one that slides, the inside for one
    // that cannot be dragged.
    const struct {
        CPgPoint* point;
        int half;
        int code;
    } cases[] = {
        {Pt(100, 100), 8, HIT_EDGE},
        {Add(new CPgPointOnLine(true, flat, 100, 130, true)), 8, HIT_HANDLE},
        {Add(new CPgMidpoint(true, flat)), 8, HIT_INSIDE},
        {Add(new CPgPointOnCircle(true, circle, 150, 100)), 4, HIT_HANDLE},
        {Add(new CPgIntersectionPoint(true, flat, steep)), 8, HIT_INSIDE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point->GetTypeCode());
        ASSERT_EQ(c.point->GetPos(), CPoint(100, 100));
        const int h = c.half;
        // With a half-side of 8 the square runs from 92 up to and including 107. The corner (92,
        // 92) hits, while 108 and 91 miss.
        EXPECT_EQ(c.point->HitTest(100 - h, 100 - h), c.code);
        EXPECT_EQ(c.point->GetHitCode(), c.code);
        EXPECT_EQ(c.point->HitTest(100 + h - 1, 100 + h - 1), c.code);
        EXPECT_EQ(c.point->HitTest(100 + h, 100), HIT_NONE);
        // GetHitCode returns the result of the latest test, so a miss must overwrite the earlier
        // hit.
        EXPECT_EQ(c.point->GetHitCode(), HIT_NONE);
        EXPECT_EQ(c.point->HitTest(100, 100 + h), HIT_NONE);
        EXPECT_EQ(c.point->HitTest(100 - h - 1, 100), HIT_NONE);
        EXPECT_EQ(c.point->HitTest(100, 100 - h - 1), HIT_NONE);
    }
    // A display radius of 0 keeps a square of half-side 6 and a two-unit dot.
    CPgFreePoint* dot = Pt(10, 10);
    dot->SetRadii(0, 0);
    // The hit square spans 4 to 15 here: (4, 4) is its inclusive corner and x = 16 lies just
    // outside.
    EXPECT_EQ(dot->HitTest(4, 4), HIT_EDGE);
    EXPECT_EQ(dot->HitTest(16, 10), HIT_NONE);
    EXPECT_EQ(dot->GetBoundRect(), CRect(9, 9, 11, 11));
}

TEST_F(PointsTest, BoundRectIsTheSquareOfTheSmallerSide)
{
    CPgFreePoint p(false, 0, 0);
    // The second rectangle is the first with its corners swapped; both must give the same square.
    // It is 20 wide and 6 high, so the side is 6, measured from the left top corner.
    for (const CRect& r : {CRect(10, 20, 30, 26), CRect(30, 26, 10, 20)}) {
        p.SetBoundRect(r.left, r.top, r.right, r.bottom);
        EXPECT_EQ(p.GetBoundRect(), CRect(10, 20, 16, 26));
        EXPECT_EQ(p.GetPos(), CPoint(13, 23));
    }
    // The rectangle is 5 wide and 11 high, so the side is 5 and the centre lies at 10 + 2 and 20 +
    // 2.
    p.SetBoundRect(10, 20, 15, 31); // odd side: the centre is truncated
    EXPECT_EQ(p.GetBoundRect(), CRect(10, 20, 15, 25));
    EXPECT_EQ(p.GetPos(), CPoint(12, 22));
    // Far-away positions from damaged data stay in range instead of overflowing.
    p.SetPos(INT32_MAX, INT32_MIN);
    // The move adds to a position that is already extreme, which would overflow if the sum were
    // not limited.
    p.MoveBy(INT32_MAX, INT32_MIN);
    const CRect r = p.GetBoundRect();
    EXPECT_LE(r.right, 1 << 30);
    EXPECT_GE(r.top, -(1 << 30));
}

TEST_F(PointsTest, DrawingScalesTheBoundRectAndPenWithTheResolution)
{
    CPgFreePoint p(false, 100, 200);
    p.SetRadii(400, 0); // 22 units: bound rect (78, 178, 122, 222)
    p.SetLineAttr(LineAttr{1, 20, RGB(255, 0, 0), 1});
    // At 144 dots per inch one unit is one pixel. At 600 the left edge 78 becomes (78 * 600 * 5 +
    // 360) / 720 = 325, with the fraction dropped. The pen of 0.20 mm is about 4.7 pixels there
    // and is drawn 4 wide.
    const struct {
        int res;
        CRect box; // the scaled bound rect: (c * res * 5 + 360) / 720
        int pen;
    } cases[] = {
        {144, {78, 178, 122, 222}, 1},
        {600, {325, 742, 508, 925}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.res);
        QImage image(560, 960, QImage::Format_RGB32);
        // A black ground makes both the white filling and the red outline stand out when the drawn
        // pixels are searched.
        image.fill(Qt::black);
        {
            // The device context lives in its own block, so it is finished with the image before
            // the pixels are read.
            CDC dc(&image, c.res);
            p.Draw(&dc);
        }
        // Starting from impossible limits lets the first drawn pixel set all four; if nothing is
        // drawn, they stay far off and the checks fail.
        int minX = INT32_MAX, maxX = -1, minY = INT32_MAX, maxY = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(0, 0, 0)) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
        // The outline straddles the rectangle by half the pen at most.
        const int slack = c.pen / 2 + 1;
        EXPECT_NEAR(minX, c.box.left, slack);
        // The right and bottom edges of a rectangle are exclusive, so the last pixel expected lies
        // one before them.
        EXPECT_NEAR(maxX, c.box.right - 1, slack);
        EXPECT_NEAR(minY, c.box.top, slack);
        EXPECT_NEAR(maxY, c.box.bottom - 1, slack);
        const CPoint mid((c.box.left + c.box.right) / 2, (c.box.top + c.box.bottom) / 2);
        EXPECT_EQ(image.pixel(mid.x, mid.y), qRgb(255, 255, 255)) << "filled white";
        // Counts along the middle row from the left edge to the centre. That path crosses the
        // outline once, so the count is the width of the pen.
        int red = 0;
        for (int x = minX; x <= mid.x; ++x)
            red += image.pixel(x, mid.y) == qRgb(255, 0, 0);
        EXPECT_GE(red, c.pen) << "outline in the line colour, as wide as the pen";
        EXPECT_LE(red, c.pen + 1);
    }
}

TEST_F(PointsTest, PropertiesPageEditsRadiiAndColour)
{
    CPgFreePoint* p = Pt(100, 100);
    // A point on its own expects its caller to have opened the entry: EditProperties closes it on
    // OK and leaves it to the caller on Cancel.
    doc.m_journal.BeginUndoRecord(JournalOp::Properties);
    host.QueueSheetAnswer({{{1093, QStringLiteral("0.60mm")}, {1094, QStringLiteral("0.70mm")}, {1085, QStringLiteral("255")}}, IDOK});
    p->EditProperties(0, 100, 100);
    ASSERT_EQ(host.Sheets().size(), 1u);
    EXPECT_EQ(host.Sheets().front(), QStringLiteral("Point"));
    EXPECT_TRUE(host.Errors().empty());
    EXPECT_EQ(p->GetDisplayRadius(), 60);
    EXPECT_EQ(p->GetPrintRadius(), 70);
    EXPECT_EQ(p->GetPointColor(), 255);
    // A radius of 0.60 mm is 3 units, so the square is rebuilt as 97 to 103 when the sheet is
    // accepted.
    EXPECT_EQ(p->GetBoundRect(), CRect(97, 97, 103, 103));
    EXPECT_FALSE(doc.m_journal.IsOpen());

    doc.m_journal.BeginUndoRecord(JournalOp::Properties);
    host.QueueSheetAnswer({{{1093, QStringLiteral("2.00mm")}}, IDCANCEL});
    p->EditProperties(0, 100, 100);
    EXPECT_EQ(p->GetDisplayRadius(), 60);
    EXPECT_TRUE(doc.m_journal.IsOpen()) << "the caller's entry stays open on Cancel";
}

// ---- Creation, moving and stretching ------------------------------------------------------

TEST_F(PointsTest, FreePointCreatedByPressMoveRelease)
{
    // Provides an image for the outlines that the mouse handlers draw, as they are given no device
    // context to draw on.
    ImageView view(120, 120);
    CPgFreePoint p(true, 0, 0);
    p.CreateButtonDown(0, 40, 50);
    p.CreateMouseMove(0, 44, 56);
    p.CreateMouseMove(0, 60, 70);
    p.CreateButtonUp(0, 60, 70);
    EXPECT_EQ(p.GetPos(), CPoint(60, 70));
    EXPECT_EQ(p.GetBoundRect(), CRect(58, 68, 62, 72));
    EXPECT_TRUE(p.IsSelected());

    // Every outline drawn on the way was erased: only the selection mark is left.
    ImageView marks(120, 120);
    p.DrawTracker();
    EXPECT_GT(marks.CountNonWhite(), 0);
    EXPECT_EQ(view.image, marks.image);

    CPgFreePoint q(true, 0, 0);
    // A press and release on the same spot, without a move between them, must still give a point
    // of normal size.
    q.CreateButtonDown(0, 30, 30);
    q.CreateButtonUp(0, 30, 30);
    EXPECT_EQ(q.GetPos(), CPoint(30, 30));
    EXPECT_EQ(q.GetBoundRect(), CRect(28, 28, 32, 32));
}

TEST_F(PointsTest, FreePointTranslatesByMoveAndOnlyAtLevelZeroByHandle)
{
    CPgFreePoint* p = Pt(100, 100);
    p->BeginMove(0, 10, 10);
    // The drag is still where it began, so the point must not jump to the pointer.
    p->MoveDrag(0, 10, 10);
    EXPECT_EQ(p->GetPos(), CPoint(100, 100));
    p->MoveDrag(0, 15, 8);
    // The total shift is the last position minus the first, (20, 30) - (10, 10) = (10, 20). The
    // detour through (15, 8) leaves no trace.
    p->EndMove(0, 20, 30);
    EXPECT_EQ(p->GetPos(), CPoint(110, 120));
    EXPECT_EQ(p->GetBoundRect(), CRect(108, 118, 112, 122));

    p->BeginHandleDrag(0, 0);
    p->HandleDrag(5, -5);
    // Ending the drag where it already stands must not add the shift a second time.
    p->EndHandleDrag(5, -5);
    EXPECT_EQ(p->GetPos(), CPoint(115, 115));

    // A level other than 0 blocks the handle drag, so the same calls now leave the point where it
    // is.
    p->SetLevel(2);
    p->BeginHandleDrag(0, 0);
    p->HandleDrag(50, 50);
    p->EndHandleDrag(50, 50);
    EXPECT_EQ(p->GetPos(), CPoint(115, 115));
}

TEST_F(PointsTest, FreePointStretchesFromItsSavedPosition)
{
    CPgFreePoint p(false, 110, 120);
    // Saves the position (110, 120) that the following stretches start from. Without it the
    // results would build on each other.
    p.BeginStretch();
    // The factor g is the new width over the old width and serves both directions; the last
    // rectangle has no height, yet y still moves. In the first case g = 200 / 100, and the offset
    // (10, 20) from the old corner becomes (20, 40).
    const struct {
        CRect to;
        CPoint expected;
    } cases[] = {
        {{100, 100, 300, 200}, {120, 140}},  // g = 2
        {{100, 100, 150, 125}, {105, 110}},  // g = 0.5, always from the saved position
        {{-40, -20, 0, 0}, {-36, -12}},      // g = 0.4: 4.0 and 8.0
        {{100, 100, 125, 100}, {103, 105}},  // g = 0.25: 2.5 rounds half away from zero
    };
    for (const auto& c : cases) {
        p.Stretch(100, 100, 200, 150, c.to.left, c.to.top, c.to.right, c.to.bottom);
        EXPECT_EQ(p.GetPos(), c.expected);
    }
    CPgFreePoint left(false, 99, 100);
    left.BeginStretch();
    // The point lies one unit left of the old corner, and with g = 0.5 that offset becomes -0.5.
    left.Stretch(100, 100, 200, 150, 0, 0, 50, 25);
    EXPECT_EQ(left.GetPos(), CPoint(-1, 0)) << "-0.5 rounds away from zero";
    // An old rectangle without width gives no factor: the point stays.
    left.Stretch(100, 100, 100, 150, 0, 0, 50, 25);
    EXPECT_EQ(left.GetPos(), CPoint(-1, 0));
}

// ---- Bound points -----------------------------------------------------------------------------

TEST_F(PointsTest, PointOnLineDragStaysOnTheLineBeyondItsEnds)
{
    // t is the position along the segment, with 0 at a and 1 at b; values outside that range lie
    // on the extension of the line.
    struct Case {
        CPoint a, b, drag, expected;
        double t;
    };
    // The longer extent decides which pointer coordinate is kept. The steep case spans 20 by 200,
    // so y = 200 stays, t = 100 / 200 and x = 100 + 0.5 * 20. With no length y is kept as well and
    // t is set to 1.
    const Case cases[] = {
        {{100, 100}, {300, 100}, {200, 160}, {200, 100}, 0.5},   // below a flat segment
        {{100, 100}, {300, 100}, {400, 300}, {400, 100}, 1.5},   // beyond the second end
        {{100, 100}, {300, 100}, {0, 50}, {0, 100}, -0.5},       // beyond the first end
        {{100, 100}, {120, 300}, {0, 200}, {110, 200}, 0.5},     // steep: keeps the pointer's y
        {{0, 0}, {200, 101}, {50, 0}, {50, 25}, 0.25},            // 25.25 rounds to 25
        {{0, 0}, {-200, -101}, {-150, 0}, {-150, -76}, 0.75},     // -75.75 rounds to -76
        {{50, 50}, {50, 50}, {80, 90}, {50, 90}, 1.0},            // no length: t = 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.drag.x << "," << c.drag.y);
        // The two points may be created in either order, as C++ leaves the order of arguments
        // open; nothing here depends on their identifiers.
        CPgSegment* s = Seg(Pt(c.a.x, c.a.y), Pt(c.b.x, c.b.y));
        auto* p = Add(new CPgPointOnLine(true, s, c.a.x, c.a.y, true));
        p->BeginHandleDrag(c.a.x, c.a.y);
        p->HandleDrag(c.drag.x, c.drag.y);
        p->EndHandleDrag(c.drag.x, c.drag.y);
        EXPECT_EQ(p->GetPos(), c.expected);
        EXPECT_DOUBLE_EQ(p->GetParam(), c.t);
        EXPECT_EQ(p->GetBoundRect(), CRect(c.expected.x - 2, c.expected.y - 2, c.expected.x + 2, c.expected.y + 2));
    }
}

TEST_F(PointsTest, PointOnLineKeepsItsParameterWhenTheLineMoves)
{
    CPgFreePoint* a = Pt(100, 100);
    CPgFreePoint* b = Pt(300, 100);
    CPgSegment* s = Seg(a, b);
    auto* onLine = Add(new CPgPointOnLine(true, s, 0, 40, true)); // t = -0.5
    auto* onPoints = Add(new CPgPointOnLine(true, a, b, 350, 0, false)); // t = 1.25
    ASSERT_EQ(onLine->GetPos(), CPoint(0, 100));
    ASSERT_EQ(onPoints->GetPos(), CPoint(350, 100));

    // Dragging b through the figure recomputes both, in identifier order.
    fig->ClearDependents();
    // The dependents are gathered before the parent moves and recomputed afterwards; the list is
    // cleared first so that nothing from an earlier pass remains.
    fig->CollectDependents(b);
    b->SetPos(CPoint(300, 300));
    fig->RecomputeDependents(false);
    // From (100, 100) the line now runs by (200, 200), so t = -0.5 gives (0, 0) and t = 1.25 gives
    // (350, 350).
    EXPECT_EQ(onLine->GetPos(), CPoint(0, 0));
    EXPECT_EQ(onPoints->GetPos(), CPoint(350, 350));
    EXPECT_DOUBLE_EQ(onLine->GetParam(), -0.5);

    // A stretch of the figure recomputes bound points from their parents as well.
    a->SetPos(CPoint(100, 300));
    // The rectangles ask for a factor of 2, which a bound point ignores. It takes its place from a
    // and b, now both at y = 300.
    onPoints->Stretch(0, 0, 1, 1, 0, 0, 2, 2);
    EXPECT_EQ(onPoints->GetPos(), CPoint(350, 300));
}

TEST_F(PointsTest, MidpointFollowsEitherEndAtTheRoundedMidpoint)
{
    CPgFreePoint* a = Pt(0, 0);
    CPgFreePoint* b = Pt(10, 10);
    CPgSegment* s = Seg(a, b);
    auto* mid = Add(new CPgMidpoint(true, s));
    EXPECT_EQ(mid->GetLevel(), 2);
    // The cases build on one another: in the last one b is still at (-101, -51), so the midpoint
    // is (-102 / 2, -44 / 2).
    const struct {
        CPgFreePoint* moved;
        CPoint to, expected;
    } cases[] = {
        {b, {101, 51}, {51, 26}},    // 50.5, 25.5 round up
        {b, {-101, -51}, {-51, -26}}, // and down, away from zero
        {a, {-1, 7}, {-51, -22}},
    };
    for (const auto& c : cases) {
        fig->ClearDependents();
        fig->CollectDependents(c.moved);
        c.moved->SetPos(c.to);
        fig->RecomputeDependents(false);
        EXPECT_EQ(mid->GetPos(), c.expected);
        EXPECT_EQ(mid->GetParam(), 0.5);
    }
    // A midpoint is never dragged.
    mid->BeginHandleDrag(0, 0);
    mid->HandleDrag(500, 500);
    EXPECT_EQ(mid->GetPos(), CPoint(-51, -22));
    // For a point on a line this would work out the parameter anew; a midpoint must keep 0.5.
    mid->UpdateParameter();
    EXPECT_EQ(mid->GetParam(), 0.5);
}

TEST_F(PointsTest, PointOnCircleKeepsItsAngleAndTurnsWithTheCircle)
{
    CPgFreePoint* centre = Pt(200, 200);
    auto* circle = Add(new FakeCircle(centre, 100));
    // The circle is turned before the point exists, so the point starts out with 35000 as its
    // reference angle.
    circle->Turn(35000);
    auto* p = Add(new CPgPointOnCircle(true, circle, 400, 200));
    EXPECT_EQ(p->GetPos(), CPoint(300, 200)) << "the point of the circle toward the click";
    EXPECT_EQ(p->GetAngle(), 35000) << "the circle's rotation angle is copied";
    EXPECT_EQ(p->GetCircleAngle(), 0.0);

    centre->SetPos(CPoint(50, 60));
    p->Recompute();
    EXPECT_EQ(p->GetPos(), CPoint(150, 60));
    EXPECT_EQ(p->GetCircleAngle(), 0.0);

    // 35000 -> 8000 is a quarter turn counter-clockwise across 0.
    circle->Turn(8000);
    p->Recompute();
    EXPECT_DOUBLE_EQ(p->GetCircleAngle(), std::numbers::pi / 2);
    EXPECT_EQ(p->GetPos(), CPoint(50, -40));
    // Recomputing without a new turn must change nothing, or the angle would grow with each pass.
    p->Recompute();
    EXPECT_DOUBLE_EQ(p->GetCircleAngle(), std::numbers::pi / 2) << "no second turn";
    // The kept direction is measured from the circle's angle when it was kept, so the
    // circle turned back (an undo) gives back exactly the direction it had, not one a
    // full turn away.
    EXPECT_EQ(p->GetAngle(), 35000);
    circle->Turn(35000);
    p->Recompute();
    EXPECT_EQ(p->GetCircleAngle(), 0.0);
    EXPECT_EQ(p->GetPos(), CPoint(150, 60));
    // Turns the point away from direction 0 again, so that the drag below has something to change.
    circle->Turn(8000);
    p->Recompute();

    // Dragging slides it along the circle toward the pointer.
    p->BeginHandleDrag(0, 0);
    p->HandleDrag(500, 60);
    EXPECT_EQ(p->GetPos(), CPoint(150, 60));
    EXPECT_EQ(p->GetCircleAngle(), 0.0);
}

TEST_F(PointsTest, ExplicitPointOnCircleUsesItsOwnCircle)
{
    CPgPointOnCircle p(true, 100, 100, 50, 100, 0);
    EXPECT_EQ(p.GetPos(), CPoint(100, 50));
    EXPECT_TRUE(p.IsExplicitCircle());
    // No circle object stands behind this point, so it has no parent identifier that could match.
    EXPECT_FALSE(p.DependsOn(-1));
    // Only the direction, straight up, carries over to the new centre and radius; the point moves
    // when it is recomputed.
    p.SetExplicitCircle(0, 0, 10);
    p.Recompute();
    EXPECT_EQ(p.GetPos(), CPoint(0, -10));
    p.BeginHandleDrag(0, 0);
    // The pointer lies to the left at distance 30, but the point stays at radius 10 and takes the
    // direction pi.
    p.HandleDrag(-30, 0);
    EXPECT_EQ(p.GetPos(), CPoint(-10, 0));
    EXPECT_EQ(p.GetCircleAngle(), std::numbers::pi);
}

// A point put on a circle by a click or a drag sits where its angle puts it, so a
// recompute (after reopening the drawing, say) does not move it by a unit.
TEST_F(PointsTest, PointOnCircleStaysPutWhenRecomputed)
{
    const CPoint clicks[] = {{700, 150}, {613, 97}, {523, 251}, {688, 290}, {600, 120}, {681, 201}};
    for (const CPoint click : clicks) {
        SCOPED_TRACE(testing::Message() << click.x << "," << click.y);
        CPgPointOnCircle p(true, 600, 200, 80, click.x, click.y);
        const CPoint placed = p.GetPos();
        p.Recompute();
        EXPECT_EQ(p.GetPos(), placed);
        p.BeginHandleDrag(0, 0);
        // Swapping the coordinates is a cheap way to get a second pointer position in a quite
        // different direction.
        p.HandleDrag(click.y, click.x);
        const CPoint dragged = p.GetPos();
        p.Recompute();
        EXPECT_EQ(p.GetPos(), dragged);
    }
}

TEST_F(PointsTest, IntersectionOfLines)
{
    struct Case {
        const char* name;
        CPoint p1, p2, p3, p4, expected;
    };
    // The halves meet at (1.5, 0.5); adding 0.5 and cutting the fraction gives (2, 1). For (-1.5,
    // -0.5) the same steps give (-1, 0), unlike the rounding away from zero used for midpoints.
    // Lines without a single crossing yield the first end of the first line.
    const Case cases[] = {
        {"crossing", {0, 0}, {200, 100}, {0, 100}, {200, 0}, {100, 50}},
        {"vertical and slanted", {100, 0}, {100, 200}, {0, 0}, {200, 100}, {100, 50}},
        {"halves add 0.5 and truncate", {0, 0}, {3, 1}, {0, 1}, {3, 0}, {2, 1}},
        {"negative halves too", {0, 0}, {-3, -1}, {0, -1}, {-3, 0}, {-1, 0}},
        {"parallel", {10, 20}, {110, 70}, {0, 50}, {200, 150}, {10, 20}},
        {"both vertical", {30, 0}, {30, 100}, {60, 10}, {60, 90}, {30, 0}},
        {"coincident", {5, 5}, {50, 5}, {0, 5}, {80, 5}, {5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPgFreePoint* first = Pt(c.p1.x, c.p1.y);
        CPgSegment* s1 = Seg(first, Pt(c.p2.x, c.p2.y));
        CPgSegment* s2 = Seg(Pt(c.p3.x, c.p3.y), Pt(c.p4.x, c.p4.y));
        auto* x = Add(new CPgIntersectionPoint(true, s1, s2));
        EXPECT_EQ(x->GetPos(), c.expected);
        EXPECT_EQ(x->GetLevel(), 2);
    }
    // On parallel lines it follows the first line's first end.
    CPgFreePoint* first = Pt(0, 0);
    CPgSegment* s1 = Seg(first, Pt(100, 0));
    CPgSegment* s2 = Seg(Pt(0, 10), Pt(100, 10));
    auto* x = Add(new CPgIntersectionPoint(true, s1, s2));
    // The line stays level, so the two remain parallel and the intersection is again taken from
    // this end.
    first->SetPos(CPoint(-20, 0));
    x->Recompute();
    EXPECT_EQ(x->GetPos(), CPoint(-20, 0));
    x->BeginHandleDrag(-20, 0);
    x->HandleDrag(300, 300);
    EXPECT_EQ(x->GetPos(), CPoint(-20, 0)) << "never dragged";
}

// ---- Dependencies -----------------------------------------------------------------------------

TEST_F(PointsTest, DependsOnFollowsParentsAndOwners)
{
    CPgFreePoint* a = Pt(0, 0);
    CPgFreePoint* b = Pt(200, 0);
    CPgFreePoint* c = Pt(100, -100);
    CPgFreePoint* d = Pt(100, 100);
    CPgSegment* s1 = Seg(a, b);
    auto* onLine = Add(new CPgPointOnLine(true, s1, 50, 10, true));
    auto* mid = Add(new CPgMidpoint(true, s1));
    // Ends on bound points, so the intersection built below depends on a and b through several
    // steps.
    CPgSegment* s2 = Seg(c, onLine);
    CPgSegment* s3 = Seg(d, mid);
    auto* cross = Add(new CPgIntersectionPoint(true, s2, s3));
    auto* circle = Add(new FakeCircle(c, 30));
    auto* onCircle = Add(new CPgPointOnCircle(true, circle, 0, 0));
    auto* onPoints = Add(new CPgPointOnLine(true, a, d, 0, 0, true));
    auto* onExplicit = Add(new CPgPointOnCircle(true, 0, 0, 10, 5, 5));
    // The holder is a child of the figure, but the point inside it is not; that point is tested
    // through its owner.
    auto* holder = Add(new Holder(b));

    // Dependence runs from parent to child only. Two points on the same segment are independent of
    // each other, and a free point depends on nothing.
    const struct {
        const CPgPoint* point;
        std::vector<const CPgObject*> yes, no;
    } cases[] = {
        {a, {}, {b, s1, onLine}},
        {onLine, {s1, a, b}, {c, d, mid}},
        {mid, {s1, a, b}, {onLine, c}},
        {cross, {s2, s3, c, d, onLine, mid, s1, a, b}, {circle}},
        {onCircle, {circle, c}, {a, d}},
        {onPoints, {a, d}, {b, s1}},
        {onExplicit, {}, {a, circle, c}},
        {&holder->m_point, {holder, b}, {a}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.point->GetTypeCode());
        for (const CPgObject* o : k.yes)
            EXPECT_TRUE(k.point->DependsOn(o->GetId())) << o->GetId();
        for (const CPgObject* o : k.no)
            EXPECT_FALSE(k.point->DependsOn(o->GetId())) << o->GetId();
    }

    // The figure's one-pass collection agrees with the recursive definition.
    for (CPgObject* root : fig->GetChildren()) {
        SCOPED_TRACE(root->GetId());
        fig->ClearDependents();
        fig->CollectDependents(root);
        std::vector<CPgObject*> recursive;
        for (CPgObject* child : fig->GetChildren())
            if (child != root && child->DependsOn(root->GetId()))
                recursive.push_back(child);
        // The lists are compared in order, so the collection must return the dependents in the
        // order of the children, without the root itself.
        EXPECT_EQ(fig->GetDependents(), recursive);
    }
}
