#pragma once
// All that the main window's parts (its bars, its clipboard commands) may ask of the
// main window: the window itself, the actions of commands, the drawing window in
// front, and a word that command states may have changed. CMainFrame implements it;
// the parts never include MainFrame.h, so the frame can own them without the two
// reaching into each other.

class QAction;
class QMainWindow;
class QString;
class CChildFrame;

class CFrameSite {
public:
    // The window the parts add their bars to and report in.
    virtual QMainWindow& Window() = 0;
    // The action of command `id`, made with `text` when the command has none yet.
    virtual QAction* CommandAction(int id, const QString& text) = 0;
    // The action of command `id`, or null.
    virtual QAction* FindCommandAction(int id) const = 0;
    // The drawing window in front, or null.
    virtual CChildFrame* FrontChild() const = 0;
    // Menu and button states are due again.
    virtual void CommandStatesChanged() = 0;

protected:
    ~CFrameSite() = default;
};
