// The main window's bars and extra windows: the four toolbars and how a first start
// fits them, full screen, and the manual.

#include "shell/FrameBars.h"

#include "platform/DialogHost.h"
#include "resources/CommandIds.h"
#include "resources/Strings.h"
#include "shell/ChildFrame.h"
#include "shell/FrameSite.h"
#include "shell/HelpWindow.h"
#include "shell/ShellIds.h"

#include <QDir>
#include <QMainWindow>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <algorithm>

CFrameBars::CFrameBars(CFrameSite& site) : m_site(site) {}

void CFrameBars::Build()
{
    QMainWindow& window = m_site.Window();
    struct Bar {
        int showId;
        const char* title;
        const char* name;
        std::vector<int> buttons; // 0: separator
    };
    const Bar bars[] = {
        {ID_VIEW_COMMON_BAR, "System", "System",
         {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_PRINT, 0, ID_EDIT_CUT, ID_EDIT_COPY, ID_SPECIAL_COPY,
          ID_EDIT_PASTE, 0, ID_EDIT_UNDO, ID_EDIT_REDO, 0, ID_ROTATE, ID_GROUP}},
        {ID_VIEW_GRAPHICS_BAR, "Plane Geometry", "PlaneGeometry",
         {32785, 32789, 32879, 32880, 32787, 32807, 32864, 32824, 0, 32881, 32826, 32790, 32793, 32792, 32815, 32776,
          32810, 32811, 32816, 32817, 0, 32795, 32796, 32798, 32799, 32801, 32800, 32828, 32812, 0, 32838, 32840}},
        {ID_VIEW_PLANE_BAR, "Plane Objects", "PlaneObjects",
         {32774, 32775, 32827, 32773, 0, 32781, 32832, 32835, 32836, 32833, 0, 32841, 32819, 32822, 32918}},
        {ID_VIEW_ANALYTIC_BAR, "Analytic Geometry", "AnalyticGeometry",
         {32842, 32845, 32849, 32850, 32855, 32857, 32860, 32861}},
    };
    for (const Bar& bar : bars) {
        auto* tb = new QToolBar(QString::fromLatin1(bar.title), &window);
        tb->setObjectName(QString::fromLatin1(bar.name));
        tb->setIconSize(QSize(16, 16));
        for (int id : bar.buttons) {
            if (id == 0) {
                tb->addSeparator();
                continue;
            }
            QAction* a = m_site.CommandAction(id, LoadString(id).section('\n', 1).trimmed());
            tb->addAction(a);
        }
        m_toolbars[bar.showId] = tb;
    }
    // Each bar on a row of its own at the top, in order, except "Analytic Geometry",
    // which sits on the row of "System", right of it.
    window.addToolBar(Qt::TopToolBarArea, m_toolbars[ID_VIEW_COMMON_BAR]);
    window.addToolBar(Qt::TopToolBarArea, m_toolbars[ID_VIEW_ANALYTIC_BAR]);
    window.addToolBarBreak(Qt::TopToolBarArea);
    window.addToolBar(Qt::TopToolBarArea, m_toolbars[ID_VIEW_GRAPHICS_BAR]);
    window.addToolBarBreak(Qt::TopToolBarArea);
    window.addToolBar(Qt::TopToolBarArea, m_toolbars[ID_VIEW_PLANE_BAR]);
}

QToolBar* CFrameBars::Toolbar(int showId) const
{
    const auto it = m_toolbars.find(showId);
    return it == m_toolbars.end() ? nullptr : it->second;
}

void CFrameBars::FitToScreen(const QRect& available)
{
    QMainWindow& window = m_site.Window();
    QToolBar* system = m_toolbars[ID_VIEW_COMMON_BAR];
    QToolBar* analytic = m_toolbars[ID_VIEW_ANALYTIC_BAR];
    const int shared = system->sizeHint().width() + analytic->sizeHint().width();
    // Nine tenths of the screen, but never narrower than the widest bar needs, so
    // no button hides behind an overflow mark while the screen has room.
    constexpr int kSlack = 8; // the dock area's own margins
    const int widest = std::max({m_toolbars[ID_VIEW_GRAPHICS_BAR]->sizeHint().width(),
                                 m_toolbars[ID_VIEW_PLANE_BAR]->sizeHint().width(), system->sizeHint().width(),
                                 analytic->sizeHint().width()}) + kSlack;
    const int width = std::min(available.width(), std::max(available.width() * 9 / 10, widest));
    const QSize size(width, available.height() * 9 / 10);
    window.resize(size);
    window.move(available.center() - QPoint(size.width() / 2, size.height() / 2));
    // "Analytic Geometry" moves to a row of its own when it does not fit beside
    // "System"; every other bar has its own row already.
    if (shared + kSlack > width && !window.toolBarBreak(analytic))
        window.insertToolBarBreak(analytic);
}

void CFrameBars::ShowHelp()
{
    const QString index = FindManual();
    if (index.isEmpty()) {
        QStringList folders;
        for (const QString& f : ManualFolders())
            folders << QDir::toNativeSeparators(f);
        ShowMessage(QStringLiteral("The Figura manual was not found. It is looked for in:\n%1").arg(folders.join('\n')));
        return;
    }
    if (!m_pHelp)
        m_pHelp = new CHelpWindow(index, &m_site.Window());
    else
        m_pHelp->ShowIndex();
    m_pHelp->show();
    m_pHelp->raise();
    m_pHelp->activateWindow();
}

// Full screen: the drawing takes the whole screen; the menu stays so the mode can be
// left again, and everything hidden on the way in comes back on the way out.
void CFrameBars::SetFullScreen(bool on)
{
    if (on == m_bFullScreen)
        return;
    QMainWindow& window = m_site.Window();
    if (on) {
        m_full.child = m_site.FrontChild();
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
        m_full.bStatusBar = window.statusBar()->isVisible();
        window.statusBar()->hide();
        m_full.geometry = window.saveGeometry();
        m_full.state = window.windowState();
        window.showFullScreen();
        m_bFullScreen = true;
        // Without a window manager to honour the request the frame covers the screen itself.
        QTimer::singleShot(300, &window, [this, &window] {
            const QScreen* s = window.screen();
            if (m_bFullScreen && s && window.geometry() != s->geometry())
                window.setGeometry(s->geometry());
        });
    } else {
        m_bFullScreen = false;
        window.statusBar()->setVisible(m_full.bStatusBar);
        for (auto& [id, bar] : m_toolbars)
            bar->setVisible(m_full.toolbars[id]);
        // The rulers return to the window they were taken from, if it is still open.
        if (m_full.child)
            m_full.child->ShowRulers(m_full.bHRuler, m_full.bVRuler);
        m_full.child = nullptr;
        window.setWindowState(m_full.state & ~Qt::WindowFullScreen);
        window.restoreGeometry(m_full.geometry);
        window.show();
    }
    m_site.CommandStatesChanged();
}
