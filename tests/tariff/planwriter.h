#pragma once

#include <QString>
#include <QStringList>

// Builds plan files for tests in the editor's section and key order.
struct TestBand {
    QString start; // "HH:MM" or "HH:MM:SS"
    QString end;
    double value = 0;
    int period = 60;
    QString name = QStringLiteral("Band");
};

struct TestSpecial {
    QString name;
    QString date; // "YYYY-MM-DD"
    bool everyYear = true;
    QList<TestBand> bands;
};

struct TestPlan {
    QString version = QStringLiteral("1.0");
    QString provider = QStringLiteral("Test ISP");
    QString description = QStringLiteral("Test plan");
    int type = 0;
    QString currencyMA = QStringLiteral("EUR (Euro)");
    QString currencyMC = QStringLiteral("EUR (Euro)");
    int decimals = 2;
    QString rate = QStringLiteral("1");
    bool addVat = false;
    int vat = 0;
    int invoicingDay = 15;
    int includedSeconds = 0;
    qint64 includedKB = 0;
    QList<TestBand> days[7];
    QList<TestSpecial> specials;

    // The same bands on every weekday.
    void everyDay(const QList<TestBand> &bands);
    QByteArray text() const;
};

// Writes the plan into the user's plan folder as NAME.wp5 and returns the path.
QString WriteTestPlan(const QString &name, const TestPlan &plan);
QString WriteTestPlanBytes(const QString &name, const QByteArray &bytes);
void ClearPlanFolder();
