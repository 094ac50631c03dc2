/*
 * Tests the connection list built from the simulated phone book. This covers lookups that fall
 * back to a placeholder connection, the plan answers given to the statistics, the choice of dial
 * target, and the handling of added and removed entries. Plan assignments are saved to the
 * assignments file and read back on reload. Desktop launchers carry a list index, which reloads
 * rewrite so each still dials its own entry. An entry removed while in use is ended before it
 * leaves the list. Tests that replace the fixture's list or service put the fixture's own back
 * before they finish.
 */
#include "common/desktopentry.h"
#include "connections/connectiontexts.h"
#include "connections/shortcuts.h"
#include "database/connectionplans.h"
#include "dialfixture.h"
#include "shell/commandline.h"

namespace {

using Registry = DialFixture;

const QString kDemo = QStringLiteral("Demo ISP");
const QString kBusy = QStringLiteral("Busy ISP");

TEST_F(Registry, ListFollowsThePhoneBookAndLookupsFallBackToThePlaceholder)
{
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->Items(0).EntryName, kDemo);
    EXPECT_EQ(list->Items(1).EntryName, kBusy);
    EXPECT_EQ(list->IndexOfName(kBusy), 1);
    // Names must match exactly. An unknown name, or an index outside 0 to Count-1, returns a
    // placeholder that is offline, not dialing and without a loaded tariff, instead of failing.
    EXPECT_EQ(list->IndexOfName(QStringLiteral("demo isp")), -1); // exact names only
    EXPECT_TRUE(list->FindByName(QStringLiteral("demo isp")).IsPlaceholder());
    for (const int index : {-1, 2, 100}) {
        TConnection &p = list->Items(index);
        EXPECT_TRUE(p.IsPlaceholder());
        EXPECT_FALSE(p.Online);
        EXPECT_FALSE(p.Dialing);
        EXPECT_FALSE(p.Tariff->Loaded());
    }
    EXPECT_EQ(list->Items(0).Tariff->PlanName(), QStringLiteral("Default"));
    EXPECT_TRUE(list->Items(0).Tariff->Loaded());
    // An entry that has never connected reports ClientIP as 0.0.0.0.
    EXPECT_EQ(list->Items(0).ClientIP, QStringLiteral("0.0.0.0"));

    // An empty phone book.
    simCommand({QStringLiteral("remove"), kDemo});
    simCommand({QStringLiteral("remove"), kBusy});
    list->Reload();
    EXPECT_EQ(list->Count(), 0);
    EXPECT_TRUE(list->Items(0).IsPlaceholder());
    EXPECT_FALSE(IsOnline());
    EXPECT_FALSE(IsDialing());
    EXPECT_FALSE(IsMetered());
    EXPECT_TRUE(CurrentConnection().IsPlaceholder());
    EXPECT_TRUE(MeteredConnection().IsPlaceholder());
    EXPECT_TRUE(DialTarget().IsPlaceholder());
}

TEST_F(Registry, AnswersThePlanQuestionsOfTheStatistics)
{
    const ConnectionPlans *plans = CurrentConnectionPlans();
    ASSERT_NE(plans, nullptr);
    // planNames holds one name per connection, so the shared Default appears twice.
    EXPECT_EQ(plans->planNames(),
              (QStringList{QStringLiteral("Default"), QStringLiteral("Default")}));
    EXPECT_EQ(plans->firstPlanInvoicingDay(), 31);
    EXPECT_EQ(plans->firstPlanCurrencyMC(), QStringLiteral("EUR"));
    // No live connection is reported until one has dialed.
    EXPECT_FALSE(plans->liveConnection());

    select(kDemo);
    dialer->ConnectCommand();
    seconds(70);
    // After 70 simulated seconds the live connection has a cost and traffic, starts at its
    // tariff's connect moment, and still has recordId 0.
    const auto live = plans->liveConnection();
    ASSERT_TRUE(live);
    EXPECT_EQ(live->recordId, 0);
    EXPECT_GT(live->costMA, 0.0);
    EXPECT_GT(live->trafficBytes, 0);
    EXPECT_EQ(live->start, conn(kDemo).Tariff->ConnectMoment());

    // A null list makes CurrentConnectionPlans return null. The fixture's list is set again before
    // the test ends.
    SetConnectionList(nullptr);
    EXPECT_EQ(CurrentConnectionPlans(), nullptr);
    SetConnectionList(list.get());
}

