// Test helper: writes connection records read from standard input into a new or existing
// database. One record per line, fields separated by tabs:
//   user, connection, start "YYYY-MM-DD HH:MM:SS.zzz", end, plan, costMC, costMA, currencyMC,
//   currencyMA, decimalsMC, decimalsMA, traffic bytes, reason
#include "common/messagebox.h"
#include "database/connectiondb.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>
#include <cstdio>

// Exits with 2 on a usage error or a malformed line and with 1 when the database cannot be opened
// or written; every record is gathered first and written by one insertAll call, so a bad line
// anywhere means nothing is inserted.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: dbfill FILE < records\n");
        return 2;
    }
    // Turned on before the database is touched, so any message the database code raises is taken
    // by the seam.
    MessageSeam::activate();
    ConnectionDatabase db(QString::fromLocal8Bit(argv[1]));
    // Only Failed stops the run; any other open result, such as a new file, goes on to the insert.
    if (db.open() == DbOpenResult::Failed) {
        std::fprintf(stderr, "dbfill: %s\n", qPrintable(db.lastError()));
        return 1;
    }
    // Tries the form with milliseconds first, then whole seconds; text in neither form leaves an
    // invalid QDateTime, which is still handed to dt::fromQDateTime.
    auto moment = [](const QString &text) {
        QDateTime d = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        if (!d.isValid())
            d = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return dt::fromQDateTime(d);
    };
    QTextStream in(stdin);
    QList<TConnectionRecord> records;
    QString line;
    while (in.readLineInto(&line)) {
        // '#' counts only as the very first character; an indented '#' line is read as a record.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // split keeps empty parts, so two adjacent tabs give an empty field and a trailing tab
        // gives a fourteenth field.
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() != 13) {
            std::fprintf(stderr, "dbfill: not 13 fields: %s\n", qPrintable(line));
            return 2;
        }
        TConnectionRecord r;
        r.user = f[0];
        r.conexiune = f[1];
        r.momentConectare = moment(f[2]);
        r.momentDeconectare = moment(f[3]);
        // The duration is not read from input; it is the disconnection moment minus the connection
        // moment.
        r.durata = r.momentDeconectare - r.momentConectare;
        r.fisierTarif = f[4];
        r.costMC = f[5].toDouble();
        r.costMA = f[6].toDouble();
        r.monedaCalcul = f[7];
        r.monedaAfisare = f[8];
        r.zecimaleMC = f[9].toInt();
        r.zecimaleMA = f[10].toInt();
        // All traffic is counted as received, and the record timestamp is the disconnection
        // moment.
        r.traficTotal = f[11].toLongLong();
        r.bytesPrimiti = r.traficTotal;
        r.motivDeconectare = f[12].toInt();
        r.timestamp = r.momentDeconectare;
        records.append(r);
    }
    if (!db.insertAll(records)) {
        std::fprintf(stderr, "dbfill: %s\n", qPrintable(db.lastError()));
        return 1;
    }
    return 0;
}
