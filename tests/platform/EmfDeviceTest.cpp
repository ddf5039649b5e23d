// The metafile device under our drawing layer: what CDC calls become as records.
#include "EmfReader.h"

#include "platform/DC.h"
#include "platform/EmfDevice.h"
#include "platform/Units.h"

#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace emf;

namespace {

// Draws through a CDC on a 400 x 300 picture framed by what was drawn.
std::vector<EmfRecord> Draw(const std::function<void(CDC&)>& draw, QByteArray* bytesOut = nullptr)
{
    CEmfDevice emf(QSize(400, 300), 144);
    emf.SetFrameToDrawing(true);
    {
        QPainter p(&emf);
        CDC dc(&p, 144);
        draw(dc);
    }
    const QByteArray bytes = emf.Bytes();
    if (bytesOut)
        *bytesOut = bytes;
    return ReadEmf(bytes);
}

std::vector<EmfRecord> OfType(const std::vector<EmfRecord>& all, quint32 type)
{
    std::vector<EmfRecord> out;
    for (const EmfRecord& r : all)
        if (r.type == type)
            out.push_back(r);
    return out;
}

} // namespace

TEST(EmfDevice, PensBrushesAndAreasAreMadeOnceAndDrawnAsTheContextAsks)
{
    const auto records = Draw([](CDC& dc) {
        dc.SelectPen(CPen{PS_SOLID, 3, RGB(255, 0, 0), false}); // flat ends, mitred joins
        dc.SelectBrush(CBrush{BS_SOLID, RGB(0, 0, 255)});
        const CPoint tri[] = {{10, 10}, {60, 10}, {10, 40}};
        dc.Polygon(tri, 3);
        const CPoint tri2[] = {{110, 10}, {160, 10}, {110, 40}};
        dc.Polygon(tri2, 3);
        dc.SelectPen(CPen{PS_SOLID, 1, RGB(0, 0, 0)});
        dc.SelectBrush(CBrush{BS_NULL});
        dc.Ellipse(20, 100, 60, 140);
        dc.FillRect(CRect(200, 100, 240, 120), CBrush{BS_HATCHED, RGB(0, 128, 0), HS_DIAGCROSS});
    });
    const auto pens = OfType(records, EMR_EXTCREATEPEN);
    ASSERT_EQ(pens.size(), 2u);
    EXPECT_EQ(pens[0].Int(28), 0x10000 | 0x200 | 0x2000); // geometric, flat ends, mitred joins
    EXPECT_EQ(pens[0].Int(32), 3);
    EXPECT_EQ(pens[0].Int(40), 0x0000ff); // red as the metafile writes colours
    EXPECT_EQ(pens[1].Int(28), 0);        // a one-pixel line: cosmetic, solid
    EXPECT_EQ(pens[1].Int(32), 1);

    const auto brushes = OfType(records, EMR_CREATEBRUSHINDIRECT);
    ASSERT_EQ(brushes.size(), 2u);
    EXPECT_EQ(brushes[0].Int(12), 0); // solid blue
    EXPECT_EQ(brushes[0].Int(16), 0xff0000);
    EXPECT_EQ(brushes[1].Int(12), 2); // hatched, diagonal cross
    EXPECT_EQ(brushes[1].Int(16), 0x008000);
    EXPECT_EQ(brushes[1].Int(20), 5);

    // Both triangles, each with its three corners; the hatched area as its outline.
    const auto polygons = OfType(records, EMR_POLYGON);
    ASSERT_EQ(polygons.size(), 3u);
    EXPECT_TRUE(HasOutline(records, {{10, 10}, {60, 10}, {10, 40}}));
    EXPECT_TRUE(HasOutline(records, {{110, 10}, {160, 10}, {110, 40}}));
    EXPECT_TRUE(HasOutline(records, {{200, 100}, {240, 100}, {240, 120}, {200, 120}}));
    // The stroke reaches half the pen beyond the corners.
    EXPECT_EQ(polygons[0].Rect(8), QRect(QPoint(8, 8), QPoint(62, 42)));

    // The ellipse in its box, inclusive, with the one-pixel pen and no fill.
    const auto ellipses = OfType(records, EMR_ELLIPSE);
    ASSERT_EQ(ellipses.size(), 1u);
    EXPECT_EQ(ellipses[0].Rect(8), QRect(QPoint(20, 100), QPoint(59, 139)));
    std::set<qint32> brushHandles{qint32(0x80000005)}; // the stock null brush
    qint32 brush = 0;
    for (const EmfRecord& r : records) {
        if (r.type == EMR_CREATEBRUSHINDIRECT)
            brushHandles.insert(r.Int(8));
        if (r.type == EMR_SELECTOBJECT && brushHandles.count(r.Int(8)))
            brush = r.Int(8);
        if (r.type == EMR_ELLIPSE) {
            EXPECT_EQ(brush, qint32(0x80000005));
        }
    }
    // Framed by what was drawn.
    EXPECT_EQ(records.front().Rect(8), QRect(QPoint(8, 8), QPoint(240, 140)));
}

