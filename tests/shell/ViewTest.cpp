#include "core/SlateBase.h"
#include "core/TypeCodes.h"
#include "document/SlateDoc.h"
#include "interaction/Interaction.h"
#include "interaction/SlateCmd.h"
#include "plane/lines/Lines.h"
#include "plane/base/PgFigure.h"
#include "plane/points/Points.h"
#include "platform/DialogHost.h"
#include "platform/Resolution.h"
#include "resources/CommandIds.h"
#include "view/SlateView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

const QRgb kWhite = qRgb(255, 255, 255);

// The offscreen platform cannot grab the pointer at the window-system level and
// says so at every grab; the widget-level grab the tests check works regardless.
QtMessageHandler g_previousHandler = nullptr;
void QuietAboutGrabs(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("does not support grabbing the mouse")))
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// Counts its paintings; everything else is the plain object.
class CDrawSpy : public CSlateBase {
public:
    CDrawSpy(int* counter, CRect bounds) : m_pCounter(counter)
    {
        SetBoundRect(bounds.left, bounds.top, bounds.right, bounds.bottom);
    }
    void Draw(CDC*) override { ++*m_pCounter; }

private:
    int* m_pCounter;
};

class ViewTest : public testing::Test {
protected:
    ViewTest()
    {
        ComputePageExtent(std::nullopt);
        window.resize(900, 700);
        g_previousHandler = qInstallMessageHandler(QuietAboutGrabs);
    }
    ~ViewTest() override { qInstallMessageHandler(g_previousHandler); }

    CSlateView* AddView(QRect geometry)
    {
        auto* view = new CSlateView(&doc, &window);
        view->setGeometry(geometry);
        return view;
    }
    void Show()
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    static void Scroll(CSlateView* view, int x, int y)
    {
        view->horizontalScrollBar()->setValue(x);
        view->verticalScrollBar()->setValue(y);
        ASSERT_EQ(view->GetScrollPosition(), CPoint(x, y));
    }
    // Paints what is pending, as the screen would.
    static void Flush(CSlateView* view) { view->viewport()->repaint(); }

    std::vector<CPgPoint*> Points() const
    {
        std::vector<CPgPoint*> points;
        for (CSlateBase* obj : doc.GetObjects())
            if (auto* f = dynamic_cast<CPgFigure*>(obj))
                for (CPgObject* child : f->GetChildren())
                    if (auto* p = dynamic_cast<CPgPoint*>(child))
                        points.push_back(p);
        return points;
    }
    // A point drawn with the point tool by clicking in the view at a client point.
    void ClickPoint(CSlateView* view, QPoint client)
    {
        ASSERT_TRUE(cmd.OnCommand(ID_DRAW_POINT));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, client);
    }
    // Non-white pixels of a view's buffer in the square of half-side r around a point.
    static int Ink(const QImage& image, QPoint centre, int r = 8)
    {
        int n = 0;
        for (int y = centre.y() - r; y <= centre.y() + r; ++y)
            for (int x = centre.x() - r; x <= centre.x() + r; ++x)
                n += image.valid(x, y) && image.pixel(x, y) != kWhite;
        return n;
    }
    static QPoint Client(CSlateView* view, CPoint doc)
    {
        const CPoint c = view->DocToClientPoint(doc);
        return QPoint(c.x, c.y);
    }
    // What a freshly opened window at the same place would show.
    QImage FreshPainting(CSlateView* view)
    {
        CSlateView fresh(&doc, &window);
        fresh.setGeometry(view->geometry());
        fresh.show();
        Scroll(&fresh, view->GetScrollPosition().x, view->GetScrollPosition().y);
        Flush(&fresh);
        QImage image = fresh.BackBuffer().copy();
        fresh.hide();
        return image;
    }
    static void Send(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                     Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = {})
    {
        QMouseEvent event(type, pos, target->mapToGlobal(pos), button, buttons, modifiers);
        QApplication::sendEvent(target, &event);
    }

    CScriptedDialogHost dialogs;
    CDialogHostScope dialogScope{dialogs};
    CSlateDoc doc;
    CActiveDocScope activeDoc{&doc};
    CSlateCmd cmd{&doc};
    QWidget window; // destroyed first: its views still refer to the document
};

