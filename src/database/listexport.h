#pragma once

#include "database/connectionrecord.h"

#include <QList>
#include <QString>
#include <functional>

class QIODevice;

// The database list as a file: the HTML page of the window's export, or CSV of the stored
// fields. Rows come from a walk in the order they are to appear.
enum class ExportFormat { Html, Csv };

using RecordVisitor = std::function<void(const TConnectionRecord &)>;
using RecordWalk = std::function<void(const RecordVisitor &)>;

// HTML: the listed columns (indexes into DatabaseColumns()) after the "No." column, then a
// totals table summing exactly the written rows. CSV: the 30 stored fields, raw values, UTF-8,
// CR LF, no totals. False when the device refused a write.
bool WriteListExport(QIODevice &out, ExportFormat format, const QList<int> &columns,
                     const RecordWalk &walk);

// Writes the export to `path` through a temporary file that replaces the old one only when
// complete. On failure the old file is kept and `error` says why.
bool ExportListToFile(const QString &path, ExportFormat format, const QList<int> &columns,
                      const RecordWalk &walk, QString *error);

// Text made safe for an HTML page: "&", "<" and ">" escaped; empty text is "&nbsp;".
QString HtmlCellText(const QString &text);
