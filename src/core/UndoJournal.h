#pragma once
// The undo and redo journal of one document. Both streams live in memory; no
// temporary file is ever created. A record is the op code followed by whatever the
// action writes; record ends are kept so records can be replayed one by one.

#include "core/JournalOps.h"
#include "platform/MemFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class CUndoJournal {
public:
    CMemFile& UndoStream() { return m_undo; }
    CMemFile& RedoStream() { return m_redo; }

    // Recording is switched off while a record is replayed.
    bool IsEnabled() const { return m_bRecording; }
    void Enable(bool bEnable) { m_bRecording = bEnable; }

    // Starts an action: positions the undo stream after the previous record and
    // writes op. A record left open before is overwritten.
    void BeginUndoRecord(JournalOp op);
    // Closes the open record: the action becomes undoable and the redo history
    // goes (only now, so a cancelled dialog keeps Redo).
    void EndUndoRecord();
    bool IsOpen() const { return !m_bClosed; }
    // Drops the open record (a dialog was cancelled): nothing becomes undoable and
    // the redo history stays.
    void AbandonUndoRecord();
    // Forgets both histories.
    void Clear();
    void WriteUndoInt(std::int32_t v);
    // A word filled in later in the same record with the position reached then.
    void WritePlaceholder();
    void FillPatch();

    // Replay support: record bounds, the redo side, and word access at the
    // streams' current positions.
    std::size_t UndoRecordStart(int index) const;
    std::size_t UndoRecordEnd(int index) const;
    std::size_t RedoRecordStart(int index) const;
    std::size_t RedoRecordEnd(int index) const;
    void BeginRedoRecord(JournalOp op);
    void EndRedoRecord();
    // After a record was replayed: one step further back or forward.
    void StepBack() { --m_nUndoIndex; }
    void StepForward() { --m_nRedoIndex; ++m_nUndoIndex; }
    std::int32_t ReadUndoInt();
    std::int32_t ReadRedoInt();
    void WriteRedoInt(std::int32_t v);
    int RedoIndex() const { return m_nRedoIndex; }

    bool CanUndo() const { return m_nUndoIndex >= 0; }
    bool CanRedo() const { return m_nRedoIndex >= 0; }
    int UndoIndex() const { return m_nUndoIndex; }

    // The document's identifier counter: each record remembers it before and after,
    // so undoing everything gives back the counter too.
    void AttachCounter(int* nextId) { m_pNextId = nextId; }
    void RestoreCounterBefore(int index);
    // Before the newest step is undone: what it took, including identifiers given
    // out after it closed.
    void NoteCounterOfNewest();
    void RestoreCounterAfter(int index);

    // Where the objects a record takes away stood: a child's index in its figure, a
    // container's in the drawing. Kept beside the record, not in it, so records keep
    // their layout. Noted in order while the record is open; read back in the same
    // order while it is undone (BeginRedoRecord starts that replay): -1 once no more
    // were noted.
    void NotePlace(std::int32_t index);
    std::int32_t NextPlace();

    // The open record becomes a record of op holding only what it wrote from stream
    // position keepFrom on (a construction that merged figures and then made nothing
    // leaves the merge, recorded as the merge it is).
    void RecastOpenRecord(JournalOp op, std::size_t keepFrom);

    // A step whose replay cannot give the drawing back from its record alone (a
    // figure's corner stretch rounds every coordinate it scales, and a shrunk figure
    // cannot be scaled back) keeps the changed container's own record from before and
    // after it beside the open record, not in it: the record's bytes stay as they
    // are. They are the record's once it closes, and go when it is overwritten.
    void KeepPictures(std::vector<std::uint8_t> before, std::vector<std::uint8_t> after);
    // What record index kept, or null.
    const std::vector<std::uint8_t>* PictureBefore(int index) const;
    const std::vector<std::uint8_t>* PictureAfter(int index) const;

    // What a whole state in the record does not carry of an object's file record,
    // kept beside the open record in the order the objects are written, not in it:
    // the stream of the open record, null when none is open and recording. It is
    // the record's once it closes, and goes when the record is overwritten.
    CMemFile* BesideStream() { return m_bClosed || !m_bRecording ? nullptr : &m_besidePending; }
    // While a record is undone (BeginRedoRecord seeks it to its start): what it
    // kept, read in the order it was written; null when it kept nothing.
    CMemFile* BesideOfReplay();

    // Filled in later within the same record (creation with merge).
    bool m_bSingleFigure = true;
    std::int32_t m_nPatchPos = 0;

private:
    void DiscardRedo();

    bool m_bRecording = true;
    bool m_bClosed = true;
    CMemFile m_undo;
    int m_nUndoIndex = -1;
    std::vector<std::uint32_t> m_undoEnds;
    CMemFile m_redo;
    int m_nRedoIndex = -1;
    std::vector<std::uint32_t> m_redoEnds;
    int* m_pNextId = nullptr;
    std::vector<std::pair<int, int>> m_counters; // per undo record: before, after
    std::vector<std::vector<std::int32_t>> m_places; // per undo record
    std::size_t m_nPlaceRead = 0;
    struct Pictures {
        std::vector<std::uint8_t> before, after;
    };
    std::vector<Pictures> m_pictures; // per undo record, empty for most
    Pictures m_pending;               // kept by the open record until it closes
    std::vector<CMemFile> m_beside;   // per undo record, empty for most
    CMemFile m_besidePending;
};

// Puts items that an undo brought back where they stood: `list` holds the others in
// their order followed, from `first` on, by the returned ones, `places[i]` being the
// former index of list[first + i] (or -1: it stays at the end). The others keep
// their order between them, so the list is the one before the removal.
template <class T>
void ReturnToPlaces(std::vector<T*>& list, std::size_t first, const std::vector<std::int32_t>& places)
{
    if (first >= list.size())
        return;
    std::vector<std::pair<std::int32_t, T*>> back;
    back.reserve(list.size() - first);
    for (std::size_t i = first; i < list.size(); ++i) {
        const std::size_t k = i - first;
        const std::int32_t place = k < places.size() && places[k] >= 0 ? places[k] : INT32_MAX;
        back.emplace_back(place, list[i]);
    }
    std::stable_sort(back.begin(), back.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<T*> out;
    out.reserve(list.size());
    std::size_t kept = 0;
    for (const auto& [place, item] : back) {
        while (kept < first && out.size() < std::size_t(place))
            out.push_back(list[kept++]);
        out.push_back(item);
    }
    out.insert(out.end(), list.begin() + std::ptrdiff_t(kept), list.begin() + std::ptrdiff_t(first));
    list = std::move(out);
}
