#pragma once
// The circle family (base type 1040): a centre point object and an integer radius in
// document units. The members differ in where the centre and the radius come from:
// drawn freely, about a parent point, about a triangle or three points, touching
// another circle, about a regular polygon. Points and lines built on a circle use
// only GetCenterPoint and GetRadius; the rotation angle is the plane object's
// GetAngle(), which the circle never draws but the points on it turn with.
// The arc through three points (1046) lives here too; it is not a circle.

#include "plane/base/PgObject.h"

#include <array>
#include <cstdint>
#include <optional>

class CPgPoint;
class CPgPolygon;
class CPgRegularPolygon;

// A circle's hit code for its centre (the whole circle, or the touching circle's
// centre handle).
constexpr int CIRCLE_HIT_CENTRE = 1013;

class CPgCircle : public CPgObject {
public:
    CPgCircle();
    CPgCircle(bool bAssignId, int x, int y);
    ~CPgCircle() override;

    int GetTypeCode() const override { return TC_CIRCLE; }
    int GetBaseTypeCode() const override { return TC_CIRCLE; }
    void Draw(CDC* pDC) override;
    void DrawOutline() override;
    void DrawTracker() override;
    void SetBoundRect(int left, int top, int right, int bottom) override;
    int HitTest(int x, int y) override;
    bool IsRotatable() const override { return true; }
    void BeginHandleDrag(int x, int y) override;
    void EndHandleDrag(int x, int y) override;
    void BeginMove(int flags, int x, int y) override;
    void MoveDrag(int flags, int x, int y) override;
    void EndMove(int flags, int x, int y) override;
    void BeginStretch() override;
    void Stretch(int oldL, int oldT, int oldR, int oldB, int newL, int newT, int newR, int newB) override;
    void EndStretch() override;

    // Pivot := centre; the rotation handle follows.
    void UpdatePivot() override;
    bool DependsOn(int id) const override;
    void Recompute() override;
    CPgObject* HitPart(int x, int y) override;
    CPgObject* FindPart(int id) override;
    void BeginRotate(int flags, int x, int y) override;
    void RotateDrag(int x, int y) override;
    void EndRotate() override;
    int RotateTo(int angle) override;
    void ForEachPart(const std::function<void(CPgObject*)>& fn) const override;

    // The bound square of the centre and radius.
    void UpdateBounds() override;

    // The centre point object (owned or a parent); null only in damaged data.
    virtual CPgPoint* GetCenterPoint() const { return m_pCentre; }
    // Radius in document units.
    virtual int GetRadius() const { return m_nRadius; }
    CPoint GetCentre() const;
    // The centre object's identifier, -1 when there is none.
    int GetCentreId() const;

protected:
    // The test of the free circle: rotation marks (the pivot only with bPivot), then,
    // inside the repaint area, the centre, the circumference and the corner handles.
    int CircleHitTest(int x, int y, bool bPivot);
    // The test of the circles that only follow their parents: the rotation grip
    // stays, anything else selects.
    int FollowerHitTest(int x, int y);
    // The rotation grip: 1015 and its hit code, or HIT_NONE.
    int RotationHitTest(int x, int y, bool bPivot);
    // Corner handle code (1000, 1002, 1005, 1007) within 4 of (x, y), or HIT_NONE.
    int CornerAt(int x, int y) const;
    // The square a corner drag by (dx, dy) gives from the drag-start square: the
    // opposite corner stays; the smaller extent wins; an inverted one gives the start.
    CRect CornerDragSquare(int code, int dx, int dy) const;

    bool OwnsCentre() const { return m_pCentre && m_bOwnsCentre; }
    void SetCentre(CPgPoint* p, bool bOwned);
    // An owned centre: radii 20 and 0, a part of this circle.
    void AdoptCentre(CPgPoint* p, int level);
    void DropCentre();
    void SetRadius(std::int64_t r);
    // The bound square (centre +- radius) without moving the centre.
    void SetSquare(CPoint centre, int radius);

    // Radius and the reserved word, in every record.
    void WriteRadius(CArchive& ar) const;
    void ReadRadius(CArchive& ar);
    void WriteCentre(CArchive& ar, Medium m) const;
    // p becomes this circle's centre and reads its record from the medium.
    void ReadCentre(CArchive& ar, CPgPoint* p, Medium m);

