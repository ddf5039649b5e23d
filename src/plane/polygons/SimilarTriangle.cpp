// CPgSimilarTriangle: a scaled copy of a parent triangle that repeats the parent's
// changes of shape and ignores its moves.
#include "plane/polygons/Triangles.h"

#include "core/Geometry.h"
#include "plane/lines/Lines.h"
#include "plane/base/PlaneUtil.h"
#include "plane/points/Points.h"
#include "platform/Archive.h"

#include <cmath>

CPgSimilarTriangle::CPgSimilarTriangle() { DeclareParents({FAMILY_TRIANGLE}); }

CPgSimilarTriangle::CPgSimilarTriangle(bool bAssignId, CPgPolygon* parent, bool bCongruent)
    : CPgPolygon(bAssignId, 0, 0), m_bCongruent(bCongruent ? 1 : 0), m_dScale(bCongruent ? 1.0 : 0.6)
{
    DeclareParents({FAMILY_TRIANGLE});
    SetParent(0, parent);
    MakeParts(0, 0, 2);
    if (parent) {
        // To the lower right of the parent's bounding rectangle.
        const CRect b = parent->GetBoundRect();
        for (int i = 0; i < 3; ++i) {
            const CPoint t = parent->VertexPos(i);
            const auto dx = RoundR((double(t.x) - b.left) * m_dScale);
            const auto dy = RoundR((double(t.y) - b.top) * m_dScale);
            SetVertex(i, CPoint(ClampUnits(std::int64_t(b.right) + dx.value_or(0) + 20),
                                ClampUnits(std::int64_t(b.bottom) + dy.value_or(0))));
        }
    }
    TakeSnapshots();
    UpdatePivot();
    UpdateBounds();
    m_nLevel = 0;
}

void CPgSimilarTriangle::TakeSnapshots()
{
    m_ptOwnBase = Vertices();
    const CPgPolygon* parent = GetParentTriangle();
    m_ptParentBase = m_ptParentLast = parent ? std::array<CPoint, 3>{parent->VertexPos(0), parent->VertexPos(1),
                                                                     parent->VertexPos(2)}
                                             : std::array<CPoint, 3>{};
}

bool CPgSimilarTriangle::DependsOn(int id) const { return CPgObject::DependsOn(id); }

bool CPgSimilarTriangle::FollowParentMove()
{
    const CPgPolygon* parent = GetParentTriangle();
    if (!parent)
        return true;
    const std::array<CPoint, 3> t{parent->VertexPos(0), parent->VertexPos(1), parent->VertexPos(2)};
    const auto delta = [&](std::size_t k) {
        return CPoint(ClampUnits(std::int64_t(t[k].x) - m_ptParentLast[k].x),
                      ClampUnits(std::int64_t(t[k].y) - m_ptParentLast[k].y));
    };
    if (delta(0) != delta(1) || delta(1) != delta(2))
        return false;
    // Moved as a whole, or not at all: the copy stays where it is. The parent's
    // base moves along, so the copy stays a function of the parent's shape and
    // undoing a change of that shape gives back exactly the copy it had.
    const CPoint d = delta(0);
    for (CPoint& p : m_ptParentBase)
        Nudge(p, d.x, d.y);
    m_ptParentLast = t;
    return true;
}

void CPgSimilarTriangle::Recompute()
{
    const CPgPolygon* parent = GetParentTriangle();
    if (!parent || FollowParentMove())
        return;
    const std::array<CPoint, 3> t{parent->VertexPos(0), parent->VertexPos(1), parent->VertexPos(2)};
    std::array<CPoint, 3> own{};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto dx = RoundR(m_dScale * (double(t[i].x) - m_ptParentBase[i].x));
        const auto dy = RoundR(m_dScale * (double(t[i].y) - m_ptParentBase[i].y));
        if (!dx || !dy)
            return; // no result: the copy keeps its shape
        own[i] = CPoint(ClampUnits(std::int64_t(m_ptOwnBase[i].x) + *dx),
                        ClampUnits(std::int64_t(m_ptOwnBase[i].y) + *dy));
    }
    SetVertices(own);
    m_ptParentLast = t;
    UpdateBounds();
    UpdatePivot();
}

// ---- Hit testing and tracker ------------------------------------------------------------

int CPgSimilarTriangle::HitTest(int x, int y)
{
    // No rotation handle and no vertices: only the corners and the sides.
    const CPoint q(x, y);
    if (GetInvalidRect().Contains(x, y)) {
        if (const int i = BoxCornerAt(GetBoundRect(), q); i >= 0) {
            m_nHitCode = TRI_HIT_CORNER + i;
            return IsCongruent() ? HIT_INSIDE : HIT_HANDLE;
        }
        if (const int j = SideAt(q); j >= 0) {
            m_nHitCode = TRI_HIT_SIDE + j;
            return HIT_EDGE;
        }
    }
    m_nHitCode = HIT_NONE;
    return HIT_NONE;
}

