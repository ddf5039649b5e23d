/*
 * Builds the main window around an MDI area and routes commands to their handlers by id. Each id
 * has one QAction, held in m_actions, whose trigger calls RunCommand. RunCommand refreshes the
 * states, refuses a disabled command, then gives the id to RunShellCommand if IsShellCommand lists
 * it, or else to a CSlateCmd on the active child's document. UpdateCommandUI makes the same split
 * when it sets the enabled and checked states. Two menu sets are built once and swapped as the
 * first drawing opens and the last one closes.
 */
#include "shell/MainFrame.h"

#include "attributes/AttrPages.h"
#include "core/TypeCodes.h"
#include "document/SlateDoc.h"
#include "interaction/Interaction.h"
#include "interaction/SlateCmd.h"
#include "platform/DialogHost.h"
#include "resources/CommandIds.h"
#include "resources/Icons.h"
#include "resources/Strings.h"
#include "shell/AboutDialog.h"
#include "shell/RulerBar.h"
#include "shell/ShellIds.h"
#include "view/SlateView.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QPrinter>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

// ---- Main frame -----------------------------------------------------------------------------

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(LoadString(IDS_MAINFRAME));
    setWindowIcon(AppIcon());
    m_pMdi = new QMdiArea(this);
    m_pMdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pMdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_pMdi);
    // The menus go first so that the actions take their text and shortcut from the menu tables;
    // MakeAction ignores both for an id that already has an action.
    BuildMenus();
    m_bars.Build();
    // The idle text comes back whenever a menu prompt goes away.
    connect(statusBar(), &QStatusBar::messageChanged, this, [this](const QString& text) {
        // Showing the idle text emits messageChanged again, but with that text, so the test for
        // empty stops the loop.
        if (text.isEmpty())
            statusBar()->showMessage(LoadString(IDS_IDLE_MESSAGE));
    });
    // The connection above reacts only to changes, so the first idle text has to be set here.
    statusBar()->showMessage(LoadString(IDS_IDLE_MESSAGE));
    // The lock-key indicators; the desktop gives no portable way to read the lock
    // states, so they stay greyed as the panes of keys that are off.
    for (const char* text : {"uppercase ", "digit", "scroll"}) {
        // Permanent widgets sit at the right end of the bar and are not covered by the temporary
        // messages that showMessage puts up.
        auto* pane = new QLabel(QString::fromLatin1(text), statusBar());
        pane->setEnabled(false);
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        statusBar()->addPermanentWidget(pane);
    }
    // The signal's window may be null when nothing is active, so the handler ignores it and looks
    // at the list: the drawing menus stay for as long as a sub-window exists, active or not.
    connect(m_pMdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) {
        ShowMenuFor(!m_pMdi->subWindowList().isEmpty());
        if (CChildFrame* child = ActiveChild())
            CSlateDoc::SetActive(child->GetDocument());
        UpdateCommandUI();
    });
    ShowMenuFor(false);
    setAcceptDrops(true);
    QSettings settings;
    // restoreState matches toolbars that already exist, so it must follow m_bars.Build. It returns
    // false when no layout was saved or the saved one doesn't fit, and m_bLayoutRestored keeps
    // that answer.
    m_bLayoutRestored = restoreState(settings.value(QStringLiteral("Orvalen/BarLayout")).toByteArray());
    m_pIdle = new QTimer(this);
    connect(m_pIdle, &QTimer::timeout, this, &CMainFrame::UpdateCommandUI);
    // Selection, gestures and tools change without telling the frame, so the states are polled
    // every 150 ms.
    m_pIdle->start(150);
    m_pSoon = new QTimer(this);
    // Single-shot: UpdateCommandUISoon starts it on demand for one refresh.
    m_pSoon->setSingleShot(true);
    connect(m_pSoon, &QTimer::timeout, this, &CMainFrame::UpdateCommandUI);
    resize(1024, 768);
}

// The sub-windows and the status bar are deleted by the Qt base class, after this class's own
// members are gone. A signal still connected then would run a handler that reads m_actions or
// m_bars, so the timers and connections are cut while the members are alive.
CMainFrame::~CMainFrame()
{
    // Children closing from here on must not call back into a half-destroyed frame.
    m_pIdle->stop();
    m_pSoon->stop();
    m_pMdi->disconnect(this);
    // Drops whatever connections run from this sub-window to the frame; those between other
    // objects stay.
    for (QMdiSubWindow* w : m_pMdi->subWindowList())
        w->disconnect(this);
    statusBar()->disconnect(this);
}

