#pragma once
// Drawing files of free points for the opening benchmarks: the same points either
// one to a figure or all in one figure. They are written as the drawing file is,
// through the document's own records, one figure at a time, so that making a file
// of a million figures never holds them all.

#include "core/TypeCodes.h"
#include "document/SlateDoc.h"
#include "plane/base/PgFigure.h"
#include "plane/points/Points.h"
#include "platform/Archive.h"
#include "platform/MemFile.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <memory>

namespace bench {

// Writes `figures` figures of `pointsEach` free points each, the points on a grid
// 10 units apart. False when the file could not be written.
inline bool WritePointDrawing(const QString& path, int figures, int pointsEach)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    CSlateDoc doc;
    CActiveDocScope active(&doc);
    doc.m_journal.Enable(false);
    const std::int64_t ids = std::int64_t(figures) * (1 + std::int64_t(pointsEach));
    CMemFile mem;
    CArchive ar(mem, CArchive::store);
    ar.WriteBytes(doc.m_header, sizeof doc.m_header);
    ar.WriteInt32(figures);
    ar.WriteInt32(std::int32_t(ids));
    const auto flush = [&] {
        const auto& data = mem.Data();
        const bool ok = out.write(reinterpret_cast<const char*>(data.data()), qint64(data.size())) == qint64(data.size());
        mem.SetLength(0);
        mem.Seek(0);
        return ok;
    };
    int k = 0; // points placed so far
    for (int f = 0; f < figures; ++f) {
        auto figure = std::make_unique<CPgFigure>(true);
        for (int i = 0; i < pointsEach; ++i, ++k)
            figure->AppendRestored(new CPgFreePoint(true, 20 + (k % 1000) * 10, 20 + (k / 1000) * 10), [] {});
        figure->RecomputeBounds();
        ar.WriteInt32(TC_FIGURE);
        figure->Serialize(ar);
        if (mem.GetLength() > (std::size_t(1) << 20) && !flush())
            return false;
    }
    return flush() && doc.m_nNextId == ids && out.flush();
}

} // namespace bench
