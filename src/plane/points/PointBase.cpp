/*
 * Implements the behaviour that points share, and the free point that the user places with the
 * mouse. The centre and the display radius are the primary values; UpdateBounds derives the square
 * box from them and has to run after either changes. Dragging adds mouse steps to the centre,
 * measured from m_ptDragLast. Records and journal steps write centre and radii first and then call
 * the own-field hooks, so each reader must take the same branches as its writer.
 */
#include "plane/points/Points.h"

#include "attributes/AttrPages.h"
#include "core/DocServices.h"
#include "core/UndoJournal.h"
#include "plane/base/PlaneUtil.h"
#include "platform/ActiveView.h"
#include "platform/Archive.h"
#include "platform/DC.h"
#include "platform/DialogHost.h"
#include "platform/MemFile.h"
#include "platform/Units.h"
#include "resources/Strings.h"

#include <algorithm>

namespace {

// Half-open square of half-side h around c, as every point hit counts it.
bool InSquare(CPoint c, int x, int y, std::int64_t h)
{
    // With a centre at 10 and a half-side of 8, the hits run from 2 to 17. The sums are 64-bit so
    // that a centre near the int limits cannot overflow.
    return std::int64_t(c.x) - h <= x && x < std::int64_t(c.x) + h && std::int64_t(c.y) - h <= y &&
           y < std::int64_t(c.y) + h;
}

} // namespace

// ---- CPgPoint ---------------------------------------------------------------------

CPgPoint::CPgPoint() { m_nFillColor = 0xFFFFFF; }

CPgPoint::CPgPoint(bool bAssignId, int x, int y) : CPgObject(bAssignId, x, y), m_nPosX(x), m_nPosY(y)
{
    m_nFillColor = 0xFFFFFF;
}

// Radii are stored in hundredths of a millimetre and converted on use; a negative one counts as 0.
int CPgPoint::GetDisplayRadiusUnits() const { return std::max(0, HundredthsMmToUnits(m_nDisplayRadius)); }

// Only the display radius shapes the box; the print radius is just stored.
void CPgPoint::SetRadii(int display, int print)
{
    m_nDisplayRadius = display;
    m_nPrintRadius = print;
    UpdateBounds();
}

void CPgPoint::UpdateBounds()
{
    // The box is clamped at the edge of the drawing range; the point itself stays
    // where it is (its own SetBoundRect would centre it in the clamped box).
    const std::int64_t r = GetDisplayRadiusUnits();
    CSlateBase::SetBoundRect(ClampUnits(m_nPosX - r), ClampUnits(m_nPosY - r), ClampUnits(m_nPosX + r),
                             ClampUnits(m_nPosY + r));
}

void CPgPoint::SetBoundRect(int left, int top, int right, int bottom)
{
    const CRect n = CRect(left, top, right, bottom).Normalized();
    // The point takes the largest square that fits at the top left corner. A box from (0, 0) to
    // (30, 20) has side 20, which puts the centre at (10, 10) and the box at (0, 0) to (20, 20).
    // The radii are not touched.
    const std::int64_t side = std::min(std::int64_t(n.right) - n.left, std::int64_t(n.bottom) - n.top);
    m_nPosX = ClampUnits(n.left + side / 2);
    m_nPosY = ClampUnits(n.top + side / 2);
    CSlateBase::SetBoundRect(n.left, n.top, ClampUnits(n.left + side), ClampUnits(n.top + side));
}

void CPgPoint::SetPos(const CPoint* pt)
{
    if (!pt)
        return;
    m_nPosX = ClampUnits(pt->x);
    m_nPosY = ClampUnits(pt->y);
    UpdateBounds();
}

void CPgPoint::MoveBy(int dx, int dy)
{
    // Widened before adding, so the sum is clamped and does not wrap.
    m_nPosX = ClampUnits(std::int64_t(m_nPosX) + dx);
    m_nPosY = ClampUnits(std::int64_t(m_nPosY) + dy);
    UpdateBounds();
}

void CPgPoint::SetPosChecked(std::optional<CPoint> pt)
{
    // An empty position means that none could be constructed: the point keeps its place and only
    // the box is refreshed.
    if (pt) {
        // Constructed far away: kept to the drawing range, like every edit.
        m_nPosX = ClampUnits(pt->x);
        m_nPosY = ClampUnits(pt->y);
    }
    UpdateBounds();
}

void CPgPoint::Draw(CDC* pDC)
{
    if (!pDC)
        return;
    const CRect rc = GetBoundRect();
    const int res = pDC->GetResolution();
    const int l = DeviceScale(rc.left, res);
    const int t = DeviceScale(rc.top, res);
    // At least one device unit wide and high, also left of or above the origin.
    const int r = std::max(DeviceScale(rc.right, res), l + 1);
    const int b = std::max(DeviceScale(rc.bottom, res), t + 1);
    const CPen oldPen = pDC->SelectPen(CPen{PS_SOLID, pDC->Scale(1), m_lineAttr.crColor, true});
    // The interior is white here whatever m_nFillColor holds.
    const CBrush oldBrush = pDC->SelectBrush(CBrush{BS_SOLID, RGB(255, 255, 255)});
    pDC->Ellipse(l, t, r, b);
    pDC->SelectBrush(oldBrush);
    pDC->SelectPen(oldPen);
}

