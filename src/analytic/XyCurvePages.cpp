// The coordinate page, the curve pages and the Curve-menu commands that use them.
#include "analytic/XyCurvePages.h"

#include "analytic/XyCoordSystem.h"
#include "analytic/XyCurves.h"
#include "analytic/XyExprCurves.h"
#include "core/DocServices.h"
#include "core/UndoJournal.h"
#include "platform/Archive.h"
#include "resources/CommandIds.h"
#include "resources/Strings.h"

#include <QLocale>

#include <cmath>
#include <numbers>

namespace {

// A number typed into a field; anything else is refused, as the page's data
// exchange refuses it.
bool ParseNumber(const QString& text, double& out)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

bool ParseFlag(const QString& text, int& out)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || (v != 0 && v != 1))
        return false;
    out = v;
    return true;
}

int Hundredths(float v)
{
    // Truncates towards zero: 12.349 becomes 1234. The bounds of two thousand million keep the
    // conversion within an int.
    const double d = std::trunc(double(v) * 100.0);
    return d > 2e9 ? 2000000000 : d < -2e9 ? -2000000000 : int(d);
}

} // namespace

// ---- Coordinate page --------------------------------------------------------------------

CXyCoordPage::CXyCoordPage(const CXyCoordSystem& s)
    : m_fScaleX(float(s.m_nScaleX * 0.01)), m_fScaleY(float(s.m_nScaleY * 0.01)),
      m_fScaleHeight(float(s.m_nScaleHeight * 0.01)), m_fOffsetX(float(s.m_nOffsetX * 0.01)),
      m_fOffsetY(float(s.m_nOffsetY * 0.01)), m_fRotate(float(s.m_nRotation * 0.01)), m_dUnitsX(s.m_dUnitsPerScaleX),
      m_dUnitsY(s.m_dUnitsPerScaleY), m_bDrawScale(s.m_bDrawScale), m_bDrawXAxis(s.m_bDrawXAxis),
      m_bDrawYAxis(s.m_bDrawYAxis)
{
}

// Returns false, with the page unchanged, for an unknown control or a refused value. The flags
// must be exactly 0 or 1, and only the units per tick have to pass a range check.
bool CXyCoordPage::SetControl(int id, const QString& value)
{
    double v = 0;
    switch (id) {
    case 1001:
    case 1002:
    case 1003: {
        // Lengths of ticks are kept positive as they are typed.
        v = std::fabs(ParseLeadingNumber(value));
        float& f = id == 1001 ? m_fScaleX : id == 1002 ? m_fScaleY : m_fScaleHeight;
        f = float(v);
        return true;
    }
    case 1004: m_fOffsetX = float(ParseLeadingNumber(value)); return true;
    case 1005: m_fOffsetY = float(ParseLeadingNumber(value)); return true;
    case 1012: m_fRotate = float(ParseLeadingNumber(value)); return true;
    case 1010:
    case 1011:
        // The units per tick are divisors when a curve's values are mapped to pixels, so both
        // checks come before the value is stored.
        if (!ParseNumber(value, v) || !IsValidUnitsPerScale(v))
            return false;
        (id == 1010 ? m_dUnitsX : m_dUnitsY) = v;
        return true;
    case 1007: return ParseFlag(value, m_bDrawScale);
    case 1008: return ParseFlag(value, m_bDrawXAxis);
    case 1006: return ParseFlag(value, m_bDrawYAxis);
    default: return false;
    }
}

QString CXyCoordPage::GetControl(int id) const
{
    // Two decimals match the hundredths in which the system stores these values; the unit text
    // comes from the string table.
    const auto mm = [](float v) { return QString::asprintf("%.2lf", double(v)) + LoadString(1237); };
    switch (id) {
    case 1001: return mm(m_fScaleX);
    case 1002: return mm(m_fScaleY);
    case 1003: return mm(m_fScaleHeight);
    case 1004: return mm(m_fOffsetX);
    case 1005: return mm(m_fOffsetY);
    case 1012: return QString::asprintf("%.2lf", double(m_fRotate)) + LoadString(1238);
    // Seventeen significant digits bring any double back unchanged, so a field that is shown and
    // read again keeps its exact value.
    case 1010: return QString::number(m_dUnitsX, 'g', 17);
    case 1011: return QString::number(m_dUnitsY, 'g', 17);
    case 1007: return QString::number(m_bDrawScale);
    case 1008: return QString::number(m_bDrawXAxis);
    case 1006: return QString::number(m_bDrawYAxis);
    default: return {};
    }
}

