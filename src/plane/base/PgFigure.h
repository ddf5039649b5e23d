#pragma once
// CPgFigure: the top-level container of plane geometry. It owns its children in
// creation order, keeps their selection, routes gestures to them, recomputes what
// depends on a moved object in ascending identifier order, creates children for the
// drawing tools, merges with other figures and writes its children to files, the
// clipboard and the journal.

#include "core/ChildContainer.h"
#include "plane/base/IdIndex.h"
#include "plane/base/PgObject.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class CArchive;
struct CToolMade;

// Mode of a drag inside the figure.
enum FigureMode { FM_SELECTED = 1, FM_IDLE = 2, FM_MOVE = 3, FM_RESHAPE = 4, FM_ROTATE = 5 };

// Hit codes the plane objects add.
enum PlaneHitCode { HIT_ROTATE = 1015, HIT_PIVOT = 1016, HIT_END1 = 1017, HIT_END2 = 1018 };

class CPgFigure : public CChildContainer {
public:
    CPgFigure();                         // factory: no identifier
    explicit CPgFigure(bool bAssignId);  // a tool: the next identifier
    ~CPgFigure() override;

    // Operations replaced from the base.
    void Serialize(CArchive& ar) override;
    int GetTypeCode() const override { return TC_FIGURE; }
    void Draw(CDC* pDC) override;
    void DrawOutline() override;
    void DrawTracker() override;
    CRect GetInvalidRect() const override;
    void Deselect() override;
    int HitTest(int x, int y) override;
    void BeginHandleDrag(int x, int y) override;
    void HandleDrag(int x, int y) override;
    void EndHandleDrag(int x, int y) override;
    void BeginMove(int flags, int x, int y) override;
    void MoveDrag(int flags, int x, int y) override;
    void EndMove(int flags, int x, int y) override;
    void BeginStretch() override;
    void Stretch(int oldL, int oldT, int oldR, int oldB, int newL, int newT, int newR, int newB) override;
    void EndStretch() override;
    int BeginPartDrag(int flags, int x, int y) override;
    int EndPartDrag(int flags, int x, int y) override;
    int EditProperties(int flags, int x, int y) override;
    int PartDrag(int flags, int x, int y) override;
    bool OnArrowKey(int vk, int unused, int step) override;
    int CreateButtonDown(int flags, int x, int y) override;
    int CreateButtonUp(int flags, int x, int y) override;
    int CreateMouseMove(int flags, int x, int y) override;
    void SaveTo(CMemFile& file) override;
    void LoadFrom(CMemFile& file) override;
    void WriteUndo(int op) override;
    void WriteRedo(int op) override;
    void ReadUndo(int op) override;
    void ReadRedo(int op) override;

    // The container operations the document uses.
    CSlateBase* GetHitChild() const override { return m_pHitChild; }
    bool IsChildSelected(const CSlateBase* child) const override;
    void SelectChild(CSlateBase* child) override;
    void DeselectChild(CSlateBase* child) override;
    const std::vector<CSlateBase*>& GetSelectedChildren() const override { return m_selected; }
    CSlateBase* FindById(int id) const override { return FindChildOrPart(id); }
    int GetChildCount() const override { return int(m_children.size()); }
    bool RemoveWithDependents(CSlateBase* child) override;
    void SetMode(int mode) override { m_nMode = mode; }

    // Operations the figure adds, in this order.
    virtual void MergeFigure(CPgFigure* other);
    virtual bool RemoveChild(CSlateBase* child);
    virtual void AddChild(CPgObject* child);
    virtual void DeselectAllChildren();
    virtual void CollectDependents(CPgObject* obj);
    virtual void ClearDependents() { m_dependents.clear(); }
    virtual void RecomputeDependents(bool bDraw);
    virtual void DrawDependentsOutline(bool bDraw);
    virtual void DrawDependentsAndTrackers(bool bDraw);
    virtual void ClickChild(int flags, int x, int y);
    virtual CPgObject* FindPointAt(int x, int y);
    virtual void BeginChildMove(int flags, int x, int y);
    virtual void ChildMove(int flags, int x, int y);
    virtual void EndChildMove(int flags, int x, int y);
    virtual void BeginChildHandleDrag(int flags, int x, int y);
    virtual void ChildHandleDrag(int flags, int x, int y);
    virtual void EndChildHandleDrag(int flags, int x, int y);
    virtual void BeginChildRotate(int flags, int x, int y);
    virtual void ChildRotate(int flags, int x, int y);
    virtual void EndChildRotate(int flags, int x, int y);
    virtual void RecomputeBounds();

    // Further operations.
    // The plane factory: an empty object of that code owned by this figure, or null.
    CPgObject* CreateChild(int typeCode);
    // A child or an owned part of a child with that identifier (constant time).
    CPgObject* FindChildOrPart(int id) const;
    // Whether a child or any part of one (guide points too) holds that identifier.
    bool HoldsId(int id) const { return m_index.Contains(id); }
    // A child or a part takes another identifier; the index follows.
    void ChangeId(CPgObject* obj, int id);
    // Whether a child or a part names obj as a parent.
    bool IsBuiltOn(const CPgObject* obj) const;
    // Recursive definition, kept for checking the linear pass.
    void CollectClosure(std::vector<CPgObject*>& list) const;
    bool DeleteSelectedChildren();
    // Creates the children of a construction tool from the document's inputs.
    CPgObject* AddByTool(int tool);
    int HitTestSelectedChildren(int flags, int x, int y);

