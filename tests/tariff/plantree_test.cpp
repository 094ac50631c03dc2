/*
 * Tests for PlanTreeModel, which reads the plan folder and shows it as a two-level tree: one group
 * row per provider and one plan row for each file under its group. Each test rewrites the folder
 * with the planwriter helpers and then reloads a new model. QAbstractItemModelTester in fatal mode
 * watches every model change, so any broken model rule stops the test at once.
 */
#include "common/paths.h"
#include "tariff/plantree.h"
#include "tariff/planwriter.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

namespace {
// One plan file to write: its name without extension, plus the provider and description that go
// into its Info section.
struct File {
    const char *name, *provider, *description;
};

// Clears the plan folder first, so the model sees only these files and any that the test writes
// afterwards.
void writePlans(std::initializer_list<File> files)
{
    ClearPlanFolder();
    for (const File &f : files) {
        TestPlan p;
        p.provider = QString::fromUtf8(f.provider);
        p.description = QString::fromUtf8(f.description);
        WriteTestPlan(QString::fromUtf8(f.name), p);
    }
}

// Collects the column-0 display texts of the children of parent, in row order. The default invalid
// parent yields the top-level group rows.
QStringList texts(const PlanTreeModel &model, const QModelIndex &parent = {})
{
    QStringList out;
    for (int r = 0; r < model.rowCount(parent); ++r)
        out << model.index(r, 0, parent).data().toString();
    return out;
}
} // namespace

TEST(PlanTree, GroupsAsThePlanListAndSortsForReading)
{
    writePlans({{"z", "zeta Net", "Night 10"},
                {"a1", "ACME", "delta"},
                {"a2", "acme", "Charlie"},
                {"a3", "Acme", "alpha"},
                {"a4", "ACME", "Night 9"},
                {"n1", "  ", "No provider"},
                {"b1", "Beta", "Ștefan"},
                {"b2", "Beta", "Sigma"}});
    // Only the version differs from the defaults. The model does not use this file's default
    // provider: the file sits under an empty group and shows its file name.
    TestPlan broken;
    broken.version = QStringLiteral("0.9"); // fails the version test: no description
    WriteTestPlan(QStringLiteral("old plan"), broken);

    PlanTreeModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.reload();
    // Case aside, "zeta Net" after "No provider"; the broken file's empty group comes first.
    const QStringList groups = texts(model);
    // Five groups: the empty one, one group for all three spellings of ACME, Beta, "No provider"
    // and "zeta Net".
    ASSERT_EQ(groups.size(), 5);
    EXPECT_EQ(groups[0], QString());
    // Only the case is checked, because this test does not fix which ACME spelling names the
    // merged group.
    EXPECT_EQ(groups[1].toUpper(), QStringLiteral("ACME"));
    EXPECT_EQ(groups.mid(2), (QStringList{QStringLiteral("Beta"), QStringLiteral("No provider"),
                                          QStringLiteral("zeta Net")}));
    // Case aside, numbers by value; a plan without a description shows its name.
    EXPECT_EQ(texts(model, model.index(1, 0)),
              (QStringList{QStringLiteral("alpha"), QStringLiteral("Charlie"),
                           QStringLiteral("delta"), QStringLiteral("Night 9")}));
    EXPECT_EQ(texts(model, model.index(0, 0)), QStringList{QStringLiteral("old plan")});
    // Nine plans: the eight listed files plus the broken one, which is still counted.
    EXPECT_EQ(model.planCount(), 9);

    // Lookup by name ignores case. "A2" finds the file written as "a2", and PlanNameRole returns
    // the stored spelling.
    const QModelIndex a2 = model.indexOfPlan(QStringLiteral("A2"));
    ASSERT_TRUE(a2.isValid());
    EXPECT_EQ(a2.data(PlanTreeModel::PlanNameRole).toString(), QStringLiteral("a2"));
    EXPECT_EQ(a2.parent(), model.index(1, 0));
    EXPECT_FALSE(a2.data(PlanTreeModel::IsGroupRole).toBool());
    EXPECT_TRUE(a2.parent().data(PlanTreeModel::IsGroupRole).toBool());
    EXPECT_EQ(model.planAt(a2)->Descriere, QStringLiteral("Charlie"));
    // A group row holds no plan, so planAt returns null for it.
    EXPECT_EQ(model.planAt(a2.parent()), nullptr);
    EXPECT_FALSE(model.indexOfPlan(QStringLiteral("none")).isValid());
}

TEST(PlanTree, UpdatedPlanKeepsItsPlaceAndDecorationsShow)
{
    writePlans({{"a", "P", "first"}, {"b", "P", "second"}});
    PlanTreeModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.reload(Paths::planFolder());
    // Copies the stored info of plan "a", so it can be changed and passed back.
    TWPTFileInfo edited = *model.planAt(model.indexOfPlan(QStringLiteral("a")));
    edited.Descriere = QStringLiteral("zzz");
    // "zzz" would sort after "second", yet it stays first, so an updated plan keeps its row.
    EXPECT_TRUE(model.updatePlan(edited));
    EXPECT_EQ(texts(model, model.index(0, 0)),
              (QStringList{QStringLiteral("zzz"), QStringLiteral("second")}));
    // updatePlan fails for a name that matches no loaded plan.
    edited.Nume = QStringLiteral("gone");
    EXPECT_FALSE(model.updatePlan(edited));

    // The first value decorates group rows and the second decorates plan rows, as the two checks
    // below show.
    model.setDecorations(13, 27);
    EXPECT_EQ(model.index(0, 0).data(Qt::DecorationRole).toInt(), 13);
    EXPECT_EQ(model.indexOfPlan(QStringLiteral("b")).data(Qt::DecorationRole).toInt(), 27);
}

TEST(PlanTree, EmptyFolderGivesAnEmptyTree)
{
    ClearPlanFolder();
    PlanTreeModel model;
    model.reload();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.planCount(), 0);
}
