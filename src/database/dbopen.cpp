#include "common/messagebox.h"
#include "common/privatefolders.h"
#include "database/dbimpl.h"
#include "database/dbtexts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <SQLiteCpp/Transaction.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// Opening: create when missing, check, salvage what can be read, or start over with an empty
// table while keeping the damaged file aside.

namespace {

// A failure that is not damage of the file: the table stays closed.
struct InitError {
    QString message;
};

const char *const kCompanions[] = {"-wal", "-shm", "-journal"};

void removeWithCompanions(const QString &file)
{
    QFile::remove(file);
    for (const char *suffix : kCompanions)
        QFile::remove(file + QLatin1String(suffix));
}

// Permission bits of a file; owner-only when it cannot be read.
mode_t modeOf(const QString &file)
{
    struct stat st {};
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_mode & 07777 : 0600;
}

// A new table file: the user's alone, or with the mode of the file it replaces. The engine
// gives its journal files the mode of the table file.
std::unique_ptr<SQLite::Database> createFresh(const QString &file, mode_t mode = 0600)
{
    const int fd = ::open(QFile::encodeName(file).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        ::fchmod(fd, mode);
        ::close(fd);
    }
    auto db = std::make_unique<SQLite::Database>(
        dbschema::openFile(file, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE));
    dbschema::migrate(*db);
    return db;
}

// Moves the file and its journal beside it under a dated name; returns the new name.
QString keepAside(const QString &file)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString target = file + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = file + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(file, target))
        return {};
    QFile::rename(file + QStringLiteral("-wal"), target + QStringLiteral("-wal"));
    QFile::remove(file + QStringLiteral("-shm"));
    return target;
}

int highestId(SQLite::Database &db)
{
    for (const char *sql : {"SELECT seq FROM sqlite_sequence WHERE name = 'WirepennyDB'",
                            "SELECT max(\"ID\") FROM \"WirepennyDB\""}) {
        try {
            SQLite::Statement st(db, sql);
            if (st.executeStep())
                return st.getColumn(0).getInt();
        } catch (const SQLite::Exception &) {
        }
    }
    return -1;
}

struct Salvage {
    int saved = 0;
    bool tableRead = false; // at least one full or partial walk of the table worked
};

// Copies every record that can still be read from `src` into a fresh file `dest`, keeping the
// "ID"s. A walk in "ID" order stops at the first damaged page; the rest is reached by probing
// the following "ID"s one by one until a walk can start again.
Salvage salvageInto(SQLite::Database &src, const QString &dest, mode_t mode)
{
    Salvage result;
    const int maxId = highestId(src);
    removeWithCompanions(dest);
    auto out = createFresh(dest, mode);
    SQLite::Transaction transaction(*out);
    SQLite::Statement insert(*out, dbschema::insertSql(true));
    auto copy = [&](SQLite::Statement &st) {
        insert.reset();
        insert.clearBindings();
        dbschema::bindRecord(insert, dbschema::readRecord(st), true);
        insert.exec();
        ++result.saved;
    };
    const std::string select =
        std::string("SELECT ") + dbschema::columnList() + " FROM \"WirepennyDB\" WHERE \"ID\" ";
    int position = 0;
    while (true) {
        int last = position;
        try {
            SQLite::Statement walk(src, select + "> ? ORDER BY \"ID\"");
            walk.bind(1, int32_t(position));
            while (walk.executeStep()) {
                last = walk.getColumn(0).getInt();
                copy(walk);
            }
            result.tableRead = true;
            break;
        } catch (const SQLite::Exception &) {
            if (last > position)
                result.tableRead = true;
        }
        position = last;
        bool found = false;
        while (!found && position < maxId) {
            ++position;
            try {
                SQLite::Statement probe(src, select + "= ?");
                probe.bind(1, int32_t(position));
                if (probe.executeStep()) {
                    copy(probe);
                    found = true;
                }
            } catch (const SQLite::Exception &) {
            }
        }
        if (!found)
            break;
    }
    // New records never take the number of a lost one.
    SQLite::Statement seq(*out, "UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = "
                                "'WirepennyDB'");
    seq.bind(1, int32_t(qMax(maxId, position)));
    seq.exec();
    transaction.commit();
    return result;
}

