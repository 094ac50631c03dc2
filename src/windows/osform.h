#pragma once

#include "shell/livedisplay.h"

#include <QColor>
#include <QWidget>

class QAction;
class QActionGroup;
class QLabel;
class QLCDNumber;
class QMenu;
class QPushButton;
class SpeedGraph;

// Shade of a colour: each channel + trunc(channel * percent / 100), kept within 0..255.
QColor OsShade(const QColor &colour, int percent);

// The small floating window with the running costs, the times, the step left, the speed and
// a small speed graph. A tool window without frame or taskbar button; it may stay on top while
// the main window is hidden.
class TOSForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 168;

    explicit TOSForm(QWidget *parent = nullptr);
    ~TOSForm() override;

    // Graph height from "InaltimeGraphOS", kept to what a screen can show.
    static int graphHeight();

    // Options to the window: size, colours, translucency, position, staying on top, the menu
    // check marks. Runs at every show and when the display options change.
    void applySettings();

    // The Disconnect command of the popup menu.
    void setDisconnectAction(QAction *action);

    // Offline: zero connection cost, the period cost and online time.
    void resetDisplay(const QString &zeroDigits, const QString &periodDigits,
                      const QString &periodTime);
    // One plan tick: costs with their level colour, both times, the step left.
    // A hidden window keeps the figures and shows them when it shows.
    void showPlanTick(const PlanTickView &view, const QString &periodTime);
    // One metered second: graph point, scale and speed label by the window's own mode.
    void showTraffic(const TrafficView &traffic);
    // The window's graph mode ("GraphOS") applied; offline it is only remembered.
    void applyGraphMode(const TrafficView *online);
    GraphMode graphMode() const;

    QLCDNumber *connectionDisplay() const { return m_lcdConnection; }
    QLCDNumber *totalDisplay() const { return m_lcdTotal; }
    QLabel *label(const char *name) const;
    QPushButton *graphButton() const { return m_btnGraph; }
    SpeedGraph *graph() const { return m_graph; }
    QMenu *popupMenu() const { return m_popup; }
    QMenu *graphMenu() const { return m_graphPopup; }

signals:
    // The online status command: a double click or "Close" hides the window through it.
    void toggleRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void layoutChildren();
    void retranslate();
    void setDisplay(QLCDNumber *display, const QString &digits);
    void applyPlanTick();
    void applySpeed();
    static void setText(QLabel *label, const QString &text);
    void setCostColour(QLCDNumber *display, CostLevel level);
    void popupAt(const QPoint &global, bool overGraph);
    void rememberPosition();
    static bool onWayland();

    QLCDNumber *m_lcdConnection;
    QLCDNumber *m_lcdTotal;
    QLabel *m_duration;
    QLabel *m_periodTime;
    QLabel *m_stepLeft;
    QLabel *m_speed;
    SpeedGraph *m_graph;
    QPushButton *m_btnGraph;
    QMenu *m_popup;
    QMenu *m_graphPopup;
    QAction *m_onTop;
    QAction *m_remember;
    QAction *m_close;
    QAction *m_disconnect = nullptr;
    QAction *m_disconnectSeparator;
    QActionGroup *m_graphGroup;
    QAction *m_graphModes[3];
    QColor m_background;
    QColor m_border;
    TrafficView m_traffic;
    PlanTickView m_view;
    QString m_viewPeriodTime;
    bool m_viewPending = false;
    bool m_speedPending = false;
    bool m_online = false;
    bool m_placing = false;
    CostLevel m_connectionLevel = CostLevel::Green;
    CostLevel m_totalLevel = CostLevel::Green;
};
