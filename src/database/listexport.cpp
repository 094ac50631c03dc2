/*
 * Writes the connection list to a device as an HTML page or as CSV. Both formats write through
 * Sink, which collects output into a 64 KiB block, writes the block when it fills up, and
 * remembers the first failed write. The caller's walk calls the visitor once per row, in the order
 * the rows are to appear. HTML adds a totals table built from those same rows, while CSV writes
 * every stored field of each row. ExportListToFile() runs this through QSaveFile, so the target
 * file changes only when the whole export committed.
 */
#include "database/listexport.h"

#include "common/inifile.h"
#include "database/listcolumns.h"
#include "database/listtotals.h"

#include <QIODevice>
#include <QSaveFile>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// Writes in large blocks; remembers a failed write.
class Sink {
public:
    // The extra 4096 bytes leave room for the line that pushes the buffer past a block, so most
    // appends do not reallocate.
    explicit Sink(QIODevice &out) : m_out(out) { m_buffer.reserve(kBlock + 4096); }
    // The result of this last flush is dropped, so callers call flush() themselves to learn
    // whether every write succeeded.
    ~Sink() { flush(); }
    void line(const QString &text)
    {
        // Each line goes out as UTF-8 ending in CR LF.
        m_buffer += text.toUtf8();
        m_buffer += "\r\n";
        if (m_buffer.size() >= kBlock)
            flush();
    }
    void raw(const QByteArray &bytes)
    {
        m_buffer += bytes;
        if (m_buffer.size() >= kBlock)
            flush();
    }
    // Appending straight to the block, then done() after each line.
    QByteArray &buffer() { return m_buffer; }
    // Writes the block once it has reached the block size. Smaller amounts wait in the buffer.
    void done()
    {
        if (m_buffer.size() >= kBlock)
            flush();
    }
    bool flush()
    {
        // After one failed or short write, m_ok stays false and later blocks are discarded without
        // being written.
        if (!m_buffer.isEmpty()) {
            if (m_ok && m_out.write(m_buffer) != m_buffer.size())
                m_ok = false;
            m_buffer.resize(0); // keeps the block's memory
        }
        return m_ok;
    }
    bool ok() const { return m_ok; }

private:
    // 65536 bytes.
    static constexpr qsizetype kBlock = 1 << 16;
    QIODevice &m_out;
    QByteArray m_buffer;
    bool m_ok = true;
};

const char *alignText(int column)
{
    // Negative means the "No." column, which is right-aligned. A non-negative index must be a
    // valid index into DatabaseColumns(), because it is not range-checked here.
    if (column < 0)
        return "align=\"right\"";
    switch (DatabaseColumns()[std::size_t(column)].align) {
    case ColumnAlign::Left:
        return "align=\"left\"";
    case ColumnAlign::Right:
        return "align=\"right\"";
    case ColumnAlign::Center:
        break;
    }
    return "align=\"center\"";
}

// One CSS rule: the selector, "{", one line per property, then "}".
void writeRule(Sink &s, const char *selector, std::initializer_list<const char *> properties)
{
    s.line(QString::fromUtf8(selector));
    s.line(QStringLiteral("\t{"));
    for (const char *p : properties)
        s.line(QString::fromUtf8(p));
    s.line(QStringLiteral("\t}"));
}

