#pragma once
// CPgObject: what every object inside a plane figure shares: the dependency level,
// line attributes and fill, the rotation state, parents by pointer and identifier,
// and the common part of its file, clipboard and journal records.

#include "attributes/LineAttr.h"
#include "core/SlateBase.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

class CArchive;
class CPgFigure;

// Where a record goes: the drawing file, the clipboard or a journal stream. A class
// writes its fields in one layout for all four; parent identifiers resolve the
// medium's way and owned parts use the medium's own operation.
enum class Medium { File, Clipboard, Undo, Redo };
inline bool IsJournalMedium(Medium m) { return m == Medium::Undo || m == Medium::Redo; }

// The families a stored parent reference may name.
enum ParentFamily {
    FAMILY_ANY = 0,        // any plane object
    FAMILY_POINT = 1010,   // base type code 1010
    FAMILY_LINE = 1020,    // straight objects (base 1020, and the side extension's 1023)
    FAMILY_CIRCLE = 1040,
    FAMILY_TRIANGLE = 1050,
    FAMILY_REGULAR_POLYGON = 1070, // the regular polygon alone (its base is the plane object)
};

class CPgObject : public CSlateBase {
public:
    CPgObject(); // for the factories: attributes {1, 20, 0, 1}, the rest from the record
    CPgObject(bool bAssignId, int x, int y);

    // Operations replaced from the base. The records of every medium are framed
    // here once; a class adds its own part through the record hooks below.
    void Serialize(CArchive& ar) override;
    int GetTypeCode() const override { return TC_PLANE_OBJECT; }
    // The families' bases give their own code; objects of no family (the marks, the
    // arc, the shapes) have the plane object as their base.
    int GetBaseTypeCode() const override { return TC_PLANE_OBJECT; }
    CRect GetInvalidRect() const override;
    int EditProperties(int flags, int x, int y) override;
    void SaveTo(CMemFile& file) override;
    void LoadFrom(CMemFile& file) override;
    void WriteUndo(int op) override { WriteJournal(true, op); }
    void WriteRedo(int op) override { WriteJournal(false, op); }
    void ReadUndo(int op) override { ReadJournal(true, op); }
    void ReadRedo(int op) override { ReadJournal(false, op); }

    // Operations the plane objects add, in this order.
    virtual void MoveCursorTo(CPoint client) {}
    virtual void DrawRotationHandle(bool bActive);
    // After the pivot was dragged: the handle goes from its dragging look to its resting one.
    void RestHandleAfterPivotDrag();
    // The handle in its resting look, when the document shows rotation handles.
    void DrawShownRotationHandle();
    virtual void UpdatePivot() {}
    // The bounding box from the object's geometry (lines take theirs from their ends).
    virtual void UpdateBounds() {}
    virtual int GetLevel() const { return m_nLevel; }
    virtual void SetLevel(int level) { m_nLevel = level; }
    // True when the object is built, directly or through its parents or its owner,
    // on the object with that identifier. The base answers for the parent slots and
    // the owner; classes add what else they build on (their own parts).
    virtual bool DependsOn(int id) const;
    virtual void Recompute() {}
    virtual CPgObject* HitPart(int x, int y) { return this; }
    virtual CPgObject* FindPart(int id) { return this; }
    virtual void BeginRotate(int flags, int x, int y) {}
    virtual void RotateDrag(int x, int y) {}
    virtual void EndRotate() {}
    virtual int RotateTo(int angle) { return 0; }

    // Not in the table: the figure walks these for its identifier index and for
    // dependency propagation. Parents are the objects this one is built from
    // (possibly parts of other children): the base visits the active parent
    // slots. Parts are what it owns (end points, guide points, vertices), each of
    // which also reports its own parts.
    virtual void ForEachParent(const std::function<void(CPgObject*)>& fn) const;
    virtual void ForEachPart(const std::function<void(CPgObject*)>& fn) const {}
    // Whether it hangs its owned ends on its own parts once its record is read, so
    // that an end may read without finding them.
    virtual bool AttachesOwnEnds() const { return false; }
    // Corner points in stored order, with the ids of owned vertex points (empty when
    // the corners are not objects); false for classes without corners.
    virtual bool GetVertices(std::vector<CPoint>& pts, std::vector<int>& ids) const { return false; }
    // The angle the rotation page starts from (diameters and radii use their
    // direction instead of the stored angle).
    virtual int InitialRotationAngle() const;
    // Its properties sheet has the rotation page (and so moves what is built on it).
    bool HasRotationPage() const;

