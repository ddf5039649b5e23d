// CPgFigure's lifetime, its records in files and on the clipboard, the paste map
// and the identifier index.
#include "plane/base/PgFigure.h"

#include "plane/figure/FigureInternal.h"
#include "platform/Archive.h"
#include "platform/MemFile.h"

using figure_detail::AddDirty;
using figure_detail::Doc;
using figure_detail::ForEachPartDeep;

namespace {

// Smallest record a child can have: type code, base record, plane part.
constexpr std::size_t kMinChildRecord = 4 + CSlateBase::BASE_RECORD_SIZE + CPgObject::PLANE_RECORD_SIZE;

// The figure finds what is built on an object through its children's own parents,
// never through their parts'. So a part may hang only on its owner's other parts or
// on what its owner is built on: on anything else, deleting that parent would leave
// the part pointing at nothing. Every parent it follows must have been found, and
// none may be one of its owners.
bool PartsKeepToTheirChild(const CPgObject* child)
{
    bool sound = true;
    ForEachPartDeep(child, [&](CPgObject* part) {
        for (int i = 0; sound && i < part->GetParentCount(); ++i) {
            const CPgObject::ParentSlot& slot = part->GetParentSlot(i);
            if (!slot.active)
                continue;
            const CPgObject* parent = slot.obj;
            if (!parent) {
                sound = false;
                break;
            }
            for (const CPgObject* owner = part->GetPlaneOwner(); owner; owner = owner->GetPlaneOwner())
                if (owner == parent || owner == child) {
                    sound = owner != parent;
                    break;
                }
            const CPgObject* top = parent->GetTopObject();
            if (top != child && !child->DependsOn(top->GetId()))
                sound = false;
        }
    });
    return sound;
}

} // namespace

CPgFigure::CPgFigure() = default;

CPgFigure::CPgFigure(bool bAssignId) : CChildContainer(bAssignId, 0, 0) {}

CPgFigure::~CPgFigure()
{
    // Dependents go before what they are built on.
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it)
        delete *it;
}

// ---- Records ------------------------------------------------------------------

void CPgFigure::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        WriteBaseRecord(ar);
        ar.WriteInt32(std::int32_t(m_children.size()));
        for (CPgObject* child : m_children) {
            ar.WriteInt32(child->GetTypeCode());
            child->Serialize(ar);
        }
        return;
    }
    ReadBaseRecord(ar);
    ReadChildren(ar, false);
}

bool CPgFigure::ReadChildren(CArchive& ar, bool bPaste)
{
    const std::int32_t count = ar.ReadInt32();
    if (ar.Failed() || count < 0 || std::size_t(count) > ar.Remaining() / kMinChildRecord) {
        ar.SetError();
        return false;
    }
    m_children.reserve(m_children.size() + std::size_t(count));
    m_index.Reserve(m_index.Size() + std::size_t(count));
    for (std::int32_t i = 0; i < count; ++i) {
        const int code = ar.ReadInt32();
        CPgObject* child = ar.Failed() ? nullptr : CreateChild(code);
        if (!child) {
            ar.SetError();
            return false;
        }
        // In the list first, so the child finds its figure while it reads.
        m_children.push_back(child);
        if (bPaste)
            child->LoadFrom(ar.GetFile());
        else
            child->Serialize(ar);
        if (ar.Failed() || !PartsKeepToTheirChild(child)) {
            ar.SetError();
            return false;
        }
        // Identifiers must be unique within the drawing. One that an object only
        // borrowed while the file loads gives way to this record's own.
        bool duplicate = false;
        const auto claim = [&](int id) {
            if (!HoldsId(id))
                return;
            CPgObject* holder = FindChildOrPart(id);
            CDocServices* doc = Doc();
            duplicate = duplicate || !holder || !doc || !doc->ReleaseBorrowedId(holder);
        };
        std::vector<int> parts = PartIdsOf(child);
        claim(child->GetId());
        for (const int id : parts)
            claim(id);
        if (duplicate) {
            ar.SetError();
            return false;
        }
        // Nothing of a child just read is entered yet: no removal first.
        EnterChild(child, std::move(parts));
        ar.CountRecord();
    }
    return !ar.Failed();
}

std::vector<std::uint8_t> CPgFigure::OwnRecord()
{
    CMemFile file;
    CArchive ar(file, CArchive::store);
    Serialize(ar);
    return file.Data();
}