TEST_F(Registry, QueriesBeforeTheListExist)
{
    // Every query must work with no list set, returning false or the placeholder.
    SetConnectionList(nullptr);
    EXPECT_FALSE(IsOnline());
    EXPECT_FALSE(IsDialing());
    EXPECT_TRUE(CurrentConnection().IsPlaceholder());
    EXPECT_TRUE(DialTarget().IsPlaceholder());
    SetConnectionList(list.get());
}

TEST_F(Registry, DialTargetFollowsTheWindowUntilSomethingDials)
{
    // With the window hidden and nothing dialing there is no target. Selecting an entry makes it
    // the target, but a dialing entry takes precedence over the selection.
    EXPECT_TRUE(DialTarget().IsPlaceholder()); // window hidden, nothing dialing
    select(kBusy);
    EXPECT_EQ(&DialTarget(), &conn(kBusy));
    conn(kDemo).Dialing = true;
    EXPECT_EQ(&DialTarget(), &conn(kDemo));
    // The flag is cleared by hand, so the test ends with nothing dialing.
    conn(kDemo).Dialing = false;
}

TEST_F(Registry, TwoEntriesAddedAtOnce)
{
    // Two entries appear between checks. Only the first gets the Default plan, a launcher and a
    // found balloon; the second waits for the plan check.
    simCommand({QStringLiteral("add"), QStringLiteral("First new")});
    simCommand({QStringLiteral("add"), QStringLiteral("Second new")});
    int menus = 0;
    // Both additions together rebuild the connect menus only once.
    Hooks().rebuildConnectMenus = [&] { ++menus; };

    list->CheckNewOrLostConnections();
    ASSERT_EQ(list->Count(), 4);
    TConnection &first = conn(QStringLiteral("First new"));
    TConnection &second = conn(QStringLiteral("Second new"));
    EXPECT_EQ(first.Tariff->PlanName(), QStringLiteral("Default"));
    EXPECT_TRUE(HasDesktopShortcut(first));
    EXPECT_TRUE(second.Tariff->PlanName().isEmpty());
    EXPECT_FALSE(HasDesktopShortcut(second));
    EXPECT_EQ(menus, 1);
    ASSERT_EQ(balloons.size(), 1u);
    EXPECT_EQ(balloons[0].kind, BalloonKind::Info);
    EXPECT_EQ(balloons[0].title, ConnText("ID_CONN_FOUND") + QStringLiteral(": First new"));
    EXPECT_EQ(AssignedPlanOf(QStringLiteral("First new")), QStringLiteral("Default"));

    // The plan check gives the second entry Default, loads it, and warns with an unset balloon.
    list->CheckPlanAssignments();
    EXPECT_EQ(second.Tariff->PlanName(), QStringLiteral("Default"));
    EXPECT_TRUE(second.Tariff->Loaded());
    ASSERT_EQ(balloons.size(), 2u);
    EXPECT_EQ(balloons[1].kind, BalloonKind::Warning);
    EXPECT_EQ(balloons[1].title, ConnText("ID_CONN_UNSET") + QStringLiteral(": Second new"));

    // Nothing left to fix.
    list->CheckPlanAssignments();
    list->CheckNewOrLostConnections();
    EXPECT_EQ(balloons.size(), 2u);
}

