/*
 * Keeps a drawing's top-level objects, its selection and the tools' inputs in step while the user
 * clicks, drags, deletes and merges. The object list owns what it holds; the figure list only
 * refers to objects, including one still being created. The selection lives twice, as an ordered
 * list and as a set for quick membership tests, and both must change together. Drags run as start,
 * continue, finish: the start clears the dirty area, and start and finish add each object's
 * rectangle before and after the change. Edits then refresh the tool inputs and set the modified
 * flag.
 */
#include "document/SlateDoc.h"

#include "core/ChildContainer.h"
#include "core/SlateBase.h"
#include "plane/base/PgFigure.h"

#include <algorithm>
#include <unordered_map>

// The journal gets the address of the identifier counter, not its value, so a counter changed
// here, as PasteData does around opening its record, is what the journal sees.
CSlateDoc::CSlateDoc() { m_journal.AttachCounter(&m_nNextId); }

CSlateDoc::~CSlateDoc()
{
    // Cleared before any object is deleted, and only if this document is the active one, so that
    // the global pointer does not outlive it and another active document stays in place.
    if (GetActiveServices() == this)
        SetActiveServices(nullptr);
    // A container still being created is not in the list yet but is ours too.
    if (m_pCreating && std::find(m_objects.begin(), m_objects.end(), m_pCreating) == m_objects.end()
        && (std::find(m_figures.begin(), m_figures.end(), m_pCreating) != m_figures.end()
            || m_pCreating->GetTypeCode() == TC_COORD_SYSTEM))
        delete m_pCreating;
    for (CSlateBase* obj : m_objects)
        delete obj;
}

// Null when no services are active or when the active ones are not a CSlateDoc.
CSlateDoc* CSlateDoc::GetActive() { return dynamic_cast<CSlateDoc*>(GetActiveServices()); }
void CSlateDoc::SetActive(CSlateDoc* doc) { SetActiveServices(doc); }

int CSlateDoc::AddUpdateListener(std::function<void()> listener)
{
    // Handles only count upwards, so removing a listener never frees its number for a later one.
    m_listeners.emplace_back(++m_nNextListener, std::move(listener));
    return m_nNextListener;
}

void CSlateDoc::RemoveUpdateListener(int handle)
{
    std::erase_if(m_listeners, [handle](const auto& l) { return l.first == handle; });
}

void CSlateDoc::UpdateAllViews()
{
    const auto listeners = m_listeners; // a view may close while being told
    for (const auto& l : listeners)
        l.second();
}

void CSlateDoc::AddDirtyRect(const CRect& rc)
{
    // An empty rectangle is replaced rather than united, so that its coordinates cannot stretch
    // the dirty area.
    m_rcDirty = m_rcDirty.IsEmpty() ? rc : m_rcDirty.United(rc);
}

CChildContainer* CSlateDoc::AsContainer(CSlateBase* obj)
{
    return obj && obj->IsContainer() ? dynamic_cast<CChildContainer*>(obj) : nullptr;
}

CChildContainer* CSlateDoc::AsFigure(CSlateBase* obj)
{
    return obj && obj->GetTypeCode() == TC_FIGURE ? AsContainer(obj) : nullptr;
}

// Takes ownership, because the destructor deletes what m_objects holds. Null and objects already
// listed are ignored. The figure list is searched separately, since AddCreatingFigure may have
// entered the figure there earlier.
void CSlateDoc::AddObject(CSlateBase* obj)
{
    if (!obj || std::find(m_objects.begin(), m_objects.end(), obj) != m_objects.end())
        return;
    m_objects.push_back(obj);
    if (obj->GetTypeCode() == TC_FIGURE && std::find(m_figures.begin(), m_figures.end(), obj) == m_figures.end())
        m_figures.push_back(obj);
}

// Skips the searches of AddObject, so the caller must pass a non-null object that is in neither
// list. An object entered twice in m_objects would be deleted twice by the destructor.
void CSlateDoc::AddNewObject(CSlateBase* obj)
{
    m_objects.push_back(obj);
    if (obj->GetTypeCode() == TC_FIGURE)
        m_figures.push_back(obj);
}

// Enters the figure in m_figures only. It joins m_objects later through CommitNewObject; until
// then the destructor finds it through m_pCreating.
void CSlateDoc::AddCreatingFigure(CSlateBase* figure)
{
    if (figure && std::find(m_figures.begin(), m_figures.end(), figure) == m_figures.end())
        m_figures.push_back(figure);
}

