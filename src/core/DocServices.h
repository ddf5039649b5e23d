#pragma once
// CDocServices: what drawing objects ask of the drawing they belong to while they
// are made, edited, read and replayed. The document implements it and is made the
// active one around every edit; objects reach it through GetActiveServices(), so
// object code never depends on the document class or on the mouse machine.

#include "core/InteractionState.h"
#include "core/JournalOps.h"
#include "core/MarkSettings.h"
#include "platform/Types.h"

#include <vector>

class CSlateBase;
class CUndoJournal;

class CDocServices {
public:
    virtual ~CDocServices() = default;

    // Identifiers of new objects.
    virtual int TakeNextId() = 0;
    // An identifier a record names outside an object's own base record (a
    // perpendicular's foot); while a file loads it is only borrowed and gives way
    // to an object whose own record holds it. See the document for the rules.
    virtual int BorrowId(CSlateBase* obj, int wanted) = 0;
    virtual bool ReleaseBorrowedId(CSlateBase* obj) = 0;

    // The undo journal; recording is off while a record replays.
    virtual CUndoJournal& Journal() = 0;
    // Writes the selection of top-level objects into the open record.
    virtual void RecordSelectionUndo(JournalOp op, int withSelection) = 0;
    // A record named an identifier that is not in the drawing: the replay stops.
    virtual void NoteReplayMiss() = 0;

    // Top-level objects and the repaint area.
    virtual CSlateBase* FindById(int id) const = 0;
    virtual void AddToSelection(CSlateBase* obj) = 0;
    virtual bool DeleteObject(CSlateBase* obj) = 0;
    // The selected children a construction works on.
    virtual const std::vector<CSlateBase*>& GetToolInputs() const = 0;
    virtual void AddDirtyRect(const CRect& rc) = 0;
    // Repaints what is dirty in every window now (a preview while a sheet is open).
    virtual void UpdateViews() {}
    virtual void SetModifiedFlag(bool bModified = true) = 0;

    // The gesture under way, as the mouse machine keeps it.
    virtual InteractionState GetState() const = 0;
    virtual void SetState(InteractionState state) = 0;
    // Captured moves that moved since the press; -1 with no button down.
    virtual int GetDragCount() const = 0;
    // Shift and Ctrl as held at the mouse event being handled.
    virtual int GetEventFlags() const = 0;
    // Rotation handles are shown and can be dragged.
    virtual bool IsRotateMode() const = 0;
    // The armed tool command, -1 when none.
    virtual int GetArmedTool() const = 0;
    virtual void DisarmTool() = 0;
    // Side count and turn (1/100 degree) chosen for the next regular polygon.
    virtual int GetPolygonSides() const = 0;
    virtual int GetPolygonAngle() const = 0;
    // The settings the next text mark is made with.
    virtual MarkSettings& MarkDefaults() = 0;
};

// The drawing being edited; null when there is none.
CDocServices* GetActiveServices();
void SetActiveServices(CDocServices* services);
