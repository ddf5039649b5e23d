// The expression language, its errors, the C entry points and the compiled block.
#include "expr/Expr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Value {
    const char* text;
    double x;
    double want;
};

// Compiles and evaluates in one go for texts expected to work. The ASSERT macros cannot be used in
// a function that returns a value, so it carries on after a failure; r starts as NAN, which
// compares unequal to any expected number if it is never written.
double Eval(const char* text, double x, const char* var = "x")
{
    ee::Expression e;
    EXPECT_TRUE(e.Compile(text, var)) << text << ": " << e.Error().text << " at " << e.Error().pos;
    double r = NAN;
    EXPECT_EQ(e.Evaluate(x, &r), ee::kEvalOk) << text << " at " << x;
    return r;
}

TEST(ExprLanguage, ValuesFollowPrecedenceAndAssociativity)
{
    // The values tell the right grouping from the wrong one: 10-4-3 is 3 from the left but 9 from
    // the right, 2^3^2 is 2^9 = 512 and not 8^2 = 64, and 2^-x^2 at x = 1 is 2^-(1^2) = 0.5 where
    // (2^-x)^2 would give 0.25.
    const Value cases[] = {
        {"1+2*3", 0, 7},
        {"(1+2)*3", 0, 9},
        {"10-4-3", 0, 3},          // left to right
        {"64/4/2", 0, 8},
        {"2^3^2", 0, 512},         // right to left
        {"-x^2", 3, -9},           // the sign applies to the power
        {"-2^2", 0, -4},
        {"(-2)^2", 0, 4},
        {"2^-1", 0, 0.5},          // an exponent with its own sign
        {"2^-x^2", 1, 0.5},
        {"2*-x", 3, -6},
        {"x+-1", 3, 2},
        {"--x", 3, 3},
        {"+x", 3, 3},
        {"x^3-2*x+1", 2, 5},
        {"x^4", -2, 16},
        {"x^2.5", 4, 32},
        {"x^0", 7, 1},
        {"(-1)^0", 0, 1},
        {"0^0", 0, 1},
        {"(-8)^3", 0, -512},
        {"(-2)^-1", 0, -0.5},
        {"1.5e2+.5+2.", 0, 152.5},
        {"1E-2*x", 100, 1},
        {"2.5e+1", 0, 25},
        {"1e-400+x", 1, 1},        // too small to tell from zero
        {"pi", 0, M_PI},
        {"e", 0, M_E},
        {" 2 * ( x + 1 ) ", 1, 4}, // blanks are skipped
    };
    for (const Value& c : cases)
        EXPECT_DOUBLE_EQ(Eval(c.text, c.x), c.want) << c.text;
}

TEST(ExprLanguage, EveryFunctionComputesWhatItsNameSays)
{
    // 0.3 lies in the domain of all functions listed, and it is no whole number, so floor(-x) = -1
    // and ceil(x) = 1 differ from plain cutting, which gives 0.
    const double x = 0.3;
    const Value cases[] = {
        {"sin(x)", x, std::sin(x)},       {"cos(x)", x, std::cos(x)},     {"tan(x)", x, std::tan(x)},
        {"cot(x)", x, 1 / std::tan(x)},   {"sinh(x)", x, std::sinh(x)},   {"cosh(x)", x, std::cosh(x)},
        {"tanh(x)", x, std::tanh(x)},     {"asin(x)", x, std::asin(x)},   {"acos(x)", x, std::acos(x)},
        {"atan(x)", x, std::atan(x)},     {"arcsin(x)", x, std::asin(x)}, {"arccos(x)", x, std::acos(x)},
        {"arctan(x)", x, std::atan(x)},   {"exp(x)", x, std::exp(x)},     {"ln(x)", x, std::log(x)},
        {"log10(x)", x, std::log10(x)},   {"lg(x)", x, std::log10(x)},    {"sqrt(x)", x, std::sqrt(x)},
        {"abs(-x)", x, x},                {"sign(-x)", x, -1},            {"sign(x)", x, 1},
        {"sign(x-x)", x, 0},              {"floor(-x)", x, -1},           {"ceil(x)", x, 1},
        {"pow(x,3)", x, x * x * x},       {"pow(2,x)", x, std::pow(2, x)}, {"min(x,-1)", x, -1},
        {"max(x,-1)", x, x},              {"min(2,x)", x, x},             {"max(x^2,x)", x, x},
    };
    for (const Value& c : cases)
        EXPECT_DOUBLE_EQ(Eval(c.text, c.x), c.want) << c.text;
}

