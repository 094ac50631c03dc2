/*
 * Builds and runs the About dialog: a frameless framed panel holding the application icon and
 * title, two text faders for the version and thanks lines, a notice, web and support links, and
 * update and OK buttons. Every visible text comes from AboutText and is set again by retranslate
 * on each language change. The faders are held until the window's FadeIn reports full opacity and
 * are held again on hide, so each show restarts them. The static open refuses a second instance
 * while the guarded pointer g_open is set; the dialog deletes itself on close, which clears that
 * pointer.
 */
#include "windows/aboutform.h"

#include "common/endpoints.h"
#include "common/format.h"
#include "common/identity.h"
#include "common/langtext.h"
#include "common/launch.h"
#include "common/mailto.h"
#include "windows/fadein.h"
#include "windows/infotexts.h"
#include "windows/linklabel.h"
#include "windows/listwindow.h"
#include "windows/placement.h"
#include "windows/textfader.h"
#include "windows/windowdrag.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Guarded pointer to the dialog started by open. It turns null by itself when the dialog is
// deleted, which is how isOpen and open learn that it has closed.
QPointer<TAboutForm> g_open;
} // namespace

TAboutForm::TAboutForm(QAction *update, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_updateAction(update)
{
    setObjectName(QStringLiteral("TAboutForm"));
    // Together with exec in open, closing the dialog deletes it, so no caller has to.
    setAttribute(Qt::WA_DeleteOnClose);
    QVBoxLayout *root = BuildFramedPanel(this, 14, 12, 14, 12);
    // The returned layout is installed on the framed panel, so its parent widget is that panel;
    // every child below is created on it.
    QWidget *panel = root->parentWidget();
    root->setSpacing(8);

    auto *head = new QHBoxLayout;
    auto *icon = new QLabel(panel);
    icon->setPixmap(QApplication::windowIcon().pixmap(48, 48));
    head->addWidget(icon, 0, Qt::AlignTop);
    m_title = new QLabel(Identity::productName(), panel);
    QFont big = m_title->font();
    big.setBold(true);
    // The title is 1.6 times the label's default size, e.g. 9 points become 14.4.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    m_title->setFont(big);
    head->addWidget(m_title, 1);
    root->addLayout(head);

    m_version = new TextFader(panel);
    m_version->setObjectName(QStringLiteral("lbVersiune"));
    root->addWidget(m_version);
    m_thanks = new TextFader(panel);
    m_thanks->setObjectName(QStringLiteral("lbMultumiri"));
    root->addWidget(m_thanks);
    m_notice = new QLabel(panel);
    m_notice->setWordWrap(true);
    root->addWidget(m_notice);

    auto *links = new QGridLayout;
    m_webCaption = new QLabel(panel);
    m_emailCaption = new QLabel(panel);
    m_url = new LinkLabel(panel);
    m_url->setObjectName(QStringLiteral("lblURL"));
    m_url->setText(Endpoints::webSiteText());
    m_email = new LinkLabel(panel);
    m_email->setObjectName(QStringLiteral("lblEmail"));
    m_email->setText(Endpoints::supportAddress());
    links->addWidget(m_webCaption, 0, 0);
    links->addWidget(m_url, 0, 1);
    links->addWidget(m_emailCaption, 1, 0);
    links->addWidget(m_email, 1, 1);
    links->setColumnStretch(1, 1);
    root->addLayout(links);
    // Marked visited before opening, so the link shows the visited colour from the click until the
    // pointer leaves it.
    connect(m_url, &LinkLabel::activated, this, [this] {
        m_url->markVisited();
        OpenDocument(Endpoints::webSite(), false);
    });
    connect(m_email, &LinkLabel::activated, this, [this] {
        m_email->markVisited();
        OpenDocument(supportMailUrl(), false);
    });

    root->addStretch(1);
    auto *buttons = new QHBoxLayout;
    m_update = new QPushButton(panel);
    m_update->setObjectName(QStringLiteral("btnUpdate"));
    // Not auto-default, so Enter keeps going to OK, the default button.
    m_update->setAutoDefault(false);
    // The update check is a window of its own: offered only while it exists.
    m_update->setEnabled(m_updateAction && m_updateAction->isEnabled());
    // The enabled state above is read only once, at construction, so the click checks the action
    // again before triggering it.
    connect(m_update, &QPushButton::clicked, this, [this] {
        if (m_updateAction && m_updateAction->isEnabled())
            m_updateAction->trigger();
    });
    buttons->addWidget(m_update);
    buttons->addStretch(1);
    m_ok = new QPushButton(panel);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(m_ok);
    root->addLayout(buttons);

    connect(&LanguageSwitch::instance(), &LanguageSwitch::changed, this, &TAboutForm::retranslate);
    // Called once now to fill every text; later calls come from the language switch.
    retranslate();
    // Tab goes from the web link to the mail link, then to update, then to OK.
    setTabOrder(m_url, m_email);
    setTabOrder(m_email, m_update);
    setTabOrder(m_update, m_ok);
    m_ok->setFocus();
    // The dialog is never smaller than 420 by 300, and larger if its contents ask for it.
    resize(sizeHint().expandedTo(QSize(420, 300)));

    // The faders start once the window is fully shown, so their first line is seen whole.
    m_fade = FadeIn::attach(this);
    WindowDrag::install(this);
    // No line changes before the fade-in finishes. FadeIn also emits finished, queued, when the
    // fade is off, so the faders are released in that case too.
    for (TextFader *fader : {m_version, m_thanks})
        fader->setHeld(true);
    connect(m_fade, &FadeIn::finished, this, [this] {
        for (TextFader *fader : {m_version, m_thanks})
            fader->setHeld(false);
    });
}

TAboutForm::~TAboutForm() = default;

void TAboutForm::hideEvent(QHideEvent *event)
{
    // Held again for the next fade-in.
    for (TextFader *fader : {m_version, m_thanks})
        fader->setHeld(true);
    QDialog::hideEvent(event);
}

void TAboutForm::open(QAction *update, QWidget *parent)
{
    // A second request while one dialog is open does nothing; the open one stays as it is.
    if (g_open)
        return;
    auto *form = new TAboutForm(update, parent);
    g_open = form;
    // Centred on the parent's screen; with no parent, null is passed as the screen.
    CentreWindow(form, parent ? parent->screen() : nullptr);
    // exec blocks until the dialog closes; WA_DeleteOnClose then deletes it and g_open turns null.
    form->exec();
}

bool TAboutForm::isOpen()
{
    return !g_open.isNull();
}

QString TAboutForm::supportMailUrl()
{
    // A plain mail to the maker: program, version and system as subject, no body.
    return MailtoUrl(Endpoints::supportAddress(), MakerMailSubject(QString()));
}

void TAboutForm::retranslate()
{
    setWindowTitle(AboutText("Caption"));
    // The version fader gets two lines: the version string, then the release date caption, a colon
    // and the short release date.
    m_version->setLines({Identity::versionString(),
                         QStringLiteral("%1: %2").arg(AboutText("ID_RELEASE_DATE"),
                                                      FormatShortDate(Identity::releaseMoment()))});
    m_thanks->setLines({AboutText("ID_THANKS"), AboutText("ID_THANKS2")});
    m_notice->setText(AboutText("ID_NOTICE"));
    m_webCaption->setText(AboutText("capWeb"));
    m_emailCaption->setText(AboutText("capEmail"));
    m_update->setText(AboutText("btnUpdate"));
    m_ok->setText(AboutText("btnOK"));
}