TEST_F(ViewTest, MouseEventsReachTheDocumentInDocumentUnits)
{
    CSlateView* view = AddView(QRect(0, 0, 500, 400));
    Show();
    Scroll(view, 100, 200);

    // A click at client (10, 10) places the point at (110, 210), and it shows there.
    ClickPoint(view, QPoint(10, 10));
    ASSERT_EQ(Points().size(), 1u);
    EXPECT_EQ(Points()[0]->GetPos(), CPoint(110, 210));
    Flush(view);
    EXPECT_GT(Ink(view->BackBuffer(), QPoint(10, 10)), 0);

    // Press, drag, release draws a free line from the press to the release.
    ASSERT_TRUE(cmd.OnCommand(ID_DRAW_LINE));
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, QPoint(50, 60));
    EXPECT_EQ(QWidget::mouseGrabber(), view->viewport()); // the gesture owns the mouse
    QTest::mouseMove(view->viewport(), QPoint(100, 90));
    QTest::mouseMove(view->viewport(), QPoint(200, 70));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, QPoint(200, 70));
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    ASSERT_EQ(doc.GetObjects().size(), 2u);
    auto* figure = dynamic_cast<CPgFigure*>(doc.GetObjects().back());
    ASSERT_TRUE(figure);
    ASSERT_EQ(figure->GetChildCount(), 1);
    auto* line = dynamic_cast<CPgFreeLine*>(figure->GetChildren().front());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->GetEnd1()->GetPos(), CPoint(150, 260));
    EXPECT_EQ(line->GetEnd2()->GetPos(), CPoint(300, 270));
    // The rubber band left nothing behind: the window shows what a fresh one would.
    Flush(view);
    EXPECT_EQ(view->BackBuffer(), FreshPainting(view));
}

TEST_F(ViewTest, ShiftClicksCollectPointsAsToolInputs)
{
    CSlateView* view = AddView(QRect(0, 0, 500, 400));
    Show();
    Scroll(view, 30, 40);
    ClickPoint(view, QPoint(100, 100));
    ClickPoint(view, QPoint(300, 150));
    ASSERT_EQ(Points().size(), 2u);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(400, 350)); // nothing there
    EXPECT_TRUE(doc.GetToolInputs().empty());

    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(100, 100));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(300, 150));
    const std::vector<CSlateBase*> inputs = doc.GetToolInputs();
    EXPECT_EQ(inputs, (std::vector<CSlateBase*>{Points()[0], Points()[1]}));
    EXPECT_TRUE(cmd.IsEnabled(ID_SEGMENT));
}

TEST_F(ViewTest, DoubleClickActsAsOneClick)
{
    CSlateView* view = AddView(QRect(0, 0, 500, 400));
    Show();
    doc.m_bSerialMode = true; // the tool stays armed, so a second press would add a point
    ASSERT_TRUE(cmd.OnCommand(ID_DRAW_POINT));
    // Qt's order: press, release, double click, release.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(80, 90));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, QPoint(80, 90));
    EXPECT_TRUE(doc.m_bDoubleClick);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, QPoint(80, 90));
    EXPECT_EQ(Points().size(), 1u);
    EXPECT_FALSE(doc.m_bDoubleClick);
    EXPECT_EQ(doc.m_journal.UndoIndex(), 0);

    // The next click is an ordinary one again.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(200, 90));
    EXPECT_EQ(Points().size(), 2u);
}

TEST_F(ViewTest, TheCursorFollowsTheToolAndEscapeDisarms)
{
    CSlateView* view = AddView(QRect(0, 0, 500, 400));
    Show();
    view->setFocus();
    Scroll(view, 60, 70);
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::ArrowCursor);

    ASSERT_TRUE(cmd.OnCommand(ID_DRAW_POINT));
    view->UpdateCursor();
    const QCursor cross = view->viewport()->cursor();
    ASSERT_EQ(cross.shape(), Qt::BitmapCursor);
    EXPECT_EQ(cross.hotSpot(), QPoint(10, 10));
    const QImage shape = cross.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(shape.size(), QSize(21, 21));
    EXPECT_EQ(shape.pixel(10, 10), qRgb(0, 0, 0));
    EXPECT_EQ(shape.pixel(3, 10), qRgb(0, 0, 0));
    EXPECT_EQ(shape.pixel(10, 17), qRgb(0, 0, 0));
    EXPECT_EQ(shape.pixel(3, 9), kWhite);
    EXPECT_EQ(shape.pixel(3, 11), kWhite);
    EXPECT_EQ(shape.pixel(9, 17), kWhite);
    EXPECT_EQ(qAlpha(shape.pixel(3, 3)), 0);

    // Escape cancels the tool and brings the arrow back.
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(doc.m_nTool, -1);
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(dialogs.Sheets().empty()); // one Escape, one action

    // With no tool, Escape on the one selected object opens its properties at the
    // window's top-left corner; the scripted host records the sheet and cancels.
    ClickPoint(view, QPoint(100, 100));
    ASSERT_EQ(doc.GetSelection().size(), 1u);
    const CPoint before = Points()[0]->GetPos();
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::ArrowCursor); // a click disarmed it
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(dialogs.Sheets().size(), 1u);
    EXPECT_EQ(Points()[0]->GetPos(), before);
    EXPECT_EQ(doc.GetSelection().size(), 1u);

    // An arrow key moves the selection by one unit, Ctrl + arrow by ten; the view
    // does not scroll on them.
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Points()[0]->GetPos(), CPoint(before.x + 1, before.y + 10));
    EXPECT_EQ(view->GetScrollPosition(), CPoint(60, 70));
    // Delete removes it.
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_TRUE(Points().empty());
}

