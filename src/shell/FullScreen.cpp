// Full screen: the drawing takes the whole screen; the menu stays so the mode can be
// left again, and everything hidden on the way in comes back on the way out.

#include "shell/MainFrame.h"

#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

void CMainFrame::SetFullScreen(bool on)
{
    if (on == m_bFullScreen)
        return;
    if (on) {
        m_full.child = ActiveChild();
        if (m_full.child) {
            m_full.bHRuler = m_full.child->IsHRulerShown();
            m_full.bVRuler = m_full.child->IsVRulerShown();
            m_full.child->ShowRulers(false, false);
        }
        m_full.toolbars.clear();
        for (auto& [id, bar] : m_toolbars) {
            m_full.toolbars[id] = bar->isVisible();
            bar->hide();
        }
        m_full.bStatusBar = statusBar()->isVisible();
        statusBar()->hide();
        m_full.geometry = saveGeometry();
        m_full.state = windowState();
        showFullScreen();
        m_bFullScreen = true;
        // Without a window manager to honour the request the frame covers the screen itself.
        QTimer::singleShot(300, this, [this] {
            const QScreen* s = screen();
            if (m_bFullScreen && s && geometry() != s->geometry())
                setGeometry(s->geometry());
        });
    } else {
        m_bFullScreen = false;
        statusBar()->setVisible(m_full.bStatusBar);
        for (auto& [id, bar] : m_toolbars)
            bar->setVisible(m_full.toolbars[id]);
        // The rulers return to the window they were taken from, if it is still open.
        if (m_full.child)
            m_full.child->ShowRulers(m_full.bHRuler, m_full.bVRuler);
        m_full.child = nullptr;
        setWindowState(m_full.state & ~Qt::WindowFullScreen);
        restoreGeometry(m_full.geometry);
        show();
    }
    UpdateCommandUI();
}
