/*
 * Tests how ConnectionDatabase opens a table file that is damaged, foreign, empty, truncated,
 * read-only, blocked, from a newer schema or left by a killed writer, and what it then tells the
 * user. Each test first builds or breaks the file on disk, either through the class itself or with
 * raw SQLite and file writes. It then opens the file with a fresh ConnectionDatabase and checks
 * the DbOpenResult, the texts and kinds collected by MessageSeam, and the files left in the
 * folder. Repairs are expected to keep the broken file beside the new one under a "damaged-" name.
 * MessageSeam must be cleared before each open whose messages are checked within a test.
 */
#include "dbfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <SQLiteCpp/Database.h>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using DbDamageTest = DbFixture;

// Exact user-facing texts; the checks compare against them whole or by prefix, so any change to
// the wording in ConnectionDatabase must be copied here.
const QString kRepairedOk = QStringLiteral("The database was corrupted so it has been repaired!");
const QString kRepairFailed =
    QStringLiteral("The database is corrupted and it cannot be repaired!");
const QString kDepleted = QStringLiteral("The database has been depleted!");

// The repair warning, which also tells how many records were kept and where the damaged file is.
bool isRepairedText(const QStringList &shown, int kept = -1)
{
    // A kept count below zero only checks that some " kept." line is present; 1 needs the singular
    // wording, and for example 2900 needs "\n2900 records were kept.".
    return shown.size() == 1 && shown[0].startsWith(kRepairedOk + QStringLiteral("\n\n")) &&
           shown[0].contains(kept < 0    ? QStringLiteral(" kept.\n")
                             : kept == 1 ? QStringLiteral("\n1 record was kept.")
                                         : QStringLiteral("\n%1 records were kept.").arg(kept)) &&
           shown[0].contains(QStringLiteral("The damaged file was kept as "));
}

// Records start one hour apart from 45000 and get a 40-character comment so that rows are large
// and spread over many leaf pages, which the page-wiping tests need.
void fill(ConnectionDatabase &db, int n)
{
    QList<TConnectionRecord> records;
    for (int i = 0; i < n; ++i) {
        TConnectionRecord r = MakeRecord(45000 + i * dt::kHour, i, dt::kMinute, i);
        r.comentarii = QString(40, QLatin1Char('c'));
        records.append(r);
    }
    // ASSERT inside a void helper only returns from fill, so the calling test goes on after a
    // failed insert.
    ASSERT_TRUE(db.insertAll(records));
}

QStringList damagedCopies(const QString &folder)
{
    // Matches every kept-aside copy whatever its suffix, so tests can count them.
    return QDir(folder).entryList({QStringLiteral("WirepennyDB.dat.damaged-*")}, QDir::Files);
}

void overwrite(const QString &file, qint64 offset, const QByteArray &bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The offset is a byte position in the raw file, so writing here bypasses SQLite entirely.
    f.seek(offset);
    f.write(bytes);
}

TEST_F(DbDamageTest, FileThatIsNoDatabaseIsKeptAsideAndReplaced)
{
    QDir().mkpath(QFileInfo(path()).absolutePath());
    // 34 bytes repeated 200 times gives 6800 bytes of plain text, which has no SQLite header.
    const QByteArray junk = QByteArray("This is a letter, not a database.\n").repeated(200);
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(junk);
    }
    ConnectionDatabase db(path());
    EXPECT_EQ(db.open(), DbOpenResult::Depleted);
    // The error about the failed repair must come before the info about depletion.
    EXPECT_EQ(shownTexts(), (QStringList{kRepairFailed, kDepleted}));
    EXPECT_EQ(MessageSeam::shown()[0].kind, MsgKind::Error);
    EXPECT_EQ(MessageSeam::shown()[1].kind, MsgKind::Info);
    ASSERT_TRUE(db.isOpen());
    EXPECT_EQ(db.count(), 0);
    EXPECT_GT(db.insert(MakeRecord(45000)), 0);

    // Nothing was destroyed: the old file sits beside the new table.
    const QStringList kept = damagedCopies(QFileInfo(path()).absolutePath());
    ASSERT_EQ(kept.size(), 1);
    QFile old(QFileInfo(path()).absolutePath() + QLatin1Char('/') + kept[0]);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), junk);
    // keptAsideFile must name the same copy that was found in the folder.
    EXPECT_EQ(QFileInfo(db.keptAsideFile()).fileName(), kept[0]);
}

