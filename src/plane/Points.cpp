/*
 * Implements the points of a drawing plane: a common base holds position, radii, bounds, drawing,
 * hit test and records, and derived kinds are free, tied to a line, tied to a circle, or set where
 * two lines cross. The tied kinds keep a fraction or an angle beside the position, and Recompute
 * derives the position again from the parents, so parents must be up to date first. Position
 * changes end in UpdateBounds, which keeps the bounding square in step. For files, clipboard and
 * journal the base handles the shared fields and calls hooks for the rest, and readers must mirror
 * the writers field by field.
 */
#include "plane/Points.h"

#include "attributes/AttrPages.h"
#include "core/DocServices.h"
#include "core/Geometry.h"
#include "core/UndoJournal.h"
#include "plane/Circles.h"
#include "plane/Lines.h"
#include "plane/PgFigure.h"
#include "plane/PlaneRegistry.h"
#include "plane/PlaneUtil.h"
#include "platform/ActiveView.h"
#include "platform/Archive.h"
#include "platform/DC.h"
#include "platform/DialogHost.h"
#include "platform/MemFile.h"
#include "platform/Units.h"
#include "resources/CommandIds.h"
#include "resources/Strings.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Half-open square of half-side h around c, as every point hit counts it.
bool InSquare(CPoint c, int x, int y, std::int64_t h)
{
    // With c.x = 100 and h = 6 the accepted x values are 94 to 105; 106 is outside. The sums are
    // 64-bit so that a centre near the end of the int range cannot wrap.
    return std::int64_t(c.x) - h <= x && x < std::int64_t(c.x) + h && std::int64_t(c.y) - h <= y &&
           y < std::int64_t(c.y) + h;
}

// t of p along a -> b, measured on the axis along which the line runs further;
// 1 on a line of no length.
double ParameterOf(CPoint a, CPoint b, CPoint p)
{
    // For a = (0,0), b = (10,4), p = (5,2) the x axis is longer, so the result is (0 - 5) / -10 =
    // 0.5. Dividing by the longer difference keeps the effect of p's rounding to whole units
    // small.
    const std::int64_t dx = std::int64_t(b.x) - a.x;
    const std::int64_t dy = std::int64_t(b.y) - a.y;
    if (std::llabs(dy) < std::llabs(dx))
        return double(std::int64_t(a.x) - p.x) / double(-dx);
    // Reached when y runs at least as far as x, so a zero dy here means that dx is zero as well.
    if (dy != 0)
        return double(std::int64_t(a.y) - p.y) / double(-dy);
    return 1.0;
}

// The journal streams, opened for the duration of one call.
template <class Fn>
void WithStream(CMemFile* file, CArchive::Mode mode, Fn fn)
{
    // Without a stream the callback does not run at all, so nothing is written or restored.
    if (!file)
        return;
    CArchive ar(*file, mode);
    fn(ar);
}

} // namespace

// ---- CPgPoint ---------------------------------------------------------------------

CPgPoint::CPgPoint() { m_nFillColor = 0xFFFFFF; }

// The bounds are not computed here, because the radii are set later by the derived constructors,
// which then have to bring the square up to date.
CPgPoint::CPgPoint(bool bAssignId, int x, int y) : CPgObject(bAssignId, x, y), m_nPosX(x), m_nPosY(y)
{
    m_nFillColor = 0xFFFFFF;
}

// A negative stored radius counts as zero, so the bounding square can shrink to the point but
// never turn inside out.
int CPgPoint::GetDisplayRadiusUnits() const { return std::max(0, HundredthsMmToUnits(m_nDisplayRadius)); }

// The display radius alone determines the square; the print radius is just stored.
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
    // r is 64-bit, which makes all four sums 64-bit: they cannot overflow before ClampUnits sees
    // them.
    CSlateBase::SetBoundRect(ClampUnits(m_nPosX - r), ClampUnits(m_nPosY - r), ClampUnits(m_nPosX + r),
                             ClampUnits(m_nPosY + r));
}

// Works the other way round from UpdateBounds: the box sets the position. The largest square at
// the box's top left corner is kept and the point goes to its middle. A box (10,20)-(50,40) has
// side 20, giving the point (20,30) and the square (10,20)-(30,40). The radii stay as they are, so
// the next UpdateBounds returns to a square of the display radius around the new position.
void CPgPoint::SetBoundRect(int left, int top, int right, int bottom)
{
    const CRect n = CRect(left, top, right, bottom).Normalized();
    const std::int64_t side = std::min(std::int64_t(n.right) - n.left, std::int64_t(n.bottom) - n.top);
    m_nPosX = ClampUnits(n.left + side / 2);
    m_nPosY = ClampUnits(n.top + side / 2);
    CSlateBase::SetBoundRect(n.left, n.top, ClampUnits(n.left + side), ClampUnits(n.top + side));
}

