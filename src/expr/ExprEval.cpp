// The evaluator: a threaded loop over the code words with the running value in a
// register. Operations that can leave their domain check it; everything else is
// plain IEEE arithmetic, and the end checks that the value is a finite number.
#include "expr/Expr.h"
#include "expr/ExprCode.h"

#include <algorithm>
#include <cstdarg>
#include <limits>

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

// Many values at once: each operation runs over a lane of values, so the dispatch is
// paid once per lane and the plain arithmetic vectorises. The arithmetic is the
// single-value one (ApplyBin, ApplyFn), so results agree to the bit; a value that
// met a domain check or ended up not finite is evaluated again on its own, which
// gives its exact error and what was computed.
namespace ee {

namespace {

constexpr int kLane = 64;

// acc = acc op o, or reversed acc = o op acc; o is one constant or a lane of its own.
template <int B, bool Reversed, bool Scalar>
inline void BinLane(double* acc, std::int64_t* bad, const double* __restrict o)
{
    for (int i = 0; i < kLane; ++i) {
        const double v = o[Scalar ? 0 : i];
        double out;
        bad[i] |= -std::int64_t((Reversed ? ApplyBin(B, v, acc[i], out) : ApplyBin(B, acc[i], v, out)) != 0);
        acc[i] = out;
    }
}

template <int B>
void BinOpLane(int mode, double* acc, std::int64_t* bad, const double* c, const double* xs, const double* top)
{
    switch (mode) {
    case M_C: BinLane<B, false, true>(acc, bad, c); break;
    case M_X: BinLane<B, false, false>(acc, bad, xs); break;
    case M_S: BinLane<B, true, false>(acc, bad, top); break;
    case M_RC: BinLane<B, true, true>(acc, bad, c); break;
    case M_RX: BinLane<B, true, false>(acc, bad, xs); break;
    }
}

template <int F>
void FnLane(double* acc, std::int64_t* bad)
{
    for (int i = 0; i < kLane; ++i) {
        double out;
        bad[i] |= -std::int64_t(ApplyFn(F, acc[i], out) != 0);
        acc[i] = out;
    }
}

} // namespace

// The lane loops are plain arithmetic: where the processor has wider vector registers
// a second copy of this routine uses them (chosen once, when the program loads). That
// target has no fused multiply-add, so every result keeps the same bits.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define EE_WIDER_LANES __attribute__((target_clones("avx2", "default"), flatten))
#else
#define EE_WIDER_LANES
#endif

EE_WIDER_LANES
int EvaluateMany(const void* block, const double* values, double* results, int* errors, std::size_t count)
{
    const auto* base = static_cast<const unsigned char*>(block);
    Header h;
    std::memcpy(&h, base, sizeof h);
    if (h.mark != kMark || h.stack > std::uint32_t(kMaxStack)) {
        for (std::size_t i = 0; i < count; ++i) {
            results[i] = 0;
            if (errors)
                errors[i] = kBadBlock;
        }
        return int(count);
    }
    std::vector<double> stack(std::size_t(h.stack) * kLane);
    alignas(64) double acc[kLane];
    alignas(64) std::int64_t bad[kLane]; // lanes in the width of a double, so the checks vectorise
    int failed = 0;
    for (std::size_t first = 0; first < count; first += kLane) {
        // Whole lanes only, the last one padded, so every loop has a fixed length.
        const int n = int(std::min<std::size_t>(kLane, count - first));
        alignas(64) double xs[kLane];
        std::memcpy(xs, values + first, sizeof(double) * std::size_t(n));
        std::fill(xs + n, xs + kLane, xs[n - 1]);
        std::memset(bad, 0, sizeof bad);
        double* sp = stack.data();
        const unsigned char* pc = base + kHeaderBytes;
        for (bool running = true; running;) {
            const int op = int(Word(pc) & 0xff);
            const double c = TakesConstant(op) ? Constant(pc + 8) : 0;
            pc += TakesConstant(op) ? 16 : 8;
            switch (op) {
            case OP_LOADC: std::fill(acc, acc + kLane, c); break;
            case OP_LOADX: std::memcpy(acc, xs, sizeof acc); break;
            case OP_PUSH: std::memcpy(sp, acc, sizeof acc); sp += kLane; break;
            case OP_PUSH_LOADC: std::memcpy(sp, acc, sizeof acc); sp += kLane; std::fill(acc, acc + kLane, c); break;
            case OP_PUSH_LOADX:
                std::memcpy(sp, acc, sizeof acc);
                sp += kLane;
                std::memcpy(acc, xs, sizeof acc);
                break;
            case OP_END: running = false; break;
            default:
                if (op >= OP_BIN0 && op < OP_FN0) {
                    const int b = (op - OP_BIN0) / M_COUNT, mode = (op - OP_BIN0) % M_COUNT;
                    const double* top = nullptr;
                    if (mode == M_S) {
                        sp -= kLane;
                        top = sp;
                    }
                    switch (b) {
#define EE_BIN(B) case B: BinOpLane<B>(mode, acc, bad, &c, xs, top); break;
                    EE_BIN(B_ADD) EE_BIN(B_SUB) EE_BIN(B_MUL) EE_BIN(B_DIV) EE_BIN(B_POW) EE_BIN(B_MIN) EE_BIN(B_MAX)
#undef EE_BIN
                    }
                } else if (op >= OP_FN0 && op < OP_END) {
                    switch (op - OP_FN0) {
#define EE_FN(F) case F: FnLane<F>(acc, bad); break;
                    EE_FN(F_NEG) EE_FN(F_SIN) EE_FN(F_COS) EE_FN(F_TAN) EE_FN(F_COT) EE_FN(F_SINH) EE_FN(F_COSH)
                    EE_FN(F_TANH) EE_FN(F_ASIN) EE_FN(F_ACOS) EE_FN(F_ATAN) EE_FN(F_EXP) EE_FN(F_LN) EE_FN(F_LOG10)
                    EE_FN(F_SQRT) EE_FN(F_ABS) EE_FN(F_SIGN) EE_FN(F_FLOOR) EE_FN(F_CEIL) EE_FN(F_SQR) EE_FN(F_CUBE)
                    EE_FN(F_POW4)
#undef EE_FN
                    }
                } else {
                    running = false; // not an operation: every value is checked on its own below
                    std::memset(bad, 1, sizeof bad);
                }
            }
        }
        // Most lanes are clean: check them in one pass first.
        // v - v is +0 (all bits clear) for a finite v and NaN otherwise.
        std::uint64_t flags = 0;
        for (int i = 0; i < kLane; ++i) {
            const double z = acc[i] - acc[i];
            std::uint64_t bits;
            std::memcpy(&bits, &z, sizeof bits);
            flags |= bits | std::uint64_t(bad[i]);
        }
        if (flags == 0) {
            std::memcpy(results + first, acc, sizeof(double) * std::size_t(n));
            if (errors)
                std::fill(errors + first, errors + first + n, int(kEvalOk));
            continue;
        }
        for (int i = 0; i < n; ++i) {
            int e = kEvalOk;
            if (bad[i] || !std::isfinite(acc[i]))
                e = Evaluate(block, xs[i], &acc[i]);
            results[first + std::size_t(i)] = acc[i];
            if (errors)
                errors[first + std::size_t(i)] = e;
            failed += e != kEvalOk;
        }
    }
    return failed;
}

} // namespace ee
