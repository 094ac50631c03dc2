#pragma once

#include <QDialog>

class ClockSynchronizer;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TimeDate;

// "System clock synchronizer": asks a time server for the time, shows the local clock's error
// and the round trip, and sets the clock on request. Created at start-up and kept until exit;
// it shares the program's one synchronizer with the connect sequence.
class TTimeSyncForm : public QDialog {
    Q_OBJECT
public:
    explicit TTimeSyncForm(ClockSynchronizer &clock, QWidget *parent = nullptr);

    // Shows the window, or raises it when it is showing.
    void open();
    // "Clock error (sec.)": the local clock's error (the opposite of the offset), "%8.3f".
    static QString clockErrorText(double offset);

    // Cancel while a request runs aborts it; otherwise the window closes.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void retranslate();
    void updateButtons();
    void tick();
    void showAnswer();
    void readNtpState();

    ClockSynchronizer &m_clock;
    TimeDate *m_timedate;
    QTimer *m_tick;
    QComboBox *m_servers;
    QLineEdit *m_localTime;
    QLineEdit *m_serverTime;
    QLineEdit *m_error;
    QLineEdit *m_rtt;
    QLabel *m_ntp;
    QLabel *m_status;
    QPushButton *m_request;
    QPushButton *m_synchronize;
    QPushButton *m_close;
    QLabel *m_serverCaption;
    QLabel *m_localCaption;
    QLabel *m_serverTimeCaption;
    QLabel *m_errorCaption;
    QLabel *m_rttCaption;
    QLabel *m_ntpCaption;
    int m_ntpState = -1; // -1 unknown, 0 off, 1 on, 2 on and synchronized
    bool m_placed = false;
};