// A null pointer leaves position and bounds unchanged.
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
    // Added in 64 bits and then clamped, so a large step stops at the edge of the range instead of
    // wrapping.
    m_nPosX = ClampUnits(std::int64_t(m_nPosX) + dx);
    m_nPosY = ClampUnits(std::int64_t(m_nPosY) + dy);
    UpdateBounds();
}

// Takes the result of a construction that may have none. An empty value keeps the last position,
// but the bounds are still refreshed, which callers rely on after changing other fields.
void CPgPoint::SetPosChecked(std::optional<CPoint> pt)
{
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
    const CBrush oldBrush = pDC->SelectBrush(CBrush{BS_SOLID, RGB(255, 255, 255)});
    pDC->Ellipse(l, t, r, b);
    // The previous brush and pen go back in, so the caller's context is left as it was found.
    pDC->SelectBrush(oldBrush);
    pDC->SelectPen(oldPen);
}

// Drawn in XOR mode, so a second call at the same position erases the first. The creation handlers
// depend on this pairing.
void CPgPoint::DrawOutline()
{
    XorScope xor_;
    const CRect rc = DocToClient(GetBoundRect());
    xor_.dc().Ellipse(rc.left, rc.top, rc.right, rc.bottom);
}

void CPgPoint::DrawTracker()
{
    XorScope xor_;
    const CPoint c = DocToClient(GetPos());
    xor_.dc().Rectangle(ClampUnits(std::int64_t(c.x) - 6), ClampUnits(std::int64_t(c.y) - 6),
                        ClampUnits(std::int64_t(c.x) + 6), ClampUnits(std::int64_t(c.y) + 6));
}

// The margin of 6 keeps even a point of display radius zero within reach: it is hit from 6 units
// before its position to 5 units after it.
int CPgPoint::HitHalfSide() const { return GetDisplayRadiusUnits() + 6; }

// The result is also kept in m_nHitCode, so a test changes the object's state.
int CPgPoint::HitTest(int x, int y)
{
    m_nHitCode = InSquare(GetPos(), x, y, HitHalfSide()) ? HitResult() : HIT_NONE;
    return m_nHitCode;
}

