/*
 * Implements the lines of a plane figure: the common base with two owned or shared ends, and the
 * free line, segment, extension, parallel and perpendicular built on it, with their tools.
 * Dependent lines name their parents in slots, and Recompute derives their geometry again when a
 * parent moves. Owned ends keep a parameter along a carrier line, so code that places such an end
 * must call UpdateParameter before the next Recompute. The extension and the parallel also
 * remember where their ends last were and take a difference to mean that the user dragged one.
 * Records are read in the order in which they were written, parents before the points that rely on
 * them.
 */
#include "plane/Lines.h"

#include "attributes/StyledStroke.h"
#include "core/DocServices.h"
#include "core/Geometry.h"
#include "plane/AngleMarks.h"
#include "plane/PgFigure.h"
#include "plane/PlaneRegistry.h"
#include "plane/PlaneUtil.h"
#include "plane/Points.h"
#include "platform/ActiveView.h"
#include "platform/Archive.h"
#include "platform/DC.h"
#include "platform/MemFile.h"
#include "platform/Units.h"
#include "resources/CommandIds.h"

#include <cstdlib>
#include <utility>

// ==== CPgLine ====================================================================

CPgLine::CPgLine() = default;

CPgLine::CPgLine(bool bAssignId, int x, int y) : CPgObject(bAssignId, x, y) {}

CPgLine::~CPgLine()
{
    // One object in both slots must be dropped once only, so the second slot is emptied without a
    // delete.
    if (m_pEnd2 == m_pEnd1)
        SetEnd2(nullptr, false);
    DropPoint(m_pEnd1);
    DropPoint(m_pEnd2);
}

// If the pointer equals both ends, the flag of end 1 decides. The last case serves the guide
// points of derived classes, which have no flag here and are recognised by their owner.
bool CPgLine::Owns(const CPgObject* p) const
{
    // Ends are told apart by flag: a shared end may already be gone while this
    // line is being destroyed (the figure deletes parents first).
    if (!p)
        return false;
    if (p == m_pEnd1)
        return m_bOwnsEnd1;
    if (p == m_pEnd2)
        return m_bOwnsEnd2;
    return p->GetOwner() == this;
}

// The earlier end is not released here. ReadFields in the derived classes therefore calls
// DropPoint before it installs an owned replacement.
void CPgLine::SetEnd1(CPgPoint* p, bool bOwned)
{
    m_pEnd1 = p;
    m_bOwnsEnd1 = p && bOwned;
}

void CPgLine::SetEnd2(CPgPoint* p, bool bOwned)
{
    m_pEnd2 = p;
    m_bOwnsEnd2 = p && bOwned;
}

void CPgLine::DropPoint(CPgPoint*& p)
{
    if (Owns(p))
        delete p;
    // The comparison is between addresses of slots, not between points, so the right flag is
    // cleared even when the slot holds null.
    if (&p == &m_pEnd1)
        m_bOwnsEnd1 = false;
    if (&p == &m_pEnd2)
        m_bOwnsEnd2 = false;
    p = nullptr;
}

void CPgLine::SetPointPos(CPgPoint* p, std::optional<CPoint> pos)
{
    // No result (beyond int32): the point keeps where it was.
    if (p && pos)
        p->SetPos(*pos);
}

void CPgLine::ShiftPoint(CPgPoint* p, int dx, int dy)
{
    if (p)
        p->MoveBy(dx, dy);
}

// Goes through SetBoundRect, so both ends are refitted together with the line. If an end is
// missing, nothing changes.
void CPgLine::UpdateBoundsFromEnds()
{
    if (!m_pEnd1 || !m_pEnd2)
        return;
    const CPoint a = m_pEnd1->GetPos();
    const CPoint b = m_pEnd2->GetPos();
    SetBoundRect(a.x, a.y, b.x, b.y);
}

void CPgLine::SetBoundRect(int left, int top, int right, int bottom)
{
    CSlateBase::SetBoundRect(left, top, right, bottom);
    if (m_pEnd1)
        m_pEnd1->UpdateBounds();
    if (m_pEnd2)
        m_pEnd2->UpdateBounds();
}

// ---- Drawing ------------------------------------------------------------------------

void CPgLine::Draw(CDC* pDC)
{
    if (!pDC || !m_pEnd1 || !m_pEnd2)
        return;
    const int res = pDC->GetResolution();
    const CPoint a = m_pEnd1->GetPos();
    const CPoint b = m_pEnd2->GetPos();
    StrokeStyledLine(*pDC, DeviceSize(a.x, res), DeviceSize(a.y, res), DeviceSize(b.x, res), DeviceSize(b.y, res),
                     m_lineAttr.nStyle, DeviceSize(m_lineAttr.nWidth, res), m_lineAttr.crColor,
                     m_lineAttr.bRoundEnds);
    // Owned ends of no size are invisible; shared ends are drawn over the line.
    for (CPgPoint* end : {m_pEnd1, m_pEnd2})
        if (!Owns(end) || end->GetDisplayRadius() > 0)
            end->Draw(pDC);
}

// XOR drawing makes the second identical call an eraser. The Create methods of the free line rely
// on this pairing.
void CPgLine::DrawOutline()
{
    if (!m_pEnd1 || !m_pEnd2)
        return;
    XorScope xor_;
    const CPoint a = Client(m_pEnd1->GetPos());
    const CPoint b = Client(m_pEnd2->GetPos());
    xor_.dc().MoveTo(a.x, a.y);
    xor_.dc().LineTo(b.x, b.y);
}

void CPgLine::DrawTracker()
{
    XorScope xor_;
    if (m_pEnd1)
        xor_.Square(m_pEnd1->GetPos());
    if (m_pEnd2)
        xor_.Square(m_pEnd2->GetPos());
    const CRect rc = GetBoundRect();
    xor_.Square(Midpoint(CPoint(rc.left, rc.top), CPoint(rc.right, rc.bottom)));
}

// ---- Hit testing ----------------------------------------------------------------------

int CPgLine::LineHitTest(int x, int y)
{
    // Only a free line can be turned by its handle. The grips are looked at first and report
    // HIT_ROTATE; m_nHitCode then holds HIT_ROTATE for the line or HIT_PIVOT for the pivot.
    if (GetTypeCode() == TC_FREE_LINE && RotateDisplayOn()) {
        UpdateHandle(); // the handle as it is shown in rotate mode
        const CPoint grip = Midpoint(m_ptHandle, m_ptArrow);
        if (IsNearPoint(grip.x, grip.y, x, y, 0, 15)) {
            m_nHitCode = HIT_ROTATE;
            return HIT_ROTATE;
        }
        if (IsNearPoint(m_ptPivot.x, m_ptPivot.y, x, y, 0, 6)) {
            m_nHitCode = HIT_PIVOT;
            return HIT_ROTATE;
        }
    }
    if (m_pEnd1 && m_pEnd2 && GetInvalidRect().Contains(x, y)) {
        const CPoint q(x, y);
        // An end also lies on the segment, so it must be tested before the edge to be reported as
        // a handle.
        if (IsNearPoint(m_pEnd1->GetPos(), q, m_pEnd1->GetDisplayRadiusUnits(), 0)) {
            m_nHitCode = HIT_END1;
            return HIT_HANDLE;
        }
        if (IsNearPoint(m_pEnd2->GetPos(), q, m_pEnd2->GetDisplayRadiusUnits(), 0)) {
            m_nHitCode = HIT_END2;
            return HIT_HANDLE;
        }
        if (IsNearSegment(m_pEnd1->GetPos(), m_pEnd2->GetPos(), q, DrawnWidthUnits(m_lineAttr), 0)) {
            m_nHitCode = HIT_EDGE;
            return HIT_EDGE;
        }
    }
    m_nHitCode = HIT_NONE;
    return HIT_NONE;
}

int CPgLine::HitTest(int x, int y) { return LineHitTest(x, y); }

// Falls back to the line itself, so callers get an object even if no end is near the position.
CPgObject* CPgLine::HitPart(int x, int y)
{
    for (CPgPoint* end : {m_pEnd1, m_pEnd2})
        if (end && IsNearPoint(end->GetPos(), CPoint(x, y), end->GetDisplayRadiusUnits(), 0))
            return end;
    return this;
}

CPgObject* CPgLine::FindPart(int id)
{
    if (m_pEnd1 && m_pEnd1->GetId() == id)
        return m_pEnd1;
    if (m_pEnd2 && m_pEnd2->GetId() == id)
        return m_pEnd2;
    return this;
}

void CPgLine::ForEachPart(const std::function<void(CPgObject*)>& fn) const
{
    if (Owns(m_pEnd1))
        fn(m_pEnd1);
    if (Owns(m_pEnd2))
        fn(m_pEnd2);
}

