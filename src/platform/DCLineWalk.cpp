// CDC's one-pixel lines: the current position, lines, polylines, Bezier pieces and
// stroked paths, and where their pixels can be written straight into the painter's
// image. Every pixel of a thin solid line comes from one walk (ForEachLinePixel and
// PixelWriter::Line give the same pixels), so XOR outlines erase exactly.
#include "platform/DC.h"

#include "platform/DCPixels.h"

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygon>

#include <cmath>
#include <cstdlib>

using dc_detail::PixelWriter;
using dc_detail::ToRgb;

namespace {

// The pixels of a one-pixel line from a to b, b itself left out, as joined lines
// need: each corner is touched once, so XOR outlines have no holes. Only pixels
// inside `bounds` are produced, so far-away lines cost nothing. The minor
// coordinate of step k is round-half-up(k * m / n), kept as quotient and remainder.
template <class Put>
void ForEachLinePixel(QPoint a, QPoint b, const QRect& bounds, Put&& put)
{
    const std::int64_t dx = std::int64_t(b.x()) - a.x();
    const std::int64_t dy = std::int64_t(b.y()) - a.y();
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const std::int64_t n = xMajor ? std::llabs(dx) : std::llabs(dy);
    const std::int64_t m = xMajor ? std::llabs(dy) : std::llabs(dx);
    if (n == 0 || bounds.isEmpty())
        return;
    const int sMajor = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int sMinor = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const std::int64_t major0 = xMajor ? a.x() : a.y();
    const std::int64_t minor0 = xMajor ? a.y() : a.x();
    const std::int64_t lo = xMajor ? bounds.left() : bounds.top();
    const std::int64_t hi = xMajor ? bounds.right() : bounds.bottom();
    const std::int64_t minorLo = xMajor ? bounds.top() : bounds.left();
    const std::int64_t minorHi = xMajor ? bounds.bottom() : bounds.right();
    // Steps whose major coordinate lies within the bounds.
    std::int64_t k0 = sMajor > 0 ? lo - major0 : major0 - hi;
    std::int64_t k1 = sMajor > 0 ? hi - major0 : major0 - lo;
    k0 = std::max<std::int64_t>(k0, 0);
    k1 = std::min<std::int64_t>(k1, n - 1);
    if (k0 > k1)
        return;
    // k0 * m can exceed 64 bits for lines across the whole coordinate range; short
    // lines (curves are drawn as thousands of them) start without a wide division.
    std::int64_t q = 0;
    std::int64_t r = n / 2;
    if (k0 > 0 && k0 < (std::int64_t(1) << 31) && m < (std::int64_t(1) << 31)) {
        const std::int64_t first = k0 * m + n / 2;
        q = first / n;
        r = first % n;
    } else if (k0 > 0) {
        const __int128 first = static_cast<__int128>(k0) * m + n / 2;
        q = std::int64_t(first / n);
        r = std::int64_t(first % n);
    }
    for (std::int64_t k = k0; k <= k1; ++k) {
        const std::int64_t minor = minor0 + sMinor * q;
        if (minor >= minorLo && minor <= minorHi) {
            const std::int64_t major = major0 + sMajor * k;
            if (xMajor)
                put(int(major), int(minor));
            else
                put(int(minor), int(major));
        }
        r += m;
        if (r >= n) {
            r -= n;
            ++q;
        }
    }
}

void CollectLinePixels(QPoint a, QPoint b, const QRect& bounds, QPolygon& out)
{
    ForEachLinePixel(a, b, bounds, [&out](int x, int y) { out << QPoint(x, y); });
}

} // namespace

void CDC::MoveTo(int x, int y)
{
    m_ptCur = CPoint(x, y);
    if (m_bInPath)
        m_path.moveTo(x, y);
}

void CDC::LineTo(int x, int y)
{
    if (m_bInPath) {
        if (m_path.elementCount() == 0)
            m_path.moveTo(m_ptCur.x, m_ptCur.y);
        m_path.lineTo(x, y);
    } else if (m_pPainter) {
        DrawLine(m_ptCur, CPoint(x, y));
    }
    m_ptCur = CPoint(x, y);
}

void CDC::PolyBezierTo(const CPoint* pts, int count)
{
    if (count < 3)
        return;
    if (m_bInPath) {
        if (m_path.elementCount() == 0)
            m_path.moveTo(m_ptCur.x, m_ptCur.y);
        for (int i = 0; i + 2 < count; i += 3)
            m_path.cubicTo(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, pts[i + 2].x, pts[i + 2].y);
    } else if (m_pPainter) {
        QPainterPath p;
        p.moveTo(m_ptCur.x, m_ptCur.y);
        for (int i = 0; i + 2 < count; i += 3)
            p.cubicTo(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, pts[i + 2].x, pts[i + 2].y);
        std::swap(p, m_path);
        StrokeCurrentPath();
        std::swap(p, m_path);
    }
    m_ptCur = pts[(count / 3) * 3 - 1];
}

void CDC::CloseFigure()
{
    if (m_bInPath)
        m_path.closeSubpath();
}

