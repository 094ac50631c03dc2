// The statistics window over a table of its own, on a manual clock.
#include "common/clock.h"
#include "common/langtext.h"
#include "database/connectiondb.h"
#include "database/statsform.h"
#include "windows/textfit.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// A Qt Test object whose test functions all run against one table, opened once in initTestCase and
// shared through SetSharedDatabase.
class StatsFormTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<ConnectionDatabase> db;

    // Stores a one-hour EUR connection with MC equal to MA and two decimals; its timestamp is the
    // disconnect moment.
    void add(TDateTime start, double costMA)
    {
        TConnectionRecord r;
        r.momentConectare = start;
        r.momentDeconectare = start + dt::kHour;
        r.durata = dt::kHour;
        r.costMA = costMA;
        r.costMC = costMA;
        r.monedaCalcul = QStringLiteral("EUR");
        r.monedaAfisare = QStringLiteral("EUR");
        r.zecimaleMA = 2;
        r.zecimaleMC = 2;
        r.timestamp = r.momentDeconectare;
        QVERIFY(db->insert(r) > 0);
    }

private slots:
    // Runs once before all test functions, so the three April records serve every test. With the
    // clock fixed at 10 April 12:00, the period is April and today holds the 4 EUR record.
    void initTestCase()
    {
        db = std::make_unique<ConnectionDatabase>(dir.filePath(QStringLiteral("DB/s.dat")));
        // Any open result other than Failed is accepted.
        QVERIFY(db->open() != DbOpenResult::Failed);
        SetSharedDatabase(db.get());
        LanguageSwitch::set(Language::English);
        // Invoicing day 31 (no plans): the calendar month.
        Clock::setManual(dt::encodeDateTime(2024, 4, 10, 12));
        add(dt::encodeDateTime(2024, 4, 2, 8), 3);
        add(dt::encodeDateTime(2024, 4, 9, 8), 3);
        add(dt::encodeDateTime(2024, 4, 10, 8), 4);
    }
    // Clears the shared database and returns to the system clock, so nothing outside this object
    // sees them.
    void cleanupTestCase()
    {
        SetSharedDatabase(nullptr);
        Clock::useSystem();
    }

    void figuresAndProjection()
    {
        TStatsForm form;
        form.setDay(Clock::now());
        QCOMPARE(form.label("Label16")->text(), QStringLiteral("Today"));
        QCOMPARE(form.findChild<QComboBox *>(QStringLiteral("ComboBox1"))->currentIndex(), 0);
        QCOMPARE(form.stats().PeriodCount, 3);
        // April has 30 days. With 3 + 3 + 4 = 10 EUR over the 10 days so far, the projection is 10
        // / 10 × 30 = 30.00 EUR.
        QCOMPARE(form.stats().PeriodDays(), 30);
        // 10 so far over 10 days of a 30-day period.
        QCOMPARE(form.label("lbProiectie")->text(), QStringLiteral("30.00 EUR"));
        QCOMPARE(form.label("lbCost")->text(), QStringLiteral("10.00 EUR"));
        // The 30 days of the period less the 10 so far leave 20 until invoicing.
        QVERIFY(form.label("lbAstazi")
                    ->text()
                    .endsWith(QStringLiteral("20 days remained until invoicing")));
        // Every figure has its caption, repeated ones ("Record") included.
        for (const char *box : {"gbAstazi", "gbPanaAcum"}) {
            // Each group box's labels are checked in turn, and QVERIFY2 names the box whose label
            // is empty.
            auto *group = form.findChild<QWidget *>(QString::fromLatin1(box));
            for (QLabel *l : group->findChildren<QLabel *>())
                QVERIFY2(!l->text().isEmpty(), box);
        }
        // Ties keep the earlier day.
        QVERIFY(form.label("lbRecordCost")->text().startsWith(QStringLiteral("4.00 EUR, on")));
    }

    void stepsAndChoices()
    {
        TStatsForm form;
        form.setDay(Clock::now());
        form.show();
        // Left steps the shown day back by one. 9 April matches no entry of the choice box, so the
        // box then shows nothing selected.
        QTest::keyClick(&form, Qt::Key_Left);
        QCOMPARE(form.day(), dt::encodeDate(2024, 4, 9));
        QCOMPARE(form.findChild<QComboBox *>(QStringLiteral("ComboBox1"))->currentIndex(), -1);
        // 9 April holds one record.
        QCOMPARE(form.stats().TodayCount, 1);
        auto *choice = form.findChild<QComboBox *>(QStringLiteral("ComboBox1"));
        choice->setCurrentIndex(3);
        // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so
        // the signal is raised by hand.
        emit choice->activated(3);
        // The year is counted back from the clock's day, 10 April, and not from the shown 9 April.
        QCOMPARE(form.day(), dt::encodeDate(2023, 4, 10));
        QCOMPARE(form.label("Label16")->text(), QStringLiteral("One year before"));
        // There are no records in 2023, so the period is empty.
        QCOMPARE(form.stats().PeriodCount, 0);
        LanguageSwitch::set(Language::Romanian);
        // The caption follows a language switch without the form being filled again.
        QCOMPARE(form.label("Label16")->text(), QStringLiteral("Un an inainte"));
        LanguageSwitch::set(Language::English);
    }

    // Every text whole in either language, within 1024x600 (a picture with WIREPENNY_SHOTS).
    void textsFitInBothLanguages_data() { AddLanguageRows(); }
    void textsFitInBothLanguages()
    {
        // Each data row selects one language; the returned flag tells SaveShot which picture this
        // is.
        const bool romanian = SwitchToRowLanguage();
        TStatsForm form;
        form.setDay(Clock::now());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.width() <= 1024 && form.height() <= 600);
        const QStringList clipped = ClippedTexts(&form);
        SaveShot(&form, romanian);
        // English is restored before the verdict, since a failed QVERIFY2 returns from the
        // function and would leave Romanian active for later tests.
        LanguageSwitch::set(Language::English);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
    }
};

// QTEST_MAIN builds the main function that runs this object's slots, and the moc include below
// supplies its Q_OBJECT code.
QTEST_MAIN(StatsFormTest)
#include "statsform_test.moc"
