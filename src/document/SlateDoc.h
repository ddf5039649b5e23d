#pragma once
// CSlateDoc: one open drawing. It owns the top-level containers in drawing order,
// keeps the selection, the identifier counter, the repaint area, the tool inputs
// and the journal, and forwards gestures to the selected objects.

#include "core/DocServices.h"
#include "core/InteractionState.h"
#include "core/JournalOps.h"
#include "core/UndoJournal.h"
#include "platform/Types.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_set>
#include <vector>

class CArchive;
class CProgress;
class CSlateBase;
class CChildContainer;
class CPgObject;

class CSlateDoc : public CDocServices {
public:
    CSlateDoc();
    ~CSlateDoc() override;
    CSlateDoc(const CSlateDoc&) = delete;
    CSlateDoc& operator=(const CSlateDoc&) = delete;

    // The active drawing, which new objects take their identifiers and journal
    // streams from (the active services, when they are a document).
    static CSlateDoc* GetActive();
    static void SetActive(CSlateDoc* doc);

    int TakeNextId() override { return m_nNextId++; }
    // Identifiers in a drawing stay below this: a file or a clipboard block that
    // would need more is refused, so the counter never runs out of integers.
    static constexpr int MAX_ID = 1 << 30;

    // The drawing file. Loading happens into a fresh document: on any failure the
    // document stays empty and false is returned (a wrong header also shows the
    // program's message). Saving writes a complete new file and replaces the old
    // one in one step once all of it is on the disk (SaveWholeFile); on failure the
    // old file stays as it was, the drawing stays modified and `error` is the whole
    // message, naming the file.
    bool Serialize(CArchive& ar);
    // `progress`, when given, hears every so many records how many bytes of the
    // file are read; answering false cancels the load, which then fails with no
    // error text and leaves the document empty. Whatever the progress does meanwhile
    // (a window processing its events), the objects being read find this document.
    bool LoadFile(const QString& path, QString* error = nullptr, CProgress* progress = nullptr);
    bool SaveFile(const QString& path, QString* error = nullptr);
    // What a freshly read drawing cannot show: curves whose stored expression does
    // not compile (they keep their text and draw nothing). Empty when all is well;
    // said once, in the status bar, when the drawing opens.
    QString UnusableExpressionNotice() const;
    // Identifiers a record names outside an object's own base record: a
    // perpendicular from a point keeps its foot's in its reserved word. `wanted`
    // (0 or less for none) is what the caller found free among the objects read
    // with it; returns the identifier obj takes now. While a file loads, such an
    // identifier is only borrowed: it gives way to any object whose own record
    // holds it, and an object without one gets a fresh identifier, past every
    // identifier of the file, once the whole file is read.
    int BorrowId(CSlateBase* obj, int wanted) override;
    // While a file loads: a record read later holds obj's borrowed identifier, so
    // obj gives it up for a provisional one. False when obj's identifier is its
    // own, or when something was built on obj already (it is known by that
    // identifier, and the file is damaged).
    bool ReleaseBorrowedId(CSlateBase* obj) override;
    // The top-level factory: an empty figure (1000) or coordinate system (2001).
    static CSlateBase* CreateTopLevel(int typeCode);
    // Paste of a clipboard block (int32 count, then per container its type code
    // and clipboard record). The block is read whole into detached containers; only
    // when it read cleanly do they join the drawing, with fresh identifiers, 50 units
    // right and down, selected, as one undo step. A damaged or empty block changes
    // nothing and records nothing. Returns whether anything was pasted.
    bool PasteData(const QByteArray& block);
    // What Copy takes: the selected containers, in selection order (every top-level
    // object is one; a figure goes whole whatever children are selected in it).
    std::vector<CSlateBase*> SelectedContainers() const;
    // The clipboard block of those containers; the drawing is not changed. Empty
    // when nothing is selected.
    QByteArray CopyData();

    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool bModified = true) override { m_bModified = bModified; }

    // Views register here to hear of edits; the handle removes the listener.
    int AddUpdateListener(std::function<void()> listener);
    void RemoveUpdateListener(int handle);
    void UpdateAllViews();

    // Repaint area.
    void ClearDirtyRect() { m_rcDirty = CRect(); }
    void AddDirtyRect(const CRect& rc) override;
    void UpdateViews() override { UpdateAllViews(); }
    CRect GetDirtyRect() const { return m_rcDirty; }

    // Top-level objects. The document owns what it holds.
    void AddObject(CSlateBase* obj);
    // The objects added since the drawing held `kept` go back where they stood before
    // a step took them away (`places`: their indices then, -1 for the end).
    void ReturnAddedToPlaces(std::size_t kept, const std::vector<std::int32_t>& places);
    const std::vector<CSlateBase*>& GetObjects() const { return m_objects; }
    const std::vector<CSlateBase*>& GetSelection() const { return m_selection; }
    const std::vector<CSlateBase*>& GetToolInputs() const override { return m_toolInputs; }
    const std::vector<CSlateBase*>& GetFigures() const { return m_figures; }
    // A figure being created is found among the figures before it is committed.
    void AddCreatingFigure(CSlateBase* figure);

    // Selection of top-level objects.
    void DeselectAll();
    void RemoveFromSelection(CSlateBase* obj);
    void AddToSelection(CSlateBase* obj) override;
    void ClickSelect(int flags, int x, int y);
    // Reorders the selection only; nobody is deselected.
    void MoveLastSelectedToFront();
    int HitTestSelection(int x, int y);

    // Construction support.
    void UpdateToolInputs();
    void CommitNewObject();

    // Gestures forwarded to the selected objects.
    void StartHandleDrag(int x, int y);
    void ContinueHandleDrag(int x, int y);
    void FinishHandleDrag(int x, int y);
    void StartMove(int flags, int x, int y);
    void ContinueMove(int flags, int x, int y);
    void FinishMove(int flags, int x, int y);
    void StartPartDrag(int flags, int x, int y);
    int ContinuePartDrag(int flags, int x, int y);
    void FinishPartDrag(int flags, int x, int y);

    // Journal helpers: the selection of top-level objects in a record.
    void RecordSelectionUndo(JournalOp op, int withSelection) override;
    void RestoreSelectionUndo(JournalOp op);
    void RecordSelectionRedo(JournalOp op);
    void RestoreSelectionRedo(JournalOp op);
    // Replays n journal records backwards or forwards; false when the history ran
    // out first. Recording is off while a record replays.
    bool Undo(int n = 1);
    bool Redo(int n = 1);
    // Replay lookups: an identifier a record names that is not in the drawing stops
    // the replay; both histories are then dropped and the user is told.
    CSlateBase* ReplayFind(int id);
    void NoteReplayMiss() override { m_bReplayFailed = true; }

    // Lookup and deletion.
    CSlateBase* FindById(int id) const override;
    bool DeleteObject(CSlateBase* obj) override;
    bool DeleteFigure(CSlateBase* figure);
    bool DeletePlaneObject(CSlateBase* obj);
    // Deletes these top-level figures and coordinate systems, in their order, with
    // one pass over the drawing's lists (DeleteObject and DeleteFigure of one object
    // come here too). Only the drawing's own go: deleting another would free someone
    // else's object. Returns per object whether it was the drawing's and went.
    std::vector<char> DeleteTopLevel(const std::vector<CSlateBase*>& objs);
    // The first element's figure refills the list with it and its dependents.
    void CollectDependents(std::vector<CSlateBase*>& list);
    // "Group Object", and tools whose inputs lie in several figures.
    void MergeSelectedFigures();

    // The rest of what objects ask of their drawing: the journal and the gesture.
    CUndoJournal& Journal() override { return m_journal; }
    InteractionState GetState() const override { return m_nState; }
    void SetState(InteractionState state) override { m_nState = state; }
    int GetDragCount() const override { return m_nDragCount; }
    int GetEventFlags() const override { return m_nEventFlags; }
    bool IsRotateMode() const override { return m_bRotateMode; }
    int GetArmedTool() const override { return m_nTool; }
    void DisarmTool() override { m_nTool = -1; }
    int GetPolygonSides() const override { return m_nPolygonSides; }
    int GetPolygonAngle() const override { return m_nPolygonAngle; }
    MarkSettings& MarkDefaults() override { return m_markDefaults; }

    QString m_strPathName; // the file it was read from or saved to; empty when new
    QString m_strTitle;    // the name of a drawing not saved yet
    std::uint8_t m_header[5] = {'F', 'I', 0, 2, 0};
    CSlateBase* m_pCreating = nullptr;
    int m_nPolygonSides = 0;
    int m_nPolygonAngle = 0;
    MarkSettings m_markDefaults = MarkSettings::Defaults();
    int m_nDragCount = -1; // no button down
    CPoint m_ptDragStart;
    CPoint m_ptDragLast;
    bool m_bSerialMode = false;
    InteractionState m_nState = InteractionState::Idle;
    // The armed tool command, -1 when none: one for every window on the drawing.
    int m_nTool = -1;
    int m_nNextId = 0;
    bool m_bDoubleClick = false;
    int m_nEventFlags = 0; // Shift and Ctrl as held at the mouse event being handled
    bool m_bRotateMode = false;
    CUndoJournal m_journal;

