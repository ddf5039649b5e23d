#pragma once
// The closed-form curves: straight lines, the trigonometric functions and their
// inverses, parabolas, hyperbolas, ellipses, exponential and logarithmic functions.
// Each keeps its parameters in mathematical units and samples itself through the
// mapping of its coordinate system whenever it is drawn, hit or measured.

#include "analytic/XyCurve.h"

// y = kx + b, y - y0 = k(x - x0), ax + by + c = 0.
class CXyLine : public CXyCurve {
public:
    int GetTypeCode() const override { return TC_XY_LINE; }
    void Draw(CDC* pDC) override;
    void DrawTracker() override;
    void Recalc() override;
    void Normalize() override;
    bool HitCurve(const XyMapping& m, CPoint p) const override;
    void ForEachParam(const std::function<void(const char*, double)>& fn) const override;
    // The clipped end points at resolution res; false when nothing is drawn.
    bool ComputeGeometry(const XyMapping& m, CPoint& end1, CPoint& end2) const;
    CPoint GetEnd1() const { return m_ptEnd1; }
    CPoint GetEnd2() const { return m_ptEnd2; }
    static constexpr int RECORD_SIZE = 80;

    std::int32_t m_nForm = 0;
    double m_dP1 = 1, m_dP2 = 0, m_dP3 = 0;
    std::int32_t m_nRangeAxis = 0;
    double m_dStart = -6, m_dEnd = 6;

protected:
    void WriteFields(CArchive& ar) const override;
    void ReadFields(CArchive& ar) override;

private:
    CPoint m_ptEnd1{-100, -100};
    CPoint m_ptEnd2{-100, -100};
};

// sin, cos, arcsin, arccos, tg, ctg, arctg, arcctg.
enum TrigKind { TK_SIN, TK_COS, TK_ARCSIN, TK_ARCCOS, TK_TG, TK_CTG, TK_ARCTG, TK_ARCCTG };

class CXyTrigCurve : public CXyCurve {
public:
    int GetTypeCode() const override { return TC_TRIG_CURVE; }
    void Normalize() override;
    void Sample(const XyMapping& m, XySamples& out) const override;
    bool HitCurve(const XyMapping& m, CPoint p) const override;
    void ForEachParam(const std::function<void(const char*, double)>& fn) const override;
    // The value of the curve at x on branch j (tg and ctg without branch limits).
    double Evaluate(double x, int branch = 0) const;
    static constexpr int RECORD_SIZE = 84;

    double m_dA = 1, m_dF = 1, m_dP = 0, m_dD = 0;
    std::int32_t m_nKind = TK_SIN;
    std::int32_t m_nPiUnit = 2;
    double m_dXs = 0, m_dXe = 2, m_dYs = -6, m_dYe = 6;

protected:
    void WriteFields(CArchive& ar) const override;
    void ReadFields(CArchive& ar) override;
};

// (x - h)^2 = 2p(y - k) or (y - k)^2 = 2p(x - h).
class CXyParabola : public CXyCurve {
public:
    int GetTypeCode() const override { return TC_PARABOLA; }
    void Normalize() override;
    void Sample(const XyMapping& m, XySamples& out) const override;
    bool HitCurve(const XyMapping& m, CPoint p) const override;
    void ForEachParam(const std::function<void(const char*, double)>& fn) const override;
    static constexpr int RECORD_SIZE = 56;

    std::int32_t m_nForm = 0;
    double m_dH = 0, m_dK = 0, m_dP = 3;
    double m_dStart = -6, m_dEnd = 6;

protected:
    void WriteFields(CArchive& ar) const override;
    void ReadFields(CArchive& ar) override;
};

// (x - h)^2/a^2 - (y - k)^2/b^2 = 1 (form 0) or = -1 (form 1), both branches.
class CXyHyperbola : public CXyCurve {
public:
    int GetTypeCode() const override { return TC_HYPERBOLA; }
    void Normalize() override;
    void Recalc() override;
    // The strokes: each half and its mirror, rotated. Drawn through the plot-area
    // walk like every curve, not left to the device's clip: an SVG picture has none.
    void Sample(const XyMapping& m, XySamples& out) const override;
    bool HitCurve(const XyMapping& m, CPoint p) const override;
    void ForEachParam(const std::function<void(const char*, double)>& fn) const override;
    // The run layout for a mapping (0 to 4, -1 for none) and its runs.
    int Layout(const XyMapping& m, int& p, int& q, int& e, int& f) const;
    int GetBranches() const { return m_nBranches; }
    static constexpr int RECORD_SIZE = 68;

    std::int32_t m_nForm = 0;
    double m_dA = 1, m_dB = 1, m_dH = 0, m_dK = 0;
    double m_dStart = -6, m_dEnd = 6;

protected:
    void WriteFields(CArchive& ar) const override;
    void ReadFields(CArchive& ar) override;

private:
    std::int32_t m_nBranches = 0;
};

// (x - h)^2/a^2 + (y - k)^2/b^2 = 1, always whole.
class CXyEllipse : public CXyCurve {
public:
    int GetTypeCode() const override { return TC_XY_ELLIPSE; }
    void Normalize() override;
    void Sample(const XyMapping& m, XySamples& out) const override;
    bool HitCurve(const XyMapping& m, CPoint p) const override;
    void ForEachParam(const std::function<void(const char*, double)>& fn) const override;
    static constexpr int RECORD_SIZE = 80;

    double m_dA = 5, m_dB = 3, m_dH = 0, m_dK = 0;

protected:
    void WriteFields(CArchive& ar) const override;
    void ReadFields(CArchive& ar) override;
};

// y = A a^(kx + b) + c (kind 0) or y = A log_a(kx + b) + c (kind 1).
class CXyExpLogCurve : public CXyCurve {
public:
    int GetTypeCode() const override { return TC_EXP_LOG_CURVE; }
    void Normalize() override;
    void Sample(const XyMapping& m, XySamples& out) const override;
    bool HitCurve(const XyMapping& m, CPoint p) const override;
    void ForEachParam(const std::function<void(const char*, double)>& fn) const override;
    double Evaluate(double x) const;
    static constexpr int RECORD_SIZE = 72;

    std::int32_t m_nKind = 0;
    double m_dA = 1, m_dBase = 2.71828, m_dB = 0, m_dC = 0, m_dK = 1;
    double m_dXs = -2, m_dXe = 2;

protected:
    void WriteFields(CArchive& ar) const override;
    void ReadFields(CArchive& ar) override;
};
