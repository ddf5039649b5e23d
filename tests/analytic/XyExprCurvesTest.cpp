// The expression curves: sampling one value per pixel, the adaptive walk and its
// bounds, hit tests, the Test routine's texts, and the Curve-menu commands.
#include "analytic/XyCoordSystem.h"
#include "analytic/XyCurvePages.h"
#include "analytic/XyCurves.h"
#include "analytic/XyExprCurves.h"
#include "document/SlateDoc.h"
#include "interaction/SlateCmd.h"
#include "platform/DC.h"
#include "platform/DialogHost.h"
#include "resources/CommandIds.h"

#include "TestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A system of 600 x 400 at the page's corner: origin (300, 200), 28 pixels a tick,
// plot area (20, 20, 580, 380).
class XyExprTest : public testing::Test {
protected:
    CSlateDoc doc;
    CActiveDocScope active{&doc};
    CXyCoordSystem* sys = nullptr;

    void SetUp() override
    {
        sys = new CXyCoordSystem(true);
        sys->SetBoundRect(0, 0, 600, 400);
        doc.AddObject(sys);
    }

    CXyFunctionCurve* Function(const char* expr, int kind, double start, double end)
    {
        auto* c = static_cast<CXyFunctionCurve*>(sys->CreateCurve(TC_FUNCTION_CURVE));
        c->m_strExpr = expr;
        c->m_nKind = kind;
        c->m_dStart = start;
        c->m_dEnd = end;
        EXPECT_TRUE(c->Compile()) << expr;
        return c;
    }
    CXyPolarCurve* Polar(const char* expr, int kind, double start, double end, int pi)
    {
        auto* c = static_cast<CXyPolarCurve*>(sys->CreateCurve(TC_POLAR_CURVE));
        c->m_strExpr = expr;
        c->m_nKind = kind;
        c->m_dStart = start;
        c->m_dEnd = end;
        c->m_bPiUnit = pi;
        EXPECT_TRUE(c->Compile()) << expr;
        return c;
    }
    CXyParametricCurve* Parametric(const char* x, const char* y, double start, double end)
    {
        auto* c = static_cast<CXyParametricCurve*>(sys->CreateCurve(TC_PARAMETRIC_CURVE));
        c->m_strExprX = x;
        c->m_strExprY = y;
        c->m_dTs = start;
        c->m_dTe = end;
        EXPECT_TRUE(c->Compile());
        return c;
    }

    static XySamples Samples(const CXyCurve* c)
    {
        XyMapping m;
        EXPECT_TRUE(c->GetMapping(144, m));
        XySamples s;
        c->Sample(m, s);
        return s;
    }
    static CPoint At(const XySamples& s, int k) { return s.points[std::size_t(s.runs[0].first + k)]; }
};

double Distance(CPoint a, CPoint b) { return std::hypot(double(a.x) - b.x, double(a.y) - b.y); }

// Every step of a walk lands within 3 pixels of the point before, or comes from a
// step that could not shrink further (then it is one of few).
int LongSteps(const XySamples& s)
{
    int n = 0;
    for (std::size_t k = 1; k < s.points.size(); ++k)
        n += s.points[k] == XY_NO_POINT || s.points[k - 1] == XY_NO_POINT || Distance(s.points[k], s.points[k - 1]) > 3;
    return n;
}

} // namespace

