#include "plane/marks/AngleMarks.h"

#include "attributes/StyledStroke.h"
#include "core/Geometry.h"
#include "plane/lines/Lines.h"
#include "plane/base/PlaneRegistry.h"
#include "plane/base/PlaneUtil.h"
#include "plane/points/Points.h"
#include "plane/marks/TextMark.h"
#include "resources/CommandIds.h"
#include "platform/ActiveView.h"
#include "platform/Archive.h"
#include "platform/DC.h"
#include "platform/MemFile.h"
#include "platform/Units.h"

#include <algorithm>
#include <cstdlib>

namespace {

std::optional<CPoint> Combine(CPoint a, CPoint b, CPoint c)
{
    // a + b - c, the fourth corner of the parallelogram on a, c, b.
    return Shifted(a, std::int64_t(b.x) - c.x, std::int64_t(b.y) - c.y);
}

CPoint ClampedCombine(CPoint a, CPoint b, CPoint c)
{
    return CPoint(ClampUnits(std::int64_t(a.x) + b.x - c.x), ClampUnits(std::int64_t(a.y) + b.y - c.y));
}

int Sign(std::int64_t v) { return (v > 0) - (v < 0); }

// The half-open box spanned by two rectangles' corners, grown by g, in 64 bits so
// far-away points from damaged files cannot overflow it.
bool InUnion(CPoint a, CPoint b, CPoint c, CPoint d, int g, CPoint p)
{
    const std::int64_t l = std::min({std::int64_t(a.x), std::int64_t(b.x), std::int64_t(c.x), std::int64_t(d.x)}) - g;
    const std::int64_t t = std::min({std::int64_t(a.y), std::int64_t(b.y), std::int64_t(c.y), std::int64_t(d.y)}) - g;
    const std::int64_t r = std::max({std::int64_t(a.x), std::int64_t(b.x), std::int64_t(c.x), std::int64_t(d.x)}) + g;
    const std::int64_t bt = std::max({std::int64_t(a.y), std::int64_t(b.y), std::int64_t(c.y), std::int64_t(d.y)}) + g;
    return l <= p.x && p.x < r && t <= p.y && p.y < bt;
}

} // namespace

CPgRightAngleMark::CPgRightAngleMark()
{
    m_nLevel = 1;
    DeclareParents({FAMILY_LINE, FAMILY_LINE, FAMILY_POINT, FAMILY_POINT});
    SetMode(0);
}

CPgRightAngleMark::CPgRightAngleMark(bool bAssignId, CPgLine* legLine, CPgLine* baseLine) : CPgObject(bAssignId, 0, 0)
{
    DeclareParents({FAMILY_LINE, FAMILY_LINE, FAMILY_POINT, FAMILY_POINT});
    SetMode(0);
    SetParent(SLOT_LEG, legLine);
    SetParent(SLOT_BASE_LINE, baseLine);
    Construct();
}

CPgRightAngleMark::CPgRightAngleMark(bool bAssignId, CPgLine* legLine, CPgPoint* base1, CPgPoint* base2)
    : CPgObject(bAssignId, 0, 0)
{
    DeclareParents({FAMILY_LINE, FAMILY_LINE, FAMILY_POINT, FAMILY_POINT});
    SetMode(1);
    SetParent(SLOT_LEG, legLine);
    SetParent(SLOT_BASE1, base1);
    SetParent(SLOT_BASE2, base2);
    Construct();
}

CPgLine* CPgRightAngleMark::GetLegLine() const { return ParentAs<CPgLine>(SLOT_LEG); }
CPgLine* CPgRightAngleMark::GetBaseLine() const { return ParentAs<CPgLine>(SLOT_BASE_LINE); }
CPgPoint* CPgRightAngleMark::GetBasePoint(int i) const { return ParentAs<CPgPoint>(SLOT_BASE1 + (i & 1)); }

bool CPgRightAngleMark::GetFrame(Frame& f) const
{
    const CPgLine* leg = GetLegLine();
    if (!leg || !leg->GetEnd1())
        return false;
    const CPgLine* base = GetBaseLine();
    const CPgPoint* b1 = m_nMode == 1 ? GetBasePoint(0) : base ? base->GetEnd1() : nullptr;
    const CPgPoint* b2 = m_nMode == 1 ? GetBasePoint(1) : base ? base->GetEnd2() : nullptr;
    if (!b1 || !b2)
        return false;
    f.q = leg->GetEnd1()->GetPos();
    f.l1 = b1->GetPos();
    f.l2 = b2->GetPos();
    return true;
}

