#pragma once

#include "tariff/planfile.h"

#include <QAbstractItemModel>
#include <QVariant>

// The plans of a plan folder as people pick them: one node per provider group (grouped as
// ListPlanFiles groups them), its plans below. Unlike ListPlanFiles, which keeps its ordinal
// order for the plan names it hands out, the tree is ordered for reading: groups by name and
// plans by the text shown, in the user's locale, numbers by value, case aside.

struct PlanTreeGroup {
    QString name;
    VWPTFileInfo plans;
};
using PlanTree = QList<PlanTreeGroup>;

// The text of a plan's node: its description, else (a file that failed to read) its name.
QString PlanNodeText(const TWPTFileInfo &plan);
// Orders the groups of ListPlanFiles for reading.
PlanTree BuildPlanTree(const VWPTFileInfoRoot &groups);
// The tree of a plan folder.
PlanTree BuildPlanTree(const QString &folder);

// The tree for views: a group row holds its plan rows; one column. Core only: the window layer
// gives the two kinds of node their pictures through setDecorations.
class PlanTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role {
        PlanNameRole =
            Qt::UserRole + 1, // the plan's name (file name without ".wp5"); empty on groups
        IsGroupRole,
        ProviderRole,
        DescriptionRole,
        AuthorRole,
        CommentsRole, // with real line breaks
        TakesRateRole,
    };

    explicit PlanTreeModel(QObject *parent = nullptr);

    void setTree(PlanTree tree);
    // Reads the plan folder again (the user's plan folder when none is given).
    void reload(const QString &folder = {});
    const PlanTree &tree() const { return m_tree; }
    int planCount() const;

    // The node of a plan by name: an exact match first, else one differing only in case.
    QModelIndex indexOfPlan(const QString &name) const;
    // The plan of a plan node; nullptr for a group node or an invalid index.
    const TWPTFileInfo *planAt(const QModelIndex &index) const;
    // Replaces the summary of a plan node (after an edit) where it stands.
    bool updatePlan(const TWPTFileInfo &plan);

    // Decoration of group and plan nodes (icons made by the window layer).
    void setDecorations(const QVariant &group, const QVariant &plan);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    PlanTree m_tree;
    QVariant m_groupDecoration;
    QVariant m_planDecoration;
};
