#pragma once
// The straight-line family: every member is one segment between two point objects.
// CPgLine is the common base; the free line owns both ends, the constructed lines
// take their ends from parent points and lines or own invisible points that carry
// their geometry from one recomputation to the next.

#include "plane/base/PgObject.h"

#include <cstdint>
#include <optional>

class CPgPoint;
class CPgFreePoint;
class CPgPointOnLine;

class CPgLine : public CPgObject {
public:
    CPgLine();
    CPgLine(bool bAssignId, int x, int y);
    ~CPgLine() override;

    int GetTypeCode() const override { return TC_LINE; }
    // The family's code: every straight object has it as its base.
    int GetBaseTypeCode() const override { return TC_LINE; }
    void Draw(CDC* pDC) override;
    void DrawOutline() override;
    void DrawTracker() override;
    void SetBoundRect(int left, int top, int right, int bottom) override;
    int HitTest(int x, int y) override;
    void BeginHandleDrag(int x, int y) override;
    void BeginMove(int flags, int x, int y) override;
    void MoveDrag(int flags, int x, int y) override;
    void EndMove(int flags, int x, int y) override;
    void Stretch(int oldL, int oldT, int oldR, int oldB, int newL, int newT, int newR, int newB) override;

    // Pivot := midpoint of the ends; the rotation handle follows.
    void UpdatePivot() override;
    void Recompute() override;
    CPgObject* HitPart(int x, int y) override;
    CPgObject* FindPart(int id) override;
    void BeginRotate(int flags, int x, int y) override;
    void RotateDrag(int x, int y) override;
    void EndRotate() override;
    int RotateTo(int angle) override;

    // Parts are the points this line owns (ends it created, guide points).
    void ForEachPart(const std::function<void(CPgObject*)>& fn) const override;

    CPgPoint* GetEnd1() const { return m_pEnd1; }
    CPgPoint* GetEnd2() const { return m_pEnd2; }
    // SetBoundRect over the two end positions (nothing while an end is missing);
    // without bSharedEndsToo only the ends the line owns have their boxes refitted.
    void UpdateBoundsFromEnds(bool bSharedEndsToo = true);

protected:
    // The test every member starts from: rotation marks (free line only), the end
    // handles 1017 / 1018, then the segment itself (1010).
    int LineHitTest(int x, int y);
    // (x, y) within the drawn width of the segment between the ends; false without both.
    bool NearSegment(int x, int y) const;
    // A point this line created and destroys (its owner is this line).
    bool Owns(const CPgObject* p) const;

    // A turn's step: the end positions before the plane part; after the step the
    // line recomputes (the bounds alone after a turn).
    void WriteTurnState(CArchive& ar) override;
    void ReadTurnState(CArchive& ar) override;
    void AfterJournalRead(JournalStep step, bool bFieldsRead) override;
    // Guide points and remembered positions follow a translation of the line.
    virtual void ShiftRemembered(int dx, int dy) {}
    // Moves the owned points by the mouse delta since the last drag position.
    void TranslateTo(int x, int y);

    void SetEnd1(CPgPoint* p, bool bOwned);
    void SetEnd2(CPgPoint* p, bool bOwned);
    // Destroys an owned point and clears the pointer; a shared one is only dropped.
    void DropPoint(CPgPoint*& p);
    static void SetPointPos(CPgPoint* p, std::optional<CPoint> pos);
    static void ShiftPoint(CPgPoint* p, int dx, int dy);
    // a and b from their snapshots sa and sb, stretched from the old box into the new
    // one by one factor; false, moving nothing, when the old box has no width.
    static bool StretchPair(CPgPoint* a, CPoint sa, CPgPoint* b, CPoint sb, int oldL, int oldT, int oldR, int newL,
                            int newT, int newR);

    CPgPoint* m_pEnd1 = nullptr;
    CPgPoint* m_pEnd2 = nullptr;
    bool m_bOwnsEnd1 = false;
    bool m_bOwnsEnd2 = false;
    CPoint m_ptSnap1;
    CPoint m_ptSnap2;
};

// A segment drawn with the mouse; owns both ends, moves, stretches and rotates.
class CPgFreeLine : public CPgLine {
public:
    CPgFreeLine();
    CPgFreeLine(bool bAssignId, int x, int y);