bool CPgRightAngleMark::Place(const Frame& fr, CPoint foot, int side)
{
    const CPoint c = side == 1 ? fr.l1 : fr.l2;
    const double dq = Distance(fr.q, foot);
    const double dc = Distance(foot, c);
    // Q on the base, or the chosen base end on the vertex: no direction to go.
    if (!(dq > 0) || !(dc > 0))
        return false;
    const auto a = PointAtFraction(foot, fr.q, m_dSize / dq);
    const auto b = PointAtFraction(foot, c, m_dSize / dc);
    if (!a || !b)
        return false;
    const auto corner = Combine(*a, *b, foot);
    if (!corner)
        return false;
    m_ptLegEnd = *a;
    m_ptBaseEnd = *b;
    m_ptCorner = *corner;
    return true;
}

void CPgRightAngleMark::Construct()
{
    m_nLevel = 1;
    m_dSize = 10.0;
    Frame fr;
    if (GetFrame(fr)) {
        if (const auto foot = FootOfPerpendicular(fr.q, fr.l1, fr.l2)) {
            // Until the mark can be placed it is a dot on the vertex.
            m_ptLegEnd = m_ptCorner = m_ptBaseEnd = *foot;
            const double d1 = Distance(*foot, fr.l1);
            const double d2 = Distance(*foot, fr.l2);
            const double dl = Distance(fr.l1, fr.l2);
            if (std::max(d1, d2) > dl)
                m_nBaseSide = d1 > d2 ? 0 : 1; // beyond the base: toward the nearer end
            else
                m_nBaseSide = d1 < d2 ? 0 : 1; // on the base: toward the farther end
            // Placed as every recompute places it, side check included: a new mark
            // the line to its base end would cross otherwise stood where the next
            // recompute, a move and its undo, would not put it back.
            Recompute();
            return;
        }
    }
    UpdateBounds();
}

void CPgRightAngleMark::Recompute()
{
    Frame fr;
    const auto foot = GetFrame(fr) ? FootOfPerpendicular(fr.q, fr.l1, fr.l2) : std::nullopt;
    // Decided afresh from where the parents stand, starting from the side the mark
    // keeps to: a parent moved away and back brings the mark back to where it was,
    // so a drag undone or redone in one jump finds it there too.
    int side = m_nBaseSide;
    bool placed = foot && Place(fr, *foot, side);
    if (foot && !placed) {
        // The kept base end on the vertex: the other end gives the direction. With Q
        // on the base (or no base) there is no right angle to show but its vertex;
        // kept as it was instead, it would depend on where the drag passed before.
        side = 1 - side;
        placed = Place(fr, *foot, side);
        if (!placed)
            m_ptLegEnd = m_ptCorner = m_ptBaseEnd = *foot;
    }
    if (placed) {
        // When the line from Q to the chosen base end would cross the mark, the mark
        // goes to the other side of the vertex.
        CPoint e = side == 1 ? fr.l1 : fr.l2;
        for (int round = 0; round < 2; ++round) {
            const auto x = IntersectLines(fr.q, e, m_ptLegEnd, m_ptCorner);
            if (!x)
                break;
            if (!InUnion(m_ptLegEnd, m_ptBaseEnd, m_ptCorner, *foot, 2, *x)) {
                e = *x;
                continue;
            }
            side = 1 - side;
            if (!Place(fr, *foot, side)) {
                side = 1 - side; // the other end is on the vertex: stay
                break;
            }
            e = side == 1 ? fr.l1 : fr.l2;
        }
    }
    UpdateBounds();
}

void CPgRightAngleMark::UpdateBounds()
{
    const CPoint d = ClampedCombine(m_ptLegEnd, m_ptBaseEnd, m_ptCorner);
    const CRect r1 = CRect(m_ptLegEnd.x, m_ptLegEnd.y, m_ptBaseEnd.x, m_ptBaseEnd.y).Normalized();
    const CRect r2 = CRect(m_ptCorner.x, m_ptCorner.y, d.x, d.y).Normalized();
    const CRect u = r1.United(r2);
    SetBoundRect(u.left, u.top, u.right, u.bottom);
}

// ---- Drawing ---------------------------------------------------------------------------

