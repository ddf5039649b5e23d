#include "platform/DC.h"

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPathStroker>

#include <cmath>
#include <cstdlib>

namespace {

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
// The same colour as a pixel value, without building a QColor: the direct pixel
// paths take it for every outline.
QRgb ToRgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

Qt::BrushStyle HatchToQt(int hatch)
{
    switch (hatch) {
    case HS_HORIZONTAL: return Qt::HorPattern;
    case HS_VERTICAL: return Qt::VerPattern;
    case HS_FDIAGONAL: return Qt::FDiagPattern;
    case HS_BDIAGONAL: return Qt::BDiagPattern;
    case HS_CROSS: return Qt::CrossPattern;
    default: return Qt::DiagCrossPattern;
    }
}

Qt::PenStyle PenStyleToQt(int style)
{
    switch (style) {
    case PS_NULL: return Qt::NoPen;
    case PS_DASH: return Qt::DashLine;
    case PS_DOT: return Qt::DotLine;
    case PS_DASHDOT: return Qt::DashDotLine;
    case PS_DASHDOTDOT: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
    }
}

// Pixels covered by a filled path, as whole pixels: a pixel belongs to the region
// when the path covers its centre (aliased fill). Limited to `bounds`.
QRegion RasterizePath(const QPainterPath& path, const QRect& bounds)
{
    const QRect box = path.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1).intersected(bounds);
    if (box.isEmpty())
        return {};
    QImage mask(box.size(), QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.translate(-box.left(), -box.top());
        p.fillPath(path, Qt::black);
    }
    std::vector<QRect> rects;
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* row = mask.constScanLine(y);
        const int w = mask.width();
        int x = 0;
        while (x < w) {
            while (x < w && row[x] == 0)
                ++x;
            const int start = x;
            while (x < w && row[x] != 0)
                ++x;
            if (x > start)
                rects.emplace_back(box.left() + start, box.top() + y, x - start, 1);
        }
    }
    QRegion region;
    region.setRects(rects.data(), int(rects.size()));
    return region;
}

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

namespace dc_detail {
// One-pixel lines written straight into the image the painter paints on. Drawing
// them as points through the painter costs about a hundred times more per pixel,
// and a drag redraws the outlines of every dependent at each mouse move. Only the
// plain cases are taken (see CDC::Direct, and an opaque solid pen with copy, XOR
// or NOT); the pixels written are exactly those drawPoints would write.
class PixelWriter {
public:
    void Set(uchar* bits, qsizetype stride, int dx, int dy, const QRect& visible, int rop, QRgb color)
    {
        m_bits = bits;
        m_stride = stride;
        m_dx = dx;
        m_dy = dy;
        m_visible = visible;
        m_rop = rop;
        m_color = color;
    }

    // What a pixel must lie in to be written, in logical coordinates.
    const QRect& Visible() const { return m_visible; }

    // The same for a run of pixels on one row, already inside Visible().
    void PutRun(int x0, int x1, int y, QRgb color) const
    {
        QRgb* row = reinterpret_cast<QRgb*>(m_bits + qsizetype(y + m_dy) * m_stride) + m_dx;
        switch (m_rop) {
        case R2_XORPEN:
            for (int x = x0; x < x1; ++x)
                row[x] ^= color & 0x00FFFFFFu;
            break;
        case R2_NOT:
            for (int x = x0; x < x1; ++x)
                row[x] ^= 0x00FFFFFFu;
            break;
        default:
            for (int x = x0; x < x1; ++x)
                row[x] = color;
            break;
        }
    }

