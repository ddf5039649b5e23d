#pragma once
// The shapes drawn with the mouse in a figure of their own: the turned ellipse,
// the regular polygon, the quadrangle and the rectangle. They are free: they move
// with the selection, stretch with their figure and turn about their pivot. The
// polygonal ones own their corner points and their sides.

#include "plane/base/PgObject.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class CPgFreePoint;
class CPgSegment;

// Side counts a regular polygon may have: the sheet offers fewer.
constexpr int POLYGON_MIN_SIDES = 3;
constexpr int POLYGON_MAX_SIDES = 4096;
constexpr int POLYGON_SHEET_MIN_SIDES = 4;
constexpr int POLYGON_SHEET_MAX_SIDES = 256;

// The box snap resized by dragging corner handle 100 + i by (dx, dy), the opposite
// corner fixed and the ratio aspect (width / height) kept: the smaller of the two
// widths the moved edges imply wins. An inverted result gives snap back.
CRect ResizeKeepingAspect(const CRect& snap, double aspect, int corner, int dx, int dy);

// ==== Ellipses ====================================================================

// 1060: an ellipse inscribed in m_rcAxes and turned by m_nAngle about its centre.
// The four corners of the turned box are kept as well: a handle drag moves them and
// the box follows.
class CPgEllipseBase : public CPgObject {
public:
    CPgEllipseBase();
    CPgEllipseBase(bool bAssignId, int x, int y);

    int GetTypeCode() const override { return TC_ELLIPSE_BASE; }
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
    bool IsRotatable() const override { return true; }

    void UpdatePivot() override;
    void UpdateBounds() override;

    const CRect& GetAxes() const { return m_rcAxes; }
    CPoint GetCorner(int i) const { return m_ptCorners[std::size_t(i & 3)]; }

protected:
    // Corner i := corner i of m_rcAxes turned about its centre by m_nAngle.
    void RebuildCorners();
    // m_rcAxes moved so that its centre lands on c.
    void CentreAxesOn(CRect& axes, CPoint c) const;

    // The box and the corners are the whole record, and every journal step's.
    void WriteGeometry(CArchive& ar, bool bFile) const;
    void ReadGeometry(CArchive& ar, bool bFile);
    void WriteFields(CArchive& ar, Medium m) override;
    void ReadFields(CArchive& ar, Medium m) override;
    void WriteDragState(CArchive& ar, bool) override { WriteGeometry(ar, false); }
    void ReadDragState(CArchive& ar, bool) override { ReadGeometry(ar, false); }
    void WriteTurnState(CArchive& ar) override { WriteGeometry(ar, false); }
    void ReadTurnState(CArchive& ar) override { ReadGeometry(ar, false); }
    void AfterJournalRead(JournalStep step, bool) override { RefitAfterStep(step); }

    CRect m_rcSnap;
    CRect m_rcAxes;
    CRect m_rcAxesSnap;
    std::array<CPoint, 4> m_ptCorners{};
    std::array<CPoint, 4> m_ptCornerSnap{};
    // A handle drag begun on a flat corner box has no ratio: it changes nothing.
    bool m_bDragIgnored = false;
};

// 1061: the ellipse the user draws.
class CPgEllipse : public CPgEllipseBase {
public:
    CPgEllipse();
    CPgEllipse(bool bAssignId, int x, int y);

    int GetTypeCode() const override { return TC_ELLIPSE; }
    int GetBaseTypeCode() const override { return TC_ELLIPSE_BASE; }
    void BeginStretch() override;
    void Stretch(int oldL, int oldT, int oldR, int oldB, int newL, int newT, int newR, int newB) override;
    void EndStretch() override;
    int CreateButtonDown(int flags, int x, int y) override;
    int CreateButtonUp(int flags, int x, int y) override;
    int CreateMouseMove(int flags, int x, int y) override;
    void BeginRotate(int flags, int x, int y) override;
    void RotateDrag(int x, int y) override;
    void EndRotate() override;
    int RotateTo(int angle) override;

private:
    // The box from the drag start to (x, y), and the axes with it.
    void SpanTo(int x, int y);
};

// ==== Shapes with corner points =====================================================

// What the regular polygon, the quadrangle and the rectangle share: owned corner
// points (level 0, no size) and the sides joining them in turn, side i from Vi to
// V(i + 1) mod n. Records hold the corner records, then the side records.
class CPgVertexShape : public CPgObject {
public:
    ~CPgVertexShape() override;

