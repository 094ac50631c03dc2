/*
 * Keeps the simulated service's phone book in an INI file, one section per entry, with how each
 * entry's call behaves: outcome codes, answer delay, connect speed and traffic. SimPhoneBook loads
 * the file when it exists and otherwise writes two demo entries. Each read or change first reloads
 * the file if its modification time or size differs from the stamp of the last load or save, and
 * each change saves the whole book. SimTraffic and the outcome helpers convert between the stored
 * text and values, each text form being what the matching parser reads.
 */
#include "dialup/simulated/simphonebook.h"

#include "common/inifile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace {
// Key names within each entry's section; load and save must use the same ones.
const QString kPhone = QStringLiteral("Phone");
const QString kRegional = QStringLiteral("UseRegional");
const QString kCountryId = QStringLiteral("CountryId");
const QString kCountryCode = QStringLiteral("CountryCode");
const QString kAreaCode = QStringLiteral("AreaCode");
const QString kDevice = QStringLiteral("Device");
const QString kUser = QStringLiteral("User");
const QString kPassword = QStringLiteral("Password");
const QString kOutcome = QStringLiteral("Outcome");
const QString kAnswer = QStringLiteral("AnswerDelay");
const QString kSpeed = QStringLiteral("ConnectSpeed");
const QString kTraffic = QStringLiteral("Traffic");

// A fixed scramble of the second number, so the browsing pattern looks irregular but every
// run moves the same bytes.
quint32 mix(quint64 x)
{
    // The result depends only on the second passed in, so byte counts repeat exactly between runs.
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return quint32((x ^ (x >> 31)) & 0xFFFFFFFFu);
}
} // namespace

QString SimTraffic::toText() const
{
    if (browsing)
        return QStringLiteral("browsing");
    // A constant rate is stored as "down up", e.g. "1200 300", the form fromText reads back.
    return QString::number(down) + QLatin1Char(' ') + QString::number(up);
}

bool SimTraffic::fromText(const QString &text, SimTraffic *traffic)
{
    const QString t = text.trimmed();
    // "browsing" in any letter case sets the default traffic.
    if (t.compare(QStringLiteral("browsing"), Qt::CaseInsensitive) == 0) {
        *traffic = SimTraffic{};
        return true;
    }
    const QStringList parts = t.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Exactly two numbers are needed; on any bad input false is returned and *traffic is left as
    // it was.
    if (parts.size() != 2)
        return false;
    bool okDown = false;
    bool okUp = false;
    const uint down = parts[0].toUInt(&okDown);
    const uint up = parts[1].toUInt(&okUp);
    if (!okDown || !okUp)
        return false;
    *traffic = constant(down, up);
    return true;
}

void SimTraffic::bytesInSecond(qint64 second, quint32 *received, quint32 *sent) const
{
    if (!browsing) {
        *received = down;
        *sent = up;
        return;
    }
    // A page load of a few seconds near what a 56k line carries, then the user reads for a
    // while and only a trickle moves.
    constexpr qint64 kCycle = 30;
    constexpr qint64 kLoad = 5;
    const quint32 h = mix(quint64(second));
    if (second % kCycle < kLoad) {
        *received = 3000 + h % 3500;
        *sent = 150 + (h >> 16) % 350;
    } else {
        *received = h % 48;
        *sent = (h >> 16) % 24;
    }
}

bool ParseSimOutcome(const QString &text, QList<int> *outcome)
{
    QList<int> out;
    // A comma list such as "ok,ok" gives {0, 0}; "ok" stands for success as 0, and any other part
    // must be a number IsRasError accepts.
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString p = part.trimmed();
        if (p.compare(QStringLiteral("ok"), Qt::CaseInsensitive) == 0) {
            out.append(0);
            continue;
        }
        bool ok = false;
        const int code = p.toInt(&ok);
        // One bad part rejects the whole text and leaves *outcome unchanged.
        if (!ok || !IsRasError(code))
            return false;
        out.append(code);
    }
    // An empty or all-comma text is rejected, so a parsed outcome always holds at least one code.
    if (out.isEmpty())
        return false;
    *outcome = out;
    return true;
}

QString SimOutcomeText(const QList<int> &outcome)
{
    QStringList parts;
    for (const int code : outcome)
        parts.append(code == 0 ? QStringLiteral("ok") : QString::number(code));
    return parts.join(QLatin1Char(','));
}

SimPhoneBook::SimPhoneBook(QString path) : m_path(std::move(path))
{
    // A missing file is filled with the demo entries and written at once; an existing one is
    // loaded and not rewritten here.
    if (!QFileInfo::exists(m_path)) {
        m_entries = demoEntries();
        save();
        return;
    }
    load();
}

QString SimPhoneBook::defaultDevice()
{
    return QStringLiteral("Simulated modem");
}

QList<SimEntry> SimPhoneBook::demoEntries()
{
    SimEntry demo;
    demo.name = QStringLiteral("Demo ISP");
    demo.entry.useCountryAndAreaCodes = true;
    demo.entry.countryId = 40;
    demo.entry.countryCode = 40;
    demo.entry.areaCode = QStringLiteral("21");
    demo.entry.localPhoneNumber = QStringLiteral("0101010");
    demo.entry.deviceName = defaultDevice();
    demo.credentials = {QStringLiteral("demo"), QStringLiteral("demo")};
    demo.answerMs = 3000;

    // Copies the demo entry so only the differing fields are set; its outcome lists two Busy
    // results followed by a success.
    SimEntry busy = demo;
    busy.name = QStringLiteral("Busy ISP");
    busy.entry.localPhoneNumber = QStringLiteral("0202020");
    busy.credentials = {QStringLiteral("busy"), QStringLiteral("busy")};
    busy.outcome = {RasError::Busy, RasError::Busy, 0};
    busy.answerMs = 2000;
    return {demo, busy};
}

