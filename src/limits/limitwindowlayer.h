#pragma once

#include "limits/limitsources.h"

#include <QObject>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QWidget;
class TDisconnectForm;
class TInfoForm;

// The main window's controls that belong to the limits. Any of them may be left null.
struct LimitWidgets {
    QPushButton *disconnectButton = nullptr; // "Disconnect..."
    QLabel *remaining = nullptr;             // lbAutodeconectare
    QPushButton *todayButton = nullptr;      // btnCSAlocat
    QPushButton *totalButton = nullptr;      // btnCTAlocat
    QLabel *todayLabel = nullptr;            // lbCSAlocat
    QLabel *totalLabel = nullptr;            // lbCTAlocat
    // Opens the Options window on its disconnection page (modal, unless already open); the
    // "Options" entry is disabled while it is empty.
    std::function<void()> openOptions;
};

// The window side of the limits: the countdown and the information popup, the "Disconnect..."
// menu with its dialogs, the remaining-time label and the allowance labels and windows. While
// it lives it is the rules' LimitWindows.
class LimitWindowLayer : public QObject, public LimitWindows {
    Q_OBJECT
public:
    enum Entry { After = 0, At = 1, AfterTraffic = 2 };

    explicit LimitWindowLayer(const LimitWidgets &widgets, QWidget *parent = nullptr);
    ~LimitWindowLayer() override;

    void ShowCountdown(const QString &title, const QString &line1, const QString &line2,
                       int seconds, const QString &line3) override;
    void ShowInfoPopup(const QString &title, const QString &line1, const QString &line2,
                       const QString &line3) override;
    void ScheduledRuleFired(bool traffic) override;
    void OnlinePeriodEnded() override;

    // Main window: the allowance labels (plan tick, day change, after a disconnection, after
    // the options, start-up) and the remaining label (connection tick).
    void refreshAllowanceLabels();
    void updateRemaining();
    // The display tick's day change: fresh allowances for the online plan, or fresh labels
    // while offline.
    void displayTick();

    // The options window is there: its opener for the "Options" entry, which it enables.
    void setOpenOptions(std::function<void()> open);

    QMenu *menu() const { return m_menu; }
    QAction *entry(Entry e) const { return m_entries[e]; }
    TDisconnectForm *countdown() const { return m_countdown; }
    TInfoForm *infoPopup() const { return m_info; }

    // Test seam: runs instead of a dialog's exec() and gives its result.
    using DialogRunner = std::function<int(QWidget *dialog)>;
    void setDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }

private:
    void entryTriggered(Entry e);
    void toggle(Entry e);
    void setNotAvailable();

    LimitWidgets m_widgets;
    QWidget *m_parent;
    TDisconnectForm *m_countdown;
    TInfoForm *m_info;
    QMenu *m_menu;
    QAction *m_entries[3];
    QAction *m_options = nullptr;
    DialogRunner m_runDialog;
};
