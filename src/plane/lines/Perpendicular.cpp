/*
 * Keeps a segment at right angles to a parent line through a parent point. Two invisible guides on
 * either side of the foot carry the direction, and owned ends lie at stored fractions between
 * them. An update therefore runs in a fixed order: foot, guides, ends, bounds, pivot, each step
 * reading the result of the one before. m_bFromPoint decides whether end 1 is the parent point
 * itself or a second owned end, and with it which ends can be dragged, recorded and deleted.
 */
#include "plane/lines/Lines.h"

#include "core/DocServices.h"
#include "core/Geometry.h"
#include "plane/base/PgFigure.h"
#include "plane/base/PlaneUtil.h"
#include "plane/points/Points.h"
#include "platform/Archive.h"

// ==== CPgPerpendicular ===================================================================================

CPgPerpendicular::CPgPerpendicular() = default;

CPgPerpendicular::CPgPerpendicular(bool bAssignId, CPgPoint* point, CPgLine* line, int x, int y)
    : CPgGuidedLine(bAssignId, point, line, x, y)
{
    // The guides come first because the owned ends are defined by them.
    m_pGuide1 = NewGuide();
    m_pGuide2 = NewGuide();
    const auto foot = Foot();
    if (foot)
        PlaceGuides(*foot, 100);
    CPgPointOnLine* e2 = NewEndOnGuides();
    SetEnd2(e2, true);
    CPoint l1, l2;
    // The form is chosen once, here. Recompute keeps it even when the point later moves onto the
    // line or off it.
    const bool onLine = point && ParentLineEnds(l1, l2) && IsNearSegment(l1, l2, point->GetPos(), 0, 4);
    if (onLine) {
        m_bFromPoint = 0;
        // End 2 on guide 2 has the fraction 1 and end 1 on guide 1 has 0, so the segment spans
        // both guides. In the other form the foot lies midway, at about 0.5.
        SetPointPos(e2, m_pGuide2->GetPos());
        CPgPointOnLine* e1 = NewEndOnGuides();
        SetEnd1(e1, true);
        SetPointPos(e1, m_pGuide1->GetPos());
        e1->UpdateParameter();
    } else {
        m_bFromPoint = 1;
        SetPointPos(e2, foot);
        SetEnd1(point, false);
    }
    e2->UpdateParameter();
    UpdateBoundsFromEnds();
    UpdatePivot();
    m_nLevel = 1;
}

std::optional<CPoint> CPgPerpendicular::Foot() const
{
    CPoint l1, l2;
    if (!GetParentPoint() || !ParentLineEnds(l1, l2))
        return std::nullopt;
    return FootOfPerpendicular(GetParentPoint()->GetPos(), l1, l2);
}

void CPgPerpendicular::PlaceGuides(CPoint foot, int halfLength)
{
    CPoint l1, l2;
    if (!ParentLineEnds(l1, l2))
        return;
    // The normal is taken toward the farther end, so guide 1 stays on the same
    // side of the base whichever end that is.
    if (Distance(l2, foot) >= Distance(l1, foot)) {
        // On a base from (0, 0) to (100, 0), a foot at (30, 0) measures toward l2. At (80, 0) it
        // measures toward l1, which reverses the normal, so the signs are swapped as well and
        // guide 1 keeps its side.
        SetPointPos(m_pGuide1, OffsetAtStart(foot, l2, -halfLength));
        SetPointPos(m_pGuide2, OffsetAtStart(foot, l2, halfLength));
    } else {
        SetPointPos(m_pGuide1, OffsetAtStart(foot, l1, halfLength));
        SetPointPos(m_pGuide2, OffsetAtStart(foot, l1, -halfLength));
    }
}

void CPgPerpendicular::RecomputeEnds()
{
    // The guides must already be in place, since each owned end is computed from them. A shared
    // end 1 is not recomputed, only fetched again from the parent slot.
    if (Owns(m_pEnd2))
        m_pEnd2->Recompute();
    if (Owns(m_pEnd1))
        m_pEnd1->Recompute();
    if (m_bFromPoint)
        SetEnd1(GetParentPoint(), false);
}

