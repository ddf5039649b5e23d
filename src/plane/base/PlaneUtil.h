#pragma once
// Small helpers the plane objects share. Objects rebuilt from their parents must land
// on the same integer points every time, so none of these may change its rounding.

#include "attributes/LineAttr.h"
#include "core/DocServices.h"
#include "core/Geometry.h"
#include "core/JournalOps.h"
#include "platform/ActiveView.h"
#include "platform/Archive.h"
#include "platform/DC.h"
#include "platform/Types.h"
#include "platform/Units.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

// v as an int, or nullopt when it leaves int32.
inline std::optional<int> Fit(std::int64_t v)
{
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(v);
}

// p + (dx, dy), or nullopt when the sum leaves int32.
inline std::optional<CPoint> Shifted(CPoint p, std::int64_t dx, std::int64_t dy)
{
    const auto x = Fit(std::int64_t(p.x) + dx);
    const auto y = Fit(std::int64_t(p.y) + dy);
    if (!x || !y)
        return std::nullopt;
    return CPoint(*x, *y);
}

// The mouse delta from `from` to (x, y), kept within document range.
inline std::pair<int, int> Delta(CPoint from, int x, int y)
{
    return {ClampUnits(std::int64_t(x) - from.x), ClampUnits(std::int64_t(y) - from.y)};
}

// One drag step from last to (x, y): nothing at the same point again; else shift(dx, dy)
// by the step, kept within document range, and last becomes (x, y).
template <class Shift>
void StepTo(CPoint& last, int x, int y, Shift shift)
{
    if (CPoint(x, y) == last)
        return;
    const auto [dx, dy] = Delta(last, x, y);
    shift(dx, dy);
    last = CPoint(x, y);
}

// p moved by (dx, dy), kept within document range.
inline void Nudge(CPoint& p, int dx, int dy)
{
    p = CPoint(ClampUnits(std::int64_t(p.x) + dx), ClampUnits(std::int64_t(p.y) + dy));
}

// The middle of a and b, halved toward zero.
inline CPoint Midpoint(CPoint a, CPoint b)
{
    return CPoint(int((std::int64_t(a.x) + b.x) / 2), int((std::int64_t(a.y) + b.y) / 2));
}

// One factor for both axes: the figure keeps its aspect ratio while stretching.
inline std::optional<double> StretchFactor(int oldL, int oldR, int newL, int newR)
{
    const std::int64_t w0 = std::int64_t(oldR) - oldL;
    if (w0 == 0)
        return std::nullopt;
    return double(std::int64_t(newR) - newL) / double(w0);
}

// Where snap, taken in the box at (oldL, oldT), lands in the box at (newL, newT) stretched by k.
inline std::optional<CPoint> StretchPoint(CPoint snap, int oldL, int oldT, int newL, int newT, double k)
{
    const auto dx = RoundR(k * double(std::int64_t(snap.x) - oldL));
    const auto dy = RoundR(k * double(std::int64_t(snap.y) - oldT));
    if (!dx || !dy)
        return std::nullopt;
    return Shifted(CPoint(newL, newT), *dx, *dy);
}

// The corner handle of box at q (the corners 4 inward, in GetCornerPoints order), or -1.
inline int BoxCornerAt(const CRect& box, CPoint q)
{
    const auto corners = GetCornerPoints(box, 4);
    for (int i = 0; i < 4; ++i)
        if (IsNearPoint(corners[std::size_t(i)], q, 0, 4))
            return i;
    return -1;
}

// Whether the document shows rotation handles.
inline bool RotateDisplayOn()
{
    const CDocServices* doc = GetActiveServices();
    return doc && doc->IsRotateMode();
}

// Document point to the XOR layer; far-away points from damaged files stay in range.
inline CPoint Client(CPoint p) { return DocToClient(CPoint(ClampUnits(p.x), ClampUnits(p.y))); }

// The drawn width in document units: how near a click must come to count as a hit.
inline int DrawnWidthUnits(const LineAttr& attr) { return HundredthsMmToUnits(attr.nWidth); }

// A journal operation whose record holds the whole object (its deletion or creation).
inline bool IsFullState(int op) { return IsOneOf(op, {JournalOp::Delete, JournalOp::Create}); }

// A point in records: x, then y.
inline void WritePointXY(CArchive& ar, CPoint p)
{
    ar.WriteInt32(p.x);
    ar.WriteInt32(p.y);
}

// Reads what WritePointXY wrote.
inline CPoint ReadPointXY(CArchive& ar)
{
    const int x = ar.ReadInt32();
    const int y = ar.ReadInt32();
    return CPoint(x, y);
}

// A box in records: left, top, right, bottom.
inline void WriteRectLTRB(CArchive& ar, const CRect& rc)
{
    ar.WriteInt32(rc.left);
    ar.WriteInt32(rc.top);
    ar.WriteInt32(rc.right);
    ar.WriteInt32(rc.bottom);
}

// Reads what WriteRectLTRB wrote.
inline CRect ReadRectLTRB(CArchive& ar)
{
    CRect rc;
    rc.left = ar.ReadInt32();
    rc.top = ar.ReadInt32();
    rc.right = ar.ReadInt32();
    rc.bottom = ar.ReadInt32();
    return rc;
}

// pts as one polyline in pen, not filled; the context gets its pen and brush back.
inline void StrokePolyline(CDC& dc, const CPen& pen, const std::vector<CPoint>& pts)
{
    const CPen oldPen = dc.SelectPen(pen);
    const CBrush oldBrush = dc.SelectBrush(CBrush{BS_NULL});
    dc.Polyline(pts.data(), int(pts.size()));
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
}

// XOR drawing on the active view, grey mark pen (or another) and no fill, undone on leaving.
class XorScope {
public:
    XorScope() : XorScope(XorMarkPen()) {}
    explicit XorScope(const CPen& pen)
        // Inside a scope that marks with the same pen (a drag step draws all its
        // outlines in one) there is nothing to select or put back.
        : m_bSelects(!(m_dc->GetROP2() == R2_XORPEN && m_dc->GetPen() == pen && m_dc->GetBrush() == CBrush{BS_NULL}))
    {
        if (!m_bSelects)
            return;
        m_oldRop = m_dc->SetROP2(R2_XORPEN);
        m_oldPen = m_dc->SelectPen(pen);
        m_oldBrush = m_dc->SelectBrush(CBrush{BS_NULL});
    }
    ~XorScope()
    {
        if (!m_bSelects)
            return;
        m_dc->SelectBrush(m_oldBrush);
        m_dc->SelectPen(m_oldPen);
        m_dc->SetROP2(m_oldRop);
    }
    XorScope(const XorScope&) = delete;
    XorScope& operator=(const XorScope&) = delete;

    CDC& dc() { return *m_dc; }
    // The 8-pixel selection square around a document point.
    void Square(CPoint doc)
    {
        const CPoint c = Client(doc);
        m_dc->Rectangle(c.x - 4, c.y - 4, c.x + 4, c.y + 4);
    }

private:
    CClientDC m_dc;
    bool m_bSelects;
    int m_oldRop = R2_COPYPEN;
    CPen m_oldPen;
    CBrush m_oldBrush;
};

// The document points pts as one XOR polyline; fewer than two draw nothing.
inline void XorPolyline(std::vector<CPoint> pts)
{
    if (pts.size() < 2)
        return;
    for (CPoint& p : pts)
        p = Client(p);
    XorScope xor_;
    xor_.dc().Polyline(pts.data(), int(pts.size()));
}
