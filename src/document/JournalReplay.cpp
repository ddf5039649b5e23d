// Undo and redo: each record is replayed through the ordinary editing operations
// with recording switched off, and the replay writes the record of the way back.
#include "document/SlateDoc.h"
#include "document/TopLevelIds.h"

#include "analytic/XyCoordSystem.h"
#include "core/ChildContainer.h"
#include "plane/base/PgFigure.h"
#include "platform/DialogHost.h"

#include <algorithm>

namespace {

bool IsPairType(int type) { return type == TC_POINT_TANGENT || type == TC_EXTENSION || type == TC_COMMON_TANGENT; }

// How many objects a creation record of a child names after the first: the other
// of a pair, or the altitude's side extension and right-angle mark.
int FurtherCreated(int type)
{
    // Undo reads this many further identifiers and redo this many further lists, so a change here
    // alters how both streams are read.
    if (type == TC_ALTITUDE)
        return 2;
    return IsPairType(type) ? 1 : 0;
}

// The identifier a container's record begins with.
int PictureId(const std::vector<std::uint8_t>& record)
{
    if (record.size() < 4)
        return -1;
    // The lowest byte comes first: 2C 01 00 00 gives 0x012C, which is 300. A record too short to
    // hold an identifier gives -1.
    return int(std::uint32_t(record[0]) | std::uint32_t(record[1]) << 8 | std::uint32_t(record[2]) << 16
               | std::uint32_t(record[3]) << 24);
}

// Recording off for the scope of a replay.
class CRecordingOff {
public:
    // The former setting is remembered, not assumed to be on, so scopes can nest; the destructor
    // puts it back on an early return too.
    explicit CRecordingOff(CUndoJournal& j) : m_journal(j), m_bWas(j.IsEnabled()) { j.Enable(false); }
    ~CRecordingOff() { m_journal.Enable(m_bWas); }

private:
    CUndoJournal& m_journal;
    bool m_bWas;
};

} // namespace

// ---- Selection in records ----------------------------------------------------------------

// The selection a record carries, from its undo or its redo side: a count, then each
// object's identifier, a container's own selection after it.
static void ReadRecordedSelection(CSlateDoc& doc, JournalOp op, bool bRedo)
{
    CUndoJournal& j = doc.m_journal;
    const auto read = [&j, bRedo] { return bRedo ? j.ReadRedoInt() : j.ReadUndoInt(); };
    doc.DeselectAll();
    const int n = read();
    CTopLevelIds topLevel(doc, n);
    for (int i = 0; i < n && i < kMaxRecordCount; ++i) {
        const int id = read();
        CSlateBase* obj = topLevel.Find(id);
        if (!obj)
            obj = doc.ReplayFind(id);
        // ReplayFind has already set m_bReplayFailed. A container's own part stays unread here and
        // later reads may be out of step, which is why Undo and Redo drop the whole history after
        // a failed replay.
        if (!obj)
            continue;
        doc.AddToSelection(obj);
        if (obj->IsContainer()) {
            if (bRedo)
                obj->ReadRedo(ToCode(op));
            else
                obj->ReadUndo(ToCode(op));
        }
        doc.AddDirtyRect(obj->GetInvalidRect());
    }
}

void CSlateDoc::RestoreSelectionUndo(JournalOp op)
{
    // This word is read whatever the op, so that the stream stands at the op's own data
    // afterwards. Redo records have no such word: RecordSelectionRedo starts with the count, and
    // so does the reading side.
    const int withSelection = m_journal.ReadUndoInt();
    if (!withSelection || (op != JournalOp::Create && op != JournalOp::Selection))
        return;
    ReadRecordedSelection(*this, op, false);
}

