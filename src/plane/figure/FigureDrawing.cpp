// How CPgFigure draws itself and its children, and what lies under the cursor.
#include "plane/base/PgFigure.h"

#include "core/Geometry.h"
#include "plane/figure/FigureInternal.h"
#include "plane/base/PlaneUtil.h"
#include "platform/ActiveView.h"

#include <optional>
#include <vector>

using figure_detail::AddDirty;
using figure_detail::Doc;

namespace {

// The union of the children's non-empty rectangles rectOf(child); none when all are empty.
template <class RectOf>
std::optional<CRect> UnitedRects(const std::vector<CPgObject*>& children, RectOf rectOf)
{
    CRect rc;
    bool any = false;
    for (const CPgObject* child : children) {
        const CRect r = rectOf(child);
        if (r.IsEmpty())
            continue;
        // The first non-empty rectangle replaces the blank start value, which would otherwise take
        // part in the union. Example: (10, 10, 20, 20), an empty one and (30, 5, 40, 15) give (10,
        // 5, 40, 20).
        rc = any ? rc.United(r) : r;
        any = true;
    }
    if (!any)
        return std::nullopt;
    return rc;
}

// Ctrl as held at the mouse event being handled.
bool CtrlHeld()
{
    const CDocServices* doc = Doc();
    return doc && (doc->GetEventFlags() & MK_CONTROL) != 0;
}

} // namespace

// ---- Drawing ------------------------------------------------------------------

void CPgFigure::Draw(CDC* pDC)
{
    for (CPgObject* child : m_children)
        child->Draw(pDC);
    for (CSlateBase* child : m_selected)
        child->DrawTracker();
}

// XOR drawing: a second call with the same bounds takes the frame off again, so HandleDrag calls
// it once before and once after it changes them.
void CPgFigure::DrawOutline()
{
    XorScope xor_;
    const CRect rc = DocToClient(GetBoundRect());
    xor_.dc().Rectangle(rc.left, rc.top, rc.right, rc.bottom);
}

void CPgFigure::DrawTracker()
{
    if (m_children.empty())
        return;
    XorScope xor_;
    CDC& dc = xor_.dc();
    const CRect rc = DocToClient(GetBoundRect());
    const int l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
    const CBrush hatch{BS_HATCHED, XOR_MARK_COLOR, HS_DIAGCROSS};
    // The four strips meet without overlapping, since XOR would cancel a shared patch. For l = 0,
    // t = 0, r = 100, b = 50 the top one spans (6, 0) to (94, 6) and the left one (0, 6) to (6,
    // 44), which leaves the corners to the handles.
    dc.FillRect(CRect(l + 6, t, r - 6, t + 6), hatch);
    dc.FillRect(CRect(l, t + 6, l + 6, b - 6), hatch);
    dc.FillRect(CRect(r - 6, t + 6, r, b - 6), hatch);
    dc.FillRect(CRect(l + 6, b - 6, r - 6, b), hatch);
    for (const CPoint& p : GetCornerPoints(l, t, r, b, 4))
        dc.Rectangle(p.x - 4, p.y - 4, p.x + 4, p.y + 4);
}

CRect CPgFigure::ChildrenInvalidRect() const
{
    const auto rc = UnitedRects(m_children, [](const CPgObject* child) { return child->GetInvalidRect(); });
    return rc ? rc->Inflated(16) : CRect();
}

// In document units: each view subtracts its own scroll position.
CRect CPgFigure::GetInvalidRect() const { return ChildrenInvalidRect(); }

void CPgFigure::AddInvalidToDocument() const { AddDirty(GetInvalidRect()); }

void CPgFigure::RecomputeBounds()
{
    const auto united = UnitedRects(m_children, [](const CPgObject* child) { return child->GetBoundRect(); });
    if (!united) {
        SetPosition(0, 0);
        SetSize(0, 0);
        return;
    }
    // The frame stands 16 units outside the children: a union of (100, 100, 200, 150) gives (84,
    // 84, 216, 166). BeginHandleDrag takes the same 16 off to get back to the children's own box,
    // so the two must change together.
    const CRect rc = united->Inflated(16);
    CSlateBase::SetBoundRect(rc.left, rc.top, rc.right, rc.bottom);
}

