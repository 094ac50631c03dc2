#pragma once

#include <QChart>
#include <QPalette>
#include <QWidget>

// The database charts follow their window's palette: the dark chart theme on a dark desktop.
inline void FollowPalette(QChart *chart, const QWidget *window)
{
    const bool dark = window->palette().color(QPalette::Window).lightness() < 128;
    const QChart::ChartTheme theme = dark ? QChart::ChartThemeDark : QChart::ChartThemeLight;
    if (chart->theme() != theme)
        chart->setTheme(theme);
    chart->legend()->hide();
}
