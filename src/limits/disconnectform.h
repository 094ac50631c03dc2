#pragma once

#include "limits/popupwindow.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

// The countdown before an automatic disconnection. It lives for the whole run and is shown
// without blocking; a request while it is showing is dropped.
class TDisconnectForm : public LimitPopupWindow {
    Q_OBJECT
public:
    explicit TDisconnectForm(QWidget *parent = nullptr);

    void ShowCountdown(const QString &title, const QString &line1, const QString &line2,
                       int seconds, const QString &line3 = {});
    // One second of the countdown; the timer calls it, tests call it by hand.
    void tick();
    // Hangs up the online connection, turns the computer off when asked, closes the window.
    void disconnectNow();
    void cancel();
    // The end of the online period the countdown was shown for: it stops and closes, so it can
    // never hang up a later connection.
    void connectionEnded();

    int secondsLeft() const { return m_counter; }
    bool counting() const;

protected:
    // Escape, the window manager's close and close() all end here: the countdown stops.
    void reject() override;

private:
    void retranslate();
    void updateCaption();

    QCheckBox *m_shutDown;
    QPushButton *m_disconnect;
    QPushButton *m_cancel;
    QTimer *m_timer;
    int m_counter = 0;
};
