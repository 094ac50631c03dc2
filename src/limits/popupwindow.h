#pragma once

#include <QDialog>
#include <QPoint>

class QLabel;
class QTimer;
class QVBoxLayout;

// A frameless dialog of the limits: dragged by any point that is not a button, fading in when
// "EfectFade" is on, optionally above every other window.
class LimitPopupWindow : public QDialog {
    Q_OBJECT
public:
    explicit LimitPopupWindow(bool topMost, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    // Centres the window on its screen.
    void centre();
    // The bold title "lbTitlu" over the three message lines "Label1".."Label3", centred; the
    // caller adds its buttons below.
    QVBoxLayout *buildMessageArea();

    QLabel *m_title = nullptr;
    QLabel *m_lines[3] = {};

private:
    void fadeStep();

    QTimer *m_fade = nullptr;
    int m_opacity = 255;
    int m_step = 255;
    QPoint m_dragOffset;
    bool m_dragging = false;
};
