// Opening a drawing of many objects: the same free points one to a figure and all
// in one figure should cost about the same.
//   bench_open [benchmark options]                 the benchmarks
//   bench_open --write FIGURES POINTS FILE.FIR     writes such a drawing and stops
#include "PointFiles.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

namespace {

// The files are written once per shape and kept for the whole run.
struct PointDrawings {
    QTemporaryDir dir;
    std::map<std::pair<int, int>, QString> paths;

    const QString* Get(int figures, int pointsEach)
    {
        const auto key = std::make_pair(figures, pointsEach);
        if (const auto it = paths.find(key); it != paths.end())
            return &it->second;
        const QString path = dir.filePath(QStringLiteral("points-%1x%2.fir").arg(figures).arg(pointsEach));
        if (!bench::WritePointDrawing(path, figures, pointsEach))
            return nullptr;
        return &(paths[key] = path);
    }
};

PointDrawings& Drawings()
{
    static PointDrawings drawings;
    return drawings;
}

std::size_t PointCount(const CSlateDoc& doc)
{
    std::size_t n = 0;
    for (const CSlateBase* obj : doc.GetObjects())
        n += std::size_t(static_cast<const CPgFigure*>(obj)->GetChildCount());
    return n;
}

// One open of the drawing into a new document; destroying it is not timed.
void Open(benchmark::State& state, int figures, int pointsEach)
{
    const QString* path = Drawings().Get(figures, pointsEach);
    if (!path) {
        state.SkipWithError("the drawing could not be written");
        return;
    }
    const std::size_t points = std::size_t(figures) * std::size_t(pointsEach);
    for (auto _ : state) {
        auto doc = std::make_unique<CSlateDoc>();
        const bool ok = doc->LoadFile(*path);
        state.PauseTiming();
        if (!ok || doc->GetObjects().size() != std::size_t(figures) || PointCount(*doc) != points) {
            state.SkipWithError("the drawing did not read back whole");
            return;
        }
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = double(std::size_t(figures) + points);
}

// N figures of one point each.
void BM_OpenOnePointFigures(benchmark::State& state) { Open(state, int(state.range(0)), 1); }
// One figure of N points.
void BM_OpenPointsInOneFigure(benchmark::State& state) { Open(state, 1, int(state.range(0))); }

BENCHMARK(BM_OpenOnePointFigures)->Arg(50000)->Arg(300000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenPointsInOneFigure)->Arg(50000)->Arg(300000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "--write") == 0) {
        const int figures = std::atoi(argv[2]);
        const int points = std::atoi(argv[3]);
        if (figures < 0 || points < 0 || !bench::WritePointDrawing(QString::fromLocal8Bit(argv[4]), figures, points)) {
            std::fprintf(stderr, "could not write %s\n", argv[4]);
            return 1;
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
