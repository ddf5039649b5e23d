#pragma once
// Styled stroking: segments and turned ellipses drawn with a line attribute's dash
// style, width, colour and end shape, and optionally filled. Coordinates are device
// coordinates the caller has already mapped.

#include "platform/DC.h"
#include "platform/Types.h"

#include <array>
#include <cstdint>

struct LineAttr;

// The widest pen drawn, in device units; wider widths are taken as this.
constexpr int MAX_STYLED_PEN_WIDTH = 32767;

// Pen width in device units for a width in hundredths of a millimetre:
// (nWidth * 144) / 2540, truncated; negative widths give 0.
int StyledPenWidth(int nWidth);

// Lengths alternately drawn and skipped, starting with drawn, in pixel steps.
struct DashPattern {
    std::array<int, 8> lengths{};
    int count = 0; // 0: one continuous stroke
};

// The pattern of a dash style for a pen of width w. A width below 1 builds the
// pattern of width 1, so a thin pen still gets dashes of at least one pixel.
DashPattern MakeDashPattern(int bRoundEnds, int w, int nStyle);

// Width w, solid, round ends and joins or flat ends and mitred joins.
CPen MakeStyledPen(int w, COLORREF crColor, int bRoundEnds);

struct CubicBezier {
    DPoint p[4];
};

// de Casteljau subdivision at t: head runs 0..t, tail runs t..1.
void SplitBezier(const CubicBezier& q, double t, CubicBezier& head, CubicBezier& tail);

// The parameter at which q has run `nRemaining` pixels from its start, found by
// measuring halved pieces. Lowers nRemaining by the rounded length used (never below
// 0); a curve shorter than the target gives 1 and leaves the rest in nRemaining.
double ArcParameter(const CubicBezier& q, int& nRemaining);

// Extends the current path of a device context, leaving out the gaps of a dash
// pattern. The pattern runs on across LineTo and BezierTo and restarts at MoveTo.
// Lines are walked pixel by pixel only where they come near the device; elsewhere
// the pattern is advanced by the steps skipped, so dashes stay where they were.
class DashStroker {
public:
    // nPenWidth widens the margin kept around the device; dash lengths bound it otherwise.
    DashStroker(CDC& dc, const DashPattern& pattern, int nPenWidth = 0);

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void BezierTo(CPoint p1, CPoint p2, CPoint p3);
    // A curve with a non-finite point, or one beyond 32-bit coordinates, is ignored.
    void BezierTo(DPoint p1, DPoint p2, DPoint p3);

    CPoint GetCurrentPoint() const { return m_ptCur; }
    int GetIndex() const { return m_nIndex; }
    int GetRemaining() const { return m_nRemaining; }

private:
    struct Bounds {
        std::int64_t left = 0, top = 0, right = -1, bottom = -1; // inclusive
        bool IsEmpty() const { return right < left || bottom < top; }
    };

    bool Drawing() const { return (m_nIndex & 1) == 0; }
    void NextElement();
    void Advance(std::int64_t steps);
    void WalkCurve(const CubicBezier& q, int depth);
    void DashCurve(CubicBezier q);
    void SkipCurve(const CubicBezier& q);

    CDC& m_dc;
    DashPattern m_pattern;
    std::int64_t m_nPeriod = 0;
    int m_nIndex = 0;
    int m_nRemaining = 0;
    CPoint m_ptCur;
    Bounds m_visible; // logical device rectangle with a margin for the pen
};

void StrokeStyledSegment(CDC& dc, int x1, int y1, int x2, int y2, int nStyle, int w, COLORREF crColor,
                         int bRoundEnds);
void StrokeStyledLine(CDC& dc, int x1, int y1, int x2, int y2, int nStyle, int nWidth, COLORREF crColor,
                      int bRoundEnds);
void StrokeStyledLine(CDC& dc, int x1, int y1, int x2, int y2, const LineAttr& attr);

// The 13 control points of the ellipse inscribed in (l, t, r, b), turned by angle
// (1/100 degree, counter-clockwise) about the rectangle's centre.
void GetEllipseControlPoints(int l, int t, int r, int b, int angle, CPoint out[13]);

// Fills the ellipse (fill != NO_FILL) and outlines it (nStyle != 0).
void DrawStyledEllipse(CDC& dc, int l, int t, int r, int b, int angle, int nStyle, int nWidth, COLORREF crColor,
                       int bRoundEnds, int fill);
void DrawStyledEllipse(CDC& dc, int l, int t, int r, int b, int angle, const LineAttr& attr, int fill);
