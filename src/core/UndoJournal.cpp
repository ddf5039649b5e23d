/*
 * Keeps the undo and redo records end to end in two memory streams, with side lists whose slots
 * share the undo record's index. An action runs BeginUndoRecord, its writes, then EndUndoRecord or
 * AbandonUndoRecord; undoing it runs BeginRedoRecord, the replay, EndRedoRecord and StepBack, and
 * a redo finishes with StepForward. m_nUndoIndex names the newest undoable record, or the open
 * one, and -1 means none. It must not move until a replay is over, since the places, pictures and
 * beside stream of the replayed record are found through it.
 */
#include "core/UndoJournal.h"

#include "platform/Archive.h"

void CUndoJournal::DiscardRedo()
{
    m_nRedoIndex = -1;
    m_redo.SetLength(0);
    m_redo.Seek(0);
    m_redoEnds.clear();
}

void CUndoJournal::BeginUndoRecord(JournalOp op)
{
    if (!m_bClosed)
        --m_nUndoIndex; // the record left open is reused
    ++m_nUndoIndex;
    m_bClosed = false;
    // Cuts off the slots of undone records as well as making the new one. With three closed
    // records and two of them undone, m_nUndoIndex goes from 0 to 1, the counters shrink to two
    // slots, and writing starts at m_undoEnds[0], over the old second record.
    m_counters.resize(std::size_t(m_nUndoIndex) + 1);
    const int now = m_pNextId ? *m_pNextId : 0;
    // Identifiers taken after the previous step closed (a drawn object) belong to it.
    if (m_nUndoIndex > 0)
        m_counters[std::size_t(m_nUndoIndex - 1)].second = now;
    m_counters[std::size_t(m_nUndoIndex)] = {now, now};
    m_places.resize(std::size_t(m_nUndoIndex) + 1);
    m_places[std::size_t(m_nUndoIndex)].clear();
    m_pending = {};
    m_besidePending = CMemFile();
    const std::size_t start = m_nUndoIndex > 0 && std::size_t(m_nUndoIndex) <= m_undoEnds.size()
        ? m_undoEnds[std::size_t(m_nUndoIndex - 1)] : 0;
    m_undo.Seek(start);
    WriteUndoInt(ToCode(op));
}

void CUndoJournal::EndUndoRecord()
{
    if (m_bClosed)
        return;
    DiscardRedo();
    // Resizing to the index first drops the ends of overwritten records. The new end is the stream
    // position, not the stream's length, because bytes of longer old records may still follow it.
    m_undoEnds.resize(std::size_t(m_nUndoIndex));
    m_undoEnds.push_back(std::uint32_t(m_undo.GetPosition()));
    // What the overwritten records kept goes with them (only now, as their redo).
    m_pictures.resize(std::size_t(m_nUndoIndex));
    m_pictures.push_back(std::move(m_pending));
    m_pending = {};
    m_beside.resize(std::size_t(m_nUndoIndex));
    m_beside.push_back(std::move(m_besidePending));
    m_besidePending = CMemFile();
    if (m_pNextId && std::size_t(m_nUndoIndex) < m_counters.size())
        m_counters[std::size_t(m_nUndoIndex)].second = *m_pNextId;
    m_bClosed = true;
}

void CUndoJournal::WriteUndoInt(std::int32_t v)
{
    CArchive ar(m_undo, CArchive::store);
    ar.WriteInt32(v);
}

void CUndoJournal::WritePlaceholder()
{
    // One position is remembered, so a placeholder has to be filled before the next is written.
    // FillPatch stores the absolute stream position there and then returns to it, ready for
    // further writing.
    m_nPatchPos = std::int32_t(m_undo.GetPosition());
    WriteUndoInt(0);
}

void CUndoJournal::FillPatch()
{
    const std::size_t here = m_undo.GetPosition();
    m_undo.Seek(std::size_t(m_nPatchPos));
    WriteUndoInt(std::int32_t(here));
    m_undo.Seek(here);
}

void CUndoJournal::AbandonUndoRecord()
{
    m_pending = {};
    m_besidePending = CMemFile();
    if (m_bClosed)
        return;
    --m_nUndoIndex;
    m_bClosed = true;
}

std::size_t CUndoJournal::UndoRecordStart(int index) const
{
    return index > 0 && std::size_t(index) <= m_undoEnds.size() ? m_undoEnds[std::size_t(index - 1)] : 0;
}

std::size_t CUndoJournal::UndoRecordEnd(int index) const
{
    return index >= 0 && std::size_t(index) < m_undoEnds.size() ? m_undoEnds[std::size_t(index)] : m_undo.GetLength();
}

std::size_t CUndoJournal::RedoRecordStart(int index) const
{
    return index > 0 && std::size_t(index) <= m_redoEnds.size() ? m_redoEnds[std::size_t(index - 1)] : 0;
}

std::size_t CUndoJournal::RedoRecordEnd(int index) const
{
    return index >= 0 && std::size_t(index) < m_redoEnds.size() ? m_redoEnds[std::size_t(index)] : m_redo.GetLength();
}

void CUndoJournal::NotePlace(std::int32_t index)
{
    if (!m_bClosed && std::size_t(m_nUndoIndex) < m_places.size())
        m_places[std::size_t(m_nUndoIndex)].push_back(index);
}

