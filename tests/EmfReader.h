#pragma once
// Enhanced metafiles read back record by record, for tests that check what was written.
#include "platform/EmfDevice.h"

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QtEndian>

#include <gtest/gtest.h>

#include <vector>

// One record: its type and its bytes, head included; fields are read by byte offset.
struct EmfRecord {
    quint32 type = 0;
    QByteArray bytes;
    qint32 Int(int at) const { return qFromLittleEndian<qint32>(bytes.constData() + at); }
    QRect Rect(int at) const { return QRect(QPoint(Int(at), Int(at + 4)), QPoint(Int(at + 8), Int(at + 12))); }
};

// The records of a metafile; a record that does not fit or a size that is no
// multiple of four fails the test.
inline std::vector<EmfRecord> ReadEmf(const QByteArray& bytes)
{
    std::vector<EmfRecord> out;
    qsizetype at = 0;
    while (at < bytes.size()) {
        EXPECT_LE(at + 8, bytes.size()) << "record head cut at " << at;
        if (at + 8 > bytes.size())
            break;
        const quint32 type = qFromLittleEndian<quint32>(bytes.constData() + at);
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        EXPECT_GE(size, 8u) << "at " << at;
        EXPECT_EQ(size % 4, 0u) << "at " << at;
        EXPECT_LE(at + qsizetype(size), bytes.size()) << "at " << at;
        if (size < 8 || at + qsizetype(size) > bytes.size())
            break;
        out.push_back({type, bytes.mid(at, size)});
        at += size;
    }
    return out;
}

// The points of every line and area record, as the metafile has them.
inline std::vector<std::vector<QPoint>> Outlines(const std::vector<EmfRecord>& records)
{
    std::vector<std::vector<QPoint>> out;
    for (const EmfRecord& r : records) {
        if (r.type == emf::EMR_POLYLINE || r.type == emf::EMR_POLYGON) {
            std::vector<QPoint> pts;
            for (int i = 0; i < r.Int(24); ++i)
                pts.emplace_back(r.Int(28 + 8 * i), r.Int(32 + 8 * i));
            out.push_back(pts);
        } else if (r.type == emf::EMR_POLYPOLYLINE || r.type == emf::EMR_POLYPOLYGON) {
            const int polys = r.Int(24);
            int at = 32 + 4 * polys;
            for (int k = 0; k < polys; ++k) {
                std::vector<QPoint> pts;
                for (int i = 0; i < r.Int(32 + 4 * k); ++i, at += 8)
                    pts.emplace_back(r.Int(at), r.Int(at + 4));
                out.push_back(pts);
            }
        }
    }
    return out;
}

inline bool HasOutline(const std::vector<EmfRecord>& records, const std::vector<QPoint>& wanted)
{
    for (const auto& pts : Outlines(records))
        if (pts == wanted)
            return true;
    return false;
}