    int GetTypeCode() const override { return TC_FREE_LINE; }
    void DrawTracker() override;
    bool IsRotatable() const override { return true; }
    void HandleDrag(int x, int y) override;
    void EndHandleDrag(int x, int y) override;
    void BeginStretch() override;
    void Stretch(int oldL, int oldT, int oldR, int oldB, int newL, int newT, int newR, int newB) override;
    void EndStretch() override;
    int CreateButtonDown(int flags, int x, int y) override;
    int CreateButtonUp(int flags, int x, int y) override;
    int CreateMouseMove(int flags, int x, int y) override;
    bool DependsOn(int id) const override;

protected:
    void WriteFields(CArchive& ar, Medium m) override;
    void ReadFields(CArchive& ar, Medium m) override;
    void WriteDragState(CArchive& ar, bool bUndo) override;
    void ReadDragState(CArchive& ar, bool bUndo) override;

private:
    // Ctrl held: the free end snaps level with or plumb below end 1.
    CPoint Snapped(int flags, int x, int y) const;
};

// A segment joining two parent points.
class CPgSegment : public CPgLine {
public:
    CPgSegment();
    CPgSegment(bool bAssignId, CPgPoint* p1, CPgPoint* p2);

    int GetTypeCode() const override { return TC_SEGMENT; }
    int HitTest(int x, int y) override;

    int GetEnd1Id() const;
    int GetEnd2Id() const;

protected:
    void WriteFields(CArchive& ar, Medium m) override;
    void ReadFields(CArchive& ar, Medium m) override;
};

// The prolongation of a line beyond one of its ends; the free end slides on the line.
class CPgExtension : public CPgLine {
public:
    CPgExtension();
    // nEnd 0: beyond the parent's second end; 1: beyond its first end.
    CPgExtension(bool bAssignId, CPgLine* parent, int nEnd, int x, int y);

    int GetTypeCode() const override { return TC_EXTENSION; }
    int HitTest(int x, int y) override;
    void HandleDrag(int x, int y) override;
    void EndHandleDrag(int x, int y) override;
    void BeginStretch() override;
    void Stretch(int oldL, int oldT, int oldR, int oldB, int newL, int newT, int newR, int newB) override;
    void EndStretch() override;
    bool DependsOn(int id) const override;
    void Recompute() override;
    void ForEachParent(const std::function<void(CPgObject*)>& fn) const override;

    CPgLine* GetParentLine() const { return ParentAs<CPgLine>(0); }
    int GetEndSelector() const { return m_nEnd; }

protected:
    void WriteFields(CArchive& ar, Medium m) override;
    void ReadFields(CArchive& ar, Medium m) override;
    void WriteDragState(CArchive& ar, bool bUndo) override;
    void ReadDragState(CArchive& ar, bool bUndo) override;
    void ShiftRemembered(int dx, int dy) override;

private:
    // The parent's end the extension starts from.
    CPgPoint* FixedEnd() const;
    double ResetParameter() const { return m_nEnd == 0 ? 1.1 : -0.1; }
    // End 2 back to the reset point when it lies inside the parent's rectangle.
    void PushOutOfParent();
    // End 2 := the dominant-axis projection of (x, y) on the parent's line.
    void ProjectFreeEnd(int x, int y);
    CPoint End2Pos() const;

    std::int32_t m_nEnd = 0;
    CPoint m_ptLast;
};

// What the parallel and the perpendicular share: a parent point, a parent line,
// and two owned guide points whose line carries the ends.
class CPgGuidedLine : public CPgLine {
public:
    ~CPgGuidedLine() override;

    // The point first, as the tool takes its inputs (the record stores the line first).
    void ForEachParent(const std::function<void(CPgObject*)>& fn) const override;
    void ForEachPart(const std::function<void(CPgObject*)>& fn) const override;
    bool AttachesOwnEnds() const override { return true; }

    CPgPoint* GetParentPoint() const;
    CPgLine* GetParentLine() const { return ParentAs<CPgLine>(SLOT_LINE); }
    CPgFreePoint* GetGuide1() const { return m_pGuide1; }
    CPgFreePoint* GetGuide2() const { return m_pGuide2; }

protected:
    CPgGuidedLine();
    CPgGuidedLine(bool bAssignId, CPgPoint* point, CPgLine* line, int x, int y);

