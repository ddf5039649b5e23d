/*
 * Keeps the identity, box, selection flag and last hit code of a drawing object, and moves its
 * base record to and from archives, memory files and the journal. Hit tests, bounds and selection
 * marks all start from the box, through GetBoundRect. Selection marks are XOR-drawn, so Select and
 * Deselect must draw them in strict pairs. The free functions reach the journal through the active
 * drawing and quietly do without it when there is none.
 */
#include "core/SlateBase.h"

#include "core/DocServices.h"
#include "core/Geometry.h"
#include "core/UndoJournal.h"
#include "platform/ActiveView.h"
#include "platform/Archive.h"
#include "platform/DialogHost.h"
#include "platform/MemFile.h"
#include "platform/Units.h"
#include "resources/Strings.h"

#include <algorithm>
#include <cstdint>

CSlateBase::CSlateBase() = default;

CSlateBase::CSlateBase(bool bAssignId, int x, int y) : m_nX(x), m_nY(y)
{
    // Without an active drawing the identifier stays at -1.
    if (bAssignId)
        if (CDocServices* doc = GetActiveServices())
            m_nId = doc->TakeNextId();
}

void CSlateBase::WriteBaseRecord(CArchive& ar) const
{
    // ReadBaseRecord takes the six words back by position, so both must change together, and the
    // 24 bytes with them.
    ar.WriteInt32(m_nId);
    ar.WriteInt32(m_nReserved);
    ar.WriteInt32(m_nWidth);
    ar.WriteInt32(m_nHeight);
    ar.WriteInt32(m_nX);
    ar.WriteInt32(m_nY);
}

void CSlateBase::ReadBaseRecord(CArchive& ar)
{
    // Owner, selection flag and hit code are not in the record, so a load leaves them as they
    // were.
    std::int32_t v[6];
    if (!ar.ReadInts(v, 6))
        return; // a short record changes nothing
    m_nId = v[0];
    m_nReserved = v[1];
    m_nWidth = v[2];
    m_nHeight = v[3];
    m_nX = v[4];
    m_nY = v[5];
}

void CSlateBase::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        WriteBaseRecord(ar);
    else
        ReadBaseRecord(ar);
}

void CSlateBase::Draw(CDC*)
{
    // Reached from inside painting: a modal box would re-enter it, so only report.
    GetDialogHost().Notify(kMsgDoNotCall);
}

void CSlateBase::SetPosition(int x, int y)
{
    m_nX = x;
    m_nY = y;
}

void CSlateBase::SetSize(int w, int h)
{
    m_nWidth = w;
    m_nHeight = h;
}

CRect CSlateBase::GetBoundRect() const
{
    // A zero extent is widened by one unit on both sides so a flat object still has area: x 100
    // with width 0 gives 99 to 101. Sums are made in 64 bits and clamped, since position plus size
    // can overflow an int.
    const int zw = m_nWidth == 0 ? 1 : 0;
    const int zh = m_nHeight == 0 ? 1 : 0;
    return CRect(ClampUnits(std::int64_t(m_nX) - zw), ClampUnits(std::int64_t(m_nY) - zh),
                 ClampUnits(std::int64_t(m_nX) + m_nWidth + zw), ClampUnits(std::int64_t(m_nY) + m_nHeight + zh));
}

CRect CSlateBase::GetInvalidRect() const { return GetBoundRect().Inflated(16); }

void CSlateBase::SetBoundRect(int left, int top, int right, int bottom)
{
    const CRect r = CRect(left, top, right, bottom).Normalized();
    SetPosition(r.left, r.top);
    SetSize(ClampUnits(std::int64_t(r.right) - r.left), ClampUnits(std::int64_t(r.bottom) - r.top));
}

int CSlateBase::UpdateHitCode(int x, int y)
{
    // The answer is left in m_nHitCode by HitTest; the return value carries nothing.
    HitTest(x, y);
    return 0;
}

void CSlateBase::Deselect()
{
    // A second XOR drawing would bring the marks back, so an unselected object must not reach
    // DrawTracker. The box must also be the one Select drew with, or the old marks stay on screen.
    if (!m_bSelected)
        return;
    m_bSelected = 0;
    DrawTracker();
}

bool CSlateBase::Select()
{
    if (m_bSelected)
        return true;
    m_bSelected = 1;
    DrawTracker();
    return m_bSelected != 0;
}

bool CSlateBase::IsInRect(const CRect& rc) const
{
    // Both corners must lie inside, right and bottom limits excluded: with rc.right 100, x 60 and
    // width 40 fails, width 39 passes.
    const std::int64_t r = std::int64_t(m_nX) + m_nWidth;
    const std::int64_t b = std::int64_t(m_nY) + m_nHeight;
    return rc.Contains(m_nX, m_nY) && r >= rc.left && r < rc.right && b >= rc.top && b < rc.bottom;
}

int CSlateBase::HitTest(int x, int y)
{
    // Handles are tried before the edge they sit on, which would otherwise claim the point. For a
    // handle the return value and m_nHitCode differ: handle 3 returns HIT_HANDLE and stores 1003.
    const CRect rc = GetBoundRect();
    const auto handles = GetHandlePoints(rc.left, rc.top, rc.right, rc.bottom, 4);
    for (int i = 0; i < 8; ++i) {
        if (IsNearPoint(handles[std::size_t(i)].x, handles[std::size_t(i)].y, x, y, 0, 4)) {
            m_nHitCode = HANDLE_FIRST + i;
            return HIT_HANDLE;
        }
    }
    if (IsOnBoxEdge(rc, x, y, 4)) {
        m_nHitCode = HIT_EDGE;
        return HIT_EDGE;
    }
    if (rc.Contains(x, y)) {
        m_nHitCode = HIT_INSIDE;
        return HIT_INSIDE;
    }
    m_nHitCode = HIT_NONE;
    return HIT_NONE;
}

