/*
 * Shows the change log as HTML in a frameless modal dialog, under a header with the version and
 * release date, with one default OK button. open() keeps to one instance through a guarding
 * pointer and runs it modally; the form deletes itself on close. The constructor builds the panel,
 * translates, loads the log, then attaches fade-in and dragging, and retranslate follows later
 * language changes.
 */
#include "windows/whatsnewform.h"

#include "common/format.h"
#include "common/identity.h"
#include "common/langtext.h"
#include "common/paths.h"
#include "windows/fadein.h"
#include "windows/infotexts.h"
#include "windows/listwindow.h"
#include "windows/placement.h"
#include "windows/windowdrag.h"

#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {
// Set only by open(); as a QPointer it turns null when the self-deleting form is destroyed, so
// isOpen() turns false after closing.
QPointer<TWhatsNewForm> g_open;
} // namespace

TWhatsNewForm::TWhatsNewForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TWhatsNewForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    QVBoxLayout *root = BuildFramedPanel(this, 10, 8, 10, 10);
    QWidget *panel = root->parentWidget();

    m_header = new QLabel(panel);
    m_header->setObjectName(QStringLiteral("lbVersiune"));
    QFont bold = m_header->font();
    bold.setBold(true);
    m_header->setFont(bold);
    root->addWidget(m_header);

    m_view = new QTextBrowser(panel);
    m_view->setObjectName(QStringLiteral("wbCeEsteNou"));
    // The log is ours; links in it leave for the desktop's browser, nothing is fetched.
    m_view->setOpenExternalLinks(true);
    m_view->setTabChangesFocus(true); // Tab reaches OK
    root->addWidget(m_view, 1);

    // The button stays centred whatever the width.
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok = new QPushButton(panel);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(m_ok);
    buttons->addStretch(1);
    root->addLayout(buttons);

    resize(600, 460);
    connect(&LanguageSwitch::instance(), &LanguageSwitch::changed, this,
            &TWhatsNewForm::retranslate);
    // Runs while m_path is still empty, so it does not load the log; loadChangeLog below sets
    // m_path.
    retranslate();
    loadChangeLog(Paths::changeLog());
    m_ok->setFocus();
    FadeIn::attach(this);
    WindowDrag::install(this);
}

TWhatsNewForm::~TWhatsNewForm() = default;

void TWhatsNewForm::open(QWidget *parent)
{
    if (g_open)
        return;
    auto *form = new TWhatsNewForm(parent);
    g_open = form;
    CentreWindow(form, parent ? parent->screen() : nullptr);
    // Blocks until the dialog closes; the form is deleted on close, so it is not touched after
    // this.
    form->exec();
}

bool TWhatsNewForm::isOpen()
{
    return !g_open.isNull();
}

QString TWhatsNewForm::headerText() const
{
    return m_header->text();
}

bool TWhatsNewForm::loadChangeLog(const QString &path)
{
    m_path = path;
    QFile file(path);
    if (!path.isEmpty() && file.open(QIODevice::ReadOnly)) {
        const QByteArray html = file.readAll();
        // A read error after a successful open also falls back to the message line.
        if (file.error() == QFileDevice::NoError) {
            m_view->setHtml(QString::fromUtf8(html));
            return true;
        }
    }
    m_view->setPlainText(WhatsNewText("ID_NO_CHANGELOG").arg(path));
    return false;
}

void TWhatsNewForm::retranslate()
{
    setWindowTitle(WhatsNewText("Caption"));
    m_header->setText(QStringLiteral("%1   %2: %3")
                          .arg(Identity::versionString(), WhatsNewText("ID_RELEASE_DATE"),
                               FormatShortDate(Identity::releaseMoment())));
    m_ok->setText(WhatsNewText("btnOK"));
    // Only a missing log is loaded again, so the fallback line follows the new language.
    if (!m_path.isEmpty() && !QFile::exists(m_path))
        loadChangeLog(m_path);
}
