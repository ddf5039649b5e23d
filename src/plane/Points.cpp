#include "plane/Points.h"

#include "attributes/AttrPages.h"
#include "core/Geometry.h"
#include "document/SlateDoc.h"
#include "plane/Circles.h"
#include "plane/Lines.h"
#include "plane/PgFigure.h"
#include "platform/ActiveView.h"
#include "platform/Archive.h"
#include "platform/DC.h"
#include "platform/DialogHost.h"
#include "platform/MemFile.h"
#include "platform/Units.h"
#include "resources/Strings.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

// Journal operations a point carries besides the full state (10 undo, 1 redo).
constexpr int JOP_GEOMETRY = 60;
constexpr int JOP_ATTRIBUTES = 80;

constexpr int NO_ID = -1;

bool IsFullState(int op) { return op == JOP_STATE || op == JOP_CREATE; }

std::optional<int> SumChecked(std::int64_t a, std::int64_t b)
{
    const std::int64_t s = a + b;
    if (s < std::numeric_limits<int>::min() || s > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(s);
}

// Half-open square of half-side h around c, as every point hit counts it.
bool InSquare(CPoint c, int x, int y, std::int64_t h)
{
    return std::int64_t(c.x) - h <= x && x < std::int64_t(c.x) + h && std::int64_t(c.y) - h <= y &&
           y < std::int64_t(c.y) + h;
}

// t of p along a -> b, measured on the axis along which the line runs further;
// 1 on a line of no length.
double ParameterOf(CPoint a, CPoint b, CPoint p)
{
    const std::int64_t dx = std::int64_t(b.x) - a.x;
    const std::int64_t dy = std::int64_t(b.y) - a.y;
    if (std::llabs(dy) < std::llabs(dx))
        return double(std::int64_t(a.x) - p.x) / double(-dx);
    if (dy != 0)
        return double(std::int64_t(a.y) - p.y) / double(-dy);
    return 1.0;
}

CPgObject* PlaneObject(CSlateBase* o)
{
    return o && IsPlaneObjectCode(o->GetTypeCode()) ? static_cast<CPgObject*>(o) : nullptr;
}

// The journal streams, opened for the duration of one call.
template <class Fn>
void WithStream(CMemFile* file, CArchive::Mode mode, Fn fn)
{
    if (!file)
        return;
    CArchive ar(*file, mode);
    fn(ar);
}

} // namespace

// ---- CPgPoint ---------------------------------------------------------------------

CPgPoint::CPgPoint() { m_nFillColor = 0xFFFFFF; }

CPgPoint::CPgPoint(bool bAssignId, int x, int y) : CPgObject(bAssignId, x, y), m_nPosX(x), m_nPosY(y)
{
    m_nFillColor = 0xFFFFFF;
}

int CPgPoint::GetDisplayRadiusUnits() const { return std::max(0, HundredthsMmToUnits(m_nDisplayRadius)); }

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
    m_nPosX = ClampUnits(std::int64_t(m_nPosX) + dx);
    m_nPosY = ClampUnits(std::int64_t(m_nPosY) + dy);
    UpdateBounds();
}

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
    pDC->SelectBrush(oldBrush);
    pDC->SelectPen(oldPen);
}

void CPgPoint::DrawOutline()
{
    CClientDC dc;
    const int oldRop = dc->SetROP2(R2_XORPEN);
    const CPen oldPen = dc->SelectPen(XorMarkPen());
    const CBrush oldBrush = dc->SelectBrush(CBrush{BS_NULL});
    const CRect rc = DocToClient(GetBoundRect());
    dc->Ellipse(rc.left, rc.top, rc.right, rc.bottom);
    dc->SelectBrush(oldBrush);
    dc->SelectPen(oldPen);
    dc->SetROP2(oldRop);
}

void CPgPoint::DrawTracker()
{
    CClientDC dc;
    const int oldRop = dc->SetROP2(R2_XORPEN);
    const CPen oldPen = dc->SelectPen(XorMarkPen());
    const CBrush oldBrush = dc->SelectBrush(CBrush{BS_NULL});
    const CPoint c = DocToClient(GetPos());
    dc->Rectangle(ClampUnits(std::int64_t(c.x) - 6), ClampUnits(std::int64_t(c.y) - 6),
                  ClampUnits(std::int64_t(c.x) + 6), ClampUnits(std::int64_t(c.y) + 6));
    dc->SelectBrush(oldBrush);
    dc->SelectPen(oldPen);
    dc->SetROP2(oldRop);
}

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
    if (CPoint(x, y) != m_ptDragLast)
        EndMove(flags, x, y);
}

