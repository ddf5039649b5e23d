// The circles drawn with the mouse: the free circle and the circle about a point.
#include "plane/circles/Circles.h"

#include "core/Geometry.h"
#include "plane/base/PgFigure.h"
#include "plane/base/PlaneUtil.h"
#include "plane/points/Points.h"
#include "platform/Archive.h"
#include "platform/DC.h"

// ==== CPgFreeCircle ===============================================================

CPgFreeCircle::CPgFreeCircle() { m_nLevel = 0; }

// The circle makes and owns its centre point. The centre is adopted before UpdateBounds and
// UpdatePivot, since the bound square and the pivot are both derived from it.
CPgFreeCircle::CPgFreeCircle(bool bAssignId, int x, int y) : CPgCircle(bAssignId, x, y)
{
    AdoptCentre(new CPgFreePoint(bAssignId, x, y), 0);
    m_nLevel = 0;
    m_ptCreateStart = CPoint(x, y);
    UpdateBounds();
    UpdatePivot();
}

// The owned centre is not a declared parent, so its identifier is compared here before the base
// class is asked.
bool CPgFreeCircle::DependsOn(int id) const
{
    return (m_pCentre && m_pCentre->GetId() == id) || CPgCircle::DependsOn(id);
}

// Each step works from the drag's start point, not from the previous step, so rounding does not
// build up over a long drag. A repeated mouse position is skipped.
void CPgFreeCircle::HandleDrag(int x, int y)
{
    if (CPoint(x, y) == m_ptDragLast)
        return;
    const auto [dx, dy] = Delta(m_ptDragStart, x, y);
    const CRect sq = CornerDragSquare(m_nHitCode, dx, dy);
    SetBoundRect(sq.left, sq.top, sq.right, sq.bottom);
    m_ptDragLast = CPoint(x, y);
}

// One factor, taken from the widths alone, scales the circle, so it stays round when the height
// changes differently. Centre and radius are computed from the values kept for the stretch, so
// repeated steps do not compound: with factor 1.5 and a kept radius of 20, the radius is 30 at
// every step.
void CPgFreeCircle::Stretch(int oldL, int oldT, int oldR, int, int newL, int newT, int newR, int)
{
    const auto k = StretchFactor(oldL, oldR, newL, newR);
    if (!k)
        return;
    if (OwnsCentre())
        if (const auto c = StretchPoint(m_ptStretchCentre, oldL, oldT, newL, newT, *k))
            m_pCentre->SetPos(*c);
    if (const auto r = RoundR(*k * m_nStretchRadius))
        SetRadius(*r);
    UpdateBounds();
}

int CPgFreeCircle::CreateButtonDown(int, int x, int y)
{
    m_ptCreateStart = CPoint(x, y);
    SetBoundRect(x, y, x, y);
    DrawOutline();
    return 0;
}

int CPgFreeCircle::CreateMouseMove(int, int x, int y)
{
    // The press point goes in as left and top and the mouse as right and bottom, without sorting.
    // Dragging up or left therefore gives an inverted box, which tells SetBoundRect which corner
    // is the mouse's.
    RedrawOutline([&] { SetBoundRect(m_ptCreateStart.x, m_ptCreateStart.y, x, y); });
    return 0;
}

int CPgFreeCircle::CreateButtonUp(int, int x, int y)
{
    EndDrawing([&] {
        SetBoundRect(m_ptCreateStart.x, m_ptCreateStart.y, x, y);
        // The pivot is set once the final box is in place; the mouse moves before this leave it
        // alone.
        UpdatePivot();
    });
    return 0;
}

void CPgFreeCircle::WriteFields(CArchive& ar, Medium m)
{
    WriteRadius(ar);
    WriteCentre(ar, m);
}

void CPgFreeCircle::ReadFields(CArchive& ar, Medium m)
{
    ReadRadius(ar);
    ResolveParents(ar, m); // none: a pasted circle takes its new identifier
    // The centre's record follows the radius, in the order WriteFields wrote them, and is read
    // into a new point.
    ReadCentre(ar, new CPgFreePoint(), m);
}

// ==== CPgCentredCircle ===============================================================

CPgCentredCircle::CPgCentredCircle()
{
    m_nLevel = 1;
    DeclareParents({FAMILY_POINT});
}

// The same point is both parent 0 and centre. The false passed to SetCentre marks it as not owned,
// so the circle follows the point but does not manage it.
CPgCentredCircle::CPgCentredCircle(bool bAssignId, CPgPoint* point, int x, int y) : CPgCircle(bAssignId, x, y)
{
    DeclareParents({FAMILY_POINT});
    SetParent(0, point);
    SetCentre(point, false);
    m_nLevel = 1;
    UpdateBounds();
    UpdatePivot();
}

CPgPoint* CPgCentredCircle::GetPoint() const { return ParentAs<CPgPoint>(0); }