    // The members write their own fields (WriteFields, ReadFields); a handle drag's
    // step is the radius, what a member keeps beyond it, then the owned centre's.
    void WriteDragState(CArchive& ar, bool bUndo) override;
    void ReadDragState(CArchive& ar, bool bUndo) override;
    virtual void WriteDragExtra(CArchive& ar) const {}
    virtual void ReadDragExtra(CArchive& ar) {}
    // A turn's step: the centre before the plane part.
    void WriteTurnState(CArchive& ar) override;
    void ReadTurnState(CArchive& ar) override;
    // After a whole record (a whole state in the journal, damaged or not) restored the circle.
    void AfterRecordRead() override { UpdateBounds(); UpdatePivot(); }
    void AfterJournalRead(JournalStep step, bool bFieldsRead) override;

    CPgPoint* m_pCentre = nullptr;
    bool m_bOwnsCentre = false;
    std::int32_t m_nRadius = 3;
    std::int32_t m_nCircleSpare = 0;
    std::int32_t m_nStretchRadius = 0;
    CPoint m_ptStretchCentre;
};

// The centre and radius of a circle object; false when there is none or it has no centre.
bool CircleOf(const CPgCircle* circle, CPoint& c, int& r);

// 1041: drawn in a square anchored at the release corner; owns its centre; moves,
// stretches, turns about a movable pivot and is resized by its corners.
class CPgFreeCircle : public CPgCircle {
public:
    CPgFreeCircle();
    CPgFreeCircle(bool bAssignId, int x, int y);

    int GetTypeCode() const override { return TC_FREE_CIRCLE; }
    int HitTest(int x, int y) override { return CircleHitTest(x, y, true); }
    void HandleDrag(int x, int y) override;
    void Stretch(int oldL, int oldT, int oldR, int oldB, int newL, int newT, int newR, int newB) override;
    int CreateButtonDown(int flags, int x, int y) override;
    int CreateButtonUp(int flags, int x, int y) override;
    int CreateMouseMove(int flags, int x, int y) override;
    bool DependsOn(int id) const override;

protected:
    void WriteFields(CArchive& ar, Medium m) override;
    void ReadFields(CArchive& ar, Medium m) override;

private:
    CPoint m_ptCreateStart;
};

// 1042: about a parent point, its radius dragged from the centre.
class CPgCentredCircle : public CPgCircle {
public:
    CPgCentredCircle();
    CPgCentredCircle(bool bAssignId, CPgPoint* point, int x, int y);

    int GetTypeCode() const override { return TC_CENTRED_CIRCLE; }
    void SetBoundRect(int left, int top, int right, int bottom) override;
    int HitTest(int x, int y) override;
    void HandleDrag(int x, int y) override;
    void EndHandleDrag(int x, int y) override;
    void Stretch(int oldL, int oldT, int oldR, int oldB, int newL, int newT, int newR, int newB) override;
    int CreateButtonDown(int flags, int x, int y) override;
    int CreateButtonUp(int flags, int x, int y) override;
    int CreateMouseMove(int flags, int x, int y) override;
    CPgObject* HitPart(int x, int y) override { return this; }
    CPgObject* FindPart(int id) override { return this; }

    CPgPoint* GetPoint() const;

protected:
    void WriteFields(CArchive& ar, Medium m) override;
    void ReadFields(CArchive& ar, Medium m) override;

private:
    // The radius toward (x, y) and the XOR rubber line from the centre to it.
    void DragRadius(int x, int y);
    void DrawRubberLine(CPoint to) const;
    // The rubber line to (x, y), kept as the drag point so the next step erases it.
    void ShowRubberLine(int x, int y);
};

// 1043: the circumscribed (kind 0) or inscribed (kind 1) circle of a triangle
// (mode 0) or of three points (mode 1). Follows its parents only.
class CPgTriangleCircle : public CPgCircle {
public:
    CPgTriangleCircle();
    CPgTriangleCircle(bool bAssignId, CPgPolygon* triangle, int kind, int x, int y);
    CPgTriangleCircle(bool bAssignId, CPgPoint* p0, CPgPoint* p1, CPgPoint* p2, int kind, int x, int y);

    int GetTypeCode() const override { return TC_TRIANGLE_CIRCLE; }
    int HitTest(int x, int y) override;
    void Recompute() override;

    int GetMode() const { return m_nMode; }
    int GetKind() const { return m_nKind; }
    // Whether the parents give a circle now (not three points on a line).
    bool HasGeometry() const;

protected:
    void WriteFields(CArchive& ar, Medium m) override;
    void ReadFields(CArchive& ar, Medium m) override;
    void AfterRecordRead() override { Recompute(); }

private:
    enum { SLOT_TRIANGLE, SLOT_P0, SLOT_P1, SLOT_P2 };
    void SetMode(int mode);
    // The circle's box from the parents, none from points on a line; middle, when asked,
    // the middle of the points' box.
    std::optional<CRect> ComputeBox(std::optional<CPoint>* middle = nullptr) const;