// Returns the one action of a command and creates it on the first call. Sharing it between menus
// lets a single update of its state show everywhere.
QAction* CMainFrame::MakeAction(int id, const QString& text, const QKeySequence& key)
{
    // On a repeated id the text and key passed in are dropped; the first caller decides both.
    auto it = m_actions.find(id);
    if (it != m_actions.end())
        return it->second;
    auto* action = new QAction(text, this);
    action->setData(id);
    if (!key.isEmpty())
        action->setShortcut(key);
    // Status prompt and tooltip from the string table: "prompt\ntooltip".
    const QString prompt = LoadString(id);
    // The command id doubles as the string id, so a command without a string simply gets no prompt
    // or tooltip of its own.
    if (!prompt.isEmpty()) {
        // For "Saves the drawing\nSave" the status tip is "Saves the drawing" and the tooltip is
        // "Save".
        action->setStatusTip(prompt.section('\n', 0, 0).trimmed());
        const QString tip = prompt.section('\n', 1).trimmed();
        // A prompt with no newline has an empty second part, and the status tip then serves as the
        // tooltip too.
        action->setToolTip(tip.isEmpty() ? action->statusTip() : tip);
    }
    const QIcon icon = CommandIcon(id);
    if (!icon.isNull())
        action->setIcon(icon);
    // The id is captured by value, since the parameter is gone by the time the action fires.
    connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    m_actions[id] = action;
    return action;
}

