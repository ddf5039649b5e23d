// Curves of coordinate systems: plotting many sampled curves into a back buffer,
// repainting a page that holds a coordinate system with 20 curves, and a curve
// whose stored range is far wider than what can be seen.
#include "analytic/XyCoordSystem.h"
#include "analytic/XyCurves.h"
#include "analytic/XyExprCurves.h"
#include "document/SlateDoc.h"
#include "platform/DC.h"
#include "platform/Resolution.h"
#include "view/SlateView.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

int Ink(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            n += row[x] != qRgb(255, 255, 255);
    }
    return n;
}

// A system over most of the page holding `count` sine curves of the given x range,
// each shifted up a little from the one before.
CXyCoordSystem* SineSystem(CSlateDoc& doc, int count, double range)
{
    auto* sys = new CXyCoordSystem(true);
    sys->SetBoundRect(40, 40, 1150, 900);
    doc.AddObject(sys);
    for (int i = 0; i < count; ++i) {
        auto* c = static_cast<CXyTrigCurve*>(sys->CreateCurve(TC_TRIG_CURVE));
        c->SetId(doc.TakeNextId());
        c->m_nPiUnit = 0;
        c->m_dA = 3;
        c->m_dXs = -range;
        c->m_dXe = range;
        c->m_dD = -6 + 0.12 * i;
        // One-pixel lines, as the default width draws on screen; at 288 dpi it would
        // be two pixels wide and go through the painter's stroker.
        c->SetAttributes(0, 0, 0);
    }
    return sys;
}

