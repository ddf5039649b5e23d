// The desktop session around the drawings: start-up, toolbars, rulers, full screen,
// the start-up picture and the manual.
#include "document/SlateDoc.h"
#include "platform/DialogHost.h"
#include "platform/Resolution.h"
#include "shell/HelpWindow.h"
#include "shell/MainFrame.h"
#include "shell/Print.h"
#include "shell/RulerBar.h"
#include "shell/SlateApp.h"
#include "shell/SplashWnd.h"
#include "view/SlateView.h"
#include "ProgramRun.h"

#include <QAction>
#include <QMdiArea>
#include <QMenuBar>
#include <QMimeData>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Settings go to a scratch folder, never to the user's own.
struct ScratchSettings {
    // Being a member, the folder already exists when the constructor body asks for its path, and
    // it is removed together with this object.
    QTemporaryDir dir;
    ScratchSettings()
    {
        // The format and the path are static settings of QSettings and have to be in place before
        // a QSettings object is made: the default constructor uses the default format, and setPath
        // has no effect on objects that already exist. With the order reversed, clear() would
        // empty the user's real settings.
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
        QSettings().clear();
    }
};

// The screen resolution for one test; start-up reads the screen's own.
struct ScreenDpi {
    // The member initialiser runs before the constructor body, so this catches the old resolution
    // before ReadScreenResolution(dpi) replaces it.
    int saved = GetScreenResolution();
    explicit ScreenDpi(int dpi) { ReadScreenResolution(dpi); }
    ~ScreenDpi() { ReadScreenResolution(saved); }
};

// Member order matters here. The settings are redirected before anything else is built, and host
// comes before scope because scope is constructed from it. On the way out the destructor body
// resets the page first, then dpi, scope, host and scratch go in that order. Windows made inside a
// test body are gone before any of this starts.
class AppShell : public testing::Test {
protected:
    ScratchSettings scratch;
    CScriptedDialogHost host;
    CDialogHostScope scope{host};
    // Reading back the value already in force changes nothing by itself, but it records the
    // resolution, so whatever a start-up in the test body sets is undone when the test ends.
    ScreenDpi dpi{GetScreenResolution()};
    // Start-up fixes the page from the default printer; later tests expect A4.
    ~AppShell() override { ComputePageExtent(std::nullopt); }

    // Gives the open drawings as typed frames, in the order the MDI area lists them. Nothing is
    // filtered out: a subwindow of another class would appear as a null entry, so the size of the
    // result is the number of subwindows.
    std::vector<CChildFrame*> Children(CMainFrame& frame)
    {
        std::vector<CChildFrame*> out;
        for (QMdiSubWindow* w : frame.MdiArea()->subWindowList())
            out.push_back(qobject_cast<CChildFrame*>(w));
        return out;
    }
};

// The same number finds a toolbar through Toolbar(), its menu entry through Action() and the
// toggle through RunCommand(), which is why the tests below can loop over kBars with a single id.
constexpr int kCommonBar = 32865, kGraphicsBar = 32866, kPlaneBar = 32867, kAnalyticBar = 32868;
constexpr int kHRuler = 32910, kVRuler = 32911, kFullScreen = 32909;
constexpr int kBars[] = {kCommonBar, kGraphicsBar, kPlaneBar, kAnalyticBar};

} // namespace