// Only free objects translate through their handle; bound points override.
void CPgPoint::BeginHandleDrag(int x, int y)
{
    // The tied kinds set level 1 or 2 in their constructors, and for those this base version does
    // nothing; the same check guards the two handlers below.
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

// A drag step is the same operation as the final one, so it is passed on to EndMove; an unmoved
// pointer is skipped.
void CPgPoint::MoveDrag(int flags, int x, int y)
{
    if (CPoint(x, y) != m_ptDragLast)
        EndMove(flags, x, y);
}

// Applies just the distance since the last handled pointer position, then remembers the new one. A
// drag from x = 100 to 110 and released at 115 adds 10 and then 5. Releasing where the last step
// ended adds nothing, so running EndMove again is harmless.
void CPgPoint::EndMove(int, int x, int y)
{
    m_nPosX = ClampUnits(std::int64_t(m_nPosX) + (std::int64_t(x) - m_ptDragLast.x));
    m_nPosY = ClampUnits(std::int64_t(m_nPosY) + (std::int64_t(y) - m_ptDragLast.y));
    UpdateBounds();
    m_ptDragLast = CPoint(x, y);
}

// The page works on its own values, and the fields change only when the sheet is closed with OK.
// The undo record is closed after that, and only if there is a document whose journal is enabled.
// The return value is 0 in both cases.
int CPgPoint::EditProperties(int, int, int)
{
    CPointAttrPage page(m_nDisplayRadius, m_nPrintRadius, m_nFillColor, 0);
    CSheetData sheet{LoadString(IDS_POINT_SHEET), {&page}, 0};
    if (GetDialogHost().RunSheet(sheet) == IDOK) {
        m_nDisplayRadius = page.m_nDisplayRadius;
        m_nPrintRadius = page.m_nPrintRadius;
        m_nFillColor = page.m_crColor;
        CDocServices* doc = GetActiveServices();
        if (doc && doc->Journal().IsEnabled())
            doc->Journal().EndUndoRecord();
    }
    UpdateBounds();
    return 0;
}

// ---- Records ----------------------------------------------------------------------

void CPgPoint::Serialize(CArchive& ar)
{
    // The base part comes first in the record, for storing and loading alike.
    CPgObject::Serialize(ar);
    if (ar.IsStoring()) {
        // ReadRecordFields takes these four integers back as one block in this order, with the
        // print radius before the display radius.
        ar.WriteInt32(m_nPosX);
        ar.WriteInt32(m_nPosY);
        ar.WriteInt32(m_nPrintRadius);
        ar.WriteInt32(m_nDisplayRadius);
        WriteOwnFields(ar);
        return;
    }
    ReadRecordFields(ar, Medium::File);
}

// Shared by file and clipboard loading. The order matters: the own fields supply the parent
// identifiers, ResolveParents turns them into objects, and only then can AfterRecordRead compute
// from those parents. A failure stops the sequence at that step and leaves the archive marked as
// failed.
void CPgPoint::ReadRecordFields(CArchive& ar, Medium m)
{
    std::int32_t v[4];
    if (!ar.ReadInts(v, 4))
        return;
    // Every edit clamps positions to the drawing range; beyond it sums overflow.
    if (v[0] != ClampUnits(v[0]) || v[1] != ClampUnits(v[1])) {
        // An out-of-range position rejects the whole record instead of being clamped, and none of
        // its four integers has been stored yet.
        ar.SetError();
        return;
    }
    m_nPosX = v[0];
    m_nPosY = v[1];
    m_nPrintRadius = v[2];
    m_nDisplayRadius = v[3];
    ReadOwnFields(ar);
    if (ar.Failed())
        return;
    ResolveParents(ar, m, ToleratesMissingParents());
    if (ar.Failed())
        return;
    AfterRecordRead();
}

void CPgPoint::SaveTo(CMemFile& file)
{
    // The base writes to the memory file before the archive is opened on it, so the point's part
    // follows the base part. LoadFrom keeps the same order.
    CPgObject::SaveTo(file);
    CArchive ar(file, CArchive::store);
    ar.WriteInt32(m_nPosX);
    ar.WriteInt32(m_nPosY);
    ar.WriteInt32(m_nPrintRadius);
    ar.WriteInt32(m_nDisplayRadius);
    WriteOwnFields(ar);
}

void CPgPoint::LoadFrom(CMemFile& file)
{
    CPgObject::LoadFrom(file);
    CArchive ar(file, CArchive::load);
    if (!ar.Failed())
        ReadRecordFields(ar, Medium::Clipboard);
}

// ---- Journal ----------------------------------------------------------------------

void CPgPoint::WritePointJournal(CArchive& ar, int op) const
{
    // A properties entry carries no position, so undoing a change of radius does not move the
    // point. ReadPointJournal makes the same test; if the two differed, every later field would be
    // read from the wrong place.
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
    // Other entries name no parents and rely on the values just read. A full entry ends with the
    // position derived from the parents as they are now, replacing the stored one where the kind
    // computes it.
    if (IsFullState(op)) {
        ResolveParents(ar, m);
        Recompute();
    }
}

// Undoing a creation needs no stored fields, so Create is missing from this list. ReadUndo must
// use the same list, or it would read data that was not written.
void CPgPoint::WriteUndo(int op)
{
    CPgObject::WriteUndo(op);
    if (IsOneOf(op, {JournalOp::Delete, JournalOp::Reshape, JournalOp::Properties}))
        WithStream(ActiveUndoStream(), CArchive::store, [&](CArchive& ar) { WritePointJournal(ar, op); });
}

// The mirror case of WriteUndo: repeating a creation has to rebuild the point and needs its
// fields, while repeating a deletion does not.
void CPgPoint::WriteRedo(int op)
{
    CPgObject::WriteRedo(op);
    if (IsOneOf(op, {JournalOp::Create, JournalOp::Reshape, JournalOp::Properties}))
        WithStream(ActiveRedoStream(), CArchive::store, [&](CArchive& ar) { WritePointJournal(ar, op); });
}

void CPgPoint::ReadUndo(int op)
{
    CPgObject::ReadUndo(op);
    if (IsOneOf(op, {JournalOp::Delete, JournalOp::Reshape, JournalOp::Properties}))
        WithStream(ActiveUndoStream(), CArchive::load, [&](CArchive& ar) { ReadPointJournal(ar, op, Medium::Undo); });
}

void CPgPoint::ReadRedo(int op)
{
    CPgObject::ReadRedo(op);
    if (IsOneOf(op, {JournalOp::Create, JournalOp::Reshape, JournalOp::Properties}))
        WithStream(ActiveRedoStream(), CArchive::load, [&](CArchive& ar) { ReadPointJournal(ar, op, Medium::Redo); });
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
    // The base constructor ran before the radii were known, so the square is computed here.
    UpdateBounds();
}

// Stretch starts from this saved position and not from the current one, so repeated calls during
// one drag do not pile up rounding errors. It has to run before the first Stretch.
void CPgFreePoint::BeginStretch()
{
    m_nSavedX = m_nPosX;
    m_nSavedY = m_nPosY;
}

// One factor, taken from the old and new widths, serves both axes, so the bottom edges are not
// used.
void CPgFreePoint::Stretch(int oldL, int oldT, int oldR, int, int newL, int newT, int newR, int)
{
    // A box of no width gives no position; the point stays where it was.
    const auto k = StretchFactor(oldL, oldR, newL, newR);
    SetPosChecked(k ? StretchPoint(CPoint(m_nSavedX, m_nSavedY), oldL, oldT, newL, newT, *k) : std::nullopt);
}

int CPgFreePoint::CreateButtonDown(int, int x, int y)
{
    SetPos(x, y);
    DrawOutline();
    m_ptDragLast = CPoint(x, y);
    return 0;
}

int CPgFreePoint::CreateMouseMove(int, int x, int y)
{
    // The old outline has to be erased before the position changes; afterwards the XOR would miss
    // it and leave a trace on the screen.
    DrawOutline();
    SetPos(x, y);
    DrawOutline();
    return 0;
}

int CPgFreePoint::CreateButtonUp(int, int x, int y)
{
    // Erases the last outline and draws no new one, since the point is now in its final place and
    // becomes selected.
    DrawOutline();
    SetPos(x, y);
    Select();
    return 0;
}

// ---- CPgPointOnLine ---------------------------------------------------------------------

CPgPointOnLine::CPgPointOnLine()
{
    m_nDisplayRadius = POINT_DISPLAY_RADIUS;
    m_nPrintRadius = POINT_PRINT_RADIUS;
    m_nFillColor = 0;
    m_nLevel = 1;
    // Three slots are declared but only one group is active at a time: the line in mode 0, the two
    // points in mode 1.
    DeclareParents({FAMILY_LINE, FAMILY_POINT, FAMILY_POINT});
    SetMode(0);
}

CPgPointOnLine::CPgPointOnLine(bool bAssignId, CPgLine* line, int clickX, int clickY, bool withDefaultRadii)
    : CPgPoint(bAssignId, clickX, clickY)
{
    // Without the default radii the point has no extent, though the hit margin still lets it be
    // picked.
    m_nDisplayRadius = withDefaultRadii ? POINT_DISPLAY_RADIUS : 0;
    m_nPrintRadius = withDefaultRadii ? POINT_PRINT_RADIUS : 0;
    m_nFillColor = 0;
    m_nLevel = 1;
    DeclareParents({FAMILY_LINE, FAMILY_POINT, FAMILY_POINT});
    // The line must be attached before PlaceAtClick, which needs its ends to project the click.
    SetLine(line);
    PlaceAtClick(clickX, clickY);
}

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

// Moves the point to the place on the line that belongs to the click, then reads the parameter
// back from the position actually stored, after any clamping. If an end is missing, the position
// from the constructor stays and only the bounds are updated.
void CPgPointOnLine::PlaceAtClick(int x, int y)
{
    const CPgPoint* a = DefiningPointA();
    const CPgPoint* b = DefiningPointB();
    if (a && b) {
        SetPosChecked(PointOnLineAt(a->GetPos(), b->GetPos(), CPoint(x, y)));
        UpdateParameter();
    } else {
        UpdateBounds();
    }
}

CPgLine* CPgPointOnLine::GetLine() const { return ParentAs<CPgLine>(SLOT_LINE); }

// Hides the two modes from the rest of the class: callers get two points or null, whether they
// come from the own slots or from the line's ends.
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

// Slots and mode must change together, because the mode decides which parents are followed and
// which identifiers a file record contains.
void CPgPointOnLine::SetMode(int mode)
{
    m_nMode = mode;
    SetParentActive(SLOT_LINE, mode == 0);
    SetParentActive(SLOT_A, mode == 1);
    SetParentActive(SLOT_B, mode == 1);
}

void CPgPointOnLine::SetDefiningPoints(CPgPoint* a, CPgPoint* b)
{
    // The slots are made active before they are filled.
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
    if (a && b)
        m_dParam = ParameterOf(a->GetPos(), b->GetPos(), GetPos());
}

// Reverses UpdateParameter. On a line from (0,0) to (200,100) the point (50,25) has parameter
// 0.25; if the second end moves to (400,100), the point goes to (100,25). With an end missing it
// stays put.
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
    if (CPoint(x, y) == m_ptDragLast)
        return;
    const CPgPoint* a = DefiningPointA();
    const CPgPoint* b = DefiningPointB();
    if (a && b) {
        // The pointer position itself is projected, not the distance moved, so the point cannot
        // drift away from the pointer's projection over many steps.
        SetPosChecked(PointOnLineAt(a->GetPos(), b->GetPos(), CPoint(x, y)));
        UpdateParameter();
    }
    m_ptDragLast = CPoint(x, y);
}

