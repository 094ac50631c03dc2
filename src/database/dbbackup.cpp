/*
 * Backs up and restores the connection table as a whole database image. backup copies the open
 * database into an SQLite file in a temporary folder with the engine's backup API. It then writes
 * the signature and the compressed description text, zero byte and image through QSaveFile, so a
 * file that is already there is replaced only when commit succeeds. restore goes the other way:
 * unpack checks the signature, the zero byte and the SQLite header, and the image is written to a
 * temporary file. That image is checked for its shape and integrity, copied over the open database
 * and migrated. Every error, from BackupError or any std::exception, ends in d->error and a
 * failure message box.
 */
#include "common/messagebox.h"
#include "database/dbimpl.h"
#include "database/dbtexts.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <SQLiteCpp/Backup.h>

// A back-up file is a fixed signature followed by the zlib-compressed description text, a zero
// byte and the image of an SQLite database holding the table.

namespace {

const QByteArray kSignature("WPDBBAK1");
const QByteArray kSqliteHeader("SQLite format 3", 16); // includes the terminating zero

struct BackupError {
    QString message;
};

// Throws with the file's own error text when it cannot be opened; otherwise returns its whole
// content.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw BackupError{f.errorString()};
    return f.readAll();
}

// The database image inside a back-up file; throws when the file is not one of ours.
QByteArray unpack(const QByteArray &file)
{
    if (!file.startsWith(kSignature))
        throw BackupError{QStringLiteral("not a Wirepenny back-up")};
    // qUncompress gives an empty array for data it cannot expand, so the next check catches
    // damaged data as well as a missing zero byte.
    const QByteArray payload = qUncompress(file.mid(kSignature.size()));
    const qsizetype zero = payload.indexOf('\0');
    if (payload.isEmpty() || zero < 0)
        throw BackupError{QStringLiteral("damaged back-up")};
    // The description text before the first zero byte is skipped; everything after it is the
    // image.
    QByteArray image = payload.mid(zero + 1);
    if (!image.startsWith(kSqliteHeader))
        throw BackupError{QStringLiteral("damaged back-up")};
    return image;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw BackupError{f.errorString()};
}

} // namespace

bool ConnectionDatabase::backup(const QString &file)
{
    try {
        if (!d->db)
            throw BackupError{QStringLiteral("the database is closed")};
        // The temporary folder and the image file inside it are removed when `work` goes out of
        // scope, on success and on a throw alike.
        QTemporaryDir work;
        if (!work.isValid())
            throw BackupError{work.errorString()};
        const QString imagePath = work.filePath(QStringLiteral("image.db"));
        {
            // The inner block closes the image database before readAll reads its file, so the
            // bytes read are the finished copy.
            SQLite::Database image(imagePath.toStdString(),
                                   SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            SQLite::Backup copy(image, "main", *d->db, "main");
            copy.executeStep();
        }
        // The description is the translated "ID_BACKUP" text; restore only looks past it.
        const QByteArray payload = DbText("ID_BACKUP").toUtf8() + '\0' + readAll(imagePath);
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(kSignature) != kSignature.size())
            throw BackupError{out.errorString()};
        // Level 9 is zlib's strongest compression.
        const QByteArray packed = qCompress(payload, 9);
        if (out.write(packed) != packed.size() || !out.commit())
            throw BackupError{out.errorString()};
        MsgInfo(DbText("ID_BACKUP_OK"));
        return true;
    } catch (const BackupError &e) {
        d->error = e.message;
    } catch (const std::exception &e) {
        d->error = QString::fromUtf8(e.what());
    }
    MsgError(DbText("ID_BACKUP_FAILED"));
    return false;
}

bool ConnectionDatabase::restore(const QString &file)
{
    // The engine's copy counts as no change of this connection's rows.
    ++d->generation;
    try {
        if (!d->db)
            throw BackupError{QStringLiteral("the database is closed")};
        QTemporaryDir work;
        if (!work.isValid())
            throw BackupError{work.errorString()};
        const QString imagePath = work.filePath(QStringLiteral("image.db"));
        writeFile(imagePath, unpack(readAll(file)));
        {
            // The image is opened without OPEN_CREATE, so a missing file throws instead of making
            // an empty database.
            SQLite::Database image(imagePath.toStdString(), SQLite::OPEN_READWRITE);
            if (dbschema::inspect(image) != dbschema::Shape::Ours)
                throw BackupError{QStringLiteral("the back-up holds no connection table")};
            const QString problem = dbschema::checkIntegrity(image, false);
            if (!problem.isEmpty())
                throw BackupError{problem};
            // The engine copies the image in one write transaction: on any failure the table
            // stays as it was.
            d->finishBackgroundCheck();
            d->statements.clear();
            SQLite::Backup copy(*d->db, "main", image, "main");
            copy.executeStep();
        }
        // Runs on the open database after the copy, so a restored table goes through the same
        // migration as the open one.
        dbschema::migrate(*d->db);
        MsgInfo(DbText("ID_RESTORE_OK"));
        return true;
    } catch (const BackupError &e) {
        d->error = e.message;
    } catch (const std::exception &e) {
        d->error = QString::fromUtf8(e.what());
    }
    MsgError(DbText("ID_RESTORE_FAILED"));
    return false;
}
