// Arbitrary bytes pasted as a clipboard block into a document that already holds a
// drawing, a selection and a redo step. A refused block leaves all of them exactly
// as they were; an accepted one must behave like any paste, and any child of the
// result can be deleted.
#include "FuzzSupport.h"

using namespace fuzz;

namespace {

Bytes g_drawing;      // the drawing pasted into
QByteArray g_ownCopy; // its own clipboard block

// The entries of a block without its count.
QByteArray Entries(const QByteArray& block) { return block.mid(4); }

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QuietHost quiet;
    g_drawing = Fixture("perpendicular.fir.hex");
    auto doc = Load(g_drawing);
    FUZZ_CHECK(doc != nullptr);
    g_ownCopy = CopyAll(*doc);

    std::vector<std::pair<std::string, QByteArray>> seeds;
    QByteArray all;
    int count = 0;
    for (const char* name : FixtureNames()) {
        auto fixture = Load(Fixture(name));
        FUZZ_CHECK(fixture != nullptr);
        if (fixture->GetObjects().empty())
            continue;
        const QByteArray block = CopyAll(*fixture);
        seeds.emplace_back(std::string(name).substr(0, std::string(name).find('.')) + ".clip", block);
        all += Entries(block);
        count += int(fixture->GetObjects().size());
    }
    for (const auto& [name, bytes] : CurveSeeds()) {
        auto drawing = Load(bytes);
        FUZZ_CHECK(drawing != nullptr);
        const QByteArray block = CopyAll(*drawing);
        seeds.emplace_back(name + ".clip", block);
        all += Entries(block);
        ++count;
    }
    const std::int32_t n = count;
    seeds.emplace_back("all.clip", QByteArray(reinterpret_cast<const char*>(&n), 4) + all);
    seeds.emplace_back("nothing.clip", QByteArray(4, '\0'));
    MaybeWriteSeeds(seeds);
    HeapWatch::Install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QuietHost quiet;
    auto doc = Load(g_drawing);
    FUZZ_CHECK(doc != nullptr);
    // A paste undone: the redo step that a refused paste must not take away.
    FUZZ_CHECK(doc->PasteData(g_ownCopy));
    FUZZ_CHECK(doc->Undo());
    FUZZ_CHECK(doc->m_journal.CanRedo());
    doc->AddToSelection(doc->GetObjects().front());
    doc->SetModifiedFlag(false);

    const Bytes before = Save(*doc);
    const std::string canonBefore = Canon(*doc);
    const std::vector<CSlateBase*> selection = doc->GetSelection();
    const std::size_t objects = doc->GetObjects().size();
    const int undoIndex = doc->m_journal.UndoIndex();
    const int redoIndex = doc->m_journal.RedoIndex();
    const InteractionState state = doc->m_nState;

    const QByteArray block(reinterpret_cast<const char*>(data), qsizetype(size));
    HeapWatch::Start();
    const bool ok = doc->PasteData(block);
    const long long grown = HeapWatch::Stop();
    if (grown > HeapAllowance(size) + CurveSamplingAllowance(data, size)) {
        std::fprintf(stderr, "pasting %zu bytes grew the heap by %lld bytes\n", size, grown);
        std::abort();
    }
    if (!ok) {
        CheckSameBytes(before, Save(*doc), "drawing after a refused paste");
        FUZZ_CHECK(Canon(*doc) == canonBefore);
        FUZZ_CHECK(doc->GetSelection() == selection);
        FUZZ_CHECK(doc->m_journal.UndoIndex() == undoIndex);
        FUZZ_CHECK(doc->m_journal.RedoIndex() == redoIndex);
        FUZZ_CHECK(!doc->m_journal.IsOpen());
        FUZZ_CHECK(!doc->IsModified());
        FUZZ_CHECK(doc->m_nState == state);
        return 0;
    }
    FUZZ_CHECK(doc->IsModified());
    CheckAcceptedPaste(*doc, before, objects, undoIndex);
    CheckDeletingChildren(Save(*doc));
    return 0;
}
