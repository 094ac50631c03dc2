#pragma once

#include "dialup/dialupservice.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// How a simulated line moves data while it is up: either a browsing pattern (page loads with
// idle pauses between them) or a constant number of bytes per second each way.
struct SimTraffic {
    bool browsing = true;
    quint32 down = 0; // bytes per second received
    quint32 up = 0;   // bytes per second sent

    static SimTraffic constant(quint32 down, quint32 up) { return {false, down, up}; }
    QString toText() const;
    static bool fromText(const QString &text, SimTraffic *traffic);
    // Bytes moved during second `second` of the link (0 = the first second).
    void bytesInSecond(qint64 second, quint32 *received, quint32 *sent) const;
};

// One outcome of a dial attempt: 0 = answers, else the error code the dial fails with.
bool ParseSimOutcome(const QString &text, QList<int> *outcome);
QString SimOutcomeText(const QList<int> &outcome);

struct SimEntry {
    QString name;
    DialupEntry entry; // deviceType is filled from the device list when read
    DialupCredentials credentials;
    QList<int> outcome{0}; // one per attempt; the last one repeats
    int answerMs = 3000;   // from dialing to the device-connected state
    quint32 connectSpeed = 56000;
    SimTraffic traffic;
};

// The simulator's phone book: an INI file, one section per entry in phone-book order, readable
// by its owner only since it holds passwords. A first start without the file writes two demo
// entries. Changes made to the file by hand are picked up on the next read.
class SimPhoneBook {
public:
    explicit SimPhoneBook(QString path);

    const QString &path() const { return m_path; }
    const QList<SimEntry> &entries();
    SimEntry *find(const QString &name); // case-insensitive, as entry names are
    int indexOf(const QString &name);
    // False when the file cannot be written; the change stays in memory.
    bool add(const SimEntry &entry);
    bool remove(const QString &name);
    bool rename(const QString &oldName, const QString &newName);
    bool save();

    static QList<SimEntry> demoEntries();
    static QString defaultDevice();

private:
    void load();
    void refreshIfChanged();
    QString stamp() const;

    QString m_path;
    QList<SimEntry> m_entries;
    QString m_stamp;
};
