#pragma once
// The point family: free points, points bound to a line or a circle, midpoints and
// intersection points. Every other construction rests on these; lines, circles and
// polygons also own points of these classes as their end points and vertices.

#include "plane/base/PgObject.h"

#include <optional>

class CPgLine;
class CPgCircle;

// Default radii of new points, hundredths of a millimetre.
constexpr int POINT_DISPLAY_RADIUS = 40;
constexpr int POINT_PRINT_RADIUS = 50;

// Abstract base (type 1010): position, radii and the point's colour (kept in the
// plane object's fill word). The bound rect is always the square of the display
// radius around the position.
class CPgPoint : public CPgObject {
public:
    int GetTypeCode() const override { return TC_POINT; }
    int GetBaseTypeCode() const override { return TC_POINT; }
    void Draw(CDC* pDC) override;
    void DrawOutline() override;
    void DrawTracker() override;
    void SetBoundRect(int left, int top, int right, int bottom) override;
    int HitTest(int x, int y) override;
    void BeginHandleDrag(int x, int y) override;
    void HandleDrag(int x, int y) override;
    void EndHandleDrag(int x, int y) override;
    void BeginMove(int flags, int x, int y) override;
    void MoveDrag(int flags, int x, int y) override;
    void EndMove(int flags, int x, int y) override;
    int EditProperties(int flags, int x, int y) override;
    // Bound rect := square of the display radius (in units) around the position.
    void UpdateBounds() override;

    // Operations the points add, in this order.
    // Sets / shifts the position and refreshes the bound square; the parameter or
    // angle of a bound point is re-derived only by UpdateParameter / UpdateAngle.
    virtual void SetPos(const CPoint* pt);
    virtual void MoveBy(int dx, int dy);
    virtual void UpdateParameter() {}
    virtual void UpdateAngle() {}

    void SetPos(CPoint pt) { SetPos(&pt); }
    void SetPos(int x, int y) { SetPos(CPoint(x, y)); }

    CPoint GetPos() const { return CPoint(m_nPosX, m_nPosY); }
    int GetDisplayRadius() const { return m_nDisplayRadius; }
    int GetPrintRadius() const { return m_nPrintRadius; }
    // Display radius in document units (never negative).
    int GetDisplayRadiusUnits() const;
    // Stores both radii (hundredths of mm) and refreshes the bound square.
    void SetRadii(int display, int print);
    int GetPointColor() const { return m_nFillColor; }
    void SetPointColor(int color) { m_nFillColor = color; }

    // Record parts after the plane object part: position and radii.
    static constexpr int POINT_RECORD_SIZE = 16;

protected:
    // Radii 0 and colour white; every concrete class sets its own.
    CPgPoint();
    CPgPoint(bool bAssignId, int x, int y);

    // Half-side of the hit square and the code a hit returns.
    virtual int HitHalfSide() const;
    virtual int HitResult() const { return HIT_EDGE; }
    // Fields after the point part, per record kind: the defaults carry nothing in
    // files, and in the journal the own fields with a whole state, nothing else.
    // Reading stores parent identifiers only: the point part resolves them after.
    virtual void WriteOwnFields(CArchive& ar) const {}
    virtual void ReadOwnFields(CArchive& ar) {}
    virtual void WriteOwnJournal(CArchive& ar, int op) const;
    virtual void ReadOwnJournal(CArchive& ar, int op);
    // Whether a parent missing from a record is left to the owner to attach.
    virtual bool ToleratesMissingParents() const { return false; }
    void AfterRecordRead() override { UpdateBounds(); }

    // Files and the clipboard keep the position, the radii and the own fields; the
    // journal keeps the point's journal part, for a whole state, a drag and new
    // attributes (which leave the position out).
    void WriteFields(CArchive& ar, Medium m) override;
    void ReadFields(CArchive& ar, Medium m) override;
    void WriteDragState(CArchive& ar, bool) override { WritePointJournal(ar, ToCode(JournalOp::Reshape)); }
    void ReadDragState(CArchive& ar, bool bUndo) override;
    void WriteTurnExtra(CArchive& ar, int op, bool bUndo) override;
    void ReadTurnExtra(CArchive& ar, int op, bool bUndo) override;

