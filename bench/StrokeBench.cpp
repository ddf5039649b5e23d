// Styled stroking on a page-sized image: the costs every line and circle pays.
#include "attributes/StyledStroke.h"
#include "platform/DC.h"

#include <QImage>

#include <benchmark/benchmark.h>

namespace {

// Built on the first call and shared by all the benchmarks here, so strokes pile up on it; only
// time is measured.
QImage& Page()
{
    static QImage img(1191, 1684, QImage::Format_RGB32);
    return img;
}

void BM_DashedLine(benchmark::State& state)
{
    CDC dc(&Page());
    for (auto _ : state)
        StrokeStyledLine(dc, 10, 10, 1100, 1500, 4, 20, 0, 1);
}
BENCHMARK(BM_DashedLine);

void BM_FarDashedLine(benchmark::State& state)
{
    CDC dc(&Page());
    // The x span of 2,000,000,000 still fits a 32-bit int, and the line crosses the page near y =
    // 460.
    for (auto _ : state)
        StrokeStyledLine(dc, -1000000000, 20, 1000000000, 900, 2, 20, 0, 0);
}
BENCHMARK(BM_FarDashedLine);

void BM_DashedCircle(benchmark::State& state)
{
    CDC dc(&Page());
    const int r = int(state.range(0));
    // At r = 500 the box runs from (100, 300) to (1100, 1300), still wholly on the page.
    for (auto _ : state)
        DrawStyledEllipse(dc, 600 - r, 800 - r, 600 + r, 800 + r, 0, 3, 20, 0, 1, -1);
}
BENCHMARK(BM_DashedCircle)->Arg(50)->Arg(500);

void BM_FilledCircle(benchmark::State& state)
{
    CDC dc(&Page());
    const int r = int(state.range(0));
    for (auto _ : state)
        DrawStyledEllipse(dc, 600 - r, 800 - r, 600 + r, 800 + r, 0, 1, 20, 0, 1, 0x00FFCC00);
}
// From 50 to 500 the outline grows tenfold but the area a hundredfold.
BENCHMARK(BM_FilledCircle)->Arg(50)->Arg(500);

} // namespace
