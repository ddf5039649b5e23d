// The expression curves' records, compilation and parameters.
#include "analytic/XyExprCurves.h"

#include "platform/Archive.h"

#include <algorithm>

// Saves and restores the expression curves and keeps their compiled form in step with their text.
// Reading takes the fields in the order writing laid them down and then compiles; Normalize orders
// the range and compiles again. Code that assigns a new text directly must call Compile or
// Normalize afterwards, or the curve keeps evaluating the old expression.
std::string RemoveSpaces(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ' ')
            out.push_back(c);
    return out;
}

bool CXyExpression::Compile(std::string_view text, const char* variable)
{
    return m_expr.Compile(RemoveSpaces(text), variable);
}

namespace {

void ReadKind(CArchive& ar, std::int32_t& kind)
{
    kind = ar.ReadInt32();
    CheckForm(ar, kind, 1);
}

// A range of 6 to -2 becomes -2 to 6; equal ends stay as they are.
void Order(double& start, double& end)
{
    if (start > end)
        std::swap(start, end);
}

} // namespace

// ---- A kind, a range and one expression -----------------------------------------------------

void CXyKindExprCurve::WriteFields(CArchive& ar) const
{
    WriteRange(ar, m_dStart, m_dEnd);
    ar.WriteInt32(m_nKind);
    ar.WriteStringBytes(m_strExpr);
}

void CXyKindExprCurve::ReadFields(CArchive& ar)
{
    ReadRange(ar, m_dStart, m_dEnd);
    // The kind must be in place before anything compiles, because Variable() picks the variable's
    // name by it.
    ReadKind(ar, m_nKind);
    m_strExpr = ar.ReadStringBytes();
}

bool CXyKindExprCurve::Compile() { return m_expr.Compile(m_strExpr, Variable()); }

// A text that does not compile raises nothing here; BrokenExpression reports it afterwards.
void CXyKindExprCurve::Normalize()
{
    Order(m_dStart, m_dEnd);
    Compile();
}

// Reflects the last Compile, not the present text. The pointer refers to the curve's own member,
// so it must not outlive the curve.
const std::string* CXyKindExprCurve::BrokenExpression() const { return m_expr.IsValid() ? nullptr : &m_strExpr; }

void CXyKindExprCurve::ForEachParam(const std::function<void(const char*, double)>& fn) const
{
    fn("kind", m_nKind);
    fn("start", m_dStart);
    fn("end", m_dEnd);
}

void CXyKindExprCurve::ForEachText(const std::function<void(const char*, const std::string&)>& fn) const
{
    fn("expr", m_strExpr);
}

// ---- y = f(x), x = f(y) ------------------------------------------------------------------

void CXyFunctionCurve::ReadFields(CArchive& ar)
{
    CXyKindExprCurve::ReadFields(ar);
    Compile();
}

// ---- r = f(t), t = f(r) ------------------------------------------------------------------

void CXyPolarCurve::WriteFields(CArchive& ar) const
{
    CXyKindExprCurve::WriteFields(ar);
    ar.WriteInt32(m_bPiUnit);
}

void CXyPolarCurve::ReadFields(CArchive& ar)
{
    CXyKindExprCurve::ReadFields(ar);
    m_bPiUnit = ar.ReadInt32();
    Compile();
}

void CXyPolarCurve::ForEachParam(const std::function<void(const char*, double)>& fn) const
{
    CXyKindExprCurve::ForEachParam(fn);
    // The range goes out as stored: with piUnit 1 and kind 0, an end of 2 is reported as 2, not
    // 6.28.
    fn("piUnit", m_bPiUnit);
}

// ---- x(t), y(t) ----------------------------------------------------------------------------

void CXyParametricCurve::WriteFields(CArchive& ar) const
{
    WriteRange(ar, m_dTs, m_dTe);
    for (const std::string* text : {&m_strExprX, &m_strExprY})
        ar.WriteStringBytes(*text);
}

void CXyParametricCurve::ReadFields(CArchive& ar)
{
    ReadRange(ar, m_dTs, m_dTe);
    for (std::string* text : {&m_strExprX, &m_strExprY})
        *text = ar.ReadStringBytes();
    Compile();
}

bool CXyParametricCurve::Compile()
{
    // Both texts compile before the results are combined; a short-circuit on a bad x(t) would
    // leave y(t) with its previous compiled form.
    const bool x = m_exprX.Compile(m_strExprX, "t");
    const bool y = m_exprY.Compile(m_strExprY, "t");
    return x && y;
}

void CXyParametricCurve::Normalize()
{
    Order(m_dTs, m_dTe);
    Compile();
}

const std::string* CXyParametricCurve::BrokenExpression() const
{
    // When both fail, only x(t) is reported.
    return !m_exprX.IsValid() ? &m_strExprX : !m_exprY.IsValid() ? &m_strExprY : nullptr;
}

void CXyParametricCurve::ForEachParam(const std::function<void(const char*, double)>& fn) const
{
    fn("start", m_dTs);
    fn("end", m_dTe);
}

void CXyParametricCurve::ForEachText(const std::function<void(const char*, const std::string&)>& fn) const
{
    fn("exprX", m_strExprX);
    fn("exprY", m_strExprY);
}
