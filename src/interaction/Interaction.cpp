#include "interaction/Interaction.h"

#include "core/ChildContainer.h"
#include "core/SlateBase.h"
#include "document/SlateDoc.h"
#include "plane/base/PgFigure.h"
#include "platform/ActiveView.h"
#include "resources/CommandIds.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

// A construction merges at most the three figures its inputs lie in.
constexpr int kMaxMerged = 3;

bool Contains(const std::vector<CSlateBase*>& list, const CSlateBase* obj)
{
    return std::find(list.begin(), list.end(), obj) != list.end();
}

CChildContainer* AsContainer(CSlateBase* obj)
{
    return obj && obj->IsContainer() ? dynamic_cast<CChildContainer*>(obj) : nullptr;
}

CPgFigure* AsFigure(CSlateBase* obj)
{
    return obj && obj->GetTypeCode() == TC_FIGURE ? dynamic_cast<CPgFigure*>(obj) : nullptr;
}

// Recording off for a scope: the objects' own drag hooks must not journal what the
// machine already records as one step.
class CRecordingPaused {
public:
    explicit CRecordingPaused(CUndoJournal& j) : m_journal(j), m_bWas(j.IsEnabled()) { j.Enable(false); }
    ~CRecordingPaused() { m_journal.Enable(m_bWas); }
    CRecordingPaused(const CRecordingPaused&) = delete;
    CRecordingPaused& operator=(const CRecordingPaused&) = delete;

private:
    CUndoJournal& m_journal;
    bool m_bWas;
};

// Restores the selection order of top-level objects without losing the children
// each selected figure had selected (deselecting a figure clears them).
void Reselect(CSlateDoc& doc, const std::vector<CSlateBase*>& order)
{
    std::vector<std::vector<CSlateBase*>> children;
    for (CSlateBase* obj : order) {
        CChildContainer* c = AsContainer(obj);
        children.push_back(c ? c->GetSelectedChildren() : std::vector<CSlateBase*>{});
    }
    doc.DeselectAll();
    for (std::size_t i = 0; i < order.size(); ++i) {
        doc.AddToSelection(order[i]);
        if (CChildContainer* c = AsContainer(order[i]))
            for (CSlateBase* child : children[i])
                c->SelectChild(child);
    }
}

// Splits merged figures again from the merge payload of the open creation step, as
// undoing a merge does, but writing no redo step: the step is being abandoned.
void RevertOpenMerge(CSlateDoc& doc)
{
    CUndoJournal& j = doc.m_journal;
    CMemFile& undo = j.UndoStream();
    const std::size_t resume = undo.GetPosition();
    undo.Seek(std::size_t(j.m_nPatchPos) + 4);
    CRecordingPaused paused(j);
    // The figures come back selected in their old order, as the payload lists them.
    doc.DeselectAll();
    const int n = j.ReadUndoInt();
    for (int i = 0; i + 1 < n && i < kMaxMerged; ++i) {
        auto* figure = new CPgFigure();
        figure->SetId(j.ReadUndoInt());
        figure->ReadUndo(ToCode(JournalOp::Merge));
        figure->RecomputeBounds();
        if (figure->GetChildCount() > 0) {
            doc.AddObject(figure);
            doc.AddToSelection(figure);
            doc.AddDirtyRect(figure->GetInvalidRect());
        } else {
            delete figure;
        }
    }
    CSlateBase* first = doc.FindById(j.ReadUndoInt());
    if (CPgFigure* f = AsFigure(first)) {
        f->ReadUndo(ToCode(JournalOp::Merge));
        f->RecomputeBounds();
        doc.AddToSelection(f);
        doc.AddDirtyRect(f->GetInvalidRect());
    }
    // The first figure was selected first before the merge.
    std::vector<CSlateBase*> order = doc.GetSelection();
    if (order.size() > 1) {
        std::rotate(order.begin(), order.end() - 1, order.end());
        Reselect(doc, order);
    }
    undo.Seek(resume);
}

} // namespace