void CSlateDoc::RecordSelectionRedo(JournalOp op)
{
    if (op != JournalOp::Selection)
        return;
    // The layout has to match ReadRecordedSelection. Two objects, the first a container, give 2,
    // its identifier, its own part, then the second identifier.
    m_journal.WriteRedoInt(std::int32_t(m_selection.size()));
    for (CSlateBase* obj : m_selection) {
        m_journal.WriteRedoInt(obj->GetId());
        if (obj->IsContainer())
            obj->WriteRedo(ToCode(JournalOp::Selection));
    }
}

void CSlateDoc::RestoreSelectionRedo(JournalOp op)
{
    if (op != JournalOp::Selection)
        return;
    ReadRecordedSelection(*this, op, true);
}

// ---- Merges -------------------------------------------------------------------------------


// Reads a merge payload from the undo stream and splits the figures again, writing
// the redo payload (count, then each figure's identifier and state).
static void UndoMerge(CSlateDoc& doc)
{
    CUndoJournal& j = doc.m_journal;
    // n counts the surviving figure too. For three merged figures the loop below makes two, and
    // the survivor follows as the last entry; the redo payload keeps this order.
    const int n = j.ReadUndoInt();
    j.WriteRedoInt(n);
    // The figures split off go back where they stood in the drawing.
    const std::size_t kept = doc.GetObjects().size();
    std::vector<std::int32_t> places;
    for (int i = 0; i + 1 < n && i < kMaxRecordCount; ++i) {
        const int id = j.ReadUndoInt();
        // Taken for every entry, before it is known whether the figure will be added, because
        // NextPlace hands places out in order. The list below gets one only for an added figure,
        // so its i-th entry belongs to the i-th object after the kept ones.
        const std::int32_t place = j.NextPlace();
        auto* figure = new CPgFigure();
        figure->SetId(id);
        figure->ReadUndo(ToCode(JournalOp::Merge));
        figure->RecomputeBounds();
        j.WriteRedoInt(id);
        if (figure->GetChildCount() > 0) {
            doc.AddObject(figure);
            places.push_back(place);
            doc.AddToSelection(figure);
            figure->WriteRedo(ToCode(JournalOp::Merge));
            doc.AddDirtyRect(figure->GetInvalidRect());
        } else {
            figure->WriteRedo(ToCode(JournalOp::Merge));
            delete figure;
        }
    }
    doc.ReturnAddedToPlaces(kept, places);
    const int firstId = j.ReadUndoInt();
    CSlateBase* first = doc.ReplayFind(firstId);
    // The survivor is still in the drawing and takes its former state back in place, unlike the
    // others, which were made anew above.
    if (first && first->GetTypeCode() == TC_FIGURE) {
        first->ReadUndo(ToCode(JournalOp::Merge));
        static_cast<CPgFigure*>(first)->RecomputeBounds();
        j.WriteRedoInt(firstId);
        first->WriteRedo(ToCode(JournalOp::Merge));
        doc.AddToSelection(first);
        doc.AddDirtyRect(first->GetInvalidRect());
    }
    doc.MoveLastSelectedToFront();
}

// Reads a redo merge payload and merges the figures it names.
static void RedoMerge(CSlateDoc& doc)
{
    CUndoJournal& j = doc.m_journal;
    doc.DeselectAll();
    const int n = j.ReadRedoInt();
    for (int i = 0; i < n && i < kMaxRecordCount; ++i) {
        CSlateBase* figure = doc.ReplayFind(j.ReadRedoInt());
        if (!figure)
            continue;
        figure->ReadRedo(ToCode(JournalOp::Merge));
        doc.AddToSelection(figure);
    }
    // The last figure of the payload is the one UndoMerge restored in place, while the others were
    // split off from it. It goes to the front of the selection before the merge.
    doc.MoveLastSelectedToFront();
    doc.MergeSelectedFigures();
}

// ---- Creation -----------------------------------------------------------------------------

