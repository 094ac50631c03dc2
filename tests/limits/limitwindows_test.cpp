/*
 * Runs the real limit windows through LimitWindowLayer under QtTest, with the fakes underneath.
 * Each test function gets a fresh environment: the fade effect is off, countdowns last 30 s, the
 * fake connection is online at 22:00, and the layer is built over a main widget with a disconnect
 * button and three labels. The tests check the disconnect countdown and its closing routes, the
 * refused power-off path, language switching, the info popup, the linked byte fields and the
 * traffic dialog. They also cover the scheduling menu and the allowance labels and windows.
 * cleanup destroys the widgets before the environment, then resets the power-off handler and the
 * default locale.
 */
#include "common/langtext.h"
#include "common/messagebox.h"
#include "database/invoicing.h"
#include "limitfixture.h"
#include "limits/allowanceforms.h"
#include "limits/disconnectform.h"
#include "limits/infoform.h"
#include "limits/limitwindowlayer.h"
#include "limits/poweroff.h"
#include "limits/scheduledialogs.h"
#include "settings/settings.h"
#include "tariff/planwriter.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimeEdit>
#include <QtTest>
#include <memory>

class LimitWindowsTest : public QObject {
    Q_OBJECT

private:
    // Held by pointer so init() can build a new environment for each test function, since
    // LimitEnvironment cannot be copied or reassigned.
    std::unique_ptr<LimitEnvironment> env;
    std::unique_ptr<QWidget> main;
    // Created with main as its Qt parent, so it and the labels are deleted when main is reset.
    LimitWindowLayer *layer = nullptr;
    QLabel *remaining = nullptr;
    QLabel *today = nullptr;
    QLabel *total = nullptr;
    int optionsOpened = 0;

    // The Disconnect button's caption, which carries the seconds left, e.g. "Disconnect (29)".
    QString caption() const
    {
        return layer->countdown()
            ->findChild<QPushButton *>(QStringLiteral("btnDeconecteaza"))
            ->text();
    }
    QString countdownText(const char *name) const
    {
        return layer->countdown()->findChild<QLabel *>(QLatin1String(name))->text();
    }

private slots:
    void init()
    {
        env = std::make_unique<LimitEnvironment>();
        Settings().setBool(QStringLiteral("EfectFade"), false);
        Settings().setInt(QStringLiteral("TimeoutAD"), 30);
        Clock::setManual(dt::encodeDateTime(2026, 6, 10, 22));
        env->connection.connect(Clock::now());
        main = std::make_unique<QWidget>();
        LimitWidgets w;
        w.disconnectButton = new QPushButton(main.get());
        remaining = new QLabel(main.get());
        today = new QLabel(main.get());
        total = new QLabel(main.get());
        w.remaining = remaining;
        w.todayLabel = today;
        w.totalLabel = total;
        optionsOpened = 0;
        w.openOptions = [this] { ++optionsOpened; };
        layer = new LimitWindowLayer(w, main.get());
    }
    void cleanup()
    {
        // The widgets go first, while the fakes they may still call are installed.
        main.reset();
        env.reset();
        SetPowerOffHandler(nullptr);
        // Restores the C locale, since linkedByteFieldsFollowTheLocale switches to German.
        QLocale::setDefault(QLocale::c());
    }

    // 300 quiet seconds, five minutes, open the countdown at 30. Each tick takes one off. The
    // hang-up with reason 2 happens on the tick that reaches 0, not at 1, and the form then hides
    // and stops counting.
    void countdownRunsDownAndHangsUp()
    {
        Settings().setBool(QStringLiteral("ADInactivitate"), true);
        Settings().setInt(QStringLiteral("VADInactivitate"), 5);
        ArmRules(env->connection);
        for (int i = 0; i < 300; ++i)
            env->connection.second();
        TDisconnectForm *form = layer->countdown();
        QVERIFY(form->isVisible());
        QCOMPARE(countdownText("lbTitlu"), QStringLiteral("Disconnecting - Inactivity"));
        QCOMPARE(caption(), QStringLiteral("Disconnect (30)"));
        // Unchecked because the environment cleared the settings; ShutDownAD set to true checks
        // it, as in turnOffComputerRefusedKeepsItOn.
        QVERIFY(!form->findChild<QCheckBox *>(QStringLiteral("cbShutDown"))->isChecked());
        form->tick();
        QCOMPARE(caption(), QStringLiteral("Disconnect (29)"));
        for (int i = 0; i < 28; ++i)
            form->tick();
        QCOMPARE(caption(), QStringLiteral("Disconnect (1)"));
        QVERIFY(env->connection.hangUps.isEmpty());
        form->tick();
        QCOMPARE(caption(), QStringLiteral("Disconnect (0)"));
        QCOMPARE(env->connection.hangUps, QList<int>({2}));
        QVERIFY(!form->isVisible());
        QVERIFY(!form->counting());
    }

