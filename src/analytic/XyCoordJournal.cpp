// CXyCoordSystem in the journal: the curve selection, the whole system with its
// curves, and its attributes.
#include "analytic/XyCoordSystem.h"

#include "core/DocServices.h"
#include "core/UndoJournal.h"
#include "platform/Archive.h"
#include "platform/MemFile.h"

#include <algorithm>

namespace {

// The result can be null, so callers test it before opening an archive on it.
CMemFile* Stream(bool bRedo) { return bRedo ? ActiveRedoStream() : ActiveUndoStream(); }

} // namespace

// Writes the count and then the identifiers in selection order. Identifiers are used because a
// curve deleted and restored in between is a new object at another address.
void CXyCoordSystem::WriteSelectionList(bool bRedo) const
{
    WriteActiveWord(bRedo, std::int32_t(m_selectedCurves.size()));
    for (const CSlateBase* c : m_selectedCurves)
        WriteActiveWord(bRedo, c->GetId());
}

void CXyCoordSystem::ReadSelectionList(bool bRedo)
{
    // The list replaces the current selection instead of adding to it.
    DeselectAllCurves();
    const int n = ReadActiveWord(bRedo);
    // The second limit keeps a damaged count from running the loop without end. An identifier with
    // no curve is noted, and the remaining ones are still read.
    for (int i = 0; i < n && i < kMaxRecordCount; ++i) {
        if (CXyCurve* c = FindCurve(ReadActiveWord(bRedo)))
            SelectCurve(c);
        else
            NoteActiveReplayMiss();
    }
}

// Undo (op 10): base record and curve part, the deleted (selected) curves or all of
// them, which of the two, the attributes. Redo (ops 1, 90): base record and curve
// part, every curve, the attributes.
void CXyCoordSystem::WriteFullState(bool bRedo, int op) const
{
    CMemFile* f = Stream(bRedo);
    if (!f)
        return;
    {
        // The scope ends this archive before the words and the curves are written to the same
        // stream by other calls.
        CArchive ar(*f, CArchive::store);
        WriteBaseRecord(ar);
        WriteCurvePart(ar);
    }
    // With two of five curves selected, undo data holds a count of 2 and a flag of 1; with none
    // selected, 5 and 0. Redo data holds all five and no flag.
    const bool selectedOnly = !bRedo && !m_selectedCurves.empty();
    std::vector<CXyCurve*> curves;
    if (selectedOnly)
        for (CSlateBase* c : m_selectedCurves)
            curves.push_back(static_cast<CXyCurve*>(c));
    else
        curves = m_curves;
    WriteActiveWord(bRedo, std::int32_t(curves.size()));
    for (CXyCurve* c : curves) {
        // The type code goes first because the reader must create the right object before that
        // object can read its own data.
        WriteActiveWord(bRedo, c->GetTypeCode());
        // The operation passed on is fixed by direction, not taken from op; ReadFullState uses the
        // same pair.
        bRedo ? c->WriteRedo(ToCode(JournalOp::Create)) : c->WriteUndo(ToCode(JournalOp::Delete));
    }
    if (!bRedo)
        WriteActiveWord(false, selectedOnly ? 1 : 0);
    CArchive ar(*f, CArchive::store);
    WriteAttributeBlock(ar);
    (void)op;
}

void CXyCoordSystem::ReadFullState(bool bRedo, int op)
{
    CMemFile* f = Stream(bRedo);
    if (!f)
        return;
    {
        CArchive ar(*f, CArchive::load);
        ReadBaseRecord(ar);
        ReadCurvePart(ar);
    }
    DeselectAllCurves();
    const int n = ReadActiveWord(bRedo);
    std::vector<CXyCurve*> restored;
    for (int i = 0; i < n && i < kMaxRecordCount; ++i) {
        // MakeCurve is used rather than CreateCurve so that the curve stays out of m_curves until
        // its identifier has been read and checked.
        CXyCurve* c = MakeCurve(ReadActiveWord(bRedo));
        // With an unknown type the length of its data is unknown too, so nothing after it can be
        // read.
        if (!c) {
            NoteActiveReplayMiss();
            return;
        }
        c->SetCoordSystem(this);
        bRedo ? c->ReadRedo(ToCode(JournalOp::Create)) : c->ReadUndo(ToCode(JournalOp::Delete));
        // The curve has been read in full by now, so the stream stands at the next entry even if
        // this one is dropped.
        if (FindCurve(c->GetId())) {
            delete c; // still here: nothing to bring back
            continue;
        }
        m_curves.push_back(c);
        restored.push_back(c);
    }
    // Restored curves take their places again: creation order, parametric last.
    std::stable_sort(m_curves.begin(), m_curves.end(), [](const CXyCurve* a, const CXyCurve* b) {
        const bool pa = a->GetTypeCode() == TC_PARAMETRIC_CURVE, pb = b->GetTypeCode() == TC_PARAMETRIC_CURVE;
        // Curves 7 (parametric), 3 and 9 end up as 3, 9, 7.
        return pa != pb ? pb : a->GetId() < b->GetId();
    });
    // The flag exists only in undo data; the short circuit keeps redo from consuming a word that
    // belongs to the attributes.
    const bool selectedOnly = !bRedo && ReadActiveWord(false) == 1;
    CArchive ar(*f, CArchive::load);
    ReadAttributeBlock(ar);
    // Has to follow the attribute block, since scales, offsets and rotation decide where the
    // curves lie.
    RecalcCurves();
    if (selectedOnly)
        for (CXyCurve* c : restored)
            SelectCurve(c);
    if (ToJournalOp(op) == JournalOp::Paste)
        DeselectAllCurves();
}

