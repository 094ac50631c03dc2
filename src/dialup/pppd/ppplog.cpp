/*
 * Turns single lines of pppd's log into a PppLogLine the dial-up code can act on, and turns how
 * pppd ended into an error code and a short text. ParsePppLogLine switches on a line's first
 * character, so each line is tested only against the patterns that can match it. Only a 'C' line
 * that matched nothing, or a line whose first character no case handles, goes on to the search for
 * "authentication ". PppExitError and PppExitWords read the same exit status and connect-script
 * failure word: exit 8 with "BUSY" gives RasError::Busy and the text "pppd: exit 8, BUSY".
 */
#include "dialup/pppd/ppplog.h"

#include "dialup/dialupservice.h"

namespace {
bool startsWith(QStringView line, const char *prefix)
{
    return line.startsWith(QLatin1String(prefix));
}

// Skips `from` characters, trims, and returns the run up to the next blank: for "Using interface
// ppp0 x" from 16 it returns "ppp0".
QString wordAfter(QStringView line, qsizetype from)
{
    line = line.mid(from).trimmed();
    qsizetype end = 0;
    while (end < line.size() && !line[end].isSpace())
        ++end;
    return line.left(end).toString();
}
} // namespace

PppLogLine ParsePppLogLine(QStringView line)
{
    PppLogLine out;
    // Trimming first lets the exact comparison and the fixed offsets below work on lines with
    // leading blanks or a trailing newline.
    line = line.trimmed();
    if (line.isEmpty())
        return out;
    switch (line[0].unicode()) {
    case 'S':
        if (line == QLatin1String("Serial connection established."))
            out.kind = PppLogLine::DeviceConnected;
        return out;
    case 'C':
        if (startsWith(line, "Connect: ")) {
            out.kind = PppLogLine::DeviceConnected;
            // 9 is the length of "Connect: ", so "Connect: ppp0 <--> /dev/ttyUSB0" yields "ppp0".
            out.value = wordAfter(line, 9);
        } else if (startsWith(line, "CONNECT")) {
            bool ok = false;
            // "CONNECT 115200" gives 115200; a bare "CONNECT" or a non-numeric word leaves the
            // kind Other, so the line goes on to the authentication search.
            const quint32 speed = wordAfter(line, 7).toUInt(&ok);
            if (ok) {
                out.kind = PppLogLine::Speed;
                out.number = speed;
            }
        }
        if (out.kind != PppLogLine::Other)
            return out;
        break; // "CHAP authentication ..."
    case 'U':
        if (startsWith(line, "Using interface ")) {
            out.kind = PppLogLine::Interface;
            out.value = wordAfter(line, 16);
        }
        return out;
    case 'l':
        if (startsWith(line, "local  IP address ") || startsWith(line, "local IP address ")) {
            out.kind = PppLogLine::LocalAddress;
            // Both spellings put the value after the word "address", so its index plus 7 lands
            // just past it whether one or two blanks follow "local".
            out.value = wordAfter(line, line.indexOf(QLatin1String("address")) + 7);
        }
        return out;
    case 'r':
        if (startsWith(line, "remote IP address ")) {
            out.kind = PppLogLine::RemoteAddress;
            out.value = wordAfter(line, 18);
        }
        return out;
    case 'F':
        if (startsWith(line, "Failed (") && line.endsWith(QLatin1Char(')'))) {
            out.kind = PppLogLine::ConnectFailed;
            // Drops the 8 characters of "Failed (" and the closing bracket: "Failed (NO CARRIER)"
            // gives "NO CARRIER".
            out.value = line.mid(8, line.size() - 9).toString();
        }
        return out;
    default:
        break;
    }
    // "PAP authentication succeeded", "CHAP authentication failed: Access denied", and the
    // modem's answer echoed anywhere in a chat line ("... got it\nCONNECT 7200000").
    const qsizetype auth = line.indexOf(QLatin1String("authentication "));
    // The index must be above zero, so some word has to come before "authentication "; anything
    // after it other than "succeeded" or "failed" leaves the kind Other.
    if (auth > 0) {
        const QStringView rest = line.mid(auth + 15);
        if (rest.startsWith(QLatin1String("succeeded")))
            out.kind = PppLogLine::Authenticated;
        else if (rest.startsWith(QLatin1String("failed")))
            out.kind = PppLogLine::AuthFailed;
        return out;
    }
    return out;
}

int PppExitError(int exitStatus, bool crashed, const QString &connectFailure)
{
    // A pppd killed by a signal is reported as a lost port whatever the exit status holds.
    if (crashed)
        return RasError::PortDisconnected;
    switch (exitStatus) {
    case 0:
        return RasError::RemoteDisconnected;
    case 1:
        return RasError::Unknown;
    case 2:
    case 3:
        return RasError::DeviceInUse;
    case 4:
        return RasError::DeviceDoesNotExist;
    case 6:
    case 7:
        return RasError::DeviceInUse;
    case 8: {
        // Upper-casing makes the match case-blind: "busy" and "Busy" both give RasError::Busy; an
        // empty or unrecognised word gives DeviceError.
        const QString f = connectFailure.toUpper();
        if (f == QLatin1String("BUSY"))
            return RasError::Busy;
        if (f == QLatin1String("NO CARRIER"))
            return RasError::NoCarrier;
        if (f == QLatin1String("NO DIALTONE") || f == QLatin1String("NO DIAL TONE"))
            return RasError::NoDialTone;
        if (f == QLatin1String("NO ANSWER"))
            return RasError::NoAnswer;
        return RasError::DeviceError;
    }
    case 9:
    case 17:
    case 18:
        return RasError::DeviceError;
    case 10:
    case 15:
        return RasError::PppTimeout;
    case 11:
        return RasError::Unknown;
    case 16:
        return RasError::RemoteDisconnected;
    case 19:
        return RasError::AuthenticationFailed;
    default:
        return RasError::Unknown;
    }
}

QString PppExitWords(int exitStatus, bool crashed, const QString &connectFailure)
{
    QString words = crashed ? QStringLiteral("pppd: killed by a signal")
                            : QStringLiteral("pppd: exit %1").arg(exitStatus);
    // The failure word is appended only for status 8, the one status PppExitError refines with it.
    if (!crashed && exitStatus == 8 && !connectFailure.isEmpty())
        words += QStringLiteral(", ") + connectFailure;
    return words;
}