void CPgSimilarTriangle::DrawTracker()
{
    XorScope xor_;
    for (int i = 0; i < 3; ++i)
        xor_.Square(VertexPos(i));
    if (!IsCongruent())
        for (const CPoint& c : GetCornerPoints(GetBoundRect(), 4))
            xor_.Square(c);
}

// ---- Edits ---------------------------------------------------------------------------------

void CPgSimilarTriangle::BeginHandleDrag(int x, int y)
{
    CPgPolygon::BeginHandleDrag(x, y);
    // The scale is measured against the parent's width: a parent without width
    // gives none, and the copy keeps its size.
    const CPgPolygon* parent = GetParentTriangle();
    const CRect pb = parent ? parent->VertexBox() : CRect();
    if (!parent || pb.right == pb.left)
        m_bCornerDragIgnored = true;
}

void CPgSimilarTriangle::EndHandleDrag(int, int)
{
    const bool resized = !IsCongruent() && !IsCornerDragIgnored() && m_nHitCode >= TRI_HIT_CORNER
        && m_nHitCode <= TRI_HIT_CORNER + 3;
    UpdateBounds();
    if (resized) {
        const CPgPolygon* parent = GetParentTriangle();
        const CRect own = VertexBox();
        const CRect pb = parent->VertexBox();
        const double scale = (double(own.right) - own.left) / (double(pb.right) - pb.left);
        if (std::isfinite(scale))
            m_dScale = scale;
        TakeSnapshots();
    }
    UpdatePivot();
}

void CPgSimilarTriangle::BeginMove(int flags, int x, int y)
{
    CPgPolygon::BeginMove(flags, x, y);
    m_ptMoveFrom = VertexPos(0);
}

void CPgSimilarTriangle::EndMove(int flags, int x, int y)
{
    // Moved by itself: its base goes along, as the parent's does when the parent
    // moves, so moving it back gives back exactly what it follows.
    const CPoint before = m_ptMoveFrom;
    CPgPolygon::EndMove(flags, x, y);
    const CPoint after = VertexPos(0);
    for (CPoint& p : m_ptOwnBase)
        Nudge(p, ClampUnits(std::int64_t(after.x) - before.x), ClampUnits(std::int64_t(after.y) - before.y));
    // The parent may have moved in the same gesture (the whole figure moved).
    if (!FollowParentMove())
        TakeSnapshots();
}

void CPgSimilarTriangle::EndStretch()
{
    UpdatePivot();
    TakeSnapshots();
}

// ---- Records -------------------------------------------------------------------------------

void CPgSimilarTriangle::WriteOwnFields(CArchive& ar, Medium m) const
{
    ar.WriteInt32(m_bCongruent);
    WriteParentId(ar, 0);
    ar.WriteDouble(m_dScale);
    if (IsJournalMedium(m))
        WriteBases(ar);
}

void CPgSimilarTriangle::ReadOwnFields(CArchive& ar, Medium m)
{
    const std::int32_t congruent = ar.ReadInt32();
    ReadParentId(ar, 0);
    const double scale = ar.ReadDouble();
    if ((congruent != 0 && congruent != 1) || !std::isfinite(scale)) {
        ar.SetError();
        return;
    }
    m_bCongruent = congruent;
    m_dScale = scale;
    if (IsJournalMedium(m))
        ReadBases(ar);
}

// Files and the clipboard do not carry the bases: they start from what was read.
void CPgSimilarTriangle::AfterRead(Medium m)
{
    if (m == Medium::File || m == Medium::Clipboard)
        TakeSnapshots();
}

void CPgSimilarTriangle::WriteBases(CArchive& ar) const
{
    for (const auto* pts : {&m_ptParentBase, &m_ptParentLast, &m_ptOwnBase})
        for (const CPoint& p : *pts)
            WritePointXY(ar, p);
}

void CPgSimilarTriangle::ReadBases(CArchive& ar)
{
    std::array<std::array<CPoint, 3>, 3> read{};
    for (auto& pts : read)
        for (CPoint& p : pts)
            p = ReadPointXY(ar);
    if (ar.Failed())
        return;
    m_ptParentBase = read[0];
    m_ptParentLast = read[1];
    m_ptOwnBase = read[2];
}

void CPgSimilarTriangle::WriteReshapeExtra(CArchive& ar) const
{
    ar.WriteDouble(m_dScale);
    WriteBases(ar);
}

void CPgSimilarTriangle::ReadReshapeExtra(CArchive& ar)
{
    const double scale = ar.ReadDouble();
    if (!ar.Failed() && std::isfinite(scale))
        m_dScale = scale;
    ReadBases(ar);
}