// True means the text in the field no longer matches what the page would show. On leaving, that
// holds for the fields formatted with two decimals and a unit; while typing, only for a negative
// tick length: "-5" in 1001 is stored as 5, so the text has to be replaced.
bool CXyCoordPage::OnControlChanged(int id, const QString& text, bool bLeft)
{
    if (!SetControl(id, text))
        return false;
    if (bLeft)
        return (id >= 1001 && id <= 1005) || id == 1012;
    return id >= 1001 && id <= 1003 && ParseLeadingNumber(text) < 0;
}

// Sets the fields and nothing more. A rotation of 370 goes in as 37000, so the caller still has to
// run ComputeMetrics, and RecalcCurves for the bounds of the curves.
void CXyCoordPage::Apply(CXyCoordSystem& s) const
{
    s.m_nScaleX = Hundredths(m_fScaleX);
    s.m_nScaleY = Hundredths(m_fScaleY);
    s.m_nScaleHeight = Hundredths(m_fScaleHeight);
    s.m_nOffsetX = Hundredths(m_fOffsetX);
    s.m_nOffsetY = Hundredths(m_fOffsetY);
    s.m_nRotation = Hundredths(m_fRotate);
    s.m_dUnitsPerScaleX = m_dUnitsX;
    s.m_dUnitsPerScaleY = m_dUnitsY;
    s.m_bDrawScale = m_bDrawScale;
    s.m_bDrawXAxis = m_bDrawXAxis;
    s.m_bDrawYAxis = m_bDrawYAxis;
}

// ---- Curve pages -------------------------------------------------------------------------

CXyCurvePage::CXyCurvePage(int dialogId, QString caption, std::vector<Field> fields)
    : m_nDialogId(dialogId), m_caption(std::move(caption)), m_fields(std::move(fields))
{
}

// The system holds only a plain pointer to the preview, which must be withdrawn before the member
// that owns the curve is destroyed.
CXyCurvePage::~CXyCurvePage() { HidePreview(); }

double CXyCurvePage::Get(int control) const
{
    for (const Field& f : m_fields)
        if (f.control == control)
            return f.value;
    // An unknown control reads as 0, which a caller cannot tell from a field that holds 0.
    return 0;
}

// Stores without the range check and preview update of SetControl; unknown controls are ignored.
void CXyCurvePage::Set(int control, double value)
{
    for (Field& f : m_fields)
        if (f.control == control)
            f.value = value;
}

bool CXyCurvePage::SetControl(int id, const QString& value)
{
    const bool accepted = [&] {
        for (Text& t : m_texts)
            if (t.control == id) {
                // A text is taken as it is, even when it does not compile; RunTest and Validate
                // judge it later.
                t.value = value.toUtf8().toStdString();
                return true;
            }
        for (Field& f : m_fields) {
            if (f.control != id)
                continue;
            double v = 0;
            if (!ParseNumber(value, v) || v < m_dMin || v > m_dMax)
                return false;
            f.value = v;
            return true;
        }
        // A negative m_nPi or m_nRadio means that the page has no such control, and its identifier
        // is then refused like any unknown one.
        if (m_nPi >= 0 && id == 1021) {
            int on = 0;
            if (!ParseFlag(value, on))
                return false;
            // The conversion must run only on a real change, since sending the same flag twice
            // would scale the angles twice. Switching on turns 3.14159 into about 1; switching off
            // turns 0.5 into about 1.5708.
            if (on != m_nPi) {
                // The angles keep what they stand for: in multiples of pi, or not.
                const double k = on ? 1 / std::numbers::pi : std::numbers::pi;
                for (Field& f : m_fields)
                    if (f.angle)
                        f.value *= k;
                m_nPi = on;
            }
            return true;
        }
        if (m_nRadio >= 0 && (id == m_nRadioFirst || id == m_nRadioFirst + 1)) {
            int on = 0;
            if (!ParseFlag(value, on))
                return false;
            // Clearing a button is accepted but changes nothing: the choice moves only when the
            // other one is set, so one of the two always stays chosen.
            if (on)
                m_nRadio = id - m_nRadioFirst;
            return true;
        }
        return false;
    }();
    // An expression page shows what its last Preview passed; the others follow
    // every change.
    if (accepted && !IsExpressionPage())
        UpdatePreview();
    return accepted;
}