    // The pixels ForEachLinePixel gives within Visible(), with the clip worked out
    // once per line instead of tested at every pixel: outlines of a drag are
    // mostly long lines, and this walk is most of what a drag step costs.
    void Line(QPoint a, QPoint b) const
    {
        using i64 = std::int64_t;
        const i64 dx = i64(b.x()) - a.x();
        const i64 dy = i64(b.y()) - a.y();
        const bool xMajor = std::llabs(dx) >= std::llabs(dy);
        const i64 n = xMajor ? std::llabs(dx) : std::llabs(dy);
        const i64 m = xMajor ? std::llabs(dy) : std::llabs(dx);
        if (n == 0 || m_visible.isEmpty())
            return;
        const int sMajor = (xMajor ? dx : dy) < 0 ? -1 : 1;
        const int sMinor = (xMajor ? dy : dx) < 0 ? -1 : 1;
        const i64 major0 = xMajor ? a.x() : a.y();
        const i64 minor0 = xMajor ? a.y() : a.x();
        const i64 lo = xMajor ? m_visible.left() : m_visible.top();
        const i64 hi = xMajor ? m_visible.right() : m_visible.bottom();
        const i64 minorLo = xMajor ? m_visible.top() : m_visible.left();
        const i64 minorHi = xMajor ? m_visible.bottom() : m_visible.right();
        i64 k0 = std::max<i64>(sMajor > 0 ? lo - major0 : major0 - hi, 0);
        i64 k1 = std::min<i64>(sMajor > 0 ? hi - major0 : major0 - lo, n - 1);
        // The minor step count q(k) = floor((k m + n/2) / n) never falls, so the
        // steps inside the minor bounds are one range too.
        const i64 qLo = sMinor > 0 ? minorLo - minor0 : minor0 - minorHi;
        const i64 qHi = sMinor > 0 ? minorHi - minor0 : minor0 - minorLo;
        if (qHi < 0)
            return;
        // The clip and the first step in a wide type W: 64 bits for lines on the
        // screen, 128 only for coordinates near the ends of the range (a library
        // call per line).
        constexpr i64 kSmall = i64(1) << 30;
        const bool small = n < kSmall && qHi < kSmall && std::llabs(qLo) < kSmall;
        i64 q = 0;
        i64 r = n / 2;
        const auto clip = [&]<class W>(W) {
            if (m != 0) {
                const W half = n / 2;
                if (qLo > 0) {
                    const W need = W(qLo) * n - half; // k m >= need
                    const W k = need <= 0 ? 0 : (need + m - 1) / m;
                    if (k > k1)
                        return false;
                    k0 = std::max<i64>(k0, i64(k));
                }
                const W room = W(qHi) * n + n - 1 - half; // k m <= room
                if (room < 0)
                    return false;
                k1 = i64(std::min<W>(k1, room / m));
            } else if (qLo > 0) {
                return false;
            }
            if (k0 > k1)
                return false;
            if (k0 > 0) {
                const W first = W(k0) * m + n / 2;
                q = i64(first / n);
                r = i64(first % n);
            }
            return true;
        };
        if (!(small ? clip(i64()) : clip(__int128())))
            return;
        const i64 major = major0 + sMajor * k0;
        const i64 minor = minor0 + sMinor * q;
        const i64 x = xMajor ? major : minor;
        const i64 y = xMajor ? minor : major;
        const qsizetype stridePx = m_stride / qsizetype(sizeof(QRgb));
        auto* base = reinterpret_cast<QRgb*>(m_bits);
        qsizetype at = qsizetype(y + m_dy) * stridePx + qsizetype(x + m_dx);
        const qsizetype majorStep = xMajor ? sMajor : sMajor * stridePx;
        const qsizetype minorStep = xMajor ? sMinor * stridePx : sMinor;
        auto walk = [&](auto op) {
            for (i64 c = k1 - k0 + 1; c > 0; --c) {
                op(base[at]);
                at += majorStep;
                r += m;
                if (r >= n) {
                    r -= n;
                    at += minorStep;
                }
            }
        };
        const QRgb color = m_color;
        switch (m_rop) {
        case R2_XORPEN: walk([color](QRgb& px) { px ^= color & 0x00FFFFFFu; }); break;
        case R2_NOT: walk([](QRgb& px) { px ^= 0x00FFFFFFu; }); break;
        default: walk([color](QRgb& px) { px = color; }); break;
        }
    }

private:
    uchar* m_bits = nullptr;
    qsizetype m_stride = 0;
    int m_dx = 0;
    int m_dy = 0;
    QRect m_visible;
    int m_rop = R2_COPYPEN;
    QRgb m_color = 0;
};
} // namespace dc_detail

