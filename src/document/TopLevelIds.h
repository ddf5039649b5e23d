#pragma once
// Lookup of top-level objects by identifier for the replay of one journal record.

#include "core/SlateBase.h"
#include "core/TypeCodes.h"
#include "document/SlateDoc.h"

#include <unordered_map>

inline bool IsTopLevelCode(int type) { return type == TC_FIGURE || type == TC_COORD_SYSTEM; }

// The drawing's top-level objects by identifier, for a record that names many of
// them: one map instead of one walk through the drawing each. Identifiers are unique
// in the drawing, so one not among the top-level objects is no top-level object's;
// a record naming few is looked up the ordinary way (Find answers null).
class CTopLevelIds {
public:
    CTopLevelIds(const CSlateDoc& doc, int named)
    {
        if (named < kWorthAMap)
            return;
        m_bBuilt = true;
        m_ids.reserve(doc.GetObjects().size());
        for (CSlateBase* obj : doc.GetObjects())
            m_ids.emplace(obj->GetId(), obj); // the first one, as a walk finds it
    }
    CSlateBase* Find(int id) const
    {
        const auto it = m_bBuilt ? m_ids.find(id) : m_ids.end();
        return it != m_ids.end() ? it->second : nullptr;
    }
    bool IsBuilt() const { return m_bBuilt; }
    void Add(CSlateBase* obj)
    {
        if (m_bBuilt)
            m_ids.emplace(obj->GetId(), obj);
    }

private:
    static constexpr int kWorthAMap = 8;
    bool m_bBuilt = false;
    std::unordered_map<int, CSlateBase*> m_ids;
};

