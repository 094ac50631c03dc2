#pragma once

#include <QColor>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class QMenu;
class QSystemTrayIcon;
class QWidget;

// The notification-area icon. The main window's icon (taskbar) follows it: every picture while
// the window is minimized, where the taskbar button stands in for the notification area; only
// offline / online on the band colour while the window shows (it has its own state image), and
// nothing while it is hidden. Each new window icon is sent to the window system at all sizes.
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
    // The summary hint, made by `source`. Qt's X-embedded tray icon asks for its hint as the
    // pointer rests on it: the summary is made then. A notification area that reads the hint
    // by itself (the D-Bus kind) gets it from summaryTick, every display tick.
    void setSummarySource(std::function<QString()> source) { m_source = std::move(source); }
    void summaryTick();
    // One balloon at a time: a request while one shows is dropped.
    bool showBalloon(const QString &title, const QStringList &lines, bool error, int seconds);
    void hideBalloon() { m_balloonUntil = 0; }
    QSystemTrayIcon *icon() const { return m_icon; }
    int windowPictureIndex() const { return m_windowIndex; }
    int windowIconCount() const { return m_windowIcons; }

signals:
    void leftClicked();
    void middleClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateWindowIcon();
    bool hintOnHover();

    QWidget *m_window;
    QSystemTrayIcon *m_icon = nullptr;
    bool m_enabled = false;
    int m_index = -1;
    QColor m_band;
    int m_rebuilds = 0;
    int m_windowIndex = -1;
    QColor m_windowBand;
    int m_windowIcons = 0;
    QString m_summary;
    std::function<QString()> m_source;
    QPointer<QWidget> m_embedded; // Qt's own widget of an X-embedded tray icon
    qint64 m_lookedForEmbedded = -1;
    qint64 m_balloonUntil = 0;
};