// ---- Dragging ----------------------------------------------------------------------------

void CPgLine::BeginHandleDrag(int x, int y) { m_ptDragStart = m_ptDragLast = CPoint(x, y); }

void CPgLine::BeginMove(int, int x, int y) { m_ptDragStart = m_ptDragLast = CPoint(x, y); }

void CPgLine::TranslateTo(int x, int y)
{
    // Only what the line owns moves: shared ends are children of their own and move
    // themselves when the whole figure moves.
    const auto [dx, dy] = Delta(m_ptDragLast, x, y);
    // Shifts add up from one mouse position to the next: from (10,10) to (15,12) the owned ends
    // move by (5,2). The current position must be stored afterwards, or the next step would repeat
    // this one.
    if (Owns(m_pEnd1))
        ShiftPoint(m_pEnd1, dx, dy);
    if (Owns(m_pEnd2))
        ShiftPoint(m_pEnd2, dx, dy);
    ShiftRemembered(dx, dy);
    m_ptDragLast = CPoint(x, y);
}

void CPgLine::MoveDrag(int, int x, int y)
{
    if (CPoint(x, y) == m_ptDragLast)
        return;
    TranslateTo(x, y);
    UpdateBoundsFromEnds();
}

void CPgLine::EndMove(int, int x, int y)
{
    TranslateTo(x, y);
    UpdateBoundsFromEnds();
    // Resetting the pivot is left to the end of the move; MoveDrag does without it.
    UpdatePivot();
}

void CPgLine::Stretch(int, int, int, int, int, int, int, int) { Recompute(); }

// ---- Pivot and rotation ----------------------------------------------------------------

void CPgLine::UpdatePivot()
{
    if (!m_pEnd1 || !m_pEnd2)
        return;
    m_ptPivot = Midpoint(m_pEnd1->GetPos(), m_pEnd2->GetPos());
    m_nAngle = NormalizeAngle(m_nAngle); // a damaged angle must not reach the negation
    UpdateRotationHandle();
}

void CPgLine::BeginRotate(int, int x, int y)
{
    m_ptDragStart = m_ptDragLast = CPoint(x, y);
    // These positions are the basis of each step in RotateDrag, which keeps rounding from building
    // up during the drag.
    m_ptSnap1 = m_pEnd1 ? m_pEnd1->GetPos() : CPoint();
    m_ptSnap2 = m_pEnd2 ? m_pEnd2->GetPos() : CPoint();
    m_nAngle = NormalizeAngle(m_nAngle);
    if (m_nHitCode == HIT_PIVOT) {
        // The grey handle shows that the pivot, not the line, is being dragged.
        DrawRotationHandle(true);
        DrawRotationHandle(false);
    }
}

void CPgLine::RotateDrag(int x, int y)
{
    const CPoint cur(x, y);
    if (m_nHitCode == HIT_PIVOT) {
        const auto [dx, dy] = Delta(m_ptDragLast, x, y);
        // The first call removes the handle at the old pivot and the second draws it at the new
        // one, so the move has to stand between them.
        DrawRotationHandle(false);
        Nudge(m_ptPivot, dx, dy);
        DrawRotationHandle(false);
        m_ptDragLast = cur;
        return;
    }
    if (Owns(m_pEnd1))
        SetPointPos(m_pEnd1, RotateLike(m_ptPivot, m_ptDragStart, cur, m_ptSnap1));
    if (Owns(m_pEnd2))
        SetPointPos(m_pEnd2, RotateLike(m_ptPivot, m_ptDragStart, cur, m_ptSnap2));
    m_nAngle = NormalizeAngle(DirectionAngle(m_ptPivot, cur));
    UpdateHandle();
    m_ptDragLast = cur;
}

void CPgLine::EndRotate()
{
    if (m_nHitCode == HIT_PIVOT) {
        // Undoes the exchange made in BeginRotate: the grey handle is taken away and the normal
        // one is drawn again.
        DrawRotationHandle(false);
        DrawRotationHandle(true);
    }
    UpdateBoundsFromEnds();
}

int CPgLine::RotateTo(int angle)
{
    const int target = NormalizeAngle(angle);
    // Only the difference is applied, since the ends already stand at the old angle: from 30 to 90
    // the owned ends turn by 60.
    const int delta = NormalizeAngle(target - NormalizeAngle(m_nAngle));
    for (CPgPoint* end : {m_pEnd1, m_pEnd2})
        if (Owns(end))
            SetPointPos(end, RotatePoint(m_ptPivot, end->GetPos(), delta));
    m_nAngle = target;
    UpdateBoundsFromEnds();
    UpdateHandle();
    return 0;
}

// ---- Dependencies ---------------------------------------------------------------------------

void CPgLine::Recompute()
{
    UpdateBoundsFromEnds();
    // Puts the pivot back at the middle of the ends, so a pivot moved by hand does not outlast a
    // recomputation.
    UpdatePivot();
}

// ---- Records ----------------------------------------------------------------------------------

void CPgLine::Serialize(CArchive& ar)
{
    CPgObject::Serialize(ar);
    if (ar.IsStoring())
        WriteFields(ar, Medium::File);
    else
        ReadFields(ar, Medium::File);
}

void CPgLine::SaveTo(CMemFile& file)
{
    CPgObject::SaveTo(file);
    CArchive ar(file, CArchive::store);
    WriteFields(ar, Medium::Clipboard);
}

void CPgLine::LoadFrom(CMemFile& file)
{
    CPgObject::LoadFrom(file);
    CArchive ar(file, CArchive::load);
    ReadFields(ar, Medium::Clipboard);
}

// In the journal a point writes itself through its own undo or redo method, without the archive
// passed here. Delete for undo and Create for redo are the operations that store an object
// completely.
void CPgLine::WritePoint(CArchive& ar, CPgPoint* p, Medium m)
{
    if (!p)
        return;
    switch (m) {
    case Medium::File: p->Serialize(ar); break;
    case Medium::Clipboard: p->SaveTo(ar.GetFile()); break;
    case Medium::Undo: p->WriteUndo(ToCode(JournalOp::Delete)); break;
    case Medium::Redo: p->WriteRedo(ToCode(JournalOp::Create)); break;
    }
}

void CPgLine::ReadPoint(CArchive& ar, CPgPoint* p, Medium m)
{
    // Owner first: the point resolves its own parents through this line.
    p->SetOwner(this);
    switch (m) {
    case Medium::File: p->Serialize(ar); break;
    case Medium::Clipboard: p->LoadFrom(ar.GetFile()); break;
    case Medium::Undo: p->ReadUndo(ToCode(JournalOp::Delete)); break;
    case Medium::Redo: p->ReadRedo(ToCode(JournalOp::Create)); break;
    }
}

// ---- Journal ------------------------------------------------------------------------------------

void CPgLine::WriteUndo(int op) { WriteJournal(true, op); }
void CPgLine::WriteRedo(int op) { WriteJournal(false, op); }
void CPgLine::ReadUndo(int op) { ReadJournal(true, op); }
void CPgLine::ReadRedo(int op) { ReadJournal(false, op); }

void CPgLine::WriteJournal(bool bUndo, int op)
{
    CMemFile* file = bUndo ? ActiveUndoStream() : ActiveRedoStream();
    const auto planePart = [&] {
        if (bUndo)
            CPgObject::WriteUndo(op);
        else
            CPgObject::WriteRedo(op);
    };
    // A line that comes back into being needs its full record: on undo that is a deleted line, on
    // redo a created one. For the reverse directions nothing is written here.
    if (ToJournalOp(op) == (bUndo ? JournalOp::Delete : JournalOp::Create)) {
        planePart();
        if (file) {
            CArchive ar(*file, CArchive::store);
            WriteFields(ar, bUndo ? Medium::Undo : Medium::Redo);
        }
    } else if (ToJournalOp(op) == JournalOp::Reshape) {
        if (file) {
            CArchive ar(*file, CArchive::store);
            WriteDragState(ar, bUndo);
        }
    } else if (IsOneOf(op, {JournalOp::Rotate, JournalOp::Properties})) {
        // The two positions precede the base part, the opposite of the order in the first branch.
        // ReadJournal depends on both orders.
        if (file) {
            CArchive ar(*file, CArchive::store);
            WritePointXY(ar, m_pEnd1 ? m_pEnd1->GetPos() : CPoint());
            WritePointXY(ar, m_pEnd2 ? m_pEnd2->GetPos() : CPoint());
        }
        planePart();
    }
}