QString CXyCurvePage::GetControl(int id) const
{
    for (const Text& t : m_texts)
        if (t.control == id)
            return QString::fromUtf8(t.value.data(), qsizetype(t.value.size()));
    if (IsExpressionPage() && id == 1070)
        return QString::fromUtf8(m_strResults.data(), qsizetype(m_strResults.size()));
    // The shortest form is the fewest digits that read back as the same double, so 0.1 is shown as
    // 0.1 and still loses nothing.
    for (const Field& f : m_fields)
        if (f.control == id)
            return QString::number(f.value, 'g', QLocale::FloatingPointShortest);
    if (m_nPi >= 0 && id == 1021)
        return QString::number(m_nPi);
    if (m_nRadio >= 0 && (id == m_nRadioFirst || id == m_nRadioFirst + 1))
        return QString::number(m_nRadio == id - m_nRadioFirst ? 1 : 0);
    return {};
}

const std::vector<QString>& FunctionListEntries()
{
    // Built at the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<QString> entries = [] {
        std::vector<QString> v;
        for (const char* e : {"+", "-", "*", "/", "x^y = pow(x,y)", "sin(x)", "cos(x)", "tan(x)", "sinh(x)", "cosh(x)",
                              "tanh(x)", "asin(x)", "acos(x)", "atan(x)", "exp(x)", "ln(x)", "log10(x)", "pow(x,y)",
                              "sqrt(x)", "abs(x)"})
            v.push_back(QString::fromLatin1(e));
        return v;
    }();
    return entries;
}

std::vector<QString> CXyCurvePage::GetChoices(int id) const
{
    return IsExpressionPage() && id == 1074 ? FunctionListEntries() : std::vector<QString>{};
}

bool CXyCurvePage::IsControlEnabled(int id) const
{
    // Only the range of the chosen form takes input.
    if (m_nRadio < 0)
        return true;
    // The range fields lie in two neighbouring pairs: 1017, 1018 and 1019, 1020 on dialog 139, and
    // 1050 to 1053 on the others. The first pair belongs to form 0, the second to form 1.
    const int first = m_nDialogId == 139 ? 1017 : 1050;
    if (id == first || id == first + 1)
        return m_nRadio == 0;
    if (id == first + 2 || id == first + 3)
        return m_nRadio == 1;
    return true;
}

// Both buttons test the expression, but only 1072 turns the preview on. Once it is on, 1068
// refreshes it too, and a failed test takes the curve away.
bool CXyCurvePage::PressButton(int id)
{
    if (!IsExpressionPage() || (id != 1068 && id != 1072))
        return false;
    RunTest();
    if (id == 1072)
        m_bPreviewing = true;
    UpdatePreview();
    return true;
}

// True tells the caller that controls other than this one have changed and must be shown anew.
bool CXyCurvePage::OnControlChanged(int id, const QString& text, bool bLeft)
{
    if ((m_nPi >= 0 && id == 1021) || (m_nRadio >= 0 && (id == m_nRadioFirst || id == m_nRadioFirst + 1)))
        return SetControl(id, text); // other fields converted, other ranges enabled
    if (IsExpressionPage() || bLeft)
        return false;
    for (Field& f : m_fields)
        if (f.control == id) {
            // What is refused waits for OK; the curve shown follows what is typed.
            const double v = ParseLeadingNumber(text);
            // Text that gives no finite number leaves the last value and the curve shown as they
            // were.
            if (std::isfinite(v)) {
                f.value = v;
                UpdatePreview();
            }
        }
    return false;
}

void CXyCurvePage::OnActivate()
{
    // Expression pages wait for button 1072; the others can show a curve from their current values
    // at once.
    if (!IsExpressionPage())
        m_bPreviewing = true;
    UpdatePreview();
}

// Changes nothing in the page. The range goes in and out through the references, so each caller
// decides whether to keep what comes back: RunTest stores it, Validate and RefusalMessage drop it.
bool CXyCurvePage::Test(double& start, double& end, std::string& results, std::string* reason) const
{
    if (m_nDialogId == 158)
        return XyTestParametric(m_texts[0].value, m_texts[1].value, start, end, results, reason);
    // The free variable goes with the dialog: y for 153, t for 156, r for 157 and x otherwise.
    // RefusalMessage names the dependent one, so the two choices must be changed together.
    const char* variable = m_nDialogId == 153 ? "y" : m_nDialogId == 156 ? "t" : m_nDialogId == 157 ? "r" : "x";
    return XyTestExpression(m_texts[0].value, variable, start, end, results, reason);
}

