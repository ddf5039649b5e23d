// CPgFigure's steps in the journal: opening them during a drag, and what it writes
// and reads back for undo and redo.
#include "plane/base/PgFigure.h"

#include "core/UndoJournal.h"
#include "plane/figure/FigureInternal.h"

#include <algorithm>
#include <unordered_map>

using figure_detail::Doc;

// ---- Journal --------------------------------------------------------------------

bool CPgFigure::JournalRecording() const
{
    CDocServices* doc = Doc();
    return doc && doc->Journal().IsEnabled();
}

// Reshaping works on the first selected child, and only on free or adjustable ones.
CPgObject* CPgFigure::ReshapableChild() const
{
    if (m_selected.empty())
        return nullptr;
    auto* child = static_cast<CPgObject*>(m_selected.front());
    return child->GetLevel() == 0 || child->GetLevel() == 1 ? child : nullptr;
}

// A child drag records its step at its first real move in a part drag.
bool CPgFigure::DragRecordDue() const
{
    const CDocServices* doc = Doc();
    // JournalRecording has to stand before the calls through doc, because it is what rules out a
    // null document. The drag count limits the opening to the first move, and m_bDragRecordOpen
    // keeps a second record from starting in the same drag.
    return !m_bDragRecordOpen && JournalRecording() && doc->GetState() == InteractionState::ChildDrag
        && doc->GetDragCount() == 1;
}

// The selection goes first, then the sub-operation by which ReadUndo tells a move from a reshape
// or rotation, then what the caller appends: the press point for a move, the child's own state for
// the others. Call it only when DragRecordDue is true, since the document is not tested here. The
// matching End method closes the record while m_bDragRecordOpen is set.
void CPgFigure::OpenDragRecord(ChildDragOp subOp)
{
    CDocServices* doc = Doc();
    doc->Journal().BeginUndoRecord(JournalOp::ChildDrag);
    doc->RecordSelectionUndo(JournalOp::Selection, 1);
    doc->Journal().WriteUndoInt(ToCode(subOp));
    m_bDragRecordOpen = true;
}

// ---- Journal payloads ---------------------------------------------------------------------

namespace {

CUndoJournal* Journal()
{
    CDocServices* doc = Doc();
    return doc ? &doc->Journal() : nullptr;
}

std::int32_t ReadWord(bool bRedo)
{
    CUndoJournal* j = Journal();
    // Without a journal this gives 0, so counts read through it make the loops below run zero
    // times.
    return j ? (bRedo ? j->ReadRedoInt() : j->ReadUndoInt()) : 0;
}

void WriteWord(bool bRedo, std::int32_t v)
{
    if (CUndoJournal* j = Journal())
        bRedo ? j->WriteRedoInt(v) : j->WriteUndoInt(v);
}

// The drawn classes whose right-angle mark rides in the figure's creation record.
bool HasDrawnMark(const CPgObject* child)
{
    return child->GetTypeCode() == TC_ISOSCELES_RIGHT_TRIANGLE || child->GetTypeCode() == TC_RIGHT_TRIANGLE;
}

} // namespace

void CPgFigure::AppendChild(CPgObject* child)
{
    child->SetOwner(this);
    m_children.push_back(child);
    IndexChild(child);
}

// The journal keeps beside the record where the children it names stand, in the
// record's order: the figure's list is its drawing order, which identifiers alone
// do not give (a drawing read from a file may hold its children in any order).
void CPgFigure::NotePlaces(const std::vector<CPgObject*>& written) const
{
    CUndoJournal* j = Journal();
    if (!j || !j->IsOpen())
        return;
    // Maps each written child to its slot in the record, so one walk of m_children finds all the
    // places. With the list C, A, B and the record A, C, the places come out as 1, 0; a written
    // child that is not in the list keeps -1.
    std::unordered_map<const CPgObject*, std::size_t> slot;
    slot.reserve(written.size());
    for (std::size_t i = 0; i < written.size(); ++i)
        slot.emplace(written[i], i);
    std::vector<std::int32_t> places(written.size(), -1);
    for (std::size_t i = 0; i < m_children.size(); ++i)
        if (const auto it = slot.find(m_children[i]); it != slot.end())
            places[it->second] = std::int32_t(i);
    for (const std::int32_t place : places)
        j->NotePlace(place);
}