TEST(ExprLanguage, TheVariableIsTheNameGiven)
{
    EXPECT_DOUBLE_EQ(Eval("t^2+1", 2, "t"), 5);
    EXPECT_DOUBLE_EQ(Eval("2*r", 2, "r"), 4);
    ee::Expression e;
    // Once the variable is called t, x is just an unknown name, reported at its first character.
    EXPECT_FALSE(e.Compile("x+1", "t"));
    EXPECT_EQ(e.Error().pos, 0);
    EXPECT_FALSE(e.Compile("x", "1x"));
    EXPECT_EQ(e.Result(), ee::kBadVariable);
}

// Constant parts fold to the same bits the evaluation gives, whatever sits around them.
TEST(ExprLanguage, FoldedConstantsEqualEvaluatedOnes)
{
    // In each pair the second text has x where the first has a 2, and it is evaluated at x = 2.
    // The first contains no variable, so its x of 0 does not matter. EXPECT_EQ compares exactly,
    // without the few units of rounding that EXPECT_DOUBLE_EQ allows.
    const char* pairs[][2] = {
        {"sin(2)*cosh(0.5)/3", "sin(x)*cosh(0.5)/3"},
        {"2^0.5+ln(3)", "x^0.5+ln(3)"},
        {"pi*2-atan(7)", "pi*x-atan(7)"},
    };
    for (const auto& p : pairs)
        EXPECT_EQ(Eval(p[0], 0), Eval(p[1], 2)) << p[0];
}

// pos counts characters from 0. An unknown name or a number too large is reported at its start, as
// foo(x) and 1e400 at 0; something missing is reported where it should have stood, which can be
// just past the end, as in "x+" at 2 or "sin" at 3.
struct Bad {
    const char* text;
    int pos;
};

TEST(ExprErrors, SyntaxErrorsPointWhereTheTextGoesWrong)
{
    const Bad cases[] = {
        {"2x", 1},        // no implicit product: the x is wrong
        {"2e", 1},        // 2 then the constant e
        {"x+", 2},
        {"", 0},
        {"*x", 0},
        {"()", 1},
        {"sin", 3},
        {"sin x", 4},
        {"foo(x)", 0},
        {"x+y", 2},
        {"pow(x)", 5},
        {"sin(x,2)", 5},
        {"1e400", 0},
        {"x^^2", 2},
        {"3 4", 2},
        {"x#", 1},
        {".", 0},
        {"x,1", 1},
    };
    for (const Bad& c : cases) {
        ee::Expression e;
        EXPECT_FALSE(e.Compile(c.text, "x")) << c.text;
        EXPECT_EQ(e.Error().pos, c.pos) << c.text << ": " << e.Error().text;
        EXPECT_FALSE(e.Error().text.empty()) << c.text;
        EXPECT_FALSE(e.IsValid());
    }
}

TEST(ExprErrors, UnpairedParenthesesHaveNoPosition)
{
    // The last text has as many opening as closing parentheses but closes before it opens, so
    // comparing the two counts is not enough to find it.
    for (const char* text : {"(x", "x)", "((x)", "sin(x", "(x))((", "x)+(x"}) {
        ee::Expression e;
        EXPECT_FALSE(e.Compile(text, "x")) << text;
        EXPECT_EQ(e.Error().pos, -1) << text;
    }
}

