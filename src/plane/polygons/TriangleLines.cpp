/*
 * Builds the special lines of a triangle, which is given either as a polygon object (mode 0) or as
 * three separate points (mode 1). CPgVertexLine evens out that difference in VertexPoint and
 * handles the shared record fields; cevians, altitudes and midlines create their own end points on
 * the sides and place them again in Recompute. A side extension owns no points but borrows the
 * foot of an altitude and an end of the base, so the altitude has to be recomputed before it.
 * ClickedVertex turns a click into the vertex number the constructors take.
 */
#include "plane/polygons/TriangleLines.h"

#include "core/Geometry.h"
#include "plane/base/PlaneUtil.h"
#include "plane/points/Points.h"
#include "plane/polygons/Triangles.h"
#include "platform/Archive.h"

// ==== CPgVertexLine ==================================================================

CPgVertexLine::CPgVertexLine()
{
    m_nLevel = 2;
    DeclareParents({FAMILY_POINT, FAMILY_POINT, FAMILY_POINT, FAMILY_TRIANGLE});
    SetMode(0);
}

CPgVertexLine::CPgVertexLine(bool bAssignId, CPgPolygon* triangle, int vertex) : CPgLine(bAssignId, 0, 0)
{
    m_nLevel = 2;
    DeclareParents({FAMILY_POINT, FAMILY_POINT, FAMILY_POINT, FAMILY_TRIANGLE});
    SetMode(0);
    SetParent(SLOT_TRIANGLE, triangle);
    // A number outside 0 to 2 falls back to vertex 0, so Naming and VertexPoint get a valid index.
    m_nVertex = vertex >= 0 && vertex <= 2 ? vertex : 0;
    // Relies on the mode, parent and vertex set above; without them VertexPoint finds nothing. The
    // false leaves the vertex with its triangle: this line does not own it.
    SetEnd1(VertexPoint(m_nVertex), false);
}

CPgVertexLine::CPgVertexLine(bool bAssignId, CPgPoint* p0, CPgPoint* p1, CPgPoint* p2, int vertex)
    : CPgLine(bAssignId, 0, 0)
{
    m_nLevel = 2;
    DeclareParents({FAMILY_POINT, FAMILY_POINT, FAMILY_POINT, FAMILY_TRIANGLE});
    SetMode(1);
    SetParent(SLOT_P0, p0);
    SetParent(SLOT_P1, p1);
    SetParent(SLOT_P2, p2);
    m_nVertex = vertex >= 0 && vertex <= 2 ? vertex : 0;
    SetEnd1(VertexPoint(m_nVertex), false);
}

// All four slots are declared in both modes, but only those of the current mode are active: the
// three points in mode 1, the triangle in mode 0.
void CPgVertexLine::SetMode(int mode)
{
    m_nMode = mode;
    for (int i : {SLOT_P0, SLOT_P1, SLOT_P2})
        SetParentActive(i, mode == 1);
    SetParentActive(SLOT_TRIANGLE, mode == 0);
}

CPgPolygon* CPgVertexLine::GetTriangle() const { return ParentAs<CPgPolygon>(SLOT_TRIANGLE); }

CPgPoint* CPgVertexLine::GetPoint(int i) const { return ParentAs<CPgPoint>(SLOT_P0 + i); }

// Null for an index outside 0 to 2, for a missing parent and for a triangle that lacks the vertex.
CPgPoint* CPgVertexLine::VertexPoint(int i) const
{
    if (i < 0 || i > 2)
        return nullptr;
    if (m_nMode == 1)
        return GetPoint(i);
    const CPgPolygon* t = GetTriangle();
    return t ? t->GetVertex(i) : nullptr;
}

// Orders the vertices as A, B, C, with A the chosen one and BC the side opposite it. For vertex 1
// that makes A = 1, B = 0 and C = 2.
std::array<int, 3> CPgVertexLine::Naming() const
{
    switch (m_nVertex) {
    case 1: return {1, 0, 2};
    case 2: return {2, 1, 0};
    default: return {0, 1, 2};
    }
}

// On false the array may be partly filled, so use it only after true.
bool CPgVertexLine::Corners(std::array<CPoint, 3>& abc) const
{
    const auto n = Naming();
    for (std::size_t k = 0; k < 3; ++k) {
        const CPgPoint* p = VertexPoint(n[k]);
        if (!p)
            return false;
        abc[k] = p->GetPos();
    }
    return true;
}

