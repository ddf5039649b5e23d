// The commands that make lines: the lines of their own, and those on circles and triangles.
#include "plane/marks/AngleMarks.h"
#include "plane/circles/CircleLines.h"
#include "plane/lines/Lines.h"
#include "plane/circles/Circles.h"
#include "plane/base/PlaneRegistry.h"
#include "plane/points/Points.h"
#include "plane/polygons/TriangleLines.h"
#include "plane/polygons/Triangles.h"
#include "resources/CommandIds.h"

namespace {

using Inputs = const std::vector<CSlateBase*>&;

// A null return makes the callers fall back to reading three separate points. A triangle among
// several inputs therefore counts as no triangle, and the cast is reached only after the family
// test.
CPgPolygon* TriangleInput(Inputs in)
{
    return in.size() == 1 && CPgObject::IsOfFamily(in[0], FAMILY_TRIANGLE) ? static_cast<CPgPolygon*>(in[0]) : nullptr;
}

// Makes both tangents of one kind, inner or outer, to two different circles. Each side is tested
// with the arguments its constructor then gets, so the pair is made whole or not at all.
CToolMade CommonTangents(Inputs in, bool inner)
{
    CPgCircle* c1 = InputCircle(in, 0);
    CPgCircle* c2 = InputCircle(in, 1);
    // Nothing is made (no identifier taken) when that pair does not exist.
    if (!c1 || !c2 || c1 == c2 || in.size() != 2 || !CPgCommonTangent::Touching(c1, c2, inner, 0)
        || !CPgCommonTangent::Touching(c1, c2, inner, 1))
        return {};
    CToolMade made;
    made.first = new CPgCommonTangent(true, c1, c2, inner, 0);
    made.second = new CPgCommonTangent(true, c1, c2, inner, 1);
    return made;
}

// The click on a circle input; null when it misses.
CPgCircle* ClickedCircle(Inputs in, int x, int y)
{
    // Exactly one input is accepted; a circle that comes with other inputs gives null even when
    // the click lies on it.
    CPgCircle* circle = in.size() == 1 ? InputCircle(in, 0) : nullptr;
    return circle && circle->HitTest(x, y) != HIT_NONE ? circle : nullptr;
}

// A cevian or midline from the clicked vertex of the triangle or of three points.
template <class Make>
CPgObject* AtClickedVertex(Inputs in, int x, int y, Make make)
{
    // A negative index means that the click chose no vertex. Otherwise the same index serves both
    // forms of input: a vertex of the triangle, or a place among the three points.
    const int vertex = ClickedVertex(in, x, y);
    if (vertex < 0)
        return nullptr;
    // make gets exactly one source: a triangle with a null array, or a null triangle with the
    // array. The array is a local of this function, so make has to read the points before it
    // returns and must not keep the pointer.
    if (CPgPolygon* t = TriangleInput(in))
        return make(t, nullptr, vertex);
    std::array<CPgPoint*, 3> pts{InputPoint(in, 0), InputPoint(in, 1), InputPoint(in, 2)};
    if (!pts[0] || !pts[1] || !pts[2])
        return nullptr;
    return make(nullptr, &pts, vertex);
}

CPgObject* Cevian(Inputs in, int x, int y, int kind)
{
    return AtClickedVertex(in, x, y, [kind](CPgPolygon* t, std::array<CPgPoint*, 3>* p, int v) -> CPgObject* {
        // The triangle must be tested first, because p is null whenever t is set.
        if (t)
            return new CPgCevian(true, t, kind, v);
        return new CPgCevian(true, (*p)[0], (*p)[1], (*p)[2], kind, v);
    });
}

// The altitude, then the prolongation of its base and its right-angle mark: the
// triangle's side opposite the vertex, or the other two points.
CToolMade Altitude(Inputs in, int x, int y)
{
    // Returned empty when no vertex was clicked or when one of the three points is missing;
    // nothing has been constructed by then.
    CToolMade made;
    const int k = ClickedVertex(in, x, y);
    if (k < 0)
        return made;
    if (CPgPolygon* t = TriangleInput(in)) {
        // The altitude has to exist before the other two, which take it as an argument. Being made
        // first also fits the rule used when children are removed, that parents have smaller
        // identifiers than what is built on them.
        auto* altitude = new CPgAltitude(true, t, k);
        made.first = altitude;
        made.extra2 = new CPgSideExtension(true, altitude, t->GetSide(k));
        made.extra = new CPgRightAngleMark(true, altitude, t->GetSide(k));
        return made;
    }
    CPgPoint* p[3] = {InputPoint(in, 0), InputPoint(in, 1), InputPoint(in, 2)};
    if (!p[0] || !p[1] || !p[2])
        return made;
    // Row k holds the two points other than p[k], the ends of the base. With k = 1 the altitude
    // falls from p[1] and the row {0, 2} gives the base p[0] to p[2]. The order within a row is
    // also the argument order for the extension and the mark, and row 0 runs from 2 to 1.
    static constexpr int kBase[3][2] = {{2, 1}, {0, 2}, {0, 1}};
    // The altitude gets all three points in input order along with k, while the extension and the
    // mark get only the two ends of the base. The objects are made in the same order as for a
    // triangle.
    auto* altitude = new CPgAltitude(true, p[0], p[1], p[2], k);
    made.first = altitude;
    made.extra2 = new CPgSideExtension(true, altitude, p[kBase[k][0]], p[kBase[k][1]]);
    made.extra = new CPgRightAngleMark(true, altitude, p[kBase[k][0]], p[kBase[k][1]]);
    return made;
}

} // namespace