QString SimPhoneBook::stamp() const
{
    const QFileInfo info(m_path);
    if (!info.exists())
        return {};
    // The modification time in milliseconds and the size joined by "/"; empty when the file is
    // missing, which refreshIfChanged treats as no change.
    return QString::number(info.lastModified().toMSecsSinceEpoch()) + QLatin1Char('/') +
           QString::number(info.size());
}

void SimPhoneBook::load()
{
    const IniFile ini(m_path);
    // The stamp is taken even when the read fails, so an unreadable file is not read again until
    // its stamp changes.
    m_stamp = stamp();
    if (!ini.readable())
        return; // keep what we have; never overwrite a file we could not read
    QList<SimEntry> entries;
    for (const QString &section : ini.sections()) {
        SimEntry e;
        e.name = section;
        e.entry.localPhoneNumber = ini.readString(section, kPhone);
        e.entry.useCountryAndAreaCodes = ini.readBool(section, kRegional);
        e.entry.countryId = ini.readInteger(section, kCountryId);
        e.entry.countryCode = ini.readInteger(section, kCountryCode);
        e.entry.areaCode = ini.readString(section, kAreaCode);
        e.entry.deviceName = ini.readString(section, kDevice, defaultDevice());
        e.credentials.userName = ini.readString(section, kUser);
        e.credentials.password = ini.readString(section, kPassword);
        // A missing or unparsable outcome falls back to a single success.
        if (!ParseSimOutcome(ini.readString(section, kOutcome, QStringLiteral("ok")), &e.outcome))
            e.outcome = {0};
        // The answer delay is clamped to 0..600000 with 3000 as default, and the speed to 0..2^30
        // with 56000 as default, so stored values out of range are pulled to the nearest bound.
        e.answerMs = qBound(0, ini.readInteger(section, kAnswer, 3000), 600000);
        e.connectSpeed =
            quint32(std::clamp<qint64>(ini.readInt64(section, kSpeed, 56000), 0, qint64(1) << 30));
        if (!SimTraffic::fromText(ini.readString(section, kTraffic), &e.traffic))
            e.traffic = SimTraffic{};
        entries.append(e);
    }
    // Entries are replaced only after every section has been read.
    m_entries = entries;
}

void SimPhoneBook::refreshIfChanged()
{
    const QString now = stamp();
    // A deleted file gives an empty stamp and keeps the entries in memory.
    if (!now.isEmpty() && now != m_stamp)
        load();
}

bool SimPhoneBook::save()
{
    IniFile ini(QString{}); // built in memory only, written below with owner-only access
    for (const SimEntry &e : std::as_const(m_entries)) {
        const QString &s = e.name;
        ini.writeString(s, kPhone, e.entry.localPhoneNumber);
        ini.writeBool(s, kRegional, e.entry.useCountryAndAreaCodes);
        ini.writeInteger(s, kCountryId, e.entry.countryId);
        ini.writeInteger(s, kCountryCode, e.entry.countryCode);
        ini.writeString(s, kAreaCode, e.entry.areaCode);
        ini.writeString(s, kDevice, e.entry.deviceName);
        ini.writeString(s, kUser, e.credentials.userName);
        ini.writeString(s, kPassword, e.credentials.password);
        ini.writeString(s, kOutcome, SimOutcomeText(e.outcome));
        ini.writeInteger(s, kAnswer, e.answerMs);
        ini.writeInteger(s, kSpeed, e.connectSpeed);
        ini.writeString(s, kTraffic, e.traffic.toText());
    }
    // Creates the file's folder first; QSaveFile writes a temporary file and commit renames it
    // into place, so a failed write leaves the old file as it was.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Restrict the temporary file before the passwords go into it; the rename keeps it so.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    const QByteArray bytes = ini.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit())
        return false;
    // Recording the stamp of this write keeps the next refresh from reloading the book just saved.
    m_stamp = stamp();
    return true;
}

// The reference stays valid only until the list changes, which any later refreshing call may do.
const QList<SimEntry> &SimPhoneBook::entries()
{
    refreshIfChanged();
    return m_entries;
}

int SimPhoneBook::indexOf(const QString &name)
{
    refreshIfChanged();
    for (int i = 0; i < m_entries.size(); ++i) {
        // Names match case-blind and the first match wins.
        if (m_entries[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

SimEntry *SimPhoneBook::find(const QString &name)
{
    const int i = indexOf(name);
    // The pointer goes into m_entries and must not be kept past a call that may reload or change
    // the list.
    return i < 0 ? nullptr : &m_entries[i];
}

bool SimPhoneBook::add(const SimEntry &entry)
{
    // Reloading first keeps entries added to the file from outside from being dropped when this
    // book saves.
    refreshIfChanged();
    m_entries.append(entry);
    return save();
}

bool SimPhoneBook::remove(const QString &name)
{
    const int i = indexOf(name);
    if (i < 0)
        return false;
    m_entries.removeAt(i);
    save();
    return true;
}

bool SimPhoneBook::rename(const QString &oldName, const QString &newName)
{
    const int i = indexOf(oldName);
    if (i < 0)
        return false;
    m_entries[i].name = newName;
    save();
    return true;
}