void CSlateBase::DrawTracker()
{
    CClientDC dc;
    const int oldRop = dc->SetROP2(R2_XORPEN);
    const CPen oldPen = dc->SelectPen(XorMarkPen());
    const CBrush oldBrush = dc->SelectBrush(CBrush{BS_NULL});
    // Converted to client units first, so the marks keep their size on screen; the 4 in HitTest is
    // in document units.
    const CRect rc = DocToClient(GetBoundRect());
    for (const CPoint& p : GetHandlePoints(rc.left, rc.top, rc.right, rc.bottom, 4))
        dc->Rectangle(p.x - 4, p.y - 4, p.x + 4, p.y + 4);
    dc->SelectBrush(oldBrush);
    dc->SelectPen(oldPen);
    dc->SetROP2(oldRop);
}

bool CSlateBase::OnArrowKey(int vk, int, int step)
{
    // An arrow key counts as handled even when clamping stops the move. Nothing is redrawn or
    // journalled here.
    switch (vk) {
    case VK_LEFT: m_nX = ClampUnits(std::int64_t(m_nX) - step); return true;
    case VK_UP: m_nY = ClampUnits(std::int64_t(m_nY) - step); return true;
    case VK_RIGHT: m_nX = ClampUnits(std::int64_t(m_nX) + step); return true;
    case VK_DOWN: m_nY = ClampUnits(std::int64_t(m_nY) + step); return true;
    default: return false;
    }
}

void CSlateBase::TransferBaseRecord(CMemFile* file, bool bStore)
{
    if (!file)
        return;
    CArchive ar(*file, bStore ? CArchive::store : CArchive::load);
    if (bStore)
        WriteBaseRecord(ar);
    else
        ReadBaseRecord(ar);
}

void CSlateBase::SaveTo(CMemFile& file) { TransferBaseRecord(&file, true); }

void CSlateBase::LoadFrom(CMemFile& file) { TransferBaseRecord(&file, false); }

CSlateBase* FirstHit(const std::vector<CSlateBase*>& objects, int x, int y, int& code)
{
    code = HIT_NONE;
    // List order decides between overlapping objects. Those after the hit are not tested and keep
    // their older hit codes.
    for (CSlateBase* obj : objects)
        if ((code = obj->HitTest(x, y)) != HIT_NONE)
            return obj;
    return nullptr;
}

void BeginPropertiesUndo(const std::vector<CSlateBase*>& edited)
{
    CDocServices* doc = GetActiveServices();
    if (!doc)
        return;
    CUndoJournal& j = doc->Journal();
    // A replay must read in this order: selection, count, then identifier and state per child. The
    // state is written before the edit is applied, so call this first.
    j.BeginUndoRecord(JournalOp::Properties);
    doc->RecordSelectionUndo(JournalOp::Selection, 1);
    j.WriteUndoInt(std::int32_t(edited.size()));
    for (CSlateBase* obj : edited) {
        j.WriteUndoInt(obj->GetId());
        obj->WriteUndo(ToCode(JournalOp::Properties));
    }
}

void RemoveSelected(std::vector<CSlateBase*>& selection, CSlateBase* obj)
{
    // obj is touched only once found in the list; it is deselected, not deleted.
    if (const auto it = std::find(selection.begin(), selection.end(), obj); it != selection.end()) {
        obj->Deselect();
        selection.erase(it);
    }
}

CMemFile* ActiveUndoStream()
{
    CDocServices* doc = GetActiveServices();
    return doc ? &doc->Journal().UndoStream() : nullptr;
}

CMemFile* ActiveRedoStream()
{
    CDocServices* doc = GetActiveServices();
    return doc ? &doc->Journal().RedoStream() : nullptr;
}

std::int32_t ReadActiveWord(bool bRedo)
{
    CDocServices* doc = GetActiveServices();
    if (!doc)
        return 0;
    // A stored 0 looks the same as no active drawing.
    return bRedo ? doc->Journal().ReadRedoInt() : doc->Journal().ReadUndoInt();
}

void WriteActiveWord(bool bRedo, std::int32_t v)
{
    CDocServices* doc = GetActiveServices();
    if (doc && bRedo)
        doc->Journal().WriteRedoInt(v);
    else if (doc)
        doc->Journal().WriteUndoInt(v);
}

void NoteActiveReplayMiss()
{
    if (CDocServices* doc = GetActiveServices())
        doc->NoteReplayMiss();
}

// Reading and writing pass the same test in JournalBaseRecord, so both sides move the same bytes:
// WriteUndo with Delete stores 24, with Move none.
void CSlateBase::WriteUndo(int op) { JournalBaseRecord(op, false, true); }
void CSlateBase::WriteRedo(int op) { JournalBaseRecord(op, true, true); }
void CSlateBase::ReadUndo(int op) { JournalBaseRecord(op, false, false); }
void CSlateBase::ReadRedo(int op) { JournalBaseRecord(op, true, false); }

void CSlateBase::JournalBaseRecord(int op, bool bRedo, bool bStore)
{
    // Undoing a deletion and redoing a creation make the object again from its record.
    if (ToJournalOp(op) == (bRedo ? JournalOp::Create : JournalOp::Delete))
        TransferBaseRecord(bRedo ? ActiveRedoStream() : ActiveUndoStream(), bStore);
}
