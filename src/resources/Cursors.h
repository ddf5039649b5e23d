#pragma once
// The program's own cursors, drawn in code.

#include <QCursor>

// Cursor 170: shown over a drawing while a tool is armed.
constexpr int IDC_CROSS_HAIR = 170;

// A 21 x 21 cross-hair: a black horizontal and vertical line one pixel wide, each
// bordered by white so it shows on any background, crossing at the hot spot (10, 10).
QCursor CrossHairCursor();
