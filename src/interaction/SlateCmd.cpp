/*
 * Decides which commands are available for the current selection and carries them out on the
 * document. One static table gives a command id its kind, its enabling rule and its maker, and
 * enabling, checking, dispatch and the press of an armed tool read it through Find. Drawing and
 * click commands set the document's tool and state and do their work later, when RunTool is called
 * at a press, while constructions from existing objects go straight from TakeTool to RunTool. A
 * waiting construction returns with its journal record still open, so commands that start another
 * step first call DropPendingRecord. Tool, state, tool inputs and m_pCreating live in the document
 * and are shared with CInteraction.
 */
#include "interaction/SlateCmd.h"

#include "interaction/Interaction.h"

#include "attributes/AttrPages.h"
#include "attributes/SidesPage.h"
#include "core/Geometry.h"
#include "analytic/XyCoordSystem.h"
#include "document/SlateDoc.h"
#include "plane/base/PgFigure.h"
#include "plane/base/PlaneRegistry.h"
#include "plane/polygons/Shapes.h"
#include "plane/marks/TextMark.h"
#include "platform/DialogHost.h"
#include "resources/CommandIds.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// How a command acts when chosen.
enum class Kind {
    Draw,      // arms; the object is drawn with press-drag-release in a new container
    Click,     // arms; the next press runs it and places the object
    Immediate, // acts at once from the tool inputs
    Waiting,   // acts at once, then waits for a click on one of its inputs
    Sheet,     // a dialog first, then armed like a drawing tool
    Mark,      // a dialog first, then immediate
    Curve,     // forwarded to the selected coordinate system
    Rotate,
    Group,
    Undo,
    Redo,
    NoHandler, // listed in the menus, never enabled
};

// Who makes what a command makes.
enum class Maker {
    Plane, // a maker in the plane class registry; disabled until one registers
    Self,  // this command target itself
    None,  // nothing yet: always disabled
};

// Conditions that RuleHolds evaluates, mostly on the document's tool inputs. OneCoordSystem and
// SeveralFigures look at the selected containers instead, and CanUndo and CanRedo at the journal.
enum class Rule {
    Always,
    Never,
    OnePoint,
    OneLine,
    OneCircle,
    OneTriangle,
    OneRegularPolygon,
    TwoPoints,
    TwoLines,
    PointAndLine,
    PointOutsideCircle,
    OuterTangent,
    InnerTangent,
    TriangleOrThreePoints,
    ThreePointsOneFigure,
    Markable,
    OneCoordSystem,
    SeveralFigures,
    CanUndo,
    CanRedo,
};

bool IsPoint(const CSlateBase* o) { return CPgObject::IsOfFamily(o, FAMILY_POINT); }
bool IsLine(const CSlateBase* o) { return CPgObject::IsOfFamily(o, FAMILY_LINE); }
bool IsCircle(const CSlateBase* o) { return CPgObject::IsOfFamily(o, FAMILY_CIRCLE); }
bool IsTriangle(const CSlateBase* o) { return CPgObject::IsOfFamily(o, FAMILY_TRIANGLE); }
bool IsFigure(const CSlateBase* o) { return o && o->GetTypeCode() == TC_FIGURE; }

// Checks the type code first and then the dynamic type, so the result is null for null, for other
// kinds of object and for a mismatch between the two.
CPgFigure* AsFigure(CSlateBase* o) { return IsFigure(o) ? dynamic_cast<CPgFigure*>(o) : nullptr; }

// The figure that owns a plane object, or null when the object is null or not a plane object.
CPgFigure* FigureOf(CSlateBase* o)
{
    // The type code test has to come first: the static_cast is unchecked and is valid only for
    // objects whose code marks them as plane objects.
    return o && IsPlaneObjectCode(o->GetTypeCode()) ? static_cast<CPgObject*>(o)->GetFigure() : nullptr;
}

// Integer halves, so an odd sum loses its half unit: left 0 and right 5 give x = 2.
CPoint Centre(const CRect& rc) { return CPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2); }

// A tangent from the point exists only when it lies outside the circle. The
// distance is truncated first, so a point less than one unit outside does not count.
bool PointOutside(const CRect& point, const CRect& circle)
{
    const CPoint p = Centre(point);
    const CPoint c = Centre(circle);
    const double dx = double(p.x) - c.x;
    const double dy = double(p.y) - c.y;
    // Taken from the width alone, rounded down: a box 99 wide gives 49.
    const int radius = (circle.right - circle.left) / 2;
    // With the centres (30, 40) apart the distance is 50. Radius 49 leaves 1 and counts as
    // outside; radius 50 leaves 0 and does not. A difference of 0.9 is cut to 0 and does not count
    // either.
    return static_cast<long long>(std::sqrt(dx * dx + dy * dy) - radius) > 0;
}

} // namespace