    void Draw(CDC* pDC) override;
    void DrawOutline() override;
    int SpreadAttributes(int) override;
    void BeginMove(int flags, int x, int y) override;
    void MoveDrag(int flags, int x, int y) override;
    void EndMove(int flags, int x, int y) override;
    bool IsRotatable() const override { return true; }

    bool DependsOn(int id) const override;
    CPgObject* HitPart(int x, int y) override;
    CPgObject* FindPart(int id) override;
    void ForEachPart(const std::function<void(CPgObject*)>& fn) const override;
    bool GetVertices(std::vector<CPoint>& pts, std::vector<int>& ids) const override;

    // The bounding box from the corners, inflated by 12; the sides follow.
    void UpdateBounds() override;

    int GetVertexCount() const { return int(m_vertices.size()); }
    CPgFreePoint* GetVertex(int i) const;
    CPgSegment* GetSide(int i) const;
    CPoint GetVertexPos(int i) const;

protected:
    CPgVertexShape();
    CPgVertexShape(bool bAssignId, int x, int y);

    // n new corner points at (x, y) and the sides on them.
    void MakeParts(int n, int x, int y);
    void DropParts();
    void SetVertexPos(int i, std::optional<CPoint> pos);
    std::vector<CPoint> VertexPositions() const;
    // A side hit by the segment test with its drawn width, or -1.
    int HitSide(int x, int y) const;
    void DrawCornerSquares() const;

    // Corner and side records in the medium's form; reading makes n of each.
    void WriteParts(CArchive& ar, Medium m) const;
    void ReadParts(CArchive& ar, Medium m, int n);
    // A drag's step: the corners' own; a turn's: their positions before the plane part.
    void WriteDragState(CArchive& ar, bool bUndo) override;
    void ReadDragState(CArchive& ar, bool bUndo) override;
    void WriteTurnState(CArchive& ar) override;
    void ReadTurnState(CArchive& ar) override;
    void AfterJournalRead(JournalStep step, bool) override { RefitAfterStep(step); }

    std::vector<CPgFreePoint*> m_vertices;
    std::vector<CPgSegment*> m_sides;
};

// 1070: n corners on a circle, V0 in the direction m_nAngle from the centre and the
// others following counter-clockwise.
class CPgRegularPolygon : public CPgVertexShape {
public:
    CPgRegularPolygon();
    CPgRegularPolygon(bool bAssignId, int n, int angle, int x, int y);

    int GetTypeCode() const override { return TC_REGULAR_POLYGON; }
    void DrawOutline() override;
    void DrawTracker() override;
    int HitTest(int x, int y) override;
    void BeginHandleDrag(int x, int y) override;
    void HandleDrag(int x, int y) override;
    void EndHandleDrag(int x, int y) override;
    void MoveDrag(int flags, int x, int y) override;
    void BeginStretch() override;
    void Stretch(int oldL, int oldT, int oldR, int oldB, int newL, int newT, int newR, int newB) override;
    void EndStretch() override;
    int CreateButtonDown(int flags, int x, int y) override;
    int CreateButtonUp(int flags, int x, int y) override;
    int CreateMouseMove(int flags, int x, int y) override;

    void UpdatePivot() override;
    void Recompute() override;
    void BeginRotate(int flags, int x, int y) override;
    void RotateDrag(int x, int y) override;
    void EndRotate() override;
    int RotateTo(int angle) override;
    void UpdateBounds() override;

    int GetRadius() const { return m_nRadius; }
    CPoint GetCentre() const { return m_ptCentre; }
    int GetSides() const { return m_nSides; }
    bool IsCreating() const { return m_bCreating != 0; }

private:
    // The corners from the centre, the radius and the angle.
    void PlaceVertices();
    // The polygon inscribed in the largest square at the top-left of (S, M).
    void FitSquare(int x, int y);
    // Files and the clipboard keep the whole shape; the journal's whole state and its
    // drags keep the shape without its snapshots, then the corners. A restored whole
    // state or drag places the corners where they were, not again from the radius.
    void WriteFields(CArchive& ar, Medium m) override;
    void ReadFields(CArchive& ar, Medium m) override;
    void WriteDragState(CArchive& ar, bool bUndo) override;
    void ReadDragState(CArchive& ar, bool bUndo) override;
    void WriteShape(CArchive& ar) const;
    bool ReadShape(CArchive& ar, bool bWhole);
    // The snapshots, beside a deletion's record.
    void WriteKeptFields(CArchive& ar) const override;
    void ReadKeptFields(CArchive& ar) override;
    // A turn's step: the centre and the aspect, then the corners.
    void WriteTurnState(CArchive& ar) override;
    void ReadTurnState(CArchive& ar) override;
    void AfterJournalRead(JournalStep step, bool) override
    {
        if (step == JournalStep::Turn)
            UpdateBounds();
    }