// The box is ignored, since the point follows its parents; they must have been stretched already.
void CPgPointOnLine::Stretch(int, int, int, int, int, int, int, int) { Recompute(); }

void CPgPointOnLine::WriteOwnFields(CArchive& ar) const
{
    // The mode goes first because it tells the reader how many identifiers follow: two in mode 1,
    // one in mode 0.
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
    // An unknown mode would leave the number of identifiers open, so the record fails; mode 0
    // still leaves the slots in a consistent state.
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

void CPgPointOnLine::WriteOwnJournal(CArchive& ar, int op) const
{
    // Unlike the file record, a full entry holds all three identifiers whatever the mode, so its
    // length is fixed. Other entries need just the parameter.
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
    // Any value other than 1 is taken as mode 0 here, whereas the file reader rejects it.
    const int mode = ar.ReadInt32() == 1 ? 1 : 0;
    m_dParam = ar.ReadDouble();
    // Pointers stay until the point part resolves the identifiers.
    const ParentSlot keep[3] = {GetParentSlot(SLOT_LINE), GetParentSlot(SLOT_A), GetParentSlot(SLOT_B)};
    SetMode(mode);
    // This is the order in which the identifiers were written, not that of the copies above. An
    // inactive slot gets its identifier but no object.
    for (int i : {SLOT_A, SLOT_B, SLOT_LINE}) {
        if (IsParentActive(i))
            SetParent(i, keep[i].obj);
        ReadParentId(ar, i);
    }
}

// ---- CPgMidpoint --------------------------------------------------------------------------

CPgMidpoint::CPgMidpoint() { m_nLevel = 2; }

// The click at (0,0) is only a placeholder: the base constructor projects it and sets a parameter,
// which 0.5 then replaces. Recompute has to follow to move the point; ends at (0,0) and (100,40)
// give (50,20).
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
    PlaceToward(clickX, clickY);
}