// Writes the object and everything that rests on it to the redo stream, then
// deletes them.
static void UndoOneCreation(CSlateDoc& doc, int id)
{
    CUndoJournal& j = doc.m_journal;
    CSlateBase* obj = doc.ReplayFind(id);
    std::vector<CSlateBase*> list;
    if (obj)
        list.push_back(obj);
    doc.CollectDependents(list);
    // Types and states are written while the objects are still alive. DeleteObject is then given
    // only the first of them.
    j.WriteRedoInt(std::int32_t(list.size()));
    for (CSlateBase* o : list) {
        j.WriteRedoInt(o->GetTypeCode());
        o->WriteRedo(ToCode(JournalOp::Create));
    }
    if (obj)
        doc.DeleteObject(obj);
}

static void RedoOneCreation(CSlateDoc& doc, CPgFigure* figure)
{
    CUndoJournal& j = doc.m_journal;
    const int n = j.ReadRedoInt();
    for (int i = 0; i < n && i < kMaxRecordCount; ++i) {
        CPgObject* child = figure->CreateChild(j.ReadRedoInt());
        if (!child)
            return;
        figure->AppendRestored(child, [&] { child->ReadRedo(ToCode(JournalOp::Create)); });
        if (child->GetTypeCode() != TC_RIGHT_ANGLE_MARK && child->GetTypeCode() != TC_SIDE_EXTENSION)
            figure->SelectChild(child);
    }
    figure->RecomputeBounds();
}

static void UndoCreation(CSlateDoc& doc)
{
    CUndoJournal& j = doc.m_journal;
    doc.RestoreSelectionUndo(JournalOp::Create);
    const int type = j.ReadUndoInt();
    j.WriteRedoInt(type);
    if (IsCurveCode(type)) {
        // A new curve: its system, then the curve, which goes.
        const int systemId = j.ReadUndoInt();
        j.WriteRedoInt(systemId);
        CSlateBase* curve = doc.ReplayFind(j.ReadUndoInt());
        if (!curve || curve->GetTypeCode() != type)
            return;
        curve->WriteRedo(ToCode(JournalOp::Create));
        // The owner and its area are asked for before the curve is deleted, since the pointer is
        // dead afterwards.
        if (CSlateBase* system = curve->GetOwner())
            doc.AddDirtyRect(system->GetInvalidRect());
        doc.DeleteObject(curve);
        doc.UpdateToolInputs();
        return;
    }
    if (!IsPlaneObjectCode(type)) {
        // A new container.
        CSlateBase* container = doc.ReplayFind(j.ReadUndoInt());
        if (container) {
            container->WriteRedo(ToCode(JournalOp::Create));
            doc.AddDirtyRect(container->GetInvalidRect());
            doc.DeleteObject(container);
        } else {
            j.WriteRedoInt(-1);
        }
        return;
    }
    // More than one means that the creation merged figures first. The undo record then holds the
    // position after the merge payload, the payload, and the created object. The object has to go
    // before the figures can be split, so the payload is skipped here and read last.
    const int n = j.ReadUndoInt();
    j.WriteRedoInt(n);
    std::size_t mergeAt = 0;
    std::size_t redoPatch = 0;
    if (n > 1) {
        redoPatch = j.RedoStream().GetPosition();
        j.WriteRedoInt(0);
        // A position of 2^31 or more comes back as a negative word; going through uint32_t keeps
        // it from being sign-extended into a huge size_t.
        const std::size_t after = std::size_t(std::uint32_t(j.ReadUndoInt()));
        mergeAt = j.UndoStream().GetPosition();
        j.UndoStream().Seek(after);
    }
    const int figureId = j.ReadUndoInt();
    j.WriteRedoInt(figureId);
    const int firstId = j.ReadUndoInt();
    std::vector<int> furtherIds;
    for (int i = 0; i < FurtherCreated(type); ++i)
        furtherIds.push_back(j.ReadUndoInt());
    UndoOneCreation(doc, firstId);
    // What rests on the first object went with it (the altitude's mark and
    // extension): its list in the redo stream stays empty.
    for (int id : furtherIds)
        if (type != TC_ALTITUDE || doc.FindById(id))
            UndoOneCreation(doc, id);
        else
            j.WriteRedoInt(0);
    if (n > 1) {
        const std::size_t end = j.UndoStream().GetPosition();
        j.UndoStream().Seek(mergeAt);
        // The redo record has the other order: patch word, created object, merge payload. If the
        // patch word is at 200 and the object's part ends at 260, then 260 is written at 200 and
        // the merge payload starts at 260.
        const std::size_t here = j.RedoStream().GetPosition();
        j.RedoStream().Seek(redoPatch);
        j.WriteRedoInt(std::int32_t(here));
        j.RedoStream().Seek(here);
        UndoMerge(doc);
        // UndoMerge stopped where the created object's part begins. Without this seek, the loop in
        // Undo would find the record unfinished and replay the creation again.
        j.UndoStream().Seek(end);
    }
    doc.UpdateToolInputs();
}

