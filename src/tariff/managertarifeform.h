#pragma once

#include <QDialog>

class EditorLauncher;
class PlanTreeModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTreeView;

// The plan manager: the plans of the plan folder by provider, the selected plan's information,
// the default plan, deleting plans, and the editor for a plan or a new one. The editor runs on
// its own; when it ends the manager shows what changed, if it is still open.
class TManagerTarifeForm : public QDialog {
    Q_OBJECT
public:
    // `launcher` starts the editor and outlives the window (the application owns it).
    explicit TManagerTarifeForm(EditorLauncher *launcher, QWidget *parent = nullptr);

    // Reads the plan folder again, keeping the chosen default and selecting `plan` when given.
    void refill(const QString &plan = {});
    // The plan name of the selected node, empty on a group or nothing.
    QString selectedPlan() const;
    void selectPlan(const QString &name);

    // The commands, as the buttons run them.
    void editSelected();
    void createNew();
    void deleteSelected();
    void setSelectedAsDefault();

    // OK stores the chosen default plan.
    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void retranslate();
    void showSelection();
    void launch(const QString &path);
    void editorEnded(const QString &path);

    EditorLauncher *m_launcher;
    PlanTreeModel *m_model;
    QTreeView *m_tree;
    QComboBox *m_default;
    QLabel *m_lbDefault;
    QLabel *m_lbTree;
    QLabel *m_lbProvider;
    QLabel *m_lbDescriere;
    QLabel *m_lbRealizator;
    QLabel *m_lbComentarii;
    QLineEdit *m_provider;
    QLineEdit *m_description;
    QLineEdit *m_author;
    QPlainTextEdit *m_comments;
    QCheckBox *m_takeRate;
    QPushButton *m_edit;
    QPushButton *m_view;
    QPushButton *m_new;
    QPushButton *m_delete;
    QPushButton *m_setDefault;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QMenu *m_menu;
    QAction *m_popDefault;
};

// Opens the plan manager modally over `parent` with the application's editor launcher.
void ShowPlanManager(QWidget *parent);
// The launcher the application owns, for the windows that start the editor.
void SetPlanEditorLauncher(EditorLauncher *launcher);
EditorLauncher *PlanEditorLauncher();
