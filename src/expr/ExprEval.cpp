// The evaluator: a threaded loop over the code words with the running value in a
// register. Operations that can leave their domain check it; everything else is
// plain IEEE arithmetic, and the end checks that the value is a finite number.
#include "expr/Expr.h"
#include "expr/ExprCode.h"

#include <cstdarg>

namespace ee {

using namespace code;

namespace {

inline std::uint64_t Word(const unsigned char* p)
{
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}
inline double Constant(const unsigned char* p)
{
    double d;
    std::memcpy(&d, p, 8);
    return d;
}

} // namespace

const char* EvalErrorText(int code)
{
    switch (code) {
    case kEvalOk: return "no error";
    case kDivByZero: return "division by zero";
    case kSqrtNegative: return "square root of a negative number";
    case kLogDomain: return "logarithm of zero or a negative number";
    case kArcDomain: return "arc sine or arc cosine outside -1..1";
    case kPowDomain: return "negative number to a fractional power";
    case kNotFinite: return "result too large or not a number";
    }
    return "not a compiled expression";
}

int Evaluate(const void* block, double x, double* result)
{
    const auto* base = static_cast<const unsigned char*>(block);
    Header h;
    std::memcpy(&h, base, sizeof h);
    if (h.mark != kMark || h.stack > std::uint32_t(kMaxStack)) {
        *result = 0;
        return kBadBlock;
    }
    const unsigned char* pc = base + kHeaderBytes;
    double stack[kMaxStack];
    double* sp = stack; // next free slot
    double acc = 0;
    int err = kEvalOk;

#define EE_BIN_LABELS(b) &&b##_C, &&b##_X, &&b##_S, &&b##_RC, &&b##_RX
    static void* const labels[OP_COUNT] = {
        &&LOADC, &&LOADX, &&PUSH, &&PUSH_LOADC, &&PUSH_LOADX,
        EE_BIN_LABELS(ADD), EE_BIN_LABELS(SUB), EE_BIN_LABELS(MUL), EE_BIN_LABELS(DIV),
        EE_BIN_LABELS(POW), EE_BIN_LABELS(MIN), EE_BIN_LABELS(MAX),
        &&F_NEG, &&F_SIN, &&F_COS, &&F_TAN, &&F_COT, &&F_SINH, &&F_COSH, &&F_TANH, &&F_ASIN,
        &&F_ACOS, &&F_ATAN, &&F_EXP, &&F_LN, &&F_LOG10, &&F_SQRT, &&F_ABS, &&F_SIGN, &&F_FLOOR,
        &&F_CEIL, &&F_SQR, &&F_CUBE, &&F_POW4,
        &&END,
    };
#undef EE_BIN_LABELS
    static_assert(OP_END == OP_COUNT - 1);

#define NEXT goto* labels[Word(pc) & 0xff]
#define STEP(n) pc += 8 * (n); NEXT
#define CONST Constant(pc + 8)

    NEXT;

LOADC: acc = CONST; STEP(2);
LOADX: acc = x; STEP(1);
PUSH: *sp++ = acc; STEP(1);
PUSH_LOADC: *sp++ = acc; acc = CONST; STEP(2);
PUSH_LOADX: *sp++ = acc; acc = x; STEP(1);

// The arithmetic forms without a domain.
#define EE_PLAIN(name, expr)                                           \
    name##_C: { const double l = acc, r = CONST; acc = (expr); STEP(2); } \
    name##_X: { const double l = acc, r = x; acc = (expr); STEP(1); }     \
    name##_S: { const double l = *--sp, r = acc; acc = (expr); STEP(1); } \
    name##_RC: { const double l = CONST, r = acc; acc = (expr); STEP(2); } \
    name##_RX: { const double l = x, r = acc; acc = (expr); STEP(1); }
    EE_PLAIN(ADD, l + r)
    EE_PLAIN(SUB, l - r)
    EE_PLAIN(MUL, l * r)
    EE_PLAIN(MIN, (l < r || std::isnan(l)) ? l : r)
    EE_PLAIN(MAX, (l > r || std::isnan(l)) ? l : r)
#undef EE_PLAIN

#define EE_CHECKED(name, bin)                                                                                 \
    name##_C: { const double l = acc, r = CONST; if ((err = ApplyBin(bin, l, r, acc))) goto FAIL; STEP(2); }   \
    name##_X: { const double l = acc, r = x; if ((err = ApplyBin(bin, l, r, acc))) goto FAIL; STEP(1); }       \
    name##_S: { const double l = *--sp, r = acc; if ((err = ApplyBin(bin, l, r, acc))) goto FAIL; STEP(1); }   \
    name##_RC: { const double l = CONST, r = acc; if ((err = ApplyBin(bin, l, r, acc))) goto FAIL; STEP(2); }  \
    name##_RX: { const double l = x, r = acc; if ((err = ApplyBin(bin, l, r, acc))) goto FAIL; STEP(1); }
    EE_CHECKED(POW, B_POW)
#undef EE_CHECKED

DIV_C: { const double r = CONST; acc = acc / r; if (r == 0) { err = kDivByZero; goto FAIL; } STEP(2); }
DIV_X: if (x == 0) { acc = acc / x; err = kDivByZero; goto FAIL; } acc = acc / x; STEP(1);
DIV_S: { const double l = *--sp; if (acc == 0) { acc = l / acc; err = kDivByZero; goto FAIL; } acc = l / acc; STEP(1); }
DIV_RC: if (acc == 0) { acc = CONST / acc; err = kDivByZero; goto FAIL; } acc = CONST / acc; STEP(2);
DIV_RX: if (acc == 0) { acc = x / acc; err = kDivByZero; goto FAIL; } acc = x / acc; STEP(1);

F_NEG: acc = -acc; STEP(1);
F_SIN: acc = std::sin(acc); STEP(1);
F_COS: acc = std::cos(acc); STEP(1);
F_TAN: acc = std::tan(acc); STEP(1);
F_COT: if ((err = ApplyFn(F_COT, acc, acc))) goto FAIL; STEP(1);
F_SINH: acc = std::sinh(acc); STEP(1);
F_COSH: acc = std::cosh(acc); STEP(1);
F_TANH: acc = std::tanh(acc); STEP(1);
F_ASIN: if ((err = ApplyFn(F_ASIN, acc, acc))) goto FAIL; STEP(1);
F_ACOS: if ((err = ApplyFn(F_ACOS, acc, acc))) goto FAIL; STEP(1);
F_ATAN: acc = std::atan(acc); STEP(1);
F_EXP: acc = std::exp(acc); STEP(1);
F_LN: if ((err = ApplyFn(F_LN, acc, acc))) goto FAIL; STEP(1);
F_LOG10: if ((err = ApplyFn(F_LOG10, acc, acc))) goto FAIL; STEP(1);
F_SQRT: if ((err = ApplyFn(F_SQRT, acc, acc))) goto FAIL; STEP(1);
F_ABS: acc = std::fabs(acc); STEP(1);
F_SIGN: acc = acc > 0 ? 1.0 : acc < 0 ? -1.0 : acc; STEP(1);
F_FLOOR: acc = std::floor(acc); STEP(1);
F_CEIL: acc = std::ceil(acc); STEP(1);
F_SQR: acc = acc * acc; STEP(1);
F_CUBE: acc = acc * acc * acc; STEP(1);
F_POW4: { const double s = acc * acc; acc = s * s; STEP(1); }

END:
    *result = acc;
    return std::isfinite(acc) ? kEvalOk : kNotFinite;
FAIL:
    *result = acc;
    return err;
#undef NEXT
#undef STEP
#undef CONST
}

} // namespace ee

extern "C" int ee_evaluate(const void* code, double* result, char* errText, std::int32_t count, ...)
{
    double value = 0;
    if (count >= 1) {
        va_list ap;
        va_start(ap, count);
        value = va_arg(ap, double);
        va_end(ap);
    }
    double r = 0;
    const int e = code ? ee::Evaluate(code, value, &r) : ee::kBadBlock;
    if (result)
        *result = r;
    if (e != ee::kEvalOk && errText) {
        const char* t = ee::EvalErrorText(e);
        std::size_t n = std::strlen(t);
        if (n >= std::size_t(ee::kErrTextSize))
            n = ee::kErrTextSize - 1;
        std::memcpy(errText, t, n);
        errText[n] = '\0';
    }
    return e;
}
