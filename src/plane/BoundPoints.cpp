/*
 * Keeps points placed by other objects: on a line or between two points, at a midpoint, on a
 * circle, and where two lines cross. Points on lines and circles store a parameter, a fraction or
 * an angle, and Recompute turns it back into a position from the parents as they are now. Placing
 * or dragging goes the other way: the mouse position is brought onto the parent, then the
 * parameter is taken from the result. Parents must therefore be set before a point is placed. Each
 * class writes a record form and a journal form, and its readers take the values in the order
 * written.
 */
#include "plane/Points.h"

#include "core/Geometry.h"
#include "plane/Circles.h"
#include "plane/Lines.h"
#include "plane/PlaneRegistry.h"
#include "plane/PlaneUtil.h"
#include "platform/Archive.h"
#include "resources/CommandIds.h"

#include <cstdlib>

namespace {

// t of p along a -> b, measured on the axis along which the line runs further;
// 1 on a line of no length.
double ParameterOf(CPoint a, CPoint b, CPoint p)
{
    // The subtraction is done in 64 bits because the difference of two distant 32-bit coordinates
    // can overflow an int.
    const std::int64_t dx = std::int64_t(b.x) - a.x;
    const std::int64_t dy = std::int64_t(b.y) - a.y;
    // Dividing by the longer run loses less to the rounding of whole coordinates. For a (0,0), b
    // (10,4) and p (5,2), dx is the longer, so t is (0 - 5) / -10 = 0.5. Equal runs and vertical
    // lines take the y branch.
    if (std::llabs(dy) < std::llabs(dx))
        return double(std::int64_t(a.x) - p.x) / double(-dx);
    if (dy != 0)
        return double(std::int64_t(a.y) - p.y) / double(-dy);
    // Reached only when both differences are zero: dy is zero here, and a non-zero dx would have
    // returned above. It keeps the division from having a zero divisor.
    return 1.0;
}

} // namespace

// ---- CPgPointOnLine ---------------------------------------------------------------------

CPgPointOnLine::CPgPointOnLine()
{
    m_nDisplayRadius = POINT_DISPLAY_RADIUS;
    m_nPrintRadius = POINT_PRINT_RADIUS;
    m_nFillColor = 0;
    m_nLevel = 1;
    DeclareParents({FAMILY_LINE, FAMILY_POINT, FAMILY_POINT});
    // Comes after DeclareParents because it switches the three declared slots on or off.
    SetMode(0);
}

// Without default radii both radii are 0. The line has to be set before PlaceAtClick, which reads
// the line's ends to find where the click belongs.
CPgPointOnLine::CPgPointOnLine(bool bAssignId, CPgLine* line, int clickX, int clickY, bool withDefaultRadii)
    : CPgPoint(bAssignId, clickX, clickY)
{
    m_nDisplayRadius = withDefaultRadii ? POINT_DISPLAY_RADIUS : 0;
    m_nPrintRadius = withDefaultRadii ? POINT_PRINT_RADIUS : 0;
    m_nFillColor = 0;
    m_nLevel = 1;
    DeclareParents({FAMILY_LINE, FAMILY_POINT, FAMILY_POINT});
    SetLine(line);
    PlaceAtClick(clickX, clickY);
}

// Same steps as for a line, but SetDefiningPoints puts the point in mode 1, so it follows a and b
// directly and has no line as parent.
CPgPointOnLine::CPgPointOnLine(bool bAssignId, CPgPoint* a, CPgPoint* b, int clickX, int clickY,
                               bool withDefaultRadii)
    : CPgPoint(bAssignId, clickX, clickY)
{
    m_nDisplayRadius = withDefaultRadii ? POINT_DISPLAY_RADIUS : 0;
    m_nPrintRadius = withDefaultRadii ? POINT_PRINT_RADIUS : 0;
    m_nFillColor = 0;
    m_nLevel = 1;
    DeclareParents({FAMILY_LINE, FAMILY_POINT, FAMILY_POINT});
    SetDefiningPoints(a, b);
    PlaceAtClick(clickX, clickY);
}

