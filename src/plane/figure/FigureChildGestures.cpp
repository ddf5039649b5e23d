// Dragging inside CPgFigure: moving, reshaping and rotating its selected children.
#include "plane/base/PgFigure.h"

#include "core/UndoJournal.h"
#include "plane/figure/FigureInternal.h"
#include "platform/ActiveView.h"

using figure_detail::Doc;

// ---- Part drag --------------------------------------------------------------------

int CPgFigure::BeginPartDrag(int flags, int x, int y)
{
    m_ptDragStart = m_ptDragLast = CPoint(x, y);
    ClearDependents();
    m_bDragRecordOpen = false;
    m_bPartDragMoved = false;
    // Shift or Ctrl makes the press a matter of choosing children, not dragging them: idle mode
    // leads past the hit switch straight to ClickChild, which sees the same flags.
    if (flags & (MK_SHIFT | MK_CONTROL))
        m_nMode = FM_IDLE;
    if (m_nMode == FM_SELECTED) {
        switch (HitTestSelectedChildren(flags, x, y)) {
        case HIT_EDGE:
            m_nMode = FM_MOVE;
            BeginChildMove(flags, x, y);
            break;
        case HIT_HANDLE:
            m_nMode = FM_RESHAPE;
            BeginChildHandleDrag(flags, x, y);
            break;
        case HIT_ROTATE:
            m_nMode = FM_ROTATE;
            BeginChildRotate(flags, x, y);
            break;
        default:
            // The press missed the marks that start a drag, so it may pick another child instead.
            // The mode stays FM_SELECTED unless that leaves nothing selected; PartDrag has no case
            // for it, so moving on with the button down drags nothing until the next press.
            ClickChild(flags, x, y);
            if (m_selected.empty())
                m_nMode = FM_IDLE;
            break;
        }
    } else if (m_nMode == FM_IDLE) {
        ClickChild(flags, x, y);
        if (!m_selected.empty())
            m_nMode = FM_SELECTED;
    }
    return 0;
}

int CPgFigure::PartDrag(int flags, int x, int y)
{
    // The press already set m_ptDragLast, so a mouse message that repeats the same point is
    // dropped here before it can set m_bPartDragMoved, and EndPartDrag still sees a plain click.
    if (CPoint(x, y) == m_ptDragLast)
        return 0;
    m_bPartDragMoved = true;
    switch (m_nMode) {
    case FM_MOVE: ChildMove(flags, x, y); break;
    case FM_RESHAPE: ChildHandleDrag(flags, x, y); break;
    case FM_ROTATE: ChildRotate(flags, x, y); break;
    default: break;
    }
    m_ptDragLast = CPoint(x, y);
    return 0;
}

int CPgFigure::EndPartDrag(int flags, int x, int y)
{
    if (!m_bPartDragMoved) {
        // A press and release without a move changes nothing and records nothing, so
        // what rests on the child is not recomputed either: after the figure was moved
        // a recomputation can land a unit away from where the move put it. Only the
        // outlines drawn at the press go.
        DrawDependentsOutline(true);
        AddInvalidToDocument();
    } else {
        switch (m_nMode) {
        case FM_MOVE: EndChildMove(flags, x, y); break;
        case FM_RESHAPE: EndChildHandleDrag(flags, x, y); break;
        case FM_ROTATE: EndChildRotate(flags, x, y); break;
        default: break;
        }
    }
    if (CActiveView* view = GetActiveView())
        view->DropXorBackground();
    // Set even when nothing is selected: the next plain press then finds no selected mark, goes to
    // ClickChild and falls back to idle if that selects nothing.
    m_nMode = FM_SELECTED;
    return 0;
}

// ---- Moving, reshaping and rotating children -----------------------------------------

