/*
 * Keeps an ellipse as an unturned axes box, an angle, and the four corners of that box after the
 * turn. Drawing works from the box and the angle; the bound rect and the handles work from the
 * corners. A handle drag moves the corners first and derives the box from them, while stretching
 * and turning change the box and rebuild the corners at the end. These drags compute from a
 * snapshot taken by their Begin method, which has to run first. UpdateBounds reads the corners and
 * UpdatePivot reads the bound rect, so new corners need both, in that order.
 */
#include "plane/polygons/Shapes.h"

#include "attributes/StyledStroke.h"
#include "core/Geometry.h"
#include "plane/base/PgFigure.h"
#include "plane/base/PlaneUtil.h"
#include "platform/Archive.h"
#include "platform/DC.h"
#include "platform/MemFile.h"
#include "platform/Units.h"

#include <cmath>

namespace {

// The sum is taken in 64 bits because two large coordinates could overflow an int. Halving
// truncates toward zero: edges 10 and 15 give 12, edges -3 and 0 give -1.
CPoint CentreOf(const CRect& rc)
{
    return CPoint(int((std::int64_t(rc.left) + rc.right) / 2), int((std::int64_t(rc.top) + rc.bottom) / 2));
}

// The four corners of a box as corners 0 to 3 of the unturned shape.
std::array<CPoint, 4> BoxCorners(const CRect& rc)
{
    // Neighbours in this order share an edge and corners i and i + 2 are opposite; DragTurnedBox
    // and the handle numbering depend on it.
    return {CPoint(rc.left, rc.top), CPoint(rc.right, rc.top), CPoint(rc.right, rc.bottom), CPoint(rc.left, rc.bottom)};
}

// Handle points of a turned box: its corners, then the middles of its edges from
// corner 0 to 1, 1 to 2, 2 to 3 and 3 to 0.
std::array<CPoint, 8> TurnedBoxHandles(const std::array<CPoint, 4>& c)
{
    // The index of a handle is also the code HitTest stores and DragTurnedBox switches on, so the
    // two must change together.
    std::array<CPoint, 8> h{};
    for (std::size_t i = 0; i < 4; ++i) {
        h[i] = c[i];
        h[4 + i] = Midpoint(c[i], c[(i + 1) % 4]);
    }
    return h;
}

} // namespace

// Codes 0 to 3 put one corner at the mouse and slide its two neighbours along the snapshot edges
// that meet in the opposite corner, which stays. Codes 4 to 7 move one edge by sliding both its
// ends. With corners (0,0), (100,0), (100,50), (0,50) and corner 0 dragged to (20,10), corner 1
// becomes (100,10) and corner 3 becomes (20,50). The feet are taken on snapshot lines, so the box
// keeps its direction. Another code returns false and leaves c as it was.
bool DragTurnedBox(int code, CPoint m, const std::array<CPoint, 4>& s, std::array<CPoint, 4>& c)
{
    // foot(a, b): the foot of the mouse on the line through snapshot corners a and b.
    const auto set = [&](int i, int a, int b) {
        // Without a foot the corner keeps the place it already has in c.
        if (const auto f = FootOfPerpendicular(m, s[std::size_t(a)], s[std::size_t(b)]))
            c[std::size_t(i)] = *f;
    };
    switch (code) {
    case 0: c[0] = m; set(1, 1, 2); set(3, 2, 3); break;
    case 1: c[1] = m; set(0, 0, 3); set(2, 2, 3); break;
    case 2: c[2] = m; set(1, 1, 0); set(3, 0, 3); break;
    case 3: c[3] = m; set(0, 1, 0); set(2, 2, 1); break;
    case 4: set(0, 3, 0); set(1, 2, 1); break;
    case 5: set(1, 0, 1); set(2, 2, 3); break;
    case 6: set(2, 1, 2); set(3, 0, 3); break;
    case 7: set(0, 1, 0); set(3, 2, 3); break;
    default: return false;
    }
    return true;
}

// ==== CPgEllipseBase =================================================================

CPgEllipseBase::CPgEllipseBase() { m_nFillColor = NO_FILL; }

CPgEllipseBase::CPgEllipseBase(bool bAssignId, int x, int y) : CPgObject(bAssignId, x, y)
{
    m_nFillColor = NO_FILL;
    m_nAngle = 0;
}

// Derives the corners from the box and the angle, turning about the box centre. It must follow a
// change to either value; a corner whose rotation gives no result keeps its old place.
void CPgEllipseBase::RebuildCorners()
{
    const CPoint c = CentreOf(m_rcAxes);
    const int a = NormalizeAngle(m_nAngle);
    const auto box = BoxCorners(m_rcAxes);
    for (std::size_t i = 0; i < 4; ++i)
        if (const auto p = RotatePoint(c, box[i], a))
            m_ptCorners[i] = *p;
}

