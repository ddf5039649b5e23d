/*
 * Carries what plane objects have in common: their stored record, their journal steps, the
 * rotation handle and the links to their parents. Files and the clipboard hold the base part, then
 * the plane record, then the fields of the concrete class, and the readers follow the same order.
 * For the journal an operation code is first sorted into a kind of step, which decides what
 * WriteJournal stores and ReadJournal expects. Parents are stored as identifiers and turned back
 * into pointers after reading, through the owner's parts, the figure, the paste map or the
 * document. The rotation handle is derived from pivot and angle each time it is drawn.
 */
#include "plane/base/PgObject.h"

#include "attributes/AttrPages.h"
#include "core/DocServices.h"
#include "core/Geometry.h"
#include "core/UndoJournal.h"
#include "plane/base/PgFigure.h"
#include "plane/base/PlaneUtil.h"
#include "platform/ActiveView.h"
#include "platform/Archive.h"
#include "platform/DialogHost.h"
#include "platform/MemFile.h"
#include "resources/Strings.h"

// An object waiting for its record starts with fixed line attributes; the other constructor takes
// the current defaults.
CPgObject::CPgObject() : m_lineAttr{1, 20, 0, 1} {}

CPgObject::CPgObject(bool bAssignId, int x, int y) : CSlateBase(bAssignId, x, y), m_lineAttr(g_defaultLineAttr) {}

// The file, the clipboard and the journal's beside stream share this layout. A change here must be
// matched in ReadPlaneRecord and in PLANE_RECORD_SIZE.
void CPgObject::WritePlaneRecord(CArchive& ar) const
{
    ar.WriteDouble(m_dDragRatio);
    WriteRectLTRB(ar, m_rcDragStart);
    WritePointXY(ar, m_ptPivot);
    WritePointXY(ar, m_ptHandle);
    WritePointXY(ar, m_ptArrow);
    ar.WriteInt32(m_nAngle);
    ar.WriteInt32(m_nFillColor);
    ar.WriteInt32(m_nLevel);
    m_lineAttr.Write(ar);
}

void CPgObject::ReadPlaneRecord(CArchive& ar)
{
    // Checking the whole size first means that a short record leaves the fields untouched instead
    // of half read.
    if (ar.Remaining() < PLANE_RECORD_SIZE) {
        ar.SetError();
        return;
    }
    m_dDragRatio = ar.ReadDouble();
    m_rcDragStart = ReadRectLTRB(ar);
    m_ptPivot = ReadPointXY(ar);
    m_ptHandle = ReadPointXY(ar);
    m_ptArrow = ReadPointXY(ar);
    m_nAngle = ar.ReadInt32();
    m_nFillColor = ar.ReadInt32();
    m_nLevel = ar.ReadInt32();
    m_lineAttr.Read(ar);
}

// ---- Records ------------------------------------------------------------------------

void CPgObject::Serialize(CArchive& ar)
{
    CSlateBase::Serialize(ar);
    if (ar.IsStoring()) {
        WritePlaneRecord(ar);
        WriteFields(ar, Medium::File);
        return;
    }
    ReadPlaneRecord(ar);
    ReadFields(ar, Medium::File);
    // Follow-up work runs only on a complete record; after a failure the fields may hold a mixture
    // of old and new values.
    if (!ar.Failed())
        AfterRecordRead();
}

void CPgObject::SaveTo(CMemFile& file)
{
    // The base part goes to the file before the archive is opened for the rest; LoadFrom takes
    // them in the same order.
    CSlateBase::SaveTo(file);
    CArchive ar(file, CArchive::store);
    WritePlaneRecord(ar);
    WriteFields(ar, Medium::Clipboard);
}

void CPgObject::LoadFrom(CMemFile& file)
{
    CSlateBase::LoadFrom(file);
    CArchive ar(file, CArchive::load);
    ReadPlaneRecord(ar);
    ReadFields(ar, Medium::Clipboard);
    if (!ar.Failed())
        AfterRecordRead();
}

