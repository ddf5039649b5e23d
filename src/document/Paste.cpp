// Copy and paste. Copy writes the selected containers into one block: their count,
// then each one's type code and clipboard record.
//
// Paste: the clipboard block becomes new containers of this drawing. The block may
// come from another instance of the program or from anywhere else, so it is read
// as strictly as a file, completely, into containers that belong to nobody; only a
// block that read cleanly joins the drawing.
#include "document/SlateDoc.h"

#include "core/ChildContainer.h"
#include "core/SlateBase.h"
#include "platform/Archive.h"
#include "platform/MemFile.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Smallest container entry: type code, base record, child count.
constexpr std::size_t kMinContainerEntry = 4 + CSlateBase::BASE_RECORD_SIZE + 4;

using Detached = std::vector<std::unique_ptr<CSlateBase>>;

// Reads every container of the block; false on any damage (the caller then drops
// what was read).
bool ReadBlock(CMemFile& file, Detached& out)
{
    CArchive ar(file, CArchive::load);
    const std::int32_t count = ar.ReadInt32();
    if (ar.Failed() || count <= 0 || std::size_t(count) > ar.Remaining() / kMinContainerEntry)
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        // Records carry no lengths: after a code nobody knows nothing can be read.
        const int code = ar.ReadInt32();
        CSlateBase* obj = ar.Failed() ? nullptr : CSlateDoc::CreateTopLevel(code);
        if (!obj)
            return false;
        out.emplace_back(obj);
        obj->LoadFrom(file); // fresh identifiers, moved by (50, 50)
        if (file.IsDamaged())
            return false;
    }
    return true;
}

} // namespace

std::vector<CSlateBase*> CSlateDoc::SelectedContainers() const
{
    std::vector<CSlateBase*> containers;
    for (CSlateBase* obj : m_selection)
        if (obj->IsContainer())
            containers.push_back(obj);
    return containers;
}

QByteArray CSlateDoc::CopyData()
{
    const std::vector<CSlateBase*> containers = SelectedContainers();
    if (containers.empty())
        return {};
    // Records name the objects' identifiers; nothing is created or recorded.
    CActiveDocScope active(this);
    CMemFile file;
    CArchive(file, CArchive::store).WriteInt32(std::int32_t(containers.size()));
    for (CSlateBase* obj : containers) {
        CArchive(file, CArchive::store).WriteInt32(obj->GetTypeCode());
        obj->SaveTo(file);
    }
    const std::vector<std::uint8_t>& bytes = file.Data();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

bool CSlateDoc::PasteData(const QByteArray& block)
{
    // Every pasted object reads at least its base record, so the block cannot take
    // more identifiers than it has bytes: the counter cannot overflow while reading.
    constexpr std::int64_t kLastInt = std::numeric_limits<std::int32_t>::max();
    if (block.isEmpty() || std::int64_t(m_nNextId) + std::int64_t(block.size()) >= kLastInt)
        return false;

    CActiveDocScope active(this);
    const int counterBefore = m_nNextId;
    CMemFile file(std::vector<std::uint8_t>(block.begin(), block.end()));
    file.SetFromOutside();
    Detached pasted;
    // A drawing with more identifiers than a file may hold could not be opened again.
    if (!ReadBlock(file, pasted) || m_nNextId > MAX_ID) {
        pasted.clear();
        m_nNextId = counterBefore;
        // A container read before the damage may have drawn its outlines.
        if (!m_rcDirty.IsEmpty())
            UpdateAllViews();
        return false;
    }

    const bool recording = m_journal.IsEnabled();
    if (recording) {
        // The step starts from the counter as it was before the block was read.
        const int counterAfter = m_nNextId;
        m_nNextId = counterBefore;
        m_journal.BeginUndoRecord(JournalOp::Paste);
        RecordSelectionUndo(JournalOp::Selection, 1);
        m_nNextId = counterAfter;
    }
    DeselectAll();
    if (recording)
        m_journal.WriteUndoInt(std::int32_t(pasted.size()));
    for (auto& owned : pasted) {
        CSlateBase* obj = owned.release();
        AddObject(obj); // drawn last, above everything that was there
        AddToSelection(obj);
        if (CChildContainer* container = AsContainer(obj))
            container->SetMode(1);
        if (recording)
            m_journal.WriteUndoInt(obj->GetId());
    }
    if (recording)
        m_journal.EndUndoRecord();
    if (!m_selection.empty())
        m_nState = InteractionState::Selected;
    UpdateToolInputs();
    SetModifiedFlag();
    UpdateAllViews();
    return true;
}
