#pragma once
// The undo and redo journal of one document. Both streams live in memory; no
// temporary file is ever created. Records and replay are added with the editing
// operations that use them; objects already write their state to the streams.

#include "platform/MemFile.h"

class CUndoJournal {
public:
    CMemFile& UndoStream() { return m_undo; }
    CMemFile& RedoStream() { return m_redo; }
    bool IsEnabled() const { return m_bEnabled; }
    void Enable(bool bEnable) { m_bEnabled = bEnable; }

private:
    CMemFile m_undo;
    CMemFile m_redo;
    bool m_bEnabled = true;
};
