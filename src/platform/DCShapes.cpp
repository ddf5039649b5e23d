// CDC's shapes and fills: polygons, rectangles, ellipses, pixels and filled
// rectangles. Small outlines of one-pixel pens come from cached pixel masks written
// straight into the painter's image; everything else goes to the painter.
#include "platform/DC.h"

#include "platform/DCPixels.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cstdlib>
#include <vector>

using dc_detail::HatchToQt;
using dc_detail::PixelWriter;
using dc_detail::ToQColor;
using dc_detail::ToRgb;

void CDC::Polygon(const CPoint* pts, int count)
{
    Sync();
    if (!m_pPainter || count < 2)
        return;
    TouchPoints(pts, count, PenMargin());
    QPolygon poly;
    poly.reserve(count);
    for (int i = 0; i < count; ++i)
        poly << QPoint(pts[i].x, pts[i].y);
    m_pPainter->drawPolygon(poly, Qt::OddEvenFill);
}

void CDC::DrawShape(bool bEllipse, int l, int t, int r, int b)
{
    if (!m_pPainter)
        return;
    const CRect rc = CRect(l, t, r, b).Normalized();
    if (rc.Width() < 1 || rc.Height() < 1)
        return;
    if (m_bTrack) {
        const int margin = PenMargin();
        TouchBox(std::int64_t(rc.left) - margin, std::int64_t(rc.top) - margin, std::int64_t(rc.right) + margin,
                 std::int64_t(rc.bottom) + margin);
    }
    // The outline runs along the last pixel inside the right and bottom edges.
    const QRect q(rc.left, rc.top, rc.Width() - 1, rc.Height() - 1);
    if (DirectShape(bEllipse, q))
        return;
    Sync();
    if (bEllipse)
        m_pPainter->drawEllipse(q);
    else
        m_pPainter->drawRect(q);
}

void CDC::SetPixel(int x, int y, COLORREF c)
{
    Sync();
    if (!m_pPainter)
        return;
    Touch(QRect(x, y, 1, 1));
    m_pPainter->fillRect(QRect(x, y, 1, 1), ToQColor(c));
}

void CDC::FillSolidRect(const CRect& rc, COLORREF c)
{
    Sync();
    if (!m_pPainter)
        return;
    const CRect n = rc.Normalized();
    Touch(QRect(n.left, n.top, n.Width(), n.Height()));
    m_pPainter->fillRect(QRect(n.left, n.top, n.Width(), n.Height()), ToQColor(c));
}

void CDC::FillRect(const CRect& rc, const CBrush& brush)
{
    Sync();
    if (!m_pPainter || brush.nStyle == BS_NULL)
        return;
    const CRect n = rc.Normalized();
    const QBrush qb = brush.nStyle == BS_HATCHED ? QBrush(ToQColor(brush.crColor), HatchToQt(brush.nHatch))
                                                 : QBrush(ToQColor(brush.crColor));
    Touch(QRect(n.left, n.top, n.Width(), n.Height()));
    m_pPainter->fillRect(QRect(n.left, n.top, n.Width(), n.Height()), qb);
}