void CSlateDoc::DeselectAll()
{
    // The loop runs over a copy, so it stays valid even if Deselect changes m_selection.
    const auto selection = m_selection;
    for (CSlateBase* obj : selection)
        obj->Deselect();
    m_selection.clear();
    m_selected.clear();
}

void CSlateDoc::RemoveFromSelection(CSlateBase* obj)
{
    // The set decides whether there is anything to do; an object that is not selected costs no
    // search of the ordered list.
    if (m_selected.erase(obj))
        RemoveSelected(m_selection, obj);
}

void CSlateDoc::AddToSelection(CSlateBase* obj)
{
    if (!obj)
        return;
    // Select is called even for an object already selected; only the entry in the set and the list
    // is guarded against duplicates. The list keeps the order of selection, which merging and part
    // drags rely on.
    obj->Select();
    if (m_selected.insert(obj).second)
        m_selection.push_back(obj);
}

// A plain click replaces the selection, and on empty ground clears it. With shift, empty ground
// changes nothing, and a hit object is toggled. A shift-click on a part of a figure or coordinate
// system toggles the child instead: the container is added and stays selected even when its child
// is deselected.
void CSlateDoc::ClickSelect(int flags, int x, int y)
{
    int code = HIT_NONE;
    CSlateBase* hit = FirstHit(m_objects, x, y, code);
    const bool shift = (flags & MK_SHIFT) != 0;
    if (!hit) {
        if (!shift)
            DeselectAll();
        return;
    }
    const bool partHit = code == HIT_PART;
    CChildContainer* container = partHit ? AsContainer(hit) : nullptr;
    const bool childContainer =
        container && (hit->GetTypeCode() == TC_FIGURE || hit->GetTypeCode() == TC_COORD_SYSTEM);
    if (shift) {
        if (childContainer) {
            AddToSelection(hit);
            if (CSlateBase* child = container->GetHitChild()) {
                if (container->IsChildSelected(child))
                    container->DeselectChild(child);
                else
                    container->SelectChild(child);
            }
        } else if (hit->IsSelected()) {
            RemoveFromSelection(hit);
        } else {
            AddToSelection(hit);
        }
        return;
    }
    DeselectAll();
    AddToSelection(hit);
    if (childContainer)
        if (CSlateBase* child = container->GetHitChild(); child && !container->IsChildSelected(child))
            container->SelectChild(child);
}

int CSlateDoc::HitTestSelection(int x, int y)
{
    for (CSlateBase* obj : m_selection) {
        // Selected objects are asked in selection order, and any other code passes the question on
        // to the next one. The first edge, handle or part wins.
        const int code = obj->HitTest(x, y);
        if (code == HIT_EDGE || code == HIT_HANDLE || code == HIT_PART)
            return code;
    }
    return HIT_NONE;
}

// Offers the selected children as inputs only if one to three objects are selected, all are
// figures, and their selected children number at most three together. Two figures with 2 and 1
// selected children give three inputs; with 2 and 2 the total is 4 and the list ends empty, never
// partly filled.
void CSlateDoc::UpdateToolInputs()
{
    m_toolInputs.clear();
    if (m_selection.empty() || m_selection.size() > 3)
        return;
    std::size_t total = 0;
    for (CSlateBase* obj : m_selection) {
        CChildContainer* figure = AsFigure(obj);
        if (!figure) {
            m_toolInputs.clear();
            return;
        }
        const auto& children = figure->GetSelectedChildren();
        total += children.size();
        if (total > 3) {
            m_toolInputs.clear();
            return;
        }
        m_toolInputs.insert(m_toolInputs.end(), children.begin(), children.end());
    }
}

// Ends the creation of m_pCreating: the object enters the owned list and becomes the whole
// selection. In serial mode the tool stays armed and the state is left alone, so the next object
// can follow at once.
void CSlateDoc::CommitNewObject()
{
    CSlateBase* obj = m_pCreating;
    if (!obj)
        return;
    AddObject(obj);
    DeselectAll();
    AddToSelection(obj);
    if (!m_bSerialMode) {
        m_nState = InteractionState::Selected;
        DisarmTool();
    }
    AddDirtyRect(obj->GetInvalidRect());
    m_pCreating = nullptr;
    SetModifiedFlag();
}