// One row of the command table. Adding a command means adding a row here, and a new kind or rule
// also needs its case in OnCommand, RunTool or RuleHolds.
struct CSlateCmd::Command {
    int id;
    Kind kind;
    Rule rule;
    bool tick;  // checked while it is the armed tool and its rule holds
    // Also written into the creation record, so it has to match what the command really creates.
    int made;   // type code of the (first) object it makes; 0 for none
    Maker maker;
};

// Linear search by id. The result points into a static table, so it stays valid for the life of
// the program and may be kept; an unknown id gives null, which callers have to test before use.
const CSlateCmd::Command* CSlateCmd::Find(int id)
{
    using K = Kind;
    using R = Rule;
    using M = Maker;
    // A plane command is built once a plane class registers a maker for it.
    // clang-format off
    static const Command kCommands[] = {
        {ID_DRAW_CIRCLE,           K::Draw,      R::Always,                true,  TC_FIGURE,               M::Plane},
        {ID_DRAW_POINT,            K::Draw,      R::Always,                true,  TC_FIGURE,               M::Plane},
        {ID_DRAW_LINE,             K::Draw,      R::Always,                true,  TC_FIGURE,               M::Plane},
        {ID_DRAW_TRIANGLE,         K::Draw,      R::Always,                true,  TC_FIGURE,               M::Plane},
        {ID_DRAW_RECTANGLE,        K::Draw,      R::Always,                true,  TC_FIGURE,               M::Plane},
        {ID_DRAW_REGULAR_POLYGON,  K::Sheet,     R::Always,                true,  TC_FIGURE,               M::Plane},
        {ID_DRAW_ELLIPSE,          K::Draw,      R::Always,                true,  TC_FIGURE,               M::Plane},
        {ID_DRAW_EQUILATERAL,      K::Draw,      R::Always,                true,  TC_FIGURE,               M::Plane},
        {ID_DRAW_RIGHT_TRIANGLE,   K::Draw,      R::Always,                true,  TC_FIGURE,               M::Plane},
        {ID_DRAW_ISOSCELES,        K::Draw,      R::Always,                true,  TC_FIGURE,               M::Plane},
        {ID_DRAW_ISOSCELES_RIGHT,  K::Draw,      R::Always,                true,  TC_FIGURE,               M::Plane},
        {ID_DRAW_QUADRANGLE,       K::Draw,      R::Always,                true,  TC_FIGURE,               M::Plane},
        {ID_DRAW_COORD_SYSTEM,     K::Draw,      R::Always,                true,  TC_COORD_SYSTEM,         M::Self},
        {ID_CENTRED_CIRCLE,        K::Click,     R::OnePoint,              true,  TC_CENTRED_CIRCLE,       M::Plane},
        {ID_POINT_ON_LINE,         K::Click,     R::OneLine,               true,  TC_POINT_ON_LINE,        M::Plane},
        {ID_POINT_ON_CIRCLE,       K::Click,     R::OneCircle,             true,  TC_POINT_ON_CIRCLE,      M::Plane},
        {ID_DIAMETER,              K::Click,     R::OneCircle,             true,  TC_DIAMETER,             M::Plane},
        {ID_RADIUS,                K::Click,     R::OneCircle,             true,  TC_RADIUS,               M::Plane},
        {ID_ARC_THREE_POINTS,      K::Click,     R::ThreePointsOneFigure,  true,  TC_ARC,                  M::Plane},
        {ID_POINT_TANGENT,         K::Immediate, R::PointOutsideCircle,    true,  TC_POINT_TANGENT,        M::Plane},
        {ID_SEGMENT,               K::Immediate, R::TwoPoints,             false, TC_SEGMENT,              M::Plane},
        {ID_EXTENSION,             K::Immediate, R::OneLine,               false, TC_EXTENSION,            M::Plane},
        {ID_TRIANGLE_CIRCUMCIRCLE, K::Immediate, R::TriangleOrThreePoints, true,  TC_TRIANGLE_CIRCLE,      M::Plane},
        {ID_TRIANGLE_INCIRCLE,     K::Immediate, R::TriangleOrThreePoints, true,  TC_TRIANGLE_CIRCLE,      M::Plane},
        {ID_PERPENDICULAR,         K::Immediate, R::PointAndLine,          true,  TC_PERPENDICULAR,        M::Plane},
        {ID_OUTER_TANGENT,         K::Immediate, R::OuterTangent,          true,  TC_COMMON_TANGENT,       M::Plane},
        {ID_INNER_TANGENT,         K::Immediate, R::InnerTangent,          true,  TC_COMMON_TANGENT,       M::Plane},
        {ID_SIMILAR_TRIANGLE,      K::Immediate, R::OneTriangle,           true,  TC_SIMILAR_TRIANGLE,     M::Plane},
        {ID_CONGRUENT_TRIANGLE,    K::Immediate, R::OneTriangle,           true,  TC_SIMILAR_TRIANGLE,     M::Plane},
        {ID_CHORD,                 K::Immediate, R::OneCircle,             true,  TC_CHORD,                M::Plane},
        {ID_OBJECT_CIRCUMCIRCLE,   K::Immediate, R::OneCircle,             true,  TC_OBJECT_CIRCLE,        M::Plane},
        {ID_OBJECT_INCIRCLE,       K::Immediate, R::OneCircle,             true,  TC_OBJECT_CIRCLE,        M::Plane},
        {ID_PARALLEL,              K::Immediate, R::PointAndLine,          true,  TC_PARALLEL,             M::Plane},
        {ID_POLYGON_CIRCUMCIRCLE,  K::Immediate, R::OneRegularPolygon,     false, TC_POLYGON_CIRCLE,       M::Plane},
        {ID_POLYGON_INCIRCLE,      K::Immediate, R::OneRegularPolygon,     false, TC_POLYGON_CIRCLE,       M::Plane},
        {ID_MIDPOINT,              K::Immediate, R::OneLine,               true,  TC_MIDPOINT,             M::Plane},
        {ID_INTERSECTION,          K::Immediate, R::TwoLines,              true,  TC_INTERSECTION_POINT,   M::Plane},
        {ID_MEDIAN,                K::Waiting,   R::TriangleOrThreePoints, true,  TC_CEVIAN,               M::Plane},
        {ID_BISECTOR,              K::Waiting,   R::TriangleOrThreePoints, true,  TC_CEVIAN,               M::Plane},
        {ID_MIDLINE,               K::Waiting,   R::TriangleOrThreePoints, true,  TC_MIDLINE,              M::Plane},
        {ID_ALTITUDE,              K::Waiting,   R::TriangleOrThreePoints, true,  TC_ALTITUDE,             M::Plane},
        {ID_ANGLE_MARK,            K::Waiting,   R::ThreePointsOneFigure,  true,  TC_ANGLE_MARK,           M::Plane},
        {ID_MARK,                  K::Mark,      R::Markable,              false, TC_TEXT_MARK,            M::Plane},
        {ID_CURVE_LINEAR,          K::Curve,     R::OneCoordSystem,        true,  0,                       M::Self},
        {ID_CURVE_TRIGONOMETRIC,   K::Curve,     R::OneCoordSystem,        true,  0,                       M::Self},
        {ID_CURVE_CONIC,           K::Curve,     R::OneCoordSystem,        true,  0,                       M::Self},
        {ID_CURVE_EXP_LOG,         K::Curve,     R::OneCoordSystem,        true,  0,                       M::Self},
        {ID_CURVE_FUNCTION,        K::Curve,     R::OneCoordSystem,        true,  0,                       M::Self},
        {ID_CURVE_POLAR,           K::Curve,     R::OneCoordSystem,        true,  0,                       M::Self},
        {ID_CURVE_PARAMETRIC,      K::Curve,     R::OneCoordSystem,        true,  0,                       M::Self},
        {ID_ROTATE,                K::Rotate,    R::Always,                false, 0,                       M::Self},
        {ID_GROUP,                 K::Group,     R::SeveralFigures,        false, 0,                       M::Self},
        {ID_EDIT_UNDO,             K::Undo,      R::CanUndo,               false, 0,                       M::Self},
        {ID_EDIT_REDO,             K::Redo,      R::CanRedo,               false, 0,                       M::Self},
        {ID_HIDE_OBJECT,           K::NoHandler, R::Never,                 false, 0,                       M::None},
        {ID_SHOW_ALL,              K::NoHandler, R::Never,                 false, 0,                       M::None},
        {ID_SELECT_PARENT,         K::NoHandler, R::Never,                 false, 0,                       M::None},
        {ID_SELECT_CHILD,          K::NoHandler, R::Never,                 false, 0,                       M::None},
        {ID_EDIT_SELECT_ALL,       K::NoHandler, R::Never,                 false, 0,                       M::None},
        {ID_CHAR_SIZE,             K::NoHandler, R::Never,                 false, 0,                       M::None},
        {ID_FONT,                  K::NoHandler, R::Never,                 false, 0,                       M::None},
        {ID_DEFAULT_LINE_ATTR,     K::NoHandler, R::Never,                 false, 0,                       M::None},
        {ID_DEFAULT_POINT_ATTR,    K::NoHandler, R::Never,                 false, 0,                       M::None},
        {ID_CLEAR_ALL,             K::NoHandler, R::Never,                 false, 0,                       M::None},
    };
    // clang-format on
    const auto it = std::find_if(std::begin(kCommands), std::end(kCommands), [id](const Command& c) { return c.id == id; });
    return it == std::end(kCommands) ? nullptr : &*it;
}

