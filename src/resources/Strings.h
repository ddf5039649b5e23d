#pragma once
// The program's texts: the string table by identifier, and the fixed messages.

#include <QString>

// The text of string-table entry id; empty when there is none.
QString LoadString(int id);

enum StringId {
    IDS_MAINFRAME = 128,          // main window title
    IDS_DOC_TEMPLATE = 129,
    IDS_FONT_SIZE_FIRST = 1218,
    IDS_LINE_STYLE_FIRST = 1239,  // 1239..1250: dash style names, "Solid" .. "Null"
    IDS_SET_ATTRIBUTE_PAGE = 105,
    IDS_SET_ATTRIBUTE = 1251,
    IDS_LINE_SHEET = 1253,
    IDS_POINT_SHEET = 1254,
    IDS_NOT_FIGURA_FILE = 1262,
    IDS_SAVE_EMF_TITLE = 1236,
    IDS_X_AXIS = 102,
    IDS_Y_AXIS = 103,
    IDS_SCALE = 104,
    IDS_COORD_ATTRIBUTE = 1252,
    IDS_TRIG_SHEET = 1255,
    IDS_EXP_LOG_SHEET = 1256,
    IDS_FUNCTION_SHEET = 1257,
    IDS_LINEAR_SHEET = 1258,
    IDS_CONIC_SHEET = 1259,
    IDS_POLAR_SHEET = 1260,
    IDS_PARAMETRIC_SHEET = 1261,
    IDS_APP_TITLE = 57344,
    IDS_IDLE_MESSAGE = 57345,
};

inline const QString kMsgDoNotCall = QStringLiteral("Do not Call here!");
inline const QString kMsgNotFiguraFile = QStringLiteral("This File is not Figura Format!");