CInteraction::CInteraction(CSlateDoc& doc) : m_doc(doc), m_cmd(&doc) {}

bool CInteraction::IsGestureInProgress(const CSlateDoc& doc)
{
    if (IsDragState(doc.m_nState))
        return true;
    // A drawing gesture: a container is being made and the button is still down.
    return IsToolArmedState(doc.m_nState) && doc.m_pCreating && doc.m_nDragCount >= 0;
}

bool CInteraction::IsDrawingGesture() const
{
    return m_bCapture && IsToolArmedState(m_doc.m_nState) && m_doc.m_pCreating;
}

void CInteraction::SetCapture(bool capture)
{
    if (m_bCapture == capture)
        return;
    m_bCapture = capture;
    if (m_captureHandler)
        m_captureHandler(capture);
}

void CInteraction::Disarm(InteractionState state)
{
    m_doc.DisarmTool();
    m_doc.m_nState = state;
    m_doc.m_pCreating = nullptr;
}

// ---- Button press -----------------------------------------------------------------------

void CInteraction::OnButtonDown(int flags, int x, int y)
{
    m_doc.m_nEventFlags = flags;
    CActiveDocScope active(&m_doc);
    // A release that never came ends the earlier gesture where it was.
    if (m_bCapture)
        OnCaptureLost();
    m_doc.m_nDragCount = 0;
    m_bModifiedAtPress = m_doc.IsModified();
    SetCapture(true);
    if (flags & MK_SHIFT) {
        // A Shift press always selects; an armed tool or a waiting construction is
        // given up first, so no tool stays armed outside the drawing states.
        if (m_doc.m_nState == InteractionState::Waiting)
            CancelWaiting();
        else if (m_cmd.IsArmed() && m_doc.m_nState != InteractionState::Idle
                 && m_doc.m_nState != InteractionState::Selected)
            Disarm(InteractionState::Idle);
        m_doc.m_nState = InteractionState::Idle;
    }
    switch (m_doc.m_nState) {
    case InteractionState::Idle: PressIdle(flags, x, y); break;
    case InteractionState::Selected: PressSelect(flags, x, y); break;
    case InteractionState::DrawTool:
    case InteractionState::CoordSystemTool: PressDraw(flags, x, y); break;
    case InteractionState::Waiting: PressWaiting(flags, x, y); break;
    default: break; // dragging: the button is already down
    }
    m_doc.UpdateToolInputs();
    m_doc.m_ptDragStart = m_doc.m_ptDragLast = CPoint(x, y);
}

void CInteraction::PressIdle(int flags, int x, int y)
{
    m_doc.ClickSelect(flags, x, y);
    if (!m_doc.GetSelection().empty())
        m_doc.m_nState = InteractionState::Selected;
}

void CInteraction::PressSelect(int flags, int x, int y)
{
    switch (m_doc.HitTestSelection(x, y)) {
    case HIT_EDGE:
        m_doc.m_nState = InteractionState::Moving;
        m_doc.StartMove(flags, x, y);
        break;
    case HIT_HANDLE:
        m_doc.m_nState = InteractionState::Reshaping;
        m_doc.StartHandleDrag(x, y); // keeps only the object whose handle was hit
        break;
    case HIT_PART:
        m_doc.m_nState = InteractionState::ChildDrag;
        m_doc.StartPartDrag(flags, x, y); // keeps only the container hit on a child
        break;
    default:
        m_doc.ClickSelect(flags, x, y);
        if (m_doc.GetSelection().empty())
            m_doc.m_nState = InteractionState::Idle;
        break;
    }
}

void CInteraction::PressWaiting(int flags, int x, int y)
{
    CSlateBase* figure = m_doc.m_pCreating;
    if (!figure) {
        CancelWaiting();
        return;
    }
    figure->CreateButtonDown(flags, x, y);
    // Made: the figure closed the step. A miss leaves it open and cancels.
    if (m_doc.m_journal.IsEnabled() && m_doc.m_journal.IsOpen())
        CancelWaiting();
    else
        Disarm(InteractionState::Selected);
}

