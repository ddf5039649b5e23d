// CPgFigure's selection of children, and adding, removing and merging children with
// what depends on them.
#include "plane/base/PgFigure.h"

#include "plane/figure/FigureInternal.h"
#include "plane/base/PlaneUtil.h"
#include "platform/ActiveView.h"

#include <algorithm>
#include <memory_resource>
#include <optional>
#include <unordered_set>

using figure_detail::AddDirty;
using figure_detail::Doc;
using figure_detail::ForEachPartDeep;

// ---- Selection of children -----------------------------------------------------

bool CPgFigure::IsChildSelected(const CSlateBase* child) const
{
    return std::find(m_selected.begin(), m_selected.end(), child) != m_selected.end();
}

void CPgFigure::SelectChild(CSlateBase* child)
{
    if (!child)
        return;
    // Select is called even for a child already on the list; only the list entry is kept from
    // doubling. The list thus holds each child once, in the order of selection.
    child->Select();
    if (!IsChildSelected(child))
        m_selected.push_back(child);
}

void CPgFigure::DeselectChild(CSlateBase* child)
{
    const auto it = std::find(m_selected.begin(), m_selected.end(), child);
    if (it == m_selected.end())
        return;
    // The iterator found above is used again after this call, so a child's Deselect must not
    // change m_selected.
    child->Deselect();
    m_selected.erase(it);
}

void CPgFigure::DeselectAllChildren()
{
    // The list is copied and emptied first, so the figure already has no selected children while
    // each one is told, and a change to m_selected during those calls cannot upset the loop.
    const auto selected = m_selected;
    m_selected.clear();
    for (CSlateBase* child : selected)
        child->Deselect();
}

void CPgFigure::Deselect()
{
    if (!IsSelected())
        return;
    // This reaches every child, including those that are not on the selection list; the list is
    // emptied afterwards.
    for (CPgObject* child : m_children)
        child->Deselect();
    DeselectAllChildren();
    m_pNewChild = nullptr;
    m_pNewChild2 = nullptr;
    CSlateBase::Deselect();
}

// ---- Children ------------------------------------------------------------------

bool CPgFigure::RemoveChild(CSlateBase* child)
{
    // Done while the object is still alive and in the list of children, and before it is known
    // whether it is a direct child at all. A selected part is therefore deselected even though the
    // call then returns false.
    DeselectChild(child);
    const auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end())
        return false;
    CPgObject* obj = *it;
    m_children.erase(it);
    // The index entries are found through the object's identifier, so this must come before the
    // delete. The same holds for the pointers cleared below: one left set would point at a freed
    // object.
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
    // Only this object goes. What is built on it stays, so callers have to remove the dependents
    // first, as RemoveChildren does.
    delete obj;
    RecomputeBounds();
    return true;
}

