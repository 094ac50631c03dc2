/*
 * Builds the settings catalogue. AddOptionCatalogue registers each option with its section, name,
 * type, default, control, tab and two flags, then attaches integer ranges and text checks to the
 * registered items by name. Defaults for window positions come from stored screen metrics;
 * SetScreenMetrics replaces those metrics and, when Settings already exists, rewrites the matching
 * defaults. The lists of time servers and ping targets supply the defaults for their text options.
 */
#include "settings/catalogue.h"

#include "common/clock.h"
#include "common/endpoints.h"
#include "common/httpfetch.h"
#include "common/langtext.h"
#include "common/paths.h"
#include "settings/settings.h"
#include "shell/reportmailer.h"

#include <QUrl>
#include <algorithm>

namespace {
// A function-local static, so it exists before first use; it holds a default-constructed
// ScreenMetrics until SetScreenMetrics is called.
ScreenMetrics &metrics()
{
    static ScreenMetrics m;
    return m;
}

// Packs red into the low byte, then green, then blue. For example, rgb(26, 140, 255) is 26 + 35840
// + 16711680 = 16747546, and white is 0xFFFFFF, the kColour maximum.
int rgb(int r, int g, int b)
{
    return r + 256 * g + 65536 * b;
}

// The path is built when the catalogue is created, so these defaults follow the sounds folder as
// it is at that moment.
QString sound(const char *file)
{
    return Paths::soundsFolder() + QLatin1Char('/') + QString::fromLatin1(file);
}

// Each item with the name gets the new default, converted to the item's own type code; an unknown
// name changes nothing.
void setDefault(TOptionsOptions &store, const QString &name, int value)
{
    for (int i = 0; i < store.Count(); ++i) {
        if (TOption *item = store.Item(i); item->name == name)
            item->def = OptionValue::ofType(item->typeCode, OptionValue(value));
    }
}

// What each integer option may hold; a stored value outside reads as the default. Spans are
// bounded so that no timer, meter back-dating or loop built on them can run away.
void addOptionRanges(TOptionsOptions &s)
{
    // Bounds for window coordinates: positions may be negative, while sizes start at 0.
    constexpr qint64 kPosition = 32767; // window coordinates
    constexpr qint64 kColour = 0xFFFFFF;
    // Seconds in a day, the upper bound of the intervals measured in seconds.
    constexpr qint64 kDaySeconds = 86400;
    const struct {
        const char *name;
        qint64 min;
        qint64 max;
    } ranges[] = {
        // clang-format off
        {"DBLeft",                            -kPosition, kPosition},
        {"DBTop",                             -kPosition, kPosition},
        {"DBWidth",                           0, kPosition},
        {"DBHeight",                          0, kPosition},
        {"IntervalSincronizareCeas",          0, 3650},        // days
        {"IntervalVerificareVersiuneNoua",    0, 3650},        // days
        {"IntervalAccesareSite",              0, 3650},        // days
        {"PingTimeout",                       1, kDaySeconds}, // seconds
        {"MetodaCalculLS",                    0, 1},
        {"NrRetryuriConectare",               0, 100000},
        {"DelayReconectare",                  0, 3600000},     // milliseconds
        {"VAutoReconectareXSec",              1, kDaySeconds}, // seconds
        {"DurataAutentificare",               0, 3600},        // seconds
        {"VADInactivitate",                   1, 1440},        // minutes
        {"TimeoutAD",                         0, 3600},        // seconds
        {"DurataFade",                        1, 1000},        // milliseconds per step
        {"TreaptaFade",                       1, 255},         // opacity per step
        {"GraphMain",                         0, 2},
        {"CuloareSendMainGraph",              0, kColour},
        {"CuloareReceiveMainGraph",           0, kColour},
        {"CuloareOS",                         0, kColour},
        {"DigitsOS",                          1, 20},
        {"VTransparentaOS",                   0, 255},
        {"CuloareDurataOS",                   0, kColour},
        {"CuloareSecundeRamaseOS",            0, kColour},
        {"CuloareVitezaCurentaOS",            0, kColour},
        {"CuloareCostVerdeOS",                0, kColour},
        {"CuloareCostGalbenOS",               0, kColour},
        {"CuloareCostRosuOS",                 0, kColour},
        {"GraphOS",                           0, 2},
        {"InaltimeGraphOS",                   1, 1000},        // pixels
        {"CuloareSendOSGraph",                0, kColour},
        {"CuloareReceiveOSGraph",             0, kColour},
        {"OSStanga",                          -kPosition, kPosition},
        {"OSSus",                             -kPosition, kPosition},
        {"CheckConnectionsInterval",          1, kDaySeconds}, // seconds
        {"CheckNewOrLostConnectionsInterval", 1, kDaySeconds}, // seconds
        {"VDisconnectIfPassWrong",            1, 3600},        // seconds
        // clang-format on
    };
    // Each item with a listed name gets the bounds, and a listed name with no item is skipped, so
    // the ranges must be added after the options.
    for (const auto &r : ranges) {
        for (int i = 0; i < s.Count(); ++i) {
            if (TOption *item = s.Item(i); item->name == QLatin1String(r.name)) {
                item->min = r.min;
                item->max = r.max;
            }
        }
    }
}

// The refusal texts shown when a network option fails its check; each entry has two language
// versions.
const LangTable &checkTexts()
{
    // clang-format off
    static const LangTable t("OptionChecks", {
        {"ID_BAD_UPDATE_ADDRESS",
         "The address of the update file must be a web address starting with https:// (http:// is taken only for this computer).",
         "Adresa fisierului de actualizare trebuie sa fie o adresa web care incepe cu https:// (http:// este acceptat doar pentru acest calculator)."},
        {"ID_BAD_RATE_ADDRESS",
         "The address of the exchange rates must be a web address starting with https:// (http:// is taken only for this computer).",
         "Adresa cursului valutar trebuie sa fie o adresa web care incepe cu https:// (http:// este acceptat doar pentru acest calculator)."},
        {"ID_BAD_SMTP_SERVER_SETTING",
         "The outgoing mail server must be empty or a server name with an optional port from 1 to 65535, without blanks, as in \"smtp.example.com:587\".",
         "Serverul de mail (SMTP) trebuie sa fie gol sau un nume de server cu un port optional intre 1 si 65535, fara spatii, ca in \"smtp.example.com:587\"."},
        {"ID_BAD_SMTP_USER_SETTING",
         "The SMTP user name must be empty or one word without blanks, as in \"name@example.com\".",
         "Numele de utilizator SMTP trebuie sa fie gol sau un singur cuvant fara spatii, ca in \"nume@exemplu.ro\"."},
    });
    // clang-format on
    return t;
}

// Addresses the fetcher is handed as they are stored.
QString checkWebAddress(const QString &text, const char *refusal)
{
    // An empty result means the address is accepted; otherwise the refusal text for this option is
    // returned.
    return HttpFetch::urlAllowed(QUrl(text)) ? QString() : checkTexts().text(refusal);
}

// What the program can use of the network options; anything else is refused at input.
void addTextChecks(TOptionsOptions &s)
{
    const struct {
        const char *name;
        QString (*check)(const QString &);
    } checks[] = {
        {"URLVersiuneNoua",
         [](const QString &t) { return checkWebAddress(t, "ID_BAD_UPDATE_ADDRESS"); }},
        {"ServerCurs", [](const QString &t) { return checkWebAddress(t, "ID_BAD_RATE_ADDRESS"); }},
        // Empty sends reports through the mail program. No blanks at all: what is stored is
        // what is used.
        {"ServerSMTP",
         [](const QString &t) {
             // Whitespace anywhere, not just at the ends, refuses the value before ParseSmtpServer
             // is asked.
             const bool blank =
                 std::any_of(t.begin(), t.end(), [](QChar c) { return c.isSpace(); });
             return t.isEmpty() || (!blank && ParseSmtpServer(t))
                        ? QString()
                        : checkTexts().text("ID_BAD_SMTP_SERVER_SETTING");
         }},
        {"UtilizatorSMTP",
         [](const QString &t) {
             // Empty is accepted; anything else must satisfy IsSmtpUserName.
             return t.isEmpty() || IsSmtpUserName(t)
                        ? QString()
                        : checkTexts().text("ID_BAD_SMTP_USER_SETTING");
         }},
    };
    // The lambdas capture nothing, so they convert to the plain function pointer that textCheck
    // stores.
    for (const auto &c : checks) {
        for (int i = 0; i < s.Count(); ++i) {
            if (TOption *item = s.Item(i); item->name == QLatin1String(c.name))
                item->textCheck = c.check;
        }
    }
}

// Only the five screen-derived defaults change, and stored values are left alone. For example, a
// screen 1920 pixels wide puts OSStanga's default at 1620.
void applyScreenDefaults(TOptionsOptions &store)
{
    const ScreenMetrics &m = metrics();
    setDefault(store, QStringLiteral("DBLeft"), m.workLeft);
    setDefault(store, QStringLiteral("DBTop"), m.workTop);
    setDefault(store, QStringLiteral("DBWidth"), m.workWidth);
    setDefault(store, QStringLiteral("DBHeight"), m.workHeight);
    setDefault(store, QStringLiteral("OSStanga"), m.screenWidth - 300);
}
} // namespace

