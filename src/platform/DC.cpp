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

// One-pixel lines written straight into the image the painter paints on. Drawing
// them as points through the painter costs about a hundred times more per pixel,
// and a drag redraws the outlines of every dependent at each mouse move. Only the
// plain cases are taken (a 32-bit image, a whole-pixel translation, one clip
// rectangle or none, an opaque solid pen with copy, XOR or NOT, no antialiasing);
// the pixels written are exactly those drawPoints would write.
class PixelWriter {
public:
    // False when the painter's state needs the painter itself.
    bool Attach(QPainter* p, const QRect& logicalBounds)
    {
        QPaintDevice* dev = p->device();
        if (!dev || dev->devType() != QInternal::Image || !p->paintEngine()
            || p->paintEngine()->type() != QPaintEngine::Raster)
            return false;
        const auto* img = static_cast<const QImage*>(dev);
        if (img->format() != QImage::Format_RGB32 && img->format() != QImage::Format_ARGB32_Premultiplied)
            return false;
        const QTransform t = p->deviceTransform();
        if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy())
            || std::abs(t.dx()) > 1e9 || std::abs(t.dy()) > 1e9)
            return false;
        const QPen& pen = p->pen();
        if (pen.style() != Qt::SolidLine || pen.widthF() != 0 || pen.brush().style() != Qt::SolidPattern
            || pen.color().alpha() != 255 || p->opacity() != 1.0 || p->testRenderHint(QPainter::Antialiasing))
            return false;
        m_mode = p->compositionMode();
        if (m_mode != QPainter::CompositionMode_SourceOver && m_mode != QPainter::RasterOp_SourceXorDestination
            && m_mode != QPainter::RasterOp_NotDestination)
            return false;
        m_dx = int(t.dx());
        m_dy = int(t.dy());
        m_visible = img->rect().translated(-m_dx, -m_dy) & logicalBounds;
        // One clip rectangle only. Empty clips stay with the painter too: it takes an
        // empty region set after clipping was switched off as no clip at all.
        if (p->hasClipping()) {
            const QRegion clip = p->clipRegion();
            if (clip.rectCount() != 1)
                return false;
            m_visible &= clip.boundingRect();
        }
        // The engine paints into this very memory; going through bits() could
        // detach the image from it.
        m_bits = const_cast<uchar*>(img->constBits());
        m_stride = img->bytesPerLine();
        m_color = pen.color().rgba();
        return true;
    }

    // What a pixel must lie in to be written, in logical coordinates.
    const QRect& Visible() const { return m_visible; }

    void Put(int x, int y) const
    {
        QRgb& px = reinterpret_cast<QRgb*>(m_bits + qsizetype(y + m_dy) * m_stride)[x + m_dx];
        switch (m_mode) {
        case QPainter::RasterOp_SourceXorDestination: px ^= m_color & 0x00FFFFFFu; break;
        case QPainter::RasterOp_NotDestination: px ^= 0x00FFFFFFu; break;
        default: px = m_color; break;
        }
    }

private:
    uchar* m_bits = nullptr;
    qsizetype m_stride = 0;
    int m_dx = 0;
    int m_dy = 0;
    QRect m_visible;
    QPainter::CompositionMode m_mode = QPainter::CompositionMode_SourceOver;
    QRgb m_color = 0;
};

} // namespace

struct CDC::State {
    CPen pen;
    CBrush brush;
    int rop;
    CFontSpec font;
    COLORREF text;
    CPoint org;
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
        ApplyPen();
        ApplyBrush();
    }
}

CDC::CDC(QPaintDevice* device, int resolution) : m_nResolution(resolution)
{
    if (device) {
        m_ownedPainter = std::make_unique<QPainter>(device);
        m_pPainter = m_ownedPainter.get();
        m_bPixelLines = IsRasterEngine(m_pPainter);
        m_pPainter->setRenderHint(QPainter::Antialiasing, false);
        ApplyPen();
        ApplyBrush();
    }
}

CDC::~CDC() = default;

int CDC::Scale(int v) const { return DeviceScale(v, m_nResolution); }

