// What every circle shares: drawing, hit testing, moving, stretching, turning, and
// its records and journal steps.
#include "plane/circles/Circles.h"

#include "attributes/StyledStroke.h"
#include "core/Geometry.h"
#include "plane/base/PgFigure.h"
#include "plane/base/PlaneUtil.h"
#include "plane/points/Points.h"
#include "platform/Archive.h"
#include "platform/DC.h"
#include "platform/MemFile.h"
#include "platform/Units.h"

#include <algorithm>

namespace {

// Maps an index from BoxCornerAt to a handle code. CornerDragSquare decodes the same offsets: 0
// and 5 are on the left, 0 and 2 on the top, so 7 is the bottom right corner. The two must change
// together.
constexpr int kCornerCodes[4] = {HANDLE_FIRST + 0, HANDLE_FIRST + 2, HANDLE_FIRST + 5, HANDLE_FIRST + 7};

// Owned centres are small marks.
constexpr int kCentreDisplayRadius = 20;

} // namespace

CPgCircle::CPgCircle() { m_nFillColor = NO_FILL; }

CPgCircle::CPgCircle(bool bAssignId, int x, int y) : CPgObject(bAssignId, x, y) { m_nFillColor = NO_FILL; }

// Deletes the centre if this circle owns it; a borrowed one is left alone.
CPgCircle::~CPgCircle() { DropCentre(); }

// Without a centre this gives a default point, so callers that must tell the difference test
// m_pCentre or use CircleOf.
CPoint CPgCircle::GetCentre() const { return m_pCentre ? m_pCentre->GetPos() : CPoint(); }

int CPgCircle::GetCentreId() const { return m_pCentre ? m_pCentre->GetId() : -1; }

// On false, c and r keep the values the caller had in them.
bool CircleOf(const CPgCircle* circle, CPoint& c, int& r)
{
    const CPgPoint* centre = circle ? circle->GetCenterPoint() : nullptr;
    if (!centre)
        return false;
    c = centre->GetPos();
    r = circle->GetRadius();
    return true;
}

// The old centre goes first, and is deleted if owned, so p must not be the centre this circle
// already owns. A null p is stored as not owned.
void CPgCircle::SetCentre(CPgPoint* p, bool bOwned)
{
    DropCentre();
    m_pCentre = p;
    m_bOwnsCentre = p && bOwned;
}

// Takes ownership of p, which must not be null, and marks this circle as its owner.
void CPgCircle::AdoptCentre(CPgPoint* p, int level)
{
    SetCentre(p, true);
    p->SetOwner(this);
    p->SetRadii(kCentreDisplayRadius, 0);
    p->SetLevel(level);
}

void CPgCircle::DropCentre()
{
    if (OwnsCentre())
        delete m_pCentre;
    m_pCentre = nullptr;
    m_bOwnsCentre = false;
}

// Takes 64 bits so that callers can pass sums and halves before any range check. A negative value
// becomes 0 and one above UNIT_LIMIT becomes UNIT_LIMIT.
void CPgCircle::SetRadius(std::int64_t r) { m_nRadius = std::clamp<std::int64_t>(r, 0, UNIT_LIMIT); }

void CPgCircle::SetSquare(CPoint c, int radius)
{
    // The base version is named explicitly: this class's SetBoundRect ends in UpdateBounds, which
    // calls SetSquare, so an unqualified call would recurse without end.
    CSlateBase::SetBoundRect(ClampUnits(std::int64_t(c.x) - radius), ClampUnits(std::int64_t(c.y) - radius),
                             ClampUnits(std::int64_t(c.x) + radius), ClampUnits(std::int64_t(c.y) + radius));
}

// Rebuilds the box from centre and radius, which are the source of truth; then an owned centre
// refreshes its own box.
void CPgCircle::UpdateBounds()
{
    SetSquare(GetCentre(), m_nRadius);
    if (m_pCentre && OwnsCentre())
        m_pCentre->UpdateBounds();
}

// Fits the circle to the largest square at the top left of the given box. For (0, 0, 101, 120) the
// side is 101, the centre lands on (50, 50), the radius is 50 and the stored box becomes (0, 0,
// 100, 100). A centre that isn't owned is not moved, so the box then forms around where it stands.
void CPgCircle::SetBoundRect(int left, int top, int right, int bottom)
{
    const CRect n = CRect(left, top, right, bottom).Normalized();
    const std::int64_t side = std::min(std::int64_t(n.right) - n.left, std::int64_t(n.bottom) - n.top);
    const int r = ClampUnits(n.left + side);
    const int b = ClampUnits(n.top + side);
    if (m_pCentre && OwnsCentre())
        m_pCentre->SetPos(Midpoint(CPoint(n.left, n.top), CPoint(r, b)));
    SetRadius((std::int64_t(b) - n.top) / 2);
    // The box is always centre +- radius: an odd square would lose its last unit the
    // next time the circle is read or moved, so a journal step or a reload would not
    // give back what was drawn.
    UpdateBounds();
}

