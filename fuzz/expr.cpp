// The expression compiler and evaluator on arbitrary bytes. The first eight bytes are
// a value of the variable (any bit pattern), the rest is the text. Whatever the
// bytes: compiling ends with success or an error whose position lies in the text
// (-1 only for unpaired parentheses), the size query and the C++ entry agree, and a
// compiled block evaluates to a value or an error with its text, the same from a copy
// and the same many values at a time.
#include "expr/Expr.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#define FUZZ_CHECK(cond)                                                                    \
    do {                                                                                    \
        if (!(cond)) {                                                                      \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                   \
        }                                                                                   \
    } while (0)

namespace {

bool SameResult(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

void CheckEvaluation(const std::vector<unsigned char>& block, double x)
{
    double r = 0;
    char errText[128];
    std::memset(errText, 'z', sizeof errText);
    const int e = ee_evaluate(block.data(), &r, errText, 1, x);
    FUZZ_CHECK(e >= ee::kEvalOk && e <= ee::kNotFinite);
    if (e != ee::kEvalOk) {
        FUZZ_CHECK(std::memchr(errText, '\0', sizeof errText) != nullptr);
        FUZZ_CHECK(errText[0] != '\0');
    } else {
        FUZZ_CHECK(std::isfinite(r));
    }
    // A copy at another (odd) address gives the same.
    std::vector<unsigned char> copy(block.size() + 1);
    std::memcpy(copy.data() + 1, block.data(), block.size());
    double r2 = 0;
    FUZZ_CHECK(ee::Evaluate(copy.data() + 1, x, &r2) == e);
    FUZZ_CHECK(SameResult(r, r2));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    double x = 0.5;
    if (size >= 8) {
        std::memcpy(&x, data, 8);
        data += 8;
        size -= 8;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::int32_t need = 0;
    char errText[128];
    std::memset(errText, 'z', sizeof errText);
    std::int32_t errPos = -2;
    const int r = ee_compile(&need, 4, text.c_str(), errText, &errPos, "x");
    std::vector<std::uint8_t> direct;
    ee::CompileError err;
    const int rd = ee::Compile(text.substr(0, std::strlen(text.c_str())), "x", direct, &err);
    if (r != ee::kTooSmall) {
        FUZZ_CHECK(r != ee::kOk);
        FUZZ_CHECK(rd == r);
        FUZZ_CHECK(errPos == err.pos);
        FUZZ_CHECK(errPos >= -1 && errPos <= int(std::strlen(text.c_str())));
        FUZZ_CHECK(std::memchr(errText, '\0', sizeof errText) != nullptr && errText[0] != '\0');
        return 0;
    }
    FUZZ_CHECK(rd == ee::kOk);
    FUZZ_CHECK(need == std::int32_t(direct.size()));
    std::vector<unsigned char> block(static_cast<std::size_t>(need));
    FUZZ_CHECK(ee_compile(block.data(), need, text.c_str(), nullptr, nullptr, "x") == ee::kOk);
    FUZZ_CHECK(std::memcmp(block.data(), direct.data(), direct.size()) == 0);
    const double values[] = {x, 0.0, -1.0, 2.5, 1e300, -0.0};
    double many[6];
    int errors[6];
    ee::EvaluateMany(block.data(), values, many, errors, 6);
    for (int i = 0; i < 6; ++i) {
        CheckEvaluation(block, values[i]);
        double r = 0;
        FUZZ_CHECK(ee::Evaluate(block.data(), values[i], &r) == errors[i]);
        FUZZ_CHECK(SameResult(r, many[i]));
    }
    return 0;
}