void CDC::SetViewportOrg(int x, int y)
{
    m_ptOrg = CPoint(x, y);
    if (m_pPainter) {
        m_pPainter->resetTransform();
        m_pPainter->translate(x, y);
    }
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

CPen CDC::SelectPen(const CPen& pen)
{
    CPen old = m_pen;
    m_pen = pen;
    ApplyPen();
    return old;
}

CBrush CDC::SelectBrush(const CBrush& brush)
{
    CBrush old = m_brush;
    m_brush = brush;
    ApplyBrush();
    return old;
}

int CDC::SetROP2(int rop)
{
    const int old = m_nRop;
    m_nRop = rop;
    ApplyRop();
    return old;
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
    m_saved.push_back(State{m_pen, m_brush, m_nRop, m_font, m_crText, m_ptOrg, m_bClipped, m_clip});
}

void CDC::RestoreState()
{
    if (m_saved.empty())
        return;
    const State s = m_saved.back();
    m_saved.pop_back();
    m_font = s.font;
    m_crText = s.text;
    SelectPen(s.pen);
    SelectBrush(s.brush);
    SetROP2(s.rop);
    SetViewportOrg(s.org.x, s.org.y);
    if (s.clipped) {
        const CRgn r(s.clip);
        SelectClipRgn(&r);
    } else {
        SelectClipRgn(nullptr);
    }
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
    if (IsThinSolidPen()) {
        const QRect bounds = DeviceBoundsLogical();
        PixelWriter direct;
        if (direct.Attach(m_pPainter, bounds)) {
            for (int i = 1; i < count; ++i)
                ForEachLinePixel(QPoint(pts[i - 1].x, pts[i - 1].y), QPoint(pts[i].x, pts[i].y), direct.Visible(),
                                 [&direct](int x, int y) { direct.Put(x, y); });
            return;
        }
        QPolygon pixels;
        for (int i = 1; i < count; ++i)
            CollectLinePixels(QPoint(pts[i - 1].x, pts[i - 1].y), QPoint(pts[i].x, pts[i].y), bounds, pixels);
        m_pPainter->drawPoints(pixels);
        return;
    }
    QPolygon poly;
    poly.reserve(count);
    for (int i = 0; i < count; ++i)
        poly << QPoint(pts[i].x, pts[i].y);
    m_pPainter->drawPolyline(poly);
}

bool CDC::IsThinSolidPen() const
{
    return m_bPixelLines && m_pen.nWidth <= 1 && (m_pen.nStyle == PS_SOLID || m_pen.nStyle == PS_INSIDEFRAME);
}

void CDC::DrawLine(CPoint a, CPoint b)
{
    if (!IsThinSolidPen()) {
        m_pPainter->drawLine(a.x, a.y, b.x, b.y);
        return;
    }
    const QRect bounds = DeviceBoundsLogical();
    PixelWriter direct;
    if (direct.Attach(m_pPainter, bounds)) {
        ForEachLinePixel(QPoint(a.x, a.y), QPoint(b.x, b.y), direct.Visible(),
                         [&direct](int x, int y) { direct.Put(x, y); });
        return;
    }
    QPolygon pixels;
    CollectLinePixels(QPoint(a.x, a.y), QPoint(b.x, b.y), bounds, pixels);
    m_pPainter->drawPoints(pixels);
}

void CDC::Polygon(const CPoint* pts, int count)
{
    if (!m_pPainter || count < 2)
        return;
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
    m_pPainter->drawRect(QRect(rc.left, rc.top, rc.Width() - 1, rc.Height() - 1));
}

void CDC::Ellipse(int l, int t, int r, int b)
{
    if (!m_pPainter)
        return;
    const CRect rc = CRect(l, t, r, b).Normalized();
    if (rc.Width() < 1 || rc.Height() < 1)
        return;
    m_pPainter->drawEllipse(QRect(rc.left, rc.top, rc.Width() - 1, rc.Height() - 1));
}

void CDC::SetPixel(int x, int y, COLORREF c)
{
    if (!m_pPainter)
        return;
    m_pPainter->fillRect(QRect(x, y, 1, 1), ToQColor(c));
}

void CDC::FillSolidRect(const CRect& rc, COLORREF c)
{
    if (!m_pPainter)
        return;
    const CRect n = rc.Normalized();
    m_pPainter->fillRect(QRect(n.left, n.top, n.Width(), n.Height()), ToQColor(c));
}

void CDC::FillRect(const CRect& rc, const CBrush& brush)
{
    if (!m_pPainter || brush.nStyle == BS_NULL)
        return;
    const CRect n = rc.Normalized();
    const QBrush qb = brush.nStyle == BS_HATCHED ? QBrush(ToQColor(brush.crColor), HatchToQt(brush.nHatch))
                                                 : QBrush(ToQColor(brush.crColor));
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
    if (!IsThinSolidPen()) {
        m_pPainter->strokePath(m_path, m_pPainter->pen());
        return;
    }
    // One-pixel strokes follow the same pixel rule as LineTo.
    const QRect bounds = DeviceBoundsLogical();
    const QList<QPolygonF> polys = m_path.toSubpathPolygons();
    PixelWriter direct;
    if (direct.Attach(m_pPainter, bounds)) {
        for (const QPolygonF& poly : polys)
            for (qsizetype i = 1; i < poly.size(); ++i)
                ForEachLinePixel(poly[i - 1].toPoint(), poly[i].toPoint(), direct.Visible(),
                                 [&direct](int x, int y) { direct.Put(x, y); });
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
    if (m_bPathClosed && m_pPainter)
        m_pPainter->fillPath(m_path, m_pPainter->brush());
    AbortPath();
}

void CDC::StrokeAndFillPath()
{
    if (m_bPathClosed && m_pPainter) {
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
    const QPaintDevice* dev = m_pPainter->device();
    // Devices without a size (a picture being recorded) get a generous square.
    const int w = dev->width() > 0 ? dev->width() : 32768;
    const int h = dev->height() > 0 ? dev->height() : 32768;
    return QRect(-m_ptOrg.x - 2, -m_ptOrg.y - 2, w + 4, h + 4);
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
    if (!m_pPainter)
        return;
    const QFont font = MakeQFont(m_font);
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
