/*
 * Implements a container of plane objects built on one another: it owns them, finds them by
 * identifier, passes drawing, moving and stretching on to them, and recomputes what rests on a
 * changed one. A drag inside it runs through BeginPartDrag, PartDrag and EndPartDrag, and m_nMode,
 * set at the press, decides which group of child methods receives it. The selection, the
 * dependents list and the identifier index all hold plain pointers into the child list, so they
 * must change together with it. Drag outlines are XOR drawings, erased by drawing them again
 * unchanged. The journal methods replay child moves through the same drag methods.
 */
#include "plane/PgFigure.h"

#include "attributes/AttrPages.h"
#include "core/DocServices.h"
#include "core/Geometry.h"
#include "core/UndoJournal.h"
#include "platform/ActiveView.h"
#include "platform/Archive.h"
#include "platform/DialogHost.h"
#include "platform/MemFile.h"
#include "platform/Units.h"
#include "resources/Strings.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <memory_resource>
#include <unordered_set>

namespace {

CDocServices* Doc() { return GetActiveServices(); }

void AddDirty(const CRect& rc)
{
    if (CDocServices* doc = Doc())
        doc->AddDirtyRect(rc);
}

// Ctrl as held at the mouse event being handled.
bool CtrlHeld()
{
    const CDocServices* doc = Doc();
    return doc && (doc->GetEventFlags() & MK_CONTROL) != 0;
}

// Smallest record a child can have: type code, base record, plane part.
constexpr std::size_t kMinChildRecord = 4 + CSlateBase::BASE_RECORD_SIZE + CPgObject::PLANE_RECORD_SIZE;

// Visits a part before the parts nested in it and hands fn no null pointers. The depth limit ends
// the walk after nine levels, which also stops it should parts ever contain each other.
void ForEachPartDeep(const CPgObject* obj, const std::function<void(CPgObject*)>& fn, int depth = 0)
{
    if (depth > 8)
        return;
    obj->ForEachPart([&](CPgObject* part) {
        if (!part)
            return;
        fn(part);
        ForEachPartDeep(part, fn, depth + 1);
    });
}

} // namespace

CPgFigure::CPgFigure() = default;

CPgFigure::CPgFigure(bool bAssignId) : CChildContainer(bAssignId, 0, 0) {}

CPgFigure::~CPgFigure()
{
    // Dependents go before what they are built on.
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it)
        delete *it;
}

// ---- Records ------------------------------------------------------------------

void CPgFigure::Serialize(CArchive& ar)
{
    // A type code goes ahead of each child, because ReadChildren must know which class to create
    // before it can read the record.
    if (ar.IsStoring()) {
        WriteBaseRecord(ar);
        ar.WriteInt32(std::int32_t(m_children.size()));
        for (CPgObject* child : m_children) {
            ar.WriteInt32(child->GetTypeCode());
            child->Serialize(ar);
        }
        return;
    }
    ReadBaseRecord(ar);
    ReadChildren(ar, false);
}

// Reads children for both files and the clipboard; only the call that fills a child differs. On
// false the archive is in its failed state, and children read so far stay in the list, where the
// destructor frees them.
bool CPgFigure::ReadChildren(CArchive& ar, bool bPaste)
{
    const std::int32_t count = ar.ReadInt32();
    // The count is checked before memory is reserved for it. If the remaining bytes have room for
    // three of the smallest records, a count of four is refused at once.
    if (ar.Failed() || count < 0 || std::size_t(count) > ar.Remaining() / kMinChildRecord) {
        ar.SetError();
        return false;
    }
    m_children.reserve(m_children.size() + std::size_t(count));
    for (std::int32_t i = 0; i < count; ++i) {
        const int code = ar.ReadInt32();
        CPgObject* child = ar.Failed() ? nullptr : CreateChild(code);
        if (!child) {
            ar.SetError();
            return false;
        }
        // In the list first, so the child finds its figure while it reads.
        m_children.push_back(child);
        if (bPaste)
            child->LoadFrom(ar.GetFile());
        else
            child->Serialize(ar);
        if (ar.Failed())
            return false;
        // Identifiers must be unique within the drawing. One that an object only
        // borrowed while the file loads gives way to this record's own.
        bool duplicate = false;
        // The new child is indexed only after this check, so an identifier found here belongs to
        // an earlier object. If that object merely borrowed it, the loan is ended and reading goes
        // on; otherwise the record counts as a duplicate and loading stops.
        const auto claim = [&](int id) {
            if (!HoldsId(id))
                return;
            CPgObject* holder = FindChildOrPart(id);
            CDocServices* doc = Doc();
            duplicate = duplicate || !holder || !doc || !doc->ReleaseBorrowedId(holder);
        };
        claim(child->GetId());
        ForEachPartDeep(child, [&](CPgObject* part) { claim(part->GetId()); });
        if (duplicate) {
            ar.SetError();
            return false;
        }
        IndexChild(child);
    }
    return true;
}

// Uses the same layout as Serialize, a base record, the count, then a type code and record for
// each child, so that ReadChildren can serve both.
void CPgFigure::SaveTo(CMemFile& file)
{
    CSlateBase::SaveTo(file);
    CArchive ar(file, CArchive::store);
    ar.WriteInt32(std::int32_t(m_children.size()));
    for (CPgObject* child : m_children) {
        ar.WriteInt32(child->GetTypeCode());
        child->SaveTo(file);
    }
}

void CPgFigure::LoadFrom(CMemFile& file)
{
    CSlateBase::LoadFrom(file);
    if (CDocServices* doc = Doc())
        m_nId = doc->TakeNextId(); // a pasted figure never keeps its clipboard identifier
    // While this flag is set, children are being read from a block whose old identifiers are
    // resolved through m_idMap. The map holds plain pointers and is of use to this one paste only,
    // so it is emptied at the end, whether or not the read worked.
    m_bPasting = true;
    CArchive ar(file, CArchive::load);
    if (file.Remaining() < 4)
        ar.SetError();
    const bool ok = !ar.Failed() && ReadChildren(ar, true);
    if (ok) {
        // Shifts the pasted children by 50 units each way so they do not cover their originals.
        // Running a complete move, from (0,0) to (50,50), lets each child go through its usual
        // begin, drag and end steps.
        BeginMove(0, 0, 0);
        MoveDrag(0, 50, 50);
        EndMove(0, 50, 50);
        RecomputeBounds();
        AddDirty(GetBoundRect());
        DeselectAllChildren();
    }
    m_idMap.clear();
    m_bPasting = false;
    m_bLoadFailed = !ok;
}

CPgObject* CPgFigure::LookupPasted(int oldId) const
{
    if (oldId < 0) // "no object", whatever the block called its own objects
        return nullptr;
    const auto it = m_idMap.find(oldId);
    return it == m_idMap.end() ? nullptr : it->second;
}

// ---- Identifier index -----------------------------------------------------------

void CPgFigure::IndexChild(CPgObject* child)
{
    // Old entries go first, so this can be called again after an identifier has changed. Parts are
    // entered under the child that contains them, not under themselves; FindChildOrPart goes down
    // from there. A child's own identifier replaces an existing entry, while that of a part does
    // not.
    UnindexChild(child);
    std::vector<int>& ids = m_indexed[child];
    m_index[child->GetId()] = child;
    ids.push_back(child->GetId());
    ForEachPartDeep(child, [&](CPgObject* part) {
        m_index.emplace(part->GetId(), child);
        ids.push_back(part->GetId());
    });
}

// Works from the identifiers remembered at indexing time, because GetId may give a different one
// by now. An entry is erased only if it still leads to this child, since another child may have
// taken the identifier over.
void CPgFigure::UnindexChild(CPgObject* child)
{
    const auto it = m_indexed.find(child);
    if (it == m_indexed.end())
        return;
    for (int id : it->second) {
        const auto e = m_index.find(id);
        if (e != m_index.end() && e->second == child)
            m_index.erase(e);
    }
    m_indexed.erase(it);
}