// 100 sine curves of 2,000 samples each drawn into an image the size of the page at
// twice the screen's resolution (the frame is 2,220 pixels wide there).
// Target: at least 10,000 curves a second, so under 10 ms an iteration.
void BM_Plot100CurvesOf2000Samples(benchmark::State& state)
{
    ComputePageExtent(std::nullopt);
    CSlateDoc doc;
    CActiveDocScope active(&doc);
    CXyCoordSystem* sys = SineSystem(doc, 100, 17.85);
    QImage image(2400, 1800, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc(&image, 288);
    std::size_t samples = 0;
    for (CXyCurve* c : sys->GetCurves()) {
        XyMapping m;
        c->GetMapping(288, m);
        XySamples s;
        c->Sample(m, s);
        samples += s.points.size();
    }
    for (CXyCurve* c : sys->GetCurves())
        c->Draw(&dc);
    if (samples < 100 * 1990 || samples > 100 * 2010 || Ink(image) < 100 * 2000) {
        state.SkipWithError("the curves do not have 2,000 samples each, or drew nothing");
        return;
    }
    for (auto _ : state)
        for (CXyCurve* c : sys->GetCurves())
            c->Draw(&dc);
    state.counters["curves_per_second"] =
        benchmark::Counter(double(state.iterations()) * 100, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Plot100CurvesOf2000Samples)->Unit(benchmark::kMillisecond)->UseRealTime();

// One full repaint of a page-sized view holding a coordinate system with 20 curves,
// four of each of five kinds. Target: under 10 ms.
void BM_RepaintPageWithSystemOf20Curves(benchmark::State& state)
{
    ComputePageExtent(std::nullopt);
    CSlateDoc doc;
    CActiveDocScope active(&doc);
    doc.m_journal.Enable(false);
    auto* sys = new CXyCoordSystem(true);
    sys->SetBoundRect(40, 40, 1150, 1600);
    doc.AddObject(sys);
    for (int i = 0; i < 4; ++i) {
        auto* s = static_cast<CXyTrigCurve*>(sys->CreateCurve(TC_TRIG_CURVE));
        s->m_dXs = -6, s->m_dXe = 6, s->m_dD = i;
        auto* t = static_cast<CXyTrigCurve*>(sys->CreateCurve(TC_TRIG_CURVE));
        t->m_nKind = TK_TG, t->m_dXs = -6, t->m_dXe = 6, t->m_dYs = -20, t->m_dYe = 20 + i;
        auto* p = static_cast<CXyParabola*>(sys->CreateCurve(TC_PARABOLA));
        p->m_dP = 1 + i, p->m_dStart = -20, p->m_dEnd = 20;
        auto* h = static_cast<CXyHyperbola*>(sys->CreateCurve(TC_HYPERBOLA));
        h->m_dA = 1 + i, h->m_dStart = -20, h->m_dEnd = 20;
        auto* e = static_cast<CXyExpLogCurve*>(sys->CreateCurve(TC_EXP_LOG_CURVE));
        e->m_dXs = -20, e->m_dXe = 20, e->m_dC = i;
    }
    sys->RecalcCurves();
    auto view = std::make_unique<CSlateView>(&doc);
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->resize(GetPageWidth(), GetPageHeight());
    view->show();
    QApplication::processEvents();
    view->Refresh();
    view->viewport()->repaint();
    if (sys->GetChildCount() != 20 || view->viewport()->size() != QSize(GetPageWidth(), GetPageHeight())
        || Ink(view->BackBuffer()) < 20 * 500) {
        state.SkipWithError("the page with its 20 curves was not painted");
        return;
    }
    for (auto _ : state) {
        view->Refresh();
        view->viewport()->repaint();
    }
}
BENCHMARK(BM_RepaintPageWithSystemOf20Curves)->Unit(benchmark::kMillisecond)->UseRealTime();

// One sine curve over x in -range..range drawn in a frame that shows about -19..19:
// a stored range of 10^6 costs what 20 (just wider than the frame) costs. Target: the
// same time for both.
void BM_DrawSineOfRange(benchmark::State& state)
{
    ComputePageExtent(std::nullopt);
    CSlateDoc doc;
    CActiveDocScope active(&doc);
    CXyCoordSystem* sys = SineSystem(doc, 1, double(state.range(0)));
    QImage image(1200, 1000, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc(&image, 144);
    CXyCurve* c = sys->GetCurves().front();
    c->Draw(&dc);
    if (Ink(image) < 200) {
        state.SkipWithError("the curve drew nothing");
        return;
    }
    for (auto _ : state) {
        c->Draw(&dc);
        c->Recalc(); // bounds: the other sampling each change runs
    }
}
BENCHMARK(BM_DrawSineOfRange)->Arg(20)->Arg(1000000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Leaves the upper halves of the vector registers dirty, as Qt's drawing code does.
void DirtyUpperHalves()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (__builtin_cpu_supports("avx"))
        asm volatile("vpcmpeqd %%ymm15, %%ymm15, %%ymm15" ::: "xmm15");
#endif
}

// The three expression curves of the example drawing, sampled at 144 dpi in a frame of
// 1080 x 800 with 85 pixels a tick: y = sin(x)/x one value per pixel column (1,105
// values), the rose r = cos(3t) and the Lissajous curve walked adaptively. Arg 0 picks
// the curve; arg 1: 0 clean registers, 1 upper halves dirtied before every sampling
// (which clears them first, as drawing does), 2 dirtied with the clearing switched
// off. Target: 1 costs what 0 costs.
void BM_SampleExpressionCurve(benchmark::State& state)
{
    ComputePageExtent(std::nullopt);
    CSlateDoc doc;
    CActiveDocScope active(&doc);
    auto* sys = new CXyCoordSystem(true);
    sys->SetBoundRect(60, 60, 1140, 860);
    sys->m_nScaleX = sys->m_nScaleY = 1500;
    doc.AddObject(sys);
    CXyCurve* curve = nullptr;
    switch (state.range(0)) {
    case 0: {
        auto* f = static_cast<CXyFunctionCurve*>(sys->CreateCurve(TC_FUNCTION_CURVE));
        f->m_strExpr = "sin(x)/x", f->m_dStart = -6.5, f->m_dEnd = 6.5;
        curve = f;
        break;
    }
    case 1: {
        auto* r = static_cast<CXyPolarCurve*>(sys->CreateCurve(TC_POLAR_CURVE));
        r->m_strExpr = "cos(3*t)", r->m_dStart = 0, r->m_dEnd = 2;
        curve = r;
        break;
    }
    default: {
        auto* p = static_cast<CXyParametricCurve*>(sys->CreateCurve(TC_PARAMETRIC_CURVE));
        p->m_strExprX = "4*sin(3*t)", p->m_strExprY = "3*sin(2*t)", p->m_dTs = 0, p->m_dTe = 6.2832;
        curve = p;
        break;
    }
    }
    sys->ComputeMetrics();
    curve->Normalize();
    XyMapping m;
    XySamples s;
    if (!curve->GetMapping(144, m) || (curve->Sample(m, s), s.points.size() < 500)) {
        state.SkipWithError("the curve has no points");
        return;
    }
    const int mode = int(state.range(1));
    SetUpperVectorClearing(mode != 2);
    for (auto _ : state) {
        s.Clear();
        if (mode != 0)
            DirtyUpperHalves();
        curve->Sample(m, s);
        benchmark::DoNotOptimize(s.points.data());
    }
    SetUpperVectorClearing(true);
    static const char* const names[] = {"sin(x)/x", "rose", "Lissajous"};
    static const char* const modes[] = {"clean", "dirty, cleared", "dirty, not cleared"};
    state.SetLabel(std::string(names[state.range(0)]) + ", " + modes[mode] + ", " + std::to_string(s.points.size())
                   + " points");
}
BENCHMARK(BM_SampleExpressionCurve)->ArgsProduct({{0, 1, 2}, {0, 1, 2}})->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
