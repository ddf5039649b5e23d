// The drawing file: header, top-level list, and the checks that keep a damaged file
// from becoming a drawing.
#include "document/SlateDoc.h"

#include "analytic/XyCoordSystem.h"
#include "core/SlateBase.h"
#include "plane/base/PgFigure.h"
#include "platform/Archive.h"
#include "platform/DialogHost.h"
#include "platform/MemFile.h"
#include "platform/Progress.h"
#include "platform/SafeSave.h"
#include "resources/Strings.h"

#include <QFile>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <unordered_set>

namespace {

// Smallest top-level entry: type code, base record, child count.
constexpr std::size_t kMinTopLevelRecord = 4 + CSlateBase::BASE_RECORD_SIZE + 4;

// The identifiers the records hold: a repeat refuses the file, and a borrower may
// keep only one no record holds. Drawings made here number their objects densely,
// so a bit per identifier of their range is the usual form (sorting a hundred
// thousand of them cost a sixth of the whole load); a sparse range is sorted.
class HeldIds {
public:
    // Takes non-negative identifiers; false when one repeats.
    bool Assign(std::vector<int>&& ids, int lo, int hi)
    {
        m_lo = lo;
        const std::int64_t range = std::int64_t(hi) - lo + 1;
        if (ids.empty() || range > 64 * std::int64_t(ids.size()) + 4096) {
            m_bits.clear();
            m_sorted = std::move(ids);
            std::sort(m_sorted.begin(), m_sorted.end());
            return std::adjacent_find(m_sorted.begin(), m_sorted.end()) == m_sorted.end();
        }
        m_sorted.clear();
        m_bits.assign(std::size_t((range + 63) / 64), 0);
        for (const int id : ids) {
            const auto at = std::size_t(id - lo);
            const std::uint64_t bit = std::uint64_t(1) << (at % 64);
            if (m_bits[at / 64] & bit)
                return false;
            m_bits[at / 64] |= bit;
        }
        return true;
    }

    bool Contains(int id) const
    {
        if (m_bits.empty())
            return std::binary_search(m_sorted.begin(), m_sorted.end(), id);
        if (id < m_lo || std::int64_t(id) - m_lo >= std::int64_t(m_bits.size()) * 64)
            return false;
        const auto at = std::size_t(id - m_lo);
        return (m_bits[at / 64] >> (at % 64)) & 1;
    }

private:
    int m_lo = 0;
    std::vector<std::uint64_t> m_bits; // empty: the sorted list holds them
    std::vector<int> m_sorted;
};

// Every object of a figure that holds an identifier: itself, its children, their parts.
template <class Fn>
void ForEachIdHolder(const CSlateBase* obj, Fn&& fn)
{
    fn(obj);
    if (obj->GetTypeCode() == TC_COORD_SYSTEM)
        for (const CXyCurve* curve : static_cast<const CXyCoordSystem*>(obj)->GetCurves())
            fn(curve);
    if (obj->GetTypeCode() != TC_FIGURE)
        return;
    std::function<void(CPgObject*)> parts = [&](CPgObject* part) {
        fn(part);
        part->ForEachPart(parts);
    };
    for (const CPgObject* child : static_cast<const CPgFigure*>(obj)->GetChildren()) {
        fn(child);
        child->ForEachPart(parts);
    }
}

} // namespace

CSlateBase* CSlateDoc::CreateTopLevel(int typeCode)
{
    switch (typeCode) {
    case TC_FIGURE: return new CPgFigure();
    case TC_COORD_SYSTEM: return new CXyCoordSystem();
    default: return nullptr;
    }
}

void CSlateDoc::DeleteAllObjects()
{
    DeselectAll();
    for (CSlateBase* obj : m_objects)
        delete obj;
    m_objects.clear();
    m_figures.clear();
    m_toolInputs.clear();
}

bool CSlateDoc::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteBytes(m_header, sizeof m_header);
        ar.WriteInt32(std::int32_t(m_objects.size()));
        ar.WriteInt32(m_nNextId);
        for (CSlateBase* obj : m_objects) {
            ar.WriteInt32(obj->GetTypeCode());
            obj->Serialize(ar);
        }
        return true;
    }
    ar.GetFile().SetFromOutside();
    std::uint8_t header[5] = {};
    ar.ReadBytes(header, sizeof header);
    if (ar.Failed() || header[0] != 'F' || header[1] != 'I' || header[2] != 0 || header[3] != 2) {
        ShowMessage(kMsgNotFiguraFile);
        return false;
    }
    if (!LoadObjects(ar)) {
        DeleteAllObjects();
        m_nNextId = 0;
        return false;
    }
    std::memcpy(m_header, header, sizeof header);
    return true;
}

