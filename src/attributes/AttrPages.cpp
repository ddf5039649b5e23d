/*
 * Turns the text of the attribute pages into stored values and back, with lengths and angles as
 * integer hundredths and colours as 24-bit numbers. Text enters a page through SetControl, is held
 * in the page's own members and comes back through GetControl. A number too large for its field is
 * accepted as typed and reported later by Validate, while a bad colour, style or flag is refused
 * at once. The line page can write to its caller before OK, when it is left, so Cancel has to put
 * the starting values back.
 */
#include "attributes/AttrPages.h"

#include "core/Geometry.h"
#include "resources/Strings.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

constexpr int IDS_UNIT_MM = 1237;
constexpr int IDS_UNIT_DEGREE = 1238;
constexpr double kMaxHundredths = std::numeric_limits<std::int32_t>::max();

// On false, out is untouched; callers pass their members directly and depend on that.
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

// A style by its number or its name ("Dash Dot").
bool ParseStyle(const QString& text, int& out)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // Text that reads as a number is judged as a number only; one out of range is refused without
    // trying the names.
    if (ok) {
        if (n < 0 || n >= LINE_STYLE_COUNT)
            return false;
        out = n;
        return true;
    }
    for (int s = 0; s < LINE_STYLE_COUNT; ++s)
        if (text.trimmed().compare(LineStyleName(s), Qt::CaseInsensitive) == 0) {
            out = s;
            return true;
        }
    return false;
}

} // namespace

double ParseLeadingNumber(const QString& text)
{
    // Blanks, a sign, digits with a decimal point, an exponent; whatever follows
    // (the unit) is not part of it. No hexadecimal, no "inf" or "nan".
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch m = number.match(text);
    // An emptied field therefore stores 0 rather than being refused.
    if (!m.hasMatch())
        return 0.0;
    // The match ends where the number does: "1.5e1mm" gives 15, and "3e" gives 3 because an
    // exponent without digits is left out. Leading blanks are in the match, but strtod skips them.
    const std::string s = m.captured(0).toStdString();
    return std::strtod(s.c_str(), nullptr); // beyond double range: +-HUGE_VAL, refused by the field
}

QString FormatHundredths(int value, const QString& unit)
{
    return QString::asprintf("%.2lf", value * 0.01) + unit;
}

bool ParseColorValue(const QString& text, int& out)
{
    bool ok = false;
    // Base 0 lets the prefix choose the base, so a leading zero means octal: "010" is 8. A
    // negative number is refused, so "no fill" cannot be entered as a colour.
    const long long v = text.trimmed().toLongLong(&ok, 0);
    if (!ok || v < 0 || v > 0xFFFFFF)
        return false;
    out = int(v);
    return true;
}

// ---- Hundredths edits ------------------------------------------------------------------

double CHundredthsEdit::Hundredths(Kind kind, double v)
{
    // Halves round away from zero, so 0.125 becomes 13. The result stays a double so that a huge
    // entry reaches the range check in SetText unharmed.
    const double h = std::round(v * 100.0);
    return kind == Turn ? h : std::fabs(h);
}

bool CHundredthsEdit::SetText(const QString& text)
{
    const double h = Hundredths(m_kind, ParseLeadingNumber(text));
    // Written as a negated comparison so that NaN fails as well as infinity. 21474836.48 is the
    // first hundredth refused, and the previous value then stays in m_nValue.
    if (!(std::fabs(h) <= kMaxHundredths)) {
        m_refused = text;
        return false;
    }
    // Clearing makes the string null, which is how Text and Refusal know that no refused entry
    // stands.
    m_refused.clear();
    m_nValue = m_kind == Turn ? NormalizeAngle(int(h)) : int(h);
    return true;
}

QString CHundredthsEdit::Text() const
{
    // The refused entry is shown again as typed, so the user can correct it.
    if (!m_refused.isNull())
        return m_refused;
    return FormatHundredths(m_nValue, LoadString(m_kind == Length ? IDS_UNIT_MM : IDS_UNIT_DEGREE));
}

QString CHundredthsEdit::Refusal() const
{
    if (m_refused.isNull())
        return {};
    // The limit reads 21474836.47. Only turns keep a sign, so only they get a negative lower
    // bound.
    const QString top = FormatHundredths(int(kMaxHundredths), QString());
    return QStringLiteral("Please enter a number between %1 and %2.")
        .arg(m_kind == Turn ? QStringLiteral("-") + top : QStringLiteral("0.00"), top);
}

// ---- Line attributes --------------------------------------------------------------------

