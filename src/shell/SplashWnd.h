#pragma once
// CSplashWnd: Figura's start-up picture. It sits centred on the screen until its timer
// runs out or the user presses a key or a mouse button anywhere in the program; that
// key or click only removes the picture and does nothing else.

#include <QPixmap>
#include <QTimer>
#include <QWidget>

class CSplashWnd : public QWidget {
    Q_OBJECT
public:
    explicit CSplashWnd(QWidget* parent = nullptr);
    ~CSplashWnd() override;

    // Figura's picture in the desktop's button colours: text, shadow, face, highlight.
    static QPixmap Picture(const QPalette& palette);
    // Starts the countdown to closing on its own.
    void StartTimer(int ms = 10000);
    bool IsTimerRunning() const { return m_timer.isActive(); }
    // Takes the picture away; input that follows is no longer intercepted once the
    // click that closed it has been released.
    void Dismiss();

signals:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Finish();

    QPixmap m_picture;
    QTimer m_timer;
    bool m_bDismissed = false;
    bool m_bFinished = false;
    int m_nClosingKey = 0;        // closed by a key: keys are swallowed until its release
    bool m_bAwaitRelease = false; // closed by a click: mouse input is swallowed until
    QTimer m_doubleClick;         // no click follows within a double-click's time
};
