// The commands that make circles and arcs, and points on circles.
#include "core/DocServices.h"
#include "core/Geometry.h"
#include "plane/circles/Circles.h"
#include "plane/base/PlaneRegistry.h"
#include "plane/points/Points.h"
#include "plane/polygons/Shapes.h"
#include "plane/polygons/Triangles.h"
#include "resources/CommandIds.h"

// The index is checked before in[i] is read, so an empty or short selection gives null. The family
// test comes before the cast, so an object of another family also gives null.
CPgCircle* InputCircle(const std::vector<CSlateBase*>& in, std::size_t i)
{
    return i < in.size() && CPgObject::IsOfFamily(in[i], FAMILY_CIRCLE) ? static_cast<CPgCircle*>(in[i]) : nullptr;
}

namespace {

// The circle about the selected triangle or three points; none while they lie on a line.
CToolMade TriangleCircle(const std::vector<CSlateBase*>& in, int kind)
{
    CToolMade made;
    CPgPolygon* triangle = nullptr;
    std::array<CPoint, 3> p;
    // One selected triangle supplies its three vertices. The triangle pointer stays null on the
    // three-point path, and that decides further down which constructor is used.
    if (in.size() == 1 && CPgObject::IsOfFamily(in[0], FAMILY_TRIANGLE)) {
        triangle = static_cast<CPgPolygon*>(in[0]);
        p = std::array<CPoint, 3>{triangle->VertexPos(0), triangle->VertexPos(1), triangle->VertexPos(2)};
    } else if (in.size() == 3 && InputPoint(in, 0) && InputPoint(in, 1) && InputPoint(in, 2)) {
        for (std::size_t i = 0; i < 3; ++i)
            p[i] = InputPoint(in, i)->GetPos();
    } else {
        return made;
    }
    // Kind 0 asks for the circumscribed circle, any other value for the inscribed one. Only the
    // presence of a box matters here: its coordinates are not handed to the new circle.
    const auto box = kind == 0 ? CircumcircleRect(p[0], p[1], p[2]) : IncircleRect(p[0], p[1], p[2]);
    if (!box)
        return made;
    if (triangle)
        made.first = new CPgTriangleCircle(true, triangle, kind, 0, 0);
    else
        made.first = new CPgTriangleCircle(true, InputPoint(in, 0), InputPoint(in, 1), InputPoint(in, 2), kind, 0, 0);
    return made;
}

CToolMade PolygonCircle(const std::vector<CSlateBase*>& in, int kind)
{
    CToolMade made;
    // Exactly one regular polygon must be selected; with any other selection made goes back as it
    // was constructed.
    if (in.size() == 1 && CPgObject::IsOfFamily(in[0], FAMILY_REGULAR_POLYGON))
        made.first = new CPgPolygonCircle(true, static_cast<CPgRegularPolygon*>(in[0]), kind, 0, 0);
    return made;
}

CToolMade ObjectCircle(const std::vector<CSlateBase*>& in, bool bOutside)
{
    CToolMade made;
    // Only the first selected object is looked at, so further objects in the selection do not stop
    // the command.
    if (CPgCircle* circle = InputCircle(in, 0))
        made.first = new CPgObjectCircle(true, circle, bOutside, 0, 0);
    return made;
}

} // namespace

