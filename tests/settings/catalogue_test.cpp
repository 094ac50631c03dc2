/*
 * Checks the option catalogue behind Settings() against fixed expectations. It covers the metadata
 * of sample options, then the size, section order and flag rules of the whole list. It also covers
 * what ParseOptionInput accepts for the network options and the reasons it gives when it refuses.
 * The last checks are how defaults follow SetScreenMetrics, and the separate column store that
 * AddColumnOptions fills. Each test runs on the SettingsTest fixture through the CatalogueTest
 * alias and looks options up by name with Find or by index with Item.
 */
#include "common/endpoints.h"
#include "common/langtext.h"
#include "settings/columns.h"
#include "settings/settingsstore.h"
#include "settingsfixture.h"

#include <QSet>

namespace {

using CatalogueTest = SettingsTest;

// One expected catalogue row, compared field by field with the TSettingsOption that Find returns
// for key. An empty control or tab string must match an empty field on the option.
struct Entry {
    const char *section;
    const char *key;
    quint16 type;
    // Written as a loose literal. The loop converts it with OptionValue::ofType to the row's type
    // before comparing, so 0 or -1.0 stand for the typed default.
    OptionValue def;
    const char *control;
    const char *tab;
    // Expected secure and keep flags. The whole-catalogue test ties secure to the "Securitate"
    // section and requires keep on every secure option.
    bool secure;
    bool keep;
};

// Expected default of a sound option: the file name appended to Paths::soundsFolder() with a '/'
// separator, so the check follows wherever that folder resolves.
QString sound(const char *file)
{
    return Paths::soundsFolder() + QLatin1Char('/') + QString::fromLatin1(file);
}

// The first and last option of every section, and the ones that break a pattern.
TEST_F(CatalogueTest, EntriesCarryTheirSectionKeyTypeDefaultControlTabAndFlags)
{
    using namespace OptType;
    // Rows cover both ends of each section plus irregular ones, such as "Deconectare" options
    // placed on "tabInterfata" or a control named TrackBar1. Packed integers are built as a +
    // 256*b + 65536*c, e.g. 0 + 65280 + 16711680 = 16776960. OSStanga is written as 1920 - 300 =
    // 1620, the width-minus-300 rule checked in the screen test below.
    const Entry entries[] = {
        {"DBOp", "DBLeft", Integer, 0, "", "", false, false},
        {"DBOp", "DBHeight", Integer, 1080, "", "", false, false},
        {"Optiuni generale", "PornirePrimaData", Boolean, true, "", "tabOptiuniGenerale", false,
         false},
        {"Optiuni generale", "TimeServer", Text, "pool.ntp.org", "cbTimeServers",
         "tabOptiuniGenerale", false, false},
        {"Optiuni generale", "UltimaDeschidereDB", DateTime,
         OptionValue::dateTime(dt::encodeDate(2026, 3, 14)), "", "tabOptiuniGenerale", false, true},
        {"Optiuni generale", "ContorizareDBSigura", Boolean, false, "cbContorizareDBSigura",
         "tabOptiuniGenerale", false, false},
        // Where the maker and the bank are reached: the built-in addresses, no mail server.
        {"Optiuni generale", "URLVersiuneNoua", Text, Endpoints::updateFile(), "edURLVersiuneNoua",
         "tabOptiuniGenerale", false, false},
        {"Optiuni generale", "ServerCurs", Text, Endpoints::bankRateSource(), "edServerCurs",
         "tabOptiuniGenerale", false, false},
        {"Optiuni generale", "ServerSMTP", Text, QString(), "edServerSMTP", "tabOptiuniGenerale",
         false, false},
        {"Optiuni generale", "UtilizatorSMTP", Text, QString(), "edUtilizatorSMTP",
         "tabOptiuniGenerale", false, false},
        {"Misc", "TarifImplicit", Text, "Default", "", "", false, false},
        {"Limita cost", "LimitaGalbena", Real, -1.0, "edLG", "tabLimitaCost", false, false},
        {"Limita cost", "MetodaCalculLS", Integer, 1, "cbFormulaCalculLS", "tabLimitaCost", false,
         false},
        {"Limita cost", "FisierSunetLS", Text, sound("notify.wav"), "edFisierSunetLS",
         "tabLimitaCost", false, false},
        {"Conectare", "DelayReconectare", Integer, 1500, "edDelayReconectare", "tabConectare",
         false, false},
        {"Conectare", "MinimizeazaMainWindowOnline", Boolean, false,
         "cbMinimizeazaMainWindowOnline", "tabConectare", false, false},
        {"Deconectare", "ConfirmareLaDeconectare", Boolean, true, "cbConfirmareLaDeconectare",
         "tabDeconectare", false, false},
        {"Deconectare", "IncarcaSunetLaMinimizare", Boolean, true, "cbSunetLaMinimizare",
         "tabInterfata", false, false},
        {"Deconectare", "FisierSunetLaMaximizare", Text, sound("restore.wav"),
         "edFisierSunetLaMaximizare", "tabInterfata", false, false},
        {"Interfata", "CuloareSendMainGraph", Integer, 0 + 256 * 255 + 65536 * 255,
         "shCuloareSendMainGraph", "tabInterfata", false, false},
        {"OS", "CuloareOS", Integer, 26 + 256 * 140 + 65536 * 255, "shCuloareOS", "tabOS", false,
         false},
        {"OS", "VTransparentaOS", Integer, 160, "TrackBar1", "tabOS", false, false},
        {"OS", "OSStanga", Integer, 1920 - 300, "", "tabOS", false, true},
        {"OS", "OSOnTop", Boolean, true, "cbOSOnTop", "tabOS", false, false},
        {"Ore incluse", "DeconecteazaOreIncluse", Boolean, false, "cbDeconecteazaOreIncluse",
         "tabOreIncluse", false, false},
        {"Engine", "CheckNewOrLostConnectionsInterval", Integer, 17, "edCheckNewOrLostConnections",
         "tabEngine", false, false},
        {"Securitate", "Parola", Text, QString(), "edParola", "tabSecuritate", true, true},
        {"Securitate", "PassOnConnect1", Boolean, true, "rbPassOnConnect1", "tabSecuritate", true,
         true},
        {"Securitate", "VDisconnectIfPassWrong", Integer, 60, "edDisconnecIfPassWrong",
         "tabSecuritate", true, true},
    };
    // Rows are looked up by key alone, so keys must be unique across sections; the whole-catalogue
    // test checks that.
    for (const Entry &e : entries) {
        // Labels every failure in this iteration with the key, since the expectations below carry
        // no per-row message.
        SCOPED_TRACE(e.key);
        const TSettingsOption *o = Settings().Find(QString::fromLatin1(e.key));
        EXPECT_EQ(o->section, QString::fromLatin1(e.section));
        EXPECT_EQ(o->typeCode, e.type);
        // The default must equal the row's literal after coercion to the option's type code, not
        // the raw literal.
        EXPECT_EQ(o->def, OptionValue::ofType(e.type, e.def));
        // Nothing is loaded or set in this test, so each value must still equal its default.
        EXPECT_EQ(o->value, o->def);
        EXPECT_EQ(o->control, QString::fromLatin1(e.control));
        EXPECT_EQ(o->tabPage, QString::fromLatin1(e.tab));
        EXPECT_EQ(o->secure, e.secure);
        EXPECT_EQ(o->keep, e.keep);
    }
}

TEST_F(CatalogueTest, OrderSizeAndFlagsOfTheWholeCatalogue)
{
    const TOptionsOptions &s = Settings();
    // With the dial-up service choice "ServiciuDialUp" and the addresses of the update file,
    // the rate source and the mail server.
    EXPECT_EQ(s.Count(), 118);
    // Sections must appear as contiguous blocks in exactly this order. The loop records a section
    // only when it differs from the previous option's, so a section split in two shows up twice
    // and fails the final comparison.
    const QStringList sectionOrder = {
        QStringLiteral("DBOp"),        QStringLiteral("Optiuni generale"),
        QStringLiteral("Misc"),        QStringLiteral("Limita cost"),
        QStringLiteral("Conectare"),   QStringLiteral("Deconectare"),
        QStringLiteral("Interfata"),   QStringLiteral("OS"),
        QStringLiteral("Ore incluse"), QStringLiteral("Engine"),
        QStringLiteral("Securitate")};
    // seen keeps section names in first-seen order, names catches a repeated option name, and kept
    // gathers the non-secure options flagged keep.
    QStringList seen;
    QSet<QString> names;
    QSet<QString> kept;
    for (int i = 0; i < s.Count(); ++i) {
        const TSettingsOption *o = s.Item(i);
        if (seen.isEmpty() || seen.last() != o->section)
            seen << o->section;
        // Checked before inserting, so the second occurrence of a name is the one reported.
        EXPECT_FALSE(names.contains(o->name)) << o->name.toStdString();
        names.insert(o->name);
        // secure holds for exactly the options of "Securitate" and for none elsewhere.
        EXPECT_EQ(o->secure, o->section == QStringLiteral("Securitate"));
        // Secure options must all be kept (checked next), so only non-secure kept options are
        // collected and compared with the fixed set.
        if (o->keep && !o->secure)
            kept.insert(o->name);
        EXPECT_TRUE(o->keep || !o->secure) << o->name.toStdString();
        // Every catalogue type code must be one that OptType::isPersisted accepts.
        EXPECT_TRUE(OptType::isPersisted(o->typeCode));
    }
    EXPECT_EQ(seen, sectionOrder);
    const QSet<QString> expectedKept = {QStringLiteral("UltimaSincronizareCeas"),
                                        QStringLiteral("UltimaVerificareVersiuneNoua"),
                                        QStringLiteral("UltimaAccesareSite"),
                                        QStringLiteral("UltimaDeschidereDB"),
                                        QStringLiteral("OSStanga"),
                                        QStringLiteral("OSSus")};
    // Exactly these six non-secure options carry keep; adding keep to another option or dropping
    // it from one fails here.
    EXPECT_EQ(kept, expectedKept);
    // The current "AdresaPing" value, still its default here, must be one of the offered ping
    // choices. The choice lists must hold at least two and three entries.
    EXPECT_TRUE(PingTargetChoices().contains(s.getString(QStringLiteral("AdresaPing"))));
    EXPECT_GE(PingTargetChoices().size(), 2);
    EXPECT_GE(TimeServerChoices().size(), 3);
}

// The addresses go to the fetcher, the mail settings to the SMTP client: input takes only what
// those take, and a refusal says what the option wants.
TEST_F(CatalogueTest, NetworkOptionsTakeOnlyWhatTheFetcherAndMailerUse)
{
    const struct {
        const char *key;
        QString text;
        bool good;
    } cases[] = {
        {"URLVersiuneNoua", Settings().Find(QStringLiteral("URLVersiuneNoua"))->def.toString(),
         true},
        {"URLVersiuneNoua", QStringLiteral("https://example.com/wp/downloads.inf"), true},
        {"URLVersiuneNoua", QStringLiteral("http://127.0.0.1:8080/downloads.inf"), true},
        {"URLVersiuneNoua", QStringLiteral("http://localhost/downloads.inf"), true},
        {"URLVersiuneNoua", QStringLiteral("http://[::1]:8080/downloads.inf"), true},
        {"URLVersiuneNoua", QString(), false},
        {"URLVersiuneNoua", QStringLiteral("http://example.com/downloads.inf"), false},
        {"URLVersiuneNoua", QStringLiteral("http://127.0.0.1.example.com/downloads.inf"), false},
        {"URLVersiuneNoua", QStringLiteral("ftp://example.com/downloads.inf"), false},
        {"URLVersiuneNoua", QStringLiteral("file:///etc/passwd"), false},
        {"URLVersiuneNoua", QStringLiteral("example.com/downloads.inf"), false},
        {"URLVersiuneNoua", QStringLiteral("https://"), false},
        {"URLVersiuneNoua", QStringLiteral("https://example.com/a\n[Securitate]"), false},
        {"ServerCurs", Settings().Find(QStringLiteral("ServerCurs"))->def.toString(), true},
        {"ServerCurs", QStringLiteral("https://www.bnr.ro/nbrfxrates.xml"), true},
        {"ServerCurs", QStringLiteral("http://www.bnr.ro/nbrfxrates.xml"), false},
        {"ServerCurs", QStringLiteral("data:text/plain,EUR"), false},
        {"ServerSMTP", QString(), true},
        {"ServerSMTP", QStringLiteral("smtp.example.com"), true},
        {"ServerSMTP", QStringLiteral("smtp.example.com:587"), true},
        {"ServerSMTP", QStringLiteral("mail.example.com:465"), true},
        {"ServerSMTP", QStringLiteral("127.0.0.1:2525"), true},
        {"ServerSMTP", QStringLiteral("[2001:db8::1]:587"), true},
        {"ServerSMTP", QStringLiteral("smtp.example.com:65535"), true},
        {"ServerSMTP", QStringLiteral(" "), false},
        {"ServerSMTP", QStringLiteral(" smtp.example.com"), false},
        {"ServerSMTP", QStringLiteral("smtp.example.com "), false},
        {"ServerSMTP", QStringLiteral("smtp example.com"), false},
        {"ServerSMTP", QStringLiteral("smtp.example.com: 587"), false},
        {"ServerSMTP", QStringLiteral("smtp.example.com:0"), false},
        {"ServerSMTP", QStringLiteral("smtp.example.com:65536"), false},
        {"ServerSMTP", QStringLiteral("smtp.example.com:"), false},
        {"ServerSMTP", QStringLiteral("smtp.example.com:+25"), false},
        {"ServerSMTP", QStringLiteral(":587"), false},
        {"ServerSMTP", QStringLiteral("smtp://smtp.example.com"), false},
        {"ServerSMTP", QStringLiteral("2001:db8::1"), false},
        {"ServerSMTP", QStringLiteral("smtp.example.com\r\nRCPT TO:<x@example.com>"), false},
        {"UtilizatorSMTP", QString(), true},
        {"UtilizatorSMTP", QStringLiteral("jdoe"), true},
        {"UtilizatorSMTP", QStringLiteral("jdoe+wp@example.com"), true},
        {"UtilizatorSMTP", QStringLiteral("j doe"), false},
        {"UtilizatorSMTP", QStringLiteral("jdoe "), false},
        {"UtilizatorSMTP", QStringLiteral("jdoe\tx"), false},
        {"UtilizatorSMTP", QStringLiteral("jdoe\r\nRCPT TO:<x@example.com>"), false},
        {"UtilizatorSMTP", QStringLiteral("a\x01b"), false},
        {"UtilizatorSMTP", QString(255, QLatin1Char('a')), false},
    };
    for (const auto &c : cases) {
        // The trace shows the key and the quoted input, so a mismatch names the exact text.
        SCOPED_TRACE(std::string(c.key) + " \"" + c.text.toStdString() + "\"");
        const TSettingsOption *item = Settings().Find(QString::fromLatin1(c.key));
        OptionValue value;
        // Seeded with a non-empty text so the success branch can show that ParseOptionInput clears
        // the reason rather than leaving it as it was.
        QString why = QStringLiteral("stale");
        EXPECT_EQ(ParseOptionInput(*item, c.text, &value, &why), c.good);
        if (c.good) {
            // Accepted text is stored exactly as typed, with no trimming; inputs with stray spaces
            // are refused instead of cleaned.
            EXPECT_EQ(value.toString(), c.text);
            EXPECT_TRUE(why.isEmpty());
        } else if (!c.text.contains(QLatin1Char('\n'))) {
            // A line break is refused for every text; the rest says what the option wants.
            EXPECT_FALSE(why.isEmpty());
        }
    }
    // Each option names itself, in the active language.
    QString why;
    OptionValue value;
    QStringList reasons;
    // One input containing a space goes to all four options, with reasons collected in key order,
    // so reasons[2] below belongs to ServerSMTP.
    for (const char *key : {"URLVersiuneNoua", "ServerCurs", "ServerSMTP", "UtilizatorSMTP"}) {
        ParseOptionInput(*Settings().Find(QString::fromLatin1(key)), QStringLiteral("a b"), &value,
                         &why);
        reasons << why;
    }
    // Four distinct strings: no two of these options share a refusal text for the same input.
    EXPECT_EQ(QSet<QString>(reasons.begin(), reasons.end()).size(), 4);
    // Only this ServerSMTP call runs in Romanian; English is set again right after it, before the
    // checks.
    LanguageSwitch::set(Language::Romanian);
    ParseOptionInput(*Settings().Find(QStringLiteral("ServerSMTP")), QStringLiteral("a b"), &value,
                     &why);
    LanguageSwitch::set(Language::English);
    // The Romanian reason must differ from the English one collected above and contain the
    // Romanian wording checked next.
    EXPECT_NE(why, reasons[2]);
    EXPECT_TRUE(why.contains(QStringLiteral("fara spatii"))) << why.toStdString();
}

TEST_F(CatalogueTest, ScreenDependentDefaultsFollowTheSuppliedScreen)
{
    // The first four fields come back as the DB window defaults, and a width of 800 gives OSStanga
    // 800 - 300 = 500.
    SetScreenMetrics(ScreenMetrics{40, 24, 800, 576, 800});
    // A single store; its defaults are read after the metrics change without rebuilding it, so
    // they follow the metrics in force.
    for (const TOptionsOptions *s : {&Settings()}) {
        EXPECT_EQ(s->Find(QStringLiteral("DBLeft"))->def.toInt(), 40);
        EXPECT_EQ(s->Find(QStringLiteral("DBTop"))->def.toInt(), 24);
        EXPECT_EQ(s->Find(QStringLiteral("DBWidth"))->def.toInt(), 800);
        EXPECT_EQ(s->Find(QStringLiteral("DBHeight"))->def.toInt(), 576);
        EXPECT_EQ(s->Find(QStringLiteral("OSStanga"))->def.toInt(), 500);
    }
    // A column store built under the narrow metrics. ResetAll copies defaults into values, so Get
    // shows the screen-dependent defaults.
    TOptions narrow;
    AddColumnOptions(narrow);
    narrow.ResetAll();
    // At a width of 800 these two columns default to hidden.
    EXPECT_FALSE(narrow.Get(QStringLiteral("Viteza conectare")).toBool());
    EXPECT_FALSE(narrow.Get(QStringLiteral("Motiv deconectare")).toBool());

    // At a width of 1024 the same two columns default to shown.
    SetScreenMetrics(ScreenMetrics{0, 0, 1024, 740, 1024});
    TOptions wide;
    AddColumnOptions(wide);
    wide.ResetAll();
    EXPECT_TRUE(wide.Get(QStringLiteral("Viteza conectare")).toBool());
    EXPECT_TRUE(wide.Get(QStringLiteral("Motiv deconectare")).toBool());
    // Settings() was not rebuilt between the two metric changes, yet its default moved to 1024 -
    // 300 = 724.
    EXPECT_EQ(Settings().Find(QStringLiteral("OSStanga"))->def.toInt(), 724);
}

TEST_F(CatalogueTest, ColumnStoreHasTheTwentyOneColumnsInOrder)
{
    // A separate TOptions, not Settings(): AddColumnOptions fills an empty store, which must then
    // hold exactly 21 entries.
    TOptions columns;
    AddColumnOptions(columns);
    ASSERT_EQ(columns.Count(), 21);
    EXPECT_EQ(columns.Item(0)->name, QStringLiteral("User"));
    // The first and last names pin the order at both ends.
    EXPECT_EQ(columns.Item(20)->name, QStringLiteral("Tarif"));
    int shown = 0;
    // Every column option is a Boolean in the "Coloane" section. The loop counts those whose
    // default is on, and that count depends on the screen metrics in force.
    for (int i = 0; i < columns.Count(); ++i) {
        EXPECT_EQ(columns.Item(i)->section, QStringLiteral("Coloane"));
        EXPECT_EQ(columns.Item(i)->typeCode, OptType::Boolean);
        shown += columns.Item(i)->def.toBool() ? 1 : 0;
    }
    EXPECT_EQ(shown, 9); // seven always, two more on wide screens
}

} // namespace
