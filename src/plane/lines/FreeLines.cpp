/*
 * Implements three kinds of line that differ in who owns their ends. A free line owns both, a
 * segment borrows two parent points, and an extension borrows one end of its parent line and owns
 * a second point lying on that line. Dragging and stretching move the owned ends, after which the
 * bounds are brought up to date. The extension also remembers where its free end last rested, and
 * Recompute compares against that to tell a moved parent from a moved end.
 */
#include "plane/lines/Lines.h"

#include "core/Geometry.h"
#include "plane/base/PgFigure.h"
#include "plane/base/PlaneUtil.h"
#include "plane/points/Points.h"
#include "platform/Archive.h"

#include <cstdlib>

// ==== CPgFreeLine =================================================================================

CPgFreeLine::CPgFreeLine() { m_nLevel = 0; }

// Both ends start on the same spot, with radii of 0, and belong to the line; drawing then pulls
// them apart.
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

void CPgFreeLine::DrawTracker()
{
    CPgLine::DrawTracker();
    DrawShownRotationHandle();
}

// Moves the end that the last hit test chose, by the step since the previous drag point rather
// than to the cursor itself, so an end grabbed slightly off centre does not jump.
void CPgFreeLine::HandleDrag(int x, int y)
{
    StepTo(m_ptDragLast, x, y, [this](int dx, int dy) {
        if (m_nHitCode == HIT_END1)
            ShiftPoint(m_pEnd1, dx, dy);
        else if (m_nHitCode == HIT_END2)
            ShiftPoint(m_pEnd2, dx, dy);
        UpdateBoundsFromEnds();
    });
}

void CPgFreeLine::EndHandleDrag(int x, int y)
{
    HandleDrag(x, y); // a release away from the last move point still counts
    UpdateBoundsFromEnds();
    UpdatePivot();
}

// Remembers both ends as they are before the stretch. Each Stretch call scales from these
// positions and not from its own last result, so rounding does not pile up.
void CPgFreeLine::BeginStretch()
{
    m_ptSnap1 = m_pEnd1 ? m_pEnd1->GetPos() : CPoint();
    m_ptSnap2 = m_pEnd2 ? m_pEnd2->GetPos() : CPoint();
}

void CPgFreeLine::Stretch(int oldL, int oldT, int oldR, int, int newL, int newT, int newR, int)
{
    if (StretchPair(m_pEnd1, m_ptSnap1, m_pEnd2, m_ptSnap2, oldL, oldT, oldR, newL, newT, newR))
        UpdateBoundsFromEnds();
}

void CPgFreeLine::EndStretch() { UpdatePivot(); }

// With Ctrl held, the end is forced onto the horizontal or vertical through end 1, whichever is
// nearer. From (100, 100), a cursor at (160, 120) has dx 60 and dy 20 and gives (160, 100). An
// exact diagonal, where neither is nearer, is left as it is.
CPoint CPgFreeLine::Snapped(int flags, int x, int y) const
{
    if (!(flags & MK_CONTROL) || !m_pEnd1)
        return CPoint(x, y);
    const CPoint a = m_pEnd1->GetPos();
    // The differences are taken in 64 bits, as two far apart int coordinates could overflow.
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
    SetPointPos(m_pEnd1, CPoint(x, y));
    SetPointPos(m_pEnd2, CPoint(x, y));
    UpdateBoundsFromEnds();
    DrawOutline();
    return 0;
}

int CPgFreeLine::CreateMouseMove(int flags, int x, int y)
{
    RedrawOutline([&] {
        SetPointPos(m_pEnd2, Snapped(flags, x, y));
        UpdateBoundsFromEnds();
    });
    return 0;
}

int CPgFreeLine::CreateButtonUp(int flags, int x, int y)
{
    EndDrawing([&] {
        // Snaps in the same way as the mouse move, so the finished line matches the outline last
        // shown.
        SetPointPos(m_pEnd2, Snapped(flags, x, y));
        UpdateBoundsFromEnds();
        UpdatePivot();
    });
    return 0;
}

// The line's own ends count as well, so a query by the identifier of either end is answered with
// true.
bool CPgFreeLine::DependsOn(int id) const
{
    if ((m_pEnd1 && m_pEnd1->GetId() == id) || (m_pEnd2 && m_pEnd2->GetId() == id))
        return true;
    return CPgLine::DependsOn(id);
}

// Both ends are stored whole, end 1 first; ReadFields relies on that order.
void CPgFreeLine::WriteFields(CArchive& ar, Medium m)
{
    WritePart(ar, m_pEnd1, m);
    WritePart(ar, m_pEnd2, m);
}

