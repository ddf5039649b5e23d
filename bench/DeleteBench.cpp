// Deleting many top-level figures at once, and undoing and redoing that deletion:
// each phase should cost about N, not N squared.
#include "PointFiles.h"

#include "interaction/Interaction.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

std::vector<int> Ids(const CSlateDoc& doc)
{
    std::vector<int> ids;
    ids.reserve(doc.GetObjects().size());
    for (const CSlateBase* obj : doc.GetObjects())
        ids.push_back(obj->GetId());
    return ids;
}

// N figures of one free point each, read from a drawing file and all selected (as a
// rubber band or Select All leaves them), are deleted by the Delete key's operation;
// the deletion is undone, then redone. The counters give each phase in milliseconds.
void BM_DeleteUndoRedoFigures(benchmark::State& state)
{
    const int n = int(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("figures.fir"));
    if (!bench::WritePointDrawing(path, n, 1)) {
        state.SkipWithError("the drawing could not be written");
        return;
    }
    double tDelete = 0, tUndo = 0, tRedo = 0;
    for (auto _ : state) {
        auto doc = std::make_unique<CSlateDoc>();
        if (!doc->LoadFile(path) || doc->GetObjects().size() != std::size_t(n)) {
            state.SkipWithError("the drawing did not read back whole");
            return;
        }
        CActiveDocScope active(doc.get());
        doc->m_journal.Enable(true);
        const std::vector<CSlateBase*> objects = doc->GetObjects();
        for (CSlateBase* obj : objects)
            doc->AddToSelection(obj);
        doc->m_nState = InteractionState::Selected;
        const std::vector<int> order = Ids(*doc);

        const auto t0 = Clock::now();
        const bool deleted = CInteraction::DeleteSelection(*doc);
        const auto t1 = Clock::now();
        const bool ok1 = deleted && doc->GetObjects().empty() && doc->GetSelection().empty();
        const auto t2 = Clock::now();
        const bool undone = doc->Undo();
        const auto t3 = Clock::now();
        const bool ok2 = undone && Ids(*doc) == order && doc->GetSelection().size() == std::size_t(n);
        const auto t4 = Clock::now();
        const bool redone = doc->Redo();
        const auto t5 = Clock::now();
        const bool ok3 = redone && doc->GetObjects().empty() && doc->GetSelection().empty();
        if (!ok1 || !ok2 || !ok3) {
            state.SkipWithError(!ok1 ? "the delete left figures" : !ok2 ? "the undo did not bring back the drawing"
                                                                         : "the redo left figures");
            return;
        }
        const double d = Seconds(t0, t1), u = Seconds(t2, t3), r = Seconds(t4, t5);
        tDelete += d;
        tUndo += u;
        tRedo += r;
        state.SetIterationTime(d + u + r);
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    const double k = 1e3 / double(state.iterations());
    state.counters["delete_ms"] = tDelete * k;
    state.counters["undo_ms"] = tUndo * k;
    state.counters["redo_ms"] = tRedo * k;
}

BENCHMARK(BM_DeleteUndoRedoFigures)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