// The registry is asked at each call rather than once, so a plane command becomes available as
// soon as a maker is registered under its id.
bool CSlateCmd::IsBuilt(const Command& c)
{
    switch (c.maker) {
    case Maker::Plane: return CPlaneRegistry::Get().FindTool(c.id) != nullptr;
    case Maker::Self: return true;
    case Maker::None: return false;
    }
    return false;
}

bool CSlateCmd::HasCommand(int id) const { return Find(id) != nullptr; }

// The value -1 in m_nTool stands for no armed tool.
bool CSlateCmd::IsArmed() const { return m_pDoc->m_nTool != -1; }

void CSlateCmd::Disarm() { m_pDoc->DisarmTool(); }

// An id that is not in the table counts as a rule that does not hold.
bool CSlateCmd::RuleHolds(int id) const
{
    const Command* c = Find(id);
    return c && RuleHolds(*c);
}

// Judges the inputs as the document last gathered them, so code that changes the selection or its
// children must call UpdateToolInputs before asking. The size tests stand before the element
// accesses in each case, which keeps an empty input list from being indexed.
bool CSlateCmd::RuleHolds(const Command& c) const
{
    const auto& in = m_pDoc->GetToolInputs();
    const auto& sel = m_pDoc->GetSelection();
    const std::size_t n = in.size();
    // About the selected containers, not the inputs: three points may be valid inputs and yet come
    // from different figures.
    const bool oneFigure = sel.size() == 1 && IsFigure(sel.front());
    // True for an empty list as well, so the cases that use it also test n.
    const auto allPoints = [&] { return std::all_of(in.begin(), in.end(), IsPoint); };
    switch (c.rule) {
    case Rule::Always: return true;
    case Rule::Never: return false;
    case Rule::OnePoint: return n == 1 && IsPoint(in[0]);
    case Rule::OneLine: return n == 1 && IsLine(in[0]);
    case Rule::OneCircle: return n == 1 && IsCircle(in[0]);
    case Rule::OneTriangle: return n == 1 && IsTriangle(in[0]);
    case Rule::OneRegularPolygon: return n == 1 && in[0]->GetTypeCode() == TC_REGULAR_POLYGON;
    case Rule::TwoPoints: return n == 2 && allPoints();
    case Rule::TwoLines: return n == 2 && IsLine(in[0]) && IsLine(in[1]);
    case Rule::PointAndLine:
        return n == 2 && ((IsPoint(in[0]) && IsLine(in[1])) || (IsLine(in[0]) && IsPoint(in[1])));
    case Rule::PointOutsideCircle: {
        if (n != 2)
            return false;
        // The two inputs may come in either order; this notes which order it is, and the next test
        // rejects pairs that are not one point and one circle.
        const bool pointFirst = IsPoint(in[0]) && IsCircle(in[1]);
        if (!pointFirst && !(IsCircle(in[0]) && IsPoint(in[1])))
            return false;
        const CSlateBase* point = pointFirst ? in[0] : in[1];
        const CSlateBase* circle = pointFirst ? in[1] : in[0];
        // Both boxes are normalized first, because a box with swapped edges would give a negative
        // radius.
        return PointOutside(point->GetBoundRect().Normalized(), circle->GetBoundRect().Normalized());
    }
    case Rule::OuterTangent:
    case Rule::InnerTangent: {
        if (n != 2 || !IsCircle(in[0]) || !IsCircle(in[1]))
            return false;
        const CRect a = in[0]->GetBoundRect().Normalized();
        const CRect b = in[1]->GetBoundRect().Normalized();
        // Circles whose bounding boxes do not meet are certain to lie apart, which is what
        // tangents crossing between them need.
        if (c.rule == Rule::InnerTangent)
            return !a.Intersects(b);
        const CRect u = a.United(b);
        // A union equal to one box means that box already covers the other. Boxes spanning 0 to 10
        // and 2 to 8 on both axes unite to 0 to 10, the first box, so the rule fails; 0 to 10 and
        // 6 to 16 unite to 0 to 16 and it holds.
        return u != a && u != b; // neither contains the other
    }
    case Rule::TriangleOrThreePoints:
        // The three points must share one selected figure because the waiting constructions work
        // in the figure of their first input and merge nothing.
        return oneFigure && ((n == 1 && IsTriangle(in[0])) || (n == 3 && allPoints()));
    case Rule::ThreePointsOneFigure: return oneFigure && n == 3 && allPoints();
    // A text mark cannot itself be marked.
    case Rule::Markable: return n == 1 && in[0]->GetTypeCode() != TC_TEXT_MARK;
    case Rule::OneCoordSystem: return sel.size() == 1 && sel.front()->GetTypeCode() == TC_COORD_SYSTEM;
    // At least two, since merging a single figure would do nothing, and figures alone: a
    // coordinate system in the selection disables grouping.
    case Rule::SeveralFigures: return sel.size() > 1 && std::all_of(sel.begin(), sel.end(), IsFigure);
    case Rule::CanUndo: return HasUndoStep();
    case Rule::CanRedo: return m_pDoc->m_journal.CanRedo();
    }
    return false;
}