static void RedoCreation(CSlateDoc& doc)
{
    CUndoJournal& j = doc.m_journal;
    const int type = j.ReadRedoInt();
    if (IsCurveCode(type)) {
        doc.DeselectAll();
        CSlateBase* found = doc.ReplayFind(j.ReadRedoInt());
        // ReplayFind notes only a missing object; one of the wrong kind has to be noted here.
        auto* system = found && found->GetTypeCode() == TC_COORD_SYSTEM ? static_cast<CXyCoordSystem*>(found) : nullptr;
        if (!system) {
            doc.NoteReplayMiss();
            return;
        }
        doc.AddToSelection(system);
        system->DeselectAllCurves();
        CXyCurve* curve = CXyCoordSystem::MakeCurve(type);
        if (!curve) {
            doc.NoteReplayMiss();
            return;
        }
        curve->SetCoordSystem(system);
        curve->ReadRedo(ToCode(JournalOp::Create));
        // Where the command put it: parametric curves stay last in drawing order.
        system->AddCurve(curve);
        system->SelectCurve(curve);
        doc.AddDirtyRect(system->GetInvalidRect());
        doc.UpdateToolInputs();
        return;
    }
    if (!IsPlaneObjectCode(type)) {
        doc.DeselectAll();
        CSlateBase* container = CSlateDoc::CreateTopLevel(type);
        if (!container)
            return;
        container->ReadRedo(ToCode(JournalOp::Create));
        doc.AddObject(container);
        doc.AddToSelection(container);
        doc.AddDirtyRect(container->GetInvalidRect());
        doc.UpdateToolInputs();
        return;
    }
    const int n = j.ReadRedoInt();
    std::size_t resume = 0;
    if (n > 1) {
        // On the way forward the merge comes first, although it stands last in the record: jump to
        // it, merge, remember where it ended, and come back for the created object.
        const std::size_t mergeAt = std::size_t(std::uint32_t(j.ReadRedoInt()));
        const std::size_t back = j.RedoStream().GetPosition();
        j.RedoStream().Seek(mergeAt);
        RedoMerge(doc);
        resume = j.RedoStream().GetPosition();
        j.RedoStream().Seek(back);
    }
    CSlateBase* f = doc.ReplayFind(j.ReadRedoInt());
    // After a merge, the object is built in the figure at the front of the selection, not in the
    // one looked up by identifier.
    if (n > 1 && !doc.GetSelection().empty())
        f = doc.GetSelection().front();
    if (!f || f->GetTypeCode() != TC_FIGURE)
        return;
    auto* figure = static_cast<CPgFigure*>(f);
    figure->DeselectAllChildren();
    // One list is read for each object the creation named. An altitude reads three: when its mark
    // and extension went together with it, the first list holds them all and the other two counts
    // are 0.
    for (int i = 0; i <= FurtherCreated(type); ++i)
        RedoOneCreation(doc, figure);
    doc.AddToSelection(figure);
    doc.AddDirtyRect(figure->GetInvalidRect());
    // The created object's part ends where the merge payload begins. Moving on to the payload's
    // end keeps the loop in Redo from reading the payload as another op.
    if (n > 1)
        j.RedoStream().Seek(resume);
    doc.UpdateToolInputs();
}

