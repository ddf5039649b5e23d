/*
 * Shows a start-up picture and takes it away in two stages. An application-wide event filter, or
 * the countdown, leads to Dismiss, which hides the picture and emits closed. The hidden object may
 * then live on as a filter, because the rest of the closing key press or click still has to be
 * swallowed. Finish ends that stage by removing the filter and scheduling deletion, so the object
 * must be on the heap.
 */
#include "shell/SplashWnd.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace {
constexpr int kTimerId = 61440; // the countdown's identity among the program's timers
} // namespace

CSplashWnd::CSplashWnd(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QStringLiteral("CSplashWnd"));
    m_picture = Picture(palette());
    setFixedSize(m_picture.size());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    m_timer.setSingleShot(true);
    m_timer.setProperty("id", kTimerId);
    connect(&m_timer, &QTimer::timeout, this, &CSplashWnd::Dismiss);
    m_doubleClick.setSingleShot(true);
    connect(&m_doubleClick, &QTimer::timeout, this, &CSplashWnd::Finish);
    // Filtering the application object shows this window the events of other widgets before they
    // receive them.
    qApp->installEventFilter(this);
}

// Needed when the picture is deleted before Finish has run; removing the filter a second time does
// nothing.
CSplashWnd::~CSplashWnd() { qApp->removeEventFilter(this); }

void CSplashWnd::StartTimer(int ms) { m_timer.start(ms); }

void CSplashWnd::Dismiss()
{
    // Countdown, key and click can all arrive here; only the first call hides the picture and
    // emits closed.
    if (m_bDismissed)
        return;
    m_bDismissed = true;
    m_timer.stop();
    hide();
    emit closed();
    // With no closing key held and no click to see out, nothing is left to swallow. Otherwise the
    // key release or m_doubleClick calls Finish later.
    if (!m_bAwaitRelease && m_nClosingKey == 0)
        Finish();
}

void CSplashWnd::Finish()
{
    if (m_bFinished)
        return;
    m_bFinished = true;
    qApp->removeEventFilter(this);
    // Finish can run inside this object's own eventFilter, so deletion waits for the event loop.
    deleteLater();
}

bool CSplashWnd::eventFilter(QObject* watched, QEvent* event)
{
    if (m_bFinished)
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
        // The key that closes the picture does nothing else, and neither does any key
        // pressed while it is held (Ctrl closes it, so Ctrl+N opens nothing).
        if (!m_bDismissed) {
            // Recorded before Dismiss, which would finish at once if it found zero here. A
            // ShortcutOverride only records the key; the KeyPress that follows closes the picture.
            m_nClosingKey = static_cast<QKeyEvent*>(event)->key();
            if (event->type() == QEvent::KeyPress)
                Dismiss();
        }
        // After a closing click no key is recorded, so typing goes through.
        if (m_nClosingKey == 0)
            return false;
        event->accept(); // an accepted override keeps menu shortcuts from firing
        return true;
    case QEvent::KeyRelease:
        if (m_nClosingKey != 0 && static_cast<QKeyEvent*>(event)->key() == m_nClosingKey && m_bDismissed) {
            m_nClosingKey = 0;
            Finish();
            return true;
        }
        return m_nClosingKey != 0;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonRelease:
        // The click that closes the picture, its release and a second click of a
        // double-click are all swallowed; input is free once the mouse rests.
        if (!m_bDismissed) {
            if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::NonClientAreaMouseButtonRelease)
                return false; // a release of a press from before the picture
            // Set before Dismiss so that the filter outlives the hiding.
            m_bAwaitRelease = true;
            Dismiss();
        }
        if (!m_bAwaitRelease)
            return false;
        // Each swallowed button event restarts the wait. With a 400 ms interval, a press at 0 and
        // a release at 100 lead to Finish at 500.
        m_doubleClick.start(QApplication::doubleClickInterval());
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void CSplashWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, m_picture);
}