void CInteraction::PressDraw(int flags, int x, int y)
{
    m_nUndoIndexAtPress = m_doc.m_journal.UndoIndex();
    m_bRecordOpenAtPress = m_doc.m_journal.IsOpen();
    m_nNextIdAtPress = m_doc.m_nNextId;
    CSlateBase* c = m_cmd.RunTool(m_doc.m_nTool, x, y);
    m_doc.m_pCreating = c;
    if (!c) {
        Disarm(InteractionState::Idle); // the tool could make nothing: no tool stays armed for nothing
        return;
    }
    // A click construction now waits in its figure; this same press places it.
    if (m_doc.m_nState == InteractionState::Waiting)
        PressWaiting(flags, x, y);
    else
        c->CreateButtonDown(flags, x, y);
}

// ---- Mouse move ---------------------------------------------------------------------------

void CInteraction::OnMouseMove(int flags, int x, int y)
{
    m_doc.m_nEventFlags = flags;
    // Hovering does nothing, and neither does a move that did not move: the drag
    // counter counts real moves of a held button, so a click records nothing.
    if (!m_bCapture || CPoint(x, y) == m_doc.m_ptDragLast)
        return;
    CActiveDocScope active(&m_doc);
    ++m_doc.m_nDragCount;
    switch (m_doc.m_nState) {
    case InteractionState::DrawTool:
    case InteractionState::CoordSystemTool:
        if (m_doc.m_pCreating)
            m_doc.m_pCreating->CreateMouseMove(flags, x, y);
        break;
    case InteractionState::Moving:
        if (m_doc.m_nDragCount == 1) {
            OpenGestureRecord(JournalOp::Move);
            if (m_bRecordOpen) {
                m_doc.m_journal.WriteUndoInt(m_doc.m_ptDragStart.x);
                m_doc.m_journal.WriteUndoInt(m_doc.m_ptDragStart.y);
            }
        }
        m_doc.ContinueMove(flags, x, y);
        m_doc.SetModifiedFlag();
        break;
    case InteractionState::Reshaping:
        if (m_doc.m_nDragCount == 1) {
            OpenGestureRecord(JournalOp::Reshape);
            WriteSelectedBounds();
        }
        m_doc.ContinueHandleDrag(x, y);
        m_doc.SetModifiedFlag();
        break;
    case InteractionState::ChildDrag:
        m_doc.ContinuePartDrag(flags, x, y); // the container journals its own child drags
        m_doc.SetModifiedFlag();
        break;
    default:
        break;
    }
    m_doc.m_ptDragLast = CPoint(x, y);
}

void CInteraction::OpenGestureRecord(JournalOp op)
{
    m_bRecordOpen = false;
    if (!m_doc.m_journal.IsEnabled())
        return;
    m_doc.m_journal.BeginUndoRecord(op);
    m_doc.RecordSelectionUndo(JournalOp::Selection, 1);
    m_bRecordOpen = true;
}

void CInteraction::WriteSelectedBounds()
{
    if (!m_bRecordOpen)
        return;
    const CRect rc = m_doc.GetSelection().empty() ? CRect() : m_doc.GetSelection().front()->GetBoundRect();
    for (int v : {rc.left, rc.right, rc.top, rc.bottom})
        m_doc.m_journal.WriteUndoInt(v);
}

void CInteraction::CloseGestureRecord()
{
    if (m_bRecordOpen)
        m_doc.m_journal.EndUndoRecord();
    m_bRecordOpen = false;
}

// ---- Button release -----------------------------------------------------------------------

