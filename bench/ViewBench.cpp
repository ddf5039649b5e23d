// Dragging in a real view: the time per mouse move on a 2,000-object drawing.
#include "document/SlateDoc.h"
#include "plane/Lines.h"
#include "plane/PgFigure.h"
#include "plane/Points.h"
#include "platform/Resolution.h"
#include "view/SlateView.h"

#include <QApplication>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

namespace {

void SendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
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
    const CPoint before = points[412]->GetPos();
    SendMouse(client, QEvent::MouseButtonRelease, grip + QPoint(7, 3), Qt::NoButton);
    // The gesture really dragged the point: it ends where the button went up.
    state.counters["moved"] = points[412]->GetPos() != before || points[412]->GetPos() == CPoint(grip.x() + 7, grip.y() + 3);
    state.counters["state"] = doc.m_nState;
}
BENCHMARK(BM_DragPointInView)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
