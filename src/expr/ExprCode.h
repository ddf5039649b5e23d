#pragma once
// The compiled block, shared by the compiler and the evaluator.
//
// A header of four 32-bit words (size of the whole block, a mark, the number of code
// words, the stack depth needed), then the code: 64-bit words, each an operation
// number, an operation with a constant taking the next word for the double. The
// evaluator keeps the running value in a register ("acc") and a small stack for the
// left operands still waiting.

#include <cmath>
#include <cstdint>
#include <cstring>

namespace ee::code {

constexpr std::uint32_t kMark = 0x31584546; // "FEX1"
constexpr int kHeaderBytes = 16;
constexpr int kMaxStack = 256;

struct Header {
    std::uint32_t size;
    std::uint32_t mark;
    std::uint32_t words;
    std::uint32_t stack;
};

// Binary operations; each comes in five forms: acc = acc op c, acc = acc op x,
// acc = pop op acc, acc = c op acc, acc = x op acc.
enum Bin : int { B_ADD, B_SUB, B_MUL, B_DIV, B_POW, B_MIN, B_MAX, B_COUNT };
enum Mode : int { M_C, M_X, M_S, M_RC, M_RX, M_COUNT };

// Functions of one argument, applied to acc.
enum Fn : int {
    F_NEG, F_SIN, F_COS, F_TAN, F_COT, F_SINH, F_COSH, F_TANH, F_ASIN, F_ACOS, F_ATAN,
    F_EXP, F_LN, F_LOG10, F_SQRT, F_ABS, F_SIGN, F_FLOOR, F_CEIL, F_SQR, F_CUBE, F_POW4,
    F_COUNT
};

// Operation numbers: loads, then the binary forms, then the functions, then the end.
enum Op : int {
    OP_LOADC, OP_LOADX, OP_PUSH, OP_PUSH_LOADC, OP_PUSH_LOADX,
    OP_BIN0,
    OP_FN0 = OP_BIN0 + int(B_COUNT) * int(M_COUNT),
    OP_END = OP_FN0 + F_COUNT,
    OP_COUNT
};

constexpr int BinOp(Bin b, Mode m) { return OP_BIN0 + int(b) * int(M_COUNT) + int(m); }
constexpr bool TakesConstant(int op)
{
    return op == OP_LOADC || op == OP_PUSH_LOADC
        || (op >= OP_BIN0 && op < OP_FN0 && ((op - OP_BIN0) % M_COUNT == M_C || (op - OP_BIN0) % M_COUNT == M_RC));
}

// The arithmetic both the evaluator and constant folding use, so that folded and
// evaluated results agree to the bit. Returns 0 or an evaluation error.
inline int ApplyBin(int b, double l, double r, double& out)
{
    switch (b) {
    case B_ADD: out = l + r; return 0;
    case B_SUB: out = l - r; return 0;
    case B_MUL: out = l * r; return 0;
    case B_DIV:
        out = l / r;
        return r == 0 ? 1 : 0;
    case B_POW:
        out = std::pow(l, r);
        if (!std::isfinite(out)) {
            if (l < 0 && r != std::trunc(r)) return 5;
            if (l == 0 && r < 0) return 1;
        }
        return 0;
    case B_MIN: out = (l < r || std::isnan(l)) ? l : r; return 0;
    case B_MAX: out = (l > r || std::isnan(l)) ? l : r; return 0;
    }
    out = 0;
    return 7;
}

inline int ApplyFn(int f, double a, double& out)
{
    switch (f) {
    case F_NEG: out = -a; return 0;
    case F_SIN: out = std::sin(a); return 0;
    case F_COS: out = std::cos(a); return 0;
    case F_TAN: out = std::tan(a); return 0;
    case F_COT: {
        const double t = std::tan(a);
        out = 1 / t;
        return t == 0 ? 1 : 0;
    }
    case F_SINH: out = std::sinh(a); return 0;
    case F_COSH: out = std::cosh(a); return 0;
    case F_TANH: out = std::tanh(a); return 0;
    case F_ASIN: out = std::asin(a); return std::fabs(a) > 1 ? 4 : 0;
    case F_ACOS: out = std::acos(a); return std::fabs(a) > 1 ? 4 : 0;
    case F_ATAN: out = std::atan(a); return 0;
    case F_EXP: out = std::exp(a); return 0;
    case F_LN: out = std::log(a); return a <= 0 ? 3 : 0;
    case F_LOG10: out = std::log10(a); return a <= 0 ? 3 : 0;
    case F_SQRT: out = std::sqrt(a); return a < 0 ? 2 : 0;
    case F_ABS: out = std::fabs(a); return 0;
    case F_SIGN: out = a > 0 ? 1.0 : a < 0 ? -1.0 : a; return 0; // keeps 0 and NaN
    case F_FLOOR: out = std::floor(a); return 0;
    case F_CEIL: out = std::ceil(a); return 0;
    case F_SQR: out = a * a; return 0;
    case F_CUBE: out = a * a * a; return 0;
    case F_POW4: {
        const double s = a * a;
        out = s * s;
        return 0;
    }
    }
    out = 0;
    return 7;
}

} // namespace ee::code
