// Moving and stretching CPgFigure as a whole, its arrow keys and its property sheet.
#include "plane/base/PgFigure.h"

#include "attributes/AttrPages.h"
#include "core/Geometry.h"
#include "core/UndoJournal.h"
#include "plane/figure/FigureInternal.h"
#include "plane/points/Points.h"
#include "platform/DialogHost.h"
#include "platform/Units.h"
#include "resources/Strings.h"

#include <optional>

using figure_detail::Doc;

// ---- Moving and stretching the whole figure ------------------------------------------

void CPgFigure::BeginMove(int flags, int x, int y)
{
    AddInvalidToDocument();
    DrawTracker();
    ClearDependents();
    for (CPgObject* child : m_children) {
        child->DrawOutline();
        child->BeginMove(flags, x, y);
    }
    for (CSlateBase* child : m_selected)
        child->DrawTracker();
}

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
    // What is built on the free children moved with them only as far as their
    // outlines go: its geometry is what its parents make of it where they now stand,
    // as after any other change, so that moving back, undo and redo find it again.
    RecomputeBuilt();
    RecomputeBounds();
    AddInvalidToDocument();
}

void CPgFigure::RecomputeBuilt()
{
    for (CPgObject* child : ChildrenInIdOrder()) {
        // A text mark is free to be dragged but stands beside its target all the same.
        bool built = child->GetLevel() != 0;
        if (!built)
            child->ForEachParent([&built](CPgObject*) { built = true; });
        if (built)
            child->Recompute();
    }
}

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
    // Scaled and scaled back, coordinates round differently: what the stretch changes
    // goes beside its journal step whole (see EndHandleDrag).
    m_stretchBefore = JournalRecording() ? OwnRecord() : std::vector<std::uint8_t>();
    m_bStretched = false;
    m_rcStretch = GetBoundRect().Inflated(-16);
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
    m_bStretched = true;
    const CRect frame = to.Inflated(16);
    CSlateBase::SetBoundRect(frame.left, frame.top, frame.right, frame.bottom);
    DrawOutline();
}

void CPgFigure::EndHandleDrag(int x, int y)
{
    if (m_nHitCode < 100 || m_nHitCode > 103)
        return;
    DrawOutline();
    CPgFigure::EndStretch();
    // The step the drag opened (its record holds only the frame before and after)
    // keeps the figure as it was and as it is, so undo and redo give both back.
    CDocServices* doc = Doc();
    if (m_bStretched && !m_stretchBefore.empty() && doc && doc->Journal().IsEnabled() && doc->Journal().IsOpen())
        doc->Journal().KeepPictures(std::move(m_stretchBefore), OwnRecord());
    m_stretchBefore.clear();
    m_bStretched = false;
}

void CPgFigure::BeginStretch()
{
    m_rcStretch = GetBoundRect().Inflated(-16);
    m_dAspect = m_rcStretch.Height() != 0 ? double(m_rcStretch.Width()) / m_rcStretch.Height() : 1.0;
    for (CPgObject* child : m_children)
        child->BeginStretch();
}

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

void CPgFigure::FollowAttributes(CPgObject* obj)
{
    ClearDependents();
    CollectDependents(obj);
    RecomputeDependents(true);
    ClearDependents();
}

int CPgFigure::EditProperties(int flags, int x, int y)
{
    if (m_selected.empty())
        return 0;
    CDocServices* doc = Doc();
    const bool record = JournalRecording();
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
        writeEntry();
        auto* child = static_cast<CPgObject*>(m_selected.front());
        child->EditProperties(flags, x, y);
        // Confirmed (the child closed the step): what is built on it follows its new
        // box, as undo and redo do.
        if (!record || !doc->Journal().IsOpen())
            FollowAttributes(child);
        RecomputeBounds();
        AddInvalidToDocument();
        // The child closes the step on OK; one still open was cancelled.
        if (record && doc->Journal().IsOpen())
            doc->Journal().AbandonUndoRecord();
        return 0;
    }
    // Several children: the page starts from the first one's values and only what
    // the user changed is given to all of them.
    bool allPoints = true;
    for (CSlateBase* s : m_selected)
        allPoints = allPoints && s->GetBaseTypeCode() == TC_POINT;
    if (allPoints) {
        auto* first = static_cast<CPgPoint*>(m_selected.front());
        CPgPointAttrDlg page(first->GetDisplayRadius(), first->GetPrintRadius(), first->GetPointColor(), 0);
        CSheetData sheet{LoadString(IDS_SET_ATTRIBUTE), {&page}, 0};
        sheet.bApplyButton = true;
        if (GetDialogHost().RunSheet(sheet) != IDOK)
            return 0;
        writeEntry();
        for (CSlateBase* s : m_selected) {
            auto* p = static_cast<CPgPoint*>(s);
            const auto pick = [](int now, int chosen, int given) { return chosen != given ? chosen : now; };
            ApplyPointAttributes(p, pick(p->GetDisplayRadius(), page.DisplayRadius(), page.m_nSavedDisplay),
                                 pick(p->GetPrintRadius(), page.PrintRadius(), page.m_nSavedPrint),
                                 pick(p->GetPointColor(), page.m_crColor, page.m_nSavedColor));
            FollowAttributes(p);
        }
    } else {
        CPgObject* first = nullptr;
        for (CSlateBase* s : m_selected)
            if (!first && s->GetBaseTypeCode() != TC_POINT)
                first = static_cast<CPgObject*>(s);
        CLineAttrDlg page(IDS_SET_ATTRIBUTE_PAGE, true);
        page.StartFrom(first->GetLineAttr(), first->GetFillColor());
        CSheetData sheet{LoadString(IDS_SET_ATTRIBUTE), {&page}, 0};
        sheet.bApplyButton = true;
        if (GetDialogHost().RunSheet(sheet) != IDOK)
            return 0;
        writeEntry();
        const LineAttr& was = page.m_savedAttr;
        const LineAttr& now = page.m_attr;
        const bool fillChanged = page.FillResult() != page.m_nSavedFill;
        for (CSlateBase* s : m_selected) {
            if (s->GetBaseTypeCode() == TC_POINT)
                continue;
            auto* obj = static_cast<CPgObject*>(s);
            LineAttr a = obj->GetLineAttr();
            if (now.nStyle != was.nStyle)
                a.nStyle = now.nStyle;
            if (now.nWidth != was.nWidth)
                a.nWidth = now.nWidth;
            if (now.crColor != was.crColor)
                a.crColor = now.crColor;
            if (now.bRoundEnds != was.bRoundEnds)
                a.bRoundEnds = now.bRoundEnds;
            obj->SetLineAttr(a);
            if (fillChanged)
                obj->SetFillColor(page.FillResult());
            obj->SpreadAttributes(0);
            FollowAttributes(obj);
        }
    }
    RecomputeBounds();
    AddInvalidToDocument();
    if (record)
        doc->Journal().EndUndoRecord();
    return 0;
}
