#pragma once
// The expression curves: y = f(x) and x = f(y), sampled one value per pixel; r = f(t),
// t = f(r) and the parametric x(t), y(t), walked adaptively along their variable. Each
// keeps its expression text exactly as stored (the bytes of its record) beside the
// compiled form, which is rebuilt after every read, edit and Normalize and never stored.

#include "analytic/XyCurve.h"
#include "expr/Expr.h"

#include <string>
#include <string_view>

// The text as the compiler gets it: every space (and nothing else) removed.
std::string RemoveSpaces(std::string_view text);

// One compiled expression in one variable.
class CXyExpression {
public:
    // Compiles the text without its spaces; false when it does not compile, and then
    // every evaluation fails.
    bool Compile(std::string_view text, const char* variable);
    bool IsValid() const { return m_expr.IsValid(); }
    // f(v); false on an evaluation error.
    bool Evaluate(double v, double& out) const { return m_expr.Evaluate(v, &out) == ee::kEvalOk; }
    const ee::Expression& Get() const { return m_expr; }

private:
    ee::Expression m_expr;
};

// The adaptive walk of the polar and parametric curves never takes more evaluations
// than this: the finest curve a range can give (its span over the minimum step, at
// most 150,000 steps) with room for the tries the walk takes back.
constexpr int XY_WALK_STEP_LIMIT = 1 << 20;

// What y = f(x) and the polar curve share: a kind (0 or 1), the range start..end of
// the variable the kind names, and one expression in it.
class CXyKindExprCurve : public CXyCurve {
public:
    void Normalize() override;
    void ForEachParam(const std::function<void(const char*, double)>& fn) const override;
    void ForEachText(const std::function<void(const char*, const std::string&)>& fn) const override;
    const std::string* BrokenExpression() const override;
    // Rebuilds the compiled form from the text; false when it does not compile.
    bool Compile();
    const char* Variable() const { return m_nKind == 1 ? m_variables[1] : m_variables[0]; }

    std::int32_t m_nKind = 0;
    double m_dStart, m_dEnd;
    std::string m_strExpr;

protected:
    CXyKindExprCurve(const char* variable0, const char* variable1, double start, double end)
        : m_dStart(start), m_dEnd(end), m_variables{variable0, variable1}
    {
    }
    // The range, the kind and the text; ReadFields compiles after whatever follows.
    void WriteFields(CArchive& ar) const override;
    void ReadFields(CArchive& ar) override;

    CXyExpression m_expr;

private:
    const char* m_variables[2];
};

// y = f(x) (kind 0) or x = f(y) (kind 1) over the range start..end of its variable.
class CXyFunctionCurve : public CXyKindExprCurve {
public:
    CXyFunctionCurve() : CXyKindExprCurve("x", "y", -6, 6) {}
    int GetTypeCode() const override { return TC_FUNCTION_CURVE; }
    void Sample(const XyMapping& m, XySamples& out) const override;
    bool HitCurve(const XyMapping& m, CPoint p) const override;

protected:
    void ReadFields(CArchive& ar) override;
};

// r = f(t) (kind 0, the t range in multiples of pi when m_bPiUnit is 1) or t = f(r)
// (kind 1, over the r range).
class CXyPolarCurve : public CXyKindExprCurve {
public:
    CXyPolarCurve() : CXyKindExprCurve("t", "r", -2, 2) {}
    int GetTypeCode() const override { return TC_POLAR_CURVE; }
    void Draw(CDC* pDC) override;
    void Sample(const XyMapping& m, XySamples& out) const override;
    bool HitCurve(const XyMapping& m, CPoint p) const override;
    void ForEachParam(const std::function<void(const char*, double)>& fn) const override;
    // The unrotated pixel of variable value v (XY_NO_POINT when f fails there),
    // turned about the origin.
    CPoint PointAt(const XyMapping& m, double v) const;
    // The variable's range as walked: t in radians for kind 0.
    void WalkRange(double& start, double& end) const;

    std::int32_t m_bPiUnit = 1;

protected:
    void WriteFields(CArchive& ar) const override;
    void ReadFields(CArchive& ar) override;
};

// x = x(t), y = y(t) over t in m_dTs..m_dTe.
class CXyParametricCurve : public CXyCurve {
public:
    int GetTypeCode() const override { return TC_PARAMETRIC_CURVE; }
    void Draw(CDC* pDC) override;
    void Normalize() override;
    void Sample(const XyMapping& m, XySamples& out) const override;
    // Anywhere inside its bounds, once it can be drawn.
    bool HitCurve(const XyMapping& m, CPoint p) const override { return m_exprX.IsValid() && m_exprY.IsValid(); }
    void ForEachParam(const std::function<void(const char*, double)>& fn) const override;
    void ForEachText(const std::function<void(const char*, const std::string&)>& fn) const override;
    const std::string* BrokenExpression() const override;
    bool Compile();
    CPoint PointAt(const XyMapping& m, double t) const;

    std::string m_strExprX, m_strExprY;
    double m_dTs = -6, m_dTe = 6;

protected:
    void WriteFields(CArchive& ar) const override;
    void ReadFields(CArchive& ar) override;

private:
    CXyExpression m_exprX, m_exprY;
};

// The walk of the polar and parametric curves over start..end with the given first
// and smallest steps; pointAt(v) gives the turned pixel of v or XY_NO_POINT. One run.
void XyAdaptiveWalk(double start, double end, double step, double minStep, const std::function<CPoint(double)>& pointAt,
                    XySamples& out);
// The walk's smallest step for a span, as the pages have always used it.
double XyMinimumStep(double span);

// The Test routine of the expression pages: compiles the text (spaces removed) for the
// variable, orders the range (start and end are swapped when reversed) and evaluates
// 1000 values across it. results receives the text the page shows; true when the
// expression passed. reason, when given, receives one short sentence on why it did not
// pass (the compiler's error and where in the text as typed, or the evaluation error
// and the value), empty when it passed.
bool XyTestExpression(std::string_view text, const char* variable, double& start, double& end, std::string& results,
                      std::string* reason = nullptr);
// The same for the parametric page: x(t), then y(t); the reason names which failed.
bool XyTestParametric(std::string_view textX, std::string_view textY, double& start, double& end, std::string& results,
                      std::string* reason = nullptr);