TEST_F(ViewTest, DraggingOutsideScrollsTheViewAlongWithinThePage)
{
    CSlateView* view = AddView(QRect(0, 0, 400, 300));
    Show();
    // Something to see on every side of the scrolled window.
    for (QPoint p : {QPoint(20, 20), QPoint(200, 150), QPoint(370, 280), QPoint(390, 40)})
        ClickPoint(view, p);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(300, 200)); // deselect
    Flush(view);
    const int w = view->viewport()->width();
    const int h = view->viewport()->height();
    QWidget* vp = view->viewport();

    QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(150, 100));
    // Past the right edge: the pointer ends one unit inside it.
    QTest::mouseMove(vp, QPoint(w + 30, 100));
    EXPECT_EQ(view->GetScrollPosition(), CPoint(31, 0));
    EXPECT_EQ(view->DocToClientPoint(CPoint(w + 30, 100)).x, w - 1);
    // Past the bottom: the pointer ends on the bottom edge.
    QTest::mouseMove(vp, QPoint(w - 1, h + 25));
    EXPECT_EQ(view->GetScrollPosition(), CPoint(31, 25));
    EXPECT_EQ(view->DocToClientPoint(CPoint(31 + w - 1, h + 25)).y, h);
    // Only the uncovered strips were painted again, and they fit what was moved.
    Flush(view);
    EXPECT_EQ(view->BackBuffer(), FreshPainting(view));
    // Past the left and top edges it comes back.
    QTest::mouseMove(vp, QPoint(-10, -5));
    EXPECT_EQ(view->GetScrollPosition(), CPoint(20, 20));
    // Never beyond the page.
    QTest::mouseMove(vp, QPoint(w + 5000, h + 5000));
    EXPECT_EQ(view->GetScrollPosition(), CPoint(GetPageWidth() - w, GetPageHeight() - h));
    QTest::mouseMove(vp, QPoint(-5000, -5000));
    EXPECT_EQ(view->GetScrollPosition(), CPoint(0, 0));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(-5000, -5000));

    // Without a button or the Ctrl capture, moving does not scroll.
    Send(vp, QEvent::MouseMove, QPoint(w + 40, 10), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(view->GetScrollPosition(), CPoint(0, 0));
    // Ctrl + right takes the mouse until the next left release, and pulls the view.
    Send(vp, QEvent::MouseButtonPress, QPoint(50, 50), Qt::RightButton, Qt::RightButton, Qt::ControlModifier);
    Send(vp, QEvent::MouseButtonRelease, QPoint(50, 50), Qt::RightButton, Qt::NoButton, Qt::ControlModifier);
    EXPECT_EQ(QWidget::mouseGrabber(), vp);
    Send(vp, QEvent::MouseMove, QPoint(w + 40, 10), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(view->GetScrollPosition(), CPoint(41, 0));
    Send(vp, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
    Send(vp, QEvent::MouseButtonRelease, QPoint(10, 10), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    Send(vp, QEvent::MouseMove, QPoint(w + 40, 10), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(view->GetScrollPosition(), CPoint(41, 0));
}

// The hatched selection bands are patterns anchored to the page: scrolled by a few
// units, the moved part and the strip painted again join up as a fresh painting.
TEST_F(ViewTest, ScrolledSelectionMarksMatchAFreshPainting)
{
    CSlateView* view = AddView(QRect(0, 0, 400, 300));
    Show();
    ClickPoint(view, QPoint(100, 100));
    ClickPoint(view, QPoint(250, 180));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(100, 100)); // the figure, selected
    ASSERT_EQ(doc.GetSelection().size(), 1u);
    Flush(view);
    for (const auto& [x, y] : {std::pair{0, 3}, {5, 3}, {5, 16}, {12, 21}}) {
        Scroll(view, x, y);
        Flush(view);
        EXPECT_EQ(view->BackBuffer(), FreshPainting(view)) << "scrolled to " << x << ", " << y;
    }
}

TEST_F(ViewTest, EveryWindowOnTheDrawingRepaintsAfterAnEditInEither)
{
    CSlateView* a = AddView(QRect(0, 0, 400, 300));
    CSlateView* b = AddView(QRect(420, 0, 400, 300));
    Show();
    Scroll(b, 50, 40); // the same place is elsewhere in b's client area
    Flush(a);
    Flush(b);

    ClickPoint(a, QPoint(200, 150));
    ASSERT_EQ(Points().size(), 1u);
    const CPoint first = Points()[0]->GetPos();
    ClickPoint(b, QPoint(100, 80));
    ASSERT_EQ(Points().size(), 2u);
    const CPoint second = Points()[1]->GetPos();
    EXPECT_EQ(second, CPoint(150, 120));
    for (CSlateView* view : {a, b}) {
        // The buffers are checked before any paint event could redo them whole.
        EXPECT_GT(Ink(view->BackBuffer(), Client(view, first)), 0);
        EXPECT_GT(Ink(view->BackBuffer(), Client(view, second)), 0);
    }
    Flush(a);
    Flush(b);
    EXPECT_EQ(a->BackBuffer(), FreshPainting(a));
    EXPECT_EQ(b->BackBuffer(), FreshPainting(b));
}

TEST_F(ViewTest, MovingAPointRepaintsOnlyAroundItsOldAndNewPlaces)
{
    CSlateView* view = AddView(QRect(0, 0, 500, 400));
    Show();
    Scroll(view, 100, 200);
    ClickPoint(view, QPoint(100, 100));
    ASSERT_EQ(Points().size(), 1u);
    CPgPoint* point = Points()[0];
    ASSERT_EQ(point->GetPos(), CPoint(200, 300));
    Flush(view);

    // Marks on the buffer: beside the old place, beside the new one, and far away.
    const QPoint oldPlace(100, 100), newPlace(250, 180), far(450, 350);
    const QPoint beside(9, 9);
    for (QPoint p : {oldPlace + beside, newPlace + beside, far}) {
        ASSERT_EQ(view->BackBuffer().pixel(p), kWhite);
        CDC* dc = view->BeginXorDC();
        dc->FillSolidRect(CRect(p.x(), p.y(), p.x() + 2, p.y() + 2), RGB(255, 0, 0));
        view->EndXorDC(dc);
    }
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, oldPlace);
    QTest::mouseMove(view->viewport(), QPoint(180, 140));
    QTest::mouseMove(view->viewport(), newPlace);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, newPlace);
    ASSERT_EQ(point->GetPos(), CPoint(350, 380));

    const QImage& image = view->BackBuffer();
    EXPECT_EQ(image.pixel(oldPlace + beside), kWhite);
    EXPECT_EQ(image.pixel(newPlace + beside), kWhite);
    EXPECT_EQ(image.pixel(far), qRgb(255, 0, 0)); // untouched by the repaint
    EXPECT_EQ(Ink(image, oldPlace), 0);
    EXPECT_GT(Ink(image, newPlace), 0);
}

TEST_F(ViewTest, PaintingSkipsObjectsOutsideTheRepaintedArea)
{
    CSlateView* view = AddView(QRect(0, 0, 500, 400));
    Show();
    Scroll(view, 100, 100);
    int nearDraws = 0;
    int farDraws = 0;
    doc.AddObject(new CDrawSpy(&nearDraws, CRect(150, 150, 170, 170)));
    doc.AddObject(new CDrawSpy(&farDraws, CRect(400, 300, 420, 320)));
    view->Refresh();
    Flush(view);
    ASSERT_GT(nearDraws, 0);
    ASSERT_GT(farDraws, 0);

    nearDraws = farDraws = 0;
    doc.AddDirtyRect(CRect(140, 140, 180, 180));
    doc.UpdateAllViews();
    doc.ClearDirtyRect();
    EXPECT_EQ(nearDraws, 1);
    EXPECT_EQ(farDraws, 0);
}

TEST_F(ViewTest, LosingTheMouseEndsTheGestureCleanly)
{
    CSlateView* view = AddView(QRect(0, 0, 500, 400));
    Show();
    ASSERT_TRUE(cmd.OnCommand(ID_DRAW_LINE));
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, QPoint(50, 60));
    QTest::mouseMove(view->viewport(), QPoint(120, 90));
    ASSERT_EQ(QWidget::mouseGrabber(), view->viewport());
    view->hide(); // the window goes away under the gesture
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(doc.m_nDragCount, -1);
    EXPECT_FALSE(doc.m_journal.IsOpen());
    EXPECT_EQ(doc.m_pCreating, nullptr);
}

} // namespace