void CPgPoint::EndMove(int, int x, int y)
{
    m_nPosX = ClampUnits(std::int64_t(m_nPosX) + (std::int64_t(x) - m_ptDragLast.x));
    m_nPosY = ClampUnits(std::int64_t(m_nPosY) + (std::int64_t(y) - m_ptDragLast.y));
    UpdateBounds();
    m_ptDragLast = CPoint(x, y);
}

int CPgPoint::EditProperties(int, int, int)
{
    CPointAttrPage page(m_nDisplayRadius, m_nPrintRadius, m_nFillColor, 0);
    CSheetData sheet{LoadString(IDS_POINT_SHEET), {&page}, 0};
    if (GetDialogHost().RunSheet(sheet) == IDOK) {
        m_nDisplayRadius = page.m_nDisplayRadius;
        m_nPrintRadius = page.m_nPrintRadius;
        m_nFillColor = page.m_crColor;
        CSlateDoc* doc = CSlateDoc::GetActive();
        if (doc && doc->m_journal.IsEnabled())
            doc->m_journal.EndUndoRecord();
    }
    UpdateBounds();
    return 0;
}

// ---- Records ----------------------------------------------------------------------

void CPgPoint::Serialize(CArchive& ar)
{
    CPgObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteInt32(m_nPosX);
        ar.WriteInt32(m_nPosY);
        ar.WriteInt32(m_nPrintRadius);
        ar.WriteInt32(m_nDisplayRadius);
        WriteOwnFields(ar);
        return;
    }
    ReadRecordFields(ar, false);
}

void CPgPoint::ReadRecordFields(CArchive& ar, bool bPaste)
{
    std::int32_t v[4];
    if (!ar.ReadInts(v, 4))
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
    const int oldId = m_nId;
    ReadOwnFields(ar, bPaste);
    if (ar.Failed())
        return;
    if (bPaste)
        RegisterPasted(oldId);
    AfterRecordRead();
}

void CPgPoint::SaveTo(CMemFile& file)
{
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
        ReadRecordFields(ar, true);
}

CPgObject* CPgPoint::PlaneOwner() const
{
    CSlateBase* o = GetOwner();
    return o && o->GetTypeCode() != TC_FIGURE ? PlaneObject(o) : nullptr;
}

CPgObject* CPgPoint::FindSibling(int id, int family) const
{
    CPgObject* owner = PlaneOwner();
    if (!owner)
        return nullptr;
    CPgObject* found = nullptr;
    const auto match = [&](CPgObject* p) {
        if (!found && p && p != this && p != owner && p->GetId() == id && IsOfFamily(p, family))
            found = p;
    };
    match(owner->FindPart(id));
    if (!found)
        owner->ForEachPart(match);
    return found;
}

CPgObject* CPgPoint::ResolveFileParent(CArchive& ar, int id, int family, bool bTolerant) const
{
    CPgObject* owner = PlaneOwner();
    if (!owner)
        return ResolveStored(ar, id, family);
    // A sibling inside the owner being read is not in the figure's index yet.
    if (CPgObject* sibling = FindSibling(id, family))
        return sibling;
    if (bTolerant) {
        CPgFigure* figure = GetFigure();
        CPgObject* found = figure ? figure->FindChildOrPart(id) : nullptr;
        return found && found != this && IsOfFamily(found, family) ? found : nullptr;
    }
    // Parents come before the top-level object that owns this point.
    const CPgObject* top = owner;
    for (int depth = 0; depth < 16; ++depth) {
        const CPgObject* up = PlaneObject(top->GetOwner());
        if (!up)
            break;
        top = up;
    }
    return top->ResolveStored(ar, id, family);
}