void CPgObject::WritePart(CArchive& ar, CPgObject* p, Medium m)
{
    // A missing part leaves no trace in the stream. The class's own fields must therefore tell the
    // reader whether a part follows.
    if (!p)
        return;
    switch (m) {
    case Medium::File: p->Serialize(ar); break;
    case Medium::Clipboard: p->SaveTo(ar.GetFile()); break;
    // Delete on the undo side and Create on the redo side are the two codes that StepOf treats as
    // a whole record, so the part is stored complete whatever happened to its owner.
    case Medium::Undo: p->WriteUndo(ToCode(JournalOp::Delete)); break;
    case Medium::Redo: p->WriteRedo(ToCode(JournalOp::Create)); break;
    }
}

void CPgObject::ReadPart(CArchive& ar, CPgObject* p, Medium m)
{
    // The owner comes first, because the part's identifiers are resolved through its siblings and
    // through the figure above the owner. The part must exist; there is no null test as in
    // WritePart.
    p->SetOwner(this);
    switch (m) {
    case Medium::File: p->Serialize(ar); break;
    case Medium::Clipboard: p->LoadFrom(ar.GetFile()); break;
    case Medium::Undo: p->ReadUndo(ToCode(JournalOp::Delete)); break;
    case Medium::Redo: p->ReadRedo(ToCode(JournalOp::Create)); break;
    }
}

void CPgObject::WritePartDrag(CPgObject* p, bool bUndo)
{
    // A missing part is skipped here and in ReadPartDrag alike, so the same parts must exist at
    // both times or the stream falls out of step.
    if (p)
        bUndo ? p->WriteUndo(ToCode(JournalOp::Reshape)) : p->WriteRedo(ToCode(JournalOp::Reshape));
}

void CPgObject::ReadPartDrag(CPgObject* p, bool bUndo)
{
    if (p)
        bUndo ? p->ReadUndo(ToCode(JournalOp::Reshape)) : p->ReadRedo(ToCode(JournalOp::Reshape));
}

// ---- Journal ------------------------------------------------------------------------

CPgObject::JournalStep CPgObject::StepOf(bool bUndo, int op)
{
    // Bringing a deleted object back by undo, or a created one by redo, needs all of it. The
    // opposite pairs, undo of Create and redo of Delete, match no test here and end as None.
    if (ToJournalOp(op) == (bUndo ? JournalOp::Delete : JournalOp::Create))
        return JournalStep::Whole;
    if (ToJournalOp(op) == JournalOp::Reshape)
        return JournalStep::Drag;
    if (IsOneOf(op, {JournalOp::Rotate, JournalOp::Properties}))
        return JournalStep::Turn;
    return JournalStep::None;
}

void CPgObject::WritePlaneJournal(CArchive& ar, int op) const
{
    // Create and Delete store level, line attributes and fill; Properties leaves out the level; a
    // turn stores none of these. The angle and three points end every variant. ReadPlaneJournal
    // must branch in the same way.
    switch (ToJournalOp(op)) {
    case JournalOp::Create:
    case JournalOp::Delete:
        ar.WriteInt32(m_nLevel);
        m_lineAttr.Write(ar);
        ar.WriteInt32(m_nFillColor);
        break;
    case JournalOp::Properties:
        m_lineAttr.Write(ar);
        ar.WriteInt32(m_nFillColor);
        break;
    default: // a turn
        break;
    }
    ar.WriteInt32(m_nAngle);
    WritePointXY(ar, m_ptPivot);
    WritePointXY(ar, m_ptHandle);
    WritePointXY(ar, m_ptArrow);
}

void CPgObject::ReadPlaneJournal(CArchive& ar, int op)
{
    switch (ToJournalOp(op)) {
    case JournalOp::Create:
    case JournalOp::Delete:
        m_nLevel = ar.ReadInt32();
        m_lineAttr.Read(ar);
        m_nFillColor = ar.ReadInt32();
        break;
    case JournalOp::Properties:
        m_lineAttr.Read(ar);
        m_nFillColor = ar.ReadInt32();
        break;
    default:
        break;
    }
    m_nAngle = ar.ReadInt32();
    m_ptPivot = ReadPointXY(ar);
    m_ptHandle = ReadPointXY(ar);
    m_ptArrow = ReadPointXY(ar);
    // The same call EditProperties makes after OK, so undoing or redoing a property change also
    // spreads the attributes just read.
    if (ToJournalOp(op) == JournalOp::Properties)
        SpreadAttributes(0);
}

