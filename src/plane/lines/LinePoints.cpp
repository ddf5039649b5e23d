/*
 * Derives points from other objects: one at a stored fraction along a line or a pair of points,
 * the midpoint, and the intersection of two lines, and registers the tools that make them. For a
 * sliding point, a click or drag projects the mouse on the line and takes the fraction from the
 * result, while Recompute turns the fraction back into a position after the parents have moved.
 * Code that sets the position directly must therefore call UpdateParameter, or the next Recompute
 * undoes it. The mode decides which parent slots are active and what a file record holds.
 */
#include "plane/points/Points.h"

#include "core/Geometry.h"
#include "plane/lines/Lines.h"
#include "plane/base/PlaneRegistry.h"
#include "plane/base/PlaneUtil.h"
#include "platform/Archive.h"
#include "resources/CommandIds.h"

#include <cstdlib>

namespace {

// t of p along a -> b, measured on the axis along which the line runs further;
// 1 on a line of no length.
double ParameterOf(CPoint a, CPoint b, CPoint p)
{
    // Widened first, because the difference of two 32-bit coordinates can overflow 32 bits.
    const std::int64_t dx = std::int64_t(b.x) - a.x;
    const std::int64_t dy = std::int64_t(b.y) - a.y;
    // With a = (0, 0), b = (10, 4) and p = (5, 2), x is the longer axis and t = -5 / -10 = 0.5.
    // Points beyond the ends give values below 0 or above 1, and a tie between the axes is
    // measured on y.
    if (std::llabs(dy) < std::llabs(dx))
        return double(std::int64_t(a.x) - p.x) / double(-dx);
    if (dy != 0)
        return double(std::int64_t(a.y) - p.y) / double(-dy);
    return 1.0;
}

} // namespace

// ---- CPgPointOnLine ---------------------------------------------------------------------

CPgPointOnLine::CPgPointOnLine()
{
    InitBuilt(1, {FAMILY_LINE, FAMILY_POINT, FAMILY_POINT});
    // Brings the active slots into step with the mode; reading may switch to the other mode later.
    SetMode(0);
}

CPgPointOnLine::CPgPointOnLine(bool bAssignId, CPgLine* line, int clickX, int clickY, bool withDefaultRadii)
    : CPgPoint(bAssignId, clickX, clickY)
{
    InitBuilt(1, {FAMILY_LINE, FAMILY_POINT, FAMILY_POINT}, withDefaultRadii);
    SetLine(line);
    PlaceAtClick(clickX, clickY);
}

CPgPointOnLine::CPgPointOnLine(bool bAssignId, CPgPoint* a, CPgPoint* b, int clickX, int clickY,
                               bool withDefaultRadii)
    : CPgPoint(bAssignId, clickX, clickY)
{
    InitBuilt(1, {FAMILY_LINE, FAMILY_POINT, FAMILY_POINT}, withDefaultRadii);
    SetDefiningPoints(a, b);
    PlaceAtClick(clickX, clickY);
}

void CPgPointOnLine::PlaceAtClick(int x, int y)
{
    const CPgPoint* a = DefiningPointA();
    const CPgPoint* b = DefiningPointB();
    if (a && b) {
        // The parents must be set before this runs. The parameter is then taken from the position
        // actually stored, so that the two agree.
        SetPosChecked(PointOnLineAt(a->GetPos(), b->GetPos(), CPoint(x, y)));
        UpdateParameter();
    } else {
        // Without both defining points, the point stays at the click given to the base constructor
        // and only its bounds are fitted.
        UpdateBounds();
    }
}

CPgLine* CPgPointOnLine::GetLine() const { return ParentAs<CPgLine>(SLOT_LINE); }

CPgPoint* CPgPointOnLine::DefiningPointA() const
{
    if (m_nMode == 1)
        return GetPointA();
    const CPgLine* line = GetLine();
    return line ? line->GetEnd1() : nullptr;
}

CPgPoint* CPgPointOnLine::DefiningPointB() const
{
    if (m_nMode == 1)
        return GetPointB();
    const CPgLine* line = GetLine();
    return line ? line->GetEnd2() : nullptr;
}

void CPgPointOnLine::SetMode(int mode)
{
    m_nMode = mode;
    SetParentActive(SLOT_LINE, mode == 0);
    SetParentActive(SLOT_A, mode == 1);
    SetParentActive(SLOT_B, mode == 1);
}

void CPgPointOnLine::SetDefiningPoints(CPgPoint* a, CPgPoint* b)
{
    // The slots are made active before they receive their parents, the order ReadOwnJournal keeps
    // as well.
    SetMode(1);
    SetParent(SLOT_A, a);
    SetParent(SLOT_B, b);
}