// Climbs from a part to the child directly below this figure, as that is what the index is kept
// by. For an end point owned by a line, the line is indexed again. An object outside this figure
// gets its new identifier but no index entry.
void CPgFigure::ChangeId(CPgObject* obj, int id)
{
    CPgObject* child = obj;
    for (int depth = 0; child && child->GetOwner() != this && depth < 16; ++depth)
        child = dynamic_cast<CPgObject*>(child->GetOwner());
    obj->SetId(id);
    if (child && child->GetOwner() == this)
        IndexChild(child);
}

// Looks at direct parents only, those of the children and of their parts. DependentsOf is the one
// that follows longer chains.
bool CPgFigure::IsBuiltOn(const CPgObject* obj) const
{
    bool built = false;
    const auto probe = [&](const CPgObject* o) {
        o->ForEachParent([&](CPgObject* parent) { built = built || parent == obj; });
    };
    for (const CPgObject* child : m_children) {
        probe(child);
        ForEachPartDeep(child, probe);
    }
    return built;
}

CPgObject* CPgFigure::FindChildOrPart(int id) const
{
    const auto it = m_index.find(id);
    if (it == m_index.end())
        return nullptr;
    CPgObject* child = it->second;
    if (child->GetId() == id)
        return child;
    // The index names the child that holds the part, so the part itself is looked up and its
    // identifier compared once more. An entry that no longer fits gives null, not the wrong
    // object.
    CPgObject* part = child->FindPart(id);
    return part && part != child && part->GetId() == id ? part : nullptr;
}

// ---- Drawing ------------------------------------------------------------------

void CPgFigure::Draw(CDC* pDC)
{
    for (CPgObject* child : m_children)
        child->Draw(pDC);
    for (CSlateBase* child : m_selected)
        child->DrawTracker();
}

// A second call with the same bounds removes the first outline. HandleDrag therefore erases before
// it sets the new frame and draws after it.
void CPgFigure::DrawOutline()
{
    CClientDC dc;
    const int oldRop = dc->SetROP2(R2_XORPEN);
    const CPen oldPen = dc->SelectPen(XorMarkPen());
    const CBrush oldBrush = dc->SelectBrush(CBrush{BS_NULL});
    const CRect rc = DocToClient(GetBoundRect());
    dc->Rectangle(rc.left, rc.top, rc.right, rc.bottom);
    dc->SelectBrush(oldBrush);
    dc->SelectPen(oldPen);
    dc->SetROP2(oldRop);
}

void CPgFigure::DrawTracker()
{
    if (m_children.empty())
        return;
    CClientDC dc;
    const int oldRop = dc->SetROP2(R2_XORPEN);
    const CRect rc = DocToClient(GetBoundRect());
    const int l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
    const CBrush hatch{BS_HATCHED, XOR_MARK_COLOR, HS_DIAGCROSS};
    dc->FillRect(CRect(l + 6, t, r - 6, t + 6), hatch);
    dc->FillRect(CRect(l, t + 6, l + 6, b - 6), hatch);
    dc->FillRect(CRect(r - 6, t + 6, r, b - 6), hatch);
    dc->FillRect(CRect(l + 6, b - 6, r - 6, b), hatch);
    const CPen oldPen = dc->SelectPen(XorMarkPen());
    const CBrush oldBrush = dc->SelectBrush(CBrush{BS_NULL});
    for (const CPoint& p : GetCornerPoints(l, t, r, b, 4))
        dc->Rectangle(p.x - 4, p.y - 4, p.x + 4, p.y + 4);
    dc->SelectBrush(oldBrush);
    dc->SelectPen(oldPen);
    dc->SetROP2(oldRop);
}

// Empty rectangles are skipped, and the first real one starts the union; otherwise the default
// rectangle would pull the result toward the origin. RecomputeBounds follows the same rule.
CRect CPgFigure::ChildrenInvalidRect() const
{
    CRect rc;
    bool any = false;
    for (const CPgObject* child : m_children) {
        const CRect r = child->GetInvalidRect();
        if (r.IsEmpty())
            continue;
        rc = any ? rc.United(r) : r;
        any = true;
    }
    return any ? rc.Inflated(16) : CRect();
}

// In document units: each view subtracts its own scroll position.
CRect CPgFigure::GetInvalidRect() const { return ChildrenInvalidRect(); }

void CPgFigure::AddInvalidToDocument() const { AddDirty(GetInvalidRect()); }

void CPgFigure::RecomputeBounds()
{
    CRect rc;
    bool any = false;
    for (const CPgObject* child : m_children) {
        const CRect r = child->GetBoundRect();
        if (r.IsEmpty())
            continue;
        rc = any ? rc.United(r) : r;
        any = true;
    }
    if (!any) {
        SetPosition(0, 0);
        SetSize(0, 0);
        return;
    }
    // The frame lies 16 units outside the children: a span from 100 to 200 gives 84 to 216.
    // BeginHandleDrag and the stretch methods take the same 16 off again, so these numbers have to
    // stay equal.
    rc = rc.Inflated(16);
    CSlateBase::SetBoundRect(rc.left, rc.top, rc.right, rc.bottom);
}

// ---- Selection of children -----------------------------------------------------

bool CPgFigure::IsChildSelected(const CSlateBase* child) const
{
    return std::find(m_selected.begin(), m_selected.end(), child) != m_selected.end();
}

// Selecting a child twice does not list it twice. The order of the list matters, because
// reshaping, rotating and their undo work on its first entry.
void CPgFigure::SelectChild(CSlateBase* child)
{
    if (!child)
        return;
    child->Select();
    if (!IsChildSelected(child))
        m_selected.push_back(child);
}

void CPgFigure::DeselectChild(CSlateBase* child)
{
    const auto it = std::find(m_selected.begin(), m_selected.end(), child);
    if (it == m_selected.end())
        return;
    child->Deselect();
    m_selected.erase(it);
}

void CPgFigure::DeselectAllChildren()
{
    // The list is copied and emptied before the children are told, so a call back into the figure
    // from Deselect cannot disturb the loop.
    const auto selected = m_selected;
    m_selected.clear();
    for (CSlateBase* child : selected)
        child->Deselect();
}

void CPgFigure::Deselect()
{
    if (!IsSelected())
        return;
    for (CPgObject* child : m_children)
        child->Deselect();
    DeselectAllChildren();
    m_pNewChild = nullptr;
    m_pNewChild2 = nullptr;
    CSlateBase::Deselect();
}

// ---- Hit testing ----------------------------------------------------------------

std::vector<CPgObject*> CPgFigure::ChildrenPointsFirst() const
{
    // Points often lie on the lines they define. Putting them ahead lets a click reach the point
    // where both are hit; within each group the list order is kept.
    std::vector<CPgObject*> order;
    order.reserve(m_children.size());
    for (CPgObject* c : m_children)
        if (c->GetBaseTypeCode() == TC_POINT)
            order.push_back(c);
    for (CPgObject* c : m_children)
        if (c->GetBaseTypeCode() != TC_POINT)
            order.push_back(c);
    return order;
}

