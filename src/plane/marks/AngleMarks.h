#pragma once
// Marks that annotate angles of a construction. The right-angle mark is the small
// square drawn where a line meets its base at a right angle; it follows both lines
// and its corner can be dragged to resize it or move it to the other side. The
// angle mark is an arc about the vertex of an angle given by three points; dragging
// the arc changes its radius, and dragging it out of the angle marks the reflex one.

#include "plane/base/PgObject.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class CPgLine;
class CPgPoint;

class CPgRightAngleMark : public CPgObject {
public:
    CPgRightAngleMark();
    // The base is a line object (mode 0) or two points (mode 1). The right angle
    // sits where the leg line's first end projects onto the base.
    CPgRightAngleMark(bool bAssignId, CPgLine* legLine, CPgLine* baseLine);
    CPgRightAngleMark(bool bAssignId, CPgLine* legLine, CPgPoint* base1, CPgPoint* base2);

    int GetTypeCode() const override { return TC_RIGHT_ANGLE_MARK; }
    void Draw(CDC* pDC) override;
    void DrawOutline() override;
    void DrawTracker() override;
    int HitTest(int x, int y) override;
    void BeginHandleDrag(int x, int y) override;
    void HandleDrag(int x, int y) override;
    void EndHandleDrag(int x, int y) override;
    void BeginMove(int flags, int x, int y) override;
    void MoveDrag(int flags, int x, int y) override;
    void EndMove(int flags, int x, int y) override;
    void Stretch(int oldL, int oldT, int oldR, int oldB, int newL, int newT, int newR, int newB) override;

    void Recompute() override;
    // Bounding box from the mark's corners.
    void UpdateBounds() override;

    double GetSize() const { return m_dSize; }
    CPoint GetLegEnd() const { return m_ptLegEnd; }
    CPoint GetCorner() const { return m_ptCorner; }
    CPoint GetBaseEnd() const { return m_ptBaseEnd; }
    // The side the mark keeps to: 1, the base leg points from the vertex toward base
    // end 1; 0, toward end 2. Where the line from Q to that end would cross the mark,
    // it stands on the other side until the parents leave it room again.
    int GetBaseSide() const { return m_nBaseSide; }
    int GetMode() const { return m_nMode; }
    CPgLine* GetLegLine() const;
    CPgLine* GetBaseLine() const;
    CPgPoint* GetBasePoint(int i) const;

protected:
    // The corners and the side, then the parents: the whole record; a drag's step
    // is the corners and the side. A mark never turns.
    void WriteFields(CArchive& ar, Medium m) override;
    void ReadFields(CArchive& ar, Medium m) override;
    void WriteDragState(CArchive& ar, bool) override { WriteGeometry(ar); }
    void ReadDragState(CArchive& ar, bool) override;
    bool JournalsRotation() const override { return false; }

private:
    // Parents: the leg line, then the base as a line (mode 0) or two points (mode 1).
    enum { SLOT_LEG, SLOT_BASE_LINE, SLOT_BASE1, SLOT_BASE2 };
    void SetMode(int mode);

    // Q (leg line's end 1) and the base ends L1, L2; false while any is missing.
    struct Frame {
        CPoint q, l1, l2;
    };
    bool GetFrame(Frame& f) const;
    // A, B and the corner for the current size around the vertex f, toward base end 1
    // (side 1) or end 2 (side 0). Each is kept as it was when a distance it divides by
    // is 0 or the result overflows.
    bool Place(const Frame& fr, CPoint foot, int side);
    void Construct();
    void Translate(int x, int y);

    void WriteGeometry(CArchive& ar) const;
    void ReadGeometry(CArchive& ar);

    double m_dSize = 0;
    CPoint m_ptLegEnd;
    CPoint m_ptCorner;
    CPoint m_ptBaseEnd;
    std::int32_t m_nBaseSide = 0;
    std::int32_t m_nMode = 0;
};

class CPgAngleMark : public CPgObject {
public:
    CPgAngleMark();
    // The vertex is point k of the three; the other two are the arms.
    CPgAngleMark(bool bAssignId, CPgPoint* p0, CPgPoint* p1, CPgPoint* p2, int k, int x, int y);

    int GetTypeCode() const override { return TC_ANGLE_MARK; }
    void Draw(CDC* pDC) override;
    void DrawOutline() override;
    void DrawTracker() override;
    int HitTest(int x, int y) override;
    void BeginHandleDrag(int x, int y) override;
    void HandleDrag(int x, int y) override;
    void EndHandleDrag(int x, int y) override;
    void EndMove(int flags, int x, int y) override;
    void BeginStretch() override;
    void Stretch(int oldL, int oldT, int oldR, int oldB, int newL, int newT, int newR, int newB) override;
    void EndStretch() override;
    void Recompute() override;
    // The box of the drawn arc (and the vertex).
    void UpdateBounds() override;

    bool IsInner() const { return m_bInner != 0; }
    // The arc's radius now: the mark's own, but never beyond the shorter arm.
    double GetRadius() const;
    // The radius the mark was given (20 when made, then by its handle or a stretch),
    // which it shows again as soon as its arms leave room for it.
    double GetKeptRadius() const { return m_dRadius; }
    CPgPoint* GetApex() const { return ParentAs<CPgPoint>(0); }
    CPgPoint* GetArm(int i) const { return ParentAs<CPgPoint>(1 + (i & 1)); }
    // The arc in document units (or at a resolution), counter-clockwise on screen.
    std::vector<CPoint> ArcPoints(int res) const;

    // Smallest radius a drag leaves.
    static constexpr double MIN_RADIUS = 1.0;

protected:
    // The arc, then the three points: the whole record, which the journal keeps
    // before the plane part; a drag's step is the arc.
    void WriteFields(CArchive& ar, Medium m) override;
    void ReadFields(CArchive& ar, Medium m) override;
    bool JournalFieldsFirst() const override { return true; }
    void WriteDragState(CArchive& ar, bool) override { WriteGeometry(ar); }
    void ReadDragState(CArchive& ar, bool) override;
    void AfterJournalRead(JournalStep step, bool bFieldsRead) override;

private:
    // V, the arms in the order whose counter-clockwise sweep is under 180 degrees;
    // false while a parent is missing.
    struct Frame {
        CPoint v, first, second;
    };
    bool GetFrame(Frame& f, int res) const;
    // m, o, t of the mouse direction (whole degrees): the angle, and the mouse's
    // angles from the two arms.
    bool Angles(CPoint q, int& m, int& o, int& t) const;

    void WriteGeometry(CArchive& ar) const;
    void ReadGeometry(CArchive& ar);

    std::int32_t m_bInner = 1;
    double m_dRadius = 20.0;
    double m_dRadiusSnap = 0;
};
