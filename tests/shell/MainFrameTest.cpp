#include "document/SlateDoc.h"
#include "platform/Resolution.h"
#include "shell/MainFrame.h"
#include "view/SlateView.h"

#include <QAction>
#include <QMdiArea>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {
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
    QTest::qWait(10);
    view->viewport()->repaint();

    // The page is the scroll size: the ranges end where the page does.
    const QSize client = view->viewport()->size();
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), std::max(0, GetPageWidth() - client.width()));
    EXPECT_EQ(view->verticalScrollBar()->maximum(), std::max(0, GetPageHeight() - client.height()));
    EXPECT_EQ(view->BackBuffer().pixel(5, 5), qRgb(255, 255, 255));

    // Scrolled to the far corner, the view converts client points by the scroll only.
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    const CPoint s = view->GetScrollPosition();
    EXPECT_EQ(view->ClientToDoc(CPoint(10, 10)), CPoint(s.x + 10, s.y + 10));
    EXPECT_EQ(CSlateDoc::GetActive(), child->GetDocument());

    child->close();
    QTest::qWait(10);
    EXPECT_EQ(frame.ActiveChild(), nullptr);
}