// Shifts the box by the distance between the two centres instead of rebuilding it from half sizes,
// so odd sizes survive: 0 to 101 has centre 50, and moving that to 60 gives 10 to 111. Only
// clamping at the coordinate limits can change the size.
void CPgEllipseBase::CentreAxesOn(CRect& axes, CPoint c) const
{
    const CPoint old = CentreOf(axes);
    const int dx = ClampUnits(std::int64_t(c.x) - old.x);
    const int dy = ClampUnits(std::int64_t(c.y) - old.y);
    axes = CRect(ClampUnits(std::int64_t(axes.left) + dx), ClampUnits(std::int64_t(axes.top) + dy),
                 ClampUnits(std::int64_t(axes.right) + dx), ClampUnits(std::int64_t(axes.bottom) + dy));
}

// This is the box around the turned corners, so for a turned ellipse it is larger than the curve
// needs.
void CPgEllipseBase::UpdateBounds()
{
    const CRect rc = PointsBoundRect(m_ptCorners);
    SetBoundRect(rc.left, rc.top, rc.right, rc.bottom);
}

// Puts the pivot back at the centre of the bound rect, which must already be current. The turning
// methods leave this call out because it would discard a pivot placed elsewhere.
void CPgEllipseBase::UpdatePivot()
{
    m_ptPivot = CentreOf(GetBoundRect());
    m_nAngle = NormalizeAngle(m_nAngle);
    UpdateRotationHandle();
}

// ---- Drawing ----------------------------------------------------------------------------

void CPgEllipseBase::Draw(CDC* pDC)
{
    if (!pDC)
        return;
    const int res = pDC->GetResolution();
    LineAttr attr = m_lineAttr;
    attr.nWidth = DeviceSize(attr.nWidth, res);
    DrawStyledEllipse(*pDC, DeviceScale(m_rcAxes.left, res), DeviceScale(m_rcAxes.top, res),
                      DeviceSize(m_rcAxes.right, res), DeviceSize(m_rcAxes.bottom, res), NormalizeAngle(m_nAngle), attr,
                      m_nFillColor);
}

void CPgEllipseBase::DrawOutline()
{
    XorScope xor_;
    const CPoint lt = Client(CPoint(m_rcAxes.left, m_rcAxes.top));
    const CPoint rb = Client(CPoint(m_rcAxes.right, m_rcAxes.bottom));
    // A closed ellipse takes four Bezier curves: one start point, then two control points and an
    // end point for each curve, 1 + 4 * 3 = 13.
    CPoint pts[13];
    GetEllipseControlPoints(lt.x, lt.y, rb.x, rb.y, NormalizeAngle(m_nAngle), pts);
    xor_.dc().MoveTo(pts[0].x, pts[0].y);
    xor_.dc().PolyBezierTo(pts + 1, 12);
}

void CPgEllipseBase::DrawTracker()
{
    {
        XorScope xor_;
        for (const CPoint& p : TurnedBoxHandles(m_ptCorners))
            xor_.Square(p);
    }
    DrawShownRotationHandle();
}

// The rotation handle is tried before the rectangle test, so it can be hit outside that rectangle.
// The stored hit code tells a following handle drag what to move.
int CPgEllipseBase::HitTest(int x, int y)
{
    const CPoint q(x, y);
    if (HitRotation(x, y, 4))
        return HIT_ROTATE;
    if (GetInvalidRect().Contains(x, y)) {
        const auto handles = TurnedBoxHandles(m_ptCorners);
        for (std::size_t i = 0; i < handles.size(); ++i) {
            // The first match wins, so in a tiny box the corners take precedence over the edge
            // middles.
            if (IsNearPoint(handles[i], q, 0, 4)) {
                m_nHitCode = int(i);
                return HIT_HANDLE;
            }
        }
        // The cursor turned back onto the unturned ellipse.
        const auto p = RotatePoint(CentreOf(GetBoundRect()), q, -NormalizeAngle(m_nAngle));
        if (p && IsNearEllipse(m_rcAxes, *p, 6 * DrawnWidthUnits(m_lineAttr), 0)) {
            m_nHitCode = HIT_EDGE;
            return HIT_EDGE;
        }
    }
    m_nHitCode = HIT_NONE;
    return HIT_NONE;
}

// ---- Dragging ---------------------------------------------------------------------------

void CPgEllipseBase::BeginHandleDrag(int x, int y)
{
    m_rcSnap = PointsBoundRect(m_ptCorners);
    m_ptDragStart = m_ptDragLast = CPoint(x, y);
    m_rcAxesSnap = m_rcAxes;
    m_ptCornerSnap = m_ptCorners;
    // A flat corner box has no width-to-height ratio: such a drag is ignored.
    m_bDragIgnored = m_rcSnap.Height() == 0;
    // The flag also guards this division against a height of zero.
    if (!m_bDragIgnored)
        m_dDragRatio = double(m_rcSnap.Width()) / double(m_rcSnap.Height());
}