void CPgLine::ReadJournal(bool bUndo, int op)
{
    CMemFile* file = bUndo ? ActiveUndoStream() : ActiveRedoStream();
    const auto planePart = [&] {
        if (bUndo)
            CPgObject::ReadUndo(op);
        else
            CPgObject::ReadRedo(op);
    };
    if (ToJournalOp(op) == (bUndo ? JournalOp::Delete : JournalOp::Create)) {
        planePart();
        if (file) {
            CArchive ar(*file, CArchive::load);
            ReadFields(ar, bUndo ? Medium::Undo : Medium::Redo);
        }
        // Recompute follows the complete record because bounds and pivot are derived from the ends
        // that were just read.
        Recompute();
    } else if (ToJournalOp(op) == JournalOp::Reshape) {
        if (file) {
            CArchive ar(*file, CArchive::load);
            ReadDragState(ar, bUndo);
        }
        Recompute();
    } else if (IsOneOf(op, {JournalOp::Rotate, JournalOp::Properties})) {
        if (file) {
            CArchive ar(*file, CArchive::load);
            const CPoint p1 = ReadPointXY(ar);
            const CPoint p2 = ReadPointXY(ar);
            // After a failed read the ends keep their current positions instead of taking over
            // incomplete values.
            if (!ar.Failed()) {
                // Only owned ends are this line's to put back.
                const std::pair<CPgPoint*, CPoint> ends[2] = {{m_pEnd1, p1}, {m_pEnd2, p2}};
                for (const auto& [end, pos] : ends) {
                    if (Owns(end)) {
                        end->SetPos(pos);
                        end->UpdateParameter();
                    }
                }
            }
        }
        // The restored pivot stays: a pivot the user moved is part of the state.
        planePart();
        UpdateBoundsFromEnds();
    }
}

// ==== CPgFreeLine =================================================================================

CPgFreeLine::CPgFreeLine() { m_nLevel = 0; }

// Both ends start at the same spot as owned points of radius zero, which Draw passes over. The
// creation methods then pull end 2 away.
CPgFreeLine::CPgFreeLine(bool bAssignId, int x, int y) : CPgLine(bAssignId, x, y)
{
    for (const bool first : {true, false}) {
        auto* p = new CPgFreePoint(true, x, y);
        p->SetOwner(this);
        p->SetRadii(0, 0);
        first ? SetEnd1(p, true) : SetEnd2(p, true);
    }
    m_nLevel = 0;
    UpdateBoundsFromEnds();
    UpdatePivot();
}

// In rotation mode the handle belongs to the tracker, so showing and removing the tracker covers
// both.
void CPgFreeLine::DrawTracker()
{
    CPgLine::DrawTracker();
    if (RotateDisplayOn())
        DrawRotationHandle(true);
}

// Moves the end that the hit test picked by the distance from the last mouse position. With
// another hit code no end moves.
void CPgFreeLine::HandleDrag(int x, int y)
{
    if (CPoint(x, y) == m_ptDragLast)
        return;
    const auto [dx, dy] = Delta(m_ptDragLast, x, y);
    if (m_nHitCode == HIT_END1)
        ShiftPoint(m_pEnd1, dx, dy);
    else if (m_nHitCode == HIT_END2)
        ShiftPoint(m_pEnd2, dx, dy);
    UpdateBoundsFromEnds();
    m_ptDragLast = CPoint(x, y);
}

void CPgFreeLine::EndHandleDrag(int x, int y)
{
    HandleDrag(x, y); // a release away from the last move point still counts
    UpdateBoundsFromEnds();
    // The pivot follows to the new middle only on release.
    UpdatePivot();
}

void CPgFreeLine::BeginStretch()
{
    // Stretch starts from these two positions at each step, so repeated steps do not accumulate
    // rounding.
    m_ptSnap1 = m_pEnd1 ? m_pEnd1->GetPos() : CPoint();
    m_ptSnap2 = m_pEnd2 ? m_pEnd2->GetPos() : CPoint();
}

void CPgFreeLine::Stretch(int oldL, int oldT, int oldR, int, int newL, int newT, int newR, int)
{
    // One factor, taken from the left and right edges alone, serves both directions; the bottom
    // edges are ignored. Without a usable factor the line stays as it is.
    const auto k = StretchFactor(oldL, oldR, newL, newR);
    if (!k)
        return;
    SetPointPos(m_pEnd1, StretchPoint(m_ptSnap1, oldL, oldT, newL, newT, *k));
    SetPointPos(m_pEnd2, StretchPoint(m_ptSnap2, oldL, oldT, newL, newT, *k));
    UpdateBoundsFromEnds();
}

// The pivot was left alone during the stretch and is brought to the middle of the final ends here.
void CPgFreeLine::EndStretch() { UpdatePivot(); }

// With Ctrl held, the line is made horizontal or vertical, whichever is closer. With end 1 at
// (100,100) and the cursor at (160,130), dx is 60 and dy is 30, so the result is (160,100). At
// exactly 45 degrees the position is returned unchanged.
CPoint CPgFreeLine::Snapped(int flags, int x, int y) const
{
    if (!(flags & MK_CONTROL) || !m_pEnd1)
        return CPoint(x, y);
    const CPoint a = m_pEnd1->GetPos();
    // Widened to 64 bits before subtracting, because the difference of two int coordinates may not
    // fit in an int.
    const std::int64_t dx = std::llabs(std::int64_t(x) - a.x);
    const std::int64_t dy = std::llabs(std::int64_t(y) - a.y);
    if (dy < dx)
        return CPoint(x, a.y);
    if (dx < dy)
        return CPoint(a.x, y);
    return CPoint(x, y);
}

int CPgFreeLine::CreateButtonDown(int, int x, int y)
{
    // Both ends move to the click, and the outline drawn afterwards is the one that the first
    // mouse move or the release takes away.
    SetPointPos(m_pEnd1, CPoint(x, y));
    SetPointPos(m_pEnd2, CPoint(x, y));
    UpdateBoundsFromEnds();
    DrawOutline();
    return 0;
}

int CPgFreeLine::CreateMouseMove(int flags, int x, int y)
{
    // This call erases the outline at the old end; it has to come before the end moves, or a stray
    // line would remain on the screen.
    DrawOutline();
    SetPointPos(m_pEnd2, Snapped(flags, x, y));
    UpdateBoundsFromEnds();
    DrawOutline();
    return 0;
}

int CPgFreeLine::CreateButtonUp(int flags, int x, int y)
{
    // Removes the last outline without drawing a new one, since creation ends here and the line
    // becomes selected.
    DrawOutline();
    SetPointPos(m_pEnd2, Snapped(flags, x, y));
    UpdateBoundsFromEnds();
    UpdatePivot();
    Select();
    return 0;
}

// The ends count as dependencies although the line owns them, so a question about the id of an end
// is answered with true.
bool CPgFreeLine::DependsOn(int id) const
{
    if ((m_pEnd1 && m_pEnd1->GetId() == id) || (m_pEnd2 && m_pEnd2->GetId() == id))
        return true;
    return CPgLine::DependsOn(id);
}

void CPgFreeLine::WriteFields(CArchive& ar, Medium m)
{
    WritePoint(ar, m_pEnd1, m);
    WritePoint(ar, m_pEnd2, m);
}

void CPgFreeLine::ReadFields(CArchive& ar, Medium m)
{
    ResolveParents(ar, m); // none: a pasted line takes its new identifier
    // Ends from an earlier state are released before new ones are installed, because SetEnd1 and
    // SetEnd2 only overwrite the pointers.
    DropPoint(m_pEnd1);
    DropPoint(m_pEnd2);
    for (const bool first : {true, false}) {
        auto* p = new CPgFreePoint();
        // The new end is attached before it is read, so the line already holds and owns it while
        // the point loads its record.
        first ? SetEnd1(p, true) : SetEnd2(p, true);
        ReadPoint(ar, p, m);
    }
    UpdateBoundsFromEnds();
}

void CPgFreeLine::WriteDragState(CArchive&, bool bUndo)
{
    // The archive is not used: each end writes its own Reshape record, end 1 first. ReadDragState
    // goes through them in the same order.
    for (CPgPoint* end : {m_pEnd1, m_pEnd2}) {
        if (!end)
            continue;
        if (bUndo)
            end->WriteUndo(ToCode(JournalOp::Reshape));
        else
            end->WriteRedo(ToCode(JournalOp::Reshape));
    }
}

void CPgFreeLine::ReadDragState(CArchive&, bool bUndo)
{
    for (CPgPoint* end : {m_pEnd1, m_pEnd2}) {
        if (!end)
            continue;
        if (bUndo)
            end->ReadUndo(ToCode(JournalOp::Reshape));
        else
            end->ReadRedo(ToCode(JournalOp::Reshape));
    }
}

