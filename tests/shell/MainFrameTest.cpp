#include "analytic/XyCoordSystem.h"
#include "analytic/XyExprCurves.h"
#include "document/SlateDoc.h"
#include "plane/lines/Lines.h"
#include "plane/base/PgFigure.h"
#include "plane/points/Points.h"
#include "platform/Archive.h"
#include "platform/MemFile.h"
#include "platform/DialogHost.h"
#include "platform/Resolution.h"
#include "shell/MainFrame.h"
#include "view/SlateView.h"
#include "shell/ShellIds.h"

#include "TestDisk.h"
#include "TestDrawing.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QFileInfo>
#include <QSettings>
#include <QStatusBar>
#include <QMdiArea>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
// Searches the whole widget tree and returns the first action whose text begins with the prefix,
// or null. The mnemonic ampersand is part of the text and must be given; an ellipsis or shortcut
// after the name does not matter.
QAction* FindAction(QWidget* w, const QString& prefix)
{
    for (QAction* a : w->findChildren<QAction*>())
        if (a->text().startsWith(prefix))
            return a;
    return nullptr;
}
} // namespace

TEST(MainFrame, NewDrawingShowsTheWhitePageInAScrollingView)
{
    // The page size is settled before the frame exists, because the scroll ranges checked below
    // are derived from it.
    ComputePageExtent(std::nullopt);
    CMainFrame frame;
    frame.resize(800, 600);
    frame.show();
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Orvalen  Figura"));

    QAction* newAction = FindAction(&frame, "&New");
    ASSERT_NE(newAction, nullptr);
    newAction->trigger();
    CChildFrame* child = frame.ActiveChild();
    ASSERT_NE(child, nullptr);
    CSlateView* view = child->GetView();
    // Pending show and layout events are handled first, so the viewport has its final size. The
    // repaint() that follows paints at once, which fills the back buffer before its pixel is read.
    QTest::qWait(10);
    view->viewport()->repaint();

    // The page is the scroll size: the ranges end where the page does.
    const QSize client = view->viewport()->size();
    // With a page 1000 wide and a client area 780 wide the range ends at 220; a page narrower than
    // the client area gives 0, never a negative range.
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), std::max(0, GetPageWidth() - client.width()));
    EXPECT_EQ(view->verticalScrollBar()->maximum(), std::max(0, GetPageHeight() - client.height()));
    EXPECT_EQ(view->BackBuffer().pixel(5, 5), qRgb(255, 255, 255));

    // Scrolled to the far corner, the view converts client points by the scroll only.
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    // Read after both bars have moved. With a scroll of (220, 40), client point (10, 10) becomes
    // (230, 50).
    const CPoint s = view->GetScrollPosition();
    EXPECT_EQ(view->ClientToDoc(CPoint(10, 10)), CPoint(s.x + 10, s.y + 10));
    EXPECT_EQ(CSlateDoc::GetActive(), child->GetDocument());

    child->close();
    // Gives the event loop time to finish the closing. The child pointer is not used after this.
    QTest::qWait(10);
    EXPECT_EQ(frame.ActiveChild(), nullptr);
}

TEST(MainFrame, AFileThatCannotBeReadOpensNothingAndSaysWhy)
{
    CScriptedDialogHost host;
    CDialogHostScope scope(host);
    QTemporaryDir dir;
    const QString damaged = dir.filePath("damaged.FIR");
    const QString foreign = dir.filePath("foreign.FIR");
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The length is passed explicitly because the data contains zero bytes; the overload
        // taking a plain C string would stop right after "FI". The enclosing block closes both
        // files, so their contents are on disk before OpenFile() reads them.
        f.write(QByteArray("FI\0\2\0\1\0\0\0\0\0\0\0\xE8\3", 15));
        QFile g(foreign);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write("FI\0\3\0\0\0\0\0\0\0\0\0", 13);
    }
    CMainFrame frame;
    EXPECT_EQ(frame.OpenFile(damaged), nullptr);
    EXPECT_EQ(frame.OpenFile(foreign), nullptr);
    EXPECT_EQ(frame.OpenFile(dir.filePath("missing.FIR")), nullptr);
    // A failed open must not leave an empty child window behind.
    EXPECT_TRUE(frame.MdiArea()->subWindowList().isEmpty());
    // One message for each attempt, in the order of the calls; the fatal check protects the
    // indexing below.
    ASSERT_EQ(host.Messages().size(), 3u);
    EXPECT_TRUE(host.Messages()[0].contains("damaged"));
    EXPECT_EQ(host.Messages()[1], "This File is not Figura Format!");
    EXPECT_TRUE(host.Messages()[2].startsWith("Cannot open"));
}

