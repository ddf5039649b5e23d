// A long random session through the real commands and mouse machine, then undo of
// everything and redo of everything. Set FIGURA_JOURNAL_SEED (any number, or
// "random") and FIGURA_JOURNAL_STEPS to run other or longer sessions.
#include "analytic/XyCoordSystem.h"
#include "analytic/XyCurve.h"
#include "analytic/XyCurvePages.h"
#include "attributes/AttrPages.h"
#include "document/SlateDoc.h"
#include "core/Geometry.h"
#include "interaction/Interaction.h"
#include "interaction/SlateCmd.h"
#include "plane/circles/CircleLines.h"
#include "plane/circles/Circles.h"
#include "plane/lines/Lines.h"
#include "plane/base/PgFigure.h"
#include "plane/points/Points.h"
#include "plane/polygons/TriangleLines.h"
#include "plane/polygons/Triangles.h"
#include "plane/polygons/Shapes.h"
#include "platform/DialogHost.h"
#include "resources/CommandIds.h"

#include "core/Geometry.h"

#include "TestCanon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <random>

namespace {

class Session {
public:
    explicit Session(unsigned seed) : rng(seed) {}
    ~Session() { g_defaultLineAttr = STARTUP_LINE_ATTR; }

    CSlateDoc doc;
    CActiveDocScope active{&doc};
    CScriptedDialogHost host;
    CDialogHostScope scope{host};
    CInteraction ui{doc};
    CSlateCmd cmd{&doc};
    std::mt19937 rng;

