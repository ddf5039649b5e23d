#pragma once
// Type codes name every class in files, in the journal and in the factories;
// hit codes are what HitTest answers.

enum TypeCode {
    TC_BASE = 10,
    TC_FIGURE = 1000,
    TC_PLANE_OBJECT = 1002,
    TC_TEXT_MARK = 1003,
    TC_POINT = 1010,
    TC_FREE_POINT = 1011,
    TC_POINT_ON_LINE = 1012,
    TC_MIDPOINT = 1013,
    TC_POINT_ON_CIRCLE = 1014,
    TC_INTERSECTION_POINT = 1015,
    TC_LINE = 1020,
    TC_FREE_LINE = 1021,
    TC_POINT_TANGENT = 1022,
    TC_SEGMENT = 1023,
    TC_EXTENSION = 1024,
    TC_CEVIAN = 1025,
    TC_ALTITUDE = 1026,
    TC_COMMON_TANGENT = 1027,
    TC_DIAMETER = 1028,
    TC_RADIUS = 1029,
    TC_CHORD = 1030,
    TC_SIDE_EXTENSION = 1031,
    TC_PARALLEL = 1032,
    TC_PERPENDICULAR = 1033,
    TC_MIDLINE = 1034,
    TC_CIRCLE = 1040,
    TC_FREE_CIRCLE = 1041,
    TC_CENTRED_CIRCLE = 1042,
    TC_TRIANGLE_CIRCLE = 1043,
    TC_OBJECT_CIRCLE = 1044,
    TC_POLYGON_CIRCLE = 1045,
    TC_ARC = 1046,
    TC_POLYGON = 1050,
    TC_TRIANGLE = 1051,
    TC_EQUILATERAL_TRIANGLE = 1052,
    TC_ISOSCELES_TRIANGLE = 1053,
    TC_ISOSCELES_RIGHT_TRIANGLE = 1054,
    TC_RIGHT_TRIANGLE = 1055,
    TC_SIMILAR_TRIANGLE = 1056,
    TC_ELLIPSE_BASE = 1060,
    TC_ELLIPSE = 1061,
    TC_REGULAR_POLYGON = 1070,
    TC_RIGHT_ANGLE_MARK = 1080,
    TC_QUADRANGLE = 1081,
    TC_RECTANGLE = 1082,
    TC_ANGLE_MARK = 1090,
    TC_COORD_SYSTEM = 2001,
    TC_CURVE = 2008,
    TC_XY_LINE = 2010,
    TC_TRIG_CURVE = 2020,
    TC_PARABOLA = 2030,
    TC_HYPERBOLA = 2040,
    TC_XY_ELLIPSE = 2050,
    TC_EXP_LOG_CURVE = 2060,
    TC_FUNCTION_CURVE = 2070,
    TC_POLAR_CURVE = 2080,
    TC_PARAMETRIC_CURVE = 2090,
};

// Families as the document tells them apart.
constexpr bool IsPlaneObjectCode(int code) { return code > 1001 && code < 1200; }
constexpr bool IsCurveCode(int code) { return code > 2005 && code < 2500; }

enum HitCode {
    HIT_NONE = -1,
    HIT_EDGE = 1010,   // frame band: move the whole object
    HIT_HANDLE = 1011, // a handle: reshape; m_nHitCode then holds the handle index
    HIT_INSIDE = 1012,
    HIT_PART = 1014,   // a container was hit on one of its children
};

// Handle indices stored in m_nHitCode after a HIT_HANDLE.
constexpr int HANDLE_FIRST = 1000; // 1000..1007: the eight default handles

// Mouse flags of the gesture operations.
enum MouseFlags { MK_LBUTTON = 0x0001, MK_RBUTTON = 0x0002, MK_SHIFT = 0x0004, MK_CONTROL = 0x0008 };

// Virtual keys of the keyboard operations.
enum VirtualKey { VK_ESCAPE = 0x1B, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_DELETE = 0x2E };