namespace {

// Settings go to a scratch folder, never to the user's own.
struct ScratchSettings {
    QTemporaryDir dir;
    ScratchSettings()
    {
        // QSettings() without arguments uses the default format, and setPath() redirects just the
        // format it names, so both calls are needed. They change static state of QSettings, so
        // this must run before the frame is created.
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
        QSettings().clear();
    }
};

// Titles are listed in menu bar order with their ampersands. Hidden actions would be listed too,
// so a menu that should be gone has to be off the bar, not merely invisible.
QStringList MenuTitles(QMainWindow& w)
{
    QStringList titles;
    for (QAction* a : w.menuBar()->actions())
        titles << a->text();
    return titles;
}

} // namespace

TEST(MainFrame, TwoMenusFollowWhetherADrawingIsOpen)
{
    ScratchSettings scratch;
    CScriptedDialogHost host;
    CDialogHostScope scope(host);
    CMainFrame frame;
    frame.show();
    EXPECT_EQ(MenuTitles(frame), (QStringList{"&File", "&View", "&Help"}));
    ASSERT_TRUE(frame.RunCommand(57600));
    EXPECT_EQ(MenuTitles(frame), (QStringList{"&File", "&Edit", "&View", "&Draw", "&Curve", "&Window", "&Help"}));
    // The menu titles change together with the window, but enabled states are read after an
    // explicit refresh, so the test does not depend on idle timing.
    frame.UpdateCommandUI();
    EXPECT_FALSE(frame.Action(32785)->isEnabled()); // Segment needs two points
    EXPECT_TRUE(frame.Action(32774)->isEnabled());  // the point tool is always there
    EXPECT_TRUE(frame.Action(32773)->isEnabled());  // and so is the circle tool
    EXPECT_EQ(frame.Action(32774)->toolTip(), "Point");
    ASSERT_TRUE(frame.RunCommand(32774));
    frame.UpdateCommandUI();
    EXPECT_TRUE(frame.Action(32774)->isChecked());
    frame.ActiveChild()->close();
    QTest::qWait(10);
    EXPECT_EQ(MenuTitles(frame), (QStringList{"&File", "&View", "&Help"}));
}

TEST(MainFrame, SaveCloseAndReopenGiveTheSameDrawing)
{
    ScratchSettings scratch;
    CScriptedDialogHost host;
    CDialogHostScope scope(host);
    CMainFrame frame;
    frame.show();
    CChildFrame* child = frame.OnFileNew();
    CSlateDoc* doc = child->GetDocument();
    {
        // The objects are built while doc is the active document. The raw pointers are handed on
        // to the document and the figure and are not deleted here.
        CActiveDocScope active(doc);
        auto* f = new CPgFigure(true);
        doc->AddObject(f);
        f->AddChild(new CPgFreePoint(true, 120, 80));
        // Set by hand because this edit bypasses the commands, and the question on closing depends
        // on the flag.
        doc->SetModifiedFlag();
    }
    CMemFile before;
    {
        // The inner block ends the archive before the bytes are used. This snapshot is taken
        // before saving and serves as the reference for the reopened drawing.
        CArchive ar(before, CArchive::store);
        doc->Serialize(ar);
    }

    // Closing a modified drawing asks; Cancel keeps it open.
    host.QueueMessageAnswer(IDCANCEL);
    EXPECT_FALSE(child->close());
    EXPECT_EQ(frame.ActiveChild(), child);

    QTemporaryDir dir;
    const QString path = dir.filePath("drawing.FIR");
    host.QueueFileName(path);
    ASSERT_TRUE(frame.RunCommand(57604)); // Save As
    EXPECT_FALSE(doc->IsModified());
    // value(0) gives an empty string for an empty list, so a missing entry fails the comparison
    // instead of indexing out of range.
    EXPECT_EQ(frame.RecentFiles().value(0), QFileInfo(path).absoluteFilePath());
    EXPECT_TRUE(child->close()); // saved: no question
    QTest::qWait(10);
    ASSERT_EQ(frame.ActiveChild(), nullptr);

    CChildFrame* reopened = frame.OpenFile(path);
    ASSERT_NE(reopened, nullptr);
    CMemFile after;
    {
        CArchive ar(after, CArchive::store);
        reopened->GetDocument()->Serialize(ar);
    }
    EXPECT_EQ(after.Data(), before.Data());
    EXPECT_EQ(reopened->windowTitle(), "drawing.FIR");
}

