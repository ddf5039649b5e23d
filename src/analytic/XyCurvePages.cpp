// The coordinate page, the curve pages and the Curve-menu commands that use them.
#include "analytic/XyCurvePages.h"

#include "analytic/XyCoordSystem.h"
#include "analytic/XyCurves.h"
#include "analytic/XyExprCurves.h"
#include "core/DocServices.h"
#include "core/UndoJournal.h"
#include "resources/CommandIds.h"
#include "resources/Strings.h"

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
    const auto mm = [](float v) { return QString::asprintf("%.2lf", double(v)) + LoadString(1237); };
    switch (id) {
    case 1001: return mm(m_fScaleX);
    case 1002: return mm(m_fScaleY);
    case 1003: return mm(m_fScaleHeight);
    case 1004: return mm(m_fOffsetX);
    case 1005: return mm(m_fOffsetY);
    case 1012: return QString::asprintf("%.2lf", double(m_fRotate)) + LoadString(1238);
    case 1010: return QString::number(m_dUnitsX, 'g', 17);
    case 1011: return QString::number(m_dUnitsY, 'g', 17);
    case 1007: return QString::number(m_bDrawScale);
    case 1008: return QString::number(m_bDrawXAxis);
    case 1006: return QString::number(m_bDrawYAxis);
    default: return {};
    }
}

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

double CXyCurvePage::Get(int control) const
{
    for (const Field& f : m_fields)
        if (f.control == control)
            return f.value;
    return 0;
}

void CXyCurvePage::Set(int control, double value)
{
    for (Field& f : m_fields)
        if (f.control == control)
            f.value = value;
}

