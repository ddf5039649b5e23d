#pragma once
// A drawing in a form that undo and redo must give back exactly.

#include "analytic/XyCoordSystem.h"
#include "document/SlateDoc.h"
#include "plane/PgFigure.h"
#include "platform/Archive.h"
#include "platform/MemFile.h"

#include <functional>
#include <map>
#include <sstream>
#include <string>

// Everything undo and redo must restore, sorted by identifier (restored children
// may come back in another drawing order). Without geometry only each object's
// type, owner and parents remain.
inline std::string Canon(const CSlateDoc& doc, bool bGeometry = true)
{
    std::map<int, std::string> rows;
    const std::function<void(const CPgObject*)> add = [&](const CPgObject* o) {
        std::ostringstream row;
        const CRect r = o->GetBoundRect();
        row << o->GetTypeCode() << " owner " << (o->GetOwner() ? o->GetOwner()->GetId() : -1);
        if (bGeometry)
            row << " rect " << r.left << "," << r.top << "," << r.right << "," << r.bottom << " attr "
                << o->GetLineAttr().nStyle << "/" << o->GetLineAttr().nWidth << " fill " << o->GetFillColor();
        row << " parents";
        o->ForEachParent([&](CPgObject* p) { row << " " << (p ? p->GetId() : -1); });
        rows[o->GetId()] = row.str();
        o->ForEachPart([&](CPgObject* part) { add(part); });
    };
    for (const CSlateBase* obj : doc.GetObjects()) {
        rows[obj->GetId()] = "container " + std::to_string(obj->GetTypeCode());
        if (obj->GetTypeCode() == TC_FIGURE)
            for (const CPgObject* child : static_cast<const CPgFigure*>(obj)->GetChildren())
                add(child);
        if (obj->GetTypeCode() == TC_COORD_SYSTEM) {
            // The whole record: frame, attributes and every curve in drawing order.
            CMemFile file;
            CArchive ar(file, CArchive::store);
            const_cast<CSlateBase*>(obj)->Serialize(ar);
            std::ostringstream row;
            row << "container 2001";
            if (bGeometry)
                for (std::uint8_t b : file.Data())
                    row << ' ' << int(b);
            rows[obj->GetId()] = row.str();
        }
    }
    std::ostringstream out;
    out << "next " << doc.m_nNextId << "\n";
    for (const auto& [id, row] : rows)
        out << id << ": " << row << "\n";
    return out.str();
}