bool CSlateDoc::LoadObjects(CArchive& ar)
{
    const std::int32_t count = ar.ReadInt32();
    const std::int32_t nextId = ar.ReadInt32();
    if (ar.Failed() || count < 0 || std::size_t(count) > ar.Remaining() / kMinTopLevelRecord)
        return false;
    CActiveDocScope active(this); // objects that read find this document
    m_load = FileLoad{nextId, MAX_ID, {}, {}};
    struct EndLoad {
        std::optional<FileLoad>& load;
        ~EndLoad() { load.reset(); }
    } endLoad{m_load};
    for (std::int32_t i = 0; i < count; ++i) {
        const int code = ar.ReadInt32();
        CSlateBase* obj = ar.Failed() ? nullptr : CreateTopLevel(code);
        if (!obj)
            return false;
        obj->Serialize(ar);
        if (ar.Failed()) {
            delete obj;
            return false;
        }
        // A new object each time: nothing to look for in the lists first.
        m_objects.push_back(obj);
        if (code == TC_FIGURE)
            m_figures.push_back(obj);
        ar.CountRecord();
        if (ar.Failed())
            return false;
    }
    // Identifiers are unique in the drawing, and the counter continues past them all.
    // Negative ones are refused: -1 marks "no object" in every record.
    std::vector<int> ids;
    ids.reserve(std::size_t(count) + m_load->borrowers.size());
    int minId = MAX_ID;
    int maxId = -1;
    bool bad = false;
    for (const CSlateBase* obj : m_objects) {
        ForEachIdHolder(obj, [&](const CSlateBase* holder) {
            if (!m_load->borrowed.empty() && m_load->borrowed.count(holder))
                return;
            const int id = holder->GetId();
            bad = bad || id < 0;
            ids.push_back(id);
            minId = std::min(minId, id);
            maxId = std::max(maxId, id);
        });
    }
    if (bad || maxId >= MAX_ID || nextId > MAX_ID)
        return false;
    HeldIds held;
    if (!held.Assign(std::move(ids), minId, maxId))
        return false;
    std::unordered_set<int> claimed; // by the borrowers below
    const auto take = [&](int id) { return !held.Contains(id) && claimed.insert(id).second; };
    m_nNextId = std::max(nextId, maxId + 1);
    // A borrowed identifier stays where no record of the file holds it; a
    // provisional one, or one another figure holds, is replaced by a fresh one.
    // Nothing can be built on a provisional identifier: it would have to come from
    // a record whose own identifier lies above MAX_ID, refused above.
    for (CPgObject* obj : m_load->borrowers) {
        const int id = obj->GetId();
        if (id < MAX_ID && take(id))
            continue;
        CPgFigure* figure = obj->GetFigure();
        if (!figure || (id < MAX_ID && figure->IsBuiltOn(obj)))
            return false;
        figure->ChangeId(obj, TakeNextId());
        claimed.insert(obj->GetId());
    }
    if (m_nNextId > MAX_ID)
        return false;
    UpdateToolInputs();
    return true;
}

int CSlateDoc::BorrowId(CSlateBase* base, int wanted)
{
    if (!base || !IsPlaneObjectCode(base->GetTypeCode()))
        return TakeNextId();
    auto* obj = static_cast<CPgObject*>(base);
    // Every identifier comes from the document's counter, and a file stores the
    // counter past all it handed out, so a foot's identifier saved with the drawing
    // lies below the stored counter (the live one for a record read into a drawing
    // in memory). A value at or past it never named the foot, and keeping it would
    // leave the counter at an identifier already taken.
    const int bound = m_load ? m_load->nFileNextId : m_nNextId;
    if (wanted > 0 && wanted < bound && wanted < MAX_ID) {
        if (m_load) {
            m_load->borrowers.push_back(obj);
            m_load->borrowed.insert(obj);
        }
        return wanted;
    }
    if (!m_load)
        return TakeNextId();
    m_load->borrowers.push_back(obj);
    m_load->borrowed.insert(obj);
    return m_load->nProvisional++;
}

