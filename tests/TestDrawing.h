#pragma once
// Drawings through files and the clipboard, for tests that compare what comes back.

#include "document/SlateDoc.h"
#include "plane/base/PgFigure.h"
#include "plane/points/Points.h"
#include "platform/Archive.h"
#include "platform/MemFile.h"

#include <QByteArray>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::uint8_t> Save(CSlateDoc& doc)
{
    CMemFile f;
    CArchive ar(f, CArchive::store);
    doc.Serialize(ar);
    return f.Data();
}

// The drawing a file holds, or null when it is refused.
inline std::unique_ptr<CSlateDoc> Load(const std::vector<std::uint8_t>& bytes)
{
    auto doc = std::make_unique<CSlateDoc>();
    CMemFile f(bytes);
    CArchive ar(f, CArchive::load);
    if (!doc->Serialize(ar))
        return nullptr;
    return doc;
}

// `count` top-level figures of one free point each, `perRow` to a row 10 units apart;
// with `pairs` every other figure holds a second point beside the first.
inline void AddOnePointFigures(CSlateDoc& doc, int count, int perRow, bool pairs = false)
{
    for (int i = 0; i < count; ++i) {
        auto* f = new CPgFigure(true);
        doc.AddObject(f);
        f->AddChild(new CPgFreePoint(true, 10 * (i % perRow), 10 * (i / perRow)));
        if (pairs && i % 2)
            f->AddChild(new CPgFreePoint(true, 10 * (i % perRow) + 5, 10 * (i / perRow)));
    }
}

// Every plane object of a drawing, parts included, in drawing order.
inline std::vector<CPgObject*> PlaneObjects(const CSlateDoc& doc)
{
    std::vector<CPgObject*> found;
    const std::function<void(CPgObject*)> visit = [&](CPgObject* o) {
        found.push_back(o);
        o->ForEachPart(visit);
    };
    for (CSlateBase* obj : doc.GetObjects())
        if (obj->GetTypeCode() == TC_FIGURE)
            for (CPgObject* child : static_cast<CPgFigure*>(obj)->GetChildren())
                visit(child);
    return found;
}

// The clipboard block Copy makes of every container of the drawing.
inline QByteArray CopyAll(CSlateDoc& doc)
{
    CActiveDocScope active(&doc);
    CMemFile f;
    CArchive(f, CArchive::store).WriteInt32(std::int32_t(doc.GetObjects().size()));
    for (CSlateBase* obj : doc.GetObjects()) {
        CArchive(f, CArchive::store).WriteInt32(obj->GetTypeCode());
        obj->SaveTo(f);
    }
    return QByteArray(reinterpret_cast<const char*>(f.Data().data()), qsizetype(f.Data().size()));
}

// A figure's children and their parts with their types and what they are built on,
// parents named by their place in the figure rather than by identifier.
inline std::string Relations(const CSlateBase* obj)
{
    const auto* figure = static_cast<const CPgFigure*>(obj);
    std::vector<const CPgObject*> all;
    const std::function<void(const CPgObject*)> collect = [&](const CPgObject* o) {
        all.push_back(o);
        o->ForEachPart([&](CPgObject* part) { collect(part); });
    };
    for (const CPgObject* child : figure->GetChildren())
        collect(child);
    std::ostringstream out;
    for (const CPgObject* o : all) {
        out << o->GetTypeCode() << "(";
        o->ForEachParent([&](CPgObject* p) { out << " " << (std::find(all.begin(), all.end(), p) - all.begin()); });
        out << ") ";
    }
    return out.str();
}

// Identifiers of a figure's children and their parts, in drawing order.
inline std::vector<int> Ids(const CSlateBase* obj)
{
    std::vector<int> ids;
    const std::function<void(const CPgObject*)> add = [&](const CPgObject* o) {
        ids.push_back(o->GetId());
        o->ForEachPart([&](CPgObject* part) { add(part); });
    };
    for (const CPgObject* child : static_cast<const CPgFigure*>(obj)->GetChildren())
        add(child);
    return ids;
}
