#pragma once

#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
#include "shell/livedisplay.h"

#include <QMenu>
class QMenuBar;
class QProgressBar;
class QPushButton;
class QToolButton;
class SpeedGraph;
class TextFader;

// The main window: a small borderless panel with the live display of the current connection.
// Its class name is what the other programs look for.
class TWirepennyMF : public QWidget {
    Q_OBJECT
public:
    explicit TWirepennyMF(QWidget *parent = nullptr);
    ~TWirepennyMF() override;

    QMenuBar *menuBar() const { return m_menuBar; }
    void setMainPopup(QMenu *menu) { m_mainPopup = menu; }
    void setGraphPopup(QMenu *menu) { m_graphPopup = menu; }
    // Decides a close attempt; true lets the window close.
    void setCloseQuery(std::function<bool()> query) { m_closeQuery = std::move(query); }

    // Rest texts of every element; the amounts come from the period statistics.
    void resetDisplay(const QString &zeroCost, const QString &periodCost);
    void setStatusText(const QString &text);
    // Clock and state image. A hidden window only remembers the state image; showing the window
    // brings the clock, the state image and the latest online figures up at once.
    void displayTick(int stateImage);
    int lastStateImage() const { return m_lastStateImage; }

    // Online content. While the window is hidden the figures are only kept (the graph keeps its
    // points); they are set when the window shows.
    void showConnected(const QString &name, const QString &timeConnected);
    void showPlanTick(const PlanTickView &view);
    void showTraffic(const TrafficView &traffic, GraphMode mode);
    // A graph entry chosen: lines of the mode; while online also the scale and its label.
    void applyGraphMode(GraphMode mode, const TrafficView *online);
    // Line colours of the speed graph: sent, received.
    void setGraphColours(const QColor &send, const QColor &receive);
    bool isOffline() const { return m_offline; }
    SpeedGraph *graph() const { return m_graph; }
    QProgressBar *gauge() const { return m_gauge; }

    // Elements the live content writes.
    QLabel *label(const char *name) const;
    QPushButton *button(const char *name) const;

signals:
    void minimizeClicked();
    // The window manager minimized the window (not the Minimize command).
    void systemMinimized();
    void aboutClicked();
    void whoIsClicked();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void build();
    void retranslate();
    void forgetValueWidths();
    QLabel *addValue(const char *name, Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter);
    // The kept figures onto the labels, each only where its text changed.
    void applyPlanTick();
    void applyTraffic();
    void applyClock();
    static void setText(QLabel *label, const QString &text);

    QMenuBar *m_menuBar = nullptr;
    QPointer<QMenu> m_mainPopup;
    QPointer<QMenu> m_graphPopup;
    std::function<bool()> m_closeQuery;

    TextFader *m_fader = nullptr;
    SpeedGraph *m_graph = nullptr;
    QProgressBar *m_gauge = nullptr;
    QLabel *m_stateImage = nullptr;
    QToolButton *m_btnMinimize = nullptr;
    QPushButton *m_btnWhoIs = nullptr;
    QPushButton *m_btnCSAlocat = nullptr;
    QPushButton *m_btnCTAlocat = nullptr;
    QPushButton *m_btnAutodeconectare = nullptr;
    QPushButton *m_btnGrafic = nullptr;
    QList<QPair<QLabel *, const char *>> m_captions;

    bool m_offline = true;
    bool m_resetDone = false;
    QString m_zeroCost;
    QString m_periodCost;
    int m_lastStateImage = -1;
    int m_stateImageWanted = -1;
    // Value labels by name: the live display writes them every second.
    QHash<QByteArray, QLabel *> m_values; // each a ValueLabel
    // Figures kept for a hidden window.
    PlanTickView m_view;
    TrafficView m_traffic;
    QString m_scaleText; // a new peak's scale label, until it is set
    QPixmap m_backdrop;  // the outline's fill, drawn once per size and palette
    bool m_viewPending = false;
    bool m_trafficPending = false;
};