// ==== CPgSegment ==================================================================================

CPgSegment::CPgSegment()
{
    m_nLevel = 2;
    DeclareParents({FAMILY_POINT, FAMILY_POINT});
}

// Ends and parents are the same two points: slot 0 is end 1 and slot 1 is end 2. They are not
// owned, so the segment neither deletes nor moves them.
CPgSegment::CPgSegment(bool bAssignId, CPgPoint* p1, CPgPoint* p2)
    : CPgLine(bAssignId, p1 ? p1->GetPos().x : 0, p1 ? p1->GetPos().y : 0)
{
    DeclareParents({FAMILY_POINT, FAMILY_POINT});
    SetParent(0, p1);
    SetParent(1, p2);
    SetEnd1(p1, false);
    SetEnd2(p2, false);
    m_nLevel = 2;
    Recompute();
}

// The ends are not offered as handles, because they are independent points. A hit anywhere along
// the stroke counts as a hit on the whole segment.
int CPgSegment::HitTest(int x, int y)
{
    const bool hit = m_pEnd1 && m_pEnd2 &&
                     IsNearSegment(m_pEnd1->GetPos(), m_pEnd2->GetPos(), CPoint(x, y), DrawnWidthUnits(m_lineAttr), 0);
    m_nHitCode = hit ? HIT_INSIDE : HIT_NONE;
    return m_nHitCode;
}

int CPgSegment::GetEnd1Id() const { return ParentId(0); }
int CPgSegment::GetEnd2Id() const { return ParentId(1); }

void CPgSegment::WriteFields(CArchive& ar, Medium)
{
    // Two identifiers are the whole record; the positions come from the parent points themselves.
    WriteParentId(ar, 0);
    WriteParentId(ar, 1);
}

void CPgSegment::ReadFields(CArchive& ar, Medium m)
{
    ReadParentId(ar, 0);
    ReadParentId(ar, 1);
    // With damaged identifiers there is nothing to resolve, so the ends are left as they are.
    if (ar.Failed())
        return;
    // Must come before ParentAs below, which returns the objects found for the identifiers.
    ResolveParents(ar, m);
    SetEnd1(ParentAs<CPgPoint>(0), false);
    SetEnd2(ParentAs<CPgPoint>(1), false);
}

// ==== CPgExtension ==================================================================================

CPgExtension::CPgExtension()
{
    m_nLevel = 1;
    DeclareParents({FAMILY_LINE});
}

// The index selects the end of the parent from which the extension starts: 1 stands for its end 1,
// and any other value is turned into 0, its end 2.
CPgExtension::CPgExtension(bool bAssignId, CPgLine* parent, int nEnd, int x, int y)
    : CPgLine(bAssignId, x, y), m_nEnd(nEnd == 1 ? 1 : 0)
{
    DeclareParents({FAMILY_LINE});
    SetParent(0, parent);
    m_nLevel = 1;
    m_lineAttr.nStyle = LS_DASH;
    // FixedEnd looks at the parent line, so the parent has to be set before this.
    SetEnd1(FixedEnd(), false);
    auto* free = new CPgPointOnLine(true, parent, x, y, false);
    free->SetOwner(this);
    SetEnd2(free, true);
    // A new extension reaches 30 % of the parent's length beyond the fixed end.
    if (parent && parent->GetEnd1() && parent->GetEnd2()) {
        // For a parent from (0,0) to (100,0), index 0 places the free end at (130,0), beyond end
        // 2, and index 1 at (-30,0), beyond end 1.
        SetPointPos(free, PointAtFraction(parent->GetEnd1()->GetPos(), parent->GetEnd2()->GetPos(),
                                          m_nEnd == 0 ? 1.3 : -0.3));
        free->UpdateParameter();
        // Settle on what the kept parameter gives, so a later recomputation (undo,
        // redo, a load) lands on the same point.
        free->Recompute();
    }
    UpdateBoundsFromEnds();
    // Recompute compares the free end with this position to find out whether it was moved on its
    // own.
    m_ptLast = End2Pos();
}

CPgPoint* CPgExtension::FixedEnd() const
{
    if (!GetParentLine())
        return nullptr;
    return m_nEnd == 1 ? GetParentLine()->GetEnd1() : GetParentLine()->GetEnd2();
}

CPoint CPgExtension::End2Pos() const { return m_pEnd2 ? m_pEnd2->GetPos() : CPoint(); }

// Puts the free end on the straight line through the parent's ends. The parameter is not touched,
// so callers update it afterwards.
void CPgExtension::ProjectFreeEnd(int x, int y)
{
    if (!GetParentLine() || !GetParentLine()->GetEnd1() || !GetParentLine()->GetEnd2())
        return;
    SetPointPos(m_pEnd2, PointOnLineAt(GetParentLine()->GetEnd1()->GetPos(), GetParentLine()->GetEnd2()->GetPos(), CPoint(x, y)));
}

// Keeps the extension outside its parent. The free end lies on the parent's line, so testing the
// rectangle spanned by the parent's ends is enough: with a parent from (0,0) to (100,100), a free
// end at (50,50) is inside and is sent back to the reset fraction.
void CPgExtension::PushOutOfParent()
{
    if (!m_pEnd2 || !GetParentLine() || !GetParentLine()->GetEnd1() || !GetParentLine()->GetEnd2())
        return;
    const CPoint p1 = GetParentLine()->GetEnd1()->GetPos();
    const CPoint p2 = GetParentLine()->GetEnd2()->GetPos();
    // Half-open: a horizontal or vertical parent spans no area and never pushes.
    if (CRect(p1.x, p1.y, p2.x, p2.y).Normalized().Contains(m_pEnd2->GetPos())) {
        SetPointPos(m_pEnd2, PointAtFraction(p1, p2, ResetParameter()));
        m_pEnd2->UpdateParameter();
        // Recomputing from the new parameter settles the point where later recomputations will put
        // it, as in the constructor.
        m_pEnd2->Recompute();
    }
}

int CPgExtension::HitTest(int x, int y)
{
    const int hit = LineHitTest(x, y);
    // Only the free end can be dragged. A hit on the fixed end or on the stroke is turned into a
    // hit on the whole extension.
    if (hit == HIT_NONE || (hit == HIT_HANDLE && m_nHitCode == HIT_END2))
        return hit;
    m_nHitCode = HIT_INSIDE;
    return HIT_INSIDE;
}

void CPgExtension::HandleDrag(int x, int y)
{
    if (m_nHitCode != HIT_END2 || !m_pEnd2 || CPoint(x, y) == m_ptDragLast)
        return;
    ProjectFreeEnd(x, y);
    UpdateBoundsFromEnds();
    // Parameter and remembered position are both renewed at each step; otherwise the next
    // Recompute would take this drag for a separate move of the point.
    m_pEnd2->UpdateParameter();
    m_ptLast = End2Pos();
    m_ptDragLast = CPoint(x, y);
}

void CPgExtension::EndHandleDrag(int x, int y)
{
    if (m_nHitCode != HIT_END2 || !m_pEnd2)
        return;
    ProjectFreeEnd(x, y);
    m_pEnd2->UpdateParameter();
    // Checked only on release, so during the drag the free end may pass through the parent. The
    // parameter must be current before this call, and m_ptLast is taken after it because the point
    // may have been moved.
    PushOutOfParent();
    m_ptLast = End2Pos();
    UpdateBoundsFromEnds();
}

void CPgExtension::Recompute()
{
    // The fixed end is fetched from the parent again each time, since the parent may have
    // exchanged its end object.
    SetEnd1(FixedEnd(), false);
    if (m_pEnd2 && GetParentLine() && GetParentLine()->GetEnd1() && GetParentLine()->GetEnd2()) {
        if (End2Pos() == m_ptLast) {
            m_pEnd2->Recompute(); // keeps its parameter along the moved parent
        } else {
            // End 2 was dragged as a point of its own.
            PushOutOfParent();
            // The parameter is taken from the dragged position, so the next move of the parent
            // carries the point along from there.
            m_pEnd2->UpdateParameter();
        }
        // Renewed after both branches, so that the next call starts with the free end and its
        // remembered position in agreement.
        m_ptLast = End2Pos();
    }
    UpdateBoundsFromEnds();
}

// During a stretch m_ptLast serves as the snapshot of the free end. Stretch reads it without
// changing it, and EndStretch sets it to the final place.
void CPgExtension::BeginStretch() { m_ptLast = End2Pos(); }

