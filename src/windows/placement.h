#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

class QScreen;
class QWidget;

// Where windows go. A stored position and size end wholly inside the available area (work
// area) of the screen that holds the stored top-left point, else of the primary screen; a
// window larger than that area is shrunk to it. So a window stored on a screen that has gone,
// or dragged half off one, always comes back where the user can reach it.

// The rule itself over plain rectangles: `screens` are the available areas, `primary` the
// area used when no screen holds the point. An empty `primary` leaves `stored` unchanged.
QRect ClampToScreens(const QRect &stored, const QList<QRect> &screens, const QRect &primary);
// The same over the screens of this session.
QRect ClampToScreens(const QRect &stored);

// Places `window` at a stored position and size: the position of its frame and the size of its
// client area, as QWidget::pos() and size() give them.
void PlaceWindow(QWidget *window, const QRect &stored);
// Places `window` at a stored position, keeping its size.
void PlaceWindow(QWidget *window, const QPoint &stored);
// Centres `window` on `screen` (its own screen when none is given), within the available area.
void CentreWindow(QWidget *window, QScreen *screen = nullptr);
// Brings a window back wholly onto a screen where it is not already.
void KeepOnScreen(QWidget *window);

// A window edge within `distance` pixels of an edge of `area` lands on it (the rest stays put).
QRect SnapToEdges(const QRect &frame, const QRect &area, int distance);
// The same for a window against the available area of the screen it is on.
void SnapToScreenEdges(QWidget *window, int distance);