CPgPointOnCircle::CPgPointOnCircle(bool bAssignId, int cx, int cy, int radius, int clickX, int clickY)
    : CPgPoint(bAssignId, clickX, clickY)
{
    m_nDisplayRadius = POINT_DISPLAY_RADIUS;
    m_nPrintRadius = POINT_PRINT_RADIUS;
    m_nFillColor = 0;
    m_nLevel = 1;
    DeclareParents({FAMILY_CIRCLE});
    // The circle is given by plain numbers here, so no object is followed and Recompute uses the
    // stored centre and radius.
    SetParentActive(0, false);
    m_bExplicitCircle = 1;
    m_nCircleX = cx;
    m_nCircleY = cy;
    m_nCircleRadius = radius;
    PlaceToward(clickX, clickY);
}

// Neither position nor angle changes here; the point moves to the new circle at the next
// Recompute.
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

// The explicit numbers take precedence over a circle object. Without them, a missing circle or
// centre point gives false and leaves both outputs untouched.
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
    // Has to stand between the two placements: it measures the angle from the position just set,
    // and the next line uses that angle.
    UpdateAngle();
    SetPosChecked(PointAtRadiansTrunc(c, r, m_dAngle));
}

void CPgPointOnCircle::UpdateAngle()
{
    CPoint c;
    int r = 0;
    if (GetCircleGeometry(c, r))
        m_dAngle = DirectionRadians(c, GetPos());
}