    // Point positions that cannot leave int32.
    void SetPosChecked(std::optional<CPoint> pt);
    // What a point built on others starts with: black, the standard radii (none
    // without bRadii), its dependency level and its parent slots.
    void InitBuilt(int level, std::initializer_list<int> families, bool bRadii = true)
    {
        m_nDisplayRadius = bRadii ? POINT_DISPLAY_RADIUS : 0;
        m_nPrintRadius = bRadii ? POINT_PRINT_RADIUS : 0;
        m_nFillColor = 0;
        m_nLevel = level;
        DeclareParents(families);
    }

    std::int32_t m_nPosX = 0;
    std::int32_t m_nPosY = 0;
    std::int32_t m_nPrintRadius = 0;
    std::int32_t m_nDisplayRadius = 0;

private:
    void WritePointJournal(CArchive& ar, int op) const;
    void ReadPointJournal(CArchive& ar, int op, Medium m);
};

// 1011: placed with the mouse, moved with the selection, stretched with the figure.
class CPgFreePoint : public CPgPoint {
public:
    CPgFreePoint();
    CPgFreePoint(bool bAssignId, int x, int y);

    int GetTypeCode() const override { return TC_FREE_POINT; }
    void BeginStretch() override;
    void Stretch(int oldL, int oldT, int oldR, int oldB, int newL, int newT, int newR, int newB) override;
    int CreateButtonDown(int flags, int x, int y) override;
    int CreateButtonUp(int flags, int x, int y) override;
    int CreateMouseMove(int flags, int x, int y) override;

private:
    std::int32_t m_nSavedX = 0;
    std::int32_t m_nSavedY = 0;
};

// 1012: stays on the line through two defining points at parameter t (0 at the
// first, 1 at the second, any value allowed). Mode 0 hangs on a line object (its two
// end points), mode 1 directly on two point objects.
class CPgPointOnLine : public CPgPoint {
public:
    CPgPointOnLine();
    CPgPointOnLine(bool bAssignId, CPgLine* line, int clickX, int clickY, bool withDefaultRadii);
    CPgPointOnLine(bool bAssignId, CPgPoint* a, CPgPoint* b, int clickX, int clickY, bool withDefaultRadii);

    int GetTypeCode() const override { return TC_POINT_ON_LINE; }
    void BeginHandleDrag(int x, int y) override;
    void HandleDrag(int x, int y) override;
    void EndHandleDrag(int x, int y) override {}
    void Stretch(int oldL, int oldT, int oldR, int oldB, int newL, int newT, int newR, int newB) override;
    void Recompute() override;
    void UpdateParameter() override;

    int GetMode() const { return m_nMode; }
    double GetParam() const { return m_dParam; }
    void SetParam(double t) { m_dParam = t; }
    CPgLine* GetLine() const;
    CPgPoint* GetPointA() const { return ParentAs<CPgPoint>(SLOT_A); }
    CPgPoint* GetPointB() const { return ParentAs<CPgPoint>(SLOT_B); }
    // Mode 1 on these two points (owners re-attach their own points after reading).
    void SetDefiningPoints(CPgPoint* a, CPgPoint* b);
    // Mode 0 on this line.
    void SetLine(CPgLine* line);
    // The two defining points now: the line's end points in mode 0; null if missing.
    CPgPoint* DefiningPointA() const;
    CPgPoint* DefiningPointB() const;

protected:
    int HitResult() const override { return HIT_HANDLE; }
    void WriteOwnFields(CArchive& ar) const override;
    void ReadOwnFields(CArchive& ar) override;
    void WriteOwnJournal(CArchive& ar, int op) const override;
    void ReadOwnJournal(CArchive& ar, int op) override;
    // Only an owner that hangs its ends on its own guides after reading may leave them
    // to find nothing here.
    bool ToleratesMissingParents() const override
    {
        return m_nMode == 1 && GetPlaneOwner() && GetPlaneOwner()->AttachesOwnEnds();
    }
    // Projects the click onto the line and derives t from the result.
    void PlaceAtClick(int x, int y);
    // Mode 0 uses the line slot, mode 1 the two point slots.
    void SetMode(int mode);

    // Parents: the line (mode 0) or the two defining points (mode 1).
    enum { SLOT_LINE, SLOT_A, SLOT_B };
    std::int32_t m_nMode = 0;
    double m_dParam = 0;
};