void CPgCentredCircle::SetBoundRect(int left, int top, int right, int bottom)
{
    // The centre is a parent: only the radius follows the box.
    const CRect n = CRect(left, top, right, bottom).Normalized();
    // The subtraction is done in 64 bits, as the difference of two extreme 32-bit coordinates
    // would overflow. The shorter side counts: a 40 by 31 box gives side 31 and radius 15.
    const std::int64_t side = std::min(std::int64_t(n.right) - n.left, std::int64_t(n.bottom) - n.top);
    SetRadius(side / 2);
    UpdateBounds();
}

int CPgCentredCircle::HitTest(int x, int y)
{
    if (RotationHitTest(x, y, false) == HIT_ROTATE)
        return HIT_ROTATE;
    // Corners are tested before the circumference, so a handle wins where both are in reach. The
    // return value says only that a handle was hit; m_nHitCode keeps which corner.
    if (m_pCentre && GetInvalidRect().Contains(x, y)) {
        const int corner = CornerAt(x, y);
        if (corner != HIT_NONE) {
            m_nHitCode = corner;
            return HIT_HANDLE;
        }
        if (IsNearCircle(GetCentre(), m_nRadius, CPoint(x, y), DrawnWidthUnits(m_lineAttr), 0)) {
            m_nHitCode = HIT_EDGE;
            return HIT_EDGE;
        }
    }
    m_nHitCode = HIT_NONE;
    return HIT_NONE;
}

// A corner of the bounding square lies at the radius times the square root of 2 from the centre,
// hence the factor 0.707: a mouse 100 units away gives a radius of about 71. If no distance or
// radius can be computed, the old radius stays.
void CPgCentredCircle::HandleDrag(int x, int y)
{
    if (CPoint(x, y) == m_ptDragLast || !m_pCentre)
        return;
    // The dragged corner of the bounding square follows the mouse.
    if (const auto d = RoundedDistance(GetCentre(), CPoint(x, y)))
        if (const auto r = RoundR(0.707 * *d))
            SetRadius(*r);
    UpdateBounds();
    m_ptDragLast = CPoint(x, y);
}

void CPgCentredCircle::EndHandleDrag(int x, int y)
{
    HandleDrag(x, y);
    UpdatePivot();
    UpdateBounds();
}

// Only the radius is scaled, since the centre belongs to the parent point.
void CPgCentredCircle::Stretch(int oldL, int, int oldR, int, int newL, int, int newR, int)
{
    if (const auto k = StretchFactor(oldL, oldR, newL, newR))
        if (const auto r = RoundR(*k * m_nStretchRadius))
            SetRadius(*r);
    UpdateBounds();
}

// While drawing, the circumference passes through the mouse, so the full distance is the radius:
// 100 units away gives 100, where HandleDrag would give about 71.
void CPgCentredCircle::DragRadius(int x, int y)
{
    if (!m_pCentre)
        return;
    if (const auto d = RoundedDistance(GetCentre(), CPoint(x, y)))
        SetRadius(*d);
    UpdateBounds();
}

// XOR drawing makes a second call with the same end point erase the line, provided the centre has
// not moved in between.
void CPgCentredCircle::DrawRubberLine(CPoint to) const
{
    XorScope xor_;
    const CPoint a = Client(GetCentre());
    const CPoint b = Client(to);
    xor_.dc().MoveTo(a.x, a.y);
    xor_.dc().LineTo(b.x, b.y);
}

void CPgCentredCircle::ShowRubberLine(int x, int y)
{
    DrawRubberLine(CPoint(x, y));
    m_ptDragLast = CPoint(x, y);
}

int CPgCentredCircle::CreateButtonDown(int, int x, int y)
{
    DragRadius(x, y);
    DrawOutline();
    ShowRubberLine(x, y);
    return 0;
}

int CPgCentredCircle::CreateMouseMove(int, int x, int y)
{
    RedrawOutline([&] {
        // The old line is erased from the kept drag point before the radius changes; the new line
        // is drawn only after the outline has been redrawn.
        DrawRubberLine(m_ptDragLast);
        DragRadius(x, y);
    });
    ShowRubberLine(x, y);
    return 0;
}

int CPgCentredCircle::CreateButtonUp(int, int x, int y)
{
    // Both rubber lines go; the circle takes the release point's radius.
    EndDrawing([&] {
        DrawRubberLine(m_ptDragLast);
        DragRadius(x, y);
        UpdatePivot();
    });
    return 0;
}

void CPgCentredCircle::WriteFields(CArchive& ar, Medium)
{
    WriteRadius(ar);
    WriteParentId(ar, 0);
}

void CPgCentredCircle::ReadFields(CArchive& ar, Medium m)
{
    ReadRadius(ar);
    ReadParentId(ar, 0);
    if (ar.Failed())
        return;
    // Parents must be resolved before SetCentre, because GetPoint reads parent slot 0.
    ResolveParents(ar, m);
    SetCentre(GetPoint(), false);
}
