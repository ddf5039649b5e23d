#pragma once
// A drawing in a form that undo and redo must give back exactly.

#include "analytic/XyCoordSystem.h"
#include "document/SlateDoc.h"
#include "plane/base/PgFigure.h"
#include "platform/Archive.h"
#include "platform/MemFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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

// Compares two canonical forms row by row and, when they differ, names the first few
// objects that do, each row cut to a window around its first difference: a long
// session's drawing has thousands of rows, far too many for a full diff.
inline testing::AssertionResult SameCanon(const std::string& actual, const std::string& expected,
                                          std::size_t maxObjects = 4, std::size_t window = 160)
{
    if (actual == expected)
        return testing::AssertionSuccess();
    const auto rows = [](const std::string& s) {
        std::map<std::string, std::string> out; // the key sorts like the form: "next" first, then by id
        std::istringstream in(s);
        for (std::string line; std::getline(in, line);) {
            const std::size_t colon = line.find(':');
            std::string key = line.substr(0, colon == std::string::npos ? line.find(' ') : colon);
            if (!key.empty() && key.find_first_not_of("0123456789") == std::string::npos)
                key = std::string(12 - std::min<std::size_t>(12, key.size()), '0') + key;
            out[key] = line;
        }
        return out;
    };
    const auto a = rows(actual), e = rows(expected);
    std::vector<std::string> keys;
    for (const auto& [k, row] : a)
        if (auto it = e.find(k); it == e.end() || it->second != row)
            keys.push_back(k);
    for (const auto& [k, row] : e)
        if (!a.count(k))
            keys.push_back(k);
    std::sort(keys.begin(), keys.end());
    const auto cut = [&](const std::string& row, std::size_t at) {
        const std::size_t from = at > window / 2 ? at - window / 2 : 0;
        std::string s = from > 0 ? "[from char " + std::to_string(from) + "] ..." : "";
        s += row.substr(from, window);
        if (from + window < row.size())
            s += "... [" + std::to_string(row.size() - from - window) + " chars more]";
        return s;
    };
    auto result = testing::AssertionFailure();
    result << keys.size() << " of " << std::max(a.size(), e.size()) << " rows differ";
    if (keys.size() > maxObjects)
        result << ", the first " << maxObjects << " shown";
    result << ":";
    for (std::size_t i = 0; i < keys.size() && i < maxObjects; ++i) {
        const auto ia = a.find(keys[i]), ie = e.find(keys[i]);
        if (ia == a.end()) {
            result << "\n  missing:   " << cut(ie->second, 0);
            continue;
        }
        if (ie == e.end()) {
            result << "\n  unexpected: " << cut(ia->second, 0);
            continue;
        }
        const std::string &x = ia->second, &y = ie->second;
        const std::size_t at = std::mismatch(x.begin(), x.begin() + std::ptrdiff_t(std::min(x.size(), y.size())),
                                             y.begin()).first - x.begin();
        result << "\n  expected: " << cut(y, at) << "\n  actual:   " << cut(x, at);
    }
    return result;
}
