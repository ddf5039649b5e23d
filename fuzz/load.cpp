// Arbitrary bytes opened as a drawing, the way a document reads its file. A refused
// file leaves an empty document; an accepted one saves to bytes that load back to
// the same bytes, its copy on the clipboard pastes into it, and any of its children
// can be deleted.
#include "FuzzSupport.h"

using namespace fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::vector<std::pair<std::string, QByteArray>> seeds;
    for (const char* name : FixtureNames())
        seeds.emplace_back(std::string(name).substr(0, std::string(name).find('.')) + ".fir", ToQBytes(Fixture(name)));
    for (const auto& [name, bytes] : CurveSeeds())
        seeds.emplace_back(name + ".fir", ToQBytes(bytes));
    MaybeWriteSeeds(seeds);
    HeapWatch::Install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QuietHost quiet;
    const Bytes input(data, data + size);

    auto doc = std::make_unique<CSlateDoc>();
    HeapWatch::Start();
    bool ok;
    {
        CMemFile f(input);
        CArchive ar(f, CArchive::load);
        ok = doc->Serialize(ar);
    }
    const long long grown = HeapWatch::Stop();
    if (grown > HeapAllowance(size)) {
        std::fprintf(stderr, "reading %zu bytes grew the heap by %lld bytes\n", size, grown);
        std::abort();
    }
    if (!ok) {
        CSlateDoc fresh;
        FUZZ_CHECK(doc->GetObjects().empty() && doc->GetSelection().empty());
        FUZZ_CHECK(doc->m_nNextId == 0);
        FUZZ_CHECK(Save(*doc) == Save(fresh));
        return 0;
    }

    const Bytes saved = Save(*doc);
    auto again = Load(saved);
    FUZZ_CHECK(again != nullptr);
    CheckSameBytes(saved, Save(*again), "drawing saved, loaded and saved again");
    CheckDeletingChildren(saved);

    if (!doc->GetObjects().empty()) {
        const QByteArray block = CopyAll(*doc);
        const std::size_t objects = doc->GetObjects().size();
        const int undoIndex = doc->m_journal.UndoIndex();
        // Refused only when the drawing has not that many identifiers left.
        const bool room = doc->m_nNextId + IdentifierCount(*doc) <= CSlateDoc::MAX_ID;
        const bool pasted = doc->PasteData(block);
        FUZZ_CHECK(pasted == room);
        if (pasted)
            CheckAcceptedPaste(*doc, saved, objects, undoIndex);
        else
            CheckSameBytes(saved, Save(*doc), "drawing after a refused paste of its own copy");
    }
    return 0;
}
