// CDC's text: the selected font drawn from the top-left corner of its cell, and
// the extent of a string in it.
#include "platform/DC.h"

#include "platform/DCPixels.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

using dc_detail::ToQColor;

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