void CSlateDoc::SelectOnly(CSlateBase* keep)
{
    // A copy is walked because RemoveFromSelection takes entries out of m_selection.
    const auto selection = m_selection;
    for (CSlateBase* obj : selection)
        if (obj != keep)
            RemoveFromSelection(obj);
}

CSlateBase* CSlateDoc::FirstSelectedHit(int x, int y, int code)
{
    for (CSlateBase* obj : m_selection)
        if (obj->HitTest(x, y) == code)
            return obj;
    return nullptr;
}

void CSlateDoc::StartHandleDrag(int x, int y)
{
    ClearDirtyRect();
    CSlateBase* target = FirstSelectedHit(x, y, HIT_HANDLE);
    if (!target)
        return;
    // A handle drag concerns one object, so the others leave the selection here;
    // ContinueHandleDrag and FinishHandleDrag can then simply run over the whole selection.
    SelectOnly(target);
    AddDirtyRect(target->GetInvalidRect());
    target->BeginHandleDrag(x, y);
    AddDirtyRect(target->GetInvalidRect());
}

void CSlateDoc::ContinueHandleDrag(int x, int y)
{
    for (CSlateBase* obj : m_selection)
        obj->HandleDrag(x, y);
}

void CSlateDoc::FinishHandleDrag(int x, int y)
{
    for (CSlateBase* obj : m_selection) {
        AddDirtyRect(obj->GetInvalidRect());
        obj->EndHandleDrag(x, y);
        AddDirtyRect(obj->GetInvalidRect());
    }
    SetModifiedFlag();
    UpdateToolInputs();
}

void CSlateDoc::StartMove(int flags, int x, int y)
{
    ClearDirtyRect();
    for (CSlateBase* obj : m_selection) {
        // The rectangle is taken on both sides of the call because BeginMove may change it, and
        // the old area needs repainting as well as the new one.
        AddDirtyRect(obj->GetInvalidRect());
        obj->BeginMove(flags, x, y);
        AddDirtyRect(obj->GetInvalidRect());
    }
}

void CSlateDoc::ContinueMove(int flags, int x, int y)
{
    for (CSlateBase* obj : m_selection)
        obj->MoveDrag(flags, x, y);
}

void CSlateDoc::FinishMove(int flags, int x, int y)
{
    for (CSlateBase* obj : m_selection) {
        AddDirtyRect(obj->GetInvalidRect());
        obj->EndMove(flags, x, y);
        AddDirtyRect(obj->GetInvalidRect());
    }
    SetModifiedFlag();
    UpdateToolInputs();
}

void CSlateDoc::StartPartDrag(int flags, int x, int y)
{
    ClearDirtyRect();
    CSlateBase* target = FirstSelectedHit(x, y, HIT_PART);
    if (!target)
        return;
    SelectOnly(target);
    if (CChildContainer* figure = AsFigure(target))
        figure->SetMode(1);
    AddDirtyRect(target->GetInvalidRect());
    target->BeginPartDrag(flags, x, y);
    AddDirtyRect(target->GetInvalidRect());
}

int CSlateDoc::ContinuePartDrag(int flags, int x, int y)
{
    // The front object is the dragged one, because StartPartDrag reduced the selection to it. An
    // empty selection yields 0.
    return m_selection.empty() ? 0 : m_selection.front()->PartDrag(flags, x, y);
}

void CSlateDoc::FinishPartDrag(int flags, int x, int y)
{
    if (m_selection.empty())
        return;
    CSlateBase* obj = m_selection.front();
    AddDirtyRect(obj->GetInvalidRect());
    obj->EndPartDrag(flags, x, y);
    AddDirtyRect(obj->GetInvalidRect());
    SetModifiedFlag();
    UpdateToolInputs();
}

// Searches depth first: each top-level object is compared before its own children are asked, and
// null means no match. An object still being created is not found until it is in m_objects.
CSlateBase* CSlateDoc::FindById(int id) const
{
    for (CSlateBase* obj : m_objects) {
        if (obj->GetId() == id)
            return obj;
        if (CChildContainer* c = AsContainer(obj))
            if (CSlateBase* found = c->FindById(id))
                return found;
    }
    return nullptr;
}

