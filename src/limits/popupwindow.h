#pragma once

#include <QDialog>

class FadeIn;
class QLabel;
class QVBoxLayout;

// A frameless dialog of the limits: dragged by any point that is not a button, fading in when
// "EfectFade" is on, optionally above every other window.
class LimitPopupWindow : public QDialog {
    Q_OBJECT
public:
    explicit LimitPopupWindow(bool topMost, QWidget *parent = nullptr);

    FadeIn *fade() const { return m_fade; }

protected:
    // Centres the window on its screen.
    void centre();
    // The bold title "lbTitlu" over the three message lines "Label1".."Label3", centred; the
    // caller adds its buttons below.
    QVBoxLayout *buildMessageArea();

    QLabel *m_title = nullptr;
    QLabel *m_lines[3] = {};

private:
    FadeIn *m_fade = nullptr;
};