// ---- Hit testing ----------------------------------------------------------------

std::vector<CPgObject*> CPgFigure::ChildrenPointsFirst() const
{
    // Two passes keep the list order inside each group. A point lying on a line can be hit
    // together with it, and asking points first lets the point win.
    std::vector<CPgObject*> order;
    order.reserve(m_children.size());
    for (CPgObject* c : m_children)
        if (c->GetBaseTypeCode() == TC_POINT)
            order.push_back(c);
    for (CPgObject* c : m_children)
        if (c->GetBaseTypeCode() != TC_POINT)
            order.push_back(c);
    return order;
}

int CPgFigure::HitTest(int x, int y)
{
    m_nHitCode = HIT_NONE;
    for (CPgObject* child : ChildrenPointsFirst()) {
        if (child->HitTest(x, y) != HIT_NONE) {
            m_pHitChild = CtrlHeld() ? FindPointAt(x, y) : child;
            if (!m_pHitChild)
                m_pHitChild = child;
            m_nHitCode = HIT_PART;
            return HIT_PART;
        }
    }
    m_pHitChild = nullptr;
    const CRect rc = GetBoundRect();
    if (!rc.Contains(x, y))
        return HIT_NONE;
    const auto corners = GetCornerPoints(rc.left, rc.top, rc.right, rc.bottom, 4);
    for (int i = 0; i < 4; ++i) {
        // Tested before the edge, because a corner lies near two edges. The stored code is 100 + i
        // while the caller gets HIT_HANDLE: HandleDrag reads 100 and 102 as the left side, 100 and
        // 101 as the top, so 102 is bottom left.
        if (IsNearPoint(corners[std::size_t(i)].x, corners[std::size_t(i)].y, x, y, 0, 4)) {
            m_nHitCode = 100 + i;
            return HIT_HANDLE;
        }
    }
    if (IsOnBoxEdge(rc, x, y, 6)) {
        m_nHitCode = HIT_EDGE;
        return HIT_EDGE;
    }
    return HIT_NONE;
}

// Two rounds over the children: the first takes only points, so a point in a later child beats
// another kind of part in an earlier one; the second takes whatever part is hit.
CPgObject* CPgFigure::FindPointAt(int x, int y)
{
    for (CPgObject* child : m_children) {
        if (child->HitTest(x, y) == HIT_NONE)
            continue;
        CPgObject* part = child->HitPart(x, y);
        if (part && part->GetBaseTypeCode() == TC_POINT)
            return part;
    }
    for (CPgObject* child : m_children) {
        if (child->HitTest(x, y) == HIT_NONE)
            continue;
        if (CPgObject* part = child->HitPart(x, y))
            return part;
    }
    return nullptr;
}

void CPgFigure::ClickChild(int flags, int x, int y)
{
    CSlateBase* found = nullptr;
    if (flags & MK_CONTROL) {
        found = FindPointAt(x, y);
    } else {
        for (CPgObject* child : ChildrenPointsFirst()) {
            if (child->HitTest(x, y) != HIT_NONE) {
                found = child;
                break;
            }
        }
    }
    const bool shift = (flags & MK_SHIFT) != 0;
    if (!found) {
        if (!shift)
            DeselectAllChildren();
        return;
    }
    // With A and B selected, a plain click on B leaves B alone, while Shift leaves A. A click on
    // empty ground clears the selection only without Shift.
    if (!shift) {
        DeselectAllChildren();
        SelectChild(found);
    } else if (IsChildSelected(found)) {
        DeselectChild(found);
    } else {
        SelectChild(found);
    }
}

int CPgFigure::HitTestSelectedChildren(int, int x, int y)
{
    for (CSlateBase* child : m_selected) {
        const int code = child->HitTest(x, y);
        // Other codes are passed over, so a press that starts no drag reaches ClickChild in
        // BeginPartDrag.
        if (code == HIT_EDGE || code == HIT_HANDLE || code == HIT_ROTATE)
            return code;
    }
    return HIT_NONE;
}