void CPgPoint::DrawOutline()
{
    // Drawn in XOR mode, so drawing the same outline a second time removes it. It must therefore
    // be erased before the point moves.
    XorScope xor_;
    const CRect rc = DocToClient(GetBoundRect());
    xor_.dc().Ellipse(rc.left, rc.top, rc.right, rc.bottom);
}

void CPgPoint::DrawTracker()
{
    XorScope xor_;
    const CPoint c = DocToClient(GetPos());
    // The tracker has a fixed size of 12 client pixels and does not grow with the radius.
    xor_.dc().Rectangle(ClampUnits(std::int64_t(c.x) - 6), ClampUnits(std::int64_t(c.y) - 6),
                        ClampUnits(std::int64_t(c.x) + 6), ClampUnits(std::int64_t(c.y) + 6));
}

// The margin of 6 keeps tiny points easy to catch; even radius 0 leaves a square 12 units wide.
int CPgPoint::HitHalfSide() const { return GetDisplayRadiusUnits() + 6; }

int CPgPoint::HitTest(int x, int y)
{
    m_nHitCode = InSquare(GetPos(), x, y, HitHalfSide()) ? HitResult() : HIT_NONE;
    return m_nHitCode;
}

// Only free objects translate through their handle; bound points override.
void CPgPoint::BeginHandleDrag(int x, int y)
{
    if (m_nLevel == 0)
        BeginMove(0, x, y);
}

void CPgPoint::HandleDrag(int x, int y)
{
    if (m_nLevel == 0)
        MoveDrag(0, x, y);
}

void CPgPoint::EndHandleDrag(int x, int y)
{
    if (m_nLevel == 0)
        EndMove(0, x, y);
}

void CPgPoint::BeginMove(int, int x, int y) { m_ptDragStart = m_ptDragLast = CPoint(x, y); }

void CPgPoint::MoveDrag(int flags, int x, int y)
{
    // Each step of a drag is a complete move, so EndMove does the work for both. A mouse that has
    // not moved is skipped.
    if (CPoint(x, y) != m_ptDragLast)
        EndMove(flags, x, y);
}

void CPgPoint::EndMove(int, int x, int y)
{
    // Adds only the way since the last mouse position: from (10, 10) to (13, 9) the point goes 3
    // right and 1 up. m_ptDragLast is updated last because both sums read it, and a second call at
    // the same place then adds nothing.
    m_nPosX = ClampUnits(std::int64_t(m_nPosX) + (std::int64_t(x) - m_ptDragLast.x));
    m_nPosY = ClampUnits(std::int64_t(m_nPosY) + (std::int64_t(y) - m_ptDragLast.y));
    UpdateBounds();
    m_ptDragLast = CPoint(x, y);
}

int CPgPoint::EditProperties(int, int, int)
{
    CPgPointAttrDlg page(m_nDisplayRadius, m_nPrintRadius, m_nFillColor, 0);
    CSheetData sheet{LoadString(IDS_POINT_SHEET), {&page}, 0};
    sheet.bApplyButton = true;
    if (GetDialogHost().RunSheet(sheet) == IDOK) {
        m_nDisplayRadius = page.DisplayRadius();
        m_nPrintRadius = page.PrintRadius();
        m_nFillColor = page.m_crColor;
        CDocServices* doc = GetActiveServices();
        // The undo record is closed only after the new radii and colour are in place.
        if (doc && doc->Journal().IsEnabled())
            doc->Journal().EndUndoRecord();
    }
    UpdateBounds();
    return 0;
}

// ---- Records ----------------------------------------------------------------------

void CPgPoint::WriteFields(CArchive& ar, Medium m)
{
    // In the journal a whole point is written as a Delete step for undo and as a Create step
    // otherwise; ReadFields makes the same choice.
    if (IsJournalMedium(m)) {
        WritePointJournal(ar, ToCode(m == Medium::Undo ? JournalOp::Delete : JournalOp::Create));
        return;
    }
    ar.WriteInt32(m_nPosX);
    ar.WriteInt32(m_nPosY);
    ar.WriteInt32(m_nPrintRadius);
    ar.WriteInt32(m_nDisplayRadius);
    WriteOwnFields(ar);
}

void CPgPoint::ReadFields(CArchive& ar, Medium m)
{
    if (IsJournalMedium(m)) {
        ReadPointJournal(ar, ToCode(m == Medium::Undo ? JournalOp::Delete : JournalOp::Create), m);
        return;
    }
    std::int32_t v[4];
    // Read into a local array first, so a short or out-of-range record leaves position and radii
    // as they were.
    if (ar.Failed() || !ar.ReadInts(v, 4))
        return;
    // Every edit clamps positions to the drawing range; beyond it sums overflow.
    if (v[0] != ClampUnits(v[0]) || v[1] != ClampUnits(v[1])) {
        ar.SetError();
        return;
    }
    m_nPosX = v[0];
    m_nPosY = v[1];
    m_nPrintRadius = v[2];
    m_nDisplayRadius = v[3];
    // The own fields are read before the parents are resolved, and a failed read skips resolving.
    ReadOwnFields(ar);
    if (!ar.Failed())
        ResolveParents(ar, m, ToleratesMissingParents());
}