    int Rand(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    CPoint RandomPlace() { return CPoint(Rand(40, 1100), Rand(40, 900)); }

    void Click(CPoint p, int flags = 0)
    {
        ui.OnButtonDown(flags, p.x, p.y);
        ui.OnButtonUp(flags, p.x, p.y);
    }
    void Drag(CPoint from, CPoint to)
    {
        ui.OnButtonDown(0, from.x, from.y);
        for (int i = 1; i <= 3; ++i)
            ui.OnMouseMove(0, from.x + (to.x - from.x) * i / 3, from.y + (to.y - from.y) * i / 3);
        ui.OnButtonUp(0, to.x, to.y);
    }

    std::vector<CPgObject*> Children(int base) const
    {
        std::vector<CPgObject*> out;
        for (CSlateBase* obj : doc.GetObjects())
            if (obj->GetTypeCode() == TC_FIGURE)
                for (CPgObject* c : static_cast<CPgFigure*>(obj)->GetChildren())
                    if (base == 0 || c->GetBaseTypeCode() == base)
                        out.push_back(c);
        return out;
    }
    CPgObject* Pick(int base)
    {
        const auto all = Children(base);
        return all.empty() ? nullptr : all[std::size_t(Rand(0, int(all.size()) - 1))];
    }
    // Where a click picks the object: a point's centre, a line's middle.
    static CPoint Spot(CPgObject* o)
    {
        if (o->GetBaseTypeCode() == TC_POINT)
            return static_cast<CPgPoint*>(o)->GetPos();
        if (o->GetBaseTypeCode() == TC_CIRCLE) { // the rightmost point of the circle
            auto* c = static_cast<CPgCircle*>(o);
            return CPoint(c->GetCentre().x + c->GetRadius(), c->GetCentre().y);
        }
        if (auto* t = dynamic_cast<CPgPolygon*>(o)) // the middle of side 0
            return CPoint((t->VertexPos(1).x + t->VertexPos(2).x) / 2, (t->VertexPos(1).y + t->VertexPos(2).y) / 2);
        auto* l = dynamic_cast<CPgLine*>(o);
        if (!l) {
            const CRect r = o->GetBoundRect();
            return CPoint(r.left, r.top);
        }
        if (!l->GetEnd1() || !l->GetEnd2())
            return l->GetPosition();
        const CPoint a = l->GetEnd1()->GetPos(), b = l->GetEnd2()->GetPos();
        return CPoint((a.x + b.x) / 2, (a.y + b.y) / 2);
    }
    void Select(std::initializer_list<CPgObject*> objs)
    {
        int flags = 0;
        for (CPgObject* o : objs) {
            Click(Spot(o), flags);
            flags = MK_SHIFT;
        }
    }
    void Command(int id)
    {
        if (cmd.IsEnabled(id))
            cmd.OnCommand(id);
    }

    CPgObject* PickShape()
    {
        std::vector<CPgObject*> shapes;
        for (CPgObject* c : Children(0))
            if (IsOneOf(c->GetTypeCode(), {TC_ELLIPSE, TC_REGULAR_POLYGON, TC_QUADRANGLE, TC_RECTANGLE}))
                shapes.push_back(c);
        return shapes.empty() ? nullptr : shapes[std::size_t(Rand(0, int(shapes.size()) - 1))];
    }
    static bool IsOneOf(int code, std::initializer_list<int> codes)
    {
        return std::find(codes.begin(), codes.end(), code) != codes.end();
    }
    void ShapeDrawn()
    {
        const int tools[] = {ID_DRAW_ELLIPSE, ID_DRAW_QUADRANGLE, ID_DRAW_RECTANGLE, ID_DRAW_REGULAR_POLYGON};
        const int tool = tools[Rand(0, 3)];
        if (tool == ID_DRAW_REGULAR_POLYGON)
            host.QueueSheetAnswer({{{1000, QString::number(Rand(3, 12))}}, IDOK, 0});
        Command(tool);
        host.Clear(); // a refused side count leaves the tool unarmed
        const CPoint a = RandomPlace();
        Drag(a, CPoint(a.x + Rand(-200, 200), a.y + Rand(-200, 200)));
    }
    void ShapeEdited()
    {
        CPgObject* s = PickShape();
        if (!s)
            return;
        Click(Spot(s));
        const CRect box = s->GetBoundRect();
        const CPoint to(Rand(-60, 60), Rand(-60, 60));
        const auto by = [&](CPoint p) { return CPoint(p.x + to.x, p.y + to.y); };
        switch (Rand(0, 1)) {
        case 0: { // a handle: a corner of the box, a corner point, an ellipse's corner
            std::vector<CPoint> grips;
            for (const CPoint& c : GetCornerPoints(box, 4))
                grips.push_back(c);
            std::vector<CPoint> corners;
            std::vector<int> ids;
            if (s->GetVertices(corners, ids))
                grips.insert(grips.end(), corners.begin(), corners.end());
            if (auto* e = dynamic_cast<CPgEllipseBase*>(s))
                for (int i = 0; i < 4; ++i)
                    grips.push_back(e->GetCorner(i));
            const CPoint at = grips[std::size_t(Rand(0, int(grips.size()) - 1))];
            Drag(at, by(at));
            break;
        }
        default: { // turned by its rotation handle, or its pivot moved
            Command(ID_ROTATE);
            const CPoint pivot = s->GetPivot();
            const auto handle = PolarPoint(pivot, 100, -NormalizeAngle(s->GetAngle()));
            const auto arrow = handle ? PointAtFraction(*handle, pivot, 0.25) : std::nullopt;
            if (handle && arrow) {
                const CPoint grip((handle->x + arrow->x) / 2, (handle->y + arrow->y) / 2);
                Drag(Rand(0, 3) ? grip : pivot, by(grip));
            }
            Command(ID_ROTATE);
            break;
        }
        }
    }

    // The waiting constructions on a triangle: a click on a vertex or a side, or on
    // one of three points of one figure.
    void TriangleLineMade()
    {
        const int tools[] = {ID_MEDIAN, ID_BISECTOR, ID_MIDLINE, ID_ALTITUDE};
        const int tool = tools[Rand(0, 3)];
        if (Rand(0, 2) != 0) {
            auto* t = static_cast<CPgPolygon*>(Pick(TC_POLYGON));
            if (!t)
                return;
            Select({t});
            Command(tool);
            const int part = Rand(0, 5);
            const CPoint a = t->VertexPos(part % 3), b = t->VertexPos((part + 1) % 3);
            Click(part < 3 ? a : CPoint((a.x + b.x) / 2, (a.y + b.y) / 2));
            return;
        }
        CPgObject* p = Pick(TC_POINT);
        if (!p)
            return;
        std::vector<CPgObject*> same;
        for (CPgObject* q : Children(TC_POINT))
            if (q->GetFigure() == p->GetFigure() && q != p)
                same.push_back(q);
        if (same.size() < 2)
            return;
        CPgObject* q = same[std::size_t(Rand(0, int(same.size()) - 1))];
        CPgObject* r = same[std::size_t(Rand(0, int(same.size()) - 1))];
        if (q == r)
            return;
        Select({p, q, r});
        Command(tool);
        Click(Spot(Rand(0, 1) ? p : r));
    }

    // Where a click meets the circle: on its circumference, at some angle.
    CPoint OnCircle(CPgCircle* c)
    {
        const CPoint centre = c->GetCenterPoint() ? c->GetCenterPoint()->GetPos() : CPoint();
        const double a = Rand(0, 359) * 3.14159265358979 / 180;
        return CPoint(centre.x + int(c->GetRadius() * std::cos(a)), centre.y - int(c->GetRadius() * std::sin(a)));
    }
    void CircleLineMade()
    {
        auto* c = static_cast<CPgCircle*>(Pick(TC_CIRCLE));
        if (!c || !c->GetCenterPoint())
            return;
        switch (Rand(0, 4)) {
        case 0: // tangents from a point
            if (CPgObject* p = Pick(TC_POINT)) {
                Select({p});
                Click(OnCircle(c), MK_SHIFT);
                Command(ID_POINT_TANGENT);
            }
            break;
        case 1: // common tangents of two circles
            if (auto* d = static_cast<CPgCircle*>(Pick(TC_CIRCLE)); d && d != c && d->GetCenterPoint()) {
                Click(OnCircle(c));
                Click(OnCircle(d), MK_SHIFT);
                Command(Rand(0, 1) ? ID_OUTER_TANGENT : ID_INNER_TANGENT);
            }
            break;
        case 2:
            Click(OnCircle(c));
            Command(ID_CHORD);
            break;
        default: // a diameter or radius where the circle is clicked
            Click(OnCircle(c));
            Command(Rand(0, 1) ? ID_DIAMETER : ID_RADIUS);
            Click(OnCircle(c));
            break;
        }
    }
    void CircleLineDragged()
    {
        std::vector<CPgCircleLine*> lines;
        for (CPgObject* o : Children(TC_LINE))
            if (auto* l = dynamic_cast<CPgCircleLine*>(o))
                lines.push_back(l);
        if (lines.empty())
            return;
        CPgCircleLine* l = lines[std::size_t(Rand(0, int(lines.size()) - 1))];
        const CPoint a = l->GetEnd1()->GetPos(), b = l->GetEnd2()->GetPos();
        const CPoint at = Rand(0, 1) ? CPoint((a.x + b.x) / 2, (a.y + b.y) / 2) : b;
        Click(at);
        if (l->IsSelected() && doc.HitTestSelection(at.x, at.y) == HIT_PART)
            Drag(at, CPoint(at.x + Rand(-60, 60), at.y + Rand(-60, 60)));
    }

    // A circle made with the mouse, about a point or a triangle, touching another, a
    // point on one, or an arc through three points of one figure.
    int circlesMade = 0;
    void CircleMade()
    {
        const std::size_t before = Children(TC_CIRCLE).size() + Children(TC_PLANE_OBJECT).size();
        MakeCircle();
        if (Children(TC_CIRCLE).size() + Children(TC_PLANE_OBJECT).size() > before)
            ++circlesMade;
    }
    void MakeCircle()
    {
        switch (Rand(0, 5)) {
        case 0: {
            Command(ID_DRAW_CIRCLE);
            const CPoint a = RandomPlace();
            Drag(a, CPoint(a.x + Rand(-200, 200), a.y + Rand(-200, 200)));
            break;
        }
        case 1:
            if (CPgObject* p = Pick(TC_POINT); p) {
                Select({p});
                Command(ID_CENTRED_CIRCLE);
                const CPoint at = Spot(p);
                Drag(CPoint(at.x + Rand(-90, 90), at.y + Rand(-90, 90)), CPoint(at.x + Rand(-90, 90), at.y));
            }
            break;
        case 2:
            if (CPgObject* t = Pick(TC_POLYGON); t) {
                Select({t});
                Command(Rand(0, 1) ? ID_TRIANGLE_CIRCUMCIRCLE : ID_TRIANGLE_INCIRCLE);
            }
            break;
        case 3:
            if (CPgObject* c = Pick(TC_CIRCLE); c) {
                Select({c});
                Command(Rand(0, 1) ? ID_OBJECT_CIRCUMCIRCLE : ID_OBJECT_INCIRCLE);
            }
            break;
        case 4:
            if (CPgObject* c = Pick(TC_CIRCLE); c) {
                Select({c});
                Command(ID_POINT_ON_CIRCLE);
                Click(Spot(c));
            }
            break;
        default: { // three points of one figure
            CPgObject* a = Pick(TC_POINT);
            if (!a)
                break;
            std::vector<CPgObject*> same;
            for (CPgObject* p : Children(TC_POINT))
                if (p != a && p->GetFigure() == a->GetFigure())
                    same.push_back(p);
            if (same.size() < 2)
                break;
            CPgObject* b = same[std::size_t(Rand(0, int(same.size()) - 1))];
            CPgObject* c = same[std::size_t(Rand(0, int(same.size()) - 1))];
            if (b == c)
                break;
            Select({a, b, c});
            Command(Rand(0, 2) ? ID_ARC_THREE_POINTS : ID_TRIANGLE_CIRCUMCIRCLE);
            Click(Spot(Rand(0, 1) ? a : c));
            break;
        }
        }
    }
    // A circle resized by a corner, moved by its centre, or turned.
    void CircleEdited()
    {
        auto* c = static_cast<CPgCircle*>(Pick(TC_CIRCLE));
        if (!c)
            return;
        Select({c});
        if (!c->IsSelected())
            return;
        const CPoint to(Rand(-60, 60), Rand(-60, 60));
        switch (Rand(0, 2)) {
        case 0: {
            const CPoint at = GetCornerPoints(c->GetBoundRect(), 4)[std::size_t(Rand(0, 3))];
            if (c->HitTest(at.x, at.y) == HIT_HANDLE)
                Drag(at, CPoint(at.x + to.x, at.y + to.y));
            break;
        }
        case 1: {
            const CPoint at = c->GetCentre();
            if (c->HitTest(at.x, at.y) != HIT_NONE)
                Drag(at, CPoint(at.x + to.x, at.y + to.y));
            break;
        }
        default: {
            Command(ID_ROTATE);
            const auto grip = PolarPoint(c->GetPivot(), 87, -c->GetAngle());
            if (grip && c->IsSelected() && c->HitTest(grip->x, grip->y) == HIT_ROTATE)
                Drag(*grip, CPoint(grip->x + to.x, grip->y + to.y));
            Command(ID_ROTATE);
            break;
        }
        }
    }

    std::vector<CXyCoordSystem*> Systems() const
    {
        std::vector<CXyCoordSystem*> out;
        for (CSlateBase* obj : doc.GetObjects())
            if (obj->GetTypeCode() == TC_COORD_SYSTEM)
                out.push_back(static_cast<CXyCoordSystem*>(obj));
        return out;
    }
    // A coordinate system, selected alone by a click on its top band; null when
    // there is none or the click picked something else.
    CXyCoordSystem* PickSystem()
    {
        const auto all = Systems();
        if (all.empty())
            return nullptr;
        CXyCoordSystem* s = all[std::size_t(Rand(0, int(all.size()) - 1))];
        const CRect r = s->GetBoundRect();
        Click(CPoint(r.left + r.Width() / 4, r.top));
        const auto& sel = doc.GetSelection();
        return sel.size() == 1 && sel.front() == s ? s : nullptr;
    }

    void SystemStep(int kind)
    {
        switch (kind) {
        case 0: { // a new coordinate system
            Command(ID_DRAW_COORD_SYSTEM);
            const CPoint a = RandomPlace();
            Drag(a, CPoint(a.x + Rand(150, 400), a.y + Rand(120, 300)));
            break;
        }
        case 1: { // a curve from one of the Curve-menu sheets
            if (!PickSystem())
                break;
            const int commands[] = {ID_CURVE_LINEAR, ID_CURVE_TRIGONOMETRIC, ID_CURVE_CONIC, ID_CURVE_EXP_LOG,
                                    ID_CURVE_FUNCTION, ID_CURVE_POLAR, ID_CURVE_PARAMETRIC};
            const int pages[] = {3, 8, 3, 2, 2, 2, 1};
            const int k = Rand(0, 6);
            CScriptedAnswer answer{{}, IDOK, Rand(0, pages[k] - 1)};
            // The expression pages start empty: an expression of the page's variable.
            const char* exprs[3][2] = {{"sin(2*x)+x/3", "y^2/4-2"}, {"1+cos(3*t)", "r/2"}, {"2*cos(3*t)", "sin(2*t)"}};
            if (k >= 4) {
                answer.controls.emplace_back(1066, QString::fromLatin1(exprs[k - 4][answer.nPage]));
                if (k == 6)
                    answer.controls.emplace_back(1067, QString::fromLatin1(exprs[2][1]));
            }
            host.QueueSheetAnswer(answer);
            Command(commands[k]);
            break;
        }
        case 2: // moved by its frame
            if (CXyCoordSystem* s = PickSystem()) {
                const CRect r = s->GetBoundRect();
                const CPoint at(r.left + r.Width() / 4, r.top);
                Drag(at, CPoint(at.x + Rand(-80, 80), at.y + Rand(-80, 80)));
            }
            break;
        case 3: // resized by its bottom-right handle
            if (CXyCoordSystem* s = PickSystem()) {
                const CRect r = s->GetBoundRect();
                const CPoint at(r.right - 4, r.bottom - 4);
                Drag(at, CPoint(at.x + Rand(-60, 100), at.y + Rand(-60, 100)));
            }
            break;
        default: // turned and rescaled on its attribute sheet
            if (CXyCoordSystem* s = PickSystem()) {
                const CRect r = s->GetBoundRect();
                host.QueueSheetAnswer({{{1012, QString::number(Rand(0, 359))}, {1001, QString::number(Rand(3, 8))}},
                                       IDOK, 0});
                ui.OnRightButtonDown(0, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
                host.Clear();
            }
            break;
        }
    }

    void CurveSheetStep()
    {
        CXyCoordSystem* s = PickSystem();
        if (!s)
            return;
        if (s->GetCurves().empty() || Rand(0, 1) == 0) {
            const auto num = [&](int lo, int hi) { return QString::number(Rand(lo, hi)); };
            switch (Rand(0, 3)) {
            case 0: // ax + by + c = 0 over a y range
                host.QueueSheetAnswer({{{1014, num(1, 3)}, {1015, num(-3, -1)}, {1016, num(-2, 2)}, {1013, "1"},
                                        {1019, num(-6, -1)}, {1020, num(1, 6)}},
                                       IDOK, 2});
                Command(ID_CURVE_LINEAR);
                break;
            case 1: // a parabola of the second form, its range typed backwards
                host.QueueSheetAnswer({{{1049, "1"}, {1056, num(1, 4)}, {1052, num(1, 5)}, {1053, num(-5, -1)}}, IDOK, 0});
                Command(ID_CURVE_CONIC);
                break;
            case 2: { // refused once, then tested, previewed and taken
                host.QueueSheetAnswer({{{1066, "sqrt(x"}}, IDOK, Rand(0, 1)});
                CScriptedAnswer good{{{1066, Rand(0, 1) ? "x/2+1" : "y*y/4"}, {1069, num(1, 5)}, {1071, num(-5, 0)}}};
                good.presses = {{-1, 1068}, {-1, 1072}};
                host.QueueSheetAnswer(good);
                Command(ID_CURVE_FUNCTION);
                break;
            }
            default: // a cosine in plain units
                host.QueueSheetAnswer({{{1021, "0"}, {1022, num(1, 3)}, {1026, num(-7, -1)}, {1027, num(1, 7)}}, IDOK, 1});
                Command(ID_CURVE_TRIGONOMETRIC);
                break;
            }
            host.Clear();
            return;
        }
        // A curve of the system picked by a click on it, then changed on its own sheet.
        const auto& curves = s->GetCurves();
        CXyCurve* c = curves[std::size_t(Rand(0, int(curves.size()) - 1))];
        const CRect r = c->GetBoundRect();
        std::optional<CPoint> on;
        for (int y = r.top, tries = 0; y <= r.bottom && !on && tries < 3000; y += 3)
            for (int x = r.left; x <= r.right && !on && tries < 3000; x += 3, ++tries)
                if (c->HitTest(x, y) == HIT_PART && s->HitTest(x, y) == HIT_PART && s->GetHitCurve() == c)
                    on = CPoint(x, y);
        if (!on)
            return;
        Click(*on);
        if (s->GetSelectedChildren() != std::vector<CSlateBase*>{c} || doc.GetSelection().size() != 1)
            return;
        const auto page = MakeEditPage(*c, nullptr);
        if (!page || page->m_fields.empty())
            return;
        const auto& f = page->m_fields[std::size_t(Rand(0, int(page->m_fields.size()) - 1))];
        const double v = page->m_dMax <= 1 ? f.value / 2 : f.value + Rand(1, 3);
        CScriptedAnswer answer{{{f.control, QString::number(v)}}, Rand(0, 4) ? IDOK : IDCANCEL, 0};
        // The attribute page behind the curve's form writes into the curve as it goes.
        if (Rand(0, 1))
            answer.more = {{1, 1078, Color()}, {1, 1076, Mm()}, {1, 1077, QString::number(Rand(-90, 90))}};
        host.QueueSheetAnswer(answer);
        ui.OnRightButtonDown(0, on->x, on->y);
        host.Clear();
    }

    std::vector<CPgObject*> OfType(int typeCode) const
    {
        std::vector<CPgObject*> out;
        for (CPgObject* c : Children(0))
            if (c->GetTypeCode() == typeCode)
                out.push_back(c);
        return out;
    }

    void Marked()
    {
        if (Rand(0, 2) == 0) {
            CPgObject* p[3] = {Pick(TC_POINT), Pick(TC_POINT), Pick(TC_POINT)};
            if (p[0] && p[1] && p[2] && p[0] != p[1] && p[1] != p[2] && p[0] != p[2]) {
                Select({p[0], p[1], p[2]});
                Command(ID_ANGLE_MARK);
                Click(Spot(p[Rand(0, 2)]));
            }
            return;
        }
        CPgObject* target = Rand(0, 1) ? Pick(TC_POINT) : Pick(TC_LINE);
        if (target) {
            Select({target});
            CScriptedAnswer answer;
            answer.controls = {{1120, QString(QChar(u'A' + Rand(0, 25)))},
                               {1124, Rand(0, 1) ? QStringLiteral("2") : QString()},
                               {1122, Rand(0, 1) ? QStringLiteral("n") : QString()},
                               {1121, QString::number(Rand(0, 3) * 45)}};
            host.QueueSheetAnswer(answer);
            Command(ID_MARK);
            host.Clear();
        }
        // Now and then a mark is dragged away from its object.
        const auto marks = OfType(TC_TEXT_MARK);
        if (!marks.empty() && Rand(0, 1)) {
            const CPoint at = Spot(marks[std::size_t(Rand(0, int(marks.size()) - 1))]);
            Click(at);
            if (doc.HitTestSelection(at.x, at.y) == HIT_PART)
                Drag(at, CPoint(at.x + Rand(-40, 40), at.y + Rand(-40, 40)));
        }
    }

    // Attributes edited on a properties sheet, opened with the right button or
    // Escape: one child (its line, point or Mark page, and the rotation page), several
    // children of one figure, or a coordinate system's axis and arrow pages. Now and
    // then typed into and cancelled; now and then "Line Attribute..." changes what
    // objects made later start with.
    QString Mm() { return QString::number(Rand(0, 150) / 100.0); }
    QString Color() { return QString::number(Rand(0, 0xFFFFFF)); }
    void PropertiesEdited()
    {
        CScriptedAnswer answer{{}, Rand(0, 3) ? IDOK : IDCANCEL, 0};
        switch (Rand(0, 5)) {
        case 0: { // "Line Attribute...": not a step, only later objects change
            answer.controls = {{1083, QString::number(Rand(0, 11))}, {1084, Mm()}, {1085, Color()},
                               {1086, QString::number(Rand(0, 1))}};
            host.QueueSheetAnswer(answer);
            EditDefaultLineAttr();
            host.Clear();
            return;
        }
        case 1: { // several children of one figure
            CPgObject* a = Pick(0);
            CPgObject* b = Pick(0);
            if (!a || !b || a == b || a->GetFigure() != b->GetFigure() || a->GetOwner() != a->GetFigure() ||
                b->GetOwner() != b->GetFigure())
                return;
            Select({a, b});
            if (a->GetBaseTypeCode() == TC_POINT && b->GetBaseTypeCode() == TC_POINT)
                answer.controls = {{1093, Mm()}, {1085, Color()}};
            else
                answer.controls = {{1084, Mm()}, {1083, QString::number(Rand(1, 11))}};
            break;
        }
        case 2: { // a coordinate system's axis, scale and arrow pages
            CXyCoordSystem* sys = PickSystem();
            if (!sys)
                return;
            answer.nPage = Rand(1, 4);
            if (answer.nPage == 4)
                answer.controls = {{1089, QString::number(Rand(-45, 45))}, {1088, Mm()}};
            else
                answer.controls = {{1084, Mm()}, {1083, QString::number(Rand(0, 11))}};
            answer.more = {{Rand(1, 3), 1085, Color()}};
            host.QueueSheetAnswer(answer);
            const CRect r = sys->GetBoundRect();
            ui.OnRightButtonDown(0, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
            host.Clear();
            return;
        }
        default: { // one child
            CPgObject* o = Pick(0);
            if (!o || o->GetOwner() != o->GetFigure())
                return;
            Select({o});
            const int base = o->GetBaseTypeCode(), code = o->GetTypeCode();
            if (base == TC_POINT) {
                answer.controls = {{1093, Mm()}, {1094, Mm()}, {1085, Color()}};
            } else if (code == TC_TEXT_MARK) {
                answer.controls = {{1121, QString::number(Rand(0, 3) * 30)}};
            } else {
                answer.controls = {{1083, QString::number(Rand(0, 11))}, {1084, Mm()}, {1085, Color()},
                                   {1086, QString::number(Rand(0, 1))}};
                if (base != TC_LINE && Rand(0, 1))
                    answer.controls.insert(answer.controls.end(), {{1092, "0"}, {1089, Color()}});
                // Turned on the rotation page.
                const bool turns = o->IsRotatable() || code == TC_DIAMETER || code == TC_RADIUS;
                if (turns)
                    answer.more = {{1, 1097, QString::number(Rand(-360, 360))}};
            }
            break;
        }
        }
        host.QueueSheetAnswer(answer);
        if (Rand(0, 1))
            ui.OnKeyDown(VK_ESCAPE, 1, 0);
        else
            ui.OnRightButtonDown(0, 0, 0);
        host.Clear();
    }

    int lastKind = -1;
    void Step()
    {
        if (Rand(0, 3) == 0) {
            lastKind = 20 + Rand(0, 4);
            SystemStep(lastKind - 20);
            if (cmd.IsArmed())
                ui.OnKeyDown(VK_ESCAPE, 1, 0);
            Click(CPoint(5000, 5000));
            return;
        }
        switch (lastKind = Rand(0, 23)) {
        case 0: // a new point
            Command(ID_DRAW_POINT);
            Click(RandomPlace());
            break;
        case 1: { // a new line
            Command(ID_DRAW_LINE);
            const CPoint a = RandomPlace();
            Drag(a, CPoint(a.x + Rand(-200, 200), a.y + Rand(-200, 200)));
            break;
        }
        case 2: // a segment between two points, maybe in two figures
            if (CPgObject* a = Pick(TC_POINT); a)
                if (CPgObject* b = Pick(TC_POINT); b && b != a) {
                    Select({a, b});
                    Command(ID_SEGMENT);
                }
            break;
        case 3: { // a construction on a line (and a point)
            CPgObject* line = Pick(TC_LINE);
            CPgObject* point = Pick(TC_POINT);
            if (!line)
                break;
            const int tools[] = {ID_MIDPOINT, ID_EXTENSION, ID_PERPENDICULAR, ID_PARALLEL};
            const int tool = tools[Rand(0, 3)];
            if ((tool == ID_PERPENDICULAR || tool == ID_PARALLEL) && point)
                Select({point, line});
            else
                Select({line});
            Command(tool);
            break;
        }
        case 4: // drag a point by itself: selects it, then moves what can move
            if (CPgObject* p = Pick(TC_POINT); p) {
                const CPoint at = Spot(p);
                Click(at);
                // Only where the press reaches a child (not another figure's corner).
                const CPoint to(at.x + Rand(-60, 60), at.y + Rand(-60, 60));
                if (doc.HitTestSelection(at.x, at.y) == HIT_PART)
                    Drag(at, to);
            }
            break;
        case 5: // arrow keys, sometimes with Ctrl
            if (CPgObject* o = Pick(0); o) {
                Click(Spot(o));
                const int keys[] = {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN};
                ui.OnKeyDown(keys[Rand(0, 3)], 1, Rand(0, 1) ? MK_CONTROL : 0);
            }
            break;
        case 6: // delete something with everything built on it
            switch (Rand(0, 2)) {
            case 0:
                if (CPgObject* o = Pick(0); o) {
                    Click(Spot(o));
                    ui.OnKeyDown(VK_DELETE, 1, 0);
                }
                break;
            case 1: // two at once, often one built on the other, in either order
                if (CPgObject* o = Pick(0); o)
                    if (CPgObject* p = Pick(0); p && p != o) {
                        Select({o, p});
                        ui.OnKeyDown(VK_DELETE, 1, 0);
                    }
                break;
            default:
                break;
            }
            break;
        case 7: // group two figures
            if (CPgObject* a = Pick(TC_POINT); a)
                if (CPgObject* b = Pick(TC_POINT); b && b->GetFigure() != a->GetFigure()) {
                    Select({a, b});
                    Command(ID_GROUP);
                }
            break;
        case 8: { // move a whole figure by its frame
            if (CPgObject* o = Pick(0); o) {
                Click(Spot(o));
                CPgFigure* f = o->GetFigure();
                const CRect r = f->GetBoundRect();
                const CPoint edge((r.left + r.right) / 2, r.top);
                if (f->HitTest(edge.x, edge.y) == HIT_EDGE && doc.HitTestSelection(edge.x, edge.y) == HIT_EDGE)
                    Drag(edge, CPoint(edge.x + Rand(-50, 50), edge.y + Rand(-50, 50)));
            }
            break;
        }
        case 9: // a median, bisector, midline or altitude of a triangle or of three points
            TriangleLineMade();
            break;
        case 10: { // a new triangle of any kind
            const int tools[] = {ID_DRAW_TRIANGLE, ID_DRAW_EQUILATERAL, ID_DRAW_ISOSCELES, ID_DRAW_ISOSCELES_RIGHT,
                                 ID_DRAW_RIGHT_TRIANGLE};
            Command(tools[Rand(0, 4)]);
            const CPoint a = RandomPlace();
            Drag(a, CPoint(a.x + Rand(-200, 200), a.y + Rand(-200, 200)));
            break;
        }
        case 11: // a similar or congruent copy of a triangle
            if (CPgObject* t = Pick(TC_POLYGON); t) {
                Select({t});
                Command(Rand(0, 1) ? ID_SIMILAR_TRIANGLE : ID_CONGRUENT_TRIANGLE);
            }
            break;
        case 12: // a triangle reshaped by a vertex or a corner, or turned
            if (auto* t = static_cast<CPgPolygon*>(Pick(TC_POLYGON)); t) {
                Select({t});
                const int handle = Rand(0, 6);
                CPoint at = t->VertexPos(handle % 3);
                if (handle >= 3 && handle < 6) {
                    const CRect r = t->GetBoundRect();
                    at = GetCornerPoints(r, 4)[std::size_t(handle - 3)];
                } else if (handle == 6) {
                    // Turned by its rotation handle, in rotate mode.
                    Command(ID_ROTATE);
                    const auto grip = PolarPoint(t->GetPivot(), 87, -t->GetAngle());
                    if (grip && t->IsSelected() && t->HitTest(grip->x, grip->y) == HIT_ROTATE)
                        Drag(*grip, CPoint(grip->x + Rand(-80, 80), grip->y + Rand(-80, 80)));
                    Command(ID_ROTATE);
                    break;
                }
                const CPoint to(at.x + Rand(-80, 80), at.y + Rand(-80, 80));
                if (t->IsSelected() && t->HitTest(at.x, at.y) == HIT_HANDLE)
                    Drag(at, to);
            }
            break;
        case 13: // a shape drawn with the mouse
            ShapeDrawn();
            break;
        case 14: // a shape reshaped or turned
            ShapeEdited();
            break;
        case 15:
        case 17: // circles come twice as often: they have two kinds of step each
            CircleMade();
            break;
        case 16:
        case 18:
            CircleEdited();
            break;
        case 19: // a line on a circle made, or a diameter, radius or chord dragged
            if (Rand(0, 2) != 0)
                CircleLineMade();
            else
                CircleLineDragged();
            break;
        case 20: // a mark: a text mark on a point or a line, or an angle mark on three points
            Marked();
            break;
        case 21: { // a figure or a coordinate system copied and pasted (once or twice), or cut
            CSlateBase* picked = nullptr;
            if (Rand(0, 2) == 0) {
                picked = PickSystem();
            } else if (CPgObject* o = Pick(0); o) {
                Click(Spot(o));
                picked = o->GetFigure();
            }
            if (!picked || !cmd.CanCopy())
                break;
            const QByteArray block = doc.CopyData();
            if (Rand(0, 3) == 0) {
                cmd.DeleteSelection();
            } else {
                for (int n = Rand(1, 2); n > 0; --n)
                    EXPECT_TRUE(cmd.Paste(block));
            }
            break;
        }
        case 22: // a curve sheet with typed values and its buttons, or a curve edited on its sheet
            CurveSheetStep();
            break;
        case 23: // attributes edited on a properties sheet
            PropertiesEdited();
            break;
        default: // a point on a line, placed by a click
            if (CPgObject* line = Pick(TC_LINE); line) {
                Select({line});
                Command(ID_POINT_ON_LINE);
                Click(Spot(line));
            }
            break;
        }
        // Leave nothing armed or waiting for the next step.
        if (cmd.IsArmed())
            ui.OnKeyDown(VK_ESCAPE, 1, 0);
        Click(CPoint(5000, 5000));
    }
};

unsigned SeedFromEnvironment()
{
    const char* s = std::getenv("FIGURA_JOURNAL_SEED");
    if (!s)
        return 20261215u;
    if (std::string(s) == "random")
        return std::random_device{}();
    return unsigned(std::strtoul(s, nullptr, 10));
}

int StepsFromEnvironment()
{
    const char* s = std::getenv("FIGURA_JOURNAL_STEPS");
    return s ? std::max(1, std::atoi(s)) : 300;
}

} // namespace

TEST(JournalProperty, UndoingEverythingAndRedoingEverythingRestoresBothEnds)
{
    const unsigned seed = SeedFromEnvironment();
    SCOPED_TRACE(testing::Message() << "FIGURA_JOURNAL_SEED=" << seed);
    Session s(seed);
    const std::string start = Canon(s.doc);
    const int steps = StepsFromEnvironment();
    for (int i = 0; i < steps; ++i)
        s.Step();
    const std::string end = Canon(s.doc);
    ASSERT_GT(s.Children(0).size(), 3u) << "the session built too little to mean anything";
    ASSERT_GT(s.Systems().size(), 1u) << "the session made too few coordinate systems";
    std::size_t curves = 0;
    bool turned = false;
    for (CXyCoordSystem* x : s.Systems()) {
        curves += x->GetCurves().size();
        turned = turned || x->m_nRotation != 0;
    }
    ASSERT_GT(curves, 3u) << "the session added too few curves";
    ASSERT_TRUE(turned) << "no coordinate system was turned";
    std::size_t triangleLines = 0;
    for (CPgObject* c : s.Children(TC_LINE))
        triangleLines += dynamic_cast<CPgVertexLine*>(c) != nullptr;
    ASSERT_GT(triangleLines, 0u) << "no line of a triangle was made";
    ASSERT_GT(s.circlesMade, 5) << "the session made too few circles and arcs";

    int undone = 0;
    while (s.doc.Undo())
        ++undone;
    EXPECT_GT(undone, steps / 4);
    EXPECT_TRUE(SameCanon(Canon(s.doc), start)) << "after undoing everything";
    int redone = 0;
    while (s.doc.Redo())
        ++redone;
    EXPECT_EQ(redone, undone);
    EXPECT_TRUE(SameCanon(Canon(s.doc), end)) << "after redoing everything";
}

// Stricter and local: every recorded step undone and redone at once gives back the
// drawing exactly, so a failure names the step that does not.
TEST(JournalProperty, EachStepUndoneAndRedoneAtOnceRestoresTheDrawing)
{
    const unsigned seed = SeedFromEnvironment();
    SCOPED_TRACE(testing::Message() << "FIGURA_JOURNAL_SEED=" << seed);
    Session s(seed);
    for (int i = 0; i < StepsFromEnvironment() / 2; ++i) {
        const int before = s.doc.m_journal.UndoIndex();
        s.Step();
        if (s.doc.m_journal.UndoIndex() == before)
            continue;
        const std::string a = Canon(s.doc);
        ASSERT_TRUE(s.doc.Undo());
        ASSERT_TRUE(s.doc.Redo());
        ASSERT_TRUE(SameCanon(Canon(s.doc), a)) << "step " << i << ", action kind " << s.lastKind;
    }
}