// Three sessions run one after another, each in its own block so that the application object is
// destroyed before the next is made. They share one scripted host whose messages add up: the
// single message expected at the end also depends on the first two sessions having reported
// nothing.
TEST_F(AppShell, StartUpWithoutAFileOpensOneEmptyDrawingAndWithAFileOnlyThatOne)
{
    {
        CSlateApp app;
        ASSERT_TRUE(app.InitInstance({}, false));
        const auto children = Children(*app.MainFrame());
        ASSERT_EQ(children.size(), 1u);
        EXPECT_TRUE(children[0]->GetDocument()->GetObjects().empty());
        EXPECT_FALSE(children[0]->GetDocument()->IsModified());
        EXPECT_EQ(app.MainFrame()->ActiveChild(), children[0]);
        EXPECT_TRUE(children[0]->isMaximized());
        // The second argument of InitInstance was false, so there is no start-up picture; the
        // tests that pass true expect one.
        EXPECT_EQ(app.Splash(), nullptr);
    }
    QTemporaryDir dir;
    const QString path = WriteFixture(dir, "segment.fir.hex");
    {
        CSlateApp app;
        ASSERT_TRUE(app.InitInstance({path}, false));
        const auto children = Children(*app.MainFrame());
        ASSERT_EQ(children.size(), 1u);
        EXPECT_EQ(children[0]->GetDocument()->m_strPathName, QFileInfo(path).absoluteFilePath());
        // The text after << is evaluated only when the check fails, that is when the list is not
        // empty, so front() is never called on an empty list.
        EXPECT_TRUE(host.Messages().empty()) << host.Messages().front().toStdString();
        EXPECT_FALSE(children[0]->GetDocument()->GetObjects().empty());
    }
    // A file that cannot be read is reported; the session still starts with a drawing.
    {
        CSlateApp app;
        ASSERT_TRUE(app.InitInstance({dir.filePath("missing.FIR")}, false));
        EXPECT_EQ(Children(*app.MainFrame()).size(), 1u);
        ASSERT_EQ(host.Messages().size(), 1u);
        EXPECT_TRUE(host.Messages()[0].startsWith("Cannot open"));
    }
}

TEST_F(AppShell, FourToolbarsDockInRowsAndTheViewMenuShowsAndHidesThem)
{
    CMainFrame frame;
    // On this screen the frame takes nine tenths of each side: 1280 becomes 1152 and 800 becomes
    // 720, the size checked further down.
    frame.FitToScreen(QRect(0, 0, 1280, 800));
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    const std::map<int, QString> titles = {{kCommonBar, "System"}, {kGraphicsBar, "Plane Geometry"},
                                           {kPlaneBar, "Plane Objects"}, {kAnalyticBar, "Analytic Geometry"}};
    for (const auto& [id, title] : titles) {
        ASSERT_NE(frame.Toolbar(id), nullptr);
        EXPECT_EQ(frame.Toolbar(id)->windowTitle(), title);
        EXPECT_EQ(frame.toolBarArea(frame.Toolbar(id)), Qt::TopToolBarArea);
    }
    QToolBar* system = frame.Toolbar(kCommonBar);
    QToolBar* analytic = frame.Toolbar(kAnalyticBar);
    QToolBar* graphics = frame.Toolbar(kGraphicsBar);
    QToolBar* plane = frame.Toolbar(kPlaneBar);
    // "Analytic Geometry" right of "System" on its row; the other two below, one per row.
    EXPECT_EQ(analytic->y(), system->y());
    // QRect::right() is x + width - 1, so a bar that touches its neighbour starts one pixel beyond
    // it; the comparison also leaves room for a gap.
    EXPECT_GE(analytic->x(), system->geometry().right());
    EXPECT_GT(graphics->y(), system->y());
    EXPECT_GT(plane->y(), graphics->y());

    // The first-start size shows every button of every bar; none hides in an overflow.
    EXPECT_EQ(frame.size(), QSize(1152, 720));
    for (int id : kBars) {
        QToolBar* bar = frame.Toolbar(id);
        for (QAction* a : bar->actions()) {
            if (a->isSeparator())
                continue;
            // A tool bar that is too short hides the buttons that do not fit and offers them
            // through its extension arrow, so the visibility of the button widget itself tells
            // whether the bar had room for it.
            QWidget* button = bar->widgetForAction(a);
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(button->isVisible()) << id << " " << a->toolTip().toStdString();
        }
    }

    // UpdateCommandUI is called once per bar, before the first toggle. The checks after each
    // RunCommand follow without another call, so running the command has to refresh the check mark
    // itself. Hiding and then showing leaves all bars visible for the next round.
    for (int id : kBars) {
        frame.UpdateCommandUI();
        EXPECT_TRUE(frame.Action(id)->isEnabled());
        EXPECT_TRUE(frame.Action(id)->isChecked());
        ASSERT_TRUE(frame.RunCommand(id));
        EXPECT_FALSE(frame.Toolbar(id)->isVisible());
        EXPECT_FALSE(frame.Action(id)->isChecked());
        ASSERT_TRUE(frame.RunCommand(id));
        EXPECT_TRUE(frame.Toolbar(id)->isVisible());
        EXPECT_TRUE(frame.Action(id)->isChecked());
    }
}

