/*
 * Checks the defaults that CSlateBase gives its derived classes: rectangles, hit codes, the
 * selection tracker, arrow keys, the stored base record and journal handling. Most tests drive a
 * Box, which takes no identifier and needs no document. Where a document, view or dialog host
 * matters, the test puts one in place first and lets scope end its use, so declaration order is
 * part of the setup. Records go through a CMemFile whose position is shared by writing and
 * reading, hence the seek before each read back.
 */
#include "core/SlateBase.h"
#include "document/SlateDoc.h"
#include "platform/Archive.h"
#include "platform/DialogHost.h"
#include "platform/MemFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

class Box : public CSlateBase {
public:
    Box(int x, int y, int w, int h) : CSlateBase(false, x, y) { SetSize(w, h); }
    int X() const { return m_nX; }
    int Y() const { return m_nY; }
};

// Counts modal boxes and notifications separately.
class CountingHost : public CScriptedDialogHost {
public:
    // Still calls the base so that the text lands in Messages(), where the tests look for it.
    int MessageBox(const QString& text, int buttons) override
    {
        ++modal;
        return CScriptedDialogHost::MessageBox(text, buttons);
    }
    int modal = 0;
};

} // namespace

TEST(SlateBase, BoundAndInvalidRectangles)
{
    Box empty(10, 20, 0, 0);
    // A side of length 0 is widened by one each way, so x runs from 9 to 11 and y from 19 to 21.
    // The invalid rectangle adds 16 more: 9 - 16 = -7 and 21 + 16 = 37.
    EXPECT_EQ(empty.GetBoundRect(), CRect(9, 19, 11, 21));
    EXPECT_EQ(empty.GetInvalidRect(), CRect(-7, 3, 27, 37));
    Box wide(10, 20, 30, 0);
    EXPECT_EQ(wide.GetBoundRect(), CRect(10, 19, 40, 21));

    Box b(0, 0, 0, 0);
    // The corners come in reversed order; the box must sort them to (10, 20) and (30, 40), giving
    // 20 by 20.
    b.SetBoundRect(30, 40, 10, 20);
    EXPECT_EQ(b.GetPosition(), CPoint(10, 20));
    EXPECT_EQ(b.GetWidth(), 20);
    EXPECT_EQ(b.GetHeight(), 20);

    // Far-away boxes from damaged files stay within range instead of overflowing.
    Box far(INT_MAX, INT_MIN, INT_MAX, 0);
    const CRect r = far.GetInvalidRect();
    // The coordinate is held to 2^30 before the margin of 16 is added, so the margin cannot
    // overflow an int.
    EXPECT_EQ(r.right, (1 << 30) + 16);
    EXPECT_EQ(r.top, -(1 << 30) - 16);
}

