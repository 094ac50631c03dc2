#pragma once

#include "database/connectionrecord.h"
#include "settings/columns.h"

#include <QList>
#include <QString>

class TOptions;

// Texts of the database window (captions, cell texts, totals, messages) in the active language.
QString DbListText(const char *id);
// A text of that window that goes with a number, in the form that fits it.
QString DbListCount(const char *id, qint64 count);

// The column store: the 21 options of "WPDBOpt.dat" section "Coloane", loaded on first use.
TOptions &ColumnStore();
bool SaveColumnStore();
// Reads the file again (after it was reset or written elsewhere).
void ReloadColumnStore();

// Indexes into DatabaseColumns() of the columns the store shows, in column order.
QList<int> VisibleColumns(const TOptions &store);
QList<int> VisibleColumns();

// The caption of a column, or of the "No." column for -1; in the active language.
QString ColumnCaption(int column);
// The text of a record's cell in a column (index into DatabaseColumns()).
QString ColumnCellText(int column, const TConnectionRecord &record);
// The text of a disconnect reason code.
QString ReasonText(int reason);