void CInteraction::OnButtonUp(int flags, int x, int y)
{
    m_doc.m_nEventFlags = flags;
    if (m_doc.m_bDoubleClick) {
        // The release after a double click is swallowed.
        m_doc.m_bDoubleClick = false;
        m_doc.m_nDragCount = -1;
        return;
    }
    if (!m_bCapture)
        return; // the press went to another window
    CActiveDocScope active(&m_doc);
    const bool moved = m_doc.m_nDragCount >= 1;
    const InteractionState state = m_doc.m_nState;
    switch (state) {
    case InteractionState::DrawTool:
    case InteractionState::CoordSystemTool:
        ReleaseDraw(flags, x, y);
        break;
    case InteractionState::Moving:
        m_doc.FinishMove(flags, x, y);
        m_doc.m_nState = InteractionState::Selected;
        if (moved && m_bRecordOpen) {
            m_doc.m_journal.WriteUndoInt(x);
            m_doc.m_journal.WriteUndoInt(y);
        }
        CloseGestureRecord();
        break;
    case InteractionState::Reshaping:
        m_doc.FinishHandleDrag(x, y);
        m_doc.m_nState = InteractionState::Selected;
        if (moved)
            WriteSelectedBounds();
        CloseGestureRecord();
        break;
    case InteractionState::ChildDrag:
        m_doc.FinishPartDrag(flags, x, y);
        m_doc.m_nState = InteractionState::Selected;
        break;
    default:
        break;
    }
    // A drag that never moved changed nothing.
    if (!moved && IsDragState(state))
        m_doc.SetModifiedFlag(m_bModifiedAtPress);
    SetCapture(false);
    m_doc.UpdateAllViews();
    m_doc.ClearDirtyRect();
    m_doc.m_nDragCount = -1;
}

void CInteraction::ReleaseDraw(int flags, int x, int y)
{
    CSlateBase* made = m_doc.m_pCreating;
    if (!made)
        return;
    if (m_doc.m_nState == InteractionState::DrawTool && m_doc.m_nTool == ID_CENTRED_CIRCLE) {
        // Drawn inside the figure holding the centre, which is in the drawing
        // already. The figure closes the step when it made the circle.
        made->CreateButtonUp(flags, x, y);
        if (m_doc.m_journal.IsOpen())
            m_doc.m_journal.AbandonUndoRecord();
        m_doc.AddDirtyRect(made->GetInvalidRect());
        Disarm(InteractionState::Selected);
        m_doc.UpdateToolInputs();
        return;
    }
    made->CreateButtonUp(flags, x, y);
    m_doc.CommitNewObject(); // serial mode keeps the tool armed
    m_doc.m_pCreating = nullptr;
    // A creation step still open becomes one step now that the container is in.
    if (m_doc.m_journal.IsOpen())
        m_doc.m_journal.EndUndoRecord();
    m_doc.UpdateToolInputs();
}

void CInteraction::OnCaptureLost()
{
    if (m_bCapture)
        OnButtonUp(0, m_doc.m_ptDragLast.x, m_doc.m_ptDragLast.y);
}

void CInteraction::ToggleSerialMode()
{
    m_doc.m_bSerialMode = !m_doc.m_bSerialMode;
}

void CInteraction::OnDoubleClick(int, int, int)
{
    m_doc.m_bDoubleClick = true;
}

// ---- Cancelling -----------------------------------------------------------------------------

