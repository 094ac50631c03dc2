#pragma once

#include <QString>
#include <QStringView>

// What one line of pppd's log (with "logfd 1", and its connect script's output) means to us.
struct PppLogLine {
    enum Kind {
        Other,           // only logged
        DeviceConnected, // "Serial connection established.", "Connect: ppp0 <--> /dev/ttyUSB0"
        Interface,       // "Using interface ppp0": value = the interface
        Authenticated,   // "PAP authentication succeeded"
        AuthFailed,      // "CHAP authentication failed"
        LocalAddress,    // "local  IP address 10.0.0.2": value = the address
        RemoteAddress,   // "remote IP address 10.0.0.1"
        Speed,           // "CONNECT 115200": number = bits per second
        ConnectFailed,   // chat's "Failed (BUSY)": value = the word in brackets
    };
    Kind kind = Other;
    QString value;
    quint32 number = 0;
};

PppLogLine ParsePppLogLine(QStringView line);

// The dial-up error of a pppd that ended while dialing: its exit status (or a signal) and the
// last failure its connect script reported.
int PppExitError(int exitStatus, bool crashed, const QString &connectFailure);

// pppd's words for an exit status, for failure texts: "exit 8, BUSY".
QString PppExitWords(int exitStatus, bool crashed, const QString &connectFailure);

inline constexpr int kPppExitUserRequest = 5; // our own SIGTERM
inline constexpr int kPppExitPermission = 3;  // not allowed to run (group dip)