TEST(ExprErrors, LengthAndNestingAreBounded)
{
    std::string deep(ee::kMaxNesting + 1, '(');
    deep += "x" + std::string(ee::kMaxNesting + 1, ')');
    ee::Expression e;
    EXPECT_FALSE(e.Compile(deep, "x"));
    EXPECT_EQ(e.Result(), ee::kTooComplex);

    std::string powers = "x";
    // Powers group to the right, so each further ^x nests one level deeper. The loop adds
    // kMaxNesting + 1 of them.
    for (int i = 0; i <= ee::kMaxNesting; ++i)
        powers += "^x";
    EXPECT_FALSE(e.Compile(powers, "x"));
    EXPECT_EQ(e.Result(), ee::kTooComplex);

    std::string nested(ee::kMaxNesting - 1, '(');
    nested += "x" + std::string(ee::kMaxNesting - 1, ')');
    EXPECT_TRUE(e.Compile(nested, "x"));

    // A long flat chain is no nesting: it compiles and evaluates.
    std::string chain = "x";
    // The length starts at 1 and grows by 2, ending at the limit or one below it, so one more "+x"
    // must exceed it and is reported at the first character too many. The number of terms is
    // (length + 1) / 2: x+x+x has 5 characters and 3 terms, which sum to 3 at x = 1.
    while (chain.size() + 2 <= std::size_t(ee::kMaxTextLength))
        chain += "+x";
    ASSERT_TRUE(e.Compile(chain, "x"));
    double r;
    EXPECT_EQ(e.Evaluate(1, &r), ee::kEvalOk);
    EXPECT_EQ(r, double((chain.size() + 1) / 2));
    EXPECT_FALSE(e.Compile(chain + "+x", "x"));
    EXPECT_EQ(e.Error().pos, ee::kMaxTextLength);
}

struct EvalBad {
    const char* text;
    double x;
    int error;
};

TEST(ExprErrors, DomainErrorsAndNonFiniteResultsFailTheEvaluation)
{
    const EvalBad cases[] = {
        {"sqrt(x)", -1, ee::kSqrtNegative},
        {"ln(x)", 0, ee::kLogDomain},
        {"ln(x)", -2, ee::kLogDomain},
        {"log10(x)", -2, ee::kLogDomain},
        {"1/x", 0, ee::kDivByZero},
        {"x/0", 1, ee::kDivByZero},
        {"1/(x-x)", 3, ee::kDivByZero},
        {"x/(x-1)", 1, ee::kDivByZero},
        {"cot(x)", 0, ee::kDivByZero},
        {"asin(x)", 1.5, ee::kArcDomain},
        {"acos(x)", -2, ee::kArcDomain},
        {"(-8)^(1/3)", 0, ee::kPowDomain},
        {"x^0.5", -4, ee::kPowDomain},
        {"0^(-1)", 0, ee::kDivByZero},
        {"exp(x)", 1000, ee::kNotFinite},
        {"x^x", 1000, ee::kNotFinite},
        {"min(exp(x)-exp(x),1)", 1000, ee::kNotFinite}, // not a number does not vanish
        {"x", NAN, ee::kNotFinite},
        {"sqrt(-1)+x", 0, ee::kSqrtNegative},           // constant errors wait for the evaluation
    };
    // Each text has to compile, even those whose constant part is in error; the failure belongs to
    // the evaluation. In the min case infinity minus infinity gives a NaN, and a min that skipped
    // it would return 1 and hide the error.
    for (const EvalBad& c : cases) {
        ee::Expression e;
        ASSERT_TRUE(e.Compile(c.text, "x")) << c.text;
        double r = 0;
        EXPECT_EQ(e.Evaluate(c.x, &r), c.error) << c.text;
        EXPECT_STRNE(ee::EvalErrorText(c.error), "");
    }
    // What was computed comes back with the error.
    ee::Expression e;
    ASSERT_TRUE(e.Compile("exp(x)", "x"));
    double r = 0;
    e.Evaluate(1000, &r);
    EXPECT_TRUE(std::isinf(r));
}

