#pragma once
// What the files of CPgFigure share: the active document's services and a walk
// over the parts a child owns, however deep.

#include "core/DocServices.h"
#include "plane/base/PgObject.h"

#include <functional>

namespace figure_detail {

inline CDocServices* Doc() { return GetActiveServices(); }

inline void AddDirty(const CRect& rc)
{
    if (CDocServices* doc = Doc())
        doc->AddDirtyRect(rc);
}

inline void ForEachPartDeep(const CPgObject* obj, const std::function<void(CPgObject*)>& fn, int depth = 0)
{
    if (depth > 8)
        return;
    obj->ForEachPart([&](CPgObject* part) {
        if (!part)
            return;
        fn(part);
        ForEachPartDeep(part, fn, depth + 1);
    });
}

} // namespace figure_detail