void CPgExtension::Stretch(int oldL, int oldT, int oldR, int, int newL, int newT, int newR, int)
{
    const auto k = StretchFactor(oldL, oldR, newL, newR);
    if (!k)
        return;
    SetPointPos(m_pEnd2, StretchPoint(m_ptLast, oldL, oldT, newL, newT, *k));
    // The parent is stretched as well, so its end is looked up again before the bounds are fitted.
    SetEnd1(FixedEnd(), false);
    UpdateBoundsFromEnds();
}

void CPgExtension::EndStretch()
{
    // The stretched free end becomes the new resting place on the stretched parent,
    // so the next parent move carries it along instead of leaving it behind.
    if (!m_pEnd2)
        return;
    m_pEnd2->UpdateParameter();
    m_ptLast = End2Pos();
}

bool CPgExtension::DependsOn(int id) const
{
    // Besides its parent line: both ends, the fixed one being the parent's.
    if ((m_pEnd2 && id == m_pEnd2->GetId()) || (m_pEnd1 && id == m_pEnd1->GetId()))
        return true;
    // The question is passed on to the fixed end too, so objects on which that end depends are
    // found as well.
    return (m_pEnd1 && m_pEnd1->DependsOn(id)) || CPgLine::DependsOn(id);
}

void CPgExtension::ForEachParent(const std::function<void(CPgObject*)>& fn) const
{
    CPgLine::ForEachParent(fn);
    // The fixed end is reported in addition to the parent line because the extension is attached
    // to it directly.
    if (m_pEnd1 && !Owns(m_pEnd1))
        fn(m_pEnd1);
}

// Called from TranslateTo. If the remembered position stayed behind, Recompute would mistake a
// move of the whole line for a drag of the free end.
void CPgExtension::ShiftRemembered(int dx, int dy) { Nudge(m_ptLast, dx, dy); }

void CPgExtension::WriteFields(CArchive& ar, Medium m)
{
    // The layout is the end index, the reserved bytes, the remembered position, the parent
    // identifier and the free end. The fixed end is left out because it follows from the parent
    // and the index.
    ar.WriteInt32(m_nEnd);
    ar.WriteInt32(0); // 8 reserved bytes
    ar.WriteInt32(0);
    WritePointXY(ar, m_ptLast);
    WriteParentId(ar, 0);
    WritePoint(ar, m_pEnd2, m);
}

void CPgExtension::ReadFields(CArchive& ar, Medium m)
{
    m_nEnd = ar.ReadInt32();
    // Another value marks the archive as failed, and 0 is put in its place so that FixedEnd still
    // has a valid index to work with.
    if (m_nEnd != 0 && m_nEnd != 1) {
        ar.SetError();
        m_nEnd = 0;
    }
    // The reserved values are read and dropped, which keeps the following fields in place.
    ar.ReadInt32();
    ar.ReadInt32();
    m_ptLast = ReadPointXY(ar);
    ReadParentId(ar, 0);
    // The parent is resolved before the free end is read, because the point finds its own parents
    // through this line.
    ResolveParents(ar, m);
    DropPoint(m_pEnd2);
    auto* free = new CPgPointOnLine();
    SetEnd2(free, true);
    ReadPoint(ar, free, m);
    SetEnd1(FixedEnd(), false);
}

void CPgExtension::WriteDragState(CArchive& ar, bool bUndo)
{
    // The remembered position belongs to the state: restoring the end without it would make the
    // two differ, and Recompute would assume a drag.
    WritePointXY(ar, m_ptLast);
    if (!m_pEnd2)
        return;
    if (bUndo)
        m_pEnd2->WriteUndo(ToCode(JournalOp::Reshape));
    else
        m_pEnd2->WriteRedo(ToCode(JournalOp::Reshape));
}

void CPgExtension::ReadDragState(CArchive& ar, bool bUndo)
{
    m_ptLast = ReadPointXY(ar);
    if (!m_pEnd2)
        return;
    if (bUndo)
        m_pEnd2->ReadUndo(ToCode(JournalOp::Reshape));
    else
        m_pEnd2->ReadRedo(ToCode(JournalOp::Reshape));
}

// ==== CPgGuidedLine ==================================================================================

CPgGuidedLine::CPgGuidedLine()
{
    m_nLevel = 1;
    DeclareParents({FAMILY_LINE, FAMILY_POINT});
}

// Base for lines through a point whose direction is set by a second line. Two hidden guide points
// carry the direction, and owned ends lie on the line through them. Derived constructors create
// the guides and ends.
CPgGuidedLine::CPgGuidedLine(bool bAssignId, CPgPoint* point, CPgLine* line, int x, int y) : CPgLine(bAssignId, x, y)
{
    m_nLevel = 1;
    DeclareParents({FAMILY_LINE, FAMILY_POINT});
    SetParent(SLOT_LINE, line);
    SetParent(SLOT_POINT, point);
}

CPgPoint* CPgGuidedLine::GetParentPoint() const { return ParentAs<CPgPoint>(SLOT_POINT); }

// The guides are not ends, so Owns recognises them by their owner, which NewGuide or ReadPoint has
// set. The ends themselves are released by the CPgLine destructor, which runs afterwards.
CPgGuidedLine::~CPgGuidedLine()
{
    if (Owns(m_pGuide1))
        delete m_pGuide1;
    if (Owns(m_pGuide2))
        delete m_pGuide2;
}

CPgFreePoint* CPgGuidedLine::NewGuide()
{
    auto* g = new CPgFreePoint(true, 0, 0);
    g->SetOwner(this);
    g->SetLevel(2); // never drawn: the line draws its ends only
    return g;
}

// Both guides must exist at this point because the end is defined by them. Its position is
// provisional: the caller places it and then updates its parameter.
CPgPointOnLine* CPgGuidedLine::NewEndOnGuides()
{
    auto* e = new CPgPointOnLine(true, m_pGuide1, m_pGuide2, 0, 0, false);
    e->SetOwner(this);
    e->SetLevel(1);
    return e;
}

// Ends read from a record come from the default constructor and do not know the guides yet. A
// shared end is left out, since it is not defined by these guides.
void CPgGuidedLine::AttachEndsToGuides()
{
    for (CPgPoint* end : {m_pEnd1, m_pEnd2})
        if (Owns(end))
            if (auto* onLine = dynamic_cast<CPgPointOnLine*>(end))
                onLine->SetDefiningPoints(m_pGuide1, m_pGuide2);
}

CPoint CPgGuidedLine::GuidePos(const CPgFreePoint* g) const { return g ? g->GetPos() : CPoint(); }

// Writes to l1 and l2 only if the parent line has both ends; on false they keep their previous
// values.
bool CPgGuidedLine::ParentLineEnds(CPoint& l1, CPoint& l2) const
{
    if (!GetParentLine() || !GetParentLine()->GetEnd1() || !GetParentLine()->GetEnd2())
        return false;
    l1 = GetParentLine()->GetEnd1()->GetPos();
    l2 = GetParentLine()->GetEnd2()->GetPos();
    return true;
}

// Moves an owned end onto the line through the guides, which keeps the direction of the line while
// an end is dragged. Updating the parameter is left to the caller.
void CPgGuidedLine::ProjectOnGuides(CPgPoint* end, int x, int y)
{
    if (!Owns(end) || !m_pGuide1 || !m_pGuide2)
        return;
    SetPointPos(end, PointOnLineAt(m_pGuide1->GetPos(), m_pGuide2->GetPos(), CPoint(x, y)));
}

void CPgGuidedLine::ForEachParent(const std::function<void(CPgObject*)>& fn) const
{
    // The casts give the list one common pointer type. The point is visited before the line, and a
    // missing parent is skipped.
    for (CPgObject* parent : {static_cast<CPgObject*>(GetParentPoint()), static_cast<CPgObject*>(GetParentLine())})
        if (parent)
            fn(parent);
}

void CPgGuidedLine::ForEachPart(const std::function<void(CPgObject*)>& fn) const
{
    if (Owns(m_pGuide1))
        fn(m_pGuide1);
    if (Owns(m_pGuide2))
        fn(m_pGuide2);
    // The guides come first because the ends visited here are defined by them.
    CPgLine::ForEachPart(fn);
}

void CPgGuidedLine::ShiftRemembered(int dx, int dy)
{
    // TranslateTo moves the ends; the guides have to go along, or the ends would leave their
    // carrier line.
    ShiftPoint(m_pGuide1, dx, dy);
    ShiftPoint(m_pGuide2, dx, dy);
}

void CPgGuidedLine::ReadParents(CArchive& ar, Medium m)
{
    // Line before point, as in WriteParents. The identifiers are resolved once both have been
    // read.
    ReadParentId(ar, SLOT_LINE);
    ReadParentId(ar, SLOT_POINT);
    ResolveParents(ar, m);
}

