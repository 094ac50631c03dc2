#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

// Lets a frameless window be dragged by any point whose control does not take the press itself
// (buttons, edits and lists keep their clicks; labels and empty space drag). The window system
// moves the window where it can (`QWindow::startSystemMove`, which Wayland requires); where it
// cannot, as on X11 without a window manager, the window follows the pointer by hand.
class WindowDrag : public QObject {
    Q_OBJECT
public:
    // Installs the drag on `window`, which owns it.
    static WindowDrag *install(QWidget *window);

    bool draggingByHand() const { return m_dragging; }

signals:
    // A drag by hand moved the window (not sent for moves the window system makes).
    void moved();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WindowDrag(QWidget *window);

    QWidget *m_window;
    bool m_dragging = false;
    QPoint m_offset;
};
