#pragma once

#include "connections/entryops.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <functional>

class PlanTreeModel;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QTreeView;

// The manager's rows: connection, plan and whether a desktop launcher is wanted.
class ManagerRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ManagerRowsModel(QObject *parent = nullptr);
    void setRows(QList<TManagerConexiuniObj> rows);
    const QList<TManagerConexiuniObj> &rows() const { return m_rows; }
    void setRow(int row, const TManagerConexiuniObj &value);
    void retranslate();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QList<TManagerConexiuniObj> m_rows;
};

// "Connection Manager": every connection with its plan and launcher; creates, edits and
// deletes entries at once through the dial-up service, applies plans and launchers on OK.
class TManagerConexiuniForm : public QDialog {
    Q_OBJECT
public:
    // `planManager` opens the plan manager; empty while it does not exist (button disabled).
    explicit TManagerConexiuniForm(std::function<void(QWidget *)> planManager = {},
                                   QWidget *parent = nullptr);
    ~TManagerConexiuniForm() override;

    ManagerRowsModel *model() const { return m_model; }
    QTreeView *list() const { return lvConexiuni; }
    int selectedRow() const;
    void selectRow(int row);

    // The commands of the buttons, the menu and a double click.
    void editCommand();
    void newCommand();
    void deleteCommand();
    // OK: the rows applied by name; the window closes.
    void okCommand();
    // The assignment window of a row; false when cancelled or already open.
    bool EditAssignment(int row);
    // Reads the list again, keeping the rows' pending choices by name.
    void refill();
    QMenu *contextMenu(bool rowSelected);
    QPushButton *button(const char *name) const;

private:
    void retranslate();
    void updateButtons();

    std::function<void(QWidget *)> m_planManager;
    ManagerRowsModel *m_model = nullptr;
    QTreeView *lvConexiuni = nullptr;
    QLabel *lbHint = nullptr;
    QPushButton *btnEdit = nullptr;
    QPushButton *btnNew = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QMenu *m_menu = nullptr;
};

// The plan and the launcher of one connection: borderless, centred on the manager.
class TProprietatiConexiuneForm : public QDialog {
    Q_OBJECT
public:
    TProprietatiConexiuneForm(const TManagerConexiuniObj &row,
                              std::function<void(QWidget *)> planManager,
                              QWidget *parent = nullptr);
    ~TProprietatiConexiuneForm() override;

    static TProprietatiConexiuneForm *current();
    // The row as chosen (name after a rename, plan, launcher).
    TManagerConexiuniObj row() const;
    QString selectedPlan() const;
    void selectPlan(const QString &name);
    QTreeView *tree() const { return tv; }
    QRadioButton *shortcutYes() const { return rbShortcut1; }
    QRadioButton *shortcutNo() const { return rbShortcut2; }
    // OK: refused (with a message) while no plan is selected.
    void okCommand();
    void propertiesCommand();

private:
    void retranslate();

    TManagerConexiuniObj m_row;
    std::function<void(QWidget *)> m_planManager;
    PlanTreeModel *m_plans = nullptr;
    QLabel *lbConexiune = nullptr;
    QLabel *lbPlan = nullptr;
    QLabel *lbShortcut = nullptr;
    QTreeView *tv = nullptr;
    QRadioButton *rbShortcut1 = nullptr;
    QRadioButton *rbShortcut2 = nullptr;
    QPushButton *btnProperties = nullptr;
    QPushButton *btnPlanManager = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};

// The connection manager, modal, made for this opening; true when closed with OK.
bool OpenConnectionManager(QWidget *parent, std::function<void(QWidget *)> planManager = {});
