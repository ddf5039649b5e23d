#pragma once
// Triangles: three owned vertex points joined by three owned segments. Side i lies
// opposite vertex i (side 0 joins V1 and V2, side 1 V2 and V0, side 2 V0 and V1).
// The members differ in the shape they keep while drawn and edited; the similar
// triangle follows the shape of a parent triangle, scaled.

#include "plane/base/PgObject.h"

#include <array>
#include <cstdint>
#include <optional>

class CPgFreePoint;
class CPgSegment;

// Hit codes of a triangle besides the vertex numbers 0 to 2: sides 3 + j.
enum TriangleHitCode { TRI_HIT_SIDE = 3, TRI_HIT_CORNER = 100 };

class CPgPolygon : public CPgObject {
public:
    ~CPgPolygon() override;

    int GetTypeCode() const override { return TC_POLYGON; }
    int GetBaseTypeCode() const override { return TC_POLYGON; }
    // The drawn triangles turn about their pivot; the similar triangle follows its parent.
    bool IsRotatable() const override { return true; }
    void Draw(CDC* pDC) override;
    void DrawOutline() override;
    void DrawTracker() override;
    int SpreadAttributes(int) override;
    int HitTest(int x, int y) override;
    void BeginHandleDrag(int x, int y) override;
    void HandleDrag(int x, int y) override;
    void EndHandleDrag(int x, int y) override;
    void BeginMove(int flags, int x, int y) override;
    void MoveDrag(int flags, int x, int y) override;
    void EndMove(int flags, int x, int y) override;
    void BeginStretch() override;
    void Stretch(int oldL, int oldT, int oldR, int oldB, int newL, int newT, int newR, int newB) override;
    void EndStretch() override;
    int CreateButtonDown(int flags, int x, int y) override;
    int CreateButtonUp(int flags, int x, int y) override;
    int CreateMouseMove(int flags, int x, int y) override;

    // Pivot := the centroid (integer division); the rotation handle follows.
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
    bool GetVertices(std::vector<CPoint>& pts, std::vector<int>& ids) const override;

    // The vertex box inflated by 12 becomes the bounding rectangle, then the sides
    // follow their ends.
    void UpdateBounds() override;

    CPgFreePoint* GetVertex(int i) const { return m_pVertex[std::size_t(i % 3)]; }
    CPgSegment* GetSide(int i) const { return m_pSide[std::size_t(i % 3)]; }
    CPoint VertexPos(int i) const;
    // The box of the three vertices, not inflated.
    CRect VertexBox() const;

protected:
    CPgPolygon();
    CPgPolygon(bool bAssignId, int x, int y);

    // Makes the three vertices at (x, y) (radii 0, the given level) and the sides.
    void MakeParts(int x, int y, int vertexLevel);
    void MakeSides(bool bAssignId);
    void SetVertex(int i, CPoint p);
    void SetVertices(const std::array<CPoint, 3>& pts);
    std::array<CPoint, 3> Vertices() const;
    // The side drawn through q, or -1.
    int SideAt(CPoint q) const;

    // Where the vertices lie for a drag from s to m while the triangle is drawn.
    virtual std::array<CPoint, 3> Placement(CPoint s, CPoint m) const { return {s, s, s}; }
    // A vertex handle drag (codes 0 to 2); the default ignores it.
    virtual void DragVertex(int i, CPoint mouse, int dx, int dy) {}
    // After a rotation: the right-angled members put the right angle back.
    virtual void RestoreRightAngle() {}
    // What a vertex hit reports (HIT_HANDLE, or HIT_INSIDE for members whose
    // vertices are not dragged).
    virtual int VertexHitResult() const { return HIT_HANDLE; }
    // Whether corner handles resize (the congruent triangle keeps its size).
    virtual bool CornersResize() const { return true; }
    bool IsCornerDragIgnored() const { return m_bCornerDragIgnored; }

    // Corner drag: the box resized by its dragged corner keeping the aspect.
    void CornerDrag(int code, int x, int y);
    // Fields between the plane-object part and the vertices (the similar triangle's).
    virtual void WriteOwnFields(CArchive& ar, Medium m) const {}
    virtual void ReadOwnFields(CArchive& ar, Medium m) {}
    // After a whole record was read (the bounds come with the record).
    virtual void AfterRead(Medium m) {}
    // State a handle drag changes besides the vertices.
    virtual void WriteReshapeExtra(CArchive& ar) const {}
    virtual void ReadReshapeExtra(CArchive& ar) {}

    // The whole record: the member's own fields, then the vertices and the sides.
    void WriteFields(CArchive& ar, Medium m) override;
    void ReadFields(CArchive& ar, Medium m) override;
    void WriteParts(CArchive& ar, Medium m);
    void ReadParts(CArchive& ar, Medium m);
    // A drag's step: the vertices' own, then the member's extra; a turn's: the
    // vertex positions before the plane part.
    void WriteDragState(CArchive& ar, bool bUndo) override;
    void ReadDragState(CArchive& ar, bool bUndo) override;
    void WriteTurnState(CArchive& ar) override;
    void ReadTurnState(CArchive& ar) override;
    // A whole state restores the bounds with its record.
    void AfterJournalRead(JournalStep step, bool) override
    {
        if (step != JournalStep::Whole)
            RefitAfterStep(step);
    }