// A whole step moves the base part and then the plane part, a turn the plane part alone. Drag and
// None transfer nothing here.
void CPgObject::TransferPlaneStep(bool bUndo, bool bStore, int op)
{
    const JournalStep step = StepOf(bUndo, op);
    if (step == JournalStep::Whole) {
        // The qualified calls run the base class version instead of dispatching to the object's
        // own override.
        if (bStore)
            bUndo ? CSlateBase::WriteUndo(op) : CSlateBase::WriteRedo(op);
        else
            bUndo ? CSlateBase::ReadUndo(op) : CSlateBase::ReadRedo(op);
    }
    CMemFile* file = bUndo ? ActiveUndoStream() : ActiveRedoStream();
    if (!file || (step != JournalStep::Whole && step != JournalStep::Turn))
        return;
    CArchive ar(*file, bStore ? CArchive::store : CArchive::load);
    if (bStore)
        WritePlaneJournal(ar, op);
    else
        ReadPlaneJournal(ar, op);
}

// Keeps the full plane record of an object about to be deleted. The journal entry itself lacks
// some of it, such as the drag ratio and the drag start rectangle.
void CPgObject::KeepBeside() const
{
    CDocServices* doc = GetActiveServices();
    CMemFile* beside = doc ? doc->Journal().BesideStream() : nullptr;
    if (!beside)
        return;
    // The entry's length first: reading passes over it to the owned parts' entries.
    const std::size_t at = beside->GetPosition();
    CArchive ar(*beside, CArchive::store);
    // A placeholder, overwritten with the length once the end is known.
    ar.WriteInt32(0);
    ar.WriteInt32(GetId());
    ar.WriteInt32(GetTypeCode());
    WritePlaneRecord(ar);
    WriteKeptFields(ar);
    const std::size_t end = beside->GetPosition();
    beside->Seek(at);
    // The length excludes its own four bytes: an entry from position 100 to 180 stores 76. Seeking
    // back to the end afterwards lets the next entry follow instead of overwriting this one.
    ar.WriteInt32(std::int32_t(end - at - 4));
    beside->Seek(end);
}

// Steps over the entry without reading it and returns where its contents begin. With a length of
// 76 read at position 100, the contents start at 104 and the stream moves on to 180. No stream,
// too few bytes or an impossible length gives no entry.
std::optional<CPgObject::BesideEntry> CPgObject::TakeBeside() const
{
    CDocServices* doc = GetActiveServices();
    CMemFile* beside = doc ? doc->Journal().BesideOfReplay() : nullptr;
    if (!beside || beside->Remaining() < 4)
        return std::nullopt;
    CArchive ar(*beside, CArchive::load);
    const std::int32_t n = ar.ReadInt32();
    const std::size_t at = beside->GetPosition();
    if (ar.Failed() || n < 0 || std::size_t(n) > beside->Remaining())
        return std::nullopt;
    beside->Seek(at + std::size_t(n));
    return BesideEntry{beside, at};
}

void CPgObject::RestoreBeside(const BesideEntry& entry)
{
    CMemFile* beside = entry.file;
    // Owned parts have moved the stream on since the entry was taken, so the present position is
    // remembered and restored at the end, whether or not the entry matched.
    const std::size_t next = beside->GetPosition();
    beside->Seek(entry.at);
    CArchive ar(*beside, CArchive::load);
    const std::int32_t id = ar.ReadInt32();
    const std::int32_t type = ar.ReadInt32();
    // Only the object the entry was written for; a record read with damage may not
    // come back as it went.
    if (!ar.Failed() && id == GetId() && type == GetTypeCode()) {
        ReadPlaneRecord(ar);
        if (!ar.Failed())
            ReadKeptFields(ar);
    }
    beside->Seek(next);
}

