#include "shell/SlateApp.h"

#include "platform/Resolution.h"
#include "shell/MainFrame.h"
#include "shell/PrinterSetup.h"
#include "shell/SplashWnd.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QScreen>

CSlateApp::CSlateApp() = default;

CSlateApp::~CSlateApp()
{
    delete m_pSplash;
}

bool CSlateApp::InitInstance(const QStringList& files, bool bShowSplash)
{
    // The page extent is fixed at the initial 144 dpi, before any window exists.
    ComputePageExtent(QueryDefaultPrinter());

    // The picture comes up first, then the frame behind it.
    if (bShowSplash) {
        m_pSplash = new CSplashWnd;
        m_pSplash->show();
    }
    m_pFrame = std::make_unique<CMainFrame>();
    if (m_pSplash) {
        CMainFrame* frame = m_pFrame.get();
        QObject::connect(m_pSplash, &CSplashWnd::closed, frame, [frame] { frame->update(); });
    }

    // With no saved layout the window takes most of the screen and every toolbar
    // button shows; a window manager then maximises it. It is up before the files
    // on the command line open, so that the bar of a long open stands on it.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!m_pFrame->HasSavedLayout() && screen)
        m_pFrame->FitToScreen(screen->availableGeometry());
    m_pFrame->showMaximized();
    if (m_pSplash)
        m_pSplash->raise();

    for (const QString& file : files)
        m_pFrame->OpenFile(file);
    if (m_pFrame->MdiArea()->subWindowList().isEmpty())
        m_pFrame->OnFileNew();

    // Now the desktop's own resolution: the rulers measure 5 mm of the real screen.
    ReadScreenResolution(screen ? int(screen->logicalDotsPerInchX()) : 96);
    for (QMdiSubWindow* w : m_pFrame->MdiArea()->subWindowList())
        if (auto* child = qobject_cast<CChildFrame*>(w))
            child->ShowRulers(child->IsHRulerShown(), child->IsVRulerShown());

    if (QMdiSubWindow* active = m_pFrame->ActiveChild())
        active->showMaximized();
    if (m_pSplash) {
        m_pSplash->raise(); // above the frame that was shown after it
        m_pSplash->StartTimer(10000);
    }
    return true;
}