TEST(EmfDevice, ClippingAndPathsWithHolesKeepTheirShape)
{
    QByteArray bytes;
    const auto records = Draw(
        [](CDC& dc) {
            const CRgn clip(QRegion(10, 10, 100, 50));
            dc.SelectClipRgn(&clip);
            dc.MoveTo(0, 30);
            dc.LineTo(300, 30);
            dc.SelectClipRgn(nullptr);
            // A square with a square hole, filled the way the path says.
            dc.SelectPen(CPen{PS_NULL});
            dc.SelectBrush(CBrush{BS_SOLID, RGB(0, 0, 0)});
            dc.BeginPath();
            dc.MoveTo(200, 100);
            dc.LineTo(260, 100);
            dc.LineTo(260, 160);
            dc.LineTo(200, 160);
            dc.CloseFigure();
            dc.MoveTo(220, 120);
            dc.LineTo(220, 140);
            dc.LineTo(240, 140);
            dc.LineTo(240, 120);
            dc.CloseFigure();
            dc.EndPath();
            dc.FillPath();
        },
        &bytes);
    const auto clips = OfType(records, EMR_EXTSELECTCLIPRGN);
    ASSERT_EQ(clips.size(), 2u);
    // One rectangle, right and bottom exclusive, replacing the clip.
    EXPECT_EQ(clips[0].Int(8), 32 + 16);
    EXPECT_EQ(clips[0].Int(12), 5);
    EXPECT_EQ(clips[0].Int(24), 1);
    EXPECT_EQ(clips[0].Rect(48), QRect(QPoint(10, 10), QPoint(110, 60)));
    // Clipping removed before the path is filled.
    EXPECT_EQ(clips[1].Int(8), 0);
    EXPECT_EQ(clips[1].Int(12), 5);

    const auto fills = OfType(records, EMR_POLYPOLYGON);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].Int(24), 2);
    EXPECT_TRUE(HasOutline(records, {{200, 100}, {260, 100}, {260, 160}, {200, 160}}));
    EXPECT_TRUE(HasOutline(records, {{220, 120}, {220, 140}, {240, 140}, {240, 120}}));
    const auto modes = OfType(records, EMR_SETPOLYFILLMODE);
    ASSERT_FALSE(modes.empty());
    EXPECT_EQ(modes.back().Int(8), 2); // winding, as the context's paths are

    // The line counts only where the clip let it be seen.
    EXPECT_EQ(records.front().Rect(8), QRect(QPoint(10, 29), QPoint(260, 160)));
    EXPECT_EQ(records.front().Int(48), bytes.size());
}

TEST(EmfDevice, DrawingFarOffThePageStaysReadable)
{
    QByteArray bytes;
    const auto records = Draw(
        [](CDC& dc) {
            dc.SelectPen(CPen{PS_SOLID, 40, RGB(0, 0, 0)});
            // The context's coordinates stay within the drawing range.
            dc.MoveTo(-UNIT_LIMIT, 50);
            dc.LineTo(UNIT_LIMIT, 50);
            dc.Ellipse(-UNIT_LIMIT / 2, -UNIT_LIMIT / 2, UNIT_LIMIT / 2, UNIT_LIMIT / 2);
            dc.SelectFont(CFontSpec{});
            dc.TextOut(UNIT_LIMIT, UNIT_LIMIT, QStringLiteral("far"));
        },
        &bytes);
    ASSERT_GE(records.size(), 3u);
    EXPECT_EQ(records.back().type, EMR_EOF);
    EXPECT_EQ(records.front().Int(48), bytes.size());
    // What was seen of it lies on the picture.
    const QRect bounds = records.front().Rect(8);
    EXPECT_TRUE(QRect(0, 0, 400, 300).contains(bounds)) << bounds.left() << " " << bounds.right();
    EXPECT_TRUE(HasOutline(records, {{-UNIT_LIMIT, 50}, {UNIT_LIMIT, 50}}));
}
