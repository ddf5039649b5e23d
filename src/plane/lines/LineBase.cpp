/*
 * Implements what the straight objects have in common: drawing, hit testing, dragging, rotating
 * and journalling one segment between two point objects. Two ownership flags steer it: an owned
 * end is moved, turned, restored and deleted by the line, while a shared end stays where its own
 * object puts it. A drag begins by remembering the mouse position, and a move then adds only the
 * difference since the last step, while a rotation works from snapshots of the ends. Once the ends
 * have moved, the bounds are fitted to them again, because they are derived from the end
 * positions.
 */
#include "plane/lines/Lines.h"

#include "attributes/StyledStroke.h"
#include "core/Geometry.h"
#include "plane/base/PgFigure.h"
#include "plane/base/PlaneRegistry.h"
#include "plane/base/PlaneUtil.h"
#include "plane/points/Points.h"
#include "platform/Archive.h"
#include "platform/DC.h"
#include "platform/MemFile.h"
#include "platform/Units.h"

#include <utility>

// ==== CPgLine ====================================================================

CPgLine::CPgLine() = default;

CPgLine::CPgLine(bool bAssignId, int x, int y) : CPgObject(bAssignId, x, y) {}

CPgLine::~CPgLine()
{
    // When both pointers name one object, two set flags would delete it twice below. Clearing end
    // 2 first leaves a single delete, decided by end 1's flag.
    if (m_pEnd2 == m_pEnd1)
        SetEnd2(nullptr, false);
    DropPoint(m_pEnd1);
    DropPoint(m_pEnd2);
}

bool CPgLine::Owns(const CPgObject* p) const
{
    // Ends are told apart by flag: a shared end may already be gone while this
    // line is being destroyed (the figure deletes parents first).
    if (!p)
        return false;
    // If both ends are the same object, end 1's flag answers for it. The two comparisons use only
    // the pointer value and never look into the point.
    if (p == m_pEnd1)
        return m_bOwnsEnd1;
    if (p == m_pEnd2)
        return m_bOwnsEnd2;
    // Points other than the ends, such as guides, are asked for their owner, so p must still be
    // alive here.
    return p->GetOwner() == this;
}

void CPgLine::SetEnd1(CPgPoint* p, bool bOwned)
{
    m_pEnd1 = p;
    // A null end is never marked as owned. The previous end is overwritten without being deleted,
    // so an owned one has to go through DropPoint first.
    m_bOwnsEnd1 = p && bOwned;
}

void CPgLine::SetEnd2(CPgPoint* p, bool bOwned)
{
    m_pEnd2 = p;
    m_bOwnsEnd2 = p && bOwned;
}