void CPgFigure::WriteSelectedIds(bool bRedo)
{
    WriteWord(bRedo, std::int32_t(m_selected.size()));
    for (CSlateBase* s : m_selected)
        WriteWord(bRedo, s->GetId());
}

void CPgFigure::ReadSelectedIds(bool bRedo)
{
    DeselectAllChildren();
    const int n = ReadWord(bRedo);
    // The identifier is read inside the condition, so a child that is no longer found still uses
    // up its word and the next one lines up. kMaxRecordCount bounds the loop whatever count the
    // record gives. Parts are looked up too, as Ctrl can select them.
    for (int i = 0; i < n && i < kMaxRecordCount; ++i)
        if (CPgObject* child = FindChildOrPart(ReadWord(bRedo)))
            SelectChild(child);
        else if (CDocServices* doc = Doc())
            doc->NoteReplayMiss();
}

int CPgFigure::ReadJournalChildren(bool bRedo, int op)
{
    const int n = ReadWord(bRedo);
    for (int i = 0; i < n && i < kMaxRecordCount; ++i) {
        CPgObject* child = CreateChild(ReadWord(bRedo));
        // The rest of the record cannot be stepped over without a child to read it, so reading
        // stops here.
        if (!child)
            return n;
        // In the list before it reads, so its parents resolve through this figure.
        m_children.push_back(child);
        bRedo ? child->ReadRedo(op) : child->ReadUndo(op);
        IndexChild(child);
    }
    return n;
}

void CPgFigure::WriteUndo(int op)
{
    // The words of each case must come in the order in which ReadUndo takes them back. ChildDrag
    // and Properties are written where their step is opened, by the drag methods and
    // EditProperties, so they have no case here.
    switch (ToJournalOp(op)) {
    case JournalOp::Create:
        WriteWord(false, m_nMode);
        WriteSelectedIds(false);
        break;
    case JournalOp::Delete: {
        CSlateBase::WriteUndo(op);
        // The selected children with what rests on them, or every child.
        std::vector<CPgObject*> roots;
        // A selected part owned by another child is not a root: the owner test leaves it out, and
        // when no root is left every child is written.
        for (CSlateBase* s : m_selected)
            if (IsPlaneObjectCode(s->GetTypeCode()) && s->GetOwner() == this)
                roots.push_back(static_cast<CPgObject*>(s));
        std::vector<CPgObject*> written = roots.empty() ? ChildrenInIdOrder() : DependentsOf(roots);
        if (!roots.empty()) {
            // DependentsOf gives what rests on the roots; the roots join it here, and sorting
            // restores the identifier order that ChildrenInIdOrder gives in the other case. Order
            // counts, because a child being read can find its parents only among the children that
            // stayed or came earlier in the record.
            written.insert(written.end(), roots.begin(), roots.end());
            std::sort(written.begin(), written.end(),
                      [](const CPgObject* a, const CPgObject* b) { return a->GetId() < b->GetId(); });
        }
        WriteWord(false, std::int32_t(written.size()));
        for (CPgObject* child : written) {
            WriteWord(false, child->GetTypeCode());
            child->WriteUndo(ToCode(JournalOp::Delete));
        }
        WriteSelectedIds(false);
        WriteWord(false, m_nMode);
        NotePlaces(written);
        break;
    }
    case JournalOp::Selection:
        WriteSelectedIds(false);
        break;
    case JournalOp::Merge:
        WriteWord(false, m_nMode);
        WriteWord(false, std::int32_t(m_children.size()));
        for (CPgObject* child : m_children)
            WriteWord(false, child->GetId());
        WriteSelectedIds(false);
        break;
    default:
        break;
    }
}