CPgPointOnLine* CPgVertexLine::NewPointOnSide(int i, int j, CPoint at)
{
    CPgPointOnLine* p = nullptr;
    if (m_nMode == 1) {
        p = new CPgPointOnLine(true, GetPoint(i), GetPoint(j), at.x, at.y, false);
    } else {
        const CPgPolygon* t = GetTriangle();
        // 3 - i - j is the vertex left over, and a side carries the number of the vertex opposite
        // it: ends 1 and 2 give side 0, ends 0 and 2 give side 1.
        p = new CPgPointOnLine(true, t ? static_cast<CPgLine*>(t->GetSide(3 - i - j)) : nullptr, at.x, at.y, false);
    }
    p->SetOwner(this);
    p->SetLevel(2);
    SetOwnedPos(p, at);
    return p;
}

void CPgVertexLine::SetOwnedPos(CPgPoint* p, std::optional<CPoint> pos)
{
    if (!p || !pos)
        return; // no result: the point keeps where it was
    // The position goes in first, so that UpdateParameter works from the new place.
    p->SetPos(*pos);
    p->UpdateParameter();
}

int CPgVertexLine::HitTest(int x, int y)
{
    if (LineHitTest(x, y) == HIT_NONE)
        return HIT_NONE;
    // Whatever LineHitTest found, the answer is HIT_INSIDE, so the ends are not offered as
    // handles: they follow from the triangle and are not dragged by themselves.
    m_nHitCode = HIT_INSIDE;
    return HIT_INSIDE;
}

// With a null kind no such field is written. ReadHead has to be called with the same choice, or
// the fields after it are read out of step.
void CPgVertexLine::WriteHead(CArchive& ar, const std::int32_t* kind) const
{
    ar.WriteInt32(m_nMode);
    ar.WriteInt32(m_nVertex);
    if (kind)
        ar.WriteInt32(*kind);
    if (m_nMode == 1) {
        for (int i : {SLOT_P0, SLOT_P1, SLOT_P2})
            WriteParentId(ar, i);
    } else {
        WriteParentId(ar, SLOT_TRIANGLE);
    }
}

void CPgVertexLine::ReadHead(CArchive& ar, Medium m, std::int32_t* kind)
{
    const int mode = ar.ReadInt32();
    const int vertex = ar.ReadInt32();
    const int k = kind ? ar.ReadInt32() : 0;
    if (ar.Failed())
        return;
    // Tested before anything is stored, so a bad head leaves the old mode, vertex and kind in
    // place.
    if ((mode != 0 && mode != 1) || vertex < 0 || vertex > 2 || (kind && k != 0 && k != 1)) {
        ar.SetError();
        return;
    }
    // The mode must be known here, because it decides whether three point ids or one triangle id
    // follow.
    SetMode(mode);
    m_nVertex = vertex;
    if (kind)
        *kind = k;
    if (m_nMode == 1) {
        for (int i : {SLOT_P0, SLOT_P1, SLOT_P2})
            ReadParentId(ar, i);
    } else {
        ReadParentId(ar, SLOT_TRIANGLE);
    }
    // The ids just read have to be resolved to objects before the checks below can ask for the
    // points.
    ResolveParents(ar, m);
    if (ar.Failed())
        return;
    // The same point twice is no triangle to build on.
    if (m_nMode == 1 && (GetPoint(0) == GetPoint(1) || GetPoint(1) == GetPoint(2) || GetPoint(0) == GetPoint(2)))
        ar.SetError();
    SetEnd1(VertexPoint(m_nVertex), false);
    // Catches a missing point and a triangle without the vertex alike: the line cannot do without
    // its first end.
    if (!m_pEnd1)
        ar.SetError();
}

void CPgVertexLine::WriteFields(CArchive& ar, Medium m)
{
    WriteHead(ar, KindField());
    WritePart(ar, m_pEnd2, m);
}

void CPgVertexLine::ReadFields(CArchive& ar, Medium m)
{
    ReadHead(ar, m, KindField());
    // The end point from before goes, as the record brings its own.
    DropPoint(m_pEnd2);
    if (!ar.Failed())
        SetEnd2(ReadOwnedPoint(ar, m), true);
}

// The point is returned even if reading it failed. The caller must hand it to SetEnd1 or SetEnd2
// with true, which makes it the line's own.
CPgPointOnLine* CPgVertexLine::ReadOwnedPoint(CArchive& ar, Medium m)
{
    auto* p = new CPgPointOnLine();
    ReadPart(ar, p, m);
    return p;
}

// ==== CPgCevian ========================================================================

CPgCevian::CPgCevian() = default;

