/*
 * Marks the angle at an apex point between two arm points with an arc. No arc position is stored:
 * the mark keeps a given radius, a flag for the inner or reflex side and a radius snapshot, and
 * the rest is worked out from the parent points on demand. GetFrame orders the arms, ArcPoints
 * turns them into a polyline, and drawing and the inner arc's box use that. Angles serves hit
 * testing and dragging, which compare the mouse's bearing with the arms. A drag or stretch must
 * begin with its Begin call, which takes the snapshot, and the End call refreshes the box.
 */
#include "plane/marks/AngleMarks.h"

#include "core/Geometry.h"
#include "plane/base/PlaneRegistry.h"
#include "plane/base/PlaneUtil.h"
#include "plane/points/Points.h"
#include "platform/Archive.h"
#include "platform/DC.h"
#include "platform/MemFile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

// The angle between two directions in whole degrees, 0 to 180.
int Fold(int d)
{
    // Bearings of 350 and 10 differ by 340, which folds to 20.
    const int a = std::abs(d);
    return a >= 180 ? 360 - a : a;
}

// The division drops the fraction, so a bearing can be almost a degree off; the callers'
// comparisons allow for that with tolerances.
int Degrees(CPoint v, CPoint p) { return DirectionAngle(v, p) / 100; }

// Radii beyond this come only from damaged records.
constexpr double kMaxRadius = 1e9;

} // namespace

CPgAngleMark::CPgAngleMark()
{
    m_nLevel = 1;
    DeclareParents({FAMILY_POINT, FAMILY_POINT, FAMILY_POINT});
}

CPgAngleMark::CPgAngleMark(bool bAssignId, CPgPoint* p0, CPgPoint* p1, CPgPoint* p2, int k, int x, int y)
    : CPgObject(bAssignId, x, y)
{
    DeclareParents({FAMILY_POINT, FAMILY_POINT, FAMILY_POINT});
    // Arms (P1, P2) about P0, (P0, P2) about P1, (P1, P0) about P2.
    CPgPoint* apex = k == 0 ? p0 : k == 1 ? p1 : p2;
    CPgPoint* arm1 = k == 1 ? p0 : p1;
    CPgPoint* arm2 = k == 2 ? p0 : p2;
    // Slot 0 holds the apex and slots 1 and 2 the arms. Records store the parents in this order,
    // so changing it would misread saved marks.
    SetParent(0, apex);
    SetParent(1, arm1);
    SetParent(2, arm2);
    m_nLevel = 1;
    m_bInner = 1;
    m_dRadius = 20.0;
    UpdateBounds();
}

bool CPgAngleMark::GetFrame(Frame& f, int res) const
{
    const CPgPoint* v = GetApex();
    const CPgPoint* a1 = GetArm(0);
    const CPgPoint* a2 = GetArm(1);
    if (!v || !a1 || !a2)
        return false;
    const auto map = [res](CPoint p) { return res == 144 ? p : CPoint(DeviceSize(p.x, res), DeviceSize(p.y, res)); };
    f.v = map(v->GetPos());
    f.first = map(a1->GetPos());
    f.second = map(a2->GetPos());
    // Arms at 350 and 10 differ by 340, so the test below asks whether 350 < 10 and keeps the
    // order: the sweep is 20 degrees through zero. Arms at 10 and 350 are swapped to give the same
    // sweep. For exactly opposite arms the larger bearing comes first.
    const int g1 = Degrees(f.v, f.first);
    const int g2 = Degrees(f.v, f.second);
    // Counter-clockwise from the first arm to the second sweeps the angle under 180.
    if (std::abs(g2 - g1) < 180 ? g2 < g1 : g1 < g2)
        std::swap(f.first, f.second);
    return true;
}

// Gives m between the arms, o from the first arm to q and t from the second arm to q. Inside the
// angle o + t equals m up to rounding, as 20 + 40 = 60; outside it the sum is larger.
bool CPgAngleMark::Angles(CPoint q, int& m, int& o, int& t) const
{
    const CPgPoint* v = GetApex();
    const CPgPoint* a1 = GetArm(0);
    const CPgPoint* a2 = GetArm(1);
    if (!v || !a1 || !a2)
        return false;
    const int g1 = Degrees(v->GetPos(), a1->GetPos());
    const int g2 = Degrees(v->GetPos(), a2->GetPos());
    const int gm = Degrees(v->GetPos(), q);
    m = Fold(g2 - g1);
    o = Fold(gm - g1);
    t = Fold(gm - g2);
    return true;
}

