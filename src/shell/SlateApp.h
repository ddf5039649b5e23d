#pragma once
// CSlateApp: the program's start-up for a desktop session: resolutions, the main
// window, the drawings named on the command line (or a new one), the start-up picture.

#include "shell/SplashWnd.h"

#include <QPointer>
#include <QStringList>

#include <memory>

class CMainFrame;

class CSlateApp {
public:
    CSlateApp();
    ~CSlateApp();

    // Starts up with the given drawing files; none gives one empty drawing. A file
    // that cannot be read is reported and left out. False when no window could be made.
    bool InitInstance(const QStringList& files, bool bShowSplash);
    CMainFrame* MainFrame() const { return m_pFrame.get(); }
    // The start-up picture while it is up, else null.
    CSplashWnd* Splash() const { return m_pSplash; }

private:
    std::unique_ptr<CMainFrame> m_pFrame;
    QPointer<CSplashWnd> m_pSplash;
};
