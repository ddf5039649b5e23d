#include "attributes/AttrPages.h"

#include "resources/Strings.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

int ToHundredths(const QString& text)
{
    const double v = std::round(ParseLeadingNumber(text) * 100.0);
    if (!std::isfinite(v) || v > 2e9 || v < -2e9)
        return 0;
    return int(v);
}

bool ParseColor(const QString& text, int& out)
{
    bool ok = false;
    const long v = text.trimmed().toLong(&ok, 0);
    if (!ok || v < -1 || v > 0xFFFFFF)
        return false;
    out = int(v);
    return true;
}

bool ParseFlag(const QString& text, bool& out)
{
    const QString t = text.trimmed();
    if (t == "1" || t.compare("true", Qt::CaseInsensitive) == 0)
        out = true;
    else if (t == "0" || t.compare("false", Qt::CaseInsensitive) == 0)
        out = false;
    else
        return false;
    return true;
}

QString Caption(int captionId, const char* fallback)
{
    return captionId != 0 ? LoadString(captionId) : QString::fromLatin1(fallback);
}

} // namespace

double ParseLeadingNumber(const QString& text)
{
    const std::string s = text.toStdString();
    const char* begin = s.c_str();
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    return end == begin || !std::isfinite(v) ? 0.0 : v;
}

QString FormatHundredths(int value, const QString& unit)
{
    return QString::asprintf("%.2lf", value * 0.01) + unit;
}

CLineAttrPage::CLineAttrPage(LineAttr* pAttr, int captionId, bool bHasFill, int* pFill)
    : m_pAttr(pAttr), m_attr(pAttr ? *pAttr : LineAttr{}), m_bSquareEnds(m_attr.bRoundEnds == 0),
      m_bHasFill(bHasFill && pFill), m_pFill(pFill), m_crFill(m_bHasFill ? *pFill : -1),
      m_bNoFill(!m_bHasFill || *pFill == -1), m_nCaptionId(captionId)
{
}

CLineAttrPage::CLineAttrPage(int captionId, bool bHasFill)
    : m_pAttr(nullptr), m_attr{1, 30, 0, 0}, m_bSquareEnds(true), m_bHasFill(bHasFill), m_pFill(nullptr),
      m_crFill(-1), m_bNoFill(true), m_nCaptionId(captionId)
{
}

QString CLineAttrPage::GetTitle() const { return Caption(m_nCaptionId, "Line Attribute"); }

bool CLineAttrPage::SetControl(int id, const QString& value)
{
    switch (id) {
    case 1083: {
        bool ok = false;
        const int style = value.toInt(&ok);
        if (!ok || style < 0 || style > 11)
            return false;
        m_attr.nStyle = style;
        return true;
    }
    case 1084: {
        const int w = ToHundredths(value);
        if (w < 0)
            return false;
        m_attr.nWidth = w;
        return true;
    }
    case 1085: {
        int c = 0;
        if (!ParseColor(value, c) || c < 0)
            return false;
        m_attr.crColor = COLORREF(c);
        return true;
    }
    case 1086: return ParseFlag(value, m_bSquareEnds);
    case 1089: {
        int c = 0;
        if (!m_bHasFill || !ParseColor(value, c) || c < 0)
            return false;
        m_crFill = c;
        m_bNoFill = false;
        return true;
    }
    case 1092: return m_bHasFill && ParseFlag(value, m_bNoFill);
    default: return false;
    }
}

QString CLineAttrPage::GetControl(int id) const
{
    switch (id) {
    case 1083: return QString::number(m_attr.nStyle);
    case 1084: return FormatHundredths(m_attr.nWidth, QStringLiteral("mm"));
    case 1085: return QString::number(m_attr.crColor);
    case 1086: return m_bSquareEnds ? "1" : "0";
    case 1089: return QString::number(m_crFill);
    case 1092: return m_bNoFill ? "1" : "0";
    default: return {};
    }
}

void CLineAttrPage::Apply()
{
    m_attr.bRoundEnds = m_bSquareEnds ? 0 : 1;
    if (m_pAttr)
        *m_pAttr = m_attr;
    if (m_pFill && m_bHasFill)
        *m_pFill = FillResult();
}

CPointAttrPage::CPointAttrPage(int displayRadius, int printRadius, int color, int captionId)
    : m_nDisplayRadius(displayRadius), m_nPrintRadius(printRadius), m_crColor(color), m_nCaptionId(captionId)
{
}

QString CPointAttrPage::GetTitle() const { return Caption(m_nCaptionId, "Set Point Attribute"); }

bool CPointAttrPage::SetControl(int id, const QString& value)
{
    switch (id) {
    case 1093: m_nDisplayRadius = std::max(0, ToHundredths(value)); return true;
    case 1094: m_nPrintRadius = std::max(0, ToHundredths(value)); return true;
    case 1085: return ParseColor(value, m_crColor) && m_crColor >= 0;
    default: return false;
    }
}

QString CPointAttrPage::GetControl(int id) const
{
    switch (id) {
    case 1093: return FormatHundredths(m_nDisplayRadius, QStringLiteral("mm"));
    case 1094: return FormatHundredths(m_nPrintRadius, QStringLiteral("mm"));
    case 1085: return QString::number(m_crColor);
    default: return {};
    }
}

QString CRotatePage::GetTitle() const { return QStringLiteral("Rotation"); }

bool CRotatePage::SetControl(int id, const QString& value)
{
    if (id != 1097)
        return false;
    m_nAngle = ToHundredths(value);
    return true;
}

QString CRotatePage::GetControl(int id) const
{
    return id == 1097 ? FormatHundredths(m_nAngle, QStringLiteral("Degree")) : QString();
}