using dc_detail::PixelWriter;

namespace {
} // namespace

struct CDC::State {
    CPen pen;
    CBrush brush;
    int rop;
    CFontSpec font;
    COLORREF text;
    CPoint org;
    CPoint brushOrg;
    bool clipped;
    QRegion clip;
};

CRect CRgn::GetBox() const
{
    const QRect r = m_region.boundingRect();
    return r.isEmpty() ? CRect() : CRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
}

CPen XorMarkPen() { return CPen{PS_INSIDEFRAME, 1, XOR_MARK_COLOR, true}; }

namespace {
// Pixel-exact one-pixel lines only make sense on pixels; vector pictures and
// printers get real lines.
bool IsRasterEngine(QPainter* p)
{
    const QPaintEngine* e = p->paintEngine();
    return !e || e->type() == QPaintEngine::Raster;
}
} // namespace

CDC::CDC() = default;

CDC::CDC(QPainter* painter, int resolution) : m_pPainter(painter), m_nResolution(resolution)
{
    if (m_pPainter) {
        m_bPixelLines = IsRasterEngine(m_pPainter);
        m_pPainter->setRenderHint(QPainter::Antialiasing, false);
        m_pPainter->setRenderHint(QPainter::TextAntialiasing, true);
        m_bPenDirty = m_bBrushDirty = true;
    }
}

CDC::CDC(QPaintDevice* device, int resolution) : m_nResolution(resolution)
{
    if (device) {
        m_ownedPainter = std::make_unique<QPainter>(device);
        m_pPainter = m_ownedPainter.get();
        m_bPixelLines = IsRasterEngine(m_pPainter);
        m_pPainter->setRenderHint(QPainter::Antialiasing, false);
        m_bPenDirty = m_bBrushDirty = true;
    }
}

CDC::~CDC() = default;

int CDC::Scale(int v) const { return DeviceScale(v, m_nResolution); }

void CDC::SetViewportOrg(int x, int y)
{
    m_ptOrg = CPoint(x, y);
    m_direct.known = false;
    if (m_pPainter) {
        m_pPainter->resetTransform();
        m_pPainter->translate(x, y);
    }
}

void CDC::SetBrushOrg(int x, int y)
{
    m_ptBrushOrg = CPoint(x, y);
    if (m_pPainter)
        m_pPainter->setBrushOrigin(x, y);
}

void CDC::Sync()
{
    if (!m_pPainter)
        return;
    if (m_bPenDirty)
        ApplyPen();
    if (m_bBrushDirty)
        ApplyBrush();
    if (m_bRopDirty)
        ApplyRop();
    m_bPenDirty = m_bBrushDirty = m_bRopDirty = false;
}

void CDC::ApplyPen()
{
    if (!m_pPainter)
        return;
    if (m_pen.nStyle == PS_NULL) {
        m_pPainter->setPen(Qt::NoPen);
        return;
    }
    QPen pen(ToQColor(m_pen.crColor));
    pen.setStyle(PenStyleToQt(m_pen.nStyle));
    if (m_pen.nWidth <= 1) {
        // One-pixel lines leave out their last pixel, so joined lines meet once.
        pen.setWidth(0);
        pen.setCosmetic(true);
        pen.setCapStyle(Qt::FlatCap);
    } else {
        pen.setWidth(m_pen.nWidth);
        pen.setCapStyle(m_pen.bRoundEnds ? Qt::RoundCap : Qt::FlatCap);
        pen.setJoinStyle(m_pen.bRoundEnds ? Qt::RoundJoin : Qt::MiterJoin);
    }
    m_pPainter->setPen(pen);
}