// Children are tried before the figure's own corners and edges, so a child lying under a corner
// handle wins. The hit child and the hit code are kept in members, and the handle drag methods
// later go by that code.
int CPgFigure::HitTest(int x, int y)
{
    m_nHitCode = HIT_NONE;
    for (CPgObject* child : ChildrenPointsFirst()) {
        if (child->HitTest(x, y) != HIT_NONE) {
            // With Ctrl held the hit may be a part inside a child, such as an end point. If no
            // part is found there, the child itself is taken.
            m_pHitChild = CtrlHeld() ? FindPointAt(x, y) : child;
            if (!m_pHitChild)
                m_pHitChild = child;
            m_nHitCode = HIT_PART;
            return HIT_PART;
        }
    }
    m_pHitChild = nullptr;
    const CRect rc = GetBoundRect();
    if (!rc.Contains(x, y))
        return HIT_NONE;
    const auto corners = GetCornerPoints(rc.left, rc.top, rc.right, rc.bottom, 4);
    for (int i = 0; i < 4; ++i) {
        if (IsNearPoint(corners[std::size_t(i)].x, corners[std::size_t(i)].y, x, y, 0, 4)) {
            // The codes number the corners the way HandleDrag reads them: 100 top left, 101 top
            // right, 102 bottom left, 103 bottom right.
            m_nHitCode = 100 + i;
            return HIT_HANDLE;
        }
    }
    const CRect bands[4] = {
        CRect(rc.left, rc.top - 6, rc.right, rc.top + 6),
        CRect(rc.left - 6, rc.top, rc.left + 6, rc.bottom),
        CRect(rc.right - 6, rc.top, rc.right + 6, rc.bottom),
        CRect(rc.left, rc.bottom - 6, rc.right, rc.bottom + 6),
    };
    for (const CRect& band : bands) {
        if (band.Contains(x, y)) {
            m_nHitCode = HIT_EDGE;
            return HIT_EDGE;
        }
    }
    return HIT_NONE;
}

// Goes over the children twice, so that a point anywhere under the cursor is preferred to a part
// of another kind in an earlier child.
CPgObject* CPgFigure::FindPointAt(int x, int y)
{
    for (CPgObject* child : m_children) {
        if (child->HitTest(x, y) == HIT_NONE)
            continue;
        CPgObject* part = child->HitPart(x, y);
        if (part && part->GetBaseTypeCode() == TC_POINT)
            return part;
    }
    for (CPgObject* child : m_children) {
        if (child->HitTest(x, y) == HIT_NONE)
            continue;
        if (CPgObject* part = child->HitPart(x, y))
            return part;
    }
    return nullptr;
}

// A plain click replaces the selection, and one on empty ground clears it; with Shift the hit
// object is toggled and a miss changes nothing. With Ctrl the object found can be a part, so
// m_selected may hold objects that are not in m_children.
void CPgFigure::ClickChild(int flags, int x, int y)
{
    CSlateBase* found = nullptr;
    if (flags & MK_CONTROL) {
        found = FindPointAt(x, y);
    } else {
        for (CPgObject* child : ChildrenPointsFirst()) {
            if (child->HitTest(x, y) != HIT_NONE) {
                found = child;
                break;
            }
        }
    }
    const bool shift = (flags & MK_SHIFT) != 0;
    if (!found) {
        if (!shift)
            DeselectAllChildren();
        return;
    }
    if (!shift) {
        DeselectAllChildren();
        SelectChild(found);
    } else if (IsChildSelected(found)) {
        DeselectChild(found);
    } else {
        SelectChild(found);
    }
}

int CPgFigure::HitTestSelectedChildren(int, int x, int y)
{
    for (CSlateBase* child : m_selected) {
        const int code = child->HitTest(x, y);
        if (code == HIT_EDGE || code == HIT_HANDLE || code == HIT_ROTATE)
            return code;
    }
    return HIT_NONE;
}

// ---- Children ------------------------------------------------------------------

bool CPgFigure::RemoveChild(CSlateBase* child)
{
    // Takes the child out of each list and member that points to it before deleting it. Objects
    // built on the child are not touched here; RemoveWithDependents and DeleteSelectedChildren
    // remove those along with it.
    DeselectChild(child);
    const auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end())
        return false;
    CPgObject* obj = *it;
    m_children.erase(it);
    UnindexChild(obj);
    std::erase(m_dependents, obj);
    if (m_pHitChild == child)
        m_pHitChild = nullptr;
    if (m_pNewChild == obj)
        m_pNewChild = nullptr;
    if (m_pNewChild2 == obj)
        m_pNewChild2 = nullptr;
    if (m_pNewChild3 == obj)
        m_pNewChild3 = nullptr;
    delete obj;
    RecomputeBounds();
    return true;
}

// The child needs its final identifier before this call, because it is indexed at once; a later
// change has to go through ChangeId. The figure owns the child from here on, and the child becomes
// the only selected one.
void CPgFigure::AddChild(CPgObject* child)
{
    if (!child)
        return;
    child->SetOwner(this);
    m_children.push_back(child);
    IndexChild(child);
    DeselectAllChildren();
    SelectChild(child);
    RecomputeBounds();
    m_nMode = FM_SELECTED;
    AddDirty(child->GetInvalidRect());
    m_pNewChild = nullptr;
}

// Expects the list to be in identifier order already and puts the child after any equal
// identifier. It neither sets the owner nor indexes the child.
void CPgFigure::InsertById(CPgObject* child)
{
    const auto pos = std::upper_bound(m_children.begin(), m_children.end(), child,
                                      [](const CPgObject* a, const CPgObject* b) { return a->GetId() < b->GetId(); });
    m_children.insert(pos, child);
}

// Moves the children of the other figure into this one and disposes of the emptied figure, so the
// caller must treat that pointer as gone.
void CPgFigure::MergeFigure(CPgFigure* other)
{
    if (!other || other == this)
        return;
    // Both lists are in identifier order: one merge keeps them so.
    std::vector<CPgObject*> incoming = other->m_children;
    std::stable_sort(incoming.begin(), incoming.end(),
                     [](const CPgObject* a, const CPgObject* b) { return a->GetId() < b->GetId(); });
    for (CPgObject* child : incoming)
        child->SetOwner(this);
    std::vector<CPgObject*> merged;
    merged.reserve(m_children.size() + incoming.size());
    std::merge(m_children.begin(), m_children.end(), incoming.begin(), incoming.end(), std::back_inserter(merged),
               [](const CPgObject* a, const CPgObject* b) { return a->GetId() < b->GetId(); });
    m_children.swap(merged);
    for (CPgObject* child : incoming)
        IndexChild(child);

    // The selection is copied first, because deselecting in the other figure empties its list and
    // the same children are to be selected here.
    const std::vector<CSlateBase*> selected = other->m_selected;
    other->DeselectAllChildren();
    for (CSlateBase* child : selected)
        SelectChild(child);

    CDocServices* doc = Doc();
    if (doc && other->IsSelected())
        doc->AddToSelection(this);
    // The destructor deletes whatever is still in m_children, so the list must be empty before the
    // other figure goes, or the children just taken over would be destroyed with it.
    other->m_children.clear();
    other->m_index.clear();
    other->m_indexed.clear();
    other->m_dependents.clear();
    other->m_pHitChild = nullptr;
    if (doc)
        doc->DeleteObject(other);
    else
        delete other;
    RecomputeBounds();
}

std::vector<CPgObject*> CPgFigure::ChildrenInIdOrder() const
{
    // The usual case, a list already in order, costs one pass and no sort. The result is a copy,
    // so callers may change m_children while they use it.
    const bool sorted = std::is_sorted(m_children.begin(), m_children.end(),
                                       [](const CPgObject* a, const CPgObject* b) { return a->GetId() < b->GetId(); });
    std::vector<CPgObject*> order = m_children;
    if (!sorted)
        std::stable_sort(order.begin(), order.end(),
                         [](const CPgObject* a, const CPgObject* b) { return a->GetId() < b->GetId(); });
    return order;
}