CPgCevian::CPgCevian(bool bAssignId, CPgPolygon* triangle, int kind, int vertex)
    : CPgVertexLine(bAssignId, triangle, vertex), m_nKind(kind == BISECTOR ? BISECTOR : MEDIAN)
{
    // Called from this class and not from the base constructor, which could not reach the
    // Recompute of a cevian.
    Construct();
}

CPgCevian::CPgCevian(bool bAssignId, CPgPoint* p0, CPgPoint* p1, CPgPoint* p2, int kind, int vertex)
    : CPgVertexLine(bAssignId, p0, p1, p2, vertex), m_nKind(kind == BISECTOR ? BISECTOR : MEDIAN)
{
    Construct();
}

// The middle of BC is only a starting place: Recompute moves the foot if this is a bisector. With
// a corner missing the foot starts at CPoint() and Recompute leaves it there.
void CPgCevian::Construct()
{
    const auto n = Naming();
    std::array<CPoint, 3> abc{};
    const bool ok = Corners(abc);
    SetEnd2(NewPointOnSide(n[1], n[2], ok ? Midpoint(abc[1], abc[2]) : CPoint()), true);
    Recompute();
}

void CPgCevian::Recompute()
{
    std::array<CPoint, 3> abc{};
    // Owns guards against moving a point that belongs to some other object.
    if (Corners(abc) && Owns(m_pEnd2)) {
        // The bisector's foot does not exist while A lies on B or C: then the foot is
        // the middle of BC. Kept where it was instead, it depended on where a drag
        // had passed before.
        const CPoint middle = Midpoint(abc[1], abc[2]);
        SetOwnedPos(m_pEnd2, m_nKind == MEDIAN ? middle : BisectorFoot(abc[0], abc[1], abc[2]).value_or(middle));
    }
    // Comes last, so that the base class works with the foot already in its new place.
    CPgLine::Recompute();
}

// ==== CPgAltitude ======================================================================

CPgAltitude::CPgAltitude() = default;

CPgAltitude::CPgAltitude(bool bAssignId, CPgPolygon* triangle, int vertex) : CPgVertexLine(bAssignId, triangle, vertex)
{
    Construct();
}

CPgAltitude::CPgAltitude(bool bAssignId, CPgPoint* p0, CPgPoint* p1, CPgPoint* p2, int vertex)
    : CPgVertexLine(bAssignId, p0, p1, p2, vertex)
{
    Construct();
}

void CPgAltitude::Construct()
{
    const auto n = Naming();
    std::array<CPoint, 3> abc{};
    const bool ok = Corners(abc);
    // The foot starts on A itself, and Recompute then takes it to the line BC.
    SetEnd2(NewPointOnSide(n[1], n[2], ok ? abc[0] : CPoint()), true);
    Recompute();
}

void CPgAltitude::Recompute()
{
    std::array<CPoint, 3> abc{};
    if (Corners(abc) && Owns(m_pEnd2))
        SetOwnedPos(m_pEnd2, FootOfPerpendicular(abc[0], abc[1], abc[2]));
    CPgLine::Recompute();
}

// ==== CPgMidline =======================================================================

CPgMidline::CPgMidline() = default;

CPgMidline::CPgMidline(bool bAssignId, CPgPolygon* triangle, int vertex) : CPgVertexLine(bAssignId, triangle, vertex)
{
    Construct();
}

CPgMidline::CPgMidline(bool bAssignId, CPgPoint* p0, CPgPoint* p1, CPgPoint* p2, int vertex)
    : CPgVertexLine(bAssignId, p0, p1, p2, vertex)
{
    Construct();
}

// Both sides contain the chosen vertex, so the midline joins the middles of the two sides that
// meet there and runs parallel to the third. Vertex 1 gives sides 1-2 and 0-1. The order decides
// which middle is end 1.
std::array<std::array<int, 2>, 2> CPgMidline::EndSides() const
{
    switch (m_nVertex) {
    case 1: return {{{1, 2}, {0, 1}}};
    case 2: return {{{0, 2}, {1, 2}}};
    default: return {{{0, 2}, {0, 1}}};
    }
}

void CPgMidline::Construct()
{
    // The ends are midpoints, not the vertex: end 1 is owned too.
    SetEnd1(nullptr, false);
    const auto sides = EndSides();
    // Both points are created at CPoint() and get their real places from Recompute.
    SetEnd1(NewPointOnSide(sides[0][0], sides[0][1], CPoint()), true);
    SetEnd2(NewPointOnSide(sides[1][0], sides[1][1], CPoint()), true);
    Recompute();
}