TEST_F(AppShell, AFirstStartShowsEveryButtonOnThisScreen)
{
    CSlateApp app;
    ASSERT_TRUE(app.InitInstance({}, false));
    CMainFrame* frame = app.MainFrame();
    // The scratch settings start out empty, and the test depends on it: with a stored layout the
    // size would say nothing about a first start.
    ASSERT_FALSE(frame->HasSavedLayout());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(frame->width(), screen.width());
    // The width may lie anywhere from nine tenths to the whole of the available screen, because
    // the rows of buttons can need more than nine tenths. The product is formed before the
    // division, so 1366 gives 12294 / 10 = 1229.
    EXPECT_GE(frame->width(), screen.width() * 9 / 10);
    for (int id : kBars)
        for (QAction* a : frame->Toolbar(id)->actions())
            if (!a->isSeparator()) {
                EXPECT_TRUE(frame->Toolbar(id)->widgetForAction(a)->isVisible()) << id;
            }
}

TEST_F(AppShell, AnalyticGeometryTakesARowOfItsOwnWhenItDoesNotFitBesideSystem)
{
    CMainFrame frame;
    // Size hints can be read before the frame is shown, so the screen width is derived from the
    // very bars being laid out and not from a fixed pixel count that another font or style would
    // upset.
    const int both = frame.Toolbar(kCommonBar)->sizeHint().width() + frame.Toolbar(kAnalyticBar)->sizeHint().width();
    // A screen too narrow for the two side by side (and for "Plane Geometry" as well).
    frame.FitToScreen(QRect(0, 0, both, 700));
    // The frame takes the full width here instead of nine tenths of it, since the bars need all
    // the room there is.
    EXPECT_EQ(frame.width(), both);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    EXPECT_GT(frame.Toolbar(kAnalyticBar)->y(), frame.Toolbar(kCommonBar)->y());
    for (QAction* a : frame.Toolbar(kAnalyticBar)->actions())
        EXPECT_TRUE(frame.Toolbar(kAnalyticBar)->widgetForAction(a)->isVisible());
}

TEST_F(AppShell, RulersAreFiveMillimetresThickAndTakeNoRoomWhenHidden)
{
    // Set before the frame is built and restored after it is destroyed, because the rulers take
    // their thickness from the screen resolution: 50 tenths of a millimetre * 96 / 254 = 18.9,
    // rounded to 19.
    ScreenDpi at96(96);
    CMainFrame frame;
    frame.resize(900, 700);
    frame.show();
    CChildFrame* child = frame.OnFileNew();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    CRulerBar* h = child->HorizontalRuler();
    CRulerBar* v = child->VerticalRuler();
    EXPECT_EQ(h->Id(), 101);
    EXPECT_EQ(v->Id(), 102);
    EXPECT_EQ(h->Alignment(), CRulerBar::Top);
    EXPECT_EQ(v->Alignment(), CRulerBar::Left);
    EXPECT_EQ(h->height(), 19); // 5 mm at 96 dpi
    EXPECT_EQ(v->width(), 19);
    CSlateView* view = child->GetView();
    const QRect withBoth = view->geometry();
    EXPECT_EQ(withBoth.topLeft(), QPoint(19, 19));
    EXPECT_EQ(h->x(), 19);  // the top ruler starts right of the left one
    EXPECT_EQ(v->y(), 0);   // which runs the full height
    EXPECT_EQ(h->width(), withBoth.width());

    frame.UpdateCommandUI();
    EXPECT_TRUE(frame.Action(kHRuler)->isChecked());
    EXPECT_TRUE(frame.Action(kVRuler)->isChecked());
    ASSERT_TRUE(frame.RunCommand(kHRuler));
    EXPECT_FALSE(child->IsHRulerShown());
    EXPECT_EQ(h->Thickness(), 0);
    EXPECT_FALSE(h->isVisible());
    EXPECT_FALSE(frame.Action(kHRuler)->isChecked());
    // Only the top edge moves: it goes from 19 up to 0 and the view grows by 19, while the left,
    // right and bottom edges stay where they were.
    EXPECT_EQ(view->geometry(), withBoth.adjusted(0, -19, 0, 0));
    ASSERT_TRUE(frame.RunCommand(kVRuler));
    EXPECT_EQ(view->geometry(), withBoth.adjusted(-19, -19, 0, 0));
    EXPECT_FALSE(frame.Action(kVRuler)->isChecked());
    ASSERT_TRUE(frame.RunCommand(kHRuler));
    ASSERT_TRUE(frame.RunCommand(kVRuler));
    EXPECT_EQ(view->geometry(), withBoth);
    EXPECT_EQ(h->height(), 19);
    EXPECT_TRUE(frame.Action(kHRuler)->isChecked());

    // Each window keeps its own flags; with no window the commands are off.
    CChildFrame* second = frame.OnFileNew();
    // The command acts on the active window, which is the one just opened; the first one must keep
    // its ruler.
    ASSERT_TRUE(frame.RunCommand(kVRuler));
    EXPECT_FALSE(second->IsVRulerShown());
    EXPECT_TRUE(child->IsVRulerShown());
    child->close();
    second->close();
    // Runs the event loop so that whatever closing the two windows has posted is done before the
    // commands are asked for their state.
    QTest::qWait(10);
    frame.UpdateCommandUI();
    EXPECT_FALSE(frame.Action(kHRuler)->isEnabled());
    EXPECT_FALSE(frame.RunCommand(kVRuler));
}

