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
    IDS_APP_TITLE = 57344,
    IDS_IDLE_MESSAGE = 57345,
};

inline const QString kMsgDoNotCall = QStringLiteral("Do not Call here!");
inline const QString kMsgNotFiguraFile = QStringLiteral("This File is not Figura Format!");