// The pointer comes by reference because its address, not the point it names, tells which end is
// being dropped and so which flag to clear. The flags are cleared only after Owns has read them;
// the other way round, an owned point would not be deleted.
void CPgLine::DropPoint(CPgPoint*& p)
{
    if (Owns(p))
        delete p;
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

bool CPgLine::StretchPair(CPgPoint* a, CPoint sa, CPgPoint* b, CPoint sb, int oldL, int oldT, int oldR, int newL,
                          int newT, int newR)
{
    // The factor comes from the widths alone and serves both axes, so the height of the new box
    // has no say. Because sa and sb are snapshots from the start of the stretch, rounding does not
    // pile up from step to step.
    const auto k = StretchFactor(oldL, oldR, newL, newR);
    if (!k)
        return false;
    SetPointPos(a, StretchPoint(sa, oldL, oldT, newL, newT, *k));
    SetPointPos(b, StretchPoint(sb, oldL, oldT, newL, newT, *k));
    return true;
}

void CPgLine::ShiftPoint(CPgPoint* p, int dx, int dy)
{
    if (p)
        p->MoveBy(dx, dy);
}

void CPgLine::UpdateBoundsFromEnds(bool bSharedEndsToo)
{
    if (!m_pEnd1 || !m_pEnd2)
        return;
    const CPoint a = m_pEnd1->GetPos();
    const CPoint b = m_pEnd2->GetPos();
    if (bSharedEndsToo) {
        SetBoundRect(a.x, a.y, b.x, b.y);
        return;
    }
    // The qualified call goes past this class's own SetBoundRect, which would refit both ends
    // whoever owns them.
    CSlateBase::SetBoundRect(a.x, a.y, b.x, b.y);
    if (m_bOwnsEnd1)
        m_pEnd1->UpdateBounds();
    if (m_bOwnsEnd2)
        m_pEnd2->UpdateBounds();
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
    // The order of the tests matters: the ends lie on the segment, so testing the segment first
    // would report them as an edge. The return value says what kind of thing was hit, and
    // m_nHitCode says which end, which HandleDrag needs later. The rotation result leaves this
    // function without setting m_nHitCode here.
    if (GetTypeCode() == TC_FREE_LINE && HitRotation(x, y, 6))
        return HIT_ROTATE;
    if (m_pEnd1 && m_pEnd2 && GetInvalidRect().Contains(x, y)) {
        const CPoint q(x, y);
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

bool CPgLine::NearSegment(int x, int y) const
{
    return m_pEnd1 && m_pEnd2
        && IsNearSegment(m_pEnd1->GetPos(), m_pEnd2->GetPos(), CPoint(x, y), DrawnWidthUnits(m_lineAttr), 0);
}

// Both ends count here, owned or shared. A click near neither gives the line itself, even when it
// is far away, so the result is no proof of a hit.
CPgObject* CPgLine::HitPart(int x, int y)
{
    for (CPgPoint* end : {m_pEnd1, m_pEnd2})
        if (end && IsNearPoint(end->GetPos(), CPoint(x, y), end->GetDisplayRadiusUnits(), 0))
            return end;
    return this;
}

// An identifier that matches neither end also gives the line, so a caller that needs certainty
// must compare the identifier of the result.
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
    if (Owns(m_pEnd1))
        ShiftPoint(m_pEnd1, dx, dy);
    if (Owns(m_pEnd2))
        ShiftPoint(m_pEnd2, dx, dy);
    ShiftRemembered(dx, dy);
    // Moving the reference on makes the next call add only the new movement: from (10, 10) to (13,
    // 14) and then (15, 14), the ends shift by (3, 4) and then (2, 0).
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
    // A release at the last drag position shifts by zero. The pivot is left alone during the drag
    // and catches up here.
    TranslateTo(x, y);
    UpdateBoundsFromEnds();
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
    // RotateDrag turns these snapshots by the whole angle since the start, so the rounding of one
    // step is not carried into the next. A missing end leaves a default point, which is not used
    // because Owns rejects null.
    m_ptSnap1 = m_pEnd1 ? m_pEnd1->GetPos() : CPoint();
    m_ptSnap2 = m_pEnd2 ? m_pEnd2->GetPos() : CPoint();
    BeginTurn(x, y);
}

void CPgLine::RotateDrag(int x, int y)
{
    // A true result means the step has been dealt with, and the ends must stay as they are.
    if (TurnDragStep(x, y))
        return;
    const CPoint cur(x, y);
    if (Owns(m_pEnd1))
        SetPointPos(m_pEnd1, RotateLike(m_ptPivot, m_ptDragStart, cur, m_ptSnap1));
    if (Owns(m_pEnd2))
        SetPointPos(m_pEnd2, RotateLike(m_ptPivot, m_ptDragStart, cur, m_ptSnap2));
    TurnHandleToward(cur);
}

void CPgLine::EndRotate()
{
    // UpdatePivot is not called here, as it would pull a pivot the user has moved back to the
    // midpoint.
    RestHandleAfterPivotDrag();
    UpdateBoundsFromEnds();
}

int CPgLine::RotateTo(int angle)
{
    // Unlike RotateDrag, this turns the ends from their current positions, by the difference
    // TakeAngle returns.
    const int delta = TakeAngle(angle);
    for (CPgPoint* end : {m_pEnd1, m_pEnd2})
        if (Owns(end))
            SetPointPos(end, RotatePoint(m_ptPivot, end->GetPos(), delta));
    UpdateBoundsFromEnds();
    UpdateHandle();
    return 0;
}

// ---- Dependencies ---------------------------------------------------------------------------

void CPgLine::Recompute()
{
    // Shared ends are objects of their own, already placed (parents come first): a
    // star's hub would otherwise be refitted once per spoke at every step of a drag.
    UpdateBoundsFromEnds(false);
    UpdatePivot();
}

// ---- Journal ------------------------------------------------------------------------------------

void CPgLine::WriteTurnState(CArchive& ar)
{
    // Both positions are written whoever owns the ends, and a default point stands in for a
    // missing one, so ReadTurnState can count on two points.
    WritePointXY(ar, m_pEnd1 ? m_pEnd1->GetPos() : CPoint());
    WritePointXY(ar, m_pEnd2 ? m_pEnd2->GetPos() : CPoint());
}

void CPgLine::ReadTurnState(CArchive& ar)
{
    // Both points are read before anything is applied, so a failed read leaves the ends untouched.
    const CPoint p1 = ReadPointXY(ar);
    const CPoint p2 = ReadPointXY(ar);
    if (ar.Failed())
        return;
    // Only owned ends are this line's to put back, and only those that moved: the
    // parameter of one that stayed, derived again from its rounded position, would
    // put it elsewhere at the next recompute.
    const std::pair<CPgPoint*, CPoint> ends[2] = {{m_pEnd1, p1}, {m_pEnd2, p2}};
    for (const auto& [end, pos] : ends) {
        if (Owns(end) && end->GetPos() != pos) {
            end->SetPos(pos);
            // Without a new parameter, an end that slides on a line would return to its old
            // fraction at the next recompute.
            end->UpdateParameter();
        }
    }
}

void CPgLine::AfterJournalRead(JournalStep step, bool)
{
    if (step == JournalStep::Whole || step == JournalStep::Drag)
        Recompute();
    else if (step == JournalStep::Turn)
        UpdateBoundsFromEnds(); // the restored pivot stays: a pivot the user moved is part of the state
}
