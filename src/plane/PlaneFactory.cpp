// The plane factory and the creation of children by the drawing tools.
#include "document/SlateDoc.h"
#include "plane/AngleMarks.h"
#include "plane/Lines.h"
#include "plane/PgFigure.h"
#include "plane/Points.h"
#include "resources/CommandIds.h"

namespace {

CSlateDoc* Doc() { return CSlateDoc::GetActive(); }

bool IsPoint(const CSlateBase* o) { return o && o->GetBaseTypeCode() == TC_POINT; }
// Goes by family, so an object whose base type is a segment passes as well as one whose base type
// is a line.
bool IsLine(const CSlateBase* o) { return CPgObject::IsOfFamily(o, FAMILY_LINE); }

} // namespace


// The object comes from its default constructor, to be filled from a record. It is owned by the
// figure but not yet in m_children or the index; the caller appends and indexes it. An unknown
// code gives null, which the caller must check.
CPgObject* CPgFigure::CreateChild(int typeCode)
{
    CPgObject* obj = nullptr;
    switch (typeCode) {
    case TC_FREE_POINT: obj = new CPgFreePoint(); break;
    case TC_POINT_ON_LINE: obj = new CPgPointOnLine(); break;
    case TC_MIDPOINT: obj = new CPgMidpoint(); break;
    case TC_POINT_ON_CIRCLE: obj = new CPgPointOnCircle(); break;
    case TC_INTERSECTION_POINT: obj = new CPgIntersectionPoint(); break;
    case TC_FREE_LINE: obj = new CPgFreeLine(); break;
    case TC_SEGMENT: obj = new CPgSegment(); break;
    case TC_EXTENSION: obj = new CPgExtension(); break;
    case TC_PARALLEL: obj = new CPgParallel(); break;
    case TC_PERPENDICULAR: obj = new CPgPerpendicular(); break;
    case TC_RIGHT_ANGLE_MARK: obj = new CPgRightAngleMark(); break;
    default: return nullptr; // the other classes join the factory with their code
    }
    // The owner is set before any record is read, because stored parent identifiers are looked up
    // through the figure that GetFigure() finds along the owner chain.
    obj->SetOwner(this);
    return obj;
}

// Null and objects that are not points are ignored; the base type test is also what makes the cast
// below valid. The bounds are refreshed last, once the new radii are in place.
void CPgFigure::ApplyPointAttributes(CPgObject* point, int displayRadius, int printRadius, int color)
{
    if (!point || point->GetBaseTypeCode() != TC_POINT)
        return;
    auto* p = static_cast<CPgPoint*>(point);
    p->SetRadii(displayRadius, printRadius);
    p->SetPointColor(color);
    p->UpdateBounds();
}

// Does nothing unless the journal is enabled and a record is open, so callers need not check.
// Otherwise it closes the record, and nothing more can be added to that step.
void CPgFigure::FinishCreationRecord(std::initializer_list<const CPgObject*> made)
{
    CSlateDoc* doc = Doc();
    if (!doc)
        return;
    CUndoJournal& journal = doc->m_journal;
    if (!journal.IsEnabled() || !journal.IsOpen())
        return;
    if (!journal.m_bSingleFigure)
        journal.FillPatch();
    journal.WriteUndoInt(m_nId);
    // No count is written with the identifiers; null entries are skipped and leave no gap.
    for (const CPgObject* obj : made)
        if (obj)
            journal.WriteUndoInt(obj->GetId());
    journal.EndUndoRecord();
}

