#pragma once

#include "common/datetime.h"
#include "database/listtotals.h"
#include "database/periodrange.h"

#include <QDialog>
#include <QHash>

class ConnectionDatabase;
class ConnectionListModel;
class QAbstractButton;
class QAction;
class QButtonGroup;
class QChartView;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QTimer;
class QToolButton;
class QWidget;

// The database window: the recorded connections filtered by period, user and connection, their
// totals, and what can be done with them (recalculation, deletion, export, diagram, back-up).
class TDBConectariForm : public QDialog {
    Q_OBJECT
public:
    enum class DiagramValue { Cost, Traffic, OnlineTime };

    explicit TDBConectariForm(QWidget *parent = nullptr);
    ~TDBConectariForm() override;

    // Prepares the window as it opens: pickers, caption, connection names, recalculation menus,
    // and the period (the ended invoicing period with `previousPeriod`, else the current one).
    void prepare(bool previousPeriod);

    // The period buttons; each reloads the list and shows the period's totals.
    void pressPeriod(ListPeriod period);
    ListPeriod period() const { return m_period; }
    void setCustomDays(TDateTime from, TDateTime to);
    // Reloads the list with the current period and filter boxes.
    void reload();

    ConnectionListModel *model() const { return m_model; }
    QTableView *view() const { return m_view; }
    QLabel *label(const char *name) const;
    QAbstractButton *button(const char *name) const;
    QAction *action(const char *name) const;
    QMenu *recalcMenu() const { return m_recalcMenu; }
    QChartView *chart() const { return m_chart; }
    const ListTotals &shownTotals() const { return m_totals; }

    // Selection commands of the "Select..." menu.
    void selectAll();
    void selectNone();
    void selectPeriod(ListPeriod period);

    // The actions, also reachable by the test seams.
    void recalculate(const QString &planName, bool preview);
    void deleteSelected();
    void exportList(bool csv);
    void backup();
    void restore();
    void showDiagram(bool show);
    void setDiagramValue(DiagramValue value);

protected:
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    void build();
    void retranslate();
    void rebuildRecalcMenus();
    void fitColumns();
    void updateButtons();
    // Totals of the rows that count: selected only or all, within `range` (all days when it
    // covers all); `none` shows zeros.
    void showTotals(bool onlySelected, const DayRange &range, bool none = false);
    void showSelectionTotals();
    QList<int> selectedRows() const;
    QList<int> selectedIds() const;
    void afterTableChange();
    void rebuildDiagram();
    void storePlacement();
    void restorePlacement();
    int invoicingDay() const;
    DayRange rangeOf(ListPeriod period) const;

    ConnectionListModel *m_model;
    QTableView *m_view;
    ListPeriod m_period = ListPeriod::CurrentMonth;
    QButtonGroup *m_periods;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QWidget *m_filterPanel;
    QLineEdit *m_user;
    QComboBox *m_connection;
    QTimer *m_filterDelay;
    QChartView *m_chart;
    QToolButton *m_filterButton;
    QToolButton *m_diagramButton;
    DiagramValue m_diagramValue = DiagramValue::Cost;
    QMenu *m_recalcMenu;
    QMenu *m_rowMenu;
    QMenu *m_rowRecalcMenu;
    QAction *m_preview;
    QHash<QByteArray, QLabel *> m_labels;
    QHash<QByteArray, QAbstractButton *> m_buttons;
    QHash<QByteArray, QAction *> m_actions;
    ListTotals m_totals;
    bool m_quietSelection = false;
    bool m_mismatchShown = false;
    bool m_settingDays = false;
    bool m_placed = false;
    bool m_diagramShown = false;
};

// Opens the database window (not blocking); while it is showing it is only raised.
void ShowDatabaseWindow(bool previousPeriod, QWidget *parent = nullptr);
