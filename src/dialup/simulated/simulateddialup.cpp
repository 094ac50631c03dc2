/*
 * Simulated dial-up backend: phone-book calls go to SimPhoneBook, which keeps entries on disk,
 * while dials live only in memory as Link records keyed by handle in m_links. dial() turns the
 * entry's next outcome into a timed list of remote-access states, shifts it to the current
 * monotonic time, and runDueSteps applies each step once its time has come, from dial itself, from
 * state() or from tick(), posting it as an event. updateTimer keeps one single-shot timer armed
 * for the earliest pending step. Traffic is counted lazily by settleTraffic when statistics are
 * read or on tick. control() parses text commands that bring lines up or down and edit entries.
 */
#include "dialup/simulated/simulateddialup.h"

#include "common/clock.h"
#include "common/paths.h"
#include "dialup/simulated/simcontrol.h"

namespace {
// Server side of every link's address pair; the client side comes from the same 192.0.2 block in
// runDueSteps and cmdUp.
const QString kServerAddress = QStringLiteral("192.0.2.1");

// A new list is built on each call. An entry whose device matches neither name cannot be dialed:
// deviceTypeOf gives an empty type and dial refuses it.
QList<DialupDevice> simDevices()
{
    return {{QStringLiteral("Simulated modem"), QStringLiteral("modem")},
            {QStringLiteral("Simulated ISDN"), QStringLiteral("isdn")}};
}

// Case-insensitive match, e.g. "simulated MODEM" gives "modem"; an unknown or empty name gives an
// empty string.
QString deviceTypeOf(const QString &device)
{
    for (const DialupDevice &d : simDevices()) {
        if (d.name.compare(device, Qt::CaseInsensitive) == 0)
            return d.type;
    }
    return {};
}

// Removes CR and LF anywhere in the text, not only at the ends, so "a\r\nb" becomes "ab"; keeps
// stored credentials and echoed command words on one line.
QString oneLine(QString text)
{
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}
} // namespace

SimulatedDialupService::SimulatedDialupService(const QString &phoneBookPath, QObject *parent)
    : DialupService(parent),
      m_book(phoneBookPath.isEmpty() ? defaultPhoneBookPath() : phoneBookPath)
{
    m_timer.setTimerType(Qt::CoarseTimer);
    // Single-shot: updateTimer rearms it after every wake-up, so at most one wake-up is ever
    // pending.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SimulatedDialupService::tick);
}

SimulatedDialupService::~SimulatedDialupService() = default;

QString SimulatedDialupService::defaultPhoneBookPath()
{
    return Paths::settingsFolder() + QStringLiteral("/WPSimPhoneBook.dat");
}

// ---- phone book -----------------------------------------------------------------------------

QStringList SimulatedDialupService::entries()
{
    // Names come in phone-book order; per the phone book's contract, reading entries picks up
    // edits made to the file by hand.
    QStringList names;
    for (const SimEntry &e : m_book.entries())
        names.append(e.name);
    return names;
}

bool SimulatedDialupService::readEntry(const QString &name, DialupEntry *entry)
{
    const SimEntry *e = m_book.find(name);
    if (!e)
        return false;
    *entry = e->entry;
    // The type is never stored; it is derived from the device on each read, so it is empty for a
    // device the simulator does not offer.
    entry->deviceType = deviceTypeOf(e->entry.deviceName);
    return true;
}

bool SimulatedDialupService::writeEntry(const QString &name, const DialupEntry &entry)
{
    SimEntry *e = m_book.find(name);
    if (!e)
        return false;
    // An empty device in the incoming entry keeps the stored one, so a caller that leaves the
    // device blank does not wipe it.
    const QString device = entry.deviceName.isEmpty() ? e->entry.deviceName : entry.deviceName;
    e->entry = entry;
    e->entry.deviceName = device;
    e->entry.deviceType.clear(); // follows from the device
    // The entry was changed in place before saving, so it stays changed in memory even when this
    // returns false.
    return m_book.save();
}

