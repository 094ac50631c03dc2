/*
 * Fades a window in each time it is shown. The FadeIn object is a child of the window and watches
 * its Show and Hide events through an event filter. Show starts a timer whose ticks raise the
 * opacity; at 255, finish runs the actions queued by whenOpaque and emits finished. Hide stops the
 * timer and drops the pending actions.
 */
#include "windows/fadein.h"

#include "settings/settings.h"

#include <QEvent>
#include <QWidget>

FadeIn::FadeIn(QWidget *window, int fixedStep)
    : QObject(window), m_window(window), m_fixedStep(fixedStep)
{
    connect(&m_timer, &QTimer::timeout, this, &FadeIn::step);
    window->installEventFilter(this);
}

FadeIn *FadeIn::attach(QWidget *window, int fixedStep)
{
    return new FadeIn(window, fixedStep);
}

bool FadeIn::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Show)
            start();
        else if (event->type() == QEvent::Hide) {
            m_timer.stop();
            m_pending.clear();
        }
    }
    return QObject::eventFilter(watched, event);
}

void FadeIn::start()
{
    // The platform may not support translucent windows; the opacity is then only ignored.
    auto &s = Settings();
    if (!s.getBool(QStringLiteral("EfectFade"))) {
        m_timer.stop();
        m_opacity = 255;
        m_window->setWindowOpacity(1.0);
        // Queued rather than called directly, so finished comes after the Show event has been
        // handled and the window is visible, which finish requires.
        QMetaObject::invokeMethod(this, &FadeIn::finish, Qt::QueuedConnection);
        return;
    }
    // With a step of 25, the opacity goes 0, 25, … 250, then 255: eleven ticks.
    m_step = m_fixedStep > 0 ? m_fixedStep : std::max(1, s.getInt(QStringLiteral("TreaptaFade")));
    m_opacity = 0;
    m_window->setWindowOpacity(0.0);
    m_timer.start(std::max(1, s.getInt(QStringLiteral("DurataFade"))));
}

void FadeIn::step()
{
    if (!m_timer.isActive())
        return;
    m_opacity = m_opacity + m_step >= 255 ? 255 : m_opacity + m_step;
    m_window->setWindowOpacity(m_opacity / 255.0);
    if (m_opacity == 255) {
        m_timer.stop();
        finish();
    }
}

void FadeIn::finish()
{
    // A window hidden again before the queued call arrived is not shown.
    if (!m_window->isVisible() || m_timer.isActive())
        return;
    // The list is emptied before any action runs, so each action runs once.
    const auto pending = std::exchange(m_pending, {});
    for (const auto &action : pending)
        action();
    emit finished();
}

void FadeIn::whenOpaque(std::function<void()> action)
{
    if (m_window->isVisible() && !m_timer.isActive())
        QMetaObject::invokeMethod(this, std::move(action), Qt::QueuedConnection);
    else
        m_pending.append(std::move(action));
}
