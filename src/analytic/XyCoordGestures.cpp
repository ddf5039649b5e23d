// CXyCoordSystem's gestures: rubber-band creation, moving, resizing by a handle,
// arrow keys and Delete, picking curves, and its attribute sheet.
#include "analytic/XyCoordSystem.h"

#include "analytic/XyAttrPages.h"
#include "analytic/XyCurvePages.h"
#include "core/DocServices.h"
#include "core/UndoJournal.h"
#include "platform/DialogHost.h"
#include "platform/Units.h"
#include "resources/Strings.h"

#include <algorithm>

// Turns pointer and key input into changes to the system's frame, its curve selection and its
// attributes. Creating, moving and resizing share m_ptAnchor, the point of the press, and
// m_rcDrag, the rectangle outlined last. Each gesture runs begin, drag, end, and an outline is
// repeated with the same rectangle before m_rcDrag changes. The frame takes its final place only
// at the release, and the curves, which depend on it, are recalculated after that. Property edits
// put the old values in the journal before the new ones are applied.
void CXyCoordSystem::Invalidate() const
{
    if (CDocServices* doc = GetActiveServices())
        doc->AddDirtyRect(GetInvalidRect());
}

// The areas of the old and the new preview are both marked before the single view update, so one
// disappears as the other is drawn. Null ends the preview. Passing the current pointer again does
// nothing, even if that curve has changed since.
void CXyCoordSystem::SetPreviewCurve(CXyCurve* curve)
{
    if (curve == m_pPreview)
        return;
    CDocServices* doc = GetActiveServices();
    // The outgoing curve is asked for its rectangle, so it must still exist when it is replaced.
    if (doc && m_pPreview)
        doc->AddDirtyRect(m_pPreview->GetInvalidRect());
    m_pPreview = curve;
    if (doc && m_pPreview)
        doc->AddDirtyRect(m_pPreview->GetInvalidRect());
    if (doc)
        doc->UpdateViews();
}

void CXyCoordSystem::MoveBy(int dx, int dy)
{
    // The sums are made in 64 bits, because an int addition could overflow before ClampUnits sees
    // it. Only the position changes here; callers recalculate the curves themselves.
    SetPosition(ClampUnits(std::int64_t(m_nX) + dx), ClampUnits(std::int64_t(m_nY) + dy));
}

void CXyCoordSystem::SetBoundRect(int left, int top, int right, int bottom)
{
    CChildContainer::SetBoundRect(left, top, right, bottom);
    // Metrics and curves are worked out from the frame, so the base class has to store it first.
    ComputeMetrics();
    RecalcCurves();
}

// ---- Creation ---------------------------------------------------------------------------------

int CXyCoordSystem::CreateButtonDown(int, int x, int y)
{
    m_ptAnchor = m_ptLast = CPoint(x, y);
    // The base version is called directly: the frame is still empty, and recalculating the curves
    // waits for CreateButtonUp.
    CChildContainer::SetBoundRect(x, y, x, y);
    m_rcDrag = CRect(x, y, x, y);
    DrawFrameOutline(m_rcDrag);
    return 1;
}

int CXyCoordSystem::CreateMouseMove(int, int x, int y)
{
    DrawFrameOutline(m_rcDrag);
    // The pointer may go to any side of the anchor. Anchor (100, 100) and pointer (40, 130) give
    // the rectangle 40, 100, 100, 130.
    m_rcDrag = CRect(m_ptAnchor.x, m_ptAnchor.y, x, y).Normalized();
    DrawFrameOutline(m_rcDrag);
    return 1;
}

int CXyCoordSystem::CreateButtonUp(int, int x, int y)
{
    DrawFrameOutline(m_rcDrag);
    // The final frame comes from the release point, not from the last move, which may have been
    // elsewhere.
    const CRect rc = CRect(m_ptAnchor.x, m_ptAnchor.y, x, y).Normalized();
    SetBoundRect(rc.left, rc.top, rc.right, rc.bottom);
    return 1;
}

// ---- Moving ----------------------------------------------------------------------------------

void CXyCoordSystem::BeginMove(int, int x, int y)
{
    m_ptAnchor = m_ptLast = CPoint(x, y);
    m_rcDrag = GetBoundRect();
    DrawFrameOutline(m_rcDrag);
}