TEST_F(XyExprTest, FunctionCurvesTakeOneSamplePerPixel)
{
    struct Case {
        const char* expr;
        int kind;
        double start, end;
        int count;      // samples
        int k;          // one of them ...
        CPoint at;      // ... and its pixel
    };
    const Case cases[] = {
        {"x^2/4", 0, -1, 1, 57, 56, {328, 193}},         // idx -28..28; f(1) = 0.25: 7 pixels up
        {"x^2/4", 0, -1, 1, 57, 42, {314, 199}},         // f(0.5) = 0.0625: trunc(1.75)
        {"x ^ 2 / 4", 0, 1, -1, 57, 0, {272, 193}},      // spaces and a reversed range
        {"y", 1, -1, 1, 57, 42, {314, 186}},             // x = f(y): the column from f, the row from y
        {"-y^3", 1, 0, 2, 57, 56, {76, 144}},            // x = -8: trunc(-224)
        {"1e300*x", 0, -1, 1, 57, 56, {328, -20000000}}, // clamped to the limit
        {"sin(x)", 0, -1e300, 1e300, 0, -1, {}},            // only what the frame can show
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        const XySamples s = Samples(Function(c.expr, c.kind, c.start, c.end));
        ASSERT_EQ(s.runs.size(), 1u);
        if (c.count)
            EXPECT_EQ(s.runs[0].second, c.count);
        else
            EXPECT_LE(s.runs[0].second, 600);
        if (c.k >= 0) {
            EXPECT_EQ(At(s, c.k), c.at);
        }
    }
    // The same function as a closed-form curve gives the same pixels.
    auto* trig = static_cast<CXyTrigCurve*>(sys->CreateCurve(TC_TRIG_CURVE));
    trig->m_nPiUnit = 0;
    trig->m_dXs = -6;
    trig->m_dXe = 6;
    const XySamples a = Samples(trig), b = Samples(Function("sin(x)", 0, -6, 6));
    EXPECT_EQ(a.points, b.points);
}

TEST_F(XyExprTest, EvaluationErrorsBreakTheLineAndNothingJoinsThem)
{
    const XySamples s = Samples(Function("sqrt(x)", 0, -1, 1));
    ASSERT_EQ(s.runs[0].second, 57);
    for (int k = 0; k < 28; ++k)
        EXPECT_EQ(At(s, k), XY_NO_POINT) << k;
    EXPECT_EQ(At(s, 28), CPoint(300, 200));
    EXPECT_EQ(At(s, 56), CPoint(328, 172));
    // 1/x breaks at 0 only; the bounds hold both branches, nothing at the break.
    CXyFunctionCurve* c = Function("1/x", 0, -6, 6);
    const XySamples h = Samples(c);
    EXPECT_EQ(At(h, 168), XY_NO_POINT);
    EXPECT_NE(At(h, 167), XY_NO_POINT);
    c->Recalc();
    EXPECT_EQ(c->GetBoundRect(), CRect(132, 20, 468, 380));
}

TEST_F(XyExprTest, FunctionCurvesAreHitAlongTheirDependentAxis)
{
    CXyFunctionCurve* f = Function("x^2/4", 0, -6, 6);
    f->Recalc();
    EXPECT_EQ(f->HitTest(328, 193), HIT_PART);
    EXPECT_EQ(f->HitTest(328, 188), HIT_PART);
    EXPECT_EQ(f->HitTest(328, 187), HIT_NONE); // 6 pixels off
    CXyFunctionCurve* g = Function("y", 1, -6, 6);
    g->Recalc();
    EXPECT_EQ(g->HitTest(333, 172), HIT_PART);
    EXPECT_EQ(g->HitTest(334, 172), HIT_NONE);
    CXyFunctionCurve* r = Function("sqrt(x)", 0, -6, 6);
    r->Recalc();
    EXPECT_EQ(r->HitTest(290, 200), HIT_NONE); // no value there
}