// When an end is missing there is nothing to place the point on, so the position and m_dParam stay
// as they are and only the bounds are refreshed.
void CPgPointOnLine::PlaceAtClick(int x, int y)
{
    const CPgPoint* a = DefiningPointA();
    const CPgPoint* b = DefiningPointB();
    if (a && b) {
        SetPosChecked(PointOnLineAt(a->GetPos(), b->GetPos(), CPoint(x, y)));
        // Measured from the position just set, not from the click, so that the parameter describes
        // where the point really is.
        UpdateParameter();
    } else {
        UpdateBounds();
    }
}

CPgLine* CPgPointOnLine::GetLine() const { return ParentAs<CPgLine>(SLOT_LINE); }

// Hides the two modes from the rest of the class: mode 1 gives the point's own parents, mode 0 the
// ends of the line. The result is null while the line or point is not set, so callers check both
// ends before using them.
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

// Mode 0 leaves only the line slot active, mode 1 only the two point slots. Another value would
// switch off all three, which is why both readers let through only 0 or 1.
void CPgPointOnLine::SetMode(int mode)
{
    m_nMode = mode;
    SetParentActive(SLOT_LINE, mode == 0);
    SetParentActive(SLOT_A, mode == 1);
    SetParentActive(SLOT_B, mode == 1);
}

void CPgPointOnLine::SetDefiningPoints(CPgPoint* a, CPgPoint* b)
{
    // The mode goes first so that the slots about to be filled are the active ones.
    SetMode(1);
    SetParent(SLOT_A, a);
    SetParent(SLOT_B, b);
}

void CPgPointOnLine::SetLine(CPgLine* line)
{
    SetMode(0);
    SetParent(SLOT_LINE, line);
}

// The inverse of Recompute: position to parameter. Call it after the point itself has moved, not
// after its parents have, or the old proportion is lost.
void CPgPointOnLine::UpdateParameter()
{
    const CPgPoint* a = DefiningPointA();
    const CPgPoint* b = DefiningPointB();
    if (a && b)
        m_dParam = ParameterOf(a->GetPos(), b->GetPos(), GetPos());
}

// Reads m_dParam but does not write it, so rounding to whole units does not add up over many moves
// of the ends. A point at 0.5 stays halfway however often they move.
void CPgPointOnLine::Recompute()
{
    const CPgPoint* a = DefiningPointA();
    const CPgPoint* b = DefiningPointB();
    if (a && b)
        SetPosChecked(PointAtFraction(a->GetPos(), b->GetPos(), m_dParam));
}

void CPgPointOnLine::BeginHandleDrag(int x, int y) { m_ptDragStart = m_ptDragLast = CPoint(x, y); }

void CPgPointOnLine::HandleDrag(int x, int y)
{
    // A repeated mouse position would give the same result, so it is skipped.
    if (CPoint(x, y) == m_ptDragLast)
        return;
    const CPgPoint* a = DefiningPointA();
    const CPgPoint* b = DefiningPointB();
    if (a && b) {
        // The mouse position itself is brought onto the line, not the distance moved since the
        // last call, so steps do not accumulate error.
        SetPosChecked(PointOnLineAt(a->GetPos(), b->GetPos(), CPoint(x, y)));
        UpdateParameter();
    }
    m_ptDragLast = CPoint(x, y);
}

// The arguments are ignored because the place follows from the parents, which must already have
// their new positions when this runs.
void CPgPointOnLine::Stretch(int, int, int, int, int, int, int, int) { Recompute(); }