    // The plane figure this object lives in (owner chain), or null.
    CPgFigure* GetFigure() const;
    // The plane object owning this one when it is an owned part, else null.
    CPgObject* GetPlaneOwner() const;
    // The outermost plane object of the owner chain (this one when not a part).
    const CPgObject* GetTopObject() const;

    // Resolving a stored parent identifier while a file record is read: only an
    // object already read, with a smaller identifier than this one (a part: whose
    // child's is smaller), of the family given. Anything else marks the archive
    // damaged and returns null.
    CPgObject* ResolveStored(CArchive& ar, int id, int family) const;
    // The same while pasting: the old identifier is translated through the figure's
    // paste map. Then RegisterPasted enters this object under its old identifier
    // and gives it a new one from the document counter.
    CPgObject* ResolvePasted(CArchive& ar, int oldId, int family) const;
    void RegisterPasted(int oldId);
    // Journal replay: the object with that identifier in this object's figure (a
    // figure restored whole reads its children before it joins the document), else
    // anywhere in the active document.
    CPgObject* ResolveInDocument(int id) const;
    static bool IsOfFamily(const CSlateBase* obj, int family);

    const LineAttr& GetLineAttr() const { return m_lineAttr; }
    void SetLineAttr(const LineAttr& attr) { m_lineAttr = attr; }
    int GetFillColor() const { return m_nFillColor; }
    void SetFillColor(int color) { m_nFillColor = color; }
    int GetAngle() const { return m_nAngle; }
    CPoint GetPivot() const { return m_ptPivot; }

    // The 76 bytes after the base record, shared by file and clipboard records.
    static constexpr int PLANE_RECORD_SIZE = 76;

    // Parent slots: what this object is built from, declared once per class in the
    // order its records store the identifiers. A slot holds the family it accepts,
    // the stored identifier and the resolved object; an inactive slot (a form of
    // the class that does not use it) is neither written, read nor followed.
    struct ParentSlot {
        CPgObject* obj = nullptr;
        std::int32_t id = -1;
        std::int16_t family = FAMILY_ANY;
        bool active = true;
    };
    int GetParentCount() const { return int(m_parents.size()); }
    const ParentSlot& GetParentSlot(int i) const { return m_parents[std::size_t(i)]; }

protected:
    // Declares the slots; every slot starts active and empty.
    void DeclareParents(std::initializer_list<int> families);
    CPgObject* Parent(int i) const { return m_parents[std::size_t(i)].obj; }
    template <class T>
    T* ParentAs(int i) const
    {
        return static_cast<T*>(m_parents[std::size_t(i)].obj);
    }
    int ParentId(int i) const { return m_parents[std::size_t(i)].id; }
    // Fills a slot from an object (its identifier follows), or empties it (-1).
    void SetParent(int i, CPgObject* obj);
    // Leaving a slot empties it; an inactive slot may still keep the identifier
    // its record carries.
    void SetParentActive(int i, bool active);
    void SetParentId(int i, int id) { m_parents[std::size_t(i)].id = id; }
    bool IsParentActive(int i) const { return m_parents[std::size_t(i)].active; }
    // The stored identifier of slot i at the record position the class chooses;
    // reading keeps it until ResolveParents.
    void WriteParentId(CArchive& ar, int i) const;
    void ReadParentId(CArchive& ar, int i);
    // Resolves every active slot from its stored identifier the medium's way, then,
    // on the clipboard, enters this object in the paste map and gives it a new
    // identifier. Called once per record read, after the parent identifiers and
    // before owned parts read theirs. Slots read with bTolerant may stay empty
    // without damage: an owner attaches its own points after reading.
    void ResolveParents(CArchive& ar, Medium m, bool bTolerant = false);
    // One identifier resolved the medium's way: an owned part looks among its
    // owner's parts first; a file looks at objects already read, with a smaller
    // identifier than the top object; the clipboard looks through the paste map;
    // a journal looks in this object's figure, then in the document.
    CPgObject* ResolveId(CArchive& ar, int id, int family, Medium m, bool bTolerant, CPgObject* current) const;
    // Another part of this object's owner with that identifier and family, or null.
    CPgObject* FindSibling(int id, int family) const;

