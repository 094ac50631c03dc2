/*
 * Reads an interface's byte counters from its sysfs statistics files through two descriptors that
 * LinkCounters owns and keeps open; the class can be moved but not copied. InterfaceAddresses
 * finds the IPv4 addresses of an interface through getifaddrs. validName is checked before any
 * path is built from an interface name.
 */
#include "dialup/linkcounters.h"

#include "dialup/dialupservice.h"

#include <QFileInfo>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

namespace {
int openCounter(const QString &dir, const char *file)
{
    const QByteArray path =
        (dir + QLatin1String("/statistics/") + QLatin1String(file)).toLocal8Bit();
    // O_CLOEXEC keeps the descriptor out of child processes; the result is -1 on failure.
    return ::open(path.constData(), O_RDONLY | O_CLOEXEC);
}

bool readCounter(int fd, quint64 *value)
{
    char buf[32];
    ssize_t n;
    do {
        // pread at offset 0 rereads the file from its start on the same descriptor each time, so
        // no seek is needed; a signal interruption is retried. One byte is kept free for the
        // terminator.
        n = ::pread(fd, buf, sizeof buf - 1, 0);
    } while (n < 0 && errno == EINTR);
    if (n <= 0)
        return false;
    buf[n] = '\0';
    char *end = nullptr;
    // strtoull stops at the trailing newline; end == buf means no digits were found.
    const unsigned long long v = std::strtoull(buf, &end, 10);
    if (end == buf)
        return false;
    *value = v;
    return true;
}

QString ipv4(const sockaddr *sa)
{
    // Null, or any family other than IPv4, yields an empty string.
    if (!sa || sa->sa_family != AF_INET)
        return {};
    char text[INET_ADDRSTRLEN] = {};
    const auto *in = reinterpret_cast<const sockaddr_in *>(sa);
    if (!inet_ntop(AF_INET, &in->sin_addr, text, sizeof text))
        return {};
    return QString::fromLatin1(text);
}
} // namespace

LinkCounters::~LinkCounters()
{
    close();
}

LinkCounters::LinkCounters(LinkCounters &&other) noexcept
    : m_tx(other.m_tx), m_rx(other.m_rx), m_name(std::move(other.m_name))
{
    // The moved-from object is left closed so its destructor does not close descriptors now owned
    // here.
    other.m_tx = other.m_rx = -1;
}

LinkCounters &LinkCounters::operator=(LinkCounters &&other) noexcept
{
    // Without this check a self-move would close the descriptors before taking them.
    if (this != &other) {
        close();
        m_tx = other.m_tx;
        m_rx = other.m_rx;
        m_name = std::move(other.m_name);
        other.m_tx = other.m_rx = -1;
    }
    return *this;
}

bool LinkCounters::open(const QString &interfaceName)
{
    close();
    if (!validName(interfaceName))
        return false;
    const QString dir = classNetDir() + QLatin1Char('/') + interfaceName;
    m_tx = openCounter(dir, "tx_bytes");
    m_rx = openCounter(dir, "rx_bytes");
    // Both files must open; if only one did, close() releases it.
    if (!isOpen()) {
        close();
        return false;
    }
    m_name = interfaceName;
    return true;
}

void LinkCounters::close()
{
    if (m_tx >= 0)
        ::close(m_tx);
    if (m_rx >= 0)
        ::close(m_rx);
    m_tx = m_rx = -1;
    m_name.clear();
}

bool LinkCounters::read(quint64 *sent, quint64 *received) const
{
    quint64 tx = 0;
    quint64 rx = 0;
    // The outputs are written only after both reads succeed.
    if (!isOpen() || !readCounter(m_tx, &tx) || !readCounter(m_rx, &rx))
        return false;
    *sent = tx;
    *received = rx;
    return true;
}

QString LinkCounters::classNetDir()
{
    const QByteArray dir = qgetenv("WIREPENNY_SYS_CLASS_NET");
    // An unset or empty variable gives the system folder.
    return dir.isEmpty() ? QStringLiteral("/sys/class/net") : QString::fromLocal8Bit(dir);
}

bool LinkCounters::interfaceExists(const QString &interfaceName)
{
    return validName(interfaceName) &&
           QFileInfo::exists(classNetDir() + QLatin1Char('/') + interfaceName);
}

bool LinkCounters::validName(const QString &interfaceName)
{
    // Together the checks keep a built path inside classNetDir(): no separator, no current or
    // parent folder, and a name within the kernel's interface-name limit.
    return !interfaceName.isEmpty() && interfaceName.toLocal8Bit().size() < IFNAMSIZ &&
           !interfaceName.contains(QLatin1Char('/')) && interfaceName != QLatin1String(".") &&
           interfaceName != QLatin1String("..");
}

bool InterfaceAddresses(const QString &interfaceName, LinkAddresses *addresses)
{
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    const QByteArray wanted = interfaceName.toLocal8Bit();
    bool found = false;
    for (ifaddrs *a = list; a; a = a->ifa_next) {
        // Only the first IPv4 entry for the interface counts.
        if (!a->ifa_name || wanted != a->ifa_name || !a->ifa_addr ||
            a->ifa_addr->sa_family != AF_INET)
            continue;
        addresses->client = ipv4(a->ifa_addr);
        // The peer address exists only on point-to-point links; otherwise server is left as it
        // was.
        if (a->ifa_flags & IFF_POINTOPOINT)
            addresses->server = ipv4(a->ifa_dstaddr);
        found = !addresses->client.isEmpty();
        break;
    }
    // Freed on every path that follows a successful getifaddrs.
    freeifaddrs(list);
    return found;
}