std::vector<CPgObject*> CPgFigure::DependentsOf(const std::vector<CPgObject*>& roots) const
{
    // One pass in identifier order: a child depends on a root when one of its
    // parents is marked, or one of its own parts is a root. A part is marked when
    // it, or an owner above it, is marked.
    // The marks live as long as this pass: nodes come from one arena, freed at once.
    std::pmr::monotonic_buffer_resource arena;
    std::pmr::unordered_set<const CSlateBase*> marked(&arena);
    marked.reserve(m_children.size() + roots.size());
    marked.insert(roots.begin(), roots.end());
    const auto isMarked = [&](const CPgObject* p) {
        const CSlateBase* o = p;
        // Climbs from a parent through its owners, so a line drawn to the end point of a marked
        // line counts as resting on that line. The climb stops at this figure and after 16 steps.
        for (int depth = 0; o && o != this && depth < 16; ++depth, o = o->GetOwner())
            if (marked.count(o))
                return true;
        return false;
    };
    std::vector<CPgObject*> result;
    for (CPgObject* child : ChildrenInIdOrder()) {
        if (marked.count(child))
            continue;
        // Each callback captures two references, so std::function keeps it inline.
        struct Probe {
            const CPgObject* child;
            bool depends;
        } probe{child, false};
        child->ForEachParent([&probe, &isMarked](CPgObject* p) {
            probe.depends = probe.depends || (p && p != probe.child && isMarked(p));
        });
        bool depends = probe.depends;
        if (!depends)
            ForEachPartDeep(child, [&](CPgObject* part) { depends = depends || marked.count(part) != 0; });
        if (depends) {
            marked.insert(child);
            result.push_back(child);
        }
    }
    return result;
}

// Adds to the list, so several moved children can share one set of dependents. Both lists are in
// identifier order, as set_union needs, and a line resting on two moved points enters once. Listed
// twice, it would have its XOR outline drawn twice and so vanish.
void CPgFigure::CollectDependents(CPgObject* obj)
{
    if (!obj)
        return;
    std::vector<CPgObject*> found = DependentsOf({obj});
    if (m_dependents.empty()) {
        m_dependents = std::move(found);
        return;
    }
    std::vector<CPgObject*> merged;
    merged.reserve(m_dependents.size() + found.size());
    const auto byId = [](const CPgObject* a, const CPgObject* b) { return a->GetId() < b->GetId(); };
    std::set_union(m_dependents.begin(), m_dependents.end(), found.begin(), found.end(), std::back_inserter(merged),
                   byId);
    m_dependents.swap(merged);
}

// Uses only the first entry of the list; the rest is replaced by the children that report a
// dependency on it.
void CPgFigure::CollectClosure(std::vector<CPgObject*>& list) const
{
    if (list.empty())
        return;
    CPgObject* p = list.front();
    list.assign(1, p);
    for (CPgObject* c : m_children)
        if (c != p && c->DependsOn(p->GetId()))
            list.push_back(c);
}

// The list is in identifier order, so an object is recomputed after the listed ones it rests on.
// With bDraw the new outlines are drawn but the old ones are not erased: DrawDependentsOutline
// must have been called before anything moved.
void CPgFigure::RecomputeDependents(bool bDraw)
{
    // One context for the whole step; each outline would otherwise open its own.
    std::optional<CClientDC> dc;
    if (bDraw)
        dc.emplace();
    for (CPgObject* obj : m_dependents) {
        obj->Recompute();
        if (bDraw)
            obj->DrawOutline();
    }
    // While dragging only XOR outlines change; the repaint comes once at the end.
    if (!bDraw)
        AddInvalidToDocument();
}

void CPgFigure::DrawDependentsOutline(bool bDraw)
{
    if (!bDraw)
        return;
    CClientDC dc;
    for (CPgObject* obj : m_dependents)
        obj->DrawOutline();
}

void CPgFigure::DrawDependentsAndTrackers(bool bDraw)
{
    DrawDependentsOutline(bDraw);
    if (bDraw)
        for (CSlateBase* child : m_selected)
            if (child->IsSelected())
                child->DrawTracker();
    AddInvalidToDocument();
}

bool CPgFigure::RemoveWithDependents(CSlateBase* target)
{
    const auto it = std::find(m_children.begin(), m_children.end(), target);
    if (it == m_children.end())
        return false;
    // The dependents are gathered before the first removal, since the search reads the parents of
    // objects that are about to be deleted.
    std::vector<CPgObject*> doomed = DependentsOf({*it});
    doomed.insert(doomed.begin(), *it);
    for (CPgObject* obj : doomed)
        RemoveChild(obj);
    RecomputeBounds();
    return !doomed.empty();
}

bool CPgFigure::DeleteSelectedChildren()
{
    // Roots are copied out of the selection because RemoveChild changes it while the loop runs.
    // Selected parts are passed over, as they belong to their child and cannot be removed alone.
    // Dependents are deleted ahead of the roots they rest on.
    std::vector<CPgObject*> roots;
    for (CSlateBase* s : m_selected)
        if (auto it = std::find(m_children.begin(), m_children.end(), s); it != m_children.end())
            roots.push_back(*it);
    std::vector<CPgObject*> doomed = DependentsOf(roots);
    doomed.insert(doomed.end(), roots.begin(), roots.end());
    for (CPgObject* obj : doomed)
        RemoveChild(obj);
    m_selected.clear();
    return !doomed.empty();
}

// ---- Journal --------------------------------------------------------------------

bool CPgFigure::JournalRecording() const
{
    CDocServices* doc = Doc();
    return doc && doc->Journal().IsEnabled();
}

// Reshaping works on the first selected child, and only on free or adjustable ones.
CPgObject* CPgFigure::ReshapableChild() const
{
    if (m_selected.empty())
        return nullptr;
    auto* child = static_cast<CPgObject*>(m_selected.front());
    return child->GetLevel() == 0 || child->GetLevel() == 1 ? child : nullptr;
}

// A child drag records its step at its first real move in a part drag.
bool CPgFigure::DragRecordDue() const
{
    // ChildMove also serves the arrow keys and the journal replay, so the interaction state is
    // part of the test. The open flag keeps a drag from starting a second record.
    const CDocServices* doc = Doc();
    return !m_bDragRecordOpen && JournalRecording() && doc->GetState() == InteractionState::ChildDrag
        && doc->GetDragCount() == 1;
}

// Writes the selection and the kind of drag, then leaves the record open: the caller adds the data
// for that kind, and the matching end method closes it. The document is used unchecked because
// DragRecordDue has already required it.
void CPgFigure::OpenDragRecord(ChildDragOp subOp)
{
    CDocServices* doc = Doc();
    doc->Journal().BeginUndoRecord(JournalOp::ChildDrag);
    doc->RecordSelectionUndo(JournalOp::Selection, 1);
    doc->Journal().WriteUndoInt(ToCode(subOp));
    m_bDragRecordOpen = true;
}

// ---- Part drag --------------------------------------------------------------------

int CPgFigure::BeginPartDrag(int flags, int x, int y)
{
    m_ptDragStart = m_ptDragLast = CPoint(x, y);
    ClearDependents();
    m_bDragRecordOpen = false;
    m_bPartDragMoved = false;
    // Shift and Ctrl are for changing the selection, so the press is handled as if nothing were
    // selected yet and cannot start a drag.
    if (flags & (MK_SHIFT | MK_CONTROL))
        m_nMode = FM_IDLE;
    if (m_nMode == FM_SELECTED) {
        // A drag starts only on an edge, a handle or a rotation mark of a child that is already
        // selected. A press elsewhere goes to ClickChild and the mode stays FM_SELECTED or
        // FM_IDLE, for which PartDrag does nothing.
        switch (HitTestSelectedChildren(flags, x, y)) {
        case HIT_EDGE:
            m_nMode = FM_MOVE;
            BeginChildMove(flags, x, y);
            break;
        case HIT_HANDLE:
            m_nMode = FM_RESHAPE;
            BeginChildHandleDrag(flags, x, y);
            break;
        case HIT_ROTATE:
            m_nMode = FM_ROTATE;
            BeginChildRotate(flags, x, y);
            break;
        default:
            ClickChild(flags, x, y);
            if (m_selected.empty())
                m_nMode = FM_IDLE;
            break;
        }
    } else if (m_nMode == FM_IDLE) {
        ClickChild(flags, x, y);
        if (!m_selected.empty())
            m_nMode = FM_SELECTED;
    }
    return 0;
}

