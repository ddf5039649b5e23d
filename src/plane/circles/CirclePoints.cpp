#include "plane/points/Points.h"

#include "core/Geometry.h"
#include "plane/circles/Circles.h"
#include "plane/base/PlaneUtil.h"
#include "platform/Archive.h"

// ---- CPgPointOnCircle -----------------------------------------------------------------------

CPgPointOnCircle::CPgPointOnCircle()
{
    InitBuilt(1, {FAMILY_CIRCLE});
}

CPgPointOnCircle::CPgPointOnCircle(bool bAssignId, CPgCircle* circle, int clickX, int clickY)
    : CPgPoint(bAssignId, clickX, clickY)
{
    InitBuilt(1, {FAMILY_CIRCLE});
    SetParent(0, circle);
    // Later turns of the circle are measured from its angle now.
    m_nAngle = circle ? circle->GetAngle() : 0;
    PlaceToward(clickX, clickY);
}

CPgPointOnCircle::CPgPointOnCircle(bool bAssignId, int cx, int cy, int radius, int clickX, int clickY)
    : CPgPoint(bAssignId, clickX, clickY)
{
    InitBuilt(1, {FAMILY_CIRCLE});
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

bool CPgPointOnCircle::GetCircleGeometry(CPoint& centre, int& radius) const
{
    if (m_bExplicitCircle) {
        centre = CPoint(m_nCircleX, m_nCircleY);
        radius = m_nCircleRadius;
        return true;
    }
    return CircleOf(GetCircle(), centre, radius);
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
    return p.IsExplicitCircle() || !circle ? 0 : NormalizeAngle(int((std::int64_t(circle->GetAngle()) - keptAt) % 36000));
}

double CPgPointOnCircle::GetCircleAngle() const
{
    const int turn = TurnSince(*this, GetCircle(), m_nAngle);
    return turn != 0 ? m_dAngle + AngleToRadians(turn) : m_dAngle;
}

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
        m_nCircleX = ClampUnits(std::int64_t(m_nCircleX) + (std::int64_t(x) - m_ptDragLast.x));
        m_nCircleY = ClampUnits(std::int64_t(m_nCircleY) + (std::int64_t(y) - m_ptDragLast.y));
    }
    CPgPoint::EndMove(flags, x, y);
}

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
    UpdateBounds();
}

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