int CPgPerpendicular::HitTest(int x, int y)
{
    const int hit = LineHitTest(x, y);
    if (hit == HIT_NONE)
        return hit;
    // End 1 of a perpendicular from a point belongs to the parent, so a hit on it counts as a hit
    // on the body and cannot start a handle drag.
    if (hit == HIT_HANDLE && (m_nHitCode == HIT_END2 || (m_nHitCode == HIT_END1 && !m_bFromPoint)))
        return hit;
    m_nHitCode = HIT_INSIDE;
    return HIT_INSIDE;
}

void CPgPerpendicular::HandleDrag(int x, int y)
{
    if (m_nHitCode == HIT_END1 && !m_bFromPoint)
        ProjectOnGuides(m_pEnd1, x, y);
    else if (m_nHitCode == HIT_END2)
        ProjectOnGuides(m_pEnd2, x, y);
    m_ptDragLast = CPoint(x, y);
}

void CPgPerpendicular::EndHandleDrag(int, int)
{
    // The mouse position is ignored: the ends stay where the last drag step left them, and that
    // place becomes their fraction.
    for (CPgPoint* end : {m_pEnd1, m_pEnd2}) {
        if (Owns(end)) {
            end->UpdateParameter();
            end->UpdateBounds();
        }
    }
    UpdateBoundsFromEnds();
}

void CPgPerpendicular::Recompute()
{
    // The half-length returns to 100 but the fractions stay: an end at 0.75 lies 50 units from the
    // foot.
    if (const auto foot = Foot())
        PlaceGuides(*foot, 100);
    RecomputeEnds();
    UpdateBoundsFromEnds();
    UpdatePivot();
}

void CPgPerpendicular::BeginStretch()
{
    m_ptGuideSnap1 = GuidePos(m_pGuide1);
    m_ptGuideSnap2 = GuidePos(m_pGuide2);
}

void CPgPerpendicular::Stretch(int oldL, int oldT, int oldR, int, int newL, int newT, int newR, int)
{
    if (!StretchPair(m_pGuide1, m_ptGuideSnap1, m_pGuide2, m_ptGuideSnap2, oldL, oldT, oldR, newL, newT, newR))
        return;
    // The guides keep their stretched half-length until a parent moves.
    if (const auto foot = Foot()) {
        // Stretching can tilt the guides away from the normal. Only their distance from the foot
        // is kept, and they are placed again at right angles to the line.
        if (const auto s = RoundedDistance(*foot, GuidePos(m_pGuide1)))
            PlaceGuides(*foot, *s);
    }
    RecomputeEnds();
    UpdateBoundsFromEnds();
    UpdatePivot();
}

bool CPgPerpendicular::DependsOn(int id) const
{
    // End 1 is compared only when it is owned; otherwise it is the parent point, which is left to
    // the base class.
    if ((m_pEnd2 && id == m_pEnd2->GetId()) || (!m_bFromPoint && m_pEnd1 && id == m_pEnd1->GetId()))
        return true;
    return CPgGuidedLine::DependsOn(id);
}

void CPgPerpendicular::ShiftRemembered(int dx, int dy) { CPgGuidedLine::ShiftRemembered(dx, dy); }

void CPgPerpendicular::Serialize(CArchive& ar)
{
    // Must precede the base call, which writes the record. When loading, the word is left alone so
    // that NewFoot finds the value that was read.
    if (ar.IsStoring() && m_bFromPoint && m_pEnd2)
        m_nReserved = m_pEnd2->GetId();
    CPgLine::Serialize(ar);
}

void CPgPerpendicular::SaveTo(CMemFile& file)
{
    if (m_bFromPoint && m_pEnd2)
        m_nReserved = m_pEnd2->GetId();
    CPgLine::SaveTo(file);
}

void CPgPerpendicular::WriteFields(CArchive& ar, Medium m)
{
    WriteParents(ar);
    WritePointXY(ar, m_ptGuideSnap1);
    WritePointXY(ar, m_ptGuideSnap2);
    // The flag precedes the parts because the reader needs it to know which end records follow.
    ar.WriteInt32(m_bFromPoint);
    WritePart(ar, m_pGuide1, m);
    WritePart(ar, m_pGuide2, m);
    if (!m_bFromPoint) {
        WritePart(ar, m_pEnd1, m);
        WritePart(ar, m_pEnd2, m);
    } else if (IsJournalMedium(m)) {
        // The journal keeps the foot's record: undo gives back its state exactly.
        WritePart(ar, m_pEnd2, m);
    }
}