int CPgFigure::PartDrag(int flags, int x, int y)
{
    // A repeated mouse position is dropped before the moved flag is set, so a press with no real
    // movement still counts as a plain click in EndPartDrag.
    if (CPoint(x, y) == m_ptDragLast)
        return 0;
    m_bPartDragMoved = true;
    switch (m_nMode) {
    case FM_MOVE: ChildMove(flags, x, y); break;
    case FM_RESHAPE: ChildHandleDrag(flags, x, y); break;
    case FM_ROTATE: ChildRotate(flags, x, y); break;
    default: break;
    }
    m_ptDragLast = CPoint(x, y);
    return 0;
}

int CPgFigure::EndPartDrag(int flags, int x, int y)
{
    if (!m_bPartDragMoved) {
        // A press and release without a move changes nothing and records nothing, so
        // what rests on the child is not recomputed either: after the figure was moved
        // a recomputation can land a unit away from where the move put it. Only the
        // outlines drawn at the press go.
        DrawDependentsOutline(true);
        AddInvalidToDocument();
    } else {
        switch (m_nMode) {
        case FM_MOVE: EndChildMove(flags, x, y); break;
        case FM_RESHAPE: EndChildHandleDrag(flags, x, y); break;
        case FM_ROTATE: EndChildRotate(flags, x, y); break;
        default: break;
        }
    }
    m_nMode = FM_SELECTED;
    return 0;
}

// ---- Moving, reshaping and rotating children -----------------------------------------

void CPgFigure::BeginChildMove(int flags, int x, int y)
{
    ClearDependents();
    for (CSlateBase* s : m_selected) {
        auto* child = static_cast<CPgObject*>(s);
        // Only objects of level 0 are moved by hand. Those of other levels get their place from
        // their parents and follow as dependents, here and in the two methods below.
        if (child->GetLevel() != 0)
            continue;
        child->BeginMove(flags, x, y);
        child->DrawOutline();
        CollectDependents(child);
    }
    DrawDependentsAndTrackers(true);
    m_ptDragStart = m_ptDragLast = CPoint(x, y);
    m_bDragRecordOpen = false;
}

void CPgFigure::ChildMove(int flags, int x, int y)
{
    CDocServices* doc = Doc();
    // The start point goes into the record now, and EndChildMove adds the release point. These two
    // positions are enough for undo, which repeats the move backwards.
    if (DragRecordDue()) {
        OpenDragRecord(ChildDragOp::Move);
        doc->Journal().WriteUndoInt(m_ptDragStart.x);
        doc->Journal().WriteUndoInt(m_ptDragStart.y);
    }
    // The order matters for the XOR outlines: those of the dependents are erased while their
    // parents still have the old positions, each child is moved between two drawings, and then the
    // dependents are recomputed and drawn at the new place.
    DrawDependentsOutline(true);
    for (CSlateBase* s : m_selected) {
        auto* child = static_cast<CPgObject*>(s);
        if (child->GetLevel() != 0)
            continue;
        child->DrawOutline();
        child->MoveDrag(flags, x, y);
        child->DrawOutline();
    }
    RecomputeDependents(true);
    m_ptDragLast = CPoint(x, y);
}

void CPgFigure::EndChildMove(int flags, int x, int y)
{
    CDocServices* doc = Doc();
    if (m_bDragRecordOpen && doc) {
        doc->Journal().WriteUndoInt(x);
        doc->Journal().WriteUndoInt(y);
        doc->Journal().EndUndoRecord();
        m_bDragRecordOpen = false;
    }
    DrawDependentsOutline(true);
    for (CSlateBase* s : m_selected) {
        auto* child = static_cast<CPgObject*>(s);
        if (child->GetLevel() == 0)
            child->EndMove(flags, x, y);
    }
    // Passing false recomputes the dependents for the final position without outlines and marks
    // the area for repainting.
    RecomputeDependents(false);
    RecomputeBounds();
}

// Reduces the selection to the first child hit at this position, or to nothing. The survivor is
// then the front entry, which is where ReshapableChild and the rotate methods look. The loop runs
// over a copy because DeselectChild erases from the list.
CPgObject* CPgFigure::KeepFirstSelectedHit(int x, int y)
{
    CPgObject* keep = nullptr;
    for (CSlateBase* s : m_selected) {
        if (s->HitTest(x, y) != HIT_NONE) {
            keep = static_cast<CPgObject*>(s);
            break;
        }
    }
    for (CSlateBase* s : std::vector<CSlateBase*>(m_selected))
        if (s != keep)
            DeselectChild(s);
    return keep;
}

void CPgFigure::BeginChildHandleDrag(int flags, int x, int y)
{
    ClearDependents();
    m_bDragRecordOpen = false;
    CPgObject* keep = KeepFirstSelectedHit(x, y);
    if (!keep || (keep->GetLevel() != 0 && keep->GetLevel() != 1))
        return;
    keep->BeginHandleDrag(x, y);
    keep->DrawOutline();
    CollectDependents(keep);
    DrawDependentsAndTrackers(true);
}

void CPgFigure::ChildHandleDrag(int flags, int x, int y)
{
    CPgObject* child = ReshapableChild();
    if (!child)
        return;
    if (DragRecordDue()) {
        OpenDragRecord(ChildDragOp::Reshape);
        // The child saves its state before HandleDrag changes it, so this has to stay ahead of the
        // drawing and dragging below.
        child->WriteUndo(ToCode(JournalOp::Reshape));
    }
    DrawDependentsOutline(true);
    child->DrawOutline();
    child->HandleDrag(x, y);
    child->DrawOutline();
    RecomputeDependents(true);
}

void CPgFigure::EndChildHandleDrag(int flags, int x, int y)
{
    CPgObject* child = ReshapableChild();
    if (!child)
        return;
    DrawDependentsOutline(true);
    child->EndHandleDrag(x, y);
    RecomputeDependents(false);
    RecomputeBounds();
    if (m_bDragRecordOpen) {
        if (CDocServices* doc = Doc())
            doc->Journal().EndUndoRecord();
        m_bDragRecordOpen = false;
    }
}

void CPgFigure::BeginChildRotate(int flags, int x, int y)
{
    ClearDependents();
    m_bDragRecordOpen = false;
    CPgObject* keep = KeepFirstSelectedHit(x, y);
    const CDocServices* doc = Doc();
    if (!keep || !doc || !doc->IsRotateMode() || !keep->IsRotatable())
        return;
    keep->BeginRotate(flags, x, y);
    // Dragging the pivot leaves the child's shape alone, so no outlines are drawn and no
    // dependents gathered. ChildRotate and EndChildRotate make the same distinction; otherwise
    // they would draw outlines that have no partner to erase them.
    if (keep->GetHitCode() == HIT_PIVOT)
        return;
    keep->DrawOutline();
    CollectDependents(keep);
    DrawDependentsAndTrackers(true);
}

void CPgFigure::ChildRotate(int flags, int x, int y)
{
    CDocServices* doc = Doc();
    if (m_selected.empty() || !doc || !doc->IsRotateMode())
        return;
    auto* child = static_cast<CPgObject*>(m_selected.front());
    if (!child->IsRotatable())
        return;
    if (DragRecordDue()) {
        OpenDragRecord(ChildDragOp::Rotate);
        child->WriteUndo(ToCode(JournalOp::Rotate));
    }
    const bool pivot = child->GetHitCode() == HIT_PIVOT;
    if (!pivot) {
        child->DrawOutline();
        DrawDependentsOutline(true);
    }
    child->RotateDrag(x, y);
    if (!pivot) {
        child->DrawOutline();
        RecomputeDependents(true);
    }
}

