// The invoicing summary window over a table of its own, on a manual clock.
#include "common/clock.h"
#include "common/langtext.h"
#include "database/connectiondb.h"
#include "database/facturareform.h"
#include "database/stats.h"
#include "windows/textfit.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// A Qt Test object for the summary window; every test function starts from an empty table with the
// clock at 3 March 2024, 09:00.
class SummaryFormTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<ConnectionDatabase> db;

    // Stores a one-hour connection with the same cost and currency for MC and MA, and two
    // decimals.
    void add(TDateTime start, double costMA, const QString &currency = QStringLiteral("RON"))
    {
        TConnectionRecord r;
        r.momentConectare = start;
        r.momentDeconectare = start + dt::kHour;
        r.durata = dt::kHour;
        r.costMA = costMA;
        r.costMC = costMA;
        r.monedaCalcul = currency;
        r.monedaAfisare = currency;
        r.zecimaleMA = 2;
        r.zecimaleMC = 2;
        r.timestamp = r.momentDeconectare;
        QVERIFY(db->insert(r) > 0);
    }

    // Returns an empty string for a missing label, so the comparison fails instead of
    // dereferencing null.
    QString text(TFacturareForm &form, const char *name)
    {
        auto *label = form.findChild<QLabel *>(QString::fromLatin1(name));
        return label ? label->text() : QString();
    }

private slots:
    // init runs before every test function, so each test fills only its own records.
    void init()
    {
        db = std::make_unique<ConnectionDatabase>(dir.filePath(QStringLiteral("DB/s.dat")));
        QVERIFY(db->open() != DbOpenResult::Failed);
        SetSharedDatabase(db.get());
        // Invoicing day 31 (no plans): on 3 March the ended period is February.
        Clock::setManual(dt::encodeDateTime(2024, 3, 3, 9));
        LanguageSwitch::set(Language::English);
    }
    // The database is closed before its file is removed, so the next init opens an empty table.
    void cleanup()
    {
        SetSharedDatabase(nullptr);
        db.reset();
        QFile::remove(dir.filePath(QStringLiteral("DB/s.dat")));
        Clock::useSystem();
    }

    void lessThanLastMonth()
    {
        add(dt::encodeDateTime(2024, 1, 10, 8), 60);
        // 23:59:59 on 31 January still belongs to January. January sums 60 + 40 = 100, February 30
        // + 50 = 80, and the 500 of March is left out.
        add(dt::encodeDateTime(2024, 1, 31, 23, 59, 59), 40);
        add(dt::encodeDateTime(2024, 2, 1, 0), 30);
        add(dt::encodeDateTime(2024, 2, 29, 23), 50);
        add(dt::encodeDateTime(2024, 3, 1, 10), 500); // the new period does not count
        TFacturareForm form;
        form.fill(Clock::now());
        QCOMPARE(text(form, "lbCat"), QStringLiteral("80.00 RON"));
        // The difference is 100 − 80 = 20, and 20 / 100 gives 20.00%.
        QCOMPARE(text(form, "lbCuCat"),
                 QStringLiteral("with 20.00 RON (20.00%) less than last month"));
        QVERIFY(text(form, "lbPerioadaFacturare").contains(QStringLiteral(" - ")));
        // fill computes into the shared summary instance, which holds February's two records.
        QCOMPARE(SummaryStatistics().PeriodCount, 2);
        // A language switch fills the texts again.
        LanguageSwitch::set(Language::Romanian);
        QVERIFY(text(form, "lbCuCat").startsWith(QStringLiteral("cu 20.00 RON")));
        LanguageSwitch::set(Language::English);
    }

    void emptyPreviousPeriodSaysMore()
    {
        add(dt::encodeDateTime(2024, 2, 10, 8), 12.5);
        TFacturareForm form;
        form.fill(Clock::now());
        // With no January figures, the whole 12.50 counts as more, and the percent shows (?%)
        // instead of dividing by zero.
        QCOMPARE(text(form, "lbCuCat"), QStringLiteral("with 12.50 RON (?%) more than last month"));
    }

    void twoCurrenciesLeaveOutTheComparison()
    {
        add(dt::encodeDateTime(2024, 1, 10, 8), 10, QStringLiteral("EUR"));
        add(dt::encodeDateTime(2024, 2, 10, 8), 50, QStringLiteral("RON"));
        TFacturareForm form;
        form.fill(Clock::now());
        form.show();
        // February alone is shown, in RON. With January in EUR, the two months are not compared
        // and the comparison label is hidden.
        QCOMPARE(text(form, "lbCat"), QStringLiteral("50.00 RON"));
        QVERIFY(form.comparisonLabel()->isHidden());
    }

    // Every text whole in either language, within 1024x600 (a picture with WIREPENNY_SHOTS).
    void textsFitInBothLanguages_data() { AddLanguageRows(); }
    void textsFitInBothLanguages()
    {
        const bool romanian = SwitchToRowLanguage();
        // Both months are filled so that the comparison line appears, with a four-digit cost that
        // uses the thousands separator.
        add(dt::encodeDateTime(2024, 1, 10, 8), 60);
        add(dt::encodeDateTime(2024, 2, 10, 8), 1234.5);
        TFacturareForm form;
        form.fill(Clock::now());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.width() <= 1024 && form.height() <= 600);
        const QStringList clipped = ClippedTexts(&form);
        SaveShot(&form, romanian);
        // English is restored before the verdict, so a failure does not leave Romanian active for
        // the next test.
        LanguageSwitch::set(Language::English);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
    }
};

QTEST_MAIN(SummaryFormTest)
#include "summaryform_test.moc"
