/*
 * Carries out the side effects of a connection coming online or going offline. Each effect goes
 * through an optional callback in Hooks(), and a callback that is unset is simply skipped, so the
 * code also works headless. Most effects are also switched by Settings options. ConnectedActions
 * first wires the connection's tick and the tariff's update and change callbacks, then may hang up
 * when the password prompt refuses. It pumps events and stops if the line dropped meanwhile, and
 * only then starts the programs, the currency balloon, and the periodic site visit, update check
 * and clock sync. OfflineActions shows the duration-and-cost balloon, undoes the online window
 * changes and closes the launched programs.
 */
#include "connections/dialactions.h"

#include "common/clock.h"
#include "common/endpoints.h"
#include "common/sound.h"
#include "connections/connection.h"
#include "connections/connectionhooks.h"
#include "connections/connectiontexts.h"
#include "settings/settings.h"
#include "tariff/tarif.h"

#include <QCoreApplication>
#include <QLocale>

namespace {
bool option(const char *name)
{
    return Settings().getBool(QString::fromLatin1(name));
}

// Formats only the time of day of the moment, in the default QLocale's long time format.
QString longTime(TDateTime moment)
{
    return QLocale().toString(dt::toQDateTime(moment).time(), QLocale::LongFormat);
}

// Whole days since the stored moment reached the interval option.
bool due(const char *lastOption, const char *intervalOption)
{
    // Only calendar days count, since both moments are cut to their dates. With the last stamp on
    // day 10, today day 13 and an interval of 3, the difference is 3 >= 3, so the action is due.
    // An interval of 0 or less makes it due on every call.
    const TDateTime last = Settings().getDateTime(QString::fromLatin1(lastOption));
    const double days = dt::dateOf(Clock::now()) - dt::dateOf(last);
    return days >= Settings().getInt(QString::fromLatin1(intervalOption));
}

void status(const char *id)
{
    // The hook may be unset; the text is then not shown anywhere.
    if (Hooks().statusBar)
        Hooks().statusBar(ConnText(id));
}

void callOnChange(TTarif &plan)
{
    // OnChange may be empty, for example before ConnectedActions has set it; the call is then
    // skipped.
    if (plan.OnChange)
        plan.OnChange(plan);
}
} // namespace

// The playSound hook, when set, takes the place of playing the file directly.
void PlayOptionSound(const QString &enabledOption, const QString &fileOption,
                     const QString &defaultName)
{
    if (!Settings().getBool(enabledOption))
        return;
    const QString path = EventSoundFile(Settings().getString(fileOption), defaultName);
    if (Hooks().playSound)
        Hooks().playSound(path);
    else
        PlaySoundFile(path);
}