TEST_F(AppShell, RulerTicksFollowTheScrollPosition)
{
    ScreenDpi at96(96);
    using T = CRulerBar::Tick;
    // A Tick reads as number, position, length and whether it carries a figure. The number counts
    // millimetres, and a millimetre is 144 / 25.4 = 5.67 units, so the spacing follows the 144
    // units per inch of the drawing and not the 96 dpi of the screen.
    CRulerBar h(CRulerBar::Top, 101);
    h.resize(120, 19);
    h.SetScrollPos(100);
    // Tick k at k * 10 * 1440 / 2540 (rounded) + 1 - 100; those left of 0 are skipped.
    std::vector<T> ticks = h.Ticks();
    // Ticks 18 to 38 make 21. Tick 17 falls out on the left: 17 * 14400 / 2540 = 96.4, rounded to
    // 96, and 96 + 1 - 100 = -3.
    ASSERT_EQ(ticks.size(), 21u);
    EXPECT_EQ(ticks.front(), (T{18, 3, 5, false}));   // 102 + 1 - 100
    EXPECT_EQ(ticks[2], (T{20, 14, 15, true}));       // 113: a centimetre, numbered
    EXPECT_EQ(ticks[7], (T{25, 43, 10, false}));      // 142: a half centimetre
    EXPECT_EQ(ticks.back(), (T{38, 116, 5, false}));  // 215; 39 would be at 122 > 120
    h.SetScrollPos(0);
    EXPECT_EQ(h.Ticks().front(), (T{0, 1, 15, true}));

    CRulerBar v(CRulerBar::Left, 102);
    v.resize(19, 100);
    // The left ruler runs the full height, beside the top ruler as well, so its zero has to be
    // moved down by the 19 pixels of that ruler. Unscrolled, tick 0 then lies at 0 + 19 + 1 = 20,
    // level with the start of the view, instead of at 1.
    v.SetLeadIn(19);
    v.SetScrollPos(50);
    // offset + 19 + 1 - 50; those above the top ruler are skipped, and those past the
    // height less 3.
    ticks = v.Ticks();
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks.front(), (T{9, 21, 5, false}));  // 51 + 20 - 50; 8 would be at 15 < 19
    EXPECT_EQ(ticks[1], (T{10, 27, 19, true}));    // a centimetre crosses the whole ruler
    EXPECT_EQ(ticks.back(), (T{22, 95, 5, false}));   // 125 - 30; 23 would be at 100 > 97
    for (const T& t : ticks)
        EXPECT_GE(t.pos, 19);
}