bool CSlateCmd::GestureInProgress() const { return CInteraction::IsGestureInProgress(*m_pDoc); }

// Whether a finished step exists, leaving out a record that is still open. With UndoIndex 0 and no
// open record the sum is 1 and undo is possible; with that one record still open it is 0 and there
// is nothing to undo. An empty journal at index -1 also gives 0.
bool CSlateCmd::HasUndoStep() const
{
    const CUndoJournal& journal = m_pDoc->m_journal;
    return journal.UndoIndex() + 1 - (journal.IsOpen() ? 1 : 0) > 0;
}

// The null test comes first because the later ones dereference the row. During a gesture every
// command is refused, since the gesture may hold the journal record open.
bool CSlateCmd::IsEnabled(int id) const
{
    const Command* c = Find(id);
    return c && IsBuilt(*c) && !GestureInProgress() && RuleHolds(*c);
}

// Rotation is a mode of the document and not an armed tool, so its check mark comes from a flag of
// its own. For the rest, the mark disappears as soon as the selection no longer satisfies the
// rule, even while the tool is still armed.
bool CSlateCmd::IsChecked(int id) const
{
    if (id == ID_ROTATE)
        return m_pDoc->m_bRotateMode;
    const Command* c = Find(id);
    return c && c->tick && IsBuilt(*c) && m_pDoc->m_nTool == id && RuleHolds(*c);
}