// ---- Replay -------------------------------------------------------------------------------

// A top-level reshape replayed from one frame to the other.
void CSlateDoc::ReshapeFirstSelected(const CRect& from, const CRect& to, const std::vector<std::uint8_t>* picture)
{
    if (m_selection.empty())
        return;
    CSlateBase* obj = m_selection.front();
    AddDirtyRect(obj->GetInvalidRect());
    if (obj->GetTypeCode() == TC_FIGURE) {
        auto* figure = static_cast<CPgFigure*>(obj);
        figure->BeginStretch();
        figure->Stretch(from.left, from.top, from.right, from.bottom, to.left, to.top, to.right, to.bottom);
        figure->EndStretch();
        // Scaled back, a shrunk figure cannot give back what the rounding took: the
        // figure as the step kept it, when it kept it.
        if (picture && figure->GetId() == PictureId(*picture)) {
            // The picture may cover another area than the scaling left, so the scaled figure's
            // area is marked here and the restored one's at the end.
            AddDirtyRect(obj->GetInvalidRect());
            if (!figure->RestoreOwnRecord(*picture))
                NoteReplayMiss();
        }
    } else {
        obj->SetBoundRect(to.left, to.top, to.right, to.bottom);
    }
    AddDirtyRect(obj->GetInvalidRect());
}

// Child drags and property edits: the first selected container replays its part.
void CSlateDoc::ReplayInFirstContainer(JournalOp op, bool bRedo)
{
    if (m_selection.empty() || !m_selection.front()->IsContainer())
        return;
    CSlateBase* c = m_selection.front();
    AddDirtyRect(c->GetInvalidRect());
    // Nothing is written to the redo stream here, so during an undo it falls to the container's
    // ReadUndo to write what its ReadRedo will need.
    bRedo ? c->ReadRedo(ToCode(op)) : c->ReadUndo(ToCode(op));
    AddDirtyRect(c->GetInvalidRect());
}

