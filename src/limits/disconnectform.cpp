/*
 * Runs the countdown window shown before an automatic hang-up. ShowCountdown fills the title and
 * lines, loads the shut-down checkbox from settings and starts a one-second timer. Each tick
 * lowers the counter and rewrites the button caption. At zero, disconnectNow hangs up the online
 * connection, optionally saves the settings and asks for power-off, then closes the window.
 * cancel, connectionEnded and reject each stop the timer.
 */
#include "limits/disconnectform.h"

#include "common/messagebox.h"
#include "common/retranslate.h"
#include "limits/limitrules.h"
#include "limits/limittexts.h"
#include "limits/poweroff.h"
#include "settings/settings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TDisconnectForm::TDisconnectForm(QWidget *parent)
    : LimitPopupWindow(true, parent), m_shutDown(new QCheckBox(this)),
      m_disconnect(new QPushButton(this)), m_cancel(new QPushButton(this)),
      m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("TDisconnectForm"));
    setFixedSize(279, 186);
    QVBoxLayout *layout = buildMessageArea();
    m_shutDown->setObjectName(QStringLiteral("cbShutDown"));
    layout->addWidget(m_shutDown);
    auto *buttons = new QHBoxLayout;
    m_disconnect->setObjectName(QStringLiteral("btnDeconecteaza"));
    m_cancel->setObjectName(QStringLiteral("btnAnuleaza"));
    buttons->addWidget(m_disconnect);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);

    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &TDisconnectForm::tick);
    connect(m_disconnect, &QPushButton::clicked, this, &TDisconnectForm::disconnectNow);
    connect(m_cancel, &QPushButton::clicked, this, &TDisconnectForm::cancel);
    FollowLanguage(this, [this] { retranslate(); });
}

void TDisconnectForm::retranslate()
{
    m_shutDown->setText(LimitText("ID_TURN_OFF_COMPUTER"));
    m_cancel->setText(LimitText("ID_CANCEL"));
    updateCaption();
}

void TDisconnectForm::updateCaption()
{
    // The %d in the translated text is replaced by the seconds left; for example, a counter of 30
    // puts 30 in its place.
    m_disconnect->setText(
        LimitText("ID_DISCONNECT").replace(QStringLiteral("%d"), QString::number(m_counter)));
}

void TDisconnectForm::ShowCountdown(const QString &title, const QString &line1,
                                    const QString &line2, int seconds, const QString &line3)
{
    // A second rule firing during a countdown is dropped rather than queued, and it does not reset
    // the counter.
    if (isVisible())
        return;
    m_counter = seconds;
    updateCaption();
    // The checkbox starts from the saved ShutDownAD setting on every showing.
    m_shutDown->setChecked(Settings().getBool(QStringLiteral("ShutDownAD")));
    m_title->setText(title);
    m_lines[0]->setText(line1);
    m_lines[1]->setText(line2);
    m_lines[2]->setText(line3);
    m_timer->start();
    centre();
    show();
    raise();
    activateWindow();
    m_disconnect->setFocus();
}

bool TDisconnectForm::counting() const
{
    return m_timer->isActive();
}

void TDisconnectForm::tick()
{
    --m_counter;
    updateCaption();
    // Testing for zero or less also ends, on its first tick, a countdown started with 0 or a
    // negative number of seconds. Example: a counter of 1 ticks to 0 and disconnects.
    if (m_counter <= 0) {
        m_timer->stop();
        disconnectNow();
    }
}

void TDisconnectForm::disconnectNow()
{
    m_timer->stop();
    // Power-off is requested only when a connection was actually hung up; with nothing online, the
    // window just closes.
    const bool wasOnline = DisconnectOnline();
    if (wasOnline && m_shutDown->isChecked()) {
        // The settings are saved before the power-off request, so they are written while the
        // program still runs.
        SaveSettings();
        const QString refused = RequestPowerOff();
        // An empty answer from RequestPowerOff means the request went through; any text is the
        // refusal reason, which takes the place of %s.
        if (!refused.isEmpty())
            MsgError(LimitText("ID_POWEROFF_FAILED").replace(QStringLiteral("%s"), refused));
    }
    // Closed in every case, so the next rule can show its countdown.
    close();
}

void TDisconnectForm::cancel()
{
    m_timer->stop();
    close();
}

void TDisconnectForm::connectionEnded()
{
    // Does nothing when the window is neither showing nor counting.
    if (isVisible() || counting())
        cancel();
}

void TDisconnectForm::reject()
{
    m_timer->stop();
    LimitPopupWindow::reject();
}