void CInteraction::DiscardDrawing()
{
    CSlateDoc& doc = m_doc;
    CSlateBase* made = doc.m_pCreating;
    CUndoJournal& j = doc.m_journal;
    if (made) {
        CRecordingPaused paused(j);
        if (Contains(doc.GetObjects(), made)) {
            // Drawn inside an existing figure: what the gesture made goes again.
            CPgFigure* figure = AsFigure(made);
            const std::vector<CPgObject*> before = figure ? figure->GetChildren() : std::vector<CPgObject*>{};
            const std::vector<CSlateBase*> selected =
                figure ? figure->GetSelectedChildren() : std::vector<CSlateBase*>{};
            made->CreateButtonUp(0, doc.m_ptDragLast.x, doc.m_ptDragLast.y);
            if (figure) {
                for (CPgObject* child : std::vector<CPgObject*>(figure->GetChildren()))
                    if (std::find(before.begin(), before.end(), child) == before.end())
                        figure->RemoveWithDependents(child);
                figure->DeselectAllChildren();
                for (CSlateBase* child : selected)
                    figure->SelectChild(child);
                figure->SetMode(selected.empty() ? FM_IDLE : FM_SELECTED);
            }
            doc.AddDirtyRect(made->GetInvalidRect());
        } else {
            // A new container: it ends the gesture so that it owns what it made,
            // then leaves with all of it.
            made->CreateButtonUp(0, doc.m_ptDragLast.x, doc.m_ptDragLast.y);
            doc.AddDirtyRect(made->GetInvalidRect());
            // A figure is in the figure list only; anything else is in no list.
            if (made->GetTypeCode() != TC_FIGURE || !doc.DeleteFigure(made))
                delete made;
        }
    }
    doc.m_pCreating = nullptr;
    // Its creation step goes too: abandoned while open, or taken back when the
    // tool closed it at the press (nothing else was recorded since).
    if (j.IsOpen())
        j.AbandonUndoRecord();
    else if (j.UndoIndex() == m_nUndoIndexAtPress + (m_bRecordOpenAtPress ? 0 : 1))
        j.StepBack();
    doc.m_nNextId = m_nNextIdAtPress;
    doc.UpdateToolInputs();
}

void CInteraction::CancelWaiting()
{
    CUndoJournal& j = m_doc.m_journal;
    if (j.IsOpen()) {
        if (!j.m_bSingleFigure)
            RevertOpenMerge(m_doc);
        j.AbandonUndoRecord();
    }
    if (CChildContainer* figure = AsContainer(m_doc.m_pCreating))
        figure->SetMode(figure->GetSelectedChildren().empty() ? FM_IDLE : FM_SELECTED);
    Disarm(InteractionState::Selected);
    m_doc.UpdateToolInputs();
}

// ---- Right button and keys ----------------------------------------------------------------

void CInteraction::OnRightButtonDown(int flags, int x, int y)
{
    m_doc.m_nEventFlags = flags;
    CActiveDocScope active(&m_doc);
    if (IsDrawingGesture()) {
        // The half-made object goes with its step; the button still held then
        // does nothing until its release.
        DiscardDrawing();
        Disarm(InteractionState::Selected);
    } else if (m_bCapture || IsGestureInProgress(m_doc)) {
        return; // no properties and no cancelling in the middle of a drag
    } else if (m_doc.m_nState == InteractionState::Waiting) {
        CancelWaiting();
    } else if (m_cmd.IsArmed()) {
        Disarm(InteractionState::Selected);
    } else if (m_doc.GetSelection().size() == 1) {
        OpenProperties(flags, x, y);
        return;
    } else {
        return;
    }
    m_doc.UpdateAllViews();
    m_doc.ClearDirtyRect();
}

void CInteraction::OpenProperties(int flags, int x, int y)
{
    CUndoJournal& j = m_doc.m_journal;
    const int indexBefore = j.UndoIndex();
    const bool openBefore = j.IsOpen();
    m_doc.GetSelection().front()->EditProperties(flags, x, y);
    // A sheet confirmed is one closed step; one cancelled leaves none behind and
    // does not count as a change.
    if (j.IsOpen() && (!openBefore || j.UndoIndex() != indexBefore))
        j.AbandonUndoRecord();
    const bool stepAdded = !j.IsOpen() && (j.UndoIndex() > indexBefore || (openBefore && j.UndoIndex() == indexBefore));
    if (stepAdded)
        m_doc.SetModifiedFlag();
    m_doc.UpdateToolInputs();
    m_doc.UpdateAllViews();
    m_doc.ClearDirtyRect();
}