    // Owned points: guides are invisible free points of level 2, ends are
    // invisible points of level 1 on the guides' line.
    CPgFreePoint* NewGuide();
    CPgPointOnLine* NewEndOnGuides();
    // After reading: the owned ends hang on the guides again.
    void AttachEndsToGuides();
    // End := the dominant-axis projection of (x, y) on the guides' line.
    void ProjectOnGuides(CPgPoint* end, int x, int y);
    // Line id and point id, in this order; reading resolves them.
    void WriteParents(CArchive& ar) const;
    void ReadParents(CArchive& ar, Medium m);
    void ReadGuides(CArchive& ar, Medium m);
    void ShiftRemembered(int dx, int dy) override;
    CPoint GuidePos(const CPgFreePoint* g) const;
    // The parent line's ends; false while one is missing.
    bool ParentLineEnds(CPoint& l1, CPoint& l2) const;

    enum { SLOT_LINE, SLOT_POINT };
    CPgFreePoint* m_pGuide1 = nullptr;
    CPgFreePoint* m_pGuide2 = nullptr;
};

// A line through a point, parallel to a line, centred on the point and as long as
// the line.
class CPgParallel : public CPgGuidedLine {
public:
    CPgParallel();
    CPgParallel(bool bAssignId, CPgPoint* point, CPgLine* line, int x, int y);

    int GetTypeCode() const override { return TC_PARALLEL; }
    int HitTest(int x, int y) override;
    void HandleDrag(int x, int y) override;
    void EndHandleDrag(int x, int y) override;
    bool DependsOn(int id) const override;
    void Recompute() override;

protected:
    void WriteFields(CArchive& ar, Medium m) override;
    void ReadFields(CArchive& ar, Medium m) override;
    void WriteDragState(CArchive& ar, bool bUndo) override;
    void ReadDragState(CArchive& ar, bool bUndo) override;
    void ShiftRemembered(int dx, int dy) override;

private:
    // The parent line offset by 100 along its normal and centred on the point:
    // where the ends of a fresh parallel lie. nullopt while a parent is missing.
    std::optional<std::pair<CPoint, CPoint>> CentredCopy() const;
    void RememberEnds();

    CPoint m_ptLastPoint;
    CPoint m_ptLast1;
    CPoint m_ptLast2;
};

// The perpendicular from a point to a line: from the point to the foot, or, when
// the point lies on the line, a 200-unit segment centred on the foot.
class CPgPerpendicular : public CPgGuidedLine {
public:
    CPgPerpendicular();
    CPgPerpendicular(bool bAssignId, CPgPoint* point, CPgLine* line, int x, int y);

    // With the point off the line, files and the clipboard hold no end records: end
    // 1 is the point, end 2 (the foot) is made again on reading, and its identifier
    // rides in the base record's reserved word.
    void Serialize(CArchive& ar) override;
    void SaveTo(CMemFile& file) override;
    int GetTypeCode() const override { return TC_PERPENDICULAR; }
    int HitTest(int x, int y) override;
    void HandleDrag(int x, int y) override;
    void EndHandleDrag(int x, int y) override;
    void BeginStretch() override;
    void Stretch(int oldL, int oldT, int oldR, int oldB, int newL, int newT, int newR, int newB) override;
    bool DependsOn(int id) const override;
    void Recompute() override;

    bool IsFromPoint() const { return m_bFromPoint != 0; }

protected:
    void WriteFields(CArchive& ar, Medium m) override;
    void ReadFields(CArchive& ar, Medium m) override;
    void WriteDragState(CArchive& ar, bool bUndo) override;
    void ReadDragState(CArchive& ar, bool bUndo) override;
    void ShiftRemembered(int dx, int dy) override;

private:
    // The foot of the perpendicular from the parent point on the parent line.
    std::optional<CPoint> Foot() const;
    // Guides at halfLength on either side of the foot, toward the side of the
    // parent line's farther end.
    void PlaceGuides(CPoint foot, int halfLength);
    void RecomputeEnds();
    // End 2 of a perpendicular from a point read without its record: made as the
    // constructor makes it, at the foot; its identifier comes from the reserved word.
    CPgPointOnLine* NewFoot(Medium m);
    // The reserved word when no object read so far holds it in this figure.
    int FreeReservedId() const;

    std::int32_t m_bFromPoint = 0;
    CPoint m_ptGuideSnap1;
    CPoint m_ptGuideSnap2;
};