TEST(XyAdaptiveWalk, FollowsThePartsRulesFromTheFirstValue)
{
    struct Case {
        const char* what;
        std::function<CPoint(double)> at;
        double start, end, step, minStep;
        std::vector<CPoint> first; // the first points drawn
        CPoint last;
        std::size_t most;          // at most this many points
    };
    const auto line = [](double v) { return CPoint(int(std::trunc(v)), 0); };
    const auto jump = [](double v) { return v < 5 ? CPoint(0, 0) : CPoint(100, 0); };
    const auto gap = [](double v) { return v < 3 ? XY_NO_POINT : CPoint(int(std::trunc(v * 10)), 7); };
    const Case cases[] = {
        // Starts at v = start's own pixel (not at (0, 0)), one pixel a step at most
        // 3 apart, ends exactly at the end.
        {"a straight line", line, 10, 20, 0.01, 0.0002, {{10, 0}, {11, 0}, {12, 0}}, {20, 0}, 11},
        // A jump is taken once the step is at its smallest: nothing in between.
        {"a jump", jump, 0, 10, 0.01, 0.0002, {{0, 0}, {100, 0}}, {100, 0}, 2},
        // No value, then values: the first is found within one smallest step.
        {"a gap", gap, 0, 6, 0.01, 0.0002, {XY_NO_POINT, {30, 7}}, {60, 7}, 40},
        // A range with no length draws its one point.
        {"no span", line, 4.5, 4.5, 0, 0, {{4, 0}}, {4, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XySamples s;
        XyAdaptiveWalk(c.start, c.end, c.step, c.minStep, c.at, s);
        ASSERT_EQ(s.runs.size(), 1u);
        ASSERT_GE(s.points.size(), c.first.size());
        EXPECT_LE(s.points.size(), c.most);
        for (std::size_t k = 0; k < c.first.size(); ++k)
            EXPECT_EQ(s.points[k], c.first[k]) << k;
        EXPECT_EQ(s.points.back(), c.last);
    }
    // A range with no finite span draws nothing, at once.
    for (auto [a, b] : {std::pair{kNaN, 1.0}, {0.0, kInf}, {-kInf, kInf}, {-1e308, 1e308}}) {
        XySamples s;
        int calls = 0;
        XyAdaptiveWalk(a, b, 0.01, XyMinimumStep(b - a), [&](double v) { ++calls; return line(v); }, s);
        EXPECT_TRUE(s.points.empty());
        EXPECT_EQ(calls, 0);
    }
}

TEST(XyAdaptiveWalk, EveryWalkEnds)
{
    int calls = 0;
    const auto noise = [&](double v) {
        ++calls;
        return CPoint(int(std::fmod(std::fabs(v) * 7919.0, 997.0)), int(std::fmod(std::fabs(v) * 104729.0, 991.0)));
    };
    // A curve that jumps everywhere: bounded by the span over the smallest step.
    for (double span : {1.0, 1000.0, 1e12}) {
        calls = 0;
        XySamples s;
        XyAdaptiveWalk(0, span, 0.01, XyMinimumStep(span), noise, s);
        EXPECT_LE(calls, 160000) << span;
        EXPECT_GE(s.points.size(), 40000u) << span;
    }
    // A step too small to move a large value, and a smallest step of nothing: the
    // walk stops instead of repeating forever.
    calls = 0;
    XySamples s;
    XyAdaptiveWalk(1e17, 1e17 + 64, 0.0017453, XyMinimumStep(64), noise, s);
    EXPECT_LE(calls, XY_WALK_STEP_LIMIT + 1);
    calls = 0;
    XyAdaptiveWalk(0, 1e-320, 0, XyMinimumStep(1e-320), noise, s);
    EXPECT_LE(calls, 3);
    // The hard limit holds whatever the steps are.
    calls = 0;
    XyAdaptiveWalk(0, 1e6, 1e-9, 1e-9, [&](double v) { ++calls; return CPoint(int(v * 1e9) % 2 * 10, 0); }, s);
    EXPECT_EQ(calls, XY_WALK_STEP_LIMIT + 1); // the first point and the steps
}

TEST_F(XyExprTest, PolarCurvesWalkFromTheirFirstAngle)
{
    // r = 1 for t in 0..2 pi: a circle of 28 pixels about the origin, starting and
    // ending at (328, 200).
    CXyPolarCurve* c = Polar("1", 0, 0, 2, 1);
    XySamples s = Samples(c);
    ASSERT_EQ(s.runs.size(), 1u);
    EXPECT_EQ(s.points.front(), CPoint(328, 200));
    EXPECT_EQ(s.points.back(), CPoint(328, 200));
    EXPECT_GE(s.points.size(), 50u);
    EXPECT_EQ(LongSteps(s), 0);
    for (CPoint p : s.points)
        EXPECT_NEAR(Distance(p, CPoint(300, 200)), 28, 1.5);
    // Without "PI as angle unit" the same range is 2 radians.
    c->m_bPiUnit = 0;
    s = Samples(c);
    EXPECT_EQ(s.points.back(), CPoint(300 + int(std::trunc(std::cos(2.0) * 28)), 200 - int(std::trunc(std::sin(2.0) * 28))));
    // t = f(r): t = pi/2 is the y axis, r from -1 to 1.
    CXyPolarCurve* t = Polar("pi/2", 1, -1, 1, 1);
    s = Samples(t);
    EXPECT_EQ(s.points.front(), CPoint(300, 228));
    EXPECT_EQ(s.points.back(), CPoint(300, 172));
    EXPECT_EQ(LongSteps(s), 0);
    // A zero span is one point; a turned curve turns about the origin.
    c->m_bPiUnit = 1;
    c->m_dStart = c->m_dEnd = 0.5;
    s = Samples(c);
    EXPECT_EQ(s.points, std::vector<CPoint>{CPoint(300, 172)});
    c->SetAttributes(0, 20, 9000);
    EXPECT_EQ(Samples(c).points, std::vector<CPoint>{CPoint(272, 200)});
}

TEST_F(XyExprTest, PolarAndParametricHitTests)
{
    CXyPolarCurve* rose = Polar("cos(3*t)", 0, 0, 2, 1);
    rose->Recalc();
    EXPECT_EQ(rose->GetBoundRect(), CRect(285, 176, 328, 224));
    EXPECT_EQ(rose->HitTest(328, 200), HIT_PART);  // t = 0, r = 1
    EXPECT_EQ(rose->HitTest(313, 196), HIT_PART);  // t = pi/9, r = 1/2
    EXPECT_EQ(rose->HitTest(320, 220), HIT_NONE);  // between the petals
    // Negative radii: cos 3t < 0 on (pi/6, pi/2) lies opposite.
    const double t = std::numbers::pi / 3;
    const CPoint opposite(300 + int(std::trunc(std::cos(t) * 28 * std::cos(3 * t))),
                          200 - int(std::trunc(std::sin(t) * 28 * std::cos(3 * t))));
    EXPECT_EQ(rose->HitTest(opposite.x, opposite.y), HIT_PART);
    // t = f(r) over r in 0..1 only: the half of the y axis above the origin.
    CXyPolarCurve* ray = Polar("pi/2", 1, 0, 1, 1);
    ray->Recalc();
    EXPECT_EQ(ray->HitTest(300, 180), HIT_PART);
    EXPECT_EQ(ray->HitTest(300, 215), HIT_NONE);
    // A parametric curve is hit anywhere inside its bounds and 16 around them.
    CXyParametricCurve* p = Parametric("t", "t^2", -1, 1);
    p->Recalc();
    EXPECT_EQ(p->GetBoundRect(), CRect(272, 172, 328, 200));
    EXPECT_EQ(p->HitTest(300, 180), HIT_PART);
    EXPECT_EQ(p->HitTest(343, 215), HIT_PART);
    EXPECT_EQ(p->HitTest(345, 180), HIT_NONE);
}

TEST_F(XyExprTest, AZeroSpanDrawsItsPointAndABadRangeNothing)
{
    QImage image(600, 400, QImage::Format_RGB32);
    const auto ink = [&] {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) != qRgb(255, 255, 255);
        return n;
    };
    CXyParametricCurve* p = Parametric("t", "1", 2, 2);
    for (int width : {0, 100}) {
        image.fill(Qt::white);
        CDC dc(&image, 144);
        p->SetAttributes(0, width, 0);
        p->Draw(&dc);
        EXPECT_GE(ink(), 1) << width;
        EXPECT_EQ(image.pixel(356, 172), qRgb(0, 0, 0)) << width;
    }
    // Ranges that overflow once scaled, or hold no number, draw nothing and end.
    CXyPolarCurve* c = Polar("t", 0, -1e308, 1e308, 1);
    for (auto [a, b] : {std::pair{-1e308, 1e308}, {kNaN, 1.0}, {0.0, kInf}}) {
        c->m_dStart = a;
        c->m_dEnd = b;
        image.fill(Qt::white);
        CDC dc(&image, 144);
        const auto t0 = std::chrono::steady_clock::now();
        c->Draw(&dc);
        c->Recalc();
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
        EXPECT_EQ(ink(), 0);
        EXPECT_EQ(c->GetBoundRect(), CRect());
        EXPECT_EQ(c->HitTest(300, 200), HIT_NONE);
    }
}

TEST_F(XyExprTest, AnExpressionThatDoesNotCompileDrawsNothingAndKeepsItsText)
{
    auto* c = static_cast<CXyFunctionCurve*>(sys->CreateCurve(TC_FUNCTION_CURVE));
    c->m_strExpr = "sin(x";
    EXPECT_FALSE(c->Compile());
    c->Recalc();
    EXPECT_TRUE(Samples(c).points.empty());
    EXPECT_EQ(c->GetBoundRect(), CRect());
    ASSERT_NE(c->BrokenExpression(), nullptr);
    EXPECT_EQ(*c->BrokenExpression(), "sin(x");
    auto* p = static_cast<CXyParametricCurve*>(sys->CreateCurve(TC_PARAMETRIC_CURVE));
    p->m_strExprX = "t";
    p->m_strExprY = std::string("t\0", 2); // no NUL reaches the compiler unnoticed
    EXPECT_FALSE(p->Compile());
    EXPECT_TRUE(Samples(p).points.empty());
    EXPECT_EQ(doc.UnusableExpressionNotice(), QStringLiteral("2 curve expressions do not compile; those curves are not drawn."));
    sys->DeleteCurve(p);
    EXPECT_EQ(doc.UnusableExpressionNotice(),
              QStringLiteral("The curve expression \"sin(x\" does not compile; the curve is not drawn."));
    // A long text is quoted by its first 60 characters, and a character beyond the
    // basic plane that the cut would halve is left out whole.
    c->m_strExpr = "(" + std::string(58, 'x') + "\xF0\x9D\x91\xA5" + "+1";
    EXPECT_FALSE(c->Compile());
    EXPECT_EQ(doc.UnusableExpressionNotice(),
              QStringLiteral("The curve expression \"(%1...\" does not compile; the curve is not drawn.")
                  .arg(QString(58, QLatin1Char('x'))));
    c->m_strExpr = "sin(x)";
    c->Normalize();
    EXPECT_EQ(doc.UnusableExpressionNotice(), QString());
}

TEST(XyExprTestRoutine, ResultTextsSayWhatWasFound)
{
    struct Case {
        const char* text;
        const char* variable;
        double start, end;
        bool passed;
        const char* results;
    };
    const Case cases[] = {
        {"sin (x) / x", "x", 1, 6, true, "Ok!  It is passed."},
        {"sin(x", "x", -6, 6, false, "Error!\r\ny = sin(x\r\nMaybe unpaired parenthesis."},
        {"x)", "x", -6, 6, false, "Error!\r\ny = x)\r\nMaybe unpaired parenthesis."},
        {"2 x + 1", "x", -6, 6, false, "Error!\r\ny = 2x+1\r\nError from here:   x+1"},
        {"sin(y)", "x", -6, 6, false, "Error!\r\ny = sin(y)\r\nError from here:   y)"},
        {"", "t", -6, 6, false, "Error!\r\ny = \r\nError from here:   "},
        // The first failing value is the one shown.
        {"1/x", "x", -1, 1, false,
         "Error during calculation: division by zero.\r\nResult may be wrong: inf\r\nWrong variable:  0"},
        {"sqrt(r)", "r", -6, 6, false,
         "Error during calculation: square root of a negative number.\r\nResult may be wrong: -nan\r\nWrong variable:  -6"},
        // A range of no length passes when its one value does.
        {"ln(t)", "t", 2, 2, true, "Ok!  It is passed."},
        // Huge ends: the step stays a number.
        {"x", "x", -1e308, 1e308, true, "Ok!  It is passed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double start = c.start, end = c.end;
        std::string results = "old text";
        EXPECT_EQ(XyTestExpression(c.text, c.variable, start, end, results), c.passed);
        EXPECT_EQ(results, c.results);
    }
    // A reversed range comes back in order.
    double start = 6, end = -6;
    std::string results;
    EXPECT_TRUE(XyTestExpression("x^2", "x", start, end, results));
    EXPECT_EQ(start, -6);
    EXPECT_EQ(end, 6);

    struct Pair {
        const char* x;
        const char* y;
        const char* results;
    };
    const Pair pairs[] = {
        {"cos(t)", "sin(t)", "Ok!  x(t) is passed.\r\nOk!  y(t) is passed."},
        {"(t", "t", "x(t) Error!\r\ny = (t\r\nMaybe unpaired parenthesis."},
        {"t", "t*", "Ok!  x(t) is passed.\r\ny(t) Error!\r\ny = t*\r\nError from here:   "},
        {"ln(t)", "t", "Error during calculation of x : logarithm of zero or a negative number.\r\n"
                       "Result may be wrong: -nan\r\nWrong variable:  -6"},
        {"t", "1/t", "Ok!  x(t) is passed.\r\nError during calculation of y : division by zero.\r\n"
                     "Result may be wrong: inf\r\nWrong variable:  0"},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.x);
        double s = -6, e = 6;
        std::string text;
        XyTestParametric(p.x, p.y, s, e, text);
        EXPECT_EQ(text, p.results);
    }
}

TEST_F(XyExprTest, CurveMenuCommandsTakeOnlyExpressionsThatPass)
{
    CScriptedDialogHost host;
    CDialogHostScope scope(host);
    CSlateCmd cmd(&doc);
    doc.AddToSelection(sys);
    doc.UpdateToolInputs();
    for (int id : {ID_CURVE_FUNCTION, ID_CURVE_POLAR, ID_CURVE_PARAMETRIC})
        ASSERT_TRUE(cmd.IsEnabled(id)) << id;

    // x = f(y) with a reversed range: swapped, compiled, selected.
    host.QueueSheetAnswer({{{1066, "y^2 / 3"}, {1069, "2"}, {1071, "-2"}}, IDOK, 1});
    ASSERT_TRUE(cmd.OnCommand(ID_CURVE_FUNCTION));
    auto* f = dynamic_cast<CXyFunctionCurve*>(sys->GetCurves().back());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->m_nKind, 1);
    EXPECT_EQ(f->m_strExpr, "y^2 / 3");
    EXPECT_EQ(f->m_dStart, -2);
    EXPECT_EQ(f->m_dEnd, 2);
    EXPECT_EQ(f->BrokenExpression(), nullptr);
    EXPECT_FALSE(f->GetBoundRect().IsEmpty());
    EXPECT_EQ(sys->GetSelectedChildren(), std::vector<CSlateBase*>{f});

    // A bad expression: the page's message, the sheet again; Cancel makes nothing and
    // records nothing.
    const int steps = doc.m_journal.UndoIndex();
    const std::size_t curves = sys->GetCurves().size();
    host.QueueSheetAnswer({{{1066, "sin(x"}}, IDOK, 0});
    host.QueueSheetAnswer({{}, IDCANCEL, 0});
    EXPECT_FALSE(cmd.OnCommand(ID_CURVE_FUNCTION));
    ASSERT_FALSE(host.Messages().empty());
    EXPECT_EQ(host.Messages().back(), QStringLiteral("The Equation y = sin(x is not right.\nUnpaired parenthesis."));
    EXPECT_EQ(sys->GetCurves().size(), curves);
    EXPECT_EQ(doc.m_journal.UndoIndex(), steps);
    // The other page of the sheet is left empty: only the chosen page counts.
    host.QueueSheetAnswer({{{1066, "r/3"}, {1069, "0"}, {1071, "6"}}, IDOK, 1});
    ASSERT_TRUE(cmd.OnCommand(ID_CURVE_POLAR));
    auto* polar = dynamic_cast<CXyPolarCurve*>(sys->GetCurves().back());
    ASSERT_NE(polar, nullptr);
    EXPECT_EQ(polar->m_nKind, 1);
    // r = f(t) keeps its range in multiples of pi.
    host.QueueSheetAnswer({{{1066, "cos(3*t)"}, {1069, "0"}, {1071, "2"}}, IDOK, 0});
    ASSERT_TRUE(cmd.OnCommand(ID_CURVE_POLAR));
    polar = dynamic_cast<CXyPolarCurve*>(sys->GetCurves().back());
    EXPECT_EQ(polar->m_bPiUnit, 1);
    EXPECT_EQ(polar->m_dEnd, 2);
    host.QueueSheetAnswer({{{1066, "t"}, {1067, "1/t"}}, IDOK, 0});
    host.QueueSheetAnswer({{{1069, "1"}}, IDOK, 0});
    ASSERT_TRUE(cmd.OnCommand(ID_CURVE_PARAMETRIC));
    EXPECT_EQ(host.Messages().back(), QStringLiteral("The Equation is not right.\ny(t): Division by zero at t = 0."));
    auto* p = dynamic_cast<CXyParametricCurve*>(sys->GetCurves().back());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_strExprY, "1/t");
    EXPECT_EQ(p->m_dTs, 1);

    // Undo takes them away one by one; redo brings them back compiled.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(doc.Undo()) << i;
    EXPECT_EQ(sys->GetCurves().size(), 0u);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(doc.Redo()) << i;
    ASSERT_EQ(sys->GetCurves().size(), 4u);
    for (CXyCurve* c : sys->GetCurves())
        EXPECT_EQ(c->BrokenExpression(), nullptr);
    EXPECT_FALSE(sys->GetCurves()[2]->GetBoundRect().IsEmpty());
}