void ConnectedActions(TConnection &c)
{
    auto &hooks = Hooks();
    TTarif &plan = *c.Tariff;
    if (hooks.dialWindowOnline)
        hooks.dialWindowOnline();

    // The callbacks are attached before the first callOnChange, so the rate display is filled at
    // once.
    c.OnTick = hooks.connectionTick;
    plan.SetOnUpdate(hooks.planUpdate);
    plan.OnChange = hooks.rateDisplay;
    callOnChange(plan);

    if (hooks.showConnected)
        hooks.showConnected(c);
    if (hooks.updateMenuImages)
        hooks.updateMenuImages();
    if (option("ArataOSOnline") && hooks.onlineStatusWindow)
        hooks.onlineStatusWindow(true);
    if (option("MinimizeazaMainWindowOnline") && hooks.minimizeMainWindow)
        hooks.minimizeMainWindow();

    // The guard decides itself whether the password is needed now (ConnectAllowed).
    if (hooks.connectPasswordPrompt && !hooks.connectPasswordPrompt()) {
        if (hooks.hangUp)
            hooks.hangUp(c, false, 3);
        return;
    }

    // Pending events run here, among them a hang-up that ends the period; hence the Online check
    // that follows.
    QCoreApplication::processEvents();
    if (!c.Online)
        return; // the line went away meanwhile; its offline actions have run
    if (hooks.launchPrograms)
        hooks.launchPrograms(c);

    // The rate request and the online balloon both run only for a loaded plan whose IaCurs is set.
    if (plan.Loaded() && plan.Plan().IaCurs) {
        status("ID_GET_CURRENCY_RATE");
        if (hooks.requestExchangeRate)
            hooks.requestExchangeRate(c);
        if (option("BalloonTipOnline") && hooks.balloon) {
            const QString title =
                FillFormat(QStringLiteral("%s: %s (%d bps)   %s"),
                           {ConnText("ID_ONLINE"), c.EntryName, QString::number(c.ConnectSpeed),
                            longTime(plan.ConnectMoment())});
            const QStringList lines{
                FillFormat(QStringLiteral("%s: %s"), {ConnText("ID_TARIFF_PLAN"), plan.PlanName()}),
                QString(),
                FillFormat(QStringLiteral("%s: %s"),
                           {ConnText("ID_TAXATION"), plan.RateText(Clock::now())}),
                FillFormat(QStringLiteral("1 %s = %s"),
                           {plan.CurrencyMC(), plan.FormatMA(true, plan.Rate())})};
            // Because the title is built with FillFormat, the speed goes in as text, for example
            // "(56000 bps)".
            hooks.balloon(BalloonKind::Info, title, lines, 10, true);
        }
    }
    // The visit is stamped only when a page really opened, so the next connection tries again.
    if (option("AccesareSite") && due("UltimaAccesareSite", "IntervalAccesareSite") &&
        hooks.openHomePage && hooks.openHomePage(Endpoints::webSite()))
        Settings().setDateTime(QStringLiteral("UltimaAccesareSite"), Clock::now());
    // A status text is only shown for work that really starts; it would otherwise stay up.
    if (hooks.checkForUpdate && option("VerificareVersiuneNoua") &&
        due("UltimaVerificareVersiuneNoua", "IntervalVerificareVersiuneNoua")) {
        status("ID_CHECK_FOR_A_NEW_VERSION");
        hooks.checkForUpdate();
    }
    // Called again after the rate request and the tools have started, so the display reflects any
    // change they made.
    callOnChange(plan);
    if (hooks.synchronizeClock && option("SincronizareCeas") &&
        due("UltimaSincronizareCeas", "IntervalSincronizareCeas")) {
        status("ID_SYNCHRONIZE_CLOCK");
        hooks.synchronizeClock();
    }
}

void OfflineActions(TConnection &c)
{
    auto &hooks = Hooks();
    if (hooks.onlinePeriodEnded)
        hooks.onlinePeriodEnded(c);
    TTarif &plan = *c.Tariff;
    callOnChange(plan);
    if (option("BalloonTipOffline") && hooks.balloon) {
        const QString title =
            FillFormat(QStringLiteral("%s    %s"), {ConnText("ID_OFFLINE"), longTime(c.EndMoment)});
        // Duration is in days. For example, 0.0425 days is 3672 seconds, which shows as
        // "01:01:12". Hours are not wrapped, so 360000 seconds shows as "100:00:00".
        const qint64 secs = qint64(std::llround(plan.Duration() * 86400.0));
        const QString duration = QStringLiteral("%1:%2:%3")
                                     .arg(secs / 3600, 2, 10, QLatin1Char('0'))
                                     .arg(secs / 60 % 60, 2, 10, QLatin1Char('0'))
                                     .arg(secs % 60, 2, 10, QLatin1Char('0'));
        hooks.balloon(BalloonKind::Info, title,
                      {FillFormat(QStringLiteral("%s: %s"), {ConnText("ID_ONLINE_TIME"), duration}),
                       FillFormat(QStringLiteral("%s: %s"),
                                  {ConnText("ID_CONN_COST"), plan.CostMAText(true)})},
                      8, true);
    }
    // These mirror the online-status window and minimize options of ConnectedActions, using the
    // same option names.
    if (option("ArataOSOnline") && hooks.onlineStatusWindow)
        hooks.onlineStatusWindow(false);
    if (option("MinimizeazaMainWindowOnline") && hooks.restoreMainWindow)
        hooks.restoreMainWindow();
    if (hooks.closeLaunchedPrograms)
        hooks.closeLaunchedPrograms(c);
}