void CSlateDoc::ReplayUndo(JournalOp op)
{
    CUndoJournal& j = m_journal;
    switch (op) {
    case JournalOp::Create:
        UndoCreation(*this);
        break;
    case JournalOp::Delete: {
        const int n = j.ReadUndoInt();
        // Containers that went wholly come back where they stood in the drawing.
        const std::size_t kept = m_objects.size();
        std::vector<std::int32_t> places;
        CTopLevelIds topLevel(*this, n);
        for (int i = 0; i < n && i < kMaxRecordCount; ++i) {
            const int id = j.ReadUndoInt();
            const int type = j.ReadUndoInt();
            const std::int32_t place = j.NextPlace();
            // Absence is an expected case here, so ReplayFind, which would fail the replay, is not
            // used. A missing object went whole and is made anew; one still present lost only a
            // part and takes that back.
            CSlateBase* obj = topLevel.IsBuilt() && IsTopLevelCode(type) ? topLevel.Find(id) : FindById(id);
            const bool made = !obj;
            if (made) {
                obj = CreateTopLevel(type);
                if (!obj)
                    break;
                AddNewObject(obj);
                places.push_back(place);
            }
            obj->ReadUndo(ToCode(JournalOp::Delete));
            // No identifier is set on the new object here; the lookup takes it only once ReadUndo
            // has filled it in.
            if (made)
                topLevel.Add(obj);
            AddToSelection(obj);
            AddDirtyRect(obj->GetInvalidRect());
        }
        ReturnAddedToPlaces(kept, places);
        UpdateToolInputs();
        // Recorded last, when the objects brought back are alive and selected: redoing a Delete
        // selects these again and deletes the selection.
        RecordSelectionRedo(JournalOp::Selection);
        break;
    }
    case JournalOp::Nudge: {
        RestoreSelectionUndo(JournalOp::Selection);
        RecordSelectionRedo(JournalOp::Selection);
        const int key = j.ReadUndoInt();
        const int step = j.ReadUndoInt();
        j.WriteRedoInt(key);
        j.WriteRedoInt(step);
        // A copy is walked, so the loop does not depend on what OnArrowKey does to m_selection.
        // The key stays the same and only the step changes sign: a step of 5 is undone with -5.
        for (CSlateBase* obj : std::vector<CSlateBase*>(m_selection)) {
            AddDirtyRect(obj->GetInvalidRect());
            obj->OnArrowKey(key, 0, -step);
            AddDirtyRect(obj->GetInvalidRect());
        }
        break;
    }
    case JournalOp::Move: {
        RestoreSelectionUndo(JournalOp::Selection);
        RecordSelectionRedo(JournalOp::Selection);
        const CPoint press{j.ReadUndoInt(), j.ReadUndoInt()}; // braces: read x before y
        const CPoint release{j.ReadUndoInt(), j.ReadUndoInt()}; // braces: read x before y
        for (int v : {press.x, press.y, release.x, release.y})
            j.WriteRedoInt(v);
        // The undo is a drag the other way. A press at (10, 20) and a release at (40, 25) are
        // undone by dragging from (40, 25) to (10, 20), that is by (-30, -5). The redo words keep
        // the original order, so ReplayRedo drags forward.
        StartMove(0, release.x, release.y);
        ContinueMove(0, press.x, press.y);
        FinishMove(0, press.x, press.y);
        break;
    }
    case JournalOp::ChildDrag:
    case JournalOp::Properties: {
        RestoreSelectionUndo(JournalOp::Selection);
        RecordSelectionRedo(JournalOp::Selection);
        ReplayInFirstContainer(op, false);
        break;
    }
    case JournalOp::Reshape: {
        RestoreSelectionUndo(JournalOp::Selection);
        RecordSelectionRedo(JournalOp::Selection);
        // The words need reordering for CRect, which takes left, top, right, bottom: 10, 110, 20,
        // 70 becomes CRect(10, 20, 110, 70).
        int r[8];
        for (int& v : r) {
            v = j.ReadUndoInt();
            j.WriteRedoInt(v);
        }
        // Stored as left, right, top, bottom: before, then after.
        const CRect before(r[0], r[2], r[1], r[3]);
        const CRect after(r[4], r[6], r[5], r[7]);
        // UndoIndex() still names this record, because Undo calls StepBack only after the replay.
        ReshapeFirstSelected(after, before, j.PictureBefore(j.UndoIndex()));
        break;
    }
    case JournalOp::Paste: {
        RestoreSelectionUndo(JournalOp::Selection);
        const int n = j.ReadUndoInt();
        j.WriteRedoInt(n);
        for (int i = 0; i < n && i < kMaxRecordCount; ++i) {
            CSlateBase* obj = ReplayFind(j.ReadUndoInt());
            if (!obj)
                continue;
            if (CChildContainer* c = obj->IsContainer() ? dynamic_cast<CChildContainer*>(obj) : nullptr)
                for (CSlateBase* child : std::vector<CSlateBase*>(c->GetSelectedChildren()))
                    c->DeselectChild(child);
            AddDirtyRect(obj->GetInvalidRect());
            // Redo needs the type first, to make an empty object that can read the state. Both are
            // written before the object is deleted.
            j.WriteRedoInt(obj->GetTypeCode());
            obj->WriteRedo(ToCode(JournalOp::Paste));
            DeleteObject(obj);
        }
        UpdateToolInputs();
        break;
    }
    case JournalOp::Merge:
        UndoMerge(*this);
        break;
    // An op without a handler reads nothing; the position check in Undo then ends the loop.
    default:
        break;
    }
}

