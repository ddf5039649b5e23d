// Saving and loading a large drawing: what File > Save and File > Open cost.
#include "Drawings.h"

#include "core/SlateBase.h"
#include "platform/Archive.h"
#include "platform/MemFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int kObjects = 100000;

// The drawing is built once and saved; every benchmark starts from that file.
struct SavedDrawing {
    QTemporaryDir dir;
    QString path;
    std::int64_t bytes = 0;

    SavedDrawing()
    {
        path = dir.filePath(QStringLiteral("big.fir"));
        CSlateDoc doc;
        CActiveDocScope active(&doc);
        doc.m_journal.Enable(false);
        bench::AddGroupedFigure(doc, kObjects / bench::kGroupSize, 100, 40, 20, 20);
        if (doc.SaveFile(path))
            bytes = QFileInfo(path).size();
    }
};

const SavedDrawing& Drawing()
{
    static const SavedDrawing saved;
    return saved;
}

int PlaneObjectCount(const CSlateDoc& doc)
{
    int n = 0;
    for (const CSlateBase* obj : doc.GetObjects())
        n += static_cast<const CPgFigure*>(obj)->GetChildCount();
    return n;
}

// A document read from the saved drawing, or null (the benchmark is skipped).
std::unique_ptr<CSlateDoc> Load(benchmark::State& state)
{
    auto doc = std::make_unique<CSlateDoc>();
    if (Drawing().bytes == 0 || !doc->LoadFile(Drawing().path) || PlaneObjectCount(*doc) != kObjects) {
        state.SkipWithError("the drawing could not be built and read back");
        return nullptr;
    }
    return doc;
}

// Target: under 200 ms, the file written and committed.
void BM_SaveDrawing100k(benchmark::State& state)
{
    const auto doc = Load(state);
    if (!doc)
        return;
    const QString out = Drawing().dir.filePath(QStringLiteral("saved.fir"));
    for (auto _ : state)
        if (!doc->SaveFile(out))
            state.SkipWithError("saving failed");
    state.SetBytesProcessed(state.iterations() * Drawing().bytes);
    state.counters["file_bytes"] = double(Drawing().bytes);
}
BENCHMARK(BM_SaveDrawing100k)->Unit(benchmark::kMillisecond)->UseRealTime();

// Target: under 300 ms to a complete document (destroying it is not timed).
void BM_LoadDrawing100k(benchmark::State& state)
{
    if (!Load(state))
        return;
    for (auto _ : state) {
        auto doc = std::make_unique<CSlateDoc>();
        if (!doc->LoadFile(Drawing().path))
            state.SkipWithError("loading failed");
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * Drawing().bytes);
}
BENCHMARK(BM_LoadDrawing100k)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same two without the disk: only the records (shows what the file costs).
void BM_WriteDrawing100kToMemory(benchmark::State& state)
{
    const auto doc = Load(state);
    if (!doc)
        return;
    for (auto _ : state) {
        CMemFile mem;
        CArchive ar(mem, CArchive::store);
        doc->Serialize(ar);
        benchmark::DoNotOptimize(mem.Data().data());
    }
}
BENCHMARK(BM_WriteDrawing100kToMemory)->Unit(benchmark::kMillisecond);

void BM_ReadDrawing100kFromMemory(benchmark::State& state)
{
    if (!Load(state))
        return;
    QFile file(Drawing().path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    for (auto _ : state) {
        auto doc = std::make_unique<CSlateDoc>();
        CMemFile mem(data);
        CArchive ar(mem, CArchive::load);
        if (!doc->Serialize(ar))
            state.SkipWithError("reading failed");
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReadDrawing100kFromMemory)->Unit(benchmark::kMillisecond);

} // namespace