TEST_F(ViewTest, MarksDrawnBeforeTheFirstPaintLeaveTheWindowPaintable)
{
    // A selection mark drawn before the window ever painted: the buffer is painted
    // first, and the mark's context must close again afterwards.
    {
        CInteraction ui(doc); // edits made before any window was open
        for (const int x : {100, 300}) {
            ASSERT_TRUE(cmd.OnCommand(ID_DRAW_POINT));
            ui.OnButtonDown(0, x, 100);
            ui.OnButtonUp(0, x, 100);
        }
        ui.OnButtonDown(0, 100, 100);
        ui.OnButtonUp(0, 100, 100);
    }
    ASSERT_EQ(doc.GetSelection().size(), 1u);
    ASSERT_TRUE(doc.GetSelection().front()->IsSelected());
    CSlateView* view = AddView(QRect(0, 0, 400, 300));
    window.show(); // laid out, not painted yet
    view->Activate();
    {
        CClientDC dc; // the first mark paints the buffer, the selected point's marks with it
        EXPECT_FALSE(dc->IsNull());
    }
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ClickPoint(view, QPoint(200, 150));
    Flush(view);
    EXPECT_GT(Ink(view->BackBuffer(), QPoint(200, 150)), 0);
    EXPECT_EQ(view->BackBuffer(), FreshPainting(view));
}