void CPgFreeLine::ReadFields(CArchive& ar, Medium m)
{
    ResolveParents(ar, m); // none: a pasted line takes its new identifier
    // The present ends are dropped first, since the loop below puts new points in their place.
    DropPoint(m_pEnd1);
    DropPoint(m_pEnd2);
    for (const bool first : {true, false}) {
        auto* p = new CPgFreePoint();
        first ? SetEnd1(p, true) : SetEnd2(p, true);
        ReadPart(ar, p, m);
    }
    UpdateBoundsFromEnds();
}

void CPgFreeLine::WriteDragState(CArchive&, bool bUndo)
{
    for (CPgPoint* end : {m_pEnd1, m_pEnd2})
        WritePartDrag(end, bUndo);
}

void CPgFreeLine::ReadDragState(CArchive&, bool bUndo)
{
    for (CPgPoint* end : {m_pEnd1, m_pEnd2})
        ReadPartDrag(end, bUndo);
}

// ==== CPgSegment ==================================================================================

CPgSegment::CPgSegment()
{
    m_nLevel = 2;
    DeclareParents({FAMILY_POINT, FAMILY_POINT});
}

// The points serve both as parents and as ends. They are passed to SetEnd1 and SetEnd2 with false
// because the segment borrows them and must not delete them.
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

// A segment offers no end handles: the result is either inside or nothing, and its ends are moved
// as points of their own.
int CPgSegment::HitTest(int x, int y)
{
    m_nHitCode = NearSegment(x, y) ? HIT_INSIDE : HIT_NONE;
    return m_nHitCode;
}

int CPgSegment::GetEnd1Id() const { return ParentId(0); }
int CPgSegment::GetEnd2Id() const { return ParentId(1); }

// Only the parents' identifiers are stored; the ends are found again from them when reading.
void CPgSegment::WriteFields(CArchive& ar, Medium)
{
    WriteParentId(ar, 0);
    WriteParentId(ar, 1);
}

void CPgSegment::ReadFields(CArchive& ar, Medium m)
{
    ReadParentId(ar, 0);
    ReadParentId(ar, 1);
    if (ar.Failed())
        return;
    // The parents must be resolved before the ends are taken from them.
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

// An nEnd of 1 extends the parent beyond its end 1; any other value is stored as 0 and extends it
// beyond end 2.
CPgExtension::CPgExtension(bool bAssignId, CPgLine* parent, int nEnd, int x, int y)
    : CPgLine(bAssignId, x, y), m_nEnd(nEnd == 1 ? 1 : 0)
{
    DeclareParents({FAMILY_LINE});
    SetParent(0, parent);
    m_nLevel = 1;
    m_lineAttr.nStyle = LS_DASH;
    SetEnd1(FixedEnd(), false);
    auto* free = new CPgPointOnLine(true, parent, x, y, false);
    free->SetOwner(this);
    SetEnd2(free, true);
    // A new extension reaches 30 % of the parent's length beyond the fixed end.
    if (parent && parent->GetEnd1() && parent->GetEnd2()) {
        // Fractions run from the parent's end 1 to its end 2. For a parent from (0, 0) to (100,
        // 0), 1.3 gives (130, 0) beyond end 2 and -0.3 gives (-30, 0) beyond end 1.
        SetPointPos(free, PointAtFraction(parent->GetEnd1()->GetPos(), parent->GetEnd2()->GetPos(),
                                          m_nEnd == 0 ? 1.3 : -0.3));
        free->UpdateParameter();
        // Settle on what the kept parameter gives, so a later recomputation (undo,
        // redo, a load) lands on the same point.
        free->Recompute();
    }
    UpdateBoundsFromEnds();
    m_ptLast = End2Pos();
}

// Looked up from the parent each time, because the parent may have exchanged its end points since.
CPgPoint* CPgExtension::FixedEnd() const
{
    if (!GetParentLine())
        return nullptr;
    return m_nEnd == 1 ? GetParentLine()->GetEnd1() : GetParentLine()->GetEnd2();
}

CPoint CPgExtension::End2Pos() const { return m_pEnd2 ? m_pEnd2->GetPos() : CPoint(); }

void CPgExtension::ProjectFreeEnd(int x, int y)
{
    if (!GetParentLine() || !GetParentLine()->GetEnd1() || !GetParentLine()->GetEnd2())
        return;
    SetPointPos(m_pEnd2, PointOnLineAt(GetParentLine()->GetEnd1()->GetPos(), GetParentLine()->GetEnd2()->GetPos(), CPoint(x, y)));
}

// Keeps the extension outside its parent. The free end lies on the parent's line, so being within
// the rectangle spanned by the parent's ends means lying between them; it is then set to the
// fraction that ResetParameter gives.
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
        m_pEnd2->Recompute();
    }
}

