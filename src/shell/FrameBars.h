#pragma once
// The main window's bars and extra windows: the four toolbars and how a first start
// fits them, full screen, and the manual.

#include <QByteArray>
#include <QPointer>

#include <map>

class QRect;
class QToolBar;
class CChildFrame;
class CFrameSite;
class CHelpWindow;

class CFrameBars {
public:
    explicit CFrameBars(CFrameSite& site);

    // The four toolbars, on their rows at the top of the window.
    void Build();
    // The toolbar the View menu command `showId` shows or hides, or null.
    QToolBar* Toolbar(int showId) const;
    // A first start: most of `available`, centred, with the toolbars on as many rows
    // as they need to show every button.
    void FitToScreen(const QRect& available);

    // Full screen: rulers, toolbars and status bar go away and come back as they were.
    bool IsFullScreen() const { return m_bFullScreen; }
    void SetFullScreen(bool on);

    // The user manual in its own window, made on first use.
    void ShowHelp();
    CHelpWindow* HelpWindow() const { return m_pHelp; }

private:
    CFrameSite& m_site;
    std::map<int, QToolBar*> m_toolbars; // by the View menu command that shows them
    CHelpWindow* m_pHelp = nullptr;

    // What full screen took away, to give it back on leaving.
    bool m_bFullScreen = false;
    struct {
        QPointer<CChildFrame> child;
        bool bHRuler = true;
        bool bVRuler = true;
        std::map<int, bool> toolbars;
        bool bStatusBar = true;
        QByteArray geometry;
        Qt::WindowStates state;
    } m_full;
};