void CPgPointOnCircle::Recompute()
{
    if (!m_bExplicitCircle) {
        const CPgCircle* circle = GetCircle();
        if (!circle)
            return;
        // Turn with the circle by as much as it turned since the last recompute.
        const int circleAngle = circle->GetAngle();
        // Computed in 64 bits and reduced to one full turn of 36000. If the circle went from 35500
        // to 500, the difference is -35000, which normalises to a turn of 1000.
        const int turn = NormalizeAngle(int((std::int64_t(circleAngle) - m_nAngle) % 36000));
        m_dAngle += AngleToRadians(turn);
        // Remembering the angle makes a second Recompute add no further turn.
        m_nAngle = circleAngle;
    }
    CPoint c;
    int r = 0;
    if (GetCircleGeometry(c, r))
        SetPosChecked(PointAtRadiansTrunc(c, r, m_dAngle));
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
    // The identifier precedes the flag for an explicit circle in the record, so the slot is
    // treated as active until that flag is known.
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
    // Recompute returns early when there is no circle, so the bounds are brought up to date here
    // in any case.
    UpdateBounds();
}

void CPgPointOnCircle::WriteOwnJournal(CArchive& ar, int op) const
{
    // The flag and the circle's identifier appear in full entries only; radius, angle and centre
    // are in both forms. The field order differs from that of the file record, so the two readers
    // are not interchangeable.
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
        // The circle followed so far stays attached while the identifier is read; ReadPointJournal
        // resolves the identifier afterwards.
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
    // Recompute does nothing if a line or one of its ends is missing, so the bounds are set first.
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
    // An end at x = -3 shows the effect: -3 + 0.5 is -2.5, which truncates to -2. Comparing the
    // exact crossing with the end keeps -3.
    DPoint exact;
    auto pt = IntersectLines(first, p2->GetPos(), p3->GetPos(), p4->GetPos(), &exact);
    if (pt && exact == DPoint(first.x, first.y))
        pt = first;
    // An empty result leaves the point at its last position.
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

void CPgIntersectionPoint::WriteOwnJournal(CArchive& ar, int op) const
{
    // Other entries need nothing beyond the shared fields, because this kind has no parameter of
    // its own.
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
    // Each entry ties a class code to a factory and, where there is one, to a drawing command. The
    // free point starts at (0,0) and gets its real position from CreateButtonDown.
    r.Register({TC_FREE_POINT, CPlaneRegistry::Create<CPgFreePoint>,
                {{ID_DRAW_POINT, [](int, int) -> CPgObject* { return new CPgFreePoint(true, 0, 0); }}}});
    // The click must hit the selected line.
    r.Register({TC_POINT_ON_LINE, CPlaneRegistry::Create<CPgPointOnLine>,
                {{ID_POINT_ON_LINE, nullptr, [](const std::vector<CSlateBase*>& in, int x, int y) -> CPgObject* {
                      CPgLine* line = InputLine(in, 0);
                      // Returning null means no point is created, so the constructor is not run
                      // for a click away from the line.
                      if (!line || line->HitTest(x, y) == HIT_NONE)
                          return nullptr;
                      return new CPgPointOnLine(true, line, x, y, true);
                  }}}});
    r.Register({TC_MIDPOINT, CPlaneRegistry::Create<CPgMidpoint>,
                {{ID_MIDPOINT, nullptr, nullptr, [](const std::vector<CSlateBase*>& in) {
                      // No click is involved: the selected line alone determines the point, and
                      // without one the result stays empty.
                      CToolMade made;
                      if (CPgLine* line = InputLine(in, 0))
                          made.first = new CPgMidpoint(true, line);
                      return made;
                  }}}});
    // Only the factory is registered here; the command list is empty.
    r.Register({TC_POINT_ON_CIRCLE, CPlaneRegistry::Create<CPgPointOnCircle>, {}});
    r.Register({TC_INTERSECTION_POINT, CPlaneRegistry::Create<CPgIntersectionPoint>,
                {{ID_INTERSECTION, nullptr, nullptr, [](const std::vector<CSlateBase*>& in) {
                      CToolMade made;
                      // Both inputs must be lines before anything is allocated.
                      if (InputLine(in, 0) && InputLine(in, 1))
                          made.first = new CPgIntersectionPoint(true, InputLine(in, 0), InputLine(in, 1));
                      return made;
                  }}}});
}
