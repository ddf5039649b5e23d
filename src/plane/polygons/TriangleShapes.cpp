// The drawn triangles: where each puts its vertices while drawn, which vertex drags
// each allows, the right angle kept through rotation, and the family's registration.
#include "plane/polygons/Triangles.h"

#include "core/Geometry.h"
#include "plane/marks/AngleMarks.h"
#include "plane/lines/Lines.h"
#include "plane/base/PlaneRegistry.h"
#include "plane/base/PlaneUtil.h"
#include "plane/points/Points.h"
#include "resources/CommandIds.h"

namespace {

// Takes 64-bit values so that callers can add offsets to a coordinate without int overflow; the
// sum is narrowed only by ClampUnits.
CPoint At(std::int64_t x, std::int64_t y) { return CPoint(ClampUnits(x), ClampUnits(y)); }

// Integer halving of a + b rounded half away from zero.
CPoint RoundedMidpoint(CPoint a, CPoint b)
{
    // Adding as doubles keeps two large coordinates from overflowing. For 0 and 91 the result is
    // 45.5, which rounds to 46.
    const auto x = RoundR((double(a.x) + double(b.x)) / 2.0);
    const auto y = RoundR((double(a.y) + double(b.y)) / 2.0);
    // A coordinate that RoundR cannot deliver falls back to that of a.
    return CPoint(x ? *x : a.x, y ? *y : a.y);
}

} // namespace

// ---- 1051 ------------------------------------------------------------------------------

CPgTriangle::CPgTriangle() = default;

// Vertex level 0 here; the other drawn triangles pass 2.
CPgTriangle::CPgTriangle(bool bAssignId, int x, int y) : CPgPolygon(bAssignId, x, y) { MakeParts(x, y, 0); }

std::array<CPoint, 3> CPgTriangle::Placement(CPoint s, CPoint m) const
{
    const std::int64_t w = std::int64_t(m.x) - s.x;
    // The apex sits a third of the way along, so the shape is not isosceles: a drag from (0, 0) to
    // (90, 60) gives (30, 0), (0, 60) and (90, 60).
    return {At(s.x + w / 3, s.y), At(s.x, m.y), At(m.x, m.y)};
}

// No shape has to be kept, so the vertex takes the plain offset and the mouse position is ignored.
void CPgTriangle::DragVertex(int i, CPoint, int dx, int dy)
{
    if (CPgFreePoint* v = GetVertex(i))
        v->MoveBy(dx, dy);
}

// ---- 1052 ------------------------------------------------------------------------------

CPgEquilateralTriangle::CPgEquilateralTriangle() = default;

CPgEquilateralTriangle::CPgEquilateralTriangle(bool bAssignId, int x, int y) : CPgPolygon(bAssignId, x, y)
{
    MakeParts(x, y, 2);
}

std::array<CPoint, 3> CPgEquilateralTriangle::Placement(CPoint s, CPoint m) const
{
    // The height follows the width; the mouse's y plays no part.
    const std::int64_t w = std::int64_t(m.x) - s.x;
    // 0.866 approximates half the square root of 3, the ratio of height to side: w = 100 gives h =
    // 87. A drag to the left makes h negative too, which puts the base on the other side of s.y.
    const std::int64_t h = RoundR(0.866 * double(w)).value_or(0);
    return {At(s.x + w / 2, s.y), At(s.x, s.y + h), At(m.x, s.y + h)};
}

// ---- 1053 ------------------------------------------------------------------------------

CPgIsoscelesTriangle::CPgIsoscelesTriangle() = default;

CPgIsoscelesTriangle::CPgIsoscelesTriangle(bool bAssignId, int x, int y) : CPgPolygon(bAssignId, x, y)
{
    MakeParts(x, y, 2);
}

std::array<CPoint, 3> CPgIsoscelesTriangle::Placement(CPoint s, CPoint m) const
{
    const std::int64_t w = std::int64_t(m.x) - s.x;
    // The halving truncates, so an odd width leaves the apex half a unit off the axis: w = 5 puts
    // it at s.x + 2.
    return {At(s.x + w / 2, s.y), At(s.x, m.y), At(m.x, m.y)};
}

void CPgIsoscelesTriangle::DragVertex(int i, CPoint mouse, int, int)
{
    // Only the apex moves, along the axis of symmetry of the base.
    if (i != 0)
        return;
    // The axis comes from the snapshot alone; the live V0, which this method moves, is not read
    // back.
    const CPoint axisEnd = RoundedMidpoint(m_ptSnap[1], m_ptSnap[2]);
    // Without a result V0 stays where it is.
    if (const auto p = PointOnLineAt(m_ptSnap[0], axisEnd, mouse))
        SetVertex(0, *p);
}

// ---- 1054 ------------------------------------------------------------------------------

CPgIsoscelesRightTriangle::CPgIsoscelesRightTriangle() = default;

CPgIsoscelesRightTriangle::CPgIsoscelesRightTriangle(bool bAssignId, int x, int y) : CPgPolygon(bAssignId, x, y)
{
    MakeParts(x, y, 2);
}

std::array<CPoint, 3> CPgIsoscelesRightTriangle::Placement(CPoint s, CPoint m) const
{
    // d is both half the base and the height, so the legs (-d, d) and (d, d) are equal and
    // perpendicular. The mouse's y is not used.
    const std::int64_t d = (std::int64_t(m.x) - s.x) / 2;
    // V2 uses 2 * d instead of m.x to keep the legs exactly equal: for a width of 101, d is 50 and
    // V2 lies at s.x + 100.
    return {At(s.x + d, s.y), At(s.x, s.y + d), At(s.x + 2 * d, s.y + d)};
}