TEST(XyExprPages, ARefusalShowsTheStartOfTheTextAndWhy)
{
    auto pages = MakeCurvePages(ID_CURVE_FUNCTION);
    CXyCurvePage& page = *pages[0];
    const auto refusal = [&](const std::string& text) {
        page.m_texts[0].value = text;
        return page.Validate();
    };
    // Texts of a megabyte and of ten: the message stays a few lines long. The compiler
    // stops at its limit of 4,096 characters without spaces: character 4,099 as typed.
    for (std::size_t size : {std::size_t(1) << 20, std::size_t(10) << 20}) {
        std::string text = "sin(x) + ";
        text.resize(size, '1');
        EXPECT_EQ(refusal(text), QStringLiteral("The Equation y = sin(x) + ") + QString(51, QLatin1Char('1'))
                                     + QStringLiteral("... is not right.\nExpression too long (character 4099)."))
            << size;
    }
    // The results box echoes all of a text the compiler could take, and no more: a
    // line of a megabyte would take it minutes to lay out.
    std::string longest = "x";
    while (longest.size() < 4095)
        longest += "+x";
    EXPECT_FALSE(refusal(longest + "/").isEmpty());
    page.RunTest();
    EXPECT_EQ(page.GetControl(1070).toStdString(), "Error!\r\ny = " + longest + "/\r\nError from here:   ");
    std::string huge(std::size_t(1) << 20, '3');
    huge.replace(4095, 2, "\xC3\xA9"); // a character across the limit
    page.m_texts[0].value = huge;
    page.RunTest();
    EXPECT_EQ(page.GetControl(1070).toStdString(), "Error!\r\ny = " + huge.substr(0, 4095) + "...\r\nError from here:   "
                                                     + huge.substr(4097, 4096) + "...");

    // Sixty characters, not bytes; a character is never cut in two.
    const QString accents(70, QChar(0xE9));
    EXPECT_TRUE(refusal(accents.toUtf8().toStdString() + ")")
                    .startsWith(QStringLiteral("The Equation y = ") + accents.left(60) + QStringLiteral("... is not right.")));
    QString clefs = QStringLiteral("x");
    for (int i = 0; i < 40; ++i)
        clefs += QString::fromUcs4(U"\U0001D11E");
    EXPECT_TRUE(refusal(clefs.toUtf8().toStdString())
                    .startsWith(QStringLiteral("The Equation y = ") + clefs.left(59) + QStringLiteral("... is not right.")));
    // Sixty exactly stay whole.
    EXPECT_EQ(refusal(std::string(59, '1') + "/"),
              QStringLiteral("The Equation y = ") + QString(59, QLatin1Char('1'))
                  + QStringLiteral("/ is not right.\nOperand expected at the end (character 61)."));
    // Where the compiler stopped, counted in the text as typed, spaces and all.
    EXPECT_EQ(refusal("sin (y)"), QStringLiteral("The Equation y = sin (y) is not right.\nUnknown name (character 6)."));
    EXPECT_EQ(refusal("2 x + 1"), QStringLiteral("The Equation y = 2 x + 1 is not right.\nOperator expected (character 3)."));
    // A value the expression cannot take.
    EXPECT_EQ(refusal("sqrt(x)"),
              QStringLiteral("The Equation y = sqrt(x) is not right.\nSquare root of a negative number at x = -6."));
    EXPECT_EQ(refusal("sqrt(x + 7)"), QString());
}