    // The figure's own record as a file holds it, and the figure read back from such
    // a record in place: the children it held go, the record's come, the child
    // selection and mode stay. False (and the figure empty) on a damaged record.
    std::vector<std::uint8_t> OwnRecord();
    bool RestoreOwnRecord(const std::vector<std::uint8_t>& bytes);

    const std::vector<CPgObject*>& GetChildren() const { return m_children; }
    const std::vector<CPgObject*>& GetDependents() const { return m_dependents; }
    int GetMode() const { return m_nMode; }
    CPgObject* GetNewChild() const { return m_pNewChild; }
    CPgObject* GetNewChild2() const { return m_pNewChild2; }

    // Paste map: the identifier a child had in the clipboard -> the new child.
    bool IsPasting() const { return m_bPasting; }
    void MapPasted(int oldId, CPgObject* obj) { m_idMap[oldId] = obj; }
    CPgObject* LookupPasted(int oldId) const;

    // Whether the last paste (LoadFrom) met damaged data; the block is then refused.
    bool LoadFailed() const { return m_bLoadFailed; }
    // Point attributes from the page shared by several selected points.
    // What is built on an object whose attributes changed (a point's radius, a turn
    // on the rotation page) is recomputed; the sheets and their undo and redo do it.
    void FollowAttributes(CPgObject* obj);
    static void ApplyPointAttributes(CPgObject* point, int displayRadius, int printRadius, int color);

    // Appends a child restored by the journal: in the list while it reads (its
    // parents resolve through this figure), indexed afterwards.
    template <class Read>
    void AppendRestored(CPgObject* child, Read read)
    {
        child->SetOwner(this);
        m_children.push_back(child);
        read();
        IndexChild(child);
    }

    // Enters a child and its parts in the identifier index (after its record was read).
    void IndexChild(CPgObject* child);

private:
    // Reads obj's step from the undo or the redo stream; what is built on obj follows
    // it, as it did when the step was made.
    void ReadStepWithDependents(CPgObject* obj, bool bUndo, int op);
    // Removes and deletes these children, each after everything built on it.
    void RemoveChildren(std::vector<CPgObject*> doomed);
    bool ReadChildren(CArchive& ar, bool bPaste);
    static std::vector<int> PartIdsOf(const CPgObject* child);
    // Enters a child that is not in the index under its own and its parts' identifiers.
    void EnterChild(CPgObject* child, std::vector<int>&& partIds);
    // Journal helpers on the active document's streams.
    void WriteSelectedIds(bool bRedo);
    void ReadSelectedIds(bool bRedo);
    // Creates, appends and reads back count children (type code + their record);
    // returns the count the record gave.
    int ReadJournalChildren(bool bRedo, int op);
    void NotePlaces(const std::vector<CPgObject*>& written) const;
    void AppendChild(CPgObject* child);
    void UnindexChild(CPgObject* child);
    std::vector<CPgObject*> ChildrenInIdOrder() const;
    std::vector<CPgObject*> ChildrenPointsFirst() const;
    void AddInvalidToDocument() const;
    CRect ChildrenInvalidRect() const;
    // Dependents of any object of `roots`, each once, in ascending identifier order.
    std::vector<CPgObject*> DependentsOf(const std::vector<CPgObject*>& roots) const;
    void InsertById(CPgObject* child);
    void StretchChildren(const CRect& from, const CRect& to);
    // Every child built on others is computed again from its parents, in identifier
    // order, after the whole figure moved.
    void RecomputeBuilt();
    bool JournalRecording() const;
    // The first selected child under the cursor stays selected, the others not.
    CPgObject* KeepFirstSelectedHit(int x, int y);
    // Children a command made join the figure: owned, indexed, the first (and a
    // second) selected, drawn, the creation step completed, the tool disarmed.
    void AdoptMade(const CToolMade& made);
    // Completes the creation step the document opened: figure and new objects.
    void FinishCreationRecord(std::initializer_list<const CPgObject*> made);
    void OpenDragRecord(ChildDragOp subOp);
    bool DragRecordDue() const;
    CPgObject* ReshapableChild() const;

    int m_nMode = FM_IDLE;
    CPgObject* m_pNewChild = nullptr;
    CPgObject* m_pNewChild2 = nullptr;
    CPgObject* m_pNewChild3 = nullptr;
    std::vector<CPgObject*> m_dependents;
    CRect m_rcStretch;
    double m_dAspect = 1.0;
    CSlateBase* m_pHitChild = nullptr;
    bool m_bPasting = false;
    std::vector<CSlateBase*> m_selected;
    std::vector<CPgObject*> m_children;
    CPoint m_ptDragStart;
    CPoint m_ptDragLast;
    std::unordered_map<int, CPgObject*> m_idMap;
    // Identifier -> the child that is it or owns it. A child is entered under its
    // own identifier; the identifiers its parts entered are kept beside, only for
    // the few children that have parts.
    CIdIndex m_index;
    std::unordered_map<const CPgObject*, std::vector<int>> m_partIds;
    bool m_bDragRecordOpen = false;
    bool m_bPartDragMoved = false; // the part drag under way has moved at least once
    bool m_bLoadFailed = false;
    // A corner stretch under way: the figure's record before it, and whether it
    // scaled anything yet.
    std::vector<std::uint8_t> m_stretchBefore;
    bool m_bStretched = false;
};