void CPgPerpendicular::ReadFields(CArchive& ar, Medium m)
{
    ReadParents(ar, m);
    m_ptGuideSnap1 = ReadPointXY(ar);
    m_ptGuideSnap2 = ReadPointXY(ar);
    m_bFromPoint = ar.ReadInt32();
    if (m_bFromPoint != 0 && m_bFromPoint != 1) {
        ar.SetError();
        m_bFromPoint = 1;
    }
    ReadGuides(ar, m);
    // Old ends go before new ones are set, since SetEnd1 and SetEnd2 would lose an owned point.
    // The guides are read earlier because NewFoot builds on them.
    DropPoint(m_pEnd1);
    DropPoint(m_pEnd2);
    if (!m_bFromPoint) {
        for (const bool first : {true, false}) {
            auto* e = new CPgPointOnLine();
            // The end is handed to the line before it is read, so the destructor deletes it even
            // if reading fails.
            first ? SetEnd1(e, true) : SetEnd2(e, true);
            ReadPart(ar, e, m);
        }
    } else if (IsJournalMedium(m)) {
        auto* e2 = new CPgPointOnLine();
        SetEnd2(e2, true);
        ReadPart(ar, e2, m);
    } else if (!ar.Failed()) {
        SetEnd2(NewFoot(m), true);
    }
    if (m_bFromPoint)
        SetEnd1(GetParentPoint(), false);
    AttachEndsToGuides();
}

CPgPointOnLine* CPgPerpendicular::NewFoot(Medium m)
{
    // No identifier from the counter yet: which one the foot takes depends on the medium.
    auto* foot = new CPgPointOnLine(false, m_pGuide1, m_pGuide2, 0, 0, false);
    foot->SetOwner(this);
    foot->SetLevel(1);
    // Made with the line, the foot took the line's attributes; invisible, they show nowhere.
    foot->SetLineAttr(m_lineAttr);
    SetPointPos(foot, Foot());
    foot->UpdateParameter();
    CDocServices* doc = GetActiveServices();
    if (m == Medium::Clipboard) {
        // Like every pasted object: its old identifier into the paste map (unless
        // another object of the block holds it), a new one from the counter.
        const CPgFigure* figure = GetFigure();
        // If the old identifier cannot be used, the foot takes the next one from the counter.
        if (m_nReserved > 0 && figure && !figure->LookupPasted(m_nReserved))
            foot->RegisterPasted(m_nReserved);
        else if (doc)
            foot->SetId(doc->TakeNextId());
    } else if (doc) {
        // Objects read later may be built on the foot: they name it by this identifier.
        foot->SetId(doc->BorrowId(foot, FreeReservedId()));
    }
    return foot;
}

int CPgPerpendicular::FreeReservedId() const
{
    const int id = m_nReserved;
    // Zero means that no identifier can be reused: it must be positive and differ from those of
    // this line and its guides.
    if (id <= 0 || id == m_nId || (m_pGuide1 && id == m_pGuide1->GetId()) || (m_pGuide2 && id == m_pGuide2->GetId()))
        return 0;
    const CPgFigure* figure = GetFigure();
    if (figure && (id == figure->GetId() || figure->HoldsId(id)))
        return 0;
    return id;
}

void CPgPerpendicular::WriteDragState(CArchive&, bool bUndo)
{
    // End 2 comes first, as in ReadDragState; the two orders must match. Shared ends are skipped
    // in both.
    for (CPgPoint* end : {m_pEnd2, m_pEnd1}) {
        if (!Owns(end))
            continue;
        WritePartDrag(end, bUndo);
    }
}

void CPgPerpendicular::ReadDragState(CArchive&, bool bUndo)
{
    for (CPgPoint* end : {m_pEnd2, m_pEnd1}) {
        if (!Owns(end))
            continue;
        ReadPartDrag(end, bUndo);
    }
}
