// CDC's state: construction, pen, brush and raster operation handed to the painter,
// saving and restoring, clipping, paths, and the bounds that drawing touches. The
// one-pixel line walk is in DCLineWalk.cpp, shapes and fills in DCShapes.cpp, text
// in DCText.cpp.
#include "platform/DC.h"

#include "platform/DCPixels.h"

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPathStroker>

#include <cmath>
#include <cstdlib>

using dc_detail::HatchToQt;
using dc_detail::ToQColor;

namespace {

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

// Pixel-exact one-pixel lines only make sense on pixels; vector pictures and
// printers get real lines.
bool IsRasterEngine(QPainter* p)
{
    const QPaintEngine* e = p->paintEngine();
    return !e || e->type() == QPaintEngine::Raster;
}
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

void CDC::FillCurrentPath(bool bStroke)
{
    Sync();
    if (m_bPathClosed && m_pPainter) {
        TouchPath();
        m_pPainter->fillPath(m_path, m_pPainter->brush());
        if (bStroke && m_pen.nStyle != PS_NULL)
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