CPgObject* CPgPoint::ResolveRecordParent(CArchive& ar, int id, int family, bool bPaste, bool bTolerant) const
{
    if (!bPaste)
        return ResolveFileParent(ar, id, family, bTolerant);
    if (!bTolerant)
        return ResolvePasted(ar, id, family);
    CPgFigure* figure = GetFigure();
    CPgObject* found = figure ? figure->LookupPasted(id) : nullptr;
    return found && found != this && IsOfFamily(found, family) ? found : nullptr;
}

CPgObject* CPgPoint::ResolveJournalParent(int id, int family, CPgObject* current) const
{
    if (CPgObject* sibling = FindSibling(id, family))
        return sibling;
    CPgObject* found = ResolveInDocument(id);
    if (found && IsOfFamily(found, family))
        return found;
    return current && current->GetId() == id ? current : nullptr;
}

// ---- Journal ----------------------------------------------------------------------

void CPgPoint::WritePointJournal(CArchive& ar, int op) const
{
    if (op != JOP_ATTRIBUTES) {
        ar.WriteInt32(m_nPosX);
        ar.WriteInt32(m_nPosY);
    }
    ar.WriteInt32(m_nPrintRadius);
    ar.WriteInt32(m_nDisplayRadius);
    WriteOwnJournal(ar, op);
}

void CPgPoint::ReadPointJournal(CArchive& ar, int op)
{
    if (op != JOP_ATTRIBUTES) {
        m_nPosX = ar.ReadInt32();
        m_nPosY = ar.ReadInt32();
    }
    m_nPrintRadius = ar.ReadInt32();
    m_nDisplayRadius = ar.ReadInt32();
    ReadOwnJournal(ar, op);
    // The bound square follows every restore, so a replayed drag is drawn where it
    // ended up; parents named by a full record are attached before recomputing.
    UpdateBounds();
    if (IsFullState(op))
        Recompute();
}

void CPgPoint::WriteUndo(int op)
{
    CPgObject::WriteUndo(op);
    if (op == JOP_STATE || op == JOP_GEOMETRY || op == JOP_ATTRIBUTES)
        WithStream(ActiveUndoStream(), CArchive::store, [&](CArchive& ar) { WritePointJournal(ar, op); });
}

void CPgPoint::WriteRedo(int op)
{
    CPgObject::WriteRedo(op);
    if (op == JOP_CREATE || op == JOP_GEOMETRY || op == JOP_ATTRIBUTES)
        WithStream(ActiveRedoStream(), CArchive::store, [&](CArchive& ar) { WritePointJournal(ar, op); });
}

void CPgPoint::ReadUndo(int op)
{
    CPgObject::ReadUndo(op);
    if (op == JOP_STATE || op == JOP_GEOMETRY || op == JOP_ATTRIBUTES)
        WithStream(ActiveUndoStream(), CArchive::load, [&](CArchive& ar) { ReadPointJournal(ar, op); });
}

void CPgPoint::ReadRedo(int op)
{
    CPgObject::ReadRedo(op);
    if (op == JOP_CREATE || op == JOP_GEOMETRY || op == JOP_ATTRIBUTES)
        WithStream(ActiveRedoStream(), CArchive::load, [&](CArchive& ar) { ReadPointJournal(ar, op); });
}

bool CPgPoint::DependsOn(int id) const
{
    const CPgObject* owner = PlaneOwner();
    return owner && (owner->GetId() == id || owner->DependsOn(id));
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
    UpdateBounds();
}

void CPgFreePoint::BeginStretch()
{
    m_nSavedX = m_nPosX;
    m_nSavedY = m_nPosY;
}

void CPgFreePoint::Stretch(int oldL, int oldT, int oldR, int, int newL, int newT, int newR, int)
{
    // One factor for both axes: the figure keeps its aspect ratio while stretching.
    const double g = double(std::int64_t(newR) - newL) / double(std::int64_t(oldR) - oldL);
    const auto dx = RoundR(g * double(std::int64_t(m_nSavedX) - oldL));
    const auto dy = RoundR(g * double(std::int64_t(m_nSavedY) - oldT));
    const auto x = dx ? SumChecked(newL, *dx) : std::nullopt;
    const auto y = dy ? SumChecked(newT, *dy) : std::nullopt;
    SetPosChecked(x && y ? std::optional<CPoint>(CPoint(*x, *y)) : std::nullopt);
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
    DrawOutline();
    SetPos(x, y);
    DrawOutline();
    return 0;
}