void CPgFigure::EndChildRotate(int flags, int x, int y)
{
    CDocServices* doc = Doc();
    if (!m_selected.empty() && doc && doc->IsRotateMode()) {
        auto* child = static_cast<CPgObject*>(m_selected.front());
        if (child->IsRotatable()) {
            const bool pivot = child->GetHitCode() == HIT_PIVOT;
            if (!pivot) {
                child->DrawOutline();
                DrawDependentsOutline(true);
            }
            child->EndRotate();
            if (!pivot) {
                child->DrawOutline();
                RecomputeDependents(false);
            }
            if (m_bDragRecordOpen)
                doc->Journal().EndUndoRecord();
        }
    }
    m_bDragRecordOpen = false;
    RecomputeBounds();
}

// ---- Moving and stretching the whole figure ------------------------------------------

void CPgFigure::BeginMove(int flags, int x, int y)
{
    AddInvalidToDocument();
    DrawTracker();
    // Each child takes part in this move, so nothing has to be recomputed from parents afterwards.
    ClearDependents();
    for (CPgObject* child : m_children) {
        child->DrawOutline();
        child->BeginMove(flags, x, y);
    }
    for (CSlateBase* child : m_selected)
        child->DrawTracker();
}

// Three separate passes are needed, because an outline can depend on other children: a
// perpendicular may start at a point that is itself a child. Were that point moved first, erasing
// the line would draw it at a place where it never was.
void CPgFigure::MoveDrag(int flags, int x, int y)
{
    for (CPgObject* child : m_children)
        child->DrawOutline();
    for (CPgObject* child : m_children)
        child->MoveDrag(flags, x, y);
    for (CPgObject* child : m_children)
        child->DrawOutline();
}

void CPgFigure::EndMove(int flags, int x, int y)
{
    for (CPgObject* child : m_children)
        child->EndMove(flags, x, y);
    RecomputeBounds();
    AddInvalidToDocument();
}

// Both rectangles are those of the children, without the margin of 16 units around the frame. The
// first is the one saved when the stretch began, not the one of the last step.
void CPgFigure::StretchChildren(const CRect& from, const CRect& to)
{
    for (CPgObject* child : m_children) {
        child->DrawOutline();
        child->Stretch(from.left, from.top, from.right, from.bottom, to.left, to.top, to.right, to.bottom);
        child->DrawOutline();
    }
}

void CPgFigure::BeginHandleDrag(int x, int y)
{
    if (m_nHitCode < 100 || m_nHitCode > 103)
        return;
    ClearDependents();
    m_nMode = FM_RESHAPE;
    AddInvalidToDocument();
    // Saved once for the whole drag; each HandleDrag works from this rectangle and the start
    // point, so steps do not build on rounded results.
    m_rcStretch = GetBoundRect().Inflated(-16);
    // A figure 200 wide and 100 high has the ratio 2.0. Without height the ratio is set to 1.0 to
    // avoid a division by zero.
    m_dAspect = m_rcStretch.Height() != 0 ? double(m_rcStretch.Width()) / m_rcStretch.Height() : 1.0;
    for (CPgObject* child : m_children) {
        child->DrawOutline();
        child->BeginStretch();
    }
    DrawOutline();
    m_ptDragStart = m_ptDragLast = CPoint(x, y);
}

void CPgFigure::HandleDrag(int x, int y)
{
    if (m_nHitCode < 100 || m_nHitCode > 103)
        return;
    DrawOutline();
    const CRect s = m_rcStretch;
    // The sums are done in 64 bits, so a far drag cannot overflow before ClampUnits brings the
    // edges back to int.
    const std::int64_t dx = std::int64_t(x) - m_ptDragStart.x;
    const std::int64_t dy = std::int64_t(y) - m_ptDragStart.y;
    const bool left = m_nHitCode == 100 || m_nHitCode == 102;
    const bool top = m_nHitCode == 100 || m_nHitCode == 101;
    // The dragged corner moves, the opposite one stays.
    std::int64_t l = s.left, t = s.top, r = s.right, b = s.bottom;
    (left ? l : r) += dx;
    (top ? t : b) += dy;
    const double a = m_dAspect;
    const std::int64_t widthH = r - l;
    const std::int64_t height = b - t;
    const std::optional<int> widthV = RoundR(a * double(height));
    bool ok = widthV.has_value() && a > 0;
    if (ok) {
        // Keeps the proportions by letting the smaller change win. From 200 by 100, dragging the
        // lower right corner by (40,50) gives 240 by 150; that height would need a width of 300,
        // so the height is cut to 120. Dragging by (100,10) gives 300 by 110, and the width is cut
        // to 220.
        if (widthH <= *widthV) {
            const std::optional<int> h = RoundR(double(widthH) / a);
            ok = h.has_value();
            if (ok)
                (top ? t : b) = top ? b - *h : t + *h;
        } else {
            (left ? l : r) = left ? r - *widthV : l + *widthV;
        }
    }
    const CRect to(ClampUnits(l), ClampUnits(t), ClampUnits(r), ClampUnits(b));
    if (!ok || to.left >= to.right || to.bottom < to.top) {
        const CRect back = m_rcStretch.Inflated(16);
        CSlateBase::SetBoundRect(back.left, back.top, back.right, back.bottom);
        return;
    }
    StretchChildren(m_rcStretch, to);
    const CRect frame = to.Inflated(16);
    CSlateBase::SetBoundRect(frame.left, frame.top, frame.right, frame.bottom);
    DrawOutline();
}

void CPgFigure::EndHandleDrag(int x, int y)
{
    if (m_nHitCode < 100 || m_nHitCode > 103)
        return;
    DrawOutline();
    for (CPgObject* child : m_children)
        child->EndStretch();
    RecomputeBounds();
    AddInvalidToDocument();
    m_nHitCode = HIT_NONE;
    m_nMode = FM_SELECTED;
}

// Serves a stretch that is driven from outside through Stretch and EndStretch, not by the figure's
// own corners, so no outline or start point is set up.
void CPgFigure::BeginStretch()
{
    m_rcStretch = GetBoundRect().Inflated(-16);
    m_dAspect = m_rcStretch.Height() != 0 ? double(m_rcStretch.Width()) / m_rcStretch.Height() : 1.0;
    for (CPgObject* child : m_children)
        child->BeginStretch();
}

// The old rectangle passed in is ignored in favour of the one saved by BeginStretch. The new one
// includes the frame margin, which is taken off for the children.
void CPgFigure::Stretch(int, int, int, int, int newL, int newT, int newR, int newB)
{
    ClearDependents();
    const CRect to = CRect(newL, newT, newR, newB).Inflated(-16);
    StretchChildren(m_rcStretch, to);
    CSlateBase::SetBoundRect(newL, newT, newR, newB);
}

void CPgFigure::EndStretch()
{
    for (CPgObject* child : m_children)
        child->EndStretch();
    RecomputeBounds();
    AddInvalidToDocument();
    m_nHitCode = HIT_NONE;
    m_nMode = FM_SELECTED;
}

// ---- Keyboard and properties ------------------------------------------------------------

bool CPgFigure::OnArrowKey(int vk, int, int step)
{
    ClearDependents();
    int dx = 0, dy = 0;
    switch (vk) {
    case VK_LEFT: dx = -step; break;
    case VK_UP: dy = -step; break;
    case VK_RIGHT: dx = step; break;
    case VK_DOWN: dy = step; break;
    case VK_DELETE: {
        bool result = true;
        if (!m_selected.empty()) {
            result = DeleteSelectedChildren();
        } else {
            // Loops over a copy, since RemoveChild takes each child out of the list.
            for (CPgObject* child : std::vector<CPgObject*>(m_children))
                RemoveChild(child);
        }
        RecomputeBounds();
        return result;
    }
    default:
        return false;
    }
    if (!m_selected.empty()) {
        // Plays a short drag from (0,100) to (dx, 100 + dy). Only the difference between the
        // positions counts: with a step of 5, the right arrow moves by (5,0). Dependents are
        // recomputed on the way, as with the mouse.
        BeginChildMove(0, 0, 100);
        ChildMove(0, dx, 100 + dy);
        EndChildMove(0, dx, 100 + dy);
    } else {
        BeginMove(0, 0, 100);
        MoveDrag(0, dx, 100 + dy);
        EndMove(0, dx, 100 + dy);
    }
    return true;
}

