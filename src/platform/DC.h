#pragma once
// CDC: the only drawing interface the objects see. It paints on any QPaintDevice
// (the view's back buffer, a printer, an SVG generator, a test image) and keeps the
// drawing model of the desktop it was written for: a current position, a selected pen
// and brush, a raster operation, an open path, clip regions. A CDC without a painter
// is the null context: every call is accepted and nothing is drawn.

#include "platform/Types.h"
#include "platform/Units.h"

#include <QFont>
#include <QPainterPath>
#include <QRegion>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QPainter;
class QPaintDevice;
namespace dc_detail {
class PixelWriter;
}

enum PenStyle {
    PS_SOLID = 0,
    PS_DASH = 1,
    PS_DOT = 2,
    PS_DASHDOT = 3,
    PS_DASHDOTDOT = 4,
    PS_NULL = 5,
    PS_INSIDEFRAME = 6,
};

struct CPen {
    int nStyle = PS_SOLID;
    int nWidth = 1;          // device units; 0 and 1 give one-pixel lines
    COLORREF crColor = 0;
    bool bRoundEnds = true;  // round ends and joins; else flat ends, mitred joins
    friend bool operator==(const CPen&, const CPen&) = default;
};

enum BrushStyle { BS_SOLID = 0, BS_NULL = 1, BS_HATCHED = 2 };
enum HatchStyle { HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4, HS_DIAGCROSS = 5 };

struct CBrush {
    int nStyle = BS_SOLID;
    COLORREF crColor = RGB(255, 255, 255);
    int nHatch = HS_HORIZONTAL;
    friend bool operator==(const CBrush&, const CBrush&) = default;
};

// Raster operations: plain copy, or XOR with the pen colour so a second drawing erases.
enum { R2_NOT = 6, R2_XORPEN = 7, R2_COPYPEN = 13 };

struct CFontSpec {
    int nHeight = 16;      // character height in device units (sign ignored)
    int nWeight = 400;     // 0 means normal
    bool bItalic = false;
    bool bUnderline = false;
    int nEscapement = 0;   // 1/10 degree, counter-clockwise
    QString face = QStringLiteral("Times New Roman");
    friend bool operator==(const CFontSpec&, const CFontSpec&) = default;
};

struct CSize {
    int cx = 0;
    int cy = 0;
};

// A clip or fill region: a set of whole pixels in logical coordinates.
class CRgn {
public:
    CRgn() = default;
    explicit CRgn(const QRegion& r) : m_region(r) {}
    bool IsEmpty() const { return m_region.isEmpty(); }
    void Union(const CRgn& other) { m_region = m_region.united(other.m_region); }
    bool Contains(int x, int y) const { return m_region.contains(QPoint(x, y)); }
    CRect GetBox() const;
    const QRegion& Region() const { return m_region; }

private:
    QRegion m_region;
};

class CDC {
public:
    CDC(); // the null context
    explicit CDC(QPainter* painter, int resolution = 144);
    explicit CDC(QPaintDevice* device, int resolution = 144);
    ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    bool IsNull() const { return m_pPainter == nullptr; }
    QPainter* Painter() const { return m_pPainter; }

    // Drawing resolution in pixels per inch; stored lengths scale by resolution/144.
    int GetResolution() const { return m_nResolution; }
    void SetResolution(int res) { m_nResolution = res; }
    // A stored length drawn on this device: (v * res * 5 + 360) / 720, at least 1.
    int Scale(int v) const;

    // Logical point (0, 0) lands on device point org: the view scrolls this way.
    void SetViewportOrg(int x, int y);
    CPoint GetViewportOrg() const { return m_ptOrg; }
    // Where hatch patterns start, in logical units: a view puts it at the page's
    // corner, so a scroll does not shift the hatching of marks against what was
    // painted before it.
    void SetBrushOrg(int x, int y);
    CPoint GetBrushOrg() const { return m_ptBrushOrg; }

    // Inline: every outline of a drag selects and restores them, and out of line
    // the small returned structs went through the stack and stalled on reloading.
    CPen SelectPen(const CPen& pen) { return Select(m_pen, pen, m_bPenDirty); }
    CBrush SelectBrush(const CBrush& brush) { return Select(m_brush, brush, m_bBrushDirty); }
    const CPen& GetPen() const { return m_pen; }
    const CBrush& GetBrush() const { return m_brush; }
    int SetROP2(int rop) { return Select(m_nRop, rop, m_bRopDirty); }
    int GetROP2() const { return m_nRop; }

    void SelectFont(const CFontSpec& font);
    COLORREF SetTextColor(COLORREF c);

    // Saves and restores pen, brush, raster operation, font, origins and clipping,
    // the painter's own state included; every SaveState needs its RestoreState.
    void SaveState();
    void RestoreState();

    // Outside a path these draw; between BeginPath and EndPath they build the path.
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void PolyBezierTo(const CPoint* pts, int count); // count a multiple of 3
    void CloseFigure();
    CPoint GetCurrentPosition() const { return m_ptCur; }