    // ---- Record hooks ---------------------------------------------------------------
    // Every record of a plane object is framed here once: the base record and the
    // plane part, and around them what the class adds through these hooks (the
    // defaults add nothing). Files and the clipboard: the base record, the plane
    // record, WriteFields. A journal step, by its kind:
    //   Whole: the base record, the plane part, WriteFields (or the fields first);
    //   Drag:  WriteDragState (the plane part carries nothing for a drag);
    //   Turn:  WriteTurnState, the plane part, WriteTurnExtra;
    // reading goes the same way and ends with AfterJournalRead.
    enum class JournalStep {
        None,  // nothing of the object (a creation on the undo stream, ...)
        Whole, // the whole state: Delete on the undo stream, Create on the redo stream
        Drag,  // a handle drag (Reshape)
        Turn,  // a turn or new attributes (Rotate, Properties)
    };
    static JournalStep StepOf(bool bUndo, int op);
    static Medium JournalMedium(bool bUndo) { return bUndo ? Medium::Undo : Medium::Redo; }

    // The class's fields after the plane part of a whole record, in one layout for
    // the file, the clipboard and the journal's whole state; a class branches on the
    // medium only where the formats differ.
    virtual void WriteFields(CArchive& ar, Medium m) {}
    virtual void ReadFields(CArchive& ar, Medium m) {}
    // After a file or clipboard record was read without damage.
    virtual void AfterRecordRead() {}
    // What a handle drag changes.
    virtual void WriteDragState(CArchive& ar, bool bUndo) {}
    virtual void ReadDragState(CArchive& ar, bool bUndo) {}
    // What a turn or an attribute sheet moves, before the plane part: the plane part
    // then puts back the pivot, which the user may have moved.
    virtual void WriteTurnState(CArchive& ar) {}
    virtual void ReadTurnState(CArchive& ar) {}
    // What follows the plane part on a turn step (op: Rotate or Properties).
    virtual void WriteTurnExtra(CArchive& ar, int op, bool bUndo) {}
    virtual void ReadTurnExtra(CArchive& ar, int op, bool bUndo) {}
    // After a journal step was read, with or without a stream: what the class derives
    // from what came back. bFieldsRead: a whole state's fields read without damage
    // (true when there was no stream to read).
    virtual void AfterJournalRead(JournalStep step, bool bFieldsRead) {}
    // What the file record holds beyond the journal's whole state of the class (a
    // regular polygon's snapshots): kept beside a deletion's record with the plane
    // record and read back after the whole state, so its undo gives back the file.
    virtual void WriteKeptFields(CArchive& ar) const {}
    virtual void ReadKeptFields(CArchive& ar) {}
    // The angle mark's whole state has its fields before the plane part.
    virtual bool JournalFieldsFirst() const { return false; }
    // Marks that never turn carry nothing at all for a rotation step.
    virtual bool JournalsRotation() const { return true; }

    // The bounds again after a step came back, and the pivot after a whole state or a
    // drag (a turn keeps the pivot it restored).
    void RefitAfterStep(JournalStep step);

    // Owned parts (end points, centres, vertices, sides) keep records of their own,
    // written with the medium's own operation; null writes nothing. Reading makes
    // this object the part's owner first: the part resolves its parents through it.
    static void WritePart(CArchive& ar, CPgObject* p, Medium m);
    void ReadPart(CArchive& ar, CPgObject* p, Medium m);
    // An owned part's own handle-drag state on the undo or redo stream; null does nothing.
    static void WritePartDrag(CPgObject* p, bool bUndo);
    static void ReadPartDrag(CPgObject* p, bool bUndo);