int CPgFigure::EditProperties(int flags, int x, int y)
{
    if (m_selected.empty())
        return 0;
    CDocServices* doc = Doc();
    const bool record = JournalRecording();
    // Stores the count, then an identifier and the old state for each selected object, the order
    // in which ReadUndo takes them. It has to be called before attributes change.
    const auto writeEntry = [&] {
        if (!record)
            return;
        doc->Journal().BeginUndoRecord(JournalOp::Properties);
        doc->RecordSelectionUndo(JournalOp::Selection, 1);
        doc->Journal().WriteUndoInt(std::int32_t(m_selected.size()));
        for (CSlateBase* s : m_selected) {
            doc->Journal().WriteUndoInt(s->GetId());
            s->WriteUndo(ToCode(JournalOp::Properties));
        }
    };
    if (m_selected.size() == 1) {
        // A single child runs its own dialog, so its old state must be recorded before the outcome
        // is known. For several objects the sheet is shown first, and a cancelled one never opens
        // a record.
        writeEntry();
        m_selected.front()->EditProperties(flags, x, y);
        RecomputeBounds();
        AddInvalidToDocument();
        // The child closes the step on OK; one still open was cancelled.
        if (record && doc->Journal().IsOpen())
            doc->Journal().AbandonUndoRecord();
        return 0;
    }
    bool allPoints = true;
    for (CSlateBase* s : m_selected)
        allPoints = allPoints && s->GetBaseTypeCode() == TC_POINT;
    if (allPoints) {
        CPointAttrPage page(0, 0, 0, 0);
        CSheetData sheet{LoadString(IDS_SET_ATTRIBUTE), {&page}, 0};
        if (GetDialogHost().RunSheet(sheet) != IDOK)
            return 0;
        writeEntry();
        for (CSlateBase* s : m_selected)
            ApplyPointAttributes(static_cast<CPgObject*>(s), page.m_nDisplayRadius, page.m_nPrintRadius,
                                 page.m_crColor);
    } else {
        CLineAttrPage page(IDS_SET_ATTRIBUTE_PAGE, true);
        CSheetData sheet{LoadString(IDS_SET_ATTRIBUTE), {&page}, 0};
        if (GetDialogHost().RunSheet(sheet) != IDOK)
            return 0;
        page.Apply();
        writeEntry();
        for (CSlateBase* s : m_selected) {
            // The line page has nothing to give to points, so those in a mixed selection keep
            // their attributes.
            if (s->GetBaseTypeCode() == TC_POINT)
                continue;
            auto* obj = static_cast<CPgObject*>(s);
            obj->SetLineAttr(page.m_attr);
            obj->SetFillColor(page.FillResult());
            obj->SpreadAttributes(0);
        }
    }
    RecomputeBounds();
    AddInvalidToDocument();
    if (record)
        doc->Journal().EndUndoRecord();
    return 0;
}

// ---- Journal payloads ---------------------------------------------------------------------

namespace {

CUndoJournal* Journal()
{
    CDocServices* doc = Doc();
    return doc ? &doc->Journal() : nullptr;
}

// Without a journal this gives 0, so the loops that read a count from it do not run.
std::int32_t ReadWord(bool bRedo)
{
    CUndoJournal* j = Journal();
    return j ? (bRedo ? j->ReadRedoInt() : j->ReadUndoInt()) : 0;
}

void WriteWord(bool bRedo, std::int32_t v)
{
    if (CUndoJournal* j = Journal())
        bRedo ? j->WriteRedoInt(v) : j->WriteUndoInt(v);
}

} // namespace

void CPgFigure::AppendChild(CPgObject* child)
{
    child->SetOwner(this);
    m_children.push_back(child);
    IndexChild(child);
}

void CPgFigure::WriteSelectedIds(bool bRedo)
{
    WriteWord(bRedo, std::int32_t(m_selected.size()));
    for (CSlateBase* s : m_selected)
        WriteWord(bRedo, s->GetId());
}

// Each identifier is read even when its object cannot be found; the miss is reported and the words
// that follow stay in step.
void CPgFigure::ReadSelectedIds(bool bRedo)
{
    DeselectAllChildren();
    const int n = ReadWord(bRedo);
    for (int i = 0; i < n && i < kMaxRecordCount; ++i)
        if (CPgObject* child = FindChildOrPart(ReadWord(bRedo)))
            SelectChild(child);
        else if (CDocServices* doc = Doc())
            doc->NoteReplayMiss();
}

void CPgFigure::ReadJournalChildren(bool bRedo, int op)
{
    const int n = ReadWord(bRedo);
    for (int i = 0; i < n && i < kMaxRecordCount; ++i) {
        CPgObject* child = CreateChild(ReadWord(bRedo));
        // An unknown type code ends the reading: without the object there is no telling how long
        // its data is, so what follows could not be located.
        if (!child)
            return;
        // In the list before it reads, so its parents resolve through this figure.
        m_children.push_back(child);
        bRedo ? child->ReadRedo(op) : child->ReadUndo(op);
        IndexChild(child);
    }
}

void CPgFigure::WriteUndo(int op)
{
    switch (ToJournalOp(op)) {
    case JournalOp::Create:
        WriteWord(false, m_nMode);
        WriteSelectedIds(false);
        break;
    case JournalOp::Delete: {
        CSlateBase::WriteUndo(op);
        // The selected children with what rests on them, or every child.
        std::vector<CPgObject*> roots;
        // Parts selected with Ctrl fail the owner test and are not roots, because they are not
        // children of this figure.
        for (CSlateBase* s : m_selected)
            if (IsPlaneObjectCode(s->GetTypeCode()) && s->GetOwner() == this)
                roots.push_back(static_cast<CPgObject*>(s));
        std::vector<CPgObject*> written = roots.empty() ? ChildrenInIdOrder() : DependentsOf(roots);
        if (!roots.empty()) {
            // DependentsOf leaves out the roots, so they are added and the whole is sorted again.
            // ReadJournalChildren then creates an object after those it is built on, which its
            // parents need in order to be found.
            written.insert(written.end(), roots.begin(), roots.end());
            std::sort(written.begin(), written.end(),
                      [](const CPgObject* a, const CPgObject* b) { return a->GetId() < b->GetId(); });
        }
        WriteWord(false, std::int32_t(written.size()));
        for (CPgObject* child : written) {
            WriteWord(false, child->GetTypeCode());
            child->WriteUndo(ToCode(JournalOp::Delete));
        }
        WriteSelectedIds(false);
        WriteWord(false, m_nMode);
        break;
    }
    case JournalOp::Selection:
        WriteSelectedIds(false);
        break;
    case JournalOp::Merge:
        WriteWord(false, m_nMode);
        WriteWord(false, std::int32_t(m_children.size()));
        for (CPgObject* child : m_children)
            WriteWord(false, child->GetId());
        WriteSelectedIds(false);
        break;
    default:
        break;
    }
}