// ---- Drawing -------------------------------------------------------------------------

void CPgCircle::Draw(CDC* pDC)
{
    if (!pDC)
        return;
    const CRect rc = GetBoundRect();
    const int res = pDC->GetResolution();
    LineAttr attr = m_lineAttr;
    // Scaled on a copy, so the circle's own attributes stay in document units.
    attr.nWidth = DeviceSize(attr.nWidth, res);
    const int l = DeviceScale(rc.left, res);
    const int t = DeviceScale(rc.top, res);
    // Right and bottom are kept at least one device unit past left and top, so a circle of no size
    // still has an extent to draw.
    DrawStyledEllipse(*pDC, l, t, std::max(DeviceSize(rc.right, res), l + 1), std::max(DeviceSize(rc.bottom, res), t + 1),
                      0, attr, m_nFillColor);
    // Drawn after the ellipse, so a fill can't cover the mark.
    if (m_pCentre)
        m_pCentre->Draw(pDC);
}

void CPgCircle::DrawOutline()
{
    XorScope xor_;
    const CRect rc = GetBoundRect();
    const CPoint lt = Client(CPoint(rc.left, rc.top));
    const CPoint rb = Client(CPoint(rc.right, rc.bottom));
    xor_.dc().Ellipse(lt.x, lt.y, rb.x, rb.y);
}

void CPgCircle::DrawTracker()
{
    {
        XorScope xor_;
        const CRect rc = GetBoundRect();
        const CPoint lt = Client(CPoint(rc.left, rc.top));
        const CPoint rb = Client(CPoint(rc.right, rc.bottom));
        // The corners are taken after conversion to client coordinates, so the squares stay 8
        // pixels wide at any zoom.
        for (const CPoint& p : GetCornerPoints(lt.x, lt.y, rb.x, rb.y, 4))
            xor_.dc().Rectangle(p.x - 4, p.y - 4, p.x + 4, p.y + 4);
    }
    // Called once the block above has closed its XOR scope and put the context's pen, brush and
    // mode back.
    DrawShownRotationHandle();
}

// ---- Hit testing ---------------------------------------------------------------------------

int CPgCircle::RotationHitTest(int x, int y, bool bPivot)
{
    return HitRotation(x, y, bPivot ? 6 : -1) ? HIT_ROTATE : HIT_NONE;
}

int CPgCircle::CornerAt(int x, int y) const
{
    const int i = BoxCornerAt(GetBoundRect(), CPoint(x, y));
    return i >= 0 ? kCornerCodes[i] : HIT_NONE;
}

// The order settles overlaps: rotation handle, then centre, then the ring, then the box corners.
// The return value gives the broad kind of hit and m_nHitCode the exact part, so a click on the
// centre returns HIT_EDGE with CIRCLE_HIT_CENTRE as the code.
int CPgCircle::CircleHitTest(int x, int y, bool bPivot)
{
    if (RotationHitTest(x, y, bPivot) == HIT_ROTATE)
        return HIT_ROTATE;
    if (m_pCentre && GetInvalidRect().Contains(x, y)) {
        const CPoint q(x, y);
        if (IsNearPoint(GetCentre(), q, m_pCentre->GetDisplayRadiusUnits(), 0)) {
            m_nHitCode = CIRCLE_HIT_CENTRE;
            return HIT_EDGE;
        }
        if (IsNearCircle(GetCentre(), m_nRadius, q, DrawnWidthUnits(m_lineAttr), 0)) {
            m_nHitCode = HIT_EDGE;
            return HIT_EDGE;
        }
        const int corner = CornerAt(x, y);
        if (corner != HIT_NONE) {
            m_nHitCode = corner;
            return HIT_HANDLE;
        }
    }
    m_nHitCode = HIT_NONE;
    return HIT_NONE;
}

int CPgCircle::HitTest(int x, int y) { return CircleHitTest(x, y, false); }

// For circles whose size and place come from their parents: centre, ring and corners are all
// reported as HIT_INSIDE, so no resize handle is offered.
int CPgCircle::FollowerHitTest(int x, int y)
{
    const int hit = CircleHitTest(x, y, false);
    // Both values must say rotate. A rotation hit that left another code in m_nHitCode goes on and
    // is reported as inside.
    if (hit == HIT_ROTATE && m_nHitCode == HIT_ROTATE)
        return HIT_ROTATE;
    if (hit == HIT_NONE)
        return HIT_NONE;
    m_nHitCode = HIT_INSIDE;
    return HIT_INSIDE;
}