// The page is written in this order: head with the stylesheet, then the records table (a header
// row, then one row per record), then a one-row totals table.
void writeHtml(Sink &s, const QList<int> &columns, const RecordWalk &walk)
{
    s.line(QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">"));
    s.line(QStringLiteral("<html>"));
    s.line(QStringLiteral("<head>"));
    s.line(
        QStringLiteral("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">"));
    s.line(QStringLiteral("<title>%1</title>").arg(HtmlCellText(DbListText("ID_SLOGAN"))));
    s.line(QStringLiteral("<STYLE TYPE=\"text/css\" MEDIA=\"screen\">"));
    s.line(QStringLiteral("<!--"));
    writeRule(s, "body",
              {"\tmargin: 15px 10px 15px 10px;", "\tpadding: 0px 0px 0px 0px;",
               "\tbackground: #ffffff;", "\tcolor: #000000;",
               "\tfont-family: Verdana, Arial, Helvetica, sans-serif;", "\tfont-size: 70%;",
               "\twidth: 100%;"});
    writeRule(s, "table",
              {"\tmargin-top: .6em;", "\tmargin-bottom: .3em;", "        font-size: 100%;",
               "\tbackground-color: #ffffff;", "\tborder-width: 1px 1px 0px 0px;",
               "\tborder-style: solid;", "\tborder-color: #999999;"});
    writeRule(s, "th, td",
              {"\tborder-style: solid;", "\tborder-width: 0px 0px 1px 1px;",
               "\tborder-style: solid;", "\tborder-color: #999999;", "\tpadding: 4px 6px;"});
    writeRule(s, "th", {"\tbackground: #cccccc;", "\tvertical-align: bottom;"});
    writeRule(s, "td", {"\tbackground: #ffffff;", "\tvertical-align: top;"});
    s.line(QStringLiteral("-->"));
    s.line(QStringLiteral("</STYLE>"));
    s.line(QStringLiteral("</head>"));
    s.line(QStringLiteral("<body>"));

    const QString tableStart =
        QStringLiteral("<table border=\"1\" cellspacing=\"0\" align=\"center\">");
    s.line(tableStart);
    s.line(QStringLiteral("<tr>"));
    s.line(QStringLiteral("<th align=\"center\">%1</th>").arg(HtmlCellText(ColumnCaption(-1))));
    for (int c : columns)
        s.line(QStringLiteral("<th align=\"center\">%1</th>").arg(HtmlCellText(ColumnCaption(c))));
    s.line(QStringLiteral("</tr>"));

    // The totals are added while the rows are written, so they sum exactly the rows on the page.
    ListTotals totals;
    int number = 0;
    walk([&](const TConnectionRecord &r) {
        totals.add(r);
        s.line(QStringLiteral("<tr>"));
        // Rows are numbered from 1 in walk order.
        s.line(QStringLiteral("<td %1>%2</td>")
                   .arg(QLatin1String(alignText(-1)), QString::number(++number)));
        for (int c : columns)
            s.line(QStringLiteral("<td %1>%2</td>")
                       .arg(QLatin1String(alignText(c)), HtmlCellText(ColumnCellText(c, r))));
        s.line(QStringLiteral("</tr>"));
    });
    s.line(QStringLiteral("</table>"));

    s.line(QStringLiteral("<p></p>"));
    s.line(tableStart);
    s.line(QStringLiteral("<tr>"));
    for (const char *id : {"ID_TOTAL_COST", "ID_TOTAL_TRAFFIC", "ID_ONLINE_TIME"})
        s.line(QStringLiteral("<th align=\"center\">%1</th>").arg(HtmlCellText(DbListText(id))));
    s.line(QStringLiteral("</tr>"));
    s.line(QStringLiteral("<tr>"));
    // Example: "12.50 RON" followed by " (2.51 EUR)" when the calculation currency differs.
    QString cost = totals.displayText();
    if (const QString mc = totals.calculationText(); !mc.isEmpty())
        cost += QLatin1Char(' ') + mc;
    for (const QString &text : {cost, totals.trafficText(), totals.durationText()})
        s.line(QStringLiteral("<td align=\"right\">%1</td>").arg(HtmlCellText(text)));
    s.line(QStringLiteral("</tr>"));
    s.line(QStringLiteral("</table>"));
    s.line(QStringLiteral("</body>"));
    s.line(QStringLiteral("</html>"));
}

// A field as RFC 4180 wants it: quoted (quotes doubled) only when it holds a comma, a quote or a
// line break.
void appendCsvText(QByteArray &out, const QString &text)
{
    // Plain ASCII without those characters (nearly every field) goes in as it is.
    bool plain = true;
    // Any character at 0x80 or above, or any comma, quote, CR or LF, sends the field down the slow
    // path.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80 || u == ',' || u == '"' || u == '\r' || u == '\n') {
            plain = false;
            break;
        }
    }
    // Every character here is below 0x80, so each one is a single byte, the same as its UTF-8
    // encoding, and is copied directly.
    if (plain) {
        const qsizetype at = out.size();
        out.resize(at + text.size());
        char *to = out.data() + at;
        for (const QChar c : text)
            *to++ = char(c.unicode());
        return;
    }
    QByteArray bytes = text.toUtf8();
    // Non-ASCII text alone needs no quotes, so the special characters are checked again. Example:
    // say "hi" becomes "say ""hi""".
    if (bytes.contains(',') || bytes.contains('"') || bytes.contains('\r') ||
        bytes.contains('\n')) {
        bytes.replace("\"", "\"\"");
        out += '"';
        out += bytes;
        out += '"';
        return;
    }
    out += bytes;
}

void appendCsvInteger(QByteArray &out, qint64 value)
{
    // A qint64 needs at most 20 characters, the sign included, so 24 bytes is enough.
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end - buffer);
}

void appendDigits(char *at, int value, int width)
{
    // Writes exactly `width` digits from right to left, padding with zeros. Example: 7 with width
    // 2 gives "07". The value must be non-negative and fit in `width` digits.
    for (int i = width - 1; i >= 0; --i, value /= 10)
        at[i] = char('0' + value % 10);
}