void CSlateDoc::ReplayRedo(JournalOp op)
{
    CUndoJournal& j = m_journal;
    switch (op) {
    case JournalOp::Create:
        RedoCreation(*this);
        break;
    case JournalOp::Delete: {
        RestoreSelectionRedo(JournalOp::Selection);
        // As the Delete key did it: what goes whole leaves in one pass at the end.
        std::vector<CSlateBase*> whole;
        for (CSlateBase* obj : std::vector<CSlateBase*>(m_selection)) {
            AddDirtyRect(obj->GetInvalidRect());
            if (obj->GetTypeCode() == TC_COORD_SYSTEM) {
                auto* c = dynamic_cast<CChildContainer*>(obj);
                // A coordinate system goes whole only when none of its children is selected.
                // Otherwise it gets the Delete key and stays in the drawing, whatever is left in
                // it, while a figure goes as soon as no child remains.
                if (c && c->GetSelectedChildren().empty()) {
                    whole.push_back(obj);
                    continue;
                }
            }
            obj->OnArrowKey(VK_DELETE, 0, 0);
            if (obj->GetTypeCode() == TC_FIGURE && static_cast<CPgFigure*>(obj)->GetChildCount() == 0)
                whole.push_back(obj);
        }
        DeleteTopLevel(whole);
        UpdateToolInputs();
        break;
    }
    case JournalOp::Nudge: {
        RestoreSelectionRedo(JournalOp::Selection);
        const int key = j.ReadRedoInt();
        const int step = j.ReadRedoInt();
        for (CSlateBase* obj : std::vector<CSlateBase*>(m_selection)) {
            AddDirtyRect(obj->GetInvalidRect());
            obj->OnArrowKey(key, 0, step);
            AddDirtyRect(obj->GetInvalidRect());
        }
        break;
    }
    case JournalOp::Move: {
        RestoreSelectionRedo(JournalOp::Selection);
        const CPoint press{j.ReadRedoInt(), j.ReadRedoInt()}; // braces: read x before y
        const CPoint release{j.ReadRedoInt(), j.ReadRedoInt()}; // braces: read x before y
        StartMove(0, press.x, press.y);
        ContinueMove(0, release.x, release.y);
        FinishMove(0, release.x, release.y);
        break;
    }
    case JournalOp::ChildDrag:
    case JournalOp::Properties: {
        RestoreSelectionRedo(JournalOp::Selection);
        ReplayInFirstContainer(op, true);
        break;
    }
    case JournalOp::Reshape: {
        RestoreSelectionRedo(JournalOp::Selection);
        int r[8];
        for (int& v : r)
            v = j.ReadRedoInt();
        const CRect before(r[0], r[2], r[1], r[3]);
        const CRect after(r[4], r[6], r[5], r[7]);
        // The record being redone lies one past m_nUndoIndex, since StepForward comes after the
        // replay. With three records and the last one undone, UndoIndex() is 1 and the pictures
        // are in slot 2.
        ReshapeFirstSelected(before, after, j.PictureAfter(j.UndoIndex() + 1));
        break;
    }
    case JournalOp::Paste: {
        DeselectAll();
        const int n = j.ReadRedoInt();
        for (int i = 0; i < n && i < kMaxRecordCount; ++i) {
            CSlateBase* obj = CreateTopLevel(j.ReadRedoInt());
            if (!obj)
                return;
            obj->ReadRedo(ToCode(JournalOp::Paste));
            AddObject(obj);
            AddToSelection(obj);
            AddDirtyRect(obj->GetInvalidRect());
        }
        UpdateToolInputs();
        break;
    }
    case JournalOp::Merge:
        RedoMerge(*this);
        break;
    default:
        break;
    }
}

