/*
 * Turns the grouped plan list into a tree ordered for reading and exposes it as a two-level Qt
 * item model. BuildPlanTree sorts the plans inside each group and then the groups, using a locale
 * collator. PlanTreeModel holds the result and encodes the node kind in each index's internal id:
 * 0 for a group, g + 1 for a plan of group row g; index, parent, planAt and data all decode it.
 * setTree and reload replace the whole tree under a model reset, while updatePlan and
 * setDecorations change nodes in place.
 */
#include "tariff/plantree.h"

#include "common/paths.h"

#include <QCollator>
#include <algorithm>

namespace {
// Case-insensitive numeric collation in the default locale: "Plan 9" sorts before "Plan 10", and
// "abc" ties with "ABC", leaving the order to the ordinal fallback.
QCollator readingCollator()
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    return collator;
}

// Group ids are 0; a plan's id is its group's row + 1.
constexpr quintptr kGroupId = 0;
} // namespace

QString PlanNodeText(const TWPTFileInfo &plan)
{
    return plan.Descriere.trimmed().isEmpty() ? plan.Nume : plan.Descriere;
}

PlanTree BuildPlanTree(const VWPTFileInfoRoot &groups)
{
    const QCollator collator = readingCollator();
    // Ties fall back to the ordinal order, so the result does not depend on the input's.
    const auto before = [&collator](const QString &a, const QString &b) {
        const int c = collator.compare(a, b);
        return c != 0 ? c < 0 : a < b;
    };
    PlanTree tree;
    tree.reserve(groups.size());
    for (const TWPTFileInfoRoot &root : groups) {
        PlanTreeGroup group{root.Nume, root.Fisiere};
        std::sort(group.plans.begin(), group.plans.end(),
                  [&before](const TWPTFileInfo &a, const TWPTFileInfo &b) {
                      const QString ta = PlanNodeText(a);
                      const QString tb = PlanNodeText(b);
                      // Plans with the same shown text are ordered by file name, so duplicate
                      // descriptions still get a fixed order.
                      return ta != tb ? before(ta, tb) : before(a.Nume, b.Nume);
                  });
        tree.append(std::move(group));
    }
    // Group rows are settled only by this sort; the internal id of a plan index is its group's row
    // in this final order plus 1.
    std::sort(tree.begin(), tree.end(), [&before](const PlanTreeGroup &a, const PlanTreeGroup &b) {
        return before(a.name, b.name);
    });
    return tree;
}

PlanTree BuildPlanTree(const QString &folder)
{
    VWPTFileInfoRoot groups;
    ListPlanFiles(folder, groups);
    return BuildPlanTree(groups);
}

PlanTreeModel::PlanTreeModel(QObject *parent) : QAbstractItemModel(parent)
{
}

void PlanTreeModel::setTree(PlanTree tree)
{
    beginResetModel();
    m_tree = std::move(tree);
    endResetModel();
}

void PlanTreeModel::reload(const QString &folder)
{
    setTree(BuildPlanTree(folder.isEmpty() ? Paths::planFolder() : folder));
}

int PlanTreeModel::planCount() const
{
    int count = 0;
    for (const PlanTreeGroup &group : m_tree)
        count += int(group.plans.size());
    return count;
}

QModelIndex PlanTreeModel::indexOfPlan(const QString &name) const
{
    // Two full passes: an exact match anywhere wins over a case-only match in an earlier group;
    // within a pass, the first match in tree order is returned.
    for (Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        for (int g = 0; g < m_tree.size(); ++g) {
            const VWPTFileInfo &plans = m_tree[g].plans;
            for (int p = 0; p < plans.size(); ++p)
                if (plans[p].Nume.compare(name, cs) == 0)
                    return createIndex(p, 0, quintptr(g + 1));
        }
    }
    return {};
}

const TWPTFileInfo *PlanTreeModel::planAt(const QModelIndex &index) const
{
    // Rejects indexes of another model and group indexes; the decoded group and row are then
    // checked against the current tree sizes before use.
    if (!index.isValid() || index.model() != this || index.internalId() == kGroupId)
        return nullptr;
    const qsizetype g = qsizetype(index.internalId() - 1);
    if (g >= m_tree.size() || index.row() >= m_tree[g].plans.size())
        return nullptr;
    return &m_tree[g].plans[index.row()];
}