// Looks up without creating: null for a command that has no action yet.
QAction* CMainFrame::Action(int id) const
{
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

// Fills m_menusNoDoc and m_menusDoc. Entries with the same id in both sets are the same QAction,
// so the set built first gives them their text and key. A text such as "&New\tCtrl+N" is cut to
// "&New" at the end, once all the actions exist.
void CMainFrame::BuildMenus()
{
    struct Item {
        int id; // 0: separator
        const char* text;
        QKeySequence key;
    };
    // An id of 0 adds a separator and never reaches MakeAction, so 0 is free to mean "no command"
    // in CommandForKey.
    const auto fill = [this](QMenu* menu, std::initializer_list<Item> items) {
        for (const Item& item : items) {
            if (item.id == 0)
                menu->addSeparator();
            else
                menu->addAction(MakeAction(item.id, QString::fromUtf8(item.text), item.key));
        }
    };
    // Adds an empty submenu. Each menu set needs its own, and the two pointers are kept so both
    // can be filled later.
    const auto recent = [this](QMenu* file) {
        QMenu* m = file->addMenu(tr("Recent &Files"));
        return m;
    };

    // The frame is the parent of each menu, so a set that is off the menu bar stays alive until it
    // is shown again.
    const auto menu = [this](std::vector<QMenu*>& set, const QString& title) {
        auto* m = new QMenu(title, this);
        set.push_back(m);
        return m;
    };
    // Shared by both menus.
    const std::initializer_list<Item> barItems = {
        {ID_VIEW_COMMON_BAR, "&Common Toolbar", {}},
        {ID_VIEW_GRAPHICS_BAR, "G&raphics Toolbar", {}},
        {ID_VIEW_PLANE_BAR, "&Plane Geometry Toolbar", {}},
        {ID_VIEW_ANALYTIC_BAR, "&Analytic Geometry Toolbar", {}},
        {ID_VIEW_STATUS_BAR, "&Status Toolbar", {}},
    };
    const std::initializer_list<Item> helpItems = {
        {ID_HELP_INDEX, "&Index...", {}}, {ID_HELP, "H&elp...", QKeySequence(Qt::Key_F1)}, {ID_HELP_TIPS, "Tips...", {}},
        {0, "", {}}, {ID_HELP_WEB, "Orvalen Web...", {}}, {ID_APP_ABOUT, "&About Figura...", {}},
    };
    // Menu 128: no drawing open.
    {
        QMenu* file = menu(m_menusNoDoc, tr("&File"));
        fill(file, {{ID_FILE_NEW, "&New\tCtrl+N", QKeySequence(Qt::CTRL | Qt::Key_N)},
                    {ID_FILE_OPEN, "&Open...\tCtrl+O", QKeySequence(Qt::CTRL | Qt::Key_O)},
                    {0, "", {}},
                    {ID_FILE_PRINT_SETUP, "P&rint Setup...", {}},
                    {0, "", {}}});
        m_pRecentNoDoc = recent(file);
        file->addSeparator();
        fill(file, {{ID_APP_EXIT, "E&xit", {}}});
        QMenu* view = menu(m_menusNoDoc, tr("&View"));
        fill(view, barItems);
        QMenu* help = menu(m_menusNoDoc, tr("&Help"));
        fill(help, helpItems);
    }

    // Menu 129: a drawing open.
    {
        QMenu* file = menu(m_menusDoc, tr("&File"));
        // New, Open, Print Setup and Exit already have actions from the other set; here they are
        // only added to a second menu.
        fill(file, {{ID_FILE_NEW, "&New\tCtrl+N", QKeySequence(Qt::CTRL | Qt::Key_N)},
                    {ID_FILE_OPEN, "&Open...\tCtrl+O", QKeySequence(Qt::CTRL | Qt::Key_O)},
                    {ID_FILE_CLOSE, "&Close", {}},
                    {ID_FILE_SAVE, "&Save\tCtrl+S", QKeySequence(Qt::CTRL | Qt::Key_S)},
                    {ID_FILE_SAVE_AS, "S&ave As...", {}},
                    {ID_SAVE_EMF, "Save as EMF...", {}},
                    {0, "", {}},
                    {ID_FILE_PRINT, "&Print...\tCtrl+P", QKeySequence(Qt::CTRL | Qt::Key_P)},
                    {ID_FILE_PRINT_PREVIEW, "Print Pre&view", {}},
                    {ID_FILE_PRINT_SETUP, "P&rint Setup...", {}},
                    {0, "", {}}});
        m_pRecentDoc = recent(file);
        file->addSeparator();
        fill(file, {{ID_APP_EXIT, "E&xit", {}}});

        QMenu* edit = menu(m_menusDoc, tr("&Edit"));
        // An empty key means MakeAction sets no shortcut, even where the text names one, as Delete
        // and Select All do.
        fill(edit, {{ID_EDIT_UNDO, "&Undo\tCtrl + Z", QKeySequence(Qt::CTRL | Qt::Key_Z)},
                    {ID_EDIT_REDO, "&Redo\tCtrl + Y", QKeySequence(Qt::CTRL | Qt::Key_Y)},
                    {0, "", {}},
                    {ID_EDIT_CUT, "Cu&t\tCtrl+X", QKeySequence(Qt::CTRL | Qt::Key_X)},
                    {ID_EDIT_COPY, "&Copy\tCtrl+C", QKeySequence(Qt::CTRL | Qt::Key_C)},
                    {ID_EDIT_PASTE, "&Paste\tCtrl+V", QKeySequence(Qt::CTRL | Qt::Key_V)},
                    {ID_SPECIAL_COPY, "Special Copy\tCtrl+W", QKeySequence(Qt::CTRL | Qt::Key_W)},
                    {ID_EDIT_CLEAR, "&Delete\tDel", {}},
                    {0, "", {}},
                    {ID_ROTATE, "&Rotate", {}},
                    {ID_GROUP, "&Group Object", {}},
                    {ID_HIDE_OBJECT, "&Hide Object", {}},
                    {ID_SHOW_ALL, "&Show All Objects", {}},
                    {ID_SELECT_PARENT, "Select Parent", {}},
                    {ID_SELECT_CHILD, "Select Child", {}},
                    {ID_EDIT_SELECT_ALL, "Select &All\tCtrl + A", {}},
                    {0, "", {}},
                    {ID_LINE_ATTRIBUTE, "Line Attribute...", {}},
                    {ID_CHAR_SIZE, "Char Size...", {}},
                    {ID_FONT, "Font...", {}},
                    {ID_SERIAL_MODE, "Serial &Operation Mode", {}},
                    {ID_REFRESH, "&Refresh\tF5", QKeySequence(Qt::Key_F5)}});

        QMenu* view = menu(m_menusDoc, tr("&View"));
        fill(view, barItems);
        fill(view, {{0, "", {}},
                    {ID_VIEW_VRULER, "&Vertical Ruler", {}},
                    {ID_VIEW_HRULER, "H&orizontal Ruler", {}},
                    {ID_VIEW_FULL_SCREEN, "&Full Screen", {}}});

        QMenu* draw = menu(m_menusDoc, tr("&Draw"));
        fill(draw, {{ID_POINT_ON_LINE, "Point On &Line", {}},
                    {ID_POINT_ON_CIRCLE, "Point On &Circle", {}},
                    {ID_MIDPOINT, "&Midpoint of Line\tCtrl + M", QKeySequence(Qt::CTRL | Qt::Key_M)},
                    {ID_INTERSECTION, "Intersection Point of Lines\tCtrl + J", QKeySequence(Qt::CTRL | Qt::Key_J)},
                    {0, "", {}},
                    {ID_SEGMENT, "&Segment\tCtrl + L", QKeySequence(Qt::CTRL | Qt::Key_L)},
                    {ID_PERPENDICULAR, "&Perpendicular Line\tCtrl + H", QKeySequence(Qt::CTRL | Qt::Key_H)},
                    {ID_PARALLEL, "P&aralell Line", {}},
                    {ID_BISECTOR, "Angular Bisector", {}},
                    {ID_MIDLINE, "Midian Line", {}},
                    {0, "", {}},
                    {ID_TRIANGLE_CIRCUMCIRCLE, "Excircle of Triangle", {}},
                    {ID_OUTER_TANGENT, "Outer Tangent Line of Circles", {}},
                    {ID_INNER_TANGENT, "Inner Tangent Line of Circles", {}},
                    {ID_OBJECT_CIRCUMCIRCLE, "Circumcircle of Object", {}},
                    {ID_OBJECT_INCIRCLE, "Incircle of Object", {}},
                    {ID_ARC_THREE_POINTS, "Arc Through 3 Points", {}},
                    {0, "", {}},
                    {ID_DRAW_TRIANGLE, "Arbitrary Triangle", {}},
                    {ID_DRAW_EQUILATERAL, "Equilateral Triangle", {}},
                    {ID_DRAW_RIGHT_TRIANGLE, "Right-angled Triangle", {}},
                    {ID_DRAW_ISOSCELES, "Siosceles Triangle", {}},
                    {ID_DRAW_ISOSCELES_RIGHT, "Isosceles and Right Triangle", {}},
                    {ID_DRAW_QUADRANGLE, "Quadrangle", {}},
                    {ID_DRAW_REGULAR_POLYGON, "Arbitrary Regular Polygon", {}},
                    {0, "", {}},
                    {ID_MARK, "Mark...\tF11", QKeySequence(Qt::Key_F11)}});

        QMenu* curve = menu(m_menusDoc, tr("&Curve"));
        fill(curve, {{ID_DRAW_COORD_SYSTEM, "&Coordinate", {}},
                     {0, "", {}},
                     {ID_CURVE_LINEAR, "&Linear Equation...", {}},
                     {ID_CURVE_TRIGONOMETRIC, "&Trigonometric...", {}},
                     {ID_CURVE_CONIC, "C&onic Section...", {}},
                     {ID_CURVE_EXP_LOG, "&Exponent and Log...", {}},
                     {ID_CURVE_FUNCTION, "A&rbitrary...", {}},
                     {ID_CURVE_POLAR, "&Polar Coordiante...", {}},
                     {ID_CURVE_PARAMETRIC, "P&arametric...", {}}});

        QMenu* window = menu(m_menusDoc, tr("&Window"));
        fill(window, {{ID_WINDOW_NEW, "&New Window", {}},
                      {ID_WINDOW_CASCADE, "&Cascade", {}},
                      {ID_WINDOW_TILE, "&Tile", {}},
                      {ID_WINDOW_ARRANGE, "&Arrange Icon", {}}});

        QMenu* help = menu(m_menusDoc, tr("&Help"));
        fill(help, helpItems);
    }
    // Menu texts carry their accelerator after a tab: show it through the shortcut.
    for (auto& [id, action] : m_actions)
        action->setText(action->text().section('\t', 0, 0));
    // By now the menu commands have their actions, so a lookup by id finds them.
    m_clipboard.AddShortcuts();
    // Both recent-files submenus must exist before this call.
    UpdateRecentMenu();
}

// Puts one of the two menu sets on the menu bar. It is called on every window activation, so it
// returns early when the right set is already there, which spares the bar a rebuild.
void CMainFrame::ShowMenuFor(bool bDrawingOpen)
{
    // The flag compares as 0 or 1; any other value in m_nMenuShown matches neither set and forces
    // a fill.
    if (m_nMenuShown == int(bDrawingOpen))
        return;
    m_nMenuShown = int(bDrawingOpen);
    // Clearing only takes the menus off the bar; the frame still owns them.
    menuBar()->clear();
    for (QMenu* m : bDrawingOpen ? m_menusDoc : m_menusNoDoc)
        menuBar()->addMenu(m);
}

// Falls back on the last window in the list when the MDI area has no active child, so commands
// still have a target. The list is in creation order, so that is the newest window, not the one
// used last. Null means that no child is open, or that the newest sub-window is not a CChildFrame.
CChildFrame* CMainFrame::ActiveChild() const
{
    if (auto* child = qobject_cast<CChildFrame*>(m_pMdi->activeSubWindow()))
        return child;
    const auto list = m_pMdi->subWindowList();
    return list.isEmpty() ? nullptr : qobject_cast<CChildFrame*>(list.back());
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // The list is a copy, so windows may leave the MDI area while the loop runs.
    for (QMdiSubWindow* w : m_pMdi->subWindowList()) {
        // The first window that refuses to close keeps the whole program open. Windows closed
        // before it stay closed, and no layout is saved.
        if (!w->close()) {
            event->ignore();
            return;
        }
    }
    // The layout saved is the one full screen would come back to, not its bare frame.
    m_bars.SetFullScreen(false);
    QSettings settings;
    // The constructor reads this same key; the two must change together.
    settings.setValue(QStringLiteral("Orvalen/BarLayout"), saveState());
    QMainWindow::closeEvent(event);
}

// Decides which path a command takes in RunCommand and UpdateCommandUI. An id added here also
// needs the right answer from ShellEnabled and a case in RunShellCommand; an id left out goes to
// CSlateCmd and needs an open drawing.
bool CMainFrame::IsShellCommand(int id) const
{
    switch (id) {
    case ID_FILE_NEW: case ID_FILE_OPEN: case ID_FILE_CLOSE: case ID_FILE_SAVE: case ID_FILE_SAVE_AS:
    case ID_APP_EXIT: case ID_WINDOW_NEW: case ID_WINDOW_ARRANGE: case ID_WINDOW_CASCADE: case ID_WINDOW_TILE:
    case ID_VIEW_COMMON_BAR: case ID_VIEW_GRAPHICS_BAR: case ID_VIEW_PLANE_BAR: case ID_VIEW_ANALYTIC_BAR:
    case ID_VIEW_STATUS_BAR: case ID_APP_ABOUT: case ID_EDIT_CLEAR: case ID_SERIAL_MODE: case ID_REFRESH:
    case ID_VIEW_HRULER: case ID_VIEW_VRULER: case ID_VIEW_FULL_SCREEN: case ID_HELP_INDEX: case ID_HELP:
    case ID_FILE_PRINT: case ID_FILE_PRINT_PREVIEW: case ID_FILE_PRINT_SETUP: case ID_SAVE_EMF:
    case ID_LINE_ATTRIBUTE:
        return true;
    default:
        return CFrameClipboard::IsCommand(id);
    }
}

// Sorts the shell commands into those that work with no drawing, Delete with its own conditions,
// the clipboard commands, and the rest, which need only an open drawing. A new command that must
// work without a drawing has to join the first group.
bool CMainFrame::ShellEnabled(int id) const
{
    CChildFrame* child = ActiveChild();
    CSlateDoc* doc = child ? child->GetDocument() : nullptr;
    switch (id) {
    case ID_FILE_NEW: case ID_FILE_OPEN: case ID_APP_EXIT: case ID_APP_ABOUT:
    case ID_VIEW_COMMON_BAR: case ID_VIEW_GRAPHICS_BAR: case ID_VIEW_PLANE_BAR: case ID_VIEW_ANALYTIC_BAR:
    case ID_VIEW_STATUS_BAR: case ID_VIEW_FULL_SCREEN: case ID_HELP_INDEX: case ID_HELP: case ID_FILE_PRINT_SETUP:
        return true;
    case ID_EDIT_CLEAR:
        // Delete needs a selection and waits until a gesture on the drawing has ended.
        return doc && !doc->GetSelection().empty() && !CInteraction::IsGestureInProgress(*doc);
    default:
        // The document passed on may be null here.
        if (CFrameClipboard::IsCommand(id))
            return m_clipboard.IsEnabled(doc, id);
        return doc != nullptr;
    }
}

bool CMainFrame::ShellChecked(int id) const
{
    // A toolbar's id is also its command id, so a non-null result both identifies the command and
    // gives its state.
    if (const QToolBar* bar = m_bars.Toolbar(id))
        return bar->isVisible();
    if (id == ID_VIEW_STATUS_BAR)
        return statusBar()->isVisible();
    if (id == ID_VIEW_FULL_SCREEN)
        return m_bars.IsFullScreen();
    // Each child window has its own rulers, so the check follows the active child and is off
    // without one.
    if (id == ID_VIEW_HRULER || id == ID_VIEW_VRULER) {
        CChildFrame* child = ActiveChild();
        return child && (id == ID_VIEW_HRULER ? child->IsHRulerShown() : child->IsVRulerShown());
    }
    if (id == ID_SERIAL_MODE) {
        CChildFrame* child = ActiveChild();
        return child && child->GetDocument()->m_bSerialMode;
    }
    return false;
}

// Recomputes the state of every action from scratch. An id that neither path knows, or a drawing
// command with no drawing open, keeps the two false defaults and ends up disabled.
void CMainFrame::UpdateCommandUI()
{
    CChildFrame* child = ActiveChild();
    CSlateDoc* doc = child ? child->GetDocument() : nullptr;
    for (auto& [id, action] : m_actions) {
        bool enabled = false;
        bool checked = false;
        if (IsShellCommand(id)) {
            enabled = ShellEnabled(id);
            checked = ShellChecked(id);
        } else if (doc && CSlateCmd(doc).HasCommand(id)) {
            const CSlateCmd cmd(doc);
            enabled = cmd.IsEnabled(id);
            checked = cmd.IsChecked(id);
        }
        action->setEnabled(enabled);
        // An action becomes checkable the first time it is checked and stays so. When a ruler is
        // shown, its action turns checkable and checked; when it is hidden again, checked is false
        // but checkable holds, so the mark is cleared. Commands that are never checked stay plain
        // menu entries.
        const bool checkable = checked || action->isCheckable();
        // Checkable is set before the check, because a QAction shows a check only while it is
        // checkable. setChecked emits toggled and not triggered, so this update never runs a
        // command.
        action->setCheckable(checkable);
        if (checkable)
            action->setChecked(checked);
    }
}

// Merges bursts of requests: the 0 ms timer fires once control is back in the event loop, so ten
// calls within one handler cost one update.
void CMainFrame::UpdateCommandUISoon()
{
    if (!m_pSoon->isActive())
        m_pSoon->start(0);
}

// Searches all the shortcuts of each action, not just the first, and returns the first match in
// the order of m_actions, or 0 when no command has the key.
int CMainFrame::CommandForKey(const QKeySequence& key) const
{
    for (const auto& [id, action] : m_actions)
        if (action->shortcuts().contains(key))
            return id;
    return 0;
}

// True means the command was handed to its handler, not that it changed something: a shell command
// whose dialog was cancelled also returns true. False means it was disabled, unknown, refused by
// CSlateCmd, or had no drawing to act on.
bool CMainFrame::RunCommand(int id)
{
    // The states may be up to one timer tick old, so they are refreshed before the enabled test.
    // Qt has also flipped the check of a checkable action before triggering it, and this puts the
    // real state back.
    UpdateCommandUI();
    QAction* action = Action(id);
    // An id without an action is not stopped here and goes on to the handlers.
    if (action && !action->isEnabled())
        return false;
    if (IsShellCommand(id)) {
        RunShellCommand(id);
    } else if (CChildFrame* child = ActiveChild()) {
        CSlateDoc* doc = child->GetDocument();
        // Lives to the end of this block, so it spans the command and the view update after it.
        CActiveDocScope active(doc);
        CSlateCmd cmd(doc);
        if (!cmd.HasCommand(id) || !cmd.OnCommand(id))
            return false;
        doc->UpdateAllViews(); // also brings the cursor up to date with the tool
        // Comes after the views have been updated, not before.
        doc->ClearDirtyRect();
    } else {
        return false;
    }
    // Shows the outcome at once, for example a new check mark, without waiting for the timer.
    UpdateCommandUI();
    return true;
}

// Carries out the ids listed in IsShellCommand. Child and document may both be null, so cases that
// need a drawing test for it themselves, though RunCommand has normally refused them already.
void CMainFrame::RunShellCommand(int id)
{
    CChildFrame* child = ActiveChild();
    CSlateDoc* doc = child ? child->GetDocument() : nullptr;
    switch (id) {
    case ID_FILE_NEW: OnFileNew(); break;
    case ID_FILE_OPEN: {
        const QString path = GetDialogHost().GetFileName(true, QString::fromLatin1(kFigFilter), QString());
        if (!path.isEmpty())
            OpenFile(path);
        break;
    }
    case ID_FILE_CLOSE:
        // If a window refuses to close, the loop ends and the drawing's remaining windows stay
        // open.
        if (doc) {
            // Every window on the drawing closes; the last one asks to save.
            for (QMdiSubWindow* w : m_pMdi->subWindowList())
                if (auto* c = qobject_cast<CChildFrame*>(w); c && c->GetDocument() == doc && !c->close())
                    break;
        }
        break;
    case ID_FILE_SAVE: if (doc) SaveDocument(doc, false); break;
    case ID_FILE_SAVE_AS: if (doc) SaveDocument(doc, true); break;
    case ID_APP_EXIT: close(); break;
    case ID_WINDOW_NEW:
        // The new window shows the same document, not a copy. With one window already on the
        // drawing, the title gets the suffix ":2".
        if (child)
            AddChild(child->SharedDocument(), TitleFor(doc) + QStringLiteral(":%1").arg(WindowsOn(doc) + 1));
        break;
    case ID_WINDOW_CASCADE: m_pMdi->cascadeSubWindows(); break;
    case ID_WINDOW_TILE:
    case ID_WINDOW_ARRANGE: m_pMdi->tileSubWindows(); break;
    case ID_VIEW_STATUS_BAR: statusBar()->setVisible(!statusBar()->isVisible()); break;
    // ShowRulers sets both rulers at once, so the other one's present state is passed back
    // unchanged.
    case ID_VIEW_HRULER:
        if (child)
            child->ShowRulers(!child->IsHRulerShown(), child->IsVRulerShown());
        break;
    case ID_VIEW_VRULER:
        if (child)
            child->ShowRulers(child->IsHRulerShown(), !child->IsVRulerShown());
        break;
    case ID_VIEW_FULL_SCREEN: m_bars.SetFullScreen(!m_bars.IsFullScreen()); break;
    case ID_HELP_INDEX:
    case ID_HELP: m_bars.ShowHelp(); break;
    case ID_FILE_PRINT: if (doc) PrintDocument(doc); break;
    case ID_FILE_PRINT_PREVIEW: if (doc) PreviewDocument(doc); break;
    case ID_FILE_PRINT_SETUP: PrintSetup(); break;
    case ID_SAVE_EMF: if (doc) SaveAsMetafile(doc); break;
    case ID_APP_ABOUT: {
        GetDialogHost().RunDialog(QStringLiteral("About Figura"), [this] {
            CAboutDialog about(this);
            return about.exec();
        });
        break;
    }
    case ID_EDIT_CLEAR:
        // The view receives this as a press of the Delete key, so the menu command runs through
        // its key handling.
        if (child)
            child->GetView()->KeyDown(VK_DELETE, 1, 0);
        break;
    case ID_SERIAL_MODE:
        if (child)
            child->GetView()->Interaction().ToggleSerialMode();
        break;
    case ID_REFRESH:
        if (child)
            child->GetView()->Refresh();
        break;
    case ID_LINE_ATTRIBUTE: EditDefaultLineAttr(); break; // for objects made from now on
    default:
        // The clipboard commands have no cases of their own and are picked out before the
        // toolbars.
        if (CFrameClipboard::IsCommand(id)) {
            m_clipboard.Run(child, id);
            break;
        }
        // The four toolbar commands end here: their id finds the bar and its visibility is
        // flipped. An id with no bar does nothing.
        if (QToolBar* bar = m_bars.Toolbar(id))
            bar->setVisible(!bar->isVisible());
        break;
    }
}