// Returns false when the command was refused or a curve was not made. A true result does not
// promise a new object: a cancelled dialog, a tool switched off or a construction without a result
// also return true.
bool CSlateCmd::OnCommand(int id)
{
    // Also turns away ids that are not in the table, which is why the result of Find is
    // dereferenced below without a test.
    if (!IsEnabled(id))
        return false;
    CActiveDocScope active(m_pDoc);
    switch (Find(id)->kind) {
    case Kind::Draw:
    case Kind::Click: ArmTool(id); return true;
    case Kind::Immediate:
    case Kind::Waiting: RunConstruction(id); return true;
    case Kind::Rotate: Rotate(); return true;
    case Kind::Group: Group(); return true;
    case Kind::Undo:
    case Kind::Redo:
        // A construction still waiting for its click is given up first.
        DropPendingRecord();
        // Done before the journal runs, so that m_pCreating does not go on naming a finished
        // container that the undo or redo may take out of the drawing.
        ForgetFinishedCreation();
        if (id == ID_EDIT_UNDO)
            m_pDoc->Undo(1);
        else
            m_pDoc->Redo(1);
        m_pDoc->UpdateAllViews();
        return true;
    case Kind::Curve: {
        DropPendingRecord();
        // The rule has already ensured exactly one selected object, so front() is valid here.
        auto* system = dynamic_cast<CXyCoordSystem*>(m_pDoc->GetSelection().front());
        m_pDoc->ClearDirtyRect();
        const bool made = system && system->OnCurveCommand(id);
        // Set whether or not a curve was made, and the inputs are gathered again because the
        // command may have changed what is selected inside the system.
        m_pDoc->m_nState = InteractionState::Selected;
        m_pDoc->UpdateToolInputs();
        m_pDoc->UpdateAllViews();
        m_pDoc->ClearDirtyRect();
        return made;
    }
    case Kind::Sheet: PolygonSheet(id); return true;
    case Kind::Mark: MarkCommand(id); return true;
    case Kind::NoHandler: return false;
    }
    return false;
}

// The empty test is needed because all_of is true for an empty list. The same condition also
// guards DeleteSelection.
bool CSlateCmd::CanCopy() const
{
    const auto& selection = m_pDoc->GetSelection();
    return !GestureInProgress() && !selection.empty() &&
           std::all_of(selection.begin(), selection.end(), [](const CSlateBase* o) { return o->IsContainer(); });
}

// The deletion itself is done by CInteraction::DeleteSelection, which leaves repainting to its
// caller; this wrapper settles pending work before it and repaints after it.
bool CSlateCmd::DeleteSelection()
{
    if (!CanCopy())
        return false;
    CActiveDocScope active(m_pDoc);
    DropPendingRecord();
    ForgetFinishedCreation();
    m_pDoc->ClearDirtyRect();
    const bool deleted = CInteraction::DeleteSelection(*m_pDoc);
    m_pDoc->UpdateAllViews();
    m_pDoc->ClearDirtyRect();
    return deleted;
}