std::int32_t CUndoJournal::NextPlace()
{
    if (m_nUndoIndex < 0 || std::size_t(m_nUndoIndex) >= m_places.size())
        return -1;
    const auto& places = m_places[std::size_t(m_nUndoIndex)];
    return m_nPlaceRead < places.size() ? places[m_nPlaceRead++] : -1;
}

void CUndoJournal::BeginRedoRecord(JournalOp op)
{
    // The undone record's places and beside stream are rewound while m_nUndoIndex still points at
    // it.
    m_nPlaceRead = 0;
    if (CMemFile* beside = BesideOfReplay())
        beside->Seek(0);
    ++m_nRedoIndex;
    m_redo.Seek(RedoRecordStart(m_nRedoIndex));
    WriteRedoInt(ToCode(op));
}

void CUndoJournal::EndRedoRecord()
{
    // A redone record leaves its end behind; the resize drops it before the new end is added.
    m_redoEnds.resize(std::size_t(m_nRedoIndex));
    m_redoEnds.push_back(std::uint32_t(m_redo.GetPosition()));
}

std::int32_t CUndoJournal::ReadUndoInt()
{
    CArchive ar(m_undo, CArchive::load);
    return ar.ReadInt32();
}

std::int32_t CUndoJournal::ReadRedoInt()
{
    CArchive ar(m_redo, CArchive::load);
    return ar.ReadInt32();
}

void CUndoJournal::WriteRedoInt(std::int32_t v)
{
    CArchive ar(m_redo, CArchive::store);
    ar.WriteInt32(v);
}

void CUndoJournal::RestoreCounterBefore(int index)
{
    if (m_pNextId && index >= 0 && std::size_t(index) < m_counters.size())
        *m_pNextId = m_counters[std::size_t(index)].first;
}

void CUndoJournal::RestoreCounterAfter(int index)
{
    if (m_pNextId && index >= 0 && std::size_t(index) < m_counters.size())
        *m_pNextId = m_counters[std::size_t(index)].second;
}

void CUndoJournal::NoteCounterOfNewest()
{
    // Only with no redo pending is the record at m_nUndoIndex the newest one. Example: it closed
    // with {3, 5} and a drawn object then took the counter to 7; the slot becomes {3, 7}, so undo
    // restores 3 and redo 7.
    if (m_pNextId && m_nRedoIndex < 0 && m_nUndoIndex >= 0 && std::size_t(m_nUndoIndex) < m_counters.size())
        m_counters[std::size_t(m_nUndoIndex)].second = *m_pNextId;
}

void CUndoJournal::RecastOpenRecord(JournalOp op, std::size_t keepFrom)
{
    if (m_bClosed || m_nUndoIndex < 0)
        return;
    const std::size_t start = UndoRecordStart(m_nUndoIndex);
    const std::size_t end = m_undo.GetPosition();
    // keepFrom must lie past the four-byte op code. With start 100, keepFrom 120 and end 150,
    // thirty bytes move down to 104 and the record ends at 134. An absolute position stored inside
    // the kept bytes is not adjusted.
    if (keepFrom < start + 4 || keepFrom > end || end > m_undo.Data().size())
        return;
    const std::vector<std::uint8_t> kept(m_undo.Data().begin() + std::ptrdiff_t(keepFrom),
                                         m_undo.Data().begin() + std::ptrdiff_t(end));
    m_undo.Seek(start);
    WriteUndoInt(ToCode(op));
    m_undo.Write(kept.data(), kept.size());
}

void CUndoJournal::KeepPictures(std::vector<std::uint8_t> before, std::vector<std::uint8_t> after)
{
    if (m_bClosed || m_nUndoIndex < 0)
        return;
    m_pending = {std::move(before), std::move(after)};
}

CMemFile* CUndoJournal::BesideOfReplay()
{
    if (m_nUndoIndex < 0 || std::size_t(m_nUndoIndex) >= m_beside.size() || m_beside[std::size_t(m_nUndoIndex)].GetLength() == 0)
        return nullptr;
    return &m_beside[std::size_t(m_nUndoIndex)];
}

const std::vector<std::uint8_t>* CUndoJournal::PictureBefore(int index) const
{
    if (index < 0 || std::size_t(index) >= m_pictures.size() || m_pictures[std::size_t(index)].before.empty())
        return nullptr;
    return &m_pictures[std::size_t(index)].before;
}

const std::vector<std::uint8_t>* CUndoJournal::PictureAfter(int index) const
{
    if (index < 0 || std::size_t(index) >= m_pictures.size() || m_pictures[std::size_t(index)].after.empty())
        return nullptr;
    return &m_pictures[std::size_t(index)].after;
}

void CUndoJournal::Clear()
{
    // The attached counter and the recording switch are left as they are.
    m_undo = CMemFile();
    m_redo = CMemFile();
    m_undoEnds.clear();
    m_redoEnds.clear();
    m_counters.clear();
    m_places.clear();
    m_pictures.clear();
    m_pending = {};
    m_beside.clear();
    m_besidePending = CMemFile();
    m_nUndoIndex = -1;
    m_nRedoIndex = -1;
    m_bClosed = true;
}