void CPgFigure::ReadUndo(int op)
{
    CDocServices* doc = Doc();
    switch (ToJournalOp(op)) {
    case JournalOp::Create: {
        DeselectAllChildren();
        m_nMode = ReadWord(false);
        ReadSelectedIds(false);
        break;
    }
    case JournalOp::Delete: {
        DeselectAllChildren();
        CSlateBase::ReadUndo(op);
        // Back where they stood, between the children that stayed.
        const std::size_t kept = m_children.size();
        const int n = ReadJournalChildren(false, ToCode(JournalOp::Delete));
        std::vector<std::int32_t> places;
        if (CUndoJournal* j = Journal())
            for (int i = 0; i < n && i < kMaxRecordCount; ++i)
                places.push_back(j->NextPlace());
        // Example: A, B, C, D lost A and C, whose noted places are 0 and 2. B and D stayed, so
        // kept is 2, A and C were appended behind them, and the places bring back A, B, C, D.
        ReturnToPlaces(m_children, kept, places);
        ReadSelectedIds(false);
        m_nMode = ReadWord(false);
        RecomputeBounds();
        break;
    }
    case JournalOp::Selection:
        ReadSelectedIds(false);
        break;
    case JournalOp::ChildDrag: {
        CUndoJournal* j = Journal();
        const std::int32_t sub = ReadWord(false);
        // Undoing writes the redo record as it goes: each word read here is passed on in the order
        // in which ReadRedo will take it.
        WriteWord(true, sub);
        if (ToChildDragOp(sub) == ChildDragOp::Move) {
            const CPoint press{ReadWord(false), ReadWord(false)}; // braces: read x before y
            const CPoint release{ReadWord(false), ReadWord(false)}; // braces: read x before y
            for (int v : {press.x, press.y, release.x, release.y})
                WriteWord(true, v);
            // The move is undone by dragging back with the same methods, from the release to the
            // press, so dependents and bounds follow as in the first drag. For a press at (10, 20)
            // and a release at (40, 25) the shift is (-30, -5). The children moved are those
            // selected now, so the drag's selection has to be in place.
            BeginChildMove(0, release.x, release.y);
            ChildMove(0, press.x, press.y);
            EndChildMove(0, press.x, press.y);
        } else if (!m_selected.empty() && j) {
            auto* child = static_cast<CPgObject*>(m_selected.front());
            const int childOp = ToCode(ChildHookOp(ToChildDragOp(sub)));
            // The child's present state goes to the redo record before the undo data overwrites
            // it.
            child->WriteRedo(childOp);
            ReadStepWithDependents(child, true, childOp);
            RecomputeBounds();
        }
        break;
    }
    case JournalOp::Properties: {
        const int n = ReadWord(false);
        WriteWord(true, n);
        for (int i = 0; i < n && i < kMaxRecordCount; ++i) {
            const int id = ReadWord(false);
            WriteWord(true, id);
            if (CPgObject* obj = FindChildOrPart(id)) {
                obj->WriteRedo(ToCode(JournalOp::Properties));
                // What is built on it follows it back, as it followed the sheet.
                ReadStepWithDependents(obj, true, ToCode(JournalOp::Properties));
            } else if (doc) {
                doc->NoteReplayMiss();
            }
        }
        RecomputeBounds();
        break;
    }
    case JournalOp::Merge: {
        const int ownerId = ReadWord(false);
        m_nMode = ReadWord(false);
        const int n = ReadWord(false);
        std::vector<int> ids;
        for (int i = 0; i < n && i < kMaxRecordCount; ++i)
            ids.push_back(ReadWord(false));
        // The same operation serves both sides of a merge. The figure whose identifier was
        // recorded cuts its list to the children it had; any other one fetches its former children
        // from that figure.
        if (ownerId == m_nId) {
            // Back to exactly the children listed, in their old order.
            std::vector<CPgObject*> kept;
            for (int id : ids)
                if (CPgObject* c = FindChildOrPart(id); c && c->GetOwner() == this)
                    kept.push_back(c);
            m_children = kept;
        } else if (doc) {
            // An absorbed figure takes its former children back from the merged one.
            CSlateBase* merged = doc->FindById(ownerId);
            auto* from = merged && merged->GetTypeCode() == TC_FIGURE ? static_cast<CPgFigure*>(merged) : nullptr;
            for (int id : ids) {
                CPgObject* c = from ? from->FindChildOrPart(id) : nullptr;
                if (!c || c->GetOwner() != from)
                    continue;
                // The child leaves the selection, list and index of the merged figure before
                // AppendChild makes this one its owner, so it is not listed in two figures at
                // once.
                from->DeselectChild(c);
                std::erase(from->m_children, c);
                from->UnindexChild(c);
                AppendChild(c);
            }
        }
        ReadSelectedIds(false);
        RecomputeBounds();
        break;
    }
    default:
        break;
    }
}