// Each step recomputes the corners from the snapshot and not from the previous step, so rounding
// does not build up over a long drag.
void CPgEllipseBase::HandleDrag(int x, int y)
{
    const CPoint m(x, y);
    if (m_bDragIgnored || m == m_ptDragLast)
        return;
    m_ptDragLast = m;
    if (!DragTurnedBox(m_nHitCode, m, m_ptCornerSnap, m_ptCorners))
        return;
    // The axes box follows the corners.
    const int a = NormalizeAngle(m_nAngle);
    // Turning two opposite corners back about their middle gives the unturned box. An unturned
    // shape skips this and avoids its rounding.
    if (a != 0) {
        const CPoint mid = Midpoint(m_ptCorners[0], m_ptCorners[2]);
        const auto c0 = RotatePoint(mid, m_ptCorners[0], -a);
        const auto c2 = RotatePoint(mid, m_ptCorners[2], -a);
        // A drag past the opposite corner swaps the sides: corners (80,60) and (20,10) must become
        // the box 20, 10, 80, 60.
        if (c0 && c2)
            m_rcAxes = CRect(c0->x, c0->y, c2->x, c2->y).Normalized();
    } else {
        m_rcAxes = PointsBoundRect(m_ptCorners);
    }
    UpdateBounds();
}

void CPgEllipseBase::EndHandleDrag(int x, int y)
{
    HandleDrag(x, y); // a release away from the last move point still counts
    UpdatePivot();
}

void CPgEllipseBase::BeginMove(int, int x, int y) { m_ptDragStart = m_ptDragLast = CPoint(x, y); }

void CPgEllipseBase::MoveDrag(int, int x, int y)
{
    // Box and corners shift by the same step, so they stay in agreement without a rebuild.
    StepTo(m_ptDragLast, x, y, [this](int dx, int dy) {
        m_rcAxes = CRect(ClampUnits(std::int64_t(m_rcAxes.left) + dx), ClampUnits(std::int64_t(m_rcAxes.top) + dy),
                         ClampUnits(std::int64_t(m_rcAxes.right) + dx), ClampUnits(std::int64_t(m_rcAxes.bottom) + dy));
        for (CPoint& c : m_ptCorners)
            Nudge(c, dx, dy);
        UpdateBounds();
    });
}

void CPgEllipseBase::EndMove(int flags, int x, int y)
{
    MoveDrag(flags, x, y);
    UpdatePivot();
    UpdateBounds();
}

// ---- Records ------------------------------------------------------------------------------

// Files and the clipboard keep the box as left, top, right, bottom; the journal as
// left, right, top, bottom.
void CPgEllipseBase::WriteGeometry(CArchive& ar, bool bFile) const
{
    // A box with left 10, top 20, right 110 and bottom 70 is written as 10, 20, 110, 70 to a file
    // and as 10, 110, 20, 70 to the journal.
    ar.WriteInt32(m_rcAxes.left);
    ar.WriteInt32(bFile ? m_rcAxes.top : m_rcAxes.right);
    ar.WriteInt32(bFile ? m_rcAxes.right : m_rcAxes.top);
    ar.WriteInt32(m_rcAxes.bottom);
    for (const CPoint& c : m_ptCorners)
        WritePointXY(ar, c);
}

// The values go into locals first, so a failed read leaves the present geometry whole. The corners
// are taken as stored, not rebuilt from the angle.
void CPgEllipseBase::ReadGeometry(CArchive& ar, bool bFile)
{
    const int l = ar.ReadInt32();
    const int second = ar.ReadInt32();
    const int third = ar.ReadInt32();
    const int b = ar.ReadInt32();
    std::array<CPoint, 4> corners{};
    for (CPoint& c : corners)
        c = ReadPointXY(ar);
    if (ar.Failed())
        return;
    m_rcAxes = bFile ? CRect(l, second, third, b) : CRect(l, third, second, b);
    m_ptCorners = corners;
}

void CPgEllipseBase::WriteFields(CArchive& ar, Medium m) { WriteGeometry(ar, !IsJournalMedium(m)); }

void CPgEllipseBase::ReadFields(CArchive& ar, Medium m)
{
    ReadGeometry(ar, !IsJournalMedium(m));
    ResolveParents(ar, m); // none: a pasted ellipse takes its new identifier
}

// ==== CPgEllipse =====================================================================

CPgEllipse::CPgEllipse() = default;

CPgEllipse::CPgEllipse(bool bAssignId, int x, int y) : CPgEllipseBase(bAssignId, x, y) {}