// The type code picks the route: a curve is removed through its owning container, which must be in
// this drawing, a plane object through the figure that holds it, and anything else as a top-level
// object. False means nothing was removed.
bool CSlateDoc::DeleteObject(CSlateBase* obj)
{
    if (!obj)
        return false;
    const int code = obj->GetTypeCode();
    if (IsCurveCode(code)) {
        CChildContainer* system = AsContainer(obj->GetOwner());
        if (!system || std::find(m_objects.begin(), m_objects.end(), system) == m_objects.end())
            return false;
        // Taken before the removal, since the area the curve covered may no longer be part of the
        // system's rectangle afterwards.
        const CRect before = system->GetInvalidRect();
        if (!system->RemoveWithDependents(obj))
            return false;
        AddDirtyRect(before);
        UpdateToolInputs();
        SetModifiedFlag();
        return true;
    }
    if (IsPlaneObjectCode(code))
        return DeletePlaneObject(obj);
    return DeleteTopLevel({obj}).front() != 0;
}

bool CSlateDoc::DeleteFigure(CSlateBase* figure)
{
    if (!figure || figure->GetTypeCode() != TC_FIGURE)
        return false;
    return DeleteTopLevel({figure}).front() != 0;
}

// Deletes many objects with one pass over each list instead of one per object. The result has a
// flag for each entry of objs; null, foreign and repeated entries stay 0. For {A, B, A} the map
// holds A at 0 and B at 1, the flags become 1, 1, 0, and A is deleted once.
std::vector<char> CSlateDoc::DeleteTopLevel(const std::vector<CSlateBase*>& objs)
{
    // Each object's first place in objs; a repeated one is gone by its second turn.
    std::unordered_map<const CSlateBase*, std::size_t> at;
    at.reserve(objs.size());
    for (std::size_t i = 0; i < objs.size(); ++i)
        if (objs[i])
            at.emplace(objs[i], i);
    std::vector<char> removed(objs.size(), 0);
    const auto mark = [&](const std::vector<CSlateBase*>& list, bool figuresOnly) {
        for (CSlateBase* obj : list)
            if (const auto it = at.find(obj); it != at.end() && (!figuresOnly || obj->GetTypeCode() == TC_FIGURE))
                removed[it->second] = 1;
    };
    mark(m_objects, false);
    mark(m_figures, true); // a figure being created is ours too
    bool any = false;
    for (std::size_t i = 0; i < objs.size(); ++i) {
        CSlateBase* obj = objs[i];
        if (!removed[i])
            continue;
        any = true;
        if (m_selected.erase(obj)) // m_selection is thinned below, in one pass
            obj->Deselect();
        if (obj->GetTypeCode() != TC_FIGURE)
            AddDirtyRect(obj->GetInvalidRect());
        else if (m_pCreating == obj)
            m_pCreating = nullptr;
    }
    if (!any)
        return removed;
    const auto gone = [&](const CSlateBase* obj) {
        const auto it = at.find(obj);
        return it != at.end() && removed[it->second];
    };
    // All lists are thinned before the first delete, because the figure test still reads each
    // object's type code and no list may keep a pointer to a freed object.
    std::erase_if(m_selection, gone);
    std::erase_if(m_objects, gone);
    std::erase_if(m_figures, [&gone](const CSlateBase* obj) { return obj->GetTypeCode() == TC_FIGURE && gone(obj); });
    for (std::size_t i = 0; i < objs.size(); ++i)
        if (removed[i])
            delete objs[i];
    UpdateToolInputs();
    SetModifiedFlag();
    return removed;
}

// Does not ask the object for its owner but offers it to each figure until one removes it. The
// figure list is copied because DeleteFigure, called for a figure left without children, shortens
// m_figures.
bool CSlateDoc::DeletePlaneObject(CSlateBase* obj)
{
    const auto figures = m_figures;
    for (CSlateBase* f : figures) {
        CChildContainer* figure = AsFigure(f);
        if (!figure)
            continue;
        const CRect before = figure->GetInvalidRect();
        if (!figure->RemoveWithDependents(obj))
            continue;
        AddDirtyRect(before);
        // Must come before DeleteFigure, which frees the figure; DeleteTopLevel marks no area for
        // figures itself.
        AddDirtyRect(figure->GetInvalidRect());
        if (figure->GetChildCount() == 0)
            DeleteFigure(figure);
        UpdateToolInputs();
        SetModifiedFlag();
        return true;
    }
    return false;
}