TEST(XyExprPages, ThePagesShowTheResultsOfTheirTest)
{
    auto pages = MakeCurvePages(ID_CURVE_FUNCTION);
    ASSERT_EQ(pages.size(), 2u);
    CXyCurvePage& page = *pages[0];
    EXPECT_EQ(page.GetControl(1066), QString());
    EXPECT_EQ(page.GetControl(1069), QStringLiteral("-6"));
    EXPECT_EQ(page.Validate(), QStringLiteral("The Equation y =  is not right.\nOperand expected at the end (character 1)."));
    ASSERT_TRUE(page.SetControl(1066, QStringLiteral("sqrt(x)")));
    EXPECT_FALSE(page.RunTest());
    EXPECT_TRUE(page.GetControl(1070).endsWith(QStringLiteral("Wrong variable:  -6")));
    ASSERT_TRUE(page.SetControl(1069, QStringLiteral("9")));
    EXPECT_TRUE(page.RunTest());
    EXPECT_EQ(page.GetControl(1070), QStringLiteral("Ok!  It is passed."));
    EXPECT_EQ(page.GetControl(1069), QStringLiteral("6")); // shown swapped
    EXPECT_EQ(page.Validate(), QString());
    auto polar = MakeCurvePages(ID_CURVE_POLAR);
    EXPECT_EQ(polar[0]->GetControl(1021), QStringLiteral("1"));
    EXPECT_EQ(polar[0]->GetControl(1071), QStringLiteral("2"));
    EXPECT_EQ(polar[1]->GetControl(1069), QStringLiteral("-6"));
    ASSERT_TRUE(polar[1]->SetControl(1066, QStringLiteral("r/")));
    EXPECT_EQ(polar[1]->Validate(), QStringLiteral("The Equation t = r/ is not right.\nOperand expected at the end (character 3)."));
}
