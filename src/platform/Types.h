#pragma once
// Plain integer points, rectangles and colours in document units or device pixels.

#include <algorithm>
#include <cstdint>

using COLORREF = std::uint32_t; // 0x00BBGGRR

constexpr COLORREF RGB(int r, int g, int b)
{
    // Each channel keeps its low eight bits, so values wrap instead of clamping: 256 becomes 0 and
    // -1 becomes 255.
    return COLORREF(r & 0xFF) | (COLORREF(g & 0xFF) << 8) | (COLORREF(b & 0xFF) << 16);
}
constexpr int GetRValue(COLORREF c) { return int(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return int((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return int((c >> 16) & 0xFF); }

struct CPoint {
    int x = 0;
    int y = 0;
    constexpr CPoint() = default;
    constexpr CPoint(int px, int py) : x(px), y(py) {}
    friend constexpr bool operator==(const CPoint&, const CPoint&) = default;
};

struct DPoint {
    double x = 0;
    double y = 0;
    constexpr DPoint() = default;
    constexpr DPoint(double px, double py) : x(px), y(py) {}
    friend constexpr bool operator==(const DPoint&, const DPoint&) = default;
};

// left/top inclusive, right/bottom exclusive, as the point-in-rectangle test counts.
struct CRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    constexpr CRect() = default;
    constexpr CRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    friend constexpr bool operator==(const CRect&, const CRect&) = default;

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    // Empty as the repaint area counts it: no width or no height.
    constexpr bool IsEmpty() const { return left == right || top == bottom; }
    constexpr bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    constexpr bool Contains(CPoint p) const { return Contains(p.x, p.y); }
    constexpr CRect Normalized() const
    {
        return CRect(std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom));
    }
    // Saturates at the ends of int: a box a damaged file put at the edge of the range
    // still grows into a box, never wraps round.
    constexpr CRect Inflated(int d) const
    {
        const auto at = [d](int v, int sign) {
            return int(std::clamp<std::int64_t>(std::int64_t(v) + std::int64_t(sign) * d, INT32_MIN, INT32_MAX));
        };
        return CRect(at(left, -1), at(top, -1), at(right, 1), at(bottom, 1));
    }
    constexpr CRect Offset(int dx, int dy) const { return CRect(left + dx, top + dy, right + dx, bottom + dy); }
    constexpr CRect United(const CRect& o) const
    {
        return CRect(std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom));
    }
    constexpr bool Intersects(const CRect& o) const
    {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
};
