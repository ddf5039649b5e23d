#pragma once
// Identifiers of the drawing commands of the menus and toolbars. Their status
// prompts and tooltips are the string-table entries of the same numbers.

// Drawing tools: the object is drawn with a press-drag-release gesture.
constexpr int ID_DRAW_CIRCLE = 32773;
constexpr int ID_DRAW_POINT = 32774;
constexpr int ID_DRAW_LINE = 32775;
constexpr int ID_DRAW_TRIANGLE = 32781;          // "Arbitrary Triangle"
constexpr int ID_DRAW_RECTANGLE = 32819;
constexpr int ID_DRAW_REGULAR_POLYGON = 32822;   // "Arbitrary Regular Polygon", after a sheet
constexpr int ID_DRAW_ELLIPSE = 32827;
constexpr int ID_DRAW_EQUILATERAL = 32832;       // "Equilateral Triangle"
constexpr int ID_DRAW_RIGHT_TRIANGLE = 32833;    // "Right-angled Triangle"
constexpr int ID_DRAW_ISOSCELES = 32835;
constexpr int ID_DRAW_ISOSCELES_RIGHT = 32836;   // "Isosceles and Right Triangle"
constexpr int ID_DRAW_QUADRANGLE = 32841;        // "Quadrangle"
constexpr int ID_DRAW_COORD_SYSTEM = 32842;      // "&Coordinate"

// Click constructions: armed; the next press runs them and places the object.
constexpr int ID_CENTRED_CIRCLE = 32826;
constexpr int ID_POINT_ON_LINE = 32789;          // "Point On &Line"
constexpr int ID_POINT_ON_CIRCLE = 32790;        // "Point On &Circle"
constexpr int ID_DIAMETER = 32792;
constexpr int ID_RADIUS = 32793;
constexpr int ID_ARC_THREE_POINTS = 32881;       // "Arc Through 3 Points"

// Immediate constructions from the tool inputs.
constexpr int ID_POINT_TANGENT = 32776;
constexpr int ID_SEGMENT = 32785;                // "&Segment\tCtrl + L"
constexpr int ID_EXTENSION = 32787;
constexpr int ID_TRIANGLE_CIRCUMCIRCLE = 32795;  // "Excircle of Triangle"
constexpr int ID_TRIANGLE_INCIRCLE = 32796;
constexpr int ID_PERPENDICULAR = 32807;          // "&Perpendicular Line\tCtrl + H"
constexpr int ID_OUTER_TANGENT = 32810;          // "Outer Tangent Line of Circles"
constexpr int ID_INNER_TANGENT = 32811;          // "Inner Tangent Line of Circles"
constexpr int ID_SIMILAR_TRIANGLE = 32812;
constexpr int ID_CHORD = 32815;
constexpr int ID_OBJECT_CIRCUMCIRCLE = 32816;    // "Circumcircle of Object"
constexpr int ID_OBJECT_INCIRCLE = 32817;        // "Incircle of Object"
constexpr int ID_PARALLEL = 32824;               // "P&aralell Line"
constexpr int ID_CONGRUENT_TRIANGLE = 32828;
constexpr int ID_POLYGON_CIRCUMCIRCLE = 32838;
constexpr int ID_POLYGON_INCIRCLE = 32840;
constexpr int ID_MIDPOINT = 32879;               // "&Midpoint of Line\tCtrl + M"
constexpr int ID_INTERSECTION = 32880;           // "Intersection Point of Lines\tCtrl + J"
constexpr int ID_MARK = 32918;                   // "Mark...\tF11", after a dialog

// Constructions that act at once and then wait for a click on an input.
constexpr int ID_MEDIAN = 32798;
constexpr int ID_BISECTOR = 32799;               // "Angular Bisector"
constexpr int ID_MIDLINE = 32800;                // "Midian Line"
constexpr int ID_ALTITUDE = 32801;
constexpr int ID_ANGLE_MARK = 32864;

// Curves, forwarded to the one selected coordinate system.
constexpr int ID_CURVE_LINEAR = 32845;           // "&Linear Equation..."
constexpr int ID_CURVE_TRIGONOMETRIC = 32849;    // "&Trigonometric..."
constexpr int ID_CURVE_CONIC = 32850;            // "C&onic Section..."
constexpr int ID_CURVE_EXP_LOG = 32855;          // "&Exponent and Log..."
constexpr int ID_CURVE_FUNCTION = 32857;         // "A&rbitrary..."
constexpr int ID_CURVE_POLAR = 32860;            // "&Polar Coordiante..."
constexpr int ID_CURVE_PARAMETRIC = 32861;       // "P&arametric..."

// Document commands.
constexpr int ID_ROTATE = 32858;                 // "&Rotate"
constexpr int ID_GROUP = 32863;                  // "&Group Object"
constexpr int ID_EDIT_UNDO = 57643;              // "&Undo\tCtrl + Z"
constexpr int ID_EDIT_REDO = 57644;              // "&Redo\tCtrl + Y"
constexpr int ID_SERIAL_MODE = 32917;            // "Serial &Operation Mode" (interaction layer)

// Commands in the menus or the string table that have no handler: always disabled.
constexpr int ID_HIDE_OBJECT = 32874;            // "&Hide Object"
constexpr int ID_SHOW_ALL = 32875;               // "&Show All Objects"
constexpr int ID_SELECT_PARENT = 32890;          // "Select Parent"
constexpr int ID_SELECT_CHILD = 32891;           // "Select Child"
constexpr int ID_EDIT_SELECT_ALL = 57642;        // "Select &All\tCtrl + A"
constexpr int ID_CHAR_SIZE = 32870;              // "Char Size..."
constexpr int ID_FONT = 32873;                   // "Font..."
constexpr int ID_DEFAULT_LINE_ATTR = 32869;
constexpr int ID_DEFAULT_POINT_ATTR = 32892;
constexpr int ID_CLEAR_ALL = 57633;
