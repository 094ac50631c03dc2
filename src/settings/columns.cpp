/*
 * Holds the fixed table of database-window columns and turns it into boolean options. Each entry
 * carries the option key, caption id, English caption, width in pixels, alignment and two flags
 * that decide the column's default visibility. ColumnShownByDefault picks that default from the
 * flags and the current screen width. AddColumnOptions walks the table in order and adds one
 * option per column under "Coloane", so screen metrics must be set before it runs for the width
 * test to use the real screen.
 */
#include "settings/columns.h"

#include "settings/catalogue.h"
#include "settings/options.h"

const std::array<DatabaseColumn, kDatabaseColumnCount> &DatabaseColumns()
{
    using A = ColumnAlign;
    // clang-format off
    static const std::array<DatabaseColumn, kDatabaseColumnCount> columns{{
        {"User",                  "COL_USER",                  "User",                  50,  A::Left,   false, false},
        {"Conexiune",             "COL_CONN",                  "Connection",            100, A::Left,   true,  false},
        {"Viteza conectare",      "COL_CONN_SPEED",            "Connection speed",      65,  A::Right,  true,  true},
        {"Moment conectare",      "COL_TIME_CONNECTED",        "Time connected",        130, A::Right,  true,  false},
        {"Moment deconectare",    "COL_TIME_DISCONNECTED",     "Time disconnected",     130, A::Right,  true,  false},
        {"Durata",                "COL_DURATION",              "Duration",              60,  A::Center, true,  false},
        {"Cost",                  "COL_COST",                  "Cost",                  130, A::Right,  true,  false},
        {"Impulsuri",             "COL_PHONE_IMPULSES",        "Phone impulses",        40,  A::Right,  true,  false},
        {"Viteza medie",          "COL_AVERAGE_SPEED",         "Average speed",         60,  A::Right,  false, false},
        {"Viteza maxima",         "COL_MAXIMUM_SPEED",         "Maximum speed",         60,  A::Right,  false, false},
        {"Viteza medie send",     "COL_AVERAGE_SEND_SPEED",    "Average send speed",    60,  A::Right,  false, false},
        {"Viteza maxima send",    "COL_MAXIMUM_SEND_SPEED",    "Maximum send speed",    60,  A::Right,  false, false},
        {"Viteza medie receive",  "COL_AVERAGE_RECEIVE_SPEED", "Average receive speed", 60,  A::Right,  false, false},
        {"Viteza maxima receive", "COL_MAXIMUM_RECEIVE_SPEED", "Maximum receive speed", 60,  A::Right,  false, false},
        {"Bytes primiti",         "COL_KB_RECEIVED",           "KB received",           60,  A::Right,  false, false},
        {"Bytes transmisi",       "COL_KB_SENT",               "KB sent",               60,  A::Right,  false, false},
        {"Trafic total",          "COL_KB_TRANSFERRED",        "Traffic",               60,  A::Right,  true,  false},
        {"IP client",             "COL_CLIENT_IP",             "Client IP",             100, A::Right,  false, false},
        {"IP server",             "COL_SERVER_IP",             "Server IP",             100, A::Right,  false, false},
        {"Motiv deconectare",     "COL_REASON_OF_DISCONNECT",  "Reason of disconnect",  150, A::Left,   true,  true},
        {"Tarif",                 "COL_TARIFF_PLAN",           "Tariff plan",           130, A::Left,   false, false},
    }};
    // clang-format on
    return columns;
}

bool ColumnShownByDefault(const DatabaseColumn &column)
{
    // The wide-screen flag overrides shownByDefault: "Viteza conectare" is hidden on an 800-pixel
    // screen and shown on the 1920-pixel fallback, whatever its shownByDefault says.
    if (column.needsWideScreen)
        return CurrentScreenMetrics().screenWidth >= 1024;
    return column.shownByDefault;
}

void AddColumnOptions(TOptions &store)
{
    // Each default is computed once, when the option is added, from the screen metrics current at
    // that moment.
    for (const DatabaseColumn &c : DatabaseColumns())
        store.Add(QStringLiteral("Coloane"), QString::fromUtf8(c.option), OptType::Boolean,
                  OptionValue(ColumnShownByDefault(c)));
}
