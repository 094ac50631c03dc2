#pragma once

#include <QColor>
#include <QIcon>
#include <QObject>
#include <functional>
#include <optional>

class QMenu;
class QSystemTrayIcon;
class QWidget;

// The notification-area icon. Where the desktop has none, the same picture goes on the main
// window's icon (taskbar) so the states stay visible.
class ShellTray : public QObject {
    Q_OBJECT
public:
    ShellTray(QWidget *mainWindow, QMenu *popup);
    ~ShellTray() override;

    static bool available();
    // Test seam: pretend the desktop has (or has not) a notification area; nullopt = ask.
    static void setAvailableForTesting(std::optional<bool> available);
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    // Rebuilt only when the picture or the band colour changed.
    void setPicture(int index, const QColor &band = {});
    int pictureIndex() const { return m_index; }
    QColor band() const { return m_band; }
    int rebuildCount() const { return m_rebuilds; }
    void setSummary(const QString &text);
    QString summary() const { return m_summary; }
    // One balloon at a time: a request while one shows is dropped.
    bool showBalloon(const QString &title, const QStringList &lines, bool error, int seconds);
    void hideBalloon() { m_balloonUntil = 0; }
    QSystemTrayIcon *icon() const { return m_icon; }

signals:
    void leftClicked();
    void middleClicked();

private:
    QWidget *m_window;
    QSystemTrayIcon *m_icon = nullptr;
    bool m_enabled = false;
    int m_index = -1;
    QColor m_band;
    int m_rebuilds = 0;
    QString m_summary;
    qint64 m_balloonUntil = 0;
};