int CPgFreePoint::CreateButtonUp(int, int x, int y)
{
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
    m_nPointAId = m_nPointBId = m_nLineId = NO_ID;
}

CPgPointOnLine::CPgPointOnLine(bool bAssignId, CPgLine* line, int clickX, int clickY, bool withDefaultRadii)
    : CPgPoint(bAssignId, clickX, clickY)
{
    m_nDisplayRadius = withDefaultRadii ? POINT_DISPLAY_RADIUS : 0;
    m_nPrintRadius = withDefaultRadii ? POINT_PRINT_RADIUS : 0;
    m_nFillColor = 0;
    m_nLevel = 1;
    m_nPointAId = m_nPointBId = NO_ID;
    m_nMode = 0;
    m_pLine = line;
    m_nLineId = line ? line->GetId() : NO_ID;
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
    m_nLineId = NO_ID;
    m_nMode = 1;
    m_pPointA = a;
    m_pPointB = b;
    m_nPointAId = a ? a->GetId() : NO_ID;
    m_nPointBId = b ? b->GetId() : NO_ID;
    PlaceAtClick(clickX, clickY);
}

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

CPgPoint* CPgPointOnLine::DefiningPointA() const
{
    if (m_nMode == 1)
        return m_pPointA;
    return m_pLine ? m_pLine->GetEnd1() : nullptr;
}

CPgPoint* CPgPointOnLine::DefiningPointB() const
{
    if (m_nMode == 1)
        return m_pPointB;
    return m_pLine ? m_pLine->GetEnd2() : nullptr;
}

void CPgPointOnLine::SetDefiningPoints(CPgPoint* a, CPgPoint* b)
{
    m_nMode = 1;
    m_pPointA = a;
    m_pPointB = b;
    m_nPointAId = a ? a->GetId() : NO_ID;
    m_nPointBId = b ? b->GetId() : NO_ID;
    m_pLine = nullptr;
    m_nLineId = NO_ID;
}

void CPgPointOnLine::SetLine(CPgLine* line)
{
    m_nMode = 0;
    m_pLine = line;
    m_nLineId = line ? line->GetId() : NO_ID;
    m_pPointA = m_pPointB = nullptr;
    m_nPointAId = m_nPointBId = NO_ID;
}

void CPgPointOnLine::UpdateParameter()
{
    const CPgPoint* a = DefiningPointA();
    const CPgPoint* b = DefiningPointB();
    if (a && b)
        m_dParam = ParameterOf(a->GetPos(), b->GetPos(), GetPos());
}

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
        SetPosChecked(PointOnLineAt(a->GetPos(), b->GetPos(), CPoint(x, y)));
        UpdateParameter();
    }
    m_ptDragLast = CPoint(x, y);
}

void CPgPointOnLine::Stretch(int, int, int, int, int, int, int, int) { Recompute(); }

bool CPgPointOnLine::DependsOn(int id) const
{
    if (m_nMode == 1) {
        if (id == m_nPointAId || id == m_nPointBId)
            return true;
        if ((m_pPointA && m_pPointA->DependsOn(id)) || (m_pPointB && m_pPointB->DependsOn(id)))
            return true;
    } else if (id == m_nLineId || (m_pLine && m_pLine->DependsOn(id))) {
        return true;
    }
    return CPgPoint::DependsOn(id);
}

void CPgPointOnLine::ForEachParent(const std::function<void(CPgObject*)>& fn) const
{
    if (m_nMode == 1) {
        if (m_pPointA)
            fn(m_pPointA);
        if (m_pPointB)
            fn(m_pPointB);
    } else if (m_pLine) {
        fn(m_pLine);
    }
}

void CPgPointOnLine::WriteOwnFields(CArchive& ar) const
{
    ar.WriteInt32(m_nMode);
    ar.WriteDouble(m_dParam);
    if (m_nMode == 1) {
        ar.WriteInt32(m_nPointAId);
        ar.WriteInt32(m_nPointBId);
    } else {
        ar.WriteInt32(m_nLineId);
    }
}

