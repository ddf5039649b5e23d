#pragma once
// `figura --run SCRIPT [FILE]`: replays a script of mouse, key, command and dialog
// lines through the real main window, drawing window and view, without a display.
// The script language is described in docs/automation.md.

#include <QString>

#include <cstdio>

struct ScriptStatus {
    enum { Ok = 0, FileError = 1, BadLine = 2 };
};

// Runs the script on the drawing at `drawingPath` (a new drawing when empty).
// Prints what the script asks for on `out` and one line per failure on `err`;
// returns the exit status (0, 1 or 2). Relative paths in the script are taken
// from the script's own folder.
int RunScript(const QString& scriptPath, const QString& drawingPath, std::FILE* out, std::FILE* err);