// What is written for an operation must match what ReadUndo reads for it; operations not listed
// write nothing and read nothing.
void CXyCoordSystem::WriteUndo(int op)
{
    switch (ToJournalOp(op)) {
    case JournalOp::Create:
    case JournalOp::Selection: WriteSelectionList(false); break;
    case JournalOp::Delete: WriteFullState(false, op); break;
    case JournalOp::Properties: WriteAttributeJournal(false); break; // after the -1 its editor writes
    default: break;
    }
}

void CXyCoordSystem::WriteRedo(int op)
{
    switch (ToJournalOp(op)) {
    case JournalOp::Create:
    case JournalOp::Paste: WriteFullState(true, op); break;
    case JournalOp::Selection: WriteSelectionList(true); break;
    case JournalOp::Properties: WriteAttributeJournal(true); break;
    default: break;
    }
}

// The system's own attributes: its curve part and its attribute block.
void CXyCoordSystem::WriteAttributeJournal(bool bRedo) const
{
    if (CMemFile* f = Stream(bRedo)) {
        CArchive ar(*f, CArchive::store);
        // Both parts go through one archive, in the order ReadAttributeJournal takes them.
        WriteCurvePart(ar);
        WriteAttributeBlock(ar);
    }
}

void CXyCoordSystem::ReadAttributeJournal(bool bRedo, int)
{
    CMemFile* f = Stream(bRedo);
    if (!f)
        return;
    CArchive ar(*f, CArchive::load);
    ReadCurvePart(ar);
    ReadAttributeBlock(ar);
    RecalcCurves();
}

void CXyCoordSystem::ReadUndo(int op)
{
    switch (ToJournalOp(op)) {
    case JournalOp::Create:
    case JournalOp::Selection: ReadSelectionList(false); break;
    case JournalOp::Delete: ReadFullState(false, op); break;
    case JournalOp::Properties: {
        // The editor's part: -1 for the system itself, else the edited curves.
        const int n = ReadActiveWord(false);
        // The count is copied to the redo stream before the branch, so ReadRedo finds the same
        // layout as here.
        WriteActiveWord(true, n);
        if (n == -1) {
            // The current values must reach the redo stream before the next line overwrites them
            // with the old ones.
            WriteRedo(op);
            ReadAttributeJournal(false, op);
            break;
        }
        // For two curves the redo stream receives 2, then an identifier and current values for
        // each. Every curve writes its redo data before it reads its undo data.
        for (int i = 0; i < n && i < kMaxRecordCount; ++i) {
            const int id = ReadActiveWord(false);
            WriteActiveWord(true, id);
            CXyCurve* c = FindCurve(id);
            // The missing curve's data cannot be skipped, since only the curve knows its length,
            // so reading stops.
            if (!c) {
                NoteActiveReplayMiss();
                return;
            }
            c->WriteRedo(op);
            c->ReadUndo(op);
        }
        break;
    }
    default: break;
    }
}

// Mirrors ReadUndo but only reads; nothing is written to the undo stream here.
void CXyCoordSystem::ReadRedo(int op)
{
    switch (ToJournalOp(op)) {
    case JournalOp::Create:
    case JournalOp::Paste: ReadFullState(true, op); break;
    case JournalOp::Selection: ReadSelectionList(true); break;
    case JournalOp::Properties: {
        // This is the word ReadUndo copied over: -1 for the system itself, otherwise the number of
        // curves.
        const int n = ReadActiveWord(true);
        if (n == -1) {
            ReadAttributeJournal(true, op);
            break;
        }
        for (int i = 0; i < n && i < kMaxRecordCount; ++i) {
            CXyCurve* c = FindCurve(ReadActiveWord(true));
            if (!c) {
                NoteActiveReplayMiss();
                return;
            }
            c->ReadRedo(op);
        }
        break;
    }
    default: break;
    }
}