// Ties each type code to a factory and to its commands. A command fills one of three callback
// places: the first takes only the mouse position, the second the selection and a click, the third
// the selection alone. The places before the one used are nullptr, so a callback put in the wrong
// place would not match its signature.
void RegisterCircleClasses(CPlaneRegistry& r)
{
    using Inputs = const std::vector<CSlateBase*>&;
    r.Register({TC_FREE_CIRCLE, CPlaneRegistry::Create<CPgFreeCircle>,
                {{ID_DRAW_CIRCLE, [](int x, int y) -> CPgObject* { return new CPgFreeCircle(true, x, y); }}}});
    // Drawn like a drawing tool's object, inside the figure holding the selected point.
    r.Register({TC_CENTRED_CIRCLE, CPlaneRegistry::Create<CPgCentredCircle>,
                {{ID_CENTRED_CIRCLE, [](int x, int y) -> CPgObject* {
                      // This callback gets no selection, so the centre point is fetched from the
                      // active document's tool inputs. Without a document or a selected point it
                      // returns null.
                      CDocServices* doc = GetActiveServices();
                      CPgPoint* point = doc ? InputPoint(doc->GetToolInputs(), 0) : nullptr;
                      return point ? new CPgCentredCircle(true, point, x, y) : nullptr;
                  }}}});
    // The click must hit the selected circle.
    r.Register({TC_POINT_ON_CIRCLE, CPlaneRegistry::Create<CPgPointOnCircle>,
                {{ID_POINT_ON_CIRCLE, nullptr, [](Inputs in, int x, int y) -> CPgObject* {
                      CPgCircle* circle = InputCircle(in, 0);
                      if (!circle || circle->HitTest(x, y) == HIT_NONE)
                          return nullptr;
                      return new CPgPointOnCircle(true, circle, x, y);
                  }}}});
    // Both commands make the same class; the number passed on becomes the circle's kind, 0
    // circumscribed and 1 inscribed.
    r.Register({TC_TRIANGLE_CIRCLE, CPlaneRegistry::Create<CPgTriangleCircle>,
                {{ID_TRIANGLE_CIRCUMCIRCLE, nullptr, nullptr, [](Inputs in) { return TriangleCircle(in, 0); }},
                 {ID_TRIANGLE_INCIRCLE, nullptr, nullptr, [](Inputs in) { return TriangleCircle(in, 1); }}}});
    // Here the flag is the side of contact: true makes a circle touching the selected one from
    // outside, false from inside.
    r.Register({TC_OBJECT_CIRCLE, CPlaneRegistry::Create<CPgObjectCircle>,
                {{ID_OBJECT_CIRCUMCIRCLE, nullptr, nullptr, [](Inputs in) { return ObjectCircle(in, true); }},
                 {ID_OBJECT_INCIRCLE, nullptr, nullptr, [](Inputs in) { return ObjectCircle(in, false); }}}});
    r.Register({TC_POLYGON_CIRCLE, CPlaneRegistry::Create<CPgPolygonCircle>,
                {{ID_POLYGON_CIRCUMCIRCLE, nullptr, nullptr, [](Inputs in) { return PolygonCircle(in, 0); }},
                 {ID_POLYGON_INCIRCLE, nullptr, nullptr, [](Inputs in) { return PolygonCircle(in, 1); }}}});
    // The through point is the last selected point the click hits; a click on none,
    // or three points on a line, makes nothing.
    r.Register({TC_ARC, CPlaneRegistry::Create<CPgArc>,
                {{ID_ARC_THREE_POINTS, nullptr, [](Inputs in, int x, int y) -> CPgObject* {
                      CPgPoint* p[3] = {InputPoint(in, 0), InputPoint(in, 1), InputPoint(in, 2)};
                      if (in.size() != 3 || !p[0] || !p[1] || !p[2])
                          return nullptr;
                      int clicked = -1;
                      // The search runs from index 2 down and stops at the first hit. If points 0
                      // and 2 overlap under the mouse, clicked becomes 2.
                      for (int i = 2; i >= 0 && clicked < 0; --i)
                          if (p[i]->HitTest(x, y) != HIT_NONE)
                              clicked = i;
                      // The points go in selection order, whichever was clicked, because only the
                      // presence of a result is used and lying on one line does not depend on
                      // which point is the through point.
                      if (clicked < 0 || !CPgArc::ComputeGeometry(p[0]->GetPos(), p[1]->GetPos(), p[2]->GetPos()))
                          return nullptr;
                      return new CPgArc(true, p[0], p[1], p[2], clicked, x, y);
                  }}}});
}