void CPgObject::WriteJournal(bool bUndo, int op)
{
    const JournalStep step = StepOf(bUndo, op);
    // ReadJournal makes the same JournalsRotation test, so an object that stores no rotation does
    // not read one either.
    if (step == JournalStep::None || (ToJournalOp(op) == JournalOp::Rotate && !JournalsRotation()))
        return;
    // Done before the fields, because those may write owned parts, which add entries of their own.
    // The owner's entry thus comes before its parts' entries, the order in which TakeBeside meets
    // them.
    if (step == JournalStep::Whole && bUndo)
        KeepBeside();
    CMemFile* file = bUndo ? ActiveUndoStream() : ActiveRedoStream();
    // Some classes need their fields ahead of the plane part. A whole step is then stored as
    // fields and plane part, otherwise as plane part and fields. A turn has its state before the
    // plane part and its extra data after it; a drag has only its drag state.
    const bool fieldsFirst = step == JournalStep::Whole && JournalFieldsFirst();
    if (file && (fieldsFirst || step == JournalStep::Turn)) {
        CArchive ar(*file, CArchive::store);
        if (fieldsFirst)
            WriteFields(ar, JournalMedium(bUndo));
        else
            WriteTurnState(ar);
    }
    TransferPlaneStep(bUndo, true, op);
    if (!file || fieldsFirst)
        return;
    CArchive ar(*file, CArchive::store);
    switch (step) {
    case JournalStep::Whole: WriteFields(ar, JournalMedium(bUndo)); break;
    case JournalStep::Drag: WriteDragState(ar, bUndo); break;
    case JournalStep::Turn: WriteTurnExtra(ar, op, bUndo); break;
    case JournalStep::None: break;
    }
}

void CPgObject::ReadJournal(bool bUndo, int op)
{
    const JournalStep step = StepOf(bUndo, op);
    if (ToJournalOp(op) == JournalOp::Rotate && !JournalsRotation())
        return;
    // Taken before the fields are read, so that the stream stands at the parts' entries when they
    // ask for theirs.
    const std::optional<BesideEntry> kept = step == JournalStep::Whole && bUndo ? TakeBeside() : std::nullopt;
    // Stays true for steps that carry no fields; only a failed ReadFields clears it.
    bool bFieldsRead = true;
    if (step != JournalStep::None) {
        CMemFile* file = bUndo ? ActiveUndoStream() : ActiveRedoStream();
        const bool fieldsFirst = step == JournalStep::Whole && JournalFieldsFirst();
        if (file && (fieldsFirst || step == JournalStep::Turn)) {
            CArchive ar(*file, CArchive::load);
            if (fieldsFirst) {
                ReadFields(ar, JournalMedium(bUndo));
                bFieldsRead = !ar.Failed();
            } else {
                ReadTurnState(ar);
            }
        }
        TransferPlaneStep(bUndo, false, op);
        if (file && !fieldsFirst) {
            CArchive ar(*file, CArchive::load);
            switch (step) {
            case JournalStep::Whole:
                ReadFields(ar, JournalMedium(bUndo));
                bFieldsRead = !ar.Failed();
                break;
            case JournalStep::Drag: ReadDragState(ar, bUndo); break;
            case JournalStep::Turn: ReadTurnExtra(ar, op, bUndo); break;
            case JournalStep::None: break;
            }
        }
    }
    // Called for a None step too, where nothing was read.
    AfterJournalRead(step, bFieldsRead);
    // Comes last so that the kept values win over anything recomputed while the step was read.
    if (kept)
        RestoreBeside(*kept);
}

void CPgObject::RefitAfterStep(JournalStep step)
{
    if (step == JournalStep::None)
        return;
    UpdateBounds();
    // A turn has just read its pivot from the journal, and recomputing it would lose that
    // position.
    if (step != JournalStep::Turn)
        UpdatePivot();
}

void CPgObject::UpdateRotationHandle()
{
    // Places the handle 100 units from the pivot. If no point can be computed, the old handle
    // stays.
    if (const auto h = PolarPoint(m_ptPivot, 100, -NormalizeAngle(m_nAngle)))
        m_ptHandle = *h;
}

void CPgObject::UpdateHandle()
{
    // The order matters: the arrow point is taken from the handle just moved.
    UpdateRotationHandle();
    if (const auto a = PointAtFraction(m_ptHandle, m_ptPivot, 0.25))
        m_ptArrow = *a;
}