CSlateBase* CSlateDoc::ReplayFind(int id)
{
    CSlateBase* obj = FindById(id);
    // For identifiers a record relies on: Undo and Redo test this flag after each payload. Where
    // an object may rightly be gone, FindById is called instead.
    if (!obj)
        m_bReplayFailed = true;
    return obj;
}

void CSlateDoc::AbandonHistory()
{
    // Only the journal is emptied; what was replayed up to the miss stays in the drawing.
    m_journal.Clear();
    m_bReplayFailed = false;
    ShowMessage(QStringLiteral("The undo history no longer matches the drawing and has been cleared."));
}

bool CSlateDoc::Undo(int n)
{
    CUndoJournal& j = m_journal;
    m_bReplayFailed = false;
    // An open record holds m_nUndoIndex, so without this the loop would replay a half-written
    // record.
    if (j.IsOpen())
        j.AbandonUndoRecord();
    CActiveDocScope active(this);
    // Has to come before the first step, because it does nothing once a redo record exists.
    j.NoteCounterOfNewest();
    for (int k = 0; k < n; ++k) {
        if (!j.CanUndo())
            return false;
        SetModifiedFlag();
        DeselectAll();
        const int index = j.UndoIndex();
        const std::size_t end = j.UndoRecordEnd(index);
        j.UndoStream().Seek(j.UndoRecordStart(index));
        const JournalOp op = ToJournalOp(j.ReadUndoInt());
        j.BeginRedoRecord(op);
        {
            CRecordingOff off(j);
            while (j.UndoStream().GetPosition() < end) {
                const std::size_t before = j.UndoStream().GetPosition();
                ReplayUndo(op);
                if (m_bReplayFailed || j.UndoStream().GetPosition() <= before)
                    break; // a handler that reads nothing would loop for ever
            }
        }
        if (m_bReplayFailed) {
            AbandonHistory();
            UpdateToolInputs();
            UpdateAllViews();
            return false;
        }
        j.EndRedoRecord();
        // Set after the replay, so that identifiers taken during it do not count. StepBack comes
        // last because the handlers find the record's places and pictures through m_nUndoIndex.
        j.RestoreCounterBefore(index);
        j.StepBack();
    }
    DisarmTool();
    UpdateToolInputs();
    m_nState = InteractionState::Selected;
    UpdateAllViews();
    ClearDirtyRect();
    return true;
}

bool CSlateDoc::Redo(int n)
{
    CUndoJournal& j = m_journal;
    m_bReplayFailed = false;
    CActiveDocScope active(this);
    for (int k = 0; k < n; ++k) {
        if (!j.CanRedo())
            return false;
        SetModifiedFlag();
        const int index = j.RedoIndex();
        const std::size_t end = j.RedoRecordEnd(index);
        // The step undone last is the last redo record, so redo takes the records from the end
        // backwards.
        j.RedoStream().Seek(j.RedoRecordStart(index));
        {
            CRecordingOff off(j);
            while (j.RedoStream().GetPosition() < end) {
                const std::size_t before = j.RedoStream().GetPosition();
                // Unlike in Undo, the op is read inside the loop, so the position test counts that
                // word as progress too.
                ReplayRedo(ToJournalOp(j.ReadRedoInt()));
                if (m_bReplayFailed || j.RedoStream().GetPosition() <= before)
                    break;
            }
        }
        if (m_bReplayFailed) {
            AbandonHistory();
            UpdateToolInputs();
            UpdateAllViews();
            return false;
        }
        // No undo record is written during a redo: the step's earlier record, further on in the
        // undo stream, becomes current again. StepForward comes first so that UndoIndex() names
        // the redone step when its counter is restored.
        j.StepForward();
        j.RestoreCounterAfter(j.UndoIndex());
    }
    m_nState = InteractionState::Selected;
    UpdateAllViews();
    ClearDirtyRect();
    return true;
}
