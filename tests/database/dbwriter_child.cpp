// Writes records into the database file given as argument until it is killed; after each
// committed insert it prints the new "ID" on its own line.
#include "common/messagebox.h"
#include "database/connectiondb.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    MessageSeam::activate();
    ConnectionDatabase db(QString::fromLocal8Bit(argv[1]));
    if (db.open() == DbOpenResult::Failed)
        return 1;
    TConnectionRecord r;
    r.user = QStringLiteral("child");
    r.conexiune = QStringLiteral("Dial");
    for (int i = 0;; ++i) {
        r.momentConectare = 45000 + i * dt::kMinute;
        r.costMA = i;
        r.durata = dt::kMinute;
        r.traficTotal = i;
        const int id = db.insert(r);
        if (id == 0)
            return 1;
        r.id = id;
        r.costMC = i; // a second write to the same record, like the safe metering does
        if (!db.update(r))
            return 1;
        std::printf("%d\n", id);
        std::fflush(stdout);
    }
}
