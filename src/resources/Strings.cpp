/*
 * Maps numeric identifiers to the program's English texts and hands them out as QString.
 * LoadString is the one way in from outside; it searches a constant map that Table builds on first
 * use and keeps for the rest of the run. Entries are keyed partly by StringId names and partly by
 * bare numbers, and the drawing commands use the same numbers as their command ids, so renumbering
 * a command means changing its key here too.
 */
#include "resources/Strings.h"

#include <unordered_map>

namespace {
// Returns a reference to the single map, so iterators from separate calls belong to the same
// container and may be compared. Returning by value would break the comparison with end() in
// LoadString and copy the whole table at each call.
const std::unordered_map<int, const char*>& Table()
{
    // Built at the first call, which the language makes thread-safe, and only read afterwards. The
    // values point at string literals, so nothing has to be freed. Keys must be unique: a repeated
    // one compiles without complaint, but only one of its texts is kept. Runs reached by offset
    // from a first id must stay unbroken and in order: IDS_LINE_STYLE_FIRST + 3 is 1242, "Dash
    // Dot", and IDS_FONT_SIZE_FIRST + 3 is 1221, "10.5", which also shows that a size need not be
    // a whole number.
    static const std::unordered_map<int, const char*> table = {
        {IDS_MAINFRAME, "Orvalen  Figura"},
        {IDS_DOC_TEMPLATE, "\nFigura\nFigura\n Figura file(*.FIR)\n.FIR\nFigura.Document\nFigura Document"},
        {1218, "8"}, {1219, "9"}, {1220, "10"}, {1221, "10.5"}, {1222, "11"}, {1223, "12"},
        {1224, "14"}, {1225, "16"}, {1226, "18"}, {1227, "20"}, {1228, "22"}, {1229, "24"},
        {1230, "26"}, {1231, "28"}, {1232, "36"}, {1233, "48"}, {1234, "72"},
        {105, "Set Attribute"},
        {1237, "mm"}, {1238, "Degree"},
        {1251, "Set Attribute"}, {1253, "Line"}, {1254, "Point"},
        {102, "x Axis"}, {103, "y Axis"}, {104, "Scale"}, {1252, "Coordinate Attribute"},
        {1255, "Trigonometric Function"}, {1256, "Exponential & Logarithmic Function"}, {1257, "Common Function"},
        {1258, "Linear Function"}, {1259, "Conic Section"}, {1260, "Polar Curve"}, {1261, "Parametric Equation Curve"},
        {1262, "This File is not Figura Format!"},
        {1239, "Solid"}, {1240, "Dash"}, {1241, "Dot"}, {1242, "Dash Dot"},
        {1243, "Double Dot Dash"}, {1244, "Three Dot Dash"}, {1245, "Dash Dash"},
        {1246, "Dash Dash Dot"}, {1247, "Dash Dot Dash"}, {1248, "Dash Double Dot Dash"},
        {1249, "Dash Three Dot Dash"}, {1250, "Null"},
        // Drawing commands: status prompt, a line break, tooltip.
        {32773, "Draw a circle\nCircle"},
        {32774, "Draw a point\nPoint"},
        {32775, "Draw a line\nLine"},
        {32781, "Draw a triangel\nTriangle"},
        {32819, "Draw rectangle or arbitrary quadrangle\nRectangle or arbitrary quadrangle"},
        {32822, "Draw regular polygon\nRegular polygon"},
        {32827, "Draw ellipse\nEllipse"},
        {32832, "Draw a equilateral triangle\nEquilateral triangle"},
        {32833, "Draw  right triangle\nRight tirangle"},
        {32835, "Draw isosceles triangle\nIsosceles triangle"},
        {32836, "Draw isosceles and right triangle\nIsosceles and right triangle"},
        {32841, "Draw arbitrary quadrangle\nArbitrary quadrangle"},
        {32842, "Draw coordinate system\nCoordinate system"},
        {32826, "draw a circle from a point \ndraw a circle from a point"},
        {32789, "Draw a point in line segment\n Draw a point  in line segment"},
        {32790, "select a point in arc or circle\n select a point in arc ro circle"},
        {32792, "draw diameter of circle\n draw diameter of circle"},
        {32793, "draw radius of circle\n draw radius of circle"},
        {32881, "draw an arc through 3 points\ndraw an arc through 3 points"},
        {32776, "draw a tangent of a cirle from a point\n draw a tangent of a cirle from a point"},
        {32785, "link two points \n link two points"},
        {32787, "draw extension of line segment\n  draw extension of line segment"},
        {32795, "draw circumcircle of triangle\n draw circumcircle of triangle"},
        {32796, "draw incircle of triangle\n draw incircle of triangle"},
        {32807, "draw perpendicular line to a line from a point\n draw perpendicular line to a line from a point"},
        {32810, "draw outer common tangent of two circles\n draw outer common tangent of two circles"},
        {32811, " draw inner common tangent of two circles\n draw inner common tangent of two circles"},
        {32812, "draw similar triangle to an existing triangle\n draw similar triangle to an existing triangle"},
        {32828, "draw congruence triangle to an existing triangle\n draw congruence triangle to an existing triangle"},
        {32815, "draw arc of a circle\n draw arc of a circle"},
        {32816, "draw circumcircle of an existing circle\n draw circumcircle of an existing circle"},
        {32817, "draw incircle of an existing circle\n draw incircle of an existing circle"},
        {32824, "draw paralell to an existing line\n draw paralell to an existing line"},
        {32838, "draw circumcircle of regular polygon\n draw circumcircle of regular polygon"},
        {32840, "draw incircle of regular polygon\n draw incircle of regular polygon"},
        {32879, "draw center point of a straight line\n draw center point of a straight line"},
        {32880, "draw intersection point of two straight lins\n draw intersection point of two straight lins"},
        {32798, "draw median line of one triangle side\n draw median line of one triangle side"},
        {32799, "draw angular bisector of a triangle\ndraw angular bisector of a triangle"},
        {32800, " draw median line of triangle\ndraw median line of triangle"},
        {32801, "draw vertical of one triangle side\n draw vertical of one triangle side"},
        {32864, "draw angular representation character\n draw angular representation character"},
        {32918, "mark\nmark"},
        {32845, "Draw a straight line\nLinear function"},
        {32849, "Draw trigonometric curve\nTrigonometric curve"},
        {32850, "draw conic section\nConic section"},
        {32855, "Draw log and exponent curve\n log and exponent curve"},
        {32857, "Draw common function curve\nCommon function  curve"},
        {32860, "Draw curve in polar coordinate \n Curve in polar coordinate"},
        {32861, "Draw a parametric equation curve\nParametric equation curve"},
        {32858, "allow rotation\nAllow rotation"},
        {32863, "combine objects\nCombine objects"},
        {57643, "undo the last operation\nUndo"},
        {57644, "redo the last undone operation\nRedo"},
        {32869, "set default line attribute\n set default line attribute"},
        {32892, "set default point attribute\n set default point attribute"},
        {57633, "clear all object\n clear all"},
        {IDS_APP_TITLE, "Figura"},
        {IDS_SAVE_EMF_TITLE, "Save As Windows Enhanced Metafile"},
        {IDS_IDLE_MESSAGE, "ready"},
    };
    return table;
}
} // namespace

// Gives back the entry whole, line breaks included: 32774 yields "Draw a point\nPoint", and
// separating the prompt from the tooltip is left to the caller. Some halves begin or end with a
// space, which is passed on as it stands.
QString LoadString(int id)
{
    // A lookup by find leaves the constant map untouched and does not throw for an unknown id.
    // Such ids do occur: ID_HIDE_OBJECT, 32874, has no entry here.
    const auto it = Table().find(id);
    // A missing id gives a null QString, for which isEmpty() is true; as no entry in the table is
    // empty, that test is enough to tell the two cases apart. Found text is decoded as UTF-8 into
    // a new string, so a text with accented letters must be stored in that encoding.
    return it == Table().end() ? QString() : QString::fromUtf8(it->second);
}