void CPgMidline::Recompute()
{
    const auto sides = EndSides();
    // Each end is worked out by itself: a missing vertex gives no result, and SetOwnedPos then
    // leaves that end alone.
    const auto mid = [this](const std::array<int, 2>& s) -> std::optional<CPoint> {
        const CPgPoint* a = VertexPoint(s[0]);
        const CPgPoint* b = VertexPoint(s[1]);
        if (!a || !b)
            return std::nullopt;
        return Midpoint(a->GetPos(), b->GetPos());
    };
    if (Owns(m_pEnd1))
        SetOwnedPos(m_pEnd1, mid(sides[0]));
    if (Owns(m_pEnd2))
        SetOwnedPos(m_pEnd2, mid(sides[1]));
    CPgLine::Recompute();
}

void CPgMidline::WriteFields(CArchive& ar, Medium m)
{
    WriteHead(ar, nullptr);
    WritePart(ar, m_pEnd1, m);
    WritePart(ar, m_pEnd2, m);
}

void CPgMidline::ReadFields(CArchive& ar, Medium m)
{
    // Both own points go before the head is read, because ReadHead puts the vertex into end 1.
    DropPoint(m_pEnd1);
    DropPoint(m_pEnd2);
    ReadHead(ar, m, nullptr);
    // The head took the vertex as end 1; the midline's ends are its own points.
    SetEnd1(nullptr, false);
    if (ar.Failed())
        return;
    // Has to keep the order of WriteFields, end 1 before end 2.
    SetEnd1(ReadOwnedPoint(ar, m), true);
    SetEnd2(ReadOwnedPoint(ar, m), true);
}

// ==== CPgSideExtension ===================================================================

CPgSideExtension::CPgSideExtension()
{
    m_nLevel = 2;
    DeclareParents({FAMILY_LINE, FAMILY_POINT, FAMILY_POINT, FAMILY_LINE});
    SetMode(0);
}

CPgSideExtension::CPgSideExtension(bool bAssignId, CPgAltitude* altitude, CPgLine* side)
    : CPgSegment(bAssignId, nullptr, nullptr)
{
    m_nLevel = 2;
    DeclareParents({FAMILY_LINE, FAMILY_POINT, FAMILY_POINT, FAMILY_LINE});
    SetMode(0);
    SetParent(SLOT_ALTITUDE, altitude);
    SetParent(SLOT_SIDE, side);
    // Only the starting style: dashed along a side, solid in the constructor that takes two
    // points.
    m_lineAttr.nStyle = LS_DASH;
    Recompute();
}

CPgSideExtension::CPgSideExtension(bool bAssignId, CPgAltitude* altitude, CPgPoint* base1, CPgPoint* base2)
    : CPgSegment(bAssignId, nullptr, nullptr)
{
    m_nLevel = 2;
    DeclareParents({FAMILY_LINE, FAMILY_POINT, FAMILY_POINT, FAMILY_LINE});
    SetMode(1);
    SetParent(SLOT_ALTITUDE, altitude);
    SetParent(SLOT_BASE1, base1);
    SetParent(SLOT_BASE2, base2);
    m_lineAttr.nStyle = LS_SOLID;
    Recompute();
}

// The altitude slot is not touched, as both modes need it. The base comes either from two points
// or from the ends of a side.
void CPgSideExtension::SetMode(int mode)
{
    m_nMode = mode;
    SetParentActive(SLOT_BASE1, mode == 1);
    SetParentActive(SLOT_BASE2, mode == 1);
    SetParentActive(SLOT_SIDE, mode == 0);
}

CPgAltitude* CPgSideExtension::GetAltitude() const { return ParentAs<CPgAltitude>(SLOT_ALTITUDE); }

// Null when the parent is missing; Recompute then leaves the ends as they are.
CPgPoint* CPgSideExtension::BaseEnd(int i) const
{
    if (m_nMode == 1)
        return ParentAs<CPgPoint>(i == 0 ? SLOT_BASE1 : SLOT_BASE2);
    const CPgLine* side = ParentAs<CPgLine>(SLOT_SIDE);
    return side ? (i == 0 ? side->GetEnd1() : side->GetEnd2()) : nullptr;
}