    std::int32_t m_nRadius = 0;
    CPoint m_ptCentre;
    std::int32_t m_nSides = 0;
    double m_dAspect = 0;
    CRect m_rcSnap;
    CPoint m_ptCentreSnap;
    std::int32_t m_nRadiusSnap = 0;
    std::int32_t m_bCreating = 0;
    bool m_bDragIgnored = false;
};

// What the quadrangle and the rectangle share: four corners, the pivot in the middle
// of the diagonal V0V2.
class CPgFourCorners : public CPgVertexShape {
public:
    void DrawTracker() override = 0;
    void BeginHandleDrag(int x, int y) override;
    void EndHandleDrag(int x, int y) override;
    void BeginStretch() override;
    void Stretch(int oldL, int oldT, int oldR, int oldB, int newL, int newT, int newR, int newB) override;
    void EndStretch() override;
    int CreateButtonDown(int flags, int x, int y) override;
    int CreateButtonUp(int flags, int x, int y) override;
    int CreateMouseMove(int flags, int x, int y) override;

    void UpdatePivot() override;
    void Recompute() override;
    void BeginRotate(int flags, int x, int y) override;
    void RotateDrag(int x, int y) override;
    void EndRotate() override;
    int RotateTo(int angle) override;

protected:
    CPgFourCorners();
    CPgFourCorners(bool bAssignId, int x, int y);

    // Where the corners go for a drag from S to M.
    virtual std::array<CPoint, 4> Placed(CPoint s, CPoint m) const = 0;
    void Place(int x, int y);
    // Corner handles 100 to 103: the snapshot box resized keeping its ratio.
    void CornerDrag(int x, int y);
    // One handle drag step to (x, y): the handles 0 to lastHandle of the four
    // corners go to dragHandle(), the corner handles resize; the bounds follow.
    template <class DragHandle>
    void HandleStep(int x, int y, int lastHandle, DragHandle dragHandle)
    {
        if (CPoint(x, y) == m_ptDragLast)
            return;
        if (m_nHitCode >= 0 && m_nHitCode <= lastHandle && GetVertexCount() == 4)
            dragHandle();
        else if (m_nHitCode >= 100 && m_nHitCode <= 103)
            CornerDrag(x, y);
        UpdateBounds();
        m_ptDragLast = CPoint(x, y);
    }
    void SnapVertices();
    // The record: the four corners and the sides.
    void WriteFields(CArchive& ar, Medium m) override { WriteParts(ar, m); }
    void ReadFields(CArchive& ar, Medium m) override;

    CRect m_rcSnap;
    double m_dAspect = 0;
    std::array<CPoint, 4> m_ptSnap{};
    bool m_bDragIgnored = false;
};

// 1081: drawn as a parallelogram; dragging a corner moves the opposite one the other
// way, so it stays one.
class CPgQuadrangle : public CPgFourCorners {
public:
    CPgQuadrangle() = default;
    CPgQuadrangle(bool bAssignId, int x, int y) : CPgFourCorners(bAssignId, x, y) {}

    int GetTypeCode() const override { return TC_QUADRANGLE; }
    void DrawTracker() override;
    int HitTest(int x, int y) override;
    void HandleDrag(int x, int y) override;

protected:
    std::array<CPoint, 4> Placed(CPoint s, CPoint m) const override;
};

// 1082: corners and side middles drag it as a rectangle, turned or not.
class CPgRectangle : public CPgFourCorners {
public:
    CPgRectangle() = default;
    CPgRectangle(bool bAssignId, int x, int y) : CPgFourCorners(bAssignId, x, y) {}

    int GetTypeCode() const override { return TC_RECTANGLE; }
    void DrawTracker() override;
    int HitTest(int x, int y) override;
    void HandleDrag(int x, int y) override;

protected:
    std::array<CPoint, 4> Placed(CPoint s, CPoint m) const override;
};

// The handle drag shared by the ellipse and the rectangle: handle `code` (corners 0
// to 3, edge middles 4 to 7) dragged to m, from the corner snapshot s. The others
// keep their places; false for any other code.
bool DragTurnedBox(int code, CPoint m, const std::array<CPoint, 4>& s, std::array<CPoint, 4>& c);