QPixmap CSplashWnd::Picture(const QPalette& palette)
{
    const QColor text = palette.color(QPalette::ButtonText); // black in the picture
    const QColor shadow = palette.color(QPalette::Dark);     // dark grey
    const QColor face = palette.color(QPalette::Button);     // light grey
    const QColor light = palette.color(QPalette::Light);     // white
    const int w = 440;
    const int h = 270;
    QPixmap pm(w, h);
    pm.fill(face);
    QPainter p(&pm);
    // A raised panel.
    p.setPen(light);
    p.drawLine(0, 0, w - 1, 0);
    p.drawLine(0, 0, 0, h - 1);
    p.setPen(shadow);
    p.drawLine(w - 1, 0, w - 1, h - 1);
    p.drawLine(0, h - 1, w - 1, h - 1);
    p.setRenderHint(QPainter::Antialiasing);

    // A sheet with a triangle, its circumcircle and the altitudes meeting in one point.
    const QRectF sheet(24, 24, 190, 222);
    p.fillRect(sheet.translated(4, 4), shadow);
    p.fillRect(sheet, light);
    p.setPen(QPen(text, 1));
    p.drawRect(sheet);
    const QPointF a(50, 200), b(190, 200), c(92, 70);
    // Circumcentre and orthocentre of a, b, c.
    const double d = 2 * (a.x() * (b.y() - c.y()) + b.x() * (c.y() - a.y()) + c.x() * (a.y() - b.y()));
    const auto sq = [](QPointF q) { return q.x() * q.x() + q.y() * q.y(); };
    // The three corners are not in line, so d is not zero: here it is -36400, giving o = (120,
    // 150.8) and r of about 85.5.
    const QPointF o((sq(a) * (b.y() - c.y()) + sq(b) * (c.y() - a.y()) + sq(c) * (a.y() - b.y())) / d,
                    (sq(a) * (c.x() - b.x()) + sq(b) * (a.x() - c.x()) + sq(c) * (b.x() - a.x())) / d);
    const double r = std::hypot(a.x() - o.x(), a.y() - o.y());
    // The orthocentre is the corner sum minus twice the circumcentre, here about (92, 168.3).
    const QPointF hpt = a + b + c - 2 * o;
    p.setPen(QPen(shadow, 1, Qt::DashLine));
    p.drawEllipse(o, r * 0.999, r * 0.999);
    // Projects pt onto the line u-v. For c on a-b, t = 42 * 140 / 19600 = 0.3, so the foot is (92,
    // 200).
    const auto foot = [](QPointF pt, QPointF u, QPointF v) {
        const QPointF dir = v - u;
        const double t = ((pt.x() - u.x()) * dir.x() + (pt.y() - u.y()) * dir.y()) / (dir.x() * dir.x() + dir.y() * dir.y());
        return u + t * dir;
    };
    p.drawLine(a, foot(a, b, c));
    p.drawLine(b, foot(b, c, a));
    p.drawLine(c, foot(c, a, b));
    p.setPen(QPen(text, 2));
    p.drawPolygon(QPolygonF{a, b, c});
    // Set after the triangle, whose fill would otherwise cover the altitudes.
    p.setBrush(text);
    for (QPointF q : {a, b, c})
        p.drawEllipse(q, 3.5, 3.5);
    p.setBrush(shadow);
    p.setPen(QPen(text, 1));
    p.drawEllipse(hpt, 3, 3);

    // The name.
    QFont title(QStringLiteral("Sans Serif"));
    title.setPixelSize(54);
    title.setBold(true);
    p.setFont(title);
    p.setPen(shadow);
    // Drawn first and 2 pixels right and down, so the second drawing leaves it showing as a
    // shadow.
    p.drawText(QRectF(232, 62, 200, 70), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Figura"));
    p.setPen(text);
    p.drawText(QRectF(230, 60, 200, 70), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Figura"));
    QFont small(QStringLiteral("Sans Serif"));
    small.setPixelSize(14);
    p.setFont(small);
    p.drawText(QRectF(232, 130, 200, 44), Qt::AlignLeft | Qt::TextWordWrap,
               QStringLiteral("Plane and analytic geometry"));
    p.setPen(shadow);
    p.drawLine(232, 186, 420, 186);
    small.setPixelSize(12);
    p.setFont(small);
    p.drawText(QRectF(232, 196, 190, 40), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Orvalen"));
    return pm;
}