void CDC::Polyline(const CPoint* pts, int count)
{
    if (count < 2)
        return;
    if (m_bInPath) {
        m_path.moveTo(pts[0].x, pts[0].y);
        for (int i = 1; i < count; ++i)
            m_path.lineTo(pts[i].x, pts[i].y);
        return;
    }
    if (!m_pPainter)
        return;
    TouchPoints(pts, count, PenMargin());
    if (IsThinSolidPen()) {
        PixelWriter direct;
        if (DirectPen(direct)) {
            for (int i = 1; i < count; ++i)
                direct.Line(QPoint(pts[i - 1].x, pts[i - 1].y), QPoint(pts[i].x, pts[i].y));
            return;
        }
        const QRect bounds = DeviceBoundsLogical();
        QPolygon pixels;
        for (int i = 1; i < count; ++i)
            CollectLinePixels(QPoint(pts[i - 1].x, pts[i - 1].y), QPoint(pts[i].x, pts[i].y), bounds, pixels);
        Sync();
        m_pPainter->drawPoints(pixels);
        return;
    }
    QPolygon poly;
    poly.reserve(count);
    for (int i = 0; i < count; ++i)
        poly << QPoint(pts[i].x, pts[i].y);
    Sync();
    m_pPainter->drawPolyline(poly);
}

void CDC::DrawLine(CPoint a, CPoint b)
{
    const CPoint ends[2] = {a, b};
    TouchPoints(ends, 2, PenMargin());
    if (!IsThinSolidPen()) {
        Sync();
        m_pPainter->drawLine(a.x, a.y, b.x, b.y);
        return;
    }
    PixelWriter direct;
    if (DirectPen(direct)) {
        direct.Line(QPoint(a.x, a.y), QPoint(b.x, b.y));
        return;
    }
    const QRect bounds = DeviceBoundsLogical();
    QPolygon pixels;
    CollectLinePixels(QPoint(a.x, a.y), QPoint(b.x, b.y), bounds, pixels);
    Sync();
    m_pPainter->drawPoints(pixels);
}

void CDC::StrokeCurrentPath()
{
    TouchPath();
    Sync();
    if (!IsThinSolidPen()) {
        m_pPainter->strokePath(m_path, m_pPainter->pen());
        return;
    }
    // One-pixel strokes follow the same pixel rule as LineTo.
    const QRect bounds = DeviceBoundsLogical();
    const QList<QPolygonF> polys = m_path.toSubpathPolygons();
    PixelWriter direct;
    if (DirectPen(direct)) {
        for (const QPolygonF& poly : polys)
            for (qsizetype i = 1; i < poly.size(); ++i)
                direct.Line(poly[i - 1].toPoint(), poly[i].toPoint());
        return;
    }
    QPolygon pixels;
    for (const QPolygonF& poly : polys) {
        for (qsizetype i = 1; i < poly.size(); ++i)
            CollectLinePixels(poly[i - 1].toPoint(), poly[i].toPoint(), bounds, pixels);
    }
    m_pPainter->drawPoints(pixels);
}

const CDC::Direct& CDC::FindDirectTarget()
{
    m_direct = Direct{};
    m_direct.known = true;
    QPainter* p = m_pPainter;
    QPaintDevice* dev = p ? p->device() : nullptr;
    if (!dev || dev->devType() != QInternal::Image || !p->paintEngine()
        || p->paintEngine()->type() != QPaintEngine::Raster)
        return m_direct;
    const auto* img = static_cast<const QImage*>(dev);
    if (img->format() != QImage::Format_RGB32 && img->format() != QImage::Format_ARGB32_Premultiplied)
        return m_direct;
    const QTransform t = p->deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy())
        || std::abs(t.dx()) > 1e9 || std::abs(t.dy()) > 1e9)
        return m_direct;
    if (p->opacity() != 1.0 || p->testRenderHint(QPainter::Antialiasing))
        return m_direct;
    m_direct.dx = int(t.dx());
    m_direct.dy = int(t.dy());
    m_direct.visible = img->rect().translated(-m_direct.dx, -m_direct.dy);
    m_direct.device = m_direct.visible;
    // One clip rectangle only. Empty clips stay with the painter too: it takes an
    // empty region set after clipping was switched off as no clip at all.
    if (p->hasClipping()) {
        const QRegion clip = p->clipRegion();
        if (clip.rectCount() != 1)
            return m_direct;
        m_direct.visible &= clip.boundingRect();
    }
    // The engine paints into this very memory; going through bits() could detach
    // the image from it.
    m_direct.bits = const_cast<uchar*>(img->constBits());
    m_direct.stride = img->bytesPerLine();
    m_direct.ok = true;
    return m_direct;
}

bool CDC::DirectPen(PixelWriter& out)
{
    if (!IsThinSolidPen())
        return false;
    const Direct& d = DirectTarget();
    if (!d.ok)
        return false;
    out.Set(d.bits, d.stride, d.dx, d.dy, d.visible, m_nRop, ToRgb(m_pen.crColor));
    return true;
}