// The axes box is copied back from the bound rect so that it takes over any adjustment made there.
// The corners are not touched and stay out of date until CreateButtonUp rebuilds them.
void CPgEllipse::SpanTo(int x, int y)
{
    SetBoundRect(m_ptDragStart.x, m_ptDragStart.y, x, y);
    m_rcAxes = GetBoundRect();
}

int CPgEllipse::CreateButtonDown(int, int x, int y)
{
    m_ptDragStart = m_ptDragLast = CPoint(x, y);
    SpanTo(x, y); // a point widens to 2 units
    DrawOutline();
    UpdatePivot();
    return 0;
}

int CPgEllipse::CreateMouseMove(int, int x, int y)
{
    RedrawOutline([&] { SpanTo(x, y); });
    m_ptDragLast = CPoint(x, y);
    UpdatePivot();
    return 0;
}

int CPgEllipse::CreateButtonUp(int, int x, int y)
{
    EndDrawing([&] {
        SpanTo(x, y);
        m_nAngle = 0;
        RebuildCorners();
    });
    UpdatePivot();
    return 0;
}

void CPgEllipse::BeginStretch()
{
    m_rcSnap = GetBoundRect();
    m_rcAxesSnap = m_rcAxes;
}

// One factor, taken from the horizontal edges, scales both directions. With a factor of 2, oldL
// 100, newL 50 and a snapshot left of 130, the new left is 50 + 2 * 30 = 110.
void CPgEllipse::Stretch(int oldL, int oldT, int oldR, int, int newL, int newT, int newR, int)
{
    const auto k = StretchFactor(oldL, oldR, newL, newR);
    if (!k)
        return;
    const auto x = RoundR(*k * (double(m_rcSnap.left) - oldL));
    const auto y = RoundR(*k * (double(m_rcSnap.top) - oldT));
    const auto w = RoundR(*k * m_rcSnap.Width());
    const auto h = RoundR(*k * m_rcSnap.Height());
    if (!x || !y || !w || !h)
        return;
    SetPosition(ClampUnits(std::int64_t(newL) + *x), ClampUnits(std::int64_t(newT) + *y));
    SetSize(ClampUnits(*w), ClampUnits(*h));
    // The axes box is scaled about the new centre, since a turned shape's bound rect and axes box
    // differ in size. The centre must be read before UpdateBounds sets the bound rect from the
    // corners again.
    const CPoint c = CentreOf(GetBoundRect());
    const double aw = *k * m_rcAxesSnap.Width() * 0.5;
    const double ah = *k * m_rcAxesSnap.Height() * 0.5;
    const auto l = TruncT(c.x - aw), t = TruncT(c.y - ah), r = TruncT(c.x + aw), b = TruncT(c.y + ah);
    if (l && t && r && b)
        m_rcAxes = CRect(ClampUnits(*l), ClampUnits(*t), ClampUnits(*r), ClampUnits(*b));
    UpdateBounds(); // the corners keep their places until the stretch ends
}

// Each call uses the result of the one before: corners from the stretched box, bounds from the
// corners, pivot from the bounds.
void CPgEllipse::EndStretch()
{
    RebuildCorners();
    UpdateBounds();
    UpdatePivot();
}

void CPgEllipse::BeginRotate(int, int x, int y)
{
    if (BeginTurn(x, y))
        return;
    m_rcSnap = m_rcAxesSnap = m_rcAxes;
    m_ptCornerSnap = m_ptCorners;
}

// Only the centre of the box travels around the pivot; the box itself stays unturned, as the turn
// belongs to the angle. The corners wait for EndRotate.
void CPgEllipse::RotateDrag(int x, int y)
{
    if (TurnDragStep(x, y))
        return;
    const CPoint cur(x, y);
    if (const auto c = RotateLike(m_ptPivot, m_ptDragStart, cur, CentreOf(m_rcAxesSnap))) {
        CRect axes = m_rcAxesSnap;
        CentreAxesOn(axes, *c);
        m_rcAxes = axes;
    }
    TurnHandleToward(cur);
}

void CPgEllipse::EndRotate()
{
    RestHandleAfterPivotDrag();
    RebuildCorners();
    UpdateBounds();
}

// The centre goes around the pivot by the turn TakeAngle returns, then the corners are rebuilt
// about the new centre. A half turn about (0,0) takes a centre of (100,50) to (-100,-50).
int CPgEllipse::RotateTo(int angle)
{
    if (const auto c = RotatePoint(m_ptPivot, CentreOf(m_rcAxes), TakeAngle(angle)))
        CentreAxesOn(m_rcAxes, *c);
    RebuildCorners();
    UpdateBounds();
    UpdateHandle();
    return 0;
}