// A file cut short (a copy or a disk that gave out halfway) still claims its old page count in
// its header, and the engine then refuses the whole file. A copy whose header claims the pages
// the file really holds lets the salvage read every page that survived. Returns false when the
// file is not cut short or the copy cannot be made.
bool correctedCopy(const QString &file, const QString &copy)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = in.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return false;
    qint64 pageSize = (qint64(uchar(header[16])) << 8) | uchar(header[17]);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return false;
    const quint32 claimed = qFromBigEndian<quint32>(header.constData() + 28);
    const qint64 pages = in.size() / pageSize;
    if (pages < 1 || claimed <= pages)
        return false;

    removeWithCompanions(copy);
    QFile out(copy);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // The copy holds the user's records as the table does.
    ::fchmod(out.handle(), modeOf(file));
    in.seek(0);
    for (qint64 left = pages * pageSize; left > 0;) {
        const QByteArray chunk = in.read(qMin<qint64>(left, 1 << 20));
        if (chunk.isEmpty() || out.write(chunk) != chunk.size())
            return false;
        left -= chunk.size();
    }
    uchar count[4];
    qToBigEndian<quint32>(quint32(pages), count);
    // The list of free pages may lead past the end; its pages hold no records, so it is dropped.
    const uchar noFreeList[8] = {};
    if (!out.seek(28) || out.write(reinterpret_cast<const char *>(count), 4) != 4 ||
        out.write(reinterpret_cast<const char *>(noFreeList), 8) != 8 || !out.flush())
        return false;
    out.close();
    // Committed pages not yet moved into the file are in its journal.
    if (QFileInfo::exists(file + QStringLiteral("-wal")))
        QFile::copy(file + QStringLiteral("-wal"), copy + QStringLiteral("-wal"));
    return true;
}

enum class Verdict { Sound, Damaged, Unrepairable };

DbOpenResult openTable(ConnectionDatabase::Impl &t)
{
    ConnectionDatabase::Impl *d = &t;
    d->error.clear();
    d->keptAside.clear();
    const QString file = d->file;

    auto fail = [&](const QString &message) {
        d->closeDb();
        d->error = message;
        MsgError(DbText("ID_DB_ERROR_ON_DB_INIT").replace(QLatin1String("%s"), message));
        return DbOpenResult::Failed;
    };

    try {
        if (!QFileInfo::exists(file)) {
            const QString folder = QFileInfo(file).absolutePath();
            if (!MakePrivatePath(folder))
                return fail(QStringLiteral("Cannot create the folder %1").arg(folder));
            // A journal without its database belongs to nothing.
            removeWithCompanions(file);
            d->db = createFresh(file);
            d->statements.clear();
            return DbOpenResult::Opened;
        }

        // Step 1: can the file be read as ours at all?
        Verdict verdict = Verdict::Sound;
        std::unique_ptr<SQLite::Database> db;
        try {
            db = std::make_unique<SQLite::Database>(
                dbschema::openFile(file, SQLite::OPEN_READWRITE));
            // The engine falls back to reading when it may not write; every record of the
            // session would then be refused.
            if (sqlite3_db_readonly(db->getHandle(), "main") == 1)
                return fail(DbText("ID_DB_READ_ONLY").replace(QLatin1String("%s"), file));
            switch (dbschema::inspect(*db)) {
            case dbschema::Shape::Newer:
                return fail(QStringLiteral("The database was written by a newer version of "
                                           "Wirepenny."));
            case dbschema::Shape::Foreign:
                verdict = Verdict::Unrepairable;
                break;
            case dbschema::Shape::Empty:
            case dbschema::Shape::Ours:
                break;
            }
        } catch (const SQLite::Exception &e) {
            if (!dbschema::isDamage(e.getErrorCode()))
                throw;
            verdict = Verdict::Unrepairable;
        }

        // Step 2: the quick check reads every page; the full check follows in the background
        // and leaves a marker when it finds damage.
        if (verdict == Verdict::Sound && QFileInfo::exists(d->repairMarker()))
            verdict = Verdict::Damaged;
        if (verdict == Verdict::Sound) {
            try {
                if (!dbschema::checkIntegrity(*db, true).isEmpty())
                    verdict = Verdict::Damaged;
            } catch (const SQLite::Exception &e) {
                if (!dbschema::isDamage(e.getErrorCode()))
                    throw;
                verdict = Verdict::Damaged;
            }
        }

        // A file cut short is read through a copy that claims only the pages it holds.
        const QString corrected = file + QStringLiteral(".whole-pages");
        if (verdict == Verdict::Unrepairable && !db && correctedCopy(file, corrected)) {
            try {
                db = std::make_unique<SQLite::Database>(
                    dbschema::openFile(corrected, SQLite::OPEN_READWRITE));
                if (dbschema::inspect(*db) == dbschema::Shape::Ours)
                    verdict = Verdict::Damaged;
            } catch (const SQLite::Exception &e) {
                if (!dbschema::isDamage(e.getErrorCode()))
                    throw;
            }
        }

        // Step 3: salvage into a fresh table.
        if (verdict == Verdict::Damaged) {
            const QString fresh = file + QStringLiteral(".salvage");
            Salvage salvage;
            try {
                salvage = salvageInto(*db, fresh, modeOf(file));
            } catch (const SQLite::Exception &e) {
                if (!dbschema::isDamage(e.getErrorCode()))
                    throw;
            }
            db.reset();
            removeWithCompanions(corrected);
            QFile::remove(d->repairMarker());
            if (salvage.tableRead || salvage.saved > 0) {
                d->keptAside = keepAside(file);
                if (d->keptAside.isEmpty() || !QFile::rename(fresh, file))
                    return fail(QStringLiteral("Cannot replace %1").arg(file));
                MsgWarning(DbText("ID_DB_REPAIRED_OK") + QStringLiteral("\n\n") +
                           RecordsSalvagedText(salvage.saved, d->keptAside));
                d->db = std::make_unique<SQLite::Database>(
                    dbschema::openFile(file, SQLite::OPEN_READWRITE));
                d->statements.clear();
                return DbOpenResult::Repaired;
            }
            removeWithCompanions(fresh);
            verdict = Verdict::Unrepairable;
        }

        // Step 4: nothing to save: keep the file aside and start with an empty table.
        if (verdict == Verdict::Unrepairable) {
            db.reset();
            removeWithCompanions(corrected);
            QFile::remove(d->repairMarker());
            MsgError(DbText("ID_DB_REPAIRED_FAILED"));
            d->keptAside = keepAside(file);
            try {
                if (d->keptAside.isEmpty())
                    throw InitError{QStringLiteral("Cannot move %1 aside").arg(file)};
                removeWithCompanions(file);
                d->db = createFresh(file, modeOf(d->keptAside));
            } catch (...) {
                d->closeDb();
                d->error = QStringLiteral("Cannot write an empty database");
                MsgError(DbText("ID_DB_ERROR_RESTORING"));
                return DbOpenResult::Failed;
            }
            d->statements.clear();
            MsgInfo(DbText("ID_DB_DEPLETED"));
            return DbOpenResult::Depleted;
        }

        QFile::remove(d->repairMarker());
        dbschema::migrate(*db);
        d->db = std::move(db);
        d->statements.clear();
        d->startBackgroundCheck();
        return DbOpenResult::Opened;
    } catch (const InitError &e) {
        return fail(e.message);
    } catch (const std::exception &e) {
        return fail(QString::fromUtf8(e.what()));
    }
}

} // namespace