bool CSlateCmd::Paste(const QByteArray& block)
{
    if (GestureInProgress())
        return false;
    CActiveDocScope active(m_pDoc);
    // Pending work is settled before the block is read, so a waiting construction is given up even
    // when the paste then fails.
    DropPendingRecord();
    ForgetFinishedCreation();
    if (!m_pDoc->PasteData(block))
        return false;
    // The pasted containers are the selection now: no tool stays armed over them.
    m_pDoc->DisarmTool();
    m_pDoc->ClearDirtyRect();
    return true;
}

// Has to run before another record is begun or the tool is changed; otherwise the new step would
// start while the waiting construction's record is still open. It does nothing when no record is
// open.
void CSlateCmd::DropPendingRecord()
{
    // Commands are not run during gestures, so an open record here can only be the
    // creation step of a construction that never got (or missed) its click.
    if (!GestureInProgress() && m_pDoc->m_journal.IsOpen())
        m_pDoc->m_journal.AbandonUndoRecord();
}

// Clears m_pCreating only when its container is already among the document's objects. A figure
// still being made is not listed there, and its pointer is kept.
void CSlateCmd::ForgetFinishedCreation()
{
    const auto& objects = m_pDoc->GetObjects();
    if (m_pDoc->m_pCreating && std::find(objects.begin(), objects.end(), m_pDoc->m_pCreating) != objects.end())
        m_pDoc->m_pCreating = nullptr;
}

// For giving up a tool altogether, as opposed to DisarmTool alone, which the callers use where the
// state is set separately or should be left to them.
void CSlateCmd::DisarmToIdle()
{
    m_pDoc->DisarmTool();
    m_pDoc->m_nState = InteractionState::Idle;
}

// Makes the id the armed tool and returns true, or returns false when the choice switched it off.
// Choosing a waiting construction a second time therefore drops its open record, disarms it and
// does not start it again. The interaction state is left to the caller when the result is true.
bool CSlateCmd::TakeTool(int id)
{
    DropPendingRecord();
    ForgetFinishedCreation();
    // Choosing the armed tool again disarms it.
    if (m_pDoc->m_nTool == id) {
        DisarmToIdle();
        return false;
    }
    m_pDoc->m_nTool = id;
    return true;
}

// The coordinate system has a state of its own, so the press handling can tell it from tools that
// draw into a figure.
void CSlateCmd::ArmTool(int id)
{
    if (TakeTool(id))
        m_pDoc->m_nState = id == ID_DRAW_COORD_SYSTEM ? InteractionState::CoordSystemTool : InteractionState::DrawTool;
}

void CSlateCmd::RunConstruction(int id)
{
    if (TakeTool(id))
        RunTool(id);
}

// Runs a tool now and returns the container it works in, or null when nothing was started. It is
// reached from RunConstruction for immediate commands and at a press for armed ones. The position
// is not used: placing the object is left to the caller.
CSlateBase* CSlateCmd::RunTool(int id, int /*x*/, int /*y*/)
{
    const Command* c = Find(id);
    // Nothing is made for ids that name no tool or whose objects are not built.
    if (!c || !IsBuilt(*c))
        return nullptr;
    CActiveDocScope active(m_pDoc);
    switch (c->kind) {
    case Kind::Draw:
    case Kind::Sheet: return NewTopLevel(c->made);
    case Kind::Click:
    case Kind::Immediate:
    case Kind::Waiting:
    // Tested again because an armed click tool runs later than the command that enabled it, and
    // the inputs may have changed in between.
    case Kind::Mark: return RuleHolds(*c) ? RunConstructionTool(*c) : nullptr;
    default: return nullptr;
    }
}