// ---- Journal ----------------------------------------------------------------------

void CPgPoint::WritePointJournal(CArchive& ar, int op) const
{
    // An attribute step leaves the position out, so undoing a change of radius does not move the
    // point. ReadPointJournal tests the same condition; the two must change together.
    if (ToJournalOp(op) != JournalOp::Properties) {
        ar.WriteInt32(m_nPosX);
        ar.WriteInt32(m_nPosY);
    }
    ar.WriteInt32(m_nPrintRadius);
    ar.WriteInt32(m_nDisplayRadius);
    WriteOwnJournal(ar, op);
}

void CPgPoint::ReadPointJournal(CArchive& ar, int op, Medium m)
{
    if (ToJournalOp(op) != JournalOp::Properties) {
        m_nPosX = ar.ReadInt32();
        m_nPosY = ar.ReadInt32();
    }
    m_nPrintRadius = ar.ReadInt32();
    m_nDisplayRadius = ar.ReadInt32();
    ReadOwnJournal(ar, op);
    // The bound square follows every restore, so a replayed drag is drawn where it
    // ended up; parents named by a full record are attached before recomputing.
    UpdateBounds();
    if (IsFullState(op)) {
        ResolveParents(ar, m);
        Recompute();
    }
}

void CPgPoint::WriteOwnJournal(CArchive& ar, int op) const
{
    // Own fields travel only with a full state. A lesser step carries the base values alone,
    // unless a derived class writes more.
    if (IsFullState(op))
        WriteOwnFields(ar);
}

void CPgPoint::ReadOwnJournal(CArchive& ar, int op)
{
    if (IsFullState(op))
        ReadOwnFields(ar);
}

void CPgPoint::ReadDragState(CArchive& ar, bool bUndo)
{
    // Read as a Reshape step, which includes the position, so the point returns to where the drag
    // left it or began.
    ReadPointJournal(ar, ToCode(JournalOp::Reshape), JournalMedium(bUndo));
}

// A turn carries nothing of a point beyond the plane part; new attributes bring
// back its radii after it.
void CPgPoint::WriteTurnExtra(CArchive& ar, int op, bool)
{
    if (ToJournalOp(op) == JournalOp::Properties)
        WritePointJournal(ar, op);
}

void CPgPoint::ReadTurnExtra(CArchive& ar, int op, bool bUndo)
{
    if (ToJournalOp(op) == JournalOp::Properties)
        ReadPointJournal(ar, op, JournalMedium(bUndo));
}

// ---- CPgFreePoint -------------------------------------------------------------------

CPgFreePoint::CPgFreePoint()
{
    m_nDisplayRadius = POINT_DISPLAY_RADIUS;
    m_nPrintRadius = POINT_PRINT_RADIUS;
    m_nFillColor = 0;
}

CPgFreePoint::CPgFreePoint(bool bAssignId, int x, int y) : CPgPoint(bAssignId, x, y)
{
    m_nDisplayRadius = POINT_DISPLAY_RADIUS;
    m_nPrintRadius = POINT_PRINT_RADIUS;
    m_nFillColor = 0;
    // The base constructor ran before the radii were known, so the box is built here.
    UpdateBounds();
}

void CPgFreePoint::BeginStretch()
{
    // Stretch works from this saved position throughout the drag.
    m_nSavedX = m_nPosX;
    m_nSavedY = m_nPosY;
}

void CPgFreePoint::Stretch(int oldL, int oldT, int oldR, int, int newL, int newT, int newR, int)
{
    // A box of no width gives no position; the point stays where it was.
    const auto k = StretchFactor(oldL, oldR, newL, newR);
    // Starting from the saved position makes each step replace the one before, so rounding does
    // not pile up. The factor comes from the widths alone and applies to both directions.
    SetPosChecked(k ? StretchPoint(CPoint(m_nSavedX, m_nSavedY), oldL, oldT, newL, newT, *k) : std::nullopt);
}

int CPgFreePoint::CreateButtonDown(int, int x, int y)
{
    SetPos(x, y);
    // Shows the first outline, which the following mouse moves erase and redraw.
    DrawOutline();
    m_ptDragLast = CPoint(x, y);
    return 0;
}

int CPgFreePoint::CreateMouseMove(int, int x, int y)
{
    // The move is passed as a callback and not made beforehand, because an XOR outline can only be
    // erased while the point is still at the old place.
    RedrawOutline([&] { SetPos(x, y); });
    return 0;
}

int CPgFreePoint::CreateButtonUp(int, int x, int y)
{
    // The release position is the final one and is handed over in the same way.
    EndDrawing([&] { SetPos(x, y); });
    return 0;
}