TEST_F(AppShell, RulersScrollWithTheView)
{
    CMainFrame frame;
    frame.resize(700, 500);
    frame.show();
    CChildFrame* child = frame.OnFileNew();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    CSlateView* view = child->GetView();
    // A scroll bar clamps setValue to its range, so the view must have been laid out and given its
    // range before 100 and 410 can be set.
    QTest::qWait(20);
    view->horizontalScrollBar()->setValue(100);
    view->verticalScrollBar()->setValue(410);
    EXPECT_EQ(child->HorizontalRuler()->ScrollPos(), 100);
    EXPECT_EQ(child->VerticalRuler()->ScrollPos(), 410);
    // The same first tick as for the ruler tested on its own at position 100: 102 + 1 - 100 = 3.
    // The greater width here affects only where the ticks end.
    EXPECT_EQ(child->HorizontalRuler()->Ticks().front(), (CRulerBar::Tick{18, 3, 5, false}));
}

TEST_F(AppShell, FullScreenTakesEverythingAwayAndGivesItBackAsItWas)
{
    CMainFrame frame;
    frame.resize(900, 650);
    frame.move(40, 30);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    CChildFrame* child = frame.OnFileNew();
    // Start from a mixed state: one bar and one ruler off.
    ASSERT_TRUE(frame.RunCommand(kPlaneBar));
    ASSERT_TRUE(frame.RunCommand(kVRuler));
    // Taken after the two toggles and before the first switch, so it is the state both rounds have
    // to return to.
    const QRect placement = frame.geometry();
    const Qt::WindowStates state = frame.windowState();

    // The second round shows that leaving the mode put back a state that can be saved and restored
    // again, not merely one that looks right once.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        frame.UpdateCommandUI();
        EXPECT_TRUE(frame.Action(kFullScreen)->isEnabled());
        EXPECT_FALSE(frame.Action(kFullScreen)->isChecked());
        ASSERT_TRUE(frame.RunCommand(kFullScreen));
        // IsFullScreen is the frame's own mode and isFullScreen is Qt's window state. They are
        // checked as a pair because either could change without the other.
        EXPECT_TRUE(frame.IsFullScreen());
        EXPECT_TRUE(frame.isFullScreen());
        EXPECT_TRUE(frame.Action(kFullScreen)->isChecked());
        for (int id : kBars)
            EXPECT_FALSE(frame.Toolbar(id)->isVisible());
        EXPECT_FALSE(frame.statusBar()->isVisible());
        EXPECT_FALSE(child->IsHRulerShown());
        EXPECT_FALSE(child->IsVRulerShown());
        EXPECT_TRUE(frame.menuBar()->isVisible()); // the way back out

        // Escape belongs to the drawing, not to the mode.
        QTest::keyClick(child->GetView(), Qt::Key_Escape);
        EXPECT_TRUE(frame.IsFullScreen());

        ASSERT_TRUE(frame.RunCommand(kFullScreen));
        EXPECT_FALSE(frame.IsFullScreen());
        EXPECT_FALSE(frame.isFullScreen());
        EXPECT_FALSE(frame.Action(kFullScreen)->isChecked());
        EXPECT_TRUE(frame.Toolbar(kCommonBar)->isVisible());
        EXPECT_TRUE(frame.Toolbar(kGraphicsBar)->isVisible());
        // This bar was hidden before the switch. Showing all bars on the way out would pass the
        // neighbouring checks and fail this one, as with the vertical ruler below.
        EXPECT_FALSE(frame.Toolbar(kPlaneBar)->isVisible());
        EXPECT_TRUE(frame.Toolbar(kAnalyticBar)->isVisible());
        EXPECT_TRUE(frame.statusBar()->isVisible());
        EXPECT_TRUE(child->IsHRulerShown());
        EXPECT_FALSE(child->IsVRulerShown());
        // The window system may deliver the restored geometry and state through later events, so
        // they are compared only after the event loop has run.
        QTest::qWait(20);
        EXPECT_EQ(frame.geometry(), placement);
        EXPECT_EQ(frame.windowState(), state);
    }

    // Full screen needs no drawing, and a window closed meanwhile is no trouble.
    ASSERT_TRUE(frame.RunCommand(kFullScreen));
    // Entering the mode hid this window's rulers, so leaving it must manage without the window
    // they belonged to. The next switch then runs with no drawing open at all.
    child->close();
    QTest::qWait(10);
    ASSERT_TRUE(frame.RunCommand(kFullScreen));
    EXPECT_FALSE(frame.IsFullScreen());
    ASSERT_TRUE(frame.RunCommand(kFullScreen));
    EXPECT_TRUE(frame.IsFullScreen());
    ASSERT_TRUE(frame.RunCommand(kFullScreen));
}