bool CXyCurvePage::SetControl(int id, const QString& value)
{
    for (Text& t : m_texts)
        if (t.control == id) {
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
    if (m_nPi >= 0 && id == 1021) {
        int on = 0;
        if (!ParseFlag(value, on))
            return false;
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
        if (on)
            m_nRadio = id - m_nRadioFirst;
        return true;
    }
    return false;
}

QString CXyCurvePage::GetControl(int id) const
{
    for (const Text& t : m_texts)
        if (t.control == id)
            return QString::fromUtf8(t.value.data(), qsizetype(t.value.size()));
    if (IsExpressionPage() && id == 1070)
        return QString::fromUtf8(m_strResults.data(), qsizetype(m_strResults.size()));
    for (const Field& f : m_fields)
        if (f.control == id)
            return QString::number(f.value, 'g', 17);
    if (m_nPi >= 0 && id == 1021)
        return QString::number(m_nPi);
    if (m_nRadio >= 0 && (id == m_nRadioFirst || id == m_nRadioFirst + 1))
        return QString::number(m_nRadio == id - m_nRadioFirst ? 1 : 0);
    return {};
}

CXyCurve* CXyCurvePage::MakeCurve() const
{
    const auto trig = [&](int kind, int xs, int xe, int ys, int ye) {
        auto* c = new CXyTrigCurve();
        c->m_nKind = kind;
        c->m_nPiUnit = m_nPi == 1 ? 2 : 0;
        if (kind <= TK_COS) {
            const int first = kind == TK_SIN ? 1015 : 1022;
            c->m_dA = Get(first);
            c->m_dF = Get(first + 1);
            c->m_dP = Get(first + 2);
            c->m_dD = Get(first + 3);
        }
        c->m_dXs = Get(xs);
        c->m_dXe = Get(xe);
        if (ys) {
            c->m_dYs = Get(ys);
            c->m_dYe = Get(ye);
        }
        return c;
    };
    switch (m_nDialogId) {
    case 137: case 138: case 139: {
        auto* c = new CXyLine();
        c->m_nForm = m_nDialogId - 137;
        if (m_nDialogId == 137) {
            c->m_dP1 = Get(1010), c->m_dP2 = Get(1011), c->m_dStart = Get(1012), c->m_dEnd = Get(1013);
        } else if (m_nDialogId == 138) {
            c->m_dP1 = Get(1011), c->m_dP2 = Get(1012), c->m_dP3 = Get(1013);
            c->m_dStart = Get(1014), c->m_dEnd = Get(1015);
        } else {
            c->m_dP1 = Get(1014), c->m_dP2 = Get(1015), c->m_dP3 = Get(1016);
            c->m_nRangeAxis = m_nRadio == 1 ? 1 : 0;
            c->m_dStart = Get(c->m_nRangeAxis ? 1019 : 1017);
            c->m_dEnd = Get(c->m_nRangeAxis ? 1020 : 1018);
        }
        return c;
    }
    case 140: return trig(TK_SIN, 1019, 1020, 0, 0);
    case 141: return trig(TK_COS, 1026, 1027, 0, 0);
    case 142: return trig(TK_ARCSIN, 1028, 1029, 0, 0);
    case 143: return trig(TK_ARCCOS, 1030, 1031, 0, 0);
    case 144: return trig(TK_TG, 1032, 1033, 1034, 1035);
    case 145: return trig(TK_CTG, 1036, 1037, 1038, 1039);
    case 146: return trig(TK_ARCTG, 1040, 1041, 1042, 1043);
    case 147: return trig(TK_ARCCTG, 1044, 1045, 1046, 1047);
    case 148: {
        auto* c = new CXyParabola();
        c->m_nForm = m_nRadio == 1 ? 1 : 0;
        c->m_dH = Get(1054), c->m_dK = Get(1055), c->m_dP = Get(1056);
        c->m_dStart = Get(c->m_nForm ? 1052 : 1050);
        c->m_dEnd = Get(c->m_nForm ? 1053 : 1051);
        return c;
    }
    case 149: {
        auto* c = new CXyEllipse();
        c->m_dH = Get(1054), c->m_dK = Get(1055), c->m_dA = Get(1058), c->m_dB = Get(1057);
        return c;
    }
    case 150: {
        auto* c = new CXyHyperbola();
        c->m_nForm = m_nRadio == 1 ? 1 : 0;
        c->m_dH = Get(1054), c->m_dK = Get(1055), c->m_dA = Get(1058), c->m_dB = Get(1057);
        c->m_dStart = Get(c->m_nForm ? 1052 : 1050);
        c->m_dEnd = Get(c->m_nForm ? 1053 : 1051);
        return c;
    }
    case 152: case 153: {
        auto* c = new CXyFunctionCurve();
        c->m_nKind = m_nDialogId - 152;
        c->m_strExpr = m_texts[0].value;
        c->m_dStart = Get(1069), c->m_dEnd = Get(1071);
        return c;
    }
    case 156: case 157: {
        auto* c = new CXyPolarCurve();
        c->m_nKind = m_nDialogId - 156;
        c->m_strExpr = m_texts[0].value;
        c->m_dStart = Get(1069), c->m_dEnd = Get(1071);
        c->m_bPiUnit = m_nPi == 1 ? 1 : 0;
        return c;
    }
    case 158: {
        auto* c = new CXyParametricCurve();
        c->m_strExprX = m_texts[0].value;
        c->m_strExprY = m_texts[1].value;
        c->m_dTs = Get(1069), c->m_dTe = Get(1071);
        return c;
    }
    case 154: case 155: {
        auto* c = new CXyExpLogCurve();
        c->m_nKind = m_nDialogId - 154;
        c->m_dA = Get(1059), c->m_dBase = Get(1058), c->m_dK = Get(1055), c->m_dB = Get(1057), c->m_dC = Get(1063);
        c->m_dXs = Get(1050), c->m_dXe = Get(1051);
        return c;
    }
    default: return nullptr;
    }
}

bool CXyCurvePage::RunTest()
{
    if (!IsExpressionPage())
        return true;
    double start = Get(1069), end = Get(1071);
    const char* variable = m_nDialogId == 153 ? "y" : m_nDialogId == 156 ? "t" : m_nDialogId == 157 ? "r" : "x";
    const bool passed = m_nDialogId == 158
        ? XyTestParametric(m_texts[0].value, m_texts[1].value, start, end, m_strResults)
        : XyTestExpression(m_texts[0].value, variable, start, end, m_strResults);
    Set(1069, start);
    Set(1071, end);
    return passed;
}

QString CXyCurvePage::RefusalMessage() const
{
    if (m_nDialogId == 158)
        return QStringLiteral("The Equation is not right.");
    const char* lead = m_nDialogId == 153 ? "x = " : m_nDialogId == 156 ? "r = " : m_nDialogId == 157 ? "t = " : "y = ";
    const std::string& text = m_texts[0].value;
    return QStringLiteral("The Equation ") + QLatin1String(lead) + QString::fromUtf8(text.data(), qsizetype(text.size()))
        + QStringLiteral(" is not right.");
}

QString CXyCurvePage::Validate() const
{
    if (!IsExpressionPage())
        return {};
    CXyCurvePage trial(*this);
    return trial.RunTest() ? QString() : RefusalMessage();
}

int CurveSheetTitle(int command)
{
    switch (command) {
    case ID_CURVE_LINEAR: return IDS_LINEAR_SHEET;
    case ID_CURVE_TRIGONOMETRIC: return IDS_TRIG_SHEET;
    case ID_CURVE_CONIC: return IDS_CONIC_SHEET;
    case ID_CURVE_EXP_LOG: return IDS_EXP_LOG_SHEET;
    case ID_CURVE_FUNCTION: return IDS_FUNCTION_SHEET;
    case ID_CURVE_POLAR: return IDS_POLAR_SHEET;
    case ID_CURVE_PARAMETRIC: return IDS_PARAMETRIC_SHEET;
    default: return 0;
    }
}

std::vector<std::unique_ptr<CXyCurvePage>> MakeCurvePages(int command)
{
    std::vector<std::unique_ptr<CXyCurvePage>> pages;
    const auto add = [&](int id, const char* caption, std::vector<CXyCurvePage::Field> fields) -> CXyCurvePage& {
        pages.push_back(std::make_unique<CXyCurvePage>(id, QString::fromUtf8(caption), std::move(fields)));
        return *pages.back();
    };
    switch (command) {
    case ID_CURVE_LINEAR:
        add(137, "y = kx + b", {{1010, 1, false}, {1011, 0, false}, {1012, -6, false}, {1013, 6, false}});
        add(138, "y-y0 = k(x-x0)", {{1011, 1, false}, {1012, 0, false}, {1013, 0, false}, {1014, -6, false}, {1015, 6, false}});
        {
            CXyCurvePage& p = add(139, "ax+by+c = 0",
                                  {{1014, 1, false}, {1015, -1, false}, {1016, 0, false}, {1017, -6, false},
                                   {1018, 6, false}, {1019, -6, false}, {1020, 6, false}});
            p.m_nRadio = 0;
            p.m_nRadioFirst = 1012;
        }
        break;
    case ID_CURVE_TRIGONOMETRIC: {
        const auto sine = [&](int id, const char* caption, int first) {
            add(id, caption,
                {{first, 1, false}, {first + 1, 1, false}, {first + 2, 0, true}, {first + 3, 0, false},
                 {first + 4, 0, true}, {first + 5, 2, true}})
                .m_nPi = 1;
        };
        sine(140, "Sin", 1015);
        sine(141, "Cosine", 1022);
        for (auto [id, caption, xs, lo, hi, pi] : {std::tuple{142, "Arcsine", 1028, -1.0, 1.0, 1},
                                                   std::tuple{143, "Arccos", 1030, 0.0, 0.0, 0}}) {
            CXyCurvePage& p = add(id, caption, {{xs, lo, false}, {xs + 1, hi, false}});
            p.m_nPi = pi;
            p.m_dMin = -1;
            p.m_dMax = 1;
        }
        add(144, "Tangent", {{1032, -0.6, true}, {1033, 0.6, true}, {1034, -6, false}, {1035, 6, false}}).m_nPi = 1;
        add(145, "Cotangent", {{1036, 0, true}, {1037, 1, true}, {1038, -6, false}, {1039, 6, false}}).m_nPi = 1;
        add(146, "Arctangent", {{1040, -6, false}, {1041, 6, false}, {1042, -0.6, true}, {1043, 0.6, true}}).m_nPi = 1;
        add(147, "Arccontangent", {{1044, -6, false}, {1045, 6, false}, {1046, 0, true}, {1047, 1.1, true}}).m_nPi = 1;
        break;
    }
    case ID_CURVE_CONIC: {
        const std::vector<CXyCurvePage::Field> ranges = {{1050, -6, false}, {1051, 6, false}, {1052, -6, false}, {1053, 6, false}};
        auto parabola = ranges;
        parabola.insert(parabola.end(), {{1054, 0, false}, {1055, 0, false}, {1056, 3, false}});
        CXyCurvePage& p = add(148, "Parabola", parabola);
        p.m_nRadio = 0;
        p.m_nRadioFirst = 1048;
        add(149, "Ellipse", {{1054, 0, false}, {1055, 0, false}, {1058, 5, false}, {1057, 3, false}});
        auto hyperbola = ranges;
        hyperbola.insert(hyperbola.end(), {{1054, 0, false}, {1055, 0, false}, {1058, 1, false}, {1057, 1, false}});
        CXyCurvePage& h = add(150, "Hyperbola", hyperbola);
        h.m_nRadio = 0;
        h.m_nRadioFirst = 1048;
        break;
    }
    case ID_CURVE_EXP_LOG:
        for (auto [id, caption, xs, xe] : {std::tuple{154, "Exponent", -2.0, 2.0}, std::tuple{155, "Log", 0.05, 6.0}})
            add(id, caption,
                {{1059, 1, false}, {1058, 2.71828, false}, {1055, 1, false}, {1057, 0, false}, {1063, 0, false},
                 {1050, xs, false}, {1051, xe, false}});
        break;
    case ID_CURVE_FUNCTION:
        add(152, "y = f(x)", {{1069, -6, false}, {1071, 6, false}}).m_texts = {{1066, {}}};
        add(153, "x = f(y)", {{1069, -6, false}, {1071, 6, false}}).m_texts = {{1066, {}}};
        break;
    case ID_CURVE_POLAR: {
        CXyCurvePage& p = add(156, "Polar Coordinate  r = f(t)", {{1069, -2, true}, {1071, 2, true}});
        p.m_texts = {{1066, {}}};
        p.m_nPi = 1;
        add(157, "Polar Coordinate t = f(r)", {{1069, -6, false}, {1071, 6, false}}).m_texts = {{1066, {}}};
        break;
    }
    case ID_CURVE_PARAMETRIC:
        add(158, "Parametric", {{1069, -6, false}, {1071, 6, false}}).m_texts = {{1066, {}}, {1067, {}}};
        break;
    default: break;
    }
    return pages;
}

// ---- The Curve menu ---------------------------------------------------------------------------

bool CXyCoordSystem::OnCurveCommand(int command)
{
    auto pages = MakeCurvePages(command);
    if (pages.empty())
        return false;
    CDocServices* doc = GetActiveServices();
    const bool record = doc && doc->Journal().IsEnabled();
    if (record) {
        doc->Journal().BeginUndoRecord(JournalOp::Create);
        doc->RecordSelectionUndo(JournalOp::Create, 1);
    }
    CSheetData sheet{LoadString(CurveSheetTitle(command)), {}, 0};
    for (auto& p : pages)
        sheet.pages.push_back(p.get());
    sheet.bTakeAsOpened = true; // until the pages have windows: their starting values
    sheet.bActivePageOnly = true; // one curve, of the page the sheet closed on
    int page = -1;
    while (GetDialogHost().RunSheet(sheet) == IDOK) {
        page = sheet.nActivePage >= 0 ? sheet.nActivePage : 0;
        if (page >= int(pages.size()))
            break;
        // An expression page takes only what passes its Test; the sheet opens again
        // on the same page.
        if (pages[std::size_t(page)]->RunTest())
            break;
        ShowMessage(pages[std::size_t(page)]->RefusalMessage());
        sheet.nStartPage = page;
        page = -1;
    }
    CXyCurve* curve = page >= 0 && page < int(pages.size()) ? pages[std::size_t(page)]->MakeCurve() : nullptr;
    if (!curve) {
        if (record)
            doc->Journal().AbandonUndoRecord();
        return false;
    }
    if (doc)
        curve->SetId(doc->TakeNextId());
    curve->SetCoordSystem(this);
    curve->Normalize();
    AddCurve(curve);
    curve->Recalc();
    DeselectAllCurves();
    SelectCurve(curve);
    Invalidate();
    if (record) {
        doc->Journal().WriteUndoInt(curve->GetTypeCode());
        doc->Journal().WriteUndoInt(GetId());
        doc->Journal().WriteUndoInt(curve->GetId());
        doc->Journal().EndUndoRecord();
    }
    if (doc)
        doc->SetModifiedFlag();
    return true;
}