void CPgPointOnLine::SetLine(CPgLine* line)
{
    SetMode(0);
    SetParent(SLOT_LINE, line);
}

void CPgPointOnLine::UpdateParameter()
{
    const CPgPoint* a = DefiningPointA();
    const CPgPoint* b = DefiningPointB();
    // With a defining point missing, the old fraction is kept for a later recompute.
    if (a && b)
        m_dParam = ParameterOf(a->GetPos(), b->GetPos(), GetPos());
}

void CPgPointOnLine::Recompute()
{
    const CPgPoint* a = DefiningPointA();
    const CPgPoint* b = DefiningPointB();
    // A point at (25, 10) between (0, 0) and (100, 40) has the fraction 0.25. When the far end
    // moves to (200, 40), the same fraction gives (50, 10).
    if (a && b)
        SetPosChecked(PointAtFraction(a->GetPos(), b->GetPos(), m_dParam));
}

void CPgPointOnLine::BeginHandleDrag(int x, int y) { m_ptDragStart = m_ptDragLast = CPoint(x, y); }

void CPgPointOnLine::HandleDrag(int x, int y)
{
    if (CPoint(x, y) == m_ptDragLast)
        return;
    const CPgPoint* a = DefiningPointA();
    const CPgPoint* b = DefiningPointB();
    if (a && b) {
        SetPosChecked(PointOnLineAt(a->GetPos(), b->GetPos(), CPoint(x, y)));
        UpdateParameter();
    }
    m_ptDragLast = CPoint(x, y);
}

void CPgPointOnLine::Stretch(int, int, int, int, int, int, int, int) { Recompute(); }

void CPgPointOnLine::WriteOwnFields(CArchive& ar) const
{
    // The mode goes first because the reader needs it to know whether two point identifiers or one
    // line identifier follow.
    ar.WriteInt32(m_nMode);
    ar.WriteDouble(m_dParam);
    if (m_nMode == 1) {
        WriteParentId(ar, SLOT_A);
        WriteParentId(ar, SLOT_B);
    } else {
        WriteParentId(ar, SLOT_LINE);
    }
}

void CPgPointOnLine::ReadOwnFields(CArchive& ar)
{
    const int mode = ar.ReadInt32();
    m_dParam = ar.ReadDouble();
    if (ar.Failed())
        return;
    if (mode != 0 && mode != 1) {
        // With an unknown mode, the number of identifiers that follow is unknown too, so reading
        // stops. Mode 0 still leaves the object in a defined state.
        ar.SetError();
        SetMode(0);
        return;
    }
    SetMode(mode);
    if (m_nMode == 1) {
        ReadParentId(ar, SLOT_A);
        ReadParentId(ar, SLOT_B);
    } else {
        ReadParentId(ar, SLOT_LINE);
    }
}

void CPgPointOnLine::WriteOwnJournal(CArchive& ar, int op) const
{
    // A full state holds all three identifiers whatever the mode, in the order A, B, line that the
    // loop in ReadOwnJournal expects. Other steps change only the fraction.
    if (IsFullState(op)) {
        ar.WriteInt32(m_nMode);
        ar.WriteDouble(m_dParam);
        WriteParentId(ar, SLOT_A);
        WriteParentId(ar, SLOT_B);
        WriteParentId(ar, SLOT_LINE);
    } else {
        ar.WriteDouble(m_dParam);
    }
}

void CPgPointOnLine::ReadOwnJournal(CArchive& ar, int op)
{
    if (!IsFullState(op)) {
        m_dParam = ar.ReadDouble();
        return;
    }
    // Here a value other than 1 counts as mode 0 instead of raising an error as in ReadOwnFields.
    const int mode = ar.ReadInt32() == 1 ? 1 : 0;
    m_dParam = ar.ReadDouble();
    // Pointers stay until the point part resolves the identifiers.
    const ParentSlot keep[3] = {GetParentSlot(SLOT_LINE), GetParentSlot(SLOT_A), GetParentSlot(SLOT_B)};
    SetMode(mode);
    for (int i : {SLOT_A, SLOT_B, SLOT_LINE}) {
        // Each active slot gets back the pointer it held before the mode was set. The identifier
        // is read for inactive slots too, or the following reads would be out of step.
        if (IsParentActive(i))
            SetParent(i, keep[i].obj);
        ReadParentId(ar, i);
    }
}

// ---- CPgMidpoint --------------------------------------------------------------------------

CPgMidpoint::CPgMidpoint() { m_nLevel = 2; }

