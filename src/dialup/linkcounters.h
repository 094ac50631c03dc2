#pragma once

#include <QString>

struct LinkAddresses;

// The byte counters of one network interface, read from /sys/class/net/IFACE/statistics. The
// two files stay open, so one reading costs two small reads.
class LinkCounters {
public:
    LinkCounters() = default;
    ~LinkCounters();
    LinkCounters(const LinkCounters &) = delete;
    LinkCounters &operator=(const LinkCounters &) = delete;
    LinkCounters(LinkCounters &&other) noexcept;
    LinkCounters &operator=(LinkCounters &&other) noexcept;

    // False when the interface has no counters (or a bad name); the object is then closed.
    bool open(const QString &interfaceName);
    void close();
    bool isOpen() const { return m_tx >= 0 && m_rx >= 0; }
    const QString &interfaceName() const { return m_name; }
    // False when a file cannot be read any more (the interface went away).
    bool read(quint64 *sent, quint64 *received) const;

    // The folder that holds the interfaces; WIREPENNY_SYS_CLASS_NET replaces it in tests.
    static QString classNetDir();
    static bool interfaceExists(const QString &interfaceName);
    // A safe interface name: not empty, at most 15 bytes, no "/" and not "." or "..".
    static bool validName(const QString &interfaceName);

private:
    int m_tx = -1;
    int m_rx = -1;
    QString m_name;
};

// The local and peer IPv4 addresses of a point-to-point interface (pppN); false when it has
// none.
bool InterfaceAddresses(const QString &interfaceName, LinkAddresses *addresses);