void CPgSideExtension::Recompute()
{
    const CPgAltitude* altitude = GetAltitude();
    CPgPoint* foot = altitude ? altitude->GetEnd2() : nullptr;
    CPgPoint* b1 = BaseEnd(0);
    CPgPoint* b2 = BaseEnd(1);
    if (foot && b1 && b2) {
        const CPoint f = foot->GetPos();
        const double e = Distance(f, b1->GetPos());
        const double g = Distance(f, b2->GetPos());
        const double h = Distance(b1->GetPos(), b2->GetPos());
        // Starting with the foot at both ends gives a line of no length, which is kept while the
        // foot lies within the base.
        CPgPoint* far = foot;
        // With the base from 0 to 100 and the foot at 130, e = 130, g = 30 and h = 100. As 100 <
        // 130 the foot is outside, and e > g picks b2 at 100. A foot at 40 gives 40 and 60,
        // neither above 100, so no extension is needed.
        if (h < std::max(e, g))
            far = e > g ? b2 : b1; // the foot lies beyond the base: up to its nearer end
        // Both ends are borrowed, hence false: they belong to the altitude and the base.
        SetEnd1(foot, false);
        SetEnd2(far, false);
    }
    CPgLine::Recompute();
}

int CPgSideExtension::HitTest(int x, int y)
{
    // A segment of no length (the foot on the base) is not there to be hit.
    if (!m_pEnd1 || !m_pEnd2 || m_pEnd1 == m_pEnd2) {
        m_nHitCode = HIT_NONE;
        return HIT_NONE;
    }
    return CPgSegment::HitTest(x, y);
}

bool CPgSideExtension::DependsOn(int id) const
{
    // The foot belongs to the altitude and is in none of the parent slots, so its id is compared
    // separately.
    if (m_pEnd1 && m_pEnd1->GetId() == id)
        return true;
    return CPgObject::DependsOn(id);
}

// The ends are not written, as Recompute finds them again from the parents. Unlike in WriteHead, a
// parent id comes before the mode.
void CPgSideExtension::WriteFields(CArchive& ar, Medium)
{
    WriteParentId(ar, SLOT_ALTITUDE);
    ar.WriteInt32(m_nMode);
    if (m_nMode == 1) {
        WriteParentId(ar, SLOT_BASE1);
        WriteParentId(ar, SLOT_BASE2);
    } else {
        WriteParentId(ar, SLOT_SIDE);
    }
}

void CPgSideExtension::ReadFields(CArchive& ar, Medium m)
{
    ReadParentId(ar, SLOT_ALTITUDE);
    const int mode = ar.ReadInt32();
    if (ar.Failed())
        return;
    if (mode != 0 && mode != 1) {
        ar.SetError();
        return;
    }
    SetMode(mode);
    if (m_nMode == 1) {
        ReadParentId(ar, SLOT_BASE1);
        ReadParentId(ar, SLOT_BASE2);
    } else {
        ReadParentId(ar, SLOT_SIDE);
    }
    // The slot for the altitude is declared as FAMILY_LINE, which admits other lines too. The type
    // code is therefore tested below before the foot is asked for.
    ResolveParents(ar, m);
    if (ar.Failed())
        return;
    // Only an altitude has the foot this line starts from.
    if (!Parent(SLOT_ALTITUDE) || Parent(SLOT_ALTITUDE)->GetTypeCode() != TC_ALTITUDE || !GetAltitude()->GetEnd2()
        || !BaseEnd(0) || !BaseEnd(1)) {
        ar.SetError();
        return;
    }
    Recompute();
}

// ==== Clicks =================================================================================

int ClickedVertex(const std::vector<CSlateBase*>& in, int x, int y)
{
    if (in.size() == 1 && CPgObject::IsOfFamily(in[0], FAMILY_TRIANGLE)) {
        // HitTest must run before GetHitCode, as it is what stores the code.
        if (in[0]->HitTest(x, y) == HIT_NONE)
            return -1;
        const int code = in[0]->GetHitCode();
        if (code >= 0 && code <= 2)
            return code;
        // A side picks the vertex it lies opposite.
        if (code >= TRI_HIT_SIDE && code < TRI_HIT_SIDE + 3)
            return code - TRI_HIT_SIDE;
        // A corner of the box, for example, names no vertex.
        return -1;
    }
    // The other accepted input is three points, whose position in the list is the vertex number.
    if (in.size() != 3)
        return -1;
    int k = -1;
    // The loop does not stop at the first hit, so among points lying close together the last one
    // wins. Objects that are not points are passed over.
    for (int i = 0; i < 3; ++i)
        if (CPgObject::IsOfFamily(in[std::size_t(i)], FAMILY_POINT) && in[std::size_t(i)]->HitTest(x, y) != HIT_NONE)
            k = i;
    return k;
}
