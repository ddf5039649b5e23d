// The expression evaluator against the same expressions written as C++ (what the
// compiler makes of them is the limit) and, when it was found at configure time,
// muParser. Each benchmark evaluates one expression at n = 1,000,000 points
// x = -6 + 12 i / n.
//
//   bench_expr --table     medians of 7 runs side by side, the compile time of the long
//                          expression and the accuracy check, as a Markdown table
//   bench_expr [Google Benchmark options]
#include "expr/Expr.h"

#include <benchmark/benchmark.h>

#ifdef FIGURA_BENCH_MUPARSER
#include <muParser.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The number of steps, not of values: the loops run i from 0 to n inclusive, so one pass is
// 1,000,001 evaluations and the per-point figures divide by kPoints + 1.
constexpr int kPoints = 1000000;

// One expression in each form being compared. The forms must describe the same function: the
// timings set them side by side, and the accuracy check takes inlined as the reference for text.
// The timings use loop instead, so no call through a pointer is paid for each value.
struct Case {
    const char* name;
    const char* text;     // Figura
    const char* muText;   // the same for muParser (its constant names, ^ for pow)
    double (*inlined)(double);
    double (*loop)(int n);
};

// The 12.0 makes the arithmetic floating point; with an integer 12 the quotient would be cut to
// whole numbers. i = 0 gives -6, i = n / 2 gives 0 and i = n gives 6.
inline double X(int i, int n) { return -6 + 12.0 * i / n; }

// Each case carries its C++ twice: for one value (the accuracy check) and as a whole
// loop, so the compiler sees through it as it would in a program written for it.
#define EXPR_CASE(name, text, muText, body)                                     \
    {name, text, muText, [](double x) { return (body); }, [](int n) {           \
         double sum = 0;                                                        \
         for (int i = 0; i <= n; ++i) {                                         \
             const double x = X(i, n);                                          \
             sum += (body);                                                     \
         }                                                                      \
         return sum;                                                            \
     }}

// The order matters: the compile timings take the last row and BM_FiguraDirty the first and the
// last, so a new row belongs before the last one. Each expression has to be defined on the whole
// of -6..6, because a single evaluation error spoils a run. In the long one, asin(x/7) gets at
// most 6/7 in size and 2+cos(pi*x) is at least 1.
const Case kCases[] = {
    EXPR_CASE("sin", "sin(x)", "sin(x)", std::sin(x)),
    EXPR_CASE("cubic", "x^3-2*x+1", "x^3-2*x+1", x * x * x - 2 * x + 1),
    EXPR_CASE("damped", "sin(x)*exp(-x^2/10)", "sin(x)*exp(-(x^2)/10)", std::sin(x) * std::exp(-(x * x) / 10)),
    EXPR_CASE("sqrtcos", "sqrt(abs(x))*cos(3*x)", "sqrt(abs(x))*cos(3*x)", std::sqrt(std::fabs(x)) * std::cos(3 * x)),
    EXPR_CASE("lnratio", "ln(x^2+1)/(1+x^2)", "ln(x^2+1)/(1+x^2)", std::log(x * x + 1) / (1 + x * x)),
    EXPR_CASE("tanatan", "tan(x)+atan(x)", "tan(x)+atan(x)", std::tan(x) + std::atan(x)),
    EXPR_CASE("pow2", "pow(2,x)-x^2", "2^x-x^2", std::pow(2, x) - x * x),
    EXPR_CASE("long", "((x-1)*(x+2)/(x^2+4)+asin(x/7)*cosh(x/5))/(2+cos(pi*x))-log10(1+abs(x))*tanh(x/2)",
              "((x-1)*(x+2)/(x^2+4)+asin(x/7)*cosh(x/5))/(2+cos(_pi*x))-log10(1+abs(x))*tanh(x/2)",
              ((x - 1) * (x + 2) / (x * x + 4) + std::asin(x / 7) * std::cosh(x / 5)) / (2 + std::cos(M_PI * x))
                  - std::log10(1 + std::fabs(x)) * std::tanh(x / 2)),
};
#undef EXPR_CASE
constexpr int kCaseCount = int(sizeof kCases / sizeof kCases[0]);