CPgObject* CPgCircle::HitPart(int x, int y)
{
    if (OwnsCentre() && IsNearPoint(GetCentre(), CPoint(x, y), m_pCentre->GetDisplayRadiusUnits(), 0))
        return m_pCentre;
    return this;
}

// Returns this when the owned centre doesn't match, whatever id was asked for, so getting the
// circle back doesn't prove that the id was its own.
CPgObject* CPgCircle::FindPart(int id)
{
    if (OwnsCentre() && m_pCentre->GetId() == id)
        return m_pCentre;
    return this;
}

void CPgCircle::ForEachPart(const std::function<void(CPgObject*)>& fn) const
{
    if (OwnsCentre())
        fn(m_pCentre);
}

// ---- Dragging ------------------------------------------------------------------------------

void CPgCircle::BeginHandleDrag(int x, int y)
{
    // The starting box is kept because CornerDragSquare applies the drag offset to it, not to the
    // box of the last step; rounding then can't build up during a drag.
    m_rcDragStart = GetBoundRect();
    m_ptDragStart = m_ptDragLast = CPoint(x, y);
}

// dx and dy are the offset from the start of the drag. From the box (0, 0, 100, 100), corner 7
// moved by (30, 10) makes 130 by 110, and the shorter side gives (0, 0, 110, 110). Corner 0 moved
// by the same offset makes 70 by 90 and gives (30, 30, 100, 100).
CRect CPgCircle::CornerDragSquare(int code, int dx, int dy) const
{
    const int corner = code - HANDLE_FIRST;
    if (corner != 0 && corner != 2 && corner != 5 && corner != 7)
        return m_rcDragStart;
    // The dragged corner moves, the opposite one stays; the shorter side wins.
    const bool left = corner == 0 || corner == 5;
    const bool top = corner == 0 || corner == 2;
    std::int64_t l = m_rcDragStart.left, t = m_rcDragStart.top, r = m_rcDragStart.right, b = m_rcDragStart.bottom;
    (left ? l : r) += dx;
    (top ? t : b) += dy;
    if (b - t < r - l)
        (left ? l : r) = left ? r - (b - t) : l + (b - t);
    else
        (top ? t : b) = top ? b - (r - l) : t + (r - l);
    // A corner dragged onto or past the opposite one leaves no square, so the starting box is
    // returned instead of a flipped one.
    if (l >= r || b < t)
        return m_rcDragStart;
    return CRect(ClampUnits(l), ClampUnits(t), ClampUnits(r), ClampUnits(b));
}

void CPgCircle::EndHandleDrag(int x, int y)
{
    HandleDrag(x, y); // a release away from the last move point still counts
    UpdateBounds();
    UpdatePivot();
}

void CPgCircle::BeginMove(int, int x, int y) { m_ptDragStart = m_ptDragLast = CPoint(x, y); }

void CPgCircle::MoveDrag(int, int x, int y)
{
    StepTo(m_ptDragLast, x, y, [this](int dx, int dy) {
        if (OwnsCentre())
            m_pCentre->MoveBy(dx, dy);
        // The box moves as it is: a box one unit wider than the diameter (the rounding
        // of a constructed circle) keeps that unit.
        SetPosition(ClampUnits(std::int64_t(m_nX) + dx), ClampUnits(std::int64_t(m_nY) + dy));
    });
}

// Takes in the release point, which does nothing if it equals the last one. UpdateBounds is left
// out here, as it would rebuild the box from the radius and lose the extra unit that MoveDrag
// keeps.
void CPgCircle::EndMove(int flags, int x, int y)
{
    MoveDrag(flags, x, y);
    UpdatePivot();
}

void CPgCircle::BeginStretch()
{
    m_nStretchRadius = m_nRadius;
    m_ptStretchCentre = GetCentre();
}

// The stretch arguments are ignored: by default a circle follows its parents through Recompute.
void CPgCircle::Stretch(int, int, int, int, int, int, int, int) { Recompute(); }

void CPgCircle::EndStretch()
{
    UpdateBounds();
    UpdatePivot();
}

// ---- Pivot and rotation ----------------------------------------------------------------------

void CPgCircle::UpdatePivot()
{
    // The pivot returns to the centre, and the angle is normalized before the handle is placed
    // from them.
    m_ptPivot = GetCentre();
    m_nAngle = NormalizeAngle(m_nAngle);
    UpdateRotationHandle();
}