void CPgPointOnLine::ReadOwnFields(CArchive& ar, bool bPaste)
{
    m_nMode = ar.ReadInt32();
    m_dParam = ar.ReadDouble();
    if (ar.Failed())
        return;
    if (m_nMode != 0 && m_nMode != 1) {
        ar.SetError();
        m_nMode = 0;
        return;
    }
    if (m_nMode == 1) {
        const int idA = ar.ReadInt32();
        const int idB = ar.ReadInt32();
        if (ar.Failed())
            return;
        // An owner attaches its own guide points when they cannot be found yet.
        const bool tolerant = PlaneOwner() != nullptr;
        CPgObject* a = ResolveRecordParent(ar, idA, FAMILY_POINT, bPaste, tolerant);
        CPgObject* b = ResolveRecordParent(ar, idB, FAMILY_POINT, bPaste, tolerant);
        m_pPointA = static_cast<CPgPoint*>(a);
        m_pPointB = static_cast<CPgPoint*>(b);
        m_nPointAId = a ? a->GetId() : idA;
        m_nPointBId = b ? b->GetId() : idB;
        m_pLine = nullptr;
        m_nLineId = NO_ID;
        return;
    }
    const int idLine = ar.ReadInt32();
    if (ar.Failed())
        return;
    CPgObject* line = ResolveRecordParent(ar, idLine, FAMILY_LINE, bPaste, false);
    m_pLine = static_cast<CPgLine*>(line);
    m_nLineId = line ? line->GetId() : idLine;
    m_pPointA = m_pPointB = nullptr;
    m_nPointAId = m_nPointBId = NO_ID;
}

void CPgPointOnLine::WriteOwnJournal(CArchive& ar, int op) const
{
    if (IsFullState(op)) {
        ar.WriteInt32(m_nMode);
        ar.WriteDouble(m_dParam);
        ar.WriteInt32(m_nPointAId);
        ar.WriteInt32(m_nPointBId);
        ar.WriteInt32(m_nLineId);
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
    m_nMode = ar.ReadInt32() == 1 ? 1 : 0;
    m_dParam = ar.ReadDouble();
    m_nPointAId = ar.ReadInt32();
    m_nPointBId = ar.ReadInt32();
    m_nLineId = ar.ReadInt32();
    if (m_nMode == 1) {
        m_pPointA = static_cast<CPgPoint*>(ResolveJournalParent(m_nPointAId, FAMILY_POINT, m_pPointA));
        m_pPointB = static_cast<CPgPoint*>(ResolveJournalParent(m_nPointBId, FAMILY_POINT, m_pPointB));
        m_pLine = nullptr;
    } else {
        m_pLine = static_cast<CPgLine*>(ResolveJournalParent(m_nLineId, FAMILY_LINE, m_pLine));
        m_pPointA = m_pPointB = nullptr;
    }
}

// ---- CPgMidpoint --------------------------------------------------------------------------

CPgMidpoint::CPgMidpoint() { m_nLevel = 2; }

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
    m_nCircleId = NO_ID;
}

CPgPointOnCircle::CPgPointOnCircle(bool bAssignId, CPgCircle* circle, int clickX, int clickY)
    : CPgPoint(bAssignId, clickX, clickY)
{
    m_nDisplayRadius = POINT_DISPLAY_RADIUS;
    m_nPrintRadius = POINT_PRINT_RADIUS;
    m_nFillColor = 0;
    m_nLevel = 1;
    m_pCircle = circle;
    m_nCircleId = circle ? circle->GetId() : NO_ID;
    // Later turns of the circle are measured from its angle now.
    m_nAngle = circle ? circle->GetAngle() : 0;
    PlaceToward(clickX, clickY);
    UpdateAngle();
}

CPgPointOnCircle::CPgPointOnCircle(bool bAssignId, int cx, int cy, int radius, int clickX, int clickY)
    : CPgPoint(bAssignId, clickX, clickY)
{
    m_nDisplayRadius = POINT_DISPLAY_RADIUS;
    m_nPrintRadius = POINT_PRINT_RADIUS;
    m_nFillColor = 0;
    m_nLevel = 1;
    m_nCircleId = NO_ID;
    m_bExplicitCircle = 1;
    m_nCircleX = cx;
    m_nCircleY = cy;
    m_nCircleRadius = radius;
    PlaceToward(clickX, clickY);
    UpdateAngle();
}