bool CPgFigure::RestoreOwnRecord(const std::vector<std::uint8_t>& bytes)
{
    std::vector<int> selected;
    for (CSlateBase* s : m_selected)
        selected.push_back(s->GetId());
    const int mode = m_nMode;
    DeselectAllChildren();
    m_dependents.clear();
    m_pHitChild = nullptr;
    m_pNewChild = m_pNewChild2 = m_pNewChild3 = nullptr;
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it)
        delete *it;
    m_children.clear();
    m_index.Clear();
    m_partIds.clear();
    CMemFile file{std::vector<std::uint8_t>(bytes)};
    CArchive ar(file, CArchive::load);
    Serialize(ar);
    if (ar.Failed())
        return false;
    for (int id : selected)
        if (CPgObject* child = FindChildOrPart(id))
            SelectChild(child);
    m_nMode = mode;
    return true;
}

void CPgFigure::SaveTo(CMemFile& file)
{
    CSlateBase::SaveTo(file);
    CArchive ar(file, CArchive::store);
    ar.WriteInt32(std::int32_t(m_children.size()));
    for (CPgObject* child : m_children) {
        ar.WriteInt32(child->GetTypeCode());
        child->SaveTo(file);
    }
}

void CPgFigure::LoadFrom(CMemFile& file)
{
    CSlateBase::LoadFrom(file);
    if (CDocServices* doc = Doc())
        m_nId = doc->TakeNextId(); // a pasted figure never keeps its clipboard identifier
    m_bPasting = true;
    CArchive ar(file, CArchive::load);
    if (file.Remaining() < 4)
        ar.SetError();
    const bool ok = !ar.Failed() && ReadChildren(ar, true);
    if (ok) {
        BeginMove(0, 0, 0);
        MoveDrag(0, 50, 50);
        EndMove(0, 50, 50);
        RecomputeBounds();
        AddDirty(GetBoundRect());
        DeselectAllChildren();
    }
    m_idMap.clear();
    m_bPasting = false;
    m_bLoadFailed = !ok;
}

CPgObject* CPgFigure::LookupPasted(int oldId) const
{
    if (oldId < 0) // "no object", whatever the block called its own objects
        return nullptr;
    const auto it = m_idMap.find(oldId);
    return it == m_idMap.end() ? nullptr : it->second;
}

// ---- Identifier index -----------------------------------------------------------

void CPgFigure::IndexChild(CPgObject* child)
{
    UnindexChild(child);
    EnterChild(child, PartIdsOf(child));
}

std::vector<int> CPgFigure::PartIdsOf(const CPgObject* child)
{
    std::vector<int> parts;
    ForEachPartDeep(child, [&](CPgObject* part) { parts.push_back(part->GetId()); });
    return parts;
}

void CPgFigure::EnterChild(CPgObject* child, std::vector<int>&& partIds)
{
    m_index.Insert(child->GetId(), child, true);
    for (const int id : partIds)
        m_index.Insert(id, child, false);
    if (!partIds.empty())
        m_partIds.emplace(child, std::move(partIds));
}

// The child's own identifier must be the one it was entered under: ChangeId takes
// the child out before it changes it.
void CPgFigure::UnindexChild(CPgObject* child)
{
    const auto eraseIfChild = [&](int id) { m_index.EraseIf(id, child); };
    eraseIfChild(child->GetId());
    if (m_partIds.empty())
        return;
    const auto it = m_partIds.find(child);
    if (it == m_partIds.end())
        return;
    for (int id : it->second)
        eraseIfChild(id);
    m_partIds.erase(it);
}

void CPgFigure::ChangeId(CPgObject* obj, int id)
{
    CPgObject* child = obj;
    for (int depth = 0; child && child->GetOwner() != this && depth < 16; ++depth)
        child = dynamic_cast<CPgObject*>(child->GetOwner());
    const bool ours = child && child->GetOwner() == this;
    if (ours)
        UnindexChild(child);
    obj->SetId(id);
    if (ours)
        IndexChild(child);
}

bool CPgFigure::IsBuiltOn(const CPgObject* obj) const
{
    bool built = false;
    const auto probe = [&](const CPgObject* o) {
        o->ForEachParent([&](CPgObject* parent) { built = built || parent == obj; });
    };
    for (const CPgObject* child : m_children) {
        probe(child);
        ForEachPartDeep(child, probe);
    }
    return built;
}

CPgObject* CPgFigure::FindChildOrPart(int id) const
{
    CPgObject* child = m_index.Find(id);
    if (!child)
        return nullptr;
    if (child->GetId() == id)
        return child;
    CPgObject* part = child->FindPart(id);
    return part && part != child && part->GetId() == id ? part : nullptr;
}