TEST_F(Registry, DeletedEntryLosesItsShortcutAndComesBackWithItsPlan)
{
    CreateDesktopShortcut(conn(kBusy));
    conn(kBusy).Tariff->AssignPlan(QStringLiteral("Demo-Hours"));
    // Saving before the removal stores Busy ISP with Demo-Hours in the assignments file.
    list->SaveAssignments();
    simCommand({QStringLiteral("remove"), kBusy});

    // Losing the entry deletes its launcher and shows one lost balloon with its error line.
    list->CheckNewOrLostConnections();
    EXPECT_EQ(list->Count(), 1);
    EXPECT_FALSE(QFileInfo::exists(DesktopShortcutPath(kBusy)));
    ASSERT_EQ(balloons.size(), 1u);
    EXPECT_EQ(balloons[0].title, ConnText("ID_CONN_LOST") + QStringLiteral(": Busy ISP"));
    EXPECT_EQ(balloons[0].lines, QStringList{ConnText("ID_CONN_LOST_ERROR")});

    // "WPCon.dat" keeps the key; the re-created entry finds its plan again.
    list->SaveAssignments();
    simCommand({QStringLiteral("add"), kBusy});
    list->Reload();
    EXPECT_EQ(conn(kBusy).Tariff->PlanName(), QStringLiteral("Demo-Hours"));
}