// Writes the flag, and for Create and Selection with a non-zero flag also the selection: its
// count, then each identifier, followed by the object's state if it is a container. With a
// container 7 and a plain object 9 selected, flag 1 gives 1, 2, 7, state of 7, 9. Other operations
// write the flag alone.
void CSlateDoc::RecordSelectionUndo(JournalOp op, int withSelection)
{
    m_journal.WriteUndoInt(withSelection);
    if (!withSelection || (op != JournalOp::Create && op != JournalOp::Selection))
        return;
    m_journal.WriteUndoInt(std::int32_t(m_selection.size()));
    for (CSlateBase* obj : m_selection) {
        m_journal.WriteUndoInt(obj->GetId());
        if (obj->IsContainer())
            obj->WriteUndo(ToCode(op));
    }
}

// Only the first entry is read. It is replaced by itself followed by its dependents; if it is no
// plane object or has no figure, the list stays as it was.
void CSlateDoc::CollectDependents(std::vector<CSlateBase*>& list)
{
    if (list.empty() || !IsPlaneObjectCode(list.front()->GetTypeCode()))
        return;
    auto* obj = static_cast<CPgObject*>(list.front());
    CPgFigure* figure = obj->GetFigure();
    if (!figure)
        return;
    // The figure gathers dependents in a list of its own, so it is emptied before use, copied out,
    // and emptied again.
    figure->ClearDependents();
    figure->CollectDependents(obj);
    list.assign(1, obj);
    list.insert(list.end(), figure->GetDependents().begin(), figure->GetDependents().end());
    figure->ClearDependents();
}

// Merges the other selected figures into the first one. Every object must be a figure, which is
// also what makes the casts below valid. The journal is written first, while all the figures are
// still whole and in their places; opening and closing the record is not done here.
void CSlateDoc::MergeSelectedFigures()
{
    if (m_selection.size() < 2)
        return;
    for (CSlateBase* obj : m_selection)
        if (obj->GetTypeCode() != TC_FIGURE)
            return;
    if (m_journal.IsEnabled()) {
        // The count, then per absorbed figure its identifier, the first figure's
        // and its state; then the first figure's identifier twice and its state.
        CSlateBase* first = m_selection.front();
        // For selected figures 4, 5 and 6 the identifiers come out as 3, then 5, 4, state of 5,
        // then 6, 4, state of 6, and at the end 4, 4, state of 4.
        m_journal.WriteUndoInt(std::int32_t(m_selection.size()));
        for (std::size_t i = 1; i < m_selection.size(); ++i) {
            // Beside the record: where the absorbed figure stands, for its undo.
            const auto at = std::find(m_objects.begin(), m_objects.end(), m_selection[i]);
            m_journal.NotePlace(at != m_objects.end() ? std::int32_t(at - m_objects.begin()) : -1);
            m_journal.WriteUndoInt(m_selection[i]->GetId());
            m_journal.WriteUndoInt(first->GetId());
            m_selection[i]->WriteUndo(ToCode(JournalOp::Merge));
        }
        m_journal.WriteUndoInt(first->GetId());
        m_journal.WriteUndoInt(first->GetId());
        first->WriteUndo(ToCode(JournalOp::Merge));
    }
    auto* first = static_cast<CPgFigure*>(m_selection.front());
    while (m_selection.size() > 1) {
        const std::size_t before = m_selection.size();
        // Index 1 is used each time because a successful merge takes the absorbed figure out of
        // m_selection and the next one moves up.
        first->MergeFigure(static_cast<CPgFigure*>(m_selection[1]));
        if (m_selection.size() >= before)
            break; // the absorbed figure could not leave the drawing
    }
    AddDirtyRect(first->GetInvalidRect());
    UpdateToolInputs();
    SetModifiedFlag();
}

void CSlateDoc::ReturnAddedToPlaces(std::size_t kept, const std::vector<std::int32_t>& places)
{
    ReturnToPlaces(m_objects, kept, places);
}

void CSlateDoc::MoveLastSelectedToFront()
{
    // Turns {A, B, C} into {C, A, B}: the others keep their order. The front matters because
    // MergeSelectedFigures keeps that figure. The set needs no change, as the members are the
    // same.
    if (m_selection.size() > 1)
        std::rotate(m_selection.begin(), m_selection.end() - 1, m_selection.end());
}
