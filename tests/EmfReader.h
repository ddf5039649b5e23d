/*
 * Splits the bytes of an enhanced metafile into records and lets a test check them in two ways: by
 * comparing exact integer outlines, or by painting the records into a QImage. ReadEmf comes first,
 * and its vector feeds Outlines, VisibleDrawing and PlayEmf. ReadEmf checks only the framing, so
 * the later readers assume a record is long enough for the fields of its type. Order carries
 * meaning: clip, object and colour records set state that later drawing records use. The result of
 * VisibleDrawing has lost those records, so it suits counting and inspecting, not playing.
 */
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
    // Offsets count from the start of the record, so the first field after type and size is at 8.
    // Nothing is range-checked here; the caller must know that the record reaches at + 4.
    qint32 Int(int at) const { return qFromLittleEndian<qint32>(bytes.constData() + at); }
    // Both corners are inclusive, as QRect takes them: left 10 and right 19 give a width of 10.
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
        // EXPECT_LE records a failure but does not return, so the loop has to stop itself before
        // reading past the end.
        if (at + 8 > bytes.size())
            break;
        const quint32 type = qFromLittleEndian<quint32>(bytes.constData() + at);
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        EXPECT_GE(size, 8u) << "at " << at;
        EXPECT_EQ(size % 4, 0u) << "at " << at;
        EXPECT_LE(at + qsizetype(size), bytes.size()) << "at " << at;
        // A size below 8 would advance too little, and a size of 0 would loop forever. A size that
        // merely is no multiple of four fails the test, yet reading goes on.
        if (size < 8 || at + qsizetype(size) > bytes.size())
            break;
        // mid() copies the bytes, so the records stay valid after the input is gone.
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
            // The point count is at 24 and the points follow from 28, eight bytes each: point 2
            // has its x at 44 and its y at 48.
            for (int i = 0; i < r.Int(24); ++i)
                pts.emplace_back(r.Int(28 + 8 * i), r.Int(32 + 8 * i));
            out.push_back(pts);
        } else if (r.type == emf::EMR_POLYPOLYLINE || r.type == emf::EMR_POLYPOLYGON) {
            const int polys = r.Int(24);
            // The points start after the table of counts at 32. With two outlines of 3 and 2
            // points they start at 40, and the second outline at 40 + 3 * 8 = 64; that is why the
            // offset runs on across the outer loop.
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

// Matches only the same points in the same order from the same start; a polygon written from
// another corner or in the other direction is not found.
inline bool HasOutline(const std::vector<EmfRecord>& records, const std::vector<QPoint>& wanted)
{
    for (const auto& pts : Outlines(records))
        if (pts == wanted)
            return true;
    return false;
}


// ---- Playing a metafile back ----------------------------------------------------------
// What the records show, the way a desktop's metafile player draws them: objects made
// and selected by handle, the clip region replaced as the records say, no
// antialiasing. Enough of the format for the records our engine writes.

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>

namespace emf_replay {

// The lowest byte is red: 0x000080ff gives red 255, green 128, blue 0.
inline QColor ColorOf(quint32 ref) { return QColor(int(ref & 0xff), int((ref >> 8) & 0xff), int((ref >> 16) & 0xff)); }

inline Qt::BrushStyle HatchOf(int hatch)
{
    switch (hatch) {
    case 0: return Qt::HorPattern;
    case 1: return Qt::VerPattern;
    case 2: return Qt::FDiagPattern;
    case 3: return Qt::BDiagPattern;
    case 4: return Qt::CrossPattern;
    default: return Qt::DiagCrossPattern;
    }
}

// Reads the same layout as Outlines, but into the type QPainter takes. Any type other than the two
// single-outline ones is read as a multi-outline record, so the caller must pass only the four
// line and area types.
inline std::vector<QPolygon> Polygons(const EmfRecord& r)
{
    std::vector<QPolygon> out;
    if (r.type == emf::EMR_POLYLINE || r.type == emf::EMR_POLYGON) {
        QPolygon poly;
        for (int i = 0; i < r.Int(24); ++i)
            poly << QPoint(r.Int(28 + 8 * i), r.Int(32 + 8 * i));
        out.push_back(poly);
    } else {
        const int polys = r.Int(24);
        int at = 32 + 4 * polys;
        for (int k = 0; k < polys; ++k) {
            QPolygon poly;
            for (int i = 0; i < r.Int(32 + 4 * k); ++i, at += 8)
                poly << QPoint(r.Int(at), r.Int(at + 4));
            out.push_back(poly);
        }
    }
    return out;
}

// The clip a region record selects; none for a record without region data.
inline std::optional<QRegion> ClipOf(const EmfRecord& r)
{
    // No region data means no clipping at all, unlike a region with zero rectangles, which is
    // returned empty and lets nothing show.
    if (r.Int(8) == 0)
        return std::nullopt;
    QRegion region;
    const int n = r.Int(24);
    for (int i = 0; i < n; ++i) {
        const int at = 48 + 16 * i;
        // The rectangles exclude their right and bottom edges while QRect includes them, hence the
        // - 1: left 10 and right 20 cover columns 10 to 19.
        region += QRect(QPoint(r.Int(at), r.Int(at + 4)), QPoint(r.Int(at + 8) - 1, r.Int(at + 12) - 1));
    }
    return region;
}

// Where a drawing record can put pixels, device pixels (inclusive).
inline QRect BoundsOf(const EmfRecord& r)
{
    // A pixel record holds its position at 8 and no rectangle, so a one-pixel rectangle is made
    // for it.
    if (r.type == emf::EMR_SETPIXELV)
        return QRect(r.Int(8), r.Int(12), 1, 1);
    return r.Rect(8);
}

} // namespace emf_replay

// Records that put pixels on the page.
inline bool IsDrawingRecord(quint32 type)
{
    using namespace emf;
    return type == EMR_POLYGON || type == EMR_POLYLINE || type == EMR_POLYPOLYLINE || type == EMR_POLYPOLYGON ||
           type == EMR_ELLIPSE || type == EMR_SETPIXELV || type == EMR_EXTTEXTOUTW;
}

// The drawing records the clip in force lets show: a record the clip cuts away
// entirely counts as not drawn.
inline std::vector<EmfRecord> VisibleDrawing(const std::vector<EmfRecord>& records)
{
    std::vector<EmfRecord> out;
    // Empty until a clip record sets it, and then everything counts as visible. The test uses
    // bounding rectangles, so a shape whose bounds touch the clip is kept even if its own pixels
    // miss it.
    std::optional<QRegion> clip;
    for (const EmfRecord& r : records) {
        if (r.type == emf::EMR_EXTSELECTCLIPRGN)
            clip = emf_replay::ClipOf(r);
        else if (IsDrawingRecord(r.type) && (!clip || clip->intersects(emf_replay::BoundsOf(r))))
            out.push_back(r);
    }
    return out;
}

// The records drawn on white at their device pixels.
inline QImage PlayEmf(const std::vector<EmfRecord>& records, QSize size)
{
    using namespace emf;
    using namespace emf_replay;
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    std::map<quint32, QPen> pens;
    std::map<quint32, QBrush> brushes;
    std::map<quint32, QFont> fonts;
    std::map<quint32, int> escapements;
    // These defaults apply until a record selects something else. The selected objects are copies,
    // so deleting a handle does not disturb the one in use.
    QPen pen(Qt::black, 0);
    QBrush brush(Qt::white);
    QFont font;
    int escapement = 0;
    QColor textColor(Qt::black);
    Qt::FillRule fill = Qt::OddEvenFill;
    for (const EmfRecord& r : records) {
        switch (r.type) {
        case EMR_EXTCREATEPEN: {
            const quint32 style = quint32(r.Int(28));
            const int width = r.Int(32);
            // Without bit 0x10000 the recorded width is ignored and 0 gives Qt's cosmetic pen, one
            // pixel wide. Style 0x12201 makes a dashed pen of the recorded width with flat caps
            // and miter joins.
            QPen made(ColorOf(quint32(r.Int(40))), (style & 0x10000) ? width : 0);
            switch (style & 0xf) {
            case 1: made.setStyle(Qt::DashLine); break;
            case 2: made.setStyle(Qt::DotLine); break;
            case 3: made.setStyle(Qt::DashDotLine); break;
            case 4: made.setStyle(Qt::DashDotDotLine); break;
            case 5: made.setStyle(Qt::NoPen); break;
            default: break;
            }
            made.setCapStyle((style & 0x200) ? Qt::FlatCap : (style & 0x100) ? Qt::SquareCap : Qt::RoundCap);
            made.setJoinStyle((style & 0x2000) ? Qt::MiterJoin : (style & 0x1000) ? Qt::BevelJoin : Qt::RoundJoin);
            pens[quint32(r.Int(8))] = made;
            break;
        }
        case EMR_CREATEBRUSHINDIRECT: {
            const int style = r.Int(12);
            const QColor c = ColorOf(quint32(r.Int(16)));
            brushes[quint32(r.Int(8))] = style == 1 ? QBrush(Qt::NoBrush)
                                         : style == 2 ? QBrush(c, HatchOf(r.Int(20)))
                                                      : QBrush(c);
            break;
        }
        case EMR_EXTCREATEFONTINDIRECTW: {
            // No length is passed, so the face name at 40 must end with a zero character.
            QFont made(QString::fromUtf16(reinterpret_cast<const char16_t*>(r.bytes.constData() + 40)));
            // The height may be negative, and Qt needs a pixel size above zero: -32 becomes 32,
            // and 0 becomes 1.
            made.setPixelSize(std::max(1, std::abs(r.Int(12))));
            made.setWeight(QFont::Weight(std::clamp(r.Int(28), 100, 900)));
            made.setItalic(r.bytes[32] != 0);
            made.setUnderline(r.bytes[33] != 0);
            fonts[quint32(r.Int(8))] = made;
            // QFont has no angle, so the escapement is kept beside it under the same handle.
            escapements[quint32(r.Int(8))] = r.Int(20);
            break;
        }
        case EMR_SELECTOBJECT: {
            const quint32 h = quint32(r.Int(8));
            // The two fixed handles are tested before the maps because no record creates them. A
            // handle found nowhere leaves the current objects as they are.
            if (h == 0x80000008)
                pen = QPen(Qt::NoPen);
            else if (h == 0x80000005)
                brush = QBrush(Qt::NoBrush);
            else if (pens.count(h))
                pen = pens[h];
            else if (brushes.count(h))
                brush = brushes[h];
            else if (fonts.count(h)) {
                font = fonts[h];
                escapement = escapements[h];
            }
            break;
        }
        case EMR_DELETEOBJECT:
            // The record does not tell the kind of object, so the handle is erased from each map.
            // Otherwise a number reused for a brush would still find the old pen, which is looked
            // up first. A leftover escapement is harmless, as it is read only when the font
            // exists.
            pens.erase(quint32(r.Int(8)));
            brushes.erase(quint32(r.Int(8)));
            fonts.erase(quint32(r.Int(8)));
            break;
        case EMR_SETPOLYFILLMODE: fill = r.Int(8) == 2 ? Qt::WindingFill : Qt::OddEvenFill; break;
        case EMR_SETTEXTCOLOR: textColor = ColorOf(quint32(r.Int(8))); break;
        case EMR_EXTSELECTCLIPRGN: {
            const auto clip = ClipOf(r);
            if (clip)
                p.setClipRegion(*clip);
            else
                p.setClipping(false);
            break;
        }
        case EMR_POLYLINE:
        case EMR_POLYPOLYLINE:
            p.setPen(pen);
            for (const QPolygon& poly : Polygons(r))
                p.drawPolyline(poly);
            break;
        case EMR_POLYGON:
        case EMR_POLYPOLYGON: {
            // All outlines go into one path so that the fill rule works across them: with odd-even
            // filling, an outline inside another leaves a hole.
            QPainterPath path;
            path.setFillRule(fill);
            for (const QPolygon& poly : Polygons(r)) {
                path.addPolygon(QPolygonF(poly));
                path.closeSubpath();
            }
            p.setPen(pen);
            p.setBrush(brush);
            p.drawPath(path);
            break;
        }
        case EMR_ELLIPSE:
            p.setPen(pen);
            p.setBrush(brush);
            // Built from corner points, the width is right minus left: 10 to 30 gives 20, where
            // the inclusive Rect would give 21.
            p.drawEllipse(QRectF(QPointF(r.Int(8), r.Int(12)), QPointF(r.Int(16), r.Int(20))));
            break;
        case EMR_SETPIXELV:
            // This changes the painter's pen but not the selected one; the shape cases set theirs
            // again before drawing.
            p.setPen(QPen(ColorOf(quint32(r.Int(16))), 0));
            p.drawPoint(r.Int(8), r.Int(12));
            break;
        case EMR_EXTTEXTOUTW: {
            const int n = r.Int(44);
            const int off = r.Int(48);
            // Leaves the switch, so text reaching past its record is skipped and playing
            // continues.
            if (off < 0 || off + 2 * n > r.bytes.size())
                break;
            const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(r.bytes.constData() + off), n);
            p.save();
            p.setRenderHint(QPainter::TextAntialiasing, true);
            // Moving to the reference point before turning makes the text rotate about that point;
            // restore() then undoes both for the next record.
            p.translate(r.Int(36), r.Int(40));
            // Escapement is in tenths of a degree counterclockwise, while QPainter turns
            // clockwise: 900 becomes -90, and the text runs upward.
            p.rotate(-escapement / 10.0);
            p.setFont(font);
            p.setPen(textColor);
            p.drawText(QPointF(0, 0), text);
            p.restore();
            break;
        }
        // Other record types are passed over, so coordinates are taken as device pixels whatever
        // mapping the metafile sets.
        default: break;
        }
    }
    return image;
}