// The handle can reach outside the object's bounds, so while it is shown its area is added. Its
// place is computed in a local variable, since this method must not change the object.
CRect CPgObject::GetInvalidRect() const
{
    const CRect rc = GetBoundRect().Inflated(16);
    if (!RotateDisplayOn())
        return rc;
    CPoint handle = m_ptHandle;
    if (const auto h = PolarPoint(m_ptPivot, 100, -NormalizeAngle(m_nAngle)))
        handle = *h;
    // The handle may lie left of or above the pivot. A pivot at (200, 200) and a handle at (100,
    // 200) give left 200 and right 100, which Normalized puts in order before the union.
    return rc.United(CRect(m_ptPivot.x, m_ptPivot.y, handle.x, handle.y).Normalized());
}

// Returns true when the pivot is being dragged, and false when the caller has to begin the turn of
// the object itself.
bool CPgObject::BeginTurn(int x, int y)
{
    m_ptDragStart = m_ptDragLast = CPoint(x, y);
    m_nAngle = NormalizeAngle(m_nAngle);
    if (m_nHitCode != HIT_PIVOT)
        return false;
    // The grey handle shows that the pivot, not the object, is being dragged.
    DrawRotationHandle(true);
    DrawRotationHandle(false);
    return true;
}

bool CPgObject::TurnDragStep(int x, int y)
{
    if (m_nHitCode != HIT_PIVOT) {
        // The last point is updated even when the step is left to the caller, so a caller needing
        // the distance moved must take it beforehand.
        m_ptDragLast = CPoint(x, y);
        return false;
    }
    const auto [dx, dy] = Delta(m_ptDragLast, x, y);
    // The first call removes the handle at the old pivot and the second draws it at the new one.
    // The pivot must not change before the first call, since drawing recomputes the handle from it
    // and would miss the old marks.
    DrawRotationHandle(false);
    Nudge(m_ptPivot, dx, dy);
    DrawRotationHandle(false);
    m_ptDragLast = CPoint(x, y);
    return true;
}

// The arrow is tested before the pivot and wins where both are in reach. A negative pivotTolerance
// switches the pivot test off. The hit code is left alone on a miss.
bool CPgObject::HitRotation(int x, int y, int pivotTolerance)
{
    if (!RotateDisplayOn())
        return false;
    UpdateHandle(); // the handle as rotate mode shows it
    const CPoint q(x, y);
    if (IsNearPoint(Midpoint(m_ptHandle, m_ptArrow), q, 0, 15)) {
        m_nHitCode = HIT_ROTATE;
        return true;
    }
    if (pivotTolerance >= 0 && IsNearPoint(m_ptPivot, q, 0, pivotTolerance)) {
        m_nHitCode = HIT_PIVOT;
        return true;
    }
    return false;
}

// Stores the new angle and returns the turn needed to reach it: from 10 to 40 gives 30, and asking
// for 40 again gives 0.
int CPgObject::TakeAngle(int angle)
{
    const int target = NormalizeAngle(angle);
    const int delta = NormalizeAngle(target - NormalizeAngle(m_nAngle));
    m_nAngle = target;
    return delta;
}

// Turns only the angle and the handle; the object's own geometry is left to the caller.
void CPgObject::TurnHandleToward(CPoint cur)
{
    m_nAngle = NormalizeAngle(DirectionAngle(m_ptPivot, cur));
    UpdateHandle();
}

void CPgObject::DrawShownRotationHandle()
{
    if (RotateDisplayOn())
        DrawRotationHandle(true);
}

void CPgObject::RestHandleAfterPivotDrag()
{
    // Reverses the exchange made in BeginTurn: the grey handle is removed and the active one drawn
    // again.
    if (m_nHitCode == HIT_PIVOT) {
        DrawRotationHandle(false);
        DrawRotationHandle(true);
    }
}