bool CXyCurvePage::RunTest()
{
    if (!IsExpressionPage())
        return true;
    double start = Get(1069), end = Get(1071);
    // m_bValid is what lets UpdatePreview build a curve from an expression; it keeps this verdict
    // until the next test, even if the text changes meanwhile.
    m_bValid = Test(start, end, m_strResults);
    Set(1069, start);
    Set(1071, end);
    return m_bValid;
}

QString CXyCurvePage::RefusalMessage() const
{
    // The test is repeated on local copies to obtain the reason, so composing the message alters
    // neither the range nor the results shown.
    double start = Get(1069), end = Get(1071);
    std::string results, reason;
    Test(start, end, results, &reason);
    const QString why = reason.empty() ? QString() : QLatin1Char('\n') + QString::fromStdString(reason);
    if (m_nDialogId == 158)
        return QStringLiteral("The Equation is not right.") + why;
    const char* lead = m_nDialogId == 153 ? "x = " : m_nDialogId == 156 ? "r = " : m_nDialogId == 157 ? "t = " : "y = ";
    // A text of a megabyte would fill the screen: its first 60 characters are enough
    // to know it by, as in the notice on opening a drawing (no character takes more
    // than four bytes, so the first 244 bytes hold them).
    const std::string& text = m_texts[0].value;
    // Cutting at byte 244 can split a character, but only one beyond the first sixty.
    const QString shown =
        ShortenedForMessage(QString::fromUtf8(text.data(), qsizetype(std::min<std::size_t>(text.size(), 4 * 61))));
    return QStringLiteral("The Equation ") + QLatin1String(lead) + shown + QStringLiteral(" is not right.") + why;
}

QString CXyCurvePage::Validate() const
{
    if (!IsExpressionPage())
        return {};
    // Tests the current text instead of relying on m_bValid, which may date from before the last
    // edit. An empty answer means the page is accepted.
    double start = Get(1069), end = Get(1071);
    std::string results;
    return Test(start, end, results) ? QString() : RefusalMessage();
}

// ---- The page's curve in its system ----------------------------------------------------------

void CXyCurvePage::SetCoordSystem(CXyCoordSystem* system, const CXyCurve* edited)
{
    // Must come before the pointer changes, or the previous system would go on holding this page's
    // curve. Neither the system nor the edited curve is owned, so both have to outlive their use
    // here.
    HidePreview();
    m_pSystem = system;
    m_pEdited = edited;
}

void CXyCurvePage::HidePreview()
{
    // The system has one preview place, and another page may have filled it since; only this
    // page's own curve is taken away.
    if (m_pSystem && m_preview && m_pSystem->GetPreviewCurve() == m_preview.get())
        m_pSystem->SetPreviewCurve(nullptr);
    m_preview.reset();
}

void CXyCurvePage::UpdatePreview()
{
    if (!m_pSystem || !m_bPreviewing)
        return;
    // An expression is shown only as its last Test compiled it.
    if (IsExpressionPage() && !m_bValid) {
        HidePreview();
        return;
    }
    // A new curve is made from the page's values each time instead of changing the one the system
    // is showing.
    std::unique_ptr<CXyCurve> curve(MakeCurve());
    if (!curve) {
        HidePreview();
        return;
    }
    // An edited curve lends its own colour, width and rotation; a new one takes the curve
    // attributes the system carries.
    if (m_pEdited)
        curve->SetAttributes(m_pEdited->GetColor(), m_pEdited->GetPenWidth(), m_pEdited->GetRotation());
    else
        curve->SetAttributes(COLORREF(m_pSystem->m_crCurveColor), m_pSystem->m_nCurveWidth, m_pSystem->m_nCurveRotation);
    // The owner comes first because Recalc samples through its mapping and would otherwise find
    // empty bounds; Normalize comes before it so that the sampling sees ordered ranges.
    curve->SetCoordSystem(m_pSystem);
    curve->Normalize();
    curve->Recalc();
    // The system must receive the new curve before the assignment below frees the old one; the
    // other way round it would point at a destroyed curve.
    m_pSystem->SetPreviewCurve(curve.get());
    m_preview = std::move(curve);
}
