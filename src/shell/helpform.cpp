/*
 * Opens help for the window in use. The application-wide F1 filter calls ShowHelp, which maps the
 * window's class name to a help URL and lets the desktop open it. When the desktop cannot, the
 * single THelpForm held in g_help shows it in-program. The form steers links by hand through
 * linkClicked, reloads on palette changes so link colours follow the theme, and on a language
 * switch relabels itself and moves to the same page in the new language's folder.
 */
#include "shell/helpform.h"

#include "common/endpoints.h"
#include "common/langtext.h"
#include "common/launch.h"
#include "common/messagebox.h"
#include "common/retranslate.h"
#include "shell/helpfiles.h"
#include "shell/shelltexts.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {
// clang-format off
const LangTable &texts()
{
    // Built once, on the first call; retranslate looks texts up in it by key.
    static const LangTable t("THelpForm", {
        {"Caption", "Wirepenny Help", "Ajutor Wirepenny"},
        {"btnBack", "&Back", "&Inapoi"},
        {"btnForward", "&Forward", "I&nainte"},
        {"btnContents", "&Contents", "&Cuprins"},
        {"btnClose", "Close", "Inchide"},
    });
    return t;
}
// clang-format on

QPointer<THelpForm> g_help;
} // namespace

// Walks from the widget's top-level window up through each parent's window. The first object name
// starting with 'T' and ending in "Form" or "MF" wins, so a message box over "TTimeSyncForm" gives
// that. A null widget gives an empty name.
QString HelpWindowClass(const QWidget *window)
{
    // Our windows carry their class name as object name; a window of no name of ours (a message
    // box) stands for the window it belongs to.
    for (const QWidget *w = window ? window->window() : nullptr; w;
         w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        const QString name = w->objectName();
        if (name.startsWith(QLatin1Char('T')) &&
            (name.endsWith(QStringLiteral("Form")) || name.endsWith(QStringLiteral("MF"))))
            return name;
    }
    return {};
}

void ShowHelp(QWidget *active, const QString &notInstalled)
{
    const QUrl url = HelpTopicUrl(HelpWindowClass(active), LanguageSwitch::current());
    // An empty URL means no pages are installed, so the user is offered the download page instead.
    if (url.isEmpty()) {
        const QString question =
            notInstalled.isEmpty() ? MainText("ID_HELP_NOT_INSTALLED") : notInstalled;
        if (AskQuestion(question.arg(Endpoints::webSiteText()), true))
            OpenDocument(Endpoints::downloadPage(), false);
        return;
    }
    if (OpenDocument(url.toString(), false))
        return;
    THelpForm::open(url);
}

namespace {
class HelpKey : public QObject {
public:
    using QObject::QObject;

protected:
    // Sees every object's events, since it is installed on the application. Only F1 with no
    // modifier is taken, and it is consumed, so nothing else handles it.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
            return false;
        ShowHelp(static_cast<QWidget *>(watched));
        return true;
    }
};
} // namespace

void InstallHelpKey(QObject *owner)
{
    // Parented to `owner`, so the filter goes away with it, and Qt stops calling a filter once it
    // is destroyed.
    qApp->installEventFilter(new HelpKey(owner));
}

THelpForm *THelpForm::current()
{
    return g_help;
}

THelpForm *THelpForm::open(const QUrl &url)
{
    QWidget *modal = QApplication::activeModalWidget();
    // The form is a child of the modal window active when it was made, so it stays usable beside
    // that window. When the active modal has changed, it is deleted and made again.
    if (g_help && modal != g_help && g_help->parentWidget() != modal)
        delete g_help; // made beside another modal window, or beside none
    if (!g_help)
        g_help = new THelpForm(modal);
    g_help->m_browser->setSource(url);
    g_help->show();
    g_help->raise();
    g_help->activateWindow();
    return g_help;
}

THelpForm::THelpForm(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("THelpForm"));
    // Closing deletes the form, and the QPointer g_help then reads null, so open() builds a fresh
    // one.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *root = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    const auto button = [this, row](const char *name) {
        auto *b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        row->addWidget(b);
        return b;
    };
    m_back = button("btnBack");
    m_forward = button("btnForward");
    m_home = button("btnContents");
    row->addStretch(1);
    m_close = button("btnClose");
    root->addLayout(row);

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("tbAjutor"));
    // Links are followed by hand: pages and sections here, anything else by the desktop.
    m_browser->setOpenLinks(false);
    m_browser->setOpenExternalLinks(false);
    root->addWidget(m_browser, 1);

    // Back and Forward enable themselves from the browser's history signals.
    connect(m_back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_home, &QPushButton::clicked, this, [this] {
        const QString folder = HelpPagesFolder(LanguageSwitch::current());
        if (!folder.isEmpty())
            m_browser->setSource(QUrl::fromLocalFile(folder + QStringLiteral("/index.html")));
    });
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QPushButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QPushButton::setEnabled);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &THelpForm::linkClicked);
    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    new QShortcut(QKeySequence::Back, this, [this] { m_browser->backward(); });
    new QShortcut(QKeySequence::Forward, this, [this] { m_browser->forward(); });
    new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] { close(); });

    // Fits a 1024 x 600 screen with room for a panel.
    resize(780, 520);
    FollowLanguage(this, [this] {
        retranslate();
        followLanguage();
    });
}

void THelpForm::changeEvent(QEvent *event)
{
    // Links take their colour from the palette when the page is read: after the desktop's
    // switch to a dark theme they would stay dark blue on a dark page.
    if (event->type() == QEvent::PaletteChange && !m_browser->source().isEmpty()) {
        // reload() returns to the top, so the scroll position is read first and restored after.
        const int shown = m_browser->verticalScrollBar()->value();
        m_browser->reload();
        m_browser->verticalScrollBar()->setValue(shown);
    }
    QWidget::changeEvent(event);
}

void THelpForm::retranslate()
{
    setWindowTitle(texts().text("Caption"));
    m_back->setText(texts().text("btnBack"));
    m_forward->setText(texts().text("btnForward"));
    m_home->setText(texts().text("btnContents"));
    m_close->setText(texts().text("btnClose"));
}

void THelpForm::followLanguage()
{
    // The same page in the other language, when it is installed.
    const QUrl shown = m_browser->source();
    // Only local files have a counterpart; nothing changes when the pages are already in the
    // current language's folder or the same file name is missing there. The section anchor is
    // carried over.
    if (!shown.isLocalFile())
        return;
    const QString folder = HelpPagesFolder(LanguageSwitch::current());
    const QFileInfo page(shown.toLocalFile());
    if (folder.isEmpty() || page.absolutePath() == folder)
        return;
    QUrl there = QUrl::fromLocalFile(folder + QLatin1Char('/') + page.fileName());
    if (!QFileInfo(there.toLocalFile()).isFile())
        return;
    there.setFragment(shown.fragment());
    m_browser->setSource(there);
    m_browser->clearHistory(); // Back never returns to the other language
}

void THelpForm::linkClicked(const QUrl &url)
{
    // Resolved against the shown page, so relative links and bare "#anchor" links stay in the help
    // folder; any other scheme goes to the desktop.
    const QUrl target = m_browser->source().resolved(url);
    if (target.isLocalFile()) {
        m_browser->setSource(target);
        return;
    }
    OpenDocument(target.toString(), false);
}