void CPgGuidedLine::WriteParents(CArchive& ar) const
{
    WriteParentId(ar, SLOT_LINE);
    WriteParentId(ar, SLOT_POINT);
}

// Replaces both guides, freeing those from an earlier state. Working with the address of each
// member lets one loop fill both, and the new guide is stored before its record is read.
void CPgGuidedLine::ReadGuides(CArchive& ar, Medium m)
{
    for (CPgFreePoint** guide : {&m_pGuide1, &m_pGuide2}) {
        if (Owns(*guide))
            delete *guide;
        auto* g = new CPgFreePoint();
        *guide = g;
        ReadPoint(ar, g, m);
    }
}

// ==== CPgParallel ======================================================================================

CPgParallel::CPgParallel() = default;

// The ends are placed first, then the guides are derived from them, and last come the parameters,
// which describe the ends relative to the guides. If no copy can be computed, the points stay at
// their provisional positions.
CPgParallel::CPgParallel(bool bAssignId, CPgPoint* point, CPgLine* line, int x, int y)
    : CPgGuidedLine(bAssignId, point, line, x, y)
{
    m_pGuide1 = NewGuide();
    m_pGuide2 = NewGuide();
    CPgPointOnLine* e1 = NewEndOnGuides();
    CPgPointOnLine* e2 = NewEndOnGuides();
    SetEnd1(e1, true);
    SetEnd2(e2, true);
    if (const auto copy = CentredCopy()) {
        SetPointPos(e1, copy->first);
        SetPointPos(e2, copy->second);
        // Guides far beyond both ends, so the ends stay between them when dragged.
        SetPointPos(m_pGuide1, PointAtFraction(e1->GetPos(), e2->GetPos(), 3));
        // With end 1 at x = 0 and end 2 at x = 100 the guides lie at 300 and -300. End 1 is then
        // midway between them, and end 2 a third of the way from guide 1 to guide 2.
        SetPointPos(m_pGuide2, PointAtFraction(e1->GetPos(), e2->GetPos(), -3));
    }
    e1->UpdateParameter();
    e2->UpdateParameter();
    UpdateBoundsFromEnds();
    UpdatePivot();
    m_nLevel = 1;
    m_ptLastPoint = GetParentPoint() ? GetParentPoint()->GetPos() : CPoint();
    RememberEnds();
}

// Gives the parent line shifted so that its middle falls on the parent point. For a line from
// (0,0) to (200,0) and the point (50,80) the result is (-50,80) and (150,80). Nothing is returned
// if a parent is missing or a step has no result.
std::optional<std::pair<CPoint, CPoint>> CPgParallel::CentredCopy() const
{
    CPoint l1, l2;
    if (!GetParentPoint() || !ParentLineEnds(l1, l2))
        return std::nullopt;
    // The offset of 100 is provisional: the shift below starts from the middle of this copy, so
    // distance and side cancel out.
    const auto n1 = OffsetAtStart(l1, l2, 100);
    if (!n1)
        return std::nullopt;
    // Moving the second end by the same vector keeps the copy parallel and equally long. The
    // differences are formed in 64 bits so that they cannot overflow.
    const auto n2 = Shifted(l2, std::int64_t(n1->x) - l1.x, std::int64_t(n1->y) - l1.y);
    if (!n2)
        return std::nullopt;
    const auto mid = PointAtFraction(*n1, *n2, 0.5);
    if (!mid)
        return std::nullopt;
    const CPoint p = GetParentPoint()->GetPos();
    const std::int64_t sx = std::int64_t(p.x) - mid->x;
    const std::int64_t sy = std::int64_t(p.y) - mid->y;
    const auto a = Shifted(*n1, sx, sy);
    const auto b = Shifted(*n2, sx, sy);
    if (!a || !b)
        return std::nullopt;
    return std::make_pair(*a, *b);
}

void CPgParallel::RememberEnds()
{
    m_ptLast1 = m_pEnd1 ? m_pEnd1->GetPos() : CPoint();
    m_ptLast2 = m_pEnd2 ? m_pEnd2->GetPos() : CPoint();
}

int CPgParallel::HitTest(int x, int y)
{
    const int hit = LineHitTest(x, y);
    // Both ends can be dragged along the line; hits elsewhere on it mean the whole line.
    if (hit == HIT_NONE || (hit == HIT_HANDLE && (m_nHitCode == HIT_END1 || m_nHitCode == HIT_END2)))
        return hit;
    m_nHitCode = HIT_INSIDE;
    return HIT_INSIDE;
}

void CPgParallel::HandleDrag(int x, int y)
{
    if (!m_pEnd1 || !m_pEnd2)
        return;
    if (m_nHitCode == HIT_END1)
        ProjectOnGuides(m_pEnd1, x, y);
    else if (m_nHitCode == HIT_END2)
        ProjectOnGuides(m_pEnd2, x, y);
    else
        return;
    UpdateBoundsFromEnds();
    m_pEnd1->UpdateParameter();
    m_pEnd2->UpdateParameter();
    // The dragged end's remembered position is renewed so that Recompute does not see it as moved
    // separately.
    if (m_nHitCode == HIT_END1)
        m_ptLast1 = m_pEnd1->GetPos();
    else
        m_ptLast2 = m_pEnd2->GetPos();
    m_ptDragLast = CPoint(x, y);
}

void CPgParallel::EndHandleDrag(int, int)
{
    // The position at release is not evaluated; the ends stay where the last HandleDrag put them,
    // and only bounds and pivot are completed.
    UpdateBoundsFromEnds();
    UpdatePivot();
}

void CPgParallel::Recompute()
{
    if (m_pEnd1 && m_pEnd2) {
        // An end that differs from its remembered position was moved by the user. Its new place is
        // accepted as a parameter, and the guides are not rebuilt in that call.
        if (m_pEnd1->GetPos() != m_ptLast1) {
            // End 1 was dragged as a point of its own.
            m_ptLast1 = m_pEnd1->GetPos();
            m_pEnd1->UpdateParameter();
        } else if (m_pEnd2->GetPos() != m_ptLast2) {
            m_ptLast2 = m_pEnd2->GetPos();
            m_pEnd2->UpdateParameter();
        } else if (const auto copy = CentredCopy()) {
            // With both ends where they were, a parent must have changed. The guides are laid out
            // anew from the copy and the ends return to their old parameters, so a length set by
            // dragging keeps its proportion to the parent line.
            SetPointPos(m_pGuide1, PointAtFraction(copy->first, copy->second, 3));
            SetPointPos(m_pGuide2, PointAtFraction(copy->first, copy->second, -3));
            m_pEnd1->Recompute();
            m_pEnd2->Recompute();
            RememberEnds();
            // No null check is needed here, because CentredCopy has a result only if the parent
            // point exists.
            m_ptLastPoint = GetParentPoint()->GetPos();
        }
    }
    UpdateBoundsFromEnds();
    UpdatePivot();
}

bool CPgParallel::DependsOn(int id) const
{
    if ((m_pEnd1 && id == m_pEnd1->GetId()) || (m_pEnd2 && id == m_pEnd2->GetId()))
        return true;
    return CPgGuidedLine::DependsOn(id);
}

void CPgParallel::ShiftRemembered(int dx, int dy)
{
    CPgGuidedLine::ShiftRemembered(dx, dy);
    // The remembered ends must move together with the real ones, or the next Recompute would treat
    // the move as a drag of end 1.
    Nudge(m_ptLastPoint, dx, dy);
    Nudge(m_ptLast1, dx, dy);
    Nudge(m_ptLast2, dx, dy);
}

void CPgParallel::WriteFields(CArchive& ar, Medium m)
{
    WriteParents(ar);
    ar.WriteInt32(0); // 8 reserved bytes
    ar.WriteInt32(0);
    WritePointXY(ar, m_ptLastPoint);
    WritePointXY(ar, m_ptLast1);
    WritePointXY(ar, m_ptLast2);
    // The guides are written before the ends, which matches the order in ReadFields.
    WritePoint(ar, m_pGuide1, m);
    WritePoint(ar, m_pGuide2, m);
    WritePoint(ar, m_pEnd1, m);
    WritePoint(ar, m_pEnd2, m);
}

void CPgParallel::ReadFields(CArchive& ar, Medium m)
{
    ReadParents(ar, m);
    ar.ReadInt32();
    ar.ReadInt32();
    m_ptLastPoint = ReadPointXY(ar);
    m_ptLast1 = ReadPointXY(ar);
    m_ptLast2 = ReadPointXY(ar);
    ReadGuides(ar, m);
    DropPoint(m_pEnd1);
    DropPoint(m_pEnd2);
    for (const bool first : {true, false}) {
        auto* p = new CPgPointOnLine();
        first ? SetEnd1(p, true) : SetEnd2(p, true);
        ReadPoint(ar, p, m);
    }
    // Done last, when guides and ends have both been read and replaced.
    AttachEndsToGuides();
}