// Drawn in XOR mode, so a second call with the same colour, pivot and angle removes the marks.
void CPgObject::DrawRotationHandle(bool bActive)
{
    UpdateHandle();
    const COLORREF color = bActive ? RGB(255, 128, 255) : XOR_MARK_COLOR;
    XorScope xor_(CPen{PS_INSIDEFRAME, 1, color, true});
    CDC& dc = xor_.dc();
    const CPoint pivot = DocToClient(m_ptPivot);
    const CPoint handle = DocToClient(m_ptHandle);
    const CPoint arrow = DocToClient(m_ptArrow);
    dc.Ellipse(pivot.x - 4, pivot.y - 4, pivot.x + 4, pivot.y + 4);
    dc.MoveTo(pivot.x, pivot.y);
    dc.LineTo(arrow.x, arrow.y);
    // Selected only after the pivot circle is drawn, so that this brush fills just the arrow head.
    dc.SelectBrush(CBrush{BS_SOLID, color}); // the arrow head is filled
    const auto left = RotatePoint(handle, arrow, 1200);
    const auto right = RotatePoint(handle, arrow, -1200);
    // Without both corners the head is left out and the rest of the handle stays.
    if (left && right) {
        const CPoint tri[3] = {handle, *left, *right};
        dc.Polygon(tri, 3);
    }
}

int CPgObject::EditProperties(int, int, int)
{
    const int base = GetBaseTypeCode();
    const bool hasFill = base != TC_LINE && base != TC_POINT;
    // The line page writes into the object as it is left and on OK, and puts the
    // attributes back on Cancel.
    CLineAttrDlg linePage(&m_lineAttr, 0, hasFill, &m_nFillColor);
    CSheetData sheet{LoadString(IDS_SET_ATTRIBUTE), {&linePage}, 0};
    const bool rotation = HasRotationPage();
    CPgRotateDlg rotatePage(InitialRotationAngle());
    if (rotation)
        sheet.pages.push_back(&rotatePage);
    if (GetDialogHost().RunSheet(sheet) != IDOK)
        return 0; // the caller's journal entry stays open and is dropped
    SpreadAttributes(0);
    CDocServices* doc = GetActiveServices();
    if (rotation) {
        if (CPgFigure* figure = GetFigure()) {
            // Cleared before and after, so that the list holds what depends on this object and
            // nothing from another operation. Dependents are collected before the turn and
            // recomputed once the object has its new position.
            figure->ClearDependents();
            figure->CollectDependents(this);
            RotateTo(rotatePage.Angle());
            figure->RecomputeDependents(true);
            figure->ClearDependents();
        }
    }
    // On OK the entry opened by the caller is closed here, after the attributes and the angle have
    // changed.
    if (doc && doc->Journal().IsEnabled())
        doc->Journal().EndUndoRecord();
    return 0;
}

bool CPgObject::HasRotationPage() const
{
    // Diameters and radii get the page even when IsRotatable says no.
    return IsRotatable() || GetTypeCode() == TC_DIAMETER || GetTypeCode() == TC_RADIUS;
}

int CPgObject::InitialRotationAngle() const { return NormalizeAngle(m_nAngle); }

// Null for an object that has no owner yet, so callers must test the result and owners must be set
// before parents are resolved.
CPgFigure* CPgObject::GetFigure() const
{
    // Owned parts hang below their owner; a chain deeper than a few levels is damage.
    const CSlateBase* o = GetOwner();
    for (int depth = 0; o && depth < 16; ++depth) {
        if (o->GetTypeCode() == TC_FIGURE)
            return static_cast<CPgFigure*>(const_cast<CSlateBase*>(o));
        o = o->GetOwner();
    }
    return nullptr;
}

// Null and objects outside the plane belong to no family. The line family takes two base types,
// and regular polygons are told by their own type code; other families compare the base type
// directly.
bool CPgObject::IsOfFamily(const CSlateBase* obj, int family)
{
    if (!obj || !IsPlaneObjectCode(obj->GetTypeCode()))
        return false;
    const int base = obj->GetBaseTypeCode();
    switch (family) {
    case FAMILY_ANY: return true;
    case FAMILY_LINE: return base == TC_LINE || base == TC_SEGMENT;
    case FAMILY_REGULAR_POLYGON: return obj->GetTypeCode() == TC_REGULAR_POLYGON;
    default: return base == family;
    }
}

