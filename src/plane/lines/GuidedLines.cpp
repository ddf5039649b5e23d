/*
 * Implements lines whose direction comes from a parent line and whose place comes from a parent
 * point. The base class holds two hidden guide points, and the visible ends are points on the line
 * through them, so an end can be dragged without leaving the direction. For a parallel, Recompute
 * works out a centred copy of the parent line, sets the guides from it and then lets the ends
 * follow. Remembered end positions tell it whether an end or a parent has moved.
 */
#include "plane/lines/Lines.h"

#include "core/Geometry.h"
#include "plane/base/PgFigure.h"
#include "plane/base/PlaneUtil.h"
#include "plane/points/Points.h"
#include "platform/Archive.h"

#include <utility>

// ==== CPgGuidedLine ==================================================================================

CPgGuidedLine::CPgGuidedLine()
{
    m_nLevel = 1;
    DeclareParents({FAMILY_LINE, FAMILY_POINT});
}

CPgGuidedLine::CPgGuidedLine(bool bAssignId, CPgPoint* point, CPgLine* line, int x, int y) : CPgLine(bAssignId, x, y)
{
    m_nLevel = 1;
    DeclareParents({FAMILY_LINE, FAMILY_POINT});
    SetParent(SLOT_LINE, line);
    SetParent(SLOT_POINT, point);
}

CPgPoint* CPgGuidedLine::GetParentPoint() const { return ParentAs<CPgPoint>(SLOT_POINT); }

// A guide is deleted only if this line is its owner.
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

// Both guides must exist before this is called, since the new end takes them as its defining
// points.
CPgPointOnLine* CPgGuidedLine::NewEndOnGuides()
{
    auto* e = new CPgPointOnLine(true, m_pGuide1, m_pGuide2, 0, 0, false);
    e->SetOwner(this);
    e->SetLevel(1);
    return e;
}

// Ends read from an archive do not yet refer to this line's guides, so they are tied to them here.
// Ends that the line does not own or that are not points on a line are left alone.
void CPgGuidedLine::AttachEndsToGuides()
{
    for (CPgPoint* end : {m_pEnd1, m_pEnd2})
        if (Owns(end))
            if (auto* onLine = dynamic_cast<CPgPointOnLine*>(end))
                onLine->SetDefiningPoints(m_pGuide1, m_pGuide2);
}

CPoint CPgGuidedLine::GuidePos(const CPgFreePoint* g) const { return g ? g->GetPos() : CPoint(); }

// On false, l1 and l2 are left untouched, so callers must test the result before using them.
bool CPgGuidedLine::ParentLineEnds(CPoint& l1, CPoint& l2) const
{
    if (!GetParentLine() || !GetParentLine()->GetEnd1() || !GetParentLine()->GetEnd2())
        return false;
    l1 = GetParentLine()->GetEnd1()->GetPos();
    l2 = GetParentLine()->GetEnd2()->GetPos();
    return true;
}

// Puts an end on the line through the guides at the place belonging to (x, y). A borrowed end is
// not moved, nor is anything when a guide is absent.
void CPgGuidedLine::ProjectOnGuides(CPgPoint* end, int x, int y)
{
    if (!Owns(end) || !m_pGuide1 || !m_pGuide2)
        return;
    SetPointPos(end, PointOnLineAt(m_pGuide1->GetPos(), m_pGuide2->GetPos(), CPoint(x, y)));
}

void CPgGuidedLine::ForEachParent(const std::function<void(CPgObject*)>& fn) const
{
    for (CPgObject* parent : {static_cast<CPgObject*>(GetParentPoint()), static_cast<CPgObject*>(GetParentLine())})
        if (parent)
            fn(parent);
}

// The guides are parts of the line as much as its ends are, and come before those the base class
// reports.
void CPgGuidedLine::ForEachPart(const std::function<void(CPgObject*)>& fn) const
{
    if (Owns(m_pGuide1))
        fn(m_pGuide1);
    if (Owns(m_pGuide2))
        fn(m_pGuide2);
    CPgLine::ForEachPart(fn);
}

// The guides have to move together with the line, as the ends are computed from them.
void CPgGuidedLine::ShiftRemembered(int dx, int dy)
{
    ShiftPoint(m_pGuide1, dx, dy);
    ShiftPoint(m_pGuide2, dx, dy);
}

// The line's identifier comes before the point's, as in WriteParents, and both are needed before
// the parents can be resolved.
void CPgGuidedLine::ReadParents(CArchive& ar, Medium m)
{
    ReadParentId(ar, SLOT_LINE);
    ReadParentId(ar, SLOT_POINT);
    ResolveParents(ar, m);
}

void CPgGuidedLine::WriteParents(CArchive& ar) const
{
    WriteParentId(ar, SLOT_LINE);
    WriteParentId(ar, SLOT_POINT);
}

void CPgGuidedLine::ReadGuides(CArchive& ar, Medium m)
{
    // The loop runs over the addresses of the two members so that it can replace the pointers
    // themselves.
    for (CPgFreePoint** guide : {&m_pGuide1, &m_pGuide2}) {
        if (Owns(*guide))
            delete *guide;
        auto* g = new CPgFreePoint();
        *guide = g;
        ReadPart(ar, g, m);
    }
}

// ==== CPgParallel ======================================================================================

CPgParallel::CPgParallel() = default;