void CPgParallel::WriteDragState(CArchive& ar, bool bUndo)
{
    // The remembered positions are stored with the ends because Recompute, which ReadJournal calls
    // afterwards, compares the two. The guides are not part of this record.
    WritePointXY(ar, m_ptLastPoint);
    WritePointXY(ar, m_ptLast1);
    WritePointXY(ar, m_ptLast2);
    for (CPgPoint* end : {m_pEnd1, m_pEnd2}) {
        if (!end)
            continue;
        if (bUndo)
            end->WriteUndo(ToCode(JournalOp::Reshape));
        else
            end->WriteRedo(ToCode(JournalOp::Reshape));
    }
}

void CPgParallel::ReadDragState(CArchive& ar, bool bUndo)
{
    m_ptLastPoint = ReadPointXY(ar);
    m_ptLast1 = ReadPointXY(ar);
    m_ptLast2 = ReadPointXY(ar);
    for (CPgPoint* end : {m_pEnd1, m_pEnd2}) {
        if (!end)
            continue;
        if (bUndo)
            end->ReadUndo(ToCode(JournalOp::Reshape));
        else
            end->ReadRedo(ToCode(JournalOp::Reshape));
    }
}

// ==== CPgPerpendicular ===================================================================================

CPgPerpendicular::CPgPerpendicular() = default;

// Chooses between two forms. If the point lies on the base, both ends are owned and the line
// extends to either side; otherwise it runs from the point to its foot on the base, and only the
// foot is owned.
CPgPerpendicular::CPgPerpendicular(bool bAssignId, CPgPoint* point, CPgLine* line, int x, int y)
    : CPgGuidedLine(bAssignId, point, line, x, y)
{
    m_pGuide1 = NewGuide();
    m_pGuide2 = NewGuide();
    const auto foot = Foot();
    if (foot)
        PlaceGuides(*foot, 100);
    CPgPointOnLine* e2 = NewEndOnGuides();
    SetEnd2(e2, true);
    CPoint l1, l2;
    const bool onLine = point && ParentLineEnds(l1, l2) && IsNearSegment(l1, l2, point->GetPos(), 0, 4);
    if (onLine) {
        m_bFromPoint = 0;
        // The ends start exactly on the guides, 100 to either side of the foot.
        SetPointPos(e2, m_pGuide2->GetPos());
        CPgPointOnLine* e1 = NewEndOnGuides();
        SetEnd1(e1, true);
        SetPointPos(e1, m_pGuide1->GetPos());
        e1->UpdateParameter();
    } else {
        m_bFromPoint = 1;
        // End 2 is the foot of the perpendicular. If there is none, SetPointPos leaves the end at
        // its provisional place.
        SetPointPos(e2, foot);
        SetEnd1(point, false);
    }
    e2->UpdateParameter();
    UpdateBoundsFromEnds();
    UpdatePivot();
    m_nLevel = 1;
}

std::optional<CPoint> CPgPerpendicular::Foot() const
{
    CPoint l1, l2;
    if (!GetParentPoint() || !ParentLineEnds(l1, l2))
        return std::nullopt;
    return FootOfPerpendicular(GetParentPoint()->GetPos(), l1, l2);
}

// Puts the guides at halfLength on either side of the foot, at right angles to the base. Measuring
// toward the farther end also gives a usable direction when the foot coincides with one end of the
// base.
void CPgPerpendicular::PlaceGuides(CPoint foot, int halfLength)
{
    CPoint l1, l2;
    if (!ParentLineEnds(l1, l2))
        return;
    // The normal is taken toward the farther end, so guide 1 stays on the same
    // side of the base whichever end that is.
    if (Distance(l2, foot) >= Distance(l1, foot)) {
        SetPointPos(m_pGuide1, OffsetAtStart(foot, l2, -halfLength));
        SetPointPos(m_pGuide2, OffsetAtStart(foot, l2, halfLength));
    } else {
        // The direction toward l1 is opposite to the one toward l2, so the signs are exchanged and
        // guide 1 stays on its side. With a base from (0,0) to (200,0), a foot at (50,0) takes the
        // first branch and one at (150,0) takes this one.
        SetPointPos(m_pGuide1, OffsetAtStart(foot, l1, halfLength));
        SetPointPos(m_pGuide2, OffsetAtStart(foot, l1, -halfLength));
    }
}

// Expects the guides in their new place, since the owned ends are recomputed along them. A line
// that starts at the parent point picks that point up again from its slot.
void CPgPerpendicular::RecomputeEnds()
{
    if (Owns(m_pEnd2))
        m_pEnd2->Recompute();
    if (Owns(m_pEnd1))
        m_pEnd1->Recompute();
    if (m_bFromPoint)
        SetEnd1(GetParentPoint(), false);
}

int CPgPerpendicular::HitTest(int x, int y)
{
    const int hit = LineHitTest(x, y);
    if (hit == HIT_NONE)
        return hit;
    // A handle must be an owned end: end 2 in both forms, and end 1 only if it is not the parent
    // point.
    if (hit == HIT_HANDLE && (m_nHitCode == HIT_END2 || (m_nHitCode == HIT_END1 && !m_bFromPoint)))
        return hit;
    m_nHitCode = HIT_INSIDE;
    return HIT_INSIDE;
}

// Only the position changes during the drag; parameter and bounds follow in EndHandleDrag.
void CPgPerpendicular::HandleDrag(int x, int y)
{
    if (m_nHitCode == HIT_END1 && !m_bFromPoint)
        ProjectOnGuides(m_pEnd1, x, y);
    else if (m_nHitCode == HIT_END2)
        ProjectOnGuides(m_pEnd2, x, y);
    m_ptDragLast = CPoint(x, y);
}

void CPgPerpendicular::EndHandleDrag(int, int)
{
    for (CPgPoint* end : {m_pEnd1, m_pEnd2}) {
        if (Owns(end)) {
            // Taking the parameter from the final position lets the next Recompute keep the end
            // there.
            end->UpdateParameter();
            end->UpdateBounds();
        }
    }
    UpdateBoundsFromEnds();
}

void CPgPerpendicular::Recompute()
{
    // Returns the guides to a half-length of 100, whatever a stretch made of them. Without a foot
    // they stay in place.
    if (const auto foot = Foot())
        PlaceGuides(*foot, 100);
    RecomputeEnds();
    UpdateBoundsFromEnds();
    UpdatePivot();
}

// The guides, not the ends, are the basis of the stretch, because the ends are derived from them.
void CPgPerpendicular::BeginStretch()
{
    m_ptGuideSnap1 = GuidePos(m_pGuide1);
    m_ptGuideSnap2 = GuidePos(m_pGuide2);
}

void CPgPerpendicular::Stretch(int oldL, int oldT, int oldR, int, int newL, int newT, int newR, int)
{
    const auto k = StretchFactor(oldL, oldR, newL, newR);
    if (!k)
        return;
    SetPointPos(m_pGuide1, StretchPoint(m_ptGuideSnap1, oldL, oldT, newL, newT, *k));
    SetPointPos(m_pGuide2, StretchPoint(m_ptGuideSnap2, oldL, oldT, newL, newT, *k));
    // The guides keep their stretched half-length until a parent moves.
    if (const auto foot = Foot()) {
        // The stretched guides supply only the new half-length, measured from the foot to guide 1.
        // PlaceGuides then sets them at right angles to the base again.
        if (const auto s = RoundedDistance(*foot, GuidePos(m_pGuide1)))
            PlaceGuides(*foot, *s);
    }
    RecomputeEnds();
    UpdateBoundsFromEnds();
    UpdatePivot();
}

bool CPgPerpendicular::DependsOn(int id) const
{
    // If the line starts at the parent point, end 1 is a parent and the question is left to the
    // base class.
    if ((m_pEnd2 && id == m_pEnd2->GetId()) || (!m_bFromPoint && m_pEnd1 && id == m_pEnd1->GetId()))
        return true;
    return CPgGuidedLine::DependsOn(id);
}

void CPgPerpendicular::ShiftRemembered(int dx, int dy) { CPgGuidedLine::ShiftRemembered(dx, dy); }

void CPgPerpendicular::Serialize(CArchive& ar)
{
    // In this form WriteFields leaves the foot out of files, so its identifier travels in
    // m_nReserved, from which the loading side takes it. It has to be set before the base class
    // writes the record.
    if (ar.IsStoring() && m_bFromPoint && m_pEnd2)
        m_nReserved = m_pEnd2->GetId();
    CPgLine::Serialize(ar);
}

