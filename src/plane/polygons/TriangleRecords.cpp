// CPgPolygon's records: the drawing file, the clipboard and the journal. The
// vertices and sides are written by their own records in every medium.
#include "plane/polygons/Triangles.h"

#include "plane/lines/Lines.h"
#include "plane/base/PlaneUtil.h"
#include "plane/points/Points.h"
#include "platform/Archive.h"
#include "platform/MemFile.h"

#include <algorithm>
#include <vector>

namespace {

void WritePart(CArchive& ar, CPgObject* p, Medium m)
{
    switch (m) {
    case Medium::File: p->Serialize(ar); break;
    case Medium::Clipboard: p->SaveTo(ar.GetFile()); break;
    case Medium::Undo: p->WriteUndo(ToCode(JournalOp::Delete)); break;
    case Medium::Redo: p->WriteRedo(ToCode(JournalOp::Create)); break;
    }
}

void ReadPart(CArchive& ar, CPgObject* p, Medium m)
{
    switch (m) {
    case Medium::File: p->Serialize(ar); break;
    case Medium::Clipboard: p->LoadFrom(ar.GetFile()); break;
    case Medium::Undo: p->ReadUndo(ToCode(JournalOp::Delete)); break;
    case Medium::Redo: p->ReadRedo(ToCode(JournalOp::Create)); break;
    }
}

} // namespace

void CPgPolygon::WriteParts(CArchive& ar, Medium m)
{
    for (CPgFreePoint* v : m_pVertex)
        if (v)
            WritePart(ar, v, m);
    for (CPgSegment* s : m_pSide)
        if (s)
            WritePart(ar, s, m);
}

void CPgPolygon::ReadParts(CArchive& ar, Medium m)
{
    if (ar.Failed())
        return;
    // Each part is in place before it reads, so the sides find the vertices through
    // this triangle while it is not yet in its figure's index.
    for (CPgFreePoint*& v : m_pVertex) {
        if (!v)
            v = new CPgFreePoint();
        v->SetOwner(this);
        ReadPart(ar, v, m);
        if (ar.Failed())
            return;
    }
    for (CPgSegment*& s : m_pSide) {
        if (!s)
            s = new CPgSegment();
        s->SetOwner(this);
        ReadPart(ar, s, m);
        if (ar.Failed())
            return;
    }
    // Every part has its own identifier (the figure checks them against the others).
    std::vector<int> ids{m_nId};
    ForEachPart([&ids](CPgObject* p) { ids.push_back(p->GetId()); });
    std::sort(ids.begin(), ids.end());
    if (std::adjacent_find(ids.begin(), ids.end()) != ids.end()) {
        ar.SetError();
        return;
    }
    // Side i joins the two other vertices, in order; anything else is damage.
    for (int i = 0; i < 3; ++i) {
        const CPgSegment* s = GetSide(i);
        if (s->GetEnd1() != GetVertex(i + 1) || s->GetEnd2() != GetVertex(i + 2)) {
            ar.SetError();
            return;
        }
    }
}

void CPgPolygon::WriteFields(CArchive& ar, Medium m)
{
    WriteOwnFields(ar, m);
    WriteParts(ar, m);
}

void CPgPolygon::ReadFields(CArchive& ar, Medium m)
{
    ReadOwnFields(ar, m);
    if (ar.Failed())
        return;
    // The similar triangle's parent; on the clipboard this also takes a new identifier.
    ResolveParents(ar, m);
    ReadParts(ar, m);
    if (!ar.Failed())
        AfterRead(m);
}

void CPgPolygon::Serialize(CArchive& ar)
{
    CPgObject::Serialize(ar);
    if (ar.IsStoring())
        WriteFields(ar, Medium::File);
    else if (!ar.Failed())
        ReadFields(ar, Medium::File);
}

void CPgPolygon::SaveTo(CMemFile& file)
{
    CPgObject::SaveTo(file);
    CArchive ar(file, CArchive::store);
    WriteFields(ar, Medium::Clipboard);
}

void CPgPolygon::LoadFrom(CMemFile& file)
{
    CPgObject::LoadFrom(file);
    CArchive ar(file, CArchive::load);
    if (!ar.Failed())
        ReadFields(ar, Medium::Clipboard);
}

// ---- Journal ----------------------------------------------------------------------------

void CPgPolygon::WriteUndo(int op) { WriteJournal(true, op); }
void CPgPolygon::WriteRedo(int op) { WriteJournal(false, op); }
void CPgPolygon::ReadUndo(int op) { ReadJournal(true, op); }
void CPgPolygon::ReadRedo(int op) { ReadJournal(false, op); }

void CPgPolygon::WriteJournal(bool bUndo, int op)
{
    CMemFile* file = bUndo ? ActiveUndoStream() : ActiveRedoStream();
    const auto planePart = [&] {
        if (bUndo)
            CPgObject::WriteUndo(op);
        else
            CPgObject::WriteRedo(op);
    };
    if (ToJournalOp(op) == (bUndo ? JournalOp::Delete : JournalOp::Create)) {
        planePart();
        if (file) {
            CArchive ar(*file, CArchive::store);
            WriteFields(ar, bUndo ? Medium::Undo : Medium::Redo);
        }
    } else if (ToJournalOp(op) == JournalOp::Reshape) {
        for (CPgFreePoint* v : m_pVertex) {
            if (!v)
                continue;
            if (bUndo)
                v->WriteUndo(op);
            else
                v->WriteRedo(op);
        }
        if (file) {
            CArchive ar(*file, CArchive::store);
            WriteReshapeExtra(ar);
        }
    } else if (IsOneOf(op, {JournalOp::Rotate, JournalOp::Properties})) {
        if (file) {
            CArchive ar(*file, CArchive::store);
            for (int i = 0; i < 3; ++i)
                WritePointXY(ar, VertexPos(i));
        }
        planePart();
    }
}

void CPgPolygon::ReadJournal(bool bUndo, int op)
{
    CMemFile* file = bUndo ? ActiveUndoStream() : ActiveRedoStream();
    const auto planePart = [&] {
        if (bUndo)
            CPgObject::ReadUndo(op);
        else
            CPgObject::ReadRedo(op);
    };
    if (ToJournalOp(op) == (bUndo ? JournalOp::Delete : JournalOp::Create)) {
        planePart();
        if (file) {
            CArchive ar(*file, CArchive::load);
            if (!ar.Failed())
                ReadFields(ar, bUndo ? Medium::Undo : Medium::Redo);
        }
    } else if (ToJournalOp(op) == JournalOp::Reshape) {
        for (CPgFreePoint* v : m_pVertex) {
            if (!v)
                continue;
            if (bUndo)
                v->ReadUndo(op);
            else
                v->ReadRedo(op);
        }
        if (file) {
            CArchive ar(*file, CArchive::load);
            ReadReshapeExtra(ar);
        }
        UpdateBounds();
        UpdatePivot();
    } else if (IsOneOf(op, {JournalOp::Rotate, JournalOp::Properties})) {
        if (file) {
            CArchive ar(*file, CArchive::load);
            std::array<CPoint, 3> pts{};
            for (CPoint& p : pts)
                p = ReadPointXY(ar);
            if (!ar.Failed())
                SetVertices(pts);
        }
        // The restored pivot stays: a pivot the user moved is part of the state.
        planePart();
        UpdateBounds();
    }
}
