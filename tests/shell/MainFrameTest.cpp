#include "document/SlateDoc.h"
#include "platform/DialogHost.h"
#include "platform/Resolution.h"
#include "shell/MainFrame.h"
#include "view/SlateView.h"

#include <QAction>
#include <QMdiArea>
#include <QMenuBar>
#include <QScrollBar>
#include <QTemporaryDir>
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
        f.write(QByteArray("FI\0\2\0\1\0\0\0\0\0\0\0\xE8\3", 15));
        QFile g(foreign);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write("FI\0\3\0\0\0\0\0\0\0\0\0", 13);
    }
    CMainFrame frame;
    EXPECT_EQ(frame.OpenFile(damaged), nullptr);
    EXPECT_EQ(frame.OpenFile(foreign), nullptr);
    EXPECT_EQ(frame.OpenFile(dir.filePath("missing.FIR")), nullptr);
    EXPECT_TRUE(frame.MdiArea()->subWindowList().isEmpty());
    ASSERT_EQ(host.Messages().size(), 3u);
    EXPECT_TRUE(host.Messages()[0].contains("damaged"));
    EXPECT_EQ(host.Messages()[1], "This File is not Figura Format!");
    EXPECT_TRUE(host.Messages()[2].startsWith("Cannot open"));
}