void RegisterCircleAndTriangleLines(CPlaneRegistry& r)
{
    // Tangents come in pairs, one on each side; both are selected.
    r.Register({TC_POINT_TANGENT, CPlaneRegistry::Create<CPgPointTangent>,
                {{ID_POINT_TANGENT, nullptr, nullptr, [](Inputs in) {
                      // The order of the inputs is fixed: the point first, then the circle. The
                      // same two objects the other way round make nothing.
                      CPgPoint* point = InputPoint(in, 0);
                      CPgCircle* circle = InputCircle(in, 1);
                      CToolMade made;
                      // The test on side 0 decides for both tangents: a point outside a circle has
                      // two, a point inside has none.
                      if (point && circle && in.size() == 2 && CPgPointTangent::Touching(point, circle, 0)) {
                          made.first = new CPgPointTangent(true, point, circle, 0);
                          made.second = new CPgPointTangent(true, point, circle, 1);
                      }
                      return made;
                  }}}});
    // Both commands make the same class under one type code; only the inner flag passed on tells
    // them apart.
    r.Register({TC_COMMON_TANGENT, CPlaneRegistry::Create<CPgCommonTangent>,
                {{ID_OUTER_TANGENT, nullptr, nullptr, [](Inputs in) { return CommonTangents(in, false); }},
                 {ID_INNER_TANGENT, nullptr, nullptr, [](Inputs in) { return CommonTangents(in, true); }}}});
    // The place of a function in a tool decides how it is called. The one right after the command
    // gets only a position, the next gets inputs and a position and returns one object, and the
    // last gets inputs alone and returns a CToolMade. A nullptr keeps an unused place, so that the
    // function lands in the right one.
    r.Register({TC_DIAMETER, CPlaneRegistry::Create<CPgDiameter>,
                {{ID_DIAMETER, nullptr, [](Inputs in, int x, int y) -> CPgObject* {
                      CPgCircle* circle = ClickedCircle(in, x, y);
                      return circle ? new CPgDiameter(true, circle, x, y) : nullptr;
                  }}}});
    r.Register({TC_RADIUS, CPlaneRegistry::Create<CPgRadius>,
                {{ID_RADIUS, nullptr, [](Inputs in, int x, int y) -> CPgObject* {
                      CPgCircle* circle = ClickedCircle(in, x, y);
                      // A radius also needs the circle to have a center point, so a circle that
                      // returns null for it makes nothing here, though it can still get a
                      // diameter.
                      return circle && circle->GetCenterPoint() ? new CPgRadius(true, circle, x, y) : nullptr;
                  }}}});
    r.Register({TC_CHORD, CPlaneRegistry::Create<CPgChord>,
                {{ID_CHORD, nullptr, nullptr, [](Inputs in) {
                      CToolMade made;
                      // No click is needed here: a circle as the single input is enough, and the
                      // constructor gets no position.
                      if (CPgCircle* circle = in.size() == 1 ? InputCircle(in, 0) : nullptr)
                          made.first = new CPgChord(true, circle);
                      return made;
                  }}}});
    // Median and bisector share one class and one type code; the kind given to the constructor is
    // what separates them.
    r.Register({TC_CEVIAN, CPlaneRegistry::Create<CPgCevian>,
                {{ID_MEDIAN, nullptr,
                  [](Inputs in, int x, int y) { return Cevian(in, x, y, CPgCevian::MEDIAN); }},
                 {ID_BISECTOR, nullptr,
                  [](Inputs in, int x, int y) { return Cevian(in, x, y, CPgCevian::BISECTOR); }}}});
    // The altitude needs the click position and also returns several objects, which none of the
    // positional forms used by the other tools offers. Its function is therefore set by name, in
    // clickMade.
    CPlaneTool altitude;
    altitude.command = ID_ALTITUDE;
    altitude.clickMade = Altitude;
    r.Register({TC_ALTITUDE, CPlaneRegistry::Create<CPgAltitude>, {altitude}});
    // Made with the altitude, never on its own.
    r.Register({TC_SIDE_EXTENSION, CPlaneRegistry::Create<CPgSideExtension>, {}});
    r.Register({TC_MIDLINE, CPlaneRegistry::Create<CPgMidline>,
                {{ID_MIDLINE, nullptr, [](Inputs in, int x, int y) {
                      return AtClickedVertex(in, x, y,
                                             [](CPgPolygon* t, std::array<CPgPoint*, 3>* p, int v) -> CPgObject* {
                                                 // As with the cevians, p may be read only when t is
                                                 // null.
                                                 if (t)
                                                     return new CPgMidline(true, t, v);
                                                 return new CPgMidline(true, (*p)[0], (*p)[1], (*p)[2], v);
                                             });
                  }}}});
}