void CDC::ApplyBrush()
{
    if (!m_pPainter)
        return;
    switch (m_brush.nStyle) {
    case BS_NULL: m_pPainter->setBrush(Qt::NoBrush); break;
    case BS_HATCHED: m_pPainter->setBrush(QBrush(ToQColor(m_brush.crColor), HatchToQt(m_brush.nHatch))); break;
    default: m_pPainter->setBrush(QBrush(ToQColor(m_brush.crColor))); break;
    }
}

void CDC::ApplyRop()
{
    if (!m_pPainter)
        return;
    switch (m_nRop) {
    case R2_XORPEN: m_pPainter->setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    case R2_NOT: m_pPainter->setCompositionMode(QPainter::RasterOp_NotDestination); break;
    default: m_pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver); break;
    }
}

void CDC::SelectFont(const CFontSpec& font) { m_font = font; }

COLORREF CDC::SetTextColor(COLORREF c)
{
    const COLORREF old = m_crText;
    m_crText = c;
    return old;
}

void CDC::SaveState()
{
    m_saved.push_back(State{m_pen, m_brush, m_nRop, m_font, m_crText, m_ptOrg, m_ptBrushOrg, m_bClipped, m_clip});
    // The painter keeps its own copy: a clip laid over a clip the caller set on the
    // painter itself (a view's repainted area) comes off again without touching it.
    if (m_pPainter)
        m_pPainter->save();
}

void CDC::RestoreState()
{
    if (m_saved.empty())
        return;
    const State s = m_saved.back();
    m_saved.pop_back();
    m_font = s.font;
    m_crText = s.text;
    m_pen = s.pen;
    m_brush = s.brush;
    m_nRop = s.rop;
    m_ptOrg = s.org;
    m_ptBrushOrg = s.brushOrg;
    m_bClipped = s.clipped;
    m_clip = s.clip;
    // The painter's pen, brush, mode, transform and clip are what they were at the
    // save, not what this context last gave it; the direct pixel target was found
    // under a clip that no longer holds.
    m_direct.known = false;
    if (m_pPainter) {
        m_pPainter->restore();
        m_bPenDirty = m_bBrushDirty = m_bRopDirty = true;
    }
}

void CDC::IntersectClipRect(const CRect& rc)
{
    m_direct.known = false;
    const QRegion r(QRect(rc.left, rc.top, std::max(0, rc.Width()), std::max(0, rc.Height())));
    m_clip = m_bClipped ? m_clip.intersected(r) : r;
    m_bClipped = true;
    if (m_pPainter)
        m_pPainter->setClipRegion(r, Qt::IntersectClip);
}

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

void CDC::Rectangle(int l, int t, int r, int b)
{
    if (!m_pPainter)
        return;
    const CRect rc = CRect(l, t, r, b).Normalized();
    if (rc.Width() < 1 || rc.Height() < 1)
        return;
    // The outline runs along the last pixel inside the right and bottom edges.
    const CPoint corners[2] = {CPoint(rc.left, rc.top), CPoint(rc.right, rc.bottom)};
    TouchPoints(corners, 2, PenMargin());
    const QRect q(rc.left, rc.top, rc.Width() - 1, rc.Height() - 1);
    if (DirectShape(false, q))
        return;
    Sync();
    m_pPainter->drawRect(q);
}

void CDC::Ellipse(int l, int t, int r, int b)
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
    const QRect q(rc.left, rc.top, rc.Width() - 1, rc.Height() - 1);
    if (DirectShape(true, q))
        return;
    Sync();
    m_pPainter->drawEllipse(q);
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

void CDC::BeginPath()
{
    m_path = QPainterPath();
    m_path.setFillRule(Qt::WindingFill);
    m_bInPath = true;
    m_bPathClosed = false;
}

