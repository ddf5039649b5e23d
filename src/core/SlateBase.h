#pragma once
// CSlateBase: the root of every drawing object: identifier, owner, bounding box,
// selection flag, last hit code, and the table of operations every class extends.

#include "core/JournalOps.h"
#include "core/TypeCodes.h"
#include "platform/Types.h"

#include <cstdint>
#include <vector>

class CArchive;
class CDC;
class CMemFile;

class CSlateBase {
public:
    CSlateBase();
    // bAssignId: take the identifier from the active drawing's counter.
    CSlateBase(bool bAssignId, int x, int y);
    virtual ~CSlateBase() = default;
    CSlateBase(const CSlateBase&) = delete;
    CSlateBase& operator=(const CSlateBase&) = delete;

    // The operations, in the order every derived class extends them.
    virtual void Serialize(CArchive& ar);
    virtual int GetTypeCode() const { return TC_BASE; }
    virtual int GetBaseTypeCode() const { return TC_BASE; }
    virtual int GetId() const { return m_nId; }
    virtual void SetId(int id) { m_nId = id; }
    virtual CSlateBase* GetOwner() const { return m_pOwner; }
    virtual void SetOwner(CSlateBase* owner) { m_pOwner = owner; }
    virtual void Draw(CDC* pDC);
    virtual void DrawOutline() {}
    virtual void DrawTracker();
    virtual int SpreadAttributes(int) { return 0; }
    virtual bool IsContainer() const { return false; }
    virtual bool IsRotatable() const { return false; }
    virtual void SetReserved(int v) { m_nReserved = v; }
    virtual int GetReserved() const { return m_nReserved; }
    virtual CPoint GetPosition() const { return CPoint(m_nX, m_nY); }
    virtual void SetPosition(int x, int y);
    virtual int GetWidth() const { return m_nWidth; }
    virtual int GetHeight() const { return m_nHeight; }
    virtual void SetSize(int w, int h);
    virtual void SetWidth(int w) { m_nWidth = w; }
    virtual void SetHeight(int h) { m_nHeight = h; }
    virtual CRect GetBoundRect() const;
    virtual CRect GetInvalidRect() const;
    virtual void SetBoundRect(int left, int top, int right, int bottom);
    virtual int UpdateHitCode(int x, int y);
    virtual void Deselect();
    virtual bool Select();
    virtual bool IsSelected() const { return m_bSelected != 0; }
    virtual bool IsInRect(const CRect& rc) const;
    virtual int HitTest(int x, int y);
    virtual int GetHitCode() const { return m_nHitCode; }
    virtual void SetHitCode(int code) { m_nHitCode = code; }
    virtual void BeginHandleDrag(int x, int y) {}
    virtual void HandleDrag(int x, int y) {}
    virtual void EndHandleDrag(int x, int y) {}
    virtual void BeginMove(int flags, int x, int y) {}
    virtual void MoveDrag(int flags, int x, int y) {}
    virtual void EndMove(int flags, int x, int y) {}
    virtual void BeginStretch() {}
    virtual void Stretch(int oldL, int oldT, int oldR, int oldB, int newL, int newT, int newR, int newB) {}
    virtual void EndStretch() {}
    virtual int BeginPartDrag(int flags, int x, int y) { return 0; }
    virtual int EndPartDrag(int flags, int x, int y) { return 0; }
    virtual int EditProperties(int flags, int x, int y) { return 0; }
    virtual int PartDrag(int flags, int x, int y) { return 0; }
    virtual bool OnArrowKey(int vk, int unused, int step);
    virtual int CreateButtonDown(int flags, int x, int y) { return 0; }
    virtual int CreateButtonUp(int flags, int x, int y) { return 0; }
    virtual int CreateMouseMove(int flags, int x, int y) { return 0; }
    virtual void SaveTo(CMemFile& file);
    virtual void LoadFrom(CMemFile& file);
    // Journal hooks, called with a JournalOp code (ToCode).
    virtual void WriteUndo(int op);
    virtual void WriteRedo(int op);
    virtual void ReadUndo(int op);
    virtual void ReadRedo(int op);

    // The 24-byte base record: id, reserved, width, height, x, y.
    void WriteBaseRecord(CArchive& ar) const;
    void ReadBaseRecord(CArchive& ar);
    static constexpr int BASE_RECORD_SIZE = 24;

protected:
    // Writes or reads the base record at the stream's position; null does nothing.
    void TransferBaseRecord(CMemFile* file, bool bStore);
    // The base record on the undo (Delete) or redo (Create) side of a journal step.
    void JournalBaseRecord(int op, bool bRedo, bool bStore);

    std::int32_t m_nId = -1;
    CSlateBase* m_pOwner = nullptr;
    std::int32_t m_nReserved = 0;
    std::int32_t m_bSelected = 0;
    std::int32_t m_nWidth = 0;
    std::int32_t m_nHeight = 0;
    std::int32_t m_nX = 0;
    std::int32_t m_nY = 0;
    std::int32_t m_nHitCode = HIT_NONE;
};

// The first object of `objects` that the point hits, with its hit code; null and
// HIT_NONE when none does.
CSlateBase* FirstHit(const std::vector<CSlateBase*>& objects, int x, int y, int& code);
// Opens the undo record of a property edit of a container's `edited` children: the
// selection, then each child's identifier and its state before the edit.
void BeginPropertiesUndo(const std::vector<CSlateBase*>& edited);
// Takes `obj` out of a selection list and deselects it; nothing when it is not there.
void RemoveSelected(std::vector<CSlateBase*>& selection, CSlateBase* obj);

// The journal streams of the active drawing (null when there is none).
CMemFile* ActiveUndoStream();
CMemFile* ActiveRedoStream();
// A word of the active journal's undo (bRedo false) or redo stream; without an
// active drawing a read gives 0 and a write does nothing.
std::int32_t ReadActiveWord(bool bRedo);
void WriteActiveWord(bool bRedo, std::int32_t v);
// Tells the active drawing that a journal record named an object it does not have.
void NoteActiveReplayMiss();