// Many values at once give what one value at a time gives, errors included, for
// counts that do not fill the last lane.
TEST(ExprBlock, ManyValuesAtOnceEqualOneAtATime)
{
    const char* texts[] = {
        "x^3-2*x+1", "sqrt(x)+ln(x)", "1/x-2/(x-1)", "(-8)^x", "exp(x*100)", "min(x,1)-max(2,x)*sign(x)",
        "((x-1)*(x+2)/(x^2+4)+asin(x/7)*cosh(x/5))/(2+cos(pi*x))-log10(1+abs(x))*tanh(x/2)",
        "x-(x-(x-(x*(x+1))))", "cot(x)+acos(x)", "3",
    };
    for (std::size_t count : {1u, 63u, 64u, 65u, 300u}) {
        std::vector<double> xs(count);
        for (std::size_t i = 0; i < count; ++i)
            xs[i] = -8 + 16.0 * double(i) / double(count) + (i % 7 == 0 ? 0.0 : 0.01); // hits 0, 1, 8
        // Puts a value at which the logarithm and 1/x fail into each block, even the one of a
        // single value, which would otherwise hold just -8.
        xs[0] = 0;
        for (const char* text : texts) {
            ee::Expression e;
            ASSERT_TRUE(e.Compile(text, "x")) << text;
            std::vector<double> ys(count);
            // Preset to -1 so that an entry EvaluateMany leaves unwritten shows up in the
            // comparison below.
            std::vector<int> errors(count, -1);
            int failed = e.EvaluateMany(xs.data(), ys.data(), errors.data(), count);
            int failedOne = 0;
            for (std::size_t i = 0; i < count; ++i) {
                double r = 0;
                const int err = e.Evaluate(xs[i], &r);
                failedOne += err != ee::kEvalOk;
                EXPECT_EQ(errors[i], err) << text << " at " << xs[i];
                // Comparing the bytes is stricter than ==, as it tells 0.0 from -0.0. Two NaNs
                // pass whatever their bits, since == would call them unequal.
                EXPECT_TRUE(std::memcmp(&r, &ys[i], sizeof r) == 0 || (std::isnan(r) && std::isnan(ys[i])))
                    << text << " at " << xs[i] << ": " << r << " and " << ys[i];
            }
            EXPECT_EQ(failed, failedOne) << text;
        }
    }
    EXPECT_GT(ee::Expression().EvaluateMany(nullptr, nullptr, nullptr, 0) + 1, 0);
}

TEST(ExprCall, SizeQueryThenCompile)
{
    const char* text = "sin(x)*2+1";
    std::int32_t size = 0;
    char errText[128];
    std::int32_t errPos = 99;
    // With only four bytes of room the call returns 6 and writes the size it needs into them. A
    // buffer of that size then takes the compiled block and the return value becomes 0.
    ASSERT_EQ(ee_compile(&size, 4, text, errText, &errPos, "x"), 6);
    ASSERT_GT(size, 4);
    std::vector<unsigned char> block(static_cast<std::size_t>(size));
    ASSERT_EQ(ee_compile(block.data(), size, text, nullptr, nullptr, "x"), 0);
    double r = 0;
    EXPECT_EQ(ee_evaluate(block.data(), &r, errText, 1, 0.5), 0);
    EXPECT_DOUBLE_EQ(r, std::sin(0.5) * 2 + 1);
    // One byte short is still too small.
    EXPECT_EQ(ee_compile(block.data(), size - 1, text, nullptr, nullptr, "x"), 6);
}

