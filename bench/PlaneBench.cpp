// Dependency propagation in large figures: what one drag step costs.
#include "document/SlateDoc.h"
#include "plane/Lines.h"
#include "plane/PgFigure.h"
#include "plane/Points.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

// A root point, a fixed point and a chain of segments and midpoints in which
// every object depends on the root: 10,000 objects below it.
struct Chain {
    CSlateDoc doc;
    CActiveDocScope active{&doc};
    CPgFigure* figure = new CPgFigure(true);
    CPgFreePoint* root = nullptr;

    explicit Chain(int pairs)
    {
        doc.AddObject(figure);
        root = new CPgFreePoint(true, 0, 0);
        figure->AddChild(root);
        auto* fixed = new CPgFreePoint(true, 1000, 500);
        figure->AddChild(fixed);
        CPgPoint* from = root;
        for (int i = 0; i < pairs; ++i) {
            auto* s = new CPgSegment(true, from, fixed);
            figure->AddChild(s);
            auto* m = new CPgMidpoint(true, s);
            figure->AddChild(m);
            from = m;
        }
    }
};

void BM_CollectDependents(benchmark::State& state)
{
    Chain chain(5000);
    for (auto _ : state) {
        chain.figure->ClearDependents();
        chain.figure->CollectDependents(chain.root);
        benchmark::DoNotOptimize(chain.figure->GetDependents().size());
    }
    state.counters["dependents"] = double(chain.figure->GetDependents().size());
}
BENCHMARK(BM_CollectDependents)->Unit(benchmark::kMicrosecond);

void BM_DragStepRecomputesAll(benchmark::State& state)
{
    Chain chain(5000);
    chain.figure->ClearDependents();
    chain.figure->CollectDependents(chain.root);
    for (auto _ : state) {
        chain.root->MoveBy(1, 0);
        chain.figure->RecomputeDependents(true);
    }
}
BENCHMARK(BM_DragStepRecomputesAll)->Unit(benchmark::kMicrosecond);

// One free point among many independent ones: the cost must not grow with the figure.
void BM_DragOnePointAmongMany(benchmark::State& state)
{
    CSlateDoc doc;
    CActiveDocScope active(&doc);
    auto* figure = new CPgFigure(true);
    doc.AddObject(figure);
    CPgFreePoint* first = nullptr;
    for (int i = 0; i < state.range(0); ++i) {
        auto* p = new CPgFreePoint(true, i % 1000, i / 1000);
        figure->AddChild(p);
        if (!first)
            first = p;
    }
    figure->DeselectAllChildren();
    figure->SelectChild(first);
    doc.m_journal.Enable(false);
    figure->BeginChildMove(0, 0, 0);
    int x = 0;
    for (auto _ : state)
        figure->ChildMove(0, ++x, 0);
    figure->EndChildMove(0, x, 0);
}
BENCHMARK(BM_DragOnePointAmongMany)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