CPgObject* CPgObject::ResolveStored(CArchive& ar, int id, int family) const
{
    CPgFigure* figure = GetFigure();
    // A parent must have a lower identifier than the object built on it. If object 12 names 15,
    // the lookup is not even tried and the archive is marked as failed. This also rules out loops
    // among stored parents.
    CPgObject* found = figure && id < m_nId ? figure->FindChildOrPart(id) : nullptr;
    // A part comes in order as the child that owns it: the figure finds dependents in
    // one pass by identifier, and a child built on a part of a later one would be missed.
    if (found && found->GetTopObject()->GetId() >= m_nId)
        found = nullptr;
    if (!found || found == this || !IsOfFamily(found, family)) {
        ar.SetError();
        return nullptr;
    }
    return found;
}

CPgObject* CPgObject::ResolvePasted(CArchive& ar, int oldId, int family) const
{
    CPgFigure* figure = GetFigure();
    // Only objects already registered by RegisterPasted are in the map, so parents must be pasted
    // before what is built on them.
    CPgObject* found = figure ? figure->LookupPasted(oldId) : nullptr;
    // Only what a file can name as well: a child, or a part its owner finds by
    // identifier (not a guide point). Anything else would paste a drawing that
    // cannot be opened again once saved.
    if (found && found->GetPlaneOwner()) {
        auto* top = const_cast<CPgObject*>(found->GetTopObject());
        if (top->FindPart(found->GetId()) != found)
            found = nullptr;
    }
    if (!found || found == this || !IsOfFamily(found, family)) {
        ar.SetError();
        return nullptr;
    }
    return found;
}

void CPgObject::RegisterPasted(int oldId)
{
    // The map takes the clipboard's identifier before the object is given a new one; objects
    // pasted later still name the old number.
    if (CPgFigure* figure = GetFigure())
        figure->MapPasted(oldId, this);
    if (CDocServices* doc = GetActiveServices())
        m_nId = doc->TakeNextId();
}

CPgObject* CPgObject::ResolveInDocument(int id) const
{
    if (id < 0) // "no object"
        return nullptr;
    // The object's own figure is asked first and the whole document only if that finds nothing.
    if (const CPgFigure* figure = GetFigure())
        if (CPgObject* found = figure->FindChildOrPart(id))
            return found;
    CDocServices* doc = GetActiveServices();
    CSlateBase* found = doc ? doc->FindById(id) : nullptr;
    // The document also holds objects of other kinds, so the type is checked before the cast.
    return found && IsPlaneObjectCode(found->GetTypeCode()) ? static_cast<CPgObject*>(found) : nullptr;
}

// ---- Parent slots -------------------------------------------------------------------

CPgObject* CPgObject::GetPlaneOwner() const
{
    // Null for a direct child of the figure as well as for an object without an owner; only owned
    // parts get a result.
    CSlateBase* o = GetOwner();
    return o && o->GetTypeCode() != TC_FIGURE && IsPlaneObjectCode(o->GetTypeCode()) ? static_cast<CPgObject*>(o)
                                                                                       : nullptr;
}

const CPgObject* CPgObject::GetTopObject() const
{
    // A chain deeper than a few levels is damage; stop there.
    const CPgObject* top = this;
    for (int depth = 0; depth < 16; ++depth) {
        const CPgObject* up = top->GetPlaneOwner();
        if (!up)
            break;
        top = up;
    }
    return top;
}

void CPgObject::DeclareParents(std::initializer_list<int> families)
{
    // The order of the families fixes the slot numbers used by SetParent, WriteParentId and
    // ReadParentId.
    m_parents.Assign(families);
}

void CPgObject::SetParent(int i, CPgObject* obj)
{
    ParentSlot& s = m_parents[std::size_t(i)];
    s.obj = obj;
    // The identifier is kept beside the pointer because records are written from it. Here -1 means
    // no parent, and ResolveInDocument answers any negative number with null.
    s.id = obj ? obj->GetId() : -1;
}

void CPgObject::SetParentActive(int i, bool active)
{
    ParentSlot& s = m_parents[std::size_t(i)];
    s.active = active;
    // Switching a slot off forgets its parent, so switching it on again leaves it empty until a
    // parent is set.
    if (!active) {
        s.obj = nullptr;
        s.id = -1;
    }
}

void CPgObject::WriteParentId(CArchive& ar, int i) const { ar.WriteInt32(m_parents[std::size_t(i)].id); }

