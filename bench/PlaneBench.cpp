// Dependency propagation in large figures: what one drag step costs the model.
#include "document/SlateDoc.h"
#include "plane/lines/Lines.h"
#include "plane/base/PgFigure.h"
#include "plane/points/Points.h"


#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// A root point, a fixed point and a chain of segments and midpoints in which
// every object depends on the root: `dependents` objects below it.
struct Chain {
    CSlateDoc doc;
    CActiveDocScope active{&doc};
    CPgFigure* figure = new CPgFigure(true);
    CPgFreePoint* root = nullptr;

    explicit Chain(int dependents)
    {
        doc.AddObject(figure);
        root = new CPgFreePoint(true, 0, 0);
        figure->AddChild(root);
        auto* fixed = new CPgFreePoint(true, 1000, 500);
        figure->AddChild(fixed);
        CPgPoint* from = root;
        for (int i = 0; i < dependents / 2; ++i) {
            auto* s = new CPgSegment(true, from, fixed);
            figure->AddChild(s);
            auto* m = new CPgMidpoint(true, s);
            figure->AddChild(m);
            from = m;
        }
    }

    // The figure's dependents of the root, as a drag collects them.
    bool Collect(benchmark::State& state)
    {
        figure->ClearDependents();
        figure->CollectDependents(root);
        if (figure->GetDependents().size() == std::size_t(state.range(0)))
            return true;
        state.SkipWithError("the chain does not hang on the root");
        return false;
    }
};

// Target: under 1 ms for 10,000 dependents.
void BM_CollectDependentsOfRoot(benchmark::State& state)
{
    Chain chain(int(state.range(0)));
    if (!chain.Collect(state))
        return;
    for (auto _ : state) {
        chain.figure->ClearDependents();
        chain.figure->CollectDependents(chain.root);
        benchmark::DoNotOptimize(chain.figure->GetDependents().data());
    }
}
BENCHMARK(BM_CollectDependentsOfRoot)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The root moves and every dependent is recomputed in identifier order, XOR
// outlines going to the null context (no view). Target: under 5 ms for 10,000.
void BM_DragStepRecomputesAllDependents(benchmark::State& state)
{
    Chain chain(int(state.range(0)));
    if (!chain.Collect(state))
        return;
    for (auto _ : state) {
        chain.root->MoveBy(1, 0);
        chain.figure->RecomputeDependents(true);
    }
    // The first midpoint lies halfway between the moved root and (1000, 500).
    const auto* mid = static_cast<const CPgPoint*>(chain.figure->GetDependents()[1]);
    if (std::abs(2 * mid->GetPos().x - (chain.root->GetPos().x + 1000)) > 2)
        state.SkipWithError("dependents did not follow the root");
}
BENCHMARK(BM_DragStepRecomputesAllDependents)->Arg(10000)->Unit(benchmark::kMicrosecond);

// One free point among many independent ones, moved through the figure's drag
// step. Target: the same at 100 and 10,000 points, under 50 us.
void BM_DragFreePointAmongIndependent(benchmark::State& state)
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
    if (first->GetPos() != CPoint(x, 0) || !figure->GetDependents().empty())
        state.SkipWithError("the point did not move alone");
}
BENCHMARK(BM_DragFreePointAmongIndependent)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