// In full screen all four bars are hidden, so storing the layout as it stands at closing would
// bring none of them back. Three visible bars and a hidden analytic one show that the earlier
// layout was stored. The first frame is destroyed before the second is built, and both use the
// same scratch settings.
TEST_F(AppShell, ClosingInFullScreenSavesTheLayoutFullScreenCameFrom)
{
    {
        CMainFrame frame;
        frame.show();
        ASSERT_TRUE(frame.RunCommand(kAnalyticBar)); // hidden by the user
        ASSERT_TRUE(frame.RunCommand(kFullScreen));
        EXPECT_TRUE(frame.close());
    }
    CMainFrame next;
    next.show();
    EXPECT_TRUE(next.HasSavedLayout());
    EXPECT_TRUE(next.Toolbar(kCommonBar)->isVisible());
    EXPECT_TRUE(next.Toolbar(kGraphicsBar)->isVisible());
    EXPECT_TRUE(next.Toolbar(kPlaneBar)->isVisible());
    EXPECT_FALSE(next.Toolbar(kAnalyticBar)->isVisible());
}

TEST_F(AppShell, DrawingsDroppedOnTheWindowOpen)
{
    QTemporaryDir dir;
    const QString path = WriteFixture(dir, "segment.fir.hex");
    CMainFrame frame;
    frame.show();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    // In a real drag Qt sends a drop only after the enter event was accepted. Sent by hand, the
    // two events are independent, so acceptance is checked on its own.
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame, &drop);
    // A bare CMainFrame starts without a drawing, so an active child can only have come from the
    // drop.
    ASSERT_NE(frame.ActiveChild(), nullptr);
    EXPECT_EQ(frame.ActiveChild()->GetDocument()->m_strPathName, QFileInfo(path).absoluteFilePath());
}

TEST_F(AppShell, TheStartUpPictureGoesAtTheFirstKeyWithoutTheKeyActing)
{
    CSlateApp app;
    ASSERT_TRUE(app.InitInstance({}, true));
    CMainFrame* frame = app.MainFrame();
    CSplashWnd* splash = app.Splash();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_TRUE(splash->IsTimerRunning());
    EXPECT_EQ(splash->size(), CSplashWnd::Picture(splash->palette()).size());
    EXPECT_EQ(splash->geometry().center(), QGuiApplication::primaryScreen()->geometry().center());
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));

    // Ctrl+N would open a second drawing.
    ASSERT_EQ(Children(*frame).size(), 1u);
    // The key is sent to the frame and not to the picture, so it has to be caught on its way. The
    // picture may be deleted as a result: from here on ask app.Splash() and do not use the local
    // pointer.
    QTest::keyClick(frame, Qt::Key_N, Qt::ControlModifier);
    QTest::qWait(10);
    EXPECT_EQ(app.Splash(), nullptr);
    EXPECT_EQ(Children(*frame).size(), 1u);
    // The next one acts.
    QTest::keyClick(frame, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(Children(*frame).size(), 2u);
}

