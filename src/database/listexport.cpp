#include "database/listexport.h"

#include "common/inifile.h"
#include "database/listcolumns.h"
#include "database/listtotals.h"

#include <QIODevice>
#include <QSaveFile>
#include <cmath>
#include <cstdio>

namespace {

// Writes in large blocks; remembers a failed write.
class Sink {
public:
    explicit Sink(QIODevice &out) : m_out(out) { m_buffer.reserve(kBlock + 4096); }
    ~Sink() { flush(); }
    void line(const QString &text)
    {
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
    bool flush()
    {
        if (!m_buffer.isEmpty()) {
            if (m_ok && m_out.write(m_buffer) != m_buffer.size())
                m_ok = false;
            m_buffer.clear();
        }
        return m_ok;
    }
    bool ok() const { return m_ok; }

private:
    static constexpr qsizetype kBlock = 1 << 16;
    QIODevice &m_out;
    QByteArray m_buffer;
    bool m_ok = true;
};

const char *alignText(int column)
{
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

void writeRule(Sink &s, const char *selector, std::initializer_list<const char *> properties)
{
    s.line(QString::fromUtf8(selector));
    s.line(QStringLiteral("\t{"));
    for (const char *p : properties)
        s.line(QString::fromUtf8(p));
    s.line(QStringLiteral("\t}"));
}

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

    ListTotals totals;
    int number = 0;
    walk([&](const TConnectionRecord &r) {
        totals.add(r);
        s.line(QStringLiteral("<tr>"));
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

QByteArray csvText(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.contains(',') || bytes.contains('"') || bytes.contains('\r') ||
        bytes.contains('\n')) {
        bytes.replace("\"", "\"\"");
        return '"' + bytes + '"';
    }
    return bytes;
}

QByteArray csvMoment(TDateTime moment)
{
    const dt::Date d = dt::decodeDate(moment);
    const dt::Time t = dt::decodeTime(moment);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day,
                  t.hour, t.minute, t.second);
    return QByteArray(buffer);
}

QByteArray csvReal(double value)
{
    return IniFile::formatReal(value).toLatin1();
}

void writeCsv(Sink &s, const RecordWalk &walk)
{
    QByteArray header;
    for (const FieldDef &f : kConnectionFields)
        header += (header.isEmpty() ? "" : ",") + csvText(QString::fromUtf8(f.name));
    s.raw(header + "\r\n");
    walk([&](const TConnectionRecord &r) {
        const QByteArray n = ",";
        QByteArray line;
        line.reserve(512);
        line += QByteArray::number(r.id) + n + csvText(r.user) + n + csvText(r.conexiune) + n +
                QByteArray::number(r.vitezaConectare) + n + csvMoment(r.momentConectare) + n +
                csvMoment(r.momentDeconectare) + n +
                csvReal(double(std::llround(r.durata * 86400000.0)) / 1000.0) + n +
                csvText(r.fisierTarif) + n + QByteArray::number(r.impulsuri) + n +
                csvReal(r.costMC) + n + csvReal(r.costMA) + n + csvText(r.monedaCalcul) + n +
                csvText(r.monedaAfisare) + n + QByteArray::number(r.zecimaleMC) + n +
                QByteArray::number(r.zecimaleMA) + n + QByteArray::number(r.vitezaMedie) + n +
                QByteArray::number(r.vitezaMaxima) + n + QByteArray::number(r.vitezaMedieSend) + n +
                QByteArray::number(r.vitezaMaximaSend) + n +
                QByteArray::number(r.vitezaMedieReceive) + n +
                QByteArray::number(r.vitezaMaximaReceive) + n + QByteArray::number(r.bytesPrimiti) +
                n + QByteArray::number(r.bytesTransmisi) + n + QByteArray::number(r.traficTotal) +
                n + csvText(r.ipClient) + n + csvText(r.ipServer) + n +
                QByteArray::number(r.motivDeconectare) + n + csvText(r.comentarii) + n +
                QByteArray::number(r.tag) + n + csvMoment(r.timestamp) + "\r\n";
        s.raw(line);
    });
}

} // namespace

QString HtmlCellText(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("&nbsp;");
    QString out = text;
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
    return sink.flush();
}

bool ExportListToFile(const QString &path, ExportFormat format, const QList<int> &columns,
                      const RecordWalk &walk, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (!WriteListExport(file, format, columns, walk) || !file.commit()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}
