/*
 * Draws a millimetre ruler whose ticks follow the drawing resolution and the view's scroll
 * position. The scroll and lead-in setters store a changed value and ask for a repaint. The
 * repaint calls Ticks(), which works out the pixel positions afresh from the current length,
 * scroll and lead-in, and then draws what it returned.
 */
#include "shell/RulerBar.h"

#include "platform/Resolution.h"

#include <QPainter>

namespace {
// A millimetre tick's offset from the ruler's origin, in drawing pixels.
int TickOffset(int k) { return MulDivRound(k * 10, GetDrawingResolution() * 10, 2540); }
} // namespace

CRulerBar::CRulerBar(Align align, int id, QWidget* parent) : QWidget(parent), m_align(align), m_nId(id)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int CRulerBar::Thickness() const { return m_bShown ? TenthsMmToScreen(50) : 0; }

void CRulerBar::SetShown(bool shown)
{
    m_bShown = shown;
    setVisible(shown);
}

void CRulerBar::SetScrollPos(int pos)
{
    if (pos == m_nScroll)
        return;
    m_nScroll = pos;
    update();
}

void CRulerBar::SetLeadIn(int pixels)
{
    if (pixels == m_nLeadIn)
        return;
    m_nLeadIn = pixels;
    update();
}

int CRulerBar::Length() const { return m_align == Top ? width() : height(); }

QSize CRulerBar::sizeHint() const
{
    return m_align == Top ? QSize(100, Thickness()) : QSize(Thickness(), 100);
}

std::vector<CRulerBar::Tick> CRulerBar::Ticks() const
{
    std::vector<Tick> ticks;
    const int thickness = Thickness();
    const int length = Length();
    // Ten metres of ticks end any ruler, whatever resolution a print job left behind.
    for (int k = 0; k < 10000; ++k) {
        // Offsets grow with k, so the first tick past the end can stop the loop, while ticks
        // scrolled off the start are just skipped. At a drawing resolution of 254, tick 10 has
        // offset 100 * 2540 / 2540 = 100; with a scroll of 50 the top ruler puts it at 51.
        const int offset = TickOffset(k);
        int pos;
        if (m_align == Top) {
            pos = offset + 1 - m_nScroll;
            if (pos > length)
                break;
            if (pos < 0)
                continue;
        } else {
            // The lead-in moves the ticks down to the view's first row. Ticks scrolled above that
            // row are dropped, so none is drawn beside the top ruler.
            pos = offset + m_nLeadIn + 1 - m_nScroll;
            if (pos > length - 3)
                break;
            if (pos < m_nLeadIn)
                continue;
        }
        Tick t{k, pos, 5, false};
        if (k % 10 == 0) {
            t.numbered = true;
            t.length = m_align == Top ? 15 : thickness;
        } else if (k % 5 == 0) {
            t.length = 10;
        }
        ticks.push_back(t);
    }
    return ticks;
}

void CRulerBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = width();
    const int h = height();
    const QPalette& pal = palette();
    // The last two rows stay as they are unless the bar runs along the top.
    p.fillRect(QRect(0, 0, w, m_align == Top ? h : h - 2), pal.color(QPalette::Button));
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(0, 0, 0, h - 1);
    p.drawLine(0, 0, w - 1, 0);

    QFont font(QStringLiteral("Small Fonts"));
    font.setPixelSize(10);
    font.setWeight(QFont::Light);
    p.setFont(font);
    p.setPen(pal.color(QPalette::WindowText));
    p.setBackgroundMode(Qt::TransparentMode);
    const QFontMetrics fm(font);
    for (const Tick& t : Ticks()) {
        if (m_align == Top) {
            // Both end points are painted, so the line covers exactly t.length pixels. Labels
            // count centimetres: tick 30 reads 3.
            p.drawLine(t.pos, h - 1, t.pos, h - t.length);
            if (t.numbered)
                p.drawText(t.pos, 2 + fm.ascent(), QString::number(t.k / 10));
        } else {
            p.drawLine(w - 1, t.pos, w - t.length, t.pos);
            if (t.numbered)
                p.drawText(2, t.pos - 10 + fm.ascent(), QString::number(t.k / 10));
        }
    }
}