CLineAttrDlg::CLineAttrDlg(LineAttr* pAttr, int captionId, bool bHasFill, int* pFill)
    : m_pAttr(pAttr), m_attr(pAttr ? *pAttr : LineAttr{}), m_savedAttr(m_attr), m_bSquareEnds(m_attr.bRoundEnds == 0),
      m_bHasFill(bHasFill), m_pFill(bHasFill ? pFill : nullptr), m_crFill(m_pFill ? *m_pFill : NO_FILL),
      m_nSavedFill(m_crFill), m_bNoFill(!bHasFill || m_crFill == NO_FILL), m_nCaptionId(captionId),
      m_nStyleSel(m_attr.nStyle >= 0 && m_attr.nStyle < LINE_STYLE_COUNT ? m_attr.nStyle : -1),
      m_width(CHundredthsEdit::Length, m_attr.nWidth)
{
}

// Without caller pointers, Write and OnCancel touch nothing outside the page. The width 30 appears
// in both the record and the edit field, and the two must agree.
CLineAttrDlg::CLineAttrDlg(int captionId, bool bHasFill)
    : m_pAttr(nullptr), m_attr{LS_SOLID, 30, 0, 0}, m_savedAttr(m_attr), m_bSquareEnds(true), m_bHasFill(bHasFill),
      m_pFill(nullptr), m_crFill(NO_FILL), m_nSavedFill(NO_FILL), m_bNoFill(true), m_nCaptionId(captionId),
      m_nStyleSel(LS_SOLID), m_width(CHundredthsEdit::Length, 30)
{
}

// The saved copies change too, so the new values become the starting point. Setting the width also
// drops any refused text; fill is ignored on a page without one.
void CLineAttrDlg::StartFrom(const LineAttr& attr, int fill)
{
    m_attr = m_savedAttr = attr;
    m_bSquareEnds = attr.bRoundEnds == 0;
    m_nStyleSel = attr.nStyle >= 0 && attr.nStyle < LINE_STYLE_COUNT ? attr.nStyle : -1;
    m_width.SetValue(attr.nWidth);
    if (m_bHasFill) {
        m_crFill = m_nSavedFill = fill;
        m_bNoFill = fill == NO_FILL;
    }
}

QString CLineAttrDlg::GetTitle() const { return Caption(m_nCaptionId, "Line Attribute"); }

bool CLineAttrDlg::SetControl(int id, const QString& value)
{
    // A fill colour is refused while "No Fill" is checked, so a script must clear IDC_NO_FILL
    // before it sets IDC_FILL_COLOR.
    if (!IsControlEnabled(id))
        return false;
    switch (id) {
    case IDC_STYLE: return ParseStyle(value, m_nStyleSel);
    case IDC_WIDTH: // any text, as typed; a number that does not fit is refused at OK
        m_width.SetText(value);
        // After a refused entry this is still the last width that fitted.
        m_attr.nWidth = m_width.Value();
        return true;
    case IDC_COLOR: {
        int c = 0;
        if (!ParseColorValue(value, c))
            return false;
        m_attr.crColor = COLORREF(c);
        return true;
    }
    case IDC_SQUARE_ENDS: {
        bool square = m_bSquareEnds;
        if (!ParseFlag(value, square))
            return false;
        // Only a change of the box flips the shape, so sending the same value twice has no further
        // effect.
        if (square != m_bSquareEnds) // the box was clicked: the end shape flips
            m_attr.bRoundEnds = m_attr.bRoundEnds ? 0 : 1;
        m_bSquareEnds = square;
        return true;
    }
    case IDC_FILL_COLOR: return ParseColorValue(value, m_crFill);
    case IDC_NO_FILL: return ParseFlag(value, m_bNoFill);
    default: return false;
    }
}

QString CLineAttrDlg::GetControl(int id) const
{
    switch (id) {
    // No selection reads as empty text, which differs from "0", a real style.
    case IDC_STYLE: return m_nStyleSel < 0 ? QString() : QString::number(m_nStyleSel);
    case IDC_WIDTH: return m_width.Text();
    case IDC_COLOR: return QString::number(m_attr.crColor);
    case IDC_SQUARE_ENDS: return m_bSquareEnds ? "1" : "0";
    case IDC_FILL_COLOR: return QString::number(m_crFill);
    case IDC_NO_FILL: return m_bNoFill ? "1" : "0";
    default: return {};
    }
}