bool SimulatedDialupService::wellFormedName(const QString &name)
{
    // Rules: not empty, no leading or trailing whitespace, at most 256 characters, no leading dot.
    // E.g. " Home" and ".home" fail, "Home.net" passes.
    const QString t = name.trimmed();
    if (t.isEmpty() || t != name || t.size() > 256 || t.startsWith(QLatin1Char('.')))
        return false;
    // Besides path and wildcard characters, the set holds the brackets, = and ; used by INI
    // syntax, which the phone book is stored in.
    static const QString kForbidden = QStringLiteral("[]\\/:*?\"<>|=;");
    for (const QChar c : t) {
        if (c.category() == QChar::Other_Control || kForbidden.contains(c))
            return false;
    }
    return true;
}

bool SimulatedDialupService::validateNewName(const QString &name)
{
    return wellFormedName(name) && m_book.indexOf(name) < 0;
}

bool SimulatedDialupService::createEntry(const QString &name, const DialupEntry &entry,
                                         const DialupCredentials &credentials)
{
    // Checked here as well as in cmdAdd, so every caller of createEntry gets the same name rules.
    if (!validateNewName(name))
        return false;
    SimEntry e;
    e.name = name;
    e.entry = entry;
    e.entry.deviceType.clear();
    // A blank device gets the phone book's default, so the new entry can be dialed.
    if (e.entry.deviceName.isEmpty())
        e.entry.deviceName = SimPhoneBook::defaultDevice();
    e.credentials = {oneLine(credentials.userName), oneLine(credentials.password)};
    // False means the file was not written; the entry is still added in memory.
    return m_book.add(e);
}

bool SimulatedDialupService::renameEntry(const QString &oldName, const QString &newName)
{
    const int at = m_book.indexOf(oldName);
    if (at < 0 || !wellFormedName(newName))
        return false;
    const int other = m_book.indexOf(newName);
    // Renaming to the same name in other letters is allowed: for "home" to "Home", indexOf("Home")
    // finds the entry itself, so other equals at.
    if (other >= 0 && other != at)
        return false;
    // The stored spelling is used from here on, since links and the attempt counter hold that
    // exact spelling, not the caller's.
    const QString was = m_book.entries().at(at).name;
    if (!m_book.rename(was, newName))
        return false;
    // Open links follow the new name so linkOfEntry and cmdList still find them.
    for (auto &[handle, link] : m_links) {
        if (link.entryName == was)
            link.entryName = newName;
    }
    // take() gives 0 when no counter exists, and a count of 0 behaves in nextOutcome exactly like
    // a missing one.
    m_attempts.insert(newName.toLower(), m_attempts.take(was.toLower()));
    return true;
}

bool SimulatedDialupService::deleteEntry(const QString &name)
{
    // Dropping the counter means a later entry of the same name starts again at its first outcome.
    m_attempts.remove(name.toLower());
    return m_book.remove(name);
}

bool SimulatedDialupService::readCredentials(const QString &name, DialupCredentials *credentials)
{
    const SimEntry *e = m_book.find(name);
    if (!e)
        return false;
    *credentials = e->credentials;
    return true;
}

bool SimulatedDialupService::writeCredentials(const QString &name,
                                              const DialupCredentials &credentials)
{
    SimEntry *e = m_book.find(name);
    if (!e)
        return false;
    // Same line-break stripping as createEntry; the change stays in memory if saving fails.
    e->credentials = {oneLine(credentials.userName), oneLine(credentials.password)};
    return m_book.save();
}

QList<DialupCountry> SimulatedDialupService::countries()
{
    // Fixed list; in every row both numbers equal the country's calling code.
    return {{QStringLiteral("Austria"), 43, 43},
            {QStringLiteral("France"), 33, 33},
            {QStringLiteral("Germany"), 49, 49},
            {QStringLiteral("Hungary"), 36, 36},
            {QStringLiteral("Italy"), 39, 39},
            {QStringLiteral("Moldova"), 373, 373},
            {QStringLiteral("Romania"), 40, 40},
            {QStringLiteral("United Kingdom"), 44, 44},
            {QStringLiteral("United States of America"), 1, 1}};
}

