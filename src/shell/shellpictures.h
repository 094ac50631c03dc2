#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// Our drawings of the state image list: 0-8 traffic direction by cost level, 9 online idle,
// 10-12 traffic state, 13 offline, 23 dialing, 26 online (Connect entries; 6 doubles as the
// idle entry).
namespace ShellPictures {
// One picture at `size` device-independent pixels; an invalid `background` leaves it clear.
QPixmap picture(int index, int size = 16, const QColor &background = {}, qreal dpr = 1.0);
// Icon with the usual sizes, for the tray and the window.
QIcon icon(int index, const QColor &background = {});
} // namespace ShellPictures