// Creates an empty container for a drawing gesture and records it as a complete step: selection,
// type code, identifier. The record is closed here, before anything has been drawn, so a gesture
// that comes to nothing has to remove this step again.
CSlateBase* CSlateCmd::NewTopLevel(int typeCode)
{
    m_pDoc->ClearDirtyRect();
    CUndoJournal& journal = m_pDoc->m_journal;
    // Read once, so that the begin, the writes and the end of the record agree with each other.
    const bool record = journal.IsEnabled();
    if (record) {
        journal.BeginUndoRecord(JournalOp::Create);
        m_pDoc->RecordSelectionUndo(JournalOp::Create, 1);
    }
    // Made after the step began, so undoing it gives the identifier back.
    CSlateBase* obj = nullptr;
    if (typeCode == TC_FIGURE) {
        obj = new CPgFigure(true);
    } else if ((obj = CSlateDoc::CreateTopLevel(typeCode))) {
        // Identifiers are assigned here for the other containers only; the figure branch relies on
        // its constructor.
        obj->SetId(m_pDoc->TakeNextId());
    }
    // An unknown type code made nothing, so the step just begun is abandoned and leaves no entry
    // behind.
    if (!obj) {
        if (record)
            journal.AbandonUndoRecord();
        return nullptr;
    }
    if (record) {
        journal.WriteUndoInt(typeCode);
        journal.WriteUndoInt(obj->GetId());
        journal.EndUndoRecord();
    }
    // Only figures are listed while being made; the document frees it from there
    // should the gesture never end.
    if (typeCode == TC_FIGURE)
        m_pDoc->AddCreatingFigure(obj);
    m_pDoc->m_pCreating = obj;
    m_pDoc->SetModifiedFlag();
    return obj;
}

// Runs a construction in one of three ways. The centred circle opens a record and hands its figure
// back for drawing; a click or waiting tool opens a record and leaves the figure waiting; an
// immediate tool merges the selected figures if there are several, makes its object and finishes
// the step.
CSlateBase* CSlateCmd::RunConstructionTool(const Command& c)
{
    const auto& selection = m_pDoc->GetSelection();
    const auto& inputs = m_pDoc->GetToolInputs();
    // Both lists are read with front() below, which requires them not to be empty.
    if (selection.empty() || inputs.empty())
        return nullptr;
    CUndoJournal& journal = m_pDoc->m_journal;
    const bool recording = journal.IsEnabled();

    // The centred circle is then drawn by its figure like a drawing tool's object.
    if (c.id == ID_CENTRED_CIRCLE) {
        CPgFigure* figure = FigureOf(inputs.front());
        if (!figure)
            return nullptr;
        m_pDoc->m_pCreating = figure;
        m_pDoc->ClearDirtyRect();
        // This record is not closed here. It stays open while the circle is drawn, and abandoning
        // it is what cancels the construction.
        if (recording) {
            journal.BeginUndoRecord(JournalOp::Create);
            m_pDoc->RecordSelectionUndo(JournalOp::Create, 1);
            journal.WriteUndoInt(c.made);
            journal.WriteUndoInt(1);
        }
        journal.m_bSingleFigure = true;
        m_pDoc->SetModifiedFlag();
        return figure;
    }

    // A construction that waits for its click takes all its inputs from one figure
    // (its rule says so), so it works there and merges nothing: a click that misses
    // or a cancel then leaves the drawing exactly as it was.
    const bool waits = c.kind == Kind::Click || c.kind == Kind::Waiting;
    const int count = int(selection.size());
    // For a segment between points of two selected figures count is 2 and merge is true, so the
    // figures become one before the segment is added. With both points in one figure count is 1
    // and nothing is merged.
    const bool merge = count > 1 && !waits;
    CPgFigure* figure = waits ? FigureOf(inputs.front()) : AsFigure(selection.front());
    if (!figure)
        return nullptr;

    // Opened before the merge, so that the merge falls inside the creation step and one undo
    // reverts both. The order of the writes is the record's layout: selection, type code, number
    // of figures and, for a merge, a placeholder.
    if (recording) {
        journal.BeginUndoRecord(JournalOp::Create);
        m_pDoc->RecordSelectionUndo(JournalOp::Create, merge ? 0 : 1);
        journal.WriteUndoInt(c.made);
        journal.WriteUndoInt(merge ? count : 1);
        if (merge)
            journal.WritePlaceholder();
    }
    journal.m_bSingleFigure = !merge;
    if (merge)
        m_pDoc->MergeSelectedFigures(); // the first selected figure absorbs the others

    // After a merge the figure also holds the others' objects, so its bounds must be renewed
    // before the invalid rectangle is taken from them.
    figure->RecomputeBounds();
    m_pDoc->ClearDirtyRect();
    m_pDoc->AddDirtyRect(figure->GetInvalidRect());
    m_pDoc->m_pCreating = figure;
    // The record and m_pCreating are left set for the click that completes the construction; if
    // another command comes first, DropPendingRecord abandons the record.
    if (waits) {
        m_pDoc->m_nState = InteractionState::Waiting;
        figure->RecomputeBounds();
        m_pDoc->AddDirtyRect(figure->GetInvalidRect());
    } else {
        // The figure makes the objects, completes and closes the record, and disarms.
        const bool made = figure->AddByTool(c.id) != nullptr;
        m_pDoc->m_pCreating = nullptr;
        m_pDoc->m_nState = InteractionState::Selected;
        // The new object or the merge may have changed what the tools can work on, and the rules
        // read the gathered inputs.
        m_pDoc->UpdateToolInputs();
        if (!made && !merge) {
            // The inputs gave nothing (three points on a line): no step, no change.
            if (recording && journal.IsOpen())
                journal.AbandonUndoRecord();
            m_pDoc->DisarmTool();
            m_pDoc->UpdateAllViews();
            m_pDoc->ClearDirtyRect();
            return nullptr;
        }
        if (!made && recording && journal.IsOpen()) {
            // The figures were merged for the inputs, which then gave nothing (no such
            // tangent): the step is that merge. Left open, it was dropped at the next
            // step, and the figures merged away came back no more.
            journal.RecastOpenRecord(JournalOp::Merge, std::size_t(journal.m_nPatchPos) + 4);
            journal.EndUndoRecord();
            m_pDoc->DisarmTool();
        }
    }
    m_pDoc->UpdateAllViews();
    m_pDoc->ClearDirtyRect();
    m_pDoc->SetModifiedFlag();
    // Also returned when a merge took place but no object was made, because the drawing has
    // changed all the same.
    return figure;
}

