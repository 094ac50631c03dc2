#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

class QWidget;

// The fade-in every window of the program shares: each time the window is shown it starts fully
// transparent and a timer of "DurataFade" milliseconds raises its opacity (0..255) by
// "TreaptaFade" per tick until it reaches 255. With "EfectFade" off the window is opaque at
// once. A window with its own fixed step passes it instead of using "TreaptaFade".
class FadeIn : public QObject {
    Q_OBJECT
public:
    // Attaches the fade to `window`, which owns it.
    static FadeIn *attach(QWidget *window, int fixedStep = 0);

    bool running() const { return m_timer.isActive(); }
    int opacity() const { return m_opacity; }
    // Runs `action` once the window is fully shown: at once (queued) when it is not fading,
    // else when the fade ends. Dropped when the window is hidden before that.
    void whenOpaque(std::function<void()> action);
    // One tick of the fade (the timer calls it; tests may too).
    void step();

signals:
    // The window reached full opacity after being shown (also at once when not fading).
    void finished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FadeIn(QWidget *window, int fixedStep);
    void start();
    void finish();

    QWidget *m_window;
    QTimer m_timer;
    int m_fixedStep;
    int m_step = 255;
    int m_opacity = 255;
    QList<std::function<void()>> m_pending;
};