void SetScreenMetrics(const ScreenMetrics &m)
{
    metrics() = m;
    // Before Settings exists there is nothing to update; AddOptionCatalogue reads the new metrics
    // when it runs.
    if (SettingsCreated())
        applyScreenDefaults(Settings());
}

ScreenMetrics CurrentScreenMetrics()
{
    return metrics();
}

bool ModernSystem()
{
    // Always true, so ContorizareDBSigura defaults to false and DelayReconectare to 1500.
    return true;
}

QStringList TimeServerChoices()
{
    // The first entry is the default of TimeServer.
    return {QStringLiteral("pool.ntp.org"), QStringLiteral("time.cloudflare.com"),
            QStringLiteral("time.google.com"), QStringLiteral("time.nist.gov")};
}

QStringList PingTargetChoices()
{
    // The first entry is the default of AdresaPing.
    return {QStringLiteral("www.kernel.org"), QStringLiteral("www.debian.org"),
            QStringLiteral("www.wikipedia.org")};
}

void AddOptionCatalogue(TOptionsOptions &s)
{
    using namespace OptType;
    const bool modern = ModernSystem();
    const ScreenMetrics &m = metrics();
    // Today's date at the moment the catalogue is built, used as the default of
    // UltimaDeschidereDB; zeroTime is the date-time value 0.
    const OptionValue today = OptionValue::dateTime(dt::dateOf(Clock::now()));
    const OptionValue zeroTime = OptionValue::dateTime(0);
    // An empty text, used as the default of the text options that start blank.
    const QString none;
    // Converts the Latin-1 literals and passes everything to Add in the order section, name, type,
    // default, control, tab, secure, kept on reset.
    auto add = [&s](const char *section, const char *name, quint16 type, const OptionValue &def,
                    const char *control, const char *tab, bool secure, bool keep) {
        s.Add(QString::fromLatin1(section), QString::fromLatin1(name), type, def,
              QString::fromLatin1(control), QString::fromLatin1(tab), secure, keep);
    };
    // S and K mark the last two columns of the table below; o is false for either column.
    constexpr bool S = true; // secure
    constexpr bool K = true; // kept on reset
    constexpr bool o = false;

    // clang-format off
    add("DBOp", "DBLeft",   Integer, m.workLeft,   "", "", o, o);
    // The DBOp options have no control and no tab and take the work area as their default;
    // applyScreenDefaults can later replace those defaults.
    add("DBOp", "DBTop",    Integer, m.workTop,    "", "", o, o);
    add("DBOp", "DBWidth",  Integer, m.workWidth,  "", "", o, o);
    add("DBOp", "DBHeight", Integer, m.workHeight, "", "", o, o);

    const char *gen = "Optiuni generale";
    const char *tGen = "tabOptiuniGenerale";
    // With an empty control name this option is tied to no widget; it starts true.
    add(gen, "PornirePrimaData",               Boolean,  true,  "", tGen, o, o);
    add(gen, "AutoStart",                      Boolean,  true,  "cbAutoStart", tGen, o, o);
    add(gen, "PornireTray",                    Boolean,  true,  "cbPornireTray", tGen, o, o);
    add(gen, "TimeServer",                     Text,     TimeServerChoices().first(), "cbTimeServers", tGen, o, o);
    add(gen, "SincronizareCeas",               Boolean,  true,  "cbSincronizareCeas", tGen, o, o);
    add(gen, "IntervalSincronizareCeas",       Integer,  5,     "edIntervalSincronizareCeas", tGen, o, o);
    // The Ultima date-times start at 0 and are kept on reset.
    add(gen, "UltimaSincronizareCeas",         DateTime, zeroTime, "", tGen, o, K);
    add(gen, "VerificareVersiuneNoua",         Boolean,  true,  "cbVerificareVersiuneNoua", tGen, o, o);
    // Allowed from 0 to 3650 days; its default is the lower end of that range.
    add(gen, "IntervalVerificareVersiuneNoua", Integer,  0,     "edIntervalVerificareVersiuneNoua", tGen, o, o);
    add(gen, "UltimaVerificareVersiuneNoua",   DateTime, zeroTime, "", tGen, o, K);
    add(gen, "AccesareSite",                   Boolean,  false, "cbAccesareSite", tGen, o, o);
    add(gen, "IntervalAccesareSite",           Integer,  10,    "edIntervalAccesareSite", tGen, o, o);
    add(gen, "UltimaAccesareSite",             DateTime, zeroTime, "", tGen, o, K);
    // Both default addresses come from Endpoints; these two options get the address check attached
    // at the end of this function.
    add(gen, "URLVersiuneNoua",                Text,     Endpoints::updateFile(), "edURLVersiuneNoua", tGen, o, o);
    add(gen, "ServerCurs",                     Text,     Endpoints::bankRateSource(), "edServerCurs", tGen, o, o);
    add(gen, "ServerSMTP",                     Text,     none,  "edServerSMTP", tGen, o, o); // host[:port]
    add(gen, "UtilizatorSMTP",                 Text,     none,  "edUtilizatorSMTP", tGen, o, o);
    add(gen, "Ping",                           Boolean,  true,  "cbPing", tGen, o, o);
    // 90 seconds, inside the range of 1 to 86400.
    add(gen, "PingTimeout",                    Integer,  90,    "edPing", tGen, o, o);
    add(gen, "AdresaPing",                     Text,     PingTargetChoices().first(), "cbAdresaPing", tGen, o, o);
    add(gen, "UltimaDeschidereDB",             DateTime, today, "", tGen, o, K);
    // False because ModernSystem() returns true.
    add(gen, "ContorizareDBSigura",            Boolean,  !modern, "cbContorizareDBSigura", tGen, o, o);

    // A section with no control and no tab.
    add("Misc", "TarifImplicit", Text, "Default", "", "", o, o);

    const char *lc = "Limita cost";
    const char *tLc = "tabLimitaCost";
    add(lc, "LimitaCostTotal",     Boolean, true,  "cbLimitaCostTotal", tLc, o, o);
    // The real-valued limits get no range; only the integer options listed in addOptionRanges get
    // bounds.
    add(lc, "LimitaGalbena",       Real,    -1.0,  "edLG", tLc, o, o);
    add(lc, "LimitaRosie",         Real,    -1.0,  "edLR", tLc, o, o);
    add(lc, "MesajLG",             Boolean, false, "cbMesajLG", tLc, o, o);
    add(lc, "IncarcaSunetLG",      Boolean, true,  "cbIncarcaSunetLG", tLc, o, o);
    add(lc, "FisierSunetLG",       Text,    sound("notify.wav"), "edFisierSunetLG", tLc, o, o);
    add(lc, "DeconecteazaLG",      Boolean, false, "cbDeconecteazaLG", tLc, o, o);
    add(lc, "MesajLR",             Boolean, true,  "cbMesajLR", tLc, o, o);
    add(lc, "IncarcaSunetLR",      Boolean, true,  "cbIncarcaSunetLR", tLc, o, o);
    add(lc, "FisierSunetLR",       Text,    sound("notify.wav"), "edFisierSunetLR", tLc, o, o);
    add(lc, "DeconecteazaLR",      Boolean, false, "cbDeconecteazaLR", tLc, o, o);
    add(lc, "LimitaCostSesiune",   Boolean, true,  "cbLimitaCostSesiune", tLc, o, o);
    add(lc, "LimitaSesiune",       Real,    -1.0,  "edLS", tLc, o, o);
    add(lc, "CalculareAutomataLS", Boolean, true,  "cbCalculareAutomataLS", tLc, o, o);
    // 1 is the upper end of its range of 0 to 1.
    add(lc, "MetodaCalculLS",      Integer, 1,     "cbFormulaCalculLS", tLc, o, o);
    add(lc, "MesajLS",             Boolean, true,  "cbMesajLS", tLc, o, o);
    add(lc, "IncarcaSunetLS",      Boolean, true,  "cbIncarcaSunetLS", tLc, o, o);
    add(lc, "FisierSunetLS",       Text,    sound("notify.wav"), "edFisierSunetLS", tLc, o, o);
    add(lc, "DeconecteazaLS",      Boolean, false, "cbDeconecteazaLS", tLc, o, o);

    const char *con = "Conectare";
    const char *tCon = "tabConectare";
    // 100, within the range of 0 to 100000.
    add(con, "NrRetryuriConectare",         Integer, 100, "edNrRetryuriConectare", tCon, o, o);
    // 1500 ms, since ModernSystem() is true; the range allows up to 3600000 ms, which is one hour.
    add(con, "DelayReconectare",            Integer, modern ? 1500 : 7000, "edDelayReconectare", tCon, o, o);
    add(con, "AutoReconectare",             Boolean, true,  "cbAutoReconectare", tCon, o, o);
    add(con, "AutoReconectareXSec",         Boolean, false, "cbAutoReconectareXSec", tCon, o, o);
    // 60 seconds, within 1 to 86400.
    add(con, "VAutoReconectareXSec",        Integer, 60,    "edAutoReconectareXSec", tCon, o, o);
    add(con, "ConectareAutomata",           Boolean, false, "cbConectareAutomata", tCon, o, o);
    add(con, "IncarcaSunetLaConectare",     Boolean, true,  "cbIncarcaSunetLaConectare", tCon, o, o);
    add(con, "FisierSunetLaConectare",      Text,    sound("connect.wav"), "edFisierSunetLaConectare", tCon, o, o);
    add(con, "IncarcaSunetLaDeconectare",   Boolean, true,  "cbIncarcaSunetLaDeconectare", tCon, o, o);
    add(con, "FisierSunetLaDeconectare",    Text,    sound("disconnect.wav"), "edFisierSunetLaDeconectare", tCon, o, o);
    // 25 seconds, within 0 to 3600.
    add(con, "DurataAutentificare",         Integer, 25,    "edDurataAutentificare", tCon, o, o);
    add(con, "BalloonTipOnline",            Boolean, true,  "cbBalloonTipOnline", tCon, o, o);
    add(con, "IncarcaSunetOnline",          Boolean, true,  "cbIncarcaSunetOnline", tCon, o, o);
    add(con, "FisierSunetOnline",           Text,    sound("online.wav"), "edFisierSunetOnline", tCon, o, o);
    add(con, "ArataOSOnline",               Boolean, true,  "cbArataOSOnline", tCon, o, o);
    add(con, "MinimizeazaMainWindowOnline", Boolean, false, "cbMinimizeazaMainWindowOnline", tCon, o, o);

    const char *dec = "Deconectare";
    const char *tDec = "tabDeconectare";
    // The minimize and restore sound options are stored in the Deconectare section but carry the
    // interface tab.
    const char *tInt = "tabInterfata";
    add(dec, "ConfirmareLaDeconectare",  Boolean, true,  "cbConfirmareLaDeconectare", tDec, o, o);
    add(dec, "ADInactivitate",           Boolean, false, "cbADInactivitate", tDec, o, o);
    // 15 minutes, within 1 to 1440, which is one day.
    add(dec, "VADInactivitate",          Integer, 15,    "edVADInactivitate", tDec, o, o);
    add(dec, "TimeoutAD",                Integer, 60,    "edTimeoutAD", tDec, o, o);
    add(dec, "ShutDownAD",               Boolean, false, "cbShutDownAD", tDec, o, o);
    add(dec, "BalloonTipOffline",        Boolean, true,  "cbBalloonTipOffline", tDec, o, o);
    add(dec, "IncarcaSunetOffline",      Boolean, true,  "cbIncarcaSunetOffline", tDec, o, o);
    add(dec, "FisierSunetOffline",       Text,    sound("offline.wav"), "edFisierSunetOffline", tDec, o, o);
    add(dec, "IncarcaSunetLaMinimizare", Boolean, true,  "cbSunetLaMinimizare", tInt, o, o);
    add(dec, "FisierSunetLaMinimizare",  Text,    sound("minimize.wav"), "edFisierSunetLaMinimizare", tInt, o, o);
    add(dec, "IncarcaSunetLaMaximizare", Boolean, true,  "cbSunetLaMaximizare", tInt, o, o);
    add(dec, "FisierSunetLaMaximizare",  Text,    sound("restore.wav"), "edFisierSunetLaMaximizare", tInt, o, o);

    const char *itf = "Interfata";
    add(itf, "EfectFade",               Boolean, true, "cbEfectFade", tInt, o, o);
    // 6 ms per step and 40 opacity per step, within the ranges of 1 to 1000 and 1 to 255.
    add(itf, "DurataFade",              Integer, 6,  "edDurataFade", tInt, o, o);
    add(itf, "TreaptaFade",             Integer, 40, "edTreaptaFade", tInt, o, o);
    add(itf, "GraphMain",               Integer, 0,  "cbHistMain", tInt, o, o);
    // rgb(0, 255, 255) is 65280 + 16711680 = 16776960.
    add(itf, "CuloareSendMainGraph",    Integer, rgb(0, 255, 255), "shCuloareSendMainGraph", tInt, o, o);
    add(itf, "CuloareReceiveMainGraph", Integer, rgb(0, 0, 255),   "shCuloareReceiveMainGraph", tInt, o, o);

    const char *os = "OS";
    const char *tOs = "tabOS";
    add(os, "CuloareOS",              Integer, rgb(26, 140, 255),  "shCuloareOS", tOs, o, o);
    add(os, "DigitsOS",               Integer, 10,                 "edDigitsOS", tOs, o, o);
    add(os, "TransparentaOS",         Boolean, true,               "cbTransparentaOS", tOs, o, o);
    // 160 out of 255, bound to the control TrackBar1.
    add(os, "VTransparentaOS",        Integer, 160,                "TrackBar1", tOs, o, o);
    add(os, "CuloareDurataOS",        Integer, rgb(255, 255, 128), "shCuloareDurata", tOs, o, o);
    add(os, "CuloareSecundeRamaseOS", Integer, rgb(128, 255, 255), "shCuloareSecundeRamase", tOs, o, o);
    // rgb(0, 0, 0) is 0, the lowest value of its range.
    add(os, "CuloareVitezaCurentaOS", Integer, rgb(0, 0, 0),       "shCuloareVitezaCurenta", tOs, o, o);
    add(os, "CuloareCostVerdeOS",     Integer, rgb(0, 255, 0),     "shCuloareCostVerdeOS", tOs, o, o);
    add(os, "CuloareCostGalbenOS",    Integer, rgb(255, 255, 0),   "shCuloareCostGalbenOS", tOs, o, o);
    add(os, "CuloareCostRosuOS",      Integer, rgb(255, 0, 0),     "shCuloareCostRosuOS", tOs, o, o);
    add(os, "GraphOS",                Integer, 0,                  "cbHistOS", tOs, o, o);
    // 15 pixels, within 1 to 1000.
    add(os, "InaltimeGraphOS",        Integer, 15,                 "edInaltimeGrafic", tOs, o, o);
    add(os, "CuloareSendOSGraph",     Integer, rgb(255, 255, 255), "shCuloareSendOSGraph", tOs, o, o);
    add(os, "CuloareReceiveOSGraph",  Integer, rgb(40, 255, 40),   "shCuloareReceiveOSGraph", tOs, o, o);
    add(os, "SalveazaPozitieOS",      Boolean, true,               "cbSalveazaPozitieOS", tOs, o, o);
    // Depends on the screen width and is kept on reset; applyScreenDefaults moves its default when
    // the metrics change.
    add(os, "OSStanga",               Integer, m.screenWidth - 300, "", tOs, o, K);
    add(os, "OSSus",                  Integer, 0,                  "", tOs, o, K);
    add(os, "OSOnTop",                Boolean, true,               "cbOSOnTop", tOs, o, o);

    const char *oi = "Ore incluse";
    const char *tOi = "tabOreIncluse";
    add(oi, "MesajOreIncluse",        Boolean, false, "cbMesajOreIncluse", tOi, o, o);
    add(oi, "IncarcaSunetOreIncluse", Boolean, true,  "cbIncarcaSunetOreIncluse", tOi, o, o);
    add(oi, "FisierSunetOreIncluse",  Text,    sound("notify.wav"), "edFisierSunetOreIncluse", tOi, o, o);
    add(oi, "DeconecteazaOreIncluse", Boolean, false, "cbDeconecteazaOreIncluse", tOi, o, o);

    const char *eng = "Engine";
    const char *tEng = "tabEngine";
    add(eng, "PlugAndPlayEngine",                 Boolean, true,  "cbPlugAndPlay", tEng, o, o);
    add(eng, "CheckConnections",                  Boolean, true,  "cbCheckConnections", tEng, o, o);
    // 7 and 17 seconds, each within 1 to 86400.
    add(eng, "CheckConnectionsInterval",          Integer, 7,     "edCheckConnections", tEng, o, o);
    add(eng, "CheckNewOrLostConnections",         Boolean, false, "cbCheckNewOrLostConnections", tEng, o, o);
    add(eng, "CheckNewOrLostConnectionsInterval", Integer, 17,    "edCheckNewOrLostConnections", tEng, o, o);
    // A text option with no range and no check attached.
    add(eng, "ServiciuDialUp",                    Text,    "auto", "cbServiciuDialUp", tEng, o, o);

    const char *sec = "Securitate";
    const char *tSec = "tabSecuritate";
    // Every Securitate option is secure and kept on reset; the password starts empty.
    add(sec, "Parola",                   Text,    none,  "edParola", tSec, S, K);
    add(sec, "SetariMultiUser",          Boolean, false, "cbSetariMultiUser", tSec, S, K);
    add(sec, "ForceRun",                 Boolean, false, "cbForceRun", tSec, S, K);
    add(sec, "PassOnRun",                Boolean, false, "cbPassOnRun", tSec, S, K);
    add(sec, "PassOnDeleteDBRecs",       Boolean, false, "cbPassOnDeleteDBRecs", tSec, S, K);
    add(sec, "PassOnConnect",            Boolean, false, "cbPassOnConnect", tSec, S, K);
    // PassOnConnect1 starts true and PassOnConnect2 false; ConnectNeedsPassword reads
    // PassOnConnect1 first.
    add(sec, "PassOnConnect1",           Boolean, true,  "rbPassOnConnect1", tSec, S, K);
    add(sec, "PassOnConnect2",           Boolean, false, "rbPassOnConnect2", tSec, S, K);
    add(sec, "PassOnShowConnectionPass", Boolean, false, "cbPassOnShowConnectionPass", tSec, S, K);
    // 60 seconds, the countdown length AskPassword reads; a stored value outside 1 to 3600 reads
    // as this default, so the countdown stays above zero.
    add(sec, "VDisconnectIfPassWrong",   Integer, 60,    "edDisconnecIfPassWrong", tSec, S, K);
    // clang-format on
    addOptionRanges(s);
    // Both helpers look items up by name, so they must run after every add above; an option added
    // later gets no range or check.
    addTextChecks(s);
}
