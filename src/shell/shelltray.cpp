#include "shell/shelltray.h"

#include "common/clock.h"
#include "shell/shellpictures.h"

#include <QApplication>
#include <QEvent>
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
    mainWindow->installEventFilter(this);
    m_icon->installEventFilter(this); // the hint asked for (X-embedded icon)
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
    m_icon->setIcon(ShellPictures::icon(index, background));
    updateWindowIcon();
}

void ShellTray::updateWindowIcon()
{
    if (!m_window->isVisible())
        return; // set when it shows
    const int index = m_index <= 9 && !m_window->isMinimized() ? 9 : m_index;
    if (index == m_windowIndex && m_band == m_windowBand)
        return;
    m_windowIndex = index;
    m_windowBand = m_band;
    ++m_windowIcons;
    m_window->setWindowIcon(ShellPictures::icon(index, m_band));
}

void ShellTray::summaryTick()
{
    if (m_source && !hintOnHover())
        setSummary(m_source());
}

bool ShellTray::hintOnHover()
{
    // Qt's X-embedded icon is a top-level widget of its own (the D-Bus kind has none), made
    // when the icon shows and again when the notification area comes back: looked for at most
    // every 10 s while there is none.
    if (!m_embedded) {
        const qint64 now = Clock::monotonicMs();
        if (m_lookedForEmbedded >= 0 && now - m_lookedForEmbedded < 10000)
            return false;
        m_lookedForEmbedded = now;
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *w : windows)
            if (qstrcmp(w->metaObject()->className(), "QSystemTrayIconSys") == 0)
                m_embedded = w;
    }
    return m_embedded;
}

bool ShellTray::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_icon && event->type() == QEvent::ToolTip && m_source)
        setSummary(m_source()); // the hint shows next, with this text
    if (watched == m_window &&
        (event->type() == QEvent::Show || event->type() == QEvent::WindowStateChange))
        updateWindowIcon();
    return QObject::eventFilter(watched, event);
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