// Leaves the upper halves of the vector registers dirty, as Qt's drawing code does;
// with `clear` they are cleared again the way the curves do before sampling.
void DirtyUpperHalves(bool clear)
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (__builtin_cpu_supports("avx")) {
        // Comparing a register with itself sets all its bits, so the upper half is certainly not
        // zero. The asm is volatile because it has no outputs the compiler could see a use for.
        asm volatile("vpcmpeqd %%ymm15, %%ymm15, %%ymm15" ::: "xmm15");
        if (clear)
            asm volatile("vzeroupper" ::: "memory");
    }
#endif
}

// A failed compile ends the whole program with status 1 after printing the message and position,
// so callers use the returned block without checking it.
std::vector<std::uint8_t> CompileOrDie(const char* text)
{
    std::vector<std::uint8_t> block;
    ee::CompileError err;
    if (ee::Compile(text, "x", block, &err) != ee::kOk) {
        std::fprintf(stderr, "%s does not compile: %s at %d\n", text, err.text.c_str(), err.pos);
        std::exit(1);
    }
    return block;
}

// Returns the sum of the values (so nothing is optimised away) or NaN on an error.
double RunFigura(const std::vector<std::uint8_t>& block, int n)
{
    double sum = 0;
    for (int i = 0; i <= n; ++i) {
        double r;
        // The first failing point abandons the pass, and NaN stands for the error in the result;
        // BM_Figura looks for it with isnan.
        if (ee::Evaluate(block.data(), X(i, n), &r) != ee::kEvalOk)
            return NAN;
        sum += r;
    }
    return sum;
}

// The same through EvaluateMany, 1024 values a call.
double RunFiguraMany(const std::vector<std::uint8_t>& block, int n)
{
    constexpr int kBatch = 1024;
    double xs[kBatch], ys[kBatch];
    double sum = 0;
    for (int first = 0; first <= n; first += kBatch) {
        // The last batch is shorter. With n = 1,000,000 there are 1,000,001 values: 976 full
        // batches cover 999,424 and the 977th takes the remaining 577.
        const int count = std::min(kBatch, n + 1 - first);
        for (int i = 0; i < count; ++i)
            xs[i] = X(first + i, n);
        // Any result other than 0 counts as an error for the whole pass, reported as NaN just as
        // RunFigura does.
        if (ee::EvaluateMany(block.data(), xs, ys, nullptr, std::size_t(count)) != 0)
            return NAN;
        for (int i = 0; i < count; ++i)
            sum += ys[i];
    }
    return sum;
}

// The pointer is called once for a whole pass, so the cost of the indirect call disappears among
// the million values.
double RunInlined(const Case& c, int n) { return c.loop(n); }

#ifdef FIGURA_BENCH_MUPARSER
// The parser keeps the address of x, not its value. A copied or moved MuSetup would hold a parser
// still reading the old object's x, so RunMu takes it by reference.
struct MuSetup {
    mu::Parser parser;
    double x = 0;
    explicit MuSetup(const char* text)
    {
        parser.DefineVar("x", &x);
        parser.SetExpr(text);
    }
};

double RunMu(MuSetup& mu, int n)
{
    double sum = 0;
    for (int i = 0; i <= n; ++i) {
        // Writing the bound variable is all that is needed to move to the next point; the
        // expression is not set again.
        mu.x = X(i, n);
        sum += mu.parser.Eval();
    }
    return sum;
}
#endif

