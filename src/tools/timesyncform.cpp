/*
 * The clock synchronization dialog: local time, the server's time, the measured clock error and
 * round-trip time, and whether the system's own NTP synchronization is on. It does no network work
 * itself; its buttons call the shared ClockSynchronizer, whose signals come back to update fields
 * and buttons. While visible a one-second timer refreshes the times, and the NTP state is read
 * through TimeDate on each show and after each synchronization. retranslate sets every text, the
 * NTP line included, so it also runs after that state changes.
 */
#include "tools/timesyncform.h"

#include "common/clock.h"
#include "common/format.h"
#include "common/messagebox.h"
#include "common/retranslate.h"
#include "settings/catalogue.h"
#include "settings/settings.h"
#include "tools/clocksynchronizer.h"
#include "tools/timedate.h"
#include "tools/tooltexts.h"
#include "windows/fadein.h"
#include "windows/placement.h"

#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QLineEdit *readOnlyField(QWidget *parent, const char *name)
{
    // Read-only and reachable by Tab but not by click, so the values can still be selected from
    // the keyboard.
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::TabFocus);
    return e;
}
} // namespace

TTimeSyncForm::TTimeSyncForm(ClockSynchronizer &clock, QWidget *parent)
    : QDialog(parent, Qt::Window), m_clock(clock), m_timedate(new TimeDate(this)),
      m_tick(new QTimer(this))
{
    setObjectName(QStringLiteral("TTimeSyncForm"));
    auto *root = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    root->addLayout(grid);

    m_servers = new QComboBox(this);
    m_servers->setObjectName(QStringLiteral("cbServers"));
    m_servers->setEditable(true);
    m_servers->addItems(TimeServerChoices());
    // A typed server is used as the current text but not added to the list.
    m_servers->setInsertPolicy(QComboBox::NoInsert);
    // The combo is editable, so a saved server shows even when it is not among the choices.
    m_servers->setCurrentText(Settings().getString(QStringLiteral("TimeServer")));
    m_servers->setMinimumWidth(260);
    m_localTime = readOnlyField(this, "edtLocalTime");
    m_serverTime = readOnlyField(this, "edtServerTime");
    m_serverTime->setText(QStringLiteral("---"));
    m_error = readOnlyField(this, "edtError");
    m_error->setAlignment(Qt::AlignRight);
    m_rtt = readOnlyField(this, "edtRTT");
    m_rtt->setAlignment(Qt::AlignRight);
    m_rtt->setText(QStringLiteral("---"));
    m_ntp = new QLabel(this);
    m_ntp->setObjectName(QStringLiteral("lbNtp"));

    m_serverCaption = new QLabel(this);
    m_localCaption = new QLabel(this);
    m_serverTimeCaption = new QLabel(this);
    m_errorCaption = new QLabel(this);
    m_rttCaption = new QLabel(this);
    m_ntpCaption = new QLabel(this);
    m_serverCaption->setBuddy(m_servers);
    m_localCaption->setBuddy(m_localTime);
    m_serverTimeCaption->setBuddy(m_serverTime);
    m_errorCaption->setBuddy(m_error);
    m_rttCaption->setBuddy(m_rtt);
    int row = 0;
    for (auto [caption, field] :
         std::initializer_list<std::pair<QLabel *, QWidget *>>{{m_serverCaption, m_servers},
                                                               {m_localCaption, m_localTime},
                                                               {m_serverTimeCaption, m_serverTime},
                                                               {m_errorCaption, m_error},
                                                               {m_rttCaption, m_rtt},
                                                               {m_ntpCaption, m_ntp}}) {
        grid->addWidget(caption, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lbStatusBar"));
    m_status->setFrameShape(QFrame::StyledPanel);
    m_status->setFrameShadow(QFrame::Sunken);
    m_status->setWordWrap(true);
    // At least two text lines tall, so a wrapped two-line message does not make the dialog grow.
    m_status->setMinimumHeight(m_status->fontMetrics().lineSpacing() * 2 + 6);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    root->addWidget(m_status);

    auto *buttons = new QHBoxLayout;
    m_request = new QPushButton(this);
    m_request->setObjectName(QStringLiteral("btCereTimp"));
    // Enter asks for the time; Close, with autoDefault off, never takes Enter on focus.
    m_request->setDefault(true);
    m_synchronize = new QPushButton(this);
    m_synchronize->setObjectName(QStringLiteral("btSincronizeaza"));
    m_close = new QPushButton(this);
    m_close->setObjectName(QStringLiteral("btInchide"));
    m_close->setAutoDefault(false);
    buttons->addWidget(m_request);
    buttons->addWidget(m_synchronize);
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    root->addLayout(buttons);

    connect(m_request, &QPushButton::clicked, this,
            [this] { m_clock.requestTime(m_servers->currentText(), false); });
    connect(m_synchronize, &QPushButton::clicked, this, [this] {
        // The hook is set on every click, so synchronize always asks its NTP question through this
        // dialog.
        m_clock.confirmDisableNtp = [] { return AskQuestion(ClockText("ID_DISABLE_NTP"), false); };
        m_clock.synchronize();
    });
    connect(m_close, &QPushButton::clicked, this, &TTimeSyncForm::reject);
    // The connect sequence's own requests speak in the main window's status line.
    connect(&m_clock, &ClockSynchronizer::statusChanged, this, [this](const QString &text) {
        if (!m_clock.automatic())
            m_status->setText(text);
    });
    connect(&m_clock, &ClockSynchronizer::stateChanged, this, &TTimeSyncForm::updateButtons);
    connect(&m_clock, &ClockSynchronizer::requestFinished, this, [this](bool answered) {
        if (answered)
            showAnswer();
    });
    connect(&m_clock, &ClockSynchronizer::synchronizeFinished, this, [this] {
        // A hidden dialog skips the read; showEvent reads the state again on the next show.
        if (isVisible())
            readNtpState();
    });
    m_tick->setInterval(1000);
    connect(m_tick, &QTimer::timeout, this, &TTimeSyncForm::tick);

    FadeIn::attach(this);
    FollowLanguage(this, [this] { retranslate(); });
    setTabOrder(m_servers, m_request);
    setTabOrder(m_request, m_synchronize);
    setTabOrder(m_synchronize, m_close);
    // Sets button states at once, since the synchronizer may already be busy when the dialog is
    // built.
    updateButtons();
}

QString TTimeSyncForm::clockErrorText(double offset)
{
    // Negated because a positive offset means the local clock is behind; adding 0.0 turns -0.0
    // into +0.0. Example: offset 0.25 gives "  -0.250", offset 0 gives "   0.000".
    return QString::asprintf("%8.3f", -offset + 0.0);
}

void TTimeSyncForm::open()
{
    // Already open: brought to the front instead of shown again.
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    show();
}

void TTimeSyncForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Sized and centred only on the first show, so later shows keep the place the user moved it
    // to.
    if (!m_placed) {
        adjustSize();
        CentreWindow(this);
        m_placed = true;
    }
    // Ticks once at once, so the fields are not empty for the first second.
    tick();
    m_tick->start();
    readNtpState();
    m_servers->setFocus();
}

void TTimeSyncForm::hideEvent(QHideEvent *event)
{
    // Stopped while hidden; showEvent starts it again.
    m_tick->stop();
    QDialog::hideEvent(event);
}

void TTimeSyncForm::reject()
{
    // While cancel reports true the dialog stays open, so Close or Escape first stops the running
    // work.
    if (m_clock.cancel())
        return;
    QDialog::reject();
}

void TTimeSyncForm::tick()
{
    m_localTime->setText(FormatDateAndTime(Clock::now()));
    const qint64 server = m_clock.serverUtcNs();
    // 0 means no server time yet; the field keeps "---".
    if (server == 0)
        return;
    // UTC to local time through the zone database.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(server / 1000000).toLocalTime();
    m_serverTime->setText(FormatDateAndTime(dt::fromQDateTime(local)));
}

void TTimeSyncForm::showAnswer()
{
    m_error->setText(clockErrorText(m_clock.offset()));
    // Delay in seconds shown as rounded milliseconds: 0.0374 gives 37.
    m_rtt->setText(QString::number(qRound64(m_clock.delay() * 1000.0)));
    tick();
}

void TTimeSyncForm::readNtpState()
{
    m_timedate->readNtp([this](const TimeDate::NtpState &state, const QString &error) {
        // -1 when the read failed, 0 NTP off, 1 on but not synchronized, 2 on and synchronized;
        // retranslate turns it into text.
        m_ntpState = !error.isEmpty() ? -1 : !state.ntp ? 0 : state.synchronized ? 2 : 1;
        retranslate();
    });
}

void TTimeSyncForm::updateButtons()
{
    m_request->setEnabled(!m_clock.busy());
    // Synchronize needs a received time, no clock setting in progress and no running request.
    m_synchronize->setEnabled(m_clock.timeReceived() && !m_clock.settingClock() && !m_clock.busy());
    // The button's text follows whether reject will cancel work or close the window.
    m_close->setText(ClockText(m_clock.busy() ? "btInchide" : "btClose"));
}

void TTimeSyncForm::retranslate()
{
    setWindowTitle(ClockText("Caption"));
    m_serverCaption->setText(ClockText("lbServer"));
    m_localCaption->setText(ClockText("lbLocalTime"));
    m_serverTimeCaption->setText(ClockText("lbServerTime"));
    m_errorCaption->setText(ClockText("lbError"));
    m_rttCaption->setText(ClockText("lbRTT"));
    m_ntpCaption->setText(ClockText("lbNtp"));
    m_request->setText(ClockText("btCereTimp"));
    m_synchronize->setText(ClockText("btSincronizeaza"));
    m_ntp->setText(ClockText(m_ntpState == 0   ? "ID_NTP_OFF"
                             : m_ntpState == 1 ? "ID_NTP_ON_UNSYNCED"
                             : m_ntpState == 2 ? "ID_NTP_ON"
                                               : "ID_NTP_UNKNOWN"));
    // Called last so the Close text set there also follows the language.
    updateButtons();
}