void CPgFigure::BeginChildMove(int flags, int x, int y)
{
    ClearDependents();
    for (CSlateBase* s : m_selected) {
        auto* child = static_cast<CPgObject*>(s);
        // Only level 0 children are dragged by hand. The others move when they rest on one that
        // is: CollectDependents gathers those here and RecomputeDependents works them out after
        // each step.
        if (child->GetLevel() != 0)
            continue;
        child->BeginMove(flags, x, y);
        CollectDependents(child);
    }
    // Marks are XOR, so their order does not matter: the trackers first, then the
    // buffer is kept, so each step can put it back instead of erasing outline by
    // outline.
    for (CSlateBase* child : m_selected)
        if (child->IsSelected())
            child->DrawTracker();
    // Kept after the trackers and before the outlines, so the picture put back at each step
    // carries no outline that would have to be erased.
    if (CActiveView* view = GetActiveView())
        view->SaveXorBackground();
    for (CSlateBase* s : m_selected)
        if (static_cast<CPgObject*>(s)->GetLevel() == 0)
            static_cast<CPgObject*>(s)->DrawOutline();
    DrawDependentsOutline(true);
    AddInvalidToDocument();
    m_ptDragStart = m_ptDragLast = CPoint(x, y);
    m_bDragRecordOpen = false;
}

void CPgFigure::ChildMove(int flags, int x, int y)
{
    CDocServices* doc = Doc();
    // The record opens before any child moves and starts with the press point; EndChildMove adds
    // the release point and closes it. A drag from (10, 20) to (40, 25) stores 10, 20, 40, 25
    // after the sub-operation, which ReadUndo replays from the last pair to the first.
    if (DragRecordDue()) {
        OpenDragRecord(ChildDragOp::Move);
        doc->Journal().WriteUndoInt(m_ptDragStart.x);
        doc->Journal().WriteUndoInt(m_ptDragStart.y);
    }
    CActiveView* view = GetActiveView();
    const bool restored = view && view->RestoreXorBackground();
    // With the background restored the old outlines are already gone, and drawing them once more
    // would make them appear again. Without it, a second XOR stroke at the old place is what
    // erases them, so it has to come before MoveDrag.
    if (!restored)
        DrawDependentsOutline(true);
    for (CSlateBase* s : m_selected) {
        auto* child = static_cast<CPgObject*>(s);
        if (child->GetLevel() != 0)
            continue;
        if (!restored)
            child->DrawOutline();
        child->MoveDrag(flags, x, y);
        child->DrawOutline();
    }
    RecomputeDependents(true);
    m_ptDragLast = CPoint(x, y);
}

void CPgFigure::EndChildMove(int flags, int x, int y)
{
    CDocServices* doc = Doc();
    if (m_bDragRecordOpen && doc) {
        doc->Journal().WriteUndoInt(x);
        doc->Journal().WriteUndoInt(y);
        doc->Journal().EndUndoRecord();
        m_bDragRecordOpen = false;
    }
    DrawDependentsOutline(true);
    for (CSlateBase* s : m_selected) {
        auto* child = static_cast<CPgObject*>(s);
        if (child->GetLevel() == 0)
            child->EndMove(flags, x, y);
    }
    RecomputeDependents(false);
    RecomputeBounds();
}

// Narrows the selection to the first selected child under the point. When none is hit the result
// is null and the whole selection is gone.
CPgObject* CPgFigure::KeepFirstSelectedHit(int x, int y)
{
    CPgObject* keep = nullptr;
    for (CSlateBase* s : m_selected) {
        if (s->HitTest(x, y) != HIT_NONE) {
            keep = static_cast<CPgObject*>(s);
            break;
        }
    }
    // Walks a copy, because DeselectChild takes entries out of m_selected during the loop.
    for (CSlateBase* s : std::vector<CSlateBase*>(m_selected))
        if (s != keep)
            DeselectChild(s);
    return keep;
}

