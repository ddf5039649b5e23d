// A real view on a drawing: repainting the back buffer and dragging with XOR
// feedback, time per repaint and per mouse move.
#include "Drawings.h"

#include "platform/Resolution.h"
#include "view/SlateView.h"

#include <QApplication>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

void SendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A view whose client area, and so its back buffer, is the whole page.
std::unique_ptr<CSlateView> PageView(CSlateDoc& doc)
{
    auto view = std::make_unique<CSlateView>(&doc);
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->resize(GetPageWidth(), GetPageHeight());
    view->show();
    QApplication::processEvents();
    return view;
}

bool IsPageSized(const CSlateView& view)
{
    return view.viewport()->size() == QSize(GetPageWidth(), GetPageHeight());
}

// Pixels that differ between two images of the same size.
int ChangedPixels(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            n += ra[x] != rb[x];
    }
    return n;
}

// Whether anything is drawn within r pixels of (x, y).
bool InkNear(const QImage& img, CPoint at, int r)
{
    for (int y = at.y - r; y <= at.y + r; ++y)
        for (int x = at.x - r; x <= at.x + r; ++x)
            if (img.valid(x, y) && img.pixel(x, y) != qRgb(255, 255, 255))
                return true;
    return false;
}

// 1,000 points in a grid joined by 1,000 segments; one point is dragged around.
void BM_DragPointInView(benchmark::State& state)
{
    ComputePageExtent(std::nullopt);
    CSlateDoc doc;
    CActiveDocScope active(&doc);
    auto* figure = new CPgFigure(true);
    doc.AddObject(figure);
    std::vector<CPgFreePoint*> points;
    for (int i = 0; i < 1000; ++i) {
        points.push_back(new CPgFreePoint(true, 40 + (i % 40) * 25, 40 + (i / 40) * 25));
        figure->AddChild(points.back());
    }
    for (int i = 0; i < 1000; ++i)
        figure->AddChild(new CPgSegment(true, points[std::size_t(i)], points[std::size_t((i + 1) % 1000)]));
    figure->DeselectAllChildren();
    figure->RecomputeBounds();

    CSlateView view(&doc);
    view.resize(1100, 800);
    view.show();
    QApplication::processEvents(); // painted once, as on screen
    QWidget* client = view.viewport();
    const QPoint grip(40 + 12 * 25, 40 + 10 * 25); // point 412
    SendMouse(client, QEvent::MouseButtonPress, grip, Qt::LeftButton);   // selects figure and point
    SendMouse(client, QEvent::MouseButtonRelease, grip, Qt::NoButton);
    SendMouse(client, QEvent::MouseButtonPress, grip, Qt::LeftButton);   // starts the drag
    int k = 0;
    for (auto _ : state) {
        ++k;
        SendMouse(client, QEvent::MouseMove, grip + QPoint(k % 50, (k / 50) % 50), Qt::LeftButton);
    }
    SendMouse(client, QEvent::MouseButtonRelease, grip + QPoint(7, 3), Qt::NoButton);
    if (points[412]->GetPos() != CPoint(grip.x() + 7, grip.y() + 3))
        state.SkipWithError("the gesture did not drag the point");
}
BENCHMARK(BM_DragPointInView)->Unit(benchmark::kMicrosecond);

// F5 on a page-sized window: the whole back buffer painted again from a drawing
// of 10,000 objects, all on the page. Target: under 100 ms.
void BM_RepaintPage10k(benchmark::State& state)
{
    ComputePageExtent(std::nullopt);
    CSlateDoc doc;
    CActiveDocScope active(&doc);
    doc.m_journal.Enable(false);
    CPgFigure* figure = bench::AddGroupedFigure(doc, 10000 / bench::kGroupSize, 25, 40, 80, 30);
    const auto view = PageView(doc);
    // A point moved behind the view's back shows only if the repaint really ran.
    auto* moved = static_cast<CPgPoint*>(figure->GetChildren().front());
    const CPoint home = moved->GetPos();
    const CPoint spot(GetPageWidth() - 40, GetPageHeight() - 20);
    moved->SetPos(spot);
    view->Refresh();
    view->viewport()->repaint();
    const bool painted = InkNear(view->BackBuffer(), spot, 4);
    moved->SetPos(home);
    if (figure->GetChildCount() != 10000 || !IsPageSized(*view) || !painted) {
        state.SkipWithError("the page was not painted in full");
        return;
    }
    for (auto _ : state) {
        view->Refresh();
        view->viewport()->repaint();
    }
}
BENCHMARK(BM_RepaintPage10k)->Unit(benchmark::kMillisecond)->UseRealTime();