TEST_F(DbDamageTest, ForeignDatabaseIsKeptAsideAndReplaced)
{
    QDir().mkpath(QFileInfo(path()).absolutePath());
    {
        // A valid SQLite file whose schema is not this program's table must be treated like junk.
        SQLite::Database other(path().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        other.exec("CREATE TABLE songs (title TEXT)");
    }
    ConnectionDatabase db(path());
    EXPECT_EQ(db.open(), DbOpenResult::Depleted);
    EXPECT_EQ(shownTexts(), (QStringList{kRepairFailed, kDepleted}));
    EXPECT_EQ(damagedCopies(QFileInfo(path()).absolutePath()).size(), 1);
}

TEST_F(DbDamageTest, EmptyFileBecomesAnEmptyTableSilently)
{
    QDir().mkpath(QFileInfo(path()).absolutePath());
    // The temporary QFile creates a zero-length file and is closed when the statement ends.
    QFile(path()).open(QIODevice::WriteOnly);
    ConnectionDatabase db(path());
    EXPECT_EQ(db.open(), DbOpenResult::Opened);
    // An empty file counts as no table yet, so no message at all is expected.
    EXPECT_TRUE(MessageSeam::shown().isEmpty());
    EXPECT_GT(db.insert(MakeRecord(45000)), 0);
}

// A page of the table wiped in the middle: the records on the other pages come back.
TEST_F(DbDamageTest, DamagedTablePageIsSalvaged)
{
    {
        auto db = openDb();
        fill(*db, 3000);
    }
    // A leaf page of the table itself, from the middle of the file.
    qint64 page = 0;
    {
        SQLite::Database raw(path().toStdString(), SQLite::OPEN_READONLY);
        // OFFSET 20 takes the 21st leaf page of the table, which lies well inside the rows and not
        // at either end.
        SQLite::Statement leaves(raw, "SELECT pageno FROM dbstat WHERE name = 'WirepennyDB' AND "
                                      "pagetype = 'leaf' ORDER BY pageno LIMIT 1 OFFSET 20");
        ASSERT_TRUE(leaves.executeStep());
        page = leaves.getColumn(0).getInt64();
    }
    // SQLite numbers pages from 1 and these tests assume 4096-byte pages, so page 30 would start
    // at byte 29 * 4096 = 118784.
    overwrite(path(), (page - 1) * 4096, QByteArray(4096, '\xA5'));

    ConnectionDatabase db(path());
    const DbOpenResult result = db.open();
    ASSERT_EQ(result, DbOpenResult::Repaired) << qPrintable(shownTexts().join(QLatin1Char('|')));
    const int saved = db.count();
    EXPECT_TRUE(isRepairedText(shownTexts(), saved))
        << qPrintable(shownTexts().join(QLatin1Char('|')));
    EXPECT_EQ(MessageSeam::shown()[0].kind, MsgKind::Warning);
    // Wiping one leaf page loses only the rows on it, so between 2800 and 3000 records must
    // survive.
    EXPECT_GT(saved, 2800);
    EXPECT_LT(saved, 3000);
    // What came back is intact and in order, and new records continue after the old numbers.
    const QList<TConnectionRecord> all = db.records({});
    for (qsizetype i = 1; i < all.size(); ++i)
        ASSERT_LT(all[i - 1].id, all[i].id);
    for (const TConnectionRecord &r : all)
        ASSERT_DOUBLE_EQ(r.costMA, r.id - 1);
    // Record 3000 lies past the wiped page and survives, so the next id must be 3001.
    EXPECT_EQ(db.insert(MakeRecord(46000)), 3001);
    EXPECT_EQ(damagedCopies(QFileInfo(path()).absolutePath()).size(), 1);

    // The repaired file opens cleanly next time.
    db.close();
    MessageSeam::clear();
    ConnectionDatabase again(path());
    EXPECT_EQ(again.open(), DbOpenResult::Opened);
    EXPECT_TRUE(MessageSeam::shown().isEmpty());
    EXPECT_EQ(again.count(), saved + 1);
}

// Random overwrites anywhere in the file: always one of the two outcomes, never a crash, and the
// table is usable afterwards.
TEST_F(DbDamageTest, OverwrittenBytesEndInARepairOutcome)
{
    // A fixed seed makes each run hit the same offsets, so a failure can be reproduced.
    QRandomGenerator random(20241215);
    int repaired = 0;
    int depleted = 0;
    for (int round = 0; round < 12; ++round) {
        // Each round starts from an empty folder so copies from earlier rounds do not count.
        QDir(QFileInfo(path()).absolutePath()).removeRecursively();
        {
            auto db = openDb();
            fill(*db, 1500);
        }
        const qint64 size = QFileInfo(path()).size();
        // Round 0 hits the file header, round 1 the schema page; the rest land anywhere.
        const qint64 offset = round == 0   ? 0
                              : round == 1 ? 100
                                           : qint64(random.bounded(quint32(size - 512)));
        // Between 64 and 4159 random bytes are written per round.
        QByteArray noise(64 + int(random.bounded(4096)), '\0');
        for (char &c : noise)
            c = char(random.bounded(256));
        overwrite(path(), offset, noise);

        MessageSeam::clear();
        ConnectionDatabase db(path());
        const DbOpenResult result = db.open();
        SCOPED_TRACE(qPrintable(QStringLiteral("offset %1").arg(offset)));
        // Failed is the only outcome that is not allowed; every damage has to end opened in some
        // state.
        ASSERT_NE(result, DbOpenResult::Failed) << qPrintable(db.lastError());
        ASSERT_TRUE(db.isOpen());
        if (result == DbOpenResult::Repaired) {
            ++repaired;
            EXPECT_TRUE(isRepairedText(shownTexts(), db.count()));
        } else if (result == DbOpenResult::Depleted) {
            ++depleted;
            EXPECT_EQ(shownTexts(), (QStringList{kRepairFailed, kDepleted}));
            EXPECT_EQ(db.count(), 0);
        } else {
            // Noise inside record payloads can look like data; the check then has nothing to
            // find.
            EXPECT_TRUE(MessageSeam::shown().isEmpty());
        }
        // After any outcome the table must accept a new record and be readable in full.
        EXPECT_GT(db.insert(MakeRecord(47000)), 0);
        db.records({});
    }
    // At least one of the 12 rounds must have been noticed as damage.
    EXPECT_GT(repaired + depleted, 0);
}

// Damage that only the full check sees is found after start-up and repaired at the next one.
TEST_F(DbDamageTest, DamageFoundInTheBackgroundIsRepairedAtNextOpen)
{
    {
        auto db = openDb();
        fill(*db, 200);
        EXPECT_FALSE(db->backgroundCheckFoundDamage());
    }
    // The empty marker beside the table stands for damage found by the background check; its
    // presence alone forces a repair at the next open.
    QFile marker(path() + QStringLiteral(".needs-repair"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    ConnectionDatabase db(path());
    EXPECT_EQ(db.open(), DbOpenResult::Repaired);
    EXPECT_TRUE(isRepairedText(shownTexts(), 200));
    // The data itself was intact, so all 200 records survive the repair.
    EXPECT_EQ(db.count(), 200);
    // The marker must be removed, or every later start would repair again.
    EXPECT_FALSE(QFileInfo::exists(marker.fileName()));
}

// Cut to half its length, the table keeps the records of the pages that survived.
TEST_F(DbDamageTest, TableCutToHalfKeepsTheRecordsOfItsSurvivingPages)
{
    {
        auto db = openDb();
        fill(*db, 3000);
    }
    // Cutting at half the byte length drops the later pages, along with the highest ids.
    const qint64 half = QFileInfo(path()).size() / 2;
    ASSERT_TRUE(QFile::resize(path(), half));
    QFile cut(path());
    ASSERT_TRUE(cut.open(QIODevice::ReadOnly));
    const QByteArray cutBytes = cut.readAll();
    cut.close();

    ConnectionDatabase db(path());
    ASSERT_EQ(db.open(), DbOpenResult::Repaired) << qPrintable(shownTexts().join(QLatin1Char('|')));
    const int kept = db.count();
    // Between 900 and 1800 of the 3000 records must be kept: about half, allowing for pages that
    // were not full.
    EXPECT_GT(kept, 3000 * 30 / 100);
    EXPECT_LT(kept, 3000 * 60 / 100);
    EXPECT_TRUE(isRepairedText(shownTexts(), kept))
        << qPrintable(shownTexts().join(QLatin1Char('|')));
    for (const TConnectionRecord &r : db.records({}))
        ASSERT_DOUBLE_EQ(r.costMA, r.id - 1);
    // The highest ids were cut off, yet the next id is still 3001, so numbering does not restart
    // from the highest surviving record.
    EXPECT_EQ(db.insert(MakeRecord(46000)), 3001);

    // The damaged file lies aside as it was; no working copy is left behind.
    ASSERT_EQ(damagedCopies(QFileInfo(path()).absolutePath()).size(), 1);
    QFile aside(db.keptAsideFile());
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    // The kept-aside copy holds the truncated bytes unchanged, not a partly repaired version.
    EXPECT_EQ(aside.readAll(), cutBytes);
    EXPECT_TRUE(shownTexts()[0].contains(db.keptAsideFile()));
    const QStringList left = QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files);
    for (const QString &name : left)
        EXPECT_FALSE(name.contains(QStringLiteral("whole-pages"))) << qPrintable(name);
}

// Runs `work` where file modes bind: in this process for an ordinary user; as root (who may
// write anything) in a child process that became the user "nobody". Returns what work returns.
QByteArray unprivileged(const std::function<QByteArray()> &work)
{
    // Without root, mode bits already bind, so the work runs in this process.
    if (::geteuid() != 0)
        return work();
    int channel[2];
    if (::pipe(channel) != 0)
        return "pipe failed";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        QByteArray answer = "could not become nobody";
        // setgid comes first because after setuid drops root the process can no longer change its
        // group.
        if (::setgid(65534) == 0 && ::setuid(65534) == 0)
            answer = work();
        const char *p = answer.constData();
        // The loop handles short writes; on an error the answer is just cut short.
        for (qsizetype left = answer.size(); left > 0;) {
            const ssize_t n = ::write(channel[1], p, size_t(left));
            if (n <= 0)
                break;
            // Each successful write moves p forward and lowers left by the same count, so nothing
            // is sent twice.
            p += n;
            left -= n;
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    QByteArray answer;
    char buffer[4096];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, n);
    ::close(channel[0]);
    ::waitpid(child, nullptr, 0);
    return answer;
}

TEST_F(DbDamageTest, ReadOnlyTableIsAnOpenFailureWithItsReason)
{
    {
        auto db = openDb();
        fill(*db, 3);
    }
    const QString folder = QFileInfo(path()).absolutePath();
    QFile before(path());
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    before.close();
    // Only the table is read-only: its folder stays writable for the user.
    ASSERT_EQ(::chmod(dir.path().toLocal8Bit().constData(), 0755), 0);
    ASSERT_EQ(::chmod(path().toLocal8Bit().constData(), 0444), 0);
    if (::geteuid() == 0) {
        // As root the folder and file are handed to the user the child becomes, so only the 0444
        // mode stands in its way.
        ASSERT_EQ(::chown(folder.toLocal8Bit().constData(), 65534, 65534), 0);
        ASSERT_EQ(::chown(path().toLocal8Bit().constData(), 65534, 65534), 0);
    }

    const QByteArray answer = unprivileged([this] {
        MessageSeam::clear();
        ConnectionDatabase db(path());
        const DbOpenResult result = db.open();
        // The reply is the result number, then open or closed, then one line per message as kind
        // and text.
        QByteArray out = QByteArray::number(int(result)) + '\n' + (db.isOpen() ? "open" : "closed");
        for (const auto &m : MessageSeam::shown())
            out += '\n' + QByteArray::number(int(m.kind)) + ' ' + m.text.toUtf8();
        return out;
    });
    const QStringList lines = QString::fromUtf8(answer).split(QLatin1Char('\n'));
    // At least one message line must follow the two status lines.
    ASSERT_GE(lines.size(), 3) << answer.constData();
    EXPECT_EQ(lines[0].toInt(), int(DbOpenResult::Failed));
    EXPECT_EQ(lines[1], QStringLiteral("closed"));
    // One error box, the start-up failure, naming the file and why.
    const QString shown = lines.mid(2).join(QLatin1Char('\n'));
    EXPECT_TRUE(shown.startsWith(QString::number(int(MsgKind::Error)) +
                                 QStringLiteral(" Error on DB initialization:\n")))
        << qPrintable(shown);
    EXPECT_TRUE(shown.contains(path())) << qPrintable(shown);
    EXPECT_TRUE(shown.contains(QStringLiteral("read-only"))) << qPrintable(shown);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("The execution cannot continue.")));
    // Only one error message may be shown, not one from each step that failed.
    EXPECT_EQ(shown.count(QStringLiteral("Error on DB initialization")), 1);

    // Nothing was moved or changed.
    EXPECT_TRUE(damagedCopies(folder).isEmpty());
    QFile after(path());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // A read-only table must never be moved aside or rewritten.
    EXPECT_EQ(after.readAll(), bytes);
}