namespace {
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Something new for the drawing to save: a coordinate system.
void Change(CSlateDoc* doc)
{
    CActiveDocScope active(doc);
    auto* sys = new CXyCoordSystem(true);
    sys->SetBoundRect(0, 0, 600, 400);
    doc->AddObject(sys);
    doc->SetModifiedFlag();
}
} // namespace

// A save the disk refuses is told in a message box; the file on disk, the drawing's
// name, its window's title and its modified flag all stay as they were.
class MainFrameSaveRefused : public testing::TestWithParam<DiskFault> {};

TEST_P(MainFrameSaveRefused, SaveAndSaveAsSayWhyAndKeepTheFileTheNameAndTheModifiedFlag)
{
    ScratchSettings scratch;
    CScriptedDialogHost host;
    CDialogHostScope scope(host);
    const QString examples = QStringLiteral(FIGURA_EXAMPLES);
    CFailingFolder folder(GetParam(), ReadFile(examples + "/euler.FIR"));
    if (!folder.SkipReason().empty())
        GTEST_SKIP() << folder.SkipReason();
    CMainFrame frame;
    frame.show();

    // File > Save of a small drawing opened from there (a folder that went away has none).
    if (GetParam() != DiskFault::VanishedFolder) {
        CChildFrame* child = frame.OpenFile(folder.Target());
        ASSERT_NE(child, nullptr);
        CSlateDoc* doc = child->GetDocument();
        Change(doc);
        {
            const auto armed = folder.Arm();
            ASSERT_TRUE(frame.RunCommand(ID_FILE_SAVE));
        }
        EXPECT_EQ(host.Messages(), std::vector<QString>{folder.Message()});
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(child->windowTitle(), "target.FIR");
        EXPECT_TRUE(folder.Unchanged());
        doc->SetModifiedFlag(false);
        host.Clear();
    }

    // Save As of another drawing onto it.
    QTemporaryDir elsewhere;
    const QString source = elsewhere.filePath("altitudes.FIR");
    ASSERT_TRUE(QFile::copy(examples + "/altitudes.FIR", source));
    CChildFrame* child = frame.OpenFile(source);
    ASSERT_NE(child, nullptr);
    CSlateDoc* doc = child->GetDocument();
    Change(doc);
    host.QueueFileName(folder.Target());
    {
        const auto armed = folder.Arm();
        ASSERT_TRUE(frame.RunCommand(ID_FILE_SAVE_AS));
    }
    EXPECT_EQ(host.Messages(), std::vector<QString>{folder.Message()});
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->m_strPathName, source);
    EXPECT_EQ(child->windowTitle(), "altitudes.FIR");
    EXPECT_TRUE(frame.RecentFiles().value(0) != folder.Target());
    EXPECT_TRUE(folder.Unchanged());
    EXPECT_EQ(ReadFile(source), ReadFile(examples + "/altitudes.FIR"));
    doc->SetModifiedFlag(false);
}

INSTANTIATE_TEST_SUITE_P(Disks, MainFrameSaveRefused, testing::ValuesIn(kDiskFaults),
                         [](const testing::TestParamInfo<DiskFault>& info) { return DiskFaultTestName(info.param); });

// A shown main frame with one new drawing open (File > New).
class MainFrameWithNewDrawing : public ::testing::Test {
protected:
    // A fatal failure in here makes the framework skip the test body, so the tests can use child
    // without checking it. Waiting for exposure ensures that mouse events reach a window that is
    // laid out and visible.
    void SetUp() override
    {
        frame.resize(900, 700);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        frame.Action(57600)->trigger();
        child = frame.ActiveChild();
        ASSERT_NE(child, nullptr);
    }
    // Member order matters: settings and dialog host are in place before the frame is constructed,
    // and the frame is destroyed first, while both still exist.
    ScratchSettings scratch;
    CScriptedDialogHost host;
    CDialogHostScope scope{host};
    CMainFrame frame;
    CChildFrame* child = nullptr;
};