bool CSlateDoc::ReleaseBorrowedId(CSlateBase* base)
{
    if (!base || !IsPlaneObjectCode(base->GetTypeCode()))
        return false;
    auto* obj = static_cast<CPgObject*>(base);
    if (!m_load || !m_load->borrowed.count(obj))
        return false;
    CPgFigure* figure = obj->GetFigure();
    if (!figure || figure->IsBuiltOn(obj))
        return false;
    figure->ChangeId(obj, m_load->nProvisional++);
    return true;
}

namespace {

// Hands the reports on and makes the loading document the active one again after
// each: a window showing the progress may have run events that activated another.
class LoadingProgress : public CProgress {
public:
    LoadingProgress(CProgress& inner, CSlateDoc* doc) : m_inner(inner), m_pDoc(doc) {}
    bool Advance(std::uint64_t done, std::uint64_t total) override
    {
        const bool go = m_inner.Advance(done, total);
        CSlateDoc::SetActive(m_pDoc);
        return go;
    }

private:
    CProgress& m_inner;
    CSlateDoc* m_pDoc;
};

} // namespace

bool CSlateDoc::LoadFile(const QString& path, QString* error, CProgress* progress)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // The header first: anything else is refused before the rest is read, and no
    // more is read than the file's size says.
    const QByteArray head = file.read(sizeof m_header);
    const bool foreign = head.size() < 5 || head[0] != 'F' || head[1] != 'I' || head[2] != 0 || head[3] != 2;
    std::vector<std::uint8_t> bytes(head.begin(), head.end());
    CMemFile mem;
    bool readFailed = false;
    if (foreign) {
        mem = CMemFile(std::move(bytes));
    } else if (file.isSequential()) {
        const QByteArray rest = file.readAll();
        bytes.insert(bytes.end(), rest.begin(), rest.end());
        mem = CMemFile(std::move(bytes));
    } else {
        // Read as the records ask: the file is never held whole in memory.
        const qint64 size = std::max(file.size(), qint64(head.size()));
        mem = CMemFile::Streamed(std::move(bytes), std::size_t(size), [&file, &readFailed](void* dst, std::size_t n) {
            const qint64 got = file.read(static_cast<char*>(dst), qint64(n));
            readFailed = readFailed || got < 0;
            return got > 0 ? std::size_t(got) : std::size_t(0);
        });
    }
    CArchive ar(mem, CArchive::load);
    std::optional<LoadingProgress> reports;
    if (progress)
        ar.SetProgress(&reports.emplace(*progress, this));
    if (!Serialize(ar)) {
        // A foreign header has been reported already, with the program's message;
        // a cancelled load needs no word.
        if (error)
            *error = foreign || ar.Cancelled() ? QString()
                : readFailed ? file.errorString()
                             : QStringLiteral("the drawing is damaged and cannot be opened.");
        return false;
    }
    // A Cancel pressed at the last report is heard too, however few reports there were.
    if (progress && !progress->Advance(mem.GetLength(), mem.GetLength())) {
        DeleteAllObjects();
        m_nNextId = 0;
        if (error)
            *error = QString();
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

QString CSlateDoc::UnusableExpressionNotice() const
{
    int count = 0;
    const std::string* first = nullptr;
    for (const CSlateBase* obj : m_objects)
        if (const auto* system = dynamic_cast<const CXyCoordSystem*>(obj))
            for (const CXyCurve* curve : system->GetCurves())
                if (const std::string* text = curve->BrokenExpression()) {
                    if (!first)
                        first = text;
                    ++count;
                }
    if (count == 0)
        return {};
    if (count > 1)
        return QStringLiteral("%1 curve expressions do not compile; those curves are not drawn.").arg(count);
    return QStringLiteral("The curve expression \"%1\" does not compile; the curve is not drawn.")
        .arg(ShortenedForMessage(DecodeStoredText(*first)));
}

bool CSlateDoc::SaveFile(const QString& path, QString* error)
{
    CMemFile mem;
    CArchive ar(mem, CArchive::store);
    Serialize(ar);
    const auto& data = mem.Data();
    if (!SaveWholeFile(path, QByteArrayView(data.data(), qsizetype(data.size())), error))
        return false;
    SetModifiedFlag(false);
    return true;
}