// Returns an empty list when a parent is missing, otherwise at least two points, in units at 144
// and in device pixels at other resolutions.
std::vector<CPoint> CPgAngleMark::ArcPoints(int res) const
{
    std::vector<CPoint> pts;
    Frame f;
    if (!GetFrame(f, res))
        return pts;
    const int r0 = int(std::clamp(GetRadius(), 0.0, kMaxRadius));
    const double r = res == 144 ? r0 : DeviceScale(r0, res);
    const double a = DirectionRadians(f.v, f.first);
    const double b = DirectionRadians(f.v, f.second);
    // Swapping the ends makes the same counter-clockwise sweep cover the rest of the turn: 60
    // degrees inside becomes 300 outside.
    const double from = m_bInner ? a : b;
    const double to = m_bInner ? b : a;
    constexpr double kTurn = 2 * std::numbers::pi;
    // Two added turns keep the argument of fmod positive, since it would otherwise return a
    // negative sweep when the arc passes bearing zero.
    double sweep = std::fmod(to - from + 2 * kTurn, kTurn);
    if (!m_bInner && sweep == 0)
        sweep = kTurn; // arms on one ray: the reflex side is the whole circle
    // Segments of about three pixels, so large printed arcs stay round.
    const int n = int(std::clamp(std::ceil(sweep * std::max(r, 1.0) / 3.0), 1.0, 2000.0));
    // A right angle at radius 20 needs 1.571 * 20 / 3 = 10.5, so 11 segments and 12 points.
    pts.reserve(std::size_t(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const double th = from + sweep * i / n;
        pts.emplace_back(ClampUnits(std::llround(f.v.x + r * std::cos(th))),
                         ClampUnits(std::llround(f.v.y - r * std::sin(th))));
    }
    return pts;
}

// The given radius, cut to the distance of the nearer arm; m_dRadius itself stays untouched.
double CPgAngleMark::GetRadius() const
{
    // Worked out from where the arms are each time, not shrunk for good whenever an
    // arm passed close: a drag undone or redone in one jump finds the arc it left.
    double r = m_dRadius;
    const CPgPoint* v = GetApex();
    if (!v)
        return r;
    for (int i = 0; i < 2; ++i) {
        const CPgPoint* arm = GetArm(i);
        // An arm on the vertex gives no length to measure.
        if (const auto d = arm ? RoundedDistance(v->GetPos(), arm->GetPos()) : std::nullopt; d && *d > 0)
            r = std::min(r, double(*d));
    }
    return r;
}

void CPgAngleMark::Recompute() { UpdateBounds(); }

void CPgAngleMark::UpdateBounds()
{
    const CPgPoint* v = GetApex();
    if (!v)
        return;
    const CPoint c = v->GetPos();
    if (!m_bInner) {
        // The reflex side gets the whole circle's square, which holds the arc wherever the arms
        // stand.
        const double r = std::clamp(GetRadius(), -kMaxRadius, kMaxRadius);
        SetBoundRect(ClampUnits(std::int64_t(c.x - r)), ClampUnits(std::int64_t(c.y - r)),
                     ClampUnits(std::int64_t(c.x + r)), ClampUnits(std::int64_t(c.y + r)));
        return;
    }
    // The inner arc's own box with the vertex, so a repaint covers all it drew.
    CRect rc(c.x, c.y, c.x, c.y);
    for (const CPoint& p : ArcPoints(144))
        rc = CRect(std::min(rc.left, p.x), std::min(rc.top, p.y), std::max(rc.right, p.x), std::max(rc.bottom, p.y));
    SetBoundRect(rc.left, rc.top, rc.right, rc.bottom);
}

// ---- Drawing ---------------------------------------------------------------------------------

void CPgAngleMark::Draw(CDC* pDC)
{
    if (!pDC)
        return;
    const int res = pDC->GetResolution();
    const std::vector<CPoint> pts = ArcPoints(res);
    if (pts.size() < 2)
        return;
    const int width = DeviceSize(HundredthsMmToUnits(m_lineAttr.nWidth), res);
    StrokePolyline(*pDC, CPen{PS_SOLID, width, COLORREF(m_lineAttr.crColor), true}, pts);
}

void CPgAngleMark::DrawOutline()
{
    XorPolyline(ArcPoints(144));
}

void CPgAngleMark::DrawTracker()
{
    DrawOutline();
    Frame f;
    if (!GetFrame(f, 144))
        return;
    XorScope xor_;
    // Cut to whole units as in ArcPoints, so the squares sit on the ends of the drawn arc.
    const double r = std::trunc(std::clamp(GetRadius(), 0.0, kMaxRadius));
    for (CPoint arm : {f.first, f.second})
        if (const auto p = PointAtRadians(f.v, r, -DirectionRadians(f.v, arm)))
            xor_.Square(*p);
}

int CPgAngleMark::HitTest(int x, int y)
{
    int m = 0, o = 0, t = 0;
    const CPgPoint* v = GetApex();
    if (v && Angles(CPoint(x, y), m, o, t)) {
        // The inner side is accepted a little past the arms. With m = 60, a click 4 degrees
        // outside gives 4 + 64, off by 8, and counts; at 5 degrees the sum is off by 10 and fails.
        const bool side = m_bInner ? std::abs(m - o - t) < 10 : m < o + t;
        const int r = int(std::clamp(GetRadius(), 0.0, kMaxRadius));
        if (side && IsNearCircle(v->GetPos(), r, CPoint(x, y), DrawnWidthUnits(m_lineAttr), 0)) {
            m_nHitCode = HIT_HANDLE;
            return HIT_HANDLE;
        }
    }
    m_nHitCode = HIT_NONE;
    return HIT_NONE;
}

// ---- Dragging and stretching -----------------------------------------------------------------

void CPgAngleMark::BeginHandleDrag(int x, int y)
{
    m_ptDragStart = m_ptDragLast = CPoint(x, y);
    m_dRadiusSnap = GetRadius(); // from the arc as it is drawn
}

void CPgAngleMark::HandleDrag(int x, int y)
{
    const CPoint q(x, y);
    int m = 0, o = 0, t = 0;
    const CPgPoint* v = GetApex();
    if (!v || !Angles(q, m, o, t))
        return;
    if (m_bInner && m < o + t)
        m_bInner = 0; // out of the angle: the reflex one is marked
    else if (std::abs(m - o - t) < 3)
        m_bInner = 1;
    // Adds the change in the mouse's distance from the apex, so grabbing the arc slightly off its
    // line causes no jump: snapshot 20, pressed at 22, now at 35 gives 33.
    const double r = m_dRadiusSnap + Distance(v->GetPos(), q) - Distance(v->GetPos(), m_ptDragStart);
    m_dRadius = std::clamp(r, MIN_RADIUS, kMaxRadius);
    m_ptDragLast = q;
}

void CPgAngleMark::EndHandleDrag(int, int) { UpdateBounds(); }

void CPgAngleMark::EndMove(int, int, int) { UpdateBounds(); }

// Unlike a handle drag, this takes the given radius, not the one cut by a near arm, so the stretch
// scales what the mark was set to.
void CPgAngleMark::BeginStretch() { m_dRadiusSnap = m_dRadius; }

void CPgAngleMark::Stretch(int, int oldT, int, int oldB, int, int newT, int, int newB)
{
    const std::int64_t h0 = std::int64_t(oldB) - oldT;
    if (h0 == 0)
        return;
    // Follows the box's height alone and starts from the snapshot, so repeated calls don't
    // compound: height 100 to 150 turns 20 into 30. A box turned upside down gives a negative
    // value, held at 0.
    m_dRadius = std::clamp(double(std::int64_t(newB) - newT) * m_dRadiusSnap / double(h0), 0.0, kMaxRadius);
}

void CPgAngleMark::EndStretch() { UpdateBounds(); }

// ---- Records ---------------------------------------------------------------------------------

void CPgAngleMark::WriteGeometry(CArchive& ar) const
{
    // ReadGeometry must read the same fields in the same order; drag states in the journal use
    // this layout too.
    ar.WriteInt32(m_bInner);
    ar.WriteDouble(m_dRadius);
    ar.WriteDouble(m_dRadiusSnap);
}

void CPgAngleMark::ReadGeometry(CArchive& ar)
{
    const int inner = ar.ReadInt32();
    const double r = ar.ReadDouble();
    const double snap = ar.ReadDouble();
    // The members are assigned after all three values pass, so a damaged record leaves the
    // previous geometry whole. The finite tests are needed because NaN would slip through the
    // range comparisons.
    if ((inner != 0 && inner != 1) || !std::isfinite(r) || !std::isfinite(snap) || std::fabs(r) > kMaxRadius
        || std::fabs(snap) > kMaxRadius) {
        ar.SetError();
        return;
    }
    m_bInner = inner;
    m_dRadius = r;
    m_dRadiusSnap = snap;
}

void CPgAngleMark::WriteFields(CArchive& ar, Medium)
{
    WriteGeometry(ar);
    for (int i = 0; i < 3; ++i)
        WriteParentId(ar, i);
}

void CPgAngleMark::ReadFields(CArchive& ar, Medium m)
{
    ReadGeometry(ar);
    for (int i = 0; i < 3; ++i)
        ReadParentId(ar, i);
    // Parents are looked up once the ids have been read without error.
    if (!ar.Failed())
        ResolveParents(ar, m);
}

// ---- Journal ---------------------------------------------------------------------------------

void CPgAngleMark::ReadDragState(CArchive& ar, bool)
{
    ReadGeometry(ar);
    // The box isn't part of the record, so it is rebuilt from the restored radius and side.
    UpdateBounds();
}

void CPgAngleMark::AfterJournalRead(JournalStep step, bool bFieldsRead)
{
    // The radius the mark was given comes back as it was; the arc follows from it.
    if (step == JournalStep::Whole && bFieldsRead)
        UpdateBounds();
}