QString CSlateCmd::PolygonSheetTitle()
{
    // The sheet's own title, "regular polygon", whatever the language around it.
    return QString::fromUtf16(u"\u6B63\u591A\u8FB9\u5F62");
}

// The tool is taken before the dialog opens, so choosing the armed tool again switches it off
// without showing the sheet.
void CSlateCmd::PolygonSheet(int id)
{
    if (!TakeTool(id))
        return; // it was armed: now it is not
    // The sheet starts at a hexagon, within the limits given beside it, and at angle 0.
    CPgSidesDlg sides(6, POLYGON_SHEET_MIN_SIDES, POLYGON_SHEET_MAX_SIDES);
    CPgRotateDlg rotate(0);
    CSheetData sheet{PolygonSheetTitle(), {&sides, &rotate}, 0};
    // A cancel has to undo TakeTool, which has already set the tool, so it goes back to Idle with
    // nothing armed.
    if (GetDialogHost().RunSheet(sheet) != IDOK) {
        DisarmToIdle();
        return;
    }
    m_pDoc->m_nState = InteractionState::DrawTool;
    // Kept in the document because the polygon is drawn later, at a press, when the dialog pages
    // no longer exist.
    m_pDoc->m_nPolygonSides = sides.GetSides();
    m_pDoc->m_nPolygonAngle = rotate.Angle();
}

// Asks for the mark's settings, runs the construction with them and then prepares the text of the
// next mark. In serial mode the dialog is skipped and the stored settings are used, so a series of
// marks can be placed without interruption.
void CSlateCmd::MarkCommand(int id)
{
    DropPendingRecord();
    if (!m_pDoc->m_bSerialMode) {
        // The dialog edits a copy, so cancelling leaves the stored defaults as they were.
        MarkSettings settings = m_pDoc->m_markDefaults;
        if (!RunMarkDialog(settings)) {
            m_pDoc->DisarmTool();
            return;
        }
        m_pDoc->m_markDefaults = settings;
    }
    RunConstruction(id);
    MarkSettings& defaults = m_pDoc->m_markDefaults;
    // Advanced after the construction has run, so that this run still finds the current text in
    // the defaults.
    defaults.SetText(NextMarkText(defaults.Text()));
}

// Toggles a display mode and changes no object, so no journal record is written.
void CSlateCmd::Rotate()
{
    // The rotation handles change the invalid rects: repaint before and after.
    m_pDoc->ClearDirtyRect();
    for (CSlateBase* obj : m_pDoc->GetSelection())
        m_pDoc->AddDirtyRect(obj->GetInvalidRect());
    m_pDoc->m_bRotateMode = !m_pDoc->m_bRotateMode;
    for (CSlateBase* obj : m_pDoc->GetSelection())
        m_pDoc->AddDirtyRect(obj->GetInvalidRect());
    m_pDoc->UpdateAllViews();
    m_pDoc->ClearDirtyRect();
}

// Merges the selected figures as a step of its own, without making an object. A pending
// construction is dropped first so that the Merge record does not begin inside its open one.
void CSlateCmd::Group()
{
    DropPendingRecord();
    CUndoJournal& journal = m_pDoc->m_journal;
    const bool recording = journal.IsEnabled();
    if (recording)
        journal.BeginUndoRecord(JournalOp::Merge);
    m_pDoc->MergeSelectedFigures();
    if (recording)
        journal.EndUndoRecord();
    // The selection is read again after the merge, since the figures absorbed by the first one are
    // no longer separate objects.
    if (!m_pDoc->GetSelection().empty())
        m_pDoc->AddDirtyRect(m_pDoc->GetSelection().front()->GetInvalidRect());
    m_pDoc->UpdateAllViews();
    m_pDoc->ClearDirtyRect();
}
