/*
 * Lays undo records end to end in one stream and notes where each ends, so a new record starts at
 * its predecessor's end and overwrites undone ones. A record is begun, filled, then ended or
 * abandoned; only ending it drops the redo history.
 */
#include "document/UndoJournal.h"

#include "platform/Archive.h"

void CUndoJournal::DiscardRedo()
{
    m_nRedoIndex = -1;
    m_redo.SetLength(0);
    m_redo.Seek(0);
    m_redoEnds.clear();
}

void CUndoJournal::BeginUndoRecord(int op)
{
    if (!m_bClosed)
        --m_nUndoIndex; // the record left open is reused
    ++m_nUndoIndex;
    m_bClosed = false;
    const std::size_t start = m_nUndoIndex > 0 && std::size_t(m_nUndoIndex) <= m_undoEnds.size()
        ? m_undoEnds[std::size_t(m_nUndoIndex - 1)] : 0;
    m_undo.Seek(start);
    WriteUndoInt(op);
}

void CUndoJournal::EndUndoRecord()
{
    if (m_bClosed)
        return;
    DiscardRedo();
    // Ends of undone records drop out: at index 3, ends 0 to 2 stay and this becomes the fourth.
    m_undoEnds.resize(std::size_t(m_nUndoIndex));
    m_undoEnds.push_back(std::uint32_t(m_undo.GetPosition()));
    m_bClosed = true;
}

void CUndoJournal::WriteUndoInt(std::int32_t v)
{
    CArchive ar(m_undo, CArchive::store);
    ar.WriteInt32(v);
}

void CUndoJournal::WritePlaceholder()
{
    m_nPatchPos = std::int32_t(m_undo.GetPosition());
    WriteUndoInt(0);
}

void CUndoJournal::FillPatch()
{
    // With the placeholder at byte 12 and 20 bytes after it, 36 is stored at 12 and writing
    // resumes at 36. One position is remembered, so placeholders cannot nest.
    const std::size_t here = m_undo.GetPosition();
    m_undo.Seek(std::size_t(m_nPatchPos));
    WriteUndoInt(std::int32_t(here));
    m_undo.Seek(here);
}

void CUndoJournal::AbandonUndoRecord()
{
    if (m_bClosed)
        return;
    --m_nUndoIndex;
    m_bClosed = true;
}
