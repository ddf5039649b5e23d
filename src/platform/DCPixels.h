#pragma once
// What the files of CDC share (DC.cpp, DCLineWalk.cpp, DCShapes.cpp, DCText.cpp) and
// nothing else includes: colours as the painter and the image take them, and the
// writer of one-pixel lines and runs straight into the painter's image. The writer
// stays inline here: the line walk is most of what a drag step costs.

#include "platform/DC.h"

#include <QColor>
#include <QRect>
#include <QRgb>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace dc_detail {

inline QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
// The same colour as a pixel value, without building a QColor: the direct pixel
// paths take it for every outline.
inline QRgb ToRgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

inline Qt::BrushStyle HatchToQt(int hatch)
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