TEST_F(DbDamageTest, FolderThatCannotBeCreatedFailsWithTheEngineMessage)
{
    // A plain file named DB blocks creating the table's folder, so the folder cannot be made.
    QFile blocker(dir.filePath(QStringLiteral("DB")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    ConnectionDatabase db(path());
    EXPECT_EQ(db.open(), DbOpenResult::Failed);
    EXPECT_FALSE(db.isOpen());
    ASSERT_EQ(MessageSeam::shown().size(), 1);
    EXPECT_EQ(MessageSeam::shown()[0].kind, MsgKind::Error);
    EXPECT_TRUE(
        MessageSeam::shown()[0].text.startsWith(QStringLiteral("Error on DB initialization:\n")));
    // The engine's own reason, kept in lastError, must appear inside the shown text.
    EXPECT_TRUE(MessageSeam::shown()[0].text.contains(db.lastError()));
    EXPECT_TRUE(
        MessageSeam::shown()[0].text.endsWith(QStringLiteral("The execution cannot continue.")));
}

TEST_F(DbDamageTest, NewerSchemaIsNotTouched)
{
    {
        auto db = openDb();
        fill(*db, 3);
    }
    {
        SQLite::Database raw(path().toStdString(), SQLite::OPEN_READWRITE);
        // Raising the stored schema version above what this code knows must make open refuse the
        // file.
        raw.exec("UPDATE \"WirepennyMeta\" SET \"Value\" = 99");
    }
    ConnectionDatabase db(path());
    EXPECT_EQ(db.open(), DbOpenResult::Failed);
    ASSERT_EQ(MessageSeam::shown().size(), 1);
    EXPECT_TRUE(MessageSeam::shown()[0].text.contains(QStringLiteral("newer version")));
    // A newer file is not damage, so it is neither repaired nor kept aside.
    EXPECT_TRUE(damagedCopies(QFileInfo(path()).absolutePath()).isEmpty());
}

// A writer killed at any moment loses nothing it committed, and the file needs no repair.
TEST_F(DbDamageTest, KilledWriterLeavesEveryCommittedRecord)
{
    for (int round = 0; round < 3; ++round) {
        QDir(QFileInfo(path()).absolutePath()).removeRecursively();
        QProcess child;
        // The writer prints the id of each record after committing it, one per line.
        child.start(QStringLiteral(WIREPENNY_DBWRITER), {path()});
        ASSERT_TRUE(child.waitForStarted());
        int lastCommitted = 0;
        QByteArray pending;
        // The kill comes later each round, after 150, 250 and 350 commits.
        const int target = 150 + 100 * round;
        while (lastCommitted < target) {
            ASSERT_TRUE(child.waitForReadyRead(20000)) << "writer stopped";
            pending += child.readAllStandardOutput();
            qsizetype nl;
            // Only complete lines are parsed; a partial number stays in pending until its newline
            // arrives.
            while ((nl = pending.indexOf('\n')) >= 0) {
                lastCommitted = pending.left(nl).toInt();
                pending.remove(0, nl + 1);
            }
        }
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished();

        MessageSeam::clear();
        ConnectionDatabase db(path());
        ASSERT_EQ(db.open(), DbOpenResult::Opened);
        EXPECT_TRUE(MessageSeam::shown().isEmpty())
            << qPrintable(shownTexts().join(QLatin1Char('|')));
        // Records committed after the last line was read may also exist, so the count is only a
        // lower bound.
        EXPECT_GE(db.count(), lastCommitted);
        for (int id = 1; id <= lastCommitted; ++id) {
            const auto r = db.locate(id);
            ASSERT_TRUE(r.has_value()) << id;
            // The writer follows each insert with an update that makes costMC equal costMA; both
            // must have survived.
            ASSERT_EQ(r->costMC, r->costMA) << "the update after each insert is there too";
        }
        EXPECT_FALSE(db.backgroundCheckFoundDamage());
    }
}

} // namespace

namespace {
mode_t modeOf(const QString &path)
{
    // The zero-initialized struct yields mode 0 when stat fails.
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    // 07777 keeps the permission bits together with setuid, setgid and sticky, and drops the file
    // type.
    return st.st_mode & 07777;
}
} // namespace

// The table is the user's alone whatever the umask; a mode the user chose stays, also on the
// table that replaces a damaged one.
TEST_F(DbDamageTest, TableFilesAreTheUsersAlone)
{
    // With umask 022 a new file would usually get 0644, so 0600 proves the mode is set on purpose.
    const mode_t umaskBefore = ::umask(022);
    {
        auto db = openDb();
        fill(*db, 600);
    }
    EXPECT_EQ(modeOf(path()), mode_t(0600));
    EXPECT_EQ(modeOf(QFileInfo(path()).absolutePath()), mode_t(0700));

    // A mode chosen by the user must survive both the repair and the replacement that follow.
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0640), 0);
    qint64 page = 0;
    {
        SQLite::Database raw(path().toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement leaves(raw, "SELECT pageno FROM dbstat WHERE name = 'WirepennyDB' AND "
                                      "pagetype = 'leaf' ORDER BY pageno LIMIT 1 OFFSET 5");
        ASSERT_TRUE(leaves.executeStep());
        page = leaves.getColumn(0).getInt64();
    }
    overwrite(path(), (page - 1) * 4096, QByteArray(4096, '\xA5'));
    {
        ConnectionDatabase db(path());
        ASSERT_EQ(db.open(), DbOpenResult::Repaired);
        EXPECT_GT(db.insert(MakeRecord(46000)), 0);
    }
    EXPECT_EQ(modeOf(path()), mode_t(0640));

    // Emptied: not a database at all.
    overwrite(path(), 0, QByteArray("not a database").repeated(400));
    {
        ConnectionDatabase db(path());
        ASSERT_EQ(db.open(), DbOpenResult::Depleted);
        EXPECT_GT(db.insert(MakeRecord(46000)), 0);
    }
    EXPECT_EQ(modeOf(path()), mode_t(0640));
    ::umask(umaskBefore);
}
