#pragma once
// The line attribute record every plane object and every axis carries, the
// process-wide default, the names of the twelve dash styles and the fill colour
// convention.

#include "platform/Types.h"

#include <QString>

#include <cstdint>

class CArchive;

// Dash styles; a value outside 0..11 draws like LS_DASH_THREE_DOT_DASH.
enum LineStyle {
    LS_NULL = 0,
    LS_SOLID = 1,
    LS_DASH = 2,
    LS_DOT = 3,
    LS_DASH_DOT = 4,
    LS_DOUBLE_DOT_DASH = 5,
    LS_THREE_DOT_DASH = 6,
    LS_DASH_DASH = 7,
    LS_DASH_DASH_DOT = 8,
    LS_DASH_DOT_DASH = 9,
    LS_DASH_DOUBLE_DOT_DASH = 10,
    LS_DASH_THREE_DOT_DASH = 11,
};
constexpr int LINE_STYLE_COUNT = 12;

// String-table ids of the style names, shown by the style list of the line page.
enum {
    IDS_LINESTYLE_SOLID = 1239,
    IDS_LINESTYLE_DASH = 1240,
    IDS_LINESTYLE_DOT = 1241,
    IDS_LINESTYLE_DASH_DOT = 1242,
    IDS_LINESTYLE_DOUBLE_DOT_DASH = 1243,
    IDS_LINESTYLE_THREE_DOT_DASH = 1244,
    IDS_LINESTYLE_DASH_DASH = 1245,
    IDS_LINESTYLE_DASH_DASH_DOT = 1246,
    IDS_LINESTYLE_DASH_DOT_DASH = 1247,
    IDS_LINESTYLE_DASH_DOUBLE_DOT_DASH = 1248,
    IDS_LINESTYLE_DASH_THREE_DOT_DASH = 1249,
    IDS_LINESTYLE_NULL = 1250,
};

// The fill colour word beside the line attributes: a colour, or this for none.
constexpr int NO_FILL = -1;

struct LineAttr {
    int nStyle = LS_SOLID;
    int nWidth = 20;        // hundredths of a millimetre
    COLORREF crColor = 0;   // 0x00BBGGRR; an int32 in records
    int bRoundEnds = 1;     // 1: round ends and joins; 0: flat ends, mitred joins

    // Four little-endian int32 in field order, 16 bytes.
    void Write(CArchive& ar) const;
    // Read failures are left to the archive's error flag.
    void Read(CArchive& ar);

    friend bool operator==(const LineAttr&, const LineAttr&) = default;
};

// Copied by every new object; changed only by the Line Attribute command, never stored.
extern LineAttr g_defaultLineAttr;

// The attributes every run starts with: solid, 0.20 mm, black, round ends.
constexpr LineAttr STARTUP_LINE_ATTR{LS_SOLID, 20, 0, 1};

// String id of a style's name (out-of-range styles are named as they draw).
int LineStyleStringId(int nStyle);
QString LineStyleName(int nStyle);
