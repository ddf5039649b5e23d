#pragma once
// Lines on circles: the tangents from a point, the common tangents of two circles,
// and the diameter, radius and chord. The tangents follow their parents only; the
// diameter, radius and chord own points on the circle that can also be dragged.

#include "core/Geometry.h"
#include "plane/lines/Lines.h"

#include <cstdint>
#include <optional>

class CPgCircle;
class CPgPointOnCircle;

// The chord's middle handle.
constexpr int HIT_MIDDLE = 1019;

// 1022: from a point to where it touches the circle; side 0 turns counter-clockwise
// from the line of centre and point, side 1 clockwise. End 1 is the point, end 2 an
// owned invisible point of tangency. While the point lies inside the circle there is
// no tangent: the line keeps its last geometry and is neither drawn nor hit.
class CPgPointTangent : public CPgLine {
public:
    CPgPointTangent();
    CPgPointTangent(bool bAssignId, CPgPoint* point, CPgCircle* circle, int side);

    int GetTypeCode() const override { return TC_POINT_TANGENT; }
    void Draw(CDC* pDC) override;
    int HitTest(int x, int y) override;
    void Recompute() override;

    CPgPoint* GetPoint() const { return ParentAs<CPgPoint>(SLOT_POINT); }
    CPgCircle* GetCircle() const { return ParentAs<CPgCircle>(SLOT_CIRCLE); }
    int GetSide() const { return m_nSide; }
    // The point of tangency as the parents are now; none while the point is inside.
    std::optional<CPoint> Touching() const { return Touching(GetPoint(), GetCircle(), m_nSide); }
    static std::optional<CPoint> Touching(const CPgPoint* point, const CPgCircle* circle, int side);

protected:
    void WriteFields(CArchive& ar, Medium m) override;
    void ReadFields(CArchive& ar, Medium m) override;

private:
    enum { SLOT_POINT, SLOT_CIRCLE };
    std::int32_t m_nSide = 0;
};

// 1027: a common tangent of two circles, outer or inner, on side 0 or 1. End 1
// touches the larger circle. While that tangent does not exist it keeps its last
// geometry and is neither drawn nor hit.
class CPgCommonTangent : public CPgLine {
public:
    CPgCommonTangent();
    CPgCommonTangent(bool bAssignId, CPgCircle* circle1, CPgCircle* circle2, bool inner, int side);

    int GetTypeCode() const override { return TC_COMMON_TANGENT; }
    void Draw(CDC* pDC) override;
    int HitTest(int x, int y) override;
    void Recompute() override;

    CPgCircle* GetCircle(int i) const { return ParentAs<CPgCircle>(i == 0 ? 0 : 1); }
    bool IsInner() const { return m_bInner != 0; }
    int GetSide() const { return m_nSide; }
    // Both points of tangency as the circles are now; none when the tangent does not exist.
    std::optional<std::array<CPoint, 2>> Touching() const
    {
        return Touching(GetCircle(0), GetCircle(1), m_bInner != 0, m_nSide);
    }
    static std::optional<std::array<CPoint, 2>> Touching(const CPgCircle* c1, const CPgCircle* c2, bool inner,
                                                        int side);

protected:
    void WriteFields(CArchive& ar, Medium m) override;
    void ReadFields(CArchive& ar, Medium m) override;

private:
    std::int32_t m_nSide = 0;
    std::int32_t m_bInner = 0;
};

// What the diameter, the radius and the chord share: a circle, owned ends on it
// that remember where they were at the last recompute (so the line can tell an end
// dragged as a point of its own), and the journal of their angles.
class CPgCircleLine : public CPgLine {
public:
    void BeginHandleDrag(int x, int y) override;
    void EndHandleDrag(int x, int y) override;

    CPgCircle* GetCircle() const { return ParentAs<CPgCircle>(0); }
    // Centre and radius of the circle; false while it is missing.
    bool CircleGeometry(CPoint& c, int& r) const;

protected:
    CPgCircleLine();
    CPgCircleLine(bool bAssignId, CPgCircle* circle);

    // A new owned invisible point of level 1 on the circle toward (x, y).
    CPgPointOnCircle* NewEnd(int x, int y);
    // The end on the circle at angle theta, keeping theta as its angle.
    void PlaceEnd(CPgPoint* end, double theta);
    CPgPointOnCircle* OnCircle(CPgPoint* p) const;
    void Remember();
    void Finish();
    // The direction from the centre to end 2 (0 while either is missing).
    int End2Direction() const;
    // Anywhere on it is a handle when hit: a drag turns it.
    int HitWhole(bool hit);
    // One handle drag step to (x, y): place(c, r, m, theta) puts the ends for the
    // direction theta from the centre c toward m. Nothing happens at the last point
    // again, at the centre, or while the circle is missing.
    template <class Place>
    void DragEnds(int x, int y, Place place)
    {
        const CPoint m(x, y);
        CPoint c;
        int r = 0;
        if (m == m_ptDragLast || !CircleGeometry(c, r) || m == c)
            return;
        place(c, r, m, DirectionRadians(c, m));
        Finish();
        m_ptDragLast = m;
    }

    void WriteDragState(CArchive& ar, bool bUndo) override;
    void ReadDragState(CArchive& ar, bool bUndo) override;
    // A turn's step: after the line's own part, the ends' angles and remembered positions.
    void WriteTurnExtra(CArchive& ar, int op, bool bUndo) override;
    void ReadTurnExtra(CArchive& ar, int op, bool bUndo) override;
    void ShiftRemembered(int dx, int dy) override;
    // The owned ends, in record order.
    virtual bool OwnsEnd1() const { return true; }
    CPgPointOnCircle* ReadEnd(CArchive& ar, Medium m);
    // The circle, both remembered ends and both owned ends (diameter, chord).
    void WriteFields(CArchive& ar, Medium m) override;
    void ReadFields(CArchive& ar, Medium m) override;

    CPoint m_ptLast1;
    CPoint m_ptLast2;
};

// 1028: through the centre; a drag anywhere on it turns it, and an end dragged on
// its own takes the other end along.
class CPgDiameter : public CPgCircleLine {
public:
    CPgDiameter();
    CPgDiameter(bool bAssignId, CPgCircle* circle, int x, int y);

    int GetTypeCode() const override { return TC_DIAMETER; }
    int HitTest(int x, int y) override;
    void HandleDrag(int x, int y) override;
    void Recompute() override;
    int RotateTo(int angle) override;
    int InitialRotationAngle() const override;
};

// 1029: from the circle's centre point to an owned point on the circle.
class CPgRadius : public CPgCircleLine {
public:
    CPgRadius();
    CPgRadius(bool bAssignId, CPgCircle* circle, int x, int y);

    int GetTypeCode() const override { return TC_RADIUS; }
    int HitTest(int x, int y) override;
    void HandleDrag(int x, int y) override;
    bool DependsOn(int id) const override;
    void Recompute() override;
    int RotateTo(int angle) override;
    int InitialRotationAngle() const override;

protected:
    bool OwnsEnd1() const override { return false; }
    void WriteFields(CArchive& ar, Medium m) override;
    void ReadFields(CArchive& ar, Medium m) override;
};

// 1030: between two owned points on the circle; first horizontal below the centre.
// Its ends are dragged one by one, or its middle moves it across the circle.
class CPgChord : public CPgCircleLine {
public:
    CPgChord();
    CPgChord(bool bAssignId, CPgCircle* circle);

    int GetTypeCode() const override { return TC_CHORD; }
    int HitTest(int x, int y) override;
    void HandleDrag(int x, int y) override;
    void Recompute() override;
};

