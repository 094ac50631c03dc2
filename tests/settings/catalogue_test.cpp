#include "common/endpoints.h"
#include "settings/columns.h"
#include "settingsfixture.h"

#include <QSet>

namespace {

using CatalogueTest = SettingsTest;

struct Entry {
    const char *section;
    const char *key;
    quint16 type;
    OptionValue def;
    const char *control;
    const char *tab;
    bool secure;
    bool keep;
};

QString sound(const char *file)
{
    return Paths::soundsFolder() + QLatin1Char('/') + QString::fromLatin1(file);
}

// The first and last option of every section, and the ones that break a pattern.
TEST_F(CatalogueTest, EntriesCarryTheirSectionKeyTypeDefaultControlTabAndFlags)
{
    using namespace OptType;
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
        {"Optiuni generale", "URLVersiuneNoua", Text, Endpoints::updateFile(), "",
         "tabOptiuniGenerale", false, false},
        {"Optiuni generale", "ServerCurs", Text, Endpoints::bankRateSource(), "",
         "tabOptiuniGenerale", false, false},
        {"Optiuni generale", "ServerSMTP", Text, QString(), "", "tabOptiuniGenerale", false, false},
        {"Optiuni generale", "UtilizatorSMTP", Text, QString(), "", "tabOptiuniGenerale", false,
         false},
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
    for (const Entry &e : entries) {
        SCOPED_TRACE(e.key);
        const TSettingsOption *o = Settings().Find(QString::fromLatin1(e.key));
        EXPECT_EQ(o->section, QString::fromLatin1(e.section));
        EXPECT_EQ(o->typeCode, e.type);
        EXPECT_EQ(o->def, OptionValue::ofType(e.type, e.def));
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
    const QStringList sectionOrder = {
        QStringLiteral("DBOp"),        QStringLiteral("Optiuni generale"),
        QStringLiteral("Misc"),        QStringLiteral("Limita cost"),
        QStringLiteral("Conectare"),   QStringLiteral("Deconectare"),
        QStringLiteral("Interfata"),   QStringLiteral("OS"),
        QStringLiteral("Ore incluse"), QStringLiteral("Engine"),
        QStringLiteral("Securitate")};
    QStringList seen;
    QSet<QString> names;
    QSet<QString> kept;
    for (int i = 0; i < s.Count(); ++i) {
        const TSettingsOption *o = s.Item(i);
        if (seen.isEmpty() || seen.last() != o->section)
            seen << o->section;
        EXPECT_FALSE(names.contains(o->name)) << o->name.toStdString();
        names.insert(o->name);
        EXPECT_EQ(o->secure, o->section == QStringLiteral("Securitate"));
        if (o->keep && !o->secure)
            kept.insert(o->name);
        EXPECT_TRUE(o->keep || !o->secure) << o->name.toStdString();
        EXPECT_TRUE(OptType::isPersisted(o->typeCode));
    }
    EXPECT_EQ(seen, sectionOrder);
    const QSet<QString> expectedKept = {QStringLiteral("UltimaSincronizareCeas"),
                                        QStringLiteral("UltimaVerificareVersiuneNoua"),
                                        QStringLiteral("UltimaAccesareSite"),
                                        QStringLiteral("UltimaDeschidereDB"),
                                        QStringLiteral("OSStanga"),
                                        QStringLiteral("OSSus")};
    EXPECT_EQ(kept, expectedKept);
    EXPECT_TRUE(PingTargetChoices().contains(s.getString(QStringLiteral("AdresaPing"))));
    EXPECT_GE(PingTargetChoices().size(), 2);
    EXPECT_GE(TimeServerChoices().size(), 3);
}

TEST_F(CatalogueTest, ScreenDependentDefaultsFollowTheSuppliedScreen)
{
    SetScreenMetrics(ScreenMetrics{40, 24, 800, 576, 800});
    for (const TOptionsOptions *s : {&Settings()}) {
        EXPECT_EQ(s->Find(QStringLiteral("DBLeft"))->def.toInt(), 40);
        EXPECT_EQ(s->Find(QStringLiteral("DBTop"))->def.toInt(), 24);
        EXPECT_EQ(s->Find(QStringLiteral("DBWidth"))->def.toInt(), 800);
        EXPECT_EQ(s->Find(QStringLiteral("DBHeight"))->def.toInt(), 576);
        EXPECT_EQ(s->Find(QStringLiteral("OSStanga"))->def.toInt(), 500);
    }
    TOptions narrow;
    AddColumnOptions(narrow);
    narrow.ResetAll();
    EXPECT_FALSE(narrow.Get(QStringLiteral("Viteza conectare")).toBool());
    EXPECT_FALSE(narrow.Get(QStringLiteral("Motiv deconectare")).toBool());

    SetScreenMetrics(ScreenMetrics{0, 0, 1024, 740, 1024});
    TOptions wide;
    AddColumnOptions(wide);
    wide.ResetAll();
    EXPECT_TRUE(wide.Get(QStringLiteral("Viteza conectare")).toBool());
    EXPECT_TRUE(wide.Get(QStringLiteral("Motiv deconectare")).toBool());
    EXPECT_EQ(Settings().Find(QStringLiteral("OSStanga"))->def.toInt(), 724);
}

TEST_F(CatalogueTest, ColumnStoreHasTheTwentyOneColumnsInOrder)
{
    TOptions columns;
    AddColumnOptions(columns);
    ASSERT_EQ(columns.Count(), 21);
    EXPECT_EQ(columns.Item(0)->name, QStringLiteral("User"));
    EXPECT_EQ(columns.Item(20)->name, QStringLiteral("Tarif"));
    int shown = 0;
    for (int i = 0; i < columns.Count(); ++i) {
        EXPECT_EQ(columns.Item(i)->section, QStringLiteral("Coloane"));
        EXPECT_EQ(columns.Item(i)->typeCode, OptType::Boolean);
        shown += columns.Item(i)->def.toBool() ? 1 : 0;
    }
    EXPECT_EQ(shown, 9); // seven always, two more on wide screens
}

} // namespace