// Only the free end counts as a handle. A hit on the fixed end is turned into an inside hit,
// because that point belongs to the parent line.
int CPgExtension::HitTest(int x, int y)
{
    const int hit = LineHitTest(x, y);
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
    m_pEnd2->UpdateParameter();
    // Keeps the remembered position level with the drag; otherwise the next Recompute would take
    // the end for one moved from outside.
    m_ptLast = End2Pos();
    m_ptDragLast = CPoint(x, y);
}

void CPgExtension::EndHandleDrag(int x, int y)
{
    if (m_nHitCode != HIT_END2 || !m_pEnd2)
        return;
    ProjectFreeEnd(x, y);
    m_pEnd2->UpdateParameter();
    // The push comes only at the release, so during the drag the end may pass across the parent to
    // its other side.
    PushOutOfParent();
    m_ptLast = End2Pos();
    UpdateBoundsFromEnds();
}

// Called when the parent or the free end has changed. If the free end still rests at m_ptLast, the
// parent moved and the end follows by its parameter; if not, the end itself moved and its
// parameter is taken anew from where it is.
void CPgExtension::Recompute()
{
    SetEnd1(FixedEnd(), false);
    if (m_pEnd2 && GetParentLine() && GetParentLine()->GetEnd1() && GetParentLine()->GetEnd2()) {
        if (End2Pos() == m_ptLast) {
            m_pEnd2->Recompute(); // keeps its parameter along the moved parent
        } else {
            // End 2 was dragged as a point of its own.
            PushOutOfParent();
            m_pEnd2->UpdateParameter();
        }
        m_ptLast = End2Pos();
    }
    UpdateBoundsFromEnds();
}

// Here m_ptLast doubles as the starting position of the stretch. Stretch reads it without changing
// it, and EndStretch sets it to the result.
void CPgExtension::BeginStretch() { m_ptLast = End2Pos(); }

void CPgExtension::Stretch(int oldL, int oldT, int oldR, int, int newL, int newT, int newR, int)
{
    const auto k = StretchFactor(oldL, oldR, newL, newR);
    if (!k)
        return;
    SetPointPos(m_pEnd2, StretchPoint(m_ptLast, oldL, oldT, newL, newT, *k));
    // The fixed end is not scaled here; it is fetched from the parent, which has its own stretch.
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
    // Whatever the borrowed end depends on, the extension depends on too.
    return (m_pEnd1 && m_pEnd1->DependsOn(id)) || CPgLine::DependsOn(id);
}

void CPgExtension::ForEachParent(const std::function<void(CPgObject*)>& fn) const
{
    CPgLine::ForEachParent(fn);
    // The borrowed end is reported as a further parent, next to the line it belongs to.
    if (m_pEnd1 && !Owns(m_pEnd1))
        fn(m_pEnd1);
}

// The remembered position has to move with the line, or Recompute would read the shift as a drag
// of the free end.
void CPgExtension::ShiftRemembered(int dx, int dy) { Nudge(m_ptLast, dx, dy); }

void CPgExtension::WriteFields(CArchive& ar, Medium m)
{
    ar.WriteInt32(m_nEnd);
    ar.WriteInt32(0); // 8 reserved bytes
    ar.WriteInt32(0);
    WritePointXY(ar, m_ptLast);
    WriteParentId(ar, 0);
    WritePart(ar, m_pEnd2, m);
}

void CPgExtension::ReadFields(CArchive& ar, Medium m)
{
    m_nEnd = ar.ReadInt32();
    // Any other end number marks the archive as failed; 0 is put in so that the member stays in
    // its range.
    if (m_nEnd != 0 && m_nEnd != 1) {
        ar.SetError();
        m_nEnd = 0;
    }
    ar.ReadInt32();
    ar.ReadInt32();
    m_ptLast = ReadPointXY(ar);
    ReadParentId(ar, 0);
    ResolveParents(ar, m);
    DropPoint(m_pEnd2);
    auto* free = new CPgPointOnLine();
    SetEnd2(free, true);
    ReadPart(ar, free, m);
    // The fixed end is not stored. It can be fetched only now that the parent has been resolved
    // and m_nEnd is known.
    SetEnd1(FixedEnd(), false);
}

// ReadDragState takes the values back in this order, the remembered position before the free end.
void CPgExtension::WriteDragState(CArchive& ar, bool bUndo)
{
    WritePointXY(ar, m_ptLast);
    WritePartDrag(m_pEnd2, bUndo);
}

void CPgExtension::ReadDragState(CArchive& ar, bool bUndo)
{
    m_ptLast = ReadPointXY(ar);
    ReadPartDrag(m_pEnd2, bUndo);
}