TEST_F(AppShell, TheStartUpPictureGoesAtTheFirstClickWithoutTheClickActing)
{
    CSlateApp app;
    ASSERT_TRUE(app.InitInstance({}, true));
    CMainFrame* frame = app.MainFrame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    CChildFrame* child = frame->ActiveChild();
    CSlateDoc* doc = child->GetDocument();
    ASSERT_TRUE(frame->RunCommand(32774)); // the point tool
    QWidget* client = child->GetView()->viewport();
    // A click followed by a double click is what an impatient user does. With the point tool
    // armed, any part of it that reached the view could place a point, so the whole gesture has to
    // be swallowed and not just the first press.
    QTest::mouseClick(client, Qt::LeftButton, Qt::NoModifier, QPoint(120, 90));
    QTest::mouseDClick(client, Qt::LeftButton, Qt::NoModifier, QPoint(120, 90));
    // Waits past the double-click time so that the later click at the same spot counts as a new
    // single click and not as a continuation of this gesture.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    EXPECT_EQ(app.Splash(), nullptr);
    EXPECT_TRUE(doc->GetObjects().empty());
    // Afterwards clicks reach the drawing again.
    QTest::mouseClick(client, Qt::LeftButton, Qt::NoModifier, QPoint(120, 90));
    EXPECT_EQ(doc->GetObjects().size(), 1u);
}

TEST_F(AppShell, TheStartUpPictureGoesWhenItsTimeIsUp)
{
    // Allocated with new and never deleted here, because the picture deletes itself once it has
    // closed. QPointer turns null at that moment, which is what the wait looks for.
    auto* splash = new CSplashWnd;
    QPointer<CSplashWnd> watch(splash);
    bool closed = false;
    QObject::connect(splash, &CSplashWnd::closed, [&] { closed = true; });
    splash->show();
    splash->StartTimer(30);
    // The timer is set to 30 ms; the 2000 ms are only an upper limit for a slow machine, and the
    // wait returns as soon as the condition holds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return watch.isNull(); }, 2000));
    EXPECT_TRUE(closed);
}

TEST_F(AppShell, F1AndBothHelpCommandsOpenTheManual)
{
    CMainFrame frame;
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    EXPECT_EQ(frame.HelpWindow(), nullptr);
    QTest::keyClick(&frame, Qt::Key_F1);
    CHelpWindow* help = frame.HelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->Browser()->source().toLocalFile().endsWith("manual/index.html"));
    // The source alone would be set even for a page without content; a title shows that the page
    // was loaded and parsed.
    EXPECT_FALSE(help->Browser()->documentTitle().isEmpty());
    EXPECT_TRUE(host.Messages().empty());

    // Following a link and asking again comes back to the first page.
    help->Browser()->setSource(QUrl::fromLocalFile(QFileInfo(help->Browser()->source().toLocalFile()).dir().filePath("files.html")));
    EXPECT_TRUE(help->Browser()->source().toLocalFile().endsWith("files.html"));
    for (int id : {57666, 57670}) {
        // Moves away from the first page in each round. The previous command has already gone back
        // there, so without this step the second one would pass without doing anything.
        help->Browser()->setSource(QUrl::fromLocalFile(QFileInfo(help->Browser()->source().toLocalFile()).dir().filePath("files.html")));
        frame.UpdateCommandUI();
        EXPECT_TRUE(frame.Action(id)->isEnabled());
        ASSERT_TRUE(frame.RunCommand(id));
        // The window is reused: the pointer taken after F1 must still be the current one.
        EXPECT_EQ(frame.HelpWindow(), help);
        EXPECT_TRUE(help->Browser()->source().toLocalFile().endsWith("manual/index.html"));
    }
}

TEST_F(AppShell, AMissingManualIsReportedByName)
{
    QTemporaryDir empty;
    SetManualFolders({empty.path()});
    CMainFrame frame;
    EXPECT_TRUE(frame.RunCommand(57670));
    // The folder list outlives the test, so it is reset before the first ASSERT, which could
    // otherwise leave early and let later tests search the empty folder.
    SetManualFolders({});
    EXPECT_EQ(frame.HelpWindow(), nullptr);
    ASSERT_EQ(host.Messages().size(), 1u);
    EXPECT_TRUE(host.Messages()[0].startsWith("The Figura manual was not found"));
    EXPECT_TRUE(host.Messages()[0].contains(QDir::toNativeSeparators(empty.path())));
}