    std::int32_t m_nMode = 0;
    std::int32_t m_nKind = 0;
};

// 1044: touches a parent circle from outside (1) or inside (0); keeps its direction
// from the parent's centre and its size relative to the parent.
class CPgObjectCircle : public CPgCircle {
public:
    CPgObjectCircle();
    CPgObjectCircle(bool bAssignId, CPgCircle* circle, bool bOutside, int x, int y);

    int GetTypeCode() const override { return TC_OBJECT_CIRCLE; }
    int HitTest(int x, int y) override;
    void HandleDrag(int x, int y) override;
    void EndHandleDrag(int x, int y) override;
    // The whole figure moved: the centre's own circle and the remembered centre go along.
    void MoveDrag(int flags, int x, int y) override;
    void Recompute() override;
    bool DependsOn(int id) const override;

    CPgCircle* GetParentCircle() const { return ParentAs<CPgCircle>(0); }
    bool IsOutside() const { return m_bOutside != 0; }
    int GetDistance() const { return m_nDistance; }
    double GetDirection() const { return m_dAngle; }
    double GetRatio() const { return m_dRatio; }

protected:
    void WriteFields(CArchive& ar, Medium m) override;
    void ReadFields(CArchive& ar, Medium m) override;
    void WriteDragExtra(CArchive& ar) const override;
    void ReadDragExtra(CArchive& ar) override;

private:
    // Places the centre at m_nDistance from the parent's centre in m_dAngle.
    void PlaceCentre(CPoint c);
    // Own radius over the parent's; 1 when the parent has none.
    double RatioTo(int parentRadius) const;

    std::int32_t m_bOutside = 1;
    std::int32_t m_nDistance = 0;
    double m_dAngle = 0;
    CPoint m_ptLastCentre;
    double m_dRatio = 1;
};

// 1045: the circumscribed (kind 0) or inscribed (kind 1) circle of a regular polygon.
class CPgPolygonCircle : public CPgCircle {
public:
    CPgPolygonCircle();
    CPgPolygonCircle(bool bAssignId, CPgRegularPolygon* polygon, int kind, int x, int y);

    int GetTypeCode() const override { return TC_POLYGON_CIRCLE; }
    int HitTest(int x, int y) override;
    void Recompute() override;

    int GetKind() const { return m_nKind; }
    CPgRegularPolygon* GetPolygon() const;

protected:
    void WriteFields(CArchive& ar, Medium m) override;
    void ReadFields(CArchive& ar, Medium m) override;
    void AfterRecordRead() override { Recompute(); }

private:
    std::int32_t m_nKind = 0;
};

// 1046: the arc from end A to end B through a third point; follows its points only.
class CPgArc : public CPgObject {
public:
    CPgArc();
    // The clicked point (0, 1 or 2) is the through point.
    CPgArc(bool bAssignId, CPgPoint* p0, CPgPoint* p1, CPgPoint* p2, int clicked, int x, int y);

    int GetTypeCode() const override { return TC_ARC; }
    void Draw(CDC* pDC) override;
    void DrawOutline() override;
    void DrawTracker() override;
    int HitTest(int x, int y) override;
    // Moved with its whole figure: its points move themselves, the box follows.
    void BeginMove(int flags, int x, int y) override {}
    void MoveDrag(int flags, int x, int y) override { UpdateBounds(); }
    void EndMove(int flags, int x, int y) override { UpdateBounds(); }
    void Stretch(int oldL, int oldT, int oldR, int oldB, int newL, int newT, int newR, int newB) override { Recompute(); }
    void Recompute() override;

    // Bound rect of the drawn arc (the ends and its sampled points); kept while the
    // points lie on a line.
    void UpdateBounds() final;

    CPgPoint* GetThrough() const;
    CPgPoint* GetEndA() const;
    CPgPoint* GetEndB() const;

    // The circle of the arc and its sweep (whole degrees, counter-clockwise from
    // start to stop, stop > start): none while the points lie on a line.
    struct Geometry {
        CPoint centre;
        int radius = 0;
        int start = 0;
        int stop = 0;
    };
    static std::optional<Geometry> ComputeGeometry(CPoint through, CPoint a, CPoint b);
    std::optional<Geometry> GetGeometry() const;

protected:
    // The three point identifiers; every journal step read fits the box again.
    void WriteFields(CArchive& ar, Medium m) override;
    void ReadFields(CArchive& ar, Medium m) override;
    void AfterJournalRead(JournalStep, bool) override { UpdateBounds(); }

private:
    enum { SLOT_THROUGH, SLOT_A, SLOT_B };
};
