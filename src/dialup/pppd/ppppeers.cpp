/*
 * Reads pppd's peers folder into a list of PppPeer entries for the dial-up phone book.
 * ReadPppPeers lists the folder, keeps names IsPppPeerFileName accepts, reads each file (at most
 * 64 KiB) and hands the text to ParsePppPeerFile, which splits it with PppOptionWords and picks
 * out device, connection type, number and user. The number comes from the connect line's "-T"
 * argument, an ATD command inside that line, or the chat file it names, in that order. Entry names
 * are then made unique from the file names and the list is sorted by them.
 */
#include "dialup/pppd/ppppeers.h"

#include "dialup/entrynames.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace {
constexpr qint64 kMaxPeerFile = 64 * 1024;

// Opens read-only and returns at most kMaxPeerFile bytes as UTF-8; on failure it stores the error
// text in *problem and returns an empty string, and on success leaves *problem as it was.
QString readSmallFile(const QString &path, QString *problem)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *problem = f.errorString();
        return {};
    }
    return QString::fromUtf8(f.read(kMaxPeerFile));
}

// The number a chat script dials: "ATDT*99#", "ATD 0800123".
QString dialedNumber(const QString &text)
{
    // The optional T or P after ATD is not captured, and the group stops at the first character
    // outside digits, *, #, +, commas and w/p: "ATDT*99#" gives "*99#".
    static const QRegularExpression re(QStringLiteral("ATD[TP]?\\s*([0-9*#+,wWpP]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

void parseConnect(const QString &command, PppPeer *peer)
{
    // Comments are off here because a "#" inside a number must stay part of the word.
    const QStringList words = PppOptionWords(command, false); // "*99#" is a number
    QString chatFile;
    for (qsizetype i = 0; i + 1 < words.size(); ++i) {
        if (words[i] == QLatin1String("-T"))
            peer->entry.localPhoneNumber = words[i + 1];
        else if (words[i] == QLatin1String("-f"))
            chatFile = words[i + 1];
    }
    // A -T argument wins; only without one is the command itself, and after it the chat file,
    // searched.
    if (!peer->entry.localPhoneNumber.isEmpty())
        return;
    peer->entry.localPhoneNumber = dialedNumber(command);
    if (peer->entry.localPhoneNumber.isEmpty() && !chatFile.isEmpty()) {
        QString problem;
        const QString chat = readSmallFile(chatFile, &problem);
        // A chat file that cannot be read just leaves the number empty; its error text is not
        // kept.
        peer->entry.localPhoneNumber = dialedNumber(chat);
    }
}
} // namespace

QString PppPeersDir()
{
    // A set, non-empty WIREPENNY_PPP_PEERS replaces the system folder, decoded in the local 8-bit
    // encoding.
    const QByteArray dir = qgetenv("WIREPENNY_PPP_PEERS");
    return dir.isEmpty() ? QStringLiteral("/etc/ppp/peers") : QString::fromLocal8Bit(dir);
}

bool PppPeersDirOverridden()
{
    return !qgetenv("WIREPENNY_PPP_PEERS").isEmpty();
}

bool IsPppPeerFileName(const QString &fileName)
{
    if (fileName.isEmpty() || fileName.startsWith(QLatin1Char('.')) ||
        fileName.startsWith(QLatin1Char('-')) || fileName.endsWith(QLatin1Char('~')) ||
        fileName.endsWith(QLatin1String(".bak")))
        return false;
    // Catches package-manager leftovers such as "provider.dpkg-old" or "provider.dpkg-dist".
    static const QRegularExpression dpkg(QStringLiteral("\\.dpkg-[A-Za-z]+$"));
    return !dpkg.match(fileName).hasMatch();
}

QStringList PppOptionWords(const QString &text, bool comments)
{
    QStringList words;
    QString word;
    bool inWord = false;
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        // Inside quotes everything up to the matching quote, blanks and "#" included, joins the
        // word, and a backslash takes the next character literally.
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
            else if (ch == QLatin1Char('\\') && i + 1 < text.size())
                word += text[++i];
            else
                word += ch;
            continue;
        }
        // The inner loop stops on the newline and the for loop's increment steps past it; any word
        // before the "#" is closed.
        if (comments && ch == QLatin1Char('#')) {
            while (i < text.size() && text[i] != QLatin1Char('\n'))
                ++i;
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else if (ch.isSpace()) {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            // Setting inWord on the opening quote makes "" yield an empty word rather than
            // nothing.
            quote = ch;
            inWord = true;
        } else if (ch == QLatin1Char('\\') && i + 1 < text.size()) {
            word += text[++i];
            inWord = true;
        } else {
            word += ch;
            inWord = true;
        }
    }
    // Flushes the last word when the text does not end in a blank: `connect "chat -T *99#"` gives
    // "connect" and "chat -T *99#".
    if (inWord)
        words.append(word);
    return words;
}

void ParsePppPeerFile(const QString &text, PppPeer *peer)
{
    DialupEntry &e = peer->entry;
    // Modem is the default, so a file without a pppoe plugin is treated as a modem peer.
    e.deviceType = QStringLiteral("modem");
    const QStringList words = PppOptionWords(text);
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString &w = words[i];
        const QString next = i + 1 < words.size() ? words[i + 1] : QString();
        if (w.startsWith(QLatin1String("/dev/tty")) || w.startsWith(QLatin1String("tty"))) {
            e.deviceName = w;
            e.deviceType = QStringLiteral("modem");
        } else if (w == QLatin1String("plugin") && next.contains(QLatin1String("pppoe"))) {
            e.deviceType = QStringLiteral("pppoe");
            ++i;
        } else if (w.startsWith(QLatin1String("nic-")) && e.deviceType == QLatin1String("pppoe")) {
            e.deviceName = w.mid(4);
        } else if (w == QLatin1String("connect") && !next.isEmpty()) {
            parseConnect(next, peer);
            ++i;
        } else if (w == QLatin1String("user") && !next.isEmpty()) {
            peer->userName = next;
            ++i;
        }
    }
}

QList<PppPeer> ReadPppPeers(const QString &dir, bool *unreadable)
{
    QList<PppPeer> peers;
    QDir d(dir);
    const QFileInfo info(dir);
    if (unreadable)
        *unreadable = info.exists() && !info.isReadable();
    if (!info.isDir() || !info.isReadable())
        return peers;
    QStringList raw;
    QStringList tags;
    for (const QFileInfo &f : d.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!IsPppPeerFileName(f.fileName()))
            continue;
        PppPeer peer;
        peer.fileName = f.fileName();
        const QString text = readSmallFile(f.filePath(), &peer.problem);
        // A file that cannot be read still appears, as a modem peer carrying its error in problem.
        if (peer.problem.isEmpty())
            ParsePppPeerFile(text, &peer);
        else
            peer.entry.deviceType = QStringLiteral("modem");
        raw.append(peer.fileName);
        tags.append(QString::fromLatin1(
            QCryptographicHash::hash(peer.fileName.toUtf8(), QCryptographicHash::Sha1).toHex()));
        peers.append(peer);
    }
    // The tags are hex SHA-1 digests of the file names; names[i] is assigned by index, so this
    // must happen before the sort reorders peers.
    const QStringList names = UniqueEntryNames(raw, tags);
    for (qsizetype i = 0; i < peers.size(); ++i)
        peers[i].name = names[i];
    std::sort(peers.begin(), peers.end(),
              [](const PppPeer &a, const PppPeer &b) { return EntryNameLess(a.name, b.name); });
    return peers;
}