std::vector<QString> CLineAttrDlg::GetChoices(int id) const
{
    std::vector<QString> names;
    if (id == IDC_STYLE)
        for (int i = 0; i < LINE_STYLE_COUNT; ++i)
            names.push_back(QString::number(StyleAt(i)));
    return names;
}

// The width is the only entry here that can be held in a refused state.
QString CLineAttrDlg::Validate() const { return m_width.Refusal(); }

bool CLineAttrDlg::IsControlEnabled(int id) const
{
    switch (id) {
    case IDC_NO_FILL: return m_bHasFill;
    case IDC_FILL_SWATCH:
    case IDC_FILL_COLOR:
    case IDC_FILL_LABEL: return m_bHasFill && !m_bNoFill;
    // Unknown identifiers count as enabled here; SetControl turns them away in its own default
    // case.
    default: return true;
    }
}

// The selection reaches m_attr.nStyle only here, so until then the record holds the earlier style.
// Without a selection, width, colour and fill are not written either.
void CLineAttrDlg::Write()
{
    if (m_nStyleSel < 0)
        return;
    m_attr.nStyle = m_nStyleSel;
    if (m_pAttr)
        *m_pAttr = m_attr;
    if (m_bHasFill && m_pFill)
        *m_pFill = FillResult();
}

void CLineAttrDlg::OnKillActive() { Write(); }

void CLineAttrDlg::OnOK() { Write(); }

// Restores the starting values even if the page was left earlier and had already written its
// edits.
void CLineAttrDlg::OnCancel()
{
    if (m_pAttr)
        *m_pAttr = m_savedAttr;
    if (m_bHasFill && m_pFill)
        *m_pFill = m_nSavedFill;
}

// ---- Point attributes ----------------------------------------------------------------------

CPgPointAttrDlg::CPgPointAttrDlg(int displayRadius, int printRadius, int color, int captionId)
    : m_crColor(color), m_nSavedDisplay(displayRadius), m_nSavedPrint(printRadius), m_nSavedColor(color),
      m_nCaptionId(captionId), m_display(CHundredthsEdit::Length, displayRadius),
      m_print(CHundredthsEdit::Length, printRadius)
{
}

QString CPgPointAttrDlg::GetTitle() const { return Caption(m_nCaptionId, "Set Point Attribute"); }

bool CPgPointAttrDlg::SetControl(int id, const QString& value)
{
    switch (id) {
    // True even when the number does not fit; Validate reports it later.
    case IDC_DISPLAY_RADIUS: m_display.SetText(value); return true;
    case IDC_PRINT_RADIUS: m_print.SetText(value); return true;
    case IDC_COLOR: return ParseColorValue(value, m_crColor);
    default: return false;
    }
}

QString CPgPointAttrDlg::GetControl(int id) const
{
    switch (id) {
    case IDC_DISPLAY_RADIUS: return m_display.Text();
    case IDC_PRINT_RADIUS: return m_print.Text();
    case IDC_COLOR: return QString::number(m_crColor);
    default: return {};
    }
}

QString CPgPointAttrDlg::Validate() const
{
    // One message at a time: the print radius is reported only once the display radius is in
    // order.
    const QString r = m_display.Refusal();
    return r.isEmpty() ? m_print.Refusal() : r;
}

void CPgPointAttrDlg::OnCancel()
{
    // SetValue also discards a refused entry, so no message outlives the cancelled edit.
    m_display.SetValue(m_nSavedDisplay);
    m_print.SetValue(m_nSavedPrint);
    m_crColor = m_nSavedColor;
}

// ---- Rotation --------------------------------------------------------------------------------

QString CPgRotateDlg::GetTitle() const { return QStringLiteral("Rotation"); }

bool CPgRotateDlg::SetControl(int id, const QString& value)
{
    if (id != IDC_ANGLE)
        return false;
    m_angle.SetText(value);
    return true;
}

QString CPgRotateDlg::GetControl(int id) const { return id == IDC_ANGLE ? m_angle.Text() : QString(); }

// ---- The default line attributes ---------------------------------------------------------

bool EditDefaultLineAttr()
{
    // The page works directly on the global defaults; caption 0 selects the built-in title.
    CLineAttrDlg page(&g_defaultLineAttr, 0, false, nullptr);
    CSheetData sheet{LoadString(IDS_LINE_SHEET), {&page}, 0};
    if (GetDialogHost().RunSheet(sheet) != IDOK)
        return false; // the page has put the value it was given back
    // A style outside the list leaves nothing selected, and OK then leaves the defaults unchanged.
    if (page.StyleSelection() >= 0)
        g_defaultLineAttr = page.m_attr;
    return true;
}
