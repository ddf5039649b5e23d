#pragma once
// The ids of the commands the main window handles itself, and the file filter of its
// file dialogs; shared by the main window's source files.

enum ShellCommand {
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_CLOSE = 57602,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_PRINT_SETUP = 57606,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_PREVIEW = 57609,
    ID_FILE_MRU_FIRST = 57616,
    ID_APP_EXIT = 57665,
    ID_WINDOW_NEW = 57648,
    ID_WINDOW_ARRANGE = 57649,
    ID_WINDOW_CASCADE = 57650,
    ID_WINDOW_TILE = 57651,
    ID_VIEW_COMMON_BAR = 32865,
    ID_VIEW_GRAPHICS_BAR = 32866,
    ID_VIEW_PLANE_BAR = 32867,
    ID_VIEW_ANALYTIC_BAR = 32868,
    ID_VIEW_STATUS_BAR = 59393,
    ID_VIEW_VRULER = 32911,
    ID_VIEW_HRULER = 32910,
    ID_VIEW_FULL_SCREEN = 32909,
    ID_HELP_INDEX = 57666,
    ID_HELP = 57670,
    ID_HELP_TIPS = 33287,
    ID_HELP_WEB = 33288,
    ID_APP_ABOUT = 57664,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_CLEAR = 57632,
    ID_SPECIAL_COPY = 32920,
    ID_SAVE_EMF = 32916,
    ID_LINE_ATTRIBUTE = 32872,
    ID_REFRESH = 32919,
};

inline constexpr const char* kFigFilter = "Figura file(*.FIR)";