TEST_F(Registry, PlanCheckFixesOneConnectionPerRunAndNeverLoopsOnABrokenDefault)
{
    IniFile ini(ConnectionAssignmentsPath());
    // Demo ISP names a plan that does not exist, and Busy ISP has an empty one. A fresh list then
    // reads this file.
    ini.writeString(QStringLiteral("Conexiuni"), kDemo, QStringLiteral("No such plan"));
    ini.writeString(QStringLiteral("Conexiuni"), kBusy, QString());
    ASSERT_TRUE(ini.save());
    list = std::make_unique<TConnections>();
    SetConnectionList(list.get());
    list->Reload();

    // Each run fixes one connection: the first run fixes Demo ISP, the second fixes Busy ISP, with
    // one balloon each.
    list->CheckPlanAssignments();
    EXPECT_EQ(conn(kDemo).Tariff->PlanName(), QStringLiteral("Default"));
    EXPECT_TRUE(conn(kBusy).Tariff->PlanName().isEmpty());
    list->CheckPlanAssignments();
    EXPECT_EQ(conn(kBusy).Tariff->PlanName(), QStringLiteral("Default"));
    EXPECT_EQ(balloons.size(), 2u);

    // The default plan file is damaged: the connections that have it are left alone.
    QFile broken(PlanFilePath(QStringLiteral("Default")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("not a plan");
    broken.close();
    list = std::make_unique<TConnections>();
    SetConnectionList(list.get());
    list->Reload();
    ASSERT_FALSE(conn(kDemo).Tariff->Loaded());
    balloons.clear();
    list->CheckPlanAssignments();
    EXPECT_TRUE(balloons.empty());
}

TEST_F(Registry, DesktopShortcutStartsTheProgramWithTheIndex)
{
    // A name with $, backquotes and % must reach the launcher's Name line unchanged.
    const QString odd = QStringLiteral("Odd $name `x` 100%");
    simCommand({QStringLiteral("add"), odd});
    list->Reload();
    CreateAllDesktopShortcuts(*list);
    const QString path = DesktopShortcutPath(odd);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Name=Odd $name `x` 100%\n")));
    // The added entry is third, so its index is 2. The parsed Exec holds it as the argument after
    // the program.
    EXPECT_TRUE(text.contains(QStringLiteral(" 2\n"))) << text.toStdString(); // index 2
    const std::optional<DesktopEntry> entry = DesktopEntry::read(path);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->exec.value(1), QStringLiteral("2"));
    // The launcher is executable and is written under the folder named by WIREPENNY_HOME.
    EXPECT_TRUE(QFileInfo(path).isExecutable());
    EXPECT_TRUE(path.startsWith(QString::fromLocal8Bit(qgetenv("WIREPENNY_HOME"))));

    // After deleting all launchers, no entry in the list has one.
    DeleteAllDesktopShortcuts(*list);
    for (int i = 0; i < list->Count(); ++i)
        EXPECT_FALSE(HasDesktopShortcut(list->Items(i)));
}

// Launchers carry a list index. When an entry before them goes, or the phone book changed while
// the program was not running, the next reload rewrites them: each still dials its own entry.
TEST_F(Registry, LaunchersKeepDialingTheirOwnConnectionsAfterARenumbering)
{
    const QString third = QStringLiteral("Third ISP");
    simCommand({QStringLiteral("add"), third});
    list->Reload();
    ASSERT_EQ(list->Count(), 3);
    CreateAllDesktopShortcuts(*list);
    // Reads a launcher back the way the program would. Its Exec arguments after the program path
    // go through the command-line parser, and the dial index is looked up in the current list.
    const auto dialedBy = [this](const QString &name) {
        const std::optional<DesktopEntry> entry = DesktopEntry::read(DesktopShortcutPath(name));
        if (!entry)
            return QStringLiteral("(no launcher)");
        const CommandLine cl = CommandLine::parse(entry->exec.mid(1));
        if (cl.action != CommandLine::Action::Dial)
            return QStringLiteral("(no dial)");
        return list->Items(cl.index).EntryName;
    };

    // Removing the first entry shifts the others down by one, so their launchers must now carry
    // the new indexes.
    simCommand({QStringLiteral("remove"), kDemo});
    list->CheckNewOrLostConnections();
    ASSERT_EQ(list->Count(), 2);
    EXPECT_FALSE(QFileInfo::exists(DesktopShortcutPath(kDemo)));
    EXPECT_EQ(dialedBy(kBusy), kBusy);
    EXPECT_EQ(dialedBy(third), third);

    // A launcher left from an earlier run with another numbering.
    DesktopEntry stale;
    stale.name = kBusy;
    // Index 7 is out of range for two entries. The reload rewrites this launcher to Busy ISP's
    // index.
    stale.exec = {QStringLiteral("/usr/bin/wirepenny"), QStringLiteral("7")};
    ASSERT_TRUE(stale.writeTo(DesktopShortcutPath(kBusy), true));
    list->Reload();
    EXPECT_EQ(dialedBy(kBusy), kBusy);
    EXPECT_EQ(dialedBy(third), third);
}

// A phone book holding the names the test gives, in that order.
class NamedBook : public SimulatedDialupService {
public:
    using SimulatedDialupService::SimulatedDialupService;
    // The entries override returns these names, so a test sets the phone book's names and their
    // order directly.
    QStringList names;
    QStringList entries() override { return names; }
};

// Entry names with INI syntax or differing only in letter case each keep their own plan across
// a restart, and a "WPCon.dat" written before names were encoded still reads.
TEST_F(Registry, EveryNameKeepsItsOwnPlanAcrossARestart)
{
    // A copy of Default named Fourth gives four distinct plans to tell the entries apart.
    ASSERT_TRUE(QFile::copy(PlanFilePath(QStringLiteral("Default")),
                            PlanFilePath(QStringLiteral("Fourth"))));
    NamedBook book(dir.filePath(QStringLiteral("named.dat")));
    // #Home and A=B look like an INI comment and a key-value pair, and ISP and isp differ only in
    // letter case.
    book.names = {QStringLiteral("#Home"), QStringLiteral("A=B"), QStringLiteral("ISP"),
                  QStringLiteral("isp"), kDemo};
    Hooks().service = &book;
    const QStringList plans = {QStringLiteral("Demo-Hours"), QStringLiteral("Demo-Traffic"),
                               QStringLiteral("Fourth"), QStringLiteral("Default")};
    list->Reload();
    ASSERT_EQ(list->Count(), 5);
    // Written the old way by the fixture: the key is the name itself.
    EXPECT_EQ(conn(kDemo).Tariff->PlanName(), QStringLiteral("Default"));
    // The first four entries get distinct plans, while Demo ISP keeps Default.
    for (int i = 0; i < plans.size(); ++i)
        list->Items(i).Tariff->AssignPlan(plans[i]);
    list->SaveAssignments();

    // The next start.
    list = std::make_unique<TConnections>();
    SetConnectionList(list.get());
    list->Reload();
    for (int i = 0; i < plans.size(); ++i) {
        EXPECT_EQ(list->Items(i).Tariff->PlanName(), plans[i]) << i;
        EXPECT_TRUE(list->Items(i).Tariff->Loaded()) << i;
        EXPECT_EQ(AssignedPlanOf(book.names[i]), plans[i]) << i;
    }
    EXPECT_EQ(conn(kDemo).Tariff->PlanName(), QStringLiteral("Default"));
    // No name turned into a comment, a section or a stray key.
    const IniFile file(ConnectionAssignmentsPath());
    // After saving these names, the file holds only the Conexiuni section.
    EXPECT_EQ(file.sections(), QStringList{QStringLiteral("Conexiuni")});
    // The fixture's simulated service is restored in place of the local book.
    Hooks().service = sim.get();
}

// An entry removed from the service while its connection is in use: the connection ends as
// it would without the entry (its record, the offline actions) before the list drops it, and
// the entry created again under its name finds its plan.
struct RemovedCase {
    // name labels the test instance, and dialSeconds sets how far the dial has got when the entry
    // is removed.
    const char *name;
    int dialSeconds;
    int reason; // of the record left, -1 for none
};

class RegistryRemovedInUse : public DialFixture,
                             public ::testing::WithParamInterface<RemovedCase> {};

TEST_P(RegistryRemovedInUse, EndsItAndTheEntryComesBackWithItsPlan)
{
    conn(kDemo).Tariff->AssignPlan(QStringLiteral("Demo-Hours"));
    list->SaveAssignments();
    select(kDemo);
    dialer->ConnectCommand();
    seconds(GetParam().dialSeconds);
    dialer->SetWindowVisible(false);
    // Whether the connection was online is noted before the removal, because only then are the
    // offline actions expected.
    const bool wasOnline = conn(kDemo).Online;
    balloons.clear();

    simCommand({QStringLiteral("remove"), kDemo});
    list->CheckNewOrLostConnections();
    EXPECT_EQ(list->Count(), 1);
    EXPECT_FALSE(IsOnline());
    EXPECT_FALSE(IsDialing());
    // The removal also ends the call in the simulated service.
    EXPECT_TRUE(sim->activeConnections().isEmpty());
    const auto recs = records();
    // A record left behind carries the instance's reason and the plan Demo-Hours. A dial removed
    // before answering leaves no record.
    if (GetParam().reason < 0) {
        EXPECT_TRUE(recs.isEmpty());
    } else {
        ASSERT_EQ(recs.size(), 1);
        EXPECT_EQ(recs[0].motivDeconectare, GetParam().reason);
        EXPECT_EQ(recs[0].fisierTarif, QStringLiteral("Demo-Hours"));
    }
    if (wasOnline) {
        ASSERT_FALSE(balloons.empty()); // the offline actions ran
        EXPECT_TRUE(balloons.front().title.startsWith(ConnText("ID_OFFLINE")));
    }

    // Re-adding the entry under the same name restores Demo-Hours from the saved assignments.
    simCommand({QStringLiteral("add"), kDemo});
    list->CheckNewOrLostConnections();
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(conn(kDemo).Tariff->PlanName(), QStringLiteral("Demo-Hours"));
    EXPECT_TRUE(conn(kDemo).Tariff->Loaded());
    EXPECT_EQ(AssignedPlanOf(kDemo), QStringLiteral("Demo-Hours"));
}

// Each instance is named after its case, so results show as online, answered and dialing.
INSTANTIATE_TEST_SUITE_P(States, RegistryRemovedInUse,
                         ::testing::Values(RemovedCase{"online", 10, 1},
                                           RemovedCase{"answered", 5, 0},
                                           RemovedCase{"dialing", 2, -1}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