// The mode is written first because it tells the reader what follows the parameter: two
// identifiers in mode 1, one in mode 0.
void CPgPointOnLine::WriteOwnFields(CArchive& ar) const
{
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
    // Checked before the mode is used, since a value from a failed read means nothing; the mode
    // and parents then stay as they were.
    if (ar.Failed())
        return;
    // With an unknown mode the number of identifiers that follow is unknown too, so reading stops
    // with the archive marked bad and the object in mode 0.
    if (mode != 0 && mode != 1) {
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

// A full state holds all three identifiers whatever the mode, so its length is fixed. Other
// operations record only the parameter and so cannot change the mode or the parents.
void CPgPointOnLine::WriteOwnJournal(CArchive& ar, int op) const
{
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
    // Unlike the record reader, this takes any value other than 1 as mode 0 and raises no error.
    const int mode = ar.ReadInt32() == 1 ? 1 : 0;
    m_dParam = ar.ReadDouble();
    // Pointers stay until the point part resolves the identifiers.
    const ParentSlot keep[3] = {GetParentSlot(SLOT_LINE), GetParentSlot(SLOT_A), GetParentSlot(SLOT_B)};
    SetMode(mode);
    // The order must match WriteOwnJournal. Identifiers of inactive slots are read as well, or the
    // values after them would be read from the wrong place.
    for (int i : {SLOT_A, SLOT_B, SLOT_LINE}) {
        if (IsParentActive(i))
            SetParent(i, keep[i].obj);
        ReadParentId(ar, i);
    }
}

// ---- CPgMidpoint --------------------------------------------------------------------------

CPgMidpoint::CPgMidpoint() { m_nLevel = 2; }

// The click (0,0) is only a filler: the base constructor places the point by it and derives a
// parameter, and both are replaced below by 0.5 and the position that gives.
CPgMidpoint::CPgMidpoint(bool bAssignId, CPgLine* line) : CPgPointOnLine(bAssignId, line, 0, 0, true)
{
    m_nLevel = 2;
    m_dParam = 0.5;
    Recompute();
}

// ---- CPgPointOnCircle -----------------------------------------------------------------------

CPgPointOnCircle::CPgPointOnCircle()
{
    m_nDisplayRadius = POINT_DISPLAY_RADIUS;
    m_nPrintRadius = POINT_PRINT_RADIUS;
    m_nFillColor = 0;
    m_nLevel = 1;
    DeclareParents({FAMILY_CIRCLE});
}

CPgPointOnCircle::CPgPointOnCircle(bool bAssignId, CPgCircle* circle, int clickX, int clickY)
    : CPgPoint(bAssignId, clickX, clickY)
{
    m_nDisplayRadius = POINT_DISPLAY_RADIUS;
    m_nPrintRadius = POINT_PRINT_RADIUS;
    m_nFillColor = 0;
    m_nLevel = 1;
    DeclareParents({FAMILY_CIRCLE});
    SetParent(0, circle);
    // Later turns of the circle are measured from its angle now.
    m_nAngle = circle ? circle->GetAngle() : 0;
    // Comes last because storing the angle needs the circle and m_nAngle, from which the turn so
    // far is worked out.
    PlaceToward(clickX, clickY);
}

// Follows no circle object: the slot is switched off and the centre and radius are kept here.
// TurnSince gives 0 for such a point, so m_dAngle is used as it stands.
CPgPointOnCircle::CPgPointOnCircle(bool bAssignId, int cx, int cy, int radius, int clickX, int clickY)
    : CPgPoint(bAssignId, clickX, clickY)
{
    m_nDisplayRadius = POINT_DISPLAY_RADIUS;
    m_nPrintRadius = POINT_PRINT_RADIUS;
    m_nFillColor = 0;
    m_nLevel = 1;
    DeclareParents({FAMILY_CIRCLE});
    SetParentActive(0, false);
    m_bExplicitCircle = 1;
    m_nCircleX = cx;
    m_nCircleY = cy;
    m_nCircleRadius = radius;
    PlaceToward(clickX, clickY);
}

void CPgPointOnCircle::SetExplicitCircle(int cx, int cy, int radius)
{
    // The circle object's identifier stays in the record; it is no longer followed.
    const int id = ParentId(0);
    SetParentActive(0, false);
    SetParentId(0, id);
    m_bExplicitCircle = 1;
    m_nCircleX = cx;
    m_nCircleY = cy;
    m_nCircleRadius = radius;
}

CPgCircle* CPgPointOnCircle::GetCircle() const { return ParentAs<CPgCircle>(0); }

// The explicit circle takes precedence over the circle object. On false, when the circle or its
// centre point is missing, the outputs are left untouched.
bool CPgPointOnCircle::GetCircleGeometry(CPoint& centre, int& radius) const
{
    if (m_bExplicitCircle) {
        centre = CPoint(m_nCircleX, m_nCircleY);
        radius = m_nCircleRadius;
        return true;
    }
    const CPgCircle* circle = GetCircle();
    const CPgPoint* c = circle ? circle->GetCenterPoint() : nullptr;
    if (!c)
        return false;
    centre = c->GetPos();
    radius = circle->GetRadius();
    return true;
}

void CPgPointOnCircle::PlaceToward(int x, int y)
{
    CPoint c;
    int r = 0;
    if (!GetCircleGeometry(c, r)) {
        UpdateBounds();
        return;
    }
    // The angle toward (x, y), then the position that angle gives: recomputing
    // (after a reload, say) then finds the point exactly where it was put.
    SetPosChecked(PointToward(c, r, CPoint(x, y)));
    // Reads the position, so the point must already have been set toward (x, y).
    UpdateAngle();
    SetPosChecked(PointAtRadiansTrunc(c, r, GetCircleAngle()));
}

void CPgPointOnCircle::UpdateAngle()
{
    CPoint c;
    int r = 0;
    if (GetCircleGeometry(c, r))
        SetCircleAngle(DirectionRadians(c, GetPos()));
}

// How far the circle object turned since the point was made on it, in hundredths.
static int TurnSince(const CPgPointOnCircle& p, const CPgCircle* circle, int keptAt)
{
    // The remainder keeps the sign of the difference, and NormalizeAngle brings it into range.
    // Kept at 35000 with the circle now at 1000, the difference is -34000, the same direction as a
    // turn of 2000, or 20 degrees.
    return p.IsExplicitCircle() || !circle ? 0 : NormalizeAngle(int((std::int64_t(circle->GetAngle()) - keptAt) % 36000));
}

// m_dAngle is the direction as it was when the circle stood at m_nAngle; the turn since then is
// added on each call and not stored.
double CPgPointOnCircle::GetCircleAngle() const
{
    const int turn = TurnSince(*this, GetCircle(), m_nAngle);
    return turn != 0 ? m_dAngle + AngleToRadians(turn) : m_dAngle;
}

// Takes off the turn that GetCircleAngle adds, so that reading the angle back gives a. Storing a
// directly would count the turn twice.
void CPgPointOnCircle::SetCircleAngle(double a)
{
    const int turn = TurnSince(*this, GetCircle(), m_nAngle);
    m_dAngle = turn != 0 ? a - AngleToRadians(turn) : a;
}

void CPgPointOnCircle::Recompute()
{
    // The point turns with its circle object by as much as the circle turned since
    // the direction was kept. The kept direction and angle stay as they are: added up
    // at each recompute instead, a turn and its undo left the direction a full turn
    // away, and the next turn then landed the point a unit elsewhere.
    if (!m_bExplicitCircle && !GetCircle())
        return;
    CPoint c;
    int r = 0;
    if (GetCircleGeometry(c, r))
        SetPosChecked(PointAtRadiansTrunc(c, r, GetCircleAngle()));
}

void CPgPointOnCircle::BeginHandleDrag(int x, int y) { m_ptDragStart = m_ptDragLast = CPoint(x, y); }

void CPgPointOnCircle::HandleDrag(int x, int y)
{
    if (CPoint(x, y) == m_ptDragLast)
        return;
    PlaceToward(x, y);
    m_ptDragLast = CPoint(x, y);
}

void CPgPointOnCircle::Stretch(int, int, int, int, int, int, int, int) { Recompute(); }

void CPgPointOnCircle::EndMove(int flags, int x, int y)
{
    // Else the next recompute (a reload, a redo) would put it back where it was.
    if (m_bExplicitCircle) {
        // The kept centre shifts by the distance from m_ptDragLast to the release point: from 100
        // to 130 it moves by 30. The sum is formed in 64 bits and then clamped. A circle object is
        // not touched.
        m_nCircleX = ClampUnits(std::int64_t(m_nCircleX) + (std::int64_t(x) - m_ptDragLast.x));
        m_nCircleY = ClampUnits(std::int64_t(m_nCircleY) + (std::int64_t(y) - m_ptDragLast.y));
    }
    CPgPoint::EndMove(flags, x, y);
}

// All six values are written whether or not the circle is explicit, so the record has one fixed
// layout.
void CPgPointOnCircle::WriteOwnFields(CArchive& ar) const
{
    WriteParentId(ar, 0);
    ar.WriteDouble(m_dAngle);
    ar.WriteInt32(m_bExplicitCircle);
    ar.WriteInt32(m_nCircleRadius);
    ar.WriteInt32(m_nCircleX);
    ar.WriteInt32(m_nCircleY);
}

void CPgPointOnCircle::ReadOwnFields(CArchive& ar)
{
    // The slot is made active for reading, as the explicit flag comes later in the record; it is
    // switched off again below if that flag is set.
    SetParentActive(0, true);
    ReadParentId(ar, 0);
    m_dAngle = ar.ReadDouble();
    m_bExplicitCircle = ar.ReadInt32() != 0 ? 1 : 0;
    m_nCircleRadius = ar.ReadInt32();
    m_nCircleX = ar.ReadInt32();
    m_nCircleY = ar.ReadInt32();
    // An explicit circle keeps the stored identifier but follows no object.
    if (m_bExplicitCircle) {
        const int id = ParentId(0);
        SetParentActive(0, false);
        SetParentId(0, id);
    }
}

void CPgPointOnCircle::AfterRecordRead()
{
    // Placed from the stored angle on the circle as read.
    Recompute();
    // Needed even when Recompute returns early for want of a circle, so that the bounds fit the
    // position as read.
    UpdateBounds();
}

// Radius, angle and centre go into both forms; only a full state adds the explicit flag in front
// and the identifier after the angle. ReadOwnJournal must follow the same order.
void CPgPointOnCircle::WriteOwnJournal(CArchive& ar, int op) const
{
    if (IsFullState(op)) {
        ar.WriteInt32(m_bExplicitCircle);
        ar.WriteInt32(m_nCircleRadius);
        ar.WriteDouble(m_dAngle);
        WriteParentId(ar, 0);
    } else {
        ar.WriteInt32(m_nCircleRadius);
        ar.WriteDouble(m_dAngle);
    }
    ar.WriteInt32(m_nCircleX);
    ar.WriteInt32(m_nCircleY);
}

void CPgPointOnCircle::ReadOwnJournal(CArchive& ar, int op)
{
    const bool full = IsFullState(op);
    if (full)
        m_bExplicitCircle = ar.ReadInt32() != 0 ? 1 : 0;
    m_nCircleRadius = ar.ReadInt32();
    m_dAngle = ar.ReadDouble();
    if (full) {
        // Fetched before the slot is switched and put back before the identifier is read, so the
        // pointer in use is not lost on the way.
        CPgObject* current = GetCircle();
        SetParentActive(0, true);
        SetParent(0, current);
        ReadParentId(ar, 0);
        if (m_bExplicitCircle) {
            const int id = ParentId(0);
            SetParentActive(0, false);
            SetParentId(0, id);
        }
    }
    m_nCircleX = ar.ReadInt32();
    m_nCircleY = ar.ReadInt32();
}

// ---- CPgIntersectionPoint --------------------------------------------------------------------

CPgIntersectionPoint::CPgIntersectionPoint()
{
    m_nDisplayRadius = POINT_DISPLAY_RADIUS;
    m_nPrintRadius = POINT_PRINT_RADIUS;
    m_nFillColor = 0;
    m_nLevel = 2;
    DeclareParents({FAMILY_LINE, FAMILY_LINE});
}

CPgIntersectionPoint::CPgIntersectionPoint(bool bAssignId, CPgLine* line1, CPgLine* line2)
    : CPgPoint(bAssignId, 0, 0)
{
    m_nDisplayRadius = POINT_DISPLAY_RADIUS;
    m_nPrintRadius = POINT_PRINT_RADIUS;
    m_nFillColor = 0;
    m_nLevel = 2;
    DeclareParents({FAMILY_LINE, FAMILY_LINE});
    SetParent(0, line1);
    SetParent(1, line2);
    // Recompute returns without doing anything when a line or an end is missing, so the bounds are
    // set here first.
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
    // An example of that shift: an exact x of -7 becomes -6.5 after adding 0.5 and truncates to
    // -6. When the exact crossing equals the first end, its whole coordinates are used instead.
    if (pt && exact == DPoint(first.x, first.y))
        pt = first;
    SetPosChecked(pt);
}

void CPgIntersectionPoint::Stretch(int, int, int, int, int, int, int, int) { Recompute(); }

// The two lines are the whole state, as the position follows from them. Their order matters:
// parallel lines fall back to the first end of the first one.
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

// Operations other than a full state write nothing, and the reader takes nothing for them, so the
// two stay in step.
void CPgIntersectionPoint::WriteOwnJournal(CArchive& ar, int op) const
{
    if (IsFullState(op))
        WriteOwnFields(ar);
}

void CPgIntersectionPoint::ReadOwnJournal(CArchive& ar, int op)
{
    if (IsFullState(op))
        ReadOwnFields(ar);
}

// ---- Registration ----------------------------------------------------------------------------

void RegisterPointClasses(CPlaneRegistry& r)
{
    // The place of a function in the inner braces decides what it is given: the first gets no
    // selected objects, the second the selection and the click, the third the selection alone.
    r.Register({TC_FREE_POINT, CPlaneRegistry::Create<CPgFreePoint>,
                {{ID_DRAW_POINT, [](int, int) -> CPgObject* { return new CPgFreePoint(true, 0, 0); }}}});
    // The click must hit the selected line.
    r.Register({TC_POINT_ON_LINE, CPlaneRegistry::Create<CPgPointOnLine>,
                {{ID_POINT_ON_LINE, nullptr, [](const std::vector<CSlateBase*>& in, int x, int y) -> CPgObject* {
                      // Gives null, and so makes nothing, when the first input is not a line or
                      // the click misses it.
                      CPgLine* line = InputLine(in, 0);
                      if (!line || line->HitTest(x, y) == HIT_NONE)
                          return nullptr;
                      return new CPgPointOnLine(true, line, x, y, true);
                  }}}});
    r.Register({TC_MIDPOINT, CPlaneRegistry::Create<CPgMidpoint>,
                {{ID_MIDPOINT, nullptr, nullptr, [](const std::vector<CSlateBase*>& in) {
                      CToolMade made;
                      // Without a line the result goes back with no object put in it.
                      if (CPgLine* line = InputLine(in, 0))
                          made.first = new CPgMidpoint(true, line);
                      return made;
                  }}}});
    r.Register({TC_INTERSECTION_POINT, CPlaneRegistry::Create<CPgIntersectionPoint>,
                {{ID_INTERSECTION, nullptr, nullptr, [](const std::vector<CSlateBase*>& in) {
                      CToolMade made;
                      // Both inputs are checked before anything is created, so a point with only
                      // one line is not made here.
                      if (InputLine(in, 0) && InputLine(in, 1))
                          made.first = new CPgIntersectionPoint(true, InputLine(in, 0), InputLine(in, 1));
                      return made;
                  }}}});
}
