/*
 * Passes the primary screen's work area and full width to SetScreenMetrics, so screen-dependent
 * defaults fit the display.
 */
#include "settings/screenmetrics.h"

#include "settings/catalogue.h"

#include <QGuiApplication>
#include <QScreen>

void SupplyScreenMetricsFromPrimaryScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return; // keep the fallback
    // The work area excludes panels such as taskbars, while the width passed last is the whole
    // screen's.
    const QRect work = screen->availableGeometry();
    SetScreenMetrics(ScreenMetrics{work.left(), work.top(), work.width(), work.height(),
                                   screen->size().width()});
}
