// CPgPolygon's records: the drawing file, the clipboard and the journal. The
// vertices and sides are written by their own records in every medium.
#include "plane/polygons/Triangles.h"

#include "plane/lines/Lines.h"
#include "plane/base/PlaneUtil.h"
#include "plane/points/Points.h"
#include "platform/Archive.h"
#include "platform/MemFile.h"

#include <algorithm>
#include <type_traits>
#include <vector>

void CPgPolygon::WriteParts(CArchive& ar, Medium m)
{
    for (CPgFreePoint* v : m_pVertex)
        WritePart(ar, v, m);
    for (CPgSegment* s : m_pSide)
        WritePart(ar, s, m);
}

void CPgPolygon::ReadParts(CArchive& ar, Medium m)
{
    if (ar.Failed())
        return;
    // Each part is in place before it reads, so the sides find the vertices through
    // this triangle while it is not yet in its figure's index.
    const auto readInto = [&](auto*& part) {
        if (!part)
            part = new std::remove_reference_t<decltype(*part)>();
        ReadPart(ar, part, m);
        return !ar.Failed();
    };
    for (CPgFreePoint*& v : m_pVertex)
        if (!readInto(v))
            return;
    for (CPgSegment*& s : m_pSide)
        if (!readInto(s))
            return;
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
    if (ar.Failed())
        return;
    ReadOwnFields(ar, m);
    if (ar.Failed())
        return;
    // The similar triangle's parent; on the clipboard this also takes a new identifier.
    ResolveParents(ar, m);
    ReadParts(ar, m);
    if (!ar.Failed())
        AfterRead(m);
}

// ---- Journal ----------------------------------------------------------------------------

void CPgPolygon::WriteDragState(CArchive& ar, bool bUndo)
{
    for (CPgFreePoint* v : m_pVertex)
        WritePartDrag(v, bUndo);
    WriteReshapeExtra(ar);
}

void CPgPolygon::ReadDragState(CArchive& ar, bool bUndo)
{
    for (CPgFreePoint* v : m_pVertex)
        ReadPartDrag(v, bUndo);
    ReadReshapeExtra(ar);
}

void CPgPolygon::WriteTurnState(CArchive& ar)
{
    for (int i = 0; i < 3; ++i)
        WritePointXY(ar, VertexPos(i));
}

void CPgPolygon::ReadTurnState(CArchive& ar)
{
    std::array<CPoint, 3> pts{};
    for (CPoint& p : pts)
        p = ReadPointXY(ar);
    if (!ar.Failed())
        SetVertices(pts);
}