    std::array<CPgFreePoint*, 3> m_pVertex{};
    std::array<CPgSegment*, 3> m_pSide{};
    CRect m_rcSnap;
    double m_dAspect = 0;
    std::array<CPoint, 3> m_ptSnap{};
    CPoint m_ptCreateStart;
    bool m_bCornerDragIgnored = false;

private:
    void Translate(int x, int y);
    void DropParts();
};

// 1051: any triangle; its vertices are level 0 and move freely.
class CPgTriangle : public CPgPolygon {
public:
    CPgTriangle();
    CPgTriangle(bool bAssignId, int x, int y);
    int GetTypeCode() const override { return TC_TRIANGLE; }

protected:
    std::array<CPoint, 3> Placement(CPoint s, CPoint m) const override;
    void DragVertex(int i, CPoint mouse, int dx, int dy) override;
};

// 1052: equilateral; vertices are not dragged, corners resize it.
class CPgEquilateralTriangle : public CPgPolygon {
public:
    CPgEquilateralTriangle();
    CPgEquilateralTriangle(bool bAssignId, int x, int y);
    int GetTypeCode() const override { return TC_EQUILATERAL_TRIANGLE; }

protected:
    std::array<CPoint, 3> Placement(CPoint s, CPoint m) const override;
    int VertexHitResult() const override { return HIT_INSIDE; }
};

// 1053: isosceles with apex V0; the apex slides on the axis of symmetry.
class CPgIsoscelesTriangle : public CPgPolygon {
public:
    CPgIsoscelesTriangle();
    CPgIsoscelesTriangle(bool bAssignId, int x, int y);
    int GetTypeCode() const override { return TC_ISOSCELES_TRIANGLE; }

protected:
    std::array<CPoint, 3> Placement(CPoint s, CPoint m) const override;
    void DragVertex(int i, CPoint mouse, int dx, int dy) override;
};

// 1054: right angle at V0 with equal legs; vertices are not dragged.
class CPgIsoscelesRightTriangle : public CPgPolygon {
public:
    CPgIsoscelesRightTriangle();
    CPgIsoscelesRightTriangle(bool bAssignId, int x, int y);
    int GetTypeCode() const override { return TC_ISOSCELES_RIGHT_TRIANGLE; }

protected:
    std::array<CPoint, 3> Placement(CPoint s, CPoint m) const override;
    int VertexHitResult() const override { return HIT_INSIDE; }
    void RestoreRightAngle() override;
};

// 1055: right angle at V0; V1 and V2 slide along their legs.
class CPgRightTriangle : public CPgPolygon {
public:
    CPgRightTriangle();
    CPgRightTriangle(bool bAssignId, int x, int y);
    int GetTypeCode() const override { return TC_RIGHT_TRIANGLE; }

protected:
    std::array<CPoint, 3> Placement(CPoint s, CPoint m) const override;
    void DragVertex(int i, CPoint mouse, int dx, int dy) override;
    void RestoreRightAngle() override;
};

// 1056: a copy of a parent triangle, 0.6 times its size (similar) or the same size
// (congruent), placed to its lower right. It repeats every change of the parent's
// shape, scaled, and stays where it is when the parent only moves.
class CPgSimilarTriangle : public CPgPolygon {
public:
    CPgSimilarTriangle();
    CPgSimilarTriangle(bool bAssignId, CPgPolygon* parent, bool bCongruent);

    int GetTypeCode() const override { return TC_SIMILAR_TRIANGLE; }
    bool IsRotatable() const override { return false; }
    void DrawTracker() override;
    int HitTest(int x, int y) override;
    void EndHandleDrag(int x, int y) override;
    void BeginHandleDrag(int x, int y) override;
    void BeginMove(int flags, int x, int y) override;
    void EndMove(int flags, int x, int y) override;
    void EndStretch() override;
    bool DependsOn(int id) const override;
    void Recompute() override;
    void BeginRotate(int, int, int) override {}
    void RotateDrag(int, int) override {}
    void EndRotate() override {}

    CPgPolygon* GetParentTriangle() const { return ParentAs<CPgPolygon>(0); }
    bool IsCongruent() const { return m_bCongruent != 0; }
    double GetScale() const { return m_dScale; }

protected:
    bool CornersResize() const override { return !IsCongruent(); }
    void WriteOwnFields(CArchive& ar, Medium m) const override;
    void ReadOwnFields(CArchive& ar, Medium m) override;
    void AfterRead(Medium m) override;
    void WriteReshapeExtra(CArchive& ar) const override;
    void ReadReshapeExtra(CArchive& ar) override;

private:
    // The parent's vertices and this triangle's own become the new bases.
    void TakeSnapshots();
    // A parent moved as a whole (or not at all) carries its base along; false
    // when its shape changed.
    bool FollowParentMove();
    // The bases in the journal: a step undone or redone gives back the copy's
    // relation to its parent exactly, not one rounded again.
    void WriteBases(CArchive& ar) const;
    void ReadBases(CArchive& ar);

    std::int32_t m_bCongruent = 0;
    double m_dScale = 0.6;
    std::array<CPoint, 3> m_ptParentBase{};
    std::array<CPoint, 3> m_ptParentLast{};
    std::array<CPoint, 3> m_ptOwnBase{};
    CPoint m_ptMoveFrom; // V0 when a move began
};