    // Inactivity and the one-minute deadline both fire on the 60th second. The countdown shows the
    // inactivity request, the scheduled request is dropped, and nothing remains armed, hence
    // "n.a.".
    void twoRulesInOneSecondShowTheFirst()
    {
        Settings().setBool(QStringLiteral("ADInactivitate"), true);
        Settings().setInt(QStringLiteral("VADInactivitate"), 1);
        ArmRules(env->connection);
        QVERIFY(ArmScheduledAfter(dt::encodeTime(0, 1, 0)));
        for (int i = 0; i < 60; ++i)
            env->connection.second();
        QCOMPARE(countdownText("lbTitlu"), QStringLiteral("Disconnecting - Inactivity"));
        QVERIFY(!env->connection.timeOn); // the scheduled rule fired too, its window was dropped
        QCOMPARE(remaining->text(), QStringLiteral("n.a."));
    }

    // Cancel hides the countdown without hanging up. A new request shows again, but a third
    // request while that one is showing is dropped, so the title stays "U".
    void cancelStopsTheCountdown()
    {
        TDisconnectForm *form = layer->countdown();
        form->ShowCountdown(QStringLiteral("T"), QStringLiteral("a"), QStringLiteral("b"), 3);
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("btnAnuleaza")),
                          Qt::LeftButton);
        QVERIFY(!form->isVisible());
        QVERIFY(!form->counting());
        QVERIFY(env->connection.hangUps.isEmpty());
        // The next request is shown again.
        form->ShowCountdown(QStringLiteral("U"), QStringLiteral("a"), QStringLiteral("b"), 5);
        QVERIFY(form->isVisible());
        QCOMPARE(caption(), QStringLiteral("Disconnect (5)"));
        form->ShowCountdown(QStringLiteral("V"), QStringLiteral("a"), QStringLiteral("b"), 9);
        QCOMPARE(countdownText("lbTitlu"), QStringLiteral("U"));
    }

    // Every way of closing the countdown but its Disconnect stops it: nothing is hung up later,
    // not even a connection made within the countdown's length.
    void closedCountdownNeverHangsUp_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Escape") << QStringLiteral("escape");
        QTest::newRow("window close") << QStringLiteral("close");
        QTest::newRow("online period ended") << QStringLiteral("ended");
    }
    // After closing, a new connection is made and the test waits 1.5 s of real time, past the 1 s
    // countdown. qWait processes events, so a leftover timer would have hung it up.
    void closedCountdownNeverHangsUp()
    {
        QFETCH(QString, how);
        TDisconnectForm *form = layer->countdown();
        form->ShowCountdown(QStringLiteral("T"), QStringLiteral("a"), QStringLiteral("b"), 1);
        QVERIFY(form->isVisible());
        if (how == QStringLiteral("escape"))
            QTest::keyClick(form, Qt::Key_Escape);
        else if (how == QStringLiteral("close"))
            form->close();
        else
            layer->OnlinePeriodEnded();
        QVERIFY(!form->isVisible());
        QVERIFY(!form->counting());
        env->connection.connect(Clock::now());
        QTest::qWait(1500); // past the countdown's end
        QVERIFY(env->connection.hangUps.isEmpty());
        QVERIFY(env->connection.online);
    }

    // The power-off handler refuses with an error text. Disconnect still hangs up with reason 2,
    // asks for power-off once, leaves the options file on disk, and shows one error message
    // containing that text.
    void turnOffComputerRefusedKeepsItOn()
    {
        Settings().setBool(QStringLiteral("ShutDownAD"), true);
        int asked = 0;
        SetPowerOffHandler([&] {
            ++asked;
            return QStringLiteral("Access denied");
        });
        TDisconnectForm *form = layer->countdown();
        form->ShowCountdown(QStringLiteral("T"), QStringLiteral("a"), QStringLiteral("b"), 30);
        QVERIFY(form->findChild<QCheckBox *>(QStringLiteral("cbShutDown"))->isChecked());
        MessageSeam::clear();
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("btnDeconecteaza")),
                          Qt::LeftButton);
        QCOMPARE(env->connection.hangUps, QList<int>({2}));
        QCOMPARE(asked, 1);
        QVERIFY(QFile::exists(OptionsSettingsPath()));
        QCOMPARE(MessageSeam::shown().size(), 1);
        QCOMPARE(MessageSeam::shown().first().kind, MsgKind::Error);
        QVERIFY(MessageSeam::shown().first().text.contains(QStringLiteral("Access denied")));
        QVERIFY(!form->isVisible());
    }

    // A language switch retranslates the caption without losing the 7 seconds, and also
    // retranslates the menu entries.
    void countdownFollowsTheLanguage()
    {
        TDisconnectForm *form = layer->countdown();
        form->ShowCountdown(QStringLiteral("T"), QStringLiteral("a"), QStringLiteral("b"), 7);
        LanguageSwitch::set(Language::Romanian);
        QCOMPARE(caption(), QStringLiteral("Deconecteaza (7)"));
        QCOMPARE(layer->entry(LimitWindowLayer::At)->text(), QStringLiteral("La ..."));
        LanguageSwitch::set(Language::English);
        QCOMPARE(caption(), QStringLiteral("Disconnect (7)"));
        QCOMPARE(layer->entry(LimitWindowLayer::At)->text(), QStringLiteral("At ..."));
    }

    // A second popup while one is showing is dropped, so the first text "one" stays; OK hides it.
    void infoPopupDropsWhileShowing()
    {
        TInfoForm *info = layer->infoPopup();
        info->ShowInfoPopup(QStringLiteral("Wirepenny"), QStringLiteral("one"),
                            QStringLiteral("x"));
        info->ShowInfoPopup(QStringLiteral("Wirepenny"), QStringLiteral("two"),
                            QStringLiteral("x"));
        QCOMPARE(info->findChild<QLabel *>(QStringLiteral("Label1"))->text(),
                 QStringLiteral("one"));
        QTest::mouseClick(info->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
        QVERIFY(!info->isVisible());
    }

    // The fields use 1024 steps and the German decimal comma. 1,5 MB gives 1.5 × 1048576 = 1572864
    // bytes and 1536 KB; 2048 KB gives 2097152 bytes and 2 MB; 3145728 bytes give 3072 KB and 3
    // MB.
    void linkedByteFieldsFollowTheLocale()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        TADDupaMBForm form;
        auto *bytes = form.findChild<QLineEdit *>(QStringLiteral("edBytes"));
        auto *kb = form.findChild<QLineEdit *>(QStringLiteral("edKB"));
        auto *mb = form.findChild<QLineEdit *>(QStringLiteral("edMB"));
        QCOMPARE(bytes->text(), QStringLiteral("0"));
        mb->clear();
        QTest::keyClicks(mb, QStringLiteral("1,5"));
        QCOMPARE(bytes->text(), QStringLiteral("1572864"));
        QCOMPARE(kb->text(), QStringLiteral("1536,00"));
        kb->clear();
        QTest::keyClicks(kb, QStringLiteral("2048"));
        QCOMPARE(bytes->text(), QStringLiteral("2097152"));
        QCOMPARE(mb->text(), QStringLiteral("2,00"));
        bytes->clear();
        QTest::keyClicks(bytes, QStringLiteral("3145728"));
        QCOMPARE(kb->text(), QStringLiteral("3072,00"));
        QCOMPARE(mb->text(), QStringLiteral("3,00"));
    }

    // The largest qint64 is armed and one past it is not. In both cases the dialog itself is
    // accepted.
    void trafficDialogTakesSixtyFourBitAmounts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("armed");
        QTest::newRow("largest") << QStringLiteral("9223372036854775807") << true;
        QTest::newRow("past the largest") << QStringLiteral("9223372036854775808") << false;
        QTest::newRow("over 32 bits") << QStringLiteral("5000000000") << true;
    }
    void trafficDialogTakesSixtyFourBitAmounts()
    {
        QFETCH(QString, typed);
        QFETCH(bool, armed);
        TADDupaMBForm form;
        auto *bytes = form.findChild<QLineEdit *>(QStringLiteral("edBytes"));
        bytes->clear();
        QTest::keyClicks(bytes, typed);
        // Direction index 1 arms traffic mode 1.
        form.findChild<QComboBox *>(QStringLiteral("cbDirectie"))->setCurrentIndex(1);
        form.ok();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(env->connection.trafficOn, armed);
        if (armed) {
            QCOMPARE(env->connection.mode, 1);
            QCOMPARE(env->connection.threshold, typed.toULongLong());
        }
    }

    void menuTogglesOneMarkAtATime()
    {
        // Replaces running each dialog: fills "After" with 1:30 or the byte field with 10, presses
        // OK, and returns the dialog's result.
        layer->setDialogRunner([](QWidget *dialog) {
            if (auto *after = qobject_cast<TADDupaForm *>(dialog)) {
                after->findChild<QTimeEdit *>(QStringLiteral("edTimp"))->setTime(QTime(1, 30, 0));
                after->ok();
            } else if (auto *mb = qobject_cast<TADDupaMBForm *>(dialog)) {
                mb->findChild<QLineEdit *>(QStringLiteral("edBytes"))
                    ->setText(QStringLiteral("10"));
                mb->ok();
            }
            return static_cast<QDialog *>(dialog)->result();
        });
        QAction *after = layer->entry(LimitWindowLayer::After);
        QAction *traffic = layer->entry(LimitWindowLayer::AfterTraffic);

        // While offline, triggering "After" only shows the online-only message and leaves the
        // entry unchecked.
        env->connection.online = false;
        MessageSeam::clear();
        after->trigger();
        QVERIFY(!after->isChecked());
        QCOMPARE(MessageSeam::shown().size(), 1);
        QCOMPARE(MessageSeam::shown().first().text,
                 QStringLiteral("This option may be used only\nwhen you are online!"));

        env->connection.online = true;
        after->trigger();
        QVERIFY(after->isChecked());
        QVERIFY(env->connection.timeOn);
        // 22:00 plus 1:30.
        QCOMPARE(env->connection.deadline, dt::encodeDateTime(2026, 6, 10, 23, 30));
        layer->updateRemaining();
        QCOMPARE(remaining->text(), QStringLiteral("01:30:00"));

        // Only one entry carries a check mark at a time; checking traffic removes the mark from
        // "After" but leaves the time rule armed.
        traffic->trigger();
        QVERIFY(traffic->isChecked());
        QVERIFY(!after->isChecked());
        QVERIFY(env->connection.timeOn); // only the mark went
        QVERIFY(env->connection.trafficOn);

        // Triggering the checked traffic entry disarms that rule, and the remaining label then
        // reads "n.a.".
        traffic->trigger(); // checked: unchecks and disarms
        QVERIFY(!traffic->isChecked());
        QVERIFY(!env->connection.trafficOn);
        QCOMPARE(remaining->text(), QStringLiteral("n.a."));

        QAction *options = layer->menu()->findChild<QAction *>(QStringLiteral("popADOptiuni"));
        QVERIFY(options->isEnabled());
        options->trigger();
        QCOMPARE(optionsOpened, 1);
        // Without an options window the entry is disabled rather than doing nothing.
        LimitWindowLayer bare(LimitWidgets{}, main.get());
        QAction *bareOptions = bare.menu()->findChild<QAction *>(QStringLiteral("popADOptiuni"));
        QVERIFY(!bareOptions->isEnabled());
        bare.setOpenOptions([this] { ++optionsOpened; });
        QVERIFY(bareOptions->isEnabled());
        bareOptions->trigger();
        QCOMPARE(optionsOpened, 2);
    }

    // Offline: the daily label shows 20 - 20 = 0.00 in red, and the total label shows 100 - 40 =
    // 60.00 in the theme colour. A display tick at 22:00 does not refresh the labels. After 3
    // hours it is 01:00 the next day, and the tick shows 20 - 5 = 15.00 with the red removed. With
    // both limits off the labels read "unlimited" and keep their style.
    void allowanceLabels()
    {
        env->connection.online = false;
        auto &s = Settings();
        s.setBool(QStringLiteral("LimitaCostSesiune"), true);
        s.setBool(QStringLiteral("CalculareAutomataLS"), false);
        s.setReal(QStringLiteral("LimitaSesiune"), 20);
        s.setBool(QStringLiteral("LimitaCostTotal"), true);
        s.setReal(QStringLiteral("LimitaRosie"), 100);
        env->stats.today = 20;
        env->stats.period = 40;
        layer->refreshAllowanceLabels();
        QCOMPARE(today->text(), QStringLiteral("0.00 EUR"));
        QVERIFY(today->styleSheet().contains(QStringLiteral("red")));
        QCOMPARE(total->text(), QStringLiteral("60.00 EUR"));
        QVERIFY(total->styleSheet().isEmpty()); // the theme's text colour
        QVERIFY(!AllowanceDayChanged());
        // Offline, the labels follow the next day at the first display tick after midnight.
        env->stats.today = 5;
        layer->displayTick();
        QCOMPARE(today->text(), QStringLiteral("0.00 EUR"));
        Clock::advance(3 * 3600);
        layer->displayTick();
        QCOMPARE(today->text(), QStringLiteral("15.00 EUR"));
        QVERIFY(today->styleSheet().isEmpty());

        s.setBool(QStringLiteral("LimitaCostSesiune"), false);
        s.setBool(QStringLiteral("LimitaCostTotal"), false);
        layer->refreshAllowanceLabels();
        QCOMPARE(today->text(), QStringLiteral("unlimited"));
        QCOMPARE(total->text(), QStringLiteral("unlimited"));
        QVERIFY(today->styleSheet().isEmpty()); // colour left as it was
    }

    // The clock is moved to noon on the next invoicing day with today and period at zero; both
    // labels must read "unlimited".
    void factorySettingsOnAnInvoicingDayHaveNoAllowance()
    {
        // The factory red level is -1, "not set": no daily share of it, no red "0.00".
        env->connection.online = false;
        env->stats.today = 0;
        env->stats.period = 0;
        Clock::setManual(NextInvoicingDay(Clock::now()) + 12 * dt::kHour);
        QVERIFY(IsInvoicingDay(Clock::now()));
        layer->refreshAllowanceLabels();
        QCOMPARE(today->text(), QStringLiteral("unlimited"));
        QVERIFY(!today->styleSheet().contains(QStringLiteral("red")));
        QCOMPARE(total->text(), QStringLiteral("unlimited"));
    }

    // Offline with 120 spent against 100, the window reads "(offline)" and the current figure is
    // red. Online on a plan charging 0 per minute, the allowance is "never" reached, and the
    // allotted figure shows 100. The plan is stopped before it leaves scope.
    void allowanceWindows()
    {
        auto &s = Settings();
        s.setBool(QStringLiteral("LimitaCostTotal"), true);
        s.setReal(QStringLiteral("LimitaRosie"), 100);
        env->stats.period = 120;
        env->connection.online = false;
        {
            TCTAForm form;
            QCOMPARE(form.findChild<QLabel *>(QStringLiteral("lbCTAtinsIn"))->text(),
                     QStringLiteral("(offline)"));
            QVERIFY(form.findChild<QLabel *>(QStringLiteral("lbCTCurent"))
                        ->styleSheet()
                        .contains(QStringLiteral("red")));
        }
        // Online on a plan that charges nothing: the allowance is never reached.
        ClearPlanFolder();
        TestPlan p;
        p.everyDay({{QStringLiteral("00:00"), QStringLiteral("00:00"), 0, 60}});
        WriteTestPlan(QStringLiteral("free"), p);
        TTarif plan;
        QVERIFY(plan.Load(QStringLiteral("free")));
        env->stats.period = 10;
        env->connection.online = true;
        env->connection.plan = &plan;
        plan.Start();
        ArmRules(env->connection);
        TCTAForm form;
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("lbCTAtinsIn"))->text(),
                 QStringLiteral("never"));
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("lbCTAlocat"))->text(),
                 plan.FormatMA(true, 100));
        plan.Stop();
    }
};

// QTEST_MAIN creates the application and runs every private slot; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(LimitWindowsTest)
#include "limitwindows_test.moc"