void CPgCircle::BeginRotate(int, int x, int y)
{
    // Each turning step starts from this saved centre and not from the last rounded position, so a
    // long drag doesn't drift. The field is shared with BeginStretch.
    m_ptStretchCentre = GetCentre();
    BeginTurn(x, y);
}

void CPgCircle::RotateDrag(int x, int y)
{
    if (TurnDragStep(x, y))
        return;
    const CPoint cur(x, y);
    if (m_nHitCode == HIT_ROTATE) {
        // Only a free circle's centre turns about a pivot moved away from it.
        if (GetTypeCode() == TC_FREE_CIRCLE && OwnsCentre()) {
            // If the turned point can't be computed, the centre stays where the last step left it.
            if (const auto p = RotateLike(m_ptPivot, m_ptDragStart, cur, m_ptStretchCentre))
                m_pCentre->SetPos(*p);
            UpdateBounds();
        }
        TurnHandleToward(cur);
    }
}

void CPgCircle::EndRotate()
{
    RestHandleAfterPivotDrag();
    UpdateBounds();
}

// Sets the angle and the handle; centre and radius stay as they are. The result is 0 in all cases.
int CPgCircle::RotateTo(int angle)
{
    m_nAngle = NormalizeAngle(angle);
    UpdateHandle();
    return 0;
}

// ---- Dependencies ------------------------------------------------------------------------------

bool CPgCircle::DependsOn(int id) const { return CPgObject::DependsOn(id); }

void CPgCircle::Recompute()
{
    UpdateBounds();
    UpdatePivot();
}

// ---- Records -------------------------------------------------------------------------------------

void CPgCircle::WriteRadius(CArchive& ar) const
{
    // Two integers, radius and spare, also used at the head of the drag state. ReadRadius must
    // take both, or what follows is read out of step.
    ar.WriteInt32(m_nRadius);
    ar.WriteInt32(m_nCircleSpare);
}

void CPgCircle::ReadRadius(CArchive& ar)
{
    const int r = ar.ReadInt32();
    m_nCircleSpare = ar.ReadInt32();
    if (ar.Failed())
        return;
    // No circle has a negative radius or one beyond the drawing range.
    if (r < 0 || r > UNIT_LIMIT) {
        // The archive is marked as failed and m_nRadius keeps its old value, so callers need to
        // test Failed before they go on.
        ar.SetError();
        return;
    }
    m_nRadius = r;
}

void CPgCircle::WriteCentre(CArchive& ar, Medium m) const { WritePart(ar, m_pCentre, m); }

void CPgCircle::ReadCentre(CArchive& ar, CPgPoint* p, Medium m)
{
    // Ownership passes to the circle even if the archive has already failed, so callers can hand
    // in a new point and needn't delete it.
    SetCentre(p, true);
    // Owner first: the point resolves its own parents through this circle.
    p->SetOwner(this);
    if (!ar.Failed())
        ReadPart(ar, p, m);
}

// ---- Journal --------------------------------------------------------------------------------------

void CPgCircle::WriteDragState(CArchive& ar, bool bUndo)
{
    // Radius, then the derived class's extra fields, then the owned centre. ReadDragState follows
    // the same order.
    WriteRadius(ar);
    WriteDragExtra(ar);
    // The centre is this circle's to put back only when it owns it.
    if (OwnsCentre())
        WritePartDrag(m_pCentre, bUndo);
}

void CPgCircle::ReadDragState(CArchive& ar, bool bUndo)
{
    ReadRadius(ar);
    ReadDragExtra(ar);
    if (OwnsCentre())
        ReadPartDrag(m_pCentre, bUndo);
}

void CPgCircle::WriteTurnState(CArchive& ar) { WritePointXY(ar, GetCentre()); }

void CPgCircle::ReadTurnState(CArchive& ar)
{
    // The point is read even when it isn't used, which keeps the archive in step with
    // WriteTurnState.
    const CPoint c = ReadPointXY(ar);
    // Only a centre that moved is put back. A centre kept on a circle by its direction
    // (a touching circle's) does not move when the circle turns, and its direction
    // measured again to its rounded position would drift.
    if (!ar.Failed() && OwnsCentre() && m_pCentre->GetPos() != c) {
        m_pCentre->SetPos(c);
        m_pCentre->UpdateAngle();
    }
}

void CPgCircle::AfterJournalRead(JournalStep step, bool)
{
    // A whole record needs the full work that follows loading, while a smaller step just refits
    // what it touched.
    if (step == JournalStep::Whole)
        AfterRecordRead();
    else
        RefitAfterStep(step);
}