DbOpenResult ConnectionDatabase::open()
{
    close();
    if (!d->pending->load()) {
        // Unreadable as ours: kept for a person to look at, never read again.
        const QString name = d->pending->fileName();
        QFile::rename(name, name + QStringLiteral(".damaged-") +
                                QDateTime::currentDateTime().toString(
                                    QStringLiteral("yyyyMMdd-hhmmss")));
    }
    const DbOpenResult result = openTable(*d);
    // Records refused in an earlier session go in first.
    if (result != DbOpenResult::Failed)
        writePending();
    return result;
}

bool ConnectionDatabase::openExisting()
{
    close();
    d->error.clear();
    if (!QFileInfo(d->file).isFile()) {
        d->error = QStringLiteral("no database file %1").arg(d->file);
        return false;
    }
    try {
        auto db =
            std::make_unique<SQLite::Database>(dbschema::openFile(d->file, SQLite::OPEN_READWRITE));
        switch (dbschema::inspect(*db)) {
        case dbschema::Shape::Newer:
            throw InitError{QStringLiteral("the database was written by a newer version")};
        case dbschema::Shape::Foreign:
        case dbschema::Shape::Empty:
            throw InitError{QStringLiteral("not a Wirepenny database: %1").arg(d->file)};
        case dbschema::Shape::Ours:
            break;
        }
        if (const QString problem = dbschema::checkIntegrity(*db, true); !problem.isEmpty())
            throw InitError{QStringLiteral("damaged database: %1").arg(problem)};
        dbschema::migrate(*db);
        d->db = std::move(db);
        d->statements.clear();
        return true;
    } catch (const InitError &e) {
        d->error = e.message;
    } catch (const std::exception &e) {
        d->error = QString::fromUtf8(e.what());
    }
    d->closeDb();
    return false;
}

void ConnectionDatabase::Impl::startBackgroundCheck()
{
    const QString path = file;
    const QString marker = repairMarker();
    auto control = std::make_shared<CheckControl>();
    checkControl = control;
    backgroundCheck = std::async(std::launch::async, [path, marker, control] {
        // The check must not slow the start-up it follows.
        setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 19);
        bool damaged = false;
        try {
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY, 5000);
            db.exec("PRAGMA mmap_size = 1073741824");
            {
                std::lock_guard lock(control->mutex);
                if (control->cancelled)
                    return false;
                control->handle = db.getHandle();
            }
            damaged = !dbschema::checkIntegrity(db, false).isEmpty();
        } catch (const SQLite::Exception &e) {
            damaged = dbschema::isDamage(e.getErrorCode());
        }
        {
            std::lock_guard lock(control->mutex);
            control->handle = nullptr;
            if (control->cancelled)
                return false;
        }
        if (damaged) {
            QFile f(marker);
            f.open(QIODevice::WriteOnly);
        }
        return damaged;
    });
}

void ConnectionDatabase::Impl::finishBackgroundCheck(bool interrupt)
{
    if (!backgroundCheck.valid())
        return;
    if (interrupt && checkControl) {
        std::lock_guard lock(checkControl->mutex);
        checkControl->cancelled = true;
        if (checkControl->handle)
            sqlite3_interrupt(checkControl->handle);
    }
    backgroundCheck.get();
    checkControl.reset();
}

bool ConnectionDatabase::backgroundCheckFoundDamage()
{
    if (!d->backgroundCheck.valid())
        return false;
    const bool damaged = d->backgroundCheck.get();
    d->checkControl.reset();
    return damaged;
}