void CPgFigure::WriteRedo(int op)
{
    // ChildDrag and Properties have no case here: ReadUndo writes their redo words while it undoes
    // the step.
    switch (ToJournalOp(op)) {
    case JournalOp::Create:
        WriteWord(true, m_nId);
        WriteWord(true, m_nMode);
        if (!m_children.empty()) {
            CPgObject* first = m_children.front();
            WriteWord(true, first->GetTypeCode());
            first->WriteRedo(ToCode(JournalOp::Create));
            // A right triangle is drawn with its right-angle mark.
            if (HasDrawnMark(first) && m_children.size() > 1 && m_children[1]->GetTypeCode() == TC_RIGHT_ANGLE_MARK)
                m_children[1]->WriteRedo(ToCode(JournalOp::Create));
        } else {
            // A zero type code stands for no child, and ReadRedo then creates none.
            WriteWord(true, 0);
        }
        break;
    case JournalOp::Selection:
        WriteSelectedIds(true);
        break;
    case JournalOp::Paste:
        TransferBaseRecord(ActiveRedoStream(), true);
        WriteWord(true, std::int32_t(m_children.size()));
        for (CPgObject* child : m_children) {
            WriteWord(true, child->GetTypeCode());
            child->WriteRedo(ToCode(JournalOp::Create));
        }
        WriteWord(true, m_nMode);
        break;
    case JournalOp::Merge:
        WriteWord(true, m_nMode);
        WriteSelectedIds(true);
        break;
    default:
        break;
    }
}

void CPgFigure::ReadRedo(int op)
{
    switch (ToJournalOp(op)) {
    case JournalOp::Create: {
        m_nId = ReadWord(true);
        m_nMode = ReadWord(true);
        const int code = ReadWord(true);
        if (CPgObject* child = code != 0 ? CreateChild(code) : nullptr) {
            m_children.push_back(child);
            child->ReadRedo(ToCode(JournalOp::Create));
            IndexChild(child);
            SelectChild(child);
            if (HasDrawnMark(child))
                if (CPgObject* mark = CreateChild(TC_RIGHT_ANGLE_MARK)) {
                    m_children.push_back(mark);
                    mark->ReadRedo(ToCode(JournalOp::Create));
                    IndexChild(mark);
                }
        }
        RecomputeBounds();
        break;
    }
    case JournalOp::Selection:
        ReadSelectedIds(true);
        break;
    case JournalOp::ChildDrag: {
        const std::int32_t sub = ReadWord(true);
        if (ToChildDragOp(sub) == ChildDragOp::Move) {
            const CPoint press{ReadWord(true), ReadWord(true)}; // braces: read x before y
            const CPoint release{ReadWord(true), ReadWord(true)}; // braces: read x before y
            // Replays the drag forwards, from press to release, where ReadUndo runs it the other
            // way.
            BeginChildMove(0, press.x, press.y);
            ChildMove(0, release.x, release.y);
            EndChildMove(0, release.x, release.y);
        } else if (!m_selected.empty()) {
            auto* child = static_cast<CPgObject*>(m_selected.front());
            ReadStepWithDependents(child, false, ToCode(ChildHookOp(ToChildDragOp(sub))));
            RecomputeBounds();
        }
        break;
    }
    case JournalOp::Properties: {
        const int n = ReadWord(true);
        for (int i = 0; i < n && i < kMaxRecordCount; ++i) {
            if (CPgObject* obj = FindChildOrPart(ReadWord(true))) {
                ReadStepWithDependents(obj, false, ToCode(JournalOp::Properties));
            } else if (CDocServices* d = Doc()) {
                d->NoteReplayMiss();
            }
        }
        RecomputeBounds();
        break;
    }
    case JournalOp::Paste:
        TransferBaseRecord(ActiveRedoStream(), false);
        ReadJournalChildren(true, ToCode(JournalOp::Create));
        DeselectAllChildren();
        m_nMode = FM_IDLE;
        m_nMode = ReadWord(true);
        RecomputeBounds();
        break;
    case JournalOp::Merge:
        m_nMode = ReadWord(true);
        ReadSelectedIds(true);
        break;
    default:
        break;
    }
}

// Reads one child's undo or redo data and brings what rests on it along, the way FollowAttributes
// does after the property sheet. The dependents are collected before the read and worked out after
// it, when the child has its new state; the list is cleared at both ends so that nothing from
// another gesture is recomputed with it. On the undo side the caller must have written the redo
// data first.
void CPgFigure::ReadStepWithDependents(CPgObject* obj, bool bUndo, int op)
{
    ClearDependents();
    CollectDependents(obj);
    if (bUndo)
        obj->ReadUndo(op);
    else
        obj->ReadRedo(op);
    RecomputeDependents(true);
    ClearDependents();
}
