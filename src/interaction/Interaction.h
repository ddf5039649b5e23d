#pragma once
// CInteraction: the mouse and keyboard machine of one window on a drawing. The view
// forwards its events here in document units; the machine turns them into edits
// through the document's operations and records each gesture as one journal step.
//
// The state lives in the document (m_nState, m_nDragCount, m_pCreating, ...), so
// every window on a drawing shares it; what belongs to one window alone is whether
// it holds the mouse capture. The machine never touches a widget: it tells the view
// through a callback when to take and release the capture. The states are listed
// in core/InteractionState.h.

#include "core/InteractionState.h"
#include "core/JournalOps.h"
#include "interaction/SlateCmd.h"

#include <functional>
#include <utility>

class CSlateDoc;

class CInteraction {
public:
    explicit CInteraction(CSlateDoc& doc);
    CInteraction(const CInteraction&) = delete;
    CInteraction& operator=(const CInteraction&) = delete;

    CSlateDoc& GetDocument() const { return m_doc; }

    // Mouse flags are MK_SHIFT (4) and MK_CONTROL (8) as held at the event.
    void OnButtonDown(int flags, int x, int y);
    void OnButtonUp(int flags, int x, int y);
    void OnMouseMove(int flags, int x, int y);
    // The second press of a double click, given instead of OnButtonDown: it only
    // marks the release that follows as one to swallow, so a double click acts as
    // one click and opens nothing.
    void OnDoubleClick(int flags, int x, int y);
    // Cancels an armed tool, a waiting construction or a drawing gesture; with no
    // tool and one selected top-level object, opens its properties.
    void OnRightButtonDown(int flags, int x, int y);
    // Arrow keys and Delete act in the Selected state on a non-empty selection, once
    // per key message whatever its repeat count; Escape acts as a right press at the
    // window's top-left corner. Other keys are ignored.
    void OnKeyDown(int key, int repeat, int flags);
    // The window system took the capture away: the gesture ends where it was.
    void OnCaptureLost();
    // "Serial Operation Mode" (ID_SERIAL_MODE): drawing tools stay armed after each
    // object; the view shows its check mark from the document's m_bSerialMode.
    void ToggleSerialMode();

    // Whether this window holds the mouse capture (between a press and its release).
    bool HasCapture() const { return m_bCapture; }
    // Called with true when the view must capture the mouse, false to release it.
    void SetCaptureHandler(std::function<void(bool)> handler) { m_captureHandler = std::move(handler); }

    // A press-drag-release is in progress: moving, reshaping, dragging a child, or
    // drawing a new object. Commands that change the drawing stay disabled then.
    static bool IsGestureInProgress(const CSlateDoc& doc);
    // What the Delete key deletes, as one step, whatever the state: in a figure with
    // selected children those children and their dependents, in a figure without
    // them the whole figure, in a coordinate system its selected curves or, without
    // any, the whole system. Returns whether anything was deleted. The caller
    // repaints.
    static bool DeleteSelection(CSlateDoc& doc);

private:
    void SetCapture(bool capture);
    bool IsDrawingGesture() const;
    void PressIdle(int flags, int x, int y);
    void PressSelect(int flags, int x, int y);
    void PressWaiting(int flags, int x, int y);
    void PressDraw(int flags, int x, int y);
    void ReleaseDraw(int flags, int x, int y);
    // Throws away the container of a drawing gesture and its creation step.
    void DiscardDrawing();
    // Cancels a waiting construction: the drawing and the journal as before it.
    void CancelWaiting();
    void Disarm(InteractionState state);
    void OpenGestureRecord(JournalOp op);
    void WriteSelectedBounds();
    void CloseGestureRecord();
    void OnArrow(int key, int flags);
    void OpenProperties(int flags, int x, int y);

    CSlateDoc& m_doc;
    CSlateCmd m_cmd; // runs the armed tool at a press
    std::function<void(bool)> m_captureHandler;
    bool m_bCapture = false;
    // A move or reshape step this machine opened and has to close at the release.
    bool m_bRecordOpen = false;
    // The modified flag at the press: a gesture that never moved changes nothing.
    bool m_bModifiedAtPress = false;
    // The journal before a drawing press, so its creation step can be told apart.
    int m_nUndoIndexAtPress = -1;
    bool m_bRecordOpenAtPress = false;
    int m_nNextIdAtPress = 0;
};