// One mouse move dragging the root of a fan on which 1,000 objects depend: the old
// XOR outlines erased, the dependents recomputed and their outlines drawn again,
// on the page-sized back buffer. Target: under 8 ms.
void BM_XorDragRootOf1000(benchmark::State& state)
{
    ComputePageExtent(std::nullopt);
    CSlateDoc doc;
    CActiveDocScope active(&doc);
    auto* figure = new CPgFigure(true);
    doc.AddObject(figure);
    const QPoint grip(GetPageWidth() / 2, 700);
    CPgFreePoint* root = bench::AddFan(figure, 1000 / 4, grip.x(), grip.y(), 300);
    const auto view = PageView(doc);
    QWidget* client = view->viewport();
    SendMouse(client, QEvent::MouseButtonPress, grip, Qt::LeftButton);   // selects figure and root
    SendMouse(client, QEvent::MouseButtonRelease, grip, Qt::NoButton);
    const QImage still = view->BackBuffer().copy();
    SendMouse(client, QEvent::MouseButtonPress, grip, Qt::LeftButton);   // starts the drag
    if (!IsPageSized(*view) || figure->GetDependents().size() != 1000) {
        state.SkipWithError("the drag did not take the root with its 1,000 dependents");
        return;
    }
    int k = 0;
    for (auto _ : state) {
        ++k;
        SendMouse(client, QEvent::MouseMove, grip + QPoint(1 + k % 50, (k / 50) % 50), Qt::LeftButton);
    }
    // Outlines of the moved fan are on the buffer until the release repaints it.
    const int xorPixels = ChangedPixels(still, view->BackBuffer());
    state.counters["xor_pixels"] = xorPixels;
    SendMouse(client, QEvent::MouseButtonRelease, grip + QPoint(7, 3), Qt::NoButton);
    if (root->GetPos() != CPoint(grip.x() + 7, grip.y() + 3) || xorPixels < 10000)
        state.SkipWithError("the gesture did not drag the root with its outlines");
}
BENCHMARK(BM_XorDragRootOf1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One mouse move dragging the hub of a star of N points (2N dependents: N spokes
// and their midpoints) in a page-sized view, with the repaint of what changed on
// the screen: old outlines erased, the star recomputed, new outlines drawn, the
// changed area of the back buffer shown. Targets: 0.4 ms at 1,000, 3 ms at 10,000.
void BM_DragStarHub(benchmark::State& state)
{
    ComputePageExtent(std::nullopt);
    CSlateDoc doc;
    CActiveDocScope active(&doc);
    doc.m_journal.Enable(false);
    const QPoint grip(GetPageWidth() / 2, 700);
    const bench::Star star = bench::AddStar(doc, int(state.range(0)), grip.x(), grip.y(), 40, 150);
    const auto view = PageView(doc);
    QWidget* client = view->viewport();
    SendMouse(client, QEvent::MouseButtonPress, grip, Qt::LeftButton);   // selects figure and hub
    SendMouse(client, QEvent::MouseButtonRelease, grip, Qt::NoButton);
    QApplication::processEvents();
    SendMouse(client, QEvent::MouseButtonPress, grip, Qt::LeftButton);   // starts the drag
    QApplication::processEvents();
    if (!IsPageSized(*view) || star.figure->GetDependents().size() != 2 * star.rim.size()) {
        state.SkipWithError("the drag did not take the hub with its dependents");
        return;
    }
    int k = 0;
    for (auto _ : state) {
        ++k;
        SendMouse(client, QEvent::MouseMove, grip + QPoint(1 + k % 40, (k / 40) % 40), Qt::LeftButton);
        QApplication::processEvents(); // the changed area reaches the screen
    }
    const QPoint drop = grip + QPoint(7, 3);
    SendMouse(client, QEvent::MouseButtonRelease, drop, Qt::NoButton);
    QApplication::processEvents();
    const QImage settled = view->BackBuffer().copy();
    view->Refresh();
    view->viewport()->repaint();
    if (star.hub->GetPos() != CPoint(drop.x(), drop.y()) || !bench::StarFollowsHub(star))
        state.SkipWithError("the hub or its dependents did not follow the drag");
    else if (settled != view->BackBuffer())
        state.SkipWithError("the screen after the release differs from a fresh repaint");
}
// FIGURA_BENCH_STEPS fixes the number of moves to one run of that many, so that
// tools/callgrind-steps.sh can count the instructions of a step.
benchmark::internal::Benchmark* const kDragStarHub = [] {
    auto* b = benchmark::RegisterBenchmark("BM_DragStarHub", BM_DragStarHub);
    b->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
    if (const char* steps = std::getenv("FIGURA_BENCH_STEPS"))
        b->Iterations(std::atoi(steps));
    return b;
}();

// The offscreen platform cannot grab the mouse and says so at every press, which
// only buries the results.
QtMessageHandler g_defaultHandler = nullptr;

void QuietAboutGrabs(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!message.startsWith(QLatin1String("This plugin does not support grabbing")))
        g_defaultHandler(type, context, message);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    g_defaultHandler = qInstallMessageHandler(QuietAboutGrabs);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
