/*
 * Keeps windows reachable on the screens. ClampToScreens picks the available area that holds the
 * stored top-left point, else the primary one, shrinks the rectangle to that area and slides it
 * inside. The window functions work on frame rectangles: they grow a stored client size by the
 * frame margins and clamp it, then applyFrameRect turns the frame back into a client size and a
 * frame position. Snapping is separate and only moves a window.
 */
#include "windows/placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

QRect ClampToScreens(const QRect &stored, const QList<QRect> &screens, const QRect &primary)
{
    QRect area = primary;
    for (const QRect &screen : screens) {
        if (screen.contains(stored.topLeft())) {
            area = screen;
            break;
        }
    }
    // Reached only when no screen holds the point and the primary area is empty, as when there is
    // no primary screen; it also keeps std::clamp below from getting a lower bound above its upper
    // one.
    if (area.isEmpty())
        return stored;
    QRect placed(stored.topLeft(), stored.size().boundedTo(area.size()));
    // The right edge is inclusive, so the last allowed left is right + 1 - width: in an area
    // 0..1919, a window 200 wide at left 1800 moves to 1720. The size was bounded to the area
    // first, so the upper bound never falls below area.left().
    placed.moveLeft(std::clamp(placed.left(), area.left(), area.right() + 1 - placed.width()));
    placed.moveTop(std::clamp(placed.top(), area.top(), area.bottom() + 1 - placed.height()));
    return placed;
}

QRect ClampToScreens(const QRect &stored)
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    const QScreen *primary = QGuiApplication::primaryScreen();
    return ClampToScreens(stored, areas, primary ? primary->availableGeometry() : QRect());
}

namespace {
// The frame around a top-level window's client area, as far as the window system told us.
QMargins frameMargins(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(),
            frame.right() - client.right(), frame.bottom() - client.bottom()};
}

void applyFrameRect(QWidget *window, const QRect &frame)
{
    const QMargins margins = frameMargins(window);
    const QSize client = frame.size().shrunkBy(margins);
    if (client != window->size())
        window->resize(client.expandedTo(window->minimumSize()).boundedTo(window->maximumSize()));
    window->move(frame.topLeft()); // a top-level's position is its frame's
}
} // namespace

void PlaceWindow(QWidget *window, const QRect &stored)
{
    // The stored size is the client's; growing it by the frame makes the clamp keep the whole
    // frame on screen.
    const QSize frameSize = stored.size().grownBy(frameMargins(window));
    applyFrameRect(window, ClampToScreens(QRect(stored.topLeft(), frameSize)));
}

void PlaceWindow(QWidget *window, const QPoint &stored)
{
    applyFrameRect(window, ClampToScreens(QRect(stored, window->frameGeometry().size())));
}

void CentreWindow(QWidget *window, QScreen *screen)
{
    if (!screen)
        screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame(QPoint(),
                window->frameGeometry().size().boundedTo(screen->availableGeometry().size()));
    frame.moveCenter(screen->availableGeometry().center());
    applyFrameRect(window, ClampToScreens(frame));
}

void KeepOnScreen(QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect placed = ClampToScreens(frame);
    if (placed != frame)
        applyFrameRect(window, placed);
}

QRect SnapToEdges(const QRect &frame, const QRect &area, int distance)
{
    QRect out = frame;
    // The left edge is tried first, so when both edges are within distance the window lands on the
    // left one; each move keeps the size.
    if (std::abs(frame.left() - area.left()) <= distance)
        out.moveLeft(area.left());
    else if (std::abs(frame.right() - area.right()) <= distance)
        out.moveRight(area.right());
    if (std::abs(frame.top() - area.top()) <= distance)
        out.moveTop(area.top());
    else if (std::abs(frame.bottom() - area.bottom()) <= distance)
        out.moveBottom(area.bottom());
    return out;
}

void SnapToScreenEdges(QWidget *window, int distance)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    const QRect frame = window->frameGeometry();
    const QRect snapped = SnapToEdges(frame, screen->availableGeometry(), distance);
    if (snapped != frame)
        window->move(snapped.topLeft());
}