void CXyCoordSystem::MoveDrag(int, int x, int y)
{
    DrawFrameOutline(m_rcDrag);
    // The offset is counted from the press and applied to the frame, which has not moved yet, so
    // steps do not add up: from an anchor at x 100, pointers at 130 and then 150 give offsets of
    // 30 and then 50.
    m_rcDrag = GetBoundRect().Offset(ClampUnits(std::int64_t(x) - m_ptAnchor.x), ClampUnits(std::int64_t(y) - m_ptAnchor.y));
    DrawFrameOutline(m_rcDrag);
    m_ptLast = CPoint(x, y);
}

void CXyCoordSystem::EndMove(int, int x, int y)
{
    DrawFrameOutline(m_rcDrag);
    // The whole distance is applied once, since MoveDrag shifted only the outline.
    MoveBy(ClampUnits(std::int64_t(x) - m_ptAnchor.x), ClampUnits(std::int64_t(y) - m_ptAnchor.y));
    ComputeMetrics();
    RecalcCurves();
}

// ---- Resizing ----------------------------------------------------------------------------------

void CXyCoordSystem::BeginHandleDrag(int x, int y)
{
    // m_nHitCode must already hold the code of the handle that was hit. The other two handle
    // methods accept only indices 0 to 7.
    m_nHandle = m_nHitCode - HANDLE_FIRST;
    m_rcDrag = CRect(m_nX, m_nY, ClampUnits(std::int64_t(m_nX) + m_nWidth), ClampUnits(std::int64_t(m_nY) + m_nHeight));
    m_ptAnchor = CPoint(x, y);
    m_bResized = false;
    DrawFrameOutline(m_rcDrag);
}

void CXyCoordSystem::HandleDrag(int x, int y)
{
    if (m_nHandle < 0 || m_nHandle > 7)
        return;
    // Set for a move that shifts no side as well; EndHandleDrag reads it to tell a drag from a
    // plain click.
    m_bResized = true;
    DrawFrameOutline(m_rcDrag);
    CRect& r = m_rcDrag;
    // A side follows the pointer only while it stays on its own side of the opposite one.
    const bool left = m_nHandle == 0 || m_nHandle == 3 || m_nHandle == 5;
    // Handles are numbered row by row: 0 to 2 along the top, 3 and 4 at the left and right, 5 to 7
    // along the bottom. A corner sets two flags, a middle handle one: 5 moves left and bottom, 4
    // only right.
    const bool right = m_nHandle == 2 || m_nHandle == 4 || m_nHandle == 7;
    const bool top = m_nHandle <= 2;
    const bool bottom = m_nHandle >= 5;
    // With the right side at 200, a pointer jumping from 195 to 210 leaves the left side at 195,
    // so the rectangle never turns inside out.
    if (left && x < r.right)
        r.left = x;
    if (right && x > r.left)
        r.right = x;
    if (top && y < r.bottom)
        r.top = y;
    if (bottom && y > r.top)
        r.bottom = y;
    DrawFrameOutline(m_rcDrag);
}

void CXyCoordSystem::EndHandleDrag(int x, int y)
{
    if (m_nHandle < 0 || m_nHandle > 7)
        return;
    // The handle is hit a few units off the frame: a release where the press was,
    // with no move between, leaves the frame as it was (and the journal records nothing).
    const bool resized = m_bResized || CPoint(x, y) != m_ptAnchor;
    if (resized)
        HandleDrag(x, y);
    // HandleDrag leaves its outline drawn, so this one call removes it whether or not the frame
    // was resized.
    DrawFrameOutline(m_rcDrag);
    if (resized)
        SetBoundRect(m_rcDrag.left, m_rcDrag.top, m_rcDrag.right, m_rcDrag.bottom);
    m_nHandle = -1;
    m_bResized = false;
}

// ---- Keys and picking ---------------------------------------------------------------------------

bool CXyCoordSystem::OnArrowKey(int vk, int, int step)
{
    switch (vk) {
    case VK_LEFT: MoveBy(-step, 0); break;
    case VK_UP: MoveBy(0, -step); break;
    case VK_RIGHT: MoveBy(step, 0); break;
    case VK_DOWN: MoveBy(0, step); break;
    case VK_DELETE:
        // With no curve selected, Delete removes them all but keeps the system. It returns early
        // because the frame has not moved.
        if (m_selectedCurves.empty())
            DeleteAllCurves();
        else
            DeleteSelectedCurves();
        return true;
    default: return false;
    }
    ComputeMetrics();
    RecalcCurves();
    return true;
}

int CXyCoordSystem::BeginPartDrag(int flags, int x, int y)
{
    if (HitTest(x, y) != HIT_PART || !m_pHitCurve)
        return 0;
    // Shift toggles the hit curve and leaves the others alone; a plain press makes it the only
    // selected one. The result is 0 either way.
    if (flags & MK_SHIFT) {
        if (IsChildSelected(m_pHitCurve))
            DeselectCurve(m_pHitCurve);
        else
            SelectCurve(m_pHitCurve);
    } else {
        DeselectAllCurves();
        SelectCurve(m_pHitCurve);
    }
    return 0;
}