// 1013: the midpoint of a line (t = 0.5); follows its line, never dragged.
class CPgMidpoint : public CPgPointOnLine {
public:
    CPgMidpoint();
    CPgMidpoint(bool bAssignId, CPgLine* line);

    int GetTypeCode() const override { return TC_MIDPOINT; }
    void BeginHandleDrag(int x, int y) override {}
    void HandleDrag(int x, int y) override {}
    void EndHandleDrag(int x, int y) override {}
    void UpdateParameter() override { m_dParam = 0.5; }

protected:
    int HitResult() const override { return HIT_INSIDE; }
};

// 1014: stays on a circle at an angle about its centre (radians, counter-clockwise
// with y up). The circle is a circle object, or an explicit centre and radius for
// points that other objects make for themselves.
class CPgPointOnCircle : public CPgPoint {
public:
    CPgPointOnCircle();
    CPgPointOnCircle(bool bAssignId, CPgCircle* circle, int clickX, int clickY);
    CPgPointOnCircle(bool bAssignId, int cx, int cy, int radius, int clickX, int clickY);

    int GetTypeCode() const override { return TC_POINT_ON_CIRCLE; }
    void BeginHandleDrag(int x, int y) override;
    void HandleDrag(int x, int y) override;
    void EndHandleDrag(int x, int y) override {}
    void Stretch(int oldL, int oldT, int oldR, int oldB, int newL, int newT, int newR, int newB) override;
    // Moved with its figure, a point on a circle of its own takes the circle along.
    void EndMove(int flags, int x, int y) override;
    void Recompute() override;
    void UpdateAngle() override;

    // The direction now: the kept one, turned by as much as the circle object turned
    // since the point was made on it (the point's rotation angle holds the circle's
    // angle then, and nothing but a whole record changes it).
    double GetCircleAngle() const;
    // Points the point in direction a now (kept as a less the circle's turn since).
    void SetCircleAngle(double a);
    // The kept direction as it is stored, for records of a state to restore.
    double GetKeptAngle() const { return m_dAngle; }
    void SetKeptAngle(double a) { m_dAngle = a; }
    CPgCircle* GetCircle() const;
    bool IsExplicitCircle() const { return m_bExplicitCircle != 0; }
    // Sets the explicit circle (no recomputation).
    void SetExplicitCircle(int cx, int cy, int radius);
    // The circle now: the circle object's centre and radius, or the explicit ones.
    // False when the circle object is missing.
    bool GetCircleGeometry(CPoint& centre, int& radius) const;

protected:
    int HitHalfSide() const override { return 4; }
    int HitResult() const override { return HIT_HANDLE; }
    void WriteOwnFields(CArchive& ar) const override;
    void ReadOwnFields(CArchive& ar) override;
    void WriteOwnJournal(CArchive& ar, int op) const override;
    void ReadOwnJournal(CArchive& ar, int op) override;
    void AfterRecordRead() override;
    // The point of the circle in the direction of (x, y), and its angle.
    void PlaceToward(int x, int y);

    // Parent: the circle object, unused with an explicit circle.
    double m_dAngle = 0;
    std::int32_t m_bExplicitCircle = 0;
    std::int32_t m_nCircleRadius = 0;
    std::int32_t m_nCircleX = 0;
    std::int32_t m_nCircleY = 0;
};

// 1015: where two lines cross (the first line's first end point when parallel).
class CPgIntersectionPoint : public CPgPoint {
public:
    CPgIntersectionPoint();
    CPgIntersectionPoint(bool bAssignId, CPgLine* line1, CPgLine* line2);

    int GetTypeCode() const override { return TC_INTERSECTION_POINT; }
    void BeginHandleDrag(int x, int y) override {}
    void HandleDrag(int x, int y) override {}
    void EndHandleDrag(int x, int y) override {}
    void Stretch(int oldL, int oldT, int oldR, int oldB, int newL, int newT, int newR, int newB) override;
    void Recompute() override;

    CPgLine* GetLine1() const;
    CPgLine* GetLine2() const;

protected:
    int HitResult() const override { return HIT_INSIDE; }
    void WriteOwnFields(CArchive& ar) const override;
    void ReadOwnFields(CArchive& ar) override;
};