// Inputs that do not fit the tool return null before anything is changed: selection, children and
// journal stay as they were and the tool stays armed. The input list is a copy, so the swap does
// not disturb the document's own order.
CPgObject* CPgFigure::AddByTool(int tool)
{
    CSlateDoc* doc = Doc();
    if (!doc)
        return nullptr;
    std::vector<CSlateBase*> in = doc->GetToolInputs();
    // Tools on a point and a line take the point first.
    if (in.size() == 2 && !IsPoint(in[0]) && IsPoint(in[1]))
        std::swap(in[0], in[1]);
    // Both helpers give null for a missing input as well as for one of the wrong kind, so the
    // cases below need no separate test of the count.
    const auto point = [&](std::size_t i) { return i < in.size() && IsPoint(in[i]) ? static_cast<CPgPoint*>(in[i]) : nullptr; };
    const auto line = [&](std::size_t i) { return i < in.size() && IsLine(in[i]) ? static_cast<CPgLine*>(in[i]) : nullptr; };

    CPgObject* first = nullptr;
    CPgObject* second = nullptr;
    CPgObject* mark = nullptr;
    switch (tool) {
    case ID_SEGMENT:
        if (point(0) && point(1))
            first = new CPgSegment(true, point(0), point(1));
        break;
    case ID_EXTENSION:
        if (line(0)) {
            // One command makes two extensions of the same line; they differ only in the third
            // argument, 0 and 1.
            first = new CPgExtension(true, line(0), 0, 0, 0);
            second = new CPgExtension(true, line(0), 1, 0, 0);
        }
        break;
    case ID_PERPENDICULAR:
        if (point(0) && line(1)) {
            // The mark is built on the perpendicular, so it is created after it and takes the
            // later identifier. Dependents are recomputed in ascending identifier order, which
            // needs parents to come first.
            auto* perpendicular = new CPgPerpendicular(true, point(0), line(1), 0, 0);
            first = perpendicular;
            mark = new CPgRightAngleMark(true, perpendicular, line(1));
        }
        break;
    case ID_PARALLEL:
        if (point(0) && line(1))
            first = new CPgParallel(true, point(0), line(1), 0, 0);
        break;
    case ID_MIDPOINT:
        if (line(0))
            first = new CPgMidpoint(true, line(0));
        break;
    case ID_INTERSECTION:
        if (line(0) && line(1))
            first = new CPgIntersectionPoint(true, line(0), line(1));
        break;
    default:
        return nullptr;
    }
    if (!first)
        return nullptr;

    // The old selection goes first, so that afterwards just the new objects are selected.
    DeselectAllChildren();
    // Appended in the order of creation, which is the order m_children keeps.
    for (CPgObject* obj : {first, second, mark}) {
        if (!obj)
            continue;
        obj->SetOwner(this);
        m_children.push_back(obj);
        IndexChild(obj);
    }
    SelectChild(first);
    if (second)
        SelectChild(second);
    m_pNewChild = first;
    // A mark takes the second place when there is no second object, but unlike a second object it
    // is not selected.
    m_pNewChild2 = second ? second : mark;
    m_nMode = second ? FM_IDLE : FM_SELECTED;
    RecomputeBounds();
    AddInvalidToDocument();

    FinishCreationRecord({first, second});
    doc->m_cmd.Disarm();
    doc->SetModifiedFlag();
    return first;
}

// A free point or line is only started here and joins the children in CreateButtonUp. A point on a
// line is complete with this one click, so its branch does the adding, selecting and journal work
// itself.
int CPgFigure::CreateButtonDown(int flags, int x, int y)
{
    CSlateDoc* doc = Doc();
    if (!doc)
        return 0;
    const int tool = doc->m_cmd.m_nTool;
    switch (tool) {
    case ID_DRAW_POINT:
        m_pNewChild = new CPgFreePoint(true, 0, 0);
        break;
    case ID_DRAW_LINE:
        m_pNewChild = new CPgFreeLine(true, x, y);
        break;
    case ID_POINT_ON_LINE: {
        // The click must hit the selected line; a miss cancels the tool.
        const auto& in = doc->GetToolInputs();
        // With no input the target is null, fails IsLine and ends the tool in the same way as a
        // miss.
        CSlateBase* target = in.empty() ? nullptr : in.front();
        if (!IsLine(target) || target->HitTest(x, y) == HIT_NONE) {
            doc->m_cmd.Disarm();
            m_nMode = FM_SELECTED;
            doc->m_nState = 1;
            return 0;
        }
        auto* p = new CPgPointOnLine(true, static_cast<CPgLine*>(target), x, y, true);
        p->SetOwner(this);
        DeselectAllChildren();
        m_children.push_back(p);
        IndexChild(p);
        SelectChild(p);
        m_nMode = FM_SELECTED;
        RecomputeBounds();
        AddInvalidToDocument();
        FinishCreationRecord({p});
        doc->m_cmd.Disarm();
        doc->m_nState = 1;
        doc->SetModifiedFlag();
        return 0;
    }
    default:
        return 0;
    }
    // Owned before its own handler runs, so that the object can already find its figure.
    m_pNewChild->SetOwner(this);
    m_pNewChild->CreateButtonDown(flags, x, y);
    return 0;
}

int CPgFigure::CreateMouseMove(int flags, int x, int y)
{
    if (m_pNewChild)
        m_pNewChild->CreateMouseMove(flags, x, y);
    return 0;
}

// Without an object started by a button press there is nothing to finish. The object handles the
// release first and joins the children afterwards.
int CPgFigure::CreateButtonUp(int flags, int x, int y)
{
    if (!m_pNewChild)
        return 0;
    CPgObject* child = m_pNewChild;
    child->CreateButtonUp(flags, x, y);
    AddChild(child);
    RecomputeBounds();
    Select();
    return 0;
}
