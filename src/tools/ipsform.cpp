/*
 * Shows the local host name, the link's client and server addresses and, on demand, a reverse
 * lookup of the server address. open creates a dialog per call and runs it modally;
 * WA_DeleteOnClose destroys it and g_open then becomes null, so only one exists at a time.
 * retranslate sets the captions and the address values from m_link. lookup starts an asynchronous
 * QHostInfo query whose result passes through hostInfoArrived to lookedUp, which accepts it only
 * if its id is still the current one.
 */
#include "tools/ipsform.h"

#include "common/retranslate.h"
#include "tools/tooltexts.h"
#include "windows/fadein.h"
#include "windows/placement.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHostInfo>
#include <QLabel>
#include <QNetworkInterface>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A QPointer turns null when the open dialog is deleted, which is what allows the next open.
QPointer<TIPsForm> g_open;

// Value labels are selectable by mouse and keyboard so addresses can be copied.
QLabel *valueLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    l->setMinimumWidth(220);
    return l;
}
} // namespace

TIPsForm::TIPsForm(const Link &link, QWidget *parent) : QDialog(parent), m_link(link)
{
    setObjectName(QStringLiteral("TIPsForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *root = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    root->addLayout(grid);
    m_hostCaption = new QLabel(this);
    m_localCaption = new QLabel(this);
    m_serverCaption = new QLabel(this);
    m_serverHostCaption = new QLabel(this);
    m_host = valueLabel(this, "lbHostLocal");
    m_local = valueLabel(this, "lbIPClient");
    m_server = valueLabel(this, "lbIPServer");
    m_serverHost = valueLabel(this, "lbHostServer");
    // Each caption and value pair fills one grid row, in this order.
    const std::pair<QLabel *, QLabel *> rows[] = {{m_hostCaption, m_host},
                                                  {m_localCaption, m_local},
                                                  {m_serverCaption, m_server},
                                                  {m_serverHostCaption, m_serverHost}};
    int row = 0;
    for (const auto &[caption, value] : rows) {
        grid->addWidget(caption, row, 0);
        grid->addWidget(value, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    // The server host row stays hidden until the first lookup.
    m_serverHostCaption->setVisible(false);
    m_serverHost->setVisible(false);

    auto *buttons = new QHBoxLayout;
    m_lookup = new QPushButton(this);
    m_lookup->setObjectName(QStringLiteral("btnLookup"));
    // Not auto-default, so Enter goes to the default OK button.
    m_lookup->setAutoDefault(false);
    m_ok = new QPushButton(this);
    m_ok->setObjectName(QStringLiteral("btOK"));
    m_ok->setDefault(true);
    buttons->addWidget(m_lookup);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    root->addLayout(buttons);
    connect(m_lookup, &QPushButton::clicked, this, &TIPsForm::lookup);
    // Closes at once, also during a lookup: the answer is then dropped.
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    // Set once here and not in retranslate.
    m_host->setText(QHostInfo::localHostName());
    FadeIn::attach(this);
    FollowLanguage(this, [this] { retranslate(); });
}

TIPsForm::~TIPsForm()
{
    // Aborts only a lookup still pending, whose id is non-negative.
    if (m_lookupId >= 0)
        QHostInfo::abortHostLookup(m_lookupId);
}

// Returns at once if a dialog is already open. exec blocks until it closes.
void TIPsForm::open(const Link &link, QWidget *parent)
{
    if (g_open)
        return;
    auto *w = new TIPsForm(link, parent);
    g_open = w;
    w->adjustSize();
    CentreWindow(w);
    w->exec();
}

// An IPv4 address is returned as soon as one is seen. A global IPv6 address that is neither
// link-local nor unique-local is only remembered, and the first such one is returned if no
// interface has IPv4. With a global v6 on the first interface and v4 on a later one, the v4 wins.
QString TIPsForm::firstLocalAddress()
{
    QString v6;
    for (const QNetworkInterface &i : QNetworkInterface::allInterfaces()) {
        const auto flags = i.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
            (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &e : i.addressEntries()) {
            const QHostAddress a = e.ip();
            if (a.isLoopback())
                continue;
            if (a.protocol() == QAbstractSocket::IPv4Protocol)
                return a.toString();
            if (v6.isEmpty() && a.protocol() == QAbstractSocket::IPv6Protocol && a.isGlobal() &&
                !a.isLinkLocal() && !a.isUniqueLocalUnicast())
                v6 = a.toString();
        }
    }
    return v6;
}

void TIPsForm::retranslate()
{
    setWindowTitle(IpText("Caption"));
    m_hostCaption->setText(IpText("lbLocalHost"));
    m_localCaption->setText(IpText("lbLocalIP"));
    m_serverCaption->setText(IpText("lbServerIP"));
    m_serverHostCaption->setText(IpText("lbServerHost"));
    m_lookup->setText(IpText("btnLookup"));
    m_ok->setText(IpText("btOK"));
    // When offline, the server host row also shows offline, but only after a lookup made it
    // visible.
    if (m_link.online) {
        m_local->setText(m_link.clientIp);
        m_server->setText(m_link.serverIp);
    } else {
        m_local->setText(firstLocalAddress());
        m_server->setText(IpText("ID_OFFLINE"));
        if (m_looked)
            m_serverHost->setText(IpText("ID_OFFLINE"));
    }
}

// One lookup at a time. The button hides after the first press. When offline or with an
// unparseable server address, the row is settled at once without a query. Passing an address
// string makes QHostInfo do a reverse lookup.
void TIPsForm::lookup()
{
    if (m_lookupId >= 0)
        return;
    m_lookup->setVisible(false);
    m_serverHostCaption->setVisible(true);
    m_serverHost->setVisible(true);
    m_looked = true;
    const QHostAddress address(m_link.serverIp.trimmed());
    if (!m_link.online) {
        m_serverHost->setText(IpText("ID_OFFLINE"));
        return;
    }
    if (address.isNull()) {
        m_serverHost->setText(IpText("ID_ERROR"));
        return;
    }
    m_serverHost->setText(IpText("ID_LOOKING_UP"));
    // A slot by name: Qt drops the functor of an aborted lookup without freeing it.
    m_lookupId = QHostInfo::lookupHost(address.toString(), this, SLOT(hostInfoArrived(QHostInfo)));
}

// found is false when the returned name parses as an address, since that means no name was found.
void TIPsForm::hostInfoArrived(const QHostInfo &info)
{
    // Without a name the resolver hands back the address itself.
    const bool found = info.error() == QHostInfo::NoError && !info.hostName().isEmpty() &&
                       QHostAddress(info.hostName()).isNull();
    lookedUp(info.lookupId(), info.hostName(), found);
}

// Drops results of a lookup that is no longer current.
void TIPsForm::lookedUp(int id, const QString &name, bool found)
{
    if (id != m_lookupId)
        return;
    m_lookupId = -1;
    m_serverHost->setText(found ? name : IpText("ID_ERROR"));
}
