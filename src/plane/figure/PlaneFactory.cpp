// The plane factory and the creation of children by the drawing tools.
#include "core/DocServices.h"
#include "core/UndoJournal.h"
#include "plane/marks/AngleMarks.h"
#include "plane/figure/FigureInternal.h"
#include "plane/lines/Lines.h"
#include "plane/base/PgFigure.h"
#include "plane/base/PlaneRegistry.h"
#include "plane/points/Points.h"
#include "resources/CommandIds.h"

namespace {

using figure_detail::Doc;

bool IsPoint(const CSlateBase* o) { return o && o->GetBaseTypeCode() == TC_POINT; }

} // namespace

// Looks the type code up in the registry and makes the object through the create function stored
// there; an unregistered code gives null. The object gets its owner here but does not enter
// m_children, so adding it is left to the caller.
CPgObject* CPgFigure::CreateChild(int typeCode)
{
    const CPlaneClass* c = CPlaneRegistry::Get().FindClass(typeCode);
    if (!c)
        return nullptr;
    CPgObject* obj = c->create();
    obj->SetOwner(this);
    return obj;
}

// Null and objects that are not points are passed over, so the downcast below meets points only.
// The bounds are updated last, once both radii are in place.
void CPgFigure::ApplyPointAttributes(CPgObject* point, int displayRadius, int printRadius, int color)
{
    if (!point || point->GetBaseTypeCode() != TC_POINT)
        return;
    auto* p = static_cast<CPgPoint*>(point);
    p->SetRadii(displayRadius, printRadius);
    p->SetPointColor(color);
    p->UpdateBounds();
}

// Closes the journal record left open for a creation: the figure's identifier goes first, then
// those of the made objects in list order, with null entries skipped. Without a document, an
// enabled journal and an open record it writes nothing.
void CPgFigure::FinishCreationRecord(std::initializer_list<const CPgObject*> made)
{
    CDocServices* doc = Doc();
    if (!doc)
        return;
    CUndoJournal& journal = doc->Journal();
    if (!journal.IsEnabled() || !journal.IsOpen())
        return;
    if (!journal.m_bSingleFigure)
        journal.FillPatch();
    journal.WriteUndoInt(m_nId);
    for (const CPgObject* obj : made)
        if (obj)
            journal.WriteUndoInt(obj->GetId());
    journal.EndUndoRecord();
}

// Takes in what a build or click tool returned. The objects have to be children before the bounds
// are recomputed, and the undo record is closed before the tool is disarmed.
void CPgFigure::AdoptMade(const CToolMade& made)
{
    DeselectAllChildren();
    // This list also fixes the order in m_children: first, second, extra2, extra.
    for (CPgObject* obj : {made.first, made.second, made.extra2, made.extra}) {
        if (!obj)
            continue;
        obj->SetOwner(this);
        m_children.push_back(obj);
        IndexChild(obj);
    }
    SelectChild(made.first);
    if (made.second)
        SelectChild(made.second);
    // A single made object leaves the figure in FM_SELECTED; a pair leaves it in FM_IDLE, with
    // both objects selected as children.
    m_nMode = made.second ? FM_IDLE : FM_SELECTED;
    RecomputeBounds();
    AddInvalidToDocument();
    // The altitude's record names its side extension and mark too (the
    // perpendicular's names only the perpendicular).
    FinishCreationRecord({made.first, made.second, made.extra2, made.extra2 ? made.extra : nullptr});
    if (CDocServices* doc = Doc()) {
        doc->DisarmTool();
        doc->SetModifiedFlag();
    }
}

// Serves tools that build straight from the objects the document has gathered as inputs. If build
// returns no first object, the result is null and the figure stays as it was.
CPgObject* CPgFigure::AddByTool(int tool)
{
    CDocServices* doc = Doc();
    const CPlaneTool* t = CPlaneRegistry::Get().FindTool(tool);
    if (!doc || !t || !t->build)
        return nullptr;
    std::vector<CSlateBase*> in = doc->GetToolInputs();
    // Tools on a point and another object take the point first.
    if (in.size() == 2 && !IsPoint(in[0]) && IsPoint(in[1]))
        std::swap(in[0], in[1]);
    const CToolMade made = t->build(in);
    if (!made.first)
        return nullptr;
    AdoptMade(made);
    m_pNewChild = made.first;
    m_pNewChild2 = made.second ? made.second : made.extra;
    return made.first;
}

// Click tools are finished within this one call, whether they hit or miss. Press tools only start
// an object here, and the move and release handlers carry it on through m_pNewChild.
int CPgFigure::CreateButtonDown(int flags, int x, int y)
{
    CDocServices* doc = Doc();
    const CPlaneTool* t = doc ? CPlaneRegistry::Get().FindTool(doc->GetArmedTool()) : nullptr;
    if (!t)
        return 0;
    if (t->click || t->clickMade) {
        // A click that misses the input gives the tool up.
        CToolMade made;
        if (t->click)
            made.first = t->click(doc->GetToolInputs(), x, y);
        else
            made = t->clickMade(doc->GetToolInputs(), x, y);
        if (made.first) {
            AdoptMade(made);
        } else {
            doc->DisarmTool();
            m_nMode = FM_SELECTED;
        }
        doc->SetState(InteractionState::Selected);
        return 0;
    }
    if (!t->press)
        return 0;
    m_pNewChild = t->press(x, y);
    if (!m_pNewChild)
        return 0;
    // The object has its owner from the press on, so it can be drawn, but it joins the children
    // only at the release.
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

int CPgFigure::CreateButtonUp(int flags, int x, int y)
{
    if (!m_pNewChild)
        return 0;
    CPgObject* child = m_pNewChild;
    child->CreateButtonUp(flags, x, y);
    AddChild(child);
    // What the tool makes beside the drawn object joins unselected.
    CDocServices* doc = Doc();
    const CPlaneTool* t = doc ? CPlaneRegistry::Get().FindTool(doc->GetArmedTool()) : nullptr;
    if (CPgObject* extra = t && t->companion ? t->companion(child) : nullptr) {
        AppendChild(extra);
        figure_detail::AddDirty(extra->GetInvalidRect());
    }
    RecomputeBounds();
    Select();
    // A circle drawn about a point joins a figure already in the drawing: its
    // creation step is the figure's to close, as a construction's is.
    if (t && t->command == ID_CENTRED_CIRCLE)
        FinishCreationRecord({child});
    return 0;
}