    void Polyline(const CPoint* pts, int count);
    void Polygon(const CPoint* pts, int count);
    void Rectangle(int l, int t, int r, int b) { DrawShape(false, l, t, r, b); } // right and bottom exclusive
    void Ellipse(int l, int t, int r, int b) { DrawShape(true, l, t, r, b); }    // inscribed in the rectangle
    void SetPixel(int x, int y, COLORREF c);
    void FillSolidRect(const CRect& rc, COLORREF c);
    void FillRect(const CRect& rc, const CBrush& brush);

    void BeginPath();
    void EndPath();
    void AbortPath();
    bool HasPath() const { return m_bPathClosed; }
    void StrokePath();
    void FillPath() { FillCurrentPath(false); }
    void StrokeAndFillPath() { FillCurrentPath(true); }
    // Replaces the path by the area the current pen would cover when stroking it.
    void WidenPath();
    CRgn PathToRegion();
    const QPainterPath& GetPath() const { return m_path; }

    // Clipping; a null region removes clipping. GetClipRgn returns false when none.
    void SelectClipRgn(const CRgn* rgn);
    bool GetClipRgn(CRgn& out) const;
    // Narrows the clip to a rectangle (right and bottom exclusive), within any clip
    // already set, the painter's included; undone by RestoreState.
    void IntersectClipRect(const CRect& rc);

    void TextOut(int x, int y, const QString& text);
    CSize GetTextExtent(const QString& text) const;

    // Collects the device rectangle that drawing touches from now on (a view shows
    // only what its XOR marks changed); TakeBounds returns it and starts again.
    void TrackBounds(bool on)
    {
        m_bTrack = on;
        m_bTouched = false;
    }
    QRect TakeBounds();

private:
    struct State;
    // Takes `wanted` as the current pen, brush or raster operation, marking it for the
    // painter only when it differs; returns the one before.
    template <class T>
    static T Select(T& current, const T& wanted, bool& dirty)
    {
        T old = current;
        if (!(wanted == current)) {
            current = wanted;
            dirty = true;
        }
        return old;
    }
    // Pen, brush and raster operation reach the painter only when a primitive needs
    // it: XOR marks switch all three around every outline they draw.
    void Sync();
    void ApplyPen();
    void ApplyBrush();
    void ApplyRop();
    // Where pixels can be written straight into the painter's image, found once per
    // origin and clip: a raster image of 32 bits, translated by whole pixels, one
    // clip rectangle or none, no antialiasing, full opacity.
    struct Direct {
        bool known = false;
        bool ok = false;
        uchar* bits = nullptr;
        qsizetype stride = 0;
        int dx = 0;
        int dy = 0;
        QRect visible; // logical
        QRect device;  // the image, logical
    };
    // Found once, asked for by every outline of a drag.
    const Direct& DirectTarget() { return m_direct.known ? m_direct : FindDirectTarget(); }
    const Direct& FindDirectTarget();
    bool DirectPen(dc_detail::PixelWriter& out);
    // Small ellipses and rectangles drawn from a cached pixel mask; false when the
    // painter must draw it.
    bool DirectShape(bool bEllipse, const QRect& rc);
    void Touch(const QRect& logical);
    void TouchBox(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b);
    void TouchPoints(const CPoint* pts, int count, int margin);
    void TouchPath();
    int PenMargin() const;
    QRect DeviceBoundsLogical() const;
    bool IsThinSolidPen() const
    {
        return m_bPixelLines && m_pen.nWidth <= 1 && (m_pen.nStyle == PS_SOLID || m_pen.nStyle == PS_INSIDEFRAME);
    }
    void DrawLine(CPoint a, CPoint b);
    void DrawShape(bool bEllipse, int l, int t, int r, int b);
    void StrokeCurrentPath();
    // Fills a closed path, then strokes it with `bStroke` and a pen; the path ends.
    void FillCurrentPath(bool bStroke);

    QPainter* m_pPainter = nullptr;
    bool m_bPixelLines = true; // the one-pixel line walk (raster devices)
    bool m_bPenDirty = false;
    bool m_bBrushDirty = false;
    bool m_bRopDirty = false;
    Direct m_direct;
    bool m_bTrack = false;
    bool m_bTouched = false;
    std::int64_t m_touch[4] = {}; // device: left, top, right, bottom
    mutable QSize m_szDevice;
    std::unique_ptr<QPainter> m_ownedPainter;
    int m_nResolution = 144;
    CPoint m_ptOrg;
    CPoint m_ptBrushOrg;
    CPen m_pen;
    CBrush m_brush;
    int m_nRop = R2_COPYPEN;
    CFontSpec m_font;
    COLORREF m_crText = 0;
    CPoint m_ptCur;
    bool m_bInPath = false;
    bool m_bPathClosed = false;
    QPainterPath m_path;
    bool m_bClipped = false;
    QRegion m_clip;
    std::vector<State> m_saved;
};

// The pen of every XOR mark: inside-frame, one pixel, light grey.
constexpr COLORREF XOR_MARK_COLOR = RGB(164, 164, 164);
CPen XorMarkPen();