void CPgFigure::AddChild(CPgObject* child)
{
    if (!child)
        return;
    // From here the figure owns the child and deletes it in its destructor.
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

void CPgFigure::InsertById(CPgObject* child)
{
    // The binary search needs m_children to be in identifier order already. A child with an equal
    // identifier goes after the existing one: 7 put into 3, 7, 9 lands just before 9. Only the
    // list changes; the owner and the index are left to the caller.
    const auto pos = std::upper_bound(m_children.begin(), m_children.end(), child,
                                      [](const CPgObject* a, const CPgObject* b) { return a->GetId() < b->GetId(); });
    m_children.insert(pos, child);
}

void CPgFigure::MergeFigure(CPgFigure* other)
{
    if (!other || other == this)
        return;
    // Both lists are in identifier order: one merge keeps them so.
    std::vector<CPgObject*> incoming = other->m_children;
    // Only the incoming copy is sorted here; the merge below relies on m_children being in order
    // already. For equal identifiers it puts this figure's child first.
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

    // The selection is copied because the next call empties the other figure's list. The children
    // are then selected again, this time through this figure.
    const std::vector<CSlateBase*> selected = other->m_selected;
    other->DeselectAllChildren();
    for (CSlateBase* child : selected)
        SelectChild(child);

    CDocServices* doc = Doc();
    if (doc && other->IsSelected())
        doc->AddToSelection(this);
    // The other figure's destructor deletes whatever its list still holds, and those children now
    // belong to this figure. The list must be empty before the figure is deleted.
    other->m_children.clear();
    other->m_index.Clear();
    other->m_partIds.clear();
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
    // The order is only checked in the usual case; when it is broken, the copy is sorted and
    // m_children stays as it is.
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
    // Roots are marked from the start and skipped in the loop, so they never appear in the result;
    // callers that delete them have to add them.
    marked.insert(roots.begin(), roots.end());
    const auto isMarked = [&](const CPgObject* p) {
        const CSlateBase* o = p;
        // A parent may be a part inside a marked child, so the search climbs through the owners.
        // It stops at this figure, or after 16 levels.
        for (int depth = 0; o && o != this && depth < 16; ++depth, o = o->GetOwner())
            if (marked.count(o))
                return true;
        return false;
    };
    std::vector<CPgObject*> result;
    // Identifier order lets one pass suffice, since a parent is decided before what rests on it.
    // With root 3, a segment 5 on 3 and a point 8 on 5, child 5 is marked first and 8 then finds
    // it, giving 5, 8. Met the other way round, 8 would be missed.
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

void CPgFigure::CollectDependents(CPgObject* obj)
{
    if (!obj)
        return;
    // Results add up over several calls. Both lists are in identifier order, as set_union needs,
    // and a shared object is kept once: 5, 8 joined with 8, 12 gives 5, 8, 12.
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

void CPgFigure::CollectClosure(std::vector<CPgObject*>& list) const
{
    if (list.empty())
        return;
    // Only the first entry counts as the root; the others are dropped and come back only if they
    // depend on it. They follow the root in the order of m_children, not sorted by identifier.
    CPgObject* p = list.front();
    list.assign(1, p);
    for (CPgObject* c : m_children)
        if (c != p && c->DependsOn(p->GetId()))
            list.push_back(c);
}

void CPgFigure::RecomputeDependents(bool bDraw)
{
    // One context for the whole step, set for marks; each outline would otherwise
    // open and set up its own.
    std::optional<XorScope> marks;
    if (bDraw)
        marks.emplace();
    // The list is in identifier order, so an object is recomputed after the parents it takes its
    // position from.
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
    XorScope marks;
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
    // The target is not in this result and is added separately. Its place does not matter, because
    // RemoveChildren sorts the list itself.
    std::vector<CPgObject*> doomed = DependentsOf({*it});
    doomed.push_back(*it);
    RemoveChildren(std::move(doomed));
    RecomputeBounds();
    return true;
}

// The list is taken by value because RemoveChild erases from m_selected and m_dependents while the
// loop runs.
void CPgFigure::RemoveChildren(std::vector<CPgObject*> doomed)
{
    // What rests on an object goes before it: a selected dependent is deselected, and
    // so drawn, while everything it is built on still stands. Parents have smaller
    // identifiers than what is built on them.
    std::sort(doomed.begin(), doomed.end(), [](const CPgObject* a, const CPgObject* b) { return a->GetId() > b->GetId(); });
    for (CPgObject* obj : doomed)
        RemoveChild(obj);
}

bool CPgFigure::DeleteSelectedChildren()
{
    std::vector<CPgObject*> roots;
    // Only direct children become roots; a selected part is passed over and does not cause its
    // owner to be deleted.
    for (CSlateBase* s : m_selected)
        if (auto it = std::find(m_children.begin(), m_children.end(), s); it != m_children.end())
            roots.push_back(*it);
    // Selected objects that depend on each other are still listed once, since roots are left out
    // of this result. With 3 and 5 selected, 5 built on 3 and 8 on 5, it gives 8; the roots are
    // added and the removal runs 8, 5, 3. A double entry would be deleted twice.
    std::vector<CPgObject*> doomed = DependentsOf(roots);
    doomed.insert(doomed.end(), roots.begin(), roots.end());
    // Read before the list is moved away in the next line.
    const bool any = !doomed.empty();
    RemoveChildren(std::move(doomed));
    // Entries still here can be selected parts, whose owners may just have been deleted, so the
    // list is cleared without calling Deselect on them.
    m_selected.clear();
    return any;
}