// ---- The line commands ----------------------------------------------------------------

// Here rather than with the lines: the perpendicular comes with its right-angle mark.
void RegisterLineClasses(CPlaneRegistry& r)
{
    using Inputs = const std::vector<CSlateBase*>&;
    // The only command here that starts from a bare position, with no inputs to check.
    r.Register({TC_FREE_LINE, CPlaneRegistry::Create<CPgFreeLine>,
                {{ID_DRAW_LINE, [](int x, int y) -> CPgObject* { return new CPgFreeLine(true, x, y); }}}});
    r.Register({TC_SEGMENT, CPlaneRegistry::Create<CPgSegment>,
                {{ID_SEGMENT, nullptr, nullptr, [](Inputs in) {
                      CToolMade made;
                      // If either point is missing, the result stays empty and nothing is
                      // constructed.
                      if (InputPoint(in, 0) && InputPoint(in, 1))
                          made.first = new CPgSegment(true, InputPoint(in, 0), InputPoint(in, 1));
                      return made;
                  }}}});
    // Always a pair, one beyond each end; both are selected.
    r.Register({TC_EXTENSION, CPlaneRegistry::Create<CPgExtension>,
                {{ID_EXTENSION, nullptr, nullptr, [](Inputs in) {
                      CToolMade made;
                      if (CPgLine* line = InputLine(in, 0)) {
                          // The number after the line picks the end, 0 or 1; it is the only
                          // argument in which the two extensions differ.
                          made.first = new CPgExtension(true, line, 0, 0, 0);
                          made.second = new CPgExtension(true, line, 1, 0, 0);
                      }
                      return made;
                  }}}});
    r.Register({TC_PARALLEL, CPlaneRegistry::Create<CPgParallel>,
                {{ID_PARALLEL, nullptr, nullptr, [](Inputs in) {
                      CToolMade made;
                      // Input 0 must be the point to pass through and input 1 the line to follow.
                      if (InputPoint(in, 0) && InputLine(in, 1))
                          made.first = new CPgParallel(true, InputPoint(in, 0), InputLine(in, 1), 0, 0);
                      return made;
                  }}}});
    // Made with its right-angle mark.
    r.Register({TC_PERPENDICULAR, CPlaneRegistry::Create<CPgPerpendicular>,
                {{ID_PERPENDICULAR, nullptr, nullptr, [](Inputs in) {
                      CToolMade made;
                      if (InputPoint(in, 0) && InputLine(in, 1)) {
                          // The perpendicular is made first because the mark is built on it and on
                          // the same input line. The mark goes into extra, as the altitude's does,
                          // not into second, which holds the other half of a pair.
                          auto* perpendicular = new CPgPerpendicular(true, InputPoint(in, 0), InputLine(in, 1), 0, 0);
                          made.first = perpendicular;
                          made.extra = new CPgRightAngleMark(true, perpendicular, InputLine(in, 1));
                      }
                      return made;
                  }}}});
}