void CPgPointOnCircle::SetExplicitCircle(int cx, int cy, int radius)
{
    m_bExplicitCircle = 1;
    m_nCircleX = cx;
    m_nCircleY = cy;
    m_nCircleRadius = radius;
}

bool CPgPointOnCircle::GetCircleGeometry(CPoint& centre, int& radius) const
{
    if (m_bExplicitCircle) {
        centre = CPoint(m_nCircleX, m_nCircleY);
        radius = m_nCircleRadius;
        return true;
    }
    const CPgPoint* c = m_pCircle ? m_pCircle->GetCenterPoint() : nullptr;
    if (!c)
        return false;
    centre = c->GetPos();
    radius = m_pCircle->GetRadius();
    return true;
}

void CPgPointOnCircle::PlaceToward(int x, int y)
{
    CPoint c;
    int r = 0;
    if (GetCircleGeometry(c, r))
        SetPosChecked(PointToward(c, r, CPoint(x, y)));
    else
        UpdateBounds();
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
        if (!m_pCircle)
            return;
        // Turn with the circle by as much as it turned since the last recompute.
        const int circleAngle = m_pCircle->GetAngle();
        const int turn = NormalizeAngle(int((std::int64_t(circleAngle) - m_nAngle) % 36000));
        m_dAngle += AngleToRadians(turn);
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
    CPoint c;
    int r = 0;
    if (GetCircleGeometry(c, r)) {
        SetPosChecked(PointToward(c, r, CPoint(x, y)));
        UpdateAngle();
    }
    m_ptDragLast = CPoint(x, y);
}

void CPgPointOnCircle::Stretch(int, int, int, int, int, int, int, int) { Recompute(); }

bool CPgPointOnCircle::DependsOn(int id) const
{
    if (!m_bExplicitCircle && (id == m_nCircleId || (m_pCircle && m_pCircle->DependsOn(id))))
        return true;
    return CPgPoint::DependsOn(id);
}

void CPgPointOnCircle::ForEachParent(const std::function<void(CPgObject*)>& fn) const
{
    if (!m_bExplicitCircle && m_pCircle)
        fn(m_pCircle);
}

void CPgPointOnCircle::WriteOwnFields(CArchive& ar) const
{
    ar.WriteInt32(m_nCircleId);
    ar.WriteDouble(m_dAngle);
    ar.WriteInt32(m_bExplicitCircle);
    ar.WriteInt32(m_nCircleRadius);
    ar.WriteInt32(m_nCircleX);
    ar.WriteInt32(m_nCircleY);
}

void CPgPointOnCircle::ReadOwnFields(CArchive& ar, bool bPaste)
{
    const int idCircle = ar.ReadInt32();
    m_dAngle = ar.ReadDouble();
    m_bExplicitCircle = ar.ReadInt32() != 0 ? 1 : 0;
    m_nCircleRadius = ar.ReadInt32();
    m_nCircleX = ar.ReadInt32();
    m_nCircleY = ar.ReadInt32();
    m_nCircleId = idCircle;
    m_pCircle = nullptr;
    if (ar.Failed() || m_bExplicitCircle)
        return;
    CPgObject* circle = ResolveRecordParent(ar, idCircle, FAMILY_CIRCLE, bPaste, false);
    m_pCircle = static_cast<CPgCircle*>(circle);
    if (circle)
        m_nCircleId = circle->GetId();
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
        ar.WriteInt32(m_nCircleId);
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
    if (full)
        m_nCircleId = ar.ReadInt32();
    m_nCircleX = ar.ReadInt32();
    m_nCircleY = ar.ReadInt32();
    if (full)
        m_pCircle = m_bExplicitCircle
                        ? nullptr
                        : static_cast<CPgCircle*>(ResolveJournalParent(m_nCircleId, FAMILY_CIRCLE, m_pCircle));
}

// ---- CPgIntersectionPoint --------------------------------------------------------------------

CPgIntersectionPoint::CPgIntersectionPoint()
{
    m_nDisplayRadius = POINT_DISPLAY_RADIUS;
    m_nPrintRadius = POINT_PRINT_RADIUS;
    m_nFillColor = 0;
    m_nLevel = 2;
    m_nLine1Id = m_nLine2Id = NO_ID;
}