TEST_F(MainFrameWithNewDrawing, DrawJoinUndoAndRedoThroughTheMenusAndTheMouse)
{
    QWidget* client = child->GetView()->viewport();
    CSlateDoc* doc = child->GetDocument();

    // The tool is chosen again for each point, since it places one point and then gives way to
    // selecting; the plain clicks further down rely on that.
    const auto drawPoint = [&](QPoint at) {
        frame.UpdateCommandUI();
        frame.Action(32774)->trigger(); // the point tool
        QTest::mouseClick(client, Qt::LeftButton, Qt::NoModifier, at);
    };
    drawPoint(QPoint(100, 100));
    drawPoint(QPoint(300, 150));
    // Each free point starts out as a top-level object of its own.
    ASSERT_EQ(doc->GetObjects().size(), 2u);

    // Clicking where the points were drawn selects them. Shift adds the second to the selection,
    // giving Segment the two points it needs.
    QTest::mouseClick(client, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseClick(client, Qt::LeftButton, Qt::ShiftModifier, QPoint(300, 150));
    frame.UpdateCommandUI();
    ASSERT_TRUE(frame.Action(32785)->isEnabled());
    frame.Action(32785)->trigger(); // Draw > Segment
    // Joining merges the two objects into one figure with three children: both points, then the
    // segment at the back.
    ASSERT_EQ(doc->GetObjects().size(), 1u);
    auto* figure = static_cast<CPgFigure*>(doc->GetObjects().front());
    ASSERT_EQ(figure->GetChildCount(), 3);
    EXPECT_EQ(figure->GetChildren().back()->GetTypeCode(), TC_SEGMENT);

    frame.UpdateCommandUI();
    frame.Action(57643)->trigger(); // Edit > Undo
    EXPECT_EQ(doc->GetObjects().size(), 2u);
    frame.UpdateCommandUI();
    ASSERT_TRUE(frame.Action(57644)->isEnabled());
    frame.Action(57644)->trigger(); // Edit > Redo
    ASSERT_EQ(doc->GetObjects().size(), 1u);
    // The figure is fetched from the document again, because undo and redo may have replaced the
    // object that the earlier pointer referred to.
    EXPECT_EQ(static_cast<CPgFigure*>(doc->GetObjects().front())->GetChildCount(), 3);

    // A free line by press, drag and release.
    frame.UpdateCommandUI();
    frame.Action(32775)->trigger();
    QTest::mousePress(client, Qt::LeftButton, Qt::NoModifier, QPoint(400, 400));
    // Built by hand to state that the left button is held during the move: NoButton says that no
    // button caused the event, LeftButton says which one is down.
    QMouseEvent move(QEvent::MouseMove, QPointF(450, 420), client->mapToGlobal(QPointF(450, 420)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(client, &move);
    QTest::mouseRelease(client, Qt::LeftButton, Qt::NoModifier, QPoint(500, 450));
    ASSERT_EQ(doc->GetObjects().size(), 2u);
    auto* line = static_cast<CPgLine*>(static_cast<CPgFigure*>(doc->GetObjects().back())->GetChildren().front());
    // The ends are the press and release points; the position passed on the way, (450, 420),
    // leaves no trace.
    EXPECT_EQ(line->GetEnd1()->GetPos(), CPoint(400, 400));
    EXPECT_EQ(line->GetEnd2()->GetPos(), CPoint(500, 450));
}

TEST(MainFrame, ACurveWhoseExpressionDoesNotCompileOpensSaysSoOnceAndKeepsItsText)
{
    ScratchSettings settings;
    CScriptedDialogHost host;
    CDialogHostScope scope(host);
    QTemporaryDir dir;
    const QString path = dir.filePath("broken.FIR");
    {
        CSlateDoc doc;
        // Declared after doc, so the scope ends before the document it refers to is destroyed.
        CActiveDocScope active(&doc);
        auto* sys = new CXyCoordSystem(true);
        sys->SetBoundRect(0, 0, 600, 400);
        doc.AddObject(sys);
        auto* good = static_cast<CXyFunctionCurve*>(sys->CreateCurve(TC_FUNCTION_CURVE));
        good->m_strExpr = "x/2";
        good->SetId(doc.TakeNextId());
        good->Compile();
        auto* bad = static_cast<CXyFunctionCurve*>(sys->CreateCurve(TC_FUNCTION_CURVE));
        // The closing parenthesis is missing. Compile() is not called on this curve here, unlike
        // the good one, and the text goes into the file as it stands.
        bad->m_strExpr = "sqrt(x";
        bad->SetId(doc.TakeNextId());
        sys->RecalcCurves();
        ASSERT_TRUE(doc.SaveFile(path));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Kept for the byte comparison at the end, after the drawing has been loaded and saved again.
    const QByteArray stored = file.readAll();

    CMainFrame frame;
    CChildFrame* child = frame.OpenFile(path);
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(host.Messages().empty()); // no box: the status bar says it
    EXPECT_EQ(frame.statusBar()->currentMessage(),
              QStringLiteral("The curve expression \"sqrt(x\" does not compile; the curve is not drawn."));
    auto* sys = dynamic_cast<CXyCoordSystem*>(child->GetDocument()->GetObjects().at(0));
    ASSERT_NE(sys, nullptr);
    ASSERT_EQ(sys->GetCurves().size(), 2u);
    EXPECT_EQ(static_cast<CXyFunctionCurve*>(sys->GetCurves()[1])->m_strExpr, "sqrt(x");
    // The broken curve stays in the list at its place but has an empty extent, while the good one
    // beside it still gets a real one.
    EXPECT_EQ(sys->GetCurves()[1]->GetBoundRect(), CRect());
    EXPECT_FALSE(sys->GetCurves()[0]->GetBoundRect().IsEmpty());
    // Painting draws the good curve and says nothing more.
    child->findChild<CSlateView*>()->viewport()->repaint();
    EXPECT_TRUE(host.Messages().empty());
    // Saved again, the drawing is what it was.
    const QString again = dir.filePath("again.FIR");
    ASSERT_TRUE(child->GetDocument()->SaveFile(again));
    QFile copy(again);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // Equality of all bytes shows that loading a broken expression neither drops the curve nor
    // alters its text or its neighbours.
    EXPECT_EQ(copy.readAll(), stored);
}

// A change of the drawing brings the menus and buttons up to date once the events
// waiting are handled, not at the next idle update: the window settles with the
// change (a drag's release enables Undo at once).
TEST_F(MainFrameWithNewDrawing, MenusFollowADrawingChangeWithoutWaitingForTheIdleUpdate)
{
    // The idle timer is recognised by its interval of 150 ms. If the frame's interval changes,
    // this number must follow, or the timer keeps running and could do the update that the test
    // credits to the drawing change.
    for (QTimer* timer : frame.findChildren<QTimer*>())
        if (timer->interval() == 150)
            timer->stop(); // the idle update
    frame.UpdateCommandUI();
    // A new drawing has nothing to undo, so the enabled state found at the end can come just from
    // the click.
    ASSERT_FALSE(frame.Action(57643)->isEnabled());
    frame.Action(32774)->trigger(); // the point tool
    QTest::mouseClick(child->GetView()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(120, 90));
    ASSERT_EQ(child->GetDocument()->GetObjects().size(), 1u);
    // Delivers the events already waiting, among them the menu refresh; UpdateCommandUI() is
    // deliberately not called again.
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame.Action(57643)->isEnabled());
}

// A drawing that takes a while to read shows a progress bar over the window; its
// Cancel stops the load: no window opens, nothing is said, the drawing already
// open stays the active one and the recent files stay as they were.
TEST_F(MainFrameWithNewDrawing, ALongOpenShowsItsProgressAndCancelOpensNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("many.FIR");
    {
        CSlateDoc doc;
        CActiveDocScope active(&doc);
        doc.m_journal.Enable(false);
        AddOnePointFigures(doc, 6000, 80);
        ASSERT_TRUE(doc.SaveFile(path));
    }
    frame.SetOpenProgressDelay(0); // shown at the first report, however fast the machine
    CSlateDoc* open = child->GetDocument();
    const QStringList recent = frame.RecentFiles();

    // Watches for the bar while the load runs the window's events.
    bool cancel = true;
    int shown = 0;
    int maximum = 0;
    QString label;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* bar = frame.findChild<QProgressDialog*>();
        if (!bar || !bar->isVisible())
            return;
        ++shown;
        maximum = bar->maximum();
        label = bar->labelText();
        EXPECT_TRUE(bar->isModal());
        if (cancel)
            if (auto* button = bar->findChild<QPushButton*>())
                QTest::mouseClick(button, Qt::LeftButton);
    });
    watch.start();

    EXPECT_EQ(frame.OpenFile(path), nullptr);
    EXPECT_EQ(shown, 1); // the click was the last thing the load heard
    EXPECT_EQ(label, QStringLiteral("Opening many.FIR..."));
    EXPECT_GT(maximum, 0);
    EXPECT_EQ(frame.MdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(frame.ActiveChild(), child);
    EXPECT_EQ(CSlateDoc::GetActive(), open);
    EXPECT_TRUE(open->GetObjects().empty());
    EXPECT_EQ(frame.RecentFiles(), recent);
    EXPECT_TRUE(host.Messages().empty());
    QCoreApplication::processEvents();
    const auto* left = frame.findChild<QProgressDialog*>();
    EXPECT_TRUE(!left || !left->isVisible());

    // Left alone, the bar goes once the drawing is open.
    cancel = false;
    shown = 0;
    CChildFrame* opened = frame.OpenFile(path);
    watch.stop();
    ASSERT_NE(opened, nullptr);
    EXPECT_GT(shown, 0);
    EXPECT_EQ(opened->GetDocument()->GetObjects().size(), 6000u);
    EXPECT_EQ(frame.findChild<QProgressDialog*>(), nullptr);
    EXPECT_EQ(frame.RecentFiles().value(0), QFileInfo(path).absoluteFilePath());
}