private:
    static CChildContainer* AsFigure(CSlateBase* obj);
    static CChildContainer* AsContainer(CSlateBase* obj);
    // AddObject of an object just made, which no list can hold yet.
    void AddNewObject(CSlateBase* obj);
    bool LoadObjects(CArchive& ar);
    void ReplayUndo(JournalOp op);
    void AbandonHistory();
    void ReshapeFirstSelected(const CRect& from, const CRect& to, const std::vector<std::uint8_t>* picture);
    void ReplayInFirstContainer(JournalOp op, bool bRedo);
    bool m_bReplayFailed = false;
    void ReplayRedo(JournalOp op);
    void DeleteAllObjects();
    CSlateBase* FirstSelectedHit(int x, int y, int code);
    // Keeps only `keep` selected.
    void SelectOnly(CSlateBase* keep);

    // What LoadObjects knows while it reads: the file's next identifier, and the
    // objects whose identifiers are borrowed, in reading order. Provisional
    // identifiers start at MAX_ID, where no object of an accepted file lies.
    struct FileLoad {
        int nFileNextId;
        int nProvisional;
        std::vector<CPgObject*> borrowers;
        std::unordered_set<const CSlateBase*> borrowed;
    };
    std::optional<FileLoad> m_load;

    std::vector<CSlateBase*> m_objects;
    std::vector<CSlateBase*> m_selection;
    std::unordered_set<const CSlateBase*> m_selected; // what m_selection holds, to ask quickly
    std::vector<CSlateBase*> m_toolInputs;
    std::vector<CSlateBase*> m_figures;
    CRect m_rcDirty;
    bool m_bModified = false;
    std::vector<std::pair<int, std::function<void()>>> m_listeners;
    int m_nNextListener = 0;
};

// Makes a document the active one for the lifetime of the scope.
class CActiveDocScope {
public:
    explicit CActiveDocScope(CSlateDoc* doc) : m_pPrevious(CSlateDoc::GetActive()) { CSlateDoc::SetActive(doc); }
    ~CActiveDocScope() { CSlateDoc::SetActive(m_pPrevious); }
    CActiveDocScope(const CActiveDocScope&) = delete;
    CActiveDocScope& operator=(const CActiveDocScope&) = delete;

private:
    CSlateDoc* m_pPrevious;
};