// ---- The attribute sheet ---------------------------------------------------------------------------

int CXyCoordSystem::EditProperties(int, int x, int y)
{
    if (!GetBoundRect().Contains(x, y))
        return 0;
    CDocServices* doc = GetActiveServices();
    const bool record = doc && doc->Journal().IsEnabled();
    // The one selected curve under the point: its own editor, as one step.
    if (m_selectedCurves.size() == 1 && m_selectedCurves.front()->HitTest(x, y) == HIT_PART) {
        auto* curve = static_cast<CXyCurve*>(m_selectedCurves.front());
        if (record) {
            doc->Journal().BeginUndoRecord(JournalOp::Properties);
            doc->RecordSelectionUndo(JournalOp::Selection, 1);
            // ReadUndo takes this 1 as the number of curves, then expects an identifier and that
            // curve's old values.
            doc->Journal().WriteUndoInt(1);
            doc->Journal().WriteUndoInt(curve->GetId());
            curve->WriteUndo(ToCode(JournalOp::Properties));
        }
        Invalidate();
        const int done = curve->EditProperties(0, x, y);
        Invalidate();
        return done;
    }
    // Several selected curves under the point share the attribute page.
    for (CSlateBase* c : m_selectedCurves)
        if (c->HitTest(x, y) == HIT_PART)
            return EditSelectedCurves();
    if (record) {
        doc->Journal().BeginUndoRecord(JournalOp::Properties);
        doc->RecordSelectionUndo(JournalOp::Selection, 1);
        // No curve count can be -1, so it marks the system's own attributes. They are written
        // before the sheet opens, as its pages change the fields directly.
        doc->Journal().WriteUndoInt(-1);
        WriteUndo(ToCode(JournalOp::Properties));
    }
    CXyCoordPage coord(*this);
    // The axis and arrow pages write into the system as they go and put it back on
    // Cancel.
    CLineAttrDlg xAxis(&m_xAxisAttr, IDS_X_AXIS, false, nullptr);
    CLineAttrDlg yAxis(&m_yAxisAttr, IDS_Y_AXIS, false, nullptr);
    CLineAttrDlg scale(&m_scaleAttr, IDS_SCALE, false, nullptr);
    CXyArrowAttrDlg arrow(&m_crArrowColor, &m_nArrowAngle, &m_nArrowLength);
    CSheetData sheet{LoadString(IDS_COORD_ATTRIBUTE), {&coord, &xAxis, &yAxis, &scale, &arrow}, 0};
    if (GetDialogHost().RunSheet(sheet) != IDOK)
        return 0; // the open step is dropped by the caller
    Invalidate();
    coord.Apply(*this);
    ComputeMetrics();
    RecalcCurves();
    Invalidate();
    if (record)
        doc->Journal().EndUndoRecord();
    return 1;
}

int CXyCoordSystem::EditSelectedCurves()
{
    // The page starts from the first selected curve; only what the user changed
    // goes to every selected curve.
    CXyAttrDlg page;
    page.StartFrom(*static_cast<CXyCurve*>(m_selectedCurves.front()));
    CSheetData sheet{LoadString(IDS_SET_ATTRIBUTE), {&page}, 0};
    sheet.bApplyButton = true;
    if (GetDialogHost().RunSheet(sheet) != IDOK)
        return 0;
    CDocServices* doc = GetActiveServices();
    const bool record = doc && doc->Journal().IsEnabled();
    if (record)
        BeginPropertiesUndo(m_selectedCurves);
    Invalidate();
    for (CSlateBase* s : m_selectedCurves) {
        auto* c = static_cast<CXyCurve*>(s);
        // A value still equal to the one the page started with counts as untouched. If the page
        // starts at width 2, a curve of width 5 keeps 5; choosing 3 gives every selected curve 3.
        const auto pick = [](int now, int chosen, int given) { return chosen != given ? chosen : now; };
        c->SetAttributes(COLORREF(pick(int(c->GetColor()), page.m_crColor, page.m_nSavedColor)),
                         pick(c->GetPenWidth(), page.Width(), page.m_nSavedWidth),
                         pick(c->GetRotation(), page.Rotation(), page.m_nSavedRotation));
        c->Recalc();
    }
    Invalidate();
    if (record)
        doc->Journal().EndUndoRecord();
    return 1;
}