QList<DialupDevice> SimulatedDialupService::devices()
{
    return simDevices();
}

// ---- dialing --------------------------------------------------------------------------------

SimulatedDialupService::Link *SimulatedDialupService::linkOf(DialHandle handle)
{
    const auto it = m_links.find(handle);
    // Null for a handle never issued or already hung up.
    return it == m_links.end() ? nullptr : &it->second;
}

SimulatedDialupService::Link *SimulatedDialupService::linkOfEntry(const QString &name)
{
    // Case-insensitive; dial and cmdUp refuse a second link for an entry, so the first match is
    // the only one.
    for (auto &[handle, link] : m_links) {
        if (link.entryName.compare(name, Qt::CaseInsensitive) == 0)
            return &link;
    }
    return nullptr;
}

bool SimulatedDialupService::deviceBusy(const QString &device) const
{
    // Any link counts, including a failed dial not yet hung up, so a failure keeps its device busy
    // until hangUp or sim drop.
    for (const auto &[handle, link] : m_links) {
        if (link.device.compare(device, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

DialHandle SimulatedDialupService::newHandle()
{
    // Handles start at 1 and are never reused by this object; 0 is left for refusals in dial.
    return ++m_lastHandle;
}

int SimulatedDialupService::nextOutcome(const SimEntry &entry)
{
    // The counter is created at 0 on first use. Capping at the last index makes the last outcome
    // repeat: with {676, 676, 0} dials one and two fail with 676 and every later dial answers. An
    // empty list gives index -1, and value() then returns 0, so the dial answers.
    int &made = m_attempts[entry.name.toLower()];
    const int at = std::min<int>(made, int(entry.outcome.size()) - 1);
    ++made;
    return entry.outcome.value(at, 0);
}

std::vector<SimulatedDialupService::Step> SimulatedDialupService::plan(const SimEntry &entry,
                                                                       int outcome) const
{
    // Delays between states, in milliseconds, roughly as a modem dial goes.
    std::vector<Step> steps;
    // Running time from the start of the dial; each step stores the sum of delays so far. For a
    // dial that answers with answerMs 3000: ConnectDevice at 500, DeviceConnected at 3500,
    // Authenticate at 4000, Connected at 6800.
    qint64 t = 0;
    const auto add = [&](qint64 delay, int number, bool error = false) {
        t += delay;
        steps.push_back({t, number, error});
    };
    add(0, RasState::OpenPort);
    add(200, RasState::PortOpened);
    add(300, RasState::ConnectDevice);
    // These failures replace the answer: NoDialTone ends at 2500 ms, Busy at 3000, NoAnswer at
    // 30500.
    switch (outcome) {
    case RasError::NoDialTone:
        add(2000, outcome, true);
        return steps;
    case RasError::Busy:
        add(2500, outcome, true);
        return steps;
    case RasError::NoAnswer:
        add(30000, outcome, true);
        return steps;
    default:
        break;
    }
    // Codes other than success and the two later failures end at answer time instead, e.g. at 3500
    // ms with answerMs 3000.
    if (outcome != 0 && outcome != RasError::AuthenticationFailed &&
        outcome != RasError::PppTimeout) {
        add(entry.answerMs, outcome, true); // other codes: the call fails instead of answering
        return steps;
    }
    add(entry.answerMs, RasState::DeviceConnected);
    add(100, RasState::AllDevicesConnected);
    add(400, RasState::Authenticate);
    // Fails 1500 ms into authentication, at 5500 ms with answerMs 3000.
    if (outcome == RasError::AuthenticationFailed) {
        add(1500, outcome, true);
        return steps;
    }
    add(1200, RasState::AuthNotify);
    add(500, RasState::AuthProject);
    // Fails after projection, at 10700 ms with answerMs 3000.
    if (outcome == RasError::PppTimeout) {
        add(5000, outcome, true);
        return steps;
    }
    add(800, RasState::Authenticated);
    add(300, RasState::Connected);
    return steps;
}

DialStart SimulatedDialupService::dial(const QString &entryName)
{
    const SimEntry *entry = m_book.find(entryName);
    // A refusal has handle 0 and the code with its text; no link is created and no attempt is
    // counted.
    const auto refuse = [](int code) { return DialStart{0, code, RasStateText(code)}; };
    if (!entry)
        return refuse(RasError::EntryNotFound);
    if (linkOfEntry(entry->name))
        return refuse(RasError::PortAlreadyOpen);
    // An unknown device is refused with the same code as a busy one.
    if (deviceTypeOf(entry->entry.deviceName).isEmpty() || deviceBusy(entry->entry.deviceName))
        return refuse(RasError::DeviceInUse);

    // Read once so the shifted step times and the first runDueSteps call agree.
    const qint64 now = Clock::monotonicMs();
    Link link;
    link.handle = newHandle();
    link.entryName = entry->name;
    link.device = entry->entry.deviceName;
    link.ours = true;
    link.speed = entry->connectSpeed;
    link.traffic = entry->traffic;
    // The attempt is counted here, at dial time, even if the dial is hung up before any failure
    // shows.
    link.steps = plan(*entry, nextOutcome(*entry));
    // Plan times are relative to the start; this makes them monotonic-clock times.
    for (Step &s : link.steps)
        s.atMs += now;
    // A reference into a std::map stays valid while other links are added or erased.
    auto &stored = m_links[link.handle] = std::move(link);
    // The OpenPort step is due at exactly now, so its event is posted before dial returns.
    runDueSteps(stored, now);
    updateTimer();
    return {stored.handle, 0, {}};
}

void SimulatedDialupService::runDueSteps(Link &link, qint64 nowMs)
{
    // Several steps can fire in one call when nobody woke the service: state() read 4000 ms after
    // a dial with answerMs 3000 runs every step through Authenticate.
    while (link.next < link.steps.size() && link.steps[link.next].atMs <= nowMs) {
        const Step step = link.steps[link.next++];
        if (step.error) {
            // An error leaves state at the last state reached, so state() can report ConnectDevice
            // together with Busy.
            link.error = step.number;
        } else {
            link.state = step.number;
            if (step.number == RasState::Connected) {
                // The scheduled time, not the time of processing, so traffic counts from when
                // Connected was due even if handled late.
                link.connectedAtMs = step.atMs;
                // Cycles through .10 to .249: counter 0 gives .10, 239 gives .249, 240 gives .10
                // again.
                link.clientIp = QStringLiteral("192.0.2.%1").arg(10 + m_addressCounter++ % 240);
            }
        }
        post(link, step.number, step.error, DialEventKind::Dial);
    }
}

void SimulatedDialupService::settleTraffic(Link &link, qint64 nowMs)
{
    // Nothing is counted before Connected.
    if (link.state != RasState::Connected || link.connectedAtMs < 0)
        return;
    // Whole seconds only: 2.9 s connected counts as 2.
    const qint64 elapsed = (nowMs - link.connectedAtMs) / 1000;
    // countedSeconds holds the seconds already added, so each second is counted once however often
    // this runs.
    if (elapsed <= link.countedSeconds)
        return;
    if (!link.traffic.browsing) {
        // E.g. three new seconds at 5000 bytes down add 15000 received.
        const auto n = quint64(elapsed - link.countedSeconds);
        link.received += n * link.traffic.down;
        link.sent += n * link.traffic.up;
    } else {
        // Browsing varies from second to second, so each second is asked of bytesInSecond by its
        // index from connection.
        for (qint64 s = link.countedSeconds; s < elapsed; ++s) {
            quint32 down = 0;
            quint32 up = 0;
            link.traffic.bytesInSecond(s, &down, &up);
            link.received += down;
            link.sent += up;
        }
    }
    link.countedSeconds = elapsed;
}

void SimulatedDialupService::post(const Link &link, int number, bool error, DialEventKind kind)
{
    if (!link.ours)
        return; // another program's dial: its states go to that program
    // Links from cmdUp never post, since their ours flag stays false.
    postStateEvent({link.handle, link.entryName, number, RasStateText(number), kind, error});
}

bool SimulatedDialupService::hangUp(DialHandle handle, bool reportStates, int limitMs)
{
    Q_UNUSED(limitMs); // a simulated line is down at once
    const auto it = m_links.find(handle);
    if (it == m_links.end())
        return false;
    // Only links from dial() actually post, through post().
    if (reportStates)
        post(it->second, RasState::Disconnected, false, DialEventKind::HangUp);
    // Erasing frees the entry and device at once for the next dial.
    m_links.erase(it);
    updateTimer();
    return true;
}

HandleState SimulatedDialupService::state(DialHandle handle)
{
    Link *link = linkOf(handle);
    if (!link)
        return {};
    const size_t next = link->next;
    // Steps are run here too, so a caller polling state() sees current states even with the timer
    // switched off.
    runDueSteps(*link, Clock::monotonicMs());
    // The timer is recomputed only if a step ran, since only then can the earliest due time
    // change.
    if (link->next != next)
        updateTimer();
    // An unknown handle gives a default-constructed HandleState.
    return {link->state, link->error};
}

QList<ActiveConnection> SimulatedDialupService::activeConnections()
{
    QList<ActiveConnection> out;
    // Dialing, failed and cmdUp links are listed too, not only connected ones.
    for (const auto &[handle, link] : m_links)
        out.append({link.entryName, handle});
    return out;
}

bool SimulatedDialupService::addresses(DialHandle handle, LinkAddresses *addresses)
{
    const Link *link = linkOf(handle);
    // Only after Connected, when the client address has been set.
    if (!link || link->state != RasState::Connected)
        return false;
    *addresses = {link->clientIp, kServerAddress};
    return true;
}

bool SimulatedDialupService::statistics(DialHandle handle, LinkStatistics *statistics)
{
    Link *link = linkOf(handle);
    if (!link || link->state != RasState::Connected)
        return false;
    const qint64 now = Clock::monotonicMs();
    // Bytes cover whole seconds only, while the duration is exact milliseconds since connection.
    settleTraffic(*link, now);
    *statistics = {link->sent, link->received, link->speed, now - link->connectedAtMs};
    return true;
}

void SimulatedDialupService::tick()
{
    const qint64 now = Clock::monotonicMs();
    for (auto &[handle, link] : m_links) {
        runDueSteps(link, now);
        settleTraffic(link, now);
    }
    updateTimer();
}

void SimulatedDialupService::setTickInterval(int ms)
{
    // Negative values count as 0, which stops the timer.
    m_tickMs = std::max(0, ms);
    updateTimer();
}

void SimulatedDialupService::updateTimer()
{
    // The earliest state still to come on any line.
    qint64 due = -1;
    for (const auto &[handle, link] : m_links) {
        // Earliest pending step across all links; -1 when no link has one.
        if (link.next < link.steps.size() && (due < 0 || link.steps[link.next].atMs < due))
            due = link.steps[link.next].atMs;
    }
    // On the system clock a line with nothing pending, idle or connected, needs no wake-up; on a
    // manual clock polling goes on while any link exists.
    if (m_tickMs == 0 || m_links.empty() || (due < 0 && !Clock::isManual())) {
        m_timer.stop();
        return;
    }
    // A manual clock moves without telling anyone: it is polled.
    const qint64 wait =
        Clock::isManual() ? m_tickMs : std::max<qint64>(due - Clock::monotonicMs(), 0);
    // Capped at one day so the value fits the int QTimer takes; a NoAnswer step 30 s away gives
    // 30000.
    m_timer.start(int(std::min<qint64>(wait, 24 * 3600 * 1000)));
}

// ---- outside control ------------------------------------------------------------------------

bool SimulatedDialupService::startControlServer()
{
    // Created once, owned by this service, and reused; listen is tried again on each call.
    if (!m_server)
        m_server = new SimControlServer(this, this);
    return m_server->listen();
}

QString SimulatedDialupService::control(const QStringList &args, bool *ok)
{
    *ok = false;
    const QString usage =
        QStringLiteral("usage: sim up|drop|traffic|outcome|add|remove NAME ..., or sim list");
    if (args.isEmpty())
        return usage;
    // Only the command word is case-insensitive; names and values pass on as given.
    const QString cmd = args.first().toLower();
    const QStringList rest = args.mid(1);
    if (cmd == QLatin1String("list")) {
        *ok = true;
        return cmdList();
    }
    // Checked once here, so each command handler may read args[0] without its own check.
    if (rest.isEmpty() && (cmd == QLatin1String("up") || cmd == QLatin1String("drop") ||
                           cmd == QLatin1String("traffic") || cmd == QLatin1String("outcome") ||
                           cmd == QLatin1String("add") || cmd == QLatin1String("remove")))
        return QStringLiteral("sim %1: an entry name is needed").arg(cmd);
    if (cmd == QLatin1String("up"))
        return cmdUp(rest, ok);
    if (cmd == QLatin1String("drop"))
        return cmdDrop(rest, ok);
    if (cmd == QLatin1String("traffic"))
        return cmdTraffic(rest, ok);
    if (cmd == QLatin1String("outcome"))
        return cmdOutcome(rest, ok);
    if (cmd == QLatin1String("add"))
        return cmdAdd(rest, ok);
    if (cmd == QLatin1String("remove"))
        return cmdRemove(rest, ok);
    // Line breaks are stripped so the answer stays one line.
    return QStringLiteral("unknown sim command: %1").arg(oneLine(args.first()));
}

QString SimulatedDialupService::cmdList()
{
    QStringList lines;
    // One tab-separated line per entry: name, state, outcome list, traffic. The state is "idle"
    // without a link, "failed CODE" after an error, else the state text.
    for (const SimEntry &e : m_book.entries()) {
        const Link *link = linkOfEntry(e.name);
        QString state = QStringLiteral("idle");
        if (link && link->error)
            state = QStringLiteral("failed %1").arg(link->error);
        else if (link)
            state = RasStateText(link->state);
        lines.append(e.name + QLatin1Char('\t') + state + QLatin1Char('\t') +
                     SimOutcomeText(e.outcome) + QLatin1Char('\t') + e.traffic.toText());
    }
    return lines.join(QLatin1Char('\n'));
}

QString SimulatedDialupService::cmdUp(const QStringList &args, bool *ok)
{
    const SimEntry *entry = m_book.find(args[0]);
    if (!entry)
        return QStringLiteral("no entry named %1").arg(args[0]);
    // An optional second argument back-dates the connection: "sim up Home 60" makes statistics
    // report 60 s and count traffic for those seconds on first read.
    qint64 upFor = 0;
    if (args.size() > 1) {
        bool num = false;
        upFor = args[1].toLongLong(&num);
        // Non-numeric text and negative numbers are refused.
        if (!num || upFor < 0)
            return QStringLiteral("sim up: seconds must be a whole number");
    }
    if (linkOfEntry(entry->name))
        return QStringLiteral("%1 is already dialing or connected").arg(entry->name);
    if (deviceBusy(entry->entry.deviceName))
        return QStringLiteral("%1 is in use").arg(entry->entry.deviceName);
    const qint64 now = Clock::monotonicMs();
    Link link;
    link.handle = newHandle();
    link.entryName = entry->name;
    link.device = entry->entry.deviceName;
    link.speed = entry->connectSpeed;
    link.traffic = entry->traffic;
    // Connected at once, with no steps and ours left false, so no events are posted and no outcome
    // is used.
    link.state = RasState::Connected;
    link.connectedAtMs = now - upFor * 1000;
    link.clientIp = QStringLiteral("192.0.2.%1").arg(10 + m_addressCounter++ % 240);
    m_links[link.handle] = link;
    // On a manual clock this starts polling, since a link now exists.
    updateTimer();
    *ok = true;
    return QStringLiteral("%1 is up").arg(entry->name);
}

QString SimulatedDialupService::cmdDrop(const QStringList &args, bool *ok)
{
    Link *link = linkOfEntry(args[0]);
    if (!link)
        return QStringLiteral("%1 is not connected").arg(args[0]);
    const QString name = link->entryName;
    // Still dialing and not failed: the attempt is turned into a failure and the link stays until
    // its owner hangs up, so the owner sees the error.
    if (link->state != RasState::Connected && link->error == 0) {
        // Still dialing: the attempt fails as a line closed by the other end.
        link->steps.clear();
        link->next = 0;
        link->error = RasError::RemoteDisconnected;
        post(*link, link->error, true, DialEventKind::Dial);
    } else {
        const DialHandle handle = link->handle;
        // Connected or already failed: the link is removed without any event.
        m_links.erase(handle);
        updateTimer();
    }
    *ok = true;
    return QStringLiteral("%1 dropped").arg(name);
}

QString SimulatedDialupService::cmdTraffic(const QStringList &args, bool *ok)
{
    SimEntry *entry = m_book.find(args[0]);
    if (!entry)
        return QStringLiteral("no entry named %1").arg(args[0]);
    SimTraffic traffic;
    // The remaining words are joined, so "sim traffic Home 5000 1000" passes "5000 1000".
    if (!SimTraffic::fromText(args.mid(1).join(QLatin1Char(' ')), &traffic))
        return QStringLiteral("sim traffic: give DOWN UP in bytes per second, or browsing");
    entry->traffic = traffic;
    // The save result is not checked; the new profile applies in memory either way.
    m_book.save();
    if (Link *link = linkOfEntry(entry->name)) {
        settleTraffic(*link, Clock::monotonicMs()); // seconds so far keep the old profile
        link->traffic = traffic;
    }
    *ok = true;
    return QStringLiteral("%1 traffic %2").arg(entry->name, traffic.toText());
}

QString SimulatedDialupService::cmdOutcome(const QStringList &args, bool *ok)
{
    SimEntry *entry = m_book.find(args[0]);
    if (!entry)
        return QStringLiteral("no entry named %1").arg(args[0]);
    QList<int> outcome;
    // Exactly one list argument is accepted.
    if (args.size() != 2 || !ParseSimOutcome(args[1], &outcome))
        return QStringLiteral("sim outcome: give a list such as 676,676,ok (codes 601-800)");
    entry->outcome = outcome;
    m_book.save();
    // The next dial starts from the first outcome of the new list.
    m_attempts.remove(entry->name.toLower());
    *ok = true;
    return QStringLiteral("%1 outcome %2").arg(entry->name, SimOutcomeText(outcome));
}

QString SimulatedDialupService::cmdAdd(const QStringList &args, bool *ok)
{
    // Checked here to give this message; createEntry checks again.
    if (!validateNewName(args[0]))
        return QStringLiteral("cannot add %1: the name is taken or not valid").arg(args[0]);
    DialupEntry entry;
    // A fixed number, no credentials, and a blank device that createEntry replaces with the
    // default.
    entry.localPhoneNumber = QStringLiteral("0303030");
    if (!createEntry(args[0], entry, {}))
        return QStringLiteral("cannot write the phone book");
    *ok = true;
    return QStringLiteral("%1 added").arg(args[0]);
}

QString SimulatedDialupService::cmdRemove(const QStringList &args, bool *ok)
{
    // Also fails when the entry exists but the file cannot be written.
    if (!deleteEntry(args[0]))
        return QStringLiteral("no entry named %1").arg(args[0]);
    *ok = true;
    return QStringLiteral("%1 removed").arg(args[0]);
}