namespace {
// The pixels the painter gives a small ellipse or rectangle outline, filled or
// not, at the origin: per pixel nothing, the brush or the pen. The raster engine
// draws both from whole-pixel rectangles with integer arithmetic when the pen is
// one pixel wide, so the same shape anywhere else has the same pixels, shifted.
// In XOR mode a pixel the painter inverts twice is left out.
struct ShapeMask {
    bool ok = false; // false: the shape reached the margin, the painter draws it
    int x0 = 0;      // offset of the first labelled pixel from the rectangle's corner
    int y0 = 0;
    int w = 0;
    int h = 0;
    struct Run {
        int y;
        int x0;
        int x1; // one past the last pixel
        uchar label;
    };
    std::vector<Run> runs; // pixels of one label on one row, rows top down
    // Every pixel's offset from the first row's left edge in an image of `stride`
    // pixels a row, for XOR marks: a point outline of a drag is one pass over them.
    const std::vector<qsizetype>& Offsets(qsizetype stride) const
    {
        if (stride != offsetStride || offsets.empty()) {
            offsets.clear();
            for (const Run& run : runs)
                for (int x = run.x0; x < run.x1; ++x)
                    offsets.push_back(qsizetype(run.y) * stride + x);
            offsetStride = stride;
        }
        return offsets;
    }
    mutable std::vector<qsizetype> offsets;
    mutable qsizetype offsetStride = 0;
};

enum : uchar { kNone = 0, kBrushPixel = 1, kPenPixel = 2 };

ShapeMask RenderShapeMask(bool ellipse, int w, int h, bool pen, bool brush, bool xorMode)
{
    // Colours only tell the pixels apart: black ground, brush and pen distinct.
    const QRgb ground = qRgb(0, 0, 0);
    const QRgb brushColor = qRgb(0, 0, 255);
    const QRgb penColor = qRgb(255, 0, 0);
    // Flat ellipses reach a pixel or two beyond their rectangle, and the painter
    // takes another way for shapes near the image's edge: a wide margin shows all.
    constexpr int kPad = 8;
    QImage img(w + 2 * kPad, h + 2 * kPad, QImage::Format_RGB32);
    img.fill(ground);
    {
        QPainter p(&img);
        p.translate(kPad, kPad);
        p.setRenderHint(QPainter::Antialiasing, false);
        if (xorMode)
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        if (pen) {
            QPen qp(QColor::fromRgb(penColor));
            qp.setWidth(0);
            qp.setCosmetic(true);
            qp.setCapStyle(Qt::FlatCap);
            p.setPen(qp);
        } else {
            p.setPen(Qt::NoPen);
        }
        p.setBrush(brush ? QBrush(QColor::fromRgb(brushColor)) : QBrush(Qt::NoBrush));
        if (ellipse)
            p.drawEllipse(QRect(0, 0, w - 1, h - 1));
        else
            p.drawRect(QRect(0, 0, w - 1, h - 1));
    }
    auto at = [&img](int x, int y) { return reinterpret_cast<const QRgb*>(img.constScanLine(y))[x] & 0x00FFFFFFu; };
    int left = img.width(), top = img.height(), right = -1, bottom = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (at(x, y) != (ground & 0x00FFFFFFu)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ShapeMask m;
    if (right < 0) {
        m.ok = true; // nothing drawn
        return m;
    }
    if (left == 0 || top == 0 || right == img.width() - 1 || bottom == img.height() - 1)
        return m;
    m.ok = true;
    m.x0 = left - kPad;
    m.y0 = top - kPad;
    m.w = right - left + 1;
    m.h = bottom - top + 1;
    for (int y = 0; y < m.h; ++y) {
        int x = 0;
        while (x < m.w) {
            auto label = [&](int px) {
                const QRgb c = at(left + px, top + y);
                return c == (penColor & 0x00FFFFFFu) ? kPenPixel : c == (brushColor & 0x00FFFFFFu) ? kBrushPixel : kNone;
            };
            const uchar l = label(x);
            int e = x + 1;
            while (e < m.w && label(e) == l)
                ++e;
            if (l != kNone)
                m.runs.push_back({y, x, e, l});
            x = e;
        }
    }
    return m;
}

// Masks by shape, size and what is drawn; the outlines of a drag are mostly points
// of one size, so a handful of entries serve a whole drawing.
const ShapeMask& CachedShapeMask(bool ellipse, int w, int h, bool pen, bool brush, bool xorMode)
{
    struct Entry {
        int key[6];
        ShapeMask mask;
    };
    static std::vector<Entry> cache;
    static std::size_t last = 0; // a drag asks for the same mask again and again
    const int key[6] = {ellipse, w, h, pen, brush, xorMode};
    if (last < cache.size() && std::equal(std::begin(key), std::end(key), cache[last].key))
        return cache[last].mask;
    for (std::size_t i = 0; i < cache.size(); ++i)
        if (std::equal(std::begin(key), std::end(key), cache[i].key)) {
            last = i;
            return cache[i].mask;
        }
    if (cache.size() >= 64)
        cache.clear();
    last = cache.size();
    Entry e;
    std::copy(std::begin(key), std::end(key), e.key);
    e.mask = RenderShapeMask(ellipse, w, h, pen, brush, xorMode);
    cache.push_back(std::move(e));
    return cache.back().mask;
}
} // namespace

bool CDC::DirectShape(bool bEllipse, const QRect& shape)
{
    // The shape covers one pixel more than its rectangle each way.
    const int sw = shape.width() + 1;
    const int sh = shape.height() + 1;
    constexpr int kMaxSide = 64;
    constexpr int kFar = 1 << 30;
    // Rectangles of no width or height go through the painter's general path.
    if (sw > kMaxSide || sh > kMaxSide || sw < 2 || sh < 2 || std::abs(shape.left()) > kFar
        || std::abs(shape.top()) > kFar)
        return false;
    const bool pen = m_pen.nStyle != PS_NULL;
    const bool brush = m_brush.nStyle != BS_NULL;
    if ((pen && !IsThinSolidPen()) || !m_bPixelLines || (brush && m_brush.nStyle != BS_SOLID))
        return false;
    // XOR and NOT mark outlines; a filled shape is only taken when painted over.
    const bool xorMode = m_nRop == R2_XORPEN || m_nRop == R2_NOT;
    if (xorMode && brush)
        return false;
    if (!xorMode && m_nRop != R2_COPYPEN)
        return false;
    const Direct& d = DirectTarget();
    if (!d.ok)
        return false;
    const ShapeMask& m = CachedShapeMask(bEllipse, sw, sh, pen, brush, xorMode);
    if (!m.ok)
        return false;
    const QRect rc(shape.left() + m.x0, shape.top() + m.y0, m.w, m.h);
    // Shapes cut by the image's edge or the clip take the painter's own way there.
    if (rc.isEmpty())
        return true;
    // Compared inline: each point outline of a drag passes here.
    const auto inside = [&rc](const QRect& outer) {
        return rc.left() >= outer.left() && rc.right() <= outer.right() && rc.top() >= outer.top()
               && rc.bottom() <= outer.bottom();
    };
    const QRect safe = d.device.adjusted(8, 8, -8, -8);
    if (!inside(safe) || !inside(d.visible))
        return rc.intersects(d.visible) ? false : safe.contains(rc);
    const QRgb penRgb = ToRgb(m_pen.crColor);
    if (xorMode) {
        // Outlines of points while dragging: every pixel is the pen's, inverted, so the
        // runs go straight to the rows without a choice per run.
        const QRgb flip = m_nRop == R2_NOT ? 0x00FFFFFFu : penRgb & 0x00FFFFFFu;
        QRgb* const origin =
            reinterpret_cast<QRgb*>(d.bits + qsizetype(rc.top() + d.dy) * d.stride) + (rc.left() + d.dx);
        for (const qsizetype offset : m.Offsets(d.stride / qsizetype(sizeof(QRgb))))
            origin[offset] ^= flip;
        return true;
    }
    PixelWriter w;
    w.Set(d.bits, d.stride, d.dx, d.dy, d.visible, m_nRop, penRgb);
    const QRgb brushRgb = ToRgb(m_brush.crColor);
    for (const ShapeMask::Run& run : m.runs)
        w.PutRun(rc.left() + run.x0, rc.left() + run.x1, rc.top() + run.y, run.label == kPenPixel ? penRgb : brushRgb);
    return true;
}
