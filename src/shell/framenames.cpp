/*
 * Adds function, source file and line to the backtrace frames of the program itself, using libdw
 * when built with it; otherwise the report passes unchanged. NameFrames reads the program path and
 * build ID from the report's header and opens that program's debugging information once through
 * Program. It then appends a name to each matching frame line after the "Backtrace:" marker.
 * Program drops a module whose build ID differs, so usable() turns false and the text comes back
 * as it was.
 */
#include "shell/framenames.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#ifdef WIREPENNY_HAVE_LIBDW

#include <cxxabi.h>
#include <elfutils/libdwfl.h>
#include <memory>

namespace {

// The first line of the form "key: value", with the key escaped so its characters match literally;
// empty when there is none.
QString headerValue(const QString &text, const QString &key)
{
    const QRegularExpression line(QStringLiteral("^") + QRegularExpression::escape(key) +
                                      QStringLiteral(": (.*)$"),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = line.match(text);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// Falls back to the raw name when demangling fails, as for a C name. The buffer is freed by the
// unique_ptr.
QString demangled(const char *name)
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> plain(
        abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return QString::fromUtf8(status == 0 && plain ? plain.get() : name);
}

// The program's debugging information, opened once per report.
class Program {
public:
    explicit Program(const QString &path, const QString &buildId)
    {
        static const Dwfl_Callbacks callbacks = {
            dwfl_build_id_find_elf,
            dwfl_standard_find_debuginfo,
            dwfl_offline_section_address,
            nullptr,
        };
        // The program file is reported offline under a fixed module name. dwfl_report_end closes
        // the reporting, which is needed before the module can be queried.
        m_dwfl = dwfl_begin(&callbacks);
        if (m_dwfl == nullptr)
            return;
        const QByteArray file = QFile::encodeName(path);
        m_module = dwfl_report_offline(m_dwfl, "program", file.constData(), -1);
        dwfl_report_end(m_dwfl, nullptr, nullptr);
        if (m_module == nullptr)
            return;
        // Another build at the same place would name the wrong functions.
        const unsigned char *bits = nullptr;
        GElf_Addr where = 0;
        const int length = dwfl_module_build_id(m_module, &bits, &where);
        // The comparison is exact, so the report's ID matches only in the lowercase hex that toHex
        // gives.
        if (length <= 0 ||
            QByteArray(reinterpret_cast<const char *>(bits), length).toHex() != buildId.toLatin1())
            m_module = nullptr;
    }
    // Ending the session also frees the module, which belongs to m_dwfl.
    ~Program()
    {
        if (m_dwfl != nullptr)
            dwfl_end(m_dwfl);
    }
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    bool usable() const { return m_module != nullptr; }

    // "function at file:line" for an offset into the program; empty when unknown.
    QString name(quint64 offset) const
    {
        GElf_Addr bias = 0;
        if (dwfl_module_getelf(m_module, &bias) == nullptr)
            return {};
        // A return address points after the call; the call itself is one byte before.
        const GElf_Addr address = bias + offset - (offset > 0 ? 1 : 0);
        GElf_Off symbolOffset = 0;
        GElf_Sym symbol;
        const char *function = dwfl_module_addrinfo(m_module, address, &symbolOffset, &symbol,
                                                    nullptr, nullptr, nullptr);
        QString text;
        if (function != nullptr)
            text = demangled(function);
        if (Dwfl_Line *line = dwfl_module_getsrc(m_module, address)) {
            int number = 0;
            if (const char *source =
                    dwfl_lineinfo(line, nullptr, &number, nullptr, nullptr, nullptr)) {
                // Only the last path component of the source file is kept.
                const QString file = QString::fromUtf8(source).section(QLatin1Char('/'), -1);
                text += (text.isEmpty() ? QString() : QStringLiteral(" at ")) + file +
                        QLatin1Char(':') + QString::number(number);
            }
        }
        return text;
    }

private:
    Dwfl *m_dwfl = nullptr;
    Dwfl_Module *m_module = nullptr;
};

} // namespace

bool FrameNamesAvailable()
{
    return true;
}

QString NameFrames(const QString &reportText)
{
    const QString path = headerValue(reportText, QStringLiteral("Program"));
    const QString buildId = headerValue(reportText, QStringLiteral("Build ID"));
    // 12 is the length of "\nBacktrace:\n"; the lines after it are rewritten, and everything up to
    // it is kept as is.
    const qsizetype backtrace = reportText.indexOf(QStringLiteral("\nBacktrace:\n"));
    if (path.isEmpty() || buildId.isEmpty() || backtrace < 0)
        return reportText;
    const Program program(path, buildId);
    if (!program.usable())
        return reportText;

    // "binary(+0x1a2b)[0x55d0c0de1a2b]": a frame of a binary without exported names.
    static const QRegularExpression frame(
        QStringLiteral("^([^(\\[]+)\\(\\+0x([0-9a-f]+)\\)\\s*\\[0x[0-9a-f]+\\]$"));
    const QString programName = path.section(QLatin1Char('/'), -1);
    QStringList lines = reportText.mid(backtrace + 12).split(QLatin1Char('\n'));
    for (QString &line : lines) {
        const QRegularExpressionMatch m = frame.match(line);
        // The frames of the program itself; libraries name their exported functions already.
        if (!m.hasMatch() || m.captured(1).section(QLatin1Char('/'), -1) != programName)
            continue;
        const QString name = program.name(m.captured(2).toULongLong(nullptr, 16));
        if (!name.isEmpty())
            line += QStringLiteral(" ") + name;
    }
    return reportText.left(backtrace + 12) + lines.join(QLatin1Char('\n'));
}

#else

bool FrameNamesAvailable()
{
    return false;
}

// Without libdw the report is returned exactly as given.
QString NameFrames(const QString &reportText)
{
    return reportText;
}

#endif
