#include "watchdog/sessionwatch.h"

#include <QDir>
#include <QFile>
#include <algorithm>

SessionWatch::SessionWatch() : SessionWatch(QString::fromLocal8Bit(qgetenv("XDG_SESSION_ID")))
{
}

SessionWatch::SessionWatch(const QString &sessionId, const QString &recordFolder)
    : m_folder(recordFolder)
{
    // The id comes from the environment and names a file: logind's ids are short words of
    // letters and digits ("2", "c1"); anything else is not watched.
    // (Checked by hand: a regular expression would load its library into the watchdog.)
    const bool plain = !sessionId.isEmpty() && sessionId.size() <= 64 &&
                       std::all_of(sessionId.begin(), sessionId.end(), [](QChar c) {
                           return c.isDigit() || (c.toLatin1() >= 'a' && c.toLatin1() <= 'z') ||
                                  (c.toLatin1() >= 'A' && c.toLatin1() <= 'Z') ||
                                  c == QLatin1Char('_') || c == QLatin1Char('-');
                       });
    if (plain)
        m_id = sessionId;
}

SessionWatch::State SessionWatch::check() const
{
    if (m_id.isEmpty())
        return State::Unknown;
    QFile record(m_folder + QLatin1Char('/') + m_id);
    if (!record.open(QIODevice::ReadOnly)) {
        // No record while logind's folder is there: the session is over. No folder: no logind.
        return QDir(m_folder).exists() ? State::Gone : State::Unknown;
    }
    // A record is a few hundred bytes; a bound keeps a strange file from costing anything.
    const QByteArray text = record.read(64 * 1024);
    for (const QByteArray &line : text.split('\n')) {
        if (line.startsWith("STATE="))
            return line.mid(6).trimmed() == "closing" ? State::Closing : State::Live;
    }
    // logind writes the record anew (temporary file, rename); one without a state yet is live.
    return State::Live;
}