TEST(Manual, EveryPageLinkAndPictureResolvesAndEveryPictureHasItsScript)
{
    const QDir manual(QStringLiteral(FIGURA_ROOT "/docs/manual"));
    const QStringList pages = manual.entryList({"*.html"}, QDir::Files);
    ASSERT_TRUE(pages.contains("index.html"));
    // Captures the target up to a '#' and drops the fragment: href="files.html#open" gives
    // files.html, while href="#top" gives an empty string, which is skipped below as a link within
    // the page. Targets with a ':' carry a scheme and are skipped too, as they name no file of the
    // manual.
    const QRegularExpression ref(QStringLiteral("(?:href|src)=\"([^\"#]*)(?:#[^\"]*)?\""));
    QSet<QString> linkedFromIndex;
    QSet<QString> pictures;
    for (const QString& page : pages) {
        QFile f(manual.filePath(page));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(html.contains("<title>")) << page.toStdString();
        for (const QRegularExpressionMatch& m : ref.globalMatch(html)) {
            const QString target = m.captured(1);
            if (target.isEmpty() || target.contains(':'))
                continue;
            EXPECT_TRUE(QFileInfo::exists(manual.filePath(target))) << page.toStdString() << " -> " << target.toStdString();
            if (page == "index.html")
                linkedFromIndex.insert(target);
            // Stored by base name, so pictures/road.png becomes road and can be compared with the
            // names of the scripts.
            if (target.startsWith("pictures/"))
                pictures.insert(QFileInfo(target).completeBaseName());
        }
    }
    for (const QString& page : pages)
        if (page != "index.html") {
            EXPECT_TRUE(linkedFromIndex.contains(page)) << page.toStdString() << " is not in the contents";
        }
    // Each picture is made by the script of the same name, which exports it.
    for (const QString& name : manual.entryList({"*.png"}, QDir::Files, QDir::Name) + QDir(manual.filePath("pictures")).entryList({"*.png"})) {
        const QString base = QFileInfo(name).completeBaseName();
        QFile script(manual.filePath("scripts/" + base + ".txt"));
        ASSERT_TRUE(script.open(QIODevice::ReadOnly)) << base.toStdString();
        // The export path is written relative to the scripts folder, hence the step up before
        // pictures.
        EXPECT_TRUE(script.readAll().contains(QStringLiteral("export ../pictures/%1.png").arg(base).toUtf8()));
        EXPECT_TRUE(pictures.contains(base)) << base.toStdString() << " is shown on no page";
    }
}

TEST(PrintMode, PrintsOnePageOrSaysWhyNot)
{
    QTemporaryDir dir;
    // Status 2 stands for a wrong command line, here no file and then two files; status 1 means
    // the command line was accepted but nothing could be printed.
    EXPECT_EQ(Figura({"--print"}).status, 2);
    EXPECT_EQ(Figura({"--print", "a.FIR", "b.FIR"}).status, 2);
    const ProgramRun missing = Figura({"--print", dir.filePath("missing.FIR")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.contains("missing.FIR"));
    // Tried only where there is no default printer, because elsewhere this run would send a real
    // page to it.
    if (QPrinterInfo::defaultPrinter().isNull()) {
        const ProgramRun noPrinter = Figura({"--print", WriteFixture(dir, "segment.fir.hex")});
        EXPECT_EQ(noPrinter.status, 1);
        EXPECT_TRUE(noPrinter.err.contains("no default printer")) << noPrinter.err.toStdString();
        EXPECT_TRUE(noPrinter.out.isEmpty());
    }

    // The job itself, on a PDF printer: one page, and the screen's resolution is back after.
    CSlateDoc doc;
    ASSERT_TRUE(doc.LoadFile(WriteFixture(dir, "segment.fir.hex"), nullptr));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("out.pdf"));
    QString error;
    ASSERT_TRUE(PrintDrawing(doc, printer, &error)) << error.toStdString();
    EXPECT_EQ(GetDrawingResolution(), 144);
    QFile pdf(dir.filePath("out.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // The character after "/Page" is part of the search because the node that holds the page tree
    // has the type /Pages, which a plain search would count as well. Newline, carriage return and
    // space are the separators looked for.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 1);
}
