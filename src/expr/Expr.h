#pragma once
// Figura's expression compiler and evaluator: text in one variable becomes a block of
// plain bytes (no pointers, so it may be copied anywhere with memcpy), which is then
// evaluated for one value of the variable at a time. No Qt, no allocation while
// evaluating.
//
// Language: decimal numbers with an optional exponent (1, .5, 2.5e-3), the variable,
// the constants pi and e, + - * / ^ and parentheses. ^ is right-associative and binds
// tighter than a sign: -x^2 = -(x^2), 2^3^2 = 512, 2^-1 = 0.5. Functions: sin cos tan
// cot sinh cosh tanh asin acos atan (also arcsin arccos arctan) exp ln log10 (also lg)
// sqrt abs sign floor ceil, and of two arguments pow min max. Blanks are skipped.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ee {

// Results of Compile (the C entry point returns the same numbers).
enum : int {
    kOk = 0,
    kSyntax = 1,      // the text is not an expression: see the error position
    kTooComplex = 2,  // longer or more deeply nested than the compiler takes
    kBadVariable = 3, // the variable name is not a name
    kTooSmall = 6,    // the output has no room: its first four bytes hold the size needed
};

// Results of Evaluate.
enum : int {
    kEvalOk = 0,
    kDivByZero = 1,
    kSqrtNegative = 2,
    kLogDomain = 3,
    kArcDomain = 4,
    kPowDomain = 5,
    kNotFinite = 6,
    kBadBlock = 7,
};

constexpr int kErrTextSize = 128;    // error texts always fit, terminator included
constexpr int kMaxTextLength = 4096; // longer texts are refused
constexpr int kMaxNesting = 100;     // parentheses, function calls and exponents inside each other

struct CompileError {
    int pos = 0; // index in the text, or -1 when the parentheses do not pair
    std::string text;
};

// Compiles text for the variable named var into block (replacing its contents).
// Returns kOk, or another result with err filled.
int Compile(std::string_view text, std::string_view var, std::vector<std::uint8_t>& block, CompileError* err = nullptr);

// Evaluates a block made by Compile for one value. On kEvalOk *result is the value;
// otherwise *result is what was computed when the error was found.
int Evaluate(const void* block, double value, double* result);

// Evaluates a block for count values at once (much faster per value than one call
// each): results[i] and errors[i] (which may be null) as Evaluate would give them.
// Returns the number of values with an error.
int EvaluateMany(const void* block, const double* values, double* results, int* errors, std::size_t count);

// The short description of an evaluation result.
const char* EvalErrorText(int code);

// A compiled expression with its block, for direct use.
class Expression {
public:
    bool Compile(std::string_view text, std::string_view var)
    {
        m_nResult = ee::Compile(text, var, m_block, &m_error);
        if (m_nResult != kOk)
            m_block.clear();
        return m_nResult == kOk;
    }
    bool IsValid() const { return !m_block.empty(); }
    // kEvalOk or an evaluation error; an expression that did not compile gives kBadBlock.
    int Evaluate(double value, double* result) const
    {
        if (m_block.empty()) {
            *result = 0;
            return kBadBlock;
        }
        return ee::Evaluate(m_block.data(), value, result);
    }
    int EvaluateMany(const double* values, double* results, int* errors, std::size_t count) const
    {
        if (m_block.empty()) {
            for (std::size_t i = 0; i < count; ++i) {
                results[i] = 0;
                if (errors)
                    errors[i] = kBadBlock;
            }
            return int(count);
        }
        return ee::EvaluateMany(m_block.data(), values, results, errors, count);
    }
    const std::vector<std::uint8_t>& Block() const { return m_block; }
    int Result() const { return m_nResult; }
    const CompileError& Error() const { return m_error; }

private:
    std::vector<std::uint8_t> m_block;
    CompileError m_error;
    int m_nResult = kSyntax;
};

} // namespace ee

// The C entry points, for callers that hold the block themselves.
extern "C" {
// Compiles text for the variable varName into out (outSize bytes). Returns 0 when
// compiled; 6 when outSize is too small, the first four bytes of out (when there
// are four) then holding the size needed; anything else when the text is not an
// expression: *errPos is where the error was found, or -1 when the parentheses do
// not pair, and errText (128 bytes) says what it is. errText and errPos may be null.
int ee_compile(void* out, std::int32_t outSize, const char* text, char* errText, std::int32_t* errPos,
               const char* varName);
// Evaluates a compiled block: count values of the variable follow as doubles (one is
// used). Returns 0 with *result set, or non-zero with a short description in errText
// (128 bytes, may be null) and in *result what was computed.
int ee_evaluate(const void* code, double* result, char* errText, std::int32_t count, ...);
}
