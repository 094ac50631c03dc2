#pragma once

#include "dialup/dialupservice.h"

#include <QList>
#include <QString>

// One peer of pppd's phone book: a file in /etc/ppp/peers that "pppd call NAME" reads.
struct PppPeer {
    QString name;     // the entry name the program uses (cleaned, unique)
    QString fileName; // the file in the peers folder
    DialupEntry entry;
    QString userName;
    QString problem; // why the file could not be read, empty when it was
};

// The peers folder: /etc/ppp/peers, or WIREPENNY_PPP_PEERS.
QString PppPeersDir();
bool PppPeersDirOverridden();

// A file name pppd would list: not hidden, no option-like "-" start, no editor or package
// back-up ("~", ".bak", ".dpkg-old" ...).
bool IsPppPeerFileName(const QString &fileName);

// The peers of `dir` in phone-book order. A folder that cannot be listed gives no peers and
// *unreadable true.
QList<PppPeer> ReadPppPeers(const QString &dir, bool *unreadable = nullptr);

// What one peer file says: device, number (its connect line or chat script), user.
void ParsePppPeerFile(const QString &text, PppPeer *peer);

// The words of a pppd options text: blanks separate them, "#" starts a comment (when
// `comments`), quotes and "\" escape.
QStringList PppOptionWords(const QString &text, bool comments = true);