TEST(ExprCall, ErrorsComeWithPositionAndText)
{
    std::int32_t size = 0;
    char errText[128];
    // Filled with z, so that a terminator found later must have been written by ee_compile.
    std::memset(errText, 'z', sizeof errText);
    std::int32_t errPos = 99;
    int r = ee_compile(&size, 4, "2*x+3x", errText, &errPos, "x");
    // An error in the text must be told apart from success, 0, and from a buffer that is too
    // small, 6, although only four bytes are offered here as well. Position 5 is the x directly
    // after the 3.
    EXPECT_NE(r, 0);
    EXPECT_NE(r, 6);
    EXPECT_EQ(errPos, 5);
    EXPECT_NE(std::memchr(errText, '\0', sizeof errText), nullptr);
    EXPECT_GT(std::strlen(errText), 0u);

    r = ee_compile(&size, 4, "sin(x+1", errText, &errPos, "x");
    EXPECT_NE(r, 0);
    EXPECT_NE(r, 6);
    EXPECT_EQ(errPos, -1);

    // Both outputs may be left out.
    EXPECT_NE(ee_compile(&size, 4, "x+", nullptr, nullptr, "x"), 0);
    EXPECT_NE(ee_compile(&size, 4, nullptr, nullptr, nullptr, "x"), 0);

    ASSERT_EQ(ee_compile(&size, 4, "sqrt(x)", errText, &errPos, "x"), 6);
    std::vector<unsigned char> block(static_cast<std::size_t>(size));
    ASSERT_EQ(ee_compile(block.data(), size, "sqrt(x)", nullptr, nullptr, "x"), 0);
    double v = 0;
    EXPECT_NE(ee_evaluate(block.data(), &v, errText, 1, -4.0), 0);
    EXPECT_STREQ(errText, ee::EvalErrorText(ee::kSqrtNegative));
    EXPECT_TRUE(std::isnan(v));
}

TEST(ExprBlock, ACopiedBlockEvaluatesLikeTheOriginal)
{
    ee::Expression e;
    ASSERT_TRUE(e.Compile("((x-1)*(x+2)/(x^2+4)+asin(x/7)*cosh(x/5))/(2+cos(pi*x))-log10(1+abs(x))*tanh(x/2)", "x"));
    const std::vector<std::uint8_t>& original = e.Block();
    // Copied to an odd address inside another buffer, the original overwritten.
    std::vector<std::uint8_t> other(original.size() + 3);
    // The copy begins at offset 3, so the evaluation can neither rely on alignment nor on the
    // place where the block was built.
    std::copy(original.begin(), original.end(), other.begin() + 3);
    std::vector<std::uint8_t> saved = original;
    for (double x : {-6.0, -1.0, 0.0, 0.25, 5.5}) {
        double a = 0, b = 0;
        ASSERT_EQ(ee::Evaluate(saved.data(), x, &a), ee::kEvalOk);
        ASSERT_TRUE(e.Compile("x", "x")); // replaces the first block
        ASSERT_EQ(ee::Evaluate(other.data() + 3, x, &b), ee::kEvalOk);
        EXPECT_EQ(a, b) << x;
        // Puts the long formula back into e after the short one replaced it, so that each pass
        // starts alike and the size check after the loop sees the full block.
        ASSERT_TRUE(e.Compile("((x-1)*(x+2)/(x^2+4)+asin(x/7)*cosh(x/5))/(2+cos(pi*x))-log10(1+abs(x))*tanh(x/2)", "x"));
    }
    // The block's first four bytes are its size.
    std::uint32_t size;
    std::memcpy(&size, original.data(), 4);
    EXPECT_EQ(size, original.size());
}

TEST(ExprBlock, AnythingElseIsRefused)
{
    // No compiled block looks like this: its first four bytes would claim a size far above 64. An
    // expression that was never compiled gives the same kBadBlock.
    std::vector<std::uint8_t> junk(64, 0xab);
    double r = 1;
    EXPECT_EQ(ee::Evaluate(junk.data(), 1, &r), ee::kBadBlock);
    ee::Expression none;
    EXPECT_EQ(none.Evaluate(1, &r), ee::kBadBlock);
    char errText[128];
    EXPECT_NE(ee_evaluate(nullptr, &r, errText, 1, 1.0), 0);
}

} // namespace