void CPgRightAngleMark::Draw(CDC* pDC)
{
    if (!pDC)
        return;
    const int res = pDC->GetResolution();
    const auto map = [res](CPoint p) { return CPoint(DeviceSize(p.x, res), DeviceSize(p.y, res)); };
    const CPoint a = map(m_ptLegEnd);
    const CPoint c = map(m_ptCorner);
    const CPoint b = map(m_ptBaseEnd);
    if (m_nFillColor != NO_FILL) {
        // The fourth corner is the vertex, up to the unit lost in halving.
        const CPoint mid = Midpoint(m_ptLegEnd, m_ptBaseEnd);
        const CPoint d(ClampUnits(2 * std::int64_t(mid.x) - m_ptCorner.x),
                       ClampUnits(2 * std::int64_t(mid.y) - m_ptCorner.y));
        const CPoint quad[4] = {a, c, b, map(d)};
        const CPen oldPen = pDC->SelectPen(CPen{PS_NULL, 0, 0, true});
        const CBrush oldBrush = pDC->SelectBrush(CBrush{BS_SOLID, COLORREF(m_nFillColor)});
        pDC->Polygon(quad, 4);
        pDC->SelectBrush(oldBrush);
        pDC->SelectPen(oldPen);
    }
    // Filled first, so the legs keep their full width over the fill.
    // The width scales with the device like every other line's.
    const int width = DeviceSize(m_lineAttr.nWidth, res);
    StrokeStyledLine(*pDC, a.x, a.y, c.x, c.y, m_lineAttr.nStyle, width, m_lineAttr.crColor, m_lineAttr.bRoundEnds);
    StrokeStyledLine(*pDC, c.x, c.y, b.x, b.y, m_lineAttr.nStyle, width, m_lineAttr.crColor, m_lineAttr.bRoundEnds);
}

void CPgRightAngleMark::DrawOutline()
{
    XorScope xor_;
    const CPoint pts[3] = {Client(m_ptLegEnd), Client(m_ptCorner), Client(m_ptBaseEnd)};
    xor_.dc().Polyline(pts, 3);
}

void CPgRightAngleMark::DrawTracker()
{
    XorScope xor_;
    for (const CPoint& p : {m_ptLegEnd, m_ptCorner, m_ptBaseEnd})
        xor_.Square(p);
}

int CPgRightAngleMark::HitTest(int x, int y)
{
    if (!GetInvalidRect().Contains(x, y)) {
        m_nHitCode = HIT_NONE;
        return HIT_NONE;
    }
    const CPoint q(x, y);
    if (IsNearPoint(m_ptCorner, q, 0, 6))
        return HIT_HANDLE;
    const int w = DrawnWidthUnits(m_lineAttr);
    if (IsNearSegment(m_ptLegEnd, m_ptCorner, q, w, 0) || IsNearSegment(m_ptCorner, m_ptBaseEnd, q, w, 0)) {
        m_nHitCode = HIT_INSIDE;
        return HIT_INSIDE;
    }
    return HIT_NONE;
}

// ---- Dragging -------------------------------------------------------------------------------

void CPgRightAngleMark::BeginHandleDrag(int x, int y) { m_ptDragStart = m_ptDragLast = CPoint(x, y); }

void CPgRightAngleMark::HandleDrag(int x, int y)
{
    const CPoint m(x, y);
    if (m == m_ptDragLast)
        return;
    Frame fr;
    const auto foot = GetFrame(fr) ? FootOfPerpendicular(fr.q, fr.l1, fr.l2) : std::nullopt;
    if (foot) {
        // The size is the mouse's distance from the nearer of the two lines.
        const auto onLeg = FootOfPerpendicular(m, fr.q, *foot);
        const auto onBase = FootOfPerpendicular(m, fr.l1, fr.l2);
        if (onLeg && onBase)
            m_dSize = std::min(Distance(m, *onLeg), Distance(m, *onBase));
        // The side is where the mouse lies along the base, on its dominant axis.
        const bool alongX = std::llabs(std::int64_t(fr.l1.x) - fr.l2.x) > std::llabs(std::int64_t(fr.l1.y) - fr.l2.y);
        const auto axis = [alongX](CPoint p) { return std::int64_t(alongX ? p.x : p.y); };
        const int s1 = Sign(axis(fr.l1) - axis(m));
        const int s2 = Sign(axis(fr.l2) - axis(m));
        const int sf = Sign(axis(*foot) - axis(m));
        if (s1 * s2 == 0)
            m_nBaseSide = s1 == 0 ? 1 : 0;
        else
            m_nBaseSide = sf * s1 < 0 ? 1 : 0;
        Recompute();
    }
    m_ptDragLast = m;
}

void CPgRightAngleMark::EndHandleDrag(int, int) { UpdateBounds(); }

void CPgRightAngleMark::BeginMove(int, int x, int y) { m_ptDragStart = m_ptDragLast = CPoint(x, y); }

void CPgRightAngleMark::Translate(int x, int y)
{
    const auto [dx, dy] = Delta(m_ptDragLast, x, y);
    for (CPoint* p : {&m_ptLegEnd, &m_ptCorner, &m_ptBaseEnd})
        Nudge(*p, dx, dy);
    m_ptDragLast = CPoint(x, y);
}