// The rate flag multiplies the count by the iterations and divides by the time; kInvert turns that
// into seconds per point. An iteration of 5 ms shows as about 5 ns.
void SetRate(benchmark::State& state)
{
    state.counters["per_point"] =
        benchmark::Counter(double(kPoints + 1), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Figura(benchmark::State& state)
{
    const Case& c = kCases[state.range(0)];
    // Compiled before the loop, so only evaluation is timed.
    const auto block = CompileOrDie(c.text);
    for (auto _ : state) {
        const double s = RunFigura(block, kPoints);
        if (std::isnan(s)) {
            state.SkipWithError("evaluation error");
            // SkipWithError only marks the run as failed; it does not leave the loop by itself.
            break;
        }
        benchmark::DoNotOptimize(s);
    }
    state.SetLabel(c.name);
    SetRate(state);
}

void BM_FiguraMany(benchmark::State& state)
{
    const Case& c = kCases[state.range(0)];
    const auto block = CompileOrDie(c.text);
    for (auto _ : state) {
        const double s = RunFiguraMany(block, kPoints);
        if (std::isnan(s)) {
            state.SkipWithError("evaluation error");
            break;
        }
        benchmark::DoNotOptimize(s);
    }
    state.SetLabel(c.name);
    SetRate(state);
}

void BM_Inlined(benchmark::State& state)
{
    const Case& c = kCases[state.range(0)];
    for (auto _ : state)
        benchmark::DoNotOptimize(RunInlined(c, kPoints));
    state.SetLabel(c.name);
    SetRate(state);
}

// After dirtying the upper halves: arg 1 clears them first, as the curves do.
void BM_FiguraDirty(benchmark::State& state)
{
    const Case& c = kCases[state.range(0)];
    const auto block = CompileOrDie(c.text);
    for (auto _ : state) {
        // Repeated in each iteration so that every pass starts from the chosen register state. It
        // is inside the timing, but a few instructions vanish beside a million evaluations.
        DirtyUpperHalves(state.range(1) != 0);
        benchmark::DoNotOptimize(RunFigura(block, kPoints));
    }
    state.SetLabel(std::string(c.name) + (state.range(1) ? " cleared" : " dirty"));
    SetRate(state);
}

void BM_Compile81(benchmark::State& state)
{
    std::vector<std::uint8_t> block;
    for (auto _ : state) {
        ee::Compile(kCases[kCaseCount - 1].text, "x", block);
        benchmark::DoNotOptimize(block.data());
    }
}

#ifdef FIGURA_BENCH_MUPARSER
void BM_MuParser(benchmark::State& state)
{
    const Case& c = kCases[state.range(0)];
    MuSetup mu(c.muText);
    for (auto _ : state)
        benchmark::DoNotOptimize(RunMu(mu, kPoints));
    state.SetLabel(c.name);
    SetRate(state);
}
// DenseRange includes both ends, hence the last index rather than the count.
BENCHMARK(BM_MuParser)->DenseRange(0, kCaseCount - 1)->Unit(benchmark::kMillisecond);
#endif

BENCHMARK(BM_Figura)->DenseRange(0, kCaseCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FiguraMany)->DenseRange(0, kCaseCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Inlined)->DenseRange(0, kCaseCount - 1)->Unit(benchmark::kMillisecond);
// Four runs: the first and the last expression, each with the upper halves left dirty and cleared.
BENCHMARK(BM_FiguraDirty)->ArgsProduct({{0, kCaseCount - 1}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compile81)->Unit(benchmark::kMicrosecond);

// run must evaluate kPoints + 1 values, because the elapsed time is divided by that number. With
// the default 7 runs the sorted middle is t[3], so a single disturbed run does not shift the
// result as it would a mean.
template <class F>
double MedianNsPerPoint(F run, int reps = 7)
{
    std::vector<double> t;
    for (int r = 0; r < reps; ++r) {
        const auto a = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(run());
        const auto b = std::chrono::steady_clock::now();
        t.push_back(std::chrono::duration<double, std::nano>(b - a).count() / (kPoints + 1));
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

int Table()
{
    // The header, the separator and the rows are each printed in pieces, with the muParser columns
    // in the middle when it is built in. A column added to one must be added at the same place in
    // the others.
    std::printf("| expression | Figura ns (one value a call) | Figura ns (1024 a call) | inlined C++ ns | one / C++ | 1024 / C++ |");
#ifdef FIGURA_BENCH_MUPARSER
    std::printf(" muParser ns | one / muParser | 1024 / muParser |");
#endif
    std::printf(" one, dirty ns | one, dirty, cleared ns |\n|---|---|---|---|---|---|");
#ifdef FIGURA_BENCH_MUPARSER
    std::printf("---|---|---|");
#endif
    std::printf("---|---|\n");
    // Sums of logarithms of the time ratios; exp(sum / count) is their geometric mean. Ratios of 2
    // and 0.5 then balance to 1, where an arithmetic mean would give 1.25.
    double logC = 0, logMu = 0, logManyC = 0, logManyMu = 0;
    for (const Case& c : kCases) {
        const auto block = CompileOrDie(c.text);
        const double f = MedianNsPerPoint([&] { return RunFigura(block, kPoints); });
        const double many = MedianNsPerPoint([&] { return RunFiguraMany(block, kPoints); });
        const double in = MedianNsPerPoint([&] { return RunInlined(c, kPoints); });
        // The registers are dirtied once per run, before the first point, not before each
        // evaluation.
        const double dirty = MedianNsPerPoint([&] { DirtyUpperHalves(false); return RunFigura(block, kPoints); });
        const double cleared = MedianNsPerPoint([&] { DirtyUpperHalves(true); return RunFigura(block, kPoints); });
        logC += std::log(f / in);
        logManyC += std::log(many / in);
        std::printf("| `%s` | %.2f | %.2f | %.2f | %.2f | %.2f |", c.text, f, many, in, f / in, many / in);
#ifdef FIGURA_BENCH_MUPARSER
        MuSetup mu(c.muText);
        const double m = MedianNsPerPoint([&] { return RunMu(mu, kPoints); });
        logMu += std::log(f / m);
        logManyMu += std::log(many / m);
        std::printf(" %.2f | %.2f | %.2f |", m, f / m, many / m);
#endif
        std::printf(" %.2f | %.2f |\n", dirty, cleared);
    }
    std::printf("\ngeometric mean Figura / inlined C++: %.3f one value a call, %.3f 1024 a call\n",
                std::exp(logC / kCaseCount), std::exp(logManyC / kCaseCount));
#ifdef FIGURA_BENCH_MUPARSER
    std::printf("geometric mean Figura / muParser: %.3f one value a call, %.3f 1024 a call\n",
                std::exp(logMu / kCaseCount), std::exp(logManyMu / kCaseCount));
#else
    (void)logMu;
    (void)logManyMu;
    std::printf("muParser: not found at configure time\n");
#endif

    // Compiling the long expression: median of 9 batches of 1000.
    const char* longText = kCases[kCaseCount - 1].text;
    // A single compile is too short to time well by itself, so each entry is the time of 1000
    // divided by 1000, in microseconds. After sorting, times[4] is the middle of the nine.
    std::vector<double> times;
    std::vector<std::uint8_t> block;
    for (int r = 0; r < 9; ++r) {
        const auto a = std::chrono::steady_clock::now();
        for (int i = 0; i < 1000; ++i)
            ee::Compile(longText, "x", block);
        const auto b = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::micro>(b - a).count() / 1000);
    }
    std::sort(times.begin(), times.end());
    std::printf("compiling the %zu-character expression: %.2f us (median)\n", std::strlen(longText), times[4]);

    // Accuracy against the C++ on 100,001 points.
    bool ok = true;
    for (const Case& c : kCases) {
        const auto blk = CompileOrDie(c.text);
        double worst = 0;
        int equal = 0;
        const int n = 100000;
        for (int i = 0; i <= n; ++i) {
            const double x = X(i, n);
            double r;
            if (ee::Evaluate(blk.data(), x, &r) != ee::kEvalOk) {
                // Infinity survives every later max, so one failed point is enough to fail the
                // final check for this expression.
                worst = INFINITY;
                continue;
            }
            const double want = c.inlined(x);
            const double diff = std::fabs(r - want);
            // Where the reference is exactly 0, as for sin(x) at i = 50,000 where x = 0, a
            // relative difference would divide by zero, so the absolute one is used.
            const double rel = want == 0 ? diff : diff / std::fabs(want);
            worst = std::max(worst, rel);
            equal += r == want;
            double many = 0;
            // memcmp is stricter than ==: it also tells 0 from -0. A batch of one value is
            // compared here with the single call at the same x.
            if (ee::EvaluateMany(blk.data(), &x, &many, nullptr, 1) != 0 || std::memcmp(&many, &r, sizeof r) != 0)
                worst = INFINITY; // the batch must give the same bits
        }
        std::printf("accuracy %-8s largest relative difference %.3g, %d of %d equal to the bit\n", c.name, worst, equal,
                    n + 1);
        // One expression over the limit keeps ok false for the rest. The limit is about 18 times
        // the double epsilon of 2.2e-16.
        ok = ok && worst <= 4e-15;
    }
    std::printf(ok ? "accuracy: every expression within 4e-15\n" : "accuracy: FAILED\n");
    // The exit status reflects accuracy alone; slow timings do not make it fail.
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Looked for before Google Benchmark sees the arguments. With --table anywhere on the line,
    // only the table runs and the other arguments are ignored.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--table") == 0)
            return Table();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