void CDC::EndPath()
{
    if (!m_bInPath)
        return;
    m_bInPath = false;
    m_bPathClosed = true;
}

void CDC::AbortPath()
{
    m_bInPath = false;
    m_bPathClosed = false;
    m_path = QPainterPath();
}

void CDC::StrokePath()
{
    if (m_bPathClosed && m_pPainter && m_pen.nStyle != PS_NULL)
        StrokeCurrentPath();
    AbortPath();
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

void CDC::FillPath()
{
    Sync();
    if (m_bPathClosed && m_pPainter) {
        TouchPath();
        m_pPainter->fillPath(m_path, m_pPainter->brush());
    }
    AbortPath();
}

void CDC::StrokeAndFillPath()
{
    Sync();
    if (m_bPathClosed && m_pPainter) {
        TouchPath();
        m_pPainter->fillPath(m_path, m_pPainter->brush());
        if (m_pen.nStyle != PS_NULL)
            StrokeCurrentPath();
    }
    AbortPath();
}

void CDC::WidenPath()
{
    if (!m_bPathClosed)
        return;
    QPainterPathStroker stroker;
    stroker.setWidth(m_pen.nWidth < 1 ? 1 : m_pen.nWidth);
    stroker.setCapStyle(m_pen.bRoundEnds ? Qt::RoundCap : Qt::FlatCap);
    stroker.setJoinStyle(m_pen.bRoundEnds ? Qt::RoundJoin : Qt::MiterJoin);
    QPainterPath widened = stroker.createStroke(m_path);
    widened.setFillRule(Qt::WindingFill);
    m_path = widened;
}

QRect CDC::DeviceBoundsLogical() const
{
    // Regions only matter where they can be seen; huge paths are cut to the device.
    if (!m_pPainter || !m_pPainter->device())
        return {};
    // Devices without a size (a picture being recorded) get a generous square. The
    // size is asked once: the device stays, and asking costs two virtual calls.
    if (m_szDevice.isEmpty()) {
        const QPaintDevice* dev = m_pPainter->device();
        m_szDevice = QSize(dev->width() > 0 ? dev->width() : 32768, dev->height() > 0 ? dev->height() : 32768);
    }
    return QRect(-m_ptOrg.x - 2, -m_ptOrg.y - 2, m_szDevice.width() + 4, m_szDevice.height() + 4);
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

void CDC::TouchBox(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b)
{
    // Device coordinates, kept wide: the device clamps them when they are taken.
    l += m_ptOrg.x;
    r += m_ptOrg.x;
    t += m_ptOrg.y;
    b += m_ptOrg.y;
    if (!m_bTouched) {
        m_touch[0] = l;
        m_touch[1] = t;
        m_touch[2] = r;
        m_touch[3] = b;
        m_bTouched = true;
        return;
    }
    m_touch[0] = std::min(m_touch[0], l);
    m_touch[1] = std::min(m_touch[1], t);
    m_touch[2] = std::max(m_touch[2], r);
    m_touch[3] = std::max(m_touch[3], b);
}

void CDC::Touch(const QRect& logical)
{
    if (m_bTrack && m_pPainter && !logical.isEmpty())
        TouchBox(logical.left(), logical.top(), logical.right(), logical.bottom());
}

void CDC::TouchPoints(const CPoint* pts, int count, int margin)
{
    if (!m_bTrack || !m_pPainter || count < 1)
        return;
    std::int64_t l = pts[0].x, t = pts[0].y, r = l, b = t;
    for (int i = 1; i < count; ++i) {
        l = std::min<std::int64_t>(l, pts[i].x);
        r = std::max<std::int64_t>(r, pts[i].x);
        t = std::min<std::int64_t>(t, pts[i].y);
        b = std::max<std::int64_t>(b, pts[i].y);
    }
    TouchBox(l - margin, t - margin, r + margin, b + margin);
}

QRect CDC::TakeBounds()
{
    if (!m_bTouched || !m_pPainter)
        return {};
    m_bTouched = false;
    DeviceBoundsLogical(); // knows the device size
    const std::int64_t l = std::max<std::int64_t>(m_touch[0], 0);
    const std::int64_t t = std::max<std::int64_t>(m_touch[1], 0);
    const std::int64_t r = std::min<std::int64_t>(m_touch[2], m_szDevice.width() - 1);
    const std::int64_t b = std::min<std::int64_t>(m_touch[3], m_szDevice.height() - 1);
    if (l > r || t > b)
        return {};
    return QRect(QPoint(int(l), int(t)), QPoint(int(r), int(b)));
}

int CDC::PenMargin() const { return std::clamp(m_pen.nWidth, 1, 1 << 16) + 3; }

void CDC::TouchPath()
{
    if (!m_bTrack || m_path.elementCount() == 0)
        return;
    // A straight path has a box of no width or height: clamp its edges, never
    // intersect it.
    const QRectF b = m_path.boundingRect();
    const QRect dev = DeviceBoundsLogical();
    const int m = PenMargin();
    auto clampd = [](double v, int lo, int hi) { return int(std::clamp(v, double(lo), double(hi))); };
    const int l = clampd(std::floor(b.left()) - m, dev.left(), dev.right());
    const int t = clampd(std::floor(b.top()) - m, dev.top(), dev.bottom());
    const int r = clampd(std::ceil(b.right()) + m, dev.left(), dev.right());
    const int btm = clampd(std::ceil(b.bottom()) + m, dev.top(), dev.bottom());
    if (b.right() + m < dev.left() || b.left() - m > dev.right() || b.bottom() + m < dev.top()
        || b.top() - m > dev.bottom())
        return;
    Touch(QRect(QPoint(l, t), QPoint(r, btm)));
}


CRgn CDC::PathToRegion()
{
    CRgn rgn;
    if (m_bPathClosed)
        rgn = CRgn(RasterizePath(m_path, DeviceBoundsLogical()));
    AbortPath();
    return rgn;
}

void CDC::SelectClipRgn(const CRgn* rgn)
{
    m_direct.known = false;
    m_bClipped = rgn != nullptr;
    m_clip = rgn ? rgn->Region() : QRegion();
    if (!m_pPainter)
        return;
    if (rgn)
        m_pPainter->setClipRegion(m_clip);
    else
        m_pPainter->setClipping(false);
}

bool CDC::GetClipRgn(CRgn& out) const
{
    if (!m_bClipped)
        return false;
    out = CRgn(m_clip);
    return true;
}

static QFont MakeQFont(const CFontSpec& f)
{
    QFont font(f.face);
    font.setPixelSize(std::max(1, std::abs(f.nHeight)));
    const int w = f.nWeight <= 0 ? 400 : f.nWeight;
    font.setWeight(QFont::Weight(std::clamp(w, 100, 900)));
    font.setItalic(f.bItalic);
    font.setUnderline(f.bUnderline);
    return font;
}

void CDC::TextOut(int x, int y, const QString& text)
{
    Sync();
    if (!m_pPainter)
        return;
    const QFont font = MakeQFont(m_font);
    Touch(DeviceBoundsLogical());
    m_pPainter->save();
    m_pPainter->setFont(font);
    m_pPainter->setPen(ToQColor(m_crText));
    m_pPainter->translate(x, y);
    if (m_font.nEscapement != 0)
        m_pPainter->rotate(-m_font.nEscapement / 10.0);
    // The anchor is the top-left corner of the text cell, not the baseline.
    m_pPainter->drawText(QPointF(0, QFontMetrics(font).ascent()), text);
    m_pPainter->restore();
}

CSize CDC::GetTextExtent(const QString& text) const
{
    const QFontMetrics fm(MakeQFont(m_font));
    return CSize{fm.horizontalAdvance(text), fm.height()};
}