TEST(SlateBase, DefaultHitTest)
{
    Box b(0, 0, 100, 50);
    struct Case {
        int x, y, result, code;
    };
    // Handle centres lie 4 inside the border, as at (96, 25) for the right side. The edge zone
    // reaches 4 outside and is half-open too: -4 and 103 still hit, 104 does not.
    const Case cases[] = {
        {1, 1, HIT_HANDLE, 1000},
        {0, 4, HIT_HANDLE, 1000},  // handle (4, 4): x = 0 is near
        {8, 4, HIT_INSIDE, 1012},  // x = px + 4 is not (half-open)
        {50, 46, HIT_HANDLE, 1006},
        {96, 25, HIT_HANDLE, 1004},
        {50, -3, HIT_EDGE, 1010},
        {-4, 25, HIT_EDGE, 1010},
        {103, 25, HIT_EDGE, 1010},
        {50, 25, HIT_INSIDE, 1012},
        {50, 60, HIT_NONE, -1},
        {104, 25, HIT_NONE, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(b.HitTest(c.x, c.y), c.result);
        EXPECT_EQ(b.GetHitCode(), c.code);
    }
    // The last case left the code at -1, so 1000 afterwards shows that this call stored it.
    EXPECT_EQ(b.UpdateHitCode(1, 1), 0);
    EXPECT_EQ(b.GetHitCode(), 1000);
}

TEST(SlateBase, SelectAndDeselectDrawTheTrackerOnce)
{
    // The view is scrolled by (50, 50), which puts the box's corner at client (10, 10), the pixel
    // tested below.
    ImageView view(200, 200, CPoint(50, 50));
    Box b(60, 60, 100, 50);
    b.Deselect(); // not selected: nothing drawn
    EXPECT_EQ(view.begun, 0);

    EXPECT_TRUE(b.Select());
    EXPECT_TRUE(b.IsSelected());
    const QImage marked = view.image.copy();
    // Eight squares of side 8 at the handles, in client coordinates.
    EXPECT_EQ(view.CountNonWhite(), 8 * 28);
    EXPECT_NE(view.image.pixel(10, 10), qRgb(255, 255, 255));

    EXPECT_TRUE(b.Select()); // already selected: draws nothing
    EXPECT_EQ(view.image, marked);

    b.Deselect();
    EXPECT_FALSE(b.IsSelected());
    EXPECT_EQ(view.CountNonWhite(), 0);
}

TEST(SlateBase, ArrowKeysMoveTheBox)
{
    struct Case {
        int vk, x, y;
        bool handled;
    };
    const Case cases[] = {
        {VK_LEFT, 7, 20, true}, {VK_UP, 10, 17, true}, {VK_RIGHT, 13, 20, true},
        {VK_DOWN, 10, 23, true}, {VK_DELETE, 10, 20, false}, {'A', 10, 20, false},
    };
    for (const Case& c : cases) {
        // A new box for each case keeps the moves of 3 from adding up.
        Box b(10, 20, 5, 5);
        EXPECT_EQ(b.OnArrowKey(c.vk, 0, 3), c.handled);
        EXPECT_EQ(b.GetPosition(), CPoint(c.x, c.y));
    }
}

TEST(SlateBase, BaseRecordIsTwentyFourLittleEndianBytes)
{
    Box b(-2, 0x01020304, 3, 4);
    b.SetId(5);
    b.SetReserved(6);
    CMemFile f;
    CArchive ar(f, CArchive::store);
    b.Serialize(ar);
    // Field order is identifier, reserved word, width, height, x, y. The x of -2 becomes FE FF FF
    // FF.
    const std::vector<std::uint8_t> expected = {5, 0, 0, 0, 6, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0,
                                                0xFE, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1};
    EXPECT_EQ(f.Data(), expected);

    // Reading replaces the identifier with the stored one.
    Box read(0, 0, 0, 0);
    read.SetId(99);
    f.Seek(0);
    CArchive in(f, CArchive::load);
    read.Serialize(in);
    EXPECT_EQ(read.GetId(), 5);
    EXPECT_EQ(read.GetReserved(), 6);
    EXPECT_EQ(read.GetBoundRect(), b.GetBoundRect());

    // A short record changes nothing.
    CMemFile shortFile(std::vector<std::uint8_t>(expected.begin(), expected.begin() + 20));
    Box untouched(1, 1, 1, 1);
    // The 20 bytes lack just y. Filling fields while reading would leave identifier 5 here instead
    // of -1.
    untouched.LoadFrom(shortFile);
    EXPECT_EQ(untouched.GetId(), -1);
    EXPECT_EQ(untouched.GetPosition(), CPoint(1, 1));
}

TEST(SlateBase, ClipboardRecordLeavesTheStreamAfterTheBasePart)
{
    Box b(1, 2, 3, 4);
    CMemFile f;
    const std::uint8_t before = 0xAA;
    f.Write(&before, 1);
    b.SaveTo(f);
    const std::uint8_t after = 0xBB; // a derived class appends its fields here
    f.Write(&after, 1);
    ASSERT_EQ(f.GetLength(), 26u);
    EXPECT_EQ(f.Data().back(), 0xBB);

    // Skips the 0xAA byte. 1 + 24 = 25 is then where a derived class would go on reading.
    f.Seek(1);
    Box copy(0, 0, 0, 0);
    copy.LoadFrom(f);
    EXPECT_EQ(copy.GetBoundRect(), b.GetBoundRect());
    EXPECT_EQ(f.GetPosition(), 25u);
}

TEST(SlateBase, JournalDefaultsWriteTheBaseRecordForTheirOpCodes)
{
    CSlateDoc doc;
    CActiveDocScope active(&doc);
    Box b(1, 2, 3, 4);
    CMemFile& undo = doc.m_journal.UndoStream();
    CMemFile& redo = doc.m_journal.RedoStream();

    // State is stored just for the steps that bring an object back: undoing a deletion and redoing
    // a creation.
    b.WriteUndo(ToCode(JournalOp::Create));
    b.WriteRedo(ToCode(JournalOp::Delete));
    EXPECT_EQ(undo.GetLength(), 0u);
    EXPECT_EQ(redo.GetLength(), 0u);

    b.WriteUndo(ToCode(JournalOp::Delete));
    b.WriteRedo(ToCode(JournalOp::Create));
    EXPECT_EQ(undo.GetLength(), 24u);
    EXPECT_EQ(redo.GetLength(), 24u);

    b.SetPosition(50, 60);
    undo.Seek(0);
    b.ReadUndo(ToCode(JournalOp::Delete));
    EXPECT_EQ(b.GetPosition(), CPoint(1, 2));
    b.SetPosition(70, 80);
    redo.Seek(0);
    b.ReadRedo(ToCode(JournalOp::Delete)); // wrong op code: untouched
    EXPECT_EQ(b.GetPosition(), CPoint(70, 80));
    // This succeeds without another seek, so the mismatched call above consumed nothing.
    b.ReadRedo(ToCode(JournalOp::Create));
    EXPECT_EQ(b.GetPosition(), CPoint(1, 2));
}

TEST(SlateBase, IdentifiersComeFromTheActiveDocument)
{
    CSlateDoc doc;
    doc.m_nNextId = 57;
    {
        CActiveDocScope active(&doc);
        CSlateBase first(true, 0, 0);
        // Built with false, it must not use up a number, or the next object would get 59.
        CSlateBase unnumbered(false, 0, 0);
        CSlateBase second(true, 0, 0);
        EXPECT_EQ(first.GetId(), 57);
        EXPECT_EQ(unnumbered.GetId(), -1);
        EXPECT_EQ(second.GetId(), 58);
    }
    EXPECT_EQ(doc.m_nNextId, 59);
    CActiveDocScope none(nullptr);
    CSlateBase orphan(true, 0, 0);
    EXPECT_EQ(orphan.GetId(), -1);
}

TEST(SlateBase, DrawOfAClassWithoutItsOwnReportsWithoutBlocking)
{
    CountingHost host;
    CDialogHostScope scope(host);
    ImageView view;
    Box b(0, 0, 10, 10);
    CDC dc(&view.image);
    // Box has no Draw of its own, so the base one runs; its message must arrive without a modal
    // box.
    b.Draw(&dc);
    EXPECT_EQ(host.modal, 0);
    EXPECT_EQ(host.Messages(), std::vector<QString>{"Do not Call here!"});
    EXPECT_EQ(view.CountNonWhite(), 0);
}

// Nested scopes share the outermost one's context: the view opens and closes it once,
// and what an inner scope selects is what the outer one finds afterwards.
TEST(SlateBase, NestedClientContextsShareTheOutermost)
{
    ImageView view;
    {
        CClientDC outer;
        outer->SetROP2(R2_XORPEN);
        {
            CClientDC inner;
            EXPECT_EQ(inner.Get(), outer.Get());
            CClientDC innermost;
            EXPECT_EQ(innermost.Get(), outer.Get());
            // Set through the innermost scope and read back through the outer one, after both
            // inner scopes have ended.
            innermost->SetROP2(R2_NOT);
        }
        EXPECT_EQ(view.begun, 1);
        EXPECT_EQ(view.ended, 0);
        EXPECT_EQ(outer->GetROP2(), R2_NOT);
    }
    EXPECT_EQ(view.ended, 1);
    {
        CClientDC again;
        EXPECT_EQ(view.begun, 2);
    }
    EXPECT_EQ(view.ended, 2);
}