// Reads just the number; the pointer is not valid until ResolveParents has run.
void CPgObject::ReadParentId(CArchive& ar, int i) { m_parents[std::size_t(i)].id = ar.ReadInt32(); }

void CPgObject::ResolveParents(CArchive& ar, Medium m, bool bTolerant)
{
    if (!ar.Failed()) {
        for (ParentSlot& s : m_parents) {
            if (!s.active)
                continue;
            // After a paste the slot changes its number: if clipboard identifier 5 now belongs to
            // object 31, the slot stores 31.
            s.obj = ResolveId(ar, s.id, s.family, m, bTolerant, s.obj);
            // The identifier as it is now: a new one after a paste.
            if (s.obj)
                s.id = s.obj->GetId();
        }
    } else {
        // After a failed read the numbers cannot be relied on, so no pointer from before the read
        // is kept.
        for (ParentSlot& s : m_parents)
            s.obj = nullptr;
    }
    // Registered only once its own parents are resolved, so an object whose paste failed never
    // becomes a parent of later ones.
    if (m == Medium::Clipboard && !ar.Failed())
        RegisterPasted(m_nId);
}

CPgObject* CPgObject::FindSibling(int id, int family) const
{
    CPgObject* owner = GetPlaneOwner();
    if (!owner)
        return nullptr;
    CPgObject* found = nullptr;
    const auto match = [&](CPgObject* p) {
        // Keeps the first match, as ForEachPart cannot be stopped early. This object and the owner
        // are never accepted.
        if (!found && p && p != this && p != owner && p->GetId() == id && IsOfFamily(p, family))
            found = p;
    };
    match(owner->FindPart(id));
    // Parts that FindPart does not report, such as guide points, are still reached by going
    // through all of them.
    if (!found)
        owner->ForEachPart(match);
    return found;
}

CPgObject* CPgObject::ResolveId(CArchive& ar, int id, int family, Medium m, bool bTolerant, CPgObject* current) const
{
    // A sibling inside an owner being read is not in the figure's index yet.
    if (m != Medium::Clipboard)
        if (CPgObject* sibling = FindSibling(id, family))
            return sibling;
    const auto fits = [&](CPgObject* o) { return o && o != this && IsOfFamily(o, family) ? o : nullptr; };
    switch (m) {
    case Medium::File:
        // A tolerant lookup gives null for a missing parent without marking the archive as failed,
        // so the rest of the record can still be read.
        if (bTolerant) {
            const CPgFigure* figure = GetFigure();
            return fits(figure ? figure->FindChildOrPart(id) : nullptr);
        }
        // Parents come before the top-level object that holds this one.
        return GetTopObject()->ResolveStored(ar, id, family);
    case Medium::Clipboard:
        if (bTolerant) {
            const CPgFigure* figure = GetFigure();
            return fits(figure ? figure->LookupPasted(id) : nullptr);
        }
        return ResolvePasted(ar, id, family);
    case Medium::Undo:
    case Medium::Redo: break;
    }
    if (CPgObject* found = fits(ResolveInDocument(id)))
        return found;
    // A pointer that still names that identifier stays when the lookup fails.
    return current && current->GetId() == id ? current : nullptr;
}

// Follows parents upwards through any number of levels. For a midpoint on segment 5, itself built
// on point 3, the question about 3 fails at the slot's own number and succeeds in the segment's.
// The links must not form a loop, or the recursion would not end.
bool CPgObject::DependsOn(int id) const
{
    for (const ParentSlot& s : m_parents) {
        if (s.active && (s.id == id || (s.obj && s.obj->DependsOn(id))))
            return true;
    }
    // An owned part depends on its owner and on what the owner depends on.
    const CPgObject* owner = GetPlaneOwner();
    return owner && (owner->GetId() == id || owner->DependsOn(id));
}

// Visits direct, resolved parents only. The owner of a part is not among them, although DependsOn
// counts it, and an object standing in two slots is visited twice.
void CPgObject::ForEachParent(const std::function<void(CPgObject*)>& fn) const
{
    for (const ParentSlot& s : m_parents) {
        if (s.active && s.obj)
            fn(s.obj);
    }
}