void CPgRightAngleMark::MoveDrag(int, int x, int y)
{
    if (CPoint(x, y) != m_ptDragLast)
        Translate(x, y);
}

void CPgRightAngleMark::EndMove(int, int x, int y)
{
    Translate(x, y);
    UpdateBounds();
}

void CPgRightAngleMark::Stretch(int, int, int, int, int, int, int, int) { Recompute(); }

// ---- Dependencies ---------------------------------------------------------------------------

// ---- Records ----------------------------------------------------------------------------------

void CPgRightAngleMark::WriteGeometry(CArchive& ar) const
{
    ar.WriteDouble(m_dSize);
    WritePointXY(ar, m_ptLegEnd);
    WritePointXY(ar, m_ptCorner);
    WritePointXY(ar, m_ptBaseEnd);
    ar.WriteInt32(m_nBaseSide);
}

void CPgRightAngleMark::ReadGeometry(CArchive& ar)
{
    m_dSize = ar.ReadDouble();
    m_ptLegEnd = ReadPointXY(ar);
    m_ptCorner = ReadPointXY(ar);
    m_ptBaseEnd = ReadPointXY(ar);
    m_nBaseSide = ar.ReadInt32();
    if (m_nBaseSide != 0 && m_nBaseSide != 1) {
        ar.SetError();
        m_nBaseSide = 0;
    }
}

void CPgRightAngleMark::WriteFields(CArchive& ar, Medium)
{
    WriteGeometry(ar);
    WriteParentId(ar, SLOT_LEG);
    ar.WriteInt32(m_nMode);
    if (m_nMode == 1) {
        WriteParentId(ar, SLOT_BASE1);
        WriteParentId(ar, SLOT_BASE2);
    } else {
        WriteParentId(ar, SLOT_BASE_LINE);
    }
}

void CPgRightAngleMark::SetMode(int mode)
{
    m_nMode = mode;
    SetParentActive(SLOT_BASE_LINE, mode == 0);
    SetParentActive(SLOT_BASE1, mode == 1);
    SetParentActive(SLOT_BASE2, mode == 1);
}

void CPgRightAngleMark::ReadFields(CArchive& ar, Medium m)
{
    ReadGeometry(ar);
    ReadParentId(ar, SLOT_LEG);
    const int mode = ar.ReadInt32();
    if (mode != 0 && mode != 1)
        ar.SetError();
    SetMode(mode == 1 ? 1 : 0);
    if (m_nMode == 1) {
        ReadParentId(ar, SLOT_BASE1);
        ReadParentId(ar, SLOT_BASE2);
    } else {
        ReadParentId(ar, SLOT_BASE_LINE);
    }
    ResolveParents(ar, m);
}

// ---- Journal ------------------------------------------------------------------------------------

void CPgRightAngleMark::ReadDragState(CArchive& ar, bool)
{
    ReadGeometry(ar);
    UpdateBounds(); // the box is derived from the restored corners
}

// ---- Registration ----------------------------------------------------------------------------

void RegisterMarkClasses(CPlaneRegistry& r)
{
    // Made by the perpendicular's command, never on its own.
    r.Register({TC_RIGHT_ANGLE_MARK, CPlaneRegistry::Create<CPgRightAngleMark>, {}});
    // Three points; the click picks the vertex (the last of them it hits).
    r.Register({TC_ANGLE_MARK, CPlaneRegistry::Create<CPgAngleMark>,
                {{ID_ANGLE_MARK, nullptr, [](const std::vector<CSlateBase*>& in, int x, int y) -> CPgObject* {
                      CPgPoint* p[3] = {InputPoint(in, 0), InputPoint(in, 1), InputPoint(in, 2)};
                      if (in.size() != 3 || !p[0] || !p[1] || !p[2])
                          return nullptr;
                      int k = -1;
                      for (int i = 0; i < 3; ++i)
                          if (p[i]->HitTest(x, y) != HIT_NONE)
                              k = i;
                      return k < 0 ? nullptr : new CPgAngleMark(true, p[0], p[1], p[2], k, x, y);
                  }}}});
    // On any object of a figure but another text mark.
    r.Register({TC_TEXT_MARK, CPlaneRegistry::Create<CPgTextMark>,
                {{ID_MARK, nullptr, nullptr, [](const std::vector<CSlateBase*>& in) {
                      CToolMade made;
                      if (in.size() == 1 && CPgObject::IsOfFamily(in[0], FAMILY_ANY)
                          && in[0]->GetTypeCode() != TC_TEXT_MARK)
                          made.first = new CPgTextMark(true, static_cast<CPgObject*>(in[0]));
                      return made;
                  }}}});
}