void CPgFigure::BeginChildHandleDrag(int flags, int x, int y)
{
    ClearDependents();
    m_bDragRecordOpen = false;
    CPgObject* keep = KeepFirstSelectedHit(x, y);
    // The same levels ReshapableChild accepts. The kept child is now the front of the selection,
    // so the later steps find this very child, or none if the drag is refused here.
    if (!keep || (keep->GetLevel() != 0 && keep->GetLevel() != 1))
        return;
    keep->BeginHandleDrag(x, y);
    keep->DrawOutline();
    CollectDependents(keep);
    DrawDependentsAndTrackers(true);
}

void CPgFigure::ChildHandleDrag(int flags, int x, int y)
{
    CPgObject* child = ReshapableChild();
    if (!child)
        return;
    if (DragRecordDue()) {
        OpenDragRecord(ChildDragOp::Reshape);
        // Written before HandleDrag touches the child, so the record holds the shape to go back
        // to.
        child->WriteUndo(ToCode(JournalOp::Reshape));
    }
    DrawDependentsOutline(true);
    child->DrawOutline();
    child->HandleDrag(x, y);
    child->DrawOutline();
    RecomputeDependents(true);
}

void CPgFigure::EndChildHandleDrag(int flags, int x, int y)
{
    CPgObject* child = ReshapableChild();
    if (!child)
        return;
    DrawDependentsOutline(true);
    child->EndHandleDrag(x, y);
    RecomputeDependents(false);
    RecomputeBounds();
    if (m_bDragRecordOpen) {
        if (CDocServices* doc = Doc())
            doc->Journal().EndUndoRecord();
        m_bDragRecordOpen = false;
    }
}

void CPgFigure::BeginChildRotate(int flags, int x, int y)
{
    ClearDependents();
    m_bDragRecordOpen = false;
    CPgObject* keep = KeepFirstSelectedHit(x, y);
    const CDocServices* doc = Doc();
    if (!keep || !doc || !doc->IsRotateMode() || !keep->IsRotatable())
        return;
    keep->BeginRotate(flags, x, y);
    // A pivot drag gets no outlines and collects no dependents. ChildRotate and EndChildRotate ask
    // for the same hit code, so that each XOR stroke keeps its partner.
    if (keep->GetHitCode() == HIT_PIVOT)
        return;
    keep->DrawOutline();
    CollectDependents(keep);
    DrawDependentsAndTrackers(true);
}

void CPgFigure::ChildRotate(int flags, int x, int y)
{
    CDocServices* doc = Doc();
    if (m_selected.empty() || !doc || !doc->IsRotateMode())
        return;
    auto* child = static_cast<CPgObject*>(m_selected.front());
    if (!child->IsRotatable())
        return;
    if (DragRecordDue()) {
        OpenDragRecord(ChildDragOp::Rotate);
        child->WriteUndo(ToCode(JournalOp::Rotate));
    }
    const bool pivot = child->GetHitCode() == HIT_PIVOT;
    if (!pivot) {
        child->DrawOutline();
        DrawDependentsOutline(true);
    }
    child->RotateDrag(x, y);
    if (!pivot) {
        child->DrawOutline();
        RecomputeDependents(true);
    }
}

void CPgFigure::EndChildRotate(int flags, int x, int y)
{
    CDocServices* doc = Doc();
    if (!m_selected.empty() && doc && doc->IsRotateMode()) {
        auto* child = static_cast<CPgObject*>(m_selected.front());
        if (child->IsRotatable()) {
            // Read before EndRotate, so the strokes before and after it follow one answer even if
            // the call changes the hit code.
            const bool pivot = child->GetHitCode() == HIT_PIVOT;
            if (!pivot) {
                child->DrawOutline();
                DrawDependentsOutline(true);
            }
            child->EndRotate();
            if (!pivot) {
                child->DrawOutline();
                RecomputeDependents(false);
            }
            if (m_bDragRecordOpen)
                doc->Journal().EndUndoRecord();
        }
    }
    m_bDragRecordOpen = false;
    RecomputeBounds();
}
