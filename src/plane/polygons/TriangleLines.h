#pragma once
// Lines of a triangle, or of three points taken as one: the cevians (angular
// bisector and median), the altitude with the prolongation of its base side, and
// the midline. They are never dragged; they follow their vertices.

#include "plane/lines/Lines.h"

#include <array>
#include <cstdint>

class CPgPolygon;

// What the cevian, the altitude and the midline share: a triangle (mode 0) or three
// points (mode 1), and the number of the vertex the line belongs to. With vertex i,
// A is vertex i and (B, C) are the other two: (V1, V2), (V0, V2) or (V1, V0).
class CPgVertexLine : public CPgLine {
public:
    // Any hit selects the whole line; it has no handles.
    int HitTest(int x, int y) override;

    int GetMode() const { return m_nMode; }
    int GetVertex() const { return m_nVertex; }
    CPgPolygon* GetTriangle() const;
    CPgPoint* GetPoint(int i) const;
    // Vertex i of the triangle or point i; null while missing.
    CPgPoint* VertexPoint(int i) const;
    // The vertex numbers of A, B and C.
    std::array<int, 3> Naming() const;
    // Vertices i and j as a base: the triangle's side opposite the third one
    // (mode 0) or the two points (mode 1).
    bool Corners(std::array<CPoint, 3>& abc) const;

protected:
    CPgVertexLine();
    CPgVertexLine(bool bAssignId, CPgPolygon* triangle, int vertex);
    CPgVertexLine(bool bAssignId, CPgPoint* p0, CPgPoint* p1, CPgPoint* p2, int vertex);

    // An owned invisible point of level 2 on the side through vertices i and j.
    CPgPointOnLine* NewPointOnSide(int i, int j, CPoint at);
    // Mode and vertex, then (for the cevian) its kind, then the parent identifiers;
    // reading checks the values and resolves the parents.
    void WriteHead(CArchive& ar, const std::int32_t* kind) const;
    void ReadHead(CArchive& ar, Medium m, std::int32_t* kind);
    // The record of a line from its vertex to an owned foot (end 2): the head, then
    // the foot's record. The cevian's head holds its kind as well.
    void WriteFields(CArchive& ar, Medium m) override;
    void ReadFields(CArchive& ar, Medium m) override;
    virtual std::int32_t* KindField() { return nullptr; }
    // A new point of the class read into an owned end.
    CPgPointOnLine* ReadOwnedPoint(CArchive& ar, Medium m);
    void SetOwnedPos(CPgPoint* p, std::optional<CPoint> pos);

    enum { SLOT_P0, SLOT_P1, SLOT_P2, SLOT_TRIANGLE };
    std::int32_t m_nMode = 0;
    std::int32_t m_nVertex = 0;

private:
    void SetMode(int mode);
};

// 1025: from vertex A to the opposite side, as the angular bisector (kind 0) or the
// median (kind 1). End 1 is A, end 2 an owned foot on BC.
class CPgCevian : public CPgVertexLine {
public:
    enum Kind { BISECTOR = 0, MEDIAN = 1 };
    CPgCevian();
    CPgCevian(bool bAssignId, CPgPolygon* triangle, int kind, int vertex);
    CPgCevian(bool bAssignId, CPgPoint* p0, CPgPoint* p1, CPgPoint* p2, int kind, int vertex);

    int GetTypeCode() const override { return TC_CEVIAN; }
    void Recompute() override;
    int GetKind() const { return m_nKind; }

protected:
    std::int32_t* KindField() override { return &m_nKind; }

private:
    void Construct();
    std::int32_t m_nKind = MEDIAN;
};

// 1026: from vertex A perpendicular to line BC. End 1 is A, end 2 the owned foot.
// Made with a right-angle mark and the prolongation of the base to the foot.
class CPgAltitude : public CPgVertexLine {
public:
    CPgAltitude();
    CPgAltitude(bool bAssignId, CPgPolygon* triangle, int vertex);
    CPgAltitude(bool bAssignId, CPgPoint* p0, CPgPoint* p1, CPgPoint* p2, int vertex);

    int GetTypeCode() const override { return TC_ALTITUDE; }
    void Recompute() override;

private:
    void Construct();
};

// 1034: joins the midpoints of the two sides that meet at the vertex.
class CPgMidline : public CPgVertexLine {
public:
    CPgMidline();
    CPgMidline(bool bAssignId, CPgPolygon* triangle, int vertex);
    CPgMidline(bool bAssignId, CPgPoint* p0, CPgPoint* p1, CPgPoint* p2, int vertex);

    int GetTypeCode() const override { return TC_MIDLINE; }
    void Recompute() override;

protected:
    void WriteFields(CArchive& ar, Medium m) override;
    void ReadFields(CArchive& ar, Medium m) override;

private:
    void Construct();
    // The vertex pairs whose midpoints are end 1 and end 2.
    std::array<std::array<int, 2>, 2> EndSides() const;
};

// 1031: the dashed prolongation of an altitude's base up to the foot, when the foot
// lies beyond the base; otherwise a segment of no length on the foot. Both ends are
// shared: the foot, and the foot again or the base end nearer to it.
class CPgSideExtension : public CPgSegment {
public:
    CPgSideExtension();
    CPgSideExtension(bool bAssignId, CPgAltitude* altitude, CPgLine* side);
    CPgSideExtension(bool bAssignId, CPgAltitude* altitude, CPgPoint* base1, CPgPoint* base2);

    int GetTypeCode() const override { return TC_SIDE_EXTENSION; }
    int GetBaseTypeCode() const override { return TC_SEGMENT; }
    int HitTest(int x, int y) override;
    bool DependsOn(int id) const override;
    void Recompute() override;

    int GetMode() const { return m_nMode; }
    CPgAltitude* GetAltitude() const;

protected:
    void WriteFields(CArchive& ar, Medium m) override;
    void ReadFields(CArchive& ar, Medium m) override;

private:
    enum { SLOT_ALTITUDE, SLOT_BASE1, SLOT_BASE2, SLOT_SIDE };
    void SetMode(int mode);
    // The base's two ends: the side's, or the two points.
    CPgPoint* BaseEnd(int i) const;

    std::int32_t m_nMode = 0;
};

// The inputs' vertex for a click: a triangle's vertex (or the vertex opposite the
// side) hit, or the last of three points hit; -1 when the click misses.
int ClickedVertex(const std::vector<CSlateBase*>& in, int x, int y);