void CInteraction::OnKeyDown(int key, int repeat, int flags)
{
    CActiveDocScope active(&m_doc);
    if (key == VK_ESCAPE) {
        // The window's top-left corner in document units.
        const CActiveView* view = GetActiveView();
        const CPoint corner = view ? view->GetScrollPosition() : CPoint();
        OnRightButtonDown(0, corner.x, corner.y);
        return;
    }
    const bool arrow = key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN;
    if ((!arrow && key != VK_DELETE) || m_doc.m_nState != InteractionState::Selected || m_doc.GetSelection().empty())
        return;
    m_doc.ClearDirtyRect();
    if (key == VK_DELETE)
        DeleteSelection(m_doc);
    else
        OnArrow(key, flags);
    m_doc.UpdateToolInputs();
    m_doc.UpdateAllViews();
    m_doc.ClearDirtyRect();
}

bool CInteraction::DeleteSelection(CSlateDoc& doc)
{
    CUndoJournal& j = doc.m_journal;
    const std::vector<CSlateBase*> selection = doc.GetSelection();
    const bool record = j.IsEnabled();
    // Where each selected object stands in the drawing: the undo puts back there
    // what it brings back (the record names objects, not places).
    std::unordered_map<const CSlateBase*, std::int32_t> places;
    if (record) {
        j.BeginUndoRecord(JournalOp::Delete);
        j.WriteUndoInt(std::int32_t(selection.size()));
        for (const CSlateBase* o : selection)
            places.emplace(o, -1);
        const auto& objects = doc.GetObjects();
        for (std::size_t i = 0; i < objects.size(); ++i)
            if (const auto it = places.find(objects[i]); it != places.end())
                it->second = std::int32_t(i);
    }
    for (CSlateBase* o : selection) {
        doc.AddDirtyRect(o->GetInvalidRect());
        if (record) {
            j.WriteUndoInt(o->GetId());
            j.WriteUndoInt(o->GetTypeCode());
            j.NotePlace(places[o]);
            o->WriteUndo(ToCode(JournalOp::Delete));
        }
    }
    bool deleted = false;
    {
        CRecordingPaused paused(j);
        // What goes whole leaves the drawing at the end, all in one pass: the objects
        // are independent of each other, so nothing below sees the difference.
        std::vector<CSlateBase*> whole;
        std::vector<char> counts; // a system's removal counts as a deletion, a figure's not
        for (CSlateBase* o : selection) {
            CChildContainer* c = AsContainer(o);
            if (o->GetTypeCode() == TC_COORD_SYSTEM && c && c->GetSelectedChildren().empty()) {
                whole.push_back(o);
                counts.push_back(1);
                continue;
            }
            deleted = o->OnArrowKey(VK_DELETE, 0, 0) || deleted;
            if (AsFigure(o) && c->GetChildCount() == 0) {
                whole.push_back(o);
                counts.push_back(0);
            } else {
                doc.AddDirtyRect(o->GetInvalidRect());
            }
        }
        const std::vector<char> removed = doc.DeleteTopLevel(whole);
        for (std::size_t i = 0; i < whole.size(); ++i)
            deleted = deleted || (counts[i] && removed[i]);
    }
    doc.UpdateToolInputs();
    if (record) {
        // Whatever was deleted is one step; nothing deleted leaves none.
        if (deleted)
            j.EndUndoRecord();
        else
            j.AbandonUndoRecord();
    }
    if (deleted)
        doc.SetModifiedFlag();
    return deleted;
}

void CInteraction::OnArrow(int key, int flags)
{
    CUndoJournal& j = m_doc.m_journal;
    const int step = (flags & MK_CONTROL) ? 10 : 1;
    const bool record = j.IsEnabled();
    if (record) {
        j.BeginUndoRecord(JournalOp::Nudge);
        m_doc.RecordSelectionUndo(JournalOp::Selection, 1);
        j.WriteUndoInt(key);
        j.WriteUndoInt(step);
    }
    {
        CRecordingPaused paused(j);
        for (CSlateBase* o : std::vector<CSlateBase*>(m_doc.GetSelection())) {
            m_doc.AddDirtyRect(o->GetInvalidRect());
            o->OnArrowKey(key, 0, step);
            m_doc.AddDirtyRect(o->GetInvalidRect());
        }
    }
    if (record)
        j.EndUndoRecord();
    m_doc.SetModifiedFlag();
}
