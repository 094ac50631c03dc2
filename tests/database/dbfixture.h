/*
 * Gives each database test its own database file in a fresh temporary folder, with MessageSeam
 * recording message boxes between SetUp and TearDown so that shownTexts can read their texts.
 * openDb opens a ConnectionDatabase at path() and reports a failed open without stopping the test.
 * MakeRecord builds a record that ends, and is stamped, at start plus durata, with costMC a
 * quarter of costMA.
 */
#pragma once

#include "common/messagebox.h"
#include "database/connectiondb.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// A database file of its own in a temporary folder, with message boxes recorded, not shown.
class DbFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        MessageSeam::activate();
    }
    void TearDown() override { MessageSeam::deactivate(); }

    QString path() const { return dir.filePath(QStringLiteral("DB/WirepennyDB.dat")); }

    std::unique_ptr<ConnectionDatabase> openDb()
    {
        auto db = std::make_unique<ConnectionDatabase>(path());
        // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function
        // that returns a value.
        EXPECT_NE(db->open(), DbOpenResult::Failed) << qPrintable(db->lastError());
        return db;
    }

    QStringList shownTexts() const
    {
        QStringList texts;
        for (const auto &s : MessageSeam::shown())
            texts.append(s.text);
        return texts;
    }

    QTemporaryDir dir;
};

inline TConnectionRecord MakeRecord(TDateTime start, double costMA = 1, TDateTime durata = 0,
                                    qint64 traffic = 0, const QString &user = QStringLiteral("ana"),
                                    const QString &connection = QStringLiteral("Dial"))
{
    TConnectionRecord r;
    r.user = user;
    r.conexiune = connection;
    r.momentConectare = start;
    r.momentDeconectare = start + durata;
    r.durata = durata;
    r.costMA = costMA;
    r.costMC = costMA / 4;
    r.traficTotal = traffic;
    r.monedaCalcul = QStringLiteral("EUR");
    r.monedaAfisare = QStringLiteral("RON");
    r.zecimaleMC = 2;
    r.zecimaleMA = 2;
    r.timestamp = start + durata;
    return r;
}