// Local "YYYY-MM-DD HH:MM:SS" (rounded to the millisecond, then cut).
void appendCsvMoment(QByteArray &out, TDateTime moment)
{
    const dt::Date d = dt::decodeDate(moment);
    const dt::Time t = dt::decodeTime(moment);
    const auto twoDigits = [](int v) { return v >= 0 && v <= 99; };
    // Years 0..9999 and the other fields 0..99 fit the fixed widths. Anything else goes to the
    // snprintf path.
    if (d.year < 0 || d.year > 9999 || !twoDigits(d.month) || !twoDigits(d.day) ||
        !twoDigits(t.hour) || !twoDigits(t.minute) || !twoDigits(t.second)) {
        // Outside the usual widths: as printf pads and signs them.
        char buffer[80];
        const int n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", d.year,
                                    d.month, d.day, t.hour, t.minute, t.second);
        // The clamp copies at most the bytes that fit in the buffer, and nothing when snprintf
        // reports an error.
        out.append(buffer, qBound(0, n, int(sizeof buffer) - 1));
        return;
    }
    // "YYYY-MM-DD HH:MM:SS" is exactly 19 characters. No terminator is needed, because the append
    // takes the length.
    char buffer[19];
    appendDigits(buffer, d.year, 4);
    buffer[4] = '-';
    appendDigits(buffer + 5, d.month, 2);
    buffer[7] = '-';
    appendDigits(buffer + 8, d.day, 2);
    buffer[10] = ' ';
    appendDigits(buffer + 11, t.hour, 2);
    buffer[13] = ':';
    appendDigits(buffer + 14, t.minute, 2);
    buffer[16] = ':';
    appendDigits(buffer + 17, t.second, 2);
    out.append(buffer, sizeof buffer);
}

// As IniFile::formatReal writes it (15 significant digits, "." always, "0" for what is not a
// number), without going through a QString.
void appendCsvReal(QByteArray &out, double value)
{
    if (!std::isfinite(value))
        out += '0';
    else
        out += QByteArray::number(value, 'g', 15);
}

void writeCsv(Sink &s, const RecordWalk &walk)
{
    QByteArray header;
    // The header lists the field names in kConnectionFields order. The per-row writes below must
    // follow that same order.
    for (const FieldDef &f : kConnectionFields) {
        if (!header.isEmpty())
            header += ',';
        appendCsvText(header, QString::fromUtf8(f.name));
    }
    s.raw(header + "\r\n");
    walk([&](const TConnectionRecord &r) {
        // Fields are appended straight into the sink's block. done() at the end of the row writes
        // the block out once it is full.
        QByteArray &out = s.buffer();
        const auto integer = [&](qint64 v) {
            appendCsvInteger(out, v);
            out += ',';
        };
        const auto real = [&](double v) {
            appendCsvReal(out, v);
            out += ',';
        };
        const auto text = [&](const QString &v) {
            appendCsvText(out, v);
            out += ',';
        };
        const auto moment = [&](TDateTime v) {
            appendCsvMoment(out, v);
            out += ',';
        };
        // Each helper adds a trailing comma. The last field, the timestamp, is written without one
        // and ends the row.
        integer(r.id);
        text(r.user);
        text(r.conexiune);
        integer(r.vitezaConectare);
        moment(r.momentConectare);
        moment(r.momentDeconectare);
        // The duration is stored in days. It is rounded to milliseconds, then written as seconds.
        // Example: 0.5 days gives 43200000 ms, written as "43200".
        real(double(std::llround(r.durata * 86400000.0)) / 1000.0);
        text(r.fisierTarif);
        integer(r.impulsuri);
        real(r.costMC);
        real(r.costMA);
        text(r.monedaCalcul);
        text(r.monedaAfisare);
        integer(r.zecimaleMC);
        integer(r.zecimaleMA);
        integer(r.vitezaMedie);
        integer(r.vitezaMaxima);
        integer(r.vitezaMedieSend);
        integer(r.vitezaMaximaSend);
        integer(r.vitezaMedieReceive);
        integer(r.vitezaMaximaReceive);
        integer(r.bytesPrimiti);
        integer(r.bytesTransmisi);
        integer(r.traficTotal);
        text(r.ipClient);
        text(r.ipServer);
        integer(r.motivDeconectare);
        text(r.comentarii);
        integer(r.tag);
        appendCsvMoment(out, r.timestamp);
        out += "\r\n";
        s.done();
    });
}

} // namespace

QString HtmlCellText(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("&nbsp;");
    QString out = text;
    // "&" is replaced first, so the "&" inside the entities added afterwards is not escaped a
    // second time.
    out.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    out.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    out.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return out;
}

bool WriteListExport(QIODevice &out, ExportFormat format, const QList<int> &columns,
                     const RecordWalk &walk)
{
    Sink sink(out);
    if (format == ExportFormat::Html)
        writeHtml(sink, columns, walk);
    else
        writeCsv(sink, walk);
    // True only when every block written, this last one included. The destructor then has nothing
    // left to write.
    return sink.flush();
}

bool ExportListToFile(const QString &path, ExportFormat format, const QList<int> &columns,
                      const RecordWalk &walk, QString *error)
{
    // QSaveFile writes to a temporary file, and the target is replaced only when commit()
    // succeeds.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // A failed write skips commit(). In either failure case the temporary file is thrown away and
    // the old file is left as it was.
    if (!WriteListExport(file, format, columns, walk) || !file.commit()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}