void CPgPerpendicular::SaveTo(CMemFile& file)
{
    // The clipboard record lacks the foot in the same way and needs its identifier for the paste
    // map.
    if (m_bFromPoint && m_pEnd2)
        m_nReserved = m_pEnd2->GetId();
    CPgLine::SaveTo(file);
}

void CPgPerpendicular::WriteFields(CArchive& ar, Medium m)
{
    WriteParents(ar);
    WritePointXY(ar, m_ptGuideSnap1);
    WritePointXY(ar, m_ptGuideSnap2);
    ar.WriteInt32(m_bFromPoint);
    WritePoint(ar, m_pGuide1, m);
    WritePoint(ar, m_pGuide2, m);
    // Which points follow depends on the form and the medium: with two owned ends both are
    // written, with a foot it is written for the journal only. ReadFields makes the same
    // distinction.
    if (!m_bFromPoint) {
        WritePoint(ar, m_pEnd1, m);
        WritePoint(ar, m_pEnd2, m);
    } else if (m == Medium::Undo || m == Medium::Redo) {
        // The journal keeps the foot's record: undo gives back its state exactly.
        WritePoint(ar, m_pEnd2, m);
    }
}

void CPgPerpendicular::ReadFields(CArchive& ar, Medium m)
{
    ReadParents(ar, m);
    m_ptGuideSnap1 = ReadPointXY(ar);
    m_ptGuideSnap2 = ReadPointXY(ar);
    m_bFromPoint = ar.ReadInt32();
    // An impossible value fails the archive and is then treated as the form with a foot, for which
    // a file or paste creates no end 2 once the archive has failed.
    if (m_bFromPoint != 0 && m_bFromPoint != 1) {
        ar.SetError();
        m_bFromPoint = 1;
    }
    ReadGuides(ar, m);
    // For a line from a point, end 1 is shared, so this only empties the slot; the parent point
    // itself is not deleted.
    DropPoint(m_pEnd1);
    DropPoint(m_pEnd2);
    if (!m_bFromPoint) {
        for (const bool first : {true, false}) {
            auto* e = new CPgPointOnLine();
            first ? SetEnd1(e, true) : SetEnd2(e, true);
            ReadPoint(ar, e, m);
        }
    } else if (m == Medium::Undo || m == Medium::Redo) {
        auto* e2 = new CPgPointOnLine();
        SetEnd2(e2, true);
        ReadPoint(ar, e2, m);
    } else if (!ar.Failed()) {
        // The foot is rebuilt from the parents, so parents and guides must have been read by now.
        SetEnd2(NewFoot(m), true);
    }
    if (m_bFromPoint)
        SetEnd1(GetParentPoint(), false);
    AttachEndsToGuides();
}

// Recreates the foot that files and clipboard do not store: it is placed from the parents, given
// its parameter along the guides, and finally given an identifier.
CPgPointOnLine* CPgPerpendicular::NewFoot(Medium m)
{
    // No identifier from the counter yet: which one the foot takes depends on the medium.
    auto* foot = new CPgPointOnLine(false, m_pGuide1, m_pGuide2, 0, 0, false);
    foot->SetOwner(this);
    foot->SetLevel(1);
    // Made with the line, the foot took the line's attributes; invisible, they show nowhere.
    foot->SetLineAttr(m_lineAttr);
    SetPointPos(foot, Foot());
    foot->UpdateParameter();
    CDocServices* doc = GetActiveServices();
    if (m == Medium::Clipboard) {
        // Like every pasted object: its old identifier into the paste map (unless
        // another object of the block holds it), a new one from the counter.
        const CPgFigure* figure = GetFigure();
        // LookupPasted tells whether the old identifier is already taken within the pasted block.
        // If it is, or if there is none, the foot just gets a fresh number.
        if (m_nReserved > 0 && figure && !figure->LookupPasted(m_nReserved))
            foot->RegisterPasted(m_nReserved);
        else if (doc)
            foot->SetId(doc->TakeNextId());
    } else if (doc) {
        // Objects read later may be built on the foot: they name it by this identifier.
        foot->SetId(doc->BorrowId(foot, FreeReservedId()));
    }
    return foot;
}

// Returns the stored identifier of the foot if it can still be used, otherwise 0. It is refused if
// it is not positive or belongs to this line, one of its guides, the figure or an object the
// figure holds.
int CPgPerpendicular::FreeReservedId() const
{
    const int id = m_nReserved;
    if (id <= 0 || id == m_nId || (m_pGuide1 && id == m_pGuide1->GetId()) || (m_pGuide2 && id == m_pGuide2->GetId()))
        return 0;
    const CPgFigure* figure = GetFigure();
    if (figure && (id == figure->GetId() || figure->HoldsId(id)))
        return 0;
    return id;
}

void CPgPerpendicular::WriteDragState(CArchive&, bool bUndo)
{
    // End 2 comes before end 1 here, and ReadDragState uses the same order. A shared end 1 is
    // skipped because the parent point is not this line's to record.
    for (CPgPoint* end : {m_pEnd2, m_pEnd1}) {
        if (!Owns(end))
            continue;
        if (bUndo)
            end->WriteUndo(ToCode(JournalOp::Reshape));
        else
            end->WriteRedo(ToCode(JournalOp::Reshape));
    }
}

void CPgPerpendicular::ReadDragState(CArchive&, bool bUndo)
{
    for (CPgPoint* end : {m_pEnd2, m_pEnd1}) {
        if (!Owns(end))
            continue;
        if (bUndo)
            end->ReadUndo(ToCode(JournalOp::Reshape));
        else
            end->ReadRedo(ToCode(JournalOp::Reshape));
    }
}

// ==== Registration ===================================================================================

void RegisterLineClasses(CPlaneRegistry& r)
{
    using Inputs = const std::vector<CSlateBase*>&;
    // Registers for each kind of line how an empty object is made for loading and how its tool
    // builds a new one. Only the free line starts from a mouse position.
    r.Register({TC_FREE_LINE, CPlaneRegistry::Create<CPgFreeLine>,
                {{ID_DRAW_LINE, [](int x, int y) -> CPgObject* { return new CPgFreeLine(true, x, y); }}}});
    r.Register({TC_SEGMENT, CPlaneRegistry::Create<CPgSegment>,
                {{ID_SEGMENT, nullptr, nullptr, [](Inputs in) {
                      CToolMade made;
                      // Both points must be present; otherwise the empty result tells the caller
                      // that nothing was made.
                      if (InputPoint(in, 0) && InputPoint(in, 1))
                          made.first = new CPgSegment(true, InputPoint(in, 0), InputPoint(in, 1));
                      return made;
                  }}}});
    // Always a pair, one beyond each end; both are selected.
    r.Register({TC_EXTENSION, CPlaneRegistry::Create<CPgExtension>,
                {{ID_EXTENSION, nullptr, nullptr, [](Inputs in) {
                      CToolMade made;
                      if (CPgLine* line = InputLine(in, 0)) {
                          // Index 0 continues the line beyond its end 2, index 1 beyond its end 1.
                          made.first = new CPgExtension(true, line, 0, 0, 0);
                          made.second = new CPgExtension(true, line, 1, 0, 0);
                      }
                      return made;
                  }}}});
    r.Register({TC_PARALLEL, CPlaneRegistry::Create<CPgParallel>,
                {{ID_PARALLEL, nullptr, nullptr, [](Inputs in) {
                      CToolMade made;
                      // The point is input 0 and the line input 1, whereas the parent slots are
                      // assigned by name in the CPgGuidedLine constructor.
                      if (InputPoint(in, 0) && InputLine(in, 1))
                          made.first = new CPgParallel(true, InputPoint(in, 0), InputLine(in, 1), 0, 0);
                      return made;
                  }}}});
    // Made with its right-angle mark.
    r.Register({TC_PERPENDICULAR, CPlaneRegistry::Create<CPgPerpendicular>,
                {{ID_PERPENDICULAR, nullptr, nullptr, [](Inputs in) {
                      CToolMade made;
                      if (InputPoint(in, 0) && InputLine(in, 1)) {
                          auto* perpendicular = new CPgPerpendicular(true, InputPoint(in, 0), InputLine(in, 1), 0, 0);
                          made.first = perpendicular;
                          // The mark refers to the perpendicular, so it can be made only after it,
                          // and it is returned separately from the line itself.
                          made.extra = new CPgRightAngleMark(true, perpendicular, InputLine(in, 1));
                      }
                      return made;
                  }}}});
}
