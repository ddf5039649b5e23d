#pragma once
// Drives the real modal windows of a test: each step gets the next modal window that
// comes up, in turn, until none is left.
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

class Driver {
public:
    explicit Driver(std::vector<std::function<void(QWidget*)>> steps) : m_steps(std::move(steps))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start(10);
    }
    bool Done() const { return m_next == m_steps.size(); }

private:
    void Poll()
    {
        // A window nobody answers is closed after a while, so a failure cannot hang.
        if (++m_polls > 1000)
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                d->reject();
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w == m_last || m_next >= m_steps.size())
            return;
        m_last = w;
        // Later, so that a window the step opens runs its own loop outside this timer.
        QTimer::singleShot(0, [this, w, step = m_next++] { m_steps[step](w); });
    }
    std::vector<std::function<void(QWidget*)>> m_steps;
    std::size_t m_next = 0;
    QWidget* m_last = nullptr;
    int m_polls = 0;
    QTimer m_timer;
};