CPgMidpoint::CPgMidpoint(bool bAssignId, CPgLine* line) : CPgPointOnLine(bAssignId, line, 0, 0, true)
{
    m_nLevel = 2;
    // The base constructor derived a fraction from a click at (0, 0). It is replaced by one half,
    // and Recompute then moves the point: ends (0, 0) and (100, 40) give (50, 20).
    m_dParam = 0.5;
    Recompute();
}

// ---- CPgIntersectionPoint --------------------------------------------------------------------

CPgIntersectionPoint::CPgIntersectionPoint()
{
    InitBuilt(2, {FAMILY_LINE, FAMILY_LINE});
}

CPgIntersectionPoint::CPgIntersectionPoint(bool bAssignId, CPgLine* line1, CPgLine* line2)
    : CPgPoint(bAssignId, 0, 0)
{
    InitBuilt(2, {FAMILY_LINE, FAMILY_LINE});
    SetParent(0, line1);
    SetParent(1, line2);
    // Done before Recompute, which returns early when an end is missing and would then leave the
    // bounds unset.
    UpdateBounds();
    Recompute();
}

CPgLine* CPgIntersectionPoint::GetLine1() const { return ParentAs<CPgLine>(0); }
CPgLine* CPgIntersectionPoint::GetLine2() const { return ParentAs<CPgLine>(1); }

void CPgIntersectionPoint::Recompute()
{
    const CPgLine* line1 = GetLine1();
    const CPgLine* line2 = GetLine2();
    const CPgPoint* p1 = line1 ? line1->GetEnd1() : nullptr;
    const CPgPoint* p2 = line1 ? line1->GetEnd2() : nullptr;
    const CPgPoint* p3 = line2 ? line2->GetEnd1() : nullptr;
    const CPgPoint* p4 = line2 ? line2->GetEnd2() : nullptr;
    if (!p1 || !p2 || !p3 || !p4)
        return;
    // Parallel lines (vertical pairs included) give the first line's first end,
    // which the point then sits on exactly, also left of or above the origin where
    // adding 0.5 before truncating would move it by one unit.
    const CPoint first = p1->GetPos();
    DPoint exact;
    auto pt = IntersectLines(first, p2->GetPos(), p3->GetPos(), p4->GetPos(), &exact);
    // For a first end at x = -3, adding 0.5 and truncating gives -2. The exact result still equals
    // -3, so the end's own position is taken. An empty result is passed on as it is.
    if (pt && exact == DPoint(first.x, first.y))
        pt = first;
    SetPosChecked(pt);
}

void CPgIntersectionPoint::Stretch(int, int, int, int, int, int, int, int) { Recompute(); }

void CPgIntersectionPoint::WriteOwnFields(CArchive& ar) const
{
    WriteParentId(ar, 0);
    WriteParentId(ar, 1);
}

void CPgIntersectionPoint::ReadOwnFields(CArchive& ar)
{
    ReadParentId(ar, 0);
    ReadParentId(ar, 1);
}

// ---- Registration ----------------------------------------------------------------------------

void RegisterPointClasses(CPlaneRegistry& r)
{
    r.Register({TC_FREE_POINT, CPlaneRegistry::Create<CPgFreePoint>,
                {{ID_DRAW_POINT, [](int, int) -> CPgObject* { return new CPgFreePoint(true, 0, 0); }}}});
    // The click must hit the selected line.
    r.Register({TC_POINT_ON_LINE, CPlaneRegistry::Create<CPgPointOnLine>,
                {{ID_POINT_ON_LINE, nullptr, [](const std::vector<CSlateBase*>& in, int x, int y) -> CPgObject* {
                      CPgLine* line = InputLine(in, 0);
                      // A miss creates nothing, so no identifier is used up for it.
                      if (!line || line->HitTest(x, y) == HIT_NONE)
                          return nullptr;
                      return new CPgPointOnLine(true, line, x, y, true);
                  }}}});
    r.Register({TC_MIDPOINT, CPlaneRegistry::Create<CPgMidpoint>,
                {{ID_MIDPOINT, nullptr, nullptr, [](const std::vector<CSlateBase*>& in) {
                      CToolMade made;
                      if (CPgLine* line = InputLine(in, 0))
                          made.first = new CPgMidpoint(true, line);
                      return made;
                  }}}});
    r.Register({TC_INTERSECTION_POINT, CPlaneRegistry::Create<CPgIntersectionPoint>,
                {{ID_INTERSECTION, nullptr, nullptr, [](const std::vector<CSlateBase*>& in) {
                      CToolMade made;
                      // Both inputs must be lines before anything is created; otherwise made.first
                      // keeps its default.
                      if (InputLine(in, 0) && InputLine(in, 1))
                          made.first = new CPgIntersectionPoint(true, InputLine(in, 0), InputLine(in, 1));
                      return made;
                  }}}});
}
