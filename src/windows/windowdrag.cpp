/*
 * Filters the window's own mouse events: a left press hands the move to the window system, or else
 * starts a drag by hand that follows the pointer until release.
 */
#include "windows/windowdrag.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

WindowDrag::WindowDrag(QWidget *window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

WindowDrag *WindowDrag::install(QWidget *window)
{
    return new WindowDrag(window);
}

bool WindowDrag::eventFilter(QObject *watched, QEvent *event)
{
    // Presses a child ignored arrive here too, on their way up to the window.
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        mouse->accept();
        QWindow *handle = m_window->windowHandle();
        // On success the system owns the drag and m_dragging stays false, so later moves pass
        // through.
        if (handle && handle->startSystemMove())
            return true;
        m_dragging = true;
        // A press at (500,300) with the window at (400,250) keeps (100,50); the pointer at
        // (520,310) then moves it to (420,260).
        m_offset = mouse->globalPosition().toPoint() - m_window->pos();
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_dragging)
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A release that never arrived shows as the button no longer held.
        if (!(mouse->buttons() & Qt::LeftButton)) {
            m_dragging = false;
            return false;
        }
        m_window->move(mouse->globalPosition().toPoint() - m_offset);
        emit moved();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!m_dragging || static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            return false;
        m_dragging = false;
        return true;
    }
    default:
        return false;
    }
}