bool PlanTreeModel::updatePlan(const TWPTFileInfo &plan)
{
    const QModelIndex at = indexOfPlan(plan.Nume);
    if (!at.isValid())
        return false;
    // indexOfPlan encodes the group as internal id g + 1, so the id less 1 is the group row.
    m_tree[qsizetype(at.internalId() - 1)].plans[at.row()] = plan;
    emit dataChanged(at, at);
    return true;
}

void PlanTreeModel::setDecorations(const QVariant &group, const QVariant &plan)
{
    m_groupDecoration = group;
    m_planDecoration = plan;
    // Group rows and each group's plan rows are signalled as separate ranges, because a
    // dataChanged range may only span siblings under one parent.
    if (!m_tree.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_tree.size()) - 1, 0), {Qt::DecorationRole});
    for (int g = 0; g < m_tree.size(); ++g) {
        const int plans = int(m_tree[g].plans.size());
        if (plans > 0)
            emit dataChanged(index(0, 0, index(g, 0)), index(plans - 1, 0, index(g, 0)),
                             {Qt::DecorationRole});
    }
}

QModelIndex PlanTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    // Top-level rows are groups with id 0; rows under a group carry the group's row + 1, so
    // parent() can rebuild the group index from a plan index alone.
    if (!parent.isValid())
        return row < m_tree.size() ? createIndex(row, 0, kGroupId) : QModelIndex();
    if (parent.internalId() != kGroupId || parent.row() >= m_tree.size())
        return {};
    return row < m_tree[parent.row()].plans.size() ? createIndex(row, 0, quintptr(parent.row() + 1))
                                                   : QModelIndex();
}

QModelIndex PlanTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == kGroupId)
        return {};
    return createIndex(int(child.internalId() - 1), 0, kGroupId);
}

int PlanTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_tree.size());
    if (parent.column() != 0 || parent.internalId() != kGroupId || parent.row() >= m_tree.size())
        return 0;
    return int(m_tree[parent.row()].plans.size());
}

int PlanTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant PlanTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const TWPTFileInfo *plan = planAt(index);
    // planAt fails both for groups and for stale plan indexes, so the group case is checked again
    // before a group name is read.
    if (!plan) {
        if (index.internalId() != kGroupId || index.row() >= m_tree.size())
            return {};
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            // Groups show their name and use it as their tooltip; plan-only roles such as
            // PlanNameRole give an invalid variant here.
            return m_tree[index.row()].name;
        case Qt::DecorationRole:
            return m_groupDecoration;
        case IsGroupRole:
            return true;
        default:
            return {};
        }
    }
    switch (role) {
    case Qt::DisplayRole:
        return PlanNodeText(*plan);
    case Qt::ToolTipRole:
        return plan->Nume;
    case Qt::DecorationRole:
        return m_planDecoration;
    case PlanNameRole:
        return plan->Nume;
    case IsGroupRole:
        return false;
    case ProviderRole:
        return plan->Provider;
    case DescriptionRole:
        return plan->Descriere;
    case AuthorRole:
        return plan->Realizator;
    case CommentsRole:
        return plan->Comentarii;
    case TakesRateRole:
        return plan->IaCurs;
    default:
        return {};
    }
}

Qt::ItemFlags PlanTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Any non-zero id marks a plan, which is a leaf, so views need not ask for its children.
    if (index.internalId() != kGroupId)
        f |= Qt::ItemNeverHasChildren;
    return f;
}

QHash<int, QByteArray> PlanTreeModel::roleNames() const
{
    // Adds the custom roles to the base names so that QML delegates can read them by name, for
    // example model.planName.
    QHash<int, QByteArray> names = QAbstractItemModel::roleNames();
    names.insert(PlanNameRole, "planName");
    names.insert(IsGroupRole, "isGroup");
    names.insert(ProviderRole, "provider");
    names.insert(DescriptionRole, "description");
    names.insert(AuthorRole, "author");
    names.insert(CommentsRole, "comments");
    names.insert(TakesRateRole, "takesRate");
    return names;
}