// The guides come first because the ends are defined by them. Without a centred copy, for instance
// when a parent is absent, the points stay where they were made.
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
        // With ends at (0, 0) and (100, 0), guide 1 lands on (300, 0) and guide 2 on (-300, 0).
        // Seen from guide 1, the ends then lie one half and one third of the way to guide 2.
        SetPointPos(m_pGuide2, PointAtFraction(e1->GetPos(), e2->GetPos(), -3));
    }
    // The parameters can be taken only once the guides are in place, as they describe the ends
    // relative to them.
    e1->UpdateParameter();
    e2->UpdateParameter();
    UpdateBoundsFromEnds();
    UpdatePivot();
    m_nLevel = 1;
    m_ptLastPoint = GetParentPoint() ? GetParentPoint()->GetPos() : CPoint();
    RememberEnds();
}

// Copies the parent line so that its midpoint falls on the parent point. For a line from (0, 0) to
// (200, 0) and the point (50, 80) the result is (-50, 80) and (150, 80). The offset of 100 drops
// out again in the final shift. There is no result if a parent is absent or one of the steps
// yields no point.
std::optional<std::pair<CPoint, CPoint>> CPgParallel::CentredCopy() const
{
    CPoint l1, l2;
    if (!GetParentPoint() || !ParentLineEnds(l1, l2))
        return std::nullopt;
    const auto n1 = OffsetAtStart(l1, l2, 100);
    if (!n1)
        return std::nullopt;
    // End 2 is moved by the same step as end 1, which keeps the copy parallel and equally long.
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

// Both ends can be dragged here; a hit on any other handle counts as a hit on the line itself.
int CPgParallel::HitTest(int x, int y)
{
    const int hit = LineHitTest(x, y);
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
    // The remembered position follows the dragged end, so that the next Recompute does not see it
    // as moved from outside.
    if (m_nHitCode == HIT_END1)
        m_ptLast1 = m_pEnd1->GetPos();
    else
        m_ptLast2 = m_pEnd2->GetPos();
    m_ptDragLast = CPoint(x, y);
}

void CPgParallel::EndHandleDrag(int, int)
{
    UpdateBoundsFromEnds();
    UpdatePivot();
}

// Handles one change per call, testing end 1, then end 2, then the parents. A moved end keeps its
// place and only gets a new parameter, while the guides stay. If neither end has moved, the guides
// are set anew from the parents.
void CPgParallel::Recompute()
{
    if (m_pEnd1 && m_pEnd2) {
        if (m_pEnd1->GetPos() != m_ptLast1) {
            // End 1 was dragged as a point of its own.
            m_ptLast1 = m_pEnd1->GetPos();
            m_pEnd1->UpdateParameter();
        } else if (m_pEnd2->GetPos() != m_ptLast2) {
            m_ptLast2 = m_pEnd2->GetPos();
            m_pEnd2->UpdateParameter();
        } else if (const auto copy = CentredCopy()) {
            SetPointPos(m_pGuide1, PointAtFraction(copy->first, copy->second, 3));
            SetPointPos(m_pGuide2, PointAtFraction(copy->first, copy->second, -3));
            // The ends follow by their kept parameters, so a length chosen by dragging is not
            // reset to that of the parent line. The guides must already be in their new places.
            m_pEnd1->Recompute();
            m_pEnd2->Recompute();
            RememberEnds();
            // The parent point cannot be null here, since CentredCopy gives no result without one.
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

// All remembered positions shift along with the guides; if one of the two for the ends stayed
// behind, Recompute would take that end for dragged.
void CPgParallel::ShiftRemembered(int dx, int dy)
{
    CPgGuidedLine::ShiftRemembered(dx, dy);
    Nudge(m_ptLastPoint, dx, dy);
    Nudge(m_ptLast1, dx, dy);
    Nudge(m_ptLast2, dx, dy);
}

// ReadFields depends on this order: parents, reserved bytes, remembered positions, guides, ends.
void CPgParallel::WriteFields(CArchive& ar, Medium m)
{
    WriteParents(ar);
    ar.WriteInt32(0); // 8 reserved bytes
    ar.WriteInt32(0);
    WritePointXY(ar, m_ptLastPoint);
    WritePointXY(ar, m_ptLast1);
    WritePointXY(ar, m_ptLast2);
    WritePart(ar, m_pGuide1, m);
    WritePart(ar, m_pGuide2, m);
    WritePart(ar, m_pEnd1, m);
    WritePart(ar, m_pEnd2, m);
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
        ReadPart(ar, p, m);
    }
    // Must follow the reading of both guides and ends, because ReadGuides replaces the guide
    // objects that the ends refer to.
    AttachEndsToGuides();
}

// Holds the three remembered positions and the two ends; the guides are not part of it.
// ReadDragState reads in the same order.
void CPgParallel::WriteDragState(CArchive& ar, bool bUndo)
{
    WritePointXY(ar, m_ptLastPoint);
    WritePointXY(ar, m_ptLast1);
    WritePointXY(ar, m_ptLast2);
    for (CPgPoint* end : {m_pEnd1, m_pEnd2})
        WritePartDrag(end, bUndo);
}

void CPgParallel::ReadDragState(CArchive& ar, bool bUndo)
{
    m_ptLastPoint = ReadPointXY(ar);
    m_ptLast1 = ReadPointXY(ar);
    m_ptLast2 = ReadPointXY(ar);
    for (CPgPoint* end : {m_pEnd1, m_pEnd2})
        ReadPartDrag(end, bUndo);
}
