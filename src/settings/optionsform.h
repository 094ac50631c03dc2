#pragma once

#include "settings/optionssnapshot.h"
#include "settings/widgetcontrols.h"

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTimer;

// The Options window: created once at start-up (it loads the settings and applies the stored
// language) and kept until exit. Each page's controls are named after the catalogue's
// "Control" column and bound through WidgetControlHost: the store fills and reads them.
//
// Showing it takes a snapshot of every value; Cancel, Esc, the close box and a program exit
// while it is open restore the snapshot. OK validates everything first, then applies and saves.
class TOptionsForm : public QDialog {
    Q_OBJECT
public:
    // FromFiles loads the settings store and the stored language first; a program that loaded
    // them at start and builds the window when it is first opened passes AlreadyLoaded.
    enum class SettingsLoad { FromFiles, AlreadyLoaded };
    explicit TOptionsForm(QWidget *parent = nullptr, SettingsLoad load = SettingsLoad::FromFiles);
    ~TOptionsForm() override;

    // What the window reaches outside the settings. Any may be left empty.
    // Pushes the stored values to the displays (main graph, online status, allowance labels).
    std::function<void()> applySettings;
    // "Load defaults" opens the first-run wizard.
    std::function<void()> openFirstRunWizard;
    // The main window's "Connection Manager" and "Programs launched when connected".
    std::function<void()> connectionManager;
    std::function<void()> programsLaunched;
    // The online status window: whether it shows, and showing or hiding it (live preview).
    std::function<bool()> onlineStatusVisible;
    std::function<void(bool show)> showOnlineStatus;
    // A value of the "Online status" page changed (colours, transparency): preview it.
    std::function<void()> previewOnlineStatus;

    // Shows the window (on `page` when given: a tab page's object name); an open window is
    // raised and keeps its edits.
    void showOptions(const QString &page = {});
    // The program is ending while the window is open: drop the edits as Cancel does.
    void discardIfOpen();
    // The enabled state of the commands mirrored by the two buttons.
    void updateCommandButtons();

    QTabWidget *pages() const { return m_tabs; }
    QListWidget *pageList() const { return m_pageList; }
    WidgetControlHost &host() { return *m_host; }
    bool securityUnlocked() const { return m_unlocked; }
    // Test seam: runs the period dialog instead of exec(); returns its result.
    std::function<int(QDialog *)> runDialog;

    // The OK button's work: false (window stays) when a value is invalid or the password is
    // not confirmed.
    bool accept_();

public slots:
    void reject() override;

private:
    void build();
    void retranslate();
    QWidget *page(const char *name);
    void updateDependencies();
    void evaluateLock(bool fromConfirm);
    void applySecurityLock();
    void loadDefaults();
    void chooseSound(QLineEdit *box);
    void chooseColour(const QString &swatch);
    void fillPeriodList();
    void addPeriod();
    void editPeriod();
    void deletePeriod();
    bool editPeriodAt(int row);
    void pageChanged(int index);
    void close_(bool restore);

    std::unique_ptr<WidgetControlHost> m_host;
    QTabWidget *m_tabs = nullptr;
    QListWidget *m_pageList = nullptr;
    QListWidget *m_periods = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_confirm = nullptr;
    QLabel *m_unlockedMark = nullptr;
    QTimer *m_confirmCheck = nullptr;
    OptionsSnapshot m_snapshot;
    bool m_passwordEdited = false;
    bool m_unlocked = false;
    bool m_confirmMatches = false;
    bool m_statusWasVisible = false;
    bool m_closing = false;
};

// The period dialog ("Time period"): two times of day.
class TlvSecuritateObjPropertiesForm : public QDialog {
    Q_OBJECT
public:
    explicit TlvSecuritateObjPropertiesForm(QWidget *parent = nullptr);
    void setPeriod(const TPasswordPeriod &p);
    TPasswordPeriod period() const;
};

// A period as the list shows it: start " - " end, long time format.
QString PeriodCaption(const TPasswordPeriod &p);
