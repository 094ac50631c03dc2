#include "shell/shelltray.h"

#include "common/clock.h"
#include "shell/shellpictures.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

ShellTray::ShellTray(QWidget *mainWindow, QMenu *popup) : QObject(mainWindow), m_window(mainWindow)
{
    m_icon = new QSystemTrayIcon(this);
    m_icon->setContextMenu(popup);
    m_icon->setToolTip(QStringLiteral("Wirepenny"));
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (!m_enabled)
            return;
        if (r == QSystemTrayIcon::Trigger)
            emit leftClicked();
        else if (r == QSystemTrayIcon::Context)
            hideBalloon(); // the popup menu opens; a shown balloon is gone
        else if (r == QSystemTrayIcon::MiddleClick)
            emit middleClicked();
    });
    setPicture(13);
}

ShellTray::~ShellTray() = default;

namespace {
std::optional<bool> g_availableOverride;
}

bool ShellTray::available()
{
    return g_availableOverride.value_or(QSystemTrayIcon::isSystemTrayAvailable());
}

void ShellTray::setAvailableForTesting(std::optional<bool> available)
{
    g_availableOverride = available;
}

void ShellTray::setEnabled(bool enabled)
{
    m_enabled = enabled;
    m_icon->setVisible(enabled);
}

void ShellTray::setPicture(int index, const QColor &band)
{
    // Every online picture (idle 9 too) sits on the band colour; the offline one stands alone.
    const QColor background = index <= 9 ? band : QColor();
    if (index == m_index && background == m_band)
        return;
    m_index = index;
    m_band = background;
    ++m_rebuilds;
    const QIcon icon = ShellPictures::icon(index, background);
    m_icon->setIcon(icon);
    m_window->setWindowIcon(icon);
}

void ShellTray::setSummary(const QString &text)
{
    if (text == m_summary)
        return;
    m_summary = text;
    m_icon->setToolTip(text);
}

bool ShellTray::showBalloon(const QString &title, const QStringList &lines, bool error, int seconds)
{
    const qint64 now = Clock::monotonicMs();
    if (now < m_balloonUntil)
        return false;
    m_balloonUntil = now + qint64(seconds) * 1000;
    m_icon->showMessage(title, lines.join(QLatin1Char('\n')),
                        error ? QSystemTrayIcon::Critical : QSystemTrayIcon::Information,
                        seconds * 1000);
    return true;
}