// A drag step puts back the buffer kept at the press instead of erasing outline by
// outline: the screen must be the same at every step as when each outline is
// erased by XOR, overlapping outlines and a scroll in the middle included.
TEST_F(ViewTest, DragStepsShowTheSameWithTheKeptBufferAsErasingByXor)
{
    CSlateView* view = AddView(QRect(0, 0, 500, 400));
    Show();
    auto* figure = new CPgFigure(true);
    doc.AddObject(figure);
    const CPoint hubAt(250, 200);
    auto* hub = new CPgFreePoint(true, hubAt.x, hubAt.y);
    figure->AddChild(hub);
    for (int k = 0; k < 12; ++k) {
        const double a = k * 0.52;
        const int r = 30 + 11 * k;
        auto* rim = new CPgFreePoint(true, hubAt.x + int(r * std::cos(a)), hubAt.y + int(r * std::sin(a)));
        figure->AddChild(rim);
        auto* spoke = new CPgSegment(true, hub, rim);
        figure->AddChild(spoke);
        figure->AddChild(new CPgMidpoint(true, spoke));
    }
    figure->RecomputeBounds();
    QWidget* vp = view->viewport();
    const std::vector<QPoint> path = {{251, 200}, {262, 207}, {240, 190}, {250, 201}, {300, 260}, {310, 255},
                                      {309, 255}, {200, 150}, {520, 180}, {480, 170}, {470, 160}};
    const auto pass = [&](bool keepBuffer) {
        std::vector<QImage> frames;
        Scroll(view, 0, 0);
        view->Refresh();
        Flush(view);
        QTest::mouseClick(vp, Qt::LeftButton, {}, Client(view, hubAt)); // selects the hub
        QTest::mousePress(vp, Qt::LeftButton, {}, Client(view, hubAt));
        if (!keepBuffer)
            view->DropXorBackground();
        frames.push_back(view->BackBuffer().copy());
        for (QPoint p : path) {
            QTest::mouseMove(vp, p);
            frames.push_back(view->BackBuffer().copy());
        }
        QTest::mouseRelease(vp, Qt::LeftButton, {}, path.back());
        Flush(view);
        frames.push_back(view->BackBuffer().copy());
        EXPECT_EQ(frames.back(), FreshPainting(view));
        return frames;
    };
    const std::vector<QImage> kept = pass(true);
    const CPoint dropped = hub->GetPos();
    EXPECT_NE(dropped, hubAt);
    ASSERT_TRUE(cmd.OnCommand(ID_EDIT_UNDO));
    ASSERT_EQ(hub->GetPos(), hubAt);
    const std::vector<QImage> erased = pass(false);
    EXPECT_EQ(hub->GetPos(), dropped);
    ASSERT_EQ(kept.size(), erased.size());
    for (std::size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(kept[i], erased[i]) << "step " << i;
}
