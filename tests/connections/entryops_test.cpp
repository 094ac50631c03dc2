/*
 * Tests renaming and deleting phone-book entries and applying connection-manager rows, on the
 * DialFixture. A rename must carry the plan assignment, the loaded plan and any desktop launcher
 * to the new name, while a refused or in-use change must leave the simulator's entries as they
 * were. Manager rows are matched to connections by name, so a row whose entry has gone is skipped.
 */
#include "connections/entryops.h"
#include "connections/shortcuts.h"
#include "dialfixture.h"

namespace {

// The simulator lists these two entries, Demo ISP first, as the manager-row test checks.
const QString kDemo = QStringLiteral("Demo ISP");
const QString kBusy = QStringLiteral("Busy ISP");

using EntryOps = DialFixture;

TEST_F(EntryOps, ARenamedEntryKeepsItsPlanSavedAndItsLauncherMoves)
{
    // The plan is assigned in memory only; the test then expects the assignment saved in the file
    // under the new name.
    conn(kDemo).Tariff->AssignPlan(QStringLiteral("Demo-Hours"));
    CreateDesktopShortcut(conn(kDemo));
    int menus = 0;
    // One menu rebuild is expected per rename.
    Hooks().rebuildConnectMenus = [&] { ++menus; };
    const QString renamed = QStringLiteral("My Dial-up");
    ASSERT_EQ(RenameEntry(kDemo, renamed), EntryChange::Done);
    EXPECT_TRUE(sim->entries().contains(renamed));
    // Saved at once: a manager cancelled afterwards cannot lose it.
    EXPECT_EQ(AssignedPlanOf(renamed), QStringLiteral("Demo-Hours"));
    EXPECT_EQ(conn(renamed).Tariff->PlanName(), QStringLiteral("Demo-Hours"));
    EXPECT_TRUE(conn(renamed).Tariff->Loaded());
    EXPECT_TRUE(QFileInfo::exists(DesktopShortcutPath(renamed)));
    EXPECT_FALSE(QFileInfo::exists(DesktopShortcutPath(kDemo)));
    EXPECT_EQ(list->IndexOfName(kDemo), -1);
    EXPECT_EQ(menus, 1);
    // A connection without a launcher does not get one by a rename.
    ASSERT_EQ(RenameEntry(kBusy, QStringLiteral("Busy 2")), EntryChange::Done);
    EXPECT_FALSE(QFileInfo::exists(DesktopShortcutPath(QStringLiteral("Busy 2"))));
}

TEST_F(EntryOps, RefusedRenamesAndDeletesChangeNothing)
{
    const QStringList book = sim->entries();
    // A name already in use counts as invalid, and so does an empty one.
    EXPECT_EQ(RenameEntry(kDemo, kBusy), EntryChange::InvalidName); // taken
    EXPECT_EQ(RenameEntry(kDemo, QString()), EntryChange::InvalidName);
    // An unknown entry is Refused, not InvalidName.
    EXPECT_EQ(DeleteEntry(QStringLiteral("Gone ISP")), EntryChange::Refused);
    // Online: neither renamed nor deleted.
    select(kDemo);
    dialer->ConnectCommand();
    // Polls up to 60 simulated seconds and stops as soon as the line is online.
    for (int i = 0; i < 60 && !conn(kDemo).Online; ++i)
        second();
    ASSERT_TRUE(conn(kDemo).Online);
    EXPECT_TRUE(EntryInUse(kDemo));
    EXPECT_FALSE(EntryInUse(kBusy));
    EXPECT_EQ(RenameEntry(kDemo, QStringLiteral("Other")), EntryChange::InUse);
    EXPECT_EQ(DeleteEntry(kDemo), EntryChange::InUse);
    // Compared with the snapshot taken before any attempt.
    EXPECT_EQ(sim->entries(), book);
    EXPECT_TRUE(conn(kDemo).Online);
}

TEST_F(EntryOps, ADeletedEntryLeavesTheListAndLosesItsLauncher)
{
    CreateDesktopShortcut(conn(kBusy));
    ASSERT_EQ(DeleteEntry(kBusy), EntryChange::Done);
    // The fixture starts with two entries, so one is left.
    EXPECT_EQ(list->Count(), 1);
    EXPECT_EQ(list->IndexOfName(kBusy), -1);
    EXPECT_FALSE(QFileInfo::exists(DesktopShortcutPath(kBusy)));
    ASSERT_FALSE(balloons.empty());
    EXPECT_TRUE(balloons.back().title.contains(kBusy));
}

TEST_F(EntryOps, ManagerRowsApplyByNameAfterTheListChanged)
{
    CreateDesktopShortcut(conn(kBusy));
    QList<TManagerConexiuniObj> rows = ManagerRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].name, kDemo);
    EXPECT_FALSE(rows[0].shortcut);
    EXPECT_EQ(rows[1].name, kBusy);
    EXPECT_TRUE(rows[1].shortcut);
    rows[0].plan = QStringLiteral("Demo-Traffic");
    rows[1].plan = QStringLiteral("Demo-Hours");
    rows[1].shortcut = false;
    // Meanwhile the watch ticker reloaded the list: the first entry went, Busy ISP is first.
    simCommand({QStringLiteral("remove"), kDemo});
    list->Reload();
    int recomputed = 0;
    Hooks().recomputeStatistics = [&](TDateTime) { ++recomputed; };
    // Only Busy ISP's row still matches a connection, so one row is applied and the Demo ISP row
    // is skipped.
    EXPECT_EQ(ApplyManagerRows(rows), 1);
    EXPECT_EQ(conn(kBusy).Tariff->PlanName(), QStringLiteral("Demo-Hours"));
    EXPECT_EQ(AssignedPlanOf(kBusy), QStringLiteral("Demo-Hours"));
    EXPECT_FALSE(QFileInfo::exists(DesktopShortcutPath(kBusy)));
    EXPECT_EQ(recomputed, 1);
}

TEST_F(EntryOps, OkWithoutChangesReappliesPlansAndLaunchers)
{
    // Each row gives name, plan and launcher flag.
    const QList<TManagerConexiuniObj> rows = {{kDemo, QStringLiteral("Default"), true},
                                              {kBusy, QStringLiteral("Default"), false}};
    CreateDesktopShortcut(conn(kBusy)); // marked "No": removed
    // Both rows match, so both apply: Demo ISP gets a launcher and Busy ISP loses the one made
    // just before.
    EXPECT_EQ(ApplyManagerRows(rows), 2);
    EXPECT_TRUE(QFileInfo::exists(DesktopShortcutPath(kDemo)));
    EXPECT_FALSE(QFileInfo::exists(DesktopShortcutPath(kBusy)));
    EXPECT_EQ(AssignedPlanOf(kDemo), QStringLiteral("Default"));
}

} // namespace
