/*
 * Draws through CDC into small QImages and judges the result by its pixels: against a copy taken
 * before, an expected count, or a second image drawn by another route. Origin, raster mode, pen,
 * brush, clip and path are state of the CDC, so each is set before the drawing call that depends
 * on it. The random tests use fixed seeds, so a failing case number comes up again in the same
 * build. The last tests check the integer unit conversions and the allocation and copying of back
 * buffers.
 */
#include "platform/BufferImage.h"
#include "platform/DC.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <climits>
#include <random>

namespace {

QImage WhiteImage(int w = 120, int h = 100)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// Walks the size of a, so b must be at least as large. The comparison covers alpha as well as
// colour.
int CountDiff(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// Marks drawn the way dragged outlines and trackers are drawn.
void DrawXorFigure(QImage& img, const CPen& pen, CPoint org)
{
    CDC dc(&img);
    dc.SetViewportOrg(org.x, org.y);
    dc.SetROP2(R2_XORPEN);
    dc.SelectPen(pen);
    dc.SelectBrush(CBrush{BS_NULL});
    dc.Rectangle(10, 10, 40, 30);
    dc.MoveTo(0, 0);
    dc.LineTo(70, 45);
    dc.LineTo(15, 90);
    // The position is already (15, 90), so this line has no length; it too must cancel itself when
    // the figure is drawn again.
    dc.LineTo(15, 90);
    const CPoint poly[] = {{60, 10}, {100, 20}, {90, 70}, {60, 10}};
    dc.Polyline(poly, 4);
    dc.Ellipse(30, 40, 95, 85);
    dc.BeginPath();
    dc.MoveTo(5, 60);
    const CPoint bez[] = {{30, 20}, {60, 110}, {110, 60}};
    dc.PolyBezierTo(bez, 3);
    dc.EndPath();
    dc.StrokePath();
}

} // namespace

TEST(DC, XorFigureDrawnTwiceRestoresEveryPixel)
{
    struct Case {
        CPen pen;
        CPoint org;
        QRgb background;
    };
    const Case cases[] = {
        {XorMarkPen(), {0, 0}, qRgb(255, 255, 255)},
        {XorMarkPen(), {-7, 5}, qRgb(12, 200, 90)},
        {CPen{PS_SOLID, 5, RGB(255, 128, 255), true}, {3, -4}, qRgb(255, 255, 255)},
        {CPen{PS_SOLID, 4, RGB(1, 2, 3), false}, {0, 0}, qRgb(0, 0, 0)},
    };
    for (const Case& c : cases) {
        QImage img = WhiteImage();
        img.fill(c.background);
        // Something already painted underneath, as on a real page.
        {
            // The inner block ends this painter before the copy is taken and the CDC opens on the
            // image, since an image takes one active painter at a time.
            QPainter p(&img);
            p.fillRect(20, 20, 50, 40, QColor(30, 60, 250));
        }
        const QImage before = img.copy();
        DrawXorFigure(img, c.pen, c.org);
        // Without this check, a figure that drew nothing at all would pass the comparison below.
        EXPECT_GT(CountDiff(before, img), 200);
        DrawXorFigure(img, c.pen, c.org);
        // (p ^ c) ^ c = p for any background, provided the second pass touches the same pixels as
        // often as the first.
        EXPECT_EQ(CountDiff(before, img), 0);
    }
}

TEST(DC, XorMarkInvertsWithThePenColour)
{
    QImage img = WhiteImage(10, 10);
    CDC dc(&img);
    dc.SetROP2(R2_XORPEN);
    dc.SetPixel(2, 2, XOR_MARK_COLOR);
    EXPECT_EQ(img.pixel(2, 2) & 0xFFFFFF, 0x5B5B5Bu); // 0xFF ^ 0xA4 per channel
}

TEST(DC, OnePixelLinesLeaveOutTheirLastPixel)
{
    struct Case {
        CPoint a, b;
    };
    // Every direction: the first point is drawn, the last is not.
    const Case cases[] = {
        {{0, 2}, {10, 2}}, {{10, 2}, {0, 2}}, {{3, 0}, {3, 9}}, {{3, 9}, {3, 0}},
        {{0, 0}, {9, 6}}, {{9, 6}, {0, 0}}, {{9, 0}, {0, 6}}, {{2, 9}, {6, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << " -> " << c.b.x << "," << c.b.y);
        QImage img = WhiteImage(12, 12);
        {
            CDC dc(&img);
            dc.MoveTo(c.a.x, c.a.y);
            dc.LineTo(c.b.x, c.b.y);
        }
        EXPECT_EQ(img.pixel(c.a.x, c.a.y), qRgb(0, 0, 0));
        EXPECT_EQ(img.pixel(c.b.x, c.b.y), qRgb(255, 255, 255));
        int drawn = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
                drawn += img.pixel(x, y) == qRgb(0, 0, 0);
        // One pixel for each step along the longer axis, with the end left out: (0,0) to (9,6)
        // gives 9 pixels, not 10.
        EXPECT_EQ(drawn, std::max(std::abs(c.b.x - c.a.x), std::abs(c.b.y - c.a.y)));
    }
}

TEST(DC, XorPolylineCornersAreMarkedOnce)
{
    // A corner at a top, a bottom, a left and a right extreme of a closed outline.
    QImage img = WhiteImage(30, 30);
    {
        CDC dc(&img);
        dc.SetROP2(R2_XORPEN);
        dc.SelectPen(CPen{PS_SOLID, 1, RGB(255, 255, 255), true});
        const CPoint diamond[] = {{15, 2}, {27, 15}, {15, 27}, {3, 15}, {15, 2}};
        dc.Polyline(diamond, 5);
    }
    // Each corner ends one segment and starts the next. As a segment leaves out its last pixel,
    // only the next one marks the corner: 255 ^ 255 = 0, black. Marked twice it would be white
    // again. The first corner, repeated to close the outline, is marked by the first segment
    // alone.
    for (const CPoint p : {CPoint(15, 2), CPoint(27, 15), CPoint(15, 27), CPoint(3, 15)})
        EXPECT_EQ(img.pixel(p.x, p.y), qRgb(0, 0, 0)) << p.x << "," << p.y;
}

TEST(DC, NullContextAcceptsEverything)
{
    CDC dc;
    EXPECT_TRUE(dc.IsNull());
    dc.SetROP2(R2_XORPEN);
    dc.Rectangle(0, 0, 10, 10);
    dc.MoveTo(1, 1);
    dc.LineTo(5, 5);
    dc.BeginPath();
    dc.LineTo(9, 9);
    dc.EndPath();
    dc.WidenPath();
    EXPECT_TRUE(dc.PathToRegion().IsEmpty());
    dc.TextOut(0, 0, QStringLiteral("x"));
    // The position follows LineTo without a device, and inside a path too.
    EXPECT_EQ(dc.GetCurrentPosition(), CPoint(9, 9));
}

TEST(DC, RegionsClipFillsAndRestore)
{
    QImage img = WhiteImage(40, 40);
    CDC dc(&img);
    dc.BeginPath();
    dc.MoveTo(10, 10);
    dc.LineTo(20, 10);
    dc.LineTo(20, 20);
    dc.LineTo(10, 20);
    dc.CloseFigure();
    dc.EndPath();
    const CRgn rgn = dc.PathToRegion();
    // Right and bottom are exclusive: the square covers pixels 10 to 19 both ways, which gives the
    // 100 red pixels counted below.
    EXPECT_EQ(rgn.GetBox(), CRect(10, 10, 20, 20));
    EXPECT_FALSE(dc.HasPath());

    CRgn none;
    EXPECT_FALSE(dc.GetClipRgn(none));
    dc.SelectClipRgn(&rgn);
    dc.FillSolidRect(CRect(0, 0, 40, 40), RGB(255, 0, 0));
    CRgn current;
    EXPECT_TRUE(dc.GetClipRgn(current));
    // A null region removes the clip; otherwise the blue square at (30, 30) would be cut away.
    dc.SelectClipRgn(nullptr);
    dc.FillSolidRect(CRect(30, 30, 32, 32), RGB(0, 0, 255));

    int red = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            red += img.pixel(x, y) == qRgb(255, 0, 0);
    EXPECT_EQ(red, 100);
    EXPECT_EQ(img.pixel(31, 31), qRgb(0, 0, 255));
}

TEST(DC, WidenedPathCoversThePenWidth)
{
    QImage img = WhiteImage(60, 60);
    CDC dc(&img);
    dc.SelectPen(CPen{PS_SOLID, 10, 0, false});
    dc.BeginPath();
    dc.MoveTo(10, 30);
    dc.LineTo(50, 30);
    dc.EndPath();
    // Turns the path into the outline of its stroke, so the pen must be selected before this call.
    dc.WidenPath();
    const CRgn rgn = dc.PathToRegion();
    // The 10-wide pen reaches 5 to each side of y = 30, and the ends are flat, so x stays between
    // 10 and 50.
    EXPECT_EQ(rgn.GetBox(), CRect(10, 25, 50, 35));
}

TEST(DC, SavedStateComesBack)
{
    QImage img = WhiteImage(10, 10);
    CDC dc(&img);
    dc.SaveState();
    dc.SetROP2(R2_XORPEN);
    dc.SelectPen(CPen{PS_NULL, 1, 0, true});
    dc.SetViewportOrg(3, 3);
    dc.RestoreState();
    EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
    EXPECT_EQ(dc.GetPen(), CPen{});
    EXPECT_EQ(dc.GetViewportOrg(), CPoint(0, 0));
}

// A clip narrowed inside a saved state ends with it, for the direct pixel walk and
// the painter alike, and a clip the caller set on the painter itself stays.
TEST(DC, ClipNarrowedInASavedStateEndsWithIt)
{
    for (const bool outer : {false, true}) {
        SCOPED_TRACE(outer ? "under a painter clip" : "unclipped");
        QImage img = WhiteImage(100, 100);
        QPainter p(&img);
        if (outer)
            p.setClipRect(QRect(0, 0, 90, 100));
        CDC dc(&p);
        dc.SelectPen(CPen{PS_SOLID, 1, 0, true});
        dc.SaveState();
        dc.IntersectClipRect(CRect(0, 0, 20, 20));
        dc.MoveTo(0, 10);
        dc.LineTo(100, 10); // only its first 20 pixels show
        dc.SelectPen(CPen{PS_SOLID, 1, RGB(255, 0, 0), true});
        dc.RestoreState();
        dc.MoveTo(0, 50);
        dc.LineTo(100, 50);
        // The filled ellipse after the line checks that the clip is gone for both ways of drawing,
        // not just for one-pixel lines.
        dc.SelectBrush(CBrush{BS_SOLID, 0});
        dc.Ellipse(40, 70, 60, 90);
        p.end();
        EXPECT_EQ(img.pixel(19, 10), qRgb(0, 0, 0));
        EXPECT_EQ(img.pixel(20, 10), qRgb(255, 255, 255));
        // Drawn with the pen of before the save, everywhere the outer clip allows.
        EXPECT_EQ(img.pixel(50, 50), qRgb(0, 0, 0));
        EXPECT_EQ(img.pixel(89, 50), qRgb(0, 0, 0));
        // x = 95 lies outside the 90-wide painter clip, so it stays white only when that clip was
        // set.
        EXPECT_EQ(img.pixel(95, 50), outer ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        EXPECT_EQ(img.pixel(50, 80), qRgb(0, 0, 0));
    }
}

// One-pixel lines written straight into the image clip each line once; the
// painter's points on an image the direct way does not take are the reference.
TEST(DC, DirectLinesMatchThePainterUnderAnyClip)
{
    std::mt19937 rng(11);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    int drawn = 0;
    for (int i = 0; i < 300; ++i) {
        const QRect clip(pick(-5, 60), pick(-5, 50), pick(1, 80), pick(1, 70));
        // Every tenth case uses coordinates whose differences overflow 32 bits: from -2000000000
        // to 2000000000 is 4000000000.
        const int far = i % 10 == 0 ? 2000000000 : 200;
        const CPoint a(pick(-far, far), pick(-far, far));
        const CPoint b = i % 3 != 0 ? CPoint(pick(-40, 160), pick(-40, 140)) : CPoint(pick(-far, far), pick(-far, far));
        const int rop = i % 2 ? R2_XORPEN : R2_COPYPEN;
        // Makes the same calls on either format: RGB32 takes the direct way, while ARGB32 goes
        // through the painter and serves as the reference.
        auto draw = [&](QImage::Format format) {
            QImage img(120, 100, format);
            img.fill(Qt::white);
            CDC dc(&img);
            dc.SetViewportOrg(2, 3);
            const CRgn r{QRegion(clip)};
            dc.SelectClipRgn(&r);
            dc.SetROP2(rop);
            dc.SelectPen(CPen{PS_SOLID, 1, RGB(10, 200, 30), true});
            dc.MoveTo(a.x, a.y);
            dc.LineTo(b.x, b.y);
            return img;
        };
        const QImage mine = draw(QImage::Format_RGB32);
        const QImage reference = draw(QImage::Format_ARGB32);
        int differ = 0;
        int marked = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 120; ++x) {
                // The mask leaves out alpha, which only the ARGB32 image really stores.
                differ += (mine.pixel(x, y) & 0xFFFFFF) != (reference.pixel(x, y) & 0xFFFFFF);
                marked += (mine.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
            }
        ASSERT_EQ(differ, 0) << "case " << i << " from " << a.x << "," << a.y << " to " << b.x << "," << b.y;
        drawn += marked > 0;
    }
    // Lines that miss the clip match trivially, so enough of them must leave a mark for the
    // comparison to mean something.
    EXPECT_GT(drawn, 50); // many lines cross the clip
}

// Small ellipses and rectangles are written from cached pixel masks: every pixel
// must be the one the painter itself gives, anywhere on the image, clipped or
// not, in copy and XOR mode, outlined, filled or both.
TEST(DC, ShapesFromMasksMatchThePainter)
{
    std::mt19937 rng(7);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int i = 0; i < 400; ++i) {
        const bool ellipse = i % 2 == 0;
        const bool xorMode = i % 3 == 0;
        const bool pen = xorMode || i % 5 != 1;
        // A copy-mode shape without a pen always gets a brush, so no case draws nothing: i = 16
        // has no pen, and although 16 % 4 is 0 it is filled. XOR cases are outline only.
        const bool brush = !xorMode && (i % 4 != 0 || !pen);
        const int l = pick(-20, 110);
        const int t = pick(-20, 90);
        const CRect rc(l, t, l + pick(1, 70), t + pick(1, 70)); // some beyond the mask size
        const bool clipped = i % 7 == 0;
        const QRect clip(pick(0, 60), pick(0, 50), pick(1, 60), pick(1, 50));
        const COLORREF penColor = RGB(pick(0, 255), pick(0, 255), 9);
        const COLORREF brushColor = RGB(40, pick(0, 255), 200);

        QImage mine = WhiteImage();
        {
            CDC dc(&mine);
            dc.SetViewportOrg(3, -2);
            if (clipped) {
                // Shifted against the viewport origin (3, -2), as in the painter's version below,
                // so that both clips land on the same pixels of the image.
                const CRgn r(QRegion(clip.translated(-3, 2)));
                dc.SelectClipRgn(&r);
            }
            dc.SetROP2(xorMode ? R2_XORPEN : R2_COPYPEN);
            dc.SelectPen(pen ? CPen{PS_SOLID, 1, penColor, true} : CPen{PS_NULL, 1, 0, true});
            dc.SelectBrush(brush ? CBrush{BS_SOLID, brushColor} : CBrush{BS_NULL});
            if (ellipse)
                dc.Ellipse(rc.left, rc.top, rc.right, rc.bottom);
            else
                dc.Rectangle(rc.left, rc.top, rc.right, rc.bottom);
        }
        QImage theirs = WhiteImage();
        {
            QPainter p(&theirs);
            p.translate(3, -2);
            if (clipped)
                p.setClipRect(clip.translated(-3, 2));
            if (xorMode)
                p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            QPen qp(QColor(GetRValue(penColor), GetGValue(penColor), GetBValue(penColor)));
            qp.setWidth(0);
            qp.setCosmetic(true);
            qp.setCapStyle(Qt::FlatCap);
            p.setPen(pen ? qp : QPen(Qt::NoPen));
            p.setBrush(brush ? QBrush(QColor(GetRValue(brushColor), GetGValue(brushColor), GetBValue(brushColor)))
                             : QBrush(Qt::NoBrush));
            // CRect's right and bottom are exclusive, while a one-pixel outline from the painter
            // covers one pixel more than the width it is given: a 10-wide shape is passed as 9 to
            // cover 10 pixels.
            const QRect q(rc.left, rc.top, rc.Width() - 1, rc.Height() - 1);
            if (ellipse)
                p.drawEllipse(q);
            else
                p.drawRect(q);
        }
        ASSERT_EQ(CountDiff(mine, theirs), 0) << "case " << i << (ellipse ? " ellipse " : " rectangle ") << rc.left
                                              << "," << rc.top << " " << rc.Width() << "x" << rc.Height()
                                              << (xorMode ? " xor" : " copy") << (pen ? " pen" : "")
                                              << (brush ? " brush" : "") << (clipped ? " clipped" : "");
    }
}

TEST(Units, DeviceScalingRoundsAndClamps)
{
    struct Case {
        int v, res, scaled, size;
    };
    // The scaled values fit adding half the divisor before dividing by 144: (60000 + 72) / 144 =
    // 417, but (-60000 + 72) / 144 = -416. Results beyond 1 << 30 either way are held there, and a
    // size is never below 1.
    const Case cases[] = {
        {1, 144, 1, 1},
        {0, 144, 0, 1},
        {100, 600, 417, 417},       // 100 * 600 / 144 = 416.7
        {-100, 600, -416, 1},       // integer division truncates toward zero
        {2000000000, 600, 1 << 30, 1 << 30},
        {INT_MIN, 600, -(1 << 30), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(DeviceScale(c.v, c.res), c.scaled);
        EXPECT_EQ(DeviceSize(c.v, c.res), c.size);
    }
    // 144 units make 2540 hundredths of a millimetre, and the fraction is dropped: 17 * 144 / 2540
    // = 0.96 gives 0.
    EXPECT_EQ(HundredthsMmToUnits(635), 36);
    EXPECT_EQ(HundredthsMmToUnits(17), 0);
    EXPECT_EQ(HundredthsMmToUnits(2540), 144);
    EXPECT_EQ(HundredthsMmToUnits(INT_MAX), 121747104); // the product needs 64 bits
}

// Back buffers: large ones may lie in large pages, small ones are ordinary images;
// either way every pixel is writable and a copy is exact and independent.
TEST(BufferImage, AllocatesWritableImagesAndExactCopies)
{
    // Besides a large and a small image, a single long row and a single tall column.
    for (const QSize size : {QSize(1400, 925), QSize(40, 30), QSize(3000, 1), QSize(1, 700000)}) {
        QImage image = AllocateBufferImage(size);
        ASSERT_EQ(image.size(), size);
        ASSERT_EQ(image.format(), QImage::Format_RGB32);
        // Rows are addressed through scanLine, so nothing is assumed about the distance between
        // them.
        for (int y = 0; y < size.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < size.width(); ++x)
                row[x] = qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF);
        }
        QImage copy = CopyBufferImage(image);
        EXPECT_EQ(copy, image) << size.width() << "x" << size.height();
        copy.setPixel(0, 0, qRgb(1, 2, 3));
        // The loop above gave this pixel (0, 0, 0); a copy sharing its memory would show (1, 2, 3)
        // here.
        EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
    }
    // A size with no pixels gives a null image, so callers with an empty area must expect one.
    EXPECT_TRUE(AllocateBufferImage(QSize(0, 10)).isNull());
}