CPgIntersectionPoint::CPgIntersectionPoint(bool bAssignId, CPgLine* line1, CPgLine* line2)
    : CPgPoint(bAssignId, 0, 0)
{
    m_nDisplayRadius = POINT_DISPLAY_RADIUS;
    m_nPrintRadius = POINT_PRINT_RADIUS;
    m_nFillColor = 0;
    m_nLevel = 2;
    m_pLine1 = line1;
    m_pLine2 = line2;
    m_nLine1Id = line1 ? line1->GetId() : NO_ID;
    m_nLine2Id = line2 ? line2->GetId() : NO_ID;
    UpdateBounds();
    Recompute();
}

void CPgIntersectionPoint::Recompute()
{
    const CPgPoint* p1 = m_pLine1 ? m_pLine1->GetEnd1() : nullptr;
    const CPgPoint* p2 = m_pLine1 ? m_pLine1->GetEnd2() : nullptr;
    const CPgPoint* p3 = m_pLine2 ? m_pLine2->GetEnd1() : nullptr;
    const CPgPoint* p4 = m_pLine2 ? m_pLine2->GetEnd2() : nullptr;
    if (!p1 || !p2 || !p3 || !p4)
        return;
    // Parallel lines (vertical pairs included) give the first line's first end,
    // which the point then sits on exactly, also left of or above the origin where
    // adding 0.5 before truncating would move it by one unit.
    const CPoint first = p1->GetPos();
    DPoint exact;
    auto pt = IntersectLines(first, p2->GetPos(), p3->GetPos(), p4->GetPos(), &exact);
    if (pt && exact == DPoint(first.x, first.y))
        pt = first;
    SetPosChecked(pt);
}

void CPgIntersectionPoint::Stretch(int, int, int, int, int, int, int, int) { Recompute(); }

bool CPgIntersectionPoint::DependsOn(int id) const
{
    if (id == m_nLine1Id || id == m_nLine2Id)
        return true;
    if ((m_pLine1 && m_pLine1->DependsOn(id)) || (m_pLine2 && m_pLine2->DependsOn(id)))
        return true;
    return CPgPoint::DependsOn(id);
}

void CPgIntersectionPoint::ForEachParent(const std::function<void(CPgObject*)>& fn) const
{
    if (m_pLine1)
        fn(m_pLine1);
    if (m_pLine2)
        fn(m_pLine2);
}

void CPgIntersectionPoint::WriteOwnFields(CArchive& ar) const
{
    ar.WriteInt32(m_nLine1Id);
    ar.WriteInt32(m_nLine2Id);
}

void CPgIntersectionPoint::ReadOwnFields(CArchive& ar, bool bPaste)
{
    const int id1 = ar.ReadInt32();
    const int id2 = ar.ReadInt32();
    m_nLine1Id = id1;
    m_nLine2Id = id2;
    m_pLine1 = m_pLine2 = nullptr;
    if (ar.Failed())
        return;
    CPgObject* l1 = ResolveRecordParent(ar, id1, FAMILY_LINE, bPaste, false);
    CPgObject* l2 = ResolveRecordParent(ar, id2, FAMILY_LINE, bPaste, false);
    m_pLine1 = static_cast<CPgLine*>(l1);
    m_pLine2 = static_cast<CPgLine*>(l2);
    if (l1)
        m_nLine1Id = l1->GetId();
    if (l2)
        m_nLine2Id = l2->GetId();
}

void CPgIntersectionPoint::WriteOwnJournal(CArchive& ar, int op) const
{
    if (!IsFullState(op))
        return;
    ar.WriteInt32(m_nLine1Id);
    ar.WriteInt32(m_nLine2Id);
}

void CPgIntersectionPoint::ReadOwnJournal(CArchive& ar, int op)
{
    if (!IsFullState(op))
        return;
    m_nLine1Id = ar.ReadInt32();
    m_nLine2Id = ar.ReadInt32();
    m_pLine1 = static_cast<CPgLine*>(ResolveJournalParent(m_nLine1Id, FAMILY_LINE, m_pLine1));
    m_pLine2 = static_cast<CPgLine*>(ResolveJournalParent(m_nLine2Id, FAMILY_LINE, m_pLine2));
}