namespace {

// V0 back on the foot of the perpendicular from V2 to line V1V0, so rounding never
// loses the right angle. A leg of no length gives no line: V0 stays.
void RightAngleAtV0(CPgPolygon& t, const std::function<void(CPoint)>& setV0)
{
    const CPoint v0 = t.VertexPos(0), v1 = t.VertexPos(1), v2 = t.VertexPos(2);
    if (v0 == v1)
        return;
    // V1 and V2 keep their places and V0 alone gives way, along its own leg. With V1 (0, 0), V0
    // (10, 0) and V2 (11, 20), V0 goes to (11, 0).
    if (const auto foot = FootOfPerpendicular(v2, v1, v0))
        setV0(*foot);
}

} // namespace

void CPgIsoscelesRightTriangle::RestoreRightAngle()
{
    // SetVertex is protected, so the free helper receives it wrapped in a lambda.
    RightAngleAtV0(*this, [this](CPoint p) { SetVertex(0, p); });
}

// ---- 1055 ------------------------------------------------------------------------------

CPgRightTriangle::CPgRightTriangle() = default;

CPgRightTriangle::CPgRightTriangle(bool bAssignId, int x, int y) : CPgPolygon(bAssignId, x, y) { MakeParts(x, y, 2); }

std::array<CPoint, 3> CPgRightTriangle::Placement(CPoint s, CPoint m) const
{
    // V0 shares its x with the start and its y with the mouse, so the legs begin parallel to the
    // axes: (0, 0) to (40, 30) puts V0 at (0, 30).
    return {CPoint(s.x, m.y), s, m};
}

void CPgRightTriangle::DragVertex(int i, CPoint mouse, int, int)
{
    // The right angle stays put; the other vertices slide along their legs.
    if (i == 0)
        return;
    // Moving along the line from V0 through the vertex's snapshot position changes the leg's
    // length but not its direction. i indexes the array directly, so it must be 1 or 2 here.
    if (const auto p = PointOnLineAt(m_ptSnap[0], m_ptSnap[std::size_t(i)], mouse))
        SetVertex(i, *p);
}

void CPgRightTriangle::RestoreRightAngle()
{
    RightAngleAtV0(*this, [this](CPoint p) { SetVertex(0, p); });
}

// ==== Registration ==========================================================================

namespace {

CPgPolygon* InputTriangle(const std::vector<CSlateBase*>& in, std::size_t i)
{
    // The size test must come first, as it guards in[i]; the family test is what justifies the
    // static_cast.
    return i < in.size() && CPgObject::IsOfFamily(in[i], FAMILY_TRIANGLE) ? static_cast<CPgPolygon*>(in[i]) : nullptr;
}

// The right-angle mark made on release: leg on side 1 (V2 to V0), base on side 2 (V0 to V1).
CPgObject* RightAngleMarkOf(CPgObject* drawn)
{
    auto* t = dynamic_cast<CPgPolygon*>(drawn);
    if (!t || !t->GetSide(1) || !t->GetSide(2))
        return nullptr;
    // Sides 1 and 2 meet at V0, the right-angled vertex of both classes that use this.
    return new CPgRightAngleMark(true, t->GetSide(1), t->GetSide(2));
}

// One template serves every drawn class because their constructors share the signature (bool, int,
// int).
template <class T>
CPgObject* Press(int x, int y)
{
    return new T(true, x, y);
}

} // namespace

void RegisterTriangleClasses(CPlaneRegistry& r)
{
    using Inputs = const std::vector<CSlateBase*>&;
    r.Register({TC_TRIANGLE, CPlaneRegistry::Create<CPgTriangle>, {{ID_DRAW_TRIANGLE, Press<CPgTriangle>}}});
    r.Register({TC_EQUILATERAL_TRIANGLE, CPlaneRegistry::Create<CPgEquilateralTriangle>,
                {{ID_DRAW_EQUILATERAL, Press<CPgEquilateralTriangle>}}});
    r.Register({TC_ISOSCELES_TRIANGLE, CPlaneRegistry::Create<CPgIsoscelesTriangle>,
                {{ID_DRAW_ISOSCELES, Press<CPgIsoscelesTriangle>}}});
    // The two right-angled classes also fill the entry's last slot, so their mark is made from the
    // finished triangle.
    r.Register({TC_ISOSCELES_RIGHT_TRIANGLE, CPlaneRegistry::Create<CPgIsoscelesRightTriangle>,
                {{ID_DRAW_ISOSCELES_RIGHT, Press<CPgIsoscelesRightTriangle>, nullptr, nullptr, RightAngleMarkOf}}});
    r.Register({TC_RIGHT_TRIANGLE, CPlaneRegistry::Create<CPgRightTriangle>,
                {{ID_DRAW_RIGHT_TRIANGLE, Press<CPgRightTriangle>, nullptr, nullptr, RightAngleMarkOf}}});
    // One class serves two commands. Neither has a press function, since the triangle is built
    // from a selected parent and not drawn.
    r.Register({TC_SIMILAR_TRIANGLE, CPlaneRegistry::Create<CPgSimilarTriangle>,
                {{ID_SIMILAR_TRIANGLE, nullptr, nullptr,
                  [](Inputs in) {
                      CToolMade made;
                      // Without a triangle as first input, made is returned with no object put in
                      // it.
                      if (CPgPolygon* parent = InputTriangle(in, 0))
                          made.first = new CPgSimilarTriangle(true, parent, false);
                      return made;
                  }},
                 {ID_CONGRUENT_TRIANGLE, nullptr, nullptr, [](Inputs in) {
                      CToolMade made;
                      // The type code is the same for both commands; only this flag makes the copy
                      // congruent.
                      if (CPgPolygon* parent = InputTriangle(in, 0))
                          made.first = new CPgSimilarTriangle(true, parent, true);
                      return made;
                  }}}});
}
