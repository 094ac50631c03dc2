#pragma once

#include <array>

class TOptions;

// The columns the database window can show, in their fixed order. Each is a boolean option
// of section "Coloane" in "WPDBOpt.dat", named after the column.
enum class ColumnAlign { Left, Right, Center };

struct DatabaseColumn {
    const char *option;    // key in "Coloane"
    const char *captionId; // COL_... text of the database window
    const char *english;   // its English caption
    int width;             // pixels
    ColumnAlign align;
    bool shownByDefault;
    bool needsWideScreen; // shown by default only on screens at least 1024 pixels wide
};

inline constexpr int kDatabaseColumnCount = 21;
const std::array<DatabaseColumn, kDatabaseColumnCount> &DatabaseColumns();

// The default of one column on the current screen (see SetScreenMetrics).
bool ColumnShownByDefault(const DatabaseColumn &column);

// Adds the 21 column options to the (empty) column store.
void AddColumnOptions(TOptions &store);