    void WritePlaneRecord(CArchive& ar) const;
    void ReadPlaneRecord(CArchive& ar);
    // Recomputes m_ptHandle and m_ptArrow from the pivot and angle.
    void UpdateHandle();
    // The handle alone, as placing the pivot does; the arrow follows when drawn.
    void UpdateRotationHandle();
    // Drawing with the mouse, one step: the XOR outline of the last step goes,
    // place() puts the object where the mouse is now and the outline comes back.
    template <class Place>
    void RedrawOutline(Place place)
    {
        DrawOutline();
        place();
        DrawOutline();
    }
    // The release that ends the drawing: the outline goes, place() puts the object
    // for good, and it is selected.
    template <class Place>
    void EndDrawing(Place place)
    {
        DrawOutline();
        place();
        Select();
    }
    // A turn begun at (x, y): the drag starts there and the angle is normalised. A
    // grabbed pivot shows its dragging look; true then, as only the pivot will move.
    bool BeginTurn(int x, int y);
    // One turn drag step to (x, y): a grabbed pivot moves alone (true); else (x, y)
    // becomes the last drag point and the caller turns the object (false).
    bool TurnDragStep(int x, int y);
    // A turn dragged to cur: the angle points from the pivot to cur and the handle follows.
    void TurnHandleToward(CPoint cur);
    // In rotate mode, the rotation marks under (x, y): the handle (HIT_ROTATE), then
    // the pivot within pivotTolerance (HIT_PIVOT; never with a negative tolerance).
    // The hit code is set on a hit.
    bool HitRotation(int x, int y, int pivotTolerance);
    // A turn to angle from the rotation page: the angle becomes it, normalised, and
    // the turn from the angle before comes back.
    int TakeAngle(int angle);

    std::int32_t m_nLevel = 0;
    LineAttr m_lineAttr;
    std::int32_t m_nFillColor = -1;
    CPoint m_ptDragStart;
    CPoint m_ptDragLast;
    CRect m_rcDragStart;
    double m_dDragRatio = 0;
    CPoint m_ptPivot;
    CPoint m_ptHandle;
    CPoint m_ptArrow;
    std::int32_t m_nAngle = 0;

private:
    // The one journal routine of every plane object: the class's part around the
    // base record and the plane part, in the order above.
    void WriteJournal(bool bUndo, int op);
    void ReadJournal(bool bUndo, int op);
    // The base record of a whole state, and the plane part of a whole state (10 and
    // 1), a turn (70) or new attributes (80); other steps carry neither.
    void TransferPlaneStep(bool bUndo, bool bStore, int op);
    void WritePlaneJournal(CArchive& ar, int op) const;
    void ReadPlaneJournal(CArchive& ar, int op);
    // Beside a deletion's record: the object's plane record and kept fields, as the
    // file holds them. Taken in the order written, before the whole state is read
    // (an owned part's entry follows its owner's), and put back after it: where the
    // entry's words are, or none when the record kept nothing.
    struct BesideEntry {
        CMemFile* file;
        std::size_t at;
    };
    void KeepBeside() const;
    std::optional<BesideEntry> TakeBeside() const;
    void RestoreBeside(const BesideEntry& entry);

    // Two slots live inside the object: most derived objects have one or two, and
    // a block of their own for each cost about a twentieth of reading a large
    // drawing. Objects with more get a block.
    class ParentSlots {
    public:
        std::size_t size() const { return m_size; }
        ParentSlot& operator[](std::size_t i) { return data()[i]; }
        const ParentSlot& operator[](std::size_t i) const { return data()[i]; }
        ParentSlot* begin() { return data(); }
        ParentSlot* end() { return data() + m_size; }
        const ParentSlot* begin() const { return data(); }
        const ParentSlot* end() const { return data() + m_size; }
        void Assign(std::initializer_list<int> families)
        {
            m_heap.reset();
            if (families.size() > std::size(m_inline))
                m_heap = std::make_unique<ParentSlot[]>(families.size());
            m_size = 0;
            for (const int family : families)
                data()[m_size++] = ParentSlot{nullptr, -1, std::int16_t(family), true};
        }

    private:
        ParentSlot* data() { return m_heap ? m_heap.get() : m_inline; }
        const ParentSlot* data() const { return m_heap ? m_heap.get() : m_inline; }
        ParentSlot m_inline[2];
        std::unique_ptr<ParentSlot[]> m_heap;
        std::size_t m_size = 0;
    };
    ParentSlots m_parents;
};