void CPgFigure::ReadUndo(int op)
{
    CDocServices* doc = Doc();
    switch (ToJournalOp(op)) {
    case JournalOp::Create: {
        DeselectAllChildren();
        m_nMode = ReadWord(false);
        ReadSelectedIds(false);
        break;
    }
    case JournalOp::Delete: {
        DeselectAllChildren();
        CSlateBase::ReadUndo(op);
        ReadJournalChildren(false, ToCode(JournalOp::Delete));
        ReadSelectedIds(false);
        m_nMode = ReadWord(false);
        RecomputeBounds();
        break;
    }
    case JournalOp::Selection:
        ReadSelectedIds(false);
        break;
    case JournalOp::ChildDrag: {
        CUndoJournal* j = Journal();
        const std::int32_t sub = ReadWord(false);
        // The redo data is written while the undo data is read, in the same layout, because this
        // is the last moment at which both are at hand.
        WriteWord(true, sub);
        if (ToChildDragOp(sub) == ChildDragOp::Move) {
            const CPoint press{ReadWord(false), ReadWord(false)}; // braces: read x before y
            const CPoint release{ReadWord(false), ReadWord(false)}; // braces: read x before y
            for (int v : {press.x, press.y, release.x, release.y})
                WriteWord(true, v);
            // Undo is the same move played backwards. A child dragged from (10,10) to (60,30) is
            // taken from (60,30) to (10,10), a shift of (-50,-20), and its dependents are
            // recomputed on the way.
            BeginChildMove(0, release.x, release.y);
            ChildMove(0, press.x, press.y);
            EndChildMove(0, press.x, press.y);
        } else if (!m_selected.empty() && j) {
            auto* child = static_cast<CPgObject*>(m_selected.front());
            const int childOp = ToCode(ChildHookOp(ToChildDragOp(sub)));
            // The present state goes to the redo data before ReadUndo overwrites it. Properties
            // below keeps the same order for each object.
            child->WriteRedo(childOp);
            ClearDependents();
            CollectDependents(child);
            child->ReadUndo(childOp);
            RecomputeDependents(true);
            ClearDependents();
            RecomputeBounds();
        }
        break;
    }
    case JournalOp::Properties: {
        const int n = ReadWord(false);
        WriteWord(true, n);
        for (int i = 0; i < n && i < kMaxRecordCount; ++i) {
            const int id = ReadWord(false);
            WriteWord(true, id);
            if (CPgObject* obj = FindChildOrPart(id)) {
                obj->WriteRedo(ToCode(JournalOp::Properties));
                obj->ReadUndo(ToCode(JournalOp::Properties));
            } else if (doc) {
                doc->NoteReplayMiss();
            }
        }
        RecomputeBounds();
        break;
    }
    case JournalOp::Merge: {
        const int ownerId = ReadWord(false);
        m_nMode = ReadWord(false);
        const int n = ReadWord(false);
        std::vector<int> ids;
        for (int i = 0; i < n && i < kMaxRecordCount; ++i)
            ids.push_back(ReadWord(false));
        // The record is handled in two ways: the figure that survived the merge cuts its list down
        // to its own former children, while an absorbed figure fetches its children from the
        // survivor.
        if (ownerId == m_nId) {
            // Back to exactly the children listed, in their old order.
            std::vector<CPgObject*> kept;
            for (int id : ids)
                if (CPgObject* c = FindChildOrPart(id); c && c->GetOwner() == this)
                    kept.push_back(c);
            // Children left out here keep their owner and their index entries, so an absorbed
            // figure that is restored afterwards can still find them through this one. It removes
            // those entries itself when it takes a child back.
            m_children = kept;
        } else if (doc) {
            // An absorbed figure takes its former children back from the merged one.
            CSlateBase* merged = doc->FindById(ownerId);
            auto* from = merged && merged->GetTypeCode() == TC_FIGURE ? static_cast<CPgFigure*>(merged) : nullptr;
            for (int id : ids) {
                CPgObject* c = from ? from->FindChildOrPart(id) : nullptr;
                if (!c || c->GetOwner() != from)
                    continue;
                from->DeselectChild(c);
                std::erase(from->m_children, c);
                from->UnindexChild(c);
                AppendChild(c);
            }
        }
        ReadSelectedIds(false);
        RecomputeBounds();
        break;
    }
    default:
        break;
    }
}

void CPgFigure::WriteRedo(int op)
{
    switch (ToJournalOp(op)) {
    case JournalOp::Create:
        WriteWord(true, m_nId);
        WriteWord(true, m_nMode);
        if (!m_children.empty()) {
            // Only the first child is recorded for this step. Code 0 stands for a figure without
            // children, and ReadRedo then creates none.
            CPgObject* first = m_children.front();
            WriteWord(true, first->GetTypeCode());
            first->WriteRedo(ToCode(JournalOp::Create));
        } else {
            WriteWord(true, 0);
        }
        break;
    case JournalOp::Selection:
        WriteSelectedIds(true);
        break;
    case JournalOp::Paste:
        // The base record, the children and the mode are written in the order in which ReadRedo
        // takes them back.
        TransferBaseRecord(ActiveRedoStream(), true);
        WriteWord(true, std::int32_t(m_children.size()));
        for (CPgObject* child : m_children) {
            WriteWord(true, child->GetTypeCode());
            child->WriteRedo(ToCode(JournalOp::Create));
        }
        WriteWord(true, m_nMode);
        break;
    case JournalOp::Merge:
        WriteWord(true, m_nMode);
        WriteSelectedIds(true);
        break;
    default:
        break;
    }
}

void CPgFigure::ReadRedo(int op)
{
    switch (ToJournalOp(op)) {
    case JournalOp::Create: {
        m_nId = ReadWord(true);
        m_nMode = ReadWord(true);
        const int code = ReadWord(true);
        if (CPgObject* child = code != 0 ? CreateChild(code) : nullptr) {
            // The child joins the list before it reads its data, as in ReadJournalChildren, and is
            // indexed after that, when its identifier is known.
            m_children.push_back(child);
            child->ReadRedo(ToCode(JournalOp::Create));
            IndexChild(child);
            SelectChild(child);
        }
        RecomputeBounds();
        break;
    }
    case JournalOp::Selection:
        ReadSelectedIds(true);
        break;
    case JournalOp::ChildDrag: {
        const std::int32_t sub = ReadWord(true);
        if (ToChildDragOp(sub) == ChildDragOp::Move) {
            const CPoint press{ReadWord(true), ReadWord(true)}; // braces: read x before y
            const CPoint release{ReadWord(true), ReadWord(true)}; // braces: read x before y
            // Repeats the move in its original direction, from press to release; ReadUndo plays it
            // the other way round.
            BeginChildMove(0, press.x, press.y);
            ChildMove(0, release.x, release.y);
            EndChildMove(0, release.x, release.y);
        } else if (!m_selected.empty()) {
            auto* child = static_cast<CPgObject*>(m_selected.front());
            ClearDependents();
            // The dependents are gathered before the child takes its new state and are recomputed
            // after it, so they follow the restored shape. The list is then cleared, leaving
            // nothing for a later drag to pick up.
            CollectDependents(child);
            child->ReadRedo(ToCode(ChildHookOp(ToChildDragOp(sub))));
            RecomputeDependents(true);
            ClearDependents();
            RecomputeBounds();
        }
        break;
    }
    case JournalOp::Properties: {
        const int n = ReadWord(true);
        for (int i = 0; i < n && i < kMaxRecordCount; ++i)
            if (CPgObject* obj = FindChildOrPart(ReadWord(true)))
                obj->ReadRedo(ToCode(JournalOp::Properties));
            else if (CDocServices* d = Doc())
                d->NoteReplayMiss();
        RecomputeBounds();
        break;
    }
    case JournalOp::Paste:
        TransferBaseRecord(ActiveRedoStream(), false);
        ReadJournalChildren(true, ToCode(JournalOp::Create));
        DeselectAllChildren();
        m_nMode = FM_IDLE;
        m_nMode = ReadWord(true);
        RecomputeBounds();
        break;
    case JournalOp::Merge:
        m_nMode = ReadWord(true);
        ReadSelectedIds(true);
        break;
    default:
        break;
    }
}
